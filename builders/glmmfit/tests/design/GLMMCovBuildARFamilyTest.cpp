// The autoregressive covariance builders: AR1, ARH1 and ARMA11.

#include "glmmfit/design/GLMMCovBuildAR1.h"
#include "glmmfit/design/GLMMCovBuildARH1.h"
#include "glmmfit/design/GLMMCovBuildARMA11.h"
#include "glmmfit/design/GLMMCovBuilderFactory.h"

#include "glmmfit/design/GLMMCovarManager.h"

#include "ArmedAllocationCounter.h"
#include "CovarBuilderChecks.h"
#include "CovarDense.h"
#include "DesignFixture.h"
#include "DisplayCapture.h"
#include "QuotedCsv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace glmm_cov_build_ar_family_test {


using GLMMCovar_800::GLMMCovBuildAR1;
using GLMMCovar_800::GLMMCovBuildARH1;
using GLMMCovar_800::GLMMCovBuildARMA11;
using GLMMCovar_800::GLMMThetaDescriptor;
using GLMMCovar_800::IGLMMCovarBuilder;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;
using namespace covardense;
using namespace covarchecks;


const GLMMCovBuildAR1 gAr1;
const GLMMCovBuildARH1 gArh1;
const GLMMCovBuildARMA11 gArma11;
const IGLMMCovarBuilder* const kAll[] = {&gAr1, &gArh1, &gArma11};

TEST(GLMMCovBuildARFamilyTest, KindsCountsAndNames) {
    const struct { const IGLMMCovarBuilder* b; GLMMConst_800::CovarType type; const char* name; } kinds[] = {
        {&gAr1, GLMMConst_800::COVAR_AR1, "\n\nGLMMCovar::GLMMCovBuildAR1"},
        {&gArh1, GLMMConst_800::COVAR_ARH1, "\n\nGLMMCovar::GLMMCovBuildARH1"},
        {&gArma11, GLMMConst_800::COVAR_ARMA11, "\n\nGLMMCovar::GLMMCovBuildARMA11"},
    };
    for (const auto& c : kinds) {
        EXPECT_EQ(c.type, c.b->GetCovType());
        EXPECT_FALSE(c.b->IsDiagonal());
        EXPECT_FALSE(c.b->IsFirstDerivDiagonal(0));
        EXPECT_EQ(c.name, displaytest::Captured([&] { c.b->Display(); }));
        // The factory makes the same structure.
        std::unique_ptr<IGLMMCovarBuilder> made(GLMMCovar_800::NewCovarBuilder(c.type, 0));
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(c.type, made->GetCovType());
    }
    // Parameter counts for dim -1, 0, 1, 2, 3, 4, 10.
    const int dims[] = {-1, 0, 1, 2, 3, 4, 10};
    const struct { const IGLMMCovarBuilder* b; int p[7]; } counts[] = {
        {&gAr1, {-1, -1, 1, 2, 2, 2, 2}},
        {&gArh1, {-1, -1, 1, 3, 4, 5, 11}},
        {&gArma11, {-1, -1, 1, 2, 3, 3, 3}},
    };
    for (const auto& c : counts)
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(c.p[i], c.b->GetNParams(dims[i])) << c.b->GetCovType() << " dim " << dims[i];
}

TEST(GLMMCovBuildARFamilyTest, WorkedExampleBlocks) {
    AkSymMatrix out;
    // The runs start at offset 1 and are followed by a further theta that must not be read.
    ASSERT_TRUE(gAr1.GetMatrix(3, {9, 2, 0.5, 9}, 1, out));
    ExpectNear({{2, 1, 0.5}, {1, 2, 1}, {0.5, 1, 2}}, out, 0.0);
    ASSERT_TRUE(gAr1.GetFirstDeriv(3, {9, 2, 0.5, 9}, 1, 1, out));
    ExpectNear({{0, 2, 2}, {2, 0, 2}, {2, 2, 0}}, out, 0.0);

    ASSERT_TRUE(gArh1.GetMatrix(3, {9, 1, 0.5, 2, 3, 9}, 1, out));
    ExpectNear({{1, 1, 0.75}, {1, 4, 3}, {0.75, 3, 9}}, out, 0.0);

    ASSERT_TRUE(gArma11.GetMatrix(4, {9, 2, 0.5, 0.5, 9}, 1, out));
    ExpectNear({{2, 1, 0.5, 0.25}, {1, 2, 1, 0.5}, {0.5, 1, 2, 1}, {0.25, 0.5, 1, 2}}, out, 0.0);
    // Order 2 has only lag 1, sigma^2 phi; order 1 only the variance.
    ASSERT_TRUE(gArma11.GetMatrix(2, {3, -0.4}, 0, out));
    ExpectNear({{3, -1.2}, {-1.2, 3}}, out, 1e-15);
    ASSERT_TRUE(gArma11.GetMatrix(1, {3}, 0, out));
    ExpectNear({{3}}, out, 0.0);
    ASSERT_TRUE(gAr1.GetMatrix(1, {3}, 0, out));
    ExpectNear({{3}}, out, 0.0);
    ASSERT_TRUE(gArh1.GetMatrix(1, {3}, 0, out));
    ExpectNear({{9}}, out, 0.0);
}

