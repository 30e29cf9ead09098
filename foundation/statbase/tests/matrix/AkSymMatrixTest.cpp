/*
 * Checks a symmetric matrix that keeps its lower triangle row by row in one flat vector, n(n+1)/2
 * values for n rows, with a block count and block size on top. Most tests build a small matrix
 * from nested braces with Sym, apply one operation and compare Full's square expansion with
 * hand-worked values; one test uses random data instead. Bad arguments are expected to return
 * false and leave the matrix or output vector as it was, so rejected calls often sit ahead of the
 * valid one on the same object. The tests share no state, but steps inside a test build on one
 * another.
 */
#include "statbase/matrix/AkSymMatrix.h"

#include "MatrixTestSupport.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkRectMatrix.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace ak_sym_matrix_test {

using ReVero_820::AkBitSet;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using matrixtest::Capture;
using matrixtest::Full;
using matrixtest::Sym;

// Element k of the list stands for row or column k, so the list length matters to calls that check
// the set against the matrix.
AkBitSet Bits(std::vector<bool> v) {
    return AkBitSet(v);
}

TEST(AkSymMatrix, ConstructionCounts) {
    struct Row {
        AkSymMatrix m;
        // blocks * blockSize need not explain a zero row count: a negative size in the one-size
        // constructor still leaves one block, while a non-positive block count or size in the
        // two-size form leaves none.
        int rows, blocks, blockSize;
        // Packed length for the row count: 4 * 5 / 2 = 10 and 12 * 13 / 2 = 78.
        std::size_t storage;
    } rows[] = {
        {AkSymMatrix(), 0, 0, 0, 0},
        {AkSymMatrix(-3, true), 0, 1, 0, 0},
        {AkSymMatrix(4, false), 4, 1, 4, 10},
        {AkSymMatrix(2, 0, true), 0, 0, 0, 0},
        {AkSymMatrix(-1, 5, true), 0, 0, 0, 0},
        {AkSymMatrix(3, 4, true), 12, 3, 4, 78},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.m.GetNRows(), r.rows);
        EXPECT_EQ(r.m.GetNBlocks(), r.blocks);
        EXPECT_EQ(r.m.GetBlockSize(), r.blockSize);
        EXPECT_EQ(r.m.AsVectorConst().size(), r.storage);
        EXPECT_TRUE(r.m.IsValidMatrix());
        EXPECT_EQ(r.m.GetType(), 0);
        // The matrix built with false is held to zero contents too.
        for (double x : r.m.AsVectorConst())
            EXPECT_EQ(x, 0.0);
    }
}

TEST(AkSymMatrix, PackedLayoutIsLowerTriangleByRows) {
    AkSymMatrix m(3, true);
    // Each value encodes its packed position, so a read shows which slot was used: (2,1) is slot 2
    // * 3 / 2 + 1 = 4 and must give 14.
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(m.SetElem(k, 10.0 + k));
    // Three rows hold slots 0 to 5, so 6 is the first one past the end.
    EXPECT_FALSE(m.SetElem(6, 1.0));
    EXPECT_FALSE(m.SetElem(-1, 1.0));
    // (0,0) (1,0) (1,1) (2,0) (2,1) (2,2)
    EXPECT_EQ(m.GetElem(1, 0), 11.0);
    EXPECT_EQ(m.GetElem(0, 1), 11.0);
    EXPECT_EQ(m.GetElem(2, 1), 14.0);
    EXPECT_EQ(m.GetElem(1, 2), 14.0);
    EXPECT_EQ(m.GetElem(2, 2), 15.0);
    m.SetElem(0, 2, -1.0); // upper triangle writes the same element
    // (0,2) is stored as (2,0), slot 2 * 3 / 2 + 0 = 3.
    EXPECT_EQ(m.AsVectorConst()[3], -1.0);
    // The packed position is formed in 64 bits.
    EXPECT_EQ(AkSymMatrix::PackedIndex(70000, 69999), 70000ull * 70001ull / 2 + 69999ull);
    // 2^61 - 2^30 elements, more doubles than a vector can hold, which is why the next test can
    // rely on INT_MAX rows failing.
    EXPECT_EQ(AkSymMatrix::PackedSize(INT_MAX), 2305843008139952128ull);

    AkSymMatrix b(2, 3, true);
    b.SetElem(4, 2, 7.0);
    // Block row 1, block column 0, then row 1 and column 2 inside that block: 1 * 3 + 1 = 4 and 0
    // * 3 + 2 = 2.
    EXPECT_EQ(b.GetElem(1, 0, 1, 2), 7.0);
}

