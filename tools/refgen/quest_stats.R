#!/usr/bin/Rscript
# Predictor tests of QUEST from R (r-base-core stats): the one-way ANOVA F of an ordered
# predictor across classes, Levene's F with centre = mean (the ANOVA of |x - class mean|) and
# Pearson's chi-square (chisq.test(correct = FALSE)) of a nominal predictor, each on the
# records repeated by their integer frequency weight.
#
# Usage: Rscript tools/refgen/quest_stats.R > trees/questgrow/tests/data/quest_stats_r.txt
#
# Lines: "rec target x w category" (the records), "anova F df1 df2 p", "levene F df1 df2 p",
# "chisq X df p", then the lda lines below; 17 significant digits.
num <- function(x) sprintf("%.17g", x)
cat("# made by tools/refgen/quest_stats.R; do not edit.\n")
set.seed(20261217)
n <- 40
target <- sample(0:2, n, replace = TRUE)
x <- round(rnorm(n, mean = c(1, 2, 4)[target + 1], sd = c(1, 3, 0.5)[target + 1]), 3)
w <- sample(1:3, n, replace = TRUE)
category <- (target + sample(0:3, n, replace = TRUE)) %% 4
for (i in 1:n) cat("rec", target[i], num(x[i]), w[i], category[i], "\n")
idx <- rep(1:n, w)
g <- factor(target[idx])
y <- x[idx]
a <- anova(lm(y ~ g))
cat("anova", num(a[1, "F value"]), a[1, "Df"], a[2, "Df"], num(a[1, "Pr(>F)"]), "\n")
dev <- abs(y - ave(y, g))
l <- anova(lm(dev ~ g))
cat("levene", num(l[1, "F value"]), l[1, "Df"], l[2, "Df"], num(l[1, "Pr(>F)"]), "\n")
t <- suppressWarnings(chisq.test(table(g, category[idx]), correct = FALSE))
cat("chisq", num(unname(t$statistic)), unname(t$parameter), num(t$p.value), "\n")
# Lines "lda class category count" (a 3 x 4 table) and "ld1 category score": MASS::lda's first
# discriminant score of one record per category, the categories dummy coded with the first
# dropped.
suppressPackageStartupMessages(library(MASS))
cells <- matrix(c(20, 5, 3, 2, 4, 15, 6, 10, 1, 3, 12, 9), nrow = 3, byrow = TRUE)
for (j in 1:3) for (k in 1:4) cat("lda", j - 1, k - 1, cells[j, k], "\n")
cls <- factor(rep(rep(0:2, 4), as.vector(cells)))
cat4 <- rep(rep(0:3, each = 3), as.vector(cells))
d <- data.frame(cls = cls, d1 = as.numeric(cat4 == 1), d2 = as.numeric(cat4 == 2), d3 = as.numeric(cat4 == 3))
fit <- lda(cls ~ d1 + d2 + d3, data = d)
one <- data.frame(d1 = c(0, 1, 0, 0), d2 = c(0, 0, 1, 0), d3 = c(0, 0, 0, 1))
ld <- predict(fit, one)$x[, 1]
for (k in 1:4) cat("ld1", k - 1, num(ld[k]), "\n")
