# The statistics of data preparation on a small fixture: univariate counts, moments, median,
# mode and 400-bin histograms, robust outlier statistics, Box-Cox log-likelihoods, pairwise
# covariances and correlations, per-category summaries, cross tables, and the chi-square and F
# tests.
#
# Package and functions: R (Debian r-base-core): stats::sd, quantile(type = 1), table, cov and
# cor(use = "pairwise.complete.obs"), tapply, chisq.test(correct = FALSE),
# oneway.test(var.equal = TRUE), glm(family = poisson); e1071::skewness(type = 2);
# MASS::boxcox. With weights (frequency fw, analysis aw, e = fw aw) the definitions of the
# statistics are written out below: W = sum e, mean = sum e x / W, M2 = sum e (x - mean)^2,
# M3 likewise, n = sum fw, sd = sqrt(M2 / (n - 1)), skewness = n M3 / (sd^3 (n - 1) (n - 2)),
# median the first value whose cumulative fw reaches n / 2, counts and mode by fw; pairs use the
# records where both values are present, cov = C / (sum fw - 1); the weighted independence fit
# is the iterative fit of mean weights written out as a loop.
#
# Output: testdata/prepfit_fixture.csv (40 rows: fw, aw, s (text), nom (numeric nominal), ord
# (ordinal), x1, x2 (continuous), tcat (categorical target), tcont (continuous target); blank =
# missing) and builders/prepfit/tests/data/statistics_r.csv (name,value).
# Run: Rscript tools/refgen/prepfit_statistics.R
suppressPackageStartupMessages({ library(MASS); library(e1071) })
root <- normalizePath(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))), "..", ".."))

set.seed(20261217)
n <- 40
d <- data.frame(
  fw = sample(1:3, n, replace = TRUE),
  aw = round(runif(n, 0.25, 2), 2),
  s = sample(c("B", "a", "c"), n, replace = TRUE),
  nom = sample(c(1, 2, 3, 5), n, replace = TRUE),
  ord = sample(1:4, n, replace = TRUE),
  x1 = round(rnorm(n, 10, 3), 3),
  x2 = round(rexp(n, 0.5), 3),
  tcat = sample(c("B", "a", "c"), n, replace = TRUE),
  tcont = round(rgamma(n, 2, 0.5) + 1, 3),
  stringsAsFactors = FALSE)
d$x1[c(5, 17)] <- c(25.5, -4.25)     # two far values for the outlier bins
d$s[c(3, 29)] <- NA
d$nom[c(8)] <- NA
d$ord[c(11, 12)] <- NA
d$x2[c(2, 21, 33)] <- NA
d$tcont[c(36)] <- NA
d$x1[c(36)] <- NA                   # x1 and tcont share their records
write.csv(d, file.path(root, "testdata/prepfit_fixture.csv"), row.names = FALSE, na = "")

out <- list()
put <- function(name, value) out[[length(out) + 1]] <<- data.frame(name = name, value = sprintf("%.17g", value))

