#!/usr/bin/env Rscript
# R's Titanic table (datasets::Titanic) expanded into its 2,201 passengers as transactions of
# item codes, as tools/refgen/assoceval_titanic.R numbers the items: codes 1 to 10 in the order
# of the table's dimnames (Class=1st, Class=2nd, Class=3rd, Class=Crew, Sex=Male, Sex=Female,
# Age=Child, Age=Adult, Survived=No, Survived=Yes).
# Writes testdata/titanic_transactions.csv (a header "Class,Sex,Age,Survived", then one line of
# four codes per passenger) and testdata/titanic_codes.csv (code,item). assocbase_counts.py
# counts its item sets.
data(Titanic)
tab <- as.data.frame(Titanic)
vars <- names(dimnames(Titanic))
items <- unlist(lapply(vars, function(v) paste0(v, "=", dimnames(Titanic)[[v]])))
tx <- tab[rep(seq_len(nrow(tab)), tab$Freq), vars]
stopifnot(nrow(tx) == 2201)
codes <- sapply(vars, function(v) match(paste0(v, "=", as.character(tx[[v]])), items))
write.table(codes, "testdata/titanic_transactions.csv", sep = ",", row.names = FALSE, quote = FALSE)
write.csv(data.frame(code = seq_along(items), item = items), "testdata/titanic_codes.csv", row.names = FALSE,
          quote = FALSE)
