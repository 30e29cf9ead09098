#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "QuestFixture.h"
#include "TaggedGoldenLines.h"

using namespace questtest;

namespace {

// The records of a fixture: class code first, then the predictors, all continuous.
std::vector<std::vector<double>> Rows(const std::string& tag) {
    std::vector<std::vector<double>> rows;
    if (tag == "iris") {
        const std::map<std::string, double> species{{"setosa", 0}, {"versicolor", 1}, {"virginica", 2}};
        for (const auto& r : ReadCsv(std::string(AK_TESTDATA_DIR) + "/iris.csv"))
            rows.push_back({species.at(r[4]), Number(r[0]), Number(r[1]), Number(r[2]), Number(r[3])});
    } else {
        for (const auto& r : ReadCsv(std::string(AK_TESTDATA_DIR) + "/kyphosis.csv"))
            rows.push_back({Number(r[0]), Number(r[1]), Number(r[2]), Number(r[3])});
    }
    return rows;
}

// The node of a path code (1, then a digit per child position).
const quest_800::QuestNode* At(const QuestGrower& g, double code) {
    const std::string digits = std::to_string(static_cast<long long>(code));
    return g.Node(digits.substr(1));
}

} // namespace

// Trees grown to depth 3 on iris and kyphosis split where the transcription of the published
// algorithm in R splits: the same variables, cut points, adjusted p-values and node sizes.
TEST(QuestOracle, TreesMatchTheTranscription) {
    for (const std::string tag : {"iris", "kyph"}) {
        const std::vector<std::vector<double>> rows = Rows(tag);
        const int predictors = static_cast<int>(rows.at(0).size()) - 1;
        const auto lines = GoldenLines("quest_oracle_r.txt", tag);
        ASSERT_FALSE(lines.empty()) << tag;
        const int classes = static_cast<int>(lines[0].size()) - 5;
        QuestGrower g(Settings(std::vector<int>(static_cast<std::size_t>(predictors), 2), classes, 3), rows);
        ASSERT_TRUE(g.fAlg->CreateRoot().IsOK()) << tag;
        ASSERT_TRUE(g.fAlg->Grow(nullptr).IsOK()) << tag;
        for (const auto& line : lines) {
            const quest_800::QuestNode* node = At(g, line[0]);
            ASSERT_NE(node, nullptr) << tag << " " << line[0];
            EXPECT_EQ(node->GetNodeSize(tree_800::kLearningSample), line[1]) << tag << " " << line[0];
            const tree_800::ClsInfoImp* info = node->GetClsInfo(tree_800::kLearningSample);
            for (int c = 0; c < classes; ++c)
                EXPECT_EQ(info->GetClassCount(c), line[5 + static_cast<std::size_t>(c)]) << tag << " " << line[0];
            const bool split = line[2] >= 0;
            ASSERT_EQ(node->GetNumChildren(), split ? 2u : 0u) << tag << " " << line[0];
            if (!split) continue;
            const auto* rule = dynamic_cast<const tree_800::OSplitRule*>(node->GetCompetitorImp(0));
            ASSERT_NE(rule, nullptr);
            EXPECT_EQ(rule->GetPredictorIndex(), line[2]) << tag << " " << line[0];
            EXPECT_NEAR(rule->GetCutPoint(), line[3], 1e-10 * std::max(1.0, std::fabs(line[3]))) << tag << " " << line[0];
            double p = -1;
            rule->GetStatistic(tree_800::kAdjustedPValue, &p);
            EXPECT_NEAR(p, line[4], 1e-10) << tag << " " << line[0];
        }
    }
}
