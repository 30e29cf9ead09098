# Reference Wald effect tests for the generalized linear model library (run from the repository
# root). Data: datasets::warpbreaks (54 rows) with an added covariate x = 5 + 3 sin(row).
#
# Writes builders/genlinfit/tests/data/wald_fixture_r.csv: "wool tension x xc breaks", wool coded
# 0 .. 1, tension 0 .. 2 (factor level order), xc a copy of x (an aliased covariate).
# Writes builders/genlinfit/tests/data/wald_expected_r.csv: "fit effect wald df scale", one row per
# tested effect, effects numbered 0 intercept, 1 wool, 2 tension, 3 wool:tension, 4 x; scale is
# the dispersion both sides use.
#   fit 0: Type I, normal identity: df x F of stats::anova(lm(breaks ~ wool + tension +
#          wool:tension + x)) (sequential), and for the intercept n mean(y)^2 / sigma^2.
#   fit 1: Type III, normal identity: t(b) solve(V) b over the effect's coefficients of the
#          contr.sum lm fit, V = vcov(fit) (sigma^2 = the residual mean square).
#   fit 2: corrected model, normal identity: the same over every coefficient but the intercept.
#   fit 3: Type III, stats::glm poisson(log) breaks ~ wool * tension + x, contr.sum, epsilon
#          1e-12, V = vcov(fit) (dispersion 1).
#   fit 4: corrected model of the Poisson fit.
options(digits = 17)
d <- datasets::warpbreaks
d$x <- round(5 + 3 * sin(seq_len(nrow(d))), 6)
out <- data.frame(wool = as.integer(d$wool) - 1, tension = as.integer(d$tension) - 1,
                  x = d$x, xc = d$x, breaks = d$breaks)
write.table(format(out, digits = 17), "builders/genlinfit/tests/data/wald_fixture_r.csv",
            quote = FALSE, row.names = FALSE)

wald <- function(b, v, idx) {
  bb <- b[idx]
  as.numeric(t(bb) %*% solve(v[idx, idx, drop = FALSE]) %*% bb)
}
rows <- list()
add <- function(fit, effect, w, df, scale) {
  rows[[length(rows) + 1]] <<- data.frame(fit = fit, effect = effect, wald = w, df = df, scale = scale)
}

form <- terms(breaks ~ wool + tension + wool:tension + x, keep.order = TRUE)
ls <- lm(form, data = d)
sigma2 <- summary(ls)$sigma^2
a <- anova(ls)
add(0, 0, nrow(d) * mean(d$breaks)^2 / sigma2, 1, sigma2)
for (k in 1:4) add(0, k, a$Df[k] * a$`F value`[k], a$Df[k], sigma2)

sum_contr <- list(wool = "contr.sum", tension = "contr.sum")
groups <- function(fit) {
  asgn <- attr(model.matrix(fit), "assign")
  labels <- attr(terms(fit), "term.labels")
  order <- c("(Intercept)", "wool", "tension", "wool:tension", "x")
  lapply(order, function(lab) if (lab == "(Intercept)") which(asgn == 0) else which(asgn == match(lab, labels)))
}
lsum <- lm(form, data = d, contrasts = sum_contr)
b <- coef(lsum); v <- vcov(lsum)
g <- groups(lsum)
for (k in 0:4) add(1, k, wald(b, v, g[[k + 1]]), length(g[[k + 1]]), sigma2)
add(2, -1, wald(b, v, seq_along(b)[-1]), length(b) - 1, sigma2)

ps <- glm(form, data = d, family = poisson(), contrasts = sum_contr,
          control = glm.control(epsilon = 1e-12, maxit = 100))
b <- coef(ps); v <- vcov(ps)
g <- groups(ps)
for (k in 0:4) add(3, k, wald(b, v, g[[k + 1]]), length(g[[k + 1]]), 1)
add(4, -1, wald(b, v, seq_along(b)[-1]), length(b) - 1, 1)

res <- do.call(rbind, rows)
write.table(format(res, digits = 17), "builders/genlinfit/tests/data/wald_expected_r.csv",
            quote = FALSE, row.names = FALSE)
