#!/usr/bin/Rscript
# Variable importance of rpart trees (r-cran-rpart): the kyphosis classification tree and the
# car.test.frame regression tree (Price ~ .), both with rpart's default controls.
#
# Usage: Rscript tools/refgen/treeimportance_rpart.R > outside/treeimportance/tests/data/importance_rpart.txt
#
# Per tree: "tree <name> <predictors in data order>"; one "node <number> <variable>
# <improvement>" per node with a split, where the improvement is rpart's "improve" of the
# primary split (times the node's deviance for anova, as rpart's importance scales it); one
# "surrogate <node number> <variable> <adj>" per surrogate; then "importance <variable>
# <value>" per entry of variable.importance. Node k has children 2k and 2k + 1. 17 digits.
suppressMessages(library(rpart))
num <- function(x) sprintf("%.17g", x)
cat("# made by tools/refgen/treeimportance_rpart.R; do not edit.\n")
emit <- function(name, fit, predictors) {
    cat("tree", name, predictors, "\n")
    ff <- fit$frame
    fpri <- which(ff$var != "<leaf>")
    split_rows <- 1 + cumsum(c(0, 1 + ff$ncompete[fpri] + ff$nsurrogate[fpri]))
    numbers <- as.integer(rownames(ff))
    for (k in seq_along(fpri)) {
        i <- fpri[k]
        s <- split_rows[k]
        improve <- fit$splits[s, "improve"]
        if (fit$method == "anova") improve <- improve * ff$dev[i]
        cat("node", numbers[i], as.character(ff$var[i]), num(improve), "\n")
        if (ff$nsurrogate[i] > 0) {
            idx <- s + ff$ncompete[i] + seq_len(ff$nsurrogate[i])
            for (j in idx) cat("surrogate", numbers[i], rownames(fit$splits)[j], num(fit$splits[j, "adj"]), "\n")
        }
    }
    imp <- fit$variable.importance
    for (v in names(imp)) cat("importance", v, num(imp[[v]]), "\n")
}
emit("kyphosis", rpart(Kyphosis ~ ., data = kyphosis), c("Age", "Number", "Start"))
emit("car.test.frame", rpart(Price ~ ., data = car.test.frame), setdiff(names(car.test.frame), "Price"))
