# Penalized quasi-likelihood fits of generalized linear mixed models with a random intercept and
# the residual scale fixed at 1, for the checks of the mixed-model library's outer linearization
# loop (PQL, with the pseudo-likelihood of the linearized model maximized by ML, i.e. PL).
#
# Packages and functions: MASS (Debian r-cran-mass): MASS::glmmPQL(..., control =
# nlme::lmeControl(sigma = 1), niter = 100); nlme (Debian r-cran-nlme): nlme::lme (method "ML",
# weights = varFixed(~invwt), lmeControl(sigma = 1)), nlme::fixef, nlme::getVarCov,
# stats::logLik, stats::fitted; lme4 (Debian r-cran-lme4): the data set lme4::cbpp; R:
# stats::glm, binomial(), poisson(), stats::rnorm, stats::rpois, base::sample, stats::model.matrix
# (contrasts = FALSE), contr.SAS, base::determinant, base::solve.
#
# Models:
#   cbpp: cbind(incidence, size - incidence) ~ period, random = ~ 1 | herd, binomial (logit);
#     events incidence out of size trials.
#   poisson_ri: y ~ x + g, random = ~ 1 | group, poisson (log); the data drawn below.
#
# glmmPQL stops its linearization loop when sum((eta - eta_old)^2) < 1e-6 sum(eta^2), about 1e-3
# relative in eta, which leaves its estimates up to a few 1e-5 (relative) from the fixed point
# of the iteration. The script therefore runs glmmPQL's own loop (the same glm start, the same
# working response eta + (y - mu) / mu.eta and working weight prior.weight mu.eta^2 / V(mu) as
# lme's varFixed variance 1 / weight, the same lme call) to the fixed point: until the relative
# change of eta is below 1e-10, with nlme's default tolerances and again with tolerances 1e-14
# (checked to agree to 1e-8 relative). Before that it checks that the loop with glmmPQL's own
# stop rule reproduces glmmPQL's iteration count and estimates (1e-10 relative), that glmmPQL
# stopped before its 100 iterations, and that glmmPQL's estimates lie within 1e-4 (relative) of
# the fixed point.
#
# Data files (numeric codes ready for a record source; a category code is the 0-based position
# of the level in the factor's level order, which is the sorted order: herd 1 ... 15, period
# 1 ... 4, g A, B; records grouped by the random-effect subject):
#   testdata/cbpp.csv: herd (0 ... 14), period (0 ... 3), incidence, size (56 rows, lme4's order).
#   testdata/poisson_ri.csv: group (0 ... 14), x (2 decimals), g (0 = "A", 1 = "B"), y (count);
#     15 groups of 8 records after set.seed(51): u_group ~ N(0, 0.6^2), x ~ N(0, 1) rounded,
#     g a random permutation of 60 A and 60 B, y ~ Poisson(exp(0.5 + 0.4 x - 0.3 [g = B] + u)).
#
# Output builders/glmmfit/tests/data/glmmpql_r.csv (at the root): model,quantity,row,name,value,
# one entry per line, row 0-based, names in double quotes, values "%.17g". Quantities, all at
# the fixed point unless named glmmpql_:
#   fixef_r: R's coefficients under R's default (treatment) coding, rows in R's order, named as
#     R names them ("(Intercept)", "period2", ...).
#   beta: the fixed effects over the full indicator design (model.matrix with contrasts =
#     FALSE: the intercept, then each term's columns, a factor with a column for every level),
#     row = column, name = R's column name; the last level of a factor is the redundant one and
#     is 0, the intercept and the other levels shifted to match (the contr.SAS fit, checked
#     against the treatment-coded fit mapped by hand: intercept + b_last, b_level - b_last).
#   sigma2: the variance of the random intercept (getVarCov), named after the grouping factor.
#   objective: -2 logLik of the last lme fit: minus twice the log-likelihood (ML, residual
#     variance 1 / working weight) of the linearized model at convergence, checked against
#     n ln 2 pi + ln|V| + e'V^-1 e with V = sigma2 Z Z' + diag(1 / weight), e = z - X beta.
#   iterations: the number of lme fits glmmPQL made (its loop count, from its "iteration"
#     messages).
#   records: the number of data rows.
#   glmmpql_fixef_r, glmmpql_sigma2: glmmPQL's own estimates where it stopped.
#   classification (cbpp only): the classification table of the mixed-model algorithm's
#     post-build scoring pass, from the fitted proportions mu = plogis(fitted(fit)) of the fixed
#     point (conditional on the predicted random intercepts, as the PQL score is): a record is
#     predicted an event when mu >= 0.5; its incidence goes to the cell (observed 1, predicted)
#     and size - incidence to (observed 0, predicted). row = 2 observed + predicted, named
#     "observed <o> predicted <p>"; rows observed, columns predicted.
#   accuracy (cbpp only): the share of the table's weight on its diagonal.
#   half_distance (cbpp only): min |mu - 0.5| over the records, checked above 1e-3, so that a
#     fit within 1e-4 (relative) of the fixed point predicts every record alike.
# Run: Rscript tools/refgen/glmmfit_glmmpql.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
suppressMessages({
  library(MASS)
  library(nlme)
  library(lme4)
})

