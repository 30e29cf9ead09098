# End-to-end references for the generalized linear model builder: fixtures, parameter
# statistics, goodness of fit and Wald effect tests of five fits, and the estimates and standard
# errors of ordinal and nominal multinomial fits. R's glm with glm.control(epsilon = 1e-12,
# maxit = 100); MASS::gamma.shape, MASS::glm.nb, MASS::polr; nnet::multinom.
#
# Writes, below builders/genlinfit/tests/data/ (run from anywhere), whitespace tables for
# ReadGoldenTable (a header of names, numbers with 17 significant digits, NA when unused).
# Factor codes are 0-based category indices; every fixture column is numeric.
#
# Fixtures
#   gzlalg_warpbreaks_r.txt "wool tension breaks f": datasets::warpbreaks, 54 rows in R's order;
#     wool 0 = A, 1 = B; tension 0 = L, 1 = M, 2 = H; breaks the count (response); f a frequency
#     weight 1, 2, 3, 1, 2, 3, ... (f = (row - 1) %% 3 + 1, rows numbered from 1).
#   gzlalg_fixture_r.txt "a b x o trials events g z nb": 60 generated rows; a factor a (0 .. 2),
#     a factor b (0 .. 1), every (a, b) cell filled, unbalanced; covariate x; offset o; binomial
#     trials and events; a positive response g (gamma); a normal response z; a count nb
#     (negative binomial). All values are multiples of 1/1024 (exact in text).
#   gzlalg_multinomial_fixture_r.txt "a x ord nom ord023 nom013": 100 generated rows; factor a
#     (0 .. 2), covariate x; ord an ordinal response 0 .. 3 (all observed); nom a nominal
#     response 0 .. 2 (all observed); ord023 an ordinal response with categories 0, 2, 3 observed
#     (category 1 never); nom013 a nominal response with 0, 1, 3 observed (category 2 never).
#
# Fits 0 .. 4 (the library's parameter order: the intercept, then every level of each factor
# in category order with the last one aliased, then interaction columns in level-combination
# order with the first factor varying slowest, a covariate one column; aliased parameters 0):
#   0 warpbreaks: breaks ~ wool + tension + wool*tension, Poisson log, frequency weight f,
#     scale fixed at 1. 12 parameters: 0 intercept, 1 wool0, 2 wool1 (aliased), 3 tension0,
#     4 tension1, 5 tension2 (aliased), 6 wool0*tension0, 7 wool0*tension1, 8 wool0*tension2,
#     9 wool1*tension0, 10 wool1*tension1, 11 wool1*tension2 (8 .. 11 aliased).
#   1 events/trials ~ a + x with offset o, binomial logit, scale fixed at 1. 5 parameters:
#     intercept, a0, a1, a2 (aliased), x.
#   2 g ~ a + x, gamma log, scale by maximum likelihood (phi = 1 / MASS::gamma.shape alpha).
#     Same 5 parameters.
#   3 z ~ a + b + x + a*b, normal identity, scale = deviance / (cases - non-aliased
#     parameters). 13 parameters: intercept, a0, a1, a2 (aliased), b0, b1 (aliased), x, a0*b0,
#     a0*b1, a1*b0, a1*b1, a2*b0, a2*b1 (a0*b1, a1*b1, a2*b0, a2*b1 aliased).
#   4 nb ~ a + x, negative binomial log, k by maximum likelihood (MASS::glm.nb, k = 1/theta),
#     scale fixed at 1. Same 5 parameters as fit 1.
#
# Outputs
#   gzlalg_params_r.txt "fit param est se wald df p lower upper aliased se_obs": one row per
#     parameter of each fit (param 0 .. P-1 in the order above), then param P the scale and
#     P+1 the negative binomial k (only fit 4; NA rows for the others). Regression parameters:
#     est (0 when aliased), se = sqrt of the diagonal of phi (X'WX)^-1 with W the expected
#     information at the final fitted values (R's summary(fit, dispersion = phi) up to the
#     working weights of its last iteration; for the negative binomial fit with k estimated, the
#     beta block of the inverse of that information bordered by the observed cross terms with
#     log k and the observed log k term, as Fisher scoring holds it), wald = (est/se)^2, df 1,
#     p = 1 - pchisq(wald, 1), limits est -+ qnorm(0.975) se; all NA but est when aliased
#     (aliased = 1). Scale row: est phi; fixed or deviance scale: se 0, lower = upper = phi,
#     wald, df, p NA; maximum-likelihood scale: se = phi r, r = sqrt(-1/h) with h the second
#     derivative of the log-likelihood in log(phi) at the estimates, lower = phi/exp(c r),
#     upper = phi exp(c r), p = 2 (1 - pnorm(phi/se)) (the Z test), wald, df NA. k row (fit 4):
#     est k, se = k r, limits k/exp(c r), k exp(c r) with h the (observed) second derivative in
#     log(k); wald, df, p NA. se_obs: the standard errors from the observed information (the
#     regression block of the inverse of the full observed Hessian, the maximum-likelihood
#     scale or k included), for Newton-Raphson Hessians; equal to se for canonical links.
#   gzlalg_fit_r.txt "fit deviance pearson phi loglik nDF nIC fD df scaledDeviance
#     scaledPearson devianceDF pearsonDF aic aicc bic caic denomAICC": deviance and Pearson
#     chi-square (frequency-weighted, unscaled), the scale phi, the full log-likelihood at phi
#     (sum f log density: dpois, dbinom with the binomial coefficient, dgamma(shape 1/phi),
#     dnorm(sd sqrt(phi)), dnbinom(size 1/k)); nDF the cases for degrees of freedom (sum of
#     f; records for events/trials); nIC the criteria sample size (sum of f; sum of trials for
#     events/trials); fD the non-aliased parameters plus 1 for an ML scale or k; df = nDF - fD
#     (+1 for an ML scale); scaled values = value/phi; per-df values = value/df;
#     AIC = -2 l + 2 fD; AICC = -2 l + 2 fD nIC/(nIC - fD - 1); BIC = -2 l + fD log(nIC);
#     CAIC = -2 l + fD (log(nIC) + 1); denomAICC = nIC - fD - 1.
#   gzlalg_tests_r.txt "fit type effect chisq df p": Wald effect tests with the covariance of
#     gzlalg_params_r.txt; type 1 Type I (fit 3: effect 0 the intercept = n mean(z)^2/phi,
#     effects 1 a, 2 b, 3 x, 4 a*b = df * F of anova(lm), sequential in that order), type 3
#     Type III (fits 0 and 3: the Wald test of the effect's coefficients in the contr.sum fit;
#     no intercept row), type 0 the corrected model test of every fit (Wald test of all
#     non-aliased non-intercept coefficients, effect -1). p = 1 - pchisq(chisq, df).
#   gzlalg_multinomial_r.txt "fit param est se se_expected": fits on the multinomial fixture,
#     converged by Newton-Raphson from the package's answer to a gradient below 1e-10 (checked
#     against it to 1e-5); se from the observed information (polr's and multinom's vcov),
#     se_expected from the expected information (equal for the nominal logit). Aliased
#     parameters: est 0, se NA.
#     0 ordinal ord ~ a + x, cumulative logit, logit P(ord <= j) = t_j - (a effect + b x):
#       params t0 t1 t2, a0, a1, a2 (aliased), x (MASS::polr's zeta and coef).
#     1 nominal nom ~ a + x, reference 2 (the last category): per non-reference category 0
#       then 1 the block intercept, a0, a1, a2 (aliased), x of log(P(c)/P(2)).
#     2 nominal nom ~ a + x, reference 0 (the library's default reference -1 picks the first
#       observed category): blocks for categories 1 then 2, log(P(c)/P(0)).
#     3 ordinal ord023 ~ a + x: thresholds of the observed categories 0 and 2, then a0, a1,
#       a2 (aliased), x.
#     4 nominal nom013 ~ a + x with the reference 3 (requested 2 is not observed, the last
#       observed is used): blocks for categories 0 then 1, log(P(c)/P(3)).
#
# Run: Rscript tools/refgen/genlinfit_algorithm.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
suppressMessages({
  library(MASS)
  library(nnet)
})
out <- "builders/genlinfit/tests/data/"
fmt <- function(v) ifelse(is.na(v), "NA", sprintf("%.17g", v))
write_table <- function(df, file) {
  lines <- c(paste(names(df), collapse = " "),
             apply(as.matrix(df), 1, function(r) paste(fmt(as.numeric(r)), collapse = " ")))
  writeLines(lines, paste0(out, file))
}
ctl <- glm.control(epsilon = 1e-12, maxit = 100)
cval <- qnorm(0.5 + 0.95 / 2)

