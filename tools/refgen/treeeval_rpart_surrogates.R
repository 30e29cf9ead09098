#!/usr/bin/env Rscript
# Reference of the tree plug-in's surrogate tests: rpart (r-cran-rpart) fits
# rpart(Species ~ ., data = iris) on testdata/iris.csv with the default control (up to 5
# surrogates). A copy of the measurements with blanked cells (every 3rd row Sepal.Length, 4th
# Sepal.Width, 5th Petal.Length, 7th Petal.Width, every 25th row all four; rows counted from 1)
# is predicted with usesurrogate = 1 and = 2. Writes
#
#   scoring/plugins/treeeval/tests/data/iris_blanked.csv   the blanked copy (blank = missing)
#   testdata/pmml/tree_iris_rpart_last.xml       the tree as PMML 4.1 with missingValueStrategy
#                                                "lastPrediction" (usesurrogate = 1)
#   testdata/pmml/tree_iris_rpart_default.xml    the same with "defaultChild" (usesurrogate = 2:
#                                                the child with more training records), penalty 1
#   scoring/plugins/treeeval/tests/data/tree_iris_rpart.csv
#       usesurrogate,row,node,steps,class,prob_setosa,prob_versicolor,prob_virginica,n,count
#       predict(type = "class") and predict(type = "prob") of every blanked row; node is rpart's
#       node number of the final node (rpart:::pred.rpart), n its training records and count
#       those of the predicted class; steps counts the levels decided by a surrogate (the
#       script walks the tree itself and checks that it reaches pred.rpart's node).
#
# Every node lists its three class counts; a child holds a CompoundPredicate "surrogate" of the
# primary split and the node's surrogate splits, each on the child's side (ncat -1: "lessThan"
# the cut point goes left; +1: "greaterOrEqual"). Numbers are written with 17 significant digits.
suppressMessages(library(rpart))

root <- normalizePath(file.path(dirname(sub("--file=", "", grep("--file=", commandArgs(FALSE), value = TRUE))), "..", ".."))
iris_data <- read.csv(file.path(root, "testdata", "iris.csv"))
iris_data$Species <- factor(iris_data$Species)
features <- c("Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width")
classes <- levels(iris_data$Species)

blanked <- iris_data[, features]
rows <- seq_len(nrow(blanked))
blanked$Sepal.Length[rows %% 3 == 0] <- NA
blanked$Sepal.Width[rows %% 4 == 0] <- NA
blanked$Petal.Length[rows %% 5 == 0] <- NA
blanked$Petal.Width[rows %% 7 == 0] <- NA
blanked[rows %% 25 == 0, ] <- NA
write.csv(blanked, file.path(root, "scoring/plugins/treeeval/tests/data/iris_blanked.csv"), row.names = FALSE, na = "")

num <- function(x) format(x, digits = 17)

fit_with <- function(use) rpart(Species ~ ., data = iris_data, control = rpart.control(usesurrogate = use))

# The split rows of every internal node: the primary split, then its surrogates.
node_splits <- function(fit) {
  frame <- fit$frame
  splits <- fit$splits
  out <- list()
  at <- 1
  for (i in seq_len(nrow(frame))) {
    if (frame$var[i] == "<leaf>") next
    primary <- at
    at <- at + 1 + frame$ncompete[i]
    surrogates <- if (frame$nsurrogate[i] > 0) at:(at + frame$nsurrogate[i] - 1) else integer(0)
    at <- at + frame$nsurrogate[i]
    out[[rownames(frame)[i]]] <- c(primary, surrogates)
  }
  out
}

condition <- function(fit, row, left) {
  ncat <- fit$splits[row, "ncat"]
  op <- if ((ncat < 0) == left) "lessThan" else "greaterOrEqual"
  sprintf('<SimplePredicate field="%s" operator="%s" value="%s"/>', rownames(fit$splits)[row], op,
          num(fit$splits[row, "index"]))
}

goes_left <- function(fit, row, x) {
  ncat <- fit$splits[row, "ncat"]
  if (ncat < 0) x < fit$splits[row, "index"] else x >= fit$splits[row, "index"]
}

