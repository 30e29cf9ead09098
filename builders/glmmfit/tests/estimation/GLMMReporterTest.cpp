// The build-stage report and the iteration history a host can keep.

#include "glmmfit/estimation/GLMMIterationData.h"
#include "glmmfit/estimation/GLMMReporter.h"
#include "statbase/core/AkMV.h"
#include "statbase/protocol/AkIterationReporter.h"

#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace glmm_reporter_test {

using AkCommon_820::AkMV;
using AkGLMM_800::GLMMIterationData;
using AkGLMM_800::GLMMIterationRow;
using AkGLMM_800::GLMMReporter;
using displaytest::Captured;
using ReVero_820::AkIterationReporter;
namespace Stage = GLMMReporterConst_800;

TEST(GLMMReporterTest, AnswersTheStageUnderItsNameOnly) {
    GLMMReporter report;
    // A new reporter already answers 0, the same number as the build start stage, before SetValues
    // has been called.
    EXPECT_EQ(report.DiscreteMeasure("BuildStage"), 0);
    report.SetValues(Stage::STAGE_PMML_EXPORT);
    EXPECT_EQ(report.DiscreteMeasure("BuildStage"), 3);
    EXPECT_EQ(std::string(Stage::kStageMeasureName), "BuildStage");
    // The name has to match exactly: another case, a trailing blank or an empty name gives -1,
    // which is not the number of any stage used here.
    for (const char* other : {"buildstage", "BuildStage ", "", "iterNum", "stage"})
        EXPECT_EQ(report.DiscreteMeasure(other), -1) << other;
    // The stage is a discrete measure, so even its own name has no scale value and gives missing.
    for (const char* name : {"BuildStage", "loglik", ""})
        EXPECT_TRUE(AkMV::IsMissing(report.ScaleMeasure(name))) << name;
}

// Records what the listener could read during each call.
class StageListener : public AkCommon_820::ProgressListener {
public:
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        // The number is read and stored during the call; keeping the pointer would tie the test to
        // how long the report lives.
        stages.push_back(report->DiscreteMeasure(Stage::kStageMeasureName));
        return 0;
    }
    std::vector<int> stages;
};

TEST(GLMMReporterTest, ReportStageCallsTheListenerOnceWithTheStage) {
    StageListener listener;
    GLMMReporter::ReportStage(&listener, Stage::STAGE_BUILD_START);
    GLMMReporter::ReportStage(&listener, Stage::STAGE_ESTIMATION_DONE);
    GLMMReporter::ReportStage(&listener, Stage::STAGE_TABRIX_EXPORT);
    // Three calls leave three entries in call order: build start is 0, estimation done 2 and the
    // last export 4. A listener called twice for a stage would make the list longer.
    EXPECT_EQ(listener.stages, (std::vector<int>{0, 2, 4}));
    // Without a listener there is no one to tell.
    GLMMReporter::ReportStage(nullptr, Stage::STAGE_ESTIMATION_START);
    EXPECT_EQ(listener.stages.size(), 3u);
}

// A host's listener: iteration reports go into the history.
class HistoryListener : public GLMMIterationData {
public:
    int OnProgress(AkCommon_820::ProgressReport* report) override {
        // The cast gives null for a report of another kind, which is then passed over, so a
        // listener that also receives stage reports stores iterations only.
        if (auto* iteration = dynamic_cast<AkIterationReporter*>(report)) ReportProgress(*iteration);
        return 0;
    }
};

// Three outer iterations; the second report comes from a fit that gives no random effects, the
// third from one that gives only the covariance parameters (with step halvings).
struct ThreeReports {
    ThreeReports() {
        // One report object serves all three iterations, with a Reset in between, so that vectors
        // of one iteration cannot show up in the next.
        AkIterationReporter report;
        report.SetInfo(&theta1, &beta1, &gamma1, 1, 250.5, 0.0);
        history.OnProgress(&report);
        report.Reset();
        // The null pointer stands for random effects that were not given; the stored row then has
        // an empty third vector.
        report.SetInfo(&theta2, &beta2, nullptr, 2, 249.25, 0.0);
        history.OnProgress(&report);
        report.Reset();
        // This shorter form takes the covariance parameters alone, then the iteration number 3 and
        // the 2 step halvings. The longer form has no halvings argument, and its rows show 0.
        report.SetInfo(&theta3, 3, 2, 249.125, 0.0);
        history.OnProgress(&report);
        // A report of another kind is not an iteration.
        GLMMReporter stage;
        history.OnProgress(&stage);
    }
    // Members are initialized before the constructor's body runs, so the vectors are filled by the
    // time their addresses go into the reports, although they are declared below it.
    std::vector<double> theta1{1.5, 0.25}, beta1{10, -2}, gamma1{0.5, -0.5, 0};
    std::vector<double> theta2{1.25, 0.5}, beta2{11, -3};
    std::vector<double> theta3{1.125};
    HistoryListener history;
};

