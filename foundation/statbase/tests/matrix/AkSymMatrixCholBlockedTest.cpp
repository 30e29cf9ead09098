// The Cholesky factorization, the inverse of the factor and L'L at orders on both sides of the
// order from which they run blocked (150 row by row; 260 and 400 blocked, with panels that
// do not divide the order). The factor of a leading principal block is the leading block of
// the factor, so a small order's factor, computed row by row, checks the large order's.

#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

namespace ak_sym_matrix_chol_blocked_test {

using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;

// A well-conditioned positive definite matrix: random off-diagonal elements in (-1, 1) and
// a diagonal that dominates them.
AkSymMatrix Spd(int n, unsigned seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    AkSymMatrix a(n, true);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            a.SetElem(i, j, i == j ? n + 1.0 + u(gen) : u(gen));
    return a;
}

AkSymMatrix Leading(const AkSymMatrix& a, int m) {
    AkSymMatrix b(m, true);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j <= i; ++j)
            b.SetElem(i, j, a.GetElem(i, j));
    return b;
}

double LargestElement(const AkSymMatrix& a) {
    double s = 0.0;
    for (double v : a.AsVectorConst())
        s = std::max(s, std::fabs(v));
    return s;
}

std::vector<double> Full(const AkSymMatrix& a) {
    const int n = a.GetNRows();
    std::vector<double> f(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            f[static_cast<std::size_t>(i) * n + j] = a.GetElem(i, j);
    return f;
}

// Largest |(A B)(i, j) - I(i, j)| over every third row i and all columns j, both in keep (all
// when keep is empty), both matrices symmetric.
double DistanceFromIdentity(const AkSymMatrix& a, const AkSymMatrix& b, const std::vector<int>& keep) {
    const int n = a.GetNRows();
    std::vector<int> idx = keep;
    if (idx.empty())
        for (int i = 0; i < n; ++i)
            idx.push_back(i);
    const std::vector<double> fa = Full(a), fb = Full(b);
    double d = 0.0;
    for (std::size_t ii = 0; ii < idx.size(); ii += 3) {
        const int i = idx[ii];
        for (int j : idx) {
            double s = 0.0;
            for (int k : idx)
                s += fa[static_cast<std::size_t>(i) * n + k] * fb[static_cast<std::size_t>(k) * n + j];
            d = std::max(d, std::fabs(s - (i == j ? 1.0 : 0.0)));
        }
    }
    return d;
}

// X'X of an integer design of n columns in which the columns in dependent are sums of two
// earlier columns or copies of one, and the columns in zero are zero: every element of X'X is
// an exact integer, so the dependencies are exact.
AkSymMatrix DependentCrossProduct(int n, const std::set<int>& dependent, const std::set<int>& zero) {
    const int rows = n + 40;
    std::mt19937_64 gen(4711u + static_cast<unsigned>(n));
    std::uniform_int_distribution<int> v(-3, 3);
    std::vector<std::vector<double>> x(static_cast<std::size_t>(rows), std::vector<double>(static_cast<std::size_t>(n)));
    for (int j = 0; j < n; ++j) {
        for (int r = 0; r < rows; ++r) {
            double& e = x[static_cast<std::size_t>(r)][static_cast<std::size_t>(j)];
            if (zero.count(j) != 0)
                e = 0.0;
            else if (dependent.count(j) != 0)
                e = x[static_cast<std::size_t>(r)][static_cast<std::size_t>(j / 2)] +
                    (j % 2 == 0 ? x[static_cast<std::size_t>(r)][static_cast<std::size_t>(j - 1)] : 0.0);
            else
                e = v(gen);
        }
    }
    AkSymMatrix a(n, true);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            double s = 0.0;
            for (int r = 0; r < rows; ++r)
                s += x[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)] *
                     x[static_cast<std::size_t>(r)][static_cast<std::size_t>(j)];
            a.SetElem(i, j, s);
        }
    return a;
}

