// Whole fits through the model builder on a multi-pass record source against lme4's optima
// (tests/data/lmer_optimum_r.csv, tools/refgen/glmmfit_lmer_optimum.R, refitted there with
// bobyqa at rhoend 1e-12):
//   the objective (minus twice the restricted or plain log-likelihood) at most 1e-8 relative
//   above lme4's, the thetas to 1e-4 relative and the fixed effects to 1e-5 relative.
// Linear models take one inner estimation, here with the settings' default optimizer options
// (adjusting-direction method, Fisher-scoring Hessians, relative parameter change below 1e-6):
// no tolerance needs tightening to meet these.

#include "LmerOptimumFixture.h"
#include "ModelBuilderFixture.h"

#include "OuterLoopFixture.h"

#include "glmmfit/estimation/GLMMReporter.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/variables/AkCatVar.h"

#include "ArmedAllocationCounter.h"
#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace glmm_model_builder_test {

using namespace buildertest;
using derivtest::Case;
using glmmestimationtest::LmerOptimum;
using glmmestimationtest::LmerOptimumOf;
namespace C = GLMMConst_800;
namespace S = AkGLMM_800::GLMMStatus;

constexpr double kObjectiveTolerance = 1e-8;
constexpr double kThetaTolerance = 1e-4;
constexpr double kBetaTolerance = 1e-5;

void ExpectFitMatches(const Case& c, C::ThetaEstType type, const LmerOptimum& ref, const std::string& label) {
    GLMMSettings s = c.settings;
    s.SetThetaEstType(type);
    Fit f;
    RunFit(f, s, c.rows, c.nCats);
    ASSERT_TRUE(f.status.IsOK()) << label << " status " << f.status.GetErrorCode();
    ASSERT_TRUE(f.builder->IsModelBuilt()) << label;

    const double objective = f.builder->GetAccumStats()->GetObjective();
    EXPECT_LE(objective, ref.objective + kObjectiveTolerance * std::fabs(ref.objective)) << label;
    // Below lme4's optimum only by what its own stopping left.
    EXPECT_GE(objective, ref.objective - 1e-6 * std::fabs(ref.objective)) << label;

    const std::vector<double>& theta = f.builder->GetTheta();
    ASSERT_EQ(theta.size(), ref.thetas.size()) << label;
    for (std::size_t k = 0; k < theta.size(); ++k)
        EXPECT_NEAR(theta[k], ref.thetas[k], kThetaTolerance * std::fabs(ref.thetas[k]))
            << label << " " << ref.thetaNames[k];

    const std::vector<double>& beta = f.builder->GetBeta();
    for (int i = 0; i < ref.NFixef(); ++i) {
        const int col = ref.fixefColumns[static_cast<std::size_t>(i)];
        ASSERT_LT(col, static_cast<int>(beta.size())) << label;
        const double b = ref.fixef[static_cast<std::size_t>(i)];
        EXPECT_NEAR(beta[static_cast<std::size_t>(col)], b, kBetaTolerance * std::fabs(b))
            << label << " " << ref.fixefNames[static_cast<std::size_t>(i)];
    }
    EXPECT_FALSE(f.HasWarning(S::kIterationLimit)) << label;
}

TEST(GLMMModelBuilderLmer, SleepstudyRandomSlopeRestricted) {
    ExpectFitMatches(derivtest::Sleepstudy({}), C::THETA_REPL, LmerOptimumOf("sleepstudy", "REML"),
                     "sleepstudy REPL");
}

TEST(GLMMModelBuilderLmer, SleepstudyRandomSlopeMaximumLikelihood) {
    ExpectFitMatches(derivtest::Sleepstudy({}), C::THETA_PL, LmerOptimumOf("sleepstudy", "ML"), "sleepstudy PL");
}

// The default residual written out as a repeated ID block over the day within subject is the
// same model.
TEST(GLMMModelBuilderLmer, SleepstudyWithAnExplicitIdentityResidual) {
    ExpectFitMatches(derivtest::SleepstudyRepeated(C::COVAR_ID, false, {}), C::THETA_REPL,
                     LmerOptimumOf("sleepstudy", "REML"), "sleepstudy repeated ID REPL");
}

