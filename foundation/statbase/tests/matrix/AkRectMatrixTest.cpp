/*
 * Checks a dense matrix of doubles stored row by row, comparing its arithmetic with naive loops
 * and its editing operations with small hand-worked tables. Matrices are built from nested row
 * lists by Mat, changed or multiplied through the class, and turned back into row lists by Full
 * for comparison. Besides values, the cases fix how a bad argument is reported: false, -1, a null
 * pointer or the missing value, depending on the return type. They also pin down which outputs
 * survive a refusal and which calls may write into their own operand. The tests share no matrices,
 * but steps within one test often build on the state left by earlier steps.
 */
#include "statbase/matrix/AkRectMatrix.h"

#include "MatrixTestSupport.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkSparseVector.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ak_rect_matrix_test {

using AkCommon_820::AkMV;
using ReVero_820::AkBitSet;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSparseVector;
using ReVero_820::IAkRectMatrix;

// Scalar-returning methods give this back when an index or shape is bad. The tests compare it with
// EXPECT_EQ, so it has to be a value that equals itself, which NaN would not.
const double kMiss = AkMV::Missing();
using matrixtest::Capture;
using matrixtest::Full;
using matrixtest::Rows;

// The first row fixes the column count and the other rows are indexed without a check, so a
// shorter later row would be read out of bounds. An empty list gives 0 x 0, because a column count
// cannot be expressed without a row.
AkRectMatrix Mat(const Rows& rows) {
    const int r = static_cast<int>(rows.size());
    const int c = r > 0 ? static_cast<int>(rows[0].size()) : 0;
    AkRectMatrix m(r, c, true);
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j)
            m.SetElem(i, j, rows[i][j]);
    return m;
}

// The generator is taken by reference, so successive calls continue one stream. Reordering or
// adding calls changes the data of every later draw.
Rows RandomRows(int r, int c, std::mt19937& gen) {
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    Rows f(static_cast<std::size_t>(r), std::vector<double>(static_cast<std::size_t>(c)));
    for (auto& row : f)
        for (double& x : row)
            x = u(gen);
    return f;
}

std::vector<double> RandomVec(int n, std::mt19937& gen) {
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& x : v)
        x = u(gen);
    return v;
}

// The tolerance is absolute near zero and relative for large values: want = 0 allows 1e-12, want =
// 99 allows 1e-10. A plain relative bound would demand exact equality at zero.
void ExpectClose(double got, double want, const std::string& what) {
    EXPECT_NEAR(got, want, 1e-12 * (1.0 + std::fabs(want))) << what;
}

