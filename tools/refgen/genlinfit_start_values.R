# Fixture and reference values for the generalized linear model library's starting-value and
# closed-form passes.
#
# Writes builders/genlinfit/tests/data/start_fixture_r.csv and start_expected_r.csv (run from the
# repository root).
#
# start_fixture_r.csv: 40 rows "a x o f w y count events trials": a factor a with codes 0 .. 2, a
# covariate x, an offset o, integer frequency weights f, scale weights w, a normal response y, a
# Poisson count (some zeros) and events out of trials.
# start_expected_r.csv: rows "what b0 b1 b2 b3 b4 extra", the coefficients of the intercept, the
# three levels of a (the last aliased: contr.SAS) and x:
#   closed   lm(y ~ a + x, weights = f w, offset = o); extra = sum f w r^2 / sum f (the
#            maximum-likelihood scale)
#   logdet   extra = log det of the weighted cross products of the kept columns
#   poisson  one weighted least-squares step on the log scale: lm(log(count) - o ~ a + x,
#            weights = f w count) over the rows with count > 0; extra = the starting scale
#            sum f w count r^2 / (number of those rows)
#   binomial one step on the logit scale for events/trials: mu = (events + 0.5) / (trials + 1),
#            z = qlogis(mu) - o + (p - mu) / (mu (1 - mu)), weights f w trials mu (1 - mu)
set.seed(20261230)
n <- 40
q <- function(x, d) round(x * d) / d
a <- rep(0:2, length.out = n)
x <- q(rnorm(n), 1024)
o <- q(runif(n, -0.25, 0.25), 1024)
f <- sample(1:3, n, replace = TRUE)
w <- q(runif(n, 0.5, 2), 64)
eta <- 0.3 + c(0.4, -0.2, 0)[a + 1] + 0.5 * x + o
y <- q(eta + rnorm(n, sd = 0.7), 1024)
count <- rpois(n, exp(eta))
trials <- sample(2:9, n, replace = TRUE)
events <- rbinom(n, trials, plogis(eta))
fix <- data.frame(a, x, o, f, w, y, count, events, trials)
fmt <- function(v) sprintf("%.17g", v)
writeLines(c(paste(names(fix), collapse = " "),
             apply(fix, 1, function(r) paste(fmt(r), collapse = " "))),
           "builders/genlinfit/tests/data/start_fixture_r.csv")

af <- factor(a, levels = 0:2)
coefs <- function(fit) { b <- coef(fit); c(b[1], b[2], b[3], 0, b[4]) }
out <- character(0)
put <- function(what, b, extra) out <<- c(out, paste(what, paste(fmt(c(b, extra)), collapse = " ")))

cl <- lm(y ~ af + x, weights = f * w, offset = o, contrasts = list(af = "contr.SAS"))
r <- y - fitted(cl)
put("closed", coefs(cl), sum(f * w * r^2) / sum(f))
X <- model.matrix(cl)
put("logdet", rep(0, 5), as.numeric(determinant(crossprod(X * sqrt(f * w)), logarithm = TRUE)$modulus))

pos <- count > 0
zp <- log(count) - o
pf <- lm(zp ~ af + x, weights = f * w * count, subset = pos, contrasts = list(af = "contr.SAS"))
bp <- coefs(pf)
Xf <- cbind(1, af == 0, af == 1, af == 2, x)
rp <- (zp - Xf %*% bp)[pos]
put("poisson", bp, sum((f * w * count)[pos] * rp^2) / sum(pos))

p <- events / trials
mu <- (events + 0.5) / (trials + 1)
zb <- qlogis(mu) - o + (p - mu) / (mu * (1 - mu))
bf <- lm(zb ~ af + x, weights = f * w * trials * mu * (1 - mu), contrasts = list(af = "contr.SAS"))
put("binomial", coefs(bf), 0)

writeLines(c("what b0 b1 b2 b3 b4 extra", out), "builders/genlinfit/tests/data/start_expected_r.csv")
