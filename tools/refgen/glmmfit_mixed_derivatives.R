# First and second derivatives of minus twice the (restricted) log-likelihood of linear mixed
# models in their covariance parameters, and the statistics left after the fit (random-effect
# predictions, the inverse of the mixed-model coefficient matrix, the robust covariance, the
# Pearson statistic and the derivative matrices of the Satterthwaite degrees of freedom), all
# computed densely from V = Z G Z' + R*, R* = D R D, D = diag(1/sqrt(w)).
#
# Packages and functions: lme4 (Debian r-cran-lme4): lme4::lmer (REML, bobyqa with
# rhoend = 1e-12), lme4::ranef, stats::vcov, lme4::REMLcrit, stats::deviance, lme4::fixef,
# getME; nlme (Debian r-cran-nlme): nlme::lme with nlme::corAR1 (REML and ML), nlme::getVarCov,
# stats::coef of the correlation structure, stats::logLik; R: base::solve, base::determinant,
# base::qr, base::sample.int.
#
# Reads testdata/sleepstudy.csv, Orthodont.csv, Dyestuff.csv, sleepstudy_weighted.csv (column w),
# the designs builders/glmmfit/tests/data/<set>_fixed_r.csv and <set>_random_r.csv and the optima
# builders/glmmfit/tests/data/lmer_optimum_r.csv. Subjects are levelled in sorted order of their
# texts; the random columns of a super-subject (here the subject) are laid out subject after
# subject in that order, the random parameters of one subject in formula order (intercept,
# then the slope). Orthodont's records come subject by subject in nlme's order (M01 .. M16,
# then F01 .. F11), so there the order of the records' subjects is not the layout's (F01 ..
# F11, M01 .. M16). Fixed columns are those of the full indicator design <set>_fixed_r.csv;
# a column in the span of the columns before it (Orthodont: SexMale, age:SexMale) is aliased:
# it is left out of every computation and has no entry.
#
# Outputs (at the root):
#   testdata/Orthodont_freq.csv: distance, age, Subject, Sex of Orthodont.csv and a frequency
#     weight f = sample.int(3, 108, replace = TRUE) drawn after set.seed(50).
#   builders/glmmfit/tests/data/mixed_derivatives_r.csv and mixed_postest_r.csv:
#     model,criterion,quantity,row,col,rowname,colname,value, one entry per line; row and col
#     0-based (col 0 and colname empty for vectors and scalars); names in double quotes; values
#     "%.17g".
#
# Derivative models (mixed_derivatives_r.csv), each at covariance parameters chosen near, not
# at, the optimum (so that the gradient is far from 0), criteria PL and REPL. In every model
# the subject is the super-subject and the repeated subject; the repeated measure (the row of
# R) is the 0-based rank of the record's value among the sorted distinct values (sleepstudy
# Days 0 .. 9 are rows 0 .. 9, Orthodont age 8, 10, 12, 14 rows 0 .. 3); every subject has
# every row once.
#   sleepstudy_UN_ID: Reaction ~ Days, random (1 + Days | Subject) UN, residual ID.
#     theta: G(0,0), G(1,0), G(1,1) (the UN block packed row by row), sigma2.
#   Orthodont_DIAG_freq: distance ~ age * Sex (Orthodont_freq.csv), random (1 + age | Subject)
#     DIAG, residual ID, frequency weight f. theta: G(0,0), G(1,1), sigma2.
#   Orthodont_UN_UN: distance ~ age * Sex, random (1 + age | Subject) UN, residual UN over the
#     4 ages within Subject (no separate residual variance). theta: G(0,0), G(1,0), G(1,1), then
#     R(0,0), R(1,0), R(1,1), R(2,0), ..., R(3,3) (the 4 x 4 R packed row by row). G and R are
#     not identified together (every subject has all four ages), so the Hessian is singular;
#     its entries are still the derivatives.
#   sleepstudy_UN_CS: as sleepstudy_UN_ID with a compound-symmetry residual over Days within
#     Subject: R = cs_offset I + cs_cov 11'. theta: G(0,0), G(1,0), G(1,1), cs_offset, cs_cov.
#     (cs_cov and G(0,0) are not identified together either.)
#   sleepstudy_UN_AR1: as sleepstudy_UN_ID with a first-order autoregressive residual over Days
#     within Subject: R(i,j) = ar1_sigma2 ar1_rho^|i-j|. theta: G(0,0), G(1,0), G(1,1),
#     ar1_sigma2, ar1_rho. The only model with nonzero second derivatives of V.
#   sleepstudy_UN_AR1_w: as sleepstudy_UN_AR1 on sleepstudy_weighted.csv with the regression
#     weight w (D = diag(1/sqrt(w)); the column f is not used).
# Frequency weights: a record with frequency weight f stands for f identical records of the
# same subject (the data are expanded by repeating each record f times before anything is
# computed). With a diagonal R this is the same as weighting the record's terms by f: it
# enters X'R*^-1 X, Z'R*^-1 Z, ... with weight f w / r, log|V| with f ln(r / w) (plus the
# log-determinant of I + L'Z'R*^-1 Z L over the weighted sums), the count N with f, the
# traces over the diagonal of R with f per record, and the diagonal of R*^-1 dR* R*^-1 with f.
# Quantities (row, col = theta indices unless said; N = number of records after expansion,
# k = rank of X):
#   theta: the covariance parameters (rowname the name above).
#   objective: PL: N ln(2 pi) + ln|V| + r'V^-1 r; REPL: (N - k) ln(2 pi) + ln|V| + ln|X'V^-1 X|
#     + r'V^-1 r; r = y - X b at the generalized least-squares b.
#   fixef: b (row = the column of <set>_fixed_r.csv).
#   gradient: PL: tr(V^-1 dV_k) - r'V^-1 dV_k V^-1 r; REPL: tr(P dV_k) - r'V^-1 dV_k V^-1 r, with
#     P = V^-1 - V^-1 X (X'V^-1 X)^-1 X'V^-1.
#   fisher: the expected information: PL tr(V^-1 dV_k V^-1 dV_l), REPL tr(P dV_k P dV_l).
#   hessian: the observed (Newton-Raphson) second derivative, hess_common + hess_newton
#     (+ hess_reml for REPL), with A = (X'V^-1 X)^-1, B_k = X'V^-1 dV_k V^-1 X, ddV_kl the
#     second derivative of V:
#     hess_common: -tr(V^-1 dV_k V^-1 dV_l) + tr(V^-1 ddV_kl);
#     hess_newton: 2 r'V^-1 dV_k V^-1 dV_l V^-1 r - r'V^-1 ddV_kl V^-1 r
#                  - 2 (X'V^-1 dV_k V^-1 r)' A (X'V^-1 dV_l V^-1 r);
#     hess_reml (REPL only): 2 tr(A X'V^-1 dV_k V^-1 dV_l V^-1 X) - tr(A X'V^-1 ddV_kl V^-1 X)
#                  - tr(A B_k A B_l).
#     Without second derivatives of V, -hess_common is tr(V^-1 dV_k V^-1 dV_l) (the PL fisher);
#     the REPL fisher is -hess_common - hess_reml.
# Post-estimation (mixed_postest_r.csv): sleepstudy, Dyestuff and Orthodont (formulas as in
# glmmfit_lmer_optimum.R), criterion REML, at the parameters of lmer_optimum_r.csv (G of one
# subject, then the residual variance sigma2; R* = sigma2 I, w = 1):
#   theta: as in lmer_optimum_r.csv.
#   ranef: lme4's ranef() at the refitted optimum, row = random column (subject s in sorted
#     order, parameter j: s q + j; rowname "<level>:<parameter>" as in <set>_random_r.csv).
#   C11 (fixed x fixed), C21 (random x fixed), C22 (random x random, all subjects): the blocks
#     of the inverse of [[X'R*^-1 X, X'R*^-1 Z], [Z'R*^-1 X, Z'R*^-1 Z + G^-1]] (G the block
#     diagonal over all subjects).
#   robust: C11 (sum_s u_s u_s') C11, u_s = X_s'V_s^-1 (y_s - X_s b).
#   pearson: sum_s r_s'V_s^-1 r_s.
#   satterthwaite_xwx (fixed x fixed), satterthwaite_zwz (random x random, only the entries
#     inside a subject's block: the per-subject sums laid out on the diagonal), satterthwaite_zwx
#     (random x fixed): sum X'W X, Z'W Z, Z'W X with W = R*^-1 dR* R*^-1 for the one R
#     parameter, the residual variance (dR* = D I D = I).
# Checks (stopifnot) before writing: dV and ddV equal central differences of V; the gradient
# equals Richardson-extrapolated central differences of the objective and the Hessian those of
# the gradient (1e-7 relative to the largest entry); the REPL fisher equals tr(K dV_k K dV_l)
# with K = N (N'V N)^-1 N', N a basis of the null space of X'; the objective of the
# UN random / ID residual model at lme4's optimum equals REMLcrit() and deviance() with a
# gradient near 0, and that of the AR1 model at nlme's lme(correlation = corAR1) estimates
# equals -2 logLik() and its b equals fixef(); the DIAG model on the expanded data at the optimum of
# lmer((1 | Subject) + (0 + age | Subject)) equals REMLcrit(). Post-estimation: b equals fixef(),
# C11 equals vcov() and (X'V^-1 X)^-1, ranef() equals G Z'V^-1 (y - X b) (1e-7 relative),
# C21 = -G Z'V^-1 X C11 and C22 = (Z'R*^-1 Z + G^-1)^-1 + G Z'V^-1 X C11 X'V^-1 Z G.
# Run: Rscript tools/refgen/glmmfit_mixed_derivatives.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
suppressMessages({
  library(lme4)
  library(nlme)
})

