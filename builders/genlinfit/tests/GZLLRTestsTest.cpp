// The likelihood-ratio effect tests against R (tools/refgen/genlinfit_lrtests.R) on the fixtures
// of the end-to-end builds: Type I by nested refits (anova Chisq for the Poisson, binomial and
// no-intercept fits; anova F for the quasi-Poisson and normal fits), Type III by constrained
// refits (reduced contr.sum fits; drop1 for a main-effects model), read through the output
// statistics of whole builds. Then the order of the two kinds, their listeners, a cancel during
// a Type III refit and the shared state the Type I refits change and restore.

#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLOutputStats.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatus.h"
#include "genlinfit/GZLTypeIIILRStats.h"
#include "genlinfit/GZLTypeILRStats.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/ProgressListener.h"
#include "statbase/protocol/ProgressReport.h"

#include "DisplayCapture.h"
#include "GZLEndToEndFits.h"
#include "GZLFitFixture.h"
#include "GZLGoldenTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace gzllr_tests_test {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GZLAlgorithm;
using GZLM_NAMESPACE_800::GZLOutputStats;
using GZLM_NAMESPACE_800::GZLSettings;
using gzlfit::MakeEffect;
namespace GZLStatus = GZLM_NAMESPACE_800::GZLStatus;

// The reference's cases: Type I 0 warpbreaks Poisson (fit 0), 1 binomial events/trials (fit 1),
// 2 fit 0 with the Pearson scale, 3 the normal fit 3 with the deviance scale, 4 warpbreaks
// Poisson wool + tension without intercept, 5 ordinal ord ~ a + x, 6 the gamma fit 2 (ML scale),
// 7 the negative binomial fit 4 (ML k); Type III 10 fit 0, 11 fit 3, 12 fit 1, 13 ordinal, 14
// fit 2, 15 fit 4, 16 fit 0 with the Pearson scale.
int FitOf(int refCase) {
    switch (refCase) {
    case 6:
    case 14:
        return 2;
    case 7:
    case 15:
        return 4;
    case 1:
    case 12:
        return 1;
    case 3:
    case 11:
        return 3;
    default:
        return 0;
    }
}

GZLSettings Settings(int refCase, AkConst::AkEffectAnalysisType type) {
    GZLSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetParamEstConCriterion(1e-12));
    EXPECT_TRUE(s.SetTolLogLikeTypeIandIII(1e-13));
    s.SetLConvergeTypeTypeIandIII(AkConst::CONV_RELATIVE);
    EXPECT_TRUE(s.SetMaxIterations(100));
    if (refCase == 5 || refCase == 13) {
        gzle2e::AddMultinomialModel(s, true);
    } else if (refCase == 4) {
        gzle2e::AddWarpMainEffectsWithoutIntercept(s);
    } else {
        gzle2e::AddModel(s, FitOf(refCase));
        if (refCase == 2 || refCase == 16)
            s.SetScaleType(GZLConst_800::SCALE_PEARSON);
    }
    s.SetEffectAnalysisType(type);
    s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_LR);
    return s;
}

const char* FileOf(int refCase) {
    return refCase == 5 || refCase == 13 ? "gzlalg_multinomial_fixture_r.txt" : gzle2e::FixtureFile(FitOf(refCase));
}

struct Build : gzle2e::Build {
    Build(const GZLSettings& s, int refCase) : gzle2e::Build(s, ReadGoldenTable(FileOf(refCase)).rows) {}
    GZLOutputStats* Output() {
        GZLOutputStats* out = nullptr;
        EXPECT_FALSE(algorithm->GetOutputStats(out).IsError());
        return out;
    }
};

