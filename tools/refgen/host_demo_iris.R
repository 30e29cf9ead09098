# Writes what the host example's tests (examples/CMakeLists.txt) look for in its output:
#  - testdata/iris_one_missing.csv: testdata/iris.csv with the Petal.Width cell of record 10
#    emptied (the text of every other cell unchanged);
#  - examples/host_demo_iris_expected.txt and examples/host_demo_iris_missing_expected.txt: R's
#    lm(Sepal.Length ~ Species * Petal.Width) with virginica as the reference level on each file
#    (the second drops the record with the empty cell): estimates, standard errors and t values
#    to 6 decimals, R-square and the number of records used, as regular expressions of the
#    example's lines, after the line that describes the host's context.
# Run with Debian's r-base-core: Rscript tools/refgen/host_demo_iris.R (from anywhere).
args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
setwd(file.path(dirname(normalizePath(script)), "..", ".."))

lines <- readLines("testdata/iris.csv")
cells <- strsplit(lines[11], ",")[[1]]
cells[4] <- ""
lines[11] <- paste(cells, collapse = ",")
writeLines(lines, "testdata/iris_one_missing.csv")

number <- function(v) gsub("\\.", "\\\\.", sprintf("%.6f", v))
label <- c("(Intercept)" = "Intercept", "Speciessetosa" = "\\[Species=setosa\\]",
           "Speciesversicolor" = "\\[Species=versicolor\\]", "Petal.Width" = "Petal\\.Width",
           "Speciessetosa:Petal.Width" = "\\[Species=setosa\\]\\*Petal\\.Width",
           "Speciesversicolor:Petal.Width" = "\\[Species=versicolor\\]\\*Petal\\.Width")

expected <- function(data, out) {
  d <- read.csv(data, stringsAsFactors = TRUE)
  d$Species <- relevel(d$Species, "virginica")
  f <- lm(Sepal.Length ~ Species * Petal.Width, d)
  s <- summary(f)$coefficients
  rows <- sprintf("%s +%s +%s +%s", label[rownames(s)], number(s[, 1]), number(s[, 2]), number(s[, 3]))
  rows <- append(rows, "\\[Species=virginica\\] +0 \\(aliased\\)", after = 3)
  writeLines(c("Host context \"host_demo\": at most 1 computing thread\\(s\\), a memory cache of 4096 KB",
               sprintf("%d records used", nobs(f)),
               sprintf("R-square %s", number(summary(f)$r.squared)),
               rows), out)
}

expected("testdata/iris.csv", "examples/host_demo_iris_expected.txt")
expected("testdata/iris_one_missing.csv", "examples/host_demo_iris_missing_expected.txt")
