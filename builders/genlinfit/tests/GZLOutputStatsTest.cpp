// The output statistics of a built GZLM algorithm: every value equals the algorithm's own (and
// R's goodness of fit for the warpbreaks Poisson fit, tools/refgen/genlinfit_algorithm.R), for a
// full build and for an only-build-model build; one object per algorithm, emptied by a rebuild
// and filled again by the next GetOutputStats.

#include "genlinfit/GZLOutputStats.h"

#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLInference.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkMV.h"

#include "DisplayCapture.h"
#include "GZLEndToEndFits.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace gzl_output_stats_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GZLAlgorithm;
using GZLM_NAMESPACE_800::GZLFactory;
using GZLM_NAMESPACE_800::GZLGoodnessOfFit;
using GZLM_NAMESPACE_800::GZLInference;
using GZLM_NAMESPACE_800::GZLOptimizerForGZLM;
using GZLM_NAMESPACE_800::GZLOutputStats;
using GZLM_NAMESPACE_800::GZLSettings;
using GZLM_NAMESPACE_800::IGZLAlgorithm;
namespace GZLStatus = GZLM_NAMESPACE_800::GZLStatus;
using ReVero_820::AkModelEffect;

// The warpbreaks model of the end-to-end builds (breaks ~ wool * tension, frequency weight f)
// with Wald chi-square Type I and III tests and the general estimable function.
using gzle2e::kBreaks;

GZLSettings WarpSettings() {
    GZLSettings s;
    s.SetInterceptUse(true);
    s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_WALD);
    s.SetTestType(AkConst::TEST_CHI_SQUARE);
    s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_I_AND_III);
    s.SetGEFTest(true);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    gzle2e::AddModel(s, 0);
    EXPECT_TRUE(s.IsValid());
    return s;
}

std::vector<std::vector<double>> WarpRows() { return ReadGoldenTable("gzlalg_warpbreaks_r.txt").rows; }

// A built algorithm made by the factory, as a host makes it.
struct Built {
    explicit Built(const std::vector<std::vector<double>>& rows, bool onlyBuildModel = false,
                   const GZLSettings& s = WarpSettings())
        : settings(s), src(rows) {
        owner.reset(GZLFactory().CreateAlgorithm(settings, false));
        algorithm = static_cast<GZLAlgorithm*>(owner.get());
        algorithm->SetOnlyBuildModel(onlyBuildModel);
        status = algorithm->BuildModel(src);
    }
    GZLSettings settings;
    aktest::VectorRecordSource src;
    std::unique_ptr<IGZLAlgorithm> owner;
    GZLAlgorithm* algorithm = nullptr;
    AkStatus status;
};

// Equal to the last bit, or both missing.
void ExpectSame(double view, double own, const char* what) {
    if (AkMV::IsMissing(own))
        EXPECT_TRUE(AkMV::IsMissing(view)) << what;
    else
        EXPECT_EQ(view, own) << what;
}

