# References of the exponential smoothing engine of the time-series scoring plug-in.
#
# stats::HoltWinters and forecast::ets (r-cran-forecast) on the datasets co2, AirPassengers and
# WWWusage; a double exponential smoothing model by a plain recursion whose forecast variances
# take their weights from ARMAtoMA (its ARIMA(0, 2, 2) form); least-squares seasonal estimates by
# lm; solve() on random positive definite matrices; and a transcription of the smoothing fit
# (backcast initial state, one-step forecasts, forecasts past the span) over a span with missing
# values.
#
# Writes to standard output (numbers with 17 significant digits, "NA" for a missing value):
#   M <case> <type> <transform> <alpha> <gamma> <delta> <sigma2> <phi> <level> <trend> <p> <s_1..s_p>
#       a model built from a fit's final state, seasonal indices at phase 0 (p = 0 without season)
#   F <case> <h> <prediction> <lower> <upper>      its forecast at horizon h with 95 % limits
#   S1AA <s> <n> <y_1..y_n> | <slope> <c_1..c_s>   lm(y ~ 0 + u + factor(position))
#   S1AM <s> <n> <y_1..y_n> | <a_1..a_s> | <b_1..b_s>   lm(y ~ h) per cycle position
#   SOLVE <n> <packed lower triangle> | <b> | <x>  solve(A, b)
#   FIT <model> <s> <alpha> <gamma> <delta> <sigma2> <start> <length> <horizon> <n> <y_1..y_n>
#       | <est start> <est length> <est horizon> | <forecasts> | <variances>
#       the fit's outputs over est start .. est start + est length + est horizon - 1
suppressMessages(library(forecast))

fmt <- function(v) ifelse(is.na(v), "NA", sprintf("%.17g", v))
line <- function(...) cat(paste(c(...), collapse = " "), "\n", sep = "")

H <- 24
z <- qnorm(0.975)

# ---- HoltWinters fits as models: type, level, trend, indices, variance ----
hw_case <- function(name, x, type, beta, gamma, seasonal = "additive", transform = 0, H = 24, tag = "F") {
  y <- switch(transform + 1, x, log(x), sqrt(x))
  fit <- HoltWinters(y, beta = beta, gamma = gamma, seasonal = seasonal)
  cf <- coef(fit)
  a <- cf[["a"]]
  b <- if ("b" %in% names(cf)) cf[["b"]] else 0
  s <- cf[grep("^s[0-9]+$", names(cf))]
  sigma2 <- var(residuals(fit))
  al <- fit$alpha
  be <- if (isFALSE(fit$beta)) 0 else fit$beta
  ga <- if (isFALSE(fit$gamma)) 0 else fit$gamma
  if (tag == "F")
    line("M", name, type, transform, fmt(al), fmt(be), fmt(ga), fmt(sigma2), fmt(1), fmt(a), fmt(b),
         length(s), fmt(unname(s)))
  model <- list(alpha = al, gamma = be, delta = ga, sigma2 = sigma2, level = a, trend = b, s = unname(s),
                transform = transform, seasonal = seasonal)
  if (seasonal == "multiplicative") {
    # Points from R; the variances by the multiplicative model's own formula:
    # sigma^2 (1 + sum_{j=1}^{h-1} (psi_j S[p_h] / S[(p_h - j) mod c])^2).
    pr <- predict(fit, H)
    cyc <- length(s)
    for (h in 1:H) {
      ph <- (h - 1) %% cyc
      v <- 1
      if (h > 1) for (j in 1:(h - 1)) {
        psi <- al + j * al * be + (j %% cyc == 0) * ga * (1 - al)
        v <- v + (psi * s[ph + 1] / s[((ph - j) %% cyc) + 1])^2
      }
      se <- sqrt(sigma2 * v)
      line(tag, name, h, fmt(pr[h]), fmt(pr[h] - z * se), fmt(pr[h] + z * se))
    }
    return(invisible(model))
  }
  pr <- predict(fit, H, prediction.interval = TRUE, level = 0.95)
  f <- pr[, "fit"]; lo <- pr[, "lwr"]; up <- pr[, "upr"]
  if (transform == 0) {
    for (h in 1:H) line(tag, name, h, fmt(f[h]), fmt(lo[h]), fmt(up[h]))
  } else {
    se <- (up - f) / z
    for (h in 1:H) {
      if (transform == 1) {
        line(tag, name, h, fmt(exp(f[h] + se[h]^2 / 2)), fmt(exp(lo[h])), fmt(exp(up[h])))
      } else {
        lower <- if (lo[h] < 0) 0 else lo[h]^2
        line(tag, name, h, fmt(f[h]^2 + se[h]^2), fmt(lower), fmt(up[h]^2))
      }
    }
  }
  invisible(model)
}