// Products with vectors and with other dense matrices against a naive dense computation.
TEST(AkRectMatrix, ProductsMatchNaiveReference) {
    // The constant seed makes a failure repeatable from run to run.
    std::mt19937 gen(2026);
    for (int n : {0, 1, 7, 100}) {
        SCOPED_TRACE(n);
        // Having m = n + 2 keeps A non-square, so swapped dimensions show up: n = 7 gives A 7 x 9,
        // B 9 x 7 and C 7 x 9. For n = 0, k is 3, so the expected product is an empty matrix that
        // still has three columns.
        const int m = n + 2, k = n == 0 ? 3 : n;
        Rows a = RandomRows(n, m, gen), b = RandomRows(m, k, gen), c = RandomRows(k, m, gen);
        AkRectMatrix A = Mat(a), B = Mat(b), C = Mat(c);
        // Mat turned the empty row list into 0 x 0, whose zero columns do not match the two rows
        // of B. The replacement is 0 x 2, which makes the products below well formed.
        if (n == 0) {
            A = AkRectMatrix(0, m, true);
        }

        // A * B (n x k), through an output holding other values of the same shape.
        AkRectMatrix AB(n, k, false);
        // If the product added to its output without clearing it first, every entry would come out
        // 5 too high.
        for (double& x : AB.AsVector())
            x = 5.0;
        ASSERT_TRUE(A.ComputeMatrixProduct(B, AB));
        ASSERT_EQ(AB.GetNRows(), n);
        ASSERT_EQ(AB.GetNCols(), k);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < k; ++j) {
                double want = 0;
                for (int t = 0; t < m; ++t)
                    want += a[i][t] * b[t][j];
                ExpectClose(AB.GetElem(i, j), want, "AB");
                // This comparison is exact, unlike the one above. Changing the order of summation
                // in only one of the two methods can break it even when both results stay within
                // the tolerance.
                EXPECT_EQ(AB.GetElem(i, j), A.DotProductRowCol(i, B, j));
            }

        // A * C' (n x k).
        AkRectMatrix ACt;
        // The output starts default-constructed, so the call has to give it its shape. C is k x m
        // and is used as its transpose, so it is the column counts of A and C that must agree.
        ASSERT_TRUE(A.ComputeProductMatrixTrans(C, ACt));
        ASSERT_EQ(ACt.GetNRows(), n);
        ASSERT_EQ(ACt.GetNCols(), k);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < k; ++j) {
                double want = 0;
                for (int t = 0; t < m; ++t)
                    want += a[i][t] * c[j][t];
                ExpectClose(ACt.GetElem(i, j), want, "AC'");
            }

        // A v and w' A.
        std::vector<double> v = RandomVec(m, gen), w = RandomVec(n, gen), out(3, 1.0), outT;
        // The outputs start with the wrong length, three ones in one and nothing in the other. The
        // calls must therefore resize as well as overwrite, shrinking to one entry for n = 1 and
        // growing for n = 7.
        ASSERT_TRUE(A.ComputeRV(v, out));
        ASSERT_TRUE(A.ComputeVR(w, outT));
        ASSERT_EQ(out.size(), static_cast<std::size_t>(n));
        ASSERT_EQ(outT.size(), static_cast<std::size_t>(m));
        for (int i = 0; i < n; ++i) {
            double want = 0;
            for (int t = 0; t < m; ++t)
                want += a[i][t] * v[t];
            ExpectClose(out[i], want, "Av");
        }
        for (int j = 0; j < m; ++j) {
            double want = 0;
            for (int i = 0; i < n; ++i)
                want += w[i] * a[i][j];
            ExpectClose(outT[j], want, "w'A");
        }

        // Column and row cross products.
        for (int j = 0; j < m; j += 3)
            for (int q = 0; q < m; q += 2) {
                // With n = 0 the sum stays 0, so a valid column of a matrix without rows gives 0
                // and not the missing value.
                double want = 0;
                for (int i = 0; i < n; ++i)
                    want += a[i][j] * a[i][q];
                ExpectClose(A.DotProductCol(j, q), want, "col'col");
            }
        for (int i = 0; i < n; i += 3)
            for (int q = 0; q < n; q += 2) {
                double want = 0;
                for (int t = 0; t < m; ++t)
                    want += a[i][t] * a[q][t];
                ExpectClose(A.DotProductRows(i, q), want, "row'row");
            }

        // Sparse v (every third column) and sparse w (every second row).
        std::vector<int> vi, wi;
        std::vector<double> vv, wv;
        // Index and value lists run in parallel: vv[t] belongs to column vi[t]. For n = 7 this
        // gives columns 0, 3, 6 and, below, rows 0, 2, 4, 6; for n = 0 the row list is empty.
        for (int j = 0; j < m; j += 3) {
            vi.push_back(j);
            vv.push_back(v[j]);
        }
        for (int i = 0; i < n; i += 2) {
            wi.push_back(i);
            wv.push_back(w[i]);
        }
        std::vector<double> sp, spT;
        ASSERT_TRUE(A.ComputeRV(vi, vv, sp));
        ASSERT_TRUE(A.ComputeVR(wi, wv, spT));
        double vrw = 0;
        for (int i = 0; i < n; ++i) {
            double want = 0;
            for (std::size_t t = 0; t < vi.size(); ++t)
                want += a[i][vi[t]] * vv[t];
            ExpectClose(sp[i], want, "A sparse v");
        }
        for (int j = 0; j < m; ++j) {
            double want = 0;
            for (std::size_t t = 0; t < wi.size(); ++t)
                want += wv[t] * a[wi[t]][j];
            ExpectClose(spT[j], want, "sparse w' A");
        }
        // The reference sums over list positions, not matrix positions, so only the listed rows
        // and columns contribute. With an empty row list the expected result is 0.
        for (std::size_t s = 0; s < wi.size(); ++s)
            for (std::size_t t = 0; t < vi.size(); ++t)
                vrw += wv[s] * a[wi[s]][vi[t]] * vv[t];
        ExpectClose(A.ComputeVRW(wi, wv, vi, vv), vrw, "w'Av");
    }
}

