# Restricted maximum-likelihood fits of linear models with structured residual and random-effect
# covariances by nlme, with the covariance parameters in the mixed-model library's form, for the
# whole-fit checks of the covariance structures.
#
# Packages and functions: nlme (Debian r-cran-nlme): the data sets nlme::Orthodont and
# nlme::Ovary; nlme::gls (method "REML") with nlme::corAR1, nlme::corCompSymm, nlme::corARMA
# (p = 1, q = 1), nlme::corSymm and nlme::varIdent (form ~ 1 | age); nlme::lme (method "REML")
# with nlme::pdDiag and nlme::corAR1; glsControl / lmeControl with tolerance 1e-12 and
# msTol 1e-14; stats::coef of the correlation and variance structures (unconstrained = FALSE),
# stats::sigma, nlme::getVarCov, nlme::corMatrix, stats::logLik, stats::coef / nlme::fixef,
# stats::vcov; R: stats::ARMAacf; numDeriv (Debian r-cran-numderiv): numDeriv::grad for the
# convergence check.
#
# Data: Orthodont (testdata/Orthodont.csv, written by glmmfit_design_matrix.R) and Ovary, written
# here to testdata/Ovary.csv (Mare, Time, follicles in nlme's row order; Mare as its label) and
# read back so that the fit sees the file's values. Subject, Sex and Mare are levelled in
# sorted order of their texts; Sex is coded by one indicator of Female (Male the reference), so
# that the coefficients are the non-aliased columns of the full indicator design of
# builders/glmmfit/tests/data/Orthodont_fixed_r.csv ((Intercept), age, SexFemale, SexMale,
# age:SexFemale, age:SexMale; SexMale and age:SexMale aliased). Rows are sorted by subject and
# age (Orthodont) or by mare and time (Ovary) before fitting: the fits do not depend on the row
# order, and corAR1 and corARMA count lags by the position within the subject, which is then the
# age's index 0..3 (Orthodont) or the observation's index 0.. within the mare (Ovary).
#
# Models (all REML):
#   Orthodont distance ~ age * Sex, no random effects, residual block per Subject over the
#   4 ages:
#     AR1:    corAR1(form = ~ 1 | Subject)
#     CS:     corCompSymm(form = ~ 1 | Subject)
#     ARMA11: corARMA(form = ~ 1 | Subject, p = 1, q = 1)
#     UN:     corSymm(form = ~ 1 | Subject) + varIdent(form = ~ 1 | age)
#     ARH1:   corAR1(form = ~ 1 | Subject) + varIdent(form = ~ 1 | age)
#     CSH:    corCompSymm(form = ~ 1 | Subject) + varIdent(form = ~ 1 | age)
#   Ovary follicles ~ sin(2 pi Time) + cos(2 pi Time) (model Ovary_DIAG_AR1):
#     lme, random = list(Mare = pdDiag(~ sin(2 pi Time))), corAR1(form = ~ 1 | Mare).
#
# Output: builders/glmmfit/tests/data/nlme_structures_r.csv in the format of
# lmer_optimum_r.csv: model,criterion,quantity,row,col,rowname,colname,value, one entry per line,
# criterion "REML", row and col 0-based (col 0 and colname empty for vectors), names in double
# quotes, values "%.17g". Quantities:
#   theta: the covariance parameters in the library's order and metric (rowname names them).
#     Orthodont, from the residual block M of one subject (getVarCov), sigma and the structure's
#     coefficients; s_i the standard deviation of age i (sigma times the varIdent multiplier):
#       AR1:    sigma^2, phi                          (M = sigma^2 phi^|i - j|)
#       CS:     sigma^2 (1 - rho), sigma^2 rho        (diagonal offset, common covariance)
#       ARMA11: sigma^2, lag-1 correlation, Phi1      (M = sigma^2 g phi^(L - 1) at lag L >= 1,
#               g = ARMAacf(ar = Phi1, ma = Theta1)[lag 1])
#       UN:     M packed as its lower triangle row by row, "V(r,c)"
#       ARH1:   s_0, phi, s_1, s_2, s_3
#       CSH:    s_0, rho, s_1, s_2, s_3
#     Ovary: the two variances of the diagonal G (intercept, sin), then the residual AR1's
#       sigma^2 and phi.
#   objective: -2 logLik() of the REML fit. This is the library's form of the criterion,
#     (n - p) ln 2 pi + ln|V| + ln|X'V^-1 X| + e'V^-1 e with p the rank of X and e = y - X b
#     at the generalized least-squares b (nlme adds no ln|X'X| term); checked below.
#   fixef: the fixed effects; row = the 0-based column of the full indicator design (Orthodont:
#     Orthodont_fixed_r.csv; Ovary: (Intercept), sin, cos).
#   vcov: vcov() over the fixed effects, row and col indexed like fixef.
#
# The optimizer is optim's BFGS (opt = "optim"), whose optima lie closer to the minimum than
# nlminb's with these data; nlminb for ARMA11, where BFGS steps outside corARMA's domain.
# Checks (stopifnot) before writing: each fit converged (nlme's iteration counts below their
# limits) and the Newton step H^-1 g of the dense criterion in the library's parameters at the
# mapped parameters (numDeriv::grad and numDeriv::hessian) is below 1e-5 of each parameter (in
# the fits written it is below 2e-6); at the mapped parameters a dense computation of the
# criterion from the library's block formulas gives -2 logLik() to 1e-10 relative, coef() to
# 1e-10 and vcov() to 1e-6 relative (lme's vcov differs from the dense one by about 1e-8); the
# mapped block equals getVarCov() to 1e-10 relative.
# Run: Rscript tools/refgen/glmmfit_nlme_structures.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
suppressMessages(library(nlme))

