#include "genlinfit/GZLPostStatFactory.h"

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatFactory.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/protocol/AkQueryCancel.h"

#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace gzl_post_stat_factory_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkModelEffect;
using ReVero_820::AkSymMatrix;

using namespace gzlfit;

// Deviance, Pearson chi-square and kernel + constant part against R's deviance, residuals and
// logLik at R's estimates. For events/trials the constant part is the log binomial coefficient
// once per record (the scale weight carries the trials, which the coefficient must not count);
// for a 0/1 dependent the sums run over the aggregated patterns.
TEST(GZLPostStatFactoryTest, GoodnessOfFitMatchesR) {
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
        {4, {AkConst::DIST_BINOMIAL, AkConst::LINK_CLOGLOG, kB, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fit " + std::to_string(c.fit));
        Fitted fx(ModelSettings(c.model), fix.rows);
        const std::vector<double> beta = RCoefs(ref, c.fit);
        GZLPostStatFactory post(fx.dm);
        ASSERT_TRUE(post.Compute(beta, 1.0).IsOK());
        EXPECT_EQ(post.GetNBadRecords(), 0);
        ExpectRel(post.GetDevianceValue(), ref.Get(static_cast<std::size_t>(c.fit), "deviance"), 1e-8);
        ExpectRel(post.GetPearsonValue(), ref.Get(static_cast<std::size_t>(c.fit), "pearson"), 1e-7);
        GZLStatFactory stat(fx.dm);
        stat.SetInitRedunInfo(KeptSet());
        ASSERT_TRUE(stat.Compute(beta, 1.0, true, true, false).IsOK());
        ExpectRel(stat.GetLogLikeValue() + post.GetLikeliConstPartValue(),
                  ref.Get(static_cast<std::size_t>(c.fit), "loglik"), 1e-8);
    }
}

// The robust middle part equals sum s s' of statsmodels' score_obs at its Poisson fit (no
// weights); a cancel at the second poll stops the pass with status 1; phi 0 is refused before
// any pass.
TEST(GZLPostStatFactoryTest, RobustMiddlePartAndFailures) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const auto sm = ReadNamedLines("robust_statsmodels.txt");
    const std::vector<double>& p = sm.at("params");
    const std::vector<double> beta = {p[0], p[1], p[2], 0.0, p[3]};
    GZLSettings s = ModelSettings({AkConst::DIST_POISSON, AkConst::LINK_LOG, kCount, true, false});
    s.SetCovbType(AkConst::COVB_ROBUST);
    {
        Fitted fx(s, fix.rows);
        GZLSecondPostStatFactory second(fx.dm, nullptr, nullptr);
        ASSERT_TRUE(second.Compute(1.0, beta).IsOK());
        const AkSymMatrix& robust = *second.GetPartRobCovValue();
        const int map[4] = {0, 1, 2, 4};
        int k = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j <= i; ++j, ++k)
                ExpectRel(robust.GetElem(map[i], map[j]), sm.at("middle")[static_cast<std::size_t>(k)], 1e-8);
        // Scale fixed: no kernel increments, the total Initialize set.
        EXPECT_EQ(second.GetLogLikeValue(), 0.0);
        EXPECT_EQ(second.GetNBadRecordsForRobust(), 0);
    }
    {
        Fitted fx(s, fix.rows);
        GZLSecondPostStatFactory second(fx.dm, nullptr, nullptr);
        EXPECT_EQ(second.Compute(0.0, beta).GetErrorCode(), GZLStatus::kPostEstimation);
    }
    {
        CancelAt cancel(2);
        Fitted fx(s, fix.rows);
        fx.settings.SetCancelPointer(&cancel);
        GZLPostStatFactory post(fx.dm);
        const AkStatus st = post.Compute(beta, 1.0);
        EXPECT_EQ(st.GetErrorCode(), AkCommon_820::AkStatusCodes::kCancelled);
        EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(post.GetDevianceValue()));
    }
    {
        // The identity link with every mean negative: no Poisson term can be formed.
        GZLSettings neg = ModelSettings({AkConst::DIST_POISSON, AkConst::LINK_IDENTITY, kCount, false, false});
        Fitted fx(neg, fix.rows);
        GZLPostStatFactory post(fx.dm);
        EXPECT_EQ(post.Compute({-100.0, 0.0, 0.0, 0.0, 0.0}, 1.0).GetErrorCode(),
                  GZLStatus::kAllInvalidRecordsForLinkFunction);
    }
}

}  // namespace gzl_post_stat_factory_test
