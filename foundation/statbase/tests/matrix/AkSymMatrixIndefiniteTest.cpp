// Indefinite solves against R's solve() and qr.coef() (tests/data/indefinite_golden.txt, made
// by tools/refgen/indefinite_golden.R), the positive-definite repair checked through the
// eigenvalues of the result, and the small repairs against hand calculations.

#include "MatrixGolden.h"
#include "MatrixTestSupport.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkEigenValues.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ak_sym_matrix_indefinite_test {

using AkCommon_820::AkMV;
using ReVero_820::AkBitSet;
using ReVero_820::AkEigenValues;
using ReVero_820::AkSymMatrix;
using matrixtest::Full;
using matrixtest::Rows;
using matrixtest::Sym;

const std::map<std::string, std::vector<double>>& Golden() {
    static const auto g = matrixgolden::Load("indefinite_golden.txt");
    return g;
}

AkSymMatrix SymFrom(const std::vector<double>& full, int n) {
    AkSymMatrix m(n, true);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            m.SetElem(i, j, full[static_cast<std::size_t>(i * n + j)]);
    return m;
}

void ExpectVecNear(const std::vector<double>& got, const std::vector<double>& want, double tol,
                   const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol) << what << " " << i;
}

// ---------------------------------------------------------------------------------------
// SolveIndefinite by tolerance

TEST(AkSymMatrixIndefinite, NonSingularSystemAgreesWithR) {
    const AkSymMatrix s = SymFrom(Golden().at("s"), 5);
    const AkSymMatrix before = s;
    std::vector<double> x;
    ASSERT_TRUE(s.SolveIndefinite(1e-10, Golden().at("b"), x));
    ExpectVecNear(x, Golden().at("x"), 1e-13, "x");
    EXPECT_EQ(Full(s), Full(before)) << "the matrix is not changed";
}

TEST(AkSymMatrixIndefinite, RedundantRowIsDroppedAndGetsZero) {
    const AkSymMatrix t = SymFrom(Golden().at("t"), 5);
    std::vector<double> x;
    ASSERT_TRUE(t.SolveIndefinite(1e-10, Golden().at("b"), x));
    ExpectVecNear(x, Golden().at("x_t"), 1e-12, "x");
    EXPECT_EQ(x[4], 0.0);
}

TEST(AkSymMatrixIndefinite, SmallCasesByHand) {
    // [[0, 1], [1, 0]] swaps.
    std::vector<double> x;
    ASSERT_TRUE(Sym({{0, 1}, {1, 0}}).SolveIndefinite(1e-10, {3, 5}, x));
    EXPECT_DOUBLE_EQ(x[0], 5.0);
    EXPECT_DOUBLE_EQ(x[1], 3.0);
    // [[1, 1], [1, 1]]: row 0 is kept.
    ASSERT_TRUE(Sym({{1, 1}, {1, 1}}).SolveIndefinite(1e-10, {2, 2}, x));
    EXPECT_DOUBLE_EQ(x[0], 2.0);
    EXPECT_EQ(x[1], 0.0);
    // [[1, 0, 1], [0, 0, 0], [1, 0, 1]]: the second row is zero and the third repeats the
    // first, so only row 0 is kept and the reduced system is [1] x0 = b0.
    ASSERT_TRUE(Sym({{1, 0, 1}, {0, 0, 0}, {1, 0, 1}}).SolveIndefinite(1e-10, {4, 0, 4}, x));
    EXPECT_EQ(x, (std::vector<double>{4, 0, 0}));
}

TEST(AkSymMatrixIndefinite, RefusalsLeaveTheSolutionAlone) {
    std::vector<double> x = {7, 7};
    EXPECT_FALSE(Sym({{1, 0}, {0, 1}}).SolveIndefinite(-1, {1, 1}, x));
    EXPECT_FALSE(AkSymMatrix().SolveIndefinite(1e-10, {}, x));
    EXPECT_FALSE(Sym({{0, 0}, {0, 0}}).SolveIndefinite(1e-10, {1, 1}, x)) << "no row kept";
    EXPECT_FALSE(Sym({{1, 0}, {0, 1}}).SolveIndefinite(1e-10, {1}, x)) << "b too short";
    EXPECT_EQ(x, (std::vector<double>{7, 7}));
}

// ---------------------------------------------------------------------------------------
// SolveIndefinite over a set of rows

