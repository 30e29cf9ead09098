# Estimated marginal means and the G matrix of two linear mixed models at lme4's REML optima,
# for the checks of the mixed-model output statistics: the grand mean, the means of a factor's
# levels with the covariates at their means, and the random-effect covariance of one subject.
#
# Packages and functions: lme4 (Debian r-cran-lme4): lmer (REML; bobyqa with rhoend = 1e-12, as
# glmmfit_lmer_optimum.R fits), fixef, vcov, VarCorr; R: stats::qt, model.matrix.
#
# Reads testdata/sleepstudy.csv and Orthodont.csv; Subject and Sex are levelled in sorted order
# of their texts (Female before Male).
#
# Models (REML):
#   sleepstudy: Reaction ~ Days + (Days | Subject)
#   Orthodont:  distance ~ Sex + age + (age | Subject)
#
# A marginal mean is L beta with L the row of the design at the cell, each covariate at its mean
# over the records and each factor the model has but the cell does not fix averaged with equal
# weights over its levels; its standard error sqrt(L vcov L'), its bounds mean -+ qt(0.975, df)
# se with the residual df = n - rank(X).
#
# Output: builders/glmmfit/tests/data/glmm_output_stats_r.csv (at the root):
#   model,quantity,row,value, one entry per line; row 0-based; values "%.17g". Quantities:
#     grand_mean, grand_se, grand_lower, grand_upper, df: the grand mean (row 0);
#     sex_mean, sex_se, sex_lower, sex_upper: Orthodont's mean per Sex level (row 0 Female,
#       1 Male) at the mean age;
#     g: the random-effect covariance of one subject (VarCorr), packed row by row over the lower
#       triangle (intercept, then the slope).
#
# Checks (stopifnot) before writing: sleepstudy's grand mean equals mean(Reaction) to 1e-10
# relative (a balanced design); Orthodont's Sex means average to its grand mean to 1e-10.
# Run: Rscript tools/refgen/glmmfit_output_stats.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
suppressMessages(library(lme4))

sorted_factor <- function(f) factor(as.character(f), levels = sort(unique(as.character(f))))
control <- lmerControl(optimizer = "bobyqa", optCtrl = list(rhoend = 1e-12, maxfun = 1e5))

out <- character(0)
put <- function(model, quantity, values) {
  for (i in seq_along(values))
    out <<- c(out, sprintf("%s,%s,%d,%.17g", model, quantity, i - 1L, values[i]))
}

mean_stats <- function(fit, l, df) {
  est <- drop(l %*% fixef(fit))
  se <- sqrt(drop(diag(l %*% as.matrix(vcov(fit)) %*% t(l))))
  q <- qt(0.975, df)
  list(mean = est, se = se, lower = est - q * se, upper = est + q * se)
}

packed_g <- function(fit) {
  g <- as.matrix(VarCorr(fit)$Subject)
  g[lower.tri(g, diag = TRUE)][order(row(g)[lower.tri(g, diag = TRUE)])]
}

# sleepstudy
sleep <- read.csv("testdata/sleepstudy.csv")
sleep$Subject <- sorted_factor(sleep$Subject)
fit <- lmer(Reaction ~ Days + (Days | Subject), data = sleep, REML = TRUE, control = control)
df <- nrow(sleep) - qr(model.matrix(fit))$rank
grand <- mean_stats(fit, matrix(c(1, mean(sleep$Days)), nrow = 1), df)
stopifnot(abs(grand$mean - mean(sleep$Reaction)) <= 1e-10 * abs(grand$mean))
put("sleepstudy", "grand_mean", grand$mean)
put("sleepstudy", "grand_se", grand$se)
put("sleepstudy", "grand_lower", grand$lower)
put("sleepstudy", "grand_upper", grand$upper)
put("sleepstudy", "df", df)
put("sleepstudy", "g", packed_g(fit))

# Orthodont: columns of fixef (Intercept), SexMale, age under the default treatment coding.
orth <- read.csv("testdata/Orthodont.csv")
orth$Subject <- sorted_factor(orth$Subject)
orth$Sex <- sorted_factor(orth$Sex)
fit <- lmer(distance ~ Sex + age + (age | Subject), data = orth, REML = TRUE, control = control)
df <- nrow(orth) - qr(model.matrix(fit))$rank
age <- mean(orth$age)
grand <- mean_stats(fit, matrix(c(1, 0.5, age), nrow = 1), df)
sex <- mean_stats(fit, rbind(c(1, 0, age), c(1, 1, age)), df)
stopifnot(abs(mean(sex$mean) - grand$mean) <= 1e-10 * abs(grand$mean))
put("Orthodont", "grand_mean", grand$mean)
put("Orthodont", "grand_se", grand$se)
put("Orthodont", "grand_lower", grand$lower)
put("Orthodont", "grand_upper", grand$upper)
put("Orthodont", "df", df)
put("Orthodont", "sex_mean", sex$mean)
put("Orthodont", "sex_se", sex$se)
put("Orthodont", "sex_lower", sex$lower)
put("Orthodont", "sex_upper", sex$upper)
put("Orthodont", "g", packed_g(fit))

writeLines(c("model,quantity,row,value", out), "builders/glmmfit/tests/data/glmm_output_stats_r.csv")
