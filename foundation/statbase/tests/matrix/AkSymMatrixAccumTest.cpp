// Cross-product accumulation, sub-matrices and expansion of the packed symmetric matrix.

#include "statbase/matrix/AkSymMatrix.h"

#include "AllocationCounter.h"
#include "NaiveDense.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSparseRectMatrix.h"
#include "statbase/matrix/AkSparseVector.h"

#include <gtest/gtest.h>

#include <vector>

namespace ak_sym_matrix_accum_test {

using naive::Dense;
using ReVero_820::AkBitSet;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSparseRectMatrix;
using ReVero_820::AkSparseVector;
using ReVero_820::AkSymMatrix;

// Returns the full w * x * y' with both triangles filled. It is symmetric when x equals y;
// otherwise callers add the product with the arguments swapped.
Dense Outer(const std::vector<double>& x, const std::vector<double>& y, double w) {
    Dense d(static_cast<int>(x.size()), static_cast<int>(y.size()));
    for (int i = 0; i < d.rows; ++i)
        for (int j = 0; j < d.cols; ++j)
            d(i, j) = w * x[static_cast<std::size_t>(i)] * y[static_cast<std::size_t>(j)];
    return d;
}

// Reads only the entries with j <= i, so callers can pass ragged rows such as {{1}, {2, 3}}. Row i
// must hold at least i + 1 values.
AkSymMatrix FromRows(const std::vector<std::vector<double>>& rows) {
    AkSymMatrix m(static_cast<int>(rows.size()), true);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j <= i; ++j)
            m.SetElem(static_cast<int>(i), static_cast<int>(j), rows[i][j]);
    return m;
}

TEST(AkSymMatrixAccumulation, DenseRecordsAddWeightedOuterProducts) {
    naive::Gen g(1);
    AkSymMatrix s = g.Plain(6);
    Dense want = naive::Of(s);
    for (int rec = 0; rec < 20; ++rec) {
        std::vector<double> x = g.Vec(6);
        // The zero moves through all six positions as rec grows, so each row of the matrix is at
        // some point the one with a zero entry.
        x[static_cast<std::size_t>(rec % 6)] = 0.0;
        const double w = 0.5 + rec;
        ASSERT_TRUE(s.UpdateXX(x, w));
        want = naive::Add(want, Outer(x, x, w));
        // This variant takes a negative weight, which UpdateXX refuses below.
        ASSERT_TRUE(s.UpdateXXPosNegW(x, -0.25));
        want = naive::Add(want, Outer(x, x, -0.25));
        s.IncrementByVV(x.data(), 2.0);
        want = naive::Add(want, Outer(x, x, 2.0));
    }
    EXPECT_TRUE(naive::Near(naive::Of(s), want));
    const std::vector<double> x = g.Vec(6);
    // UpdateXX needs a weight above zero, and both updates need a vector as long as the matrix has
    // rows. The final comparison confirms that the refused calls added nothing.
    EXPECT_FALSE(s.UpdateXX(x, 0.0));
    EXPECT_FALSE(s.UpdateXX(x, -1.0));
    EXPECT_FALSE(s.UpdateXX(std::vector<double>(5, 1.0), 1.0));
    EXPECT_FALSE(s.UpdateXXPosNegW(std::vector<double>(7, 1.0), 1.0));
    EXPECT_TRUE(naive::Near(naive::Of(s), want));
}

TEST(AkSymMatrixAccumulation, ZeroEntriesSkipTheirRows) {
    AkSymMatrix s(2, true);
    // Only the second entry is nonzero, so just (1, 1) changes, to 2 * 2 = 4.
    ASSERT_TRUE(s.UpdateXX({0.0, 2.0}, 1.0));
    EXPECT_TRUE(naive::Near(naive::Of(s), naive::Of(FromRows({{0}, {0, 4}}))));
    // Weight -1 with all ones subtracts 1 from every element: 0, 0, 4 become -1, -1, 3.
    ASSERT_TRUE(s.UpdateXXPosNegW({1.0, 1.0}, -1.0));
    EXPECT_TRUE(naive::Near(naive::Of(s), naive::Of(FromRows({{-1}, {-1, 3}}))));
}

