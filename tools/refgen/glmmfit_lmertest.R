# Inference statistics of linear mixed models at lme4's REML optima: fixed-effect standard
# errors, Satterthwaite degrees of freedom, Type III F tests, covariance-parameter standard
# errors and the information criteria, for the checks of the mixed-model inference.
#
# Packages and functions: lmerTest (Debian r-cran-lmertest): lmerTest::lmer (REML; bobyqa with
# rhoend = 1e-12, as glmmfit_lmer_optimum.R fits), summary() (the coefficient table: standard
# errors, Satterthwaite df, t values), lmerTest::contest1D (Satterthwaite df of each unit
# contrast), anova(fit, type = 3) (Satterthwaite F tests; fitted with options(contrasts =
# c("contr.sum", "contr.poly"))); numDeriv (r-cran-numderiv): numDeriv::hessian (Richardson
# extrapolation) of the REML criterion; lme4: REMLcrit, getME, VarCorr; R: solve, determinant.
#
# Reads testdata/sleepstudy.csv and Orthodont.csv and the fixed-design headers
# builders/glmmfit/tests/data/<set>_fixed_r.csv; grouping factors and Sex are levelled in sorted
# order of their texts, and the coefficient table of Orthodont is that of contr.SAS (Male the
# reference), the non-aliased columns of the full indicator design.
#
# Models (REML):
#   sleepstudy: Reaction ~ Days + (Days | Subject)
#   Orthodont:  distance ~ age * Sex + (age | Subject)
#
# Output: builders/glmmfit/tests/data/lmer_inference_r.csv (at the root):
#   model,quantity,row,rowname,value, one entry per line; row 0-based; names in double quotes;
#   values "%.17g". Quantities:
#     se, t, df: per fixed effect the standard error sqrt(diag(vcov)), t = estimate / se and the
#       Satterthwaite df of summary(); row = the 0-based column of <set>_fixed_r.csv whose name
#       is the rowname (R's coefficient name). Checked: df equals contest1D of the unit contrast
#       to 1e-8 relative.
#     F, numdf, dendf: the Type III tests of anova(fit, type = 3) under contr.sum (the refit's
#       covariance parameters checked equal to the first fit's to 1e-5), one per model term in
#       the order of the table (rowname the term); row counts from 0.
#     theta_se: per covariance parameter in the library's order (G of one subject packed row by
#       row, then sigma^2; rowname as in lmer_optimum_r.csv) sqrt(2 diag H^-1), H =
#       numDeriv::hessian of the REML criterion as a function of those parameters, computed
#       densely with V = Z G Z' + sigma^2 I.
#     minus2ll: REMLcrit(); aic, aicc, bic, caic: with N = n - rank(X) and d = the number of
#       covariance parameters, minus2ll + 2d, minus2ll + 2dN / (N - d - 1), minus2ll + d log N,
#       minus2ll + d (log N + 1).
#
# Checks (stopifnot) before writing: the dense criterion equals REMLcrit() at the mapped
# parameters to 1e-10 relative; the gradient of the dense criterion (numDeriv::grad) is small
# there (the optimum), below 1e-4 in absolute value per parameter; summary()'s standard errors
# equal sqrt(diag(vcov())); F = t^2 of the matching coefficient under contr.SAS for Days, Sex
# and age:Sex (SexFemale, age:SexFemale) to 1e-5 relative (the two fits stop at slightly
# different optima).
# Run: Rscript tools/refgen/glmmfit_lmertest.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
suppressMessages({
  library(lmerTest)
  library(numDeriv)
})

data_dir <- "builders/glmmfit/tests/data"

sorted_factor <- function(f) factor(as.character(f), levels = sort(unique(as.character(f))))

read_set <- function(name, factors) {
  d <- read.csv(file.path("testdata", paste0(name, ".csv")), stringsAsFactors = FALSE)
  for (f in factors) d[[f]] <- sorted_factor(d[[f]])
  d
}

fixed_columns <- function(set) {
  strsplit(readLines(file.path(data_dir, paste0(set, "_fixed_r.csv")), n = 1), ",")[[1]]
}

rel_close <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))

control <- lmerControl(optimizer = "bobyqa", optCtrl = list(rhoend = 1e-12, maxfun = 1e5))

models <- list(
  list(model = "sleepstudy", data = read_set("sleepstudy", "Subject"), columns = "sleepstudy",
       formula = Reaction ~ Days + (Days | Subject), contrasts = NULL),
  list(model = "Orthodont", data = read_set("Orthodont", c("Subject", "Sex")), columns = "Orthodont",
       formula = distance ~ age * Sex + (age | Subject), contrasts = list(Sex = "contr.SAS"))
)

entry <- function(m, quantity, row, rowname, value) {
  data.frame(model = m$model, quantity = quantity, row = row, rowname = rowname, value = value,
             stringsAsFactors = FALSE)
}

# Dense -2 log restricted likelihood at G (one subject) and sigma^2.
reml_criterion <- function(y, X, Z, nsub, G, sigma2) {
  V <- Z %*% kronecker(diag(nsub), G) %*% t(Z) + diag(sigma2, length(y))
  Vi <- solve(V)
  XVX <- t(X) %*% Vi %*% X
  b <- solve(XVX, t(X) %*% Vi %*% y)
  e <- y - drop(X %*% b)
  n <- length(y)
  as.numeric((n - ncol(X)) * log(2 * pi) + determinant(V)$modulus + determinant(XVX)$modulus +
               drop(t(e) %*% Vi %*% e))
}

