#include "genlinfit/IGZLLagrangeMultiplierTest.h"

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/IGZLLogLikeFunc.h"
#include "genlinfit/IGZLVarianceFunc.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"

#include "GZLGoldenTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace gzl_lagrange_multiplier_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkMV;
using ReVero_820::AkSymMatrix;
using ReVero_820::CreateLinkFunction;
using ReVero_820::IAkLinkFunc;

// Fixture columns (mlfit_fixture_r.csv): a x o f count events trials b g ig nb.
enum Col { kA = 0, kX, kO, kF, kCount, kEvents, kTrials, kB, kG, kIG, kNB };

// The design row of the intercept, the three levels of a and x.
void FillRow(GZLDesignMatrixRow& row, const std::vector<double>& r) {
    row.Initialize(5);
    row.effectValues = {1.0, r[kA] == 0.0 ? 1.0 : 0.0, r[kA] == 1.0 ? 1.0 : 0.0, r[kA] == 2.0 ? 1.0 : 0.0, r[kX]};
}

double Eta(const GZLDesignMatrixRow& row, const std::vector<double>& b) {
    double eta = row.offset;
    for (std::size_t i = 0; i < b.size(); ++i)
        eta += row.effectValues[i] * b[i];
    return eta;
}

std::vector<double> RCoefs(const GZLGoldenTable& t, int fit) {
    std::vector<double> b;
    for (int i = 0; i < 5; ++i)
        b.push_back(t.Get(static_cast<std::size_t>(fit), "b" + std::to_string(i)));
    return b;
}

// The overdispersion z of a Poisson fit is the t value of R's regression of
// ((y - mu)^2 - y) / mu on mu; one-sided p-values add to 1, the two-sided one is twice the smaller.
TEST(GZLLagrangeMultiplierTest, OverdispersionMatchesRegression) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("mlfit_expected_r.csv");
    const GZLGoldenTable lm = ReadGoldenTable("lmtest_r.csv");
    const std::vector<double> b = RCoefs(ref, 0);
    GZLCTLMTest test(static_cast<double>(fix.rows.size()));
    GZLDesignMatrixRow row;
    for (const auto& r : fix.rows) {
        FillRow(row, r);
        row.offset = r[kO];
        row.dependent = r[kCount];
        EXPECT_TRUE(test.Increment(row, std::exp(Eta(row, b)), 0, 0, 0, 0));
    }
    row.dependent = 3.0;
    EXPECT_FALSE(test.Increment(row, 0.0, 0, 0, 0, 0));   // a zero mean is left out
    EXPECT_NEAR(test.GetValue(), lm.Get(0, "value"), 1e-8 * std::fabs(lm.Get(0, "value")));
    EXPECT_DOUBLE_EQ(test.GetPValueForHypKGreaterZero() + test.GetPValueForHypKLessZero(), 1.0);
    EXPECT_NEAR(test.GetPValueForHypKNotEqualZero(),
                2.0 * std::min(test.GetPValueForHypKGreaterZero(), test.GetPValueForHypKLessZero()), 1e-15);
    EXPECT_EQ(test.GetDF(), 1.0);
    GZLCTLMTest single(1.0);
    EXPECT_TRUE(single.Increment(row, 2.0, 0, 0, 0, 0));
    EXPECT_TRUE(AkMV::IsMissing(single.GetValue()));
    EXPECT_TRUE(AkMV::IsMissing(single.GetPValueForHypKNotEqualZero()));
}

