# Likelihood-ratio effect tests of the GZLM builder, on the fixtures of genlinfit_algorithm.R
# (read from their committed files, so the fits are those of the end-to-end tests): stats::glm
# and glm.fit (epsilon 1e-12) of nested and reduced models, checked against anova(test =
# "Chisq"), anova(test = "F") and drop1(test = "Chisq").
#
# Writes builders/genlinfit/tests/data/gzlalg_lrtests_r.txt "case row stat df p F df2 pF dev":
# one row per test, row 0 the intercept, row k + 1 the k-th term; stat the likelihood-ratio
# chi-square (the deviance difference, over the dispersion in the F form), df, p its upper
# chi-square tail; F = stat/df, df2 the full model's residual df, pF the upper F tail and dev
# the deviance of the reduced model (F form only, else NA).
# Type I (sequential): model k holds the intercept and the first k terms; row 0 compares
# y ~ 1 with y ~ 0, row k + 1 adds term k.
#   0 warpbreaks breaks ~ wool * tension, Poisson log, frequency weights f (anova Chisq).
#   1 events/trials ~ a + x, binomial logit, offset o (anova Chisq).
#   2 warpbreaks breaks ~ wool * tension, quasipoisson (Pearson dispersion), rows repeated f
#     times so that the residual df count the frequency weights (anova F).
#   3 z ~ a + b + x + a:b, gaussian, dispersion deviance / df.residual (anova F).
#   4 warpbreaks breaks ~ 0 + wool + tension, Poisson, weights f: without an intercept row 0
#     tests wool against y ~ 0 and row 1 tension (anova Chisq).
# Type III: the contr.sum model matrix without the columns of the tested term (the intercept's
# for row 0), refitted.
#   10 as case 0; 11 as case 3 (F form); 12 as case 1, main effects only (checked against
#   drop1(test = "Chisq")); 16 as case 2 (F form, Pearson dispersion of the full model).
# Ordinal ord ~ a + x of gzlalg_multinomial_fixture_r.txt (MASS::polr, logistic): 5 Type I, row
# 0 a against the thresholds alone, row 1 x; 13 Type III, row 0 (the thresholds) not tested,
# rows 1 and 2 drop a and x.
# A maximum-likelihood scale or k (twice the log-likelihood difference, the scale or k
# estimated again in every model): 6 Type I and 14 Type III of g ~ a + x, gamma log; 7 Type I
# and 15 Type III of nb ~ a + x, negative binomial log.
#
# Run: Rscript tools/refgen/genlinfit_lrtests.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
suppressMessages(library(MASS))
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
wbx <- wb[rep(seq_len(nrow(wb)), wb$f), ]

rows <- list()
add <- function(case, row, stat, df, fform = FALSE, df2 = NA, dev = NA) {
  p <- if (df > 0) pchisq(stat, df, lower.tail = FALSE) else NA
  F <- if (fform) stat / df else NA
  pF <- if (fform) pf(F, df, df2, lower.tail = FALSE) else NA
  rows[[length(rows) + 1]] <<- c(case, row, stat, df, p, F, if (fform) df2 else NA, pF, if (fform) dev else NA)
}

# The deviance of y on the columns `keep` of X.
devfit <- function(X, keep, y, family, weights = NULL, offset = NULL) {
  Xk <- X[, keep, drop = FALSE]
  n <- length(y)
  if (is.null(weights)) weights <- rep(1, n)
  if (is.null(offset)) offset <- rep(0, n)
  f <- glm.fit(Xk, y, weights = weights, offset = offset, family = family, control = ctl)
  c(deviance = f$deviance, rank = if (ncol(Xk) == 0) 0 else f$rank)
}

# Type I rows from the model matrix's term assignment; phi and df2 for the F form.
typeI <- function(case, X, y, family, weights = NULL, offset = NULL, phi = 1, fform = FALSE, df2 = NA) {
  asg <- attr(X, "assign")
  # Without an intercept the first model has no column and row 0 tests the first term.
  ts <- if (any(asg == 0)) -1:max(asg) else 0:max(asg)
  d <- lapply(ts, function(t) devfit(X, which(asg <= t), y, family, weights, offset))
  for (t in seq_len(length(d) - 1)) {
    stat <- (d[[t]]["deviance"] - d[[t + 1]]["deviance"]) / phi
    add(case, t - 1, unname(stat), unname(d[[t + 1]]["rank"] - d[[t]]["rank"]), fform, df2)
  }
  d
}

typeIII <- function(case, X, y, family, weights = NULL, offset = NULL, phi = 1, fform = FALSE, df2 = NA) {
  asg <- attr(X, "assign")
  full <- devfit(X, seq_len(ncol(X)), y, family, weights, offset)
  out <- c()
  for (t in 0:max(asg)) {
    r <- devfit(X, which(asg != t), y, family, weights, offset)
    stat <- unname((r["deviance"] - full["deviance"]) / phi)
    add(case, t, stat, sum(asg == t), fform, df2, unname(r["deviance"]))
    out <- c(out, stat)
  }
  out
}

