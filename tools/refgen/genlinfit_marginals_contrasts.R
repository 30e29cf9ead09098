# Contrast tests of estimated marginal means of a Poisson log fit, for the genlinfit
# marginal-means contrast tests.
#
# Reads builders/genlinfit/tests/data/gzlemm_fixture_r.txt (written by genlinfit_marginals.R) and
# writes there gzlemm_contrasts_r.txt
#   "case scale test row est se chisq pchi tval pt lowz upz lowt upt df resdf":
# the contrasts of b within a of y ~ a + b + a:b + x (glm, Poisson log, contr.SAS), x at its mean.
# Test t is the level t of a; its L rows (L_t) are the cells (t, 0), (t, 1), (t, 2), each the
# model-matrix row of the cell (as genlinfit_marginals.R forms them). K is the contrast of the
# case over the three levels of b:
#   0 simple, reference level 0 (rows: level 1 - level 0, level 2 - level 0)
#   1 simple, reference the last level (level 0 - level 2, level 1 - level 2)
#   2 deviation (3 rows: level i - mean of all), 3 Helmert (level i - mean of the later levels),
#   4 difference (level i+1 - mean of the earlier levels), 5 repeated (level i - level i+1),
#   6 polynomial over the metric scores 1, 2, 4: t(contr.poly(3, scores = c(1, 2, 4))).
# scale 1 is the linear predictor: estimates K L_t beta, covariance C = K L_t V L_t' K'. scale 0 is
# the response: mu = exp(L_t beta), estimates K mu, covariance C = K D L_t V L_t' D K' with
# D = diag(mu) (delta method). Rows 0.. are the individual tests: est, se = sqrt(C_ii),
# chisq = est^2 / C_ii with pchi = pchisq(chisq, 1, upper), tval = est / se with
# pt = 2 pt(-|tval|, resdf); bounds est -+ z se (z = qnorm(0.975)) and est -+ q se
# (q = qt(0.975, resdf)); df 1. Row -1 is the overall test: chisq = W = v' C^- v (v the
# estimates, C^- = MASS::ginv), df = rank of C, pchi = pchisq(W, df, upper), tval = F = W / df,
# pt = pf(F, df, resdf, upper); est, se and the bounds NA. resdf = df.residual of the fit.
suppressMessages(library(MASS))
options(digits = 17)
args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
out <- file.path(dirname(normalizePath(script)), "..", "..", "builders", "genlinfit", "tests", "data")

fix <- read.table(file.path(out, "gzlemm_fixture_r.txt"), header = TRUE)
d <- data.frame(a = factor(fix$a, levels = 0:1), b = factor(fix$b, levels = 0:2), x = fix$x, y = fix$y)
contr <- list(a = "contr.SAS", b = "contr.SAS")
fit <- glm(y ~ a + b + a:b + x, family = poisson(link = "log"), data = d, contrasts = contr,
           control = glm.control(epsilon = 1e-14, maxit = 100))
beta <- coef(fit)
ok <- !is.na(beta)
beta <- beta[ok]
V <- vcov(fit)
tt <- delete.response(terms(fit))
resdf <- df.residual(fit)
z <- qnorm(0.975)
q <- qt(0.975, resdf)

cellRows <- function(av) {
    g <- expand.grid(b = factor(0:2, levels = 0:2), a = factor(av, levels = 0:1))
    g$x <- mean(fix$x)
    model.matrix(tt, g, contrasts.arg = contr)[, names(beta), drop = FALSE]
}

contrast <- function(case) {
    n <- 3
    I <- diag(n)
    switch(case + 1,
           I[-1, ] - matrix(I[1, ], n - 1, n, byrow = TRUE),
           I[-n, ] - matrix(I[n, ], n - 1, n, byrow = TRUE),
           I - 1 / n,
           t(sapply(0:(n - 2), function(i) { r <- numeric(n); r[i + 1] <- 1; r[(i + 2):n] <- -1 / (n - 1 - i); r })),
           t(sapply(0:(n - 2), function(i) { r <- numeric(n); r[i + 2] <- 1; r[1:(i + 1)] <- -1 / (i + 1); r })),
           t(sapply(0:(n - 2), function(i) { r <- numeric(n); r[i + 1] <- 1; r[i + 2] <- -1; r })),
           t(contr.poly(n, scores = c(1, 2, 4))))
}

res <- NULL
for (case in 0:6) for (scale in 0:1) for (test in 0:1) {
    K <- contrast(case)
    L <- cellRows(test)
    eta <- as.vector(L %*% beta)
    if (scale == 1) {
        est <- as.vector(K %*% eta)
        C <- K %*% L %*% V %*% t(L) %*% t(K)
    } else {
        mu <- exp(eta)
        D <- diag(mu)
        est <- as.vector(K %*% mu)
        C <- K %*% D %*% L %*% V %*% t(L) %*% D %*% t(K)
    }
    se <- sqrt(diag(C))
    tval <- est / se
    res <- rbind(res, data.frame(case = case, scale = scale, test = test, row = seq_along(est) - 1, est = est, se = se,
                                 chisq = est^2 / diag(C), pchi = pchisq(est^2 / diag(C), 1, lower.tail = FALSE),
                                 tval = tval, pt = 2 * pt(-abs(tval), resdf),
                                 lowz = est - z * se, upz = est + z * se, lowt = est - q * se, upt = est + q * se,
                                 df = 1, resdf = resdf))
    rank <- qr(C, tol = 1e-10)$rank
    W <- as.numeric(t(est) %*% ginv(C) %*% est)
    res <- rbind(res, data.frame(case = case, scale = scale, test = test, row = -1, est = NA, se = NA,
                                 chisq = W, pchi = pchisq(W, rank, lower.tail = FALSE),
                                 tval = W / rank, pt = pf(W / rank, rank, resdf, lower.tail = FALSE),
                                 lowz = NA, upz = NA, lowt = NA, upt = NA, df = rank, resdf = resdf))
}
write.table(format(res, digits = 17), file.path(out, "gzlemm_contrasts_r.txt"), row.names = FALSE, quote = FALSE)
