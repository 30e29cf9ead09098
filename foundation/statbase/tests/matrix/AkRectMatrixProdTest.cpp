// Products of the dense rectangular matrix with diagonal, packed symmetric, block-diagonal
// and sparse matrices.

#include "statbase/matrix/AkRectMatrix.h"

#include "NaiveDense.h"
#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkSparseRectMatrix.h"
#include "statbase/matrix/AkSparseVector.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ak_rect_matrix_prod_test {

using AkCommon_820::AkMV;
using naive::Dense;
using ReVero_820::AkDiagMatrix;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSparseRectMatrix;
using ReVero_820::AkSparseVector;
using ReVero_820::AkSymBlockDiagMatrix;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;

TEST(AkRectMatrixProducts, DiagonalScalesTheRows) {
    naive::Gen g(1);
    AkRectMatrix r = g.Rect(3, 4);
    // ComputeDiagR overwrites r with D r, so the naive product needs a copy taken beforehand.
    const Dense before = naive::Of(r);
    const AkDiagMatrix d = g.Diag(3);
    ASSERT_TRUE(r.ComputeDiagR(d));
    EXPECT_TRUE(naive::Near(naive::Of(r), naive::Mul(naive::Of(d), before)));
    AkRectMatrix two = g.Rect(2, 4);
    const Dense twoBefore = naive::Of(two);
    // Two rows cannot be scaled by a diagonal of order 3; the refusal must leave the matrix as it
    // was.
    EXPECT_FALSE(two.ComputeDiagR(d));
    EXPECT_TRUE(naive::Near(naive::Of(two), twoBefore));
}

TEST(AkRectMatrixProducts, BlockDiagonalTimesAWindowOfAPackedMatrix) {
    for (unsigned seed : {2u, 3u, 4u}) {
        naive::Gen g(seed);
        const AkSymMatrix s = g.Plain(12);
        // The block sizes add up to 6, which is the number of window rows the product consumes.
        // The size 0 covers an empty block in the middle.
        const AkSymBlockDiagMatrix b = g.BlockDiag({2, 0, 1, 3}, {false, true, true, false});
        // The window S[r0 + k .. r0 + k + 5, c0 .. c0 + m - 1], inside the lower triangle.
        const int r0 = 4, c0 = 1, h = 8, m = 4, k = 2;
        // The result is 6 x 4, so the call has to resize this 2 x 2 target.
        AkRectMatrix out = g.Rect(2, 2);
        ASSERT_TRUE(out.ComputeBlockDiagSR(b, k, s, r0, c0, h, m));
        // The rows used are 6 to 11, the last one of S, and the columns 1 to 4.
        const Dense w = naive::Block(naive::Of(s), r0 + k, c0, 6, m);
        EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Of(b), w)));
        const Dense keep = naive::Of(out);
        // With m = 5 the last column is 5, beyond row r0 = 4 where the window opens. The rows
        // actually used begin at 6, so the limit applies to the whole window of h rows and not
        // just to the part multiplied.
        EXPECT_FALSE(out.ComputeBlockDiagSR(b, k, s, r0, c0, h, 5));  // reaches above the diagonal
        // 3 + 6 = 9 rows against h = 8.
        EXPECT_FALSE(out.ComputeBlockDiagSR(b, 3, s, r0, c0, h, m));  // past the h rows
        // 5 + 8 = 13 against the order 12.
        EXPECT_FALSE(out.ComputeBlockDiagSR(b, k, s, 5, c0, h, m));   // past S
        EXPECT_FALSE(out.ComputeBlockDiagSR(b, -1, s, r0, c0, h, m)); // before the window
        EXPECT_TRUE(naive::Near(naive::Of(out), keep));
    }
}

TEST(AkRectMatrixProducts, SandwichOfAPrincipalWindow) {
    naive::Gen g(5);
    const AkSymMatrix s = g.Plain(10);
    const AkRectMatrix r1 = g.Rect(3, 2), r2 = g.Rect(4, 2);
    const int base = 2, len = 7, o1 = 1, o2 = 3;
    AkRectMatrix out;
    ASSERT_TRUE(out.ComputeR1TransSR2(r1, o1, r2, o2, s, base, len));
    // In S these are rows 3 to 5 and columns 5 to 8. The block lies on or above the diagonal, so
    // its elements come from the mirrored lower triangle. The offset o2 = 3 plus 4 rows of r2
    // fills the window of 7 exactly.
    const Dense sw = naive::Block(naive::Of(s), base + o1, base + o2, 3, 4);
    EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Mul(naive::T(naive::Of(r1)), sw), naive::Of(r2))));
    const Dense keep = naive::Of(out);
    EXPECT_FALSE(out.ComputeR1TransSR2(r1, o1, r2, 4, s, base, len)); // o2 + 4 > len
    EXPECT_FALSE(out.ComputeR1TransSR2(r1, o1, r2, o2, s, 4, len));   // base + len > 10
    // Here r1 has three columns and r2 two, which is refused although the row ranges fit.
    EXPECT_FALSE(out.ComputeR1TransSR2(g.Rect(3, 3), o1, r2, o2, s, base, len));
    EXPECT_TRUE(naive::Near(naive::Of(out), keep));
}

