/*
 * Tests the predictor ranking in two ways: against the variable importance that rpart reports for
 * two trees, and on a small hand-made tree with awkward statistics. ReadGolden parses the text
 * file into RpartTree records, Build turns such a record into linked nodes, and TreeOf wraps the
 * root in a tree the ranking can read. The rpart comparison uses shares of the total, so a
 * constant factor between the two scales does not matter.
 */
#include "treeimportance/PredictorRank.h"

#include "TreeFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace predictor_rank_test {

using namespace TreeOut_800;

// One rpart tree of the golden file: its splits with their improvements and surrogates, and
// rpart's variable importance.
struct RpartTree {
    // The position of a name in this list is the predictor index used in the split rules.
    std::vector<std::string> predictors;
    std::map<int, std::pair<std::string, double>> splits;                     // node number
    std::map<int, std::vector<std::pair<std::string, double>>> surrogates;     // node number
    std::map<std::string, double> importance;
};

std::map<std::string, RpartTree> ReadGolden() {
    std::ifstream in(AK_SOURCE_TESTS_DIR "/data/importance_rpart.txt");
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function with a result. If the file cannot be read, the map stays empty and the size check
    // in the test stops it.
    EXPECT_TRUE(in.good());
    std::map<std::string, RpartTree> trees;
    // Points into the map. This is sound because std::map does not move its elements when others
    // are inserted. The node, surrogate and importance lines write through it, so a tree line has
    // to come before them.
    RpartTree* current = nullptr;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "tree") {
            std::string name;
            words >> name;
            current = &trees[name];
            // The remaining words of the line are the predictor names, in index order.
            std::string predictor;
            while (words >> predictor) current->predictors.push_back(predictor);
        } else if (kind == "node") {
            int node = 0;
            std::string variable;
            double improvement = 0;
            words >> node >> variable >> improvement;
            current->splits[node] = {variable, improvement};
        } else if (kind == "surrogate") {
            int node = 0;
            std::string variable;
            double adj = 0;
            words >> node >> variable >> adj;
            // A node may have several surrogate lines; they are appended in file order.
            current->surrogates[node].emplace_back(variable, adj);
        } else if (kind == "importance") {
            std::string variable;
            double value = 0;
            words >> variable >> value;
            current->importance[variable] = value;
        }
    }
    return trees;
}

int IndexOf(const RpartTree& t, const std::string& name) {
    for (size_t i = 0; i < t.predictors.size(); ++i) {
        if (t.predictors[i] == name) return static_cast<int>(i);
    }
    // An unknown name fails the test but does not stop it, and the caller goes on with -1.
    ADD_FAILURE() << name;
    return -1;
}

// Node k of rpart's numbering, with children 2k and 2k + 1 (leaves where rpart has no split).
tree_800::NodeImp* Build(const RpartTree& t, int k) {
    tree_800::NodeImp* node = new tree_800::NodeImp();
    node->SetId(static_cast<unsigned>(k));
    const auto split = t.splits.find(k);
    // A number without a split is a leaf, and this is where the recursion ends.
    if (split == t.splits.end()) return node;
    // The ranking reads only the predictor index and the statistics of a rule, so the 0.5 has no
    // effect on the result.
    tree_800::OSplitRule* primary = new tree_800::OSplitRule(IndexOf(t, split->second.first), 0.5);
    primary->SetStatistic(tree_800::kImprovement, split->second.second);
    node->AddCompetitor(primary);
    const auto surrogates = t.surrogates.find(k);
    if (surrogates != t.surrogates.end()) {
        for (const auto& s : surrogates->second) {
            tree_800::OSplitRule* rule = new tree_800::OSplitRule(IndexOf(t, s.first), 0.5);
            rule->SetStatistic(tree_800::kAssociation, s.second);
            // Rules and children are handed to the node as raw pointers, and nothing in this
            // function deletes them.
            node->AddSurrogate(rule);
        }
    }
    // The numbers follow from the parent: node 3 gets the children 6 and 7. The left one must be
    // added first to keep that order.
    node->AddChild(Build(t, 2 * k));
    node->AddChild(Build(t, 2 * k + 1));
    return node;
}

// A null root is accepted and gives the tree without a root that the last check needs.
std::unique_ptr<treetest::HandTree> TreeOf(std::unique_ptr<tree_800::NodeImp> root) {
    return std::make_unique<treetest::HandTree>(std::move(root), std::make_unique<tree_800::CCartSettings>(),
                                                true, 0, 0);
}

