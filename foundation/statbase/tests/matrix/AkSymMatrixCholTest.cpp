#include "statbase/matrix/AkSymMatrix.h"

#include "MatrixGolden.h"
#include "MatrixTestSupport.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace ak_sym_matrix_chol_test {

using AkCommon_820::AkMV;
using ReVero_820::AkBitSet;
using ReVero_820::AkDiagMatrix;
using ReVero_820::AkSymBlockDiagMatrix;
using ReVero_820::AkSymMatrix;
using matrixtest::RandomSpd;
using matrixtest::Sym;

// The lower triangle as a full matrix (the upper part zero).
std::vector<std::vector<double>> Lower(const AkSymMatrix& m) {
    const int n = m.GetNRows();
    std::vector<std::vector<double>> l(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            l[i][j] = m.GetElem(i, j);
    return l;
}

// L L' of a held factor, computed naively.
AkSymMatrix Product(const AkSymMatrix& l) {
    const int n = l.GetNRows();
    AkSymMatrix out(n, true);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            double s = 0.0;
            for (int k = 0; k <= j; ++k)
                s += l.GetElem(i, k) * l.GetElem(j, k);
            out.SetElem(i, j, s);
        }
    return out;
}

void ExpectNear(const AkSymMatrix& a, const AkSymMatrix& b, double tol) {
    ASSERT_EQ(a.GetNRows(), b.GetNRows());
    for (int i = 0; i < a.GetNRows(); ++i)
        for (int j = 0; j <= i; ++j)
            EXPECT_NEAR(a.GetElem(i, j), b.GetElem(i, j), tol * (1.0 + std::fabs(b.GetElem(i, j)))) << i << "," << j;
}

TEST(AkSymMatrixChol, SingularPivotBecomesAZeroColumn) {
    AkSymMatrix m = Sym({{4, 2}, {2, 1}});
    EXPECT_EQ(m.LTChol({4, 1}, 1e-8, true), 1);
    EXPECT_EQ(Lower(m), (std::vector<std::vector<double>>{{2, 0}, {1, 0}}));

    AkSymMatrix a = Sym({{4, 2}, {2, 1}});
    AkSymMatrix inv;
    EXPECT_EQ(a.CholInverse({4, 1}, 1e-8, inv), 1);
    EXPECT_EQ(Lower(inv), (std::vector<std::vector<double>>{{0.25, 0}, {0, 0}}));
    EXPECT_EQ(Lower(a), (std::vector<std::vector<double>>{{4, 0}, {2, 1}})); // unchanged

    AkBitSet kept(5);
    kept.Set(4, true);
    EXPECT_EQ(a.CholInverse({4, 1}, 1e-8, inv, kept), 1);
    EXPECT_EQ(kept, AkBitSet(std::vector<bool>{true, false, false, false, false}));
    double minPivot = 0.0;
    EXPECT_EQ(a.CholInverse({4, 1}, 1e-8, inv, minPivot), 1);
    EXPECT_EQ(minPivot, 0.0);
}

TEST(AkSymMatrixChol, PivotAtTheThresholdAndNaNAreRefused) {
    // Pivot 0 is 1 against the threshold 1 * 1: refused, so row 1 keeps its own 3.
    AkSymMatrix m = Sym({{1, 1}, {1, 3}});
    AkBitSet kept;
    EXPECT_EQ(m.LTChol({1, 2}, 1.0, kept, true), 1);
    EXPECT_EQ(kept, AkBitSet(std::vector<bool>{false, true}));
    EXPECT_EQ(Lower(m), (std::vector<std::vector<double>>{{0, 0}, {0, std::sqrt(3.0)}}));

    // Row 1's pivot is 3 - 1 = 2 against the threshold 2 * 1.
    AkSymMatrix t = Sym({{1, 1}, {1, 3}});
    AkBitSet k2;
    EXPECT_EQ(t.LTChol({0.5, 2}, 1.0, k2, true), 1);
    EXPECT_TRUE(k2.IsIn(0));
    EXPECT_FALSE(k2.IsIn(1));
    EXPECT_EQ(t.GetElem(1, 1), 0.0);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    AkSymMatrix z = Sym({{nan, 0}, {0, 4}});
    EXPECT_EQ(z.LTChol({1, 1}, 1e-8, false), 1);
    EXPECT_EQ(z.GetElem(0, 0), 0.0);
    EXPECT_EQ(z.GetElem(1, 1), 2.0);
}

