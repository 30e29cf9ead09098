// Products of the packed symmetric matrix checked against the textbook dense computation on
// random operands of every kind: plain, diagonal and block-diagonal (blocks of size 0
// included) symmetric factors, dense and sparse rectangular factors, dense and sparse vectors.

#include "statbase/matrix/AkSymMatrix.h"

#include "NaiveDense.h"
#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSparseRectMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ak_sym_matrix_prod_test {

using naive::Dense;
using ReVero_820::AkDiagMatrix;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSparseRectMatrix;
using ReVero_820::AkSymBlockDiagMatrix;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkRectMatrix;
using ReVero_820::IAkSymMatrix;

// The three symmetric kinds of order n with random values.
std::vector<std::unique_ptr<IAkSymMatrix>> Kinds(naive::Gen& g, int n) {
    // The draw order plain, diagonal, block-diagonal is part of the test data: all three come from
    // the same generator, so reordering these lines changes the values every later draw of the
    // test receives.
    std::vector<std::unique_ptr<IAkSymMatrix>> out;
    out.push_back(std::make_unique<AkSymMatrix>(g.Plain(n)));
    out.push_back(std::make_unique<AkDiagMatrix>(g.Diag(n)));
    out.push_back(std::make_unique<AkSymBlockDiagMatrix>(g.BlockDiag(n)));
    return out;
}

// A dense and a sparse r x c matrix.
struct Rects {
    // Declared before sparse, so it is drawn first. The constructor body then takes the sparse
    // values from the same generator.
    AkRectMatrix dense;
    AkSparseRectMatrix sparse;
    // The sparse matrix is constructed with 2 as its first argument whatever r is; g.Sparse then
    // receives the real r. The last argument is capped at the column count, so a matrix of one
    // column asks for 1 and wider ones ask for 2.
    Rects(naive::Gen& g, int r, int c) : dense(g.Rect(r, c)), sparse(2, c, c < 2 ? c : 2) {
        if (c > 0)
            g.Sparse(sparse, r, c, c < 2 ? c : 2);
    }
    // The pointers refer to the members of this object, so the Rects must outlive the loop that
    // walks them.
    std::vector<const IAkRectMatrix*> Both() const { return {&dense, &sparse}; }
};

// Order 1 is the degenerate case. The others are primes, so the loops over divisors of n below
// only meet 1 and n; a factor strictly between them, such as three copies of a 2 x 2, has its own
// test.
const int kSizes[] = {1, 2, 5, 7};
// Each test mixes these as seed * 100 + n. With orders below 100 every pair gets its own
// generator, for example 1107 for seed 11 and order 7, and a failing pair can be repeated alone.
const unsigned kSeeds[] = {11, 12, 13};

// ComputeAXpY(a, X) adds a * X to the matrix it is called on. A diagonal or block-diagonal X must
// change only the positions it covers, which the comparison of the whole dense result verifies.
TEST(AkSymMatrixProducts, AXpYAddsEveryKind) {
    for (unsigned seed : kSeeds) {
        for (int n : kSizes) {
            naive::Gen g(seed * 100 + n);
            const AkSymMatrix s0 = g.Plain(n);
            for (const auto& x : Kinds(g, n)) {
                AkSymMatrix s = s0;
                // The call updates s in place, so each kind starts from a fresh copy of s0;
                // otherwise the second kind would be added on top of the first.
                ASSERT_TRUE(s.ComputeAXpY(-0.75, *x));
                Dense want = naive::Of(*x);
                for (double& v : want.a)
                    v *= -0.75;
                EXPECT_TRUE(naive::Near(naive::Of(s), naive::Add(naive::Of(s0), want))) << "kind " << x->GetType();
            }
        }
    }
}