TEST(AkSymMatrixAccumulation, NonRedundantRowsOnly) {
    naive::Gen g(2);
    AkSymMatrix s = g.Plain(5);
    const Dense before = naive::Of(s);
    std::vector<double> x = g.Vec(5);
    AkBitSet set(std::vector<bool>{true, false, true, true, false});
    ASSERT_TRUE(s.UpdateXXNonRedun(x, set, 3.0));
    // Leaving out rows 1 and 4 must equal a full update in which those two entries are zero, since
    // their products then vanish in rows and columns alike.
    std::vector<double> masked = x;
    masked[1] = masked[4] = 0.0;
    EXPECT_TRUE(naive::Near(naive::Of(s), naive::Add(before, Outer(masked, masked, 3.0))));
    AkSymMatrix empty;
    // A matrix without rows accepts an empty vector even though the set has five positions.
    EXPECT_TRUE(empty.UpdateXXNonRedun({}, set, 1.0));
    EXPECT_FALSE(s.UpdateXXNonRedun(std::vector<double>(4), set, 1.0));
}

TEST(AkSymMatrixAccumulation, SparseRecordAddsEveryPairOnce) {
    AkSymMatrix s(4, true);
    // The indices are in descending order on purpose: the pair (3, 1) must reach the lower
    // triangle whichever index comes first. It contributes 1 * 2 = 2 once, not twice, while the
    // squares give 1 at (3, 3) and 4 at (1, 1).
    ASSERT_TRUE(s.UpdateXXSparse(2, {3, 1}, {1, 2}, 1.0));
    Dense want(4, 4);
    want(3, 3) = 1;
    want(3, 1) = want(1, 3) = 2;
    want(1, 1) = 4;
    EXPECT_TRUE(naive::Near(naive::Of(s), want));
    // Only the first m entries are read.
    ASSERT_TRUE(s.UpdateXXSparse(1, {0, 99}, {3, 1}, 2.0));
    // The added value is 2 * 3 * 3 = 18. Index 99 lies beyond the four rows but comes after the
    // first m = 1 entries, so it does not cause a refusal.
    want(0, 0) = 18;
    EXPECT_TRUE(naive::Near(naive::Of(s), want));
}

TEST(AkSymMatrixAccumulation, SparseRecordWithABadIndexAddsNothing) {
    naive::Gen g(3);
    AkSymMatrix s = g.Plain(4);
    const AkSymMatrix before = s;
    // The good pairs (0, 0), (2, 0) and (2, 2) come before the bad index in every order.
    EXPECT_FALSE(s.UpdateXXSparse(3, {0, 2, 4}, {1, 1, 1}, 1.0));
    EXPECT_FALSE(s.UpdateXXSparse(2, {0, -1}, {1, 1}, 1.0));
    // Two entries are announced but only one value is supplied.
    EXPECT_FALSE(s.UpdateXXSparse(2, {0, 1}, {1}, 1.0));
    EXPECT_FALSE(s.UpdateXXSparse(2, {0, 1}, {1, 1}, 0.0));
    // The comparison is exact, without tolerance, so all indices have to be checked before the
    // first element is written.
    EXPECT_EQ(s.AsVectorConst(), before.AsVectorConst());
}

TEST(AkSymMatrixAccumulation, CornerSparseSkipsIndicesPastTheMatrix) {
    AkSymMatrix s(6, true);
    // With offset 5, index 0 lands on row 5 and index 1 on row 6, which a six-row matrix lacks.
    // The second entry is dropped and the call still succeeds, unlike UpdateXXSparse, which
    // refuses an index out of range.
    ASSERT_TRUE(s.UpdateXXCornerSparse(2, {0, 1}, {1, 1}, 1.0, 5));
    Dense want(6, 6);
    want(5, 5) = 1;
    EXPECT_TRUE(naive::Near(naive::Of(s), want));
    // off = 0 is the plain sparse form; off >= n adds nothing and answers false.
    ASSERT_TRUE(s.UpdateXXCornerSparse(2, {1, 4}, {2, 3}, 0.5, 0));
    want(1, 1) += 2.0;
    want(4, 1) += 3.0;
    want(1, 4) += 3.0;
    want(4, 4) += 4.5;
    EXPECT_FALSE(s.UpdateXXCornerSparse(1, {0}, {1}, 1.0, 6));
    EXPECT_FALSE(s.UpdateXXCornerSparse(1, {0}, {1}, 1.0, -1));
    // Negative indices are skipped; the rest land at the offset.
    ASSERT_TRUE(s.UpdateXXCornerSparse(3, {-1, 0, 2}, {7, 1, 2}, 1.0, 2));
    want(2, 2) += 1;
    want(4, 2) += 2;
    want(2, 4) += 2;
    want(4, 4) += 4;
    // The two refused calls above are covered by this comparison too, because want was not changed
    // for them.
    EXPECT_TRUE(naive::Near(naive::Of(s), want));
}

