#include "genlinfit/GEEInference.h"
#include "genlinfit/GEEModelEffectTestGSS.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkTestStats.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/protocol/ProgressListener.h"

#include "GEEFitFixture.h"
#include "GZLGoldenTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace gee_model_effect_test_gss_test {

using namespace geefit;
using AkCommon_820::AkMV;
using GZLM_NAMESPACE_800::GEEInference;
using GZLM_NAMESPACE_800::GEEModelEffectTestGSS;
namespace GZLStatus = GZLM_NAMESPACE_800::GZLStatus;
using ReVero_820::AkModelTestStats;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkTestStats;

// Counts the start markers of the constrained refits (iteration -1) among the reports.
class MarkerListener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        const int iteration = report->DiscreteMeasure("iterNum");
        if (iteration == -1)
            ++markers;
        else
            ++iterations;
        if (hook)
            hook();
        return 0;
    }
    int markers = 0;
    int iterations = 0;
    std::function<void()> hook;
};

class SwitchCancel : public AkCommon_820::AkQueryCancel {
public:
    bool GetCancel() override { return on; }
    bool CheckCancel() const override { return on; }
    bool on = false;
};

// The independence fits: epil Poisson log, ohio binomial logit, epil ordinal cumulative logit.
GeeCase IndependenceCase(int dist) {
    switch (dist) {
    case AkConst::DIST_BINOMIAL:
        return GeeCase{1, dist, AkConst::LINK_LOGIT, GZLConst_800::CORR_INDEPENDENT, 1.0, false};
    case AkConst::DIST_ORDINAL_MULTINOMIAL:
        return GeeCase{0, dist, AkConst::LINK_CUM_LOGIT, GZLConst_800::CORR_INDEPENDENT, 0.0, false};
    default:
        return GeeCase{0, AkConst::DIST_POISSON, AkConst::LINK_LOG, GZLConst_800::CORR_INDEPENDENT, 1.0, false};
    }
}

// A converged GEE fit holding the initial statistics of its maximum-likelihood fit, as the GEE
// algorithm leaves it before the score tests, and its inference through the Wald effect tests.
struct ScoreFit {
    ScoreFit(const GZLSettings& s) : fit(s, Rows(s.GetDistType() == AkConst::DIST_BINOMIAL ? 1 : 0)) {
        const AkStatus st = fit.Run();
        EXPECT_FALSE(st.IsError()) << st.GetErrorCode();
        if (fit.opt == nullptr)
            return;
        GZLOptimizerForGZLM ml(fit.dm);
        EXPECT_FALSE(ml.BuildModel().IsError());
        fit.opt->CopyInitStats(ml);
        inference = std::make_unique<GEEInference>(fit.settings, *fit.opt);
        EXPECT_TRUE(inference->ComputePECovar().IsOK());
        EXPECT_TRUE(inference->FillParamStats().IsOK());
        EXPECT_TRUE(inference->SetModelTesting().IsOK());
        EXPECT_FALSE(inference->TestModelEffect().IsError());
    }
    GeeFit fit;
    std::unique_ptr<GEEInference> inference;
};

GZLSettings ScoreSettings(int dist, AkConst::AkEffectAnalysisType type) {
    GZLSettings s = Settings(IndependenceCase(dist));
    s.SetEffectAnalysisType(type);
    s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_LR);
    return s;
}