rows <- list()
for (m in models) {
  fit <- lmerTest::lmer(m$formula, data = m$data, REML = TRUE, contrasts = m$contrasts, control = control)
  stopifnot(fit@optinfo$conv$opt == 0, length(fit@optinfo$conv$lme4) == 0)

  # Coefficient table: standard errors, t and Satterthwaite df.
  tab <- coef(summary(fit))
  b <- fixef(fit)
  se <- unname(tab[, "Std. Error"])
  stopifnot(rel_close(se, sqrt(diag(as.matrix(vcov(fit)))), 1e-12))
  df <- unname(tab[, "df"])
  p <- length(b)
  df1 <- vapply(seq_len(p), function(i) {
    L <- numeric(p)
    L[i] <- 1
    contest1D(fit, L)$df
  }, 0)
  stopifnot(rel_close(df1, df, 1e-8))
  column <- match(names(b), fixed_columns(m$columns)) - 1
  stopifnot(!anyNA(column))

  # Covariance parameters in the library's order and the Hessian of the criterion in them.
  q <- length(getME(fit, "cnms")[[1]])
  lambda <- as.matrix(getME(fit, "Lambda"))[seq_len(q), seq_len(q), drop = FALSE]
  sigma2 <- sigma(fit)^2
  G <- sigma2 * lambda %*% t(lambda)
  rr <- unlist(lapply(seq_len(q) - 1, function(r) rep(r, r + 1)))
  cc <- unlist(lapply(seq_len(q) - 1, function(r) seq_len(r + 1) - 1))
  theta <- c(G[cbind(rr + 1, cc + 1)], sigma2)
  theta_names <- c(sprintf("G(%d,%d)", rr, cc), "sigma2")
  y <- getME(fit, "y")
  X <- getME(fit, "X")
  Z <- as.matrix(getME(fit, "Z"))
  nsub <- nlevels(getME(fit, "flist")[[1]])
  crit <- function(t) {
    Gt <- matrix(0, q, q)
    Gt[cbind(rr + 1, cc + 1)] <- t[seq_along(rr)]
    Gt[cbind(cc + 1, rr + 1)] <- t[seq_along(rr)]
    reml_criterion(y, X, Z, nsub, Gt, t[length(t)])
  }
  objective <- REMLcrit(fit)
  stopifnot(rel_close(crit(theta), objective, 1e-10))
  stopifnot(all(abs(grad(crit, theta)) < 1e-4))
  H <- hessian(crit, theta)
  theta_se <- sqrt(2 * diag(solve(H)))

  # Type III tests under sum-to-zero contrasts.
  old <- options(contrasts = c("contr.sum", "contr.poly"))
  fit_sum <- lmerTest::lmer(m$formula, data = m$data, REML = TRUE, control = control)
  options(old)
  # The coding changes ln|X'V^-1X| by a constant, not the optimum.
  stopifnot(rel_close(sigma(fit_sum), sigma(fit), 1e-6),
            rel_close(getME(fit_sum, "theta"), getME(fit, "theta"), 1e-5))
  a3 <- anova(fit_sum, type = 3)
  terms <- rownames(a3)
  # age is not among them: under contr.sum its test is of the mean slope of the two sexes,
  # under contr.SAS the coefficient is the slope of the boys.
  t_of <- c(Days = "Days", Sex = "SexFemale", `age:Sex` = "age:SexFemale")
  for (k in seq_along(terms)) {
    if (a3[k, "NumDF"] == 1 && terms[k] %in% names(t_of)) {
      stopifnot(rel_close(a3[k, "F value"], tab[t_of[[terms[k]]], "t value"]^2, 1e-5))
    }
  }

  # Information criteria of the restricted likelihood.
  N <- nrow(X) - qr(X)$rank
  d <- length(theta)
  ic <- c(aic = objective + 2 * d, aicc = objective + 2 * d * N / (N - d - 1),
          bic = objective + d * log(N), caic = objective + d * (log(N) + 1))

  rows[[length(rows) + 1]] <- rbind(
    entry(m, "se", column, names(b), se),
    entry(m, "t", column, names(b), unname(tab[, "t value"])),
    entry(m, "df", column, names(b), df),
    entry(m, "F", seq_along(terms) - 1, terms, a3[, "F value"]),
    entry(m, "numdf", seq_along(terms) - 1, terms, a3[, "NumDF"]),
    entry(m, "dendf", seq_along(terms) - 1, terms, a3[, "DenDF"]),
    entry(m, "theta_se", seq_along(theta) - 1, theta_names, theta_se),
    entry(m, "minus2ll", 0, "minus2ll", objective),
    entry(m, names(ic), 0, names(ic), unname(ic)))
}

out <- do.call(rbind, rows)
lines <- c("model,quantity,row,rowname,value",
           paste(out$model, out$quantity, out$row, paste0("\"", out$rowname, "\""),
                 sprintf("%.17g", out$value), sep = ","))
writeLines(lines, file.path(data_dir, "lmer_inference_r.csv"))
