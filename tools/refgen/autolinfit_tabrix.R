# The numbers the statistical-output document of automatic linear modeling shows for mtcars
# mpg ~ cyl + disp + wt (the model the document tests select from mpg ~ cyl + gear + disp + hp +
# wt with cyl, disp and wt entered; unweighted, with an intercept).
#
# Packages and functions: R (Debian r-base-core): stats::lm, summary.lm (coefficients,
# adj.r.squared), stats::drop1(test = "F").
#
# cyl is a factor with its last level (8) as the reference, the coding of lsqcore's design.
# Output builders/autolinfit/tests/data/tabrix_mtcars_r.txt, one "<label> v1 v2 ..." line
# per quantity:
#   estimate, stdError: intercept, cyl 4, cyl 6, disp, wt;
#   adjustedRSquare;
#   sumOfSquares, df1: the type III tests of cyl, disp, wt.
args <- commandArgs(trailingOnly = FALSE)
here <- dirname(normalizePath(sub("^--file=", "", args[grep("^--file=", args)])))
root <- normalizePath(file.path(here, "..", ".."))

d <- read.csv(file.path(root, "testdata", "mtcars.csv"), stringsAsFactors = FALSE)
d$fcyl <- factor(as.character(d$cyl), levels = c("8", "4", "6"))
fit <- lm(mpg ~ fcyl + disp + wt, data = d)
co <- summary(fit)$coefficients
t3 <- drop1(fit, test = "F")[-1, ]

fmt <- function(x) paste(trimws(formatC(x, digits = 17, format = "g")), collapse = " ")
lines <- c(
  paste("estimate", fmt(co[, "Estimate"])),
  paste("stdError", fmt(co[, "Std. Error"])),
  paste("adjustedRSquare", fmt(summary(fit)$adj.r.squared)),
  paste("sumOfSquares", fmt(t3[, "Sum of Sq"])),
  paste("df1", fmt(t3[, "Df"])))
writeLines(lines, file.path(root, "builders", "autolinfit", "tests", "data", "tabrix_mtcars_r.txt"))
