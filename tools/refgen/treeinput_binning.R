# Reference cut values of the tree input adapter's equal-percentile binning (R base).
# A column's records sorted by value form groups of equal values; with n the total weight and k
# the number of intervals, a group's bin is floor(k * rank / (n + 1)) and each bin's cut value is
# the largest value in it: tapply(x, floor(k * rank(x, ties.method) / (n + 1)), max). Tie rule 0
# is ties.method "min", 1 "max", 2 "average", 3 the dense rank minus 1. Integer weights are
# expanded with rep; missing values (NA here) count nowhere.
#
# Output lines, one case each:
#   case <name> <k> <rule> <nrecords>
#   x <value> <weight>        (the records as the adapter would read them, before sorting)
#   cuts <m> <c1> ... <cm>
fmt <- function(v) sprintf("%.17g", v)

cutsOf <- function(x, w, k, rule) {
  keep <- !is.na(x)
  xs <- rep(x[keep], w[keep])
  n <- length(xs)
  if (n == 0) return(numeric(0))
  r <- switch(as.character(rule),
              "0" = rank(xs, ties.method = "min"),
              "1" = rank(xs, ties.method = "max"),
              "2" = rank(xs, ties.method = "average"),
              "3" = match(xs, sort(unique(xs))) - 1)
  as.numeric(tapply(xs, floor(k * r / (n + 1)), max))
}

emit <- function(name, x, w, k, rules = 0:3) {
  for (rule in rules) {
    cat("case", name, k, rule, length(x), "\n")
    for (i in seq_along(x)) cat("x", if (is.na(x[i])) "NA" else fmt(x[i]), w[i], "\n")
    cuts <- cutsOf(x, w, k, rule)
    cat("cuts", length(cuts), fmt(cuts), "\n")
  }
}

emit("one_to_ten", 1:10, rep(1, 10), 5)
emit("ties", c(1, 1, 1, 2, 3, 3, 4, 5), rep(1, 8), 4)
set.seed(20261217)
x <- round(rnorm(200, 50, 15))
emit("rounded_normal", x, rep(1, 200), 10)
x <- round(runif(60, 0, 20), 1)
w <- sample(1:4, 60, replace = TRUE)
emit("weighted", x, w, 7)
emit("heavy_record", c(1:70, 500), c(rep(1, 70), 30), 10)
x <- c(3, NA, 1, NA, 2, 2, 8, NA, 5)
emit("with_missing", x, rep(1, length(x)), 3)
emit("all_missing", c(NA, NA, NA), c(1, 1, 1), 10)
x <- c(seq(0.5, 9.5, by = 1), rep(4.5, 12))
emit("many_ties", x, rep(2, length(x)), 4)
