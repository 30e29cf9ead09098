#!/usr/bin/Rscript
# Times rpart on the nominal-surrogate trees of bench/tree_cart_surrogates_bench.cpp.
#
# Usage: rpart_surrogates_reference.R <file> <rows> ozone|housing <surrogates> <repeat>
# The file holds the rows as doubles, row by row, -1e300 for a missing value: for "ozone" the
# response, the month, the day of the month and the day of the week (category codes) and 9
# continuous readings; for "housing" the response, the town (codes 0 .. 91) and 13 continuous
# predictors. Fits rpart(method = "anova") with the benchmark's stop rules and the given
# maximum of surrogates `repeat` times; prints "key: value" lines: the median time of a fit, its
# node count and the root's split.
suppressMessages(library(rpart))
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 5) stop("usage: rpart_surrogates_reference.R <file> <rows> ozone|housing <surrogates> <repeat>")
n <- as.integer(args[2])
kind <- args[3]
cols <- if (kind == "ozone") 13 else 15
nominal <- if (kind == "ozone") 2:4 else 2
con <- file(args[1], "rb")
m <- matrix(readBin(con, "double", n * cols), nrow = n, ncol = cols, byrow = TRUE)
close(con)
m[m < -1e299] <- NA
d <- as.data.frame(m)
names(d) <- c("y", paste0("x", seq_len(cols - 1)))
for (j in nominal) d[[j]] <- factor(d[[j]])
ctl <- rpart.control(cp = 0, xval = 0, minsplit = 20, minbucket = 7, maxdepth = 8, maxcompete = 4,
                     maxsurrogate = as.integer(args[4]), usesurrogate = 2)
times <- numeric(0)
for (i in seq_len(as.integer(args[5]))) {
  t <- system.time(fit <- rpart(y ~ ., d, method = "anova", control = ctl))
  times <- c(times, t[["elapsed"]])
}
cat(sprintf("R: %s, rpart %s\n", R.version.string, as.character(packageVersion("rpart"))))
cat(sprintf("rpart seconds: %.4f\n", median(times)))
cat(sprintf("rpart nodes: %d\n", nrow(fit$frame)))
cat(sprintf("rpart root split: %s\n", rownames(fit$splits)[1]))
