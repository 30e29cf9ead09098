# Reference data and design matrices for the mixed-model library's design matrix, and the fits
# that later checks of the estimation compare with.
#
# Packages and functions: lme4 (Debian r-cran-lme4): the data sets lme4::sleepstudy and
# lme4::Dyestuff, lme4::lmer (REML) with lme4::getME(fit, "Zt"), getME(fit, "theta"),
# lme4::fixef, stats::sigma and lme4::REMLcrit; nlme (Debian r-cran-nlme): the data set
# nlme::Orthodont; stats::model.matrix with full indicator coding of every factor
# (contrasts.arg = stats::contrasts(f, contrasts = FALSE)).
#
# Every grouping factor is re-levelled in sorted order of its level texts (Orthodont's Subject
# is an ordered factor sorted by response in nlme; it becomes a plain factor M01 ... F11 sorted
# as text), and so is Orthodont's Sex (Female, Male). lme4 lays the columns of Z out subject
# by subject in level order, inside a subject the random-effect parameters in formula order.
#
# Outputs (at the root):
#   testdata/sleepstudy.csv: Reaction, Days, Subject (180 rows, lme4's order).
#   testdata/Dyestuff.csv: Batch, Yield (30 rows).
#   testdata/Orthodont.csv: distance, age, Subject, Sex (108 rows, nlme's order).
#   builders/glmmfit/tests/data/<set>_fixed_r.csv: the fixed design X, one row per data row in
#     the data file's order, columns under R's names ("(Intercept)", "age", "SexFemale",
#     "age:SexMale", ...).
#   builders/glmmfit/tests/data/<set>_random_r.csv: the random design Z = t(getME(fit, "Zt")),
#     columns named "<level>:<parameter>" ("308:(Intercept)", "308:Days", "309:(Intercept)" ...).
#   builders/glmmfit/tests/data/lmer_fits_r.csv: set,quantity,index,name,value with the REML
#     fits' fixed effects (index: 0-based column of <set>_fixed_r.csv whose name is given; the
#     factors coded with the last level as reference, contr.SAS, so that the columns of the last
#     levels are the aliased ones), theta (lme4's relative Cholesky factor, packed by column,
#     0-based; named "theta"), sigma and the REML criterion (-2 REML log-likelihood).
# Sets: sleepstudy Reaction ~ Days + (Days | Subject); Dyestuff Yield ~ 1 + (1 | Batch);
# Orthodont distance ~ age * Sex + (age | Subject).
# Every number is written with 17 significant digits (shortest form that reads back exactly).
# Run: Rscript tools/refgen/glmmfit_design_matrix.R

local({
  script <- sub("^--file=", "", grep("^--file=", commandArgs(FALSE), value = TRUE)[1])
  setwd(file.path(dirname(normalizePath(script)), "..", ".."))
})
suppressMessages({
  library(lme4)
  library(nlme)
})

# Shortest of 15, 16 or 17 significant digits that reads back to the same double.
num <- function(x) {
  vapply(x, function(v) {
    for (d in 15:17) {
      s <- sprintf(paste0("%.", d, "g"), v)
      if (as.numeric(s) == v) return(s)
    }
    s
  }, "")
}

write_table <- function(df, path) {
  out <- lapply(df, function(col) if (is.numeric(col)) num(col) else as.character(col))
  lines <- c(paste(names(df), collapse = ","), do.call(paste, c(out, sep = ",")))
  writeLines(lines, path)
}

write_matrix <- function(m, path) {
  m <- as.matrix(m)
  body <- apply(m, 1, function(r) paste(num(r), collapse = ","))
  writeLines(c(paste(colnames(m), collapse = ","), unname(body)), path)
}

sorted_factor <- function(f) factor(as.character(f), levels = sort(unique(as.character(f))))

full_indicators <- function(data, factors) {
  lapply(setNames(factors, factors), function(f) contrasts(data[[f]], contrasts = FALSE))
}

sets <- list(
  sleepstudy = list(
    data = data.frame(Reaction = lme4::sleepstudy$Reaction, Days = lme4::sleepstudy$Days,
                      Subject = sorted_factor(lme4::sleepstudy$Subject)),
    formula = Reaction ~ Days + (Days | Subject), fixed = ~ Days, factors = character(0)),
  Dyestuff = list(
    data = data.frame(Batch = sorted_factor(lme4::Dyestuff$Batch), Yield = lme4::Dyestuff$Yield),
    formula = Yield ~ 1 + (1 | Batch), fixed = ~ 1, factors = character(0)),
  Orthodont = list(
    data = data.frame(distance = nlme::Orthodont$distance, age = nlme::Orthodont$age,
                      Subject = sorted_factor(nlme::Orthodont$Subject),
                      Sex = sorted_factor(nlme::Orthodont$Sex)),
    formula = distance ~ age * Sex + (age | Subject), fixed = ~ age * Sex, factors = "Sex")
)

fits <- list()
for (name in names(sets)) {
  s <- sets[[name]]
  write_table(s$data, file.path("testdata", paste0(name, ".csv")))

  ca <- if (length(s$factors)) full_indicators(s$data, s$factors) else NULL
  x <- model.matrix(s$fixed, s$data, contrasts.arg = ca)
  attr(x, "assign") <- NULL
  attr(x, "contrasts") <- NULL
  write_matrix(x, file.path("builders/glmmfit/tests/data", paste0(name, "_fixed_r.csv")))

  sas <- if (length(s$factors)) {
    lapply(setNames(s$factors, s$factors), function(f) "contr.SAS")
  } else NULL
  fit <- lmer(s$formula, data = s$data, REML = TRUE, contrasts = sas,
              control = lmerControl(optCtrl = list(xtol_abs = 1e-12, ftol_abs = 1e-14)))
  z <- as.matrix(t(getME(fit, "Zt")))
  cnms <- getME(fit, "cnms")[[1]]
  levs <- levels(s$data[[names(getME(fit, "cnms"))[1]]])
  colnames(z) <- as.vector(t(outer(levs, cnms, paste, sep = ":")))
  write_matrix(z, file.path("builders/glmmfit/tests/data", paste0(name, "_random_r.csv")))

  b <- fixef(fit)
  th <- getME(fit, "theta")
  column <- match(names(b), colnames(x)) - 1
  stopifnot(!anyNA(column))
  fits[[name]] <- rbind(
    data.frame(set = name, quantity = "beta", index = column, name = names(b), value = unname(b)),
    data.frame(set = name, quantity = "theta", index = seq_along(th) - 1, name = "theta",
               value = unname(th)),
    data.frame(set = name, quantity = "sigma", index = 0, name = "sigma", value = sigma(fit)),
    data.frame(set = name, quantity = "reml", index = 0, name = "reml", value = REMLcrit(fit)))
}
write_table(do.call(rbind, fits), "builders/glmmfit/tests/data/lmer_fits_r.csv")
