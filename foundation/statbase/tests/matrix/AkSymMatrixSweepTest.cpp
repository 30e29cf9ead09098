#include "statbase/matrix/AkSymMatrix.h"

#include "MatrixGolden.h"
#include "MatrixTestSupport.h"
#include "statbase/matrix/AkBitSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace ak_sym_matrix_sweep_test {

using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;

using SweepFn = std::function<bool(AkSymMatrix&, int, double, const std::vector<double>&, AkBitSet&, bool)>;
using matrixtest::RandomSpd;
using matrixtest::Sym;

// The three forms of the single-pivot sweep.
std::vector<std::pair<const char*, SweepFn>> SweepForms() {
    return {
        {"raw", [](AkSymMatrix& m, int k, double tol, const std::vector<double>& ref, AkBitSet& s, bool c) {
             return m.Sweep(k, tol, ref.data(), s, c);
         }},
        {"vector", [](AkSymMatrix& m, int k, double tol, const std::vector<double>& ref, AkBitSet& s, bool c) {
             return m.Sweep(k, tol, ref, s, c);
         }},
        {"plain", [](AkSymMatrix& m, int k, double tol, const std::vector<double>& ref, AkBitSet& s, bool c) {
             return m.SweepOrig(k, tol, ref, s, c);
         }},
    };
}

TEST(AkSymMatrixSweep, SweepAndSweepBackOfATwoByTwo) {
    for (const auto& [name, sweep] : SweepForms()) {
        SCOPED_TRACE(name);
        AkSymMatrix m = Sym({{4, 2}, {2, 3}});
        AkBitSet swept(2);
        const std::vector<double> ref{4, 3};
        ASSERT_TRUE(sweep(m, 0, 1e-8, ref, swept, true));
        EXPECT_DOUBLE_EQ(m.GetElem(0, 0), -0.25);
        EXPECT_DOUBLE_EQ(m.GetElem(1, 0), 0.5);
        EXPECT_DOUBLE_EQ(m.GetElem(1, 1), 2.0);
        EXPECT_TRUE(swept.IsIn(0));
        ASSERT_TRUE(sweep(m, 0, 1e-8, ref, swept, true));
        EXPECT_DOUBLE_EQ(m.GetElem(0, 0), 4.0);
        EXPECT_DOUBLE_EQ(m.GetElem(1, 0), 2.0);
        EXPECT_DOUBLE_EQ(m.GetElem(1, 1), 3.0);
        EXPECT_FALSE(swept.IsIn(0));
    }
}

TEST(AkSymMatrixSweep, PivotTestRefusesEqualityAndNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [name, sweep] : SweepForms()) {
        SCOPED_TRACE(name);
        AkSymMatrix m = Sym({{4, 2}, {2, 3}});
        AkBitSet swept(2);
        EXPECT_FALSE(sweep(m, 0, 1.0, {4, 3}, swept, true)); // 4 <= 4 * 1
        EXPECT_DOUBLE_EQ(m.GetElem(0, 0), 4.0);
        EXPECT_FALSE(swept.IsIn(0));
        EXPECT_TRUE(sweep(m, 0, 1.0, {3.999, 3}, swept, true));

        AkSymMatrix z = Sym({{nan, 0}, {0, 1}});
        AkBitSet s2(2);
        EXPECT_FALSE(sweep(z, 0, 1e-8, {1, 1}, s2, true));
        EXPECT_FALSE(s2.IsIn(0));
    }
}

TEST(AkSymMatrixSweep, NearCollinearPivotIsRefusedThoughItsOwnTestPasses) {
    // After sweeping pivot 0 of [[1, .9], [.9, 1]], pivot 1 is 0.19 > tol * ref[1] = 0.1, but
    // (S00 - S01^2 / 0.19) * tol * ref[0] = (-1 - 0.81/0.19) * 0.1 * 5 <= -1.
    for (const auto& [name, sweep] : SweepForms()) {
        SCOPED_TRACE(name);
        AkSymMatrix m = Sym({{1, 0.9}, {0.9, 1}});
        AkBitSet swept(2);
        const std::vector<double> ref{5, 1};
        ASSERT_TRUE(sweep(m, 0, 0.1, ref, swept, true));
        const AkSymMatrix before = m;
        EXPECT_FALSE(sweep(m, 1, 0.1, ref, swept, true));
        EXPECT_EQ(m.AsVectorConst(), before.AsVectorConst());
        EXPECT_FALSE(swept.IsIn(1));
        // The test is made whether or not the arguments are checked.
        EXPECT_FALSE(sweep(m, 1, 0.1, ref, swept, false));
        // With a smaller reference for the swept row the pivot is taken.
        EXPECT_TRUE(sweep(m, 1, 0.1, {1, 1}, swept, true));
        EXPECT_TRUE(swept.IsIn(1));
    }
}

