#!/usr/bin/env Rscript
# Reference values for the statbase distribution functions (AkDistFun).
#
# Produced with R's own distribution functions (package "stats", the nmath library):
#   pnorm, pt, pchisq, pf, pbeta, pgamma (lower.tail = TRUE and FALSE), lgamma,
#   qnorm, qt, qchisq, qf, qbeta, qgamma.
# Debian package: r-base-core.
#
# Usage (from the repository root):
#   Rscript tools/refgen/statbase_distributions.R > foundation/statbase/tests/data/dist_reference.csv
#
# Each row: function, up to three arguments, R's value; numbers with 17 significant digits so
# that they read back as the same doubles. Unused arguments are written as 0. The "_upper"
# functions are the upper tails (lower.tail = FALSE).
#
# Grids. Distribution functions run into both tails (values down to 1e-300) for small,
# moderate and large degrees of freedom and shapes; they stay clear of the regions where the
# incomplete gamma and beta routines fall back to normal approximations (an argument within
# 3e-8 relative of shape + 1, more than 10000 continued-fraction steps) and of the t
# distribution function's normal branch above 1e8 degrees of freedom (the upper-tail form
# has none and runs to 1e12). Large degrees of freedom for t and chi-square go to 1e8.
# Quantiles: qnorm over (1e-300, 1 - 1e-16); qchisq and qgamma over both tails. qt, qf and
# qbeta over full grids: probabilities from 1e-300 to 1 - 1e-12, next to the median for qt,
# shapes from 0.1 to 1e5 and degrees of freedom from 0.1 to 9.9e7 (qt stops below 1e8, where
# the t quantile is the normal one). Where R's own routine is less accurate than the 1e-8 the
# test asks for, the value is taken from another R function that is exact there:
#   - qt above the median is -qt(1 - p, df) (1 - p is exact for p > 1/2 and the t distribution
#     is symmetric): R's upper tail loses up to 1e-5 for df < 1;
#   - qt at p < 1e-200 is left out for 1 < df < 7, where R's qt is off by up to 1e-2; values
#     beyond the double range (-Inf) are left out;
#   - qf is formed from qbeta as (df2/df1) x/(1 - x), with 1 - x from the upper tail of
#     qbeta(p, df2/2, df1/2) when x > 1/2: R's qf takes 1/qbeta - 1, which cancels for small F,
#     and replaces the F quantile by a chi-square one beyond 4e5 degrees of freedom.

row <- function(fn, v, a1, a2 = 0, a3 = 0) {
  cat(sprintf("%s,%.17g,%.17g,%.17g,%.17g\n", fn, a1, a2, a3, v), sep = "")
}

cat("function,arg1,arg2,arg3,value\n")

# Normal distribution function and log gamma.
for (x in c(-38, -37.5, -30, -20, -12, -8.3, -5, -2.5, -1, -0.3, -1e-6, 1e-6, 0.4, 1.2, 2.7, 5.5, 8.1))
  row("pnorm", pnorm(x), x)
for (a in list(c(3, 10, 2), c(-7, 1, 0.25), c(0.5, -2, 30)))
  row("pnorm", pnorm(a[1], a[2], a[3]), a[1], a[2], a[3])
for (x in c(1e-300, 1e-20, 1e-5, 0.1, 0.24, 0.3, 0.49, 0.6, 0.99, 1.01, 1.7, 2.2, 3.3, 3.5, 4.25,
            6.9, 7.99, 8, 12.5, 170.5, 1e4, 1e10, 1e100, 1e300))
  row("lgamma", lgamma(x), x)

# Student t.
for (df in c(1, 2.5, 7, 30, 200))
  for (t in c(-1e4, -50, -3, -0.2, 0.7, 2, 12)) row("pt", pt(t, df), t, df)
for (df in c(1.5, 4, 60))
  for (t in c(-1.3, 0.05, 4, 300)) row("pt_upper", pt(t, df, lower.tail = FALSE), t, df)

# Chi-square: points at given lower- and upper-tail probabilities.
for (df in c(0.3, 1, 4, 17, 150, 800)) {
  for (p in c(1e-12, 1e-3, 0.3, 0.9)) { x <- qchisq(p, df); row("pchisq", pchisq(x, df), x, df) }
  for (p in c(1e-250, 1e-9, 0.02, 0.6)) {
    x <- qchisq(p, df, lower.tail = FALSE)
    row("pchisq_upper", pchisq(x, df, lower.tail = FALSE), x, df)
  }
}

# Student t and chi-square with large degrees of freedom.
for (df in c(1e4, 1e5, 1e6, 1e7, 5e7))
  for (t in c(-30, -3, -0.2, 1e-5, 2, 8)) row("pt", pt(t, df), t, df)
for (df in c(1e6, 1e8, 1e9, 1e12))
  for (t in c(-2, 0.3, 2, 8)) row("pt_upper", pt(t, df, lower.tail = FALSE), t, df)
for (df in c(1e4, 1e6, 1e8)) {
  for (p in c(1e-300, 1e-10, 0.3, 0.9)) { x <- qchisq(p, df); row("pchisq", pchisq(x, df), x, df) }
  for (p in c(1e-300, 1e-10, 0.3, 0.9)) {
    x <- qchisq(p, df, lower.tail = FALSE)
    row("pchisq_upper", pchisq(x, df, lower.tail = FALSE), x, df)
  }
}

