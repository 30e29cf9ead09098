# Acceptance documents for the scoring front end: models fitted in R on four fifths of iris and
# written as PMML 4.1 by this script (R has no PMML exporter here), with R's predictions for the
# held-out fifth. Every document validates against the PMML 4.1 schema
# (xmllint --noout --schema foundation/statbase/tests/data/schemas/pmml-4-1.xsd).
#
# Run: Rscript tools/refgen/genericscorer_acceptance.R (from anywhere). R with stats and rpart.
# Reads testdata/iris.csv; rows 5, 10, .., 150 (1-based) are held out, the others fitted.
# Writes, below scoring/parsers/genericscorer/tests/data/:
#   acceptance/lm.xml            stats::lm(Sepal.Length ~ Sepal.Width + Petal.Length +
#                                Petal.Width) as a RegressionModel
#   acceptance/glm_binomial.xml  stats::glm(virginica ~ Sepal.Length + Petal.Width, binomial,
#                                epsilon = 1e-14), virginica "yes" or "no", as a
#                                GeneralRegressionModel (the "yes" parameters; "no" the reference)
#   acceptance/kmeans.xml        stats::kmeans(algorithm = "Lloyd") of the four measures with 3
#                                clusters from the fitted rows 1, 41 and 81 as centres, a
#                                ClusteringModel (squaredEuclidean, clusters cluster_1..cluster_3,
#                                the measures through identity NormContinuous fields)
#   acceptance/rpart.xml         rpart::rpart(Species ~ four measures) with the default control as a
#                                TreeModel: node ids rpart's, every node its class counts, the
#                                left child the primary split's side, no surrogates
#   acceptance_r.txt             one line per held-out row: "row <0-based iris row>
#                                <lm predict> <glm class> <glm P(yes)> <glm P(no)> <cluster>
#                                <distance>", numbers with 17 significant digits; the class is
#                                "yes" when P(yes) > 0.5; the cluster is the nearest centre and
#                                the distance the Euclidean distance to it (what the front end
#                                reports as the k-means distance), then "<rpart class> <p setosa>
#                                <p versicolor> <p virginica>" (predict type "class" and "prob")
suppressMessages(library(rpart))
args <- commandArgs(trailingOnly = FALSE)
script <- normalizePath(sub("^--file=", "", args[grep("^--file=", args)]))
root <- normalizePath(file.path(dirname(script), "..", ".."))
out_dir <- file.path(root, "scoring", "parsers", "genericscorer", "tests", "data")
doc_dir <- file.path(out_dir, "acceptance")
dir.create(doc_dir, recursive = TRUE, showWarnings = FALSE)
num <- function(x) sprintf("%.17g", x)

iris_csv <- read.csv(file.path(root, "testdata", "iris.csv"), stringsAsFactors = FALSE)
iris_csv$virginica <- factor(ifelse(iris_csv$Species == "virginica", "yes", "no"), levels = c("no", "yes"))
held <- seq_len(nrow(iris_csv)) %% 5 == 0
train <- iris_csv[!held, ]
test <- iris_csv[held, ]
measures <- c("Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width")
head_xml <- function(description, fields) {
  paste0("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
         "<PMML xmlns=\"http://www.dmg.org/PMML-4_1\" version=\"4.1\">\n",
         "  <Header description=\"", description, "\">\n",
         "    <Application name=\"R\" version=\"", R.version$major, ".", R.version$minor, "\"/>\n",
         "  </Header>\n",
         "  <DataDictionary numberOfFields=\"", length(fields), "\">\n",
         paste(fields, collapse = "\n"), "\n  </DataDictionary>\n")
}
continuous <- function(name) sprintf("    <DataField name=\"%s\" optype=\"continuous\" dataType=\"double\"/>", name)

# lm as a RegressionModel.
lm_inputs <- c("Sepal.Width", "Petal.Length", "Petal.Width")
lm_fit <- lm(Sepal.Length ~ Sepal.Width + Petal.Length + Petal.Width, data = train)
cf <- coef(lm_fit)
writeLines(paste0(
  head_xml("stats::lm, Sepal.Length on the other measures", continuous(measures)),
  "  <RegressionModel functionName=\"regression\" normalizationMethod=\"none\" targetFieldName=\"Sepal.Length\">\n",
  "    <MiningSchema>\n",
  paste(sprintf("      <MiningField name=\"%s\"/>", lm_inputs), collapse = "\n"), "\n",
  "      <MiningField name=\"Sepal.Length\" usageType=\"predicted\"/>\n",
  "    </MiningSchema>\n",
  "    <RegressionTable intercept=\"", num(cf[["(Intercept)"]]), "\">\n",
  paste(sprintf("      <NumericPredictor name=\"%s\" exponent=\"1\" coefficient=\"%s\"/>", lm_inputs,
                num(cf[lm_inputs])), collapse = "\n"), "\n",
  "    </RegressionTable>\n  </RegressionModel>\n</PMML>\n"), file.path(doc_dir, "lm.xml"), sep = "")