TEST(AkSymMatrixSweep, CheckedArgumentsAreRefused) {
    for (const auto& [name, sweep] : SweepForms()) {
        SCOPED_TRACE(name);
        struct Case {
            int k;
            double tol;
            std::vector<double> ref;
            int bits;
        };
        const std::vector<Case> cases{
            {-1, 1e-8, {4, 3}, 2}, {2, 1e-8, {4, 3}, 2}, {0, 0.0, {4, 3}, 2},
            {0, -1.0, {4, 3}, 2},  {0, 1e-8, {4, -3}, 2}, {0, 1e-8, {4, 3}, 1},
        };
        for (const Case& c : cases) {
            AkSymMatrix m = Sym({{4, 2}, {2, 3}});
            AkBitSet swept(c.bits);
            EXPECT_FALSE(sweep(m, c.k, c.tol, c.ref, swept, true)) << c.k << " " << c.tol;
            EXPECT_DOUBLE_EQ(m.GetElem(0, 0), 4.0);
        }
        // Unchecked, a zero tolerance lets a positive pivot through.
        AkSymMatrix m = Sym({{4, 2}, {2, 3}});
        AkBitSet swept(2);
        EXPECT_TRUE(sweep(m, 0, 0.0, {4, 3}, swept, false));
        EXPECT_DOUBLE_EQ(m.GetElem(0, 0), -0.25);
    }
    // The vector forms also refuse a short reference when checking.
    AkSymMatrix m = Sym({{4, 2}, {2, 3}});
    AkBitSet swept(2);
    EXPECT_FALSE(m.Sweep(0, 1e-8, std::vector<double>{4}, swept, true));
    EXPECT_FALSE(m.SweepOrig(0, 1e-8, std::vector<double>{4}, swept, true));
}

TEST(AkSymMatrixSweep, UnrolledSweepAgreesWithThePlainLoop) {
    // Orders and pivots that put groups of four rows before and after the pivot, and tails.
    for (int n : {1, 2, 5, 9, 14}) {
        AkSymMatrix a = RandomSpd(n, 7u + static_cast<unsigned>(n), n);
        AkSymMatrix b = a;
        std::vector<double> ref;
        a.GetDiagonal(ref);
        AkBitSet sa(n), sb(n);
        std::vector<int> order;
        for (int k = n - 1; k >= 0; k -= 2)
            order.push_back(k);
        for (int k = 0; k < n; k += 3)
            order.push_back(k); // some swept back
        for (int k : order) {
            ASSERT_EQ(a.Sweep(k, 1e-10, ref, sa, true), b.SweepOrig(k, 1e-10, ref, sb, true)) << n << " " << k;
            for (std::size_t p = 0; p < a.AsVectorConst().size(); ++p)
                ASSERT_NEAR(a.AsVectorConst()[p], b.AsVectorConst()[p], 1e-12 * (1.0 + std::fabs(b.AsVectorConst()[p])))
                    << n << " " << k << " " << p;
        }
        EXPECT_EQ(sa, sb);
    }
}

TEST(AkSymMatrixSweep, NullReferenceJudgesAgainstTheDiagonalAsItIs) {
    // A null reference is the diagonal before the sweep: the same decisions and the same bits
    // as a copy of it, through pivots swept in and back, and a pivot of no size refused (row 6
    // is all zero).
    const int n = 7;
    AkSymMatrix a = RandomSpd(n, 31u, n);
    for (int j = 0; j < n; ++j)
        a.AsVector()[AkSymMatrix::PackedIndex(std::max(j, n - 1), std::min(j, n - 1))] = 0.0;
    AkSymMatrix b = a;
    AkBitSet sa(n), sb(n);
    for (int k : {0, 1, 6, 5, 2, 0, 3, 4, 1, 2, 6}) {
        std::vector<double> diagonal;
        b.GetDiagonal(diagonal);
        const bool byNull = a.Sweep(k, 1e-10, nullptr, sa, false);
        ASSERT_EQ(byNull, b.Sweep(k, 1e-10, diagonal.data(), sb, false)) << k;
        EXPECT_EQ(byNull, k != 6) << k;
        ASSERT_EQ(sa, sb) << k;
        ASSERT_EQ(a.AsVectorConst(), b.AsVectorConst()) << k;
    }
}

