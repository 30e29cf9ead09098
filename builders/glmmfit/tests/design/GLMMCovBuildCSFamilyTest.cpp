/*
 * Checks four covariance block builders against hand-worked numbers, through one builder interface
 * and, for two structures, through the covariance manager. A block's parameters are a run inside a
 * longer theta vector, so a call names the block's order and the offset of the run. In CSH and HF
 * the parameter shared by the rows sits at position 1, between the first row's own parameter and
 * those of the later rows. The first tests cover blocks, derivatives, descriptors and starting
 * values, and later ones feed derivatives and a segment's inverse into the R-inverse products. A
 * refused call is expected to report failure and leave its output as it was.
 */
#include "glmmfit/design/GLMMCovBuildCS.h"
#include "glmmfit/design/GLMMCovBuildCSH.h"
#include "glmmfit/design/GLMMCovBuildCSR.h"
#include "glmmfit/design/GLMMCovBuildHF.h"
#include "glmmfit/design/GLMMCovBuilderFactory.h"
#include "glmmfit/design/GLMMCovarManager.h"

#include "ArmedAllocationCounter.h"
#include "CovarBuilderChecks.h"
#include "CovarDense.h"
#include "DesignFixture.h"
#include "DisplayCapture.h"
#include "statbase/matrix/AkDiagMatrix.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace glmm_cov_build_cs_family_test {


using GLMMCovar_800::GLMMCovBuildCS;
using GLMMCovar_800::GLMMCovBuildCSH;
using GLMMCovar_800::GLMMCovBuildCSR;
using GLMMCovar_800::GLMMCovBuildHF;
using GLMMCovar_800::GLMMThetaDescriptor;
using GLMMCovar_800::IGLMMCovarBuilder;
using ReVero_820::AkDiagMatrix;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace covardense;
using namespace covarchecks;


// One const instance per structure serves every test here, so no test can leave state behind in a
// builder through these names. The addresses also act as identities: the vector-form test compares
// a case's pointer with &gCs to pick out CS.
const GLMMCovBuildCS gCs;
const GLMMCovBuildCSH gCsh;
const GLMMCovBuildCSR gCsr;
const GLMMCovBuildHF gHf;
const IGLMMCovarBuilder* const kAll[] = {&gCs, &gCsh, &gCsr, &gHf};
// The structures whose blocks are linear in their parameters.
const IGLMMCovarBuilder* const kLinear[] = {&gCs, &gHf};
// The structures whose R-inverse products take the derivative they are given.
const IGLMMCovarBuilder* const kGivenDerivative[] = {&gCsh, &gHf, &gCsr};