// The scale score test of a gamma fit with the scale held at 0.5 equals
// S^2 / (I_tt - I_tb I_bb^-1 I_bt) from numerical derivatives of R's summed log-likelihood.
TEST(GZLLagrangeMultiplierTest, GammaScaleScoreStatistic) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("mlfit_expected_r.csv");
    const GZLGoldenTable lm = ReadGoldenTable("lmtest_r.csv");
    // The test of the gamma fit with its scale held at phi; it borrows the settings, design
    // matrix, log-likelihood and covariance, which live as long as it does.
    struct ScoreTest {
        ScoreTest(double phi, const GZLGoldenTable& fix, const GZLGoldenTable& ref)
            : settings(Settings(phi)), dm(settings),
              ll(CreateLogLikeFunction(AkConst::DIST_GAMMA, 60.0, AkMV::Missing(), AkConst::LINK_POWER)),
              cov(5, true) {
            std::unique_ptr<IAkLinkFunc> link(CreateLinkFunction(AkConst::LINK_POWER, -1.0));
            std::unique_ptr<IGZLVarianceFunc> var(CreateVarianceFunction(AkConst::DIST_GAMMA, AkMV::Missing()));
            ll->Initialize(phi);
            // The parameters' covariance in information form at phi: R's unscaled one times phi.
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j <= i; ++j)
                    cov.SetElem(i, j, phi * ref.Get(5, "c" + std::to_string(i) + std::to_string(j)));
            test.reset(IGZLLagrangeMultiplierTest::CreateLMTest(dm, settings, ll.get(), &cov));
            if (!test)
                return;
            const std::vector<double> b = RCoefs(ref, 5);
            GZLDesignMatrixRow row;
            for (const auto& r : fix.rows) {
                FillRow(row, r);
                row.dependent = r[kG];
                row.frequencyWeight = r[kF];
                const double mu = link->GetInverseValue(Eta(row, b), nullptr);
                EXPECT_TRUE(test->Increment(row, mu, var->Compute(mu), var->Get1stDerivativeValue(mu),
                                            link->Get1stDerivativeValue(mu, nullptr),
                                            link->Get2ndDerivativeValue(mu, nullptr)));
            }
        }
        static GZLSettings Settings(double phi) {
            GZLSettings s;
            s.SetDistType(AkConst::DIST_GAMMA);
            s.SetLinkType(AkConst::LINK_POWER);
            s.SetLinkParam(-1.0);
            s.SetScaleType(GZLConst_800::SCALE_FIXED);
            EXPECT_TRUE(s.SetScaleValue(phi));
            return s;
        }
        GZLSettings settings;
        GZLDesignMatrix dm;
        std::unique_ptr<IGZLLogLikeFunc> ll;
        AkSymMatrix cov;
        std::unique_ptr<IGZLLagrangeMultiplierTest> test;
    };
    const ScoreTest held(0.5, fix, ref);
    ASSERT_NE(held.test, nullptr);
    const double want = lm.Get(1, "value");
    EXPECT_NEAR(held.test->GetValue(), want, 1e-5 * want);
    EXPECT_NEAR(held.test->GetPValue(), 1.0 - std::erf(std::sqrt(want / 2.0)), 1e-6);
    EXPECT_TRUE(AkMV::IsMissing(held.test->GetPValueForHypKGreaterZero()));
    // A scale held far from the data's gives a statistic whose p-value lies far below 1e-16:
    // the chi-square upper tail on 1 df is erfc(sqrt(x / 2)), kept to full relative accuracy.
    const ScoreTest far(0.02, fix, ref);
    ASSERT_NE(far.test, nullptr);
    const double x = far.test->GetValue();
    ASSERT_GT(x, 100.0) << x;
    ASSERT_LT(x, 1000.0) << x;
    const double tail = std::erfc(std::sqrt(x / 2.0));
    EXPECT_GT(far.test->GetPValue(), 0.0);
    EXPECT_NEAR(far.test->GetPValue(), tail, 1e-10 * tail);
}

// Far into the tails the overdispersion test's one- and two-sided p-values keep their relative
// accuracy: P(Z > z) = erfc(z / sqrt 2) / 2 for z around 10, where 1 - P(Z <= z) would be 0.
TEST(GZLLagrangeMultiplierTest, OverdispersionPValuesFarInTheTails) {
    GZLCTLMTest test(200.0);
    GZLDesignMatrixRow row;
    row.frequencyWeight = 1.0;
    for (int i = 0; i < 200; ++i) {
        row.dependent = i % 2 == 0 ? 0.0 : 4.0 + (i % 7);
        EXPECT_TRUE(test.Increment(row, 2.0 + 0.01 * (i % 5), 0, 0, 0, 0));
    }
    const double z = test.GetValue();
    ASSERT_GT(z, 9.0);
    const double upper = 0.5 * std::erfc(z / std::sqrt(2.0));
    EXPECT_GT(test.GetPValueForHypKGreaterZero(), 0.0);
    EXPECT_NEAR(test.GetPValueForHypKGreaterZero(), upper, 1e-10 * upper);
    EXPECT_NEAR(test.GetPValueForHypKNotEqualZero(), 2.0 * upper, 2e-10 * upper);
    EXPECT_NEAR(test.GetPValueForHypKLessZero(), 1.0 - upper, 1e-15);
}

