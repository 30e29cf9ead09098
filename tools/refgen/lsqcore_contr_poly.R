# Reference orthogonal polynomial contrasts for the lsqcore contrast tests, from R's
# stats::contr.poly (n levels, optional scores). contr.poly gives one column per degree; the
# file holds them transposed, one row per degree, as the library lays them out.
#
# Output: foundation/lsqcore/tests/data/contr_poly.csv; each line: case name, n, the scores
# separated by ";", degree (1 .. n-1), then the n coefficients; 17 significant digits.
# Run: Rscript tools/refgen/lsqcore_contr_poly.R

# Paths are relative to the repository root, found from this script's own location.
local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
cases <- list(
  list(name = "four", scores = 1:4),
  list(name = "three_1_2_4", scores = c(1, 2, 4)),
  list(name = "two", scores = 1:2),
  list(name = "six_uneven", scores = c(-3, 0.5, 1, 2.25, 7, 11)),
  list(name = "nine", scores = 1:9)
)

out <- file("foundation/lsqcore/tests/data/contr_poly.csv", "w")
for (cs in cases) {
  n <- length(cs$scores)
  m <- contr.poly(n, scores = cs$scores)
  for (d in seq_len(ncol(m))) {
    writeLines(paste(c(cs$name, n, paste(sprintf("%.17g", cs$scores), collapse = ";"), d,
                       sprintf("%.17g", m[, d])), collapse = ","), out)
  }
}
close(out)