// Type III generalized score tests of every effect of the main-effects models (independence
// working correlation) equal statsmodels' score tests of its constrained GEE fits, to 1e-5
// (they agree to about 1e-11): epil Poisson log with and without the intercept (effect 0 is then
// lbase) and with the fixed working correlation, and ohio binomial logit. The ordinal model's slopes, counted past the two thresholds,
// equal a numpy evaluation of the statistic at refits with the slope fixed at 0; its effect 0,
// the thresholds, is not tested and keeps 130085, no stopping criterion and missing values.
TEST(GEEModelEffectTestGSSTest, TypeIIIEqualsReferenceConstrainedFits) {
    const GZLGoldenTable ref = ReadGoldenTable("gee_score_statsmodels.txt");
    ASSERT_EQ(ref.rows.size(), 25u);
    const std::vector<std::tuple<int, bool, int>> cases = {
        {AkConst::DIST_POISSON, true, GZLConst_800::CORR_INDEPENDENT},
        {AkConst::DIST_POISSON, false, GZLConst_800::CORR_INDEPENDENT},
        {AkConst::DIST_POISSON, true, GZLConst_800::CORR_FIXED},
        {AkConst::DIST_BINOMIAL, true, GZLConst_800::CORR_INDEPENDENT},
        {AkConst::DIST_ORDINAL_MULTINOMIAL, true, GZLConst_800::CORR_INDEPENDENT}};
    for (const auto& [dist, intercept, corr] : cases) {
        SCOPED_TRACE("dist " + std::to_string(dist) + (intercept ? "" : " without intercept") + " corr " +
                     std::to_string(corr));
        const bool ordinal = dist == AkConst::DIST_ORDINAL_MULTINOMIAL;
        GZLSettings s = ScoreSettings(dist, AkConst::ANALYSIS_TYPE_III);
        s.SetInterceptUse(intercept);
        s.SetGEECorrType(static_cast<GZLConst_800::CorrType>(corr));
        ScoreFit f(s);
        ASSERT_NE(f.inference, nullptr);
        const std::vector<AkStatus> statuses = f.inference->DoModelEffectTestGSS();
        ASSERT_EQ(statuses.size(), 1u);
        EXPECT_TRUE(statuses[0].IsOK()) << statuses[0].GetErrorCode();
        EXPECT_EQ(f.inference->GetTypeIModelEffTestGSS(), nullptr);
        const GEEModelEffectTestGSS* gss = f.inference->GetTypeIIIModelEffTestGSS();
        ASSERT_NE(gss, nullptr);
        const int n = dist == AkConst::DIST_BINOMIAL ? 3 : intercept ? 6 : 5;
        ASSERT_EQ(static_cast<int>(gss->GetScoreStats().size()), n);
        ASSERT_EQ(static_cast<int>(gss->GetStatusEff().size()), n);
        ASSERT_EQ(static_cast<int>(gss->GetStoppingCrits().size()), n);
        int matched = 0;
        for (std::size_t row = 0; row < ref.rows.size(); ++row) {
            if (static_cast<int>(ref.Get(row, "dist")) != dist || (ref.Get(row, "icpt") != 0.0) != intercept ||
                static_cast<int>(ref.Get(row, "corr")) != corr)
                continue;
            const int k = static_cast<int>(ref.Get(row, "effect"));
            SCOPED_TRACE("effect " + std::to_string(k));
            ASSERT_LT(k, n);
            const std::vector<double>& v = gss->GetScoreStats()[static_cast<std::size_t>(k)];
            EXPECT_TRUE(gss->GetStatusEff()[static_cast<std::size_t>(k)].IsOK());
            EXPECT_EQ(gss->GetStoppingCrits()[static_cast<std::size_t>(k)], GZLConst_800::STOP_CONVERGED);
            ExpectRel(v[0], ref.Get(row, "stat"), 1e-5, "statistic");
            EXPECT_EQ(v[1], ref.Get(row, "df"));
            EXPECT_NEAR(v[2], ref.Get(row, "p"), 1e-5);
            ++matched;
        }
        EXPECT_EQ(matched, ordinal ? n - 1 : n);
        if (ordinal) {
            EXPECT_EQ(gss->GetStatusEff()[0].GetErrorCode(), GZLStatus::kLRStatisticProblem);
            EXPECT_TRUE(gss->GetStatusEff()[0].IsError());
            EXPECT_EQ(gss->GetStoppingCrits()[0], GZLConst_800::STOP_NONE);
            for (double x : gss->GetScoreStats()[0])
                EXPECT_TRUE(AkMV::IsMissing(x));
        }
    }
}

