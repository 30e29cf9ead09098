// Node tables of scripted trees against values worked out by hand from the records.
#include <gtest/gtest.h>

#include <cmath>

#include "support/TreeFixtures.h"
#include "treecache/StatNodeImp.h"
#include "treecommon/SystemMissing.h"

namespace grown_tree_test {

using statcom_800::StatNodeImp;
using tree_800::kLearningSample;
using treetest::Grower;

// One node's expected table. Class counts are frequency weighted; probabilities come from
// the frequency x case weighted counts with the priors; percent size and risks from the
// frequency weighted counts (costs [predicted][actual] {0 1 3; 2 0 1; 1 1 0}).
struct ClassNode {
    const char* path;
    double size;
    double records;
    double counts[3];
    int assignment;
    double probability[3];
    double percent;
    double risk;
    double relativeRisk;
};

TEST(TreeGrownClassification, EveryNodeMatchesTheHandTable) {
    Grower g(treetest::ClassificationSettings(), treetest::ClassificationRows());
    ASSERT_TRUE(g.fStatus.IsOK());
    treetest::ClassificationScript(g.fAlg->GetScript());
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    const AkTree_800::AkStatus grown = g.fAlg->Grow(nullptr);
    EXPECT_EQ(grown.GetErrorCode(), 0);
    EXPECT_TRUE(grown.IsWarning());
    EXPECT_EQ(treetest::Shape(g.fAlg->GetRoot()), (std::vector<std::string>{"#0", "0#1", "1#2", "1.0#3", "1.1#4"}));

    const ClassNode table[] = {
        {"", 17, 12, {5, 7, 5}, 2, {0.5, 0.3, 0.2}, 1.0, 0.8, 0.8},
        {"0", 9, 6, {4, 4, 1}, 0, {0.6081081081081081, 0.3513513513513513, 0.04054054054054054},
         0.6114285714285714, 0.4766355140186916, 0.2914285714285714},
        {"1", 8, 6, {1, 3, 4}, 2, {0.32608695652173914, 0.21739130434782608, 0.45652173913043487},
         0.38857142857142857, 0.5882352941176471, 0.22857142857142856},
        {"1.0", 6, 4, {1, 3, 2}, 2, {0.48387096774193555, 0.32258064516129037, 0.19354838709677422},
         0.30857142857142855, 0.7407407407407408, 0.2285714285714286},
        {"1.1", 2, 2, {0, 0, 2}, 2, {0.0, 0.0, 1.0}, 0.08, 0.0, 0.0},
    };
    for (const ClassNode& want : table) {
        SCOPED_TRACE(want.path);
        const StatNodeImp* node = g.Node(want.path);
        ASSERT_NE(node, nullptr);
        const statcom_800::StatClsInfoImp* info = node->GetStatClsInfoImp(kLearningSample);
        EXPECT_EQ(node->GetNodeSize(kLearningSample), want.size);
        EXPECT_EQ(node->GetUnweightedNodeSize(kLearningSample), want.records);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(info->GetClassCount(c), want.counts[c]);
            EXPECT_NEAR(info->GetClassProbability(c), want.probability[c], 1e-12);
        }
        EXPECT_EQ(node->GetAssignment(), want.assignment);
        EXPECT_NEAR(node->GetPercentageNodeSize(kLearningSample), want.percent, 1e-12);
        EXPECT_NEAR(node->GetAbsoluteRisk(kLearningSample), want.risk, 1e-12);
        EXPECT_NEAR(node->GetRelativeRisk(kLearningSample), want.relativeRisk, 1e-12);
    }
    // Pure child 1.1 and the unscripted leaves stop; the split nodes keep their competitors.
    EXPECT_NE(g.Node("1.1")->GetTerminalStatus() & StatNodeImp::kPure, 0u);
    EXPECT_NE(g.Node("0")->GetTerminalStatus() & StatNodeImp::kNoValidSplit, 0u);
    EXPECT_EQ(g.Node("")->GetNumCompetitors(), 2u);
    EXPECT_EQ(g.Destroy(), 0);
}

// One node's expected table of the scale target: moments from R (weighted.mean with f x w for
// the prediction, the mean and sd of the records repeated f times), bins over the root's
// target range [1.25, 10.5].
struct RegNode {
    const char* path;
    double size;
    double records;
    double prediction;
    double mean;
    double sd;
    double min;
    double max;
    double bins[10];
    double risk;
    double loc4;
    double percent;
};

