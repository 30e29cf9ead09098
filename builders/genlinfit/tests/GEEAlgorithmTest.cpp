// The GEE algorithm built end to end through the factory on geepack's ohio (binomial logit) and
// dietox (normal identity, with a factor) data against geepack::geeglm
// (tools/refgen/genlinfit_gee_algorithm.R), its build rules and the GEE output view.

#include "genlinfit/GEEAlgorithm.h"
#include "genlinfit/GEEInference.h"
#include "genlinfit/GEEModelEffectTestGSS.h"
#include "genlinfit/GZLFactory.h"
#include "genlinfit/GZLOutputStats.h"
#include "genlinfit/GZLScoreStats.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkEmmeansSpec.h"
#include "statbase/core/AkMV.h"
#include "statbase/variables/AkVarList.h"

#include "DisplayCapture.h"
#include "GEEFitFixture.h"
#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace gee_algorithm_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using geefit::ExpectRel;

// testdata/gee_dietox.csv: pig cu time wave weight.
constexpr int kPig = 0;
constexpr int kCu = 1;
constexpr int kTime = 2;
constexpr int kWave = 3;
constexpr int kWeight = 4;
constexpr int kDietoxData = 3;

std::vector<std::vector<double>> DietoxRows() {
    // The shipped data file sits in the repository's testdata folder.
    return ReadGoldenTable("../../../../testdata/gee_dietox.csv").rows;
}

// weight ~ time + cu (cu a factor of 3 levels, the last aliased), clusters pig, waves time.
GZLSettings DietoxSettings(int corr) {
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(kWeight));
    EXPECT_GT(s.AddCovariate(kTime), 0);
    EXPECT_GT(s.AddFactor(kCu, 3), 0);
    const std::vector<int> vars = {kCu, kTime};
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {}, kTime)));
    EXPECT_TRUE(s.AddModelEffect(gzlfit::MakeEffect(vars, 1, {kCu})));
    s.SetInterceptUse(true);
    s.SetDistType(AkConst::DIST_NORMAL);
    s.SetLinkType(AkConst::LINK_IDENTITY);
    s.SetScaleType(GZLConst_800::SCALE_MLE);
    // geeglm's scale: the Pearson chi-square over the number of records.
    s.SetAdjustCorr(false);
    s.SetGZLModelType(GZLConst_800::MODEL_GEE);
    EXPECT_TRUE(s.AddGEESubjectVar(kPig, 72));
    EXPECT_TRUE(s.AddGEEWSVar(kWave, 12));
    s.SetGEECorrType(static_cast<GZLConst_800::CorrType>(corr));
    EXPECT_TRUE(s.SetGEEPConverge(1e-12));
    EXPECT_TRUE(s.SetGEEMaxIterations(100));
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    return s;
}

GZLSettings OhioSettings(int corr) {
    return geefit::Settings(
        geefit::GeeCase{1, AkConst::DIST_BINOMIAL, AkConst::LINK_LOGIT, corr, 0.0, false});
}

// A fit built through the factory.
struct Built {
    Built(const GZLSettings& s, std::vector<std::vector<double>> rows, bool flag = false)
        : settings(s), src(std::move(rows)) {
        algorithm.reset(GZLFactory().CreateAlgorithm(settings, flag));
        EXPECT_NE(algorithm, nullptr);
        gee = dynamic_cast<GEEAlgorithm*>(algorithm.get());
        EXPECT_NE(gee, nullptr);
        if (gee != nullptr)
            status = gee->BuildModel(src);
    }
    GZLOutputStats* View() {
        GZLOutputStats* out = nullptr;
        EXPECT_TRUE(gee->GetOutputStats(out).IsOK());
        return out;
    }

    GZLSettings settings;
    aktest::VectorRecordSource src;
    std::unique_ptr<IGZLAlgorithm> algorithm;
    GEEAlgorithm* gee = nullptr;
    AkStatus status;
};

double Chi2(double b, double se) { return (b / se) * (b / se); }

