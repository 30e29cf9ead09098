// The component's build: the factory's check of the settings object, the order of the build's
// early steps (warning list 0 emptied, an earlier status answered without reading, an empty
// source), the choice of the library for a model without random effects, the error of a
// perfect normal mixed fit, sources that cannot restart, the ordinal perfect-classification check and
// the exports' checks.

#include "AlgorithmFixture.h"
#include "ScorerFixture.h"

#include "glmmfit/estimation/GLMMModelBuilder.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/settings/AkSettings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace glmm_algorithm_test {

using namespace algotest;
namespace C = GLMMConst_800;
namespace S = AkGLMM_800::GLMMStatus;

TEST(GLMMFactory, TakesOnlyMixedModelSettings) {
    AkXML_820::AkVarList vars = buildertest::VarListOf(3, {{2, 8}});
    AkGLMM_800::GLMMFactory factory;
    AkXML_820::AkSettings bare;
    EXPECT_EQ(factory.CreateAkAlgorithm(bare, vars), nullptr);
    EXPECT_TRUE(factory.GetStatus().IsError());
    EXPECT_EQ(factory.GetStatus().GetErrorCode(), S::kInternalError);
    EXPECT_TRUE(factory.GetWarnings().empty());

    // A mixed-model record resets the status and is copied: later changes do not reach it.
    GLMMSettings settings = looptest::PoissonSettings(true);
    std::unique_ptr<AkCommon_820::IAkAlgorithm> made(factory.CreateAkAlgorithm(settings, vars));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(factory.GetStatus().IsOK());
    settings.SetDistType(AkConst::DIST_GAMMA);
    const auto* algorithm = dynamic_cast<const GLMMAlgorithm*>(made.get());
    ASSERT_NE(algorithm, nullptr);
    EXPECT_EQ(algorithm->GetSettings().GetDistType(), AkConst::DIST_POISSON);
    EXPECT_FALSE(algorithm->IsModelBuilt());
}

// A build that left a status other than OK is not repeated: the next build empties warning list
// 0, answers the same status and does not look at the source.
TEST(GLMMAlgorithm, EarlierStatusIsAnsweredWithoutReading) {
    struct EarlierCase {
        const char* label;
        GLMMSettings settings;
        Rows rows;
        long code;
    };
    const GLMMSettings noTarget;
    const std::vector<EarlierCase> cases = {
        {"empty source", looptest::PoissonSettings(true), {}, S::kNoValidCase},
        {"settings without a target", noTarget, looptest::PoissonRows(), -1},
    };
    for (const EarlierCase& c : cases) {
        AlgoRun run;
        RunAlgorithm(run, c.settings, c.rows, {{2, 8}});
        ASSERT_TRUE(run.status.IsError()) << c.label;
        if (c.code >= 0) {
            EXPECT_EQ(run.status.GetErrorCode(), c.code) << c.label;
        }
        EXPECT_FALSE(run.algorithm->IsModelBuilt()) << c.label;
        EXPECT_EQ(run.source->Reads(), 0) << c.label;
        EXPECT_EQ(run.source->RestartCalls(), 0) << c.label;

        const AkStatus hostWarning = S::Warning(S::kRecordNotScored);
        const AkStatus documentWarning = S::Warning(S::kPerfectFit);
        run.algorithm->GetWarningMessages().AddWarning(hostWarning, 0);
        run.algorithm->GetWarningMessages().AddWarning(documentWarning, 1);
        const long looks = run.source->Looks();
        const AkStatus again = run.algorithm->BuildModel(*run.source, nullptr);
        EXPECT_EQ(again, run.status) << c.label;
        EXPECT_EQ(run.algorithm->GetStatus(), run.status) << c.label;
        EXPECT_EQ(run.source->Looks(), looks) << c.label;
        EXPECT_EQ(run.source->Reads(), 0) << c.label;
        EXPECT_TRUE(run.algorithm->GetWarnings().empty()) << c.label;
        EXPECT_TRUE(run.HasWarning(false, S::kPerfectFit)) << c.label;
        EXPECT_FALSE(run.algorithm->IsModelBuilt()) << c.label;
    }
}

