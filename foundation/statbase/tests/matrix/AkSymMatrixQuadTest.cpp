// Quadratic forms, traces and dot-product helpers of the packed symmetric matrix, each
// checked against a naive computation on the full matrix written out here.

#include "statbase/matrix/AkSymMatrix.h"

#include "MatrixTestSupport.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace ak_sym_matrix_quad_test {

using AkCommon_820::AkMV;
using ReVero_820::AkBitSet;
using ReVero_820::AkDiagMatrix;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymBlockDiagMatrix;
using ReVero_820::AkSymMatrix;
using matrixtest::RandomSym;
using matrixtest::RandomVec;

// An absolute bound, as EXPECT_NEAR compares plain differences. It suits sums over at most 49
// products or so; the triple product further down uses a wider one.
constexpr double kTol = 1e-12;

// Position k of the increasing-increment walk from s with first step t.
std::size_t Walk(int s, int t, int k) {
    // Steps grow by one each time: Walk(4, 2, k) gives 4, 6, 9, 13. Going down a column of a
    // packed lower triangle moves this way, with i + 1 as the first step from row i. The products
    // are formed in 64 bits before the conversion.
    return static_cast<std::size_t>(s + static_cast<int64_t>(k) * t + static_cast<int64_t>(k) * (k - 1) / 2);
}

// The lower triangle as a matrix: S(i, j) for i >= j, else 0.
double Low(const AkSymMatrix& m, int i, int j) {
    // GetElem also answers above the diagonal, with the mirrored value, so the zero has to be
    // supplied here.
    return i >= j ? m.GetElem(i, j) : 0.0;
}

// The test framework builds a new fixture for each test, and the seeds are fixed, so every test
// sees the same s, v and w whatever ran before.
class SymQuad : public ::testing::Test {
protected:
    static constexpr int n = 7;
    AkSymMatrix s = RandomSym(n, 11u);
    std::vector<double> v = RandomVec(n, 12u);
    std::vector<double> w = RandomVec(n, 13u);

    // Used with i and j in either order, which lets the naive sums run over the full square.
    double S(int i, int j) const { return s.GetElem(i, j); }
};

TEST_F(SymQuad, WholeVectorForms) {
    double vsw = 0.0, vsv = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            vsw += v[i] * S(i, j) * w[j];
            vsv += v[i] * S(i, j) * v[j];
        }
    EXPECT_NEAR(s.ComputeVSW(v, w), vsw, kTol);
    EXPECT_NEAR(s.ComputeVSV(v), vsv, kTol);
    std::vector<double> shortV(v.begin(), v.end() - 1);
    // A wrong length is answered with 0.0, which cannot be told from a true result of zero;
    // callers have to check the sizes themselves.
    EXPECT_EQ(s.ComputeVSW(shortV, w), 0.0);
    EXPECT_EQ(s.ComputeVSV(shortV), 0.0);

    // Strided raw arrays: v at stride 2, w at stride 3.
    std::vector<double> v2(2 * n), w3(3 * n);
    for (int i = 0; i < n; ++i) {
        v2[2 * i] = v[i];
        w3[3 * i] = w[i];
    }
    EXPECT_NEAR(s.ComputeVSW(v2.data(), 2, w3.data(), 3), vsw, kTol);
}

TEST_F(SymQuad, RowOfARectangularMatrix) {
    AkRectMatrix r(3, n, true);
    // Only row 1 gets values, so reading another row would not reproduce the expected sum. Row
    // numbers outside 0 to 2 and a matrix with too few columns give 0.0.
    for (int j = 0; j < n; ++j)
        r.SetElem(1, j, v[j]);
    double want = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            want += v[i] * S(i, j) * v[j];
    EXPECT_NEAR(s.ComputeVSV(r, 1), want, kTol);
    EXPECT_EQ(s.ComputeVSV(r, 3), 0.0);
    EXPECT_EQ(s.ComputeVSV(r, -1), 0.0);
    AkRectMatrix narrow(3, n - 1, true);
    EXPECT_EQ(s.ComputeVSV(narrow, 0), 0.0);
}