sas <- function(...) lapply(list(...), function(x) "contr.SAS")

# ---- Type I ----
# 0: Poisson with frequency weights.
f0 <- glm(breaks ~ wf * tf, family = poisson, data = wb, weights = f, control = ctl)
X <- model.matrix(f0)
d <- typeI(0, X, wb$breaks, poisson(), weights = wb$f)
a <- anova(f0, test = "Chisq")
stopifnot(max(abs(a$Deviance[-1] - sapply(2:4, function(t) d[[t]]["deviance"] - d[[t + 1]]["deviance"]))) < 1e-8)

# 4: no intercept, breaks ~ 0 + wool + tension: row 0 wool against y ~ 0, row 1 tension.
f4 <- glm(breaks ~ 0 + wf + tf, family = poisson, data = wb, weights = f, control = ctl)
d <- typeI(4, model.matrix(f4), wb$breaks, poisson(), weights = wb$f)
a <- anova(f4, test = "Chisq")
stopifnot(max(abs(a$Deviance[-1] - sapply(1:2, function(t) d[[t]]["deviance"] - d[[t + 1]]["deviance"]))) < 1e-8)

# 1: binomial events/trials with the offset.
f1 <- glm(cbind(events, trials - events) ~ af + x, family = binomial, data = fx, offset = o, control = ctl)
X1 <- model.matrix(f1)
y1 <- fx$events / fx$trials
d <- typeI(1, X1, y1, binomial(), weights = fx$trials, offset = fx$o)
a <- anova(f1, test = "Chisq")
stopifnot(max(abs(a$Deviance[-1] - sapply(2:3, function(t) d[[t]]["deviance"] - d[[t + 1]]["deviance"]))) < 1e-8)
f1z <- glm(cbind(events, trials - events) ~ 0, family = binomial, data = fx, offset = o)
stopifnot(abs(deviance(f1z) - d[[1]]["deviance"]) < 1e-8)

# 2: quasipoisson on the repeated rows, F form with the Pearson dispersion.
f2 <- glm(breaks ~ wf * tf, family = quasipoisson, data = wbx, control = ctl)
phi2 <- sum(residuals(f2, type = "pearson")^2) / f2$df.residual
stopifnot(abs(phi2 - summary(f2)$dispersion) < 1e-9)
d <- typeI(2, model.matrix(f2), wbx$breaks, quasipoisson(), phi = phi2, fform = TRUE, df2 = f2$df.residual)
a <- anova(f2, test = "F")
stopifnot(max(abs(a$F[-1] - sapply(2:4, function(t) (d[[t]]["deviance"] - d[[t + 1]]["deviance"]) /
                                     (d[[t + 1]]["rank"] - d[[t]]["rank"]) / phi2))) < 1e-8)

# 3: gaussian with the deviance dispersion.
f3 <- glm(z ~ af + bf + x + af:bf, family = gaussian, data = fx, control = ctl)
phi3 <- deviance(f3) / f3$df.residual
d <- typeI(3, model.matrix(f3), fx$z, gaussian(), phi = phi3, fform = TRUE, df2 = f3$df.residual)
a <- anova(f3, test = "F")
stopifnot(max(abs(a$F[-1] - sapply(2:5, function(t) (d[[t]]["deviance"] - d[[t + 1]]["deviance"]) /
                                     (d[[t + 1]]["rank"] - d[[t]]["rank"]) / phi3))) < 1e-8)

# ---- Type III ----
cs <- list(wf = "contr.sum", tf = "contr.sum")
Xs <- model.matrix(~ wf * tf, data = wb, contrasts.arg = cs)
invisible(typeIII(10, Xs, wb$breaks, poisson(), weights = wb$f))

Xsx <- model.matrix(~ wf * tf, data = wbx, contrasts.arg = cs)
invisible(typeIII(16, Xsx, wbx$breaks, quasipoisson(), phi = phi2, fform = TRUE, df2 = f2$df.residual))

Xs3 <- model.matrix(~ af + bf + x + af:bf, data = fx, contrasts.arg = list(af = "contr.sum", bf = "contr.sum"))
invisible(typeIII(11, Xs3, fx$z, gaussian(), phi = phi3, fform = TRUE, df2 = f3$df.residual))

Xs1 <- model.matrix(~ af + x, data = fx, contrasts.arg = list(af = "contr.sum"))
s <- typeIII(12, Xs1, y1, binomial(), weights = fx$trials, offset = fx$o)
dr <- drop1(f1, test = "Chisq")
stopifnot(max(abs(dr$LRT[-1] - s[-1])) < 1e-8)

