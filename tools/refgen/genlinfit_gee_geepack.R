# Reference GEE fits for the generalized linear model library: geepack::geeglm with
# geese.control(epsilon = 1e-12, maxit = 100) on the fixtures of genlinfit_gee_data.R, the
# matching stats::glm fits (glm.control(epsilon = 1e-12, maxit = 100)) and MASS::polr on the
# ordinal epil response.
#
# Writes builders/genlinfit/tests/data/gee_geeglm_r.csv and gee_polr_r.csv (run from the
# repository root, after genlinfit_gee_data.R).
#
# Models (every predictor a covariate; the coefficients in this order, the intercept first):
#   data 0, epil, Poisson log (dist 5, link 2):
#     y ~ lbase + trt + lage + V4 + lbase:trt   (b0 intercept, b1 lbase, b2 trt, b3 lage, b4 V4,
#                                                b5 lbase:trt = column lbase_trt)
#     clusters subject, waves period + 1
#   data 0, epil, normal identity (dist 0, link 1): the same formula (exchangeable and ar1 only;
#     its scale is re-estimated)
#   data 2, epil without the records with keep 0 (unbalanced: 214 records, one subject with a
#     single record), Poisson log, the same formula (exchangeable and ar1: geepack 1.3.9 crashes
#     on its unstructured and userdefined structures with missing waves)
#   data 1, ohio, binomial logit (dist 1, link 4): resp ~ age + smoke (b0 intercept, b1 age,
#     b2 smoke; b3 .. b5 NA), clusters id, waves time + 1
# Working correlations (corr: the library's codes): 0 independence; 3 fixed with the matrix
# below; 2 exchangeable; 1 ar1; 4 2-dependent (geepack's "userdefined" with one parameter for the
# lag-1 pairs and one for the lag-2 pairs, lag-3 pairs 0; mdep = 2); 5 unstructured.
# Fixed correlations (within-subject positions 0 .. 3), in the order the library reads them, the
# rows of the lower triangle: R(1,0) 0.5, R(2,0) 0.3, R(2,1) 0.45, R(3,0) 0.2, R(3,1) 0.35,
# R(3,2) 0.6 (positive definite; eigenvalues 2.21, 0.932, 0.471, 0.386).
#
# gee_geeglm_r.csv, one row per fit, columns
#   "fit data dist link corr mdep phi b0 .. b5 r10 r20 r21 r30 r31 r32 g0 .. g5
#    n00 n10 n11 .. n55 v00 .. v55":
#   phi       geepack's scale estimate ($geese$gamma: Pearson chi-square / N, N = 236 or 2148
#             records, re-estimated every iteration for every family)
#   b         geeglm coefficients; r the working correlation R(i, j) implied by $geese$alpha (for
#             fixed the values above, for independence 0)
#   g         the glm coefficients of the same formula and family (independence b must equal g)
#   n         packed lower triangle (row by row: 00, 10, 11, 20, 21, 22, ...) of the naive
#             covariance $geese$vbeta.naiv = phi (sum D' V0^-1 D)^-1, V0 = A^1/2 R A^1/2; n / phi
#             is the library's inverse Hessian at scale 1 (geepack 1.3.9 ignores scale.fix here:
#             it still estimates and applies phi)
#   v         the robust covariance vcov() = $geese$vbeta = H^-1 B H^-1 (invariant under phi)
#   unused b, g, n, v entries (ohio has 3 coefficients) are NA.
#
# gee_polr_r.csv: one row "t0 t1 b0 b1 b2 b3 b4 b5 loglik": MASS::polr(factor(ord) ~ lbase + trt
# + lage + V4 + lbase_trt, method = "logistic", reltol = 1e-14) on epil: the thresholds zeta_0,
# zeta_1 and the slopes (b0 lbase, b1 trt, b2 lage, b3 V4, b4 lbase_trt; b5 NA), logLik. polr's
# model logit P(ord <= j) = zeta_j - x'b is the library's cumulative logit gamma_j =
# F(theta_j - eta) with theta = zeta and eta = x'b (no intercept).
suppressMessages(library(MASS))
suppressMessages(library(geepack))
fmt <- function(v) ifelse(is.na(v), "NA", sprintf("%.17g", v))
rd <- function(f) read.table(file.path("builders/genlinfit/tests/data", f), header = TRUE)
epil <- rd("gee_epil_r.csv")
ohio <- rd("gee_ohio_r.csv")
epil$wave <- epil$period + 1
ohio$wave <- ohio$time + 1
T <- 4L
PMAX <- 6L
fixedLower <- c(0.5, 0.3, 0.45, 0.2, 0.35, 0.6)
lowerIdx <- rbind(c(1, 0), c(2, 0), c(2, 1), c(3, 0), c(3, 1), c(3, 2))
corFixed <- diag(T)
for (k in seq_len(nrow(lowerIdx))) {
  i <- lowerIdx[k, 1] + 1
  j <- lowerIdx[k, 2] + 1
  corFixed[i, j] <- corFixed[j, i] <- fixedLower[k]
}
ctl <- geese.control(epsilon = 1e-12, maxit = 100)
gctl <- glm.control(epsilon = 1e-12, maxit = 100)

