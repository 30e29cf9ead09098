#include "lsqcore/AkSatterthwaite.h"

#include "lsqcore/AkLinkFunctions.h"
#include "lsqcore/AkModelTests.h"

#include "DisplayCapture.h"
#include "NoRandomPart.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace ReVero_820 {
namespace ak_satterthwaite_test {

using AkCommon_820::AkMV;

AkSymMatrix One(double v) {
    AkSymMatrix m(1, true);
    m.SetElem(0, 0, v);
    return m;
}

using lsqtest::NoRandomPart;

// Balanced one-way random-intercept model y_ij = mu + u_i + e_ij, a groups of n, covariance
// parameters theta = (sigma_u^2, sigma_e^2). With lambda = sigma_e^2 + n sigma_u^2:
//   C11 = Var(mu-hat) = lambda / (a n), dC11/dsigma_u^2 = 1/a, dC11/dsigma_e^2 = 1/(a n); the
//   derivative matrices D_k enter as t' D_k t with t = C11 x, so D_k = C11^-1 (dC11/dtheta_k) C11^-1;
//   the REML estimates have Var(lambda-hat) = 2 lambda^2/(a-1) and Var(sigma_e^2-hat) =
//   2 sigma_e^4/(a(n-1)), independent, so with sigma_u^2-hat = (lambda-hat - sigma_e^2-hat)/n
//   Cov(theta-hat) follows; H^-1, the inverse Hessian of -2 log-likelihood, is half of it.
// Satterthwaite's nu = 2 v^2 / Var(v-hat) is then exactly a - 1.
class OneWayRandomIntercept : public ::testing::Test, protected NoRandomPart {
protected:
    void SetUp() override {
        const double lambda = se2 + n * su2;
        const double v = lambda / (a * n);
        c11 = One(v);
        du = One(1.0 / a / (v * v));
        de = One(1.0 / (a * n) / (v * v));
        d = {&du, &de};
        const double varLambda = 2 * lambda * lambda / (a - 1);
        const double varE = 2 * se2 * se2 / (a * (n - 1));
        hinv = AkSymMatrix(2, true);
        hinv.SetElem(0, 0, 0.5 * (varLambda + varE) / (n * n));
        hinv.SetElem(1, 0, 0.5 * -varE / n);
        hinv.SetElem(1, 1, 0.5 * varE);
    }
    const double a = 5, n = 4, su2 = 2.0, se2 = 3.0;
    AkSymMatrix c11, du, de, hinv;
    std::vector<AkSymMatrix*> d;
    std::vector<double> beta{10.0};
};

TEST_F(OneWayRandomIntercept, DegreesOfFreedomOfTheMeanAreGroupsMinusOne) {
    AkSatterthwaite sat(hinv, c11, beta, d, a * n - 1);
    GiveTo(sat);
    EXPECT_EQ(sat.GetNGParams(), 0);
    EXPECT_NEAR(sat.ComputeDF4XRow({1.0}), a - 1, 1e-12);
    // Any multiple of the row has the same degrees of freedom.
    EXPECT_NEAR(sat.ComputeDF4XRow({-2.5}), a - 1, 1e-12);
    EXPECT_NEAR(sat.ComputeDF4XZRow({1.0}, {}, 0), a - 1, 1e-12);
    std::vector<double> df;
    AkRectMatrix l(2, 1, true);
    l.SetElem(0, 0, 1.0);
    sat.ComputeDF4FixedOverallNIndiv(l, {}, df);
    ASSERT_EQ(df.size(), 2u);
    EXPECT_NEAR(df[0], a - 1, 1e-12);
    EXPECT_TRUE(AkMV::IsMissing(df[1])); // a zero row has no variance to approximate
}

TEST_F(OneWayRandomIntercept, AModelWithoutRandomPartNeedsNoFurtherInformation) {
    // Every theta is a residual parameter until the random part is given: the degrees of
    // freedom are those of the object given an empty random part, not missing.
    AkSatterthwaite bare(hinv, c11, beta, d, a * n - 1);
    EXPECT_EQ(bare.GetNGParams(), 0);
    EXPECT_NEAR(bare.ComputeDF4XRow({1.0}), a - 1, 1e-12);
    EXPECT_NEAR(bare.ComputeDF4XZRow({1.0}, {}, 0), a - 1, 1e-12);
    EXPECT_NEAR(bare.ComputeDF4XRow(std::vector<int>{0}, std::vector<double>{2.0}), a - 1, 1e-12);
    std::vector<double> df;
    AkRectMatrix l(1, 1, true);
    l.SetElem(0, 0, 1.0);
    bare.ComputeDF4FixedOverallNIndiv(l, {}, df);
    ASSERT_EQ(df.size(), 1u);
    EXPECT_NEAR(df[0], a - 1, 1e-12);
}

TEST_F(OneWayRandomIntercept, ResultNeverExceedsTheResidualDegreesOfFreedom) {
    AkSatterthwaite sat(hinv, c11, beta, d, 2.5);
    GiveTo(sat);
    EXPECT_EQ(sat.ComputeDF4XRow({1.0}), 2.5);
}

TEST_F(OneWayRandomIntercept, UndefinedCasesAreMissing) {
    // A variance that does not depend on theta.
    AkSymMatrix zero = One(0.0);
    std::vector<AkSymMatrix*> none{&zero, &zero};
    AkSatterthwaite flat(hinv, c11, beta, none, 100.0);
    GiveTo(flat);
    EXPECT_TRUE(AkMV::IsMissing(flat.ComputeDF4XRow({1.0})));
    // Without estimates the denominator is 0.
    const std::vector<double> noBeta;
    AkSatterthwaite empty(hinv, c11, noBeta, d, 100.0);
    GiveTo(empty);
    EXPECT_EQ(empty.ComputegHinvg({1.0}), 0.0);
    EXPECT_TRUE(AkMV::IsMissing(empty.ComputeDF4XRow({1.0})));
    // A row shorter than the fixed effects.
    AkSatterthwaite sat(hinv, c11, beta, d, 100.0);
    GiveTo(sat);
    EXPECT_TRUE(AkMV::IsMissing(sat.ComputeDF4XRow({})));
}

TEST_F(OneWayRandomIntercept, RandomEffectsWithoutSubjectsAreNoRandomPart) {
    // Random-effect estimates but no per-subject blocks: the count per subject cannot be
    // formed, and the row is treated as purely fixed.
    std::vector<double> someGamma{0.4, -0.2, 0.1};
    AkSatterthwaite sat(hinv, c11, beta, d, 100.0);
    sat.SetAdditionalInfo(someGamma, gInverse, lambdaBlock, c22a, b, aBlocks, wBlocks);
    EXPECT_NEAR(sat.ComputeDF4XRow({1.0}), a - 1, 1e-12);
}

TEST_F(OneWayRandomIntercept, FirstAdditionalInfoWinsButParameterCountsFollowEveryCall) {
    AkSatterthwaite sat(hinv, c11, beta, d, 100.0);
    GiveTo(sat);
    AkSymBlockDiagMatrix block;
    AkSatterthwaite::BlockList one{{&block, 0}};
    sat.SetAdditionalInfo(gamma, gInverse, lambdaBlock, c22a, one, aBlocks, wBlocks);
    EXPECT_EQ(sat.GetNGParams(), 1);
    EXPECT_EQ(sat.GetNThetas(), 2);
    const std::string text = displaytest::Captured([&] { sat.Display(); });
    EXPECT_NE(text.find("AkSatterthwaite display start"), std::string::npos);
    EXPECT_NE(text.find("Number of thetas = 2"), std::string::npos);
    EXPECT_NE(text.find("AkSatterthwaite display end"), std::string::npos);
}

AkSymMatrix Sym2(double a00, double a10, double a11) {
    AkSymMatrix m(2, true);
    m.SetElem(0, 0, a00);
    m.SetElem(1, 0, a10);
    m.SetElem(1, 1, a11);
    return m;
}

// A row whose random part is zero must give the fixed row's degrees of freedom: the random
// blocks then enter both forms through the same C21 part of the row, by different products.
TEST(AkSatterthwaiteTest, ZeroRandomPartAgreesWithTheFixedRow) {
    // p = 2 fixed effects, 2 subjects with q = 2 random effects each, one G parameter and one
    // residual parameter.
    const AkSymMatrix c11 = Sym2(0.5, 0.1, 0.3);
    const AkSymMatrix hinv = Sym2(0.08, -0.01, 0.05);
    AkSymMatrix d0 = Sym2(0.0, 0.0, 0.0), d1 = Sym2(1.2, 0.2, 0.9);
    const std::vector<AkSymMatrix*> d{&d0, &d1};
    const std::vector<double> beta{1.0, 2.0};
    const std::vector<double> gamma{0.3, -0.1, 0.2, 0.05};
    AkSymMatrix gInvDense = Sym2(2.0, 0.3, 1.5);
    AkSymBlockDiagMatrix gInverse(std::vector<IAkSymMatrix*>{&gInvDense});
    AkRectMatrix lambda(4, 2, true);
    const double lv[4][2] = {{0.2, 0.1}, {-0.3, 0.4}, {0.5, 0.0}, {0.1, -0.2}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 2; ++j) lambda.SetElem(i, j, lv[i][j]);
    AkSymMatrix c22Dense = Sym2(0.4, 0.05, 0.6);
    AkSymBlockDiagMatrix c22a(std::vector<IAkSymMatrix*>{&c22Dense, &c22Dense});
    AkSymMatrix bDense = Sym2(1.0, 0.5, 2.0);
    AkSymBlockDiagMatrix bBlock(std::vector<IAkSymMatrix*>{&bDense});
    const AkSatterthwaite::BlockList b{{&bBlock, 0}};
    AkRectMatrix a0(2, 2, true), a1(2, 2, true);
    a0.SetElem(0, 0, 0.7);
    a0.SetElem(1, 1, -0.4);
    a1.SetElem(0, 1, 0.3);
    a1.SetElem(1, 0, 0.6);
    const std::vector<std::vector<AkRectMatrix*>> a{{&a0}, {&a1}};
    AkSymMatrix w0 = Sym2(0.9, 0.1, 0.8), w1 = Sym2(0.5, -0.2, 1.1);
    const std::vector<std::vector<AkSymMatrix*>> w{{&w0}, {&w1}};

    AkSatterthwaite sat(hinv, c11, beta, d, 1000.0);
    sat.SetAdditionalInfo(gamma, gInverse, lambda, c22a, b, a, w);
    const std::vector<double> x{1.0, -0.5};
    const double fixed = sat.ComputeDF4XRow(x);
    ASSERT_FALSE(AkMV::IsMissing(fixed));
    EXPECT_GT(fixed, 0.0);
    EXPECT_NEAR(sat.ComputeDF4XZRow(x, {0.0, 0.0, 0.0, 0.0}, 1), fixed, 1e-12 * fixed);
    // The random part changes the result.
    const double mixed = sat.ComputeDF4XZRow(x, {0.0, 0.0, 1.0, 0.5}, 1);
    ASSERT_FALSE(AkMV::IsMissing(mixed));
    EXPECT_GT(std::fabs(mixed - fixed), 1e-6);
    // A subject beyond z is missing.
    EXPECT_TRUE(AkMV::IsMissing(sat.ComputeDF4XZRow(x, {0.0, 0.0, 1.0, 0.5}, 2)));

    // Sparse forms: the same rows given by positions and values.
    EXPECT_NEAR(sat.ComputeDF4XRow(std::vector<int>{0, 1}, std::vector<double>{1.0, -0.5}), fixed, 1e-12 * fixed);
    EXPECT_NEAR(sat.ComputeDF4XZRow({0, 1}, {1.0, -0.5}, {}, {}), fixed, 1e-12 * fixed);
    EXPECT_NEAR(sat.ComputeDF4XZRow({0, 1}, {1.0, -0.5}, {2, 3}, {1.0, 0.5}), mixed, 1e-12 * mixed);
    EXPECT_TRUE(AkMV::IsMissing(sat.ComputeDF4XRow(std::vector<int>{0, 2}, std::vector<double>{1.0, 1.0})));
}


// Joint tests. Two fixed effects with C11 = diag(4, 1), one residual covariance parameter with
// H^-1 = 0.5 and derivative matrix D = diag(1/16, 1/2). For the row e_k, t = C11 e_k and
// g = t' D t, the denominator is 0.5 g^2 and nu_k = (e_k' C11 e_k)^2 / (0.5 g^2):
//   e_1: t = (4, 0), g = 1, d = 0.5, nu = 16 / 0.5 = 32;
//   e_2: t = (0, 1), g = 0.5, d = 0.125, nu = 1 / 0.125 = 8.
// Jointly: lambda = (4, 1), f = lambda^2 = (16, 1), h = 2d = (1, 0.25), S = 16/15 + 4/3 = 2.4,
// nu = 2 S / (S - 2) = 12.
class JointTest : public ::testing::Test, protected NoRandomPart {
protected:
    JointTest() : c11(2, true), dm(2, true), hinv(One(0.5)) {
        c11.SetElem(0, 0, 4.0);
        c11.SetElem(1, 1, 1.0);
        dm.SetElem(0, 0, 1.0 / 16.0);
        dm.SetElem(1, 1, 0.5);
        d = {&dm};
    }
    std::unique_ptr<AkSatterthwaite> Make(double cap) {
        auto sat = std::make_unique<AkSatterthwaite>(hinv, c11, beta, d, cap);
        GiveTo(*sat);
        return sat;
    }
    static AkRectMatrix Matrix(int rows, int cols, const std::vector<double>& v) {
        AkRectMatrix m(rows, cols, true);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) m.SetElem(i, j, v[static_cast<std::size_t>(i * cols + j)]);
        return m;
    }
    AkSymMatrix c11, dm, hinv;
    std::vector<AkSymMatrix*> d;
    std::vector<double> beta{1.0, -1.0};
};