data_dir <- "builders/glmmfit/tests/data"

num <- function(x) {
  vapply(x, function(v) {
    for (d in 15:17) {
      s <- sprintf(paste0("%.", d, "g"), v)
      if (as.numeric(s) == v) return(s)
    }
    s
  }, "")
}

write_table <- function(df, path) {
  out <- lapply(df, function(col) if (is.numeric(col)) num(col) else as.character(col))
  lines <- c(paste(names(df), collapse = ","), do.call(paste, c(out, sep = ",")))
  writeLines(lines, path)
}

sorted_factor <- function(f) factor(as.character(f), levels = sort(unique(as.character(f))))

read_set <- function(name, factors) {
  d <- read.csv(file.path("testdata", paste0(name, ".csv")), stringsAsFactors = FALSE)
  for (f in factors) d[[f]] <- sorted_factor(d[[f]])
  d
}

read_design <- function(set, kind) {
  as.matrix(read.csv(file.path(data_dir, paste0(set, "_", kind, "_r.csv")), check.names = FALSE))
}

rel_close <- function(a, b, tol) {
  scale <- max(abs(b), 1e-300)
  all(abs(a - b) <= tol * scale)
}

# Columns kept in order: a column in the span of the kept columns before it is aliased.
kept_columns <- function(X) {
  kept <- integer(0)
  for (j in seq_len(ncol(X))) {
    x <- X[, j]
    if (length(kept)) x <- qr.resid(qr(X[, kept, drop = FALSE]), x)
    if (sqrt(sum(x^2)) > 1e-8 * sqrt(sum(X[, j]^2))) kept <- c(kept, j)
  }
  kept
}

