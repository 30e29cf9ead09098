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

set.seed(45)
n <- 40
d <- data.frame(
  time = round(rexp(n, 0.2) + 0.5, 1),
  status = rbinom(n, 1, 0.75),
  a = factor(sample(1:3, n, replace = TRUE)),
  x = round(rnorm(n, 1, 0.8), 2),
  g = sample(1:2, n, replace = TRUE)
)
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
  # New records: before the first time, at event times, between them and at the last time.
  times <- sort(unique(bh$time))
  nd <- expand.grid(a = factor(1:3), x = c(-0.4, 1.3), g = if (stratified) 1:2 else 1)
  at <- c(min(times) / 2, times[2], (times[3] + times[4]) / 2, times[length(times) %/% 2],
          (times[length(times) - 1] + times[length(times)]) / 2)
  nd <- nd[rep(seq_len(nrow(nd)), each = length(at)), ]
  nd$time <- rep(at, length.out = nrow(nd))
  if (stratified) {
    # Each stratum's own last time is still inside its table.
    nd$time <- pmin(nd$time, sapply(nd$g, function(s) max(bh$time[strata == as.character(s)])))
  }
  nd$status <- 1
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
