# Exact K nearest neighbours for the nearest neighbour builder's k-d tree.
#   knn_search_fixture.csv  500 training rows: "id" (1 to 500), "x1".."x4" uniform on [0, 10]
#                           (the dictionary interval), "c1" (codes 0 to 2), "c2" (codes 0 to 4)
#   knn_search_queries.csv  100 queries in the same columns: training rows 1 to 50 (their own
#                           ids) and 50 fresh points (ids 1000.5, 1001.5, ...: fractional, so
#                           they never match a training case)
#   knn_search_golden.csv   per metric, weight set, query and own-case flag the 10 nearest rows
#                           (positions from 0) and their distances, nearest first
# The builder rescales x to 2 (x - 0) / (10 - 0) - 1 and counts a categorical mismatch as 2w.
# The same distances come from one-hot columns: every continuous column and every indicator
# column of a categorical feature multiplied by sqrt(w) for the Euclidean metric (then
# FNN::get.knnx(algorithm = "brute")) or by w for the city-block metric (FNN has no city-block
# metric: base R sums the absolute differences and orders them, brute force as well).
# own = 1 is the search of a training case: its own row (distance 0, same id) is left out;
# own = 0 leaves nothing out. The script checks that no two of the 11 nearest distances of a
# query are within 1e-9 relative of each other, so the order is unambiguous.
# Writes builders/knnfit/tests/data/. Run from the repository root: Rscript tools/refgen/knnfit_search.R
suppressMessages(library(FNN))

out <- "builders/knnfit/tests/data"
num <- function(x) sprintf("%.17g", x)
set.seed(20261217)
n <- 500
train <- data.frame(id = 1:n,
                    x1 = round(runif(n, 0, 10), 6), x2 = round(runif(n, 0, 10), 6),
                    x3 = round(runif(n, 0, 10), 6), x4 = round(runif(n, 0, 10), 6),
                    c1 = sample(0:2, n, replace = TRUE), c2 = sample(0:4, n, replace = TRUE))
fresh <- data.frame(id = 1000.5 + 0:49,
                    x1 = round(runif(50, -1, 11), 6), x2 = round(runif(50, -1, 11), 6),
                    x3 = round(runif(50, -1, 11), 6), x4 = round(runif(50, -1, 11), 6),
                    c1 = sample(0:2, 50, replace = TRUE), c2 = sample(0:4, 50, replace = TRUE))
queries <- rbind(train[1:50, ], fresh)

write.csv(data.frame(id = train$id, x1 = num(train$x1), x2 = num(train$x2), x3 = num(train$x3),
                     x4 = num(train$x4), c1 = train$c1, c2 = train$c2),
          file.path(out, "knn_search_fixture.csv"), row.names = FALSE, quote = FALSE)
write.csv(data.frame(id = num(queries$id), x1 = num(queries$x1), x2 = num(queries$x2),
                     x3 = num(queries$x3), x4 = num(queries$x4), c1 = queries$c1, c2 = queries$c2),
          file.path(out, "knn_search_queries.csv"), row.names = FALSE, quote = FALSE)

rescale <- function(x) 2 * (x - 0) / (10 - 0) - 1
onehot <- function(d, w, euclidean) {
  s <- if (euclidean) sqrt(w) else w
  cols <- list(rescale(d$x1) * s[1], rescale(d$x2) * s[2], rescale(d$x3) * s[3], rescale(d$x4) * s[4])
  for (k in 0:2) cols[[length(cols) + 1]] <- (d$c1 == k) * s[5]
  for (k in 0:4) cols[[length(cols) + 1]] <- (d$c2 == k) * s[6]
  do.call(cbind, cols)
}
weightSets <- list(c(1, 1, 1, 1, 1, 1), c(1, 0.5, 0, 2, 0, 1.5))
K <- 10
lines <- c("metric,weights,query,own,rows,distances")
for (metric in c("euclidean", "cityblock")) {
  euclidean <- metric == "euclidean"
  for (ws in seq_along(weightSets)) {
    tr <- onehot(train, weightSets[[ws]], euclidean)
    qu <- onehot(queries, weightSets[[ws]], euclidean)
    if (euclidean) {
      nn <- get.knnx(tr, qu, k = K + 1, algorithm = "brute")
      idx <- nn$nn.index; dist <- nn$nn.dist
    } else {
      idx <- matrix(0L, nrow(qu), K + 1); dist <- matrix(0, nrow(qu), K + 1)
      for (i in seq_len(nrow(qu))) {
        d <- colSums(abs(t(tr) - qu[i, ]))
        o <- order(d)[1:(K + 1)]
        idx[i, ] <- o; dist[i, ] <- d[o]
      }
    }
    for (i in seq_len(nrow(qu))) {
      gaps <- diff(dist[i, ])
      if (any(gaps <= 1e-9 * pmax(dist[i, -1], 1e-300))) stop("tied distances for query ", i)
      for (own in 0:1) {
        keep <- if (own == 1 && i <= 50) idx[i, ] != i else rep(TRUE, K + 1)
        r <- idx[i, keep][1:K] - 1
        dd <- dist[i, keep][1:K]
        lines <- c(lines, paste(metric, ws - 1, i - 1, own, paste(r, collapse = " "),
                                paste(num(dd), collapse = " "), sep = ","))
      }
    }
  }
}
writeLines(lines, file.path(out, "knn_search_golden.csv"))
