# Writes testdata/warpbreaks.csv: R's copy of the warp breaks data (datasets::warpbreaks), 54
# rows in R's order, columns breaks, wool (A, B) and tension (L, M, H) with the levels written as
# their text. Used by the GZLM part of the regression example and its end-to-end test.
# Run: Rscript tools/refgen/warpbreaks_csv.R
# Paths are relative to the repository root, found from this script's own location.
local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
write.csv(datasets::warpbreaks, "testdata/warpbreaks.csv", row.names = FALSE, quote = FALSE)
