#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "QuestFixture.h"

namespace quest_root_generated_test {

using namespace questtest;

struct RootTest {
    int predictor = -1;
    double statistic = 0;
    double df1 = 0;
    double df2 = 0;
    double p = 0;
    double adjusted = 0;
};

struct RootCase {
    int classes = 0;
    std::vector<int> levels;  // 0 nominal, 2 continuous
    bool weighted = false;
    std::vector<std::vector<double>> rows;  // class, predictors, frequency weight
    std::vector<RootTest> tests;
    int best = -1;
};

// The cases of quest_root_r.txt (tools/refgen/quest_root_generated.R).
const std::map<std::string, RootCase>& Cases() {
    static const std::map<std::string, RootCase> cases = [] {
        std::map<std::string, RootCase> out;
        std::ifstream in(AK_SOURCE_TESTS_DIR "/data/quest_root_r.txt");
        EXPECT_TRUE(in.good());
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::vector<std::string> t;
            for (std::string w; s >> w;) t.push_back(w);
            if (t.size() < 3) continue;
            RootCase& c = out[t[1]];
            if (t[0] == "case") {
                c.classes = std::stoi(t[2]);
            } else if (t[0] == "pred") {
                c.levels.push_back(t[3] == "nom" ? 0 : 2);
            } else if (t[0] == "row") {
                std::vector<double> row{Number(t[3])};
                for (std::size_t i = 4; i < t.size(); ++i) row.push_back(Number(t[i]));
                row.push_back(Number(t[2]));
                c.weighted = c.weighted || row.back() != 1;
                c.rows.push_back(row);
            } else if (t[0] == "test") {
                c.tests.push_back({std::stoi(t[2]), Number(t[3]), Number(t[4]), Number(t[5]), Number(t[6]), Number(t[7])});
            } else if (t[0] == "best") {
                c.best = std::stoi(t[2]);
            }
        }
        for (auto& [name, c] : out) {
            if (c.weighted) continue;
            for (auto& row : c.rows) row.pop_back();
        }
        return out;
    }();
    return cases;
}

double Stat(const tree_800::SplitRuleImp& rule, tree_800::StatisticFlag flag) {
    double v = -1;
    EXPECT_TRUE(rule.GetStatistic(flag, &v));
    return v;
}

class QuestRootGenerated : public testing::TestWithParam<std::string> {};

// At the root of MASS's fgl (6 classes; Na, K and a nominal Mg of 4 bins) and of generated
// data sets (2 to 5 classes, missing values, frequency weights), every predictor's ANOVA F or
// chi-square, degrees of freedom and Bonferroni-adjusted p-value equal R's (anova of lm,
// chisq.test, pf and pchisq upper tails); several p-values lie below 1e-16 and are compared
// relatively, and the split goes to the predictor of smallest adjusted p-value (on fgl the
// nominal Mg at 1.5e-27 x 3 ahead of Na at about 1e-21, which a significance taken as one minus
// the distribution function would round to 0 and tie).
TEST_P(QuestRootGenerated, EveryPredictorAsR) {
    const std::string& name = GetParam();
    const RootCase& c = Cases().at(name);
    ASSERT_FALSE(c.tests.empty()) << name;
    QuestGrower g(Settings(c.levels, c.classes, 1, c.weighted), c.rows);
    ASSERT_TRUE(g.fStatus.IsOK()) << g.fStatus.GetErrorCode();
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK()) << name;
    ASSERT_TRUE(g.fAlg->Grow(nullptr).IsOK()) << name;
    const quest_800::QuestNode* root = g.Node("");
    ASSERT_NE(root, nullptr);
    for (const RootTest& t : c.tests) {
        const std::string what = name + " predictor " + std::to_string(t.predictor);
        const tree_800::SplitRuleImp* rule = nullptr;
        for (unsigned i = 0; i < root->GetNumCompetitors(); ++i) {
            if (root->GetCompetitorImp(i)->GetPredictorIndex() == t.predictor) rule = root->GetCompetitorImp(i);
        }
        ASSERT_NE(rule, nullptr) << what;
        const bool nominal = c.levels[static_cast<std::size_t>(t.predictor)] == 0;
        EXPECT_NEAR(Stat(*rule, nominal ? tree_800::kChiSquare : tree_800::kFStatistic), t.statistic,
                    1e-10 * t.statistic) << what;
        EXPECT_EQ(Stat(*rule, tree_800::kDF1), t.df1) << what;
        if (!nominal) {
            EXPECT_EQ(Stat(*rule, tree_800::kDF2), t.df2) << what;
        }
        // Relative: the tail functions keep about 9 digits however small the p-value.
        EXPECT_NEAR(Stat(*rule, tree_800::kAdjustedPValue), t.adjusted, 1e-8 * t.adjusted) << what;
    }
    ASSERT_GT(root->GetNumChildren(), 0u) << name;
    EXPECT_EQ(root->GetCompetitorImp(0)->GetPredictorIndex(), c.best) << name;
}

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const auto& [name, c] : Cases()) names.push_back(name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Generated, QuestRootGenerated, testing::ValuesIn(CaseNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace quest_root_generated_test
