// Products and traces of the block-diagonal symmetric matrix, against the worked example of
// a diagonal block (2, 3) followed by the dense block [[4, 1], [1, 5]] and against the
// textbook dense computation on random chains of blocks (blocks of size 0 included).

#include "statbase/matrix/AkSymBlockDiagMatrix.h"

#include "NaiveDense.h"
#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSparseRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <gtest/gtest.h>

#include <vector>

namespace ak_sym_block_diag_matrix_prod_test {

using AkCommon_820::AkMV;
using naive::Dense;
using ReVero_820::AkDiagMatrix;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSparseRectMatrix;
using ReVero_820::AkSymBlockDiagMatrix;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkRectMatrix;
using ReVero_820::IAkSymMatrix;

// The symmetric 4 x 4 matrix behind the worked examples. A vector adds a diagonal block, here rows
// 0 and 1, and a symmetric matrix adds a dense block, here rows 2 and 3. Elements between the two
// blocks are zero.
AkSymBlockDiagMatrix Example() {
    AkSymBlockDiagMatrix b;
    b.AddBlock(std::vector<double>{2, 3});
    AkSymMatrix d(2, true);
    d.SetElem(0, 0, 4);
    d.SetElem(1, 0, 1);
    d.SetElem(1, 1, 5);
    b.AddBlock(d);
    return b;
}

AkSymMatrix Identity(int n) {
    AkSymMatrix m(n, true);
    m.AddToDiagonal(1.0);
    return m;
}

// The same chain of blocks as b with new random values.
AkSymBlockDiagMatrix Like(naive::Gen& g, const AkSymBlockDiagMatrix& b) {
    // Both the sizes and the kinds are taken over, since a dense and a diagonal block of equal
    // size do not count as the same structure. ComputeGMGNG and the block form of ComputeGSG
    // depend on that match.
    std::vector<bool> kinds;
    for (int k = 0; k < b.GetNBlocks(); ++k)
        kinds.push_back(b.GetIsBlockDiagonal(k));
    return g.BlockDiag(b.GetBlockSizes(), kinds);
}

// The orders are below 10, so seed * 10 + n gives a different generator seed for each pair, such
// as 419 for seed 41 and order 9, and 421 for seed 42 and order 1. Order 1 also covers the
// smallest sums and empty parts.
const int kSizes[] = {1, 3, 6, 9};
const unsigned kSeeds[] = {41, 42, 43};

TEST(AkSymBlockDiagMatrixProducts, WorkedExampleVectorProducts) {
    const AkSymBlockDiagMatrix b = Example();
    std::vector<double> out;
    ASSERT_TRUE(b.ComputeSV({1, 1, 1, 1}, out));
    // A vector of ones gives the row sums 2, 3, 4 + 1 and 1 + 5. Their total is the 16 expected
    // from the quadratic form.
    EXPECT_EQ(out, (std::vector<double>{2, 3, 5, 6}));
    EXPECT_EQ(b.ComputeVSV({1, 1, 1, 1}), 16.0);
    out.clear();
    // Only the leading 3 x 3 part is used, which cuts the dense block. Row 2 loses its element in
    // column 3 and sums to 4 instead of 5.
    ASSERT_TRUE(b.ComputeSV(3, {1, 1, 1}, out));
    EXPECT_EQ(out, (std::vector<double>{2, 3, 4}));
    // L is the lower triangle of the matrix itself with its diagonal, not a factor of it. Row 2
    // gives 4 and row 3 gives 1 + 5, while the transpose below gives 4 + 1 and 5.
    ASSERT_TRUE(b.ComputeLV({1, 1, 1, 1}, out));
    EXPECT_EQ(out, (std::vector<double>{2, 3, 4, 6}));
    ASSERT_TRUE(b.ComputeLTransV({1, 1, 1, 1}, out));
    EXPECT_EQ(out, (std::vector<double>{2, 3, 5, 5}));
    // The nines show that the output is overwritten. The sparse vector has a single 1 at position
    // 3, and column 3 of the lower triangle holds nothing but the 5.
    out = {9, 9, 9, 9};
    ASSERT_TRUE(b.ComputeLV(std::vector<int>{3}, std::vector<double>{1}, out));
    EXPECT_EQ(out, (std::vector<double>{0, 0, 0, 5}));
}

TEST(AkSymBlockDiagMatrixProducts, WorkedExampleRowProductsAndTraces) {
    const AkSymBlockDiagMatrix b = Example();
    // Rows 2 and 3 share the dense block: 4 * 1 + 1 * 5 = 9. Rows 0 and 1 have no common non-zero
    // column, so their product is 0.
    EXPECT_EQ(b.ComputeDotProduct2Rows(2, 3), 9.0);
    EXPECT_EQ(b.ComputeDotProduct2Rows(0, 0), 4.0);
    EXPECT_EQ(b.ComputeDotProduct2Rows(0, 1), 0.0);
    EXPECT_TRUE(AkMV::IsMissing(b.ComputeDotProduct2Rows(4, 0)));
    EXPECT_EQ(b.ComputeRowDotProductS(0, Identity(4), 0), 2.0);
    const AkDiagMatrix id(std::vector<double>(4, 1.0));
    EXPECT_EQ(b.ComputeRowDotProductS(2, id, 3), 1.0);
    // With the identity the trace is the sum of the diagonal, 2 + 3 + 4 + 5.
    EXPECT_EQ(b.TraceOfProduct(Identity(4)), 14.0);
    EXPECT_TRUE(AkMV::IsMissing(b.TraceOfProduct(Identity(3))));

    AkSymMatrix bb;
    b.ComputeSTransS(bb);
    ASSERT_EQ(bb.GetNRows(), 4);
    // The vector holds the lower triangle row by row: 4, then 0 9, then 0 0 17, then 0 0 9 26. In
    // the dense block 16 + 1 = 17, 4 + 5 = 9 and 1 + 25 = 26.
    EXPECT_EQ(bb.AsVectorConst(), (std::vector<double>{4, 0, 9, 0, 0, 17, 0, 0, 9, 26}));
}

TEST(AkSymBlockDiagMatrixProducts, WorkedExampleRefusals) {
    const AkSymBlockDiagMatrix b = Example();
    AkSymBlockDiagMatrix blockOut = Example();
    AkSymMatrix plainOut(2, true);
    // The 42 is a mark: after the refused calls below the output must still hold it.
    plainOut.SetElem(0, 0, 42.0);
    const AkSymMatrix plainBefore = plainOut;
    // The orders agree here, but a plain S may have elements between the blocks of B, and a
    // block-diagonal target has no place for them. In the next call a diagonal L is refused with a
    // plain target.
    EXPECT_FALSE(b.ComputeGSG(Identity(4), blockOut));
    EXPECT_FALSE(b.ComputeLSLTrans(AkDiagMatrix(std::vector<double>(4, 1.0)), plainOut));
    AkRectMatrix rect(1, 1, true);
    EXPECT_FALSE(b.ComputeSS(Identity(5), rect));
    // ComputeMGN and ComputeRSRTrans return false although the factors have order 4 and R has 4
    // columns, and they leave the output alone.
    EXPECT_FALSE(b.ComputeMGN(Identity(4), Identity(4), plainOut));
    EXPECT_FALSE(b.ComputeRSRTrans(AkRectMatrix(2, 4, true), plainOut));
    EXPECT_EQ(plainOut.AsVectorConst(), plainBefore.AsVectorConst());
    EXPECT_TRUE(naive::Near(naive::Of(blockOut), naive::Of(Example())));
    EXPECT_EQ(rect.GetNRows(), 1);
}

TEST(AkSymBlockDiagMatrixProducts, TwoSidedDerivativeProductOfDiagonalBlocks) {
    const AkSymBlockDiagMatrix b = Example();
    // Starting from Example gives the chain of blocks that ComputeGMGNG requires. Clear removes
    // the values but keeps the blocks, so the diagonal and the element (3, 2) of the dense block
    // can be set afterwards. That dense block then consists of ones.
    AkSymBlockDiagMatrix ones = Example();
    ones.Clear();
    ones.AddToDiagonal(1.0);
    ASSERT_TRUE(ones.SetElem(3, 2, 1.0));
    AkSymBlockDiagMatrix out;
    std::vector<double> work;
    ASSERT_TRUE(b.ComputeGMGNG(ones, ones, out, work));
    // In a diagonal block the product works on single numbers. With M = N = 1 it is b * (b + b) *
    // b, so 2 * 4 * 2 = 16 and 3 * 6 * 3 = 54.
    EXPECT_EQ(out.GetElem(0, 0), 16.0);
    EXPECT_EQ(out.GetElem(1, 1), 54.0);
    // The dense block: B(MBN + NBM)B for its own block.
    const Dense db = naive::Block(naive::Of(b), 2, 2, 2, 2), dm = naive::Block(naive::Of(ones), 2, 2, 2, 2);
    const Dense x = naive::Mul(naive::Mul(dm, db), dm);
    // M and N are the same matrix here, so MBN and NBM are equal and x can be added to itself.
    const Dense want = naive::Mul(naive::Mul(db, naive::Add(x, x)), db);
    EXPECT_TRUE(naive::Near(naive::Block(naive::Of(out), 2, 2, 2, 2), want));
    // M of another structure is refused.
    AkSymBlockDiagMatrix other;
    // The order is 4 as well, but as one diagonal block, so it is the structure and not the size
    // that leads to the refusal.
    other.AddBlock(std::vector<double>{1, 1, 1, 1});
    EXPECT_FALSE(b.ComputeGMGNG(other, ones, out, work));
    AkSymMatrix plain;
    EXPECT_FALSE(b.ComputeGMGNG(ones, ones, plain, work));
}

TEST(AkSymBlockDiagMatrixProducts, IncrVecByRowWithinTheRowsBlock) {
    const AkSymBlockDiagMatrix b = Example();
    std::vector<double> v(4, 0.0);
    // Row 2 is (0, 0, 4, 1), and only the positions of its block change.
    ASSERT_TRUE(b.IncrVecByRow(2, v, 0, 4, 1.0, true));
    EXPECT_EQ(v, (std::vector<double>{0, 0, 4, 1}));
    // Row 1 contributes 2 * 3 = 6 at position 1, and the values added for row 2 stay.
    ASSERT_TRUE(b.IncrVecByRow(1, v, 0, 4, 2.0, true));
    EXPECT_EQ(v, (std::vector<double>{0, 6, 4, 1}));
    // Five elements would run past both the row and v. The call after it names a row that does not
    // exist, and v keeps its values through both.
    EXPECT_FALSE(b.IncrVecByRow(1, v, 0, 5, 1.0, true));
    EXPECT_FALSE(b.IncrVecByRow(4, v, 0, 2, 1.0, true));
    EXPECT_EQ(v, (std::vector<double>{0, 6, 4, 1}));
}

TEST(AkSymBlockDiagMatrixProducts, ScalarProductsAgreeWithTheDenseMatrix) {
    for (unsigned seed : kSeeds) {
        for (int n : kSizes) {
            naive::Gen g(seed * 10 + n);
            const AkSymBlockDiagMatrix b = g.BlockDiag(n);
            const Dense db = naive::Of(b);
            const std::vector<double> v = g.Vec(n), w = g.Vec(n);
            const std::vector<double> bw = naive::MulV(db, w);
            double vbw = 0.0;
            for (int i = 0; i < n; ++i)
                vbw += v[static_cast<std::size_t>(i)] * bw[static_cast<std::size_t>(i)];
            EXPECT_TRUE(naive::Near(b.ComputeVSW(v, w), vbw));
            // Strided raw arrays: v at every second, w at every third position.
            std::vector<double> vs(static_cast<std::size_t>(2 * n)), ws(static_cast<std::size_t>(3 * n));
            for (int i = 0; i < n; ++i) {
                vs[static_cast<std::size_t>(2 * i)] = v[static_cast<std::size_t>(i)];
                ws[static_cast<std::size_t>(3 * i)] = w[static_cast<std::size_t>(i)];
            }
            EXPECT_TRUE(naive::Near(b.ComputeVSW(vs.data(), 2, ws.data(), 3), vbw));
            for (int i = 0; i < n; ++i) {
                EXPECT_TRUE(naive::Near(b.ComputeRVD(i, ws, 3), bw[static_cast<std::size_t>(i)]));
                // Length 0 must give the empty sum 0, n / 2 may end inside a block, and n covers
                // the whole row.
                for (int len : {0, n / 2, n}) {
                    double part = 0.0;
                    for (int k = 0; k < len; ++k)
                        part += db(i, k) * w[static_cast<std::size_t>(k)];
                    EXPECT_TRUE(naive::Near(b.ComputeRVDParts(i, w, len), part));
                }
                for (int j = 0; j < n; ++j)
                    EXPECT_TRUE(naive::Near(b.ComputeDotProduct2Rows(i, j), naive::Mul(db, db)(i, j)));
            }
            // Leading parts of v and w.
            const int p = n / 2 + 1, q = n - 1;
            double parts = 0.0;
            for (int i = 0; i < p; ++i)
                for (int k = 0; k < q; ++k)
                    parts += v[static_cast<std::size_t>(i)] * db(i, k) * w[static_cast<std::size_t>(k)];
            EXPECT_TRUE(naive::Near(b.ComputeVSWParts(v, p, w, q), parts));
            // A row of a dense and of a sparse matrix.
            const AkRectMatrix r = g.Rect(3, n);
            AkSparseRectMatrix z(2, n, 1);
            g.Sparse(z, 3, n, 1);
            for (const IAkRectMatrix* m : {static_cast<const IAkRectMatrix*>(&r), static_cast<const IAkRectMatrix*>(&z)}) {
                const Dense dr = naive::Of(*m);
                const Dense rbr = naive::Mul(naive::Mul(dr, db), naive::T(dr));
                // Row 1 of R takes the place of the vector, so the expected value is the diagonal
                // element (1, 1) of R B R'.
                EXPECT_TRUE(naive::Near(b.ComputeVSV(*m, 1), rbr(1, 1)));
            }
            // Element (a, b) of B P B over the first m columns of B, P of order n.
            const AkSymMatrix pm = g.Plain(n);
            // For the orders 1, 3, 6 and 9 this gives 1, 2, 4 and 6, so for the larger orders the
            // sum stops before the last columns.
            const int m = n - n / 3;
            for (int a = 0; a < m; ++a) {
                for (int c = 0; c < m; ++c) {
                    double e = 0.0;
                    // The limits differ on purpose: k, which links B to the product BP, runs over
                    // the first m columns, while the inner sum over l takes the full order n.
                    // Ending both at m would give another value.
                    for (int k = 0; k < m; ++k) {
                        double bp = 0.0;
                        for (int l = 0; l < n; ++l)
                            bp += db(c, l) * pm.GetElem(l, k);
                        e += db(a, k) * bp;
                    }
                    EXPECT_TRUE(naive::Near(b.ComputeVSW(pm.AsVectorConst(), m, a, c), e));
                }
            }
        }
    }
}

TEST(AkSymBlockDiagMatrixProducts, RowProductsWithEveryKind) {
    for (unsigned seed : kSeeds) {
        for (int n : kSizes) {
            naive::Gen g(seed * 10 + n);
            const AkSymBlockDiagMatrix b = g.BlockDiag(n);
            const Dense db = naive::Of(b);
            const AkSymMatrix pm = g.Plain(n);
            const AkDiagMatrix dm = g.Diag(n);
            // The first matrix has the same chain of blocks as b, which allows work block by
            // block. The second has a chain drawn on its own, so its block borders may cut across
            // those of b.
            const AkSymBlockDiagMatrix same = Like(g, b), other = g.BlockDiag(n);
            // The casts to the common interface let one loop pass through the four kinds. A
            // failure prints the kind, since the loop alone would not tell which matrix caused it.
            for (const IAkSymMatrix* m : {static_cast<const IAkSymMatrix*>(&pm), static_cast<const IAkSymMatrix*>(&dm),
                                          static_cast<const IAkSymMatrix*>(&same),
                                          static_cast<const IAkSymMatrix*>(&other)}) {
                const Dense bm = naive::Mul(db, naive::Of(*m));
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j)
                        EXPECT_TRUE(naive::Near(b.ComputeRowDotProductS(i, *m, j), bm(i, j)))
                            << "kind " << m->GetType() << " (" << i << ", " << j << ")";
                EXPECT_TRUE(naive::Near(b.TraceOfProduct(*m), naive::Trace(bm)));
                EXPECT_TRUE(naive::Near(b.TraceOfProductOfThree(*m, pm), naive::Trace(naive::Mul(bm, naive::Of(pm)))));
            }
            const Dense bp = naive::Mul(db, naive::Of(pm));
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    EXPECT_TRUE(naive::Near(b.ComputeRowDotProductS(i, pm.AsVectorConst(), j), bp(i, j)));
            AkRectMatrix full;
            // The product of two symmetric matrices is in general not symmetric, so the target is
            // rectangular. It starts empty and takes the order of b.
            ASSERT_TRUE(b.ComputeSS(dm, full));
            EXPECT_TRUE(naive::Near(naive::Of(full), naive::Mul(db, naive::Of(dm))));
        }
    }
}

