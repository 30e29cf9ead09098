# Continuous feature selection: one-sided p-values of the correlations with a continuous target.
#
# Package and functions: R (Debian r-base-core): cor.test(x, y)$p.value / 2 (the two-sided
# Pearson test halved: the upper tail of |t| with n - 2 degrees of freedom), cor and the number
# of complete pairs.
#
# Output: builders/prepfit/tests/data/selection_r.csv, columns name,y,x1,...,x5 for 40 complete
# data rows (name "row"), then one row per feature named "p", "r" and "n" holding the
# feature's values in its column.
# Run: Rscript tools/refgen/prepfit_selection.R
set.seed(777)
n <- 40
y <- round(rnorm(n, 10, 3), 4)
x <- cbind(x1 = round(y + rnorm(n, 0, 2), 4),
           x2 = round(0.15 * y + rnorm(n, 0, 3), 4),
           x3 = round(rnorm(n), 4),
           x4 = round(-0.5 * y + rnorm(n, 0, 3), 4),
           x5 = round(0.3 * y + rnorm(n, 0, 2.5), 4))
num <- function(v) ifelse(is.na(v), "", sprintf("%.17g", v))
data <- data.frame(name = "row", y = num(y), x1 = num(x[, 1]), x2 = num(x[, 2]), x3 = num(x[, 3]), x4 = num(x[, 4]), x5 = num(x[, 5]))
stat <- function(what) {
  vals <- sapply(colnames(x), function(v) {
    ok <- !is.na(x[, v]) & !is.na(y)
    ct <- cor.test(x[ok, v], y[ok])
    switch(what, p = ct$p.value / 2, r = unname(ct$estimate), n = sum(ok))
  })
  data.frame(name = what, y = "", x1 = num(vals[1]), x2 = num(vals[2]), x3 = num(vals[3]), x4 = num(vals[4]), x5 = num(vals[5]))
}
out <- rbind(data, stat("p"), stat("r"), stat("n"))
root <- normalizePath(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))), "..", ".."))
write.csv(out, file.path(root, "builders/prepfit/tests/data/selection_r.csv"), row.names = FALSE, quote = FALSE)
