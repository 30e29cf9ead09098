# Moment statistics of the observed-target histogram of the mixed-model scoring data pass: the
# frequency-weighted mean and standard deviation of a small positive target, and from them the
# distribution parameters the histogram reports (gamma shape and rate, inverse Gaussian shape,
# negative binomial size r and probability p for a given ancillary k).
#
# Packages and functions: R: stats::weighted.mean, stats::sd of the data expanded by its
# frequency weights (rep), and the parameterisations of stats::dgamma (mean shape/rate,
# variance shape/rate^2), stats::dnbinom (size, prob = size/(size + mu)) and the inverse
# Gaussian (variance mu^3/lambda). The gamma and inverse Gaussian moments are checked against
# numerical integration of the densities (stats::integrate).
#
# Output: builders/glmmfit/tests/data/target_histogram_r.csv (quantity,value).
# Data: y and its frequency weight f are written as the rows "y" and "f" (one row each value).

args <- commandArgs(trailingOnly = TRUE)
root <- if (length(args) >= 1) args[1] else "."
out <- file.path(root, "builders/glmmfit/tests/data/target_histogram_r.csv")

y <- c(1.5, 2.0, 3.25, 4.0, 4.5, 6.0, 7.75, 9.0)
f <- c(2, 1, 3, 1, 2, 1, 1, 2)
k <- 0.4

m <- weighted.mean(y, f)
s <- sd(rep(y, f))
shape <- m^2 / s^2
rate <- m / s^2
lambda <- m^3 / s^2
size <- 1 / k
prob <- size / (size + m)

# The parameters reproduce the moments under R's densities.
gm <- integrate(function(x) x * dgamma(x, shape = shape, rate = rate), 0, Inf, rel.tol = 1e-12)$value
gv <- integrate(function(x) (x - m)^2 * dgamma(x, shape = shape, rate = rate), 0, Inf, rel.tol = 1e-12)$value
stopifnot(abs(gm - m) < 1e-8 * m, abs(gv - s^2) < 1e-8 * s^2)
dig <- function(x) sqrt(lambda / (2 * pi * x^3)) * exp(-lambda * (x - m)^2 / (2 * m^2 * x))
iv <- integrate(function(x) (x - m)^2 * dig(x), 0, Inf, rel.tol = 1e-12)$value
stopifnot(abs(iv - s^2) < 1e-6 * s^2)
nbm <- sum((0:5000) * dnbinom(0:5000, size = size, prob = prob))
stopifnot(abs(nbm - m) < 1e-8 * m)

rows <- data.frame(
    quantity = c(rep("y", length(y)), rep("f", length(f)), "k", "mean", "stdDeviation",
                 "gamma_shape", "gamma_rate", "invgauss_shape", "nb_r", "nb_p"),
    value = c(y, f, k, m, s, shape, rate, lambda, size, prob))
write.csv(transform(rows, value = sprintf("%.17g", value)), out, row.names = FALSE, quote = FALSE)