TEST(AkSymBlockDiagMatrixProducts, VectorProductsAgreeWithTheDenseMatrix) {
    for (unsigned seed : kSeeds) {
        for (int n : kSizes) {
            naive::Gen g(seed * 10 + n);
            const AkSymBlockDiagMatrix b = g.BlockDiag(n);
            const Dense db = naive::Of(b), dl = naive::Lower(db);
            const std::vector<double> v = g.Vec(n);
            std::vector<double> out;
            ASSERT_TRUE(b.ComputeSV(v, out));
            EXPECT_TRUE(naive::Near(out, naive::MulV(db, v)));
            // The expected value uses out, which still holds Bv from the checked call above. This
            // comparison therefore has to come before ComputeLV overwrites the vector.
            EXPECT_TRUE(naive::Near(b.ComputeVSV(v), [&] {
                double t = 0.0;
                for (int i = 0; i < n; ++i)
                    t += v[static_cast<std::size_t>(i)] * out[static_cast<std::size_t>(i)];
                return t;
            }()));
            ASSERT_TRUE(b.ComputeLV(v, out));
            EXPECT_TRUE(naive::Near(out, naive::MulV(dl, v)));
            ASSERT_TRUE(b.ComputeLTransV(v, out));
            EXPECT_TRUE(naive::Near(out, naive::MulV(naive::T(dl), v)));
            // The leading order is 0, 2, 4 and 6 for the orders 1, 3, 6 and 9, so the empty
            // product is tried as well.
            const int m = (2 * n) / 3;
            std::vector<double> lead(static_cast<std::size_t>(n + 1), 8.0);
            ASSERT_TRUE(b.ComputeSV(m, v, lead));
            const std::vector<double> want = naive::MulV(naive::Block(db, 0, 0, m, m), std::vector<double>(v.begin(), v.begin() + m));
            for (int i = 0; i < m; ++i)
                EXPECT_TRUE(naive::Near(lead[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)]));
            // The output has n + 1 elements and only the first m are results. The last one must
            // keep its 8, so a longer output is neither cut nor cleared there.
            EXPECT_EQ(lead.back(), 8.0);
            // Sparse v over every third position.
            std::vector<int> idx;
            std::vector<double> val, dense(static_cast<std::size_t>(n), 0.0);
            // For order 1 the start is 1 and the loop does not run, which leaves an empty sparse
            // vector. Order 9 takes the positions 0, 3 and 6.
            for (int i = n % 3; i < n; i += 3) {
                idx.push_back(i);
                val.push_back(v[static_cast<std::size_t>(i)]);
                dense[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(i)];
            }
            ASSERT_TRUE(b.ComputeLV(idx, val, out));
            EXPECT_TRUE(naive::Near(out, naive::MulV(dl, dense)));
            ASSERT_TRUE(b.ComputeLTransV(idx, val, out));
            EXPECT_TRUE(naive::Near(out, naive::MulV(naive::T(dl), dense)));
            // R' B v for a dense and a sparse R.
            const AkRectMatrix r = g.Rect(n, 3);
            AkSparseRectMatrix z(2, 3, 2);
            g.Sparse(z, n, 3, 2);
            for (const IAkRectMatrix* rm : {static_cast<const IAkRectMatrix*>(&r), static_cast<const IAkRectMatrix*>(&z)}) {
                ASSERT_TRUE(b.ComputeRTransSV(*rm, v, out));
                EXPECT_TRUE(naive::Near(out, naive::MulV(naive::Mul(naive::T(naive::Of(*rm)), db), v)));
            }
        }
    }
}

