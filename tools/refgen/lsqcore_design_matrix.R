# Reference design matrix for the lsqcore design-matrix tests.
#
# Package and function: R's stats::model.matrix with full indicator coding of both factors
# (contrasts.arg = the identity "contrasts" of stats::contrasts(f, contrasts = FALSE)).
# Model: ~ A + B + A:B + A:X on 500 records with factors A (codes 0..2), B (codes 0..3, the cell
# A = 2, B = 3 never occurs), covariate X and a dependent Y.
# All-zero columns are dropped and the columns are put in the order the library numbers its
# parameters: intercept; A levels; B levels; the observed A:B cells in ascending (A, B) order;
# A:X by A level.
#
# Output: foundation/lsqcore/tests/data/design_matrix_golden.csv with the columns
# A, B, X, Y followed by the design columns (header line names them).
# Run: Rscript tools/refgen/lsqcore_design_matrix.R

# Paths are relative to the repository root, found from this script's own location.
local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
set.seed(20240614)
n <- 500
A <- sample(0:2, n, replace = TRUE)
B <- sample(0:3, n, replace = TRUE)
# Empty cell: move every (A = 2, B = 3) record to B = 2.
B[A == 2 & B == 3] <- 2
X <- round(runif(n, -3, 5), 2)
Y <- round(1 + 0.5 * A - 0.25 * B + 0.8 * X + rnorm(n), 3)

df <- data.frame(A = factor(A, levels = 0:2), B = factor(B, levels = 0:3), X = X)
mm <- model.matrix(~ A + B + A:B + A:X, data = df,
                   contrasts.arg = list(A = contrasts(df$A, contrasts = FALSE),
                                        B = contrasts(df$B, contrasts = FALSE)))
mm <- mm[, colSums(mm != 0) > 0, drop = FALSE]

cn <- colnames(mm)
ab <- grep("^A[0-9]+:B[0-9]+$", cn, value = TRUE)
ab_a <- as.integer(sub("^A([0-9]+):B([0-9]+)$", "\\1", ab))
ab_b <- as.integer(sub("^A([0-9]+):B([0-9]+)$", "\\2", ab))
ab <- ab[order(ab_a, ab_b)]
ax <- grep("^A[0-9]+:X$", cn, value = TRUE)
ax <- ax[order(as.integer(sub("^A([0-9]+):X$", "\\1", ax)))]
ordered <- c("(Intercept)", paste0("A", 0:2), paste0("B", 0:3), ab, ax)
stopifnot(setequal(ordered, cn), length(ab) == 11)
mm <- mm[, ordered]

out <- data.frame(A = A, B = B, X = X, Y = Y, mm, check.names = FALSE)
write.csv(out, "foundation/lsqcore/tests/data/design_matrix_golden.csv", row.names = FALSE, quote = FALSE)