TEST(AkSymMatrixSweep, LeadingBlockEvolvesAsTheBlockSweptAlone) {
    // The leading block of order 4 of an order-7 matrix, swept in and back on its own pivots,
    // equals bit for bit the block swept as a matrix of its own; the rest is not touched.
    const int n = 7, order = 4;
    AkSymMatrix whole = RandomSpd(n, 57u, n);
    AkSymMatrix block(order, true);
    for (int i = 0; i < order; ++i)
        for (int j = 0; j <= i; ++j)
            block.AsVector()[AkSymMatrix::PackedIndex(i, j)] = whole.GetElem(i, j);
    const std::vector<double> rest(whole.AsVectorConst().begin() + static_cast<long>(AkSymMatrix::PackedSize(order)),
                                   whole.AsVectorConst().end());
    AkBitSet sw(n), sb(order);
    std::vector<double> scratch(2 * order);
    for (int k : {2, 0, 3, 2, 1, 0}) {
        ASSERT_TRUE(whole.SweepLeading(k, order, 1e-10, nullptr, sw, true, k % 2 == 0 ? scratch.data() : nullptr));
        ASSERT_TRUE(block.Sweep(k, 1e-10, nullptr, sb, false));
        for (std::size_t p = 0; p < AkSymMatrix::PackedSize(order); ++p)
            ASSERT_EQ(whole.AsVectorConst()[p], block.AsVectorConst()[p]) << k << " " << p;
        for (int i = 0; i < order; ++i)
            ASSERT_EQ(sw.IsIn(i), sb.IsIn(i)) << k;
    }
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(),
                           whole.AsVectorConst().begin() + static_cast<long>(AkSymMatrix::PackedSize(order))));

    // Without the tests a pivot of no size is swept anyway (a caller replaying sweeps made
    // before); with them it is refused. Bad arguments change nothing.
    AkSymMatrix zero = Sym({{0, 0}, {0, 1}});
    AkBitSet flags(2);
    EXPECT_FALSE(zero.SweepLeading(0, 2, 1e-10, nullptr, flags, true));
    EXPECT_FALSE(flags.IsIn(0));
    const AkSymMatrix before = whole;
    AkBitSet few(3);
    EXPECT_FALSE(whole.SweepLeading(4, order, 1e-10, nullptr, sw, true));
    EXPECT_FALSE(whole.SweepLeading(0, n + 1, 1e-10, nullptr, sw, true));
    EXPECT_FALSE(whole.SweepLeading(0, order, 1e-10, nullptr, few, true));
    EXPECT_EQ(whole.AsVectorConst(), before.AsVectorConst());
    AkSymMatrix one = Sym({{2, 1}, {1, 3}});
    AkBitSet oneFlags(2);
    ASSERT_TRUE(one.SweepLeading(0, 1, 1e-10, nullptr, oneFlags, false));
    EXPECT_EQ(one.GetElem(0, 0), -0.5);
    EXPECT_EQ(one.GetElem(1, 0), 1.0); // outside the block
    EXPECT_TRUE(oneFlags.IsIn(0));
}

TEST(AkSymMatrixSweep, FullSweepGivesTheNegatedInverse) {
    const int n = 6;
    AkSymMatrix a = RandomSpd(n, 99u, n);
    AkSymMatrix swept = a;
    std::vector<double> ref;
    a.GetDiagonal(ref);
    AkBitSet bits(n);
    for (int k = 0; k < n; ++k)
        ASSERT_TRUE(swept.Sweep(k, 1e-10, ref, bits, true));
    // A * (-swept) = I.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0.0;
            for (int k = 0; k < n; ++k)
                s -= a.GetElem(i, k) * swept.GetElem(k, j);
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12);
        }
}

