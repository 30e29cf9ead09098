# Functions the prepfit reference scripts share (prepfit_builds.R, prepfit_demo_survey.R): the
# robust statistics of the outlier bins, the cut points of supervised binning and the p-values and
# greedy loop of supervised merging, written out as the build defines them.
# Package and functions: R (Debian r-base-core): mean, sd, findInterval, tapply, qf,
# pchisq(lower.tail = FALSE).

# Robust mean and SD of the outlier bins: seven bounds mean + (-3..3) sd, the thinner end
# trimmed until at least 5 % of the records are left out.
robust <- function(x) {
  x <- x[!is.na(x)]; n <- length(x); m <- mean(x); s <- sd(x)
  ob <- findInterval(x, m + (-3:3) * s, left.open = TRUE)
  cnt <- sapply(0:7, function(k) sum(ob == k))
  mk <- sapply(0:7, function(k) if (cnt[k + 1] > 0) mean(x[ob == k]) else 0)
  sq <- sapply(0:7, function(k) if (cnt[k + 1] > 0) sum((x[ob == k] - mk[k + 1])^2) else 0)
  lo <- 1; hi <- 8; t <- 0
  while (lo <= hi) {
    low <- cnt[hi] >= cnt[lo]; t <- t + (if (low) cnt[lo] else cnt[hi]) / n
    if (abs(t - 0.05) < 1e-14 || t - 0.05 > 0) break
    if (low) lo <- lo + 1 else hi <- hi - 1
  }
  keep <- lo:hi; rm <- sum(cnt[keep] * mk[keep]) / sum(cnt[keep])
  c(rm, sqrt(sum((rm - mk[keep])^2 * cnt[keep] + sq[keep]) / (sum(cnt[keep]) - 1)))
}

# Cut points of supervised binning at the level p.
cuts <- function(x, t, p = 0.05) {
  ok <- !is.na(x); x <- x[ok]; t <- t[ok]
  m <- tapply(x, t, mean); ss <- tapply(x, t, function(v) sum((v - mean(v))^2)); n <- tapply(x, t, length)
  o <- order(m); m <- m[o]; ss <- ss[o]; n <- n[o]; k <- length(m); N <- sum(n)
  D <- sqrt(sum(ss) * sum(1 / n) / (k * (N - k))) * sqrt(2 * (k - 1) * qf(1 - p, k - 1, N - k))
  pm <- c(); ps <- c(); i <- 1
  while (i <= k) {
    j <- k
    while (j > i && !(abs(m[j] - m[i]) <= D)) j <- j - 1
    w <- n[i:j]; mp <- sum(w * m[i:j]) / sum(w)
    pm <- c(pm, mp); ps <- c(ps, sqrt(sum((mp - m[i:j])^2 * w + ss[i:j]) / (sum(w) - 1)))
    i <- j + 1
  }
  r <- c()
  if (length(pm) > 1) for (q in 1:(length(pm) - 1)) r <- c(r, pm[q] + (ps[q] + 1e-11) * (pm[q + 1] - pm[q]) / (ps[q] + ps[q + 1] + 2e-11))
  list(D = D, means = m, cuts = r)
}

# The p-value of Pearson's chi-square test of a table, cells of expected 0 left out, df from the
# full table.
pv <- function(tab) {
  e <- outer(rowSums(tab), colSums(tab)) / sum(tab); ok <- e > 0
  pchisq(sum(((tab - e)^2 / e)[ok]), (nrow(tab) - 1) * (ncol(tab) - 1), lower.tail = FALSE)
}

# Supervised merging of the categories of x against a nominal target t at the level p: of the
# pairs of active groups (groups ordered by their last category, every pair of them), the one of
# the largest p-value (the first on ties) is merged while that p-value is above p; a merged group
# goes after the others. Returns the groups, each a vector of categories, in that order.
mergeGroups <- function(x, t, p) {
  tab <- table(x, t); tab <- tab[rowSums(tab) > 0, , drop = FALSE]
  groups <- lapply(seq_len(nrow(tab)), function(r) r)
  rows <- lapply(seq_len(nrow(tab)), function(r) tab[r, ])
  active <- rep(TRUE, nrow(tab))
  repeat {
    cand <- which(active); cand <- cand[order(sapply(groups[cand], max))]
    if (length(cand) < 2) break
    best <- -1
    for (a in 1:(length(cand) - 1)) for (b in (a + 1):length(cand)) {
      q <- pv(rbind(rows[[cand[a]]], rows[[cand[b]]]))
      if (q > best) { best <- q; bi <- cand[a]; bj <- cand[b] }
    }
    if (!(best > p)) break
    active[c(bi, bj)] <- FALSE
    groups[[length(groups) + 1]] <- sort(c(groups[[bi]], groups[[bj]]))
    rows[[length(rows) + 1]] <- rows[[bi]] + rows[[bj]]
    active <- c(active, TRUE)
  }
  lapply(groups[active], function(g) rownames(tab)[g])
}
