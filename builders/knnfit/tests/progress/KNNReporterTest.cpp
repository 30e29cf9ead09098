/*
 * Exercises a progress reporter and the settings object that owns one, through their public calls.
 * The reporter takes a name, a value and a clock reading together; values and the stage code are
 * read back through one lookup, elapsed time through another. Attaching a listener to the settings
 * creates a reporter, attaching again replaces it, and a null listener removes both.
 */
#include "knnfit/progress/KNNReporter.h"
#include "knnfit/settings/KNNSettings.h"

#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <cmath>

namespace knn_reporter_test {

using KNN_800::KNNReporter;

TEST(KNNReporter, StagesByExactNameWithTheirCodes) {
    const char* names[] = {"cases",         "modelSelection",  "buildModel",        "scoreTraining",
                           "kselection",    "featSelection",   "kandFeatselection", "featImportance",
                           "featWeight",    "writeOrigToDisk", "compDisSaveToDisk", "writePMML"};
    KNNReporter report;
    for (int code = 0; code < 12; ++code) {
        // The array index doubles as the expected stage code: "buildModel" at index 2 reads -1
        // first, then 102 with stage 2.
        EXPECT_EQ(report.DiscreteMeasure(names[code]), -1);
        report.SetValues(names[code], 100 + code, 10.0 * code);
        EXPECT_EQ(report.DiscreteMeasure("ReportStage"), code);
        EXPECT_EQ(report.DiscreteMeasure(names[code]), 100 + code);
    }
    // Another case records the time but no stage.
    report.SetValues("BuildModel", 7, 500.0);
    EXPECT_EQ(report.DiscreteMeasure("ReportStage"), 11);
    // The value 7 is dropped as well, and the entry that differs only in case keeps its 102.
    EXPECT_EQ(report.DiscreteMeasure("BuildModel"), -1);
    EXPECT_EQ(report.DiscreteMeasure("buildModel"), 102);
    // No start time was set, so 500 ticks count from 0 and give 0.0005.
    EXPECT_EQ(report.ScaleMeasure("elapsedTime"), 500.0 / 1e6);
    EXPECT_TRUE(AkCommon_820::AkMV::IsMissing(report.ScaleMeasure("elapsed")));
    // Reset clears values and times and keeps the stage code.
    report.Reset();
    EXPECT_EQ(report.DiscreteMeasure("ReportStage"), 11);
    EXPECT_EQ(report.DiscreteMeasure("writePMML"), -1);
    EXPECT_EQ(report.ScaleMeasure("elapsedTime"), 0.0);
}

TEST(KNNReporter, AWrappedClockIsRaisedBy2To64) {
    KNNReporter report;
    // Multiples of 2^20 are exact beside 2^64: 2^20 - (2^64 - 2^21) + 2^64 ticks.
    report.SetStartTime(std::ldexp(1.0, 64) - std::ldexp(1.0, 21));
    report.SetValues("cases", 1, std::ldexp(1.0, 20));
    // The raw difference is negative, which marks the wrap; adding 2^64 leaves 3 * 2^20 = 3145728
    // ticks, or 3.145728.
    EXPECT_EQ(report.ScaleMeasure("elapsedTime"), 3.0 * 1048576.0 / 1e6);
}

TEST(KNNSettings, DefaultsAndSetterRules) {
    KNN_800::KNNSettings s;
    EXPECT_EQ(s.GetSingleK(), 3);
    EXPECT_EQ(s.GetMinK(), 3);
    EXPECT_EQ(s.GetMaxK(), 5);
    EXPECT_EQ(s.GetVFoldValue(), 10);
    EXPECT_EQ(s.GetSpecifiedErrRange(), 0.01);
    for (int field : {s.GetCaseIDVar(), s.GetCaseLabelVar(), s.GetFocalCaseVariable(), s.GetVFoldVariable()})
        EXPECT_EQ(field, -1);
    EXPECT_EQ(s.GetRescaleMeth(), KNNConst_800::Normalized);
    EXPECT_EQ(s.GetDistanceMetric(), KNNConst_800::Euclidean);
    EXPECT_EQ(s.GetComputePredValFunc(), KNNConst_800::Mean);
    s.SetAutoFeaSelection(true);
    // Order matters: the automatic flag is ignored until feature selection itself is on.
    EXPECT_FALSE(s.IsAutoFeaSelection());
    s.SetFeaSelection(true);
    s.SetAutoFeaSelection(true);
    EXPECT_TRUE(s.IsAutoFeaSelection());

    struct : AkCommon_820::ProgressListener {
        int OnProgress(AkCommon_820::ProgressReport*) override { return 0; }
    } listener;
    EXPECT_EQ(s.GetReporter(), nullptr);
    s.SetProgressListener(&listener);
    ASSERT_NE(s.GetReporter(), nullptr);
    s.GetReporter()->SetValues("cases", 5, 1.0);
    s.SetProgressListener(&listener);  // a new report replaces the old one
    EXPECT_EQ(s.GetReporter()->DiscreteMeasure("cases"), -1);
    s.SetProgressListener(nullptr);
    EXPECT_EQ(s.GetReporter(), nullptr);
    EXPECT_EQ(s.GetProgressListener(), nullptr);
}

}  // namespace knn_reporter_test
