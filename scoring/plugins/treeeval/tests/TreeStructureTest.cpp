// Tree nodes, node statistics and results: defaults, Laplace confidences, percents, Output
// field values, child lists (equality by node identifier, removal, moves), ownership of an
// embedded model that shares the tree's dictionaries, and the dumps.
#include "SurrogateTree.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/ScaleSplit.h"
#include "pmmlcore/TruePredicate.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tree_structure_test {

using namespace AkVelmoraScore_820;
using namespace treetest;

TEST(TreeResult, FreshResultsAnswerTheirDefaults) {
    const TreeClsResult cls(nullptr);
    EXPECT_EQ(cls.GetNodeID(), "-1");
    EXPECT_EQ(cls.GetDefaultChild(), "-1");
    EXPECT_EQ(cls.GetBiggestChild(), -1);
    EXPECT_EQ(cls.GetChildIndexOnMaxConfidence(), -1);
    EXPECT_EQ(cls.GetConfidence(), -1.0);
    EXPECT_EQ(cls.GetTotalRecord(), -1.0);
    EXPECT_EQ(cls.GetScoreResultType(), 0);
    TreeRegResult reg(nullptr);
    reg.SetConfidence(0.7);
    reg.SetChildIndexOnMaxConfidence(3);
    EXPECT_EQ(reg.GetConfidence(), -1.0);
    EXPECT_EQ(reg.GetChildIndexOnMaxConfidence(), -1);
    EXPECT_EQ(reg.GetStdDev(), -1.0);
    EXPECT_EQ(reg.GetCount(), -1.0);
    EXPECT_EQ(reg.GetNodeID(), "-1");
    EXPECT_EQ(reg.GetScoreResultType(), 1);
    // A default child is kept once given, and can be given back as none.
    TreeClsResult named(nullptr);
    for (ScoreNodeStats* stats : {static_cast<ScoreNodeStats*>(&named), static_cast<ScoreNodeStats*>(&reg)}) {
        stats->SetDefaultChild("-1");
        EXPECT_EQ(stats->GetDefaultChild(), "-1");
        stats->SetDefaultChild("node 12 of a long identifier");
        EXPECT_EQ(stats->GetDefaultChild(), "node 12 of a long identifier");
        stats->SetDefaultChild("-1");
        EXPECT_EQ(stats->GetDefaultChild(), "-1");
    }
}

// A node of 10 records predicting A with 0.7 over the pairs A .7, B .3; the target has three
// categories A, B, C.
TEST(TreeResult, LaplaceConfidencesCountPairsOrCategories) {
    DictVar target("T", ScoreDictVar::STRING_VAR);
    target.SetMLevel(ScoreDictVar::NOMINAL);
    for (const char* category : {"A", "B", "C"}) target.AddScoreValueLabel(new StringValue(category), category);
    std::unique_ptr<TreeClsNodeStats> stats(ClsStats("1", "A", {{"A", 0.7}, {"B", 0.3}}, 10));
    EXPECT_DOUBLE_EQ(stats->GetConfidence(), 8.0 / 12.0); // K = 2 pairs
    stats->SetTargetVar(&target);
    stats->ComputeAllConfidences();
    const std::vector<double> all = stats->GetAllConfidence();
    ASSERT_EQ(all.size(), 3u); // K = 3 categories
    EXPECT_DOUBLE_EQ(all[0], 8.0 / 13.0);
    EXPECT_DOUBLE_EQ(all[1], 4.0 / 13.0);
    EXPECT_EQ(all[2], 0.0);
    stats->SetRuleSet(true);
    stats->ComputeConfidence();
    EXPECT_DOUBLE_EQ(stats->GetConfidence(), 8.0 / 12.0);
    stats->ComputeAllConfidences();
    EXPECT_DOUBLE_EQ(stats->GetAllConfidence()[1], 4.0 / 12.0);

    // Three pairs: (7 + 1) / (10 + 3); a prediction without a pair gives 0.
    std::unique_ptr<TreeClsNodeStats> three(ClsStats("2", "A", {{"A", 0.7}, {"B", 0.2}, {"C", 0.1}}, 10));
    EXPECT_DOUBLE_EQ(three->GetConfidence(), 8.0 / 13.0);
    three->SetPrediction(new StringValue("D"));
    three->ComputeConfidence();
    EXPECT_EQ(three->GetConfidence(), 0.0);
    const StringValue unknown("D");
    EXPECT_EQ(three->GetPercent(&unknown), -1.0);
    EXPECT_EQ(three->GetRecordCount(&unknown), -1.0);
    const StringValue b("B");
    EXPECT_DOUBLE_EQ(three->GetRecordCount(&b), 2.0);
}