TEST(TreeGrownRegression, EveryNodeMatchesTheHandTable) {
    Grower g(treetest::RegressionSettings(), treetest::RegressionRows());
    ASSERT_TRUE(g.fStatus.IsOK());
    treetest::RegressionScript(g.fAlg->GetScript());
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    ASSERT_TRUE(g.fAlg->Grow(nullptr).IsOK());
    EXPECT_EQ(treetest::Shape(g.fAlg->GetRoot()), (std::vector<std::string>{"#0", "0#1", "1#2", "1.0#3", "1.1#4"}));
    const RegNode table[] = {
        {"", 15, 10, 5.6083333333333334, 5.4500000000000002, 3.08394459835359, 1.25, 10.5,
         {2, 3, 2, 0, 1, 1, 1, 2, 2, 1}, 8.9017361111111128, 129.45693542148919, 1},
        {"0", 8, 5, 3.5294117647058822, 3.03125, 1.5378411352096344, 1.25, 6, {2, 3, 2, 0, 0, 1, 0, 0, 0, 0},
         2.3175010813148789, 11.550446174511874, 0.53333333333333333},
        {"1", 7, 5, 8.3269230769230766, 8.2142857142857135, 1.6484119341845063, 5.5, 10.5,
         {0, 0, 0, 0, 1, 0, 1, 2, 2, 1}, 2.3417688081149621, 12.962685227764382, 0.46666666666666667},
        {"1.0", 4, 3, 6.8499999999999996, 7.75, 1.8371173070873836, 5.5, 9.25, {0, 0, 0, 0, 1, 0, 1, 0, 2, 0},
         3.3412500000000005, 17.41930312500001, 0.26666666666666666},
        {"1.1", 3, 2, 9.25, 8.8333333333333339, 1.4433756729740645, 8, 10.5, {0, 0, 0, 0, 0, 0, 0, 2, 0, 1}, 1.5625,
         2.44140625, 0.20000000000000001},
    };
    for (const RegNode& want : table) {
        SCOPED_TRACE(want.path);
        const StatNodeImp* node = g.Node(want.path);
        ASSERT_NE(node, nullptr);
        const statcom_800::StatRegInfoImp* info = node->GetStatRegInfoImp(kLearningSample);
        EXPECT_EQ(node->GetNodeSize(kLearningSample), want.size);
        EXPECT_EQ(node->GetUnweightedNodeSize(kLearningSample), want.records);
        EXPECT_NEAR(info->GetPrediction(), want.prediction, 1e-12);
        EXPECT_NEAR(info->GetMean(), want.mean, 1e-12);
        EXPECT_NEAR(info->GetStdDev(), want.sd, 1e-12);
        EXPECT_EQ(info->GetMinimum(), want.min);
        EXPECT_EQ(info->GetMaximum(), want.max);
        ASSERT_EQ(info->GetNumBins(), 10);
        for (int b = 0; b < 10; ++b) EXPECT_EQ(info->GetBinSize(b), want.bins[b]) << "bin " << b;
        EXPECT_NEAR(info->GetNodeRisk(), want.risk, 1e-12);
        EXPECT_NEAR(node->GetAbsoluteRisk(kLearningSample), want.risk, 1e-12);
        EXPECT_NEAR(info->GetLocSqDeviation(), want.loc4, 1e-10 * want.loc4);
        EXPECT_NEAR(node->GetPercentageNodeSize(kLearningSample), want.percent, 1e-12);
        EXPECT_NEAR(node->GetRelativeRisk(kLearningSample), want.percent * want.risk, 1e-12);
    }
    EXPECT_EQ(g.Destroy(), 0);
}

// The twelve records again as test sample (frequency weights as test weights): under custom
// priors the risk is the sum over leaves and classes of n_c pi_c C(a, c) / N_c, 0.52, and its
// standard error sqrt(sum_c (pi_c / N_c)^2 (S2_c - S1_c^2 / N_c)) with S1 = (1, 7, 3) and
// S2 = (1, 7, 9): sqrt(0.01 * 0.8 + 0 + 0.0016 * 7.2).
TEST(TreeGrownClassification, TestSampleUnderCustomPriorsAndCosts) {
    tree_800::CCartSettings s = treetest::ClassificationSettings();
    s.GetValidationSpec().SetValidationType(tree_800::kValidationTestSample);
    Grower g(s, treetest::ClassificationRows(), true, treetest::ClassificationRows());
    treetest::ClassificationScript(g.fAlg->GetScript());
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    ASSERT_TRUE(g.fAlg->Grow(nullptr).IsOK());
    ASSERT_EQ(g.fAlg->DoTestSampleValidation(nullptr), AkTree_800::AkStatus());
    tree_800::TreeStatistics stats;
    ASSERT_EQ(g.fAlg->GetTreeStatistics(tree_800::kValidationTestSample, &stats), AkTree_800::AkStatus());
    EXPECT_NEAR(stats.GetRisk(), 0.52, 1e-12);
    EXPECT_NEAR(stats.GetStdError(), std::sqrt(0.01 * 0.8 + 0.0016 * 7.2), 1e-12);
    EXPECT_EQ(stats.GetMisclassification(2, 0), 1);
    EXPECT_EQ(stats.GetMisclassification(0, 1), 4);
    EXPECT_EQ(g.Node("1.0")->GetNodeSize(tree_800::kTestSample), 6);
    ASSERT_EQ(g.fAlg->GetTreeStatistics(tree_800::kValidationNone, &stats), AkTree_800::AkStatus());
    EXPECT_NEAR(stats.GetRisk(), 0.52, 1e-12);
    EXPECT_EQ(g.Destroy(), 0);
}

}  // namespace grown_tree_test
