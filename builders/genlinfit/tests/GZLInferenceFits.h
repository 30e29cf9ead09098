#ifndef GENLINFIT_TESTS_GZLINFERENCEFITS_H
#define GENLINFIT_TESTS_GZLINFERENCEFITS_H

// The three fits of the R reference inference_r.csv on the shared fixture mlfit_fixture_r.csv
// (factor a, covariate x; the last level of a aliased):
// 0 Poisson log, offset o, frequency weight f, fixed scale 1;
// 1 gamma log, offset o, f as the scale weight (R's precision weights), maximum-likelihood scale,
//   confidence level 0.90;
// 2 normal identity, frequency weight f, scale from the deviance.

#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace gzlfit {

inline GZLSettings InferenceSettings(int fit) {
    GZLSettings s;
    switch (fit) {
    case 0:
        s = ModelSettings({AkConst::DIST_POISSON, AkConst::LINK_LOG, kCount, true, true});
        EXPECT_TRUE(s.SetParamEstConCriterion(1e-9));
        break;
    case 1:
        s = ModelSettings({AkConst::DIST_GAMMA, AkConst::LINK_LOG, kG, true, false});
        EXPECT_TRUE(s.SetRegrWeightVar(kF));
        s.SetScaleType(GZLConst_800::SCALE_MLE);
        s.SetConfidenceLevel(0.90);
        EXPECT_TRUE(s.SetParamEstConCriterion(1e-8));
        break;
    default:
        s = ModelSettings({AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, kG, false, true});
        s.SetScaleType(GZLConst_800::SCALE_DEVIANCE);
        break;
    }
    return s;
}

// A fit with its post-estimation statistics, as the algorithm leaves it before inference.
struct InferenceFit {
    InferenceFit(const GZLSettings& s, const GZLGoldenTable& fixture)
        : fx(std::make_unique<Fitted>(s, fixture.rows)), opt(std::make_unique<GZLM_NAMESPACE_800::GZLOptimizerForGZLM>(fx->dm)) {
        // A warning (say, step-halving once the log-likelihood gains drop below rounding) leaves
        // usable estimates; the tests check their accuracy.
        const AkCommon_820::AkStatus st = opt->BuildModel();
        EXPECT_FALSE(st.IsError()) << st.GetErrorCode();
        EXPECT_FALSE(opt->ComputeScaleAndStats(false, 0.0).IsError());
    }
    std::unique_ptr<Fitted> fx;
    std::unique_ptr<GZLM_NAMESPACE_800::GZLOptimizerForGZLM> opt;
};

} // namespace gzlfit

#endif
