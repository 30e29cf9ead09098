#!/usr/bin/Rscript
# Root class counts and costed Gini impurity for the C&RT split arithmetic, from R (r-base-core:
# tapply sums; the misclassification-cost impurity summed over every ordered pair of classes).
#
# Usage: Rscript tools/refgen/cart_split_measures.R > trees/cartgrow/tests/data/cart_measures_r.txt
#
# Lines:
#   "rec cls x0 x1 x2 f w": 40 training records, -1 the missing code of every predictor;
#   "fw c n", "tw c n": class sums of f and of f * w;
#   "pfw i c n", "ptw i c n": the same over records where predictor i is present;
#   "pair i j c n": f * w over records where predictors i and j are both present;
#   "gini k pri.. N.. node.. left.. C.. iT iL iR improvement": a split of a node with the priors,
#     root counts N, node and left-child class counts and the k x k cost matrix C (row = predicted),
#     the impurities of node and children and the improvement pT i(t) - pL i(L) - pR i(R).
num <- function(x) sprintf("%.17g", x)
# Sums accumulate in double precision in record order (sum() would use long double), the order
# in which the records are counted.
dsum <- function(v) Reduce(`+`, v, 0)
cat("# made by tools/refgen/cart_split_measures.R; do not edit.\n")
set.seed(20261217)
n <- 40
cls <- sample(0:2, n, replace = TRUE)
x <- matrix(sample(1:5, 3 * n, replace = TRUE), n, 3)
x[sample(3 * n, 25)] <- -1
f <- sample(1:3, n, replace = TRUE)
w <- round(runif(n, 0.2, 2), 3)
for (r in 1:n) cat("rec", cls[r], x[r, ], f[r], num(w[r]), "\n")
fw <- f * w
for (c in 0:2) {
  cat("fw", c, num(dsum(f[cls == c])), "\n")
  cat("tw", c, num(dsum(fw[cls == c])), "\n")
}
for (i in 1:3) {
  present <- x[, i] != -1
  a <- tapply(f[present], factor(cls[present], levels = 0:2), dsum)
  b <- tapply(fw[present], factor(cls[present], levels = 0:2), dsum)
  a[is.na(a)] <- 0
  b[is.na(b)] <- 0
  for (c in 0:2) cat("pfw", i - 1, c, num(a[c + 1]), "\n")
  for (c in 0:2) cat("ptw", i - 1, c, num(b[c + 1]), "\n")
}
for (i in 1:2) for (j in (i + 1):3) {
  both <- x[, i] != -1 & x[, j] != -1
  b <- tapply(fw[both], factor(cls[both], levels = 0:2), dsum)
  b[is.na(b)] <- 0
  for (c in 0:2) cat("pair", i - 1, j - 1, c, num(b[c + 1]), "\n")
}

impurity <- function(p, C) {
  t <- sum(p)
  s <- 0
  for (i in seq_along(p)) for (j in seq_along(p)) if (i != j) s <- s + C[i, j] * (p[i] / t) * (p[j] / t)
  s
}
gini <- function(pri, N, node, left, C) {
  p <- pri * node / N
  pl <- pri * left / N
  pr <- p - pl
  iT <- impurity(p, C)
  iL <- impurity(pl, C)
  iR <- impurity(pr, C)
  imp <- sum(p) * iT - sum(pl) * iL - sum(pr) * iR
  cat("gini 3", num(pri), num(N), num(node), num(left), num(as.vector(t(C))), num(iT), num(iL),
      num(iR), num(imp), "\n")
}
C1 <- matrix(c(0, 1, 4, 2, 0, 1, 3, 5, 0), 3, 3, byrow = TRUE)
gini(c(0.5, 0.3, 0.2), c(30, 20, 10), c(12, 7, 5), c(8, 1, 4), C1)
gini(c(1, 1, 1) / 3, c(10, 10, 10), c(10, 10, 10), c(10, 0, 3), C1)
for (s in 1:4) {
  pri <- runif(3); pri <- pri / sum(pri)
  N <- round(runif(3, 20, 60), 2)
  node <- round(N * runif(3, 0.2, 0.9), 2)
  left <- round(node * runif(3, 0.1, 0.9), 2)
  C <- matrix(round(runif(9, 0.5, 6), 2), 3, 3)
  diag(C) <- 0
  gini(pri, N, node, left, C)
}