// No random block and the default repeated block: the library fits the model, no builder is
// made, and the dump shows the library's algorithm.
TEST(GLMMAlgorithm, ModelWithoutRandomEffectsIsFittedByTheLibrary) {
    AlgoRun run;
    RunAlgorithm(run, looptest::PoissonFixedPart(true), looptest::PoissonRows(), {{2, 8}});
    ASSERT_FALSE(run.status.IsError()) << run.status.GetErrorCode();
    EXPECT_TRUE(run.algorithm->IsModelBuilt());
    EXPECT_EQ(run.algorithm->GetModelBuilder(), nullptr);
    ASSERT_NE(run.algorithm->GetGZLAlgorithm(), nullptr);
    EXPECT_NE(run.algorithm->GetOutputStats(), nullptr);
    ASSERT_NE(run.algorithm->GetScoringDataPass(), nullptr);
    // The library fit is made on behalf of the component with the hybrid Hessian, which is
    // given back afterwards.
    EXPECT_EQ(run.algorithm->GetSettings().GetGZLModelType(), GZLConst_800::MODEL_GZLMMM);
    EXPECT_EQ(run.algorithm->GetSettings().GetHessianCompMethod(), looptest::PoissonFixedPart(true).GetHessianCompMethod());

    std::ostringstream out;
    run.algorithm->Display(out);
    const std::string text = out.str();
    EXPECT_NE(text.find("GLMMAlgorithm display start"), std::string::npos);
    EXPECT_NE(text.find("GZLAlgorithm display start"), std::string::npos);
    EXPECT_EQ(text.find("GLMMModelBuilder display begin"), std::string::npos);
    EXPECT_EQ(text.find("Both GZLM and Model builder pointers are 0"), std::string::npos);
    EXPECT_LT(text.find("GLMMAlgorithm display start"), text.find("GLMMAlgorithm display end"));
}

// The library fit on behalf of the component: the theta estimation mapped onto the library's,
// the separation check from iteration 20, the host's listener for the iterations; the stages
// of the build and the exports in order.
TEST(GLMMAlgorithm, LibraryFitSettingsAndStages) {
    const std::vector<std::pair<C::ThetaEstType, GZLConst_800::ThetaEstTypeGZLMMM>> cases = {
        {C::THETA_PL, GZLConst_800::THETA_EST_ML},
        {C::THETA_REPL, GZLConst_800::THETA_EST_ML_AND_REML},
    };
    for (const auto& c : cases) {
        buildertest::StageListener listener;
        GLMMSettings s = looptest::PoissonFixedPart(true);
        s.SetThetaEstType(c.first);
        AlgoRun run;
        RunAlgorithm(run, s, looptest::PoissonRows(), {{2, 8}},
                     [&listener](HookedSource&, GLMMAlgorithm& a) { a.SetProgressListener(&listener); });
        ASSERT_TRUE(run.algorithm->IsModelBuilt()) << run.status.GetErrorCode();
        const GLMMSettings& used = run.algorithm->GetSettings();
        EXPECT_EQ(used.GetThetaEstTypeGZLMMM(), c.second);
        EXPECT_EQ(used.GetCSIteration(), 20);
        EXPECT_EQ(used.GetIterProgressListener(), &listener);
        std::ostringstream out;
        run.algorithm->ExportModel(out, nullptr);
        run.algorithm->ExportTabrix(out);
        std::vector<int> stages;
        for (int e : listener.events) {
            if (e >= 0) stages.push_back(e);
        }
        EXPECT_EQ(stages, (std::vector<int>{GLMMReporterConst_800::STAGE_BUILD_START,
                                            GLMMReporterConst_800::STAGE_ESTIMATION_DONE,
                                            GLMMReporterConst_800::STAGE_PMML_EXPORT,
                                            GLMMReporterConst_800::STAGE_TABRIX_EXPORT}));
    }
}

