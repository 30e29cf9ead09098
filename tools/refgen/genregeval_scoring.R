# Scoring references for the general regression plug-in: fits of R's lm, glm, MASS::glm.nb and
# nnet::multinom on one small generated fixture, written as the parameter table, the PP matrix
# cells and the covariance a model document would carry, with R's predictions for a second set
# of rows (new data). The plug-in's models built from these numbers must reproduce R's linear
# predictor, standard error, mean and interval (general linear, linear regression, generalized
# linear models) and the category probabilities (multinomial logistic model).
#
# Run: Rscript tools/refgen/genregeval_scoring.R (from anywhere). R with stats, MASS, nnet.
# Writes, below scoring/plugins/genregeval/tests/data/:
#   genreg_fixture_r.csv  the 40 training rows (columns a x1 x2 x2sq y b n ev e10 lexp cnt pos
#                         cat4; a is the factor with levels 1, 2, 3), for refitting only.
#   genreg_scoring_r.txt  the models and predictions, format below.
#
# Fixture (set.seed(2)): factor a (levels 1, 2, 3), covariates x1 in [0, 2] and x2 in [-1, 1.5]
# (three decimals), x2sq = x2^2; y normal; b 0/1; ev events out of n trials (n 5 .. 15); e10
# events out of 10 fixed trials; cnt a negative binomial count with exposure exp(lexp); pos a
# positive gamma response; cat4 a 4-category response 1 .. 4.
# Design of every model but lm_cov: ~ a + x1 + x2 + a:x1 + I(x2^2) with contr.SAS (the last
# level, a = 3, is the reference), so 8 parameters: (Intercept), a1, a2, x1, x2, I(x2^2), a1:x1,
# a2:x1. glm.control(epsilon = 1e-14, maxit = 200).
#
# genreg_scoring_r.txt: one record per line, tokens separated by single spaces, a leading
# keyword; numbers with the fewest of 15, 16 or 17 significant digits (sprintf("%.*g")) that
# read back to the same double; lines starting with '#' are comments. First the new data:
#   columns <count> <name>...          the input columns of the new rows: a x1 x2 x2sq n lexp
#   newrow <row> <value>...            one new row (row from 0), values in column order
# Then one block per model, from "model <id>" to "end":
#   model <id>
#   kind <lm|glm|negbin|multinom>      the R function: lm, glm, MASS::glm.nb, nnet::multinom
#   family <name> <code>               distribution and its code: normal 0, binomial 1, gamma 2,
#                                      igauss 3, negbin 4, poisson 5; multinomial -1
#   link <name> <code> <parameter>     identity 0, cloglog 1, log 2, logit 4, power 8 (parameter:
#                                      the exponent, 1/mu^2 is power -2, inverse power -1),
#                                      probit 9; mlogit -1 for the multinomial; parameter 0 when
#                                      the link has none
#   target <name>
#   categories <count> <value>...      target categories in parameter-table row order; count 0
#                                      for a continuous or events/trials target. For the 0/1
#                                      target the first category is 1: the mean is P(b = 1). For
#                                      the multinomial the first category is R's reference (no
#                                      betas, linear predictor = the offset).
#   trials <none|variable|fixed> <name or number>    none 0; variable n; fixed 10
#   offset <none|variable|fixed> <name or number>    none 0; variable lexp; fixed -800
#   df <df>                            residual degrees of freedom (df.residual)
#   dispersion <phi>                   the dispersion in vcov (lm: sigma^2; 1 for binomial,
#                                      Poisson, glm.nb and the multinomial)
#   theta <theta> <k>                  glm.nb only: theta and k = 1/theta
#   tquantile <t>                      lm only: qt(0.975, df)
#   predictor <index> <name> <factor|covariate>
#   parameter <index> <name> <R coefficient name>     names p0, p1, ...; the index is the
#                                      order of adding (lm_cov: the intercept is last)
#   ppcell <parameter index> <predictor name> <value> a factor cell holds the level, a covariate
#                                      cell the exponent; a parameter without cells is the
#                                      intercept (design value 1)
#   beta <parameter index> <value>     the coefficient (single-row models)
#   catbeta <category> <parameter index> <value>      multinomial: beta of a non-reference row
#   cov <i> <j> <value>                vcov, every cell, row-major (single-row models)
#   catcov <category i> <parameter i> <category j> <parameter j> <value>   multinomial vcov
#                                      (Hess = TRUE), every cell, non-reference categories in
#                                      row order, parameters in index order
#   pred <row> <eta> <se> <mean> <lower> <upper>      glm, glm.nb: predict(type = "link",
#                                      se.fit = TRUE) fit (offset included) and se.fit (the
#                                      standard error of eta); the mean linkinv(eta) times the
#                                      trials (n of the row, or 10); lower and upper the smaller
#                                      and the larger of linkinv(eta - z se) and linkinv(eta +
#                                      z se) times the trials, z = qnorm(0.975). linkinv is the
#                                      inverse link written out (plogis, pnorm, -expm1(-exp(eta)),
#                                      exp, eta^(1/k)); it equals predict(type = "response") and
#                                      the family's linkinv to 1e-14 relative, except where R's
#                                      binomial links clamp to [eps, 1 - eps] (interval bounds
#                                      deep in the lower tail), where the exact value is written
#   lmpred <row> <fit> <se> <lower> <upper>           lm: predict(se.fit = TRUE,
#                                      interval = "confidence"), fit -/+ qt(0.975, df) se
#   mlreta <row> <eta>...              multinomial: linear predictor per category, row order,
#                                      offset included (so mlr_offset's are rounded near -800)
#   mlrprob <row> <predicted category> <p>...         predict(type = "probs") per category in
#                                      row order; the predicted category is the first largest
#   end
# A model omits the pred lines of new rows outside its link's domain (Gamma inverse and inverse
# Gaussian, Poisson power(0.5): eta - z se <= 0, where the inverse link is undefined, has its
# pole or is not monotone).
#
# Models: lm (y; the general linear model), lm_cov (y ~ x1 + x2 + x2sq, covariates
# only, intercept last: the linear regression model of older documents), gauss (glm gaussian
# identity), {logit,probit,cloglog}_{01,n,10} (binomial with the 0/1 target b, with ev out of
# the trials variable n, with e10 out of 10 fixed trials), poisson_log (cnt, offset lexp),
# poisson_sqrt (cnt, power(0.5), no offset), gamma_inverse, gamma_log, igauss (pos),
# negbin (MASS::glm.nb of cnt, offset lexp, log link), mlr (cat4, categories 1 .. 4),
# mlr_codes (the same fit with categories 1000001 .. 1000004), mlr_offset (the same fit with a
# fixed offset of -800 added to every linear predictor; the probabilities are those of mlr).
options(contrasts = c("contr.SAS", "contr.poly"))
suppressMessages({
  library(MASS)
  library(nnet)
})
args <- commandArgs(trailingOnly = FALSE)
here <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
data_dir <- file.path(here, "..", "..", "scoring", "plugins", "genregeval", "tests", "data")
dir.create(data_dir, recursive = TRUE, showWarnings = FALSE)