TEST(AkSymMatrixIndefinite, SelectedRowsAgreeWithR) {
    const AkSymMatrix s = SymFrom(Golden().at("s"), 5);
    AkBitSet use(5);
    use.Set(0, true);
    use.Set(2, true);
    use.Set(3, true);
    std::vector<double> x;
    ASSERT_TRUE(s.SolveIndefinite(use, Golden().at("b"), x));
    ExpectVecNear(x, Golden().at("x_sel"), 1e-13, "x");

    // Every flag set: the whole system.
    AkBitSet all(5);
    all.SetRange(0, 4, true);
    ASSERT_TRUE(s.SolveIndefinite(all, Golden().at("b"), x));
    ExpectVecNear(x, Golden().at("x"), 1e-13, "all");
}

TEST(AkSymMatrixIndefinite, RowsBeyondTheSetAreIncluded) {
    // A set of 2 flags on an order-3 matrix: row 2 lies beyond it and takes part.
    // With flags {1, 0}: rows 0 and 2 -> [[2, 1], [1, 3]] x = (3, 4): x = (1, 1).
    const AkSymMatrix s = Sym({{2, 5, 1}, {5, 7, 6}, {1, 6, 3}});
    AkBitSet use(2);
    use.Set(0, true);
    std::vector<double> x;
    ASSERT_TRUE(s.SolveIndefinite(use, {3, 100, 4}, x));
    EXPECT_NEAR(x[0], 1.0, 1e-15);
    EXPECT_EQ(x[1], 0.0);
    EXPECT_NEAR(x[2], 1.0, 1e-15);
    // A selected row that is zero over the selected columns is left out.
    const AkSymMatrix z = Sym({{2, 0, 0}, {0, 0, 5}, {0, 5, 1}});
    AkBitSet two(3);
    two.Set(0, true);
    two.Set(1, true);
    ASSERT_TRUE(z.SolveIndefinite(two, {4, 9, 9}, x));
    EXPECT_NEAR(x[0], 2.0, 1e-15);
    EXPECT_EQ(x[1], 0.0);
    EXPECT_EQ(x[2], 0.0);
}

TEST(AkSymMatrixIndefinite, SelectedSystemRefusals) {
    std::vector<double> x = {7, 7};
    AkBitSet none(2);
    EXPECT_FALSE(Sym({{1, 0}, {0, 1}}).SolveIndefinite(none, {1, 1}, x));
    AkBitSet all(2);
    all.SetRange(0, 1, true);
    EXPECT_FALSE(Sym({{1, 1}, {1, 1}}).SolveIndefinite(all, {1, 1}, x)) << "exactly singular";
    EXPECT_EQ(x, (std::vector<double>{7, 7}));
}

// ---------------------------------------------------------------------------------------
// SolveIndefiniteGI

TEST(AkSymMatrixIndefinite, GeneralizedInverseSolutionIsTheLeastSquaresFitOverTheKeptColumns) {
    const AkSymMatrix t = SymFrom(Golden().at("t"), 5);
    std::vector<double> x;
    ASSERT_TRUE(t.SolveIndefiniteGI(1e-10, Golden().at("b"), x));
    ExpectVecNear(x, Golden().at("x_gi"), 1e-10, "x");
    // Non-singular: the solution itself.
    const AkSymMatrix s = SymFrom(Golden().at("s"), 5);
    ASSERT_TRUE(s.SolveIndefiniteGI(1e-12, Golden().at("b"), x));
    ExpectVecNear(x, Golden().at("x"), 1e-11, "non-singular");
}

TEST(AkSymMatrixIndefinite, GeneralizedInverseRefusals) {
    std::vector<double> x = {7, 7};
    const AkSymMatrix s = Sym({{1, 0}, {0, 2}});
    EXPECT_FALSE(s.SolveIndefiniteGI(0, {1, 1}, x)) << "a zero tolerance is refused by the solve";
    EXPECT_FALSE(s.SolveIndefiniteGI(-1, {1, 1}, x));
    EXPECT_FALSE(s.SolveIndefiniteGI(1e-10, {1}, x));
    EXPECT_FALSE(Sym({{0, 0}, {0, 0}}).SolveIndefiniteGI(1e-10, {1, 1}, x)) << "every pivot redundant";
    EXPECT_EQ(x, (std::vector<double>{7, 7}));
}

// ---------------------------------------------------------------------------------------
// TransformToPositiveDefinite

