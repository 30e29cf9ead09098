#!/usr/bin/Rscript
# Reference values of the CHAID grower's category tests from R (r-base-core: chisq.test,
# glm with the poisson family, anova(lm())).
#
# Usage: Rscript tools/refgen/chaid_category_tests.R > trees/chaidgrow/tests/data/chaid_tests_r.txt
#
# The fixture: 1,000 records with a target of 4 classes (0-3), a predictor of 7 categories (0-6,
# -1 for a missing value), frequency weights 1-3, case weights 0.5-2 and a scale target.
# Categories 4 and 5 hold only class 0 and category 6 no class 3; lists with categories 4 or
# 5 get no row-effects reference (a category of a single class has no finite row effect). Node 0 is every record,
# node 1 the records without class 0 (so its table lacks the lowest class).
#
# Lines (numbers with 17 significant digits):
#   rec tgt cat f w y
#   list id c1 c2 ...                         the category lists
#   chi node list pearson lr df ppearson plr  margins (chisq.test(correct = FALSE), 2 sum o log(o/e))
#   wchi node list pearson lr                 against the case-weighted independence fit
#   fit node list i j m                       fitted(glm(f ~ tgt + cat, poisson, offset = log(c))),
#                                             c = f/w of the cell; row i among the node's classes
#                                             ascending, column j the list position
#   ord node list weighted g2 p               deviance difference with + cat:s, scores 1, 2, 4, 7
#                                             by class code (weighted 0: no case weights)
#   refit node list weighted i j m            the row-effects fit
#   anova node list F df1 df2 p               anova(lm(y ~ g, weights = w)), records repeated f times
num <- function(x) sprintf("%.17g", x)
out <- function(...) cat(paste(sapply(list(...), function(v) if (is.numeric(v)) num(v) else v), collapse = " "), "\n")
cat("# made by tools/refgen/chaid_category_tests.R; do not edit.\n")

set.seed(4711)
n <- 1000
cat_ <- sample(c(0:6, -1), n, replace = TRUE, prob = c(3, 3, 3, 3, 1, 1, 2, 1))
tgt <- sample(0:3, n, replace = TRUE)
tgt[cat_ %in% c(4, 5)] <- 0
tgt[cat_ == 6 & tgt == 3] <- sample(0:2, sum(cat_ == 6 & tgt == 3), replace = TRUE)
f <- sample(1:3, n, replace = TRUE)
w <- sample(c(0.5, 0.75, 1, 1.25, 1.5, 2), n, replace = TRUE)
y <- round(5 + tgt * 1.5 + ifelse(cat_ < 0, 0.7, cat_ * 0.3) + rnorm(n), 3)
for (i in 1:n) out("rec", tgt[i], cat_[i], f[i], w[i], y[i])

lists <- list(c(0, 1), c(2, 3), c(1, -1), c(0, 2, 4), c(1, 3, -1), c(0:6, -1), c(4, 6), c(4, 5))
for (l in seq_along(lists)) out("list", l - 1, paste(lists[[l]], collapse = " "))
scores <- c(1, 2, 4, 7)

for (node in 0:1) {
  keep <- if (node == 0) rep(TRUE, n) else tgt != 0
  classes <- sort(unique(tgt[keep]))
  for (l in seq_along(lists)) {
    L <- lists[[l]]
    sel <- keep & cat_ %in% L
    # The grower lists only categories that occur in the node.
    if (!all(L %in% cat_[keep])) next
    tf <- sapply(L, function(cc) sapply(classes, function(k) sum(f[sel & cat_ == cc & tgt == k])))
    tw <- sapply(L, function(cc) sapply(classes, function(k) sum((f * w)[sel & cat_ == cc & tgt == k])))
    rs <- rowSums(tf); cs <- colSums(tf); N <- sum(tf)
    e <- outer(rs, cs) / N
    live <- rs > 0
    pearson <- if (sum(live) > 1) unname(suppressWarnings(chisq.test(tf[live, , drop = FALSE], correct = FALSE))$statistic) else 0
    ok <- e != 0 & tf != 0 & tf != e
    lr <- 2 * sum(tf[ok] * log(tf[ok] / e[ok]))
    df <- (sum(live) - 1) * (length(L) - 1)
    pp <- if (pearson == 0) 1 else pchisq(pearson, df, lower.tail = FALSE)
    pl <- if (lr == 0) 1 else pchisq(lr, df, lower.tail = FALSE)
    out("chi", node, l - 1, pearson, lr, df, pp, pl)

    # Fits on the rows with cases (a row without any is fitted 0).
    d <- data.frame(f = as.vector(tf[live, , drop = FALSE]), wt = as.vector(tw[live, , drop = FALSE]),
                    tgt = factor(rep(which(live), length(L))), cat = factor(rep(seq_along(L), each = sum(live))),
                    s = rep(scores[classes[live] + 1], length(L)))
    d$c <- ifelse(d$wt != 0, d$f / d$wt, 1)
    ctl <- glm.control(epsilon = 1e-12, maxit = 100)
    fits <- list()
    for (weighted in 0:1) {
      off <- if (weighted == 1) log(d$c) else rep(0, nrow(d))
      form0 <- if (sum(live) > 1) f ~ tgt + cat else f ~ cat
      f0 <- suppressWarnings(glm(form0, family = poisson, offset = off, data = d, control = ctl))
      m0 <- matrix(0, length(classes), length(L)); m0[live, ] <- fitted(f0)
      if (weighted == 1) {
        ok <- m0 != 0 & tf != m0
        ok2 <- m0 != 0 & tf != 0 & tf != m0
        wp <- sum((tf[ok] - m0[ok])^2 / m0[ok])
        wl <- 2 * sum(tf[ok2] * log(tf[ok2] / m0[ok2]))
        # An exact fit leaves only the fit's rounding.
        out("wchi", node, l - 1, if (abs(wp) < 1e-9) 0 else wp, if (abs(wl) < 1e-9) 0 else wl)
        for (i in seq_along(classes)) for (j in seq_along(L)) out("fit", node, l - 1, i - 1, j - 1, m0[i, j])
      }
      # A category holding a single class has no finite row effect: no reference there.
      if (any(L %in% c(4, 5))) next
      form1 <- if (sum(live) > 1) f ~ tgt + cat + cat:s else f ~ cat
      f1 <- suppressWarnings(glm(form1, family = poisson, offset = off, data = d, control = ctl))
      m1 <- matrix(0, length(classes), length(L)); m1[live, ] <- fitted(f1)
      g2 <- max(deviance(f0) - deviance(f1), 0)
      if (g2 < 1e-9) g2 <- 0
      out("ord", node, l - 1, weighted, g2, if (g2 == 0) 1 else pchisq(g2, length(L) - 1, lower.tail = FALSE))
      for (i in seq_along(classes)) for (j in seq_along(L)) out("refit", node, l - 1, weighted, i - 1, j - 1, m1[i, j])
    }

    idx <- rep(which(sel), f[sel])
    g <- factor(cat_[idx])
    if (nlevels(g) > 1) {
      a <- anova(lm(y[idx] ~ g, weights = w[idx]))
      out("anova", node, l - 1, a[1, "F value"], a[1, "Df"], a[2, "Df"], a[1, "Pr(>F)"])
    }
  }
}
