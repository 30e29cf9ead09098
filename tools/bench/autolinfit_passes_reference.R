# R side of bench/autolinfit_passes_bench: the cross-products of the benchmark's design matrix
# with base::crossprod, and the elapsed seconds, one "key: value" line each.
# Usage: Rscript tools/bench/autolinfit_passes_reference.R <data file> <rows> <columns>
# The data file holds rows x columns doubles, row by row, in the machine's byte order: the
# covariates, then the target. Needs r-base-core (Debian).
#
# What is timed: crossprod of the ready matrix (an intercept column, the covariates and the
# target: the 50 columns our pass accumulates), median of three runs; building the matrix is
# not timed, while our pass expands every record itself.
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 3) stop("usage: autolinfit_passes_reference.R <file> <rows> <columns>")
n <- as.integer(args[2]); k <- as.integer(args[3])
cat(sprintf("R: %s\n", R.version.string))
blas <- extSoftVersion()[["BLAS"]]
cat(sprintf("R BLAS: %s\n", if (nzchar(blas)) normalizePath(blas) else "R's internal BLAS"))

con <- file(args[1], "rb")
m <- matrix(readBin(con, "double", n * k), nrow = n, ncol = k, byrow = TRUE)
close(con)
x <- cbind(1, m)
rm(m)
median_time <- function(f) median(sapply(1:3, function(i) system.time(f())[["elapsed"]]))
t_cp <- median_time(function() crossprod(x))
cat(sprintf("crossprod seconds: %.3f\n", t_cp))
cp <- crossprod(x)
cat(sprintf("mean of the target: %.12g\n", cp[1, ncol(cp)] / n))
