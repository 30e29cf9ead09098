# Restricted and full maximum-likelihood optima of linear mixed models, with the covariance
# parameters in the mixed-model library's form, for the checks of one accumulation pass at
# given covariance parameters; and a weighted least-squares fit without random effects for the
# pseudo-likelihood with no random block.
#
# Packages and functions: lme4 (Debian r-cran-lme4): lme4::lmer (REML and ML, weights), refitted
# with lmerControl(optimizer = "bobyqa", optCtrl = list(rhoend = 1e-12, maxfun = 1e5)),
# getME(fit, "Lambda"), getME(fit, "X"), getME(fit, "Z"), stats::sigma, lme4::REMLcrit,
# stats::deviance, stats::logLik, lme4::fixef, stats::vcov, lme4::VarCorr; R: stats::lm
# (weights), stats::dnorm, stats::runif, base::sample.int.
#
# Reads testdata/sleepstudy.csv, Dyestuff.csv and Orthodont.csv (written by
# glmmfit_design_matrix.R) and the fixed-design headers builders/glmmfit/tests/data/
# <set>_fixed_r.csv; grouping factors and Sex are levelled in sorted order of their texts, and
# Orthodont's Sex is coded with contr.SAS (the last level, Male, the reference), so that R's
# coefficients are the non-aliased columns of the full indicator design.
#
# Outputs (at the root):
#   testdata/sleepstudy_weighted.csv: Reaction, Days, Subject of sleepstudy.csv and
#     w = runif(180, 0.5, 2) (a regression weight), then f = sample.int(3, 180, replace = TRUE)
#     (a frequency weight), both drawn after set.seed(49).
#   builders/glmmfit/tests/data/lmer_optimum_r.csv:
#     model,criterion,quantity,row,col,rowname,colname,value, one entry per line; row and col
#     0-based (col 0 and colname empty for vectors); names in double quotes; values "%.17g".
#     Models and criteria:
#       sleepstudy REML and ML: Reaction ~ Days + (Days | Subject)
#       Dyestuff REML: Yield ~ 1 + (1 | Batch)
#       Orthodont REML: distance ~ age * Sex + (age | Subject)
#       sleepstudy_weighted REML: Reaction ~ Days + (Days | Subject), weights = w (f unused)
#       sleepstudy_q0 PL: Reaction ~ Days without a random block, weights w and frequency
#         weights f, residual variance r fixed (below)
#     Quantities:
#       theta: the covariance parameters, G = sigma^2 Lambda Lambda' of one subject as its
#         packed lower triangle row by row (rowname "G(r,c)"; a block of order 1 gives its
#         variance), then the residual variance sigma^2 (rowname "sigma2"); ML fits use the ML
#         sigma^2. Residual variance of record i: sigma^2 / w_i.
#       objective: REMLcrit() for REML (-2 restricted log-likelihood), deviance() = -2 logLik()
#         for ML (checked equal), -2 sum(f dnorm(y, X b, sqrt(r / w), log = TRUE)) for PL.
#       fixef: the fixed effects; row = the 0-based column of <set>_fixed_r.csv (full indicator
#         coding; sleepstudy's columns for the sleepstudy_* models) whose name is the rowname.
#       vcov: as.matrix(vcov()) (= (X'V^-1 X)^-1 at the optimum) over the fixed effects, row and
#         col indexed like fixef. PL: r (X' diag(f w) X)^-1.
#     sleepstudy_q0: b = coef(lm(Reaction ~ Days, weights = f * w)); r = sum(f w e^2) /
#     (sum(f) - 2), e the residuals (the frequency-weighted least-squares estimate).
#
# Checks (stopifnot) that the script makes before writing: at the mapped parameters a dense
# computation with V = Z G Z' + sigma^2 diag(1/w) gives REMLcrit() or deviance() (with ln 2 pi;
# REML: (n - p) ln 2 pi + ln|V| + ln|X'V^-1 X| + e'V^-1 e, ML: n ln 2 pi + ln|V| + e'V^-1 e,
# e = y - X b at the generalized least-squares b) to 1e-10 relative, fixef() and vcov() to 1e-10
# relative, and G equals VarCorr(); sleepstudy's objectives agree with 1743.6282719600 (REML)
# and 1751.9393444890 (ML) to 1e-9 relative (the tight refit lies a little below both, at
# 1743.628271958 and 1751.939344463: those two stop short of the minimum); the PL objective equals
# N ln 2 pi + sum f ln(r/w) + (y - X b)' diag(f w / r) (y - X b), N = sum(f).
# Run: Rscript tools/refgen/glmmfit_lmer_optimum.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
suppressMessages(library(lme4))

