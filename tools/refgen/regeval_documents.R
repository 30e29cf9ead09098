# Model documents for the regression plug-in (RegressionModel), written from R fits, with R's
# predictions for the records each document is scored on. R writes the PMML 4.1 text itself;
# every document validates against the PMML 4.1 schema (xmllint --noout --schema pmml-4-1.xsd).
# Through the model factory and the plug-in they must give R's predict() values
# (scoring/plugins/regeval/tests/DocumentsGoldenTest.cpp).
#
# Run: Rscript tools/refgen/regeval_documents.R (from anywhere). R with stats, MASS, nnet.
# Writes, below scoring/plugins/regeval/tests/data/:
#   documents/<name>.xml  one RegressionModel document per fit (list below)
#   regeval_reference.txt the records and R's predictions, format below
#
# Fixture: 60 generated rows: a 3-level factor f (a, b, c), covariates x1 (normal) and x2
# (uniform); every fit uses f + x1 + x2 + I(x1^2) + x1:x2 under treatment contrasts, written as
# CategoricalPredictor (f = b, f = c), NumericPredictor (x1, x2, and x1 with exponent 2) and a
# PredictorTerm (x1 * x2).
#   lm                  stats::lm of y, function "regression", method "none"
#   poisson             stats::glm poisson log of count, "regression", method "exp"
#   binomial_<link>     stats::glm binomial of b (levels no, yes) with link logit, probit,
#                       cloglog, cauchit: "classification", two tables (yes: eta; no: 0), method
#                       the link's name
#   multinom            nnet::multinom of cat4 (k1..k4): "classification", "softmax", one table
#                       per category (k1 all zero)
#   polr_<method>       MASS::polr of ord4 (low < mid < high < top) with method logistic,
#                       probit, loglog, cloglog, cauchit: ordinal target, tables
#                       theta_j - eta (j = 1..3) and a last table 0; method "logit", "probit",
#                       "loglog", "cloglog", "cauchit"
#   multinom_numeric    multinom with the target and the factor coded as numbers 1000001.. (a
#                       numeric categorical target of 4 categories, a numeric factor of 3)
#   polr_numeric        polr logistic with the ordinal target coded 1000001..1000004 and the
#                       numeric factor
#
# regeval_reference.txt: one item per line, tokens separated by single spaces, '#' lines are
# comments; numbers with 17 significant digits. One block per document:
#   document <name> <regression|classification>
#   fields 3 x1:n x2:n f:<n|s>     the record's fields, numeric (n) or string (s)
#   categories <k> <c>...          classification: the target categories in table order
#   rec <x1> <x2> <f> | <expected>...
#     regression:     predict(type = "response")
#     classification: <predicted> <p>...  the probabilities in the order of "categories"
#                     (predict(type = "response"/"probs")); predicted: the first category of
#                     the largest probability
suppressMessages({
  library(MASS)
  library(nnet)
})

args <- commandArgs(trailingOnly = FALSE)
script <- normalizePath(sub("^--file=", "", args[grep("^--file=", args)]))
root <- normalizePath(file.path(dirname(script), "..", ".."))
out_dir <- file.path(root, "scoring", "plugins", "regeval", "tests", "data")
doc_dir <- file.path(out_dir, "documents")
dir.create(doc_dir, recursive = TRUE, showWarnings = FALSE)

num <- function(x) sprintf("%.17g", x)

set.seed(20261217)
n <- 60
f <- factor(sample(c("a", "b", "c"), n, replace = TRUE), levels = c("a", "b", "c"))
x1 <- round(rnorm(n), 3)
x2 <- round(runif(n, -1, 2), 3)
fb <- as.numeric(f == "b"); fc <- as.numeric(f == "c")
eta <- 0.3 + 0.6 * fb - 0.5 * fc + 0.9 * x1 - 0.6 * x2 + 0.25 * x1^2 + 0.4 * x1 * x2
y <- 1 + eta + rnorm(n, sd = 0.4)
count <- rpois(n, exp(0.2 + 0.4 * eta))
b <- factor(ifelse(runif(n) < plogis(eta), "yes", "no"), levels = c("no", "yes"))
u <- cbind(0, 0.4 + 0.5 * x1 - 0.3 * fb, -0.2 + 0.7 * x2 + 0.4 * fc, 0.1 - 0.6 * x1 + 0.3 * x1 * x2)
pr <- exp(u) / rowSums(exp(u))
cat4 <- factor(apply(pr, 1, function(p) sample(c("k1", "k2", "k3", "k4"), 1, prob = p)),
               levels = c("k1", "k2", "k3", "k4"))
latent <- eta + rlogis(n)
ord4 <- cut(latent, c(-Inf, -0.3, 0.6, 1.6, Inf), labels = c("low", "mid", "high", "top"), ordered_result = TRUE)
d <- data.frame(f, x1, x2, y, count, b, cat4, ord4)
form <- ~ f + x1 + x2 + I(x1^2) + x1:x2
numeric_codes <- c(a = "1000001", b = "1000002", c = "1000003")