TEST(AkSymMatrixAccumulation, CornerBlocksAddZtGZ) {
    for (unsigned seed : {5u, 6u, 7u}) {
        naive::Gen g(seed);
        AkSparseRectMatrix z(2, 4, 2);
        g.Sparse(z, 5, 4, 2);
        const Dense dz = naive::Of(z);
        AkSymMatrix s = g.Plain(7);
        const Dense before = naive::Of(s);
        const AkSymMatrix gm = g.Plain(5);
        ASSERT_TRUE(s.UpdateXXCornerBlock(z, gm));
        Dense want = before;
        // The sizes chain as (4 x 5)(5 x 5)(5 x 4), giving a 4 x 4 addition. In a matrix of 7 rows
        // it goes into the bottom right corner, which starts at row and column 7 - 4 = 3.
        const Dense add = naive::Mul(naive::Mul(naive::T(dz), naive::Of(gm)), dz);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                want(3 + i, 3 + j) += add(i, j);
        EXPECT_TRUE(naive::Near(naive::Of(s), want));

        const std::vector<double> gv = g.Vec(5);
        ASSERT_TRUE(s.UpdateXXCornerBlock(z, gv));
        // The vector form must act like a diagonal G, so it is checked against an explicit
        // diagonal matrix. want carries on from the previous update, as s does.
        Dense dg(5, 5);
        for (int i = 0; i < 5; ++i)
            dg(i, i) = gv[static_cast<std::size_t>(i)];
        const Dense add2 = naive::Mul(naive::Mul(naive::T(dz), dg), dz);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                want(3 + i, 3 + j) += add2(i, j);
        EXPECT_TRUE(naive::Near(naive::Of(s), want));

        const AkSymMatrix keep = s;
        // G must have as many rows as z, here five, whether it comes as a matrix or as a vector.
        EXPECT_FALSE(s.UpdateXXCornerBlock(z, g.Plain(4)));
        EXPECT_FALSE(s.UpdateXXCornerBlock(z, std::vector<double>(6, 1.0)));
        AkSymMatrix small = g.Plain(3);
        // Three rows cannot hold the 4 x 4 corner that the four columns of z produce.
        EXPECT_FALSE(small.UpdateXXCornerBlock(z, gm));
        EXPECT_EQ(s.AsVectorConst(), keep.AsVectorConst());
    }
}

TEST(AkSymMatrixAccumulation, TwoBlocksOfColumns) {
    naive::Gen g(8);
    const AkRectMatrix a = g.Rect(6, 2), b = g.Rect(6, 3);
    AkSymMatrix s = g.Plain(5);
    const Dense before = naive::Of(s);
    ASSERT_TRUE(s.UpdateXXMat2(a, b, 1.5));
    // The expected result treats a and b as one 6 x 5 matrix with the columns of a first. Its
    // cross-product therefore also includes the mixed a'b part, not just a'a and b'b.
    Dense ab(6, 5);
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 2; ++c)
            ab(r, c) = a.GetElem(r, c);
        for (int c = 0; c < 3; ++c)
            ab(r, 2 + c) = b.GetElem(r, c);
    }
    Dense add = naive::Mul(naive::T(ab), ab);
    for (double& x : add.a)
        x *= 1.5;
    EXPECT_TRUE(naive::Near(naive::Of(s), naive::Add(before, add)));
    // The column counts must add up to the size of s, and 2 + 2 is not 5. The next call fails
    // because a has six rows and the other matrix five.
    EXPECT_FALSE(s.UpdateXXMat2(a, g.Rect(6, 2), 1.0));
    EXPECT_FALSE(s.UpdateXXMat2(a, g.Rect(5, 3), 1.0));
    EXPECT_FALSE(s.UpdateXXMat2(a, b, 0.0));
}