TEST_F(SymQuad, SparseVectors) {
    const std::vector<int> idx{1, 3, 6};
    const std::vector<double> val{0.5, -2.0, 1.5};
    double want = 0.0;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            want += val[a] * S(idx[a], idx[b]) * val[b];
    EXPECT_NEAR(s.ComputeVSV(idx, val), want, kTol);
    EXPECT_EQ(s.ComputeVSV(std::vector<int>{}, std::vector<double>{}), 0.0);
    // Index 7 is one past the last row, and the whole form is then 0.0, not the part with the
    // valid index.
    EXPECT_EQ(s.ComputeVSV(std::vector<int>{1, 7}, std::vector<double>{1, 1}), 0.0);

    // Two sparse vectors with offsets: sum_i xw_i sum_k xv_k S(ov + iv_k, ow + iw_i).
    const std::vector<int> iv{0, 2}, iw{1, 2, 4};
    const std::vector<double> xv{1.5, -1}, xw{2, 0.25, -3};
    double sp = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 2; ++k)
            sp += xw[i] * xv[k] * S(3 + iv[k], 1 + iw[i]);
    EXPECT_NEAR(s.ComputeSpVSSpW(3, iv, xv, 1, iw, xw), sp, kTol);
    // An empty vector is a valid input with the sum 0.0. Unequal lengths or positions past the end
    // give the missing value instead, so here the two can be told apart.
    EXPECT_EQ(s.ComputeSpVSSpW(3, {}, {}, 1, iw, xw), 0.0);
    EXPECT_TRUE(AkMV::IsMissing(s.ComputeSpVSSpW(3, iv, {1.5}, 1, iw, xw)));
    EXPECT_TRUE(AkMV::IsMissing(s.ComputeSpVSSpW(5, iv, xv, 1, iw, xw)));  // 5 + 2 >= 7
    EXPECT_TRUE(AkMV::IsMissing(s.ComputeSpVSSpW(3, iv, xv, 3, iw, xw)));  // 3 + 4 >= 7
}

TEST_F(SymQuad, ElementOfASandwichWithAPackedMatrix) {
    const int m = 4;
    const AkSymMatrix p = RandomSym(m, 21u);
    for (int a = 0; a < m; ++a)
        for (int b = 0; b < m; ++b) {
            double want = 0.0;
            for (int i = 0; i < m; ++i)
                for (int j = 0; j < m; ++j)
                    want += S(b, i) * p.GetElem(i, j) * S(a, j);
            // The value is row b of S times P times row a of S, with only the first m columns of
            // both rows used. P is symmetric, so swapping a and b does not change it.
            EXPECT_NEAR(s.ComputeVSW(p.AsVectorConst(), m, a, b), want, kTol) << a << "," << b;
        }
    // Row 4 exists in S, yet it is refused: both row numbers must be below m, not merely below the
    // order of S.
    EXPECT_EQ(s.ComputeVSW(p.AsVectorConst(), m, m, 0), 0.0);
    // Order 5 needs 15 packed elements and P has 10.
    EXPECT_EQ(s.ComputeVSW(p.AsVectorConst(), m + 1, 0, 0), 0.0); // P too short for order m + 1
    const AkSymMatrix big = RandomSym(n + 1, 22u);
    EXPECT_EQ(s.ComputeVSW(big.AsVectorConst(), n + 1, 0, 0), 0.0); // m > n
}

