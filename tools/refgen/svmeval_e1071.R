# Support vector machine documents for the svmeval plug-in, written from e1071::svm fits (the
# libsvm library) on iris, with e1071's predictions for every iris record.
#
# Run: Rscript tools/refgen/svmeval_e1071.R (from anywhere). R with e1071 and datasets.
# Writes, below scoring/plugins/svmeval/tests/data/:
#   e1071_<name>.xml   PMML 4.1 SupportVectorMachineModel documents (list below); they validate
#                      with xmllint --noout --schema pmml-4-1.xsd
#   svm_e1071_r.txt    the records and the expected answers, format below
#
# Fits (scale = FALSE, probability = TRUE, set.seed(20261217) before each fit, whose Platt
# sigmoids come from libsvm's internal cross-validation):
#   iris_linear, iris_polynomial, iris_radial, iris_sigmoid
#                 svm(Species ~ ., iris, kernel = ...) with e1071's default kernel parameters
#   two_class     svm(Species ~ ., versicolor and virginica only), radial kernel
#   regression    svm(Sepal.Length ~ ., iris[, 1:4], type = "eps-regression"), radial kernel
#
# The documents: one VectorInstance per support vector ("sv<row of iris>", a REAL-SparseArray
# over the four measurements, zeros left out); one SupportVectorMachine per pair of classes in
# libsvm's order (0,1), (0,2), (1,2) with the class order of the model's labels, which is the
# order of the target's Values. A machine's coefficients are libsvm's sv_coef of the pair (the
# class i vectors from column j-1, the class j vectors from column i), its absoluteValue is
# -rho, its alternateTargetCategory libsvm's first class of the pair (decision value > 0) and
# its targetCategory the second. Classification documents say classificationMethod
# "OneAgainstOne"; every machine carries the vendor Extension with ResponseCategory (Response =
# the pair's first class, NonResponse = the second) and ProbabilityParameter (probA, probB of
# the pair). The regression machine carries StandardDeviation = model$sigma (the Laplace scale
# of libsvm's probability model).
#
# svm_e1071_r.txt: '#' lines are comments; tokens separated by single spaces; numbers with the
# fewest of 15, 16 or 17 significant digits that read back to the same double.
#   document <name> <class|regression> <number of categories>
#   fields <name>...                   the numeric input fields of the records
#   categories <category>...           (classification; the target's Values in order)
#   rec <input>... | <answers>
#     classification: <vote class> <probability class> <decision value per pair> |
#                     <e1071 probability per category> | <coupled probability per category>
#       vote class:        predict(decision.values = TRUE): libsvm's one-against-one vote
#       decision values:   attr(, "decision.values") in pair order
#       e1071 probability: predict(probability = TRUE) (libsvm's coupling)
#       coupled:           this script's coupling (coupled() below) of the pairwise Platt
#                          probabilities: the coordinate sweeps with renormalisation, started
#                          from 1/k, stopping after the first sweep whose largest
#                          |(Qp)_t - p'Qp| is below 0.005/k, at most 100 sweeps; for two
#                          classes r01 and 1 - r01
#       probability class: the first category with the largest coupled probability
#     regression:     <prediction> <sigma>   predict() and model$sigma
suppressMessages(library(e1071))

args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
root <- normalizePath(file.path(dirname(script), "..", ".."))
out_dir <- file.path(root, "scoring", "plugins", "svmeval", "tests", "data")
dir.create(out_dir, showWarnings = FALSE, recursive = TRUE)

extender <- "AkSuite"  # statbase's AkPMMLTags::XML_VAL_VORNCOM
fields <- c("Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width")

num <- function(x) {
  vapply(x, function(v) {
    for (dg in 15:16) {
      t <- sprintf("%.*g", dg, v)
      if (as.numeric(t) == v) return(t)
    }
    sprintf("%.17g", v)
  }, "")
}

# Platt's pairwise probability as libsvm's sigmoid_predict, clamped as libsvm does.
platt <- function(f, a, b) {
  t <- f * a + b
  r <- if (t >= 0) exp(-t) / (1 + exp(-t)) else 1 / (1 + exp(t))
  min(max(r, 1e-7), 1 - 1e-7)
}