TEST(AkSymMatrix, AllocationFailureMarksInvalid) {
    AkSymMatrix m(INT_MAX, true);
    EXPECT_FALSE(m.IsValidMatrix());
    // The invalid state is a row count of -1 with empty storage, which keeps it apart from a valid
    // matrix of 0 rows.
    EXPECT_EQ(m.GetNRows(), -1);
    EXPECT_TRUE(m.AsVectorConst().empty());
    AkSymMatrix copy(m);
    EXPECT_FALSE(copy.IsValidMatrix());
    // A failed matrix is not lost for good: a later Resize that succeeds makes it valid again,
    // with 2 * 3 / 2 = 3 elements.
    EXPECT_TRUE(m.Resize(2));
    EXPECT_TRUE(m.IsValidMatrix());
    EXPECT_EQ(m.AsVectorConst().size(), 3u);

    AkSymMatrix n(2, true);
    // A failure on a matrix that already held data also ends in the invalid state; the two old
    // rows are not kept.
    EXPECT_FALSE(n.SetNRows(INT_MAX, true));
    EXPECT_EQ(n.GetNRows(), -1);
    EXPECT_TRUE(n.AsVectorConst().empty());
    AkSymMatrix big(65536, 65536, true); // 2^32 rows do not fit an int
    EXPECT_FALSE(big.IsValidMatrix());
}

TEST(AkSymMatrix, ResizeKeepsLeadingBlock) {
    AkSymMatrix m = Sym({{1, 2}, {2, 3}});
    // Growth appends whole packed rows, so the old values stay in their slots and the new row
    // reads as zero.
    EXPECT_TRUE(m.Resize(3));
    EXPECT_EQ(Full(m), (std::vector<std::vector<double>>{{1, 2, 0}, {2, 3, 0}, {0, 0, 0}}));
    EXPECT_EQ(m.GetNBlocks(), 1);
    EXPECT_EQ(m.GetBlockSize(), 3);
    EXPECT_TRUE(m.Resize(1));
    EXPECT_EQ(Full(m), (std::vector<std::vector<double>>{{1}}));
    // A negative size counts as 0 here and the block count stays 1, unlike SetNRows below, which
    // drops it to 0.
    EXPECT_TRUE(m.Resize(-1));
    EXPECT_EQ(m.GetNRows(), 0);
    EXPECT_EQ(m.GetNBlocks(), 1);
    EXPECT_EQ(m.GetBlockSize(), 0);

    AkSymMatrix s = Sym({{1, 2}, {2, 3}});
    // With false the old value at (1,0) survives the growth; with true the contents are zeroed
    // even though the size stays 3.
    EXPECT_TRUE(s.SetNRows(3, false));
    EXPECT_EQ(s.GetElem(1, 0), 2.0);
    EXPECT_TRUE(s.SetNRows(3, true));
    EXPECT_EQ(s.GetElem(1, 0), 0.0);
    EXPECT_TRUE(s.SetNRows(-1, true));
    EXPECT_EQ(s.GetNRows(), 0);
    EXPECT_EQ(s.GetNBlocks(), 0);
}