TEST(AkRectMatrixProducts, SubtractionAndTraces) {
    naive::Gen g(6);
    const AkSymMatrix s = g.Plain(4);
    AkRectMatrix r(4, 4, true);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.SetElem(i, j, s.GetElem(i, j));
    // The call subtracts factor times S in place, so a copy of S with factor 1 must vanish.
    ASSERT_TRUE(r.SubtractSymMatrix(s, 1.0));
    EXPECT_TRUE(naive::Near(naive::Of(r), Dense(4, 4)));
    AkRectMatrix q = g.Rect(4, 4);
    const Dense dq = naive::Of(q);
    // A negative factor adds: q becomes q + 0.5 S.
    ASSERT_TRUE(q.SubtractSymMatrix(s, -0.5));
    Dense half = naive::Of(s);
    for (double& x : half.a)
        x *= 0.5;
    EXPECT_TRUE(naive::Near(naive::Of(q), naive::Add(dq, half)));
    EXPECT_FALSE(q.SubtractSymMatrix(g.Plain(3), 1.0));

    AkSymMatrix id(4, true);
    id.AddToDiagonal(1.0);
    double t = 0.0;
    ASSERT_TRUE(q.TraceOfProductSqS(id, t));
    EXPECT_TRUE(naive::Near(t, naive::Trace(naive::Of(q))));

    const AkRectMatrix big = g.Rect(7, 7);
    // The three storage forms are reached through the common interface, so one loop checks that
    // the trace does not depend on how the symmetric matrix is stored.
    std::vector<std::unique_ptr<IAkSymMatrix>> kinds;
    kinds.push_back(std::make_unique<AkSymMatrix>(g.Plain(4)));
    kinds.push_back(std::make_unique<AkDiagMatrix>(g.Diag(4)));
    kinds.push_back(std::make_unique<AkSymBlockDiagMatrix>(g.BlockDiag(4)));
    for (const auto& k : kinds) {
        ASSERT_TRUE(q.TraceOfProductSqS(*k, t));
        EXPECT_TRUE(naive::Near(t, naive::Trace(naive::Mul(naive::Of(q), naive::Of(*k)))));
        // The offset 2 selects rows and columns 2 to 5 of the 7 x 7 matrix.
        ASSERT_TRUE(big.TraceOfProductSubMatSym(2, *k, t));
        EXPECT_TRUE(naive::Near(t, naive::Trace(naive::Mul(naive::Block(naive::Of(big), 2, 2, 4, 4), naive::Of(*k)))));
    }
    double untouched = 42.0;
    // Offset 4 plus order 4 is 8, past the 7 rows.
    EXPECT_FALSE(big.TraceOfProductSubMatSym(4, *kinds[0], untouched));
    EXPECT_FALSE(q.TraceOfProductSqS(g.Plain(3), untouched));
    // A matrix that is not square is refused even though a 4 x 4 part at offset 0 would fit.
    EXPECT_FALSE(g.Rect(7, 6).TraceOfProductSubMatSym(0, *kinds[1], untouched));
    EXPECT_EQ(untouched, 42.0);
}

TEST(AkRectMatrixProducts, RowProductWithASparseMatrix) {
    naive::Gen g(7);
    const AkRectMatrix r = g.Rect(3, 6);
    AkSparseRectMatrix z(2, 6, 2);
    g.Sparse(z, 4, 6, 2);
    z.AddRow(); // a row of empty entries
    // Entry (i, k) of R Z' is row i of r times row k of z, so this one reference serves both the
    // single products and the full matrix.
    const Dense want = naive::Mul(naive::Of(r), naive::T(naive::Of(z)));
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 5; ++k)
            EXPECT_TRUE(naive::Near(r.DotProductRowRow(i, z, k), want(i, k)));
    // An existing but empty row gives a true zero, while the index 5, one past the last row, gives
    // the missing value. Callers can thus tell the two apart.
    EXPECT_EQ(r.DotProductRowRow(0, z, 4), 0.0);
    EXPECT_TRUE(AkMV::IsMissing(r.DotProductRowRow(0, z, 5)));
    AkRectMatrix product;
    ASSERT_TRUE(r.ComputeProductMatrixTrans(z, product));
    EXPECT_TRUE(naive::Near(naive::Of(product), want));
}

}  // namespace ak_rect_matrix_prod_test
