# Predictions of the nearest neighbour builder with fixed features and K = 5.
#   knn_model_fixture.csv   300 training rows: "id" (1 to 300), "x1".."x5" uniform on [0, 10]
#                           (the dictionary interval), "c1" (codes 0 to 2), "c2" (codes 0 to 3),
#                           "y" (a 3-category target, codes 0 to 2), "z" (a continuous target),
#                           "fold" (codes 0 to 4)
#   knn_model_queries.csv   100 fresh queries in the same columns, ids 1000.5, 1001.5, ...
#                           (fractional: they never match a training case)
#   knn_model_golden.csv    per set ("query": the queries; "loo": every training row scored
#                           with its own id, so it leaves itself out) and row: the 5 nearest
#                           rows (from 0), their distances, the vote counts of y with all 5,
#                           the class of class::knn / class::knn.cv (-1 where the vote ties),
#                           the class by the builder's rule for k = 1..5, the means of z by
#                           FNN::knn.reg for k = 1..5 and the medians of z for k = 1..5
# Distances: x rescaled to 2 (x - 0) / (10 - 0) - 1, a categorical mismatch counted 2, which is
# the Euclidean distance over one-hot indicator columns (FNN::get.knnx(algorithm = "brute")).
# The vote rule of the builder (most votes, then the larger training count, then the lowest
# code) is transcribed here for the ties, which class::knn breaks at random.
# The script stops when two of the 6 nearest distances of a row are within 1e-9 relative.
# Writes builders/knnfit/tests/data/. Run from the repository root: Rscript tools/refgen/knnfit_model.R
suppressMessages({ library(FNN); library(class) })

out <- "builders/knnfit/tests/data"
num <- function(x) sprintf("%.17g", x)
set.seed(80300)
make <- function(n, ids) {
  d <- data.frame(id = ids,
                  x1 = round(runif(n, 0, 10), 6), x2 = round(runif(n, 0, 10), 6),
                  x3 = round(runif(n, 0, 10), 6), x4 = round(runif(n, 0, 10), 6),
                  x5 = round(runif(n, 0, 10), 6),
                  c1 = sample(0:2, n, replace = TRUE), c2 = sample(0:3, n, replace = TRUE))
  score <- d$x1 - d$x2 + 2 * (d$c1 == 1) + rnorm(n, 0, 1.5)
  d$y <- ifelse(score < -1.5, 0L, ifelse(score < 1.5, 1L, 2L))
  d$z <- round(3 * d$x3 + d$x4 - 4 * (d$c2 == 2) + rnorm(n, 0, 2), 6)
  d$fold <- sample(rep(0:4, length.out = n))
  d
}
train <- make(300, 1:300)
queries <- make(100, 1000.5 + 0:99)
writeCsv <- function(d, file) {
  write.csv(data.frame(id = num(d$id), x1 = num(d$x1), x2 = num(d$x2), x3 = num(d$x3), x4 = num(d$x4),
                       x5 = num(d$x5), c1 = d$c1, c2 = d$c2, y = d$y, z = num(d$z), fold = d$fold),
            file.path(out, file), row.names = FALSE, quote = FALSE)
}
writeCsv(train, "knn_model_fixture.csv")
writeCsv(queries, "knn_model_queries.csv")

rescale <- function(x) 2 * (x - 0) / (10 - 0) - 1
onehot <- function(d) {
  cols <- list(rescale(d$x1), rescale(d$x2), rescale(d$x3), rescale(d$x4), rescale(d$x5))
  for (k in 0:2) cols[[length(cols) + 1]] <- as.numeric(d$c1 == k)
  for (k in 0:3) cols[[length(cols) + 1]] <- as.numeric(d$c2 == k)
  do.call(cbind, cols)
}
K <- 5
trainCounts <- tabulate(train$y + 1, 3)
vote <- function(labels) {
  v <- tabulate(labels + 1, 3)
  cand <- which(v == max(v))
  cand <- cand[trainCounts[cand] == max(trainCounts[cand])]
  min(cand) - 1
}
tr <- onehot(train)
lines <- c("set,row,rows,distances,votes,refclass,classes,means,medians")
emit <- function(set, idx, dist, refClass, refMeans) {
  for (i in seq_len(nrow(idx))) {
    gaps <- diff(dist[i, ])
    if (any(gaps <= 1e-9 * pmax(dist[i, -1], 1e-300))) stop("tied distances in ", set, " row ", i)
    r <- idx[i, 1:K]
    labels <- train$y[r]
    v <- tabulate(labels + 1, 3)
    tied <- sum(v == max(v)) > 1
    rc <- if (tied) -1 else as.integer(as.character(refClass[i]))
    classes <- sapply(1:K, function(k) vote(labels[1:k]))
    medians <- sapply(1:K, function(k) median(train$z[r[1:k]]))
    lines <<- c(lines, paste(set, i - 1, paste(r - 1, collapse = " "), paste(num(dist[i, 1:K]), collapse = " "),
                             paste(v, collapse = " "), rc, paste(classes, collapse = " "),
                             paste(num(refMeans[i, ]), collapse = " "), paste(num(medians), collapse = " "),
                             sep = ","))
  }
}
# Fresh queries.
qu <- onehot(queries)
nn <- get.knnx(tr, qu, k = K + 1, algorithm = "brute")
refClass <- knn(tr, qu, factor(train$y), k = K)
refMeans <- sapply(1:K, function(k) knn.reg(tr, qu, train$z, k = k, algorithm = "brute")$pred)
emit("query", nn$nn.index, nn$nn.dist, refClass, refMeans)
# Leave-one-out: every training row against the others.
nn <- get.knn(tr, k = K + 1, algorithm = "brute")
refClass <- knn.cv(tr, factor(train$y), k = K)
refMeans <- sapply(1:K, function(k) knn.reg(tr, test = NULL, y = train$z, k = k, algorithm = "brute")$pred)
emit("loo", nn$nn.index, nn$nn.dist, refClass, refMeans)
writeLines(lines, file.path(out, "knn_model_golden.csv"))
