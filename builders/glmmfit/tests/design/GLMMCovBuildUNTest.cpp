/*
 * Exercises the builder for an unstructured covariance block, in which each theta is one element
 * of the packed lower triangle. The tests pass it a theta vector, an offset where the block's run
 * starts and an order, then compare the matrix, its derivatives, validity and definiteness codes,
 * descriptors, starting values and R-inverse products with hand-written or dense results. A second
 * concern runs through them: a refused call returns false or -1 and leaves its output as it was,
 * and an output of the right order is reused. Random cases use fixed seeds, so a failing trial can
 * be repeated.
 */
#include "glmmfit/design/GLMMCovBuildUN.h"

#include "ArmedAllocationCounter.h"
#include "CovarBuilderChecks.h"
#include "CovarDense.h"
#include "DisplayCapture.h"
#include "statbase/matrix/AkEigenValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace glmm_cov_build_un_test {


using GLMMCovar_800::GLMMCovBuildUN;
using GLMMCovar_800::GLMMThetaDescriptor;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace covardense;


TEST(GLMMCovBuildUNTest, ParameterCountsAndThetaPositions) {
    const GLMMCovBuildUN un;
    EXPECT_EQ(GLMMConst_800::COVAR_UN, un.GetCovType());
    // An order d has d(d + 1)/2 parameters, for example 10 * 11 / 2 = 55. Orders below 1 are
    // answered with -1 rather than 0.
    const struct { int dim, p; } counts[] = {{-3, -1}, {0, -1}, {1, 1}, {2, 3}, {3, 6}, {10, 55}};
    for (const auto& c : counts) EXPECT_EQ(c.p, un.GetNParams(c.dim)) << "dim " << c.dim;

    // Theta k is element (r, c) of the packed lower triangle row by row.
    const struct { int k, r, c; } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 2, 0}, {4, 2, 1},
                                             {5, 2, 2}, {6, 3, 0}, {9, 3, 3}, {10, 4, 0},
                                             // the last and the first element of a large block
                                             {59999 * 30000 + 59999, 59999, 59999},
                                             {59999 * 30000, 59999, 0}};
    // Row r starts at r(r + 1)/2, so row 59999 starts at 59999 * 30000 = 1799970000. That index
    // still fits a 32-bit int, but 8k + 1, which the closed-form inversion needs, does not, so
    // these two cases catch intermediate overflow and rounding at a row boundary.
    for (const auto& c : cases) {
        // Both start at -1, which is no valid position, so a call that writes nothing fails the
        // checks.
        int r = -1, col = -1;
        GLMMCovBuildUN::GetThetaRowColIndex(c.k, r, col);
        EXPECT_EQ(c.r, r) << "k " << c.k;
        EXPECT_EQ(c.c, col) << "k " << c.k;
    }
    EXPECT_FALSE(un.IsDiagonal());
    // The answer is false even for theta 0, whose derivative is a lone 1 at (0, 0). False
    // therefore does not promise a nonzero element off the diagonal.
    EXPECT_FALSE(un.IsFirstDerivDiagonal(0));
    // Each element is one theta or its mirror image, so the matrix is linear in the thetas and
    // second derivatives vanish.
    EXPECT_TRUE(un.IsSecondDerivZero(3, 5, 2));
}

TEST(GLMMCovBuildUNTest, MatrixIsThePackedTriangleOfTheRun) {
    const GLMMCovBuildUN un;
    // The block's run starts at offset 2 of a longer theta vector.
    const std::vector<double> thetas = {9, 9, 4, -1, 5, 0.5, 2, 6, 9};
    AkSymMatrix out;
    ASSERT_TRUE(un.GetMatrix(3, thetas, 2, out));
    // The tolerance is 0 because elements are copied from the thetas, not computed. The 9s on both
    // sides of the run would show up if the offset were wrong by one.
    ExpectNear({{4, -1, 0.5}, {-1, 5, 2}, {0.5, 2, 6}}, out, 0.0);
    // A matrix of the block's order is reused, not reallocated.
    const double* storage = out.AsVectorConst().data();
    // From offset 3 the six values end exactly at the last element of the vector, the tightest fit
    // that is accepted. The first is -1, so this also shows that filling the matrix does not check
    // the sign of a variance.
    ASSERT_TRUE(un.GetMatrix(3, thetas, 3, out));
    EXPECT_EQ(storage, out.AsVectorConst().data());
    EXPECT_EQ(-1.0, out.GetElem(0, 0));
    // A matrix of another order is resized.
    ASSERT_TRUE(un.GetMatrix(2, thetas, 0, out));
    EXPECT_EQ(2, out.GetNRows());
}

