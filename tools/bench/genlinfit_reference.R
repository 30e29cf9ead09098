# R side of bench/genlinfit_fit_bench: fits the benchmark's data with glm.fit (Poisson log and
# binomial logit, the design matrix built beforehand) and prints the elapsed and processor seconds
# and the log-likelihood of each fit, one "key: value" line each.
# Usage: Rscript tools/bench/genlinfit_reference.R <data file> <rows> <columns>
# The data file holds rows x columns doubles, row by row, in the machine's byte order: the count,
# the 0/1 response, then the covariates. Needs r-base-core (Debian package).
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 3) stop("usage: genlinfit_reference.R <file> <rows> <columns>")
n <- as.integer(args[2]); k <- as.integer(args[3])
cat(sprintf("R: %s\n", R.version.string))
con <- file(args[1], "rb")
m <- matrix(readBin(con, "double", n * k), nrow = n, ncol = k, byrow = TRUE)
close(con)
x <- cbind(1, m[, -(1:2)])
count <- m[, 1]
b <- m[, 2]
rm(m)
timed <- function(expr) {
  t <- system.time(fit <- expr)
  list(t = t[["elapsed"]], cpu = t[["user.self"]] + t[["sys.self"]], fit = fit)
}
p <- timed(glm.fit(x, count, family = poisson()))
cat(sprintf("poisson seconds: %.6f\n", p$t))
cat(sprintf("poisson processor seconds: %.6f\n", p$cpu))
cat(sprintf("poisson loglik: %.17g\n", p$fit$rank - p$fit$aic / 2))
l <- timed(glm.fit(x, b, family = binomial()))
cat(sprintf("logit seconds: %.6f\n", l$t))
cat(sprintf("logit processor seconds: %.6f\n", l$cpu))
cat(sprintf("logit loglik: %.17g\n", l$fit$rank - l$fit$aic / 2))
