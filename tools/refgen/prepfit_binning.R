# Supervised binning of a continuous field against a categorical target.
#
# Package and functions: R (Debian r-base-core): qf(1 - p, k - 1, N - k) for the Scheffe
# critical range, tapply for the per-category means, sums of squared deviations and counts; the
# pooling of neighbouring categories (in mean order) and the cut points written out as the
# binning defines them: D = sqrt(S2 H / (k (N - k))) sqrt(2 (k - 1) F), pools of categories whose
# means lie within D of the pool's first, weighted pool means, pooled SDs over the counts - 1,
# and cut = m_q + (s_q + 1e-11)(m_{q+1} - m_q) / (s_q + s_{q+1} + 2e-11); a value goes to the
# first bin whose cut point it does not exceed.
#
# Output: builders/prepfit/tests/data/binning_r.csv, columns name,a,b: the 64 data rows
# ("row", x, target), then "critical" (D), "cut" rows (index, cut point) and "bin" rows (row
# index from 0, bin).
# Run: Rscript tools/refgen/prepfit_binning.R
set.seed(4242)
t <- rep(1:4, each = 16)
x <- round(rnorm(64, mean = c(10, 10.6, 14, 21)[t], sd = 2), 4)
p <- 0.05
m <- tapply(x, t, mean)
ss <- tapply(x, t, function(v) sum((v - mean(v))^2))
n <- tapply(x, t, length)
o <- order(m)
m <- m[o]; ss <- ss[o]; n <- n[o]
k <- length(m); N <- sum(n)
F <- qf(1 - p, k - 1, N - k)
D <- sqrt(sum(ss) * sum(1 / n) / (k * (N - k))) * sqrt(2 * (k - 1) * F)
pm <- c(); ps <- c()
i <- 1
while (i <= k) {
  j <- k
  while (j > i && !(abs(m[j] - m[i]) <= D)) j <- j - 1
  w <- n[i:j]
  mean_p <- sum(w * m[i:j]) / sum(w)
  S <- sum((mean_p - m[i:j])^2 * w + ss[i:j])
  C <- sum(n[i:j])
  pm <- c(pm, mean_p); ps <- c(ps, if (C == 1) 0 else sqrt(S / (C - 1)))
  i <- j + 1
}
cuts <- c()
if (length(pm) > 1) for (q in 1:(length(pm) - 1))
  cuts <- c(cuts, pm[q] + (ps[q] + 1e-11) * (pm[q + 1] - pm[q]) / (ps[q] + ps[q + 1] + 2e-11))
bins <- sapply(x, function(v) sum(v > cuts))
num <- function(v) sprintf("%.17g", v)
out <- rbind(data.frame(name = "row", a = num(x), b = sprintf("%d", t)),
             data.frame(name = "critical", a = num(D), b = ""),
             data.frame(name = "cut", a = sprintf("%d", seq_along(cuts) - 1), b = num(cuts)),
             data.frame(name = "bin", a = sprintf("%d", seq_along(x) - 1), b = sprintf("%d", bins)))
root <- normalizePath(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))), "..", ".."))
write.csv(out, file.path(root, "builders/prepfit/tests/data/binning_r.csv"), row.names = FALSE, quote = FALSE)