// Regression by sweeping [X'X X'y; y'X y'y] of a 50 x 5 fixture whose fourth column is
// x1 + 2 x2, against R's lm.fit (tools/refgen/matrix_sweep_chol_golden.R).
TEST(AkSymMatrixSweep, RegressionBySweepingMatchesR) {
    auto g = matrixgolden::Load();
    const std::vector<double>& x = g["X"];
    const std::vector<double>& y = g["y"];
    ASSERT_EQ(x.size(), 250u);
    ASSERT_EQ(y.size(), 50u);
    const int p = 5, rows = 50;
    AkSymMatrix cp(p + 1, true);
    for (int r = 0; r < rows; ++r) {
        std::vector<double> z(x.begin() + r * p, x.begin() + r * p + p);
        z.push_back(y[static_cast<std::size_t>(r)]);
        for (int i = 0; i <= p; ++i)
            for (int j = 0; j <= i; ++j)
                cp.SetElem(i, j, cp.GetElem(i, j) + z[i] * z[j]);
    }
    const std::vector<double>& coefR = g["lmfit_coef"];
    const std::vector<double>& ginv = g["xtx_ginv"];
    const double rssR = g["lmfit_rss"].at(0);

    struct Way {
        const char* name;
        std::function<void(AkSymMatrix&, AkBitSet&)> run;
    };
    const std::vector<Way> ways{
        {"SweepOnMany",
         [&](AkSymMatrix& m, AkBitSet& s) {
             double logDet = 0.0;
             ASSERT_TRUE(m.SweepOnMany(p, 1e-8, true, s, logDet, true, nullptr));
         }},
        {"Sweep",
         [&](AkSymMatrix& m, AkBitSet& s) {
             std::vector<double> ref;
             m.GetDiagonal(ref);
             s.Resize(p + 1, false);
             for (int k = 0; k < p; ++k)
                 m.Sweep(k, 1e-8, ref, s, true);
         }},
        {"SweepOrig",
         [&](AkSymMatrix& m, AkBitSet& s) {
             std::vector<double> ref;
             m.GetDiagonal(ref);
             s.Resize(p + 1, false);
             for (int k = 0; k < p; ++k)
                 m.SweepOrig(k, 1e-8, ref, s, true);
         }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        AkSymMatrix m = cp;
        AkBitSet swept;
        w.run(m, swept);
        // The aliased column is refused; the others are swept.
        EXPECT_EQ(swept, AkBitSet(std::vector<bool>{true, true, true, false, true, false}));
        std::vector<double> coef;
        ASSERT_TRUE(m.GetRegCoeffs(coef, swept));
        ASSERT_EQ(coef.size(), 5u);
        for (int j = 0; j < p; ++j)
            EXPECT_NEAR(coef[j], coefR[j], 1e-10) << j;
        EXPECT_NEAR(m.GetElem(p, p), rssR, 1e-10 * rssR);
        // The swept block holds minus the inverse of the kept block.
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < p; ++j) {
                if (!swept.IsIn(i) || !swept.IsIn(j))
                    continue;
                const double want = ginv[i * p + j];
                EXPECT_NEAR(-m.GetElem(i, j), want, 1e-10 * (1.0 + std::fabs(want))) << i << "," << j;
            }
    }
}

TEST(AkSymMatrixSweep, SweepOnManyRaisesTheReferenceAndSumsLogPivots) {
    AkSymMatrix m = Sym({{2, 1}, {1, 8}});
    std::vector<double> ref{0.5, 8};
    AkBitSet swept;
    double logDet = 99.0;
    ASSERT_TRUE(m.SweepOnMany(2, 1e-8, true, swept, logDet, true, ref.data()));
    EXPECT_EQ(ref, (std::vector<double>{1.0, 8.0}));
    EXPECT_EQ(swept.Size(), 2);
    EXPECT_TRUE(swept.IsIn(0) && swept.IsIn(1));
    // Pivots 2 and 8 - 1/2: the log-determinant of the leading block.
    EXPECT_NEAR(logDet, std::log(15.0), 1e-14);

    AkSymMatrix m2 = Sym({{2, 1}, {1, 8}});
    AkBitSet s2;
    ASSERT_TRUE(m2.SweepOnMany(2, 1e-8, false, s2, logDet, true, nullptr));
    EXPECT_NEAR(logDet, -std::log(15.0), 1e-14);
}

