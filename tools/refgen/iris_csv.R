# Writes testdata/iris.csv: R's copy of Fisher's iris data (datasets::iris), 150 rows, with
# the species written as its text. Used by the regression example and its end-to-end test.
# Run from the project root: Rscript tools/refgen/iris_csv.R
write.csv(datasets::iris, "testdata/iris.csv", row.names = FALSE, quote = FALSE)
