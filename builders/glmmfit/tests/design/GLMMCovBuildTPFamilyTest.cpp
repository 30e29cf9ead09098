// The Toeplitz builders: homogeneous (TP), heterogeneous (TPH) and banded (TPt). Blocks and
// derivatives on hand-worked examples, the closed-form test of tridiagonal blocks, descriptors,
// initial values, segment membership, the Toeplitz R-inverse shortcuts and the band-1 block
// served through the vector forms.

#include "glmmfit/design/GLMMCovBuildTP.h"
#include "glmmfit/design/GLMMCovBuildTPH.h"
#include "glmmfit/design/GLMMCovBuildTPt.h"
#include "glmmfit/design/GLMMCovBuilderFactory.h"
#include "glmmfit/design/GLMMCovarManager.h"

#include "ArmedAllocationCounter.h"
#include "CovarBuilderChecks.h"
#include "CovarDense.h"
#include "DesignFixture.h"
#include "DisplayCapture.h"
#include "statbase/matrix/AkDiagMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace glmm_cov_build_tp_family_test {


using GLMMCovar_800::GLMMCovBuildTP;
using GLMMCovar_800::GLMMCovBuildTPH;
using GLMMCovar_800::GLMMCovBuildTPt;
using GLMMCovar_800::GLMMThetaDescriptor;
using GLMMCovar_800::IGLMMCovarBuilder;
using ReVero_820::AkDiagMatrix;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace covardense;
using namespace covarchecks;


// The tests share these const builders. The order of the block, the theta vector and the place
// where its run starts are passed as arguments to the calls, so one object serves blocks of
// different orders.
const GLMMCovBuildTP gTp;
const GLMMCovBuildTPH gTph;
// The band count includes the diagonal: one band is the diagonal alone, two add lag 1 and three
// add lags 1 and 2.
const GLMMCovBuildTPt gTpt1(1);
const GLMMCovBuildTPt gTpt2(2);
const GLMMCovBuildTPt gTpt3(3);

