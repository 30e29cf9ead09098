// Cost-complexity pruning on a hand-worked tree (16 records, empirical priors 1/2 and 1/2,
// unit costs).
//
// Root (8, 8) by x0 <= 8.5 into L (5, 3) and R (3, 5); L by x0 <= 5.5 into LL (4, 1) and
// LR (1, 2); LL by x0 <= 3.5 into (2, 1) and (2, 0), a split that lowers no risk; R by
// x0 <= 13.5 into RL (1, 4) and RR (2, 1). Misclassified records: root 8, L 3, R 3, LL, LR, RL
// and RR 1 each. The two halves are mirror images, so their complexities are equal to the last
// bit: with risks in units of 1/16, g(L) = g(R) = 1 and g(root) = (8 - 4) / 3. The weakest-link
// sequence cuts L (child 0 on the tie), then R, then the root: leaves 4, 3, 2, 1 with risks 4,
// 5, 6, 8.
#include <gtest/gtest.h>

#include <cmath>

#include "CacheFixtures.h"
#include "support/TreeFixtures.h"
#include "treecache/Pruning.h"

namespace pruning_test {

using statcom_800::PruningMap;
using statcom_800::PruningWork;
using statcom_800::StatNodeImp;
using tree_800::kLearningSample;
using treetest::Grower;
using treetest::Shape;

tree_800::CCartSettings Settings(bool minRisk, double factor) {
    tree_800::CCartSettings s;
    tree_800::CoreSettings& core = s.GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
    core.GetTargetSettings()->SetNumValues(2);
    core.AddPredictorSettings();
    treetest::Permissive(s);
    s.GetPruningSpec().SetMinRiskFlag(minRisk);
    s.GetPruningSpec().SetSEFactor(factor);
    return s;
}

std::vector<std::vector<double>> Rows() {
    const int classes[] = {1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 0, 1};
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 16; ++i) rows.push_back({static_cast<double>(classes[i]), i + 1.0});
    return rows;
}

// With test rows the settings ask for test-sample validation and pruning uses the test sample.
std::unique_ptr<Grower> Grown(bool minRisk = false, double factor = 1.0, std::vector<std::vector<double>> test = {}) {
    tree_800::CCartSettings s = Settings(minRisk, factor);
    if (!test.empty()) s.GetValidationSpec().SetValidationType(tree_800::kValidationTestSample);
    auto g = std::make_unique<Grower>(s, Rows(), true, std::move(test));
    treetest::Script& script = g->fAlg->GetScript();
    script.fRules[""] = {treetest::Cut(0, 8.5, 0.4, 0)};
    script.fRules["0"] = {treetest::Cut(0, 5.5, 0.2, 0)};
    script.fRules["0.0"] = {treetest::Cut(0, 3.5, 0.0, 0)};
    script.fRules["1"] = {treetest::Cut(0, 13.5, 0.2, 0)};
    EXPECT_TRUE(g->fAlg->CreateRoot().IsOK());
    EXPECT_TRUE(g->fAlg->Grow(nullptr).IsOK());
    return g;
}

std::vector<std::string> Paths(const tree_800::Node* root) {
    std::vector<std::string> out;
    for (const std::string& s : Shape(root)) out.push_back(s.substr(0, s.find('#')));
    return out;
}

TEST(TreePruning, UselessSplitGoesAndItsAncestorsStay) {
    auto g = Grown();
    ASSERT_EQ(Paths(g->fAlg->GetRoot()), (std::vector<std::string>{"", "0", "0.0", "0.0.0", "0.0.1", "0.1", "1", "1.0", "1.1"}));
    EXPECT_EQ(g->fAlg->PruneUselessBranches(g->fAlg->GetRootImp(), false), -1.0);
    EXPECT_EQ(Paths(g->fAlg->GetRoot()), (std::vector<std::string>{"", "0", "0.0", "0.1", "1", "1.0", "1.1"}));
    EXPECT_EQ(cachetest::ReadView(*g->Node("0.0")->GetDataSource()->GetNodeDataViews()[0]).size(), 5u);
    EXPECT_NEAR(statcom_800::ComputeRisk(g->fAlg->GetRootImp(), kLearningSample), 4.0 / 16, 1e-15);
    EXPECT_EQ(g->Destroy(), 0);
}

