#!/usr/bin/Rscript
# Times rpart on the many-category case of the C&RT benchmark (bench/tree_cart_bench.cpp,
# --day-of-month).
#
# Usage: rpart_days_reference.R <file> <rows> day|both
# The file holds the rows as doubles, row by row: the response, the day of the month (category
# codes 0 .. 30) and one continuous predictor; "day" fits the day alone, "both" the day and the
# continuous predictor. Prints "key: value" lines: the time of the fit, its node count and the
# root's split.
suppressMessages(library(rpart))
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 3) stop("usage: rpart_days_reference.R <file> <rows> day|both")
n <- as.integer(args[2])
con <- file(args[1], "rb")
m <- matrix(readBin(con, "double", n * 3), nrow = n, ncol = 3, byrow = TRUE)
close(con)
d <- data.frame(y = m[, 1], day = factor(m[, 2]), x0 = m[, 3])
ctl <- rpart.control(cp = 0, xval = 0, minsplit = 20, minbucket = 7, maxdepth = 8, maxcompete = 4,
                     maxsurrogate = 0, usesurrogate = 0)
f <- if (args[3] == "both") y ~ day + x0 else y ~ day
t <- system.time(fit <- rpart(f, d, method = "anova", control = ctl))
cat(sprintf("R: %s, rpart %s\n", R.version.string, as.character(packageVersion("rpart"))))
cat(sprintf("rpart seconds: %.3f\n", t[["elapsed"]]))
cat(sprintf("rpart nodes: %d\n", nrow(fit$frame)))
cat(sprintf("rpart root split: %s\n", rownames(fit$splits)[1]))
