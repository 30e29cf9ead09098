#ifndef STATBASE_TESTS_MATRIXTESTSUPPORT_H
#define STATBASE_TESTS_MATRIXTESTSUPPORT_H

// Helpers shared by the matrix tests: matrices from rows and back, seeded random vectors and
// matrices, and the text a display function writes.

#include "DisplayCapture.h"
#include "statbase/matrix/IAkRectMatrix.h"
#include "statbase/matrix/IAkSymMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace matrixtest {

using Rows = std::vector<std::vector<double>>;

// A symmetric matrix from its full rows (only the lower triangle is read).
inline ReVero_820::AkSymMatrix Sym(const Rows& rows) {
    ReVero_820::AkSymMatrix m(static_cast<int>(rows.size()), true);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        for (int j = 0; j <= i; ++j)
            m.SetElem(i, j, rows[i][j]);
    return m;
}

// Every element of a symmetric matrix, the upper triangle included.
inline Rows Full(const ReVero_820::IAkSymMatrix& m) {
    const int n = m.GetNRows();
    Rows f(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            f[i][j] = m.GetElem(i, j);
    return f;
}

// Every element of a rectangular matrix.
inline Rows Full(const ReVero_820::IAkRectMatrix& m) {
    Rows f(static_cast<std::size_t>(m.GetNRows()), std::vector<double>(static_cast<std::size_t>(m.GetNCols())));
    for (int i = 0; i < m.GetNRows(); ++i)
        for (int j = 0; j < m.GetNCols(); ++j)
            f[i][j] = m.GetElem(i, j);
    return f;
}

// n values uniform in [-2, 2), from a Mersenne twister with the given seed.
inline std::vector<double> RandomVec(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = u(gen);
    return v;
}

// A symmetric matrix whose packed elements are RandomVec's values.
inline ReVero_820::AkSymMatrix RandomSym(int n, unsigned seed) {
    ReVero_820::AkSymMatrix m(n, true);
    m.AsVector() = RandomVec(ReVero_820::AkSymMatrix::PackedSize(n), seed);
    return m;
}

// A random symmetric positive definite matrix A A' + shift I, A of order n with elements
// uniform in [-1, 1).
inline ReVero_820::AkSymMatrix RandomSpd(int n, unsigned seed, double shift) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Rows a(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
    for (auto& r : a)
        for (double& x : r)
            x = u(gen);
    ReVero_820::AkSymMatrix m(n, true);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            double s = i == j ? shift : 0.0;
            for (int k = 0; k < n; ++k)
                s += a[i][k] * a[j][k];
            m.SetElem(i, j, s);
        }
    return m;
}

// The text a display member writes for the matrix.
template <class C, class M>
std::string Capture(void (C::*fn)() const, const M& m) {
    return displaytest::Captured([&] { (m.*fn)(); });
}

// The text fn(m) writes to the display stream.
template <class F, class M>
std::string Capture(F fn, const M& m) {
    return displaytest::Captured([&] { fn(m); });
}

} // namespace matrixtest

#endif
