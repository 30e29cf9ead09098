// Once the first case is scored, later cases of the clustering models allocate nothing: positions,
// codes and normalisation are resolved on the first case, the case vector and the result are
// reused. This file holds the test binary's counting allocation functions.
#include "CountingOperatorNew.h"

#include "ClusterTestModels.h"

#include "clustereval/AnomalyDetectionModel.h"
#include "clustereval/KMeansModel.h"
#include "clustereval/KohonenModel.h"
#include "clustereval/StandardClusteringModel.h"
#include "clustereval/TwoStepClusterModel.h"

#include "pmmlcore/ScoreCatStringEncoder.h"
#include "pmmlcore/ScoreStatusCodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace centre_models_alloc_test {

using namespace clustertest;

// Builds a model with each kind of field, so that one case passes through every way of encoding: a
// normalised number, text categories, numeric categories and a flag.
template <typename Model>
std::unique_ptr<Model> MixedModel() {
    auto model = std::make_unique<Model>();
    Configure(*model, {Continuous("x", new VarStats(0.0, 100.0, 50.0, 10.0)), Categorical("g", {"A", "B", "C"}),
                       Categorical("n", {"1", "2"}, false), Categorical("f", {"N", "Y"}, true, true)},
              3);
    // One norm is enough, since x is the only continuous field.
    SetNorms(*model, {NormOf({{0, 0}, {50, 0.5}, {100, 1}})}, {ScoreDictVar::AS_IS});
    // Seven entries for each centre: one for x, three for g, two for n and one for f. Any other
    // length is refused.
    model->SetClusterCenters({{0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1}, {0.5, 0, 1, 0, 1, 0, 1}});
    return model;
}

// Each value added here is allocated, so the records have to be built before a counter is armed.
CaseRecord Case(double x, const char* g, double n, const char* f) {
    CaseRecord record;
    record.Add("x", new NumericValue(x));
    record.Add("g", new StringValue(g));
    record.Add("n", new NumericValue(n));
    record.Add("f", new StringValue(f));
    return record;
}

// Scores one case to let the model resolve and create what it keeps, then counts the allocations
// of further cases on the same model and result.
template <typename Model>
void ExpectLaterCasesAllocateNothing() {
    auto model = MixedModel<Model>();
    const CaseRecord first = Case(10.0, "A", 1.0, "N");
    // The first later case has an invalid category and number (the standard model refuses it).
    const std::vector<CaseRecord> later = {Case(5.0, "Z", 7.0, "Y"), Case(90.0, "C", 2.0, "Y"),
                                           Case(60.0, "B", 1.0, "N")};
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&first, result, false).IsOK());
    {
        // Counts from here to the closing brace. The block keeps the checks and the delete that
        // follow out of the count; the records were built before it.
        AllocationCounting::ArmedCounter counter;
        for (const CaseRecord& record : later) {
            // The refused case comes first, so the count covers the refusal itself and the return
            // to normal scoring after it.
            const AkScore::AkStatus status = model->GetScore(&record, result, false);
            // The standard model refuses the first (90029); the others score it.
            if (std::is_same_v<Model, StandardClusteringModel> && &record == &later.front()) {
                ASSERT_EQ(status.GetErrorCode(), ScoreStatus::kInvalidRecord);
            } else {
                ASSERT_TRUE(status.IsOK());
            }
        }
        EXPECT_EQ(counter.Count(), 0) << typeid(Model).name();
    }
    // The last record was scored by all three models, so a prediction is present even after the
    // standard model's refusal.
    EXPECT_FALSE(result->GetPrediction()->GetString().empty());
    delete result;
}

TEST(CentreModelsAlloc, CounterSeesAnAllocation) {
    // Guards the other tests: a count of 0 means something only if the counting functions are
    // really the ones in use. The result of 1 also shows that the deletion is not counted.
    AllocationCounting::ArmedCounter counter;
    // Goes through a helper, since the compiler may leave out a new and delete pair written in
    // place, and the count would then be 0.
    AllocationCounting::NewAndDelete<NumericValue>(1.0);
    EXPECT_EQ(counter.Count(), 1);
}