TEST(GLMMIterationDataTest, StoresEachReportAsARowInOrder) {
    ThreeReports r;
    const std::vector<GLMMIterationRow>& rows = r.history.GetIterStats();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].iterNum, 1);
    EXPECT_EQ(rows[0].stepHalving, 0);
    // Exact comparison is right here: the value is stored and not recomputed, and 250.5 has an
    // exact binary form.
    EXPECT_EQ(rows[0].loglik, 250.5);
    EXPECT_EQ(rows[0].paramEstim, r.theta1);
    EXPECT_EQ(rows[0].paramEstim2, r.beta1);
    EXPECT_EQ(rows[0].paramEstim3, r.gamma1);

    EXPECT_EQ(rows[1].iterNum, 2);
    EXPECT_EQ(rows[1].loglik, 249.25);
    EXPECT_EQ(rows[1].paramEstim, r.theta2);
    EXPECT_EQ(rows[1].paramEstim2, r.beta2);
    EXPECT_TRUE(rows[1].paramEstim3.empty());

    EXPECT_EQ(rows[2].iterNum, 3);
    EXPECT_EQ(rows[2].stepHalving, 2);
    EXPECT_EQ(rows[2].loglik, 249.125);
    EXPECT_EQ(rows[2].paramEstim, r.theta3);
    EXPECT_TRUE(rows[2].paramEstim2.empty());
    EXPECT_TRUE(rows[2].paramEstim3.empty());

    // The rows are copies: the fit may change its vectors afterwards.
    r.theta1[0] = -1.0;
    // The report was given the address of theta1, so a row that kept the pointer would now show
    // -1.0 instead of 1.5.
    EXPECT_EQ(r.history.GetIterStats()[0].paramEstim[0], 1.5);
}

TEST(GLMMIterationDataTest, DisplayListsTheRowsAndLeavesOutEmptyVectors) {
    ThreeReports r;
    const std::string row1 = Captured([&] { r.history.GetIterStats()[1].Display(); });
    // A backward search limited to position 0 can match only at the start, so this tests that the
    // text begins with these lines.
    EXPECT_EQ(row1.rfind("\nGLMMIterationRow display start\nIteration number = 2\nNumber of step-halvings = 0"
                         "\nPseudo -2 Log Likelihood = 249.25\nParameter estimates (size = 2)",
                         0),
              0u)
        << row1;
    EXPECT_NE(row1.find("\nParameter estimates, second vector (size = 2)"), std::string::npos) << row1;
    // The second report had no random effects, so the heading for them has to be left out
    // altogether and not be printed with size 0.
    EXPECT_EQ(row1.find("third vector"), std::string::npos) << row1;
    // 29 is the length of the closing line with its leading line break; the two have to be changed
    // together.
    EXPECT_EQ(row1.substr(row1.size() - 29), "\nGLMMIterationRow display end");

    const std::string row0 = Captured([&] { r.history.GetIterStats()[0].Display(); });
    EXPECT_NE(row0.find("\nParameter estimates, third vector (size = 3)"), std::string::npos) << row0;

    const std::string all = Captured([&] { r.history.Display(); });
    EXPECT_EQ(all.rfind("\nGLMMIterationData display start\nfvIterStats:\nNumber of stored iterations = 3"
                        "\n\nIndex of the stored iteration = 0\nGLMMIterationRow display start",
                        0),
              0u)
        << all;
    // The stored index counts from 0 and the iteration number from 1, so the row at index 2 is
    // iteration 3.
    EXPECT_NE(all.find("\n\nIndex of the stored iteration = 2\nGLMMIterationRow display start\nIteration number = 3"),
              std::string::npos);
    EXPECT_EQ(all.substr(all.size() - 30), "\nGLMMIterationData display end");

    // An empty history still prints its frame and a count of 0, with no row between them.
    const HistoryListener empty;
    EXPECT_EQ(Captured([&] { empty.Display(); }),
              "\nGLMMIterationData display start\nfvIterStats:\nNumber of stored iterations = 0"
              "\nGLMMIterationData display end");
}

}  // namespace glmm_reporter_test
