# Omnibus (likelihood-ratio) test of the GZLM builder against the intercept-only model, on the
# fixtures of genlinfit_algorithm.R (read from their committed files, so the fits are those of
# the end-to-end tests): stats::glm (epsilon 1e-12) of the full and the null model, logLik
# differences, MASS::gamma.shape / theta.ml for the maximum-likelihood shape and k, MASS::polr
# for the ordinal model, nnet::multinom for the nominal model.
#
# Writes builders/genlinfit/tests/data/gzlalg_omnibus_r.txt "fit ll1 ll0 stat df p":
# ll1 the full model's log-likelihood, ll0 the null model's, stat = 2 (ll1 - ll0), df = the
# difference in estimated parameters (a maximum-likelihood scale or k counted in both), p the
# upper chi-square tail. Full log-likelihoods (with every constant).
#   0 warpbreaks breaks ~ wool * tension, Poisson log, frequency weights f; null breaks ~ 1.
#   1 events/trials ~ a + x, binomial logit, offset o; null ~ 1 with the offset.
#   2 g ~ a + x, gamma log, scale by maximum likelihood in each model (the null model's own).
#   3 z ~ a + b + x + a:b, normal identity, scale = deviance / (n - p) of the full model; the
#     null model's log-likelihood at that same scale.
#   4 nb ~ a + x, negative binomial log, k by maximum likelihood in each model.
#   5 warpbreaks breaks ~ 0 + wool + tension (no intercept), Poisson log, weights f; null
#     breaks ~ 0 (every mean 1).
#   6 ordinal ord ~ a + x of the multinomial fixture, cumulative logit (MASS::polr); null
#     polr(ord ~ 1), whose thresholds are the logits of the cumulative proportions.
#   7 binomial logit b ~ a + x of mlfit_fixture_r.csv (a single 0/1 response, frequency weights
#     f); null b ~ 1.
#   8 nominal nom ~ a + x of the multinomial fixture (nnet::multinom); null nom ~ 1, whose
#     log-likelihood is sum n_j log(n_j / n).
#
# Run: Rscript tools/refgen/genlinfit_omnibus.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
suppressMessages({
  library(MASS)
  library(nnet)
})
dir <- "builders/genlinfit/tests/data/"
rd <- function(f) read.table(paste0(dir, f), header = TRUE)
fmt <- function(v) ifelse(is.na(v), "NA", sprintf("%.17g", v))
ctl <- glm.control(epsilon = 1e-12, maxit = 100)

wb <- rd("gzlalg_warpbreaks_r.txt")
fx <- rd("gzlalg_fixture_r.txt")
mf <- rd("gzlalg_multinomial_fixture_r.txt")
wb$wf <- factor(wb$wool)
wb$tf <- factor(wb$tension)
fx$af <- factor(fx$a)
fx$bf <- factor(fx$b)
n <- nrow(fx)

rows <- list()
add <- function(fit, ll1, ll0, df) {
  stat <- 2 * (ll1 - ll0)
  rows[[length(rows) + 1]] <<- c(fit, ll1, ll0, stat, df, pchisq(stat, df, lower.tail = FALSE))
}
rank_of <- function(fit) fit$rank

# 0: Poisson with frequency weights (logLik of a weighted Poisson glm is sum f log dpois).
f1 <- glm(breaks ~ wf * tf, family = poisson, data = wb, weights = f, control = ctl)
f0 <- glm(breaks ~ 1, family = poisson, data = wb, weights = f, control = ctl)
stopifnot(abs(as.numeric(logLik(f1)) - sum(wb$f * dpois(wb$breaks, fitted(f1), log = TRUE))) < 1e-9)
add(0, as.numeric(logLik(f1)), as.numeric(logLik(f0)), rank_of(f1) - rank_of(f0))

