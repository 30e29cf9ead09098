# Prints the reference numbers that the GZLM part of the regression example's test
# (examples/CMakeLists.txt) looks for in its output on testdata/warpbreaks.csv:
#  - stats::glm(breaks ~ wool * tension, family = poisson) with contr.SAS (the last level the
#    reference, as the library aliases the last category): estimates and standard errors;
#  - Type III Wald chi-squares t(b) solve(V) b of each term under contr.sum (the same
#    hypotheses as the library's Type III tests), with df and p;
#  - the goodness-of-fit table: deviance, Pearson chi-square, df, the full log-likelihood,
#    AIC, AICC, BIC and CAIC;
#  - the fitted means of records 1, 19 and 37 (the records the example prints of its round trip).
# Run: Rscript tools/refgen/warpbreaks_demo_reference.R (writes no file)
local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
d <- read.csv("testdata/warpbreaks.csv", stringsAsFactors = FALSE)
d$wool <- factor(d$wool, levels = c("A", "B"))
d$tension <- factor(d$tension, levels = c("L", "M", "H"))
ctl <- glm.control(epsilon = 1e-12, maxit = 100)
f <- glm(breaks ~ wool * tension, family = poisson, data = d, control = ctl,
         contrasts = list(wool = "contr.SAS", tension = "contr.SAS"))
cat("Estimates and standard errors (contr.SAS):\n")
print(round(summary(f)$coefficients[, 1:2], 6))
cat("Wald chi-squares:\n")
print(round(summary(f)$coefficients[, 3]^2, 6))

g <- glm(breaks ~ wool * tension, family = poisson, data = d, control = ctl,
         contrasts = list(wool = "contr.sum", tension = "contr.sum"))
b <- coef(g)
V <- vcov(g)
asg <- attr(model.matrix(g), "assign")
cat("Type III Wald tests:\n")
for (t in 0:3) {
  i <- which(asg == t)
  w <- drop(t(b[i]) %*% solve(V[i, i, drop = FALSE], b[i]))
  cat(sprintf("%-14s %.6f %d %.3g\n", c("(Intercept)", attr(terms(g), "term.labels"))[t + 1], w,
              length(i), pchisq(w, length(i), lower.tail = FALSE)))
}

n <- nrow(d)
k <- length(b)
ll <- as.numeric(logLik(f))
mu <- fitted(f)
cat("Goodness of fit:\n")
cat(sprintf("deviance %.6f df %d value/df %.6f\n", deviance(f), df.residual(f), deviance(f) / df.residual(f)))
pearson <- sum((d$breaks - mu)^2 / mu)
cat(sprintf("Pearson %.6f value/df %.6f\n", pearson, pearson / df.residual(f)))
cat(sprintf("log-likelihood %.6f\n", ll))
cat(sprintf("AIC %.6f AICC %.6f BIC %.6f CAIC %.6f\n", -2 * ll + 2 * k, -2 * ll + 2 * k * n / (n - k - 1),
            -2 * ll + k * log(n), -2 * ll + k * (log(n) + 1)))
cat("Fitted means of records 1, 19 and 37:\n")
r <- c(1, 19, 37)
cat(sprintf("%d %.6f\n", r, fitted(f)[r]), sep = "")
