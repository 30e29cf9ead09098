// Once the first record has been scored, scoring allocates nothing: 1,000 records through one
// reused result, on every walk (predicate walk under each strategy with Output fields, rule
// sets, voting trees, the split walk with the C5 distribution). This file holds the test
// binary's counting allocation functions.
#include "CountingOperatorNew.h"
#include "SurrogateTree.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/ResultVar.h"
#include "pmmlcore/ScaleSplit.h"
#include "pmmlcore/TruePredicate.h"

#include <gtest/gtest.h>

#include <functional>

namespace tree_model_alloc_test {

using namespace AkVelmoraScore_820;
using namespace treetest;

// Proves that the counter really sees operator new: one allocation with its delete counts as 1, so
// deletes are not counted. Without this check, the zero expected by the tests below would also
// hold if nothing were being counted.
TEST(TreeModelAlloc, CounterSeesAnAllocation) {
    AllocationCounting::ArmedCounter counter;
    AllocationCounting::NewAndDelete<NumericValue>(1.0);
    EXPECT_EQ(counter.Count(), 1);
}

// Inputs that take every path of the surrogate tree: decided, by a surrogate, undecided at
// the root or below, categories valid, blank and unknown.
const Inputs kCycle[] = {{"2", "1", "a"}, {"9", "9", "b"}, {"", "5", ""}, {"", "", "a"},
                         {"", "", ""},    {"7", "", "c"},  {"", "1", "b"}, {"3", "4", "zz"}};

// Requests five output fields, so scoring a record also has to fill their values. They must be in
// place before the first record, the only one allowed to allocate for them.
void AddOutputs(SkTreePMMLModel& model) {
    auto* outputs = new BaseDictionary();
    const std::pair<const char*, ScoreResultField::ResultFeature> features[] = {
        {"P", ScoreResultField::RF_PREDICTED_VALUE},   {"D", ScoreResultField::RF_PREDICTED_DISPLAY_VALUE},
        {"PP", ScoreResultField::RF_PROBABILITY},      {"SE", ScoreResultField::RF_STANDARD_ERROR},
        {"SD", ScoreResultField::RF_STANDARD_DEVIATION}};
    for (const auto& [name, feature] : features) {
        auto* field = new ResultVar(name, ScoreDictVar::kNUMERIC_VAR);
        field->SetFeature(feature);
        outputs->AddVar(name, field);
    }
    model.SetResultScoreDictionary(outputs);
}

// One walk to measure: setUp changes a fresh surrogate tree, which already has its output fields,
// before anything is scored.
struct AllocCase {
    const char* name;
    std::function<void(SurrogateTree&)> setUp;
};

// A root with one child under a true predicate, so every record reaches leaf "1". The given
// confidence applies to the leaf alone; the root gets its Laplace value, (0.5 × 10 + 1) / (10 + 2)
// = 0.5.
TreeNode* OneLeafTree(const char* category, double confidence) {
    return Node(ClsStats("0", category, {{"A", 0.5}, {"B", 0.5}}, 10),
                {{new TruePredicate(), Node(ClsStats("1", category, {{"A", 0.5}, {"B", 0.5}}, 10, confidence))}});
}

const AllocCase kAllocCases[] = {
    {"default child",
     [](SurrogateTree& tree) {
         tree.model->SetMissingValueStrategy(SkTreePMMLModel::kDefaultChild);
         tree.model->SetMissingValuePenalty(0.8);
     }},
    {"weighted confidence",
     [](SurrogateTree& tree) { tree.model->SetMissingValueStrategy(SkTreePMMLModel::kWeightedConfidence); }},
    {"aggregate nodes", [](SurrogateTree& tree) { tree.model->SetMissingValueStrategy(SkTreePMMLModel::kAggregateNodes); }},
    {"missing-value answer", [](SurrogateTree&) {}},
    {"costs",
     [](SurrogateTree& tree) {
         // The per-category confidences count the target's categories, so the nodes need the
         // target before the first record is scored.
         SetTargets(tree.model->GetRoot(), tree.model->GetDictionary()->GetVar("T"));
         tree.model->SetMisclassificationCost({{"A", {{"B", 5.0}}}, {"B", {{"A", 1.0}}}});
     }},
    {"voting trees",
     [](SurrogateTree& tree) {
         // The two trees disagree on every record, A at 0.4 against B at 0.3.
         tree.model->SetMultipleNodes(OneLeafTree("A", 0.4));
         tree.model->SetMultipleNodes(OneLeafTree("B", 0.3));
     }},
    {"split walk with C5",
     [](SurrogateTree& tree) {
         auto* split = new ScaleSplit(tree.model->GetDictionary()->GetVar("x"));
         // Only this range is put, leading to child 0, so the x values 9 and 7 in the cycle match
         // no range.
         split->PutSplit(new Range(-NumericValue::GetInfinity(), 5.0, false, true), 0);
         tree.model->GetRoot()->SetSplitVar({split});
         SetTargets(tree.model->GetRoot(), tree.model->GetDictionary()->GetVar("T"));
         tree.model->SetOldTree(true);
         tree.model->SetCFive(true);
     }},
};

TEST(TreeModelAlloc, LaterRecordsAllocateNothing) {
    for (const AllocCase& allocCase : kAllocCases) {
        SCOPED_TRACE(allocCase.name);
        // A new tree for each case keeps the settings of one case out of the next.
        SurrogateTree tree = MakeSurrogateTree();
        AddOutputs(*tree.model);
        allocCase.setUp(tree);
        CaseRecord record;
        Fill(record, kCycle[0]);
        // Starting from null makes the first call create the result; this happens before counting
        // starts, and later calls are handed the same object.
        ScoreResult* result = nullptr;
        tree.model->GetScore(&record, result, false);
        ScoreResult* first = result;
        long allocations = 0;
        int answered = 0;
        {
            AllocationCounting::ArmedCounter counter;
            for (int i = 0; i < 1000; ++i) {
                // Refilling the record is counted too, so it must not allocate either. The eight
                // inputs repeat 125 times; i = 9 takes input 1 again.
                Fill(record, kCycle[i % (sizeof kCycle / sizeof kCycle[0])]);
                if (tree.model->GetScore(&record, result, false).IsOK()) ++answered;
            }
            // Read while the counter still exists, and before the expectations, whose own
            // allocations must not count.
            allocations = counter.Count();
        }
        EXPECT_EQ(allocations, 0);
        // An unchanged pointer shows that the result was reused and not replaced.
        EXPECT_EQ(result, first);
        // Guards against an empty success: if every record failed early, zero allocations would
        // prove nothing.
        EXPECT_GT(answered, 0);
        delete result;
    }
}

// The rule sets of both modes.
TEST(TreeModelAlloc, RuleSetsAllocateNothing) {
    for (auto mode : {SkTreePMMLModel::kRuleSetVoting, SkTreePMMLModel::kRuleSetFirstHit}) {
        SurrogateTree tree = MakeSurrogateTree();
        tree.model->SetRuleSetScoreMethod(mode);
        CaseRecord record;
        Fill(record, kCycle[0]);
        ScoreResult* result = nullptr;
        tree.model->GetScore(&record, result, false);
        // Armed only after the first record has created the result. The count is read before the
        // result is deleted at the end of each pass.
        AllocationCounting::ArmedCounter counter;
        for (int i = 0; i < 1000; ++i) {
            Fill(record, kCycle[i % (sizeof kCycle / sizeof kCycle[0])]);
            tree.model->GetScore(&record, result, false);
        }
        EXPECT_EQ(counter.Count(), 0);
        delete result;
    }
}

}  // namespace tree_model_alloc_test
