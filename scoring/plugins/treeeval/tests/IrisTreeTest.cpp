// scikit-learn's depth-3 decision tree on iris (the golden file of the scoring core's
// end-to-end test, written by tools/refgen/pmmlcore_iris_tree.py with
// DecisionTreeClassifier(max_depth=3, random_state=0)) rebuilt as a tree of simple predicates:
// each child entered by "lessOrEqual" (left) or "greaterThan" (right) the node's threshold, each
// node's statistics holding its class counts. All 150 rows of testdata/iris.csv are scored
// through one case record and one reused result and must give sklearn's predict exactly,
// predict_proba as the percents to 1e-15, the Laplace confidence (c + 1) / (n + 3) of the
// leaf's counts and the leaf's node index as identifier.
#include "SklearnIrisTree.h"
#include "TreeFixture.h"

#include "pmmlcore/CaseRecord.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

namespace iris_tree_test {

using namespace AkVelmoraScore_820;
using namespace treetest;


using sklearniris::kClasses;
using sklearniris::kFeatures;
using sklearniris::SklearnNode;
using sklearniris::SklearnTree;

std::string Exact(double x) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", x);
    return buffer;
}

std::string Dictionary(const std::vector<std::string>& classes) {
    std::string out = "<DataDictionary>";
    for (const std::string& name : kFeatures) out += "<DataField name=\"" + name + "\" optype=\"continuous\" dataType=\"double\"/>";
    out += "<DataField name=\"Species\" optype=\"categorical\" dataType=\"string\">";
    for (const std::string& name : classes) out += "<Value value=\"" + name + "\"/>";
    return out + "</DataField></DataDictionary>";
}


// sklearn's predict of a node: the first class of the largest count.
int Predicted(const SklearnNode& node) {
    int best = 0;
    for (int c = 1; c < kClasses; ++c) {
        if (node.counts[c] > node.counts[best]) best = c;
    }
    return best;
}

double Total(const SklearnNode& node) { return node.counts[0] + node.counts[1] + node.counts[2]; }

TreeNode* BuildNode(const SklearnTree& tree, int id, TreeDocument& document, size_t& nextPredicate) {
    const SklearnNode& source = tree.nodes[static_cast<size_t>(id)];
    std::vector<Share> shares;
    for (int c = 0; c < kClasses; ++c) shares.emplace_back(tree.classes[c], source.counts[c] / Total(source));
    auto* stats = ClsStats(std::to_string(id), tree.classes[Predicted(source)], shares, Total(source));
    if (source.feature < 0) return Node(stats);
    ScorePredicate* left = document.Predicate(nextPredicate++);
    ScorePredicate* right = document.Predicate(nextPredicate++);
    // Children are built after their parent's predicates, as the predicates were listed.
    std::vector<std::pair<ScorePredicate*, TreeNode*>> children;
    children.emplace_back(left, nullptr);
    children.emplace_back(right, nullptr);
    children[0].second = BuildNode(tree, source.left, document, nextPredicate);
    children[1].second = BuildNode(tree, source.right, document, nextPredicate);
    return Node(stats, children);
}

// Predicate fragments in the order BuildNode consumes them (depth-first, left before right).
std::vector<std::string> PredicatesDepthFirst(const SklearnTree& tree, int id) {
    const SklearnNode& node = tree.nodes[static_cast<size_t>(id)];
    if (node.feature < 0) return {};
    std::vector<std::string> out = {Simple(kFeatures[node.feature], "lessOrEqual", Exact(node.threshold)),
                                    Simple(kFeatures[node.feature], "greaterThan", Exact(node.threshold))};
    for (int child : {node.left, node.right}) {
        for (std::string& fragment : PredicatesDepthFirst(tree, child)) out.push_back(std::move(fragment));
    }
    return out;
}

TEST(IrisTree, EveryRowAsScikitLearnPredicts) {
    const SklearnTree golden = sklearniris::ReadSklearnTree(AK_IRIS_TREE_GOLDEN);
    ASSERT_EQ(golden.classes.size(), 3u);
    ASSERT_EQ(golden.rows.size(), 150u);
    TreeDocument document(Dictionary(golden.classes), PredicatesDepthFirst(golden, 0));
    auto model = MakeModel(document, "Species", {kFeatures.begin(), kFeatures.end()});
    size_t nextPredicate = 0;
    model->SetRoot(BuildNode(golden, 0, document, nextPredicate));
    EXPECT_EQ(model->GetModelType(), SkTreePMMLModel::kSingleTreeModel);

    const std::vector<std::array<double, 4>> iris = sklearniris::ReadIrisMeasurements(AK_TESTDATA_DIR "/iris.csv");
    ASSERT_EQ(iris.size(), golden.rows.size());
    CaseRecord record;
    for (const std::string& name : kFeatures) record.Add(name, new NumericValue(0.0));
    ScoreResult* result = nullptr;
    int leavesSeen = 0;
    std::vector<bool> seen(golden.nodes.size(), false);
    for (size_t row = 0; row < iris.size(); ++row) {
        for (size_t f = 0; f < kFeatures.size(); ++f) record.SetValue(kFeatures[f], iris[row][f]);
        ScoreResult* before = result;
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK()) << row;
        if (before != nullptr) {
            EXPECT_EQ(result, before) << "the result is reused";
        }
        const auto* answer = dynamic_cast<const TreeClsResult*>(result);
        ASSERT_NE(answer, nullptr);
        const sklearniris::SklearnRow& expected = golden.rows[row];
        EXPECT_EQ(PredictionText(answer), golden.classes[static_cast<size_t>(expected.predicted)]) << row;
        ASSERT_EQ(answer->GetAllValuePercent().size(), 3u);
        for (int c = 0; c < kClasses; ++c) {
            EXPECT_EQ(answer->GetAllValuePercent()[c].first->GetString(), golden.classes[c]);
            EXPECT_NEAR(answer->GetAllValuePercent()[c].second, expected.proba[c], 1e-15) << row;
        }
        const int leaf = std::stoi(answer->GetNodeID());
        const SklearnNode& node = golden.nodes.at(static_cast<size_t>(leaf));
        EXPECT_EQ(node.feature, -1) << "a leaf answers";
        const double n = Total(node);
        const double c = node.counts[static_cast<size_t>(Predicted(node))];
        EXPECT_NEAR(answer->GetConfidence(), (c + 1.0) / (n + 3.0), 1e-15) << row;
        if (!seen[static_cast<size_t>(leaf)]) ++leavesSeen;
        seen[static_cast<size_t>(leaf)] = true;
    }
    EXPECT_GE(leavesSeen, 5); // the rows reach most leaves of the depth-3 tree
    delete result;
}


}  // namespace iris_tree_test
