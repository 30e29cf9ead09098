# Derived values of data preparation's transform rules, record by record.
#
# Package and functions: R (Debian r-base-core): base::as.Date(d, origin = "1970-01-01") and
# as.POSIXlt for the calendar fields of day counts; the durations (d - ref) / 365.25,
# (d - ref) / 30.4375 and d - ref, (t - ref) / 3600, (t - ref) / 60 and t - ref; the clock
# fields of whole second counts by %/% and %% (the day wrapping backwards); trailing spaces and
# tabs removed by sub("[ \t]+$", "", x); z-scores by scale() moved to a requested mean and SD;
# min-max rescaling by (x - min) / (max - min) * (b - a) + a.
#
# Output: builders/prepfit/tests/data/derived_r.csv, columns kind,input,reference,expected.
# Texts are written with "." for a space and ">" for a tab (the inputs hold neither otherwise).
# Run: Rscript tools/refgen/prepfit_derived.R
num <- function(x) sprintf("%.17g", x)
rows <- list()
add <- function(kind, input, reference, expected) {
  rows[[length(rows) + 1]] <<- data.frame(kind = kind, input = input, reference = reference, expected = expected)
}

days <- c(-719528, -36525, -1, 0, 59, 10957, 11016, 11138, 11322.25, 20000, 2932896)
whole <- trunc(days)
lt <- as.POSIXlt(as.Date(whole, origin = "1970-01-01"), tz = "UTC")
ref <- 10957
add("date_year", num(days), num(ref), sprintf("%d", as.integer(lt$year + 1900)))
add("date_month", num(days), num(ref), sprintf("%d", as.integer(lt$mon + 1)))
add("date_day", num(days), num(ref), sprintf("%d", as.integer(lt$mday)))
add("date_years", num(days), num(ref), num((days - ref) / 365.25))
add("date_months", num(days), num(ref), num((days - ref) / 30.4375))
add("date_days", num(days), num(ref), num(days - ref))

secs <- c(-86401, -3601, -1, 0, 59, 60, 3599, 3725, 43200, 86399, 86400, 90061, 216000)
tref <- 30
add("time_hour", num(secs), num(tref), sprintf("%d", as.integer((secs %/% 3600) %% 24)))
add("time_minute", num(secs), num(tref), sprintf("%d", as.integer((secs %/% 60) %% 60)))
add("time_second", num(secs), num(tref), sprintf("%d", as.integer(secs %% 60)))
add("time_hours", num(secs), num(tref), num((secs - tref) / 3600))
add("time_minutes", num(secs), num(tref), num((secs - tref) / 60))
add("time_seconds", num(secs), num(tref), num(secs - tref))

texts <- c("ab \t ", "  ab", "   ", "a b", "x\t", "tab\t\t", "mid\tdle ", "plain")
enc <- function(s) gsub("\t", ">", gsub(" ", ".", s))
add("trim", enc(texts), "0", enc(sub("[ \t]+$", "", texts)))

x <- c(3.25, -1.5, 7, 0.125, 12.75, 4, 4, -6.5, 9.875, 2)
add("x", num(x), "0", num(x))
add("zscore_0_1", num(x), "0", num(as.vector(scale(x))))
add("zscore_50_10", num(x), "0", num(as.vector(scale(x)) * 10 + 50))
add("minmax_0_100", num(x), "0", num((x - min(x)) / (max(x) - min(x)) * 100))
add("minmax_-1_1", num(x), "0", num((x - min(x)) / (max(x) - min(x)) * 2 - 1))

out <- do.call(rbind, rows)
root <- normalizePath(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE))), "..", ".."))
write.csv(out, file.path(root, "builders/prepfit/tests/data/derived_r.csv"), row.names = FALSE, quote = FALSE)