TEST_F(SymQuad, PartsAndBlocks) {
    // v runs along rows from r0 and w along columns from c0, each with its own stride. Every block
    // form below is reduced to this one sum.
    auto part = [&](int r0, int pc, int c0, int q, int vs, int ws, const double* vv, const double* ww) {
        double t = 0.0;
        for (int i = 0; i < q; ++i)
            for (int j = 0; j < pc; ++j)
                t += ww[i * ws] * vv[j * vs] * S(r0 + j, c0 + i);
        return t;
    };
    EXPECT_NEAR(s.ComputeVSWParts(v, 4, w, 5), part(0, 4, 0, 5, 1, 1, v.data(), w.data()), kTol);
    // With raw pointers the count 9 is clipped to the order 7. The vector overload knows the
    // lengths and answers 0.0 when v is too short for the requested count.
    EXPECT_NEAR(s.ComputeVSWParts(v.data(), 9, w.data(), 3), part(0, 7, 0, 3, 1, 1, v.data(), w.data()), kTol);
    EXPECT_EQ(s.ComputeVSWParts(v, 8, w, 5), 0.0); // v has 7 < 8 elements
    EXPECT_EQ(s.ComputeVSWParts(v.data(), 3, w.data(), 0), 0.0);
    // Offsets: v[0] pairs with row 2, w[0] with column 4; counts clipped at the order.
    EXPECT_NEAR(s.ComputeVSWParts(v.data(), 2, 9, w.data(), 4, 2), part(2, 5, 4, 2, 1, 1, v.data(), w.data()), kTol);
    // A start at column 7 leaves no columns after clipping, so the sum is empty.
    EXPECT_EQ(s.ComputeVSWParts(v.data(), 2, 3, w.data(), 7, 2), 0.0);

    // A diagonal block S[1 .. 5] with offsets and strides into v and w.
    const std::vector<double> big = RandomVec(20, 31u);
    // The block starts at 1 with order 5. v starts at offset 1 with stride 2 and its count 9 is
    // clipped to 4, giving rows 2 to 5 and elements 0, 2, 4, 6. w uses columns 1 to 3 and elements
    // 0, 3, 6.
    EXPECT_NEAR(s.ComputeVSSubWParts(big.data(), 1, 9, 2, big.data() + 1, 0, 3, 3, 1, 5),
                part(2, 4, 1, 3, 2, 3, big.data(), big.data() + 1), kTol);
    EXPECT_EQ(s.ComputeVSSubWParts(big.data(), 0, 2, 1, big.data(), 0, 2, 1, 3, 5), 0.0); // 3 + 5 > 7
    // Block start 2 plus offset 1 gives rows 3 to 5 for v, while w uses all four columns 2 to 5.
    // The vectors themselves are read from their first element.
    EXPECT_NEAR(s.ComputeVSymSubW(2, 4, v, 1, w, 0), part(3, 3, 2, 4, 1, 1, v.data(), w.data()), kTol);
    EXPECT_EQ(s.ComputeVSymSubW(4, 4, v, 0, w, 0), 0.0);

    AkSymMatrix b(3, 2, true); // three blocks of two
    // Three blocks of two make order 6, which is 21 packed elements.
    b.AsVector() = RandomVec(AkSymMatrix::PackedSize(6), 41u);
    const std::vector<double> v2{1.5, -0.5}, w2{2, 3};
    double want = 0.0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            want += w2[i] * v2[j] * b.GetElem(2 * 2 + j, 1 * 2 + i);
    EXPECT_NEAR(b.ComputeBlockVSW(2, 1, v2, w2), want, kTol);
    double vv = 0.0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            vv += v2[i] * v2[j] * b.GetElem(j, 2 + i);
    // Block (0, 1) lies above the diagonal, so its elements come from the mirrored block (1, 0).
    EXPECT_NEAR(b.ComputeBlockVSV(0, 1, v2), vv, kTol);
    EXPECT_EQ(b.ComputeBlockVSW(3, 0, v2, w2), 0.0);
    // A block form needs vectors of the block size 2; the seven elements of v are refused.
    EXPECT_EQ(b.ComputeBlockVSW(0, 0, v, w2), 0.0);
}

TEST_F(SymQuad, IncreasingIncrementWalks) {
    // Long enough for both walks: seven elements from 0 end at 27 with first step 2 and at 33 with
    // first step 3.
    const std::vector<double> big = RandomVec(40, 51u);
    double want = 0.0, want2 = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            want += w[i] * big[Walk(0, 2, j)] * S(i, j);
            want2 += big[Walk(0, 3, i)] * v[j] * S(i, j);
        }
    // The two forms differ in which operand is walked. The last position read must be inside the
    // array, since only a bare pointer is passed.
    EXPECT_NEAR(s.ComputeViiSW(big.data(), 2, w.data(), 1), want, kTol);
    EXPECT_NEAR(s.ComputeVSWii(v.data(), 1, big.data(), 3), want2, kTol);
}

