# R side of bench/autolinfit_subsets_bench: the exhaustive best-subsets search of leaps over the
# benchmark's data, the 10 best subsets of every size of the 20 predictors, and prints its
# elapsed seconds (the median of the given number of runs) and its best subset's residual sum
# of squares, one "key: value" line each.
# Usage: Rscript tools/bench/autolinfit_subsets_reference.R <data file> <rows> <columns> <runs>
# The data file holds rows x columns doubles, row by row, in the machine's byte order: the
# target, then the predictors. Needs r-base-core and r-cran-leaps (Debian packages).
#
# What is timed: regsubsets(x, y, method = "exhaustive", nbest = 10, nvmax = 20,
# really.big = TRUE) from the matrix already in memory.
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 4) stop("usage: autolinfit_subsets_reference.R <file> <rows> <columns> <runs>")
n <- as.integer(args[2]); k <- as.integer(args[3]); runs <- as.integer(args[4])
cat(sprintf("R: %s\n", R.version.string))
if (!requireNamespace("leaps", quietly = TRUE)) {
  cat("skipped: regsubsets (the R package leaps is not installed; Debian r-cran-leaps)\n")
  quit(status = 0)
}
con <- file(args[1], "rb")
m <- matrix(readBin(con, "double", n * k), nrow = n, ncol = k, byrow = TRUE)
close(con)
y <- m[, 1]
x <- m[, -1, drop = FALSE]
colnames(x) <- paste0("x", seq_len(ncol(x)))
fit <- NULL
times <- sapply(seq_len(max(1, runs)), function(i) system.time(
  fit <<- leaps::regsubsets(x, y, method = "exhaustive", nbest = 10, nvmax = ncol(x), really.big = TRUE))[["elapsed"]])
cat(sprintf("regsubsets seconds: %.3f\n", median(times)))
cat(sprintf("regsubsets best RSS: %.10g\n", min(summary(fit)$rss)))
