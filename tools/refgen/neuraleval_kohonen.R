# A self-organising map of R's kohonen package written as a PMML 4.1 Kohonen NeuralNetwork
# (functionName "clustering", the map size in kohonenXDimension and kohonenYDimension
# extensions, one neuron per map unit whose connection weights are the unit's codebook vector),
# with the unit kohonen::map assigns to every row.
#   kohonen_iris.xml  kohonen::som on the four iris measurements scaled to [0, 1] (two-point
#                     NormContinuous), somgrid(4, 3, "rectangular"), rlen = 200
# Writes scoring/plugins/neuraleval/tests/data/documents/kohonen_iris.xml and
# scoring/plugins/neuraleval/tests/data/kohonen_iris.csv: the four measurements, "unit"
# (kohonen::map's unit.classif, from 1) and "tie" (1 when another unit is as near as the
# winner, within 1e-12 of the squared distance; such rows may go to either unit).
# Units are numbered as kohonen numbers them; the plug-in reports unit k (from 0) at
# (k %/% ydim, k %% ydim).
# Run from the repository root: Rscript tools/refgen/neuraleval_kohonen.R
suppressMessages(library(kohonen))

out <- "scoring/plugins/neuraleval/tests/data"
num <- function(x) sprintf("%.17g", x)
d <- read.csv("testdata/iris.csv", stringsAsFactors = FALSE)
fields <- c("Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width")
lo <- sapply(fields, function(f) min(d[[f]]))
hi <- sapply(fields, function(f) max(d[[f]]))
x <- sapply(fields, function(f) (d[[f]] - lo[[f]]) / (hi[[f]] - lo[[f]]))

set.seed(42)
xdim <- 4; ydim <- 3
fit <- som(x, grid = somgrid(xdim, ydim, "rectangular"), rlen = 200)
codes <- fit$codes[[1]]
mapped <- map(fit, x)
d2 <- sapply(seq_len(nrow(codes)), function(k) colSums((t(x) - codes[k, ])^2))
tie <- apply(d2, 1, function(r) as.integer(sum(abs(r - min(r)) <= 1e-12) > 1))

inputs <- sprintf('<NeuralInput id="%d"><DerivedField optype="continuous" dataType="double"><NormContinuous field="%s"><LinearNorm orig="%s" norm="0"/><LinearNorm orig="%s" norm="1"/></NormContinuous></DerivedField></NeuralInput>',
                  seq_along(fields) - 1, fields, num(lo), num(hi))
neurons <- sapply(seq_len(nrow(codes)), function(k)
  sprintf('<Neuron id="u%d">%s</Neuron>', k,
          paste(sprintf('<Con from="%d" weight="%s"/>', seq_along(fields) - 1, num(codes[k, ])), collapse = "")))
text <- paste0('<?xml version="1.0" encoding="UTF-8"?>\n',
               '<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">\n',
               '<Header description="R kohonen reference map"/>\n',
               '<DataDictionary numberOfFields="5">',
               paste(sprintf('<DataField name="%s" optype="continuous" dataType="double"/>', fields), collapse = ""),
               '<DataField name="Species" optype="categorical" dataType="string"><Value value="setosa"/><Value value="versicolor"/><Value value="virginica"/></DataField>',
               '</DataDictionary>\n',
               '<NeuralNetwork functionName="clustering" activationFunction="identity">\n',
               sprintf('<Extension name="kohonenXDimension" value="%d"/><Extension name="kohonenYDimension" value="%d"/>\n', xdim, ydim),
               '<MiningSchema>', paste(sprintf('<MiningField name="%s"/>', fields), collapse = ""),
               '<MiningField name="Species" usageType="predicted"/></MiningSchema>\n',
               sprintf('<NeuralInputs numberOfInputs="%d">\n%s\n</NeuralInputs>\n', length(fields), paste(inputs, collapse = "\n")),
               sprintf('<NeuralLayer numberOfNeurons="%d">\n%s\n</NeuralLayer>\n', nrow(codes), paste(neurons, collapse = "\n")),
               '</NeuralNetwork>\n</PMML>\n')
writeLines(text, file.path(out, "documents", "kohonen_iris.xml"), sep = "")
t <- d[, fields]
t$unit <- mapped$unit.classif
t$tie <- tie
write.csv(t, file.path(out, "kohonen_iris.csv"), row.names = FALSE, quote = FALSE)