TEST(AkSymMatrix, BlocksDataAndDeletion) {
    AkSymMatrix m(6, true);
    // The block count must be positive and divide the row count: 4 does not divide 6, while 3
    // gives blocks of 2.
    EXPECT_FALSE(m.SetNBlocks(4));
    EXPECT_FALSE(m.SetNBlocks(0));
    EXPECT_TRUE(m.SetNBlocks(3));
    EXPECT_EQ(m.GetNBlocks(), 3);
    EXPECT_EQ(m.GetBlockSize(), 2);
    EXPECT_FALSE(AkSymMatrix().SetNBlocks(1));

    AkSymMatrix d = Sym({{1, 2, 3}, {2, 4, 5}, {3, 5, 6}});
    d.SetNBlocks(3);
    EXPECT_FALSE(d.DeleteOneRow(3));
    EXPECT_FALSE(d.DeleteOneRow(-1));
    // Row 1 and column 1 go together, taking out 2, 4 and 5; the packed remainder 1, 3, 6 closes
    // up.
    EXPECT_TRUE(d.DeleteOneRow(1));
    EXPECT_EQ(Full(d), (std::vector<std::vector<double>>{{1, 3}, {3, 6}}));
    EXPECT_EQ(d.AsVectorConst().size(), 3u);
    EXPECT_EQ(d.GetBlockSize(), 2);
    EXPECT_EQ(d.GetNBlocks(), 3);

    AkSymMatrix src = Sym({{9, 8}, {8, 7}});
    src.SetNBlocks(2);
    AkSymMatrix dst(5, true);
    // The target takes over the source's size and block layout as well as its values, so its own 5
    // rows do not matter.
    dst.SetData(src);
    EXPECT_EQ(dst.GetNRows(), 2);
    EXPECT_EQ(dst.GetNBlocks(), 2);
    EXPECT_EQ(dst.GetBlockSize(), 1);
    EXPECT_EQ(Full(dst), Full(src));

    AkSymMatrix big = Sym({{1, 2, 3}, {2, 4, 5}, {3, 5, 6}});
    AkSymMatrix lead = Sym({{-1, -2}, {-2, -3}});
    // lead has 2 rows and cannot supply 3.
    EXPECT_FALSE(big.ReplaceFirstRows(lead, 3));
    EXPECT_FALSE(big.ReplaceFirstRows(lead, 0));
    // Just the leading 2 x 2 part is overwritten; the 3 and 5 that tie row 2 to the first rows
    // remain.
    EXPECT_TRUE(big.ReplaceFirstRows(lead, 2));
    EXPECT_EQ(Full(big), (std::vector<std::vector<double>>{{-1, -2, 3}, {-2, -3, 5}, {3, 5, 6}}));
}

TEST(AkSymMatrix, CopiesAreDeep) {
    AkSymMatrix a = Sym({{1, 2}, {2, 3}});
    AkSymMatrix b(a);
    b.SetElem(1, 0, 9);
    EXPECT_EQ(a.GetElem(1, 0), 2.0);
    AkSymMatrix c;
    c = a;
    c.SetElem(0, 0, 9);
    EXPECT_EQ(a.GetElem(0, 0), 1.0);
    c = *&c;  // self-assignment (through *& so that clang does not take it for a slip)
    EXPECT_EQ(c.GetElem(0, 0), 9.0);
}