// The values every build fills, whether or not it made an inference.
void ExpectEstimationValues(const GZLOutputStats& view, const GZLAlgorithm& alg) {
    const GZLOptimizerForGZLM& opt = *alg.GetModel();
    EXPECT_EQ(*view.GetParamEstimates(), opt.GetParameters(false));
    EXPECT_EQ(*view.GetMeanValues(), opt.GetMeanValues());
    EXPECT_EQ(view.GetParameters(), alg.GetParameters());
    EXPECT_EQ(view.GetDependCategories(), alg.GetDependCategories());
    EXPECT_EQ(view.GetHessianMatrixPtr(), opt.GetHessianMatrixPtr());
    EXPECT_EQ(*view.GetFullGradientVector(), opt.GetGradientVector());
    EXPECT_EQ(view.GetPopulationSize(), opt.GetDesignMatrix().GetNumOfCases());
    EXPECT_EQ(view.GetNumOfRecords(), opt.GetDesignMatrix().GetNumOfRecords());
    EXPECT_EQ(view.GetFactorCounts(), alg.GetFactorCounts());
    EXPECT_EQ(view.GetEventsCount(), &opt.GetDesignMatrix().GetEventsCount());
    EXPECT_EQ(view.GetDataStats(), &opt.GetDesignMatrix().GetDataStats());
    // Full log-likelihood (the default) with a fixed scale: both values are the full one.
    EXPECT_EQ(view.GetLogLikehood(), opt.GetFullLikelihoodValue());
    EXPECT_EQ(view.GetLogLikehoodScaleFixed(), opt.GetFullLikelihoodValue());
    ExpectSame(view.GetLagrangeSigLessZero(), opt.GetLagrangeSigLessZero(), "LM < 0");
    ExpectSame(view.GetLagrangeSigGreaterZero(), opt.GetLagrangeSigGreaterZero(), "LM > 0");
    ExpectSame(view.GetLagrangeSigNonDir(), opt.GetLagrangeSigNonDir(), "LM non-directional");
    ExpectSame(view.GetLagrangeMultDist(), opt.GetLMValue(), "LM value");
    ExpectSame(view.GetLagrangeMultSig(), opt.GetLMPValue(), "LM sig");
    ExpectSame(view.GetLagrangeMultDF(), opt.GetLMDF(), "LM df");
    ExpectSame(view.GetNegBinK(), opt.GetDistParam(), "k");
    EXPECT_EQ(view.IsPerfectFit(), opt.IsPerfectFit());
    EXPECT_EQ(*view.GetRedundancyIndicators(), opt.GetRedundancyInfo(true));
    EXPECT_EQ(*view.GetBuildModelWarnings(), *alg.GetBuildModelWarnings());
    EXPECT_EQ(*view.GetEffectAnalysisWarnings(), *alg.GetEffectAnalysisWarnings());
    EXPECT_EQ(*view.GetEmmeansWarnings(), *alg.GetEmmeansWarnings());
    EXPECT_EQ(view.GetEstimStopCriterion(), opt.GetStoppingCrit());
    EXPECT_EQ(view.IsSingularHessian(), opt.IsSingularHessian());

    // Fed by tests the algorithm does not run yet: their starting values.
    EXPECT_TRUE(AkMV::IsMissing(view.GetOmnibusDist()));
    EXPECT_TRUE(AkMV::IsMissing(view.GetOmnibusDF()));
    EXPECT_TRUE(AkMV::IsMissing(view.GetOmnibusSig()));
    EXPECT_FALSE(view.GetOmnibusFailedInitModel());
    for (const AkStatus& lr : {view.GetTypeILRStatus(), view.GetTypeIIILRStatus()}) {
        EXPECT_TRUE(lr.IsError());
        EXPECT_EQ(lr.GetErrorCode(), GZLStatus::kNoValidLRTests);
    }
    EXPECT_TRUE(view.GetTypeILRStats()->empty());
    EXPECT_TRUE(view.GetTypeIIILRStoppingCrits()->empty());
    EXPECT_TRUE(view.GetTypeIIILRStatusEff()->empty());
    EXPECT_TRUE(view.GetGSSTypeILRStatus().IsOK());
    EXPECT_TRUE(view.GetGSSTypeIIILRStatus().IsOK());
    EXPECT_TRUE(view.GetGSSTypeIIILRStats()->empty());
    EXPECT_TRUE(view.GetPLCIStatus().IsError());
    EXPECT_EQ(view.GetPLCIStatus().GetErrorCode(), GZLStatus::kNoValidPLCIStats);
    EXPECT_TRUE(view.GetPLCIStatusForParam()->empty());

    // A GZLM fit has no GEE parts.
    EXPECT_EQ(view.GetWorkCorrelationMatrix(), nullptr);
    EXPECT_TRUE(view.GetWSInfo()->empty());
    EXPECT_EQ(view.GetSubjectCounts(), nullptr);
    EXPECT_EQ(view.GetWSCounts(), nullptr);
    EXPECT_EQ(view.GetNumberOfSubjects(), 0);
    EXPECT_EQ(view.GetMaxGroupSize(), 0);
    EXPECT_FALSE(view.GetRTransformedIndicator());
    EXPECT_TRUE(AkMV::IsMissing(view.GetQICValue()));
}

