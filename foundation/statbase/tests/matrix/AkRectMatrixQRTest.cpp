// Redundancy, QR and projections of the dense matrix: R factors, ranks and projection
// residuals against R's qr() and residuals(lm(Y ~ X - 1)) (tests/data/qr_projection_golden.txt,
// made by tools/refgen/qr_projection_golden.R; the rank fixture of
// matrix_sweep_chol_golden.txt), the rest against hand calculations.

#include "MatrixGolden.h"
#include "MatrixTestSupport.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ak_rect_matrix_qr_test {

using ReVero_820::AkBitSet;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;
using matrixtest::Full;
using matrixtest::Rows;

const std::map<std::string, std::vector<double>>& Golden() {
    static const auto g = matrixgolden::Load("qr_projection_golden.txt");
    return g;
}

AkRectMatrix Rect(const Rows& rows) {
    AkRectMatrix m(static_cast<int>(rows.size()), rows.empty() ? 0 : static_cast<int>(rows[0].size()), true);
    for (int i = 0; i < m.GetNRows(); ++i)
        for (int j = 0; j < m.GetNCols(); ++j)
            m.SetElem(i, j, rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
    return m;
}

AkRectMatrix RectFrom(const std::vector<double>& byRows, int rows, int cols) {
    AkRectMatrix m(rows, cols, true);
    m.AsVector() = byRows;
    return m;
}

AkBitSet Flags(int n, std::initializer_list<int> set) {
    AkBitSet b(n);
    for (int i : set)
        b.Set(i, true);
    return b;
}

// ---------------------------------------------------------------------------------------
// Cleaning values

TEST(AkRectMatrixQR, CheckForOnesSnapsValuesNearOne) {
    AkRectMatrix m = Rect({{0.995, -1.004, 0.98, 0}});
    m.CheckForOnes(0.01);
    EXPECT_EQ(Full(m), (Rows{{1, -1, 0.98, 0}}));
    AkRectMatrix n = Rect({{0.995}});
    n.CheckForOnes(0);
    EXPECT_EQ(n.GetElem(0, 0), 0.995);
}

TEST(AkRectMatrixQR, ColCleanZeroesNegligibleColumnsAndEntries) {
    // Norm 1.4e-20 next to 10000: the whole column goes.
    AkRectMatrix m = Rect({{1e-20, 1}, {1e-20, 3}, {0, 1e-15}});
    EXPECT_TRUE(m.ColClean(0, 1.0));
    EXPECT_EQ(m.GetElem(0, 0), 0.0);
    EXPECT_EQ(m.GetElem(1, 0), 0.0);
    // Column 1: 1e-15 relative to the norm sqrt(10) is below 10000 * 2^-52; the others stay.
    EXPECT_TRUE(m.ColClean(1, 1.0));
    EXPECT_NEAR(m.GetElem(0, 1), 1.0, 1e-15);
    EXPECT_NEAR(m.GetElem(1, 1), 3.0, 3e-15);
    EXPECT_EQ(m.GetElem(2, 1), 0.0);
    EXPECT_FALSE(m.ColClean(2, 1.0));
    // A zero column with a scale that is not positive stays zero rather than 0/0.
    AkRectMatrix z = Rect({{0}, {0}});
    EXPECT_TRUE(z.ColClean(0, 0.0));
    EXPECT_EQ(Full(z), (Rows{{0}, {0}}));
}

// ---------------------------------------------------------------------------------------
// Pivot elimination and redundancy flags

TEST(AkRectMatrixQR, PivotRowElimination) {
    AkRectMatrix m = Rect({{0, -1, 2}, {5, 3, 1}});
    EXPECT_EQ(m.FindFirstNonZeroInRow(0, 1e-8), 1);
    EXPECT_EQ(m.FindFirstNonZeroInRow(0, 5), -1);
    EXPECT_EQ(m.FindFirstNonZeroInRow(0, 0), -1);
    EXPECT_EQ(m.FindFirstNonZeroInRow(2, 1e-8), -1);
    int pivot = 7;
    ASSERT_TRUE(m.ZeroOutPivotRow(0, 1e-8, pivot));
    EXPECT_EQ(pivot, 1);
    // Column 2 gains 2 times column 1; column 0 gains 0 times; column 1 is zeroed.
    EXPECT_EQ(Full(m), (Rows{{0, 0, 0}, {5, 0, 7}}));
    AkRectMatrix zero = Rect({{0, 0}});
    EXPECT_FALSE(zero.ZeroOutPivotRow(0, 1e-8, pivot));
    EXPECT_EQ(pivot, -1);
}

TEST(AkRectMatrixQR, RowWithOneNonZeroAmongTheFlaggedColumns) {
    const AkRectMatrix m = Rect({{0, 5, 7}});
    int col = 9;
    EXPECT_FALSE(m.IsRowZeroButOne(0, Flags(3, {1, 2}), col));
    EXPECT_EQ(col, 1);
    EXPECT_TRUE(m.IsRowZeroButOne(0, Flags(3, {1}), col));
    EXPECT_EQ(col, 1);
    // Column 2 lies beyond a set of 2 flags and takes part.
    EXPECT_FALSE(m.IsRowZeroButOne(0, Flags(2, {1}), col));
    EXPECT_FALSE(m.IsRowZeroButOne(0, Flags(3, {0}), col));
    EXPECT_EQ(col, -1);
    EXPECT_FALSE(m.IsRowZeroButOne(1, Flags(3, {1}), col));
}

TEST(AkRectMatrixQR, ColumnRedundancyCandidates) {
    const AkRectMatrix m = Rect({{1, 0, 0}, {0, 2, 3}, {0, 0, 0}});
    EXPECT_TRUE(m.IsColZero(1) == false);
    EXPECT_FALSE(m.IsColZero(5));
    EXPECT_TRUE(Rect({{1, 0}, {2, 0}}).IsColZero(1));
    AkBitSet result;
    // Column 0 is the sole non-zero of row 0: not redundant.
    EXPECT_EQ(m.CheckAddColRedundancies(Flags(3, {0, 1, 2}), result), 2);
    EXPECT_EQ(result, Flags(3, {1, 2}));
    // A shorter candidate set: columns beyond it stay flagged.
    EXPECT_EQ(m.CheckAddColRedundancies(Flags(2, {0, 1}), result), 2);
    EXPECT_EQ(result, Flags(3, {1, 2}));
    // A flagged zero column is not counted.
    const AkRectMatrix z = Rect({{1, 0, 2}, {1, 0, 3}});
    EXPECT_EQ(z.CheckAddColRedundancies(Flags(3, {0, 1, 2}), result), 2);
    EXPECT_EQ(result, Flags(3, {0, 1, 2}));
}

TEST(AkRectMatrixQR, RowMultiples) {
    const AkRectMatrix m = Rect({{2, 4}, {1, 2}, {0, 4}, {0, 0}, {0, 0}});
    double f = 0;
    EXPECT_TRUE(m.IsERowMultipleOfAnother(0, 1, 6, 3, f));
    EXPECT_EQ(f, 2.0);
    f = 9;
    EXPECT_FALSE(m.IsERowMultipleOfAnother(0, 1, 6, 4, f));
    EXPECT_EQ(f, 9.0) << "written only on true";
    EXPECT_FALSE(m.IsERowMultipleOfAnother(2, 1, 0, 0, f));
    EXPECT_TRUE(m.IsERowMultipleOfAnother(3, 4, 3, 1.5, f));
    EXPECT_EQ(f, 2.0);
    EXPECT_FALSE(m.IsERowMultipleOfAnother(3, 4, 0, 1.5, f)) << "an all-zero extended row";
    EXPECT_FALSE(m.IsERowMultipleOfAnother(-1, 1, 1, 1, f));
    EXPECT_FALSE(m.IsERowMultipleOfAnother(0, 5, 1, 1, f));
}

// ---------------------------------------------------------------------------------------
// Cross-product tests

TEST(AkRectMatrixQR, NonRedundantColumnsByHand) {
    // Columns (1, 1), (2, 2), (0, 1): the second repeats the first.
    const AkRectMatrix m = Rect({{1, 2, 0}, {1, 2, 1}});
    std::vector<int> idx;
    EXPECT_EQ(m.FindNonRedunIndices(1e-6, idx, false), 2);
    EXPECT_EQ(idx, (std::vector<int>{0, 2}));
    AkBitSet kept;
    EXPECT_EQ(m.FindRedundancies(1e-6, kept, false), 1);
    EXPECT_TRUE(kept.IsIn(0));
    EXPECT_FALSE(kept.IsIn(1));
    EXPECT_TRUE(kept.IsIn(2));
    // By rows: the two rows are independent.
    EXPECT_EQ(m.FindNonRedunIndices(1e-6, idx, true), 2);
    EXPECT_EQ(m.FindNonRedunIndices(-1, idx, false), -1);
    EXPECT_EQ(m.FindRedundancies(-1, kept, false), -1);
}

TEST(AkRectMatrixQR, RankAgreesWithR) {
    // 50 x 5 design with an aliased fourth column: R's qr() finds rank 4.
    const auto sweep = matrixgolden::Load();
    const AkRectMatrix x = RectFrom(sweep.at("X"), 50, 5);
    std::vector<int> idx;
    EXPECT_EQ(x.FindNonRedunIndices(1e-6, idx, false), static_cast<int>(sweep.at("qr_rank")[0]));
    EXPECT_EQ(idx, (std::vector<int>{0, 1, 2, 4}));
    AkRectMatrix full;
    EXPECT_EQ(x.ExtractFullRank(1e-6, full, idx, false), 4);
    ASSERT_EQ(full.GetNCols(), 4);
    EXPECT_EQ(full.GetElem(7, 3), x.GetElem(7, 4));
    // The transpose by rows.
    AkRectMatrix xt = x;
    xt.Transpose();
    AkRectMatrix rows;
    EXPECT_EQ(xt.ExtractFullRank(1e-6, rows, idx, true), 4);
    EXPECT_EQ(rows.GetNRows(), 4);
    EXPECT_EQ(rows.GetElem(3, 7), x.GetElem(7, 4));
    const AkRectMatrix px = RectFrom(Golden().at("pr_x"), 15, 4);
    EXPECT_EQ(px.FindNonRedunIndices(1e-6, idx, false), static_cast<int>(Golden().at("pr_rank")[0]));
}

// ---------------------------------------------------------------------------------------
// Solving

TEST(AkRectMatrixQR, SquareSolveThroughTheTransposedFactor) {
    std::vector<double> x = {7, 7};
    EXPECT_TRUE(Rect({{2, 0}, {0, 4}}).SolveLinearSquare({2, 8}, x, 1e-8));
    EXPECT_EQ(x, (std::vector<double>{1, 2}));
    x = {7, 7};
    EXPECT_FALSE(Rect({{2, 0}, {0, 4}}).SolveLinearSquare({2, 8}, x, 0.9)) << "rcond 0.5";
    EXPECT_EQ(x, (std::vector<double>{7, 7}));
    // Not symmetric: [[1, 2], [3, 4]] x = (5, 11) gives (1, 2).
    ASSERT_TRUE(Rect({{1, 2}, {3, 4}}).SolveLinearSquare({5, 11}, x, 0));
    EXPECT_NEAR(x[0], 1.0, 1e-15);
    EXPECT_NEAR(x[1], 2.0, 1e-15);
    EXPECT_FALSE(Rect({{1, 2}}).SolveLinearSquare({5}, x, 0));
    EXPECT_FALSE(Rect({{1, 2}, {3, 4}}).SolveLinearSquare({5}, x, 0));
    EXPECT_FALSE(Rect({{1, 2}, {3, 4}}).SolveLinearSquare({5, 11}, x, -1));
    EXPECT_FALSE(Rect({{1, 2}, {2, 4}}).SolveLinearSquare({5, 10}, x, 0)) << "singular";
}

TEST(AkRectMatrixQR, LeastSquaresThroughTheNormalEquations) {
    std::vector<double> x;
    EXPECT_EQ(Rect({{1, 2}, {3, 4}}).EstimateLinearGI({5, 11}, x, 1e-10), 0);
    EXPECT_NEAR(x[1], 2.0, 1e-14);
    // Tall: the residual is orthogonal to the columns.
    const AkRectMatrix a = RectFrom(Golden().at("qr_a"), 6, 4);
    const std::vector<double> b = {1, -2, 0.5, 3, -1.5, 2};
    ASSERT_EQ(a.EstimateLinearGI(b, x, 1e-10), 0);
    std::vector<double> fit;
    a.ComputeRV(x, fit);
    for (int j = 0; j < 4; ++j) {
        double g = 0.0;
        for (int i = 0; i < 6; ++i)
            g += a.GetElem(i, j) * (b[static_cast<std::size_t>(i)] - fit[static_cast<std::size_t>(i)]);
        EXPECT_NEAR(g, 0.0, 1e-12);
    }
    // A repeated column is dropped: one redundant pivot and a zero component.
    const AkRectMatrix r = Rect({{1, 1, 0}, {1, 1, 1}, {1, 1, 2}});
    EXPECT_EQ(r.EstimateLinearGI({1, 2, 4}, x, 1e-10), 1);
    EXPECT_EQ(x[1], 0.0);
    EXPECT_NEAR(x[2], 1.5, 1e-12);
    EXPECT_NEAR(x[0], 5.0 / 6.0, 1e-12);
    EXPECT_EQ(r.EstimateLinearGI({1, 2}, x, 1e-10), -1) << "b too short";
    EXPECT_EQ(r.EstimateLinearGI({1, 2, 4}, x, 0), -1);
    EXPECT_EQ(AkRectMatrix().EstimateLinearGI({}, x, 1e-10), -1);
}

// ---------------------------------------------------------------------------------------
// Estimability

TEST(AkRectMatrixQR, EstimableFunctions) {
    // Kept columns 0 and 1 of three; H maps them back: the third component copies the
    // second. (1, 2, 2) is reproduced, (1, 2, 3) is not; a zero row is passed over.
    const AkRectMatrix h = Rect({{1, 0}, {0, 1}, {0, 1}});
    const AkBitSet kept = Flags(3, {0, 1});
    EXPECT_TRUE(Rect({{1, 2, 2}, {0, 0, 0}}).IsEstimable(h, kept, 1e-8));
    EXPECT_FALSE(Rect({{1, 2, 2}, {1, 2, 3}}).IsEstimable(h, kept, 1e-8));
    EXPECT_TRUE(Rect({{1, 2, 2.000000001}}).IsEstimable(h, kept, 1e-8));
    EXPECT_FALSE(Rect({{1, 2, 2}}).IsEstimable(h, kept, 0));
    EXPECT_FALSE(Rect({{1, 2, 2}}).IsEstimable(h, Flags(2, {0, 1}), 1e-8));
    EXPECT_FALSE(Rect({{1, 2, 2}}).IsEstimable(Rect({{1, 0}, {0, 1}}), kept, 1e-8));
    EXPECT_FALSE(Rect({{1, 2, 2}}).IsEstimable(Rect({{1}, {0}, {0}}), kept, 1e-8)) << "H too narrow";
}

// ---------------------------------------------------------------------------------------
// Householder QR

TEST(AkRectMatrixQR, HouseholderByHand) {
    AkSymMatrix r;
    AkRectMatrix q;
    ASSERT_TRUE(Rect({{3}, {4}}).QRDecompositionH(r, q));
    ASSERT_EQ(r.GetNRows(), 1);
    EXPECT_NEAR(r.GetElem(0, 0), -5.0, 1e-15);
    EXPECT_NEAR(q.GetElem(0, 0), -0.6, 1e-15);
    EXPECT_NEAR(q.GetElem(0, 1), -0.8, 1e-15);
    EXPECT_NEAR(q.GetElem(1, 0), -0.8, 1e-15);
    EXPECT_NEAR(q.GetElem(1, 1), 0.6, 1e-15);
    // A negative leading element gives a positive diagonal.
    ASSERT_TRUE(Rect({{-3}, {4}}).QRDecompositionH(r, q));
    EXPECT_NEAR(r.GetElem(0, 0), 5.0, 1e-15);
    EXPECT_FALSE(Rect({{0, 1}, {0, 2}}).QRDecompositionH(r, q)) << "a zero first column";
    EXPECT_FALSE(AkRectMatrix().QRDecompositionH(r, q));
}

void CheckQR(const AkRectMatrix& a, const std::vector<double>& wantR, const std::string& what) {
    const bool wide = a.GetNRows() < a.GetNCols();
    AkRectMatrix at = a;
    if (wide)
        at.Transpose();
    const int bigM = at.GetNRows(), p = at.GetNCols();
    AkSymMatrix r;
    AkRectMatrix q;
    ASSERT_TRUE(a.QRDecompositionH(r, q)) << what;
    ASSERT_EQ(r.GetNRows(), p);
    ASSERT_EQ(q.GetNRows(), bigM);
    // |R| agrees with R's qr() (rows may differ in sign).
    for (int k = 0; k < p; ++k)
        for (int c = k; c < p; ++c)
            EXPECT_NEAR(std::fabs(r.GetElem(k, c)), std::fabs(wantR[static_cast<std::size_t>(k * p + c)]), 1e-13)
                << what << " R(" << k << ", " << c << ")";
    // Q is orthogonal and A = Q R.
    for (int i = 0; i < bigM; ++i)
        for (int j = 0; j < bigM; ++j) {
            double s = 0.0;
            for (int k = 0; k < bigM; ++k)
                s += q.GetElem(k, i) * q.GetElem(k, j);
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-14) << what;
        }
    for (int i = 0; i < bigM; ++i)
        for (int c = 0; c < p; ++c) {
            double s = 0.0;
            for (int k = 0; k <= c; ++k)
                s += q.GetElem(i, k) * r.GetElem(k, c);
            EXPECT_NEAR(s, at.GetElem(i, c), 1e-13) << what << " (" << i << ", " << c << ")";
        }
}

