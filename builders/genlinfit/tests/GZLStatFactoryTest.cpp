#include "genlinfit/GZLStatFactory.h"

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/protocol/AkQueryCancel.h"

#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace gzl_stat_factory_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkModelEffect;
using ReVero_820::AkSymMatrix;

using namespace gzlfit;

AkSymMatrix RCovUnscaled(const GZLGoldenTable& t, int fit) {
    AkSymMatrix c(5, true);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j <= i; ++j)
            c.SetElem(i, j, t.Get(static_cast<std::size_t>(fit), "c" + std::to_string(i) + std::to_string(j)));
    return c;
}

// At R's estimates the score vanishes and the expected information is the inverse of R's
// unscaled covariance on the kept parameters (the aliased row and column stay 0; R forms its
// covariance with the weights of the last iteration's start, hence 1e-6). The Poisson
// kernel is R's logLik without the constant part -sum f log y!.
TEST(GZLStatFactoryTest, ScoreAndInformationAtTheReferenceFit) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("mlfit_expected_r.csv");
    struct Case {
        int fit;
        Model model;
    };
    const Case cases[] = {
        {0, {AkConst::DIST_POISSON, AkConst::LINK_LOG, kCount, true, true}},
        {1, {AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, -1, true, false}},
        {2, {AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, kB, false, true}},
        {3, {AkConst::DIST_BINOMIAL, AkConst::LINK_PROBIT, kB, false, true}},
        {4, {AkConst::DIST_BINOMIAL, AkConst::LINK_CLOGLOG, kB, false, true}},
    };
    const AkBitSet kept = KeptSet();
    for (const Case& c : cases) {
        SCOPED_TRACE("fit " + std::to_string(c.fit));
        Fitted fx(ModelSettings(c.model), fix.rows);
        GZLStatFactory stat(fx.dm);
        stat.SetInitRedunInfo(kept);
        const std::vector<double> beta = RCoefs(ref, c.fit);
        ASSERT_TRUE(stat.Compute(beta, 1.0, true, false, false).IsOK());
        EXPECT_EQ(stat.GetNBadRecords(), 0);
        // The Newton step cov g from R's estimates stays below R's own convergence.
        const std::vector<double> g = stat.GetGradientVector();
        ASSERT_EQ(g.size(), 5u);
        const AkSymMatrix cov = RCovUnscaled(ref, c.fit);
        for (int i = 0; i < 5; ++i) {
            double step = 0.0;
            for (int k = 0; k < 5; ++k)
                step += cov.GetElem(i, k) * g[static_cast<std::size_t>(k)];
            EXPECT_NEAR(step, 0.0, 1e-6) << i;
        }
        const AkSymMatrix h = stat.GetHessianMatrix();
        ASSERT_EQ(h.GetNRows(), 5);
        for (int i = 0; i < 5; ++i) {
            for (int j = 0; j < 5; ++j) {
                double hc = 0.0;
                for (int k = 0; k < 5; ++k)
                    hc += h.GetElem(i, k) * cov.GetElem(k, j);
                EXPECT_NEAR(hc, (i == j && kept.IsIn(i)) ? 1.0 : 0.0, 1e-6) << i << "," << j;
            }
        }
        if (c.fit == 0) {
            double logFactorial = 0.0;
            for (const auto& r : fix.rows)
                logFactorial += r[kF] * std::lgamma(r[kCount] + 1.0);
            EXPECT_NEAR(stat.GetLogLikeValue(), ref.Get(0, "loglik") + logFactorial, 1e-9 * logFactorial);
        }
        if (c.fit >= 2) {
            EXPECT_TRUE(stat.CheckCSOrQCS(beta).IsOK());
        }
    }
}