# ---- fixture and new data (genregeval_fixtures.R) -------------------------------------------
source(file.path(here, "genregeval_fixtures.R"))
fx <- genreg_scoring_data()
d <- fx$d
write.csv(d, file.path(data_dir, "genreg_fixture_r.csv"), row.names = FALSE, quote = FALSE)
d$af <- factor(d$a, levels = 1:3)
nd <- fx$nd
NR <- nrow(nd)

# ---- fits ----------------------------------------------------------------------------------
form <- genreg_scoring_formula
ctl <- genreg_scoring_control()
fam_codes <- c(normal = 0, binomial = 1, gamma = 2, igauss = 3, negbin = 4, poisson = 5)
link_codes <- c(identity = 0, cloglog = 1, log = 2, logit = 4, power = 8, probit = 9)

specs <- list()
add_glm <- function(id, lhs, family, fam, link, linkpar, target, trials, offset = FALSE,
                    categories = character(0)) {
  m <- glm(form(lhs, offset), family = family, data = d, control = ctl)
  stopifnot(m$converged)
  specs[[id]] <<- list(fit = m, kind = "glm", fam = fam, link = link, linkpar = linkpar,
                       target = target, trials = trials,
                       offset = if (offset) c("variable", "lexp") else c("none", "0"),
                       categories = categories)
}
add_glm("gauss", "y", gaussian(), "normal", "identity", 0, "y", c("none", "0"))
for (lk in c("logit", "probit", "cloglog")) {
  add_glm(paste0(lk, "_01"), "b", binomial(lk), "binomial", lk, 0, "b", c("none", "0"),
          categories = c("1", "0"))
  add_glm(paste0(lk, "_n"), "cbind(ev, n - ev)", binomial(lk), "binomial", lk, 0, "ev",
          c("variable", "n"))
  add_glm(paste0(lk, "_10"), "cbind(e10, 10 - e10)", binomial(lk), "binomial", lk, 0, "e10",
          c("fixed", "10"))
}
add_glm("poisson_log", "cnt", poisson("log"), "poisson", "log", 0, "cnt", c("none", "0"),
        offset = TRUE)