// The dump names the fit that was kept, or neither, and the output statistics when they exist.
TEST(GLMMAlgorithm, DisplayNamesTheKeptFit) {
    struct DisplayCase {
        const char* label;
        GLMMSettings settings;
        Rows rows;
        const char* present;
        const char* absent;
    };
    const std::vector<DisplayCase> cases = {
        {"unbuilt", looptest::PoissonSettings(true), {}, "Both GZLM and Model builder pointers are 0",
         "GLMMOutputStats display start"},
        {"mixed", looptest::PoissonSettings(true), looptest::PoissonRows(), "GLMMModelBuilder display begin",
         "GZLAlgorithm display start"},
    };
    for (const DisplayCase& c : cases) {
        AlgoRun run;
        RunAlgorithm(run, c.settings, c.rows, {{2, 8}});
        std::ostringstream out;
        run.algorithm->Display(out);
        const std::string text = out.str();
        EXPECT_NE(text.find(c.present), std::string::npos) << c.label;
        EXPECT_EQ(text.find(c.absent), std::string::npos) << c.label;
        EXPECT_EQ(text.find("GLMMOutputStats display start") != std::string::npos,
                  run.algorithm->GetOutputStats() != nullptr)
            << c.label;
        EXPECT_NE(text.find("GLMMAlgorithm display end"), std::string::npos) << c.label;
    }
}

// The settings' own checks: an intercept-only fixed part is written into the document's list,
// not the host's, and the fit goes on.
TEST(GLMMAlgorithm, SettingsWarningsGoToTheDocumentList) {
    const derivtest::Case c = derivtest::Dyestuff({});
    AlgoRun run;
    RunAlgorithm(run, c.settings, c.rows, c.nCats);
    ASSERT_TRUE(run.algorithm->IsModelBuilt()) << run.status.GetErrorCode();
    EXPECT_TRUE(run.HasWarning(false, S::kOnlyIntercept));
    EXPECT_FALSE(run.HasWarning(true, S::kOnlyIntercept));
    EXPECT_NE(run.algorithm->GetModelBuilder(), nullptr);
}

// A normal mixed model whose fixed part fits exactly ends in an error that says why.
TEST(GLMMAlgorithm, PerfectNormalMixedFitIsAnError) {
    // y = 1 + 2x exactly: the residual variance is zero, so neither the mixed fit nor a library
    // refit has a likelihood or a covariance of the estimates; 12 records outnumber the 2 fixed
    // and 2 covariance parameters, so the response is the reason.
    AlgoRun run;
    RunAlgorithm(run, buildertest::PerfectFitSettings(), buildertest::PerfectFitRows(), buildertest::kPerfectFitNCats);
    EXPECT_TRUE(run.status.IsError());
    EXPECT_EQ(run.status.GetErrorCode(), S::kResponseWithoutVariance);
    EXPECT_EQ(run.status.GetDiscreteDatum(0), 12);
    EXPECT_FALSE(run.algorithm->IsModelBuilt());
    EXPECT_EQ(run.algorithm->GetModelBuilder(), nullptr);
    EXPECT_EQ(run.algorithm->GetGZLAlgorithm(), nullptr);
}

