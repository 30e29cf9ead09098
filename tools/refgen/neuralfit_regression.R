#!/usr/bin/env Rscript
# Golden file of the neural builder's multivariate sweep regression from R.
#
# builders/neuralfit/tests/data/regression_lm.txt: weighted least squares of mpg and qsec on
# the other nine columns of datasets::mtcars (as in testdata/mtcars.csv) and a tenth regressor
# wt2 that repeats wt exactly, with case weights w = 1 + (row - 1) %% 3:
#     lm(cbind(mpg, qsec) ~ cyl + disp + hp + drat + wt + wt2 + vs + am + gear + carb,
#        weights = w)
# wt2 is aliased: lm reports NA, the sweep leaves it out with coefficient 0. The same model
# is then fitted without weights. Lines:
#     fit weighted|unweighted
#     coef mpg|qsec b0 b1 .. b10      (intercept first, regressor order as above, NA as given)
#     rss mpg|qsec value              (sum of w * residual^2)
#
# Usage: Rscript tools/refgen/neuralfit_regression.R   (from the repository root)

out <- file.path("builders", "neuralfit", "tests", "data", "regression_lm.txt")
g <- function(v) ifelse(is.na(v), "NA", formatC(v, digits = 17, format = "g"))
d <- mtcars
d$wt2 <- d$wt
d$w <- 1 + (seq_len(nrow(d)) - 1) %% 3
con <- file(out, "w")
emit <- function(label, fit, w) {
    writeLines(paste("fit", label), con)
    cf <- coef(fit)
    for (y in c("mpg", "qsec")) {
        writeLines(paste("coef", y, paste(g(cf[, y]), collapse = " ")), con)
        writeLines(paste("rss", y, g(sum(w * residuals(fit)[, y]^2))), con)
    }
}
f <- cbind(mpg, qsec) ~ cyl + disp + hp + drat + wt + wt2 + vs + am + gear + carb
emit("weighted", lm(f, data = d, weights = w), d$w)
emit("unweighted", lm(f, data = d), rep(1, nrow(d)))
close(con)
