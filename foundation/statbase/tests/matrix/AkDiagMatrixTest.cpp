/*
 * Checks a symmetric matrix that stores just its diagonal, by comparing its results with literal
 * vectors or with sums recomputed in plain loops. Each test builds small operands through the
 * local helpers, calls one family of operations and then inspects the target as well as the return
 * value. Failure shows up as false, as -1 from the factoring and solving calls, or as a missing
 * value from calls that return a double. Many targets start with a wrong size or stale values,
 * which shows whether a call resizes, overwrites or leaves them alone. Tests share no state, but
 * inside a test later lines often depend on what earlier calls left in the matrix.
 */
#include "statbase/matrix/AkDiagMatrix.h"

#include "MatrixTestSupport.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace ak_diag_matrix_test {

using AkCommon_820::AkMV;
using ReVero_820::AkBitSet;
using ReVero_820::AkDiagMatrix;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymBlockDiagMatrix;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using matrixtest::Capture;
using matrixtest::RandomSym;

// Absolute tolerance for products and short sums of small operands. The sums that go through two
// dense operands, or twice through a triangle, use a literal 1e-12 because they collect more
// rounding.
constexpr double kTol = 1e-13;

// The by-value vector parameter lets callers pass a brace list. Diag({5}) is therefore a matrix of
// order 1 holding 5, not one of order 5, because a braced vector takes its entries as elements.
AkDiagMatrix Diag(std::vector<double> v) {
    return AkDiagMatrix(v);
}

// The seed makes a run repeatable, but uniform_real_distribution may yield other values under
// another standard library. Tests must therefore compute expectations from the elements and never
// hard-code them.
AkRectMatrix RandomRect(int r, int c, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-2.0, 2.0);
    AkRectMatrix m(r, c, true);
    for (double& x : m.AsVector())
        x = u(gen);
    return m;
}

// A block-diagonal matrix of one diagonal block: its size is fixed by its structure.
AkSymBlockDiagMatrix BlockDiagOf(std::vector<double> values) {
    AkSymBlockDiagMatrix b;
    b.AddBlock(values);
    return b;
}

TEST(AkDiagMatrix, ConstructionAndSizing) {
    // A negative order is taken as 0, and the resulting empty matrix still counts as valid.
    AkDiagMatrix neg(-2, true);
    EXPECT_EQ(neg.GetNRows(), 0);
    EXPECT_TRUE(neg.IsValidMatrix());
    EXPECT_EQ(neg.GetType(), 1);
    AkDiagMatrix d = Diag({1, 2, 3});
    EXPECT_EQ(d.GetNRows(), 3);
    AkDiagMatrix copy = d;
    copy.AsVector()[0] = 9;
    EXPECT_EQ(d.AsVectorConst()[0], 1.0); // deep copy
    // Resize keeps the leading values and fills new places with zero, whereas SetNRows(2, true)
    // below discards them: the result is {0, 0} and not {1, 2}.
    EXPECT_TRUE(d.Resize(5));
    EXPECT_EQ(d.AsVectorConst(), (std::vector<double>{1, 2, 3, 0, 0}));
    EXPECT_TRUE(d.SetNRows(2, true));
    EXPECT_EQ(d.AsVectorConst(), (std::vector<double>{0, 0}));
    EXPECT_TRUE(d.Resize(-4));
    EXPECT_EQ(d.GetNRows(), 0);
    // An empty replacement is refused, but a non-empty one may change the order; here it takes the
    // matrix from order 0 to order 2.
    EXPECT_FALSE(d.ReplaceDiagonal({}));
    EXPECT_TRUE(d.ReplaceDiagonal({4, 5}));
    EXPECT_EQ(d.AsVectorConst(), (std::vector<double>{4, 5}));
}