// lmer's weights are regression weights: the residual variance of a record is sigma2 / w.
TEST(GLMMModelBuilderLmer, SleepstudyWithRegressionWeights) {
    derivtest::Case c = derivtest::Sleepstudy({});
    c.rows = accumtest::ReadRows(std::string(AK_TESTDATA_DIR) + "/sleepstudy_weighted.csv",
                                 {"Reaction", "Days", "Subject", "w"}, {"Subject"});
    ASSERT_TRUE(c.settings.SetRegrWeightVar(3));
    ExpectFitMatches(c, C::THETA_REPL, LmerOptimumOf("sleepstudy_weighted", "REML"), "sleepstudy weighted REPL");
}

TEST(GLMMModelBuilderLmer, DyestuffRandomIntercept) {
    ExpectFitMatches(derivtest::Dyestuff({}), C::THETA_REPL, LmerOptimumOf("Dyestuff", "REML"), "Dyestuff REPL");
}

TEST(GLMMModelBuilderLmer, OrthodontAgeBySexWithRandomSlope) {
    ExpectFitMatches(derivtest::OrthodontAgeBySex(C::COVAR_UN, false, C::COVAR_ID, false, {}), C::THETA_REPL,
                     LmerOptimumOf("Orthodont", "REML"), "Orthodont REPL");
}

// Two crossed random intercepts (students and lecturers of InstEval, 524 records, 48 + 80 levels;
// tools/refgen/glmmfit_crossed_lmer.R): every record in one super-subject, so that the fit works
// on the whole mixed-model matrix at once.
std::vector<std::vector<double>> CrossedRows() {
    return accumtest::ReadRows(std::string(AK_SOURCE_TESTS_DIR) + "/data/insteval_crossed.csv", {"y", "s", "d"},
                               {"s", "d"});
}

// y ~ 1 + (1 | s) + (1 | d) over the rows of CrossedRows, REML.
GLMMSettings CrossedSettings() {
    GLMMSettings s;
    s.SetInterceptUse(true);
    s.SetThetaEstType(C::THETA_REPL);
    EXPECT_TRUE(s.SetDependent(0));
    for (int subject : {1, 2}) {
        AkGLMM_800::GLMMRandomSpec block;
        block.AddEffect(ReVero_820::AkModelEffect());
        block.AddSubjectVar(subject);
        EXPECT_TRUE(s.AddRandomSpec(block));
    }
    return s;
}

// lmer's figures for the crossed records (tools/refgen/glmmfit_crossed_lmer.R).
std::map<std::string, double> CrossedLmerReference() {
    std::map<std::string, double> ref;
    const quotedcsv::CsvTable t =
        quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/insteval_crossed_lmer_r.csv");
    for (const quotedcsv::CsvRow& r : t.rows)
        ref[r[t.Column("quantity")].text] = quotedcsv::ParseNumber(r[t.Column("value")].text);
    EXPECT_EQ(ref.size(), 5u);
    return ref;
}

// The fit's criterion, variances and intercept at lmer's optimum, at the tolerances above.
void ExpectCrossedLmerOptimum(const Fit& f, std::map<std::string, double> ref) {
    const double objective = f.builder->GetAccumStats()->GetObjective();
    EXPECT_LE(objective, ref["REMLcrit"] + kObjectiveTolerance * ref["REMLcrit"]);
    EXPECT_GE(objective, ref["REMLcrit"] - 1e-6 * ref["REMLcrit"]);
    const std::vector<double>& theta = f.builder->GetTheta();
    ASSERT_EQ(theta.size(), 3u);
    const double expected[] = {ref["var_s"], ref["var_d"], ref["sigma2"]};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(theta[k], expected[k], kThetaTolerance * expected[k]) << k;
    ASSERT_EQ(f.builder->GetBeta().size(), 1u);
    EXPECT_NEAR(f.builder->GetBeta()[0], ref["intercept"], kBetaTolerance * ref["intercept"]);
}

TEST(GLMMModelBuilderLmer, CrossedRandomInterceptsOfInstEval) {
    const std::vector<std::vector<double>> rows = CrossedRows();
    ASSERT_EQ(rows.size(), 524u);
    Fit f;
    RunFit(f, CrossedSettings(), rows, std::map<int, int>{{1, 48}, {2, 80}});
    ASSERT_TRUE(f.status.IsOK()) << f.status.GetErrorCode();
    ExpectCrossedLmerOptimum(f, CrossedLmerReference());
    EXPECT_FALSE(f.HasWarning(S::kIterationLimit));
}

