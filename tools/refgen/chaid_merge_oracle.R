#!/usr/bin/Rscript
# CHAID category merging transcribed from the published rules, over R's own tests:
#   - Kass (CHAID): merge the most similar pair of categories while its p-value is at or above
#     the merge level (at most 100 turns), Bonferroni multiplier S(c, r) for a free predictor,
#     choose(c - 1, r - 1) for a monotonic one;
#   - exhaustive CHAID (Biggs, de Ville and Suen): merge down to two groups, keep the stage of
#     the smallest p-value, multipliers as in chaid_bonferroni.R;
#   - both: categories smaller than the minimum child size join their most similar partner
#     (never below two groups); no split when the smallest final group is still too small.
# Where the papers leave room, the choices are: pairs (c1, c0), (c2, c0), ..., (c2, c1), ...
# (adjacent pairs only for an ordered predictor), ties keep the earlier pair, a tie on the
# p-value is broken by the larger statistic, the larger code joins the smaller.
# Tests: chisq.test(correct = FALSE) (Pearson) and 2 sum o log(o / e) (likelihood ratio) with
# df = (rows with cases - 1)(groups - 1).
#
# Usage: Rscript tools/refgen/chaid_merge_oracle.R > trees/chaidgrow/tests/data/chaid_merge_r.txt
#
# Lines: "t <case> <class> <category> <count>" (the fixture, one line per cell);
# "g <case> <alg> <kind> <minsize> <merge level> <map...>" (the surviving code of every initial
# category); "r <case> <alg> <kind> <minsize> <merge level> <stat> <df> <p> <adjusted p>"
# (-1 for all four when the predictor gives no split). alg 0 Kass, 1 Biggs; kind 0 Pearson,
# 1 likelihood ratio.
suppressMessages(library(MASS))
num <- function(x) sprintf("%.17g", x)

cmp <- function(a, b) {  # 1 when a > b beyond the relative tolerance, -1 when below, else 0
  if (a == b) return(0)
  if (a != 0 && b != 0 && abs(a - b) <= 2.220446049250313e-14 * max(abs(a), abs(b))) return(0)
  if (a > b) 1 else -1
}
# 1 when result a is the less significant one (larger p, then smaller statistic, then df).
less_significant <- function(a, b) {
  c <- cmp(a$p, b$p); if (c != 0) return(c == 1)
  c <- cmp(a$stat, b$stat); if (c != 0) return(c == -1)
  cmp(a$df, b$df) == 1
}