TEST(AkDiagMatrix, ElementsRowsAndZeros) {
    AkDiagMatrix d = Diag({1, 2, 3});
    EXPECT_EQ(d.GetElem(1, 2), 0.0);
    // There is no storage off the diagonal, so this write reports false and the next line confirms
    // that no diagonal value was hit by mistake.
    EXPECT_FALSE(d.SetElem(1, 2, 5));
    EXPECT_EQ(d.AsVectorConst(), (std::vector<double>{1, 2, 3}));
    EXPECT_TRUE(d.SetElem(1, 1, 5));
    EXPECT_TRUE(d.SetElem(2, 6.0));
    EXPECT_EQ(d.GetElem(2), 6.0);
    // PutRow takes a full-length row, and its off-diagonal entries must be zero. The 0.5 two lines
    // below makes the whole row unacceptable, so its 8 is not stored either and the element stays
    // 7.
    EXPECT_TRUE(d.PutRow(1, {0, 7, 0}));
    EXPECT_EQ(d.GetElem(1, 1), 7.0);
    EXPECT_FALSE(d.PutRow(1, {0, 8, 0.5}));
    EXPECT_FALSE(d.PutRow(1, {0, 8}));
    EXPECT_EQ(d.GetElem(1, 1), 7.0);
    // Starts with length 1 to show that GetRow sets the length to the order, 3.
    std::vector<double> row{9};
    EXPECT_TRUE(d.GetRow(2, row));
    EXPECT_EQ(row, (std::vector<double>{0, 0, 6}));
    EXPECT_FALSE(d.GetRow(3, row));
    // Clears place 0 only. Index 3 on the next line is one past the end and is refused, leaving
    // {0, 7, 6} for the mask checks that follow.
    EXPECT_TRUE(d.ZeroOut(0));
    EXPECT_FALSE(d.SetRowColToConst(3, 1));
    EXPECT_EQ(d.AsVectorConst(), (std::vector<double>{0, 7, 6}));

    // A row is judged only over the columns set in the mask. Row 1 holds 7 in column 1, so it is
    // non-zero under {1,1,1} and zero under {1,0,1}. Columns beyond a short mask count as not
    // selected, which makes row 2 zero, yet a completely empty mask gives false even for row 0.
    EXPECT_TRUE(d.IsZeroRow(0, AkBitSet(std::vector<bool>{true, true, true})));
    EXPECT_FALSE(d.IsZeroRow(1, AkBitSet(std::vector<bool>{true, true, true})));
    EXPECT_TRUE(d.IsZeroRow(1, AkBitSet(std::vector<bool>{true, false, true})));
    EXPECT_TRUE(d.IsZeroRow(2, AkBitSet(std::vector<bool>{true})));
    EXPECT_FALSE(d.IsZeroRow(0, AkBitSet()));

    std::vector<double> ref;
    // Values below 1 and NaN are replaced by 10, so 0.5, -1 and NaN all become 10 while 3 passes
    // through.
    Diag({0.5, -1, 3, std::numeric_limits<double>::quiet_NaN()}).GetNCheckDiagonal(ref, 1.0, 10.0);
    EXPECT_EQ(ref, (std::vector<double>{10, 10, 3, 10}));
}

TEST(AkDiagMatrix, ScalarsAndExtremes) {
    AkDiagMatrix d = Diag({1, -2, 4});
    // Order matters: adding 1 gives {2, -1, 5}, and doubling that gives {4, -2, 10}.
    d.AddToDiagonal(1);
    d.MultiplyByNumber(2);
    EXPECT_EQ(d.AsVectorConst(), (std::vector<double>{4, -2, 10}));
    EXPECT_EQ(d.Trace(), 12.0);
    AkDiagMatrix z = Diag({0});
    z.ChangeSign();
    // Compares the sign bit because -0.0 == 0.0 holds, so an equality test could not tell whether
    // the zero was negated.
    EXPECT_TRUE(std::signbit(z.GetElem(0, 0)));

    double hi = 0, lo = 0, ohi = 5, olo = 5;
    // NaN is skipped in the search, even in first place where it could have seeded both extremes.
    // The off-diagonal extremes are overwritten with 0, replacing the 5s.
    Diag({std::numeric_limits<double>::quiet_NaN(), 3, -1}).MaxMinDiagOffDiag(hi, lo, ohi, olo);
    EXPECT_EQ(hi, 3.0);
    EXPECT_EQ(lo, -1.0);
    EXPECT_EQ(ohi, 0.0);
    EXPECT_EQ(olo, 0.0);
    // With no elements there is no extreme to report, so the caller's value survives.
    hi = lo = 7;
    AkDiagMatrix().MaxMinDiag(hi, lo);
    EXPECT_EQ(hi, 7.0);

    AkDiagMatrix a = Diag({1, 2});
    // Adds the scaled operand in place: 1 + 2*3 = 7 and 2 + 2*4 = 10. A plain symmetric operand is
    // refused even at the matching order, as is a diagonal one of order 1.
    EXPECT_TRUE(a.ComputeAXpY(2, Diag({3, 4})));
    EXPECT_EQ(a.AsVectorConst(), (std::vector<double>{7, 10}));
    EXPECT_FALSE(a.ComputeAXpY(2, AkSymMatrix(2, true)));
    EXPECT_FALSE(a.ComputeAXpY(2, Diag({1})));
    std::vector<double> v{1, 1, 1};
    // Row 1 of a is {0, 10}. Its two columns are laid over v from position 1, so only v[2]
    // changes: 1 + 0.5*10 = 6. Starting at position 2 would need v[3], hence the refusal below.
    EXPECT_TRUE(a.IncrVecByRow(1, v, 1, 2, 0.5, true));
    EXPECT_EQ(v, (std::vector<double>{1, 1, 6}));
    EXPECT_FALSE(a.IncrVecByRow(1, v, 2, 2, 0.5, true));
    EXPECT_TRUE(a.IncrVecByRow(1, v, 0, 1, 0.5, true)); // row 1 has nothing in the first column
    EXPECT_EQ(v, (std::vector<double>{1, 1, 6}));
}

