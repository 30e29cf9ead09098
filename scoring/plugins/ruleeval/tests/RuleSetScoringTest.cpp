// Scoring by the three selection methods, defaults, several rule sets, decision lists, costs,
// the target categories and the result's life across records.
#include "RuleFixture.h"

#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/TruePredicate.h"

#include <gtest/gtest.h>

namespace rule_set_scoring_test {

using namespace AkVelmoraScore_820;
using namespace ruletest;

// The tolerance is absolute and only a few rounding steps wide for values near 1. It absorbs the
// last-bit error of quotients such as 0.9 / 1.2, while a wrong divisor or a wrong rule still
// fails.
constexpr double kTolerance = 1e-15;

// The order of the values fixes the category indexes: yes is 0 and no is 1. Every expectation that
// falls back to the first category relies on this order, so swapping the two would change the
// expected predictions.
const char* const kYesNoDictionary =
    "<DataDictionary>"
    "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"T\" optype=\"categorical\" dataType=\"string\"><Value value=\"yes\"/><Value value=\"no\"/></DataField>"
    "</DataDictionary>";

// Seven-digit categories that differ only in the last digit, with indexes 0 to 2 in this order.
// The target is named N here, so models over this dictionary are made with "N" and not "T".
const char* const kNumericTargetDictionary =
    "<DataDictionary>"
    "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"N\" optype=\"categorical\" dataType=\"integer\">"
    "<Value value=\"1000001\"/><Value value=\"1000002\"/><Value value=\"1000003\"/></DataField>"
    "</DataDictionary>";

// A rule: id, score, confidence, weight and whether it fires for x = 1 (x greaterThan 0, else
// x greaterThan 5).
struct RuleInput {
    const char* id;
    const char* score;
    // Reported as the result's confidence when this rule decides under firstHit or weightedMax.
    // weightedSum leaves it out and derives its confidence from the weights.
    double confidence;
    // Compared by weightedMax and added per category by weightedSum; firstHit goes by rule order
    // alone.
    double weight;
    bool fires;
};

// One row of the method table: the rules and defaults put into a single rule set, and what scoring
// x = 1 must give.
struct MethodCase {
    const char* name;
    // Added to the model in this order, which matters: firstHit takes the earliest fired rule, and
    // ties are settled in favour of the earlier one.
    std::vector<RuleInput> rules;
    RuleSetModel::RuleSetMethod method;
    const char* defaultScore; // nullptr: none
    // Set on the model even when there is no default score, so a row without a default gives 0.0
    // to expect a confidence of 0.
    double defaultConfidence;
    const char* prediction;
    double confidence;
    // Ids in rule order. Under weightedMax and weightedSum it holds all the fired rules, including
    // those that lost; under firstHit only the one that stopped the walk.
    std::vector<std::string> fired;
};

// The two shared rules disagree in score, and the order favours A while the weight favours B, so
// the methods give different answers: firstHit yes with 0.8, weightedMax no with 0.6, weightedSum
// no with 5 / 2 = 2.5.
const RuleInput kA = {"A", "yes", 0.8, 2.0, true};
const RuleInput kB = {"B", "no", 0.6, 5.0, true};

// For weightedSum the expected confidence is the winning category's weight sum divided by the
// number of all fired rules, not just those of the winner. With weights yes 2, no 3 and yes 2, the
// sums are yes 4 and no 3, and three rules fired, giving 4 / 3. When all sums are 0, no category
// rises above the start value, so yes at index 0 is predicted although both rules say no.
const MethodCase kMethodCases[] = {
    {"firstHit stops at the first fired rule", {kA, kB}, RuleSetModel::kFirstHit, nullptr, 0.0, "yes", 0.8, {"A"}},
    {"weightedMax takes the greatest weight", {kA, kB}, RuleSetModel::kWeightedMax, nullptr, 0.0, "no", 0.6, {"A", "B"}},
    {"weightedSum: sum 5 over two fired rules", {kA, kB}, RuleSetModel::kWeightedSum, nullptr, 0.0, "no", 2.5, {"A", "B"}},
    {"weightedMax keeps the earlier rule on a tie",
     {{"A", "no", 0.3, 4.0, true}, {"B", "yes", 0.9, 4.0, true}}, RuleSetModel::kWeightedMax, nullptr, 0.0, "no", 0.3, {"A", "B"}},
    {"weightedSum adds weights of one category",
     {{"A", "yes", 0.1, 2.0, true}, {"B", "no", 0.1, 3.0, true}, {"C", "yes", 0.1, 2.0, true}},
     RuleSetModel::kWeightedSum, nullptr, 0.0, "yes", 4.0 / 3.0, {"A", "B", "C"}},
    {"weightedSum with zero weights predicts the first category",
     {{"A", "no", 0.7, 0.0, true}, {"B", "no", 0.6, 0.0, true}}, RuleSetModel::kWeightedSum, nullptr, 0.0, "yes", 0.0, {"A", "B"}},
    {"weightedSum: a tie keeps the category that reached the sum first",
     {{"A", "no", 0.7, 3.0, true}, {"B", "yes", 0.6, 3.0, true}}, RuleSetModel::kWeightedSum, nullptr, 0.0, "no", 1.5, {"A", "B"}},
    {"firstHit skips rules that do not fire", {{"A", "yes", 0.8, 2.0, false}, kB}, RuleSetModel::kFirstHit, nullptr, 0.0, "no", 0.6, {"B"}},
    {"no rule fires: the default", {{"A", "yes", 0.8, 2.0, false}}, RuleSetModel::kWeightedSum, "no", 0.4, "no", 0.4, {}},
    {"no rule fires and no default: the first category, 0", {{"A", "no", 0.8, 2.0, false}}, RuleSetModel::kFirstHit, nullptr, 0.0, "yes", 0.0, {}},
    {"no rules at all: the default", {}, RuleSetModel::kWeightedMax, "no", 0.25, "no", 0.25, {}},
};

class MethodTest : public testing::TestWithParam<MethodCase> {};

// Builds a one-set model from the row, scores a single record with x = 1 and checks prediction,
// confidence and fired ids together, since a method can choose the right category and still report
// the wrong rule's confidence.
TEST_P(MethodTest, PredictsConfidenceAndFiredRules) {
    const MethodCase& c = GetParam();
    // Predicate 0 is true for x = 1 and predicate 1 is false. The loop below picks between them by
    // the row's fires flag, so the order of the two must stay.
    RuleDocument document(kYesNoDictionary, {Simple("x", "greaterThan", "0"), Simple("x", "greaterThan", "5")});
    auto model = MakeModel(document, "T");
    // Without this call the model has no default score, which is a different case from a default
    // naming the first category, even though both predict yes.
    if (c.defaultScore != nullptr) {
        EXPECT_TRUE(model->SetDefaultScore(c.defaultScore, 0));
    }
    model->SetDefaultConfidence(c.defaultConfidence, 0);
    model->SetAllRuleSelectionMethods({c.method}, 0);
    for (const RuleInput& rule : c.rules) {
        ASSERT_TRUE(AddRule(*model, 0, rule.id, rule.score, rule.confidence, rule.weight, document.Predicate(rule.fires ? 0 : 1)));
    }
    CaseRecord record;
    Fill(record, {{"x", "1", true}});
    // Starting from null makes GetScore create the result. The test then owns it and deletes it at
    // the end.
    ScoreResult* result = nullptr;
    EXPECT_TRUE(model->GetScore(&record, result, false).IsOK());
    EXPECT_EQ(PredictionText(result), c.prediction);
    EXPECT_NEAR(result->GetConfidence(), c.confidence, kTolerance);
    EXPECT_EQ(FiredIDs(result), c.fired);
    delete result;
}

// Test names come from the row index, as in case0, because gtest does not accept the spaces and
// punctuation of the descriptive names. Inserting a row therefore renames the tests after it.
INSTANTIATE_TEST_SUITE_P(Methods, MethodTest, testing::ValuesIn(kMethodCases),
                         [](const testing::TestParamInfo<MethodCase>& info) { return "case" + std::to_string(info.index); });

// Two rule sets answering (category, confidence) each, or a decision list of them.
struct TwoModels {
    // Declared before the model so that it is destroyed after it: members go in reverse order, and
    // the model's rules were built from this document's predicates.
    std::unique_ptr<RuleDocument> document;
    std::unique_ptr<RuleSetModel> model;
};

// Each set gets one rule, and both rules share the predicate x > 0. For the default x = 1 both
// fire, so each set answers with exactly the score and confidence passed in, and a test sees only
// how the two answers are combined.
TwoModels MakeTwoModels(const char* first, double firstConfidence, const char* second, double secondConfidence) {
    TwoModels out;
    out.document = std::make_unique<RuleDocument>(kYesNoDictionary, std::vector<std::string>{Simple("x", "greaterThan", "0")});
    out.model = MakeModel(*out.document, "T", 2);
    EXPECT_TRUE(AddRule(*out.model, 0, "r0", first, firstConfidence, 1.0, out.document->Predicate(0)));
    EXPECT_TRUE(AddRule(*out.model, 1, "r1", second, secondConfidence, 1.0, out.document->Predicate(0)));
    return out;
}

// Scores one record holding only x. The result pointer goes by reference, so a null one is filled,
// one from an earlier call is passed in again for reuse, and the caller deletes it in the end.
double ScoreX(RuleSetModel& model, ScoreResult*& result, const char* x = "1") {
    CaseRecord record;
    Fill(record, {{"x", x, true}});
    EXPECT_TRUE(model.GetScore(&record, result, false).IsOK());
    // -99 marks a missing result. It differs from -1, which is a real answer: the confidence of a
    // decision list.
    return result != nullptr ? result->GetConfidence() : -99.0;
}

TEST(RuleSetModels, TwoModelsSumConfidencesPerCategory) {
    // yes 0.9, no 0.3, T = 1.2: yes with 0.9 / 1.2.
    TwoModels two = MakeTwoModels("yes", 0.9, "no", 0.3);
    // The type is not set here, so this pins the default under which the confidences of several
    // sets are summed.
    EXPECT_EQ(two.model->GetModelType(), RuleSetModel::kRuleSetModelType);
    ScoreResult* result = nullptr;
    EXPECT_NEAR(ScoreX(*two.model, result), 0.75, kTolerance);
    EXPECT_EQ(PredictionText(result), "yes");
    EXPECT_EQ(FiredIDs(result), (std::vector<std::string>{"r0", "r1"}));
    delete result;
}

// The set answering no comes first, yet yes wins with 0.5 / 1.0, because a tie between sets goes
// to the lower category index. Inside one set weightedSum differs: there the category that reached
// the sum first is kept.
TEST(RuleSetModels, TwoModelsTieKeepsTheFirstCategory) {
    TwoModels two = MakeTwoModels("no", 0.5, "yes", 0.5);
    ScoreResult* result = nullptr;
    EXPECT_NEAR(ScoreX(*two.model, result), 0.5, kTolerance);
    EXPECT_EQ(PredictionText(result), "yes");
    delete result;
}

// The total is 0, so dividing by it would give NaN. The confidence must stay exactly 0, hence the
// comparison without tolerance, and the prediction falls to category 0 although both sets say no.
TEST(RuleSetModels, TwoModelsWithZeroConfidencesKeepTheTotal) {
    TwoModels two = MakeTwoModels("no", 0.0, "no", 0.0);
    ScoreResult* result = nullptr;
    EXPECT_EQ(ScoreX(*two.model, result), 0.0);
    EXPECT_EQ(PredictionText(result), "yes");
    delete result;
}

// The same answers predict yes with 0.75 in a rule set model. In a decision list the second set's
// no replaces the first set's yes, whatever the confidences, and -1 stands for having no
// confidence.
TEST(RuleSetModels, DecisionListTakesTheLastModelAndNoConfidence) {
    TwoModels two = MakeTwoModels("yes", 0.9, "no", 0.3);
    two.model->SetModelType(RuleSetModel::kDecisionListModelType);
    ScoreResult* result = nullptr;
    EXPECT_EQ(ScoreX(*two.model, result), -1.0);
    EXPECT_EQ(PredictionText(result), "no");
    delete result;
}

TEST(RuleSetModels, CostsChangeTheCombinedChoice) {
    // Totals yes 0.9, no 0.3; C[no][yes] = 0.1: E_yes = 0.3 × 1, E_no = 0.9 × 0.1 = 0.09.
    TwoModels two = MakeTwoModels("yes", 0.9, "no", 0.3);
    // The outer key is the category that would be predicted and the inner key the actual one. A
    // pair that is not listed costs 1, which is why E_yes keeps its full 0.3.
    two.model->SetMisclassificationCost({{"no", {{"yes", 0.1}}}});
    ScoreResult* result = nullptr;
    // The confidence is the chosen category's own share, 0.3 / 1.2 = 0.25, and not its expected
    // cost of 0.09.
    EXPECT_NEAR(ScoreX(*two.model, result), 0.3 / 1.2, kTolerance);
    EXPECT_EQ(PredictionText(result), "no");
    delete result;
}

TEST(RuleSetModels, DecisionListIgnoresCosts) {
    TwoModels two = MakeTwoModels("yes", 0.9, "no", 0.3);
    two.model->SetModelType(RuleSetModel::kDecisionListModelType);
    // With C[yes][no] = 0 the expected costs would be E_yes = 0.3 × 0 = 0 and E_no = 0.9 × 1, so
    // yes would win if costs were applied. Getting no shows that they were not.
    two.model->SetMisclassificationCost({{"yes", {{"no", 0.0}}}});
    ScoreResult* result = nullptr;
    ScoreX(*two.model, result);
    EXPECT_EQ(PredictionText(result), "no");
    delete result;
}

// The cost example: weight sums yes 2 and no 3 from two fired rules, C[yes][no] = 0.1; E_yes =
// 3 × 0.1 = 0.3, E_no = 2 × 1 = 2: yes with 2 / 2.
TEST(RuleSetCosts, WeightedSumChoosesTheLeastExpectedCost) {
    RuleDocument document(kYesNoDictionary, {Simple("x", "greaterThan", "0")});
    auto model = MakeModel(document, "T");
    model->SetAllRuleSelectionMethods({RuleSetModel::kWeightedSum}, 0);
    ASSERT_TRUE(AddRule(*model, 0, "A", "yes", 0.5, 2.0, document.Predicate(0)));
    ASSERT_TRUE(AddRule(*model, 0, "B", "no", 0.5, 3.0, document.Predicate(0)));
    ScoreResult* result = nullptr;
    // Before any costs are set, the larger sum wins: no with 3 / 2 fired rules.
    EXPECT_NEAR(ScoreX(*model, result), 1.5, kTolerance);
    EXPECT_EQ(PredictionText(result), "no");
    // Costs set after a record has been scored take effect on the next call, with the same model
    // and the same result object.
    model->SetMisclassificationCost({{"yes", {{"no", 0.1}}}});
    EXPECT_NEAR(ScoreX(*model, result), 1.0, kTolerance);
    EXPECT_EQ(PredictionText(result), "yes");
    delete result;
}

TEST(RuleSetCosts, FirstSmallestExpectedCostWinsAndMatrixMustMatch) {
    RuleDocument document(kYesNoDictionary, {});
    auto model = MakeModel(document, "T");
    // Both values are passed by reference and overwritten on success. They start at something
    // other than the expected 0 and 1.0, so the checks below notice a call that changes nothing.
    int category = 1;
    double confidence = 0.5;
    // No costs have been set yet, so there is no matrix and the call refuses.
    EXPECT_FALSE(model->ComputeXMiscClassCost({1.0, 1.0}, category, confidence));
    // An empty map still creates a matrix, in which each wrong choice costs 1. This is a different
    // state from never having set costs.
    model->SetMisclassificationCost({});
    // Equal costs: E_yes = E_no = 1: yes (the lower index) replaces no.
    EXPECT_TRUE(model->ComputeXMiscClassCost({1.0, 1.0}, category, confidence));
    EXPECT_EQ(category, 0);
    // The confidence is taken from the sums passed in, at the index of the chosen category.
    EXPECT_EQ(confidence, 1.0);
    // One sum against two categories: a vector whose size does not match the matrix is refused.
    EXPECT_FALSE(model->ComputeXMiscClassCost({1.0}, category, confidence));
}

TEST(RuleSetCosts, NumericCategoriesAreKeyedByTheCategoryKey) {
    // 1000001 and 1000002 share a six-digit text; the category key keeps them apart.
    RuleDocument document(kNumericTargetDictionary, {Simple("x", "greaterThan", "0")});
    auto model = MakeModel(document, "N");
    model->SetAllRuleSelectionMethods({RuleSetModel::kWeightedSum}, 0);
    ASSERT_TRUE(AddRule(*model, 0, "A", "1000001", 0.5, 2.0, document.Predicate(0)));
    ASSERT_TRUE(AddRule(*model, 0, "B", "1000002", 0.5, 3.0, document.Predicate(0)));
    // E_1 = 3 × C[1][2] = 0.3; E_2 = 2; E_3 = 5.
    model->SetMisclassificationCost({{"1000001", {{"1000002", 0.1}}}});
    ScoreResult* result = nullptr;
    // Category 1000001 wins with its own weight sum over the fired rules, 2 / 2 = 1. If the two
    // keys fell together, the cost of 0.1 could not be tied to the right pair.
    EXPECT_NEAR(ScoreX(*model, result), 1.0, kTolerance);
    ASSERT_NE(result->GetPrediction(), nullptr);
    EXPECT_EQ(result->GetPrediction()->GetDouble(), 1000001.0);
    delete result;
}

// A string target matches by text, a numeric one by value, so "1.000003e6" finds 1000003 at index
// 2. A text that matches nothing gives -1.
TEST(RuleSetCategories, ScoreTextsMapByEncoderOrNumber) {
    RuleDocument strings(kYesNoDictionary, {});
    auto byText = MakeModel(strings, "T");
    EXPECT_EQ(byText->CategoryIndexOf("yes"), 0);
    EXPECT_EQ(byText->CategoryIndexOf("no"), 1);
    EXPECT_EQ(byText->CategoryIndexOf("maybe"), -1);
    EXPECT_EQ(byText->CategoryIndexOf(""), -1);
    RuleDocument numbers(kNumericTargetDictionary, {});
    auto byNumber = MakeModel(numbers, "N");
    EXPECT_EQ(byNumber->CategoryIndexOf("1000002"), 1);
    EXPECT_EQ(byNumber->CategoryIndexOf("1.000003e6"), 2);
    EXPECT_EQ(byNumber->CategoryIndexOf("1000004"), -1);
    EXPECT_EQ(byNumber->CategoryIndexOf("abc"), -1);
}

// A rule or default score that is no category: for a numeric target it counts for category 0
// (a default that is no category leaves the index set before); a string target's text is
// refused. Rule "A" fires for x = 1 (x > 0); x = -1 takes the default.
TEST(RuleSetCategories, NumbersThatAreNoCategoryCountForCategoryZero) {
    RuleDocument document(kNumericTargetDictionary, {Simple("x", "greaterThan", "0")});
    auto model = MakeModel(document, "N");
    EXPECT_TRUE(model->SetDefaultScore("1000003", 0));
    // The call succeeds and stores the text "7", but 7 is no category, so the index stays at 2
    // from the call before. That is why x = -1 below still predicts 1000003.
    EXPECT_TRUE(model->SetDefaultScore("7", 0));
    EXPECT_EQ(model->GetDefaultScore().at(0), "7");
    model->SetDefaultConfidence(0.25, 0);
    ASSERT_TRUE(AddRule(*model, 0, "A", "7", 0.5, 1.0, document.Predicate(0)));
    // The rule is kept despite its score. When it fires it counts for index 0, so x = 1 predicts
    // 1000001 with the rule's own confidence of 0.5.
    ASSERT_EQ(model->GetRuleSet(0)->rules.size(), 1u);
    const struct {
        const char* x;
        double prediction;
        double confidence;
    } cases[] = {{"1", 1000001.0, 0.5}, {"-1", 1000003.0, 0.25}};
    for (const auto& c : cases) {
        ScoreResult* result = nullptr;
        EXPECT_NEAR(ScoreX(*model, result, c.x), c.confidence, kTolerance) << c.x;
        ASSERT_NE(result->GetPrediction(), nullptr);
        EXPECT_EQ(result->GetPrediction()->GetDouble(), c.prediction) << c.x;
        delete result;
    }
}

TEST(RuleSetCategories, TextsThatAreNoCategoryOfAStringTargetAreRefused) {
    RuleDocument document(kYesNoDictionary, {Simple("x", "greaterThan", "0")});
    auto model = MakeModel(document, "T");
    EXPECT_FALSE(model->SetDefaultScore("maybe", 0));
    // The text is stored even though the call returned false; only the category index is left
    // alone.
    EXPECT_EQ(model->GetDefaultScore().at(0), "maybe");
    EXPECT_FALSE(AddRule(*model, 0, "A", "maybe", 0.5, 1.0, document.Predicate(0)));
    // A refused rule leaves no trace in the set, so for x = 1 nothing can fire and the default
    // decides.
    EXPECT_TRUE(model->GetRuleSet(0)->rules.empty());
    // The default keeps category 0.
    ScoreResult* result = nullptr;
    ScoreX(*model, result);
    EXPECT_EQ(PredictionText(result), "yes");
    delete result;
}

TEST(RuleSetCategories, TargetWithoutCategoriesIsRefusedAndScoresNothing) {
    RuleDocument document("<DataDictionary><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
                          "<DataField name=\"T\" optype=\"categorical\" dataType=\"string\"/></DataDictionary>",
                          {Simple("x", "greaterThan", "0")});
    // The model is put together by hand because setting it up is expected to fail, first for lack
    // of a target and then because the target has no categories.
    RuleSetModel model;
    model.SetScoreDictionary(document.ReleaseData());
    model.SetNumberOfModels(1);
    EXPECT_FALSE(model.SetUp()); // no target yet
    ASSERT_TRUE(model.SetVarRole("T", ScoreModel::kRoleTarget));
    EXPECT_FALSE(model.SetUp());
    EXPECT_FALSE(AddRule(model, 0, "A", "a", 0.5, 1.0, document.Predicate(0)));
    CaseRecord record;
    Fill(record, {{"x", "1", true}});
    ScoreResult* result = nullptr;
    const AkScore::AkStatus status = model.GetScore(&record, result, false);
    EXPECT_TRUE(status.IsError());
    // The specific code matters: the record is valid, and what fails is that there is no category
    // to predict.
    EXPECT_EQ(status.GetErrorCode(), ScoreStatus::kNoPredictedCategory);
    EXPECT_EQ(PredictionText(result), "null");
    delete result;
}

TEST(RuleSetModelSetUp, OnlyTheFirstPositiveModelCountCounts) {
    RuleSetModel model;
    model.SetNumberOfModels(0);
    EXPECT_EQ(model.GetNumbOfModels(), 0);
    model.SetNumberOfModels(2);
    // The count is fixed by the first positive call. The 0 before it did not use up that chance,
    // and this 5 is ignored.
    model.SetNumberOfModels(5);
    EXPECT_EQ(model.GetNumbOfModels(), 2);
    // -1 marks a count that has not been given, which keeps it apart from a real count of 0.
    EXPECT_EQ(model.GetRecordCount(), (std::vector<double>{-1.0, -1.0}));
    EXPECT_EQ(model.GetnbCorrect(), (std::vector<double>{-1.0, -1.0}));
    EXPECT_EQ(model.GetDefaultConfidence(), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(model.GetRuleSelectionMethodUsedInModel(1), RuleSetModel::kFirstHit);
    // Index 2 is one past the last model, and -1 is the answer for a model that does not exist.
    EXPECT_EQ(model.GetRuleSelectionMethodUsedInModel(2), -1);
    model.SetRecordCount(12.5, 1);
    model.SetRecordCount(3.0, 2); // no such model
    EXPECT_EQ(model.GetRecordCount(), (std::vector<double>{-1.0, 12.5}));
    // Only the first method of the list is used for the model, so model 1 gets weightedMax. The
    // empty list on the next line leaves model 0 at firstHit.
    model.SetAllRuleSelectionMethods({RuleSetModel::kWeightedMax, RuleSetModel::kFirstHit}, 1);
    model.SetAllRuleSelectionMethods({}, 0);
    EXPECT_EQ(model.GetRuleSelectionMethodUsed(), (std::vector<RuleSetModel::RuleSetMethod>{RuleSetModel::kFirstHit, RuleSetModel::kWeightedMax}));
    // This list holds one method per model, starting at model 0. It is shorter than the model
    // count, and model 1 goes back from weightedMax to firstHit instead of keeping its method.
    model.SetRuleSelectionMethodToUse({RuleSetModel::kWeightedSum});
    EXPECT_EQ(model.GetRuleSelectionMethodUsedInModel(0), RuleSetModel::kWeightedSum);
    EXPECT_EQ(model.GetRuleSelectionMethodUsedInModel(1), RuleSetModel::kFirstHit);
    model.SetPredictorNameForModel(1, {"x", "y"});
    EXPECT_TRUE(model.IsPredictorInModel("y", 1));
    EXPECT_FALSE(model.IsPredictorInModel("y", 0));
    // Reading by an index out of range gives an empty list here, and an empty name for the target
    // below, instead of failing.
    EXPECT_TRUE(model.GetPredictorNameFromModel(7).empty());
    model.SetTargetVarNameForModel(1, "T");
    EXPECT_EQ(model.GetTargetNameFromModel(1), "T");
    EXPECT_EQ(model.GetTargetNameFromModel(-1), "");
}

TEST(RuleSetModelSetUp, SimpleRulesAreFoundByIdAcrossModels) {
    RuleSetModel model;
    model.SetNumberOfModels(2);
    auto* first = new SimpleRule("r");
    auto* second = new SimpleRule("r");
    auto* other = new SimpleRule("s");
    // The rule for model 1 is added before the one for model 0, so the lookup of "r" below shows
    // that models are searched by index and not in the order of adding.
    EXPECT_TRUE(model.AddSimpleRule(second, 1));
    EXPECT_TRUE(model.AddSimpleRule(first, 0));
    EXPECT_TRUE(model.AddSimpleRule(other, 1));
    // This rule lives on the stack, unlike the three above, because the model must not take
    // ownership of a rule it refuses.
    SimpleRule outside("t");
    EXPECT_FALSE(model.AddSimpleRule(&outside, 2));
    EXPECT_EQ(model.GetSimpleRule("r"), first);
    EXPECT_EQ(model.GetSimpleRule("s"), other);
    EXPECT_EQ(model.GetSimpleRule("t"), nullptr);
}

TEST(RuleSetModelScoring, NullRecordIsAnErrorAndLeavesTheResult) {
    RuleDocument document(kYesNoDictionary, {});
    auto model = MakeModel(document, "T");
    // The result is on the stack, so the failing call must neither delete nor replace it. The
    // confidence of 0.5 is a mark that shows whether its content was touched.
    RuleSetResult kept(nullptr);
    kept.SetConfidence(0.5);
    ScoreResult* result = &kept;
    const AkScore::AkStatus status = model->GetScore(nullptr, result, false);
    EXPECT_TRUE(status.IsError());
    EXPECT_EQ(status.GetErrorCode(), ScoreStatus::kInvalidRecord);
    EXPECT_EQ(result, &kept);
    EXPECT_EQ(kept.GetConfidence(), 0.5);
}

// A classification result of another kind, which the model replaces.
class OtherResult : public ScoreClsResult {
public:
    void SetPrediction(ScoreValue*) override {}
    ScoreValue* GetPrediction() const override { return nullptr; }
    const ScoreDictVar* GetTarget() const override { return nullptr; }
    void SetConfidence(double) override {}
    double GetConfidence() const override { return 0.0; }
    // Reports a type other than RT_RULE_SET, which is how a result of another kind can be told
    // apart from the model's own.
    int GetScoreResultType() const override { return RT_TREE_CLS; }
    bool AddValuePercent(ScoreValue*, double) override { return true; }
    double GetPercent(const ScoreValue*) const override { return -1.0; }
    const std::vector<ValuePercent>& GetAllValuePercent() const override { return fPairs; }

private:
    // Stays empty; it exists because GetAllValuePercent returns a reference and needs an object
    // that outlives the call.
    std::vector<ValuePercent> fPairs;
};

TEST(RuleSetModelScoring, ResultIsReusedOrReplaced) {
    RuleDocument document(kYesNoDictionary, {Simple("x", "greaterThan", "0"), Simple("x", "greaterThan", "5")});
    auto model = MakeModel(document, "T");
    // weightedSum walks all the rules, so the fired list can hold both. firstHit would stop at
    // "low" and leave nothing to shrink on the next record.
    model->SetAllRuleSelectionMethods({RuleSetModel::kWeightedSum}, 0);
    ASSERT_TRUE(AddRule(*model, 0, "low", "yes", 0.5, 1.0, document.Predicate(0)));
    ASSERT_TRUE(AddRule(*model, 0, "high", "no", 0.5, 3.0, document.Predicate(1)));
    ScoreResult* result = new OtherResult(); // deleted by the model (LeakSanitizer checks)
    ScoreX(*model, result, "9");
    // Must be a fatal check, since the casts to RuleSetResult below are valid only for this type.
    ASSERT_EQ(result->GetScoreResultType(), ScoreResult::RT_RULE_SET);
    EXPECT_EQ(result->GetTarget(), model->GetTargetVar());
    EXPECT_EQ(FiredIDs(result), (std::vector<std::string>{"low", "high"}));
    EXPECT_EQ(static_cast<RuleSetResult*>(result)->GetFirstRuleID(), "low");
    ScoreResult* const first = result;
    ScoreX(*model, result, "1");
    EXPECT_EQ(result, first);
    EXPECT_EQ(FiredIDs(result), (std::vector<std::string>{"low"}));
    // Nothing fires for x = -1, so both the fired list and the first rule id must be emptied;
    // otherwise the reused result would still show the rule of the record before.
    ScoreX(*model, result, "-1");
    EXPECT_EQ(FiredIDs(result), (std::vector<std::string>{}));
    EXPECT_EQ(static_cast<RuleSetResult*>(result)->GetFirstRuleID(), "");
    // The prediction is the model's own category value, not a copy.
    EXPECT_EQ(result->GetPrediction(), model->GetTargetCategories().at(0));
    delete result;
}

TEST(RuleSetModelScoring, VarsOfRole) {
    RuleDocument document(kYesNoDictionary, {Simple("x", "greaterThan", "0")});
    auto model = MakeModel(document, "T");
    ASSERT_TRUE(AddRule(*model, 0, "A", "yes", 0.5, 1.0, document.Predicate(0)));
    // Each call returns a new dictionary that the caller owns, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<ScoreDictionary> targets(model->GetVarsOfRole(ScoreModel::kRoleTarget));
    ASSERT_NE(targets, nullptr);
    EXPECT_EQ(targets->GetVarNames(), std::vector<std::string>{"T"});
    // The entry is a separate variable object and not the model's own target, so deleting the
    // returned dictionary leaves the model intact.
    EXPECT_NE(targets->GetVar("T"), model->GetTargetVar());
    std::unique_ptr<ScoreDictionary> predictors(model->GetVarsOfRole(ScoreModel::kRolePredictor));
    ASSERT_NE(predictors, nullptr);
    EXPECT_EQ(predictors->GetVarNames(), std::vector<std::string>{"x"});
    // A role that no variable has gives null and not an empty dictionary, so callers must check
    // before use. A model without any dictionary answers the same way.
    EXPECT_EQ(model->GetVarsOfRole(ScoreModel::kRoleFactor), nullptr);
    RuleSetModel empty;
    EXPECT_EQ(empty.GetVarsOfRole(ScoreModel::kRoleTarget), nullptr);
}

}  // namespace rule_set_scoring_test
