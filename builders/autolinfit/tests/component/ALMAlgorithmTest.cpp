// The component shell: the checks before a build and their order, the stored status of a
// finished build, the calls that need a built model, the host's setters, the progress total and
// the progress report.

#include "ALMTestDictionary.h"
#include "ComponentFixture.h"

#include "autolinfit/component/ALMAlgorithm.h"
#include "autolinfit/component/ALMReporter.h"
#include "autolinfit/estimation/ALMModelBuilder.h"
#include "autolinfit/settings/ALMStatus.h"
#include "statbase/core/AkMV.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace alm_algorithm_test {

using AkALM_820::ALMAlgorithm;
using AkALM_820::ALMErrorHelpers;
using AkALM_820::ALMModelBuilder;
using AkALM_820::ALMReporter;
using AkALM_820::ALMSettings;
using AkCommon_820::AkStatus;
using componenttest::CountingRecordSource;
using componenttest::FixedCancel;
using componenttest::RecordingListener;
using componenttest::SettingsWithCovariateEffects;
namespace S = AkALM_820::ALMStatus;
namespace C = ALMConst_820;
namespace Stage = ALMReporterConst_820;

// y, x1, x2, all continuous, with the host's count of rows.
AkXML_820::AkVarList Dictionary(double unweightedCount) {
    // The same number is passed for both counts because no field here is a weight. The fields
    // stand in the column order of ThreeRows: y, then x1, then x2.
    return almtest::Dictionary()
        .Cont("y", 0, 10, AkXML_820::IAkVariable::TargetResponseRole)
        .Cont("x1", 1, 5)
        .Cont("x2", 0, 1)
        .Counts(unweightedCount, unweightedCount)
        .Get();
}

// The number of rows is independent of the count given to Dictionary. A case may pair these three
// rows with a count of 1, which shows that the one-record check goes by the host's count and not
// by the source.
std::vector<std::vector<double>> ThreeRows() { return {{1.0, 2.0, 3.0}, {2.0, 1.0, 0.5}, {4.0, 3.0, 1.0}}; }

// Two covariate effects match x1 and x2 of Dictionary. The method is forward stepwise; tests that
// need the builder to fail replace it with kRemove afterwards.
ALMSettings SettingsWithCriterion(C::SelectCriterion criterion) {
    ALMSettings settings = SettingsWithCovariateEffects(2);
    settings.SetSelectionMethod(C::kForwardStepwise);
    settings.SetSelectCriterion(criterion);
    return settings;
}