// The same fit with its larger random effect eliminated (GLMMEliminatedMME), as a design of
// 100 levels or more is fitted: lmer's optimum, and the Satterthwaite df of the intercept as the
// dense road gives it.
TEST(GLMMModelBuilderLmer, CrossedRandomInterceptsOfInstEvalWithAnEffectEliminated) {
    const std::vector<std::vector<double>> rows = CrossedRows();
    GLMMSettings settings = CrossedSettings();
    settings.SetDegreesFreedomType(C::DF_SATTERTHWAITE);
    double denseDf = 0.0;
    for (int levels : {INT_MAX, 1}) {
        const int kept = AkGLMM_800::GLMMAccumStats::GetDefaultEliminationMinLevels();
        AkGLMM_800::GLMMAccumStats::SetDefaultEliminationMinLevels(levels);
        Fit f;
        RunFit(f, settings, rows, std::map<int, int>{{1, 48}, {2, 80}});
        AkGLMM_800::GLMMAccumStats::SetDefaultEliminationMinLevels(kept);
        ASSERT_TRUE(f.status.IsOK()) << f.status.GetErrorCode();
        EXPECT_EQ(f.builder->GetAccumStats()->WasLastPassEliminated(), levels == 1);
        ExpectCrossedLmerOptimum(f, CrossedLmerReference());
        const ReVero_820::AkModelTestStats* tests = f.builder->GetInference()->GetTypeIIITestStats();
        ASSERT_TRUE(tests != nullptr && tests->GetNTests() == 1 && tests->GetTestStats(0) != nullptr);
        const double df = tests->GetTestStats(0)->GetDF2();
        if (levels == INT_MAX)
            denseDf = df;
        else
            EXPECT_NEAR(df, denseDf, 1e-6 * denseDf);
    }
}

// The memory of a crossed fit grows with the records by a few entries each, not by the records
// times the levels: the same 524 records twice over (the same 128 levels) raise the fit's peak
// heap by under 512 bytes a record. The derivative passes used to hold every record's Z row as
// q dense entries, twice (2 KB a record here).
TEST(GLMMModelBuilderMemory, CrossedFitGrowsWithTheRecordsNotWithRecordsTimesLevels) {
    const std::vector<std::vector<double>> once = CrossedRows();
    std::vector<std::vector<double>> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    long long peak[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        Fit f;
        {
            AllocationCounting::ArmedCounter counter;
            RunFit(f, CrossedSettings(), k == 0 ? once : twice, std::map<int, int>{{1, 48}, {2, 80}});
            peak[k] = counter.PeakLiveBytes();
        }
        ASSERT_TRUE(f.status.IsOK()) << k << " status " << f.status.GetErrorCode();
    }
    const double perRecord = static_cast<double>(peak[1] - peak[0]) / static_cast<double>(once.size());
    EXPECT_LT(perRecord, 512.0) << "peaks " << peak[0] << " and " << peak[1];
}

using namespace buildertest;
namespace C = GLMMConst_800;

// A linear fit: the estimation stage, the optimizer's iteration reports, then estimation done.
// A generalized one: each outer iteration's stage and, every iteration, its report, then the
// last report and estimation done.
TEST(GLMMModelBuilderProgress, BuildStagesAroundTheEstimation) {
    {
        StageListener listener;
        derivtest::Case c = derivtest::Dyestuff({});
        GLMMSettings s = c.settings;
        s.SetProgressListener(&listener);
        Fit f;
        RunFit(f, s, c.rows, c.nCats);
        ASSERT_TRUE(f.status.IsOK());
        ASSERT_GE(listener.events.size(), 3u);
        EXPECT_EQ(listener.events.front(), GLMMReporterConst_800::STAGE_ESTIMATION_START);
        EXPECT_EQ(listener.events.back(), GLMMReporterConst_800::STAGE_ESTIMATION_DONE);
        for (std::size_t i = 1; i + 1 < listener.events.size(); ++i) EXPECT_EQ(listener.events[i], -1) << i;
    }
    {
        StageListener listener;
        GLMMSettings s = looptest::PoissonSettings(true);
        ASSERT_TRUE(s.SetTolOuterLoop(0.0));
        ASSERT_TRUE(s.SetMaxOuterIter(3));
        s.SetProgressListener(&listener);
        Fit f;
        RunFit(f, s, looptest::PoissonRows(), {{2, 8}});
        ASSERT_FALSE(f.status.IsError()) << f.status.GetErrorCode();
        const int start = GLMMReporterConst_800::STAGE_ESTIMATION_START;
        const int done = GLMMReporterConst_800::STAGE_ESTIMATION_DONE;
        EXPECT_EQ(listener.events, (std::vector<int>{start, -1, start, -1, start, -1, done}));
    }
}