TEST(GLMMCovBuildUNTest, VectorFormsServeOnlyOrderOne) {
    const GLMMCovBuildUN un;
    const std::vector<double> thetas = {7, 3.5};
    // The -9 filler makes each single write visible.
    std::vector<double> diag(3, -9.0);
    // The last argument is the position in the output. The three calls fill it from the back: the
    // value 3.5 at 2, the first derivative 1 at 1, the second derivative 0 at 0.
    ASSERT_TRUE(un.GetMatrix(1, thetas, 1, diag, 2));
    ASSERT_TRUE(un.GetFirstDeriv(1, thetas, 1, 0, diag, 1));
    ASSERT_TRUE(un.GetSecondDeriv(1, thetas, 1, 0, 0, diag, 0));
    EXPECT_EQ((std::vector<double>{0, 1, 3.5}), diag);

    // Each refusal below has to leave the vector as it is here, so arguments must be checked
    // before anything is written.
    const std::vector<double> before = diag;
    EXPECT_FALSE(un.GetMatrix(2, {1, 0, 1}, 0, diag, 0));   // not order 1
    EXPECT_FALSE(un.GetMatrix(1, thetas, 2, diag, 0));      // offset past the vector
    EXPECT_FALSE(un.GetMatrix(1, thetas, 0, diag, 3));      // start past the output
    EXPECT_FALSE(un.GetMatrix(1, thetas, 0, diag, -1));
    // Order 1 has the single theta 0, so index 1 is out of range, here and as the second index of
    // the next call.
    EXPECT_FALSE(un.GetFirstDeriv(1, thetas, 0, 1, diag, 0));
    EXPECT_FALSE(un.GetSecondDeriv(1, thetas, 0, 0, 1, diag, 0));
    EXPECT_EQ(before, diag);
}

