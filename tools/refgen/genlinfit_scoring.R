# Record-scoring references for the generalized linear model builder: per-record predictions,
# residuals and influence diagnostics of six fits without frequency weights, scored on their
# own training rows. R's glm (glm.control(epsilon = 1e-14, maxit = 100)) with contr.SAS (the
# last level is the reference, as the library aliases the last level); predict(se.fit = TRUE,
# dispersion = phi), residuals(type = "response" / "pearson" / "deviance"), hatvalues,
# rstandard and cooks.distance at the scale phi the library uses, rstudent; MASS::gamma.shape.
#
# Input: builders/genlinfit/tests/data/gzlalg_fixture_r.txt (columns a b x o trials events g z
# nb, see genlinfit_algorithm.R). A flag column y01 = events * 2 > trials is derived here and in
# the test.
#
# Fits (fit column):
#   0 nb ~ a + x + offset(o), Poisson log, phi 1.
#   1 events / trials ~ a + x + offset(o), binomial logit, phi 1 (RESID and MEANPRED in events).
#   2 y01 ~ a + x, binomial logit, phi 1.
#   3 y01 ~ a + x, binomial probit, phi 1.
#   4 g ~ a + x, gamma log, phi = 1 / MASS::gamma.shape alpha (maximum likelihood).
#   5 z ~ a + b + x + a:b, normal identity, phi = deviance / (n - rank).
# Output gzlscore_r.txt: fit row xb se mean lower upper resid pearson deviance leverage
#   stdpearson stddeviance likelihood cook (NA where R has no reference).
#
# Multinomial: builders/genlinfit/tests/data/gzlalg_multinomial_fixture_r.txt (a x ord nom);
# MASS::polr(ord ~ a + x, logistic) and nnet::multinom(nom ~ a + x), both with contr.SAS and
# reltol 1e-14; predict(type = "probs") per row. Output gzlscore_multinomial_r.txt: fit (0
# ordinal, 1 nominal) row p0 p1 p2 p3 (category probabilities; p3 NA for the nominal target).
options(contrasts = c("contr.SAS", "contr.poly"))
suppressMessages(library(MASS))
args <- commandArgs(trailingOnly = FALSE)
here <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
data_dir <- file.path(here, "..", "..", "builders", "genlinfit", "tests", "data")
d <- read.table(file.path(data_dir, "gzlalg_fixture_r.txt"), header = TRUE)
d$af <- factor(d$a, levels = 0:2)
d$bf <- factor(d$b, levels = 0:1)
d$y01 <- as.numeric(d$events * 2 > d$trials)
ctl <- glm.control(epsilon = 1e-14, maxit = 100)
fits <- list(
  glm(nb ~ af + x + offset(o), family = poisson(link = "log"), data = d, control = ctl),
  glm(cbind(events, trials - events) ~ af + x + offset(o), family = binomial(link = "logit"), data = d, control = ctl),
  glm(y01 ~ af + x, family = binomial(link = "logit"), data = d, control = ctl),
  glm(y01 ~ af + x, family = binomial(link = "probit"), data = d, control = ctl),
  glm(g ~ af + x, family = Gamma(link = "log"), data = d, control = ctl),
  glm(z ~ af + bf + x + af:bf, family = gaussian(), data = d, control = ctl))
out <- NULL
z <- qnorm(0.975)
for (k in seq_along(fits)) {
  m <- fits[[k]]
  phi <- 1
  if (k == 5) phi <- 1 / gamma.shape(m, it.lim = 100, eps.max = 1e-14)$alpha
  if (k == 6) phi <- deviance(m) / df.residual(m)
  p <- predict(m, type = "link", se.fit = TRUE, dispersion = phi)
  n <- if (k == 2) d$trials else rep(1, nrow(d))
  linv <- m$family$linkinv
  lo <- linv(p$fit - z * p$se.fit) * n
  hi <- linv(p$fit + z * p$se.fit) * n
  h <- hatvalues(m)
  pr <- residuals(m, type = "pearson")
  dr <- residuals(m, type = "deviance")
  spr <- pr / sqrt(phi * (1 - h))
  sdr <- dr / sqrt(phi * (1 - h))
  cook <- cooks.distance(m, dispersion = phi)
  if (k <= 4) {
    lik <- rstudent(m)
    stopifnot(max(abs(sdr - rstandard(m))) < 1e-12)
  } else {
    lik <- rep(NA, nrow(d))
  }
  out <- rbind(out, data.frame(fit = k - 1, row = seq_len(nrow(d)) - 1, xb = p$fit, se = p$se.fit,
                               mean = fitted(m) * n, lower = pmin(lo, hi), upper = pmax(lo, hi),
                               resid = residuals(m, type = "response") * n, pearson = pr, deviance = dr,
                               leverage = h, stdpearson = spr, stddeviance = sdr, likelihood = lik, cook = cook))
}
write.table(format(out, digits = 17), file.path(data_dir, "gzlscore_r.txt"), quote = FALSE, row.names = FALSE)

suppressMessages(library(nnet))
md <- read.table(file.path(data_dir, "gzlalg_multinomial_fixture_r.txt"), header = TRUE)
md$af <- factor(md$a, levels = 0:2)
po <- polr(factor(ord) ~ af + x, data = md, method = "logistic", control = list(reltol = 1e-14, maxit = 1000))
mn <- multinom(factor(nom, levels = c(2, 0, 1)) ~ af + x, data = md, reltol = 1e-14, maxit = 1000, trace = FALSE)
pp <- predict(po, type = "probs")
pn <- predict(mn, type = "probs")[, c("0", "1", "2")]
mout <- rbind(data.frame(fit = 0, row = seq_len(nrow(md)) - 1, p0 = pp[, 1], p1 = pp[, 2], p2 = pp[, 3], p3 = pp[, 4]),
              data.frame(fit = 1, row = seq_len(nrow(md)) - 1, p0 = pn[, 1], p1 = pn[, 2], p2 = pn[, 3], p3 = NA))
write.table(format(mout, digits = 17), file.path(data_dir, "gzlscore_multinomial_r.txt"), quote = FALSE,
            row.names = FALSE)
