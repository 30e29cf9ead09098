#include "genlinfit/GZLAlgorithm.h"

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLConst.h"
#include "genlinfit/GZLScoreStats.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/protocol/AkQueryCancel.h"

#include "DisplayCapture.h"
#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"
#include "GZLInferenceFits.h"
#include "VectorRecordSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace gzl_algorithm_test {

using namespace GZLM_NAMESPACE_800;
using AkCommon_820::AkStatus;
using ReVero_820::AkModelEffect;
using ReVero_820::AkRegrParameter;

// ---- a warpbreaks-like layout: breaks ~ wool * tension with a frequency weight

enum WarpCol { kBreaks = 0, kWool, kTension, kFreq };
const std::vector<int> kWarpVars = {kWool, kTension};

std::vector<std::vector<double>> WarpRows() {
    std::vector<std::vector<double>> rows;
    for (int w = 0; w < 2; ++w)
        for (int t = 0; t < 3; ++t)
            for (int r = 0; r < 4; ++r) {
                const double breaks = 18 + 9 * w - 5 * t + 3 * r + ((w + t) % 2) * 7 + (r == 2 ? 11 : 0);
                rows.push_back({breaks, static_cast<double>(w), static_cast<double>(t), 1.0 + (r % 3)});
            }
    return rows;
}

GZLSettings WarpSettings() {
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(kBreaks));
    EXPECT_EQ(s.AddFactor(kWool, 2), 1);
    EXPECT_EQ(s.AddFactor(kTension, 3), 2);
    EXPECT_TRUE(s.SetFrequencyWeightVar(kFreq));
    s.SetDistType(AkConst::DIST_POISSON);
    s.SetLinkType(AkConst::LINK_LOG);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-7));
    AkModelEffect wool(2, 0, &kWarpVars);
    wool.AddNewFactor(kWool, false);
    AkModelEffect tension(2, 0, &kWarpVars);
    tension.AddNewFactor(kTension, false);
    AkModelEffect both(2, 0, &kWarpVars);
    both.AddNewFactor(kWool, false);
    both.AddNewFactor(kTension, false);
    EXPECT_TRUE(s.AddModelEffect(wool));
    EXPECT_TRUE(s.AddModelEffect(tension));
    EXPECT_TRUE(s.AddModelEffect(both));
    return s;
}

// ---- multinomial layouts: target y, factor a (2 levels), covariate x

enum MultiCol { kY = 0, kMA, kMX };
const std::vector<int> kMultiVars = {kMA, kMX};

GZLSettings MultinomialSettings(AkConst::DistType dist, int reference) {
    GZLSettings s;
    EXPECT_TRUE(s.SetDependent(kY));
    s.SetDependentSize(4);
    EXPECT_TRUE(s.SetDependentRefCateg(reference));
    EXPECT_EQ(s.AddFactor(kMA, 2), 1);
    EXPECT_EQ(s.AddCovariate(kMX), 1);
    s.SetDistType(dist);
    s.SetLinkType(dist == AkConst::DIST_ORDINAL_MULTINOMIAL ? AkConst::LINK_CUM_LOGIT : AkConst::LINK_LOGIT);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    s.SetInterceptUse(dist != AkConst::DIST_ORDINAL_MULTINOMIAL);
    AkModelEffect a(1, 1, &kMultiVars);
    a.AddNewFactor(kMA, false);
    AkModelEffect x(1, 1, &kMultiVars);
    x.AddCovariate(kMX);
    EXPECT_TRUE(s.AddModelEffect(a));
    EXPECT_TRUE(s.AddModelEffect(x));
    EXPECT_TRUE(s.IsValid());
    return s;
}

// Rows whose targets cycle through the given categories.
std::vector<std::vector<double>> MultinomialRows(const std::vector<int>& categories) {
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 24; ++i) {
        const int y = categories[static_cast<std::size_t>(i) % categories.size()];
        rows.push_back({static_cast<double>(y), static_cast<double>(i % 2), 0.1 * i - 1.0});
    }
    return rows;
}

struct ParamSummary {
    int effect;
    std::vector<int> categories;
    int target;
};

std::vector<ParamSummary> Summaries(const std::vector<AkRegrParameter>& params) {
    std::vector<ParamSummary> out;
    for (const AkRegrParameter& p : params)
        out.push_back({p.GetEffectIndex(), p.GetCategories(), p.GetTargetCategory()});
    return out;
}