// The log-likelihood-only pass keeps the previous full pass's gradient and Hessian.
TEST(GZLStatFactoryTest, LikelihoodOnlyKeepsDerivatives) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    Fitted fx(ModelSettings({AkConst::DIST_POISSON, AkConst::LINK_LOG, kCount, true, true}), fix.rows);
    GZLStatFactory stat(fx.dm);
    stat.SetInitRedunInfo(KeptSet());
    const std::vector<double> b0 = {0.5, 0.1, -0.3, 0.0, 0.5};
    ASSERT_TRUE(stat.Compute(b0, 1.0, false, false, false).IsOK());
    const std::vector<double> g0 = stat.GetGradientVector();
    const double ll0 = stat.GetLogLikeValue();
    ASSERT_TRUE(stat.Compute({0.4, 0.1, -0.3, 0.0, 0.5}, 1.0, false, true, false).IsOK());
    EXPECT_EQ(stat.GetGradientVector(), g0);
    EXPECT_NE(stat.GetLogLikeValue(), ll0);
}

// Status table: every fitted Poisson mean negative under the identity link rejects every row
// (130073); a cancel at the second poll returns 1 and is not replaced by 130073; separated 0/1
// data at a steep slope give 130044; the nominal model takes no distribution parameter.
TEST(GZLStatFactoryTest, FailuresSeparationAndCancel) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const std::vector<double> negative = {-100.0, 0.0, 0.0, 0.0, 0.0};
    {
        Fitted fx(ModelSettings({AkConst::DIST_POISSON, AkConst::LINK_IDENTITY, kCount, false, true}), fix.rows);
        GZLStatFactory stat(fx.dm);
        stat.SetInitRedunInfo(KeptSet());
        EXPECT_EQ(stat.Compute(negative, 1.0, true, false, false).GetErrorCode(),
                  GZLStatus::kAllInvalidRecordsForLinkFunction);
        EXPECT_EQ(stat.GetNBadRecords(), static_cast<int>(fix.rows.size()));
    }
    {
        CancelAt cancel(2);
        Fitted fx(ModelSettings({AkConst::DIST_POISSON, AkConst::LINK_IDENTITY, kCount, false, true}), fix.rows);
        fx.settings.SetCancelPointer(&cancel);
        GZLStatFactory stat(fx.dm);
        stat.SetInitRedunInfo(KeptSet());
        const AkStatus st = stat.Compute(negative, 1.0, true, false, false);
        EXPECT_TRUE(st.IsError());
        EXPECT_EQ(st.GetErrorCode(), AkCommon_820::AkStatusCodes::kCancelled);
    }
    {
        std::vector<std::vector<double>> rows = fix.rows;
        for (auto& r : rows)
            r[kB] = r[kX] > 0.0 ? 1.0 : 0.0;
        Fitted fx(ModelSettings({AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, kB, false, true}), rows);
        GZLStatFactory stat(fx.dm);
        stat.SetInitRedunInfo(KeptSet());
        const std::vector<double> steep = {0.0, 0.0, 0.0, 0.0, 5000.0};
        ASSERT_TRUE(stat.Compute(steep, 1.0, true, false, false).IsOK());
        const AkStatus sep = stat.CheckCSOrQCS(steep);
        EXPECT_TRUE(sep.IsWarning());
        EXPECT_EQ(sep.GetErrorCode(), GZLStatus::kCompleteSeparation);
        // A moderate slope: the data are as separable, but no fitted probability is extreme.
        ASSERT_TRUE(stat.Compute({0.0, 0.0, 0.0, 0.0, 0.5}, 1.0, true, false, false).IsOK());
        EXPECT_TRUE(stat.CheckCSOrQCS(steep).IsOK());
    }
    {
        GZLSettings s;
        ASSERT_TRUE(s.SetDependent(kA));
        s.SetDependentSize(3);
        EXPECT_EQ(s.AddCovariate(kX), 1);
        s.SetDistType(AkConst::DIST_NOMINAL_MULTINOMIAL);
        s.SetLinkType(AkConst::LINK_LOGIT);
        AkModelEffect cx(0, 1, &kVars);
        const std::vector<int> covOnly = {kX};
        cx.Setup(0, 1, &covOnly);
        cx.AddCovariate(kX);
        ASSERT_TRUE(s.AddModelEffect(cx));
        Fitted fx(s, fix.rows);
        GZLStatFactory stat(fx.dm);
        EXPECT_FALSE(stat.SetParam(1.5));
    }
}

}  // namespace gzl_stat_factory_test