// The matrix called on is the outer factor G in GSG, GMG and GMGNG but the middle factor in MGN.
// Mixing up these roles gives a result of the right order with wrong values, so each expected
// product is spelled out on dense matrices.
TEST(AkSymMatrixProducts, CongruencesWithSymmetricFactors) {
    for (unsigned seed : kSeeds) {
        for (int n : kSizes) {
            naive::Gen g(seed * 100 + n);
            const AkSymMatrix s = g.Plain(n);
            const Dense ds = naive::Of(s);
            for (const auto& t : Kinds(g, n)) {
                // The target starts with order 3, which is not in kSizes, so the call has to give
                // it order n itself.
                AkSymMatrix out(3, true);
                ASSERT_TRUE(s.ComputeGSG(*t, out)) << "kind " << t->GetType();
                EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Mul(ds, naive::Of(*t)), ds)));
            }
            const AkSymMatrix gm = g.Plain(n), nm = g.Plain(n);
            AkSymMatrix out;
            // GMG computes the same product as GSG, but takes its middle factor as a bare packed
            // vector instead of a matrix object.
            ASSERT_TRUE(s.ComputeGMG(gm.AsVectorConst(), out));
            EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Mul(ds, naive::Of(gm)), ds)));

            // G S N is not symmetric in general. Its transpose is N S G, as all three factors are
            // symmetric, and the sum of the two is symmetric and fits packed storage.
            const Dense gsn = naive::Mul(naive::Mul(naive::Of(gm), ds), naive::Of(nm));
            const Dense mgn = naive::Add(gsn, naive::T(gsn));
            ASSERT_TRUE(s.ComputeMGN(gm, nm, out));
            EXPECT_TRUE(naive::Near(naive::Of(out), mgn));
            // MGN takes G and N of one kind, both plain or both diagonal. A plain G with a
            // diagonal N is among the refused calls further down.
            const AkDiagMatrix gd = g.Diag(n), nd = g.Diag(n);
            const Dense gsnd = naive::Mul(naive::Mul(naive::Of(gd), ds), naive::Of(nd));
            ASSERT_TRUE(s.ComputeMGN(gd, nd, out));
            EXPECT_TRUE(naive::Near(naive::Of(out), naive::Add(gsnd, naive::T(gsnd))));

            // The work vector starts with two elements of 5.0. The call must enlarge it where the
            // packed M needs more, for example to at least 15 elements for n = 5, and must
            // overwrite the old values rather than add to them.
            std::vector<double> work(2, 5.0);
            // Here M is not passed in: the call first builds G S N + N S G and then multiplies by
            // the matrix called on from both sides.
            ASSERT_TRUE(s.ComputeGMGNG(gm, nm, out, work));
            EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Mul(ds, mgn), ds)));
            // M = G S N + N S G is left in packed form at the front of work, and callers can read
            // it there. Only the first PackedSize(n) elements are taken, since for n = 1 the
            // vector is longer than the one element M needs.
            AkSymMatrix w(n, true);
            w.AsVector().assign(work.begin(), work.begin() + static_cast<long>(AkSymMatrix::PackedSize(n)));
            EXPECT_TRUE(naive::Near(naive::Of(w), mgn));

            AkRectMatrix full;
            // The product of two symmetric matrices is in general not symmetric, so this result
            // goes into a full rectangular matrix.
            ASSERT_TRUE(s.ComputeSS(gm, full));
            EXPECT_TRUE(naive::Near(naive::Of(full), naive::Mul(ds, naive::Of(gm))));
            // S is its own transpose, so S' S is the plain square and can be compared with ds *
            // ds.
            s.ComputeSTransS(out);
            EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(ds, ds)));
        }
    }
}

// A symmetric matrix serves here as storage for a triangular factor: L is its lower triangle with
// the diagonal, and the mirrored upper half is ignored.
TEST(AkSymMatrixProducts, TriangularCongruences) {
    for (unsigned seed : kSeeds) {
        for (int n : kSizes) {
            naive::Gen g(seed * 100 + n);
            const AkSymMatrix s = g.Plain(n);
            const Dense ds = naive::Of(s);
            // L S L' with L of m <= n rows uses the leading m x m block of S.
            for (int m = 1; m <= n; m += 2) {
                // m runs through 1, 3, 5, 7 up to n, so L is both smaller than S and, for odd n,
                // of the same order. For n = 5 the leading blocks have order 1, 3 and 5.
                const AkSymMatrix lp = g.Plain(m);
                const AkSymBlockDiagMatrix lb = g.BlockDiag(m);
                const Dense sm = naive::Block(ds, 0, 0, m, m);
                // The diagonal kind is left out on purpose: ComputeLSLTrans refuses a diagonal L,
                // which the table of refused calls checks.
                for (const IAkSymMatrix* l : {static_cast<const IAkSymMatrix*>(&lp),
                                              static_cast<const IAkSymMatrix*>(&lb)}) {
                    // Order 9 is larger than any m here, so the target has to shrink to order m.
                    AkSymMatrix out(9, true);
                    ASSERT_TRUE(s.ComputeLSLTrans(*l, out));
                    const Dense ll = naive::Lower(naive::Of(*l));
                    EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Mul(ll, sm), naive::T(ll))));
                }
            }
            // L~' S L~ with every divisor of n as the number of copies.
            for (int copies = 1; copies <= n; ++copies) {
                // The order of L times the number of copies must equal n, so other counts are
                // skipped here.
                if (n % copies != 0)
                    continue;
                const int m = n / copies;
                for (const auto& l : Kinds(g, m)) {
                    AkSymMatrix out;
                    // L~ is block-diagonal with the same L repeated along the diagonal. This
                    // product takes all three kinds of L, unlike ComputeLSLTrans.
                    ASSERT_TRUE(s.ComputeLTransSL(*l, out, copies));
                    const Dense lt = naive::Copies(naive::Lower(naive::Of(*l)), copies);
                    EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Mul(naive::T(lt), ds), lt)))
                        << "kind " << l->GetType() << " copies " << copies;
                }
            }
        }
    }
}

