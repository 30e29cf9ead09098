# lme4's VerbAgg, r2 ~ Anger + Gender + btype + situ + (1 | id) + (1 | item), binomial with the
# logit link, for the crossed benchmark's generalized case (glmm_crossed_bench --generalized):
# the records and their build-settings document, glmer's processor time, and a penalized
# quasi-likelihood fit of the same model with the scale fixed at 1 to check the builder's
# estimates against.
#
# Packages and functions: lme4 (Debian r-cran-lme4): the data set VerbAgg, lme4::glmer (nAGQ = 0,
# and the default Laplace approximation, nAGQ = 1); Matrix (sparse.model.matrix, crossprod);
# base::chol, stats::nlminb, base::proc.time.
#
# glmer's nAGQ = 0 fit is the nearest of its fits to the builder's PQL in the work it does (one
# penalized iteratively reweighted least-squares optimization over the covariance parameters,
# the fixed effects inside it), but its estimates are not PQL's: the benchmark compares processor
# times with it, and the estimates with the PQL below. MASS::glmmPQL takes nested random effects
# only, so the PQL is written out here: the fixed point of the linearization
# z = eta + (y - mu) / (mu (1 - mu)), w = mu (1 - mu), of a linear mixed model of z with residual
# variance 1 / w (the scale fixed at 1) whose two variances are estimated by maximum likelihood
# (nlminb over their logarithms with the analytic gradient, then Newton steps to the gradient's
# root; the objective from the mixed-model equations: n log 2 pi +
# log |V| + (z - X b)'V^-1 (z - X b) at the generalized least-squares b, log |V| =
# log |G| + log |G^-1 + Z'WZ| - sum log w), eta = X b + Z u with u the predictions, from
# eta = logit((y + 0.5) / 2) (the builder's first linearization) until the variances change by
# less than 1e-12 relative.
#
# Usage (at the root): Rscript tools/bench/glmm_crossed_generalized.R [runs]
# (runs of each glmer fit, default 5; the median processor time is recorded.)
#
# Outputs, in bench/data/verbagg/:
#   verbagg.csv: r2 (0 N, 1 Y), Anger, Gender (0 F, 1 M), btype (0 curse, 1 scold, 2 shout),
#     situ (0 other, 1 self), id (0 .. 315), item (0 .. 23), as the levels come in R.
#   verbagg_pl.xml: the mixed-model build settings of the model (binomial logit, the event Y:
#     reference category 0; PQL with maximum likelihood inside; the scale left to the family, 1).
#   verbagg_glmer.csv: quantity,value: glmer's processor seconds (nAGQ = 0 and Laplace), its
#     nAGQ = 0 estimates (variances of id and item, fixed effects in R's coding), and the PQL's
#     variances, fixed effects (the last level of each factor the reference, the builder's
#     coding: intercept, Anger, Gender F, btype curse, btype scold, situ other) and -2 log
#     likelihood of the last linearized model.
suppressMessages(library(lme4))
args <- commandArgs(trailingOnly = TRUE)
runs <- if (length(args) >= 1) as.integer(args[1]) else 5L
out <- "bench/data/verbagg"
dir.create(out, showWarnings = FALSE, recursive = TRUE)

data(VerbAgg, package = "lme4")
v <- VerbAgg
codes <- function(f) as.integer(f) - 1L
d <- data.frame(r2 = codes(v$r2), Anger = v$Anger, Gender = codes(v$Gender), btype = codes(v$btype),
                situ = codes(v$situ), id = codes(v$id), item = codes(v$item))
write.csv(d, file.path(out, "verbagg.csv"), row.names = FALSE, quote = FALSE)

source("tools/bench/glmm_document_parts.R")
xml <- c("<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
         "<!-- lme4's VerbAgg: r2 ~ Anger + Gender + btype + situ + (1 | id) + (1 | item), crossed, binomial logit, PQL with ML inside -->",
         "<PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\">",
         "  <Header copyright=\"example\"/>",
         "  <DataDictionary numberOfFields=\"7\">",
         categorical("r2", 2),
         "    <DataField name=\"Anger\" optype=\"continuous\" dataType=\"double\"/>",
         categorical("Gender", 2), categorical("btype", 3), categorical("situ", 2),
         categorical("id", nlevels(v$id)), categorical("item", nlevels(v$item)),
         "  </DataDictionary>",
         "  <MiningBuildTask>",
         "    <Extension extender=\"AkSuite\">",
         "      <Parameters>",
         "        <Parameter name=\"TargetField\" value=\"r2\" type=\"fieldName\"/>",
         "        <Parameter name=\"DistLinkCombination\" value=\"BinomialLogit\" type=\"enum\"/>",
         "        <Parameter name=\"CustomTargetReference\" value=\"true\" type=\"boolean\"/>",
         "        <Parameter name=\"TargetReferenceValue\" value=\"0\" type=\"string\"/>",
         "        <Parameter name=\"Intercept\" value=\"true\" type=\"boolean\"/>",
         "        <ComplexParameter name=\"FixedEffectList\" isList=\"true\">",
         fixedEffect("Anger"), fixedEffect("Gender"), fixedEffect("btype"), fixedEffect("situ"),
         "        </ComplexParameter>",
         "        <ComplexParameter name=\"RandomSpecs\" isList=\"true\">",
         randomSpec("id"), randomSpec("item"),
         "        </ComplexParameter>",
         documentEnd("PL"))
