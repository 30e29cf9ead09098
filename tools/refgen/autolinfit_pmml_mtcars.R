# Reference fits of the automatic linear modeling PMML writer's tests: four linear models of
# mtcars fitted by least squares, with the coefficients in the coding of lsqcore's design
# (one indicator column per observed level, levels in ascending order, the last level of a
# factor redundant once an intercept or an earlier factor spans it), the analysis of variance,
# the fit statistics and the predictions of every record.
#
# Package and functions: R (Debian r-base-core): stats::lm, stats::contr.SAS, stats::anova,
# stats::predict, stats::AIC, stats::pf, base::summary.
#
# Reads testdata/mtcars.csv. Writes builders/autolinfit/tests/data/alm_pmml_mtcars_r.txt, one
# record per line, blank-separated, numbers with 17 significant digits:
#   model <id> <formula without blanks>
#   coef <id> <parameter> <estimate> <estimable 1, redundant 0 with estimate 0>
#   anova <id> modelSS modelDF modelMS F sig errorSS errorDF errorMS totalSS totalDF
#     (with an intercept the corrected sums; without one the uncorrected sums, as summary.lm)
#   fit <id> r2 adjr2 AIC AICc   (AIC of stats::AIC, k = rank + 1 for the variance;
#     AICc = AIC + 2k(k + 1)/(n - k - 1))
#   pred <id> <row from 0> <predict(fit)>
#   mean <variable> <mean over the 32 records>
# Models: 0 mpg ~ cyl + gear + disp + hp + wt; 1 the same without intercept;
#         2 mpg ~ disp + hp + wt; 3 the same without intercept. cyl and gear are factors.
args <- commandArgs(trailingOnly = FALSE)
here <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
root <- normalizePath(file.path(here, "..", ".."))

d <- read.csv(file.path(root, "testdata", "mtcars.csv"), stringsAsFactors = FALSE)
d$cyl <- factor(d$cyl, levels = sort(unique(d$cyl)))
d$gear <- factor(d$gear, levels = sort(unique(d$gear)))
# The last level is the reference: the dropped column is the last indicator.
contrasts(d$cyl) <- contr.SAS(nlevels(d$cyl))
contrasts(d$gear) <- contr.SAS(nlevels(d$gear))

fmt <- function(x) trimws(formatC(x, digits = 17, format = "g"))
out <- character(0)
emit <- function(...) out <<- c(out, paste(...))

models <- list(
  list(f = mpg ~ cyl + gear + disp + hp + wt, intercept = TRUE, factors = c("cyl", "gear")),
  list(f = mpg ~ 0 + cyl + gear + disp + hp + wt, intercept = FALSE, factors = c("cyl", "gear")),
  list(f = mpg ~ disp + hp + wt, intercept = TRUE, factors = character(0)),
  list(f = mpg ~ 0 + disp + hp + wt, intercept = FALSE, factors = character(0)))
covariates <- c("disp", "hp", "wt")

for (id in seq_along(models) - 1) {
  m <- models[[id + 1]]
  fit <- lm(m$f, data = d)
  b <- coef(fit)
  emit("model", id, gsub(" ", "", paste(deparse(m$f), collapse = "")))
  # Parameters in the design's order: intercept, the levels of each factor, the covariates.
  est <- numeric(0)
  ok <- integer(0)
  if (m$intercept) {
    est <- c(est, b[["(Intercept)"]]); ok <- c(ok, 1L)
  }
  first <- TRUE
  for (f in m$factors) {
    lev <- levels(d[[f]])
    for (k in seq_along(lev)) {
      # Without an intercept the first factor gets every level; otherwise the last level is
      # the reference of contr.SAS and has no coefficient.
      name <- if (!m$intercept && first) paste0(f, lev[k]) else paste0(f, k)
      if (name %in% names(b) && !is.na(b[[name]])) {
        est <- c(est, b[[name]]); ok <- c(ok, 1L)
      } else {
        est <- c(est, 0); ok <- c(ok, 0L)
      }
    }
    first <- FALSE
  }
  for (v in covariates) {
    est <- c(est, b[[v]]); ok <- c(ok, 1L)
  }
  stopifnot(sum(ok) == fit$rank)
  for (p in seq_along(est)) emit("coef", id, p - 1, fmt(est[p]), ok[p])

  s <- summary(fit)
  y <- d$mpg
  n <- length(y)
  rss <- sum(residuals(fit)^2)
  if (m$intercept) {
    tss <- sum((y - mean(y))^2); tdf <- n - 1; mdf <- fit$rank - 1
  } else {
    tss <- sum(y^2); tdf <- n; mdf <- fit$rank
  }
  mss <- tss - rss
  edf <- fit$df.residual
  Fv <- s$fstatistic[["value"]]
  stopifnot(abs(Fv - (mss / mdf) / (rss / edf)) < 1e-9 * Fv)
  sig <- pf(Fv, mdf, edf, lower.tail = FALSE)
  emit("anova", id, fmt(mss), mdf, fmt(mss / mdf), fmt(Fv), fmt(sig), fmt(rss), edf, fmt(rss / edf),
       fmt(tss), tdf)
  k <- fit$rank + 1
  aic <- AIC(fit)
  emit("fit", id, fmt(s$r.squared), fmt(s$adj.r.squared), fmt(aic), fmt(aic + 2 * k * (k + 1) / (n - k - 1)))
  pr <- predict(fit)
  for (r in seq_along(pr)) emit("pred", id, r - 1, fmt(pr[[r]]))
}
for (v in covariates) emit("mean", v, fmt(mean(d[[v]])))

writeLines(out, file.path(root, "builders", "autolinfit", "tests", "data", "alm_pmml_mtcars_r.txt"))