# ---- fixtures ----
wb <- data.frame(wool = as.integer(warpbreaks$wool) - 1L, tension = as.integer(warpbreaks$tension) - 1L,
                 breaks = warpbreaks$breaks, f = (seq_len(nrow(warpbreaks)) - 1L) %% 3L + 1L)
write_table(wb, "gzlalg_warpbreaks_r.txt")

set.seed(20261216)
q <- function(v, d = 1024) round(v * d) / d
n <- 60
a <- rep(0:2, length.out = n)
b <- c(rep(0:1, length.out = 40), rep(0L, 14), rep(1L, 6))
x <- q(rnorm(n))
o <- q(runif(n, -0.25, 0.25))
trials <- sample(4:12, n, replace = TRUE)
eta <- 0.2 + c(0.5, -0.3, 0)[a + 1] + 0.4 * x
events <- rbinom(n, trials, plogis(eta + o))
g <- q(rgamma(n, shape = 3, scale = exp(eta) / 3)) + 1 / 1024
z <- q(1 + c(0.5, -0.3, 0)[a + 1] + c(0.4, 0)[b + 1] + 0.3 * a * b + 0.6 * x + rnorm(n))
nb <- rnbinom(n, size = 1.5, mu = exp(0.8 + c(0.5, -0.3, 0)[a + 1] + 0.4 * x))
fx <- data.frame(a, b, x, o, trials, events, g, z, nb)
stopifnot(all(table(a, b) > 0))
write_table(fx, "gzlalg_fixture_r.txt")

