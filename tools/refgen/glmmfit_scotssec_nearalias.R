# mlmRev's ScotsSec with a near-copy of a covariate (testdata/scotssec_near.csv: verbal5 = verbal
# plus 1e-4 times standard normal noise, condition number of the fixed-effect design 2.7e5), for
# the tests that every Type III test of an estimable effect is made and that the fixed-effect
# solution and the REML criterion keep their accuracy on such a design:
#   attain ~ verbal + verbal5 + sex + (1 | primary) + (1 | second), REML, contr.SAS (sex = 0 the
#   estimated level),
# and the same fixed part without the random effects by least squares.
#
# Packages and functions: lme4 (Debian r-cran-lme4): lme4::lmer (REML), lme4::REMLcrit,
# lme4::VarCorr, stats::sigma; lmerTest (r-cran-lmertest): anova(type = 3) (Satterthwaite); R:
# base::qr, base::backsolve, base::solve, stats::lm, stats::drop1(test = "F").
#
# The exact figures at lmer's variances (sigma2_primary, sigma2_second, sigma2) come from a dense
# QR factorisation of the penalised least-squares system [Z Lambda, X, y; I, 0, 0] (Lambda the
# random-effect standard deviations over sigma): the REML criterion
#   (n - p) ln 2 pi + n ln sigma^2 + ln |I + Lambda Z'Z Lambda| + r'r / sigma^2 + ln |R_X'R_X| - p ln sigma^2
# (R_X the fixed block of the factor, r'r the penalised residual sum of squares), the solution
# beta = R_X^-1 r_X, C = (X'V^-1X)^-1 = sigma^2 R_X^-1 R_X^-T and the Type III F of each
# one-parameter effect, beta_k^2 / C_kk. The Satterthwaite df of such an effect is
# v^2 / (g' H^-1 g) with v = C_kk, g_i = a'V_i a (a = V^-1 X C e_k, V_i = dV / d theta_i for the
# variances theta = primary, second, residual) and H the observed Hessian of the criterion,
# -tr(P V_i P V_j) + 2 y'P V_i P V_j P y (P = V^-1 - V^-1 X C X'V^-1): derivatives in the
# variances, as the mixed-model builder takes them, formed without the cancellation of
# near-collinear cross products. lmerTest's figures come with them: its F rests on lmer's
# coefficients (1e-5 relative from the exact solution here) and its Satterthwaite df on a
# numerical derivative of vcov, which this design's conditioning makes unreliable (17 to 90 for
# verbal with different optimizers).
#
# Outputs (at the root):
#   builders/glmmfit/tests/data/scotssec_near_lmer_r.csv: quantity,value ("%.17g"): the lmer
#     variances and REMLcrit, lmerTest's F and DenDF (lmertest_F_<term>, lmertest_df_<term>),
#     the QR criterion (crit_qr), the exact estimates b_intercept, b_verbal, b_verbal5, b_sex0,
#     their Type III F (F_<term>) and Satterthwaite df (df_<term>), terms verbal, verbal5, sex.
#   testdata/scotssec_near_lm_r.csv: term,F,p: drop1(lm(attain ~ verbal + verbal5 + sex),
#     test = "F"), the F of dropping each one-degree-of-freedom term (its Type III test), with
#     its upper-tail p.
# The committed figures are those of R 4.2.2, lme4 1.1-31 and lmerTest 3.1-3 (Debian 12).
# Run: Rscript tools/refgen/glmmfit_scotssec_nearalias.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
suppressMessages({ library(lme4); library(lmerTest) })

d <- read.csv("testdata/scotssec_near.csv")
n <- nrow(d)
y <- d$attain
d$sexf <- factor(d$sex)
contrasts(d$sexf) <- contr.SAS(2)
d$primary <- factor(d$primary)
d$second <- factor(d$second)

fit <- lmer(attain ~ verbal + verbal5 + sexf + (1 | primary) + (1 | second), data = d, REML = TRUE)
vc <- as.data.frame(VarCorr(fit))
theta <- c(vc$vcov[vc$grp == "primary"], vc$vcov[vc$grp == "second"], sigma(fit)^2)
a3 <- anova(fit, type = 3)

