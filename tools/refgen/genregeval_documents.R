# Model documents for the general regression plug-in, written from R fits, with R's predictions
# for the records each document is scored on. The documents are PMML 4.1 GeneralRegressionModel
# documents (and one of version 4.4) and older "vorn-ml" regression documents; R writes their
# XML text itself. Through the model factory and the plug-in they must give R's predict()
# values (tests/DocumentsGoldenTest.cpp).
#
# Run: Rscript tools/refgen/genregeval_documents.R (from anywhere). R with stats, MASS, nnet,
# survival. The fixtures are those of the other genregeval_*.R scripts (genregeval_fixtures.R).
# Writes, below scoring/plugins/genregeval/tests/data/:
#   documents/<name>.xml     one document per model (list below)
#   genreg_documents_r.txt   the records and R's predictions, format below
# The PMML documents validate against the PMML 4.1 schema (xmllint --noout --schema
# pmml-4-1.xsd; the 4.4 document with its namespace read as 4.1's); the vendor "Extension"
# elements are allowed there.
#
# Documents (fixture of genregeval_scoring.R unless named otherwise; factors under contr.SAS):
#   lm_general          lm(y ~ af + x1 + x2 + af:x1 + I(x2^2)), modelType "generalLinear"
#   lm_regression       lm(y ~ x1 + x2 + x2sq), modelType "regression" ("(Constant)" last)
#   glm_gaussian        glm gaussian identity, "generalizedLinear" + "GZLM"
#   glm_logit           glm binomial logit of the 0/1 target b (categories 1, 0: the mean is
#                       P(b = 1)), "generalizedLinear" + "GZLM", functionName "classification"
#   glm_logit_mlr       the same fit as "multinomialLogistic" + "GZLM" + distribution "binomial"
#   glm_logit_v44       glm_logit with version "4.4" (and the PMML 4.4 namespace)
#   glm_poisson_offset  glm poisson log with offset(lexp), "offsetVariable"
#   glm_gamma_log       glm Gamma log
#   glm_poisson_power   glm poisson power(0.5), "linkFunction" power with "linkParameter"
#   multinom            nnet::multinom of cat4, modelType "multinomialLogistic"
#   binary_sum          glm binomial of genregeval_binary.R under contr.sum, modelType
#   binary_treatment    "multinomialLogistic" + "x-contrastLogistic", PMML 4.1 contrast matrix
#   polr_gzlm           MASS::polr logistic of genregeval_ordinal.R, "ordinalMultinomial" +
#                       "GZLM" (F(theta - eta): polr's zeta and coefficients)
#   polr_ordinal        MASS::polr cloglog, "ordinalMultinomial" without a name (F(eta + theta):
#                       the coefficients negated)
#   cox_vendor          survival::coxph of genregeval_cox.R (Breslow), unstratified, base points
#                       fit$means in the "referencePoint" extension, basehaz(centered = TRUE) in
#                       the "X-BaseCumHazardTables" extension
#   cox_pmml            the same fit, base points as "referencePoint" attributes, the baseline in
#                       "BaseCumHazardTables"
#   cox_pmml_plain      the same fit without base points, basehaz(centered = FALSE)
#   cox_strata_vendor   coxph with strata(g), vendor forms
#   cox_strata_pmml     coxph with strata(g), PMML 4.1 forms ("baselineStrataVariable")
#   clogit              survival::clogit of genregeval_clogit.R, "multinomialLogistic" +
#                       "conditionalLogistic", target with the one category 1
#   vorn_regression     lm_regression as a vorn-ml "regression" document
#   vorn_multinomial    multinom as a vorn-ml "multinomial-logistic" document
#   vorn_conditional    clogit as a vorn-ml "conditional-logistic" document
#
# genreg_documents_r.txt: one item per line, tokens separated by single spaces, '#' lines are
# comments; numbers with the fewest of 15, 16 or 17 significant digits that read back to the
# same double. One block per document:
#   document <name> <result>     result: linear (lm), glm, class, cox or share
#   fields <n> <name>:<n|s>...   the record's fields, numeric (n) or string (s)
#   event <text>                 cox only: the event text of a new result ("-" for none)
#   rec <value>... | <expected>...
#     linear: <fit> <se> <lower> <upper>    predict(se.fit = TRUE, interval = "confidence")
#     glm:    <mean> <se> <lower> <upper>   predict(type = "response"), se.fit of the link,
#                                           linkinv(eta -/+ qnorm(0.975) se), ordered
#     class:  <predicted> <n> <category> <p>...   predict(type = "probs"/"response"); the
#                                           predicted category is the most probable one
#     cox:    <expected>                    predict(type = "expected"): H0(t) exp(eta)
#     share:  <p>                           plogis(predict(type = "lp", reference = "zero"))
#   end
suppressPackageStartupMessages({
  library(MASS)
  library(nnet)
  library(survival)
})
args <- commandArgs(trailingOnly = FALSE)
here <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
source(file.path(here, "genregeval_fixtures.R"))
data_dir <- file.path(here, "..", "..", "scoring", "plugins", "genregeval", "tests", "data")
doc_dir <- file.path(data_dir, "documents")
dir.create(doc_dir, recursive = TRUE, showWarnings = FALSE)