TEST(AkDiagMatrix, CholInverseIntoEachKindOfTarget) {
    const AkDiagMatrix d = Diag({4, 0, -1});
    AkSymMatrix plain(5, true);
    // Non-zero filler in a target of the wrong order: both the stale 9s and the two surplus rows
    // have to disappear.
    plain.AddToDiagonal(9);
    // Returns the number of accepted pivots. Only 4 is accepted and becomes 1/4; the zero and the
    // negative pivot leave zeros in the inverse instead of failing the call.
    EXPECT_EQ(d.CholInverse({}, 0.0, plain), 1);
    ASSERT_EQ(plain.GetNRows(), 3);
    EXPECT_EQ(plain.GetElem(0, 0), 0.25);
    EXPECT_EQ(plain.GetElem(1, 1), 0.0);
    EXPECT_EQ(plain.GetElem(2, 2), 0.0);

    AkDiagMatrix target = Diag({9, 9, 9});
    // The bit set is longer than the order and has bit 4 set. The call writes bits 0 to 2 and must
    // neither shrink the set nor clear what lies beyond them.
    AkBitSet kept(5);
    kept.Set(4, true);
    EXPECT_EQ(d.CholInverse({}, 0.0, target, kept), 1);
    EXPECT_EQ(target.AsVectorConst(), (std::vector<double>{0.25, 0, 0}));
    EXPECT_EQ(kept, AkBitSet(std::vector<bool>{true, false, false, false, true}));

    // A block-diagonal target of another size cannot be prepared: refused, untouched.
    AkSymBlockDiagMatrix bd = BlockDiagOf({9, 9});
    EXPECT_EQ(d.CholInverse({}, 0.0, bd), -1);
    EXPECT_EQ(bd.GetElem(0, 0), 9.0);
    // One of the right size is cleared and filled.
    AkSymBlockDiagMatrix bd3 = BlockDiagOf({9, 9, 9});
    EXPECT_EQ(d.CholInverse({}, 0.0, bd3), 1);
    EXPECT_EQ(bd3.GetElem(0, 0), 0.25);
    EXPECT_EQ(bd3.GetElem(1, 1), 0.0);

    double smallest = 0;
    // The form that also reports the smallest pivot is stricter: a negative pivot gives -1 and a
    // missing value, where the form above merely skipped it. With {3, 5} both pivots count and the
    // smallest is 3.
    EXPECT_EQ(Diag({2, -1}).CholInverse({}, 0.0, plain, smallest), -1);
    EXPECT_TRUE(AkMV::IsMissing(smallest));
    EXPECT_EQ(Diag({3, 5}).CholInverse({}, 0.0, plain, smallest), 2);
    EXPECT_EQ(smallest, 3.0);
    EXPECT_EQ(AkDiagMatrix().CholInverse({}, 0.0, plain, smallest), -1);
}

TEST(AkDiagMatrix, Determinant) {
    double det[2] = {-1, -1};
    // The determinant comes back as a mantissa and a power of ten: 2*50 = 100 is stored as 1 and
    // 2, and -0.02*0.005 = -1e-4 further down as -1 and -4. A zero determinant is stored as 0 and
    // 0.
    ASSERT_TRUE(Diag({2, 50}).ComputeDeterminant(0.0, det));
    EXPECT_DOUBLE_EQ(det[0], 1.0);
    EXPECT_EQ(det[1], 2.0);
    ASSERT_TRUE(Diag({4, 0, 3}).ComputeDeterminant(0.0, det));
    EXPECT_EQ(det[0], 0.0);
    EXPECT_EQ(det[1], 0.0);
    ASSERT_TRUE(Diag({-0.02, 5e-3}).ComputeDeterminant(0.0, det));
    EXPECT_DOUBLE_EQ(det[0], -1.0);
    EXPECT_EQ(det[1], -4.0);
    // Marker value: an empty matrix has to be refused without writing to the array.
    det[0] = 3;
    EXPECT_FALSE(AkDiagMatrix().ComputeDeterminant(0.0, det));
    EXPECT_EQ(det[0], 3.0);
}

