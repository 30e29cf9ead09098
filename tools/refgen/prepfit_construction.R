# Feature construction: groups of correlated continuous inputs, their first principal component
# at unit variance, and the selection on partial correlations that follows each construction.
#
# Package and functions: R (Debian r-base-core): cov, cor, eigen(symmetric = TRUE) (first vector,
# its sign made non-negative on the first member, divided by sqrt of the largest eigenvalue);
# partial correlations of each remaining input and the target given the new field as the
# correlation of lm residuals, and pt(t, n - 3, lower.tail = FALSE) for their one-sided p-values.
# The cycles (thresholds 0.9 down by 0.1 while above 0.1), the seed pair and the growth of a
# group are written out as the construction defines them.
#
# Output: builders/prepfit/tests/data/construction_r.csv, columns name,y,x1,...,x6: the 50 data
# rows ("row"), then per constructed field a "group" row (member positions 1..6 in group order,
# blank after the last), a "weight" row (the weights in group order) and a "zrow" row per data
# row holding the new field's value in column y; finally "partial", "p" rows per construction
# (by candidate position) and an "excluded" row (1 for inputs excluded by the selection).
# Run: Rscript tools/refgen/prepfit_construction.R
set.seed(99)
n <- 50
base <- rnorm(n)
x4 <- rnorm(n)
y <- round(2 * base + 1.5 * x4 + rnorm(n, 0, 1.5), 4)
X <- cbind(x1 = round(base + rnorm(n, 0, 0.15), 4),
           x2 = round(-base + rnorm(n, 0, 0.2), 4),
           x3 = round(base + rnorm(n, 0, 0.25), 4),
           x4 = round(x4, 4),
           x5 = round(rnorm(n), 4))
X <- cbind(X, x6 = round(X[, "x4"] * 0.95 + rnorm(n, 0, 0.3), 4))
D <- cbind(y = y, X)
C <- cov(D); R <- cor(D)
p_level <- 0.05
candidates <- 2:7          # positions of x1..x6 in D (1 is the target)
excluded <- rep(FALSE, 7)
out_rows <- list()
num <- function(v) sprintf("%.17g", v)
emit <- function(name, vals) {
  v <- rep("", 7); v[seq_along(vals)] <- vals
  out_rows[[length(out_rows) + 1]] <<- data.frame(name = name, y = v[1], x1 = v[2], x2 = v[3], x3 = v[4], x4 = v[5], x5 = v[6], x6 = v[7])
}
for (i in seq_len(n)) emit("row", num(D[i, ]))
t <- 0.9
while (t > 0.1) {
  candidates <- candidates[!excluded[candidates]]
  if (length(candidates) < 2) break
  best <- t; seed <- NULL
  for (i in 2:length(candidates)) for (j in 1:(i - 1)) {
    v <- abs(R[candidates[i], candidates[j]])
    if (v > best) { best <- v; seed <- c(candidates[i], candidates[j]) }
  }
  if (!is.null(seed)) {
    group <- seed; visited <- seed
    while (length(group) < 5) {
      found <- NA
      for (m in group) {
        for (c in candidates) if (!(c %in% visited) && abs(R[m, c]) > t) { found <- c; break }
        if (!is.na(found)) break
      }
      if (is.na(found)) break
      visited <- c(visited, found)
      if (all(abs(R[group, found]) > t)) group <- c(group, found)
    }
    e <- eigen(C[group, group], symmetric = TRUE)
    v1 <- e$vectors[, 1]; if (v1[1] < 0) v1 <- -v1
    w <- v1 / sqrt(e$values[1])
    z <- as.vector(D[, group] %*% w)
    emit("group", sprintf("%d", group - 1))
    emit("weight", num(w))
    for (i in seq_len(n)) emit("zrow", num(z[i]))
    excluded[group] <- TRUE
    candidates <- candidates[!excluded[candidates]]
    partial <- rep(NA, 7); pv <- rep(NA, 7)
    for (c in candidates) {
      r <- cor(resid(lm(D[, c] ~ z)), resid(lm(y ~ z)))
      tt <- abs(r * sqrt((n - 3) / (1 - r^2)))
      partial[c] <- r; pv[c] <- pt(tt, n - 3, lower.tail = FALSE)
      if (pv[c] > p_level) excluded[c] <- TRUE
    }
    emit("partial", ifelse(is.na(partial), "", num(partial)))
    emit("p", ifelse(is.na(pv), "", num(pv)))
  }
  t <- t - 0.1
}
emit("excluded", sprintf("%d", as.integer(excluded)))
out <- do.call(rbind, out_rows)
root <- normalizePath(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))), "..", ".."))
write.csv(out, file.path(root, "builders/prepfit/tests/data/construction_r.csv"), row.names = FALSE, quote = FALSE)
