# Reference values for the lsqcore estimated-marginal-means tests.
#
# Every model is fitted with stats::lm or stats::glm on an over-parameterised model matrix
# (intercept, one column per factor level, one per interaction cell, then the covariate); the
# columns lm/glm find aliased (the last levels) get estimate 0 and zero rows and columns in the
# covariance matrix (stats::vcov). The reference grid is built here independently of the
# library: a marginal mean's L row is the average of the model-matrix rows of the grid cells it
# covers (covariate at its mean), mean = L b, SE = sqrt(L V L'). Each grid mean is checked
# against stats::predict on the ordinary full-rank fit (y ~ A * B + X, treatment contrasts).
#
# 1. OLS, y ~ A + B + A:B + X (A three levels, B two): means of A (X at its mean, B averaged),
#    their pairwise differences with two-sided t p-values (stats::pt), stats::p.adjust
#    "bonferroni" and "holm" over the three pairs, Bonferroni bounds (stats::qt); the six A x B
#    cell means with the fifteen pairwise differences, Bonferroni-adjusted over fifteen pairs.
# 2. The same data without the cells A = 2, B = 1 (an empty cell, whose interaction column is
#    left out): the five estimable cell means (stats::predict) with their standard errors.
# 3. Poisson log-link glm, y ~ A + B + X: means of A on the linear-predictor scale with their
#    standard errors; response-scale mean exp(eta), SE = exp(eta) * se(eta), bounds
#    exp(eta -+ stats::qnorm(0.975) * se(eta)).
#
# Output: foundation/lsqcore/tests/data/emmeans_r.txt, one labelled line per item
# ("label v1 v2 ..."), 17 significant digits; matrices row by row.
# Run: Rscript tools/refgen/lsqcore_emmeans.R

# Paths are relative to the repository root, found from this script's own location.
local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
out <- file("foundation/lsqcore/tests/data/emmeans_r.txt", "w")
emit <- function(label, v) writeLines(paste(c(label, sprintf("%.17g", v)), collapse = " "), out)

A <- rep(c(0, 1, 2), each = 8)
B <- rep(c(0, 0, 0, 1, 1, 0, 1, 1), 3)
X <- c(1.2, 2.5, 0.7, 3.1, 1.9, 2.2, 0.4, 2.8, 1.5, 3.3, 2.0, 0.9, 2.6, 1.1, 3.0, 1.7,
       2.4, 0.8, 1.6, 2.9, 3.5, 1.3, 2.1, 0.6)
y <- c(4.1, 5.9, 3.2, 7.4, 6.0, 5.1, 3.9, 6.8, 5.0, 7.7, 6.1, 4.9, 7.9, 4.4, 8.6, 5.3,
       6.2, 3.9, 5.2, 8.8, 9.1, 5.0, 7.3, 4.6)

# Over-parameterised model matrix: 1, A0 A1 A2, B0 B1, A0B0 A0B1 A1B0 A1B1 A2B0 A2B1, X.
overRow <- function(a, b, x, withAB = TRUE) {
  r <- c(1, as.numeric(0:2 == a), as.numeric(0:1 == b))
  if (withAB) r <- c(r, as.numeric(rep(0:2, each = 2) == a & rep(0:1, 3) == b))
  c(r, x)
}
overMatrix <- function(a, b, x, withAB = TRUE) t(mapply(overRow, a, b, x, MoreArgs = list(withAB = withAB)))

fitOver <- function(M, y, family = NULL) {
  fit <- if (is.null(family)) lm(y ~ M - 1) else glm(y ~ M - 1, family = family)
  b <- coef(fit)
  keep <- !is.na(b)
  b[!keep] <- 0
  V <- matrix(0, ncol(M), ncol(M))
  V[keep, keep] <- vcov(fit, complete = FALSE)
  list(b = unname(b), V = V, df = fit$df.residual, fit = fit)
}

emitMatrix <- function(label, V) for (i in seq_len(nrow(V))) emit(paste0(label, i - 1), V[i, ])

# 1. OLS with interaction.
M <- overMatrix(A, B, X)
f <- fitOver(M, y)
ref <- lm(y ~ factor(A) * factor(B) + X)
xbar <- mean(X)
emit("ols_b", f$b)
emitMatrix("ols_V", f$V)
emit("ols_df", f$df)
emit("ols_xbar", xbar)

L <- t(sapply(0:2, function(a) colMeans(overMatrix(c(a, a), c(0, 1), c(xbar, xbar)))))
m <- as.vector(L %*% f$b)
se <- sqrt(diag(L %*% f$V %*% t(L)))
# The same means from the ordinary fit.
pr <- sapply(0:2, function(a) mean(predict(ref, data.frame(A = c(a, a), B = c(0, 1), X = xbar))))
stopifnot(max(abs(pr - m)) < 1e-10)
emit("ols_A_mean", m)
emit("ols_A_se", se)