// A built model is not built again: the objects of the fit stay as they are and the source is
// not looked at.
TEST(GLMMAlgorithm, BuiltModelIsNotBuiltAgain) {
    for (const bool mixed : {true, false}) {
        AlgoRun run;
        RunAlgorithm(run, mixed ? looptest::PoissonSettings(true) : looptest::PoissonFixedPart(true),
                     looptest::PoissonRows(), {{2, 8}},
                     [](HookedSource&, GLMMAlgorithm& a) { a.SetCompScoreTypes({C::SCORE_MEANPRED}); });
        ASSERT_TRUE(run.algorithm->IsModelBuilt()) << mixed << " " << run.status.GetErrorCode();
        const auto* builder = run.algorithm->GetModelBuilder();
        const auto* library = run.algorithm->GetGZLAlgorithm();
        const auto* stats = run.algorithm->GetOutputStats();
        const long looks = run.source->Looks();
        const long reads = run.source->Reads();
        EXPECT_EQ(run.algorithm->BuildModel(*run.source, nullptr), run.status) << mixed;
        EXPECT_EQ(run.source->Looks(), looks) << mixed;
        EXPECT_EQ(run.source->Reads(), reads) << mixed;
        EXPECT_EQ(run.algorithm->GetModelBuilder(), builder) << mixed;
        EXPECT_EQ(run.algorithm->GetGZLAlgorithm(), library) << mixed;
        EXPECT_EQ(run.algorithm->GetOutputStats(), stats) << mixed;
        std::vector<double> values;
        std::vector<std::vector<double>> lists;
        EXPECT_TRUE(run.algorithm->Score(scorertest::MakeRecord(looptest::PoissonRows()[0]), values, lists).IsOK())
            << mixed;
        ASSERT_EQ(values.size(), 1u) << mixed;
        EXPECT_GT(values[0], 0.0) << mixed;
    }
}

// A source that cannot start the scoring pass fails
// the build with 2 instead of fitting or scoring nothing.
TEST(GLMMAlgorithm, RestartFailuresAreErrors) {
    struct RestartCase {
        const char* label;
        GLMMSettings settings;
        Rows rows;
        std::map<int, int> nCats;
    };
    const std::vector<RestartCase> cases = {
        {"scoring pass of a mixed model", looptest::PoissonSettings(true), looptest::PoissonRows(), {{2, 8}}},
        {"scoring pass of a library model", looptest::PoissonFixedPart(true), looptest::PoissonRows(), {{2, 8}}},
    };
    for (const RestartCase& c : cases) {
        // The restarts of a whole build; the scoring pass's restart is the last one.
        AlgoRun whole;
        RunAlgorithm(whole, c.settings, c.rows, c.nCats);
        ASSERT_FALSE(whole.status.IsError()) << c.label << " " << whole.status.GetErrorCode();
        const int failing = whole.source->RestartCalls();
        AlgoRun run;
        RunAlgorithm(run, c.settings, c.rows, c.nCats,
                     [failing](HookedSource& s, GLMMAlgorithm&) { s.FailRestartCall(failing, 5); });
        EXPECT_TRUE(run.status.IsError()) << c.label;
        EXPECT_EQ(run.status.GetErrorCode(), S::kSourceCannotRestart) << c.label;
        EXPECT_FALSE(run.algorithm->IsModelBuilt()) << c.label;
        std::vector<double> values;
        std::vector<std::vector<double>> lists;
        EXPECT_EQ(run.algorithm->Score(AkCommon_820::Record(3), values, lists).GetErrorCode(), S::kModelNotBuilt)
            << c.label;
    }
}

// A negative binomial mixed model whose ancillary parameter is estimated: a library fit of the
// fixed part estimates it, the records are read again and the mixed fit holds it fixed, with a
// deviance scale turned into the fixed value 1. A source that cannot restart after
// the pre-fit fails the build with 2.
GLMMSettings NegativeBinomial(bool random, GZLConst_800::ScaleMethod scale) {
    GLMMSettings s = random ? looptest::PoissonSettings(false) : looptest::PoissonFixedPart(true);
    s.SetDistType(AkConst::DIST_NEGATIVE_BINOMIAL);
    s.SetDistParamType(GZLConst_800::DIST_PARAM_MLE);
    s.SetScaleType(scale);
    return s;
}

