#!/usr/bin/Rscript
# Reference values for the sweep operator, the pivot-tolerant Cholesky factorization and the
# block-diagonal factorization, from R (package r-base-core): stats::lm.fit() for the
# coefficients and residual sum of squares of a regression with one aliased column,
# base::qr() for its rank, base::solve() for inverses and solutions, base::chol() for a
# Cholesky factor and base::determinant() for a determinant.
#
# Usage: Rscript tools/refgen/matrix_sweep_chol_golden.R > foundation/statbase/tests/data/matrix_sweep_chol_golden.txt
#
# A record is a line "name count v1 v2 ...", each value the 16 hex digits of its IEEE bit
# pattern, so that the file reads back exactly in any locale. Matrices are written by rows.
bits <- function(x) {
  b <- writeBin(as.double(x), raw(), size = 8, endian = "big")
  h <- format(as.hexmode(as.integer(b)), width = 2)
  apply(matrix(h, nrow = 8), 2, paste, collapse = "")
}
put <- function(name, x) {
  x <- as.double(x)
  cat(name, length(x), bits(x), "\n")
}
byrows <- function(m) as.vector(t(m))

cat("# Made by tools/refgen/matrix_sweep_chol_golden.R; do not edit.\n")

# Regression fixture: 50 rows, an intercept, three predictors and the aliased column
# x1 + 2 x2 in fourth place. Values are rounded to 1/64 so that the sums are exact.
set.seed(20240611)
n <- 50
x1 <- round(rnorm(n, 3, 2) * 64) / 64
x2 <- round(runif(n, -1, 4) * 64) / 64
x4 <- round(rnorm(n, 0, 1) * 64) / 64
alias <- x1 + 2 * x2
X <- cbind(1, x1, x2, alias, x4)
y <- round((1.5 + 0.75 * x1 - 2 * x2 + 0.5 * x4 + rnorm(n, 0, 0.5)) * 64) / 64
fit <- lm.fit(X, y)
coef <- fit$coefficients
coef[is.na(coef)] <- 0
put("X", byrows(X))
put("y", y)
put("lmfit_coef", coef)
put("lmfit_rss", sum(fit$residuals^2))
put("qr_rank", qr(X)$rank)
XtX <- crossprod(X)
kept <- !is.na(fit$coefficients)
inv <- matrix(0, ncol(X), ncol(X))
inv[kept, kept] <- solve(XtX[kept, kept])
put("xtx_ginv", byrows(inv))

# Block-diagonal matrix: a dense 3x3 block, a diagonal block of 2, an empty dense block,
# an empty diagonal block, a diagonal block of 1 and a dense 2x2 block.
A <- matrix(c(4, 1.2, -0.8,
              1.2, 3, 0.5,
              -0.8, 0.5, 2.5), 3, 3)
D1 <- c(2.25, 0.64)
D2 <- c(5)
B <- matrix(c(1.7, -0.6, -0.6, 0.9), 2, 2)
full <- matrix(0, 8, 8)
full[1:3, 1:3] <- A
full[4, 4] <- D1[1]
full[5, 5] <- D1[2]
full[6, 6] <- D2
full[7:8, 7:8] <- B
put("bd_dense_a", byrows(A))
put("bd_diag_1", D1)
put("bd_diag_2", D2)
put("bd_dense_b", byrows(B))
put("bd_chol_lower", byrows(t(chol(full))))
put("bd_inverse", byrows(solve(full)))
rhs <- c(1, -2, 0.5, 3, 1.25, -4, 2, 0.75)
put("bd_rhs", rhs)
put("bd_solution", solve(full, rhs))
put("bd_det", exp(determinant(full, logarithm = TRUE)$modulus))