m <- 100
ma <- sample(0:2, m, replace = TRUE)
mx <- q(rnorm(m))
lat <- c(0.6, -0.4, 0)[ma + 1] + 0.8 * mx + rlogis(m)
ord <- as.integer(cut(lat, c(-Inf, -0.8, 0.2, 1.2, Inf))) - 1L
lp <- cbind(0.3 + c(0.6, -0.2, 0)[ma + 1] + 0.7 * mx, -0.2 + c(-0.4, 0.5, 0)[ma + 1] - 0.5 * mx, 0)
nom <- apply(lp, 1, function(v) sample(0:2, 1, prob = exp(v)))
ord023 <- c(0L, 2L, 2L, 3L)[ord + 1]
nom013 <- c(0L, 1L, 3L)[nom + 1]
mf <- data.frame(a = ma, x = mx, ord, nom, ord023, nom013)
stopifnot(all(table(ord) > 0), all(table(nom) > 0))
write_table(mf, "gzlalg_multinomial_fixture_r.txt")

# ---- design in the library's layout ----
ind <- function(v, k) outer(v, 0:(k - 1), "==") * 1
inter <- function(u, ku, v, kv) {
  cols <- NULL
  for (i in 0:(ku - 1)) for (j in 0:(kv - 1)) cols <- cbind(cols, (u == i) * (v == j))
  cols
}
Xwb <- cbind(1, ind(wb$wool, 2), ind(wb$tension, 3), inter(wb$wool, 2, wb$tension, 3))
Xax <- cbind(1, ind(a, 3), x)
Xn <- cbind(1, ind(a, 3), ind(b, 2), x, inter(a, 3, b, 2))