// Rows, diagonal and the row-wise updates against a full copy of a random matrix.
TEST(AkSymMatrix, RowsMatchFullMatrix) {
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    const int n = 7;
    AkSymMatrix m(n, true);
    // Filling the 28 packed values directly gives a symmetric matrix, since both triangles read
    // the same slots.
    for (double& x : m.AsVector())
        x = u(gen);
    std::vector<std::vector<double>> f = Full(m);
    for (int i = 0; i < n; ++i) {
        // Starts with the wrong length and stale values, so GetRow has to size and fill the vector
        // itself.
        std::vector<double> row(2, 5.0);
        ASSERT_TRUE(m.GetRow(i, row));
        EXPECT_EQ(row, f[i]);
    }
    std::vector<double> keep = {1, 2};
    EXPECT_FALSE(m.GetRow(n, keep));
    EXPECT_FALSE(m.GetRow(-1, keep));
    EXPECT_EQ(keep, (std::vector<double>{1, 2}));

    std::vector<double> d;
    m.GetDiagonal(d);
    ASSERT_EQ(d.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(d[i], f[i][i]);

    // IncrVecByRow: v[start + j] += a * (i, j) for j < m.
    for (int i = 0; i < n; ++i) {
        std::vector<double> v(10, 1.0);
        ASSERT_TRUE(m.IncrVecByRow(i, v, 2, 5, 0.5, true));
        for (int j = 0; j < 10; ++j) {
            // Halving is exact in binary, so the sum is rounded once and can be compared without a
            // tolerance.
            double want = (j >= 2 && j < 7) ? 1.0 + 0.5 * f[i][j - 2] : 1.0;
            EXPECT_EQ(v[j], want) << i << "," << j;
        }
    }
    std::vector<double> v(6, 1.0);
    // Each rejected call breaks one limit: row number, zero count, count above the row length,
    // negative start, and a range running past the end of v.
    EXPECT_FALSE(m.IncrVecByRow(n, v, 0, 2, 1.0, true));
    EXPECT_FALSE(m.IncrVecByRow(0, v, 0, 0, 1.0, true));
    EXPECT_FALSE(m.IncrVecByRow(0, v, 0, n + 1, 1.0, true));
    EXPECT_FALSE(m.IncrVecByRow(0, v, -1, 2, 1.0, true));
    EXPECT_FALSE(m.IncrVecByRow(0, v, 2, 5, 1.0, true)); // 2 + 5 > 6
    EXPECT_EQ(v, std::vector<double>(6, 1.0));
    // v[1] is still 1 only because the rejected calls above wrote nothing.
    EXPECT_TRUE(m.IncrVecByRow(3, v, 1, 5, 1.0, false));
    EXPECT_EQ(v[1], 1.0 + f[3][0]);

    // PutRow sets row and column i.
    std::vector<double> newRow = {1, 2, 3, 4, 5, 6, 7, 8};
    AkSymMatrix p(m);
    // A row shorter than n is refused, but newRow with 8 values for n = 7 is accepted and its last
    // value goes unused.
    EXPECT_FALSE(p.PutRow(2, std::vector<double>(n - 1, 0.0)));
    EXPECT_FALSE(p.PutRow(n, newRow));
    EXPECT_EQ(Full(p), f);
    EXPECT_TRUE(p.PutRow(2, newRow));
    for (int j = 0; j < n; ++j) {
        EXPECT_EQ(p.GetElem(2, j), newRow[j]);
        EXPECT_EQ(p.GetElem(j, 2), newRow[j]);
    }
    EXPECT_EQ(p.GetElem(4, 3), f[4][3]);
    EXPECT_TRUE(p.SetRowColToConst(5, -2.0));
    EXPECT_FALSE(p.SetRowColToConst(n, -2.0));
    // Runs after row 5 was set, so the shared element (0,5) ends as 0 and not -2; swapping the two
    // calls would change the expectation below.
    EXPECT_TRUE(p.ZeroOut(0));
    EXPECT_FALSE(p.ZeroOut(-1));
    for (int j = 0; j < n; ++j) {
        EXPECT_EQ(p.GetElem(j, 5), j == 0 ? 0.0 : -2.0);
        EXPECT_EQ(p.GetElem(0, j), 0.0);
    }
}

TEST(AkSymMatrix, GetPCol) {
    AkSymMatrix m = Sym({{1, 2, 3}, {2, 4, 5}, {3, 5, 6}});
    std::vector<double> out;
    // A negative step fills from the far end: with step -1, row 0 lands at index 2 and row 2 at
    // index 0.
    EXPECT_TRUE(m.GetPCol(2, 0, 2, out, -1));
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(out[2], 3.0);
    EXPECT_EQ(out[1], 5.0);
    EXPECT_EQ(out[0], 6.0);

    std::vector<double> pos(20, -1.0);
    // Step 2 puts row k at index 2k, and the gaps between keep their old values.
    EXPECT_TRUE(m.GetPCol(1, 0, 2, pos, 2));
    EXPECT_EQ(pos.size(), 20u); // only grown, never shrunk
    EXPECT_EQ(pos[0], 2.0);
    EXPECT_EQ(pos[2], 4.0);
    EXPECT_EQ(pos[4], 5.0);
    EXPECT_EQ(pos[1], -1.0);

    // Step 0 with first == last writes one element: the vector is sized for it.
    std::vector<double> one;
    EXPECT_TRUE(m.GetPCol(0, 1, 1, one, 0));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], 2.0);

    std::vector<double> untouched = {7};
    EXPECT_FALSE(m.GetPCol(3, 0, 1, untouched, 1));
    EXPECT_FALSE(m.GetPCol(0, -1, 1, untouched, 1));
    EXPECT_FALSE(m.GetPCol(0, 0, 3, untouched, 1));
    EXPECT_EQ(untouched, (std::vector<double>{7}));
}

