/*
 * A quasi-Newton matrix is updated in place from the step s = x - xPrev and the gradient change y
 * = g - gPrev, and the result is compared with stored reference values. BFGS and DFP work on the
 * inverse itself, the dual forms on a triangular factor L of B = L L'. The other tests cover s'y =
 * 0, where DFP restarts and BFGS first skips, and refused input. The skip counter lives in the
 * updater, so results depend on the calls made before on the same object.
 */
#include "minimizer/AkOptHessianSubstitute.h"

#include "MinimizerGolden.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ak_opt_hessian_substitute_test {

using ReVero_820::AkOptHessianSubstitute;
using ReVero_820::AkSymMatrix;

// Reads only the lower triangle of the n by n array, which suits both a symmetric matrix and a
// lower factor; entries above the diagonal are ignored.
AkSymMatrix FromRowMajor(const double* v, int n) {
    AkSymMatrix m(n, true);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            m.SetElem(i, j, v[i * n + j]);
    return m;
}

// L L' of a factor held in the lower triangle.
double LLt(const AkSymMatrix& l, int i, int j) {
    double s = 0.0;
    // The sum must stop at the smaller index. Beyond it a true factor holds zeros, but symmetric
    // storage returns the mirrored element, which would spoil the product. For i = 0, j = 2 only k
    // = 0 counts.
    for (int k = 0; k <= std::min(i, j); ++k)
        s += l.GetElem(i, k) * l.GetElem(j, k);
    return s;
}

// The array must hold at least n values, as the pointer carries no length.
std::vector<double> Vec(const double* v, int n) { return std::vector<double>(v, v + n); }

TEST(AkOptHessianSubstitute, BfgsAndDfpUpdatesMatchNumpy) {
    const std::vector<double> s = Vec(golden::kUpdS, 3), y = Vec(golden::kUpdY, 3);
    // The direction is zero on purpose: these two forms reach the expected values from the
    // differences of x and g alone.
    const std::vector<double> zero(3, 0.0), dir(3, 0.0);
    struct Case {
        AkConst::AkHessianInvSubstMethod method;
        const double* expected;
    };
    for (const Case& c : {Case{AkConst::SUBST_BFGS, golden::kBfgsInverse}, Case{AkConst::SUBST_DFP, golden::kDfpInverse}}) {
        AkOptHessianSubstitute sub(3, c.method, 1e-6, 1e-12);
        AkSymMatrix h = FromRowMajor(golden::kUpdH, 3);
        // x = s, xPrev = 0, g = y, gPrev = 0 give the step and gradient change.
        ASSERT_TRUE(sub.UpdateHessSubst(s, zero, y, zero, h, dir, 1.0).IsOK());
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(h.GetElem(i, j), c.expected[i * 3 + j], 1e-13) << c.method << " " << i << j;
    }
}

TEST(AkOptHessianSubstitute, DualFormsUpdateTheFactorOfTheSubstitute) {
    // An unconstrained quasi-Newton step: s = alpha d with B d = -gPrev.
    const AkSymMatrix l0 = FromRowMajor(golden::kDualL, 3);
    const std::vector<double> d = Vec(golden::kDualD, 3), y = Vec(golden::kUpdY, 3);
    const double alpha = golden::kDualAlpha;
    std::vector<double> gPrev(3, 0.0), x(3, 0.0), g(3, 0.0), zero(3, 0.0);
    // The inputs have to agree with each other: gPrev = -B d and x = alpha d imply B s = -alpha
    // gPrev. An arbitrary gPrev would break this relation, and the reference values would no
    // longer apply.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            gPrev[i] -= LLt(l0, i, j) * d[j];
        x[i] = alpha * d[i];
        g[i] = gPrev[i] + y[i];
    }
    struct Case {
        AkConst::AkHessianInvSubstMethod method;
        const double* expected;
    };
    for (const Case& c : {Case{AkConst::SUBST_DUAL_BFGS, golden::kDualBfgsB},
                          Case{AkConst::SUBST_DUAL_DFP, golden::kDualDfpB}}) {
        AkOptHessianSubstitute sub(3, c.method, 1e-6, 1e-12);
        // The update overwrites its matrix, so each method starts from its own copy of the factor.
        AkSymMatrix l = l0;
        ASSERT_TRUE(sub.UpdateHessSubst(x, zero, g, gPrev, l, d, alpha).IsOK()) << c.method;
        // Flipping the sign of a column of L leaves L L' unchanged, so the product check below
        // cannot see it; the sign needs a test of its own.
        EXPECT_GT(l.GetElem(0, 0), 0.0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(LLt(l, i, j), c.expected[i * 3 + j], 1e-12) << c.method << " " << i << j;
    }
}