TEST(AkSymMatrixChol, CheckedArgumentsAndNegativeTolerance) {
    AkSymMatrix m = Sym({{4, 2}, {2, 1}});
    const AkSymMatrix orig = m;
    EXPECT_EQ(m.LTChol({4, 1}, -0.1, true), -1);
    EXPECT_EQ(m.LTChol({4, -1}, 1e-8, true), -1);
    EXPECT_EQ(m.LTChol({4}, 1e-8, true), -1); // a reference shorter than the matrix
    AkBitSet kept(3);
    kept.Set(0, true);
    EXPECT_EQ(m.LTChol({4, -1}, 1e-8, kept, true), -1);
    EXPECT_TRUE(kept.IsIn(0)); // nothing changed
    EXPECT_EQ(m.AsVectorConst(), orig.AsVectorConst());
    // Unchecked, every pivot above the negative threshold is accepted, zero included.
    EXPECT_EQ(m.LTChol({4, 1}, -0.1, false), 0);
    EXPECT_EQ(Lower(m), (std::vector<std::vector<double>>{{2, 0}, {1, 0}}));
}

TEST(AkSymMatrixChol, FactorReproducesTheMatrix) {
    for (int n : {1, 3, 8, 17}) {
        AkSymMatrix a = RandomSpd(n, 3u + static_cast<unsigned>(n), 0.5 * n);
        AkSymMatrix l = a;
        std::vector<double> ref;
        a.GetDiagonal(ref);
        EXPECT_EQ(l.LTChol(ref, 1e-10, true), 0);
        ExpectNear(Product(l), a, 1e-13);
        AkSymMatrix back = l;
        back.LTLLTrans();
        ExpectNear(back, a, 1e-13);
    }
}

TEST(AkSymMatrixChol, InverseTimesMatrixIsTheIdentity) {
    for (int n : {1, 4, 11}) {
        AkSymMatrix a = RandomSpd(n, 40u + static_cast<unsigned>(n), 0.5 * n);
        std::vector<double> ref;
        a.GetDiagonal(ref);
        AkSymMatrix inv;
        ASSERT_EQ(a.CholInverse(ref, 1e-10, inv), n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                double s = 0.0;
                for (int k = 0; k < n; ++k)
                    s += a.GetElem(i, k) * inv.GetElem(k, j);
                EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12);
            }
        AkSymMatrix viaFactor = a;
        viaFactor.LTChol(ref, 1e-10, false);
        EXPECT_TRUE(viaFactor.LTInverse());
        ExpectNear(viaFactor, inv, 1e-14);
    }
}

// The generalized inverse and rank of X'X for the 50 x 5 fixture with an aliased column,
// against R's qr(X)$rank and solve() of the kept block embedded in zeros.
TEST(AkSymMatrixChol, GeneralizedInverseAndRankMatchR) {
    auto g = matrixgolden::Load();
    const std::vector<double>& x = g["X"];
    ASSERT_EQ(x.size(), 250u);
    const int p = 5;
    AkSymMatrix xtx(p, true);
    for (int r = 0; r < 50; ++r)
        for (int i = 0; i < p; ++i)
            for (int j = 0; j <= i; ++j)
                xtx.SetElem(i, j, xtx.GetElem(i, j) + x[r * p + i] * x[r * p + j]);
    std::vector<double> ref;
    xtx.GetDiagonal(ref);
    AkSymMatrix inv;
    AkBitSet kept;
    const int rank = xtx.CholInverse(ref, 1e-8, inv, kept);
    EXPECT_EQ(rank, static_cast<int>(g["qr_rank"].at(0)));
    EXPECT_EQ(kept, AkBitSet(std::vector<bool>{true, true, true, false, true}));
    const std::vector<double>& want = g["xtx_ginv"];
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j)
            EXPECT_NEAR(inv.GetElem(i, j), want[i * p + j], 1e-10 * (1.0 + std::fabs(want[i * p + j]))) << i << "," << j;
}