// Estimates, robust and model-based standard errors, the parameters' Wald chi-squares, the cu
// effect's Wald chi-square and QIC / QICu equal geeglm's under independence to 1e-6. The
// estimated structures' moment estimators differ from geeglm's in form: exchangeable fits agree
// to the 2e-2 relative the GEE optimizer's tests allow (5e-2 for the Wald statistics, squares of
// ratios); geeglm's AR(1) alpha is not the adjacent-pairs moment estimate, so there only the
// coefficient vector (5e-2 relative, as far apart as the optimizer's tests found them) and the
// criteria (2e-2) are compared. The general covariance type chooses the standard errors; the GEE
// covariance setting, set to the other type, changes nothing.
TEST(GEEAlgorithm, BuiltThroughTheFactoryEqualsGeeglm) {
    const GZLGoldenTable ref = ReadGoldenTable("gee_algorithm_r.csv");
    ASSERT_EQ(ref.rows.size(), 6u);
    for (std::size_t row = 0; row < ref.rows.size(); ++row) {
        const int data = static_cast<int>(ref.Get(row, "data"));
        const int corr = static_cast<int>(ref.Get(row, "corr"));
        const bool independence = corr == GZLConst_800::CORR_INDEPENDENT;
        const bool ar1 = corr == GZLConst_800::CORR_AR1;
        const double tol = independence ? 1e-6 : 2e-2;
        const double waldTol = independence ? 1e-6 : 5e-2;
        for (const bool robust : {true, false}) {
            SCOPED_TRACE("data " + std::to_string(data) + " corr " + std::to_string(corr) +
                         (robust ? " robust" : " model-based"));
            GZLSettings s = data == kDietoxData ? DietoxSettings(corr) : OhioSettings(corr);
            s.SetCovbType(robust ? AkConst::COVB_ROBUST : AkConst::COVB_MODEL);
            s.SetGEECovbType(robust ? AkConst::COVB_MODEL : AkConst::COVB_ROBUST);
            s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_III);
            s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_WALD);
            // Effect tests against the chi-square distribution (the F form divides by the df).
            s.SetTestType(AkConst::TEST_CHI_SQUARE);
            Built fit(s, data == kDietoxData ? DietoxRows() : geefit::Rows(1));
            ASSERT_FALSE(fit.status.IsError()) << fit.status.GetErrorCode();
            ASSERT_TRUE(fit.gee->IsModelBuilt());
            GZLOutputStats* view = fit.View();
            ASSERT_NE(view, nullptr);
            const auto& stats = *view->GetParamStats();
            const int p = data == kDietoxData ? 5 : 3;
            ASSERT_EQ(static_cast<int>(stats.size()), p + 2);
            double diff = 0.0;
            double norm = 0.0;
            for (int i = 0; i < p; ++i) {
                const std::string n = std::to_string(i);
                const auto& st = stats[static_cast<std::size_t>(i)];
                if (std::isnan(ref.Get(row, "b" + n))) {
                    EXPECT_TRUE(st.redundant) << n;
                    continue;
                }
                const double b = ref.Get(row, "b" + n);
                diff += (st.estimate - b) * (st.estimate - b);
                norm += b * b;
                if (ar1)
                    continue;
                const double se = ref.Get(row, (robust ? "rse" : "mse") + n);
                ExpectRel(st.estimate, b, tol, "b" + n);
                ExpectRel(st.stdError, se, tol, "se" + n);
                ExpectRel(st.waldChiSquare, Chi2(b, se), waldTol, "wald" + n);
            }
            EXPECT_LT(std::sqrt(diff / norm), ar1 ? 5e-2 : tol);
            if (data == kDietoxData && !ar1) {
                const ReVero_820::AkModelTestStats* typeIII = view->GetTypeIIITestStats();
                ASSERT_NE(typeIII, nullptr);
                ASSERT_EQ(typeIII->GetNTests(), 3);
                EXPECT_EQ(typeIII->GetTestStats(2)->GetDF(), 2.0);
                ExpectRel(typeIII->GetTestStats(2)->GetWald(), ref.Get(row, robust ? "cu_rob" : "cu_mod"), waldTol,
                          "cu effect");
            }
            ExpectRel(view->GetQICValue(), ref.Get(row, "qic"), tol, "QIC");
            ExpectRel(view->GetQICUValue(), ref.Get(row, "qicu"), tol, "QICu");
            ExpectRel(view->GetQBetaIValue(), ref.Get(row, "q"), tol, "Q");
        }
    }
}

