#!/usr/bin/env Rscript
# Two rpart trees grown to the end (cp = 0, minsplit = 2, minbucket = 1, xval = 0, no
# surrogates), written so that a test grower can replay their splits and check its node table
# and its cost-complexity sequence against rpart's.
#
# testdata/kyphosis.csv: rpart's kyphosis data, Kyphosis coded 0 (absent) and 1 (present).
# trees/treecache/tests/data/rpart_kyphosis.txt: rpart(Kyphosis ~ Age + Number + Start,
#   method = "class"); trees/treecache/tests/data/rpart_mtcars.txt: rpart(mpg ~ ., mtcars,
#   method = "anova") on testdata/mtcars.csv (predictors in the file's column order).
# Lines, comma separated, numbers with 17 significant digits:
#   split,<path>,<predictor index from 0>,<cut>,<1 when values above the cut go to child 0>
#   node,<path>,<n>,<yval (class code from 0, or mean)>,<dev>
#   cp,<CP>,<nsplit>,<rel error>
# rpart_kyphosis_cp03.txt: the kyphosis tree pruned with cp = 0.03 (prune.rpart), in the same
# form, followed by the test sample of the even rows (2, 4, ..., 80) dropped through it: per node its class counts, and the test risk (misclassified share, the
# learning prediction of each leaf) with its binomial standard error sqrt(R (1 - R) / N):
#   test,<path>,<count of class 0>,<count of class 1>
#   testrisk,<risk>,<standard error>
# and the gains table of its leaves for the class "present" (empirical priors: a leaf's score is
# its share of "present", its index the score over the root's), rows by descending score and
# then descending size, and the cumulative table over those rows:
#   gains,<path>,<n>,<count present>,<score>,<index>
#   cumgains,<n>,<count present>,<share of all present>,<score>,<index>
# Also the gains of the even rows (test sample) in the rows' training order (code 4 the test
# share of "present", NA for a leaf without test records; index against the test root's 8/40):
#   testgains,<path>,<test n>,<test count present>,<score>,<index>
# The percentile table (increment 10) over the rows by node: for percentile i the cases
# t = i / 10 * 81, the rows before the one holding t consumed whole, the score the mean of the
# consumed scores weighted by size fractions moved to the holding row's score by its share:
#   pctgains,<cases rounded>,<count present>,<share of all present>,<score>,<index>
# By average profit with revenues 10 / 30 and expenses 2 / 5 for absent / present (a leaf's
# profit and expense are the class shares times the class's profit and expense):
#   profitgains,<path>,<n>,<profit>,<index>,<expense>
# rpart_mtcars.txt ends with the gains by mean of its leaves, by descending mean then size:
#   meangains,<path>,<n>,<mean>,<index>
# trees/treecache/tests/data/kyphosis_cp03_dump.txt: the text dump of that tree (grown on every
# record, test sample the even rows, splits without statistics, missing values to child 0)
# written from the layout rules with C's %g for every number.
# A node path is the child positions from the root joined by "." (root ""); rpart's node
# number 2k is child 0 of node k and 2k + 1 its child 1.
suppressPackageStartupMessages(library(rpart))

path_of <- function(num) {
  bits <- c()
  while (num > 1) {
    bits <- c(num %% 2, bits)
    num <- num %/% 2
  }
  paste(bits, collapse = ".")
}

write_tree <- function(fit, predictors, class_tree, file) {
  ff <- fit$frame
  nums <- as.integer(rownames(ff))
  lines <- c()
  internal <- which(ff$var != "<leaf>")
  rows <- cumsum(c(1, ff$ncompete[internal] + ff$nsurrogate[internal] + 1))
  for (j in seq_along(internal)) {
    i <- internal[j]
    s <- fit$splits[rows[j], , drop = FALSE]
    var <- rownames(fit$splits)[rows[j]]
    stopifnot(var == as.character(ff$var[i]))
    lines <- c(lines, sprintf("split,%s,%d,%.17g,%d", path_of(nums[i]), match(var, predictors) - 1,
                              s[1, "index"], as.integer(s[1, "ncat"] > 0)))
  }
  for (i in seq_len(nrow(ff))) {
    yval <- if (class_tree) ff$yval[i] - 1 else ff$yval[i]
    lines <- c(lines, sprintf("node,%s,%d,%.17g,%.17g", path_of(nums[i]), ff$n[i], yval, ff$dev[i]))
  }
  cp <- fit$cptable
  for (i in seq_len(nrow(cp))) {
    lines <- c(lines, sprintf("cp,%.17g,%d,%.17g", cp[i, "CP"], as.integer(cp[i, "nsplit"]), cp[i, "rel error"]))
  }
  writeLines(lines, file)
}

control <- rpart.control(cp = 0, minsplit = 2, minbucket = 1, xval = 0, maxsurrogate = 0)