pairs <- rbind(c(1, 2), c(1, 3), c(2, 3))
D <- t(apply(pairs, 1, function(p) L[p[1], ] - L[p[2], ]))
d <- as.vector(D %*% f$b)
dse <- sqrt(diag(D %*% f$V %*% t(D)))
p <- 2 * pt(-abs(d / dse), f$df)
emit("ols_A_diff", d)
emit("ols_A_diff_se", dse)
emit("ols_A_diff_t", d / dse)
emit("ols_A_diff_p", p)
emit("ols_A_diff_bonferroni", p.adjust(p, "bonferroni"))
emit("ols_A_diff_holm", p.adjust(p, "holm"))
q <- qt(1 - 0.05 / (2 * 3), f$df)
emit("ols_A_diff_bonf_lower", d - q * dse)
emit("ols_A_diff_bonf_upper", d + q * dse)

# A x B cells, A slowest and B fastest.
cells <- expand.grid(B = 0:1, A = 0:2)[, c("A", "B")]
Lc <- overMatrix(cells$A, cells$B, rep(xbar, 6))
cm <- as.vector(Lc %*% f$b)
stopifnot(max(abs(cm - predict(ref, data.frame(A = cells$A, B = cells$B, X = xbar)))) < 1e-10)
emit("ols_AB_mean", cm)
emit("ols_AB_se", sqrt(diag(Lc %*% f$V %*% t(Lc))))
# The fifteen pairs (i < j) in order (0,1), (0,2), ..., (4,5).
ij <- t(combn(6, 2))
Dc <- t(apply(ij, 1, function(p) Lc[p[1], ] - Lc[p[2], ]))
dc <- as.vector(Dc %*% f$b)
dcse <- sqrt(diag(Dc %*% f$V %*% t(Dc)))
pc <- 2 * pt(-abs(dc / dcse), f$df)
emit("ols_AB_diff", dc)
emit("ols_AB_diff_se", dcse)
emit("ols_AB_diff_bonferroni", p.adjust(pc, "bonferroni"))

# 2. The empty cell A = 2, B = 1.
keep <- !(A == 2 & B == 1)
# The empty cell has no parameter: its column (A2B1, the twelfth) is left out.
Me <- overMatrix(A[keep], B[keep], X[keep])[, -12]
fe <- fitOver(Me, y[keep])
refe <- lm(y ~ factor(A) * factor(B) + X, data = data.frame(A = A[keep], B = B[keep], X = X[keep], y = y[keep]))
xbe <- mean(X[keep])
emit("empty_b", fe$b)
emitMatrix("empty_V", fe$V)
emit("empty_df", fe$df)
emit("empty_xbar", xbe)
ecells <- cells[!(cells$A == 2 & cells$B == 1), ]
Le <- overMatrix(ecells$A, ecells$B, rep(xbe, 5))[, -12]
em <- as.vector(Le %*% fe$b)
stopifnot(max(abs(em - suppressWarnings(predict(refe, data.frame(A = ecells$A, B = ecells$B, X = xbe))))) < 1e-10)
emit("empty_cells_A", ecells$A)
emit("empty_cells_B", ecells$B)
emit("empty_cell_mean", em)
emit("empty_cell_se", sqrt(diag(Le %*% fe$V %*% t(Le))))

# 3. Poisson log link, y ~ A + B + X.
count <- c(3, 6, 2, 9, 7, 5, 2, 8, 4, 11, 6, 5, 9, 3, 12, 6, 7, 2, 5, 13, 15, 4, 9, 3)
Mp <- overMatrix(A, B, X, withAB = FALSE)
fp <- fitOver(Mp, count, poisson(link = "log"))
refp <- glm(count ~ factor(A) + factor(B) + X, family = poisson)
emit("pois_b", fp$b)
emitMatrix("pois_V", fp$V)
Lp <- t(sapply(0:2, function(a) colMeans(overMatrix(c(a, a), c(0, 1), c(xbar, xbar), withAB = FALSE))))
eta <- as.vector(Lp %*% fp$b)
seEta <- sqrt(diag(Lp %*% fp$V %*% t(Lp)))
pe <- sapply(0:2, function(a) mean(predict(refp, data.frame(A = c(a, a), B = c(0, 1), X = xbar), type = "link")))
stopifnot(max(abs(pe - eta)) < 1e-10)
emit("pois_A_eta", eta)
emit("pois_A_se_eta", seEta)
emit("pois_A_mu", exp(eta))
emit("pois_A_se_mu", exp(eta) * seEta)
z <- qnorm(0.975)
emit("pois_A_lower", exp(eta - z * seEta))
emit("pois_A_upper", exp(eta + z * seEta))
close(out)
