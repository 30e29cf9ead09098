#!/usr/bin/env Rscript
# Association rules of R's Titanic table, counted by brute force, written as PMML 4.1
# AssociationModel documents, with the basket scoring each document must give.
#
# The table (datasets::Titanic) is expanded into its 2,201 passengers, each a transaction of four
# items "Class=1st", ..., "Survived=Yes" (item ids 1 to 10 in the order of the table's
# dimnames). Every item set is counted by brute force over the transactions; a set with at least
# 23 transactions (support 0.01) is frequent. Every frequent set Z of two or more items gives the
# rules X -> Z \ X for each non-empty proper subset X whose consequent has at most two items and
# whose confidence count(Z) / count(X) is at least 0.2. Item sets are listed only when a rule
# uses them, by size and then items; rules follow Z by size and items, then X by size and items.
# Every fifth rule goes without "id" (it follows the previous id); rules of odd number carry the
# PMML 4.1 "lift", the others none (the model computes confidence / consequent support);
# leverage and affinity are never written. Numbers are written with 17 significant digits, so
# they read back as the same doubles.
#
# The selection of a basket under a table of options is computed here from the documented rules:
# candidate antecedents are the listed sets inside the basket's antecedent items whose support
# is at least minAntSupp (by size, then items), each with its rules in document order; rules
# below minConf and those failing the consequent comparison drop out; a stable sort by the
# criterion, greatest first; unless RepeatConsequents is 1, a rule whose consequent items were
# all taken before is skipped; at most maxNumResult rules.
#
# Writes (from the repository root):
#   testdata/pmml/titanic_rules.xml
#   scoring/plugins/assoceval/tests/data/titanic_rules_same_encoding.xml  (the same model with a
#     "Same Encoding" build-task extension grouping Age with Survived and Class with Sex)
#   scoring/plugins/assoceval/tests/data/titanic_selection.txt, lines:
#     case <n> <options as name=value joined by ";">
#     basket <the basket text>
#     rule <id> <criterion value, %.17g> <consequent texts joined by ",">   (each selected rule)
#     end
#   testdata/titanic_baskets.txt (one basket per line) and
#   examples/pmml_score_demo_basket_expected.txt (regular expressions of the example's lines:
#     the three best rules by confidence of each basket, confidence with 6 decimals).

data(Titanic)
tab <- as.data.frame(Titanic)
vars <- names(dimnames(Titanic))
items <- unlist(lapply(vars, function(v) paste0(v, "=", dimnames(Titanic)[[v]])))
nItems <- length(items)
tx <- tab[rep(seq_len(nrow(tab)), tab$Freq), vars]
N <- nrow(tx)
stopifnot(N == 2201)
# Transactions as a logical matrix over the items.
M <- matrix(FALSE, N, nItems)
for (v in vars) {
  for (lev in dimnames(Titanic)[[v]]) M[, match(paste0(v, "=", lev), items)] <- as.character(tx[[v]]) == lev
}
countOf <- function(s) if (length(s) == 0) N else sum(rowSums(M[, s, drop = FALSE]) == length(s))
key <- function(s) paste(s, collapse = " ")

# Every item set by brute force (subsets of the 10 items), frequent ones kept.
minCount <- 23
sets <- list()
for (k in 1:4) {
  for (s in combn(nItems, k, simplify = FALSE)) {
    n <- countOf(s)
    if (n >= minCount) sets[[length(sets) + 1]] <- list(items = s, count = n)
  }
}
count <- setNames(vapply(sets, function(x) x$count, 0), vapply(sets, function(x) key(x$items), ""))
supportOf <- function(s) count[[key(s)]] / N

subsetsOf <- function(z) {
  out <- list()
  for (k in seq_len(length(z) - 1)) for (x in combn(z, k, simplify = FALSE)) out[[length(out) + 1]] <- x
  out
}
rules <- list()
for (z in sets) {
  if (length(z$items) < 2) next
  for (x in subsetsOf(z$items)) {
    y <- setdiff(z$items, x)
    if (length(y) > 2) next
    conf <- z$count / count[[key(x)]]
    if (conf < 0.2) next
    rules[[length(rules) + 1]] <- list(ante = x, cons = y, support = z$count / N, confidence = conf)
  }
}

# Listed sets: those a rule uses, by size then items.
used <- unique(c(lapply(rules, `[[`, "ante"), lapply(rules, `[[`, "cons")))
setOrder <- order(vapply(used, length, 0), vapply(used, function(s) paste(sprintf("%02d", s), collapse = ""), ""))
used <- used[setOrder]
setId <- setNames(seq_along(used), vapply(used, key, ""))

