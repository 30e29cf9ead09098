# Separated and ordinary binomial fits for the generalized linear model builder: whether
# stats::glm warns "fitted probabilities numerically 0 or 1 occurred" (any fitted mu below
# 10 * .Machine$double.eps or above 1 - 10 * .Machine$double.eps), for the logit, probit and
# complementary log-log links, with the range of the fitted probabilities.
#
# Data sets (the model: intercept + the covariates x1 .. xk of the set):
#   set 0: synthetic, y = [x + 2 z > 5] on 16 rows (complete separation), k = 2;
#   set 1: set 0 with two more rows on the boundary (x 5, z 0) of outcomes 0 and 1
#          (quasi-complete separation), k = 2;
#   set 2: synthetic, y ~ Bernoulli(plogis(-2 + 0.5 x + z)) on 40 rows (overlapping), k = 2;
#   set 3: datasets::mtcars vs ~ mpg, k = 1;
#   set 4: datasets::mtcars am ~ mpg + qsec + wt, k = 3 (separated);
#   set 5: events/trials, 8 groups of 5 trials, events 0 below x = 4.5 and 5 above (complete
#          separation), k = 1;
#   set 6: events/trials, 8 groups, events rising with x (overlapping), k = 1.
#
# Output below builders/genlinfit/tests/data/:
#   gzlsep_data_r.txt "set y trials x1 x2 x3": the records (a 0/1 response with trials 1 for
#     sets 0 to 4, events and trials for sets 5 and 6; NA for a covariate the set lacks);
#   gzlsep_expected_r.txt "set link warns minmu maxmu b0 b1 b2 b3": link 0 logit, 1 probit,
#     2 cloglog; warns 1 when glm (epsilon 1e-15) warned that fitted probabilities are
#     numerically 0 or 1; the coefficients (intercept first, NA past the set's covariates).
#
# Run: Rscript tools/refgen/genlinfit_separation.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
out <- "builders/genlinfit/tests/data/"
fmt <- function(v) ifelse(is.na(v), "NA", sprintf("%.17g", v))

set.seed(165)
x <- round(runif(16, 0, 10), 1)
z <- round(rnorm(16), 2)
s0 <- data.frame(y = as.integer(x + 2 * z > 5), trials = 1, x1 = x, x2 = z, x3 = NA)
s1 <- rbind(s0, data.frame(y = c(0, 1), trials = 1, x1 = 5, x2 = 0, x3 = NA))
x <- round(runif(40, 0, 10), 1)
z <- round(rnorm(40), 2)
s2 <- data.frame(y = rbinom(40, 1, plogis(-2 + 0.5 * x + z)), trials = 1, x1 = x, x2 = z, x3 = NA)
m <- datasets::mtcars
s3 <- data.frame(y = m$vs, trials = 1, x1 = m$mpg, x2 = NA, x3 = NA)
s4 <- data.frame(y = m$am, trials = 1, x1 = m$mpg, x2 = m$qsec, x3 = m$wt)
g <- 1:8
s5 <- data.frame(y = ifelse(g > 4.5, 5, 0), trials = 5, x1 = g, x2 = NA, x3 = NA)
s6 <- data.frame(y = c(0, 1, 1, 2, 3, 3, 4, 5), trials = 5, x1 = g, x2 = NA, x3 = NA)
sets <- list(s0, s1, s2, s3, s4, s5, s6)
ks <- c(2, 2, 2, 1, 3, 1, 1)

lines <- "set y trials x1 x2 x3"
for (i in seq_along(sets)) {
  d <- sets[[i]]
  lines <- c(lines, apply(as.matrix(d), 1, function(r) paste(c(i - 1, fmt(as.numeric(r))), collapse = " ")))
}
writeLines(lines, paste0(out, "gzlsep_data_r.txt"))

expected <- "set link warns minmu maxmu b0 b1 b2 b3"
links <- c("logit", "probit", "cloglog")
for (i in seq_along(sets)) {
  d <- sets[[i]]
  covariates <- paste0("x", seq_len(ks[i]))
  f <- if (all(d$trials == 1)) reformulate(covariates, "y") else reformulate(covariates, "cbind(y, trials - y)")
  for (l in seq_along(links)) {
    warned <- FALSE
    fit <- withCallingHandlers(glm(f, data = d, family = binomial(links[l]),
                 control = glm.control(epsilon = 1e-15, maxit = 1000)),
      warning = function(w) {
        if (grepl("fitted probabilities numerically 0 or 1", conditionMessage(w))) warned <<- TRUE
        invokeRestart("muffleWarning")
      })
    mu <- fitted(fit)
    b <- c(coef(fit), rep(NA, 4))[1:4]
    expected <- c(expected, paste(i - 1, l - 1, as.integer(warned), fmt(min(mu)), fmt(max(mu)),
                                  paste(fmt(b), collapse = " ")))
  }
}
writeLines(expected, paste0(out, "gzlsep_expected_r.txt"))