# Fits the model on the library's full indicator columns without the aliased ones: the columns
# that are linear combinations of earlier ones (qr's pivoting, as the library's sweep in column
# order). glm.fit's own rank tolerance, epsilon / 1000, is too small for that. The result's
# coefficients are NA on the aliased columns.
aliased_cols <- function(X) {
  qx <- qr(X, tol = 1e-7)
  setdiff(seq_len(ncol(X)), qx$pivot[seq_len(qx$rank)])
}
fitfull <- function(X, ...) {
  al <- aliased_cols(X)
  Xk <- X[, -al, drop = FALSE]
  fit <- glm(y ~ 0 + Xk, ..., control = ctl)
  stopifnot(fit$converged)
  cf <- rep(NA_real_, ncol(X))
  cf[-al] <- coef(fit)
  list(fit = fit, coef = cf)
}

# phi (X'WX)^-1 with W the expected information at the final fitted values (summary()'s
# cov.unscaled holds the working weights of the start of the last iteration instead, which
# differ in the eighth digit).
expected_cov <- function(fit, phi) {
  Xk <- model.matrix(fit)
  mu <- fitted(fit)
  w <- fit$prior.weights * fit$family$mu.eta(fit$family$linkfun(mu))^2 / fit$family$variance(mu)
  phi * solve(t(Xk) %*% (w * Xk))
}

lines_params <- list()
lines_fit <- list()
lines_tests <- list()
add_params <- function(fit, coefs, V, seobs, phi, scaleML, hphi, k = NA, hk = NA) {
  P <- length(coefs)
  al <- is.na(coefs)
  est <- ifelse(al, 0, coefs)
  se <- rep(NA_real_, P)
  se[!al] <- sqrt(diag(V))
  w <- (est / se)^2
  rows <- data.frame(fit = fit, param = 0:(P - 1), est = est, se = se, wald = w,
                     df = ifelse(al, NA, 1), p = 1 - pchisq(w, 1), lower = est - cval * se,
                     upper = est + cval * se, aliased = as.numeric(al),
                     se_obs = { s <- rep(NA_real_, P); s[!al] <- seobs; s })
  if (scaleML) {
    r <- sqrt(-1 / hphi)
    sp <- phi * r
    srow <- data.frame(fit = fit, param = P, est = phi, se = sp, wald = NA, df = NA,
                       p = 2 * (1 - pnorm(phi / sp)), lower = phi / exp(cval * r),
                       upper = phi * exp(cval * r), aliased = 0, se_obs = sp)
  } else {
    srow <- data.frame(fit = fit, param = P, est = phi, se = 0, wald = NA, df = NA, p = NA,
                       lower = phi, upper = phi, aliased = 0, se_obs = 0)
  }
  if (!is.na(k)) {
    r <- sqrt(-1 / hk)
    krow <- data.frame(fit = fit, param = P + 1, est = k, se = k * r, wald = NA, df = NA, p = NA,
                       lower = k / exp(cval * r), upper = k * exp(cval * r), aliased = 0,
                       se_obs = k * r)
  } else {
    krow <- data.frame(fit = fit, param = P + 1, est = NA, se = NA, wald = NA, df = NA, p = NA,
                       lower = NA, upper = NA, aliased = 0, se_obs = NA)
  }
  lines_params[[length(lines_params) + 1]] <<- rbind(rows, srow, krow)
}
add_fit <- function(fit, dev, pear, phi, ll, nDF, nIC, fD, scaleML) {
  df <- nDF - fD + if (scaleML) 1 else 0
  den <- nIC - fD - 1
  lines_fit[[length(lines_fit) + 1]] <<- data.frame(
    fit = fit, deviance = dev, pearson = pear, phi = phi, loglik = ll, nDF = nDF, nIC = nIC,
    fD = fD, df = df, scaledDeviance = dev / phi, scaledPearson = pear / phi,
    devianceDF = dev / df, pearsonDF = pear / df, aic = -2 * ll + 2 * fD,
    aicc = if (den > 0) -2 * ll + 2 * fD * nIC / den else NA, bic = -2 * ll + fD * log(nIC),
    caic = -2 * ll + fD * (log(nIC) + 1), denomAICC = den)
}
wald <- function(bv, V) as.numeric(t(bv) %*% solve(V, bv))
add_test <- function(fit, type, effect, chisq, df) {
  lines_tests[[length(lines_tests) + 1]] <<- data.frame(fit = fit, type = type, effect = effect,
                                                        chisq = chisq, df = df,
                                                        p = 1 - pchisq(chisq, df))
}
corrected <- function(fit, coefs, V) {
  al <- is.na(coefs)
  keep <- which(!al)[-1]
  bv <- coefs[keep]
  Vk <- V[match(keep, which(!al)), match(keep, which(!al))]
  add_test(fit, 0, -1, wald(bv, Vk), length(keep))
}

