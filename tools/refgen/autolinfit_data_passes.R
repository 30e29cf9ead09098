# Expected means and centred cross-products of the automatic linear modeling data passes over
# testdata/mtcars.csv.
#
# Package and function: R (Debian r-base-core): stats::model.matrix with full indicator coding
# of the factors (contrasts = FALSE, an intercept column first), base::crossprod.
#
# The records, row k = 0 .. 31 in the file's order: mpg the target, cyl and gear factors, the
# other numeric columns covariates, a frequency weight f = 1 + k %% 3 (0 on row 9) and a
# regression weight r = 0.5 + 0.25 (k %% 4); hp is missing on row 4. Rows 4 and 9 are rejected,
# the others weigh w = f r. The design columns: intercept, cyl 4 6 8, gear 3 4 5, disp, hp,
# drat, wt, qsec, vs, am, carb, then mpg.
#
# Output: builders/autolinfit/tests/data/passes_expected_r.csv, "what,i,j,value": W (the sum of
# w), mean i, xprod i j (lower triangle, i >= j) of sum w (x - m)(x - m)'.
args <- commandArgs(trailingOnly = FALSE)
here <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
root <- normalizePath(file.path(here, "..", ".."))

d <- read.csv(file.path(root, "testdata", "mtcars.csv"), stringsAsFactors = FALSE)
k <- 0:(nrow(d) - 1)
f <- 1 + k %% 3
f[k == 9] <- 0
r <- 0.5 + 0.25 * (k %% 4)
keep <- !(k %in% c(4, 9))
d$cylf <- factor(d$cyl)
d$gearf <- factor(d$gear)
X <- model.matrix(~ cylf + gearf + disp + hp + drat + wt + qsec + vs + am + carb, data = d,
                  contrasts.arg = list(cylf = contrasts(d$cylf, contrasts = FALSE),
                                       gearf = contrasts(d$gearf, contrasts = FALSE)))
Z <- cbind(X, mpg = d$mpg)[keep, ]
w <- (f * r)[keep]
W <- sum(w)
m <- colSums(Z * w) / W
Zc <- sweep(Z, 2, m)
C <- crossprod(Zc, Zc * w)

out <- data.frame(what = "W", i = 0, j = 0, value = W)
out <- rbind(out, data.frame(what = "mean", i = seq_along(m) - 1, j = 0, value = m))
for (i in seq_len(ncol(C))) for (j in seq_len(i))
  out <- rbind(out, data.frame(what = "xprod", i = i - 1, j = j - 1, value = C[i, j]))
out$value <- trimws(formatC(out$value, digits = 17, format = "g"))
write.csv(out, file.path(root, "builders", "autolinfit", "tests", "data", "passes_expected_r.csv"),
          row.names = FALSE, quote = FALSE)
