// scikit-learn's depth-3 decision tree on iris (the golden file of the scoring core's
// end-to-end test, written by tools/refgen/pmmlcore_iris_tree.py with
// DecisionTreeClassifier(max_depth=3, random_state=0)) as rule sets: each rule is the "and" of
// its node's path (lessOrEqual the threshold to the left, greaterThan to the right), read by
// the scoring core's compound predicate reader.
// - One rule per leaf under firstHit: every row of testdata/iris.csv gets sklearn's predict,
//   the leaf's majority share as confidence and the leaf as the only fired rule.
// - One rule per node (weight = node count, confidence = majority share) under weightedSum and
//   weightedMax on a copy with ten blanked cells: class, confidence (1e-15) and fired rules
//   equal the numpy evaluation of tools/refgen/ruleeval_iris_rules.py, which treats a step on
//   a blank cell as unknown.
#include "RuleFixture.h"
#include "SklearnIrisTree.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace iris_rules_test {

using namespace AkVelmoraScore_820;
using namespace ruletest;

using sklearniris::kClasses;
using sklearniris::kFeatures;
using sklearniris::SklearnNode;
using sklearniris::SklearnTree;

// Confidences are shares and their sums over fired rules: a few roundings.
constexpr double kTolerance = 1e-15;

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

int Majority(const SklearnNode& node) {
    int best = 0;
    for (int c = 1; c < kClasses; ++c) {
        if (node.counts[c] > node.counts[best]) best = c;
    }
    return best;
}

double Total(const SklearnNode& node) { return node.counts[0] + node.counts[1] + node.counts[2]; }

// Each node's predicate: True for the root, else the "and" of its path's steps.
std::vector<std::string> NodePredicates(const SklearnTree& tree) {
    std::vector<std::vector<std::string>> steps(tree.nodes.size());
    for (size_t id = 0; id < tree.nodes.size(); ++id) {
        const SklearnNode& node = tree.nodes[id];
        if (node.feature < 0) continue;
        const std::string& field = kFeatures[static_cast<size_t>(node.feature)];
        steps[static_cast<size_t>(node.left)] = steps[id];
        steps[static_cast<size_t>(node.left)].push_back(Simple(field, "lessOrEqual", Exact(node.threshold)));
        steps[static_cast<size_t>(node.right)] = steps[id];
        steps[static_cast<size_t>(node.right)].push_back(Simple(field, "greaterThan", Exact(node.threshold)));
    }
    std::vector<std::string> out;
    for (const std::vector<std::string>& path : steps) out.push_back(path.empty() ? "<True/>" : Compound("and", path));
    return out;
}

struct NodeRulesGolden {
    std::vector<std::pair<int, int>> blanks;
    struct Score {
        int category;
        double confidence;
        std::vector<std::string> fired;
    };
    std::map<std::string, std::vector<Score>> scores; // by method
};

NodeRulesGolden ReadGolden(const std::string& path) {
    NodeRulesGolden golden;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "blank") {
            std::pair<int, int> cell;
            fields >> cell.first >> cell.second;
            golden.blanks.push_back(cell);
        } else if (kind == "score") {
            std::string method;
            std::string ids;
            int row = 0;
            NodeRulesGolden::Score score;
            fields >> method >> row >> score.category >> score.confidence >> ids;
            std::istringstream list(ids);
            for (std::string id; std::getline(list, id, ',');) score.fired.push_back(id);
            EXPECT_EQ(row, static_cast<int>(golden.scores[method].size()));
            golden.scores[method].push_back(score);
        }
    }
    return golden;
}

class IrisRules : public testing::Test {
protected:
    void SetUp() override {
        fTree = sklearniris::ReadSklearnTree(AK_IRIS_TREE_GOLDEN);
        fRows = sklearniris::ReadIrisMeasurements(std::string(AK_TESTDATA_DIR) + "/iris.csv");
        ASSERT_EQ(fTree.classes.size(), static_cast<size_t>(kClasses));
        ASSERT_EQ(fRows.size(), 150u);
    }

