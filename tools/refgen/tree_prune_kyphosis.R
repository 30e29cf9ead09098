#!/usr/bin/env Rscript
# Cost-complexity pruning of rpart's kyphosis tree grown on the odd rows (cp = 0, minsplit = 2,
# minbucket = 1, xval = 0, no surrogates), the even rows as test sample, by the pruning rules
# alone: splits that lower the risk by no more than 1e-10 go first (learning risks, or test
# risks with a test sample); then the weakest-link sequence cutting one node at a time (the
# walk goes to child 0 when its smallest complexity equals the tree's exactly); then the
# subtree with the minimum risk (the smaller on ties) or, with factor m, the smallest within
# m binomial standard errors sqrt(R (1 - R) / N). A node's risk is its misclassified share of
# the sample, with the node's learning prediction for test records.
# Writes trees/treecache/tests/data/prune_kyphosis.txt:
#   split,<path>,<predictor index from 0>,<cut>,<1 when values above the cut go to child 0>
#   prune,<minimum-risk flag>,<factor m>,<1 with the test sample>,<leaves kept>
suppressPackageStartupMessages(library(rpart))
k <- read.csv("testdata/kyphosis.csv")
odd <- k[seq(1, nrow(k), by = 2), ]
even <- k[seq(2, nrow(k), by = 2), ]
control <- rpart.control(cp = 0, minsplit = 2, minbucket = 1, xval = 0, maxsurrogate = 0)
fit <- rpart(factor(Kyphosis) ~ Age + Number + Start, data = odd, method = "class", control = control)
ff <- fit$frame
nums <- as.integer(rownames(ff))
N <- nrow(odd)
risk <- setNames(ff$dev / N, nums)
pred <- setNames(ff$yval - 1, nums)
kids <- function(n) if (ff$var[match(n, nums)] == "<leaf>" || !(2 * n) %in% alive) c() else c(2 * n, 2 * n + 1)
alive <- nums
# test risks: even rows dropped through the full tree, per node
leafOf <- nums[rpart:::pred.rpart(fit, rpart:::rpart.matrix(even))]
path_nodes <- function(l) { out <- c(); while (l >= 1) { out <- c(out, l); l <- l %/% 2 }; out }
tmis <- setNames(rep(0, length(nums)), nums)
for (r in seq_len(nrow(even))) for (n in path_nodes(leafOf[r])) {
  tmis[as.character(n)] <- tmis[as.character(n)] + (pred[as.character(n)] != even$Kyphosis[r])
}
trisk <- tmis / nrow(even)