# ---- text helpers ----------------------------------------------------------------------------
# The shortest of 15, 16 or 17 significant digits that reads back to the same double.
num <- function(x) {
  vapply(x, function(v) {
    for (dg in 15:16) {
      t <- sprintf("%.*g", dg, v)
      if (as.numeric(t) == v) return(t)
    }
    sprintf("%.17g", v)
  }, "")
}
esc <- function(s) {
  s <- gsub("&", "&amp;", s, fixed = TRUE)
  s <- gsub("<", "&lt;", s, fixed = TRUE)
  s <- gsub(">", "&gt;", s, fixed = TRUE)
  gsub("\"", "&quot;", s, fixed = TRUE)
}
# ' a="1" b="2"' from a named list; NULL and NA entries are left out.
attrs <- function(a) {
  a <- a[!vapply(a, function(v) is.null(v) || (length(v) == 1 && is.na(v)), TRUE)]
  if (length(a) == 0) return("")
  paste0(" ", paste0(names(a), "=\"", vapply(a, function(v) esc(as.character(v)), ""), "\"",
                     collapse = " "))
}
tag <- function(name, a = list(), indent = 0) paste0(strrep(" ", indent), "<", name, attrs(a), "/>")
open_tag <- function(name, a = list(), indent = 0) paste0(strrep(" ", indent), "<", name, attrs(a), ">")
close_tag <- function(name, indent = 0) paste0(strrep(" ", indent), "</", name, ">")
relerr <- function(x, y) max(abs(x - y) / pmax(abs(y), 1e-300))
kExtender <- "AkSuite"

# ---- expected values -------------------------------------------------------------------------
expected <- c("# genreg_documents_r.txt: written by tools/refgen/genregeval_documents.R; format in its header")
expect_block <- function(name, result, fields, recs, event = NULL) {
  expected <<- c(expected, paste("document", name, result),
                 paste("fields", length(fields), paste(names(fields), fields, sep = ":", collapse = " ")))
  if (!is.null(event)) expected <<- c(expected, paste("event", event))
  expected <<- c(expected, recs, "end")
}
rec_line <- function(values, outcome) paste("rec", paste(values, collapse = " "), "|", paste(outcome, collapse = " "))

# ---- PMML document ---------------------------------------------------------------------------
# fields: list of list(name, optype, type, values); mining: list of list(name, usage, ext);
# params: data.frame(name, label, ref); factors: list of list(name, lines); covariates: names;
# pp: data.frame(param, pred, value); pcov: data.frame(pRow, pCol, tRow, tCol, value) or NULL;
# pcells: data.frame(cat, param, beta, df) with cat NA for none.
pmml_document <- function(name, model, fields, mining, params, pp, pcells, factors = list(),
                          covariates = character(0), pcov = NULL, leading = character(0),
                          tail = character(0), version = "4.1", description) {
  ns <- sprintf("http://www.dmg.org/PMML-%s", sub(".", "_", version, fixed = TRUE))
  L <- c("<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
         open_tag("PMML", list(xmlns = ns, version = version)),
         tag("Header", list(copyright = "reference document", description = description), 2),
         open_tag("DataDictionary", list(numberOfFields = length(fields)), 2))
  for (f in fields) {
    if (length(f$values) == 0) {
      L <- c(L, tag("DataField", list(name = f$name, optype = f$optype, dataType = f$type), 4))
    } else {
      L <- c(L, open_tag("DataField", list(name = f$name, optype = f$optype, dataType = f$type), 4))
      for (v in f$values) L <- c(L, tag("Value", list(value = v), 6))
      L <- c(L, close_tag("DataField", 4))
    }
  }
  L <- c(L, close_tag("DataDictionary", 2), open_tag("GeneralRegressionModel", model, 2), leading,
         open_tag("MiningSchema", list(), 4))
  for (m in mining) {
    a <- list(name = m$name, usageType = m$usage)
    if (is.null(m$ext)) {
      L <- c(L, tag("MiningField", a, 6))
    } else {
      L <- c(L, open_tag("MiningField", a, 6), m$ext, close_tag("MiningField", 6))
    }
  }
  L <- c(L, close_tag("MiningSchema", 4), open_tag("ParameterList", list(), 4))
  for (i in seq_len(nrow(params))) {
    L <- c(L, tag("Parameter", list(name = params$name[i], label = params$label[i],
                                    referencePoint = params$ref[i]), 6))
  }
  L <- c(L, close_tag("ParameterList", 4))
  if (length(factors) > 0) {
    L <- c(L, open_tag("FactorList", list(), 4))
    for (f in factors) {
      if (length(f$lines) == 0) {
        L <- c(L, tag("Predictor", list(name = f$name), 6))
      } else {
        L <- c(L, open_tag("Predictor", list(name = f$name, contrastMatrixType = f$type), 6),
               f$lines, close_tag("Predictor", 6))
      }
    }
    L <- c(L, close_tag("FactorList", 4))
  }
  if (length(covariates) > 0) {
    L <- c(L, open_tag("CovariateList", list(), 4))
    for (cv in covariates) L <- c(L, tag("Predictor", list(name = cv), 6))
    L <- c(L, close_tag("CovariateList", 4))
  }
  L <- c(L, open_tag("PPMatrix", list(), 4))
  for (i in seq_len(nrow(pp))) {
    L <- c(L, tag("PPCell", list(value = pp$value[i], predictorName = pp$pred[i],
                                 parameterName = pp$param[i]), 6))
  }
  L <- c(L, close_tag("PPMatrix", 4))
  if (!is.null(pcov)) {
    L <- c(L, open_tag("PCovMatrix", list(), 4))
    for (i in seq_len(nrow(pcov))) {
      L <- c(L, tag("PCovCell", list(pRow = pcov$pRow[i], pCol = pcov$pCol[i], tRow = pcov$tRow[i],
                                     tCol = pcov$tCol[i], value = pcov$value[i]), 6))
    }
    L <- c(L, close_tag("PCovMatrix", 4))
  }
  L <- c(L, open_tag("ParamMatrix", list(), 4))
  for (i in seq_len(nrow(pcells))) {
    L <- c(L, tag("PCell", list(targetCategory = pcells$cat[i], parameterName = pcells$param[i],
                                beta = pcells$beta[i], df = pcells$df[i]), 6))
  }
  L <- c(L, close_tag("ParamMatrix", 4), tail, close_tag("GeneralRegressionModel", 2),
         close_tag("PMML"))
  writeLines(L, file.path(doc_dir, paste0(name, ".xml")))
}