// Covers a copy count strictly between 1 and n with a factor that has an element below its
// diagonal. Blocks of S between different copies then need both the left and the right factor.
TEST(AkSymMatrixProducts, ThreeCopiesOfATwoByTwoFactor) {
    naive::Gen g(5);
    const AkSymMatrix s = g.Plain(6);
    AkSymMatrix l(2, true);
    // L has the rows (2, 0) and (-1, 3). The element at (0, 1) also reads as -1 in the symmetric
    // matrix, so using it by mistake would change the result.
    l.SetElem(0, 0, 2.0);
    l.SetElem(1, 0, -1.0);
    l.SetElem(1, 1, 3.0);
    AkSymMatrix out;
    ASSERT_TRUE(s.ComputeLTransSL(l, out, 3));
    const Dense lt = naive::Copies(naive::Lower(naive::Of(l)), 3);
    EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Mul(naive::T(lt), naive::Of(s)), lt)));
    // Four copies of a 2 x 2 factor give order 8, not 6. The refusal must leave the earlier good
    // result in out as it was, not clear it or resize it.
    AkSymMatrix keep = out;
    EXPECT_FALSE(s.ComputeLTransSL(l, out, 4));
    EXPECT_TRUE(naive::Near(naive::Of(out), naive::Of(keep)));
}

// R has n columns when it stands as R S or R S R' and n rows when it stands as R' S or R' S R. One
// matrix pair of each shape is drawn so both sides are covered.
TEST(AkSymMatrixProducts, SandwichesWithRectangularFactors) {
    for (unsigned seed : kSeeds) {
        for (int n : kSizes) {
            naive::Gen g(seed * 100 + n);
            const AkSymMatrix s = g.Plain(n);
            const Dense ds = naive::Of(s);
            const Rects rn(g, 4, n); // 4 x n
            const Rects nr(g, n, 3); // n x 3
            AkRectMatrix rs;
            // R S is 4 x n. It is checked with the dense R only, while the transposed products
            // below also take the sparse one.
            ASSERT_TRUE(s.ComputeRS(rn.dense, rs));
            EXPECT_TRUE(naive::Near(naive::Of(rs), naive::Mul(naive::Of(rn.dense), ds)));
            for (const IAkRectMatrix* r : nr.Both()) {
                const Dense dr = naive::Of(*r);
                // The target starts as 1 x 1 and has to become 3 x n.
                AkRectMatrix rts(1, 1, true);
                ASSERT_TRUE(s.ComputeRTransS(*r, rts));
                EXPECT_TRUE(naive::Near(naive::Of(rts), naive::Mul(naive::T(dr), ds)));
                AkSymMatrix out(2, true);
                ASSERT_TRUE(s.ComputeRTransSR(*r, out));
                EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Mul(naive::T(dr), ds), dr)));
                const std::vector<double> v = g.Vec(n);
                std::vector<double> o;
                // The result has one element per column of R, so the empty o has to grow to 3.
                ASSERT_TRUE(s.ComputeRTransSV(*r, v, o));
                EXPECT_TRUE(naive::Near(o, naive::MulV(naive::Mul(naive::T(dr), ds), v)));
            }
            for (const IAkRectMatrix* r : rn.Both()) {
                const Dense dr = naive::Of(*r);
                AkSymMatrix out;
                ASSERT_TRUE(s.ComputeRSRTrans(*r, out));
                EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Mul(dr, ds), naive::T(dr))));
                // The same target first takes R R' of order 4 and then R' R of order n, so it must
                // be given a new order and must not keep sums from the first product.
                AkSymMatrix rr;
                ASSERT_TRUE(rr.ComputeRByRTrans(*r));
                EXPECT_TRUE(naive::Near(naive::Of(rr), naive::Mul(dr, naive::T(dr))));
                ASSERT_TRUE(rr.ComputeRTransByR(*r));
                EXPECT_TRUE(naive::Near(naive::Of(rr), naive::Mul(naive::T(dr), dr)));
            }
            // Copies of an r x c matrix down the diagonal, c dividing n.
            for (int c = 1; c <= n; ++c) {
                if (n % c != 0)
                    continue;
                // R~ has 2 * n / c rows and n columns. For n = 5 and c = 1, five copies give a 10
                // x 5 matrix and a result of order 10; for c = 5 a single copy gives order 2.
                const AkRectMatrix r = g.Rect(2, c);
                AkSymMatrix out;
                ASSERT_TRUE(s.ComputeRDiagSRDiagTrans(r, out));
                const Dense rt = naive::Copies(naive::Of(r), n / c);
                EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Mul(rt, ds), naive::T(rt))));
            }
            // R1' S R2 + R2' S R1, and the same with R1 a block of another matrix's triangle.
            const AkRectMatrix r1 = g.Rect(n, 3), r2 = g.Rect(n, 3);
            AkSymMatrix out;
            // Each half, R1' S R2 and R2' S R1, is unsymmetric on its own and is the transpose of
            // the other. Only their sum can be stored in the packed target.
            ASSERT_TRUE(s.ComputeRSRTrans2(r1, r2, out));
            const Dense x = naive::Mul(naive::Mul(naive::T(naive::Of(r1)), ds), naive::Of(r2));
            EXPECT_TRUE(naive::Near(naive::Of(out), naive::Add(x, naive::T(x))));
            // The block has rows 3 to n + 2 and columns 1 to 3. Its top right corner (3, 3) just
            // touches the diagonal, the limit for a block read from the stored triangle, and order
            // n + 4 leaves one row below it.
            const AkSymMatrix m = g.Plain(n + 4);
            ASSERT_TRUE(s.ComputeRSRTrans2(m, 3, 1, r2, out));
            const Dense b = naive::Block(naive::Of(m), 3, 1, n, 3);
            const Dense y = naive::Mul(naive::Mul(naive::T(b), ds), naive::Of(r2));
            EXPECT_TRUE(naive::Near(naive::Of(out), naive::Add(y, naive::T(y))));
        }
    }
}

