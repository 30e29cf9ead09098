#!/usr/bin/Rscript
# Times rpart on the C&RT benchmark's data (bench/tree_cart_bench.cpp).
#
# Usage: rpart_reference.R <file> <rows> <surrogates>
# The file holds the rows as doubles, row by row: class (0/1), 16 continuous predictors, then 4
# nominal category codes. Prints "key: value" lines: the time of the fit, its node count and the
# first two levels' splits as "split ID VAR CUT" (ordered) or "split ID VAR nom DIRS".
suppressMessages(library(rpart))
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 3) stop("usage: rpart_reference.R <file> <rows> <surrogates>")
n <- as.integer(args[2]); ns <- as.integer(args[3])
con <- file(args[1], "rb")
m <- matrix(readBin(con, "double", n * 21), nrow = n, ncol = 21, byrow = TRUE)
close(con)
d <- as.data.frame(m[, 2:21])
names(d) <- c(sprintf("x%d", 0:15), sprintf("c%d", 0:3))
for (j in 17:20) d[[j]] <- factor(d[[j]])
d$y <- factor(m[, 1])
ctl <- rpart.control(cp = 0, xval = 0, minsplit = 20, minbucket = 7, maxdepth = 8, maxcompete = 4,
                     maxsurrogate = ns, usesurrogate = if (ns > 0) 2 else 0)
t <- system.time(fit <- rpart(y ~ ., d, method = "class", control = ctl))
cat(sprintf("R: %s, rpart %s\n", R.version.string, as.character(packageVersion("rpart"))))
cat(sprintf("rpart seconds: %.3f\n", t[["elapsed"]]))
cat(sprintf("rpart nodes: %d\n", nrow(fit$frame)))
fr <- fit$frame
ids <- as.integer(rownames(fr))
row <- 1
for (k in seq_len(nrow(fr))) {
  if (fr$var[k] == "<leaf>") next
  s <- fit$splits[row, , drop = FALSE]
  if (ids[k] < 4) {
    desc <- if (abs(s[1, "ncat"]) == 1) sprintf("%.10g", s[1, "index"])
            else paste("nom", paste(c("L", "-", "R")[fit$csplit[s[1, "index"], seq_len(s[1, "ncat"])]], collapse = ""))
    cat(sprintf("rpart split %d: %s %s\n", ids[k], rownames(fit$splits)[row], desc))
  }
  row <- row + 1 + fr$ncompete[k] + fr$nsurrogate[k]
}