// Tolerances: statistics 1e-7 relative to their size for Type I (refits converged to 1e-12 in
// the estimates) and 1e-6 for Type III (constrained refits to a log-likelihood change of
// 1e-13); p-values 1e-5 relative, since a relative error e in a statistic s moves its p-value
// by about e s / 2 relative. Degrees of freedom are exact.
::testing::AssertionResult Close(double got, double want, double tol) {
    if (std::isnan(want))
        return AkMV::IsMissing(got) ? ::testing::AssertionSuccess()
                                    : ::testing::AssertionFailure() << got << " where missing was expected";
    if (AkMV::IsMissing(got))
        return ::testing::AssertionFailure() << "missing where " << want << " was expected";
    if (std::fabs(got - want) <= tol * std::max(1.0, std::fabs(want)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " vs " << want << " (diff " << got - want << ")";
}

// A p-value relative to its own size (the upper tails are formed directly, so tiny ones keep
// their digits; below 1e-300 they compare as 0).
::testing::AssertionResult CloseP(double got, double want, double tol) {
    if (std::isnan(want))
        return Close(got, want, tol);
    if (!AkMV::IsMissing(got) && std::fabs(got - want) <= tol * want + 1e-300)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " vs " << want;
}

// Every row of reference case `refCase` against the block's rows.
void ExpectRowsMatch(const std::vector<std::vector<double>>& rows, int refCase, double tol) {
    static const GZLGoldenTable ref = ReadGoldenTable("gzlalg_lrtests_r.txt");
    ASSERT_FALSE(ref.rows.empty());
    std::size_t n = 0;
    for (std::size_t r = 0; r < ref.rows.size(); ++r) {
        if (static_cast<int>(ref.Get(r, "case")) != refCase)
            continue;
        ++n;
        const auto i = static_cast<std::size_t>(ref.Get(r, "row"));
        ASSERT_LT(i, rows.size());
        const std::vector<double>& row = rows[i];
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_TRUE(Close(row[0], ref.Get(r, "stat"), tol)) << "statistic";
        EXPECT_TRUE(Close(row[1], ref.Get(r, "df"), 0.0)) << "df";
        EXPECT_TRUE(CloseP(row[2], ref.Get(r, "p"), 1e-5)) << "p-value";
        EXPECT_TRUE(Close(row[3], ref.Get(r, "F"), tol)) << "F";
        EXPECT_TRUE(Close(row[4], ref.Get(r, "df2"), 0.0)) << "df2";
        EXPECT_TRUE(CloseP(row[5], ref.Get(r, "pF"), 1e-5)) << "p-value of F";
        if (row.size() > 6) {
            EXPECT_TRUE(Close(row[6], ref.Get(r, "dev"), tol)) << "deviance";
        }
    }
    EXPECT_EQ(rows.size(), n);
}

// Type I: the nested refits reproduce anova; one status and criterion per model (the null
// model, the refits and the fit itself), all OK.
TEST(GZLLRTestsTest, TypeIMatchesAnova) {
    for (int refCase : {0, 1, 2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE("case " + std::to_string(refCase));
        Build b(Settings(refCase, AkConst::ANALYSIS_TYPE_I), refCase);
        ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
        GZLOutputStats* out = b.Output();
        ASSERT_NE(out, nullptr);
        ExpectRowsMatch(*out->GetTypeILRStats(), refCase, 1e-7);
        EXPECT_TRUE(out->GetTypeILRStatus().IsOK());
        const std::size_t models = out->GetTypeILRStats()->size() + 1;
        ASSERT_EQ(out->GetTypeILRStatusEff()->size(), models);
        ASSERT_EQ(out->GetTypeILRStoppingCrits()->size(), models);
        for (const AkStatus& s : *out->GetTypeILRStatusEff())
            EXPECT_FALSE(s.IsError()) << s.GetErrorCode();
        // The null model of a fixed scale is evaluated, not fitted; the ordinal model's first
        // model (the thresholds alone) and a null model with an ML scale or k are fitted.
        EXPECT_EQ(out->GetTypeILRStoppingCrits()->front(),
                  refCase >= 5 ? GZLConst_800::STOP_CONVERGED : GZLConst_800::STOP_NO_ITERATIONS);
        EXPECT_EQ(out->GetTypeIIILRStats()->size(), 0u);
        EXPECT_EQ(out->GetTypeIIILRStatus().GetErrorCode(), GZLStatus::kNoValidLRTests);
    }
}

// Type III: the constrained refits reproduce the reduced contr.sum fits (F form for the normal
// fit, with the constrained deviance) and drop1 on the main-effects binomial fit.
TEST(GZLLRTestsTest, TypeIIIMatchesReducedFits) {
    for (int refCase : {10, 11, 12, 13, 14, 15, 16}) {
        SCOPED_TRACE("case " + std::to_string(refCase));
        Build b(Settings(refCase, AkConst::ANALYSIS_TYPE_III), refCase);
        ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
        GZLOutputStats* out = b.Output();
        ASSERT_NE(out, nullptr);
        ExpectRowsMatch(*out->GetTypeIIILRStats(), refCase, 1e-6);
        EXPECT_TRUE(out->GetTypeIIILRStatus().IsOK());
        const auto& statuses = *out->GetTypeIIILRStatusEff();
        const auto& crits = *out->GetTypeIIILRStoppingCrits();
        // The ordinal model's thresholds are not tested: test 0 keeps its starting status.
        const std::size_t first = refCase == 13 ? 1 : 0;
        if (refCase == 13) {
            EXPECT_EQ(statuses[0].GetErrorCode(), GZLStatus::kLRStatisticProblem);
            EXPECT_TRUE(statuses[0].IsError());
            EXPECT_EQ(crits[0], GZLConst_800::STOP_NONE);
        }
        for (std::size_t i = first; i < statuses.size(); ++i) {
            EXPECT_FALSE(statuses[i].IsError()) << statuses[i].GetErrorCode();
            // Each test made its refit (a criterion of the constrained estimator).
            EXPECT_NE(crits[i], GZLConst_800::STOP_NONE);
        }
        EXPECT_EQ(out->GetTypeILRStats()->size(), 0u);
        EXPECT_EQ(out->GetTypeILRStatus().GetErrorCode(), GZLStatus::kNoValidLRTests);
    }
}

// The Wald statistic leaves both likelihood-ratio blocks empty.
TEST(GZLLRTestsTest, WaldStatisticMakesNoLRTests) {
    GZLSettings s = Settings(0, AkConst::ANALYSIS_TYPE_I_AND_III);
    s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_WALD);
    Build b(s, 0);
    ASSERT_FALSE(b.status.IsError());
    EXPECT_EQ(b.Algorithm().GetTypeILRStats(), nullptr);
    EXPECT_EQ(b.Algorithm().GetTypeIIILRStats(), nullptr);
    GZLOutputStats* out = b.Output();
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->GetTypeILRStats()->empty());
    EXPECT_EQ(out->GetTypeIIILRStatus().GetErrorCode(), GZLStatus::kNoValidLRTests);
}

// Records the iteration numbers of the reports it receives into a log shared with other
// listeners, tagged with its own name.
class TaggedListener : public AkCommon_820::ProgressListener {
public:
    TaggedListener(char tag, std::vector<std::pair<char, int>>& log) : fTag(tag), fLog(log) {}
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        fLog.emplace_back(fTag, report->DiscreteMeasure("iterNum"));
        if (hook)
            hook(fLog.back().second);
        return 0;
    }
    int Markers() const {
        int n = 0;
        for (const auto& e : fLog)
            n += e.first == fTag && e.second == -1;
        return n;
    }
    int Reports() const {
        int n = 0;
        for (const auto& e : fLog)
            n += e.first == fTag;
        return n;
    }
    std::function<void(int)> hook;

private:
    char fTag;
    std::vector<std::pair<char, int>>& fLog;
};

