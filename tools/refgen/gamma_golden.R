#!/usr/bin/Rscript
# Golden values of the digamma and trigamma functions from R (package r-base-core, base
# functions digamma() and trigamma()).
#
# Usage: Rscript tools/refgen/gamma_golden.R > foundation/statbase/tests/data/gamma_golden.txt
#
# A line is "x digamma trigamma", each number as the 16 hex digits of its IEEE bit pattern,
# so that the file reads back exactly in any locale.
bits <- function(x) {
  b <- writeBin(x, raw(), size = 8, endian = "big")
  paste(format(as.hexmode(as.integer(b)), width = 2), collapse = "")
}
xs <- c(1e-5, 1.5e-5, 2e-5, 5e-5, 9.99e-5, 1e-4, 3e-4, 1e-3, 4.7e-3, 0.01, 0.05, 0.1, 0.25,
        0.5, 0.75, 1, 1.25, 1.75, 2, 2.5, 3, 3.3, 4, 5, 6.5, 7.25, 9.99, 10, 10.5, 12.5,
        17, 20, 33.3, 50, 99.5, 100, 250, 1e3, 1234.5678, 1e4, 1e5, 1e6, 1e8, 1e10, 1e12, 1e15)
cat("# R digamma() and trigamma(), made by tools/refgen/gamma_golden.R; do not edit.\n")
for (x in xs) {
  cat(bits(x), bits(digamma(x)), bits(trigamma(x)), "\n")
}
