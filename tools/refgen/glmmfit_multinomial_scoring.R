# Category probabilities, linear predictors, their standard errors and delta-method intervals of
# nominal and ordinal targets, for the checks of the mixed-model nominal and ordinal record
# scorers with injected coefficients and no random effects.
#
# Packages and functions: nnet (Debian r-cran-nnet): nnet::multinom (baseline-category logit;
# predict(type = "probs"), vcov); MASS (r-cran-mass): MASS::polr with the methods "logistic",
# "probit", "cloglog", "loglog" and "cauchit" (predict(type = "probs"), vcov); R: stats::plogis,
# pnorm, pcauchy and the Gumbel forms polr uses (cloglog 1 - exp(-exp(q)), loglog exp(-exp(-q)))
# for the cumulative probabilities, stats::qt.
#
# Data: testdata/warpbreaks.csv. Target tension coded L = 0, M = 1, H = 2; wool coded A = 0,
# B = 1 and entered with contr.SAS (the column of A, B the reference); breaks a covariate.
#   nominal: multinom(tension ~ wool + breaks) with H (the last category) as the baseline;
#     beta in the library's layout: per non-reference category k = 0 (L), 1 (M) the block
#     (intercept, wool A, wool B = 0, breaks).
#   ordinal_<method>: polr(tension ~ wool + breaks, method), logit P(Y <= j) = zeta_j - x'b;
#     beta in the library's layout (zeta_0, zeta_1, wool A, wool B = 0, breaks), the design row
#     of threshold j being (e_j, -x).
# Per model:
#   beta (parameter order above); vcov: the covariance of beta in that order, row major, zero
#     rows and columns at wool B (multinom's and polr's vcov rearranged);
#   per record (row = 0-based record of the data file):
#     eta_k: the linear predictors (nominal: log(p_k / p_H); ordinal: zeta_j - x'b);
#     prob_k: predict(type = "probs") in category order L, M, H;
#     cum_j (ordinal): pfun(zeta_j - x'b) with the method's distribution function;
#     se_k: sqrt(l_k' V l_k), l_k the design row of category / threshold k;
#     lower_k, upper_k with t = qt(0.975, 50):
#       nominal: p_i -/+ t sqrt(g' S g), S the covariance of the two linear predictors and
#         g_j = p_i (1{i = j} - p_j), clipped to [0, 1];
#       ordinal: pfun(eta_j -/+ t se_j), clipped to [0, 1].
#
# Output builders/glmmfit/tests/data/multinomial_scoring_r.csv: model,quantity,row,value (values
# "%.17g").
# Run: Rscript tools/refgen/glmmfit_multinomial_scoring.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
suppressMessages({
  library(nnet)
  library(MASS)
})

d <- read.csv("testdata/warpbreaks.csv", stringsAsFactors = FALSE)
d$y <- match(d$tension, c("L", "M", "H")) - 1
d$wool <- factor(d$wool, levels = c("A", "B"))
contrasts(d$wool) <- contr.SAS(2)  # the column of A
n <- nrow(d)
woolA <- as.numeric(d$wool == "A")
X <- cbind(1, woolA, 0, d$breaks)  # the library's row: intercept, wool A, wool B, breaks
t50 <- qt(0.975, 50)

rows <- list()
add <- function(model, quantity, values) {
  rows[[length(rows) + 1]] <<- data.frame(model = model, quantity = quantity, row = seq_along(values) - 1,
                                          value = unname(as.numeric(values)), stringsAsFactors = FALSE)
}
close_to <- function(a, b, tol) stopifnot(max(abs(a - b)) <= tol)

# ---- nominal ----
d$yn <- factor(d$y, levels = c(2, 0, 1))
fit <- multinom(yn ~ wool + breaks, data = d, trace = FALSE,
                maxit = 1000, reltol = 1e-14, abstol = 1e-14)
cf <- coef(fit)  # rows "0", "1"; columns (Intercept), wool1 (wool A), breaks
beta <- c(cf["0", "(Intercept)"], cf["0", "wool1"], 0, cf["0", "breaks"],
          cf["1", "(Intercept)"], cf["1", "wool1"], 0, cf["1", "breaks"])
