#!/usr/bin/Rscript
# Bonferroni multipliers of CHAID (Kass) and exhaustive CHAID (Biggs) from R (r-base-core:
# choose(); Stirling numbers of the second kind by S(n, k) = k S(n - 1, k) + S(n - 1, k - 1)).
#
# Usage: Rscript tools/refgen/chaid_bonferroni.R > trees/chaidgrow/tests/data/chaid_bonferroni_r.txt
#
# Lines: "k c r ordinal floating nominal" (Kass, r = 2 .. c - 1) and "b c ordinal nominal"
# (Biggs; the floating multiplier equals the ordinal one), c = 2 .. 127, 16 significant digits.
num <- function(x) sprintf("%.16g", x)
cat("# made by tools/refgen/chaid_bonferroni.R; do not edit.\n")
S <- matrix(0, 128, 128)  # S[n, k]
S[1, 1] <- 1
for (n in 2:127) for (k in 1:n) S[n, k] <- k * S[n - 1, k] + (if (k > 1) S[n - 1, k - 1] else 0)
for (c in 2:127) {
  if (c > 2) for (r in 2:(c - 1)) {
    ord <- choose(c - 1, r - 1)
    flo <- choose(c - 2, r - 2) + r * choose(c - 2, r - 1)
    cat("k", c, r, num(ord), num(flo), num(S[c, r]), "\n")
  }
  cat("b", c, num(c * (c - 1) / 2), num(sum(sapply(2:c, function(v) (v * (v - 1)) %/% 2))), "\n")
}
