#!/usr/bin/Rscript
# Golden values of the tree family's distribution functions from R (package r-base-core:
# pchisq, pgamma, lgamma, pnorm, qnorm, pbeta, qbeta, pf, pt, qt, dnorm; erf and erfc through
# pnorm).
#
# Usage: Rscript tools/refgen/tree_distributions.R > trees/treecache/tests/data/tree_distributions_r.csv
#
# A line is "function,a1,a2,a3,a4,value,kind". kind says how closely the tested routine can
# follow R on that row, from the route the routine takes there (replayed below without its
# numbers): "rel" where it computes the tail directly (1e-12 relative), "abs" where it takes
# 1 - e (1e-12 absolute), "inv" for inverses (1e-9), "approx" for the normal-approximation
# routes (within 1e-3 and inside [0, 1]).
num <- function(x) sprintf("%.17g", x)
row <- function(f, args, value, kind) {
  args <- c(args, rep(0, 4 - length(args)))
  cat(f, paste(num(args), collapse = ","), num(value), kind, sep = ",")
  cat("\n")
}
cat("# made by tools/refgen/tree_distributions.R; do not edit.\n")

# ---- incomplete gamma: series (x <= 1 or x <= p, lower tail direct), continued fraction
# (upper tail direct), p = 1 (exp(-x)), normal approximations where neither can be evaluated.
gamma_route <- function(x, p) {
  if (p == 1) return("exp")
  if (x <= 1 || x <= p) {
    if (log10(x / (p + 1)) == 0) return("normal")
    return("series")
  }
  if (4 * log(x) >= 1024) return("normal")
  "fraction"
}
gam <- list(c(0.5, 2), c(1, 0.3), c(0.2, 0.1), c(0.9, 0.5), c(3, 5), c(5, 5), c(6, 5), c(10, 2.5),
            c(20, 12), c(0.001, 3), c(40, 30), c(25, 30), c(150, 120), c(3, 1), c(0.5, 1),
            c(30, 1), c(700, 3), c(1, 1e-17), c(1e112, 3), c(1e112, 0.3), c(999000, 1e6),
            c(1001000, 1e6), c(1.00001e9, 1e9), c(1.0001e9, 1e9))
for (g in gam) {
  x <- g[1]; p <- g[2]
  r <- gamma_route(x, p)
  big <- p >= 1e5
  lowerKind <- if (r == "normal" || big) "approx" else if (r == "series") "rel" else "abs"
  upperKind <- if (r == "normal" || big) "approx" else if (r == "series") "abs" else "rel"
  row("pgamma_lower", c(x, p), pgamma(x, p), lowerKind)
  row("pgamma_upper", c(x, p), pgamma(x, p, lower.tail = FALSE), upperKind)
}
chi <- list(c(0.5, 1), c(3.841458820694124, 1), c(10, 1), c(2, 2), c(7, 2), c(50, 3), c(0.1, 5),
            c(4, 5), c(30, 10), c(5, 10), c(100, 50), c(60, 50), c(1e-3, 0.5), c(1300, 4),
            c(2500, 3))
for (g in chi) {
  r <- gamma_route(g[1] / 2, g[2] / 2)
  row("pchisq_upper", g, pchisq(g[1], g[2], lower.tail = FALSE), if (r == "series") "abs" else "rel")
}
for (x in c(0.1, 0.3, 0.5, 0.7, 1.5, 2.5, 3.2, 3.5, 5.5, 7.9, 8, 12.3, 100, 1e5))
  row("lgamma", x, lgamma(x), "rel")
# Phi: erfc on the left (direct), (1 + erf)/2 on the right.
for (z in c(-40, -10, -3, -1, -0.3, 0.3, 1, 2.5, 8))
  row("pnorm", z, pnorm(z), if (z < 0) "rel" else "abs")
for (p in c(1e-300, 1e-10, 0.01, 0.2, 0.5, 0.7, 0.975, 0.999999))
  row("qnorm", p, qnorm(p), "inv")
for (x in c(0.01, 0.3, 1, 1.5, 2.2, 3, 5, -0.7))
  row("erf", x, 2 * pnorm(x * sqrt(2)) - 1, if (abs(x) < 2.2) "rel" else "abs")
for (x in c(0.01, 0.5, 1, 3, 6, 10, 26, -1))
  row("erfc", x, 2 * pnorm(-x * sqrt(2)), if (x > 0) "rel" else "abs")