# ---- 0: warpbreaks Poisson with frequency weights ----
y <- wb$breaks
f0 <- fitfull(Xwb, family = poisson(link = "log"), weights = wb$f)
cf <- f0$coef
f0 <- f0$fit
V <- expected_cov(f0, 1)
add_params(0, cf, V, sqrt(diag(V)), 1, FALSE)
mu <- fitted(f0)
add_fit(0, deviance(f0), sum(wb$f * (y - mu)^2 / mu), 1, sum(wb$f * dpois(y, mu, log = TRUE)),
        sum(wb$f), sum(wb$f), sum(!is.na(cf)), FALSE)
corrected(0, cf, V)
# R's own factor coding must give the same fit.
fr <- glm(breaks ~ wool * tension, family = poisson, data = warpbreaks, weights = wb$f, control = ctl,
          contrasts = list(wool = "contr.SAS", tension = "contr.SAS"))
stopifnot(abs(logLik(fr) - logLik(f0)) < 1e-9, abs(coef(fr)[1] - cf[1]) < 1e-9)
fs <- glm(breaks ~ wool * tension, family = poisson, data = warpbreaks, weights = wb$f, control = ctl,
          contrasts = list(wool = "contr.sum", tension = "contr.sum"))
Vs <- vcov(fs)
terms3 <- list(c(2), c(3, 4), c(5, 6))
for (e in 1:3) add_test(0, 3, e, wald(coef(fs)[terms3[[e]]], Vs[terms3[[e]], terms3[[e]], drop = FALSE]),
                        length(terms3[[e]]))

# ---- 1: binomial events/trials with offset ----
y <- events / trials
f1 <- fitfull(Xax, family = binomial(link = "logit"), weights = trials, offset = o)
cf <- f1$coef
f1 <- f1$fit
V <- expected_cov(f1, 1)
add_params(1, cf, V, sqrt(diag(V)), 1, FALSE)
mu <- fitted(f1)
add_fit(1, deviance(f1), sum((events - trials * mu)^2 / (trials * mu * (1 - mu))), 1,
        sum(dbinom(events, trials, mu, log = TRUE)), n, sum(trials), sum(!is.na(cf)), FALSE)
stopifnot(abs(logLik(f1) - sum(dbinom(events, trials, mu, log = TRUE))) < 1e-9)
corrected(1, cf, V)

# ---- 2: gamma log, maximum-likelihood scale ----
y <- g
f2 <- fitfull(Xax, family = Gamma(link = "log"))
# R's deviance criterion 1e-12 leaves the coefficients about 1e-8 off: refit from them at 1e-16.
f2$fit <- glm(y ~ 0 + Xk, family = Gamma(link = "log"), start = coef(f2$fit),
              control = glm.control(epsilon = 1e-16, maxit = 100),
              data = list(y = y, Xk = Xax[, -aliased_cols(Xax), drop = FALSE]))
