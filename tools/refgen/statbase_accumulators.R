#!/usr/bin/env Rscript
# Reference values for the statbase statistics accumulators: the block-wise and provisional
# means and cross-products, the pairwise cross-products accumulator and the histogram data.
#
# Produced with R's own functions (packages "stats" and "graphics"): weighted.mean(),
# cov.wt(method = "ML") and crossprod() for the weighted means and cross-products;
# cov(use = "pairwise.complete.obs") and cor(use = "pairwise.complete.obs") with mean() and
# var() on each pair's complete cases for the pairwise statistics (frequency weights by
# repeating rows with rep()); hist(right = FALSE) for the histogram counts, with cut() giving
# the same bins for the per-bin weighted means.
# Debian package: r-base-core.
#
# Usage (from the repository root):
#   Rscript tools/refgen/statbase_accumulators.R > foundation/statbase/tests/data/accumulators_reference.csv
#
# Each row: a record name, its integer arguments, R's value with 17 significant digits.
#   wsum,case / wmean,case,i / covml,case,i,j / rawxp,case,i,j
#       the 10,000-row data below; case 0 unweighted, 1 frequency weight f, 2 weight f * r.
#       covml is cov.wt(method = "ML")$cov, rawxp the weighted raw sums of products.
#   pdata,row,col / pweight,row
#       the pairwise data (only present cells are listed) and its frequency weights.
#   pair,weighted,i,j,stat   stat 0 count, 1 mean of i, 2 mean of j, 3 var of i, 4 var of j,
#                            5 covariance, over the cases where both i and j are present.
#   pcov,i,j / pcor,i,j      cov() and cor() with use = "pairwise.complete.obs" (finite only).
#   hx,t / hf,t / hr,t       the histogram data: value, frequency weight, regression weight.
#   hcount,bin / hfreq,bin / hmean,bin   hist(right = FALSE) counts of the clamped values,
#                            frequency-weight sums and f * r weighted means of the values.
#   hwmean,0 / hsd,0         weighted mean and sqrt(sum w (x - m)^2 / (sum w - 1)), w = f * r.

row <- function(name, v, ...) {
  args <- c(...)
  cat(name, if (length(args)) paste0(",", paste(sprintf("%d", as.integer(args)), collapse = ",")),
      sprintf(",%.17g\n", v), sep = "")
}

cat("function,args,value\n")

# ---- 10,000 weighted rows, values exact in binary so that any program can rebuild them ----
t <- as.numeric(0:9999)
x1 <- ((t * 37 + 11) %% 1009) / 64 - 5
x2 <- 0.5 * x1 + ((t * 53 + 7) %% 499) / 128
x3 <- ((t * t) %% 997) / 32 + 1000
f <- 1 + t %% 4
r <- ((t %% 5) + 1) / 4
X <- cbind(x1, x2, x3)
weights <- list(rep(1, length(t)), f, f * r)
for (case in 0:2) {
  w <- weights[[case + 1]]
  row("wsum", sum(w), case)
  cw <- cov.wt(X, wt = w / sum(w), method = "ML")
  raw <- crossprod(X * sqrt(w))
  for (i in 1:3) {
    row("wmean", weighted.mean(X[, i], w), case, i - 1)
    for (j in 1:i) {
      row("covml", cw$cov[i, j], case, i - 1, j - 1)
      row("rawxp", raw[i, j], case, i - 1, j - 1)
    }
  }
}

# ---- pairwise data: 40 rows, 5 variables, scattered missing cells; variable 0 is present
# in one row only, so its pairs never have more than one complete case ----
set.seed(20240917)
nr <- 40
P <- matrix(round(rnorm(nr * 5, 10, 3) * 64) / 64, nr, 5)
P[, 3] <- round((0.6 * P[, 2] + rnorm(nr, 0, 1)) * 64) / 64
P[-7, 1] <- NA
for (col in 2:5) P[sample(nr, 6 + col), col] <- NA
pw <- sample(1:3, nr, replace = TRUE)
for (i in 1:nr) {
  for (j in 1:5) if (!is.na(P[i, j])) row("pdata", P[i, j], i - 1, j - 1)
  row("pweight", pw[i], i - 1)
}
for (weighted in 0:1) {
  idx <- if (weighted == 1) rep(seq_len(nr), pw) else seq_len(nr)
  Q <- P[idx, ]
  for (i in 2:5) for (j in 1:(i - 1)) {
    ok <- !is.na(Q[, i]) & !is.na(Q[, j])
    row("pair", sum(ok), weighted, i - 1, j - 1, 0)
    if (sum(ok) >= 2) {
      row("pair", mean(Q[ok, i]), weighted, i - 1, j - 1, 1)
      row("pair", mean(Q[ok, j]), weighted, i - 1, j - 1, 2)
      row("pair", var(Q[ok, i]), weighted, i - 1, j - 1, 3)
      row("pair", var(Q[ok, j]), weighted, i - 1, j - 1, 4)
      row("pair", cov(Q[ok, i], Q[ok, j]), weighted, i - 1, j - 1, 5)
    }
  }
}
pc <- suppressWarnings(cov(P, use = "pairwise.complete.obs"))
pr <- suppressWarnings(cor(P, use = "pairwise.complete.obs"))
for (i in 1:5) for (j in 1:i) {
  if (is.finite(pc[i, j])) row("pcov", pc[i, j], i - 1, j - 1)
  if (is.finite(pr[i, j])) row("pcor", pr[i, j], i - 1, j - 1)
}

# ---- histogram: 20 bins over [0, 10], values outside the range and on the breaks ----
hx <- c(round(runif(50, -1, 11) * 64) / 64, -3, 12, 0, 10, 0.5, 9.5, 5, 4.75, 10, -0.25)
nh <- length(hx)
hf <- sample(1:3, nh, replace = TRUE)
hr <- sample(c(0.5, 1, 1.5), nh, replace = TRUE)
for (k in 1:nh) {
  row("hx", hx[k], k - 1)
  row("hf", hf[k], k - 1)
  row("hr", hr[k], k - 1)
}
br <- seq(0, 10, length.out = 21)
clamped <- pmin(pmax(hx, 0), 10)
h <- hist(clamped, breaks = br, right = FALSE, plot = FALSE)
bin <- cut(clamped, br, right = FALSE, include.lowest = TRUE, labels = FALSE)
stopifnot(all(tabulate(bin, 20) == h$counts))
hw <- hf * hr
for (b in 1:20) {
  row("hcount", h$counts[b], b - 1)
  if (h$counts[b] > 0) {
    row("hfreq", sum(hf[bin == b]), b - 1)
    row("hmean", weighted.mean(hx[bin == b], hw[bin == b]), b - 1)
  }
}
m <- weighted.mean(hx, hw)
row("hwmean", m, 0)
row("hsd", sqrt(sum(hw * (hx - m)^2) / (sum(hw) - 1)), 0)