// Order 1 drops the shared parameter, so p1 is 1 for all four. CS and CSR stay at 2 parameters for
// larger orders, while CSH and HF have one per row plus the shared one: order 5 gives 5 + 1 = 6.
TEST(GLMMCovBuildCSFamilyTest, KindsCountsNamesAndFactory) {
    const struct {
        const IGLMMCovarBuilder* b;
        GLMMConst_800::CovarType type;
        int p1, p2, p5;
        // True only for CS, where parameter 0 is an offset added to the diagonal and its
        // derivative is the identity. In the other three, parameter 0 also enters off-diagonal
        // elements.
        bool firstDerivDiag0;
        const char* name;
    } cases[] = {
        {&gCs, GLMMConst_800::COVAR_CS, 1, 2, 2, true, "\n\nGLMMCovar::GLMMCovBuildCS"},
        {&gCsh, GLMMConst_800::COVAR_CSH, 1, 3, 6, false, "\n\nGLMMCovar::GLMMCovBuildCSH"},
        {&gCsr, GLMMConst_800::COVAR_CSR, 1, 2, 2, false, "\n\nGLMMCovar::GLMMCovBuildCSR"},
        {&gHf, GLMMConst_800::COVAR_HF, 1, 3, 6, false, "\n\nGLMMCovar::GLMMCovBuildHF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.type, c.b->GetCovType());
        // Orders below 1 have no block. The count is then -1 rather than 0, so a caller that sums
        // counts has to test for it first.
        EXPECT_EQ(-1, c.b->GetNParams(-2));
        EXPECT_EQ(-1, c.b->GetNParams(0));
        EXPECT_EQ(c.p1, c.b->GetNParams(1));
        EXPECT_EQ(c.p2, c.b->GetNParams(2));
        EXPECT_EQ(c.p5, c.b->GetNParams(5));
        EXPECT_FALSE(c.b->IsDiagonal());
        EXPECT_EQ(c.firstDerivDiag0, c.b->IsFirstDerivDiagonal(0));
        EXPECT_FALSE(c.b->IsFirstDerivDiagonal(1));
        EXPECT_EQ(c.name, displaytest::Captured([&] { c.b->Display(); }));
        // The factory's result is owned by the unique_ptr and released at the end of each round.
        // Comparing its type with the table ties the enum value to the class that the factory
        // creates for it.
        const std::unique_ptr<IGLMMCovarBuilder> made(GLMMCovar_800::NewCovarBuilder(c.type, 0));
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(c.type, made->GetCovType());
    }
    EXPECT_EQ(-1, gCsh.GetNParams(std::numeric_limits<int>::max()));  // n + 1 would overflow
}

// Blocks of hand-computed examples, each run placed after other thetas.
TEST(GLMMCovBuildCSFamilyTest, BlocksFromTheirThetas) {
    // Offsets are traced from the run's first value. For CS with {7, 1.5, -0.5} at offset 1, the
    // diagonal is 1.5 + (-0.5) = 1 and the rest is -0.5. For CSH with {-9, 2, -0.25, 4} at offset
    // 1, the diagonal is 2² and 4², and the covariance is -0.25 · 2 · 4 = -2. For HF with λ = -1
    // and variances 1, 3, 7, element (0, 1) is (1 + 3)/2 + 1 = 3.
    const struct {
        const IGLMMCovarBuilder* b;
        int dim;
        std::vector<double> thetas;
        int offset;
        Dense block;
    } cases[] = {
        {&gCs, 3, {2, 1}, 0, {{3, 1, 1}, {1, 3, 1}, {1, 1, 3}}},
        {&gCs, 1, {9, 9, 2.5}, 2, {{2.5}}},  // the one parameter at the vector's last position
        {&gCs, 2, {7, 1.5, -0.5}, 1, {{1, -0.5}, {-0.5, 1}}},
        // (σ_0, ρ, σ_1, σ_2) = (1, 0.5, 2, 3)
        {&gCsh, 3, {1, 0.5, 2, 3}, 0, {{1, 1, 1.5}, {1, 4, 3}, {1.5, 3, 9}}},
        {&gCsh, 2, {-9, 2, -0.25, 4}, 1, {{4, -2}, {-2, 16}}},
        {&gCsh, 1, {3}, 0, {{9}}},
        {&gCsr, 3, {2, 0.25}, 0, {{2, 0.5, 0.5}, {0.5, 2, 0.5}, {0.5, 0.5, 2}}},
        {&gCsr, 1, {0, 4}, 1, {{4}}},
        // (v_0, λ, v_1) = (2, 0.5, 4): (2 + 4)/2 - 0.5
        {&gHf, 2, {2, 0.5, 4}, 0, {{2, 2.5}, {2.5, 4}}},
        {&gHf, 3, {5, 1, -1, 3, 7}, 1, {{1, 3, 5}, {3, 3, 6}, {5, 6, 7}}},  // a negative λ
        {&gHf, 1, {6}, 0, {{6}}},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        AkSymMatrix out;
        ASSERT_TRUE(c.b->GetMatrix(c.dim, c.thetas, c.offset, out));
        // A tolerance of zero works because the inputs and results are all exact in binary. New
        // cases with values such as 0.1 would need a small tolerance.
        ExpectNear(c.block, out, 0.0);
        // A matrix of the block's order is overwritten in place.
        const double* storage = out.AsVectorConst().data();
        // The fill keeps the size, so the vector's storage stays where it is. Any element the
        // second call failed to write would still hold -99 and show up in the comparison.
        out.AsVector().assign(out.AsVector().size(), -99.0);
        ASSERT_TRUE(c.b->GetMatrix(c.dim, c.thetas, c.offset, out));
        // An unchanged address shows that the builder wrote into the existing storage instead of
        // replacing it.
        EXPECT_EQ(storage, out.AsVectorConst().data());
        ExpectNear(c.block, out, 0.0);
    }
}

// Order 1 is served in the vector forms by every member; beyond it only CS's offset (whose
// derivative is the identity) and CS's zero second derivatives are.
TEST(GLMMCovBuildCSFamilyTest, VectorForms) {
    // CSH differs from the others because its parameter is a standard deviation: for σ = 1.5 the
    // block is σ² = 2.25, the first derivative 2σ = 3 and the second 2. In the other three the
    // parameter is the single element itself, giving 1.5, 1 and 0.
    const struct { const IGLMMCovarBuilder* b; double block, first, second; } cases[] = {
        {&gCs, 1.5, 1, 0}, {&gCsh, 2.25, 3, 2}, {&gCsr, 1.5, 1, 0}, {&gHf, 1.5, 1, 0}};
    const std::vector<double> thetas = {7, 1.5};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b->GetCovType());
        std::vector<double> diag(3, -9.0);
        // The last argument is the position in the output vector where the diagonal starts. The
        // three calls therefore fill positions 0, 1 and 2 without disturbing each other.
        ASSERT_TRUE(c.b->GetMatrix(1, thetas, 1, diag, 0));
        ASSERT_TRUE(c.b->GetFirstDeriv(1, thetas, 1, 0, diag, 1));
        ASSERT_TRUE(c.b->GetSecondDeriv(1, thetas, 1, 0, 0, diag, 2));
        EXPECT_EQ((std::vector<double>{c.block, c.first, c.second}), diag);

        // The refused calls below share one output, and the comparison at the end of the round
        // proves that none of them wrote a partial result.
        const std::vector<double> before = diag;
        EXPECT_FALSE(c.b->GetMatrix(1, thetas, 2, diag, 0));   // offset past the vector
        EXPECT_FALSE(c.b->GetMatrix(1, thetas, 0, diag, 3));   // start past the output
        EXPECT_FALSE(c.b->GetMatrix(1, thetas, 0, diag, -1));
        // At order 1 only parameter 0 exists, so index 1 is refused in the first derivative and in
        // either place of the second.
        EXPECT_FALSE(c.b->GetFirstDeriv(1, thetas, 0, 1, diag, 0));
        EXPECT_FALSE(c.b->GetSecondDeriv(1, thetas, 0, 0, 1, diag, 0));
        // Four thetas are enough for order 2 in every structure, so these refusals come from the
        // off-diagonal elements, which a vector of diagonal entries can't hold, and not from a run
        // that is too short.
        const std::vector<double> wide = {1, 0.5, 1, 1};
        EXPECT_FALSE(c.b->GetMatrix(2, wide, 0, diag, 0));
        EXPECT_FALSE(c.b->GetFirstDeriv(2, wide, 0, 1, diag, 0));
        // CS is left out because its parameter 0 has a diagonal derivative at every order and its
        // second derivatives are zero, so both calls would succeed.
        if (c.b != &gCs) {
            EXPECT_FALSE(c.b->GetFirstDeriv(2, wide, 0, 0, diag, 0));
            EXPECT_FALSE(c.b->GetSecondDeriv(2, wide, 0, 0, 0, diag, 0));
        }
        EXPECT_EQ(before, diag);
    }

    // The -1 entries mark the positions around the written range. Order 3 from position 1 fills
    // positions 1 to 3 and must leave 0 and 4 alone.
    std::vector<double> diag(5, -1.0);
    ASSERT_TRUE(gCs.GetFirstDeriv(3, {2, 1}, 0, 0, diag, 1));
    EXPECT_EQ((std::vector<double>{-1, 1, 1, 1, -1}), diag);
    // Starting at 2, three zeros reach exactly the last position, 4, which is the largest start
    // that still fits.
    ASSERT_TRUE(gCs.GetSecondDeriv(3, {2, 1}, 0, 1, 0, diag, 2));
    EXPECT_EQ((std::vector<double>{-1, 1, 0, 0, 0}), diag);
    EXPECT_FALSE(gCs.GetFirstDeriv(3, {2, 1}, 0, 0, diag, 3));  // 3 + 3 entries do not fit in 5
    EXPECT_FALSE(gCs.GetSecondDeriv(3, {2, 1}, 0, 2, 0, diag, 0));
    EXPECT_EQ((std::vector<double>{-1, 1, 0, 0, 0}), diag);
}