// The splits and surrogate associations of rpart's kyphosis and car.test.frame trees give
// rpart's variable importance, normalised to sum 1, in rpart's order.
TEST(PredictorRank, MatchesRpartVariableImportance) {
    const std::map<std::string, RpartTree> golden = ReadGolden();
    // This must stop the test at once, because with an empty map the loop would check nothing and
    // the test would pass.
    ASSERT_EQ(golden.size(), 2u);
    for (const auto& [name, t] : golden) {
        SCOPED_TRACE(name);
        // Numbering starts at 1 for the root; from 0 the left child 2 * 0 would be node 0 again.
        const auto tree = TreeOf(std::unique_ptr<tree_800::NodeImp>(Build(t, 1)));
        PredictorRank rank;
        ASSERT_TRUE(rank.ComputeVariableImportance(*tree, CartPredictorImportanceSettings(1.0)).IsOK());
        ASSERT_EQ(rank.GetNumRanked(), static_cast<int>(t.importance.size()));
        // Both totals are needed before any entry is compared, since each importance is divided by
        // the sum on its own side.
        double ours = 0;
        double theirs = 0;
        for (int i = 0; i < rank.GetNumRanked(); ++i) ours += rank.GetPredictorImportance(i)->GetImportance();
        for (const auto& entry : t.importance) theirs += entry.second;
        // Starts above any expected importance, so the first entry passes the order check.
        double previous = 1e300;
        for (int i = 0; i < rank.GetNumRanked(); ++i) {
            const PredictorImportance* entry = rank.GetPredictorImportance(i);
            const std::string& predictor = t.predictors[static_cast<size_t>(entry->GetPredictorIndex())];
            ASSERT_EQ(t.importance.count(predictor), 1u) << predictor;
            EXPECT_NEAR(entry->GetImportance() / ours, t.importance.at(predictor) / theirs, 1e-9) << predictor;
            // Less or equal, because predictors with the same importance may follow each other.
            EXPECT_LE(entry->GetImportance(), previous);
            previous = entry->GetImportance();
        }
        // One past the last rank and a negative rank must both give null.
        EXPECT_EQ(rank.GetPredictorImportance(rank.GetNumRanked()), nullptr);
        EXPECT_EQ(rank.GetPredictorImportance(-1), nullptr);
    }
}

// The surrogate weight scales the surrogates' share; a missing improvement counts 0 and a
// negative association (not computed) adds nothing; a predictor used only with importance 0
// is still ranked, after the others; a tree without a root ranks nothing.
TEST(PredictorRank, SurrogateWeightMissingStatisticsAndNoRoot) {
    // The root splits on predictor 0 with improvement 4 and has surrogates on predictors 1 and 2.
    // Its left child splits on predictor 3, and the other nodes are leaves.
    auto root = std::make_unique<tree_800::NodeImp>();
    tree_800::OSplitRule* primary = new tree_800::OSplitRule(0, 1.0);
    primary->SetStatistic(tree_800::kImprovement, 4.0);
    root->AddCompetitor(primary);
    tree_800::OSplitRule* strong = new tree_800::OSplitRule(1, 1.0);
    strong->SetStatistic(tree_800::kAssociation, 0.5);
    root->AddSurrogate(strong);
    tree_800::OSplitRule* unknown = new tree_800::OSplitRule(2, 1.0);
    // Counted as it stands, -1 would give predictor 2 an importance of -4 at weight 1; it has to
    // be raised to 0.
    unknown->SetStatistic(tree_800::kAssociation, -1);
    root->AddSurrogate(unknown);
    tree_800::NodeImp* left = new tree_800::NodeImp();
    left->AddCompetitor(new tree_800::OSplitRule(3, 2.0));  // no improvement
    // The children are needed for this split to be visited at all; without them the node would be
    // passed over as a leaf and predictor 3 would not be ranked.
    left->AddChild(new tree_800::NodeImp());
    left->AddChild(new tree_800::NodeImp());
    root->AddChild(left);
    root->AddChild(new tree_800::NodeImp());
    const auto tree = TreeOf(std::move(root));

    // The expected share of predictor 1 is weight * association * improvement: 1.0 * 0.5 * 4.0 =
    // 2.0, 0.25 * 0.5 * 4.0 = 0.5, and 0 for weight 0.
    const struct {
        double weight;
        double surrogate;
    } cases[] = {{1.0, 2.0}, {0.25, 0.5}, {0.0, 0.0}};
    for (const auto& c : cases) {
        PredictorRank rank;
        ASSERT_TRUE(rank.ComputeVariableImportance(*tree, CartPredictorImportanceSettings(c.weight)).IsOK());
        // All four predictors count, even at weight 0, where only predictor 0 has an importance
        // above 0.
        ASSERT_EQ(rank.GetNumRanked(), 4);
        std::map<int, double> byPredictor;
        for (int i = 0; i < 4; ++i) {
            // Collected by predictor, so the value checks do not depend on the rank each one got.
            byPredictor[rank.GetPredictorImportance(i)->GetPredictorIndex()] = rank.GetPredictorImportance(i)->GetImportance();
        }
        // Predictor 0 leads in all three cases, as its 4.0 exceeds the largest surrogate share of
        // 2.0.
        EXPECT_EQ(rank.GetPredictorImportance(0)->GetPredictorIndex(), 0);
        EXPECT_DOUBLE_EQ(byPredictor[0], 4.0);
        EXPECT_DOUBLE_EQ(byPredictor[1], c.surrogate);
        EXPECT_DOUBLE_EQ(byPredictor[2], 0.0);
        EXPECT_DOUBLE_EQ(byPredictor[3], 0.0);
    }

    PredictorRank rank;
    // The temporary tree lives until the end of the full expression, so the reference stays valid
    // during the call.
    EXPECT_TRUE(rank.ComputeVariableImportance(*TreeOf(nullptr), CartPredictorImportanceSettings(1.0)).IsError());
    EXPECT_EQ(rank.GetPredictorImportance(0), nullptr);
}

}  // namespace predictor_rank_test
