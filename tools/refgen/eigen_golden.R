#!/usr/bin/Rscript
# Reference eigen decompositions of symmetric matrices from R (package r-base-core):
# base::eigen(symmetric = TRUE), eigenvalues in decreasing order, eigenvectors as the rows
# of "<name>_vectors" (row i belongs to eigenvalue i).
#
# Usage: Rscript tools/refgen/eigen_golden.R > foundation/statbase/tests/data/eigen_golden.txt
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
record <- function(name, h) {
  e <- eigen(h, symmetric = TRUE)
  put(paste0(name, "_h"), byrows(h))
  put(paste0(name, "_values"), e$values)
  put(paste0(name, "_vectors"), byrows(t(e$vectors)))
}

cat("# Made by tools/refgen/eigen_golden.R; do not edit.\n")

# A 6 x 6 matrix with distinct eigenvalues of both signs.
h6 <- matrix(c( 4.0,  1.5, -2.0,  0.5,  1.0, -0.75,
                1.5,  3.0,  0.25, -1.0,  2.0,  0.5,
               -2.0,  0.25, -1.5,  1.25, 0.0,  3.0,
                0.5, -1.0,  1.25,  2.5, -0.5,  1.0,
                1.0,  2.0,  0.0,  -0.5, -3.0,  0.75,
               -0.75, 0.5,  3.0,   1.0,  0.75, 1.0), 6, 6, byrow = TRUE)
record("h6", h6)

# 12 x 12, elements uniform in [-2, 2) rounded to 1/64.
set.seed(20240712)
a <- matrix(round(runif(144, -2, 2) * 64) / 64, 12, 12)
h12 <- (a + t(a)) / 2
record("h12", h12)

# Two diagonal blocks: rows whose part left of the diagonal is zero are not reduced.
hblk <- matrix(c(4, 1, 0, 0,
                 1, 3, 0, 0,
                 0, 0, 2, 0.5,
                 0, 0, 0.5, 1), 4, 4, byrow = TRUE)
record("hblk", hblk)

# A repeated eigenvalue: J + I of order 4 has 5, 1, 1, 1.
record("hrep", matrix(1, 4, 4) + diag(4))