records <- 1:30

# --- PMML text ------------------------------------------------------------------------------

values_xml <- function(levels) paste0("      <Value value=\"", levels, "\"/>", collapse = "\n")

data_field <- function(name, optype, type, levels = NULL) {
  if (is.null(levels)) {
    return(sprintf("    <DataField name=\"%s\" optype=\"%s\" dataType=\"%s\"/>", name, optype, type))
  }
  sprintf("    <DataField name=\"%s\" optype=\"%s\" dataType=\"%s\">\n%s\n    </DataField>",
          name, optype, type, values_xml(levels))
}

# The predictors of one table from named coefficients (model-matrix column names).
table_xml <- function(intercept, beta, category, f_values) {
  nums <- character(0); cats <- character(0); terms <- character(0)
  for (k in names(beta)) {
    v <- num(beta[[k]])
    if (k == "x1" || k == "x2") {
      nums <- c(nums, sprintf("      <NumericPredictor name=\"%s\" exponent=\"1\" coefficient=\"%s\"/>", k, v))
    } else if (k == "I(x1^2)") {
      nums <- c(nums, sprintf("      <NumericPredictor name=\"x1\" exponent=\"2\" coefficient=\"%s\"/>", v))
    } else if (k %in% c("fb", "fc")) {
      cats <- c(cats, sprintf("      <CategoricalPredictor name=\"f\" value=\"%s\" coefficient=\"%s\"/>",
                              f_values[[substring(k, 2)]], v))
    } else if (k == "x1:x2") {
      terms <- c(terms, sprintf(paste0("      <PredictorTerm coefficient=\"%s\">\n",
                                       "        <FieldRef field=\"x1\"/>\n        <FieldRef field=\"x2\"/>\n",
                                       "      </PredictorTerm>"), v))
    } else {
      stop("unexpected coefficient ", k)
    }
  }
  category_att <- if (is.null(category)) "" else sprintf(" targetCategory=\"%s\"", category)
  body <- c(nums, cats, terms)
  if (length(body) == 0) return(sprintf("    <RegressionTable intercept=\"%s\"%s/>", num(intercept), category_att))
  sprintf("    <RegressionTable intercept=\"%s\"%s>\n%s\n    </RegressionTable>", num(intercept), category_att,
          paste(body, collapse = "\n"))
}

write_document <- function(name, target, target_field, f_numeric, function_name, method, tables) {
  f_field <- if (f_numeric) data_field("f", "categorical", "double", numeric_codes)
             else data_field("f", "categorical", "string", c("a", "b", "c"))
  fields <- c(data_field("x1", "continuous", "double"), data_field("x2", "continuous", "double"), f_field,
              target_field)
  text <- paste0(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
    "<PMML xmlns=\"http://www.dmg.org/PMML-4_1\" version=\"4.1\">\n",
    "  <Header copyright=\"regeval reference\">\n",
    "    <Application name=\"R\" version=\"", R.version$major, ".", R.version$minor, "\"/>\n",
    "  </Header>\n",
    "  <DataDictionary numberOfFields=\"4\">\n", paste(fields, collapse = "\n"), "\n  </DataDictionary>\n",
    "  <RegressionModel functionName=\"", function_name, "\" normalizationMethod=\"", method,
    "\" targetFieldName=\"", target, "\">\n",
    "    <MiningSchema>\n",
    "      <MiningField name=\"x1\"/>\n      <MiningField name=\"x2\"/>\n      <MiningField name=\"f\"/>\n",
    "      <MiningField name=\"", target, "\" usageType=\"predicted\"/>\n",
    "    </MiningSchema>\n",
    paste(tables, collapse = "\n"), "\n",
    "  </RegressionModel>\n</PMML>\n")
  writeLines(text, file.path(doc_dir, paste0(name, ".xml")), sep = "")
}

# Named coefficients without the intercept, with the factor columns renamed fb, fc.
slopes <- function(cf) {
  names(cf) <- sub("^f", "f", names(cf))
  cf[names(cf) != "(Intercept)"]
}

reference <- c("# R's predictions for the documents of regeval_documents.R (format in its header)")
record_tokens <- function(i, f_numeric) {
  fv <- if (f_numeric) numeric_codes[[as.character(d$f[i])]] else as.character(d$f[i])
  paste(num(d$x1[i]), num(d$x2[i]), fv)
}
add_regression <- function(name, predicted, f_numeric = FALSE) {
  reference <<- c(reference, paste("document", name, "regression"),
                  paste("fields 3 x1:n x2:n", if (f_numeric) "f:n" else "f:s"))
  for (i in records) reference <<- c(reference, paste("rec", record_tokens(i, f_numeric), "|", num(predicted[i])))
}
add_classification <- function(name, categories, probs, f_numeric = FALSE) {
  reference <<- c(reference, paste("document", name, "classification"),
                  paste("fields 3 x1:n x2:n", if (f_numeric) "f:n" else "f:s"),
                  paste("categories", length(categories), paste(categories, collapse = " ")))
  for (i in records) {
    p <- probs[i, ]
    reference <<- c(reference, paste("rec", record_tokens(i, f_numeric), "|", categories[which.max(p)],
                                     paste(num(p), collapse = " ")))
  }
}

