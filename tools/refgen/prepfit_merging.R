# Supervised merging of the categories of a nominal feature against a nominal, an ordinal and a
# continuous target.
#
# Package and functions: R (Debian r-base-core): chisq.test(correct = FALSE)$p.value for the
# pairs against a nominal target; the row-effects G2 as the deviance difference of two
# glm(family = poisson) fits of the 2-row table (with and without the row-by-score term, scores
# 0, 50, 100) and pchisq(G2, 1, lower.tail = FALSE) against an ordinal target;
# oneway.test(var.equal = TRUE)$p.value against a continuous target. The merge loop (candidates
# by largest member, every pair a < b, a strictly larger p replaces the best, merge while the
# best p is above 0.05, new groups appended with sorted members) is written out as the merging
# defines it.
#
# Output: builders/prepfit/tests/data/merging_r.csv, columns name,a,b,c: the 150 data rows
# ("row": feature, categorical target, continuous target), then per target kind ("nominal",
# "ordinal", "continuous") one "p" row per loop pass (pass, best p) and one "map" row per
# category (category, new category).
# Run: Rscript tools/refgen/prepfit_merging.R
set.seed(3141)
cats <- c("a", "b", "c", "d", "e")
f <- rep(cats, times = c(30, 30, 30, 30, 30))
prob <- c(a = 0.2, b = 0.25, c = 0.6, d = 0.62, e = 0.4)
u <- runif(150)
tcat <- ifelse(u < prob[f] * 0.5, 1, ifelse(u < prob[f], 2, 3))
mu <- c(a = 5, b = 5.3, c = 8, d = 8.2, e = 6.5)
tcont <- round(mu[f] + rnorm(150, 0, 1.2), 4)
rows <- data.frame(name = "row", a = f, b = sprintf("%d", tcat), c = sprintf("%.17g", tcont))

pvalue <- function(kind, g1, g2) {
  sel <- f %in% c(g1, g2)
  row <- ifelse(f[sel] %in% g1, 0, 1)
  if (kind == "continuous") return(oneway.test(tcont[sel] ~ factor(row), var.equal = TRUE)$p.value)
  tab <- table(factor(row, levels = 0:1), factor(tcat[sel], levels = 1:3))
  if (kind == "nominal") return(suppressWarnings(chisq.test(tab, correct = FALSE))$p.value)
  d <- as.data.frame(tab); names(d) <- c("r", "c", "n")
  d$s <- c(0, 50, 100)[as.integer(d$c)]
  g2 <- deviance(glm(n ~ r + c, family = poisson, data = d)) - deviance(glm(n ~ r + c + r:s, family = poisson, data = d))
  pchisq(g2, 1, lower.tail = FALSE)
}

out <- list(rows)
for (kind in c("nominal", "ordinal", "continuous")) {
  groups <- lapply(seq_along(cats), function(i) i)
  active <- rep(TRUE, length(groups))
  pass <- 0
  repeat {
    cand <- which(active)
    if (length(cand) < 2) break
    cand <- cand[order(sapply(groups[cand], max))]
    best <- -1; bi <- NA; bj <- NA
    for (x in seq_along(cand)) for (y in seq_along(cand)) if (x < y) {
      p <- pvalue(kind, cats[groups[[cand[x]]]], cats[groups[[cand[y]]]])
      if (p > best) { best <- p; bi <- cand[x]; bj <- cand[y] }
    }
    out[[length(out) + 1]] <- data.frame(name = paste0(kind, "_p"), a = sprintf("%d", pass), b = sprintf("%.17g", best), c = "")
    pass <- pass + 1
    if (!(best > 0.05)) break
    active[c(bi, bj)] <- FALSE
    groups[[length(groups) + 1]] <- sort(c(groups[[bi]], groups[[bj]]))
    active <- c(active, TRUE)
  }
  k <- 0
  for (g in which(active)) {
    for (m in groups[[g]]) out[[length(out) + 1]] <- data.frame(name = paste0(kind, "_map"), a = cats[m], b = sprintf("%d", k), c = "")
    k <- k + 1
  }
}
out <- do.call(rbind, out)
root <- normalizePath(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))), "..", ".."))
write.csv(out, file.path(root, "builders/prepfit/tests/data/merging_r.csv"), row.names = FALSE, quote = FALSE)