// These products read their factors as windows of a larger packed matrix, so a wrong offset or row
// step would pick up neighbouring values.
TEST(AkSymMatrixProducts, BlocksOfPackedMatrices) {
    for (unsigned seed : kSeeds) {
        naive::Gen g(seed);
        // R' T R with R = P[d .. d+k-1, e .. e+m-1] of a larger packed P.
        const AkSymMatrix p = g.Plain(12);
        // Rows 6 to 10 and columns 2 to 4: the largest column is below the smallest row, so the
        // whole block is in the stored lower triangle. T has order k = 5 and the result has order
        // m = 3.
        const int k = 5, m = 3, d = 6, e = 2;
        const Dense r = naive::Block(naive::Of(p), d, e, k, m);
        for (const auto& t : Kinds(g, k)) {
            AkSymMatrix out(1, true);
            // The matrix called on is the target here, not a factor; it starts with order 1 and
            // ends with order 3.
            ASSERT_TRUE(out.ComputeRTransSymR(p.AsVectorConst(), k, m, d, e, *t)) << "kind " << t->GetType();
            EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Mul(naive::T(r), naive::Of(*t)), r)));
        }
        // D B D and C B C' with windows of S.
        const AkSymMatrix s = g.Plain(9);
        const Dense ds = naive::Of(s);
        for (const auto& b : Kinds(g, 4)) {
            AkSymMatrix out;
            // The single offset 3 gives D = S[3 .. 6, 3 .. 6], its size taken from the order 4 of
            // B.
            ASSERT_TRUE(s.ComputeSSubBSSub(3, *b, out));
            const Dense dd = naive::Block(ds, 3, 3, 4, 4);
            EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Mul(dd, naive::Of(*b)), dd)));
            // Start 2, six rows and column shift 1 give rows 2 to 7 and columns 2 + 1 = 3 to 6.
            // Row 2 lies wholly above the diagonal there, so its elements come from the mirrored
            // positions.
            ASSERT_TRUE(s.ComputeSSubBSSub(2, 6, *b, 1, out));
            const Dense c = naive::Block(ds, 2, 3, 6, 4);
            EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::Mul(c, naive::Of(*b)), naive::T(c))));
        }
    }
}

// Each product is tried with a dense v, with S v and L v also in place, and then with a sparse v.
// The expected values come from the full matrix ds or its lower triangle dl.
TEST(AkSymMatrixProducts, VectorProducts) {
    for (unsigned seed : kSeeds) {
        for (int n : kSizes) {
            naive::Gen g(seed * 100 + n);
            const AkSymMatrix s = g.Plain(n);
            const Dense ds = naive::Of(s), dl = naive::Lower(ds);
            const std::vector<double> v = g.Vec(n);
            // One element of 3.0 is the wrong length for every n above 1 and the wrong value
            // throughout, so the call must set both.
            std::vector<double> out(1, 3.0);
            ASSERT_TRUE(s.ComputeSV(v, out));
            EXPECT_TRUE(naive::Near(out, naive::MulV(ds, v)));
            ASSERT_TRUE(s.ComputeLV(v, out));
            EXPECT_TRUE(naive::Near(out, naive::MulV(dl, v)));
            ASSERT_TRUE(s.ComputeLTransV(v, out));
            EXPECT_TRUE(naive::Near(out, naive::MulV(naive::T(dl), v)));
            // In place: out and v the same vector.
            std::vector<double> inPlace = v;
            // Element i of L v needs v[0] to v[i], so writing from the front would destroy values
            // still needed. The original v is kept apart for the expected result.
            ASSERT_TRUE(s.ComputeLV(inPlace, inPlace));
            EXPECT_TRUE(naive::Near(inPlace, naive::MulV(dl, v)));
            inPlace = v;
            // For S v each result element needs the whole of v, so no writing order alone is
            // enough and the old values must be kept somewhere.
            ASSERT_TRUE(s.ComputeSV(inPlace, inPlace));
            EXPECT_TRUE(naive::Near(inPlace, naive::MulV(ds, v)));

            // Leading m x m block; out only grown.
            const int m = n / 2 + 1;
            std::vector<double> longer(n + 3, 7.0);
            ASSERT_TRUE(s.ComputeSV(m, v, longer));
            const std::vector<double> lead = naive::MulV(naive::Block(ds, 0, 0, m, m), v);
            for (int i = 0; i < m; ++i)
                EXPECT_TRUE(naive::Near(longer[static_cast<std::size_t>(i)], lead[static_cast<std::size_t>(i)]));
            // With the explicit length m a longer target keeps its size and its tail: position n +
            // 2 is beyond the m results and must still hold 7.0.
            EXPECT_EQ(longer.back(), 7.0);

            // A sparse v: every other position.
            std::vector<int> idx;
            // idx and val list the positions 0, 2, 4 and so on in rising order, and dense holds
            // the same vector with zeros between. The sparse overloads must give what the dense
            // product gives for it.
            std::vector<double> val;
            std::vector<double> dense(static_cast<std::size_t>(n), 0.0);
            for (int i = 0; i < n; i += 2) {
                idx.push_back(i);
                val.push_back(v[static_cast<std::size_t>(i)]);
                dense[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(i)];
            }
            ASSERT_TRUE(s.ComputeSV(idx, val, out));
            EXPECT_TRUE(naive::Near(out, naive::MulV(ds, dense)));
            ASSERT_TRUE(s.ComputeLV(idx, val, out));
            EXPECT_TRUE(naive::Near(out, naive::MulV(dl, dense)));
            ASSERT_TRUE(s.ComputeLTransV(idx, val, out));
            EXPECT_TRUE(naive::Near(out, naive::MulV(naive::T(dl), dense)));
        }
    }
}