# kind 0 Pearson, 1 likelihood ratio (rows: target classes); 2 an ordinal target's row-effects
# test (rows: target classes, attr "scores" their scores): the deviance of glm(f ~ tgt + cat)
# less that of glm(f ~ tgt + cat + cat:s), df = groups - 1; 3 a scale target's F test (rows:
# distinct target values, attr "y"): anova(lm(y ~ g)) on the records.
test_groups <- function(tab, groups, kind) {
  m <- sapply(groups, function(g) rowSums(tab[, g + 1, drop = FALSE]))
  m <- matrix(m, nrow = nrow(tab))
  keep <- rowSums(m) > 0
  if (kind == 3) {
    # Rows: distinct target values (attr "y"), or distinct pairs of target value and case
    # weight (attrs "y" and "cw"): anova(lm(y ~ g, weights = cw)) on the records.
    yv <- attr(tab, "y")
    cw <- attr(tab, "cw")
    if (is.null(cw)) cw <- rep(1, length(yv))
    n <- as.vector(m)
    y <- rep(rep(yv, ncol(m)), n)
    wts <- rep(rep(cw, ncol(m)), n)
    g <- factor(rep(rep(seq_len(ncol(m)), each = nrow(m)), n))
    a <- anova(lm(y ~ g, weights = wts))
    stat <- a[1, "F value"]
    if (!is.finite(stat)) return(list(stat = 0, df = ncol(m) - 1, p = 1))
    return(list(stat = stat, df = a[1, "Df"], p = a[1, "Pr(>F)"]))
  }
  if (kind == 2) {
    sc <- attr(tab, "scores")[keep]
    m <- m[keep, , drop = FALSE]
    cells <- data.frame(f = as.vector(m), tgt = factor(rep(seq_len(nrow(m)), ncol(m))),
                        cat = factor(rep(seq_len(ncol(m)), each = nrow(m))), s = rep(sc, ncol(m)))
    # With case weights both fits take the offset log(f / w) of each cell (0 where w = 0).
    wt <- attr(tab, "w")
    off <- rep(0, nrow(cells))
    if (!is.null(wt)) {
      mw <- matrix(sapply(groups, function(g) rowSums(wt[, g + 1, drop = FALSE])),
                   nrow = nrow(tab))[keep, , drop = FALSE]
      off <- log(ifelse(as.vector(mw) != 0, cells$f / as.vector(mw), 1))
    }
    ctl <- glm.control(epsilon = 1e-12, maxit = 100)
    d0 <- suppressWarnings(glm(f ~ tgt + cat, poisson, cells, offset = off, control = ctl))$deviance
    d1 <- suppressWarnings(glm(f ~ tgt + cat + cat:s, poisson, cells, offset = off, control = ctl))$deviance
    stat <- max(d0 - d1, 0)
    df <- ncol(m) - 1
    p <- if (stat == 0) 1 else pchisq(stat, df, lower.tail = FALSE)
    return(list(stat = stat, df = df, p = p))
  }
  m <- m[keep, , drop = FALSE]
  df <- (nrow(m) - 1) * (ncol(m) - 1)
  wt <- attr(tab, "w")
  if (!is.null(wt)) {
    # Case weights: expected counts of the weighted independence model, glm(f ~ tgt + cat,
    # poisson, offset = log(f / w)) over the cells (offset 0 where w = 0).
    mw <- matrix(sapply(groups, function(g) rowSums(wt[, g + 1, drop = FALSE])), nrow = nrow(tab))[keep, , drop = FALSE]
    cells <- data.frame(f = as.vector(m), tgt = factor(rep(seq_len(nrow(m)), ncol(m))),
                        cat = factor(rep(seq_len(ncol(m)), each = nrow(m))))
    off <- log(ifelse(as.vector(mw) != 0, as.vector(m) / as.vector(mw), 1))
    ctl <- glm.control(epsilon = 1e-12, maxit = 100)
    form <- if (nrow(m) > 1) f ~ tgt + cat else f ~ cat
    e <- fitted(suppressWarnings(glm(form, poisson, cells, offset = off, control = ctl)))
    o <- cells$f
    ok <- e != 0 & o != e
    ok2 <- ok & o != 0
    stat <- if (kind == 0) sum((o[ok] - e[ok])^2 / e[ok]) else 2 * sum(o[ok2] * log(o[ok2] / e[ok2]))
    if (abs(stat) < 1e-9) stat <- 0
    p <- if (stat == 0) 1 else pchisq(stat, df, lower.tail = FALSE)
    return(list(stat = stat, df = df, p = p))
  }
  if (kind == 0) {
    stat <- if (nrow(m) < 2) 0 else unname(suppressWarnings(chisq.test(m, correct = FALSE))$statistic)
  } else {
    e <- outer(rowSums(m), colSums(m)) / sum(m)
    stat <- 2 * sum(ifelse(m > 0, m * log(m / e), 0))
  }
  p <- if (stat == 0) 1 else pchisq(stat, df, lower.tail = FALSE)
  list(stat = stat, df = df, p = p)
}

S <- matrix(0, 128, 128)
S[1, 1] <- 1
for (n in 2:127) for (k in 1:n) S[n, k] <- k * S[n - 1, k] + (if (k > 1) S[n - 1, k - 1] else 0)
bonf <- function(alg, ordered, r, c, p, floating = FALSE) {
  if (r == c || r <= 1) return(min(1, p))
  B <- if (alg == 0) {
         if (ordered && floating) choose(c - 2, r - 2) + r * choose(c - 2, r - 1)
         else if (ordered) choose(c - 1, r - 1) else S[c, r] }
       else { if (ordered) c * (c - 1) / 2 else sum(sapply(2:c, function(v) (v * (v - 1)) %/% 2)) }
  min(1, B * p)
}