TEST(AkSymMatrixIndefinite, PositiveDefiniteMatrixIsLeftAlone) {
    AkSymMatrix s = Sym({{2, 0.5}, {0.5, 1}});
    bool changed = true;
    double ridge = 9;
    EXPECT_EQ(s.TransformToPositiveDefinite(1e-8, changed, ridge), 1);
    EXPECT_FALSE(changed);
    EXPECT_EQ(ridge, 0.0);
    EXPECT_EQ(Full(s), (Rows{{2, 0.5}, {0.5, 1}}));
}

TEST(AkSymMatrixIndefinite, RidgeOfATwoByTwoByHand) {
    // [[1, 2], [2, 1]]: the second pivot 1 + r - 4/(1 + r) is positive from r = 1 on, so
    // the bisection settles at 1; the diagonal is then 2, the margin 0.02, the ridge 1.02
    // and the matrix is scaled by 1/(1.02 + 1): off-diagonal 2/2.02.
    AkSymMatrix s = Sym({{1, 2}, {2, 1}});
    bool changed = false;
    double ridge = 0;
    const int count = s.TransformToPositiveDefinite(1e-10, changed, ridge);
    EXPECT_GT(count, 2);
    EXPECT_TRUE(changed);
    EXPECT_NEAR(ridge, 1.02, 1e-8);
    EXPECT_NEAR(s.GetElem(0, 0), 1.0, 1e-12);
    EXPECT_NEAR(s.GetElem(1, 1), 1.0, 1e-12);
    EXPECT_NEAR(s.GetElem(1, 0), 2.0 / 2.02, 1e-8);
}

