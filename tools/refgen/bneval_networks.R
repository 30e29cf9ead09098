# Bayesian network documents for the bneval plug-in, with the posteriors of their targets by a
# full joint enumeration. Base R only.
#
# Run: Rscript tools/refgen/bneval_networks.R (from anywhere). Writes, below
# scoring/plugins/bneval/tests/data/:
#   titanic_net.xml  the expanded Titanic table under the network Age -> Sex, Age -> Survived,
#       Sex -> Survived, Survived -> Class, Sex -> Class (target Survived); every node's
#       maximum-likelihood table is prop.table of its counts given its parents.
#   iris_net.xml  iris with Petal.Length and Petal.Width discretized into three bins by
#       Discretize derived fields ("PL" at 2.45 and 4.75, "PW" at 0.8 and 1.75; DerivedFieldRef
#       links in the MiningSchema; the nodes are named by the derived names) under the network
#       Species -> PL, Species -> PW, PL -> PW (target Species). Rows of parent combinations
#       without any record are left out (under "maxLikelihood" such a row's factor is 0).
#   iris_net_adjusted.xml  iris_net.xml under "adjustedBayes" with also the PW row of (versicolor,
#       bin 1) removed, so that its factor is 1 / 3.
#   bn_enumeration.txt  one line per document and cell combination:
#       "<document> <input values> | <posterior per target category> | <class>", the posterior
#       being the product of every node's table entry (the missing rows as said above),
#       normalised over the target, and the class the first largest. The iris inputs are the
#       numbers 1, 3, 6 (Petal.Length) and 0.8, 1.75, 2 (Petal.Width): bins 0, 1, 2 with the
#       cut points themselves in the lower bin. Numbers with 17 significant digits. A
#       combination whose products are all 0 has the posteriors NaN and the class "-" (the model
#       answers 90021 for it).
# The documents are the vendor's Bayesian network form (not PMML 4.1) and are not validated.
args <- commandArgs(trailingOnly = FALSE)
script <- sub("^--file=", "", args[grep("^--file=", args)])
root <- normalizePath(file.path(dirname(script), "..", ".."))
out <- file.path(root, "scoring", "plugins", "bneval", "tests", "data")
dir.create(out, showWarnings = FALSE, recursive = TRUE)
num <- function(x) sprintf("%.17g", x)

# A node's table: for each combination of parent levels, the node's probabilities and count.
node_table <- function(data, node, parents) {
  if (length(parents) == 0) {
    t <- table(data[[node]])
    return(list(list(key = character(0), p = as.numeric(prop.table(t)), n = sum(t))))
  }
  t <- table(data[c(parents, node)])
  combos <- expand.grid(lapply(parents, function(p) levels(data[[p]])), stringsAsFactors = FALSE)
  rows <- list()
  for (r in seq_len(nrow(combos))) {
    key <- as.character(unlist(combos[r, ]))
    counts <- do.call(`[`, c(list(t), as.list(key), list(TRUE)))
    if (sum(counts) == 0) next
    rows[[length(rows) + 1]] <- list(key = key, p = as.numeric(counts / sum(counts)), n = sum(counts))
  }
  rows
}

lookup <- function(rows, key) {
  for (row in rows) if (identical(row$key, key)) return(row)
  NULL
}

cond_table_xml <- function(name, parents, levels, rows, key_text = function(l, v) v) {
  names <- paste(c(parents, levels), collapse = "; ")
  body <- sapply(rows, function(row) {
    keys <- if (length(row$key)) mapply(key_text, seq_along(row$key), row$key) else character(0)
    paste0("<row totalN=\"", row$n, "\">", paste(c(keys, num(row$p)), collapse = "; "), "</row>")
  })
  paste0("<ConditionalTable fieldName=\"", name, "\" parentsNumber=\"", length(parents), "\"><names>", names,
         "</names>", paste(body, collapse = ""), "</ConditionalTable>")
}

links_xml <- function(arcs) {
  rows <- paste0("<row>", arcs[, 1], "; ", arcs[, 2], "; yes</row>", collapse = "")
  paste0("<LinkSource><names>source; destination; link</names>", rows, "</LinkSource>")
}