TEST_F(SymQuad, RowTimesVectorForms) {
    std::vector<double> v2(2 * n);
    for (int k = 0; k < n; ++k)
        v2[2 * k] = v[k];
    for (int i = 0; i < n; ++i) {
        double want = 0.0;
        for (int k = 0; k < n; ++k)
            want += S(i, k) * v[k];
        EXPECT_NEAR(s.ComputeRVD(i, v2.data(), 2), want, kTol);
        EXPECT_NEAR(s.ComputeRVD(i, v2, 2), want, kTol);
    }
    EXPECT_EQ(s.ComputeRVD(n, v2.data(), 2), 0.0);
    // With stride 2 the vector overload wants 14 elements and v has 7. The pointer overload cannot
    // check this.
    EXPECT_EQ(s.ComputeRVD(0, v, 2), 0.0); // fewer than n * 2 elements
    const int idx[] = {0, 4, 5};
    const double val[] = {1, -2, 0.5};
    // A sparse vector against row 3: the indices 4 and 5 are right of the diagonal and are read
    // from the mirrored elements, index 0 from the stored row.
    EXPECT_NEAR(s.ComputeRVD(3, idx, val, 3), S(3, 0) - 2 * S(3, 4) + 0.5 * S(3, 5), kTol);
    EXPECT_EQ(s.ComputeRVD(3, idx, val, 0), 0.0);
}

TEST_F(SymQuad, ElementsOfProducts) {
    const AkSymMatrix p = RandomSym(n, 61u);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double sp = 0.0, rr = 0.0;
            for (int k = 0; k < n; ++k) {
                sp += S(i, k) * p.GetElem(k, j);
                rr += S(i, k) * S(j, k);
            }
            EXPECT_NEAR(s.ComputeRowDotProductS(i, p.AsVectorConst(), j), sp, kTol);
            // The packed vector and the matrix object hold the same P, so both overloads must
            // agree for every i and j.
            EXPECT_NEAR(s.ComputeRowDotProductS(i, p, j), sp, kTol);
            EXPECT_NEAR(s.ComputeDotProduct2Rows(i, j), rr, kTol);
        }
    // A factor of an unsupported kind gives the missing value, while a wrong order or row number
    // gives 0.0. The same split holds for the traces below.
    EXPECT_TRUE(AkMV::IsMissing(s.ComputeRowDotProductS(0, AkDiagMatrix(n, true), 0)));
    EXPECT_EQ(s.ComputeRowDotProductS(0, AkSymMatrix(n - 1, true), 0), 0.0);
    EXPECT_EQ(s.ComputeRowDotProductS(n, p.AsVectorConst(), 0), 0.0);
    EXPECT_EQ(s.ComputeDotProduct2Rows(0, n), 0.0);
}

TEST_F(SymQuad, BandSandwichesWithEachKindOfB) {
    // B: plain 3x3, diagonal 3, and block-diagonal (diag 1, dense 2, diag 2).
    const AkSymMatrix plain = RandomSym(3, 71u);
    const AkDiagMatrix diag(std::vector<double>{1.5, -2, 0.75});
    // Blocks of 1, 2 and 2 rows make order 5, mixing blocks given as a list of diagonal values
    // with one given as a matrix.
    AkSymBlockDiagMatrix bd;
    bd.AddBlock(std::vector<double>{2.5});
    bd.AddBlock(RandomSym(2, 72u));
    bd.AddBlock(std::vector<double>{-1, 3});
    // k is the first row of the band, i and j are rows counted from k, off shifts the columns, and
    // b0 and cnt choose the part of B. The result is row k + i times that part times row k + j.
    auto naive = [&](int k, int i, int j, int off, const ReVero_820::IAkSymMatrix& b, int b0, int cnt) {
        double t = 0.0;
        for (int r = 0; r < cnt; ++r)
            for (int c = 0; c < cnt; ++c)
                t += S(k + i, k + off + r) * b.GetElem(b0 + r, b0 + c) * S(k + j, k + off + c);
        return t;
    };
    double out = -1.0;
    // k = 2, i = 1 and j = 2 mean rows 3 and 4 of S with columns 2 to 4.
    ASSERT_TRUE(s.ComputeVBW(2, 1, 2, plain, out));
    EXPECT_NEAR(out, naive(2, 1, 2, 0, plain, 0, 3), kTol);
    ASSERT_TRUE(s.ComputeVBW(4, 0, 2, diag, out));
    EXPECT_NEAR(out, naive(4, 0, 2, 0, diag, 0, 3), kTol);
    ASSERT_TRUE(s.ComputeVBW(1, 4, 0, bd, out));
    EXPECT_NEAR(out, naive(1, 4, 0, 0, bd, 0, 5), kTol);
    EXPECT_FALSE(s.ComputeVBW(5, 0, 0, plain, out)); // 5 + 3 > 7
    // A refusal also sets out to 0, so a value from an earlier call is not left behind.
    EXPECT_EQ(out, 0.0);
    EXPECT_FALSE(s.ComputeVBW(0, 3, 0, plain, out)); // i >= 3

    // Shifted columns inside a band of m rows.
    ASSERT_TRUE(s.ComputeVBW(1, 4, 0, plain, 6, 2, out));
    EXPECT_NEAR(out, naive(1, 4, 0, 2, plain, 0, 3), kTol);
    out = 9.0;
    // Shift 2 plus order 3 needs five columns, and the band has four.
    EXPECT_FALSE(s.ComputeVBW(1, 0, 0, plain, 4, 2, out)); // B's columns would pass the band
    EXPECT_EQ(out, 0.0);
    EXPECT_FALSE(s.ComputeVBW(1, 6, 0, plain, 6, 2, out)); // row k + i outside the band
    EXPECT_FALSE(s.ComputeVBW(2, 0, 0, plain, 6, 0, out)); // 2 + 6 > 7

    // Blocks 1 .. 2 of bd (rows 1 .. 4 of B, counted from 0).
    ASSERT_TRUE(s.ComputeVBW(2, 3, 1, bd, 0, 1, 2, out));
    EXPECT_NEAR(out, naive(2, 3, 1, 0, bd, 1, 4), kTol);
    EXPECT_FALSE(s.ComputeVBW(2, 0, 0, bd, 0, 2, 2, out)); // blocks 2 .. 3 do not exist
    EXPECT_FALSE(s.ComputeVBW(4, 0, 0, bd, 0, 1, 2, out)); // 4 + 4 > 7
    // Zero blocks are a valid request with the sum 0, not a refusal.
    ASSERT_TRUE(s.ComputeVBW(2, 0, 0, bd, 0, 1, 0, out));
    EXPECT_EQ(out, 0.0);
}