# ---- univariate -------------------------------------------------------------------------
wstats <- function(x, fw, e) {
  ok <- !is.na(x); x <- x[ok]; fw <- fw[ok]; e <- e[ok]
  W <- sum(e); m <- sum(e * x) / W; nn <- sum(fw)
  M2 <- sum(e * (x - m)^2); M3 <- sum(e * (x - m)^3); s <- sqrt(M2 / (nn - 1))
  cnt <- tapply(fw, x, sum); v <- as.numeric(names(cnt))
  med <- v[which(cumsum(cnt) / nn >= 0.5)[1]]
  list(n = nn, W = W, mean = m, sd = s, skew = nn * M3 / (s^3 * (nn - 1) * (nn - 2)), median = med,
       mode = v[which.max(cnt)], min = min(x), max = max(x), counts = cnt)
}
for (scheme in c("unit", "wt")) {
  fw <- if (scheme == "unit") rep(1, n) else d$fw
  e <- if (scheme == "unit") rep(1, n) else d$fw * d$aw
  for (f in c("nom", "ord", "x1", "x2", "tcont")) {
    x <- d[[f]]; p <- paste(scheme, f, sep = ".")
    st <- wstats(x, fw, e)
    if (scheme == "unit") {
      xv <- x[!is.na(x)]
      st$mean <- mean(xv); st$sd <- sd(xv); st$skew <- e1071::skewness(xv, type = 2)
      st$median <- unname(quantile(xv, 0.5, type = 1)); tb <- table(xv)
      st$counts <- tb; st$mode <- as.numeric(names(tb)[which.max(tb)])
    }
    put(paste(p, "valid", sep = "."), st$n); put(paste(p, "missing", sep = "."), sum(fw[is.na(x)]))
    for (k in c("mean", "sd", "skew", "median", "mode", "min", "max", "W")) put(paste(p, k, sep = "."), st[[k]])
    for (v in names(st$counts)) put(paste(p, "count", v, sep = "."), st$counts[[v]])
    if (f %in% c("x1", "x2", "tcont")) {
      b <- (st$max - st$min) / 400 * (1:400) + st$min; b[400] <- st$max + 1
      ok <- !is.na(x); bin <- findInterval(x[ok], b, left.open = TRUE)
      hc <- tapply(fw[ok], bin, sum); hm <- tapply(seq_along(bin), bin, function(i) sum(e[ok][i] * x[ok][i]) / sum(e[ok][i]))
      for (k in names(hc)) { put(paste(p, "hist", k, "count", sep = "."), hc[[k]]); put(paste(p, "hist", k, "mean", sep = "."), hm[[k]]) }
      # Robust statistics of the outlier bins, as the statistic defines them.
      sw <- if (st$W > 1) st$sd * sqrt((st$n - 1) / (st$W - 1)) else st$sd
      ub <- st$mean + (-3:3) * sw
      ob <- findInterval(x[ok], ub, left.open = TRUE)   # 0..7
      cnt <- sapply(0:7, function(k) sum(fw[ok][ob == k]))
      wt <- sapply(0:7, function(k) sum(e[ok][ob == k]))
      mk <- sapply(0:7, function(k) if (wt[k + 1] > 0) sum(e[ok][ob == k] * x[ok][ob == k]) / wt[k + 1] else 0)
      sq <- sapply(0:7, function(k) if (wt[k + 1] > 0) sum(e[ok][ob == k] * (x[ok][ob == k] - mk[k + 1])^2) else 0)
      lo <- 1; hi <- 8; t <- 0
      while (lo <= hi) {
        low <- cnt[hi] >= cnt[lo]; t <- t + (if (low) cnt[lo] else cnt[hi]) / st$n
        if (abs(t - 0.05) < 1e-14 || t - 0.05 > 0) break
        if (low) lo <- lo + 1 else hi <- hi - 1
      }
      keep <- lo:hi; rm <- sum(wt[keep] * mk[keep]) / sum(wt[keep])
      rsd <- sqrt(sum((rm - mk[keep])^2 * wt[keep] + sq[keep]) / (sum(cnt[keep]) - 1))
      put(paste(p, "outlier.lo", sep = "."), lo - 1); put(paste(p, "outlier.hi", sep = "."), hi - 1)
      put(paste(p, "outlier.mean", sep = "."), rm); put(paste(p, "outlier.sd", sep = "."), rsd)
    }
  }
  sv <- d$s; tb <- tapply(fw[!is.na(sv)], sv[!is.na(sv)], sum)
  nm <- sort(names(tb), method = "radix")
  for (v in nm) put(paste(scheme, "s.count", v, sep = "."), tb[[v]])
  put(paste(scheme, "s.valid", sep = "."), sum(fw[!is.na(sv)])); put(paste(scheme, "s.missing", sep = "."), sum(fw[is.na(sv)]))
  put(paste(scheme, "s.modeindex", sep = "."), which(nm == nm[which.max(tb[nm])]) - 1)
}

