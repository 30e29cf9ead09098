// The predicate walk on the hand-built surrogate tree (SurrogateTree.h): every missing-value
// strategy and no-true-child strategy with the worked values, then costs, empty leaves,
// Output fields and the handling of the caller's result object.
#include "SurrogateTree.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/ResultVar.h"
#include "pmmlcore/TruePredicate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace predicate_walk_test {

using namespace AkVelmoraScore_820;
using namespace treetest;

using Strategy = SkTreePMMLModel::MissingValueStrategy;
using NoTrueChild = SkTreePMMLModel::NoTrueChildStrategy;

constexpr double kSysmis = NumericValue::gSysmisValue;
// Confidences are products of a few factors: a few ulps.
constexpr double kTolerance = 1e-15;

struct WalkCase {
    const char* name;
    Strategy strategy;
    NoTrueChild noTrueChild;
    double penalty;
    Inputs in;
    long status; // 0 OK
    const char* prediction;
    double confidence;
    const char* node;
    std::vector<Share> pairs;
};

const double kLeaf1 = 25.0 / 32.0;
const double kInner = 43.0 / 72.0;
const double kLeaf4 = 19.0 / 32.0;
const double kRoot = 53.0 / 102.0;

const WalkCase kCases[] = {
    // Every level decided by a predicate of its own: the leaf's confidence unchanged.
    {"decided", SkTreePMMLModel::kNoStrategy, SkTreePMMLModel::kMissingValueAnswer, 1.0, {"2", "1", "a"}, 0, "B", kLeaf1,
     "1", {{"A", 0.2}, {"B", 0.8}}},
    // x blank: the root's second child holds through its surrogate y > 3 (one 0.9); c blank:
    // the default child "4" (one penalty 0.8).
    {"surrogate then default child", SkTreePMMLModel::kDefaultChild, SkTreePMMLModel::kMissingValueAnswer, 0.8,
     {"", "5", ""}, 0, "B", kLeaf4 * 0.9 * 0.8, "4", {{"A", 0.4}, {"B", 0.6}}},
    // Both of the root's children unknown: its default child "2", then c = b decides.
    {"default child at the root", SkTreePMMLModel::kDefaultChild, SkTreePMMLModel::kMissingValueAnswer, 0.8,
     {"", "", "b"}, 0, "B", kLeaf4 * 0.8, "4", {{"A", 0.4}, {"B", 0.6}}},
    {"last prediction", SkTreePMMLModel::kLastPrediction, SkTreePMMLModel::kMissingValueAnswer, 0.8, {"", "5", ""}, 0, "A",
     kInner * 0.9, "2", {{"A", 0.6}, {"B", 0.4}}},
    {"null prediction", SkTreePMMLModel::kNullPrediction, SkTreePMMLModel::kMissingValueAnswer, 1.0, {"", "5", ""},
     90027, "null", -1.0, "-1", {}},
    // 0.3 × (0.2, 0.8) + 0.7 × (0.6, 0.4) = (0.48, 0.52).
    {"weighted confidence", SkTreePMMLModel::kWeightedConfidence, SkTreePMMLModel::kMissingValueAnswer, 1.0,
     {"", "", ""}, 0, "B", 0.52, "-1", {{"A", 0.48}, {"B", 0.52}}},
    // Leaf "1" (A 6, B 24) and, through c = a, leaf "3" (A 30, B 10): A 36, B 34 of 70.
    {"aggregate nodes", SkTreePMMLModel::kAggregateNodes, SkTreePMMLModel::kMissingValueAnswer, 1.0, {"", "", "a"}, 0,
     "A", 36.0 / 70.0, "-1", {{"A", 36.0 / 70.0}, {"B", 34.0 / 70.0}}},
    // The same with c blank: leaves "1", "3" and "4": A 48, B 52.
    {"aggregate nodes, all leaves", SkTreePMMLModel::kAggregateNodes, SkTreePMMLModel::kMissingValueAnswer, 1.0,
     {"", "", ""}, 0, "B", 0.52, "-1", {{"A", 0.48}, {"B", 0.52}}},
    // No attribute: the target's priors, node "-1".
    {"missing-value answer", SkTreePMMLModel::kNoStrategy, SkTreePMMLModel::kMissingValueAnswer, 1.0, {"", "", ""}, 0,
     "B", 0.55, "-1", {{"A", 0.45}, {"B", 0.55}}},
    {"return last prediction", SkTreePMMLModel::kNoStrategy, SkTreePMMLModel::kReturnLastPrediction, 1.0, {"", "", ""},
     0, "B", kRoot, "0", {{"A", 0.48}, {"B", 0.52}}},
    {"return null prediction", SkTreePMMLModel::kNoStrategy, SkTreePMMLModel::kReturnNullPrediction, 1.0,
     {"", "", ""}, 90027, "null", -1.0, "-1", {}},
};