TEST(GLMMCovBuildTPFamilyTest, KindsCountsAndNames) {
    // Band counts of zero and below fall back to two. Five bands are more than a block of order 3
    // or 4 can hold, so there the parameter count stops at the order: 3 and 4.
    const GLMMCovBuildTPt tptZero(0), tptNegative(-3), tpt5(5);
    const struct {
        const IGLMMCovarBuilder* b;
        GLMMConst_800::CovarType type;
        // Expected parameter counts at orders 1, 3 and 4. TP has one variance and n - 1
        // correlations, n in all; TPH has n standard deviations and n - 1 correlations, 2n - 1,
        // hence 1, 5 and 7; TPt has the smaller of n and its band count.
        int p1, p3, p4;
        bool diagonal;
        const char* name;
    } cases[] = {
        {&gTp, GLMMConst_800::COVAR_TP, 1, 3, 4, false, "\n\nGLMMCovar::GLMMCovBuildTP"},
        {&gTph, GLMMConst_800::COVAR_TPH, 1, 5, 7, false, "\n\nGLMMCovar::GLMMCovBuildTPH"},
        {&gTpt1, GLMMConst_800::COVAR_TPT, 1, 1, 1, true, "\n\nGLMMCovar::GLMMCovBuildTPt"},
        {&gTpt2, GLMMConst_800::COVAR_TPT, 1, 2, 2, false, "\n\nGLMMCovar::GLMMCovBuildTPt"},
        {&tptZero, GLMMConst_800::COVAR_TPT, 1, 2, 2, false, "\n\nGLMMCovar::GLMMCovBuildTPt"},
        {&tptNegative, GLMMConst_800::COVAR_TPT, 1, 2, 2, false, "\n\nGLMMCovar::GLMMCovBuildTPt"},
        {&tpt5, GLMMConst_800::COVAR_TPT, 1, 3, 4, false, "\n\nGLMMCovar::GLMMCovBuildTPt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " p(3) " << c.p3);
        EXPECT_EQ(c.type, c.b->GetCovType());
        // An order below 1 has no block, and the count is then -1 rather than 0.
        EXPECT_EQ(-1, c.b->GetNParams(0));
        EXPECT_EQ(-1, c.b->GetNParams(-2));
        EXPECT_EQ(c.p1, c.b->GetNParams(1));
        EXPECT_EQ(c.p3, c.b->GetNParams(3));
        EXPECT_EQ(c.p4, c.b->GetNParams(4));
        // The answer describes the structure, not one block: TP reports false even though its
        // block of order 1 has no off-diagonal entry.
        EXPECT_EQ(c.diagonal, c.b->IsDiagonal());
        EXPECT_EQ(c.name, displaytest::Captured([&] { c.b->Display(); }));
    }
    EXPECT_EQ(2, tptZero.GetBandCount());
    EXPECT_EQ(2, tptNegative.GetBandCount());
    EXPECT_EQ(5, tpt5.GetBandCount());
    // Parameter 0 scales the off-diagonal entries as well. For TP the derivative by σ² holds ρ_L
    // at lag L, and for TPH the derivative by σ_0 holds ρ_1 σ_1 next to the diagonal, so neither
    // can be kept as a diagonal.
    EXPECT_FALSE(gTp.IsFirstDerivDiagonal(0));
    EXPECT_FALSE(gTph.IsFirstDerivDiagonal(0));
    EXPECT_FALSE(gTpt2.IsFirstDerivDiagonal(0));
}

TEST(GLMMCovBuildTPFamilyTest, FactoryMakesEachBuilderWithItsBand) {
    using GLMMCovar_800::NewCovarBuilder;
    // The parameter count at order 5 reveals which band reached the builder: TP ignores it and
    // gives 5, TPH gives 2 * 5 - 1 = 9, and TPt gives the band count itself, with 0 turned into 2.
    const struct { GLMMConst_800::CovarType type; int band; int p5; } cases[] = {
        {GLMMConst_800::COVAR_TP, 3, 5},  // the band is for the banded structure only
        {GLMMConst_800::COVAR_TPH, 3, 9},
        {GLMMConst_800::COVAR_TPT, 3, 3},
        {GLMMConst_800::COVAR_TPT, 1, 1},
        {GLMMConst_800::COVAR_TPT, 0, 2},
    };
    for (const auto& c : cases) {
        std::unique_ptr<IGLMMCovarBuilder> b(NewCovarBuilder(c.type, c.band));
        // A fatal check, because the next lines dereference the pointer.
        ASSERT_NE(nullptr, b) << c.type;
        EXPECT_EQ(c.type, b->GetCovType());
        EXPECT_EQ(c.p5, b->GetNParams(5)) << c.type << " band " << c.band;
    }
}

// The blocks of the worked examples, each run placed after a leading value.
TEST(GLMMCovBuildTPFamilyTest, BlocksOfTheWorkedExamples) {
    const GLMMCovBuildTPt tpt5(5);
    // TP and TPt entries are σ² ρ_|i-j|: with (2, 0.5, 0.25) lag 1 is 2 * 0.5 = 1 and lag 2 is 2 *
    // 0.25 = 0.5. TPH entries are σ_i σ_j ρ_|i-j|: with σ = (1, 2, 3), entry (0, 2) is 1 * 3 *
    // 0.25 = 0.75 and (1, 2) is 2 * 3 * 0.5 = 3. GetMatrix does not judge the values, so σ = -3
    // gives 9. All the numbers are exact in binary, which allows a tolerance of zero.
    const struct {
        const IGLMMCovarBuilder* b;
        int dim;
        std::vector<double> run;
        Dense block;
    } cases[] = {
        {&gTp, 3, {2, 0.5, 0.25}, {{2, 1, 0.5}, {1, 2, 1}, {0.5, 1, 2}}},
        {&tpt5, 3, {2, 0.5, 0.25}, {{2, 1, 0.5}, {1, 2, 1}, {0.5, 1, 2}}},
        {&gTpt2, 4, {2, 0.5}, {{2, 1, 0, 0}, {1, 2, 1, 0}, {0, 1, 2, 1}, {0, 0, 1, 2}}},
        {&gTpt3, 4, {2, 0.5, 0.25}, {{2, 1, 0.5, 0}, {1, 2, 1, 0.5}, {0.5, 1, 2, 1}, {0, 0.5, 1, 2}}},
        {&gTpt1, 3, {2}, {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}},
        {&gTph, 3, {1, 0.5, 2, 0.25, 3}, {{1, 1, 0.75}, {1, 4, 3}, {0.75, 3, 9}}},
        {&gTph, 1, {-3}, {{9}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.b->GetCovType() << " dim " << c.dim);
        // The leading 7 belongs to no block. A builder that read from position 0 instead of the
        // given offset 1 would put it into the first variance.
        std::vector<double> thetas = {7};
        thetas.insert(thetas.end(), c.run.begin(), c.run.end());
        ASSERT_EQ(static_cast<int>(c.run.size()), c.b->GetNParams(c.dim));
        AkSymMatrix out(2, false);  // of another order: resized
        ASSERT_TRUE(c.b->GetMatrix(c.dim, thetas, 1, out));
        ExpectNear(c.block, out, 0.0);
        // A matrix of the block's order is overwritten whatever it held.
        out.AsVector().assign(out.AsVector().size(), 5.0);
        ASSERT_TRUE(c.b->GetMatrix(c.dim, thetas, 1, out));
        ExpectNear(c.block, out, 0.0);
        // A run that does not fit.
        EXPECT_FALSE(c.b->GetMatrix(c.dim, thetas, 2, out));
        // Offset 2 leaves one value fewer than the run needs, and offset -1 starts before the
        // vector. Both are refused before anything is written, so the block of the last successful
        // call must still stand.
        EXPECT_FALSE(c.b->GetMatrix(c.dim, thetas, -1, out));
        ExpectNear(c.block, out, 0.0);
    }
}

// The derivatives by hand: TP θ = (2, 0.5, 0.25) and TPH (σ0, ρ1, σ1, ρ2, σ2) = (1, 0.5, 2, 0.25, 3).
TEST(GLMMCovBuildTPFamilyTest, DerivativesOfTheWorkedExamples) {
    const std::vector<double> tp = {2, 0.5, 0.25};
    const std::vector<double> tph = {1, 0.5, 2, 0.25, 3};
    // k is the position in the run. For TPH an even k is σ_(k/2) and an odd k is ρ_((k+1)/2). As
    // an example, k = 2 is σ_1: entry (1, 1) is 2 σ_1 = 4, entry (0, 1) is σ_0 ρ_1 = 0.5 and entry
    // (1, 2) is ρ_1 σ_2 = 1.5.
    struct FirstCase { const IGLMMCovarBuilder* b; const std::vector<double>* thetas; int k; Dense d; };
    const FirstCase first[] = {
        {&gTp, &tp, 0, {{1, 0.5, 0.25}, {0.5, 1, 0.5}, {0.25, 0.5, 1}}},
        {&gTp, &tp, 1, {{0, 2, 0}, {2, 0, 2}, {0, 2, 0}}},
        {&gTp, &tp, 2, {{0, 0, 2}, {0, 0, 0}, {2, 0, 0}}},  // σ² at (2, 0) and (0, 2) only
        {&gTph, &tph, 0, {{2, 1, 0.75}, {1, 0, 0}, {0.75, 0, 0}}},
        {&gTph, &tph, 1, {{0, 2, 0}, {2, 0, 6}, {0, 6, 0}}},
        {&gTph, &tph, 2, {{0, 0.5, 0}, {0.5, 4, 1.5}, {0, 1.5, 0}}},
        {&gTph, &tph, 3, {{0, 0, 3}, {0, 0, 0}, {3, 0, 0}}},
        {&gTph, &tph, 4, {{0, 0, 0.25}, {0, 0, 1}, {0.25, 1, 6}}},
    };
    // One output serves all the cases in turn, so a derivative that left its zero entries
    // unwritten would show values of the case before.
    AkSymMatrix out;
    for (const FirstCase& c : first) {
        SCOPED_TRACE(::testing::Message() << "type " << c.b->GetCovType() << " k " << c.k);
        ASSERT_TRUE(c.b->GetFirstDeriv(3, *c.thetas, 0, c.k, out));
        ExpectNear(c.d, out, 0.0);
    }
    struct SecondCase { const IGLMMCovarBuilder* b; const std::vector<double>* thetas; int k, l; Dense d; };
    // The pairs come with k above and below l, since the order of differentiation does not matter.
    // A derivative that vanishes is still a success: the call answers true and writes zeros. For
    // TPH with ρ_1 and σ_1, entry (0, 1) is σ_0 = 1 and entry (1, 2) is σ_2 = 3.
    const SecondCase second[] = {
        {&gTp, &tp, 0, 2, {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}}},
        {&gTp, &tp, 1, 0, {{0, 1, 0}, {1, 0, 1}, {0, 1, 0}}},
        {&gTp, &tp, 0, 0, Zero(3)},
        {&gTp, &tp, 2, 1, Zero(3)},
        {&gTph, &tph, 0, 0, {{2, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {&gTph, &tph, 4, 4, {{0, 0, 0}, {0, 0, 0}, {0, 0, 2}}},
        {&gTph, &tph, 0, 2, {{0, 0.5, 0}, {0.5, 0, 0}, {0, 0, 0}}},    // σ0, σ1: ρ1
        {&gTph, &tph, 4, 0, {{0, 0, 0.25}, {0, 0, 0}, {0.25, 0, 0}}},  // σ2, σ0: ρ2
        {&gTph, &tph, 1, 2, {{0, 1, 0}, {1, 0, 3}, {0, 3, 0}}},        // ρ1, σ1: σ0 and σ2
        {&gTph, &tph, 0, 3, {{0, 0, 3}, {0, 0, 0}, {3, 0, 0}}},        // σ0, ρ2: σ2
        {&gTph, &tph, 3, 2, Zero(3)},                                  // σ1 has no row at lag 2
        {&gTph, &tph, 3, 1, Zero(3)},
    };
    for (const SecondCase& c : second) {
        SCOPED_TRACE(::testing::Message() << "type " << c.b->GetCovType() << " k " << c.k << " l " << c.l);
        ASSERT_TRUE(c.b->GetSecondDeriv(3, *c.thetas, 0, c.k, c.l, out));
        ExpectNear(c.d, out, 0.0);
    }
    // Parameters outside the block.
    AkSymMatrix untouched;
    // TP of order 3 has parameters 0 to 2 and TPH has 0 to 4, so 3 and 5 are the first positions
    // past the end. Either index of a pair can cause the refusal.
    EXPECT_FALSE(gTp.GetFirstDeriv(3, tp, 0, 3, untouched));
    EXPECT_FALSE(gTp.GetSecondDeriv(3, tp, 0, 0, -1, untouched));
    EXPECT_FALSE(gTph.GetFirstDeriv(3, tph, 0, 5, untouched));
    EXPECT_FALSE(gTph.GetSecondDeriv(3, tph, 0, 5, 0, untouched));
    EXPECT_FALSE(gTpt2.GetFirstDeriv(4, tp, 0, 2, untouched));  // two parameters with two bands
    // A refused call does not even resize its output: the matrix is still empty.
    EXPECT_EQ(0, untouched.GetNRows());
}

// Banded blocks keep their derivatives inside the band.
TEST(GLMMCovBuildTPFamilyTest, BandedDerivativesStayInTheBand) {
    const std::vector<double> thetas = {2, 0.5, 0.25};
    AkSymMatrix out;
    // With three bands and four rows the corner entries (0, 3) and (3, 0) lie at lag 3, outside
    // the band, and stay zero.
    ASSERT_TRUE(gTpt3.GetFirstDeriv(4, thetas, 0, 0, out));
    ExpectNear({{1, 0.5, 0.25, 0}, {0.5, 1, 0.5, 0.25}, {0.25, 0.5, 1, 0.5}, {0, 0.25, 0.5, 1}}, out, 0.0);
    // The derivative by ρ_2 is σ² = 2 along lag 2. The mixed derivative with σ² below replaces
    // that by 1 at the same places.
    ASSERT_TRUE(gTpt3.GetFirstDeriv(4, thetas, 0, 2, out));
    ExpectNear({{0, 0, 2, 0}, {0, 0, 0, 2}, {2, 0, 0, 0}, {0, 2, 0, 0}}, out, 0.0);
    ASSERT_TRUE(gTpt3.GetSecondDeriv(4, thetas, 0, 2, 0, out));
    ExpectNear({{0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}}, out, 0.0);
    // One band reads only the first value of the run; the two spare values in the vector do no
    // harm.
    ASSERT_TRUE(gTpt1.GetFirstDeriv(3, thetas, 0, 0, out));
    ExpectNear({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, out, 0.0);

    // The fill helpers: lag 0 is the diagonal; one band has no lag to fill.
    ASSERT_TRUE(gTp.FillDerivMatrix(3.0, 3, out, 0));
    ExpectNear({{3, 0, 0}, {0, 3, 0}, {0, 0, 3}}, out, 0.0);
    // The value goes to the entries whose row and column differ by the given lag, and the others
    // become zero.
    ASSERT_TRUE(gTpt2.FillDerivMatrix(3.0, 3, out, 1));
    ExpectNear({{0, 3, 0}, {3, 0, 3}, {0, 3, 0}}, out, 0.0);
    // Lag 1 lies outside a single band. That counts as a success with a zero matrix, whereas a
    // negative lag is refused.
    ASSERT_TRUE(gTpt1.FillDerivMatrix(3.0, 3, out, 1));
    ExpectNear(Zero(3), out, 0.0);
    EXPECT_FALSE(gTp.FillDerivMatrix(3.0, 3, out, -1));
    // The first argument takes the place of the variance: with 1.0 the block is the pure
    // correlation matrix, and the 2 at the start of the run does not enter. The builder's two
    // bands leave 0.25 out as well.
    ASSERT_TRUE(gTpt2.FillMatrix(1.0, 3, thetas, 0, out));
    ExpectNear({{1, 0.5, 0}, {0.5, 1, 0.5}, {0, 0.5, 1}}, out, 0.0);
}

// Structures that are not diagonal can still write to a plain vector when the block has one row.
// The last argument is the position in that vector where writing starts.
TEST(GLMMCovBuildTPFamilyTest, VectorFormsServeOneRow) {
    const std::vector<double> thetas = {9, -1.5};
    // For TP and TPt the entry is the parameter itself, with derivatives 1 and 0. For TPH it is
    // σ²: at σ = -1.5 the value is 2.25, the first derivative 2σ = -3 and the second 2.
    const struct { const IGLMMCovarBuilder* b; double value, first, second; } cases[] = {
        {&gTp, -1.5, 1, 0}, {&gTpt2, -1.5, 1, 0}, {&gTph, 2.25, -3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b->GetCovType());
        // The 8s mark untouched places: the three calls fill positions 1, 2 and 3, and position 0
        // must keep its 8.
        std::vector<double> diag(4, 8.0);
        ASSERT_TRUE(c.b->GetMatrix(1, thetas, 1, diag, 1));
        ASSERT_TRUE(c.b->GetFirstDeriv(1, thetas, 1, 0, diag, 2));
        ASSERT_TRUE(c.b->GetSecondDeriv(1, thetas, 1, 0, 0, diag, 3));
        EXPECT_EQ((std::vector<double>{8, c.value, c.first, c.second}), diag);
        const std::vector<double> before = diag;
        // Three values are enough for a TPH block of order 2, and for TP and two bands as well, so
        // the refusal is due to the order and not to a short run.
        EXPECT_FALSE(c.b->GetMatrix(2, {1, 0.5, 1}, 0, diag, 0));
        EXPECT_FALSE(c.b->GetFirstDeriv(2, {1, 0.5, 1}, 0, 0, diag, 0));
        EXPECT_FALSE(c.b->GetSecondDeriv(2, {1, 0.5, 1}, 0, 0, 0, diag, 0));
        // Position 4 is one past the four entries, and offset 2 is one past the two thetas. A
        // block of one row has parameter 0 only, so parameter 1 is refused next.
        EXPECT_FALSE(c.b->GetMatrix(1, thetas, 1, diag, 4));
        EXPECT_FALSE(c.b->GetMatrix(1, thetas, 2, diag, 0));
        EXPECT_FALSE(c.b->GetFirstDeriv(1, thetas, 1, 1, diag, 0));
        EXPECT_FALSE(c.b->GetSecondDeriv(1, thetas, 1, 0, 1, diag, 0));
        EXPECT_EQ(before, diag);
    }
}

// One band: σ² I served through the vector forms for any order, with diagonal derivatives.
TEST(GLMMCovBuildTPFamilyTest, OneBandServesBlocksOfAnyOrderAsVectors) {
    const std::vector<double> thetas = {9, 2.5};
    std::vector<double> diag(6, -1.0);
    // The three calls start at 2, 1 and 0 and overlap on purpose. What remains from the call
    // before shows that exactly four entries are written each time: after the second call position
    // 5 still holds 2.5, and after the third position 4 still holds 1.
    ASSERT_TRUE(gTpt1.GetMatrix(4, thetas, 1, diag, 2));
    EXPECT_EQ((std::vector<double>{-1, -1, 2.5, 2.5, 2.5, 2.5}), diag);
    ASSERT_TRUE(gTpt1.GetFirstDeriv(4, thetas, 1, 0, diag, 1));
    EXPECT_EQ((std::vector<double>{-1, 1, 1, 1, 1, 2.5}), diag);
    ASSERT_TRUE(gTpt1.GetSecondDeriv(4, thetas, 1, 0, 0, diag, 0));
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0, 1, 2.5}), diag);
    EXPECT_TRUE(gTpt1.IsFirstDerivDiagonal(0));
    // The entries are linear in σ², so the second derivative vanishes at any order.
    EXPECT_TRUE(gTpt1.IsSecondDerivZero(4, 0, 0));

    const std::vector<double> before = diag;
    EXPECT_FALSE(gTpt1.GetMatrix(4, thetas, 1, diag, 3));  // 3 + 4 entries do not fit in 6
    EXPECT_FALSE(gTpt1.GetMatrix(0, thetas, 1, diag, 0));
    EXPECT_FALSE(gTpt1.GetMatrix(4, thetas, 2, diag, 0));
    EXPECT_FALSE(gTpt1.GetFirstDeriv(4, thetas, 1, 1, diag, 0));
    EXPECT_FALSE(gTpt1.GetSecondDeriv(4, thetas, 1, 0, 1, diag, 0));
    EXPECT_EQ(before, diag);
}

TEST(GLMMCovBuildTPFamilyTest, ValidityBoundsVariancesAndCorrelations) {
    // The bounds themselves are valid: a variance or standard deviation of 0 and correlations of
    // -1 and 1. There is no tolerance beyond them, as -1e-300 and 1.0000001 show, and NaN fails.
    // Validity concerns the single parameters, not whether the block is positive definite; a
    // negative σ is refused here although GetMatrix would square it.
    const struct { const IGLMMCovarBuilder* b; int dim; std::vector<double> thetas; bool valid; } cases[] = {
        {&gTp, 3, {0, -1, 1}, true},
        {&gTp, 3, {2, 0.5, 1.0000001}, false},
        {&gTp, 3, {-1e-300, 0, 0}, false},
        {&gTp, 3, {1, kNaN, 0}, false},
        {&gTp, 3, {1, 0}, false},  // run does not fit
        {&gTpt2, 4, {1, -1}, true},
        {&gTpt2, 4, {1, -1.5}, false},
        {&gTpt2, 4, {1, 0.5, 7}, true},  // only σ² and ρ_1 belong to the block
        {&gTpt1, 3, {2, 7}, true},
        {&gTpt1, 3, {-2}, false},
        {&gTph, 3, {0, 1, 0, -1, 0}, true},
        {&gTph, 3, {1, 0.5, -0.1, 0.2, 3}, false},  // σ_1 negative
        {&gTph, 3, {1, 0.5, 2, 1.2, 3}, false},     // ρ_2 outside -1 .. 1
        {&gTph, 3, {1, 0.5, 2, 0.2, kNaN}, false},
        {&gTph, 1, {-1}, false},
        {&gTph, 0, {1}, false},
    };
    // The message reads the first theta, so a case needs at least one value even when its order is
    // 0.
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, c.b->IsValidMatrix(c.dim, c.thetas, 0))
            << "type " << c.b->GetCovType() << " dim " << c.dim << " first " << c.thetas.front();
}

// The tridiagonal block's closed form answers 2 for an indefinite block, where the Cholesky
// test of the other bands answers 1.
TEST(GLMMCovBuildTPFamilyTest, PositiveDefinitenessCodes) {
    // Code 0 is positive definite. The b in the comments is the smallest eigenvalue over σ². For
    // four rows and ρ = 0.7, cos(4π / 5) = -0.809 gives 1 - 1.4 * 0.809 = -0.1326, code 2; for
    // three rows cos(3π / 4) = -0.7071 gives 0.0101, code 0. Only |ρ_1| counts, because changing
    // the sign of every other row and column keeps the eigenvalues. Thetas that are not valid give
    // 2 for two bands as well, while a valid variance too near zero gives 1.
    const struct { const IGLMMCovarBuilder* b; int dim; std::vector<double> thetas; int code; } cases[] = {
        // Two bands: the smallest eigenvalue over σ² is 1 + 2|ρ_1| cos(nπ / (n + 1)).
        {&gTpt2, 2, {1, 1}, 1},        // b = 4.4e-16
        {&gTpt2, 3, {1, 0.7}, 0},      // b = 0.0101
        {&gTpt2, 3, {1, -0.7}, 0},
        {&gTpt2, 3, {1, 1}, 2},        // valid thetas, b = -0.414
        {&gTpt2, 4, {1, 0.7}, 2},      // b = -0.1326
        {&gTpt2, 4, {1, -0.7}, 2},
        {&gTpt2, 4, {1, 0.618}, 0},    // just inside 1 / (2 cos(π / 5)) = 0.61803...
        {&gTpt2, 4, {1, 0.6181}, 2},   // just outside
        {&gTpt2, 4, {0, 0.5}, 1},      // σ² = 0
        {&gTpt2, 4, {-1, 0.5}, 2},     // not valid
        {&gTpt2, 4, {1, 1.5}, 2},
        {&gTpt2, 1, {3}, 0},
        {&gTpt2, 1, {5e-13}, 1},
        {&gTpt2, 0, {3}, 2},
        // Three bands with ρ_2 = 0 hold the same indefinite block: factored, it answers 1.
        {&gTpt3, 4, {1, 0.7, 0}, 1},
        {&gTpt3, 4, {1, 0.5, 0.25}, 0},
        {&gTpt1, 3, {2}, 0},
        {&gTpt1, 3, {0}, 1},
        {&gTp, 3, {2, 0.5, 0.25}, 0},
        {&gTp, 2, {1, 1}, 1},          // singular
        {&gTp, 2, {1, 1.5}, 1},        // indefinite: a zeroed pivot, as the unstructured block
        {&gTp, 3, {1, kNaN, 0}, 2},    // not computable
        {&gTp, 3, {1, 0}, 2},          // run does not fit
        {&gTph, 3, {1, 0.5, 2, 0.25, 3}, 0},
        {&gTph, 3, {1, 0.5, 0, 0.25, 3}, 1},  // a zero standard deviation
        {&gTph, 0, {1}, 2},
    };
    // The message guards the second theta because some cases carry only one.
    for (const auto& c : cases)
        EXPECT_EQ(c.code, c.b->CheckMatrixPdType(c.dim, c.thetas, 0))
            << "type " << c.b->GetCovType() << " dim " << c.dim << " thetas " << c.thetas[0] << ", "
            << (c.thetas.size() > 1 ? c.thetas[1] : 0.0);
}

TEST(GLMMCovBuildTPFamilyTest, SecondDerivativeZeroTables) {
    // σ² ρ_L is linear in both factors, so for TP and TPt only a pair of σ² with a correlation is
    // nonzero. In TPH σ_i σ_j ρ_L loses its term only for two correlations, and σ_m² leaves 2 on
    // the diagonal. Hence true promises a zero matrix, but false does not promise a nonzero one.
    const struct { const IGLMMCovarBuilder* b; int dim, k, l; bool zero; } cases[] = {
        {&gTp, 3, 0, 2, false}, {&gTp, 3, 2, 0, false}, {&gTp, 3, 1, 2, true},  {&gTp, 3, 0, 0, true},
        {&gTp, 3, 2, 2, true},  {&gTp, 1, 0, 0, true},  {&gTpt2, 4, 1, 0, false}, {&gTpt2, 4, 0, 0, true},
        {&gTpt2, 4, 1, 1, true}, {&gTpt2, 1, 0, 0, true}, {&gTpt1, 4, 0, 0, true},
        {&gTph, 3, 1, 3, true}, {&gTph, 3, 0, 1, false}, {&gTph, 3, 0, 0, false}, {&gTph, 3, 2, 4, false},
        {&gTph, 3, 3, 4, false}, {&gTph, 3, 1, 1, true}, {&gTph, 1, 0, 0, false},  // σ_0² has 2
        // By type alone: a standard deviation with a correlation counts as a term even where the
        // row has no partner at that lag (σ_1 and ρ_2 of three rows give the zero matrix).
        {&gTph, 3, 2, 3, false}, {&gTph, 3, 3, 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.zero, c.b->IsSecondDerivZero(c.dim, c.k, c.l))
            << "type " << c.b->GetCovType() << " dim " << c.dim << " k " << c.k << " l " << c.l;
}

TEST(GLMMCovBuildTPFamilyTest, DescriptorsFieldByField) {
    // The limits agree with what IsValidMatrix accepts: a variance from 0 up to kMax and
    // correlations from -1 to 1.
    const ExpectedDescriptor diag = {GLMMConst_800::PARAM_VARIANCE, 0, 0.0, kMax, 0, "TPDiagonal", -1, false};
    auto rho = [](int lag) {
        return ExpectedDescriptor{GLMMConst_800::PARAM_CORRELATION, 1, -1.0, 1.0, lag, "TPRho", lag, false};
    };
    ExpectDescriptors(gTp, 3, 3, {diag, rho(1), rho(2)});
    ExpectDescriptors(gTp, 1, 3, {diag});
    ExpectDescriptors(gTpt2, 4, 3, {diag, rho(1)});
    ExpectDescriptors(gTpt1, 4, 3, {diag});
    // Five bands at order 3 describe the same parameters as TP, since the count stops at the
    // order.
    ExpectDescriptors(GLMMCovBuildTPt(5), 3, 3, {diag, rho(1), rho(2)});

    // Standard deviations numbered 0 .. n - 1 and correlations after them, alternating in the run.
    auto sd = [](int m) {
        return ExpectedDescriptor{GLMMConst_800::PARAM_VARIANCE, 0, 0.0, kMax, m, "Var", m + 1, true};
    };
    // The numbers of the correlations follow those of the standard deviations: at order 3, lag 1
    // gets 3 + 1 - 1 = 3 and lag 2 gets 4. Along the run the numbers therefore read 0, 3, 1, 4, 2,
    // and they must not be taken for positions in it.
    auto tphRho = [](int dim, int lag) {
        return ExpectedDescriptor{GLMMConst_800::PARAM_CORRELATION, 1, -1.0, 1.0, dim + lag - 1, "TPHRho", lag, false};
    };
    ExpectDescriptors(gTph, 3, 3, {sd(0), tphRho(3, 1), sd(1), tphRho(3, 2), sd(2)});
    ExpectDescriptors(gTph, 1, 3, {sd(0)});
}

TEST(GLMMCovBuildTPFamilyTest, InitialThetasAreTheVarianceAndZeros) {
    const struct { const IGLMMCovarBuilder* b; int dim; std::vector<double> appended; } cases[] = {
        {&gTp, 3, {2.5, 0, 0}},
        {&gTpt2, 4, {2.5, 0}},
        {&gTpt1, 4, {2.5}},
        // The variance itself for every standard deviation, not its square root.
        {&gTph, 3, {2.5, 0, 2.5, 0, 2.5}},
        {&gTph, 1, {2.5}},
    };
    for (const auto& c : cases) {
        // The start values are appended behind what the vector already holds, and the return value
        // is the number added. The 7 must survive in front.
        std::vector<double> thetas = {7};
        ASSERT_EQ(static_cast<int>(c.appended.size()), c.b->GetInitThetas(c.dim, 2.5, thetas));
        std::vector<double> expected = {7};
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(expected, thetas) << "type " << c.b->GetCovType();
        // An order of zero, a negative variance and NaN are refused with -1, and the comparison
        // after them shows that nothing was appended.
        EXPECT_EQ(-1, c.b->GetInitThetas(0, 2.5, thetas));
        EXPECT_EQ(-1, c.b->GetInitThetas(c.dim, -0.5, thetas));
        EXPECT_EQ(-1, c.b->GetInitThetas(c.dim, kNaN, thetas));
        EXPECT_EQ(expected, thetas);
    }
}

TEST(GLMMCovBuildTPFamilyTest, ThetaInSegmentByRowAndLag) {
    // A correlation takes part only if two rows of the segment lie its lag apart within the band.
    // Rows {0, 2, 7} have the distances 2, 5 and 7, so ρ_5 is in and ρ_3 is not. Rows {0, 2} have
    // lag 2, yet two bands hold no ρ_2 while three bands do. The variance is in for any segment
    // with a row, and an empty segment holds nothing. For TPH, k = 2 is σ_1, absent from rows {0,
    // 2}.
    const struct { const IGLMMCovarBuilder* b; std::vector<int> segment; int k; bool in; } cases[] = {
        {&gTp, {1, 3}, 2, true},  {&gTp, {1, 2}, 2, false}, {&gTp, {1, 2}, 1, true},
        {&gTp, {4}, 0, true},     {&gTp, {4}, 1, false},    {&gTp, {0, 5}, 5, true},
        {&gTp, {0, 2, 7}, 5, true}, {&gTp, {0, 2, 7}, 3, false}, {&gTp, {0, 1}, -1, false},
        {&gTp, {}, 0, false},
        {&gTpt2, {0, 1, 2, 3}, 1, true}, {&gTpt2, {0, 1, 2, 3}, 2, false}, {&gTpt2, {0, 2}, 2, false},
        {&gTpt2, {0, 2}, 0, true}, {&gTpt3, {0, 2}, 2, true}, {&gTpt1, {0, 1}, 1, false},
        // TPH: σ_m (k = 2m) by its row, ρ_L (k = 2L - 1) by two rows L apart.
        {&gTph, {0, 2}, 3, true}, {&gTph, {0, 3}, 3, false}, {&gTph, {0, 3}, 5, true},
        {&gTph, {0, 2}, 0, true}, {&gTph, {0, 2}, 2, false}, {&gTph, {0, 2}, 4, true},
        {&gTph, {0, 2}, 1, false}, {&gTph, {}, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.in, c.b->IsThetaInSegmentMat(c.segment, c.k))
            << "type " << c.b->GetCovType() << " k " << c.k << " segment of " << c.segment.size();
}

// The Toeplitz shortcuts (Ṙ_σ² = R / σ²) give the dense products on full and partial segments.
// Entries are of order 1: 1e-12 is a few units of rounding.
TEST(GLMMCovBuildTPFamilyTest, ToeplitzShortcutsEqualDenseProducts) {
    const int dim = 4;
    // The leading zero would become the divisor if a shortcut took σ² from position 0 instead of
    // the block's offset.
    const std::vector<double> thetas = {0.0, 1.5, 0.4, 0.2, -0.1};  // the block starts at offset 1
    // The partial segment keeps the original row numbers: rows 0, 2 and 3 have lags 2, 3 and 1, so
    // all four parameters still take part although the matrices are of order 3.
    for (const std::vector<int>& seg : {std::vector<int>{0, 1, 2, 3}, std::vector<int>{0, 2, 3}}) {
        SCOPED_TRACE(::testing::Message() << "segment of " << seg.size());
        SegmentProducts s;
        MakeSegmentProducts(gTp, dim, thetas, 1, seg, 1e-12, s);
        AkSymMatrix out;
        for (int k = 0; k < dim; ++k)
            for (int l = 0; l <= k; ++l) {
                SCOPED_TRACE(::testing::Message() << "k " << k << " l " << l);
                const Dense rk = ToDense(s.rDot[static_cast<std::size_t>(k)]);
                const Dense rl = ToDense(s.rDot[static_cast<std::size_t>(l)]);
                const Dense& a = s.a;
                // The expected value adds both orders of the factors. Each product alone is
                // generally not symmetric, but the two are transposes of each other, so their sum
                // fits a symmetric matrix and does not depend on the order of k and l. For k = l
                // the single product is counted twice.
                ASSERT_TRUE(gTp.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 1, k, l, s.rInv, s.rDots, s.prods, out));
                ExpectNear(Add(Mul(Mul(Mul(Mul(a, rk), a), rl), a), Mul(Mul(Mul(Mul(a, rl), a), rk), a)), out,
                           1e-12);
                // R̈ is 1 at the lag of the correlation when exactly one of the two is σ².
                AkSymMatrix second, secondSub;
                // The second derivative is formed for the whole block and then cut down to the
                // segment's rows, which gives the derivative of the partial R.
                ASSERT_TRUE(gTp.GetSecondDeriv(dim, thetas, 1, k, l, second));
                ASSERT_TRUE(second.ExtractSubmatrix(seg, secondSub));
                ASSERT_TRUE(gTp.ComputeRinvR2ndDerivRinv(seg, thetas, 1, k, l, s.rInv, secondSub, s.prods, out));
                ExpectNear(Mul(Mul(a, ToDense(secondSub)), a), out, 1e-12);
            }
    }
}

// The σ² shortcut does not read Ṙ_σ², and the mixed products read only the correlation's P.
TEST(GLMMCovBuildTPFamilyTest, ToeplitzShortcutsForTheVarianceUseItsForm) {
    const std::vector<double> thetas = {2.0, 0.5, 0.25};
    const std::vector<int> seg = {0, 1, 2};
    SegmentProducts s;
    MakeSegmentProducts(gTp, 3, thetas, 0, seg, 1e-12, s);
    AkSymMatrix garbage(3, true);
    // Six values are the stored triangle of a symmetric matrix of order 3. They are so large that
    // reading any of them would spoil the results below.
    garbage.AsVector().assign(6, 1e6);
    AkSymMatrix out;
    // Since Ṙ_σ² = R / σ², the product R⁻¹ Ṙ R⁻¹ shrinks to R⁻¹ / σ², here half of R⁻¹.
    ASSERT_TRUE(gTp.ComputeRinvRdotRinv(seg, thetas, 0, 0, s.rInv, garbage, out));
    Dense expected = s.a;
    for (auto& row : expected)
        for (double& v : row) v /= 2.0;
    ExpectNear(expected, out, 1e-15);

    // All three derivatives point to the garbage matrix, so a correct result can come only from
    // R⁻¹, σ² and the products already formed.
    std::vector<IAkSymMatrix*> rDots = {&garbage, &garbage, &garbage};
    ASSERT_TRUE(gTp.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, 0, 0, s.rInv, rDots, s.prods, out));
    ExpectNear(expected, out, 1e-15);  // 2 R⁻¹ / σ⁴ = R⁻¹ / 2
    ASSERT_TRUE(gTp.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, 2, 0, s.rInv, rDots, s.prods, out));
    ExpectNear(ToDense(s.prod[2]), out, 1e-15);  // 2 P_2 / σ² = P_2
    // The second derivative by σ² and ρ_1 is Ṙ_1 / σ², so the result is P_1 / σ² = P_1 / 2 without
    // reading the garbage passed as R̈.
    ASSERT_TRUE(gTp.ComputeRinvR2ndDerivRinv(seg, thetas, 0, 0, 1, s.rInv, garbage, s.prods, out));
    Dense half = ToDense(s.prod[1]);
    for (auto& row : half)
        for (double& v : row) v /= 2.0;
    ExpectNear(half, out, 1e-15);
}