// The checks run in order and the first that fails decides; a build that passes them all
// reaches the builder, which reports stage 0 first and builds the model.
TEST(ALMAlgorithmTest, BuildChecksTheSourcesInOrderBeforeTheBuilder) {
    // A missing test source and an empty one are separate cases: the first reaches BuildModel as a
    // null pointer, the second as a source without rows.
    enum TestSource { kNoTest, kEmptyTest, kFullTest };
    // A marker for the code column, not an error code to compare: a case that carries it takes the
    // success branch of the loop.
    constexpr long kBuilds = 0; // the checks pass and the builder builds the model
    struct Case {
        const char* label;
        C::SelectCriterion criterion;
        bool emptyTraining;
        // The host's count of rows, passed to Dictionary. 1 stops the build with kOneRecord, 2 and
        // 3 pass, and 0 means the host gave no count, which also passes.
        double count;
        TestSource test;
        long code;
    };
    // The "before" cases break two checks at once, so the expected code shows which one runs
    // first. Empty training with a count of 1 answers kNoValidCases, so emptiness is checked
    // before the count; a count of 1 under ASE without a test source answers kOneRecord, so the
    // count is checked before the test source.
    const Case cases[] = {
        {"empty training", C::kFStats, true, 3, kNoTest, S::kNoValidCases},
        {"empty training before one record", C::kFStats, true, 1, kNoTest, S::kNoValidCases},
        {"empty training before ASE", C::kASE, true, 3, kNoTest, S::kNoValidCases},
        {"one record", C::kFStats, false, 1, kNoTest, S::kOneRecord},
        {"one record before ASE", C::kASE, false, 1, kNoTest, S::kOneRecord},
        {"ASE without a test source", C::kASE, false, 3, kNoTest, S::kNoValidCases},
        {"ASE with an empty test source", C::kASE, false, 3, kEmptyTest, S::kNoValidCases},
        {"ASE with test records", C::kASE, false, 3, kFullTest, kBuilds},
        {"automatic without a test source", C::kAuto, false, 3, kNoTest, kBuilds},
        {"automatic with an empty test source", C::kAuto, false, 3, kEmptyTest, kBuilds},
        {"F statistic ignores the test source", C::kFStats, false, 3, kEmptyTest, kBuilds},
        {"two records are enough", C::kARS, false, 2, kNoTest, kBuilds},
        {"no count from the host", C::kAICC, false, 0, kNoTest, kBuilds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case needs a fresh algorithm, since a finished build's status is kept and would
        // answer for the following cases.
        ALMAlgorithm algorithm(SettingsWithCriterion(c.criterion), Dictionary(c.count));
        RecordingListener listener;
        algorithm.SetProgressListener(&listener);
        CountingRecordSource training(c.emptyTraining ? std::vector<std::vector<double>>{} : ThreeRows());
        // Built in every case so that its calls can be counted below. It is empty for kNoTest as
        // well, where only the null pointer passed to BuildModel makes the difference.
        CountingRecordSource test(c.test == kFullTest ? ThreeRows() : std::vector<std::vector<double>>{});
        const AkStatus status = algorithm.BuildModel(training, c.test == kNoTest ? nullptr : &test);
        // The returned status must also be the stored one, whether the build succeeded or not.
        EXPECT_EQ(algorithm.GetStatus(), status);
        if (c.code == kBuilds) {
            EXPECT_FALSE(status.IsError()) << status.GetErrorCode();
            EXPECT_TRUE(algorithm.IsModelBuilt());
            // The assertion has to come before front(), which is undefined on an empty vector.
            ASSERT_FALSE(listener.Stages().empty());
            EXPECT_EQ(listener.Stages().front(), Stage::kStageSetUp);
            // What follows holds only for builds stopped by a check, so a successful case ends
            // here.
            continue;
        }
        EXPECT_TRUE(status.IsError());
        EXPECT_EQ(status.GetErrorCode(), c.code);
        EXPECT_FALSE(algorithm.IsModelBuilt());
        // Only a build that reached the builder reports; the checks read no record.
        EXPECT_EQ(listener.Stages(), std::vector<int>{});
        // One sum covers both sources. An empty source must therefore be recognised without asking
        // it for a record.
        EXPECT_EQ(training.NextCalls() + test.NextCalls(), 0);
    }
}

// A finished build's status is final: later builds answer it without touching either source,
// without reaching the builder, and with the warning list emptied.
TEST(ALMAlgorithmTest, LaterBuildsAnswerTheStoredStatusWithoutReading) {
    // The two cases fail at different places: the empty source is stopped by the component's own
    // checks, the other passes them and fails in the builder. Both statuses must be stored in the
    // same way.
    struct Case {
        const char* label;
        bool emptyTraining;
        long code;
    };
    const Case cases[] = {
        {"empty source", true, S::kNoValidCases},
        {"builder's error", false, S::kInternalError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A selection method without a search ends the build in the builder with 250033.
        ALMSettings settings = SettingsWithCriterion(C::kASE);
        // Set for both cases, though it only takes effect in the second: with an empty source the
        // build ends before the builder looks at the method.
        settings.SetSelectionMethod(C::kRemove);
        ALMAlgorithm algorithm(settings, Dictionary(3));
        RecordingListener listener;
        algorithm.SetProgressListener(&listener);
        CountingRecordSource training(c.emptyTraining ? std::vector<std::vector<double>>{} : ThreeRows());
        CountingRecordSource test(ThreeRows());
        EXPECT_EQ(algorithm.BuildModel(training, &test).GetErrorCode(), c.code);
        // The first build may touch its sources, so its touches are recorded as a baseline instead
        // of being expected to be zero. The listener's reports are treated the same way.
        const long trainingTouches = training.Touches();
        const long testTouches = test.Touches();
        const std::size_t reports = listener.reports.size();

        // Fresh sources with records would pass every check: the stored status still decides.
        CountingRecordSource freshTraining(ThreeRows());
        CountingRecordSource freshTest(ThreeRows());
        // Two repeats show that answering from the stored status does not itself change what the
        // next call answers.
        for (int again = 0; again < 2; ++again) {
            const AkStatus status = algorithm.BuildModel(freshTraining, &freshTest);
            EXPECT_TRUE(status.IsError());
            EXPECT_EQ(status.GetErrorCode(), c.code);
        }
        // The fresh sources have no earlier build behind them, so here the expected number of
        // touches is exactly zero.
        EXPECT_EQ(freshTraining.Touches(), 0);
        EXPECT_EQ(freshTest.Touches(), 0);
        EXPECT_EQ(training.Touches(), trainingTouches);
        EXPECT_EQ(test.Touches(), testTouches);
        // An unchanged number of reports shows that the builder was not entered again, because it
        // reports its first stage as soon as it starts.
        EXPECT_EQ(listener.reports.size(), reports);
        EXPECT_TRUE(algorithm.GetWarnings().empty());
    }
}

// Scoring and both exports need a built model: before a build and after a failed one they
// answer 6, leave the outputs alone, and the statistical-output export writes nothing.
TEST(ALMAlgorithmTest, CallsThatNeedTheModelAnswerNotBuilt) {
    // One algorithm serves both passes of the loop. The second pass first runs a build that fails
    // on the empty source, so the calls are repeated on an object that has a stored error.
    ALMAlgorithm algorithm(SettingsWithCriterion(C::kFStats), Dictionary(3));
    CountingRecordSource empty;
    for (int build = 0; build < 2; ++build) {
        SCOPED_TRACE(build == 0 ? "before a build" : "after a failed build");
        if (build == 1) {
            EXPECT_EQ(algorithm.BuildModel(empty, nullptr).GetErrorCode(), S::kNoValidCases);
        }
        AkCommon_820::Record record(3);
        // The outputs start with recognisable values, 7 here and 8 in the lists, so that clearing,
        // resizing or overwriting them would show in the comparisons after Score.
        std::vector<double> values = {7.0};
        std::vector<std::vector<double>> lists = {{8.0}};
        const AkStatus scored = algorithm.Score(record, values, lists);
        EXPECT_TRUE(scored.IsError());
        // After the failed build the component still answers kModelNotBuilt, not the stored
        // kNoValidCases. The builder used alone differs: its exports return the stored error
        // first.
        EXPECT_EQ(scored.GetErrorCode(), S::kModelNotBuilt);
        EXPECT_EQ(values, std::vector<double>{7.0});
        EXPECT_EQ(lists, std::vector<std::vector<double>>{{8.0}});

        std::ostringstream pmml;
        const AkStatus exported = algorithm.ExportModel(pmml, nullptr);
        EXPECT_TRUE(exported.IsError());
        EXPECT_EQ(exported.GetErrorCode(), S::kModelNotBuilt);
        std::ostringstream tabrix;
        const AkStatus written = algorithm.ExportTabrix(tabrix);
        EXPECT_TRUE(written.IsError());
        EXPECT_EQ(written.GetErrorCode(), S::kModelNotBuilt);
        EXPECT_TRUE(tabrix.str().empty());
        EXPECT_TRUE(pmml.str().empty());
    }
}

// The builder alone: a stored error comes before "not built", scoring without a scorer is
// 250035, and a second build neither reports nor changes the stored error (a selection method
// without a search ends the build after the passes with 250033).
TEST(ALMModelBuilderTest, AnswersInTheOrderOfItsChecks) {
    ALMSettings settings = SettingsWithCriterion(C::kFStats);
    settings.SetSelectionMethod(C::kRemove);
    // No intercept and a tolerance of 1e-9 are set so that the getters below can show that the
    // builder takes both from the settings.
    settings.SetInterceptUse(false);
    settings.SetTolerance(1e-9);
    RecordingListener listener;
    settings.SetProgressListener(&listener);
    const AkXML_820::AkVarList vars = Dictionary(3);
    // The builder works on this very object and not on a copy, as the address comparison below
    // checks, so it must outlive the builder. Declaring it first ensures that, since locals are
    // destroyed in reverse order.
    ReVero_820::AkCancelInfo cancel;
    AkCommon_820::AkWarnings warnings;
    ALMModelBuilder builder(settings, vars, cancel, warnings);
    EXPECT_EQ(builder.GetIntercept(), 0);
    EXPECT_EQ(builder.GetTolerance(), 1e-9);
    EXPECT_EQ(&builder.GetCancelInfo(), &cancel);

    AkCommon_820::Record record(3);
    std::vector<double> values = {1.0};
    std::vector<std::vector<double>> extra;
    // Before a build the builder's Score has its own code, kMethodBeforeModel, while its two
    // exports answer kModelNotBuilt. The component answers kModelNotBuilt for all three.
    EXPECT_EQ(builder.Score(record, values, extra).GetErrorCode(), S::kMethodBeforeModel);
    EXPECT_EQ(values, std::vector<double>{1.0});
    std::ostringstream out;
    EXPECT_EQ(builder.ExportModel(out, nullptr).GetErrorCode(), S::kModelNotBuilt);
    EXPECT_EQ(builder.ExportTabrix(out).GetErrorCode(), S::kModelNotBuilt);

    CountingRecordSource training(ThreeRows());
    EXPECT_EQ(builder.BuildModel(training, nullptr).GetErrorCode(), S::kInternalError);
    // The source still has its counters and position from the first build. The same code must come
    // back from the stored error, without another pass.
    EXPECT_EQ(builder.BuildModel(training, nullptr).GetErrorCode(), S::kInternalError);
    // Three stages for two calls: the first build reports set-up, factor tables and means with
    // cross-products and then fails, and the second adds nothing. A rerun would list the three
    // stages twice.
    EXPECT_EQ(listener.Stages(), (std::vector<int>{Stage::kStageSetUp, Stage::kStageFactorTables, Stage::kStageMeansXProds}));
    // The same call answered kModelNotBuilt before the build. Now an error is stored, and it takes
    // precedence.
    EXPECT_EQ(builder.ExportModel(out, nullptr).GetErrorCode(), S::kInternalError);
    EXPECT_EQ(builder.ExportTabrix(out).GetErrorCode(), S::kInternalError);
    EXPECT_TRUE(out.str().empty());
    EXPECT_TRUE(builder.GetStatus().IsError());
}

// The warnings with parameters that the algorithm holds reach the builder with the build.
TEST(ALMAlgorithmTest, WarningsWithParametersReachTheBuilderWithTheBuild) {
    ALMAlgorithm algorithm(SettingsWithCriterion(C::kFStats), Dictionary(3));
    ALMErrorHelpers helpers;
    helpers.AddMessage(S::Warning(S::kDuplicatePredictors), std::vector<std::string>{"x1"});
    helpers.AddMessage(S::Warning(S::kConstantPredictorsRemoved), std::vector<std::string>{"x2", "x3"});
    algorithm.SetWarningwithParameters(helpers);
    // Setting the warnings changes only the algorithm's own list. The builder's list stays empty
    // until BuildModel hands them over, so warnings have to be set before the build.
    EXPECT_TRUE(algorithm.GetModel().GetWarningHelpers().GetMessages().empty());
    CountingRecordSource training(ThreeRows());
    // The status is not looked at, because this test is about the handover alone.
    algorithm.BuildModel(training, nullptr);
    const auto& handed = algorithm.GetModel().GetWarningHelpers().GetMessages();
    // An assertion rather than an expectation, since the next two lines index the list. The order
    // of the messages must survive the handover.
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0], helpers.GetMessages()[0]);
    EXPECT_EQ(handed[1], helpers.GetMessages()[1]);

    // A replacement replaces rather than adds.
    ALMErrorHelpers other;
    other.AddMessage(S::Warning(S::kRecordsExcluded), std::vector<std::string>{});
    // The list held two messages before this call. A count of one afterwards, with the new code,
    // shows that the old ones are gone.
    algorithm.SetWarningwithParameters(other);
    ASSERT_EQ(algorithm.GetWarningHelpers().GetMessages().size(), 1u);
    EXPECT_EQ(algorithm.GetWarningHelpers().GetMessages()[0].GetStauts().GetErrorCode(), S::kRecordsExcluded);
}

