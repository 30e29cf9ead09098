# Scoring references for the binary logistic model of the general regression plug-in: one
# glm(binomial) fit of a small generated fixture under two contrast codings of its factor, with
# R's probabilities for new rows. The plug-in's model built from these numbers (contrast matrix
# from contrasts(), betas, PP matrix cells) must reproduce predict(type = "response").
#
# Run: Rscript tools/refgen/genregeval_binary.R (from anywhere). R with stats only.
# Writes scoring/plugins/genregeval/tests/data/genreg_binary_r.txt.
#
# Fixture (set.seed(45)): 60 rows; factor f with levels 1, 2, 3; covariate x in [-2, 2];
# target y 0/1. Model y ~ f + x, glm.control(epsilon = 1e-14, maxit = 100); R models P(y = 1),
# so the referenced target category is 1.
#
# Format: one record per line, tokens separated by single spaces, a leading keyword; numbers
# with 17 significant digits; lines starting with '#' are comments. One block per model:
#   model <id>                 sum (contr.sum) or treatment (contr.treatment)
#   levels <n> <value>...      the factor's level values, the rows of the contrast matrix
#   contrast <value>...        one line per level: its row of contrasts(f) (one column per
#                              factor parameter)
#   param <name> <beta> <level> <exponent>
#                              one per coefficient in coef() order: the PP cell of f (the level
#                              value whose contrast column the parameter is, "-" for none) and
#                              of x (its exponent, "-" for none)
#   pred <row> <f> <x> <p1>    a new row and R's probability of y = 1
#   end

out <- file.path(dirname(normalizePath(sub("^--file=", "",
                                           grep("^--file=", commandArgs(FALSE), value = TRUE)))),
                 "..", "..", "scoring", "plugins", "genregeval", "tests", "data", "genreg_binary_r.txt")
source(file.path(dirname(normalizePath(sub("^--file=", "",
                                             grep("^--file=", commandArgs(FALSE), value = TRUE)))),
                 "genregeval_fixtures.R"))
fx <- genreg_binary_data()
train <- fx$train
newd <- fx$newd

g17 <- function(v) sprintf("%.17g", v)
lines <- c("# genreg_binary_r.txt: written by tools/refgen/genregeval_binary.R; format in its header")
for (id in c("sum", "treatment")) {
  contrasts(train$f) <- if (id == "sum") contr.sum(3) else contr.treatment(3)
  fit <- glm(y ~ f + x, family = binomial, data = train,
             control = glm.control(epsilon = 1e-14, maxit = 100))
  cm <- contrasts(train$f)
  b <- coef(fit)
  lines <- c(lines, paste("model", id), paste("levels 3", paste(1:3, collapse = " ")))
  for (k in 1:3) lines <- c(lines, paste("contrast", paste(g17(cm[k, ]), collapse = " ")))
  # Column c of the contrast matrix is named in the PP matrix by the level at position c.
  lines <- c(lines, paste("param p0", g17(b[1]), "- -"))
  for (c in 1:2) lines <- c(lines, paste0("param p", c, " ", g17(b[1 + c]), " ", c, " -"))
  lines <- c(lines, paste("param p3", g17(b[4]), "- 1"))
  nd <- newd
  p <- predict(fit, newdata = nd, type = "response")
  for (r in seq_len(nrow(nd))) {
    lines <- c(lines, paste("pred", r - 1, as.character(nd$f[r]), g17(nd$x[r]), g17(p[r])))
  }
  lines <- c(lines, "end")
}
writeLines(lines, out)