// With only the Type I, Type III and profile listeners set, each receives its own reports: one
// marker per refit (every Type I model but the fit itself, every Type III test) followed by the
// refit's iterations, and the profile searches; Type III runs before Type I.
TEST(GZLLRTestsTest, ListenersOfEachKindReceiveTheirMarkers) {
    std::vector<std::pair<char, int>> log;
    TaggedListener typeI('1', log);
    TaggedListener typeIII('3', log);
    TaggedListener profile('p', log);
    GZLSettings s = Settings(0, AkConst::ANALYSIS_TYPE_I_AND_III);
    s.SetCIType(GZLConst_800::CI_PROFILE);
    s.SetIterProgressListenerTypeI(&typeI);
    s.SetIterProgressListenerTypeIII(&typeIII);
    s.SetIterProgressListenerPLCI(&profile);
    ASSERT_EQ(s.GetIterProgressListener(), nullptr);
    Build b(s, 0);
    ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();

    // Fit 0: null, intercept, + wool, + tension refitted (4 markers); 4 Type III tests.
    EXPECT_GE(typeI.Markers(), 4);
    EXPECT_GT(typeI.Reports(), typeI.Markers());
    EXPECT_GE(typeIII.Markers(), 4);
    EXPECT_GT(typeIII.Reports(), typeIII.Markers());
    EXPECT_GT(profile.Reports(), 0);
    // Every Type III report comes before the first Type I report.
    std::size_t lastIII = 0;
    std::size_t firstI = log.size();
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].first == '3')
            lastIII = i;
        if (log[i].first == '1' && firstI == log.size())
            firstI = i;
    }
    EXPECT_LT(lastIII, firstI);
    // The null model's evaluation reports its marker, then iteration 0; the next report is the
    // marker of the intercept-only refit.
    ASSERT_LT(firstI + 2, log.size());
    EXPECT_EQ(log[firstI].second, -1);
    EXPECT_EQ(log[firstI + 1].second, 0);
    EXPECT_EQ(log[firstI + 2].second, -1);
}

