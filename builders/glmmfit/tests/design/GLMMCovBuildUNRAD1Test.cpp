// The correlation-metric unstructured block and the first-order ante-dependence block: their
// parameter order, matrices and derivatives against hand-computed values, the blocks against
// the residual covariance matrices of nlme fits, the validity and positive-definiteness
// boundaries, descriptors, initial thetas, segment membership, and both structures as the
// residual block of the covariance manager.

#include "glmmfit/design/GLMMCovBuildAD1.h"
#include "glmmfit/design/GLMMCovBuildUNR.h"

#include "ArmedAllocationCounter.h"
#include "CovarBuilderChecks.h"
#include "CovarDense.h"
#include "DesignFixture.h"
#include "DisplayCapture.h"
#include "QuotedCsv.h"
#include "glmmfit/design/GLMMCovBuilderFactory.h"
#include "glmmfit/design/GLMMCovarManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace glmm_cov_build_unrad1_test {


using GLMMCovar_800::GLMMCovBuildAD1;
using GLMMCovar_800::GLMMCovBuildUNR;
using GLMMCovar_800::GLMMThetaDescriptor;
using GLMMCovar_800::IGLMMCovarBuilder;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace covardense;
using namespace covarchecks;


const GLMMCovBuildUNR gUnr;
const GLMMCovBuildAD1 gAd1;
const IGLMMCovarBuilder* const kBoth[] = {&gUnr, &gAd1};

// UNR of order 3 in parameter order σ_0, σ_1, ρ_10, σ_2, ρ_20, ρ_21, after one theta of an
// earlier block.
const std::vector<double> kUnr3 = {99, 1, 2, 0.5, 3, -0.2, 0.4};
// AD1 of order 3 in parameter order σ_0, ρ_0, σ_1, ρ_1, σ_2.
const std::vector<double> kAd13 = {1, 0.5, 2, 0.8, 3};

TEST(GLMMCovBuildUNRAD1Test, KindsCountsNamesAndTheFactory) {
    const struct { const IGLMMCovarBuilder* b; GLMMConst_800::CovarType type; int p1, p2, p3, p5; const char* name; }
        cases[] = {
            {&gUnr, GLMMConst_800::COVAR_UNR, 1, 3, 6, 15, "\n\nGLMMCovar::GLMMCovBuildUNR"},
            {&gAd1, GLMMConst_800::COVAR_AD1, 1, 3, 5, 9, "\n\nGLMMCovar::GLMMCovBuildAD1"},
        };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.type, c.b->GetCovType());
        EXPECT_EQ(c.p1, c.b->GetNParams(1));
        EXPECT_EQ(c.p2, c.b->GetNParams(2));
        EXPECT_EQ(c.p3, c.b->GetNParams(3));
        EXPECT_EQ(c.p5, c.b->GetNParams(5));
        EXPECT_EQ(-1, c.b->GetNParams(0));
        EXPECT_EQ(-1, c.b->GetNParams(-2));
        EXPECT_FALSE(c.b->IsDiagonal());
        for (int k = 0; k < c.p3; ++k) EXPECT_FALSE(c.b->IsFirstDerivDiagonal(k));
        EXPECT_EQ(c.name, displaytest::Captured([&] { c.b->Display(); }));
        const std::unique_ptr<IGLMMCovarBuilder> made(GLMMCovar_800::NewCovarBuilder(c.type, 0));
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(c.type, made->GetCovType());
    }
}

