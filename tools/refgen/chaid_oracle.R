#!/usr/bin/Rscript
# CHAID trees grown from the published rules: every node tests each predictor's categories
# grouped by the merge rules of chaid_merge_oracle.R (Kass, or the exhaustive variant of Biggs,
# de Ville and Suen; Pearson or likelihood-ratio chi-square; Bonferroni-adjusted p-values) and
# splits on the predictor of smallest adjusted p-value (ties: larger statistic, then fewer
# degrees of freedom, then the earlier predictor) unless that p-value exceeds the split level.
# One child per group, groups in the order of their smallest category code; a predictor that
# shows at most one non-missing value in a node is not searched in that node's descendants. A
# node stops at depth 3 (unless the fixture says otherwise), when it holds one class only, or
# (scale target) when its target has no spread. The minimum child size is 1. Where the papers
# leave room, the choices are those of chaid_merge_oracle.R, with a missing category that takes
# part in a nominal predictor's merging and floats on an ordered one.
#
# Usage (from the project root):
#   Rscript tools/refgen/chaid_oracle.R > trees/chaidgrow/tests/data/chaid_tree_r.txt
#
# Fixtures (level codes from 0):
#   0: Titanic's 24 non-empty cells: target Survived; Class, Sex, Age nominal; Freq;
#   1: MASS::housing: ordinal target Sat (scores 1, 2, 3); Infl ordinal, Type and Cont nominal;
#      Freq;
#   2: MASS::birthwt: scale target bwt; race, smoke, ht, ui nominal, ptl and ftv ordinal;
#   3: a nominal predictor of 40 categories, merge level 0.95, one level (37 groups remain);
#   4: 3,000 generated records with missing values (-1) and case weights (below);
#   5: the records of 4 without case weights, one level, with re-splits of merged categories;
#   6: housing with case weights;
#   7: birthwt with case weights.
# The records go to testdata/chaid_<name>.csv (target, x0, x1, ..., freq[, case]; freq 1 for
# birthwt). Lines: "n <fixture> <alg> <kind> <node> <size> [<count of each class>]" for every node in prefix
# order; "s <fixture> <alg> <kind> <node> <predictor> <statistic> <df> <p> <adjusted p> <child
# of each code of the predictor, -1 when absent> <child of the missing values, -1 when none>"
# for every split node; "c <fixture> <alg> <kind> <predictor> ..." the same for every
# predictor at the root (-1 four times when it gives no split). A node's number is 1
# for the root and 10 x parent + child position + 1 below it. alg 0 Kass, 1 Biggs; kind 0
# Pearson, 1 likelihood ratio (the chi-square of a nominal target only).
args <- commandArgs(FALSE)
here <- dirname(sub("^--file=", "", args[grep("^--file=", args)][1]))
source(file.path(here, "chaid_merge_oracle.R"))
num <- function(x) sprintf("%.17g", x)
cat("# made by tools/refgen/chaid_oracle.R; do not edit.\n")

suppressMessages(library(MASS))
split_level <- 0.05