TEST_F(JointTest, CombinesTheOrthogonalizedRows) {
    auto sat = Make(100.0);
    EXPECT_NEAR(sat->ComputeDF4XRow({1.0, 0.0}), 32.0, 1e-12);
    EXPECT_NEAR(sat->ComputeDF4XRow({0.0, 1.0}), 8.0, 1e-12);
    EXPECT_NEAR(sat->ComputeDF4FixedOverall(Matrix(2, 2, {1, 0, 0, 1})), 12.0, 1e-12);
    // The joint value depends on the hypothesis, not on its basis: twice a rotation of the
    // identity spans the same space (the eigen decomposition undoes the rotation).
    const double c = std::cos(0.7), s = std::sin(0.7);
    EXPECT_NEAR(sat->ComputeDF4FixedOverall(Matrix(2, 2, {2 * c, 2 * s, -2 * s, 2 * c})), 12.0, 1e-9);
    // One row is the row's own value.
    EXPECT_NEAR(sat->ComputeDF4FixedOverall(Matrix(1, 2, {0, 3})), 8.0, 1e-12);
    const std::string text = displaytest::Captured([&] { sat->Display(); });
    EXPECT_NE(text.find("Eigenvalues"), std::string::npos);
}

TEST_F(JointTest, CapAndUndefinedCases) {
    // Above the residual df: the cap.
    EXPECT_EQ(Make(10.0)->ComputeDF4FixedOverall(Matrix(2, 2, {1, 0, 0, 1})), 10.0);
    // Every row with f <= 2d (D = diag(1, 4): d = 128 and 8): S = 0 is not above 2, the cap.
    dm.SetElem(0, 0, 1.0);
    dm.SetElem(1, 1, 4.0);
    EXPECT_EQ(Make(50.0)->ComputeDF4FixedOverall(Matrix(2, 2, {1, 0, 0, 1})), 50.0);
    // Rows that do not fit C11.
    EXPECT_TRUE(AkMV::IsMissing(Make(50.0)->ComputeDF4FixedOverall(Matrix(2, 3, {1, 0, 0, 0, 1, 0}))));
    EXPECT_TRUE(AkMV::IsMissing(Make(50.0)->ComputeDF4FixedOverall(AkRectMatrix())));
}