f2$coef[-aliased_cols(Xax)] <- coef(f2$fit)
cf <- f2$coef
f2 <- f2$fit
nu <- gamma.shape(f2, it.lim = 100, eps.max = 1e-13)$alpha
mu <- fitted(f2)
# Newton steps on the shape's score equation to full precision.
for (it in 1:5) {
  nu <- nu - sum(log(nu) + 1 - digamma(nu) + log(g / mu) - g / mu) / (n * (1 / nu - trigamma(nu)))
}
phi <- 1 / nu
V <- expected_cov(f2, phi)
mu <- fitted(f2)
Xk <- Xax[, !is.na(cf)]
# Observed information in beta: nu X' diag(y/mu) X; the cross term with log(phi) vanishes at
# the maximum.
Vobs <- solve(nu * t(Xk) %*% (g / mu * Xk))
hphi <- n * (nu - nu^2 * trigamma(nu))
llphi <- function(t) sum(dgamma(g, shape = exp(-t), scale = mu * exp(t), log = TRUE))
d2 <- (llphi(log(phi) + 1e-3) - 2 * llphi(log(phi)) + llphi(log(phi) - 1e-3)) / 1e-6
stopifnot(abs(d2 / hphi - 1) < 1e-5)
add_params(2, cf, V, sqrt(diag(Vobs)), phi, TRUE, hphi)
ll2 <- sum(dgamma(g, shape = nu, scale = mu / nu, log = TRUE))
add_fit(2, deviance(f2), sum((g - mu)^2 / mu^2), phi, ll2, n, n, sum(!is.na(cf)) + 1, TRUE)
# The scale maximises the log-likelihood.
stopifnot(abs(sum(log(nu) + 1 - digamma(nu) + log(g / mu) - g / mu)) < 1e-12)
corrected(2, cf, V)

# ---- 3: normal identity, deviance scale ----
y <- z
f3 <- fitfull(Xn, family = gaussian())
cf <- f3$coef
f3 <- f3$fit
pn <- sum(!is.na(cf))
phi <- deviance(f3) / (n - pn)
V <- expected_cov(f3, phi)
add_params(3, cf, V, sqrt(diag(V)), phi, FALSE)
mu <- fitted(f3)
add_fit(3, deviance(f3), deviance(f3), phi, sum(dnorm(z, mu, sqrt(phi), log = TRUE)), n, n, pn, FALSE)
corrected(3, cf, V)
fz <- data.frame(z, af = factor(a), bf = factor(b), x)
av <- anova(lm(z ~ af + bf + x + af:bf, data = fz))
add_test(3, 1, 0, n * mean(z)^2 / phi, 1)
for (e in 1:4) add_test(3, 1, e, av$Df[e] * av$`F value`[e], av$Df[e])
ls <- lm(z ~ af + bf + x + af:bf, data = fz, contrasts = list(af = "contr.sum", bf = "contr.sum"))
stopifnot(abs(summary(ls)$sigma^2 - phi) < 1e-12 * phi)
Vs <- vcov(ls)
terms3 <- list(c(2, 3), c(4), c(5), c(6, 7))
for (e in 1:4) add_test(3, 3, e, wald(coef(ls)[terms3[[e]]], Vs[terms3[[e]], terms3[[e]], drop = FALSE]),
                        length(terms3[[e]]))