// The full warpbreaks Poisson build: every value of the view is the algorithm's own, the counts
// and the goodness of fit are R's (weighted n 108 over 54 records; deviance, Pearson, AIC, AICC,
// BIC and CAIC to 1e-7 relative, the same tolerance as the algorithm's own R comparison).
TEST(GZLOutputStatsTest, PoissonViewEqualsTheAlgorithm) {
    Built b(WarpRows());
    ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
    GZLOutputStats* view = nullptr;
    const AkStatus st = b.algorithm->GetOutputStats(view);
    ASSERT_TRUE(st.IsOK()) << st.GetErrorCode();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(b.algorithm->GetStatus().IsOK());
    ExpectEstimationValues(*view, *b.algorithm);

    const GZLInference& inf = *b.algorithm->GetInference();
    const auto& own = inf.GetParamStats();
    ASSERT_EQ(view->GetParamStats()->size(), own.size());
    for (std::size_t i = 0; i < own.size(); ++i) {
        ExpectSame((*view->GetParamStats())[i].estimate, own[i].estimate, "estimate");
        ExpectSame((*view->GetParamStats())[i].stdError, own[i].stdError, "standard error");
        ExpectSame((*view->GetParamStats())[i].sig, own[i].sig, "sig");
        EXPECT_EQ((*view->GetParamStats())[i].redundant, own[i].redundant) << i;
    }
    EXPECT_EQ(view->GetCovarianceMatrix(), inf.GetPEMatrix());
    ASSERT_NE(view->GetCovarianceMatrix(), nullptr);
    EXPECT_EQ(view->GetTypeITestStats(), inf.GetTypeITestStats());
    EXPECT_EQ(view->GetTypeIIITestStats(), inf.GetTypeIIITestStats());
    EXPECT_EQ(view->GetCorrectedModelTest(), inf.GetCorrectedModelTest());
    EXPECT_NE(view->GetTypeIIITestStats(), nullptr);
    EXPECT_NE(view->GetTypeITestStats(), nullptr);

    const GZLGoodnessOfFit& g = inf.GetGoodnessOfFit();
    EXPECT_EQ(view->GetNDegFreedom(), g.GetDF());
    EXPECT_EQ(view->GetDevianceValue(), g.GetDevianceValue());
    EXPECT_EQ(view->GetScaledDevianceValue(), g.GetScaledDevianceValue());
    EXPECT_EQ(view->GetDevianceValueByDegFreedom(), g.GetDevianceDividedByDF());
    EXPECT_EQ(view->GetPearsonChiSquareValue(), g.GetPearsonValue());
    EXPECT_EQ(view->GetScaledPearsonChiSquareValue(), g.GetScaledPearsonValue());
    EXPECT_EQ(view->GetPearsonChiSquareValueByDegFreedom(), g.GetPearsonDividedByDF());
    EXPECT_EQ(view->GetAIC(), g.GetAICValue());
    EXPECT_EQ(view->GetAICC(), g.GetAICCValue());
    EXPECT_EQ(view->GetBIC(), g.GetBICValue());
    EXPECT_EQ(view->GetCAIC(), g.GetCAICValue());
    EXPECT_TRUE(view->GetStatComputeWarnings()->empty());

    const GZLGoldenTable ref = ReadGoldenTable("gzlalg_fit_r.txt");
    const auto near = [](double got, double want) { EXPECT_NEAR(got, want, 1e-7 * std::fabs(want)); };
    EXPECT_EQ(view->GetNumOfRecords(), 54);
    EXPECT_EQ(view->GetPopulationSize(), ref.Get(0, "nIC"));
    EXPECT_EQ(view->GetNDegFreedom(), ref.Get(0, "df"));
    near(view->GetDevianceValue(), ref.Get(0, "deviance"));
    near(view->GetPearsonChiSquareValue(), ref.Get(0, "pearson"));
    near(view->GetLogLikehood(), ref.Get(0, "loglik"));
    near(view->GetAIC(), ref.Get(0, "aic"));
    near(view->GetAICC(), ref.Get(0, "aicc"));
    near(view->GetBIC(), ref.Get(0, "bic"));
    near(view->GetCAIC(), ref.Get(0, "caic"));

    // Live: the general estimable function is the inference's.
    ReVero_820::AkRectMatrix* gef = nullptr;
    std::vector<int> columns;
    EXPECT_FALSE(view->GetGeneralEstimableFunction(gef, columns).IsError());
    ReVero_820::AkRectMatrix* ownGef = nullptr;
    std::vector<int> ownColumns;
    EXPECT_FALSE(b.algorithm->GetInference()->GetGeneralEstimableFunction(ownGef, ownColumns).IsError());
    EXPECT_NE(gef, nullptr);
    EXPECT_EQ(gef, ownGef);
    EXPECT_EQ(columns, ownColumns);

    // No marginal means: starting values, outputs untouched.
    const ReVero_820::AkEmmeansSpec* spec = nullptr;
    const ReVero_820::AkRectMatrix* l = nullptr;
    std::vector<ReVero_820::AkEmmeansStats> means(2);
    EXPECT_EQ(view->GetEmmeansStats(0, spec, l, means).GetErrorCode(), GZLStatus::kLMatrixEmpty);
    EXPECT_EQ(means.size(), 2u);
    AkStatus testStatus;
    EXPECT_EQ(view->GetNEmmeansTests(0, testStatus), 0);
    EXPECT_EQ(view->GetNPairwiseEmmeansTests(0, 0), 0);

    // A second call hands out the same object.
    GZLOutputStats* again = nullptr;
    EXPECT_TRUE(b.algorithm->GetOutputStats(again).IsOK());
    EXPECT_EQ(again, view);
}

