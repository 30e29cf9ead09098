# Reference weighted least-squares fits for the lsqcore general linear model component tests,
# from R's stats::lm with weights = frequency weight x regression weight, and summary.lm.
#
# The data: factors A (3 levels) and B (2 levels, the cell A = 2, B = 1 never observed), a
# covariate x, a covariate z = 2 x + 1 (aliased with the intercept and x), an integer frequency
# weight f, a regression weight r and the dependent y. The model: A, B, A*B, x, z, A*x, with and
# without an intercept. The design is laid out as the component numbers its parameters: the
# intercept (when used), one indicator per observed level (combination) of each factor effect,
# ascending by levels with the first factor most significant, then x, z and one x column per level
# of A. No reference level is dropped: lm's pivoting QR marks the columns that lie in the span of
# the columns before them as aliased (NA), exactly the ones a sequential sweep leaves unswept.
#
# Outputs (17 significant digits), from the repository root:
#   foundation/lsqcore/tests/data/glm_fixture.csv: the data, header A,B,x,z,f,r,y.
#   foundation/lsqcore/tests/data/glm_golden.csv: per case ("intercept", "nointercept") lines
#     case,coef,<p values, NA written as 0>
#     case,cov,<p x p values row by row>: summary.lm's cov.unscaled, (X' W X)^-1 over the
#         estimable parameters, 0 in the rows and columns of aliased ones
#     case,rsquare,<summary.lm r.squared>
#     case,rss,<sum of w e^2>   case,tss,<sum of w (y - ybar_w)^2, about 0 without intercept>
#     case,rank,<number of estimable parameters>   case,sumf,<sum f>   case,sumfr,<sum f r>
# Run: Rscript tools/refgen/lsqcore_glm_fit.R

# Paths are relative to the repository root, found from this script's own location.
local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
set.seed(20261216)
cells <- rbind(c(0, 0), c(0, 1), c(1, 0), c(1, 1), c(2, 0))
n <- 30
idx <- c(1:5, sample(1:5, n - 5, replace = TRUE))
A <- cells[idx, 1]
B <- cells[idx, 2]
x <- round(runif(n, 0, 3), 2)
z <- round(2 * x + 1, 2)
f <- sample(1:3, n, replace = TRUE)
r <- round(runif(n, 0.5, 2), 2)
y <- round(1 + c(0.3, -0.7, 1.1)[A + 1] + 0.4 * B + c(0.5, 0.2, -0.3)[A + 1] * x +
           rnorm(n, sd = 0.4), 3)

fmt <- function(v) sprintf("%.17g", v)
dat <- data.frame(A = A, B = B, x = x, z = z, f = f, r = r, y = y)
con <- file("foundation/lsqcore/tests/data/glm_fixture.csv", "w")
writeLines("A,B,x,z,f,r,y", con)
for (i in seq_len(n)) writeLines(paste(fmt(unlist(dat[i, ])), collapse = ","), con)
close(con)

ind <- function(v, l) as.numeric(v == l)
X <- cbind(A0 = ind(A, 0), A1 = ind(A, 1), A2 = ind(A, 2),
           B0 = ind(B, 0), B1 = ind(B, 1),
           AB00 = ind(A, 0) * ind(B, 0), AB01 = ind(A, 0) * ind(B, 1),
           AB10 = ind(A, 1) * ind(B, 0), AB11 = ind(A, 1) * ind(B, 1),
           AB20 = ind(A, 2) * ind(B, 0),
           x = x, z = z,
           Ax0 = ind(A, 0) * x, Ax1 = ind(A, 1) * x, Ax2 = ind(A, 2) * x)
w <- f * r

out <- file("foundation/lsqcore/tests/data/glm_golden.csv", "w")
emit <- function(case, key, v) writeLines(paste(c(case, key, fmt(v)), collapse = ","), out)
for (case in c("intercept", "nointercept")) {
  fit <- if (case == "intercept") lm(y ~ X, weights = w) else lm(y ~ X - 1, weights = w)
  s <- summary(fit)
  b <- coef(fit)
  p <- length(b)
  keep <- !is.na(b)
  cu <- matrix(0, p, p)
  cu[keep, keep] <- s$cov.unscaled
  b[is.na(b)] <- 0
  e <- residuals(fit)
  ybar <- if (case == "intercept") weighted.mean(y, w) else 0
  emit(case, "coef", b)
  emit(case, "cov", t(cu))
  emit(case, "rsquare", s$r.squared)
  emit(case, "rss", sum(w * e^2))
  emit(case, "tss", sum(w * (y - ybar)^2))
  emit(case, "rank", fit$rank)
  emit(case, "sumf", sum(f))
  emit(case, "sumfr", sum(w))
}
close(out)
