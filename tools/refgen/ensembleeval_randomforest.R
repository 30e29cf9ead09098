#!/usr/bin/env Rscript
# Reference regression forest of the ensemble plug-in: randomForest (r-cran-randomforest)
# fits randomForest(mpg ~ cyl + disp + hp + drat + wt + qsec, ntree = 50) on
# testdata/mtcars.csv after set.seed(42). Writes
#
#   testdata/pmml/forest_mtcars_randomforest.xml
#       the forest as a PMML 4.1 MiningModel of the combined form (modelName "ensemble",
#       functionName "regression"): one DecisionTree per tree from getTree(forest, k) (a node
#       sends a record left when its value <= the split point, as randomForest does; every
#       node's score is its prediction) and a final Regression whose derived field applies
#       "avg". Numbers are written with 17 significant digits.
#   scoring/plugins/ensembleeval/tests/data/forest_mtcars_randomforest.csv
#       row,predict,median: predict(forest, mtcars) of every row, and the median of the 50
#       trees' predictions (predict(predict.all = TRUE)$individual; R's median, the mean of the
#       two middle values for an even count, as numpy.median).
suppressMessages(library(randomForest))

root <- normalizePath(file.path(dirname(sub("--file=", "", grep("--file=", commandArgs(FALSE), value = TRUE))), "..", ".."))
cars <- read.csv(file.path(root, "testdata", "mtcars.csv"))
features <- c("cyl", "disp", "hp", "drat", "wt", "qsec")
num <- function(x) sprintf("%.17g", x)

set.seed(42)
forest <- randomForest(mpg ~ cyl + disp + hp + drat + wt + qsec, data = cars, ntree = 50)

node_lines <- function(tree, k, predicate, depth) {
  pad <- strrep("  ", depth)
  out <- c(sprintf('%s<Node id="%d" score="%s">', pad, k, num(tree[k, "prediction"])), paste0(pad, "  ", predicate))
  if (tree[k, "status"] != -1) {
    field <- features[tree[k, "split var"]]
    cut <- num(tree[k, "split point"])
    out <- c(out,
             node_lines(tree, tree[k, "left daughter"],
                        sprintf('<SimplePredicate field="%s" operator="lessOrEqual" value="%s"/>', field, cut), depth + 1),
             node_lines(tree, tree[k, "right daughter"],
                        sprintf('<SimplePredicate field="%s" operator="greaterThan" value="%s"/>', field, cut), depth + 1))
  }
  c(out, paste0(pad, "</Node>"))
}

lines <- c('<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- Written by tools/refgen/ensembleeval_randomforest.R; do not edit by hand. -->",
           '<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">',
           '  <Header copyright="Copyright (C) AkSuite contributors" description="randomForest regression">',
           sprintf('    <Application name="randomForest" version="%s"/>', as.character(packageVersion("randomForest"))),
           "  </Header>",
           sprintf('  <DataDictionary numberOfFields="%d">', length(features) + 1),
           sprintf('    <DataField name="%s" optype="continuous" dataType="double"/>', c(features, "mpg")),
           "  </DataDictionary>",
           '  <MiningModel modelName="ensemble" functionName="regression" algorithmName="randomForest">',
           "    <MiningSchema>",
           sprintf('      <MiningField name="%s"/>', features),
           '      <MiningField name="mpg" usageType="predicted"/>',
           "    </MiningSchema>")
# getTree names its split variables by column of the model frame, which follows the formula.
stopifnot(identical(rownames(forest$importance), features))
for (k in seq_len(forest$ntree)) {
  tree <- getTree(forest, k)
  lines <- c(lines, '    <DecisionTree functionName="regression" splitCharacteristic="binarySplit">',
             node_lines(tree, 1, "<True/>", 3), "    </DecisionTree>")
}
lines <- c(lines, '    <Regression functionName="regression">', "      <LocalTransformations>",
           '        <DerivedField name="combined" optype="continuous" dataType="double">',
           '          <Apply function="avg"/>', "        </DerivedField>", "      </LocalTransformations>",
           '      <RegressionTable intercept="0"/>', "    </Regression>", "  </MiningModel>", "</PMML>")
writeLines(lines, file.path(root, "testdata", "pmml", "forest_mtcars_randomforest.xml"))
cat("testdata/pmml/forest_mtcars_randomforest.xml\n")

scored <- predict(forest, cars, predict.all = TRUE)
table <- data.frame(row = seq_len(nrow(cars)) - 1, predict = num(scored$aggregate),
                    median = num(apply(scored$individual, 1, median)))
out <- file.path(root, "scoring", "plugins", "ensembleeval", "tests", "data", "forest_mtcars_randomforest.csv")
write.csv(table, out, row.names = FALSE, quote = FALSE)
cat("scoring/plugins/ensembleeval/tests/data/forest_mtcars_randomforest.csv\n")
