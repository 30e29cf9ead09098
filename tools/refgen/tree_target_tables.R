#!/usr/bin/Rscript
# Reference numbers of the tree family's target statistics and tables from R (r-base-core:
# anova(lm()), xtabs, chisq.test, glm with the poisson family).
#
# Usage: Rscript tools/refgen/tree_target_tables.R > trees/treecache/tests/data/tree_tables_r.txt
#
# Lines, space separated, numbers with 17 significant digits:
#   case y f w g2 g3 g5             a case of the F-test data (frequency f, case weight w, and its
#                                   group among 2, 3 and 5)
#   anova k F df1 df2 p             anova(lm(y ~ g, weights = w)) on the cases repeated f times
#   entry dep pred w                a record of the 3 x 4 contingency fixture
#   xtab dep pred value             xtabs(w ~ dep + pred)
#   deptotal dep list value         a dependent value's total over the predictor list (list 0:
#                                   all; 1: {3, 9}; 2: {9, 42 (not coded)})
#   cell row col n c                a cell of the 4 x 3 chi-square table: count and weighted count
#   score col s                     the ordinal target scores
#   pearson/lr value                chisq.test(correct = FALSE) and 2 sum n ln(n / e)
#   pearsonp/lrp value              pchisq(statistic, df)
#   fitted row col m                fitted(glm(n ~ row + col, poisson, offset = log(n / c)))
#   wlmps/wlmlr value               Pearson and deviance of that fit
#   ordinal value                   the deviance difference with + row:s
num <- function(x) sprintf("%.17g", x)
out <- function(...) cat(paste(sapply(list(...), function(v) if (is.numeric(v)) num(v) else v), collapse = " "), "\n")
cat("# made by tools/refgen/tree_target_tables.R; do not edit.\n")

# ---- F test: 40 cases
set.seed(20261217)
n <- 40
y <- round(rnorm(n, 10, 3), 2)
f <- sample(1:3, n, replace = TRUE)
w <- sample(c(0.5, 1, 1.5, 2), n, replace = TRUE)
g2 <- rep(0:1, length.out = n)
g3 <- rep(0:2, length.out = n)
g5 <- rep(0:4, length.out = n)
y <- y + c(0, 1.5)[g2 + 1] + c(0, -1, 2)[g3 + 1] * 0.5
for (i in 1:n) out("case", y[i], f[i], w[i], g2[i], g3[i], g5[i])
idx <- rep(1:n, f)
for (k in c(2, 3, 5)) {
  g <- factor(list(g2, g3, g5)[[match(k, c(2, 3, 5))]][idx])
  a <- anova(lm(y[idx] ~ g, weights = w[idx]))
  out("anova", k, a[1, "F value"], a[1, "Df"], a[2, "Df"], a[1, "Pr(>F)"])
}

# ---- contingency fixture: dependent values 30, 10, 20 and predictor values 9, 3, 7, 1 in
# first-seen order
ent <- data.frame(dep = c(30, 10, 20, 30, 10, 10, 20, 30, 20, 10, 30, 20, 10),
                  pred = c(9, 3, 9, 7, 7, 1, 1, 3, 3, 9, 1, 7, 9),
                  w = c(1.5, 2, 0.25, 3, 1, 4.5, 2, 0.75, 1, 2.5, 1.25, 0.5, 1))
for (i in seq_len(nrow(ent))) out("entry", ent$dep[i], ent$pred[i], ent$w[i])
xt <- xtabs(w ~ dep + pred, data = ent)
for (d in rownames(xt)) for (p in colnames(xt)) out("xtab", as.numeric(d), as.numeric(p), xt[d, p])
lists <- list(NULL, c(3, 9), c(9, 42))
for (d in rownames(xt)) for (l in 0:2) {
  cols <- if (l == 0) colnames(xt) else intersect(as.character(lists[[l + 1]]), colnames(xt))
  out("deptotal", as.numeric(d), l, sum(xt[d, cols]))
}

# ---- chi-square: 4 predictor rows x 3 target columns, counts and weighted counts
nmat <- matrix(c(12, 7, 5,
                 6, 14, 9,
                 3, 8, 16,
                 10, 4, 6), 4, byrow = TRUE)
cmat <- nmat * matrix(c(1.2, 0.8, 1.0,
                        0.6, 1.1, 1.4,
                        1.3, 0.9, 0.7,
                        1.0, 1.5, 0.8), 4, byrow = TRUE)
scores <- c(1, 2, 4)
for (i in 1:4) for (j in 1:3) out("cell", i - 1, j - 1, nmat[i, j], cmat[i, j])
for (j in 1:3) out("score", j - 1, scores[j])
e <- outer(rowSums(nmat), colSums(nmat)) / sum(nmat)
pearson <- unname(suppressWarnings(chisq.test(nmat, correct = FALSE))$statistic)
lr <- 2 * sum(nmat * log(nmat / e))
df <- (3 - 1) * (4 - 1)
out("pearson", pearson)
out("lr", lr)
out("pearsonp", pchisq(pearson, df))
out("lrp", pchisq(lr, df))
d <- data.frame(n = as.vector(nmat), c = as.vector(cmat),
                row = factor(rep(1:4, 3)), col = factor(rep(1:3, each = 4)),
                s = rep(scores, each = 4))
# Converged to the last digits of the deviance; a smaller epsilon only chases rounding noise.
ctl <- glm.control(epsilon = 1e-12, maxit = 200)
fit <- suppressWarnings(glm(n ~ row + col, family = poisson, offset = log(n / c), data = d, control = ctl))
m <- fitted(fit)
for (k in seq_len(nrow(d))) out("fitted", as.integer(d$row[k]) - 1, as.integer(d$col[k]) - 1, m[k])
out("wlmps", sum((d$n - m)^2 / m))
out("wlmlr", deviance(fit))
fit2 <- suppressWarnings(glm(n ~ row + col + row:s, family = poisson, offset = log(n / c), data = d, control = ctl))
out("ordinal", deviance(fit) - deviance(fit2))
out("ordinalp", pchisq(deviance(fit) - deviance(fit2), 4 - 1))