TEST(GLMMCovBuildCSFamilyTest, ValidityAndPositiveDefiniteness) {
    // A quiet NaN compares false with every bound, so the range checks have to be written in a way
    // that turns it away. The CS case with a NaN covariance expects both an invalid run and code
    // 2.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Validity and the code are separate answers. Validity checks parameter ranges, while the code
    // grades the block: 0 for positive definite, 1 for singular or nearly so, 2 for not positive
    // definite. CS of order 3 with {1, -0.5} has valid parameters, but 1 + 3 · (-0.5) = -0.5 gives
    // code 2. HF differs: its Cholesky test zeroes a bad pivot, so even an indefinite block gets
    // code 1. The pairs 1e-13 and 1e-11 bracket the cutoff below which CS counts a value as zero.
    const struct {
        const IGLMMCovarBuilder* b;
        int dim;
        std::vector<double> thetas;
        bool valid;
        int code;
    } cases[] = {
        // CS: eigenvalues θ0 (n - 1 times) and θ0 + n θ1.
        {&gCs, 3, {2, 1}, true, 0},
        {&gCs, 3, {1, -0.5}, true, 2},     // s = -0.5 although θ1 >= -θ0
        {&gCs, 3, {1.5, -0.5}, true, 1},   // s = 0
        {&gCs, 3, {0, 1}, true, 1},        // zero offset
        {&gCs, 3, {1, -1}, true, 2},
        {&gCs, 3, {1, -1.0000001}, false, 2},
        {&gCs, 2, {-1e-300, 5}, false, 2},
        {&gCs, 1, {1e-13}, true, 1},
        {&gCs, 1, {1e-11}, true, 0},
        {&gCs, 1, {-1}, false, 2},
        {&gCs, 2, {1, nan}, false, 2},
        // CSH: 1 - ρ and 1 + (n - 1) ρ, scaled by the standard deviations.
        {&gCsh, 4, {1, -1.0 / 3.0, 2, 3, 4}, true, 1},
        {&gCsh, 4, {1, -0.4, 2, 3, 4}, true, 2},
        {&gCsh, 4, {1, 1, 2, 3, 4}, true, 1},
        {&gCsh, 4, {1, 0.3, 2, 3, 4}, true, 0},
        {&gCsh, 4, {1, 0.3, 2, 1e-13, 4}, true, 1},
        {&gCsh, 4, {1, 0.3, 2, -1e-13, 4}, false, 2},
        {&gCsh, 3, {1, 1.0000001, 2, 3}, false, 2},
        {&gCsh, 3, {1, -1, 2, 3}, true, 2},
        {&gCsh, 2, {0.5, -1, 2}, true, 1},  // order 2 reaches s = 0 at ρ = -1
        {&gCsh, 1, {0}, true, 1},
        {&gCsh, 1, {0.1}, true, 0},
        // CSR: as CSH with one variance.
        {&gCsr, 4, {2, -1.0 / 3.0}, true, 1},
        {&gCsr, 4, {2, -0.4}, true, 2},
        {&gCsr, 4, {2, 1}, true, 1},
        {&gCsr, 4, {2, 0.9}, true, 0},
        {&gCsr, 4, {1e-13, 0.5}, true, 1},
        {&gCsr, 4, {-1, 0.5}, false, 2},
        {&gCsr, 2, {1, -1.5}, false, 2},
        {&gCsr, 1, {3}, true, 0},
        // HF: the Cholesky test; λ is free.
        {&gHf, 2, {2, 0.5, 4}, true, 0},
        {&gHf, 2, {1, 0, 1}, true, 1},             // all ones: singular
        {&gHf, 2, {1, -1, 1}, true, 1},            // indefinite: a zeroed pivot
        {&gHf, 3, {2, -100, 3, 4}, true, 1},
        {&gHf, 3, {2, 2.5, 3, 4}, true, 0},        // off-diagonal elements 0, 0.5, 1
        {&gHf, 3, {2, 2.5, -3, 4}, false, 1},      // as UN: a negative variance is a zeroed pivot
        {&gHf, 1, {0}, true, 1},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(c.valid, c.b->IsValidMatrix(c.dim, c.thetas, 0));
        EXPECT_EQ(c.code, c.b->CheckMatrixPdType(c.dim, c.thetas, 0));
    }
    // A run that does not fit or a bad order is never valid and never computable.
    for (const IGLMMCovarBuilder* b : kAll) {
        SCOPED_TRACE(b->GetCovType());
        // With offset 1 a single value is left, too few for order 3 in any of the four structures.
        // The code for such a run is 2, the same as for a block that is not positive definite, so
        // the code alone can't tell the two apart.
        EXPECT_FALSE(b->IsValidMatrix(3, {1, 0}, 1));
        EXPECT_FALSE(b->IsValidMatrix(2, {1, 0, 1}, -1));
        EXPECT_FALSE(b->IsValidMatrix(0, {1}, 0));
        EXPECT_EQ(2, b->CheckMatrixPdType(3, {1, 0}, 1));
        EXPECT_EQ(2, b->CheckMatrixPdType(0, {1}, 0));
        // The run is 1, 0, 1. CSH and HF use all three values, CS and CSR only the first two. HF's
        // block is all ones here and thus singular, yet its parameters are still valid.
        EXPECT_TRUE(b->IsValidMatrix(2, {-5, 1, 0, 1}, 1));  // the negative value lies before the run
    }
}