data_dir <- "builders/glmmfit/tests/data"

# Shortest of 15, 16 or 17 significant digits that reads back to the same double (the data files).
num <- function(x) {
  vapply(x, function(v) {
    for (d in 15:17) {
      s <- sprintf(paste0("%.", d, "g"), v)
      if (as.numeric(s) == v) return(s)
    }
    s
  }, "")
}

write_table <- function(df, path) {
  out <- lapply(df, function(col) num(col))
  writeLines(c(paste(names(df), collapse = ","), do.call(paste, c(out, sep = ","))), path)
}

rel_close <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))
rel_diff <- function(a, b) max(abs(a - b) / pmax(abs(b), 1e-300))

# --- data -----------------------------------------------------------------------------------

data(cbpp, package = "lme4", envir = environment())
stopifnot(!is.unsorted(as.integer(cbpp$herd)),
          identical(levels(cbpp$herd), as.character(1:15)),
          identical(levels(cbpp$period), as.character(1:4)))
write_table(data.frame(herd = as.integer(cbpp$herd) - 1L, period = as.integer(cbpp$period) - 1L,
                       incidence = cbpp$incidence, size = cbpp$size),
            "testdata/cbpp.csv")

set.seed(51)
n_groups <- 15
per_group <- 8
u <- rnorm(n_groups, 0, 0.6)
group <- rep(seq_len(n_groups) - 1L, each = per_group)
x <- round(rnorm(n_groups * per_group), 2)
g <- sample(rep(c(0L, 1L), length.out = n_groups * per_group))
y <- rpois(n_groups * per_group, exp(0.5 + 0.4 * x - 0.3 * g + u[group + 1L]))
write_table(data.frame(group = group, x = x, g = g, y = y), "testdata/poisson_ri.csv")

# The fits read the files back, so that they see exactly the values a test reads.
cb <- read.csv("testdata/cbpp.csv")
cb$herd <- factor(cb$herd, levels = 0:14, labels = as.character(1:15))
cb$period <- factor(cb$period, levels = 0:3, labels = as.character(1:4))
stopifnot(all(cb$incidence == cbpp$incidence), all(cb$herd == cbpp$herd), all(cb$period == cbpp$period))
pr <- read.csv("testdata/poisson_ri.csv")
pr$group <- factor(pr$group, levels = seq_len(n_groups) - 1L)
pr$g <- factor(pr$g, levels = 0:1, labels = c("A", "B"))

models <- list(
  list(model = "cbpp", data = cb, fixed = cbind(incidence, size - incidence) ~ period,
       random = ~ 1 | herd, grouping = "herd", family = binomial()),
  list(model = "poisson_ri", data = pr, fixed = y ~ x + g, random = ~ 1 | group,
       grouping = "group", family = poisson())
)

# --- the linearization loop -------------------------------------------------------------------