TEST(ALMAlgorithmTest, CancelObjectIsKeptAgainstNull) {
    // The two FixedCancel objects give opposite answers, false here and true for the host's, so
    // WillCancel tells which one is being asked.
    FixedCancel fromSettings(false);
    ALMSettings settings = SettingsWithCriterion(C::kFStats);
    settings.SetCancelPointer(&fromSettings);
    ALMAlgorithm algorithm(settings, Dictionary(3));
    EXPECT_EQ(algorithm.GetCancelInfo().GetCancelPtr(), &fromSettings);
    // The builder polls the algorithm's cancel information itself.
    EXPECT_EQ(&algorithm.GetModel().GetCancelInfo(), &algorithm.GetCancelInfo());

    FixedCancel host(true);
    algorithm.SetCancelPtr(&host);
    // A null pointer must leave the host's object in place. If it were stored, the host could no
    // longer stop the build through its object.
    algorithm.SetCancelPtr(nullptr);
    EXPECT_EQ(algorithm.GetCancelInfo().GetCancelPtr(), &host);
    EXPECT_TRUE(algorithm.GetCancelInfo().WillCancel());

    // No cancel object comes with these settings, so the request made by Cancel has to be held by
    // the algorithm's own cancel information.
    ALMAlgorithm own(SettingsWithCriterion(C::kFStats), Dictionary(3));
    EXPECT_FALSE(own.GetCancelInfo().WillCancel());
    own.Cancel();
    EXPECT_TRUE(own.GetCancelInfo().WillCancel());
}

