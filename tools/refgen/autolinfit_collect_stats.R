# Reference values for the statistics of candidate linear models of automatic linear modeling,
# fitted to testdata/mtcars.csv (written by autolinfit_mtcars.R).
#
# Package and functions: R (Debian r-base-core): stats::lm with cyl and gear as factors,
# stats::anova (the model's analysis of variance and the F test of two nested models),
# summary.lm (R-square, adjusted R-square, F statistic), stats::extractAIC with k = 2 (AIC) and
# k = log(n) (SBC), stats::pf upper tails.
#
# Models (name: formula):
#   full:       mpg ~ factor(cyl) + factor(gear) + disp + hp + wt
#   nogear:     mpg ~ factor(cyl) + disp + hp + wt
#   reduced:    mpg ~ factor(cyl) + wt
#   hpwt:       mpg ~ hp + wt
#   cylhpwt:    mpg ~ factor(cyl) + hp + wt
#   gearhpwt:   mpg ~ factor(gear) + hp + wt
#   intercept:  mpg ~ 1
#   noint_wt:   mpg ~ 0 + wt
#   noint_cylwt: mpg ~ 0 + factor(cyl) + wt
# Per model the quantities n (records), p (estimated coefficients, the intercept included),
# sst, total_df, sse, res_df, ssr, reg_df, reg_ms, res_ms, f, f_sig, r2, adj_r2, aic, sbc.
# Without an intercept the total sum of squares is the uncentred sum of squares, as summary.lm
# takes it. Where a model has no regression degrees of freedom (intercept) the regression
# quantities are NA.
# Nested pairs (name: smaller/larger): the F test of anova(smaller, larger) as
# change_f, change_df1 (its Df), change_df2 (the larger model's residual df), change_sig, and
# r2_change = R-square(larger) - R-square(smaller).
#
# Output: builders/autolinfit/tests/data/collect_stats_r.csv, columns model,quantity,value,
# 17 significant digits.
# Run: Rscript tools/refgen/autolinfit_collect_stats.R
args <- commandArgs(trailingOnly = FALSE)
here <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
root <- normalizePath(file.path(here, "..", ".."))

d <- read.csv(file.path(root, "testdata", "mtcars.csv"), stringsAsFactors = FALSE)
d$fcyl <- factor(d$cyl)
d$fgear <- factor(d$gear)

models <- list(
  full = mpg ~ fcyl + fgear + disp + hp + wt,
  nogear = mpg ~ fcyl + disp + hp + wt,
  reduced = mpg ~ fcyl + wt,
  hpwt = mpg ~ hp + wt,
  cylhpwt = mpg ~ fcyl + hp + wt,
  gearhpwt = mpg ~ fgear + hp + wt,
  intercept = mpg ~ 1,
  noint_wt = mpg ~ 0 + wt,
  noint_cylwt = mpg ~ 0 + fcyl + wt
)
fits <- lapply(models, lm, data = d)

rows <- list()
add <- function(model, quantity, value) {
  rows[[length(rows) + 1]] <<- data.frame(model = model, quantity = quantity,
                                          value = if (is.na(value)) "" else trimws(formatC(as.numeric(value), digits = 17, format = "g")),
                                          stringsAsFactors = FALSE)
}

for (name in names(fits)) {
  fit <- fits[[name]]
  n <- nobs(fit)
  p <- fit$rank
  intercept <- attr(terms(fit), "intercept")
  y <- d$mpg
  sse <- sum(residuals(fit)^2)
  sst <- if (intercept == 1) sum((y - mean(y))^2) else sum(y^2)
  stopifnot(abs(sum(anova(fit)[["Sum Sq"]]) - sst) < 1e-9 * sst)
  s <- summary(fit)
  add(name, "n", n)
  add(name, "p", p)
  add(name, "sst", sst)
  add(name, "total_df", n - intercept)
  add(name, "sse", sse)
  add(name, "res_df", fit$df.residual)
  add(name, "ssr", sst - sse)
  add(name, "reg_df", p - intercept)
  add(name, "res_ms", sse / fit$df.residual)
  if (p - intercept > 0) {
    fs <- s$fstatistic
    add(name, "reg_ms", (sst - sse) / (p - intercept))
    add(name, "f", fs[["value"]])
    add(name, "f_sig", pf(fs[["value"]], fs[["numdf"]], fs[["dendf"]], lower.tail = FALSE))
  } else {
    add(name, "reg_ms", NA)
    add(name, "f", NA)
    add(name, "f_sig", NA)
  }
  add(name, "r2", s$r.squared)
  add(name, "adj_r2", s$adj.r.squared)
  add(name, "aic", extractAIC(fit, k = 2)[2])
  add(name, "sbc", extractAIC(fit, k = log(n))[2])
}

pairs <- list(
  hpwt_cylhpwt = c("hpwt", "cylhpwt"),
  nogear_full = c("nogear", "full"),
  reduced_full = c("reduced", "full"),
  noint_wt_cylwt = c("noint_wt", "noint_cylwt")
)
for (name in names(pairs)) {
  small <- fits[[pairs[[name]][1]]]
  large <- fits[[pairs[[name]][2]]]
  a <- anova(small, large)
  add(name, "change_f", a$F[2])
  add(name, "change_df1", a$Df[2])
  add(name, "change_df2", a$Res.Df[2])
  add(name, "change_sig", a[["Pr(>F)"]][2])
  add(name, "r2_change", summary(large)$r.squared - summary(small)$r.squared)
}

out <- do.call(rbind, rows)
write.csv(out, file.path(root, "builders", "autolinfit", "tests", "data", "collect_stats_r.csv"),
          row.names = FALSE, quote = c(1, 2), na = "")