pad <- function(v, n) c(v, rep(NA, n - length(v)))
packLower <- function(m) {
  out <- rep(NA, PMAX * (PMAX + 1) / 2)
  if (is.null(m)) return(out)
  k <- 0
  for (i in 1:PMAX) for (j in 1:i) {
    k <- k + 1
    if (i <= nrow(m)) out[k] <- m[i, j]
  }
  out
}
# 2-dependent design for geepack's "userdefined" structure: genZcor's unstructured columns are
# the pairs (1,2), (1,3), (1,4), (2,3), (2,4), (3,4) of waves; lag 1 and lag 2 get one alpha each.
mdepZcor <- function(d, id) {
  z <- genZcor(clusz = as.vector(table(d[[id]])), waves = d$wave, corstrv = 4)
  cbind(z[, 1] + z[, 4] + z[, 6], z[, 2] + z[, 5])
}
impliedR <- function(corr, alpha) {
  a <- as.numeric(alpha)
  sapply(seq_len(nrow(lowerIdx)), function(k) {
    i <- lowerIdx[k, 1]
    j <- lowerIdx[k, 2]
    switch(as.character(corr),
           "0" = 0,
           "1" = a[1]^(i - j),
           "2" = a[1],
           "3" = fixedLower[k],
           "4" = if (i - j <= 2) a[i - j] else 0,
           # geepack's unstructured alpha: pairs (1,2), (1,3), (1,4), (2,3), (2,4), (3,4)
           "5" = a[c(1, 2, 4, 3, 5, 6)[k]])
  })
}
# the library's row order (1,0), (2,0), (2,1), (3,0), (3,1), (3,2) is geepack's pair order
# (1,2), (1,3), (2,3), (1,4), (2,4), (3,4): unstructured alpha index 1, 2, 4, 3, 5, 6.

models <- list(
  list(data = 0, dist = 5, link = 2, d = epil, id = "subject", fam = poisson(),
       f = y ~ lbase + trt + lage + V4 + lbase_trt),
  list(data = 1, dist = 1, link = 4, d = ohio, id = "id", fam = binomial(),
       f = resp ~ age + smoke),
  list(data = 0, dist = 0, link = 1, d = epil, id = "subject", fam = gaussian(),
       f = y ~ lbase + trt + lage + V4 + lbase_trt),
  list(data = 2, dist = 5, link = 2, d = epil[epil$keep == 1, ], id = "subject", fam = poisson(),
       f = y ~ lbase + trt + lage + V4 + lbase_trt))
corrName <- c("0" = "independence", "1" = "ar1", "2" = "exchangeable", "3" = "fixed",
              "4" = "userdefined", "5" = "unstructured")

rows <- character(0)
fit <- 0
for (m in models) {
  d <- m$d
  d$cl <- d[[m$id]]
  gl <- glm(m$f, family = m$fam, data = d, control = gctl)
  corrs <- if (m$dist == 0) c(2, 1) else if (m$data == 2) c(2, 1) else c(0, 3, 2, 1, 4, 5)
  for (corr in corrs) {
    zc <- NULL
    if (corr == 3) zc <- fixed2Zcor(corFixed, id = d$cl, waves = d$wave)
    if (corr == 4) zc <- mdepZcor(d, m$id)
    cs <- corrName[[as.character(corr)]]
    gf <- geeglm(m$f, family = m$fam, data = d, id = cl, waves = wave, corstr = cs, zcor = zc,
                 control = ctl)
    stopifnot(gf$geese$error == 0)
    vals <- c(fit, m$data, m$dist, m$link, corr, if (corr == 4) 2 else 0, gf$geese$gamma,
              pad(coef(gf), PMAX), impliedR(corr, gf$geese$alpha), pad(coef(gl), PMAX),
              packLower(gf$geese$vbeta.naiv), packLower(gf$geese$vbeta))
    rows <- c(rows, paste(fmt(vals), collapse = " "))
    fit <- fit + 1
  }
}
lowNames <- function(p) {
  out <- character(0)
  for (i in 0:(PMAX - 1)) for (j in 0:i) out <- c(out, paste0(p, i, j))
  out
}
head <- c("fit", "data", "dist", "link", "corr", "mdep", "phi", paste0("b", 0:5),
          "r10", "r20", "r21", "r30", "r31", "r32", paste0("g", 0:5),
          lowNames("n"), lowNames("v"))
writeLines(c(paste(head, collapse = " "), rows), "builders/genlinfit/tests/data/gee_geeglm_r.csv")

pf <- polr(factor(ord) ~ lbase + trt + lage + V4 + lbase_trt, data = epil, method = "logistic",
           control = list(reltol = 1e-14, maxit = 1000))
writeLines(c("t0 t1 b0 b1 b2 b3 b4 b5 loglik",
             paste(fmt(c(pf$zeta, pad(coef(pf), PMAX), as.numeric(logLik(pf)))), collapse = " ")),
           "builders/genlinfit/tests/data/gee_polr_r.csv")
