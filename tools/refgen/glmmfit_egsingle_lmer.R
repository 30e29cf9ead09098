# 1,642 rows of mlmRev's egsingle and lmer's REML fit of
#   math ~ year * size + female + (year | childid) + (1 | schoolid)
# with contr.SAS (female = 1 the reference, as it is the builder's redundant category), for the
# test that the fixed part's rank comes from the fixed-effect design.
#
# Packages and functions: mlmRev (the data set egsingle, GPL >= 2), lme4 (Debian r-cran-lme4):
# lme4::lmer (REML), lme4::REMLcrit, lme4::fixef, lme4::VarCorr, stats::vcov, stats::sigma.
#
# The records: the first 15 schools of egsingle in order of first appearance less the 13th;
# female, childid and schoolid recoded 0, 1, 2, ... in order of first appearance (female: 0 =
# female, 1 = male); year as it is (centred, -2.5 to 2.5); ysum and sizec kept but not used.
#
# Outputs (at the root):
#   builders/glmmfit/tests/data/egsingle14.csv: math, year, size, female, childid, schoolid,
#     ysum, sizec.
#   builders/glmmfit/tests/data/egsingle14_lmer_r.csv: quantity,value ("%.17g"): REMLcrit, the
#     five estimates (b_) and standard errors (se_) of the intercept, year, size, year:size and
#     female = 0, the child intercept and slope variances and their covariance, the school
#     variance and sigma^2.
# The committed figures are those of R 4.2.2, lme4 1.1-31 (Debian 12).
suppressMessages({ library(lme4); library(mlmRev) })
eg <- egsingle
schools <- unique(as.character(eg$schoolid))[1:15][-13]
eg <- eg[as.character(eg$schoolid) %in% schools, ]
code <- function(x) match(as.character(x), unique(as.character(x))) - 1L
d <- data.frame(math = eg$math, year = eg$year, size = eg$size,
                female = code(eg$female),
                childid = code(eg$childid), schoolid = code(eg$schoolid),
                ysum = eg$year + eg$size, sizec = eg$size - 600)
write.csv(d, "builders/glmmfit/tests/data/egsingle14.csv", row.names = FALSE, quote = FALSE)
d$female <- factor(d$female)
contrasts(d$female) <- contr.SAS(2)
fit <- lmer(math ~ year * size + female + (year | childid) + (1 | schoolid), data = d, REML = TRUE)
b <- fixef(fit)
se <- sqrt(diag(as.matrix(vcov(fit))))
vc <- VarCorr(fit)
keys <- c("intercept", "year", "size", "female0", "year_size")
out <- data.frame(
    quantity = c("REMLcrit", paste0("b_", keys), paste0("se_", keys), "var_child_intercept", "cov_child",
                 "var_child_year", "var_school", "sigma2"),
    value = sprintf("%.17g", c(REMLcrit(fit), b, se, vc$childid[1, 1], vc$childid[1, 2], vc$childid[2, 2],
                               vc$schoolid[1, 1], sigma(fit)^2)))
write.csv(out, "builders/glmmfit/tests/data/egsingle14_lmer_r.csv", row.names = FALSE, quote = FALSE)
