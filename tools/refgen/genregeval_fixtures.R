# Fixtures shared by the general regression reference scripts (genregeval_*.R): each function
# draws one generated data set from its own seed and returns the training rows and the new rows
# the references are written for. The scripts that write golden files and the document writer
# (genregeval_documents.R) source this file, so a document and a golden file of the same fit
# come from the same rows.
#
# Source it with: source(file.path(<folder of the calling script>, "genregeval_fixtures.R"))

# The folder of the running Rscript file.
genreg_script_dir <- function() {
  args <- commandArgs(trailingOnly = FALSE)
  dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
}

# genregeval_scoring.R: 40 rows (set.seed(2)); factor a (levels 1, 2, 3), covariates x1, x2,
# x2sq; responses y, b, ev of n, e10, cnt with exposure exp(lexp), pos, cat4. nd: 15 new rows
# with the factor af. Returns list(d, nd); d has no af column yet.
genreg_scoring_data <- function() {
  set.seed(2)
  N <- 40
  a <- sample(rep(1:3, length.out = N))
  x1 <- round(runif(N, 0, 2), 3)
  x2 <- round(runif(N, -1, 1.5), 3)
  lin <- function(b) {
    b[1] + b[2] * (a == 1) + b[3] * (a == 2) + b[4] * x1 + b[5] * x2 + b[6] * (a == 1) * x1 +
      b[7] * (a == 2) * x1 + b[8] * x2^2
  }
  y <- round(lin(c(2, 0.5, -0.7, 1.2, -0.8, 0.6, -0.3, 0.4)) + rnorm(N, sd = 0.5), 4)
  pb <- plogis(lin(c(-0.3, 0.5, -0.4, 0.6, -0.8, 0.3, -0.2, 0.5)))
  b <- rbinom(N, 1, pb)
  n <- sample(5:15, N, replace = TRUE)
  ev <- rbinom(N, n, pb)
  e10 <- rbinom(N, 10, pb)
  lexp <- round(log(runif(N, 1, 5)), 4)
  cnt <- rnbinom(N, size = 4, mu = exp(lexp + lin(c(0.3, 0.2, -0.3, 0.4, -0.3, 0.2, -0.1, 0.2))))
  mug <- 1 / lin(c(0.8, 0.2, -0.1, 0.15, 0.1, 0.1, -0.05, 0.05))
  pos <- round(rgamma(N, shape = 6, rate = 6 / mug), 4)
  E <- cbind(0, lin(c(0.2, 0.3, -0.2, 0.2, -0.3, 0.1, 0.1, 0.2)),
             lin(c(0.1, -0.2, 0.2, 0.1, 0.3, -0.1, 0.1, -0.1)),
             lin(c(0.1, 0.1, 0.2, -0.2, 0.3, 0.1, -0.1, 0.1)))
  P <- exp(E) / rowSums(exp(E))
  cat4 <- apply(P, 1, function(p) sample(1:4, 1, prob = p))
  d <- data.frame(a, x1, x2, x2sq = x2^2, y, b, n, ev, e10, lexp, cnt, pos, cat4)

  # New rows inside the fixture's range, zeros and ones of the covariates (terms that vanish or
  # stay unchanged), and rows far outside it (predictions in the tails).
  nd <- data.frame(
    a    = c(1, 2, 3, 1, 2, 3, 3, 1, 2, 3, 1, 2, 1, 1, 3),
    x1   = c(0.5, 1.25, 1.9, 0, 0.75, 1, 0, 4, 4.5, 3.5, -2, -1.5, -3, 5, 0),
    x2   = c(0.3, -0.6, 1.2, 0, 1, -0.25, 0, 2.5, -2.5, 3, -2, 2.75, 2, -3, -3),
    n    = c(10, 7, 12, 5, 15, 9, 1, 20, 8, 11, 6, 14, 13, 9, 4),
    lexp = c(0.5, 1.2, 0, 1.6, 0.25, 0.9, 0, 1.1, 0.4, 1.5, 0.7, 0.2, 0.3, 0.6, 1))
  nd$x2sq <- nd$x2^2
  nd <- nd[, c("a", "x1", "x2", "x2sq", "n", "lexp")]
  nd$af <- factor(nd$a, levels = 1:3)
  list(d = d, nd = nd)
}

