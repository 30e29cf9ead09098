// The dense matrix of the discriminant plug-in: products with the matrix as its own operand,
// the determinant by elimination, shapes, equality, the text form and the factor and solve.
// Expected values are hand calculations written beside each case.
#include "discrimeval/DMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace d_matrix_test {

using AkVelmoraScore_820::DMatrix;

// The column count comes from the first row alone, so every row given must have that length. An
// empty list yields a count of 0 without reading rows[0].
DMatrix Of(const std::vector<std::vector<double>>& rows) {
    const int cols = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    return DMatrix(static_cast<int>(rows.size()), cols, rows);
}

// Compares exactly, with no tolerance, so it suits results that doubles hold without rounding;
// -0.0 still equals 0. The ASSERT checks stop only this helper before it indexes past either
// shape, and the calling test carries on.
void ExpectElements(const DMatrix& m, const std::vector<std::vector<double>>& expected) {
    ASSERT_EQ(m.GetNumRow(), static_cast<int>(expected.size()));
    for (int i = 0; i < m.GetNumRow(); ++i) {
        ASSERT_EQ(m.GetNumCol(), static_cast<int>(expected[i].size()));
        for (int j = 0; j < m.GetNumCol(); ++j) EXPECT_EQ(m.GetElement(i, j), expected[i][j]) << i << "," << j;
    }
}

TEST(DMatrixProducts, MulWithItselfAsLeftOperandUsesTheOldElements) {
    DMatrix a = Of({{1, 2}, {3, 4}});
    a.Mul(Of({{5, 6}, {7, 8}}));
    // [1 2; 3 4] [5 6; 7 8] = [19 22; 43 50]
    ExpectElements(a, {{19, 22}, {43, 50}});

    DMatrix square = Of({{1, 2}, {3, 4}});
    // Target and both operands are the same object, so the product must be finished before any
    // element is overwritten. Element (0, 1) is 1·2 + 2·4 = 10; if the new 7 were already stored
    // at (0, 0), it would come out as 7·2 + 2·4 = 22.
    square.Mul(square, square);
    ExpectElements(square, {{7, 10}, {15, 22}});
}

TEST(DMatrixProducts, RowTimesMatrixAndTransposedForms) {
    // The model's two products: a row times a predictors × functions matrix, then d S dᵀ.
    DMatrix f(1, 2);
    // Sums are 1·1 + 2·0 + 3·1 = 4 and 1·0 + 2·1 + 3·1 = 5.
    f.Mul(Of({{1, 2, 3}}), Of({{1, 0}, {0, 1}, {1, 1}}));
    ExpectElements(f, {{4, 5}});

    DMatrix q(1, 1);
    // A row times its own transpose collapses to one element, 4·4 + 5·5 = 41.
    q.MulTransposeRight(Of({{4, 5}}), Of({{4, 5}}));
    ExpectElements(q, {{41}});

    DMatrix left(2, 2);
    // The identity on the right leaves the left operand's transpose as the result, which shows
    // which of the two is transposed.
    left.MulTransposeLeft(Of({{1, 2}, {3, 4}}), Of({{1, 0}, {0, 1}}));
    ExpectElements(left, {{1, 3}, {2, 4}});

    // aᵀ bᵀ with a = [1 2; 3 4], b = [0 1; 1 0]: [1 3; 2 4] [0 1; 1 0] = [3 1; 4 2].
    DMatrix both(2, 2);
    both.MulTransposeBoth(Of({{1, 2}, {3, 4}}), Of({{0, 1}, {1, 0}}));
    ExpectElements(both, {{3, 1}, {4, 2}});
}

TEST(DMatrixShape, TransposeSwapsTheCounts) {
    DMatrix m = Of({{1, 2, 3}, {4, 5, 6}});
    // A matrix that is not square has to change its shape here, from 2 × 3 to 3 × 2, and not just
    // swap elements.
    m.Transpose();
    ExpectElements(m, {{1, 4}, {2, 5}, {3, 6}});
    // The default-constructed target takes its 2 × 1 shape from the argument.
    DMatrix t;
    t.Transpose(Of({{1, 2}}));
    ExpectElements(t, {{1}, {2}});
}

TEST(DMatrixShape, SetSizeKeepsTheOverlappingBlock) {
    DMatrix grown = Of({{1, 2}, {3, 4}});
    // Elements keep their row and column, not their place in a flat sequence: copying the four
    // values on end into three columns would give 1 2 3 in the first row.
    grown.SetSize(3, 3);
    ExpectElements(grown, {{1, 2, 0}, {3, 4, 0}, {0, 0, 0}});

    DMatrix cut = Of({{1, 2}, {3, 4}, {5, 6}});
    cut.SetSize(2, 2);
    ExpectElements(cut, {{1, 2}, {3, 4}});
}