// The walk's answer to the inputs against the case's worked one.
void ExpectWalk(const WalkCase& walk, const Inputs& in) {
    SurrogateTree tree = MakeSurrogateTree();
    tree.model->SetMissingValueStrategy(walk.strategy);
    tree.model->SetNoTrueChildStrategy(walk.noTrueChild);
    tree.model->SetMissingValuePenalty(walk.penalty);
    CaseRecord record;
    Fill(record, in);
    ScoreResult* result = nullptr;
    const AkScore::AkStatus status = tree.model->GetScore(&record, result, false);
    std::unique_ptr<ScoreResult> owned(result);
    EXPECT_EQ(status.IsOK() ? 0 : status.GetErrorCode(), walk.status);
    const auto* answer = dynamic_cast<const TreeClsResult*>(result);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(PredictionText(answer), walk.prediction);
    if (walk.status == 0) {
        EXPECT_NEAR(answer->GetConfidence(), walk.confidence, kTolerance);
    }
    EXPECT_EQ(answer->GetNodeID(), walk.node);
    ASSERT_EQ(answer->GetAllValuePercent().size(), walk.pairs.size());
    for (size_t k = 0; k < walk.pairs.size(); ++k) {
        EXPECT_EQ(answer->GetAllValuePercent()[k].first->GetString(), walk.pairs[k].first);
        EXPECT_NEAR(answer->GetAllValuePercent()[k].second, walk.pairs[k].second, kTolerance);
    }
}

TEST(PredicateWalk, StrategiesWithTheirWorkedValues) {
    for (const WalkCase& walk : kCases) {
        SCOPED_TRACE(walk.name);
        ExpectWalk(walk, walk.in);
    }
}

// A NaN in x or y holds no number: every strategy answers it as the missing value, through the
// surrogates and the default children alike.
TEST(PredicateWalk, StrategiesAnswerNaNAsTheMissingValue) {
    for (const WalkCase& walk : kCases) {
        Inputs in = walk.in;
        if (*in.x == '\0') in.x = "nan";
        if (*in.y == '\0') in.y = "nan";
        if (in.x == walk.in.x && in.y == walk.in.y) continue;
        SCOPED_TRACE(walk.name);
        ExpectWalk(walk, in);
    }
}

// A record whose surrogate decides under "and" as well: a child answering 0 wins over an
// earlier child answering 3.
TEST(PredicateWalk, ATrueChildWinsOverAnEarlierSurrogate) {
    TreeDocument document(kSurrogateDictionary,
                          {Compound("surrogate", {Simple("x", "lessOrEqual", "5"), Simple("y", "lessOrEqual", "3")}),
                           Simple("y", "lessOrEqual", "3")});
    auto model = MakeModel(document, "T", {"x", "y"});
    model->SetRoot(Node(ClsStats("0", "A", {{"A", 0.5}, {"B", 0.5}}, 10),
                        {{document.Predicate(0), Node(ClsStats("1", "A", {{"A", 1.0}, {"B", 0.0}}, 4))},
                         {document.Predicate(1), Node(ClsStats("2", "B", {{"A", 0.0}, {"B", 1.0}}, 6))}}));
    CaseRecord record;
    Fill(record, {"", "1", ""});
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    std::unique_ptr<ScoreResult> owned(result);
    EXPECT_EQ(NodeIDOf(result), "2");
    EXPECT_DOUBLE_EQ(result->GetConfidence(), 7.0 / 8.0); // no surrogate step
}

// Deeper surrogates: the first members of both children are false, so the chains are tried
// from their second member on.
TEST(PredicateWalk, DeeperSurrogatesDecideByDepth) {
    TreeDocument document(kSurrogateDictionary,
                          {Compound("surrogate", {Simple("c", "equal", "c"), Simple("x", "lessOrEqual", "5")}),
                           Compound("surrogate", {Simple("c", "equal", "c"), Simple("x", "greaterThan", "5")})});
    auto model = MakeModel(document, "T", {"x", "c"});
    model->SetRoot(Node(ClsStats("0", "A", {{"A", 0.5}, {"B", 0.5}}, 10),
                        {{document.Predicate(0), Node(ClsStats("1", "A", {{"A", 1.0}, {"B", 0.0}}, 4))},
                         {document.Predicate(1), Node(ClsStats("2", "B", {{"A", 0.0}, {"B", 1.0}}, 6))}}));
    CaseRecord record;
    Fill(record, {"9", "", "a"});
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    std::unique_ptr<ScoreResult> owned(result);
    EXPECT_EQ(NodeIDOf(result), "2");
    EXPECT_DOUBLE_EQ(result->GetConfidence(), 7.0 / 8.0 * 0.9);
}