TEST(AkDiagMatrix, FactorInverseAndDeterminantOfTheFactor) {
    AkDiagMatrix d = Diag({4, 0.25});
    // A pivot must exceed its reference value times the tolerance, here 1*0.5. So 4 is replaced by
    // its root 2, while 0.25 is refused and set to 0; the result 1 counts the accepted pivots.
    EXPECT_EQ(d.LTChol({1, 1}, 0.5, true), 1);
    EXPECT_EQ(d.AsVectorConst(), (std::vector<double>{2, 0}));

    AkDiagMatrix e = Diag({4, 0.5});
    // One bit is too short for order 2; the call extends the set.
    AkBitSet kept(1);
    EXPECT_EQ(e.LTChol({1, 1}, 0.5, kept, true), 1); // 0.5 == 1 * 0.5 is refused
    EXPECT_EQ(kept, AkBitSet(std::vector<bool>{true, false}));

    // NaN fails the pivot comparison like a too-small value would, so it is zeroed and the
    // factoring goes on to 9.
    AkDiagMatrix n = Diag({std::numeric_limits<double>::quiet_NaN(), 9});
    EXPECT_EQ(n.LTChol({1, 1}, 0.5, false), 1);
    EXPECT_EQ(n.AsVectorConst(), (std::vector<double>{0, 3}));

    AkDiagMatrix c = Diag({4, 9});
    // Bad arguments are rejected before any pivot is changed: a negative tolerance, a negative or
    // NaN reference, and a reference list of the wrong length. The check after them relies on c
    // still being {4, 9}.
    EXPECT_EQ(c.LTChol({1, 1}, -0.5, true), -1);
    EXPECT_EQ(c.LTChol({1, -1}, 0.5, true), -1);
    EXPECT_EQ(c.LTChol({1, std::numeric_limits<double>::quiet_NaN()}, 0.5, true), -1);
    EXPECT_EQ(c.LTChol({1}, 0.5, true), -1);
    EXPECT_EQ(c.AsVectorConst(), (std::vector<double>{4, 9}));

    double smallest = 0;
    AkDiagMatrix own = Diag({16, 1e-9, 4});
    // Without a reference list the matrix's own diagonal serves as one. Measured against itself
    // 1e-9 would pass, since it exceeds 1e-9*1e-6; measured against 1 it falls below 1e-6 and is
    // refused.
    EXPECT_EQ(own.LTChol(1e-6, smallest, true), 1); // 1e-9 is referenced to 1
    EXPECT_EQ(own.AsVectorConst(), (std::vector<double>{4, 0, 2}));
    EXPECT_EQ(smallest, 0.0);

    double det[2] = {-7, -7};
    AkDiagMatrix f = Diag({2, 0});
    // The tens digit of the code asks for the inverse and the units digit for the determinant.
    // With 10 the array keeps its -7s; the zero on the diagonal stays zero and is reported by the
    // return value 1.
    EXPECT_EQ(f.LTDetInverse(det, 10), 1);
    EXPECT_EQ(det[0], -7.0);
    EXPECT_EQ(f.AsVectorConst(), (std::vector<double>{0.5, 0}));
    AkDiagMatrix g = Diag({2, 30});
    // Both are wanted. The determinant belongs to the factor before inversion, 2*30 = 60, stored
    // as 6 and 1; it is not squared into that of the factored matrix.
    EXPECT_EQ(g.LTDetInverse(det, 11), 0);
    EXPECT_DOUBLE_EQ(det[0], 6.0);
    EXPECT_EQ(det[1], 1.0);
    EXPECT_DOUBLE_EQ(g.GetElem(1, 1), 1.0 / 30);
    EXPECT_EQ(f.LTDetInverse(det, 1), 1);
    EXPECT_EQ(det[0], 0.0);

    AkDiagMatrix h = Diag({2, 0, -4});
    // Unlike LTDetInverse this reports success despite the zero, which stays 0 rather than
    // becoming infinite.
    EXPECT_TRUE(h.LTInverse());
    EXPECT_EQ(h.AsVectorConst(), (std::vector<double>{0.5, 0, -0.25}));
    // For a diagonal L both L'L and LL' simply square each element, so the two calls in a row give
    // fourth powers: 0.5 becomes 0.25 and then 0.0625.
    h.LTLTransL();
    EXPECT_EQ(h.AsVectorConst(), (std::vector<double>{0.25, 0, 0.0625}));
    h.LTLLTrans();
    EXPECT_EQ(h.AsVectorConst(), (std::vector<double>{0.0625, 0, 0.00390625}));
}

TEST(AkDiagMatrix, SolveGivesZeroForARefusedPivot) {
    AkDiagMatrix d = Diag({2, 1e-12});
    std::vector<double> x;
    // Returns the number of pivots used. Dividing 6 by 1e-12 would give a huge value, so that
    // component is set to 0, and the matrix itself keeps its small pivot.
    EXPECT_EQ(d.LTSolve({4, 6}, 1e-10, x), 1);
    EXPECT_EQ(x, (std::vector<double>{2, 0}));
    EXPECT_EQ(d.AsVectorConst(), (std::vector<double>{2, 1e-12}));
    // Refused arguments, a zero tolerance or a short right-hand side, leave x as it was.
    x = {5, 5};
    EXPECT_EQ(d.LTSolve({4, 6}, 0.0, x), -1);
    EXPECT_EQ(d.LTSolve({4}, 1e-10, x), -1);
    EXPECT_EQ(x, (std::vector<double>{5, 5}));
    // A negative pivot is found only on the way through, after 4/2 = 2 has been stored. On -1 the
    // contents of x can therefore be partly new and must not be relied on.
    EXPECT_EQ(Diag({2, -1, 3}).LTSolve({4, 1, 3}, 1e-10, x), -1);
    EXPECT_EQ(x[0], 2.0);
}