// AR1 and ARMA11 blocks against sigma^2 times the Toeplitz matrix of R's ARMAacf
// (tools/refgen/glmmfit_arma_acf.R). ARMA11's phi is the process's lag-1 autocorrelation and rho
// its ar coefficient. The entries are at most 3 and formed with a few products: 1e-14 is a few
// units of rounding.
TEST(GLMMCovBuildARFamilyTest, BlocksEqualArmaAutocorrelationsOfR) {
    const quotedcsv::CsvTable t =
        quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/arma_acf_r.csv");
    const int cStruct = t.Column("structure"), cDim = t.Column("dim"), cS2 = t.Column("sigma2");
    const int cPhi = t.Column("phi"), cRho = t.Column("rho"), cI = t.Column("i"), cJ = t.Column("j");
    const int cValue = t.Column("value");
    ASSERT_EQ(440u, t.rows.size());
    AkSymMatrix out;
    int checked = 0;
    for (const auto& row : t.rows) {
        const bool ar1 = row[cStruct].text == "AR1";
        const int dim = static_cast<int>(quotedcsv::ParseNumber(row[cDim].text));
        std::vector<double> thetas = {quotedcsv::ParseNumber(row[cS2].text)};
        if (!ar1 && dim >= 2) thetas.push_back(quotedcsv::ParseNumber(row[cPhi].text));
        if ((ar1 && dim >= 2) || dim >= 3) thetas.push_back(quotedcsv::ParseNumber(row[cRho].text));
        const IGLMMCovarBuilder& b = ar1 ? static_cast<const IGLMMCovarBuilder&>(gAr1) : gArma11;
        ASSERT_TRUE(b.GetMatrix(dim, thetas, 0, out));
        const int i = static_cast<int>(quotedcsv::ParseNumber(row[cI].text));
        const int j = static_cast<int>(quotedcsv::ParseNumber(row[cJ].text));
        EXPECT_NEAR(quotedcsv::ParseNumber(row[cValue].text), out.GetElem(i, j), 1e-14)
            << row[cStruct].text << " dim " << dim << " (" << i << ", " << j << ")";
        ++checked;
    }
    EXPECT_EQ(440, checked);
}

// Derivatives at hand-worked points, where the closed forms and the lag-by-lag powers must agree
// with the tables (the generic central-difference check covers random points).
TEST(GLMMCovBuildARFamilyTest, DerivativesAtWorkedPoints) {
    AkSymMatrix out;
    const std::vector<double> ar1 = {2, 0.5};
    // AR1, rho twice: L (L - 1) sigma^2 rho^(L - 2): 4 at lag 2, 6 at lag 3.
    ASSERT_TRUE(gAr1.GetSecondDeriv(4, ar1, 0, 1, 1, out));
    ExpectNear({{0, 0, 4, 6}, {0, 0, 0, 4}, {4, 0, 0, 0}, {6, 4, 0, 0}}, out, 0.0);
    // sigma^2 and rho, either order: L rho^(L - 1).
    for (const auto& kl : {std::pair<int, int>{0, 1}, {1, 0}}) {
        ASSERT_TRUE(gAr1.GetSecondDeriv(4, ar1, 0, kl.first, kl.second, out));
        ExpectNear({{0, 1, 1, 0.75}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0.75, 1, 1, 0}}, out, 0.0);
    }
    ASSERT_TRUE(gAr1.GetFirstDeriv(3, ar1, 0, 0, out));
    ExpectNear({{1, 0.5, 0.25}, {0.5, 1, 0.5}, {0.25, 0.5, 1}}, out, 0.0);
    // At rho = 0 the derivative by rho is sigma^2 at lag 1 (rho^0 = 1) and 0 further out.
    ASSERT_TRUE(gAr1.GetFirstDeriv(3, {2, 0}, 0, 1, out));
    ExpectNear({{0, 2, 0}, {2, 0, 2}, {0, 2, 0}}, out, 0.0);

    // ARMA11 (sigma^2, phi, rho) = (2, 0.5, 0.5), order 5.
    const std::vector<double> arma = {2, 0.5, 0.5};
    struct Case { int k, l; Dense expected; };
    // Entries by lag 0 .. 4.
    auto toeplitz = [](std::vector<double> lags) {
        const std::size_t n = lags.size();
        Dense d(n, std::vector<double>(n));
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) d[i][j] = lags[i > j ? i - j : j - i];
        return d;
    };
    const Case first[] = {
        {0, -1, toeplitz({1, 0.5, 0.25, 0.125, 0.0625})},  // diagonal 1, phi rho^(L - 1)
        {1, -1, toeplitz({0, 2, 1, 0.5, 0.25})},           // sigma^2 rho^(L - 1)
        {2, -1, toeplitz({0, 0, 1, 1, 0.75})},             // (L - 1) sigma^2 phi rho^(L - 2)
    };
    for (const Case& c : first) {
        ASSERT_TRUE(gArma11.GetFirstDeriv(5, arma, 0, c.k, out));
        ExpectNear(c.expected, out, 0.0);
    }
    const Case second[] = {
        {0, 0, Zero(5)},
        {1, 1, Zero(5)},
        {1, 0, toeplitz({0, 1, 0.5, 0.25, 0.125})},  // rho^(L - 1)
        {2, 0, toeplitz({0, 0, 0.5, 0.5, 0.375})},   // (L - 1) phi rho^(L - 2)
        {2, 1, toeplitz({0, 0, 2, 2, 1.5})},         // (L - 1) sigma^2 rho^(L - 2)
        {2, 2, toeplitz({0, 0, 0, 2, 3})},           // (L - 1)(L - 2) sigma^2 phi rho^(L - 3)
    };
    for (const Case& c : second) {
        SCOPED_TRACE(::testing::Message() << "ARMA11 (" << c.k << ", " << c.l << ")");
        ASSERT_TRUE(gArma11.GetSecondDeriv(5, arma, 0, c.k, c.l, out));
        ExpectNear(c.expected, out, 0.0);
        ASSERT_TRUE(gArma11.GetSecondDeriv(5, arma, 0, c.l, c.k, out));
        ExpectNear(c.expected, out, 0.0);
    }
    // rho = 0: lag 2 keeps (L - 1) sigma^2 phi, lag 3 of the second derivative 2 sigma^2 phi.
    ASSERT_TRUE(gArma11.GetFirstDeriv(4, {2, 0.5, 0}, 0, 2, out));
    ExpectNear(toeplitz({0, 0, 1, 0}), out, 0.0);
    ASSERT_TRUE(gArma11.GetSecondDeriv(4, {2, 0.5, 0}, 0, 2, 2, out));
    ExpectNear(toeplitz({0, 0, 0, 2}), out, 0.0);

    // ARH1 (sigma_0, rho, sigma_1, sigma_2) = (1, 0.5, 2, 3).
    const std::vector<double> arh = {1, 0.5, 2, 3};
    const Case arhFirst[] = {
        {0, -1, {{2, 1, 0.75}, {1, 0, 0}, {0.75, 0, 0}}},         // sigma_0: 2 sigma_0, sigma_j rho^L
        {1, -1, {{0, 2, 3}, {2, 0, 6}, {3, 6, 0}}},               // L sigma_i sigma_j rho^(L - 1)
        {3, -1, {{0, 0, 0.25}, {0, 0, 1}, {0.25, 1, 6}}},         // sigma_2
    };
    for (const Case& c : arhFirst) {
        ASSERT_TRUE(gArh1.GetFirstDeriv(3, arh, 0, c.k, out));
        ExpectNear(c.expected, out, 0.0);
    }
    const Case arhSecond[] = {
        {2, 2, {{0, 0, 0}, {0, 2, 0}, {0, 0, 0}}},                // sigma_1 twice
        {3, 0, {{0, 0, 0.25}, {0, 0, 0}, {0.25, 0, 0}}},          // sigma_2, sigma_0: rho^2
        {3, 1, {{0, 0, 1}, {0, 0, 2}, {1, 2, 0}}},                // sigma_2, rho: L sigma_j rho^(L - 1)
        {1, 1, {{0, 0, 6}, {0, 0, 0}, {6, 0, 0}}},                // rho twice
    };
    for (const Case& c : arhSecond) {
        SCOPED_TRACE(::testing::Message() << "ARH1 (" << c.k << ", " << c.l << ")");
        ASSERT_TRUE(gArh1.GetSecondDeriv(3, arh, 0, c.k, c.l, out));
        ExpectNear(c.expected, out, 0.0);
        ASSERT_TRUE(gArh1.GetSecondDeriv(3, arh, 0, c.l, c.k, out));
        ExpectNear(c.expected, out, 0.0);
    }
    // ARH1 at rho = 0: pow gives rho^0 = 1, so lag 1 of the derivative by rho is sigma_i sigma_j,
    // and lag 2 of the second derivative by rho 2 sigma_i sigma_j.
    const std::vector<double> arh0 = {1, 0, 2, 3};
    ASSERT_TRUE(gArh1.GetFirstDeriv(3, arh0, 0, 1, out));
    ExpectNear({{0, 2, 0}, {2, 0, 6}, {0, 6, 0}}, out, 0.0);
    ASSERT_TRUE(gArh1.GetSecondDeriv(3, arh0, 0, 1, 1, out));
    ExpectNear({{0, 0, 6}, {0, 0, 0}, {6, 0, 0}}, out, 0.0);
    ASSERT_TRUE(gArh1.GetSecondDeriv(3, arh0, 0, 2, 1, out));
    ExpectNear({{0, 1, 0}, {1, 0, 3}, {0, 3, 0}}, out, 0.0);
    ASSERT_TRUE(gArh1.GetMatrix(3, arh0, 0, out));
    ExpectNear({{1, 0, 0}, {0, 4, 0}, {0, 0, 9}}, out, 0.0);
}