data_dir <- "builders/glmmfit/tests/data"

rel_close <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))
sorted_factor <- function(f) factor(as.character(f), levels = sort(unique(as.character(f))))

# Shortest of 15, 16 or 17 significant digits that reads back to the same double (the data file).
num <- function(x) {
  vapply(x, function(v) {
    for (d in 15:17) {
      s <- sprintf(paste0("%.", d, "g"), v)
      if (as.numeric(s) == v) return(s)
    }
    s
  }, "")
}

# Ovary written and read back.
ovary <- as.data.frame(Ovary)
ovary_out <- data.frame(Mare = as.character(ovary$Mare), Time = num(ovary$Time),
                        follicles = num(ovary$follicles), stringsAsFactors = FALSE)
writeLines(c("Mare,Time,follicles", do.call(paste, c(ovary_out, sep = ","))), "testdata/Ovary.csv")
ovary <- read.csv("testdata/Ovary.csv", stringsAsFactors = FALSE)
ovary$Mare <- sorted_factor(ovary$Mare)
ovary <- ovary[order(ovary$Mare, ovary$Time), ]
stopifnot(!anyDuplicated(ovary[, c("Mare", "Time")]))

ortho <- read.csv("testdata/Orthodont.csv", stringsAsFactors = FALSE)
ortho$Subject <- sorted_factor(ortho$Subject)
ortho$Sex <- sorted_factor(ortho$Sex)
contrasts(ortho$Sex) <- matrix(c(1, 0), 2, 1, dimnames = list(levels(ortho$Sex), "Female"))
ortho <- ortho[order(ortho$Subject, ortho$age), ]
ages <- c(8, 10, 12, 14)
stopifnot(all(table(ortho$Subject) == 4), all(ortho$age == rep(ages, nlevels(ortho$Subject))))

gls_ctl <- glsControl(maxIter = 500, msMaxIter = 2000, tolerance = 1e-12, msTol = 1e-14, opt = "optim")
lme_ctl <- lmeControl(maxIter = 500, msMaxIter = 2000, msMaxEval = 5000, tolerance = 1e-12, msTol = 1e-14,
                      niterEM = 100, opt = "optim")

# Residual blocks of dimension n from the library's thetas.
lag <- function(n) abs(outer(seq_len(n), seq_len(n), "-"))
block <- list(
  AR1 = function(t, n) t[1] * t[2]^lag(n),
  CS = function(t, n) diag(t[1], n) + t[2],
  ARMA11 = function(t, n) { L <- lag(n); ifelse(L == 0, t[1], t[1] * t[2] * t[3]^pmax(L - 1, 0)) },
  UN = function(t, n) {
    M <- matrix(0, n, n)
    M[upper.tri(M, diag = TRUE)] <- t  # column by column of the upper = row by row of the lower
    M[lower.tri(M)] <- t(M)[lower.tri(M)]
    M
  },
  ARH1 = function(t, n) { s <- t[c(1, 3:(n + 1))]; outer(s, s) * t[2]^lag(n) },
  CSH = function(t, n) { s <- t[c(1, 3:(n + 1))]; M <- outer(s, s) * t[2]; diag(M) <- s^2; M }
)

