#!/usr/bin/Rscript
# The cross-validated risk of a C&RT regression tree from rpart (r-cran-rpart), with the folds
# the tree framework's fold sampler draws.
#
# Usage: Rscript tools/refgen/cart_regression_cv.R   (from the project root)
#
# Writes trees/cartgrow/tests/data/cart_regression_cv_r.txt. 60 generated records, i = 0 .. 59:
# x1 = (i + 1)^1.5 and x2 = 2^((7 i mod 11) / 3) (ties), rounded to 4 decimals, y = 3 [i >= 20] +
# 2 [i >= 45] + 0.8 sin(1.3 i) + 0.1 x2 rounded to 3 decimals. Both predictors are convex in
# their steps, so that no held-out value lies on a cut point (the midpoint of two learning
# values): rpart sends a value equal to the cut to the right, this tree to the left. Folds: L'Ecuyer's combined generator (first state 314159, second the seed 777) gives
# u for each record in order; the fold is int(5 u), moved on to the next fold with quota left
# (quotas 60 / 5 = 12). rpart(y ~ x1 + x2, method = "anova", cp = 0, minsplit = 2,
# minbucket = 1, maxdepth = 3, maxsurrogate = 0, xval = the folds): every fold's tree is grown
# to the end and its held-out records dropped through it, so the last row's xerror times the
# root's deviance over N is the held-out squared error over N. Lines:
#   "row I X1 X2 Y FOLD" the records (FOLD 0 .. 4);
#   "cv RISK SE ROOTDEV XERROR XSTD" the risk (xerror x frame$dev[1] / N) and its standard error
#   (xstd x frame$dev[1] / N: the standard deviation of the held-out squared errors over
#   sqrt(N) times 1 / sqrt(N)), the root's deviance and rpart's last cptable row;
#   "test RISK SE" the same tree grown on the records outside fold 0 (xval = 0) with the records
#   of fold 0 as test sample: their mean squared error and sqrt(sum (d^2 - RISK)^2) / n.
suppressMessages(library(rpart))
num <- function(x) sprintf("%.17g", x)

uniforms <- function(n, seed) {
  s1 <- 314159
  s2 <- seed
  u <- numeric(n)
  for (k in seq_len(n)) {
    s1 <- 40014 * (s1 %% 53668) - 12211 * (s1 %/% 53668)
    if (s1 < 0) s1 <- s1 + 2147483563
    s2 <- 40692 * (s2 %% 52774) - 3791 * (s2 %/% 52774)
    if (s2 < 0) s2 <- s2 + 2147483399
    z <- s1 - s2
    if (z < 1) z <- z + 2147483562
    u[k] <- z / 2147483563
  }
  u
}

folds_of <- function(n, v, seed) {
  q <- n %/% v
  quota <- ifelse(seq_len(v) - 1 < n - v * q, q + 1, q)
  u <- uniforms(n, seed)
  out <- integer(n)
  for (k in seq_len(n)) {
    f <- as.integer(floor(v * u[k]))
    while (quota[f + 1] <= 0) f <- (f + 1) %% v
    quota[f + 1] <- quota[f + 1] - 1
    out[k] <- f
  }
  out
}

n <- 60
i <- 0:(n - 1)
x1 <- round((i + 1)^1.5, 4)
x2 <- round(2^(((7 * i) %% 11) / 3), 4)
y <- round(3 * (i >= 20) + 2 * (i >= 45) + 0.8 * sin(1.3 * i) + 0.1 * x2, 3)
d <- data.frame(y = y, x1 = x1, x2 = x2)
folds <- folds_of(n, 5, 777)

ctl <- rpart.control(cp = 0, minsplit = 2, minbucket = 1, maxdepth = 3, maxsurrogate = 0,
                     maxcompete = 0, xval = folds + 1)
fit <- rpart(y ~ x1 + x2, data = d, method = "anova", control = ctl)
cpt <- fit$cptable
last <- cpt[nrow(cpt), ]
rootdev <- fit$frame$dev[1]

out <- character()
for (k in seq_len(n)) out <- c(out, paste("row", i[k], num(x1[k]), num(x2[k]), num(y[k]), folds[k]))
out <- c(out, paste("cv", num(last[["xerror"]] * rootdev / n), num(last[["xstd"]] * rootdev / n),
                    num(rootdev), num(last[["xerror"]]),
                    num(last[["xstd"]])))
learn <- folds != 0
tfit <- rpart(y ~ x1 + x2, data = d[learn, ], method = "anova",
              control = rpart.control(cp = 0, minsplit = 2, minbucket = 1, maxdepth = 3,
                                      maxsurrogate = 0, maxcompete = 0, xval = 0))
d2 <- (d$y[!learn] - predict(tfit, d[!learn, ]))^2
out <- c(out, paste("test", num(mean(d2)), num(sqrt(sum((d2 - mean(d2))^2)) / sum(!learn))))
writeLines(out, "trees/cartgrow/tests/data/cart_regression_cv_r.txt")