// First derivatives at hand-worked points, every parameter of each block.
TEST(GLMMCovBuildCSFamilyTest, FirstDerivatives) {
    const std::vector<double> cs = {2, 1};
    const std::vector<double> csh = {1, 0.5, 2, 3};  // σ = (1, 2, 3), ρ = 0.5
    const std::vector<double> csr = {2, 0.25};
    const std::vector<double> hf = {5, 1, 3, 7};     // v = (5, 3, 7), λ = 1
    // The index k counts theta positions, not rows: for CSH and HF, k = 0 is row 0, k = 1 the
    // shared parameter and k = 2 row 1. HF's element (i, j) is (v_i + v_j)/2 - λ, hence 0.5 along
    // a row's own row and column and -1 for λ off the diagonal. CSH's ρ derivative is σ_i σ_j, so
    // (1, 2, 3) gives 2, 3 and 6.
    const struct {
        const IGLMMCovarBuilder* b;
        const std::vector<double>* thetas;
        int k;
        Dense deriv;
    } cases[] = {
        {&gCs, &cs, 0, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {&gCs, &cs, 1, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
        // σ_i: 2σ_i at (i, i) and ρ σ_j along row and column i.
        {&gCsh, &csh, 0, {{2, 1, 1.5}, {1, 0, 0}, {1.5, 0, 0}}},
        {&gCsh, &csh, 1, {{0, 2, 3}, {2, 0, 6}, {3, 6, 0}}},
        {&gCsh, &csh, 2, {{0, 0.5, 0}, {0.5, 4, 1.5}, {0, 1.5, 0}}},
        {&gCsh, &csh, 3, {{0, 0, 0.5}, {0, 0, 1}, {0.5, 1, 6}}},
        {&gCsr, &csr, 0, {{1, 0.25, 0.25}, {0.25, 1, 0.25}, {0.25, 0.25, 1}}},
        {&gCsr, &csr, 1, {{0, 2, 2}, {2, 0, 2}, {2, 2, 0}}},
        {&gHf, &hf, 0, {{1, 0.5, 0.5}, {0.5, 0, 0}, {0.5, 0, 0}}},
        {&gHf, &hf, 1, {{0, -1, -1}, {-1, 0, -1}, {-1, -1, 0}}},
        {&gHf, &hf, 2, {{0, 0.5, 0}, {0.5, 1, 0.5}, {0, 0.5, 0}}},
        {&gHf, &hf, 3, {{0, 0, 0.5}, {0, 0, 0.5}, {0.5, 0.5, 1}}},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        // A symmetric matrix of order 3 stores 3 · 4 / 2 = 6 elements, the size used for the fill
        // below. Many derivatives are mostly zeros, so a builder that wrote only the nonzero
        // elements would leave 42 behind.
        AkSymMatrix out(3, false);
        out.AsVector().assign(6, 42.0);  // stale contents are cleared
        ASSERT_TRUE(c.b->GetFirstDeriv(3, *c.thetas, 0, c.k, out));
        ExpectNear(c.deriv, out, 1e-15);
        // A default matrix has no rows, so a row count still at 0 after the refusals shows that
        // the output wasn't even resized.
        AkSymMatrix untouched;
        EXPECT_FALSE(c.b->GetFirstDeriv(3, *c.thetas, 0, c.b->GetNParams(3), untouched));
        EXPECT_FALSE(c.b->GetFirstDeriv(3, *c.thetas, 0, -1, untouched));
        // Moving the offset by one leaves the run one value short. It is refused even for CS's
        // offset, whose derivative does not depend on any theta value.
        EXPECT_FALSE(c.b->GetFirstDeriv(3, *c.thetas, 1, 0, untouched));
        EXPECT_EQ(0, untouched.GetNRows());
    }
    // Order 1: the one parameter only.
    AkSymMatrix out;
    ASSERT_TRUE(gCsh.GetFirstDeriv(1, {1.5}, 0, 0, out));
    ExpectNear({{3}}, out, 0.0);
    // The vector holds a second value, but order 1 has one parameter, so the order and not the
    // vector's length limits the index.
    EXPECT_FALSE(gCs.GetFirstDeriv(1, {1.5, 2}, 0, 1, out));
}

TEST(GLMMCovBuildCSFamilyTest, SecondDerivativesAndTheirZeroTables) {
    const std::vector<double> csh = {1, 0.5, 2, 3};
    // The pairs appear in both orders because the result must not depend on which index comes
    // first. For ρ with σ_2, the element (2, j) of the block is ρ σ_2 σ_j, which leaves σ_j: 1 and
    // 2 along row 2. The pair (1, 1) is zero because ρ enters linearly.
    const struct { int k, l; Dense deriv; } cshCases[] = {
        {0, 0, {{2, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {3, 3, {{0, 0, 0}, {0, 0, 0}, {0, 0, 2}}},
        {3, 0, {{0, 0, 0.5}, {0, 0, 0}, {0.5, 0, 0}}},   // σ_2 and σ_0: ρ at (2, 0)
        {0, 3, {{0, 0, 0.5}, {0, 0, 0}, {0.5, 0, 0}}},
        {1, 3, {{0, 0, 1}, {0, 0, 2}, {1, 2, 0}}},       // ρ and σ_2: σ_j along row 2
        {3, 1, {{0, 0, 1}, {0, 0, 2}, {1, 2, 0}}},
        {2, 1, {{0, 1, 0}, {1, 0, 3}, {0, 3, 0}}},
        {1, 1, Zero(3)},
    };
    for (const auto& c : cshCases) {
        SCOPED_TRACE(::testing::Message() << "CSH " << c.k << ", " << c.l);
        AkSymMatrix out;
        ASSERT_TRUE(gCsh.GetSecondDeriv(3, csh, 0, c.k, c.l, out));
        ExpectNear(c.deriv, out, 0.0);
    }
    AkSymMatrix out;
    // CSR's covariance is the product of variance and ρ, so the mixed derivative is 1 at each
    // off-diagonal element, whatever the thetas are.
    ASSERT_TRUE(gCsr.GetSecondDeriv(3, {2, 0.25}, 0, 1, 0, out));
    ExpectNear({{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}, out, 0.0);
    ASSERT_TRUE(gCsr.GetSecondDeriv(3, {2, 0.25}, 0, 0, 1, out));
    ExpectNear({{0, 1, 1}, {1, 0, 1}, {1, 1, 0}}, out, 0.0);
    // CSR is linear in each parameter taken alone, so both pure second derivatives vanish. The
    // matrix still holds the ones of the mixed derivative, which the call has to clear.
    for (const auto& kl : {std::pair<int, int>{0, 0}, {1, 1}}) {
        ASSERT_TRUE(gCsr.GetSecondDeriv(3, {2, 0.25}, 0, kl.first, kl.second, out));
        ExpectNear(Zero(3), out, 0.0);
    }
    // CS needs only two of the four thetas passed here; a vector longer than the run is accepted.
    for (const IGLMMCovarBuilder* b : kLinear) {
        ASSERT_TRUE(b->GetSecondDeriv(3, {5, 1, 3, 7}, 0, 1, 0, out));
        ExpectNear(Zero(3), out, 0.0);
    }
    for (const IGLMMCovarBuilder* b : kAll) {
        AkSymMatrix untouched;
        // The second index is one past the last parameter, so each of the two indexes needs its
        // own range check.
        EXPECT_FALSE(b->GetSecondDeriv(3, {5, 1, 3, 7}, 0, 0, b->GetNParams(3), untouched));
        EXPECT_FALSE(b->GetSecondDeriv(3, {5, 1, 3, 7}, 0, -1, 0, untouched));
        EXPECT_EQ(0, untouched.GetNRows());
    }

    // Which pairs the accumulator may skip.
    const struct { const IGLMMCovarBuilder* b; int dim, k, l; bool zero; } zeros[] = {
        {&gCs, 3, 1, 1, true},   {&gCs, 1, 0, 0, true},   {&gHf, 3, 1, 0, true},   {&gHf, 1, 0, 0, true},
        {&gCsr, 1, 0, 0, true},  {&gCsr, 3, 0, 0, true},  {&gCsr, 3, 1, 1, true},  {&gCsr, 3, 1, 0, false},
        {&gCsr, 2, 0, 1, false}, {&gCsh, 1, 0, 0, false}, {&gCsh, 3, 1, 1, true},  {&gCsh, 3, 0, 0, false},
        {&gCsh, 3, 1, 0, false}, {&gCsh, 3, 3, 2, false}, {&gCsh, 2, 2, 1, false},
    };
    // The answer depends on the order as well as the pair. CSH at order 1 still has the second
    // derivative 2 for σ², so it may not be skipped, while CSR at order 1 is linear and may. An
    // entry wrongly reported as zero would drop a term that GetSecondDeriv computes as nonzero.
    for (const auto& z : zeros)
        EXPECT_EQ(z.zero, z.b->IsSecondDerivZero(z.dim, z.k, z.l))
            << z.b->GetCovType() << " dim " << z.dim << " (" << z.k << ", " << z.l << ")";
}

TEST(GLMMCovBuildCSFamilyTest, DescriptorsFieldByField) {
    using C = GLMMConst_800::CovarParamType;
    const C var = GLMMConst_800::PARAM_VARIANCE, corr = GLMMConst_800::PARAM_CORRELATION,
            gen = GLMMConst_800::PARAM_GENERAL;
    // Rows are listed in theta order, and the field before the label is the output number, which
    // can differ from the position. A shared parameter has -1 and false in the last two fields.
    // Parameters that belong to a row carry a running number there, which starts at 0 for CSH and
    // at 1 for HF.
    const struct { const IGLMMCovarBuilder* b; int dim; std::vector<ExpectedDescriptor> rows; } cases[] = {
        {&gCs, 3, {{var, 0, 0, kMax, 0, "CSDiagonalOffset", -1, false},
                   {gen, 2, kLowest, kMax, 1, "CSCovariance", -1, false}}},
        {&gCs, 1, {{var, 0, 0, kMax, 0, "CSDiagonalOffset", -1, false}}},
        // The correlation is numbered after the three standard deviations, inside 0 .. p - 1.
        {&gCsh, 3, {{var, 0, 0, kMax, 0, "Var", 0, true},
                    {corr, 1, -1, 1, 3, "CSHRho", -1, false},
                    {var, 0, 0, kMax, 1, "Var", 1, true},
                    {var, 0, 0, kMax, 2, "Var", 2, true}}},
        {&gCsh, 1, {{var, 0, 0, kMax, 0, "Var", 0, true}}},
        {&gCsr, 4, {{var, 0, 0, kMax, 0, "CSRDiagonal", -1, false},
                    {corr, 1, -1, 1, 1, "CSRRho", -1, false}}},
        {&gCsr, 1, {{var, 0, 0, kMax, 0, "CSRDiagonal", -1, false}}},
        {&gHf, 3, {{var, 0, 0, kMax, 0, "Var", 1, true},
                   {gen, 3, 0, kMax, 3, "HFLambda", -1, false},
                   {var, 0, 0, kMax, 1, "Var", 2, true},
                   {var, 0, 0, kMax, 2, "Var", 3, true}}},
        {&gHf, 1, {{var, 0, 0, kMax, 0, "Var", 1, true}}},
    };
    for (const auto& c : cases)
        ExpectDescriptors(*c.b, c.dim, 2, c.rows);
}

// The output documents keep a block's labels at 0 .. p - 1: every structure's output numbers
// must be a permutation of them, for every order.
TEST(GLMMCovBuildCSFamilyTest, OutputNumbersArePermutationsOfTheBlockPositions) {
    for (const IGLMMCovarBuilder* b : kAll) {
        for (int dim = 1; dim <= 6; ++dim) {
            SCOPED_TRACE(::testing::Message() << "type " << b->GetCovType() << " dim " << dim);
            std::vector<GLMMThetaDescriptor> list;
            const int p = b->GetParamDescriptors(dim, list);
            ASSERT_EQ(b->GetNParams(dim), p);
            // Counting hits per output number detects both duplicates and gaps: p descriptors that
            // each hit a different slot in 0 .. p - 1 leave exactly one hit everywhere. For CSH of
            // order 3 the numbers arrive as 0, 3, 1, 2.
            std::vector<int> seen(static_cast<std::size_t>(p), 0);
            for (const GLMMThetaDescriptor& d : list) {
                // These have to be ASSERTs, since the value is used as an index into the counts
                // straight afterwards.
                ASSERT_GE(d.outputIndex, 0);
                ASSERT_LT(d.outputIndex, p);
                ++seen[static_cast<std::size_t>(d.outputIndex)];
            }
            EXPECT_EQ(std::vector<int>(static_cast<std::size_t>(p), 1), seen);
        }
        // The list starts with one element so that a refused order which cleared or extended it
        // would be noticed.
        std::vector<GLMMThetaDescriptor> list(1);
        EXPECT_EQ(-1, b->GetParamDescriptors(0, list));
        EXPECT_EQ(1u, list.size());
    }
}

TEST(GLMMCovBuildCSFamilyTest, InitialThetasZeroTheSharedParameter) {
    // Every parameter that belongs to the diagonal gets the passed value unchanged, in CSH too,
    // where the parameters are standard deviations. Order 1 has no shared parameter and so no
    // zero.
    const struct { const IGLMMCovarBuilder* b; int dim; std::vector<double> appended; } cases[] = {
        {&gCs, 3, {2.5, 0}},          {&gCs, 1, {2.5}},
        {&gCsh, 3, {2.5, 0, 2.5, 2.5}}, {&gCsh, 1, {2.5}},
        {&gCsr, 4, {2.5, 0}},         {&gCsr, 1, {2.5}},
        {&gHf, 2, {2.5, 0, 2.5}},     {&gHf, 1, {2.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.b->GetCovType() << " dim " << c.dim);
        // The leading 7 stands for parameters of an earlier block: values are appended after it,
        // and the return value counts only the appended ones.
        std::vector<double> thetas = {7};
        ASSERT_EQ(static_cast<int>(c.appended.size()), c.b->GetInitThetas(c.dim, 2.5, thetas));
        std::vector<double> expected = {7};
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(expected, thetas);
    }
    for (const IGLMMCovarBuilder* b : kAll) {
        std::vector<double> thetas = {7};
        // Order 0, a negative value and NaN each return -1 with nothing appended, so a caller can
        // rely on the vector after a failure.
        EXPECT_EQ(-1, b->GetInitThetas(0, 2.5, thetas));
        EXPECT_EQ(-1, b->GetInitThetas(3, -0.5, thetas));
        EXPECT_EQ(-1, b->GetInitThetas(3, std::numeric_limits<double>::quiet_NaN(), thetas));
        EXPECT_EQ(std::vector<double>{7}, thetas);
    }
}

TEST(GLMMCovBuildCSFamilyTest, ThetaInSegment) {
    // A segment lists row numbers, and in CSH and HF row r > 0 owns theta r + 1. Row 2 alone
    // therefore involves theta 3, and rows 0 and 3 involve thetas 0 and 4 plus the shared theta 1.
    const std::vector<int> one = {2}, two = {0, 3}, none;
    const struct { const IGLMMCovarBuilder* b; const std::vector<int>* seg; int k; bool in; } cases[] = {
        // CS: both parameters enter every element.
        {&gCs, &one, 0, true}, {&gCs, &one, 1, true}, {&gCs, &two, 1, true}, {&gCs, &one, 2, false},
        // CSR: ρ needs a pair of rows.
        {&gCsr, &one, 0, true}, {&gCsr, &one, 1, false}, {&gCsr, &two, 1, true}, {&gCsr, &two, 2, false},
        // CSH and HF: the shared parameter needs a pair, a row's own parameter its row.
        {&gCsh, &one, 1, false}, {&gCsh, &one, 3, true}, {&gCsh, &one, 0, false}, {&gCsh, &one, 2, false},
        {&gCsh, &two, 1, true},  {&gCsh, &two, 0, true}, {&gCsh, &two, 4, true},  {&gCsh, &two, 3, false},
        {&gCsh, &two, 2, false}, {&gCsh, &two, 5, false},
        {&gHf, &one, 1, false},  {&gHf, &one, 3, true},  {&gHf, &two, 1, true},   {&gHf, &two, 4, true},
        {&gHf, &two, 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.in, c.b->IsThetaInSegmentMat(*c.seg, c.k))
            << "type " << c.b->GetCovType() << " segment of " << c.seg->size() << " k " << c.k;
    for (const IGLMMCovarBuilder* b : kAll) {
        // An empty segment contains no elements, so no parameter enters it, not even CS's offset.
        EXPECT_FALSE(b->IsThetaInSegmentMat(none, 0));
        EXPECT_FALSE(b->IsThetaInSegmentMat(two, -1));
    }
}

// The derivatives and the inverse of a CS block on a segment, as the accumulated statistics
// hand them over: the offset's derivative in its diagonal form.
struct CsSegmentProducts {
    // The test vectors of matrix pointers refer to these members directly, so the object has to
    // outlive them. The dense copies are the independent reference from which the expected
    // products are multiplied out.
    AkSymMatrix rInv;
    AkDiagMatrix rDot0;
    AkSymMatrix rDot1;
    Dense a, d0, d1;

    // The rows are taken from the block first and the inverse afterwards. Taking rows from the
    // inverse of the whole block would give different numbers. Segment entries must be below 5,
    // the order built here. Checks are EXPECT because ASSERT returns from its function, which a
    // constructor doesn't allow.
    CsSegmentProducts(const std::vector<double>& thetas, const std::vector<int>& seg) {
        AkSymMatrix full, sub;
        EXPECT_TRUE(gCs.GetMatrix(5, thetas, 0, full));
        EXPECT_TRUE(full.ExtractSubmatrix(seg, sub));
        a = Inverse(ToDense(sub));
        rInv = ToSym(a);
        // The offset's derivative is the identity on any segment.
        rDot0.SetNRows(static_cast<int>(seg.size()), true);
        rDot0.AsVector().assign(seg.size(), 1.0);
        AkSymMatrix fullDot1;
        EXPECT_TRUE(gCs.GetFirstDeriv(5, thetas, 0, 1, fullDot1));
        EXPECT_TRUE(fullDot1.ExtractSubmatrix(seg, rDot1));
        d0 = ToDense(rDot0);
        d1 = ToDense(rDot1);
    }
};

// CS works its common covariance's products from v = R⁻¹ 1 rather than from the derivative it
// is given; the results must still be R⁻¹ Ṙ R⁻¹ and the symmetrized triple products. Entries
// are of order 1, so 1e-12 is a few units of rounding.
TEST(GLMMCovBuildCSFamilyTest, CompoundSymmetryRankOneProducts) {
    const std::vector<double> thetas = {1.3, 0.4};
    // The three segments cover the whole block, a pair of rows that are not adjacent, and the
    // smallest case of one row, where both derivatives shrink to the single element 1.
    for (const std::vector<int>& seg : {std::vector<int>{0, 1, 2, 3, 4}, std::vector<int>{1, 4}, std::vector<int>{3}}) {
        SCOPED_TRACE(::testing::Message() << "segment of " << seg.size());
        CsSegmentProducts s(thetas, seg);
        AkSymMatrix p0, p1;
        ASSERT_TRUE(gCs.ComputeRinvRdotRinv(seg, thetas, 0, 0, s.rInv, s.rDot0, p0));
        ExpectNear(Mul(Mul(s.a, s.d0), s.a), p0, 1e-12);
        // The common covariance's product does not read the derivative's contents.
        AkSymMatrix garbage(static_cast<int>(seg.size()), true);
        // The true derivative is all ones, so a diagonal shifted by -7 would change the result
        // visibly if it were multiplied in. Its order still has to match the inverse.
        garbage.AddToDiagonal(-7.0);
        ASSERT_TRUE(gCs.ComputeRinvRdotRinv(seg, thetas, 0, 1, s.rInv, garbage, p1));
        ExpectNear(Mul(Mul(s.a, s.d1), s.a), p1, 1e-12);

        // Both vectors are indexed by parameter and must stay in step. They hold plain pointers of
        // the interface type, which lets the diagonal derivative stand beside a full one.
        const std::vector<IAkSymMatrix*> rDots = {&s.rDot0, &s.rDot1}, prods = {&p0, &p1};
        const Dense dp0 = ToDense(p0), dp1 = ToDense(p1);
        const Dense* dDot[] = {&s.d0, &s.d1};
        const Dense* dProd[] = {&dp0, &dp1};
        for (int k = 0; k < 2; ++k)
            for (int l = 0; l < 2; ++l) {
                SCOPED_TRACE(::testing::Message() << "(" << k << ", " << l << ")");
                AkSymMatrix out;
                // The triple product reuses the finished product of parameter l, so p0 and p1 must
                // be filled first. Expected is A Ṙ_k P_l plus its transpose P_l Ṙ_k A, with A for
                // the inverse; the sum is symmetric and fits the packed output.
                ASSERT_TRUE(gCs.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, k, l, s.rInv, rDots, prods, out));
                ExpectNear(Add(Mul(Mul(s.a, *dDot[k]), *dProd[l]), Mul(Mul(*dProd[l], *dDot[k]), s.a)), out, 1e-12);
            }
        AkSymMatrix out;
        // CS is linear in its parameters, so the result is exactly zero even though a nonzero
        // matrix is passed as the second derivative.
        ASSERT_TRUE(gCs.ComputeRinvR2ndDerivRinv(seg, thetas, 0, 1, 0, s.rInv, garbage, prods, out));
        ExpectNear(Zero(seg.size()), out, 0.0);

        AkSymMatrix untouched;
        EXPECT_FALSE(gCs.ComputeRinvRdotRinv(seg, thetas, 0, 2, s.rInv, s.rDot1, untouched));
        EXPECT_FALSE(gCs.ComputeRinvRdotRinv(seg, thetas, 0, -1, s.rInv, s.rDot1, untouched));
        EXPECT_FALSE(gCs.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, 2, 0, s.rInv, rDots, prods, untouched));
        EXPECT_FALSE(gCs.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, 1, -1, s.rInv, rDots, prods, untouched));
        EXPECT_FALSE(gCs.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, 1, 2, s.rInv, rDots, prods, untouched));
        EXPECT_EQ(0, untouched.GetNRows());
    }
    // A derivative of another order than the inverse, or a diagonal target, is refused.
    CsSegmentProducts s(thetas, {0, 2, 4});
    AkSymMatrix wrongOrder(2, true), out;
    // The order is checked although this product ignores the derivative's contents.
    EXPECT_FALSE(gCs.ComputeRinvRdotRinv({0, 2, 4}, thetas, 0, 1, s.rInv, wrongOrder, out));
    // The product of the common covariance is full, so a diagonal matrix has no room for it.
    AkDiagMatrix diagOut;
    EXPECT_FALSE(gCs.ComputeRinvRdotRinv({0, 2, 4}, thetas, 0, 1, s.rInv, s.rDot1, diagOut));
}

// CSH, CSR and HF take the derivative they are given; CSR leaves every product at zero while
// its variance is below 1e-7.
TEST(GLMMCovBuildCSFamilyTest, ProductsOfTheGivenDerivatives) {
    // Neither matrix comes from a covariance structure. Small integers keep the reference products
    // exact and show that these builders simply multiply what they are given.
    const Dense a = {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}};
    const Dense d = {{0, 1, 3}, {1, 2, 0}, {3, 0, -1}};
    AkSymMatrix rInv = ToSym(a), rDot = ToSym(d);
    const Dense expected = Mul(Mul(a, d), a);
    AkSymMatrix p0, p1;
    for (const IGLMMCovarBuilder* b : kGivenDerivative) {
        SCOPED_TRACE(b->GetCovType());
        // At offset 1 the CSR variance is exactly 1e-7. The cutoff applies only below that value,
        // so CSR must still compute real products here.
        const std::vector<double> thetas = {9, 1e-7, 0.2, 1, 1};
        const std::vector<int> seg = {0, 1, 2};
        AkSymMatrix out;
        ASSERT_TRUE(b->ComputeRinvRdotRinv(seg, thetas, 1, 1, rInv, rDot, out));
        ExpectNear(expected, out, 1e-13);
        // The list of finished products is empty, so for these structures the second-derivative
        // product has to work without it.
        ASSERT_TRUE(b->ComputeRinvR2ndDerivRinv(seg, thetas, 1, 1, 0, rInv, rDot, {}, out));
        ExpectNear(expected, out, 1e-13);
        p0 = out;
        // This second product differs from p0 on purpose: with k = 0 and l = 1, a builder that
        // picked the wrong entry would give a different sum.
        p1 = ToSym(Mul(Mul(a, a), a));
        const std::vector<IAkSymMatrix*> rDots = {&rDot, &rDot}, prods = {&p0, &p1};
        ASSERT_TRUE(b->ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 1, 0, 1, rInv, rDots, prods, out));
        const Dense dp1 = ToDense(p1);
        ExpectNear(Add(Mul(Mul(a, d), dp1), Mul(Mul(dp1, d), a)), out, 1e-12);

        AkSymMatrix untouched, small(2, true);
        EXPECT_FALSE(b->ComputeRinvRdotRinv(seg, thetas, 1, 0, rInv, small, untouched));
        EXPECT_FALSE(b->ComputeRinvR2ndDerivRinv(seg, thetas, 1, 0, 0, rInv, small, {}, untouched));
        EXPECT_FALSE(b->ComputeRinvRdotRinv(seg, thetas, 1, -1, rInv, rDot, untouched));
        EXPECT_FALSE(b->ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 1, -1, 0, rInv, rDots, prods, untouched));
        EXPECT_FALSE(b->ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 1, 0, -1, rInv, rDots, prods, untouched));
        EXPECT_EQ(0, untouched.GetNRows());
    }

    // σ² = 5e-8: zero matrices of R⁻¹'s order, whatever the operands.
    const std::vector<double> tiny = {5e-8, 0.3};
    const std::vector<IAkSymMatrix*> rDots = {&rDot, &rDot}, prods = {&p0, &p1};
    // The output begins with order 1 and a stale value, so the zero result also has to resize it
    // to the order of the inverse, 3. The later fills of six values check that a matrix of the
    // right order is cleared.
    AkSymMatrix out(1, false);
    out.AsVector() = {5.0};
    ASSERT_TRUE(gCsr.ComputeRinvRdotRinv({0, 1, 2}, tiny, 0, 0, rInv, rDot, out));
    ExpectNear(Zero(3), out, 0.0);
    out.AsVector().assign(6, 5.0);
    ASSERT_TRUE(gCsr.ComputeRinvRdot1RinvRdot2Rinv({0, 1, 2}, tiny, 0, 1, 1, rInv, rDots, prods, out));
    ExpectNear(Zero(3), out, 0.0);
    out.AsVector().assign(6, 5.0);
    ASSERT_TRUE(gCsr.ComputeRinvR2ndDerivRinv({0, 1, 2}, tiny, 0, 1, 0, rInv, rDot, prods, out));
    ExpectNear(Zero(3), out, 0.0);
    // The variance must be readable.
    AkSymMatrix untouched;
    // CSR reads its variance before deciding between zeros and products, so an offset outside the
    // vector must fail rather than count as a small variance.
    EXPECT_FALSE(gCsr.ComputeRinvRdotRinv({0, 1, 2}, tiny, 2, 0, rInv, rDot, untouched));
    EXPECT_FALSE(gCsr.ComputeRinvRdotRinv({0, 1, 2}, tiny, -1, 0, rInv, rDot, untouched));
    EXPECT_EQ(0, untouched.GetNRows());
}