// Absolute values cannot cancel, so the sum is zero only when all entries are. Entries off the
// diagonal count twice, which does not matter for a comparison with zero.
double AbsSum(const IAkSymMatrix& m) {
    double sum = 0.0;
    for (int i = 0; i < m.GetNRows(); ++i)
        for (int j = 0; j < m.GetNRows(); ++j) sum += std::fabs(m.GetElem(i, j));
    return sum;
}

// Below σ² = 1e-7 every product is the zero matrix of R⁻¹'s order; at 2e-7 they are computed.
TEST(GLMMCovBuildTPFamilyTest, ToeplitzProductsVanishBelowTheVarianceThreshold) {
    const std::vector<int> seg = {0, 1, 2};
    for (double variance : {5e-8, 2e-7}) {
        SCOPED_TRACE(variance);
        const bool computed = variance >= 1e-7;
        const std::vector<double> thetas = {variance, 0.3, 0.1};
        SegmentProducts s;
        MakeSegmentProducts(gTp, 3, thetas, 0, seg, -1.0, s);
        // The single products P follow the same threshold as the double ones built from them.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(computed, AbsSum(s.prod[static_cast<std::size_t>(k)]) > 0.0) << k;
        for (int k = 0; k < 3; ++k)
            for (int l = 0; l <= k; ++l) {
                // The output starts with the wrong order, so even the branch that yields zeros has
                // to resize it to the order of R⁻¹.
                AkSymMatrix out(5, false);
                ASSERT_TRUE(gTp.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, k, l, s.rInv, s.rDots, s.prods, out));
                ASSERT_EQ(3, out.GetNRows());
                EXPECT_EQ(computed, AbsSum(out) > 0.0) << k << l;
                // This matrix is never filled with a derivative, yet at 2e-7 the mixed pairs must
                // come out nonzero: they are taken from the correlation's P over σ².
                AkSymMatrix rDDot(3, true);
                out.SetNRows(5, false);
                ASSERT_TRUE(gTp.ComputeRinvR2ndDerivRinv(seg, thetas, 0, k, l, s.rInv, rDDot, s.prods, out));
                ASSERT_EQ(3, out.GetNRows());
                // The comparison of the two conditions is true when exactly one parameter is σ².
                // Two variances or two correlations have no second derivative, so they give zeros
                // on both sides of the threshold.
                EXPECT_EQ(computed && (k == 0) != (l == 0), AbsSum(out) > 0.0) << k << l;
            }
    }
}