// Analysis type 2 runs the Type I tests, then the Type III tests: two statuses in that order.
// Each run's refits send their start markers to the listener of its type. The last effect of the
// nested sequence tests the same hypothesis as its Type III test.
TEST(GEEModelEffectTestGSSTest, TypeIThenTypeIIIReportToTheirListeners) {
    GZLSettings s = ScoreSettings(AkConst::DIST_POISSON, AkConst::ANALYSIS_TYPE_I_AND_III);
    MarkerListener typeI;
    MarkerListener typeIII;
    s.SetIterProgressListenerTypeI(&typeI);
    s.SetIterProgressListenerTypeIII(&typeIII);
    ScoreFit f(s);
    ASSERT_NE(f.inference, nullptr);
    const int nI = f.inference->GetTypeITestStats()->GetNTests();
    const int nIII = f.inference->GetTypeIIITestStats()->GetNTests();
    ASSERT_EQ(nI, 6);
    ASSERT_EQ(nIII, 6);
    // The fit itself reports to neither.
    ASSERT_EQ(typeI.markers + typeI.iterations + typeIII.markers + typeIII.iterations, 0);
    int typeIMarkersAtSwitch = -1;
    typeIII.hook = [&] {
        if (typeIMarkersAtSwitch < 0)
            typeIMarkersAtSwitch = typeI.markers;
    };

    const std::vector<AkStatus> statuses = f.inference->DoModelEffectTestGSS();
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_TRUE(statuses[0].IsOK()) << statuses[0].GetErrorCode();
    EXPECT_TRUE(statuses[1].IsOK()) << statuses[1].GetErrorCode();
    const GEEModelEffectTestGSS* gssI = f.inference->GetTypeIModelEffTestGSS();
    const GEEModelEffectTestGSS* gssIII = f.inference->GetTypeIIIModelEffTestGSS();
    ASSERT_NE(gssI, nullptr);
    ASSERT_NE(gssIII, nullptr);
    EXPECT_EQ(typeI.markers, nI);
    EXPECT_GT(typeI.iterations, 0);
    EXPECT_EQ(typeIII.markers, nIII);
    EXPECT_GT(typeIII.iterations, 0);
    // Every Type I refit had reported before the first Type III report.
    EXPECT_EQ(typeIMarkersAtSwitch, nI);

    ASSERT_EQ(static_cast<int>(gssI->GetScoreStats().size()), nI);
    for (int k = 0; k < nI; ++k) {
        SCOPED_TRACE("effect " + std::to_string(k));
        const std::vector<double>& st = gssI->GetScoreStats()[static_cast<std::size_t>(k)];
        EXPECT_TRUE(gssI->GetStatusEff()[static_cast<std::size_t>(k)].IsOK());
        EXPECT_GT(st[0], 0.0);
        EXPECT_EQ(st[1], 1.0);
        EXPECT_GT(st[2], 0.0);
        EXPECT_LT(st[2], 1.0);
    }
    const std::vector<double>& lastI = gssI->GetScoreStats().back();
    const std::vector<double>& lastIII = gssIII->GetScoreStats().back();
    ExpectRel(lastI[0], lastIII[0], 1e-8, "last effect statistic");
    ExpectRel(lastI[2], lastIII[2], 1e-8, "last effect significance");
}

// Analysis type 3: no score test runs and no object exists.
TEST(GEEModelEffectTestGSSTest, NoEffectAnalysisRunsNothing) {
    ScoreFit f(ScoreSettings(AkConst::DIST_POISSON, AkConst::ANALYSIS_NONE));
    ASSERT_NE(f.inference, nullptr);
    EXPECT_TRUE(f.inference->DoModelEffectTestGSS().empty());
    EXPECT_EQ(f.inference->GetTypeIModelEffTestGSS(), nullptr);
    EXPECT_EQ(f.inference->GetTypeIIIModelEffTestGSS(), nullptr);
}

// A run whose every refit fails ends with 130086 and leaves no object; the other type still
// runs. The Type I refits are cancelled; the first Type III report lifts the cancellation.
TEST(GEEModelEffectTestGSSTest, FailedRunKeepsNoObjectAndTheOtherTypeRuns) {
    GZLSettings s = ScoreSettings(AkConst::DIST_POISSON, AkConst::ANALYSIS_TYPE_I_AND_III);
    SwitchCancel cancel;
    MarkerListener typeI;
    MarkerListener typeIII;
    typeIII.hook = [&] { cancel.on = false; };
    s.SetCancelPointer(&cancel);
    s.SetIterProgressListenerTypeI(&typeI);
    s.SetIterProgressListenerTypeIII(&typeIII);
    ScoreFit f(s);
    ASSERT_NE(f.inference, nullptr);
    cancel.on = true;
    const std::vector<AkStatus> statuses = f.inference->DoModelEffectTestGSS();
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_TRUE(statuses[0].IsError());
    EXPECT_EQ(statuses[0].GetErrorCode(), GZLStatus::kNoValidLRTests);
    EXPECT_EQ(f.inference->GetTypeIModelEffTestGSS(), nullptr);
    EXPECT_EQ(typeI.markers, 6);
    EXPECT_TRUE(statuses[1].IsOK()) << statuses[1].GetErrorCode();
    const GEEModelEffectTestGSS* gssIII = f.inference->GetTypeIIIModelEffTestGSS();
    ASSERT_NE(gssIII, nullptr);
    for (const AkStatus& st : gssIII->GetStatusEff())
        EXPECT_TRUE(st.IsOK()) << st.GetErrorCode();
}