# Binomial glm as a GeneralRegressionModel.
glm_inputs <- c("Sepal.Length", "Petal.Width")
glm_fit <- glm(virginica ~ Sepal.Length + Petal.Width, family = binomial, data = train,
               control = glm.control(epsilon = 1e-14, maxit = 100))
gb <- coef(glm_fit)
params <- c("(Intercept)", glm_inputs)
pnames <- sprintf("p%d", seq_along(params) - 1)
writeLines(paste0(
  head_xml("stats::glm, virginica on Sepal.Length and Petal.Width, binomial logit",
           c(continuous(glm_inputs),
             paste0("    <DataField name=\"virginica\" optype=\"categorical\" dataType=\"string\">\n",
                    "      <Value value=\"yes\"/>\n      <Value value=\"no\"/>\n    </DataField>"))),
  "  <GeneralRegressionModel targetVariableName=\"virginica\" modelType=\"generalizedLinear\"",
  " functionName=\"classification\" distribution=\"binomial\" linkFunction=\"logit\">\n",
  "    <MiningSchema>\n      <MiningField name=\"virginica\" usageType=\"predicted\"/>\n",
  paste(sprintf("      <MiningField name=\"%s\"/>", glm_inputs), collapse = "\n"), "\n    </MiningSchema>\n",
  "    <ParameterList>\n",
  paste(sprintf("      <Parameter name=\"%s\" label=\"%s\"/>", pnames, params), collapse = "\n"),
  "\n    </ParameterList>\n    <CovariateList>\n",
  paste(sprintf("      <Predictor name=\"%s\"/>", glm_inputs), collapse = "\n"),
  "\n    </CovariateList>\n    <PPMatrix>\n",
  paste(sprintf("      <PPCell value=\"1\" predictorName=\"%s\" parameterName=\"%s\"/>", glm_inputs, pnames[-1]),
        collapse = "\n"),
  "\n    </PPMatrix>\n    <ParamMatrix>\n",
  paste(sprintf("      <PCell targetCategory=\"yes\" parameterName=\"%s\" beta=\"%s\" df=\"1\"/>", pnames,
                num(gb[params])), collapse = "\n"),
  "\n    </ParamMatrix>\n  </GeneralRegressionModel>\n</PMML>\n"), file.path(doc_dir, "glm_binomial.xml"), sep = "")

# k-means (Lloyd) as a ClusteringModel.
km <- kmeans(train[, measures], centers = train[c(1, 41, 81), measures], algorithm = "Lloyd", iter.max = 100)
stopifnot(km$ifault == 0)
clusters <- sprintf("    <Cluster name=\"cluster_%d\" size=\"%d\">\n      <Array n=\"4\" type=\"real\">%s</Array>\n    </Cluster>",
                    1:3, km$size, apply(km$centers, 1, function(r) paste(num(r), collapse = " ")))
# The front end builds a k-means model only over normalised centre fields, so every measure goes
# through an identity NormContinuous (0 to 0, 1 to 1): the distances are those of the raw values.
identity_norm <- sprintf(paste0("      <DerivedField name=\"n_%s\" optype=\"continuous\" dataType=\"double\">\n",
                                "        <NormContinuous field=\"%s\">\n",
                                "          <LinearNorm orig=\"0\" norm=\"0\"/>\n          <LinearNorm orig=\"1\" norm=\"1\"/>\n",
                                "        </NormContinuous>\n      </DerivedField>"), measures, measures)
