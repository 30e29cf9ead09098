# The Poisson example of the scoring host: the generalized linear model fixture as a CSV file and
# R's predictions for the Poisson log-linear document with an offset
# (testdata/pmml/gzlm_poisson_offset.xml: events ~ a + x, offset o, a a factor of 0, 1, 2).
#
# Run: Rscript tools/refgen/score_host_demo_poisson.R (from anywhere). R with stats.
# Reads builders/genlinfit/tests/data/gzlalg_fixture_r.txt. Writes:
#   testdata/gzlm_fixture.csv                      the fixture's 60 rows, comma-separated
#   examples/score_host_demo_poisson_expected.txt  the lines the example must print (regular
#                                                  expressions, one a line): the first five rows'
#                                                  predict(type = "response") of
#                                                  glm(events ~ factor(a) + x + offset(o),
#                                                  poisson, epsilon = 1e-12) to 7 significant
#                                                  digits (below), every row scored and no
#                                                  difference to the plug-in
args <- commandArgs(trailingOnly = FALSE)
script <- normalizePath(sub("^--file=", "", args[grep("^--file=", args)]))
root <- normalizePath(file.path(dirname(script), "..", ".."))

d <- read.table(file.path(root, "builders", "genlinfit", "tests", "data", "gzlalg_fixture_r.txt"),
                header = TRUE)
write.csv(d, file.path(root, "testdata", "gzlm_fixture.csv"), row.names = FALSE, quote = FALSE)

# The document's last level (a = 2) is the reference, as R's contrasts with that level first.
d$a <- factor(d$a, levels = c(2, 0, 1))
fit <- glm(events ~ a + x + offset(o), family = poisson, data = d, control = glm.control(epsilon = 1e-12))
mu <- predict(fit, type = "response")

# The document's estimates come from the suite's own fit, which stops at a looser convergence
# than R's: its predictions agree with R's to about 8 significant digits. The expected lines
# hold R's values cut (not rounded) to 7 significant digits; the script checks that the
# document's own estimates, evaluated here, give the same digits.
doc <- readLines(file.path(root, "testdata", "pmml", "gzlm_poisson_offset.xml"), warn = FALSE)
beta <- as.numeric(sub(".*beta=\"([^\"]+)\".*", "\\1", grep("<PCell ", doc, value = TRUE)))
eta_doc <- beta[1] + c(beta[2], beta[3], beta[4])[as.integer(as.character(d$a)) + 1] + beta[5] * d$x + d$o
digits7 <- function(x) {
  e <- floor(log10(abs(x)))
  sprintf("%.*f", pmax(0, 6 - e), trunc(x / 10^(e - 6)) * 10^(e - 6))
}
stopifnot(max(abs(exp(eta_doc) / mu - 1)) < 1e-7, identical(digits7(exp(eta_doc[1:5])), digits7(mu[1:5])))

pattern <- function(x) gsub(".", "\\.", digits7(x), fixed = TRUE)
expected <- c("model type: GZLR",
              sprintf("row %d: prediction=%s", 0:4, pattern(mu[1:5])),
              sprintf("scored %d rows, 0 failed", nrow(d)),
              "largest difference to the plug-in: 0")
writeLines(expected, file.path(root, "examples", "score_host_demo_poisson_expected.txt"))