for (d in list(list("co2", co2), list("AirPassengers", AirPassengers), list("WWWusage", WWWusage))) {
  nm <- d[[1]]; x <- d[[2]]
  hw_case(paste0(nm, "_NN"), x, 1, FALSE, FALSE)
  hw_case(paste0(nm, "_AN"), x, 2, NULL, FALSE)
  if (frequency(x) > 1) {
    hw_case(paste0(nm, "_NA"), x, 7, FALSE, NULL)
    hw_case(paste0(nm, "_AA"), x, 8, NULL, NULL)
    hw_case(paste0(nm, "_AM"), x, 13, NULL, NULL, "multiplicative")
  }
  # Damped additive trend, ets's error-correction beta turned into the trend weight beta/alpha.
  fit <- ets(x, model = "AAN", damped = TRUE)
  p <- fit$par
  st <- tail(fit$states, 1)
  line("M", paste0(nm, "_DAN"), 3, 0, fmt(p[["alpha"]]), fmt(p[["beta"]] / p[["alpha"]]), fmt(0),
       fmt(fit$sigma2), fmt(p[["phi"]]), fmt(st[1, "l"]), fmt(st[1, "b"]), 0)
  fc <- forecast(fit, h = H, level = 95)
  for (h in 1:H) line("F", paste0(nm, "_DAN"), h, fmt(fc$mean[h]), fmt(fc$lower[h, 1]), fmt(fc$upper[h, 1]))
}
hw_case("AirPassengers_log_AA", AirPassengers, 8, NULL, NULL, transform = 1)
hw_case("AirPassengers_sqrt_AA", AirPassengers, 8, NULL, NULL, transform = 2)

# ---- double exponential smoothing on WWWusage by its recursion ----
den_case <- function(name, x, alpha) {
  x <- as.numeric(x)
  L <- x[1]; Tr <- 0
  e <- numeric(0)
  for (t in 2:length(x)) {
    f <- L + (1 / alpha) * Tr
    e <- c(e, x[t] - f)
    L1 <- alpha * x[t] + (1 - alpha) * L
    Tr <- alpha * (L1 - L) + (1 - alpha) * Tr
    L <- L1
  }
  sigma2 <- var(e)
  psi <- ARMAtoMA(ar = c(2, -1), ma = c(-2 * (1 - alpha), (1 - alpha)^2), lag.max = H)
  line("M", name, 6, 0, fmt(alpha), fmt(alpha), fmt(0), fmt(sigma2), fmt(1), fmt(L), fmt(Tr), 0)
  for (h in 1:H) {
    f <- L + ((h - 1) + 1 / alpha) * Tr
    v <- sigma2 * (1 + if (h > 1) sum(psi[1:(h - 1)]^2) else 0)
    line("F", name, h, fmt(f), fmt(f - z * sqrt(v)), fmt(f + z * sqrt(v)))
  }
}
den_case("WWWusage_DEN", WWWusage, 0.3)

# ---- seasonal initial estimates ----
set.seed(20261217)
for (cs in list(list(4, 23, c(3, 10)), list(12, 60, c(7, 30, 31)), list(3, 10, integer(0)))) {
  s <- cs[[1]]; n <- cs[[2]]
  u <- 1:n
  y <- 50 + 0.7 * u + 5 * sin(2 * pi * u / s) + rnorm(n)
  y[cs[[3]]] <- NA
  pos <- factor((u - 1) %% s)
  cf <- coef(lm(y ~ 0 + u + pos))
  line("S1AA", s, n, fmt(y), "|", fmt(unname(cf)))
  a <- numeric(s); b <- numeric(s)
  for (k in 0:(s - 1)) {
    idx <- which((u - 1) %% s == k & !is.na(y))
    if (length(idx) >= 2) {
      c2 <- coef(lm(y[idx] ~ u[idx])); a[k + 1] <- c2[1]; b[k + 1] <- c2[2]
    } else { a[k + 1] <- y[idx]; b[k + 1] <- 0 }
  }
  line("S1AM", s, n, fmt(y), "|", fmt(a), "|", fmt(b))
}