TEST(ALMAlgorithmTest, HostParametersGoToTheCopiesNotTheOriginals) {
    ALMSettings settings = SettingsWithCriterion(C::kFStats);
    ALMAlgorithm algorithm(settings, Dictionary(3));
    // The arguments are the thread limit, two pointers left null, the cache size in KB and the
    // number of valid test cases. The first and the cache size go to the algorithm's settings, the
    // last to the builder.
    algorithm.SetMultiThreadParams(4, nullptr, nullptr, 2048, 17);
    EXPECT_EQ(algorithm.GetALMSettings().GetMaxThreadNum(), 4);
    EXPECT_EQ(algorithm.GetALMSettings().GetMemCacheKB(), 2048);
    EXPECT_EQ(algorithm.GetModel().GetNValidTestCases(), 17u);
    // The algorithm works on its own copy of the settings, so changes the caller makes to the
    // original after construction do not reach it, nor the other way round.
    EXPECT_NE(settings.GetMaxThreadNum(), 4);

    RecordingListener listener;
    algorithm.SetProgressListener(&listener);
    EXPECT_EQ(algorithm.GetALMSettings().GetProgressListener(), &listener);
    EXPECT_EQ(settings.GetProgressListener(), nullptr);
    EXPECT_FALSE(algorithm.GetComponentVersion().empty());
}

