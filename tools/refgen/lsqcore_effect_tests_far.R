#!/usr/bin/env Rscript
# Reference values for the lsqcore type III effect tests far in the upper tail: the data set of
# tools/refgen/lsqcore_effect_tests.R (foundation/lsqcore/tests/data/effect_tests_data.csv)
# with the dependent shifted so that the intercept lies 20 standard errors from 0, and shifted by
# 100 (about 300 standard errors), where 1 - P(F <= f) is 0 in double precision.
#
# Type III tests from stats::anova of nested least-squares fits (stats::lm on the columns of the
# model matrix with sum-to-zero coding, stats::contr.sum): each term's columns are dropped from
# the full model y ~ A + B + A:B + X and anova(reduced, full) gives its F and Pr(>F) (R's pf
# with lower.tail = FALSE). The intercept is tested the same way.
#
# Output: foundation/lsqcore/tests/data/effect_tests_far_r.txt, for each shift the lines
# "shift_<k> <shift>", "typeIII_F_<k> ..." and "typeIII_p_<k> ..." in the order Intercept, A, B,
# A:B, X, with 17 significant digits.
# Run: Rscript tools/refgen/lsqcore_effect_tests_far.R (from any folder).

# Paths are relative to the repository root, found from this script's own location.
local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
d <- read.csv("foundation/lsqcore/tests/data/effect_tests_data.csv")
d$A <- factor(d$A)
d$B <- factor(d$B)
mm <- model.matrix(~ A + B + A:B + X, data = d, contrasts.arg = list(A = "contr.sum", B = "contr.sum"))
assign <- attr(mm, "assign")  # 0 intercept, 1 A, 2 B, 3 X, 4 A:B (model.matrix orders X before A:B)
termOf <- c(Intercept = 0, A = 1, B = 2, "A:B" = 4, X = 3)

typeIII <- function(y) {
  full <- lm(y ~ mm - 1)
  sapply(termOf, function(k) {
    reduced <- lm(y ~ mm[, assign != k, drop = FALSE] - 1)
    a <- anova(reduced, full)
    c(a[2, "F"], a[2, "Pr(>F)"])
  })
}

# The shift that puts the intercept (the mean of the cell means under sum-to-zero coding) 20
# standard errors from 0, rounded to two decimals.
fit0 <- lm(d$y ~ mm - 1)
se0 <- summary(fit0)$coefficients[1, "Std. Error"]
shift20 <- round(20 * se0 - coef(fit0)[[1]], 2)

out <- file("foundation/lsqcore/tests/data/effect_tests_far_r.txt", "w")
emit <- function(label, v) writeLines(paste(c(label, sprintf("%.17g", v)), collapse = " "), out)
k <- 0
for (shift in c(shift20, 100)) {
  t3 <- typeIII(d$y + shift)
  emit(paste0("shift_", k), shift)
  emit(paste0("typeIII_F_", k), t3[1, ])
  emit(paste0("typeIII_p_", k), t3[2, ])
  k <- k + 1
}
close(out)