// The per-record operations allocate nothing once their outputs and the work vectors have the
// segment's order.
TEST(GLMMCovBuildCSFamilyTest, PerRecordOperationsReuseTheirOutputs) {
    const std::vector<double> thetas = {1.3, 0.4};
    // Six values are what CSH and HF need at order 5; CS and CSR use the first two.
    const std::vector<double> wide = {1, 0.2, 2, 3, 4, 5};
    const std::vector<int> seg = {0, 1, 2, 3, 4};
    CsSegmentProducts s(thetas, seg);
    // The outputs live outside the lambda so that their storage survives from one pass to the
    // next. Declared inside, they would allocate in every pass.
    AkSymMatrix block, deriv, p0, p1, out;
    const std::vector<IAkSymMatrix*> rDots = {&s.rDot0, &s.rDot1}, prods = {&p0, &p1};
    // An ASSERT that fails in here leaves only the lambda, not the test. The lambda returns void,
    // as ASSERT requires.
    const auto pass = [&] {
        for (const IGLMMCovarBuilder* b : kAll) {
            ASSERT_TRUE(b->GetMatrix(5, wide, 0, block));
            for (int k = 0; k < b->GetNParams(5); ++k) ASSERT_TRUE(b->GetFirstDeriv(5, wide, 0, k, deriv));
            ASSERT_TRUE(b->GetSecondDeriv(5, wide, 0, 1, 0, deriv));
        }
        // These two calls fill p0 and p1, which the triple products below read through prods.
        ASSERT_TRUE(gCs.ComputeRinvRdotRinv(seg, thetas, 0, 0, s.rInv, s.rDot0, p0));
        ASSERT_TRUE(gCs.ComputeRinvRdotRinv(seg, thetas, 0, 1, s.rInv, s.rDot1, p1));
        for (int k = 0; k < 2; ++k)
            for (int l = 0; l < 2; ++l)
                ASSERT_TRUE(gCs.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, k, l, s.rInv, rDots, prods, out));
        ASSERT_TRUE(gCsr.ComputeRinvRdotRinv(seg, thetas, 0, 1, s.rInv, s.rDot1, out));
        ASSERT_TRUE(gCsr.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, 1, 1, s.rInv, rDots, prods, out));
        ASSERT_TRUE(gHf.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, 1, 1, s.rInv, rDots, prods, out));
    };
    // The first pass gives the outputs their size and is allowed to allocate. Only then is the
    // counter armed, so the three repeats are what is measured.
    pass();
    AllocationCounting::ArmedCounter counter;
    for (int i = 0; i < 3; ++i) pass();
    EXPECT_EQ(0, counter.Count());
}