# The design of genregeval_scoring.R's models (contr.SAS set by the caller) and its fit control.
genreg_scoring_formula <- function(lhs, offset = FALSE) {
  rhs <- "af + x1 + x2 + af:x1 + I(x2^2)"
  if (offset) rhs <- paste(rhs, "+ offset(lexp)")
  as.formula(paste(lhs, "~", rhs))
}
genreg_scoring_control <- function() glm.control(epsilon = 1e-14, maxit = 200)

# genregeval_binary.R: 60 rows (set.seed(45)); factor f (levels 1, 2, 3), covariate x, target
# y 0/1. newd: every level at six covariate values. Returns list(train, newd).
genreg_binary_data <- function() {
  set.seed(45)
  n <- 60
  f <- factor(sample(1:3, n, replace = TRUE), levels = 1:3)
  x <- round(runif(n, -2, 2), 3)
  eta <- c(-0.4, 0.9, 0.2)[as.integer(f)] + 1.3 * x
  y <- rbinom(n, 1, plogis(eta))
  train <- data.frame(y = y, f = f, x = x)
  # New rows: every level at covariate values that put probabilities on both sides of 0.7.
  newd <- expand.grid(x = c(-1.5, -0.25, 0, 0.6, 1, 1.75), f = factor(1:3, levels = 1:3))
  newd <- newd[, c("f", "x")]
  list(train = train, newd = newd)
}

# genregeval_ordinal.R: 240 rows (set.seed(20261217)); ordered y 1 < 2 < 3 < 4, factor f
# (a, b, c), covariate x. newd: 7 new rows. Returns list(d, newd).
genreg_ordinal_data <- function() {
  set.seed(20261217)
  n <- 240
  f <- factor(sample(c("a", "b", "c"), n, replace = TRUE))
  x <- round(rnorm(n, 0, 1.5), 2)
  latent <- 0.8 * (f == "b") - 0.6 * (f == "c") + 0.9 * x + rlogis(n)
  y <- cut(latent, c(-Inf, -1, 0.5, 2, Inf), labels = c("1", "2", "3", "4"), ordered_result = TRUE)
  d <- data.frame(y = y, f = f, x = x)
  newd <- data.frame(f = factor(c("a", "b", "c", "a", "b", "c", "a"), levels = c("a", "b", "c")),
                     x = c(0, 1.25, -2.5, 3.75, -0.5, 0.8, -4))
  list(d = d, newd = newd)
}

# genregeval_cox.R: 40 rows (set.seed(45)); time, status, factor a (1..3), covariate x,
# stratum g (1, 2).
genreg_cox_data <- function() {
  set.seed(45)
  n <- 40
  data.frame(
    time = round(rexp(n, 0.2) + 0.5, 1),
    status = rbinom(n, 1, 0.75),
    a = factor(sample(1:3, n, replace = TRUE)),
    x = round(rnorm(n, 1, 0.8), 2),
    g = sample(1:2, n, replace = TRUE)
  )
}

# New records of a Cox fit with baseline table bh (basehaz) and strata texts of its rows:
# before the first time, at event times, between them and at the last time, every level at
# two covariate values, in each stratum.
genreg_cox_newdata <- function(bh, strata, stratified) {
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
  nd
}

# genregeval_clogit.R: 15 matched sets of 3 records (set.seed(45)), one case each; factor a
# (1, 2, 3), covariate x; newd: 8 new rows. Returns list(d, newd).
genreg_clogit_data <- function() {
  set.seed(45)
  sets <- 15
  per <- 3
  n <- sets * per
  d <- data.frame(set = rep(seq_len(sets), each = per),
                  a = factor(sample(1:3, n, replace = TRUE), levels = 1:3),
                  x = round(runif(n, -2, 2), 3))
  d$case <- 0
  for (s in seq_len(sets)) {
    rows <- which(d$set == s)
    w <- exp(0.8 * d$x[rows] + ifelse(d$a[rows] == 3, 0.7, ifelse(d$a[rows] == 2, -0.4, 0)))
    d$case[rows[sample(seq_along(rows), 1, prob = w)]] <- 1
  }
  newd <- data.frame(a = factor(c(1, 2, 3, 1, 2, 3, 3, 1), levels = 1:3),
                     x = c(0, 0, 0, 1.25, -1.5, 2.75, -3.125, -0.4),
                     set = 1)
  list(d = d, newd = newd)
}