// A cancel raised during the second Type III refit: that test (and every later one, the cancel
// staying on) ends with status 1 and missing statistics, its df kept; the first test stands and
// the overall status stays OK.
TEST(GZLLRTestsTest, CancelDuringTypeIIIRefit) {
    std::vector<std::pair<char, int>> log;
    TaggedListener typeIII('3', log);
    gzlfit::CancelAt cancel(1 << 30);
    int markers = 0;
    typeIII.hook = [&](int iteration) {
        if (iteration == -1 && ++markers == 2)
            cancel.fAt = 0;
    };
    GZLSettings s = Settings(10, AkConst::ANALYSIS_TYPE_III);
    s.SetCancelPointer(&cancel);
    s.SetIterProgressListenerTypeIII(&typeIII);
    Build b(s, 10);
    ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
    const GZLM_NAMESPACE_800::GZLTypeIIILRStats* lr = b.Algorithm().GetTypeIIILRStats();
    ASSERT_NE(lr, nullptr);
    const auto& rows = lr->GetTypeIIILRStats();
    const auto& statuses = lr->GetStatusEff();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FALSE(statuses[0].IsError());
    EXPECT_FALSE(AkMV::IsMissing(rows[0][0]));
    for (std::size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE("test " + std::to_string(i));
        EXPECT_TRUE(statuses[i].IsError());
        EXPECT_EQ(statuses[i].GetErrorCode(), 1);
        EXPECT_TRUE(AkMV::IsMissing(rows[i][0]));
        EXPECT_TRUE(AkMV::IsMissing(rows[i][2]));
        EXPECT_FALSE(AkMV::IsMissing(rows[i][1]));
    }
    EXPECT_TRUE(lr->GetStatus().IsOK());
}

// The Type I refits change the settings' initial values and the design's parameter size for a
// while: both are back afterwards, and refits started from the given values still match R.
TEST(GZLLRTestsTest, TypeIRefitsRestoreSharedState) {
    GZLSettings s = Settings(0, AkConst::ANALYSIS_TYPE_I);
    std::vector<double> init(12, 0.0);
    init[0] = 3.0;
    init[1] = 0.1;
    s.SetInitParams(init);
    Build b(s, 0);
    ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
    EXPECT_EQ(b.settings.GetInitParams(), init);
    const GZLM_NAMESPACE_800::GZLOptimizerForGZLM* fit = b.Algorithm().GetModel();
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->GetDM().GetParamSize(), 12);
    GZLOutputStats* out = b.Output();
    ASSERT_NE(out, nullptr);
    ExpectRowsMatch(*out->GetTypeILRStats(), 0, 1e-7);
}

// The dumps are framed by their start and end lines.
TEST(GZLLRTestsTest, DisplayFramesTheRows) {
    Build b(Settings(1, AkConst::ANALYSIS_TYPE_I_AND_III), 1);
    ASSERT_FALSE(b.status.IsError());
    const std::string typeI = displaytest::Captured([&] { b.Algorithm().GetTypeILRStats()->Display(); });
    EXPECT_NE(typeI.find("GZLTypeILRStats display start"), std::string::npos);
    EXPECT_NE(typeI.find("GZLTypeILRStats display end"), std::string::npos);
    const std::string typeIII = displaytest::Captured([&] { b.Algorithm().GetTypeIIILRStats()->Display(); });
    EXPECT_NE(typeIII.find("GZLTypeIIILRStats display start"), std::string::npos);
    EXPECT_NE(typeIII.find("GZLTypeIIILRStats display end"), std::string::npos);
}

