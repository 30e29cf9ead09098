# Pairwise comparisons of marginal means of the Poisson log fit of genlinfit_marginals.R, for the
# genlinfit pairwise tests.
#
# Reads builders/genlinfit/tests/data/gzlemm_fixture_r.txt (run genlinfit_marginals.R first) and
# writes, below builders/genlinfit/tests/data/:
#   gzlemm_nob1_fixture_r.txt "a b x y": the fixture without its rows of b = 1 (b keeps the
#     codes 0 and 2).
#   gzlemm_pairwise_r.txt "case scale tt test i j est se stat p pbonf pholm qlsd qbonf qsidak":
#     the ordered pairs (i, j), i != j, of the cells of every test of the cell means of a x b of
#     y ~ a + b + a:b + x (glm, Poisson log, contr.SAS, then Newton steps to full precision; V the
#     inverse information), x at its mean. case 0: compare b within
#     a (tests a = 0, 1; cells b = 0, 1, 2); case 1: compare a within b (tests b = 0, 1, 2; cells
#     a = 0, 1); case 2: compare a and b together (one test; cells (a, b) with b fastest);
#     case 3: the same as case 2 on the fixture without b = 1 (cells (0,0) (0,2) (1,0) (1,2)).
#     scale 1: the linear predictor, est = (L_i - L_j) beta, se = sqrt(d V d'); scale 0: the
#     response, est = exp(eta_i) - exp(eta_j), se by the delta method (gradient
#     exp(eta_i) L_i - exp(eta_j) L_j). tt 2: stat = est^2 / se^2, p = 1 - pchisq(stat, 1);
#     tt 0: stat = est / se, p = 2 pt(-|stat|, 40). pbonf and pholm: p.adjust of the test's
#     upper-pair p values (i < j, in pair order) with "bonferroni" and "holm", the mirror
#     taking its upper pair's value. qlsd, qbonf, qsidak: the critical values at the levels
#     0.975, 1 - 0.05 / (2m) and 0.5 + 0.5 * 0.95^(1/m), m = k(k - 1)/2: qnorm for tt 2, qt with
#     40 degrees of freedom for tt 0.
#   gzlemm_pairwise_overall_r.txt "case scale tt test wald df p": the Wald test that the test's
#     cell means are equal, K = every cell minus the first: W = (K m)' (K C K')^-1 (K m) with m
#     and C the means and their covariance on the scale; tt 2: wald = W, p = 1 - pchisq(W, df);
#     tt 0: wald = W / df, p = 1 - pf(wald, df, 40).
options(digits = 17)
args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
out <- file.path(dirname(normalizePath(script)), "..", "..", "builders", "genlinfit", "tests", "data")
df2 <- 40

fix <- read.table(file.path(out, "gzlemm_fixture_r.txt"), header = TRUE)
nob1 <- fix[fix$b != 1, ]
write.table(nob1, file.path(out, "gzlemm_nob1_fixture_r.txt"), row.names = FALSE, quote = FALSE)

fitFor <- function(data, blevels) {
    d <- data.frame(a = factor(data$a, levels = 0:1), b = factor(data$b, levels = blevels), x = data$x, y = data$y)
    contr <- list(a = "contr.SAS", b = "contr.SAS")
    fit <- glm(y ~ a + b + a:b + x, family = poisson(link = "log"), data = d, contrasts = contr,
               control = glm.control(epsilon = 1e-14, maxit = 100))
    # Newton steps from glm's answer to full precision (its stopping rule is on the deviance).
    X <- model.matrix(fit)
    beta <- coef(fit)
    for (it in 1:5) {
        mu <- as.numeric(exp(X %*% beta))
        beta <- beta + as.numeric(solve(crossprod(X, X * mu), crossprod(X, d$y - mu)))
    }
    mu <- as.numeric(exp(X %*% beta))
    V <- solve(crossprod(X, X * mu))
    names(beta) <- colnames(X)
    list(beta = beta, V = V, tt = delete.response(terms(fit)), contr = contr, xbar = mean(d$x), blevels = blevels)
}

