# The reference of bench/tree_encoding_bench: the tree input adapter's encoding work done in R in
# memory. Generates records of the bench's shape (argument 1: their number): 10 continuous
# columns with ties (one decimal), 5 nominal string columns, an integer frequency weight 1..3.
# Times, for every continuous column, the equal-percentile cut list of 10 intervals under mean
# ranks over the weight-expanded values (rep, rank, tapply) and, for every string column, its
# factor codes in order of first appearance (match). Prints "binning seconds: <x>" (the median
# of three runs). Debian's r-base-core.
args <- commandArgs(trailingOnly = TRUE)
n <- if (length(args) >= 1) as.integer(args[1]) else 1000000L
set.seed(20261218)
cont <- lapply(1:10, function(j) round(rnorm(n, j, 2), 1))
levels <- c("alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta")
strs <- lapply(1:5, function(j) sample(levels, n, replace = TRUE))
w <- sample(1:3, n, replace = TRUE)

once <- function() {
  t0 <- proc.time()[["elapsed"]]
  cuts <- lapply(cont, function(x) {
    xs <- rep(x, w)
    as.numeric(tapply(xs, floor(10 * rank(xs, ties.method = "average") / (length(xs) + 1)), max))
  })
  codes <- lapply(strs, function(s) match(s, unique(s)) - 1L)
  proc.time()[["elapsed"]] - t0
}
times <- sort(c(once(), once(), once()))
cat(sprintf("binning seconds: %.3f\n", times[2]))
