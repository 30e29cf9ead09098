# Expected output of the automatic linear modeling demo (examples/alm_demo on
# testdata/mtcars.csv): mpg built by forward stepwise under the F statistic and by best subsets
# under the corrected AIC, keeping the five best subsets.
#
# Packages and functions: R (Debian r-base-core): stats::lm, stats::add1 and stats::drop1 with
# test = "F", stats::deviance, stats::model.matrix, summary.lm (R-square, adjusted R-square);
# leaps (Debian r-cran-leaps): regsubsets (exhaustive) and its summary's which and rss.
#
# The model's effects in the builder's order: the factors cyl and gear (levels ascending), then
# the covariates disp, hp, drat, wt, qsec, vs, am, carb; every model has an intercept. Forward
# stepwise under the F statistic with the default probabilities (0.05 to enter, 0.1 to remove):
# each step enters the effect of the smallest add1 p-value when it is at most 0.05, then removes,
# one at a time, the effect of the largest drop1 p-value while it is at least 0.1. The selected
# effects are printed in effect order, the coefficients in the design's order (intercept first;
# a factor's level as "[name=value]", the last level the redundant one: contr.SAS). With n the
# record count, q the model's parameters with the intercept and SSE its residual sum of squares:
# AICC = n ln(SSE/n) + 2qn/(n - q - 1).
#
# Best subsets: every subset of the ten effects (the intercept-only model among them) ranked by
# AICC, smallest first; the five best are printed with their AICC and the best is the selected
# model. regsubsets searches the design's twelve non-intercept columns (a factor's two
# indicators, its last level left out), keeping every subset of every size; only the subsets
# holding both indicators of a factor or neither are subsets of effects.
#
# Output: examples/alm_demo_mtcars_expected.txt (at the root), one regular expression per line
# that the demo's output must match (examples/CheckOutput.cmake); every number printed to 4
# significant digits ("%.4g"), as the demo prints them.
local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})

d <- read.csv("testdata/mtcars.csv", stringsAsFactors = FALSE)
for (f in c("cyl", "gear")) {
  d[[f]] <- factor(d[[f]], levels = sort(unique(d[[f]])))
  contrasts(d[[f]]) <- contr.SAS(levels(d[[f]]))
}
effects <- c("cyl", "gear", "disp", "hp", "drat", "wt", "qsec", "vs", "am", "carb")
n <- nrow(d)

g4 <- function(x) sprintf("%.4g", x)
# A text as a regular expression: the dot, brackets, parentheses, sign and star escaped.
rx <- function(text) gsub("([].[()+*])", "\\\\\\1", text)

form <- function(set) {
  if (length(set) == 0) return(mpg ~ 1)
  as.formula(paste("mpg ~", paste(effects[sort(set) + 1], collapse = " + ")))
}

# Forward stepwise under the F statistic; the selected effect indices.
fstep <- function(pin, pout) {
  all <- seq_along(effects) - 1
  set <- integer(0)
  repeat {
    cand <- setdiff(all, set)
    if (length(cand) == 0) break
    a <- add1(lm(form(set), data = d), scope = form(all), test = "F")
    p <- sapply(cand, function(e) a[effects[e + 1], "Pr(>F)"])
    if (min(p) > pin) break
    set <- c(set, cand[which.min(p)])
    repeat {
      dr <- drop1(lm(form(set), data = d), test = "F")
      p <- sapply(set, function(e) dr[effects[e + 1], "Pr(>F)"])
      if (max(p) < pout) break
      set <- setdiff(set, set[which.max(p)])
    }
  }
  sort(set)
}

# The lines of one selected model: its effects, coefficients, R-square, adjusted R-square, AICC.
model_lines <- function(set) {
  fit <- lm(form(set), data = d)
  co <- coef(fit)
  label <- function(name) {
    if (name == "(Intercept)") return("Intercept")
    for (f in c("cyl", "gear"))
      if (startsWith(name, f) && name != f) return(sprintf("[%s=%s]", f, substring(name, nchar(f) + 1)))
    name
  }
  q <- length(co)
  sse <- deviance(fit)
  s <- summary(fit)
  c(rx(paste("Selected effects:", paste(effects[set + 1], collapse = " "))),
    sapply(names(co), function(name) paste(rx(label(name)), rx(g4(co[[name]])), sep = " +")),
    paste("R-square", rx(g4(s$r.squared)), sep = " +"),
    paste("Adjusted R-square", rx(g4(s$adj.r.squared)), sep = " +"),
    paste("AICC", rx(g4(n * log(sse / n) + 2 * q * n / (n - q - 1))), sep = " +"))
}

# The subsets of effects ranked by AICC (effect index sets, best first) with their AICC.
best_subsets <- function(top) {
  X <- model.matrix(form(seq_along(effects) - 1), data = d)[, -1]
  owner <- sub("^(cyl|gear).*$", "\\1", colnames(X))
  k <- ncol(X)
  rs <- leaps::regsubsets(x = X, y = d$mpg, method = "exhaustive", nbest = choose(k, k %/% 2), nvmax = k,
                          really.big = TRUE)
  s <- summary(rs)
  which <- rbind(rep(FALSE, k), unname(s$which[, -1, drop = FALSE]))
  sse <- c(sum((d$mpg - mean(d$mpg))^2), s$rss)
  whole <- apply(which, 1, function(w) all(tapply(w, owner, function(x) all(x) || !any(x))))
  which <- which[whole, , drop = FALSE]; sse <- sse[whole]
  q <- rowSums(which) + 1
  aicc <- n * log(sse / n) + 2 * q * n / (n - q - 1)
  stopifnot(nrow(which) == 2^length(effects))
  o <- order(aicc, q)[seq_len(top)]
  list(sets = lapply(o, function(m) match(unique(owner[which[m, ]]), effects) - 1), aicc = aicc[o])
}
subsets <- best_subsets(5)
stopifnot(isTRUE(all.equal(subsets$aicc[1], {
  fit <- lm(form(subsets$sets[[1]]), data = d); q <- length(coef(fit))
  n * log(deviance(fit) / n) + 2 * q * n / (n - q - 1)
})))

lines <- c(sprintf("%d records read", n),
           rx("Forward stepwise (criterion FStatistics)"),
           model_lines(fstep(0.05, 0.1)),
           rx("Best subsets (criterion AICC)"),
           model_lines(sort(subsets$sets[[1]])),
           "Best subsets by AICC")
for (r in seq_along(subsets$sets))
  lines <- c(lines, paste(r, rx(g4(subsets$aicc[r])), rx(paste(effects[sort(subsets$sets[[r]]) + 1], collapse = " ")),
                          sep = " +"))
writeLines(unname(lines), "examples/alm_demo_mtcars_expected.txt")
