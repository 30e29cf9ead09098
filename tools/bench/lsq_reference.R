# R side of bench/regression_fit_bench: fits the benchmark's data with lm.fit, lm and
# nnet::multinom and prints the elapsed seconds of each fit and multinom's log-likelihood, one
# "key: value" line each.
# Usage: Rscript tools/bench/lsq_reference.R <data file> <rows> <columns>
# The data file holds rows x columns doubles, row by row, in the machine's byte order:
# continuous dependent, categorical dependent (0..2), factor 1 (0..3), factor 2 (0..4),
# then the covariates. Needs r-base-core and, for multinom, r-cran-nnet (Debian packages).
#
# What is timed: lm.fit gets the model matrix built beforehand (model.matrix: intercept,
# treatment-coded factor levels, covariates); lm and multinom start from the data frame with the
# factors already made and build their model frame and matrix inside the timer, as our fits
# expand the records themselves.
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 3) stop("usage: lsq_reference.R <file> <rows> <columns>")
n <- as.integer(args[2]); k <- as.integer(args[3])
cat(sprintf("R: %s\n", R.version.string))
blas <- extSoftVersion()[["BLAS"]]
cat(sprintf("R BLAS: %s\n", if (nzchar(blas)) normalizePath(blas) else "R's internal BLAS"))

con <- file(args[1], "rb")
m <- matrix(readBin(con, "double", n * k), nrow = n, ncol = k, byrow = TRUE)
close(con)
d <- data.frame(m[, -(1:4)])
d$f1 <- factor(m[, 3]); d$f2 <- factor(m[, 4])
y <- m[, 1]
ycat <- factor(m[, 2])
rm(m)

x <- model.matrix(~ ., d)
# The quick fits are timed three times and the median is reported, as the benchmark does for
# its own fits: one run on a shared machine can be slowed by other work.
median_time <- function(f) median(sapply(1:3, function(i) system.time(f())[["elapsed"]]))
t_lm <- median_time(function() lm.fit(x, y))
cat(sprintf("lm.fit seconds: %.3f\n", t_lm))
rm(x)
dl <- d; dl$y <- y
t_lmf <- median_time(function() lm(y ~ ., data = dl))
cat(sprintf("lm seconds: %.3f\n", t_lmf))
rm(dl)

if (!requireNamespace("nnet", quietly = TRUE)) {
  cat("skipped: multinom (the R package nnet is not installed; Debian r-cran-nnet)\n")
} else {
  d$ycat <- ycat
  t_mn <- system.time(mfit <- nnet::multinom(ycat ~ ., data = d, maxit = 200, trace = FALSE,
                                             MaxNWts = 10000))[["elapsed"]]
  cat(sprintf("multinom seconds: %.3f\n", t_mn))
  cat(sprintf("multinom loglik: %.6f\n", as.numeric(logLik(mfit))))
  cat(sprintf("multinom converged: %s\n", if (mfit$convergence == 0) "yes" else "no (maxit reached)"))
}
