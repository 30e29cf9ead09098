#!/usr/bin/env Rscript
# Reference values for the statbase noncentral distributions (AkDistFun::NonCentralCdfChi,
# NonCentralCdfF, NonCentralCdfT).
#
# Produced with R's own functions (package "stats", the nmath library): pchisq, pf and pt with
# the argument ncp. Debian package: r-base-core.
#
# Usage (from the repository root):
#   Rscript tools/refgen/statbase_noncentral.R > foundation/statbase/tests/data/noncentral_reference.csv
#
# Each row: function, four arguments (unused ones 0), R's value, with 17 significant digits.
#   pchisq: x, df, ncp        pf: x, df1, df2, ncp        pt: t, df, ncp
#   pfmix:  x, df1, df2, ncp  the same probability as the Poisson mixture
#           sum_k dpois(k, ncp/2) pbeta(df1 x / (df1 x + df2), df1/2 + k, df2/2) over every k
#           whose weight matters (R's pf with ncp stops at an error bound of 1e-9; the mixture
#           of R's pbeta is good to about 1e-14).
# R's pt switches to a normal approximation for ncp above about 37.6, so the t rows keep
# |ncp| <= 30. Points are placed at quantiles of each distribution so that both tails and the
# middle are covered. A value for which R warns that full precision may not have been
# achieved is left out (the quantile functions' own warnings only move the points).

row <- function(fn, v, a1, a2 = 0, a3 = 0, a4 = 0) {
  if (is.na(v)) return(invisible())
  cat(sprintf("%s,%.17g,%.17g,%.17g,%.17g,%.17g\n", fn, a1, a2, a3, a4, v), sep = "")
}
# The value of the call, or NA when it warns.
exact <- function(expr) tryCatch(expr, warning = function(w) NA)
qt <- function(...) suppressWarnings(stats::qt(...))

cat("function,arg1,arg2,arg3,arg4,value\n")

fmix <- function(x, df1, df2, ncp) {
  y <- df1 * x / (df1 * x + df2)
  c <- ncp / 2
  k <- seq(max(0, floor(c - 15 * sqrt(c) - 10)), ceiling(c + 15 * sqrt(c) + 60))
  sum(dpois(k, c) * pbeta(y, df1 / 2 + k, df2 / 2))
}

probs <- c(1e-6, 0.01, 0.3, 0.5, 0.8, 0.999)

for (df in c(0.5, 1, 3, 10, 40, 150))
  for (ncp in c(0.01, 1, 5, 30, 120, 600, 3000)) {
    for (x in qchisq(probs, df, ncp)) row("pchisq", exact(pchisq(x, df, ncp)), x, df, ncp)
  }

for (d in list(c(1, 5), c(2, 10), c(4, 1.5), c(7, 30), c(20, 200)))
  for (ncp in c(0.01, 1, 8, 40, 250, 1200)) {
    for (x in qf(probs, d[1], d[2], ncp)) {
      row("pf", exact(pf(x, d[1], d[2], ncp)), x, d[1], d[2], ncp)
      row("pfmix", fmix(x, d[1], d[2], ncp), x, d[1], d[2], ncp)
    }
  }

for (df in c(1, 2.5, 6, 20, 100))
  for (ncp in c(-30, -5, -1, -0.1, 0.2, 1, 4, 12, 30)) {
    for (t in qt(probs, df, ncp)) row("pt", exact(pt(t, df, ncp)), t, df, ncp)
    for (t in c(-2, -0.5, 0.7, 3)) row("pt", exact(pt(t, df, ncp)), t, df, ncp)
  }