# 1: binomial events/trials with the offset in both models.
f1 <- glm(cbind(events, trials - events) ~ af + x, family = binomial, data = fx, offset = o, control = ctl)
f0 <- glm(cbind(events, trials - events) ~ 1, family = binomial, data = fx, offset = o, control = ctl)
llb <- function(f) sum(dbinom(fx$events, fx$trials, fitted(f), log = TRUE))
stopifnot(abs(as.numeric(logLik(f1)) - llb(f1)) < 1e-9)
add(1, llb(f1), llb(f0), rank_of(f1) - rank_of(f0))

# 2: gamma log with the shape by maximum likelihood in each model (Newton on its score).
gamma_ll <- function(f) {
  mu <- fitted(f)
  g <- fx$g
  nu <- gamma.shape(f, it.lim = 100, eps.max = 1e-13)$alpha
  for (it in 1:8)
    nu <- nu - sum(log(nu) + 1 - digamma(nu) + log(g / mu) - g / mu) / (n * (1 / nu - trigamma(nu)))
  stopifnot(abs(sum(log(nu) + 1 - digamma(nu) + log(g / mu) - g / mu)) < 1e-10)
  sum(dgamma(g, shape = nu, scale = mu / nu, log = TRUE))
}
refit <- function(formula, family, data) {
  f <- glm(formula, family = family, data = data, control = ctl)
  glm(formula, family = family, data = data, start = coef(f), control = glm.control(epsilon = 1e-16, maxit = 100))
}
f1 <- refit(g ~ af + x, Gamma(link = "log"), fx)
f0 <- refit(g ~ 1, Gamma(link = "log"), fx)
add(2, gamma_ll(f1), gamma_ll(f0), (rank_of(f1) + 1) - (rank_of(f0) + 1))

# 3: normal identity, both log-likelihoods at the full model's deviance scale.
f1 <- glm(z ~ af + bf + x + af:bf, family = gaussian, data = fx, control = ctl)
f0 <- glm(z ~ 1, family = gaussian, data = fx, control = ctl)
phi <- deviance(f1) / (n - rank_of(f1))
lln <- function(f) sum(dnorm(fx$z, fitted(f), sqrt(phi), log = TRUE))
add(3, lln(f1), lln(f0), rank_of(f1) - rank_of(f0))

# 4: negative binomial log, k by maximum likelihood in each model, theta.ml alternated with the
# fit at fixed theta until both settle.
nb_ll <- function(formula) {
  f <- glm.nb(formula, data = fx, control = ctl)
  th <- f$theta
  for (it in 1:50) {
    # eps 1e-15 is below what theta.ml reaches, so it warns of its limit; the check below
    # shows theta settled.
    th <- suppressWarnings(theta.ml(fx$nb, fitted(f), limit = 100, eps = 1e-15))
    f <- glm(formula, family = negative.binomial(th), data = fx, control = ctl, start = coef(f))
  }
  stopifnot(abs(suppressWarnings(theta.ml(fx$nb, fitted(f), limit = 100, eps = 1e-15)) - th) < 1e-12 * th)
  list(ll = sum(dnbinom(fx$nb, size = th, mu = fitted(f), log = TRUE)), rank = f$rank + 1)
}
n1 <- nb_ll(nb ~ af + x)
n0 <- nb_ll(nb ~ 1)
add(4, n1$ll, n0$ll, n1$rank - n0$rank)

# 5: Poisson without intercept against the model without any parameter (all means 1).
f1 <- glm(breaks ~ 0 + wf + tf, family = poisson, data = wb, weights = f, control = ctl)
ll0 <- sum(wb$f * dpois(wb$breaks, 1, log = TRUE))
f0 <- glm(breaks ~ 0, family = poisson, data = wb, weights = f)
stopifnot(abs(as.numeric(logLik(f0)) - ll0) < 1e-9)
add(5, as.numeric(logLik(f1)), ll0, rank_of(f1))