TEST(AkSymMatrixAccumulation, OuterProductsReplaceTheMatrix) {
    AkSymMatrix s(1, 2, true);
    // SetToVV takes the size from the vector and leaves a single block, whatever shape the matrix
    // had before. Unlike the update methods, it does not require matching dimensions.
    ASSERT_TRUE(s.SetToVV({1, -2, 3}));
    EXPECT_EQ(s.GetNRows(), 3);
    EXPECT_EQ(s.GetNBlocks(), 1);
    EXPECT_TRUE(naive::Near(naive::Of(s), Outer({1, -2, 3}, {1, -2, 3}, 1.0)));
    ASSERT_TRUE(s.SetToVW({1, 2}, {3, 4}));
    // SetToVW stores v * w' + w * v', which is symmetric. For these vectors (0, 0) is 3 + 3 = 6,
    // (1, 0) is 4 + 6 = 10 and (1, 1) is 8 + 8 = 16.
    EXPECT_TRUE(naive::Near(naive::Of(s), naive::Add(Outer({1, 2}, {3, 4}, 1.0), Outer({3, 4}, {1, 2}, 1.0))));
    EXPECT_FALSE(s.SetToVW({1, 2}, {3}));
    // Vectors of unequal length are refused and the earlier two-row result stays.
    EXPECT_EQ(s.GetNRows(), 2);
}

// X'X over 10,000 sparse design rows, record by record, against the dense cross-product.
TEST(AkSymMatrixAccumulation, TenThousandSparseRecordsGiveTheDenseCrossProduct) {
    naive::Gen g(2024);
    const int p = 30, m = 4, records = 10000;
    std::vector<std::vector<int>> idx(records);
    std::vector<std::vector<double>> val(records);
    std::vector<double> w(records);
    std::vector<int> cols(p);
    for (int c = 0; c < p; ++c)
        cols[static_cast<std::size_t>(c)] = c;
    for (int r = 0; r < records; ++r) {
        // Taking the first m entries of a shuffled column list gives m different columns. The
        // dense row below depends on this, since it assigns values and would lose one if a column
        // occurred twice.
        std::shuffle(cols.begin(), cols.end(), g.rng);
        idx[static_cast<std::size_t>(r)].assign(cols.begin(), cols.begin() + m);
        std::sort(idx[static_cast<std::size_t>(r)].begin(), idx[static_cast<std::size_t>(r)].end());
        val[static_cast<std::size_t>(r)] = g.Vec(m);
        w[static_cast<std::size_t>(r)] = 1.0 + 0.5 * g.U();
    }
    // The dense design X (records x p) and X' W X summed record by record.
    Dense want(p, p);
    for (int r = 0; r < records; ++r) {
        std::vector<double> x(static_cast<std::size_t>(p), 0.0);
        for (int t = 0; t < m; ++t)
            x[static_cast<std::size_t>(idx[static_cast<std::size_t>(r)][static_cast<std::size_t>(t)])] =
                val[static_cast<std::size_t>(r)][static_cast<std::size_t>(t)];
        // Both triangles are summed in full, so the expected matrix does not rely on the symmetry
        // that the packed form uses.
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < p; ++j)
                want(i, j) += x[static_cast<std::size_t>(i)] * w[static_cast<std::size_t>(r)] * x[static_cast<std::size_t>(j)];
    }
    AkSymMatrix s(p, true);
    long allocations = 0;
    {
        // The counter lives only in this block, so its count is copied out before the block ends.
        // All index and value vectors were built earlier, which leaves only the updates to be
        // counted.
        alloctest::CountAllocations count;
        for (int r = 0; r < records; ++r)
            ASSERT_TRUE(s.UpdateXXSparse(m, idx[static_cast<std::size_t>(r)], val[static_cast<std::size_t>(r)],
                                         w[static_cast<std::size_t>(r)]));
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(naive::Near(naive::Of(s), want));

    // The same records as rows of a sparse design matrix: R'R and Z' diag(w) Z agree too.
    AkSparseRectMatrix z(records, p, m);
    // AddRow returns the number of rows after the addition, so the first call must give 1.
    for (int r = 0; r < records; ++r)
        ASSERT_EQ(z.AddRow(AkSparseVector(idx[static_cast<std::size_t>(r)], val[static_cast<std::size_t>(r)])), r + 1);
    // Here the matrix has as many rows as z has columns, so the corner starts at 0 and covers all
    // of it. That makes the result directly comparable with the record by record sum.
    AkSymMatrix corner(p, true);
    ASSERT_TRUE(corner.UpdateXXCornerBlock(z, w));
    EXPECT_TRUE(naive::Near(naive::Of(corner), want));
}