# vcov rows are named "0:(Intercept)", "0:wool1", ...
V0 <- vcov(fit)
names8 <- c("0:(Intercept)", "0:wool1", NA, "0:breaks", "1:(Intercept)", "1:wool1", NA, "1:breaks")
V <- matrix(0, 8, 8)
for (a in 1:8) for (b in 1:8)
  if (!is.na(names8[a]) && !is.na(names8[b])) V[a, b] <- V0[names8[a], names8[b]]
probs <- suppressWarnings(predict(fit, newdata = d, type = "probs"))[, c("0", "1", "2")]
eta <- cbind(X %*% beta[1:4], X %*% beta[5:8])
close_to(cbind(exp(eta), 1) / (1 + rowSums(exp(eta))), unname(probs), 1e-14)
add("nominal", "beta", beta)
add("nominal", "vcov", t(V))
for (k in 0:1) add("nominal", paste0("eta_", k), eta[, k + 1])
for (k in 0:2) add("nominal", paste0("prob_", k), probs[, k + 1])
se <- matrix(0, n, 2)
lower <- upper <- matrix(0, n, 3)
for (r in 1:n) {
  L <- rbind(c(X[r, ], rep(0, 4)), c(rep(0, 4), X[r, ]))
  S <- L %*% V %*% t(L)
  se[r, ] <- sqrt(diag(S))
  p <- probs[r, ]
  for (i in 1:3) {
    g <- -p[i] * p[1:2]
    if (i < 3) g[i] <- p[i] * (1 - p[i])
    half <- t50 * sqrt(max(0, drop(t(g) %*% S %*% g)))
    lower[r, i] <- max(0, p[i] - half)
    upper[r, i] <- min(1, p[i] + half)
  }
}
for (k in 0:1) add("nominal", paste0("se_", k), se[, k + 1])
for (k in 0:2) {
  add("nominal", paste0("lower_", k), lower[, k + 1])
  add("nominal", paste0("upper_", k), upper[, k + 1])
}

# ---- ordinal ----
d$yo <- factor(d$y, levels = 0:2, ordered = TRUE)
pfuns <- list(logistic = plogis, probit = pnorm, cloglog = function(q) 1 - exp(-exp(q)),
              loglog = function(q) exp(-exp(-q)), cauchit = pcauchy)
for (method in names(pfuns)) {
  pfun <- pfuns[[method]]
  fit <- polr(yo ~ wool + breaks, data = d, method = method, Hess = TRUE,
              control = list(reltol = 1e-14, maxit = 1000))
  zeta <- unname(fit$zeta)
  b <- unname(coef(fit)[c("wool1", "breaks")])
  beta <- c(zeta, b[1], 0, b[2])
  # vcov: coefficients first, then the thresholds.
  V0 <- vcov(fit)
  names5 <- c("0|1", "1|2", "wool1", NA, "breaks")
  V <- matrix(0, 5, 5)
  for (a in 1:5) for (c in 1:5)
    if (!is.na(names5[a]) && !is.na(names5[c])) V[a, c] <- V0[names5[a], names5[c]]
  xb <- drop(X[, c(2, 3, 4)] %*% beta[3:5])
  eta <- cbind(zeta[1] - xb, zeta[2] - xb)
  cum <- pfun(eta)
  probs <- suppressWarnings(predict(fit, newdata = d, type = "probs"))
  close_to(cbind(cum[, 1], cum[, 2] - cum[, 1], 1 - cum[, 2]), unname(probs), 1e-14)
  model <- paste0("ordinal_", method)
  add(model, "beta", beta)
  add(model, "vcov", t(V))
  for (j in 0:1) {
    L <- cbind(if (j == 0) 1 else 0, if (j == 1) 1 else 0, -X[, 2:4])
    s <- sqrt(rowSums((L %*% V) * L))
    add(model, paste0("eta_", j), eta[, j + 1])
    add(model, paste0("cum_", j), cum[, j + 1])
    add(model, paste0("se_", j), s)
    add(model, paste0("lower_", j), pmax(0, pfun(eta[, j + 1] - t50 * s)))
    add(model, paste0("upper_", j), pmin(1, pfun(eta[, j + 1] + t50 * s)))
  }
  for (k in 0:2) add(model, paste0("prob_", k), probs[, k + 1])
}

out <- do.call(rbind, rows)
out$value <- sprintf("%.17g", out$value)
write.csv(out, file.path("builders/glmmfit/tests/data", "multinomial_scoring_r.csv"), row.names = FALSE,
          quote = FALSE)
