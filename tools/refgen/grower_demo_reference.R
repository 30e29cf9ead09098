#!/usr/bin/Rscript
# The expected output of examples/grower_demo from rpart (r-cran-rpart).
#
# Usage: Rscript tools/refgen/grower_demo_reference.R   (from the project root)
#
# Writes examples/grower_demo_kyphosis_expected.txt: one regular expression per line for
# CheckOutput.cmake. C&RT: rpart(Kyphosis ~ ., method = "class", cp = 0, xval = 0, minsplit = 2,
# minbucket = 1, maxdepth = 4) on testdata/kyphosis.csv; per node its size, class, split variable,
# cut point (%.6g) and improvement over the number of records (%.6f; rpart's improve / N), per
# leaf its size and class; the pruning sequence as CP x root deviance / N (%.6f).
suppressMessages(library(rpart))
k <- read.csv("testdata/kyphosis.csv")
k$Kyphosis <- factor(k$Kyphosis)
n <- nrow(k)
fit <- rpart(Kyphosis ~ ., k, method = "class",
             control = rpart.control(cp = 0, xval = 0, minsplit = 2, minbucket = 1, maxdepth = 4,
                                     maxcompete = 3, maxsurrogate = 3, usesurrogate = 2))
fr <- fit$frame
out <- c("^grower_demo on kyphosis\\.csv: ", "C&RT on .*: Gini, 81 records")
row <- 1
for (i in seq_len(nrow(fr))) {
  cls <- fr$yval[i] - 1
  if (fr$var[i] == "<leaf>") {
    out <- c(out, sprintf("\\| +[0-9]+ +[0-9]+ +%d +%d  - ", fr$n[i], cls))
    next
  }
  s <- fit$splits[row, , drop = FALSE]
  cut <- gsub(".", "\\.", sprintf("%.6g", s[1, "index"]), fixed = TRUE)
  imp <- gsub(".", "\\.", sprintf("%.6f", s[1, "improve"] / n), fixed = TRUE)
  out <- c(out, sprintf("\\| +[0-9]+ +[-0-9]+ +%d +%d  %s %s +%s", fr$n[i], cls, fr$var[i], cut, imp))
  row <- row + 1 + fr$ncompete[i] + fr$nsurrogate[i]
}
alpha <- gsub(".", "\\.", sprintf("%.6f", fit$cptable[, "CP"] * fr$dev[1] / n), fixed = TRUE)
out <- c(out, paste0("pruning sequence: ", paste(alpha, collapse = " ")))
writeLines(out, "examples/grower_demo_kyphosis_expected.txt")
