# Record scores of mixed models: conditional (PQL) and marginal (MQL) linear predictors, their
# standard errors, mean intervals, raw and Pearson residuals, for the checks of the mixed-model
# record scorer.
#
# Packages and functions: lme4 (Debian r-cran-lme4): lme4::lmer (REML; bobyqa with
# rhoend = 1e-12), lme4::glmer (Poisson log and binomial logit, Laplace), stats::predict
# (re.form = NA for the marginal predictor), lme4::fixef, lme4::ranef, lme4::VarCorr,
# getME(fit, "X"), getME(fit, "Z"), stats::vcov, stats::sigma; lmerTest (r-cran-lmertest):
# lmerTest::lmer, lmerTest::contest1D (ddf = "Satterthwaite"); R: stats::qt, solve,
# family()$linkinv, $mu.eta, $variance, stats::rpois, stats::rbinom, stats::runif.
#
# Linear mixed models (testdata/sleepstudy.csv, testdata/Orthodont.csv, levelled as in
# glmmfit_lmer_optimum.R; Orthodont's Sex coded with contr.SAS so that the coefficients are the
# non-aliased columns of the full indicator design):
#   sleepstudy: Reaction ~ Days + (Days | Subject), REML
#   Orthodont:  distance ~ age * Sex + (age | Subject), REML
# per record (row = 0-based record of the data file):
#   eta_pql = predict(fit); eta_mql = predict(fit, re.form = NA);
#   se_mql = sqrt(x' vcov x);
#   se_pql = sqrt(l' C l), l = (x, z) the record's rows of getME X and Z, C the inverse of the
#     mixed-model coefficient matrix [X'X, X'Z; Z'X, Z'Z + sigma^2 G^-1] / sigma^2 (G over all
#     subjects), checked: its fixed block equals vcov(fit) to 1e-9 relative;
#   ci_pql_lower/upper, ci_mql_lower/upper: eta -/+ qt(0.975, n - p) se (identity link, the
#     residual degrees of freedom n - rank X);
#   df_mql_satt = contest1D(fit, x, ddf = "Satterthwaite")$df of the record's fixed row, and
#     ci_mql_satt_lower/upper = eta_mql -/+ qt(0.975, df) se_mql;
#   resid_pql = y - eta_pql, resid_mql = y - eta_mql (raw residuals, identical on both scales);
#   pearson_pql = resid_pql / sigma; pearson_link_mql = resid_mql / sqrt(z_s' G z_s + sigma^2)
#     with z_s the record's random row within its subject and G of one subject.
#
# Generalized linear mixed models on data drawn here (set.seed(52)), written to
# builders/glmmfit/tests/data/glmm_scoring_data_r.csv (model,g,x,o,y,n; g the 0-based group):
#   poisson: 8 groups of 6 records, x = runif(-1, 1), exposure t = runif(0.5, 2), o = log t,
#     y ~ Poisson(exp(0.4 + 0.7 x + b_g + o)), b_g ~ N(0, 0.5^2);
#     fit glmer(y ~ x + offset(o) + (1 | g), poisson)
#   binomial: 8 groups of 5 records, n = sample(2:12), x = runif(-1, 1),
#     y ~ Binomial(n, plogis(-0.3 + 0.9 x + b_g)), b_g ~ N(0, 0.6^2);
#     fit glmer(cbind(y, n - y) ~ x + (1 | g), binomial)
#   quantities: beta (fixef), gamma (ranef per group in group order), theta (the random
#   intercept variance); per record, with the transcribed scoring formulas (link g, inverse h,
#   d = g'(mu) = 1 / mu.eta(eta), V the variance function, R = 1, w = 1, n = 1 for Poisson):
#     eta_pql = x'b + gamma_g + o, eta_mql = x'b + o, mu = h(eta), mean = n mu;
#     resid_link = d (y / n - mu) (the pseudo-response minus the fitted linear predictor, both
#       without the offset); resid = y - n mu;
#     pearson_link_pql = resid_link / sqrt(V(mu) / n d^2);
#     pearson_link_mql = resid_link / sqrt(theta + V(mu) / n d^2) (z_s'G z_s = theta);
#     pearson_pql = (y / n - mu) / sqrt(V(mu) / n). The marginal original-scale Pearson
#     residual of a model with a random block has no value, so none is written.
#
# Output builders/glmmfit/tests/data/glmm_scoring_r.csv: model,quantity,row,value (values
# "%.17g").
# Run: Rscript tools/refgen/glmmfit_scoring.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
suppressMessages({
  library(lme4)
  library(lmerTest)
})