// Records with a missing or non-finite response, factor or cluster value are skipped, and the
// fit reports how many (warning 130053, discrete datum 0) as the GZLM fit does; the estimates are
// those of the fit without them to 1e-12 relative.
TEST(GEEAlgorithm, SkippedRecordsAreCounted) {
    const std::vector<std::vector<double>> clean = DietoxRows();
    std::vector<std::vector<double>> mixed;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<int, double>> bad = {{kWeight, nan},
                                                     {kWeight, std::numeric_limits<double>::infinity()},
                                                     {kCu, AkMV::Missing()},
                                                     {kPig, nan}};
    std::size_t b = 0;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        mixed.push_back(clean[i]);
        if (i % 50 == 7 && b < bad.size()) {
            // A copy of the record with one value spoiled, beside it in its cluster.
            std::vector<double> row = clean[i];
            row[static_cast<std::size_t>(bad[b].first)] = bad[b].second;
            mixed.push_back(row);
            ++b;
        }
    }
    ASSERT_EQ(b, bad.size());
    const GZLSettings s = DietoxSettings(GZLConst_800::CORR_INDEPENDENT);
    Built want(s, clean);
    Built got(s, mixed);
    ASSERT_FALSE(want.status.IsError()) << want.status.GetErrorCode();
    ASSERT_FALSE(got.status.IsError()) << got.status.GetErrorCode();
    long reported = -1;
    for (const AkStatus& w : *got.gee->GetBuildModelWarnings()) {
        if (w.GetErrorCode() == GZLStatus::kInvalidRecords) reported = w.GetDiscreteDatum(0);
    }
    EXPECT_EQ(reported, static_cast<long>(bad.size()));
    for (const AkStatus& w : *want.gee->GetBuildModelWarnings()) EXPECT_NE(w.GetErrorCode(), GZLStatus::kInvalidRecords);
    const auto& g = *got.View()->GetParamStats();
    const auto& w = *want.View()->GetParamStats();
    ASSERT_EQ(g.size(), w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i].redundant) continue;
        // The packed kernels group the sums by block, so the order of additions may differ.
        EXPECT_NEAR(g[i].estimate, w[i].estimate, 1e-12 * std::max(1.0, std::fabs(w[i].estimate))) << i;
    }
}

// QIC and QICu of the independence dietox fit equal statsmodels' GEE.qic with the scale
// conventions matched (tools/refgen/genlinfit_gee_algorithm_qic.py).
TEST(GEEAlgorithm, QuasiLikelihoodCriteriaEqualStatsmodels) {
    const GZLGoldenTable ref = ReadGoldenTable("gee_algorithm_statsmodels.txt");
    ASSERT_EQ(ref.rows.size(), 1u);
    GZLSettings s = DietoxSettings(GZLConst_800::CORR_INDEPENDENT);
    s.SetCovbType(AkConst::COVB_ROBUST);
    Built fit(s, DietoxRows());
    ASSERT_FALSE(fit.status.IsError());
    EXPECT_TRUE(fit.gee->IsGoodnessOfFitComputed());
    GZLOutputStats* view = fit.View();
    ExpectRel(view->GetQICValue(), ref.Get(0, "qic"), 1e-6, "QIC");
    ExpectRel(view->GetQICUValue(), ref.Get(0, "qicu"), 1e-6, "QICu");
}

// Scoring a record of a GEE model: the linear predictor and mean from the GEE estimates, the
// standard error of the linear predictor from its covariance.
TEST(GEEAlgorithm, ScoresRecordsWithTheGEEEstimates) {
    GZLSettings s = OhioSettings(GZLConst_800::CORR_EXCHANGEABLE);
    Built fit(s, geefit::Rows(1));
    ASSERT_FALSE(fit.status.IsError());
    const std::vector<double> b = fit.gee->GetModel()->GetParameters(true);
    const ReVero_820::AkSymMatrix& v = *fit.gee->GetInference()->GetPEMatrix();
    const std::vector<double> row = geefit::Rows(1)[5];
    const double x[3] = {1.0, row[1], row[2]};
    double eta = 0.0;
    double var = 0.0;
    for (int i = 0; i < 3; ++i) {
        eta += b[static_cast<std::size_t>(i)] * x[i];
        for (int j = 0; j < 3; ++j)
            var += x[i] * v.GetElem(i, j) * x[j];
    }
    aktest::VectorRecordSource one({row});
    const AkCommon_820::Record* record = one.Next();
    ASSERT_NE(record, nullptr);
    GZLScoreStats stats(GZLConst_800::MODEL_GEE);
    const long types = GZLScore::kXBPRED | GZLScore::kXBSTDERROR | GZLScore::kMEANPRED;
    const AkStatus scored = fit.gee->Score(*record, stats, &types);
    ASSERT_TRUE(scored.IsOK()) << scored.GetErrorCode();
    EXPECT_NEAR(stats.GetXBPRED(), eta, 1e-12);
    EXPECT_NEAR(stats.GetXBSTDERROR(), std::sqrt(var), 1e-12);
    EXPECT_NEAR(stats.GetMEANPRED(), 1.0 / (1.0 + std::exp(-eta)), 1e-12);
}

