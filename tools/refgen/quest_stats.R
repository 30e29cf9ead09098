#!/usr/bin/Rscript
# Predictor tests of QUEST from R (r-base-core stats): the one-way ANOVA F of an ordered
# predictor across classes, Levene's F with centre = mean (the ANOVA of |x - class mean|) and
# Pearson's chi-square (chisq.test(correct = FALSE)) of a nominal predictor, each on the
# records repeated by their integer frequency weight.
#
# Usage: Rscript tools/refgen/quest_stats.R > trees/questgrow/tests/data/quest_stats_r.txt
#
# Lines: "rec target x w category" (the records), "anova F df1 df2 p", "levene F df1 df2 p",
# "chisq X df p"; 17 significant digits.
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