ch <- function(n) as.character(n)
kids_of <- function(n, alive) { k2 <- c(2 * n, 2 * n + 1); if (all(k2 %in% alive)) k2 else c() }
subtree <- function(n, alive) { out <- n; for (c in kids_of(n, alive)) out <- c(out, subtree(c, alive)); out }
useless <- function(r) {
  alive <- nums
  rec <- function(n) {
    R <- r[ch(n)]
    kk <- kids_of(n, alive)
    if (length(kk) == 0) return(R)
    a <- rec(kk[1]); b <- rec(kk[2])
    if (a < 0 || b < 0) return(-1)
    if (a + b + 1e-10 >= R) { alive <<- setdiff(alive, setdiff(subtree(n, alive), n)); return(R) }
    -1
  }
  rec(1)
  alive
}
select <- function(alive, minrisk, m, test) {
  nr <- risk; br <- risk; lv <- setNames(rep(1, length(nums)), nums); mc <- setNames(rep(Inf, length(nums)), nums)
  rk <- setNames(rep(-1, length(nums)), nums)
  gg <- function(n) if (lv[ch(n)] == 1) Inf else max(0, (nr[ch(n)] - br[ch(n)]) / (lv[ch(n)] - 1))
  combine <- function(n) {
    kk <- c(2 * n, 2 * n + 1)
    lv[ch(n)] <<- sum(lv[ch(kk)]); br[ch(n)] <<- sum(br[ch(kk)])
    mc[ch(n)] <<- min(mc[ch(kk[1])], mc[ch(kk[2])], gg(n))
  }
  setup <- function(n, rr) {
    nr[ch(n)] <<- rr[ch(n)]; br[ch(n)] <<- rr[ch(n)]; lv[ch(n)] <<- 1; mc[ch(n)] <<- Inf; rk[ch(n)] <<- -1
    kk <- kids_of(n, alive)
    if (length(kk) == 0) return()
    setup(kk[1], rr); setup(kk[2], rr); combine(n)
  }
  update <- function(n, kk) {
    lv[ch(n)] <<- 1; br[ch(n)] <<- nr[ch(n)]; mc[ch(n)] <<- Inf; rk[ch(n)] <<- kk
    p <- n %/% 2
    while (p >= 1) { combine(p); p <- p %/% 2 }
  }
  setup(1, risk)
  seq_br <- c(); seq_lv <- c(); cuts <- c(); kk <- 1
  repeat {
    seq_br <- c(seq_br, br["1"]); seq_lv <- c(seq_lv, lv["1"])
    alpha <- gg(1); minimum <- mc["1"]; n <- 1
    repeat {
      if (alpha <= 1e-10) break
      if (alpha - minimum <= max(minimum, alpha) * 1e-10) break
      k2 <- kids_of(n, alive)
      if (length(k2) == 0 || lv[ch(n)] == 1) break
      n <- if (mc[ch(k2[1])] == minimum) k2[1] else k2[2]
      alpha <- gg(n)
    }
    cuts <- c(cuts, n); update(n, kk); kk <- kk + 1
    if (lv["1"] == 1) break
  }
  seq_br <- c(seq_br, br["1"]); seq_lv <- c(seq_lv, lv["1"])
  leaves_after <- function(h) {  # leaves of the tree with cuts 1..h applied
    cut <- if (h > 0) cuts[1:h] else c()
    count <- 0
    walk <- function(n) { k2 <- kids_of(n, alive); if (length(k2) == 0 || n %in% cut) count <<- count + 1 else { walk(k2[1]); walk(k2[2]) } }
    walk(1); count
  }
  se_of <- function(h, rr, NN) {  # binomial form: R (1 - R) / N from the leaves' risks
    cut <- if (h > 0) cuts[1:h] else c()
    total <- 0
    walk <- function(n) { k2 <- kids_of(n, alive); if (length(k2) == 0 || n %in% cut) total <<- total + rr[ch(n)] else { walk(k2[1]); walk(k2[2]) } }
    walk(1); sqrt(max(0, (total - total^2) / NN))
  }
  if (!test) {
    r0 <- seq_br[1]; c0 <- 0
    i <- 2
    while (i <= length(seq_br) && seq_br[i] <= r0) { c0 <- i - 1; i <- i + 1 }
    h <- c0
    if (!minrisk) {
      thr <- r0 + m * se_of(c0, risk, N)
      h <- max(which(seq_br[(c0 + 1):length(seq_br)] <= thr)) + c0 - 1
    }
  } else {
    setup(1, trisk)
    best <- br["1"]; h <- 0; lst <- br["1"]
    for (i in seq_along(cuts)) { update(cuts[i], i); d <- br["1"]; lst <- c(lst, d); if (d <= best) { best <- d; h <- i } }
    if (!minrisk) {
      thr <- best + m * se_of(h, trisk, nrow(even))
      h <- max(which(lst[(h + 1):length(lst)] <= thr)) + h - 1
    }
  }
  leaves_after(h)
}
path_of <- function(num) {
  bits <- c()
  while (num > 1) {
    bits <- c(num %% 2, bits)
    num <- num %/% 2
  }
  paste(bits, collapse = ".")
}
lines <- c()
internal <- which(ff$var != "<leaf>")
rows <- cumsum(c(1, ff$ncompete[internal] + ff$nsurrogate[internal] + 1))
for (j in seq_along(internal)) {
  i <- internal[j]
  s <- fit$splits[rows[j], , drop = FALSE]
  lines <- c(lines, sprintf("split,%s,%d,%.17g,%d", path_of(nums[i]),
                            match(rownames(fit$splits)[rows[j]], c("Age", "Number", "Start")) - 1,
                            s[1, "index"], as.integer(s[1, "ncat"] > 0)))
}
for (sc in list(c(TRUE, 0, FALSE), c(FALSE, 1, FALSE), c(TRUE, 0, TRUE), c(FALSE, 1, TRUE))) {
  test <- as.logical(sc[3])
  alive <- useless(if (test) trisk else risk)
  lines <- c(lines, sprintf("prune,%d,%g,%d,%d", as.integer(sc[1]), sc[2], as.integer(test),
                            select(alive, as.logical(sc[1]), sc[2], test)))
}
writeLines(lines, "trees/treecache/tests/data/prune_kyphosis.txt")
