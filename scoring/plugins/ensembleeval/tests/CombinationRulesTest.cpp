// The combination rules of the ensemble form on members with known probabilities, read from
// documents through the model factory.
#include "EnsembleDocuments.h"

#include "ensembleeval/MiningModelResults.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "ensembleeval/EnsembleStatus.h"
#include "pmmlcore/StringValue.h"

#include <cmath>

using namespace AkVelmoraScore_820;

namespace ensembletest {
namespace combination_rules_test {

// One row of the table: the ensemble to build and the answer it must give. Probabilities are given
// for A only, since ConstantTree gives B the rest. The expected scores need not sum to 1: "max"
// over 0.6, 0.3, 0.7 gives 0.7 for A and 1 - 0.3 = 0.7 for B.
struct RuleCase {
    const char* rule;
    std::vector<double> memberA;  // each member's probability of A
    std::vector<double> weights;  // the weight function's constants (none when empty)
    const char* predicted;
    double scoreA;
    double scoreB;
};

// Deriving from FactoryReading sets the plug-in folder before each table row is run and resets it
// afterwards.
class CombinationRules : public FactoryReading, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(CombinationRules, ScoreEveryCategoryAndPickTheFirstBest) {
    const RuleCase& c = GetParam();
    std::string members;
    // A one-node tree answers the same whatever x is, so the expected scores follow from the table
    // row alone.
    for (double a : c.memberA) members += ConstantTree(a);
    members += Combiner("classification", c.rule);
    // The weight function is named after the rule, the same name that the Combiner's Apply element
    // uses. Rules without weights leave the dictionary out entirely.
    const std::string transformations =
        c.weights.empty() ? "" : "<TransformationDictionary>" + WeightFunction(c.rule, c.weights) + "</TransformationDictionary>";
    auto model = Read(Document("classification", "ensemble", members, transformations));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetModelType(), MiningModel::kTypeClassification);
    EXPECT_EQ(model->GetCombinerType(), c.rule);
    // The model holds the weights as written: for {1, 1, 2} with two members all three are still
    // there, neither normalised nor cut. That happens only in scoring.
    EXPECT_EQ(model->GetWeights(), c.weights);
    // The Regression element that carries the rule is counted among the base models, hence one
    // more than the trees.
    ASSERT_EQ(model->GetBaseModels().size(), c.memberA.size() + 1);

    CaseRecord record;
    record.Add("x", new NumericValue(1.0));
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    std::unique_ptr<ScoreResult> owned(result);
    auto* answer = dynamic_cast<MiningClsResult*>(result);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetPrediction()->GetString(), c.predicted);
    // The confidence is the winning category's own score, so it can be below 0.5: 0.275 for B in
    // the row with weights {1, 1, 2}.
    const double best = std::string(c.predicted) == "A" ? c.scoreA : c.scoreB;
    EXPECT_NEAR(answer->GetConfidence(), best, 1e-12);
    ASSERT_EQ(answer->GetAllValuePercent().size(), 2u);
    const StringValue a("A");
    const StringValue b("B");
    EXPECT_NEAR(answer->GetPercent(&a), c.scoreA, 1e-12);
    EXPECT_NEAR(answer->GetPercent(&b), c.scoreB, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CombinationRules,
    ::testing::Values(
        RuleCase{"avg", {0.6, 0.3, 0.7}, {}, "A", 1.6 / 3, 1.4 / 3},
        RuleCase{"avg", {0.5, 0.5, 0.5}, {}, "A", 0.5, 0.5},  // a tie goes to the first category
        RuleCase{"max", {0.6, 0.3, 0.7}, {}, "A", 0.7, 0.7},
        RuleCase{"max", {0.0, 0.0}, {}, "B", 0.0, 1.0},
        RuleCase{"median", {0.6, 0.3, 0.7}, {}, "A", 0.6, 0.4},
        RuleCase{"median", {0.6, 0.3, 0.7, 0.1}, {}, "B", 0.45, 0.55},  // even count: mean of the middle two
        RuleCase{"weightedAverage", {0.6, 0.3, 0.7}, {0.2, 0.3, 0.5}, "A", 0.56, 0.44},
        // weights normalised by their sum, the extra weight cut
        RuleCase{"weightedAverage", {0.6, 0.3}, {1, 1, 2}, "B", 0.225, 0.275},
        RuleCase{"ensembleVoting", {0.6, 0.3, 0.7}, {}, "A", 0.65, 0.0},
        // log-odds weights 0.954, 1.996, 0.176: the one B voter outweighs both A voters
        RuleCase{"ensembleWeightedVoting", {0.6, 0.3, 0.7}, {0.9, 0.99, 0.6}, "B", 0.0, 0.7},
        // a weight of 0.5 or less gives no vote: the two A voters outweigh nothing
        RuleCase{"ensembleWeightedVoting", {0.6, 0.3, 0.8}, {0.9, 0.4, 0.9}, "A", 0.7, 0.0}),
    [](const ::testing::TestParamInfo<RuleCase>& info) {
        // The index keeps the test names unique, as a rule occurs in several rows: avg_0, avg_1,
        // max_2.
        return std::string(info.param.rule) + "_" + std::to_string(info.index);
    });

// The values 7, 1, 6 are out of order on purpose of the check: the median is 6 only if they are
// sorted first, since the middle one as written is 1. With four values the middle two are
// averaged, (2 + 6) / 2 = 4.
TEST_F(FactoryReading, RegressionRulesCombineMemberPredictions) {
    const struct {
        const char* rule;
        std::vector<double> values;
        double expected;
    } cases[] = {{"avg", {1, 2, 6}, 3.0}, {"median", {1, 2, 6, 7}, 4.0}, {"median", {7, 1, 6}, 6.0}};
    for (const auto& c : cases) {
        std::string members;
        for (double v : c.values) members += ConstantRegTree(v);
        members += Combiner("regression", c.rule);
        auto model = Read(Document("regression", "ensemble", members));
        ASSERT_NE(model, nullptr) << c.rule;
        EXPECT_EQ(model->GetModelType(), MiningModel::kTypeRegression);
        CaseRecord record;
        record.Add("x", new NumericValue(1.0));
        ScoreResult* result = nullptr;
        // A sum or a value list carried over from the first pass would change the second answer.
        for (int pass = 0; pass < 2; ++pass) {  // the second pass reuses the result in place
            ASSERT_TRUE(model->GetScore(&record, result, false).IsOK()) << c.rule;
            ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_MINING_REG);
            EXPECT_DOUBLE_EQ(result->GetPrediction()->GetDouble(), c.expected) << c.rule;
            // A regression answer has no confidence; -1.0 stands in its place.
            EXPECT_EQ(result->GetConfidence(), -1.0);
        }
        delete result;
    }
}