TEST(DMatrixShape, ElementwiseAndDiagonalOperations) {
    DMatrix m = Of({{1, 2}, {3, 4}});
    m.Add(Of({{1, 1}, {1, 1}}));
    ExpectElements(m, {{2, 3}, {4, 5}});
    m.Sub(Of({{2, 2}, {2, 2}}));
    ExpectElements(m, {{0, 1}, {2, 3}});
    m.Negate();
    ExpectElements(m, {{0, -1}, {-2, -3}});
    // Identity less the matrix left by the steps above: 1 − 0, 0 − (−1), 0 − (−2) and 1 − (−3).
    // Each step in this chain builds on the one before, so changing one moves all later values.
    m.IdentityMinus();
    ExpectElements(m, {{1, 1}, {2, 4}});
    EXPECT_EQ(m.Trace(), 5.0);
    EXPECT_EQ(DMatrix().Trace(), 0.0);

    DMatrix wide(2, 3);
    // With more columns than rows the diagonal ends at the last row, and the third column stays
    // zero.
    wide.SetScale(2.5);
    ExpectElements(wide, {{2.5, 0, 0}, {0, 2.5, 0}});

    DMatrix rows = Of({{1, 2}, {3, 4}});
    rows.SwapRows(0, 1);
    ExpectElements(rows, {{3, 4}, {1, 2}});
    DMatrix block(3, 3);
    // Copies the 2 × 1 piece that starts at row 0, column 1 to row 1, column 2 of block, leaving
    // the rest of block as it was.
    rows.CopySubMatrix(0, 1, 2, 1, 1, 2, block);
    ExpectElements(block, {{0, 0, 0}, {0, 0, 4}, {0, 0, 2}});
    std::vector<double> column(2);
    rows.GetColumn(1, column);
    EXPECT_EQ(column, (std::vector<double>{4, 2}));
}

