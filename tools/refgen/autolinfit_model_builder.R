# The model builder of automatic linear modeling end to end on mtcars: method none and forward
# stepwise under each criterion.
#
# Packages and functions: R (Debian r-base-core): stats::lm, stats::confint, stats::drop1 and
# stats::add1 with test = "F", stats::predict, stats::residuals, stats::rstandard,
# stats::hatvalues, stats::cooks.distance, stats::pf.
#
# Data: testdata/mtcars.csv with the added columns of the shared test dictionary (row r from 0):
# freq = 1 + r %% 3 (frequency weight; the weighted fits replicate the rows with rep()),
# regw = 1 + (r %% 4) / 4 (regression weight). Model effects in the builder's order: cyl, gear
# (factors, levels sorted, coded with contr.SAS so that the last level is the redundant one),
# disp, hp, drat, wt, qsec, vs, am, carb; effect indices 0 to 9. Design parameters: intercept 0,
# cyl 4/6/8 at 1-3, gear 3/4/5 at 4-6, then the eight covariates at 7-14.
#
# Output builders/autolinfit/tests/data/alm_model_builder_r.csv "case,quantity,i,value":
#   cases none, freq, regw (method none over all ten effects, unweighted, frequency weights,
#   regression weights):
#     est, se, t, p, lo90, hi90, lo95, hi95 (i = design parameter; redundant ones left out);
#     t3ss, t3df, t3f, t3p (i = effect index, from drop1(test = "F"));
#     ssr, dfr, sse, dfe, f, fp, r2, adjr2, aic, sbc, aicc (i = 0; AIC = n ln(SSE/n) + 2q,
#     SBC = n ln(SSE/n) + q ln(n), AICC = n ln(SSE/n) + 2qn/(n - q - 1), q the parameters with
#     the intercept, n the total frequency weight);
#     pred, resid, rstd, hat, cooks (i = row, cases none and regw only).
#   cases fstats and fstats_qsec (forward stepwise, PIn 0.05, POut 0.1; fstats_qsec has the
#     target qsec and the effects cyl, gear, mpg, disp, hp, drat, wt, vs, am, carb): per step k
#     (i = k) enter or remove = the effect index, stepf and stepp = its F and p from add1 or
#     drop1(test = "F").
#   cases aicc and adjr2 (forward stepwise by the criterion, an equal value entering or
#     leaving, no effect set visited twice): per step enter or remove = effect index, crit =
#     the model's criterion after the step; crit0 = the intercept-only model's.
#   case ase (rows with r %% 4 == 3 are the test records, the others training): per step enter or
#     remove and crit (the average squared error over the test records of the model fitted on
#     the training records); then final = the selected effects (i = position) and est (i =
#     design parameter) of lm on all 32 rows.
args <- commandArgs(trailingOnly = FALSE)
here <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
root <- normalizePath(file.path(here, "..", ".."))
out <- file.path(root, "builders", "autolinfit", "tests", "data", "alm_model_builder_r.csv")

d <- read.csv(file.path(root, "testdata", "mtcars.csv"), stringsAsFactors = FALSE)
r <- 0:(nrow(d) - 1)
d$freq <- 1 + r %% 3
d$regw <- 1 + (r %% 4) / 4
d$cyl <- factor(d$cyl, levels = sort(unique(d$cyl)))
d$gear <- factor(d$gear, levels = sort(unique(d$gear)))
contrasts(d$cyl) <- contr.SAS(3)
contrasts(d$gear) <- contr.SAS(3)

effects <- c("cyl", "gear", "disp", "hp", "drat", "wt", "qsec", "vs", "am", "carb")
# The design parameter of each coefficient R names.
param <- c("(Intercept)" = 0, cyl1 = 1, cyl2 = 2, gear1 = 4, gear2 = 5,
           disp = 7, hp = 8, drat = 9, wt = 10, qsec = 11, vs = 12, am = 13, carb = 14)

rows <- list()
put <- function(case, quantity, i, value) {
  rows[[length(rows) + 1]] <<- data.frame(case = case, quantity = quantity, i = i,
                                          value = sprintf("%.17g", value))
}
form <- function(set) {
  if (length(set) == 0) return(mpg ~ 1)
  as.formula(paste("mpg ~", paste(effects[set + 1], collapse = " + ")))
}

# ---- Method none ----
full <- form(0:9)
fits <- list(none = lm(full, data = d),
             freq = lm(full, data = d[rep(seq_len(nrow(d)), d$freq), ]),
             regw = lm(full, data = d, weights = regw))