TEST_F(SymQuad, Traces) {
    const AkSymMatrix a = RandomSym(n, 81u), b = RandomSym(n, 82u);
    double tr = 0.0, tsa = 0.0, tsab = 0.0;
    for (int i = 0; i < n; ++i) {
        tr += S(i, i);
        for (int k = 0; k < n; ++k) {
            tsa += S(i, k) * a.GetElem(k, i);
            for (int j = 0; j < n; ++j)
                tsab += S(i, k) * a.GetElem(k, j) * b.GetElem(j, i);
        }
    }
    EXPECT_NEAR(s.Trace(), tr, kTol);
    EXPECT_NEAR(s.TraceOfProduct(a), tsa, kTol);
    // Sums 343 triple products, hence the bound ten times wider than kTol.
    EXPECT_NEAR(s.TraceOfProductOfThree(a, b), tsab, 1e-11);
    // A matrix of order 0 has no diagonal elements, so its trace is the empty sum.
    EXPECT_EQ(AkSymMatrix().Trace(), 0.0);
    EXPECT_TRUE(AkMV::IsMissing(s.TraceOfProduct(AkDiagMatrix(n, true))));
    EXPECT_EQ(s.TraceOfProduct(AkSymMatrix(n - 1, true)), 0.0);
    EXPECT_TRUE(AkMV::IsMissing(s.TraceOfProductOfThree(AkDiagMatrix(n, true), b)));
    EXPECT_EQ(s.TraceOfProductOfThree(a, AkSymMatrix(3, true)), 0.0);
}