# --- Covariance structures: matrix, first and second derivatives of one block ---------------

# UN of order q, thetas packed row by row.
un_struct <- function(q) {
  rr <- unlist(lapply(seq_len(q), function(r) rep(r, r)))
  cc <- unlist(lapply(seq_len(q), function(r) seq_len(r)))
  list(
    names = function(prefix) sprintf("%s(%d,%d)", prefix, rr - 1, cc - 1),
    np = length(rr),
    mat = function(t) {
      m <- matrix(0, q, q)
      m[cbind(rr, cc)] <- t
      m[cbind(cc, rr)] <- t
      m
    },
    d1 = function(t, k) {
      m <- matrix(0, q, q)
      m[rr[k], cc[k]] <- 1
      m[cc[k], rr[k]] <- 1
      m
    },
    d2 = function(t, k, l) matrix(0, q, q))
}

diag_struct <- function(q) {
  list(
    names = function(prefix) sprintf("%s(%d,%d)", prefix, seq_len(q) - 1, seq_len(q) - 1),
    np = q,
    mat = function(t) diag(t, q),
    d1 = function(t, k) {
      m <- matrix(0, q, q)
      m[k, k] <- 1
      m
    },
    d2 = function(t, k, l) matrix(0, q, q))
}

id_struct <- function(q) {
  list(
    names = function(prefix) "sigma2",
    np = 1,
    mat = function(t) diag(t[1], q),
    d1 = function(t, k) diag(1, q),
    d2 = function(t, k, l) matrix(0, q, q))
}

cs_struct <- function(q) {
  list(
    names = function(prefix) c("cs_offset", "cs_cov"),
    np = 2,
    mat = function(t) diag(t[1], q) + matrix(t[2], q, q),
    d1 = function(t, k) if (k == 1) diag(1, q) else matrix(1, q, q),
    d2 = function(t, k, l) matrix(0, q, q))
}

ar1_struct <- function(q) {
  lag <- abs(outer(seq_len(q), seq_len(q), "-"))
  list(
    names = function(prefix) c("ar1_sigma2", "ar1_rho"),
    np = 2,
    mat = function(t) t[1] * t[2]^lag,
    d1 = function(t, k) {
      if (k == 1) t[2]^lag else ifelse(lag >= 1, t[1] * lag * t[2]^pmax(lag - 1, 0), 0)
    },
    d2 = function(t, k, l) {
      if (k == 1 && l == 1) return(matrix(0, q, q))
      if (k == 2 && l == 2) return(ifelse(lag >= 2, t[1] * lag * (lag - 1) * t[2]^pmax(lag - 2, 0), 0))
      ifelse(lag >= 1, lag * t[2]^pmax(lag - 1, 0), 0)
    })
}

# --- A model: data, designs, structures -----------------------------------------------------

# data: one row per record (frequency weights already expanded); X the kept fixed columns; zcov
# the random covariates of a record (n x q); subject the sorted subject factor; meas the 0-based
# repeated measure; m its range; w the regression weights.
make_model <- function(y, X, zcov, subject, meas, m, w, gs, rs, copy = rep(1, length(y))) {
  S <- nlevels(subject)
  q <- ncol(zcov)
  n <- length(y)
  Z <- matrix(0, n, S * q)
  for (i in seq_len(n)) {
    s <- as.integer(subject[i])
    Z[i, (s - 1) * q + seq_len(q)] <- zcov[i, ]
  }
  # Residuals of records of different subjects, or of different copies of a record with a
  # frequency weight, are independent.
  same <- outer(as.integer(subject), as.integer(subject), "==") & outer(copy, copy, "==")
  list(y = y, X = X, Z = Z, S = S, q = q, n = n, subject = subject, meas = meas + 1, m = m,
       same = same, D = diag(1 / sqrt(w), n), gs = gs, rs = rs, nG = gs$np, nR = rs$np,
       nTheta = gs$np + rs$np)
}

