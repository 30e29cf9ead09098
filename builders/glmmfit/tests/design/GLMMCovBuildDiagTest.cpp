/*
 * Checks three diagonal covariance builders, ID, VC and DIAG, through the interface they share:
 * counts and labels, the block and its derivatives, validity codes, parameter descriptors,
 * starting values and the R-inverse products used for R-side derivatives. The builders are
 * constant globals, so the tests share no changing state and can run in any order. Most calls take
 * a whole theta vector plus the offset where the block's own run begins, and many cases place
 * other values before that run to show that the offset is honoured. Expected results are literals,
 * central differences or plain dense matrix products. Refused calls are tested beside accepted
 * ones, often with a check that the output did not change.
 */
#include "glmmfit/design/GLMMCovBuildDIAG.h"
#include "glmmfit/design/GLMMCovBuildID.h"
#include "glmmfit/design/GLMMCovBuildVC.h"

#include "ArmedAllocationCounter.h"
#include "CovarDense.h"
#include "DisplayCapture.h"
#include "statbase/matrix/AkDiagMatrix.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace glmm_cov_build_diag_test {

using GLMMCovar_800::GLMMCovBuildDIAG;
using GLMMCovar_800::GLMMCovBuildID;
using GLMMCovar_800::GLMMCovBuildVC;
using GLMMCovar_800::GLMMThetaDescriptor;
using GLMMCovar_800::IGLMMCovarBuilder;
using ReVero_820::AkDiagMatrix;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace covardense;

const GLMMCovBuildID gId;
const GLMMCovBuildVC gVc;
const GLMMCovBuildDIAG gDiag;
// ID and VC both describe one variance times the identity, so tests that loop over this array hold
// them to identical numbers. They differ in type, name and descriptor text, which are tested
// separately.
const IGLMMCovarBuilder* const kScaledIdentities[] = {&gId, &gVc};
const IGLMMCovarBuilder* const kDiagAndId[] = {&gDiag, &gId};
const IGLMMCovarBuilder* const kAll[] = {&gId, &gVc, &gDiag};

TEST(GLMMCovBuildDiagonalTest, KindsCountsAndNames) {
    // pDim3 is the parameter count for a block of dimension 3: DIAG has one variance per row, the
    // other two have a single one whatever the size. At dimension 1 all three give 1, and
    // dimension 0 is answered with -1, not with a count of zero.
    const struct { const IGLMMCovarBuilder* b; GLMMConst_800::CovarType type; int pDim3; const char* name; } cases[] = {
        {&gId, GLMMConst_800::COVAR_ID, 1, "\n\nGLMMCovar::GLMMCovBuildID"},
        {&gVc, GLMMConst_800::COVAR_VC, 1, "\n\nGLMMCovar::GLMMCovBuildVC"},
        {&gDiag, GLMMConst_800::COVAR_DIAG, 3, "\n\nGLMMCovar::GLMMCovBuildDIAG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.type, c.b->GetCovType());
        EXPECT_EQ(c.pDim3, c.b->GetNParams(3));
        EXPECT_EQ(1, c.b->GetNParams(1));
        EXPECT_EQ(-1, c.b->GetNParams(0));
        EXPECT_TRUE(c.b->IsDiagonal());
        EXPECT_TRUE(c.b->IsFirstDerivDiagonal(0));
        EXPECT_TRUE(c.b->IsSecondDerivZero(3, 0, 0));
        EXPECT_EQ(c.name, displaytest::Captured([&] { c.b->Display(); }));
    }
}

TEST(GLMMCovBuildDiagonalTest, ScaledIdentityBlockInBothForms) {
    for (const IGLMMCovarBuilder* b : kScaledIdentities) {
        // The run starts at offset 1, so the leading 9 must never reach an output; a builder that
        // ignored the offset would put 9 on the diagonal.
        const std::vector<double> thetas = {9, 2.5};
        AkSymMatrix out;
        ASSERT_TRUE(b->GetMatrix(4, thetas, 1, out));
        Dense expected(4, std::vector<double>(4, 0.0));
        for (int i = 0; i < 4; ++i) expected[i][i] = 2.5;
        ExpectNear(expected, out, 0.0);

        // The vector is deliberately not reset between the next three calls. Each call writes four
        // entries from its start position, and the leftovers prove that nothing outside that
        // window is touched: the derivative fills 1 to 4 and leaves 2.5 at 5, then the second
        // derivative zeroes 0 to 3 and leaves the 1 at 4.
        std::vector<double> diag(6, -1.0);
        ASSERT_TRUE(b->GetMatrix(4, thetas, 1, diag, 2));
        EXPECT_EQ((std::vector<double>{-1, -1, 2.5, 2.5, 2.5, 2.5}), diag);
        ASSERT_TRUE(b->GetFirstDeriv(4, thetas, 1, 0, diag, 1));
        EXPECT_EQ((std::vector<double>{-1, 1, 1, 1, 1, 2.5}), diag);
        ASSERT_TRUE(b->GetSecondDeriv(4, thetas, 1, 0, 0, diag, 0));
        EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 1, 2.5}), diag);

        // A refused call must leave the output as it was, so the checks have to come before any
        // write. The two derivative refusals ask for parameter index 1, while these structures
        // have only index 0.
        const std::vector<double> before = diag;
        EXPECT_FALSE(b->GetMatrix(4, thetas, 1, diag, 3));  // 3 + 4 entries do not fit in 6
        EXPECT_FALSE(b->GetFirstDeriv(4, thetas, 1, 1, diag, 0));
        EXPECT_FALSE(b->GetSecondDeriv(4, thetas, 1, 0, 1, diag, 0));
        EXPECT_FALSE(b->GetMatrix(4, thetas, 2, diag, 0));  // run does not fit
        EXPECT_EQ(before, diag);

        AkSymMatrix d;
        ASSERT_TRUE(b->GetFirstDeriv(3, thetas, 0, 0, d));
        ExpectNear({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, d, 0.0);
        EXPECT_FALSE(b->GetFirstDeriv(3, thetas, 0, 1, d));
        ASSERT_TRUE(b->GetSecondDeriv(3, thetas, 0, 0, 0, d));
        ExpectNear(Zero(3), d, 0.0);
        EXPECT_FALSE(b->GetSecondDeriv(3, thetas, 0, 1, 0, d));
    }
}

