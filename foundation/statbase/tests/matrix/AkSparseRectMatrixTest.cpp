/*
 * Checks a sparse matrix that stores the same number of elements in every row, by comparing its
 * results with hand-written values and with plain dense computations from the naive helpers. Most
 * tests fill the matrix through Append, convert it with naive::Of, and compare products, copies or
 * reshaped forms with the dense result. Target matrices and output vectors are reused from call to
 * call, so a call that fails to resize or clear its target shows up in the next comparison.
 * Refused calls are checked by their return value, and often by reading the matrix again to see
 * that its rows survived.
 */
#include "statbase/matrix/AkSparseRectMatrix.h"

#include "DisplayCapture.h"
#include "NaiveDense.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSparseVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ak_sparse_rect_matrix_test {

using AkCommon_820::AkMV;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSparseRectMatrix;
using ReVero_820::AkSparseVector;

// The vectors are taken by value because AkSparseVector refers to the caller's vectors instead of
// owning copies. As parameters they live until AddRow has returned, so braced lists can be passed.
// The result is the new row count, or -1 when the row is refused.
int Append(AkSparseRectMatrix& z, std::vector<int> idx, std::vector<double> val) {
    return z.AddRow(AkSparseVector(idx, val));
}

// Rows (0: col 1 = 2, col 3 = -1), (1: col 0 = 4, col 2 = 5), (2: col 2 = 3, col 3 = 6) of a
// 3 x 4 matrix, two elements per row.
void Fill(AkSparseRectMatrix& z) {
    // Each row must bring exactly two elements, the count both callers' matrices were built with.
    // Fill ignores the results of Append, so a mismatch would only show in the later comparisons.
    Append(z, {1, 3}, {2, -1});
    Append(z, {0, 2}, {4, 5});
    Append(z, {2, 3}, {3, 6});
}

// The matrix of Fill, entered a second time element by element. It does not pass through the
// sparse class, so an error in AddRow cannot hide in both sides of a comparison.
naive::Dense Example() {
    naive::Dense d(3, 4);
    d(0, 1) = 2;
    d(0, 3) = -1;
    d(1, 0) = 4;
    d(1, 2) = 5;
    d(2, 2) = 3;
    d(2, 3) = 6;
    return d;
}

TEST(AkSparseRectMatrix, AppendsRowsOfTheFixedCount) {
    AkSparseRectMatrix z(4, 10, 2);
    EXPECT_TRUE(z.IsValidMatrix());
    EXPECT_EQ(z.GetNRows(), 0);
    EXPECT_EQ(z.GetMatrixType(), 1);
    EXPECT_EQ(Append(z, {1, 7}, {3.5, -2}), 1);
    // Three elements do not fit rows of two, and the row is refused as a whole instead of being
    // cut.
    EXPECT_EQ(Append(z, {1, 2, 3}, {1, 1, 1}), -1);
    EXPECT_EQ(Append(z, {4, 10}, {1, 1}), -1); // column 10 of 10 columns
    EXPECT_EQ(z.GetNRows(), 1);
    // Column 3 lies between the stored columns 1 and 7 and has no slot, so it reads as zero.
    EXPECT_EQ(z.GetElem(0, 3), 0.0);
    EXPECT_EQ(z.GetElem(0, 7), -2.0);
    EXPECT_EQ(z.GetElem(0, 1), 3.5);
    // Column 7 is the second stored element of row 0, hence index 1. Column 8 has no slot and
    // gives -1.
    EXPECT_EQ(z.FindIndex(0, 7), 1);
    EXPECT_EQ(z.FindIndex(0, 8), -1);
    // Writing zero to a position without a slot changes nothing and succeeds. A non-zero value
    // there has nowhere to go and is refused, because SetElem does not change which columns a row
    // stores.
    EXPECT_TRUE(z.SetElem(0, 3, 0.0));
    EXPECT_FALSE(z.SetElem(0, 3, 2.0));
    EXPECT_TRUE(z.SetElem(0, 7, 9.0));
    EXPECT_EQ(z.GetElem(0, 7), 9.0);
}

