# Expected output of the mixed-model demo (examples/glmm_demo on testdata/sleepstudy.csv with
# testdata/settings/glmm_sleepstudy_demo.xml): Reaction ~ Days + (Days | Subject), REML,
# Satterthwaite degrees of freedom.
#
# Packages and functions: lmerTest (Debian r-cran-lmertest): lmerTest::lmer (REML; bobyqa with
# rhoend = 1e-12), summary() (estimates, standard errors, Satterthwaite df, t values, p values);
# lme4: VarCorr, REMLcrit.
#
# The information criteria follow the library's convention for the restricted likelihood (not
# lme4's): with N = n - rank(X) and d = the number of covariance parameters (the three of the
# unstructured G and the residual variance), AIC = -2 l_R + 2d and BIC = -2 l_R + d log N.
# The covariance parameters are in the library's order: G of one subject packed row by row, then
# the residual variance.
#
# Output: examples/glmm_demo_sleepstudy_expected.txt (at the root), one regular expression per
# line that the demo's output must match (examples/CheckOutput.cmake); every number printed to 4
# significant digits ("%.4g"), as the demo prints them.
suppressPackageStartupMessages(library(lmerTest))

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})

d <- read.csv("testdata/sleepstudy.csv")
d$Subject <- factor(d$Subject, levels = sort(unique(d$Subject)))
fit <- lmerTest::lmer(Reaction ~ Days + (Days | Subject), data = d, REML = TRUE,
                      control = lmerControl(optimizer = "bobyqa", optCtrl = list(rhoend = 1e-12)))

g4 <- function(x) sprintf("%.4g", x)
# The number as a regular expression: the dot and the sign of an exponent escaped.
rx <- function(x) gsub("+", "\\+", gsub(".", "\\.", g4(x), fixed = TRUE), fixed = TRUE)

co <- summary(fit)$coefficients
labels <- c("(Intercept)" = "Intercept", "Days" = "Days")
lines <- sprintf("%d records read", nrow(d))
for (i in seq_len(nrow(co))) {
  lines <- c(lines, paste(labels[[rownames(co)[i]]], rx(co[i, "Estimate"]), rx(co[i, "Std. Error"]),
                          rx(co[i, "df"]), rx(co[i, "t value"]), rx(co[i, "Pr(>|t|)"]), sep = " +"))
}

vc <- VarCorr(fit)$Subject
sigma2 <- sigma(fit)^2
theta <- c(vc[1, 1], vc[2, 1], vc[2, 2], sigma2)
names(theta) <- c("Subject UN\\(1,1\\)", "Subject UN\\(2,1\\)", "Subject UN\\(2,2\\)", "Residual")
for (k in seq_along(theta)) lines <- c(lines, paste(names(theta)[k], rx(theta[[k]]), sep = " +"))

m2l <- REMLcrit(fit)
N <- nrow(d) - ncol(model.matrix(fit))
dcov <- length(theta)
lines <- c(lines,
           paste("-2 restricted log-likelihood", rx(m2l), sep = " +"),
           paste("AIC", rx(m2l + 2 * dcov), sep = " +"),
           paste("BIC", rx(m2l + dcov * log(N)), sep = " +"))
writeLines(lines, "examples/glmm_demo_sleepstudy_expected.txt")
