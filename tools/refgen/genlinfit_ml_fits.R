# Fixture and reference fits for the generalized linear model library's maximum-likelihood
# estimation, all with glm.control(epsilon = 1e-12, maxit = 100).
#
# Writes builders/genlinfit/tests/data/mlfit_fixture_r.csv, mlfit_expected_r.csv, mlfit_ordinal_r.csv,
# mlfit_nominal_r.csv, lmtest_r.csv, mlfit_grouped_r.csv, mlfit_grouped_expected_r.csv and
# mlfit_multicov_r.csv (run from the repository root).
#
# mlfit_fixture_r.csv: 60 rows "a x o f count events trials b g ig nb ord nom": a factor a with
# codes 0 .. 2, a covariate x, an offset o, integer frequency weights f, a Poisson count, events
# out of trials, a 0/1 response b, positive responses g and ig, a negative binomial count nb and
# responses with categories 0 .. 2, ordered (ord) and not (nom).
# mlfit_expected_r.csv: per fit "fit b0 b1 b2 b3 b4 loglik deviance pearson dispersion mlscale
# c00 c10 c11 c20 c21 c22 c30 c31 c32 c33 c40 c41 c42 c43 c44": the coefficients of the intercept,
# the three levels of a (the last aliased: contr.SAS) and x; logLik; deviance; the Pearson
# chi-square; summary()$dispersion; the maximum-likelihood scale (1 / MASS::gamma.shape for the
# gamma fits, else 1); the packed lower triangle of summary()$cov.unscaled (dispersion 1) with
# zeros on the aliased level.
# Fits: 0 poisson(log) ~ a + x + offset(o), weights f; 1 binomial(logit) cbind(events,
# trials - events) ~ a + x + offset(o); 2, 3, 4 binomial(logit, probit, cloglog) b ~ a + x,
# weights f; 5 Gamma(inverse) g ~ a + x, weights f; 6 Gamma(log) g ~ a + x + offset(o), weights f;
# 7 inverse.gaussian(log) ig ~ a + x, weights f; 8 negative.binomial(theta = 2, log) nb ~ a + x
# (k = 0.5 fixed); 9 MASS::glm.nb nb ~ a + x (mlscale = k = 1 / theta).
# mlfit_ordinal_r.csv: "fit t0 t1 b0 b1 b2 b3 loglik": MASS::polr(factor(ord) ~ a + x) with
# method logistic (fit 0) and probit (fit 1): the two thresholds, the coefficients of the three
# levels of a (the last 0) and x.
# mlfit_nominal_r.csv: "b0 .. b9 loglik": nnet::multinom(nom ~ a + x, reltol = 1e-12) with the
# last category as reference: per category 0 and 1 the intercept, the three levels of a (the
# last 0) and x.
suppressMessages(library(MASS))
set.seed(20261231)
n <- 60
q <- function(v, d) round(v * d) / d
a <- rep(0:2, length.out = n)
x <- q(rnorm(n), 1024)
o <- q(runif(n, -0.25, 0.25), 1024)
f <- sample(1:3, n, replace = TRUE)
eta <- 0.3 + c(0.4, -0.2, 0)[a + 1] + 0.5 * x
count <- rpois(n, exp(eta + o))
trials <- sample(2:9, n, replace = TRUE)
events <- rbinom(n, trials, plogis(eta + o))
b <- rbinom(n, 1, plogis(eta))
g <- q(rgamma(n, shape = 4, scale = exp(eta) / 4), 1024) + 1 / 1024
ig <- q(1 / rgamma(n, shape = 6, rate = 6 * exp(eta)), 1024) + 1 / 1024
nb <- rnbinom(n, size = 2, mu = exp(eta))
lat <- eta + rlogis(n)
ord <- as.numeric(cut(lat, c(-Inf, 0, 1, Inf))) - 1
nom <- sapply(seq_len(n), function(i) sample(0:2, 1, prob = exp(c(0.5 * x[i], -0.3 + 0.2 * a[i], 0))))
fix <- data.frame(a, x, o, f, count, events, trials, b, g, ig, nb, ord, nom)
fmt <- function(v) sprintf("%.17g", v)
writeLines(c(paste(names(fix), collapse = " "),
             apply(fix, 1, function(r) paste(fmt(r), collapse = " "))),
           "builders/genlinfit/tests/data/mlfit_fixture_r.csv")