// The marginal means of cu (time at its mean) use the GEE fit's covariance, robust when asked,
// and equal the grid formed from geeglm's coefficients and covariances.
TEST(GEEAlgorithm, MarginalMeansUseTheGEECovariance) {
    const GZLGoldenTable ref = ReadGoldenTable("gee_algorithm_emm_r.csv");
    ASSERT_EQ(ref.rows.size(), 3u);
    ReVero_820::AkEmmeansSpec spec;
    spec.AddFactor(kCu);
    spec.SetEmmScaleType(AkConst::EMM_SCALE_ORIGINAL);
    for (const bool robust : {true, false}) {
        SCOPED_TRACE(robust ? "robust" : "model-based");
        GZLSettings s = DietoxSettings(GZLConst_800::CORR_INDEPENDENT);
        s.SetCovbType(robust ? AkConst::COVB_ROBUST : AkConst::COVB_MODEL);
        s.SetEmmeans({spec});
        Built fit(s, DietoxRows());
        ASSERT_FALSE(fit.status.IsError()) << fit.status.GetErrorCode();
        ASSERT_NE(fit.gee->GetMarginals(), nullptr);
        EXPECT_TRUE(fit.gee->GetEmmeansWarnings()->empty());
        GZLOutputStats* view = fit.View();
        const ReVero_820::AkEmmeansSpec* got = nullptr;
        const ReVero_820::AkRectMatrix* l = nullptr;
        std::vector<ReVero_820::AkEmmeansStats> means;
        ASSERT_TRUE(view->GetEmmeansStats(0, got, l, means).IsOK());
        ASSERT_EQ(means.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(means[k].categories, std::vector<int>{static_cast<int>(ref.Get(k, "cu"))});
            ExpectRel(means[k].mean, ref.Get(k, "mean"), 1e-6, "mean");
            ExpectRel(means[k].standardError, ref.Get(k, robust ? "se_rob" : "se_mod"), 1e-6, "se");
            // No residual degrees of freedom: normal bounds whatever the settings' test type.
            EXPECT_NEAR(means[k].lower, means[k].mean - 1.959963984540054 * means[k].standardError, 1e-9);
            EXPECT_NEAR(means[k].upper, means[k].mean + 1.959963984540054 * means[k].standardError, 1e-9);
        }
    }
}

// A built GEE model answers its own error for PMML export, writes nothing and stays built; before
// a build it answers 130027.
TEST(GEEAlgorithm, ExportPMMLAnswersTheGEEError) {
    Built fit(OhioSettings(GZLConst_800::CORR_INDEPENDENT), geefit::Rows(1));
    ASSERT_FALSE(fit.status.IsError());
    AkXML_820::AkVarList variables;
    std::ostringstream out;
    const AkStatus exported = fit.gee->ExportPMML(variables, out, true, nullptr);
    EXPECT_TRUE(exported.IsError());
    EXPECT_EQ(exported.GetErrorCode(), GZLStatus::kGEEExportNotSupported);
    EXPECT_TRUE(out.str().empty());
    EXPECT_TRUE(fit.gee->IsModelBuilt());
    GZLOutputStats* view = nullptr;
    EXPECT_TRUE(fit.gee->GetOutputStats(view).IsOK());

    GZLSettings s = OhioSettings(GZLConst_800::CORR_INDEPENDENT);
    std::unique_ptr<IGZLAlgorithm> unbuilt(GZLFactory().CreateAlgorithm(s, false));
    ASSERT_NE(unbuilt, nullptr);
    EXPECT_EQ(unbuilt->ExportPMML(variables, out, false, nullptr).GetErrorCode(), GZLStatus::kModelNotBuilt);
    EXPECT_EQ(unbuilt->GetStatus().GetErrorCode(), GZLStatus::kModelNotBuilt);
    EXPECT_TRUE(out.str().empty());
}