TEST(AkSymMatrixAccumulation, PerRecordPathsAllocateNothing) {
    naive::Gen g(9);
    AkSymMatrix s = g.Plain(8);
    const std::vector<double> x = g.Vec(8);
    const std::vector<int> idx = {1, 4, 6};
    const std::vector<double> val = {0.5, -1, 2};
    const AkBitSet set(std::vector<bool>(8, true));
    AkSparseRectMatrix z(4, 3, 2);
    g.Sparse(z, 4, 3, 2);
    const AkSymMatrix gm = g.Plain(4);
    const std::vector<double> gv = g.Vec(4);
    const AkRectMatrix a = g.Rect(3, 5), b = g.Rect(3, 3);
    // The output vectors get their full size before counting starts, so the Compute calls have no
    // reason to grow them.
    std::vector<double> out(8), outSparse(8);
    // Keep this after all setup, because the vectors and matrices above allocate while they are
    // built.
    alloctest::CountAllocations count;
    for (int r = 0; r < 50; ++r) {
        s.UpdateXX(x, 1.0);
        s.UpdateXXPosNegW(x, -1.0);
        s.UpdateXXNonRedun(x, set, 1.0);
        s.IncrementByVV(x.data(), 1.0);
        s.UpdateXXSparse(3, idx, val, 1.0);
        // Offset 1 moves indices 1, 4 and 6 to 2, 5 and 7, all within the eight rows, so no entry
        // is skipped and the whole update is exercised.
        s.UpdateXXCornerSparse(3, idx, val, 1.0, 1);
        s.UpdateXXCornerBlock(z, gm);
        s.UpdateXXCornerBlock(z, gv);
        // The columns fit, 5 + 3 = 8, so the call does the full work instead of returning early.
        s.UpdateXXMat2(a, b, 1.0);
        s.ComputeSV(x, out);
        s.ComputeLV(x, out);
        s.ComputeLTransV(x, out);
        s.ComputeSV(idx, val, outSparse);
        s.ComputeLV(idx, val, outSparse);
        s.ComputeLTransV(idx, val, outSparse);
    }
    EXPECT_EQ(count.Count(), 0);
}

// ---------------------------------------------------------------------------------------
// Sub-matrices and expansion

TEST(AkSymMatrixSubmatrices, SelectedRowsAndColumns) {
    naive::Gen g(10);
    const AkSymMatrix s = g.Plain(6);
    const Dense ds = naive::Of(s);
    AkSymMatrix out = g.Plain(2);
    // The target starts with two rows and must be resized to three.
    ASSERT_TRUE(s.ExtractSubmatrix({0, 2, 5}, out));
    Dense want(3, 3);
    const int pick[] = {0, 2, 5};
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            want(a, b) = ds(pick[a], pick[b]);
    EXPECT_TRUE(naive::Near(naive::Of(out), want));
    const AkSymMatrix keep = out;
    // Indices must be ascending and lie in 0 to 5. Each of the three refused calls breaks one of
    // these rules, and the target must keep its previous contents.
    EXPECT_FALSE(s.ExtractSubmatrix({2, 0}, out));
    EXPECT_FALSE(s.ExtractSubmatrix({1, 6}, out));
    EXPECT_FALSE(s.ExtractSubmatrix({-1, 2}, out));
    EXPECT_EQ(out.AsVectorConst(), keep.AsVectorConst());
    // An empty selection is valid and leaves a target without rows.
    ASSERT_TRUE(s.ExtractSubmatrix({}, out));
    EXPECT_EQ(out.GetNRows(), 0);

    AkSymMatrix first = g.Plain(2);
    s.ExtractFirstNRows(first);
    // The number of rows kept is one less than the source has, 5 of 6, and does not come from the
    // target's size of 2.
    EXPECT_TRUE(naive::Near(naive::Of(first), naive::Block(ds, 0, 0, 5, 5)));
    AkSymMatrix self = s;
    // Source and target are the same object, so the method must not destroy its elements before it
    // has read them.
    self.ExtractFirstNRows(self);
    EXPECT_TRUE(naive::Near(naive::Of(self), naive::Block(ds, 0, 0, 5, 5)));
    AkSymMatrix one = g.Plain(1);
    // Dropping the only row leaves an empty result.
    one.ExtractFirstNRows(first);
    EXPECT_EQ(first.GetNRows(), 0);
}