TEST(AkSymMatrixSweep, SweepOnManySkipsARefusedPivotAndGoesOn) {
    // Pivot 1 is twice pivot 0: after sweeping 0 it is 0.
    AkSymMatrix m = Sym({{1, 2, 0}, {2, 4, 0}, {0, 0, 3}});
    AkBitSet swept(3);
    swept.Set(1, true); // treated as unswept
    double logDet = 0.0;
    ASSERT_TRUE(m.SweepOnMany(3, 1e-8, true, swept, logDet, true, nullptr));
    EXPECT_EQ(swept, AkBitSet(std::vector<bool>{true, false, true}));
    EXPECT_NEAR(logDet, std::log(3.0), 1e-14);
}

TEST(AkSymMatrixSweep, SweepOnManyRefusesBadArgumentsBeforeRaisingTheReference) {
    struct Case {
        int m;
        double tol;
        std::vector<double> ref;
        int bits;
    };
    const std::vector<Case> cases{{0, 1e-8, {0.5, 8}, 2}, {3, 1e-8, {0.5, 8}, 2}, {2, 0.0, {0.5, 8}, 2},
                                  {2, 1e-8, {0.5, -8}, 2}, {2, 1e-8, {0.5, 8}, 1}};
    for (const Case& c : cases) {
        AkSymMatrix m = Sym({{2, 1}, {1, 8}});
        std::vector<double> ref = c.ref;
        AkBitSet swept(c.bits);
        double logDet = 5.0;
        EXPECT_FALSE(m.SweepOnMany(c.m, c.tol, true, swept, logDet, true, ref.data())) << c.m;
        EXPECT_EQ(ref, c.ref);
        EXPECT_DOUBLE_EQ(m.GetElem(0, 0), 2.0);
    }
}

TEST(AkSymMatrixSweep, SweepOnSelectedTogglesListedPivots) {
    AkSymMatrix m = Sym({{4, 2, 1}, {2, 3, 0.5}, {1, 0.5, 2}});
    const AkSymMatrix orig = m;
    AkBitSet swept;
    ASSERT_TRUE(m.SweepOnSelected({1, 1}, 1e-8, swept, true, nullptr));
    EXPECT_EQ(swept.Size(), 3);
    EXPECT_FALSE(swept.IsIn(1));
    for (std::size_t p = 0; p < m.AsVectorConst().size(); ++p)
        EXPECT_NEAR(m.AsVectorConst()[p], orig.AsVectorConst()[p], 1e-14);

    ASSERT_TRUE(m.SweepOnSelected({2, 0}, 1e-8, swept, true, nullptr));
    EXPECT_TRUE(swept.IsIn(0) && swept.IsIn(2) && !swept.IsIn(1));
    // The swept matrix's own diagonal is negative now: a reference must be given.
    EXPECT_FALSE(m.SweepOnSelected({}, 1e-8, swept, true, nullptr));
    std::vector<double> ref{0.5, 0.5, 0.5};
    EXPECT_TRUE(m.SweepOnSelected({}, 1e-8, swept, true, ref.data()));
    EXPECT_EQ(ref, (std::vector<double>{1, 1, 1}));
    ref = {0.5, 0.5, 0.5};
    EXPECT_FALSE(m.SweepOnSelected({3}, 1e-8, swept, true, ref.data()));
    EXPECT_EQ(ref, (std::vector<double>{0.5, 0.5, 0.5}));
    AkBitSet shortSet(2);
    EXPECT_FALSE(m.SweepOnSelected({0}, 1e-8, shortSet, true, ref.data()));
}

TEST(AkSymMatrixSweep, RegressionCoefficientsReadOut) {
    AkSymMatrix m = Sym({{-0.5, 0.1, 2}, {0.1, -0.25, 3}, {2, 3, 7}});
    std::vector<double> coef;
    EXPECT_TRUE(m.GetRegCoeffs(coef, AkBitSet(std::vector<bool>{true, false})));
    EXPECT_EQ(coef, (std::vector<double>{2.0, 0.0}));
    EXPECT_FALSE(m.GetRegCoeffs(coef, AkBitSet(1)));
    AkSymMatrix one = Sym({{5}});
    coef = {1, 2};
    EXPECT_TRUE(one.GetRegCoeffs(coef, AkBitSet()));
    EXPECT_TRUE(coef.empty());
}