add_glm("poisson_sqrt", "cnt", poisson(power(0.5)), "poisson", "power", 0.5, "cnt",
        c("none", "0"))
add_glm("gamma_inverse", "pos", Gamma("inverse"), "gamma", "power", -1, "pos", c("none", "0"))
add_glm("gamma_log", "pos", Gamma("log"), "gamma", "log", 0, "pos", c("none", "0"))
add_glm("igauss", "pos", inverse.gaussian("1/mu^2"), "igauss", "power", -2, "pos",
        c("none", "0"))
nb <- glm.nb(form("cnt", TRUE), data = d, control = ctl)
stopifnot(nb$converged)
specs[["negbin"]] <- list(fit = nb, kind = "negbin", fam = "negbin", link = "log", linkpar = 0,
                          target = "cnt", trials = c("none", "0"),
                          offset = c("variable", "lexp"), categories = character(0))

# The inverse links written out. They agree with R's family linkinv to 1e-14 relative (checked
# below) except where R's binomial links clamp the mean to [eps, 1 - eps]: there the written
# number is the exact one (interval bounds deep in the lower tail).
inv_link <- function(link, p, eta) {
  switch(link,
         identity = eta,
         logit = 1 / (1 + exp(-eta)),
         probit = pnorm(eta),
         cloglog = -expm1(-exp(eta)),
         log = exp(eta),
         power = eta^(1 / p))
}

# ---- output --------------------------------------------------------------------------------
lines <- character(0)
emit <- function(...) lines <<- c(lines, paste(...))
# The shortest of 15, 16 or 17 significant digits that reads back to the same double.
num <- function(x) {
  vapply(x, function(v) {
    if (is.na(v)) return("NA")
    for (dg in 15:16) {
      t <- sprintf("%.*g", dg, v)
      if (as.numeric(t) == v) return(t)
    }
    sprintf("%.17g", v)
  }, "")
}
relerr <- function(x, y) max(abs(x - y) / pmax(abs(y), 1e-300))

emit("# General regression scoring references; format in tools/refgen/genregeval_scoring.R")
cols <- c("a", "x1", "x2", "x2sq", "n", "lexp")
emit("columns", length(cols), paste(cols, collapse = " "))
for (r in seq_len(NR)) emit("newrow", r - 1, paste(num(unlist(nd[r, cols])), collapse = " "))

# Design cells of an R coefficient name: factor levels of a, exponents of x1 and x2.
cells_of <- function(name) {
  if (name == "(Intercept)") return(list())
  lapply(strsplit(name, ":", fixed = TRUE)[[1]], function(part) {
    if (grepl("^af[0-9]+$", part)) return(c("a", sub("^af", "", part)))
    if (part == "I(x2^2)") return(c("x2", "2"))
    if (part %in% c("x1", "x2", "x2sq")) return(c(part, "1"))
    stop("unknown coefficient part ", part)
  })
}
# Design value of a coefficient for a new row, from its cells (the scoring rule).
design_value <- function(cells, row) {
  v <- 1
  for (cl in cells) {
    if (cl[1] == "a") v <- v * (nd$a[row] == as.numeric(cl[2]))
    else v <- v * nd[[cl[1]]][row]^as.numeric(cl[2])
  }
  v
}
emit_design <- function(pnames, predictors) {
  for (k in seq_along(predictors))
    emit("predictor", k - 1, names(predictors)[k], predictors[k])
  for (j in seq_along(pnames)) {
    emit("parameter", j - 1, paste0("p", j - 1), pnames[j])
    for (cl in cells_of(pnames[j])) emit("ppcell", j - 1, cl[1], cl[2])
  }
}
std_predictors <- c(a = "factor", x1 = "covariate", x2 = "covariate")
X_new <- function(pnames) {
  sapply(pnames, function(p) sapply(seq_len(NR), function(r) design_value(cells_of(p), r)))
}

