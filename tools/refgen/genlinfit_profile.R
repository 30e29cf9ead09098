# Profile-likelihood confidence limits (level 0.95) for the generalized linear model builder, on
# the fixtures of genlinfit_algorithm.R (run that first: this script reads its fixture files).
#
# Limits by refit: for each estimable parameter j the model is refitted with beta_j fixed at b
# (its column moved into the offset, stats::glm with glm.control(epsilon = 1e-15, maxit = 100)),
# and stats::uniroot(tol = 1e-12) solves 2 (logLik(fit) - logLik(refit(b))) = qchisq(0.95, 1)
# below and above the estimate. lower_mass and upper_mass are MASS's profile intervals
# (confint() of the glm, which uses MASS:::confint.glm / profile.glm), a coarser check.
# Normal fit with the maximum-likelihood scale: closed-form profiles. With RSS the residual sum
# of squares, n the cases and phi = RSS / n, the profile of phi is
# 2 (l - l_p(s)) = n (log(s / phi) + phi / s - 1), solved by uniroot; the profile of beta_j
# gives beta_j -+ sqrt(V_jj RSS (exp(q / n) - 1)) with V = (X'X)^-1 over the estimable columns.
#
# Output below builders/genlinfit/tests/data/:
#   gzlalg_profile_r.txt "fit param lower upper lower_mass upper_mass": one row per estimable
#     parameter in the library's parameter order (aliased ones are absent).
#     fit 0: warpbreaks breaks ~ wool * tension, Poisson log, frequency weight f (fit 0 of
#       genlinfit_algorithm.R; parameters 0 1 3 4 6 7).
#     fit 1: events/trials ~ a + x, offset o, binomial logit (fit 1; parameters 0 1 2 4).
#     fit 4: nb ~ a + x, negative binomial log, k by maximum likelihood (fit 4; parameters 0 1
#       2 4, and param 6 the k): refits maximize over the other coefficients and k; k's own
#       limits refit the coefficients at fixed k. MASS columns NA.
#     fit 5: z ~ a + x, normal identity, scale by maximum likelihood (parameters 0 1 2 4, and
#       param 5 the scale); lower_mass, upper_mass NA.
#
# Run: Rscript tools/refgen/genlinfit_profile.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
suppressMessages(library(MASS))
out <- "builders/genlinfit/tests/data/"
fmt <- function(v) ifelse(is.na(v), "NA", sprintf("%.17g", v))
write_table <- function(df, file) {
  lines <- c(paste(names(df), collapse = " "),
             apply(as.matrix(df), 1, function(r) paste(fmt(as.numeric(r)), collapse = " ")))
  writeLines(lines, paste0(out, file))
}
read_fixture <- function(file) read.table(paste0(out, file), header = TRUE)
ctl <- glm.control(epsilon = 1e-15, maxit = 100)
q <- qchisq(0.95, 1)

ind <- function(v, k) outer(v, 0:(k - 1), "==") * 1
inter <- function(u, ku, v, kv) {
  cols <- NULL
  for (i in 0:(ku - 1)) for (j in 0:(kv - 1)) cols <- cbind(cols, (u == i) * (v == j))
  cols
}
aliased_cols <- function(X) {
  qx <- qr(X, tol = 1e-7)
  setdiff(seq_len(ncol(X)), qx$pivot[seq_len(qx$rank)])
}

# Profile limits of every estimable column of X by refit.
profile_by_refit <- function(fitno, X, y, family, weights, offset) {
  al <- aliased_cols(X)
  keep <- setdiff(seq_len(ncol(X)), al)
  Xk <- X[, keep, drop = FALSE]
  fit <- glm(y ~ 0 + Xk, family = family, weights = weights, offset = offset, control = ctl)
  stopifnot(fit$converged)
  l0 <- as.numeric(logLik(fit))
  se <- sqrt(diag(vcov(fit)))
  mass <- suppressMessages(confint(fit, level = 0.95))
  rows <- NULL
  for (c in seq_along(keep)) {
    others <- Xk[, -c, drop = FALSE]
    start <- coef(fit)[-c]
    dev <- function(b) {
      refit <- glm(y ~ 0 + others, family = family, weights = weights, offset = offset + b * Xk[, c],
                   control = ctl, start = start)
      stopifnot(refit$converged)
      2 * (l0 - as.numeric(logLik(refit))) - q
    }
    b0 <- coef(fit)[c]
    lo <- uniroot(dev, c(b0 - 10 * se[c], b0), tol = 1e-12)$root
    up <- uniroot(dev, c(b0, b0 + 10 * se[c]), tol = 1e-12)$root
    rows <- rbind(rows, data.frame(fit = fitno, param = keep[c] - 1, lower = lo, upper = up,
                                   lower_mass = mass[c, 1], upper_mass = mass[c, 2]))
  }
  rows
}