# The residual part D R D over all records (records of different subjects independent).
resid_part <- function(mod, Rfull) {
  Rrec <- Rfull[mod$meas, mod$meas] * mod$same
  mod$D %*% Rrec %*% mod$D
}

V_of <- function(mod, theta) {
  tg <- theta[seq_len(mod$nG)]
  tr_ <- theta[mod$nG + seq_len(mod$nR)]
  Gfull <- kronecker(diag(mod$S), mod$gs$mat(tg))
  mod$Z %*% Gfull %*% t(mod$Z) + resid_part(mod, mod$rs$mat(tr_))
}

dV_of <- function(mod, theta) {
  tg <- theta[seq_len(mod$nG)]
  tr_ <- theta[mod$nG + seq_len(mod$nR)]
  out <- vector("list", mod$nTheta)
  for (k in seq_len(mod$nG)) {
    out[[k]] <- mod$Z %*% kronecker(diag(mod$S), mod$gs$d1(tg, k)) %*% t(mod$Z)
  }
  for (k in seq_len(mod$nR)) out[[mod$nG + k]] <- resid_part(mod, mod$rs$d1(tr_, k))
  out
}

# Second derivatives: G and R parameters never mix; within each side the structure's own.
ddV_of <- function(mod, theta) {
  tg <- theta[seq_len(mod$nG)]
  tr_ <- theta[mod$nG + seq_len(mod$nR)]
  out <- matrix(list(), mod$nTheta, mod$nTheta)
  zero <- matrix(0, mod$n, mod$n)
  for (k in seq_len(mod$nTheta)) for (l in seq_len(mod$nTheta)) {
    out[[k, l]] <- if (k <= mod$nG && l <= mod$nG) {
      mod$Z %*% kronecker(diag(mod$S), mod$gs$d2(tg, k, l)) %*% t(mod$Z)
    } else if (k > mod$nG && l > mod$nG) {
      resid_part(mod, mod$rs$d2(tr_, k - mod$nG, l - mod$nG))
    } else zero
  }
  out
}

logdet <- function(A) as.numeric(determinant(A, logarithm = TRUE)$modulus)

# The objective, b, and the pieces of the derivatives at theta.
evaluate <- function(mod, theta, reml, derivs = TRUE) {
  V <- V_of(mod, theta)
  Vi <- solve(V)
  X <- mod$X
  XVX <- t(X) %*% Vi %*% X
  A <- solve(XVX)
  b <- drop(A %*% t(X) %*% Vi %*% mod$y)
  r <- mod$y - drop(X %*% b)
  Vir <- drop(Vi %*% r)
  n <- mod$n
  k <- ncol(X)
  obj <- if (reml) {
    (n - k) * log(2 * pi) + logdet(V) + logdet(XVX) + sum(r * Vir)
  } else {
    n * log(2 * pi) + logdet(V) + sum(r * Vir)
  }
  res <- list(objective = obj, beta = b)
  if (!derivs) return(res)
  P <- Vi - Vi %*% X %*% A %*% t(X) %*% Vi
  dV <- dV_of(mod, theta)
  nt <- mod$nTheta
  grad <- numeric(nt)
  for (j in seq_len(nt)) {
    grad[j] <- sum(diag((if (reml) P else Vi) %*% dV[[j]])) - sum(Vir * drop(dV[[j]] %*% Vir))
  }
  res$gradient <- grad
  if (is.null(mod$skip_hessian)) {
    ddV <- ddV_of(mod, theta)
    ViDV <- lapply(dV, function(d) Vi %*% d)
    PDV <- lapply(dV, function(d) P %*% d)
    w <- lapply(dV, function(d) drop(t(X) %*% Vi %*% d %*% Vir))
    B <- lapply(dV, function(d) t(X) %*% Vi %*% d %*% Vi %*% X)
    common <- newton <- remlpart <- fisher <- matrix(0, nt, nt)
    for (i in seq_len(nt)) for (j in seq_len(nt)) {
      dd <- ddV[[i, j]]
      common[i, j] <- -sum(t(ViDV[[i]]) * ViDV[[j]]) + sum(Vi * dd)
      newton[i, j] <- 2 * sum(Vir * drop(dV[[i]] %*% (Vi %*% drop(dV[[j]] %*% Vir)))) -
        sum(Vir * drop(dd %*% Vir)) - 2 * drop(t(w[[i]]) %*% A %*% w[[j]])
      remlpart[i, j] <- 2 * sum(diag(A %*% t(X) %*% ViDV[[i]] %*% ViDV[[j]] %*% Vi %*% X)) -
        sum(diag(A %*% t(X) %*% Vi %*% dd %*% Vi %*% X)) - sum(diag(A %*% B[[i]] %*% A %*% B[[j]]))
      fisher[i, j] <- if (reml) sum(t(PDV[[i]]) * PDV[[j]]) else sum(t(ViDV[[i]]) * ViDV[[j]])
    }
    res$hess_common <- common
    res$hess_newton <- newton
    res$hess_reml <- remlpart
    res$hessian <- common + newton + if (reml) remlpart else 0
    res$fisher <- fisher
    res$P <- P
    res$dV <- dV
    res$ddV <- ddV
  }
  res
}

