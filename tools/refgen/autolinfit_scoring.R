# Record scoring and residual diagnostics of automatic linear modeling on mtcars.
#
# Packages and functions: R (Debian r-base-core): stats::lm, stats::predict, stats::residuals,
# stats::rstandard, stats::hatvalues, stats::cooks.distance, stats::qnorm, stats::pnorm.
#
# Model: mpg ~ cyl + gear + disp + hp + wt with cyl and gear as factors, fitted twice: fit 0
# unweighted, fit 1 with the regression weights carb. The factors are coded the way the light
# design matrix of lsqcore codes the builder's parameters: one indicator per level (levels as
# sorted texts, codes 0, 1, 2), the last level redundant (coefficient 0, zero row and column in
# G). Parameter order: intercept, cyl 4, cyl 6, cyl 8, gear 3, gear 4, gear 5, disp, hp, wt.
#
# Output (builders/autolinfit/tests/data/):
#   alm_scoring_r.csv "fit,row,pred,resid,rstandard,hat,cooks": per row of mtcars (R's order).
#   alm_scoring_model_r.csv "fit,kind,i,j,value": kind beta (i), G = (X'WX)^-1 (i >= j), mse.
#   alm_diagnostics_r.csv "case,quantity,i,value": the residual diagnostics of fit 0 with the
#     frequency weights of case f100 (rows 1-4 weight 4, the others 3: total 100) and f101 (rows
#     1-5 weight 4: total 101), binned here independently: target histogram (20 bins over the
#     observed range of mpg), studentized residual histogram (400 bins over [-8, 8]) with its
#     QQ and PP points, scatter data (raw points at total 100, a 20 x 20 grid over the observed
#     range of mpg at 101), the recomputed SSE, and the records whose Cook's distance exceeds
#     4 / (total - 8) in ascending order of Cook's distance. A value within 1e-12 of a bin's
#     left edge goes to the bin below; the first bin takes the minimum.
args <- commandArgs(trailingOnly = FALSE)
here <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
root <- normalizePath(file.path(here, "..", ".."))
out <- file.path(root, "builders", "autolinfit", "tests", "data")

d <- read.csv(file.path(root, "testdata", "mtcars.csv"), stringsAsFactors = FALSE)
d$fcyl <- factor(as.character(d$cyl), levels = sort(unique(as.character(d$cyl))))
d$fgear <- factor(as.character(d$gear), levels = sort(unique(as.character(d$gear))))
n <- nrow(d)

full <- cbind(1, model.matrix(~ 0 + fcyl, d), model.matrix(~ 0 + fgear, d), d$disp, d$hp, d$wt)
used <- c(1, 2, 3, 5, 6, 8, 9, 10)
np <- ncol(full)
fmt <- function(x) trimws(formatC(x, digits = 17, format = "g"))

rows <- list(); model <- list()
for (fit in 0:1) {
  w <- if (fit == 0) rep(1, n) else d$carb
  m <- lm(mpg ~ fcyl + fgear + disp + hp + wt, data = d, weights = w,
          contrasts = list(fcyl = "contr.SAS", fgear = "contr.SAS"))
  X <- full[, used]
  stopifnot(max(abs(X %*% coef(m) - fitted(m))) < 1e-9)
  beta <- rep(0, np); beta[used] <- coef(m)
  G <- matrix(0, np, np); G[used, used] <- solve(t(X) %*% (w * X))
  mse <- sum(w * residuals(m)^2) / df.residual(m)
  rows[[fit + 1]] <- data.frame(fit = fit, row = seq_len(n) - 1, pred = fmt(predict(m)),
                                resid = fmt(residuals(m)), rstandard = fmt(rstandard(m)),
                                hat = fmt(hatvalues(m)), cooks = fmt(cooks.distance(m)))
  ij <- which(lower.tri(G, diag = TRUE), arr.ind = TRUE)
  model[[fit + 1]] <- rbind(
    data.frame(fit = fit, kind = "beta", i = seq_len(np) - 1, j = 0, value = fmt(beta)),
    data.frame(fit = fit, kind = "G", i = ij[, 1] - 1, j = ij[, 2] - 1, value = fmt(G[ij])),
    data.frame(fit = fit, kind = "mse", i = 0, j = 0, value = fmt(mse)))
  if (fit == 0) m0 <- m
}
write.csv(do.call(rbind, rows), file.path(out, "alm_scoring_r.csv"), row.names = FALSE, quote = FALSE)
write.csv(do.call(rbind, model), file.path(out, "alm_scoring_model_r.csv"), row.names = FALSE, quote = FALSE)