k <- kyphosis
k$Kyphosis <- as.integer(k$Kyphosis == "present")
write.csv(k[, c("Kyphosis", "Age", "Number", "Start")], "testdata/kyphosis.csv", row.names = FALSE)
fit <- rpart(factor(Kyphosis) ~ Age + Number + Start, data = k, method = "class", control = control)
write_tree(fit, c("Age", "Number", "Start"), TRUE, "trees/treecache/tests/data/rpart_kyphosis.txt")
pruned <- prune(fit, cp = 0.03)
file <- "trees/treecache/tests/data/rpart_kyphosis_cp03.txt"
write_tree(pruned, c("Age", "Number", "Start"), TRUE, file)
lines_tree <- readLines(file)
fit <- pruned
even <- k[seq(2, nrow(k), by = 2), ]
nums <- as.integer(rownames(fit$frame))
leaf <- nums[rpart:::pred.rpart(fit, rpart:::rpart.matrix(even))]
lines <- c()
for (num in nums) {
  inside <- sapply(leaf, function(l) { while (l > num) l <- l %/% 2; l == num })
  lines <- c(lines, sprintf("test,%s,%d,%d", path_of(num), sum(even$Kyphosis[inside] == 0),
                            sum(even$Kyphosis[inside] == 1)))
}
predicted <- fit$frame$yval[match(leaf, nums)] - 1
r <- mean(predicted != even$Kyphosis)
lines <- c(lines, sprintf("testrisk,%.17g,%.17g", r, sqrt(r * (1 - r) / nrow(even))))
ff <- fit$frame
leaves <- which(ff$var == "<leaf>")
n <- ff$n[leaves]
present <- ff$yval2[leaves, 3]
score <- present / n
root_score <- sum(k$Kyphosis) / nrow(k)
o <- order(-score, -n)
for (i in o) {
  lines <- c(lines, sprintf("gains,%s,%d,%d,%.17g,%.17g", path_of(nums[leaves[i]]), n[i], present[i],
                            score[i], score[i] / root_score))
}
cn <- cumsum(n[o]); cp <- cumsum(present[o])
for (i in seq_along(o)) {
  lines <- c(lines, sprintf("cumgains,%d,%d,%.17g,%.17g,%.17g", cn[i], cp[i], cp[i] / sum(k$Kyphosis),
                            cp[i] / cn[i], cp[i] / cn[i] / root_score))
}
NN <- nrow(k)
B <- data.frame(n = n[o], frac = n[o] / NN, count = present[o], score = score[o])
t_last <- nrow(B)
j <- 1; H <- 0; Fr <- 0; cnt <- 0; ssum <- 0
for (i in 1:10) {
  t <- i * 0.1 * NN
  while (j < t_last && H + B$n[j] < t) {
    H <- H + B$n[j]; Fr <- Fr + B$frac[j]; cnt <- cnt + B$count[j]; ssum <- ssum + B$score[j] * B$frac[j]
    j <- j + 1
  }
  v <- if (B$n[j] > 0) Fr + (t - H) * B$frac[j] / B$n[j] else Fr
  before <- if (Fr > 0) ssum / Fr else 0
  sc <- if (v > 0) before + (B$score[j] - before) * (v - Fr) / v else B$score[j]
  count <- cnt + if (B$n[j] > 0) (t - H) * B$count[j] / B$n[j] else 0
  lines <- c(lines, sprintf("pctgains,%d,%.17g,%.17g,%.17g,%.17g", as.integer(floor(t + 0.5)), count,
                            count / sum(k$Kyphosis), sc, sc / root_score))
}
revenue <- c(10, 30); expense <- c(2, 5)
shares <- ff$yval2[leaves, 2:3] / n
profit <- as.vector(shares %*% (revenue - expense))
cost <- as.vector(shares %*% expense)
root_profit <- sum(c(NN - sum(k$Kyphosis), sum(k$Kyphosis)) / NN * (revenue - expense))
for (i in order(-profit, -n)) {
  lines <- c(lines, sprintf("profitgains,%s,%d,%.17g,%.17g,%.17g", path_of(nums[leaves[i]]), n[i], profit[i],
                            profit[i] / root_profit, cost[i]))
}
for (i in o) {
  tc <- NULL
  num <- nums[leaves[i]]
  inside <- sapply(leaf, function(l) { while (l > num) l <- l %/% 2; l == num })
  tn <- sum(inside)
  tp <- sum(even$Kyphosis[inside] == 1)
  ts <- if (tn > 0) tp / tn else NA
  lines <- c(lines, sprintf("testgains,%s,%d,%d,%.17g,%.17g", path_of(num), tn, tp, ts,
                            ts / (sum(even$Kyphosis) / nrow(even))))
}
write(lines, file, append = TRUE)