af <- factor(a, levels = 0:2)
ctl <- glm.control(epsilon = 1e-12, maxit = 100)
fits <- list(
  glm(count ~ af + x + offset(o), family = poisson(link = "log"), weights = f, control = ctl,
      contrasts = list(af = "contr.SAS")),
  glm(cbind(events, trials - events) ~ af + x + offset(o), family = binomial(link = "logit"),
      control = ctl, contrasts = list(af = "contr.SAS")),
  glm(b ~ af + x, family = binomial(link = "logit"), weights = f, control = ctl,
      contrasts = list(af = "contr.SAS")),
  glm(b ~ af + x, family = binomial(link = "probit"), weights = f, control = ctl,
      contrasts = list(af = "contr.SAS")),
  glm(b ~ af + x, family = binomial(link = "cloglog"), weights = f, control = ctl,
      contrasts = list(af = "contr.SAS")),
  glm(g ~ af + x, family = Gamma(link = "inverse"), weights = f, control = ctl,
      contrasts = list(af = "contr.SAS")),
  glm(g ~ af + x + offset(o), family = Gamma(link = "log"), weights = f, control = ctl,
      contrasts = list(af = "contr.SAS")),
  glm(ig ~ af + x, family = inverse.gaussian(link = "log"), weights = f, control = ctl,
      contrasts = list(af = "contr.SAS")),
  glm(nb ~ af + x, family = negative.binomial(theta = 2), control = ctl,
      contrasts = list(af = "contr.SAS")),
  glm.nb(nb ~ af + x, control = glm.control(epsilon = 1e-12, maxit = 100),
         contrasts = list(af = "contr.SAS")))
expand <- function(v) c(v[1], v[2], v[3], 0, v[4])
out <- character(0)
for (i in seq_along(fits)) {
  fit <- fits[[i]]
  s <- summary(fit)
  cu <- s$cov.unscaled
  full <- matrix(0, 5, 5)
  idx <- c(1, 2, 3, 5)
  full[idx, idx] <- cu
  packed <- unlist(lapply(1:5, function(r) full[r, 1:r]))
  mlscale <- if (fit$family$family == "Gamma") 1 / gamma.shape(fit, it.lim = 100, eps.max = 1e-12)$alpha
             else if (inherits(fit, "negbin")) 1 / fit$theta else 1
  row <- c(i - 1, expand(coef(fit)), as.numeric(logLik(fit)), deviance(fit),
           sum(residuals(fit, type = "pearson")^2), s$dispersion, mlscale, packed)
  out <- c(out, paste(fmt(row), collapse = " "))
}
head <- c("fit", paste0("b", 0:4), "loglik", "deviance", "pearson", "dispersion", "mlscale",
          unlist(lapply(0:4, function(r) paste0("c", r, 0:r))))
writeLines(c(paste(head, collapse = " "), out), "builders/genlinfit/tests/data/mlfit_expected_r.csv")

ordf <- factor(ord, levels = 0:2)
as <- af
contrasts(as) <- contr.SAS(3)
orows <- character(0)
for (m in c("logistic", "probit")) {
  pf <- polr(ordf ~ as + x, method = m, control = list(reltol = 1e-14, maxit = 1000))
  orows <- c(orows, paste(fmt(c(if (m == "logistic") 0 else 1, pf$zeta, expand(c(0, coef(pf)))[-1],
                                 as.numeric(logLik(pf)))), collapse = " "))
}
writeLines(c("fit t0 t1 b0 b1 b2 b3 loglik", orows), "builders/genlinfit/tests/data/mlfit_ordinal_r.csv")
suppressMessages(library(nnet))
nomf <- factor(nom, levels = c(2, 0, 1))
mn <- multinom(nomf ~ as + x, reltol = 1e-12, maxit = 1000, trace = FALSE)
cm <- coef(mn)
writeLines(c(paste(c(paste0("b", 0:9), "loglik"), collapse = " "),
             paste(fmt(c(expand(cm["0", ]), expand(cm["1", ]), as.numeric(logLik(mn)))), collapse = " ")),
           "builders/genlinfit/tests/data/mlfit_nominal_r.csv")

