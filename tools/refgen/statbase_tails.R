#!/usr/bin/env Rscript
# Far-tail reference values for the statbase distribution functions (AkDistFun): upper tails
# of the distribution functions and quantiles on both tails, for probabilities from 1e-300 to
# 1 - 1e-15 and degrees of freedom from 0.1 to 1e6.
#
# Produced with R's own distribution functions (package "stats", the nmath library):
#   pnorm, pt, pchisq, pf, pbinom with lower.tail = FALSE;
#   qnorm, qt, qchisq, qgamma, qbeta, qf on both tails.
# Debian package: r-base-core.
#
# Usage (from the repository root):
#   Rscript tools/refgen/statbase_tails.R > foundation/statbase/tests/data/tails_reference.csv
#
# Each row: function, up to three arguments, cond, roundtrip, value. Numbers carry 17
# significant digits so that they read back as the same doubles; unused arguments are 0.
#
# Quantile rows give the lower-tail probability p as the system's quantile functions take it.
# Above 1/2 the value comes from R's upper tail at 1 - p, which is exact in double precision
# for p > 1/2, so the reference is the quantile of exactly the double p.
#
# R's quantile is fed back through R's distribution function on the smaller tail. A relative
# error r of that round trip means a relative error of about r / cond in the quantile, where
# cond = |x f(x) / T(x)| is the condition of the tail probability T at x (f the density). roundtrip
# is 0 when r / cond <= 1e-13: R's quantile is accurate and the test compares quantiles.
# Otherwise R's quantile is the inaccurate one: roundtrip is 1, the value column holds the tail
# probability, and the test feeds the system's quantile back through the system's own
# distribution function instead. cond is written for every quantile row.

row <- function(fn, v, a1, a2 = 0, a3 = 0, roundtrip = 0, cond = 0) {
  cat(sprintf("%s,%.17g,%.17g,%.17g,%.3g,%d,%.17g\n", fn, a1, a2, a3, cond, roundtrip, v), sep = "")
}

cat("function,arg1,arg2,arg3,cond,roundtrip,value\n")

lowerP <- c(1e-300, 1e-200, 1e-100, 1e-50, 1e-20, 1e-10, 1e-5, 0.01, 0.3, 0.5)
upperQ <- c(0.3, 0.01, 1e-5, 1e-10, 1e-15)
probs <- c(lowerP, 1 - upperQ)

# One quantile row. qf_(p, lower) is R's quantile, pf_(x, lower) its distribution function and
# df_(x) its density, all with the distribution's parameters bound.
quantileRow <- function(name, p, a1, a2, qf_, pf_, df_) {
  lower <- p <= 0.5
  tailP <- if (lower) p else 1 - p
  x <- qf_(tailP, lower)
  if (!is.finite(x) || x == 0) return(invisible())
  back <- pf_(x, lower)
  cond <- abs(x * df_(x) / back)
  if (!is.finite(cond) || cond == 0) return(invisible())
  ok <- abs(back / tailP - 1) / cond <= 1e-13
  if (ok) row(name, x, p, a1, a2, 0, cond) else row(name, tailP, p, a1, a2, 1, cond)
}

dfs <- c(0.1, 0.5, 1, 2, 5, 30, 1e3, 1e6)

# Chi-square and gamma quantiles.
for (df in dfs) for (p in probs)
  quantileRow("qchisq", p, df, 0,
              function(t, l) qchisq(t, df, lower.tail = l),
              function(x, l) pchisq(x, df, lower.tail = l),
              function(x) dchisq(x, df))
for (s in list(c(0.05, 1), c(0.7, 3), c(2.5, 0.2), c(60, 1), c(5e5, 2)))
  for (p in probs)
    quantileRow("qgamma", p, s[1], s[2],
                function(t, l) qgamma(t, s[1], s[2], lower.tail = l),
                function(x, l) pgamma(x, s[1], s[2], lower.tail = l),
                function(x) dgamma(x, s[1], s[2]))

# Student t quantiles (the lower half; the upper half is its mirror image through 1 - p).
for (df in dfs) for (p in probs) {
  if (p == 0.5) next
  quantileRow("qt", p, df, 0,
              function(t, l) qt(t, df, lower.tail = l),
              function(x, l) pt(x, df, lower.tail = l),
              function(x) dt(x, df))
}

