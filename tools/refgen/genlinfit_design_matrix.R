# Reference design rows for the generalized linear model library's design matrix.
#
# Package and functions: R's stats::model.matrix with full indicator coding of both factors
# (contrasts.arg = stats::contrasts(f, contrasts = FALSE)); stats::weighted.mean for centres.
# Model: ~ A + B + A:B + A:X + I(X^2) + B %in% A on 500 records with factors A (codes 0..2), B
# (codes 0..3; the cell A = 2, B = 3 never occurs), covariate X (a few distinct values, so that
# covariate patterns repeat), frequency weight F, scale weight W, offset OFF, a normal response
# Z, a binary response Y and a three-category response Y3. R merges B %in% A into A:B; the
# library keeps both terms and fills them alike. All-zero columns (the empty cell) are dropped.
#
# Outputs (at the root):
#   builders/genlinfit/tests/data/design_rows_r.csv: A, B, X, F, W, OFF, Z, Y, Y3, then the
#     design columns under R's names ("(Intercept)", "A0", "A0:B1", "A2:X", "I(X^2)", ...).
#   builders/genlinfit/tests/data/design_transform_r.txt: one line "<column> <centre> <scale>"
#     per design column but the intercept, and "dependent <centre> <scale>": the centre and
#     scale of a transformed column for a normal identity model with intercept. A column with a
#     covariate is centred at its frequency-weighted mean and scaled by its frequency-weighted
#     standard deviation (denominator sum of weights - 1), a scale of 0 giving centre 0 and
#     scale mean (1 when the mean is 0); a covariate power alone (I(X^2)) takes the statistics
#     of its covariate X; a factor column has centre 0 and scale 1.
# Run: Rscript tools/refgen/genlinfit_design_matrix.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
set.seed(20261216)
n <- 500
A <- sample(0:2, n, replace = TRUE)
B <- sample(0:3, n, replace = TRUE)
B[A == 2 & B == 3] <- 2
X <- sample(c(-1, 0.5, 1, 2, 3.5), n, replace = TRUE)
F <- sample(1:3, n, replace = TRUE)
W <- sample(c(0.5, 1, 2), n, replace = TRUE)
OFF <- sample(c(0, 0.5), n, replace = TRUE)
Z <- round(1 + 0.5 * A - 0.25 * B + 0.8 * X + rnorm(n), 3)
Y <- rbinom(n, 1, plogis(-0.5 + 0.4 * A - 0.3 * B + 0.5 * X))
Y3 <- sample(0:2, n, replace = TRUE)

df <- data.frame(A = factor(A, levels = 0:2), B = factor(B, levels = 0:3), X = X)
mm <- model.matrix(~ A + B + A:B + A:X + I(X^2) + B %in% A, data = df,
                   contrasts.arg = list(A = contrasts(df$A, contrasts = FALSE),
                                        B = contrasts(df$B, contrasts = FALSE)))
mm <- mm[, colSums(mm != 0) > 0, drop = FALSE]
stopifnot(length(grep("^A[0-9]:B[0-9]$", colnames(mm))) == 11)

out <- data.frame(A = A, B = B, X = X, F = F, W = W, OFF = OFF, Z = Z, Y = Y, Y3 = Y3, mm,
                  check.names = FALSE)
write.csv(out, "builders/genlinfit/tests/data/design_rows_r.csv", row.names = FALSE, quote = FALSE)

centre_scale <- function(v) {
  m <- weighted.mean(v, F)
  s <- sqrt(sum(F * (v - m)^2) / (sum(F) - 1))
  if (s == 0) c(0, if (m == 0) 1 else m) else c(m, s)
}
lines <- character(0)
for (name in setdiff(colnames(mm), "(Intercept)")) {
  cs <- if (name == "I(X^2)") centre_scale(X)
        else if (grepl(":X$", name)) centre_scale(mm[, name])
        else c(0, 1)
  lines <- c(lines, sprintf("%s %.17g %.17g", name, cs[1], cs[2]))
}
cs <- centre_scale(Z)
lines <- c(lines, sprintf("dependent %.17g %.17g", cs[1], cs[2]))
writeLines(lines, "builders/genlinfit/tests/data/design_transform_r.txt")
