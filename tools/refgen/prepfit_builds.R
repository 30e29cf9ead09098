# Whole builds with every option on, one unit-weight fixture per kind of target: the numbers the
# decisions of the build rest on, and those its summaries report.
#
# Nominal target: 60 rows of a continuous field x with three clusters by target category and two
# missing values, a continuous field z unrelated to the target, a numeric nominal s whose
# categories 1 and 2 occur only with target category 1 (3 with 2, 4 with 3), and the target t.
# Continuous target: 60 rows of two inputs u and v that move together (r near 0.99), an input w
# unrelated to anything, and the target y (positive, skewed, driven by u and v).
#
# Package and functions: R (Debian r-base-core): mean, sd, findInterval, tapply, qf,
# chisq.test(correct = FALSE), pchisq(lower.tail = FALSE), cor, cov, eigen(symmetric = TRUE),
# cor.test, MASS::boxcox. The robust statistics of the outlier bins, the
# binning's pools and cut points and the greedy merge are written out as the build defines them
# in prepfit_common.R.
#
# Output: builders/prepfit/tests/data/builds_r.csv, columns name,a,b,c,d: "nominal" and
# "continuous" rows (the fixtures' values, blank = missing), then (name, value) rows of the
# numbers.
# Run: Rscript tools/refgen/prepfit_builds.R
suppressPackageStartupMessages(library(MASS))
root <- normalizePath(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))), "..", ".."))
out <- list()
put <- function(name, value) out[[length(out) + 1]] <<- data.frame(name = name, a = sprintf("%.17g", value), b = "", c = "", d = "")
num <- function(v) ifelse(is.na(v), "", sprintf("%.17g", v))
source(file.path(root, "tools/refgen/prepfit_common.R"))

# ---- nominal target -------------------------------------------------------------------------
i <- 0:59; k <- i %% 3
x <- 10 * k + ((i * 7) %% 11 - 5) / 5; x[c(5, 32)] <- NA
z <- ((i * 13) %% 17) / 4
s <- ifelse(k == 0, 1 + i %% 2, k + 2)
t <- k + 1
nominal <- data.frame(name = "nominal", a = num(x), b = num(z), c = num(s), d = num(t))
for (f in c("x", "z")) {
  v <- get(f); r <- robust(v)
  put(paste0("nominal.", f, ".robust.mean"), r[1]); put(paste0("nominal.", f, ".robust.sd"), r[2])
  put(paste0("nominal.", f, ".outside"), sum(abs(v - r[1]) > 3 * r[2], na.rm = TRUE))
}
put("nominal.x.mean", mean(x, na.rm = TRUE))
xr <- ifelse(is.na(x), mean(x, na.rm = TRUE), x)
# z-scores (mean 0, SD 1) of the replaced x and of z, then their bins against t.
xs <- (xr - mean(xr)) / sd(xr); zs <- (z - mean(z)) / sd(z)
put("nominal.x.replaced.mean", mean(xr)); put("nominal.x.replaced.sd", sd(xr))
put("nominal.z.mean", mean(z)); put("nominal.z.sd", sd(z))
bx <- cuts(xs, t); bz <- cuts(zs, t)
put("nominal.x.critical", bx$D); for (c in bx$cuts) put("nominal.x.cut", c)
put("nominal.z.critical", bz$D); put("nominal.z.range", diff(range(bz$means))); put("nominal.z.cuts", length(bz$cuts))
# The categorical selection of s and the merge of its categories: the test of s against t, then
# the pair (1, 2) (cells of expected 0 left out, df from the full table) and the pairs after it.
put("nominal.s.selection.p", suppressWarnings(chisq.test(table(s, t), correct = FALSE)$p.value))
tab <- table(s, t)
put("nominal.s.pair12.p", pv(tab[c("1", "2"), ]))
s2 <- ifelse(s <= 2, 1, s); tab2 <- table(s2, t)
put("nominal.s.after.max.p", max(pv(tab2[c("1", "3"), ]), pv(tab2[c("1", "4"), ]), pv(tab2[c("3", "4"), ])))

# ---- continuous target ----------------------------------------------------------------------
a <- cos(i * 0.37) * 3
u <- a + sin(i * 1.7) * 0.2
v <- -1.1 * a + cos(i * 2.3) * 0.2
w <- ((i * 11) %% 13) / 3
y <- exp(0.3 * a + 1) + ((i * 5) %% 7) / 10
continuous <- data.frame(name = "continuous", a = num(u), b = num(v), c = num(w), d = num(y))
for (f in c("u", "v", "w", "y")) {
  vv <- get(f); r <- robust(vv)
  put(paste0("continuous.", f, ".robust.mean"), r[1]); put(paste0("continuous.", f, ".robust.sd"), r[2])
  put(paste0("continuous.", f, ".outside"), sum(abs(vv - r[1]) > 3 * r[2]))
}
# Box-Cox of the target over the grid -3..3 by 0.5, shifted to a minimum of 1.
cc <- min(y) - 1
bc <- MASS::boxcox(lm(I(y - cc) ~ 1), lambda = seq(-3, 3, by = 0.5), plotit = FALSE)
lambda <- bc$x[which.max(bc$y)]
put("continuous.y.lambda", lambda)
yt <- if (lambda != 0) ((y - cc)^lambda - 1) / lambda else log(y - cc)
put("continuous.y.transformed.mean", mean(yt)); put("continuous.y.transformed.sd", sd(yt))
# z-scores of the inputs, the selection against the transformed target (one-sided p-values),
# then the construction from u and v (w, excluded by the selection, leaves no candidate for a
# selection after it).
zs <- function(q) (q - mean(q)) / sd(q)
U <- zs(u); V <- zs(v); Wz <- zs(w)
for (f in c("U", "V", "Wz")) put(paste0("continuous.", f, ".selection.p"), cor.test(get(f), yt)$p.value / 2)
put("continuous.uv.r", cor(U, V)); put("continuous.uw.r", cor(U, Wz)); put("continuous.vw.r", cor(V, Wz))
e <- eigen(cov(cbind(V, U)), symmetric = TRUE)
wt <- e$vectors[, 1] * sign(e$vectors[1, 1]) / sqrt(e$values[1])
put("continuous.feature.weight.v", wt[1]); put("continuous.feature.weight.u", wt[2])

write.csv(rbind(nominal, continuous, do.call(rbind, out)), file.path(root, "builders/prepfit/tests/data/builds_r.csv"),
          row.names = FALSE, quote = FALSE)
