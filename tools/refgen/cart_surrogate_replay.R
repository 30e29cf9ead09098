#!/usr/bin/Rscript
# Routes every record of testdata/cu_summary.csv (Price ~ ., missing Reliability and Mileage)
# through a committed description of the grower's regression tree, in R, by the routing rule of
# the C&RT growth: the primary rule; when it cannot place the record (missing value, or a
# category it does not map), each surrogate in order; when none can, the node's default child.
#
# Usage: Rscript tools/refgen/cart_surrogate_replay.R   (from the project root)
#
# Reads trees/cartgrow/tests/data/cu_summary_tree.txt (written by the cartgrow test
# CartGrowth.RecordNodesMatchAReplayInR with CART_TREE_DESCRIPTION_OUT set; lines
# "node ID SIZE", "rule ID K VAR ord CUT LOWCHILD", "rule ID K VAR nom C0 C1 ...",
# "default ID C"; children of node ID are 2 ID + c). Nominal predictors are coded 0, 1, ... by
# their labels in ascending byte order, as the test codes them.
# Writes trees/cartgrow/tests/data/cu_summary_routing.txt: "leaf I ID" for record I (0-based).
cu <- read.csv("testdata/cu_summary.csv", na.strings = "nan", stringsAsFactors = FALSE)
for (v in names(cu)) {
  if (is.character(cu[[v]])) cu[[v]] <- match(cu[[v]], sort(unique(cu[[v]]), method = "radix")) - 1L
}

desc <- strsplit(readLines("trees/cartgrow/tests/data/cu_summary_tree.txt"), " ", fixed = TRUE)
size <- list(); rules <- list(); default <- list()
for (t in desc) {
  id <- t[2]
  if (t[1] == "node") size[[id]] <- as.numeric(t[3])
  if (t[1] == "default") default[[id]] <- as.integer(t[3])
  if (t[1] == "rule") rules[[id]] <- c(rules[[id]], list(list(var = t[4], kind = t[5], args = t[-(1:5)])))
}

# The child a rule gives a value, -1 when it cannot place it.
child_of <- function(rule, x) {
  if (is.na(x)) return(-1L)
  if (rule$kind == "ord") {
    low <- as.integer(rule$args[2])
    return(if (x <= as.numeric(rule$args[1])) low else 1L - low)
  }
  map <- as.integer(rule$args)
  if (x < 0 || x >= length(map)) -1L else map[x + 1]
}

leaf_of <- function(rec) {
  id <- 1
  while (!is.null(rules[[as.character(id)]])) {
    key <- as.character(id)
    c <- -1L
    for (rule in rules[[key]]) {
      c <- child_of(rule, rec[[rule$var]])
      if (c >= 0) break
    }
    if (c < 0) c <- default[[key]]
    id <- 2 * id + c
  }
  id
}

leaves <- vapply(seq_len(nrow(cu)), function(i) leaf_of(cu[i, ]), numeric(1))

# The description's node sizes are the grower's: the replay must fill every node alike.
for (id in names(size)) {
  k <- as.numeric(id)
  n <- sum(vapply(leaves, function(l) { while (l > k) l <- l %/% 2; l == k }, logical(1)))
  if (n != size[[id]]) stop(sprintf("node %s: the replay sends %d records, the tree holds %g", id, n, size[[id]]))
}

writeLines(sprintf("leaf %d %d", seq_along(leaves) - 1L, as.integer(leaves)),
           "trees/cartgrow/tests/data/cu_summary_routing.txt")
