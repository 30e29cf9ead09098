#!/usr/bin/Rscript
# rpart's car90 for examples/tree_demo, and the demo's expected output on it, from rpart
# (r-cran-rpart): six classes of Type and the text predictor Country, the case in which a C&RT
# search over a nominal predictor once wrote past its work area with five or more classes.
#
# Usage: Rscript tools/refgen/tree_demo_car90.R   (from the project root)
#
# Writes testdata/car90.csv: rpart's car90 with Type, Country (text) and the numeric columns
# Price, Disp, HP, Weight, Tank, Wheel.base, Width and Length, the rows where every one of them
# is known (105 rows), and examples/tree_demo_car90_expected.txt in the form of
# tools/refgen/tree_demo_rpart.R (whose helpers this script repeats): rpart(Type ~ ., method =
# "class", control = rpart.control(minsplit = 20, minbucket = 1, maxdepth = 3, cp = 0,
# xval = 0)), the classes in order of first appearance, the node table in prefix order with the
# lower values first, the documents, the read-back line and table(observed, predicted). Country
# is searched at every node (its best split competes) but no primary split is on it; the
# script stops if one were.
suppressMessages(library(rpart))

rx <- function(s) gsub("([\\[\\].|+()*?^$\\\\])", "\\\\\\1", s, perl = TRUE)
block <- function(lines) paste(rx(lines), collapse = ".")

# The shortest decimal text that reads back as the same double.
shortest <- function(x) {
  for (d in 1:17) {
    s <- sprintf("%.*g", d, x)
    if (as.numeric(s) == x) return(s)
  }
  sprintf("%.17g", x)
}

# The comparisons of one interval of a predictor, as the generic dialect writes them.
interval_text <- function(name, lower = NULL, upper = NULL, open_left = TRUE, open_right = TRUE) {
  pieces <- character()
  if (!is.null(lower)) pieces <- c(pieces, paste(name, if (open_left) ">" else ">=", shortest(lower)))
  if (!is.null(upper)) pieces <- c(pieces, paste(name, if (open_right) "<" else "<=", shortest(upper)))
  paste(pieces, collapse = "  AND  ")
}

# The edge of an ordered split's child: the range part alone (no missing-value pieces at the
# compact detail level of the generic dialect), parenthesised.
edge_text <- function(name, cut, lower_child) {
  range <- if (lower_child) interval_text(name, upper = cut, open_right = FALSE)
           else interval_text(name, lower = cut, open_left = TRUE)
  paste0("(", range, ")")
}

demo <- function(file, target, out) {
  data <- read.csv(file.path("testdata", file), stringsAsFactors = FALSE)
  data[[target]] <- factor(data[[target]], levels = unique(as.character(data[[target]])))
  predictors <- setdiff(names(data), target)
  for (p in predictors) if (!is.numeric(data[[p]])) data[[p]] <- factor(data[[p]])
  fit <- rpart(as.formula(paste(target, "~ .")), data, method = "class",
               control = rpart.control(minsplit = 20, minbucket = 1, maxdepth = 3, cp = 0, xval = 0))
  fr <- fit$frame
  ids <- as.integer(rownames(fr))
  levels <- levels(data[[target]])
  k <- length(levels)
  yprob <- fr$yval2[, (k + 2):(2 * k + 1), drop = FALSE]
  # The primary split of each internal node: rpart lists the primary first, then its competitors
  # and surrogates.
  primary <- list()
  row <- 1
  for (i in seq_len(nrow(fr))) {
    if (fr$var[i] == "<leaf>") next
    primary[[as.character(ids[i])]] <- list(var = rownames(fit$splits)[row], cut = fit$splits[row, "index"],
                                            ncat = fit$splits[row, "ncat"])
    row <- row + 1 + fr$ncompete[i] + fr$nsurrogate[i]
  }
  line <- function(depth, edge, n, class, probs) {
    sprintf("%5d  %-28s %5.0f  %-10s  %s", depth, edge, n, class, paste(sprintf("%.4f", probs), collapse = " "))
  }
  nodes <- sprintf("%5s  %-28s %5s  %-10s  %s", "depth", "edge", "n", "class", "probabilities")
  visit <- function(id, depth, edge) {
    i <- match(id, ids)
    nodes <<- c(nodes, line(depth, edge, fr$n[i], levels[fr$yval[i]], yprob[i, ]))
    s <- primary[[as.character(id)]]
    if (is.null(s)) return(invisible())
    if (abs(s$ncat) != 1) stop("only ordered splits are written here")
    # ncat -1: rpart's left child (2 id) holds the values below the cut; +1: its right child.
    low <- if (s$ncat < 0) 2 * id else 2 * id + 1
    visit(low, depth + 1, edge_text(s$var, s$cut, TRUE))
    visit(if (low == 2 * id) 2 * id + 1 else 2 * id, depth + 1, edge_text(s$var, s$cut, FALSE))
  }
  visit(1L, 0L, "root")

  n <- nrow(data)
  predicted <- predict(fit, type = "class")
  tab <- table(data[[target]], predicted)
  confusion <- c("observed (rows) against predicted (columns):",
                 paste0(sprintf("%-12s", ""), paste(sprintf(" %10s", levels), collapse = "")))
  for (r in levels) confusion <- c(confusion, paste0(sprintf("%-12s", r), paste(sprintf(" %10d", tab[r, levels]), collapse = "")))

  lines <- c(paste0("^", rx(sprintf("tree_demo on %s: a C&RT tree of %s ", file, target))),
             rx(sprintf("C&RT on %s: target %s, %d records, %d predictors", file, target, n, length(predictors))),
             block(nodes),
             block(c("PMML TreeModel written: tree.pmml", "statistical output written: tree_tabrix.xml",
                     "tree XML written: tree.xml", sprintf("SQL updates of %d terminal nodes written: rules.sql", sum(fr$var == "<leaf>")))),
             rx(sprintf("read back through the TreeModel plug-in: its prediction is the grower's for %d of %d records", n, n)),
             paste0(block(confusion), ".$"))
  writeLines(lines, out)
}


cars <- car90[, c("Type", "Country", "Price", "Disp", "HP", "Weight", "Tank", "Wheel.base", "Width", "Length")]
cars <- cars[complete.cases(cars), ]
cars$Type <- as.character(cars$Type)
cars$Country <- as.character(cars$Country)
write.csv(cars, "testdata/car90.csv", row.names = FALSE)

demo("car90.csv", "Type", "examples/tree_demo_car90_expected.txt")
