# Quasi-likelihood criteria of independence GEE fits, for the GEE inference tests: geepack::QIC
# on the epil Poisson and ohio binomial fits of genlinfit_gee_geepack.R (rows 0 and 6 of
# gee_geeglm_r.csv), restated in the library's conventions.
#
# Writes builders/genlinfit/tests/data/gee_qic_r.csv (run from the repository root, after
# genlinfit_gee_data.R), columns "fit q qicu trace qic":
#   q      the quasi-likelihood under independence at the estimates, as the library defines it:
#          the integral from y to mu of (y - t) / V(t), so 0 at mu = y. geepack's "Quasi Lik"
#          leaves out the terms in y alone; for Poisson they are sum(y log y - y) (0 log 0 = 0),
#          for a 0/1 binomial response they are 0.
#   trace  trace(Omega V) with Omega the independence model's information at scale 1 and V the
#          robust covariance. geepack's "CIC" divides Omega by the independence fit's estimated
#          scale ($geese$gamma), so trace = CIC * gamma.
#   qicu   -2 q + 2 p; qic = -2 q + 2 trace.
suppressMessages(library(geepack))
rd <- function(f) read.table(file.path("builders/genlinfit/tests/data", f), header = TRUE)
fmt <- function(v) sprintf("%.17g", v)
epil <- rd("gee_epil_r.csv")
ohio <- rd("gee_ohio_r.csv")
epil$wave <- epil$period + 1
ohio$wave <- ohio$time + 1
ctl <- geese.control(epsilon = 1e-12, maxit = 100)

fits <- list(
  list(fit = 0, g = geeglm(y ~ lbase + trt + lage + V4 + lbase_trt, family = poisson(), data = epil,
                           id = subject, waves = wave, corstr = "independence", control = ctl),
       yOnly = sum(ifelse(epil$y > 0, epil$y * log(epil$y), 0) - epil$y)),
  list(fit = 6, g = geeglm(resp ~ age + smoke, family = binomial(), data = ohio, id = id, waves = wave,
                           corstr = "independence", control = ctl),
       yOnly = 0))
rows <- character(0)
for (f in fits) {
  qc <- QIC(f$g)
  q <- qc[["Quasi Lik"]] - f$yOnly
  tr <- qc[["CIC"]] * f$g$geese$gamma
  p <- length(coef(f$g))
  rows <- c(rows, paste(fmt(c(f$fit, q, -2 * q + 2 * p, tr, -2 * q + 2 * tr)), collapse = " "))
}
writeLines(c("fit q qicu trace qic", rows), "builders/genlinfit/tests/data/gee_qic_r.csv")