data_dir <- "builders/glmmfit/tests/data"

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

write_table <- function(df, path) {
  out <- lapply(df, function(col) if (is.numeric(col)) num(col) else as.character(col))
  lines <- c(paste(names(df), collapse = ","), do.call(paste, c(out, sep = ",")))
  writeLines(lines, path)
}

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

# The weighted copy of sleepstudy: written, then read back so that the fit sees the file's values.
sleep <- read_set("sleepstudy", "Subject")
set.seed(49)
weighted <- sleep
weighted$w <- runif(nrow(sleep), 0.5, 2)
weighted$f <- sample.int(3, nrow(sleep), replace = TRUE)
write_table(weighted, "testdata/sleepstudy_weighted.csv")
weighted <- read_set("sleepstudy_weighted", "Subject")

control <- lmerControl(optimizer = "bobyqa", optCtrl = list(rhoend = 1e-12, maxfun = 1e5))

models <- list(
  list(model = "sleepstudy", criterion = "REML", data = sleep, columns = "sleepstudy",
       formula = Reaction ~ Days + (Days | Subject)),
  list(model = "sleepstudy", criterion = "ML", data = sleep, columns = "sleepstudy",
       formula = Reaction ~ Days + (Days | Subject)),
  list(model = "Dyestuff", criterion = "REML", data = read_set("Dyestuff", "Batch"),
       columns = "Dyestuff", formula = Yield ~ 1 + (1 | Batch)),
  list(model = "Orthodont", criterion = "REML", data = read_set("Orthodont", c("Subject", "Sex")),
       columns = "Orthodont", formula = distance ~ age * Sex + (age | Subject),
       contrasts = list(Sex = "contr.SAS")),
  list(model = "sleepstudy_weighted", criterion = "REML", data = weighted, columns = "sleepstudy",
       formula = Reaction ~ Days + (Days | Subject), weights = TRUE)
)

entry <- function(m, quantity, row, col, rowname, colname, value) {
  data.frame(model = m$model, criterion = m$criterion, quantity = quantity, row = row, col = col,
             rowname = rowname, colname = colname, value = value, stringsAsFactors = FALSE)
}

# Dense -2 log (restricted) likelihood, generalized least-squares b and its covariance.
dense_criterion <- function(y, X, Z, G, sigma2, w, reml) {
  V <- Z %*% G %*% t(Z) + diag(sigma2 / w, length(y))
  Vi <- solve(V)
  XVX <- t(X) %*% Vi %*% X
  cov <- solve(XVX)
  b <- drop(cov %*% t(X) %*% Vi %*% y)
  e <- y - drop(X %*% b)
  n <- length(y)
  k <- if (reml) ncol(X) else 0
  crit <- (n - k) * log(2 * pi) + determinant(V)$modulus + drop(t(e) %*% Vi %*% e) +
    if (reml) determinant(XVX)$modulus else 0
  list(crit = as.numeric(crit), beta = b, cov = cov)
}

