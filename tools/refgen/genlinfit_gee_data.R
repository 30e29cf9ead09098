# Clustered-data fixtures for the generalized linear model library's GEE estimation: two data
# sets shipped with R packages, written as whitespace-separated tables that the tests read with
# ReadGoldenTable (GZLGoldenTable.h). The reference fits (genlinfit_gee_geepack.R,
# genlinfit_gee_transcription.py) read these files back, so every fit uses exactly the numbers
# the tests see.
#
# Writes builders/genlinfit/tests/data/gee_epil_r.csv and gee_ohio_r.csv (run from the
# repository root).
#
# gee_epil_r.csv: MASS::epil, 236 rows (59 subjects, 4 periods, sorted by subject then period),
# columns "subject period y trt base age lbase lage V4 lbase_trt ord keep":
#   subject    subject id 1 .. 59 (the cluster)
#   period     within-subject position 0 .. 3 (MASS's period 1 .. 4 minus 1)
#   y          seizure count (Poisson response)
#   trt        0 placebo, 1 progabide (a covariate, not a factor)
#   base, age  baseline count over 8 weeks, age in years
#   lbase      log(base / 4); lage = log(age) (not MASS's own centred lbase and lage columns)
#   V4         1 in period 3 (the fourth), else 0
#   lbase_trt  lbase * trt (the interaction column as R's model.matrix forms it)
#   ord        ordinal response: 0 when y <= 3, 1 when 4 <= y <= 8, 2 when y >= 9 (92, 84, 60
#              records)
#   keep       0 for 22 records left out of the unbalanced fits, else 1: period 1 of subjects
#              6, 12, .., 54; period 2 of subjects 9, 18, .., 54 (so 18, 36 and 54 lose both middle
#              periods); period 3 of subjects 13, 26, 39, 52; periods 1 .. 3 of subject 59 (one
#              record left)
# gee_ohio_r.csv: geepack::ohio, 2148 rows (537 children, 4 ages, sorted by id then age),
# columns "id age smoke resp time":
#   id     child id 0 .. 536 (the cluster)
#   age    age minus 9 in years, -2 .. 1, as given (a covariate)
#   smoke  1 when the mother smoked at the start of the study, else 0 (a covariate)
#   resp   1 wheezing, 0 not (binomial response; 1 is the event)
#   time   within-subject position 0 .. 3 (age + 2)
suppressMessages(library(MASS))
suppressMessages(library(geepack))
fmt <- function(v) sprintf("%.17g", v)
write_table <- function(df, path) {
  writeLines(c(paste(names(df), collapse = " "),
               apply(df, 1, function(r) paste(fmt(r), collapse = " "))), path)
}

e <- MASS::epil
e <- e[order(e$subject, e$period), ]
trt <- as.numeric(e$trt == "progabide")
lbase <- log(e$base / 4)
epil <- data.frame(subject = e$subject, period = e$period - 1, y = e$y, trt = trt,
                   base = e$base, age = e$age, lbase = lbase, lage = log(e$age),
                   V4 = as.numeric(e$period == 4), lbase_trt = lbase * trt,
                   ord = as.numeric(cut(e$y, c(-Inf, 3, 8, Inf))) - 1)
p0 <- epil$period
s0 <- epil$subject
epil$keep <- as.numeric(!((s0 %% 6 == 0 & p0 == 1) | (s0 %% 9 == 0 & p0 == 2) |
                          (s0 %% 13 == 0 & p0 == 3) | (s0 == 59 & p0 > 0)))
write_table(epil, "builders/genlinfit/tests/data/gee_epil_r.csv")

o <- geepack::ohio
o <- o[order(o$id, o$age), ]
ohio <- data.frame(id = o$id, age = o$age, smoke = o$smoke, resp = o$resp, time = o$age + 2)
write_table(ohio, "builders/genlinfit/tests/data/gee_ohio_r.csv")
