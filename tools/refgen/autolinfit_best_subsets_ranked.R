# Ranked reference lists of the best-subsets search of automatic linear modeling: the N best
# subsets by the corrected AIC and by adjusted R-square, in the order the model manager's keeper
# ranks them, for mtcars' ten covariates, for the 20-predictor fixture, for the hybrid search
# over the fixture and for mtcars with an aliased covariate.
#
# Writes builders/autolinfit/tests/data/best_subsets_ranked_r.csv with the columns
#   case,criterion,rank,effects,params,value
# effects: one '0'/'1' per effect in effect order (1 = in the model); params: the model's
# non-redundant parameters, intercept included (q); value: the criterion, 17 significant digits.
# Every model has an intercept; n is the number of rows, SSE the residual sum of squares and SST
# the corrected total sum of squares:
#   AICC = n ln(SSE / n) + 2 q n / (n - q - 1)   (criterion "AICC", smaller is better)
#   adjusted R-square = 1 - (n - 1) (SSE / SST) / (n - q)   (criterion "ARS", larger is better)
# Rank order: the criterion value; values within 1e-12 of each other by fewer parameters, then
# by the effect scan (the model holding the lowest-indexed effect on which the two differ ranks
# first); the empty model (intercept only) is a candidate.
#
# Cases:
#   mtcars10_top10, mtcars10_top100: mpg on cyl, disp, hp, drat, wt, qsec, vs, am, gear, carb
#     (testdata/mtcars.csv), effects 0 .. 9 in that order; the 10 and 100 best.
#   subsets20_top10: y on x1 .. x20 of testdata/alm_subsets20.csv (written by
#     autolinfit_subsets20_data.R), effects 0 .. 19; the 10 best.
#   The subsets come from leaps::regsubsets(method = "exhaustive", nbest = N, nvmax = all,
#   really.big = TRUE): the N best of every size hold the N best overall, as both criteria are
#   increasing in SSE at a fixed size. The kept models' SSE is recomputed by stats::lm.fit (QR)
#   and checked against leaps' to 1e-9 relative.
#   subsets20_stepwise: forward stepwise under AICC on the fixture (tolerance to enter 1e-4, no
#     limit of effects or steps): the starting (empty) model, then the model after every entry
#     or removal, in order (rank = step). An entry takes the eligible effect of the smallest
#     AICC (the lowest index among equal values) when that value is not above the current one;
#     an effect is eligible when its tolerance 1 - R-square on the model's predictors is at
#     least the tolerance to enter and its entry leaves every model predictor a variance
#     inflation of at most 1 / tolerance to enter. After each entry, effects leave one at a time
#     while the smallest AICC of a removal is not above the current one.
#   hybrid5_top10: the hybrid search with a limit of e = 5 effects on the fixture: with k the
#     effects stepwise selected (5 < k < 10 here), the type III F tests of the stepwise model
#     (stats::drop1(test = "F")) rank its effects by significance (then effect index); the
#     k - 5 most significant stay in every model and the subsets of the 5 least significant are
#     searched (2^5 models, the stepwise model among them); the 10 best by AICC.
#   hybrid10_top10: the same search with a limit of 10 >= k: the subsets of the k stepwise
#     effects alone (2^k - 1 models, the empty model not among them); the 10 best by AICC.
#   aliased_top10: mpg on the ten mtcars covariates and dispwt = disp + wt (effect 10, aliased
#     with disp and wt together), every subset fitted by stats::lm.fit; the subsets holding all
#     three of disp, wt and dispwt are left out (the search never forms them: the third of the
#     three waits until another leaves); the 10 best by AICC and by adjusted R-square.
#
# Package and functions: R (Debian r-base-core) stats::lm.fit, stats::lm, stats::drop1,
# stats::deviance; leaps (Debian r-cran-leaps) regsubsets and its summary's which and rss.
# Run: Rscript tools/refgen/autolinfit_best_subsets_ranked.R
suppressMessages(library(leaps))
args <- commandArgs(trailingOnly = FALSE)
here <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
root <- normalizePath(file.path(here, "..", ".."))
out <- file.path(root, "builders", "autolinfit", "tests", "data")
fmt <- function(x) trimws(formatC(as.numeric(x), digits = 17, format = "g"))
kTie <- 1e-12