// The run is read row by row: σ_r, then row r's correlations with the earlier rows.
TEST(GLMMCovBuildUNRAD1Test, UnrMatrixAndFirstDerivatives) {
    AkSymMatrix out;
    ASSERT_TRUE(gUnr.GetMatrix(2, {2, 3, 0.5}, 0, out));
    ExpectNear({{4, 3}, {3, 9}}, out, 0.0);
    ASSERT_TRUE(gUnr.GetFirstDeriv(2, {2, 3, 0.5}, 0, 2, out));  // ρ_10
    ExpectNear({{0, 6}, {6, 0}}, out, 0.0);
    ASSERT_TRUE(gUnr.GetFirstDeriv(2, {2, 3, 0.5}, 0, 0, out));  // σ_0
    ExpectNear({{4, 1.5}, {1.5, 0}}, out, 0.0);

    ASSERT_TRUE(gUnr.GetMatrix(3, kUnr3, 1, out));
    ExpectNear({{1, 1, -0.6}, {1, 4, 2.4}, {-0.6, 2.4, 9}}, out, 1e-15);
    ASSERT_TRUE(gUnr.GetFirstDeriv(3, kUnr3, 1, 1, out));  // σ_1: row and column 1
    ExpectNear({{0, 0.5, 0}, {0.5, 4, 1.2}, {0, 1.2, 0}}, out, 1e-15);
    ASSERT_TRUE(gUnr.GetFirstDeriv(3, kUnr3, 1, 4, out));  // ρ_20
    ExpectNear({{0, 0, 3}, {0, 0, 0}, {3, 0, 0}}, out, 0.0);

    AkSymMatrix untouched;
    EXPECT_FALSE(gUnr.GetFirstDeriv(3, kUnr3, 1, 6, untouched));
    EXPECT_FALSE(gUnr.GetFirstDeriv(3, kUnr3, 1, -1, untouched));
    EXPECT_FALSE(gUnr.GetMatrix(3, kUnr3, 2, untouched));  // run does not fit
    EXPECT_FALSE(gUnr.GetSecondDeriv(3, kUnr3, 1, 0, 6, untouched));
    EXPECT_EQ(0, untouched.GetNRows());
}

// Second derivatives of the order-3 UNR block (σ = 1, 2, 3; ρ_10 = 0.5, ρ_20 = -0.2,
// ρ_21 = 0.4), each pair in both orders, with IsSecondDerivZero on the same pair.
TEST(GLMMCovBuildUNRAD1Test, UnrSecondDerivativesAndTheirZeroTable) {
    const struct { int k, l; int i, j; double value; } cases[] = {
        {1, 1, 1, 1, 2.0},    // σ_1 twice
        {3, 0, 2, 0, -0.2},   // σ_2 and σ_0: ρ_20
        {5, 3, 2, 1, 2.0},    // ρ_21 and σ_2: σ_1
        {5, 1, 2, 1, 3.0},    // ρ_21 and σ_1: σ_2
        {2, 0, 1, 0, 2.0},    // ρ_10 and σ_0: σ_1
        {5, 0, -1, -1, 0.0},  // ρ_21 and σ_0: zero
        {4, 2, -1, -1, 0.0},  // two correlations: zero
        {5, 5, -1, -1, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "k " << c.k << " l " << c.l);
        Dense expected(3, std::vector<double>(3, 0.0));
        if (c.i >= 0) expected[c.i][c.j] = expected[c.j][c.i] = c.value;
        AkSymMatrix out;
        ASSERT_TRUE(gUnr.GetSecondDeriv(3, kUnr3, 1, c.k, c.l, out));
        ExpectNear(expected, out, 0.0);
        ASSERT_TRUE(gUnr.GetSecondDeriv(3, kUnr3, 1, c.l, c.k, out));
        ExpectNear(expected, out, 0.0);
        EXPECT_EQ(c.i < 0, gUnr.IsSecondDerivZero(3, c.k, c.l));
        EXPECT_EQ(c.i < 0, gUnr.IsSecondDerivZero(3, c.l, c.k));
    }
    EXPECT_FALSE(gUnr.IsSecondDerivZero(1, 0, 0));
    EXPECT_FALSE(gUnr.IsSecondDerivZero(3, 6, 6));  // outside the block
}

