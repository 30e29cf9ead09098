# Discriminant model documents (the older vorn-ml format) written from MASS fits on iris, with
# R's posterior probabilities and classes for every iris row. Through the model factory and the
# discriminant plug-in the documents must give predict()'s posteriors and classes
# (scoring/plugins/discrimeval/tests/IrisGoldenTest.cpp).
#
# Run: Rscript tools/refgen/discrimeval_iris.R (from anywhere). R with MASS. Reads
# testdata/iris.csv. Writes, below scoring/plugins/discrimeval/tests/data/:
#   documents/lda_iris.xml   MASS::lda(Species ~ ., prior = c(0.5, 0.3, 0.2)) as canonical
#                            functions: coefficients the scaling (LD1, LD2), constants
#                            -center %*% scaling with center = colSums(prior * means), centroids
#                            (means - center) %*% scaling; no inverse covariance matrices (the
#                            model's identity), the target with its three categories
#   documents/qda_iris.xml   MASS::qda(Species ~ ., prior = c(0.2, 0.3, 0.5)) with identity
#                            functions F1..F4 (one per predictor, constants 0), the group means
#                            as centroids and the inverse group covariances solve(cov) (upper
#                            triangle only: the reader fills the mirror cell); the target
#                            declared without categories, the centroid rows written virginica,
#                            setosa, versicolor so that the categories come in that order
#   discrim_iris_r.txt       the references, format below
#
# discrim_iris_r.txt: '#' lines are comments; tokens separated by single spaces; numbers with
# 17 significant digits.
#   document <name> <n>              a block of n records for documents/<name>.xml
#   categories <c> <name>...         the model's category order (GetCategoryNames)
#   det <category> <value>           det(solve(cov)) of the category (qda only), base::det
#   rec <x1> <x2> <x3> <x4> | <class> <p>...   predict()$class and predict()$posterior in the
#                                    category order above
#   end
suppressPackageStartupMessages(library(MASS))
args <- commandArgs(trailingOnly = FALSE)
here <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
root <- normalizePath(file.path(here, "..", ".."))
data_dir <- file.path(root, "scoring", "plugins", "discrimeval", "tests", "data")
doc_dir <- file.path(data_dir, "documents")
dir.create(doc_dir, recursive = TRUE, showWarnings = FALSE)

iris_csv <- read.csv(file.path(root, "testdata", "iris.csv"), stringsAsFactors = FALSE)
iris_csv$Species <- factor(iris_csv$Species, levels = c("setosa", "versicolor", "virginica"))
predictors <- c("Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width")
x <- as.matrix(iris_csv[, predictors])

num <- function(v) sprintf("%.17g", v)

dictionary <- function(categories) {
  vars <- vapply(predictors, function(p) {
    sprintf(paste0("    <variable name=\"%s\" storage-type=\"NUMERIC\" measurement-level=\"CONTINUOUS\">\n",
                   "      <var-stats mean=\"%s\" standard-deviation=\"%s\"/>\n",
                   "    </variable>"), p, num(mean(x[, p])), num(sd(x[, p])))
  }, "")
  target <- if (length(categories) > 0) {
    paste0("    <variable name=\"Species\" storage-type=\"STRING\" measurement-level=\"NOMINAL\">\n",
           "      <categories>\n",
           paste0(sprintf("        <category value=\"%s\"/>", categories), collapse = "\n"), "\n",
           "      </categories>\n",
           "    </variable>")
  } else {
    "    <variable name=\"Species\" storage-type=\"STRING\" measurement-level=\"NOMINAL\"/>"
  }
  # The target stands between the predictors: the reader takes every other variable as one.
  c("  <dictionary>", vars[1:2], target, vars[3:4], "  </dictionary>")
}

write_document <- function(name, categories, n_functions, coef_cells, fgc_cells, inv_cov, priors) {
  lines <- c("<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
             "<vorn-ml version=\"1.0\">",
             dictionary(categories),
             "  <model>",
             sprintf("    <discriminant-model target-variable-name=\"Species\" number-functions=\"%d\">",
                     n_functions),
             "      <function-coefficients>", coef_cells, "      </function-coefficients>",
             "      <fgc-matrix>", fgc_cells, "      </fgc-matrix>",
             inv_cov,
             "      <prior-vector>",
             sprintf("        <prior-value target-category=\"%s\" value=\"%s\"/>", names(priors), num(priors)),
             "      </prior-vector>",
             "    </discriminant-model>",
             "  </model>",
             "</vorn-ml>")
  writeLines(lines, file.path(doc_dir, paste0(name, ".xml")))
}