# Bin of each value: n bins over [lo, hi]; the value on an edge belongs to the bin below.
bin_of <- function(x, lo, hi, nb) {
  width <- (hi - lo) / nb
  k <- trunc((x - lo) / width)
  k <- ifelse(abs(x - (lo + k * width)) < 1e-12, k - 1, k)
  pmin(pmax(k, 0), nb - 1)
}
wmean <- function(x, f) sum(x * f) / sum(f)
wsd <- function(x, f) sqrt(sum(f * (x - wmean(x, f))^2) / (sum(f) - 1))

y <- d$mpg; pred <- as.numeric(predict(m0)); r <- as.numeric(residuals(m0))
sr <- as.numeric(rstandard(m0)); ck <- as.numeric(cooks.distance(m0))
lo <- min(y); hi <- max(y)
diag <- list()
add <- function(case, q, v) diag[[length(diag) + 1]] <<-
  data.frame(case = case, quantity = q, i = seq_along(v) - 1, value = fmt(v))
for (case in c("f100", "f101")) {
  f <- rep(3, n); f[seq_len(if (case == "f100") 4 else 5)] <- 4
  total <- sum(f)
  add(case, "sse", sum(f * r^2))
  tb <- bin_of(y, lo, hi, 20)
  keep <- sort(unique(tb))
  add(case, "target_means", sapply(keep, function(b) wmean(y[tb == b], f[tb == b])))
  add(case, "target_counts", sapply(keep, function(b) sum(f[tb == b])))
  add(case, "target_stats", c(wmean(y, f), total, wsd(y, f)))
  stopifnot(all(abs(sr) <= 8))
  rb <- bin_of(sr, -8, 8, 400)
  keep <- sort(unique(rb))
  counts <- sapply(keep, function(b) sum(f[rb == b]))
  cuts <- -8 + (keep + 1) * 0.04
  cum <- cumsum(counts) / total
  qn <- ifelse(abs(cum - 1) < 1e-12, 7.94, qnorm(pmin(cum, 1)))
  add(case, "resid_means", sapply(keep, function(b) wmean(sr[rb == b], f[rb == b])))
  add(case, "resid_counts", counts)
  add(case, "resid_stats", c(wmean(sr, f), total, wsd(sr, f)))
  add(case, "qq_quantiles", cuts)
  add(case, "qq_normal", qn)
  add(case, "pp_cum", cum)
  add(case, "pp_prob", pnorm(cuts))
  if (total <= 100) {
    add(case, "scatter_observed", y); add(case, "scatter_predicted", pred); add(case, "scatter_counts", f)
  } else {
    cell <- bin_of(pred, lo, hi, 20) + 20 * bin_of(y, lo, hi, 20)
    keep <- sort(unique(cell))
    add(case, "scatter_observed", sapply(keep, function(c) wmean(y[cell == c], f[cell == c])))
    add(case, "scatter_predicted", sapply(keep, function(c) wmean(pred[cell == c], f[cell == c])))
    add(case, "scatter_counts", sapply(keep, function(c) sum(f[cell == c])))
  }
  out_rows <- which(ck > 4 / (total - 8))
  out_rows <- out_rows[order(ck[out_rows])]
  add(case, "cooks_rows", out_rows - 1)
  add(case, "cooks_values", ck[out_rows])
}
write.csv(do.call(rbind, diag), file.path(out, "alm_diagnostics_r.csv"), row.names = FALSE, quote = FALSE)