    // A model with one rule set holding a rule for each node that keep() accepts.
    template <typename Keep>
    std::unique_ptr<RuleSetModel> Build(RuleSetModel::RuleSetMethod method, Keep keep) {
        fpDocument = std::make_unique<RuleDocument>(Dictionary(fTree.classes), NodePredicates(fTree));
        auto model = MakeModel(*fpDocument, "Species");
        model->SetAllRuleSelectionMethods({method}, 0);
        for (size_t id = 0; id < fTree.nodes.size(); ++id) {
            const SklearnNode& node = fTree.nodes[id];
            if (!keep(node)) continue;
            const int majority = Majority(node);
            EXPECT_TRUE(AddRule(*model, 0, std::to_string(id), fTree.classes[static_cast<size_t>(majority)],
                                node.counts[static_cast<size_t>(majority)] / Total(node), Total(node),
                                fpDocument->Predicate(id)));
        }
        return model;
    }

    void Fill(CaseRecord& record, const std::array<double, 4>& row) {
        for (size_t k = 0; k < kFeatures.size(); ++k) {
            if (record.Get(kFeatures[k]) == nullptr) record.Add(kFeatures[k], new NumericValue(0.0));
            if (std::isnan(row[k])) {
                record.SetMissingValue(kFeatures[k]);
            } else {
                record.SetValue(kFeatures[k], row[k]);
            }
        }
    }

    SklearnTree fTree;
    std::vector<std::array<double, 4>> fRows;
    std::unique_ptr<RuleDocument> fpDocument;
};

TEST_F(IrisRules, LeafRulesUnderFirstHitPredictAsSklearn) {
    auto model = Build(RuleSetModel::kFirstHit, [](const SklearnNode& node) { return node.feature < 0; });
    CaseRecord record;
    ScoreResult* result = nullptr;
    for (size_t i = 0; i < fRows.size(); ++i) {
        Fill(record, fRows[i]);
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        const int predicted = fTree.rows[i].predicted;
        EXPECT_EQ(PredictionText(result), fTree.classes[static_cast<size_t>(predicted)]) << "row " << i;
        // The one fired rule is the leaf whose majority share is the confidence.
        const std::vector<std::string> fired = FiredIDs(result);
        ASSERT_EQ(fired.size(), 1u) << "row " << i;
        const SklearnNode& leaf = fTree.nodes[static_cast<size_t>(std::stoi(fired[0]))];
        EXPECT_EQ(leaf.feature, -1);
        EXPECT_NEAR(result->GetConfidence(), leaf.counts[static_cast<size_t>(predicted)] / Total(leaf), kTolerance);
    }
    delete result;
}

class IrisNodeRules : public IrisRules, public testing::WithParamInterface<RuleSetModel::RuleSetMethod> {};

TEST_P(IrisNodeRules, BlankedRowsEqualNumpy) {
    const RuleSetModel::RuleSetMethod method = GetParam();
    const NodeRulesGolden golden = ReadGolden(std::string(AK_SOURCE_TESTS_DIR) + "/data/iris_node_rules.txt");
    const std::string name = method == RuleSetModel::kWeightedSum ? "weightedSum" : "weightedMax";
    const std::vector<NodeRulesGolden::Score>& expected = golden.scores.at(name);
    ASSERT_EQ(expected.size(), fRows.size());
    ASSERT_EQ(golden.blanks.size(), 10u);
    for (const auto& [row, column] : golden.blanks) fRows.at(static_cast<size_t>(row)).at(static_cast<size_t>(column)) = NAN;
    auto model = Build(method, [](const SklearnNode&) { return true; });
    CaseRecord record;
    ScoreResult* result = nullptr;
    for (size_t i = 0; i < fRows.size(); ++i) {
        Fill(record, fRows[i]);
        ASSERT_TRUE(model->GetScore(&record, result, false).IsOK());
        EXPECT_EQ(PredictionText(result), fTree.classes[static_cast<size_t>(expected[i].category)]) << "row " << i;
        EXPECT_NEAR(result->GetConfidence(), expected[i].confidence, kTolerance) << "row " << i;
        EXPECT_EQ(FiredIDs(result), expected[i].fired) << "row " << i;
    }
    delete result;
}

INSTANTIATE_TEST_SUITE_P(Methods, IrisNodeRules, testing::Values(RuleSetModel::kWeightedSum, RuleSetModel::kWeightedMax),
                         [](const testing::TestParamInfo<RuleSetModel::RuleSetMethod>& info) {
                             return info.param == RuleSetModel::kWeightedSum ? std::string("weightedSum") : std::string("weightedMax");
                         });

}  // namespace iris_rules_test