TEST(AkSymMatrixSweep, CheckGMGZeroesRowsMarkedByTheInverseOrTheirOwnDiagonal) {
    AkSymMatrix g = Sym({{1, 0, 0}, {0, -2, 0}, {0, 0, 3}}); // only its order is used
    const std::vector<double> gi = g.AsVectorConst();
    AkSymMatrix m = Sym({{4, 1, 1}, {1, 5, 1}, {1, 1, 0}});
    AkBitSet negative(5);
    bool all = true;
    int count = -1;
    ASSERT_TRUE(g.CheckGMG(gi, AkBitSet(std::vector<bool>{true, true, true}), m, negative, all, count));
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(all);
    EXPECT_EQ(negative, AkBitSet(std::vector<bool>{false, true, false}));
    EXPECT_DOUBLE_EQ(m.GetElem(0, 0), 4.0);
    EXPECT_DOUBLE_EQ(m.GetElem(1, 1), 0.0);
    EXPECT_DOUBLE_EQ(m.GetElem(2, 0), 0.0);
    EXPECT_DOUBLE_EQ(m.GetElem(1, 0), 0.0);

    AkSymMatrix m2 = Sym({{4, 1, 1}, {1, 5, 1}, {1, 1, 0}});
    ASSERT_TRUE(g.CheckGMG(gi, AkBitSet(std::vector<bool>{false, true, true}), m2, negative, all, count));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(all);
    EXPECT_DOUBLE_EQ(m2.GetElem(0, 0), 4.0);
}

TEST(AkSymMatrixSweep, CheckGMGRefusesAMatrixOfAnotherOrder) {
    AkSymMatrix g = Sym({{1, 0}, {0, -2}});
    AkSymMatrix m = Sym({{4}}); // one row: row 1 does not exist
    AkBitSet negative;
    bool all = false;
    int count = 7;
    EXPECT_FALSE(g.CheckGMG(g.AsVectorConst(), AkBitSet(std::vector<bool>{true, true}), m, negative, all, count));
    EXPECT_EQ(count, 7);
    EXPECT_DOUBLE_EQ(m.GetElem(0, 0), 4.0);
    EXPECT_EQ(negative.Size(), 0);
    // A packed inverse of the wrong length and a short set are refused too.
    AkSymMatrix m2 = Sym({{4, 0}, {0, 1}});
    EXPECT_FALSE(g.CheckGMG({1, 0}, AkBitSet(std::vector<bool>{true, true}), m2, negative, all, count));
    EXPECT_FALSE(g.CheckGMG(g.AsVectorConst(), AkBitSet(1), m2, negative, all, count));
}

TEST(AkSymMatrixSweep, CheckMDependentCountsDependentSelectedRows) {
    // Row 2 is row 0 + row 1 of the generating vectors, so the 3x3 Gram matrix has rank 2.
    const AkSymMatrix p = Sym({{2, 1, 3}, {1, 2, 3}, {3, 3, 6}});
    AkSymMatrix work;
    EXPECT_EQ(work.CheckMDependent(3, p.AsVectorConst(), AkBitSet(std::vector<bool>{true, true, true}), 1e-8), 1);
    EXPECT_EQ(work.GetNRows(), 3);
    EXPECT_EQ(work.CheckMDependent(3, p.AsVectorConst(), AkBitSet(std::vector<bool>{true, false, true}), 1e-8), 0);
    EXPECT_EQ(work.GetNRows(), 2);
    EXPECT_DOUBLE_EQ(work.GetElem(0, 0), std::sqrt(2.0)); // the factor stays
    EXPECT_EQ(work.CheckMDependent(3, p.AsVectorConst(), AkBitSet(3), 1e-8), 0);
    EXPECT_EQ(work.CheckMDependent(0, p.AsVectorConst(), AkBitSet(), 1e-8), 0);
    EXPECT_EQ(work.CheckMDependent(-1, p.AsVectorConst(), AkBitSet(3), 1e-8), -1);
    EXPECT_EQ(work.CheckMDependent(4, p.AsVectorConst(), AkBitSet(4), 1e-8), -1);
    EXPECT_EQ(work.CheckMDependent(3, p.AsVectorConst(), AkBitSet(2), 1e-8), -1);
}

