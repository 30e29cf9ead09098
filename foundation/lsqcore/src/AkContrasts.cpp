/*
 * Fills a matrix with one of several contrast codings for a factor of n levels, one contrast per
 * row and one level per column. The methods do not depend on each other and share only the refusal
 * status. A refused call returns before m is touched, so its old content remains.
 */
#include "lsqcore/AkContrasts.h"

#include "lsqcore/AkLsqStatus.h"
#include "statbase/dist/AkMathFun.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ReVero_820 {

using AkCommon_820::AkStatus;

namespace {

AkStatus Refused() { return AkStatus(AkLsqStatus::kBadContrast, false); }

} // namespace

// Compares every other level with reference. For n = 3 and reference 1 the rows are (1, -1, 0) and
// (0, -1, 1).
AkStatus AkContrasts::ComputeSimpleContrast(int n, int reference, AkRectMatrix& m) {
    if (n < 2 || reference < 0 || reference >= n) return Refused();
    m.SetNRowsCols(n - 1, n, true);
    for (int r = 0; r < n - 1; ++r) {
        m.SetElem(r, reference, -1.0);
        m.SetElem(r, r < reference ? r : r + 1, 1.0);
    }
    return AkStatus();
}

// All n levels get a row, so the rows add up to zero and one of them is redundant. For n = 4 the
// diagonal is 0.75 and the rest is -0.25.
AkStatus AkContrasts::ComputeDeviationContrast(int n, AkRectMatrix& m) {
    if (n < 2) return Refused();
    m.SetNRowsCols(n, n, true);
    const double share = 1.0 / n;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) m.SetElem(r, c, r == c ? 1.0 - share : -share);
    return AkStatus();
}

// Compares a level with the mean of the later ones: for n = 4, row 1 is (0, 1, -1/2, -1/2).
AkStatus AkContrasts::ComputeHelmertContrast(int n, AkRectMatrix& m) {
    if (n < 2) return Refused();
    m.SetNRowsCols(n - 1, n, true);
    for (int r = 0; r < n - 1; ++r) {
        m.SetElem(r, r, 1.0);
        const double later = -1.0 / (n - 1 - r);
        for (int c = r + 1; c < n; ++c) m.SetElem(r, c, later);
    }
    return AkStatus();
}

// Compares a level with the mean of the earlier ones: for n = 4, row 2 is (-1/3, -1/3, -1/3, 1).
AkStatus AkContrasts::ComputeDifferenceContrast(int n, AkRectMatrix& m) {
    if (n < 2) return Refused();
    m.SetNRowsCols(n - 1, n, true);
    for (int r = 0; r < n - 1; ++r) {
        const double earlier = -1.0 / (r + 1);
        for (int c = 0; c <= r; ++c) m.SetElem(r, c, earlier);
        m.SetElem(r, r + 1, 1.0);
    }
    return AkStatus();
}

AkStatus AkContrasts::ComputeRepeatedContrast(int n, AkRectMatrix& m) {
    if (n < 2) return Refused();
    m.SetNRowsCols(n - 1, n, true);
    for (int r = 0; r < n - 1; ++r) {
        m.SetElem(r, r, 1.0);
        m.SetElem(r, r + 1, -1.0);
    }
    return AkStatus();
}

// Builds orthogonal polynomials by a three-term recurrence and then scales the rows to length one.
// Metric {1, 2, 3} gives x = (-3, 0, 3), which is also the linear row; then a = 18, b = 0 and
// ratio = 6 give the quadratic row (3, -6, 3).
AkStatus AkContrasts::ComputePolynomialContrast(int n, const std::vector<double>& metric, AkRectMatrix& m) {
    if (n < 2 || static_cast<int>(metric.size()) < n) return Refused();
    const double lo = *std::min_element(metric.begin(), metric.begin() + n);
    const double hi = *std::max_element(metric.begin(), metric.begin() + n);
    // Equal (or non-finite) extremes leave no scale for the polynomials.
    if (!(hi > lo) || !std::isfinite(hi - lo)) return Refused();

    // Scaled values in [-s, s]; s keeps every power up to n - 1 within the range of a double.
    const double s = std::min(static_cast<double>(n), std::exp(709.0 / (2.0 * (n - 1))));
    std::vector<double> x(static_cast<std::size_t>(n));
    double mean = 0.0;
    for (int i = 0; i < n; ++i) {
        x[i] = ((metric[i] - lo) - (hi - metric[i])) / (hi - lo) * s;
        mean += x[i];
    }
    mean /= n;

    m.SetNRowsCols(n - 1, n, true);
    std::vector<double> prev(static_cast<std::size_t>(n), 1.0); // p_{k-2}
    std::vector<double> cur(static_cast<std::size_t>(n));       // p_{k-1}
    for (int i = 0; i < n; ++i) {
        cur[i] = x[i] - mean;
        m.SetElem(0, i, cur[i]);
    }
    // The sum of squares of the constant polynomial, whose n values are all 1.
    double aPrev = n;
    std::vector<double> next(static_cast<std::size_t>(n));
    for (int k = 2; k <= n - 1; ++k) {
        double a = 0.0;
        double ax = 0.0;
        for (int i = 0; i < n; ++i) {
            a += cur[i] * cur[i];
            ax += cur[i] * cur[i] * x[i];
        }
        const double b = ax / a;
        const double ratio = a / aPrev;
        for (int i = 0; i < n; ++i) {
            next[i] = (x[i] - b) * cur[i] - ratio * prev[i];
            m.SetElem(k - 1, i, next[i]);
        }
        prev.swap(cur);
        cur.swap(next);
        aPrev = a;
    }

    std::vector<double>& data = m.AsVector();
    // The rows lie one after another, n values each. A zero row is left alone, as it has no length
    // to divide by.
    for (int r = 0; r < n - 1; ++r) {
        const double norm = AkMathFun::DNrm2(n, data, r * n, 1);
        if (norm > 0.0) AkMathFun::DScal(n, 1.0 / norm, data, r * n, 1);
    }
    return AkStatus();
}

AkStatus AkContrasts::ComputePairwiseContrast(int n, AkRectMatrix& m) {
    // The row count n(n-1) must be an int.
    if (n < 2 || static_cast<long long>(n) * (n - 1) > 2147483647LL) return Refused();
    m.SetNRowsCols(n * (n - 1), n, true);
    // Both directions of a pair get a row: for n = 3, level 1 has rows 2 and 3, which are (-1, 1,
    // 0) and (0, 1, -1).
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n - 1; ++j) {
            const int r = i * (n - 1) + j;
            m.SetElem(r, i, 1.0);
            m.SetElem(r, j < i ? j : j + 1, -1.0);
        }
    }
    return AkStatus();
}

} // namespace ReVero_820