# lmtest_r.csv: "what value" for the score tests at the fits above.
#   ct_z      the t value of lm(((count - mu)^2 - count) / mu ~ 0 + mu), mu the fitted means of
#             fit 0 (no weights in the regression)
#   gamma_lm  S^2 / (I_tt - I_tb I_bb^-1 I_bt) for fit 5 at its estimates with the scale held at
#             0.5, t = log scale, from central differences (Richardson) of the summed
#             log-likelihood sum f log dgamma(g, shape = 1 / phi, scale = mu phi)
mu0 <- fitted(fits[[1]])
ct <- lm(((count - mu0)^2 - count) / mu0 ~ 0 + mu0)
ctz <- summary(ct)$coefficients[1, "t value"]
X5 <- cbind(1, af == 0, af == 1, x)
b5 <- coef(fits[[6]])
ll <- function(th) {
  mu <- 1 / as.vector(X5 %*% th[1:4])
  phi <- exp(th[5])
  sum(f * dgamma(g, shape = 1 / phi, scale = mu * phi, log = TRUE))
}
th0 <- c(b5, log(0.5))
h <- 1e-3
d1 <- function(i, s) { e <- replace(numeric(5), i, s); (ll(th0 + e) - ll(th0 - e)) / (2 * s) }
d2 <- function(i, j, s) {
  ei <- replace(numeric(5), i, s); ej <- replace(numeric(5), j, s)
  (ll(th0 + ei + ej) - ll(th0 + ei - ej) - ll(th0 - ei + ej) + ll(th0 - ei - ej)) / (4 * s * s)
}
rich1 <- function(i) (4 * d1(i, h / 2) - d1(i, h)) / 3
rich2 <- function(i, j) (4 * d2(i, j, h / 2) - d2(i, j, h)) / 3
S <- rich1(5)
I <- -outer(1:5, 1:5, Vectorize(rich2))
stat <- S^2 / (I[5, 5] - I[5, 1:4] %*% solve(I[1:4, 1:4], I[1:4, 5]))
writeLines(c("what value", paste("0", fmt(ctz)), paste("1", fmt(as.numeric(stat)))),
           "builders/genlinfit/tests/data/lmtest_r.csv")

# lmtest_r.csv, further rows:
#   ct_z_fit  the t value of the overdispersion regression above at the unweighted Poisson fit
#             count ~ a + x + offset(o) (no frequency weights: the regression's df is cases - 1)
#   nb_k_lm   S^2 / (I_tt - I_tb I_bb^-1 I_bt) for fit 8 at its estimates with k held at 0.5,
#             t = log k, from central differences (Richardson) of sum log dnbinom(nb, size = 1 / k, mu)
#   nb_k_lm_fisher  the same with I_bb the expected information X' diag(mu / (1 + k mu)) X (the
#             log link is not canonical: observed and expected information differ)
fitp <- glm(count ~ af + x + offset(o), family = poisson(link = "log"), control = ctl,
            contrasts = list(af = "contr.SAS"))
mup <- fitted(fitp)
ctp <- lm(((count - mup)^2 - count) / mup ~ 0 + mup)
ctzp <- summary(ctp)$coefficients[1, "t value"]
b8 <- coef(fits[[9]])
ll <- function(th) {
  mu <- exp(as.vector(X5 %*% th[1:4]))
  sum(dnbinom(nb, size = exp(-th[5]), mu = mu, log = TRUE))
}
th0 <- c(b8, log(0.5))
S <- rich1(5)
I <- -outer(1:5, 1:5, Vectorize(rich2))
statk <- S^2 / (I[5, 5] - I[5, 1:4] %*% solve(I[1:4, 1:4], I[1:4, 5]))
mu8 <- exp(as.vector(X5 %*% b8))
fisher8 <- t(X5) %*% (mu8 / (1 + 0.5 * mu8) * X5)
statkf <- S^2 / (I[5, 5] - I[5, 1:4] %*% solve(fisher8, I[1:4, 5]))
writeLines(c("what value", paste("0", fmt(ctz)), paste("1", fmt(as.numeric(stat))),
             paste("2", fmt(ctzp)), paste("3", fmt(as.numeric(statk))), paste("4", fmt(as.numeric(statkf)))),
           "builders/genlinfit/tests/data/lmtest_r.csv")