# ---- vorn-ml document ------------------------------------------------------------------------
# variables: list of list(name, storage, level, values); the rest as pmml_document.
vorn_document <- function(name, model, variables, params, factors, covariates, pp, pcells,
                          pcov = NULL) {
  L <- c("<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
         open_tag("vorn-ml", list(version = "1.0")), open_tag("dictionary", list(), 2))
  for (v in variables) {
    a <- list(name = v$name, `storage-type` = v$storage, `measurement-level` = v$level)
    if (length(v$values) == 0) {
      L <- c(L, tag("variable", a, 4))
    } else {
      L <- c(L, open_tag("variable", a, 4), open_tag("categories", list(), 6))
      for (val in v$values) L <- c(L, tag("category", list(value = val), 8))
      L <- c(L, close_tag("categories", 6), close_tag("variable", 4))
    }
  }
  L <- c(L, close_tag("dictionary", 2), open_tag("model", list(), 2),
         open_tag("regression-model", model, 4), open_tag("parameter-list", list(), 6))
  for (p in params) L <- c(L, tag("parameter", list(name = p), 8))
  L <- c(L, close_tag("parameter-list", 6))
  for (lst in list(list("factor-list", factors), list("covariate-list", covariates))) {
    if (length(lst[[2]]) == 0) next
    L <- c(L, open_tag(lst[[1]], list(), 6))
    for (p in lst[[2]]) L <- c(L, tag("predictor", list(name = p), 8))
    L <- c(L, close_tag(lst[[1]], 6))
  }
  L <- c(L, open_tag("p-table", list(), 6))
  for (i in seq_len(nrow(pcells))) {
    L <- c(L, tag("p-cell", list(`target-category` = pcells$cat[i], `parameter-name` = pcells$param[i],
                                 beta = pcells$beta[i], df = pcells$df[i]), 8))
  }
  L <- c(L, close_tag("p-table", 6), open_tag("pp-matrix", list(), 6))
  for (i in seq_len(nrow(pp))) {
    L <- c(L, tag("pp-cell", list(`parameter-name` = pp$param[i], `predictor-name` = pp$pred[i],
                                  value = pp$value[i]), 8))
  }
  L <- c(L, close_tag("pp-matrix", 6))
  if (!is.null(pcov)) {
    L <- c(L, open_tag("pcov-matrix", list(), 6))
    for (i in seq_len(nrow(pcov))) {
      L <- c(L, tag("pcov-cell", list(`p-col` = pcov$pCol[i], `p-row` = pcov$pRow[i],
                                      value = pcov$value[i]), 8))
    }
    L <- c(L, close_tag("pcov-matrix", 6))
  }
  L <- c(L, close_tag("regression-model", 4), close_tag("model", 2), close_tag("vorn-ml"))
  writeLines(L, file.path(doc_dir, paste0(name, ".xml")))
}

# ==== fixture of genregeval_scoring.R =========================================================
options(contrasts = c("contr.SAS", "contr.poly"))
fx <- genreg_scoring_data()
d <- fx$d
d$af <- factor(d$a, levels = 1:3)
nd <- fx$nd
NR <- nrow(nd)
ctl <- genreg_scoring_control()
form <- genreg_scoring_formula