# lm and lm_cov
for (id in c("lm", "lm_cov")) {
  if (id == "lm") {
    m <- lm(form("y"), data = d)
    order <- names(coef(m))
    preds <- std_predictors
  } else {
    m <- lm(y ~ x1 + x2 + x2sq, data = d)
    order <- c("x1", "x2", "x2sq", "(Intercept)")
    preds <- c(x1 = "covariate", x2 = "covariate", x2sq = "covariate")
  }
  beta <- coef(m)[order]
  V <- vcov(m)[order, order]
  p <- predict(m, newdata = nd, se.fit = TRUE, interval = "confidence")
  tq <- qt(0.975, df.residual(m))
  X <- X_new(order)
  stopifnot(relerr(drop(X %*% beta), p$fit[, "fit"]) < 1e-12,
            relerr(sqrt(rowSums((X %*% V) * X)), p$se.fit) < 1e-10,
            relerr(p$fit[, "fit"] - tq * p$se.fit, p$fit[, "lwr"]) < 1e-12,
            p$df == df.residual(m))
  emit("model", id)
  emit("kind lm")
  emit("family normal", fam_codes[["normal"]])
  emit("link identity", link_codes[["identity"]], 0)
  emit("target y")
  emit("categories 0")
  emit("trials none 0")
  emit("offset none 0")
  emit("df", num(df.residual(m)))
  emit("dispersion", num(summary(m)$sigma^2))
  emit("tquantile", num(tq))
  emit_design(order, preds)
  for (j in seq_along(beta)) emit("beta", j - 1, num(beta[j]))
  for (i in seq_along(beta)) for (j in seq_along(beta)) emit("cov", i - 1, j - 1, num(V[i, j]))
  for (r in seq_len(NR))
    emit("lmpred", r - 1, num(p$fit[r, "fit"]), num(p$se.fit[r]), num(p$fit[r, "lwr"]),
         num(p$fit[r, "upr"]))
  emit("end")
}

# glm and glm.nb
z <- qnorm(0.975)
for (id in names(specs)) {
  s <- specs[[id]]
  m <- s$fit
  order <- names(coef(m))
  stopifnot(!any(is.na(coef(m))))
  beta <- coef(m)
  V <- vcov(m)
  p <- predict(m, newdata = nd, type = "link", se.fit = TRUE)
  mu <- suppressWarnings(predict(m, newdata = nd, type = "response"))
  tr <- switch(s$trials[1], none = rep(1, NR), variable = nd$n, fixed = rep(10, NR))
  off <- if (s$offset[1] == "variable") nd$lexp else 0
  X <- X_new(order)
  eta <- drop(X %*% beta) + off
  se <- sqrt(rowSums((X %*% V) * X))
  stopifnot(relerr(eta, p$fit) < 1e-12, relerr(se, p$se.fit) < 1e-10)
  # rows where the inverse link is defined and monotone over the interval
  lo_eta <- eta - z * se
  hi_eta <- eta + z * se
  keep <- switch(id, gamma_inverse = lo_eta > 0, igauss = lo_eta > 0,
                 poisson_sqrt = lo_eta > 0, rep(TRUE, NR))
  # R's own inverse link where it does not clamp (binomial links: to [eps, 1 - eps])
  linkinv <- function(e) {
    r <- rep(NA_real_, length(e))
    r[keep] <- m$family$linkinv(e[keep])
    eps <- .Machine$double.eps * (1 + 1e-9)
    if (s$fam == "binomial") r[r <= eps | r >= 1 - eps] <- NA
    r
  }
  same <- function(x, y) {
    ok <- !is.na(y)
    !any(ok & !keep) && relerr(x[ok], y[ok]) < 1e-14
  }
  a_lo <- inv_link(s$link, s$linkpar, lo_eta)
  a_hi <- inv_link(s$link, s$linkpar, hi_eta)
  mu_link <- inv_link(s$link, s$linkpar, eta)
  stopifnot(same(mu_link, linkinv(eta)), same(a_lo, linkinv(lo_eta)), same(a_hi, linkinv(hi_eta)),
            relerr(mu_link[keep], mu[keep]) < 1e-14, all(is.finite(c(a_lo[keep], a_hi[keep]))))
  lower <- pmin(a_lo, a_hi) * tr
  upper <- pmax(a_lo, a_hi) * tr
  emit("model", id)
  emit("kind", s$kind)
  emit("family", s$fam, fam_codes[[s$fam]])
  emit("link", s$link, link_codes[[s$link]], num(s$linkpar))
  emit("target", s$target)
  emit(paste(c("categories", length(s$categories), s$categories), collapse = " "))
  emit("trials", s$trials[1], s$trials[2])
  emit("offset", s$offset[1], s$offset[2])
  emit("df", num(df.residual(m)))
  emit("dispersion", num(if (s$kind == "negbin") 1 else summary(m)$dispersion))
  if (s$kind == "negbin") emit("theta", num(m$theta), num(1 / m$theta))
  emit_design(order, std_predictors)
  for (j in seq_along(beta)) emit("beta", j - 1, num(beta[j]))
  for (i in seq_along(beta)) for (j in seq_along(beta)) emit("cov", i - 1, j - 1, num(V[i, j]))
  for (r in which(keep))
    emit("pred", r - 1, num(p$fit[r]), num(p$se.fit[r]), num(mu_link[r] * tr[r]), num(lower[r]),
         num(upper[r]))
  emit("end")
}