TEST(GLMMCovBuildUNTest, ValidityConstrainsOnlyTheVariances) {
    const GLMMCovBuildUN un;
    // Validity asks for a run that fits and for variances that are not negative, not for
    // definiteness: {1, -5, 1} has determinant 1 - 25 = -24 and is still valid. For order 3 the
    // variances sit at positions 0, 2 and 5 of the run.
    const struct { int dim; std::vector<double> thetas; int offset; bool valid; } cases[] = {
        {2, {1, -5, 1}, 0, true},        // a negative covariance
        {2, {0, 0, 0}, 0, true},         // zero variances
        {2, {1, 0, -1e-300}, 0, false},  // a tiny negative variance
        {3, {1, 0, 1, 0, 0, -2}, 0, false},
        {2, {-1, 1, 0, 1}, 1, true},     // the negative value lies before the run
        {2, {1, 0, 1}, 1, false},        // run does not fit
        {2, {1, 0, 1}, -1, false},
        {0, {1}, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, un.IsValidMatrix(c.dim, c.thetas, c.offset)) << "dim " << c.dim << " offset " << c.offset;
}

TEST(GLMMCovBuildUNTest, PositiveDefinitenessCodes) {
    const GLMMCovBuildUN un;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Code 0 means positive definite, 1 not positive definite and 2 not decidable, because there
    // is no block, the run does not fit or a value is not finite. Code 1 covers singular and
    // indefinite blocks alike.
    const struct { int dim; std::vector<double> thetas; int code; } cases[] = {
        {2, {1, 1, 1}, 1},        // singular
        {2, {1, 0, 1}, 0},
        {2, {1, 2, 1}, 1},        // indefinite: the zeroed pivot makes it singular-looking
        {2, {-1, 0, 1}, 1},       // a negative variance is also a zeroed pivot
        {1, {0}, 1},
        // The tolerance applies to the factor's diagonal, a standard deviation: a variance of
        // 1e-13 has the factor 3.2e-7 and counts as positive, 1e-25 (3.2e-13) does not.
        {1, {1e-13}, 0},
        {1, {1e-25}, 1},
        {1, {2}, 0},
        {0, {1}, 2},              // no block
        {2, {1, 0}, 2},           // run does not fit
        {2, {1, nan, 1}, 2},      // not computable
        {2, {1, 0, std::numeric_limits<double>::infinity()}, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(c.code, un.CheckMatrixPdType(c.dim, c.thetas, 0)) << "dim " << c.dim;
}

// On random blocks, positive definite, singular and indefinite, the code is 0 exactly when the
// smallest eigenvalue is clearly positive. Blocks whose smallest eigenvalue lies within 1e-8
// of 0 relative to the largest variance are in the tolerance band and not judged.
TEST(GLMMCovBuildUNTest, PdCodeAgreesWithTheSmallestEigenvalue) {
    const GLMMCovBuildUN un;
    uint64_t state = 20260417;
    int positive = 0, notPositive = 0;
    for (int trial = 0; trial < 1000; ++trial) {
        // Orders cycle through 1 to 5, so each gets 200 of the 1000 trials.
        const int dim = 1 + trial % 5;
        // B B' with B of rank dim or less, then a diagonal shift of either sign.
        const int rank = 1 + static_cast<int>(testsupport::SplitMix64(state) % static_cast<uint64_t>(dim));
        Dense b(static_cast<std::size_t>(dim), std::vector<double>(static_cast<std::size_t>(rank)));
        for (auto& row : b)
            for (double& v : row) v = Uniform(state, -2.0, 2.0);
        // About a third of the trials get no shift. With a rank below the order these blocks are
        // singular and land in the tolerance band, while a nonzero shift pushes the smallest
        // eigenvalue to one side.
        const int kind = static_cast<int>(testsupport::SplitMix64(state) % 3);
        const double shift = kind == 0 ? 0.0 : Uniform(state, -1.0, 1.0);
        std::vector<double> thetas;
        for (int r = 0; r < dim; ++r)
            for (int c = 0; c <= r; ++c) {
                double s = r == c ? shift : 0.0;
                for (int q = 0; q < rank; ++q) s += b[r][q] * b[c][q];
                // Pushing row by row up to the diagonal yields exactly the packed order the
                // builder reads.
                thetas.push_back(s);
            }
        AkSymMatrix block;
        ASSERT_TRUE(un.GetMatrix(dim, thetas, 0, block));
        double largest = 0.0;
        // Absolute values are needed because a negative shift can make a diagonal element
        // negative.
        for (int i = 0; i < dim; ++i) largest = std::max(largest, std::fabs(block.GetElem(i, i)));
        std::vector<double> eigen;
        ReVero_820::AkEigenValues solver(block, 1e-14, 100);
        // The order asked for here has to be ascending, since the code below takes the front
        // element as the smallest eigenvalue.
        ASSERT_EQ(dim, solver.GetSorted(eigen, false));
        const double smallest = eigen.front();
        const int code = un.CheckMatrixPdType(dim, thetas, 0);
        if (smallest > 1e-8 * largest) {
            EXPECT_EQ(0, code) << "trial " << trial << " smallest eigenvalue " << smallest;
            ++positive;
        } else if (smallest < -1e-8 * largest) {
            EXPECT_EQ(1, code) << "trial " << trial << " smallest eigenvalue " << smallest;
            ++notPositive;
        } else {
            // Inside the band 0 and 1 are both acceptable, but the block is finite and fits, so it
            // must still be decidable.
            EXPECT_NE(2, code) << "trial " << trial;
        }
    }
    // Both sides are well represented.
    EXPECT_GT(positive, 250);
    EXPECT_GT(notPositive, 250);
}

TEST(GLMMCovBuildUNTest, FirstDerivativesEqualCentralDifferences) {
    const GLMMCovBuildUN un;
    const int dim = 4;
    uint64_t state = 77;
    std::vector<double> thetas(2);
    for (int k = 0; k < un.GetNParams(dim); ++k) thetas.push_back(Uniform(state, -1.0, 3.0));
    const int offset = 2;
    // The matrix is linear in the thetas, so the central difference has no truncation error. What
    // remains is rounding of about 1e-16 / 1e-4 = 1e-12, well below the 1e-9 allowed.
    const double h = 1e-4;
    AkSymMatrix deriv, plus, minus;
    for (int k = 0; k < un.GetNParams(dim); ++k) {
        ASSERT_TRUE(un.GetFirstDeriv(dim, thetas, offset, k, deriv));
        // A fresh copy for each theta keeps one step from leaking into the next; subtracting 2h
        // from the raised value then gives the lowered one.
        std::vector<double> t = thetas;
        t[static_cast<std::size_t>(offset + k)] += h;
        ASSERT_TRUE(un.GetMatrix(dim, t, offset, plus));
        t[static_cast<std::size_t>(offset + k)] -= 2 * h;
        ASSERT_TRUE(un.GetMatrix(dim, t, offset, minus));
        Dense diff = ToDense(plus);
        for (int i = 0; i < dim; ++i)
            for (int j = 0; j < dim; ++j) diff[i][j] = (diff[i][j] - minus.GetElem(i, j)) / (2 * h);
        ExpectNear(diff, deriv, 1e-9);

        // The form by row and column gives the same matrix.
        int r = 0, c = 0;
        GLMMCovBuildUN::GetThetaRowColIndex(k, r, c);
        AkSymMatrix byPosition;
        ASSERT_TRUE(un.GetFirstDeriv(dim, thetas, offset, r, c, byPosition));
        ExpectNear(ToDense(deriv), byPosition, 0.0);
    }
    // The output starts with order 2 and has to come back as a zero matrix of order 4.
    AkSymMatrix second(2, false);
    ASSERT_TRUE(un.GetSecondDeriv(dim, thetas, offset, 9, 3, second));
    ExpectNear(Zero(4), second, 0.0);

    // An order 4 block has thetas 0 to 9, so 10 is the first index refused. The empty matrix must
    // still have no rows after all five refusals.
    AkSymMatrix untouched;
    EXPECT_FALSE(un.GetFirstDeriv(dim, thetas, offset, 10, untouched));
    EXPECT_FALSE(un.GetFirstDeriv(dim, thetas, offset, -1, untouched));
    EXPECT_FALSE(un.GetFirstDeriv(dim, thetas, offset, 1, 2, untouched));  // above the diagonal
    EXPECT_FALSE(un.GetFirstDeriv(dim, thetas, offset, 4, 0, untouched));  // outside the block
    EXPECT_FALSE(un.GetSecondDeriv(dim, thetas, offset, 0, 10, untouched));
    EXPECT_EQ(0, untouched.GetNRows());
}

TEST(GLMMCovBuildUNTest, RunThatDoesNotFitLeavesTheOutputUnchanged) {
    const GLMMCovBuildUN un;
    const std::vector<double> thetas = {1, 0, 1, 0, 0};  // five values, dim 3 needs six
    AkSymMatrix out(2, false);
    // Three recognisable values fill the packed triangle of order 2. A call that resized or
    // cleared the output before checking the run would lose them.
    out.AsVector() = {7, 8, 9};
    EXPECT_FALSE(un.GetMatrix(3, thetas, 0, out));
    EXPECT_FALSE(un.GetFirstDeriv(3, thetas, 0, 0, out));
    EXPECT_FALSE(un.GetSecondDeriv(3, thetas, 0, 0, 0, out));
    // Offset 3 leaves two values, and order 2 needs three.
    EXPECT_FALSE(un.GetMatrix(2, thetas, 3, out));
    EXPECT_FALSE(un.GetMatrix(2, thetas, -1, out));
    EXPECT_EQ(2, out.GetNRows());
    EXPECT_EQ((std::vector<double>{7, 8, 9}), out.AsVectorConst());
}

TEST(GLMMCovBuildUNTest, DescriptorsFieldByField) {
    const GLMMCovBuildUN un;
    std::vector<GLMMThetaDescriptor> list(2);  // two parameters of an earlier block
    // The new descriptors are appended. The length of the list on entry, 2, becomes the start of
    // the block, so theta indices run from 2 to 7.
    ASSERT_EQ(6, un.GetParamDescriptors(3, list));
    ASSERT_EQ(8u, list.size());
    const bool isVariance[] = {true, false, true, false, false, true};
    for (int k = 0; k < 6; ++k) {
        const GLMMThetaDescriptor& d = list[static_cast<std::size_t>(2 + k)];
        SCOPED_TRACE(k);
        EXPECT_TRUE(d.isRandom);
        EXPECT_EQ(GLMMConst_800::COVAR_UN, d.covType);
        EXPECT_EQ(isVariance[k] ? GLMMConst_800::PARAM_VARIANCE : GLMMConst_800::PARAM_GENERAL, d.paramType);
        // A variance has bound type 0 with minimum 0; a covariance has bound type 3 and the full
        // range of double.
        EXPECT_EQ(isVariance[k] ? 0 : 3, d.boundType);
        EXPECT_EQ(isVariance[k] ? 0.0 : kLowest, d.minValue);
        EXPECT_EQ(kMax, d.maxValue);
        EXPECT_EQ(2 + k, d.thetaIndex);
        EXPECT_EQ(k, d.outputIndex);
        EXPECT_EQ("UN", d.pattern);
        // The pattern index counts from 1, while the output index counts from 0 within the block.
        EXPECT_EQ(k + 1, d.patternIndex);
        EXPECT_FALSE(d.isRowVariance);
        EXPECT_EQ(2, d.blockStartIndex);
        EXPECT_EQ(6, d.nParamsInBlock);
        EXPECT_EQ(3, d.blockSize);
        // Left for the covariance manager.
        EXPECT_EQ(0, d.randomSpecIndex);
        EXPECT_EQ(0, d.groupIndex);
        EXPECT_EQ(-1, d.targetCategory);
    }
    EXPECT_EQ(-1, un.GetParamDescriptors(0, list));
    EXPECT_EQ(8u, list.size());
}

TEST(GLMMCovBuildUNTest, InitialThetasPutTheVarianceOnTheDiagonal) {
    const GLMMCovBuildUN un;
    std::vector<double> thetas = {5};
    // The six values follow the 5 already there, with the variance at run positions 0, 2 and 5.
    ASSERT_EQ(6, un.GetInitThetas(3, 2.0, thetas));
    EXPECT_EQ((std::vector<double>{5, 2, 0, 2, 0, 0, 2}), thetas);
    EXPECT_EQ(-1, un.GetInitThetas(0, 2.0, thetas));
    EXPECT_EQ(-1, un.GetInitThetas(2, -0.5, thetas));
    // A NaN is not less than 0, so a plain sign test would let it through; it has to be refused as
    // well.
    EXPECT_EQ(-1, un.GetInitThetas(2, std::numeric_limits<double>::quiet_NaN(), thetas));
    EXPECT_EQ(7u, thetas.size());
}

TEST(GLMMCovBuildUNTest, ThetaInSegmentWhenBothRowsArePresent) {
    const GLMMCovBuildUN un;
    const std::vector<int> seg = {0, 2};
    // Theta 3 is element (2, 0) and both rows are in the segment. Theta 4 is (2, 1) and drops out
    // because row 1 is absent.
    const struct { int k; bool in; } cases[] = {{0, true}, {1, false}, {2, false}, {3, true},
                                                {4, false}, {5, true}, {6, false}, {9, false}, {-1, false}};
    for (const auto& c : cases) EXPECT_EQ(c.in, un.IsThetaInSegmentMat(seg, c.k)) << "theta " << c.k;
    EXPECT_FALSE(un.IsThetaInSegmentMat({}, 0));
    EXPECT_TRUE(un.IsThetaInSegmentMat({3}, 9));
}

// R⁻¹ products on the segment submatrices of a random positive definite block, against the
// dense products of the same submatrices. Entries are of order 1, so 1e-12 is a few units of
// rounding in sums of a handful of terms.
TEST(GLMMCovBuildUNTest, RInverseProductsEqualDenseProducts) {
    const GLMMCovBuildUN un;
    const int dim = 5;
    const int p = un.GetNParams(dim);
    for (uint64_t seed : {4242u, 99u, 7u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        uint64_t state = seed;
        Dense b(dim, std::vector<double>(dim));
        for (auto& row : b)
            for (double& v : row) v = Uniform(state, -1.0, 1.0);
        std::vector<double> thetas = {0.0};  // the block starts at offset 1
        for (int r = 0; r < dim; ++r)
            for (int c = 0; c <= r; ++c) {
                // Adding 5 to the diagonal keeps every eigenvalue at 5 or more, so the inverses
                // are well conditioned and the tight tolerance holds.
                double s = r == c ? dim : 0.0;
                for (int q = 0; q < dim; ++q) s += b[r][q] * b[c][q];
                thetas.push_back(s);
            }
        AkSymMatrix full;
        ASSERT_TRUE(un.GetMatrix(dim, thetas, 1, full));

        // The segments are the whole block, one with gaps and a single row. Only theta 5, element
        // (2, 2), has a nonzero derivative in the last one.
        for (const std::vector<int>& seg : {std::vector<int>{0, 1, 2, 3, 4}, std::vector<int>{1, 3, 4},
                                            std::vector<int>{2}}) {
            SCOPED_TRACE(::testing::Message() << "segment of " << seg.size());
            AkSymMatrix sub;
            ASSERT_TRUE(full.ExtractSubmatrix(seg, sub));
            const Dense aDense = Inverse(ToDense(sub));
            const AkSymMatrix rInv = ToSym(aDense);
            // Both vectors get their final size here because pointers to their elements are
            // collected below; growing them later would leave those pointers dangling.
            std::vector<AkSymMatrix> rDot(static_cast<std::size_t>(p)), prod(static_cast<std::size_t>(p));
            std::vector<IAkSymMatrix*> rDots, prods;
            for (int k = 0; k < p; ++k) {
                AkSymMatrix d;
                ASSERT_TRUE(un.GetFirstDeriv(dim, thetas, 1, k, d));
                ASSERT_TRUE(d.ExtractSubmatrix(seg, rDot[static_cast<std::size_t>(k)]));
                IAkSymMatrix& out = prod[static_cast<std::size_t>(k)];
                ASSERT_TRUE(un.ComputeRinvRdotRinv(seg, thetas, 1, k, rInv, rDot[static_cast<std::size_t>(k)], out));
                const Dense rd = ToDense(rDot[static_cast<std::size_t>(k)]);
                ExpectNear(Mul(Mul(aDense, rd), aDense), out, 1e-12);
                rDots.push_back(&rDot[static_cast<std::size_t>(k)]);
                prods.push_back(&prod[static_cast<std::size_t>(k)]);
            }
            AkSymMatrix out;
            for (int k = 0; k < p; ++k)
                for (int l = 0; l <= k; ++l) {
                    // The products from the loop above are inputs here, so they must exist for
                    // each theta first. With P = R⁻¹ Ṙ_l R⁻¹ the expected sum is R⁻¹ Ṙ_k P + P Ṙ_k
                    // R⁻¹, which is symmetric and so fits the output type.
                    ASSERT_TRUE(un.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 1, k, l, rInv, rDots, prods, out));
                    const Dense rk = ToDense(rDot[static_cast<std::size_t>(k)]);
                    const Dense pl = ToDense(prod[static_cast<std::size_t>(l)]);
                    ExpectNear(Add(Mul(Mul(aDense, rk), pl), Mul(Mul(pl, rk), aDense)), out, 1e-12);
                }
            AkSymMatrix rDDot(static_cast<int>(seg.size()), true);
            // The output still holds the last product of the loop above, so the zero result has to
            // be written, not assumed.
            ASSERT_TRUE(un.ComputeRinvR2ndDerivRinv(seg, thetas, 1, 3, 1, rInv, rDDot, prods, out));
            ExpectNear(Zero(seg.size()), out, 0.0);

            EXPECT_FALSE(un.ComputeRinvRdotRinv(seg, thetas, 1, -1, rInv, rDot[0], out));
            EXPECT_FALSE(un.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 1, 0, -1, rInv, rDots, prods, out));
            // Here p is the first index past the block, 15 for order 5.
            EXPECT_FALSE(un.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 1, p, 0, rInv, rDots, prods, out));
        }
    }
}

TEST(GLMMCovBuildUNTest, DisplayNamesTheBuilder) {
    const GLMMCovBuildUN un;
    EXPECT_EQ("\n\nGLMMCovar::GLMMCovBuildUN", displaytest::Captured([&] { un.Display(); }));
}



// The operations the per-record passes call allocate nothing once their outputs have the
// block's order.
TEST(GLMMCovBuildUNTest, PerRecordOperationsReuseTheirOutputs) {
    // Each diagonal element exceeds the sum of the other magnitudes in its row, for example 4 > 1
    // + 0.5, so the block is positive definite. The segment takes all three rows.
    covarchecks::ExpectPerRecordPassesAllocateNothing(GLMMCovBuildUN(), 3, {4, 1, 3, 0.5, 0.2, 2}, {0, 1, 2});
}


}  // namespace glmm_cov_build_un_test