TEST(AkSymMatrixChol, DeterminantOfTheFactorAndOfTheMatrix) {
    double det[2] = {-1, -1};
    AkSymMatrix l = Sym({{2, 0}, {0, 30}});
    EXPECT_EQ(l.LTDetInverse(det, 1), 0);
    EXPECT_DOUBLE_EQ(det[0], 6.0);
    EXPECT_DOUBLE_EQ(det[1], 1.0);
    AkSymMatrix small = Sym({{0.5, 0}, {0, 0.25}});
    small.LTDetInverse(det, 1);
    EXPECT_DOUBLE_EQ(det[0], 1.25);
    EXPECT_DOUBLE_EQ(det[1], -1.0);
    // A zero pivot: (0, 0), and the answer counts it; job 10 leaves det alone.
    AkSymMatrix z = Sym({{2, 0}, {1, 0}});
    EXPECT_EQ(z.LTDetInverse(det, 11), 1);
    EXPECT_EQ(det[0], 0.0);
    EXPECT_EQ(det[1], 0.0);
    det[0] = 7;
    AkSymMatrix f = Sym({{2, 0}, {0, 4}});
    f.LTDetInverse(det, 10);
    EXPECT_EQ(det[0], 7.0);
    EXPECT_DOUBLE_EQ(f.GetElem(1, 1), 0.25);

    AkSymMatrix a = Sym({{4, 2}, {2, 3}});
    ASSERT_TRUE(a.ComputeDeterminant(1e-8, det));
    EXPECT_NEAR(det[0], 8.0, 1e-14);
    EXPECT_EQ(det[1], 0.0);
    EXPECT_EQ(Lower(a), (std::vector<std::vector<double>>{{4, 0}, {2, 3}}));
    // 1e6 * 3e7 * 2e-3 = 6e10.
    AkSymMatrix big = Sym({{1e6, 0, 0}, {0, 3e7, 0}, {0, 0, 2e-3}});
    ASSERT_TRUE(big.ComputeDeterminant(1e-12, det));
    EXPECT_NEAR(det[0], 6.0, 1e-12);
    EXPECT_EQ(det[1], 10.0);
    AkSymMatrix sing = Sym({{4, 2}, {2, 1}});
    ASSERT_TRUE(sing.ComputeDeterminant(1e-8, det));
    EXPECT_EQ(det[0], 0.0);
    EXPECT_FALSE(AkSymMatrix().ComputeDeterminant(1e-8, det));
    EXPECT_FALSE(a.ComputeDeterminant(-1.0, det));
}

TEST(AkSymMatrixChol, InverseOfTheFactorFollowsTheColumnAlgorithm) {
    // L = [[2, 0, 0], [1, 0, 0], [4, 3, 5]]: row 1 is redundant.
    AkSymMatrix l = Sym({{2, 1, 4}, {1, 0, 3}, {4, 3, 5}});
    double det[2];
    EXPECT_EQ(l.LTDetInverse(det, 10), 1);
    // The kept rows 0 and 2 invert [[2, 0], [4, 5]]; row and column 1 are zero.
    EXPECT_DOUBLE_EQ(l.GetElem(0, 0), 0.5);
    EXPECT_DOUBLE_EQ(l.GetElem(2, 2), 0.2);
    EXPECT_DOUBLE_EQ(l.GetElem(2, 0), -0.4);
    EXPECT_EQ(l.GetElem(1, 0), 0.0);
    EXPECT_EQ(l.GetElem(1, 1), 0.0);
    EXPECT_EQ(l.GetElem(2, 1), 0.0);
}

TEST(AkSymMatrixChol, LTransLAndLLTransOfAFactor) {
    AkSymMatrix l = Sym({{2, 1, 4}, {1, 3, 5}, {4, 5, 6}}); // L = [[2,0,0],[1,3,0],[4,5,6]]
    AkSymMatrix ltl = l;
    ltl.LTLTransL();
    // L'L: (0,0) = 4+1+16, (1,0) = 3+20, (1,1) = 9+25, (2,0) = 24, (2,1) = 30, (2,2) = 36.
    EXPECT_EQ(Lower(ltl), (std::vector<std::vector<double>>{{21, 0, 0}, {23, 34, 0}, {24, 30, 36}}));
    AkSymMatrix llt = l;
    llt.LTLLTrans();
    EXPECT_EQ(Lower(llt), (std::vector<std::vector<double>>{{4, 0, 0}, {2, 10, 0}, {8, 19, 77}}));
}

