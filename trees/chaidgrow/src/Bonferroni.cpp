/*
 * Corrects a p-value for the number of ways c categories could have been grouped into r,
 * multiplying it by that count and capping the product at 1. The adjusters let p pass unchanged
 * when NothingMerged holds. The Kass counts depend on r and c, the Biggs counts on c alone.
 */
#include "chaidgrow/Bonferroni.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace chaid_800 {

namespace {

// Past this guard 2 <= r < c holds, so the unsigned c - 2 and r - 2 below cannot wrap and row[1]
// exists in Stirling2.
bool NothingMerged(unsigned long r, unsigned long c) { return r == c || r <= 1 || r > c; }

double Adjusted(double b, double p) {
    // Zero has to leave here, because zero times an infinite multiplier would be NaN.
    if (p <= 0.0) return p;
    return std::min(1.0, b * p);
}

// S(c, r) by the recurrence S(n, k) = k S(n - 1, k) + S(n - 1, k - 1): every term is positive,
// so nothing cancels (finite in doubles for every c up to 127; beyond, an infinite multiplier
// still gives min(1, B p) = 1).
double Stirling2(unsigned long c, unsigned long r) {
    std::vector<double> row(r + 1, 0.0);  // row[k] = S(n, k)
    row[1] = 1.0;                         // S(1, 1)
    // k runs downward so that row[k - 1] still holds S(n - 1, k - 1) when it is read; for S(4, 2),
    // row[2] becomes 1, 3, 7.
    for (unsigned long n = 2; n <= c; ++n)
        for (unsigned long k = std::min(n, r); k >= 2; --k) row[k] = static_cast<double>(k) * row[k] + row[k - 1];
    return row[r];
}

} // namespace

double LogFactorial(int n) {
    double s = 0.0;
    for (int i = 2; i <= n; ++i) s += std::log(static_cast<double>(i));
    return s;
}

double Factorial(int n) {
    double f = 1.0;
    for (int i = 2; i <= n; ++i) f *= i;
    return f;
}

double Combination(int n, int k) {
    const int m = std::max(n - k, k);
    double s = 0.0;
    for (int i = m + 1; i <= n; ++i) s += std::log(static_cast<double>(i));
    for (int i = 2; i <= n - m; ++i) s -= std::log(static_cast<double>(i));
    return std::exp(s);
}

double GetKassOrdinalBonfAdj(unsigned long r, unsigned long c, double p) {
    if (NothingMerged(r, c)) return p;
    return Adjusted(Combination(static_cast<int>(c - 1), static_cast<int>(r - 1)), p);
}

double GetKassFloatingBonfAdj(unsigned long r, unsigned long c, double p) {
    if (NothingMerged(r, c)) return p;
    const int n = static_cast<int>(c - 2);
    // For c = 4 and r = 2 this is C(2, 0) + 2 C(2, 1) = 5: the floating category stands alone or
    // joins one of the r groups.
    const double b = Combination(n, static_cast<int>(r - 2)) + static_cast<double>(r) * Combination(n, static_cast<int>(r - 1));
    return Adjusted(b, p);
}

double GetKassNominalBonfAdj(unsigned long r, unsigned long c, double p) {
    if (NothingMerged(r, c)) return p;
    return Adjusted(Stirling2(c, r), p);
}

double GetBiggsOrdinalBonfAdj(unsigned long r, unsigned long c, double p) {
    if (NothingMerged(r, c)) return p;
    const unsigned long long pairs = static_cast<unsigned long long>(c) * (c - 1);
    return Adjusted(static_cast<double>(pairs) / 2.0, p);
}

double GetBiggsFloatingBonfAdj(unsigned long r, unsigned long c, double p) { return GetBiggsOrdinalBonfAdj(r, c, p); }

double GetBiggsNominalBonfAdj(unsigned long r, unsigned long c, double p) {
    if (NothingMerged(r, c)) return p;
    unsigned long long b = 0;
    for (unsigned long long v = 2; v <= c; ++v) b += v * (v - 1) / 2;
    return Adjusted(static_cast<double>(b), p);
}

} // namespace chaid_800