TEST(GLMMCovBuildDiagonalTest, DiagonalBlockInBothForms) {
    const std::vector<double> thetas = {0, 1, 2, 3};
    AkSymMatrix out;
    ASSERT_TRUE(gDiag.GetMatrix(3, thetas, 1, out));
    ExpectNear({{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}, out, 0.0);
    std::vector<double> diag(4, -1.0);
    ASSERT_TRUE(gDiag.GetMatrix(3, thetas, 1, diag, 1));
    EXPECT_EQ((std::vector<double>{-1, 1, 2, 3}), diag);
    // Parameter 2 of the block moves only row 2, so the window 0 to 2 becomes 0, 0, 1, and the 3
    // at the end survives from the previous call.
    ASSERT_TRUE(gDiag.GetFirstDeriv(3, thetas, 1, 2, diag, 0));
    EXPECT_EQ((std::vector<double>{0, 0, 1, 3}), diag);
    ASSERT_TRUE(gDiag.GetSecondDeriv(3, thetas, 1, 2, 1, diag, 1));
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0}), diag);
    EXPECT_FALSE(gDiag.GetFirstDeriv(3, thetas, 1, 3, diag, 0));
    // Offset 2 leaves two thetas for three rows. In the next call the thetas fit but the output
    // does not: start 2 plus 3 entries exceeds the size of 4.
    EXPECT_FALSE(gDiag.GetMatrix(3, thetas, 2, diag, 0));
    EXPECT_FALSE(gDiag.GetMatrix(3, thetas, 1, diag, 2));
}

// In these cases code 0 means positive definite, 1 a valid block with a variance at or very near
// zero, and 2 an invalid one; IsValidMatrix is false exactly where the code is 2. The near-zero
// tolerance works on one side only: 1e-13 is valid with code 1, but -1e-13 is invalid. An empty
// block, a run that does not fit and a NaN are invalid as well.
TEST(GLMMCovBuildDiagonalTest, ValidityAndPositiveDefiniteness) {
    const struct {
        const IGLMMCovarBuilder* b;
        int dim;
        std::vector<double> thetas;
        int offset;
        bool valid;
        int code;
    } cases[] = {
        {&gId, 2, {3}, 0, true, 0},
        {&gId, 2, {0}, 0, true, 1},
        {&gId, 2, {-1}, 0, false, 2},
        {&gVc, 1, {1e-13}, 0, true, 1},
        {&gVc, 0, {1}, 0, false, 2},
        {&gId, 2, {1}, 1, false, 2},          // run does not fit
        {&gDiag, 3, {1, 2, 3}, 0, true, 0},
        {&gDiag, 3, {1, 1e-13, 3}, 0, true, 1},
        {&gDiag, 3, {1, -1e-13, 3}, 0, false, 2},
        {&gDiag, 3, {1, 2}, 0, false, 2},
        {&gDiag, 2, {-5, 1, 2}, 1, true, 0},  // the negative value lies before the run
        {&gDiag, 2, {1, std::numeric_limits<double>::quiet_NaN()}, 0, false, 2},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(c.valid, c.b->IsValidMatrix(c.dim, c.thetas, c.offset));
        EXPECT_EQ(c.code, c.b->CheckMatrixPdType(c.dim, c.thetas, c.offset));
    }
}