TEST(GLMMAlgorithm, NegativeBinomialPreFit) {
    const GLMMSettings mixed = NegativeBinomial(true, GZLConst_800::SCALE_DEVIANCE);
    AlgoRun run;
    RunAlgorithm(run, mixed, looptest::PoissonRows(), {{2, 8}});
    ASSERT_FALSE(run.status.IsError()) << run.status.GetErrorCode();
    EXPECT_NE(run.algorithm->GetModelBuilder(), nullptr);
    EXPECT_EQ(run.algorithm->GetGZLAlgorithm(), nullptr);
    const GLMMSettings& used = run.algorithm->GetSettings();
    EXPECT_EQ(used.GetScaleType(), GZLConst_800::SCALE_FIXED);
    EXPECT_EQ(used.GetScaleValue(), 1.0);
    EXPECT_GT(used.GetDistParam(), 0.0);
    EXPECT_NE(used.GetDistParam(), mixed.GetDistParam());

    // The restarts of the same library fit on its own, then its scoring pass: the pre-fit's
    // restart comes right after the fit's own.
    AlgoRun library;
    RunAlgorithm(library, NegativeBinomial(false, GZLConst_800::SCALE_FIXED), looptest::PoissonRows(), {{2, 8}});
    ASSERT_FALSE(library.status.IsError()) << library.status.GetErrorCode();
    const int afterPreFit = library.source->RestartCalls();
    AlgoRun failed;
    RunAlgorithm(failed, NegativeBinomial(true, GZLConst_800::SCALE_FIXED), looptest::PoissonRows(), {{2, 8}},
                 [afterPreFit](HookedSource& s, GLMMAlgorithm&) { s.FailRestartCall(afterPreFit, 5); });
    EXPECT_TRUE(failed.status.IsError());
    EXPECT_EQ(failed.status.GetErrorCode(), S::kSourceCannotRestart);
    EXPECT_EQ(failed.algorithm->GetModelBuilder(), nullptr);
    EXPECT_FALSE(failed.algorithm->IsModelBuilt());
}

// Every count 0 leaves the log link nothing to start from: the library fit (of the whole model,
// or the negative binomial pre-fit) ends the build with 230086, named with the link's keyword.
TEST(GLMMAlgorithm, LibraryFitWithoutRecordsValidForTheLinkNamesTheLink) {
    Rows zeros = looptest::PoissonRows();
    for (auto& r : zeros) r[0] = 0.0;
    const std::vector<std::pair<const char*, GLMMSettings>> cases = {
        {"library", looptest::PoissonFixedPart(true)},
        {"negative binomial pre-fit", NegativeBinomial(true, GZLConst_800::SCALE_FIXED)},
    };
    for (const auto& c : cases) {
        AlgoRun run;
        RunAlgorithm(run, c.second, zeros, {{2, 8}});
        ASSERT_TRUE(run.status.IsError()) << c.first;
        EXPECT_EQ(run.status.GetErrorCode(), S::kNoValidCasesForSpecifiedLinkFunction) << c.first;
        const auto& params = run.algorithm->GetWarningMessages().GetParameters(run.status);
        ASSERT_EQ(params.size(), 1u) << c.first;
        EXPECT_EQ(params[0].ToString(), "LOG") << c.first;
        EXPECT_FALSE(run.algorithm->IsModelBuilt()) << c.first;
        EXPECT_EQ(run.algorithm->GetModelBuilder(), nullptr) << c.first;
    }
}

