#!/usr/bin/env Rscript
# Grows QUEST trees to depth 3 by Loh and Shih's steps, written out here from the published
# description: per node, the one-way ANOVA F of each ordered predictor with the Bonferroni
# multiplier K; when nothing is significant at alpha = 0.05, Levene's F (the ANOVA of the
# absolute deviations from the class means) with 2K - K_nominal; a node whose best adjusted
# p-value exceeds alpha is not split. The cut: two superclasses (two classes fixed, else
# two-means of the class means from the smallest and largest, ten turns, ties to the first),
# the meeting point of their prior-weighted normal densities (the quadratic's root nearer the
# first superclass's mean, by polyroot), moved to the midpoint of the means when outside
# [min, max) of the node's values. Priors are the root's class proportions, so a class's
# weight in a node is its share of the whole sample.
# Writes trees/questgrow/tests/data/quest_oracle_r.txt: per fixture, one line per node in
# prefix order: tag, path code (1, then a digit per child position), size, split predictor
# (-1 for a leaf), cut point, adjusted p-value, then the class counts.
args <- commandArgs(trailingOnly = TRUE)
root <- if (length(args) > 0) args[1] else "."
out <- file.path(root, "trees/questgrow/tests/data/quest_oracle_r.txt")
alpha <- 0.05
maxDepth <- 3

ftest <- function(x, g) {
  g <- factor(g)
  groups <- nlevels(droplevels(g))
  if (groups < 2) return(NULL)
  a <- anova(lm(x ~ droplevels(g)))
  between <- a[1, "Mean Sq"]; within <- a[2, "Mean Sq"]
  if (abs(between) < 1e-10) between <- 0
  if (abs(within) < 1e-10) within <- 0
  f <- if (within > 0) between / within else if (between > 0) Inf else NA
  if (is.na(f)) return(NULL)
  p <- if (is.infinite(f)) 0 else 1 - pf(f, a[1, "Df"], a[2, "Df"])
  list(f = f, p = p)
}

cluster2 <- function(means) {
  c0 <- min(means); c1 <- max(means)
  s <- integer(length(means))
  for (turn in 1:10) {
    s <- ifelse(abs(c0 - means) > abs(c1 - means), 1L, 0L)
    if (any(s == 0)) c0 <- mean(means[s == 0])
    if (any(s == 1)) c1 <- mean(means[s == 1])
  }
  s
}

cutPoint <- function(x, y, classes, N) {
  k <- max(y) + 1
  w <- sapply(0:(k - 1), function(c) sum(y == c))
  m <- sapply(0:(k - 1), function(c) if (w[c + 1] > 0) mean(x[y == c]) else 0)
  if (k == 2) {
    sc <- c(0L, 1L)
  } else {
    sc <- integer(k)
    present <- m != 0
    sc[present] <- cluster2(m[present])
  }
  sup <- sc[y + 1]
  n0 <- sum(sup == 0); n1 <- sum(sup == 1)
  m0 <- if (n0 > 0) mean(x[sup == 0]) else 0
  m1 <- if (n1 > 0) mean(x[sup == 1]) else 0
  v0 <- if (n0 > 1) var(x[sup == 0]) else 0
  v1 <- if (n1 > 1) var(x[sup == 1]) else 0
  pi <- sapply(0:(classes - 1), function(c) sum(y == c) / N)
  p0 <- sum(pi[sc[seq_len(min(k, classes))] == 0]) / sum(pi)
  p1 <- 1 - p0
  adjust <- function(s) if (s < min(x) || s >= max(x)) (m0 + m1) / 2 else s
  a <- v0 - v1
  if (a == 0) {
    if (m0 == m1) return(m0)
    if (p0 > 0 && p1 > 0) return(adjust((m0 + m1) / 2 - log(p0 / p1) * v0 / (m0 - m1)))
    return((m0 + m1) / 2)
  }
  if (v0 == 0 && v1 > 0) return(if (m1 > m0) m0 else (m0 + m1) / 2)
  if (v1 == 0) return(if (v0 > 0 && m0 > m1) m1 else (m0 + m1) / 2)
  b <- 2 * (m0 * v1 - m1 * v0)
  cc <- m1^2 * v0 - m0^2 * v1 + v0 * v1 * log(p0^2 * v1 / (p1^2 * v0))
  if (4 * a * cc > b^2) return((m0 + m1) / 2)
  r <- Re(polyroot(c(cc, b, a)))
  r1 <- (-b - sqrt(b^2 - 4 * a * cc)) / (2 * a)
  r2 <- (sqrt(b^2 - 4 * a * cc) - b) / (2 * a)
  # polyroot's roots, labelled as the two closed forms to keep r1 on a tie.
  r <- r[order(abs(r - r1))]
  s <- if (abs(r[2] - m0) < abs(r[1] - m0)) r[2] else r[1]
  adjust(s)
}

grow <- function(d, preds, classes, N, path, depth, lines, tag) {
  y <- d$y
  counts <- sapply(0:(classes - 1), function(c) sum(y == c))
  line <- function(var, cut, p) sprintf("%s %s %d %d %.17g %.17g %s", tag, path, nrow(d), var, cut, p,
                                        paste(counts, collapse = " "))
  K <- length(preds)
  if (depth >= maxDepth || sum(counts >= 1) < 2) return(c(lines, line(-1, 0, 1)))
  tests <- lapply(seq_len(K), function(j) ftest(d[[preds[j]]], y))
  adj <- sapply(tests, function(t) if (is.null(t)) Inf else min(1, t$p * K))
  f <- sapply(tests, function(t) if (is.null(t)) -Inf else t$f)
  best <- order(adj, -f, seq_len(K))[1]
  if (adj[best] > alpha) {
    for (j in seq_len(K)) {
      x <- d[[preds[j]]]
      z <- abs(x - ave(x, y))
      t <- ftest(z, y)
      if (is.null(t)) next
      lp <- min(1, t$p * 2 * K)
      if (lp <= alpha && lp < adj[j]) { adj[j] <- lp; f[j] <- t$f }
    }
    best <- order(adj, -f, seq_len(K))[1]
    if (adj[best] > alpha) return(c(lines, line(-1, 0, adj[best])))
  }
  x <- d[[preds[best]]]
  cut <- cutPoint(x, y, classes, N)
  lines <- c(lines, line(best - 1, cut, adj[best]))
  lines <- grow(d[x <= cut, , drop = FALSE], preds, classes, N, paste0(path, "0"), depth + 1, NULL, tag)
  lines2 <- grow(d[x > cut, , drop = FALSE], preds, classes, N, paste0(path, "1"), depth + 1, NULL, tag)
  c(line(best - 1, cut, adj[best]), lines, lines2)
}

fixture <- function(d, tag) {
  preds <- setdiff(names(d), "y")
  grow(d, preds, max(d$y) + 1, nrow(d), "1", 0, NULL, tag)
}

iris <- read.csv(file.path(root, "testdata/iris.csv"))
irisD <- data.frame(y = as.integer(factor(iris$Species)) - 1, iris[, 1:4])
kyph <- file.path(root, "testdata/kyphosis.csv")
if (!file.exists(kyph)) {
  k <- rpart::kyphosis
  write.csv(data.frame(Kyphosis = as.integer(k$Kyphosis == "present"), k[, 2:4]), kyph, row.names = FALSE)
}
k <- read.csv(kyph)
kyphD <- data.frame(y = k$Kyphosis, k[, 2:4])
writeLines(c(fixture(irisD, "iris"), fixture(kyphD, "kyph")), out)
