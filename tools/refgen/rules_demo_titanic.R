#!/usr/bin/env Rscript
# The expected output of examples/rules_demo on the Titanic transactions at support 0.05 and
# confidence 0.8, by brute force in base R: R's Titanic table expanded into 2,201 transactions
# (item codes 1 to 10 in the order of the table's dimnames, as tools/refgen/assocbase_titanic.R
# writes them), every item set of 1 to 4 items counted with combn and table.
# Thresholds as the association core takes them: a set is frequent when its count reaches
# s N (rounded when within 100 units of the last place of a whole number, else truncated plus 1);
# an antecedent A of a frequent S qualifies when count(A) <= count(S) / c (rounded the same way,
# else truncated).
# Writes examples/rules_demo_titanic_expected.txt: one regular expression a line (dots escaped)
# for the count of frequent sets of each size, the number of rules and every rule as the demo
# prints it ("{A} => {C} support s confidence c lift l", items by their text, numbers "%.6f"),
# and the lines saying that both documents were written.
data(Titanic)
tab <- as.data.frame(Titanic)
vars <- names(dimnames(Titanic))
items <- unlist(lapply(vars, function(v) paste0(v, "=", dimnames(Titanic)[[v]])))
tx <- tab[rep(seq_len(nrow(tab)), tab$Freq), vars]
N <- nrow(tx)
stopifnot(N == 2201)
codes <- sapply(vars, function(v) match(paste0(v, "=", as.character(tx[[v]])), items))

key <- function(s) if (length(s) == 0) "-" else paste(s, collapse = ",")
counts <- c("-" = N)
for (k in 1:4) {
  for (cols in combn(4, k, simplify = FALSE)) {
    t <- table(apply(codes[, cols, drop = FALSE], 1, key))
    counts[names(t)] <- as.integer(t)
  }
}
count <- function(s) unname(counts[key(s)])
unkey <- function(k) if (k == "-") integer(0) else as.integer(strsplit(k, ",")[[1]])

almost <- function(a, b) {
  if (a == 0 && b == 0) return(TRUE)
  if (a == 0 || b == 0 || (a < 0) != (b < 0)) return(FALSE)
  abs(abs(a) - abs(b)) / max(abs(a), abs(b)) <= 100 * 2^-52
}
supportThreshold <- function(x) { r <- floor(x + 0.5); if (almost(x, r)) r else floor(x) + 1 }
countThreshold <- function(x) { r <- floor(x + 0.5); if (almost(x, r)) r else floor(x) }

s <- 0.05
conf <- 0.8
minCount <- supportThreshold(s * N)
sets <- lapply(names(counts), unkey)
sizes <- sapply(sets, length)
frequent <- counts >= minCount & sizes > 0
esc <- function(x) gsub(".", "\\.", x, fixed = TRUE)
text <- function(s) paste0("{", paste(items[s], collapse = ", "), "}")

lines <- character(0)
for (k in 1:4) lines <- c(lines, sprintf("sets of size %d: %d", k, sum(frequent & sizes == k)))
rules <- character(0)
for (i in which(frequent)) {
  S <- sets[[i]]
  cS <- counts[[i]]
  limit <- countThreshold(cS / conf)
  n <- length(S)
  for (mask in 0:(2^n - 2)) {
    inA <- bitwAnd(mask, 2^(0:(n - 1))) > 0
    A <- S[inA]
    C <- S[!inA]
    cA <- count(A)
    if (cA > limit) next
    confidence <- cS / cA
    rules <- c(rules, sprintf("%s => %s support %.6f confidence %.6f lift %.6f", text(A), text(C), cS / N,
                              confidence, confidence / count(C) * N))
  }
}
lines <- c(lines, sprintf("rules: %d", length(rules)), rules)
written <- c("rules document written to .*/rules\\.xml", "lattice document written to .*/lattice\\.xml")
writeLines(c(esc(lines), written), "examples/rules_demo_titanic_expected.txt")
