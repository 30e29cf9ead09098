# Reference values of the odds power and negative log-log link functions, from R's symbolic
# differentiation (stats::deriv3), which gives an expression's value, gradient and Hessian.
#
#   odds power (type 7, parameter alpha != 0): g(mu) = ((mu / (1 - mu))^alpha - 1) / alpha,
#     inverse p / (1 + p) with p = (1 + alpha eta)^(1 / alpha);
#   negative log-log (type 6): g(mu) = -log(-log(mu)), inverse exp(-exp(-eta));
#   cumulative negative log-log (type 13): value and inverse as type 6; the two derivatives
#     are those of the inverse exp(-exp(-eta)) with respect to eta, taken at eta = g(gamma).
#
# Output: foundation/lsqcore/tests/data/links_deriv3.csv in the layout of links_statsmodels.csv
# (type, param, op, x, expected), numbers with 17 significant digits.
# Run: Rscript tools/refgen/lsqcore_links_deriv3.R

# Paths are relative to the repository root, found from this script's own location.
local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
mu <- c(0.001, 0.02, 0.1, 0.25, 0.4, 0.5, 0.63, 0.8, 0.95, 0.999)
eta <- c(-6, -2.5, -1, -0.3, 0.2, 0.75, 1.5, 3)

out <- file("foundation/lsqcore/tests/data/links_deriv3.csv", "w")
writeLines("type,param,op,x,expected", out)
emit <- function(type, param, op, x, v) {
  writeLines(sprintf("%d,%.17g,%s,%.17g,%.17g", type, param, op, x, v), out)
}

value_d1_d2 <- function(type, param, f, x) {
  r <- f(x)
  emit(type, param, "value", x, as.numeric(r))
  emit(type, param, "d1", x, as.numeric(attr(r, "gradient")))
  emit(type, param, "d2", x, as.numeric(attr(r, "hessian")))
}

# Odds power.
odds <- deriv3(~ ((mu / (1 - mu))^alpha - 1) / alpha, "mu", function(mu, alpha) {})
odds_inverse <- function(eta, alpha) {
  p <- (1 + alpha * eta)^(1 / alpha)
  p / (1 + p)
}
for (alpha in c(0.5, -0.7, 2)) {
  for (m in mu) value_d1_d2(7, alpha, function(x) odds(x, alpha), m)
  for (e in eta) {
    if (1 + alpha * e > 0) emit(7, alpha, "inverse", e, odds_inverse(e, alpha))
  }
}

# Negative log-log.
nll <- deriv3(~ -log(-log(mu)), "mu", function(mu) {})
for (m in mu) value_d1_d2(6, 0, nll, m)
for (e in eta) emit(6, 0, "inverse", e, exp(-exp(-e)))

# Cumulative negative log-log: derivatives of the inverse with respect to eta.
nll_inverse <- deriv3(~ exp(-exp(-eta)), "eta", function(eta) {})
for (g in mu) {
  e <- -log(-log(g))
  r <- nll_inverse(e)
  emit(13, 0, "value", g, e)
  emit(13, 0, "d1", g, as.numeric(attr(r, "gradient")))
  emit(13, 0, "d2", g, as.numeric(attr(r, "hessian")))
}
for (e in eta) emit(13, 0, "inverse", e, exp(-exp(-e)))

close(out)
