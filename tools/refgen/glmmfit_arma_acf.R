# Reference blocks of the first-order autoregressive and ARMA(1,1) covariance structures: sigma^2
# times the Toeplitz matrix of the process's autocorrelations.
#
# Package and functions: R's stats::ARMAacf (autocorrelation function of an ARMA process, from
# its ar and ma coefficients) and stats::toeplitz.
#
# AR1 with correlation rho is the AR(1) process with ar = rho. ARMA11 with (phi, rho) is the
# ARMA(1,1) process with ar = rho and some ma coefficient: its autocorrelation is phi rho^(L - 1)
# at lag L >= 1 with phi the lag-1 value, which ARMAacf gives here from (ar, ma).
#
# Output: builders/glmmfit/tests/data/arma_acf_r.csv, one header line
#   case,structure,dim,sigma2,phi,rho,ar,ma,i,j,value
# with structure AR1 or ARMA11, phi NA for AR1 (ma NA), every element (i, j) (0-based) of
# the dim x dim block for dim 1 to 5, value = sigma2 * ARMAacf(ar, ma, lag.max = dim - 1)[|i - j| + 1].
# Every number is written with 17 significant digits.
# Run: Rscript tools/refgen/glmmfit_arma_acf.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})

num <- function(v) ifelse(is.na(v), "NA", sprintf("%.17g", v))

# structure, sigma2, ar, ma (ma NA for AR1)
cases <- data.frame(
  structure = c("AR1", "AR1", "AR1", "AR1", "ARMA11", "ARMA11", "ARMA11", "ARMA11"),
  sigma2 = c(2, 0.7, 1.3, 3, 2, 1.5, 0.8, 2.5),
  ar = c(0.5, -0.8, 0.95, 0, 0.5, -0.6, 0.9, 0.2),
  ma = c(NA, NA, NA, NA, 0.3, 0.4, -0.5, 0.7),
  stringsAsFactors = FALSE
)

lines <- "case,structure,dim,sigma2,phi,rho,ar,ma,i,j,value"
for (c in seq_len(nrow(cases))) {
  s <- cases[c, ]
  ma <- if (is.na(s$ma)) numeric(0) else s$ma
  for (dim in 1:5) {
    acf <- stats::ARMAacf(ar = s$ar, ma = ma, lag.max = max(dim - 1, 1))
    phi <- if (is.na(s$ma)) NA else unname(acf[2])
    block <- s$sigma2 * stats::toeplitz(unname(acf[seq_len(dim)]))
    for (i in seq_len(dim)) for (j in seq_len(dim)) {
      lines <- c(lines, paste(c(c - 1, s$structure, dim, num(s$sigma2), num(phi), num(s$ar), num(s$ar),
                                num(s$ma), i - 1, j - 1, num(block[i, j])), collapse = ","))
    }
  }
}
writeLines(lines, "builders/glmmfit/tests/data/arma_acf_r.csv")