// Covariates x and x2 = 2 x (columns y x x2): the Type I step that adds x2 adds only a
// redundant parameter, so its row has df 0, statistic 0 and no p-value; the rows before it are
// tests.
TEST(GZLLRTestsTest, RedundantStepHasNoTest) {
    static const std::vector<int> vars = {1, 2};
    std::vector<std::vector<double>> rows;
    const double counts[] = {2, 3, 1, 5, 4, 7, 6, 9, 8, 12};
    for (int i = 0; i < 10; ++i)
        rows.push_back({counts[i], 0.1 * i, 0.2 * i});
    GZLSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(0));
    EXPECT_GT(s.AddCovariate(1), 0);
    EXPECT_GT(s.AddCovariate(2), 0);
    s.SetDistType(AkConst::DIST_POISSON);
    s.SetLinkType(AkConst::LINK_LOG);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    EXPECT_TRUE(s.AddModelEffect(MakeEffect(vars, 0, {}, 1)));
    EXPECT_TRUE(s.AddModelEffect(MakeEffect(vars, 0, {}, 2)));
    s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_I);
    s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_LR);
    gzle2e::Build b(s, rows);
    ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
    const GZLM_NAMESPACE_800::GZLTypeILRStats* lr = b.Algorithm().GetTypeILRStats();
    ASSERT_NE(lr, nullptr);
    const auto& out = lr->GetTypeILRStats();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0][1], 1.0);
    EXPECT_GT(out[0][0], 0.0);
    EXPECT_EQ(out[1][1], 1.0);
    EXPECT_GT(out[1][0], 0.0);
    EXPECT_FALSE(AkMV::IsMissing(out[1][2]));
    EXPECT_EQ(out[2][1], 0.0);
    EXPECT_EQ(out[2][0], 0.0);
    EXPECT_TRUE(AkMV::IsMissing(out[2][2]));
    EXPECT_TRUE(AkMV::IsMissing(out[2][3]));
    EXPECT_EQ(lr->GetStatusEff().size(), 4u);
    EXPECT_TRUE(lr->GetStatus().IsOK());
}

// A normal fit that is exact (z = 1 + 2 x, maximum-likelihood scale 0): no Type III test can be made,
// every test answers 130075 with its df and the overall status is 130086.
TEST(GZLLRTestsTest, PerfectFitMakesNoTypeIIITest) {
    static const std::vector<int> vars = {1};
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 8; ++i)
        rows.push_back({1.0 + 2.0 * (0.5 * i), 0.5 * i});
    GZLSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(0));
    EXPECT_GT(s.AddCovariate(1), 0);
    s.SetDistType(AkConst::DIST_NORMAL);
    s.SetLinkType(AkConst::LINK_IDENTITY);
    s.SetScaleType(GZLConst_800::SCALE_MLE);
    EXPECT_TRUE(s.AddModelEffect(MakeEffect(vars, 0, {}, 1)));
    s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_III);
    s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_LR);
    gzle2e::Build b(s, rows);
    ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
    ASSERT_EQ(b.Algorithm().GetModel()->GetStatus().GetErrorCode(), GZLStatus::kPerfectFit);
    const GZLM_NAMESPACE_800::GZLTypeIIILRStats* lr = b.Algorithm().GetTypeIIILRStats();
    ASSERT_NE(lr, nullptr);
    ASSERT_EQ(lr->GetTypeIIILRStats().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(lr->GetStatusEff()[i].GetErrorCode(), GZLStatus::kPerfectFit);
        EXPECT_TRUE(lr->GetStatusEff()[i].IsError());
        EXPECT_EQ(lr->GetTypeIIILRStats()[i][1], 1.0);
        EXPECT_TRUE(AkMV::IsMissing(lr->GetTypeIIILRStats()[i][0]));
    }
    EXPECT_EQ(lr->GetStatus().GetErrorCode(), GZLStatus::kNoValidLRTests);
}