# ---- symmetric solves ----
for (n in 1:13) {
  m <- matrix(rnorm(n * (n + 2)), n + 2, n)
  A <- crossprod(m) + diag(0.5, n)
  b <- rnorm(n)
  x <- solve(A, b)
  packed <- unlist(lapply(1:n, function(i) A[i, 1:i]))
  line("SOLVE", n, fmt(packed), "|", fmt(b), "|", fmt(x))
}

# ---- the fit, transcribed ----
fit_case <- function(model, s, alpha, gamma, delta, sigma2, y, start, len, hor) {
  n <- length(y)
  miss <- is.na(y)
  # Trim missing periods at both ends; trailing ones join a non-zero horizon.
  k <- 0; while (k < len && miss[start + k + 1]) k <- k + 1
  m <- 0; while (m < len - k && miss[start + len - m]) m <- m + 1
  est_start <- start + k; est_len <- len - k - m; est_hor <- if (hor == 0) 0 else hor + m
  seasonal <- s >= 2
  idx <- est_start + 0:(est_len - 1) + 1
  ys <- y[idx]
  last <- ys[est_len]
  if (!seasonal) {
    tt <- est_start + 0:(est_len - 1)
    ok <- !is.na(ys)
    slope <- coef(lm(ys[ok] ~ tt[ok]))[[2]]
    st <- list(L = last, T = -slope, S = numeric(0), p = 0)
  } else {
    u <- 1:est_len; ok <- !is.na(ys)
    if (model == "AA") {
      XtX <- matrix(0, s + 1, s + 1); Xty <- numeric(s + 1)
      XtX[1, 1] <- sum(u[ok]^2); Xty[1] <- sum(u[ok] * ys[ok])
      for (kk in 0:(s - 1)) {
        sel <- ok & ((u - 1) %% s == kk)
        XtX[1, kk + 2] <- XtX[kk + 2, 1] <- sum(u[sel]); XtX[kk + 2, kk + 2] <- sum(sel); Xty[kk + 2] <- sum(ys[sel])
      }
      sol <- solve(XtX, Xty)
      slope <- sol[1]; ind <- sol[-1] - mean(sol[-1])
    } else {
      a <- numeric(s); b <- numeric(s)
      for (kk in 0:(s - 1)) {
        sel <- which(ok & ((u - 1) %% s == kk))
        c2 <- coef(lm(ys[sel] ~ u[sel])); a[kk + 1] <- c2[1]; b[kk + 1] <- c2[2]
      }
      slope <- mean(b); d <- mean(a) + slope
      ind <- (a + b) / d; ind <- ind / mean(ind)
    }
    st <- list(L = last, T = -slope, S = ind, p = (s - 1 + est_len) %% s)
  }
  upd <- function(st, yv) {
    if (is.na(yv)) { st$L <- st$L + st$T; return(st) }
    Sp <- if (seasonal) st$S[st$p + 1] else 0
    if (model == "AN") {
      L1 <- alpha * yv + (1 - alpha) * (st$L + st$T)
    } else if (model == "AA") {
      L1 <- alpha * (yv - Sp) + (1 - alpha) * (st$L + st$T)
    } else {
      L1 <- alpha * (yv / Sp) + (1 - alpha) * (st$L + st$T)
    }
    st$T <- gamma * (L1 - st$L) + (1 - gamma) * st$T
    if (seasonal) st$S[st$p + 1] <- if (model == "AA") delta * (yv - L1) + (1 - delta) * Sp else delta * (yv / L1) + (1 - delta) * Sp
    st$L <- L1
    st
  }
  back <- function(st) { if (seasonal) st$p <- (st$p - 1) %% s; st }
  fwd <- function(st) { if (seasonal) st$p <- (st$p + 1) %% s; st }
  pred <- function(st, h) {
    if (!seasonal) return(st$L + h * st$T)
    q <- (st$p + h) %% s
    if (model == "AA") st$L + h * st$T + st$S[q + 1] else (st$L + h * st$T) * st$S[q + 1]
  }
  for (i in est_len:1) { st <- upd(st, ys[i]); st <- back(st) }
  st <- upd(st, NA); st <- back(st)
  st$T <- -st$T
  if (seasonal) st$p <- s - 1
  fc <- numeric(0)
  for (i in 1:est_len) { fc <- c(fc, pred(st, 1)); st <- fwd(st); st <- upd(st, ys[i]) }
  for (i in seq_len(est_hor)) fc <- c(fc, pred(st, i))
  psi <- function(j) alpha + j * alpha * gamma + if (seasonal && j %% s == 0) delta * (1 - alpha) else 0
  va <- rep(sigma2, est_len)
  for (kk in seq_len(est_hor) - 1) {
    v <- 1
    for (j in seq_len(kk)) {
      w <- psi(j)
      if (model == "AM") w <- w * st$S[((st$p + 1 + kk) %% s) + 1] / st$S[((st$p + 1 + kk - j) %% s) + 1]
      v <- v + w^2
    }
    va <- c(va, sigma2 * v)
  }
  line("FIT", model, s, fmt(alpha), fmt(gamma), fmt(delta), fmt(sigma2), start, len, hor, n, fmt(y), "|",
       est_start, est_len, est_hor, "|", fmt(fc), "|", fmt(va))
}
yfit <- 20 + 0.5 * (1:22) + rep(c(3, -2, 1, -1), length.out = 22) + rnorm(22, sd = 0.3)
yfit[c(1, 7, 12, 21, 22)] <- NA
fit_case("AN", 1, 0.4, 0.2, 0, 2, yfit, 0, 22, 3)
fit_case("AA", 4, 0.4, 0.2, 0.3, 2, yfit, 0, 22, 3)
fit_case("AM", 4, 0.4, 0.2, 0.3, 2, yfit, 0, 22, 3)