TEST(AkDiagMatrix, ProductsWithSymmetricOperands) {
    const int n = 4;
    const AkDiagMatrix d = Diag({1.5, -2, 0.5, 3});
    const auto& dv = d.AsVectorConst();
    const AkSymMatrix m = RandomSym(n, 5u), k = RandomSym(n, 6u);

    AkSymMatrix out;
    ASSERT_TRUE(d.ComputeGMG(m.AsVectorConst(), out));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            EXPECT_NEAR(out.GetElem(i, j), dv[i] * m.GetElem(i, j) * dv[j], kTol);
    EXPECT_FALSE(d.ComputeGMG({1, 2}, out));

    // M D N + N D M for plain M and N.
    AkSymMatrix mgn(1, true);
    ASSERT_TRUE(d.ComputeMGN(m, k, mgn));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            double want = 0;
            for (int t = 0; t < n; ++t)
                want += m.GetElem(i, t) * dv[t] * k.GetElem(t, j) + k.GetElem(i, t) * dv[t] * m.GetElem(t, j);
            EXPECT_NEAR(mgn.GetElem(i, j), want, 1e-12);
        }
    AkDiagMatrix dg;
    // With diagonal operands both terms are equal, so each place is 2*m*d*n: 2*2*(-2)*1 = -8 in
    // the second and 2*4*3*2 = 48 in the last.
    ASSERT_TRUE(d.ComputeMGN(Diag({1, 2, 3, 4}), Diag({1, 1, 2, 2}), dg));
    EXPECT_EQ(dg.AsVectorConst(), (std::vector<double>{3, -8, 6, 48}));
    // Operands and target must be of matching kinds: a plain and a diagonal operand are not mixed,
    // and two diagonal operands are not written to a plain target.
    EXPECT_FALSE(d.ComputeMGN(m, Diag({1, 1, 2, 2}), dg));
    EXPECT_FALSE(d.ComputeMGN(Diag({1, 2, 3, 4}), Diag({1, 1, 2, 2}), mgn));

    AkDiagMatrix gng;
    std::vector<double> work;
    ASSERT_TRUE(d.ComputeGMGNG(Diag({1, 1, 2, 1}), Diag({1, 2, 1, 1}), gng, work));
    // Each place is 2*d*d*d*m*n, the sum of D M D N D and its transpose: 2*1.5*1.5*1.5 = 6.75 and
    // 2*(-8)*1*2 = -32.
    EXPECT_EQ(gng.AsVectorConst(), (std::vector<double>{6.75, -32, 0.5, 54}));
    EXPECT_FALSE(d.ComputeGMGNG(m, Diag({1, 2, 1, 1}), gng, work));

    // D S D: plain S into a plain target, diagonal S into a diagonal target.
    AkSymMatrix gsg;
    ASSERT_TRUE(d.ComputeGSG(m, gsg));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            EXPECT_NEAR(gsg.GetElem(i, j), dv[j] * m.GetElem(i, j) * dv[i], kTol);
    AkDiagMatrix gsgd;
    ASSERT_TRUE(d.ComputeGSG(Diag({1, 1, 1, 2}), gsgd));
    EXPECT_EQ(gsgd.AsVectorConst(), (std::vector<double>{2.25, 4, 0.25, 18}));
    EXPECT_FALSE(d.ComputeGSG(m, gsgd));
    // A block-diagonal target of the right size cannot hold the off-diagonal elements.
    AkSymBlockDiagMatrix bd4 = BlockDiagOf({1, 1, 1, 1});
    EXPECT_FALSE(d.ComputeGSG(m, bd4));

    AkSymMatrix sts;
    d.ComputeSTransS(sts);
    EXPECT_EQ(sts.GetNRows(), n);
    EXPECT_EQ(sts.GetElem(3, 3), 9.0);
    EXPECT_EQ(sts.GetElem(3, 1), 0.0);
}

TEST(AkDiagMatrix, CongruencesWithATriangle) {
    const int n = 4;
    const AkDiagMatrix d = Diag({1.5, -2, 0.5, 3});
    const auto& dv = d.AsVectorConst();
    const AkSymMatrix l = RandomSym(n, 7u);
    // The random matrix is symmetric and so has values above the diagonal. Reading those as zero
    // makes the expected sums use its lower triangle alone, which is how the product must treat
    // it.
    auto low = [&](int i, int j) { return i >= j ? l.GetElem(i, j) : 0.0; };

    AkSymMatrix lsl(2, true);
    ASSERT_TRUE(d.ComputeLSLTrans(l, lsl));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            double want = 0;
            for (int t = 0; t < n; ++t)
                want += low(i, t) * dv[t] * low(j, t);
            EXPECT_NEAR(lsl.GetElem(i, j), want, 1e-12);
        }
    AkDiagMatrix ld;
    ASSERT_TRUE(d.ComputeLSLTrans(Diag({1, 2, 3, 4}), ld));
    // Each place is l*l*d, for example 2*2*(-2) = -8 and 3*3*0.5 = 4.5.
    EXPECT_EQ(ld.AsVectorConst(), (std::vector<double>{1.5, -8, 4.5, 48}));
    // L D L' has off-diagonal elements a diagonal target cannot hold.
    AkDiagMatrix cannot(n, true);
    EXPECT_FALSE(d.ComputeLSLTrans(l, cannot));

    // L' D_b L for two blocks of order 2.
    const AkSymMatrix l2 = RandomSym(2, 8u);
    auto low2 = [&](int i, int j) { return i >= j ? l2.GetElem(i, j) : 0.0; };
    AkSymMatrix ltsl;
    ASSERT_TRUE(d.ComputeLTransSL(l2, ltsl, 2));
    for (int b = 0; b < 2; ++b)
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                double want = 0;
                for (int r = 0; r < 2; ++r)
                    want += low2(r, i) * dv[r + 2 * b] * low2(r, j);
                EXPECT_NEAR(ltsl.GetElem(i + 2 * b, j + 2 * b), want, 1e-12);
            }
    // Elements between different blocks must be zero. Three copies of order 2 would need order 6,
    // so the next call on order 4 is refused.
    EXPECT_EQ(ltsl.GetElem(0, 2), 0.0);
    EXPECT_FALSE(d.ComputeLTransSL(l2, ltsl, 3));

    // Diagonal L of order 2, three copies, on a matrix of order 6: the six diagonal places.
    const AkDiagMatrix d6 = Diag({1, 2, 3, 4, 5, 6});
    AkDiagMatrix t6;
    ASSERT_TRUE(d6.ComputeLTransSL(Diag({2, 3}), t6, 3));
    // The squares 4 and 9 repeat along the diagonal: 1*4, 2*9, 3*4, 4*9, 5*4, 6*9.
    EXPECT_EQ(t6.AsVectorConst(), (std::vector<double>{4, 18, 12, 36, 20, 54}));
}

