# The per-species linear models of the scoring host's split-model example, with R's predictions.
# R has no PMML exporter here, so the script writes each PMML 4.1 RegressionModel document as
# text; every document validates against the PMML 4.1 schema
# (xmllint --noout --schema foundation/statbase/tests/data/schemas/pmml-4-1.xsd).
#
# Run: Rscript tools/refgen/score_host_demo_split_lm.R (from anywhere). R with stats.
# Reads testdata/iris.csv. Writes:
#   testdata/pmml/iris_lm_<species>.xml   stats::lm(Sepal.Length ~ Sepal.Width + Petal.Length +
#                                         Petal.Width) on the rows of one species (setosa,
#                                         versicolor, virginica); function "regression"
#   examples/score_host_demo_split_lm_expected.txt
#                                         the lines the example must print (regular expressions,
#                                         one a line): the first five rows' predict() values as
#                                         "%.10g" (the example's format) and every row scored
args <- commandArgs(trailingOnly = FALSE)
script <- normalizePath(sub("^--file=", "", args[grep("^--file=", args)]))
root <- normalizePath(file.path(dirname(script), "..", ".."))

iris_csv <- read.csv(file.path(root, "testdata", "iris.csv"), stringsAsFactors = FALSE)
inputs <- c("Sepal.Width", "Petal.Length", "Petal.Width")
num <- function(x) sprintf("%.17g", x)

document <- function(fit, species) {
  cf <- coef(fit)
  fields <- c(inputs, "Sepal.Length")
  dictionary <- sprintf("    <DataField name=\"%s\" optype=\"continuous\" dataType=\"double\"/>", fields)
  mining <- c(sprintf("      <MiningField name=\"%s\"/>", inputs),
              "      <MiningField name=\"Sepal.Length\" usageType=\"predicted\"/>")
  predictors <- sprintf("      <NumericPredictor name=\"%s\" exponent=\"1\" coefficient=\"%s\"/>",
                        inputs, num(cf[inputs]))
  paste0(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
    "<PMML xmlns=\"http://www.dmg.org/PMML-4_1\" version=\"4.1\">\n",
    "  <Header description=\"Sepal.Length on the other measures, ", species, " only\">\n",
    "    <Application name=\"R\" version=\"", R.version$major, ".", R.version$minor, "\"/>\n",
    "  </Header>\n",
    "  <DataDictionary numberOfFields=\"", length(fields), "\">\n",
    paste(dictionary, collapse = "\n"), "\n  </DataDictionary>\n",
    "  <RegressionModel modelName=\"iris_lm_", species, "\" functionName=\"regression\"",
    " normalizationMethod=\"none\" targetFieldName=\"Sepal.Length\">\n",
    "    <MiningSchema>\n", paste(mining, collapse = "\n"), "\n    </MiningSchema>\n",
    "    <RegressionTable intercept=\"", num(cf[["(Intercept)"]]), "\">\n",
    paste(predictors, collapse = "\n"), "\n    </RegressionTable>\n",
    "  </RegressionModel>\n</PMML>\n")
}

predicted <- numeric(nrow(iris_csv))
for (species in c("setosa", "versicolor", "virginica")) {
  rows <- iris_csv$Species == species
  fit <- lm(Sepal.Length ~ Sepal.Width + Petal.Length + Petal.Width, data = iris_csv[rows, ])
  predicted[rows] <- predict(fit, newdata = iris_csv[rows, ])
  writeLines(document(fit, species), file.path(root, "testdata", "pmml", paste0("iris_lm_", species, ".xml")),
             sep = "")
}

# The example prints a real with "%.10g"; a regular expression needs its dots escaped.
pattern <- function(x) gsub(".", "\\.", sprintf("%.10g", x), fixed = TRUE)
expected <- c("model type: REG_REG",
              sprintf("row %d: prediction=%s", 0:4, pattern(predicted[1:5])),
              "scored 150 rows, 0 failed")
writeLines(expected, file.path(root, "examples", "score_host_demo_split_lm_expected.txt"))
