# Reference GEE fits for the GEE algorithm tests, built end to end through the factory:
# geepack::geeglm with geese.control(epsilon = 1e-12, maxit = 100) on geepack's dietox and ohio
# data, with the independence, exchangeable and AR(1) working correlations.
#
# Writes (run from the repository root, after genlinfit_gee_data.R, which writes the ohio
# fixture builders/genlinfit/tests/data/gee_ohio_r.csv):
#   testdata/gee_dietox.csv: geepack's dietox sorted by Pig and Time, columns
#     "pig cu time wave weight": pig 0 .. 71 (the factor's level order), cu 0 .. 2 (Cu000,
#     Cu035, Cu175), time 1 .. 12, wave = time - 1, weight.
#   builders/genlinfit/tests/data/gee_algorithm_r.csv, one row per fit, columns
#     "fit data corr phi b0 .. b4 rse0 .. rse4 mse0 .. mse4 qic qicu q trace cu_rob cu_mod":
#     data 3 dietox, normal identity: weight ~ time + factor(cu), the library's parameters
#       b0 intercept, b1 time, b2 cu 0, b3 cu 1, b4 cu 2 (the last level is aliased: NA),
#       contr.SAS in R; clusters pig, waves time;
#     data 1 ohio, binomial logit: resp ~ age + smoke (b0 .. b2; b3, b4 NA), clusters id,
#       waves time + 1.
#     corr: the library's codes, 0 independence, 2 exchangeable, 1 AR(1).
#     phi   geepack's scale ($geese$gamma, Pearson chi-square / N).
#     rse   robust standard errors (summary()$coefficients "Std.err", san.se).
#     mse   model-based standard errors in the library's convention: the naive covariance
#           $geese$vbeta.naiv holds geepack's phi; it is the library's model-based covariance
#           for the normal fit (scale estimated the same way) and phi times it for the binomial
#           fit, whose scale the library fixes at 1.
#     Wald chi-squares are (b / se)^2 of these and are not written.
#     q, trace, qic, qicu: geepack::QIC restated in the library's conventions (see
#           genlinfit_gee_qic.R): geepack's quasi-likelihood (the library's for these two
#           families: normal -(y - mu)^2 / 2, 0/1 binomial with no terms in y alone), its CIC
#           is trace(Omega V) with Omega the information of the independence fit at its
#           estimated scale; the library's Omega for the binomial fit is at scale 1, so there
#           trace = CIC * gamma of the independence fit; for the normal fit trace = CIC.
#           qic = -2 q + 2 trace, qicu = -2 q + 2 p (p the non-aliased parameters).
#     cu_rob, cu_mod: the Wald chi-square of the cu effect (2 df), robust and model-based;
#           NA for ohio.
#   builders/genlinfit/tests/data/gee_algorithm_emm_r.csv: the estimated marginal means of cu
#     of the independence dietox fit, time at its mean over the records: columns
#     "cu mean se_rob se_mod", L = (1, mean(time), e_cu) on geeglm's coefficients with vcov()
#     and the naive covariance.
suppressMessages(library(geepack))
fmt <- function(v) ifelse(is.na(v), "NA", sprintf("%.17g", v))
data(dietox)
d <- dietox[order(as.integer(dietox$Pig), dietox$Time), ]
out <- data.frame(pig = as.integer(d$Pig) - 1L, cu = as.integer(d$Cu) - 1L, time = d$Time,
                  wave = d$Time - 1L, weight = d$Weight)
lines <- c(paste(names(out), collapse = " "),
           apply(out, 1, function(r) paste(fmt(as.numeric(r)), collapse = " ")))
writeLines(lines, "testdata/gee_dietox.csv")
d$Cu <- factor(d$Cu)
contrasts(d$Cu) <- contr.SAS(3)
ohio <- read.table("builders/genlinfit/tests/data/gee_ohio_r.csv", header = TRUE)
ohio$wave <- ohio$time + 1
ctl <- geese.control(epsilon = 1e-12, maxit = 100)
corrs <- list(c(0, "independence"), c(2, "exchangeable"), c(1, "ar1"))
PMAX <- 5
pad <- function(v) c(v, rep(NA, PMAX - length(v)))
rows <- character(0)
fit <- 0
indep <- list()
for (data in c(3, 1)) {
  for (cc in corrs) {
    corr <- as.integer(cc[1])
    if (data == 3) {
      g <- geeglm(Weight ~ Time + Cu, family = gaussian(), data = d, id = Pig, waves = Time,
                  corstr = cc[2], control = ctl)
    } else {
      g <- geeglm(resp ~ age + smoke, family = binomial(), data = ohio, id = id, waves = wave,
                  corstr = cc[2], control = ctl)
    }
    if (corr == 0) indep[[as.character(data)]] <- g
    gi <- indep[[as.character(data)]]
    phi <- g$geese$gamma
    b <- coef(g)
    rob <- g$geese$vbeta
    naive <- g$geese$vbeta.naiv
    if (data == 1) naive <- naive / phi
    qc <- QIC(g)
    q <- qc[["Quasi Lik"]]
    tr <- qc[["CIC"]] * (if (data == 1) gi$geese$gamma else 1)
    p <- length(b)
    lib <- function(v) if (data == 3) c(v[1:2], v[3:4], NA) else pad(v)
    cuRob <- cuMod <- NA
    if (data == 3) {
      cuRob <- drop(t(b[3:4]) %*% solve(rob[3:4, 3:4]) %*% b[3:4])
      cuMod <- drop(t(b[3:4]) %*% solve(naive[3:4, 3:4]) %*% b[3:4])
    }
    rows <- c(rows, paste(fmt(c(fit, data, corr, phi, lib(b), lib(sqrt(diag(rob))), lib(sqrt(diag(naive))),
                                -2 * q + 2 * tr, -2 * q + 2 * p, q, tr, cuRob, cuMod)), collapse = " "))
    fit <- fit + 1
  }
}
head <- c("fit data corr phi", paste0("b", 0:4), paste0("rse", 0:4), paste0("mse", 0:4),
          "qic qicu q trace cu_rob cu_mod")
writeLines(c(paste(head, collapse = " "), rows), "builders/genlinfit/tests/data/gee_algorithm_r.csv")

g <- indep[["3"]]
b <- coef(g)
tbar <- mean(d$Time)
emm <- character(0)
for (k in 0:2) {
  L <- c(1, tbar, as.numeric(k == 0), as.numeric(k == 1))
  emm <- c(emm, paste(fmt(c(k, sum(L * b), sqrt(drop(L %*% g$geese$vbeta %*% L)),
                            sqrt(drop(L %*% g$geese$vbeta.naiv %*% L)))), collapse = " "))
}
writeLines(c("cu mean se_rob se_mod", emm), "builders/genlinfit/tests/data/gee_algorithm_emm_r.csv")