TEST(GLMMCovBuildUNRAD1Test, Ad1MatrixAndFirstDerivatives) {
    AkSymMatrix out;
    ASSERT_TRUE(gAd1.GetMatrix(3, kAd13, 0, out));
    ExpectNear({{1, 1, 1.2}, {1, 4, 4.8}, {1.2, 4.8, 9}}, out, 1e-15);
    ASSERT_TRUE(gAd1.GetFirstDeriv(3, kAd13, 0, 2, out));  // σ_1
    ExpectNear({{0, 0.5, 0}, {0.5, 4, 2.4}, {0, 2.4, 0}}, out, 1e-15);
    ASSERT_TRUE(gAd1.GetFirstDeriv(3, kAd13, 0, 3, out));  // ρ_1: the elements below and left of it
    ExpectNear({{0, 0, 1.5}, {0, 0, 6}, {1.5, 6, 0}}, out, 1e-15);

    // ρ_0 = 0, the value the initial thetas give: the derivative by it is still finite.
    ASSERT_TRUE(gAd1.GetFirstDeriv(3, {1, 0, 2, 0.5, 3}, 0, 1, out));
    ExpectNear({{0, 2, 1.5}, {2, 0, 0}, {1.5, 0, 0}}, out, 0.0);

    AkSymMatrix untouched;
    EXPECT_FALSE(gAd1.GetFirstDeriv(3, kAd13, 0, 5, untouched));
    EXPECT_FALSE(gAd1.GetMatrix(3, kAd13, 1, untouched));
    EXPECT_FALSE(gAd1.GetMatrix(3, kAd13, -1, untouched));
    EXPECT_EQ(0, untouched.GetNRows());
}

TEST(GLMMCovBuildUNRAD1Test, Ad1SecondDerivativesAndTheirZeroTable) {
    // σ = 1, 2, 3; ρ_0 = 0.5, ρ_1 = 0.8. Element (2, 0) is σ_2 σ_0 ρ_0 ρ_1.
    const struct { int k, l; int i, j; double value; } cases[] = {
        {0, 0, 0, 0, 2.0},   // σ_0 twice
        {4, 0, 2, 0, 0.4},   // σ_2 and σ_0: ρ_0 ρ_1
        {3, 1, 2, 0, 3.0},   // ρ_1 and ρ_0: σ_2 σ_0
        {3, 2, 2, 1, 3.0},   // ρ_1 and σ_1: σ_2
        {3, 0, 2, 0, 1.5},   // ρ_1 and σ_0: σ_2 ρ_0
        {4, 1, 2, 0, 0.8},   // σ_2 and ρ_0: σ_0 ρ_1
        {2, 1, 1, 0, 1.0},   // σ_1 and ρ_0: σ_0
        {3, 3, -1, -1, 0.0}, // a correlation enters linearly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "k " << c.k << " l " << c.l);
        Dense expected(3, std::vector<double>(3, 0.0));
        if (c.i >= 0) expected[c.i][c.j] = expected[c.j][c.i] = c.value;
        AkSymMatrix out;
        ASSERT_TRUE(gAd1.GetSecondDeriv(3, kAd13, 0, c.k, c.l, out));
        ExpectNear(expected, out, 1e-15);
        ASSERT_TRUE(gAd1.GetSecondDeriv(3, kAd13, 0, c.l, c.k, out));
        ExpectNear(expected, out, 1e-15);
    }
    const struct { int dim, k, l; bool zero; } zeros[] = {
        {3, 1, 1, true}, {2, 1, 1, true}, {3, 3, 3, true}, {3, 1, 3, false}, {3, 3, 1, false},
        {3, 0, 0, false}, {3, 2, 1, false}, {1, 0, 0, false}, {3, 5, 5, false}, {3, -1, -1, false},
    };
    for (const auto& z : zeros)
        EXPECT_EQ(z.zero, gAd1.IsSecondDerivZero(z.dim, z.k, z.l)) << z.dim << " " << z.k << " " << z.l;
}