TEST(AkSymMatrix, PartsOfRowsAndColumns) {
    AkSymMatrix m = Sym({{1, 2, 3}, {2, 4, 5}, {3, 5, 6}});
    std::vector<double> out(5, -1.0);
    // The arguments are a start column and a count: two values from column 1 are 5 and 6, and the
    // rest of the longer vector is left alone.
    EXPECT_TRUE(m.ExtractPartOfLastRow(1, 2, out));
    EXPECT_EQ(out, (std::vector<double>{5, 6, -1, -1, -1}));
    std::vector<double> small;
    EXPECT_TRUE(m.ExtractPartOfLastRow(0, 3, small));
    EXPECT_EQ(small, (std::vector<double>{3, 5, 6}));
    // Column 2 plus 2 values would pass the end of a 3-element row.
    EXPECT_FALSE(m.ExtractPartOfLastRow(2, 2, small));
    EXPECT_FALSE(m.ExtractPartOfLastRow(0, 0, small));

    AkRectMatrix r(4, 2, true);
    // A count of -1 copies the whole row of 3, so the fourth element of the target column stays 0.
    EXPECT_TRUE(m.CopyRowToRColumn(1, r, 1, -1));
    EXPECT_EQ(r.GetElem(0, 1), 2.0);
    EXPECT_EQ(r.GetElem(1, 1), 4.0);
    EXPECT_EQ(r.GetElem(2, 1), 5.0);
    EXPECT_EQ(r.GetElem(3, 1), 0.0);
    EXPECT_TRUE(m.CopyRowToRColumn(2, r, 0, 2));
    EXPECT_EQ(r.GetElem(0, 0), 3.0);
    EXPECT_EQ(r.GetElem(1, 0), 5.0);
    EXPECT_EQ(r.GetElem(2, 0), 0.0);
    EXPECT_FALSE(m.CopyRowToRColumn(3, r, 0, 2));
    EXPECT_FALSE(m.CopyRowToRColumn(0, r, 2, 2));
    // A column of two rows cannot take three elements.
    AkRectMatrix shortR(2, 1, true);
    EXPECT_FALSE(m.CopyRowToRColumn(0, shortR, 0, 3));
    // The length is checked before anything is written, so no partial column is left behind.
    EXPECT_EQ(shortR.GetElem(0, 0), 0.0);
}