# glmmPQL's loop with its stop rule as a parameter: stop when the squared change of eta falls
# below rel times the squared eta. Answers the last lme fit, its working data and the count.
pql_loop <- function(m, ctrl, rel, niter = 100, contrasts = NULL) {
  data <- m$data
  fit0 <- glm(m$fixed, family = m$family, data = data, contrasts = contrasts)
  w <- fit0$prior.weights
  eta <- fit0$linear.predictors
  data$zz <- eta + fit0$residuals
  data$invwt <- 1 / fit0$weights
  fixed <- m$fixed
  fixed[[2L]] <- quote(zz)
  for (i in seq_len(niter)) {
    fit <- lme(fixed, random = m$random, data = data, method = "ML", weights = varFixed(~invwt),
               control = ctrl, contrasts = contrasts)
    fitted_data <- data
    eta_old <- eta
    eta <- fitted(fit)
    if (sum((eta - eta_old)^2) < rel * sum(eta^2)) break
    mu <- m$family$linkinv(eta)
    mu_eta <- m$family$mu.eta(eta)
    data$zz <- eta + (fit0$y - mu) / mu_eta
    data$invwt <- 1 / (w * mu_eta^2 / m$family$variance(mu))
  }
  list(fit = fit, data = fitted_data, iterations = i, converged = i < niter,
       fixef = fixef(fit), sigma2 = as.numeric(getVarCov(fit)))
}

default_ctrl <- lmeControl(sigma = 1)
tight_ctrl <- lmeControl(sigma = 1, maxIter = 500, msMaxIter = 500, tolerance = 1e-14, msTol = 1e-14,
                         niterEM = 50)
fixed_point_rel <- 1e-20 # squared relative change of eta: 1e-10 relative

entry <- function(model, quantity, row, name, value) {
  data.frame(model = model, quantity = quantity, row = row, name = name, value = value,
             stringsAsFactors = FALSE)
}

