# Fixture and reference cut points of the tree input adapter's encoding pass under CHAID (R base).
# Writes trees/treeinput/tests/data/encoding_chaid.csv (1,000 records: y a nominal string target,
# o an ordinal string first seen as c, a, b, s a nominal string, x a continuous column with ties,
# the user-missing value 99 and empty cells, w an integer frequency weight) and prints the cut
# values of x: the weighted deciles with mean ranks (ties.method "average") over the values that
# are neither empty nor 99, records expanded by their weight with rep:
#   tapply(xs, floor(10 * rank(xs, ties.method = "average") / (n + 1)), max)
set.seed(1217)
n <- 1000
o <- c("c", "a", "b", sample(c("a", "b", "c"), n - 3, replace = TRUE))
s <- sample(c("north", "south", "east", "west"), n, replace = TRUE)
x <- round(rnorm(n, 40, 12))
x[sample(n, 50)] <- 99
x[sample(which(x != 99), 20)] <- NA
w <- sample(1:3, n, replace = TRUE)
y <- ifelse((!is.na(x) & x > 45) | o == "c", "yes", "no")
y[4] <- "maybe"
fixture <- data.frame(y = y, o = o, s = s, x = x, w = w)
write.csv(fixture, "trees/treeinput/tests/data/encoding_chaid.csv", row.names = FALSE, quote = FALSE, na = "")

keep <- !is.na(x) & x != 99
xs <- rep(x[keep], w[keep])
cuts <- as.numeric(tapply(xs, floor(10 * rank(xs, ties.method = "average") / (length(xs) + 1)), max))
cat("cuts", length(cuts), sprintf("%.17g", cuts), "\n")