g17 <- function(x) sprintf("%.17g", x)
ruleIds <- seq_along(rules)
omitId <- ruleIds %% 5 == 0
giveLift <- ruleIds %% 2 == 1
for (i in ruleIds) {
  r <- rules[[i]]
  r$id <- i
  # The support and confidence as read back (17 digits round-trip exactly).
  r$A <- supportOf(r$ante)
  r$C <- supportOf(r$cons)
  r$lift <- r$confidence / r$C
  r$leverage <- r$support - r$C * r$A
  d <- r$C + r$A - r$support
  r$affinity <- if (d != 0) r$support / d else -1
  r$deployability <- r$A - r$support
  rules[[i]] <- r
}

writeDocument <- function(path, sameEncoding) {
  con <- file(path, "w")
  w <- function(...) cat(..., "\n", sep = "", file = con)
  w('<?xml version="1.0" encoding="UTF-8"?>')
  w('<PMML xmlns="http://www.dmg.org/PMML-4_1" version="4.1">')
  w('  <Header copyright="Reference document" description="Titanic association rules by brute force"/>')
  if (sameEncoding) {
    w('  <MiningBuildTask>')
    w('    <Extension name="Same Encoding">')
    w('      <Array n="2" type="string">Age Survived</Array>')
    w('      <Array n="2" type="string">Class Sex</Array>')
    w('    </Extension>')
    w('  </MiningBuildTask>')
  }
  w('  <DataDictionary numberOfFields="2">')
  w('    <DataField name="transaction" optype="categorical" dataType="string"/>')
  w('    <DataField name="item" optype="categorical" dataType="string"/>')
  w('  </DataDictionary>')
  w('  <AssociationModel functionName="associationRules" numberOfTransactions="', N,
    '" minimumSupport="0.01" minimumConfidence="0.2" numberOfItems="', nItems,
    '" numberOfItemsets="', length(used), '" numberOfRules="', length(rules), '">')
  w('    <MiningSchema>')
  w('      <MiningField name="transaction" usageType="group"/>')
  w('      <MiningField name="item" usageType="active"/>')
  w('    </MiningSchema>')
  for (i in seq_len(nItems)) w('    <Item id="', i, '" value="', items[i], '"/>')
  for (s in used) {
    w('    <Itemset id="', setId[[key(s)]], '" support="', g17(supportOf(s)), '" numberOfItems="', length(s), '">')
    for (it in s) w('      <ItemRef itemRef="', it, '"/>')
    w('    </Itemset>')
  }
  for (r in rules) {
    w('    <AssociationRule',
      if (omitId[r$id]) '' else paste0(' id="', r$id, '"'),
      ' antecedent="', setId[[key(r$ante)]], '" consequent="', setId[[key(r$cons)]],
      '" support="', g17(r$support), '" confidence="', g17(r$confidence), '"',
      if (giveLift[r$id]) paste0(' lift="', g17(r$lift), '"') else '', '/>')
  }
  w('  </AssociationModel>')
  w('</PMML>')
  close(con)
}
writeDocument("testdata/pmml/titanic_rules.xml", FALSE)
writeDocument("scoring/plugins/assoceval/tests/data/titanic_rules_same_encoding.xml", TRUE)

anteItems <- sort(unique(unlist(lapply(rules, `[[`, "ante"))))