writeLines(xml, file.path(out, "verbagg_pl.xml"))

# glmer's processor time (user + system) of one fit, the median of the runs.
form <- r2 ~ Anger + Gender + btype + situ + (1 | id) + (1 | item)
cpu <- function(nAGQ) {
    times <- numeric(runs)
    for (k in seq_len(runs)) {
        start <- proc.time()
        fit <- glmer(form, data = v, family = binomial, nAGQ = nAGQ)
        used <- proc.time() - start
        times[k] <- used[["user.self"]] + used[["sys.self"]]
    }
    list(fit = fit, seconds = median(times))
}
zero <- cpu(0L)
laplace <- cpu(1L)

# The PQL with the scale fixed at 1, in the builder's coding of the factors (the last level the
# reference, contr.SAS).
y <- as.numeric(v$r2 == "Y")
sas <- v
for (f in c("Gender", "btype", "situ")) contrasts(sas[[f]]) <- contr.SAS(nlevels(sas[[f]]))
X <- model.matrix(~ Anger + Gender + btype + situ, sas)
Z <- cbind(Matrix::sparse.model.matrix(~ 0 + id, v), Matrix::sparse.model.matrix(~ 0 + item, v))
sizes <- c(nlevels(v$id), nlevels(v$item))
p <- ncol(X)
n <- length(y)
eta <- qlogis((y + 0.5) / 2)
logVariances <- c(0, 0)
for (iteration in 1:200) {
    mu <- plogis(eta)
    w <- mu * (1 - mu)
    z <- eta + (y - mu) / w
    XZ <- cbind(Matrix::Matrix(X, sparse = TRUE), Z)
    cross <- as.matrix(Matrix::crossprod(XZ, XZ * w))
    rhs <- as.numeric(Matrix::crossprod(XZ, w * z))
    zWz <- sum(w * z^2)
    pieces <- function(lv) {
        g <- rep(exp(lv), sizes)
        m <- cross
        diag(m)[-(1:p)] <- diag(m)[-(1:p)] + 1 / g
        # log |G^-1 + Z'WZ| from the random block's factor; the quadratic form from the whole.
        random <- chol(m[-(1:p), -(1:p)])
        whole <- chol(m)
        solved <- backsolve(whole, forwardsolve(t(whole), rhs))
        list(g = g, random = random, solved = solved,
             objective = n * log(2 * pi) + sum(log(g)) + 2 * sum(log(diag(random))) - sum(log(w)) + zWz -
                 sum(rhs * solved))
    }
    # The derivative in log theta_k: n_k - tr((G^-1 + Z'WZ)^-1 over k) / theta_k - |u_k|^2 / theta_k.
    gradient <- function(lv) {
        s <- pieces(lv)
        inverseDiagonal <- diag(chol2inv(s$random))
        u <- s$solved[-(1:p)]
        block <- rep(seq_along(sizes), sizes)
        sapply(seq_along(sizes), function(k)
            sizes[k] - (sum(inverseDiagonal[block == k]) + sum(u[block == k]^2)) / exp(lv[k]))
    }
    opt <- nlminb(logVariances, function(lv) pieces(lv)$objective, gradient)
    # Newton steps on the gradient (its Jacobian by central differences) to its root.
    lv <- opt$par
    for (step in 1:20) {
        grad <- gradient(lv)
        if (max(abs(grad)) < 1e-9) break
        h <- 1e-5
        jacobian <- sapply(seq_along(lv), function(k) {
            e <- replace(numeric(length(lv)), k, h)
            (gradient(lv + e) - gradient(lv - e)) / (2 * h)
        })
        lv <- lv - solve(jacobian, grad)
    }
    opt <- list(par = lv, objective = pieces(lv)$objective)
    change <- max(abs(exp(opt$par) - exp(logVariances)) / exp(opt$par))
    logVariances <- opt$par
    g <- rep(exp(logVariances), sizes)
    m <- cross
    diag(m)[-(1:p)] <- diag(m)[-(1:p)] + 1 / g
    solution <- solve(m, rhs)
    eta <- as.numeric(XZ %*% solution)
    if (change < 1e-12) break
}
pqlBeta <- solution[1:p]
pqlObjective <- opt$objective

figures <- c(glmer_nagq0_seconds = zero$seconds, glmer_laplace_seconds = laplace$seconds,
             glmer_nagq0_var_id = as.numeric(VarCorr(zero$fit)$id), glmer_nagq0_var_item = as.numeric(VarCorr(zero$fit)$item),
             setNames(fixef(zero$fit), paste0("glmer_nagq0_fixef_", seq_along(fixef(zero$fit)))),
             pql_var_id = exp(logVariances[1]), pql_var_item = exp(logVariances[2]),
             setNames(pqlBeta, paste0("pql_beta_", seq_len(p))), pql_objective = pqlObjective,
             pql_iterations = iteration)
write.csv(data.frame(quantity = names(figures), value = sprintf("%.17g", figures)),
          file.path(out, "verbagg_glmer.csv"), row.names = FALSE, quote = FALSE)
cat(sprintf("glmer nAGQ = 0: %.3f s, Laplace: %.3f s (processor, median of %d)\n", zero$seconds, laplace$seconds, runs))
cat(sprintf("PQL (scale 1): %d linearizations, variances %.10g %.10g, -2 log L %.12g\n", iteration,
            exp(logVariances[1]), exp(logVariances[2]), pqlObjective))