rows <- list()
for (m in models) {
  reml <- m$criterion == "REML"
  w <- if (isTRUE(m$weights)) m$data$w else rep(1, nrow(m$data))
  m$data$w_fit <- w
  fit <- lmer(m$formula, data = m$data, REML = reml, weights = w_fit, contrasts = m$contrasts,
              control = control)
  stopifnot(fit@optinfo$conv$opt == 0, length(fit@optinfo$conv$lme4) == 0)

  q <- length(getME(fit, "cnms")[[1]])
  lambda <- as.matrix(getME(fit, "Lambda"))[seq_len(q), seq_len(q), drop = FALSE]
  sigma2 <- sigma(fit)^2
  G <- sigma2 * lambda %*% t(lambda)
  vc <- VarCorr(fit)[[1]]
  stopifnot(rel_close(G, matrix(vc, q, q), 1e-12))

  rr <- unlist(lapply(seq_len(q) - 1, function(r) rep(r, r + 1)))
  cc <- unlist(lapply(seq_len(q) - 1, function(r) seq_len(r + 1) - 1))
  theta <- c(G[cbind(rr + 1, cc + 1)], sigma2)
  theta_names <- c(sprintf("G(%d,%d)", rr, cc), "sigma2")

  objective <- if (reml) REMLcrit(fit) else deviance(fit)
  if (!reml) stopifnot(rel_close(objective, -2 * as.numeric(logLik(fit)), 1e-14))

  # The mapping guard: the criterion, b and its covariance at the mapped parameters.
  nsub <- nlevels(getME(fit, "flist")[[1]])
  dense <- dense_criterion(getME(fit, "y"), getME(fit, "X"), as.matrix(getME(fit, "Z")),
                           kronecker(diag(nsub), G), sigma2, w, reml)
  stopifnot(rel_close(dense$crit, objective, 1e-10))
  b <- fixef(fit)
  vcv <- as.matrix(vcov(fit))
  stopifnot(rel_close(dense$beta, unname(b), 1e-10), rel_close(dense$cov, unname(vcv), 1e-10))
  if (m$model == "sleepstudy") {
    expected <- if (reml) 1743.6282719600 else 1751.9393444890
    stopifnot(rel_close(objective, expected, 1e-9))
  }

  column <- match(names(b), fixed_columns(m$columns)) - 1
  stopifnot(!anyNA(column))
  ij <- expand.grid(i = seq_along(b), j = seq_along(b))
  rows[[length(rows) + 1]] <- rbind(
    entry(m, "theta", seq_along(theta) - 1, 0, theta_names, "", theta),
    entry(m, "objective", 0, 0, "objective", "", objective),
    entry(m, "fixef", column, 0, names(b), "", unname(b)),
    entry(m, "vcov", column[ij$i], column[ij$j], names(b)[ij$i], names(b)[ij$j],
          vcv[cbind(ij$i, ij$j)]))
}

# No random block: weighted least squares at a fixed residual variance r.
local({
  m <- list(model = "sleepstudy_q0", criterion = "PL")
  d <- weighted
  fit <- lm(Reaction ~ Days, data = d, weights = f * w)
  X <- model.matrix(fit)
  b <- coef(fit)
  e <- d$Reaction - drop(X %*% b)
  r <- sum(d$f * d$w * e^2) / (sum(d$f) - ncol(X))
  objective <- -2 * sum(d$f * dnorm(d$Reaction, drop(X %*% b), sqrt(r / d$w), log = TRUE))
  closed <- sum(d$f) * log(2 * pi) + sum(d$f * log(r / d$w)) + sum(d$f * d$w * e^2) / r
  stopifnot(rel_close(objective, closed, 1e-13))
  vcv <- r * solve(crossprod(X, (d$f * d$w) * X))
  stopifnot(rel_close(vcv, unname(vcov(fit)) * r / sigma(fit)^2, 1e-10))
  column <- match(names(b), fixed_columns("sleepstudy")) - 1
  stopifnot(!anyNA(column))
  ij <- expand.grid(i = seq_along(b), j = seq_along(b))
  rows[[length(rows) + 1]] <<- rbind(
    entry(m, "theta", 0, 0, "sigma2", "", r),
    entry(m, "objective", 0, 0, "objective", "", objective),
    entry(m, "fixef", column, 0, names(b), "", unname(b)),
    entry(m, "vcov", column[ij$i], column[ij$j], names(b)[ij$i], names(b)[ij$j],
          vcv[cbind(ij$i, ij$j)]))
})

out <- do.call(rbind, rows)
quote_name <- function(s) ifelse(s == "", "", paste0("\"", s, "\""))
lines <- c("model,criterion,quantity,row,col,rowname,colname,value",
           paste(out$model, out$criterion, out$quantity, out$row, out$col,
                 quote_name(out$rowname), quote_name(out$colname),
                 sprintf("%.17g", out$value), sep = ","))
writeLines(lines, file.path(data_dir, "lmer_optimum_r.csv"))