TEST(TreePruning, WeakestLinkSequenceFollowsChildZeroOnATie) {
    auto g = Grown();
    g->fAlg->PruneUselessBranches(g->fAlg->GetRootImp(), false);
    const StatNodeImp* root = g->fAlg->GetRootImp();
    PruningMap map;
    statcom_800::SetupPruningWork(root, map, kLearningSample);
    EXPECT_NEAR(map[g->Node("0")].GetComplexity(), 1.0 / 16, 1e-15);
    EXPECT_EQ(map[g->Node("0")].GetComplexity(), map[g->Node("1")].GetComplexity());
    EXPECT_NEAR(map[root].GetComplexity(), 1.0 / 12, 1e-15);
    std::vector<PruningWork> sequence;
    std::vector<const StatNodeImp*> cuts;
    statcom_800::BuildPruningSequence(root, map, &sequence, &cuts);
    EXPECT_EQ(cuts, (std::vector<const StatNodeImp*>{g->Node("0"), g->Node("1"), root}));
    ASSERT_EQ(sequence.size(), 4u);
    const int leaves[] = {4, 3, 2, 1};
    const double risks[] = {4, 5, 6, 8};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sequence[i].fLeaves, leaves[i]);
        EXPECT_NEAR(sequence[i].fBranchRisk, risks[i] / 16, 1e-15);
    }
    EXPECT_EQ(map[g->Node("0")].GetCutRanking(), 1);
    EXPECT_EQ(map[g->Node("1")].GetCutRanking(), 2);
    EXPECT_EQ(map[root].GetCutRanking(), 3);
    // Standard error of the full tree's risk: (sum S2 / N - R^2) / N with S1 = S2 = (2, 2) and
    // R = 4/16, so sqrt(3) / 16; binomial, sqrt(R (1 - R) / N), under empirical priors.
    EXPECT_NEAR(statcom_800::ComputeRiskStd(root, &map, kLearningSample, 0), std::sqrt(3.0) / 16, 1e-15);
    // With L cut the leaves are L (3 misclassified), RL and RR: R = 5/16, sqrt(55) / 64.
    EXPECT_NEAR(statcom_800::ComputeRiskStd(root, &map, kLearningSample, 1), std::sqrt(55.0) / 64, 1e-15);
    EXPECT_EQ(statcom_800::Select_SE_Subtree(sequence, 0, 0.33), 1);
    EXPECT_EQ(statcom_800::Select_SE_Subtree(sequence, 2, 0.1), 2);
    EXPECT_EQ(g->Destroy(), 0);
}

TEST(TreePruning, SelectionRules) {
    struct Case {
        const char* name;
        bool minRisk;
        double factor;
        std::vector<std::string> paths;
    };
    // Thresholds 4/16 + m sqrt(3) / 16: m = 1 gives 0.358 (5/16 kept), m = 2 0.467 (6/16).
    const Case cases[] = {
        {"minimum risk", true, 1.0, {"", "0", "0.0", "0.1", "1", "1.0", "1.1"}},
        {"factor 0", false, 0.0, {"", "0", "0.0", "0.1", "1", "1.0", "1.1"}},
        {"one standard error", false, 1.0, {"", "0", "1", "1.0", "1.1"}},
        {"two standard errors", false, 2.0, {"", "0", "1"}},
        {"ten standard errors", false, 10.0, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = Grown(c.minRisk, c.factor);
        EXPECT_EQ(g->fAlg->Prune(), AkTree_800::AkStatus());
        EXPECT_EQ(Paths(g->fAlg->GetRoot()), c.paths);
        // The cut branches' rows are back in the nodes that lost them.
        const StatNodeImp* cut = c.paths.size() == 1 ? g->Node("") : g->Node("0");
        if (cut->GetNumChildren() == 0) {
            EXPECT_EQ(cachetest::ReadView(*cut->GetDataSource()->GetNodeDataViews()[0]).size(),
                      c.paths.size() == 1 ? 16u : 8u);
        }
        EXPECT_EQ(g->Destroy(), 0);
    }
    // A single node is the only cut and stays.
    Grower one(Settings(false, 1.0), Rows());
    ASSERT_TRUE(one.fAlg->CreateRoot().IsOK());
    EXPECT_EQ(one.fAlg->Prune(), AkTree_800::AkStatus());
    EXPECT_EQ(Paths(one.fAlg->GetRoot()), std::vector<std::string>{""});
    EXPECT_EQ(one.Destroy(), 0);
}

TEST(TreePruning, TestSampleSelection) {
    // The learning records as test sample: the full tree has the lowest risk, nothing but the
    // useless split goes.
    auto same = Grown(false, 0.0, Rows());
    EXPECT_EQ(same->fAlg->Prune(), AkTree_800::AkStatus());
    EXPECT_EQ(Paths(same->fAlg->GetRoot()), (std::vector<std::string>{"", "0", "0.0", "0.1", "1", "1.0", "1.1"}));
    EXPECT_TRUE(same->fAlg->AreTestStatisticsCurrent());
    EXPECT_EQ(same->Destroy(), 0);
    // Two class-0 records that LR gets wrong and one class-1 record of RL: the splits of L and R
    // lower no test risk, the root's does (1 of 3 wrong without it).
    auto other = Grown(true, 0.0, {{0, 6}, {0, 7}, {1, 10}});
    EXPECT_EQ(other->fAlg->Prune(), AkTree_800::AkStatus());
    EXPECT_EQ(Paths(other->fAlg->GetRoot()), (std::vector<std::string>{"", "0", "1"}));
    EXPECT_EQ(other->Destroy(), 0);
}

}  // namespace pruning_test