void ExpectParams(const std::vector<AkRegrParameter>& params, const std::vector<ParamSummary>& want) {
    const std::vector<ParamSummary> got = Summaries(params);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("parameter " + std::to_string(i));
        EXPECT_EQ(got[i].effect, want[i].effect);
        EXPECT_EQ(got[i].categories, want[i].categories);
        EXPECT_EQ(got[i].target, want[i].target);
    }
}

// Answers yes once the record source has been restarted: the first pass (the design matrix's)
// runs, the estimation passes are cancelled.
class CancelAfterFirstPass : public AkCommon_820::AkQueryCancel {
public:
    explicit CancelAfterFirstPass(const aktest::VectorRecordSource& src) : fSource(src) {}
    bool GetCancel() override { return fSource.PassCount() >= 1; }
    bool CheckCancel() const override { return fSource.PassCount() >= 1; }

private:
    const aktest::VectorRecordSource& fSource;
};

// The fit through the algorithm equals the optimizer driven directly on the same settings and
// rows (same operations, so equal to the last bit); the parameter list and the effect layout
// follow the design's columns.
TEST(GZLAlgorithmTest, WarpbreaksBuildEqualsDirectOptimizer) {
    GZLSettings s = WarpSettings();
    aktest::VectorRecordSource src(WarpRows());
    GZLAlgorithm alg(s);
    const AkStatus st = alg.BuildModel(src);
    ASSERT_FALSE(st.IsError()) << st.GetErrorCode();
    ASSERT_TRUE(alg.IsModelBuilt());
    ASSERT_TRUE(alg.AreParamsCreated());

    gzlfit::Fitted fx(s, WarpRows());
    GZLOptimizerForGZLM direct(fx.dm);
    ASSERT_FALSE(direct.BuildModel().IsError());
    ASSERT_FALSE(direct.ComputeScaleAndStats(false, 0.0).IsError());

    const GZLOptimizerForGZLM* opt = alg.GetModel();
    ASSERT_NE(opt, nullptr);
    EXPECT_EQ(alg.GetOptimizer(), opt);
    const std::vector<double> b = opt->GetParameters(true);
    EXPECT_EQ(b, direct.GetParameters(true));
    EXPECT_EQ(opt->GetDevianceValue(), direct.GetDevianceValue());
    EXPECT_EQ(opt->GetFullLikelihoodValue(), direct.GetFullLikelihoodValue());
    EXPECT_EQ(opt->GetNIterations(), direct.GetNIterations());

    // 1 + 2 + 3 + 6 columns; the interaction's combinations in key order.
    ASSERT_EQ(b.size(), 12u);
    const std::vector<ParamSummary> want = {
        {-1, {}, -1},     {0, {0}, -1},     {0, {1}, -1},     {1, {0}, -1},
        {1, {1}, -1},     {1, {2}, -1},     {2, {0, 0}, -1},  {2, {0, 1}, -1},
        {2, {0, 2}, -1},  {2, {1, 0}, -1},  {2, {1, 1}, -1},  {2, {1, 2}, -1},
    };
    ExpectParams(*alg.GetParameters(), want);

    const std::vector<GZLEffectInfo>& info = *alg.GetEffectInfo();
    ASSERT_EQ(info.size(), 3u);
    const int starts[] = {1, 3, 6};
    const int sizes[] = {2, 3, 6};
    for (int e = 0; e < 3; ++e) {
        EXPECT_EQ(info[static_cast<std::size_t>(e)].effectIndex, e);
        EXPECT_EQ(info[static_cast<std::size_t>(e)].start, starts[e]);
        EXPECT_EQ(info[static_cast<std::size_t>(e)].nValues, sizes[e]);
        EXPECT_EQ(static_cast<int>(info[static_cast<std::size_t>(e)].combinations.size()), sizes[e]);
    }
    EXPECT_EQ(info[2].combinations[4], (std::vector<int>{1, 1}));
    ASSERT_NE(alg.GetFactorCounts(), nullptr);
    EXPECT_EQ(alg.GetFactorCounts()->GetNFactors(), 2);

    // Inference ran: one record per parameter, then scale and k.
    ASSERT_NE(alg.GetInference(), nullptr);
    EXPECT_EQ(alg.GetInference()->GetParamStats().size(), 14u);
    EXPECT_EQ(alg.GetInference()->GetParamStats()[0].estimate, b[0]);
}

