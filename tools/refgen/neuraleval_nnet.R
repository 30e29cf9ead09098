# Reference networks for the neural network scoring plug-in, trained with R's nnet::nnet
# (skip-layer connections) and written as PMML 4.1 NeuralNetwork documents with nnet's own
# predictions.
#   nnet_iris_softmax.xml  iris, 3 logistic hidden units, softmax = TRUE (probabilities of the
#                          three species), skip = TRUE: the output units also read the inputs
#   nnet_mtcars_linout.xml mpg of mtcars scaled to [0, 1], 2 logistic hidden units,
#                          linout = TRUE, skip = TRUE; the target's NormContinuous scales back
# Inputs: continuous fields scaled to [0, 1] (two-point NormContinuous), a string field as a
# group of NormDiscrete inputs (one unit per category), a flag field through MapValues (0/1);
# the derived fields are those of tools/refgen/neuraleval_sklearn.py.
# Writes scoring/plugins/neuraleval/tests/data/documents/nnet_*.xml and
# scoring/plugins/neuraleval/tests/data/nnet_*.csv (the record's fields, then p_<category>
# columns from predict(type = "raw") or "predicted", written with 17 significant digits).
# Run from the repository root: Rscript tools/refgen/neuraleval_nnet.R
suppressMessages(library(nnet))

out <- "scoring/plugins/neuraleval/tests/data"
docs <- file.path(out, "documents")
dir.create(docs, showWarnings = FALSE, recursive = TRUE)
num <- function(x) sprintf("%.17g", x)

# The network's text from the fit: units 1..nin are the inputs (ids 0..nin-1), then the hidden
# and the output units; a connection from unit 0 is the bias.
network_text <- function(fit, fields, schema, inputs, out_activation, normalization, outputs, func) {
  nin <- fit$n[1]; nhid <- fit$n[2]; nout <- fit$n[3]
  unit_id <- function(u) as.character(u - 1)
  neuron <- function(u) {
    from <- (fit$nconn[u + 1] + 1):fit$nconn[u + 2]
    bias <- 0
    cons <- character(0)
    for (k in from) {
      if (fit$conn[k] == 0) bias <- fit$wts[k]
      else cons <- c(cons, sprintf('<Con from="%s" weight="%s"/>', unit_id(fit$conn[k]), num(fit$wts[k])))
    }
    sprintf('<Neuron id="%s" bias="%s">%s</Neuron>', unit_id(u), num(bias), paste(cons, collapse = ""))
  }
  hidden <- (nin + 1):(nin + nhid)
  output <- (nin + nhid + 1):(nin + nhid + nout)
  layers <- c(sprintf('<NeuralLayer numberOfNeurons="%d" activationFunction="logistic">%s</NeuralLayer>',
                      nhid, paste(sapply(hidden, neuron), collapse = "")),
              sprintf('<NeuralLayer numberOfNeurons="%d" activationFunction="%s">%s</NeuralLayer>',
                      nout, out_activation, paste(sapply(output, neuron), collapse = "")))
  outs <- sprintf('<NeuralOutput outputNeuron="%s"><DerivedField optype="continuous" dataType="double">%s</DerivedField></NeuralOutput>',
                  sapply(output, unit_id), outputs)
  paste0('<?xml version="1.0" encoding="UTF-8"?>\n',
         '<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">\n',
         '<Header description="R nnet reference network"/>\n',
         sprintf('<DataDictionary numberOfFields="%d">\n%s\n</DataDictionary>\n', length(fields), paste(fields, collapse = "\n")),
         sprintf('<NeuralNetwork functionName="%s" activationFunction="logistic"%s>\n', func,
                 if (is.null(normalization)) "" else sprintf(' normalizationMethod="%s"', normalization)),
         sprintf('<MiningSchema>%s</MiningSchema>\n', paste(schema, collapse = "")),
         sprintf('<NeuralInputs numberOfInputs="%d">\n%s\n</NeuralInputs>\n', length(inputs), paste(inputs, collapse = "\n")),
         paste(layers, collapse = "\n"), "\n",
         sprintf('<NeuralOutputs numberOfOutputs="%d">\n%s\n</NeuralOutputs>\n', nout, paste(outs, collapse = "\n")),
         '</NeuralNetwork>\n</PMML>\n')
}