data_dir <- "builders/glmmfit/tests/data"
sorted_factor <- function(f) factor(as.character(f), levels = sort(unique(as.character(f))))
read_set <- function(name, factors) {
  d <- read.csv(file.path("testdata", paste0(name, ".csv")), stringsAsFactors = FALSE)
  for (f in factors) d[[f]] <- sorted_factor(d[[f]])
  d
}
rel_close <- function(a, b, tol) all(abs(a - b) <= tol * pmax(abs(b), 1e-300))

rows <- list()
add <- function(model, quantity, values) {
  rows[[length(rows) + 1]] <<- data.frame(model = model, quantity = quantity, row = seq_along(values) - 1,
                                          value = unname(values), stringsAsFactors = FALSE)
}

control <- lmerControl(optimizer = "bobyqa", optCtrl = list(rhoend = 1e-12, maxfun = 1e5))

lmms <- list(
  list(model = "sleepstudy", data = read_set("sleepstudy", "Subject"),
       formula = Reaction ~ Days + (Days | Subject), contrasts = NULL),
  list(model = "Orthodont", data = read_set("Orthodont", c("Subject", "Sex")),
       formula = distance ~ age * Sex + (age | Subject), contrasts = list(Sex = "contr.SAS"))
)

for (m in lmms) {
  fit <- lmerTest::lmer(m$formula, data = m$data, REML = TRUE, contrasts = m$contrasts, control = control)
  X <- getME(fit, "X")
  Z <- as.matrix(getME(fit, "Z"))
  y <- getME(fit, "y")
  n <- length(y)
  p <- ncol(X)
  sigma2 <- sigma(fit)^2
  q <- length(getME(fit, "cnms")[[1]])
  nsub <- nlevels(getME(fit, "flist")[[1]])
  G1 <- matrix(VarCorr(fit)[[1]], q, q)
  G <- kronecker(diag(nsub), G1)
  V <- as.matrix(vcov(fit))

  eta_pql <- unname(predict(fit))
  eta_mql <- unname(predict(fit, re.form = NA))
  stopifnot(rel_close(eta_pql, drop(X %*% fixef(fit) + Z %*% getME(fit, "b")), 1e-10))

  # The inverse of the mixed-model coefficient matrix; its fixed block is vcov.
  M <- rbind(cbind(crossprod(X), crossprod(X, Z)), cbind(crossprod(Z, X), crossprod(Z) + sigma2 * solve(G))) / sigma2
  C <- solve(M)
  stopifnot(rel_close(C[seq_len(p), seq_len(p)], unname(V), 1e-9))
  L <- cbind(X, Z)
  se_pql <- sqrt(rowSums((L %*% C) * L))
  se_mql <- sqrt(rowSums((X %*% V) * X))

  t_res <- qt(0.975, n - p)
  key <- apply(X, 1, paste, collapse = ",")
  df_unique <- sapply(unique(key), function(k) {
    x <- X[match(k, key), ]
    contest1D(fit, x, ddf = "Satterthwaite")$df
  })
  df_mql <- unname(df_unique[key])
  t_satt <- qt(0.975, df_mql)

  # The random row of each record within its subject: Z's columns are subject-major.
  zs_g_zs <- sapply(seq_len(n), function(i) {
    zi <- Z[i, ]
    s <- (which(zi != 0)[1] - 1) %/% q
    zs <- zi[s * q + seq_len(q)]
    drop(t(zs) %*% G1 %*% zs)
  })

  add(m$model, "eta_pql", eta_pql)
  add(m$model, "eta_mql", eta_mql)
  add(m$model, "se_pql", se_pql)
  add(m$model, "se_mql", se_mql)
  add(m$model, "ci_pql_lower", eta_pql - t_res * se_pql)
  add(m$model, "ci_pql_upper", eta_pql + t_res * se_pql)
  add(m$model, "ci_mql_lower", eta_mql - t_res * se_mql)
  add(m$model, "ci_mql_upper", eta_mql + t_res * se_mql)
  add(m$model, "df_mql_satt", df_mql)
  add(m$model, "ci_mql_satt_lower", eta_mql - t_satt * se_mql)
  add(m$model, "ci_mql_satt_upper", eta_mql + t_satt * se_mql)
  add(m$model, "resid_pql", y - eta_pql)
  add(m$model, "resid_mql", y - eta_mql)
  add(m$model, "pearson_pql", (y - eta_pql) / sqrt(sigma2))
  add(m$model, "pearson_link_mql", (y - eta_mql) / sqrt(zs_g_zs + sigma2))
  add(m$model, "df_residual", n - p)
}

