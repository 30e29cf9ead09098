/*
 * Checks a symmetric matrix held as square blocks, of which only those on or below the block
 * diagonal are stored, row after row. The tests write through references to single blocks and then
 * read the result back from the block list or from the flat matrix that CopyToSymMatrix assembles.
 * That assembly is compared with a dense matrix filled independently, element by element. Deep
 * copying, resizing, clearing and the printed form are covered as well.
 */
#include "statbase/matrix/AkSymBlockMatrix.h"

#include "DisplayCapture.h"
#include "NaiveDense.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ak_sym_block_matrix_test {

using naive::Dense;
using ReVero_820::AkSymBlockMatrix;
using ReVero_820::AkSymMatrix;

TEST(AkSymBlockMatrix, NegativeCountsGiveNoBlocks) {
    AkSymBlockMatrix b(-2, 3);
    EXPECT_TRUE(b.IsValid());
    EXPECT_EQ(b.GetNBlockRows(), 0);
    EXPECT_EQ(b.GetBlockSize(), 3);
    EXPECT_TRUE(b.AsVectorSSConst().empty());
    AkSymMatrix out(4, true);
    // The target starts with 4 rows, so 0 rows afterwards shows that copying an empty block matrix
    // shrinks it.
    EXPECT_EQ(b.CopyToSymMatrix(out), 0);
    EXPECT_EQ(out.GetNRows(), 0);
}

TEST(AkSymBlockMatrix, BlocksAreSharedAcrossTheDiagonal) {
    AkSymBlockMatrix b(2, 2);
    ASSERT_EQ(b.AsVectorSSConst().size(), 3u);
    EXPECT_EQ(&b.GetElemSSRef(0, 1), &b.GetElemSSRef(1, 0));
    EXPECT_EQ(&b.GetElemSSRef(0, 1), &b.AsVectorSS()[1]);
    // Block (1, 0) starts at row 2, column 0 of the full matrix. The block is itself symmetric, so
    // one write appears at both (2, 1) and (3, 0).
    b.GetElemSSRef(0, 1).SetElem(0, 1, 7.0);
    AkSymMatrix out;
    ASSERT_EQ(b.CopyToSymMatrix(out), 4);
    EXPECT_EQ(out.GetElem(2, 1), 7.0);
    EXPECT_EQ(out.GetElem(3, 0), 7.0);
    EXPECT_EQ(out.GetElem(2, 0), 0.0);

    AkSymBlockMatrix three(3, 1);
    EXPECT_EQ(three.AsVectorSSConst().size(), 6u);
    // Block (i, j) with j <= i sits at i(i+1)/2 + j, so (2, 1) gives 3 + 1 = 4.
    EXPECT_EQ(&three.GetElemSSRef(2, 1), &three.AsVectorSS()[4]);
}

TEST(AkSymBlockMatrix, CopyToSymMatrixAssemblesTheWholeMatrix) {
    naive::Gen g(3);
    const int nb = 3, bs = 2;
    AkSymBlockMatrix b(nb, bs);
    Dense want(nb * bs, nb * bs);
    for (int bi = 0; bi < nb; ++bi) {
        for (int bj = 0; bj <= bi; ++bj) {
            const AkSymMatrix blk = g.Plain(bs);
            b.GetElemSSRef(bi, bj) = blk;
            for (int j = 0; j < bs; ++j)
                for (int k = 0; k < bs; ++k) {
                    want(bi * bs + j, bj * bs + k) = blk.GetElem(j, k);
                    want(bj * bs + k, bi * bs + j) = blk.GetElem(j, k);
                }
        }
    }
    AkSymMatrix out(6, true);
    // The target already has the right size, so these nines survive unless the copy overwrites
    // every element.
    for (double& x : out.AsVector())
        x = 9.0;
    ASSERT_EQ(b.CopyToSymMatrix(out), 6);
    EXPECT_TRUE(naive::Near(naive::Of(out), want));

    // A deep copy: changing the copy leaves the original.
    AkSymBlockMatrix copy(b);
    copy.GetElemSSRef(1, 0).SetElem(0, 0, 100.0);
    EXPECT_NE(b.GetElemSSRef(1, 0).GetElem(0, 0), 100.0);
    AkSymBlockMatrix assigned;
    assigned = copy;
    // Reading (0, 1) reaches the same stored block that was changed through (1, 0).
    EXPECT_EQ(assigned.GetElemSSRef(0, 1).GetElem(0, 0), 100.0);

    // One block row: the target becomes the block itself.
    AkSymBlockMatrix single(1, 3);
    single.GetElemSSRef(0, 0) = g.Plain(3);
    ASSERT_EQ(single.CopyToSymMatrix(out), 3);
    EXPECT_TRUE(naive::Near(naive::Of(out), naive::Of(single.GetElemSSRef(0, 0))));
}

TEST(AkSymBlockMatrix, ResizingKeepsOrClearsTheBlocks) {
    AkSymBlockMatrix b(2, 3);
    b.GetElemSSRef(1, 1).SetElem(2, 1, 5.0);
    // With unchanged dimensions, the last argument alone decides whether the old values stay or
    // become zero.
    ASSERT_TRUE(b.SetNRows(2, 3, false));
    EXPECT_EQ(b.GetElemSSRef(1, 1).GetElem(2, 1), 5.0);
    ASSERT_TRUE(b.SetNRows(2, 3, true));
    EXPECT_EQ(b.GetElemSSRef(1, 1).GetElem(2, 1), 0.0);
    b.GetElemSSRef(0, 0).SetElem(0, 0, 1.0);
    b.Clear();
    EXPECT_EQ(b.GetElemSSRef(0, 0).GetElem(0, 0), 0.0);
    ASSERT_TRUE(b.SetNRows(3, 2, true));
    EXPECT_EQ(b.AsVectorSSConst().size(), 6u);
    for (const AkSymMatrix& blk : b.AsVectorSSConst())
        EXPECT_EQ(blk.GetNRows(), 2);
}

TEST(AkSymBlockMatrix, DisplayNamesEveryBlock) {
    AkSymBlockMatrix b(2, 1);
    const std::string out = displaytest::Captured([&] { b.Display(); });
    EXPECT_EQ(out.find("\nAkSymBlockMatrix display start"), 0u);
    EXPECT_NE(out.find("The number of rows in each AkMATH_NAMESPACE::AkSymMatrix matrix = 1"), std::string::npos);
    EXPECT_NE(out.find("Row number in the AkSymBlockMatrix = 1\nColumn number in the AkSymBlockMatrix = 0"),
              std::string::npos);
    EXPECT_NE(out.find("\nAkSymBlockMatrix display end"), std::string::npos);
}

}  // namespace ak_sym_block_matrix_test