TEST_F(JointTest, ModelTestsTakeTheirDenominatorDfFromIt) {
    auto sat = Make(100.0);
    const AkBitSet redundant(2);
    AkModelTests tests(beta, redundant, c11, 100.0, nullptr);
    tests.SetTestType(AkConst::TEST_WALD_F);
    const AkRectMatrix l = Matrix(2, 2, {1, 0, 0, 1});
    AkTestStats plain;
    ASSERT_TRUE(tests.ComputeOverallTest(l, plain).IsOK());
    EXPECT_EQ(plain.GetDF2(), 100.0);

    tests.SetSatterthwaite(sat.get());
    AkTestStats overall;
    ASSERT_TRUE(tests.ComputeOverallTest(l, overall).IsOK());
    EXPECT_NEAR(overall.GetDF2(), 12.0, 1e-12);
    EXPECT_EQ(overall.GetWald(), plain.GetWald());
    AkTestStats row0, row1;
    ASSERT_TRUE(tests.ComputeIndivTest(l, 0, 0.0, 1, row0, false));
    ASSERT_TRUE(tests.ComputeIndivTest(l, 1, 0.0, 1, row1, false));
    EXPECT_NEAR(row0.GetDF2(), 32.0, 1e-12);
    EXPECT_NEAR(row1.GetDF2(), 8.0, 1e-12);

    // Original scale with the identity link and X = I: L D X = L, the same values.
    AkLinkIdentity identity;
    tests.SetLinkFunction(&identity);
    AkTestStats original;
    ASSERT_TRUE(tests.ComputeOriginalOverallTest(l, beta, l, original).IsOK());
    EXPECT_NEAR(original.GetDF2(), 12.0, 1e-12);
    double variance = 0.0, df2 = 0.0;
    tests.ComputeOriginalEstimDenomDf(l, 1, l, beta, variance, df2);
    EXPECT_NEAR(df2, 8.0, 1e-12);
}