# ---- ordinal ----
# 5 (Type I) and 13 (Type III): ord ~ a + x of the multinomial fixture, cumulative logit,
# MASS::polr converged to reltol 1e-15; row 0 of case 13 (the thresholds) is not tested.
mf$af <- factor(mf$a)
mf$of <- factor(mf$ord)
pfit <- function(f) polr(f, data = mf, method = "logistic", control = list(reltol = 1e-15, maxit = 10000))
o0 <- pfit(of ~ 1)
oa <- pfit(of ~ af)
ox <- pfit(of ~ x)
o2 <- pfit(of ~ af + x)
lr <- function(big, small) 2 * as.numeric(logLik(big) - logLik(small))
add(5, 0, lr(oa, o0), 2)
add(5, 1, lr(o2, oa), 1)
rows[[length(rows) + 1]] <- c(13, 0, rep(NA, 7))
add(13, 1, lr(o2, ox), 2)
add(13, 2, lr(o2, oa), 1)

# ---- a maximum-likelihood scale or k ----
# 6 (Type I) and 14 (Type III): g ~ a + x, gamma log, the shape by maximum likelihood in every
# model (the estimates do not depend on it; Newton on its score from the fitted means). 7 and
# 15: nb ~ a + x, negative binomial log, k = 1/theta by maximum likelihood in every model
# (theta.ml alternated with glm.fit at fixed theta until both settle). Type III on the
# contr.sum model matrix; twice the log-likelihood difference, df the rank difference.
gamma_ll_mu <- function(mu) {
  g <- fx$g
  nu <- 1 / mean((g / mu - 1)^2)
  for (it in 1:100)
    nu <- nu - sum(log(nu) + 1 - digamma(nu) + log(g / mu) - g / mu) / (n * (1 / nu - trigamma(nu)))
  stopifnot(abs(sum(log(nu) + 1 - digamma(nu) + log(g / mu) - g / mu)) < 1e-9)
  sum(dgamma(g, shape = nu, scale = mu / nu, log = TRUE))
}
gamma_ll_cols <- function(X, keep) {
  if (length(keep) == 0) return(c(ll = gamma_ll_mu(rep(1, n)), rank = 0))
  f <- glm.fit(X[, keep, drop = FALSE], fx$g, family = Gamma(link = "log"), control = ctl)
  f <- glm.fit(X[, keep, drop = FALSE], fx$g, family = Gamma(link = "log"), start = f$coefficients,
               control = glm.control(epsilon = 1e-16, maxit = 100))
  c(ll = gamma_ll_mu(f$fitted.values), rank = f$rank)
}
nb_ll_cols <- function(X, keep) {
  y <- fx$nb
  if (length(keep) == 0) {
    th <- suppressWarnings(theta.ml(y, rep(1, n), limit = 100, eps = 1e-15))
    return(c(ll = sum(dnbinom(y, size = th, mu = 1, log = TRUE)), rank = 0))
  }
  Xk <- X[, keep, drop = FALSE]
  f <- glm.fit(Xk, y, family = poisson(), control = ctl)
  th <- suppressWarnings(theta.ml(y, f$fitted.values, limit = 100))
  for (it in 1:60) {
    f <- glm.fit(Xk, y, family = negative.binomial(th), start = f$coefficients, control = ctl)
    th <- suppressWarnings(theta.ml(y, f$fitted.values, limit = 100, eps = 1e-15))
  }
  f <- glm.fit(Xk, y, family = negative.binomial(th), start = f$coefficients, control = ctl)
  stopifnot(abs(suppressWarnings(theta.ml(y, f$fitted.values, limit = 100, eps = 1e-15)) - th) < 1e-10 * th)
  c(ll = sum(dnbinom(y, size = th, mu = f$fitted.values, log = TRUE)), rank = f$rank)
}
ml_typeI <- function(case, X, llfun) {
  asg <- attr(X, "assign")
  d <- lapply(-1:max(asg), function(t) llfun(X, which(asg <= t)))
  for (t in seq_len(length(d) - 1))
    add(case, t - 1, unname(2 * (d[[t + 1]]["ll"] - d[[t]]["ll"])), unname(d[[t + 1]]["rank"] - d[[t]]["rank"]))
}
ml_typeIII <- function(case, X, llfun) {
  asg <- attr(X, "assign")
  full <- llfun(X, seq_len(ncol(X)))
  for (t in 0:max(asg)) {
    r <- llfun(X, which(asg != t))
    add(case, t, unname(2 * (full["ll"] - r["ll"])), unname(full["rank"] - r["rank"]))
  }
}
n <- nrow(fx)
Xml <- model.matrix(~ af + x, data = fx)
Xmls <- model.matrix(~ af + x, data = fx, contrasts.arg = list(af = "contr.sum"))
ml_typeI(6, Xml, gamma_ll_cols)
ml_typeIII(14, Xmls, gamma_ll_cols)
ml_typeI(7, Xml, nb_ll_cols)
ml_typeIII(15, Xmls, nb_ll_cols)

tab <- do.call(rbind, rows)
colnames(tab) <- c("case", "row", "stat", "df", "p", "F", "df2", "pF", "dev")
out <- paste0(dir, "gzlalg_lrtests_r.txt")
writeLines(c(paste(colnames(tab), collapse = " "),
             apply(tab, 1, function(r) paste(c(sprintf("%d", as.integer(r[1:2])), fmt(r[-(1:2)])), collapse = " "))),
           out)
cat("wrote", out, "\n")
