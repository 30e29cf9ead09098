# Generalized linear model fits that the mixed-model component hands to the generalized linear
# model library: a model without random effects, and the negative binomial pre-fit that
# estimates k for a mixed model.
#
# Packages and functions: R: stats::glm (glm.control(epsilon = 1e-14, maxit = 100)),
# stats::logLik (its "df" attribute the parameter count), stats::AIC, stats::BIC,
# stats::residuals(type = "pearson"), stats::confint.default, stats::vcov, stats::qt,
# stats::df.residual, stats::rnorm, stats::runif,
# stats::rnbinom; MASS (Debian r-cran-mass): MASS::glm.nb, MASS::negative.binomial,
# MASS::theta.ml.
#
# Models:
#   warpbreaks (testdata/warpbreaks.csv; the levels of wool (A, B) and tension (H, L, M) in
#     sorted order, the codes 0, 1, 2 the tests' dictionaries give the texts): breaks ~ wool *
#     tension, Poisson log, fitted with contr.SAS so that the coefficients are the non-aliased
#     columns of the full indicator design (the last level of each factor, B and M, the
#     reference).
#   negbin_ri (testdata/negbin_ri.csv, drawn here after set.seed(53): group 0 ... 11, 6 records
#     each, u_group ~ N(0, 0.5^2), x = runif(-1, 1) rounded to 2 decimals,
#     y ~ NB(size 2, mean exp(0.8 + 0.6 x + u))): MASS::glm.nb(y ~ x), the fixed part of the
#     mixed model y ~ x + (1 | group) without its random intercept. The library's negative
#     binomial has variance mu + k mu^2, so k = 1 / theta.
#
# Output builders/glmmfit/tests/data/component_glm_r.csv: model,quantity,row,name,value, one
# entry per line, row 0-based, names in double quotes, values "%.17g":
#   warpbreaks:
#     m2ll: -2 logLik; bic: BIC(); aicc: AIC() + 2 p (p + 1) / (n - p - 1), p the "df" of
#       logLik (6) and n the records (54); pearson: the sum of squared Pearson residuals.
#     beta: the estimates over the library's 12 parameters (intercept, wool A, wool B, tension
#       H, L, M, then wool by tension with wool varying slowest: A:H, A:L, A:M, B:H, B:L, B:M),
#       0 for the aliased ones; aliased: 1 for them, 0 otherwise; exp_lower, exp_upper: the
#       exponentiated 95% Wald bounds of the non-aliased ones as the library reports them for a
#       fit on behalf of the mixed-model component, with the t quantile at the residual degrees
#       of freedom (qt(0.975, 48)) in place of confint.default()'s normal quantile: exp(b -/+
#       qt(0.975, df.residual) se), se from vcov (checked against the expected information at
#       the fitted means to 1e-10 relative; confint.default's bounds are these with qnorm), no
#       entry for the aliased ones; exp_lower_z, exp_upper_z: exp(confint.default()) itself.
#       Names are the library's parameters.
#   negbin_ri:
#     k: 1 / theta of glm.nb, refined by alternating glm(negative.binomial(theta)) and
#       theta.ml(eps = 1e-15) until theta changes by less than 1e-14 relative (checked to
#       agree with glm.nb's own estimate to 1e-9 relative); glmnb_k: 1 / theta as glm.nb
#       returned it; beta: the coefficients (intercept, x) at k; records: the records.
# Run: Rscript tools/refgen/glmmfit_component_glm.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
suppressMessages(library(MASS))

ctl <- glm.control(epsilon = 1e-14, maxit = 100)
rows <- list()
entry <- function(model, quantity, row, name, value) {
  rows[[length(rows) + 1L]] <<- data.frame(model = model, quantity = quantity, row = row, name = name,
                                           value = value, stringsAsFactors = FALSE)
}

# --- warpbreaks: the library path of a model without random effects -----------------------

wb <- read.csv("testdata/warpbreaks.csv", stringsAsFactors = FALSE)
wb$wool <- factor(wb$wool, levels = c("A", "B"))
wb$tension <- factor(wb$tension, levels = c("H", "L", "M"))
fit <- glm(breaks ~ wool * tension, family = poisson, data = wb, control = ctl,
           contrasts = list(wool = "contr.SAS", tension = "contr.SAS"))
stopifnot(fit$converged)
n <- nrow(wb)
p <- attr(logLik(fit), "df")
stopifnot(p == 6, n == 54)
entry("warpbreaks", "m2ll", 0L, "m2ll", -2 * as.numeric(logLik(fit)))
entry("warpbreaks", "bic", 0L, "bic", BIC(fit))
entry("warpbreaks", "aicc", 0L, "aicc", AIC(fit) + 2 * p * (p + 1) / (n - p - 1))
entry("warpbreaks", "pearson", 0L, "pearson", sum(residuals(fit, type = "pearson")^2))