TEST(AkSymMatrixSubmatrices, BlocksAreAddedIntoTheirTargets) {
    naive::Gen g(11);
    const AkSymMatrix s = g.Plain(6);
    const Dense ds = naive::Of(s);
    AkSymMatrix out(2, true);
    ASSERT_TRUE(s.ExtractDiagBlock(1, 2, out));
    // The repeated call shows that the block is added to the target rather than assigned, hence
    // the doubled expectation. A caller wanting just the block must start from a zeroed target.
    ASSERT_TRUE(s.ExtractDiagBlock(1, 2, out));
    Dense twice = naive::Block(ds, 1, 1, 2, 2);
    for (double& x : twice.a)
        x *= 2.0;
    EXPECT_TRUE(naive::Near(naive::Of(out), twice));
    // Two rows from row 5 would need row 6, which does not exist.
    EXPECT_FALSE(s.ExtractDiagBlock(5, 2, out));

    AkSymMatrix withLast(3, true);
    // The target needs m + 1 rows: rows 2 and 3 of the block, then row 5, the last one of s.
    ASSERT_TRUE(s.ExtractBlockAndLastRow(2, 2, withLast));
    Dense want(3, 3);
    const int rows[] = {2, 3, 5};
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            want(a, b) = ds(rows[a], rows[b]);
    EXPECT_TRUE(naive::Near(naive::Of(withLast), want));
    AkSymMatrix last(4, true);
    // The block would take rows 3 to 5 and so already contain the last row, which would then
    // appear twice.
    EXPECT_FALSE(s.ExtractBlockAndLastRow(3, 3, last)); // s + m = n

    AkRectMatrix r(2, 3, true);
    // The arguments are first row, first column, row count and column count. Columns 1 to 3 with
    // rows 3 and 4 just reach the diagonal at (3, 3), the furthest this block can extend to the
    // right.
    ASSERT_TRUE(s.ExtractBlockInLowTriangular(3, 1, 2, 3, r));
    EXPECT_TRUE(naive::Near(naive::Of(r), naive::Block(ds, 3, 1, 2, 3)));
    EXPECT_FALSE(s.ExtractBlockInLowTriangular(3, 2, 2, 3, r)); // reaches above the diagonal
    EXPECT_FALSE(s.ExtractBlockInLowTriangular(3, 1, 2, 2, r)); // r is not 2 x 2
}

TEST(AkSymMatrixSubmatrices, ExpandPlacesRowsAtTheSetPositions) {
    const AkSymMatrix s = FromRows({{1}, {2, 3}});
    AkSymMatrix out;
    // Row 0 goes to position 0 and row 1 to position 2, so the element 2 at (1, 0) moves to (2,
    // 0). Position 1 is not in the set and its row and column are zero.
    s.Expand(AkBitSet(std::vector<bool>{true, false, true}), out);
    EXPECT_TRUE(naive::Near(naive::Of(out), naive::Of(FromRows({{1}, {0, 0}, {2, 0, 3}}))));
    // Fewer set bits than rows: only that many rows are placed.
    s.Expand(AkBitSet(std::vector<bool>{false, true, false}), out);
    EXPECT_TRUE(naive::Near(naive::Of(out), naive::Of(FromRows({{0}, {0, 1}, {0, 0, 0}}))));

    const AkSymMatrix two = FromRows({{2}});
    AkRectMatrix r(1, 1, true);
    r.SetElem(0, 0, 3.0);
    // The result has the symmetric matrix at the top left, r below it, r transposed to its right
    // and zeros in the remaining corner: {{2, 3}, {3, 0}}.
    ASSERT_TRUE(two.ExpandSym(r, out));
    EXPECT_TRUE(naive::Near(naive::Of(out), naive::Of(FromRows({{2}, {3, 0}}))));
    naive::Gen g(12);
    const AkSymMatrix s3 = g.Plain(3);
    const AkRectMatrix r23 = g.Rect(2, 3);
    AkRectMatrix full;
    ASSERT_TRUE(s3.ExpandSymToRect(r23, full));
    ASSERT_TRUE(s3.ExpandSym(r23, out));
    EXPECT_TRUE(naive::Near(naive::Of(full), naive::Of(out)));
    EXPECT_TRUE(naive::Near(naive::Block(naive::Of(full), 3, 0, 2, 3), naive::Of(r23)));
    // The rectangle needs as many columns as the symmetric matrix has rows, and here it has 2
    // instead of 3.
    EXPECT_FALSE(s3.ExpandSym(g.Rect(2, 2), out));
    EXPECT_FALSE(AkSymMatrix().ExpandSymToRect(r23, full));
}

