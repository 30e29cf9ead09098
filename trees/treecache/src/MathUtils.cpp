/*
 * Compares doubles by relative rather than absolute difference, and adds half-up rounding and
 * in-place or triple-loop work on square matrices. The three predicates and the three-way
 * comparison share one tolerance test, so near-equal values rank as neither greater nor less.
 */
#include "treecache/MathUtils.h"

#include <algorithm>
#include <cmath>

#include "treeutil/SkUtils.h"

namespace statcom_800 {

namespace {
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kRelativeTolerance = 100 * kEpsilon;

// The tolerance scales with the larger magnitude: 1e6 and 1e6 + 1e-8 match at 100 epsilons (limit
// about 2.2e-8), but zero matches only zero.
bool WithinRelative(double a, double b, double tolerance) {
    const double d = a - b;
    if (d == 0) return true;
    // An infinite difference (one operand infinite, the other not or of the other sign) is no
    // rounding noise, although it is not above a tolerance scaled by an infinite magnitude.
    return a != 0 && b != 0 && std::isfinite(d) &&
           std::fabs(d) <= tolerance * std::max(std::fabs(a), std::fabs(b));
}
} // namespace

double MathUtils::TOLERANCE = 1e-10;

// Halves go up, not away from zero: 2.5 gives 3, -2.5 gives -2.
double MathUtils::Round(double x) { return std::floor(x + 0.5); }

int CompareDoubles(double a, double b) {
    const double inf = skg_800::GetInfinity();
    if (a == inf && b == inf) return 0;
    if (WithinRelative(a, b, kRelativeTolerance)) return 0;
    if (a > b) return 1;
    if (a < b) return -1;
    // Also reached when an operand is NaN, so 0 does not prove closeness.
    return 0;
}

bool IsGreaterThan(double a, double b) { return CompareDoubles(a, b) == 1; }
bool IsLessThan(double a, double b) { return CompareDoubles(a, b) == -1; }
bool IsEqualTo(double a, double b) { return WithinRelative(a, b, kRelativeTolerance); }

void SquareMatrixMult(double** A, double** B, double** C, int n) {
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // C must not share storage with A or B, whose entries are still to be read.
            C[i][j] = 0;
            for (int k = 0; k < n; ++k) C[i][j] += A[i][k] * B[k][j];
        }
    }
}

void SquareMatrixTrans(double** A, int n) {
    for (int i = 0; i < n; ++i) {
        // Stopping below the diagonal swaps each pair once; a full range would swap it back.
        for (int j = 0; j < i; ++j) std::swap(A[i][j], A[j][i]);
    }
}

} // namespace statcom_800

// k counts machine epsilons.
bool IsZeroDiff(double a, double b, double k) {
    const double d = a - b;
    if (d == 0) return true;
    return a != 0 && b != 0 &&
           std::fabs(d) <= k * 2.220446049250313e-16 * std::max(std::fabs(a), std::fabs(b));
}