# The coupling of a k x k pairwise probability matrix r (zero diagonal).
coupled <- function(r) {
  k <- nrow(r)
  if (k == 2) return(c(r[1, 2], r[2, 1]))
  Q <- matrix(0, k, k)
  for (t in 1:k) for (j in 1:k) Q[t, j] <- if (t == j) sum(r[, t]^2) else -r[t, j] * r[j, t]
  p <- rep(1 / k, k)
  eps <- 0.005 / k
  for (sweep in 1:100) {
    for (t in 1:k) {
      s <- sum(Q[t, -t] * p[-t])
      v <- drop(t(p) %*% Q %*% p)
      p[t] <- (v - s) / Q[t, t]
      p <- p / sum(p)
    }
    Qp <- drop(Q %*% p)
    v <- drop(t(p) %*% Q %*% p)
    if (max(abs(Qp - v)) < eps) break
  }
  p
}

kernel_element <- function(m) {
  switch(as.character(m$kernel),
         "0" = "<LinearKernelType/>",
         "1" = sprintf("<PolynomialKernelType gamma=\"%s\" coef0=\"%s\" degree=\"%s\"/>",
                       num(m$gamma), num(m$coef0), num(m$degree)),
         "2" = sprintf("<RadialBasisKernelType gamma=\"%s\"/>", num(m$gamma)),
         "3" = sprintf("<SigmoidKernelType gamma=\"%s\" coef0=\"%s\"/>", num(m$gamma), num(m$coef0)))
}

vector_dictionary <- function(m) {
  lines <- c(sprintf("<VectorDictionary numberOfVectors=\"%d\">", nrow(m$SV)),
             sprintf("<VectorFields numberOfFields=\"%d\">", length(fields)),
             sprintf("<FieldRef field=\"%s\"/>", fields), "</VectorFields>")
  for (s in seq_len(nrow(m$SV))) {
    x <- m$SV[s, fields]
    nz <- which(x != 0)
    lines <- c(lines, sprintf("<VectorInstance id=\"sv%d\">", m$index[s]),
               sprintf("<REAL-SparseArray n=\"%d\"><Indices>%s</Indices><REAL-Entries>%s</REAL-Entries></REAL-SparseArray>",
                       length(fields), paste(nz, collapse = " "), paste(num(x[nz]), collapse = " ")),
               "</VectorInstance>")
  }
  c(lines, "</VectorDictionary>")
}

header <- function(fieldsXml, function_name, method, target, m) {
  c("<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
    "<PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\">",
    "<Header><Application name=\"e1071\" version=\"1.7\"/></Header>",
    sprintf("<DataDictionary numberOfFields=\"%d\">", length(fields) + 1), fieldsXml, "</DataDictionary>",
    sprintf("<SupportVectorMachineModel functionName=\"%s\"%s>", function_name, method),
    "<MiningSchema>", sprintf("<MiningField name=\"%s\"/>", fields),
    sprintf("<MiningField name=\"%s\" usageType=\"predicted\"/>", target), "</MiningSchema>",
    kernel_element(m), vector_dictionary(m))
}

continuous_fields <- sprintf("<DataField name=\"%s\" optype=\"continuous\" dataType=\"double\"/>", fields)

# The machines of a classifier, pairs in libsvm's order.
class_machines <- function(m, classes) {
  k <- length(classes)
  start <- c(0, cumsum(m$nSV))
  lines <- character(0)
  p <- 0
  for (i in 1:(k - 1)) for (j in (i + 1):k) {
    p <- p + 1
    si <- start[i] + seq_len(m$nSV[i])
    sj <- start[j] + seq_len(m$nSV[j])
    ids <- c(m$index[si], m$index[sj])
    coef <- c(m$coefs[si, j - 1], m$coefs[sj, i])
    lines <- c(lines,
      sprintf("<SupportVectorMachine targetCategory=\"%s\" alternateTargetCategory=\"%s\">", classes[j], classes[i]),
      sprintf("<Extension extender=\"%s\"><ResponseCategory Response=\"%s\" NonResponse=\"%s\"/><ProbabilityParameter paramA=\"%s\" paramB=\"%s\"/></Extension>",
              extender, classes[i], classes[j], num(m$probA[p]), num(m$probB[p])),
      sprintf("<SupportVectors numberOfSupportVectors=\"%d\" numberOfAttributes=\"%d\">", length(ids), length(fields)),
      sprintf("<SupportVector vectorId=\"sv%d\"/>", ids), "</SupportVectors>",
      sprintf("<Coefficients numberOfCoefficients=\"%d\" absoluteValue=\"%s\">", length(coef), num(-m$rho[p])),
      sprintf("<Coefficient value=\"%s\"/>", num(coef)), "</Coefficients>", "</SupportVectorMachine>")
  }
  lines
}