# The criteria of a model of q parameters and residual sum of squares sse.
aicc <- function(sse, q, n) n * log(sse / n) + 2 * q * n / (n - q - 1)
ars <- function(sse, q, n, sst) 1 - (n - 1) * (sse / sst) / (n - q)

# SSE of y on an intercept and the columns `used` of X (logical), and the rank of that fit.
fit_sse <- function(X, y, used) {
  Z <- cbind(1, X[, used, drop = FALSE])
  f <- lm.fit(Z, y)
  list(sse = sum(f$residuals^2), q = f$rank)
}

# Whether model a (logical vector) ranks before model b at equal values: fewer parameters, then
# the one holding the first effect on which they differ.
tie_before <- function(a, qa, b, qb) {
  if (qa != qb) return(qa < qb)
  d <- which(a != b)
  length(d) > 0 && a[d[1]]
}

# Orders the candidates (list of logical vectors, their q and values) best first.
rank_models <- function(sets, qs, values, larger_better) {
  v <- if (larger_better) -values else values
  o <- order(v)
  # Neighbours within the tie distance are put in the keeper's order (a bubble pass until no
  # swap; the values are already in order).
  repeat {
    swapped <- FALSE
    for (i in seq_len(length(o) - 1)) {
      a <- o[i]; b <- o[i + 1]
      if (abs(values[a] - values[b]) < kTie && tie_before(sets[[b]], qs[b], sets[[a]], qs[a])) {
        o[i] <- b; o[i + 1] <- a; swapped <- TRUE
      }
    }
    if (!swapped) break
  }
  o
}

rows <- character(0)
emit <- function(case, crit, sets, qs, values, o, top) {
  for (r in seq_len(min(top, length(o)))) {
    m <- o[r]
    rows <<- c(rows, paste(case, crit, r - 1, paste(as.integer(sets[[m]]), collapse = ""), qs[m],
                           fmt(values[m]), sep = ","))
  }
}

# The N best by both criteria among every subset, through regsubsets.
ranked_by_leaps <- function(case, X, y, top) {
  n <- nrow(X); k <- ncol(X)
  sst <- sum((y - mean(y))^2)
  rs <- regsubsets(x = X, y = y, method = "exhaustive", nbest = top, nvmax = k, really.big = TRUE)
  s <- summary(rs)
  sets <- c(list(rep(FALSE, k)), lapply(seq_len(nrow(s$which)), function(r) unname(s$which[r, -1])))
  sse_leaps <- c(sst, s$rss)
  sse <- numeric(length(sets)); qs <- integer(length(sets))
  for (m in seq_along(sets)) {
    f <- fit_sse(X, y, sets[[m]])
    sse[m] <- f$sse; qs[m] <- f$q
  }
  stopifnot(all(abs(sse - sse_leaps) <= 1e-9 * sse), all(qs == sapply(sets, sum) + 1))
  for (crit in c("AICC", "ARS")) {
    values <- if (crit == "AICC") aicc(sse, qs, n) else ars(sse, qs, n, sst)
    emit(case, crit, sets, qs, values, rank_models(sets, qs, values, crit == "ARS"), top)
  }
}

mt <- read.csv(file.path(root, "testdata", "mtcars.csv"), stringsAsFactors = FALSE)
mtcols <- c("cyl", "disp", "hp", "drat", "wt", "qsec", "vs", "am", "gear", "carb")
Xmt <- as.matrix(mt[, mtcols])
ranked_by_leaps("mtcars10_top10", Xmt, mt$mpg, 10)
ranked_by_leaps("mtcars10_top100", Xmt, mt$mpg, 100)

d20 <- read.csv(file.path(root, "testdata", "alm_subsets20.csv"))
X20 <- as.matrix(d20[, paste0("x", 1:20)])
y20 <- d20$y
ranked_by_leaps("subsets20_top10", X20, y20, 10)