# Pairs (i, j) of positions, i the later one.
pairs_of <- function(n, ordered) {
  if (ordered) return(lapply(2:n, function(i) c(i, i - 1)))
  out <- list()
  for (j in 1:(n - 1)) for (i in (j + 1):n) out[[length(out) + 1]] <- c(i, j)
  out
}
most_similar <- function(tab, groups, kind, ordered) {
  best <- list(stat = -Inf, df = -Inf, p = -1); at <- NULL
  for (pr in pairs_of(length(groups), ordered)) {
    r <- test_groups(tab, groups[c(pr[2], pr[1])], kind)
    if (less_significant(r, best)) { best <- r; at <- pr }
  }
  list(at = at, p = best$p)
}
merge_at <- function(groups, at) {  # the later group joins the earlier
  groups[[at[2]]] <- sort(c(groups[[at[2]]], groups[[at[1]]]))
  groups[-at[1]]
}
size_of <- function(tab, g) sum(tab[, g + 1])

merge_small <- function(tab, groups, kind, ordered, alg, minsize) {
  while (length(groups) >= 3) {
    sizes <- sapply(groups, function(g) size_of(tab, g))
    s <- which.min(sizes)
    if (sizes[s] >= minsize) break
    best <- -1; at <- NULL
    if (!ordered) {
      for (t in seq_along(groups)) if (t != s) {
        p <- test_groups(tab, groups[c(t, s)], kind)$p
        if (cmp(p, best) == 1) { best <- p; at <- c(max(t, s), min(t, s)) }
      }
    } else {
      cands <- if (alg == 0) which(sizes < minsize) else s
      for (c in cands) for (nb in c(c - 1, c + 1)) if (nb >= 1 && nb <= length(groups)) {
        p <- test_groups(tab, groups[c(nb, c)], kind)$p
        if (p > best) { best <- p; at <- c(max(nb, c), min(nb, c)) }
      }
    }
    groups <- merge_at(groups, at)
  }
  groups
}

# The missing category floats on an ordered predictor: once the other groups are settled it
# joins the group it resembles most (the greatest p-value of the pair; ties keep the earlier)
# when the grouping then tests more significant; otherwise it stays a group of its own.
merge_missing <- function(tab, groups, float, kind) {
  if (length(groups) + 1 < 3) return(c(groups, list(float)))
  base <- test_groups(tab, c(groups, list(float)), kind)
  win <- 0; best <- NULL
  for (t in seq_along(groups)) {
    r <- test_groups(tab, list(groups[[t]], float), kind)
    more <- is.null(best) || {
      c <- cmp(r$p, best$p)
      if (c != 0) c > 0 else { c <- cmp(r$stat, best$stat); if (c != 0) c < 0 else cmp(r$df, best$df) > 0 }
    }
    if (more) { best <- r; win <- t }
  }
  joined <- groups
  joined[[win]] <- sort(c(joined[[win]], float))
  if (less_significant(base, test_groups(tab, joined, kind))) joined else c(groups, list(float))
}

# The re-split of the freshly merged group at position d (3 to 15 initial categories): the two
# sides (every cut of an ordered predictor; every partition of a nominal one, the first member
# on side 1, masks in increasing order) tested alone, the strictly smallest p-value q kept.
# Kass splits when x (the merge-split level) > q or q equals x within the tolerance; the
# exhaustive variant when q > x + 1e-10 and x < 1 (x the p-value of the merged pair). The two
# parts take the group's place, groups ordered by their smallest code.
resplit <- function(tab, groups, d, kind, ordered, alg, x) {
  m <- groups[[d]]
  k <- length(m)
  if (k < 3 || k > 15) return(groups)
  best <- Inf; parts <- NULL
  if (ordered) {
    for (i in 2:k) {
      q <- test_groups(tab, list(m[1:(i - 1)], m[i:k]), kind)$p
      if (q < best) { best <- q; parts <- list(m[1:(i - 1)], m[i:k]) }
    }
  } else {
    for (v in (2^(k - 1)):(2^k - 2)) {
      one <- (v %/% 2^((k - 1):0)) %% 2 == 1
      q <- test_groups(tab, list(m[!one], m[one]), kind)$p
      if (q < best) { best <- q; parts <- list(m[one], m[!one]) }
    }
  }
  accept <- if (alg == 1) best > x + 1e-10 && x < 1 else x > best || cmp(best, x) == 0
  if (!accept) return(groups)
  out <- c(groups[-d], parts)
  out[order(sapply(out, min))]
}

