# Reference of the Kohonen model of the clustering scoring plug-in.
#
# kohonen (r-cran-kohonen): som() on the four measurements of testdata/iris.csv scaled to [0, 1]
# by their minimum and maximum, grid somgrid(3, 3, "rectangular"), set.seed(20260602) and the
# package's defaults otherwise; the winning unit of every row is map()$unit.classif and a unit's
# map position its row of som$grid$pts.
#
# Writes scoring/plugins/clustereval/tests/data/kohonen_iris_r.txt (numbers with 17 significant
# digits):
#   S <min> <max>                one line per measurement, in column order
#   U <coord1> <coord2> <c1> <c2> <c3> <c4>   one line per unit: grid point and codebook vector
#   R <x1> <x2> <x3> <x4> <unit> one line per row: raw values and the winning unit (0-based)
# A Kohonen model whose fields are normalised by the LinearNorm points (min, 0), (max, 1) scores
# the rows as the scaled ones.
suppressMessages(library(kohonen))

args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
root <- normalizePath(file.path(dirname(script), "..", ".."))
iris <- read.csv(file.path(root, "testdata", "iris.csv"))
x <- as.matrix(iris[, 1:4])
lo <- apply(x, 2, min)
hi <- apply(x, 2, max)
scaled <- sweep(sweep(x, 2, lo), 2, hi - lo, "/")

set.seed(20260602)
fit <- som(scaled, grid = somgrid(3, 3, "rectangular"))
units <- map(fit, scaled)$unit.classif
codes <- fit$codes[[1]]
pts <- fit$grid$pts

f <- function(v) sprintf("%.17g", v)
out <- file(file.path(root, "scoring", "plugins", "clustereval", "tests", "data", "kohonen_iris_r.txt"), "w")
for (j in 1:4) writeLines(paste("S", f(lo[j]), f(hi[j])), out)
for (u in seq_len(nrow(codes))) {
  writeLines(paste("U", pts[u, 1], pts[u, 2], paste(f(codes[u, ]), collapse = " ")), out)
}
for (i in seq_len(nrow(x))) writeLines(paste("R", paste(f(x[i, ]), collapse = " "), units[i] - 1), out)
close(out)