// The derivative of the block by each parameter equals the central difference of the block.
TEST(GLMMCovBuildDiagonalTest, FirstDerivativesEqualCentralDifferences) {
    // The block is linear in its thetas, so a central difference has no truncation error and only
    // rounding remains. Rounding of about 1e-16 divided by 2h stays far below the 1e-9 tolerance.
    const double h = 1e-4;
    for (const IGLMMCovarBuilder* b : kDiagAndId) {
        const int dim = 4;
        std::vector<double> thetas = {7, 0.3, 1.7, 2.9, 0.05};
        AkSymMatrix deriv, plus, minus;
        for (int k = 0; k < b->GetNParams(dim); ++k) {
            ASSERT_TRUE(b->GetFirstDeriv(dim, thetas, 1, k, deriv));
            // A fresh copy for each parameter keeps one perturbation from leaking into the next.
            // The step goes up by h and then down by 2h, which ends at theta minus h.
            std::vector<double> t = thetas;
            t[static_cast<std::size_t>(1 + k)] += h;
            ASSERT_TRUE(b->GetMatrix(dim, t, 1, plus));
            t[static_cast<std::size_t>(1 + k)] -= 2 * h;
            ASSERT_TRUE(b->GetMatrix(dim, t, 1, minus));
            Dense diff = ToDense(plus);
            for (int i = 0; i < dim; ++i)
                for (int j = 0; j < dim; ++j) diff[i][j] = (diff[i][j] - minus.GetElem(i, j)) / (2 * h);
            ExpectNear(diff, deriv, 1e-9);
            // The vector form is the diagonal of the matrix form.
            std::vector<double> diag(dim);
            ASSERT_TRUE(b->GetFirstDeriv(dim, thetas, 1, k, diag, 0));
            for (int i = 0; i < dim; ++i) EXPECT_EQ(deriv.GetElem(i, i), diag[i]);
        }
    }
}

TEST(GLMMCovBuildDiagonalTest, DescriptorsFieldByField) {
    const double kMax = std::numeric_limits<double>::max();
    // Three entries are already in the list, so appending and index numbering can be told apart
    // from starting afresh. Theta indices continue from the list size: ID gets 3, VC 4, and the
    // two DIAG rows 5 and 6.
    std::vector<GLMMThetaDescriptor> list(3);
    ASSERT_EQ(1, gId.GetParamDescriptors(2, list));
    ASSERT_EQ(1, gVc.GetParamDescriptors(5, list));
    ASSERT_EQ(2, gDiag.GetParamDescriptors(2, list));
    ASSERT_EQ(7u, list.size());
    struct Expected {
        GLMMConst_800::CovarType type; int theta, output; const char* pattern; int patternIndex; bool row;
        int blockStart, p, dim;
    };
    // The output index restarts at 0 within each block, while the block start repeats the theta
    // index of the block's first parameter; both DIAG rows therefore carry start 5 but outputs 0
    // and 1.
    const Expected expected[] = {
        {GLMMConst_800::COVAR_ID, 3, 0, "Variance", -1, false, 3, 1, 2},
        {GLMMConst_800::COVAR_VC, 4, 0, "VarOfEffect", 0, false, 4, 1, 5},
        {GLMMConst_800::COVAR_DIAG, 5, 0, "Var", 0, true, 5, 2, 2},
        {GLMMConst_800::COVAR_DIAG, 6, 1, "Var", 1, true, 5, 2, 2},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const GLMMThetaDescriptor& d = list[3 + i];
        const Expected& e = expected[i];
        EXPECT_EQ(e.type, d.covType);
        EXPECT_EQ(GLMMConst_800::PARAM_VARIANCE, d.paramType);
        EXPECT_EQ(0, d.boundType);
        EXPECT_EQ(0.0, d.minValue);
        EXPECT_EQ(kMax, d.maxValue);
        EXPECT_EQ(e.theta, d.thetaIndex);
        EXPECT_EQ(e.output, d.outputIndex);
        EXPECT_EQ(e.pattern, d.pattern);
        EXPECT_EQ(e.patternIndex, d.patternIndex);
        EXPECT_EQ(e.row, d.isRowVariance);
        EXPECT_EQ(e.blockStart, d.blockStartIndex);
        EXPECT_EQ(e.p, d.nParamsInBlock);
        EXPECT_EQ(e.dim, d.blockSize);
        EXPECT_TRUE(d.isRandom);
        EXPECT_EQ(-1, d.targetCategory);
    }
    // Dimension 0 is refused with -1 and must not append, so the list still holds 7 entries
    // afterwards.
    for (const IGLMMCovarBuilder* b : kAll)
        EXPECT_EQ(-1, b->GetParamDescriptors(0, list));
    EXPECT_EQ(7u, list.size());
}

