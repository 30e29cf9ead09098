# Reference bins of the tree metadata's bin encoder: for several cut lists and a grid of values
# (ties and values equal to cut points included), the code findInterval(x, cuts, left.open = TRUE)
# and the bounds of the interval cut(x, c(-Inf, cuts, Inf), right = TRUE) puts x in (R base).
#
# Output lines:
#   cuts <k> <c1> ... <ck>
#   x <value> <code> <lower> <upper>
# Numbers with 17 significant digits (round trip exact); infinite bounds as -Inf / Inf.
fmt <- function(v) ifelse(is.infinite(v), ifelse(v > 0, "Inf", "-Inf"), sprintf("%.17g", v))

cutLists <- list(
  c(0),
  c(10, 20),
  c(-1, 0.5, 2),
  c(-2.5, -1, 0, 1, 2.5),
  c(1 / 3, 2 / 3, 1.1),
  c(-1e6, 1e-3, 123456.789)
)
grid <- c(seq(-3, 3, by = 0.25), 0.5, 0.5, 2, 2, 1 / 3, 2 / 3, 1.1, 10, 10, 10.5, 20, 25, 5,
          -1e6, -1e7, 1e-3, 2e-3, 123456.789, 1e9, 1 / 3 + 1e-9)

for (cuts in cutLists) {
  cat("cuts", length(cuts), fmt(cuts), "\n")
  breaks <- c(-Inf, cuts, Inf)
  code <- findInterval(grid, cuts, left.open = TRUE)
  bin <- as.integer(cut(grid, breaks, right = TRUE))
  stopifnot(all(bin == code + 1))
  for (i in seq_along(grid)) {
    cat("x", fmt(grid[i]), code[i], fmt(breaks[bin[i]]), fmt(breaks[bin[i] + 1]), "\n")
  }
}
