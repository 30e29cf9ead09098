# Fixture and reference information matrices for the generalized linear model library's gradient
# and Hessian accumulators.
#
# Writes builders/genlinfit/tests/data/accum_fixture_r.csv and accum_expected_r.csv (run from the
# repository root).
#
# accum_fixture_r.csv: 50 rows "x1 x2 f w y0 y1 y2 y3 y4 y5 y7", a design of an intercept and two
# covariates with frequency weights f, scale weights w and one response per distribution code
# (0 normal, 1 binomial 0/1, 2 gamma, 3 inverse Gaussian, 4 negative binomial, 5 Poisson,
# 7 Tweedie), drawn around the means of the models below.
# accum_expected_r.csv: per model "dist link param phi b0 b1 b2 h00 h10 h11 h20 h21 h22", the
# expected information X' W X (packed lower triangle) at beta = (b0, b1, b2), with
# W = f w mu.eta(eta)^2 / (phi variance(mu)) from R's family objects (stats; MASS for the negative
# binomial; the Tweedie variance mu^p with the log link's mu.eta of poisson()).
# Link codes: 1 identity, 2 log, 4 logit, 9 probit, 8 power (param -1: the inverse link).
suppressMessages(library(MASS))
set.seed(20261218)
n <- 50
q <- function(x, d) round(x * d) / d
x1 <- q(runif(n, -1, 1), 1024)
x2 <- q(rnorm(n), 1024)
f <- q(runif(n, 0.5, 3), 64)
w <- q(runif(n, 0.5, 2), 64)
eta <- 0.4 + 0.6 * x1 - 0.3 * x2
y0 <- q(eta + rnorm(n), 1024)
y1 <- rbinom(n, 1, plogis(eta))
y2 <- q(rgamma(n, shape = 3, scale = exp(eta) / 3), 1024) + 1 / 1024
y3 <- q(rgamma(n, shape = 2, scale = exp(eta) / 2), 1024) + 1 / 1024
y4 <- rnbinom(n, size = 2, mu = exp(eta))
y5 <- rpois(n, exp(eta))
y7 <- ifelse(runif(n) < 0.3, 0, q(rgamma(n, shape = 2, scale = exp(eta) / 2), 1024) + 1 / 1024)
fix <- data.frame(x1, x2, f, w, y0, y1, y2, y3, y4, y5, y7)
fmt <- function(x) sprintf("%.17g", x)
writeLines(c(paste(names(fix), collapse = " "),
             apply(fix, 1, function(r) paste(fmt(r), collapse = " "))),
           "builders/genlinfit/tests/data/accum_fixture_r.csv")

X <- cbind(1, x1, x2)
models <- list(
  list(0, 1, 0, 1.7, gaussian(link = "identity")),
  list(1, 4, 0, 1, binomial(link = "logit")),
  list(1, 9, 0, 1, binomial(link = "probit")),
  list(2, 2, 0, 0.4, Gamma(link = "log")),
  list(2, 8, -1, 0.4, Gamma(link = "inverse")),
  list(3, 2, 0, 0.8, inverse.gaussian(link = "log")),
  list(4, 2, 0.5, 1, negative.binomial(theta = 2, link = "log")),
  list(5, 2, 0, 1, poisson(link = "log")),
  list(7, 2, 1.5, 1.3, NULL))
beta <- c(0.35, 0.55, -0.25)
lines <- "dist link param phi b0 b1 b2 h00 h10 h11 h20 h21 h22"
for (m in models) {
  b <- beta
  if (m[[1]] == 2 && m[[2]] == 8) b <- c(1.2, 0.3, 0.2)   # a positive inverse link mean
  eta <- drop(X %*% b)
  if (is.null(m[[5]])) {
    lk <- poisson(link = "log")
    mu <- lk$linkinv(eta); me <- lk$mu.eta(eta); v <- mu^m[[3]]
  } else {
    fam <- m[[5]]
    mu <- fam$linkinv(eta); me <- fam$mu.eta(eta); v <- fam$variance(mu)
  }
  W <- f * w * me^2 / (m[[4]] * v)
  H <- crossprod(X, W * X)
  packed <- c(H[1, 1], H[2, 1], H[2, 2], H[3, 1], H[3, 2], H[3, 3])
  lines <- c(lines, paste(fmt(c(m[[1]], m[[2]], m[[3]], m[[4]], b, packed)), collapse = " "))
}
writeLines(lines, "builders/genlinfit/tests/data/accum_expected_r.csv")