# Richardson-extrapolated central differences of f (vector valued) at x.
num_jacobian <- function(f, x, rel_step = 1e-4) {
  f0 <- f(x)
  J <- matrix(0, length(f0), length(x))
  for (k in seq_along(x)) {
    h <- rel_step * max(abs(x[k]), 1e-2)
    cd <- function(h) {
      e <- numeric(length(x))
      e[k] <- h
      (f(x + e) - f(x - e)) / (2 * h)
    }
    J[, k] <- (4 * cd(h / 2) - cd(h)) / 3
  }
  J
}

check_derivatives <- function(mod, theta, reml, ev, label) {
  # dV and ddV against differences of V.
  nt <- mod$nTheta
  for (k in seq_len(nt)) {
    h <- 1e-5 * max(abs(theta[k]), 1e-2)
    e <- numeric(nt)
    e[k] <- h
    numdV <- (V_of(mod, theta + e) - V_of(mod, theta - e)) / (2 * h)
    stopifnot(rel_close(ev$dV[[k]], numdV, 1e-6))
    numddV <- (simplify2array(dV_of(mod, theta + e)) - simplify2array(dV_of(mod, theta - e))) / (2 * h)
    for (l in seq_len(nt)) stopifnot(rel_close(ev$ddV[[l, k]], numddV[, , l], 1e-6))
  }
  g <- num_jacobian(function(t) evaluate(mod, t, reml, derivs = FALSE)$objective, theta)
  if (!rel_close(ev$gradient, drop(g), 1e-7)) {
    print(rbind(ev$gradient, drop(g)))
    stop("gradient differs from differences of the objective: ", label)
  }
  H <- num_jacobian(function(t) {
    m2 <- mod
    m2$skip_hessian <- TRUE
    evaluate(m2, t, reml)$gradient
  }, theta)
  if (!rel_close(ev$hessian, H, 1e-7)) {
    print(ev$hessian - H)
    stop("Hessian differs from differences of the gradient: ", label)
  }
  stopifnot(isSymmetric(ev$hessian, tol = 1e-10), isSymmetric(ev$fisher, tol = 1e-10))
  if (reml) {
    # The REML information through the error contrasts: P = K (K'V K)^-1 K'.
    Nul <- qr.Q(qr(mod$X), complete = TRUE)[, -seq_len(ncol(mod$X)), drop = FALSE]
    V <- V_of(mod, theta)
    Pk <- Nul %*% solve(t(Nul) %*% V %*% Nul) %*% t(Nul)
    stopifnot(rel_close(Pk, ev$P, 1e-9))
    F2 <- matrix(0, nt, nt)
    for (i in seq_len(nt)) for (j in seq_len(nt)) {
      F2[i, j] <- sum(diag(Pk %*% ev$dV[[i]] %*% Pk %*% ev$dV[[j]]))
    }
    stopifnot(rel_close(ev$fisher, F2, 1e-9))
  } else {
    # Without second derivatives of V the expected information is minus the trace terms.
    nonlinear <- any(vapply(ev$ddV, function(d) any(d != 0), TRUE))
    if (!nonlinear) stopifnot(rel_close(ev$fisher, -ev$hess_common, 1e-12))
  }
  if (!any(vapply(ev$ddV, function(d) any(d != 0), TRUE)) && reml) {
    stopifnot(rel_close(ev$fisher, -ev$hess_common - ev$hess_reml, 1e-9))
  }
}

# --- Data ------------------------------------------------------------------------------------

sleep <- read_set("sleepstudy", "Subject")
sleep_w <- read_set("sleepstudy_weighted", "Subject")
ortho <- read_set("Orthodont", c("Subject", "Sex"))
dyes <- read_set("Dyestuff", "Batch")

set.seed(50)
ortho_freq_out <- read.csv("testdata/Orthodont.csv", stringsAsFactors = FALSE)
ortho_freq_out$f <- sample.int(3, nrow(ortho_freq_out), replace = TRUE)
write_table(ortho_freq_out, "testdata/Orthodont_freq.csv")
ortho_freq <- read_set("Orthodont_freq", c("Subject", "Sex"))

X_sleep_full <- read_design("sleepstudy", "fixed")
X_ortho_full <- read_design("Orthodont", "fixed")
X_dyes_full <- read_design("Dyestuff", "fixed")
keep_sleep <- kept_columns(X_sleep_full)
keep_ortho <- kept_columns(X_ortho_full)
keep_dyes <- kept_columns(X_dyes_full)
stopifnot(identical(keep_sleep, 1:2), identical(keep_ortho, c(1L, 2L, 3L, 5L)),
          identical(keep_dyes, 1L))

rank_of <- function(v) match(v, sort(unique(v))) - 1

sleep_model <- function(d, rs, w = rep(1, nrow(d))) {
  make_model(d$Reaction, X_sleep_full[, keep_sleep, drop = FALSE], cbind(1, d$Days), d$Subject,
             rank_of(d$Days), 10, w, un_struct(2), rs)
}