TEST(GLMMCovBuildARFamilyTest, VectorFormsServeOnlyOrderOne) {
    // Written values for matrix, first and second derivative: sigma^2 = 3 (ARH1: sigma_0 = 3).
    const struct { const IGLMMCovarBuilder* b; double m, d1, d2; } cases[] = {
        {&gAr1, 3, 1, 0}, {&gArh1, 9, 6, 2}, {&gArma11, 3, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.b->GetCovType());
        const std::vector<double> thetas = {7, 3};
        std::vector<double> diag(3, -9.0);
        ASSERT_TRUE(c.b->GetMatrix(1, thetas, 1, diag, 2));
        ASSERT_TRUE(c.b->GetFirstDeriv(1, thetas, 1, 0, diag, 1));
        ASSERT_TRUE(c.b->GetSecondDeriv(1, thetas, 1, 0, 0, diag, 0));
        EXPECT_EQ((std::vector<double>{c.d2, c.d1, c.m}), diag);
        const std::vector<double> before = diag;
        EXPECT_FALSE(c.b->GetMatrix(2, {1, 0.5, 1}, 0, diag, 0));  // order 2 is not diagonal
        EXPECT_FALSE(c.b->GetMatrix(1, thetas, 2, diag, 0));       // run past the vector
        EXPECT_FALSE(c.b->GetMatrix(1, thetas, 0, diag, 3));       // start past the output
        EXPECT_FALSE(c.b->GetFirstDeriv(1, thetas, 0, 1, diag, 0));
        EXPECT_FALSE(c.b->GetFirstDeriv(2, {1, 0.5, 1}, 0, 0, diag, 0));
        EXPECT_FALSE(c.b->GetSecondDeriv(1, thetas, 0, 0, 1, diag, 0));
        EXPECT_EQ(before, diag);
    }
}

TEST(GLMMCovBuildARFamilyTest, RefusedArgumentsLeaveTheOutputUnchanged) {
    for (const IGLMMCovarBuilder* b : kAll) {
        SCOPED_TRACE(b->GetCovType());
        const int p = b->GetNParams(3);
        const std::vector<double> thetas(static_cast<std::size_t>(p - 1), 0.5);  // one short
        const std::vector<double> full(static_cast<std::size_t>(p), 0.5);
        AkSymMatrix out(2, false);
        out.AsVector() = {7, 8, 9};
        EXPECT_FALSE(b->GetMatrix(3, thetas, 0, out));
        EXPECT_FALSE(b->GetMatrix(3, full, -1, out));
        EXPECT_FALSE(b->GetMatrix(0, full, 0, out));
        EXPECT_FALSE(b->GetFirstDeriv(3, thetas, 0, 0, out));
        EXPECT_FALSE(b->GetFirstDeriv(3, full, 0, p, out));
        EXPECT_FALSE(b->GetFirstDeriv(3, full, 0, -1, out));
        EXPECT_FALSE(b->GetSecondDeriv(3, full, 0, 0, p, out));
        EXPECT_FALSE(b->GetSecondDeriv(3, full, 0, -1, 0, out));
        EXPECT_FALSE(b->GetSecondDeriv(3, thetas, 0, 0, 0, out));
        EXPECT_EQ(2, out.GetNRows());
        EXPECT_EQ((std::vector<double>{7, 8, 9}), out.AsVectorConst());
    }
}