cell <- function(row, column, value) {
  if (is.na(row)) sprintf("        <cell column=\"%s\" value=\"%s\"/>", column, num(value))
  else sprintf("        <cell row=\"%s\" column=\"%s\" value=\"%s\"/>", row, column, num(value))
}

out <- c("# Written by tools/refgen/discrimeval_iris.R: MASS::lda and MASS::qda on testdata/iris.csv,",
         paste0("# ", R.version.string, ", MASS ", as.character(packageVersion("MASS")), "."))

reference_block <- function(name, fit, categories, dets = NULL) {
  pred <- predict(fit, iris_csv[, predictors])
  post <- pred$posterior[, categories, drop = FALSE]
  block <- c(sprintf("document %s %d", name, nrow(x)),
             paste("categories", length(categories), paste(categories, collapse = " ")))
  if (!is.null(dets)) block <- c(block, sprintf("det %s %s", names(dets), num(dets)))
  for (i in seq_len(nrow(x))) {
    block <- c(block, paste("rec", paste(num(x[i, ]), collapse = " "), "|", as.character(pred$class[i]),
                            paste(num(post[i, ]), collapse = " ")))
  }
  c(block, "end")
}

# ---- lda ----------------------------------------------------------------------------------
lda_prior <- c(setosa = 0.5, versicolor = 0.3, virginica = 0.2)
lfit <- lda(Species ~ ., data = iris_csv, prior = lda_prior)
scaling <- lfit$scaling[predictors, , drop = FALSE]
center <- colSums(lfit$prior * lfit$means[, predictors])
constants <- -drop(center %*% scaling)
centroids <- sweep(lfit$means[, predictors], 2, center) %*% scaling
fns <- colnames(scaling)
coef_cells <- c(unlist(lapply(fns, function(f) vapply(predictors, function(p) cell(p, f, scaling[p, f]), ""))),
                vapply(fns, function(f) cell(NA, f, constants[[f]]), ""))
fgc_cells <- unlist(lapply(rownames(centroids), function(g)
  vapply(fns, function(f) cell(g, f, centroids[g, f]), "")))
write_document("lda_iris", levels(iris_csv$Species), length(fns), coef_cells, fgc_cells, character(0),
               lfit$prior)
out <- c(out, reference_block("lda_iris", lfit, levels(iris_csv$Species)))

# ---- qda ----------------------------------------------------------------------------------
qda_prior <- c(setosa = 0.2, versicolor = 0.3, virginica = 0.5)
qfit <- qda(Species ~ ., data = iris_csv, prior = qda_prior)
qfns <- paste0("F", seq_along(predictors))
qcoef_cells <- c(unlist(lapply(seq_along(qfns), function(j)
  vapply(seq_along(predictors), function(i) cell(predictors[i], qfns[j], if (i == j) 1 else 0), ""))),
  cell(NA, qfns[1], 0))
order_written <- c("virginica", "setosa", "versicolor")
qfgc_cells <- unlist(lapply(order_written, function(g)
  vapply(seq_along(qfns), function(j) cell(g, qfns[j], qfit$means[g, predictors[j]]), "")))
inv_lines <- "      <inv-gcov-matrices>"
dets <- c()
for (g in order_written) {
  inv <- solve(cov(x[iris_csv$Species == g, ]))
  dets[g] <- det(inv)
  inv_lines <- c(inv_lines, sprintf("        <inv-gcov-matrix target-category=\"%s\">", g))
  for (i in seq_along(qfns)) for (j in i:length(qfns)) {
    inv_lines <- c(inv_lines, paste0("  ", cell(qfns[i], qfns[j], inv[i, j])))
  }
  inv_lines <- c(inv_lines, "        </inv-gcov-matrix>")
}
inv_lines <- c(inv_lines, "      </inv-gcov-matrices>")
write_document("qda_iris", character(0), length(qfns), qcoef_cells, qfgc_cells, inv_lines,
               qfit$prior[order_written])
out <- c(out, reference_block("qda_iris", qfit, order_written, dets))

writeLines(out, file.path(data_dir, "discrim_iris_r.txt"))
