# References for the inference of the selected model (ALMInference): ordinary and weighted
# least squares of mpg ~ cyl + gear + disp + hp + wt on testdata/mtcars.csv, cyl and gear as
# factors.
#
# Package and function: R (Debian r-base-core) stats::lm, summary.lm, confint, drop1(test = "F"),
# deviance; emmeans::emmeans.
#
# The design codes a factor with one indicator per level and leaves the last level redundant,
# so the factors here use contr.SAS (the last level is the reference) and the parameters line
# up: (Intercept), cyl4, cyl6, gear3, gear4, disp, hp, wt.
#
# Two fits:
#   plain:    every row once, no weights.
#   weighted: row i (1-based) with frequency weight f = (i - 1) %% 3 + 1, replicated f times with
#             rep(), and regression weight r = 1 + ((i - 1) %% 4) / 4 in lm's weights.
#
# Output: builders/autolinfit/tests/data/inference_r.txt, one labelled line per
# item, "<fit>_<item> v1 v2 ..." with 17 significant digits:
#   coef, se, t, p               summary(lm)'s table, non-redundant parameters in design order
#   ci90_lower ... ci95_upper    confint(level = 0.90 / 0.95)
#   n, rank, sse, sst            rows after replication, rank, deviance, weighted total SS
#   aic, sbc, aicc               n log(SSE/n) + 2p, + p log(n), + 2pn/(n - p - 1)
#   t3_<term> df1 ss f sig       drop1(test = "F") per term; the intercept's from its t (F = t^2)
#   df2                          the residual degrees of freedom
#   emm_cyl, emm_gear            emmeans over the factor's levels (equal weights over the other
#                                factor), covariates at their means weighted by f * r (the
#                                weighting of the design's factor tables)
#   emm_<cov>_at                 the covariate's minimum and maximum over the rows
#   emm_<cov>                    emmeans at those two values, the other covariates at their means
#   inter_emm_cyl                emmeans of cyl in mpg ~ cyl:am (unweighted, am a factor),
#                                equal weights over am
args <- commandArgs(trailingOnly = FALSE)
here <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
root <- normalizePath(file.path(here, "..", ".."))
suppressMessages(library(emmeans))

d <- read.csv(file.path(root, "testdata", "mtcars.csv"), stringsAsFactors = FALSE)
d$cyl <- factor(d$cyl)
d$gear <- factor(d$gear)
contrasts(d$cyl) <- contr.SAS(3)
contrasts(d$gear) <- contr.SAS(3)
i <- seq_len(nrow(d))
d$f <- (i - 1) %% 3 + 1
d$r <- 1 + ((i - 1) %% 4) / 4

out <- character()
put <- function(label, v) {
  out <<- c(out, paste(label, paste(trimws(formatC(v, digits = 17, format = "g")), collapse = " ")))
}

fits <- list(plain = list(data = d, w = rep(1, nrow(d)), cw = rep(1, nrow(d))),
             weighted = list(data = d[rep(i, d$f), ], w = d$r[rep(i, d$f)], cw = d$f * d$r))
for (name in names(fits)) {
  dd <- fits[[name]]$data
  dd$w <- fits[[name]]$w
  fit <- lm(mpg ~ cyl + gear + disp + hp + wt, data = dd, weights = w)
  s <- summary(fit)$coefficients
  put(paste0(name, "_coef"), s[, 1])
  put(paste0(name, "_se"), s[, 2])
  put(paste0(name, "_t"), s[, 3])
  put(paste0(name, "_p"), s[, 4])
  for (level in c(90, 95)) {
    ci <- confint(fit, level = level / 100)
    put(paste0(name, "_ci", level, "_lower"), ci[, 1])
    put(paste0(name, "_ci", level, "_upper"), ci[, 2])
  }
  n <- nrow(dd)
  p <- fit$rank
  sse <- deviance(fit)
  ybar <- weighted.mean(dd$mpg, dd$w)
  put(paste0(name, "_n"), n)
  put(paste0(name, "_rank"), p)
  put(paste0(name, "_sse"), sse)
  put(paste0(name, "_sst"), sum(dd$w * (dd$mpg - ybar)^2))
  ll <- n * log(sse / n)
  put(paste0(name, "_aic"), ll + 2 * p)
  put(paste0(name, "_sbc"), ll + p * log(n))
  put(paste0(name, "_aicc"), ll + 2 * p * n / (n - p - 1))
  put(paste0(name, "_df2"), fit$df.residual)
  t0 <- s[1, 3]
  put(paste0(name, "_t3_Intercept"), c(1, t0^2 * sse / fit$df.residual, t0^2, s[1, 4]))
  d1 <- drop1(fit, test = "F")
  for (term in c("cyl", "gear", "disp", "hp", "wt"))
    put(paste0(name, "_t3_", term), c(d1[term, "Df"], d1[term, "Sum of Sq"], d1[term, "F value"],
                                      d1[term, "Pr(>F)"]))
  cw <- fits[[name]]$cw
  at <- list(disp = weighted.mean(d$disp, cw), hp = weighted.mean(d$hp, cw), wt = weighted.mean(d$wt, cw))
  for (factor in c("cyl", "gear"))
    put(paste0(name, "_emm_", factor), summary(emmeans(fit, factor, at = at))$emmean)
  for (cov in c("disp", "hp", "wt")) {
    a <- at
    a[[cov]] <- range(d[[cov]])
    put(paste0(name, "_emm_", cov, "_at"), a[[cov]])
    put(paste0(name, "_emm_", cov), summary(emmeans(fit, cov, at = a))$emmean)
  }
}
# The cyl-by-am interaction alone (every cell observed).
d$am <- factor(d$am)
fit <- lm(mpg ~ cyl:am, data = d)
put("inter_emm_cyl", summary(emmeans(fit, "cyl"))$emmean)
writeLines(out, file.path(root, "builders", "autolinfit", "tests", "data", "inference_r.txt"))
