#!/usr/bin/env Rscript
# Reference values for the statbase discrete distributions (AkDistFun::CdfBin, PdfBin, IdfBin,
# CDFHyper).
#
# Produced with R's own functions (package "stats", the nmath library): pbinom, dbinom and
# phyper; the binomial quantile in the sense of IdfBin (the largest x in 0 ... n with
# P(X <= x) <= p; for 0 < p < 1 its downward search stops at 0) is found by brute force over
# pbinom(0:n, n, prob).
# Debian package: r-base-core.
#
# Usage (from the repository root):
#   Rscript tools/refgen/statbase_discrete.R > foundation/statbase/tests/data/discrete_reference.csv
#
# Each row: function, four arguments (unused ones 0), R's value, with 17 significant digits.
#   pbinom, dbinom: x, n, p
#   idfbin:         p, n, prob
#   phyper:         x, N (population), m (sample size), k (marked units); R's phyper(x, k, N - k, m)
# The hypergeometric rows stay on the exact branch of CDFHyper: N <= 10000, or N > 10000 with
# min(m, N - m) <= 16 max(r, 1/r), r = k / (N - k). Above N = 1000 that branch forms the point
# probability from differences of log gamma values of size about N ln N, so populations stay
# at or below 1e6, where the cancellation costs less than 1e-10.

row <- function(fn, v, a1, a2 = 0, a3 = 0, a4 = 0) {
  cat(sprintf("%s,%.17g,%.17g,%.17g,%.17g,%.17g\n", fn, a1, a2, a3, a4, v), sep = "")
}

cat("function,arg1,arg2,arg3,arg4,value\n")

# Binomial distribution function: points at given lower-tail probabilities and between.
for (n in c(1, 5, 33, 34, 100, 1000, 100000))
  for (p in c(0.001, 0.3, 0.5, 0.999)) {
    xs <- unique(qbinom(c(1e-12, 0.01, 0.3, 0.5, 0.9, 0.99999), n, p))
    xs <- unique(c(xs, xs + 0.4, xs - 1))
    for (x in xs) row("pbinom", pbinom(x, n, p), x, n, p)
  }
# Far lower tail of a large trial count.
for (x in c(100, 2000, 2300)) row("pbinom", pbinom(x, 5000, 0.5), x, 5000, 0.5)

# Point probabilities.
for (n in c(1, 7, 33, 34, 200, 1000, 100000))
  for (p in c(0.002, 0.25, 0.5, 0.9)) {
    xs <- unique(c(0, 1, qbinom(c(0.001, 0.2, 0.5, 0.95), n, p), n - 1, n))
    for (x in xs[xs >= 0 & xs <= n]) row("dbinom", dbinom(x, n, p), x, n, p)
  }

# Binomial quantile by brute force; every cumulative probability must stay clear of p.
for (n in c(1, 4, 25, 200, 1000))
  for (prob in c(0.05, 0.3, 0.5, 0.8))
    for (p in c(0.001, 0.025, 0.2, 0.5, 0.75, 0.975, 0.9999)) {
      cum <- pbinom(0:n, n, prob)
      if (min(abs(cum - p)) < 1e-9) next
      row("idfbin", max(sum(cum <= p) - 1, 0), p, n, prob)
    }

# Hypergeometric distribution function.
hyper <- function(N, m, k) {
  lo <- max(0, m + k - N)
  hi <- min(m, k)
  xs <- unique(round(c(lo, lo + 1, lo + (hi - lo) * c(0.2, 0.45, 0.5, 0.55, 0.8), hi - 1)))
  for (x in xs[xs >= lo & xs < hi]) row("phyper", phyper(x, k, N - k, m), x, N, m, k)
}
for (a in list(c(10, 4, 3), c(10, 8, 4), c(50, 20, 25), c(100, 95, 10), c(100, 3, 60),
               c(500, 250, 250), c(1000, 100, 700), c(1000, 1, 999)))
  hyper(a[1], a[2], a[3])
for (a in list(c(1001, 500, 500), c(2500, 40, 1200), c(5000, 4000, 300), c(10000, 5000, 5000),
               c(10000, 9990, 20), c(50000, 30, 100), c(1e6, 7, 500000), c(2e5, 40, 20)))
  hyper(a[1], a[2], a[3])