TEST(AkDiagMatrix, VectorProducts) {
    const AkDiagMatrix d = Diag({1.5, -2, 0.5});
    std::vector<double> out{9};
    ASSERT_TRUE(d.ComputeLTransV({2, 3, 4}, out));
    EXPECT_EQ(out, (std::vector<double>{3, -6, 2}));
    ASSERT_TRUE(d.ComputeLV({2, 3, 4}, out));
    EXPECT_EQ(out, (std::vector<double>{3, -6, 2}));
    EXPECT_FALSE(d.ComputeLTransV({2, 3}, out));
    // Sparse form: position and value lists describe {2, 0, 4}, and the result is still full
    // length. A position outside the order, empty lists and lists of unequal length are refused.
    ASSERT_TRUE(d.ComputeLTransV(std::vector<int>{0, 2}, std::vector<double>{2, 4}, out));
    EXPECT_EQ(out, (std::vector<double>{3, 0, 2}));
    EXPECT_FALSE(d.ComputeLTransV(std::vector<int>{0, 3}, std::vector<double>{2, 4}, out));
    EXPECT_FALSE(d.ComputeLV(std::vector<int>{}, std::vector<double>{}, out));
    EXPECT_FALSE(d.ComputeLV(std::vector<int>{0}, std::vector<double>{1, 2}, out));

    ASSERT_TRUE(d.ComputeSV({2, 3, 4}, out));
    EXPECT_EQ(out, (std::vector<double>{3, -6, 2}));
    out = {7, 7, 7, 7};
    // The form with a count writes only that many leading elements and keeps the length of the
    // output, so the trailing 7s remain. A count above the order is refused.
    ASSERT_TRUE(d.ComputeSV(2, {2, 3, 4}, out));
    EXPECT_EQ(out, (std::vector<double>{3, -6, 7, 7}));
    EXPECT_FALSE(d.ComputeSV(4, {2, 3, 4, 5}, out));

    EXPECT_DOUBLE_EQ(d.ComputeVSW({1, 2, 3}, {4, 5, 6}), 6 - 20 + 9);
    EXPECT_DOUBLE_EQ(d.ComputeVSV({1, 2, 3}), 1.5 - 8 + 4.5);
    EXPECT_TRUE(AkMV::IsMissing(d.ComputeVSW({1, 2}, {4, 5, 6})));
    const double v2[] = {1, 0, 2, 0, 3, 0};
    const double w3[] = {4, 0, 0, 5, 0, 0, 6, 0, 0};
    // Strides 2 and 3 pick {1, 2, 3} and {4, 5, 6} out of the padded arrays, giving the same -5 as
    // the vector form.
    EXPECT_DOUBLE_EQ(d.ComputeVSW(v2, 2, w3, 3), 6 - 20 + 9);
    EXPECT_DOUBLE_EQ(d.ComputeVSWParts({1, 2, 3}, 2, {4, 5}, 2), 6 - 20);
    EXPECT_TRUE(AkMV::IsMissing(d.ComputeVSWParts({1, 2, 3}, 2, {4, 5, 6}, 2)));
    EXPECT_DOUBLE_EQ(d.ComputeVSWParts(v2, 1, w3, 9), 6.0);

    const AkSymMatrix p = RandomSym(2, 9u);
    // Gives one element of D P D, with the vector taken as a symmetric matrix of the stated order:
    // row 1, column 0 is d[1]*p(1,0)*d[0]. An index equal to that order, or a vector too short for
    // it, yields a missing value.
    EXPECT_DOUBLE_EQ(d.ComputeVSW(p.AsVectorConst(), 2, 1, 0), -2 * p.GetElem(1, 0) * 1.5);
    EXPECT_TRUE(AkMV::IsMissing(d.ComputeVSW(p.AsVectorConst(), 2, 2, 0)));
    EXPECT_TRUE(AkMV::IsMissing(d.ComputeVSW(p.AsVectorConst(), 3, 0, 0)));

    // Row 1 meets the vector at index 1*2 because of the stride, so the result is -2*3 = -6. With
    // three values index 2 still exists, but the length does not cover all rows at that stride and
    // the result is missing.
    EXPECT_DOUBLE_EQ(d.ComputeRVD(1, std::vector<double>{1, 2, 3, 4, 5, 6}, 2), -6.0);
    EXPECT_TRUE(AkMV::IsMissing(d.ComputeRVD(1, std::vector<double>{1, 2, 3}, 2)));
    EXPECT_TRUE(AkMV::IsMissing(d.ComputeRVD(3, v2, 1)));
    EXPECT_EQ(d.ComputeDotProduct2Rows(1, 1), 4.0);
    EXPECT_EQ(d.ComputeDotProduct2Rows(0, 1), 0.0);
    EXPECT_TRUE(AkMV::IsMissing(d.ComputeDotProduct2Rows(0, 3)));
    const AkSymMatrix s3 = RandomSym(3, 10u);
    // Row 1 has a single non-zero element, so the product with column 2 is one term; symmetry lets
    // the expectation read it as element (2, 1).
    EXPECT_DOUBLE_EQ(d.ComputeRowDotProductS(1, s3, 2), -2 * s3.GetElem(2, 1));
    EXPECT_DOUBLE_EQ(d.ComputeRowDotProductS(2, s3.AsVectorConst(), 0), 0.5 * s3.GetElem(2, 0));
    EXPECT_TRUE(AkMV::IsMissing(d.ComputeRowDotProductS(1, RandomSym(2, 1u), 0)));
    EXPECT_TRUE(AkMV::IsMissing(d.ComputeRowDotProductS(1, std::vector<double>{1, 2}, 0)));
}