// Against R's glm on the shared fixture (Poisson, log link, offset, frequency weight; the last
// level of a aliased at 0): estimates to 1e-6, standard errors from summary(fit)$cov.scaled to
// 1e-6 relative, and the post-estimation pass's deviance and full log-likelihood to 1e-8.
TEST(GZLAlgorithmTest, PoissonBuildMatchesR) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("mlfit_expected_r.csv");
    GZLSettings s = gzlfit::ModelSettings({AkConst::DIST_POISSON, AkConst::LINK_LOG, gzlfit::kCount, true, true, 0.0});
    ASSERT_TRUE(s.SetParamEstConCriterion(1e-5));
    aktest::VectorRecordSource src(fix.rows);
    GZLAlgorithm alg(s);
    const AkStatus st = alg.BuildModel(src);
    ASSERT_FALSE(st.IsError()) << st.GetErrorCode();
    const std::vector<double> b = alg.GetModel()->GetParameters(true);
    const std::vector<double> want = gzlfit::RCoefs(ref, 0);
    ASSERT_EQ(b.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(b[i], want[i], 1e-6) << i;
    const double deviance = ref.Get(0, "deviance");
    const double loglik = ref.Get(0, "loglik");
    EXPECT_NEAR(alg.GetModel()->GetDevianceValue(), deviance, 1e-8 * deviance);
    EXPECT_NEAR(alg.GetModel()->GetFullLikelihoodValue(), loglik, 1e-8 * std::fabs(loglik));
    const auto& stats = alg.GetInference()->GetParamStats();
    ASSERT_EQ(stats.size(), 7u);
    for (int i : {0, 1, 2, 4}) {
        const double se = std::sqrt(ref.Get(0, "c" + std::to_string(i) + std::to_string(i)));
        EXPECT_NEAR(stats[static_cast<std::size_t>(i)].stdError, se, 1e-6 * se) << i;
    }
    EXPECT_TRUE(stats[3].redundant);
}

// Ordinal target with observed categories 0, 2 and 3 (1 never occurs): thresholds for 0 and 2,
// none for the highest observed category; then the effects' parameters without a target.
TEST(GZLAlgorithmTest, OrdinalThresholdsSkipUnobservedAndHighest) {
    GZLSettings s = MultinomialSettings(AkConst::DIST_ORDINAL_MULTINOMIAL, -1);
    std::vector<std::vector<double>> rows = MultinomialRows({0, 2, 3, 2});
    rows.push_back({7.0, 0.0, 0.5});   // no category of the target: skipped with a warning
    aktest::VectorRecordSource src(rows);
    GZLAlgorithm alg(s);
    const AkStatus st = alg.CreateParameters(src);
    EXPECT_TRUE(st.IsWarning());
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kInvalidRecords);
    EXPECT_TRUE(alg.AreParamsCreated());
    EXPECT_EQ(*alg.GetDependCategories(), (std::vector<int>{0, 2, 3}));
    ExpectParams(*alg.GetParameters(), {{-1, {}, 0}, {-1, {}, 2}, {0, {0}, -1}, {0, {1}, -1}, {1, {}, -1}});
    EXPECT_EQ(alg.GetStatus(), st);
}

// Nominal targets: the dependent categories (observed ones without the reference, then the
// reference), the category position map, and one block of template parameters per
// non-reference category.
TEST(GZLAlgorithmTest, NominalParameterBlocks) {
    struct Case {
        const char* name;
        int reference;
        std::vector<int> observed;
        long code;
        bool warning;
        std::vector<int> dependent;
        std::vector<int> positions;
    };
    const Case cases[] = {
        {"all observed, no reference", -1, {0, 1, 2, 3}, 0, false, {1, 2, 3, 0}, {3, 0, 1, 2}},
        {"all observed, reference 2", 2, {0, 1, 2, 3}, 0, false, {0, 1, 3, 2}, {0, 1, 3, 2}},
        {"reference 2 not observed", 2, {0, 1, 3}, ReVero_820::AkLsqStatus::kDependentReferenceAbsent, true,
         {0, 1, 3}, {0, 1, -1, 2}},
        {"reference 0 not observed", 0, {1, 2, 3}, 0, false, {1, 2, 3}, {-1, 0, 1, 2}},
        {"no reference, 0 not observed", -1, {1, 3}, 0, false, {3, 1}, {-1, 1, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GZLSettings s = MultinomialSettings(AkConst::DIST_NOMINAL_MULTINOMIAL, c.reference);
        aktest::VectorRecordSource src(MultinomialRows(c.observed));
        GZLAlgorithm alg(s);
        const AkStatus st = alg.CreateParameters(src);
        EXPECT_EQ(st.GetErrorCode(), c.code);
        EXPECT_EQ(st.IsWarning(), c.warning);
        ASSERT_FALSE(st.IsError());
        EXPECT_EQ(*alg.GetDependCategories(), c.dependent);
        EXPECT_EQ(alg.GetCategoryPositions(), c.positions);
        // Template: intercept, a = 0, a = 1, x for the first dependent category.
        const std::vector<ParamSummary> block = {{-1, {}, -1}, {0, {0}, -1}, {0, {1}, -1}, {1, {}, -1}};
        std::vector<ParamSummary> want;
        for (std::size_t k = 0; k + 1 < c.dependent.size(); ++k)
            for (ParamSummary p : block) {
                p.target = c.dependent[k];
                want.push_back(p);
            }
        ExpectParams(*alg.GetParameters(), want);
        ASSERT_EQ(alg.GetParameterTemplate().size(), 4u);
        EXPECT_EQ(alg.GetParameterTemplate()[3].GetTargetCategory(), c.dependent[0]);
    }
}

TEST(GZLAlgorithmTest, NominalWithOneObservedCategoryFails) {
    GZLSettings s = MultinomialSettings(AkConst::DIST_NOMINAL_MULTINOMIAL, -1);
    aktest::VectorRecordSource src(MultinomialRows({2}));
    GZLAlgorithm alg(s);
    const AkStatus st = alg.CreateParameters(src);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), ReVero_820::AkLsqStatus::kTooFewCategories);
    EXPECT_FALSE(alg.AreParamsCreated());
    EXPECT_TRUE(alg.GetParameters()->empty());
    // BuildModel (on the restarted source) stops with the same error and makes no optimizer.
    src.NewPass();
    EXPECT_EQ(alg.BuildModel(src), st);
    EXPECT_EQ(alg.GetOptimizer(), nullptr);
}