TEST(CentreModelsAlloc, LaterCasesAllocateNothing) {
    ExpectLaterCasesAllocateNothing<KMeansModel>();
    ExpectLaterCasesAllocateNothing<StandardClusteringModel>();
    ExpectLaterCasesAllocateNothing<KohonenModel>();
}

CaseRecord TwoStepCase(double x, const char* g) {
    CaseRecord record;
    record.Add("x", new NumericValue(x));
    record.Add("g", new StringValue(g));
    return record;
}

// The two-step model with both outputs and the zeta form, and the anomaly detection model with
// its reasons: later cases allocate nothing either.
TEST(CentreModelsAlloc, TwoStepAndAnomalyLaterCasesAllocateNothing) {
    TwoStepClusterModel twoStep;
    twoStep.SetAdjustment(0.5);
    Configure(twoStep, {Continuous("x", new VarStats(-100.0, 100.0, 0.0, 1.0)), Categorical("g", {"A", "B"})}, 2);
    // The figures have to agree with each other: the clusters hold 3 and 5 records, and the counts
    // of A and B add up to the same, 2 + 1 and 1 + 4.
    twoStep.SetClusterStats({3, 5}, {{0.0}, {4.0}}, {{1.0}, {2.0}}, {{2, 1}, {1, 4}}, {2.0, 2.0}, {{3}, {5}}, {{3}, {5}});
    twoStep.SetCatVarCntIndex({2});
    twoStep.SetOutlierThreshold(10.0);
    twoStep.SetOutputDist(true);
    twoStep.SetOutputProbs(true);
    // Called once all settings are in place and before the first case is scored.
    twoStep.Finish();

    AnomalyDetectionModel anomaly;
    anomaly.SetMissPropVar("missProp");
    // Names two numeric variables although x is the only continuous field configured. The cluster
    // statistics below accordingly carry two numbers per cluster, the second for missProp.
    anomaly.SetOverallVariances({{"x", 1.0}, {"missProp", 0.1}});
    DictVar* g = Categorical("g", {"A", "B"});
    // The encoder lists A and B in the same order as the category counts given to SetClusterStats;
    // another order would count the categories the wrong way round.
    g->SetEncoder(new ScoreCatStringEncoder(std::vector<std::string>{"A", "B"}));
    Configure(anomaly, {Continuous("x"), g}, 2);
    anomaly.SetMeanClusterDistance({1.0, 1.5});
    anomaly.SetClusterStats({3, 5}, {{0.0, 0.1}, {4.0, 0.2}}, {{1.0, 0.01}, {2.0, 0.02}}, {{2, 1}, {1, 4}});
    anomaly.SetNumberOfReason(3);

    const CaseRecord first = TwoStepCase(0.5, "A");
    const std::vector<CaseRecord> later = {TwoStepCase(3.5, "B"), TwoStepCase(-1.0, "A"), TwoStepCase(9.0, "B")};
    ScoreResult* twoStepResult = nullptr;
    ScoreResult* anomalyResult = nullptr;
    // Both models score their first case before the counter is armed, as that case may allocate.
    // Each has its own result, which is reused below.
    ASSERT_TRUE(twoStep.GetScore(&first, twoStepResult, false).IsOK());
    ASSERT_TRUE(anomaly.GetScore(&first, anomalyResult, false).IsOK());
    {
        AllocationCounting::ArmedCounter counter;
        for (const CaseRecord& record : later) {
            ASSERT_TRUE(twoStep.GetScore(&record, twoStepResult, false).IsOK());
            ASSERT_TRUE(anomaly.GetScore(&record, anomalyResult, false).IsOK());
        }
        EXPECT_EQ(counter.Count(), 0);
    }
    // The last case, x = 9 with category B, belongs to the second cluster, which lies around 4 and
    // has four B among its five records.
    EXPECT_EQ(twoStepResult->GetPrediction()->GetString(), "c1");
    delete twoStepResult;
    delete anomalyResult;
}

}  // namespace centre_models_alloc_test
