# R side of bench/glmm_fit_bench: fits the benchmark's data with lme4::lmer(y ~ x + (x | subject),
# REML = TRUE) and prints the elapsed seconds of the fit and its processor seconds (user and
# system; each the median of the repeats), the REML criterion, the fixed effects and the
# covariance parameters, one "key: value" line each.
# Usage: Rscript tools/bench/glmm_reference.R <data file> <rows> <repeats>
# The data file holds rows x 3 doubles, row by row, in the machine's byte order: y, x and the
# subject's number. Needs r-base-core and r-cran-lme4 (Debian packages).
args <- commandArgs(trailingOnly = TRUE)
if (length(args) != 3) stop("usage: glmm_reference.R <file> <rows> <repeats>")
n <- as.integer(args[2]); repeats <- max(1L, as.integer(args[3]))
suppressMessages(library(lme4))
cat(sprintf("R: %s, lme4 %s\n", R.version.string, as.character(packageVersion("lme4"))))
con <- file(args[1], "rb")
m <- matrix(readBin(con, "double", n * 3), nrow = n, ncol = 3, byrow = TRUE)
close(con)
d <- data.frame(y = m[, 1], x = m[, 2], subject = factor(m[, 3]))
rm(m)
seconds <- numeric(repeats)
processor <- numeric(repeats)
# lmer's convergence warnings are collected and printed as lines of their own.
warned <- character(0)
keep <- function(w) { warned <<- union(warned, conditionMessage(w)); invokeRestart("muffleWarning") }
for (i in seq_len(repeats)) {
  timing <- system.time(fit <- withCallingHandlers(lmer(y ~ x + (x | subject), data = d, REML = TRUE),
                                                   warning = keep))
  seconds[i] <- timing[["elapsed"]]
  processor[i] <- timing[["user.self"]] + timing[["sys.self"]]
}
middle <- function(v) sort(v)[(length(v) + 1) %/% 2]  # the median of an odd count
cat(sprintf("lmer seconds: %.6f\n", middle(seconds)))
cat(sprintf("lmer processor seconds: %.6f\n", middle(processor)))
cat(sprintf("lmer REML criterion: %.10f\n", REMLcrit(fit)))
b <- fixef(fit)
cat(sprintf("lmer fixed effects: %.10g %.10g\n", b[1], b[2]))
# The covariance parameters as the mixed-model library orders them: G of one subject as its
# packed lower triangle row by row, then the residual variance.
g <- VarCorr(fit)$subject
cat(sprintf("lmer covariance parameters: %.10g %.10g %.10g %.10g\n", g[1, 1], g[2, 1], g[2, 2], sigma(fit)^2))
for (w in warned) cat(sprintf("lmer warning: %s\n", gsub("[[:space:]]+", " ", w)))