TEST(AkSymMatrixChol, NonRedundantRowScan) {
    AkSymMatrix id = Sym({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    std::vector<int> rows{9, 9};
    EXPECT_EQ(id.CholIndNonRed(2, 1e-8, rows), 2);
    EXPECT_EQ(rows, (std::vector<int>{0, 1}));
    EXPECT_EQ(id.CholIndNonRed(0, 1e-8, rows), 3);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2}));
    AkSymMatrix dep = Sym({{2, 1, 3}, {1, 2, 3}, {3, 3, 6}});
    const AkSymMatrix orig = dep;
    EXPECT_EQ(dep.CholIndNonRed(5, 1e-8, rows), 2);
    EXPECT_EQ(rows, (std::vector<int>{0, 1}));
    EXPECT_EQ(dep.AsVectorConst(), orig.AsVectorConst());
    EXPECT_EQ(dep.CholIndNonRed(3, -1.0, rows), 0);
    EXPECT_TRUE(rows.empty());
}

TEST(AkSymMatrixChol, SolveAndSubstitute) {
    // [[4, 2], [2, 3]] x = (8, 7) gives x = (1.25, 1.5).
    AkSymMatrix a = Sym({{4, 2}, {2, 3}});
    std::vector<double> x{9, 9, 9};
    EXPECT_EQ(a.LTSolve({8, 7}, 0.0, x), -1);
    EXPECT_EQ(x, (std::vector<double>{9, 9, 9}));
    EXPECT_EQ(Lower(a), (std::vector<std::vector<double>>{{4, 0}, {2, 3}}));
    EXPECT_EQ(a.LTSolve({8}, 1e-8, x), -1);
    EXPECT_EQ(a.LTSolve({8, 7}, 1e-8, x), 0);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[0], 1.25, 1e-15);
    EXPECT_NEAR(x[1], 1.5, 1e-15);
    EXPECT_DOUBLE_EQ(a.GetElem(0, 0), 2.0); // the factor stays

    std::vector<double> y;
    EXPECT_EQ(a.LTSubstitute({8, 7}, y), 0);
    EXPECT_NEAR(y[0], 1.25, 1e-15);
    EXPECT_EQ(a.LTSubstitute({8}, y), -1);

    // A redundant pivot gives a zero component in both passes.
    AkSymMatrix s = Sym({{4, 2}, {2, 1}});
    EXPECT_EQ(s.LTSolve({4, 2}, 1e-8, x), 1);
    EXPECT_NEAR(x[0], 1.0, 1e-15);
    EXPECT_EQ(x[1], 0.0);
}

TEST(AkSymMatrixChol, TriangularSolvesWithAZeroPivot) {
    AkSymMatrix l = Sym({{2, 1, 4}, {1, 0, 3}, {4, 3, 5}}); // L = [[2,0,0],[1,0,0],[4,3,5]]
    std::vector<double> x;
    ASSERT_TRUE(l.TSolveSubst({2, 7, 19}, x, false));
    // x0 = 1; x1 has a zero pivot: 0; x2 = (19 - 4) / 5 = 3.
    EXPECT_EQ(x, (std::vector<double>{1, 0, 3}));
    ASSERT_TRUE(l.TSolveSubst({14, 9, 10}, x, true));
    // L' x = b: x2 = 2; x1 = 0; x0 = (14 - 1*0 - 4*2) / 2 = 3.
    EXPECT_EQ(x, (std::vector<double>{3, 0, 2}));
    EXPECT_FALSE(l.TSolveSubst({1, 2}, x, true));
}