// The redundancy indicators are the optimizer's bit set with the non-aliased parameters set: of
// 1 + 2 + 3 + 6 columns of wool * tension, the intercept, wool 0, tension 0 and 1 and the two
// interaction cells (0, 0) and (0, 1) are estimable; the last levels are aliased.
TEST(GZLOutputStatsTest, RedundancyIndicatorsSetTheEstimableParameters) {
    Built b(WarpRows());
    ASSERT_FALSE(b.status.IsError());
    GZLOutputStats* view = nullptr;
    ASSERT_TRUE(b.algorithm->GetOutputStats(view).IsOK());
    const ReVero_820::AkBitSet& set = *view->GetRedundancyIndicators();
    ASSERT_EQ(set.Size(), 12);
    EXPECT_EQ(set.InSet(), 6);
    const std::vector<bool> want = {true, true,  false, true,  true,  false,
                                    true, true,  false, false, false, false};
    EXPECT_EQ(set.AsVector(), want);
}

// Only-build-model (the inner fit of a GEE model): estimation values as the optimizer has them;
// no statistics, no covariance or Wald tests, the goodness of fit missing; the general estimable
// function answers 130030 and leaves its outputs alone.
TEST(GZLOutputStatsTest, OnlyBuildModelViewHasNoInference) {
    Built b(WarpRows(), true);
    ASSERT_FALSE(b.status.IsError());
    ASSERT_EQ(b.algorithm->GetInference(), nullptr);
    GZLOutputStats* view = nullptr;
    ASSERT_TRUE(b.algorithm->GetOutputStats(view).IsOK());
    ExpectEstimationValues(*view, *b.algorithm);
    EXPECT_EQ(view->GetParamEstimates()->size(), 12u);
    EXPECT_TRUE(view->GetParamStats()->empty());
    EXPECT_EQ(view->GetCovarianceMatrix(), nullptr);
    EXPECT_EQ(view->GetTypeITestStats(), nullptr);
    EXPECT_EQ(view->GetTypeIIITestStats(), nullptr);
    EXPECT_EQ(view->GetCorrectedModelTest(), nullptr);
    for (double v : {view->GetNDegFreedom(), view->GetDevianceValue(), view->GetScaledDevianceValue(),
                     view->GetDevianceValueByDegFreedom(), view->GetPearsonChiSquareValue(),
                     view->GetScaledPearsonChiSquareValue(), view->GetPearsonChiSquareValueByDegFreedom(),
                     view->GetAIC(), view->GetAICC(), view->GetBIC(), view->GetCAIC()})
        EXPECT_TRUE(AkMV::IsMissing(v)) << v;
    EXPECT_TRUE(view->GetStatComputeWarnings()->empty());
    ReVero_820::AkRectMatrix* gef = reinterpret_cast<ReVero_820::AkRectMatrix*>(view);
    std::vector<int> columns = {7};
    const AkStatus st = view->GetGeneralEstimableFunction(gef, columns);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kGEFMatrixEmpty);
    EXPECT_EQ(gef, reinterpret_cast<ReVero_820::AkRectMatrix*>(view));
    EXPECT_EQ(columns, std::vector<int>{7});
}