// The GEE view: no mean values, likelihood statistics, omnibus or likelihood-ratio tests; the
// working correlation, the criteria and the within-subject levels; the design counts of the
// subjects asked of the algorithm; the score blocks absent without score tests.
TEST(GEEAlgorithm, OutputViewOfAGEEModel) {
    GZLSettings s = OhioSettings(GZLConst_800::CORR_EXCHANGEABLE);
    s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_III);
    s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_WALD);
    Built fit(s, geefit::Rows(1));
    ASSERT_FALSE(fit.status.IsError());
    GZLOutputStats* view = fit.View();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->GetMeanValues()->empty());
    EXPECT_EQ(view->GetParamEstimates()->size(), 3u);
    for (double v : {view->GetDevianceValue(), view->GetScaledDevianceValue(), view->GetPearsonChiSquareValue(),
                     view->GetLogLikehood(), view->GetAIC(), view->GetAICC(), view->GetBIC(), view->GetCAIC(),
                     view->GetNDegFreedom(), view->GetOmnibusDist(), view->GetLagrangeSigLessZero(),
                     view->GetLagrangeSigGreaterZero(), view->GetLagrangeSigNonDir(), view->GetLagrangeMultDist()})
        EXPECT_TRUE(AkMV::IsMissing(v));
    for (double v : {view->GetQBetaIValue(), view->GetQICValue(), view->GetQICUValue()})
        EXPECT_FALSE(AkMV::IsMissing(v));
    EXPECT_FALSE(view->IsPerfectFit());
    EXPECT_EQ(view->GetCorrectedModelTest(), nullptr);
    EXPECT_NE(view->GetTypeIIITestStats(), nullptr);
    EXPECT_EQ(view->GetNegBinK(), fit.gee->GetModel()->GetDistParam());
    ASSERT_NE(view->GetWorkCorrelationMatrix(), nullptr);
    EXPECT_EQ(view->GetWorkCorrelationMatrix()->GetNRows(), 4);
    ASSERT_NE(view->GetCovarianceMatrix(), nullptr);
    EXPECT_EQ(*view->GetWSInfo(), *fit.gee->GetWSInfo());
    EXPECT_EQ(view->GetWSInfo()->size(), 4u);
    EXPECT_EQ(view->GetTypeILRStatus().GetErrorCode(), GZLStatus::kNoValidLRTests);
    EXPECT_EQ(view->GetTypeIIILRStatus().GetErrorCode(), GZLStatus::kNoValidLRTests);
    EXPECT_EQ(view->GetGSSTypeIIILRStatus().GetErrorCode(), GZLStatus::kNoValidLRTests);
    EXPECT_TRUE(view->GetPLCIStatus().IsOK());
    EXPECT_EQ(view->GetNumOfRecords(), 2148);
    EXPECT_EQ(view->GetNumberOfSubjects(), geefit::kOhioSubjects);
    EXPECT_EQ(view->GetMinMeasurePerSubject(), 4);
    EXPECT_EQ(view->GetMaxMeasurePerSubject(), 4);
    EXPECT_NE(view->GetSubjectCounts(), nullptr);
    EXPECT_NE(view->GetWSCounts(), nullptr);
    EXPECT_EQ(view->GetEstimStopCriterion(), GZLConst_800::STOP_CONVERGED);
    EXPECT_EQ(view->GetRedundancyIndicators()->InSet(), 3);
    // No marginal-means request: the starting value.
    const ReVero_820::AkEmmeansSpec* spec = nullptr;
    const ReVero_820::AkRectMatrix* l = nullptr;
    std::vector<ReVero_820::AkEmmeansStats> means;
    EXPECT_EQ(view->GetEmmeansStats(0, spec, l, means).GetErrorCode(), GZLStatus::kLMatrixEmpty);
}

