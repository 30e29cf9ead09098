#!/usr/bin/Rscript
# Whole C&RT trees of rpart (r-cran-rpart), node by node, for the grower's end-to-end tests.
#
# Usage: Rscript tools/refgen/cart_rpart_trees.R   (from the project root)
#
# Writes testdata/cu_summary.csv (rpart's cu.summary: Reliability as its codes 1 .. 5, complete
# rows first, missing values "nan") and trees/cartgrow/tests/data/cart_rpart_trees.txt:
# rpart(cp = 0, xval = 0, minsplit = 2, minbucket = 1, maxdepth = 4, maxcompete = p,
# maxsurrogate = p, usesurrogate = 2) with p predictors. Lines:
#   "case NAME N ROOTDEV" (ROOTDEV: the root's deviance, rpart's frame$dev[1]);
#   "levels NAME VAR LEVEL..." the codes 0, 1, ... of a nominal predictor's labels;
#   "node NAME ID N" every node (rpart's numbering: children 2 ID and 2 ID + 1);
#   "split NAME ID VAR IMPROVE DEV ord CUT LOWLEFT" / "split NAME ID VAR IMPROVE DEV nom DIRS":
#     a node's primary (DEV the node's deviance; LOWLEFT 1 when values below the cut go left;
#     DIRS one letter per level, L left, R right, - absent);
#   "comp NAME ID VAR IMPROVE" the competitors in rpart's order;
#   "surr NAME ID VAR ADJ ord CUT LOWLEFT" / "surr NAME ID VAR ADJ nom DIRS" the surrogates;
#   "where NAME ID..." each record's leaf;
#   "pred NAME I V..." predict() of record I (class probabilities, or the mean);
#   "alpha NAME A..." the pruning sequence: CP x root deviance / N, largest first.
suppressMessages(library(rpart))
num <- function(x) sprintf("%.17g", x)
dirs_of <- function(v) paste(c("L", "-", "R")[v], collapse = "")

cu <- cu.summary
cu$Reliability <- as.integer(cu$Reliability)
cu <- cu[order(!complete.cases(cu)), ]
write.csv(cu, "testdata/cu_summary.csv", row.names = FALSE, na = "nan")

kyph <- read.csv("testdata/kyphosis.csv")
kyph$Kyphosis <- factor(kyph$Kyphosis)
iris_d <- read.csv("testdata/iris.csv", stringsAsFactors = TRUE)
cars <- read.csv("testdata/car_test_frame.csv", stringsAsFactors = TRUE)

out <- character()
emit <- function(...) out <<- c(out, paste(unlist(list(...)), collapse = " "))

whole_tree <- function(name, formula, data, method, parms = NULL) {
  p <- ncol(data) - 1
  ctl <- rpart.control(cp = 0, xval = 0, minsplit = 2, minbucket = 1, maxdepth = 4,
                       maxcompete = p, maxsurrogate = p, usesurrogate = 2)
  fit <- if (is.null(parms)) rpart(formula, data, method = method, control = ctl)
         else rpart(formula, data, method = method, parms = parms, control = ctl)
  fr <- fit$frame
  n <- nrow(data)
  emit("case", name, n, num(fr$dev[1]))
  for (v in names(data)) {
    if (is.factor(data[[v]]) && v != all.vars(formula)[1]) emit("levels", name, v, levels(data[[v]]))
  }
  ids <- as.integer(rownames(fr))
  row <- 1
  for (k in seq_len(nrow(fr))) {
    emit("node", name, ids[k], fr$n[k])
    if (fr$var[k] == "<leaf>") next
    nc <- fr$ncompete[k]
    ns <- fr$nsurrogate[k]
    for (j in 0:(nc + ns)) {
      s <- fit$splits[row + j, , drop = FALSE]
      var <- rownames(fit$splits)[row + j]
      desc <- if (abs(s[1, "ncat"]) == 1) c("ord", num(s[1, "index"]), if (s[1, "ncat"] < 0) 1 else 0)
              else c("nom", dirs_of(fit$csplit[s[1, "index"], seq_len(s[1, "ncat"])]))
      if (j == 0) {
        emit("split", name, ids[k], var, num(s[1, "improve"]), num(fr$dev[k]), desc)
      } else if (j <= nc) {
        emit("comp", name, ids[k], var, num(s[1, "improve"]))
      } else {
        emit("surr", name, ids[k], var, num(s[1, "adj"]), desc)
      }
    }
    row <- row + 1 + nc + ns
  }
  emit("where", name, ids[fit$where])
  pr <- if (method == "class") predict(fit, type = "prob") else as.matrix(predict(fit))
  for (i in seq_len(n)) emit("pred", name, i - 1, paste(num(pr[i, ]), collapse = " "))
  emit("alpha", name, paste(num(fit$cptable[, "CP"] * fr$dev[1] / n), collapse = " "))
}

whole_tree("kyphosis", Kyphosis ~ ., kyph, "class")
whole_tree("iris", Species ~ ., iris_d, "class")
whole_tree("kyphosis_prior", Kyphosis ~ ., kyph, "class", list(prior = c(.5, .5)))
whole_tree("kyphosis_loss", Kyphosis ~ ., kyph, "class", list(loss = matrix(c(0, 3, 1, 0), 2)))
whole_tree("cars_anova", Price ~ ., cars, "anova")

writeLines(out, "trees/cartgrow/tests/data/cart_rpart_trees.txt")