TEST(AkSymMatrix, DiagonalQueries) {
    AkSymMatrix m = Sym({{-2, 7}, {7, 4}});
    std::vector<double> ref(5, 1.0);
    // The vector is cut to the 2 diagonal values. The largest is 4, so -2 is replaced by 4 * 1e-6
    // = 4e-6 while 4 stays.
    m.GetNCheckDiagonal(ref, 1e-6, 1.0);
    EXPECT_EQ(ref, (std::vector<double>{4e-6, 4}));
    AkSymMatrix neg = Sym({{-2, 0}, {0, -1}});
    neg.GetNCheckDiagonal(ref, 0.5, 1.0);
    EXPECT_EQ(ref, (std::vector<double>{0, 0})); // the largest is floored at 0
    // The older variant puts in the last argument itself: -2 is not above 0.0 and becomes 9.
    m.GetNCheckDiagonalOld(ref, 0.0, 9.0);
    EXPECT_EQ(ref, (std::vector<double>{9, 4}));

    // The outputs start at 11 to show that an empty matrix leaves them unset; callers must
    // initialise them.
    double mx = 11, mn = 11, ox = 11, on = 11;
    AkSymMatrix().MaxMinDiagOffDiag(mx, mn, ox, on);
    AkSymMatrix().MaxMinDiag(mx, mn);
    EXPECT_EQ(mx, 11.0);
    EXPECT_EQ(on, 11.0);
    Sym({{3}}).MaxMinDiagOffDiag(mx, mn, ox, on);
    EXPECT_EQ(mx, 3.0);
    EXPECT_EQ(mn, 3.0);
    // One row has no off-diagonal elements, so these two keep their starting extremes, and a
    // maximum below the minimum tells the caller there were none.
    EXPECT_EQ(ox, -DBL_MAX);
    EXPECT_EQ(on, DBL_MAX);
    AkSymMatrix t = Sym({{1, -5, 2}, {-5, 8, 6}, {2, 6, -3}});
    // Extremes are signed, not absolute: -5 is the off-diagonal minimum although 6 is the largest
    // in size.
    t.MaxMinDiagOffDiag(mx, mn, ox, on);
    EXPECT_EQ(mx, 8.0);
    EXPECT_EQ(mn, -3.0);
    EXPECT_EQ(ox, 6.0);
    EXPECT_EQ(on, -5.0);
    t.MaxMinDiag(mx, mn);
    EXPECT_EQ(mx, 8.0);
    EXPECT_EQ(mn, -3.0);

    AkSymMatrix z = Sym({{1, 0, 0}, {0, 2, 0}, {0, 0, 3}});
    z.SetElem(2, 1, std::nan(""));
    EXPECT_TRUE(z.IsZeroRow(2, Bits({true, false, false})));
    EXPECT_FALSE(z.IsZeroRow(2, Bits({true, true, false})));  // NaN is not zero
    EXPECT_FALSE(z.IsZeroRow(2, Bits({false, false, true}))); // the diagonal
    EXPECT_TRUE(z.IsZeroRow(0, Bits({false, true})));         // only the set's columns
    // False does not prove that a nonzero was found: an empty set and a row out of range give it
    // too.
    EXPECT_FALSE(z.IsZeroRow(0, AkBitSet()));
    EXPECT_FALSE(z.IsZeroRow(3, Bits({true, true, true})));
}