tabs <- function(d) strrep("\t", d)
g <- function(x) sprintf("%g", x)
test_counts <- list()
for (line in lines[startsWith(lines, "test,")]) {
  f <- strsplit(line, ",", fixed = TRUE)[[1]]
  if (length(f) == 3) f <- c(f[1], "", f[2:3])
  test_counts[[paste0("p", f[2])]] <- as.numeric(f[3:4])
}
N <- nrow(k)
out <- c()
for (i in seq_len(nrow(ff))) {
  num <- nums[i]
  path <- path_of(num)
  d <- if (path == "") 0 else length(strsplit(path, ".", fixed = TRUE)[[1]])
  t <- tabs(d)
  counts <- ff$yval2[i, 2:3]
  tc <- test_counts[[paste0("p", path)]]
  out <- c(out, paste0(t, "Node index ", i - 1), paste0(t, "Node information table:"),
           paste0(t, "Assignment ", ff$yval[i] - 1), paste0(t, "NodeSize ", g(ff$n[i])),
           paste0(t, "UnweightedNodeSize ", g(ff$n[i])), paste0(t, "Node Percentage Size ", g(100 * ff$n[i] / N)),
           paste0(t, "Class membership ", g(counts[1]), " ", g(counts[2]), " "),
           paste0(t, "Test sample - Class membership ", g(tc[1]), " ", g(tc[2]), " "))
  leaf <- ff$var[i] == "<leaf>"
  out <- c(out, paste0(t, "Competitor information: ", if (leaf) 0 else 1, " competitors"))
  if (!leaf) {
    f <- strsplit(lines_tree[startsWith(lines_tree, paste0("split,", path, ","))], ",", fixed = TRUE)[[1]]
    cut <- as.numeric(f[4])
    low <- paste0(" ( -Inf, ", g(cut), "]")
    high <- paste0(" ( ", g(cut), ", +Inf )")
    sets <- if (f[5] == "1") c(high, low) else c(low, high)
    t1 <- tabs(d + 1)
    t2 <- tabs(d + 2)
    out <- c(out, paste0(t1, "Predictor index: ", f[3]), paste0(t1, "Num Children: 2"),
             paste0(t2, "child 0:", sets[1], " <missing>"), paste0(t2, "child 1:", sets[2]), "", "", "")
  }
  kids <- match(c(2 * num, 2 * num + 1), nums)
  dumb <- if (leaf) -1 else if (ff$n[kids[2]] > ff$n[kids[1]]) 1 else 0
  out <- c(out, paste0(t, "Surrogate information:0 surrogates"), paste0(t, "Dumb Rule: ", dumb), "")
}
stats_block <- function(header, risk, se, matrix) {
  c(header, "", paste0("tree risk : ", g(risk)), paste0("std for tree risk : ", g(se)), "",
    "Misclassification Matrix:", apply(matrix, 1, function(r) paste0("\t", g(r[1]), "\t", g(r[2]))))
}
leaf_rows <- which(ff$var == "<leaf>")
pred <- ff$yval[leaf_rows] - 1
learn <- matrix(0, 2, 2)
test <- matrix(0, 2, 2)
for (j in seq_along(leaf_rows)) {
  learn[pred[j] + 1, ] <- learn[pred[j] + 1, ] + ff$yval2[leaf_rows[j], 2:3]
  test[pred[j] + 1, ] <- test[pred[j] + 1, ] + test_counts[[paste0("p", path_of(nums[leaf_rows[j]]))]]
}
wrong <- learn[1, 2] + learn[2, 1]
risk <- wrong / N
out <- c(out, stats_block("PrintTreeStatistics: VALIDATIONTYPE_NONE", risk, sqrt((risk - risk^2) / N), learn))
tn <- sum(test)
trisk <- (test[1, 2] + test[2, 1]) / tn
out <- c(out, stats_block("PrintTreeStatistics: VALIDATIONTYPE_TEST_SAMPLE", trisk, sqrt((trisk - trisk^2) / tn), test))
writeLines(out, "trees/treecache/tests/data/kyphosis_cp03_dump.txt")

m <- read.csv("testdata/mtcars.csv")
m$model <- NULL
fit <- rpart(mpg ~ ., data = m, method = "anova", control = control)
write_tree(fit, setdiff(names(m), "mpg"), FALSE, "trees/treecache/tests/data/rpart_mtcars.txt")
ff <- fit$frame
nums <- as.integer(rownames(ff))
leaves <- which(ff$var == "<leaf>")
o <- leaves[order(-ff$yval[leaves], -ff$n[leaves])]
write(sprintf("meangains,%s,%d,%.17g,%.17g", sapply(nums[o], path_of), ff$n[o], ff$yval[o], ff$yval[o] / mean(m$mpg)),
      "trees/treecache/tests/data/rpart_mtcars.txt", append = TRUE)