# L rows of the cells (a, b) given as two vectors, x at its mean.
cellRows <- function(f, av, bv) {
    g <- data.frame(a = factor(av, levels = 0:1), b = factor(bv, levels = f$blevels), x = f$xbar)
    mm <- model.matrix(f$tt, g, contrasts.arg = f$contr)
    mm[, names(f$beta), drop = FALSE]
}

pairs <- NULL
overall <- NULL
addCase <- function(case, f, tests) {
    for (scale in c(0, 1)) for (tt in c(2, 0)) for (test in seq_along(tests)) {
        cells <- tests[[test]]
        L <- cellRows(f, cells$a, cells$b)
        eta <- as.numeric(L %*% f$beta)
        if (scale == 1) {
            m <- eta
            G <- L
        } else {
            m <- exp(eta)
            G <- L * exp(eta)
        }
        C <- G %*% f$V %*% t(G)
        k <- length(m)
        np <- k * (k - 1) / 2
        rows <- NULL
        for (i in 1:k) for (j in 1:k) {
            if (i == j) next
            d <- rep(0, k)
            d[i] <- 1
            d[j] <- -1
            est <- sum(d * m)
            se <- sqrt(as.numeric(t(d) %*% C %*% d))
            if (tt == 2) {
                stat <- est^2 / se^2
                p <- 1 - pchisq(stat, 1)
            } else {
                stat <- est / se
                p <- 2 * pt(-abs(stat), df2)
            }
            rows <- rbind(rows, data.frame(case = case, scale = scale, tt = tt, test = test - 1, i = i - 1,
                                           j = j - 1, est = est, se = se, stat = stat, p = p))
        }
        up <- rows$i < rows$j
        key <- function(i, j) paste(pmin(i, j), pmax(i, j))
        bonf <- p.adjust(rows$p[up], "bonferroni")
        holm <- p.adjust(rows$p[up], "holm")
        idx <- match(key(rows$i, rows$j), key(rows$i[up], rows$j[up]))
        rows$pbonf <- bonf[idx]
        rows$pholm <- holm[idx]
        lv <- c(0.975, 1 - 0.05 / (2 * np), 0.5 + 0.5 * 0.95^(1 / np))
        q <- if (tt == 2) qnorm(lv) else qt(lv, df2)
        rows$qlsd <- q[1]
        rows$qbonf <- q[2]
        rows$qsidak <- q[3]
        pairs <<- rbind(pairs, rows)

        K <- cbind(-1, diag(k - 1))
        km <- as.numeric(K %*% m)
        W <- as.numeric(t(km) %*% solve(K %*% C %*% t(K), km))
        dfo <- k - 1
        if (tt == 2) {
            wald <- W
            pw <- 1 - pchisq(W, dfo)
        } else {
            wald <- W / dfo
            pw <- 1 - pf(wald, dfo, df2)
        }
        overall <<- rbind(overall, data.frame(case = case, scale = scale, tt = tt, test = test - 1, wald = wald,
                                              df = dfo, p = pw))
    }
}

full <- fitFor(fix, 0:2)
addCase(0, full, lapply(0:1, function(a) list(a = rep(a, 3), b = 0:2)))
addCase(1, full, lapply(0:2, function(b) list(a = 0:1, b = rep(b, 2))))
addCase(2, full, list(list(a = rep(0:1, each = 3), b = rep(0:2, 2))))
part <- fitFor(nob1, c(0, 2))
addCase(3, part, list(list(a = rep(0:1, each = 2), b = rep(c(0, 2), 2))))

write.table(format(pairs, digits = 17), file.path(out, "gzlemm_pairwise_r.txt"), row.names = FALSE, quote = FALSE)
write.table(format(overall, digits = 17), file.path(out, "gzlemm_pairwise_overall_r.txt"), row.names = FALSE,
            quote = FALSE)
