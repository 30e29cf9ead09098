# lmer's figures for the designs of bench/glmm_crossed_bench --designs: the criterion (REML, or
# -2 log-likelihood by maximum likelihood) and the processor (user) time of one fit, median of 3,
# on the data of ../shared/repro/insteval and ../shared/repro/crossed2.
# Usage: Rscript tools/bench/glmm_crossed_designs.R <shared/repro>  (Debian r-base-core, r-cran-lme4)
suppressMessages(library(lme4))
args <- commandArgs(trailingOnly = TRUE)
repro <- if (length(args) >= 1) args[1] else "../shared/repro"
timed <- function(f) {
  fit <- NULL
  times <- sapply(1:3, function(i) system.time(fit <<- f())[["user.self"]])
  list(fit = fit, seconds = median(times))
}
report <- function(label, r, reml) {
  crit <- if (reml) REMLcrit(r$fit) else deviance(r$fit)
  cat(sprintf("%s: criterion %.17g, lmer %.3f s\n", label, crit, r$seconds))
}
insteval <- function(name) {
  d <- read.csv(file.path(repro, "insteval", name))
  d$s <- factor(d$s); d$d <- factor(d$d); d$service <- factor(d$service, levels = c(1, 0))
  d
}
eg <- read.csv(file.path(repro, "crossed2", "egsingle.csv"))
eg$childid <- factor(eg$childid); eg$schoolid <- factor(eg$schoolid)

report("egsingle, (year | childid) + (1 | schoolid), REML",
       timed(function() lmer(math ~ year * size + (year | childid) + (1 | schoolid), data = eg, REML = TRUE)), TRUE)
# The subsets' criteria also at a tight optimizer tolerance: at lmer's default one its criterion
# stops up to 1e-10 relative above the optimum there.
tight <- lmerControl(optimizer = "bobyqa", optCtrl = list(rhoend = 1e-12, maxfun = 1e5))
for (k in c(10, 20, 30)) {
  sub <- droplevels(eg[as.integer(as.character(eg$schoolid)) < k, ])
  report(sprintf("egsingle first %d schools, REML", k),
         timed(function() lmer(math ~ year * size + (year | childid) + (1 | schoolid), data = sub, REML = TRUE)), TRUE)
  m <- lmer(math ~ year * size + (year | childid) + (1 | schoolid), data = sub, REML = TRUE, control = tight)
  cat(sprintf("egsingle first %d schools, REML, tight tolerance: criterion %.17g\n", k, REMLcrit(m)))
}
report("egsingle, (1 | childid) + (1 | schoolid), ML",
       timed(function() lmer(math ~ year + (1 | childid) + (1 | schoolid), data = eg, REML = FALSE)), FALSE)
for (name in c("insteval5k.csv", "insteval20k.csv")) {
  d <- insteval(name)
  report(sprintf("%s, y ~ service + (1 | s) + (1 | d), ML", name),
         timed(function() lmer(y ~ service + (1 | s) + (1 | d), data = d, REML = FALSE)), FALSE)
}
# The child's intercept and slope uncorrelated (the DIAG or VC block of the child's two effects).
report("egsingle, (year || childid) + (1 | schoolid), REML",
       timed(function() lmer(math ~ year * size + (year || childid) + (1 | schoolid), data = eg, REML = TRUE)), TRUE)
m <- lmer(math ~ year * size + (year || childid) + (1 | schoolid), data = eg, REML = TRUE, control = tight)
cat(sprintf("egsingle, (year || childid) + (1 | schoolid), REML, tight tolerance: criterion %.17g\n", REMLcrit(m)))
# A third random intercept, of the pupil's sex, whose variance the fit leaves at 0 (singular).
eg$female <- factor(eg$female)
report("egsingle, + (1 | female), REML (singular)",
       timed(function() lmer(math ~ year * size + (year | childid) + (1 | schoolid) + (1 | female), data = eg,
                             REML = TRUE)), TRUE)
# The pupil's sex with an intercept and a slope of year (an unstructured block of two), whose
# whole block lmer leaves at 0; the criterion also at the tight tolerance.
report("egsingle, + (1 + year | female), REML (singular)",
       timed(function() lmer(math ~ year * size + (year | childid) + (1 | schoolid) + (1 + year | female),
                             data = eg, REML = TRUE)), TRUE)
m <- lmer(math ~ year * size + (year | childid) + (1 | schoolid) + (1 + year | female), data = eg, REML = TRUE,
          control = tight)
cat(sprintf("egsingle, + (1 + year | female), REML, tight tolerance: criterion %.17g\n", REMLcrit(m)))
# The lecturer's intercept and service effect, a block of two on the effect of fewer levels.
for (name in c("insteval5k.csv", "insteval20k.csv", "insteval_full.csv")) {
  d <- insteval(name)
  report(sprintf("%s, y ~ service + (1 | s) + (service | d), REML", name),
         timed(function() lmer(y ~ service + (1 | s) + (service | d), data = d, REML = TRUE)), TRUE)
  m <- lmer(y ~ service + (1 | s) + (service | d), data = d, REML = TRUE, control = tight)
  cat(sprintf("%s, y ~ service + (1 | s) + (service | d), REML, tight tolerance: criterion %.17g\n", name,
              REMLcrit(m)))
}
# The child's slope by maximum likelihood, and slopes on both effects by REML.
report("egsingle, (year | childid) + (1 | schoolid), ML",
       timed(function() lmer(math ~ year * size + (year | childid) + (1 | schoolid), data = eg, REML = FALSE)), FALSE)
m <- lmer(math ~ year * size + (year | childid) + (1 | schoolid), data = eg, REML = FALSE, control = tight)
cat(sprintf("egsingle, (year | childid) + (1 | schoolid), ML, tight tolerance: criterion %.17g\n", deviance(m)))
report("egsingle, (year | childid) + (year | schoolid), REML",
       timed(function() lmer(math ~ year * size + (year | childid) + (year | schoolid), data = eg, REML = TRUE)), TRUE)
m <- lmer(math ~ year * size + (year | childid) + (year | schoolid), data = eg, REML = TRUE, control = tight)
cat(sprintf("egsingle, (year | childid) + (year | schoolid), REML, tight tolerance: criterion %.17g\n", REMLcrit(m)))
