# Reference fits for the constrained estimator of the generalized linear model library: fits
# under linear equality constraints L b = 0 are the fits of the reduced models, so stats::glm
# (glm.control(epsilon = 1e-12, maxit = 100)), MASS::gamma.shape and geepack::geeglm
# (geese.control(epsilon = 1e-12, maxit = 100)) of the reduced formulas give them.
#
# Writes builders/genlinfit/tests/data/seqquad_glm_r.txt and seqquad_gee_r.txt (run from the
# repository root, after genlinfit_ml_fits.R and genlinfit_gee_data.R).
#
# seqquad_glm_r.txt "model case b0 b1 b2 b3 b4 phi loglik" on mlfit_fixture_r.csv; parameters
# as the library lays them out: intercept, the three levels of a (the last aliased, contr.SAS),
# x.
#   model 0: poisson(log) count ~ a + x + offset(o), weights f
#   model 1: binomial(logit) b ~ a + x, weights f
#   model 2: Gamma(log) g ~ a + x + offset(o), weights f, scale by maximum likelihood
#     (phi = 1 / MASS::gamma.shape of the reduced fit; loglik NA)
#   case 0: b1 = b2 (L = [0 1 -1 0 0]): the formula with a0 and a1 merged, ~ I(a != 2) + x
#   case 1: b4 = 0 (L = [0 0 0 0 1]): ~ a
#   case 2: b1 = 0, b2 = 0 (L = unit rows of a0 and a1): ~ x
#   b the reduced fit's coefficients spread back (0 for a dropped or aliased parameter), phi 1
#   for the fixed scales, loglik = logLik (full log-likelihood, weights f).
#
# seqquad_gee_r.txt "corr case b0 b1 b2 b3 b4 b5" on gee_epil_r.csv: Poisson log
# y ~ lbase + trt + lage + V4 + lbase_trt, clusters subject, waves period + 1, working
# correlation corr 0 independence or 3 fixed (the matrix of genlinfit_gee_geepack.R):
#   case 0: b2 = 0 (trt dropped)
#   case 1: b3 = b4 (lage and V4 merged: ~ lbase + trt + I(lage + V4) + lbase_trt)
suppressMessages(library(MASS))
suppressMessages(library(geepack))
fmt <- function(v) ifelse(is.na(v), "NA", sprintf("%.17g", v))
rd <- function(f) read.table(file.path("builders/genlinfit/tests/data", f), header = TRUE)
fix <- rd("mlfit_fixture_r.csv")
fix$m <- as.numeric(fix$a != 2)
fix$af <- factor(fix$a, levels = 0:2)
ctl <- glm.control(epsilon = 1e-12, maxit = 100)

models <- list(
  list(y = "count", fam = poisson(link = "log"), off = TRUE),
  list(y = "b", fam = binomial(link = "logit"), off = FALSE),
  list(y = "g", fam = Gamma(link = "log"), off = TRUE))
rows <- character(0)
for (mi in seq_along(models)) {
  mod <- models[[mi]]
  rhs <- c("m + x", "af", "x")
  for (case in 0:2) {
    fo <- as.formula(paste(mod$y, "~", rhs[case + 1], if (mod$off) "+ offset(o)" else ""))
    fit <- glm(fo, family = mod$fam, data = fix, weights = f, control = ctl,
               contrasts = if (case == 1) list(af = "contr.SAS") else NULL)
    cf <- coef(fit)
    b <- switch(case + 1,
                c(cf[1], cf[2], cf[2], 0, cf[3]),
                c(cf[1], cf[2], cf[3], 0, 0),
                c(cf[1], 0, 0, 0, cf[2]))
    if (mi == 3) {
      phi <- 1 / gamma.shape(fit, it.lim = 100, eps.max = 1e-14)$alpha
      ll <- NA
    } else {
      phi <- 1
      ll <- as.numeric(logLik(fit))
    }
    rows <- c(rows, paste(fmt(c(mi - 1, case, b, phi, ll)), collapse = " "))
  }
}
writeLines(c("model case b0 b1 b2 b3 b4 phi loglik", rows),
           "builders/genlinfit/tests/data/seqquad_glm_r.txt")

epil <- rd("gee_epil_r.csv")
epil$wave <- epil$period + 1
epil$cl <- epil$subject
epil$lv <- epil$lage + epil$V4
fixedLower <- c(0.5, 0.3, 0.45, 0.2, 0.35, 0.6)
lowerIdx <- rbind(c(1, 0), c(2, 0), c(2, 1), c(3, 0), c(3, 1), c(3, 2))
corFixed <- diag(4)
for (k in seq_len(nrow(lowerIdx))) {
  i <- lowerIdx[k, 1] + 1
  j <- lowerIdx[k, 2] + 1
  corFixed[i, j] <- corFixed[j, i] <- fixedLower[k]
}
gctl <- geese.control(epsilon = 1e-12, maxit = 100)
rows <- character(0)
for (corr in c(0, 3)) {
  zc <- if (corr == 3) fixed2Zcor(corFixed, id = epil$cl, waves = epil$wave) else NULL
  cs <- if (corr == 3) "fixed" else "independence"
  for (case in 0:1) {
    fo <- if (case == 0) y ~ lbase + lage + V4 + lbase_trt else y ~ lbase + trt + lv + lbase_trt
    gf <- geeglm(fo, family = poisson(), data = epil, id = cl, waves = wave, corstr = cs, zcor = zc,
                 control = gctl)
    stopifnot(gf$geese$error == 0)
    cf <- coef(gf)
    b <- if (case == 0) c(cf[1], cf[2], 0, cf[3], cf[4], cf[5]) else c(cf[1], cf[2], cf[3], cf[4], cf[4], cf[5])
    rows <- c(rows, paste(fmt(c(corr, case, b)), collapse = " "))
  }
}
writeLines(c("corr case b0 b1 b2 b3 b4 b5", rows), "builders/genlinfit/tests/data/seqquad_gee_r.txt")