wb <- read_fixture("gzlalg_warpbreaks_r.txt")
fx <- read_fixture("gzlalg_fixture_r.txt")

# ---- 0: warpbreaks Poisson, frequency weights ----
Xwb <- cbind(1, ind(wb$wool, 2), ind(wb$tension, 3), inter(wb$wool, 2, wb$tension, 3))
r0 <- profile_by_refit(0, Xwb, wb$breaks, poisson(link = "log"), wb$f, rep(0, nrow(wb)))

# ---- 1: binomial events/trials with offset ----
Xax <- cbind(1, ind(fx$a, 3), fx$x)
r1 <- profile_by_refit(1, Xax, fx$events / fx$trials, binomial(link = "logit"), fx$trials, fx$o)

# ---- 5: normal identity, maximum-likelihood scale (closed form) ----
al <- aliased_cols(Xax)
keep <- setdiff(seq_len(ncol(Xax)), al)
Xk <- Xax[, keep]
n <- nrow(Xk)
V <- solve(crossprod(Xk))
beta <- as.numeric(V %*% crossprod(Xk, fx$z))
rss <- sum((fx$z - Xk %*% beta)^2)
phi <- rss / n
half <- sqrt(diag(V) * rss * (exp(q / n) - 1))
r5 <- data.frame(fit = 5, param = keep - 1, lower = beta - half, upper = beta + half, lower_mass = NA,
                 upper_mass = NA)
dphi <- function(s) n * (log(s / phi) + phi / s - 1) - q
r5 <- rbind(r5, data.frame(fit = 5, param = ncol(Xax),
                           lower = uniroot(dphi, c(phi / 10, phi), tol = 1e-14)$root,
                           upper = uniroot(dphi, c(phi, phi * 10), tol = 1e-14)$root,
                           lower_mass = NA, upper_mass = NA))
# The scale profile by refit agrees: the estimates do not depend on the scale.
stopifnot(abs(as.numeric(logLik(lm(fx$z ~ 0 + Xk))) - sum(dnorm(fx$z, Xk %*% beta, sqrt(phi), log = TRUE))) < 1e-9)

# ---- 4: negative binomial log, maximum-likelihood k ----
# The maximum over theta = 1/k and the free coefficients alternates stats::glm at fixed theta
# (MASS::negative.binomial) with MASS::theta.ml at full precision until both settle.
nb_max <- function(X, offset, th, start) {
  for (it in 1:60) {
    f <- glm(fx$nb ~ 0 + X, family = negative.binomial(th), offset = offset, control = ctl, start = start)
    start <- coef(f)
    # eps below what double precision reaches: theta.ml runs its 100 Newton steps.
    th_new <- as.numeric(suppressWarnings(theta.ml(fx$nb, fitted(f), limit = 100, eps = 1e-15)))
    done <- abs(th_new - th) < 1e-13 * th
    th <- th_new
    if (done) break
  }
  stopifnot(done)
  f <- glm(fx$nb ~ 0 + X, family = negative.binomial(th), offset = offset, control = ctl, start = start)
  list(ll = sum(dnbinom(fx$nb, size = th, mu = fitted(f), log = TRUE)), th = th, coef = coef(f))
}
zero <- rep(0, n)
m4 <- nb_max(Xk, zero, 1, rep(0, ncol(Xk)))
l4 <- m4$ll
se4 <- sqrt(diag(vcov(glm(fx$nb ~ 0 + Xk, family = negative.binomial(m4$th), control = ctl))))
r4 <- NULL
for (c in seq_len(ncol(Xk))) {
  dev <- function(b) 2 * (l4 - nb_max(Xk[, -c, drop = FALSE], b * Xk[, c], m4$th, m4$coef[-c])$ll) - q
  b0 <- m4$coef[c]
  r4 <- rbind(r4, data.frame(fit = 4, param = keep[c] - 1,
                             lower = uniroot(dev, c(b0 - 10 * se4[c], b0), tol = 1e-12)$root,
                             upper = uniroot(dev, c(b0, b0 + 10 * se4[c]), tol = 1e-12)$root,
                             lower_mass = NA, upper_mass = NA))
}
# k = 1/theta: the coefficients refitted at each fixed k.
devk <- function(k) {
  f <- glm(fx$nb ~ 0 + Xk, family = negative.binomial(1 / k), control = ctl, start = m4$coef)
  2 * (l4 - sum(dnbinom(fx$nb, size = 1 / k, mu = fitted(f), log = TRUE))) - q
}
k4 <- 1 / m4$th
r4 <- rbind(r4, data.frame(fit = 4, param = ncol(Xax) + 1,
                           lower = uniroot(devk, c(k4 / 50, k4), tol = 1e-14)$root,
                           upper = uniroot(devk, c(k4, k4 * 50), tol = 1e-14)$root,
                           lower_mass = NA, upper_mass = NA))

write_table(rbind(r0, r1, r4, r5), "gzlalg_profile_r.txt")
