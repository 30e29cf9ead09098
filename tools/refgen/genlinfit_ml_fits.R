# Fixture and reference fits for the generalized linear model library's maximum-likelihood
# estimation, all with glm.control(epsilon = 1e-12, maxit = 100).
#
# Writes builders/genlinfit/tests/data/mlfit_fixture_r.csv, mlfit_expected_r.csv and lmtest_r.csv (run from the
# repository root).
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