TEST(AkRectMatrix, ShapingAndStorage) {
    // A negative row count is treated as zero while the column count is kept, and the matrix still
    // counts as valid.
    AkRectMatrix e(-1, 3, true);
    EXPECT_EQ(e.GetNRows(), 0);
    EXPECT_EQ(e.GetNCols(), 3);
    EXPECT_TRUE(e.IsValidMatrix());
    EXPECT_TRUE(e.AsVectorConst().empty());
    EXPECT_EQ(e.GetMatrixType(), 0);

    AkRectMatrix m = Mat({{1, 2}, {3, 4}, {5, 6}});
    EXPECT_TRUE(m.Resize(2, 3)); // flat order kept, not re-laid by rows
    EXPECT_EQ(Full(m), (Rows{{1, 2, 3}, {4, 5, 6}}));
    // Growing pads the flat storage at its end, not each row. The six values stay in sequence, so
    // 4 moves from the start of row 1 to the end of row 0, and the two zeros land in row 1.
    EXPECT_TRUE(m.Resize(2, 4));
    EXPECT_EQ(Full(m), (Rows{{1, 2, 3, 4}, {5, 6, 0, 0}}));
    // The shape is unchanged here, so the zeros can only come from the clearing flag.
    EXPECT_TRUE(m.SetNRowsCols(2, 4, true));
    EXPECT_EQ(Full(m), (Rows{{0, 0, 0, 0}, {0, 0, 0, 0}}));
    EXPECT_TRUE(m.Resize(-2, 2));
    EXPECT_EQ(m.GetNRows(), 0);

    // About 4.6e18 elements cannot be allocated. The constructor reports this through
    // IsValidMatrix and dimensions of -1, so callers have to ask before using the matrix.
    AkRectMatrix bad(INT_MAX, INT_MAX, true);
    EXPECT_FALSE(bad.IsValidMatrix());
    EXPECT_EQ(bad.GetNRows(), -1);
    EXPECT_EQ(bad.GetNCols(), -1);
    // Copying carries the invalid state over, and a later successful Resize makes the copy usable
    // again.
    AkRectMatrix copy(bad);
    EXPECT_FALSE(copy.IsValidMatrix());
    EXPECT_TRUE(copy.Resize(1, 1));
    EXPECT_TRUE(copy.IsValidMatrix());

    AkRectMatrix p = Mat({{1, 2}, {3, 4}});
    // The row pointer addresses the first entry of row 1. The column pointer addresses the entry
    // of column 1 in row 0, and the next entry of that column lies one row length further on.
    EXPECT_EQ(*p.GetRowPtr(1), 3.0);
    EXPECT_EQ(*p.GetColPtr(1), 2.0);
    EXPECT_EQ(p.GetRowPtr(2), nullptr);
    EXPECT_EQ(p.GetColPtr(-1), nullptr);

    // A copy owns its elements, so writing to q must not show through p.
    AkRectMatrix q(p);
    q.SetElem(0, 0, 9);
    EXPECT_EQ(p.GetElem(0, 0), 1.0);
}

