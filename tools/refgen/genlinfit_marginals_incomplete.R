# Estimated marginal means of a Poisson log fit whose design lacks one cell, for the genlinfit
# marginal-means tests of incomplete designs.
#
# Writes, below builders/genlinfit/tests/data/ (run from anywhere):
#   gzlemm_incomplete_r.txt "a b x y": 44 generated rows; factor a (0 .. 1), factor b (0 .. 2),
#     the cell a = 1, b = 2 empty, unbalanced; covariate x; count response y. Values of x are
#     multiples of 1/1024 (exact in text).
#   gzlemm_incomplete_means_r.txt "request xat a b eta seeta mu semu lower upper": the means of
#     y ~ a + b + a:b + x (Poisson log, glm; an aliased coefficient is dropped) for request 0
#     (cells of a), 1 (cells of b), 2 (cells of a x b: the five observed combinations, b fastest)
#     and 3 (no factors: one cell), with x at its mean (xat 0) or at 0.75 (xat 1). Each cell's L
#     is the average of the model-matrix rows of the observed (a, b) combinations falling in the
#     cell (x fixed); eta = L beta, seeta = sqrt(L V L'); mu = exp(eta), semu = mu * seeta (delta
#     method); lower and upper are exp(eta -+ z seeta) with z the normal 0.975 quantile. Factor
#     columns a request does not use are NA.
options(digits = 17)
args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
out <- file.path(dirname(normalizePath(script)), "..", "..", "builders", "genlinfit", "tests", "data")

set.seed(20261217)
n <- 44
a <- c(rep(0, 20), rep(1, 24))
b <- c(rep(0:2, length.out = 20), rep(c(0, 1, 1), length.out = 24))
x <- round(runif(n, -1, 2) * 1024) / 1024
eta <- 0.4 + 0.3 * a - 0.2 * (b == 1) + 0.5 * (b == 2) + 0.25 * a * (b == 1) + 0.6 * x
y <- rpois(n, exp(eta))
fix <- data.frame(a = a, b = b, x = x, y = y)
write.table(fix, file.path(out, "gzlemm_incomplete_r.txt"), row.names = FALSE, quote = FALSE)

d <- data.frame(a = factor(a, levels = 0:1), b = factor(b, levels = 0:2), x = x, y = y)
fit <- glm(y ~ a + b + a:b + x, family = poisson(link = "log"), data = d,
           control = glm.control(epsilon = 1e-14, maxit = 100))
beta <- coef(fit)
ok <- !is.na(beta)
stopifnot(sum(!ok) == 1)
V <- vcov(fit)[ok, ok]
tt <- delete.response(terms(fit))
z <- qnorm(0.975)

# The observed (a, b) combinations: every combination but a = 1, b = 2.
obs <- expand.grid(b = 0:2, a = 0:1)[, c("a", "b")]
obs <- obs[!(obs$a == 1 & obs$b == 2), ]

rowsFor <- function(sel, xv) {
    g <- data.frame(a = factor(obs$a[sel], levels = 0:1), b = factor(obs$b[sel], levels = 0:2))
    g$x <- xv
    mm <- model.matrix(tt, g)
    colMeans(mm)[names(beta)[ok]]
}

res <- NULL
for (xat in 0:1) {
    xv <- if (xat == 0) mean(x) else 0.75
    cells <- list(
        lapply(0:1, function(i) list(req = 0, a = i, b = NA, sel = obs$a == i)),
        lapply(0:2, function(j) list(req = 1, a = NA, b = j, sel = obs$b == j)),
        lapply(seq_len(nrow(obs)), function(k) list(req = 2, a = obs$a[k], b = obs$b[k], sel = seq_len(nrow(obs)) == k)),
        list(list(req = 3, a = NA, b = NA, sel = rep(TRUE, nrow(obs)))))
    for (req in cells) for (cl in req) {
        L <- rowsFor(cl$sel, xv)
        e <- sum(L * beta[ok])
        se <- sqrt(as.numeric(t(L) %*% V %*% L))
        mu <- exp(e)
        res <- rbind(res, data.frame(request = cl$req, xat = xat, a = cl$a, b = cl$b, eta = e, seeta = se,
                                     mu = mu, semu = mu * se, lower = exp(e - z * se), upper = exp(e + z * se)))
    }
}
write.table(format(res, digits = 17), file.path(out, "gzlemm_incomplete_means_r.txt"), row.names = FALSE, quote = FALSE)