TEST(AkSymBlockDiagMatrixProducts, RectangularProductsAgreeWithTheDenseMatrix) {
    for (unsigned seed : kSeeds) {
        for (int n : kSizes) {
            naive::Gen g(seed * 10 + n);
            const AkSymBlockDiagMatrix b = g.BlockDiag(n);
            const Dense db = naive::Of(b);
            const AkRectMatrix rn = g.Rect(4, n), nr = g.Rect(n, 3);
            // One element per row is the count that still fits when n is 1. The second matrix has
            // 3 columns for each order and can store two.
            AkSparseRectMatrix zn(2, n, 1), znr(2, 3, 2);
            g.Sparse(zn, 4, n, 1);
            g.Sparse(znr, n, 3, 2);
            for (const IAkRectMatrix* r : {static_cast<const IAkRectMatrix*>(&rn), static_cast<const IAkRectMatrix*>(&zn)}) {
                // The target starts as 1 x 1 and must become 4 x n.
                AkRectMatrix out(1, 1, true);
                ASSERT_TRUE(b.ComputeRS(*r, out));
                EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Of(*r), db)));
            }
            for (const IAkRectMatrix* r : {static_cast<const IAkRectMatrix*>(&nr), static_cast<const IAkRectMatrix*>(&znr)}) {
                const Dense dr = naive::Of(*r);
                AkRectMatrix out;
                ASSERT_TRUE(b.ComputeRTransS(*r, out));
                EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::T(dr), db)));
                AkSymMatrix sym(3, true);
                // The nines have to disappear: ComputeRTransSR replaces its target and does not
                // add to it.
                sym.AddToDiagonal(9.0);
                ASSERT_TRUE(b.ComputeRTransSR(*r, sym));
                EXPECT_TRUE(naive::Near(naive::Of(sym), naive::Mul(naive::Mul(naive::T(dr), db), dr)));
            }
            // A diagonal target receives the diagonal of R'BR (its off-diagonal elements
            // cannot be stored).
            AkDiagMatrix diagOut(3, true);
            ASSERT_TRUE(b.ComputeRTransSR(nr, diagOut));
            const Dense rbr = naive::Mul(naive::Mul(naive::T(naive::Of(nr)), db), naive::Of(nr));
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(naive::Near(diagOut.GetElem(i, i), rbr(i, i)));
        }
    }
}