// With neighbour correlations of 0 every product is multiplied up from its factors: a form
// that divides the full product by the correlation left out would give 0/0 here.
TEST(GLMMCovBuildUNRAD1Test, Ad1DerivativesStayFiniteAtZeroCorrelations) {
    // σ = 1, 2, 3, 4; ρ_0 = 0, ρ_1 = 0.5, ρ_2 = 0.
    const std::vector<double> thetas = {1, 0, 2, 0.5, 3, 0, 4};
    AkSymMatrix out;
    ASSERT_TRUE(gAd1.GetMatrix(4, thetas, 0, out));
    ExpectNear({{1, 0, 0, 0}, {0, 4, 3, 0}, {0, 3, 9, 0}, {0, 0, 0, 16}}, out, 0.0);
    ASSERT_TRUE(gAd1.GetFirstDeriv(4, thetas, 0, 1, out));  // ρ_0
    ExpectNear({{0, 2, 1.5, 0}, {2, 0, 0, 0}, {1.5, 0, 0, 0}, {0, 0, 0, 0}}, out, 0.0);
    ASSERT_TRUE(gAd1.GetFirstDeriv(4, thetas, 0, 5, out));  // ρ_2
    ExpectNear({{0, 0, 0, 0}, {0, 0, 0, 4}, {0, 0, 0, 12}, {0, 4, 12, 0}}, out, 0.0);
    ASSERT_TRUE(gAd1.GetSecondDeriv(4, thetas, 0, 5, 1, out));  // ρ_2 and ρ_0
    ExpectNear({{0, 0, 0, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}}, out, 0.0);
    ASSERT_TRUE(gAd1.GetSecondDeriv(4, thetas, 0, 4, 1, out));  // σ_2 and ρ_0
    ExpectNear({{0, 0, 0.5, 0}, {0, 0, 0, 0}, {0.5, 0, 0, 0}, {0, 0, 0, 0}}, out, 0.0);
    ASSERT_TRUE(gAd1.GetSecondDeriv(4, thetas, 0, 6, 5, out));  // σ_3 and ρ_2
    ExpectNear({{0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 3}, {0, 1, 3, 0}}, out, 0.0);
}