# Dense criterion, b and its covariance from the block-diagonal V of the subjects.
dense <- function(y, X, blocks) {
  V <- as.matrix(Matrix::bdiag(blocks))
  Vi <- solve(V)
  XVX <- t(X) %*% Vi %*% X
  cov <- solve(XVX)
  b <- drop(cov %*% t(X) %*% Vi %*% y)
  e <- y - drop(X %*% b)
  crit <- (length(y) - ncol(X)) * log(2 * pi) + determinant(V)$modulus + determinant(XVX)$modulus +
    drop(t(e) %*% Vi %*% e)
  list(crit = as.numeric(crit), beta = b, cov = cov)
}

corr_coef <- function(fit) coef(fit$modelStruct$corStruct, unconstrained = FALSE)
sds_of <- function(fit) {
  if (is.null(fit$modelStruct$varStruct)) return(rep(sigma(fit), 4))
  sigma(fit) * coef(fit$modelStruct$varStruct, unconstrained = FALSE, allCoef = TRUE)[as.character(ages)]
}

gls_models <- list(
  AR1 = list(corr = corAR1(form = ~ 1 | Subject), weights = NULL,
             theta = function(f) c(sigma(f)^2, corr_coef(f)[["Phi"]]),
             names = c("sigma2", "rho")),
  CS = list(corr = corCompSymm(form = ~ 1 | Subject), weights = NULL,
            theta = function(f) { r <- corr_coef(f)[["Rho"]]; s2 <- sigma(f)^2; c(s2 * (1 - r), s2 * r) },
            names = c("CSDiagonalOffset", "CSCovariance")),
  ARMA11 = list(corr = corARMA(form = ~ 1 | Subject, p = 1, q = 1), weights = NULL, opt = "nlminb",
                theta = function(f) {
                  k <- corr_coef(f)
                  g <- ARMAacf(ar = k[["Phi1"]], ma = k[["Theta1"]], lag.max = 1)[["1"]]
                  c(sigma(f)^2, g, k[["Phi1"]])
                },
                names = c("sigma2", "phi", "rho")),
  UN = list(corr = corSymm(form = ~ 1 | Subject), weights = varIdent(form = ~ 1 | age),
            theta = function(f) { M <- unclass(getVarCov(f, individual = "M01")); M[upper.tri(M, diag = TRUE)] },
            names = unlist(lapply(0:3, function(r) sprintf("V(%d,%d)", r, 0:r)))),
  ARH1 = list(corr = corAR1(form = ~ 1 | Subject), weights = varIdent(form = ~ 1 | age),
              theta = function(f) { s <- sds_of(f); c(s[1], corr_coef(f)[["Phi"]], s[2:4]) },
              names = c("sd0", "rho", "sd1", "sd2", "sd3")),
  CSH = list(corr = corCompSymm(form = ~ 1 | Subject), weights = varIdent(form = ~ 1 | age),
             theta = function(f) { s <- sds_of(f); c(s[1], corr_coef(f)[["Rho"]], s[2:4]) },
             names = c("sd0", "rho", "sd1", "sd2", "sd3"))
)

entry <- function(model, quantity, row, col, rowname, colname, value) {
  data.frame(model = model, criterion = "REML", quantity = quantity, row = row, col = col,
             rowname = rowname, colname = colname, value = value, stringsAsFactors = FALSE)
}