TEST(AkSymMatrixIndefinite, RepairedCorrelationHasPositiveEigenvaluesAndUnitDiagonal) {
    // A correlation-like matrix with an impossible pattern of correlations.
    AkSymMatrix s = Sym({{1, 0.9, 0.9, -0.8},
                         {0.9, 1, -0.7, 0.6},
                         {0.9, -0.7, 1, 0.95},
                         {-0.8, 0.6, 0.95, 1}});
    bool pd = true;
    AkEigenValues before(s, 0, 0);
    ASSERT_TRUE(before.IsPDHMatrix(1e-12, pd));
    ASSERT_FALSE(pd);
    bool changed = false;
    double ridge = 0;
    EXPECT_GT(s.TransformToPositiveDefinite(1e-8, changed, ridge), 1);
    EXPECT_TRUE(changed);
    EXPECT_GT(ridge, 0.0);
    AkEigenValues after(s, 0, 0);
    std::vector<double> values;
    ASSERT_EQ(after.GetSorted(values, false), 4);
    EXPECT_GT(values[0], 0.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(s.GetElem(i, i), 1.0, 1e-14);
}

TEST(AkSymMatrixIndefinite, TransformRefusals) {
    bool changed = true;
    double ridge = 5;
    AkSymMatrix one = Sym({{-1}});
    EXPECT_EQ(one.TransformToPositiveDefinite(1e-8, changed, ridge), -1);
    EXPECT_FALSE(changed);
    EXPECT_EQ(ridge, 0.0);
    AkSymMatrix two = Sym({{1, 2}, {2, 1}});
    EXPECT_EQ(two.TransformToPositiveDefinite(0, changed, ridge), -2);
    EXPECT_EQ(two.TransformToPositiveDefinite(std::nan(""), changed, ridge), -2);
    EXPECT_EQ(Full(two), (Rows{{1, 2}, {2, 1}}));
}

TEST(AkSymMatrixIndefinite, NonFiniteInputIsRefusedInsteadOfLoopingForEver) {
    bool changed = true;
    double ridge = 5;
    AkSymMatrix nan = Sym({{1, std::nan("")}, {std::nan(""), 1}});
    EXPECT_EQ(nan.TransformToPositiveDefinite(1e-8, changed, ridge), -3);
    EXPECT_FALSE(changed);
    AkSymMatrix inf = Sym({{1, 0}, {0, -std::numeric_limits<double>::infinity()}});
    EXPECT_EQ(inf.TransformToPositiveDefinite(1e-8, changed, ridge), -3);
    EXPECT_EQ(inf.GetElem(0, 0), 1.0);
}

TEST(AkSymMatrixIndefinite, RidgeTrialsAreCapped) {
    // A tolerance that no pivot can meet (each pivot must exceed 1e9 times its reference)
    // would raise the ridge for ever: the search gives up and leaves the matrix alone.
    AkSymMatrix s = Sym({{1, 2}, {2, 1}});
    bool changed = true;
    double ridge = 5;
    EXPECT_EQ(s.TransformToPositiveDefinite(1e9, changed, ridge), -4);
    EXPECT_FALSE(changed);
    EXPECT_EQ(ridge, 0.0);
    EXPECT_EQ(Full(s), (Rows{{1, 2}, {2, 1}}));
    // A tolerance below the spacing of doubles would keep the bisection from ending.
    AkSymMatrix t = Sym({{1, 2}, {2, 1}});
    EXPECT_EQ(t.TransformToPositiveDefinite(1e-300, changed, ridge), -4);
    EXPECT_EQ(Full(t), (Rows{{1, 2}, {2, 1}}));
}

// ---------------------------------------------------------------------------------------
// SquareRootVSV, AdjustOffDiagCorr, ReplaceDiagZeroes

TEST(AkSymMatrixIndefinite, SquareRootOfTheQuadraticForm) {
    AkSymMatrix id = Sym({{1, 0}, {0, 1}});
    EXPECT_NEAR(id.SquareRootVSV({1e200, 1e200}), std::sqrt(2.0) * 1e200, 1e186);
    EXPECT_EQ(id.SquareRootVSV({0, 0}), 0.0);
    EXPECT_EQ(id.SquareRootVSV({1, 2, 3}), 0.0) << "another length";
    EXPECT_DOUBLE_EQ(Sym({{4, 1}, {1, 2}}).SquareRootVSV({1, 2}), std::sqrt(4.0 + 4.0 + 8.0));
    EXPECT_EQ(Sym({{1, 0}, {0, -1}}).SquareRootVSV({1, 2}), 0.0) << "a negative form";
    // Beyond the largest double: missing.
    EXPECT_TRUE(AkMV::IsMissing(Sym({{1e300, 0}, {0, 1e300}}).SquareRootVSV({1e200, 1e200})));
    EXPECT_EQ(AkSymMatrix().SquareRootVSV({}), 0.0);
}

TEST(AkSymMatrixIndefinite, OffDiagonalCorrelationsArePulledBack) {
    AkSymMatrix s = Sym({{1, 0, 0}, {1.3, 1, 0}, {-1, 0.5, 1}});
    EXPECT_TRUE(s.AdjustOffDiagCorr(0.01));
    EXPECT_DOUBLE_EQ(s.GetElem(1, 0), 0.99);
    EXPECT_DOUBLE_EQ(s.GetElem(2, 0), -0.99);
    EXPECT_EQ(s.GetElem(2, 1), 0.5);
    EXPECT_EQ(s.GetElem(0, 0), 1.0) << "the diagonal is not touched";
    EXPECT_FALSE(s.AdjustOffDiagCorr(1));
    EXPECT_FALSE(s.AdjustOffDiagCorr(-0.1));
    // Through the base class.
    AkSymMatrix t = Sym({{1, 2}, {2, 1}});
    AkSymMatrix& ref = t;
    EXPECT_TRUE(ref.AdjustOffDiagCorr(0));
    EXPECT_EQ(t.GetElem(1, 0), 1.0);
}

TEST(AkSymMatrixIndefinite, SmallDiagonalElementsAreReplaced) {
    AkSymMatrix s = Sym({{4, 0, 0}, {1, 0, 0}, {2, 3, 0.002}});
    EXPECT_TRUE(s.ReplaceDiagZeroes(0.001));
    EXPECT_EQ(s.GetElem(0, 0), 4.0);
    EXPECT_EQ(s.GetElem(1, 1), 4.0);
    EXPECT_EQ(s.GetElem(2, 2), 4.0);
    EXPECT_EQ(s.GetElem(1, 0), 1.0);
    AkSymMatrix keep = Sym({{4, 0}, {0, 0.01}});
    EXPECT_TRUE(keep.ReplaceDiagZeroes(0.001));
    EXPECT_EQ(keep.GetElem(1, 1), 0.01);
    AkSymMatrix neg = Sym({{-1, 0}, {0, 0}});
    EXPECT_FALSE(neg.ReplaceDiagZeroes(0.001));
    EXPECT_EQ(neg.GetElem(0, 0), -1.0);
    EXPECT_FALSE(keep.ReplaceDiagZeroes(-1));
    EXPECT_FALSE(AkSymMatrix().ReplaceDiagZeroes(0.1));
}

}  // namespace ak_sym_matrix_indefinite_test