TEST(AkSymMatrixSubmatrices, ExtractHAppendsCleanedColumns) {
    // Rows 1 and 3 selected; row 2 is not.
    const AkSymMatrix s = FromRows({{4}, {1, 5}, {2, 1e-9, 6}, {3, 7, 8, 9}});
    const AkBitSet in(std::vector<bool>{false, true, false, true});
    AkBitSet marked(4);
    AkRectMatrix h(4, 4, true);
    int col = 1;
    // Writing starts at column 1, the incoming value of col, and col comes back as 1 + 2 = 3, the
    // next free column. Columns 0 and 3 of h stay zero, and each row used is recorded in marked.
    ASSERT_TRUE(s.ExtractH(1, 3, in, h, col, marked, -1));
    EXPECT_EQ(col, 3);
    EXPECT_TRUE(marked.IsIn(1));
    EXPECT_TRUE(marked.IsIn(3));
    EXPECT_FALSE(marked.IsIn(2));
    // Column 1 is row 1 of S with the selected rows replaced by (1, 0) and the entry 1e-9
    // cleaned away; column 2 is row 3 with (0, 1).
    naive::Dense want(4, 4);
    want(0, 1) = 1;
    want(1, 1) = 1;
    want(2, 1) = 0;
    // In row 3 of S, {3, 7, 8, 9}, the 7 belongs to selected row 1 and becomes 0, while the 9 on
    // the diagonal becomes 1. The 3 and the 8 are copied.
    want(0, 2) = 3;
    want(2, 2) = 8;
    want(3, 2) = 1;
    EXPECT_TRUE(naive::Near(naive::Of(h), want));

    // Nothing selected in range: true, nothing written, col kept.
    AkRectMatrix h2(4, 2, true);
    int col2 = 0;
    ASSERT_TRUE(s.ExtractH(2, 2, in, h2, col2, marked, -1));
    EXPECT_EQ(col2, 0);
    EXPECT_TRUE(naive::Near(naive::Of(h2), naive::Dense(4, 2)));
    // Not enough columns left.
    EXPECT_FALSE(s.ExtractH(1, 3, in, h2, col2 = 1, marked, -1));
}

TEST(AkSymMatrixSubmatrices, ExtractHNeedsRowsUpToTheLastSelected) {
    const AkSymMatrix s = FromRows({{4}, {1, 5}, {2, 1, 6}, {3, 7, 8, 9}});
    const AkBitSet in(std::vector<bool>{false, true, true, true});
    AkBitSet marked(4);
    // Two rows of h hold the copied m = 2 elements but not row 2, where the 1 would go.
    AkRectMatrix h(2, 3, true);
    int col = 0;
    // The last argument limits the copying to the first two elements of each row, but the 1 for
    // selected row 2 still belongs in row 2 of h. The size must be checked before anything is
    // written, as col, marked and h all have to stay unchanged.
    EXPECT_FALSE(s.ExtractH(1, 2, in, h, col, marked, 2));
    EXPECT_EQ(col, 0);
    EXPECT_EQ(marked.InSet(), 0);
    EXPECT_TRUE(naive::Near(naive::Of(h), naive::Dense(2, 3)));
    // Three rows are enough although S has four, because nothing is placed below row 2.
    AkRectMatrix h3(3, 3, true);
    ASSERT_TRUE(s.ExtractH(1, 2, in, h3, col, marked, 2));
    EXPECT_EQ(col, 2);
}

}  // namespace ak_sym_matrix_accum_test