# target 0 nominal, 1 ordinal (scores), 2 scale; ordered: which predictors are ordered; a
# predictor value -1 is missing; w: case weights (none when NULL).
# sm: the merge-split level of re-splits (none when NULL); data: the fixture file to write
# into testdata/ (target, predictors, frequency weight, case weight when there is one).
run <- function(fx, y, X, f, levels_of, ordered, target, scores = NULL, max_depth = 3, merge_level = 0.05,
                w = NULL, sm = NULL, data = NULL) {
  if (!is.null(data)) {
    d <- data.frame(target = y, X, freq = f)
    names(d)[2:(ncol(X) + 1)] <- paste0("x", seq_len(ncol(X)) - 1)
    if (!is.null(w)) d$case <- w
    write.csv(d, file.path("testdata", data), row.names = FALSE, quote = FALSE)
  }
  classes_all <- sort(unique(y))
  test <- if (target == 0) NA else if (target == 1) 2 else 3
  # The grouping of predictor j in a node: NULL when it gives no split.
  search <- function(rows, j, alg, kind) {
    x <- X[rows, j]
    cats <- sort(unique(x[x >= 0]))
    miss <- any(x < 0)
    cols <- c(cats, if (miss) -1)
    if (length(cols) <= 1) return(NULL)
    # Table rows: the target classes, or for a scale target its distinct values (with case
    # weights: distinct pairs of value and case weight).
    key <- if (target == 2 && !is.null(w)) paste(y[rows], w[rows]) else y[rows]
    rowv <- if (target == 2 && !is.null(w)) unique(key) else sort(unique(key))
    cell <- function(wt) matrix(sapply(cols, function(v) sapply(rowv, function(k) sum(wt[x == v & key == k]))),
                                nrow = length(rowv))
    tab <- cell(f[rows])
    if (!is.null(w) && target != 2) attr(tab, "w") <- cell(f[rows] * w[rows])
    if (target == 1) attr(tab, "scores") <- scores[rowv + 1]
    if (target == 2) {
      at <- match(rowv, key)
      attr(tab, "y") <- y[rows][at]
      if (!is.null(w)) attr(tab, "cw") <- w[rows][at]
    }
    out <- grow(tab, alg, if (is.na(test)) kind else test, ordered[j], 1, merge_level, miss, sm)
    if (out$res[1] == -1) return(NULL)
    map <- cols[out$map + 1]
    heads <- sort(unique(map[map >= 0]))
    # Children: one per group in the order of its smallest code; a missing category left alone
    # gets the last child.
    child_of <- function(code) { m <- map[match(code, cols)]; if (m < 0) length(heads) else match(m, heads) - 1 }
    child <- rep(-1, levels_of[j] + 1)
    for (v in cats) child[v + 1] <- child_of(v)
    if (miss) child[levels_of[j] + 1] <- child_of(-1)
    list(j = j, res = out$res, child = child, n = length(heads) + (any(map < 0)))
  }
  # dead: predictors that showed at most one non-missing value in an ancestor; they are not
  # searched again below it.
  grow_node <- function(rows, depth, code, alg, kind, dead = integer(0)) {
    size <- sum(f[rows])
    if (target == 2) {
      cat("n", fx, alg, kind, code, num(size), "\n")
      yy <- rep(y[rows], f[rows])
      if (depth >= max_depth || length(yy) < 2 || sd(yy) < 1e-10) return(invisible())
    } else {
      counts <- sapply(classes_all, function(k) sum(f[rows][y[rows] == k]))
      cat("n", fx, alg, kind, code, num(size), num(counts), "\n")
      if (depth >= max_depth || sum(counts >= 1) < 2) return(invisible())
    }
    best <- NULL
    for (j in seq_len(ncol(X))) {
      cand <- if (j %in% dead) NULL else search(rows, j, alg, kind)
      if (depth == 0) {
        if (is.null(cand)) cat("c", fx, alg, kind, j - 1, -1, -1, -1, -1, "\n")
        else cat("c", fx, alg, kind, j - 1, sapply(cand$res, num), cand$child, "\n")
      }
      if (is.null(cand)) next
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
    cat("s", fx, alg, kind, code, best$j - 1, sapply(best$res, num), best$child, "\n")
    x <- X[rows, best$j]
    to <- best$child[ifelse(x < 0, levels_of[best$j] + 1, x + 1)]
    for (j in seq_len(ncol(X))) {
      v <- X[rows, j]
      if (length(unique(v[v >= 0])) <= 1) dead <- union(dead, j)
    }
    for (k in seq_len(best$n)) grow_node(rows[to == k - 1], depth + 1, code * 10 + k, alg, kind, dead)
  }
  kinds <- if (target == 0) 0:1 else 0
  for (alg in 0:1) for (kind in kinds) grow_node(seq_along(y), 0, 1, alg, kind)
}

d <- as.data.frame(Titanic)
d <- d[d$Freq > 0, ]
run(0, as.integer(d$Survived) - 1,
    cbind(as.integer(d$Class) - 1, as.integer(d$Sex) - 1, as.integer(d$Age) - 1),
    d$Freq, c(4, 2, 2), c(FALSE, FALSE, FALSE), 0, data = "chaid_titanic.csv")

h <- housing[housing$Freq > 0, ]
run(1, as.integer(h$Sat) - 1,
    cbind(as.integer(h$Infl) - 1, as.integer(h$Type) - 1, as.integer(h$Cont) - 1),
    h$Freq, c(3, 4, 2), c(TRUE, FALSE, FALSE), 1, scores = c(1, 2, 3), data = "chaid_housing.csv")

b <- birthwt
run(2, b$bwt, cbind(b$race - 1, b$smoke, b$ht, b$ui, b$ptl, b$ftv),
    rep(1, nrow(b)), c(3, 2, 2, 2, 4, 7), c(FALSE, FALSE, FALSE, FALSE, TRUE, TRUE), 2,
    data = "chaid_birthwt.csv")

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
run(3, cells[, 1], cbind(cells[, 2]), cells[, 3], 40, FALSE, 0, max_depth = 1, merge_level = 0.95,
    data = "chaid_40categories.csv")

# 3,000 generated records: 3 classes; x0 nominal with 15 categories (four hidden groups, so
# categories within a group are alike), x1 ordinal with 10 categories (three bands), each with
# about 6 % missing values (never both); frequency weights 1 to 3, case weights 0.5 to 2.
set.seed(20261218)
n <- 3000
x0 <- sample(0:14, n, replace = TRUE)
x1 <- sample(0:9, n, replace = TRUE)
m0 <- runif(n) < 0.06
m1 <- runif(n) < 0.06 & !m0
g0 <- c(1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4, 4)[x0 + 1]
g0[m0] <- 2
b1 <- c(1, 1, 1, 1, 2, 2, 2, 3, 3, 3)[x1 + 1]
b1[m1] <- 2
lp1 <- c(-0.6, 0, 0.3, 0.8)[g0] + c(-0.5, 0, 0.5)[b1]
lp2 <- c(0.4, 0, -0.3, 0.2)[g0]
pr <- cbind(1, exp(lp1), exp(lp2))
pr <- pr / rowSums(pr)
yg <- apply(pr, 1, function(p) sample(0:2, 1, prob = p))
x0[m0] <- -1
x1[m1] <- -1
fw <- sample(1:3, n, replace = TRUE)
cw <- sample(c(0.5, 0.75, 1, 1.25, 1.5, 2), n, replace = TRUE)
run(4, yg, cbind(x0, x1), fw, c(15, 10), c(FALSE, TRUE), 0, w = cw, data = "chaid_generated.csv")
# The same records without their case weights, merged at level 0.01 with re-splits at
# merge-split level 0.05, one level (records not repeated).
run(5, yg, cbind(x0, x1), fw, c(15, 10), c(FALSE, TRUE), 0, max_depth = 1, merge_level = 0.01, sm = 0.05)

# housing again with case weights 0.5 to 2 drawn per cell: the row-effects tests on weighted
# expected counts.
set.seed(20261219)
hw <- sample(c(0.5, 0.75, 1, 1.25, 1.5, 2), nrow(h), replace = TRUE)
run(6, as.integer(h$Sat) - 1,
    cbind(as.integer(h$Infl) - 1, as.integer(h$Type) - 1, as.integer(h$Cont) - 1),
    h$Freq, c(3, 4, 2), c(TRUE, FALSE, FALSE), 1, scores = c(1, 2, 3), w = hw, data = "chaid_housing_weighted.csv")

# birthwt again with case weights 0.5 to 2: weighted F tests.
set.seed(20261220)
bw <- sample(c(0.5, 0.75, 1, 1.25, 1.5, 2), nrow(b), replace = TRUE)
run(7, b$bwt, cbind(b$race - 1, b$smoke, b$ht, b$ui, b$ptl, b$ftv),
    rep(1, nrow(b)), c(3, 2, 2, 2, 4, 7), c(FALSE, FALSE, FALSE, FALSE, TRUE, TRUE), 2, w = bw,
    data = "chaid_birthwt_weighted.csv")