// A one-leaf tree under a True predicate.
SurrogateTree OneLeaf(TreeClsNodeStats* leaf) {
    SurrogateTree tree;
    tree.document = std::make_unique<TreeDocument>(kSurrogateDictionary, std::vector<std::string>{});
    tree.model = MakeModel(*tree.document, "T", {"x"});
    leaf->SetTargetVar(tree.model->GetDictionary()->GetVar("T"));
    tree.model->SetRoot(Node(ClsStats("0", "A", {{"A", 0.5}, {"B", 0.5}}, 8), {{new TruePredicate(), Node(leaf)}}));
    return tree;
}

TEST(PredicateWalk, AnEmptyLeafHasNoConfidenceAndEveryCategoryAMissingPercent) {
    auto* empty = new TreeClsNodeStats();
    empty->SetNodeID("1");
    empty->SetPrediction(new StringValue("A"));
    empty->SetTotalRecord(0.0);
    empty->SetConfidence(0.0);
    SurrogateTree tree = OneLeaf(empty);
    CaseRecord record;
    Fill(record, {"1", "1", "a"});
    ScoreResult* result = nullptr;
    ASSERT_TRUE(tree.model->GetScore(&record, result, false).IsOK());
    std::unique_ptr<ScoreResult> owned(result);
    EXPECT_EQ(result->GetConfidence(), kSysmis);
    EXPECT_EQ(PredictionText(result), "A");
    const auto& pairs = static_cast<const TreeClsResult*>(result)->GetAllValuePercent();
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first->GetString(), "A");
    EXPECT_EQ(pairs[0].second, kSysmis);
    EXPECT_EQ(pairs[1].first->GetString(), "B");
    EXPECT_EQ(pairs[1].second, kSysmis);
}

// Per-category confidences 0.6 and 0.4 (8 records, 5 and 3) under costs 0 5 / 1 0 (row =
// prediction): expected costs 2.0 and 0.6, so B is predicted although the leaf predicts A;
// the confidence stays the leaf's.
TEST(PredicateWalk, CostsChooseTheCheapestCategory) {
    SurrogateTree tree = OneLeaf(ClsStats("1", "A", {{"A", 0.625}, {"B", 0.375}}, 8));
    tree.model->SetMisclassificationCost({{"A", {{"B", 5.0}}}, {"B", {{"A", 1.0}}}});
    EXPECT_EQ(tree.model->ComputeMisclassificationScore({0.6, 0.4}), 1);
    CaseRecord record;
    Fill(record, {"1", "1", "a"});
    ScoreResult* result = nullptr;
    ASSERT_TRUE(tree.model->GetScore(&record, result, false).IsOK());
    std::unique_ptr<ScoreResult> owned(result);
    EXPECT_EQ(PredictionText(result), "B");
    EXPECT_DOUBLE_EQ(result->GetConfidence(), 0.6);
    EXPECT_EQ(NodeIDOf(result), "1");
}

// Costs that are not numbers leave no cheapest category: no prediction (90027) instead of an
// index outside the categories.
TEST(PredicateWalk, CostsWithoutACheapestCategoryGiveNoPrediction) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    SurrogateTree tree = OneLeaf(ClsStats("1", "A", {{"A", 0.625}, {"B", 0.375}}, 8));
    tree.model->SetMisclassificationCost({{"A", {{"B", nan}}}, {"B", {{"A", nan}}}});
    EXPECT_EQ(tree.model->ComputeMisclassificationScore({0.6, 0.4}), -1);
    EXPECT_EQ(tree.model->ComputeMisclassificationScore({0.6}), -1); // fewer probabilities than categories
    CaseRecord record;
    Fill(record, {"1", "1", "a"});
    ScoreResult* result = nullptr;
    const AkScore::AkStatus status = tree.model->GetScore(&record, result, false);
    std::unique_ptr<ScoreResult> owned(result);
    EXPECT_EQ(status.GetErrorCode(), 90027);
    EXPECT_EQ(result->GetPrediction(), nullptr);
    EXPECT_EQ(NodeIDOf(result), "-1");
}

ResultVar* Output(const std::string& name, ScoreResultField::ResultFeature feature, ScoreValue* own = nullptr) {
    auto* field = new ResultVar(name, ScoreDictVar::kNUMERIC_VAR);
    field->SetFeature(feature);
    if (own != nullptr) field->SetDefValue(own);
    return field;
}

