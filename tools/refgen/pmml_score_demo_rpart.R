#!/usr/bin/env Rscript
# The classification document of the scoring example and R's answers for it: rpart
# (r-cran-rpart) fits rpart(Species ~ ., data = iris) on testdata/iris.csv with the default
# control. Writes
#
#   testdata/pmml/iris_rpart_tree.xml
#       the tree as a PMML 4.1 TreeModel (validated with xmllint against pmml-4-1.xsd): node ids
#       are rpart's node numbers, every node lists its three class counts, a left child holds
#       the primary split's side ("lessThan" the cut point when ncat is -1, else
#       "greaterOrEqual"), the right child the other side; no surrogates (iris has no missing
#       values). Numbers are written with 17 significant digits.
#   testdata/pmml/iris_rpart_tree_r.txt
#       R's answers for every row of testdata/iris.csv: "row <i> <class> <confidence> <p1> <p2>
#       <p3>" from predict(type = "class") and predict(type = "prob") (the confidence is the
#       predicted class's probability), then "table <observed> <predicted> <count>" for every
#       cell of table(observed, predicted).
suppressMessages(library(rpart))

root <- normalizePath(file.path(dirname(sub("--file=", "", grep("--file=", commandArgs(FALSE), value = TRUE))), "..", ".."))
iris_data <- read.csv(file.path(root, "testdata", "iris.csv"))
iris_data$Species <- factor(iris_data$Species)
features <- c("Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width")
classes <- levels(iris_data$Species)
num <- function(x) sprintf("%.17g", x)

fit <- rpart(Species ~ ., data = iris_data)
frame <- fit$frame
ids <- as.integer(rownames(frame))

# The primary split row of every internal node.
primary <- list()
at <- 1
for (i in seq_len(nrow(frame))) {
  if (frame$var[i] == "<leaf>") next
  primary[[rownames(frame)[i]]] <- at
  at <- at + 1 + frame$ncompete[i] + frame$nsurrogate[i]
}

condition <- function(row, left) {
  ncat <- fit$splits[row, "ncat"]
  op <- if ((ncat < 0) == left) "lessThan" else "greaterOrEqual"
  sprintf('<SimplePredicate field="%s" operator="%s" value="%s"/>', rownames(fit$splits)[row], op,
          num(fit$splits[row, "index"]))
}

emit <- function(id, predicate, depth) {
  i <- match(id, ids)
  pad <- strrep("  ", depth)
  counts <- frame$yval2[i, 2:(1 + length(classes))]
  out <- c(sprintf('%s<Node id="%d" score="%s" recordCount="%d">', pad, id, classes[frame$yval[i]], frame$n[i]),
           paste0(pad, "  ", predicate),
           sprintf('%s  <ScoreDistribution value="%s" recordCount="%d"/>', pad, classes, as.integer(counts)))
  if (frame$var[i] != "<leaf>") {
    row <- primary[[as.character(id)]]
    out <- c(out, emit(2 * id, condition(row, TRUE), depth + 1), emit(2 * id + 1, condition(row, FALSE), depth + 1))
  }
  c(out, paste0(pad, "</Node>"))
}

lines <- c('<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- Written by tools/refgen/pmml_score_demo_rpart.R; do not edit by hand. -->",
           '<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">',
           '  <Header copyright="Copyright (C) AkSuite contributors" description="rpart classification tree of iris">',
           sprintf('    <Application name="rpart" version="%s"/>', as.character(packageVersion("rpart"))),
           "  </Header>",
           '  <DataDictionary numberOfFields="5">',
           sprintf('    <DataField name="%s" optype="continuous" dataType="double"/>', features),
           '    <DataField name="Species" optype="categorical" dataType="string">',
           sprintf('      <Value value="%s"/>', classes),
           "    </DataField>",
           "  </DataDictionary>",
           '  <TreeModel modelName="rpart" functionName="classification" splitCharacteristic="binarySplit">',
           "    <MiningSchema>",
           sprintf('      <MiningField name="%s"/>', features),
           '      <MiningField name="Species" usageType="predicted"/>',
           "    </MiningSchema>",
           emit(1, "<True/>", 2),
           "  </TreeModel>",
           "</PMML>")
writeLines(lines, file.path(root, "testdata", "pmml", "iris_rpart_tree.xml"))
cat("testdata/pmml/iris_rpart_tree.xml\n")

predicted <- predict(fit, iris_data, type = "class")
prob <- predict(fit, iris_data, type = "prob")
answers <- sprintf("row %d %s %s %s", seq_len(nrow(iris_data)) - 1, as.character(predicted),
                   num(prob[cbind(seq_len(nrow(prob)), as.integer(predicted))]),
                   apply(prob, 1, function(p) paste(num(p), collapse = " ")))
confusion <- table(iris_data$Species, predicted)
cells <- as.data.frame(confusion, stringsAsFactors = FALSE)
answers <- c(answers, sprintf("table %s %s %d", cells[[1]], cells[[2]], cells$Freq))
writeLines(answers, file.path(root, "testdata", "pmml", "iris_rpart_tree_r.txt"))
cat("testdata/pmml/iris_rpart_tree_r.txt\n")