TEST(AkRectMatrixQR, HouseholderAgreesWithR) {
    CheckQR(RectFrom(Golden().at("qr_a"), 6, 4), Golden().at("qr_a_r"), "6 x 4");
    CheckQR(RectFrom(Golden().at("qr_w"), 3, 5), Golden().at("qr_w_r"), "3 x 5");
}

// ---------------------------------------------------------------------------------------
// Projection residuals

TEST(AkRectMatrixQR, ProjectionResidualsAgreeWithLm) {
    const AkRectMatrix x = RectFrom(Golden().at("pr_x"), 15, 4);
    AkRectMatrix y = RectFrom(Golden().at("pr_y"), 15, 3);
    AkBitSet keptX = Flags(4, {0, 1, 2, 3}), keptY;
    ASSERT_TRUE(y.ResidOfOrthProjection(x, 1e-8, keptX, keptY));
    // The aliased fourth column is not swept; the third response lies in the span of X.
    EXPECT_EQ(keptX, Flags(4, {0, 1, 2}));
    EXPECT_EQ(keptY, Flags(3, {0, 1}));
    const std::vector<double>& want = Golden().at("pr_resid");
    for (int i = 0; i < 15; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(y.GetElem(i, c), want[static_cast<std::size_t>(i * 3 + c)], 1e-12)
                << "(" << i << ", " << c << ")";
}

TEST(AkRectMatrixQR, ProjectionRefusals) {
    const AkRectMatrix x = Rect({{1}, {1}});
    AkRectMatrix y = Rect({{1}, {2}});
    AkBitSet kx(3), ky(5);
    kx.Set(0, true);
    EXPECT_FALSE(y.ResidOfOrthProjection(Rect({{1}}), 1e-8, kx, ky)) << "rows differ";
    EXPECT_FALSE(y.ResidOfOrthProjection(x, 0, kx, ky));
    EXPECT_FALSE(y.ResidOfOrthProjection(AkRectMatrix(2, 0, true), 1e-8, kx, ky));
    EXPECT_EQ(Full(y), (Rows{{1}, {2}}));
    EXPECT_EQ(kx.Size(), 3) << "refused before the sets are sized";
    // The sets are sized before the sweep: the mean is removed.
    ASSERT_TRUE(y.ResidOfOrthProjection(x, 1e-8, kx, ky));
    EXPECT_EQ(kx, Flags(1, {0}));
    EXPECT_EQ(ky, Flags(1, {0}));
    EXPECT_NEAR(y.GetElem(0, 0), -0.5, 1e-15);
    EXPECT_NEAR(y.GetElem(1, 0), 0.5, 1e-15);
}

}  // namespace ak_rect_matrix_qr_test