# Fields, inputs and the input matrix of continuous fields, string groups and flags.
prepare <- function(d, continuous, groups, flags) {
  fields <- character(0); schema <- character(0); inputs <- character(0); x <- NULL
  add_input <- function(expr) {
    inputs <<- c(inputs, sprintf('<NeuralInput id="%d"><DerivedField optype="continuous" dataType="double">%s</DerivedField></NeuralInput>',
                                 length(inputs), expr))
  }
  for (f in continuous) {
    lo <- min(d[[f]]); hi <- max(d[[f]])
    fields <- c(fields, sprintf('<DataField name="%s" optype="continuous" dataType="double"/>', f))
    schema <- c(schema, sprintf('<MiningField name="%s"/>', f))
    add_input(sprintf('<NormContinuous field="%s"><LinearNorm orig="%s" norm="0"/><LinearNorm orig="%s" norm="1"/></NormContinuous>',
                      f, num(lo), num(hi)))
    x <- cbind(x, (d[[f]] - lo) / (hi - lo))
  }
  for (g in names(groups)) {
    lv <- groups[[g]]
    fields <- c(fields, sprintf('<DataField name="%s" optype="categorical" dataType="string">%s</DataField>', g,
                                paste(sprintf('<Value value="%s"/>', lv), collapse = "")))
    schema <- c(schema, sprintf('<MiningField name="%s"/>', g))
    for (v in lv) {
      add_input(sprintf('<NormDiscrete field="%s" value="%s"/>', g, v))
      x <- cbind(x, as.numeric(d[[g]] == v))
    }
  }
  for (g in names(flags)) {
    lv <- flags[[g]]
    fields <- c(fields, sprintf('<DataField name="%s" optype="categorical" dataType="string"><Extension name="x-measure" value="flag"/>%s</DataField>',
                                g, paste(sprintf('<Value value="%s"/>', lv), collapse = "")))
    schema <- c(schema, sprintf('<MiningField name="%s"/>', g))
    add_input(sprintf('<MapValues outputColumn="out" dataType="integer"><FieldColumnPair field="%s" column="in"/><InlineTable>%s</InlineTable></MapValues>',
                      g, paste(sprintf('<row><in>%s</in><out>%d</out></row>', lv, seq_along(lv) - 1), collapse = "")))
    x <- cbind(x, match(d[[g]], lv) - 1)
  }
  list(fields = fields, schema = schema, inputs = inputs, x = x)
}

write_table <- function(d, columns, extra, name) {
  t <- d[, columns]
  for (k in names(extra)) t[[k]] <- extra[[k]]
  write.csv(t, file.path(out, paste0(name, ".csv")), row.names = FALSE, quote = FALSE)
}

# Iris with the derived band and wide fields of the scikit-learn script.
iris_d <- read.csv("testdata/iris.csv", stringsAsFactors = FALSE)
w <- sort(iris_d$Sepal.Width)
t1 <- w[length(w) %/% 3 + 1]; t2 <- w[2 * length(w) %/% 3 + 1]
iris_d$band <- ifelse(iris_d$Sepal.Width < t1, "low", ifelse(iris_d$Sepal.Width < t2, "mid", "high"))
iris_d$wide <- ifelse(iris_d$Sepal.Width > 3, "yes", "no")
continuous <- c("Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width")
p <- prepare(iris_d, continuous, list(band = c("low", "mid", "high")), list(wide = c("no", "yes")))
species <- c("setosa", "versicolor", "virginica")
set.seed(7)
fit <- nnet(p$x, class.ind(factor(iris_d$Species, levels = species)), size = 3, skip = TRUE, softmax = TRUE, decay = 0.05,
            maxit = 300, trace = FALSE)
fields <- c(p$fields, sprintf('<DataField name="Species" optype="categorical" dataType="string">%s</DataField>',
                              paste(sprintf('<Value value="%s"/>', species), collapse = "")))
schema <- c(p$schema, '<MiningField name="Species" usageType="predicted"/>')
text <- network_text(fit, fields, schema, p$inputs, "identity", "softmax",
                     sprintf('<NormDiscrete field="Species" value="%s"/>', species), "classification")
writeLines(text, file.path(docs, "nnet_iris_softmax.xml"), sep = "")
probs <- predict(fit, p$x, type = "raw")
extra <- list()
for (j in seq_along(species)) extra[[paste0("p_", species[j])]] <- num(probs[, j])
extra$predicted <- species[max.col(probs, ties.method = "first")]
write_table(iris_d, c(continuous, "band", "wide", "Species"), extra, "nnet_iris_softmax")

# mtcars mpg, linear output on the target scaled to [0, 1].
cars <- read.csv("testdata/mtcars.csv", stringsAsFactors = FALSE)
cars$cyl <- c("4" = "four", "6" = "six", "8" = "eight")[as.character(cars$cyl)]
cars$am <- ifelse(cars$am == 1, "manual", "automatic")
ccont <- c("disp", "hp", "wt")
p <- prepare(cars, ccont, list(cyl = c("four", "six", "eight")), list(am = c("automatic", "manual")))
lo <- min(cars$mpg); hi <- max(cars$mpg)
set.seed(3)
fit <- nnet(p$x, (cars$mpg - lo) / (hi - lo), size = 2, skip = TRUE, linout = TRUE, maxit = 300, trace = FALSE)
fields <- c(p$fields, '<DataField name="mpg" optype="continuous" dataType="double"/>')
schema <- c(p$schema, '<MiningField name="mpg" usageType="predicted"/>')
norm <- sprintf('<NormContinuous field="mpg"><LinearNorm orig="%s" norm="0"/><LinearNorm orig="%s" norm="1"/></NormContinuous>',
                num(lo), num(hi))
text <- network_text(fit, fields, schema, p$inputs, "identity", NULL, norm, "regression")
writeLines(text, file.path(docs, "nnet_mtcars_linout.xml"), sep = "")
pred <- predict(fit, p$x, type = "raw")
write_table(cars, c(ccont, "cyl", "am", "mpg"), list(predicted = num(lo + pred[, 1] * (hi - lo))), "nnet_mtcars_linout")