// Through the covariance manager: a CS residual block hands over its offset's derivative in the
// diagonal form, and the R-inverse products accept it.
TEST(GLMMCovBuildCSFamilyTest, CompoundSymmetryResidualThroughTheManager) {
    ThreeLevelBlock block(GLMMConst_800::COVAR_CS);
    ASSERT_TRUE(block.b.status.IsOK());
    std::vector<double>& thetas = block.thetas;
    GLMMCovar_800::GLMMCovarManager& m = block.Manager();
    ASSERT_TRUE(m.GetStatus().IsOK());
    ASSERT_EQ(2, m.GetNTheta());
    EXPECT_FALSE(m.IsRDiagonal());
    EXPECT_TRUE(m.Is1stDerivRDiagonal(0));
    EXPECT_FALSE(m.Is1stDerivRDiagonal(1));
    // The manager's calls below take no thetas; they see these values through the fixture's
    // vector, which the reference names. The diagonal becomes 2 + 0.5 = 2.5.
    thetas = {2, 0.5};
    const std::vector<int> segment = {0, 2};
    AkSymMatrix r;
    ASSERT_TRUE(m.GetRBlock(segment, 0, r));
    ExpectNear({{2.5, 0.5}, {0.5, 2.5}}, r, 0.0);
    const Dense a = Inverse(ToDense(r));
    AkSymMatrix rInv = ToSym(a);

    AkDiagMatrix dot0;
    // A diagonal target is accepted for theta 0 because its derivative is diagonal; theta 1 has
    // ones off the diagonal and needs the full form.
    ASSERT_TRUE(m.GetRThetaFirstDeriv(segment, 0, 0, dot0));
    EXPECT_EQ((std::vector<double>{1, 1}), dot0.AsVector());
    AkSymMatrix dot1;
    ASSERT_TRUE(m.GetRThetaFirstDeriv(segment, 0, 1, dot1));
    ExpectNear({{1, 1}, {1, 1}}, dot1, 0.0);

    AkSymMatrix p0, p1, out;
    ASSERT_TRUE(m.GetRinvRdotRinv(segment, 0, 0, rInv, dot0, p0));
    // The derivative is the identity here, so R⁻¹ Ṙ R⁻¹ reduces to the square of the inverse.
    ExpectNear(Mul(a, a), p0, 1e-14);
    ASSERT_TRUE(m.GetRinvRdotRinv(segment, 0, 1, rInv, dot1, p1));
    const Dense j = {{1, 1}, {1, 1}};
    ExpectNear(Mul(Mul(a, j), a), p1, 1e-14);
    const std::vector<IAkSymMatrix*> rDots = {&dot0, &dot1}, prods = {&p0, &p1};
    // Both earlier products have to be in place, since prods points at them. With the identity as
    // derivative the sum is A P0 + P0 A; the next call puts the matrix of ones between the
    // factors.
    ASSERT_TRUE(m.GetRinvRdot1RinvRdot2Rinv(segment, 0, 0, 0, rInv, rDots, prods, out));
    ExpectNear(Add(Mul(a, ToDense(p0)), Mul(ToDense(p0), a)), out, 1e-14);
    ASSERT_TRUE(m.GetRinvRdot1RinvRdot2Rinv(segment, 0, 1, 0, rInv, rDots, prods, out));
    ExpectNear(Add(Mul(Mul(a, j), ToDense(p0)), Mul(Mul(ToDense(p0), j), a)), out, 1e-14);
    EXPECT_TRUE(m.IsSecondDerivThetaRZero(1, 0));
}