# mlfit_grouped_r.csv: a 0/1 response with repeated covariate patterns (columns as in
# mlfit_fixture_r.csv; only a, x, f and b are used, the rest 0) and, in
# mlfit_grouped_expected_r.csv, "b0 b1 b2 b3 b4 loglik deviance pearson" of the grouped fit
# glm(cbind(events, n - events) ~ a + x, binomial) over the patterns, events = sum f b and n = sum f.
n2 <- 48
a2 <- rep(0:2, length.out = n2)
x2 <- sample(c(-1, 0, 0.5, 1), n2, replace = TRUE)
f2 <- sample(1:3, n2, replace = TRUE)
b2 <- rbinom(n2, 1, plogis(0.2 + c(0.5, -0.3, 0)[a2 + 1] + 0.8 * x2))
z2 <- numeric(n2)
gfix <- data.frame(a = a2, x = x2, o = z2, f = f2, count = z2, events = z2, trials = z2, b = b2, g = z2,
                   ig = z2, nb = z2, ord = z2, nom = z2)
writeLines(c(paste(names(gfix), collapse = " "),
             apply(gfix, 1, function(r) paste(fmt(r), collapse = " "))),
           "builders/genlinfit/tests/data/mlfit_grouped_r.csv")
grp <- aggregate(cbind(ev = f2 * b2, n = f2) ~ a2 + x2, FUN = sum)
ga <- factor(grp$a2, levels = 0:2)
gfit <- glm(cbind(ev, n - ev) ~ ga + x2, family = binomial(link = "logit"), data = grp, control = ctl,
            contrasts = list(ga = "contr.SAS"))
writeLines(c("b0 b1 b2 b3 b4 loglik deviance pearson",
             paste(fmt(c(expand(coef(gfit)), as.numeric(logLik(gfit)), deviance(gfit),
                         sum(residuals(gfit, type = "pearson")^2))), collapse = " ")),
           "builders/genlinfit/tests/data/mlfit_grouped_expected_r.csv")

# mlfit_multicov_r.csv: "fit i j value", the covariances of the multinomial fits above between
# estimable parameters, numbered as the fits' parameters: ordinal (fit 0 logistic, 1 probit)
# t0 t1 then the levels 0, 1 of a and x (0 .. 4); nominal (fit 2) per category 0 and 1 the
# intercept, levels 0, 1 of a and x (0 .. 7, the aliased level left out). polr's and multinom's
# vcov invert the observed information.
crows <- character(0)
for (m in c("logistic", "probit")) {
  pf <- polr(ordf ~ as + x, method = m, control = list(reltol = 1e-14, maxit = 1000), Hess = TRUE)
  v <- vcov(pf)
  ord <- c(4, 5, 1, 2, 3)
  v <- v[ord, ord]
  for (i in 1:5) for (j in 1:i)
    crows <- c(crows, paste(if (m == "logistic") 0 else 1, i - 1, j - 1, fmt(v[i, j])))
}
v <- vcov(mn)
for (i in 1:8) for (j in 1:i)
  crows <- c(crows, paste(2, i - 1, j - 1, fmt(v[i, j])))
# The ordinal fits' inverse expected information (fits 3 logistic, 4 probit), same numbering:
# sum over cases and categories of dp dp' / p with p the category probabilities.
X3 <- cbind(af == 0, af == 1, x)
for (m in c("logistic", "probit")) {
  pf <- polr(ordf ~ as + x, method = m, control = list(reltol = 1e-14, maxit = 1000))
  cdf <- if (m == "logistic") plogis else pnorm
  pdf <- if (m == "logistic") dlogis else dnorm
  eta3 <- as.vector(X3 %*% coef(pf))
  info <- matrix(0, 5, 5)
  for (i in seq_len(n)) {
    cp <- cdf(pf$zeta - eta3[i])
    dn <- pdf(pf$zeta - eta3[i])
    d1 <- c(dn[1], 0, -dn[1] * X3[i, ])
    d2 <- c(0, dn[2], -dn[2] * X3[i, ])
    dp <- list(d1, d2 - d1, -d2)
    p <- c(cp[1], cp[2] - cp[1], 1 - cp[2])
    for (j in 1:3) info <- info + outer(dp[[j]], dp[[j]]) / p[j]
  }
  v <- solve(info)
  for (i in 1:5) for (j in 1:i)
    crows <- c(crows, paste(if (m == "logistic") 3 else 4, i - 1, j - 1, fmt(v[i, j])))
}
writeLines(c("fit i j value", crows), "builders/genlinfit/tests/data/mlfit_multicov_r.csv")