// The residual covariance of two REML fits of nlme::gls on Orthodont (distance ~ age * Sex,
// four ages per subject; tools/refgen/glmmfit_gls_marginal_cov.R): corSymm with varIdent is the
// UNR block of the fitted standard deviations and correlations, and corAR1 with varIdent is the
// AD1 block whose neighbour correlations all equal the fitted φ (lag-d correlation φ^d, the
// product of the neighbour correlations between the two rows). The thetas are nlme's own
// estimates, so the blocks agree to rounding: 1e-13 relative to the largest element.
TEST(GLMMCovBuildUNRAD1Test, BlocksEqualTheResidualCovarianceOfNlmeFits) {
    const quotedcsv::CsvTable t =
        quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/gls_marginal_cov_r.csv");
    const int cModel = t.Column("model"), cQuantity = t.Column("quantity"), cI = t.Column("i"), cJ = t.Column("j"),
              cValue = t.Column("value");
    // model -> quantity -> (i, j) -> value
    std::map<std::string, std::map<std::string, std::map<std::pair<int, int>, double>>> ref;
    for (const auto& row : t.rows) {
        const int i = static_cast<int>(quotedcsv::ParseNumber(row[cI].text));
        const int j = static_cast<int>(quotedcsv::ParseNumber(row[cJ].text));
        ref[row[cModel].text][row[cQuantity].text][{i, j}] = quotedcsv::ParseNumber(row[cValue].text);
    }
    const int dim = 4;
    auto expectCov = [&](const std::string& model, const AkSymMatrix& block) {
        const auto& cov = ref[model]["cov"];
        ASSERT_EQ(10u, cov.size());
        double largest = 0.0;
        for (const auto& e : cov) largest = std::max(largest, std::fabs(e.second));
        for (const auto& e : cov)
            EXPECT_NEAR(e.second, block.GetElem(e.first.first, e.first.second), 1e-13 * largest)
                << model << " (" << e.first.first << ", " << e.first.second << ")";
    };

    // UNR: row by row, σ_r then ρ_r0 .. ρ_r,r-1.
    const auto& unSd = ref["UN"]["sd"];
    const auto& unCorr = ref["UN"]["corr"];
    ASSERT_EQ(4u, unSd.size());
    ASSERT_EQ(6u, unCorr.size());
    std::vector<double> unr;
    for (int r = 0; r < dim; ++r) {
        unr.push_back(unSd.at({r, r}));
        for (int c = 0; c < r; ++c) unr.push_back(unCorr.at({r, c}));
    }
    AkSymMatrix block;
    ASSERT_TRUE(gUnr.IsValidMatrix(dim, unr, 0));
    EXPECT_EQ(0, gUnr.CheckMatrixPdType(dim, unr, 0));
    ASSERT_TRUE(gUnr.GetMatrix(dim, unr, 0, block));
    expectCov("UN", block);

    // AD1: σ_0, ρ_0, σ_1, ... with every ρ_i the lag-1 correlation.
    const auto& arSd = ref["AR1"]["sd"];
    const double phi = ref["AR1"]["corr"].at({1, 0});
    ASSERT_EQ(4u, arSd.size());
    std::vector<double> ad1;
    for (int r = 0; r < dim; ++r) {
        if (r > 0) ad1.push_back(phi);
        ad1.push_back(arSd.at({r, r}));
    }
    ASSERT_TRUE(gAd1.IsValidMatrix(dim, ad1, 0));
    EXPECT_EQ(0, gAd1.CheckMatrixPdType(dim, ad1, 0));
    ASSERT_TRUE(gAd1.GetMatrix(dim, ad1, 0, block));
    expectCov("AR1", block);
}

// A block of order 1 is one standard deviation in both structures: σ², 2σ and 2.
TEST(GLMMCovBuildUNRAD1Test, VectorFormsServeOnlyOrderOne) {
    for (const IGLMMCovarBuilder* b : kBoth) {
        SCOPED_TRACE(b->GetCovType());
        const std::vector<double> thetas = {7, 1.5};
        std::vector<double> diag(3, -9.0);
        ASSERT_TRUE(b->GetMatrix(1, thetas, 1, diag, 2));
        ASSERT_TRUE(b->GetFirstDeriv(1, thetas, 1, 0, diag, 1));
        ASSERT_TRUE(b->GetSecondDeriv(1, thetas, 1, 0, 0, diag, 0));
        EXPECT_EQ((std::vector<double>{2, 3, 2.25}), diag);
        AkSymMatrix out;
        ASSERT_TRUE(b->GetMatrix(1, thetas, 1, out));
        ExpectNear({{2.25}}, out, 0.0);

        const std::vector<double> before = diag;
        EXPECT_FALSE(b->GetMatrix(2, {1, 0, 1}, 0, diag, 0));  // not order 1
        EXPECT_FALSE(b->GetMatrix(1, thetas, 2, diag, 0));     // offset past the vector
        EXPECT_FALSE(b->GetMatrix(1, thetas, 0, diag, 3));     // start past the output
        EXPECT_FALSE(b->GetMatrix(1, thetas, 0, diag, -1));
        EXPECT_FALSE(b->GetFirstDeriv(1, thetas, 0, 1, diag, 0));
        EXPECT_FALSE(b->GetFirstDeriv(2, {1, 0, 1}, 0, 0, diag, 0));
        EXPECT_FALSE(b->GetSecondDeriv(1, thetas, 0, 0, 1, diag, 0));
        EXPECT_FALSE(b->GetSecondDeriv(2, {1, 0, 1}, 0, 0, 0, diag, 0));
        EXPECT_EQ(before, diag);
    }
}

