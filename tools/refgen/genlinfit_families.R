# Reference values of the generalized linear model library's variance, deviance and Pearson
# terms and of its log densities, for the binomial, Poisson, gamma, inverse Gaussian, normal and
# negative binomial distributions.
#
# Writes builders/genlinfit/tests/data/families_r.csv (run from the repository root).
#
# Reference functions (R stats and MASS):
#   var  family$variance(mu)                      binomial(), poisson(), Gamma(), inverse.gaussian(),
#                                                 gaussian(), MASS::negative.binomial(theta = 1/k)
#   dev  family$dev.resids(y, mu, wt = f * w)     times n for the binomial (y the proportion)
#   pear f * w * (y - mu)^2 / family$variance(mu) times n for the binomial
#   logd the log density times f: dnorm(y, mu, sd = sqrt(phi / w)), dgamma(y, shape = w / phi,
#        scale = mu * phi / w); at w = phi = 1 dpois(y, mu), dnbinom(y, size = 1 / k, mu = mu)
#        and dbinom(r, n, mu) with r = y * n; "NA" where the line has none (inverse Gaussian).
# Per family 200 lines: random (y, mu, f, w, phi) first, then boundary values (y = 0 where the
# family allows it, y = mu, mu close to each guard of the mean).
#
# Columns: family k y mu f w n phi var dev pear logd
# (family: 0 normal, 1 binomial, 2 gamma, 3 inverse Gaussian, 4 negative binomial, 5 Poisson;
# the codes of the distribution enumeration.)
suppressMessages(library(MASS))
set.seed(20261216)
out <- "builders/genlinfit/tests/data/families_r.csv"
N <- 200
rows <- list()
q <- function(x, d) round(x * d) / d   # values with few binary digits' worth of decimals

add <- function(fam, code, k, y, mu, f, w, n, phi, logd) {
  wt <- f * w
  v <- fam$variance(mu)
  dev <- fam$dev.resids(y, mu, wt) * n
  pear <- wt * n * (y - mu)^2 / v
  rows[[length(rows) + 1]] <<- data.frame(family = code, k = k, y = y, mu = mu, f = f, w = w, n = n,
                                          phi = phi, var = v, dev = dev, pear = pear, logd = logd)
}

rf <- function() q(runif(1, 0.25, 4), 64)
for (i in seq_len(N)) {     # normal
  mu <- q(rnorm(1, 0, 5), 1024); y <- if (i == N) mu else q(rnorm(1, mu, 2), 1024)
  f <- rf(); w <- rf(); phi <- q(runif(1, 0.1, 5), 1024)
  add(gaussian(), 0, 0, y, mu, f, w, 1, phi, f * dnorm(y, mu, sqrt(phi / w), log = TRUE))
}
for (i in seq_len(N)) {     # binomial: proportion r / n
  n <- sample(1:30, 1); r <- sample(0:n, 1)
  mu <- switch(as.character(i), "197" = 1e-10, "198" = 1 - 1e-10, "199" = r / n, runif(1, 0.01, 0.99))
  if (i == 199 && (r == 0 || r == n)) { r <- 1; n <- 3; mu <- 1 / 3 }
  y <- r / n
  if (i == 200) { y <- 0; r <- 0 }
  f <- rf(); w <- rf()
  add(binomial(), 1, 0, y, mu, f, w, n, 1, dbinom(r, n, mu, log = TRUE))
}
for (i in seq_len(N)) {     # gamma
  mu <- if (i == N - 1) 1e-10 else q(runif(1, 0.05, 20), 1024)
  y <- if (i == N) mu else q(rgamma(1, shape = 2, scale = mu / 2), 1024) + 1 / 1024
  f <- rf(); w <- rf(); phi <- q(runif(1, 0.1, 3), 1024)
  add(Gamma(), 2, 0, y, mu, f, w, 1, phi, f * dgamma(y, shape = w / phi, scale = mu * phi / w, log = TRUE))
}
for (i in seq_len(N)) {     # inverse Gaussian (log density from statsmodels)
  mu <- if (i == N - 1) 1e-6 else q(runif(1, 0.05, 20), 1024)
  y <- if (i == N) mu else q(runif(1, 0.02, 25), 1024)
  f <- rf(); w <- rf(); phi <- q(runif(1, 0.1, 3), 1024)
  add(inverse.gaussian(), 3, 0, y, mu, f, w, 1, phi, NA)
}
for (i in seq_len(N)) {     # negative binomial, w = phi = 1 for the log density
  k <- q(runif(1, 0.05, 3), 1024)
  # The small mean is 1/64: below about 1e-3 every evaluation of ln(1 + k mu) at y = 0 loses
  # digits to the rounding of 1 + k mu, so that R and the library would differ past 1e-12.
  mu <- if (i == N - 2) 1 / 64 else q(runif(1, 0.05, 30), 1024)
  y <- rnbinom(1, size = 1 / k, mu = mu)
  if (i == N) y <- mu
  if (i == N - 1) y <- 0
  f <- rf()
  ld <- if (y == round(y)) f * dnbinom(y, size = 1 / k, mu = mu, log = TRUE) else NA
  add(negative.binomial(theta = 1 / k), 4, k, y, mu, f, 1, 1, 1, ld)
}
for (i in seq_len(N)) {     # Poisson, w = phi = 1 for the log density
  mu <- if (i == N - 2) 1e-10 else q(runif(1, 0.05, 40), 1024)
  y <- rpois(1, mu)
  if (i == N) y <- mu
  if (i == N - 1) y <- 0
  f <- rf()
  ld <- if (y == round(y)) f * dpois(y, mu, log = TRUE) else NA
  add(poisson(), 5, 0, y, mu, f, 1, 1, 1, ld)
}
d <- do.call(rbind, rows)
fmt <- function(x) ifelse(is.na(x), "NA", sprintf("%.17g", x))
lines <- apply(d, 1, function(r) paste(fmt(as.numeric(r)), collapse = " "))
lines <- sub("^([0-9])\\.?0*e?\\+?0*", "\\1", lines)
writeLines(c("family k y mu f w n phi var dev pear logd", lines), out)