TEST(AkSparseRectMatrix, CapacityGrowsToTenThenByHalf) {
    AkSparseRectMatrix z(4, 10, 1);
    for (int r = 0; r < 5; ++r)
        Append(z, {r}, {1.0});
    // The fifth row exceeds the initial capacity of 4. Half as much again would be only 6, so the
    // minimum of 10 applies.
    EXPECT_EQ(z.GetCapacity(), 10);
    for (int r = 5; r < 11; ++r)
        Append(z, {r % 10}, {1.0});
    // The eleventh row exceeds 10, and 10 + 5 gives 15.
    EXPECT_EQ(z.GetCapacity(), 15);
    EXPECT_EQ(z.GetNRows(), 11);
    // Clear keeps the storage: appending again does not grow it before the old capacity.
    z.Clear();
    EXPECT_EQ(z.GetNRows(), 0);
    for (int r = 0; r < 15; ++r)
        Append(z, {r % 10}, {2.0});
    EXPECT_EQ(z.GetCapacity(), 15);
    // Row 14 was appended with column 14 % 10 = 4.
    EXPECT_EQ(z.GetElem(14, 4), 2.0);
}

TEST(AkSparseRectMatrix, AddRowCutsAPartOfALongerSparseVector) {
    AkSparseRectMatrix z(4, 10, 2);
    const std::vector<int> idx = {0, 2, 5, 9};
    const std::vector<double> val = {10, 20, 50, 90};
    const AkSparseVector v(idx, val);
    // Offset 2 is subtracted from the column numbers, and -1 asks the method to find the first
    // element itself. That is the element at index 2, so the two taken are 2 and 5, stored as
    // columns 0 and 3 with values 20 and 50.
    EXPECT_EQ(z.AddRow(v, 2, -1), 1);
    std::vector<int> ri;
    std::vector<double> rv;
    ASSERT_TRUE(z.GetRow(0, ri, rv));
    EXPECT_EQ(ri, (std::vector<int>{0, 3}));
    EXPECT_EQ(rv, (std::vector<double>{20, 50}));
    // No index reaches 10, so there is no first element to start from.
    EXPECT_EQ(z.AddRow(v, 10, -1), -1);
    // An explicit start before the offset would store a negative column.
    EXPECT_EQ(z.AddRow(v, 2, 0), -1);
    EXPECT_EQ(z.AddRow(v, 0, 3), -1); // runs past the vector
    EXPECT_EQ(z.GetNRows(), 1);
}

TEST(AkSparseRectMatrix, RowsColumnsAndFullFormAgreeWithTheDenseMatrix) {
    AkSparseRectMatrix z(2, 4, 2);
    Fill(z);
    const naive::Dense d = Example();
    EXPECT_TRUE(naive::Near(naive::Of(z), d));
    AkRectMatrix full;
    ASSERT_TRUE(z.CreateFullMatrix(full));
    EXPECT_TRUE(naive::Near(naive::Of(full), d));
    std::vector<double> v;
    ASSERT_TRUE(z.GetRow(1, v));
    EXPECT_EQ(v, (std::vector<double>{4, 0, 5, 0}));
    ASSERT_TRUE(z.GetCol(3, v));
    EXPECT_EQ(v, (std::vector<double>{-1, 0, 6}));
    EXPECT_FALSE(z.GetCol(4, v));
    EXPECT_FALSE(z.GetRow(3, v));
    std::vector<std::vector<int>> cr;
    std::vector<std::vector<double>> cv;
    ASSERT_TRUE(z.GetSparseMatrixColumns(cr, cv));
    ASSERT_EQ(cr.size(), 4u);
    EXPECT_EQ(cr[2], (std::vector<int>{1, 2}));
    EXPECT_EQ(cv[2], (std::vector<double>{5, 3}));
    // The lists still hold the columns from the call above, which is enough for a refusal.
    EXPECT_FALSE(z.GetSparseMatrixColumns(cr, cv)); // the lists must be empty
    z.ExtractLastCol(v);
    EXPECT_EQ(v, (std::vector<double>{-1, 0, 6}));
    // Column 2 holds 5 and 3, so 25 + 9 = 34. Row 2 holds 3 and 6, so 9 + 36 = 45.
    EXPECT_DOUBLE_EQ(z.ColNorm(2), std::sqrt(34.0));
    EXPECT_DOUBLE_EQ(z.RowNorm(2), std::sqrt(45.0));
    // An index equal to the count is already out of range. The result is the missing value, which
    // a caller can tell from the norm 0 of a zero column.
    EXPECT_TRUE(AkMV::IsMissing(z.ColNorm(4)));
    EXPECT_TRUE(AkMV::IsMissing(z.RowNorm(3)));
    EXPECT_FALSE(z.IsRowZero(0));
    // The end of the range is included: row 0 has an element in column 3, and the row is zero
    // afterwards only if that one is cleared too.
    EXPECT_TRUE(z.ZeroOutRowPart(0, 0, 3));
    EXPECT_TRUE(z.IsRowZero(0));
}