TEST(GLMMCovBuildTPFamilyTest, RInverseProductsRefuseBadArguments) {
    const std::vector<double> thetas = {2.0, 0.5, 0.25};
    const std::vector<int> seg = {0, 1, 2};
    SegmentProducts s;
    MakeSegmentProducts(gTp, 3, thetas, 0, seg, 1e-12, s);
    // Order 2 does not match the R⁻¹ of order 3.
    AkSymMatrix small(2, true);
    AkSymMatrix out(1, false);
    // The 42 in a matrix of order 1 is the mark that later shows whether a refused call resized or
    // wrote its output.
    out.AsVector() = {42};
    // The inputs were made with gTp but serve all three builders, because the calls must be
    // refused before any product is formed.
    const IGLMMCovarBuilder* const builders[] = {&gTp, &gTph, &gTpt3};
    for (const IGLMMCovarBuilder* b : builders) {
        SCOPED_TRACE(b->GetCovType());
        // Parameter 1 is a correlation, whose product needs Ṙ; the σ² shortcut of gTp does not
        // read that matrix.
        EXPECT_FALSE(b->ComputeRinvRdotRinv(seg, thetas, 0, 1, s.rInv, small, out));
        EXPECT_FALSE(b->ComputeRinvRdotRinv(seg, thetas, 0, -1, s.rInv, s.rDot[1], out));
        EXPECT_FALSE(b->ComputeRinvR2ndDerivRinv(seg, thetas, 0, 1, 0, s.rInv, small, s.prods, out));
        EXPECT_FALSE(b->ComputeRinvR2ndDerivRinv(seg, thetas, 0, -1, 0, s.rInv, s.rDot[1], s.prods, out));
        EXPECT_FALSE(b->ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, 1, -1, s.rInv, s.rDots, s.prods, out));
        // Position 3 is past the derivatives made for the three TP parameters. It is refused for
        // TPH too, although a TPH block of order 3 has a parameter 3, ρ_2.
        EXPECT_FALSE(b->ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, 3, 1, s.rInv, s.rDots, s.prods, out));
    }
    // The variance must lie in the theta vector.
    EXPECT_FALSE(gTp.ComputeRinvRdotRinv(seg, thetas, -1, 0, s.rInv, s.rDot[0], out));
    // The vector has three values, so offset 3 is the first one outside it, as -1 is on the other
    // side.
    EXPECT_FALSE(gTp.ComputeRinvRdotRinv(seg, thetas, 3, 0, s.rInv, s.rDot[0], out));
    EXPECT_FALSE(gTp.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 3, 0, 0, s.rInv, s.rDots, s.prods, out));
    EXPECT_EQ(1, out.GetNRows());
    EXPECT_EQ(42.0, out.GetElem(0, 0));
}