# ---- generalized linear mixed models ----
set.seed(52)
pois <- local({
  g <- rep(0:7, each = 6)
  x <- runif(length(g), -1, 1)
  o <- log(runif(length(g), 0.5, 2))
  b <- rnorm(8, 0, 0.5)
  y <- rpois(length(g), exp(0.4 + 0.7 * x + b[g + 1] + o))
  data.frame(model = "poisson", g = g, x = x, o = o, y = y, n = 1)
})
binom <- local({
  g <- rep(0:7, each = 5)
  x <- runif(length(g), -1, 1)
  n <- sample(2:12, length(g), replace = TRUE)
  b <- rnorm(8, 0, 0.6)
  y <- rbinom(length(g), n, plogis(-0.3 + 0.9 * x + b[g + 1]))
  data.frame(model = "binomial", g = g, x = x, o = 0, y = y, n = n)
})
glmm_data <- rbind(pois, binom)
write.csv(transform(glmm_data, x = sprintf("%.17g", x), o = sprintf("%.17g", o)),
          file.path(data_dir, "glmm_scoring_data_r.csv"), row.names = FALSE, quote = FALSE)
glmm_data <- read.csv(file.path(data_dir, "glmm_scoring_data_r.csv"))

for (model in c("poisson", "binomial")) {
  d <- glmm_data[glmm_data$model == model, ]
  d$gf <- factor(d$g)
  fit <- if (model == "poisson") {
    glmer(y ~ x + offset(o) + (1 | gf), data = d, family = poisson)
  } else {
    glmer(cbind(y, n - y) ~ x + (1 | gf), data = d, family = binomial)
  }
  fam <- family(fit)
  beta <- unname(fixef(fit))
  gamma <- unname(ranef(fit)$gf[levels(d$gf), 1])
  theta <- unname(VarCorr(fit)$gf[1, 1])
  eta_pql <- beta[1] + beta[2] * d$x + gamma[d$g + 1] + d$o
  eta_mql <- beta[1] + beta[2] * d$x + d$o
  stopifnot(rel_close(eta_pql, unname(predict(fit)), 1e-10), rel_close(eta_mql, unname(predict(fit, re.form = NA)), 1e-10))
  n <- d$n
  add(model, "beta", beta)
  add(model, "gamma", gamma)
  add(model, "theta", theta)
  for (form in c("pql", "mql")) {
    eta <- if (form == "pql") eta_pql else eta_mql
    mu <- fam$linkinv(eta)
    dlink <- 1 / fam$mu.eta(eta)
    v <- fam$variance(mu)
    resid_link <- dlink * (d$y / n - mu)
    add(model, paste0("eta_", form), eta)
    add(model, paste0("mean_", form), n * mu)
    add(model, paste0("resid_link_", form), resid_link)
    add(model, paste0("resid_", form), d$y - n * mu)
    random <- if (form == "pql") 0 else theta
    add(model, paste0("pearson_link_", form), resid_link / sqrt(random + v / n * dlink^2))
    if (form == "pql") add(model, "pearson_pql", (d$y / n - mu) / sqrt(v / n))
  }
}

out <- do.call(rbind, rows)
writeLines(c("model,quantity,row,value",
             paste(out$model, out$quantity, out$row, sprintf("%.17g", out$value), sep = ",")),
           file.path(data_dir, "glmm_scoring_r.csv"))
