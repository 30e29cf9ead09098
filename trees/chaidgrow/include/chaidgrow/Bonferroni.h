#ifndef CHAIDGROW_BONFERRONI_H
#define CHAIDGROW_BONFERRONI_H

namespace chaid_800 {

// Bonferroni-adjusted p-values of a predictor whose c initial categories (missing category
// included) were merged into r groups: min(1, B p) with B the number of such groupings, 1 when
// r = c, r <= 1 or r > c. Kass multipliers for CHAID, Biggs multipliers for exhaustive CHAID;
// floating: an ordinal predictor whose missing category may join any group.
double GetKassOrdinalBonfAdj(unsigned long r, unsigned long c, double p);
double GetKassFloatingBonfAdj(unsigned long r, unsigned long c, double p);
// B = S(c, r), the Stirling number of the second kind, from its positive recurrence (no
// cancellation), so that the result always lies in [0, 1].
double GetKassNominalBonfAdj(unsigned long r, unsigned long c, double p);
double GetBiggsOrdinalBonfAdj(unsigned long r, unsigned long c, double p);
double GetBiggsFloatingBonfAdj(unsigned long r, unsigned long c, double p);
double GetBiggsNominalBonfAdj(unsigned long r, unsigned long c, double p);

// C(n, k) through logarithms.
double Combination(int n, int k);
// ln n! (0 below 2).
double LogFactorial(int n);
// n! as a double (1 below 2).
double Factorial(int n);

} // namespace chaid_800

#endif