// A zero pivot needs a row exchange, which flips the sign, and a column without a pivot gives 0.
// In the three by three case the pivots are 2, 3 − 0.5 = 2.5 and 4 − 0.4 = 3.6, whose product is
// 18; the divisions are why a small tolerance is used.
TEST(DMatrixDet, EliminationCases) {
    const struct {
        const char* what;
        std::vector<std::vector<double>> rows;
        double det;
    } cases[] = {
        {"row exchange", {{0, 1}, {1, 0}}, -1.0},
        {"first column zero", {{0, 1, 2}, {0, 3, 4}, {0, 5, 6}}, 0.0},
        {"one by one", {{-7.5}}, -7.5},
        // 2(3·4 − 1·1) − 1(1·4 − 1·0) + 0 = 22 − 4 = 18
        {"three by three", {{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}, 18.0},
        // pivot exchange below the top: det [[0,2,1],[3,1,0],[1,0,1]] = 0 − 2(3 − 0) + 1(0 − 1) = −7
        {"pivot in the middle", {{0, 2, 1}, {3, 1, 0}, {1, 0, 1}}, -7.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(Of(c.rows).Det(), c.det, 1e-14) << c.what;
    // The empty matrix has determinant 0 here, although the usual mathematical convention is 1.
    EXPECT_EQ(DMatrix().Det(), 0.0);
}

TEST(DMatrixEquality, NotANumberAndEmpty) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN differs from itself, so equality must compare element values; a comparison of raw bytes
    // would call these two equal.
    EXPECT_FALSE(Of({{1, nan}}) == Of({{1, nan}}));
    EXPECT_TRUE(DMatrix() == DMatrix());
    // Both hold two equal elements, so only the shape tells them apart.
    EXPECT_FALSE(DMatrix(1, 2) == DMatrix(2, 1));
    // The vector form takes a column count and one row; the third value lies beyond the two
    // columns and is dropped.
    EXPECT_TRUE(Of({{1, 2}}) == DMatrix(2, std::vector<double>{1, 2, 3}));
}

TEST(DMatrixText, ToStringAndDisplay) {
    EXPECT_EQ(Of({{1, 2}, {3, 4}}).ToString(), "[  [1\t2]\n  [3\t4] ]");
    // Without rows the text stops after the opening bracket, and no closing bracket follows.
    EXPECT_EQ(DMatrix().ToString(), "[");
    EXPECT_EQ(Of({{0.5}}).ToString(), "[  [0.5] ]");

    std::ostringstream out;
    Of({{1, 2}, {3, 4}}).Display(out);
    EXPECT_EQ(out.str(), "1   2   \n3   4   \n\n");
}

TEST(DMatrixFactor, SymdetAndSymsolSolveAPositiveDefiniteSystem) {
    const DMatrix a = Of({{4, 2, 0}, {2, 5, 1}, {0, 1, 3}});
    // Symsol below takes the matrix that Symdet has worked on, not the original, so the factoring
    // must come first and must succeed. The pivots are 4, 5 − 1 = 4 and 3 − 0.25 = 2.75, all
    // positive.
    DMatrix factor = a;
    ASSERT_TRUE(factor.Symdet());
    // a x = b for x = (1, -1, 2): b = (2, -1, 5).
    DMatrix x(3, 1);
    x.Symsol(factor, Of({{2}, {-1}, {5}}));
    EXPECT_NEAR(x.GetElement(0, 0), 1.0, 1e-14);
    EXPECT_NEAR(x.GetElement(1, 0), -1.0, 1e-14);
    EXPECT_NEAR(x.GetElement(2, 0), 2.0, 1e-14);

    // The second pivot is 1 − 4 = −3 here and 1 − 1 = 0 in the singular case below; both must be
    // refused.
    DMatrix indefinite = Of({{1, 2}, {2, 1}});
    EXPECT_FALSE(indefinite.Symdet());
    DMatrix singular = Of({{1, 1}, {1, 1}});
    EXPECT_FALSE(singular.Symdet());
}

TEST(DMatrixStatistics, SscpAddsCentredCrossProducts) {
    // Rows (1, 2), (3, 6), (5, 4): means (3, 4); centred sums: xx = 8, xy = 4, yy = 8.
    DMatrix sscp(2, 2);
    sscp.SetElement(0, 0, 1.0); // not cleared first
    // The sums are added to what the matrix already holds, so (0, 0) becomes 1 + 8 = 9. The return
    // value equals the updated matrix.
    const DMatrix copy = sscp.SSCP(Of({{1, 2}, {3, 6}, {5, 4}}));
    EXPECT_NEAR(sscp.GetElement(0, 0), 9.0, 1e-14);
    EXPECT_NEAR(sscp.GetElement(0, 1), 4.0, 1e-14);
    EXPECT_NEAR(sscp.GetElement(1, 1), 8.0, 1e-14);
    // Only the upper triangle is filled; the mirrored 4 is not written below the diagonal.
    EXPECT_EQ(sscp.GetElement(1, 0), 0.0);
    EXPECT_TRUE(copy == sscp);
}

TEST(DMatrixShape, CopiesInAndOutOverTheMatrixShape) {
    DMatrix m(2, 2);
    m.Set(std::vector<double>{7, 8, 9}); // row 0 takes the first two values
    ExpectElements(m, {{7, 8}, {0, 0}});
    // The third row and third column lie outside the 2 × 2 shape and are ignored; the matrix does
    // not grow.
    m.Set(std::vector<std::vector<double>>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    ExpectElements(m, {{1, 2}, {4, 5}});
    DMatrix larger(3, 3);
    m.Get(larger);
    ExpectElements(larger, {{1, 2, 0}, {4, 5, 0}, {0, 0, 0}});
    std::vector<double> row(2);
    m.GetRow(1, row);
    EXPECT_EQ(row, (std::vector<double>{4, 5}));
    m.SetDiag(1, -1);
    EXPECT_EQ(m.GetDiag(1), -1.0);
    // Taken after SetDiag and before SetZero, so it must hold −1 at (1, 1) and keep its own
    // elements when m is cleared.
    const DMatrix copy = m;
    m.SetZero();
    ExpectElements(copy, {{1, 2}, {4, -1}});
}

TEST(DMatrixStatistics, BasicStatsStartsFiveStatisticRows) {
    DMatrix stats(5, 2);
    // The expected rows are starting values, and the data 1 and 2 do not appear in them. The first
    // two rows hold opposite extremes, the usual start for a running minimum and maximum.
    stats.BasicStats(Of({{1, 2}}));
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(stats.GetElement(0, j), std::numeric_limits<double>::max());
        EXPECT_EQ(stats.GetElement(1, j), -std::numeric_limits<double>::max());
        // NaN fails any equality check, hence isnan.
        EXPECT_TRUE(std::isnan(stats.GetElement(2, j)));
        EXPECT_EQ(stats.GetElement(3, j), 0.0);
        EXPECT_EQ(stats.GetElement(4, j), 0.0);
    }
}

}  // namespace d_matrix_test