# multinom: the same fit under three category codings / offsets
mn <- multinom(form("factor(cat4)"), data = d, reltol = 1e-14, maxit = 1000, trace = FALSE,
               Hess = TRUE)
stopifnot(mn$convergence == 0)
B <- coef(mn)                      # rows: categories 2, 3, 4; columns: coefficients
order <- colnames(B)
VB <- vcov(mn)                     # names "<category>:<coefficient>"
probs <- predict(mn, newdata = nd, type = "probs")
X <- X_new(order)
etas <- cbind(0, X %*% t(B))
pr <- exp(etas) / rowSums(exp(etas))
stopifnot(max(abs(pr - probs)) < 1e-13)
levs <- mn$lev
stopifnot(identical(levs, c("1", "2", "3", "4")), identical(colnames(probs), levs))
predicted <- apply(etas, 1, which.max)
for (variant in c("mlr", "mlr_codes", "mlr_offset")) {
  labels <- if (variant == "mlr_codes") as.character(1000000 + 1:4) else levs
  off <- if (variant == "mlr_offset") -800 else 0
  emit("model", variant)
  emit("kind multinom")
  emit("family multinomial -1")
  emit("link mlogit -1 0")
  emit("target cat4")
  emit("categories", length(labels), paste(labels, collapse = " "))
  emit("trials none 0")
  if (off == 0) emit("offset none 0") else emit("offset fixed", num(off))
  emit("df", num(nrow(d) - mn$edf))
  emit("dispersion 1")
  emit_design(order, std_predictors)
  for (c in 2:4) for (j in seq_along(order))
    emit("catbeta", labels[c], j - 1, num(B[levs[c], order[j]]))
  vn <- rownames(VB)
  for (u in vn) for (v in vn) {
    cu <- strsplit(u, ":", fixed = TRUE)[[1]][1]
    cv <- strsplit(v, ":", fixed = TRUE)[[1]][1]
    ju <- match(sub("^[^:]+:", "", u), order)
    jv <- match(sub("^[^:]+:", "", v), order)
    stopifnot(!is.na(ju), !is.na(jv))
    emit("catcov", labels[match(cu, levs)], ju - 1, labels[match(cv, levs)], jv - 1,
         num(VB[u, v]))
  }
  for (r in seq_len(NR)) {
    emit("mlreta", r - 1, paste(num(etas[r, ] + off), collapse = " "))
    emit("mlrprob", r - 1, labels[predicted[r]], paste(num(probs[r, ]), collapse = " "))
  }
  emit("end")
}

writeLines(lines, file.path(data_dir, "genreg_scoring_r.txt"))