// Before a build there is no view: 130027, the pointer untouched, the status kept.
TEST(GZLOutputStatsTest, NotBuiltAnswers130027) {
    GZLSettings s = WarpSettings();
    GZLAlgorithm alg(s);
    GZLOutputStats* out = reinterpret_cast<GZLOutputStats*>(&alg);
    const AkStatus st = alg.GetOutputStats(out);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kModelNotBuilt);
    EXPECT_EQ(out, reinterpret_cast<GZLOutputStats*>(&alg));
    EXPECT_EQ(alg.GetStatus(), st);
}

// A rebuild on other records keeps the object: between the build and the next GetOutputStats
// it holds no pointer into the discarded fit; afterwards it shows the new fit.
TEST(GZLOutputStatsTest, RebuildKeepsTheObjectAndRefreshesIt) {
    Built b(WarpRows());
    ASSERT_FALSE(b.status.IsError());
    GZLOutputStats* view = nullptr;
    ASSERT_TRUE(b.algorithm->GetOutputStats(view).IsOK());
    const std::vector<double> first = *view->GetParamEstimates();

    // Double every count: the intercept moves by log 2, the other estimates stay.
    std::vector<std::vector<double>> rows = WarpRows();
    for (std::vector<double>& r : rows)
        r[kBreaks] *= 2.0;
    aktest::VectorRecordSource src(rows);
    ASSERT_FALSE(b.algorithm->CreateParameters(src).IsError());
    src.NewPass();
    ASSERT_FALSE(b.algorithm->BuildModel(src).IsError());

    EXPECT_TRUE(view->GetParamEstimates()->empty());
    EXPECT_EQ(view->GetCovarianceMatrix(), nullptr);
    EXPECT_EQ(view->GetHessianMatrixPtr(), nullptr);
    EXPECT_EQ(view->GetFactorCounts(), nullptr);
    EXPECT_EQ(view->GetTypeIIITestStats(), nullptr);
    // Live accessors already see the new optimizer.
    EXPECT_EQ(view->GetEstimStopCriterion(), b.algorithm->GetModel()->GetStoppingCrit());

    GZLOutputStats* again = nullptr;
    ASSERT_TRUE(b.algorithm->GetOutputStats(again).IsOK());
    EXPECT_EQ(again, view);
    ExpectEstimationValues(*view, *b.algorithm);
    EXPECT_EQ(view->GetCovarianceMatrix(), b.algorithm->GetInference()->GetPEMatrix());
    EXPECT_EQ(view->GetDevianceValue(), b.algorithm->GetInference()->GetGoodnessOfFit().GetDevianceValue());
    const std::vector<double>& second = *view->GetParamEstimates();
    ASSERT_EQ(second.size(), first.size());
    EXPECT_NEAR(second[0] - first[0], std::log(2.0), 1e-9);
    for (std::size_t i = 1; i < first.size(); ++i)
        EXPECT_NEAR(second[i], first[i], 1e-9) << i;
}