TEST(GLMMCovBuildARFamilyTest, SecondDerivativeZeroTables) {
    struct Case { const IGLMMCovarBuilder* b; int dim, k, l; bool zero; };
    const Case cases[] = {
        // AR1: order 1 always; (0, 0); (1, 1) only at order 2.
        {&gAr1, 1, 0, 0, true}, {&gAr1, 1, 1, 1, true}, {&gAr1, 2, 0, 0, true}, {&gAr1, 2, 1, 1, true},
        {&gAr1, 2, 1, 0, false}, {&gAr1, 2, 0, 1, false}, {&gAr1, 3, 1, 1, false}, {&gAr1, 3, 0, 0, true},
        {&gAr1, 0, 0, 0, false}, {&gAr1, -1, 0, 0, false}, {&gAr1, 3, 2, 2, false},
        // ARH1: only rho twice at order 2.
        {&gArh1, 2, 1, 1, true}, {&gArh1, 3, 1, 1, false}, {&gArh1, 1, 0, 0, false}, {&gArh1, 2, 0, 0, false},
        {&gArh1, 2, 2, 0, false}, {&gArh1, 2, 2, 1, false}, {&gArh1, 4, 3, 2, false},
        // ARMA11: sigma^2 and phi twice; rho twice only at order 3; never two different ones.
        {&gArma11, 3, 2, 2, true}, {&gArma11, 4, 2, 2, false}, {&gArma11, 5, 0, 0, true},
        {&gArma11, 5, 1, 1, true}, {&gArma11, 5, 1, 0, false}, {&gArma11, 3, 2, 1, false},
        {&gArma11, 3, 0, 2, false}, {&gArma11, 0, 0, 0, false}, {&gArma11, 5, 3, 3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.zero, c.b->IsSecondDerivZero(c.dim, c.k, c.l))
            << c.b->GetCovType() << " dim " << c.dim << " (" << c.k << ", " << c.l << ")";
}

TEST(GLMMCovBuildARFamilyTest, ValidityAndPositiveDefinitenessCodes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { const IGLMMCovarBuilder* b; int dim; std::vector<double> thetas; bool valid; int code; };
    const Case cases[] = {
        {&gAr1, 3, {2, 1}, true, 1},
        {&gAr1, 3, {2, -1}, true, 1},
        {&gAr1, 3, {2, 0.999}, true, 0},
        {&gAr1, 3, {2, 1 - 5e-13}, true, 1},   // inside the tolerance of 1
        {&gAr1, 3, {2, -1 + 2e-12}, true, 0},  // outside it
        {&gAr1, 3, {0, 0.5}, true, 1},
        {&gAr1, 3, {5e-13, 0.5}, true, 1},
        {&gAr1, 3, {2, 1.5}, false, 2},
        {&gAr1, 3, {-1e-300, 0.5}, false, 2},
        {&gAr1, 3, {2, nan}, false, 2},
        {&gAr1, 3, {inf, 0.5}, true, 2},       // not computable
        {&gAr1, 1, {2, 7}, true, 0},           // order 1: what follows the block is not read
        {&gAr1, 1, {1e-13, 7}, true, 1},
        {&gAr1, 2, {2}, false, 2},             // run does not fit
        {&gAr1, 0, {2, 0.5}, false, 2},
        // ARH1 (sigma_0, rho, sigma_1, ...)
        {&gArh1, 3, {1, 0.5, 2, 3}, true, 0},
        {&gArh1, 3, {1, 1, 2, 3}, true, 1},
        {&gArh1, 3, {1, -1, 2, 3}, true, 1},
        {&gArh1, 3, {1, 0.5, 2, 5e-13}, true, 1},
        {&gArh1, 3, {0, 0.5, 2, 3}, true, 1},
        {&gArh1, 3, {1, 0.5, -2, 3}, false, 2},
        {&gArh1, 3, {1, -1.01, 2, 3}, false, 2},
        {&gArh1, 3, {1, 0.5, 2}, false, 2},
        {&gArh1, 1, {2, 5}, true, 0},          // order 1: only sigma_0
        {&gArh1, 1, {0, 5}, true, 1},
        {&gArh1, 2, {1, 0, 1}, true, 0},
        // ARMA11 by Cholesky of the block.
        {&gArma11, 4, {2, 0.5, 0.5}, true, 0},
        {&gArma11, 3, {1, 1, 1}, true, 1},      // every entry 1: rank 1
        {&gArma11, 2, {1, -1}, true, 1},
        {&gArma11, 3, {1, 1, -1}, true, 1},     // indefinite: a zeroed pivot
        {&gArma11, 3, {0, 0.5, 0.5}, true, 1},
        {&gArma11, 3, {2, 1.5, 0}, false, 1},   // invalid phi, indefinite block
        {&gArma11, 3, {2, 0.5, 1.5}, false, 0},  // invalid rho, yet a positive definite block
        {&gArma11, 3, {-1, 0.5, 0.5}, false, 1},
        {&gArma11, 1, {2, 9, 9}, true, 0},
        {&gArma11, 3, {2, nan, 0}, false, 2},
        {&gArma11, 3, {2, 0.5}, false, 2},      // run does not fit
        {&gArma11, 0, {2}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.b->GetCovType() << " dim " << c.dim << " first theta " << c.thetas[0]
                                          << " second " << (c.thetas.size() > 1 ? c.thetas[1] : -99));
        EXPECT_EQ(c.valid, c.b->IsValidMatrix(c.dim, c.thetas, 0));
        EXPECT_EQ(c.code, c.b->CheckMatrixPdType(c.dim, c.thetas, 0));
    }
    // The run is read from its offset.
    EXPECT_TRUE(gArh1.IsValidMatrix(2, {-5, 1, 0.5, 2}, 1));
    EXPECT_FALSE(gArh1.IsValidMatrix(2, {1, 0.5, 2}, -1));
}

TEST(GLMMCovBuildARFamilyTest, DescriptorsFieldByField) {
    using GLMMConst_800::PARAM_CORRELATION;
    using GLMMConst_800::PARAM_VARIANCE;
    const ExpectedDescriptor ar1Var = {PARAM_VARIANCE, 0, 0.0, kMax, 0, "AR1Diagonal", -1, false};
    ExpectDescriptors(gAr1, 3, 3, {ar1Var, {PARAM_CORRELATION, 1, -1.0, 1.0, 1, "AR1Rho", -1, false}});
    ExpectDescriptors(gAr1, 1, 3, {ar1Var});

    auto var = [](int row) { return ExpectedDescriptor{PARAM_VARIANCE, 0, 0.0, kMax, row, "Var", row + 1, true}; };
    auto arhRho = [](int dim) {
        return ExpectedDescriptor{PARAM_CORRELATION, 1, -1.0, 1.0, dim, "ARH1Rho", -1, false};
    };
    ExpectDescriptors(gArh1, 3, 3, {var(0), arhRho(3), var(1), var(2)});
    ExpectDescriptors(gArh1, 5, 3, {var(0), arhRho(5), var(1), var(2), var(3), var(4)});
    ExpectDescriptors(gArh1, 1, 3, {var(0)});

    const ExpectedDescriptor armaVar = {PARAM_VARIANCE, 0, 0.0, kMax, 0, "ARMA11Diagonal", -1, false};
    auto phi = [](int out) { return ExpectedDescriptor{PARAM_CORRELATION, 1, -1.0, 1.0, out, "ARMA11Phi", -1, false}; };
    const ExpectedDescriptor armaRho = {PARAM_CORRELATION, 1, -1.0, 1.0, 1, "ARMA11Rho", -1, false};
    ExpectDescriptors(gArma11, 4, 3, {armaVar, phi(2), armaRho});
    ExpectDescriptors(gArma11, 3, 3, {armaVar, phi(2), armaRho});
    ExpectDescriptors(gArma11, 2, 3, {armaVar, phi(1)});
    ExpectDescriptors(gArma11, 1, 3, {armaVar});

    for (const IGLMMCovarBuilder* b : kAll) {
        std::vector<GLMMThetaDescriptor> list(1);
        EXPECT_EQ(-1, b->GetParamDescriptors(0, list));
        EXPECT_EQ(1u, list.size());
    }
}

TEST(GLMMCovBuildARFamilyTest, InitialThetas) {
    const struct { const IGLMMCovarBuilder* b; int dim; std::vector<double> appended; } cases[] = {
        {&gAr1, 1, {2.5}},
        {&gAr1, 4, {2.5, 0}},
        // The variance value itself for every standard deviation, not its square root.
        {&gArh1, 1, {2.5}},
        {&gArh1, 3, {2.5, 0, 2.5, 2.5}},
        {&gArma11, 1, {2.5}},
        {&gArma11, 2, {2.5, 0}},
        {&gArma11, 5, {2.5, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<double> thetas = {7};
        ASSERT_EQ(static_cast<int>(c.appended.size()), c.b->GetInitThetas(c.dim, 2.5, thetas));
        std::vector<double> expected = {7};
        expected.insert(expected.end(), c.appended.begin(), c.appended.end());
        EXPECT_EQ(expected, thetas) << c.b->GetCovType() << " dim " << c.dim;
    }
    for (const IGLMMCovarBuilder* b : kAll) {
        std::vector<double> thetas = {7};
        EXPECT_EQ(-1, b->GetInitThetas(0, 2.5, thetas));
        EXPECT_EQ(-1, b->GetInitThetas(3, -0.5, thetas));
        EXPECT_EQ(-1, b->GetInitThetas(3, std::numeric_limits<double>::quiet_NaN(), thetas));
        EXPECT_EQ(1u, thetas.size());
    }
}

TEST(GLMMCovBuildARFamilyTest, ThetaInSegment) {
    struct Case { const IGLMMCovarBuilder* b; std::vector<int> segment; int k; bool in; };
    const Case cases[] = {
        {&gAr1, {2}, 0, true}, {&gAr1, {2}, 1, false}, {&gAr1, {0, 3}, 1, true}, {&gAr1, {0, 3}, 2, false},
        {&gAr1, {0, 3}, -1, false}, {&gAr1, {}, 0, false},
        // ARH1: sigma of row 2 is k = 3; sigma_0 is k = 0; rho is k = 1.
        {&gArh1, {0, 2}, 3, true}, {&gArh1, {0, 2}, 2, false}, {&gArh1, {0, 2}, 0, true},
        {&gArh1, {1, 2}, 0, false}, {&gArh1, {0, 2}, 1, true}, {&gArh1, {2}, 1, false},
        {&gArh1, {0, 2}, -1, false}, {&gArh1, {}, 1, false},
        // ARMA11: rho needs a pair of rows at lag 2 or more.
        {&gArma11, {1, 2}, 2, false}, {&gArma11, {0, 2}, 2, true}, {&gArma11, {1, 2, 3}, 2, true},
        {&gArma11, {1, 2}, 1, true}, {&gArma11, {3}, 1, false}, {&gArma11, {3}, 0, true},
        {&gArma11, {0, 4}, 3, false}, {&gArma11, {}, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.in, c.b->IsThetaInSegmentMat(c.segment, c.k))
            << c.b->GetCovType() << " k " << c.k << " segment of " << c.segment.size();
}

// The R-inverse products of one segment of a block, against dense products of its
// submatrices; the shortcut forms (sigma^2 and phi identities, the 1e-7 thresholds, pairs in
// either order) must give the same matrices.
void ExpectProductsEqualDense(const IGLMMCovarBuilder& b, int dim, const std::vector<double>& thetas,
                              const std::vector<int>& seg, double tol) {
    const int offset = 1;
    std::vector<double> run = {9.0};
    run.insert(run.end(), thetas.begin(), thetas.end());
    SegmentProducts s;
    MakeSegmentProducts(b, dim, run, offset, seg, -1.0, s);
    const int p = b.GetNParams(dim);
    for (int k = 0; k < p; ++k) {
        SCOPED_TRACE(::testing::Message() << "k " << k);
        const Dense rk = ToDense(s.rDot[static_cast<std::size_t>(k)]);
        const Dense pk = Mul(Mul(s.a, rk), s.a);
        ExpectNear(pk, s.prod[static_cast<std::size_t>(k)], tol);
        for (int l = 0; l < p; ++l) {
            SCOPED_TRACE(::testing::Message() << "l " << l);
            const Dense pl = Mul(Mul(s.a, ToDense(s.rDot[static_cast<std::size_t>(l)])), s.a);
            AkSymMatrix out;
            ASSERT_TRUE(b.ComputeRinvRdot1RinvRdot2Rinv(seg, run, offset, k, l, s.rInv, s.rDots, s.prods, out));
            ExpectNear(Add(Mul(Mul(s.a, rk), pl), Mul(Mul(pl, rk), s.a)), out, tol);
            AkSymMatrix second, secondSub;
            ASSERT_TRUE(b.GetSecondDeriv(dim, run, offset, k, l, second));
            ASSERT_TRUE(second.ExtractSubmatrix(seg, secondSub));
            ASSERT_TRUE(b.ComputeRinvR2ndDerivRinv(seg, run, offset, k, l, s.rInv, secondSub, s.prods, out));
            ExpectNear(Mul(Mul(s.a, ToDense(secondSub)), s.a), out, tol);
        }
    }
}

// Entries of R^-1 are of order 1 to 10 here; sums of a few dozen products: 1e-10.
TEST(GLMMCovBuildARFamilyTest, RInverseProductsEqualDenseProducts) {
    const std::vector<int> whole = {0, 1, 2, 3, 4}, gappy = {0, 2, 3}, pair = {1, 4}, one = {2};
    struct Case { const IGLMMCovarBuilder* b; std::vector<double> thetas; };
    const Case cases[] = {
        {&gAr1, {2.0, 0.6}},
        {&gAr1, {0.3, -0.7}},
        {&gAr1, {1.5, 0.0}},
        {&gArh1, {1.2, 0.5, 0.8, 2.0, 1.1, 0.6}},
        {&gArh1, {1.2, 0.0, 0.8, 2.0, 1.1, 0.6}},
        {&gArma11, {2.0, 0.6, 0.5}},
        {&gArma11, {0.7, -0.4, 0.8}},
        {&gArma11, {1.5, 0.5, 0.0}},
        {&gArma11, {2.0, 0.0, 0.5}},   // phi = 0: R^-1 = I / sigma^2
        {&gArma11, {2.0, 5e-8, 0.5}},  // below the threshold: the same forms
    };
    for (const Case& c : cases)
        for (const auto* seg : {&whole, &gappy, &pair, &one}) {
            SCOPED_TRACE(::testing::Message() << c.b->GetCovType() << " thetas " << c.thetas[0] << ", "
                                              << c.thetas[1] << " segment of " << seg->size());
            // phi just below the threshold replaces R^-1 by I / sigma^2: exact up to phi.
            const double tol = c.thetas[1] == 5e-8 ? 1e-6 : 1e-10;
            ExpectProductsEqualDense(*c.b, 5, c.thetas, *seg, tol);
        }
    // Orders 2 and 3 of ARMA11 (phi without rho, rho with only lag 2).
    ExpectProductsEqualDense(gArma11, 2, {1.5, -0.5}, {0, 1}, 1e-10);
    ExpectProductsEqualDense(gArma11, 3, {1.5, -0.5, 0.7}, {0, 1, 2}, 1e-10);
    ExpectProductsEqualDense(gAr1, 2, {1.5, -0.5}, {0, 1}, 1e-10);
}

// Below a variance of 1e-7 every AR1 and ARMA11 product is the zero matrix of rInv's order.
TEST(GLMMCovBuildARFamilyTest, TinyVarianceGivesZeroProducts) {
    const std::vector<int> seg = {0, 1, 2};
    const AkSymMatrix rInv = ToSym({{3, 1, 0}, {1, 3, 1}, {0, 1, 3}});
    AkSymMatrix dummy = ToSym({{1, 2, 3}, {2, 1, 2}, {3, 2, 1}});
    const std::vector<IAkSymMatrix*> list = {&dummy, &dummy, &dummy};
    for (const IGLMMCovarBuilder* b : {static_cast<const IGLMMCovarBuilder*>(&gAr1),
                                       static_cast<const IGLMMCovarBuilder*>(&gArma11)}) {
        const std::vector<double> thetas = {5e-8, 0.5, 0.5};
        const int p = b->GetNParams(3);
        for (int k = 0; k < p; ++k) {
            AkSymMatrix out(1, false);
            out.AsVector() = {4};
            ASSERT_TRUE(b->ComputeRinvRdotRinv(seg, thetas, 0, k, rInv, dummy, out));
            ExpectNear(Zero(3), out, 0.0);
            for (int l = 0; l < p; ++l) {
                AkSymMatrix o2(1, false), o3(1, false);
                ASSERT_TRUE(b->ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, k, l, rInv, list, list, o2));
                ExpectNear(Zero(3), o2, 0.0);
                ASSERT_TRUE(b->ComputeRinvR2ndDerivRinv(seg, thetas, 0, k, l, rInv, dummy, list, o3));
                ExpectNear(Zero(3), o3, 0.0);
            }
        }
    }
}

// With |phi| below 1e-7 (sigma^2 = 2) the ARMA11 products by phi are the given derivatives over
// sigma^4 = 4, whatever rInv holds; at 1e-7 and above they come from rInv.
TEST(GLMMCovBuildARFamilyTest, ArmaSmallPhiScalesTheGivenDerivatives) {
    const std::vector<int> seg = {0, 1, 2};
    const AkSymMatrix rInv = ToSym({{3, 1, 0}, {1, 3, 1}, {0, 1, 3}});
    AkSymMatrix given = ToSym({{1, 2, 3}, {2, 5, 2}, {3, 2, 1}});
    const Dense quarter = {{0.25, 0.5, 0.75}, {0.5, 1.25, 0.5}, {0.75, 0.5, 0.25}};
    const std::vector<IAkSymMatrix*> list = {&given, &given, &given};
    AkSymMatrix out;
    for (double phi : {0.0, 5e-8, -9.9e-8}) {
        SCOPED_TRACE(::testing::Message() << "phi " << phi);
        const std::vector<double> thetas = {2, phi, 0.5};
        ASSERT_TRUE(gArma11.ComputeRinvRdotRinv(seg, thetas, 0, 1, rInv, given, out));
        ExpectNear(quarter, out, 0.0);
        for (int k = 0; k < 3; ++k)
            for (int l = 0; l < 3; ++l) {
                if (k == 0 && l == 0) continue;  // linear in sigma^2: zero whatever is given
                ASSERT_TRUE(gArma11.ComputeRinvR2ndDerivRinv(seg, thetas, 0, k, l, rInv, given, list, out));
                ExpectNear(quarter, out, 0.0);
            }
        // The derivative by rho carries phi: its products are zero.
        ASSERT_TRUE(gArma11.ComputeRinvRdotRinv(seg, thetas, 0, 2, rInv, given, out));
        ExpectNear(Zero(3), out, 0.0);
        ASSERT_TRUE(gArma11.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, 2, 1, rInv, list, list, out));
        ExpectNear(Zero(3), out, 0.0);
        ASSERT_TRUE(gArma11.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, 2, 2, rInv, list, list, out));
        ExpectNear(Zero(3), out, 0.0);
        // phi twice: 2 Rdot_phi Rdot_phi / sigma^6 = given^2 / 4 from the given derivative.
        ASSERT_TRUE(gArma11.ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, 1, 1, rInv, list, list, out));
        ExpectNear({{3.5, 4.5, 2.5}, {4.5, 8.25, 4.5}, {2.5, 4.5, 3.5}}, out, 1e-15);
    }
    // At phi = 1e-7 the identity (R^-1 - sigma^2 R^-1 R^-1) / phi is used.
    const std::vector<double> thetas = {2, 1e-7, 0.5};
    ASSERT_TRUE(gArma11.ComputeRinvRdotRinv(seg, thetas, 0, 1, rInv, given, out));
    const Dense a = ToDense(rInv);
    Dense expected = Mul(a, a);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) expected[i][j] = (a[i][j] - 2.0 * expected[i][j]) / 1e-7;
    ExpectNear(expected, out, 1e-6);
}

