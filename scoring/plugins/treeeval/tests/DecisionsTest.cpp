// What the walks do where the rules leave a choice, and derived predictors: categories a node
// does not list count 0; a split-walk node that no split decides and that has no biggest
// child answers itself; a vote for no category is dropped and not counted; derived fields are
// read from the derived record (or from the record when the caller put them there).
#include "SurrogateTree.h"

#include "pmmlcore/Range.h"
#include "pmmlcore/ScaleSplit.h"
#include "pmmlcore/TruePredicate.h"

#include <gtest/gtest.h>

namespace decisions_test {

using namespace AkVelmoraScore_820;
using namespace treetest;

// Children "1" (4 records, only B listed) and "2" (6 records, A .5, B .5), both unknown for a
// blank x. Counted as 0, the unlisted A gives weighted sums (0.3, 0.7) and aggregated counts
// (3, 7); counted as -1 it would give -0.1 and 2.
TEST(Decisions, UnlistedCategoriesCountZero) {
    for (auto strategy : {SkTreePMMLModel::kWeightedConfidence, SkTreePMMLModel::kAggregateNodes}) {
        TreeDocument document(kSurrogateDictionary, {Simple("x", "lessOrEqual", "5"), Simple("x", "greaterThan", "5")});
        auto model = MakeModel(document, "T", {"x"});
        model->SetMissingValueStrategy(strategy);
        model->SetRoot(Node(ClsStats("0", "B", {{"A", 0.3}, {"B", 0.7}}, 10),
                            {{document.Predicate(0), Node(ClsStats("1", "B", {{"B", 1.0}}, 4))},
                             {document.Predicate(1), Node(ClsStats("2", "A", {{"A", 0.5}, {"B", 0.5}}, 6))}}));
        CaseRecord record;
        Fill(record, {"", "", ""});
        ScoreResult* result = nullptr;
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        std::unique_ptr<ScoreResult> owned(result);
        EXPECT_EQ(PredictionText(result), "B");
        EXPECT_NEAR(result->GetConfidence(), 0.7, 1e-15);
        const auto& pairs = static_cast<const TreeClsResult*>(result)->GetAllValuePercent();
        if (strategy == SkTreePMMLModel::kWeightedConfidence) {
            ASSERT_EQ(pairs.size(), 2u);
            EXPECT_NEAR(pairs[0].second, 0.3, 1e-15);
        }
    }
}

// A split-walk node without a deciding split and without a biggest child answers with its own
// statistics.
TEST(Decisions, SplitWalkNodeWithoutBiggestChildAnswersItself) {
    TreeDocument document(kSurrogateDictionary, {});
    auto model = MakeModel(document, "T", {"x"});
    auto* split = new ScaleSplit(model->GetDictionary()->GetVar("x"));
    split->PutSplit(new Range(-NumericValue::GetInfinity(), 5.0, false, true), 0);
    TreeNode* root = Node(ClsStats("0", "B", {{"A", 0.3}, {"B", 0.7}}, 10, 0.65),
                          {{nullptr, Node(ClsStats("1", "A", {{"A", 1.0}, {"B", 0.0}}, 4))}});
    root->SetSplitVar({split});
    model->SetRoot(root);
    model->SetOldTree(true);
    CaseRecord record;
    Fill(record, {"9", "", ""});
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    std::unique_ptr<ScoreResult> owned(result);
    EXPECT_EQ(NodeIDOf(result), "0");
    EXPECT_EQ(PredictionText(result), "B");
    EXPECT_DOUBLE_EQ(result->GetConfidence(), 0.65);
}

// A firing rule whose class is no category of the target neither votes nor counts: A 0.7 of
// one counted rule.
TEST(Decisions, AVoteForNoCategoryIsDropped) {
    TreeDocument document(kSurrogateDictionary, {});
    auto model = MakeModel(document, "T", {"x"});
    model->SetRuleSetScoreMethod(SkTreePMMLModel::kRuleSetVoting);
    model->SetRoot(Node(ClsStats("0", "B", {{"A", 0.5}, {"B", 0.5}}, 10),
                        {{new TruePredicate(), Node(ClsStats("r1", "A", {{"A", 0.5}, {"B", 0.5}}, 10, 0.7))},
                         {new TruePredicate(), Node(ClsStats("r2", "Z", {{"A", 0.5}, {"B", 0.5}}, 10, 0.9))}}));
    CaseRecord record;
    Fill(record, {"1", "1", "a"});
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
    std::unique_ptr<ScoreResult> owned(result);
    EXPECT_EQ(PredictionText(result), "A");
    EXPECT_DOUBLE_EQ(result->GetConfidence(), 0.7);

    // The same for a voting tree: "Z" 0.9 is dropped, A 0.7 alone decides.
    TreeDocument trees(kSurrogateDictionary, {});
    auto voting = MakeModel(trees, "T", {"x"});
    auto leafTree = [](const char* category, double confidence) {
        return Node(ClsStats("0", category, {{"A", 0.5}, {"B", 0.5}}, 10),
                    {{new TruePredicate(), Node(ClsStats("1", category, {{"A", 0.5}, {"B", 0.5}}, 10, confidence))}});
    };
    voting->SetRoot(leafTree("Z", 0.9));
    voting->SetMultipleNodes(leafTree("A", 0.7));
    ASSERT_TRUE(voting->GetScore(&record, result, false).IsOK());
    EXPECT_EQ(PredictionText(result), "A");
    EXPECT_DOUBLE_EQ(result->GetConfidence(), 1.0);
}

// d = 10 x, a derived field. A record with x = 6 has d = 60, above the cut point 50; the
// derived record's slot of d is 0, which in the case record holds x = 6 (below 50), so a
// lookup at the wrong record would choose the other child.
const char* const kTenTimesX =
    "<TransformationDictionary><DerivedField name=\"d\" optype=\"continuous\" dataType=\"double\">"
    "<Apply function=\"*\"><FieldRef field=\"x\"/><Constant>10</Constant></Apply></DerivedField>"
    "</TransformationDictionary>";

std::unique_ptr<SkTreePMMLModel> DerivedModel(TreeDocument& document) {
    auto model = std::make_unique<SkTreePMMLModel>();
    model->SetScoreDictionary(document.ReleaseData());
    model->SetTransformationScoreDictionary(document.ReleaseDerived());
    EXPECT_TRUE(model->SetVarRole("T", ScoreModel::kRoleTarget));
    EXPECT_TRUE(model->SetVarRole("d", ScoreModel::kRolePredictor));
    model->AddPredictor(model->GetTransformationDictionary()->GetVar("d"));
    model->SetNeedDerivedPredictor(true);
    return model;
}

TreeNode* TwoLeaves(ScorePredicate* low, ScorePredicate* high) {
    return Node(ClsStats("0", "A", {{"A", 0.5}, {"B", 0.5}}, 10),
                {{low, Node(ClsStats("1", "A", {{"A", 1.0}, {"B", 0.0}}, 4))},
                 {high, Node(ClsStats("2", "B", {{"A", 0.0}, {"B", 1.0}}, 6))}});
}

TEST(Decisions, DerivedPredictorsComeFromTheDerivedRecord) {
    {
        TreeDocument document(kSurrogateDictionary, {Simple("d", "lessOrEqual", "50"), Simple("d", "greaterThan", "50")},
                              kTenTimesX);
        auto model = DerivedModel(document);
        model->SetRoot(TwoLeaves(document.Predicate(0), document.Predicate(1)));
        CaseRecord record;
        Fill(record, {"6", "0", "a"});
        ScoreResult* result = nullptr;
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        std::unique_ptr<ScoreResult> owned(result);
        EXPECT_EQ(NodeIDOf(result), "2") << "predicate walk";
    }
    {
        TreeDocument document(kSurrogateDictionary, {}, kTenTimesX);
        auto model = DerivedModel(document);
        auto* split = new ScaleSplit(model->GetTransformationDictionary()->GetVar("d"));
        split->PutSplit(new Range(-NumericValue::GetInfinity(), 50.0, false, true), 0);
        split->PutSplit(new Range(50.0, NumericValue::GetInfinity(), false, false), 1);
        TreeNode* root = TwoLeaves(nullptr, nullptr);
        root->SetSplitVar({split});
        model->SetRoot(root);
        model->SetOldTree(true);
        CaseRecord record;
        Fill(record, {"6", "0", "a"});
        ScoreResult* result = nullptr;
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        std::unique_ptr<ScoreResult> owned(result);
        EXPECT_EQ(NodeIDOf(result), "2") << "split walk";
    }
}

// With derivedGiven the caller has put d into the record: x = 1 would give d = 10, the given 60
// decides.
TEST(Decisions, DerivedValuesGivenInTheRecord) {
    TreeDocument document(kSurrogateDictionary, {Simple("d", "lessOrEqual", "50"), Simple("d", "greaterThan", "50")},
                          kTenTimesX);
    auto model = DerivedModel(document);
    model->SetRoot(TwoLeaves(document.Predicate(0), document.Predicate(1)));
    CaseRecord record;
    Fill(record, {"1", "0", "a"});
    record.Add("d", new NumericValue(60.0));
    ScoreResult* result = nullptr;
    ASSERT_TRUE(model->GetScore(&record, result, true).IsOK());
    std::unique_ptr<ScoreResult> owned(result);
    EXPECT_EQ(NodeIDOf(result), "2");
}

}  // namespace decisions_test
