# Reference parameter statistics and goodness of fit of maximum-likelihood generalized linear
# model fits, on the fixture builders/genlinfit/tests/data/mlfit_fixture_r.csv (written by
# genlinfit_ml_fits.R). All fits use glm.control(epsilon = 1e-12, maxit = 100) and contr.SAS
# (the last level of a is the reference; its coefficient is written as 0).
#
# Writes builders/genlinfit/tests/data/inference_r.csv (run from the repository root), one row
# per fit: "fit level phi b0..b4 se0..se4 lo0..lo4 hi0..hi4 w0..w4 p0..p4 deviance pearson
# loglik aic aicc bic caic df n d phise philo phihi phiz phisig", with NA for the aliased
# level. Standard errors are sqrt(diag(summary(fit, dispersion = phi)$cov.scaled)) at the scale
# phi the fit reports, formed at the converged estimates (see se_at); limits b -/+ c se with c = qnorm(0.5 + level / 2); Wald chi-square
# (b / se)^2 and its upper tail pchisq(lower.tail = FALSE). The log-likelihood is the full one at
# phi (dpois, dgamma, dnorm summed over the records); with d estimated parameters (the
# non-aliased coefficients, plus 1 for a maximum-likelihood scale) and the sample size n:
# AIC = -2 l + 2 d, AICC = -2 l + 2 d n / (n - d - 1), BIC = -2 l + d log n,
# CAIC = -2 l + d (log n + 1); df = observations - d (+1 for a maximum-likelihood scale).
# Fits:
# 0 poisson(log) count ~ a + x + offset(o), frequency weights f (R's prior weights; n = sum f),
#   phi = 1, level 0.95.
# 1 Gamma(log) g ~ a + x + offset(o), precision weights f (the scale weight; n = 60), phi the
#   maximum-likelihood scale 1 / shape (the root of the shape's score, uniroot, checked against
#   MASS::gamma.shape), level 0.90. The scale's standard error is phi r with
#   r = sqrt(-1 / h), h the second derivative of the log-likelihood in log(phi)
#   (= alpha^2 l''(alpha) at the root); limits phi / exp(c r), phi exp(c r); Z = phi / se and
#   its two-sided normal significance.
# 2 gaussian(identity) g ~ a + x, frequency weights f, phi = deviance / (sum f - 4) (the
#   deviance scale), level 0.95.
suppressMessages(library(MASS))
path <- "builders/genlinfit/tests/data/"
fix <- read.table(paste0(path, "mlfit_fixture_r.csv"), header = TRUE)
af <- factor(fix$a, levels = 0:2)
ctl <- glm.control(epsilon = 1e-12, maxit = 100)
# Every fit is polished from its estimates with epsilon = 1e-16: the deviance criterion of 1e-12
# leaves the linearly converging gamma fit some 1e-8 away in its coefficients.
polish <- function(fit) update(fit, start = coef(fit), control = glm.control(epsilon = 1e-16, maxit = 1000))
fmt <- function(v) ifelse(is.na(v), "NA", sprintf("%.17g", v))
expand <- function(v) c(v[1], v[2], v[3], NA, v[4])

# summary(fit, dispersion = phi)$cov.scaled at the converged estimates: glm's cov.unscaled comes
# from the working weights of the last iteration's start, which lag the final estimates by one
# step (some 1e-8 in the standard errors here); the weights prior * mu.eta^2 / variance at the
# fitted values give the converged matrix.
se_at <- function(fit, phi) {
  X <- model.matrix(fit)
  w <- fit$prior.weights * fit$family$mu.eta(fit$linear.predictors)^2 / fit$family$variance(fitted(fit))
  v <- phi * solve(crossprod(X * sqrt(w)))
  stopifnot(max(abs(v - summary(fit, dispersion = phi)$cov.scaled)) < 1e-6)
  sqrt(diag(v))
}

row <- function(id, fit, phi, level, ll, n, d, df, extra = rep(NA, 5)) {
  b <- expand(coef(fit))
  b[4] <- 0
  se <- expand(se_at(fit, phi))
  c <- qnorm(0.5 + level / 2)
  w <- (b / se)^2
  p <- pchisq(w, 1, lower.tail = FALSE)
  dev <- deviance(fit)
  pearson <- sum(fit$prior.weights * (fit$y - fitted(fit))^2 / fit$family$variance(fitted(fit)))
  c(id, level, phi, b, se, b - c * se, b + c * se, w, p, dev, pearson, ll,
    -2 * ll + 2 * d, -2 * ll + 2 * d * n / (n - d - 1), -2 * ll + d * log(n),
    -2 * ll + d * (log(n) + 1), df, n, d, extra)
}

out <- NULL
# 0 Poisson
f0 <-polish( glm(count ~ af + x + offset(o), family = poisson(link = "log"), weights = f, data = fix,
          control = ctl, contrasts = list(af = "contr.SAS")))
n0 <- sum(fix$f)
ll0 <- sum(fix$f * dpois(fix$count, fitted(f0), log = TRUE))
out <- rbind(out, row(0, f0, 1, 0.95, ll0, n0, 4, n0 - 4))

# 1 gamma, maximum-likelihood scale
f1 <-polish( glm(g ~ af + x + offset(o), family = Gamma(link = "log"), weights = f, data = fix,
          control = ctl, contrasts = list(af = "contr.SAS")))
mu1 <- fitted(f1)
w1 <- fix$f
score <- function(al) sum(w1 * (log(w1 * al * fix$g / mu1) + 1 - fix$g / mu1 - digamma(w1 * al)))
alpha <- uniroot(score, c(0.1, 100), tol = 1e-15)$root
stopifnot(abs(alpha - gamma.shape(f1, it.lim = 100, eps.max = 1e-12)$alpha) < 1e-6 * alpha)
phi1 <- 1 / alpha
ll1 <- sum(dgamma(fix$g, shape = w1 * alpha, scale = mu1 / (w1 * alpha), log = TRUE))
h <- alpha^2 * sum(w1 * (1 / alpha - w1 * trigamma(w1 * alpha)))
r <- sqrt(-1 / h)
c1 <- qnorm(0.5 + 0.90 / 2)
se1 <- phi1 * r
out <- rbind(out, row(1, f1, phi1, 0.90, ll1, 60, 5, 60 - 4,
                      c(se1, phi1 / exp(c1 * r), phi1 * exp(c1 * r), phi1 / se1,
                        2 * pnorm(-phi1 / se1))))

# 2 normal identity, deviance scale
f2 <-polish( glm(g ~ af + x, family = gaussian(link = "identity"), weights = f, data = fix,
          control = ctl, contrasts = list(af = "contr.SAS")))
n2 <- sum(fix$f)
phi2 <- deviance(f2) / (n2 - 4)
ll2 <- sum(fix$f * dnorm(fix$g, fitted(f2), sqrt(phi2), log = TRUE))
out <- rbind(out, row(2, f2, phi2, 0.95, ll2, n2, 4, n2 - 4))

idx <- function(s) paste0(s, 0:4)
head <- c("fit", "level", "phi", idx("b"), idx("se"), idx("lo"), idx("hi"), idx("w"), idx("p"),
          "deviance", "pearson", "loglik", "aic", "aicc", "bic", "caic", "df", "n", "d",
          "phise", "philo", "phihi", "phiz", "phisig")
writeLines(c(paste(head, collapse = " "),
             apply(out, 1, function(r) paste(fmt(r), collapse = " "))),
           paste0(path, "inference_r.csv"))