TEST(AkRectMatrix, RowsColumnsAndNorms) {
    AkRectMatrix m = Mat({{3, 1}, {4, 0}, {0, 0}, {0, 2}});
    std::vector<double> v;
    EXPECT_TRUE(m.GetRow(1, v));
    EXPECT_EQ(v, (std::vector<double>{4, 0}));
    EXPECT_TRUE(m.GetCol(0, v));
    EXPECT_EQ(v, (std::vector<double>{3, 4, 0, 0}));
    std::vector<double> keep = {8};
    EXPECT_FALSE(m.GetRow(4, keep));
    EXPECT_FALSE(m.GetCol(2, keep));
    EXPECT_EQ(keep, (std::vector<double>{8}));
    std::vector<double> sized;
    // Unlike GetCol, which leaves its output alone on a bad column, this method has already sized
    // the vector to the four rows when it returns false.
    EXPECT_FALSE(m.CopyColToVec(5, sized));
    EXPECT_EQ(sized.size(), 4u);
    EXPECT_TRUE(m.CopyColToVec(1, sized));
    EXPECT_EQ(sized, (std::vector<double>{1, 0, 0, 2}));

    // The column is 3, 4, 0, 0, so the norm is sqrt(9 + 16) = 5, exact in floating point.
    EXPECT_EQ(m.ColNorm(0), 5.0);
    EXPECT_EQ(m.ColNorm(2), kMiss);
    EXPECT_EQ(m.RowNorm(0), std::sqrt(10.0));
    EXPECT_EQ(m.RowNorm(4), kMiss);
    EXPECT_EQ(Mat({{-7, 2}}).ColNorm(0), 7.0);
    // A valid column with no rows has norm 0; the missing value is kept for an index out of range.
    EXPECT_EQ(AkRectMatrix(0, 2, true).ColNorm(1), 0.0);
    EXPECT_EQ(Mat({{-7}, {1}}).RowNorm(0), 7.0);
    // Squaring 1e300 overflows a double, so a plain root of the sum of squares would give
    // infinity. The norm has to scale its terms to pass.
    EXPECT_NEAR(Mat({{1e300}, {1e300}}).ColNorm(0) / 1e300, std::sqrt(2.0), 1e-15);

    EXPECT_TRUE(m.IsRowZero(2));
    EXPECT_FALSE(m.IsRowZero(3));
    // False does not prove that a row holds a nonzero value: a row out of range and a row without
    // columns give false too.
    EXPECT_FALSE(m.IsRowZero(4));
    EXPECT_FALSE(AkRectMatrix(2, 0, true).IsRowZero(0));
    AkRectMatrix n = Mat({{0, std::nan("")}});
    EXPECT_FALSE(n.IsRowZero(0));

    std::vector<double> acc(6, 1.0);
    // Adds twice the first three entries of column 0 to acc from position 1: 1 + 2*3 = 7, 1 + 2*4
    // = 9, 1 + 2*0 = 1. The refused calls after it must leave acc exactly so.
    EXPECT_TRUE(m.IncrVecByColumn(0, acc, 1, 3, 2.0, true));
    EXPECT_EQ(acc, (std::vector<double>{1, 7, 9, 1, 1, 1}));
    EXPECT_FALSE(m.IncrVecByColumn(0, acc, 3, 4, 2.0, true)); // 3 + 4 > 6
    EXPECT_FALSE(m.IncrVecByColumn(2, acc, 0, 1, 2.0, true));
    EXPECT_FALSE(m.IncrVecByColumn(0, acc, 0, 5, 2.0, true));
    EXPECT_FALSE(m.IncrVecByColumn(0, acc, -1, 1, 2.0, true));
    EXPECT_EQ(acc, (std::vector<double>{1, 7, 9, 1, 1, 1}));

    // Both column bounds are inclusive: 0 to 1 clears the whole two-column row. That is why an end
    // of 2 is refused below, as is a start beyond the end.
    EXPECT_TRUE(m.ZeroOutRowPart(0, 0, 1));
    EXPECT_TRUE(m.IsRowZero(0));
    EXPECT_FALSE(m.ZeroOutRowPart(1, 1, 0));
    EXPECT_FALSE(m.ZeroOutRowPart(1, 0, 2));
    EXPECT_FALSE(m.ZeroOutRowPart(4, 0, 1));
}

