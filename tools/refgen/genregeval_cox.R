# Writes scoring/plugins/genregeval/tests/data/genreg_cox_r.txt: proportional hazards fits of
# survival::coxph on a small data set (factor a with levels 1..3, covariate x) and the expected
# cumulative hazards predict(type = "expected") gives for new records.
#
# Format: one item per line, fields separated by single spaces, '#' lines are comments.
#   model <name> <stratified 0|1> <basepoints 0|1>   starts a fit; fits end with "end"
#   param <name> <beta> <predictor> <cell>          parameter, its predictor and PPC cell
#                                                   (factor level, or covariate exponent)
#   base <param> <value>                            base point of a parameter (fit$means)
#   table <stratum> <time> <cumhaz>                 baseline cumulative hazard (basehaz);
#                                                   stratum "-" when unstratified
#   max <stratum> <time>                            largest time of that stratum's table
#   case <a> <x> <stratum> <time> <expected>        a new record and its expected hazard
#   end
suppressMessages(library(survival))
args <- commandArgs(trailingOnly = TRUE)
out <- if (length(args) > 0) args[1] else "scoring/plugins/genregeval/tests/data/genreg_cox_r.txt"

fixtures <- grep("^--file=", commandArgs(FALSE), value = TRUE)
source(file.path(dirname(normalizePath(sub("^--file=", "", fixtures))), "genregeval_fixtures.R"))
d <- genreg_cox_data()
num <- function(v) trimws(formatC(v, digits = 17, format = "g"))
lines <- c("# written by tools/refgen/genregeval_cox.R")

emit <- function(name, fit, stratified, centered) {
  beta <- coef(fit)
  cells <- list(a2 = c("a", "2"), a3 = c("a", "3"), x = c("x", "1"))
  lines <<- c(lines, paste("model", name, as.integer(stratified), as.integer(centered)))
  for (p in names(beta)) {
    lines <<- c(lines, paste("param", p, num(beta[[p]]), cells[[p]][1], cells[[p]][2]))
  }
  if (centered) {
    for (p in names(beta)) lines <<- c(lines, paste("base", p, num(fit$means[[p]])))
  }
  bh <- basehaz(fit, centered = centered)
  strata <- if (stratified) sub("^g=", "", as.character(bh$strata)) else rep("-", nrow(bh))
  for (i in seq_len(nrow(bh))) lines <<- c(lines, paste("table", strata[i], num(bh$time[i]), num(bh$hazard[i])))
  for (s in unique(strata)) lines <<- c(lines, paste("max", s, num(max(bh$time[strata == s]))))
  nd <- genreg_cox_newdata(bh, strata, stratified)
  e <- predict(fit, newdata = nd, type = "expected")
  for (i in seq_len(nrow(nd))) {
    lines <<- c(lines, paste("case", as.character(nd$a[i]), num(nd$x[i]), if (stratified) nd$g[i] else "-",
                             num(nd$time[i]), num(e[i])))
  }
  lines <<- c(lines, "end")
}

f1 <- coxph(Surv(time, status) ~ a + x, data = d, ties = "breslow")
emit("plain", f1, FALSE, TRUE)
emit("plain_uncentered", f1, FALSE, FALSE)
f2 <- coxph(Surv(time, status) ~ a + x + strata(g), data = d, ties = "breslow")
emit("strata", f2, TRUE, TRUE)
emit("strata_uncentered", f2, TRUE, FALSE)
writeLines(lines, out)
