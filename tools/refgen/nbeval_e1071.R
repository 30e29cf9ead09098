# Naive Bayes documents for the nbeval plug-in, written from e1071::naiveBayes fits on the
# expanded Titanic table, with e1071's posteriors for every cell combination.
#
# Run: Rscript tools/refgen/nbeval_e1071.R (from anywhere). R with e1071 and datasets.
# Writes, below scoring/plugins/nbeval/tests/data/:
#   titanic_t1.xml, titanic_t05.xml  PMML 4.1 NaiveBayesModel documents of
#       naiveBayes(Survived ~ Class + Sex + Age, laplace = t) for t = 1 and 0.5: threshold t,
#       the PairCounts of each input from table(x, y), the BayesOutput from table(y). They
#       validate with xmllint --noout --schema pmml-4-1.xsd.
#   titanic_selflearning.xml  a self-learning document (the vendor form, not validated): two
#       sub-models of the target Survived, "classSex" = naiveBayes(Survived ~ Class + Sex,
#       laplace = 1) and "ageSex" = naiveBayes(Survived ~ Age + Sex, laplace = 0.5), each with
#       its meanPerformance and stdDevPerformance extensions.
#   nb_e1071_r.txt  the expected answers, one line per cell combination and document:
#       "<document> <Class> <Sex> <Age> | <p(No)> <p(Yes)> | <class>" for the plain documents and
#       "<document> <Class> <Sex> <Age> | <score classSex> <score ageSex>" for the self-learning
#       one. A plain document is read as PMML reads a NaiveBayesModel: the threshold stands in
#       for a probability of 0 and is no correction, so its posteriors are those of
#       naiveBayes(laplace = 0) with predict(type = "raw", threshold = t, eps = 0), which puts t
#       in place of every probability at or below eps = 0. A self-learning document adds t to
#       every count: its score is the raw posterior of the second category, "Yes", of
#       naiveBayes(laplace = t) with the apriori raised by t (the prior of category k is
#       (n_k + t) / sum(n + t)). Numbers with 17 significant digits.
#   nb_e1071_iris.txt  the expected answers for iris_binned.xml (written by nbeval_sklearn.py):
#       one line per iris record, the four measurements, "|", the three posteriors, "|", the
#       predicted species, of naiveBayes(laplace = 0) on the measurements binned at the
#       document's cut points (a value on a cut point in the lower bin, as the document's
#       openClosed intervals say) with predict(type = "raw", threshold = 0.5, eps = 0).
suppressMessages(library(e1071))

args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
root <- normalizePath(file.path(dirname(script), "..", ".."))
out <- file.path(root, "scoring", "plugins", "nbeval", "tests", "data")
dir.create(out, showWarnings = FALSE, recursive = TRUE)

tab <- as.data.frame(Titanic)
titanic <- tab[rep(seq_len(nrow(tab)), tab$Freq), c("Class", "Sex", "Age", "Survived")]
rownames(titanic) <- NULL
inputs <- c("Class", "Sex", "Age")
num <- function(x) sprintf("%.17g", x)

data_dictionary <- function() {
  fields <- sapply(c(inputs, "Survived"), function(f) {
    values <- paste0("<Value value=\"", levels(titanic[[f]]), "\"/>", collapse = "")
    paste0("<DataField name=\"", f, "\" optype=\"categorical\" dataType=\"string\">", values, "</DataField>")
  })
  paste0("<DataDictionary numberOfFields=\"4\">", paste(fields, collapse = "\n"), "</DataDictionary>")
}

target_counts <- function(counts) {
  paste0("<TargetValueCounts>",
         paste0("<TargetValueCount value=\"", names(counts), "\" count=\"", counts, "\"/>", collapse = ""),
         "</TargetValueCounts>")
}

bayes_inputs <- function(fields) {
  items <- sapply(fields, function(f) {
    t <- table(titanic[[f]], titanic$Survived)
    pairs <- sapply(rownames(t), function(v) {
      paste0("<PairCounts value=\"", v, "\">", target_counts(t[v, ]), "</PairCounts>")
    })
    paste0("<BayesInput fieldName=\"", f, "\">", paste(pairs, collapse = ""), "</BayesInput>")
  })
  paste0("<BayesInputs>", paste(items, collapse = "\n"), "</BayesInputs>")
}

