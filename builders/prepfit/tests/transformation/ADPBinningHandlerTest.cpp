// Supervised binning: the critical range, the pools and the cut points against R
// (tests/data/binning_r.csv, written by tools/refgen/prepfit_binning.R), the cases of the pools,
// and the bins of the rule.
#include "prepfit/component/ADPStatus.h"
#include "prepfit/component/ADPWarning.h"
#include "prepfit/statistics/ADPStatisticsGenerator.h"
#include "prepfit/transformation/ADPBinningHandler.h"
#include "prepfit/transformation/ADPRecordGenerator.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include "transformation/ADPHandlerFixture.h"

#include "QuotedCsv.h"
#include "VectorRawRecordSource.h"

#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace adp_binning_handler_test {

using namespace AkADP_8_0_0;
using namespace ADPOperation_8_0_0;
using namespace ADPTransformation_8_0_0;
using ADPStatistic_8_0_0::MMNWInfo;
using AkCommon_820::RawData;
using AkCommon_820::RawRecord;
using AkXML_820::IAkVariable;
using aktest::RawInteger;
using aktest::RawMissing;
using aktest::RawReal;
using adptest::Near;
namespace Status = AkADP_8_0_0::ADPStatus;
using adptest::ListOf;
using adptest::Rows;
using adptest::RunHandler;
using adptest::RunPass;

// Checks supervised binning of a continuous field against a categorical target at three levels.
// The first test runs the handler on 64 records and compares critical range, cut points and
// resulting bins with R. The second bypasses the records and hands category summaries to the
// pooling and cut steps, which must run in that order. The third applies the rule with given cut
// points and then runs the handler on a list it cannot bin.
TEST(ADPBinningHandlerTest, CutPointsEqualR) {
    const quotedcsv::CsvTable table = quotedcsv::ReadCsvFile(std::string(AK_SOURCE_TESTS_DIR) + "/data/binning_r.csv");
    Rows rows;
    double critical = 0;
    std::vector<double> cuts;
    std::vector<double> bins;
    for (const quotedcsv::CsvRow& row : table.rows) {
        // The first column tells what a line holds. Field and target values sit in columns 1 and
        // 2, the critical range in column 1, and cuts and bins in column 2. Cuts and bins are
        // taken in file order, so the bins must be listed in the order of the records.
        if (row[0].text == "row") rows.push_back({RawReal(std::stod(row[1].text)), RawInteger(std::stoll(row[2].text))});
        else if (row[0].text == "critical") critical = std::stod(row[1].text);
        else if (row[0].text == "cut") cuts.push_back(std::stod(row[2].text));
        else if (row[0].text == "bin") bins.push_back(std::stod(row[2].text));
    }
    ASSERT_EQ(rows.size(), 64u);
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    // The order of the dictionary fixes the positions used below: x is 0 and t is 1, matching the
    // order of values in each record, and the binned field is appended as 2.
    dictionary.AddContVar("x", "X", IAkVariable::InputRole);
    dictionary.AddCatVar("t", "T", std::vector<double>{1, 2, 3, 4}, IAkVariable::TargetRole);
    ADPVariableHandleList list(settings);
    for (int i = 0; i < dictionary.Size(); ++i) ASSERT_EQ(list.AddVar(dictionary.GetVarAt(i)), i);
    // The handler is never given the records, so the statistics of x by target category have to be
    // in the list before it runs.
    adptest::GatherAgainstTarget(list, rows);
    ADPWarning warnings;
    ADPSupervisedBinningHandler handler(ADPOperationInfo(kHandleContinuousFeatures, kBinContFeature), list, &warnings);
    ASSERT_TRUE(handler.DoTransformation().IsOK());
    EXPECT_TRUE(warnings.GetWarning().empty());
    EXPECT_TRUE(Near(handler.GetCriticalDifference(), critical, 1e-12));
    // The sizes must agree before the loop indexes both vectors.
    ASSERT_EQ(handler.GetCutPoints().size(), cuts.size());
    for (size_t q = 0; q < cuts.size(); ++q) EXPECT_TRUE(Near(handler.GetCutPoints()[q], cuts[q], 1e-12)) << q;
    ASSERT_EQ(list.Size(), 3);
    EXPECT_EQ(list.GetVar(2)->GetVariableName(), "x_CreateOrdinalFeatureCont");
    EXPECT_EQ(list.GetVar(2)->GetMeasureLevel(), ADPVariableHandleInfo::MeasureOrdinal);
    // The source field stays in the list, marked as excluded by the very operation that replaced
    // it, so positions do not shift.
    EXPECT_EQ(list.GetVar(0)->GetExcludedOperation(), ADPOperationInfo(kHandleContinuousFeatures, kBinContFeature));
    // The rule receives complete original records and picks x out through its field reference; the
    // bin number comes back as a real.
    ADPTransformRule* rule = list.GetVar(2)->GetTransformRule();
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rule->TransformData(adptest::RecordOf(rows[i]))->realValue, bins[i]) << i;
}