# F.
for (d in list(c(1, 3), c(2, 10), c(5, 1.5), c(12, 40), c(60, 200), c(0.7, 4))) {
  for (x in c(1e-5, 0.3, 1, 4, 1e3)) row("pf", pf(x, d[1], d[2]), x, d[1], d[2])
  for (x in c(0.02, 2.5, 80)) row("pf_upper", pf(x, d[1], d[2], lower.tail = FALSE), x, d[1], d[2])
}

# Beta.
for (s in list(c(0.2, 0.7), c(0.5, 5), c(2, 3), c(1, 4), c(8, 1), c(30, 12), c(150, 200), c(0.9, 300)))
  for (x in c(1e-8, 0.05, 0.4, 0.8, 0.999)) row("pbeta", pbeta(x, s[1], s[2]), x, s[1], s[2])

# Gamma (shape, rate).
for (s in list(c(0.1, 1), c(1, 2), c(3.5, 0.5), c(40, 3), c(400, 1)))
  for (p in c(1e-10, 0.02, 0.5, 0.98, 1 - 1e-9)) {
    x <- qgamma(p, s[1], s[2])
    row("pgamma", pgamma(x, s[1], s[2]), x, s[1], s[2])
  }

# Quantiles.
for (p in c(1e-300, 1e-100, 1e-20, 1e-8, 0.001, 0.02, 0.075, 0.3, 0.4999, 0.5001, 0.7, 0.925,
            0.99, 1 - 1e-7, 1 - 1e-12, 1 - 1e-16))
  row("qnorm", qnorm(p), p)
for (a in list(c(0.975, 100, 15), c(0.1, -3, 0.5)))
  row("qnorm", qnorm(a[1], a[2], a[3]), a[1], a[2], a[3])
for (df in c(1, 2, 3.5, 12, 100))
  for (p in c(1e-6, 0.001, 0.05, 0.3, 0.8, 0.975, 1 - 1e-5)) row("qt", qt(p, df), p, df)
for (df in c(0.1, 0.5, 1, 3, 10, 45, 300, 1000))
  for (p in c(1e-10, 0.01, 0.5, 0.95, 1 - 1e-8)) row("qchisq", qchisq(p, df), p, df)
for (d in list(c(2, 2), c(3, 12), c(8, 3), c(20, 100)))
  for (p in c(0.01, 0.1, 0.5, 0.9, 0.99)) row("qf", qf(p, d[1], d[2]), p, d[1], d[2])
for (s in list(c(2, 2), c(2, 5), c(6, 3), c(20, 30)))
  for (p in c(0.01, 0.1, 0.5, 0.9, 0.99)) row("qbeta", qbeta(p, s[1], s[2]), p, s[1], s[2])

# Full grids of the beta-family quantiles (see the notes at the top).
qtRef <- function(p, df) if (p > 0.5) -qt(1 - p, df) else qt(p, df)
qfRef <- function(p, d1, d2) {
  x <- qbeta(p, d1 / 2, d2 / 2)
  if (x <= 0.5) return(d2 / d1 * x / (1 - x))
  xc <- qbeta(p, d2 / 2, d1 / 2, lower.tail = FALSE)
  d2 / d1 * (1 - xc) / xc
}
for (df in c(0.1, 0.4, 1, 1.5, 2.5, 7, 30, 1e3, 1e4, 1e5, 1e6, 1e7, 5e7, 9.9e7))
  for (p in c(1e-300, 1e-100, 1e-10, 0.002, 0.4999, 0.5000001, 0.5001, 0.975, 1 - 1e-10)) {
    if (p < 1e-200 && df > 1 && df < 7) next
    v <- qtRef(p, df)
    if (is.finite(v)) row("qt", v, p, df)
  }
for (d in list(c(1, 3), c(1, 1e4), c(1, 1e7), c(0.5, 7), c(2, 2), c(3, 1e7), c(5, 30), c(30, 5),
               c(7, 0.5), c(1e4, 1), c(1e6, 10), c(300, 1e4)))
  for (p in c(1e-100, 1e-10, 0.01, 0.5, 0.95, 1 - 1e-10)) row("qf", qfRef(p, d[1], d[2]), p, d[1], d[2])
for (s in list(c(0.1, 0.1), c(0.1, 5), c(0.5, 1e5), c(0.3, 2), c(5, 0.1), c(2, 2), c(30, 1e3),
               c(1e5, 0.5), c(1e3, 1e5), c(1e5, 1e5)))
  for (p in c(1e-300, 1e-50, 1e-10, 0.02, 0.5, 0.98, 1 - 1e-12))
    row("qbeta", qbeta(p, s[1], s[2]), p, s[1], s[2])

for (s in list(c(0.05, 1), c(0.7, 3), c(2.5, 0.2), c(60, 1)))
  for (p in c(1e-9, 0.05, 0.5, 0.95, 1 - 1e-9)) row("qgamma", qgamma(p, s[1], s[2]), p, s[1], s[2])