TEST(PredicateWalk, OutputFieldsAfterANodesOwnAnswerOnly) {
    SurrogateTree tree = MakeSurrogateTree();
    auto* outputs = new BaseDictionary();
    outputs->AddVar("P", Output("P", ScoreResultField::RF_PREDICTED_VALUE));
    outputs->AddVar("D", Output("D", ScoreResultField::RF_PREDICTED_DISPLAY_VALUE));
    outputs->AddVar("DA", Output("DA", ScoreResultField::RF_PREDICTED_DISPLAY_VALUE, new StringValue("shown")));
    outputs->AddVar("PA", Output("PA", ScoreResultField::RF_PROBABILITY, new StringValue("A")));
    outputs->AddVar("PP", Output("PP", ScoreResultField::RF_PROBABILITY));
    outputs->AddVar("SE", Output("SE", ScoreResultField::RF_STANDARD_ERROR));
    outputs->AddVar("SD", Output("SD", ScoreResultField::RF_STANDARD_DEVIATION));
    outputs->AddVar("R", Output("R", ScoreResultField::RF_RESIDUAL));
    tree.model->SetResultScoreDictionary(outputs);
    tree.model->SetMissingValueStrategy(SkTreePMMLModel::kWeightedConfidence);

    CaseRecord record;
    Fill(record, {"2", "1", "a"});
    ScoreResult* result = nullptr;
    ASSERT_TRUE(tree.model->GetScore(&record, result, false).IsOK());
    std::unique_ptr<ScoreResult> owned(result);
    const auto* fields = dynamic_cast<const TreeClsResult*>(result);
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->GetResultFields(), (std::vector<std::string>{"D", "DA", "P", "PA", "PP", "SD", "SE"}));
    EXPECT_EQ(fields->GetResultValue("P")->GetString(), "B");
    EXPECT_EQ(fields->GetResultValue("D")->GetString(), "");
    EXPECT_EQ(fields->GetResultValue("DA")->GetString(), "shown");
    EXPECT_DOUBLE_EQ(fields->GetResultValue("PA")->GetDouble(), 0.2);
    EXPECT_DOUBLE_EQ(fields->GetResultValue("PP")->GetDouble(), 0.8);
    EXPECT_DOUBLE_EQ(fields->GetResultValue("SE")->GetDouble(), kLeaf1);
    EXPECT_DOUBLE_EQ(fields->GetResultValue("SD")->GetDouble(), -1.0);

    // A weighted-confidence answer sets none: the values of the first record stay.
    Fill(record, {"", "", "b"});
    ASSERT_TRUE(tree.model->GetScore(&record, result, false).IsOK());
    EXPECT_EQ(NodeIDOf(result), "-1");
    EXPECT_EQ(fields->GetResultValue("P")->GetString(), "B");
    EXPECT_DOUBLE_EQ(fields->GetResultValue("SE")->GetDouble(), kLeaf1);
    // A fresh result after a null answer holds no Output field.
    tree.model->SetMissingValueStrategy(SkTreePMMLModel::kNullPrediction);
    ScoreResult* fresh = nullptr;
    EXPECT_EQ(tree.model->GetScore(&record, fresh, false).GetErrorCode(), 90027);
    std::unique_ptr<ScoreResult> ownedFresh(fresh);
    EXPECT_EQ(dynamic_cast<const TreeClsResult*>(fresh)->GetResultSize(), 0);
}

TEST(PredicateWalk, ResultsAreReusedOrReplacedByKind) {
    SurrogateTree tree = MakeSurrogateTree();
    CaseRecord record;
    Fill(record, {"2", "1", "a"});
    ScoreResult* result = new TreeRegResult(nullptr); // the wrong kind: deleted and replaced
    ASSERT_TRUE(tree.model->GetScore(&record, result, false).IsOK());
    ASSERT_NE(dynamic_cast<TreeClsResult*>(result), nullptr);
    ScoreResult* first = result;
    Fill(record, {"9", "9", "b"});
    ASSERT_TRUE(tree.model->GetScore(&record, result, false).IsOK());
    EXPECT_EQ(result, first);
    EXPECT_EQ(NodeIDOf(result), "4");
    EXPECT_EQ(static_cast<TreeClsResult*>(result)->GetAllValuePercent().size(), 2u); // not accumulated

    // No record: 90029 and the result untouched.
    EXPECT_EQ(tree.model->GetScore(nullptr, result, false).GetErrorCode(), 90029);
    EXPECT_EQ(result, first);
    EXPECT_EQ(NodeIDOf(result), "4");
    delete result;
}

TEST(PredicateWalk, AbsentFieldsAreMissing) {
    SurrogateTree tree = MakeSurrogateTree();
    tree.model->SetMissingValueStrategy(SkTreePMMLModel::kDefaultChild);
    tree.model->SetMissingValuePenalty(0.8);
    CaseRecord record; // only y
    record.Add("y", new NumericValue(5.0));
    ScoreResult* result = nullptr;
    ASSERT_TRUE(tree.model->GetScore(&record, result, false).IsOK());
    std::unique_ptr<ScoreResult> owned(result);
    EXPECT_EQ(NodeIDOf(result), "4");
    EXPECT_NEAR(result->GetConfidence(), kLeaf4 * 0.9 * 0.8, kTolerance);
}

}  // namespace predicate_walk_test
