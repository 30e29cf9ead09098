# lme4's InstEval, 5,000 random records with the lecture's department, and lmer's REML fit of
# y ~ service + dept + (1 | s) + (1 | d) on them, for the crossed benchmark's case with a fixed
# factor of 14 levels beside the two crossed random intercepts.
#
# Packages and functions: lme4 (Debian r-cran-lme4): the data set InstEval, lme4::lmer (REML),
# lme4::REMLcrit, lme4::fixef, lme4::VarCorr, stats::sigma, stats::vcov; base::system.time.
#
# The records: ie <- as.data.frame(lme4::InstEval); set.seed(11); then
# ie[sort(sample(nrow(ie), n)), ] for n = 20,000 and then 5,000 in one random stream (the
# second draw is the subset); s, d and dept coded 0, 1, 2, ... in order of first appearance,
# service as 0/1, y as a number 1 .. 5. Without dept these are the records of the shared
# InstEval 5,000-row subset, row for row (checked when that file is given as the argument).
#
# Usage (at the root): Rscript tools/refgen/glmmfit_insteval_dept.R [insteval5k.csv to check against]
#
# Outputs, in bench/data/insteval_dept/:
#   insteval5k_dept.csv: y, service, s, d, dept.
#   insteval5k_dept_reml.xml: the mixed-model build settings of the model (every level in the
#     DataDictionary; service and dept fixed factors).
#   insteval5k_dept_lmer.csv: quantity,value: lmer's REML criterion, the variances of s and d,
#     the residual variance, the standard error of service = 0 (with service = 1 the reference, as
#     the builder codes it) and lmer's user time of one fit in seconds, the median of 3 runs.
suppressMessages(library(lme4))
args <- commandArgs(trailingOnly = TRUE)
out <- "bench/data/insteval_dept"

ie <- as.data.frame(lme4::InstEval)
set.seed(11)
invisible(sample(nrow(ie), 20000))
h <- ie[sort(sample(nrow(ie), 5000)), c("y", "service", "s", "d", "dept")]
firstAppearance <- function(f) {
    v <- as.character(f)
    match(v, unique(v)) - 1L
}
d <- data.frame(y = as.numeric(h$y), service = as.integer(as.character(h$service)),
                s = firstAppearance(h$s), d = firstAppearance(h$d), dept = firstAppearance(h$dept))
if (length(args) >= 1) {
    shared <- read.csv(args[1])
    same <- nrow(shared) == nrow(d) && all(shared$y == d$y) && all(shared$service == d$service) &&
        all(shared$s == d$s) && all(shared$d == d$d)
    if (!same) stop("the records differ from ", args[1])
    cat("y, service, s, d equal", args[1], "row for row\n")
}
write.csv(d, file.path(out, "insteval5k_dept.csv"), row.names = FALSE, quote = FALSE)

# The build settings: the shared document's form with dept as a second fixed factor.
source("tools/bench/glmm_document_parts.R")
xml <- c("<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
         "<!-- InstEval (5,000-row subset): y ~ service + dept + (1 | s) + (1 | d), crossed, REML -->",
         "<PMML version=\"4.1\" xmlns=\"http://www.dmg.org/PMML-4_1\">",
         "  <Header copyright=\"example\"/>",
         "  <DataDictionary numberOfFields=\"5\">",
         "    <DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/>",
         categorical("service", 2), categorical("s", max(d$s) + 1L), categorical("d", max(d$d) + 1L),
         categorical("dept", max(d$dept) + 1L),
         "  </DataDictionary>",
         "  <MiningBuildTask>",
         "    <Extension extender=\"AkSuite\">",
         "      <Parameters>",
         "        <Parameter name=\"TargetField\" value=\"y\" type=\"fieldName\"/>",
         "        <Parameter name=\"DistLinkCombination\" value=\"NormalIdentity\" type=\"enum\"/>",
         "        <Parameter name=\"Intercept\" value=\"true\" type=\"boolean\"/>",
         "        <Parameter name=\"DegreesFreedom\" value=\"Satterthwaite\" type=\"enum\"/>",
         "        <ComplexParameter name=\"FixedEffectList\" isList=\"true\">",
         fixedEffect("service"), fixedEffect("dept"),
         "        </ComplexParameter>",
         "        <ComplexParameter name=\"RandomSpecs\" isList=\"true\">",
         randomSpec("s"), randomSpec("d"),
         "        </ComplexParameter>",
         documentEnd("REPL"))
writeLines(xml, file.path(out, "insteval5k_dept_reml.xml"))

# lmer's fit, with service = 1 and the last department code the reference levels, as the builder
# codes its factors; user time of one fit, the median of 3.
d$service <- factor(d$service, levels = c(1, 0))
d$dept <- factor(d$dept, levels = c(max(d$dept), seq_len(max(d$dept)) - 1L))
d$s <- factor(d$s)
d$d <- factor(d$d)
model <- function() lmer(y ~ service + dept + (1 | s) + (1 | d), data = d, REML = TRUE)
fit <- model()
seconds <- median(sapply(1:3, function(i) system.time(model())[["user.self"]]))
vc <- VarCorr(fit)
figures <- data.frame(
    quantity = c("REMLcrit", "var_s", "var_d", "sigma2", "se_service0", "lmer_seconds"),
    value = sprintf("%.17g", c(REMLcrit(fit), vc$s[1, 1], vc$d[1, 1], sigma(fit)^2,
                               sqrt(diag(as.matrix(vcov(fit))))[["service0"]], seconds)))
write.csv(figures, file.path(out, "insteval5k_dept_lmer.csv"), row.names = FALSE, quote = FALSE)
print(figures)