TEST(GZLAlgorithmTest, EmptySourceGives130011) {
    GZLSettings s = WarpSettings();
    GZLAlgorithm alg(s);
    aktest::VectorRecordSource empty;
    const AkStatus st = alg.BuildModel(empty);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kNoValidRecords);
    EXPECT_EQ(alg.GetStatus(), st);
    EXPECT_FALSE(alg.IsModelBuilt());
    EXPECT_FALSE(alg.AreParamsCreated());
    // After parameters exist, an empty source changes nothing but the status.
    aktest::VectorRecordSource src(WarpRows());
    ASSERT_FALSE(alg.CreateParameters(src).IsError());
    EXPECT_EQ(alg.CreateParameters(empty).GetErrorCode(), GZLStatus::kNoValidRecords);
    EXPECT_TRUE(alg.AreParamsCreated());
    EXPECT_EQ(alg.GetParameters()->size(), 12u);
}

// Estimation passes see the cancel: error 1, no built model, no inference.
TEST(GZLAlgorithmTest, CancelAtSecondPass) {
    GZLSettings s = WarpSettings();
    aktest::VectorRecordSource src(WarpRows());
    CancelAfterFirstPass cancel(src);
    s.SetCancelPointer(&cancel);
    GZLAlgorithm alg(s);
    const AkStatus st = alg.BuildModel(src);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), AkCommon_820::AkStatusCodes::kCancelled);
    EXPECT_FALSE(alg.IsModelBuilt());
    EXPECT_TRUE(alg.AreParamsCreated());
    EXPECT_EQ(alg.GetInference(), nullptr);
    EXPECT_TRUE(alg.GetBuildModelWarnings()->empty());
}