// Just above the variance threshold the products are formed: A / sigma^2 for sigma^2.
TEST(GLMMCovBuildARFamilyTest, VarianceAtTheThresholdScalesRInverse) {
    const std::vector<int> seg = {0, 1};
    const AkSymMatrix rInv = ToSym({{2, 1}, {1, 2}});
    const std::vector<double> thetas = {1e-7, 0.5, 0.5};
    AkSymMatrix out;
    for (const IGLMMCovarBuilder* b : {static_cast<const IGLMMCovarBuilder*>(&gAr1),
                                       static_cast<const IGLMMCovarBuilder*>(&gArma11)}) {
        ASSERT_TRUE(b->ComputeRinvRdotRinv(seg, thetas, 0, 0, rInv, rInv, out));
        ExpectNear({{2e7, 1e7}, {1e7, 2e7}}, out, 1e-7);
    }
}

TEST(GLMMCovBuildARFamilyTest, RInverseProductsRefuseBadArguments) {
    const std::vector<int> seg = {0, 1};
    const AkSymMatrix rInv = ToSym({{2, 1}, {1, 2}});
    AkSymMatrix d = ToSym({{1, 0}, {0, 1}});
    AkSymMatrix wrongOrder(3, true);
    const std::vector<IAkSymMatrix*> list = {&d, &d, &d}, shortList = {&d};
    const std::vector<double> thetas = {2, 0.5, 0.5};
    for (const IGLMMCovarBuilder* b : kAll) {
        SCOPED_TRACE(b->GetCovType());
        AkSymMatrix out(1, false);
        out.AsVector() = {4};
        EXPECT_FALSE(b->ComputeRinvRdotRinv(seg, thetas, 0, -1, rInv, d, out));
        EXPECT_FALSE(b->ComputeRinvRdotRinv(seg, thetas, 0, 1, rInv, wrongOrder, out));
        EXPECT_FALSE(b->ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, 1, -1, rInv, list, list, out));
        EXPECT_FALSE(b->ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, 1, 1, rInv, shortList, shortList, out));
        EXPECT_FALSE(b->ComputeRinvR2ndDerivRinv(seg, thetas, 0, -1, 0, rInv, d, list, out));
        EXPECT_FALSE(b->ComputeRinvR2ndDerivRinv(seg, thetas, 0, 1, 1, rInv, wrongOrder, list, out));
        EXPECT_EQ(1, out.GetNRows());
        EXPECT_EQ(4.0, out.GetElem(0, 0));
    }
    // AR1 and ARMA11 read sigma^2 (and phi) from the run and know only their own parameters.
    for (const IGLMMCovarBuilder* b : {static_cast<const IGLMMCovarBuilder*>(&gAr1),
                                       static_cast<const IGLMMCovarBuilder*>(&gArma11)}) {
        AkSymMatrix out;
        const int beyond = b->GetNParams(5);
        EXPECT_FALSE(b->ComputeRinvRdotRinv(seg, thetas, -1, 0, rInv, d, out));
        EXPECT_FALSE(b->ComputeRinvRdotRinv(seg, thetas, 3, 0, rInv, d, out));
        EXPECT_FALSE(b->ComputeRinvRdotRinv(seg, thetas, 0, beyond, rInv, d, out));
        EXPECT_FALSE(b->ComputeRinvRdot1RinvRdot2Rinv(seg, thetas, 0, beyond, 0, rInv, list, list, out));
        EXPECT_FALSE(b->ComputeRinvR2ndDerivRinv(seg, thetas, 0, 0, beyond, rInv, d, list, out));
        EXPECT_FALSE(b->ComputeRinvR2ndDerivRinv(seg, thetas, -1, 0, 0, rInv, d, list, out));
    }
}

