# The data fixture of automatic linear modeling: R's data set datasets::mtcars written as CSV.
#
# Package and function: R (Debian r-base-core): datasets::mtcars, utils::write.csv.
#
# Output (at the root):
#   testdata/mtcars.csv: model (the row name, a text identifier), then mpg, cyl, disp, hp, drat,
#     wt, qsec, vs, am, gear, carb as R holds them (32 rows, R's order), numbers with 15
#     significant digits.
args <- commandArgs(trailingOnly = FALSE)
here <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
root <- normalizePath(file.path(here, "..", ".."))

d <- data.frame(model = rownames(mtcars), mtcars, stringsAsFactors = FALSE)
num <- sapply(d, is.numeric)
d[num] <- lapply(d[num], function(x) formatC(x, digits = 15, format = "g"))
d[num] <- lapply(d[num], trimws)
write.csv(d, file.path(root, "testdata", "mtcars.csv"), row.names = FALSE, quote = which(!num))
