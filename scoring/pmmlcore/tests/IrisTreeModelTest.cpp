// The scoring data model end to end: scikit-learn's depth-3 decision tree on iris
// (data/iris_tree_sklearn.txt, made by tools/refgen/pmmlcore_iris_tree.py) rebuilt as a tree of
// simple predicates over scale splits, as a tree translator builds one, in a small model
// derived from BaseModel. All 150 rows are scored through one case record and one reused
// result and must give sklearn's predict exactly and predict_proba to 1e-15. With the root's
// field blanked in ten rows the root's predicates are unknown and the model falls back on the
// target's priors.
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/ScaleSplit.h"
#include "pmmlcore/SimplePredicate.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/ValueProbability.h"
#include "pmmlcore/ValueProbabilitySet.h"

#include "ArmedAllocationCounter.h"
#include "SklearnIrisTree.h"
#include "TestScoreModel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace iris_tree_model_test {

using namespace AkVelmoraScore_820;

using sklearniris::kClasses;
using sklearniris::kFeatures;
using sklearniris::SklearnNode;
using sklearniris::SklearnRow;
using sklearniris::SklearnTree;
const char* const kTarget = "Species";

SklearnTree ReadSklearnTree() { return sklearniris::ReadSklearnTree(AK_SOURCE_TESTS_DIR "/data/iris_tree_sklearn.txt"); }

std::vector<std::array<double, 4>> ReadIris() { return sklearniris::ReadIrisMeasurements(AK_TESTDATA_DIR "/iris.csv"); }

// A decision tree as the tree translator builds one: every child node carries the predicate
// that leads to it, a simple predicate over a scale split whose one range (x <= threshold for
// the left child, x > threshold for the right) leads to child 0. Leaves hold the class
// probabilities. Scoring walks from the root by the left child's predicate (true: left, false:
// right); an unknown predicate ends the walk and the record falls back on the target's priors.
class IrisTreeModel : public TestScoreModel {
public:
    explicit IrisTreeModel(const SklearnTree& tree) {
        auto* data = new BaseDictionary();
        for (const std::string& name : kFeatures) data->AddVar(name, new DictVar(name, ScoreDictVar::kNUMERIC_VAR));
        auto* target = new DictVar(kTarget, ScoreDictVar::STRING_VAR);
        target->SetMLevel(ScoreDictVar::NOMINAL);
        // Priors: the class proportions of the training data (the root's counts).
        auto* priors = new ValueProbabilitySet();
        double total = 0.0;
        for (double count : tree.nodes[0].counts) total += count;
        for (int c = 0; c < kClasses; ++c) {
            priors->Add(new ValueProbability(new StringValue(tree.classes[c]), tree.nodes[0].counts[c] / total));
        }
        target->SetValueProbabilities(priors);
        data->AddVar(kTarget, target);
        SetScoreDictionary(data);
        for (const std::string& name : kFeatures) EXPECT_TRUE(SetVarRole(name, 2));
        EXPECT_TRUE(SetVarRole(kTarget, 1));

        for (const std::string& name : tree.classes) fvClassValues.emplace_back(name);
        for (const SklearnNode& source : tree.nodes) {
            Node node;
            node.left = source.left;
            node.right = source.right;
            double total = 0.0;
            for (double count : source.counts) total += count;
            for (int c = 0; c < kClasses; ++c) node.proba[c] = source.counts[c] / total;
            // sklearn's predict: the first class of the largest probability.
            for (int c = 1; c < kClasses; ++c) {
                if (node.proba[c] > node.proba[node.predicted]) node.predicted = c;
            }
            fvNodes.push_back(std::move(node));
        }
        for (const SklearnNode& source : tree.nodes) {
            if (source.feature < 0) continue;
            const ScoreDictVar* field = data->GetVar(kFeatures[source.feature]);
            fvNodes[source.left].predicate = MakePredicate(field, source.threshold, true);
            fvNodes[source.right].predicate = MakePredicate(field, source.threshold, false);
        }
    }

protected:
    AkScore::AkStatus ScoreRecord(const ScoreCaseRecord& record, TestClsResult& result) override {
        if (!fIndexesResolved) {
            // The first record fixes the slot of every field the predicates read.
            for (const std::string& name : kFeatures) GetDictionary()->GetVar(name)->SetValueIndex(record.GetIndex(name));
            fIndexesResolved = true;
        }
        int at = 0;
        while (fvNodes[at].left >= 0) {
            const Node& node = fvNodes[at];
            // The left child's condition decides; its negation is the right child's.
            const int answer = fvNodes[node.left].predicate->Evaluate(&record, nullptr);
            if (answer == ScorePredicate::kPredUnknown) return HandleMissingValue(&result);
            at = answer == ScorePredicate::kPredTrue ? node.left : node.right;
        }
        const Node& leaf = fvNodes[at];
        result.SetPrediction(&fvClassValues[leaf.predicted]);
        result.SetConfidence(leaf.proba[leaf.predicted]);
        for (int c = 0; c < kClasses; ++c) result.AddValuePercent(&fvClassValues[c], leaf.proba[c]);
        return AkScore::AkStatus();
    }

private:
    struct Node {
        int left = -1;
        int right = -1;
        std::array<double, kClasses> proba{};
        int predicted = 0;
        std::unique_ptr<ScorePredicate> predicate; // the condition that leads to this node
    };