TEST(AkRectMatrix, SparseRows) {
    AkRectMatrix m(1, 3, true);
    std::vector<int> idx = {0, 2}, far = {1, 4};
    std::vector<double> val = {5, 6}, fv = {1, 1};
    // Index 4 does not fit three columns, so the call returns -1 and appends nothing. On success
    // AddRow returns the new row count, not the index of the new row.
    EXPECT_EQ(m.AddRow(AkSparseVector(far, fv)), -1);
    EXPECT_EQ(m.GetNRows(), 1);
    EXPECT_EQ(m.AddRow(AkSparseVector(idx, val)), 2);
    EXPECT_EQ(Full(m), (Rows{{0, 0, 0}, {5, 0, 6}}));
    EXPECT_EQ(m.AddRow(), 3);
    EXPECT_EQ(Full(m), (Rows{{0, 0, 0}, {5, 0, 6}, {0, 0, 0}}));
    // Column 1 is absent from the sparse row, so this 9 disappears only if SetRow clears the row
    // before filling it.
    m.SetElem(0, 1, 9);
    EXPECT_TRUE(m.SetRow(0, AkSparseVector(idx, val)));
    EXPECT_EQ(Full(m)[0], (std::vector<double>{5, 0, 6}));
    EXPECT_FALSE(m.SetRow(3, AkSparseVector(idx, val)));
    // Index 1 of this list is valid and 4 is not. The row stays all zero, so the list must be
    // checked in full before anything is written.
    EXPECT_FALSE(m.SetRow(2, AkSparseVector(far, fv)));
    EXPECT_EQ(Full(m)[2], (std::vector<double>{0, 0, 0}));

    // Sparse products refuse lists of unequal length or an index out of range.
    std::vector<double> out = {4};
    EXPECT_FALSE(Mat({{1, 2}, {3, 4}}).ComputeRV({0, 2}, {1, 1}, out));
    EXPECT_FALSE(Mat({{1, 2}, {3, 4}}).ComputeRV({0}, {1, 1}, out));
    EXPECT_FALSE(Mat({{1, 2}, {3, 4}}).ComputeVR({2}, {1}, out));
    EXPECT_EQ(out, (std::vector<double>{4}));
    // Empty lists are valid input and stand for a zero vector, so the output is resized to two
    // zeros.
    EXPECT_TRUE(Mat({{1, 2}, {3, 4}}).ComputeRV({}, {}, out));
    EXPECT_EQ(out, (std::vector<double>{0, 0}));
    AkRectMatrix s = Mat({{1, 2}, {3, 4}, {5, 6}});
    EXPECT_EQ(s.ComputeVRW({3}, {1}, {0}, {1}), kMiss);
    EXPECT_EQ(s.ComputeVRW({0}, {1}, {2}, {1}), kMiss);
    EXPECT_EQ(s.ComputeVRW({}, {}, {0}, {1}), 0.0);
    // Rows 1 and 2 weighted 2 and 1, with column 1 weighted 3, give 3 * (2*4 + 1*6) = 42.
    EXPECT_EQ(s.ComputeVRW({1, 2}, {2, 1}, {1}, {3}), 3 * (2 * 4 + 1 * 6.0));
    // The first and fourth arguments are offsets added to the listed indices. Rows {0, 1} become 1
    // and 2 and column 0 becomes 1, giving the same 42; an offset of 2 would reach row 3, which
    // does not exist.
    EXPECT_EQ(s.ComputeSpVRSpW(1, {0, 1}, {2, 1}, 1, {0}, {3}), 3 * (2 * 4 + 1 * 6.0));
    EXPECT_EQ(s.ComputeSpVRSpW(2, {0, 1}, {2, 1}, 1, {0}, {3}), kMiss);
    EXPECT_EQ(s.ComputeSpVRSpW(-1, {0, 1}, {2, 1}, 0, {0}, {3}), kMiss);
}

TEST(AkRectMatrix, RefusedProductsLeaveOutputs) {
    AkRectMatrix a = Mat({{1, 2}, {3, 4}});
    // One row and three columns clash with the two columns of a both directly and transposed, so
    // both products must be refused.
    AkRectMatrix b = Mat({{1, 2, 3}});
    AkRectMatrix target = Mat({{7}});
    EXPECT_FALSE(a.ComputeMatrixProduct(b, target));
    EXPECT_FALSE(a.ComputeProductMatrixTrans(b, target));
    EXPECT_EQ(Full(target), (Rows{{7}}));
    std::vector<double> out = {9};
    EXPECT_FALSE(a.ComputeRV({1}, out));
    EXPECT_FALSE(a.ComputeVR({1}, out));
    EXPECT_EQ(out, (std::vector<double>{9}));
    EXPECT_EQ(a.DotProductRowCol(0, b, 0), kMiss);
    EXPECT_EQ(a.DotProductRowRow(0, b, 0), kMiss);
    EXPECT_EQ(a.DotProductRowRow(2, a, 0), kMiss);
    EXPECT_EQ(a.DotProductCol(0, 2), kMiss);
    EXPECT_EQ(a.DotProductRows(-1, 0), kMiss);
    EXPECT_EQ(a.DotProductRowRow(1, a, 0), 3 * 1 + 4 * 2.0);
    EXPECT_EQ(a.DotProductColCol(1, b, 0), kMiss);
    EXPECT_EQ(a.DotProductColCol(1, a, 0), 2 * 1 + 4 * 3.0);
    // Two columns of length zero match, so their product is 0, not the missing value.
    EXPECT_EQ(AkRectMatrix(0, 2, true).DotProductColCol(0, AkRectMatrix(0, 1, true), 0), 0.0);

    // A product into one of its operands.
    AkRectMatrix sq = Mat({{1, 2}, {3, 4}});
    // Writing results straight into the operand would spoil later entries: with 7 already stored
    // at (0, 0), entry (0, 1) would become 7*2 + 2*4 = 22 instead of 10.
    ASSERT_TRUE(sq.ComputeMatrixProduct(sq, sq));
    EXPECT_EQ(Full(sq), (Rows{{7, 10}, {15, 22}}));
    AkRectMatrix sq2 = Mat({{1, 2}, {3, 4}});
    ASSERT_TRUE(sq2.ComputeProductMatrixTrans(sq2, sq2));
    EXPECT_EQ(Full(sq2), (Rows{{5, 11}, {11, 25}}));

    std::vector<double> blocks;
    EXPECT_FALSE(AkRectMatrix(0, 2, true).ComputeRDiagV({1, 2}, blocks));
    // The vector is cut into blocks as long as a has columns, and the products are stored one
    // after another: (1, 0) gives 1, 3 and (0, 1) gives 2, 4.
    EXPECT_TRUE(a.ComputeRDiagV({1, 0, 0, 1, 5}, blocks)); // two blocks; the 5 is ignored
    EXPECT_EQ(blocks, (std::vector<double>{1, 3, 2, 4}));
}