// Each call appends its block's values to the same vector, one for ID and VC and one per row for
// DIAG. A starting variance of zero is accepted; a negative one or an empty block returns -1 and
// leaves the five values alone.
TEST(GLMMCovBuildDiagonalTest, InitialThetas) {
    std::vector<double> thetas;
    EXPECT_EQ(1, gId.GetInitThetas(4, 1.5, thetas));
    EXPECT_EQ(1, gVc.GetInitThetas(2, 0.0, thetas));
    EXPECT_EQ(3, gDiag.GetInitThetas(3, 2.0, thetas));
    EXPECT_EQ((std::vector<double>{1.5, 0, 2, 2, 2}), thetas);
    EXPECT_EQ(-1, gId.GetInitThetas(0, 1.0, thetas));
    EXPECT_EQ(-1, gVc.GetInitThetas(1, -0.5, thetas));
    EXPECT_EQ(-1, gDiag.GetInitThetas(2, -0.5, thetas));
    EXPECT_EQ(5u, thetas.size());
}

// For DIAG, theta k belongs to row k, so it matters to a segment only if that row is present. For
// ID the single theta 0 acts on any row, hence it is in this segment although row 0 is not, and
// index 1 does not exist. An empty segment contains no theta.
TEST(GLMMCovBuildDiagonalTest, ThetaInSegment) {
    const std::vector<int> seg = {1, 3};
    for (int k = -1; k < 5; ++k) EXPECT_EQ(k == 1 || k == 3, gDiag.IsThetaInSegmentMat(seg, k)) << k;
    EXPECT_TRUE(gId.IsThetaInSegmentMat(seg, 0));
    EXPECT_FALSE(gId.IsThetaInSegmentMat(seg, 1));
    EXPECT_FALSE(gVc.IsThetaInSegmentMat({}, 0));
}

