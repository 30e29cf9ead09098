# Estimated marginal means of a Poisson log fit, for the genlinfit marginal-means tests.
#
# Writes, below builders/genlinfit/tests/data/ (run from anywhere):
#   gzlemm_fixture_r.txt "a b x y": 48 generated rows; factor a (0 .. 1), factor b (0 .. 2),
#     every (a, b) cell filled, unbalanced; covariate x; count response y. Values of x are
#     multiples of 1/1024 (exact in text).
#   gzlemm_means_r.txt "request xat a b eta seeta mu semu lower upper": the means of
#     y ~ a + b + a:b + x (Poisson log, glm with contr.SAS so the last level is the reference)
#     for request 0 (cells of a), 1 (cells of b) and 2 (cells of a x b, b fastest), with x at its
#     mean (xat 0) or at 0.75 (xat 1). Each cell's L is the equal-weight average of the model-matrix
#     rows of the combinations of the factors outside the request (x fixed); eta = L beta,
#     seeta = sqrt(L V L'); mu = exp(eta), semu = mu * seeta (delta method); lower and upper are
#     exp(eta -+ z seeta) with z the normal 0.975 quantile. Unused factor columns are NA.
options(digits = 17)
args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
out <- file.path(dirname(normalizePath(script)), "..", "..", "builders", "genlinfit", "tests", "data")

set.seed(20261216)
n <- 48
a <- c(rep(0, 20), rep(1, 28))
b <- c(rep(0:2, length.out = 20), rep(c(0, 1, 2, 2), length.out = 28))
x <- round(runif(n, -1, 2) * 1024) / 1024
eta <- 0.4 + 0.3 * a - 0.2 * (b == 1) + 0.5 * (b == 2) + 0.25 * a * (b == 2) + 0.6 * x
y <- rpois(n, exp(eta))
fix <- data.frame(a = a, b = b, x = x, y = y)
write.table(fix, file.path(out, "gzlemm_fixture_r.txt"), row.names = FALSE, quote = FALSE)

d <- data.frame(a = factor(a, levels = 0:1), b = factor(b, levels = 0:2), x = x, y = y)
contr <- list(a = "contr.SAS", b = "contr.SAS")
fit <- glm(y ~ a + b + a:b + x, family = poisson(link = "log"), data = d, contrasts = contr,
           control = glm.control(epsilon = 1e-14, maxit = 100))
beta <- coef(fit)
ok <- !is.na(beta)
V <- vcov(fit)
tt <- delete.response(terms(fit))
z <- qnorm(0.975)

rowsFor <- function(av, bv, xv) {
    g <- expand.grid(a = factor(av, levels = 0:1), b = factor(bv, levels = 0:2))
    g$x <- xv
    mm <- model.matrix(tt, g, contrasts.arg = contr)
    colMeans(mm)[names(beta)[ok]]
}

res <- NULL
for (xat in 0:1) {
    xv <- if (xat == 0) mean(x) else 0.75
    cells <- list(
        lapply(0:1, function(i) list(req = 0, a = i, b = NA, av = i, bv = 0:2)),
        lapply(0:2, function(j) list(req = 1, a = NA, b = j, av = 0:1, bv = j)),
        unlist(lapply(0:1, function(i) lapply(0:2, function(j) list(req = 2, a = i, b = j, av = i, bv = j))), recursive = FALSE))
    for (req in cells) for (cl in req) {
        L <- rowsFor(cl$av, cl$bv, xv)
        e <- sum(L * beta[ok])
        se <- sqrt(as.numeric(t(L) %*% V %*% L))
        mu <- exp(e)
        res <- rbind(res, data.frame(request = cl$req, xat = xat, a = cl$a, b = cl$b, eta = e, seeta = se,
                                     mu = mu, semu = mu * se, lower = exp(e - z * se), upper = exp(e + z * se)))
    }
}
write.table(format(res, digits = 17), file.path(out, "gzlemm_means_r.txt"), row.names = FALSE, quote = FALSE)