// With the score statistic the build runs the generalized score tests, and the view's score
// blocks carry their results (Type I and Type III for analysis type 2).
TEST(GEEAlgorithm, OutputViewReadsTheScoreTests) {
    GZLSettings s = OhioSettings(GZLConst_800::CORR_INDEPENDENT);
    s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_I_AND_III);
    s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_LR);
    Built fit(s, geefit::Rows(1));
    ASSERT_FALSE(fit.status.IsError());
    GZLOutputStats* view = fit.View();
    ASSERT_NE(view, nullptr);
    const GZLM_NAMESPACE_800::GEEInference* inference = fit.gee->GetInference();
    ASSERT_NE(inference, nullptr);
    const GZLM_NAMESPACE_800::GEEModelEffectTestGSS* typeI = inference->GetTypeIModelEffTestGSS();
    const GZLM_NAMESPACE_800::GEEModelEffectTestGSS* typeIII = inference->GetTypeIIIModelEffTestGSS();
    ASSERT_NE(typeI, nullptr);
    ASSERT_NE(typeIII, nullptr);
    EXPECT_EQ(*view->GetGSSTypeILRStats(), typeI->GetScoreStats());
    EXPECT_EQ(*view->GetGSSTypeIIILRStats(), typeIII->GetScoreStats());
    EXPECT_EQ(*view->GetGSSTypeIIILRStatusEff(), typeIII->GetStatusEff());
    EXPECT_EQ(*view->GetGSSTypeIIILRStoppingCrits(), typeIII->GetStoppingCrits());
    EXPECT_EQ(view->GetGSSTypeIIILRStatus(), typeIII->GetStatus());
    EXPECT_FALSE(view->GetGSSTypeIIILRStatus().IsError());
    // Intercept, age and smoke: one statistic each.
    EXPECT_EQ(view->GetGSSTypeIIILRStats()->size(), 3u);
}

// With iterations the inner GZLM fit runs first, only the estimation: the GEE fit starts from
// its estimates and scale, and the settings take its distribution parameter.
TEST(GEEAlgorithm, InnerFitGivesTheStartingValues) {
    GZLSettings s = OhioSettings(GZLConst_800::CORR_EXCHANGEABLE);
    ASSERT_TRUE(s.SetMaxIterations(10));
    Built fit(s, geefit::Rows(1));
    ASSERT_FALSE(fit.status.IsError());
    const GZLAlgorithm* inner = fit.gee->GetInnerAlgorithm();
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->GetOnlyBuildModel());
    ASSERT_NE(inner->GetModel(), nullptr);
    EXPECT_EQ(inner->GetInference(), nullptr);
    EXPECT_EQ(fit.gee->GetModel()->GetInitParam(), inner->GetModel()->GetParameters(false));
    EXPECT_EQ(fit.gee->GetModel()->GetInitPhi(), inner->GetModel()->GetScale());
    EXPECT_EQ(fit.settings.GetDistParam(), inner->GetModel()->GetDistParam());
}

// No inner iterations, starting values from the settings and score tests: the GEE optimizer runs
// from the settings' values (here without iterations of its own, so it stays there) and then
// again from the inner fit's starting values (its estimates, as it made no iterations), where
// the build ends.
TEST(GEEAlgorithm, ZeroIterationsRunTheOptimizerTwice) {
    GZLSettings s = OhioSettings(GZLConst_800::CORR_INDEPENDENT);
    ASSERT_TRUE(s.SetMaxIterations(0));
    ASSERT_TRUE(s.SetGEEMaxIterations(0));
    s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_III);
    s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_LR);
    s.SetInitParams({-1.0, -0.1, 0.2});
    Built fit(s, geefit::Rows(1));
    ASSERT_FALSE(fit.status.IsError()) << fit.status.GetErrorCode();
    const GZLAlgorithm* inner = fit.gee->GetInnerAlgorithm();
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(inner->GetModel(), nullptr);
    const std::vector<double> innerStart = inner->GetModel()->GetParameters(false);
    ASSERT_EQ(innerStart.size(), 3u);
    EXPECT_NE(innerStart, s.GetInitParams());
    EXPECT_EQ(fit.gee->GetModel()->GetParameters(false), innerStart);
    EXPECT_EQ(fit.gee->GetModel()->GetScale(), s.GetScaleValue());
}