TEST(AkSymMatrixChol, RankOneUpdateKeepsThePositiveDiagonal) {
    for (unsigned seed : {1u, 2u, 3u}) {
        const int n = 6;
        AkSymMatrix a = RandomSpd(n, seed, 0.5 * n);
        AkSymMatrix l = a;
        std::vector<double> ref;
        a.GetDiagonal(ref);
        ASSERT_EQ(l.LTChol(ref, 1e-10, false), 0);
        std::mt19937 gen(seed + 100);
        std::uniform_real_distribution<double> u(-3.0, 3.0);
        std::vector<double> v(n);
        for (double& e : v)
            e = u(gen);
        v[0] = -10.0; // larger than L(0,0) and negative: the rotation's r comes out negative
        std::vector<double> c(n), s(n);
        ASSERT_TRUE(l.LTCholUpdateR1(v, c, s));
        AkSymMatrix want = a;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j)
                want.SetElem(i, j, want.GetElem(i, j) + v[i] * v[j]);
        ExpectNear(Product(l), want, 1e-12);
        for (int i = 0; i < n; ++i)
            EXPECT_GT(l.GetElem(i, i), 0.0) << i;

        // The downdate takes v back out.
        std::vector<double> c2(n), s2(n);
        ASSERT_TRUE(l.LTCholDowndate(v, c2, s2, false));
        ExpectNear(Product(l), a, 1e-10);
    }
    AkSymMatrix l = Sym({{1}});
    std::vector<double> c(2), s(1);
    EXPECT_FALSE(l.LTCholUpdateR1({1}, c, s));
}

TEST(AkSymMatrixChol, DowndateThatCannotProceedChangesNothing) {
    AkSymMatrix l = Sym({{1}});
    std::vector<double> c{5}, s{5};
    EXPECT_FALSE(l.LTCholDowndate({2}, c, s, false));
    EXPECT_EQ(l.GetElem(0, 0), 1.0);
    EXPECT_EQ(c[0], 5.0);
    EXPECT_EQ(s[0], 5.0);
    // With scaling: f = 2 / 0.9 and the factor becomes sqrt(f^2 - 4).
    ASSERT_TRUE(l.LTCholDowndate({2}, c, s, true));
    const double f = 2.0 / 0.9;
    EXPECT_NEAR(l.GetElem(0, 0), std::sqrt(f * f - 4.0), 1e-14);

    // A factor with a non-positive later diagonal element is repaired only when the
    // downdate goes ahead.
    AkSymMatrix bad = Sym({{2, 1}, {1, -1}});
    const AkSymMatrix before = bad;
    std::vector<double> c2(2), s2(2);
    EXPECT_FALSE(bad.LTCholDowndate({10, 10}, c2, s2, false));
    EXPECT_EQ(bad.AsVectorConst(), before.AsVectorConst());
    AkSymMatrix neg = Sym({{-1}});
    EXPECT_FALSE(neg.LTCholDowndate({0.1}, c, s, true));
    EXPECT_FALSE(AkSymMatrix().LTCholDowndate({}, c, s, true));
}

TEST(AkSymMatrixChol, CholInverseRefusesOtherKindsOfTarget) {
    AkSymMatrix a = Sym({{4, 2}, {2, 3}});
    AkDiagMatrix d(std::vector<double>{7, 7});
    AkSymBlockDiagMatrix b;
    b.AddBlock(std::vector<double>{7, 7});
    double minPivot = 0.0;
    EXPECT_EQ(a.CholInverse({4, 3}, 1e-8, d), -1);
    EXPECT_EQ(a.CholInverse({4, 3}, 1e-8, b, minPivot), -1);
    EXPECT_TRUE(AkMV::IsMissing(minPivot));
    EXPECT_EQ(d.AsVectorConst(), (std::vector<double>{7, 7}));
    EXPECT_EQ(b.GetElem(1, 1), 7.0);
    AkSymMatrix inv;
    EXPECT_EQ(a.CholInverse({4, 3}, 1e-8, inv, minPivot), 2);
    EXPECT_DOUBLE_EQ(minPivot, std::sqrt(2.0)); // L = [[2, 0], [1, sqrt 2]]
}

TEST(AkSymMatrixChol, OwnReferenceFormGivesTheSmallestPivot) {
    AkSymMatrix a = Sym({{4, 2}, {2, 3}});
    double minPivot = 0.0;
    EXPECT_EQ(a.LTChol(1e-8, minPivot, true), 0);
    EXPECT_DOUBLE_EQ(minPivot, std::sqrt(2.0));
    AkSymMatrix b = Sym({{4, 2}, {2, 3}});
    EXPECT_EQ(b.LTChol(-1.0, minPivot, true), -1);
    EXPECT_TRUE(AkMV::IsMissing(minPivot));
}

}  // namespace ak_sym_matrix_chol_test