# F quantiles.
for (d in list(c(0.1, 0.1), c(1, 1), c(1, 30), c(2, 1e6), c(5, 0.5), c(30, 30), c(1e3, 5), c(1e6, 1e6)))
  for (p in probs)
    quantileRow("qf", p, d[1], d[2],
                function(t, l) qf(t, d[1], d[2], lower.tail = l),
                function(x, l) pf(x, d[1], d[2], lower.tail = l),
                function(x) df(x, d[1], d[2]))

# Beta quantiles.
for (s in list(c(0.1, 0.1), c(0.1, 5), c(0.5, 0.5), c(1, 1), c(2, 30), c(30, 2), c(1e3, 1e3), c(0.5, 1e5)))
  for (p in probs)
    quantileRow("qbeta", p, s[1], s[2],
                function(t, l) qbeta(t, s[1], s[2], lower.tail = l),
                function(x, l) pbeta(x, s[1], s[2], lower.tail = l),
                function(x) dbeta(x, s[1], s[2]))

# Normal quantiles.
for (p in probs) {
  if (p == 0.5) next
  quantileRow("qnorm", p, 0, 0,
              function(t, l) qnorm(t, lower.tail = l),
              function(x, l) pnorm(x, lower.tail = l),
              function(x) dnorm(x))
}

# Upper tails of the distribution functions, from the far left (close to 1) to the far right.
# cond = |x f(x) / T(x)| is written as for the quantiles: the test allows for the rounding of
# the argument (the value at x itself is only defined to about cond * 1.1e-16 relative).
upperRow <- function(name, T, x, f, a1 = 0, a2 = 0)
  row(name, T, x, a1, a2, 0, if (T > 0) abs(x * f / T) else 0)
for (x in c(-30, -8, -1, 0.5, 3, 8, 20, 37.5))
  upperRow("pnorm_upper", pnorm(x, lower.tail = FALSE), x, dnorm(x))
for (df in dfs)
  for (t in c(-1e10, -40, -2, 0.3, 1.5, 12, 1e4, 1e10))
    upperRow("pt_upper", pt(t, df, lower.tail = FALSE), t, dt(t, df), df)
for (df in dfs)
  for (q in c(0.7, 1e-5, 1e-20, 1e-100, 1e-250)) {
    x <- qchisq(q, df, lower.tail = FALSE)
    if (is.finite(x)) upperRow("pchisq_upper", pchisq(x, df, lower.tail = FALSE), x, dchisq(x, df), df)
  }
for (d in list(c(0.1, 0.1), c(1, 1), c(1, 30), c(2, 1e6), c(5, 0.5), c(30, 30), c(1e3, 5), c(1e6, 1e6)))
  for (q in c(0.9, 1e-3, 1e-12, 1e-40, 1e-200)) {
    x <- qf(q, d[1], d[2], lower.tail = FALSE)
    if (is.finite(x) && x > 0)
      upperRow("pf_upper", pf(x, d[1], d[2], lower.tail = FALSE), x, df(x, d[1], d[2]), d[1], d[2])
  }
# The binomial's arguments are whole numbers, exact in double precision: cond is 0.
for (b in list(c(0, 5, 0.5), c(2, 5, 0.5), c(3, 10, 0.01), c(40, 50, 0.3), c(300, 1000, 0.2),
               c(6000, 1e4, 0.5), c(5e5, 1e6, 0.5), c(501000, 1e6, 0.5), c(999990, 1e6, 0.999),
               c(999999, 1e6, 0.5), c(10, 1e6, 1e-6), c(0, 1e6, 1e-7)))
  row("pbinom_upper", pbinom(b[1], b[2], b[3], lower.tail = FALSE), b[1], b[2], b[3])
for (b in list(c(5e5, 1e6, 0.5), c(499000, 1e6, 0.5), c(2, 5, 0.5), c(3, 10, 0.01), c(0, 1e6, 1e-7),
               c(999999, 1e6, 0.5)))
  row("pbinom", pbinom(b[1], b[2], b[3]), b[1], b[2], b[3])
