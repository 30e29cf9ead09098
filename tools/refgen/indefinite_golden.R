#!/usr/bin/Rscript
# Reference solutions for the indefinite solves of the packed symmetric matrix, from R
# (package r-base-core): base::solve() for the non-singular systems and for the systems
# restricted to the rows that are kept, base::qr.coef() for the least-squares solution over
# the kept columns of a singular matrix.
#
# Usage: Rscript tools/refgen/indefinite_golden.R > foundation/statbase/tests/data/indefinite_golden.txt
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

cat("# Made by tools/refgen/indefinite_golden.R; do not edit.\n")

# Indefinite and non-singular, with small diagonal elements so that the factorization
# needs 2 x 2 blocks.
s <- matrix(c( 0.5,  2.0, -1.0,  0.25,  1.5,
               2.0, -0.25, 1.0,  3.0,  -0.5,
              -1.0,  1.0,  0.0, -2.0,   1.25,
               0.25, 3.0, -2.0,  1.0,   0.75,
               1.5, -0.5,  1.25, 0.75, -3.0), 5, 5, byrow = TRUE)
b <- c(1.0, -2.0, 0.5, 3.0, -1.5)
put("s", byrows(s))
put("b", b)
put("x", solve(s, b))
# Rows and columns 1, 3 and 4 only (the `use` form), zeros elsewhere.
sel <- c(1, 3, 4)
xs <- numeric(5)
xs[sel] <- solve(s[sel, sel], b[sel])
put("x_sel", xs)

# Singular: row and column 5 are the sums of rows and columns 1 and 2 of an indefinite
# 4 x 4 block, so the fifth row is the one found redundant.
a <- s[1:4, 1:4]
t5 <- rbind(cbind(a, a[, 1] + a[, 2]), c(a[1, ] + a[2, ], sum(a[1:2, 1:2])))
put("t", byrows(t5))
xt <- numeric(5)
xt[1:4] <- solve(t5[1:4, 1:4], b[1:4])
put("x_t", xt)
# The generalized-inverse solution: least squares over the first four columns.
xg <- numeric(5)
xg[1:4] <- qr.coef(qr(t5[, 1:4]), b)
put("x_gi", xg)