# The library's parameters and R's names for the non-aliased ones.
library_names <- c("Intercept", "wool=A", "wool=B", "tension=H", "tension=L", "tension=M",
                   "wool=A*tension=H", "wool=A*tension=L", "wool=A*tension=M",
                   "wool=B*tension=H", "wool=B*tension=L", "wool=B*tension=M")
r_names <- c("(Intercept)", "woolA", NA, "tensionH", "tensionL", NA,
             "woolA:tensionH", "woolA:tensionL", NA, NA, NA, NA)
stopifnot(setequal(na.omit(r_names), names(coef(fit))))
se <- sqrt(diag(vcov(fit)))
X <- model.matrix(fit)
se_expected <- sqrt(diag(solve(t(X) %*% (fitted(fit) * X))))
message(sprintf("warpbreaks: vcov against the expected information: %.2g relative", max(abs(se - se_expected) / se_expected)))
stopifnot(all(abs(se - se_expected) <= 1e-10 * se_expected), df.residual(fit) == 48)
z_bounds <- confint.default(fit)
stopifnot(all(abs(z_bounds[, 1] - (coef(fit) - qnorm(0.975) * se)) < 1e-12))
bounds <- exp(cbind(coef(fit) - qt(0.975, df.residual(fit)) * se, coef(fit) + qt(0.975, df.residual(fit)) * se))
for (i in seq_along(library_names)) {
  aliased <- is.na(r_names[i])
  entry("warpbreaks", "beta", i - 1L, library_names[i], if (aliased) 0 else coef(fit)[[r_names[i]]])
  entry("warpbreaks", "aliased", i - 1L, library_names[i], as.numeric(aliased))
  if (!aliased) {
    entry("warpbreaks", "exp_lower", i - 1L, library_names[i], bounds[r_names[i], 1])
    entry("warpbreaks", "exp_upper", i - 1L, library_names[i], bounds[r_names[i], 2])
    entry("warpbreaks", "exp_lower_z", i - 1L, library_names[i], exp(z_bounds[r_names[i], 1]))
    entry("warpbreaks", "exp_upper_z", i - 1L, library_names[i], exp(z_bounds[r_names[i], 2]))
  }
}

# --- negbin_ri: the negative binomial pre-fit ----------------------------------------------

set.seed(53)
n_groups <- 12
per_group <- 6
u <- rnorm(n_groups, 0, 0.5)
group <- rep(seq_len(n_groups) - 1L, each = per_group)
x <- round(runif(n_groups * per_group, -1, 1), 2)
y <- rnbinom(n_groups * per_group, size = 2, mu = exp(0.8 + 0.6 * x + u[group + 1L]))
write.csv(data.frame(group = group, x = sprintf("%.2f", x), y = y), "testdata/negbin_ri.csv",
          row.names = FALSE, quote = FALSE)

# The fit reads the file back, so that it sees exactly the values a test reads.
nb <- read.csv("testdata/negbin_ri.csv")
stopifnot(all(nb$y == y), all(abs(nb$x - x) < 1e-12))
nbfit <- glm.nb(y ~ x, data = nb, control = glm.control(epsilon = 1e-12, maxit = 100))
theta <- nbfit$theta
beta <- coef(nbfit)
converged <- FALSE
for (i in 1:100) {
  g <- glm(y ~ x, family = negative.binomial(theta), data = nb, start = beta, control = ctl)
  beta <- coef(g)
  theta_new <- theta.ml(nb$y, fitted(g), limit = 100, eps = 1e-15)
  change <- abs(theta_new - theta)
  theta <- theta_new
  if (change < 1e-14 * theta) {
    converged <- TRUE
    break
  }
}
stopifnot(converged, abs(1 / theta - 1 / nbfit$theta) < 1e-9 / theta)
entry("negbin_ri", "k", 0L, "k", 1 / theta)
entry("negbin_ri", "glmnb_k", 0L, "k", 1 / nbfit$theta)
entry("negbin_ri", "beta", 0:1, c("Intercept", "x"), unname(beta))
entry("negbin_ri", "records", 0L, "records", nrow(nb))

out <- do.call(rbind, rows)
writeLines(c("model,quantity,row,name,value",
             paste(out$model, out$quantity, out$row, paste0("\"", out$name, "\""),
                   sprintf("%.17g", out$value), sep = ",")),
           "builders/glmmfit/tests/data/component_glm_r.csv")
