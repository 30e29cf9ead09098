/*
 * Checks a symmetric matrix stored as a row of dense and diagonal blocks: its bookkeeping,
 * arithmetic, extraction, Cholesky factor, inverse, solve and determinant. Small hand-worked
 * matrices give exact expected values, one larger matrix is compared with results from R, and the
 * helpers that work on a held factor are compared with plain sums over the elements. The matrices
 * come from small builder functions, and every test builds its own, because many operations
 * overwrite the matrix they are called on. Refused calls are tested next to accepted ones, often
 * with a check that the target kept its contents.
 */
#include "statbase/matrix/AkSymBlockDiagMatrix.h"

#include "MatrixGolden.h"
#include "MatrixTestSupport.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace ak_sym_block_diag_matrix_test {

using AkCommon_820::AkMV;
using ReVero_820::AkBitSet;
using ReVero_820::AkDiagMatrix;
using ReVero_820::AkSymBlockDiagMatrix;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using matrixtest::Capture;
using matrixtest::Full;
using matrixtest::RandomSpd;
using matrixtest::RandomVec;
using matrixtest::Sym;

// Diagonal block (2, 3) then the dense block [[4, 1], [1, 5]].
AkSymBlockDiagMatrix Example() {
    AkSymBlockDiagMatrix b;
    b.AddBlock(std::vector<double>{2, 3});
    b.AddBlock(Sym({{4, 1}, {1, 5}}));
    return b;
}

// Diagonal block (4, 9) at rows 0-1 and the dense block [[4, 2], [2, 5]] at rows 2-3.
AkSymBlockDiagMatrix FactorExample() {
    AkSymBlockDiagMatrix b;
    b.AddBlock(std::vector<double>{4, 9});
    b.AddBlock(Sym({{4, 2}, {2, 5}}));
    return b;
}

// ---------------------------------------------------------------------------------------
// Structure, access and arithmetic