# The PP cells of an R coefficient name: list of c(predictor, value).
cells_of <- function(name) {
  if (name == "(Intercept)") return(list())
  lapply(strsplit(name, ":", fixed = TRUE)[[1]], function(part) {
    if (grepl("^af[0-9]+$", part)) return(c("a", sub("^af", "", part)))
    if (part == "I(x2^2)") return(c("x2", "2"))
    if (part %in% c("x1", "x2", "x2sq")) return(c(part, "1"))
    stop("unknown coefficient part ", part)
  })
}
# Parameters p0, p1, ... labelled with R's coefficient names, and their PP cells.
design_of <- function(order) {
  params <- data.frame(name = paste0("p", seq_along(order) - 1), label = order, ref = NA,
                       stringsAsFactors = FALSE)
  pp <- do.call(rbind, lapply(seq_along(order), function(j) {
    cl <- cells_of(order[j])
    if (length(cl) == 0) return(NULL)
    data.frame(param = paste0("p", j - 1), pred = vapply(cl, `[`, "", 1),
               value = vapply(cl, `[`, "", 2), stringsAsFactors = FALSE)
  }))
  list(params = params, pp = pp)
}
plain_pcov <- function(V, pnames) {
  k <- length(pnames)
  data.frame(pRow = rep(pnames, each = k), pCol = rep(pnames, times = k), tRow = NA, tCol = NA,
             value = num(as.vector(t(V))), stringsAsFactors = FALSE)
}
plain_pcells <- function(beta, pnames, df = 1, cat = NA) {
  data.frame(cat = cat, param = pnames, beta = num(unname(beta)), df = df, stringsAsFactors = FALSE)
}
cont <- function(name) list(name = name, optype = "continuous", type = "double", values = character(0))
catf <- function(name, values, type = "integer", optype = "categorical") {
  list(name = name, optype = optype, type = type, values = values)
}
mf <- function(name, usage = "active", ext = NULL) list(name = name, usage = usage, ext = ext)
std_fields <- list(catf("a", c("1", "2", "3")), cont("x1"), cont("x2"))
std_mining <- list(mf("a"), mf("x1"), mf("x2"))
nd_values <- function(cols) {
  lapply(seq_len(NR), function(r) vapply(cols, function(c) num(nd[[c]][r]), ""))
}

# ---- lm: general linear and regression documents ----------------------------------------------
for (id in c("lm_general", "lm_regression")) {
  if (id == "lm_general") {
    m <- lm(form("y"), data = d)
    order <- names(coef(m))
    des <- design_of(order)
    params <- des$params
    pp <- des$pp
    fields <- c(list(cont("y")), std_fields)
    mining <- c(list(mf("y", "predicted")), std_mining)
    factors <- list(list(name = "a", lines = character(0)))
    covariates <- c("x1", "x2")
    model <- list(targetVariableName = "y", modelType = "generalLinear", functionName = "regression",
                  modelDF = num(df.residual(m)))
    cols <- c("a", "x1", "x2")
  } else {
    m <- lm(y ~ x1 + x2 + x2sq, data = d)
    order <- c("x1", "x2", "x2sq", "(Intercept)")
    params <- data.frame(name = c("p0", "p1", "p2", "(Constant)"), label = order, ref = NA,
                         stringsAsFactors = FALSE)
    pp <- data.frame(param = c("p0", "p1", "p2"), pred = c("x1", "x2", "x2sq"), value = "1",
                     stringsAsFactors = FALSE)
    fields <- list(cont("y"), cont("x1"), cont("x2"), cont("x2sq"))
    mining <- list(mf("y", "predicted"), mf("x1"), mf("x2"), mf("x2sq"))
    factors <- list()
    covariates <- c("x1", "x2", "x2sq")
    model <- list(targetVariableName = "y", modelType = "regression", functionName = "regression",
                  modelDF = num(df.residual(m)))
    cols <- c("x1", "x2", "x2sq")
  }
  beta <- coef(m)[order]
  V <- vcov(m)[order, order]
  p <- predict(m, newdata = nd, se.fit = TRUE, interval = "confidence")
  pmml_document(id, model, fields, mining, params, pp, plain_pcells(beta, params$name),
                factors = factors, covariates = covariates, pcov = plain_pcov(V, params$name),
                description = paste("stats::lm,", deparse(formula(m))))
  vals <- nd_values(cols)
  expect_block(id, "linear", setNames(rep("n", length(cols)), cols),
               vapply(seq_len(NR), function(r) rec_line(vals[[r]], num(c(p$fit[r, "fit"], p$se.fit[r],
                                                                        p$fit[r, "lwr"], p$fit[r, "upr"]))), ""))
  if (id == "lm_regression") {
    lm_regression <- list(m = m, beta = beta, V = V, order = order, p = p)
  }
}