TEST(AkOptHessianSubstitute, DfpWithoutCurvatureRestartsFromTheIdentity) {
    AkOptHessianSubstitute sub(3, AkConst::SUBST_DFP, 1e-6, 1e-12);
    // The start has 0.3 off the diagonal, so finding the exact identity afterwards proves that the
    // matrix was replaced and not just left alone.
    AkSymMatrix h = FromRowMajor(golden::kUpdH, 3);
    // s = (1, 0, 0), y = (0, 1, 0): s'y = 0.
    ASSERT_TRUE(sub.UpdateHessSubst({1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, h, {0, 0, 0}, 1.0).IsOK());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(h.GetElem(i, j), i == j ? 1.0 : 0.0);
}

TEST(AkOptHessianSubstitute, BfgsSkipsFourUpdatesThenRestartsOnTheFifth) {
    AkOptHessianSubstitute sub(3, AkConst::SUBST_BFGS, 1e-6, 1e-12);
    AkSymMatrix h = FromRowMajor(golden::kUpdH, 3);
    // Unlike DFP, BFGS answers s'y = 0 by keeping the matrix and counting. Four such calls in a
    // row leave the 0.3 in place; the fifth sets the identity and clears the counter. The status
    // is OK throughout, so only GetSkipCount reveals a skip.
    for (int k = 1; k <= 4; ++k) {
        ASSERT_TRUE(sub.UpdateHessSubst({1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, h, {0, 0, 0}, 1.0).IsOK());
        EXPECT_EQ(h.GetElem(0, 1), 0.3) << k;
        EXPECT_EQ(sub.GetSkipCount(), k);
    }
    ASSERT_TRUE(sub.UpdateHessSubst({1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, h, {0, 0, 0}, 1.0).IsOK());
    EXPECT_EQ(h.GetElem(0, 1), 0.0);
    EXPECT_EQ(h.GetElem(2, 2), 1.0);
    EXPECT_EQ(sub.GetSkipCount(), 0);
}

TEST(AkOptHessianSubstitute, BfgsAfterSkipsUpdatesAndResetsTheCounter) {
    AkOptHessianSubstitute sub(3, AkConst::SUBST_BFGS, 1e-6, 1e-12);
    AkSymMatrix h = FromRowMajor(golden::kUpdH, 3);
    // Three skips stay below the restart, so h still holds its starting values and the reference
    // result for a first update applies.
    for (int k = 0; k < 3; ++k)
        sub.UpdateHessSubst({1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, h, {0, 0, 0}, 1.0);
    const std::vector<double> zero(3, 0.0);
    ASSERT_TRUE(sub.UpdateHessSubst(Vec(golden::kUpdS, 3), zero, Vec(golden::kUpdY, 3), zero, h, zero, 1.0).IsOK());
    // A successful update clears the counter, so the restart depends on consecutive skips, not on
    // their total.
    EXPECT_EQ(sub.GetSkipCount(), 0);
    EXPECT_NEAR(h.GetElem(0, 0), golden::kBfgsInverse[0], 1e-13);
}

TEST(AkOptHessianSubstitute, DualBfgsRefusesANonDescentDirection) {
    AkOptHessianSubstitute sub(2, AkConst::SUBST_DUAL_BFGS, 1e-6, 1e-12);
    AkSymMatrix l(2, true);
    // Ones on the diagonal of a zero matrix make L, and so B, the identity.
    l.AddToDiagonal(1.0);
    // d . gPrev = 1 > 0; s'y = 1 > 0 passes the curvature test.
    const auto st = sub.UpdateHessSubst({1, 0}, {0, 0}, {2, 0}, {1, 0}, l, {1, 0}, 1.0);
    // An uphill direction is reported as an error, whereas a lack of curvature is handled silently
    // with an OK status.
    EXPECT_EQ(st.GetErrorCode(), 501);
    EXPECT_TRUE(st.IsError());
}

TEST(AkOptHessianSubstitute, SizeMismatchIs501) {
    AkOptHessianSubstitute sub(3, AkConst::SUBST_DFP, 1e-6, 1e-12);
    // The updater and the vectors have size 3, the matrix size 2. Here s'y = 1, so the call is not
    // one without curvature.
    AkSymMatrix h(2, true);
    EXPECT_EQ(sub.UpdateHessSubst({1, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 0, 0}, h, {0, 0, 0}, 1.0).GetErrorCode(), 501);
}

}  // namespace ak_opt_hessian_substitute_test