// E effects, S steps, B the best-subsets limit. 2^E passes the range of int from E = 31; a sum
// that does not fit an int answers INT_MAX; best subsets without effects report as a build without
// selection; a search over no effect leaves the report spacing as it was (-5 below).
TEST(ALMAlgorithmTest, ProgressTotalStepFollowsTheMethod) {
    struct Case {
        const char* label;
        C::SelectionMethod method;
        int effects;
        unsigned int steps;
        int limit;
        // In the cases without best subsets that have a search, the total is min(2E, S) + 8: with
        // E = 4, S = 5 gives 5 + 8 = 13 and S = 12 gives 8 + 8 = 16. Without selection, and for
        // backward elimination, it is 9 here.
        int total;
        // The report spacing left in the settings. Best subsets with E < B store E itself; with E
        // >= B it is trunc(2^m / m), where k = min(2E, S) and m = min(k, B). For E = B = 4 and S =
        // 5: k = 5, total 2 * 5 + 8 = 18, m = 4, spacing 16 / 4 = 4.
        int skipped;
    };
    // A negative value that none of the expected spacings takes, so a case where nothing is stored
    // can be told from one where a spacing is computed.
    const int kUntouched = -5;
    const Case cases[] = {
        {"forward stepwise, steps bind", C::kForwardStepwise, 4, 5, 30, 13, kUntouched},
        {"forward stepwise, 2E binds", C::kForwardStepwise, 4, 12, 30, 16, kUntouched},
        {"forward stepwise without steps", C::kForwardStepwise, 4, 0, 30, 8, kUntouched},
        {"none", C::kNone, 4, 12, 30, 9, kUntouched},
        {"backward elimination", C::kBackwardElimination, 4, 12, 30, 9, kUntouched},
        // trunc(16 / 4 + 0.5) + 8.
        {"best subsets, E < B", C::kAutoModelSelection, 4, 12, 30, 12, 4},
        // trunc(8 / 3 + 0.5) + 8: the rounding goes up.
        {"best subsets, E = 3", C::kAutoModelSelection, 3, 9, 30, 11, 3},
        {"best subsets, one effect", C::kAutoModelSelection, 1, 3, 30, 10, 1},
        // k = min(8, 12) = 8: 2k + 8; m = min(8, 3) = 3: trunc(8 / 3).
        {"best subsets, E >= B", C::kAutoModelSelection, 4, 12, 3, 24, 2},
        {"best subsets, E = B", C::kAutoModelSelection, 4, 5, 4, 18, 4},
        // k = min(80, 120) = 80: 168; m = 30: trunc(2^30 / 30) = 35791394.
        {"best subsets, E = 40 >= B", C::kAutoModelSelection, 40, 120, 30, 168, 35791394},
        // m = 40: 2^40 / 40 does not fit an int.
        {"best subsets, E = 62 >= B = 40", C::kAutoModelSelection, 62, 186, 40, 256, INT_MAX},
        {"best subsets, E >= B without steps", C::kAutoModelSelection, 4, 0, 3, 8, kUntouched},
        // trunc(2^31 / 31 + 0.5) + 8 = trunc(69273666.06 + 0.5) + 8 still fits; 2^40 / 40 and 2^62 / 62 do not.
        {"best subsets, E = 31 < B", C::kAutoModelSelection, 31, 93, 100, 69273674, 31},
        {"best subsets, E = 40 < B", C::kAutoModelSelection, 40, 120, 100, INT_MAX, 40},
        {"best subsets, E = 62 < B", C::kAutoModelSelection, 62, 186, 100, INT_MAX, 62},
        {"best subsets without effects", C::kAutoModelSelection, 0, 0, 30, 9, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ALMSettings settings = SettingsWithCovariateEffects(c.effects);
        ASSERT_EQ(settings.GetNModelEffects(), c.effects);
        settings.SetSelectionMethod(c.method);
        settings.SetMaxNIterations(c.steps);
        settings.SetMaxEffectsForSubset(c.limit);
        settings.SetNSkippedReports(kUntouched);
        // The dictionary stays at three fields even for 62 effects; the expected totals follow
        // from the settings alone.
        ALMAlgorithm algorithm(settings, Dictionary(3));
        // This call must come before the next check: besides returning the total, it stores the
        // report spacing in the algorithm's settings as a side effect.
        EXPECT_EQ(algorithm.CalculateProgressTotalStep(), c.total);
        EXPECT_EQ(algorithm.GetALMSettings().GetNSkippedReportes(), c.skipped);
    }
}

TEST(ALMReporterTest, AnswersStageAndStepUnderTheirNamesOnly) {
    EXPECT_EQ(std::string(Stage::kStageMeasureName), "CurrentStage");
    EXPECT_EQ(std::string(Stage::kStepMeasureName), "CurrentStep");
    ALMReporter report;
    // A new report answers 0 for both names, which differs from the -1 given for an unknown name.
    EXPECT_EQ(report.DiscreteMeasure("CurrentStage"), 0);
    EXPECT_EQ(report.DiscreteMeasure("CurrentStep"), 0);
    report.SetStage(Stage::kStageSelectionStep);
    report.SetStep(7);
    EXPECT_EQ(report.DiscreteMeasure("CurrentStage"), 3);
    EXPECT_EQ(report.DiscreteMeasure("CurrentStep"), 7);
    // Names must match exactly: another case or a trailing blank already makes the name unknown.
    for (const char* other : {"other", "currentstage", "CurrentStep ", "", "BuildStage"})
        EXPECT_EQ(report.DiscreteMeasure(other), -1) << other;
    // Stage and step are discrete measures only, so even their own names give a missing value
    // here.
    for (const char* name : {"CurrentStage", "CurrentStep", "other"})
        EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(report.ScaleMeasure(name))) << name;
}