# The designs built here are those of the design files.
stopifnot(rel_close(sleep_model(sleep, id_struct(10))$Z, unname(read_design("sleepstudy", "random")), 0))

models <- list()
opt <- read.csv(file.path(data_dir, "lmer_optimum_r.csv"), stringsAsFactors = FALSE)
opt_theta <- function(model) {
  s <- opt[opt$model == model & opt$criterion == "REML" & opt$quantity == "theta", ]
  setNames(s$value, s$rowname)
}
th_sleep <- opt_theta("sleepstudy")
th_ortho <- opt_theta("Orthodont")

models$sleepstudy_UN_ID <- list(
  mod = sleep_model(sleep, id_struct(10)),
  theta = c(650, 15, 30, 600))

# Frequency weights: each record repeated f times.
ortho_exp <- ortho_freq[rep(seq_len(nrow(ortho_freq)), ortho_freq$f), ]
ortho_copy <- unlist(lapply(ortho_freq$f, seq_len))
X_ortho_exp <- X_ortho_full[rep(seq_len(nrow(ortho_freq)), ortho_freq$f), keep_ortho, drop = FALSE]
models$Orthodont_DIAG_freq <- list(
  mod = make_model(ortho_exp$distance, X_ortho_exp, cbind(1, ortho_exp$age), ortho_exp$Subject,
                   rank_of(ortho_exp$age), 4, rep(1, nrow(ortho_exp)), diag_struct(2), id_struct(4),
                   ortho_copy),
  theta = c(3.5, 0.02, 2.2))

ortho_model <- function(d, X, gs, rs) {
  make_model(d$distance, X, cbind(1, d$age), d$Subject, rank_of(d$age), 4, rep(1, nrow(d)), gs, rs)
}
stopifnot(rel_close(ortho_model(ortho, X_ortho_full[, keep_ortho], un_struct(2), id_struct(4))$Z,
                    unname(read_design("Orthodont", "random")), 0))
models$Orthodont_UN_UN <- list(
  mod = ortho_model(ortho, X_ortho_full[, keep_ortho], un_struct(2), un_struct(4)),
  theta = c(3, -0.2, 0.05,
            2.0,
            0.6, 1.8,
            0.4, 0.7, 2.4,
            0.3, 0.5, 0.9, 2.1))
models$sleepstudy_UN_CS <- list(
  mod = sleep_model(sleep, cs_struct(10)),
  theta = c(550, 12, 32, 560, 90))
models$sleepstudy_UN_AR1 <- list(
  mod = sleep_model(sleep, ar1_struct(10)),
  theta = c(600, 8, 28, 700, 0.35))
models$sleepstudy_UN_AR1_w <- list(
  mod = sleep_model(sleep_w, ar1_struct(10), sleep_w$w),
  theta = c(600, 8, 28, 700, 0.35))
for (nm in names(models)) models[[nm]]$mod$theta_names <- c(
  models[[nm]]$mod$gs$names("G"), models[[nm]]$mod$rs$names("R"))
stopifnot(identical(models$Orthodont_UN_UN$mod$theta_names[4:6], c("R(0,0)", "R(1,0)", "R(1,1)")))

# --- Guards: the dense objective at reference optima ------------------------------------------

control <- lmerControl(optimizer = "bobyqa", optCtrl = list(rhoend = 1e-12, maxfun = 1e5))

local({
  mod <- models$sleepstudy_UN_ID$mod
  for (reml in c(TRUE, FALSE)) {
    fit <- lmer(Reaction ~ Days + (Days | Subject), data = sleep, REML = reml, control = control)
    L <- as.matrix(getME(fit, "Lambda"))[1:2, 1:2]
    s2 <- sigma(fit)^2
    G <- s2 * L %*% t(L)
    th <- c(G[1, 1], G[2, 1], G[2, 2], s2)
    ev <- evaluate(mod, th, reml)
    stopifnot(rel_close(ev$objective, if (reml) REMLcrit(fit) else deviance(fit), 1e-10))
    # Near the optimum: a step of 1e-3 along the gradient changes the objective by far less
    # than 1e-6.
    stopifnot(max(abs(ev$gradient * th)) < 1e-4)
  }
})

local({
  d <- ortho_exp
  fit <- lmer(distance ~ age * Sex + (1 | Subject) + (0 + age | Subject), data = d, REML = TRUE,
              contrasts = list(Sex = "contr.SAS"), control = control)
  vc <- VarCorr(fit)
  th <- c(vc[[1]][1, 1], vc[[2]][1, 1], sigma(fit)^2)
  stopifnot(names(vc)[1] == "Subject" || names(vc)[1] == "Subject.1")
  # lme4 orders terms by their number of levels then formula order; both have 27 levels.
  stopifnot(rownames(vc[[1]]) == "(Intercept)", rownames(vc[[2]]) == "age")
  ev <- evaluate(models$Orthodont_DIAG_freq$mod, th, TRUE)
  stopifnot(rel_close(ev$objective, REMLcrit(fit), 1e-10), max(abs(ev$gradient * th)) < 1e-4)
})