    static std::unique_ptr<ScorePredicate> MakePredicate(const ScoreDictVar* field, double threshold, bool atMost) {
        auto* split = new ScaleSplit(field);
        const double inf = NumericValue::GetInfinity();
        split->PutSplit(atMost ? new Range(-inf, threshold, false, true) : new Range(threshold, inf, false, false), 0);
        return std::make_unique<SimplePredicate>(split);
    }

    std::vector<Node> fvNodes;
    std::vector<StringValue> fvClassValues;
    bool fIndexesResolved = false;
};

class IrisTreeModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        fTree = ReadSklearnTree();
        fIris = ReadIris();
        ASSERT_EQ(fTree.classes.size(), static_cast<size_t>(kClasses));
        ASSERT_EQ(fTree.rows.size(), fIris.size());
        ASSERT_EQ(fIris.size(), 150u);
        for (const std::string& name : kFeatures) fRecord.Add(name, new NumericValue(0.0));
    }

    // Refills the one case record with row r; a blanked field holds the system-missing number.
    const ScoreCaseRecord* Fill(size_t r, int blankedFeature = -1) {
        for (int f = 0; f < 4; ++f) {
            fRecord.SetValue(f, f == blankedFeature ? NumericValue::GetSysmisValue() : fIris[r][static_cast<size_t>(f)]);
        }
        return &fRecord;
    }

    SklearnTree fTree;
    std::vector<std::array<double, 4>> fIris;
    CaseRecord fRecord;
};

TEST_F(IrisTreeModelTest, ScoresEveryRowAsSklearn) {
    IrisTreeModel model(fTree);
    ScoreResult* result = nullptr;
    for (size_t r = 0; r < fIris.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const AkScore::AkStatus status = model.GetScore(Fill(r), result, false);
        ASSERT_TRUE(status.IsOK()) << status.GetErrorCode();
        auto* cls = dynamic_cast<TestClsResult*>(result);
        ASSERT_NE(cls, nullptr);
        const SklearnRow& expected = fTree.rows[r];
        ASSERT_NE(cls->GetPrediction(), nullptr);
        EXPECT_EQ(cls->GetPrediction()->GetString(), fTree.classes[static_cast<size_t>(expected.predicted)]);
        const auto& pairs = cls->GetAllValuePercent();
        ASSERT_EQ(pairs.size(), static_cast<size_t>(kClasses));
        for (int c = 0; c < kClasses; ++c) {
            EXPECT_EQ(pairs[c].first->GetString(), fTree.classes[static_cast<size_t>(c)]);
            EXPECT_NEAR(pairs[c].second, expected.proba[c], 1e-15);
        }
        EXPECT_EQ(cls->GetConfidence(), expected.proba[expected.predicted]);
    }
    delete result;
}

TEST_F(IrisTreeModelTest, RowsWithoutTheRootFieldFallBackOnThePriors) {
    IrisTreeModel model(fTree);
    const int rootFeature = fTree.nodes[0].feature;
    ASSERT_GE(rootFeature, 0);
    ScoreResult* result = nullptr;
    for (size_t r = 0; r < fIris.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        const bool blanked = r % 15 == 7; // ten rows, spread over the three species
        ASSERT_TRUE(model.GetScore(Fill(r, blanked ? rootFeature : -1), result, false).IsOK());
        auto* cls = dynamic_cast<TestClsResult*>(result);
        ASSERT_NE(cls, nullptr);
        if (!blanked) {
            EXPECT_EQ(cls->GetPrediction()->GetString(), fTree.classes[static_cast<size_t>(fTree.rows[r].predicted)]);
            continue;
        }
        // Three equal priors: the first class wins the tie, with confidence 1/3, and the pairs
        // are the three priors in order.
        ASSERT_NE(cls->GetPrediction(), nullptr);
        EXPECT_EQ(cls->GetPrediction()->GetString(), fTree.classes[0]);
        EXPECT_DOUBLE_EQ(cls->GetConfidence(), 1.0 / 3.0);
        const auto& pairs = cls->GetAllValuePercent();
        ASSERT_EQ(pairs.size(), static_cast<size_t>(kClasses));
        for (int c = 0; c < kClasses; ++c) {
            EXPECT_EQ(pairs[c].first->GetString(), fTree.classes[static_cast<size_t>(c)]);
            EXPECT_DOUBLE_EQ(pairs[c].second, 1.0 / 3.0);
        }
    }
    delete result;
}

// One record and one result serve every row: after the first row nothing is allocated.
TEST_F(IrisTreeModelTest, ReusedRecordAndResultAllocateNothingAfterTheFirstRow) {
    IrisTreeModel model(fTree);
    ScoreResult* result = nullptr;
    const int rootFeature = fTree.nodes[0].feature;
    for (size_t r = 0; r < fIris.size(); ++r) {
        long count = 0;
        {
            AllocationCounting::ArmedCounter counter;
            model.GetScore(Fill(r, r % 15 == 7 ? rootFeature : -1), result, false);
            count = counter.Count();
        }
        if (r > 0) {
            EXPECT_EQ(count, 0) << "row " << r;
        }
    }
    delete result;
}

}  // namespace iris_tree_model_test
