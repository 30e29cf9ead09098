// The split walk of an old-format tree over data/old_tree_records.csv, whose predictions,
// confidences, node identifiers and percents are worked out by hand (the "path" column says
// how). The tree:
//
//   "0" root: yes, 0.5 (yes .5, no .5); biggest child 1
//     splits: age (-inf, 10] → 0, (10, 20] → 1, (20, inf) → 2;
//             surrogate income (-inf, 50] → 0, (50, 100] → 1, (100, inf) → 2
//   ├─ "1" leaf: yes, 0.75 (yes .8, no .2)
//   ├─ "2": no, 0.6 (yes .4, no .6); split color red → 0, green and blue → 1, missing → 1
//   │   ├─ "4" leaf: yes, 0.85 (yes .9, no .1)
//   │   └─ "5" leaf: no, 0.875 (yes .1, no .9)
//   └─ "3" empty leaf: total 0, confidence 0, no percents
//
// A step decided by a surrogate split or by the biggest child multiplies the confidence by 0.9.
#include "TreeFixture.h"

#include "OldTreeGolden.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DiscreteSplit.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/ScaleSplit.h"

#include <gtest/gtest.h>

namespace old_tree_test {

using namespace AkVelmoraScore_820;
using namespace treetest;

const char* const kDictionary =
    "<DataDictionary>"
    "<DataField name=\"age\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"income\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"color\" optype=\"categorical\" dataType=\"string\">"
    "<Value value=\"red\"/><Value value=\"green\"/><Value value=\"blue\"/></DataField>"
    "<DataField name=\"class\" optype=\"categorical\" dataType=\"string\"><Value value=\"yes\"/><Value value=\"no\"/></DataField>"
    "</DataDictionary>";

ScaleSplit* CutPoints(const ScoreDictVar* field, double low, double high) {
    const double inf = NumericValue::GetInfinity();
    auto* split = new ScaleSplit(field);
    split->PutSplit(new Range(-inf, low, false, true), 0);
    split->PutSplit(new Range(low, high, false, true), 1);
    split->PutSplit(new Range(high, inf, false, false), 2);
    return split;
}

TreeNode* BuildOldTree(const ScoreDictionary* data) {
    auto* color = new DiscreteSplit(data->GetVar("color"));
    color->PutSplit(new StringValue("red"), 0);
    color->PutSplit(new StringValue("green"), 1);
    color->PutSplit(new StringValue("blue"), 1);
    color->SetMissvalMap(1);
    auto* innerStats = ClsStats("2", "no", {{"yes", 0.4}, {"no", 0.6}}, 50, 0.6);
    innerStats->SetBiggestChild(1);
    TreeNode* inner = Node(innerStats, {{nullptr, Node(ClsStats("4", "yes", {{"yes", 0.9}, {"no", 0.1}}, 20, 0.85))},
                                        {nullptr, Node(ClsStats("5", "no", {{"yes", 0.1}, {"no", 0.9}}, 30, 0.875))}});
    inner->SetSplitVar({color});
    auto* rootStats = ClsStats("0", "yes", {{"yes", 0.5}, {"no", 0.5}}, 100, 0.5);
    rootStats->SetBiggestChild(1);
    TreeNode* root = Node(rootStats, {{nullptr, Node(ClsStats("1", "yes", {{"yes", 0.8}, {"no", 0.2}}, 30, 0.75))},
                                      {nullptr, inner},
                                      {nullptr, Node(ClsStats("3", "yes", {}, 0, 0.0))}});
    root->SetSplitVar({CutPoints(data->GetVar("age"), 10, 20), CutPoints(data->GetVar("income"), 50, 100)});
    return root;
}

TEST(OldTree, SplitWalkAsWorkedOutByHand) {
    TreeDocument document(kDictionary, {});
    auto model = MakeModel(document, "class", {"age", "income", "color"});
    model->SetOldTree(true);
    model->SetRoot(BuildOldTree(model->GetDictionary()));
    ExpectOldTreeGolden(*model);
}

// Null handling ends the walk at a value that no split takes, with no prediction.
TEST(OldTree, NullHandlingStopsAtAnUntakenValue) {
    TreeDocument document(kDictionary, {});
    auto model = MakeModel(document, "class", {"age", "income", "color"});
    model->SetOldTree(true);
    model->SetNullHandling(true);
    model->SetRoot(BuildOldTree(model->GetDictionary()));
    CaseRecord record;
    record.Add("income", new NumericValue(40.0));
    ScoreResult* result = nullptr;
    EXPECT_EQ(model->GetScore(&record, result, false).GetErrorCode(), 90027);
    std::unique_ptr<ScoreResult> owned(result);
    EXPECT_EQ(result->GetPrediction(), nullptr);
    EXPECT_EQ(NodeIDOf(result), "-1");
}

}  // namespace old_tree_test