TEST(AkSparseRectMatrix, ProductsAgreeWithTheDenseMatrix) {
    naive::Gen g(7);
    AkSparseRectMatrix z(3, 6, 3);
    g.Sparse(z, 8, 6, 3);
    const naive::Dense d = naive::Of(z);
    const std::vector<double> x6 = g.Vec(6), x8 = g.Vec(8);
    std::vector<double> out;
    // The product with x6 has 8 elements and the transposed product below has 6, both written to
    // the same vector, so each call has to set the length.
    ASSERT_TRUE(z.ComputeRV(x6, out));
    EXPECT_TRUE(naive::Near(out, naive::MulV(d, x6)));
    ASSERT_TRUE(z.ComputeVR(x8, out));
    EXPECT_TRUE(naive::Near(out, naive::MulV(naive::T(d), x8)));
    // x8 has 8 elements, so the condition holds and the call receives 5 values where 6 columns
    // need 6.
    EXPECT_FALSE(z.ComputeRV(x8.size() > 5 ? std::vector<double>(5) : x8, out));

    const AkRectMatrix m = g.Rect(6, 4);
    AkRectMatrix target;
    ASSERT_TRUE(z.ComputeMatrixProduct(m, target));
    EXPECT_TRUE(naive::Near(naive::Of(target), naive::Mul(d, naive::Of(m))));
    // this * M' with M of 3 rows fills 3 columns in every row; dense and sparse M alike.
    const AkRectMatrix m3 = g.Rect(3, 6);
    ASSERT_TRUE(z.ComputeProductMatrixTrans(m3, target));
    EXPECT_TRUE(naive::Near(naive::Of(target), naive::Mul(d, naive::T(naive::Of(m3)))));
    AkSparseRectMatrix z2(2, 6, 2);
    g.Sparse(z2, 3, 6, 2);
    ASSERT_TRUE(z.ComputeProductMatrixTrans(z2, target));
    EXPECT_TRUE(naive::Near(naive::Of(target), naive::Mul(d, naive::T(naive::Of(z2)))));
    EXPECT_FALSE(z.ComputeProductMatrixTrans(g.Rect(3, 5), target));

    // Element (j, k) of D'D is the dot product of columns j and k, and element (i, k) of DD' that
    // of rows i and k. The loops below compare each pair.
    const naive::Dense dtd = naive::Mul(naive::T(d), d), ddt = naive::Mul(d, naive::T(d));
    for (int j = 0; j < 6; ++j)
        for (int k = 0; k < 6; ++k)
            EXPECT_TRUE(naive::Near(z.DotProductCol(j, k), dtd(j, k)));
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 8; ++k)
            EXPECT_TRUE(naive::Near(z.DotProductRows(i, k), ddt(i, k)));
    EXPECT_TRUE(AkMV::IsMissing(z.DotProductRows(0, 8)));
    EXPECT_TRUE(AkMV::IsMissing(z.DotProductCol(-1, 0)));
    EXPECT_TRUE(naive::Near(z.DotProductRowCol(2, m, 1), naive::Mul(d, naive::Of(m))(2, 1)));
    // m3 has 3 rows, too few for a row of 6 columns.
    EXPECT_TRUE(AkMV::IsMissing(z.DotProductRowCol(2, m3, 1)));

    std::vector<double> acc(10, 1.0);
    // Eight rows starting at position 2 end exactly at the length 10. Starting at 3 would need 11,
    // which the last call checks.
    ASSERT_TRUE(z.IncrVecByColumn(4, acc, 2, 8, 0.5, true));
    for (int r = 0; r < 8; ++r)
        EXPECT_DOUBLE_EQ(acc[static_cast<std::size_t>(2 + r)], 1.0 + 0.5 * d(r, 4));
    EXPECT_FALSE(z.IncrVecByColumn(4, acc, 3, 8, 0.5, true));
}