// The cross products of records with one level of each of two crossed factors (ns and nd
// levels, indicator columns), an intercept, a covariate and a response, weighted, with 1 added
// to the diagonal of the factors' block: the shape of a mixed model's equations, whose leading
// block is I + a positive semidefinite matrix.
AkSymMatrix CrossedEquations(int ns, int nd, int records, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> s(0, ns - 1), d(0, nd - 1);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const int n = ns + nd + 3;
    AkSymMatrix m(n, true);
    std::vector<double> row(static_cast<std::size_t>(n));
    for (int r = 0; r < records; ++r) {
        std::fill(row.begin(), row.end(), 0.0);
        // Scaled as the augmented block is: the variance over the residual variance.
        row[static_cast<std::size_t>(s(rng))] = 0.4;
        row[static_cast<std::size_t>(ns + d(rng))] = 0.7;
        row[static_cast<std::size_t>(ns + nd)] = 1.0;
        row[static_cast<std::size_t>(ns + nd + 1)] = u(rng) * 10.0 - 5.0;
        row[static_cast<std::size_t>(ns + nd + 2)] = 1.0 + 4.0 * u(rng);
        EXPECT_TRUE(m.UpdateXX(row, 0.5 + u(rng)));
    }
    for (int i = 0; i < ns + nd; ++i) m.SetElem(i, i, m.GetElem(i, i) + 1.0);
    return m;
}

// The elimination leaves the trailing block, the accepted pivots and their log-determinant
// exactly as the sweep does: crossed equations (a level without records among them), the same
// with a leading row of zeros (refused), and a leading pivot that depends on an earlier one.
TEST(AkSymMatrixSweep, EliminationLeavesTheTrailingBlockOfTheSweepBitForBit) {
    struct Case {
        const char* name;
        AkSymMatrix m;
        int lead;
        int refused;  // the pivot both refuse, -1 none
    };
    std::vector<Case> cases;
    cases.push_back({"crossed", CrossedEquations(40, 17, 300, 11u), 57, -1});
    {
        AkSymMatrix m = CrossedEquations(25, 30, 120, 5u);
        m.ZeroOut(7);
        cases.push_back({"a refused pivot", m, 55, 7});
    }
    cases.push_back({"a dependent pivot", Sym({{1, 2, 0, 1}, {2, 4, 0, 2}, {0, 0, 3, 1}, {1, 2, 1, 5}}), 3, 1});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = c.m.GetNRows();
        AkSymMatrix swept = c.m;
        AkSymMatrix eliminated = c.m;
        std::vector<double> refSweep, refElim;
        c.m.GetDiagonal(refSweep);
        c.m.GetDiagonal(refElim);
        AkBitSet bySweep, byElimination;
        double logSweep = 0.0, logElim = 0.0;
        ASSERT_TRUE(swept.SweepOnMany(c.lead, 1e-12, true, bySweep, logSweep, true, refSweep.data()));
        ASSERT_TRUE(eliminated.EliminateLeading(c.lead, 1e-12, byElimination, logElim, true, refElim.data()));
        EXPECT_EQ(refElim, refSweep);
        for (int k = 0; k < c.lead; ++k) EXPECT_EQ(byElimination.IsIn(k), k != c.refused) << k;
        for (int k = 0; k < c.lead; ++k) EXPECT_EQ(bySweep.IsIn(k), k != c.refused) << k;
        EXPECT_EQ(logElim, logSweep);
        for (int i = c.lead; i < n; ++i)
            for (int j = c.lead; j <= i; ++j) EXPECT_EQ(eliminated.GetElem(i, j), swept.GetElem(i, j)) << i << "," << j;
    }
}

TEST(AkSymMatrixSweep, EliminationRefusesBadArguments) {
    AkSymMatrix m = Sym({{2, 1}, {1, 3}});
    AkBitSet kept;
    double logDet = 0.0;
    std::vector<double> ref{2, 3};
    EXPECT_FALSE(m.EliminateLeading(0, 1e-8, kept, logDet, true, ref.data()));
    EXPECT_FALSE(m.EliminateLeading(3, 1e-8, kept, logDet, true, ref.data()));
    EXPECT_FALSE(m.EliminateLeading(1, 0.0, kept, logDet, true, ref.data()));
    std::vector<double> negative{-1, 3};
    EXPECT_FALSE(m.EliminateLeading(1, 1e-8, kept, logDet, true, negative.data()));
    EXPECT_EQ(m.GetElem(1, 1), 3.0);
}

}  // namespace ak_sym_matrix_sweep_test