TEST(TreeResult, OutputValuesFollowTheCoreRules) {
    TreeClsResult result(nullptr);
    EXPECT_TRUE(result.SetResultValue("x", std::string("abc")));
    EXPECT_FALSE(result.SetResultValue("x", 3.5));
    EXPECT_EQ(result.GetResultValue("x")->GetString(), "abc");
    auto* kept = new NumericValue(1.0);
    result.AddResultField("m", kept);
    NumericValue refused(2.0);
    result.AddResultField("m", &refused); // a present name is never replaced
    EXPECT_EQ(result.GetResultValue("m"), kept);
    EXPECT_TRUE(result.SetResultValue("a", 0.5));
    EXPECT_EQ(result.GetResultFields(), (std::vector<std::string>{"a", "m", "x"}));
    EXPECT_EQ(result.GetResultSize(), 3);
    EXPECT_EQ(result.GetResultType("a"), 0);
}

TEST(TreeNodes, ChildrenByIdentifier) {
    CompositeTreeNode root(true);
    root.SetNodeStats(ClsStats("0", "A", {}, 1));
    TreeNode* first = Node(ClsStats("7", "A", {}, 1));
    TreeNode* other = Node(ClsStats("8", "A", {}, 1));
    TreeNode* twin = Node(ClsStats("7", "B", {}, 1));
    root.Add(first);
    root.Insert(other, 0); // the index does not position the node
    root.Add(twin);
    EXPECT_EQ(root.GetChildAt(1), other);
    EXPECT_TRUE(*first == *twin);
    EXPECT_EQ(root.GetIndex(twin), 0);
    EXPECT_EQ(first->GetParent(), &root);
    EXPECT_EQ(first->GetRoot(), &root);
    root.Remove(2); // deletes both nodes "7", leaving their slots empty
    EXPECT_EQ(root.GetChildCount(), 3);
    EXPECT_EQ(root.GetChildAt(0), nullptr);
    EXPECT_EQ(root.GetChildAt(1), other);
    EXPECT_EQ(root.GetChildAt(2), nullptr);
    EXPECT_EQ(root.GetChildAt(3), nullptr);
    EXPECT_EQ(root.GetChildAt(-1), nullptr);
}

TEST(TreeNodes, InsertRefusesAncestorsAndMovesWithoutDestroying) {
    auto* root = new CompositeTreeNode(true);
    root->SetNodeStats(ClsStats("0", "A", {}, 1));
    auto* left = new CompositeTreeNode(true);
    left->SetNodeStats(ClsStats("1", "A", {}, 1));
    auto* right = new CompositeTreeNode(true);
    right->SetNodeStats(ClsStats("2", "A", {}, 1));
    root->Add(left);
    root->Add(right);
    left->Insert(root, 0); // an ancestor
    left->Insert(left, 0); // itself
    EXPECT_TRUE(left->IsLeaf());
    EXPECT_EQ(root->GetParent(), nullptr);
    // Moving "2" below "1" takes it out of the root without deleting it.
    left->Add(right);
    EXPECT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(left->GetChildAt(0), right);
    EXPECT_EQ(right->GetParent(), left);
    EXPECT_EQ(right->GetLevel(), 2);
    EXPECT_EQ(right->GetNodeStats()->GetNodeID(), "2");
    EXPECT_EQ(root->GetNextNode(), left);
    EXPECT_EQ(left->GetNextNode(), right);
    EXPECT_EQ(right->GetNextNode(), nullptr);
    EXPECT_EQ(right->GetPreviousNode(), left);
    EXPECT_EQ(root->GetFirstLeaf(), right);
    EXPECT_TRUE(root->IsNodeDescendant(right)); // right lies below root
    EXPECT_FALSE(right->IsNodeDescendant(root));
    EXPECT_TRUE(root->IsNodeAncestor(root));
    // A node that allows no children takes none.
    CompositeTreeNode closed(false);
    auto* loose = new CompositeTreeNode(true);
    closed.Add(loose);
    EXPECT_TRUE(closed.IsLeaf());
    delete loose;
    delete root; // deletes "1" and "2" once (the sanitizer checks)
}

// A node keeps its lists in one block made when the first list is given: a leaf answers empty
// lists, a node given predicates and splits without children keeps and deletes them (the
// sanitizer checks), and a node whose children all moved away is a leaf again.
TEST(TreeNodes, ListsOfLeavesAndOfNodesWithoutChildren) {
    CompositeTreeNode leaf(true);
    leaf.SetPredicates({});
    leaf.SetSplitVar({});
    EXPECT_TRUE(leaf.IsLeaf());
    EXPECT_TRUE(leaf.GetPredicates().empty());
    EXPECT_TRUE(leaf.GetSplitVar().empty());
    EXPECT_TRUE(leaf.Children().empty());
    EXPECT_EQ(leaf.GetFirstChild(), nullptr);
    EXPECT_EQ(leaf.GetLastChild(), nullptr);
    EXPECT_EQ(leaf.GetChildAt(0), nullptr);

    auto* kept = new TruePredicate();
    leaf.SetPredicates({kept, new TruePredicate()});
    leaf.SetPredicates({kept}); // the other one is deleted
    leaf.SetSplitVar({new ScaleSplit(nullptr)});
    EXPECT_TRUE(leaf.IsLeaf());
    EXPECT_EQ(leaf.GetPredicates().size(), 1u);
    EXPECT_EQ(leaf.GetSplitVar().size(), 1u);

    CompositeTreeNode parent(true);
    auto* child = new CompositeTreeNode(true);
    leaf.Add(child);
    EXPECT_FALSE(leaf.IsLeaf());
    EXPECT_EQ(leaf.GetFirstChild(), child);
    parent.Add(child); // moved: leaf has no child left
    EXPECT_TRUE(leaf.IsLeaf());
    EXPECT_EQ(leaf.GetChildCount(), 0);
    EXPECT_EQ(parent.GetLastChild(), child);
}

