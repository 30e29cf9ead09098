# Writes testdata/iris.csv: R's copy of Fisher's iris data (datasets::iris), 150 rows, with
# the species written as its text. Used by the regression example and its end-to-end test.
# Run: Rscript tools/refgen/iris_csv.R
# Paths are relative to the repository root, found from this script's own location.
local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
write.csv(datasets::iris, "testdata/iris.csv", row.names = FALSE, quote = FALSE)