# 6: ordinal cumulative logit; polr's own optimum refined by its reltol.
mf$af <- factor(mf$a)
yf <- factor(mf$ord)
p1 <- polr(yf ~ af + x, data = mf, method = "logistic", control = list(reltol = 1e-15, maxit = 1000))
p0 <- polr(yf ~ 1, data = mf, method = "logistic", control = list(reltol = 1e-15, maxit = 1000))
cum <- cumsum(table(yf))[-nlevels(yf)] / nrow(mf)
stopifnot(max(abs(p0$zeta - qlogis(cum))) < 1e-5)
# The null model's log-likelihood in closed form: sum of n_j log(n_j / n).
cnt <- as.numeric(table(yf))
ll0 <- sum(cnt * log(cnt / sum(cnt)))
stopifnot(abs(as.numeric(logLik(p0)) - ll0) < 1e-8)
add(6, as.numeric(logLik(p1)), ll0, length(p1$zeta) + length(coef(p1)) - length(p0$zeta))

# 7: binomial with a single 0/1 response and frequency weights (logLik is sum f log density).
ml <- rd("mlfit_fixture_r.csv")
ml$af <- factor(ml$a)
f1 <- glm(b ~ af + x, family = binomial, data = ml, weights = f, control = ctl)
f0 <- glm(b ~ 1, family = binomial, data = ml, weights = f, control = ctl)
llw <- function(f) sum(ml$f * dbinom(ml$b, 1, fitted(f), log = TRUE))
stopifnot(abs(as.numeric(logLik(f1)) - llw(f1)) < 1e-9)
add(7, llw(f1), llw(f0), rank_of(f1) - rank_of(f0))

# 8: nominal logit; multinom's optimum checked against the closed form of the null model.
nf <- factor(mf$nom)
m1 <- multinom(nf ~ af + x, data = mf, reltol = 1e-15, maxit = 1000, trace = FALSE)
m0 <- multinom(nf ~ 1, data = mf, reltol = 1e-15, maxit = 1000, trace = FALSE)
cnt <- as.numeric(table(nf))
ll0 <- sum(cnt * log(cnt / sum(cnt)))
stopifnot(abs(as.numeric(logLik(m0)) - ll0) < 1e-8)
# Newton-Raphson from multinom's answer to a gradient below 1e-10 (multinom stops near 1e-8).
Z <- cbind(1, model.matrix(~ af + x, data = mf)[, -1])
K <- nlevels(nf) - 1
yi <- as.integer(nf)
B <- t(coef(m1))
for (it in 1:20) {
  eta <- Z %*% B
  pr <- exp(cbind(0, eta))
  pr <- pr / rowSums(pr)
  g <- numeric(0)
  H <- matrix(0, K * ncol(Z), K * ncol(Z))
  for (k in 1:K) g <- c(g, colSums(Z * ((yi == k + 1) - pr[, k + 1])))
  for (k in 1:K) for (l in 1:K) {
    w <- pr[, k + 1] * ((k == l) - pr[, l + 1])
    H[(k - 1) * ncol(Z) + 1:ncol(Z), (l - 1) * ncol(Z) + 1:ncol(Z)] <- -t(Z) %*% (w * Z)
  }
  if (max(abs(g)) < 1e-10) break
  B <- B - matrix(solve(H, g), ncol(Z), K)
}
stopifnot(max(abs(g)) < 1e-10)
pr <- exp(cbind(0, Z %*% B))
pr <- pr / rowSums(pr)
ll1 <- sum(log(pr[cbind(seq_along(yi), yi)]))
stopifnot(abs(ll1 - as.numeric(logLik(m1))) < 1e-6)
add(8, ll1, ll0, K * ncol(Z) - K)

tab <- do.call(rbind, rows)
colnames(tab) <- c("fit", "ll1", "ll0", "stat", "df", "p")
writeLines(c(paste(colnames(tab), collapse = " "),
             apply(tab, 1, function(r) paste(fmt(r), collapse = " "))),
           paste0(dir, "gzlalg_omnibus_r.txt"))