TEST_F(SymQuad, TracesOverDiagonalBlocks) {
    // The trace of a product is the sum of S(i, k) * M(k, i), so only diagonal elements are needed
    // and the full product is never formed.
    auto block = [&](int st, const ReVero_820::IAkSymMatrix& m) {
        double t = 0.0;
        for (int i = 0; i < m.GetNRows(); ++i)
            for (int k = 0; k < m.GetNRows(); ++k)
                t += S(st + i, st + k) * m.GetElem(k, i);
        return t;
    };
    const AkSymMatrix plain = RandomSym(3, 91u);
    const AkDiagMatrix diag(std::vector<double>{2, -1, 0.5, 4});
    // Order 2 + 2 + 1 = 5, placed at start 1, covers rows 1 to 5 of S.
    AkSymBlockDiagMatrix bd;
    bd.AddBlock(RandomSym(2, 92u));
    bd.AddBlock(std::vector<double>{3, -2});
    bd.AddBlock(RandomSym(1, 93u));
    double out = -1.0;
    ASSERT_TRUE(s.TraceOfProductSubMatSym(2, plain, out));
    EXPECT_NEAR(out, block(2, plain), kTol);
    ASSERT_TRUE(s.TraceOfProductSubMatSym(3, diag, out));
    EXPECT_NEAR(out, block(3, diag), kTol);
    ASSERT_TRUE(s.TraceOfProductSubMatSym(1, bd, out));
    EXPECT_NEAR(out, block(1, bd), kTol);
    EXPECT_FALSE(s.TraceOfProductSubMatSym(5, plain, out));
    EXPECT_FALSE(s.TraceOfProductSubMatSym(-1, plain, out));

    // The roles are swapped: the small matrix is called on, and S comes in as a packed vector with
    // the block start. Start 4 plus order 3 just fits order 7; start 5 does not.
    ASSERT_TRUE(plain.TraceOfProductSubSym(s.AsVectorConst(), 4, out));
    EXPECT_NEAR(out, block(4, plain), kTol);
    EXPECT_FALSE(plain.TraceOfProductSubSym(s.AsVectorConst(), 5, out));
}

TEST_F(SymQuad, DotProductHelpers) {
    const std::vector<double> big = RandomVec(60, 101u);
    double out = -1.0;
    for (int i = 0; i < n; ++i) {
        double row = 0.0, lcol = 0.0, diagWalk = 0.0, lcolPart = 0.0, lrow = 0.0, below = 0.0, before = 0.0;
        double delayedRow = 0.0, delayedCol = 0.0;
        for (int k = 0; k < n; ++k) {
            // The delayed walk moves by one for the first two steps and then grows from 3. The
            // positions are 5, 6, 7, 10, 14, 19 and 25, matching the arguments 5, 2, 3 in the
            // calls below.
            const int64_t dk = k <= 2 ? 5 + k : static_cast<int64_t>(Walk(7, 3, k - 2));
            row += S(i, k) * big[Walk(4, 2, k)];
            lcol += Low(s, k, i) * big[Walk(4, 2, k)];
            lcolPart += Low(s, k, i) * big[3 + k];
            lrow += Low(s, i, k) * big[3 + k];
            delayedRow += S(i, k) * big[dk];
            delayedCol += Low(s, k, i) * big[dk];
            // Both triangular sums with v leave out the diagonal: this one takes the rows below
            // it, the next one the columns before it. At the last or first row they are empty and
            // must give 0.
            if (k > i)
                below += Low(s, k, i) * v[k];
            if (k < i)
                before += Low(s, i, k) * v[k];
            // Unlike the other walks, this one begins at the diagonal: k = i takes position 6, not
            // the position belonging to element i.
            if (k >= i)
                diagWalk += Low(s, k, i) * big[Walk(6, 2, k - i)];
        }
        ASSERT_TRUE(s.ComputeDotColVecIIncrPart(i, big, 4, 2, out));
        EXPECT_NEAR(out, row, kTol);
        ASSERT_TRUE(s.ComputeDotLColVecIIncrPart(i, big, 4, 2, out));
        EXPECT_NEAR(out, lcol, kTol);
        ASSERT_TRUE(s.ComputeDotLColVecIIncrDiag(i, big, 6, 2, out));
        EXPECT_NEAR(out, diagWalk, kTol);
        ASSERT_TRUE(s.ComputeDotLColVecPart(i, big, 3, out));
        EXPECT_NEAR(out, lcolPart, kTol);
        ASSERT_TRUE(s.ComputeDotLRowVecPart(i, big, 3, out));
        EXPECT_NEAR(out, lrow, kTol);
        ASSERT_TRUE(s.DotProdColBelowDiagBackVec(i, v, out));
        EXPECT_NEAR(out, below, kTol);
        ASSERT_TRUE(s.DotProdRowBeforeDiagFrontVec(i, v, out));
        EXPECT_NEAR(out, before, kTol);
        ASSERT_TRUE(s.DotRowVecDelayedIIncrPart(i, big, 5, 2, 3, out));
        EXPECT_NEAR(out, delayedRow, kTol);
        ASSERT_TRUE(s.DotLColVecDelayedIIncrPart(i, big, 5, 2, 3, out));
        EXPECT_NEAR(out, delayedCol, kTol);
    }
    // Refusals answer false with the output 0.
    const std::vector<double> exact(3 + 4); // s + i elements for i = 4, s = 3
    out = 5.0;
    EXPECT_FALSE(s.ComputeDotLRowVecPart(4, exact, 3, out));
    EXPECT_EQ(out, 0.0);
    // The last position is 4 + 12 + 15 = 31 and the vector has 31 elements, so its last index is
    // 30.
    const std::vector<double> walkShort(Walk(4, 2, n - 1)); // the last position is not inside
    out = 5.0;
    EXPECT_FALSE(s.ComputeDotColVecIIncrPart(0, walkShort, 4, 2, out));
    EXPECT_EQ(out, 0.0);
    // A first step of 0 is refused. The next call would read up to position 60 of a vector with 60
    // elements.
    EXPECT_FALSE(s.ComputeDotLColVecIIncrPart(0, big, 4, 0, out));
    EXPECT_FALSE(s.ComputeDotLColVecPart(0, big, 54, out));
    // The two sums beside the diagonal take v without an offset, and a vector of 60 elements does
    // not match the order 7.
    EXPECT_FALSE(s.DotProdColBelowDiagBackVec(0, big, out));
    EXPECT_FALSE(s.DotProdRowBeforeDiagFrontVec(n, v, out));
    EXPECT_FALSE(s.DotRowVecDelayedIIncrPart(0, big, 0, -1, 3, out));
}