// An iteration limit of 1 leaves the optimizer's warning 130051. It is listed once, also after a
// second build (which appends only new warnings), and it is the answer of both builds.
TEST(GZLAlgorithmTest, OptimizerWarningsListedOnce) {
    GZLSettings s = WarpSettings();
    ASSERT_TRUE(s.SetMaxIterations(1));
    aktest::VectorRecordSource src(WarpRows());
    GZLAlgorithm alg(s);
    const AkStatus first = alg.BuildModel(src);
    ASSERT_TRUE(first.IsWarning()) << first.GetErrorCode();
    const std::vector<AkStatus> warnings = *alg.GetBuildModelWarnings();
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(first, warnings.back());
    for (std::size_t i = 0; i < warnings.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(warnings[i], warnings[j]);
    bool limit = false;
    for (const AkStatus& w : warnings)
        limit = limit || w.GetErrorCode() == GZLStatus::kLoopIterLargeMaxIter;
    EXPECT_TRUE(limit);
    // The source ends where the last pass ended: a second build needs it restarted, else 130011.
    EXPECT_EQ(alg.BuildModel(src).GetErrorCode(), GZLStatus::kNoValidRecords);
    src.NewPass();
    const AkStatus second = alg.BuildModel(src);
    EXPECT_EQ(second, first);
    EXPECT_EQ(*alg.GetBuildModelWarnings(), warnings);
    EXPECT_EQ(alg.GetParameters()->size(), 12u);
}

// The warning list keeps warnings only, each once: equal code, severity and all six details.
TEST(GZLAlgorithmTest, AddNewWarningAndStepResults) {
    std::vector<AkStatus> list;
    AkStatus w(130050, true);
    EXPECT_TRUE(GZLAlgorithm::AddNewWarning(w, list));
    EXPECT_FALSE(GZLAlgorithm::AddNewWarning(w, list));
    AkStatus other = w;
    other.SetScaleDatum(2, 0.5);
    EXPECT_TRUE(GZLAlgorithm::AddNewWarning(other, list));
    AkStatus otherDiscrete = w;
    otherDiscrete.SetDiscreteDatum(0, 3);
    EXPECT_TRUE(GZLAlgorithm::AddNewWarning(otherDiscrete, list));
    EXPECT_FALSE(GZLAlgorithm::AddNewWarning(GZLStatus::Error(130050), list));
    EXPECT_FALSE(GZLAlgorithm::AddNewWarning(AkStatus(), list));
    EXPECT_EQ(list.size(), 3u);

    // A post-estimation error is kept as a warning with its code and details.
    std::vector<AkStatus> steps;
    AkStatus error = GZLStatus::Error(GZLStatus::kInternalError);
    error.SetDiscreteDatum(1, 7);
    error.SetScaleDatum(0, 2.5);
    EXPECT_TRUE(GZLAlgorithm::AddStepResult(error, steps));
    EXPECT_FALSE(GZLAlgorithm::AddStepResult(error, steps));
    EXPECT_FALSE(GZLAlgorithm::AddStepResult(AkStatus(), steps));
    EXPECT_TRUE(GZLAlgorithm::AddStepResult(GZLStatus::Warning(130050), steps));
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_TRUE(steps[0].IsWarning());
    EXPECT_EQ(steps[0].GetErrorCode(), GZLStatus::kInternalError);
    EXPECT_EQ(steps[0].GetDiscreteDatum(1), 7);
    EXPECT_EQ(steps[0].GetScaleDatum(0), 2.5);
}

// Effect analysis adds to its own list (warnings only) and changes neither the status nor the
// build-model warnings of the same fit without it.
TEST(GZLAlgorithmTest, EffectAnalysisReportsThroughItsList) {
    GZLSettings plain = WarpSettings();
    GZLSettings tested = WarpSettings();
    tested.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_I_AND_III);
    tested.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_WALD);
    aktest::VectorRecordSource src1(WarpRows());
    aktest::VectorRecordSource src2(WarpRows());
    GZLAlgorithm a(plain);
    GZLAlgorithm b(tested);
    const AkStatus sa = a.BuildModel(src1);
    const AkStatus sb = b.BuildModel(src2);
    EXPECT_EQ(sa, sb);
    EXPECT_EQ(*a.GetBuildModelWarnings(), *b.GetBuildModelWarnings());
    EXPECT_TRUE(a.GetEffectAnalysisWarnings()->empty());
    for (const AkStatus& w : *b.GetEffectAnalysisWarnings())
        EXPECT_TRUE(w.IsWarning()) << w.GetErrorCode();
    EXPECT_TRUE(b.IsModelBuilt());
}

// With only-build-model the fit stops after estimation: no inference.
TEST(GZLAlgorithmTest, OnlyBuildModelSkipsInference) {
    GZLSettings s = WarpSettings();
    aktest::VectorRecordSource src(WarpRows());
    GZLAlgorithm alg(s);
    alg.SetOnlyBuildModel(true);
    alg.ResetListener();
    EXPECT_TRUE(alg.GetOnlyBuildModel());
    ASSERT_FALSE(alg.BuildModel(src).IsError());
    EXPECT_TRUE(alg.IsModelBuilt());
    EXPECT_EQ(alg.GetInference(), nullptr);
    EXPECT_EQ(alg.GetModel()->GetParameters(true).size(), 12u);
}