TEST(AkSparseRectMatrix, CopiesAndReshapingKeepTheElements) {
    AkSparseRectMatrix z(2, 4, 2);
    Fill(z);
    const naive::Dense d = Example();

    AkRectMatrix dense;
    // Columns -1 and 7 do not exist and are skipped, and the result counts the two that were
    // taken. The order of the list is kept, so column 3 comes first in the target.
    EXPECT_EQ(z.ExtractColumns({-1, 3, 1, 7}, dense), 2);
    ASSERT_EQ(dense.GetNRows(), 3);
    ASSERT_EQ(dense.GetNCols(), 2);
    EXPECT_EQ(dense.GetElem(0, 0), -1.0);
    EXPECT_EQ(dense.GetElem(0, 1), 2.0);
    EXPECT_EQ(dense.GetElem(2, 0), 6.0);
    EXPECT_EQ(z.ExtractRows({2, 5, 0}, dense), 2);
    EXPECT_TRUE(naive::Near(naive::Of(dense), [&] {
        naive::Dense w(2, 4);
        for (int j = 0; j < 4; ++j) {
            w(0, j) = d(2, j);
            w(1, j) = d(0, j);
        }
        return w;
    }()));

    ASSERT_TRUE(z.CreateBlockDiagonal(2, dense));
    EXPECT_TRUE(naive::Near(naive::Of(dense), naive::Copies(d, 2)));
    // The target starts with one column and must take on 8, but its two elements per row already
    // match those of z.
    AkSparseRectMatrix sparseBlocks(1, 1, 2);
    ASSERT_TRUE(z.CreateBlockDiagonal(2, sparseBlocks));
    EXPECT_TRUE(naive::Near(naive::Of(sparseBlocks), naive::Copies(d, 2)));

    ASSERT_TRUE(z.ShiftColumns(2, dense));
    naive::Dense shifted(3, 6);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            shifted(i, j + 2) = d(i, j);
    EXPECT_TRUE(naive::Near(naive::Of(dense), shifted));
    ASSERT_TRUE(z.ShiftRows(1, dense));
    naive::Dense down(4, 4);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            down(i + 1, j) = d(i, j);
    EXPECT_TRUE(naive::Near(naive::Of(dense), down));

    // Row 1 copied into a dense and into a sparse target.
    AkRectMatrix two(2, 4, true);
    // The 9 must give way to 4. A copy that added to the row would leave 13.
    two.SetElem(0, 0, 9.0);
    ASSERT_TRUE(z.CopyRowToRow(1, 0, two));
    EXPECT_EQ(two.GetElem(0, 0), 4.0);
    EXPECT_EQ(two.GetElem(0, 2), 5.0);
    AkSparseRectMatrix other(2, 4, 2);
    // CopyRowToRow writes to an existing row, so the empty target needs row 0 first.
    other.AddRow();
    ASSERT_TRUE(z.CopyRowToRow(2, 0, other));
    EXPECT_EQ(other.GetElem(0, 3), 6.0);
    AkSparseRectMatrix three(2, 4, 3);
    three.AddRow();
    // Rows of two elements cannot be copied to rows of three, even though the column counts agree.
    EXPECT_FALSE(z.CopyRowToRow(2, 0, three));
}