# ---- glm ----------------------------------------------------------------------------------------
z <- qnorm(0.975)
glm_doc <- function(id, lhs, family, dist, link, linkpar = NA, target, offset = FALSE,
                    binary = FALSE, variants = list(list(name = id))) {
  m <- glm(form(lhs, offset), family = family, data = d, control = ctl)
  stopifnot(m$converged)
  order <- names(coef(m))
  des <- design_of(order)
  beta <- coef(m)
  pr <- predict(m, newdata = nd, type = "link", se.fit = TRUE)
  eta <- pr$fit
  se <- pr$se.fit
  keep <- if (link == "power") (eta - z * se) > 0 else rep(TRUE, NR)
  mu <- suppressWarnings(predict(m, newdata = nd, type = "response"))
  inv <- m$family$linkinv
  lo <- inv(eta - z * se)
  hi <- inv(eta + z * se)
  stopifnot(relerr(inv(eta)[keep], mu[keep]) < 1e-14)
  cols <- c("a", "x1", "x2", if (offset) "lexp")
  fields <- c(list(if (binary) catf(target, c("1", "0")) else cont(target)), std_fields,
              if (offset) list(cont("lexp")))
  mining <- c(list(mf(target, "predicted")), std_mining, if (offset) list(mf("lexp")))
  vals <- nd_values(cols)
  for (v in variants) {
    model <- list(targetVariableName = target,
                  modelType = if (is.null(v$modelType)) "generalizedLinear" else v$modelType,
                  functionName = if (binary) "classification" else "regression",
                  algorithmName = "GZLM", distribution = dist, linkFunction = link,
                  linkParameter = if (is.na(linkpar)) NA else num(linkpar),
                  offsetVariable = if (offset) "lexp" else NA, modelDF = num(df.residual(m)))
    pmml_document(v$name, model, fields, mining, des$params, des$pp,
                  plain_pcells(beta, des$params$name, cat = if (binary) "1" else NA),
                  factors = list(list(name = "a", lines = character(0))), covariates = c("x1", "x2"),
                  pcov = plain_pcov(vcov(m), des$params$name),
                  version = if (is.null(v$version)) "4.1" else v$version,
                  description = paste0("stats::glm, ", deparse(formula(m)), ", ", family$family, " ",
                                       family$link))
    if (binary) {
      recs <- vapply(seq_len(NR), function(r) {
        rec_line(vals[[r]], c(if (mu[r] >= 0.5) "1" else "0", "2", "1", num(mu[r]), "0", num(1 - mu[r])))
      }, "")
      expect_block(v$name, "class", setNames(rep("n", length(cols)), cols), recs)
    } else {
      recs <- vapply(which(keep), function(r) {
        rec_line(vals[[r]], num(c(mu[r], se[r], min(lo[r], hi[r]), max(lo[r], hi[r]))))
      }, "")
      expect_block(v$name, "glm", setNames(rep("n", length(cols)), cols), recs)
    }
  }
}
glm_doc("glm_gaussian", "y", gaussian(), "normal", "identity", target = "y")
glm_doc("glm_logit", "b", binomial("logit"), "binomial", "logit", target = "b", binary = TRUE,
        variants = list(list(name = "glm_logit"),
                        list(name = "glm_logit_mlr", modelType = "multinomialLogistic"),
                        list(name = "glm_logit_v44", version = "4.4")))
glm_doc("glm_poisson_offset", "cnt", poisson("log"), "poisson", "log", target = "cnt", offset = TRUE)
glm_doc("glm_gamma_log", "pos", Gamma("log"), "gamma", "log", target = "pos")
glm_doc("glm_poisson_power", "cnt", poisson(power(0.5)), "poisson", "power", 0.5, target = "cnt")

# ---- multinom ---------------------------------------------------------------------------------
mn <- multinom(form("factor(cat4)"), data = d, reltol = 1e-14, maxit = 1000, trace = FALSE,
               Hess = TRUE)
stopifnot(mn$convergence == 0)
B <- coef(mn)
order <- colnames(B)
des <- design_of(order)
levs <- mn$lev
VB <- vcov(mn)
probs <- predict(mn, newdata = nd, type = "probs")
mlr_pcells <- do.call(rbind, lapply(2:4, function(c) plain_pcells(B[levs[c], order], des$params$name,
                                                                  cat = levs[c])))
vn <- rownames(VB)
cat_of <- function(u) strsplit(u, ":", fixed = TRUE)[[1]][1]
par_of <- function(u) des$params$name[match(sub("^[^:]+:", "", u), order)]
mlr_pcov <- data.frame(pRow = rep(vapply(vn, par_of, ""), each = length(vn)),
                       pCol = rep(vapply(vn, par_of, ""), times = length(vn)),
                       tRow = rep(vapply(vn, cat_of, ""), each = length(vn)),
                       tCol = rep(vapply(vn, cat_of, ""), times = length(vn)),
                       value = num(as.vector(t(VB))), stringsAsFactors = FALSE)
stopifnot(!anyNA(mlr_pcov$pRow))
pmml_document("multinom",
              list(targetVariableName = "cat4", modelType = "multinomialLogistic",
                   functionName = "classification"),
              c(list(catf("cat4", levs)), std_fields), c(list(mf("cat4", "predicted")), std_mining),
              des$params, des$pp, mlr_pcells, factors = list(list(name = "a", lines = character(0))),
              covariates = c("x1", "x2"), pcov = mlr_pcov,
              description = "nnet::multinom, factor(cat4) ~ af + x1 + x2 + af:x1 + I(x2^2)")