TEST(GLMMModelBuilder, FlagTargetAndTransformationFlags) {
    derivtest::Case c = derivtest::Dyestuff({});
    Fit f;
    f.settings = c.settings;
    f.vars = VarListOf(2, {{0, 2}, {1, 6}});
    auto* target = dynamic_cast<AkXML_820::AkCatVar*>(f.vars.GetVarAt(0));
    ASSERT_NE(target, nullptr);
    target->SetBinaryFlag(true, 1);
    GLMMModelBuilder flagged(f.settings, f.vars, f.validator, f.cancel, f.warnings);
    EXPECT_TRUE(flagged.IsTargetAFlag());
    EXPECT_EQ(flagged.GetTrueIndexForFlagTarget(), 1);

    const AkXML_820::AkVarList continuous = VarListOf(2, {{1, 6}});
    GLMMModelBuilder plain(f.settings, continuous, f.validator, f.cancel, f.warnings);
    EXPECT_FALSE(plain.IsTargetAFlag());
    EXPECT_EQ(plain.GetTrueIndexForFlagTarget(), -1);
    EXPECT_FALSE(plain.IsFixedEffectsTransformed());
    EXPECT_FALSE(plain.IsDependentTransformed());

    // Transformed effects transform a normal identity target only with an intercept.
    struct TransformCase {
        bool intercept;
        AkConst::DistType dist;
        AkConst::LinkType link;
        bool dependent;
    };
    for (const TransformCase& t : {TransformCase{true, AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, true},
                                   TransformCase{false, AkConst::DIST_NORMAL, AkConst::LINK_IDENTITY, false},
                                   TransformCase{true, AkConst::DIST_POISSON, AkConst::LINK_LOG, false},
                                   TransformCase{true, AkConst::DIST_NORMAL, AkConst::LINK_LOG, false}}) {
        GLMMSettings s = c.settings;
        s.SetTransformEffects(true);
        s.SetInterceptUse(t.intercept);
        s.SetDistType(t.dist);
        s.SetLinkType(t.link);
        GLMMModelBuilder b(s, continuous, f.validator, f.cancel, f.warnings);
        EXPECT_TRUE(b.IsFixedEffectsTransformed());
        EXPECT_EQ(b.IsDependentTransformed(), t.dependent) << t.intercept << " " << t.dist << " " << t.link;
    }
}

TEST(GLMMModelBuilder, OneBuildPerBuilder) {
    derivtest::Case c = derivtest::Dyestuff({});
    Fit f;
    RunFit(f, c.settings, c.rows, c.nCats);
    ASSERT_TRUE(f.status.IsOK());
    const std::vector<double> theta = f.builder->GetTheta();
    const int passes = f.source->PassCount();
    const AkCommon_820::AkStatus again = f.builder->BuildModel(*f.source);
    EXPECT_TRUE(again.IsError());
    EXPECT_EQ(again.GetErrorCode(), ReVero_820::AkLsqStatus::kBadRequest);
    EXPECT_EQ(f.source->PassCount(), passes);
    EXPECT_TRUE(f.builder->GetStatus().IsOK());
    EXPECT_TRUE(f.builder->IsModelBuilt());
    EXPECT_EQ(f.builder->GetTheta(), theta);

    // An error kept from a failed build is answered again.
    Fit failed;
    RunFit(failed, c.settings, c.rows, c.nCats, [](aktest::VectorRecordSource& s) { s.FailNewPassWith(3); });
    ASSERT_TRUE(failed.status.IsError());
    EXPECT_EQ(failed.builder->BuildModel(*failed.source), failed.status);
}

TEST(GLMMModelBuilder, DisplayAfterAFit) {
    derivtest::Case c = derivtest::Dyestuff({});
    Fit f;
    RunFit(f, c.settings, c.rows, c.nCats);
    ASSERT_TRUE(f.status.IsOK());
    const std::string text = displaytest::Captured([&] { f.builder->Display(); });
    const std::vector<std::string> labels = {"GLMMModelBuilder display begin.", "Model Built? = true",
                                             "Fixed effects transformed? = false",
                                             "Dependent variable transformed? = false", "Theta", "Beta",
                                             "Gamma", "GLMMModelBuilder display end."};
    std::size_t at = 0;
    for (const std::string& label : labels) {
        const std::size_t found = text.find(label, at);
        ASSERT_NE(found, std::string::npos) << label;
        at = found;
    }
}

}  // namespace glmm_model_builder_test