// One handler is reused for all cases, so Reset has to come before each new set of categories. No
// warning list is needed for these steps.
TEST(ADPBinningHandlerTest, PoolsAndCuts) {
    ADPSettings settings;
    ADPVariableHandleList list(settings);
    ADPSupervisedBinningHandler handler(ADPOperationInfo(kHandleContinuousFeatures, kBinContFeature), list, nullptr);
    // Builds a category from mean, sum of squared deviations and number of records, using that
    // number as the weight too. The second argument of SetCategoryRecords is the total over the
    // categories, such as 3 + 3 + 3 = 9.
    const auto record = [](double mean, double m2, double n) { return MMNWInfo{mean, m2, n, n}; };
    // No spread within categories: a critical range of 0 keeps every category apart; cut points
    // half-way between pools without spread.
    handler.SetCategoryRecords({record(1, 0, 3), record(2, 0, 3), record(10, 0, 3)}, 9);
    handler.DoSupervisedBinning(0.05);
    handler.ComputeCutPointOfBins();
    EXPECT_EQ(handler.GetCriticalDifference(), 0.0);
    EXPECT_EQ(handler.GetPoolMeans(), (std::vector<double>{1, 2, 10}));
    // Halfway between neighbouring means: (1 + 2) / 2 = 1.5, and (2 + 10) / 2 = 6 below.
    EXPECT_TRUE(Near(handler.GetCutPoints()[0], 1.5, 1e-15));
    EXPECT_TRUE(Near(handler.GetCutPoints()[1], 6, 1e-15));
    // One record per category: D is the range of the means + 1, one pool, no cut point.
    handler.Reset();
    handler.SetCategoryRecords({record(1, 0, 1), record(2, 0, 1), record(10, 0, 1)}, 3);
    handler.DoSupervisedBinning(0.05);
    handler.ComputeCutPointOfBins();
    // Three records in three categories leave no degrees of freedom for the spread within them.
    // The fallback is (10 - 1) + 1 = 10, which exceeds each distance between means and so joins
    // everything.
    EXPECT_EQ(handler.GetCriticalDifference(), 10.0);
    EXPECT_EQ(handler.GetPoolMeans().size(), 1u);
    EXPECT_TRUE(handler.GetCutPoints().empty());
    // A pool without spread next to one with SD 4: the cut almost on the first mean.
    handler.Reset();
    handler.SetCategoryRecords({record(0, 0, 5), record(100, 64, 5)}, 10);
    handler.DoSupervisedBinning(1e-9);
    handler.ComputeCutPointOfBins();
    // The deviation is the root of 64 / (5 - 1) = 16, hence 4. Two entries also show that the
    // means 0 and 100 stayed in separate pools.
    ASSERT_EQ(handler.GetPoolDeviations(), (std::vector<double>{0, 4}));
    // The cut moves towards the pool with the smaller spread, so with deviations 0 and 4 it lands
    // next to 0 and not at 50.
    EXPECT_LT(handler.GetCutPoints()[0], 1e-9);
    // A category of weight 0 makes the range not a number: one pool.
    handler.Reset();
    // The second category is written out because the helper cannot give a weight that differs from
    // the number of records.
    handler.SetCategoryRecords({record(0, 1, 2), MMNWInfo{5, 1, 2, 0}}, 4);
    handler.DoSupervisedBinning(0.05);
    EXPECT_EQ(handler.GetPoolMeans().size(), 1u);
}

TEST(ADPBinningHandlerTest, BinsOfTheRule) {
    ADPSupervisedBinningDiscretizationRule rule{ADPOperationInfo(kHandleContinuousFeatures, kBinContFeature)};
    // Ties the rule to position 0 of the record, so it can be used without a list or a handler.
    rule.AddFieldRef("x", 0);
    // Two cut points make three bins, each including its upper cut: up to 1.5, above 1.5 up to 6,
    // and above 6.
    rule.SetCutPointOfBins({1.5, 6});
    const struct {
        RawData value;
        double bin;
    } cases[] = {{RawReal(-3), 0}, {RawReal(1.5), 0}, {RawReal(1.6), 1}, {RawInteger(6), 1}, {RawReal(6.01), 2}};
    for (const auto& c : cases) {
        const RawData* out = rule.TransformData(adptest::RecordOf({c.value}));
        // The result is stored as a real even when the input was the integer 6.
        EXPECT_EQ(out->storageType, 2);
        EXPECT_EQ(out->realValue, c.bin);
    }
    // A missing value stays missing and is not put into a bin.
    EXPECT_TRUE(rule.TransformData(adptest::RecordOf({RawMissing(2)}))->missing);
    // Warnings: no categorical target, no continuous feature.
    ADPSettings settings;
    AkXML_820::AkVarList dictionary;
    // The only field is a continuous target: it is unusable as a categorical target and, being a
    // target, does not count as a continuous feature either.
    dictionary.AddContVar("y", "Y", IAkVariable::TargetRole);
    ADPVariableHandleList list(settings);
    ASSERT_EQ(list.AddVar(dictionary.GetVarAt(0)), 0);
    ADPWarning warnings;
    ADPSupervisedBinningHandler handler(ADPOperationInfo(kHandleContinuousFeatures, kBinContFeature), list, &warnings);
    // Having nothing to bin is no failure: the call succeeds and reports through the warning list.
    ASSERT_TRUE(handler.DoTransformation().IsOK());
    ASSERT_EQ(warnings.GetWarning().size(), 2u);
    // Both conditions are reported in one run, the target first, so the first warning does not
    // hide the second.
    EXPECT_EQ(warnings.GetWarning()[0], Status::Warning(Status::kNoCatTargetForBinning));
    EXPECT_EQ(warnings.GetWarning()[1], Status::Warning(Status::kNoContFeatureForBinning));
}

}  // namespace adp_binning_handler_test