// V = sigma_u^2 V_u + sigma_e^2 I is linear in theta: with the values declared, the residual
// parameter's term is (v - sigma_u^2 g_u) / sigma_e^2, so that its own derivative matrix is not
// read (here a wrong one) and the result is still a - 1; a list of the wrong length or with a
// last value that is not positive withdraws the declaration and the matrix counts again.
TEST_F(OneWayRandomIntercept, UnderALinearCovarianceTheLastTermFollowsFromTheVariance) {
    AkSymMatrix wrong = One(3.0 * de.GetElem(0, 0));
    const std::vector<AkSymMatrix*> withWrong{&du, &wrong};
    AkSatterthwaite sat(hinv, c11, beta, withWrong, a * n - 1);
    GiveTo(sat);
    const double fromMatrix = sat.ComputeDF4XRow({1.0});
    EXPECT_GT(std::fabs(fromMatrix - (a - 1)), 0.1);
    sat.SetLinearCovariance({su2, se2});
    EXPECT_NEAR(sat.ComputeDF4XRow({1.0}), a - 1, 1e-12);
    EXPECT_NEAR(sat.ComputeDF4XRow({-2.5}), a - 1, 1e-12);
    EXPECT_NEAR(sat.ComputeDF4XRow(std::vector<int>{0}, std::vector<double>{2.0}), a - 1, 1e-12);
    sat.SetLinearCovariance({su2});
    EXPECT_EQ(sat.ComputeDF4XRow({1.0}), fromMatrix);
    sat.SetLinearCovariance({su2, 0.0});
    EXPECT_EQ(sat.ComputeDF4XRow({1.0}), fromMatrix);
}

}  // namespace ak_satterthwaite_test
} // namespace ReVero_820
