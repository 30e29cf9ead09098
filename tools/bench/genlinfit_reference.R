# R side of bench/genlinfit_fit_bench: fits the benchmark's data with glm.fit (Poisson log and
# binomial logit, the design matrix built beforehand) and prints the elapsed and processor seconds
# (each the median of the repeats) and the log-likelihood of each fit, one "key: value" line each.
# Usage: Rscript tools/bench/genlinfit_reference.R <data file> <rows> <columns> <repeats>
# The data file holds rows x columns doubles, row by row, in the machine's byte order: the count,
# the 0/1 response, then the covariates. Needs r-base-core (Debian package).
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 4) stop("usage: genlinfit_reference.R <file> <rows> <columns> <repeats>")
n <- as.integer(args[2]); k <- as.integer(args[3]); repeats <- max(1L, as.integer(args[4]))
cat(sprintf("R: %s\n", R.version.string))
con <- file(args[1], "rb")
m <- matrix(readBin(con, "double", n * k), nrow = n, ncol = k, byrow = TRUE)
close(con)
x <- cbind(1, m[, -(1:2)])
count <- m[, 1]
b <- m[, 2]
rm(m)
middle <- function(v) sort(v)[(length(v) + 1) %/% 2]  # the median of an odd count, the upper middle of an even
timed <- function(f) {
  seconds <- numeric(repeats)
  processor <- numeric(repeats)
  for (i in seq_len(repeats)) {
    t <- system.time(fit <- f())
    seconds[i] <- t[["elapsed"]]
    processor[i] <- t[["user.self"]] + t[["sys.self"]]
  }
  list(t = middle(seconds), cpu = middle(processor), fit = fit)
}
p <- timed(function() glm.fit(x, count, family = poisson()))
cat(sprintf("poisson seconds: %.6f\n", p$t))
cat(sprintf("poisson processor seconds: %.6f\n", p$cpu))
cat(sprintf("poisson loglik: %.17g\n", p$fit$rank - p$fit$aic / 2))
l <- timed(function() glm.fit(x, b, family = binomial()))
cat(sprintf("logit seconds: %.6f\n", l$t))
cat(sprintf("logit processor seconds: %.6f\n", l$cpu))
cat(sprintf("logit loglik: %.17g\n", l$fit$rank - l$fit$aic / 2))
