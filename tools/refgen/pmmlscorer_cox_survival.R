# Writes scoring/parsers/pmmlscorer/tests/data/cox_survival_r.txt: survival probabilities and
# cumulative hazards of the coxph fits behind the general regression plug-in's documents
# cox_pmml.xml (Surv(time, status) ~ a + x) and cox_strata_pmml.xml (+ strata(g)), both Breslow
# ties, at future times, from survival::survfit(fit, newdata) read at those times with
# summary(times = ) (the step functions' values); conditional values on a survived time P are
# the ratios S(t + P) / S(P) and the differences H(t + P) - H(P) of the same curves.
#
# Format: one item per line, fields separated by single spaces, '#' lines are comments.
#   model <name> <max time, the smallest of the strata's largest times>
#   case <a> <x> <g> <past P> <t> <S> <H>     P = 0: no past time; "-" for g when unstratified
#   end
suppressMessages(library(survival))
args <- commandArgs(trailingOnly = TRUE)
out <- if (length(args) > 0) args[1] else "scoring/parsers/pmmlscorer/tests/data/cox_survival_r.txt"

fixtures <- grep("^--file=", commandArgs(FALSE), value = TRUE)
source(file.path(dirname(normalizePath(sub("^--file=", "", fixtures))), "genregeval_fixtures.R"))
d <- genreg_cox_data()
num <- function(v) trimws(formatC(v, digits = 17, format = "g"))
lines <- c("# written by tools/refgen/pmmlscorer_cox_survival.R")

# The future times of the tests: the "Intervals" times (i + 1) * 1.5 for i = 0..3, and 2.75.
times <- c(1.5, 3, 4.5, 6, 2.75)
pasts <- c(0, 2)

emit <- function(name, fit, stratified) {
  bh <- basehaz(fit)
  strata <- if (stratified) sub("^g=", "", as.character(bh$strata)) else rep("-", nrow(bh))
  maxtime <- min(sapply(unique(strata), function(s) max(bh$time[strata == s])))
  stopifnot(max(times) + max(pasts) <= maxtime)
  lines <<- c(lines, paste("model", name, num(maxtime)))
  nd <- expand.grid(a = factor(1:3), x = c(-0.4, 1.3), g = if (stratified) 1:2 else 1)
  for (i in seq_len(nrow(nd))) {
    sf <- survfit(fit, newdata = nd[i, , drop = FALSE])
    at <- function(t) {
      s <- summary(sf, times = t, extend = TRUE)
      c(s$surv, s$cumhaz)
    }
    for (p in pasts) {
      base <- if (p > 0) at(p) else c(1, 0)
      for (t in times) {
        v <- at(t + p)
        lines <<- c(lines, paste("case", as.character(nd$a[i]), num(nd$x[i]), if (stratified) nd$g[i] else "-",
                                 num(p), num(t), num(v[1] / base[1]), num(v[2] - base[2])))
      }
    }
  }
  lines <<- c(lines, "end")
}

emit("cox_pmml", coxph(Surv(time, status) ~ a + x, data = d, ties = "breslow"), FALSE)
emit("cox_strata_pmml", coxph(Surv(time, status) ~ a + x + strata(g), data = d, ties = "breslow"), TRUE)
writeLines(lines, out)