TEST(AkDiagMatrix, ProductsWithRectangularOperands) {
    const AkDiagMatrix d = Diag({1.5, -2, 0.5});
    const auto& dv = d.AsVectorConst();
    const AkRectMatrix r = RandomRect(4, 3, 11u);  // R has n columns
    const AkRectMatrix rt = RandomRect(3, 5, 12u); // R has n rows

    AkRectMatrix rs;
    ASSERT_TRUE(d.ComputeRS(r, rs));
    ASSERT_EQ(rs.GetNRows(), 4);
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_DOUBLE_EQ(rs.GetElem(i, c), dv[c] * r.GetElem(i, c));
    EXPECT_FALSE(d.ComputeRS(rt, rs));

    AkRectMatrix rts;
    ASSERT_TRUE(d.ComputeRTransS(rt, rts));
    ASSERT_EQ(rts.GetNRows(), 5);
    ASSERT_EQ(rts.GetNCols(), 3);
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_DOUBLE_EQ(rts.GetElem(i, c), dv[c] * rt.GetElem(c, i));

    AkSymMatrix rsr;
    ASSERT_TRUE(d.ComputeRSRTrans(r, rsr));
    AkSymMatrix rtsr;
    ASSERT_TRUE(d.ComputeRTransSR(rt, rtsr));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j <= i; ++j) {
            double want = 0;
            for (int c = 0; c < 3; ++c)
                want += r.GetElem(i, c) * dv[c] * r.GetElem(j, c);
            EXPECT_NEAR(rsr.GetElem(i, j), want, kTol);
        }
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j <= i; ++j) {
            double want = 0;
            for (int k = 0; k < 3; ++k)
                want += rt.GetElem(k, i) * dv[k] * rt.GetElem(k, j);
            EXPECT_NEAR(rtsr.GetElem(i, j), want, kTol);
        }
    AkDiagMatrix notPlain;
    // These products are generally full, so a diagonal target is refused.
    EXPECT_FALSE(d.ComputeRSRTrans(r, notPlain));
    EXPECT_FALSE(d.ComputeRTransSR(rt, notPlain));

    std::vector<double> out;
    ASSERT_TRUE(d.ComputeRTransSV(rt, {1, 2, 3}, out));
    ASSERT_EQ(out.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(out[i], 1 * dv[0] * rt.GetElem(0, i) + 2 * dv[1] * rt.GetElem(1, i) + 3 * dv[2] * rt.GetElem(2, i),
                    kTol);
    EXPECT_FALSE(d.ComputeRTransSV(rt, {1, 2}, out));

    double want = 0;
    for (int k = 0; k < 3; ++k)
        want += r.GetElem(2, k) * r.GetElem(2, k) * dv[k];
    // Quadratic form of row 2 of R. Index 4 below is missing because R has four rows, even though
    // the row length fits.
    EXPECT_NEAR(d.ComputeVSV(r, 2), want, kTol);
    EXPECT_TRUE(AkMV::IsMissing(d.ComputeVSV(r, 4)));
    EXPECT_DOUBLE_EQ(d.ComputeRVD(1, r, 3, 1), -2 * r.GetElem(3, 1));
    EXPECT_DOUBLE_EQ(d.ComputeRTransVD(2, rt, 4, 1), 0.5 * rt.GetElem(2, 4));
    EXPECT_TRUE(AkMV::IsMissing(d.ComputeRTransVD(3, rt, 0, 1)));

    // (I_2 (x) D) R for R of six rows.
    const AkRectMatrix r6 = RandomRect(6, 2, 13u);
    AkRectMatrix lr(1, 1, true);
    ASSERT_TRUE(d.ComputeLTransR(r6, lr, 2));
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 2; ++c)
            EXPECT_DOUBLE_EQ(lr.GetElem(i, c), r6.GetElem(i, c) * dv[i % 3]);
    EXPECT_FALSE(d.ComputeLTransR(r6, lr, 3));

    // Filled with ones so that any off-diagonal place the product fails to clear is visible.
    AkRectMatrix ones(3, 3, true);
    for (double& x : ones.AsVector())
        x = 1;
    ASSERT_TRUE(d.ComputeSS(Diag({2, 2, 2}), ones));
    EXPECT_EQ(ones.AsVectorConst(), (std::vector<double>{3, 0, 0, 0, -4, 0, 0, 0, 1}));
    const AkSymMatrix s3 = RandomSym(3, 14u);
    ASSERT_TRUE(d.ComputeSS(s3, ones));
    // D S is not symmetric: element (1, 2) is scaled by d[1] = -2, the row's factor, and not by
    // d[2] = 0.5. Testing an off-diagonal place tells the two apart.
    EXPECT_DOUBLE_EQ(ones.GetElem(1, 2), -2 * s3.GetElem(2, 1));
    EXPECT_FALSE(d.ComputeSS(RandomSym(2, 1u), ones));
}