// The k score test of a negative binomial fit (log link) with k held at 0.5 equals
// S^2 / (I_tt - I_tb I_bb^-1 I_bt), t = log k, from numerical derivatives of R's summed
// log-likelihood; the scale is 1. The parameters' covariance given is R's unscaled one, the
// inverse expected information, so I_bb is the expected information here.
TEST(GZLLagrangeMultiplierTest, NegativeBinomialKScoreStatistic) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("mlfit_expected_r.csv");
    const GZLGoldenTable lm = ReadGoldenTable("lmtest_r.csv");
    const double k = 0.5;
    GZLSettings s;
    s.SetDistType(AkConst::DIST_NEGATIVE_BINOMIAL);
    s.SetLinkType(AkConst::LINK_LOG);
    ASSERT_TRUE(s.SetDistParam(k));
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    ASSERT_TRUE(s.SetScaleValue(1.0));
    GZLDesignMatrix dm(s);
    std::unique_ptr<IAkLinkFunc> link(CreateLinkFunction(AkConst::LINK_LOG, AkMV::Missing()));
    std::unique_ptr<IGZLVarianceFunc> var(CreateVarianceFunction(AkConst::DIST_NEGATIVE_BINOMIAL, k));
    AkSymMatrix cov(5, true);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j <= i; ++j)
            cov.SetElem(i, j, ref.Get(8, "c" + std::to_string(i) + std::to_string(j)));
    std::unique_ptr<IGZLLagrangeMultiplierTest> test(IGZLLagrangeMultiplierTest::CreateLMTest(dm, s, nullptr, &cov));
    ASSERT_NE(test, nullptr);
    const std::vector<double> b = RCoefs(ref, 8);
    GZLDesignMatrixRow row;
    for (const auto& r : fix.rows) {
        FillRow(row, r);
        row.dependent = r[kNB];
        row.frequencyWeight = 1.0;
        const double mu = std::exp(Eta(row, b));
        EXPECT_TRUE(test->Increment(row, mu, var->Compute(mu), var->Get1stDerivativeValue(mu),
                                    link->Get1stDerivativeValue(mu, nullptr), link->Get2ndDerivativeValue(mu, nullptr)));
    }
    const double want = lm.Get(4, "value");
    EXPECT_NEAR(test->GetValue(), want, 1e-5 * want);
    EXPECT_NEAR(test->GetPValue(), 1.0 - std::erf(std::sqrt(want / 2.0)), 1e-6);
}

// Which model gets which test.
TEST(GZLLagrangeMultiplierTest, CreationTable) {
    struct Case {
        AkConst::DistType dist;
        bool negBin0;
        bool hessianForm;
        bool expected;
    };
    const Case cases[] = {
        {AkConst::DIST_NORMAL, false, false, true},     {AkConst::DIST_GAMMA, false, false, true},
        {AkConst::DIST_INVERSE_GAUSSIAN, false, false, true}, {AkConst::DIST_TWEEDIE, false, false, true},
        {AkConst::DIST_TWEEDIE, false, true, false},    {AkConst::DIST_NEGATIVE_BINOMIAL, false, false, true},
        {AkConst::DIST_POISSON, true, false, true},     {AkConst::DIST_POISSON, false, false, false},
        {AkConst::DIST_BINOMIAL, false, false, false},  {AkConst::DIST_ORDINAL_MULTINOMIAL, false, false, false},
        {AkConst::DIST_NOMINAL_MULTINOMIAL, false, false, false},
    };
    AkSymMatrix cov(2, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dist));
        GZLSettings s;
        s.SetDistType(c.dist);
        s.SetNegBin0(c.negBin0);
        GZLDesignMatrix dm(s);
        GZLHessianMatrix hessian(2, s, nullptr, false);
        std::unique_ptr<IGZLLagrangeMultiplierTest> test(
            c.hessianForm ? IGZLLagrangeMultiplierTest::CreateLMTest(dm, s, nullptr, &hessian)
                          : IGZLLagrangeMultiplierTest::CreateLMTest(dm, s, nullptr, &cov));
        EXPECT_EQ(test != nullptr, c.expected);
    }
}

}  // namespace gzl_lagrange_multiplier_test