// Before a build: GetOutputStats and ExportPMML answer 130027 and keep it as the status (the
// output pointer untouched); Score answers it and leaves the status alone.
TEST(GZLAlgorithmTest, NotBuiltAnswers) {
    GZLSettings s = WarpSettings();
    GZLAlgorithm alg(s);
    GZLOutputStats* sentinel = reinterpret_cast<GZLOutputStats*>(&alg);
    GZLOutputStats* out = sentinel;
    AkCommon_820::Record record(4);
    GZLScoreStats stats(GZLConst_800::MODEL_GZLM);
    const AkStatus scored = alg.Score(record, stats, nullptr);
    EXPECT_EQ(scored.GetErrorCode(), GZLStatus::kModelNotBuilt);
    EXPECT_TRUE(alg.GetStatus().IsOK());

    const AkStatus st = alg.GetOutputStats(out);
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kModelNotBuilt);
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(alg.GetStatus(), st);
    EXPECT_EQ(alg.GetStatus(), st);

    AkXML_820::AkVarList variables;
    std::ostringstream pmml;
    EXPECT_EQ(alg.ExportPMML(variables, pmml, false, nullptr).GetErrorCode(), GZLStatus::kModelNotBuilt);
    EXPECT_TRUE(pmml.str().empty());

    // The next build replaces the status.
    aktest::VectorRecordSource src(WarpRows());
    EXPECT_FALSE(alg.BuildModel(src).IsError());
    EXPECT_FALSE(alg.GetStatus().IsError());
    EXPECT_TRUE(alg.IsModelBuilt());
}

TEST(GZLAlgorithmTest, EffectInfoDefaultsAndDisplay) {
    const GZLEffectInfo blank;
    EXPECT_EQ(blank.effectIndex, -1);
    EXPECT_EQ(blank.start, -1);
    EXPECT_EQ(blank.nValues, 0);
    EXPECT_TRUE(blank.combinations.empty());

    GZLSettings s = WarpSettings();
    aktest::VectorRecordSource src(WarpRows());
    GZLAlgorithm alg(s);
    ASSERT_FALSE(alg.CreateParameters(src).IsError());
    const std::string text = displaytest::Captured([&] { alg.Display(); });
    EXPECT_EQ(text.find("GZLAlgorithm display start"), text.find_first_not_of('\n'));
    EXPECT_NE(text.find("Effect info:"), std::string::npos);
    EXPECT_NE(text.find("number of values"), std::string::npos);
    EXPECT_NE(text.find("Combinations:"), std::string::npos);
    EXPECT_NE(text.rfind("GZLAlgorithm display end"), std::string::npos);
    EXPECT_NE(alg.GetComponentVersion().find("GZLAlgorithm"), std::string::npos);
}

class CountingListener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport*) override { return ++fCalls; }
    int fCalls = 0;
};

// The optimizer reports iterations to the settings' listener, unless the algorithm's progress
// reporting was switched off before the build.
TEST(GZLAlgorithmTest, ResetListenerSilencesTheOptimizer) {
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "reporting");
        CountingListener listener;
        GZLSettings s = WarpSettings();
        s.SetIterProgressListener(&listener);
        aktest::VectorRecordSource src(WarpRows());
        GZLAlgorithm alg(s);
        if (silent)
            alg.ResetListener();
        ASSERT_FALSE(alg.BuildModel(src).IsError());
        EXPECT_EQ(listener.fCalls == 0, silent) << listener.fCalls;
    }
}