document <- function(method, dictionary, transformations, schema, links, tables) {
  paste0("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PMML version=\"3.1\">",
         "<Header><Application name=\"network\" version=\"3.1\"/></Header>\n",
         "<MiningBuildTask><Extension><BayesNetSettings><ParameterLearning method=\"", method,
         "\"/></BayesNetSettings></Extension></MiningBuildTask>\n", dictionary, "\n", transformations,
         "\n<BayesNetModel>", schema, "\n", links, "\n<ConditionalTables>", paste(tables, collapse = "\n"),
         "</ConditionalTables></BayesNetModel></PMML>\n")
}

categorical_field <- function(name, levels) {
  paste0("<DataField name=\"", name, "\" optype=\"categorical\" dataType=\"string\">",
         paste0("<Value value=\"", levels, "\"/>", collapse = ""), "</DataField>")
}

# Posterior of the target over its levels for one assignment of the other nodes, by the product
# of every node's table (missing rows: factor `missing`).
enumerate <- function(nodes, assignment, target, levels, missing) {
  joint <- sapply(levels, function(s) {
    a <- assignment
    a[[target]] <- s
    prod(sapply(nodes, function(nd) {
      row <- lookup(nd$rows, as.character(unlist(a[nd$parents])))
      if (is.null(row)) return(missing(nd$name))
      row$p[match(a[[nd$name]], nd$levels)]
    }))
  })
  joint / sum(joint)
}

lines <- c()

# Titanic.
tab <- as.data.frame(Titanic)
titanic <- tab[rep(seq_len(nrow(tab)), tab$Freq), c("Class", "Sex", "Age", "Survived")]
spec <- list(Age = character(0), Sex = "Age", Survived = c("Age", "Sex"), Class = c("Survived", "Sex"))
nodes <- lapply(names(spec), function(n) list(name = n, parents = spec[[n]], levels = levels(titanic[[n]]),
                                              rows = node_table(titanic, n, spec[[n]])))
arcs <- rbind(c("Age", "Sex"), c("Age", "Survived"), c("Sex", "Survived"), c("Survived", "Class"),
              c("Sex", "Class"))
dictionary <- paste0("<DataDictionary>", paste(sapply(c("Class", "Sex", "Age", "Survived"), function(f)
  categorical_field(f, levels(titanic[[f]]))), collapse = ""), "</DataDictionary>")
schema <- paste0("<MiningSchema><MiningField name=\"Class\"/><MiningField name=\"Sex\"/>",
                 "<MiningField name=\"Age\"/><MiningField name=\"Survived\" usageType=\"predicted\"/></MiningSchema>")
tables <- sapply(nodes, function(nd) cond_table_xml(nd$name, nd$parents, nd$levels, nd$rows))
writeLines(document("maxLikelihood", dictionary, "", schema, links_xml(arcs), tables),
           file.path(out, "titanic_net.xml"), sep = "")
cells <- expand.grid(Class = levels(titanic$Class), Sex = levels(titanic$Sex), Age = levels(titanic$Age),
                     stringsAsFactors = FALSE)
for (r in seq_len(nrow(cells))) {
  a <- as.list(cells[r, ])
  p <- enumerate(nodes, a, "Survived", levels(titanic$Survived), function(n) 0)
  lines <- c(lines, paste("titanic_net", a$Class, a$Sex, a$Age, "|", paste(num(p), collapse = " "), "|",
                          levels(titanic$Survived)[which.max(p)]))
}

# Iris with two discretized petal measurements.
cuts <- list(PL = c(2.45, 4.75), PW = c(0.8, 1.75))
fields <- c(PL = "Petal.Length", PW = "Petal.Width")
iris_b <- data.frame(Species = iris$Species,
                     PL = factor(findInterval(iris$Petal.Length, cuts$PL, left.open = TRUE), levels = 0:2),
                     PW = factor(findInterval(iris$Petal.Width, cuts$PW, left.open = TRUE), levels = 0:2))
