#!/usr/bin/Rscript
# CHAID trees grown from the published rules: every node tests each predictor's categories
# grouped by the merge rules of chaid_merge_oracle.R (Kass, or the exhaustive variant of Biggs,
# de Ville and Suen; Pearson or likelihood-ratio chi-square; Bonferroni-adjusted p-values) and
# splits on the predictor of smallest adjusted p-value (ties: larger statistic, then fewer
# degrees of freedom, then the earlier predictor) unless that p-value exceeds the split level.
# One child per group, groups in the order of their smallest category code. A node stops at
# depth 3 (unless the fixture says otherwise), when it holds one class only, or (scale target) when its target has no spread. The minimum child size is 1.
#
# Usage: Rscript tools/refgen/chaid_oracle.R > trees/chaidgrow/tests/data/chaid_tree_r.txt
#
# Fixtures (level codes from 0):
#   0: Titanic's 24 non-empty cells: target Survived; Class, Sex, Age nominal; Freq;
#   1: MASS::housing: ordinal target Sat (scores 1, 2, 3); Infl ordinal, Type and Cont nominal;
#      Freq;
#   2: MASS::birthwt: scale target bwt; race, smoke, ht, ui nominal, ptl and ftv ordinal;
#   3: a nominal predictor of 40 categories, merge level 0.95, one level (37 groups remain).
# Lines: "d <fixture> <target> <x...> <freq>" (the records; freq 1 for birthwt);
# "n <fixture> <alg> <kind> <node> <size> [<count of each class>]" for every node in prefix
# order; "s <fixture> <alg> <kind> <node> <predictor> <statistic> <df> <p> <adjusted p> <child
# of each code of the predictor, -1 when absent>" for every split node. A node's number is 1
# for the root and 10 x parent + child position + 1 below it. alg 0 Kass, 1 Biggs; kind 0
# Pearson, 1 likelihood ratio (the chi-square of a nominal target only).
args <- commandArgs(FALSE)
here <- dirname(sub("^--file=", "", args[grep("^--file=", args)][1]))
source(file.path(here, "chaid_merge_oracle.R"))
num <- function(x) sprintf("%.17g", x)
cat("# made by tools/refgen/chaid_oracle.R; do not edit.\n")

suppressMessages(library(MASS))
split_level <- 0.05

# target 0 nominal, 1 ordinal (scores), 2 scale; ordered: which predictors are ordered.
run <- function(fx, y, X, f, levels_of, ordered, target, scores = NULL, max_depth = 3, merge_level = 0.05) {
  for (i in seq_along(y)) cat("d", fx, num(y[i]), X[i, ], f[i], "\n")
  classes_all <- sort(unique(y))
  grow_node <- function(rows, depth, code, alg, kind) {
    size <- sum(f[rows])
    if (target == 2) {
      cat("n", fx, alg, kind, code, num(size), "\n")
      w <- rep(y[rows], f[rows])
      if (depth >= max_depth || length(w) < 2 || sd(w) < 1e-10) return(invisible())
    } else {
      counts <- sapply(classes_all, function(k) sum(f[rows][y[rows] == k]))
      cat("n", fx, alg, kind, code, num(size), num(counts), "\n")
      if (depth >= max_depth || sum(counts >= 1) < 2) return(invisible())
    }
    test <- if (target == 0) kind else if (target == 1) 2 else 3
    best <- NULL
    for (j in seq_len(ncol(X))) {
      cats <- sort(unique(X[rows, j]))
      if (length(cats) <= 1) next
      rowv <- sort(unique(y[rows]))
      tab <- sapply(cats, function(v) sapply(rowv, function(k) sum(f[rows][X[rows, j] == v & y[rows] == k])))
      tab <- matrix(tab, nrow = length(rowv))
      if (target == 1) attr(tab, "scores") <- scores[rowv + 1]
      if (target == 2) attr(tab, "y") <- rowv
      out <- grow(tab, alg, test, ordered[j], 1, merge_level)
      if (out$res[1] == -1) next
      cand <- list(j = j, cats = cats, map = cats[out$map + 1], res = out$res)
      better <- is.null(best) || {
        c <- cmp(cand$res[4], best$res[4])
        if (c != 0) c < 0 else {
          c <- cmp(cand$res[1], best$res[1])
          if (c != 0) c > 0 else cmp(cand$res[2], best$res[2]) < 0
        }
      }
      if (better) best <- cand
    }
    if (is.null(best) || best$res[4] > split_level) return(invisible())
    heads <- sort(unique(best$map))
    child <- rep(-1, levels_of[best$j])
    for (i in seq_along(best$cats)) child[best$cats[i] + 1] <- match(best$map[i], heads) - 1
    cat("s", fx, alg, kind, code, best$j - 1, sapply(best$res, num), child, "\n")
    for (k in seq_along(heads)) {
      sub <- rows[best$map[match(X[rows, best$j], best$cats)] == heads[k]]
      grow_node(sub, depth + 1, code * 10 + k, alg, kind)
    }
  }
  kinds <- if (target == 0) 0:1 else 0
  for (alg in 0:1) for (kind in kinds) grow_node(seq_along(y), 0, 1, alg, kind)
}

d <- as.data.frame(Titanic)
d <- d[d$Freq > 0, ]
run(0, as.integer(d$Survived) - 1,
    cbind(as.integer(d$Class) - 1, as.integer(d$Sex) - 1, as.integer(d$Age) - 1),
    d$Freq, c(4, 2, 2), c(FALSE, FALSE, FALSE), 0)

h <- housing[housing$Freq > 0, ]
run(1, as.integer(h$Sat) - 1,
    cbind(as.integer(h$Infl) - 1, as.integer(h$Type) - 1, as.integer(h$Cont) - 1),
    h$Freq, c(3, 4, 2), c(TRUE, FALSE, FALSE), 1, scores = c(1, 2, 3))

b <- birthwt
run(2, b$bwt, cbind(b$race - 1, b$smoke, b$ht, b$ui, b$ptl, b$ftv),
    rep(1, nrow(b)), c(3, 2, 2, 2, 4, 7), c(FALSE, FALSE, FALSE, FALSE, TRUE, TRUE), 2)

# 40 categories of 400 records over 3 classes, the shares of classes 0 and 1 on a grid of step
# 0.025 (0.2 to 0.35 and 0.2 to 0.325), so that every two categories differ a little; categories
# 10, 20 and 30 repeat categories 9, 19 and 29 exactly. Merge level 0.95: only the repeated
# pairs merge, leaving 37 groups. One level.
grid <- expand.grid(a = 0.2 + 0.025 * (0:6), b = 0.2 + 0.025 * (0:5))[1:40, ]
grid[c(11, 21, 31), ] <- grid[c(10, 20, 30), ]
cells <- do.call(rbind, lapply(0:39, function(v) {
  a <- round(400 * grid$a[v + 1]); b <- round(400 * grid$b[v + 1])
  rbind(c(0, v, a), c(1, v, b), c(2, v, 400 - a - b))
}))
run(3, cells[, 1], cbind(cells[, 2]), cells[, 3], 40, FALSE, 0, max_depth = 1, merge_level = 0.95)