# ---- PMML 4.1 TimeSeriesModel documents of some of the fits ----
# Written to scoring/plugins/tseval/tests/data/documents/ (co2 also to testdata/pmml/), an order
# field "h" and the predicted series; the vendor's errVariance Extension under
# ExponentialSmoothing. PMML 4.1 allows no Extension there, so a copy without it is validated
# with xmllint against pmml-4-1.xsd. The D lines of standard output hold R's forecasts at
# h = 1 .. 36 with their 95 % limits (the multiplicative model's limits by its variance formula).
args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
root <- normalizePath(file.path(dirname(script), "..", ".."))
docdir <- file.path(root, "scoring", "plugins", "tseval", "tests", "data", "documents")
dir.create(docdir, showWarnings = FALSE, recursive = TRUE)
schema <- file.path(root, "foundation", "statbase", "tests", "data", "schemas", "pmml-4-1.xsd")

write_doc <- function(file, series, m, trend_xml, season_xml) {
  body <- c(
    '<?xml version="1.0" encoding="UTF-8"?>',
    '<PMML version="4.1" xmlns="http://www.dmg.org/PMML-4_1">',
    '  <Header copyright="generated by tools/refgen/tseval_smoothing.R"/>',
    '  <DataDictionary numberOfFields="2">',
    '    <DataField name="h" optype="continuous" dataType="double"/>',
    sprintf('    <DataField name="%s" optype="continuous" dataType="double"/>', series),
    '  </DataDictionary>',
    sprintf('  <TimeSeriesModel modelName="%s" functionName="timeSeries" bestFit="ExponentialSmoothing">',
            sub("\\.xml$", "", basename(file))),
    '    <MiningSchema>',
    '      <MiningField name="h" usageType="order"/>',
    sprintf('      <MiningField name="%s" usageType="predicted"/>', series),
    '    </MiningSchema>',
    sprintf('    <ExponentialSmoothing RMSE="%s" transformation="%s">', fmt(sqrt(m$sigma2)),
            c("none", "logarithmic", "squareroot")[m$transform + 1]),
    sprintf('      <Level alpha="%s" smoothedValue="%s"/>', fmt(m$alpha), fmt(m$level)),
    trend_xml, season_xml,
    sprintf('      <Extension name="errVariance" value="%s"/>', fmt(m$sigma2)),
    '    </ExponentialSmoothing>',
    '  </TimeSeriesModel>',
    '</PMML>')
  writeLines(body, file)
  plain <- tempfile(fileext = ".xml")
  writeLines(body[!grepl("errVariance", body)], plain)
  if (system2("xmllint", c("--noout", "--nonet", "--schema", schema, plain), stdout = FALSE, stderr = FALSE) != 0)
    stop("not valid against pmml-4-1.xsd: ", file)
  unlink(plain)
}
trend_of <- function(m, kind = "additive", phi = NULL)
  sprintf('      <Trend_ExpoSmooth trend="%s" gamma="%s"%s smoothedValue="%s"/>', kind, fmt(m$gamma),
          if (is.null(phi)) "" else sprintf(' phi="%s"', fmt(phi)), fmt(m$trend))