# ---- 4: negative binomial log, maximum-likelihood k ----
al4 <- aliased_cols(Xax)
Xk4 <- Xax[, -al4]
f4 <- glm.nb(nb ~ 0 + Xk4, control = ctl)
seTheta <- f4$SE.theta
# glm.nb stops theta at theta.ml's default tolerance (about 1e-4); alternate theta.ml at full
# precision with the fit at fixed theta until both settle.
th <- f4$theta
for (it in 1:50) {
  th <- theta.ml(nb, fitted(f4), limit = 100, eps = 1e-15)
  f4 <- glm(nb ~ 0 + Xk4, family = negative.binomial(th), control = ctl, start = coef(f4))
}
stopifnot(abs(theta.ml(nb, fitted(f4), limit = 100, eps = 1e-15) - th) < 1e-12 * th)
cf <- rep(NA_real_, ncol(Xax))
cf[-al4] <- coef(f4)
k <- 1 / th
V <- expected_cov(f4, 1)
mu <- fitted(f4)
Xk <- Xax[, !is.na(cf)]
# Observed Hessian of the log-likelihood in (beta, log k).
hbb <- -t(Xk) %*% (mu * (1 + k * nb) / (1 + k * mu)^2 * Xk)
hbk <- -t(Xk) %*% (k * mu * (nb - mu) / (1 + k * mu)^2)
lr <- digamma(nb + th) - digamma(th) + log(th) - log(th + mu) + (mu - nb) / (th + mu)
lrr <- trigamma(nb + th) - trigamma(th) + 1 / th - 1 / (th + mu) - (mu - nb) / (th + mu)^2
hk <- sum(th^2 * lrr + th * lr)
Hobs <- rbind(cbind(hbb, hbk), c(hbk, hk))
Vobs <- -solve(Hobs)[seq_len(ncol(Xk)), seq_len(ncol(Xk))]
# Fisher scoring's information as the library holds it with k estimated: expected in beta,
# observed in the cross terms with log k and in log k itself; the covariance of the estimates is
# the beta block of its inverse.
Hmix <- rbind(cbind(-solve(V), hbk), c(hbk, hk))
V <- -solve(Hmix)[seq_len(ncol(Xk)), seq_len(ncol(Xk))]
add_params(4, cf, V, sqrt(diag(Vobs)), 1, FALSE, NA, k, hk)
# MASS's standard error of theta is the same observed information: SE(log k) = SE(theta)/theta.
stopifnot(abs(sqrt(-1 / hk) - seTheta / th) < 1e-4 * sqrt(-1 / hk))
add_fit(4, deviance(f4), sum((nb - mu)^2 / (mu + k * mu^2)), 1,
        sum(dnbinom(nb, size = th, mu = mu, log = TRUE)), n, n, sum(!is.na(cf)) + 1, FALSE)
corrected(4, cf, V)

write_table(do.call(rbind, lines_params), "gzlalg_params_r.txt")
write_table(do.call(rbind, lines_fit), "gzlalg_fit_r.txt")
write_table(do.call(rbind, lines_tests), "gzlalg_tests_r.txt")

