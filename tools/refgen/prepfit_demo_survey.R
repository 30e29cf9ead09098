# The data preparation demo's data and expected output (examples/prep_demo).
#   testdata/survey.csv   MASS::survey as it is (237 rows, 12 columns; empty cells for NA,
#                         factors as their labels)
#   examples/prep_demo_survey_expected.txt
#                         the lines the demo must print: the record count, the count of valid and
#                         missing values, mean and SD of each continuous field, and the predictive
#                         power against Smoke of every field the build recommends, the count of
#                         those and the nominal fields set aside
# The demo builds with Smoke as target, the selection level 0.5 and supervised merging and
# binning off. What the build does to each field is written out here: a continuous field has its
# values beyond the robust mean +- 3 robust SD (the outlier bins, as in prepfit_builds.R) set to
# the bound, its missing values replaced by the mean of the trimmed values, and is rescaled to
# z-scores; a nominal field has its missing values replaced by its most frequent category. The
# predictive power against the nominal target is Cramer's V (chisq.test(correct = FALSE)) of the
# field's categories, or for a continuous field of four equal-width bins over its range, closed
# on the left, over the records with a target value.
# Run from the repository root: Rscript tools/refgen/prepfit_demo_survey.R
suppressPackageStartupMessages(library(MASS))

d <- survey
for (n in names(d)) if (is.factor(d[[n]])) d[[n]] <- as.character(d[[n]])
write.csv(d, "testdata/survey.csv", row.names = FALSE, quote = FALSE, na = "")

robust <- function(x) {
  x <- x[!is.na(x)]; n <- length(x); m <- mean(x); s <- sd(x)
  ob <- findInterval(x, m + (-3:3) * s, left.open = TRUE)
  cnt <- sapply(0:7, function(k) sum(ob == k))
  mk <- sapply(0:7, function(k) if (cnt[k + 1] > 0) mean(x[ob == k]) else 0)
  sq <- sapply(0:7, function(k) if (cnt[k + 1] > 0) sum((x[ob == k] - mk[k + 1])^2) else 0)
  lo <- 1; hi <- 8; t <- 0
  while (lo <= hi) {
    low <- cnt[hi] >= cnt[lo]; t <- t + (if (low) cnt[lo] else cnt[hi]) / n
    if (abs(t - 0.05) < 1e-14 || t - 0.05 > 0) break
    if (low) lo <- lo + 1 else hi <- hi - 1
  }
  keep <- lo:hi; rm <- sum(cnt[keep] * mk[keep]) / sum(cnt[keep])
  c(rm, sqrt(sum((rm - mk[keep])^2 * cnt[keep] + sq[keep]) / (sum(cnt[keep]) - 1)))
}

cramer <- function(f, t) {
  tab <- table(f, t)
  tab <- tab[rowSums(tab) > 0, colSums(tab) > 0, drop = FALSE]
  x <- suppressWarnings(chisq.test(tab, correct = FALSE))$statistic
  unname(sqrt(x / (sum(tab) * (min(dim(tab)) - 1))))
}

lines <- c(sprintf("%d records read", nrow(d)))
withTarget <- !is.na(d$Smoke)
cont <- c("Wr.Hnd", "NW.Hnd", "Pulse", "Height", "Age")
power <- list()
for (f in cont) {
  x <- d[[f]]
  lines <- c(lines, sprintf("  %s: valid %d, missing %d, mean %s, SD %s", gsub(".", "\\.", f, fixed = TRUE),
                            sum(!is.na(x)), sum(is.na(x)),
                            gsub(".", "\\.", sprintf("%.6f", mean(x, na.rm = TRUE)), fixed = TRUE),
                            gsub(".", "\\.", sprintf("%.6f", sd(x, na.rm = TRUE)), fixed = TRUE)))
  r <- robust(x)
  y <- pmin(pmax(x, r[1] - 3 * r[2]), r[1] + 3 * r[2])
  y[is.na(y)] <- mean(y, na.rm = TRUE)
  y <- (y - mean(y)) / sd(y)
  b <- cut(y, seq(min(y), max(y), length.out = 5), include.lowest = TRUE, right = FALSE)
  power[[f]] <- cramer(b[withTarget], d$Smoke[withTarget])
}
# A nominal field is kept when Pearson's chi-square test against Smoke falls below 0.5.
aside <- c()
for (f in c("Sex", "W.Hnd", "Fold", "Clap", "Exer", "M.I")) {
  x <- d[[f]]
  x[is.na(x)] <- names(which.max(table(x)))
  p <- suppressWarnings(chisq.test(table(x[withTarget], d$Smoke[withTarget]), correct = FALSE))$p.value
  if (p < 0.5) power[[f]] <- cramer(x[withTarget], d$Smoke[withTarget]) else aside <- c(aside, f)
}
lines <- c(lines, sprintf("  recommended inputs: %d \\(original 0, transformed %d,", length(power), length(power)))
for (f in aside)
  lines <- c(lines, sprintf("  %s_[A-Za-z_]*: ExcludeCatFeature, source %s,", gsub(".", "\\.", f, fixed = TRUE),
                            gsub(".", "\\.", f, fixed = TRUE)))
for (f in names(power))
  lines <- c(lines, sprintf("  %s_transformed: transformed feature, source %s, predictive power %s",
                            gsub(".", "\\.", f, fixed = TRUE), gsub(".", "\\.", f, fixed = TRUE),
                            gsub(".", "\\.", sprintf("%.6f", power[[f]]), fixed = TRUE)))
writeLines(lines, "examples/prep_demo_survey_expected.txt")