// The restricted-likelihood choice reaches the optimizer only for a mixed-model fit of a normal
// model with identity link.
TEST(GZLAlgorithmTest, ThetaEstimationTypeForMixedModelNormalIdentity) {
    struct Case {
        const char* name;
        GZLConst_800::ModelType type;
        AkConst::DistType dist;
        AkConst::LinkType link;
        GZLConst_800::ThetaEstTypeGZLMMM want;
    };
    const auto passed = GZLConst_800::THETA_EST_ML;
    const auto kept = GZLConst_800::THETA_EST_ML_AND_REML;
    const Case cases[] = {
        {"mixed-model normal identity", GZLConst_800::MODEL_GZLMMM, AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, passed},
        {"mixed-model normal log", GZLConst_800::MODEL_GZLMMM, AkConst::DIST_NORMAL, AkConst::LINK_LOG, kept},
        {"mixed-model Poisson identity", GZLConst_800::MODEL_GZLMMM, AkConst::DIST_POISSON, AkConst::LINK_IDENTITY, kept},
        {"GZLM normal identity", GZLConst_800::MODEL_GZLM, AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GZLSettings s = WarpSettings();
        s.SetGZLModelType(c.type);
        s.SetDistType(c.dist);
        s.SetLinkType(c.link);
        s.SetThetaEstTypeGZLMMM(GZLConst_800::THETA_EST_ML);
        ASSERT_TRUE(s.IsValid());
        aktest::VectorRecordSource src(WarpRows());
        GZLAlgorithm alg(s);
        ASSERT_FALSE(alg.BuildModel(src).IsError());
        EXPECT_EQ(alg.GetModel()->GetThetaEstTypeGZLMMM(), c.want);
    }
}

// Multinomial fits through the algorithm on the shared fixture: the parameter list is as long as
// the optimizer's estimates and the estimates match R (MASS::polr thresholds and slopes for the
// ordinal logit, nnet::multinom with the last category as reference for the nominal model) to
// 1e-6, as in the optimizer's own tests.
TEST(GZLAlgorithmTest, MultinomialBuildsMatchR) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    {
        SCOPED_TRACE("ordinal");
        GZLSettings s = gzlfit::ModelSettings(
            {AkConst::DIST_ORDINAL_MULTINOMIAL, AkConst::LINK_CUM_LOGIT, gzlfit::kOrd, false, false, 0.0});
        s.SetDependentSize(3);
        ASSERT_TRUE(s.SetParamEstConCriterion(1e-9));
        aktest::VectorRecordSource src(fix.rows);
        GZLAlgorithm alg(s);
        ASSERT_FALSE(alg.BuildModel(src).IsError());
        const GZLGoldenTable ord = ReadGoldenTable("mlfit_ordinal_r.csv");
        const std::vector<double> b = alg.GetModel()->GetParameters(true);
        ASSERT_EQ(alg.GetParameters()->size(), b.size());
        const char* names[] = {"t0", "t1", "b0", "b1", "b2", "b3"};
        ASSERT_EQ(b.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(b[i], ord.Get(0, names[i]), 1e-6) << i;
        EXPECT_EQ((*alg.GetParameters())[1].GetTargetCategory(), 1);
    }
    {
        SCOPED_TRACE("nominal");
        GZLSettings s = gzlfit::ModelSettings(
            {AkConst::DIST_NOMINAL_MULTINOMIAL, AkConst::LINK_LOGIT, gzlfit::kNom, false, false, 0.0});
        s.SetDependentSize(3);
        ASSERT_TRUE(s.SetDependentRefCateg(2));
        ASSERT_TRUE(s.SetParamEstConCriterion(1e-9));
        aktest::VectorRecordSource src(fix.rows);
        GZLAlgorithm alg(s);
        ASSERT_FALSE(alg.BuildModel(src).IsError());
        const GZLGoldenTable nom = ReadGoldenTable("mlfit_nominal_r.csv");
        const std::vector<double> b = alg.GetModel()->GetParameters(true);
        ASSERT_EQ(alg.GetParameters()->size(), b.size());
        ASSERT_EQ(b.size(), 10u);
        for (std::size_t i = 0; i < 10; ++i)
            EXPECT_NEAR(b[i], nom.Get(0, "b" + std::to_string(i)), 1e-6) << i;
        EXPECT_EQ(*alg.GetDependCategories(), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ((*alg.GetParameters())[4].GetTargetCategory(), 0);
        EXPECT_EQ((*alg.GetParameters())[5].GetTargetCategory(), 1);
    }
}

// Every count 0 leaves no record the log link can start from: the optimizer reports 130073 as a
// warning, the algorithm as an error, with no inference and no built model.
TEST(GZLAlgorithmTest, AllInvalidForLinkIsAnError) {
    GZLSettings s = WarpSettings();
    std::vector<std::vector<double>> rows = WarpRows();
    for (std::vector<double>& r : rows)
        r[kBreaks] = 0.0;
    aktest::VectorRecordSource src(rows);
    GZLAlgorithm alg(s);
    const AkStatus st = alg.BuildModel(src);
    ASSERT_NE(alg.GetModel(), nullptr);
    EXPECT_TRUE(alg.GetModel()->GetStatus().IsWarning());
    EXPECT_TRUE(st.IsError());
    EXPECT_EQ(st.GetErrorCode(), GZLStatus::kAllInvalidRecordsForLinkFunction);
    EXPECT_EQ(alg.GetStatus(), st);
    EXPECT_FALSE(alg.IsModelBuilt());
    EXPECT_EQ(alg.GetInference(), nullptr);
    EXPECT_TRUE(alg.GetEffectAnalysisWarnings()->empty());
}

// The whole build against R's glm (tools/refgen/genlinfit_inference.R): a Poisson fit with a
// fixed scale, a gamma fit with the maximum-likelihood scale and a normal fit with the deviance
// scale, which the algorithm's post-estimation pass recomputes. Scale and estimates to 1e-7,
// standard errors, Wald limits and chi-squares to 1e-6 (relative once above 1), significances
// to 1e-9; the aliased level has no statistics.
TEST(GZLAlgorithmTest, BuildInferenceMatchesR) {
    const GZLGoldenTable fix = ReadGoldenTable("mlfit_fixture_r.csv");
    const GZLGoldenTable ref = ReadGoldenTable("inference_r.csv");
    ASSERT_EQ(ref.rows.size(), 3u);
    const auto near = [](double got, double want, double tol) {
        EXPECT_NEAR(got, want, tol * std::max(1.0, std::fabs(want)));
    };
    for (int fit = 0; fit < 3; ++fit) {
        SCOPED_TRACE("fit " + std::to_string(fit));
        const std::size_t row = static_cast<std::size_t>(fit);
        const GZLSettings s = gzlfit::InferenceSettings(fit);
        aktest::VectorRecordSource src(fix.rows);
        GZLAlgorithm alg(s);
        const AkStatus st = alg.BuildModel(src);
        ASSERT_FALSE(st.IsError()) << st.GetErrorCode();
        if (st.IsWarning()) {
            EXPECT_EQ(st, alg.GetBuildModelWarnings()->back());
        }
        near(alg.GetModel()->GetScale(), ref.Get(row, "phi"), 1e-7);
        ASSERT_NE(alg.GetInference(), nullptr);
        const auto& stats = alg.GetInference()->GetParamStats();
        ASSERT_EQ(stats.size(), 7u);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE("parameter " + std::to_string(i));
            const auto& p = stats[static_cast<std::size_t>(i)];
            if (i == 3) {
                EXPECT_TRUE(p.redundant);
                EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(p.stdError));
                continue;
            }
            const std::string k = std::to_string(i);
            near(p.estimate, ref.Get(row, "b" + k), 1e-7);
            near(p.stdError, ref.Get(row, "se" + k), 1e-6);
            near(p.confLower, ref.Get(row, "lo" + k), 1e-6);
            near(p.confUpper, ref.Get(row, "hi" + k), 1e-6);
            near(p.waldChiSquare, ref.Get(row, "w" + k), 1e-6);
            EXPECT_NEAR(p.sig, ref.Get(row, "p" + k), 1e-9);
        }
    }
}

