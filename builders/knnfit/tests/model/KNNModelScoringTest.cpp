// Result layouts of the model driver for each kind of target, the statuses of scoring, and a
// cancel during the selection.
#include "KNNModelFixture.h"

#include "knnfit/model/KNNModel.h"
#include "knnfit/progress/KNNReporter.h"

#include "statbase/core/AkMV.h"

#include <gtest/gtest.h>

namespace knn_model_scoring_test {

using AkCommon_820::AkMV;
using namespace knntest;

TEST(KNNModelScoring, ResultLayouts) {
    const struct {
        std::string name;
        std::vector<Param> params;
        std::vector<size_t> sizes;
        std::vector<size_t> ks;
        bool shared;
    } cases[] = {
        {"no target", Without(ModelParams(), "target"), {3 * 5}, {5}, true},
        {"categorical target", With(ModelParams(), {L("target", {"y"})}), {4 * 5 + 3}, {5}, true},
        {"continuous target", With(ModelParams(), {L("target", {"z"}), P("SpecifiedK", "4")}), {4 * 4}, {4}, true},
        // The joint choice gives y K 5 and z K 7 (knn_selection_golden.csv): separate searches.
        {"two targets, separate",
         With(ModelParams(), {L("inputs", {"x1", "x2", "x3", "x4", "x5"}), P("IsFeatureSelection", "true"),
                              P("IsAutoKSelection", "true"), P("MinK", "3"), P("MaxK", "7"),
                              P("NSpecifiedFeatures", "2")}),
         {4 * 5 + 3, 4 * 7},
         {5, 7},
         false},
    };
    const auto query = AsRecord(ModelRecords("knn_model_queries.csv")[3]);
    for (const auto& c : cases) {
        auto algorithm = BuiltModel(c.params);
        EXPECT_EQ(algorithm->GetModel()->IsSharedNeighbours(), c.shared) << c.name;
        std::vector<double> values;
        std::vector<std::vector<double>> results(3, std::vector<double>(2, 9.0));
        ASSERT_TRUE(algorithm->Score(query, values, results).IsOK()) << c.name;
        ASSERT_EQ(results.size(), c.sizes.size()) << c.name;
        for (size_t t = 0; t < results.size(); ++t) {
            ASSERT_EQ(results[t].size(), c.sizes[t]) << c.name << " target " << t;
            // Without a case-label field the last K entries are missing.
            const size_t k = c.ks[t];
            for (size_t i = results[t].size() - k; i < results[t].size(); ++i)
                EXPECT_TRUE(AkMV::IsMissing(results[t][i])) << c.name;
        }
    }
}

TEST(KNNModelScoring, UnscorableRecordsAnswer200049AndLeaveTheResults) {
    auto algorithm = BuiltModel(ModelParams());
    std::vector<double> record = ModelRecords("knn_model_queries.csv")[0];
    std::vector<double> shorter(record.begin(), record.end() - 1);
    std::vector<double> missingFeature = record;
    missingFeature[kMX3] = AkMV::Missing();
    std::vector<double> missingTarget = record;
    missingTarget[kMZ] = AkMV::Missing();
    std::vector<double> values;
    const std::vector<std::vector<double>> before{{1.0, 2.0}};
    for (const auto& bad : {shorter, missingFeature}) {
        std::vector<std::vector<double>> results = before;
        EXPECT_EQ(algorithm->Score(AsRecord(bad), values, results).GetErrorCode(), 200049);
        EXPECT_EQ(results, before);
    }
    // A target is not a feature: its value may be missing in a record to score.
    std::vector<std::vector<double>> results;
    EXPECT_TRUE(algorithm->Score(AsRecord(missingTarget), values, results).IsOK());
}

// Answers true from a given poll on: the reading polls once per record, the selection once per
// searched row.
class CancelFromPoll : public AkCommon_820::AkQueryCancel {
public:
    explicit CancelFromPoll(int firstTrue) : fFirstTrue(firstTrue) {}
    bool GetCancel() override { return ++fPolls >= fFirstTrue; }
    bool CheckCancel() const override { return fPolls + 1 >= fFirstTrue; }
    int fFirstTrue;
    int fPolls = 0;
};

TEST(KNNModelScoring, ACancelDuringTheSelectionAnswers1AndBuildsNothing) {
    std::istringstream in(Document(ModelFields(), With(ModelParams(), {P("IsAutoKSelection", "true"), P("MinK", "3"),
                                                                        P("MaxK", "7"), P("VFoldVar", "fold"),
                                                                        P("VFoldValue", "5")})));
    KNN_800::KNNAlgorithm algorithm(in, nullptr);
    // The 300 polls of the reading pass; the 50th row of the first fold's pass cancels.
    CancelFromPoll cancel(350);
    algorithm.SetCancelPtr(&cancel);
    aktest::VectorRecordSource source(ModelRecords("knn_model_fixture.csv"));
    EXPECT_EQ(algorithm.BuildModel(source, nullptr).GetErrorCode(), 1);
    EXPECT_FALSE(algorithm.IsModelBuilt());
    EXPECT_NE(algorithm.GetModel()->GetModelSelection(), nullptr);
    std::vector<double> values;
    std::vector<std::vector<double>> results;
    EXPECT_EQ(algorithm.Score(AsRecord(ModelRecords("knn_model_queries.csv")[0]), values, results).GetErrorCode(), 6);
}

}  // namespace knn_model_scoring_test