enum class LKind { kNone, kEmpty, kTrt, kDuplicateRows };

AkRectMatrix MakeL(LKind kind) {
    const int p = ParamCount(0);
    AkRectMatrix l(kind == LKind::kEmpty ? 0 : kind == LKind::kDuplicateRows ? 2 : 1, p, true);
    if (kind == LKind::kTrt) {
        l.SetElem(0, 2, 1.0);
    } else if (kind == LKind::kDuplicateRows) {
        l.SetElem(0, 3, 1.0);
        l.SetElem(1, 3, 1.0);
    }
    return l;
}

struct OverallCase {
    const char* name;
    std::vector<LKind> tests;
    long overall;                  // 0 for OK
    std::vector<long> effectCodes; // 0 for a computed statistic
};

// The overall status: OK for an empty list and when every effect only lacks an L matrix, 130086
// when every effect failed and one of them for another reason, OK as soon as one effect has a
// statistic. Effects without a (non-empty) L report 130083 and keep missing values.
TEST(GEEModelEffectTestGSSTest, OverallStatusFollowsTheFailedEffects) {
    ScoreFit f(ScoreSettings(AkConst::DIST_POISSON, AkConst::ANALYSIS_TYPE_III));
    ASSERT_NE(f.inference, nullptr);
    const long noL = GZLStatus::kLMatrixNotExist;
    const GZLGoldenTable ref = ReadGoldenTable("gee_score_statsmodels.txt");
    ASSERT_EQ(ref.Get(2, "dist"), 5.0);
    ASSERT_EQ(ref.Get(2, "effect"), 2.0);
    const double trtStatistic = ref.Get(2, "stat");
    const std::vector<OverallCase> cases = {
        {"empty list", {}, 0, {}},
        {"no L matrices", {LKind::kEmpty, LKind::kNone}, 0, {noL, noL}},
        {"no L and an invalid L", {LKind::kDuplicateRows, LKind::kNone}, GZLStatus::kNoValidLRTests,
         {GZLStatus::kInternalError, noL}},
        {"no L and a valid L", {LKind::kEmpty, LKind::kEmpty, LKind::kTrt, LKind::kNone}, 0, {noL, noL, 0, noL}},
    };
    for (const OverallCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A list holds fewer L matrices than tests only at its end.
        AkModelTestStats tests;
        for (LKind kind : c.tests) {
            const AkTestStats stats;
            if (kind == LKind::kNone)
                tests.AddTestStats(stats);
            else
                tests.AddTestStatsAndLMatrix(&stats, MakeL(kind));
        }
        GEEModelEffectTestGSS gss(f.fit.settings, *f.fit.opt);
        const AkStatus overall = gss.DoModelEffectTestGSS(&tests, false);
        EXPECT_EQ(overall.IsOK(), c.overall == 0);
        EXPECT_EQ(overall.GetErrorCode(), c.overall == 0 ? 0 : c.overall);
        ASSERT_EQ(gss.GetStatusEff().size(), c.tests.size());
        ASSERT_EQ(gss.GetScoreStats().size(), c.tests.size());
        for (std::size_t k = 0; k < c.tests.size(); ++k) {
            SCOPED_TRACE("effect " + std::to_string(k));
            const AkStatus& st = gss.GetStatusEff()[k];
            const std::vector<double>& v = gss.GetScoreStats()[k];
            if (c.effectCodes[k] == 0) {
                EXPECT_TRUE(st.IsOK()) << st.GetErrorCode();
                EXPECT_EQ(gss.GetStoppingCrits()[k], GZLConst_800::STOP_CONVERGED);
                // The trt hypothesis of the Type III test, at the position of trt's effect.
                ExpectRel(v[0], trtStatistic, 1e-5, "statistic");
                EXPECT_EQ(v[1], 1.0);
            } else {
                EXPECT_TRUE(st.IsError());
                EXPECT_EQ(st.GetErrorCode(), c.effectCodes[k]);
                EXPECT_EQ(gss.GetStoppingCrits()[k], GZLConst_800::STOP_NONE);
                for (double x : v)
                    EXPECT_TRUE(AkMV::IsMissing(x));
            }
        }
    }
}