# ---- incomplete beta: the route decides whether the value is complemented at the end.
beta_kind <- function(x, a, b) {
  if (x <= 0 || x >= 1) return("rel")
  if (a == 1) return(if (b == 1) "rel" else "abs")
  if (b == 1) return("rel")
  y <- x; pp <- a; qq <- b; comp <- FALSE
  if (a <= 1) { y <- 1 - x; pp <- b; qq <- a; comp <- TRUE }
  series <- FALSE
  if (!(a > 1 && b > 1)) {
    term <- 1
    for (n in 0:10000) {
      term <- term * (n + a + b) / (pp + 1 + n) * y
      if (abs(term) < 1e-15) { series <- TRUE; break }
    }
  }
  if (!series && y >= (pp + 1) / (a + b + 2)) comp <- !comp
  if (comp) "abs" else "rel"
}
flip <- function(kind) "abs"
bet <- list(c(0.3, 2, 3), c(0.7, 2, 3), c(0.5, 1, 3), c(0.2, 1, 1), c(0.4, 2.5, 1), c(0.1, 0.5, 3),
            c(0.9, 0.5, 3), c(1e-5, 0.5, 3), c(0.001, 0.5, 0.5), c(0.6, 3, 0.7), c(0.99, 3, 0.7),
            c(0.2, 10, 20), c(0.5, 10, 20), c(0.4, 50, 60), c(0.6, 50, 60), c(0.999, 0.3, 0.3))
for (g in bet) row("pbeta", g, pbeta(g[1], g[2], g[3]), beta_kind(g[1], g[2], g[3]))
# Shapes so large that the continued fraction does not settle within its 10,000 steps:
# Peizer-Pratt.
for (g in list(c(0.500003, 1e10, 1e10), c(0.45, 9e9, 1.1e10)))
  row("pbeta", g, pbeta(g[1], g[2], g[3]), "approx")
qb <- list(c(0.3, 2, 3), c(0.9, 10, 20), c(0.05, 5, 5), c(0.7, 4, 9), c(0.1, 0.7, 3), c(0.8, 2, 0.8),
           c(0.02, 0.3, 0.4), c(0.99, 0.5, 6), c(0.3, 1, 3), c(0.3, 3, 1), c(0.3, 0.5, 0.5))
for (g in qb) row("qbeta", g, qbeta(g[1], g[2], g[3]), "inv")

# ---- F: F >= 1 takes the beta of the swapped shapes; the lower tail is then 1 - that.
ff <- list(c(0.5, 3, 10), c(2, 3, 10), c(5, 2, 20), c(1, 4, 4), c(0.1, 1, 1), c(3.5, 1, 5),
           c(20, 5, 30), c(1.5, 12, 7), c(0.3, 6, 2))
for (g in ff) {
  f <- g[1]; d1 <- g[2]; d2 <- g[3]; r <- d2 / d1
  if (f >= 1) {
    inner <- beta_kind(r / (f + r), d2 / 2, d1 / 2)
    row("pf_lower", g, pf(f, d1, d2), "abs")
    row("pf_upper", g, pf(f, d1, d2, lower.tail = FALSE), inner)
  } else {
    inner <- beta_kind(f / (f + r), d1 / 2, d2 / 2)
    row("pf_lower", g, pf(f, d1, d2), inner)
    row("pf_upper", g, pf(f, d1, d2, lower.tail = FALSE), "abs")
  }
}
# ---- two-sided t: df = 1 by atan; |t| > 1 the beta of (df/2, 1/2) directly, else 1 - beta.
tt <- list(c(0.5, 5), c(2.228, 10), c(3, 3), c(1, 1), c(10, 1), c(0.2, 1), c(1.5, 30), c(4, 2.5),
           c(0.8, 7), c(25, 4))
for (g in tt) {
  t <- abs(g[1]); df <- g[2]
  kind <- if (df == 1) (if (t > 1) "rel" else "abs") else
          if (t > 1) beta_kind((df / t) / (t + df / t), df / 2, 0.5) else "abs"
  row("pt_two_sided", g, 2 * pt(-t, df), kind)
}
qtl <- list(c(0.975, 10), c(0.025, 10), c(0.9, 3), c(0.6, 20), c(0.995, 1), c(0.1, 2), c(0.999, 5))
for (g in qtl) row("qt", g, qt(g[1], g[2]), "inv")
dn <- list(c(0, 0, 1, 1), c(1.3, 0.5, 2, 3), c(-4, 1, 0.5, 0.2))
for (g in dn) row("dnorm", g, g[4] * dnorm(g[1], g[2], g[3]), "rel")
