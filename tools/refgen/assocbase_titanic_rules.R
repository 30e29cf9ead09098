#!/usr/bin/env Rscript
# Association rules and the lattice of R's Titanic table by brute force, in base R.
# The 2,201 passengers are the transactions of tools/refgen/assocbase_titanic.R (item codes 1 to
# 10 in the order of the table's dimnames); every item set of 1 to 4 items is counted with
# combn and table, the empty set counting every transaction.
#
# Thresholds as the association core takes them:
#   a set is frequent when its count reaches ceil-like T(s N): s N rounded when it is a whole
#   number within 100 units of the last place, else truncated plus 1;
#   an antecedent A of S qualifies when count(A) <= C(count(S) / c): rounded when within 100
#   units of the last place of a whole number, else truncated.
#
# Writes, into rules/assocbase/tests/data/:
#   titanic_rules_ref.txt: for each minimum support s in {0.005, 0.01, 0.05, 0.1} and minimum
#     confidence c in {0.5, 0.8, 0.95} a line "case s c R", then the R rules A => S - A (A a
#     proper subset of a frequent S, the empty set included) as "rule A C support confidence
#     lift" (items joined by ",", "-" for none; numbers "%.17g"; support = cS / N,
#     confidence = cS / cA, lift = (cS / cA) / cC * N), ordered by confidence, then support
#     (both descending), then antecedent, then consequent (fewer items first, then by items).
#   titanic_lattice_ref.txt: the lattice at support 0.005: "stats N minSupport lengthLimit
#     numberOfItems numberOfItemsets", one "item code count" per frequent item, then one
#     "set count support items adjacent" per frequent set (support "%.15g"; adjacent = the
#     items whose addition gives a frequent set, ascending).
data(Titanic)
tab <- as.data.frame(Titanic)
vars <- names(dimnames(Titanic))
items <- unlist(lapply(vars, function(v) paste0(v, "=", dimnames(Titanic)[[v]])))
tx <- tab[rep(seq_len(nrow(tab)), tab$Freq), vars]
N <- nrow(tx)
stopifnot(N == 2201)
codes <- sapply(vars, function(v) match(paste0(v, "=", as.character(tx[[v]])), items))
# The columns hold ascending codes, so a choice of columns is a sorted item set.
stopifnot(all(apply(codes, 1, function(r) all(diff(r) > 0))))

key <- function(s) if (length(s) == 0) "-" else paste(s, collapse = ",")
unkey <- function(k) if (k == "-") integer(0) else as.integer(strsplit(k, ",")[[1]])

counts <- c("-" = N)
for (k in 1:4) {
  for (cols in combn(4, k, simplify = FALSE)) {
    keys <- apply(codes[, cols, drop = FALSE], 1, key)
    t <- table(keys)
    counts[names(t)] <- as.integer(t)
  }
}
count <- function(s) unname(counts[key(s)])

almost <- function(a, b) {
  if (a == 0 && b == 0) return(TRUE)
  if (a == 0 || b == 0 || (a < 0) != (b < 0)) return(FALSE)
  abs(abs(a) - abs(b)) / max(abs(a), abs(b)) <= 100 * 2^-52
}
supportThreshold <- function(x) { r <- floor(x + 0.5); if (almost(x, r)) r else floor(x) + 1 }
countThreshold <- function(x) { r <- floor(x + 0.5); if (almost(x, r)) r else floor(x) }

sets <- lapply(names(counts), unkey)
sizes <- sapply(sets, length)

out <- "rules/assocbase/tests/data/"
lines <- character(0)
for (s in c(0.005, 0.01, 0.05, 0.1)) {
  minCount <- supportThreshold(s * N)
  for (conf in c(0.5, 0.8, 0.95)) {
    rules <- list()
    for (i in which(sizes > 0)) {
      S <- sets[[i]]
      cS <- counts[[i]]
      if (cS < minCount) next
      limit <- countThreshold(cS / conf)
      n <- length(S)
      for (mask in 0:(2^n - 2)) {
        inA <- bitwAnd(mask, 2^(0:(n - 1))) > 0
        A <- S[inA]
        C <- S[!inA]
        cA <- count(A)
        if (cA > limit) next
        confidence <- cS / cA
        rules[[length(rules) + 1]] <- list(A = A, C = C, support = cS / N, confidence = confidence,
                                           lift = confidence / count(C) * N)
      }
    }
    pad <- function(s) c(s, rep(0, 4 - length(s)))[1:4]
    A <- t(sapply(rules, function(r) pad(r$A)))
    C <- t(sapply(rules, function(r) pad(r$C)))
    o <- order(-sapply(rules, `[[`, "confidence"), -sapply(rules, `[[`, "support"),
               sapply(rules, function(r) length(r$A)), A[, 1], A[, 2], A[, 3], A[, 4],
               sapply(rules, function(r) length(r$C)), C[, 1], C[, 2], C[, 3], C[, 4])
    lines <- c(lines, sprintf("case %s %s %d", format(s), format(conf), length(rules)))
    for (r in rules[o])
      lines <- c(lines, sprintf("rule %s %s %.17g %.17g %.17g", key(r$A), key(r$C), r$support, r$confidence, r$lift))
  }
}
writeLines(lines, paste0(out, "titanic_rules_ref.txt"))

minSupport <- 0.005
minCount <- supportThreshold(minSupport * N)
frequent <- counts >= minCount
fsets <- sets[frequent]
fcounts <- counts[frequent]
fkeys <- names(counts)[frequent]
fsizes <- sizes[frequent]
longest <- 0
while (any(fsizes == longest + 1)) longest <- longest + 1
singles <- sort(sapply(fsets[fsizes == 1], function(s) s))
lines <- sprintf("stats %d %.15g %d %d %d", N, minSupport, longest, length(singles), length(fsets))
for (item in singles) lines <- c(lines, sprintf("item %d %d", item, count(item)))
for (i in order(fsizes, sapply(fsets, function(s) key(s)))) {
  S <- fsets[[i]]
  adjacent <- integer(0)
  for (item in singles)
    if (!(item %in% S) && key(sort(c(S, item))) %in% fkeys) adjacent <- c(adjacent, item)
  lines <- c(lines, sprintf("set %d %.15g %s %s", fcounts[[i]], fcounts[[i]] / N, key(S), key(adjacent)))
}
writeLines(lines, paste0(out, "titanic_lattice_ref.txt"))
