#!/usr/bin/Rscript
# rpart's kyphosis tree (r-cran-rpart, default controls) and the terminal node rpart gives each
# record, and each copy of a record with one predictor blanked (rpart routes it by the
# surrogates, else by the majority), for the tree writers' scoring round trip.
#
# Usage: Rscript tools/refgen/treexml_rpart_kyphosis.R > trees/treexml/tests/data/kyphosis_rpart.txt
#
# Lines: "node <number> <n> <count absent> <count present>" per node (node k has children 2k and
# 2k + 1); "split <number> <variable> <direction> <cut> <improve>" per primary split and
# "surrogate <number> <variable> <direction> <cut> <adj>" per surrogate, where direction -1
# sends values below the cut to the left child and +1 values above it; "importance <variable>
# <value>"; "record <Age> <Number> <Start> <node>" with NA for a blank cell. 17 digits.
suppressMessages(library(rpart))
num <- function(x) ifelse(is.na(x), "NA", sprintf("%.17g", x))
cat("# made by tools/refgen/treexml_rpart_kyphosis.R; do not edit.\n")
fit <- rpart(Kyphosis ~ ., data = kyphosis)
ff <- fit$frame
numbers <- as.integer(rownames(ff))
for (i in seq_len(nrow(ff))) {
    counts <- ff$yval2[i, 2:3]
    cat("node", numbers[i], ff$n[i], counts[1], counts[2], "\n")
}
fpri <- which(ff$var != "<leaf>")
rows <- 1 + cumsum(c(0, 1 + ff$ncompete[fpri] + ff$nsurrogate[fpri]))
for (k in seq_along(fpri)) {
    i <- fpri[k]
    s <- rows[k]
    cat("split", numbers[i], rownames(fit$splits)[s], fit$splits[s, "ncat"], num(fit$splits[s, "index"]),
        num(fit$splits[s, "improve"]), "\n")
    if (ff$nsurrogate[i] > 0) {
        for (j in s + ff$ncompete[i] + seq_len(ff$nsurrogate[i])) {
            cat("surrogate", numbers[i], rownames(fit$splits)[j], fit$splits[j, "ncat"], num(fit$splits[j, "index"]),
                num(fit$splits[j, "adj"]), "\n")
        }
    }
}
imp <- fit$variable.importance
for (v in names(imp)) cat("importance", v, num(imp[[v]]), "\n")
x <- kyphosis[, c("Age", "Number", "Start")]
copies <- x
for (v in names(x)) {
    blank <- x
    blank[[v]] <- NA
    copies <- rbind(copies, blank)
}
copies <- rbind(copies, data.frame(Age = NA_real_, Number = NA_real_, Start = NA_real_))
where <- numbers[rpart:::pred.rpart(fit, rpart:::rpart.matrix(copies))]
for (r in seq_len(nrow(copies))) cat("record", num(copies$Age[r]), num(copies$Number[r]), num(copies$Start[r]), where[r], "\n")
