# Reference values for the lsqcore type I effect tests and the corrected-model test.
#
# Data: a complete, unbalanced two-factor design with a covariate (A with 2 levels, B with 3
# levels, X continuous), 26 cases drawn with set.seed(20261216) and rounded to two decimals,
# written to foundation/lsqcore/tests/data/effect_tests_data.csv (columns A, B, X, y; levels
# numbered from 1).
# Fit: stats::lm(y ~ A + B + A:B + X) with A and B factors, terms kept in that order.
# - type I: stats::anova(fit), the F value and Pr(>F) of A, B, A:B and X, with the residual df;
# - corrected model: summary(fit)$fstatistic and its upper-tail p-value by stats::pf.
#
# Output: foundation/lsqcore/tests/data/effect_tests_r.txt, one labelled line per item
# ("label v1 v2 ..."), 17 significant digits.
# Run: Rscript tools/refgen/lsqcore_effect_tests.R
# (then python3 tools/refgen/lsqcore_effect_tests_typ3.py for the type III values).

# Paths are relative to the repository root, found from this script's own location.
local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
set.seed(20261216)
counts <- c(4, 5, 3, 4, 6, 4) # cells (A, B) = (1,1), (1,2), (1,3), (2,1), (2,2), (2,3)
cellA <- rep(c(1, 1, 1, 2, 2, 2), counts)
cellB <- rep(c(1, 2, 3, 1, 2, 3), counts)
n <- length(cellA)
x <- round(runif(n, 0, 10), 2)
effA <- c(0, 1.5)
effB <- c(0, -1, 2)
effAB <- matrix(c(0, 0, 0, 0, 1.2, -0.8), 2, 3, byrow = TRUE)
y <- round(5 + effA[cellA] + effB[cellB] + effAB[cbind(cellA, cellB)] + 0.4 * x + rnorm(n, 0, 1), 2)
d <- data.frame(A = cellA, B = cellB, X = x, y = y)
write.csv(d, "foundation/lsqcore/tests/data/effect_tests_data.csv", row.names = FALSE, quote = FALSE)

d$A <- factor(d$A)
d$B <- factor(d$B)
# keep.order: the terms stay in the stated order (A, B, A:B, X) for the sequential tests.
fit <- lm(terms(y ~ A + B + A:B + X, keep.order = TRUE), data = d)
stopifnot(identical(rownames(anova(fit))[1:4], c("A", "B", "A:B", "X")))

out <- file("foundation/lsqcore/tests/data/effect_tests_r.txt", "w")
emit <- function(label, v) writeLines(paste(c(label, sprintf("%.17g", v)), collapse = " "), out)
a <- anova(fit)
emit("typeI_df", a[1:4, "Df"])
emit("typeI_F", a[1:4, "F value"])
emit("typeI_p", a[1:4, "Pr(>F)"])
emit("resid_df", fit$df.residual)
fs <- summary(fit)$fstatistic
emit("model_F", fs[1])
emit("model_df", fs[2:3])
emit("model_p", pf(fs[1], fs[2], fs[3], lower.tail = FALSE))
close(out)