TEST(AkRectMatrix, CopiesAndExtraction) {
    AkRectMatrix m = Mat({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    AkRectMatrix t(5, 5, true);
    // A negative column index is skipped, so the return value counts the columns actually taken.
    // The 5 x 5 target is reshaped to fit.
    EXPECT_EQ(m.ExtractColumns({-1, 0, 2}, t), 2);
    EXPECT_EQ(Full(t), (Rows{{1, 3}, {4, 6}, {7, 9}}));
    EXPECT_EQ(m.ExtractColumns({2, 0}, t), 2); // list order
    EXPECT_EQ(Full(t), (Rows{{3, 1}, {6, 4}, {9, 7}}));
    AkRectMatrix untouched = Mat({{42}});
    // For rows, an index past the end refuses the whole list with -1, although row 0 was valid. An
    // empty list, by contrast, succeeds with 0 and empties the target.
    EXPECT_EQ(m.ExtractRows({0, 3}, untouched), -1);
    EXPECT_EQ(Full(untouched), (Rows{{42}}));
    EXPECT_EQ(m.ExtractRows({2, 0}, t), 2);
    EXPECT_EQ(Full(t), (Rows{{7, 8, 9}, {1, 2, 3}}));
    EXPECT_EQ(m.ExtractRows({}, t), 0);
    EXPECT_EQ(t.GetNRows(), 0);

    AkRectMatrix rows;
    // The arguments are first row and count: starting at row 2, two rows would run past the third.
    // A count of zero is refused as well.
    EXPECT_FALSE(rows.CopyRows(m, 2, 2));
    EXPECT_FALSE(rows.CopyRows(m, -1, 1));
    EXPECT_FALSE(rows.CopyRows(m, 0, 0));
    EXPECT_TRUE(rows.CopyRows(m, 1, 2));
    EXPECT_EQ(Full(rows), (Rows{{4, 5, 6}, {7, 8, 9}}));
    AkRectMatrix self(m);
    // Source and target are the same object, so the wanted row must be read before the matrix
    // shrinks.
    EXPECT_TRUE(self.CopyRows(self, 1, 1));
    EXPECT_EQ(Full(self), (Rows{{4, 5, 6}}));

    AkRectMatrix dst(2, 3, true);
    // The call is made on the source, with the source row first and the target row second. Column
    // counts must be equal, which is why the narrow target is refused.
    EXPECT_TRUE(m.CopyRowToRow(2, 1, dst));
    EXPECT_EQ(Full(dst), (Rows{{0, 0, 0}, {7, 8, 9}}));
    EXPECT_FALSE(m.CopyRowToRow(3, 0, dst));
    EXPECT_FALSE(m.CopyRowToRow(0, 2, dst));
    AkRectMatrix narrow(2, 2, true);
    EXPECT_FALSE(m.CopyRowToRow(0, 0, narrow));

    AkRectMatrix bd;
    EXPECT_TRUE(Mat({{1, 2}}).CreateBlockDiagonal(2, bd));
    EXPECT_EQ(Full(bd), (Rows{{1, 2, 0, 0}, {0, 0, 1, 2}}));
    EXPECT_FALSE(Mat({{1, 2}}).CreateBlockDiagonal(0, bd));
    EXPECT_FALSE(AkRectMatrix(0, 2, true).CreateBlockDiagonal(2, bd));

    AkRectMatrix sh;
    // Shifting widens the matrix with zero columns on the left; no values drop off the right.
    EXPECT_TRUE(Mat({{1, 2}, {3, 4}}).ShiftColumns(1, sh));
    EXPECT_EQ(Full(sh), (Rows{{0, 1, 2}, {0, 3, 4}}));
    EXPECT_TRUE(Mat({{1, 2}}).ShiftRows(2, sh));
    EXPECT_EQ(Full(sh), (Rows{{0, 0}, {0, 0}, {1, 2}}));
    EXPECT_FALSE(Mat({{1, 2}}).ShiftRows(-1, sh));
    AkRectMatrix inPlace = Mat({{1, 2}});
    // The result is wider than the source it replaces, so the old values must be read before the
    // storage is re-laid.
    EXPECT_TRUE(inPlace.ShiftColumns(2, inPlace));
    EXPECT_EQ(Full(inPlace), (Rows{{0, 0, 1, 2}}));
}

TEST(AkRectMatrix, ColumnOperations) {
    AkRectMatrix m = Mat({{1, 2}, {3, 4}});
    // Returns the new column count. Since rows are contiguous, adding a column moves the values of
    // every row after the first.
    EXPECT_EQ(m.AddColumn(), 3);
    EXPECT_EQ(Full(m), (Rows{{1, 2, 0}, {3, 4, 0}}));
    // Column 2 gains twice column 0 of the same matrix: 0 + 2*1 = 2 and 0 + 2*3 = 6.
    EXPECT_TRUE(m.AddToColumn(2, m, 0, 2.0));
    EXPECT_EQ(Full(m), (Rows{{1, 2, 2}, {3, 4, 6}}));
    EXPECT_FALSE(m.AddToColumn(3, m, 0, 1.0));
    EXPECT_FALSE(m.AddToColumn(0, Mat({{1}}), 0, 1.0));
    // The matrix is 2 x 3 here, and the diagonal update accepts only square ones. It succeeds
    // further down, once a transpose and a row deletion have made it 2 x 2.
    EXPECT_FALSE(m.AddToDiagonal(1.0));
    EXPECT_TRUE(m.ColScale(1, -1.0));
    EXPECT_FALSE(m.ColScale(3, -1.0));
    EXPECT_TRUE(m.ZeroOutCol(0));
    EXPECT_FALSE(m.ZeroOutCol(-1));
    EXPECT_EQ(Full(m), (Rows{{0, -2, 2}, {0, -4, 6}}));
    m.Transpose();
    EXPECT_EQ(Full(m), (Rows{{0, 0}, {-2, -4}, {2, 6}}));
    EXPECT_TRUE(m.DeleteOneRow(0));
    EXPECT_FALSE(m.DeleteOneRow(2));
    EXPECT_EQ(Full(m), (Rows{{-2, -4}, {2, 6}}));
    EXPECT_TRUE(m.AddToDiagonal(1.0));
    EXPECT_EQ(Full(m), (Rows{{-1, -4}, {2, 7}}));
    m.Transpose();
    EXPECT_EQ(Full(m), (Rows{{-1, 2}, {-4, 7}}));
    EXPECT_TRUE(m.DeleteOneCol(0));
    EXPECT_FALSE(m.DeleteOneCol(1));
    EXPECT_EQ(Full(m), (Rows{{2}, {7}}));

    AkRectMatrix t(2, 3, true);
    EXPECT_TRUE(m.CopyColToCol(0, 2, t));
    EXPECT_EQ(Full(t), (Rows{{0, 0, 2}, {0, 0, 7}}));
    EXPECT_FALSE(m.CopyColToCol(0, 3, t));
    EXPECT_FALSE(Mat({{1}}).CopyColToCol(0, 0, t));

    AkRectMatrix r(2, 3, true);
    // Here the call is made on the target, the reverse of CopyColToCol. The source column has
    // three entries and must match the three columns of r.
    EXPECT_TRUE(r.CopyColToRow(Mat({{1, 2}, {3, 4}, {5, 6}}), 1, 1));
    EXPECT_EQ(Full(r), (Rows{{0, 0, 0}, {2, 4, 6}}));
    EXPECT_FALSE(r.CopyColToRow(Mat({{1, 2}, {3, 4}}), 1, 1));
    AkRectMatrix sq = Mat({{1, 2}, {3, 4}});
    EXPECT_TRUE(sq.CopyColToRow(sq, 0, 0)); // row 0 := column 0, read before writing
    EXPECT_EQ(Full(sq), (Rows{{1, 3}, {3, 4}}));

    AkRectMatrix cols;
    EXPECT_TRUE(cols.CopyColumns(Mat({{1, 2, 3}, {4, 5, 6}}), 1, 2));
    EXPECT_EQ(Full(cols), (Rows{{2, 3}, {5, 6}}));
    EXPECT_FALSE(cols.CopyColumns(Mat({{1, 2, 3}}), 2, 2));
    EXPECT_FALSE(cols.CopyColumns(Mat({{1, 2, 3}}), 0, 0));
    EXPECT_EQ(Full(cols), (Rows{{2, 3}, {5, 6}}));
}

TEST(AkRectMatrix, BuildingLargerMatrices) {
    AkRectMatrix v;
    v.ComputeVecProduct({1, 2}, {3, 4, 5});
    EXPECT_EQ(Full(v), (Rows{{3, 4, 5}, {6, 8, 10}}));

    AkRectMatrix m = Mat({{1, 2}, {3, 4}});
    AkRectMatrix e;
    // The result has one column per bit. Source columns fill the set positions 1 and 3 in order,
    // and the clear positions become zero columns.
    EXPECT_TRUE(m.Expand(AkBitSet(std::vector<bool>{false, true, false, true}), false, e));
    EXPECT_EQ(Full(e), (Rows{{0, 1, 0, 2}, {0, 3, 0, 4}}));
    EXPECT_TRUE(m.Expand(AkBitSet(std::vector<bool>{true, true, true}), true, e));
    EXPECT_EQ(Full(e), (Rows{{1, 2}, {3, 4}, {0, 0}})); // this runs out of rows

    AkRectMatrix below = Mat({{1, 2}});
    EXPECT_TRUE(below.ExpandRectangular(Mat({{3, 4}, {5, 6}})));
    EXPECT_EQ(Full(below), (Rows{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_FALSE(below.ExpandRectangular(Mat({{1}})));
    EXPECT_EQ(below.GetNRows(), 3);

    AkRectMatrix sq;
    // Adds the given row as both a new last row and a new last column, with 0 in the corner. It
    // needs a square matrix and a row as long as its side.
    EXPECT_TRUE(Mat({{2}}).ExpandSquare(Mat({{3}}), sq));
    EXPECT_EQ(Full(sq), (Rows{{2, 3}, {3, 0}}));
    EXPECT_TRUE(Mat({{1, 2}, {2, 5}}).ExpandSquare(Mat({{7, 8}}), sq));
    EXPECT_EQ(Full(sq), (Rows{{1, 2, 7}, {2, 5, 8}, {7, 8, 0}}));
    EXPECT_FALSE(Mat({{1, 2}}).ExpandSquare(Mat({{1, 2}}), sq));
    EXPECT_FALSE(Mat({{1}}).ExpandSquare(Mat({{1, 2}}), sq));
}

TEST(AkRectMatrix, Dumps) {
    AkRectMatrix m = Mat({{1, 2.5}, {-3, 0}});
    // The whole text is compared, so spacing matters: Display pads the row number, while DisplayF
    // does not and adds the row size.
    EXPECT_EQ(Capture(&AkRectMatrix::Display, m), "\nAkRectMatrix display start"
                                                   "\nNumber of rows = 2"
                                                   "\nNumber of columns = 2"
                                                   "\nrow  0: \n  1 2.5"
                                                   "\nrow  1: \n  -3 0"
                                                   "\nAkRectMatrix display end");
    EXPECT_EQ(Capture(&AkRectMatrix::DisplayF, m), "\nAkRectMatrix full matrix display start"
                                                    "\nNumber of rows = 2"
                                                    "\nNumber of columns = 2"
                                                    "\nrow 0:  (size = 2)\n  1 2.5"
                                                    "\nrow 1:  (size = 2)\n  -3 0"
                                                    "\nAkRectMatrix display end");
    // Without columns the row headers are left out too, although the row count still prints as 2.
    EXPECT_EQ(Capture(&AkRectMatrix::Display, AkRectMatrix(2, 0, true)), "\nAkRectMatrix display start"
                                                                          "\nNumber of rows = 2"
                                                                          "\nNumber of columns = 0"
                                                                          "\nAkRectMatrix display end");
}

}  // namespace ak_rect_matrix_test