# The fixed design in the builder's columns (sex = 1 redundant), the random designs.
X <- cbind(1, d$verbal, d$verbal5, as.numeric(d$sex == 0))
p <- ncol(X)
Zp <- outer(as.integer(d$primary), seq_len(nlevels(d$primary)), "==") * 1
Zs <- outer(as.integer(d$second), seq_len(nlevels(d$second)), "==") * 1
Z <- cbind(Zp, Zs)
q <- ncol(Z)
s2 <- theta[3]
lambda <- sqrt(c(rep(theta[1], ncol(Zp)), rep(theta[2], ncol(Zs))) / s2)

R <- qr.R(qr(rbind(cbind(Z %*% diag(lambda), X, y), cbind(diag(q), matrix(0, q, p + 1)))))
stopifnot(all(abs(diag(R)) > 0))
rx <- R[q + seq_len(p), q + seq_len(p)]
rxy <- R[q + seq_len(p), q + p + 1]
ryy <- R[q + p + 1, q + p + 1]
crit <- (n - p) * log(2 * pi) + n * log(s2) + 2 * sum(log(abs(diag(R)[seq_len(q)]))) + ryy^2 / s2 +
  2 * sum(log(abs(diag(rx)))) - p * log(s2)
beta <- backsolve(rx, rxy)
rxInv <- backsolve(rx, diag(p))
C <- s2 * rxInv %*% t(rxInv)
stopifnot(abs(crit - REMLcrit(fit)) < 1e-7 * crit)

# V^-1 B by the Woodbury identity over the q random parameters.
M <- diag(s2 / c(rep(theta[1], ncol(Zp)), rep(theta[2], ncol(Zs)))) + crossprod(Z)
vInv <- function(B) (B - Z %*% solve(M, crossprod(Z, B))) / s2
vx <- vInv(X)
P <- vInv(diag(n)) - vx %*% C %*% t(vx)
W <- list(Zp, Zs, NULL) # V_i = W_i W_i' (the residual's W the identity)
tw <- function(w, B) if (is.null(w)) B else crossprod(w, B)
pw <- lapply(W, function(w) if (is.null(w)) P else P %*% w)
py <- P %*% y
H <- matrix(0, 3, 3)
for (i in 1:3) for (j in 1:3)
  H[i, j] <- -sum(tw(W[[j]], pw[[i]])^2) + 2 * sum(tw(W[[i]], py) * (tw(W[[i]], pw[[j]]) %*% tw(W[[j]], py)))
stopifnot(max(abs(H - t(H))) < 1e-6 * max(abs(H)))

terms <- c("verbal", "verbal5", "sex")
fExact <- numeric(3)
dfExact <- numeric(3)
for (k in 1:3) {
  e <- numeric(p)
  e[k + 1] <- 1
  v <- C[k + 1, k + 1]
  a <- vInv(X %*% (C %*% e))
  g <- sapply(W, function(w) sum(tw(w, a)^2))
  fExact[k] <- beta[k + 1]^2 / v
  dfExact[k] <- v^2 / sum(g * solve(H, g))
}
stopifnot(max(abs(fExact / a3[["F value"]] - 1)) < 1e-4)

f17 <- function(x) sprintf("%.17g", x)
out <- data.frame(
  quantity = c("sigma2_primary", "sigma2_second", "sigma2", "REMLcrit", paste0("lmertest_F_", terms),
               paste0("lmertest_df_", terms), "crit_qr", paste0("b_", c("intercept", "verbal", "verbal5", "sex0")),
               paste0("F_", terms), paste0("df_", terms)),
  value = f17(c(theta, REMLcrit(fit), a3[["F value"]], a3[["DenDF"]], crit, beta, fExact, dfExact)))
write.csv(out, "builders/glmmfit/tests/data/scotssec_near_lmer_r.csv", row.names = FALSE, quote = FALSE)

lmFit <- lm(attain ~ verbal + verbal5 + sexf, data = d)
dr <- drop1(lmFit, test = "F")
stopifnot(all(abs(dr[["F value"]][-1] - (coef(lmFit)[-1] / sqrt(diag(vcov(lmFit)))[-1])^2) <
              1e-6 * dr[["F value"]][-1]))
lmOut <- data.frame(term = terms, F = f17(dr[["F value"]][-1]), p = f17(dr[["Pr(>F)"]][-1]))
write.csv(lmOut, "testdata/scotssec_near_lm_r.csv", row.names = FALSE, quote = FALSE)