TEST(AkSymMatrix, ScalarOperations) {
    AkSymMatrix m = Sym({{1, 2, 3}, {2, 4, 5}, {3, 5, 6}});
    m.AddToDiagonal(1);
    EXPECT_EQ(Full(m), (std::vector<std::vector<double>>{{2, 2, 3}, {2, 5, 5}, {3, 5, 7}}));
    EXPECT_FALSE(m.AddToDiagonalPart(0, 3, 1));
    EXPECT_FALSE(m.AddToDiagonalPart(-1, 1, 1));
    EXPECT_FALSE(m.AddToDiagonalPart(0, -1, 1));
    EXPECT_TRUE(m.AddToDiagonalPart(0, 2, 10));
    EXPECT_EQ(Full(m), (std::vector<std::vector<double>>{{12, 2, 3}, {2, 15, 5}, {3, 5, 7}}));
    m.MultiplyByNumber(0.5);
    EXPECT_EQ(m.GetElem(0, 0), 6.0);
    EXPECT_EQ(m.GetElem(2, 1), 2.5);
    m.ChangeSign();
    EXPECT_EQ(m.GetElem(2, 1), -2.5);
    AkSymMatrix z(2, true);
    z.ChangeSign();
    // Negating +0 gives -0, which compares equal to 0.0, so the sign bit has to be read; computing
    // 0 - x would give +0 and fail here.
    EXPECT_TRUE(std::signbit(z.GetElem(1, 0)));
    m.Clear();
    EXPECT_EQ(m.GetNRows(), 3);
    for (double x : m.AsVectorConst())
        EXPECT_EQ(x, 0.0);
}

TEST(AkSymMatrix, ZeroingRules) {
    AkSymMatrix a = Sym({{4, 1}, {1, 1}});
    // Relative to sqrt(4 * 1) = 2, the element 1 has ratio 0.5, which meets the limit and is
    // cleared; 1.5 has ratio 0.75 and stays.
    a.ZeroOutNonDiag(0.5);
    EXPECT_EQ(a.GetElem(1, 0), 0.0);
    AkSymMatrix b = Sym({{4, 1.5}, {1.5, 1}});
    b.ZeroOutNonDiag(0.5);
    EXPECT_EQ(b.GetElem(1, 0), 1.5);
    b.ZeroOutNonDiag(0.0);
    EXPECT_EQ(b.GetElem(1, 0), 1.5);
    AkSymMatrix c = Sym({{0, 1e-300}, {1e-300, 5}});
    c.ZeroOutNonDiag(1e-12); // beside a zero diagonal element
    EXPECT_EQ(c.GetElem(1, 0), 0.0);
    EXPECT_EQ(c.GetElem(1, 1), 5.0);

    AkSymMatrix d = Sym({{0, 1, 1}, {1, 5, 1}, {1, 1, 0.2}});
    // The limit is relative to the largest diagonal value: 5 * 0.1 = 0.5, so 0.2 falls below it
    // and its row and column go, diagonal included. An absolute 0.1 would have kept it.
    d.ZeroOutRowsForSmallDiag(0.1);
    EXPECT_EQ(Full(d), (std::vector<std::vector<double>>{{0, 0, 0}, {0, 5, 0}, {0, 0, 0}}));

    AkSymMatrix s = Sym({{-10, 0.5, 2}, {0.5, 1, -0.9}, {2, -0.9, 3}});
    s.ZeroOutAllSmall(0.1); // threshold 10 * 0.1 = 1
    // The scale comes from |-10|. Values strictly below 1 in size are cleared, so the 1 on the
    // diagonal, equal to the threshold, stays.
    EXPECT_EQ(Full(s), (std::vector<std::vector<double>>{{-10, 0, 2}, {0, 1, 0}, {2, 0, 3}}));
    // A negative factor changes nothing.
    s.ZeroOutAllSmall(-1);
    EXPECT_EQ(s.GetElem(1, 1), 1.0);

    AkSymMatrix r = Sym({{1, 2, 3}, {2, 4, 5}, {3, 5, 6}});
    // The set must cover every row; 2 bits for 3 rows are refused, while the spare fourth bit
    // below is ignored. A false bit marks the row and column to clear.
    EXPECT_FALSE(r.ZeroOutRedundant(Bits({true, false})));
    EXPECT_EQ(r.GetElem(1, 1), 4.0);
    EXPECT_TRUE(r.ZeroOutRedundant(Bits({true, false, true, false})));
    EXPECT_EQ(Full(r), (std::vector<std::vector<double>>{{1, 0, 3}, {0, 0, 0}, {3, 0, 6}}));

    AkSymMatrix p = Sym({{1, 2, 3}, {2, 4, 5}, {3, 5, 6}});
    AkSymMatrix q = Sym({{1, 2, 3}, {2, -4, 5}, {3, 5, 6}});
    p.SetElem(0, 0, 0.0);
    AkSymMatrix other(2, true);
    EXPECT_FALSE(p.SetCovarZeros(other));
    // Works on both matrices at once: row 0 goes because p has 0 on its diagonal, row 1 because q
    // has -4, and both lose the two rows, leaving just the 6.
    EXPECT_TRUE(p.SetCovarZeros(q));
    std::vector<std::vector<double>> want = {{0, 0, 0}, {0, 0, 0}, {0, 0, 6}};
    EXPECT_EQ(Full(p), want);
    want[2][2] = 6;
    EXPECT_EQ(Full(q), want);
}