TEST(AkSymMatrixProducts, VectorProductsOverBlocksAndWalks) {
    naive::Gen g(21);
    const AkSymMatrix s = g.Plain(8);
    const Dense ds = naive::Of(s);
    const std::vector<double> v = g.Vec(5);
    std::vector<double> out;
    // The block is S[3 .. 6, 3 .. 6] and v has five elements, one more than needed. The extra one
    // must be ignored, as the shortened copy in the expected value shows.
    ASSERT_TRUE(s.SubSymSV(4, 3, v, out));
    EXPECT_TRUE(naive::Near(out, naive::MulV(naive::Block(ds, 3, 3, 4, 4), std::vector<double>(v.begin(), v.begin() + 4))));
    // B = S[5 .. 7, 1 .. 4] lies in the lower triangle.
    const Dense b = naive::Block(ds, 5, 1, 3, 4);
    out.clear();
    // The arguments are rows, columns, first row and first column. Clearing out before each call
    // makes it supply the size itself, 3 here and 4 for the transposed product.
    ASSERT_TRUE(s.SubSymRectV(3, 4, 5, 1, v, out));
    EXPECT_TRUE(naive::Near(out, naive::MulV(b, std::vector<double>(v.begin(), v.begin() + 4))));
    out.clear();
    ASSERT_TRUE(s.SubSymRectTV(3, 4, 5, 1, v, out));
    EXPECT_TRUE(naive::Near(out, naive::MulV(naive::T(b), std::vector<double>(v.begin(), v.begin() + 3))));
    // Columns 1 to 6 would pass the diagonal in the first row, row 5, where the packed storage
    // holds only columns 0 to 5: 1 + 6 is greater than 5 + 1.
    EXPECT_FALSE(s.SubSymRectV(3, 6, 5, 1, v, out)); // c0 + m > r0 + 1

    // L' x read at d and written at s, in one vector.
    const Dense lt = naive::T(naive::Lower(ds));
    std::vector<double> vec = g.Vec(20);
    // The eight inputs at 2 to 9 are copied out first as the basis of the expected value. The
    // results go to 11 to 18, so the two ranges do not meet.
    const std::vector<double> x(vec.begin() + 2, vec.begin() + 10);
    ASSERT_TRUE(s.ComputeVecPartByL(vec, 2, 11));
    EXPECT_TRUE(naive::Near(std::vector<double>(vec.begin() + 11, vec.begin() + 19), naive::MulV(lt, x)));
    const std::vector<double> keep = vec;
    // Reading 2 to 9 and writing 3 to 10 would overwrite inputs, so the call is refused and the
    // whole vector must stay as it was.
    EXPECT_FALSE(s.ComputeVecPartByL(vec, 2, 3)); // overlapping ranges
    EXPECT_EQ(vec, keep);

    // x_k read down a column of a larger packed matrix: the walk from (6, 2) with step 7.
    const AkSymMatrix big = g.Plain(14);
    // A copy, because the call writes its eight results into the front of the same vector it reads
    // from.
    std::vector<double> pv = big.AsVectorConst();
    std::vector<double> xcol(8);
    for (int k = 0; k < 8; ++k)
        xcol[static_cast<std::size_t>(k)] = big.GetElem(6 + k, 2);
    // Position (6, 2) is 6 * 7 / 2 + 2 = 23 and (7, 2) is 30, so the first step is 7. Each later
    // row is one element longer, and so is each step: 38 comes next. The results at 0 to 7 end
    // before the first value read.
    ASSERT_TRUE(s.ComputeVecIIncPartByL(pv, static_cast<int>(AkSymMatrix::PackedIndex(6, 2)), 7, 0));
    EXPECT_TRUE(naive::Near(std::vector<double>(pv.begin(), pv.begin() + 8), naive::MulV(lt, xcol)));
}

TEST(AkSymMatrixProducts, ProductWithCopiesOfABlockDiagonalFactor) {
    naive::Gen g(31);
    const AkSymMatrix s = g.Plain(8);
    // The block sizes add up to 4, so two copies make the order 8 of S. The empty block takes no
    // rows, and blocks after it must still be found at the right offset in both copies.
    const AkSymBlockDiagMatrix b = g.BlockDiag({2, 0, 1, 1}, {false, false, true, false});
    const Dense bt = naive::Copies(naive::Lower(naive::Of(b)), 2);
    const Dense sb = naive::Mul(naive::Of(s), bt);
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            // Set anew for each element so that a value left from the previous one cannot pass.
            double out = 99.0;
            // The column of L~ comes first and the row of S fourth, so (j, i) here is element (i,
            // j) of S L~.
            ASSERT_TRUE(s.DotProductLBlockDiagColRow(j, b, 2, i, out));
            EXPECT_TRUE(naive::Near(out, sb(i, j)));
        }
    }
    double out = 99.0;
    // Three copies would give order 12, not 8. This refusal leaves out alone.
    EXPECT_FALSE(s.DotProductLBlockDiagColRow(0, b, 3, 0, out));
    EXPECT_EQ(out, 99.0);
}