# miss: the last column is the missing category. It takes part in the pairs and the small-
# category merging of a nominal predictor; on an ordered one it stays out of both and floats.
# sm: the merge-split level of Kass's re-splits (NULL: no re-splits); they are tried only while
# the predictor has fewer than 30 (nominal) or 64 (ordered) categories to merge.
grow <- function(tab, alg, kind, ordered, minsize, alpha, miss = FALSE, sm = NULL) {
  c <- ncol(tab)
  groups <- as.list(0:(c - 1))
  float <- NULL
  if (miss && ordered) { float <- groups[[c]]; groups <- groups[-c] }
  # Nothing to merge among fewer than two categories (the floating one aside): no split.
  if (length(groups) <= 1) return(list(map = 0:(c - 1), res = c(-1, -1, -1, -1)))
  splits <- !is.null(sm) && length(groups) < (if (ordered) 64 else 30)
  if (alg == 0) {
    turn <- 0
    while (length(groups) >= 3 && turn < 100) {
      turn <- turn + 1
      f <- most_similar(tab, groups, kind, ordered)
      if (f$p < alpha) break
      groups <- merge_at(groups, f$at)
      if (splits) groups <- resplit(tab, groups, f$at[2], kind, ordered, alg, sm)
    }
  } else {
    work <- groups
    best <- test_groups(tab, work, kind); saved <- groups
    while (length(work) >= 3 && best$p >= 0) {
      f <- most_similar(tab, work, kind, ordered)
      work <- merge_at(work, f$at)
      if (splits) work <- resplit(tab, work, f$at[2], kind, ordered, alg, f$p)
      stage <- test_groups(tab, work, kind)
      if (less_significant(best, stage)) { best <- stage; saved <- work }
    }
    groups <- saved
  }
  groups <- merge_small(tab, groups, kind, ordered, alg, minsize)
  if (!is.null(float)) groups <- merge_missing(tab, groups, float, kind)
  map <- integer(c)
  for (g in groups) map[g + 1] <- min(g)
  sizes <- sapply(groups, function(g) size_of(tab, g))
  res <- if (length(groups) >= 2 && min(sizes) >= minsize) {
    r <- test_groups(tab, groups, kind)
    c(r$stat, r$df, r$p, bonf(alg, ordered, length(groups), c, r$p, miss))
  } else c(-1, -1, -1, -1)
  list(map = map, res = res)
}

# Run as a script (not sourced by chaid_oracle.R): the merge cases.
if (sys.nframe() == 0L) {
cat("# made by tools/refgen/chaid_merge_oracle.R; do not edit.\n")
emit <- function(id, tab, ordered, minsizes, alphas) {
  for (k in seq_len(nrow(tab))) for (v in seq_len(ncol(tab)))
    cat("t", id, k - 1, v - 1, num(tab[k, v]), "\n")
  for (alg in 0:1) for (kind in 0:1) for (ms in minsizes) for (a in alphas) {
    out <- grow(tab, alg, kind, ordered, ms, a)
    cat("g", id, alg, kind, ms, num(a), out$map, "\n")
    cat("r", id, alg, kind, ms, num(a), sapply(out$res, num), "\n")
  }
}

# Case 0: Titanic, survival by class (nominal, 4 categories), counts summed over the rest.
emit(0, unclass(apply(Titanic, c(4, 1), sum)), FALSE, c(0), c(0.05))
# Case 1: housing, satisfaction by type (nominal, 4 categories), frequency weights.
emit(1, unclass(xtabs(Freq ~ Sat + Type, data = housing)), FALSE, c(0, 300), c(0.05))
# Case 2 and 3: a generated 3-class table over 9 categories with similar neighbours, once as a
# nominal and once as an ordinal predictor; minimum child sizes 0, 20 and 50.
set.seed(20261217)
probs <- rbind(c(.6, .3, .1), c(.58, .32, .1), c(.3, .4, .3), c(.32, .38, .3), c(.1, .3, .6),
               c(.6, .3, .1), c(.12, .28, .6), c(.45, .35, .2), c(.3, .4, .3))
sizes <- c(120, 90, 15, 200, 60, 35, 150, 18, 80)
tab <- sapply(1:9, function(v) as.vector(rmultinom(1, sizes[v], probs[v, ])))
emit(2, tab, FALSE, c(0, 20, 50), c(0.05, 0.5))
emit(3, tab, TRUE, c(0, 20, 50), c(0.05, 0.5))
}