f_text <- c(b = "b", c = "c")
f_num <- c(b = numeric_codes[["b"]], c = numeric_codes[["c"]])

# lm
fit <- lm(update(form, y ~ .), data = d)
cf <- coef(fit)
write_document("lm", "y", data_field("y", "continuous", "double"), FALSE, "regression", "none",
               table_xml(cf[["(Intercept)"]], slopes(cf), NULL, f_text))
add_regression("lm", predict(fit, newdata = d))

# poisson glm
fit <- glm(update(form, count ~ .), family = poisson(), data = d, control = glm.control(epsilon = 1e-14, maxit = 100))
cf <- coef(fit)
write_document("poisson", "count", data_field("count", "continuous", "double"), FALSE, "regression", "exp",
               table_xml(cf[["(Intercept)"]], slopes(cf), NULL, f_text))
add_regression("poisson", predict(fit, newdata = d, type = "response"))

# binomial glm, four links: P(b = yes) from the first table
for (link in c("logit", "probit", "cloglog", "cauchit")) {
  fit <- glm(update(form, b ~ .), family = binomial(link), data = d,
             control = glm.control(epsilon = 1e-14, maxit = 200))
  cf <- coef(fit)
  name <- paste0("binomial_", link)
  write_document(name, "b", data_field("b", "categorical", "string", c("no", "yes")), FALSE, "classification", link,
                 c(table_xml(cf[["(Intercept)"]], slopes(cf), "yes", f_text), table_xml(0, numeric(0), "no", f_text)))
  p_yes <- predict(fit, newdata = d, type = "response")
  add_classification(name, c("yes", "no"), cbind(p_yes, 1 - p_yes))
}

# multinomial logistic
multinom_tables <- function(fit, categories, f_values) {
  cf <- coef(fit)
  c(table_xml(0, numeric(0), categories[1], f_values),
    vapply(seq_len(nrow(cf)), function(j) table_xml(cf[j, "(Intercept)"], slopes(cf[j, ]), categories[j + 1], f_values),
           character(1)))
}
fit <- multinom(update(form, cat4 ~ .), data = d, trace = FALSE, maxit = 2000, reltol = 1e-14, abstol = 1e-14)
cats <- levels(d$cat4)
write_document("multinom", "cat4", data_field("cat4", "categorical", "string", cats), FALSE, "classification",
               "softmax", multinom_tables(fit, cats, f_text))
add_classification("multinom", cats, predict(fit, newdata = d, type = "probs"))

# proportional odds: P(Y <= j) = F(theta_j - eta)
polr_tables <- function(fit, categories, f_values) {
  c(vapply(seq_along(fit$zeta), function(j) table_xml(fit$zeta[[j]], -slopes(coef(fit)), categories[j], f_values),
           character(1)),
    table_xml(0, numeric(0), categories[length(categories)], f_values))
}
pmml_method <- c(logistic = "logit", probit = "probit", loglog = "loglog", cloglog = "cloglog", cauchit = "cauchit")
for (method in names(pmml_method)) {
  fit <- polr(update(form, ord4 ~ .), data = d, method = method, Hess = FALSE,
              control = list(reltol = 1e-14, maxit = 2000))
  name <- paste0("polr_", method)
  cats <- levels(d$ord4)
  write_document(name, "ord4", data_field("ord4", "ordinal", "string", cats), FALSE, "classification",
                 pmml_method[[method]], polr_tables(fit, cats, f_text))
  add_classification(name, cats, predict(fit, newdata = d, type = "probs"))
}

# numeric categories 1000001.. for the target and the factor
codes4 <- c("1000001", "1000002", "1000003", "1000004")
fit <- multinom(update(form, cat4 ~ .), data = d, trace = FALSE, maxit = 2000, reltol = 1e-14, abstol = 1e-14)
write_document("multinom_numeric", "tn", data_field("tn", "categorical", "double", codes4), TRUE, "classification",
               "softmax", multinom_tables(fit, codes4, f_num))
add_classification("multinom_numeric", codes4, predict(fit, newdata = d, type = "probs"), TRUE)

fit <- polr(update(form, ord4 ~ .), data = d, method = "logistic", Hess = FALSE, control = list(reltol = 1e-14, maxit = 2000))
write_document("polr_numeric", "on", data_field("on", "ordinal", "double", codes4), TRUE, "classification", "logit",
               polr_tables(fit, codes4, f_num))
add_classification("polr_numeric", codes4, predict(fit, newdata = d, type = "probs"), TRUE)

writeLines(reference, file.path(out_dir, "regeval_reference.txt"))