model_element <- function(fields, t, attributes = "", extensions = "") {
  schema <- paste0("<MiningSchema>", paste0("<MiningField name=\"", fields, "\"/>", collapse = ""),
                   "<MiningField name=\"Survived\" usageType=\"predicted\"/></MiningSchema>")
  paste0("<NaiveBayesModel functionName=\"classification\" threshold=\"", t, "\"", attributes, ">",
         extensions, schema, "\n", bayes_inputs(fields), "\n<BayesOutput fieldName=\"Survived\">",
         target_counts(table(titanic$Survived)), "</BayesOutput></NaiveBayesModel>")
}

document <- function(models) {
  paste0("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
         "<PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\">",
         "<Header copyright=\"none\"><Application name=\"e1071 naiveBayes\" version=\"4.1\"/></Header>\n",
         data_dictionary(), "\n", models, "</PMML>\n")
}

fit <- function(formula, t) {
  m <- naiveBayes(formula, data = titanic, laplace = t)
  m$apriori <- m$apriori + t
  m
}

cells <- expand.grid(Class = levels(titanic$Class), Sex = levels(titanic$Sex), Age = levels(titanic$Age))
lines <- c()
for (t in c(1, 0.5)) {
  name <- if (t == 1) "titanic_t1" else "titanic_t05"
  writeLines(document(model_element(inputs, t)), file.path(out, paste0(name, ".xml")), sep = "")
  m <- naiveBayes(Survived ~ Class + Sex + Age, data = titanic, laplace = 0)
  p <- predict(m, cells, type = "raw", threshold = t, eps = 0)
  cls <- as.character(predict(m, cells, threshold = t, eps = 0))
  for (r in seq_len(nrow(cells))) {
    lines <- c(lines, paste(name, cells$Class[r], cells$Sex[r], cells$Age[r], "|", num(p[r, 1]), num(p[r, 2]),
                            "|", cls[r]))
  }
}

sub_models <- list(list(name = "classSex", fields = c("Class", "Sex"), t = 1, mean = 0.77, sd = 0.021),
                   list(name = "ageSex", fields = c("Age", "Sex"), t = 0.5, mean = 0.72, sd = 0.034))
elements <- sapply(sub_models, function(s) {
  ext <- paste0("<Extension name=\"meanPerformance\" value=\"", s$mean, "\"/>",
                "<Extension name=\"stdDevPerformance\" value=\"", s$sd, "\"/>")
  model_element(s$fields, s$t, paste0(" algorithmName=\"SelfLearning\" modelName=\"", s$name, "\""), ext)
})
writeLines(document(paste(elements, collapse = "\n")), file.path(out, "titanic_selflearning.xml"), sep = "")
scores <- sapply(sub_models, function(s) {
  m <- fit(as.formula(paste("Survived ~", paste(s$fields, collapse = " + "))), s$t)
  predict(m, cells, type = "raw")[, 2]
})
for (r in seq_len(nrow(cells))) {
  lines <- c(lines, paste("titanic_selflearning", cells$Class[r], cells$Sex[r], cells$Age[r], "|",
                          num(scores[r, 1]), num(scores[r, 2])))
}
writeLines(c("# naive Bayes posteriors of e1071 (tools/refgen/nbeval_e1071.R)", lines),
           file.path(out, "nb_e1071_r.txt"))

iris <- read.csv(file.path(root, "testdata", "iris.csv"), check.names = FALSE)
measures <- c("Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width")
cuts <- list(c(5.0, 5.8, 6.5), c(2.8, 3.0, 3.3), c(1.9, 4.2, 5.1), c(0.6, 1.3, 1.8))
binned <- data.frame(Species = factor(iris$Species, levels = unique(iris$Species)))
for (f in seq_along(measures)) {
  binned[[measures[f]]] <- cut(iris[[measures[f]]], breaks = c(-Inf, cuts[[f]], Inf), right = TRUE,
                               labels = paste0("b", 0:3))
}
m <- naiveBayes(Species ~ ., data = binned, laplace = 0)
p <- predict(m, binned, type = "raw", threshold = 0.5, eps = 0)
cls <- as.character(predict(m, binned, threshold = 0.5, eps = 0))
iris_lines <- sapply(seq_len(nrow(iris)), function(r) {
  paste(paste(iris[r, measures], collapse = " "), "|", paste(num(p[r, ]), collapse = " "), "|", cls[r])
})
writeLines(c("# naive Bayes posteriors of e1071 for the binned iris document (tools/refgen/nbeval_e1071.R)",
             iris_lines), file.path(out, "nb_e1071_iris.txt"))