local({
  mod <- models$sleepstudy_UN_AR1$mod
  for (method in c("REML", "ML")) {
    # nlminb stops with "singular convergence": the optimum lies where G is almost singular
    # (correlation 0.998), so only the objective there is compared, not stationarity.
    fit <- suppressWarnings(lme(Reaction ~ Days, random = ~ Days | Subject, data = sleep,
                                method = method, correlation = corAR1(form = ~ Days | Subject),
                                control = lmeControl(maxIter = 500, msMaxIter = 500, msTol = 1e-14,
                                                     tolerance = 1e-12, returnObject = TRUE)))
    G <- unclass(getVarCov(fit))[1:2, 1:2]
    rho <- unname(coef(fit$modelStruct$corStruct, unconstrained = FALSE))
    th <- c(G[1, 1], G[2, 1], G[2, 2], fit$sigma^2, rho)
    ev <- evaluate(mod, th, method == "REML", derivs = FALSE)
    stopifnot(rel_close(ev$objective, -2 * as.numeric(logLik(fit)), 1e-9))
    stopifnot(rel_close(ev$beta, unname(fixef(fit)), 1e-8))
  }
})

# --- Derivative models ---------------------------------------------------------------------

quote_name <- function(s) ifelse(s == "", "", paste0("\"", s, "\""))
lines_of <- function(model, criterion, quantity, row, col, rowname, colname, value) {
  paste(model, criterion, quantity, row, col, quote_name(rowname), quote_name(colname),
        sprintf("%.17g", value), sep = ",")
}
matrix_lines <- function(model, criterion, quantity, M, rows, cols, rownames_, colnames_) {
  ij <- expand.grid(j = seq_len(ncol(M)), i = seq_len(nrow(M)))
  lines_of(model, criterion, quantity, rows[ij$i], cols[ij$j], rownames_[ij$i], colnames_[ij$j],
           M[cbind(ij$i, ij$j)])
}
header <- "model,criterion,quantity,row,col,rowname,colname,value"

fixed_names <- list(sleepstudy = colnames(X_sleep_full), Orthodont = colnames(X_ortho_full),
                    Dyestuff = colnames(X_dyes_full))
fixed_keep <- list(sleepstudy = keep_sleep, Orthodont = keep_ortho, Dyestuff = keep_dyes)

out <- header
for (nm in names(models)) {
  mod <- models[[nm]]$mod
  theta <- models[[nm]]$theta
  stopifnot(length(theta) == mod$nTheta)
  set <- if (startsWith(nm, "sleepstudy")) "sleepstudy" else "Orthodont"
  keep <- fixed_keep[[set]]
  tn <- mod$theta_names
  ti <- seq_along(theta) - 1
  for (criterion in c("PL", "REPL")) {
    reml <- criterion == "REPL"
    ev <- evaluate(mod, theta, reml)
    check_derivatives(mod, theta, reml, ev, paste(nm, criterion))
    # Away from the optimum: the gradient is not small.
    stopifnot(max(abs(ev$gradient * theta)) > 1)
    out <- c(out,
             lines_of(nm, criterion, "theta", ti, 0, tn, "", theta),
             lines_of(nm, criterion, "objective", 0, 0, "objective", "", ev$objective),
             lines_of(nm, criterion, "fixef", keep - 1, 0, fixed_names[[set]][keep], "", ev$beta),
             lines_of(nm, criterion, "gradient", ti, 0, tn, "", ev$gradient),
             matrix_lines(nm, criterion, "fisher", ev$fisher, ti, ti, tn, tn),
             matrix_lines(nm, criterion, "hessian", ev$hessian, ti, ti, tn, tn),
             matrix_lines(nm, criterion, "hess_common", ev$hess_common, ti, ti, tn, tn),
             matrix_lines(nm, criterion, "hess_newton", ev$hess_newton, ti, ti, tn, tn))
    if (reml) out <- c(out, matrix_lines(nm, criterion, "hess_reml", ev$hess_reml, ti, ti, tn, tn))
  }
}
writeLines(out, file.path(data_dir, "mixed_derivatives_r.csv"))

# --- Post-estimation at lme4's optima ------------------------------------------------------

post_sets <- list(
  list(model = "sleepstudy", data = sleep, formula = Reaction ~ Days + (Days | Subject),
       y = "Reaction", subject = "Subject", zcov = function(d) cbind(1, d$Days)),
  list(model = "Dyestuff", data = dyes, formula = Yield ~ 1 + (1 | Batch),
       y = "Yield", subject = "Batch", zcov = function(d) matrix(1, nrow(d), 1)),
  list(model = "Orthodont", data = ortho, formula = distance ~ age * Sex + (age | Subject),
       y = "distance", subject = "Subject", zcov = function(d) cbind(1, d$age),
       contrasts = list(Sex = "contr.SAS")))