// The four steps of the augmentation written out on the dense matrix.
Dense Augmented(Dense a, const Dense& l, int k, int m) {
    // The rows fall into four groups: m to be filled, k, m and one last row. For k = 1 and m = 3
    // these are 0 to 2, 3, 4 to 6 and 7.
    const int n = k + 2 * m + 1;
    auto lt = [&](const std::vector<double>& x) { return naive::MulV(naive::T(l), x); };
    std::vector<double> x(static_cast<std::size_t>(m));
    // Writes y into the first m columns of a row and into the mirrored column, so the dense matrix
    // stays symmetric after each step.
    auto put = [&](int row, const std::vector<double>& y) {
        for (int c = 0; c < m; ++c) {
            a(row, c) = y[static_cast<std::size_t>(c)];
            a(c, row) = y[static_cast<std::size_t>(c)];
        }
    };
    // The last row's values in the third group are multiplied by L' and placed in the last row's
    // first m columns.
    for (int q = 0; q < m; ++q)
        x[static_cast<std::size_t>(q)] = a(n - 1, k + m + q);
    put(n - 1, lt(x));
    // Each row of the third group's own diagonal block A33 is multiplied by L', which leaves A33 L
    // in the first m columns. The source columns start at k + m and are not overwritten.
    for (int i = 0; i < m; ++i) {
        for (int q = 0; q < m; ++q)
            x[static_cast<std::size_t>(q)] = a(k + m + i, k + m + q);
        put(k + m + i, lt(x));
    }
    // The same for the k middle rows, reading down the column of the third group. With k = 0 the
    // step does nothing.
    for (int i = 0; i < k; ++i) {
        for (int q = 0; q < m; ++q)
            x[static_cast<std::size_t>(q)] = a(k + m + q, m + i);
        put(m + i, lt(x));
    }
    // Must come after the second step, because this block holds A33 L only from then on.
    // Multiplying by L' from the left gives L' A33 L.
    const Dense c = naive::Block(a, k + m, 0, m, m);
    const Dense top = naive::Mul(naive::T(l), c);
    for (int i = 0; i < m; ++i)
        for (int j = 0; j <= i; ++j) {
            // The top block becomes L' A33 L + I. It is symmetric, so the lower half is computed
            // and mirrored.
            a(i, j) = top(i, j) + (i == j ? 1.0 : 0.0);
            a(j, i) = a(i, j);
        }
    return a;
}

TEST(AkSymMatrixProducts, AugmentationWithABlockDiagonalFactor) {
    for (unsigned seed : kSeeds) {
        naive::Gen g(seed);
        // k = 0 removes the middle group; the orders tried are 7, 8 and 10.
        for (int k : {0, 1, 3}) {
            const int m = 3, n = k + 2 * m + 1;
            AkSymMatrix s = g.Plain(n);
            const AkSymBlockDiagMatrix b = g.BlockDiag({1, 0, 2}, {true, false, false});
            // Computed before the call, because the augmentation overwrites s in place.
            const Dense want = Augmented(naive::Of(s), naive::Lower(naive::Of(b)), k, m);
            ASSERT_TRUE(s.AugmentUsingBlockDiagL(k, m, b));
            EXPECT_TRUE(naive::Near(naive::Of(s), want)) << "k = " << k;
        }
    }
    naive::Gen g(1);
    AkSymMatrix s = g.Plain(8);
    const AkSymMatrix keep = s;
    EXPECT_FALSE(s.AugmentUsingBlockDiagL(2, 3, g.BlockDiag({3}, {false}))); // 2 + 6 + 1 != 8
    // The order 1 + 6 + 1 = 8 fits here, but a factor of order 2 does not match m = 3. Neither
    // refusal may touch s.
    EXPECT_FALSE(s.AugmentUsingBlockDiagL(1, 3, g.BlockDiag({2}, {false})));
    EXPECT_TRUE(naive::Near(naive::Of(s), naive::Of(keep)));
}

TEST(AkSymMatrixProducts, SparseRightFactorWithAnEmptyColumnGivesAZeroRow) {
    naive::Gen g(3);
    const AkSymMatrix s = g.Plain(3);
    // The three rows get their 2.0 in columns 0, 3 and 1, so column 2 has no entry. Rows 0, 3 and
    // 1 of R' S are then twice rows 0, 1 and 2 of S, and row 2 is zero.
    AkSparseRectMatrix r(3, 4, 1);
    for (int c : {0, 3, 1}) {
        const std::vector<int> idx = {c};
        const std::vector<double> val = {2.0};
        r.AddRow(ReVero_820::AkSparseVector(idx, val));
    }
    // The target already has the right shape and is filled with 5.0, so a row the sparse loop
    // never visits would keep 5.0 unless the call clears it.
    AkRectMatrix out(4, 3, true);
    for (double& x : out.AsVector())
        x = 5.0;
    ASSERT_TRUE(s.ComputeRTransS(r, out));
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(out.GetElem(2, j), 0.0);
    EXPECT_TRUE(naive::Near(naive::Of(out), naive::Mul(naive::T(naive::Of(r)), naive::Of(s))));
}