rows <- list()
fixed_points <- list()
for (m in models) {
  # glmmPQL as published, counting its iterations from its messages.
  count <- 0L
  ref <- withCallingHandlers(
    glmmPQL(m$fixed, random = m$random, family = m$family, data = m$data, control = default_ctrl,
            niter = 100),
    message = function(msg) {
      if (grepl("^iteration", conditionMessage(msg))) count <<- count + 1L
      invokeRestart("muffleMessage")
    })
  stopifnot(count >= 1L, count < 100L)
  ref_fixef <- fixef(ref)
  ref_sigma2 <- as.numeric(getVarCov(ref))

  # The transcription reproduces glmmPQL under its own stop rule.
  same <- pql_loop(m, default_ctrl, 1e-6)
  stopifnot(same$iterations == count, rel_close(same$fixef, ref_fixef, 1e-10),
            rel_close(same$sigma2, ref_sigma2, 1e-10))

  # The fixed point, with nlme's default and with tight tolerances.
  fp <- pql_loop(m, default_ctrl, fixed_point_rel)
  fp_tight <- pql_loop(m, tight_ctrl, fixed_point_rel)
  fixed_points[[m$model]] <- fp
  stopifnot(fp$converged, fp_tight$converged,
            rel_close(fp$fixef, fp_tight$fixef, 1e-8), rel_close(fp$sigma2, fp_tight$sigma2, 1e-8))
  stopifnot(rel_close(ref_fixef, fp$fixef, 1e-4), rel_close(ref_sigma2, fp$sigma2, 1e-4))
  message(sprintf("%s: glmmPQL stopped after %d iterations, %.2g (fixef) and %.2g (sigma2) relative from the fixed point reached after %d",
                  m$model, count, rel_diff(ref_fixef, fp$fixef), rel_diff(ref_sigma2, fp$sigma2),
                  fp$iterations))
  stopifnot(fp$sigma2 > 0.1)

  # The full indicator design: the contr.SAS fit's coefficients at their columns, the last
  # level of the factor 0; equal to the treatment-coded fit mapped by hand.
  factor_name <- Filter(function(v) is.factor(m$data[[v]]), all.vars(m$fixed))
  stopifnot(length(factor_name) == 1L)
  levels_f <- levels(m$data[[factor_name]])
  sas <- pql_loop(m, default_ctrl, fixed_point_rel,
                  contrasts = setNames(list("contr.SAS"), factor_name))
  stopifnot(sas$converged)
  full_names <- colnames(model.matrix(
    m$fixed, m$data, contrasts.arg = setNames(list(contrasts(m$data[[factor_name]], contrasts = FALSE)), factor_name)))
  beta <- setNames(rep(0, length(full_names)), full_names)
  stopifnot(all(names(sas$fixef) %in% full_names))
  beta[names(sas$fixef)] <- sas$fixef
  last <- paste0(factor_name, levels_f[length(levels_f)])
  stopifnot(beta[[last]] == 0)
  mapped <- setNames(rep(0, length(full_names)), full_names)
  b <- fp$fixef
  b_last <- b[[last]]
  mapped["(Intercept)"] <- b[["(Intercept)"]] + b_last
  for (nm in setdiff(full_names, "(Intercept)")) {
    if (nm %in% names(b)) mapped[nm] <- b[[nm]]
    if (startsWith(nm, factor_name)) mapped[nm] <- if (nm == last) 0 else mapped[nm] - b_last
  }
  stopifnot(rel_close(beta, mapped, 1e-7) || max(abs(beta - mapped)) < 1e-8)
  stopifnot(rel_close(sas$sigma2, fp$sigma2, 1e-7))

  # The working objective at the fixed point, by a dense computation.
  d <- fp$data
  X <- model.matrix(fp$fit, data = d)
  Z <- model.matrix(~ 0 + d[[m$grouping]])
  V <- fp$sigma2 * Z %*% t(Z) + diag(d$invwt)
  e <- d$zz - drop(X %*% fp$fixef)
  dense <- nrow(d) * log(2 * pi) + as.numeric(determinant(V)$modulus) + drop(t(e) %*% solve(V, e))
  objective <- -2 * as.numeric(logLik(fp$fit))
  stopifnot(rel_close(dense, objective, 1e-9))

  rows[[length(rows) + 1L]] <- rbind(
    entry(m$model, "fixef_r", seq_along(fp$fixef) - 1L, names(fp$fixef), unname(fp$fixef)),
    entry(m$model, "beta", seq_along(beta) - 1L, names(beta), unname(beta)),
    entry(m$model, "sigma2", 0L, m$grouping, fp$sigma2),
    entry(m$model, "objective", 0L, "objective", objective),
    entry(m$model, "iterations", 0L, "iterations", count),
    entry(m$model, "records", 0L, "records", nrow(m$data)),
    entry(m$model, "glmmpql_fixef_r", seq_along(ref_fixef) - 1L, names(ref_fixef), unname(ref_fixef)),
    entry(m$model, "glmmpql_sigma2", 0L, m$grouping, ref_sigma2))
}

# The classification table of cbpp's post-build scoring pass: events/trials records, rows
# observed (1 an event), columns predicted (1 when the fitted proportion is at least 0.5).
fp <- fixed_points[["cbpp"]]
mu <- plogis(fitted(fp$fit))
predicted <- as.integer(mu >= 0.5)
events <- fp$data$incidence
trials <- fp$data$size
table_cells <- c(sum((trials - events)[predicted == 0]), sum((trials - events)[predicted == 1]),
                 sum(events[predicted == 0]), sum(events[predicted == 1]))
stopifnot(sum(table_cells) == sum(trials))
half_distance <- min(abs(mu - 0.5))
stopifnot(half_distance > 1e-3)
rows[[length(rows) + 1L]] <- rbind(
  entry("cbpp", "classification", 0:3,
        sprintf("observed %d predicted %d", c(0L, 0L, 1L, 1L), c(0L, 1L, 0L, 1L)), table_cells),
  entry("cbpp", "accuracy", 0L, "accuracy", (table_cells[1] + table_cells[4]) / sum(table_cells)),
  entry("cbpp", "half_distance", 0L, "half_distance", half_distance))

out <- do.call(rbind, rows)
writeLines(c("model,quantity,row,name,value",
             paste(out$model, out$quantity, out$row, paste0("\"", out$name, "\""),
                   sprintf("%.17g", out$value), sep = ",")),
           file.path(data_dir, "glmmpql_r.csv"))