// Covariance manager over a three-level repeated factor within two subjects, and over a random
// three-level factor: a one-band block of three rows is filled as a diagonal block.
TEST(GLMMCovBuildTPFamilyTest, ManagerServesAOneBandResidualBlockOfThreeRows) {
    ThreeLevelBlock block(GLMMConst_800::COVAR_TPT, true, 1);
    ASSERT_TRUE(block.b.status.IsOK());
    // The manager takes its values from the fixture's vector, so the assignment through this
    // reference further down sets the variance that the later checks see.
    std::vector<double>& thetas = block.thetas;
    GLMMCovar_800::GLMMCovarManager& m = block.Manager();
    ASSERT_TRUE(m.GetStatus().IsOK());
    ASSERT_EQ(1, m.GetNTheta());
    EXPECT_EQ(GLMMConst_800::COVAR_TPT, m.GetThetaDescriptors()[0].covType);
    EXPECT_TRUE(m.IsRDiagonal());
    EXPECT_TRUE(m.Is1stDerivRDiagonal(0));
    thetas = {2.5};
    EXPECT_TRUE(m.IsValidTheta());
    EXPECT_TRUE(m.IsRMatPd());
    EXPECT_EQ(2.5, m.GetRValue(2, 0));
    AkDiagMatrix dot;
    ASSERT_TRUE(m.GetRThetaFirstDeriv({0, 2}, 0, 0, dot));
    EXPECT_EQ((std::vector<double>{1, 1}), dot.AsVector());
    EXPECT_TRUE(m.IsSecondDerivThetaRZero(0, 0));
    EXPECT_TRUE(m.GetStatus().IsOK());
}