TEST(AkSymMatrixCholBlocked, FactorAndInverseOfWellConditionedMatricesAtOrdersBothSidesOfTheBlocking) {
    const int small = 150;
    for (int n : {150, 260, 400}) {
        SCOPED_TRACE("order " + std::to_string(n));
        const AkSymMatrix a = Spd(n, 99u);
        std::vector<double> ref;
        a.GetDiagonal(ref);
        AkSymMatrix l = a;
        ASSERT_EQ(l.LTChol(ref, 1e-12, true), 0);

        // The leading block, factored row by row, is the leading block of the factor.
        AkSymMatrix lead = Leading(a, small);
        std::vector<double> leadRef(ref.begin(), ref.begin() + small);
        ASSERT_EQ(lead.LTChol(leadRef, 1e-12, true), 0);
        const double scale = LargestElement(lead);
        for (int i = 0; i < small; ++i)
            for (int j = 0; j <= i; ++j)
                ASSERT_NEAR(l.GetElem(i, j), lead.GetElem(i, j), 1e-12 * scale) << i << "," << j;

        // L L' gives back the matrix (a few units of rounding per element of the sums).
        double worst = 0.0;
        for (int i = 0; i < n; i += 7)
            for (int j = 0; j <= i; ++j) {
                double s = 0.0;
                for (int k = 0; k <= j; ++k)
                    s += l.GetElem(i, k) * l.GetElem(j, k);
                worst = std::max(worst, std::fabs(s - a.GetElem(i, j)));
            }
        EXPECT_LT(worst, 1e-12 * LargestElement(a));

        // The inverse through the factor: A A^-1 = I; the condition number is below 3, so
        // the error is a few units of rounding times the order.
        AkSymMatrix inv(n, true);
        ASSERT_EQ(a.CholInverse(ref, 1e-12, inv), n);
        EXPECT_LT(DistanceFromIdentity(a, inv, {}), 1e-13);

        // The same inverse in two steps: the factor's inverse, then L'L of it.
        AkSymMatrix steps = l;
        double det[2] = {0.0, 0.0};
        EXPECT_EQ(steps.LTDetInverse(det, 11), 0);
        steps.LTLTransL();
        EXPECT_LT(DistanceFromIdentity(a, steps, {}), 1e-13);
    }
}

TEST(AkSymMatrixCholBlocked, ExactDependenciesAreFoundAtEveryOrder) {
    for (int n : {150, 260, 400}) {
        SCOPED_TRACE("order " + std::to_string(n));
        // Dependent columns at the start and end of panels and inside them, a zero column,
        // and the last column.
        std::set<int> dependent{31, 32, 33, 64, 97, 128, 149};
        std::set<int> zero{5, 140};
        for (int j : {160, 161, 191, 192, 255, 258})
            if (j < n)
                dependent.insert(j);
        for (int j : {300, 333, 384, 399})
            if (j < n)
                (j == 333 ? zero : dependent).insert(j);
        const AkSymMatrix a = DependentCrossProduct(n, dependent, zero);
        std::vector<double> ref;
        a.GetDiagonal(ref);
        for (double& r : ref)
            r = std::max(r, 1.0); // a zero column's pivot is refused against a positive reference
        const int redundant = static_cast<int>(dependent.size() + zero.size());

        AkSymMatrix l = a;
        AkBitSet kept(n);
        EXPECT_EQ(l.LTChol(ref, 1e-10, kept, true), redundant);
        std::vector<int> keep;
        for (int j = 0; j < n; ++j) {
            const bool expectKept = dependent.count(j) == 0 && zero.count(j) == 0;
            EXPECT_EQ(kept.IsIn(j), expectKept) << "column " << j;
            if (expectKept)
                keep.push_back(j);
            else
                EXPECT_EQ(l.GetElem(j, j), 0.0) << "column " << j;
        }

        // The inverse of the rest, with the redundant rows and columns zero.
        AkSymMatrix inv(n, true);
        AkBitSet invKept(n);
        ASSERT_EQ(a.CholInverse(ref, 1e-10, inv, invKept), n - redundant);
        for (int j = 0; j < n; ++j) {
            if (invKept.IsIn(j))
                continue;
            for (int k = 0; k < n; ++k)
                ASSERT_EQ(inv.GetElem(j, k), 0.0) << j << "," << k;
        }
        // X'X of small integers with n + 40 rows: the kept part is well enough conditioned
        // for a relative error of 1e-9.
        EXPECT_LT(DistanceFromIdentity(a, inv, keep), 1e-9);
    }
}

}  // namespace ak_sym_matrix_chol_blocked_test