// AICC missing with a log-likelihood: warning 130095 only when its denominator n - d - 1 is not
// positive. Three unit-weight records with an intercept and a covariate: 3 - 2 - 1 = 0; with a
// fourth record it is 1 and the AICC exists.
TEST(GZLOutputStatsTest, AICCWarningOnlyWithoutADenominator) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> rows;   // y, x
        bool warned;
    };
    const std::vector<Case> cases = {
        {"n = d + 1", {{1, 0}, {2, 1}, {5, 2}}, true},
        {"n = d + 2", {{1, 0}, {2, 1}, {5, 2}, {7, 3}}, false},
    };
    static const std::vector<int> vars = {1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GZLSettings s;
        s.SetInterceptUse(true);
        ASSERT_TRUE(s.SetDependent(0));
        ASSERT_GT(s.AddCovariate(1), 0);
        s.SetDistType(AkConst::DIST_POISSON);
        s.SetLinkType(AkConst::LINK_LOG);
        s.SetScaleType(GZLConst_800::SCALE_FIXED);
        AkModelEffect x(0, 1, &vars);
        x.AddCovariate(1);
        ASSERT_TRUE(s.AddModelEffect(x));
        ASSERT_TRUE(s.IsValid());
        aktest::VectorRecordSource src(c.rows);
        GZLAlgorithm alg(s);
        ASSERT_FALSE(alg.BuildModel(src).IsError());
        GZLOutputStats* view = nullptr;
        ASSERT_TRUE(alg.GetOutputStats(view).IsOK());
        EXPECT_FALSE(AkMV::IsMissing(view->GetLogLikehood()));
        EXPECT_EQ(AkMV::IsMissing(view->GetAICC()), c.warned);
        if (c.warned) {
            ASSERT_EQ(view->GetStatComputeWarnings()->size(), 1u);
            const AkStatus& w = view->GetStatComputeWarnings()->front();
            EXPECT_TRUE(w.IsWarning());
            EXPECT_EQ(w.GetErrorCode(), GZLStatus::kAICCUndefined);
        } else {
            EXPECT_TRUE(view->GetStatComputeWarnings()->empty());
        }
    }
}

// The log-likelihood pair by type and scale method: both values are the full (or kernel) one,
// except that a scale from the deviance or the Pearson chi-square gives the scale-fixed value of
// the same kind as the second. Full and kernel values differ for Poisson counts (the log y!
// terms), so a mixed-up kind shows.
TEST(GZLOutputStatsTest, LogLikelihoodByTypeAndScale) {
    struct Case {
        GZLConst_800::LLType type;
        GZLConst_800::ScaleMethod scale;
    };
    const std::vector<Case> cases = {
        {GZLConst_800::LL_FULL, GZLConst_800::SCALE_FIXED},
        {GZLConst_800::LL_FULL, GZLConst_800::SCALE_DEVIANCE},
        {GZLConst_800::LL_KERNEL, GZLConst_800::SCALE_PEARSON},
        {GZLConst_800::LL_KERNEL, GZLConst_800::SCALE_FIXED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", scale " + std::to_string(c.scale));
        GZLSettings s = WarpSettings();
        s.SetLLType(c.type);
        s.SetScaleType(c.scale);
        Built b(WarpRows(), false, s);
        ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
        GZLOutputStats* view = nullptr;
        ASSERT_TRUE(b.algorithm->GetOutputStats(view).IsOK());
        const GZLOptimizerForGZLM& opt = *b.algorithm->GetModel();
        const bool full = c.type == GZLConst_800::LL_FULL;
        const bool fixed = c.scale != GZLConst_800::SCALE_FIXED;
        const double ll = full ? opt.GetFullLikelihoodValue() : opt.GetKernelLikelihoodValue();
        const double llFixed =
            !fixed ? ll : full ? opt.GetFullLikelihoodScaleFixed() : opt.GetKernelLikelihoodScaleFixed();
        EXPECT_EQ(view->GetLogLikehood(), ll);
        EXPECT_EQ(view->GetLogLikehoodScaleFixed(), llFixed);
        EXPECT_NE(opt.GetFullLikelihoodValue(), opt.GetKernelLikelihoodValue());
    }
}

TEST(GZLOutputStatsTest, DisplayNamesItsMembers) {
    Built b(WarpRows());
    ASSERT_FALSE(b.status.IsError());
    GZLOutputStats* view = nullptr;
    ASSERT_TRUE(b.algorithm->GetOutputStats(view).IsOK());
    const std::string text = displaytest::Captured([&] { view->Display(); });
    EXPECT_EQ(text.find("GZLOutputStats display start"), text.find_first_not_of('\n'));
    for (const char* name : {"fParamEstimates", "Redundant", "Chi-Square", "Covariance matrix:", "fDeviance",
                             "fAICC", "fGradientVector", "fRedundancy", "fOmnibusSig", "fbOmnibusFailedInitModel"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
    EXPECT_NE(text.rfind("GZLOutputStats display end"), std::string::npos);
}

}  // namespace gzl_output_stats_test