TEST(AkSymMatrixProducts, ResultsThatAreAlsoOperandsAreComputedFromTheOriginals) {
    naive::Gen g(8);
    AkSymMatrix s = g.Plain(5);
    const Dense ds = naive::Of(s);
    AkSymMatrix t = s;
    // One object is outer factor, middle factor and target. Writing results directly would change
    // factors still being read; the expected value is the cube of the original.
    ASSERT_TRUE(t.ComputeGSG(t, t));
    EXPECT_TRUE(naive::Near(naive::Of(t), naive::Mul(naive::Mul(ds, ds), ds)));
    t = s;
    t.ComputeSTransS(t);
    EXPECT_TRUE(naive::Near(naive::Of(t), naive::Mul(ds, ds)));
    t = s;
    // L and S are read from the same storage that receives the result, so here too the original
    // dense copy is the reference.
    ASSERT_TRUE(t.ComputeLSLTrans(t, t));
    const Dense l = naive::Lower(ds);
    EXPECT_TRUE(naive::Near(naive::Of(t), naive::Mul(naive::Mul(l, ds), naive::T(l))));
}

// ---------------------------------------------------------------------------------------
// Refused calls

AkSymMatrix Sentinel(int n) {
    // The value 42.0 in every element, together with the order, shows whether a refused call
    // resized, cleared or partly filled its target.
    AkSymMatrix m(n, true);
    for (double& x : m.AsVector())
        x = 42.0;
    return m;
}

::testing::AssertionResult Same(const AkSymMatrix& a, const AkSymMatrix& b) {
    // Exact comparison, without a tolerance: an untouched matrix is identical bit for bit in
    // value.
    if (a.GetNRows() != b.GetNRows() || a.AsVectorConst() != b.AsVectorConst())
        return ::testing::AssertionFailure() << "the output changed";
    return ::testing::AssertionSuccess();
}

