#!/usr/bin/Rscript
# rpart's normalised variable importance (r-cran-rpart) of the kyphosis tree and the
# car.test.frame regression tree (Price ~ .) under the controls with which the C&RT grower builds
# rpart's trees: cp = 0, xval = 0, minsplit = 2, minbucket = 1, maxcompete = p.
# Without surrogates (maxsurrogate = 0): maxdepth 4 for kyphosis, 3 for car.test.frame (with
# maxdepth 4 node 12 splits too, where HP's improvement beats Mileage's by a relative 6e-15, a
# tie within rounding that the grower breaks the other way).
# With surrogates (maxsurrogate = p, usesurrogate = 2) where the grower keeps rpart's
# surrogates: maxdepth 1 for kyphosis, 2 for car.test.frame. Deeper, the grower also keeps
# surrogates that leave a single record on a side, which rpart does not try: the kyphosis tree
# of maxdepth 4 with surrogates shows that difference.
#
# Usage: Rscript tools/refgen/treexml_rpart_importance.R > trees/treexml/tests/data/importance_rpart.txt
#
# Lines: "importance <tree> <variable> <value>" with value variable.importance divided by its
# sum, 17 digits; tree names end in "_surrogates" for the trees with surrogates, and
# "kyphosis_depth4_surrogates" is the kyphosis tree of maxdepth 4 with surrogates.
suppressMessages(library(rpart))
num <- function(x) sprintf("%.17g", x)
cat("# made by tools/refgen/treexml_rpart_importance.R; do not edit.\n")
kyph <- read.csv("testdata/kyphosis.csv")
kyph$Kyphosis <- factor(kyph$Kyphosis)
cars <- read.csv("testdata/car_test_frame.csv", stringsAsFactors = TRUE)
emit <- function(name, formula, data, method, depth, surrogates, suffix = "_surrogates") {
    p <- ncol(data) - 1
    ctl <- rpart.control(cp = 0, xval = 0, minsplit = 2, minbucket = 1, maxdepth = depth,
                         maxcompete = p, maxsurrogate = if (surrogates) p else 0, usesurrogate = 2)
    imp <- rpart(formula, data, method = method, control = ctl)$variable.importance
    imp <- imp / sum(imp)
    if (surrogates) name <- paste0(name, suffix)
    for (v in names(imp)) cat("importance", name, v, num(imp[[v]]), "\n")
}
emit("kyphosis", Kyphosis ~ ., kyph, "class", 4, FALSE)
emit("car.test.frame", Price ~ ., cars, "anova", 3, FALSE)
emit("kyphosis", Kyphosis ~ ., kyph, "class", 1, TRUE)
emit("car.test.frame", Price ~ ., cars, "anova", 2, TRUE)
emit("kyphosis", Kyphosis ~ ., kyph, "class", 4, TRUE, "_depth4_surrogates")
