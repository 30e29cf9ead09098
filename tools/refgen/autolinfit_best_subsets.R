# Reference values for the best-subsets search of automatic linear modeling and for the
# coefficients it reads from the swept correlation matrix, on testdata/mtcars.csv (written by
# autolinfit_mtcars.R).
#
# Package and functions: R (Debian r-base-core): stats::lm, its rank, residual sum of squares
# (deviance) and coefficients; summary.lm R-square and adjusted R-square.
#
# 1. builders/autolinfit/tests/data/best_subsets_r.csv, columns mask,rank,r2,adj_r2,aicc: every
#    non-empty subset of the eleven covariates cyl, disp, hp, drat, wt, qsec, vs, am, gear,
#    carb, dispwt (bit k of mask = column k of that list; dispwt = disp + wt, aliased with the
#    two), fitted by lm(mpg ~ subset) with an intercept (a brute-force loop over the 2047
#    subsets). rank = lm's rank (intercept included; an aliased column is not counted),
#    aicc = n log(RSS / n) + 2 rank n / (n - rank - 1), the corrected AIC of the models' own
#    formula.
# 2. builders/autolinfit/tests/data/coefficients_r.csv, columns model,param,estimate: lm's
#    coefficients per design parameter in the order the design matrix gives them (intercept
#    first when used, then each factor's levels in ascending order of their values, then the
#    covariates), the last level of a factor being the aliased one (estimate 0):
#      hpwt:        mpg ~ hp + wt
#      full:        mpg ~ factor(cyl) + factor(gear) + disp + hp + wt, treatment contrasts
#                   with the last level as base
#      noint_cylwt: mpg ~ 0 + factor(cyl) + wt (every level of cyl estimated)
# 17 significant digits.
# Run: Rscript tools/refgen/autolinfit_best_subsets.R
args <- commandArgs(trailingOnly = FALSE)
here <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
root <- normalizePath(file.path(here, "..", ".."))
out <- file.path(root, "builders", "autolinfit", "tests", "data")

d <- read.csv(file.path(root, "testdata", "mtcars.csv"), stringsAsFactors = FALSE)
d$dispwt <- d$disp + d$wt
fmt <- function(x) trimws(formatC(as.numeric(x), digits = 17, format = "g"))

cols <- c("cyl", "disp", "hp", "drat", "wt", "qsec", "vs", "am", "gear", "carb", "dispwt")
n <- nrow(d)
rows <- character(0)
for (mask in 1:(2^length(cols) - 1)) {
  used <- cols[bitwAnd(mask, 2^(seq_along(cols) - 1)) != 0]
  fit <- lm(reformulate(used, "mpg"), data = d)
  q <- fit$rank
  rss <- deviance(fit)
  s <- summary(fit)
  aicc <- n * log(rss / n) + 2 * q * n / (n - q - 1)
  rows <- c(rows, paste(mask, q, fmt(s$r.squared), fmt(s$adj.r.squared), fmt(aicc), sep = ","))
}
writeLines(c("mask,rank,r2,adj_r2,aicc", rows), file.path(out, "best_subsets_r.csv"))

d$fcyl <- factor(d$cyl)
d$fgear <- factor(d$gear)
contrasts(d$fcyl) <- contr.treatment(3, base = 3)
contrasts(d$fgear) <- contr.treatment(3, base = 3)
coefs <- list(
  hpwt = coef(lm(mpg ~ hp + wt, data = d)),
  full = {
    b <- coef(lm(mpg ~ fcyl + fgear + disp + hp + wt, data = d))
    c(b[1], b[2:3], 0, b[4:5], 0, b[6:8])
  },
  noint_cylwt = coef(lm(mpg ~ 0 + fcyl + wt, data = d))
)
crow <- character(0)
for (name in names(coefs)) {
  b <- coefs[[name]]
  crow <- c(crow, paste(name, seq_along(b) - 1, fmt(b), sep = ","))
}
writeLines(c("model,param,estimate", crow), file.path(out, "coefficients_r.csv"))