ispec <- list(Species = character(0), PL = "Species", PW = c("Species", "PL"))
inodes <- lapply(names(ispec), function(n) list(name = n, parents = ispec[[n]], levels = levels(iris_b[[n]]),
                                                rows = node_table(iris_b, n, ispec[[n]])))
discretize <- function(name) {
  c <- cuts[[name]]
  bins <- c(paste0("<DiscretizeBin binValue=\"low\"><Interval closure=\"openClosed\" rightMargin=\"", c[1],
                   "\"/></DiscretizeBin>"),
            paste0("<DiscretizeBin binValue=\"mid\"><Interval closure=\"openClosed\" leftMargin=\"", c[1],
                   "\" rightMargin=\"", c[2], "\"/></DiscretizeBin>"),
            paste0("<DiscretizeBin binValue=\"high\"><Interval closure=\"openOpen\" leftMargin=\"", c[2],
                   "\"/></DiscretizeBin>"))
  paste0("<DerivedField name=\"", name, "\" optype=\"categorical\" dataType=\"string\"><Discretize field=\"",
         fields[[name]], "\">", paste(bins, collapse = ""), "</Discretize></DerivedField>")
}
idictionary <- paste0("<DataDictionary>",
                      "<DataField name=\"Petal.Length\" optype=\"continuous\" dataType=\"double\"/>",
                      "<DataField name=\"Petal.Width\" optype=\"continuous\" dataType=\"double\"/>",
                      categorical_field("Species", levels(iris$Species)), "</DataDictionary>")
transformations <- paste0("<TransformationDictionary>", discretize("PL"), discretize("PW"),
                          "</TransformationDictionary>")
ischema <- paste0("<MiningSchema>",
                  "<MiningField name=\"Petal.Length\"><Extension><DerivedFieldRef name=\"PL\"/></Extension></MiningField>",
                  "<MiningField name=\"Petal.Width\"><Extension><DerivedFieldRef name=\"PW\"/></Extension></MiningField>",
                  "<MiningField name=\"Species\" usageType=\"predicted\"/></MiningSchema>")
iarcs <- rbind(c("Species", "PL"), c("Species", "PW"), c("PL", "PW"))
# A bin parent's key is its bin number, written with its label after it.
bin_key <- function(parents) function(l, v) if (parents[l] == "Species") v else paste(v, c("low", "mid", "high")[as.integer(v) + 1])
itables <- function(nodes) sapply(nodes, function(nd)
  cond_table_xml(nd$name, nd$parents, if (nd$name == "Species") nd$levels else c("low", "mid", "high"), nd$rows,
                 bin_key(nd$parents)))
writeLines(document("maxLikelihood", idictionary, transformations, ischema, links_xml(iarcs), itables(inodes)),
           file.path(out, "iris_net.xml"), sep = "")
adjusted <- inodes
pw <- adjusted[[3]]
pw$rows <- Filter(function(row) !identical(row$key, c("versicolor", "1")), pw$rows)
adjusted[[3]] <- pw
writeLines(document("adjustedBayes", idictionary, transformations, ischema, links_xml(iarcs), itables(adjusted)),
           file.path(out, "iris_net_adjusted.xml"), sep = "")
values <- list(PL = c(1, 3, 6), PW = c(0.8, 1.75, 2))
for (doc in c("iris_net", "iris_net_adjusted")) {
  nds <- if (doc == "iris_net") inodes else adjusted
  missing <- if (doc == "iris_net") function(n) 0 else function(n) 1 / 3
  for (i in 1:3) for (j in 1:3) {
    a <- list(PL = as.character(i - 1), PW = as.character(j - 1))
    p <- enumerate(nds, a, "Species", levels(iris$Species), missing)
    cls <- if (any(is.nan(p))) "-" else levels(iris$Species)[which.max(p)]
    lines <- c(lines, paste(doc, values$PL[i], values$PW[j], "|", paste(num(p), collapse = " "), "|", cls))
  }
}
writeLines(c("# posteriors by full joint enumeration (tools/refgen/bneval_networks.R)", lines),
           file.path(out, "bn_enumeration.txt"))
