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

m <- read.csv("testdata/mtcars.csv")
m$model <- NULL
fit <- rpart(mpg ~ ., data = m, method = "anova", control = control)
write_tree(fit, setdiff(names(m), "mpg"), FALSE, "trees/treecache/tests/data/rpart_mtcars.txt")