TEST(GLMMCovBuildTPFamilyTest, ManagerServesAOneBandRandomBlockOfThreeRows) {
    ThreeLevelBlock block(GLMMConst_800::COVAR_TPT, false, 1);
    ASSERT_TRUE(block.b.status.IsOK());
    std::vector<double>& thetas = block.thetas;
    GLMMCovar_800::GLMMCovarManager& m = block.Manager(true);
    ASSERT_TRUE(m.GetStatus().IsOK());
    ASSERT_EQ(1, m.GetNRandomCovParams());
    thetas = {2.5};
    // G is requested after the thetas are set, and the status is checked before its entries are
    // read.
    const IAkSymMatrix& g = m.GetG();
    ASSERT_TRUE(m.GetStatus().IsOK());
    ASSERT_EQ(3, g.GetNRows());
    ExpectNear({{2.5, 0, 0}, {0, 2.5, 0}, {0, 0, 2.5}}, g, 0.0);
    AkDiagMatrix first;
    // The call needs places for these two results, but only the derivative is compared.
    int rowOffset = -1, nSubjects = -1;
    ASSERT_TRUE(m.GetGThetaFirstDeriv(0, first, rowOffset, nSubjects));
    EXPECT_EQ((std::vector<double>{1, 1, 1}), first.AsVector());
    EXPECT_TRUE(m.IsGMatPd());
}