TEST(AkSymBlockDiagMatrixProducts, CongruencesAgreeWithTheDenseMatrix) {
    for (unsigned seed : kSeeds) {
        for (int n : kSizes) {
            naive::Gen g(seed * 10 + n);
            const AkSymBlockDiagMatrix b = g.BlockDiag(n);
            const Dense db = naive::Of(b);
            const AkSymMatrix pm = g.Plain(n);
            const AkDiagMatrix dm = g.Diag(n);
            const AkSymBlockDiagMatrix same = Like(g, b);
            AkSymMatrix plain(2, true);
            // P is passed as its packed lower triangle, and the target of order 2 has to take the
            // order n. ComputeGSG below receives the same P as an object and must give the same
            // matrix.
            ASSERT_TRUE(b.ComputeGMG(pm.AsVectorConst(), plain));
            EXPECT_TRUE(naive::Near(naive::Of(plain), naive::Mul(naive::Mul(db, naive::Of(pm)), db)));
            ASSERT_TRUE(b.ComputeGSG(pm, plain));
            EXPECT_TRUE(naive::Near(naive::Of(plain), naive::Mul(naive::Mul(db, naive::Of(pm)), db)));
            // With a diagonal S, or one with the same chain of blocks, the product has no elements
            // outside the blocks of B. The result can then be stored in a block-diagonal target
            // with that chain.
            for (const IAkSymMatrix* s : {static_cast<const IAkSymMatrix*>(&dm), static_cast<const IAkSymMatrix*>(&same)}) {
                AkSymBlockDiagMatrix out;
                ASSERT_TRUE(b.ComputeGSG(*s, out)) << "kind " << s->GetType();
                EXPECT_TRUE(out.IsSameStructure(b));
                EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Mul(db, naive::Of(*s)), db)));
            }
            // L B L' with the lower triangle of L.
            const Dense lp = naive::Lower(naive::Of(pm));
            ASSERT_TRUE(b.ComputeLSLTrans(pm, plain));
            EXPECT_TRUE(naive::Near(naive::Of(plain), naive::Mul(naive::Mul(lp, db), naive::T(lp))));
            for (const IAkSymMatrix* l : {static_cast<const IAkSymMatrix*>(&dm), static_cast<const IAkSymMatrix*>(&same)}) {
                AkSymBlockDiagMatrix out;
                ASSERT_TRUE(b.ComputeLSLTrans(*l, out));
                const Dense dl = naive::Lower(naive::Of(*l));
                EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Mul(dl, db), naive::T(dl))));
            }
            // L~' B L~ for every divisor of n.
            for (int copies = 1; copies <= n; ++copies) {
                if (n % copies != 0)
                    continue;
                // L has order m and is repeated along the diagonal until it covers B. Order 6, for
                // instance, is tried with 1, 2, 3 and 6 copies of orders 6, 3, 2 and 1.
                const int m = n / copies;
                const AkSymMatrix lpm = g.Plain(m);
                const AkSymBlockDiagMatrix lbm = g.BlockDiag(m);
                for (const IAkSymMatrix* l : {static_cast<const IAkSymMatrix*>(&lpm), static_cast<const IAkSymMatrix*>(&lbm)}) {
                    // The blocks of the repeated L need not line up with those of B, so the
                    // product can fill positions outside them and goes to a plain target.
                    ASSERT_TRUE(b.ComputeLTransSL(*l, plain, copies));
                    const Dense lt = naive::Copies(naive::Lower(naive::Of(*l)), copies);
                    EXPECT_TRUE(naive::Near(naive::Of(plain), naive::Mul(naive::Mul(naive::T(lt), db), lt)));
                }
                const AkDiagMatrix ldm = g.Diag(m);
                AkSymBlockDiagMatrix out;
                // A diagonal L only scales rows and columns, so the zeros between the blocks
                // remain and a block-diagonal target is enough. The reference needs no transpose,
                // as the repeated L is its own.
                ASSERT_TRUE(b.ComputeLTransSL(ldm, out, copies));
                const Dense lt = naive::Copies(naive::Of(ldm), copies);
                EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Mul(lt, db), lt)));
            }
            // B (M B N + N B M) B block by block.
            const AkSymBlockDiagMatrix mm = Like(g, b), nn = Like(g, b);
            AkSymBlockDiagMatrix out;
            std::vector<double> work;
            ASSERT_TRUE(b.ComputeGMGNG(mm, nn, out, work));
            const Dense x = naive::Mul(naive::Mul(naive::Of(mm), db), naive::Of(nn));
            // The three matrices are symmetric, so the transpose of MBN is NBM and need not be
            // computed separately.
            EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Mul(db, naive::Add(x, naive::T(x))), db)));
            // B'B into a block-diagonal target keeps the chain but drops empty blocks.
            b.ComputeSTransS(out);
            EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(db, db)));
            for (int k = 0; k < out.GetNBlocks(); ++k)
                EXPECT_GT(out.GetBlockSize(k), 0);
        }
    }
}