TEST(AkSymMatrixProducts, RefusedCallsLeaveTheirOutputsUntouched) {
    naive::Gen g(4);
    const AkSymMatrix s = g.Plain(4);
    const AkSymMatrix p3 = g.Plain(3), p4 = g.Plain(4), p5 = g.Plain(5);
    const AkDiagMatrix d4 = g.Diag(4), d3 = g.Diag(3);
    const AkSymBlockDiagMatrix b4 = g.BlockDiag(4);
    const AkRectMatrix r35 = g.Rect(3, 5), r43 = g.Rect(4, 3);
    // These two are targets of a kind that cannot hold a full symmetric result. They belong to the
    // test, not to a case, because their cases ignore the matrix passed in.
    AkSymBlockDiagMatrix blockOut = g.BlockDiag(4);
    AkDiagMatrix diagOut = g.Diag(4);
    std::vector<double> work;

    struct Case {
        const char* what;
        std::function<bool(AkSymMatrix&)> call;
    };
    // The lambdas capture by reference, so writes to blockOut and diagOut are visible to the
    // checks in the loop. Some limits in numbers: a window starting at 2 with order 3 ends past
    // order 4; column shift 1 plus order 3 exceeds a band of 3 rows; a block from row 1 with
    // columns 0 to 2 passes the diagonal.
    const std::vector<Case> cases = {
        {"GMG with a short G", [&](AkSymMatrix& o) { return s.ComputeGMG(p3.AsVectorConst(), o); }},
        {"GSG with T of other order", [&](AkSymMatrix& o) { return s.ComputeGSG(p3, o); }},
        {"GSG into a diagonal target", [&](AkSymMatrix&) { return s.ComputeGSG(p4, diagOut); }},
        {"MGN plain with diagonal", [&](AkSymMatrix& o) { return s.ComputeMGN(p4, d4, o); }},
        {"MGN with block-diagonal", [&](AkSymMatrix& o) { return s.ComputeMGN(b4, b4, o); }},
        {"GMGNG with diagonal G", [&](AkSymMatrix& o) { return s.ComputeGMGNG(d4, p4, o, work); }},
        {"LSL' with diagonal L", [&](AkSymMatrix& o) { return s.ComputeLSLTrans(d4, o); }},
        {"LSL' with L too large", [&](AkSymMatrix& o) { return s.ComputeLSLTrans(p5, o); }},
        {"L'SL with four copies", [&](AkSymMatrix& o) { return s.ComputeLTransSL(d3, o, 4); }},
        {"L'SL with zero copies", [&](AkSymMatrix& o) { return s.ComputeLTransSL(p4, o, 0); }},
        {"L'SL into block target", [&](AkSymMatrix&) { return s.ComputeLTransSL(p4, blockOut, 1); }},
        {"RSR' with R of 5 columns", [&](AkSymMatrix& o) { return s.ComputeRSRTrans(r35, o); }},
        {"R'SR with R of 3 rows", [&](AkSymMatrix& o) { return s.ComputeRTransSR(r35, o); }},
        {"R'SR into block target", [&](AkSymMatrix&) { return s.ComputeRTransSR(r43, blockOut); }},
        {"RDiag with 3 not dividing 4", [&](AkSymMatrix& o) { return s.ComputeRDiagSRDiagTrans(r43, o); }},
        {"RSR'2 rows differ", [&](AkSymMatrix& o) { return s.ComputeRSRTrans2(r43, r35, o); }},
        {"RSR'2 block above diagonal", [&](AkSymMatrix& o) { return s.ComputeRSRTrans2(p5, 1, 0, r43, o); }},
        {"SSubBSSub past the end", [&](AkSymMatrix& o) { return s.ComputeSSubBSSub(2, p3, o); }},
        {"SSubBSSub band too narrow", [&](AkSymMatrix& o) { return s.ComputeSSubBSSub(0, 3, p3, 1, o); }},
        {"R'TR block above diagonal",
         [&](AkSymMatrix& o) { return o.ComputeRTransSymR(p5.AsVectorConst(), 2, 3, 1, 0, d3); }},
        {"R'TR with P too short",
         [&](AkSymMatrix& o) { return o.ComputeRTransSymR(p4.AsVectorConst(), 2, 1, 2, 0, g.Diag(2)); }},
    };
    for (const Case& c : cases) {
        AkSymMatrix out = Sentinel(2);
        // Copied for each case, so a change is reported under the name of the case that caused it.
        const AkSymBlockDiagMatrix blockBefore = blockOut;
        const std::vector<double> diagBefore = diagOut.AsVectorConst();
        EXPECT_FALSE(c.call(out)) << c.what;
        EXPECT_TRUE(Same(out, Sentinel(2))) << c.what;
        EXPECT_TRUE(naive::Near(naive::Of(blockOut), naive::Of(blockBefore))) << c.what;
        EXPECT_EQ(diagOut.AsVectorConst(), diagBefore) << c.what;
    }

    // ComputeAXpY has no separate output; the matrix called on is what a refusal must preserve,
    // for a plain and for a diagonal X of the wrong order.
    AkSymMatrix target = s;
    EXPECT_FALSE(target.ComputeAXpY(1.0, p3));
    EXPECT_FALSE(target.ComputeAXpY(1.0, d3));
    EXPECT_TRUE(Same(target, s));

    // The rectangular and vector outputs.
    AkRectMatrix rect(2, 2, true);
    // One marked element is enough to reveal a cleared or recomputed matrix.
    rect.SetElem(0, 0, 42.0);
    const AkRectMatrix rectBefore = rect;
    // R S needs 4 columns and r43 has 3; R' S needs 4 rows and r35 has 3. ComputeSS refuses a
    // wrong order and also a diagonal factor of the right order.
    EXPECT_FALSE(s.ComputeRS(r43, rect));
    EXPECT_FALSE(s.ComputeRTransS(r35, rect));
    EXPECT_FALSE(s.ComputeSS(p3, rect));
    EXPECT_FALSE(s.ComputeSS(d4, rect));
    EXPECT_TRUE(naive::Near(naive::Of(rect), naive::Of(rectBefore)));
    std::vector<double> v(2, 42.0);
    const std::vector<double> vBefore = v;
    EXPECT_FALSE(s.ComputeSV(std::vector<double>(3), v));
    // Here v is long enough, but the block of order 5 is larger than S.
    EXPECT_FALSE(s.ComputeSV(5, std::vector<double>(5), v));
    EXPECT_FALSE(s.ComputeSV(std::vector<int>{1, 4}, std::vector<double>{1, 1}, v)); // index n
    EXPECT_FALSE(s.ComputeSV(std::vector<int>{1}, std::vector<double>{1, 1}, v));
    // A vector longer than the order is refused as well; without an explicit length the sizes must
    // agree.
    EXPECT_FALSE(s.ComputeLV(std::vector<double>(5), v));
    EXPECT_FALSE(s.ComputeLTransV(std::vector<int>{1}, std::vector<double>{}, v));
    EXPECT_FALSE(s.ComputeRTransSV(r35, std::vector<double>(4), v));
    // Start 2 plus order 3 is 5, past the end of a matrix of order 4.
    EXPECT_FALSE(s.SubSymSV(3, 2, std::vector<double>(3), v));
    EXPECT_EQ(v, vBefore);
    // A block-diagonal T: the refusal clears the target (its order kept).
    AkSymMatrix cleared = Sentinel(2);
    // The table passes the same block position with a diagonal T and the target survives. Here the
    // target is zeroed before the refusal, so a caller cannot count on its old values after this
    // false.
    EXPECT_FALSE(cleared.ComputeRTransSymR(p5.AsVectorConst(), 2, 3, 1, 0, g.BlockDiag({2}, {true})));
    EXPECT_EQ(cleared.GetNRows(), 2);
    for (double x : cleared.AsVectorConst())
        EXPECT_EQ(x, 0.0);
}

}  // namespace ak_sym_matrix_prod_test