class_recs <- function(vals, P, levs) {
  vapply(seq_len(nrow(P)), function(r) {
    out <- c(levs[which.max(P[r, ])], length(levs))
    for (c in seq_along(levs)) out <- c(out, levs[c], num(P[r, c]))
    rec_line(vals[[r]], out)
  }, "")
}
mlr_vals <- nd_values(c("a", "x1", "x2"))
expect_block("multinom", "class", c(a = "n", x1 = "n", x2 = "n"), class_recs(mlr_vals, probs, levs))
multinom_fit <- list(B = B, order = order, des = des, levs = levs, probs = probs)

# vorn-ml multinomial: the same fit
vorn_document("vorn_multinomial",
              list(`model-type` = "multinomial-logistic", `target-variable-name` = "cat4",
                   `model-df` = num(nrow(d) - mn$edf)),
              list(list(name = "cat4", storage = "NUMERIC", level = "NOMINAL", values = levs),
                   list(name = "a", storage = "NUMERIC", level = "NOMINAL", values = c("1", "2", "3")),
                   list(name = "x1", storage = "NUMERIC", level = "CONTINUOUS"),
                   list(name = "x2", storage = "NUMERIC", level = "CONTINUOUS")),
              des$params$name, "a", c("x1", "x2"), des$pp, mlr_pcells)
expect_block("vorn_multinomial", "class", c(a = "n", x1 = "n", x2 = "n"), class_recs(mlr_vals, probs, levs))

# vorn-ml regression: lm_regression
with(lm_regression, {
  pn <- c("p0", "p1", "p2", "(Constant)")
  vorn_document("vorn_regression",
                list(`model-type` = "regression", `target-variable-name` = "y",
                     `model-df` = num(df.residual(m))),
                list(list(name = "y", storage = "NUMERIC", level = "CONTINUOUS"),
                     list(name = "x1", storage = "NUMERIC", level = "CONTINUOUS"),
                     list(name = "x2", storage = "NUMERIC", level = "CONTINUOUS"),
                     list(name = "x2sq", storage = "NUMERIC", level = "CONTINUOUS")),
                c("(Constant)", pn[1:3]), character(0), c("x1", "x2", "x2sq"),
                data.frame(param = pn[1:3], pred = c("x1", "x2", "x2sq"), value = "1",
                           stringsAsFactors = FALSE),
                plain_pcells(beta, pn), pcov = plain_pcov(V, pn))
  vals <- nd_values(c("x1", "x2", "x2sq"))
  expect_block("vorn_regression", "linear", c(x1 = "n", x2 = "n", x2sq = "n"),
               vapply(seq_len(NR), function(r) rec_line(vals[[r]], num(c(p$fit[r, "fit"], p$se.fit[r],
                                                                        p$fit[r, "lwr"], p$fit[r, "upr"]))), ""))
})

# ==== binary logistic (genregeval_binary.R) ===================================================
# The other fixtures' scripts fit under R's default contrasts.
options(contrasts = c("contr.treatment", "contr.poly"))
bx <- genreg_binary_data()
for (id in c("sum", "treatment")) {
  train <- bx$train
  contrasts(train$f) <- if (id == "sum") contr.sum(3) else contr.treatment(3)
  fit <- glm(y ~ f + x, family = binomial, data = train,
             control = glm.control(epsilon = 1e-14, maxit = 100))
  cm <- contrasts(train$f)
  b <- coef(fit)
  lines <- c(open_tag("Categories", list(), 8),
             vapply(1:3, function(k) tag("Category", list(value = k), 10), ""),
             close_tag("Categories", 8),
             open_tag("Matrix", list(nbRows = 3, nbCols = 2), 8),
             vapply(1:3, function(k) paste0(strrep(" ", 10), "<Array n=\"2\" type=\"real\">",
                                            paste(num(cm[k, ]), collapse = " "), "</Array>"), ""),
             close_tag("Matrix", 8))
  params <- data.frame(name = c("p0", "p1", "p2", "p3"), label = names(b), ref = NA,
                       stringsAsFactors = FALSE)
  # Column c of the contrast matrix is named in the PP matrix by the level at position c.
  pp <- data.frame(param = c("p1", "p2", "p3"), pred = c("f", "f", "x"), value = c("1", "2", "1"),
                   stringsAsFactors = FALSE)
  name <- paste0("binary_", id)
  pmml_document(name,
                list(targetVariableName = "y", modelType = "multinomialLogistic",
                     functionName = "classification", algorithmName = "x-contrastLogistic"),
                list(catf("y", c("0", "1")), catf("f", c("1", "2", "3")), cont("x")),
                list(mf("y", "predicted"), mf("f"), mf("x")),
                params, pp, plain_pcells(b, params$name, cat = "1"),
                factors = list(list(name = "f", type = if (id == "sum") "deviation" else "simple",
                                    lines = lines)),
                covariates = "x",
                description = paste0("stats::glm binomial logit, y ~ f + x, f under contr.", id))
  p1 <- predict(fit, newdata = bx$newd, type = "response")
  recs <- vapply(seq_len(nrow(bx$newd)), function(r) {
    rec_line(c(as.character(bx$newd$f[r]), num(bx$newd$x[r])),
             c(if (p1[r] > 0.5) "1" else "0", "2", "0", num(1 - p1[r]), "1", num(p1[r])))
  }, "")
  expect_block(name, "class", c(f = "n", x = "n"), recs)
}

