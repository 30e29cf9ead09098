# Writes scoring/plugins/genregeval/tests/data/genreg_ordinal_r.txt: MASS::polr fits of one
# ordinal data set (4 categories "1" < "2" < "3" < "4", a 3-level factor f with levels a, b, c
# under treatment contrasts, a covariate x) under the five cumulative links, with the
# probabilities predict(type = "probs") gives for a few new rows.
#
# Format, one item per line, fields separated by single spaces, numbers with 17 significant
# digits:
#   fit <method> <link code of the scoring model>        starts a fit (logit 0, cauchit 1,
#                                                         cloglog 2, loglog 3, probit 4)
#   zeta <z1> <z2> <z3>                                  the thresholds
#   coef <name> <value>                                  one per coefficient (fb, fc, x)
#   row <f> <x> <p1> <p2> <p3> <p4>                      a new row and its probabilities
# R's model: P(Y <= k) = F(zeta_k - eta), eta = coef . design.
suppressPackageStartupMessages(library(MASS))
args <- commandArgs(trailingOnly = TRUE)
out <- if (length(args) > 0) args[1] else "scoring/plugins/genregeval/tests/data/genreg_ordinal_r.txt"

fixtures <- grep("^--file=", commandArgs(FALSE), value = TRUE)
source(file.path(dirname(normalizePath(sub("^--file=", "", fixtures))), "genregeval_fixtures.R"))
fx <- genreg_ordinal_data()
d <- fx$d
newd <- fx$newd
fmt <- function(v) sprintf("%.17g", v)
codes <- c(logistic = 0, cauchit = 1, cloglog = 2, loglog = 3, probit = 4)
lines <- character()
for (m in names(codes)) {
  fit <- polr(y ~ f + x, data = d, method = m)
  lines <- c(lines, sprintf("fit %s %d", m, codes[[m]]),
             paste("zeta", paste(fmt(fit$zeta), collapse = " ")))
  cf <- coef(fit)
  stopifnot(identical(names(cf), c("fb", "fc", "x")))
  for (k in names(cf)) lines <- c(lines, paste("coef", k, fmt(cf[[k]])))
  p <- predict(fit, newdata = newd, type = "probs")
  for (i in seq_len(nrow(newd))) {
    lines <- c(lines, paste("row", as.character(newd$f[i]), fmt(newd$x[i]), paste(fmt(p[i, ]), collapse = " ")))
  }
}
writeLines(lines, out)