TEST(AkSymBlockDiagMatrix, AppendingBlocksKeepsEveryList) {
    AkSymBlockDiagMatrix b = Example();
    EXPECT_EQ(b.GetType(), 2);
    EXPECT_EQ(b.GetNRows(), 4);
    EXPECT_EQ(b.GetNBlocks(), 2);
    EXPECT_EQ(b.GetBlockSizes(), (std::vector<int>{2, 2}));
    // The start list has one entry more than there are blocks. The last entry is the row count, so
    // block k covers rows start[k] up to but not including start[k + 1].
    EXPECT_EQ(b.GetStartingIndices(), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(b.GetBlockIndexForRow(), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(b.GetNDenseBlocks(), 1);
    EXPECT_EQ(b.GetNDiagBlocks(), 1);
    // Positions without storage read as zero, whether off the diagonal of a diagonal block, as
    // here, or between two blocks, as (0, 2) below. Writing to them is refused instead of being
    // dropped silently.
    EXPECT_EQ(b.GetElem(0, 1), 0.0);
    EXPECT_EQ(b.GetElem(2, 3), 1.0);
    EXPECT_EQ(b.GetElem(3, 2), 1.0);
    EXPECT_EQ(b.GetElem(0, 2), 0.0);
    EXPECT_FALSE(b.SetElem(0, 1, 7));
    EXPECT_FALSE(b.SetElem(3, 1, 7));
    EXPECT_TRUE(b.SetElem(2, 3, 1.5));
    // Written at (2, 3) and read at (3, 2): the two share one stored value.
    EXPECT_EQ(b.GetElem(3, 2), 1.5);
    std::vector<double> row;
    ASSERT_TRUE(b.GetRow(2, row));
    EXPECT_EQ(row, (std::vector<double>{0, 0, 4, 1.5}));
    EXPECT_FALSE(b.GetRow(4, row));
    // The vector starts with the wrong length and content to show that the call resizes and
    // overwrites it.
    std::vector<double> d{7};
    b.GetDiagonal(d);
    EXPECT_EQ(d, (std::vector<double>{2, 3, 4, 5}));

    bool isDiag = false;
    int r = -1, c = -1;
    // The result counts dense blocks only, so absolute block 1 comes back as 0. The relative
    // position is 3 - 2 = 1 and 2 - 2 = 0, both taken from the block's first row.
    EXPECT_EQ(b.FindBlock(3, 2, isDiag, r, c), 0); // the first dense block
    EXPECT_FALSE(isDiag);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c, 0);
    // -1 alone does not tell a diagonal block from a position between blocks. Here both indices
    // lie in the diagonal block, and the flag says so.
    EXPECT_EQ(b.FindBlock(1, 0, isDiag, r, c), -1);
    EXPECT_TRUE(isDiag);
    EXPECT_EQ(b.FindBlock(2, 1, isDiag, r, c), -1);
    int blk = -1, start = -1;
    // Unlike FindBlock, this gives the block's index among blocks of both kinds. Row 3 lies in
    // block 1, which starts at row 2, so the relative index is 1.
    ASSERT_TRUE(b.FindAbsBlockRelColIndex(3, blk, start, r, isDiag));
    EXPECT_EQ(blk, 1);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(b.FindAbsBlockRelColIndex(4, blk, start, r, isDiag));

    // Block indices out of range give -1 from the integer queries and false from the kind query,
    // so false there does not by itself mean a dense block.
    EXPECT_EQ(b.GetBlockSize(-1), -1);
    EXPECT_EQ(b.GetBlockStartIndex(2), -1);
    EXPECT_FALSE(b.GetIsBlockDiagonal(2));
    EXPECT_TRUE(b.GetIsBlockDiagonal(0));
    const std::vector<double>* dv = nullptr;
    const AkSymMatrix* dm = nullptr;
    // Each getter succeeds only for its own kind of block. The pointer reaches the matrix's values
    // without the caller supplying storage.
    EXPECT_TRUE(b.GetDiagonalBlock(0, dv));
    EXPECT_FALSE(b.GetDiagonalBlock(1, dv));
    EXPECT_TRUE(b.GetDenseBlock(1, dm));
    EXPECT_EQ(dm->GetElem(1, 1), 5.0);
    EXPECT_FALSE(b.GetDenseBlock(0, dm));
}

TEST(AkSymBlockDiagMatrix, AppendingRefusals) {
    AkSymBlockDiagMatrix b;
    // An empty operand of each kind gives -1 and leaves no trace: the start list still holds just
    // its closing 0.
    EXPECT_EQ(b.AddBlock(std::vector<double>{}), -1);
    EXPECT_EQ(b.AddBlock(AkSymMatrix(0, true)), -1);
    EXPECT_EQ(b.AddBlock(AkDiagMatrix(0, true)), -1);
    EXPECT_EQ(b.GetNRows(), 0);
    EXPECT_EQ(b.GetNBlocks(), 0);
    EXPECT_EQ(b.GetStartingIndices(), (std::vector<int>{0}));
    // A block-diagonal operand appends all its blocks, also onto itself.
    AkSymBlockDiagMatrix e = Example();
    // The result is the block count after the append, 2 + 2 = 4, not the row count of 8. With the
    // matrix as its own operand, only the two blocks present at the start may be copied, although
    // the list grows meanwhile.
    EXPECT_EQ(e.AddBlock(e), 4);
    EXPECT_EQ(e.GetNRows(), 8);
    EXPECT_EQ(e.GetElem(7, 6), 1.0);
    EXPECT_EQ(e.GetStartingIndices(), (std::vector<int>{0, 2, 4, 6, 8}));
    EXPECT_EQ(e.GetBlockIndexForRow(), (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(e.AddBlock(AkDiagMatrix(std::vector<double>{6})), 5);
    EXPECT_EQ(e.GetElem(8, 8), 6.0);
}

TEST(AkSymBlockDiagMatrix, StructureWithEmptyBlocks) {
    // A set bit marks a diagonal block. Zero sizes are accepted here, though AddBlock refuses
    // empty operands. The empty block 1 starts and ends at row 2, so the start list repeats 2 and
    // no row maps to block 1.
    AkSymBlockDiagMatrix b({2, 0, 3}, AkBitSet(std::vector<bool>{false, true, false}));
    EXPECT_EQ(b.GetNRows(), 5);
    EXPECT_EQ(b.GetStartingIndices(), (std::vector<int>{0, 2, 2, 5}));
    EXPECT_EQ(b.GetBlockIndexForRow(), (std::vector<int>{0, 0, 2, 2, 2}));
    EXPECT_TRUE(b.IsValidMatrix());
    EXPECT_EQ(b.GetElem(4, 2), 0.0);
    EXPECT_TRUE(b.SetElem(4, 2, 3.0));
    EXPECT_EQ(b.GetElem(2, 4), 3.0);

    AkSymBlockDiagMatrix same;
    // Only the sizes and kinds are taken over: the source holds 3 at (4, 2), the copy 0.
    ASSERT_TRUE(b.CopyStructure(same));
    EXPECT_TRUE(b.IsSameStructure(same));
    EXPECT_EQ(same.GetElem(4, 2), 0.0);
    EXPECT_FALSE(b.IsSameStructure(Example()));
    EXPECT_FALSE(b.IsSameStructure(AkSymMatrix(5, true)));

    // Refused: fewer sizes than kinds, a negative size.
    EXPECT_FALSE(same.SetStructure({2, 1}, AkBitSet(3)));
    EXPECT_FALSE(same.SetStructure({2, -1}, AkBitSet(2)));
    EXPECT_EQ(same.GetNRows(), 5);

    // A bare row count does not say how the rows are split into blocks, and both calls that take
    // one are refused here with the values kept.
    EXPECT_FALSE(b.Resize(3));
    EXPECT_FALSE(b.SetNRows(3, true));
    EXPECT_EQ(b.GetNRows(), 5);
    EXPECT_EQ(b.GetElem(4, 2), 3.0);

    // The block structure goes as well as the values, whereas Clear, used in a later test, keeps
    // the rows and sets them to zero.
    b.ClearAll();
    EXPECT_EQ(b.GetNRows(), 0);
    EXPECT_EQ(b.GetStartingIndices(), (std::vector<int>{0}));
    EXPECT_TRUE(b.GetBlockIndexForRow().empty());
}

TEST(AkSymBlockDiagMatrix, ListConstructorAndCopies) {
    AkSymMatrix plain = Sym({{1, 2}, {2, 3}});
    AkDiagMatrix diag(std::vector<double>{4});
    AkSymBlockDiagMatrix inner = Example();
    // The block-diagonal operand is flattened: its two blocks join the list one by one, which
    // gives four blocks starting at rows 0, 2, 3 and 5. Element (4, 4) is therefore the inner
    // matrix's (1, 1), which is 3.
    AkSymBlockDiagMatrix all(std::vector<IAkSymMatrix*>{&plain, &diag, &inner});
    EXPECT_EQ(all.GetNRows(), 7);
    EXPECT_EQ(all.GetNBlocks(), 4);
    EXPECT_EQ(all.GetBlockSizes(), (std::vector<int>{2, 1, 2, 2}));
    EXPECT_EQ(all.GetElem(1, 0), 2.0);
    EXPECT_EQ(all.GetElem(2, 2), 4.0);
    EXPECT_EQ(all.GetElem(4, 4), 3.0);
    EXPECT_EQ(all.GetElem(6, 5), 1.0);
    EXPECT_EQ(AkSymBlockDiagMatrix(std::vector<IAkSymMatrix*>{}).GetNRows(), 0);

    // The copy owns its values, so the write to it below must not show in the source.
    AkSymBlockDiagMatrix copy = all;
    copy.SetElem(1, 0, 9);
    EXPECT_EQ(all.GetElem(1, 0), 2.0);
    copy = *&copy;  // self-assignment (through *& so that clang does not take it for a slip)
    EXPECT_EQ(copy.GetElem(1, 0), 9.0);
}

TEST(AkSymBlockDiagMatrix, ReplacingBlocks) {
    AkSymBlockDiagMatrix b = Example();
    // Both kind and size must match the block being replaced. A dense identity is refused for a
    // diagonal block even though its off-diagonal values are zero, and the next call fails on
    // size, 1 against 2.
    EXPECT_FALSE(b.ReplaceBlock(0, Sym({{1, 0}, {0, 1}})));
    EXPECT_FALSE(b.ReplaceBlock(1, Sym({{1}})));
    EXPECT_TRUE(b.ReplaceBlock(1, Sym({{7, 1}, {1, 8}})));
    EXPECT_EQ(b.GetElem(2, 2), 7.0);
    EXPECT_TRUE(b.ReplaceBlock(0, AkDiagMatrix(std::vector<double>{5, 6})));
    EXPECT_EQ(b.GetElem(1, 1), 6.0);
    EXPECT_TRUE(b.ReplaceBlock(0, std::vector<double>{1, 2}));
    EXPECT_FALSE(b.ReplaceBlock(0, std::vector<double>{1}));
    EXPECT_FALSE(b.ReplaceBlock(1, std::vector<double>{1, 2}));
    // Two blocks from the last block on do not fit.
    EXPECT_FALSE(b.ReplaceBlock(1, Example()));
    // A block-diagonal operand replaces as many consecutive blocks as it has, starting at the
    // given index; from 0 on, both blocks fit in size and kind.
    EXPECT_TRUE(b.ReplaceBlock(0, Example()));
    EXPECT_EQ(Full(b), Full(Example()));
    AkSymBlockDiagMatrix wrongKind;
    wrongKind.AddBlock(Sym({{1, 0}, {0, 1}}));
    // The size of 2 fits block 0, so only the dense kind can cause this refusal.
    EXPECT_FALSE(b.ReplaceBlock(0, wrongKind));
}

TEST(AkSymBlockDiagMatrix, RowsAndZeroing) {
    AkSymBlockDiagMatrix b = Example();
    // The row is passed at full width, but only the entries with storage are taken. The two nines
    // fall outside the dense block and are ignored; 6 and 7 go to columns 2 and 3.
    EXPECT_TRUE(b.PutRow(3, {9, 9, 6, 7}));
    EXPECT_EQ(b.GetElem(3, 2), 6.0);
    EXPECT_EQ(b.GetElem(3, 3), 7.0);
    EXPECT_EQ(b.GetElem(3, 1), 0.0);
    // In a diagonal block a single entry of the row counts, the one on the diagonal, here the 8. A
    // row of the wrong length is refused even so.
    EXPECT_TRUE(b.PutRow(1, {9, 8, 9, 9}));
    EXPECT_EQ(b.GetElem(1, 1), 8.0);
    EXPECT_FALSE(b.PutRow(1, {9, 8, 9}));
    // The constant also goes to the diagonal element, and to (3, 2) through the shared storage.
    EXPECT_TRUE(b.SetRowColToConst(2, 0.5));
    EXPECT_EQ(b.GetElem(3, 2), 0.5);
    EXPECT_EQ(b.GetElem(2, 2), 0.5);
    EXPECT_TRUE(b.ZeroOut(0));
    EXPECT_EQ(b.GetElem(0, 0), 0.0);
    EXPECT_FALSE(b.ZeroOut(4));

    AkSymBlockDiagMatrix z = Example();
    // The bits choose which columns are looked at. Row 0 holds only the 2 in column 0, so leaving
    // that column out makes the row count as zero.
    EXPECT_TRUE(z.IsZeroRow(0, AkBitSet(std::vector<bool>{false, true, true, true})));
    EXPECT_FALSE(z.IsZeroRow(0, AkBitSet(std::vector<bool>{true, true, true, true})));
    EXPECT_TRUE(z.IsZeroRow(3, AkBitSet(std::vector<bool>{true, true, false, false})));
    EXPECT_FALSE(z.IsZeroRow(3, AkBitSet(std::vector<bool>{true, true, true, false})));
    // An empty bit set gives false, not a true answer for want of any column to test.
    EXPECT_FALSE(z.IsZeroRow(0, AkBitSet()));
    z.ZeroOutNonDiag(0.5); // |1| <= 0.5 sqrt(20)
    EXPECT_EQ(z.GetElem(3, 2), 0.0);
}

TEST(AkSymBlockDiagMatrix, ScalarsTraceAndDiagonalQueries) {
    AkSymBlockDiagMatrix b = Example();
    // The order matters for the numbers: the shift comes first, so 2 becomes (2 + 1) * 2 = 6, and
    // the off-diagonal 1 is only doubled to 2.
    b.AddToDiagonal(1);
    b.MultiplyByNumber(2);
    EXPECT_EQ(Full(b), (std::vector<std::vector<double>>{{6, 0, 0, 0}, {0, 8, 0, 0}, {0, 0, 10, 2}, {0, 0, 2, 12}}));
    b.ChangeSign();
    // After the sign change the diagonal is -6, -8, -10, -12, which adds up to -36.
    EXPECT_EQ(b.Trace(), -36.0);
    b.Clear();
    EXPECT_EQ(b.Trace(), 0.0);
    EXPECT_EQ(b.GetNRows(), 4);

    double hi = 0, lo = 0, ohi = 0, olo = 0;
    AkSymBlockDiagMatrix ones;
    ones.AddBlock(Sym({{3}}));
    ones.AddBlock(Sym({{-2}}));
    // Two dense blocks of size 1 have no off-diagonal elements of their own, and the zeros between
    // blocks are not counted, so the off-diagonal results stay at the extreme start values. A
    // caller must be ready for these.
    ones.MaxMinDiagOffDiag(hi, lo, ohi, olo);
    EXPECT_EQ(hi, 3.0);
    EXPECT_EQ(lo, -2.0);
    EXPECT_EQ(ohi, -DBL_MAX);
    EXPECT_EQ(olo, DBL_MAX);
    // With a diagonal block present, zero takes part in the off-diagonal range, so both limits
    // become 0.
    ones.AddBlock(std::vector<double>{7});
    ones.MaxMinDiagOffDiag(hi, lo, ohi, olo);
    EXPECT_EQ(hi, 7.0);
    EXPECT_EQ(ohi, 0.0);
    EXPECT_EQ(olo, 0.0);
    hi = lo = 0;
    Example().MaxMinDiag(hi, lo);
    EXPECT_EQ(hi, 5.0);
    EXPECT_EQ(lo, 2.0);
    hi = 9;
    // An empty matrix has no diagonal to report, and the caller's value stays as it was.
    AkSymBlockDiagMatrix().MaxMinDiag(hi, lo);
    EXPECT_EQ(hi, 9.0);

    // A diagonal block's values below the ratio become the fill value; the dense block's
    // values below the ratio times its largest diagonal value (5) rise to that product.
    std::vector<double> ref;
    Example().GetNCheckDiagonal(ref, 2.5, 1.0);
    EXPECT_EQ(ref, (std::vector<double>{1, 3, 12.5, 12.5}));
    // Now 2 and 3 are above 0.9 and stay. The dense block's limit is 0.9 * 5 = 4.5, which lifts
    // the 4 and leaves the 5.
    Example().GetNCheckDiagonal(ref, 0.9, 1.0);
    EXPECT_EQ(ref, (std::vector<double>{2, 3, 4.5, 5}));

    AkSymMatrix dense;
    ASSERT_TRUE(Example().FillDenseMatrix(dense));
    EXPECT_EQ(Full(dense), Full(Example()));
}

TEST(AkSymBlockDiagMatrix, AccumulatingOtherKinds) {
    AkSymBlockDiagMatrix b = Example();
    AkSymMatrix plain(4, true);
    EXPECT_FALSE(b.ComputeAXpY(1, plain)); // two blocks
    // A diagonal operand needs no matching blocks, since both kinds of block store their diagonal.
    // Only the row count must agree, as the refusal of three values below shows.
    ASSERT_TRUE(b.ComputeAXpY(1, AkDiagMatrix(std::vector<double>{1, 1, 1, 1})));
    std::vector<double> d;
    b.GetDiagonal(d);
    EXPECT_EQ(d, (std::vector<double>{3, 4, 5, 6}));
    EXPECT_FALSE(b.ComputeAXpY(1, AkDiagMatrix(std::vector<double>{1, 1, 1})));

    AkSymBlockDiagMatrix single;
    single.AddBlock(Sym({{1, 2}, {2, 3}}));
    // With a single dense block a plain operand is accepted: 1 + 2 * 1 = 3, 2 + 2 * 1 = 4 and 3 +
    // 2 * 1 = 5.
    ASSERT_TRUE(single.ComputeAXpY(2, Sym({{1, 1}, {1, 1}})));
    EXPECT_EQ(Full(single), (std::vector<std::vector<double>>{{3, 4}, {4, 5}}));

    // A dense block of x that straddles two blocks of this matrix: refused, unchanged.
    AkSymBlockDiagMatrix straddle;
    straddle.AddBlock(std::vector<double>{1});
    // This block covers rows 1-2, while the target's blocks cover 0-1 and 2-3, so the target has
    // no place for element (2, 1).
    straddle.AddBlock(Sym({{1, 1}, {1, 1}}));
    straddle.AddBlock(std::vector<double>{1});
    const auto before = Full(b);
    EXPECT_FALSE(b.ComputeAXpY(1, straddle));
    EXPECT_EQ(Full(b), before);

    // this: dense 3, diagonal 2; x: diagonal 1, dense 2 (inside the dense 3), diagonal 2.
    AkSymBlockDiagMatrix t;
    t.AddBlock(Sym({{1, 2, 3}, {2, 4, 5}, {3, 5, 6}}));
    t.AddBlock(std::vector<double>{7, 8});
    AkSymBlockDiagMatrix x;
    x.AddBlock(std::vector<double>{10});
    x.AddBlock(Sym({{20, 30}, {30, 40}}));
    x.AddBlock(std::vector<double>{50, 60});
    const auto tf = Full(t), xf = Full(x);
    // The operand's blocks may be cut more finely than the target's as long as each dense one lies
    // inside a dense target block. Element (2, 1) becomes 5 + 0.5 * 30 = 20.
    ASSERT_TRUE(t.ComputeAXpY(0.5, x));
    const auto sum = Full(t);
    // Exact comparison is sound here, because the values are small integers and a factor of one
    // half adds no rounding.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(sum[i][j], tf[i][j] + 0.5 * xf[i][j]) << i << "," << j;
}

TEST(AkSymBlockDiagMatrix, ExtractingTheLeadingBlock) {
    // The last block is a diagonal block of size 1: a block-diagonal target keeps the others.
    AkSymBlockDiagMatrix b;
    b.AddBlock(Sym({{4, 1}, {1, 5}}));
    b.AddBlock(std::vector<double>{6});
    AkSymBlockDiagMatrix out = Example();
    // The call keeps all rows except the last. Here that removes the whole last block, and the
    // target's earlier blocks are replaced.
    b.ExtractFirstNRows(out);
    EXPECT_EQ(out.GetNBlocks(), 1);
    EXPECT_EQ(Full(out), (std::vector<std::vector<double>>{{4, 1}, {1, 5}}));

    // A plain target of the right size with other contents gets zeros outside the blocks.
    AkSymBlockDiagMatrix e = Example();
    AkSymMatrix plain = Sym({{9, 9, 9}, {9, 9, 9}, {9, 9, 9}});
    e.ExtractFirstNRows(plain);
    EXPECT_EQ(Full(plain), (std::vector<std::vector<double>>{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}));
    AkSymBlockDiagMatrix shortened;
    // When the last block has more than one row it is shortened instead of removed: the dense
    // block goes from 2 rows to 1, keeps its kind and leaves the 4.
    e.ExtractFirstNRows(shortened);
    EXPECT_EQ(Full(shortened), Full(plain));
    EXPECT_EQ(shortened.GetBlockSizes(), (std::vector<int>{2, 1}));

    AkDiagMatrix diag(std::vector<double>{9});
    e.ExtractFirstNRows(diag); // a dense block is present: unchanged
    EXPECT_EQ(diag.AsVectorConst(), (std::vector<double>{9}));
    AkSymBlockDiagMatrix diagOnly;
    diagOnly.AddBlock(std::vector<double>{1, 2});
    diagOnly.AddBlock(std::vector<double>{3, 4});
    // With diagonal blocks only, a diagonal target works and is resized, here from one value to
    // three.
    diagOnly.ExtractFirstNRows(diag);
    EXPECT_EQ(diag.AsVectorConst(), (std::vector<double>{1, 2, 3}));

    AkSymMatrix none = Sym({{1}});
    AkSymBlockDiagMatrix one;
    one.AddBlock(std::vector<double>{5});
    // Leaving the last row out of a one-row matrix gives an empty target, not a refusal.
    one.ExtractFirstNRows(none);
    EXPECT_EQ(none.GetNRows(), 0);
}

TEST(AkSymBlockDiagMatrix, ExtractingSelectedRows) {
    const AkSymBlockDiagMatrix e = Example();
    AkDiagMatrix diag;
    // A repeated row is refused, and so is row 4 of a four-row matrix in the next call.
    EXPECT_FALSE(e.ExtractSubmatrix({1, 1}, diag));
    EXPECT_FALSE(e.ExtractSubmatrix({0, 4}, diag));
    // Rows 0 and 3 lie in different blocks, so the element between them is zero and a diagonal
    // target can hold the result exactly, even though row 3 comes from a dense block.
    ASSERT_TRUE(e.ExtractSubmatrix({0, 3}, diag));
    EXPECT_EQ(diag.AsVectorConst(), (std::vector<double>{2, 5}));
    EXPECT_FALSE(e.ExtractSubmatrix({2, 3}, diag)); // the selected off-diagonal element is 1
    EXPECT_EQ(diag.AsVectorConst(), (std::vector<double>{2, 5}));

    AkSymMatrix plain;
    ASSERT_TRUE(e.ExtractSubmatrix({1, 2, 3}, plain));
    EXPECT_EQ(Full(plain), (std::vector<std::vector<double>>{{3, 0, 0}, {0, 4, 1}, {0, 1, 5}}));
    AkSymBlockDiagMatrix bd;
    // Each selected row comes from a different block, giving two blocks of size 1. The kinds carry
    // over, so the second stays dense although it holds a single value.
    ASSERT_TRUE(e.ExtractSubmatrix({1, 3}, bd));
    EXPECT_EQ(bd.GetBlockSizes(), (std::vector<int>{1, 1}));
    EXPECT_TRUE(bd.GetIsBlockDiagonal(0));
    EXPECT_FALSE(bd.GetIsBlockDiagonal(1));
    EXPECT_EQ(Full(bd), (std::vector<std::vector<double>>{{3, 0}, {0, 5}}));
}

TEST(AkSymBlockDiagMatrix, Dumps) {
    const AkSymBlockDiagMatrix e = Example();
    const std::string lower = Capture(&AkSymBlockDiagMatrix::Display, e);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test and pins the order of the header lines.
    EXPECT_EQ(lower.rfind("\nLower triangular of AkSymBlockDiagMatrix display start\nNumber of rows = 4\n"
                          "Number of columns = 4\nNumber of blocks = 2",
                          0),
              0u)
        << lower;
    for (const char* label : {"\nBlock sizes", "\nBlock indices", "\nStart Indices", "\nBlock indices for each row",
                              "\nrow  0: \n", "\nrow  3: \n"})
        EXPECT_NE(lower.find(label), std::string::npos) << label;
    EXPECT_EQ(lower.find("row  4"), std::string::npos);
    EXPECT_EQ(lower.find("end"), std::string::npos);
    const std::string full = Capture(&AkSymBlockDiagMatrix::DisplayF, e);
    EXPECT_EQ(full.rfind("\nAkSymBlockDiagMatrix display start\nNumber of rows = 4\n", 0), 0u) << full;
    EXPECT_NE(full.find("\nrow  0:  (size = 4)"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Factor, inverse, solving and determinant

TEST(AkSymBlockDiagMatrix, FactorAndDeterminantOfTheExample) {
    AkSymBlockDiagMatrix b = FactorExample();
    double det[2] = {0, 0};
    // The result is a decimal mantissa and an exponent. The determinant is 4 * 9 * (4 * 5 - 2 * 2)
    // = 576, that is 5.76 and 2.
    ASSERT_TRUE(b.ComputeDeterminant(1e-8, det));
    EXPECT_NEAR(det[0], 5.76, 1e-14);
    EXPECT_EQ(det[1], 2.0);
    // Zero means that no pivot was refused. The factor replaces the matrix: roots 2 and 3 for the
    // diagonal block, then 2, 2 / 2 = 1 and sqrt(5 - 1) = 2 for the dense one. GetElem mirrors
    // across the diagonal, so the 1 also shows above it.
    EXPECT_EQ(b.LTChol({4, 9, 4, 5}, 1e-8, false), 0);
    EXPECT_EQ(Full(b), (std::vector<std::vector<double>>{{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 2, 1}, {0, 0, 1, 2}}));
    // This is the determinant of the factor, not of the original matrix: 2 * 3 * 2 * 2 = 24, the
    // square root of 576, given as 2.4 and 1.
    EXPECT_EQ(b.LTDetInverse(det, 1), 0);
    EXPECT_NEAR(det[0], 2.4, 1e-15);
    EXPECT_EQ(det[1], 1.0);

    int first = -1;
    const double* row = nullptr;
    // The first stored column of a dense row is the block's start, here 2. In a diagonal block it
    // is the row's own column. The pointer overload below points at that first element, so row[0]
    // belongs to column 'first', not to column 0.
    ASSERT_TRUE(b.GetIndexFirstInRow(3, first));
    EXPECT_EQ(first, 2);
    ASSERT_TRUE(b.GetIndexFirstInRow(1, first, row));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(row[0], 3.0);
    ASSERT_TRUE(b.GetIndexFirstInRow(3, first, row));
    EXPECT_EQ(row[0], 1.0);
    EXPECT_EQ(row[1], 2.0);
    EXPECT_FALSE(b.GetIndexFirstInRow(4, first));
}

TEST(AkSymBlockDiagMatrix, PivotsAreJudgedAgainstTheirOwnRows) {
    AkSymBlockDiagMatrix b = FactorExample();
    AkBitSet kept;
    // 4 <= 1 * 5 refused, 9 > 5 kept; the dense block's pivots 4 and 5 - 1 fail 20 and 25.
    EXPECT_EQ(b.LTChol({1, 1, 4, 5}, 5.0, kept, false), 3);
    EXPECT_EQ(b.GetElem(0, 0), 0.0);
    EXPECT_EQ(b.GetElem(1, 1), 3.0);
    EXPECT_EQ(kept, AkBitSet(std::vector<bool>{false, true, false, false}));

    // A diagonal block after the dense block reads the reference of its own rows.
    AkSymBlockDiagMatrix c;
    c.AddBlock(Sym({{4, 2}, {2, 5}}));
    c.AddBlock(std::vector<double>{4, 9});
    // A pivot must exceed its limit, not just reach it: 9 against 1.0 * 9 is refused, while the 4
    // in row 2 passes its limit of 1. Reading the references from the first row on would judge the
    // 9 against 1 and keep it.
    EXPECT_EQ(c.LTChol({1, 1, 1, 9}, 1.0, kept, true), 1);
    EXPECT_EQ(kept, AkBitSet(std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(c.GetElem(2, 2), 2.0);
    EXPECT_EQ(c.GetElem(3, 3), 0.0);

    AkSymBlockDiagMatrix d = FactorExample();
    // A negative reference, a list that is too short and a negative tolerance all give -1 before
    // anything is written, as the comparison with a fresh matrix shows.
    EXPECT_EQ(d.LTChol({4, 9, 4, -5}, 1e-8, true), -1);
    EXPECT_EQ(d.LTChol({4, 9, 4}, 1e-8, true), -1);
    EXPECT_EQ(d.LTChol({4, 9, 4, 5}, -1.0, true), -1);
    EXPECT_EQ(Full(d), Full(FactorExample()));

    double minPivot = 0;
    // The smallest pivot is reported as an entry of the factor, whose diagonal is 2, 3, 2, 2, not
    // as the value 4 before the root.
    EXPECT_EQ(d.LTChol(1e-8, minPivot, true), 0);
    EXPECT_EQ(minPivot, 2.0);
}

TEST(AkSymBlockDiagMatrix, InverseIntoABlockDiagonalTargetOnly) {
    const AkSymBlockDiagMatrix b = FactorExample();
    AkSymBlockDiagMatrix inv;
    // Here the result is the number of pivots kept, the opposite of LTChol, which counts the
    // refused ones. The dense block's inverse is [[5, -2], [-2, 4]] / 16, and the source is left
    // as it was.
    EXPECT_EQ(b.CholInverse({4, 9, 4, 5}, 1e-8, inv), 4);
    const auto f = Full(inv);
    EXPECT_DOUBLE_EQ(f[0][0], 0.25);
    EXPECT_DOUBLE_EQ(f[1][1], 1.0 / 9);
    EXPECT_DOUBLE_EQ(f[2][2], 5.0 / 16);
    EXPECT_DOUBLE_EQ(f[3][2], -2.0 / 16);
    EXPECT_DOUBLE_EQ(f[3][3], 4.0 / 16);
    EXPECT_EQ(Full(b), Full(FactorExample()));

    AkSymMatrix plain = Sym({{1}});
    AkDiagMatrix diag(std::vector<double>{1});
    double minPivot = 0;
    EXPECT_EQ(b.CholInverse({4, 9, 4, 5}, 1e-8, plain), -1);
    EXPECT_EQ(b.CholInverse({4, 9, 4, 5}, 1e-8, diag, minPivot), -1);
    // A refused call still writes this output: the 0 set above becomes the missing value.
    EXPECT_TRUE(AkMV::IsMissing(minPivot));
    EXPECT_EQ(plain.GetElem(0, 0), 1.0);

    EXPECT_EQ(b.CholInverse({4, 9, 4, 5}, 1e-8, inv, minPivot), 4);
    EXPECT_EQ(minPivot, 2.0);
    AkBitSet kept;
    AkSymBlockDiagMatrix s;
    s.AddBlock(std::vector<double>{4, 0});
    // The zero fails its limit, so one pivot is kept and the row of the refused one is zero in the
    // result: 1 / 4 and 0.
    EXPECT_EQ(s.CholInverse({1, 1}, 1e-8, inv, kept), 1);
    EXPECT_EQ(kept, AkBitSet(std::vector<bool>{true, false}));
    EXPECT_EQ(Full(inv), (std::vector<std::vector<double>>{{0.25, 0}, {0, 0}}));
}

TEST(AkSymBlockDiagMatrix, SolveLeavesDiagonalBlocksAndFactorsDenseOnes) {
    AkSymBlockDiagMatrix b = FactorExample();
    std::vector<double> x{7};
    // The solve needs a tolerance above zero, and a refused call leaves the solution vector alone.
    EXPECT_EQ(b.LTSolve({4, 9, 6, 7}, 0.0, x), -1);
    EXPECT_EQ(x, (std::vector<double>{7}));
    EXPECT_EQ(b.LTSolve({4, 9, 6}, 1e-8, x), -1);
    // The right-hand side is the matrix times a vector of ones: 4, 9, 4 + 2 = 6 and 2 + 5 = 7.
    EXPECT_EQ(b.LTSolve({4, 9, 6, 7}, 1e-8, x), 0);
    ASSERT_EQ(x.size(), 4u);
    for (double xi : x)
        EXPECT_NEAR(xi, 1.0, 1e-15);
    // The dense block now holds its factor, while the diagonal block keeps its original values. A
    // second solve on this object would not start from the same matrix, so keep a copy if the
    // original is needed again.
    EXPECT_EQ(Full(b), (std::vector<std::vector<double>>{{4, 0, 0, 0}, {0, 9, 0, 0}, {0, 0, 2, 1}, {0, 0, 1, 2}}));

    AkSymBlockDiagMatrix z;
    z.AddBlock(std::vector<double>{2, 0});
    // The zero pivot is counted in the result and its unknown is set to 0; the other is 4 / 2 = 2.
    EXPECT_EQ(z.LTSolve({4, 5}, 1e-8, x), 1);
    EXPECT_EQ(x, (std::vector<double>{2, 0}));
}

TEST(AkSymBlockDiagMatrix, ZeroInADiagonalBlock) {
    AkSymBlockDiagMatrix b;
    b.AddBlock(std::vector<double>{4, 0});
    b.AddBlock(Sym({{-1, 0}, {0, 1}})); // would fail its own determinant
    double det[2] = {9, 9};
    // The zero in the diagonal block settles the product, so the call succeeds although the dense
    // block after it could not be factored. Both outputs must be written, which the starting nines
    // make visible.
    ASSERT_TRUE(b.ComputeDeterminant(1e-8, det));
    EXPECT_EQ(det[0], 0.0);
    EXPECT_EQ(det[1], 0.0);
    det[0] = det[1] = 9;
    AkSymBlockDiagMatrix f;
    f.AddBlock(std::vector<double>{2, 0});
    f.AddBlock(Sym({{2, 0}, {0, 2}}));
    // The result counts zero diagonal elements. The argument 1 gives the determinant and leaves
    // the factor in place, which the next call relies on.
    EXPECT_EQ(f.LTDetInverse(det, 1), 1);
    EXPECT_EQ(det[0], 0.0);
    EXPECT_EQ(det[1], 0.0);
    // The argument 10 inverts the factor in place: each 2 becomes 0.5, and the zero stays zero
    // instead of being divided by.
    EXPECT_EQ(f.LTDetInverse(det, 10), 1);
    EXPECT_EQ(Full(f), (std::vector<std::vector<double>>{{0.5, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0.5, 0}, {0, 0, 0, 0.5}}));
    // The determinant of an empty matrix is the empty product, 1 with exponent 0.
    EXPECT_EQ(AkSymBlockDiagMatrix().LTDetInverse(det, 1), 0);
    EXPECT_EQ(det[0], 1.0);
    EXPECT_EQ(det[1], 0.0);
}

// A matrix of a dense 3x3 block, a diagonal block of 2, an empty dense block, an empty
// diagonal block, a diagonal block of 1 and a dense 2x2 block, against R's chol(), solve()
// and determinant() of the full matrix (tools/refgen/matrix_sweep_chol_golden.R).
TEST(AkSymBlockDiagMatrix, FactorInverseSolveAndDeterminantMatchR) {
    auto g = matrixgolden::Load();
    // The blocks start at rows 0, 3, 5, 5, 5 and 6. The two empty ones sit in the middle, so a
    // slip in moving past them shows up in the last three rows.
    AkSymBlockDiagMatrix m({3, 2, 0, 0, 1, 2}, AkBitSet(std::vector<bool>{false, true, false, true, true, false}));
    ASSERT_EQ(m.GetNRows(), 8);
    const std::vector<double>& a = g["bd_dense_a"];
    const std::vector<double>& bm = g["bd_dense_b"];
    // The loops below index these lists without a bounds check, so their lengths are asserted
    // first.
    ASSERT_EQ(a.size(), 9u);
    ASSERT_EQ(bm.size(), 4u);
    // The list holds the full 3 x 3 block row by row. Setting the lower triangle is enough,
    // because the matrix mirrors it.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j <= i; ++j)
            ASSERT_TRUE(m.SetElem(i, j, a[i * 3 + j]));
    // Block indices count the empty blocks too, so the diagonal block of size 1 is number 4.
    ASSERT_TRUE(m.ReplaceBlock(1, g["bd_diag_1"]));
    ASSERT_TRUE(m.ReplaceBlock(4, g["bd_diag_2"]));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j <= i; ++j)
            ASSERT_TRUE(m.SetElem(6 + i, 6 + j, bm[i * 2 + j]));

    std::vector<double> ref;
    // The references are taken before factoring, so each pivot is judged relative to its own
    // original diagonal value.
    m.GetDiagonal(ref);
    const double tol = 1e-10;

    // Factoring overwrites the matrix, and m is still needed for the inverse, the solve and the
    // determinant; hence the copy here and the one before the solve.
    AkSymBlockDiagMatrix l = m;
    ASSERT_EQ(l.LTChol(ref, tol, true), 0);
    const std::vector<double>& lr = g["bd_chol_lower"];
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j <= i; ++j)
            EXPECT_NEAR(l.GetElem(i, j), lr[i * 8 + j], 1e-14) << i << "," << j;

    AkSymBlockDiagMatrix inv;
    ASSERT_EQ(m.CholInverse(ref, tol, inv), 8);
    const std::vector<double>& ir = g["bd_inverse"];
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            EXPECT_NEAR(inv.GetElem(i, j), ir[i * 8 + j], 1e-14) << i << "," << j;

    AkSymBlockDiagMatrix s = m;
    std::vector<double> x;
    ASSERT_EQ(s.LTSolve(g["bd_rhs"], tol, x), 0);
    const std::vector<double>& xr = g["bd_solution"];
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(x[i], xr[i], 1e-14) << i;

    double det[2] = {0, 0};
    ASSERT_TRUE(m.ComputeDeterminant(tol, det));
    const double detR = g["bd_det"].at(0);
    // The limit scales with the expected value, since an absolute one would depend on the size of
    // the determinant. The two checks after it pin the mantissa to the range from 1 up to but not
    // including 10.
    EXPECT_NEAR(det[0] * std::pow(10.0, det[1]), detR, 1e-12 * detR);
    EXPECT_GE(std::fabs(det[0]), 1.0);
    EXPECT_LT(std::fabs(det[0]), 10.0);
    // The factor's determinant is the square root.
    ASSERT_EQ(l.LTDetInverse(det, 1), 0);
    EXPECT_NEAR(det[0] * std::pow(10.0, det[1]), std::sqrt(detR), 1e-12 * std::sqrt(detR));
}

// ---------------------------------------------------------------------------------------
// Helpers over a held factor

// A block-diagonal factor: dense 2, diagonal 1, dense 3 (n = 6).
AkSymBlockDiagMatrix HeldFactor() {
    AkSymBlockDiagMatrix b;
    b.AddBlock(RandomSpd(2, 1u, 2));
    b.AddBlock(std::vector<double>{2.5});
    b.AddBlock(RandomSpd(3, 2u, 3));
    std::vector<double> ref;
    b.GetDiagonal(ref);
    b.LTChol(ref, 1e-10, false);
    return b;
}

double L(const AkSymBlockDiagMatrix& b, int i, int j) {
    // GetElem mirrors the stored lower triangle, so the part above the diagonal must be masked
    // here to get the true triangular factor.
    return i >= j ? b.GetElem(i, j) : 0.0;
}

std::size_t WalkAt(int s, int t, int k) {
    // Steps grow by one each time: from s = 2 with first step t = 3 the positions are 2, 5, 9, 14,
    // 20, 27. This is how the elements of one column follow each other in a lower triangle packed
    // row by row.
    return static_cast<std::size_t>(s + k * t + k * (k - 1) / 2);
}

double PackedAt(const std::vector<double>& p, int i, int j) {
    // Only positions with i >= j are stored in packed form, so the indices are swapped above the
    // diagonal.
    return i >= j ? p[AkSymMatrix::PackedIndex(i, j)] : p[AkSymMatrix::PackedIndex(j, i)];
}

TEST(AkSymBlockDiagMatrix, FactorHelpersAgainstTheFullFactor) {
    const AkSymBlockDiagMatrix b = HeldFactor();
    const int n = 6;
    const std::vector<double> p = RandomVec(60, 3u);
    double out = -1.0;
    for (int r = 0; r < n; ++r) {
        double lcol = 0.0, row = 0.0;
        for (int k = 0; k < n; ++k) {
            // The two sums differ only above the diagonal: the first uses column r of the
            // triangular factor, the second the whole row as if the stored triangle were
            // symmetric.
            lcol += L(b, k, r) * p[WalkAt(2, 3, k)];
            row += b.GetElem(r, k) * p[WalkAt(2, 3, k)];
        }
        ASSERT_TRUE(b.DotProductLColVecIIncrPart(r, p, 2, 3, out));
        EXPECT_NEAR(out, lcol, 1e-13) << r;
        ASSERT_TRUE(b.DotProductColVecIIncrPart(r, p, 2, 3, out));
        EXPECT_NEAR(out, row, 1e-13) << r;
    }
    EXPECT_FALSE(b.DotProductLColVecIIncrPart(0, p, 2, 0, out));
    EXPECT_FALSE(b.DotProductColVecIIncrPart(6, p, 2, 3, out));
    // The walk ends at position 27 and the vector has 27 elements, one too few. Row 0 itself needs
    // only the first two steps, yet the whole walk has to fit.
    EXPECT_FALSE(b.DotProductLColVecIIncrPart(0, std::vector<double>(WalkAt(2, 3, 5)), 2, 3, out));

    const AkSymMatrix m = RandomSpd(9, 4u, 9);
    for (int r = 0; r < n; ++r) {
        double want = 0.0;
        // The matrix row is read from column 3 at the factor's diagonal, so the offset is k - r
        // and not k. The furthest read is column 3 + 5 = 8, the last of the nine.
        for (int k = r; k < n; ++k)
            want += L(b, k, r) * m.GetElem(1, 3 + k - r);
        // The dense block reads M(e, f - (r - s) + ...): f must reach back to the block start.
        ASSERT_TRUE(b.DotProductLColDenseRowPart(r, m, 1, 3, out)) << r;
        EXPECT_NEAR(out, want, 1e-13) << r;
    }
    EXPECT_FALSE(b.DotProductLColDenseRowPart(0, m, 1, 4, out)); // 4 + 6 > 9
    EXPECT_FALSE(b.DotProductLColDenseRowPart(0, m, 9, 0, out));

    AkSymMatrix u = RandomSpd(9, 5u, 9);
    // The updates below add to the matrix in place, so the expected values need the original.
    const AkSymMatrix u0 = u;
    for (int f = 0; f < n; ++f) {
        ASSERT_TRUE(b.UpdateDenseColumnPart(u, 2, 7, f, 1.5));
    }
    // Column 7 from row 2 gained, for every row f of L, L(f, c) * 1.5 at row c + 2 for each
    // column c of f's block left of its diagonal (dense blocks: rows 0-1 and 3-5), or
    // L(f, f) * 1.5 at row f + 2 (the diagonal block at row 2).
    auto blockStart = [](int f) { return f < 2 ? 0 : (f == 2 ? 2 : 3); };
    // For example, row 5 gains (L(4, 3) + L(5, 3)) * 1.5 and row 4 gains L(2, 2) * 1.5, while rows
    // outside the reach of such terms must be unchanged.
    for (int i = 0; i < 9; ++i) {
        double add = 0.0;
        for (int f = 0; f < n; ++f) {
            if (f == 2) {
                if (i == f + 2)
                    add += L(b, f, f) * 1.5;
                continue;
            }
            for (int c = blockStart(f); c < f; ++c)
                if (i == c + 2)
                    add += L(b, f, c) * 1.5;
        }
        EXPECT_NEAR(u.GetElem(i, 7), u0.GetElem(i, 7) + add, 1e-13) << i;
    }
    EXPECT_FALSE(b.UpdateDenseColumnPart(u, 4, 7, 5, 1.0)); // 5 + 4 >= 9
}

TEST(AkSymBlockDiagMatrix, FactorHelpersThatWriteIntoAVector) {
    const AkSymBlockDiagMatrix b = HeldFactor();
    const int n = 6;

    // y = L' x with x at 10 and y at 0.
    std::vector<double> p = RandomVec(40, 6u);
    // The result is written into the same vector the input is read from, so the expected sums use
    // a copy taken before the call.
    const std::vector<double> p0 = p;
    ASSERT_TRUE(b.ComputeVecPartByL(p, 10, 0));
    for (int i = 0; i < n; ++i) {
        double want = 0.0;
        for (int k = i; k < n; ++k)
            want += L(b, k, i) * p0[10 + k];
        EXPECT_NEAR(p[i], want, 1e-13) << i;
    }
    // The input would cover 3-8 and the output 0-5. Writing the result would destroy input, so
    // overlapping ranges are refused.
    EXPECT_FALSE(b.ComputeVecPartByL(p, 3, 0)); // overlapping ranges
    EXPECT_FALSE(b.ComputeVecPartByL(p, 35, 0)); // 35 + 6 > 40

    // The same with x read by a walk from 12, first step 2; y written before it.
    p = p0;
    // The walk reads positions 12, 14, 17, 21, 26 and 32, and the output goes to 3-8, clear of all
    // of them.
    ASSERT_TRUE(b.ComputeVecIIncrPartByL(p, 12, 2, 3));
    for (int i = 0; i < n; ++i) {
        double want = 0.0;
        for (int k = i; k < n; ++k)
            want += L(b, k, i) * p0[WalkAt(12, 2, k)];
        EXPECT_NEAR(p[3 + i], want, 1e-13) << i;
    }
    // The output would cover 10-15 and hit the walk at 12 and 14. In the next call the last step
    // lands at 12 + 5 * 5 + 10 = 47, beyond the 40 elements.
    EXPECT_FALSE(b.ComputeVecIIncrPartByL(p, 12, 2, 10)); // the destination overlaps the walk
    EXPECT_FALSE(b.ComputeVecIIncrPartByL(p, 12, 5, 0));  // the walk leaves the vector

    // Row R = e - 1 of a packed matrix from column C = e - 1 - d, times L'.
    const int d = 2, e = 9, row = e - 1, col = e - 1 - d;
    std::vector<double> q = RandomVec(AkSymMatrix::PackedSize(14), 7u);
    const std::vector<double> q0 = q;
    ASSERT_TRUE(b.ComputeSymRowByL(q, d, e, 0));
    for (int i = 0; i < n; ++i) {
        double want = 0.0;
        for (int k = i; k < n; ++k)
            want += L(b, k, i) * PackedAt(q0, row, col + k);
        EXPECT_NEAR(q[i], want, 1e-13) << i;
    }
    EXPECT_FALSE(b.ComputeSymRowByL(q, 6, e, 0)); // d out of range
    // With e equal to d the first column would be -1.
    EXPECT_FALSE(b.ComputeSymRowByL(q, d, d, 0));
    // Row 11 from column 9 on would need row 14 after crossing the diagonal, but the packed matrix
    // has only rows 0 to 13.
    EXPECT_FALSE(b.ComputeSymRowByL(q, d, 12, 0)); // the rows read pass the end

    // The leading part of P becomes L' times the rows from d - 1 on.
    const int dd = 7;
    std::vector<double> s = RandomVec(AkSymMatrix::PackedSize(12), 8u);
    const std::vector<double> s0 = s;
    ASSERT_TRUE(b.ComputeProductLAndSquare(s, dd));
    // Only the lower triangle of the product is compared. The elements read lie in rows 6 and up
    // with j at most 5, so they are all stored directly.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            double want = 0.0;
            for (int k = i; k < n; ++k)
                want += L(b, k, i) * PackedAt(s0, dd - 1 + k, j);
            EXPECT_NEAR(s[AkSymMatrix::PackedIndex(i, j)], want, 1e-13) << i << "," << j;
        }
    EXPECT_FALSE(b.ComputeProductLAndSquare(s, 0));
    EXPECT_FALSE(b.ComputeProductLAndSquare(s, 6)); // the written part would reach row 5
}

}  // namespace ak_sym_block_diag_matrix_test
