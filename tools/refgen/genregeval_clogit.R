# Scoring reference for the conditional logistic model of the general regression plug-in: a
# survival::clogit fit on a small generated matched-set fixture, written as the parameter
# table and the PP matrix cells a model document would carry, with R's per-record event share
# plogis(predict(type = "lp", reference = "zero")) for a second set of rows (new data). Matched
# sets play no part in scoring: the share of a record is exp(eta) / (exp(eta) + 1) with eta =
# x beta without centring.
#
# Run: Rscript tools/refgen/genregeval_clogit.R (from anywhere). R with survival.
# Writes scoring/plugins/genregeval/tests/data/genreg_clogit_r.txt, one item per line,
# fields separated by single spaces, numbers with 17 significant digits:
#   # ...                                comment
#   event <value>                        the event category of the target (case = 1)
#   param <name> <beta>                  one per parameter in fit order (no intercept)
#   ppcell <param> <predictor> <value>   the PP matrix: a factor's level or a covariate's exponent
#   factor <predictor>                   a predictor that is a factor (the others are covariates)
#   row <a> <x> <share>                  new data: factor a (levels 1, 2, 3), covariate x, and
#                                        R's share of the event
#
# Fixture (set.seed(45)): 15 matched sets of 3 records, one case each; a with levels 1, 2, 3
# under treatment contrasts (a = 1 the reference), x in [-2, 2] (three decimals); the case's
# chance rises with x and with a = 3. Model: case ~ a + x + strata(set), method "exact".
suppressPackageStartupMessages(library(survival))

args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
root <- normalizePath(file.path(dirname(script), "..", ".."))
out <- file.path(root, "scoring/plugins/genregeval/tests/data/genreg_clogit_r.txt")

source(file.path(dirname(script), "genregeval_fixtures.R"))
fx <- genreg_clogit_data()
d <- fx$d
fit <- clogit(case ~ a + x + strata(set), data = d, method = "exact")
beta <- coef(fit)
stopifnot(all(is.finite(beta)))

newd <- fx$newd
lp <- predict(fit, newdata = newd, type = "lp", reference = "zero")
share <- plogis(lp)

f <- function(v) sprintf("%.17g", v)
lines <- c("# survival::clogit(case ~ a + x + strata(set), method = \"exact\"); share = plogis(predict(type = \"lp\", reference = \"zero\"))",
           "event 1")
for (nm in names(beta)) lines <- c(lines, paste("param", nm, f(beta[[nm]])))
lines <- c(lines, "ppcell a2 a 2", "ppcell a3 a 3", "ppcell x x 1", "factor a")
for (i in seq_len(nrow(newd))) {
  lines <- c(lines, paste("row", as.character(newd$a[i]), f(newd$x[i]), f(share[[i]])))
}
writeLines(lines, out)