// A cancel raised at the second Type I refit: that refit and every later one end with status
// 1, the tests they feed stay missing, and the settings' initial values and the design's
// parameter size are back all the same.
TEST(GZLLRTestsTest, CancelledTypeIRefitsRestoreSharedState) {
    std::vector<std::pair<char, int>> log;
    TaggedListener typeI('1', log);
    gzlfit::CancelAt cancel(1 << 30);
    int markers = 0;
    typeI.hook = [&](int iteration) {
        if (iteration == -1 && ++markers == 3)
            cancel.fAt = 0;
    };
    GZLSettings s = Settings(0, AkConst::ANALYSIS_TYPE_I);
    std::vector<double> init(12, 0.0);
    init[0] = 3.0;
    s.SetInitParams(init);
    s.SetCancelPointer(&cancel);
    s.SetIterProgressListenerTypeI(&typeI);
    Build b(s, 0);
    ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
    EXPECT_EQ(b.settings.GetInitParams(), init);
    EXPECT_EQ(b.Algorithm().GetModel()->GetDM().GetParamSize(), 12);
    const GZLM_NAMESPACE_800::GZLTypeILRStats* lr = b.Algorithm().GetTypeILRStats();
    ASSERT_NE(lr, nullptr);
    // Models: null (evaluated), intercept (fitted), + wool (cancelled), + tension (cancelled),
    // the fit itself.
    const auto& statuses = lr->GetStatusEff();
    ASSERT_EQ(statuses.size(), 5u);
    EXPECT_FALSE(statuses[0].IsError());
    EXPECT_FALSE(statuses[1].IsError());
    EXPECT_EQ(statuses[2].GetErrorCode(), 1);
    EXPECT_TRUE(statuses[2].IsError());
    EXPECT_EQ(statuses[3].GetErrorCode(), 1);
    const auto& rows = lr->GetTypeILRStats();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FALSE(AkMV::IsMissing(rows[0][0]));
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_TRUE(AkMV::IsMissing(rows[i][0])) << i;
    EXPECT_TRUE(lr->GetStatus().IsOK());
}

// A nominal target: the design's size counts one category block when it is put back.
TEST(GZLLRTestsTest, NominalTypeIRestoresParamSize) {
    static const std::vector<int> vars = {0, 1};
    GZLSettings s;
    s.SetInterceptUse(true);
    EXPECT_TRUE(s.SetDependent(3));
    s.SetDependentSize(3);
    EXPECT_TRUE(s.SetDependentRefCateg(2));
    EXPECT_GT(s.AddFactor(0, 3), 0);
    EXPECT_GT(s.AddCovariate(1), 0);
    s.SetDistType(AkConst::DIST_NOMINAL_MULTINOMIAL);
    s.SetLinkType(AkConst::LINK_LOGIT);
    s.SetScaleType(GZLConst_800::SCALE_FIXED);
    EXPECT_TRUE(s.AddModelEffect(MakeEffect(vars, 1, {0})));
    EXPECT_TRUE(s.AddModelEffect(MakeEffect(vars, 1, {}, 1)));
    s.SetEffectAnalysisType(AkConst::ANALYSIS_TYPE_I);
    s.SetEffectAnalysisStat(GZLConst_800::EFFECT_STAT_LR);
    gzle2e::Build b(s, ReadGoldenTable("gzlalg_multinomial_fixture_r.txt").rows);
    ASSERT_FALSE(b.status.IsError()) << b.status.GetErrorCode();
    const int size = b.Algorithm().GetModel()->GetDM().GetParamSize();
    EXPECT_EQ(size, 2 * 5);
    const GZLM_NAMESPACE_800::GZLTypeILRStats* lr = b.Algorithm().GetTypeILRStats();
    ASSERT_NE(lr, nullptr);
    EXPECT_EQ(lr->GetTypeILRStats().size(), 3u);
    EXPECT_TRUE(lr->GetStatus().IsOK());
}

// With the effect-test switch on, the build dumps the Type III object before the Type I one.
TEST(GZLLRTestsTest, BuildDumpsEachKindAfterItsRun) {
    bDisplay_ModelEffectTests = true;
    std::string text;
    text = displaytest::Captured([&] { Build b(Settings(1, AkConst::ANALYSIS_TYPE_I_AND_III), 1); });
    bDisplay_ModelEffectTests = false;
    const std::size_t typeIII = text.find("*fpTypeIIILRStats after DoTypeIIILRTests");
    const std::size_t typeI = text.find("*fpTypeILRStats after DoTypeILRTests");
    ASSERT_NE(typeIII, std::string::npos);
    ASSERT_NE(typeI, std::string::npos);
    EXPECT_LT(typeIII, typeI);
    EXPECT_NE(text.find("GZLTypeIIILRStats display start", typeIII), std::string::npos);
    EXPECT_NE(text.find("GZLTypeILRStats display end", typeI), std::string::npos);
}

}  // namespace gzllr_tests_test