TEST(ALMReporterTest, EachReportIsFreshAndCarriesItsStep) {
    RecordingListener listener;
    ALMReporter::ReportStage(&listener, Stage::kStageSelectionStep, 2);
    // No step is passed, so 0 is expected. A 2 here would mean that the step of the report before
    // had been carried over.
    ALMReporter::ReportStage(&listener, Stage::kStageDiagnostics);
    ALMReporter::ReportStage(&listener, Stage::kStageTabrixExport);
    // A null listener is accepted and the report is dropped, which is why the expected list has
    // three entries for four calls.
    ALMReporter::ReportStage(nullptr, Stage::kStagePMMLExport);
    // Pairs of stage and step, in the order in which they were reported.
    const std::vector<std::pair<int, int>> expected = {{3, 2}, {5, 0}, {9, 0}};
    EXPECT_EQ(listener.reports, expected);
}

TEST(ALMAlgorithmTest, DisplayIsFramedAndRestoresTheStream) {
    ALMAlgorithm algorithm(SettingsWithCriterion(C::kFStats), Dictionary(3));
    std::ostringstream out;
    // Captured collects what goes to the display stream in use outside Display. The text written
    // after the call must land there and not in out, which shows that Display put the previous
    // stream back.
    const std::string elsewhere = displaytest::Captured([&] {
        algorithm.Display(out);
        AkDisplay_820::DisplayText(1L, "after");
    });
    // The line break in front comes from DisplayText. Nothing from Display itself may appear here.
    EXPECT_EQ(elsewhere, "\nafter");
    const std::string text = out.str();
    const std::string start = "\nALMAlgorithm display start";
    const std::string end = "\nALMAlgorithm display end";
    ASSERT_EQ(text.compare(0, start.size(), start), 0) << text;
    // Guards the substr below: the sizes are unsigned, so a text shorter than the closing line
    // would make the start position wrap round and substr throw.
    ASSERT_GE(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    // The settings, then the dictionary, then the builder.
    const auto settingsAt = text.find("ALMSettings display start");
    const auto settingsEnd = text.find("End of display ALMSettings object");
    const auto builderAt = text.find("ALMModelBuilder display begin.");
    const auto builderEnd = text.find("ALMModelBuilder display end.");
    ASSERT_NE(settingsAt, std::string::npos);
    ASSERT_NE(builderAt, std::string::npos);
    EXPECT_LT(settingsAt, settingsEnd);
    // A missing end marker is caught here: find then returns npos, the largest value, and no
    // position can be greater. The first x2 in the text must belong to the dictionary, so the
    // settings display must not mention it earlier.
    EXPECT_LT(settingsEnd, text.find("x2"));
    // If the dictionary were not displayed, x2 would be npos and this comparison would fail.
    EXPECT_LT(text.find("x2"), builderAt);
    EXPECT_LT(builderAt, builderEnd);
    EXPECT_NE(text.find("Model Built?"), std::string::npos);
    EXPECT_NE(text.find("Number of threads"), std::string::npos);
}

}  // namespace alm_algorithm_test