TEST(GLMMCovBuildUNRAD1Test, ValidityAndPositiveDefiniteness) {
    const struct {
        const IGLMMCovarBuilder* b;
        int dim;
        std::vector<double> thetas;
        bool valid;
        int code;
    } cases[] = {
        {&gUnr, 2, {2, 3, 0.5}, true, 0},
        {&gUnr, 2, {2, 3, 1.0000001}, false, 1},  // the block is indefinite: a zeroed pivot
        {&gUnr, 2, {2, 3, 1}, true, 1},
        {&gUnr, 2, {2, 3, -1}, true, 1},
        {&gUnr, 2, {0, 3, 0.5}, true, 1},
        {&gUnr, 2, {-2, 3, 0.5}, false, 0},       // the block itself is positive definite
        {&gUnr, 3, {1, 1, 0.9, 1, 0.9, -0.9}, true, 1},  // correlations that do not fit together
        {&gUnr, 2, {2, 3, kNaN}, false, 2},
        {&gUnr, 2, {2, 3}, false, 2},             // run does not fit
        {&gUnr, 0, {1}, false, 2},
        {&gAd1, 3, {1, 0.5, 2, 0.8, 3}, true, 0},
        {&gAd1, 3, {1, 0.5, 2, -1, 3}, true, 1},
        {&gAd1, 3, {1, 1, 2, 0.8, 3}, true, 1},
        {&gAd1, 3, {1, 0.5, 2, 0.8, 1e-13}, true, 1},
        {&gAd1, 3, {1, 1.2, 2, 0.8, 3}, false, 2},
        {&gAd1, 3, {1, 0.5, -1e-300, 0.8, 3}, false, 2},
        {&gAd1, 3, {1, kNaN, 2, 0.8, 3}, false, 2},
        // The closed form: a correlation within 1e-12 of ±1, or a standard deviation below
        // 1e-12, makes the block singular.
        {&gAd1, 2, {1, 1 - 1e-13, 1}, true, 1},
        {&gAd1, 2, {1, 1 - 1e-11, 1}, true, 0},
        {&gAd1, 2, {1e-11, 0, 1}, true, 0},
        {&gAd1, 1, {0}, true, 1},
        {&gAd1, 3, {1, 0.5, 2, 0.8}, false, 2},   // run does not fit
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(c.valid, c.b->IsValidMatrix(c.dim, c.thetas, 0));
        EXPECT_EQ(c.code, c.b->CheckMatrixPdType(c.dim, c.thetas, 0));
    }
    // The run starts at the offset: values before it are not read.
    EXPECT_TRUE(gUnr.IsValidMatrix(3, kUnr3, 1));
    EXPECT_FALSE(gUnr.IsValidMatrix(3, kUnr3, -1));
    EXPECT_TRUE(gAd1.IsValidMatrix(2, {-5, 1, 0.5, 2}, 1));
}

constexpr auto kVar = GLMMConst_800::PARAM_VARIANCE;
constexpr auto kCorr = GLMMConst_800::PARAM_CORRELATION;

// The standard deviations come first in the output numbering, the correlations after them.
TEST(GLMMCovBuildUNRAD1Test, DescriptorsFieldByField) {
    ExpectDescriptors(gUnr, 3, 2,
                      {
                          {kVar, 0, 0, kMax, 0, "Var", 1, true},  // σ_0
                          {kVar, 0, 0, kMax, 1, "Var", 2, true},  // σ_1
                          {kCorr, 1, -1, 1, 3, "Corr", 1, false}, // ρ_10
                          {kVar, 0, 0, kMax, 2, "Var", 3, true},  // σ_2
                          {kCorr, 1, -1, 1, 4, "Corr", 2, false}, // ρ_20
                          {kCorr, 1, -1, 1, 5, "Corr", 3, false}, // ρ_21
                      });
    ExpectDescriptors(gUnr, 1, 2, {{kVar, 0, 0, kMax, 0, "Var", 1, true}});
    ExpectDescriptors(gAd1, 3, 2,
                      {
                          {kVar, 0, 0, kMax, 0, "Var", 1, true},    // σ_0
                          {kCorr, 1, -1, 1, 3, "AD1Rho", 4, false}, // ρ_0
                          {kVar, 0, 0, kMax, 1, "Var", 2, true},    // σ_1
                          {kCorr, 1, -1, 1, 4, "AD1Rho", 5, false}, // ρ_1
                          {kVar, 0, 0, kMax, 2, "Var", 3, true},    // σ_2
                      });
}

