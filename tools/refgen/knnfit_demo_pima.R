# The nearest neighbour demo's data and expected output (examples/knn_demo).
#   testdata/pima_train.csv   MASS::Pima.tr with a case ID (1 to 200): id, the seven
#                             measurements, type ("No" or "Yes")
#   testdata/pima_test.csv    MASS::Pima.te with case IDs 1001 to 1332, same columns
#   examples/knn_demo_pima_expected.txt
#                             the lines the demo must print: the chosen K, the 10-fold error of
#                             every K from 3 to 9 and the confusion table of the test cases
# The demo rescales each measurement to 2 (x - min) / (max - min) - 1 on its training interval,
# puts training row r into fold (r - 1) mod 10 and chooses K by the mean over the folds of the
# fold's misclassification rate, the nearest rows of a fold's cases searched among the other
# folds (FNN::get.knnx(algorithm = "brute")); the smaller K wins a tie. A vote goes to the most
# frequent class, a tie to the class more frequent in the training data, then to the lower code.
# The script stops when a tie of distances at the K-th neighbour could change a vote.
# Run from the repository root: Rscript tools/refgen/knnfit_demo_pima.R
suppressMessages({ library(MASS); library(FNN) })

vars <- c("npreg", "glu", "bp", "skin", "bmi", "ped", "age")
train <- Pima.tr
test <- Pima.te
writeCsv <- function(d, ids, file) {
  out <- data.frame(id = ids, d[vars], type = as.character(d$type))
  write.csv(out, file, row.names = FALSE, quote = FALSE)
}
writeCsv(train, seq_len(nrow(train)), "testdata/pima_train.csv")
writeCsv(test, 1000 + seq_len(nrow(test)), "testdata/pima_test.csv")

mn <- sapply(train[vars], min)
mx <- sapply(train[vars], max)
scale01 <- function(d) {
  m <- as.matrix(d[vars])
  sweep(sweep(m, 2, mn), 2, (mx - mn) / 2, "/") - 1
}
X <- scale01(train)
Y <- scale01(test)
y <- as.integer(train$type) - 1L
yt <- as.integer(test$type) - 1L
counts <- tabulate(y + 1L, 2)
vote <- function(labels) {
  v <- tabulate(labels + 1L, 2)
  cand <- which(v == max(v))
  cand <- cand[counts[cand] == max(counts[cand])]
  min(cand) - 1L
}
checkTies <- function(dist, k) {
  if (ncol(dist) > k && any(abs(dist[, k + 1] - dist[, k]) <= 1e-12 * pmax(dist[, k], 1e-300)))
    stop("tied distances at the K-th neighbour")
}
fold <- (seq_len(nrow(train)) - 1L) %% 10L
Ks <- 3:9
errors <- sapply(Ks, function(K) {
  mean(sapply(0:9, function(f) {
    pool <- which(fold != f)
    inside <- which(fold == f)
    nn <- get.knnx(X[pool, ], X[inside, , drop = FALSE], k = K + 1, algorithm = "brute")
    checkTies(nn$nn.dist, K)
    pred <- apply(nn$nn.index[, 1:K, drop = FALSE], 1, function(r) vote(y[pool][r]))
    1 - mean(pred == y[inside])
  }))
})
chosen <- Ks[which.min(errors)]
nn <- get.knnx(X, Y, k = chosen + 1, algorithm = "brute")
checkTies(nn$nn.dist, chosen)
pred <- apply(nn$nn.index[, 1:chosen, drop = FALSE], 1, function(r) vote(y[r]))
tab <- table(factor(yt, 0:1), factor(pred, 0:1))
lines <- c(sprintf("Training cases: %d", nrow(train)),
           sprintf("K %d: fold error %.6f", Ks, errors),
           sprintf("Chosen K: %d", chosen),
           sprintf("Test cases: %d", nrow(test)),
           sprintf("observed No: predicted No %d, predicted Yes %d", tab[1, 1], tab[1, 2]),
           sprintf("observed Yes: predicted No %d, predicted Yes %d", tab[2, 1], tab[2, 2]),
           sprintf("Test accuracy: %.6f", mean(pred == yt)),
           "written to .*pima_knn.xml")
writeLines(lines, "examples/knn_demo_pima_expected.txt")