// A nested effect whose variable list puts the inner factor first: the effect layout lists each
// column's categories in the effect's factor order (tension, wool), the parameter keeps its
// factors by nesting level (wool, then tension), and both describe the same columns.
TEST(GZLAlgorithmTest, NestedEffectCategoriesFollowEachOrder) {
    GZLSettings nested;
    ASSERT_TRUE(nested.SetDependent(kBreaks));
    ASSERT_EQ(nested.AddFactor(kTension, 3), 1);
    ASSERT_EQ(nested.AddFactor(kWool, 2), 2);
    nested.SetDistType(AkConst::DIST_POISSON);
    nested.SetLinkType(AkConst::LINK_LOG);
    nested.SetScaleType(GZLConst_800::SCALE_FIXED);
    nested.SetInterceptUse(true);
    const std::vector<int> vars = {kTension, kWool};
    AkModelEffect inWool(2, 0, &vars);
    inWool.AddNewFactor(kTension, false);
    inWool.AddNewFactor(kWool, true);   // tension within wool: wool at level 0
    ASSERT_TRUE(nested.AddModelEffect(inWool));
    aktest::VectorRecordSource src(WarpRows());
    GZLAlgorithm alg(nested);
    ASSERT_FALSE(alg.CreateParameters(src).IsError());
    const std::vector<GZLEffectInfo>& info = *alg.GetEffectInfo();
    ASSERT_EQ(info.size(), 1u);
    ASSERT_EQ(info[0].nValues, 6);
    const std::vector<AkRegrParameter>& params = *alg.GetParameters();
    ASSERT_EQ(params.size(), 7u);
    ASSERT_EQ(params[1].GetFactors(), (std::vector<int>{kWool, kTension}));
    for (int c = 0; c < 6; ++c) {
        SCOPED_TRACE("column " + std::to_string(c));
        const std::vector<int>& combination = info[0].combinations[static_cast<std::size_t>(c)];
        ASSERT_EQ(combination.size(), 2u);
        const std::vector<int>& categories = params[static_cast<std::size_t>(c) + 1].GetCategories();
        EXPECT_EQ(categories[0], combination[1]);   // wool
        EXPECT_EQ(categories[1], combination[0]);   // tension
        // Columns run with wool outermost.
        EXPECT_EQ(categories, (std::vector<int>{c / 3, c % 3}));
    }
}

}  // namespace gzl_algorithm_test
