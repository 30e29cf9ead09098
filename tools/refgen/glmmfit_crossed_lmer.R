# A small crossed data set from lme4's InstEval and lmer's REML fit of two crossed random
# intercepts, for the whole fit of the mixed-model builder on crossed effects.
#
# Packages and functions: lme4 (Debian r-cran-lme4): the data set InstEval, lme4::lmer (REML,
# refitted with lmerControl(optimizer = "bobyqa", optCtrl = list(rhoend = 1e-12))),
# lme4::REMLcrit, lme4::fixef, lme4::VarCorr, stats::sigma.
#
# The records: the first 1,500 rows of InstEval, of them those of the lecturers (d) with at least
# 5 records there: 524 records, 48 students (s), 80 lecturers; y as a number 1 .. 5.
#
# Outputs (at the root):
#   builders/glmmfit/tests/data/insteval_crossed.csv: s, d (the level labels), y.
#   builders/glmmfit/tests/data/insteval_crossed_lmer_r.csv: quantity,value, one line each:
#     REMLcrit, the intercept, the student variance, the lecturer variance and sigma^2 ("%.17g")
#     of lmer(y ~ 1 + (1 | s) + (1 | d), REML = TRUE).
suppressMessages(library(lme4))
h <- head(InstEval, 1500)
count <- table(h$d)
h <- droplevels(h[h$d %in% names(count)[count >= 5], ])
d <- data.frame(s = as.character(h$s), d = as.character(h$d), y = as.numeric(h$y))
write.csv(d, "builders/glmmfit/tests/data/insteval_crossed.csv", row.names = FALSE, quote = FALSE)
fit <- lmer(y ~ 1 + (1 | s) + (1 | d), data = d, REML = TRUE,
            control = lmerControl(optimizer = "bobyqa", optCtrl = list(rhoend = 1e-12)))
vc <- VarCorr(fit)
out <- data.frame(quantity = c("REMLcrit", "intercept", "var_s", "var_d", "sigma2"),
                  value = sprintf("%.17g", c(REMLcrit(fit), fixef(fit)[[1]], vc$s[1, 1], vc$d[1, 1], sigma(fit)^2)))
write.csv(out, "builders/glmmfit/tests/data/insteval_crossed_lmer_r.csv", row.names = FALSE, quote = FALSE)
