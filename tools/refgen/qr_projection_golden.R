#!/usr/bin/Rscript
# Reference values for the QR decomposition and the projection residuals of the dense
# rectangular matrix, from R (package r-base-core): base::qr() for R factors and ranks,
# stats::lm() (residuals(lm(Y ~ X - 1))) for the residuals of a projection.
#
# Usage: Rscript tools/refgen/qr_projection_golden.R > foundation/statbase/tests/data/qr_projection_golden.txt
#
# A record is a line "name count v1 v2 ...", each value the 16 hex digits of its IEEE bit
# pattern; matrices are written by rows.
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

cat("# Made by tools/refgen/qr_projection_golden.R; do not edit.\n")

# QR of a tall 6 x 4 matrix and of a wide 3 x 5 one (R decomposes its transpose).
a <- matrix(c( 2.0, -1.0,  0.5,  3.0,
               1.0,  0.0,  2.5, -1.0,
              -0.5,  1.5,  1.0,  0.25,
               3.0,  2.0, -1.0,  0.0,
               0.0, -2.5,  0.75, 1.5,
               1.25, 1.0,  0.0, -2.0), 6, 4, byrow = TRUE)
put("qr_a", byrows(a))
put("qr_a_r", byrows(qr.R(qr(a))))
w <- matrix(c(1.0, 2.0, -1.0, 0.5, 3.0,
              0.0, 1.5,  2.0, -1.0, 1.0,
              2.5, -0.5, 1.0, 1.0, -2.0), 3, 5, byrow = TRUE)
put("qr_w", byrows(w))
put("qr_w_r", byrows(qr.R(qr(t(w)))))

# Projection: X (15 x 4) with an aliased fourth column, Y (15 x 3) whose third column lies
# in the span of X.
set.seed(20240715)
n <- 15
x1 <- round(rnorm(n) * 64) / 64
x2 <- round(runif(n, -2, 2) * 64) / 64
x <- cbind(1, x1, x2, x1 - 2 * x2)
y1 <- round((0.5 + x1 - 0.25 * x2 + rnorm(n, 0, 0.3)) * 64) / 64
y2 <- round(rnorm(n, 2, 1) * 64) / 64
y3 <- 1.5 - x1 + 0.5 * x2
y <- cbind(y1, y2, y3)
put("pr_x", byrows(x))
put("pr_y", byrows(y))
put("pr_resid", byrows(residuals(lm(y ~ x - 1))))
put("pr_rank", qr(x)$rank)