TEST(AkDiagMatrix, Traces) {
    const AkDiagMatrix d = Diag({1.5, -2, 0.5});
    const AkSymMatrix a = RandomSym(3, 15u), b = RandomSym(3, 16u);
    // Only the diagonal of the other operand contributes to the trace of the product.
    EXPECT_NEAR(d.TraceOfProduct(a), 1.5 * a.GetElem(0, 0) - 2 * a.GetElem(1, 1) + 0.5 * a.GetElem(2, 2), kTol);
    EXPECT_TRUE(AkMV::IsMissing(d.TraceOfProduct(RandomSym(2, 1u))));
    double want = 0;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            want += a.GetElem(i, k) * d.GetElem(k) * b.GetElem(k, i);
    EXPECT_NEAR(d.TraceOfProductOfThree(a, b), want, kTol);
    EXPECT_NEAR(d.TraceOfProductOfThree(Diag({1, 2, 3}), b),
                1.5 * b.GetElem(0, 0) - 4 * b.GetElem(1, 1) + 1.5 * b.GetElem(2, 2), kTol);
    EXPECT_TRUE(AkMV::IsMissing(d.TraceOfProductOfThree(a, RandomSym(2, 1u))));
}

TEST(AkDiagMatrix, Extraction) {
    const AkDiagMatrix d = Diag({1, 2, 3, 4});
    AkSymMatrix lead;
    // Takes everything but the last row, so order 4 gives order 3 and, below, order 1 gives an
    // empty matrix even if the target had three rows.
    d.ExtractFirstNRows(lead);
    ASSERT_EQ(lead.GetNRows(), 3);
    EXPECT_EQ(lead.GetElem(2, 2), 3.0);
    AkDiagMatrix one(3, true);
    Diag({5}).ExtractFirstNRows(one);
    EXPECT_EQ(one.GetNRows(), 0);

    AkDiagMatrix sub;
    // Keeps the listed rows and columns, giving {1, 4}. A repeated or out-of-range index is
    // refused, while an empty list is a valid request for an empty matrix.
    ASSERT_TRUE(d.ExtractSubmatrix({0, 3}, sub));
    EXPECT_EQ(sub.AsVectorConst(), (std::vector<double>{1, 4}));
    EXPECT_FALSE(d.ExtractSubmatrix({1, 1}, sub));
    EXPECT_FALSE(d.ExtractSubmatrix({2, 4}, sub));
    ASSERT_TRUE(d.ExtractSubmatrix({}, sub));
    EXPECT_EQ(sub.GetNRows(), 0);
    // A block-diagonal target cannot be given rows this way.
    AkSymBlockDiagMatrix bd = BlockDiagOf({9, 9});
    EXPECT_FALSE(d.ExtractSubmatrix({0, 3}, bd));
    EXPECT_EQ(bd.GetElem(0, 0), 9.0);
}

TEST(AkDiagMatrix, Dumps) {
    const AkDiagMatrix d = Diag({1, 2});
    const std::string lower = Capture(&AkDiagMatrix::Display, d);
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the given header.
    EXPECT_EQ(lower.rfind("\nAkDiagMatrix display start\nNumber of rows = 2\nNumber of columns = 2\nrow  0: \n", 0), 0u)
        << lower;
    EXPECT_NE(lower.find("\nrow  1: \n"), std::string::npos);
    EXPECT_EQ(lower.find("size"), std::string::npos);
    const std::string full = Capture(&AkDiagMatrix::DisplayF, d);
    // The two dumps differ in their row headings: this one states the size of each row, while the
    // word must not occur in the other. Row 1 has size 2, the full row length.
    EXPECT_NE(full.find("\nrow  1:  (size = 2)"), std::string::npos) << full;
    EXPECT_EQ(full.find("end"), std::string::npos);
}

}  // namespace ak_diag_matrix_test