for (case in names(fits)) {
  fit <- fits[[case]]
  s <- summary(fit)$coefficients
  ci90 <- confint(fit, level = 0.90)
  ci95 <- confint(fit, level = 0.95)
  for (name in rownames(s)) {
    i <- param[[name]]
    put(case, "est", i, s[name, 1]); put(case, "se", i, s[name, 2])
    put(case, "t", i, s[name, 3]); put(case, "p", i, s[name, 4])
    put(case, "lo90", i, ci90[name, 1]); put(case, "hi90", i, ci90[name, 2])
    put(case, "lo95", i, ci95[name, 1]); put(case, "hi95", i, ci95[name, 2])
  }
  t3 <- drop1(fit, test = "F")
  for (e in 0:9) {
    row <- t3[effects[e + 1], ]
    put(case, "t3ss", e, row[["Sum of Sq"]]); put(case, "t3df", e, row[["Df"]])
    put(case, "t3f", e, row[["F value"]]); put(case, "t3p", e, row[["Pr(>F)"]])
  }
  n <- if (case == "freq") sum(d$freq) else nrow(d)
  q <- length(coef(fit))
  sse <- deviance(fit)
  sm <- summary(fit)
  sst <- sse / (1 - sm$r.squared)
  put(case, "ssr", 0, sst - sse); put(case, "dfr", 0, q - 1)
  put(case, "sse", 0, sse); put(case, "dfe", 0, n - q)
  put(case, "f", 0, sm$fstatistic[[1]])
  put(case, "fp", 0, pf(sm$fstatistic[[1]], q - 1, n - q, lower.tail = FALSE))
  put(case, "r2", 0, sm$r.squared); put(case, "adjr2", 0, sm$adj.r.squared)
  put(case, "aic", 0, n * log(sse / n) + 2 * q)
  put(case, "sbc", 0, n * log(sse / n) + q * log(n))
  put(case, "aicc", 0, n * log(sse / n) + 2 * q * n / (n - q - 1))
  if (case != "freq") {
    put(case, "pred", seq_len(nrow(d)) - 1, predict(fit))
    put(case, "resid", seq_len(nrow(d)) - 1, residuals(fit))
    put(case, "rstd", seq_len(nrow(d)) - 1, rstandard(fit))
    put(case, "hat", seq_len(nrow(d)) - 1, hatvalues(fit))
    put(case, "cooks", seq_len(nrow(d)) - 1, cooks.distance(fit))
  }
}

# ---- Forward stepwise under the F statistic ----
fstep <- function(case, target, inputs, pin, pout) {
  f <- function(set) {
    if (length(set) == 0) return(as.formula(paste(target, "~ 1")))
    as.formula(paste(target, "~", paste(inputs[set + 1], collapse = " + ")))
  }
  all <- seq_along(inputs) - 1
  set <- integer(0)
  step <- 0
  repeat {
    cand <- setdiff(all, set)
    if (length(cand) == 0) break
    a <- add1(lm(f(set), data = d), scope = f(all), test = "F")
    p <- sapply(cand, function(e) a[inputs[e + 1], "Pr(>F)"])
    best <- cand[which.min(p)]
    if (min(p) > pin) break
    set <- c(set, best)
    put(case, "enter", step, best)
    put(case, "stepf", step, a[inputs[best + 1], "F value"])
    put(case, "stepp", step, min(p))
    step <- step + 1
    repeat {
      dr <- drop1(lm(f(set), data = d), test = "F")
      p <- sapply(set, function(e) dr[inputs[e + 1], "Pr(>F)"])
      if (max(p) < pout) break
      worst <- set[which.max(p)]
      set <- setdiff(set, worst)
      put(case, "remove", step, worst)
      put(case, "stepf", step, dr[inputs[worst + 1], "F value"])
      put(case, "stepp", step, max(p))
      step <- step + 1
    }
  }
}
fstep("fstats", "mpg", effects, 0.05, 0.1)
# qsec on the others (mpg among them, after the factors): one removal.
fstep("fstats_qsec", "qsec", c("cyl", "gear", "mpg", "disp", "hp", "drat", "wt", "vs", "am", "carb"), 0.05, 0.1)

# ---- Forward stepwise by a criterion (smaller is better unless larger) ----
stepwise <- function(case, crit, larger) {
  better <- function(x, y) if (larger) x >= y else x <= y
  key <- function(s) paste(sort(s), collapse = ",")
  set <- integer(0)
  visited <- key(set)
  current <- crit(set)
  put(case, "crit0", 0, current)
  step <- 0
  repeat {
    cand <- setdiff(0:9, set)
    if (length(cand) == 0) break
    v <- sapply(cand, function(e) crit(c(set, e)))
    k <- if (larger) which.max(v) else which.min(v)
    # which.max takes the first of equal values; the builder takes the later one when larger.
    if (larger) k <- max(which(v == v[k]))
    if (!better(v[k], current) || key(c(set, cand[k])) %in% visited) break
    set <- c(set, cand[k]); visited <- c(visited, key(set)); current <- v[k]
    put(case, "enter", step, cand[k]); put(case, "crit", step, current); step <- step + 1
    repeat {
      if (length(set) == 0) break
      v <- sapply(set, function(e) crit(setdiff(set, e)))
      k <- if (larger) max(which(v == max(v))) else which.min(v)
      if (!better(v[k], current) || key(setdiff(set, set[k])) %in% visited) break
      put(case, "remove", step, set[k]); set <- setdiff(set, set[k])
      visited <- c(visited, key(set)); current <- v[k]
      put(case, "crit", step, current); step <- step + 1
    }
  }
  set
}
n <- nrow(d)
sst <- sum((d$mpg - mean(d$mpg))^2)
aicc <- function(set) {
  fit <- lm(form(set), data = d); q <- length(coef(fit)); sse <- deviance(fit)
  n * log(sse / n) + 2 * q * n / (n - q - 1)
}
adjr2 <- function(set) {
  fit <- lm(form(set), data = d); q <- length(coef(fit))
  1 - (n - 1) * (deviance(fit) / sst) / (n - q)
}
invisible(stepwise("aicc", aicc, FALSE))
invisible(stepwise("adjr2", adjr2, TRUE))

test <- r %% 4 == 3
ase <- function(set) {
  fit <- lm(form(set), data = d[!test, ])
  mean((d$mpg[test] - predict(fit, newdata = d[test, ]))^2)
}
final <- stepwise("ase", ase, FALSE)
for (k in seq_along(final)) put("ase", "final", k - 1, sort(final)[k])
refit <- lm(form(sort(final)), data = d)
for (name in names(coef(refit))) put("ase", "est", param[[name]], coef(refit)[[name]])

write.csv(do.call(rbind, rows), out, row.names = FALSE, quote = FALSE)