selectRules <- function(basketText, o) {
  get <- function(name, default) if (is.null(o[[name]])) default else o[[name]]
  pieces <- strsplit(basketText, " ", fixed = TRUE)[[1]]
  pieces <- pieces[pieces != ""]
  known <- pieces %in% items
  antEq <- get("AntEqBasket", 0) == 1
  if (antEq && !all(known)) return(list())
  basket <- sort(unique(match(pieces[known], items)))
  maxN <- get("maxNumResult", 1000); if (maxN < 1) maxN <- 1000
  minConf <- get("minConf", 0); if (minConf < 0 || minConf > 1) minConf <- 0
  minAnt <- get("minAntSupp", 0); if (minAnt < 0 || minAnt > 1) minAnt <- 0
  repeatCons <- get("RepeatConsequents", 0) == 1
  crit <- get("SortCriterion", 0); if (crit < 0 || crit > 6) crit <- 0
  comp <- get("CompConsBasket", 0); if (comp < 0 || comp > 2) comp <- 0
  if (antEq) {
    cands <- Filter(function(s) identical(as.integer(s), as.integer(basket)) && supportOf(s) >= minAnt, used)
  } else {
    inner <- intersect(basket, anteItems)
    cands <- Filter(function(s) all(s %in% inner) && supportOf(s) >= minAnt, used)
  }
  # used is already by size, then items.
  ranked <- list()
  for (s in cands) {
    for (r in rules) {
      if (!identical(as.integer(r$ante), as.integer(s))) next
      if (r$confidence < minConf) next
      inBasket <- all(r$cons %in% basket)
      if (comp == 0 && inBasket) next
      if (comp == 1 && !inBasket) next
      value <- switch(as.character(crit), "0" = r$confidence, "1" = r$support, "2" = r$lift, "3" = r$A,
                      "4" = r$deployability, "5" = r$leverage, "6" = r$affinity)
      ranked[[length(ranked) + 1]] <- list(rule = r, value = value)
    }
  }
  if (length(ranked) == 0) return(list())
  values <- vapply(ranked, `[[`, 0, "value")
  ranked <- ranked[order(-values, seq_along(values))]
  taken <- integer(0)
  out <- list()
  for (x in ranked) {
    if (length(out) >= maxN) break
    if (!repeatCons) {
      if (all(x$rule$cons %in% taken)) next
      taken <- union(taken, x$rule$cons)
    }
    out[[length(out) + 1]] <- x
  }
  out
}

baskets <- c("Class=1st Sex=Female", "Class=3rd Sex=Male Age=Adult", "Sex=Female Age=Child",
             "Class=Crew", "Class=2nd Sex=Male Age=Child Survived=No", "Sex=Male Unknown=Item",
             "", "Age=Adult  Sex=Female Class=1st", "Survived=Yes Class=2nd",
             "Class=1st Sex=Female Age=Adult")
options <- list(list(), list(maxNumResult = 3), list(minConf = 0.8), list(minAntSupp = 0.1),
                list(RepeatConsequents = 1), list(AntEqBasket = 1),
                list(SortCriterion = 1), list(SortCriterion = 2), list(SortCriterion = 3),
                list(SortCriterion = 4), list(SortCriterion = 5), list(SortCriterion = 6),
                list(CompConsBasket = 1), list(CompConsBasket = 2),
                list(SortCriterion = 2, maxNumResult = 5, RepeatConsequents = 1, CompConsBasket = 2),
                list(maxNumResult = 0, SortCriterion = 9, CompConsBasket = 3, minConf = 1.5, minAntSupp = -1),
                list(maxNumResult = -3, SortCriterion = -1, minAntSupp = 0.3, minConf = 0.5))
con <- file("scoring/plugins/assoceval/tests/data/titanic_selection.txt", "w")
n <- 0
for (b in baskets) {
  for (o in options) {
    n <- n + 1
    opts <- if (length(o) == 0) "-" else paste(names(o), vapply(o, function(v) format(v, digits = 17), ""),
                                               sep = "=", collapse = ";")
    cat("case ", n, " ", opts, "\n", sep = "", file = con)
    cat("basket ", b, "\n", sep = "", file = con)
    for (x in selectRules(b, o)) {
      cat("rule ", x$rule$id, " ", g17(x$value), " ", paste(items[x$rule$cons], collapse = ","), "\n",
          sep = "", file = con)
    }
    cat("end\n", file = con)
  }
}
close(con)

# The example: three best rules by confidence of each basket of the file.
demoBaskets <- c("Class=1st Sex=Female", "Class=3rd Sex=Male Age=Adult", "Sex=Female Age=Child",
                 "Class=Crew Survived=No", "Class=2nd Age=Child")
writeLines(demoBaskets, "testdata/titanic_baskets.txt")
esc <- function(s) gsub("([.|()*+?^$\\{}\\[\\]])", "\\\\\\1", s, perl = TRUE)
con <- file("examples/pmml_score_demo_basket_expected.txt", "w")
for (b in demoBaskets) {
  cat(esc(paste0("basket: ", b)), "\n", sep = "", file = con)
  for (x in selectRules(b, list(maxNumResult = 3))) {
    line <- sprintf("  rule %d -> %s confidence %.6f", x$rule$id, paste(items[x$rule$cons], collapse = " "),
                    x$value)
    cat(esc(line), "\n", sep = "", file = con)
  }
}
close(con)
cat("rules", length(rules), "itemsets", length(used), "\n")