# ---- multinomial fits ----
Xm <- cbind(ind(ma, 3), mx)[, c(1, 2, 4)]   # the non-aliased slopes a0, a1, x
mrows <- list()
add_multi <- function(fit, est, se, sex) {
  mrows[[length(mrows) + 1]] <<- data.frame(fit = fit, param = seq_along(est) - 1, est = est,
                                            se = se, se_expected = sex)
}
# Cumulative logit: parameters (t_1 .. t_{J-1}, beta); P(Y <= j) = plogis(t_j - x'beta).
ordinal <- function(yv, start) {
  lev <- sort(unique(yv))
  J <- length(lev)
  yi <- match(yv, lev)
  np <- J - 1 + ncol(Xm)
  derivs <- function(th) {
    t <- th[1:(J - 1)]
    be <- th[J:np]
    eta <- as.vector(Xm %*% be)
    gr <- numeric(np)
    H <- matrix(0, np, np)
    E <- matrix(0, np, np)
    for (i in seq_along(yv)) {
      cum <- c(0, plogis(t - eta[i]), 1)
      dens <- c(0, dlogis(t - eta[i]), 0)
      dd <- c(0, (function(u) { p <- plogis(u); p * (1 - p) * (1 - 2 * p) })(t - eta[i]), 0)
      # derivative of cum_j wrt parameters: e_j dens_j for thresholds, -x dens_j for beta
      dcum <- function(j) {
        v <- numeric(np)
        if (j >= 2 && j <= J) { v[j - 1] <- dens[j]; v[J:np] <- -Xm[i, ] * dens[j] }
        v
      }
      d2cum <- function(j) {
        M <- matrix(0, np, np)
        if (j >= 2 && j <= J) {
          u <- numeric(np); u[j - 1] <- 1; u[J:np] <- -Xm[i, ]
          M <- dd[j] * outer(u, u)
        }
        M
      }
      dp <- lapply(1:J, function(c) dcum(c + 1) - dcum(c))
      pr <- sapply(1:J, function(c) cum[c + 1] - cum[c])
      c <- yi[i]
      gr <- gr + dp[[c]] / pr[c]
      H <- H + (d2cum(c + 1) - d2cum(c)) / pr[c] - outer(dp[[c]], dp[[c]]) / pr[c]^2
      for (cc in 1:J) E <- E + outer(dp[[cc]], dp[[cc]]) / pr[cc]
    }
    list(g = gr, H = H, E = E)
  }
  th <- start
  for (it in 1:50) {
    d <- derivs(th)
    if (max(abs(d$g)) < 1e-10) break
    th <- th - solve(d$H, d$g)
  }
  d <- derivs(th)
  stopifnot(max(abs(d$g)) < 1e-10, max(abs(th - start)) < 1e-5)
  list(est = th, se = sqrt(diag(solve(-d$H))), sex = sqrt(diag(solve(d$E))))
}
expand_ord <- function(v, J) c(v[1:(J - 1)], v[J], v[J + 1], NA, v[J + 2])
for (spec in list(list(fit = 0, y = ord), list(fit = 3, y = ord023))) {
  yf <- factor(spec$y)
  J <- nlevels(yf)
  as <- factor(ma, levels = 0:2)
  contrasts(as) <- contr.SAS(3)
  pf <- polr(yf ~ as + mx, method = "logistic",
             control = list(reltol = 1e-14, maxit = 1000))
  start <- c(pf$zeta, coef(pf))
  r <- ordinal(spec$y, start)
  est <- expand_ord(r$est, J)
  add_multi(spec$fit, ifelse(is.na(est), 0, est), expand_ord(r$se, J), expand_ord(r$sex, J))
}
# Nominal logit against a reference: parameters per non-reference category (in the given order)
# the intercept, a0, a1, x.
nominal <- function(yv, cats, start) {
  Z <- cbind(1, Xm)
  q <- ncol(Z)
  K <- length(cats)
  np <- K * q
  derivs <- function(th) {
    B <- matrix(th, q, K)
    gr <- numeric(np)
    H <- matrix(0, np, np)
    for (i in seq_along(yv)) {
      e <- exp(as.vector(Z[i, ] %*% B))
      pr <- e / (1 + sum(e))
      yy <- as.numeric(cats == yv[i])
      gr <- gr + kronecker(yy - pr, Z[i, ])
      H <- H - kronecker(diag(pr, K) - outer(pr, pr), outer(Z[i, ], Z[i, ]))
    }
    list(g = gr, H = H)
  }
  th <- start
  for (it in 1:50) {
    d <- derivs(th)
    if (max(abs(d$g)) < 1e-10) break
    th <- th - solve(d$H, d$g)
  }
  d <- derivs(th)
  stopifnot(max(abs(d$g)) < 1e-10, max(abs(th - start)) < 1e-5)
  list(est = th, se = sqrt(diag(solve(-d$H))))
}
expand_nom <- function(v, K) as.vector(sapply(1:K, function(k) { w <- v[(k - 1) * 4 + 1:4]; c(w[1:3], NA, w[4]) }))
for (spec in list(list(fit = 1, y = nom, ref = 2), list(fit = 2, y = nom, ref = 0),
                  list(fit = 4, y = nom013, ref = 3))) {
  lev <- sort(unique(spec$y))
  cats <- setdiff(lev, spec$ref)
  yf <- factor(spec$y, levels = c(spec$ref, cats))
  as <- factor(ma, levels = 0:2)
  contrasts(as) <- contr.SAS(3)
  mn <- multinom(yf ~ as + mx, reltol = 1e-14, maxit = 1000,
                 trace = FALSE)
  cm <- coef(mn)
  start <- as.vector(t(cm[as.character(cats), , drop = FALSE]))
  r <- nominal(spec$y, cats, start)
  est <- expand_nom(r$est, length(cats))
  se <- expand_nom(r$se, length(cats))
  add_multi(spec$fit, ifelse(is.na(est), 0, est), se, se)
}
write_table(do.call(rbind, mrows), "gzlalg_multinomial_r.txt")