writeLines(paste0(
  head_xml("stats::kmeans, Lloyd, the four measures", continuous(measures)),
  "  <ClusteringModel functionName=\"clustering\" modelClass=\"centerBased\" algorithmName=\"KMeans\"",
  " numberOfClusters=\"3\">\n    <MiningSchema>\n",
  paste(sprintf("      <MiningField name=\"%s\"/>", measures), collapse = "\n"), "\n    </MiningSchema>\n",
  "    <LocalTransformations>\n", paste(identity_norm, collapse = "\n"), "\n    </LocalTransformations>\n",
  "    <ComparisonMeasure kind=\"distance\">\n      <squaredEuclidean/>\n    </ComparisonMeasure>\n",
  paste(sprintf("    <ClusteringField field=\"n_%s\" isCenterField=\"true\"/>", measures), collapse = "\n"), "\n",
  paste(clusters, collapse = "\n"), "\n  </ClusteringModel>\n</PMML>\n"), file.path(doc_dir, "kmeans.xml"), sep = "")
squared <- sapply(1:3, function(k) rowSums(sweep(as.matrix(test[, measures]), 2, km$centers[k, ])^2))
nearest <- apply(squared, 1, which.min)
stopifnot(all(apply(squared, 1, function(d) sort(d)[2] - min(d)) > 1e-6))

# rpart as a TreeModel.
train$Species <- factor(train$Species)
classes <- levels(train$Species)
tree <- rpart(Species ~ Sepal.Length + Sepal.Width + Petal.Length + Petal.Width, data = train)
frame <- tree$frame
ids <- as.integer(rownames(frame))
primary <- integer(0)
at <- 1
for (i in seq_len(nrow(frame))) {
  if (frame$var[i] == "<leaf>") next
  primary[rownames(frame)[i]] <- at
  at <- at + 1 + frame$ncompete[i] + frame$nsurrogate[i]
}
condition <- function(row, left) {
  op <- if ((tree$splits[row, "ncat"] < 0) == left) "lessThan" else "greaterOrEqual"
  sprintf("<SimplePredicate field=\"%s\" operator=\"%s\" value=\"%s\"/>", rownames(tree$splits)[row], op,
          num(tree$splits[row, "index"]))
}
emit <- function(id, predicate, depth) {
  i <- match(id, ids)
  pad <- strrep("  ", depth)
  counts <- as.integer(frame$yval2[i, 2:(1 + length(classes))])
  out <- c(sprintf("%s<Node id=\"%d\" score=\"%s\" recordCount=\"%d\">", pad, id, classes[frame$yval[i]], frame$n[i]),
           paste0(pad, "  ", predicate),
           sprintf("%s  <ScoreDistribution value=\"%s\" recordCount=\"%d\"/>", pad, classes, counts))
  if (frame$var[i] != "<leaf>") {
    row <- primary[[as.character(id)]]
    out <- c(out, emit(2 * id, condition(row, TRUE), depth + 1), emit(2 * id + 1, condition(row, FALSE), depth + 1))
  }
  c(out, paste0(pad, "</Node>"))
}
species_field <- paste0("    <DataField name=\"Species\" optype=\"categorical\" dataType=\"string\">\n",
                        paste(sprintf("      <Value value=\"%s\"/>", classes), collapse = "\n"), "\n    </DataField>")
writeLines(paste0(
  head_xml("rpart::rpart, Species on the four measures", c(continuous(measures), species_field)),
  "  <TreeModel functionName=\"classification\" splitCharacteristic=\"binarySplit\">\n    <MiningSchema>\n",
  paste(sprintf("      <MiningField name=\"%s\"/>", measures), collapse = "\n"), "\n",
  "      <MiningField name=\"Species\" usageType=\"predicted\"/>\n    </MiningSchema>\n",
  paste(emit(1, "<True/>", 2), collapse = "\n"), "\n  </TreeModel>\n</PMML>\n"),
  file.path(doc_dir, "rpart.xml"), sep = "")
tree_class <- as.character(predict(tree, newdata = test, type = "class"))
tree_prob <- apply(predict(tree, newdata = test, type = "prob"), 1, function(p) paste(num(p), collapse = " "))

p_yes <- predict(glm_fit, newdata = test, type = "response")
lines <- sprintf("row %d %s %s %s %s cluster_%d %s %s %s", which(held) - 1, num(predict(lm_fit, newdata = test)),
                 ifelse(p_yes > 0.5, "yes", "no"), num(p_yes), num(1 - p_yes), nearest,
                 num(sqrt(squared[cbind(seq_along(nearest), nearest)])), tree_class, tree_prob)
writeLines(c("# R's predictions for the held-out iris rows (format in genericscorer_acceptance.R)", lines),
           file.path(out_dir, "acceptance_r.txt"))