TEST_F(SymQuad, ColumnOfAFactorAgainstRowsOfAnotherMatrix) {
    const AkSymMatrix m = RandomSym(10, 111u);
    double out = -1.0;
    for (int f = 0; f < n; ++f) {
        double want = 0.0;
        for (int k = f; k < n; ++k)
            want += S(k, f) * m.GetElem(4, 2 + k);
        // Row 4 of the larger matrix is read from column 2 + f to column 8, so the walk starts on
        // its stored part for small f and passes the diagonal at column 4.
        ASSERT_TRUE(s.DotLColRowPart(f, m, 4, 2, out));
        EXPECT_NEAR(out, want, kTol);
    }
    EXPECT_FALSE(s.DotLColRowPart(0, m, 4, 4, out)); // 4 + 7 > 10
    EXPECT_FALSE(s.DotLColRowPart(0, m, 10, 0, out));

    // Column d of the packed P from its diagonal, against row f of S from column g.
    const AkSymMatrix p = RandomSym(5, 112u);
    double want = 0.0;
    for (int t = 0; t < 3; ++t)
        want += p.GetElem(2 + t, 2) * S(6, 1 + t);
    // Column 2 of P from its diagonal, rows 2 to 4, meets row 6 of S at columns 1 to 3. P is used
    // as a lower triangle, so nothing above its diagonal is read.
    ASSERT_TRUE(s.DotProductLColRowPart(2, p.AsVectorConst(), 3, 6, 1, out));
    EXPECT_NEAR(out, want, kTol);
    EXPECT_FALSE(s.DotProductLColRowPart(2, p.AsVectorConst(), 4, 6, 1, out)); // P has 5 rows
    EXPECT_FALSE(s.DotProductLColRowPart(2, p.AsVectorConst(), 3, 6, 5, out)); // 5 + 3 > 7

    // (S L~)(i, j) with L~ seven copies of a 1x1 factor, and with the 7x7 factor itself.
    const AkSymMatrix l = RandomSym(n, 113u);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double sl = 0.0;
            for (int k = 0; k < n; ++k)
                sl += S(i, k) * Low(l, k, j);
            ASSERT_TRUE(s.DotProductLBlockColRow(j, l.AsVectorConst(), 1, i, out));
            EXPECT_NEAR(out, sl, kTol);
        }
    const AkSymMatrix one = RandomSym(1, 114u);
    // Seven copies of a 1 x 1 factor are a multiple of the identity. Column 3 then has a single
    // nonzero element and the product reduces to one term.
    ASSERT_TRUE(s.DotProductLBlockColRow(3, one.AsVectorConst(), 7, 2, out));
    EXPECT_NEAR(out, S(2, 3) * one.GetElem(0, 0), kTol);
    EXPECT_FALSE(s.DotProductLBlockColRow(0, one.AsVectorConst(), 2, 0, out)); // 2 does not divide 7
}

}  // namespace ak_sym_matrix_quad_test