// With the diagnostic switch on, a run dumps the number of effects and, per effect, its L matrix
// and the refit's stages; an effect without L stops after its matrix. The object's dump lists
// every effect.
TEST(GEEModelEffectTestGSSTest, DiagnosticSwitchDumpsTheRefits) {
    ScoreFit f(ScoreSettings(AkConst::DIST_POISSON, AkConst::ANALYSIS_TYPE_III));
    ASSERT_NE(f.inference, nullptr);
    AkModelTestStats tests;
    const AkTestStats stats;
    tests.AddTestStatsAndLMatrix(&stats, MakeL(LKind::kTrt));
    tests.AddTestStats(stats);
    GEEModelEffectTestGSS gss(f.fit.settings, *f.fit.opt);
    std::ostringstream out;
    AkDisplay_820::SetOutStream(out);
    bDisplay_ModelEffectTest_LR = true;
    const AkStatus overall = gss.DoModelEffectTestGSS(&tests, false);
    bDisplay_ModelEffectTest_LR = false;
    gss.Display();
    AkDisplay_820::SetOutStream(std::cout);
    EXPECT_TRUE(overall.IsOK());
    const std::string text = out.str();
    auto count = [&](const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("nEff"), 1);
    EXPECT_EQ(count("iEff"), 2);
    EXPECT_EQ(count("L matrix for this effect"), 2);
    EXPECT_EQ(count("nNewConstr"), 1);
    EXPECT_EQ(count("Seq.Quad after ExpandConstraints:"), 1);
    EXPECT_EQ(count("Initial beta"), 1);
    EXPECT_EQ(count("Final beta"), 1);
    EXPECT_EQ(count("GEEModelEffectTestGSS display start"), 1);
    EXPECT_EQ(count("Results for the model effect with index"), 2);
    EXPECT_EQ(count("GEEModelEffectTestGSS display end"), 1);
    EXPECT_LT(text.find("nEff"), text.find("Final beta"));
}

// An effect none of whose parameters is in the reference non-aliased set has 0 degrees of
// freedom: its statistic and df are stored, its significance stays missing. Here trt is taken out
// of the fit's reference set (the refit keeps the constraints as given, so it is the same fit).
TEST(GEEModelEffectTestGSSTest, EffectWithoutEstimableParametersHasNoSignificance) {
    ScoreFit f(ScoreSettings(AkConst::DIST_POISSON, AkConst::ANALYSIS_TYPE_III));
    ASSERT_NE(f.inference, nullptr);
    AkBitSet reference = f.fit.opt->GetRedundancyInfo(true);
    ASSERT_TRUE(reference.IsIn(2));
    ASSERT_TRUE(reference.Set(2, false));
    f.fit.opt->SetRedundancyInfo(reference, true);
    AkModelTestStats tests;
    const AkTestStats stats;
    tests.AddTestStatsAndLMatrix(&stats, MakeL(LKind::kEmpty));
    tests.AddTestStatsAndLMatrix(&stats, MakeL(LKind::kEmpty));
    tests.AddTestStatsAndLMatrix(&stats, MakeL(LKind::kTrt));
    GEEModelEffectTestGSS gss(f.fit.settings, *f.fit.opt);
    EXPECT_TRUE(gss.DoModelEffectTestGSS(&tests, false).IsOK());
    ASSERT_EQ(gss.GetScoreStats().size(), 3u);
    EXPECT_TRUE(gss.GetStatusEff()[2].IsOK());
    const std::vector<double>& v = gss.GetScoreStats()[2];
    const GZLGoldenTable ref = ReadGoldenTable("gee_score_statsmodels.txt");
    ExpectRel(v[0], ref.Get(2, "stat"), 1e-5, "statistic");
    EXPECT_EQ(v[1], 0.0);
    EXPECT_TRUE(AkMV::IsMissing(v[2]));
}

}  // namespace gee_model_effect_test_gss_test
