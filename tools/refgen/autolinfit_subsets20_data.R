# The 20-predictor data fixture of the best-subsets search of automatic linear modeling:
# testdata/alm_subsets20.csv, 1,000 rows of the columns y, x1 .. x20 (12 significant digits).
#
# Generation (R's default Mersenne-Twister, set.seed(20570)): the predictors are standard
# normal with an AR(1) correlation of 0.6 between neighbours (x_k = 0.6 x_(k-1) + 0.8 z_k),
# so that every predictor is correlated with its neighbours and the sweeps see collinearity;
# y = 2 + 1.0 x1 - 0.8 x4 + 0.6 x7 + 0.25 x10 - 0.2 x13 + 0.15 x16 + 0.12 x19 + e, e standard
# normal: three strong effects, four weak ones and thirteen without effect, so that forward
# stepwise under the corrected AIC keeps more than five and fewer than ten effects (the
# hybrid search's case with a limit of 5).
#
# Package and functions: R (Debian r-base-core): set.seed, rnorm, utils::write.csv.
# Run: Rscript tools/refgen/autolinfit_subsets20_data.R
args <- commandArgs(trailingOnly = FALSE)
here <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
root <- normalizePath(file.path(here, "..", ".."))

set.seed(20570)
n <- 1000
k <- 20
x <- matrix(0, n, k)
x[, 1] <- rnorm(n)
for (j in 2:k) x[, j] <- 0.6 * x[, j - 1] + 0.8 * rnorm(n)
beta <- numeric(k)
beta[c(1, 4, 7, 10, 13, 16, 19)] <- c(1.0, -0.8, 0.6, 0.25, -0.2, 0.15, 0.12)
y <- 2 + drop(x %*% beta) + rnorm(n)
d <- data.frame(y = y, x)
names(d) <- c("y", paste0("x", 1:k))
d[] <- lapply(d, function(v) as.numeric(formatC(v, digits = 12, format = "g")))
write.csv(d, file.path(root, "testdata", "alm_subsets20.csv"), row.names = FALSE)