// An embedded model shares the tree model's dictionaries; the node gives it null for them
// before deleting it, so the dictionaries outlive the node (the sanitizer sees a double delete
// otherwise).
TEST(TreeNodes, EmbeddedModelsScoreAndLeaveTheSharedDictionaries) {
    SurrogateTree outer = MakeSurrogateTree();
    auto* inner = new SkTreePMMLModel();
    inner->SetScoreDictionary(outer.model->GetDictionary());
    EXPECT_TRUE(inner->SetVarRole("T", ScoreModel::kRoleTarget));
    inner->SetRoot(Node(ClsStats("e0", "A", {{"A", 1.0}, {"B", 0.0}}, 9),
                        {{new TruePredicate(), Node(ClsStats("e1", "A", {{"A", 1.0}, {"B", 0.0}}, 9))}}));
    outer.model->GetRoot()->GetChildAt(0)->SetEmbeddedModel(inner);
    CaseRecord record;
    Fill(record, {"2", "1", "a"}); // leaf "1", which holds the embedded model
    ScoreResult* result = nullptr;
    ASSERT_TRUE(outer.model->GetScore(&record, result, false).IsOK());
    std::unique_ptr<ScoreResult> owned(result);
    EXPECT_EQ(NodeIDOf(result), "e1");
    EXPECT_EQ(PredictionText(result), "A");
    EXPECT_DOUBLE_EQ(result->GetConfidence(), 10.0 / 11.0);
    outer.model.reset();
}

TEST(TreeNodes, DumpsListNodesChildrenAndLevels) {
    SurrogateTree tree = MakeSurrogateTree();
    std::ostringstream dump;
    tree.model->Display(dump);
    const std::string text = dump.str();
    EXPECT_EQ(text.rfind("Start Display SkTreePMMLModel: \n\nStart TreeNode Display:\n  Node ID = 0\n"
                         "       Child NodeID = 1\n       Child NodeID = 2\n  Level = 0\n\nPredicates Information: \n",
                         0),
              0u)
        << text;
    for (const char* part : {"  Node ID = 3\n", "  Node ID = 4\n  Level = 2\n\n", "End TreeNode Display. \n\n"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    const std::string end = "End TreeNode Display. \n\nEnd of SkTreePMMLModel.\n\n";
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    // Every node once: the root, then the others depth-first.
    EXPECT_LT(text.find("Node ID = 1\n"), text.find("Node ID = 2\n"));
    EXPECT_LT(text.find("Node ID = 3\n"), text.find("Node ID = 4\n"));
}

TEST(TreeModel, RolesAndModelTypes) {
    SurrogateTree tree = MakeSurrogateTree();
    std::unique_ptr<ScoreDictionary> targets(tree.model->GetVarsOfRole(ScoreModel::kRoleTarget));
    ASSERT_NE(targets, nullptr);
    EXPECT_EQ(targets->GetVarNames(), std::vector<std::string>{"T"});
    std::unique_ptr<ScoreDictionary> predictors(tree.model->GetVarsOfRole(ScoreModel::kRolePredictor));
    ASSERT_NE(predictors, nullptr);
    EXPECT_EQ(predictors->GetVarNames(), (std::vector<std::string>{"x", "y", "c"}));
    EXPECT_EQ(tree.model->GetVarsOfRole(ScoreModel::kRoleNone), nullptr);
    EXPECT_EQ(tree.model->GetModelType(), 15);
    tree.model->SetRuleSetScoreMethod(SkTreePMMLModel::kRuleSetVoting);
    EXPECT_EQ(tree.model->GetModelType(), 16);
    tree.model->SetMultipleNodes(new CompositeTreeNode(true));
    EXPECT_EQ(tree.model->GetModelType(), 17);
}

// A categorical target without value labels cannot be scored: SetRoot refuses it.
TEST(TreeModel, ACategoricalTargetNeedsItsValueLabels) {
    TreeDocument document("<DataDictionary><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
                          "<DataField name=\"T\" optype=\"categorical\" dataType=\"string\"/></DataDictionary>",
                          {});
    auto model = MakeModel(document, "T", {"x"});
    const std::string outcome = thrown::Outcome([&] { model->SetRoot(Node(ClsStats("0", "A", {}, 1))); });
    EXPECT_EQ(outcome, "E260126(T)");
}

}  // namespace tree_structure_test
