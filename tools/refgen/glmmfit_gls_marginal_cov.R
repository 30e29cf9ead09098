# Marginal residual covariance matrices of two REML fits of nlme::gls on Orthodont, written in
# the standard-deviation and correlation form, to check the blocks of the correlation-metric
# unstructured and the first-order ante-dependence covariance structures.
#
# Packages and functions: nlme (Debian r-cran-nlme): the data set nlme::Orthodont, nlme::gls
# (method "REML") with nlme::corSymm or nlme::corAR1 (form ~ 1 | Subject) and nlme::varIdent
# (form ~ 1 | age); stats::coef of the variance structure (unconstrained = FALSE,
# allCoef = TRUE), stats::sigma, nlme::corMatrix of the correlation structure and
# nlme::getVarCov (the covariance matrix of the first subject, M01, which has all four ages).
#
# Models: distance ~ age * Sex with
#   UN:  corSymm(form = ~ 1 | Subject) + varIdent(form = ~ 1 | age)  (every correlation free)
#   AR1: corAR1(form = ~ 1 | Subject) + varIdent(form = ~ 1 | age)   (neighbour correlation phi,
#        lag-d correlation phi^d)
#
# Output: builders/glmmfit/tests/data/gls_marginal_cov_r.csv, columns model,quantity,i,j,value:
#   sd, i (j = i): standard deviation of the residual at the i-th age (0-based, ages 8, 10, 12,
#     14): sigma times the varIdent multiplier of that age;
#   corr, i > j: correlation of the residuals at ages i and j (corMatrix of subject M01);
#   cov, i >= j: element (i, j) of getVarCov.
# Every number is written with 17 significant digits (shortest form that reads back exactly).
# Run: Rscript tools/refgen/glmmfit_gls_marginal_cov.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
suppressMessages(library(nlme))

# Shortest of 15, 16 or 17 significant digits that reads back to the same double.
num <- function(x) {
  vapply(x, function(v) {
    for (d in 15:17) {
      s <- sprintf(paste0("%.", d, "g"), v)
      if (as.numeric(s) == v) return(s)
    }
    s
  }, "")
}

ages <- c(8, 10, 12, 14)
fits <- list(
  UN = gls(distance ~ age * Sex, data = Orthodont, method = "REML",
           correlation = corSymm(form = ~ 1 | Subject), weights = varIdent(form = ~ 1 | age)),
  AR1 = gls(distance ~ age * Sex, data = Orthodont, method = "REML",
            correlation = corAR1(form = ~ 1 | Subject), weights = varIdent(form = ~ 1 | age))
)

lines <- "model,quantity,i,j,value"
for (model in names(fits)) {
  fit <- fits[[model]]
  mult <- coef(fit$modelStruct$varStruct, unconstrained = FALSE, allCoef = TRUE)
  sds <- sigma(fit) * mult[as.character(ages)]
  corr <- corMatrix(fit$modelStruct$corStruct)[["M01"]]
  cov <- unclass(getVarCov(fit, individual = "M01"))
  stopifnot(all(dim(corr) == c(4, 4)), all(dim(cov) == c(4, 4)),
            all(Orthodont$age[Orthodont$Subject == "M01"] == ages))
  for (i in 0:3) lines <- c(lines, paste(model, "sd", i, i, num(sds[i + 1]), sep = ","))
  for (i in 1:3) for (j in 0:(i - 1))
    lines <- c(lines, paste(model, "corr", i, j, num(corr[i + 1, j + 1]), sep = ","))
  for (i in 0:3) for (j in 0:i)
    lines <- c(lines, paste(model, "cov", i, j, num(cov[i + 1, j + 1]), sep = ","))
}
writeLines(lines, "builders/glmmfit/tests/data/gls_marginal_cov_r.csv")