// The document is read with "avg", which regression allows, and the rule is changed afterwards.
// The setter takes "max" without complaint, so the refusal comes from GetScore.
TEST_F(FactoryReading, RuleNotAllowedForTheModelTypeIsStatus90000) {
    std::string members = ConstantRegTree(1) + ConstantRegTree(2) + Combiner("regression", "avg");
    auto model = Read(Document("regression", "ensemble", members));
    ASSERT_NE(model, nullptr);
    model->SetCombinerType("max");  // never read from a document
    CaseRecord record;
    record.Add("x", new NumericValue(1.0));
    ScoreResult* result = nullptr;
    const AkScore::AkStatus status = model->GetScore(&record, result, false);
    // Deleting is right whether or not the failed call created a result, since deleting null does
    // nothing.
    delete result;
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), EnsembleStatus::kRuleNotAllowed);
}

// The ensemble itself can be scored, so the null record is the only cause of the error, and the
// result pointer must come back still null.
TEST_F(FactoryReading, NullRecordIsStatus90029AndLeavesTheResult) {
    auto model = Read(Document("classification", "ensemble", ConstantTree(0.6) + Combiner("classification", "avg")));
    ASSERT_NE(model, nullptr);
    ScoreResult* result = nullptr;
    const AkScore::AkStatus status = model->GetScore(nullptr, result, false);
    EXPECT_EQ(status.GetErrorCode(), EnsembleStatus::kInvalidRecord);
    EXPECT_EQ(result, nullptr);
}

}  // namespace combination_rules_test
} // namespace ensembletest

namespace ensembletest {
namespace combination_rules_test {

// Combinations the rules cannot answer are status 90027, never a read outside the arrays.
TEST_F(FactoryReading, UnanswerableCombinationsAreStatus90027) {
    // Each case leaves a rule without a usable number: no trees means nothing to average, weights
    // of 0 and 0 cannot be divided by their sum, and a voting weight of 1 has the odds 1 / (1 -
    // 1), which are not finite.
    const struct {
        const char* what;
        std::string members;
        const char* rule;
        std::vector<double> weights;
    } cases[] = {
        {"no voters", Combiner("classification", "avg"), "avg", {}},
        {"weights summing to 0", ConstantTree(0.6) + ConstantTree(0.3) + Combiner("classification", "weightedAverage"),
         "weightedAverage", {0.0, 0.0}},
        {"a voting weight of 1", ConstantTree(0.6) + ConstantTree(0.3) + Combiner("classification", "ensembleWeightedVoting"),
         "ensembleWeightedVoting", {1.0, 0.9}},
    };
    for (const auto& c : cases) {
        const std::string transformations =
            c.weights.empty() ? "" : "<TransformationDictionary>" + WeightFunction(c.rule, c.weights) + "</TransformationDictionary>";
        auto model = Read(Document("classification", "ensemble", c.members, transformations));
        // Reading has to succeed in all three cases; the status belongs to scoring.
        ASSERT_NE(model, nullptr) << c.what;
        CaseRecord record;
        record.Add("x", new NumericValue(1.0));
        ScoreResult* result = nullptr;
        const AkScore::AkStatus status = model->GetScore(&record, result, false);
        delete result;
        EXPECT_TRUE(status.IsError()) << c.what;
        EXPECT_EQ(status.GetErrorCode(), EnsembleStatus::kNoAnswer) << c.what;
    }
}

}  // namespace combination_rules_test
} // namespace ensembletest
