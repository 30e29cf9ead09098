# R side of bench/glmm_crossed_bench: fits the benchmark's data with
# lme4::lmer(y ~ 1 + (1 | s) + (1 | d), REML = TRUE) and prints the elapsed seconds of the fit and
# its processor seconds (user and system; each the median of the repeats), the REML criterion, the
# fixed effect and the covariance parameters, one "key: value" line each.
# Usage: Rscript tools/bench/glmm_crossed_reference.R <data file> <rows> <repeats>
#        Rscript tools/bench/glmm_crossed_reference.R --write-insteval <data file> <rows>
# (the second form writes the first rows of lme4's InstEval into the file in the same layout, the
# students and lecturers numbered 0, 1, ... in the order of their levels among those rows).
# The data file holds rows x 3 doubles, row by row, in the machine's byte order: y, the student's
# and the lecturer's number. Needs r-base-core and r-cran-lme4 (Debian packages).
args <- commandArgs(trailingOnly = TRUE)
if (length(args) == 3 && args[1] == "--write-insteval") {
  suppressMessages(library(lme4))
  h <- droplevels(head(InstEval, as.integer(args[3])))
  rows <- cbind(as.numeric(h$y), as.integer(h$s) - 1, as.integer(h$d) - 1)
  con <- file(args[2], "wb")
  writeBin(as.vector(t(rows)), con)
  close(con)
  quit(save = "no")
}
if (length(args) != 3) stop("usage: glmm_crossed_reference.R <file> <rows> <repeats>")
n <- as.integer(args[2]); repeats <- max(1L, as.integer(args[3]))
suppressMessages(library(lme4))
cat(sprintf("R: %s, lme4 %s\n", R.version.string, as.character(packageVersion("lme4"))))
con <- file(args[1], "rb")
m <- matrix(readBin(con, "double", n * 3), nrow = n, ncol = 3, byrow = TRUE)
close(con)
d <- data.frame(y = m[, 1], s = factor(m[, 2]), d = factor(m[, 3]))
rm(m)
seconds <- numeric(repeats)
processor <- numeric(repeats)
warned <- character(0)
keep <- function(w) { warned <<- union(warned, conditionMessage(w)); invokeRestart("muffleWarning") }
for (i in seq_len(repeats)) {
  timing <- system.time(fit <- withCallingHandlers(lmer(y ~ 1 + (1 | s) + (1 | d), data = d, REML = TRUE),
                                                   warning = keep))
  seconds[i] <- timing[["elapsed"]]
  processor[i] <- timing[["user.self"]] + timing[["sys.self"]]
}
middle <- function(v) sort(v)[(length(v) + 1) %/% 2]  # the median of an odd count
cat(sprintf("lmer seconds: %.6f\n", middle(seconds)))
cat(sprintf("lmer processor seconds: %.6f\n", middle(processor)))
cat(sprintf("lmer REML criterion: %.10f\n", REMLcrit(fit)))
cat(sprintf("lmer fixed effects: %.10g\n", fixef(fit)[1]))
# The covariance parameters as the mixed-model library orders them: the student variance, the
# lecturer variance, then the residual variance.
vc <- VarCorr(fit)
cat(sprintf("lmer covariance parameters: %.10g %.10g %.10g\n", vc$s[1, 1], vc$d[1, 1], sigma(fit)^2))
for (w in warned) cat(sprintf("lmer warning: %s\n", gsub("[[:space:]]+", " ", w)))