# ==== ordinal (genregeval_ordinal.R) ==========================================================
ox <- genreg_ordinal_data()
for (id in c("polr_gzlm", "polr_ordinal")) {
  method <- if (id == "polr_gzlm") "logistic" else "cloglog"
  fit <- polr(y ~ f + x, data = ox$d, method = method)
  cf <- coef(fit)
  stopifnot(identical(names(cf), c("fb", "fc", "x")))
  # polr: P(Y <= k) = F(zeta_k - eta). The generalized linear ordinal model uses F(theta - eta)
  # and takes the coefficients as they are; the ordinal model uses F(eta + theta) and takes
  # them negated.
  slopes <- if (id == "polr_gzlm") cf else -cf
  params <- data.frame(name = c("p0", "p1", "p2", "p3"), label = c("threshold", names(cf)),
                       ref = NA, stringsAsFactors = FALSE)
  pcells <- rbind(data.frame(cat = c("1", "2", "3"), param = "p0", beta = num(unname(fit$zeta)), df = 1,
                             stringsAsFactors = FALSE),
                  plain_pcells(slopes, c("p1", "p2", "p3")))
  pp <- data.frame(param = c("p1", "p2", "p3"), pred = c("f", "f", "x"), value = c("b", "c", "1"),
                   stringsAsFactors = FALSE)
  model <- list(targetVariableName = "y", modelType = "ordinalMultinomial",
                functionName = "classification",
                algorithmName = if (id == "polr_gzlm") "GZLM" else NA,
                cumulativeLink = if (method == "logistic") "logit" else method)
  pmml_document(id, model,
                list(catf("y", c("1", "2", "3", "4"), optype = "ordinal"),
                     catf("f", c("a", "b", "c"), type = "string"), cont("x")),
                list(mf("y", "predicted"), mf("f"), mf("x")),
                params, pp, pcells, factors = list(list(name = "f", lines = character(0))),
                covariates = "x",
                description = paste("MASS::polr, y ~ f + x, method", method))
  P <- predict(fit, newdata = ox$newd, type = "probs")
  vals <- lapply(seq_len(nrow(ox$newd)), function(r) c(as.character(ox$newd$f[r]), num(ox$newd$x[r])))
  expect_block(id, "class", c(f = "s", x = "n"), class_recs(vals, P, c("1", "2", "3", "4")))
}

# ==== Cox regression (genregeval_cox.R) =======================================================
cd <- genreg_cox_data()
cox_cells <- data.frame(param = c("a2", "a3", "x"), pred = c("a", "a", "x"), value = c("2", "3", "1"),
                        stringsAsFactors = FALSE)