TEST(AkSymMatrix, VectorHelpers) {
    std::vector<double> dst = {5, 5, 5};
    // Refused in turn: a repeated index, one past the end, a negative one, and more indices than
    // values.
    ReVero_820::VecExpand2({1, 2}, {0, 0}, dst);
    EXPECT_EQ(dst, (std::vector<double>{5, 5, 5}));
    ReVero_820::VecExpand2({1, 2}, {0, 3}, dst);
    EXPECT_EQ(dst, (std::vector<double>{5, 5, 5}));
    ReVero_820::VecExpand2({1, 2}, {-1, 2}, dst);
    EXPECT_EQ(dst, (std::vector<double>{5, 5, 5}));
    ReVero_820::VecExpand2({1}, {0, 2}, dst);
    EXPECT_EQ(dst, (std::vector<double>{5, 5, 5}));
    // Values go to the listed positions and the others are zeroed, so the old 5 in the middle does
    // not survive.
    ReVero_820::VecExpand2({1, 2}, {0, 2}, dst);
    EXPECT_EQ(dst, (std::vector<double>{1, 0, 2}));

    std::vector<double> ex(2);
    // The output's length sets how many indices are used: with room for 2, the third index is
    // ignored.
    ReVero_820::VecExtract({10, 11, 12, 13}, {3, 1, 0}, ex, false);
    EXPECT_EQ(ex, (std::vector<double>{13, 11}));
}

TEST(AkSymMatrix, Dumps) {
    AkSymMatrix m = Sym({{1, 2, 3}, {2, 4, 5}, {3, 5, 6.5}});
    // The text is matched character for character: it opens with a newline and ends without one,
    // so any spacing change breaks it.
    EXPECT_EQ(Capture([](const AkSymMatrix& x) { x.Display(); }, m),
              "\nAkSymMatrix display start"
              "\nThe number of rows = 3"
              "\nThe number of blocks = 1"
              "\nThe block size = 3"
              "\nLower triangular (number of elements = 6, number of rows = 3)"
              "\nrow  0: \n  1"
              "\nrow  1: \n  2 4"
              "\nrow  2: \n  3 5 6.5"
              "\nAkSymMatrix display end");
    AkSymMatrix two = Sym({{1, 0.5}, {0.5, 2}});
    // The full form prints the mirrored 0.5 in row 0 too, although it is stored once.
    EXPECT_EQ(Capture([](const AkSymMatrix& x) { x.DisplayF(); }, two),
              "\nAkSymMatrix full matrix display start"
              "\nNumber of rows = 2"
              "\nrow 0:  (size = 2)\n  = 1\n  = 0.5"
              "\nrow 1:  (size = 2)\n  = 0.5\n  = 2"
              "\nAkSymMatrix display end");
    EXPECT_EQ(Capture([](const AkSymMatrix& x) { x.DisplayS(); }, two), "\n 1\n 0.5 2");
}

}  // namespace ak_sym_matrix_test