// The manager copies the builder's descriptors: a CSH residual block of three rows numbers its
// correlation 3, after the standard deviations.
TEST(GLMMCovBuildCSFamilyTest, HeterogeneousResidualDescriptorsThroughTheManager) {
    ThreeLevelBlock block(GLMMConst_800::COVAR_CSH);
    ASSERT_TRUE(block.b.status.IsOK());
    std::vector<double>& thetas = block.thetas;
    GLMMCovar_800::GLMMCovarManager& m = block.Manager();
    ASSERT_TRUE(m.GetStatus().IsOK());
    ASSERT_EQ(4, m.GetNTheta());
    // Indexed by theta position: the first standard deviation keeps 0, ρ at position 1 moves to 3,
    // and the other two standard deviations close up to 1 and 2.
    const int outputs[] = {0, 3, 1, 2};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(outputs[k], m.GetThetaDescriptors()[static_cast<std::size_t>(k)].outputIndex) << k;
        EXPECT_FALSE(m.GetThetaDescriptors()[static_cast<std::size_t>(k)].isRandom);
    }
    ASSERT_TRUE(m.SetInitThetas(2));
    // The starting values arrive in the fixture's vector through the reference: the correlation
    // starts at zero and the three standard deviations at one common positive value.
    EXPECT_EQ(0.0, thetas[1]);
    EXPECT_EQ(thetas[0], thetas[2]);
    EXPECT_EQ(thetas[0], thetas[3]);
    EXPECT_GT(thetas[0], 0.0);
}


}  // namespace glmm_cov_build_cs_family_test