// The variance itself, not its square root, starts every standard deviation.
TEST(GLMMCovBuildUNRAD1Test, InitialThetas) {
    std::vector<double> thetas = {5};
    ASSERT_EQ(3, gUnr.GetInitThetas(2, 4.0, thetas));
    EXPECT_EQ((std::vector<double>{5, 4, 4, 0}), thetas);
    thetas.clear();
    ASSERT_EQ(6, gUnr.GetInitThetas(3, 2.0, thetas));
    EXPECT_EQ((std::vector<double>{2, 2, 0, 2, 0, 0}), thetas);
    thetas.clear();
    ASSERT_EQ(5, gAd1.GetInitThetas(3, 2.0, thetas));
    EXPECT_EQ((std::vector<double>{2, 0, 2, 0, 2}), thetas);
    for (const IGLMMCovarBuilder* b : kBoth) {
        EXPECT_EQ(-1, b->GetInitThetas(0, 2.0, thetas));
        EXPECT_EQ(-1, b->GetInitThetas(2, -0.5, thetas));
        EXPECT_EQ(-1, b->GetInitThetas(2, kNaN, thetas));
        EXPECT_EQ(5u, thetas.size());
    }
}

TEST(GLMMCovBuildUNRAD1Test, ThetaInSegment) {
    // UNR of order 3, segment (0, 2): σ_0, σ_2 and ρ_20 enter its submatrix.
    const bool unrIn[] = {true, false, false, true, true, false};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(unrIn[k], gUnr.IsThetaInSegmentMat({0, 2}, k)) << "UNR theta " << k;
    EXPECT_TRUE(gUnr.IsThetaInSegmentMat({1, 2}, 5));
    EXPECT_FALSE(gUnr.IsThetaInSegmentMat({2}, 5));

    // AD1: σ_a when row a is there; ρ_m whenever a row beyond m is there, even when the
    // derivative on the segment is zero (segment (2) for ρ_1).
    const struct { std::vector<int> segment; int k; bool in; } cases[] = {
        {{0, 1}, 3, false}, {{0, 2}, 3, true}, {{2}, 3, true}, {{1}, 1, true}, {{0}, 1, false},
        {{0, 2}, 2, false}, {{1}, 2, true}, {{0, 2}, 4, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.in, gAd1.IsThetaInSegmentMat(c.segment, c.k)) << "AD1 theta " << c.k << " segment of "
                                                                  << c.segment.size();
    for (const IGLMMCovarBuilder* b : kBoth) {
        EXPECT_FALSE(b->IsThetaInSegmentMat({}, 0));
        EXPECT_FALSE(b->IsThetaInSegmentMat({0, 1}, -1));
    }
}

// The products are the general ones; a derivative of another size than rInv is refused, and
// the second-derivative product is rInv R̈ rInv (not the zero of the linear structures).
TEST(GLMMCovBuildUNRAD1Test, RInverseProductsRefuseMismatchedSizes) {
    const AkSymMatrix rInv = ToSym({{2, 0.5}, {0.5, 1}});
    const AkSymMatrix wrong(3, true);
    const AkSymMatrix rDDot = ToSym({{0, 1}, {1, 2}});
    const std::vector<int> seg = {0, 1};
    for (const IGLMMCovarBuilder* b : kBoth) {
        SCOPED_TRACE(b->GetCovType());
        AkSymMatrix out(1, false);
        out.AsVector() = {7};
        const std::vector<IAkSymMatrix*> none;
        EXPECT_FALSE(b->ComputeRinvRdotRinv(seg, kAd13, 0, 0, rInv, wrong, out));
        EXPECT_FALSE(b->ComputeRinvR2ndDerivRinv(seg, kAd13, 0, 1, 0, rInv, wrong, none, out));
        EXPECT_FALSE(b->ComputeRinvRdot1RinvRdot2Rinv(seg, kAd13, 0, -1, 0, rInv, none, none, out));
        EXPECT_FALSE(b->ComputeRinvRdot1RinvRdot2Rinv(seg, kAd13, 0, 0, 0, rInv, none, none, out));
        EXPECT_EQ(1, out.GetNRows());
        EXPECT_EQ(7.0, out.GetElem(0, 0));

        ASSERT_TRUE(b->ComputeRinvR2ndDerivRinv(seg, kAd13, 0, 1, 0, rInv, rDDot, none, out));
        const Dense a = ToDense(rInv);
        ExpectNear(Mul(Mul(a, ToDense(rDDot)), a), out, 1e-15);
    }
}

// Variables: 0 y, 1 subject (2 levels), 2 repeated factor (3 levels); the residual block of
// order 3 has either structure, and the second subject lacks the middle measure.
TEST(GLMMCovBuildUNRAD1Test, ResidualBlockOfTheCovarianceManager) {
    const struct {
        GLMMConst_800::CovarType type;
        std::vector<double> thetas;
        Dense rOfSegment02;
        std::vector<double> init;
        int secondK, secondL;
        Dense secondOfSegment02;
    } cases[] = {
        {GLMMConst_800::COVAR_UNR, {1, 2, 0.5, 3, -0.2, 0.4}, {{1, -0.6}, {-0.6, 9}}, {3, 3, 0, 3, 0, 0},
         3, 0, {{0, -0.2}, {-0.2, 0}}},
        {GLMMConst_800::COVAR_AD1, {1, 0.5, 2, 0.8, 3}, {{1, 1.2}, {1.2, 9}}, {3, 0, 3, 0, 3},
         3, 1, {{0, 3}, {3, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ThreeLevelBlock block(c.type);
        ASSERT_TRUE(block.b.status.IsOK());
        std::vector<double>& thetas = block.thetas;
        GLMMCovar_800::GLMMCovarManager& m = block.Manager();
        ASSERT_TRUE(m.GetStatus().IsOK());
        ASSERT_EQ(static_cast<int>(c.thetas.size()), m.GetNTheta());
        ASSERT_TRUE(m.SetInitThetas(3));
        EXPECT_EQ(c.init, thetas);

        thetas = c.thetas;
        m.ResetConceptRMat();
        EXPECT_TRUE(m.IsRMatPd());
        AkSymMatrix r;
        ASSERT_TRUE(m.GetRBlock({0, 2}, 0, r));
        ExpectNear(c.rOfSegment02, r, 1e-15);
        EXPECT_FALSE(m.IsSecondDerivThetaRZero(c.secondK, c.secondL));
        ASSERT_TRUE(m.GetRThetaSecondDeriv({0, 2}, 0, c.secondK, c.secondL, r));
        ExpectNear(c.secondOfSegment02, r, 1e-15);
        ASSERT_TRUE(m.GetStatus().IsOK());
    }
}

// The operations the per-record passes call allocate nothing once their outputs have the
// block's order.
TEST(GLMMCovBuildUNRAD1Test, PerRecordOperationsReuseTheirOutputs) {
    const std::vector<int> seg = {0, 1, 2};
    ExpectPerRecordPassesAllocateNothing(gUnr, 3, {4, 1, 0.3, 3, 0.2, -0.1}, seg);
    ExpectPerRecordPassesAllocateNothing(gAd1, 3, {2, 0.3, 1, 0.5, 3}, seg);
}


}  // namespace glmm_cov_build_unrad1_test
