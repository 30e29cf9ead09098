// The clustering model base and the clustering result.
#include "ClusterTestModels.h"

#include "clustereval/ClusteringResult.h"
#include "clustereval/KMeansModel.h"

#include <gtest/gtest.h>

#include <memory>

namespace clustering_model_base_test {

using namespace clustertest;

TEST(ClusteringModelBase, PolicyOneStaysOneAnyOtherBecomesTwo) {
    const std::vector<std::pair<int, int>> cases = {{1, 1}, {0, 2}, {2, 2}, {3, 2}, {-1, 2}};
    // A fresh model is built for each pair, so a policy left by the previous pair cannot make the
    // next one pass.
    for (const auto& c : cases) {
        KMeansModel model;
        model.SetMissingValuePolicy(c.first);
        EXPECT_EQ(model.GetMissingValuePolicy(), c.second) << "policy " << c.first;
    }
    // The setter is never called here, so 2 is also the starting policy.
    EXPECT_EQ(KMeansModel().GetMissingValuePolicy(), 2);
}

// A role that no variable has gives a null pointer, not an empty dictionary, so callers must test
// for null first. Otherwise the caller owns the returned dictionary, hence the unique_ptr.
TEST(ClusteringModelBase, VarsOfRoleAreClonesOrNull) {
    KMeansModel model;
    Configure(model, {Continuous("x"), Categorical("g", {"A", "B"})}, 2);
    EXPECT_EQ(model.GetVarsOfRole(ScoreModel::kRoleSubject), nullptr);

    std::unique_ptr<ScoreDictionary> targets(model.GetVarsOfRole(ScoreModel::kRoleTarget));
    ASSERT_NE(targets, nullptr);
    ASSERT_EQ(targets->Size(), 1);
    ScoreDictVar* clone = targets->GetVar(kClusterField);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, model.GetDictionary()->GetVar(kClusterField));
    std::unique_ptr<ScoreDictionary> predictors(model.GetVarsOfRole(ScoreModel::kRolePredictor));
    ASSERT_NE(predictors, nullptr);
    // The fields were configured as x, g but come back as g, x, so code must not rely on
    // configuration order here.
    EXPECT_EQ(predictors->GetVarNames(), (std::vector<std::string>{"g", "x"}));
    targets.reset();
    // The model's own variables outlive the clones.
    EXPECT_EQ(model.GetClusterTargetVar()->GetValueLabels()->Size(), 2);
}

// The values are added as "2" then "1". Ordering by value would give B, A, so the expected A, B
// shows that the values do not decide the order.
TEST(ClusteringModelBase, TargetCategoryNamesFollowTheLabelOrder) {
    KMeansModel model;
    DictVar target(kClusterField, ScoreDictVar::STRING_VAR);
    target.AddScoreValueLabel(new StringValue("2"), "A");
    target.AddScoreValueLabel(new StringValue("1"), "B");
    model.SetTargetVar(&target);
    EXPECT_EQ(model.GetTargetCategoryNames(), (std::vector<std::string>{"A", "B"}));
    DictVar bare("bare", ScoreDictVar::STRING_VAR);
    model.SetTargetVar(&bare);
    EXPECT_TRUE(model.GetTargetCategoryNames().empty());
}

TEST(ClusteringResult, NewResultDefaults) {
    ClusteringResult result;
    EXPECT_EQ(result.GetConfidence(), -1.0);
    EXPECT_EQ(result.GetPosition(), std::make_pair(-1, -1));
    EXPECT_EQ(result.GetDistance(), 0.0);
    EXPECT_EQ(result.GetScoreResultType(), 9);
    EXPECT_TRUE(result.GetAllValuePercent().empty());
    EXPECT_EQ(result.GetPrediction(), nullptr);
    // Looking up a value that has no entry gives -1, which stays distinct from a real percentage
    // of 0.
    const StringValue any("c0");
    EXPECT_EQ(result.GetPercent(&any), -1.0);
}

TEST(ClusteringResult, PercentPairsAreFoundByValueAndNotOwned) {
    // Both values are locals declared before the result, so they outlive it. The result keeps only
    // their addresses and must not delete them.
    StringValue a("a"), b("b");
    ClusteringResult result;
    EXPECT_TRUE(result.AddValuePercent(&a, 0.25));
    EXPECT_TRUE(result.AddValuePercent(&b, 0.75));
    // This is a separate object with the same text as b, so the lookup has to compare contents,
    // not addresses.
    const StringValue other("b");
    EXPECT_EQ(result.GetPercent(&other), 0.75);
    EXPECT_TRUE(result.SetPercent(&other, 0.5));
    EXPECT_EQ(result.GetPercent(&b), 0.5);
    const StringValue absent("z");
    // Setting an unknown value returns false and adds no pair: the size stays 2 and a keeps 0.25.
    EXPECT_FALSE(result.SetPercent(&absent, 0.9));
    EXPECT_EQ(result.GetAllValuePercent().size(), 2u);
    EXPECT_EQ(result.GetPercent(&a), 0.25);
}

TEST(ClusteringResult, PredictionTextReusesItsValue) {
    ClusteringResult result;
    result.SetPredictionText("c1", "longest label");
    ScoreValue* first = result.GetPrediction();
    // The text changes inside the existing value object, so a pointer obtained earlier now reads
    // "c22".
    result.SetPredictionText("c22");
    EXPECT_EQ(result.GetPrediction(), first);
    EXPECT_EQ(result.GetPrediction()->GetString(), "c22");
    // A numeric prediction cannot be reused for text, so the next SetPredictionText has to put a
    // string value in its place.
    result.SetPrediction(new NumericValue(3.0));
    result.SetPredictionText("c0");
    EXPECT_EQ(result.GetPrediction()->GetType(), ScoreValue::STRING);
    EXPECT_EQ(result.GetPrediction()->GetString(), "c0");
}

}  // namespace clustering_model_base_test