TEST(AkSparseRectMatrix, CopyRowsNeedsExactlyMNonZerosPerRow) {
    AkRectMatrix m(4, 5, true);
    m.SetElem(1, 0, 1.0);
    m.SetElem(1, 4, 2.0);
    m.SetElem(2, 1, 3.0);
    m.SetElem(2, 2, 4.0);
    m.SetElem(3, 3, 5.0); // one non-zero only
    AkSparseRectMatrix z(2, 5, 2);
    ASSERT_TRUE(z.CopyRows(m, 1, 2));
    EXPECT_EQ(z.GetNRows(), 2);
    EXPECT_EQ(z.GetElem(0, 4), 2.0);
    EXPECT_EQ(z.GetElem(1, 1), 3.0);
    // The last argument is a number of rows, so this asks for rows 2 and 3. Row 3 has a single
    // non-zero, and the call fails without losing the two rows copied before.
    EXPECT_FALSE(z.CopyRows(m, 2, 2));
    EXPECT_EQ(z.GetNRows(), 2);
    EXPECT_EQ(z.GetElem(1, 2), 4.0);
}

TEST(AkSparseRectMatrix, ZeroOutRowPartTouchesOnlyEntriesInTheRange) {
    AkSparseRectMatrix z(2, 10, 2);
    Append(z, {3, 8}, {1, 2});
    Append(z, {1, 2}, {3, 4});
    // Row 1 stores columns 1 and 2 only. A range without stored elements is still a success.
    EXPECT_TRUE(z.ZeroOutRowPart(1, 5, 9));
    EXPECT_EQ(z.GetElem(1, 1), 3.0);
    EXPECT_EQ(z.GetElem(1, 2), 4.0);
    EXPECT_EQ(z.GetElem(0, 8), 2.0);
    // An end equal to the column count is accepted, while 11 is refused below.
    EXPECT_TRUE(z.ZeroOutRowPart(0, 5, 10));
    EXPECT_EQ(z.GetElem(0, 8), 0.0);
    EXPECT_EQ(z.GetElem(0, 3), 1.0);
    EXPECT_FALSE(z.ZeroOutRowPart(0, 5, 11));
    EXPECT_FALSE(z.ZeroOutRowPart(2, 0, 1));
}

TEST(AkSparseRectMatrix, ResizeBelowTheRowCountIsRefusedAndKeepsTheRows) {
    AkSparseRectMatrix z(2, 4, 2);
    Fill(z);
    const naive::Dense before = naive::Of(z);
    // One column cannot hold two elements per row, so the shape stays as it was.
    EXPECT_FALSE(z.Resize(3, 1));
    EXPECT_EQ(z.GetNCols(), 4);
    EXPECT_EQ(z.GetNNZRowElements(), 2);
    EXPECT_TRUE(naive::Near(naive::Of(z), before));
    // Growing keeps every stored row; the capacity follows the row count.
    ASSERT_TRUE(z.Resize(20, 6));
    // The capacity is 20 rows plus half of that.
    EXPECT_EQ(z.GetCapacity(), 30);
    EXPECT_EQ(z.GetElem(2, 3), 6.0);
    // Fewer rows drop rows from view; AddRow() brings the old entries back.
    ASSERT_TRUE(z.Resize(1, 6));
    EXPECT_EQ(z.AddRow(), 2);
    EXPECT_EQ(z.GetElem(1, 2), 5.0);
}