# ---- Box-Cox of the continuous target (unit weights) ----------------------------------------
y <- d$tcont[!is.na(d$tcont)]; cc <- min(y) - 1
grid <- seq(-3, 3, by = 0.5)
bc <- MASS::boxcox(lm(I(y - cc) ~ 1), lambda = grid, plotit = FALSE)
for (i in seq_along(grid)) put(paste("boxcox.dll", i - 1, sep = "."), bc$y[i] - bc$y[1])
put("boxcox.lambda", bc$x[which.max(bc$y)])
yt <- function(l) if (l != 0) ((y - cc)^l - 1) / l else log(y - cc)
put("boxcox.mean", mean(yt(bc$x[which.max(bc$y)]))); put("boxcox.sd", sd(yt(bc$x[which.max(bc$y)])))

# ---- pairs of continuous fields: tcont, x1, x2 ---------------------------------------------
cf <- c("tcont", "x1", "x2")
for (scheme in c("unit", "wt")) {
  fw <- if (scheme == "unit") rep(1, n) else d$fw
  e <- if (scheme == "unit") rep(1, n) else d$fw * d$aw
  for (k in seq_along(cf)) for (i in 1:k) {
    x <- d[[cf[k]]]; yy <- d[[cf[i]]]; ok <- !is.na(x) & !is.na(yy)
    W <- sum(e[ok]); mx <- sum(e[ok] * x[ok]) / W; my <- sum(e[ok] * yy[ok]) / W
    v <- sum(fw[ok]); C <- sum(e[ok] * (x[ok] - mx) * (yy[ok] - my))
    cv <- if (scheme == "unit") cov(x, yy, use = "pairwise.complete.obs") else C / (v - 1)
    put(paste(scheme, "cov", k - 1, i - 1, sep = "."), cv); put(paste(scheme, "valid", k - 1, i - 1, sep = "."), v)
  }
}
pc <- cor(d[cf], use = "pairwise.complete.obs")
for (k in seq_along(cf)) for (i in 1:k) put(paste("unit.rcor", k - 1, i - 1, sep = "."), pc[k, i])

# ---- per-category summaries --------------------------------------------------------------
summ <- function(prefix, x, g, fw, e) {
  ok <- !is.na(x) & !is.na(g); x <- x[ok]; g <- g[ok]; fw <- fw[ok]; e <- e[ok]
  lv <- sort(unique(g), method = "radix")
  for (j in seq_along(lv)) {
    s <- g == lv[j]; W <- sum(e[s]); m <- sum(e[s] * x[s]) / W
    put(paste(prefix, j - 1, "mean", sep = "."), m); put(paste(prefix, j - 1, "M2", sep = "."), sum(e[s] * (x[s] - m)^2))
    put(paste(prefix, j - 1, "N", sep = "."), sum(fw[s])); put(paste(prefix, j - 1, "W", sep = "."), W)
  }
  W <- sum(e); m <- sum(e * x) / W; put(paste(prefix, "MX2", sep = "."), sum(e * (x - m)^2)); put(paste(prefix, "valid", sep = "."), sum(fw))
}
for (scheme in c("unit", "wt")) {
  fw <- if (scheme == "unit") rep(1, n) else d$fw
  e <- if (scheme == "unit") rep(1, n) else d$fw * d$aw
  summ(paste(scheme, "x1_tcat", sep = "."), d$x1, d$tcat, fw, e)     # continuous feature, categorical target
  summ(paste(scheme, "tcont_ord", sep = "."), d$tcont, d$ord, fw, e) # continuous target, ordinal feature
  summ(paste(scheme, "tcont_s", sep = "."), d$tcont, d$s, fw, e)     # continuous target, text feature
}
ok <- !is.na(d$x1) & !is.na(d$tcat)
put("unit.x1_tcat.tapplymean.0", tapply(d$x1[ok], d$tcat[ok], mean)[["B"]])
put("unit.x1_tcat.tapplyss.0", tapply(d$x1[ok], d$tcat[ok], function(v) sum((v - mean(v))^2))[["B"]])