// DIAG: the R-inverse products from the structure's own shortcut against the dense products
// of a diagonal R on a segment of three of its five rows.
TEST(GLMMCovBuildDiagonalTest, DiagRInverseProductsEqualDenseProducts) {
    const int dim = 5;
    const std::vector<double> thetas = {0.7, 1.9, 0.4, 2.6, 1.1};
    const std::vector<int> seg = {1, 3, 4};
    const int n = static_cast<int>(seg.size());
    std::vector<double> inv;
    for (int row : seg) inv.push_back(1.0 / thetas[static_cast<std::size_t>(row)]);
    // The same numbers run through both storage classes, so the result cannot depend on how
    // R-inverse is held.
    for (int kind = 0; kind < 2; ++kind) {
        // R⁻¹ diagonal, as the covariance manager keeps it, and plain.
        AkDiagMatrix rInvDiag(inv);
        AkSymMatrix rInvPlain(n, true);
        for (int i = 0; i < n; ++i) rInvPlain.SetElem(i, i, inv[static_cast<std::size_t>(i)]);
        // The cast gives both branches the common interface type, so the reference binds to the
        // chosen matrix itself.
        const IAkSymMatrix& rInv = kind == 0 ? static_cast<const IAkSymMatrix&>(rInvDiag) : rInvPlain;
        const Dense a = ToDense(rInv);
        // Both vectors get their full size before any address is taken; growing them inside the
        // loop would invalidate the pointers kept in rDots and prods.
        std::vector<AkSymMatrix> rDot(dim), prod(dim);
        std::vector<IAkSymMatrix*> rDots, prods;
        for (int k = 0; k < dim; ++k) {
            AkSymMatrix d;
            ASSERT_TRUE(gDiag.GetFirstDeriv(dim, thetas, 0, k, d));
            // The derivative is built for all five rows and then cut down to the segment.
            // Parameters 0 and 2 have no row there, so their cut matrices and products are zero,
            // which covers the case of a theta outside the segment.
            ASSERT_TRUE(d.ExtractSubmatrix(seg, rDot[k]));
            ASSERT_TRUE(gDiag.ComputeRinvRdotRinv(seg, thetas, 0, k, rInv, rDot[k], prod[k]));
            ExpectNear(Mul(Mul(a, ToDense(rDot[k])), a), prod[k], 1e-12);
            rDots.push_back(&rDot[k]);
            prods.push_back(&prod[k]);
        }
        AkSymMatrix out;
        for (int k = 0; k < dim; ++k)
            for (int l = 0; l <= k; ++l) {
                ASSERT_TRUE(gDiag.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, k, l, rInv, rDots, prods, out));
                const Dense rk = ToDense(rDot[k]);
                const Dense pl = ToDense(prod[l]);
                // The expected value is a product plus its transpose, so the result is symmetric.
                // For k = l = 3 the single nonzero entry is 2 / 2.6³, about 0.114; for k different
                // from l the derivatives hit different rows and everything is zero.
                ExpectNear(Add(Mul(Mul(a, rk), pl), Mul(Mul(pl, rk), a)), out, 1e-12);
            }
        ASSERT_TRUE(gDiag.ComputeRinvR2ndDerivRinv(seg, thetas, 0, 1, 1, rInv, rDot[0], prods, out));
        ExpectNear(Zero(n), out, 0.0);
    }
    // Row 3 is the second row of segment (1, 3): rInv(1, 1)² at (1, 1).
    AkSymMatrix rInv2(2, true), out;
    rInv2.SetElem(0, 0, 0.5);
    rInv2.SetElem(1, 1, 0.25);
    // rInv2 is also passed as the derivative, which separates the shortcut from a general product.
    // Multiplying all three matrices would give 0.125 and 0.015625 on the diagonal; the expected 0
    // and 0.0625 depend only on the segment position and rInv.
    ASSERT_TRUE(gDiag.ComputeRinvRdotRinv({1, 3}, thetas, 0, 3, rInv2, rInv2, out));
    ExpectNear({{0, 0}, {0, 0.0625}}, out, 0.0);
    // Refusals: a segment of another length than rInv, negative indices.
    EXPECT_FALSE(gDiag.ComputeRinvRdotRinv({1, 3, 4}, thetas, 0, 3, rInv2, rInv2, out));
    EXPECT_FALSE(gDiag.ComputeRinvRdotRinv({1, 3}, thetas, 0, -1, rInv2, rInv2, out));
    EXPECT_FALSE(gDiag.ComputeRinvRdot1RinvRdot2Rinv({1, 3}, thetas, 0, 0, -1, rInv2, {}, {}, out));
}