# The entries of one fit after the checks; crit_of(theta) is the dense criterion.
fit_entries <- function(model, fit, theta, names, columns, crit_of, d) {
  objective <- -2 * as.numeric(logLik(fit))
  stopifnot(rel_close(d$crit, objective, 1e-10))
  b <- coef(fit)
  if (inherits(fit, "lme")) b <- fixef(fit)
  vcv <- as.matrix(vcov(fit))
  stopifnot(rel_close(d$beta, unname(b), 1e-10), rel_close(d$cov, unname(vcv), 1e-6))
  g <- numDeriv::grad(crit_of, theta)
  step <- solve(numDeriv::hessian(crit_of, theta), g)
  stopifnot(all(abs(step) <= 1e-5 * abs(theta)))
  ij <- expand.grid(i = seq_along(b), j = seq_along(b))
  rbind(entry(model, "theta", seq_along(theta) - 1, 0, names, "", theta),
        entry(model, "objective", 0, 0, "objective", "", objective),
        entry(model, "fixef", columns, 0, names(b), "", unname(b)),
        entry(model, "vcov", columns[ij$i], columns[ij$j], names(b)[ij$i], names(b)[ij$j],
              vcv[cbind(ij$i, ij$j)]))
}

ortho_columns <- strsplit(readLines(file.path(data_dir, "Orthodont_fixed_r.csv"), n = 1), ",")[[1]]
nsub <- nlevels(ortho$Subject)
rows <- list()
for (model in names(gls_models)) {
  m <- gls_models[[model]]
  fit <- gls(distance ~ age * Sex, data = ortho, method = "REML", correlation = m$corr, weights = m$weights,
             control = if (is.null(m$opt)) gls_ctl else modifyList(gls_ctl, list(opt = m$opt)))
  stopifnot(fit$numIter < gls_ctl$maxIter)
  theta <- m$theta(fit)
  X <- model.matrix(distance ~ age * Sex, ortho)
  stopifnot(rel_close(block[[model]](theta, 4), unclass(getVarCov(fit, individual = "M01")), 1e-10))
  crit_of <- function(t) dense(ortho$distance, X, rep(list(block[[model]](t, 4)), nsub))$crit
  d <- dense(ortho$distance, X, rep(list(block[[model]](theta, 4)), nsub))
  columns <- match(names(coef(fit)), ortho_columns) - 1
  stopifnot(!anyNA(columns))
  rows[[length(rows) + 1]] <- fit_entries(paste0("Orthodont_", model), fit, theta, m$names, columns, crit_of, d)
}

# Ovary: a diagonal G of the intercept and sin(2 pi Time) per mare, AR1 residual within the mare.
local({
  fit <- lme(follicles ~ sin(2 * pi * Time) + cos(2 * pi * Time), data = ovary, method = "REML",
             random = list(Mare = pdDiag(~ sin(2 * pi * Time))), correlation = corAR1(form = ~ 1 | Mare),
             control = lme_ctl)
  stopifnot(fit$numIter < lme_ctl$maxIter)
  G <- as.matrix(fit$modelStruct$reStruct$Mare) * sigma(fit)^2
  stopifnot(rel_close(G, unclass(getVarCov(fit)), 1e-12))
  theta <- c(diag(G), sigma(fit)^2, corr_coef(fit)[["Phi"]])
  X <- model.matrix(follicles ~ sin(2 * pi * Time) + cos(2 * pi * Time), ovary)
  Zs <- lapply(split(seq_len(nrow(ovary)), ovary$Mare), function(i) X[i, 1:2, drop = FALSE])
  blocks_of <- function(t) lapply(Zs, function(Z) Z %*% diag(t[1:2]) %*% t(Z) + block$AR1(t[3:4], nrow(Z)))
  V1 <- blocks_of(theta)[[1]]
  stopifnot(rel_close(V1, unclass(getVarCov(fit, individual = levels(ovary$Mare)[1], type = "marginal"))[[1]],
                      1e-10))
  crit_of <- function(t) dense(ovary$follicles, X, blocks_of(t))$crit
  d <- dense(ovary$follicles, X, blocks_of(theta))
  rows[[length(rows) + 1]] <<- fit_entries("Ovary_DIAG_AR1", fit, theta, c("G(0,0)", "G(1,1)", "sigma2", "rho"),
                                           0:2, crit_of, d)
})

out <- do.call(rbind, rows)
quote_name <- function(s) ifelse(s == "", "", paste0("\"", s, "\""))
lines <- c("model,criterion,quantity,row,col,rowname,colname,value",
           paste(out$model, out$criterion, out$quantity, out$row, out$col,
                 quote_name(out$rowname), quote_name(out$colname),
                 sprintf("%.17g", out$value), sep = ","))
writeLines(lines, file.path(data_dir, "nlme_structures_r.csv"))