// A GEE fit that stops at the iteration limit answers warning 130051 and lists it, as a GZLM fit
// that does not converge does, although the post-estimation pass after it succeeds: an ohio
// binomial fit stopped after 2 iterations, and the ordinal exchangeable fit on epil, which does
// not converge within the 100 iterations allowed (the working correlation it estimates keeps
// moving the estimates by 0.2 to 1 at every step). A fit that converges lists no 130051.
TEST(GEEAlgorithm, IterationLimitIsTheFitsWarning) {
    struct LimitCase {
        const char* name;
        GZLSettings settings;
        int data;
        bool limited;
    };
    GZLSettings ohio = OhioSettings(GZLConst_800::CORR_EXCHANGEABLE);
    ASSERT_TRUE(ohio.SetGEEMaxIterations(2));
    const std::vector<LimitCase> cases = {
        {"ohio, 2 iterations", ohio, 1, true},
        {"ohio, converged", OhioSettings(GZLConst_800::CORR_EXCHANGEABLE), 1, false},
        {"epil ordinal exchangeable",
         geefit::Settings(geefit::GeeCase{0, AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT,
                                          GZLConst_800::CORR_EXCHANGEABLE, 0.0, false}),
         0, true},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Built fit(c.settings, geefit::Rows(c.data));
        ASSERT_FALSE(fit.status.IsError()) << fit.status.GetErrorCode();
        const std::vector<AkStatus>& warnings = *fit.gee->GetBuildModelWarnings();
        bool listed = false;
        for (const AkStatus& w : warnings)
            listed = listed || w.GetErrorCode() == GZLStatus::kLoopIterLargeMaxIter;
        EXPECT_EQ(listed, c.limited);
        EXPECT_EQ(fit.gee->GetModel()->GetStoppingCrit() == GZLConst_800::STOP_MAX_ITERATIONS, c.limited);
        if (c.limited) {
            EXPECT_TRUE(fit.status.IsWarning());
            EXPECT_EQ(fit.status.GetErrorCode(), GZLStatus::kLoopIterLargeMaxIter);
            EXPECT_EQ(fit.gee->GetStatus(), fit.status);
        }
    }
}

// Starting values from the settings with score tests prepare the null model of an ordinal target
// only; a Poisson model without an intercept, no iterations and score tests builds cleanly and
// prepares none.
TEST(GEEAlgorithm, NullModelPreparedForTheOrdinalTargetOnly) {
    {
        GZLSettings s = geefit::Settings(geefit::GeeCase{0, AkConst::DIST_POISSON, AkConst::LINK_LOG,
                                                         GZLConst_800::CORR_EXCHANGEABLE, 0.0, false});
        s.SetInterceptUse(false);
        ASSERT_TRUE(s.SetMaxIterations(0));
        s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_I_AND_III);
        s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_LR);
        s.SetInitParams({0.9, 0.0, 0.0, 0.0, 0.0});
        Built fit(s, geefit::Rows(0));
        ASSERT_FALSE(fit.status.IsError()) << fit.status.GetErrorCode();
        EXPECT_TRUE(fit.gee->IsModelBuilt());
        EXPECT_EQ(fit.gee->GetParameters()->size(), 5u);
        EXPECT_TRUE(fit.gee->GetModel()->GetInitLRParams().empty());
        EXPECT_NE(fit.gee->GetInference(), nullptr);
    }
    {
        GZLSettings s = geefit::Settings(geefit::GeeCase{0, AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT,
                                                         GZLConst_800::CORR_INDEPENDENT, 0.0, false});
        ASSERT_TRUE(s.SetMaxIterations(0));
        s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_III);
        s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_LR);
        s.SetInitParams({-0.5, 0.5, 0.0, 0.0, 0.0, 0.0, 0.0});
        Built fit(s, geefit::Rows(0));
        ASSERT_FALSE(fit.status.IsError()) << fit.status.GetErrorCode();
        EXPECT_FALSE(fit.gee->GetModel()->GetInitLRParams().empty());
        // No QIC step for the ordinal target.
        EXPECT_FALSE(fit.gee->IsGoodnessOfFitComputed());
        EXPECT_TRUE(AkMV::IsMissing(fit.View()->GetQICValue()));
    }
}

