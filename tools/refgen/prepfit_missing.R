# Missing values replaced by the mean: the SD and skewness of the imputed vector.
#
# Package and functions: R (Debian r-base-core, r-cran-e1071): mean, sd,
# e1071::skewness(type = 2) of the vector whose missing values are replaced by the mean of the
# valid ones.
#
# Output: builders/prepfit/tests/data/missing_r.csv, columns name,value: the vector as x rows
# (blank = missing, in order), then n, N, sd, skewness of the valid values and sd_imputed,
# skewness_imputed of the imputed vector.
# Run: Rscript tools/refgen/prepfit_missing.R
suppressMessages(library(e1071))
set.seed(20261217)
x <- round(rgamma(30, shape = 2, scale = 3), 3)
x[c(3, 8, 9, 17, 25, 30)] <- NA
valid <- x[!is.na(x)]
imputed <- ifelse(is.na(x), mean(valid), x)
num <- function(v) sprintf("%.17g", v)
out <- rbind(
  data.frame(name = "x", value = ifelse(is.na(x), "", num(x))),
  data.frame(name = c("n", "N", "sd", "skewness", "sd_imputed", "skewness_imputed"),
             value = c(num(length(valid)), num(length(x)), num(sd(valid)), num(skewness(valid, type = 2)),
                       num(sd(imputed)), num(skewness(imputed, type = 2)))))
root <- normalizePath(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))), "..", ".."))
write.csv(out, file.path(root, "builders/prepfit/tests/data/missing_r.csv"), row.names = FALSE, quote = FALSE)
