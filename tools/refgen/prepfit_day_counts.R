# Calendar fields of day counts since 1970-01-01 for the date values of data preparation.
#
# Package and functions: R (Debian r-base-core): base::as.Date(d, origin = "1970-01-01") and
# base::as.POSIXlt (year + 1900, mon + 1, mday) in the proleptic Gregorian calendar.
#
# Day counts: -800000 to 800000 in steps of 997, then the hand-checked cases 0, -1, 59, 11016
# (2000-02-29) and -719528 (0000-01-01). Whole counts only: R floors a fractional count while
# the conversion under test truncates toward zero, so fractions are checked by hand in the test.
#
# Output: builders/prepfit/tests/data/day_counts_r.csv, columns days,year,month,day.
# Run: Rscript tools/refgen/prepfit_day_counts.R
days <- c(seq(-800000, 800000, by = 997), 0, -1, 59, 11016, -719528)
lt <- as.POSIXlt(as.Date(days, origin = "1970-01-01"), tz = "UTC")
out <- data.frame(days = sprintf("%d", as.integer(days)),
                  year = sprintf("%d", as.integer(lt$year + 1900)),
                  month = sprintf("%d", as.integer(lt$mon + 1)),
                  day = sprintf("%d", as.integer(lt$mday)))
root <- normalizePath(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))), "..", ".."))
write.csv(out, file.path(root, "builders/prepfit/tests/data/day_counts_r.csv"), row.names = FALSE, quote = FALSE)