document <- function(fit, strategy) {
  frame <- fit$frame
  splits <- node_splits(fit)
  ids <- as.integer(rownames(frame))
  lines <- c('<?xml version="1.0" encoding="UTF-8"?>',
             '<!-- Written by tools/refgen/treeeval_rpart_surrogates.R; do not edit by hand. -->',
             '<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">',
             '  <Header copyright="Copyright (C) AkSuite contributors" description="rpart">',
             '    <Application name="rpart" version="4"/>', '  </Header>',
             '  <DataDictionary numberOfFields="5">')
  for (f in features) lines <- c(lines, sprintf('    <DataField name="%s" optype="continuous" dataType="double"/>', f))
  lines <- c(lines, '    <DataField name="Species" optype="categorical" dataType="string">',
             sprintf('      <Value value="%s"/>', classes), '    </DataField>', '  </DataDictionary>',
             sprintf('  <TreeModel modelName="rpart" functionName="classification" missingValueStrategy="%s"%s>', strategy,
                     if (strategy == "defaultChild") ' missingValuePenalty="1"' else ""),
             '    <MiningSchema>', sprintf('      <MiningField name="%s"/>', features),
             '      <MiningField name="Species" usageType="predicted"/>', '    </MiningSchema>')
  emit <- function(id, predicate, depth) {
    i <- match(id, ids)
    pad <- strrep("  ", depth)
    counts <- frame$yval2[i, 2:(1 + length(classes))]
    leaf <- frame$var[i] == "<leaf>"
    attrs <- sprintf('id="%d" score="%s" recordCount="%d"', id, classes[frame$yval[i]], frame$n[i])
    if (!leaf && strategy == "defaultChild") {
      majority <- if (frame$n[match(2 * id, ids)] >= frame$n[match(2 * id + 1, ids)]) 2 * id else 2 * id + 1
      attrs <- paste0(attrs, sprintf(' defaultChild="%d"', majority))
    }
    out <- c(paste0(pad, "<Node ", attrs, ">"), paste0(pad, "  ", predicate),
             sprintf('%s  <ScoreDistribution value="%s" recordCount="%d"/>', pad, classes, as.integer(counts)))
    if (!leaf) {
      rowsOf <- splits[[as.character(id)]]
      for (side in c(TRUE, FALSE)) {
        members <- vapply(rowsOf, function(r) condition(fit, r, side), "")
        predicate <- if (length(members) == 1) members else
          paste0('<CompoundPredicate booleanOperator="surrogate">', paste(members, collapse = ""), "</CompoundPredicate>")
        out <- c(out, emit(if (side) 2 * id else 2 * id + 1, predicate, depth + 1))
      }
    }
    c(out, paste0(pad, "</Node>"))
  }
  lines <- c(lines, emit(1L, "<True/>", 2), "  </TreeModel>", "</PMML>")
  paste0(paste(lines, collapse = "\n"), "\n")
}

# The final node and the surrogate steps of one row, walked as rpart walks it.
walk <- function(fit, x, use) {
  frame <- fit$frame
  splits <- node_splits(fit)
  ids <- as.integer(rownames(frame))
  id <- 1L
  steps <- 0L
  repeat {
    i <- match(id, ids)
    if (frame$var[i] == "<leaf>") break
    rowsOf <- splits[[as.character(id)]]
    dir <- NA
    for (k in seq_along(rowsOf)) {
      value <- x[[rownames(fit$splits)[rowsOf[k]]]]
      if (!is.na(value)) {
        dir <- goes_left(fit, rowsOf[k], value)
        if (k > 1) steps <- steps + 1L
        break
      }
    }
    if (is.na(dir)) {
      if (use == 1) break
      dir <- frame$n[match(2 * id, ids)] >= frame$n[match(2 * id + 1, ids)]
    }
    id <- if (dir) 2L * id else 2L * id + 1L
  }
  c(id, steps)
}

out <- "usesurrogate,row,node,steps,class,prob_setosa,prob_versicolor,prob_virginica,n,count"
for (use in c(1, 2)) {
  fit <- fit_with(use)
  writeLines(document(fit, if (use == 1) "lastPrediction" else "defaultChild"),
             file.path(root, "testdata", "pmml", if (use == 1) "tree_iris_rpart_last.xml" else "tree_iris_rpart_default.xml"))
  predicted <- as.character(predict(fit, blanked, type = "class"))
  probs <- predict(fit, blanked, type = "prob")
  where <- rpart:::pred.rpart(fit, rpart:::rpart.matrix(blanked))
  for (r in rows) {
    path <- walk(fit, blanked[r, ], use)
    node <- as.integer(rownames(fit$frame))[where[r]]
    if (path[1] != node) stop(sprintf("row %d: the walk ends at %d, rpart at %d", r, path[1], node))
    i <- where[r]
    count <- fit$frame$yval2[i, 1 + match(predicted[r], classes)]
    out <- c(out, sprintf("%d,%d,%d,%d,%s,%s,%d,%d", use, r - 1, node, path[2], predicted[r],
                          paste(num(probs[r, ]), collapse = ","), fit$frame$n[i], as.integer(count)))
  }
}
writeLines(out, file.path(root, "scoring/plugins/treeeval/tests/data/tree_iris_rpart.csv"))