cox_doc <- function(name, fit, stratified, centered, vendor) {
  beta <- coef(fit)
  bh <- basehaz(fit, centered = centered)
  strata <- if (stratified) sub("^g=", "", as.character(bh$strata)) else rep("-", nrow(bh))
  ext <- function(n, inner = character(0), value = NA) {
    if (length(inner) == 0) return(tag("Extension", list(extender = kExtender, name = n, value = value), 4))
    c(open_tag("Extension", list(extender = kExtender, name = n, value = value), 4), inner,
      close_tag("Extension", 4))
  }
  leading <- character(0)
  tail <- character(0)
  params <- data.frame(name = names(beta), label = names(beta), ref = NA, stringsAsFactors = FALSE)
  if (vendor) {
    if (centered) {
      leading <- ext("referencePoint", vapply(names(beta), function(p) {
        tag("X-BasePoint", list(parameterName = p, value = num(fit$means[[p]])), 6)
      }, ""))
    }
    table_lines <- function(rows, indent) {
      c(open_tag("X-BaseCumHazardTable", list(), indent),
        vapply(rows, function(i) tag("X-Baseline", list(time = num(bh$time[i]), cumHazard = num(bh$hazard[i])),
                                     indent + 2), ""),
        close_tag("X-BaseCumHazardTable", indent))
    }
    if (stratified) {
      inner <- character(0)
      for (s in unique(strata)) {
        rows <- which(strata == s)
        inner <- c(inner, open_tag("X-Stratum", list(varName = "g", value = s), 6), table_lines(rows, 8),
                   tag("X-BaseMaxTime", list(value = num(max(bh$time[rows]))), 8), close_tag("X-Stratum", 6))
      }
    } else {
      inner <- c(table_lines(seq_len(nrow(bh)), 6), tag("X-BaseMaxTime", list(value = num(max(bh$time))), 6))
    }
    leading <- c(leading, ext("X-BaseCumHazardTables", inner))
  } else {
    if (centered) params$ref <- num(unname(fit$means[names(beta)]))
    cells <- function(rows, indent) {
      vapply(rows, function(i) tag("BaselineCell", list(time = num(bh$time[i]), cumHazard = num(bh$hazard[i])),
                                   indent), "")
    }
    if (stratified) {
      tail <- open_tag("BaseCumHazardTables", list(), 4)
      for (s in unique(strata)) {
        rows <- which(strata == s)
        tail <- c(tail, open_tag("BaselineStratum", list(value = s, maxTime = num(max(bh$time[rows]))), 6),
                  cells(rows, 8), close_tag("BaselineStratum", 6))
      }
      tail <- c(tail, close_tag("BaseCumHazardTables", 4))
    } else {
      tail <- c(open_tag("BaseCumHazardTables", list(maxTime = num(max(bh$time))), 4),
                cells(seq_len(nrow(bh)), 6), close_tag("BaseCumHazardTables", 4))
    }
  }
  # The event values of the status field (vendor documents only).
  status_ext <- if (vendor) {
    c(open_tag("Extension", list(extender = kExtender, name = "statusValues"), 8),
      open_tag("X-Stratum", list(name = "status"), 10), tag("Value", list(value = "1"), 12),
      close_tag("X-Stratum", 10), close_tag("Extension", 8))
  }
  fields <- list(cont("time"), catf("status", c("0", "1")), catf("a", c("1", "2", "3")), cont("x"))
  mining <- list(mf("time"), mf("status", "predicted", status_ext), mf("a"), mf("x"))
  if (stratified) {
    fields <- c(fields, list(catf("g", c("1", "2"))))
    mining <- c(mining, list(mf("g")))
  }
  model <- list(targetVariableName = "status", modelType = "CoxRegression", functionName = "regression",
                endTimeVariable = "time", statusVariable = "status",
                baselineStrataVariable = if (stratified && !vendor) "g" else NA)
  pmml_document(name, model, fields, mining, params, cox_cells,
                plain_pcells(beta, names(beta), df = 1),
                factors = list(list(name = "a", lines = character(0))), covariates = "x",
                leading = leading, tail = tail,
                description = paste0("survival::coxph, ", deparse(formula(fit)), ", Breslow ties, ",
                                     if (vendor) "vendor" else "PMML 4.1", " baseline form"))
  nd <- genreg_cox_newdata(bh, strata, stratified)
  e <- predict(fit, newdata = nd, type = "expected")
  cols <- c("a", "x", "time", if (stratified) "g")
  recs <- vapply(seq_len(nrow(nd)), function(i) {
    rec_line(c(as.character(nd$a[i]), num(nd$x[i]), num(nd$time[i]), if (stratified) num(nd$g[i])),
             num(e[i]))
  }, "")
  expect_block(name, "cox", setNames(rep("n", length(cols)), cols), recs,
               event = if (vendor) "1," else "-")
}
f1 <- coxph(Surv(time, status) ~ a + x, data = cd, ties = "breslow")
cox_doc("cox_vendor", f1, FALSE, TRUE, TRUE)
cox_doc("cox_pmml", f1, FALSE, TRUE, FALSE)
cox_doc("cox_pmml_plain", f1, FALSE, FALSE, FALSE)
f2 <- coxph(Surv(time, status) ~ a + x + strata(g), data = cd, ties = "breslow")
cox_doc("cox_strata_vendor", f2, TRUE, TRUE, TRUE)
cox_doc("cox_strata_pmml", f2, TRUE, TRUE, FALSE)

# ==== conditional logistic (genregeval_clogit.R) ==============================================
cx <- genreg_clogit_data()
fit <- clogit(case ~ a + x + strata(set), data = cx$d, method = "exact")
beta <- coef(fit)
stopifnot(identical(names(beta), c("a2", "a3", "x")))
share <- plogis(predict(fit, newdata = cx$newd, type = "lp", reference = "zero"))
pp <- data.frame(param = c("a2", "a3", "x"), pred = c("a", "a", "x"), value = c("2", "3", "1"),
                 stringsAsFactors = FALSE)
pcells <- plain_pcells(beta, names(beta), cat = "1")
pmml_document("clogit",
              list(targetVariableName = "case", modelType = "multinomialLogistic",
                   functionName = "classification", algorithmName = "conditionalLogistic"),
              list(catf("case", "1"), catf("a", c("1", "2", "3")), cont("x")),
              list(mf("case", "predicted"), mf("a"), mf("x")),
              data.frame(name = names(beta), label = names(beta), ref = NA, stringsAsFactors = FALSE),
              pp, pcells, factors = list(list(name = "a", lines = character(0))), covariates = "x",
              description = "survival::clogit, case ~ a + x + strata(set), method exact")
vorn_document("vorn_conditional",
              list(`model-type` = "conditional-logistic", `target-variable-name` = "case"),
              list(list(name = "case", storage = "NUMERIC", level = "NOMINAL", values = "1"),
                   list(name = "a", storage = "NUMERIC", level = "NOMINAL", values = c("1", "2", "3")),
                   list(name = "x", storage = "NUMERIC", level = "CONTINUOUS")),
              names(beta), "a", "x", pp, pcells)
vals <- lapply(seq_len(nrow(cx$newd)), function(r) c(as.character(cx$newd$a[r]), num(cx$newd$x[r])))
for (id in c("clogit", "vorn_conditional")) {
  expect_block(id, "share", c(a = "n", x = "n"),
               vapply(seq_along(vals), function(r) rec_line(vals[[r]], num(share[[r]])), ""))
}

writeLines(expected, file.path(data_dir, "genreg_documents_r.txt"))