results <- c("# Written by tools/refgen/svmeval_e1071.R from e1071::svm fits on iris; format in the script.")

write_classifier <- function(name, data, kernel) {
  set.seed(20261217)
  data$Species <- droplevels(data$Species)
  m <- svm(Species ~ ., data = data, kernel = kernel, scale = FALSE, probability = TRUE)
  classes <- m$levels[m$labels]
  k <- length(classes)
  target <- sprintf("<DataField name=\"Species\" optype=\"categorical\" dataType=\"string\">%s</DataField>",
                    paste(sprintf("<Value value=\"%s\"/>", classes), collapse = ""))
  doc <- c(header(c(continuous_fields, target), "classification", " classificationMethod=\"OneAgainstOne\"",
                  "Species", m),
           class_machines(m, classes), "</SupportVectorMachineModel>", "</PMML>")
  writeLines(doc, file.path(out_dir, sprintf("e1071_%s.xml", name)))

  voted <- predict(m, data, decision.values = TRUE)
  dec <- attr(voted, "decision.values")
  prob <- attr(predict(m, data, probability = TRUE), "probabilities")[, classes, drop = FALSE]
  results <<- c(results, sprintf("document %s classification %d", name, k),
                paste("fields", paste(fields, collapse = " ")), paste("categories", paste(classes, collapse = " ")))
  for (row in seq_len(nrow(data))) {
    r <- matrix(0, k, k)
    p <- 0
    for (i in 1:(k - 1)) for (j in (i + 1):k) {
      p <- p + 1
      r[i, j] <- platt(dec[row, p], m$probA[p], m$probB[p])
      r[j, i] <- 1 - r[i, j]
    }
    own <- coupled(r)
    results <<- c(results, paste("rec", paste(num(unlist(data[row, fields])), collapse = " "), "|",
                                 as.character(voted[row]), classes[which.max(own)],
                                 paste(num(dec[row, ]), collapse = " "), "|",
                                 paste(num(prob[row, ]), collapse = " "), "|", paste(num(own), collapse = " ")))
  }
}

write_regression <- function(name) {
  set.seed(20261217)
  data <- iris[, 1:4]
  m <- svm(Sepal.Length ~ ., data = data, type = "eps-regression", kernel = "radial", scale = FALSE,
           probability = TRUE)
  inputs <- fields[-1]
  fields_saved <- fields
  fields <<- inputs
  doc <- c(header(c(continuous_fields[-1], continuous_fields[1]), "regression", "", "Sepal.Length", m),
           "<SupportVectorMachine>",
           sprintf("<Extension extender=\"%s\"><StandardDeviation>%s</StandardDeviation></Extension>", extender,
                   num(m$sigma)),
           sprintf("<SupportVectors numberOfSupportVectors=\"%d\" numberOfAttributes=\"%d\">", nrow(m$SV), length(inputs)),
           sprintf("<SupportVector vectorId=\"sv%d\"/>", m$index), "</SupportVectors>",
           sprintf("<Coefficients numberOfCoefficients=\"%d\" absoluteValue=\"%s\">", nrow(m$SV), num(-m$rho)),
           sprintf("<Coefficient value=\"%s\"/>", num(m$coefs[, 1])), "</Coefficients>", "</SupportVectorMachine>",
           "</SupportVectorMachineModel>", "</PMML>")
  fields <<- fields_saved
  writeLines(doc, file.path(out_dir, sprintf("e1071_%s.xml", name)))
  pred <- predict(m, data)
  results <<- c(results, sprintf("document %s regression 1", name), paste("fields", paste(inputs, collapse = " ")))
  for (row in seq_len(nrow(data))) {
    results <<- c(results, paste("rec", paste(num(unlist(data[row, inputs])), collapse = " "), "|",
                                 num(pred[row]), num(m$sigma)))
  }
}

for (kernel in c("linear", "polynomial", "radial", "sigmoid")) {
  write_classifier(paste0("iris_", kernel), iris, kernel)
}
write_classifier("two_class", iris[iris$Species != "setosa", ], "radial")
write_regression("regression")
writeLines(results, file.path(out_dir, "svm_e1071_r.txt"))