# ---- cross tables and tests --------------------------------------------------------------
ipf <- function(N, Wt) {   # the independence fit of mean weights, as the statistic iterates it
  wb <- ifelse(N > 0, Wt / N, 1); wb[wb == 0] <- 1
  m <- 1 / wb; a <- rep(1, nrow(N)); b <- rep(1, ncol(N))
  for (it in 1:99) {
    a <- a * rowSums(N) / rowSums(m)
    b <- colSums(N) / colSums(a / wb)
    mn <- outer(a, b) / wb; ch <- max(abs(mn - m)); m <- mn
    if (ch < 0.001) break
  }
  m
}
for (feat in c("nom", "s", "ord")) {
  for (scheme in c("unit", "wt")) {
    fw <- if (scheme == "unit") rep(1, n) else d$fw
    e <- if (scheme == "unit") rep(1, n) else d$fw * d$aw
    ok <- !is.na(d[[feat]]) & !is.na(d$tcat)
    rl <- sort(unique(d[[feat]][ok]), method = "radix"); cl <- sort(unique(d$tcat[ok]), method = "radix")
    N <- tapply(fw[ok], list(factor(d[[feat]][ok], rl), factor(d$tcat[ok], cl)), sum); N[is.na(N)] <- 0
    Wt <- tapply(e[ok], list(factor(d[[feat]][ok], rl), factor(d$tcat[ok], cl)), sum); Wt[is.na(Wt)] <- 0
    p <- paste(scheme, feat, "tcat", sep = ".")
    for (i in seq_len(nrow(N))) for (j in seq_len(ncol(N))) {
      put(paste(p, "N", i - 1, j - 1, sep = "."), N[i, j]); put(paste(p, "W", i - 1, j - 1, sep = "."), Wt[i, j])
    }
    if (scheme == "unit") {
      ct <- suppressWarnings(chisq.test(N, correct = FALSE))
      put(paste(p, "X2", sep = "."), ct$statistic); put(paste(p, "pX2", sep = "."), ct$p.value)
      X2 <- ct$statistic; k <- min(dim(N)) - 1; put(paste(p, "V", sep = "."), sqrt(X2 / (k * sum(N))))
      # Row effects: the deviance difference of the independence fit and the fit with a
      # row-by-score term, scores floor(100 j / (J - 1)).
      sc <- floor(100 * (0:(ncol(N) - 1)) / (ncol(N) - 1))
      g <- expand.grid(r = factor(seq_len(nrow(N))), c = factor(seq_len(ncol(N))))
      g$count <- N[cbind(as.integer(g$r), as.integer(g$c))]; g$score <- sc[as.integer(g$c)]
      f0 <- glm(count ~ r + c, family = poisson, data = g); f1 <- glm(count ~ r + c + r:score, family = poisson, data = g)
      G2 <- deviance(f0) - deviance(f1); put(paste(p, "G2", sep = "."), G2)
      put(paste(p, "pG2", sep = "."), pchisq(G2, nrow(N) - 1, lower.tail = FALSE))
    } else {
      m0 <- ipf(N, Wt); X2 <- sum(((N - m0)^2 / m0)[m0 != 0])
      put(paste(p, "X2", sep = "."), X2); put(paste(p, "pX2", sep = "."), pchisq(X2, (nrow(N) - 1) * (ncol(N) - 1), lower.tail = FALSE))
    }
  }
}
ok <- !is.na(d$x1) & !is.na(d$tcat)
ow <- oneway.test(x1 ~ tcat, data = d[ok, ], var.equal = TRUE)
put("unit.x1_tcat.F", ow$statistic); put("unit.x1_tcat.pF", ow$p.value)
ok <- !is.na(d$tcont) & !is.na(d$ord)
ow <- oneway.test(tcont ~ factor(ord), data = d[ok, ], var.equal = TRUE)
put("unit.tcont_ord.F", ow$statistic); put("unit.tcont_ord.pF", ow$p.value)

res <- do.call(rbind, out)
write.csv(res, file.path(root, "builders/prepfit/tests/data/statistics_r.csv"), row.names = FALSE, quote = FALSE)