# Forward stepwise under AICC.
stepwise_aicc <- function(X, y, tol_enter = 1e-4) {
  n <- nrow(X); k <- ncol(X)
  inm <- rep(FALSE, k)
  crit <- function(set) { f <- fit_sse(X, y, set); aicc(f$sse, f$q, n) }
  current <- crit(inm)
  path <- list(list(set = inm, value = current))
  tolerance <- function(j, set) {
    if (!any(set)) return(1)
    f <- lm.fit(cbind(1, X[, set, drop = FALSE]), X[, j])
    sum(f$residuals^2) / sum((X[, j] - mean(X[, j]))^2)
  }
  repeat {
    best <- NA; best_value <- Inf
    for (j in which(!inm)) {
      if (tolerance(j, inm) < tol_enter) next
      trial <- inm; trial[j] <- TRUE
      vif_ok <- all(sapply(which(inm), function(m) 1 / tolerance(m, trial & seq_len(k) != m) * tol_enter <= 1))
      if (!vif_ok) next
      v <- crit(trial)
      if (v < best_value) { best <- j; best_value <- v }
    }
    if (is.na(best) || best_value > current) break
    inm[best] <- TRUE; current <- best_value
    path[[length(path) + 1]] <- list(set = inm, value = current)
    repeat {
      if (!any(inm)) break
      worst <- NA; worst_value <- Inf
      for (j in which(inm)) {
        trial <- inm; trial[j] <- FALSE
        v <- crit(trial)
        if (v < worst_value) { worst <- j; worst_value <- v }
      }
      if (worst_value > current) break
      inm[worst] <- FALSE; current <- worst_value
      path[[length(path) + 1]] <- list(set = inm, value = current)
    }
  }
  path
}

path <- stepwise_aicc(X20, y20)
psets <- lapply(path, `[[`, "set")
emit("subsets20_stepwise", "AICC", psets, sapply(psets, sum) + 1, sapply(path, `[[`, "value"),
     seq_along(path), length(path))
selected <- which(path[[length(path)]]$set)
k <- length(selected)

hybrid <- function(case, e, top) {
  n <- nrow(X20)
  if (k > e) {
    stopifnot(k < 2 * e)
    fit <- lm(reformulate(paste0("x", selected), "y"), data = d20)
    p <- drop1(fit, test = "F")[["Pr(>F)"]][-1]
    # Stable order by significance, then effect index (selected is ascending).
    ord <- order(p, selected)
    stopifnot(length(unique(p)) == length(p))
    fixed <- selected[ord[seq_len(k - e)]]
    cand <- selected[ord[(k - e + 1):k]]
  } else {
    fixed <- integer(0)
    cand <- selected
  }
  sets <- list(); qs <- integer(0); values <- numeric(0)
  for (mask in 0:(2^length(cand) - 1)) {
    set <- rep(FALSE, ncol(X20))
    set[fixed] <- TRUE
    set[cand[bitwAnd(mask, 2^(seq_along(cand) - 1)) != 0]] <- TRUE
    if (!any(set) && k <= e) next
    f <- fit_sse(X20, y20, set)
    sets[[length(sets) + 1]] <- set
    qs <- c(qs, f$q)
    values <- c(values, aicc(f$sse, f$q, n))
  }
  emit(case, "AICC", sets, qs, values, rank_models(sets, qs, values, FALSE), top)
}
stopifnot(k > 5, k < 10)
hybrid("hybrid5_top10", 5, 10)
hybrid("hybrid10_top10", 10, 10)

# mtcars with the aliased dispwt: every subset by lm.fit.
mt$dispwt <- mt$disp + mt$wt
Xal <- as.matrix(mt[, c(mtcols, "dispwt")])
ya <- mt$mpg
sst <- sum((ya - mean(ya))^2)
sets <- list(); qs <- integer(0); sses <- numeric(0)
for (mask in 0:(2^11 - 1)) {
  set <- bitwAnd(mask, 2^(0:10)) != 0
  if (set[2] && set[5] && set[11]) next
  f <- fit_sse(Xal, ya, set)
  stopifnot(f$q == sum(set) + 1)
  sets[[length(sets) + 1]] <- set
  qs <- c(qs, f$q)
  sses <- c(sses, f$sse)
}
n <- nrow(Xal)
for (crit in c("AICC", "ARS")) {
  values <- if (crit == "AICC") aicc(sses, qs, n) else ars(sses, qs, n, sst)
  emit("aliased_top10", crit, sets, qs, values, rank_models(sets, qs, values, crit == "ARS"), 10)
}

writeLines(c("case,criterion,rank,effects,params,value", rows), file.path(out, "best_subsets_ranked_r.csv"))