// A product written over one of its inputs (rInv, or the product P_k it reads) gives what a
// separate output gets.
TEST(GLMMCovBuildARFamilyTest, ProductsMayOverwriteTheirInputs) {
    const std::vector<int> seg = {0, 1, 2, 3};
    struct Case { const IGLMMCovarBuilder* b; std::vector<double> thetas; };
    const Case cases[] = {{&gAr1, {2, 0.5}}, {&gArh1, {1, 0.5, 2, 3, 1.5}}, {&gArma11, {2, 0.5, 0.5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b->GetCovType());
        const int p = c.b->GetNParams(4);
        SegmentProducts s;
        MakeSegmentProducts(*c.b, 4, c.thetas, 0, seg, -1.0, s);
        for (int k = 0; k < p; ++k) {
            SCOPED_TRACE(::testing::Message() << "k " << k);
            AkSymMatrix inPlace = s.rInv;
            ASSERT_TRUE(c.b->ComputeRinvRdotRinv(seg, c.thetas, 0, k, inPlace, s.rDot[static_cast<std::size_t>(k)],
                                                 inPlace));
            ExpectNear(ToDense(s.prod[static_cast<std::size_t>(k)]), inPlace, 1e-13);
            for (int l = 0; l < k; ++l) {
                SCOPED_TRACE(::testing::Message() << "l " << l);
                AkSymMatrix separate;
                ASSERT_TRUE(c.b->ComputeRinvRdot1RinvRdot2Rinv(seg, c.thetas, 0, k, l, s.rInv, s.rDots, s.prods,
                                                               separate));
                // Over P_k: the copy in the list is the one the builder reads.
                const AkSymMatrix saved = s.prod[static_cast<std::size_t>(k)];
                ASSERT_TRUE(c.b->ComputeRinvRdot1RinvRdot2Rinv(seg, c.thetas, 0, k, l, s.rInv, s.rDots, s.prods,
                                                               s.prod[static_cast<std::size_t>(k)]));
                ExpectNear(ToDense(separate), s.prod[static_cast<std::size_t>(k)], 1e-13);
                s.prod[static_cast<std::size_t>(k)] = saved;
            }
        }
    }
}

// The operations the per-record passes call allocate nothing once their outputs (and ARMA11's
// work matrices) have the segment's order.
TEST(GLMMCovBuildARFamilyTest, PerRecordOperationsReuseTheirOutputs) {
    const std::vector<int> seg = {0, 1, 2, 3};
    ExpectPerRecordPassesAllocateNothing(gAr1, 4, {2, 0.5}, seg);
    ExpectPerRecordPassesAllocateNothing(gArh1, 4, {1, 0.5, 2, 3, 1.5}, seg);
    ExpectPerRecordPassesAllocateNothing(gArma11, 4, {2, 0.5, 0.5}, seg);
}

// An ARMA11 residual over three repeated measures through the covariance manager. Variables:
// 0 y, 1 subject (2 levels), 2 repeated factor (3 levels); subject 1 lacks the middle measure.
TEST(GLMMCovBuildARFamilyTest, ArmaResidualThroughTheCovarianceManager) {
    ThreeLevelBlock block(GLMMConst_800::COVAR_ARMA11);
    ASSERT_TRUE(block.b.status.IsOK());
    std::vector<double>& thetas = block.thetas;
    GLMMCovar_800::GLMMCovarManager& m = block.Manager();
    ASSERT_TRUE(m.GetStatus().IsOK());
    ASSERT_EQ(3, m.GetNTheta());
    const std::vector<GLMMThetaDescriptor>& d = m.GetThetaDescriptors();
    EXPECT_EQ(GLMMConst_800::COVAR_ARMA11, d[2].covType);
    EXPECT_FALSE(d[2].isRandom);
    EXPECT_EQ(1, d[2].outputIndex);

    thetas = {2, 0.5, 0.4};
    EXPECT_TRUE(m.IsRMatPd());
    AkSymMatrix r;
    ASSERT_TRUE(m.GetRBlock({0, 2}, 0, r));
    ExpectNear({{2, 0.4}, {0.4, 2}}, r, 1e-15);
    // rho enters the subject with rows 0 and 2 only.
    EXPECT_TRUE(m.IsThetaParamUsedInRBlock(2, {0, 2}, 0));
    EXPECT_FALSE(m.IsThetaParamUsedInRBlock(2, {1, 2}, 0));

    ASSERT_TRUE(m.SetInitThetas(2));
    EXPECT_EQ((std::vector<double>{2, 0, 0}), thetas);
}


}  // namespace glmm_cov_build_ar_family_test