TEST(AkSymBlockDiagMatrixProducts, RefusedCallsLeaveTheirOutputsUntouched) {
    naive::Gen g(77);
    const AkSymBlockDiagMatrix b = g.BlockDiag(5);
    const AkSymMatrix p4 = g.Plain(4), p5 = g.Plain(5);
    // The outputs in this test are filled with 42 where possible, so any write by a refused call
    // can be seen.
    std::vector<double> v(3, 42.0);
    const std::vector<double> vBefore = v;
    EXPECT_FALSE(b.ComputeSV(std::vector<double>(4), v));
    // The vector is long enough for the 6 elements asked for, but the leading order exceeds the
    // order 5 of the matrix.
    EXPECT_FALSE(b.ComputeSV(6, std::vector<double>(6), v));
    EXPECT_FALSE(b.ComputeLV(std::vector<double>(6), v));
    // Two indices with one value do not form a sparse vector.
    EXPECT_FALSE(b.ComputeLTransV(std::vector<int>{1, 2}, std::vector<double>{1}, v));
    EXPECT_FALSE(b.ComputeRTransSV(g.Rect(4, 2), std::vector<double>(5), v));
    EXPECT_EQ(v, vBefore);
    EXPECT_TRUE(AkMV::IsMissing(b.ComputeVSV(std::vector<double>(4))));
    EXPECT_TRUE(AkMV::IsMissing(b.ComputeVSW(std::vector<double>(5), std::vector<double>(4))));
    EXPECT_TRUE(AkMV::IsMissing(b.ComputeRowDotProductS(0, p4, 0)));
    // A packed triangle of order 4 has 10 elements where order 5 needs 15, and the length is all
    // this overload can check.
    EXPECT_TRUE(AkMV::IsMissing(b.ComputeRowDotProductS(0, p4.AsVectorConst(), 0)));
    // Rows run from 0 to 4. In the next call the row is valid, but with stride 1 the vector is one
    // element short.
    EXPECT_TRUE(AkMV::IsMissing(b.ComputeRVD(5, std::vector<double>(5), 1)));
    EXPECT_TRUE(AkMV::IsMissing(b.ComputeRVD(0, std::vector<double>(4), 1)));
    EXPECT_TRUE(AkMV::IsMissing(b.ComputeVSW(p4.AsVectorConst(), 2, 0, 1))); // P of order 4
    EXPECT_TRUE(AkMV::IsMissing(b.TraceOfProductOfThree(p5, p4)));

    AkSymMatrix plain(2, true);
    plain.SetElem(1, 0, 42.0);
    const AkSymMatrix plainBefore = plain;
    AkSymBlockDiagMatrix block = g.BlockDiag(3);
    const Dense blockBefore = naive::Of(block);
    AkRectMatrix rect(1, 2, true);
    rect.SetElem(0, 1, 42.0);
    std::vector<double> work;
    EXPECT_FALSE(b.ComputeGMG(p4.AsVectorConst(), plain));
    EXPECT_FALSE(b.ComputeGSG(p4, plain));
    // The order fits, but the result for a diagonal S belongs in a block-diagonal target, and a
    // plain one is refused. The same holds for ComputeLTransSL with a diagonal L below.
    EXPECT_FALSE(b.ComputeGSG(g.Diag(5), plain));
    EXPECT_FALSE(b.ComputeGSG(g.BlockDiag(5), block)); // another chain of blocks (almost surely)
    EXPECT_FALSE(b.ComputeLSLTrans(p4, plain));
    EXPECT_FALSE(b.ComputeLTransSL(p4, plain, 1));
    EXPECT_FALSE(b.ComputeLTransSL(g.Diag(5), plain, 1));
    // The factors match b exactly, so only the kind of the target can be the reason for the
    // refusal.
    EXPECT_FALSE(b.ComputeGMGNG(b, b, plain, work));
    EXPECT_FALSE(b.ComputeRTransSR(g.Rect(4, 2), plain));
    EXPECT_FALSE(b.ComputeRTransSR(g.Rect(5, 2), block)); // block target of another order
    EXPECT_FALSE(b.ComputeRS(g.Rect(2, 4), rect));
    EXPECT_FALSE(b.ComputeRTransS(g.Rect(4, 2), rect));
    EXPECT_FALSE(b.ComputeSS(p4, rect));
    // The comparisons come after the whole series, so they show that some call wrote to an output
    // but not which one.
    EXPECT_EQ(plain.AsVectorConst(), plainBefore.AsVectorConst());
    EXPECT_TRUE(naive::Near(naive::Of(block), blockBefore));
    EXPECT_EQ(rect.GetNRows(), 1);
    EXPECT_EQ(rect.GetElem(0, 1), 42.0);
    // A sparse target is not accepted for the rectangular products.
    AkSparseRectMatrix sparseOut(2, 5, 1);
    // The sizes fit. A product row can have more non-zeros than the one element per row that this
    // target stores.
    EXPECT_FALSE(b.ComputeRS(g.Rect(2, 5), sparseOut));
    EXPECT_EQ(sparseOut.GetNRows(), 0);
}

}  // namespace ak_sym_block_diag_matrix_prod_test
