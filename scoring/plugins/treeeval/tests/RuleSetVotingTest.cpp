// Rule sets (first firing rule and voting; rules firing as their predicates say, notEqual and
// "or" across fields included), voting of several trees, and the C5 distribution.
#include "SurrogateTree.h"

#include "pmmlcore/FalsePredicate.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/ScaleSplit.h"
#include "pmmlcore/TruePredicate.h"

#include <gtest/gtest.h>

namespace rule_set_voting_test {

using namespace AkVelmoraScore_820;
using namespace treetest;

constexpr double kTolerance = 1e-15;

// Rules over the surrogate tree's fields: "r1" y > 3 → A 0.7; "r2" x > 5 → B 0.9;
// "r3" c notEqual a → A 0.6; "r4" x <= 0 or c equal b → B 0.8. The root predicts B.
SurrogateTree MakeRuleSet(SkTreePMMLModel::RuleSetMode mode) {
    SurrogateTree rules;
    rules.document = std::make_unique<TreeDocument>(
        kSurrogateDictionary, std::vector<std::string>{Simple("y", "greaterThan", "3"), Simple("x", "greaterThan", "5"),
                                                       Simple("c", "notEqual", "a"),
                                                       Compound("or", {Simple("x", "lessOrEqual", "0"), Simple("c", "equal", "b")})});
    TreeDocument& document = *rules.document;
    rules.model = MakeModel(document, "T", {"x", "y", "c"});
    rules.model->SetRuleSetScoreMethod(mode);
    auto rule = [](const char* id, const char* category, double confidence) {
        auto* stats = ClsStats(id, category, {{"A", 0.5}, {"B", 0.5}}, 10, confidence);
        stats->SetRuleSet(true);
        return Node(stats);
    };
    rules.model->SetRoot(Node(ClsStats("0", "B", {{"A", 0.4}, {"B", 0.6}}, 50),
                              {{document.Predicate(0), rule("r1", "A", 0.7)},
                               {document.Predicate(1), rule("r2", "B", 0.9)},
                               {document.Predicate(2), rule("r3", "A", 0.6)},
                               {document.Predicate(3), rule("r4", "B", 0.8)}}));
    return rules;
}

struct RuleCase {
    const char* name;
    SkTreePMMLModel::RuleSetMode mode;
    Inputs in;
    const char* prediction;
    double confidence;
    const char* node;
};

const RuleCase kRuleCases[] = {
    {"first of two firing rules", SkTreePMMLModel::kRuleSetFirstHit, {"9", "5", "a"}, "A", 0.7, "r1"},
    {"notEqual fires for another category", SkTreePMMLModel::kRuleSetFirstHit, {"1", "1", "c"}, "A", 0.6, "r3"},
    {"notEqual does not fire for its own category", SkTreePMMLModel::kRuleSetFirstHit, {"1", "1", "a"}, "B", 0.5, "-1"},
    {"notEqual does not fire for a missing category", SkTreePMMLModel::kRuleSetFirstHit, {"1", "1", ""}, "B", 0.5, "-1"},
    {"or across fields by its first field", SkTreePMMLModel::kRuleSetFirstHit, {"-1", "1", "a"}, "B", 0.8, "r4"},
    // A 0.7 + 0.6, B 0.9: A with 1.3 / 3.
    {"votes", SkTreePMMLModel::kRuleSetVoting, {"9", "5", "c"}, "A", 1.3 / 3.0, "-1"},
    // A 0.7 + 0.6, B 0.9 + 0.8: B with 1.7 / 4.
    {"votes of all four", SkTreePMMLModel::kRuleSetVoting, {"9", "5", "b"}, "B", 1.7 / 4.0, "-1"},
    {"no rule fires", SkTreePMMLModel::kRuleSetVoting, {"1", "1", "a"}, "B", 0.5, "-1"},
};

TEST(RuleSet, RulesFireAsTheirPredicatesSay) {
    for (const RuleCase& rule : kRuleCases) {
        SCOPED_TRACE(rule.name);
        SurrogateTree rules = MakeRuleSet(rule.mode);
        EXPECT_EQ(rules.model->GetModelType(), SkTreePMMLModel::kRuleSetModel);
        CaseRecord record;
        Fill(record, rule.in);
        ScoreResult* result = nullptr;
        ASSERT_TRUE(rules.model->GetScore(&record, result, false).IsOK());
        std::unique_ptr<ScoreResult> owned(result);
        EXPECT_EQ(PredictionText(result), rule.prediction);
        EXPECT_NEAR(result->GetConfidence(), rule.confidence, kTolerance);
        EXPECT_EQ(NodeIDOf(result), rule.node);
        EXPECT_TRUE(static_cast<TreeClsResult*>(result)->GetAllValuePercent().empty());
    }
}

// A tree of one leaf under a True predicate (or a False one, which no strategy rescues under
// "nullPrediction") answering category with confidence.
TreeNode* OneLeafTree(const char* category, double confidence, bool reachable = true) {
    ScorePredicate* predicate = reachable ? static_cast<ScorePredicate*>(new TruePredicate()) : new FalsePredicate();
    return Node(ClsStats("0", category, {{"A", 0.5}, {"B", 0.5}}, 10),
                {{predicate, Node(ClsStats("1", category, {{"A", 0.5}, {"B", 0.5}}, 10, confidence))}});
}

struct VoteCase {
    const char* name;
    std::vector<std::pair<const char*, double>> trees;
    const char* prediction;
    double confidence;
};

const VoteCase kVoteCases[] = {
    {"the larger vote", {{"A", 0.8}, {"B", 0.6}, {"B", 0.5}}, "B", 1.1 / 1.9},
    {"equal votes keep the earlier category", {{"B", 0.5}, {"A", 0.5}}, "A", 0.5},
};

TEST(MultiTree, TreesVoteWithTheirConfidences) {
    for (const VoteCase& vote : kVoteCases) {
        SCOPED_TRACE(vote.name);
        TreeDocument document(kSurrogateDictionary, {});
        auto model = MakeModel(document, "T", {"x"});
        model->SetRoot(OneLeafTree(vote.trees[0].first, vote.trees[0].second));
        for (size_t t = 1; t < vote.trees.size(); ++t) model->SetMultipleNodes(OneLeafTree(vote.trees[t].first, vote.trees[t].second));
        EXPECT_EQ(model->GetModelType(), SkTreePMMLModel::kMultiTreeModel);
        CaseRecord record;
        Fill(record, {"1", "1", "a"});
        ScoreResult* result = nullptr;
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        std::unique_ptr<ScoreResult> owned(result);
        EXPECT_EQ(PredictionText(result), vote.prediction);
        EXPECT_NEAR(result->GetConfidence(), vote.confidence, kTolerance);
        EXPECT_EQ(NodeIDOf(result), "-1");
        EXPECT_TRUE(static_cast<TreeClsResult*>(result)->GetAllValuePercent().empty());
    }
}

TEST(MultiTree, TheFirstFailingTreeEndsTheVote) {
    TreeDocument document(kSurrogateDictionary, {});
    auto model = MakeModel(document, "T", {"x"});
    model->SetMissingValueStrategy(SkTreePMMLModel::kNullPrediction);
    model->SetRoot(OneLeafTree("A", 0.8));
    model->SetMultipleNodes(OneLeafTree("B", 0.6, false));
    model->SetMultipleNodes(OneLeafTree("B", 0.5));
    CaseRecord record;
    Fill(record, {"1", "1", "a"});
    ScoreResult* result = nullptr;
    EXPECT_EQ(model->GetScore(&record, result, false).GetErrorCode(), 90027);
    std::unique_ptr<ScoreResult> owned(result);
    EXPECT_EQ(result->GetPrediction(), nullptr);
}

// Rule sets voting as trees: each tree's default prediction is its own root's.
TEST(MultiTree, RuleSetsVoteWithTheirOwnDefaults) {
    SurrogateTree rules = MakeRuleSet(SkTreePMMLModel::kRuleSetFirstHit);
    rules.model->SetMultipleNodes(Node(ClsStats("0", "A", {{"A", 0.6}, {"B", 0.4}}, 50)));
    CaseRecord record;
    Fill(record, {"9", "5", "a"}); // first rule set: r1 A 0.7; second: no rule, A 0.5
    ScoreResult* result = nullptr;
    ASSERT_TRUE(rules.model->GetScore(&record, result, false).IsOK());
    std::unique_ptr<ScoreResult> owned(result);
    EXPECT_EQ(PredictionText(result), "A");
    EXPECT_DOUBLE_EQ(result->GetConfidence(), 1.0);
    Fill(record, {"9", "1", "a"}); // r2 B 0.9; no rule, A 0.5: B with 0.9 / 1.4
    ASSERT_TRUE(rules.model->GetScore(&record, result, false).IsOK());
    EXPECT_EQ(PredictionText(result), "B");
    EXPECT_NEAR(result->GetConfidence(), 0.9 / 1.4, kTolerance);
}

// A node of 100 records whose children of 40 and 60 records are leaves with per-category
// confidences (0.9, 0.1) and (0.2, 0.8): D = 0.4 × (0.9, 0.1) + 0.6 × (0.2, 0.8) = (0.48, 0.52).
// The leaves' shares give those Laplace confidences over two categories: (36.8 + 1) / 42 and
// (11.4 + 1) / 62.
TEST(C5Distribution, BranchesWeightedByTheirRecords) {
    TreeDocument document(kSurrogateDictionary, {});
    auto model = MakeModel(document, "T", {"x"});
    const ScoreDictVar* target = model->GetDictionary()->GetVar("T");
    auto leaf = [target](const char* id, const char* category, const std::vector<Share>& shares, double total) {
        auto* stats = ClsStats(id, category, shares, total);
        stats->SetTargetVar(target);
        return Node(stats);
    };
    // An old-format tree: the root's one split sends a missing x nowhere, so C5 decides.
    TreeNode* root = Node(ClsStats("0", "A", {{"A", 0.5}, {"B", 0.5}}, 100),
                          {{nullptr, leaf("1", "A", {{"A", 0.92}, {"B", 0.08}}, 40)},
                           {nullptr, leaf("2", "B", {{"A", 0.19}, {"B", 0.81}}, 60)}});
    auto* split = new ScaleSplit(model->GetDictionary()->GetVar("x"));
    const double inf = NumericValue::GetInfinity();
    split->PutSplit(new Range(-inf, 5.0, false, true), 0);
    split->PutSplit(new Range(5.0, inf, false, false), 1);
    root->SetSplitVar({split});
    model->SetRoot(root);
    model->SetOldTree(true);
    model->SetCFive(true);

    CaseRecord record;
    Fill(record, {"", "1", "a"});
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    std::unique_ptr<ScoreResult> owned(result);
    EXPECT_EQ(PredictionText(result), "B");
    EXPECT_NEAR(result->GetConfidence(), 0.52, kTolerance);
    EXPECT_EQ(NodeIDOf(result), "-1");

    AkScore::AkStatus status;
    const std::vector<double> distribution = model->GetChildIndexForC5(root, &record, nullptr, false, status);
    ASSERT_EQ(distribution.size(), 2u);
    EXPECT_NEAR(distribution[0], 0.48, kTolerance);
    EXPECT_NEAR(distribution[1], 0.52, kTolerance);
    EXPECT_TRUE(status.IsOK());
    // A status that is not OK gives zeros and stays.
    AkScore::AkStatus failed(90027, false);
    EXPECT_EQ(model->GetChildIndexForC5(root, &record, nullptr, false, failed), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(failed.GetErrorCode(), 90027);

    // A decided record follows its split.
    Fill(record, {"7", "1", "a"});
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    EXPECT_EQ(NodeIDOf(result), "2");
}

}  // namespace rule_set_voting_test
