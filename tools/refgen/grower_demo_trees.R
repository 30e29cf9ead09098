#!/usr/bin/Rscript
# The expected QUEST and CHAID output of examples/grower_demo, from the R transcriptions of the
# published algorithms (run quest_oracle.R and chaid_oracle.R first: their outputs are read here).
#
# Usage: Rscript tools/refgen/grower_demo_trees.R   (from the project root)
#
# Writes testdata/titanic.csv (the 24 non-empty cells of R's Titanic table: Class, Sex, Age,
# Survived, Freq) and, one regular expression per line for CheckOutput.cmake:
# - examples/grower_demo_iris_expected.txt: the "iris" tree of quest_oracle_r.txt (depth 3,
#   empirical priors); per node its size and class (the most frequent; any of the tied ones), per
#   split the variable, the cut point (%.6g) and the Bonferroni-adjusted p-value (%.6g);
# - examples/grower_demo_titanic_expected.txt: fixture 0 of chaid_tree_r.txt grown by Kass's
#   merging and Pearson's chi-square; per node its size and class, per split the variable, the
#   categories of each child, the chi-square and adjusted p-value (%.6g) and the degrees of freedom.
rx <- function(s) gsub("([\\[\\].|+()*?^$])", "\\\\\\1", s, perl = TRUE)
g6 <- function(x) rx(sprintf("%.6g", x))
cls <- function(counts) {
  top <- which(counts == max(counts)) - 1
  if (length(top) == 1) as.character(top) else paste0("[", paste(top, collapse = ""), "]")
}

d <- as.data.frame(Titanic)
d <- d[d$Freq > 0, c("Class", "Sex", "Age", "Survived", "Freq")]
write.csv(d, "testdata/titanic.csv", row.names = FALSE, quote = FALSE)

# QUEST on iris: tag, path, size, predictor (-1 leaf), cut, adjusted p, class counts, ...
measures <- c("Sepal.Length", "Sepal.Width", "Petal.Length", "Petal.Width")
out <- c("^grower_demo on iris\\.csv: ", "QUEST on .*: Species, 150 records")
for (l in strsplit(readLines("trees/questgrow/tests/data/quest_oracle_r.txt"), " ")) {
  if (l[1] != "iris") next
  v <- as.numeric(l[-1])
  counts <- v[6:8]
  split <- if (v[3] < 0) "- +-" else sprintf("%s %s +%s", rx(measures[v[3] + 1]), g6(v[4]), g6(v[5]))
  out <- c(out, sprintf("\\| +[0-9]+ +[-0-9]+ +%d +%s  %s", v[2], cls(counts), split))
}
writeLines(out, "examples/grower_demo_iris_expected.txt")

# CHAID on Titanic: n <fixture> <alg> <kind> <node> <size> <counts>; s <fixture> <alg> <kind>
# <node> <predictor> <statistic> <df> <p> <adjusted p> <child of each code> <child of missing>.
levels <- list(Class = c("1st", "2nd", "3rd", "Crew"), Sex = c("Male", "Female"), Age = c("Child", "Adult"))
lines <- strsplit(grep("^[ns] 0 0 0 ", readLines("trees/chaidgrow/tests/data/chaid_tree_r.txt"), value = TRUE), " +")
splits <- list()
for (l in lines) if (l[1] == "s") splits[[l[5]]] <- as.numeric(l[-(1:5)])
out <- c("^grower_demo on titanic\\.csv: ", "CHAID on .*: Survived, 24 cells, 2201 passengers")
for (l in lines) {
  if (l[1] != "n") next
  v <- as.numeric(l[-1])
  s <- splits[[l[5]]]
  split <- "- +-"
  if (!is.null(s)) {
    p <- s[1] + 1
    child <- s[6:(5 + length(levels[[p]]))]
    groups <- sapply(sort(unique(child[child >= 0])), function(k) paste(levels[[p]][child == k], collapse = ","))
    split <- sprintf("%s %s +%s %d %s", rx(names(levels)[p]), rx(paste(groups, collapse = " | ")), g6(s[2]), s[3], g6(s[5]))
  }
  out <- c(out, sprintf("\\| +[0-9]+ +[-0-9]+ +%d +%s  %s", v[5], cls(v[6:7]), split))
}
writeLines(out, "examples/grower_demo_titanic_expected.txt")