post <- header
for (ps in post_sets) {
  nm <- ps$model
  d <- ps$data
  Xfull <- read_design(nm, "fixed")
  keep <- fixed_keep[[nm]]
  X <- Xfull[, keep, drop = FALSE]
  Zfile <- read_design(nm, "random")
  zc <- ps$zcov(d)
  q <- ncol(zc)
  mod <- make_model(d[[ps$y]], X, zc, d[[ps$subject]], rep(0, nrow(d)), 1, rep(1, nrow(d)),
                    un_struct(q), id_struct(1))
  stopifnot(rel_close(mod$Z, unname(Zfile), 0))
  th <- opt_theta(nm)
  stopifnot(length(th) == mod$nTheta)
  G <- mod$gs$mat(th[seq_len(mod$nG)])
  s2 <- th[[length(th)]]
  S <- mod$S
  Gfull <- kronecker(diag(S), G)
  Z <- mod$Z
  y <- mod$y
  n <- mod$n
  Rs <- diag(s2, n)
  Rsi <- diag(1 / s2, n)
  V <- Z %*% Gfull %*% t(Z) + Rs
  Vi <- solve(V)
  XVX <- t(X) %*% Vi %*% X
  C11v <- solve(XVX)
  b <- drop(C11v %*% t(X) %*% Vi %*% y)
  r <- y - drop(X %*% b)

  fit <- lmer(ps$formula, data = d, REML = TRUE, contrasts = ps$contrasts, control = control)
  stopifnot(rel_close(unname(fixef(fit)), b, 1e-8))
  stopifnot(rel_close(unname(as.matrix(vcov(fit))), C11v, 1e-8))

  p <- ncol(X)
  M <- rbind(cbind(t(X) %*% Rsi %*% X, t(X) %*% Rsi %*% Z),
             cbind(t(Z) %*% Rsi %*% X, t(Z) %*% Rsi %*% Z + solve(Gfull)))
  C <- solve(M)
  ip <- seq_len(p)
  iz <- p + seq_len(S * q)
  C11 <- C[ip, ip, drop = FALSE]
  C21 <- C[iz, ip, drop = FALSE]
  C22 <- C[iz, iz, drop = FALSE]
  stopifnot(rel_close(C11, C11v, 1e-9))
  C21L <- Gfull %*% t(Z) %*% Vi %*% X
  stopifnot(rel_close(C21, -C21L %*% C11v, 1e-9))
  C22F <- solve(t(Z) %*% Rsi %*% Z + solve(Gfull))
  stopifnot(rel_close(C22, C22F + C21L %*% C11v %*% t(C21L), 1e-9))

  gamma <- drop(Gfull %*% t(Z) %*% Vi %*% r)
  re <- as.matrix(ranef(fit)[[1]])
  stopifnot(identical(rownames(re), levels(d[[ps$subject]])))
  ranef_vec <- as.vector(t(re))
  stopifnot(rel_close(ranef_vec, gamma, 1e-7))

  meat <- matrix(0, p, p)
  pearson <- 0
  for (s in seq_len(S)) {
    rows <- which(as.integer(d[[ps$subject]]) == s)
    Vs <- V[rows, rows, drop = FALSE]
    Vsi <- solve(Vs)
    u <- drop(t(X[rows, , drop = FALSE]) %*% Vsi %*% r[rows])
    meat <- meat + u %*% t(u)
    pearson <- pearson + sum(r[rows] * drop(Vsi %*% r[rows]))
  }
  robust <- C11v %*% meat %*% C11v
  stopifnot(rel_close(pearson, sum(r * drop(Vi %*% r)), 1e-10))

  # W for the residual variance: dR* = D I D with D = I.
  W <- Rsi %*% diag(1, n) %*% Rsi
  xwx <- t(X) %*% W %*% X
  zwz <- (t(Z) %*% W %*% Z) * kronecker(diag(S), matrix(1, q, q))
  zwx <- t(Z) %*% W %*% X

  fi <- keep - 1
  fn <- colnames(Xfull)[keep]
  zi <- seq_len(S * q) - 1
  zn <- colnames(Zfile)
  ti <- seq_along(th) - 1
  inblock <- which(kronecker(diag(S), matrix(1, q, q)) == 1, arr.ind = TRUE)
  inblock <- inblock[order(inblock[, 1], inblock[, 2]), , drop = FALSE]
  post <- c(post,
            lines_of(nm, "REML", "theta", ti, 0, names(th), "", th),
            lines_of(nm, "REML", "ranef", zi, 0, zn, "", ranef_vec),
            matrix_lines(nm, "REML", "C11", C11, fi, fi, fn, fn),
            matrix_lines(nm, "REML", "C21", C21, zi, fi, zn, fn),
            matrix_lines(nm, "REML", "C22", C22, zi, zi, zn, zn),
            matrix_lines(nm, "REML", "robust", robust, fi, fi, fn, fn),
            lines_of(nm, "REML", "pearson", 0, 0, "pearson", "", pearson),
            matrix_lines(nm, "REML", "satterthwaite_xwx", xwx, fi, fi, fn, fn),
            lines_of(nm, "REML", "satterthwaite_zwz", zi[inblock[, 1]], zi[inblock[, 2]],
                     zn[inblock[, 1]], zn[inblock[, 2]], zwz[inblock]),
            matrix_lines(nm, "REML", "satterthwaite_zwx", zwx, zi, fi, zn, fn))
}
writeLines(post, file.path(data_dir, "mixed_postest_r.csv"))