// A cancel part-way through the scoring pass ends the build with 1 and the model unbuilt.
TEST(GLMMAlgorithm, CancelDuringTheScoringPass) {
    for (const bool mixed : {true, false}) {
        const GLMMSettings settings = mixed ? looptest::PoissonSettings(true) : looptest::PoissonFixedPart(true);
        AlgoRun whole;
        RunAlgorithm(whole, settings, looptest::PoissonRows(), {{2, 8}});
        ASSERT_FALSE(whole.status.IsError()) << mixed;
        const int passRestart = whole.source->RestartCalls();
        AlgoRun run;
        RunAlgorithm(run, settings, looptest::PoissonRows(), {{2, 8}},
                     [passRestart](HookedSource& s, GLMMAlgorithm& algorithm) {
                         s.OnNext([passRestart, &algorithm](int restarts, long position) {
                             if (restarts == passRestart && position == 10) algorithm.Cancel();
                         });
                     });
        EXPECT_TRUE(run.status.IsError()) << mixed;
        EXPECT_EQ(run.status.GetErrorCode(), AkCommon_820::AkStatusCodes::kCancelled) << mixed;
        EXPECT_FALSE(run.algorithm->IsModelBuilt()) << mixed;
        EXPECT_LT(run.source->Position(), static_cast<long>(looptest::PoissonRows().size())) << mixed;
    }
}

// The ordinal check: every covariance parameter at most 1e-8 and an accuracy within the
// tolerance of 1.
TEST(GLMMAlgorithm, OrdinalPerfectClassificationRule) {
    const double tol = 1e-6;
    const double missing = AkCommon_820::AkMV::Missing();
    struct RuleCase {
        std::vector<double> thetas;
        double accuracy;
        bool perfect;
    };
    const std::vector<RuleCase> cases = {
        {{0.0, 1e-8}, 1.0, true},
        {{}, 1.0, true},
        {{1e-8, 2e-8}, 1.0, false},
        {{0.0}, 1.0 - 0.5 * tol, true},
        {{0.0}, 1.0 - 2.0 * tol, false},
        {{0.0}, 0.8, false},
        {{0.0}, missing, false},
    };
    for (const RuleCase& c : cases) {
        EXPECT_EQ(GLMMAlgorithm::IsPerfectClassification(c.thetas, c.accuracy, tol), c.perfect)
            << c.accuracy << " " << c.thetas.size();
    }
}

TEST(GLMMAlgorithm, ExportsCheckTheBuildAndTheStream) {
    AlgoRun unbuilt;
    RunAlgorithm(unbuilt, looptest::PoissonSettings(true), {}, {{2, 8}});
    AlgoRun built;
    RunAlgorithm(built, looptest::PoissonFixedPart(true), looptest::PoissonRows(), {{2, 8}});
    ASSERT_TRUE(built.algorithm->IsModelBuilt());
    const AkStatus builtStatus = built.algorithm->GetStatus();
    struct ExportCase {
        const char* label;
        const GLMMAlgorithm* algorithm;
        bool failedStream;
        long code;
    };
    const std::vector<ExportCase> cases = {
        {"not built", unbuilt.algorithm.get(), false, S::kModelNotBuilt},
        {"not built, failed stream", unbuilt.algorithm.get(), true, S::kModelNotBuilt},
        {"failed stream", built.algorithm.get(), true, S::kInternalError},
    };
    for (const ExportCase& c : cases) {
        for (const bool pmml : {true, false}) {
            std::ostringstream out;
            if (c.failedStream) out.setstate(std::ios::badbit);
            const AkStatus st = pmml ? c.algorithm->ExportModel(out, nullptr) : c.algorithm->ExportTabrix(out);
            EXPECT_TRUE(st.IsError()) << c.label << pmml;
            EXPECT_EQ(st.GetErrorCode(), c.code) << c.label << pmml;
            EXPECT_TRUE(out.str().empty()) << c.label << pmml;
        }
    }
    // A good stream gets both documents; exporting leaves the build's status.
    for (const bool pmml : {true, false}) {
        std::ostringstream out;
        const AkStatus st = pmml ? built.algorithm->ExportModel(out, nullptr) : built.algorithm->ExportTabrix(out);
        EXPECT_FALSE(st.IsError()) << pmml << " " << st.GetErrorCode();
        EXPECT_EQ(out.str().rfind("<?xml", 0), 0u) << pmml;
    }
    EXPECT_EQ(built.algorithm->GetStatus(), builtStatus);
}

}  // namespace glmm_algorithm_test