// The operations the per-record passes call allocate nothing once their outputs have the
// segment's order.
TEST(GLMMCovBuildTPFamilyTest, PerRecordOperationsReuseTheirOutputs) {
    const std::vector<double> tp = {1.5, 0.4, 0.2};
    const std::vector<double> tph = {1, 0.3, 2, 0.1, 1.5};
    const std::vector<int> seg = {0, 1, 2};
    // The casts to the interface give the three pairs one common type, which the braced list
    // needs. The two-band builder shares the TP vector and uses its first two values only.
    for (const auto& c : {std::make_pair(static_cast<const IGLMMCovarBuilder*>(&gTp), &tp),
                          std::make_pair(static_cast<const IGLMMCovarBuilder*>(&gTph), &tph),
                          std::make_pair(static_cast<const IGLMMCovarBuilder*>(&gTpt2), &tp)}) {
        // The products the passes repeat are the dense ones (entries of order 1: 1e-12).
        SegmentProducts s;
        // The values are checked before the allocations, so an operation cannot pass by saving
        // memory and giving a wrong product.
        MakeSegmentProducts(*c.first, 3, *c.second, 0, seg, 1e-12, s);
        ExpectPerRecordPassesAllocateNothing(*c.first, 3, *c.second, seg);
    }
}


}  // namespace glmm_cov_build_tp_family_test