TEST(AkSparseRectMatrix, ShrinkingColumnsHidesEntriesPastTheLastColumn) {
    AkSparseRectMatrix z(2, 4, 2);
    Fill(z);
    ASSERT_TRUE(z.Resize(3, 2));
    std::vector<double> row;
    ASSERT_TRUE(z.GetRow(0, row));
    // Row 0 keeps column 1 in view and its element in column 3 is hidden. Both elements of row 2
    // lie in columns 2 and 3, so that row reads as zeros.
    EXPECT_EQ(row, (std::vector<double>{0, 2}));
    ASSERT_TRUE(z.GetRow(2, row));
    EXPECT_EQ(row, (std::vector<double>{0, 0}));
    // SetNRowsCols below m gives 0 columns: an invalid matrix whose rows read as empty.
    ASSERT_TRUE(z.SetNRowsCols(3, 1, true));
    EXPECT_EQ(z.GetNCols(), 0);
    EXPECT_FALSE(z.IsValidMatrix());
    ASSERT_TRUE(z.GetRow(1, row));
    EXPECT_TRUE(row.empty());
}

TEST(AkSparseRectMatrix, SubMatrixAndSquareExpansion) {
    AkSparseRectMatrix z(3, 6, 3);
    Append(z, {1, 2, 4}, {1, 2, 3});
    Append(z, {1, 3, 4}, {4, 5, 6});
    AkSparseRectMatrix sub(2, 3, 2);
    // Columns 2 .. 4, entries 1 .. 2 of every row (located in the first row).
    ASSERT_TRUE(z.ExtractSubSparseRectMat(2, 3, 2, sub, -1));
    EXPECT_EQ(sub.GetNRows(), 2);
    EXPECT_EQ(sub.GetElem(0, 0), 2.0);
    EXPECT_EQ(sub.GetElem(0, 2), 3.0);
    EXPECT_EQ(sub.GetElem(1, 1), 5.0);
    EXPECT_EQ(sub.GetElem(1, 2), 6.0);
    // The target must already have the 3 columns asked for.
    AkSparseRectMatrix wrong(2, 4, 2);
    EXPECT_FALSE(z.ExtractSubSparseRectMat(2, 3, 2, wrong, -1));

    // [S M'; M 0] for the square 2 x 2 sparse S and M = (3, 0).
    AkSparseRectMatrix s(2, 2, 1);
    Append(s, {0}, {2});
    Append(s, {1}, {7});
    AkRectMatrix m(1, 2, true);
    m.SetElem(0, 0, 3.0);
    AkRectMatrix target;
    ASSERT_TRUE(s.ExpandSquare(m, target));
    naive::Dense want(3, 3);
    want(0, 0) = 2;
    want(1, 1) = 7;
    want(0, 2) = 3;
    want(2, 0) = 3;
    EXPECT_TRUE(naive::Near(naive::Of(target), want));
    EXPECT_FALSE(z.ExpandSquare(m, target));

    // Row 1 of s takes column 1 of a dense matrix with exactly one non-zero.
    AkRectMatrix col(2, 3, true);
    col.SetElem(0, 1, 8.0);
    // The single non-zero of column 1 stands in row 0, so row 1 of s now stores column 0. Its old
    // element 7 in column 1 is replaced, as each row has one slot.
    ASSERT_TRUE(s.CopyColToRow(col, 1, 1));
    EXPECT_EQ(s.GetElem(1, 0), 8.0);
    EXPECT_EQ(s.GetElem(1, 1), 0.0);
    EXPECT_FALSE(s.CopyColToRow(col, 0, 1)); // no non-zero in column 0
    EXPECT_EQ(s.GetElem(1, 0), 8.0);
}

TEST(AkSparseRectMatrix, DisplayShowsDenseRows) {
    AkSparseRectMatrix z(2, 4, 2);
    Fill(z);
    const std::string out = displaytest::Captured([&] { z.Display(); });
    EXPECT_NE(out.find(" AkSparseRectMatrix display start"), std::string::npos);
    // Rows are printed in full, with zeros at the positions that are not stored.
    EXPECT_NE(out.find("row  1: \n  4 0 5 0"), std::string::npos) << out;
    EXPECT_NE(out.find("AkSparseRectMatrix display end. \r\n"), std::string::npos);
}

}  // namespace ak_sparse_rect_matrix_test
