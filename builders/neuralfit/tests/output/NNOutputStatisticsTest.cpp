// Output statistics, sensitivity importance and the Tabrix writer on small networks whose
// outputs are known: ties, missing relative errors, records without an indicator, empty
// ranges, accessor bounds and the writer's switches.

#include "NNNetworkSupport.h"
#include "VectorRecordSource.h"
#include "neuralfit/common/NNStatus.h"
#include "neuralfit/network/NNetwork.h"
#include "neuralfit/output/NNOutputStatistics.h"
#include "neuralfit/variables/NNCatVar.h"
#include "neuralfit/variables/NNVarList.h"
#include "neuralfit/xml/NNOutputTabrix.h"
#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

#include <sstream>

namespace nn_output_statistics_test {

using namespace AkNeural_820;
namespace C = AkNNCommon_820;
using aktest::VectorRecordSource;
using AkCommon_820::AkMV;
using V = INNVariable;

// One input unit and one target of three categories, no hidden layer, every weight 0: all
// output units are equal on every record.
struct FlatNetwork {
    // Members are initialized in the order they are declared, so the settings have to stay above
    // the network that is built from them.
    MLPSettings settings = nntest::MakeSettings(1, {3}, {}, C::ActTanH, C::ActSoftMax);
    NNetwork network{settings};
    // std::valarray takes the value first and the count second, the reverse of std::vector. With
    // zero weights each of the three softmax outputs is 1/3, whatever x is.
    FlatNetwork() { network.WeightsIn(std::valarray<double>(0.0, static_cast<std::size_t>(network.GetNumberOfWeights()))); }
};

// The records hold x and then one indicator per category; the observed categories are 0, 1, 2, 0.
// The tie goes to index 0 on every record. The matrix is flattened row by row with the observed
// category as row and the predicted one as column, so column 0 receives 2, 1 and 1. Two of four
// records are right, hence 50 percent.
TEST(NNOutputStatistics, TiesPredictTheLowestCategory) {
    FlatNetwork f;
    VectorRecordSource records({{0.5, 1, 0, 0}, {0.1, 0, 1, 0}, {0.2, 0, 0, 1}, {0.3, 1, 0, 0}});
    NNOutputStatistics stats;
    ASSERT_TRUE(f.network.ComputeOutputStats(records, 100, stats).IsOK());
    EXPECT_EQ(stats.GetStatus(), C::OutStatComputed);
    EXPECT_EQ(stats.GetMisClassMatrixInOneVec(0), (std::vector<int>{2, 0, 0, 1, 0, 0, 1, 0, 0}));
    EXPECT_NEAR(stats.fPctCorrect[0], 50.0, 1e-12);
    EXPECT_NEAR(stats.fAvgPctIncorrect, 50.0, 1e-12);
    // The second computation at the end of this test reads the same source and depends on this
    // rewind.
    EXPECT_EQ(records.Position(), 0) << "the source is rewound";
    // Accessors outside the sizes answer nothing.
    EXPECT_EQ(stats.GetMisClassElement(0, 0, 0), 2);
    // The arguments are target, observed row and predicted column. An index out of range reads as
    // 0, which is also a possible count, so a caller cannot tell the two apart. The row and matrix
    // accessors return an empty vector instead.
    EXPECT_EQ(stats.GetMisClassElement(1, 0, 0), 0);
    EXPECT_EQ(stats.GetMisClassElement(0, 3, 0), 0);
    EXPECT_EQ(stats.GetMisClassElement(0, 0, -1), 0);
    EXPECT_EQ(stats.GetMisClassRow(0, 1), (std::vector<int>{1, 0, 0}));
    EXPECT_TRUE(stats.GetMisClassRow(0, 3).empty());
    EXPECT_TRUE(stats.GetMisClassRow(-1, 0).empty());
    EXPECT_TRUE(stats.GetMisClassMatrixInOneVec(2).empty());
    EXPECT_EQ(stats.GetMisClassMatrixAsVecOfRows(0).size(), 3u);
    EXPECT_TRUE(stats.GetMisClassMatrixAsVecOfRows(5).empty());
    // At most maxRecords records are read.
    ASSERT_TRUE(f.network.ComputeOutputStats(records, 2, stats).IsOK());
    // The statistics object is reused, and its counts start again for each computation: records
    // one and two alone give 1 and 1. Had the counts been added to the earlier ones, the first
    // cell would be 3.
    EXPECT_EQ(stats.GetMisClassMatrixInOneVec(0), (std::vector<int>{1, 0, 0, 1, 0, 0, 0, 0, 0}));
}

TEST(NNOutputStatistics, RecordWithoutIndicatorFailsThePass) {
    FlatNetwork f;
    VectorRecordSource records({{0.5, 1, 0, 0}, {0.1, 0, 0, 0}, {0.2, 0, 0, 1}});
    NNOutputStatistics stats;
    const AkCommon_820::AkStatus status = f.network.ComputeOutputStats(records, 100, stats);
    EXPECT_EQ(status.GetErrorCode(), NNStatus::kNoIndicatorSet);
    EXPECT_TRUE(status.IsError());
    // A failed pass leaves the object in its default state, including the figures of the valid
    // first record. The matrix keeps its 3 x 3 size but holds nine zeros, so callers have to look
    // at the status and not at the size.
    EXPECT_EQ(stats.GetStatus(), C::OutStatDefault);
    EXPECT_TRUE(AkMV::IsMissing(stats.fPctCorrect[0]));
    EXPECT_TRUE(AkMV::IsMissing(stats.fTotalError));
    EXPECT_EQ(stats.GetMisClassMatrixInOneVec(0), std::vector<int>(9, 0));
}

// The first target is 2 on every record, so its squared deviations from the mean sum to 0 and
// there is nothing to divide by. The result is a missing value for that target while the pass as a
// whole still succeeds.
TEST(NNOutputStatistics, ConstantContinuousTargetKeepsAMissingRelativeError) {
    MLPSettings settings = nntest::MakeSettings(1, {1, 1}, {}, C::ActTanH, C::ActIdentity);
    NNetwork network(settings);
    network.WeightsIn(std::valarray<double>(0.5, static_cast<std::size_t>(network.GetNumberOfWeights())));
    VectorRecordSource records({{1.0, 2.0, 3.0}, {2.0, 2.0, 5.0}, {3.0, 2.0, 4.0}});
    NNOutputStatistics stats;
    ASSERT_TRUE(network.ComputeOutputStats(records, 100, stats).IsOK());
    ASSERT_EQ(stats.fRelErrors.size(), 2u);
    EXPECT_TRUE(AkMV::IsMissing(stats.fRelErrors[0]));
    // Outputs 0.5 + 0.5 x = 1, 1.5, 2: squared errors 1.25 (first target) and 4 + 12.25 + 4
    // over the second target's deviations 2.
    EXPECT_NEAR(stats.fRelErrors[1], 20.25 / 2.0, 1e-15);
    // The constant target still counts here: its 1.25 is part of the sum, and 21.5 / 2 = 10.75 is
    // the number that Display prints below.
    EXPECT_NEAR(stats.fAvgRelError, (1.25 + 20.25) / 2.0, 1e-15);
    // Without a categorical target this percentage is 0 and not missing, and no matrix is
    // allocated.
    EXPECT_EQ(stats.fAvgPctIncorrect, 0.0);
    EXPECT_TRUE(stats.fMisClassMatrices.empty());
    std::ostringstream dump;
    stats.Display(dump);
    EXPECT_EQ(dump.str().find("Number of output continuous variables"), std::string::npos);
    EXPECT_EQ(dump.str().find("MisClassification Matrix"), std::string::npos);
    EXPECT_NE(dump.str().find("Average overall error (relative to the mean model) = 10.75"), std::string::npos);
}

TEST(NNSensitivity, EdgeCases) {
    // Inputs: one continuous unit and a categorical field of three units; one identity output
    // 0 + 1 x0 + 2 c0 + 0 c1 + 4 c2.
    MLPSettings settings = nntest::MakeSettings(4, {1}, {}, C::ActTanH, C::ActIdentity);
    NNetwork network(settings);
    ASSERT_EQ(network.WeightsIn(std::valarray<double>({0.0, 1.0, 2.0, 0.0, 4.0})), 5);
    std::vector<double> importance;

    // Continuous field range 0 to 4 (distance 4), categories at most 4 apart.
    VectorRecordSource records({{1.0, 1, 0, 0, 0.0}, {3.0, 0, 1, 0, 0.0}});
    // Two fields of 1 and 3 units cover the four input units; the two one-element lists are the
    // lower and upper bound of the continuous field.
    ASSERT_TRUE(network.ComputeSensitivity(records, nullptr, 10, 0, 2, {1, 3}, true, {0.0}, {4.0}, importance).IsOK());
    ASSERT_EQ(importance.size(), 2u);
    // Moving x0 across its range changes the output by 1 x 4 = 4. The categories contribute 2, 0
    // and 4, so the largest difference between two of them is also 4. Equal effects share the
    // total of 1 as 0.5 each.
    EXPECT_NEAR(importance[0], 0.5, 1e-15);
    EXPECT_NEAR(importance[1], 0.5, 1e-15);
    EXPECT_EQ(records.Rows()[1], (std::vector<double>{3.0, 0, 1, 0, 0.0})) << "values restored";

    // Raw sums 3 and 1 over two records become 0.75 and 0.25 (range 0 to 6 against 2).
    VectorRecordSource second({{1.0, 1, 0, 0, 0.0}, {3.0, 0, 1, 0, 0.0}});
    ASSERT_TRUE(network.ComputeSensitivity(second, nullptr, 10, 0, 2, {1, 3}, true, {0.0}, {12.0}, importance).IsOK());
    // The upper bound 12 gives x0 an effect of 1 x 12 = 12 against 4 for the categories, and 12 /
    // 16 = 0.75.
    EXPECT_NEAR(importance[0], 0.75, 1e-15);
    EXPECT_NEAR(importance[1], 0.25, 1e-15);

    // An empty range and a model that ignores the categories: every importance stays 0.
    ASSERT_EQ(network.WeightsIn(std::valarray<double>({0.0, 1.0, 0.0, 0.0, 0.0})), 5);
    ASSERT_TRUE(network.ComputeSensitivity(second, nullptr, 10, 0, 2, {1, 3}, true, {2.0}, {2.0}, importance).IsOK());
    // The sum of the effects is 0, so scaling to a total of 1 would divide 0 by 0. The exact
    // comparison also catches a NaN, which equals nothing.
    EXPECT_EQ(importance, (std::vector<double>{0.0, 0.0}));

    // A categorical input without indicator: 50008, raw sums (the second record's continuous
    // field, before it, still counts).
    ASSERT_EQ(network.WeightsIn(std::valarray<double>({0.0, 1.0, 2.0, 0.0, 4.0})), 5);
    VectorRecordSource bad({{1.0, 1, 0, 0, 0.0}, {3.0, 0, 0, 0, 0.0}});
    EXPECT_EQ(network.ComputeSensitivity(bad, nullptr, 10, 0, 2, {1, 3}, true, {0.0}, {4.0}, importance).GetErrorCode(),
              NNStatus::kNoIndicatorSet);
    // Both records contribute 4 to the continuous field, but only the first contributes 4 to the
    // categorical one. The vector is filled although the call fails, and its values are not scaled
    // to 1, so the status has to be checked before they are used.
    EXPECT_NEAR(importance[0], 8.0, 1e-15);
    EXPECT_NEAR(importance[1], 4.0, 1e-15);

    // Descriptions that do not lay the fields over the input units are refused.
    EXPECT_EQ(network.ComputeSensitivity(records, nullptr, 10, 0, 2, {1, 2}, true, {0.0}, {4.0}, importance).GetErrorCode(),
              NNStatus::kInputsDiffer);
    EXPECT_EQ(network.ComputeSensitivity(records, nullptr, 10, 0, 2, {1, 3}, true, {}, {}, importance).GetErrorCode(),
              NNStatus::kInputsDiffer);
    // Three fields are announced but only two widths are given. The call above it fails because
    // the continuous field has no bounds.
    EXPECT_EQ(network.ComputeSensitivity(records, nullptr, 10, 0, 3, {1, 3}, false, {}, {}, importance).GetErrorCode(),
              NNStatus::kInputsDiffer);
}

TEST(NNSensitivity, StopRuleTexts) {
    MLPSettings settings = nntest::MakeSettings(1, {1}, {}, C::ActTanH, C::ActIdentity);
    NNetwork network(settings);
    EXPECT_EQ(network.GetUsedStopRule(), "kStoppedUndefined");
    network.SetUsedStopRule(C::StoppedVerifyingCycle);
    EXPECT_EQ(network.GetUsedStopRule(), "kStoppedVerifyingCycle");
    // A value without a text of its own falls back to the undefined text.
    network.SetUsedStopRule(static_cast<C::StopReason>(9));
    EXPECT_EQ(network.GetUsedStopRule(), "kStoppedUndefined");
    std::vector<double> v;
    // Reading fails until importances have been stored, and an empty list is refused as a value to
    // store.
    EXPECT_FALSE(network.GetImportancesOfVars(v));
    EXPECT_FALSE(network.SetImportancesOfVars({}));
    EXPECT_TRUE(network.SetImportancesOfVars({0.25, 0.75}));
    EXPECT_TRUE(network.GetImportancesOfVars(v));
    EXPECT_EQ(v, (std::vector<double>{0.25, 0.75}));
}

// Two targets, a flag that is also ordinal, an unused real field and an undefined storage.
NNVarList WriterList() {
    NNVarList list;
    list.AddContVar("x", "Input x", 0, 1, 0.5, 0.1, V::InputRole, V::RealStorage, 0);
    // AddCatVar returns the position of the variable, which GetVarAt takes below to reach it
    // again. The cast there is unchecked, so the position must be that of a categorical variable.
    const int flag = list.AddCatVar("f", "", std::vector<double>{0, 1}, V::InputRole, V::IntegerStorage);
    list.AddContVar("id", "", 0, 9, 4, 1, V::UnusedRole, V::UndefinedStorage, 0);
    list.AddContVar("y", "", 0, 1, 0.5, 0.1, V::OutputRole, V::RealStorage, 0);
    list.AddCatVar("c", "", std::vector<std::string>{"a", "b"}, V::OutputRole, V::StringStorage);
    auto* var = static_cast<NNCatVar*>(list.GetVarAt(flag));
    var->SetBinaryFlag(true, 1);
    var->SetOrdinalFlag(true);
    // The fraction shows that the writer cuts the count to a whole number: 99.9 is written as 99,
    // not 100.
    list.SetWeightedCount(99.9);
    return list;
}

TEST(NNOutputTabrix, WriterRules) {
    NNVarList list = WriterList();
    MLPSettings settings = nntest::MakeSettings(3, {1, 2}, {2}, C::ActTanH, C::ActIdentity);
    // The writer works on the caller's list and settings through pointers. The switch set on the
    // settings near the end of this test reaches the same writer, so both objects must outlive it.
    NNOutputTabrix writer(&list, &settings, nullptr);
    std::ostringstream out;
    EXPECT_FALSE(writer.CreateOutputTabrix("1", {5, 7}, out)) << "nothing imported";
    // Three widths for three targets agree with each other but not with the list, which has two
    // targets.
    EXPECT_FALSE(writer.ImportNNOutVarInfo(3, {1, 2, 2}));
    EXPECT_TRUE(writer.ImportNNOutVarInfo(2, {1, 2}));
    EXPECT_FALSE(writer.ImportNNStopReason(""));
    EXPECT_TRUE(writer.ImportNNStopReason("kStoppedAccuracy"));
    EXPECT_FALSE(writer.CreateOutputTabrix("", {5, 7}, out));
    EXPECT_FALSE(writer.CreateOutputTabrix("1", {}, out));
    // The refused calls must not leave a partial document, because the accepted call below writes
    // to the same stream.
    EXPECT_TRUE(out.str().empty());
    bool categorical = false;
    EXPECT_TRUE(writer.IsNNClassification(1, categorical));
    EXPECT_TRUE(categorical);
    EXPECT_FALSE(writer.IsNNClassification(2, categorical));

    ASSERT_TRUE(writer.CreateOutputTabrix("1", {5, 7}, out));
    const std::string doc = out.str();
    EXPECT_NE(doc.find("<Field name=\"x\" displayLabel=\"Input x\" measure=\"continuous\" storage=\"real\" role=\"input\"/>"),
              std::string::npos);
    EXPECT_NE(doc.find("<Field name=\"id\" measure=\"continuous\" storage=\"real\" role=\"none\"/>"), std::string::npos);
    // The variable carries both marks, and the flag wins over the ordinal one.
    EXPECT_NE(doc.find("<Field name=\"f\" measure=\"flag\" storage=\"integer\" role=\"input\"/>"), std::string::npos);
    EXPECT_NE(doc.find("<Field name=\"c\" measure=\"nominal\" storage=\"string\" role=\"target\"/>"), std::string::npos);
    EXPECT_NE(doc.find("<Counts totalFreq=\"99\"/>"), std::string::npos);
    EXPECT_EQ(doc.find("BuildSettings"), std::string::npos);
    EXPECT_EQ(doc.find("ModelDiagnostics"), std::string::npos);
    EXPECT_EQ(doc.find("accuracy"), std::string::npos);
    // modelID, modelType and the training summary once, then one summary per target.
    const std::size_t first = doc.find("<PredictiveSummary targetField=\"y\"");
    const std::size_t second = doc.find("<PredictiveSummary targetField=\"c\"");
    // A text that is not found gives npos, the largest size_t, which is less than nothing. A
    // missing training summary therefore fails here, and a missing first target summary fails in
    // the next check.
    EXPECT_LT(doc.find("<TrainingSummary stoppingRule=\"kStoppedAccuracy\"/>"), first);
    EXPECT_LT(first, second);
    EXPECT_NE(doc.find("<Statistic name=\"modelSize\" value=\"7\"/>"), std::string::npos);
    EXPECT_EQ(doc.find("modelID", doc.find("modelID") + 1), std::string::npos);

    // With model explanation: diagnostics per target, the bivariate block of the continuous one.
    settings.SetOutputMEInfo(true);
    std::ostringstream explained;
    ASSERT_TRUE(writer.CreateOutputTabrix("1", {5, 7}, explained));
    EXPECT_NE(explained.str().find("<ModelDiagnostics targetField=\"y\""), std::string::npos);
    EXPECT_NE(explained.str().find("<BivariateData description=\"observedByPredicted\">"), std::string::npos);
    EXPECT_NE(explained.str().find("<Statistic name=\"r-squared\""), std::string::npos);
}

}  // namespace nn_output_statistics_test