season_of <- function(m, type)
  c(sprintf('      <Seasonality_ExpoSmooth type="%s" period="%d" phase="0" delta="%s">', type, length(m$s), fmt(m$delta)),
    sprintf('        <Array n="%d" type="real">%s</Array>', length(m$s), paste(fmt(m$s), collapse = " ")),
    '      </Seasonality_ExpoSmooth>')

m <- hw_case("co2_holtwinters", co2, 8, NULL, NULL, H = 36, tag = "D")
write_doc(file.path(docdir, "co2_holtwinters.xml"), "co2", m, trend_of(m), season_of(m, "additive"))
invisible(file.copy(file.path(docdir, "co2_holtwinters.xml"), file.path(root, "testdata", "pmml", "co2_holtwinters.xml"),
          overwrite = TRUE))
m <- hw_case("airpassengers_multiplicative", AirPassengers, 13, NULL, NULL, "multiplicative", H = 36, tag = "D")
write_doc(file.path(docdir, "airpassengers_multiplicative.xml"), "passengers", m, trend_of(m),
          season_of(m, "multiplicative"))
m <- hw_case("airpassengers_log_additive", AirPassengers, 8, NULL, NULL, transform = 1, H = 36, tag = "D")
write_doc(file.path(docdir, "airpassengers_log_additive.xml"), "passengers", m, trend_of(m), season_of(m, "additive"))
fit <- ets(WWWusage, model = "AAN", damped = TRUE)
p <- fit$par
st <- tail(fit$states, 1)
m <- list(alpha = p[["alpha"]], gamma = p[["beta"]] / p[["alpha"]], sigma2 = fit$sigma2, level = st[1, "l"],
          trend = st[1, "b"], transform = 0)
write_doc(file.path(docdir, "wwwusage_damped.xml"), "usage", m, trend_of(m, "damped_additive", p[["phi"]]), NULL)
fc <- forecast(fit, h = 36, level = 95)
for (h in 1:36) line("D", "wwwusage_damped", h, fmt(fc$mean[h]), fmt(fc$lower[h, 1]), fmt(fc$upper[h, 1]))

# ---- the scoring example: horizons 1 .. 24 of the co2 document and R's forecasts ----
# testdata/co2_horizons.csv holds the order field h; examples/pmml_score_demo_co2_expected.txt the
# regular expressions CheckOutput.cmake matches (7 decimals of R's numbers, the lower limit first).
writeLines(c("h", as.character(1:24)), file.path(root, "testdata", "co2_horizons.csv"))
pr <- predict(HoltWinters(co2), 24, prediction.interval = TRUE, level = 0.95)
cut7 <- function(v) gsub(".", "\\.", sub("([0-9]*\\.[0-9]{7})[0-9]*$", "\\1", sprintf("%.10f", v)), fixed = TRUE)
writeLines(c("^Model read through the model factory: co2_holtwinters\\.xml \\(model type 40\\), 24 records of co2_horizons\\.csv",
             "Record +Forecast +Lower +Upper",
             sprintf("%d +%s[0-9]* +%s[0-9]* +%s[0-9]*", 1:24, cut7(pr[, "fit"]), cut7(pr[, "lwr"]), cut7(pr[, "upr"]))),
           file.path(root, "examples", "pmml_score_demo_co2_expected.txt"))
