#!/usr/bin/env Rscript
# Nearest-neighbour scoring plug-in: PMML 4.1 NearestNeighborModel documents of R's iris (an
# Interval per field, training instances inline with a case identifier "ID") and the expected
# neighbours of 20 queries. Distances are computed on the fields rescaled to
# 2 (x - min) / (max - min) - 1 over the intervals: Euclidean by FNN::get.knnx(algorithm =
# "brute"), city block by brute force in base R. Probabilities are (votes + 1) / (K + C), the
# predicted class the most votes (ties: the lower category index), regression predictions the
# means of the nearest 1..K targets.
# Writes scoring/plugins/knneval/tests/data/knn_iris_*.xml, knn_iris_queries.csv and
# knn_iris_golden.csv.
suppressMessages(library(FNN))
args <- commandArgs(trailingOnly = FALSE)
script <- normalizePath(sub("^--file=", "", args[grep("^--file=", args)]))
root <- normalizePath(file.path(dirname(script), "..", ".."))
out <- file.path(root, "scoring", "plugins", "knneval", "tests", "data")
dir.create(out, showWarnings = FALSE, recursive = TRUE)

fields <- c("Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width")
species <- levels(iris$Species)
lo <- sapply(fields, function(f) min(iris[[f]]))
hi <- sapply(fields, function(f) max(iris[[f]]))
num <- function(x) trimws(formatC(x, digits = 15, format = "g"))

document <- function(inputs, target, k, metric) {
  lines <- c('<?xml version="1.0" encoding="UTF-8"?>',
             '<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">',
             '  <Header description="iris nearest neighbours"/>',
             '  <DataDictionary numberOfFields="5">')
  for (f in fields)
    lines <- c(lines, sprintf('    <DataField name="%s" optype="continuous" dataType="double">', f),
               sprintf('      <Interval closure="closedClosed" leftMargin="%s" rightMargin="%s"/>', num(lo[[f]]), num(hi[[f]])),
               '    </DataField>')
  lines <- c(lines, '    <DataField name="Species" optype="categorical" dataType="string">',
             sprintf('      <Value value="%s"/>', species), '    </DataField>', '  </DataDictionary>')
  fn <- if (is.null(target)) "mixed" else if (target == "Species") "classification" else "regression"
  lines <- c(lines, sprintf('  <NearestNeighborModel modelName="iris" functionName="%s" numberOfNeighbors="%d">', fn, k),
             '    <MiningSchema>')
  lines <- c(lines, sprintf('      <MiningField name="%s"/>', inputs))
  if (!is.null(target)) lines <- c(lines, sprintf('      <MiningField name="%s" usageType="predicted"/>', target))
  used <- c(inputs, target)
  lines <- c(lines, '    </MiningSchema>', '    <TrainingInstances>', '      <InstanceFields>',
             '        <InstanceField field="ID" column="ID"/>',
             sprintf('        <InstanceField field="%s" column="%s"/>', used, used),
             '      </InstanceFields>', '      <InlineTable>')
  for (i in seq_len(nrow(iris))) {
    cells <- sprintf("<%s>%s</%s>", used,
                     sapply(used, function(f) if (f == "Species") as.character(iris$Species[i]) else num(iris[[f]][i])), used)
    lines <- c(lines, sprintf("        <row><ID>%d</ID>%s</row>", i, paste(cells, collapse = "")))
  }
  lines <- c(lines, '      </InlineTable>', '    </TrainingInstances>',
             '    <ComparisonMeasure kind="distance">', sprintf('      <%s/>', metric), '    </ComparisonMeasure>',
             '    <KNNInputs>', sprintf('      <KNNInput field="%s"/>', inputs), '    </KNNInputs>',
             '  </NearestNeighborModel>', '</PMML>')
  paste0(paste(lines, collapse = "\n"), "\n")
}

rescale <- function(m, cols) sapply(cols, function(f) 2 * (m[, f] - lo[[f]]) / (hi[[f]] - lo[[f]]) - 1)

# Queries whose nearest K + 1 training rows lie at distinct distances under every model below,
# so that the neighbours and their order are fully determined.
untied <- function(q) {
  for (cols in list(fields, fields[1:3])) {
    train <- rescale(as.matrix(iris[, fields]), cols)
    query <- sapply(cols, function(f) 2 * (q[[f]] - lo[[f]]) / (hi[[f]] - lo[[f]]) - 1)
    d <- list(sqrt(rowSums(sweep(train, 2, query)^2)), rowSums(abs(sweep(train, 2, query))))
    for (x in d) if (any(diff(sort(x)[1:6]) < 1e-9)) return(FALSE)
  }
  TRUE
}
set.seed(20261217)
queries <- NULL
while (is.null(queries) || nrow(queries) < 20) {
  q <- sapply(fields, function(f) round(runif(1, lo[[f]], hi[[f]]), 2))
  if (untied(q)) queries <- rbind(queries, q)
}
rownames(queries) <- NULL
write.csv(queries, file.path(out, "knn_iris_queries.csv"), row.names = FALSE, quote = FALSE)

models <- list(
  list(name = "cls_k3_euclidean", inputs = fields, target = "Species", k = 3, metric = "euclidean"),
  list(name = "reg_k5_cityblock", inputs = fields[1:3], target = "Petal.Width", k = 5, metric = "cityBlock"),
  list(name = "none_k5_euclidean", inputs = fields, target = NULL, k = 5, metric = "euclidean"))

golden <- c("model,query,ids,distances,probabilities,predictions")
for (m in models) {
  writeLines(document(m$inputs, m$target, m$k, m$metric), file.path(out, sprintf("knn_iris_%s.xml", m$name)),
             sep = "")
  train <- rescale(as.matrix(iris[, fields]), m$inputs)
  query <- rescale(queries, m$inputs)
  if (m$metric == "euclidean") {
    nn <- get.knnx(train, query, k = m$k, algorithm = "brute")
    ids <- nn$nn.index
    dists <- nn$nn.dist
  } else {
    ids <- matrix(0L, nrow(query), m$k)
    dists <- matrix(0, nrow(query), m$k)
    for (q in seq_len(nrow(query))) {
      d <- rowSums(abs(sweep(train, 2, query[q, ])))
      o <- order(d)[1:m$k]
      ids[q, ] <- o
      dists[q, ] <- d[o]
    }
  }
  for (q in seq_len(nrow(query))) {
    probs <- ""
    preds <- ""
    if (!is.null(m$target) && m$target == "Species") {
      codes <- as.integer(iris$Species[ids[q, ]]) - 1
      votes <- tabulate(codes + 1, nbins = length(species))
      probs <- paste(num((votes + 1) / (m$k + length(species))), collapse = " ")
      preds <- paste(sapply(seq_len(m$k), function(j) {
        v <- tabulate(codes[1:j] + 1, nbins = length(species))
        which.max(v) - 1
      }), collapse = " ")
    } else if (!is.null(m$target)) {
      y <- iris[[m$target]][ids[q, ]]
      preds <- paste(num(cumsum(y) / seq_along(y)), collapse = " ")
    }
    golden <- c(golden, sprintf("%s,%d,%s,%s,%s,%s", m$name, q, paste(ids[q, ], collapse = " "),
                                paste(num(dists[q, ]), collapse = " "), probs, preds))
  }
}
writeLines(golden, file.path(out, "knn_iris_golden.csv"))