// With the block switch on, neither Wald nor score effect tests run, but the effect test object
// is made (a second SetModelTesting is refused).
TEST(GEEAlgorithm, BlockSwitchLeavesOnlyTheEffectTestSetUp) {
    GZLSettings s = OhioSettings(GZLConst_800::CORR_INDEPENDENT);
    s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_I_AND_III);
    s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_LR);
    block_model_effects_tests_GEE = true;
    Built fit(s, geefit::Rows(1));
    block_model_effects_tests_GEE = false;
    ASSERT_FALSE(fit.status.IsError());
    GEEInference* inference = fit.gee->GetInference();
    ASSERT_NE(inference, nullptr);
    EXPECT_EQ(inference->GetTypeITestStats(), nullptr);
    EXPECT_EQ(inference->GetTypeIIITestStats(), nullptr);
    EXPECT_EQ(inference->SetModelTesting().GetErrorCode(), GZLStatus::kPostEstimation);
    EXPECT_TRUE(fit.gee->GetEffectAnalysisWarnings()->empty());

    Built open(s, geefit::Rows(1));
    ASSERT_NE(open.gee->GetInference(), nullptr);
    EXPECT_NE(open.gee->GetInference()->GetTypeIIITestStats(), nullptr);
    EXPECT_NE(open.gee->GetInference()->GetTypeITestStats(), nullptr);
}

// A normal fit whose records lie on the model exactly ends with a zero scale: no inference, no
// effect tests and no marginal means.
TEST(GEEAlgorithm, ZeroScaleFitHasNoInference) {
    std::vector<std::vector<double>> rows = DietoxRows();
    for (std::vector<double>& r : rows)
        r[kWeight] = 20.0 + 6.0 * r[kTime] - (r[kCu] == 0.0 ? 1.5 : 0.0);
    ReVero_820::AkEmmeansSpec spec;
    spec.AddFactor(kCu);
    GZLSettings s = DietoxSettings(GZLConst_800::CORR_EXCHANGEABLE);
    s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_III);
    s.SetEmmeans({spec});
    Built fit(s, rows);
    ASSERT_NE(fit.gee->GetModel(), nullptr);
    EXPECT_FALSE(fit.gee->GetModel()->GetScale() > 0.0);
    EXPECT_EQ(fit.gee->GetInference(), nullptr);
    EXPECT_EQ(fit.gee->GetMarginals(), nullptr);
    EXPECT_TRUE(fit.gee->GetEffectAnalysisWarnings()->empty());
}

// Before a build the view is refused with 130027, kept as the status, and the output pointer is
// left alone; a build ends with the estimation's status replaced by the last build-model
// warning; the dump names the design, the optimizer and the effect layout.
TEST(GEEAlgorithm, StatusesOfTheBuildAndTheDump) {
    GZLSettings s = OhioSettings(GZLConst_800::CORR_AR1);
    std::unique_ptr<IGZLAlgorithm> unbuilt(GZLFactory().CreateAlgorithm(s, false));
    ASSERT_NE(unbuilt, nullptr);
    GZLOutputStats* const sentinel = reinterpret_cast<GZLOutputStats*>(&s);
    GZLOutputStats* out = sentinel;
    EXPECT_EQ(unbuilt->GetOutputStats(out).GetErrorCode(), GZLStatus::kModelNotBuilt);
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(unbuilt->GetStatus().GetErrorCode(), GZLStatus::kModelNotBuilt);
    aktest::VectorRecordSource empty;
    EXPECT_EQ(unbuilt->BuildModel(empty).GetErrorCode(), GZLStatus::kNoValidRecords);

    Built fit(s, geefit::Rows(1));
    ASSERT_FALSE(fit.status.IsError());
    const std::vector<AkStatus>& warnings = *fit.gee->GetBuildModelWarnings();
    EXPECT_EQ(fit.status, warnings.empty() ? AkStatus() : warnings.back());
    EXPECT_EQ(fit.gee->GetStatus(), fit.status);
    const std::string text = displaytest::Captured([&] { fit.gee->Display(); });
    const auto start = text.find("GEEAlgorithm display start");
    const auto info = text.find("Effect info:");
    const auto end = text.find("GEEAlgorithm display end");
    ASSERT_NE(end, std::string::npos);
    EXPECT_TRUE(start < info && info < end) << text;
    EXPECT_NE(text.find("info no."), std::string::npos);
    EXPECT_NE(text.find("combinations:"), std::string::npos);
}

}  // namespace gee_algorithm_test
