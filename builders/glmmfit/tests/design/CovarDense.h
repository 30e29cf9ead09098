#ifndef GLMMFIT_TESTS_COVARDENSE_H
#define GLMMFIT_TESTS_COVARDENSE_H

// Dense reference arithmetic for the covariance builder tests: full matrices as vectors of
// rows, products and an inverse written out plainly, so the builders' results through the
// matrix library can be checked against them.

#include "SplitMix64.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/matrix/IAkSymMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace covardense {

// The bounds the descriptors use for "no bound", and a NaN for refusal cases.
inline constexpr double kMax = std::numeric_limits<double>::max();
inline constexpr double kLowest = std::numeric_limits<double>::lowest();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Dense = std::vector<std::vector<double>>;

inline Dense ToDense(const ReVero_820::IAkSymMatrix& m) {
    const int n = m.GetNRows();
    Dense d(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) d[i][j] = m.GetElem(i, j);
    return d;
}

// The n x n zero matrix.
inline Dense Zero(std::size_t n) { return Dense(n, std::vector<double>(n, 0.0)); }

inline Dense Mul(const Dense& a, const Dense& b) {
    const std::size_t n = a.size();
    Dense c(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < n; ++k)
            for (std::size_t j = 0; j < n; ++j) c[i][j] += a[i][k] * b[k][j];
    return c;
}

inline Dense Add(const Dense& a, const Dense& b) {
    Dense c = a;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < a.size(); ++j) c[i][j] += b[i][j];
    return c;
}

// Gauss-Jordan inverse with partial pivoting (the matrices here are well conditioned).
inline Dense Inverse(Dense a) {
    const std::size_t n = a.size();
    Dense inv(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) inv[i][i] = 1.0;
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t piv = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
        std::swap(a[c], a[piv]);
        std::swap(inv[c], inv[piv]);
        const double d = a[c][c];
        for (std::size_t j = 0; j < n; ++j) {
            a[c][j] /= d;
            inv[c][j] /= d;
        }
        for (std::size_t r = 0; r < n; ++r) {
            if (r == c) continue;
            const double f = a[r][c];
            for (std::size_t j = 0; j < n; ++j) {
                a[r][j] -= f * a[c][j];
                inv[r][j] -= f * inv[c][j];
            }
        }
    }
    return inv;
}

// The symmetric part of a dense matrix packed into an AkSymMatrix.
inline ReVero_820::AkSymMatrix ToSym(const Dense& d) {
    const int n = static_cast<int>(d.size());
    ReVero_820::AkSymMatrix m(n, true);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) m.SetElem(i, j, 0.5 * (d[i][j] + d[j][i]));
    return m;
}

inline void ExpectNear(const Dense& expected, const ReVero_820::IAkSymMatrix& actual, double tol) {
    ASSERT_EQ(static_cast<int>(expected.size()), actual.GetNRows());
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (std::size_t j = 0; j < expected.size(); ++j)
            EXPECT_NEAR(expected[i][j], actual.GetElem(static_cast<int>(i), static_cast<int>(j)), tol)
                << "at (" << i << ", " << j << ")";
}

// A uniform draw in [lo, hi).
inline double Uniform(uint64_t& state, double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(testsupport::SplitMix64(state) >> 11) * 0x1.0p-53;
}

} // namespace covardense

#endif