// ID and VC: the general products, on diagonal matrices (the R side) and on plain ones.
TEST(GLMMCovBuildDiagonalTest, ScaledIdentityRInverseProductsEqualDenseProducts) {
    const std::vector<double> thetas = {1.6};
    const std::vector<int> seg = {0, 2, 3};
    const std::vector<double> inv(3, 1.0 / 1.6);
    for (const IGLMMCovarBuilder* b : kScaledIdentities) {
        AkDiagMatrix rInvD(inv), rDotD(std::vector<double>(3, 1.0)), prodD, outD;
        const Dense a = ToDense(rInvD);
        const Dense rd = ToDense(rDotD);
        // The outputs start out default-constructed, so the call has to size them. With theta 1.6
        // each diagonal entry is 1 / 1.6² = 0.390625, and the second-order product below gives 2 /
        // 1.6³, about 0.488.
        ASSERT_TRUE(b->ComputeRinvRdotRinv(seg, thetas, 0, 0, rInvD, rDotD, prodD));
        ExpectNear(Mul(Mul(a, rd), a), prodD, 1e-12);
        ASSERT_TRUE(b->ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, 0, 0, rInvD, {&rDotD}, {&prodD}, outD));
        const Dense p = ToDense(prodD);
        ExpectNear(Add(Mul(Mul(a, rd), p), Mul(Mul(p, rd), a)), outD, 1e-12);
        // A nonzero matrix is passed where the second derivative goes, yet the result must be
        // zero, because the block is linear in theta.
        ASSERT_TRUE(b->ComputeRinvR2ndDerivRinv(seg, thetas, 0, 0, 0, rInvD, rDotD, {&prodD}, outD));
        ExpectNear(Zero(3), outD, 0.0);

        // Plain matrices: a full positive definite R⁻¹ with the identity derivative.
        const Dense aFull = Inverse({{2.0, 0.3, -0.2}, {0.3, 1.5, 0.4}, {-0.2, 0.4, 1.2}});
        // This R-inverse has nothing to do with theta 1.6, so the products can match only if they
        // are computed from the matrices passed in. With an identity derivative they reduce to
        // A·A, and then to A·P + P·A.
        const AkSymMatrix rInvP = ToSym(aFull);
        AkSymMatrix rDotP, prodP, outP;
        ASSERT_TRUE(b->GetFirstDeriv(3, thetas, 0, 0, rDotP));
        ASSERT_TRUE(b->ComputeRinvRdotRinv(seg, thetas, 0, 0, rInvP, rDotP, prodP));
        ExpectNear(Mul(aFull, aFull), prodP, 1e-12);
        ASSERT_TRUE(b->ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, 0, 0, rInvP, {&rDotP}, {&prodP}, outP));
        const Dense pp = ToDense(prodP);
        ExpectNear(Add(Mul(aFull, pp), Mul(pp, aFull)), outP, 1e-12);

        EXPECT_FALSE(b->ComputeRinvRdotRinv(seg, thetas, 0, 1, rInvP, rDotP, outP));
        EXPECT_FALSE(b->ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, 1, 0, rInvP, {&rDotP}, {&prodP}, outP));
    }
}

// The R-side calls of the diagonal structures allocate nothing once their outputs are sized.
TEST(GLMMCovBuildDiagonalTest, PerRecordOperationsReuseTheirOutputs) {
    const std::vector<double> thetas = {0.7, 1.9, 0.4};
    const std::vector<int> seg = {0, 2};
    std::vector<double> diag(3);
    AkDiagMatrix rInv(std::vector<double>{1 / 0.7, 1 / 0.4}), rDot(std::vector<double>{1.0, 0.0});
    AkDiagMatrix prod(2, true), out(2, true);
    // ID uses index 0 of these one-entry lists. DIAG is called with parameter 2 below, so its
    // shortcut must not index them by parameter number.
    const std::vector<IAkSymMatrix*> rDots = {&rDot}, prods = {&prod};
    // The counter is created after every vector and matrix has its final size, so the setup is not
    // counted. Even the first pass must then run without allocating.
    AllocationCounting::ArmedCounter counter;
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_TRUE(gDiag.GetMatrix(3, thetas, 0, diag, 0));
        ASSERT_TRUE(gDiag.GetFirstDeriv(3, thetas, 0, 2, diag, 0));
        ASSERT_TRUE(gDiag.ComputeRinvRdotRinv(seg, thetas, 0, 2, rInv, rDot, prod));
        ASSERT_TRUE(gDiag.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, 2, 2, rInv, rDots, prods, out));
        ASSERT_TRUE(gId.GetMatrix(3, thetas, 1, diag, 0));
        ASSERT_TRUE(gId.ComputeRinvRdotRinv(seg, thetas, 1, 0, rInv, rDot, prod));
        ASSERT_TRUE(gId.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 1, 0, 0, rInv, rDots, prods, out));
        ASSERT_TRUE(gId.ComputeRinvR2ndDerivRinv(seg, thetas, 1, 0, 0, rInv, rDot, prods, out));
    }
    EXPECT_EQ(0, counter.Count());
    // The results are those of the last pass: R⁻¹ Ṙ R⁻¹ of ID, then the zero second term.
    EXPECT_NEAR(1 / (0.7 * 0.7), prod.GetElem(0, 0), 1e-15);
    // The second entry of rDot is 0, so ID's general product gives 0 here; a shortcut that assumed
    // an identity derivative would give 1 / 0.4² = 6.25.
    EXPECT_EQ(0.0, prod.GetElem(1, 1));
    EXPECT_EQ(0.0, out.GetElem(0, 0));
}

}  // namespace glmm_cov_build_diag_test
