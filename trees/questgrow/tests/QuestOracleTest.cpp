#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "QuestFixture.h"
#include "TaggedGoldenLines.h"
#include "questgrow/NominalToContinuous.h"
#include "treecache/ContingencyTable.h"

namespace quest_oracle_test {

using namespace questtest;

struct Fixture {
    const char* tag;
    const char* file;
    std::vector<int> levels;
    int classes;
};

// The records of a fixture: class code first, then the predictors.
std::vector<std::vector<double>> Rows(const Fixture& f) {
    if (std::string(f.tag) == "iris") return IrisRows();
    std::vector<std::vector<double>> rows;
    for (const auto& r : ReadCsv(f.file)) {
        std::vector<double> row;
        for (const std::string& cell : r) row.push_back(Number(cell));
        rows.push_back(row);
    }
    return rows;
}

// A nominal split in canonical order has the smallest category in child 0: true when this
// rule has it in child 1.
bool Flipped(const tree_800::SplitRuleImp* rule) {
    const auto* nominal = dynamic_cast<const tree_800::NSplitRule*>(rule);
    if (nominal == nullptr) return false;
    std::unique_ptr<tree_800::ValueSet> zero(rule->GetMappedValues(0));
    std::unique_ptr<tree_800::ValueSet> one(rule->GetMappedValues(1));
    const auto& a = static_cast<const tree_800::NValueSet&>(*zero).GetCodes();
    const auto& b = static_cast<const tree_800::NValueSet&>(*one).GetCodes();
    return a.empty() || (!b.empty() && b.front() < a.front());
}

// The node of a path code in canonical child order.
const quest_800::QuestNode* At(const QuestGrower& g, double code) {
    const std::string digits = std::to_string(static_cast<long long>(code));
    const quest_800::QuestNode* node = g.Node("");
    for (std::size_t i = 1; i < digits.size() && node != nullptr; ++i) {
        int child = digits[i] - '0';
        if (node->GetNumCompetitors() > 0 && Flipped(node->GetCompetitorImp(0))) child = 1 - child;
        node = static_cast<const quest_800::QuestNode*>(node->GetStatChild(child));
    }
    return node;
}

// The sum of 2^category over the categories a nominal rule sends to the child.
double Mask(const tree_800::SplitRuleImp& rule, int child) {
    std::unique_ptr<tree_800::ValueSet> side(rule.GetMappedValues(child));
    double mask = 0;
    for (int code : static_cast<const tree_800::NValueSet&>(*side).GetCodes()) mask += std::ldexp(1.0, code);
    return mask;
}

double Stat(const tree_800::SplitRuleImp* rule, tree_800::StatisticFlag flag) {
    double v = -1;
    rule->GetStatistic(flag, &v);
    return v;
}

// Trees grown to depth 3 on iris, kyphosis (also with two ordinal predictors) and a generated
// set with nominal predictors, missing values and a predictor that needs Levene's test split where the transcription of the published algorithm in R splits: the
// same variables, cut points or category sets, adjusted p-values, node sizes, missing-value
// rules and surrogates with their associations, cuts or category sets and orientation.
TEST(QuestOracle, TreesMatchTheTranscription) {
    const std::string data = AK_TESTDATA_DIR;
    const std::string own = std::string(AK_SOURCE_TESTS_DIR) + "/data/";
    const Fixture fixtures[] = {{"iris", nullptr, {2, 2, 2, 2}, 3},
                                {"kyph", nullptr, {2, 2, 2}, 2},
                                {"kypo", nullptr, {2, 1, 1}, 2},
                                {"gen", nullptr, {2, 0, 0, 2}, 3}};
    const std::string files[] = {data + "/iris.csv", data + "/kyphosis.csv", data + "/kyphosis.csv",
                                 own + "quest_generated.csv"};
    for (int fi = 0; fi < 4; ++fi) {
        Fixture f = fixtures[fi];
        f.file = files[fi].c_str();
        const std::string tag = f.tag;
        const auto lines = GoldenLines("quest_oracle_r.txt", tag);
        ASSERT_FALSE(lines.empty()) << tag;
        QuestGrower g(Settings(f.levels, f.classes, 3), Rows(f));
        ASSERT_TRUE(g.fAlg->CreateRoot().IsOK()) << tag;
        ASSERT_TRUE(g.fAlg->Grow(nullptr).IsOK()) << tag;
        for (const auto& line : lines) {
            const std::string where = tag + " " + std::to_string(static_cast<long long>(line[0]));
            const quest_800::QuestNode* node = At(g, line[0]);
            ASSERT_NE(node, nullptr) << where;
            EXPECT_EQ(node->GetNodeSize(tree_800::kLearningSample), line[1]) << where;
            const tree_800::ClsInfoImp* info = node->GetClsInfo(tree_800::kLearningSample);
            for (int c = 0; c < f.classes; ++c)
                EXPECT_EQ(info->GetClassCount(c), line[5 + static_cast<std::size_t>(c)]) << where;
            const bool split = line[2] >= 0;
            ASSERT_EQ(node->GetNumChildren(), split ? 2u : 0u) << where;
            if (!split) continue;
            const tree_800::SplitRuleImp* rule = node->GetCompetitorImp(0);
            EXPECT_EQ(rule->GetPredictorIndex(), line[2]) << where;
            const bool flipped = Flipped(rule);
            if (const auto* ordered = dynamic_cast<const tree_800::OSplitRule*>(rule)) {
                EXPECT_NEAR(ordered->GetCutPoint(), line[3], 1e-10 * std::max(1.0, std::fabs(line[3]))) << where;
            } else {
                EXPECT_EQ(Mask(*rule, flipped ? 1 : 0), line[3]) << where;
            }
            EXPECT_NEAR(Stat(rule, tree_800::kAdjustedPValue), line[4], 1e-10) << where;
            const std::size_t at = 5 + static_cast<std::size_t>(f.classes);
            const int dumb = rule->GetDumbChildPos();
            EXPECT_EQ(flipped ? 1 - dumb : dumb, line[at + 1]) << where;
            EXPECT_NEAR(rule->GetDumbChildProb(), line[at + 2], 1e-12) << where;
            ASSERT_EQ(node->GetNumSurrogates(), line[at]) << where;
            for (unsigned i = 0; i < node->GetNumSurrogates(); ++i) {
                const tree_800::SplitRuleImp* s = node->GetSurrogateImp(i);
                const std::size_t k = at + 3 + 4 * i;
                const std::string which = where + " surrogate " + std::to_string(i);
                EXPECT_EQ(s->GetPredictorIndex(), line[k]) << which;
                EXPECT_NEAR(Stat(s, tree_800::kAssociation), line[k + 1], 1e-12) << which;
                if (const auto* ordered = dynamic_cast<const tree_800::OSplitRule*>(s)) {
                    EXPECT_NEAR(ordered->GetCutPoint(), line[k + 2], 1e-12 * std::max(1.0, std::fabs(line[k + 2]))) << which;
                    EXPECT_EQ(ordered->IsReverse() != flipped, line[k + 3] != 0) << which;
                } else {
                    EXPECT_EQ(Mask(*s, flipped ? 1 : 0), line[k + 2]) << which;
                }
            }
        }
    }
}

// On the generated set (counts in the hundreds, so the total matrix's null singular value is
// rounding noise well above 1e-12) the coordinates of each nominal predictor are an affine
// image of lda's first discriminant scores, and both sets of coordinates cut the categories
// into the same two sides at every point between them.
TEST(QuestOracle, CoordinatesAreAnAffineImageOfLda) {
    const auto rows = ReadCsv(std::string(AK_SOURCE_TESTS_DIR) + "/data/quest_generated.csv");
    for (const auto& line : GoldenLines("quest_oracle_r.txt", "coord")) {
        const std::size_t column = static_cast<std::size_t>(line[0]) + 1;
        statcom_800::ContingencyTable table;
        for (const auto& r : rows) {
            const double x = Number(r[column]);
            if (x == systemMissingValue()) continue;
            ASSERT_EQ(table.Update(static_cast<int>(Number(r[0])), static_cast<int>(x), 1.0), 0);
        }
        const std::vector<double> lda(line.begin() + 1, line.end());
        std::vector<double> z(lda.size(), 0.0);
        quest_800::NominalToContinuous(table, z);
        // Least-squares fit z = a + b lda.
        const double n = static_cast<double>(z.size());
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::size_t k = 0; k < z.size(); ++k) {
            sx += lda[k];
            sy += z[k];
            sxx += lda[k] * lda[k];
            sxy += lda[k] * z[k];
        }
        const double b = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        const double a = (sy - b * sx) / n;
        ASSERT_GT(std::fabs(b), 1e-6) << line[0];
        for (std::size_t k = 0; k < z.size(); ++k) EXPECT_NEAR((z[k] - a) / b, lda[k], 1e-8) << line[0] << " " << k;
    }
}

}  // namespace quest_oracle_test
