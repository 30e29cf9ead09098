# Reference values for the lsqcore Wald-test tests.
#
# 1. Multiplicity adjustments: chi-square tests of seven estimates b with unit variances
#    (p = stats::pchisq(b^2, 1, lower.tail = FALSE)), adjusted by stats::p.adjust with the
#    methods "bonferroni" and "holm".
# 2. Overall F test: stats::lm on a small data set (y ~ x1 + x2 + f, f a factor of three levels
#    with treatment coding); the coefficients, stats::vcov, the residual df and
#    summary(lm)$fstatistic with its p-value (stats::pf, upper tail).
#
# Output: foundation/lsqcore/tests/data/model_tests_r.txt, one labelled line per item
# ("label v1 v2 ..."), 17 significant digits; the covariance matrix row by row.
# Run: Rscript tools/refgen/lsqcore_model_tests.R

# Paths are relative to the repository root, found from this script's own location.
local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
out <- file("foundation/lsqcore/tests/data/model_tests_r.txt", "w")
emit <- function(label, v) writeLines(paste(c(label, sprintf("%.17g", v)), collapse = " "), out)

b <- c(2.1, -0.4, 3.3, 1.2, -2.6, 0.05, 2.45)
p <- pchisq(b^2, 1, lower.tail = FALSE)
emit("b", b)
emit("sig", p)
emit("bonferroni", p.adjust(p, "bonferroni"))
emit("holm", p.adjust(p, "holm"))

d <- data.frame(
  y = c(3.1, 4.7, 2.2, 5.9, 6.3, 4.4, 3.8, 7.1, 5.5, 2.9, 6.6, 4.1, 5.0, 3.3, 6.9, 4.8, 5.7, 3.6),
  x1 = c(1.0, 2.2, 0.5, 3.1, 3.6, 2.0, 1.4, 4.2, 2.9, 0.8, 3.9, 1.7, 2.5, 1.1, 4.0, 2.3, 3.0, 1.3),
  x2 = c(0.3, -1.2, 0.8, 0.1, -0.5, 1.4, -0.9, 0.6, 0.2, -0.3, 1.1, -1.5, 0.7, 0.0, -0.2, 0.9, -0.7, 0.4),
  f = factor(c(1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3))
)
fit <- lm(y ~ x1 + x2 + f, data = d)
emit("lm_coef", coef(fit))
v <- vcov(fit)
for (i in seq_len(nrow(v))) emit(paste0("lm_vcov_row", i - 1), v[i, ])
emit("lm_df", fit$df.residual)
fs <- summary(fit)$fstatistic
emit("lm_F", fs[1])
emit("lm_F_df", fs[2:3])
emit("lm_F_p", pf(fs[1], fs[2], fs[3], lower.tail = FALSE))
close(out)
