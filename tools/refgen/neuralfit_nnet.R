#!/usr/bin/env Rscript
# Golden files of the neural network builder from R.
#
# 1. builders/neuralfit/tests/data/network_nnet.txt: nnet::nnet evaluated at given weights
#    (Wts = w, maxit = 0, decay 0) on iris, logistic hidden units: a 4-3-3 network with
#    softmax = TRUE on class.ind(Species), and a 3-3-1 network with linout = TRUE for
#    Sepal.Length from the other three measurements. nnet's weight order (each unit's bias,
#    then its inputs; hidden units first) is the builder's. Lines:
#        nnet softmax|linout nin nhidden nout
#        weights n w1 .. wn
#        value v            nnet's fit criterion: sum of -t log p, or sum of (t - y)^2
#        row x.. t.. y..    y = fitted values
# 2. builders/neuralfit/tests/data/scg_targets.txt: the optima a network without hidden layer
#    reaches: lm(y ~ x1 + x2) on 60 rows of y = 1 + 2 x1 - x2 + N(0, 0.1^2) with x1, x2
#    uniform on [0, 1] (set.seed(70)), and nnet::multinom(Species ~ Sepal.Length) on iris
#    fitted to reltol 1e-14. Lines:
#        lm n / row x1 x2 y fitted
#        multinom n / row sepal t1 t2 t3 p1 p2 p3
#
# Usage: Rscript tools/refgen/neuralfit_nnet.R   (from the repository root)
suppressPackageStartupMessages(library(nnet))

out <- file.path("builders", "neuralfit", "tests", "data")
g <- function(v) formatC(v, digits = 17, format = "g")
line <- function(con, ...) writeLines(paste(...), con)

con <- file(file.path(out, "network_nnet.txt"), "w")
set.seed(20261217)
x <- as.matrix(iris[, 1:4])
t <- class.ind(iris$Species)
w <- runif(27, -0.5, 0.5)
fit <- nnet(x, t, size = 3, softmax = TRUE, Wts = w, maxit = 0, decay = 0, trace = FALSE)
line(con, "nnet softmax 4 3 3")
line(con, "weights", length(w), paste(g(w), collapse = " "))
line(con, "value", g(fit$value))
for (i in seq_len(nrow(x))) line(con, "row", paste(g(c(x[i, ], t[i, ], fit$fitted.values[i, ])), collapse = " "))
x <- as.matrix(iris[, 2:4])
y <- iris$Sepal.Length
w <- runif(16, -0.5, 0.5)
fit <- nnet(x, y, size = 3, linout = TRUE, Wts = w, maxit = 0, decay = 0, trace = FALSE)
line(con, "nnet linout 3 3 1")
line(con, "weights", length(w), paste(g(w), collapse = " "))
line(con, "value", g(fit$value))
for (i in seq_len(nrow(x))) line(con, "row", paste(g(c(x[i, ], y[i], fit$fitted.values[i, ])), collapse = " "))
close(con)

con <- file(file.path(out, "scg_targets.txt"), "w")
set.seed(70)
n <- 60
x1 <- runif(n)
x2 <- runif(n)
y <- 1 + 2 * x1 - x2 + rnorm(n, sd = 0.1)
fit <- lm(y ~ x1 + x2)
line(con, "lm", n)
for (i in seq_len(n)) line(con, "row", paste(g(c(x1[i], x2[i], y[i], fitted(fit)[i])), collapse = " "))
fit <- multinom(Species ~ Sepal.Length, data = iris, trace = FALSE, maxit = 10000, abstol = 1e-20, reltol = 1e-14)
p <- fitted(fit)
t <- class.ind(iris$Species)
line(con, "multinom", nrow(iris))
for (i in seq_len(nrow(iris)))
    line(con, "row", paste(g(c(iris$Sepal.Length[i], t[i, ], p[i, ])), collapse = " "))
close(con)
