#!/usr/bin/Rscript
# CHAID trees grown from the published rules: every node tests each predictor's categories
# grouped by the merge rules of chaid_merge_oracle.R (Kass, or the exhaustive variant of Biggs,
# de Ville and Suen; Pearson or likelihood-ratio chi-square; Bonferroni-adjusted p-values) and
# splits on the predictor of smallest adjusted p-value (ties: larger statistic, then fewer
# degrees of freedom, then the earlier predictor) unless that p-value exceeds the split level.
# One child per group, groups in the order of their smallest category code. A node stops at
# depth 3, or when it holds one class only. The minimum child size is 1.
#
# Usage: Rscript tools/refgen/chaid_oracle.R > trees/chaidgrow/tests/data/chaid_tree_r.txt
#
# Lines: "d <target> <x0> <x1> <x2> <freq>" (the fixture: Titanic's 24 non-empty cells, target
# Survived, predictors Class, Sex, Age as level codes from 0, Freq as frequency weight);
# "n <alg> <kind> <node> <size> <count of class 0> <count of class 1>" for every node, prefix
# order; "s <alg> <kind> <node> <predictor> <statistic> <df> <p> <adjusted p> <child of each
# code of the predictor, -1 when absent>" for every split node. A node's number is 1 for the
# root and 10 x parent + child position + 1 below it. alg 0 Kass, 1 Biggs; kind 0 Pearson, 1
# likelihood ratio.
args <- commandArgs(FALSE)
here <- dirname(sub("^--file=", "", args[grep("^--file=", args)][1]))
source(file.path(here, "chaid_merge_oracle.R"))
num <- function(x) sprintf("%.17g", x)
cat("# made by tools/refgen/chaid_oracle.R; do not edit.\n")

d <- as.data.frame(Titanic)
d <- d[d$Freq > 0, ]
y <- as.integer(d$Survived) - 1
X <- cbind(as.integer(d$Class) - 1, as.integer(d$Sex) - 1, as.integer(d$Age) - 1)
f <- d$Freq
levels_of <- c(4, 2, 2)
for (i in seq_along(y)) cat("d", y[i], X[i, ], f[i], "\n")

split_level <- 0.05
merge_level <- 0.05
max_depth <- 3

grow_node <- function(rows, depth, code, alg, kind) {
  counts <- sapply(0:1, function(k) sum(f[rows][y[rows] == k]))
  cat("n", alg, kind, code, num(sum(counts)), num(counts), "\n")
  if (depth >= max_depth || sum(counts >= 1) < 2) return(invisible())
  best <- NULL
  for (j in 1:3) {
    cats <- sort(unique(X[rows, j]))
    if (length(cats) <= 1) next
    classes <- sort(unique(y[rows]))
    tab <- sapply(cats, function(v) sapply(classes, function(k) sum(f[rows][X[rows, j] == v & y[rows] == k])))
    tab <- matrix(tab, nrow = length(classes))
    out <- grow(tab, alg, kind, FALSE, 1, merge_level)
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
  cat("s", alg, kind, code, best$j - 1, sapply(best$res, num), child, "\n")
  for (k in seq_along(heads)) {
    sub <- rows[best$map[match(X[rows, best$j], best$cats)] == heads[k]]
    grow_node(sub, depth + 1, code * 10 + k, alg, kind)
  }
}

for (alg in 0:1) for (kind in 0:1) grow_node(seq_along(y), 0, 1, alg, kind)
