// The category values of a tree read from a PMML document: every node's prediction and every
// pair of its distribution name a category by the one value the model keeps for that category
// text, instead of each node and pair holding a copy of its own (a tree of many nodes kept the
// same few categories once per node and twice per distribution entry). Results are unchanged,
// and the model deletes every value once (the sanitizer sees a double delete or a leak).
#include "FactoryFixture.h"

#include "treeeval/TreeClsResult.h"
#include "treeeval/TreeNode.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace node_values_test {

using namespace AkVelmoraScore_820;
using treetest::FactoryReading;

const TreeClsResult* StatsOf(const TreeNode* node) { return dynamic_cast<const TreeClsResult*>(node->GetNodeStats()); }

// A document over x (continuous) and the target y, whose root has one child per score:
// child i holds x < i + 1 and a distribution (of the given category texts) with counts
// 1 + (i + k) % 3 for category k.
std::string Document(const std::string& targetField, const std::vector<std::string>& scores,
                     const std::vector<std::string>& categories) {
    std::string text = "<PMML version=\"4.1\"><DataDictionary><DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>" +
                       targetField + "</DataDictionary><TreeModel functionName=\"classification\"><MiningSchema>"
                       "<MiningField name=\"x\"/><MiningField name=\"y\" usageType=\"predicted\"/></MiningSchema>"
                       "<Node score=\"" + scores[0] + "\"><True/>";
    for (size_t i = 0; i < scores.size(); ++i) {
        text += "<Node score=\"" + scores[i] + "\"><SimplePredicate field=\"x\" operator=\"lessThan\" value=\"" +
                std::to_string(i + 1) + "\"/>";
        for (size_t k = 0; k < categories.size(); ++k) {
            text += "<ScoreDistribution value=\"" + categories[k] + "\" recordCount=\"" + std::to_string(1 + (i + k) % 3) +
                    "\"/>";
        }
        text += "</Node>";
    }
    return text + "</Node></TreeModel></PMML>";
}

struct SharingCase {
    const char* what;
    std::string targetField;
    std::vector<std::string> scores;
    std::vector<std::string> categories;
};

class NodeValues : public FactoryReading {};

TEST_F(NodeValues, NodesShareOneValuePerCategoryText) {
    const std::string strings = "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/>"
                                "<Value value=\"b\"/><Value value=\"c\"/></DataField>";
    const std::string numbers = "<DataField name=\"y\" optype=\"categorical\" dataType=\"integer\"><Value value=\"1\"/>"
                                "<Value value=\"2\"/><Value value=\"3\"/></DataField>";
    // Without a Value list the first distribution names the target's categories.
    const std::string open = "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"/>";
    const SharingCase cases[] = {
        {"string categories", strings, {"a", "b", "a", "c", "b", "a"}, {"a", "b", "c"}},
        {"integer categories", numbers, {"2", "1", "2", "3"}, {"1", "2", "3"}},
        {"no Value list", open, {"b", "a", "b"}, {"a", "b"}},
    };
    for (const SharingCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<SkTreePMMLModel> model = Read(Document(c.targetField, c.scores, c.categories));
        ASSERT_NE(model, nullptr);
        const TreeNode* root = model->GetRoot();
        ASSERT_EQ(root->GetChildCount(), static_cast<int>(c.scores.size()));
        // The object first seen for each text, predictions and pairs together.
        std::map<std::string, const ScoreValue*> seen;
        const auto same = [&seen](const ScoreValue* value, const std::string& text) {
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(value->GetString(), text);
            const auto found = seen.emplace(text, value).first;
            EXPECT_EQ(found->second, value) << text;
        };
        same(StatsOf(root)->GetPrediction(), c.scores[0]);
        for (int i = 0; i < root->GetChildCount(); ++i) {
            const TreeClsResult* stats = StatsOf(root->GetChildAt(i));
            ASSERT_NE(stats, nullptr);
            same(stats->GetPrediction(), c.scores[static_cast<size_t>(i)]);
            const std::vector<ScoreClsResult::ValuePercent>& pairs = stats->GetAllValuePercent();
            ASSERT_EQ(pairs.size(), c.categories.size());
            double total = 0.0;
            for (size_t k = 0; k < c.categories.size(); ++k) total += 1 + (i + k) % 3;
            for (size_t k = 0; k < c.categories.size(); ++k) {
                same(pairs[k].first, c.categories[k]);
                const double count = 1 + (i + k) % 3;
                EXPECT_DOUBLE_EQ(pairs[k].second, count / total);
                EXPECT_DOUBLE_EQ(stats->GetRecordCount(pairs[k].first), count);
            }
        }
        std::set<const ScoreValue*> distinct;
        for (const auto& entry : seen) distinct.insert(entry.second);
        EXPECT_EQ(distinct.size(), seen.size()) << "two category texts share a value";
    }
}

TEST_F(NodeValues, SharedValuesScoreAsCopiesDid) {
    // x = 2.5 reaches the third child (x < 3 after x < 1 and x < 2 fail): score "a", counts
    // 3, 1, 2 of 6; its Laplace confidence (3 + 1) / (6 + 3).
    const std::string strings = "<DataField name=\"y\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/>"
                                "<Value value=\"b\"/><Value value=\"c\"/></DataField>";
    std::unique_ptr<SkTreePMMLModel> model = Read(Document(strings, {"a", "b", "a", "c"}, {"a", "b", "c"}));
    ASSERT_NE(model, nullptr);
    CaseRecord record;
    record.Add("x", new NumericValue(2.5));
    ScoreResult* raw = nullptr;
    ASSERT_TRUE(model->GetScore(&record, raw, false).IsOK());
    std::unique_ptr<ScoreResult> result(raw);
    const auto* cls = dynamic_cast<const TreeClsResult*>(result.get());
    ASSERT_NE(cls, nullptr);
    ASSERT_NE(cls->GetPrediction(), nullptr);
    EXPECT_EQ(cls->GetPrediction()->GetString(), "a");
    EXPECT_DOUBLE_EQ(cls->GetConfidence(), 4.0 / 9.0);
    const double expected[] = {3.0 / 6.0, 1.0 / 6.0, 2.0 / 6.0};
    const char* const names[] = {"a", "b", "c"};
    for (size_t k = 0; k < 3; ++k) {
        const StringValue category(names[k]);
        EXPECT_DOUBLE_EQ(cls->GetPercent(&category), expected[k]) << names[k];
    }
}

} // namespace node_values_test
