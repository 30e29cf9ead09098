// Gains tables of the scripted trees, worked out by hand from the leaves' counts.
//
// Classification (tree of the twelve-record fixture, priors 0.5 / 0.3 / 0.2, root counts
// 5 / 7 / 5): leaves "0" (4, 4, 1; percent size 0.6114285714285714), "1.0" (1, 3, 2;
// 0.30857142857142855) and "1.1" (0, 0, 2; 0.08). The share of class 2 in a leaf is
// n2 * 0.2 / (p * 5), at the root 0.2.
#include <gtest/gtest.h>

#include "support/TreeFixtures.h"
#include "treecache/GainsImp.h"
#include "treecommon/SystemMissing.h"
#include "treecommon/TreeStatusCodes.h"

namespace gains_test {

using AkTree_800::AkStatus;
using tree_800::GainsSettings;
using treetest::Grower;
namespace codes = AkTree_800::TreeStatusCodes;

// Percent size of a leaf is the sum over classes of n_c pi_c / N_c. Leaf "0" gives 4 * 0.5 / 5 + 4
// * 0.3 / 7 + 1 * 0.2 / 5 = 0.6114. The three add up to 1, which the cumulative rows rely on.
const double kP0 = 0.6114285714285714;
const double kP10 = 0.30857142857142855;
const double kP11 = 0.08;

// Grows the five-node tree and hands it to the caller, who ends its test with Destroy. The script
// has to be in place before Grow. The checks are EXPECTs because gtest's ASSERT macros cannot be
// used in a function that returns a value.
std::unique_ptr<Grower> Classification() {
    auto g = std::make_unique<Grower>(treetest::ClassificationSettings(), treetest::ClassificationRows());
    treetest::ClassificationScript(g->fAlg->GetScript());
    EXPECT_TRUE(g->fAlg->CreateRoot().IsOK());
    EXPECT_TRUE(g->fAlg->Grow(nullptr).IsOK());
    return g;
}

// The target category's revenue has to be 1: RegressionMeansAndStatusCodes shows that 5 brings
// kGainsBadRevenue instead of the plain status the callers compare with.
GainsSettings Category2() {
    GainsSettings s(3);
    s.SetRevenue(2, 1.0);
    s.SetTargetCategory(2);
    return s;
}

TEST(TreeGains, ByNodeForATargetCategory) {
    auto g = Classification();
    tree_800::Gains gains;
    ASSERT_EQ(g->fAlg->GetGains(Category2(), &gains), AkStatus());
    const tree_800::GainsIntf& t = *gains.GetTable();
    ASSERT_EQ(t.GetNumRows(), 3);
    // Descending by the share of class 2, the order used when none is set: 1, then 0.259, then
    // 0.065.
    const char* order[] = {"1.1", "1.0", "0"};
    const double size[] = {2, 6, 9};
    const double percent[] = {kP11, kP10, kP0};
    const double count[] = {2, 2, 1};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(order[r]);
        EXPECT_EQ(t.GetNode(r, 0), g->Node(order[r]));
        EXPECT_EQ(t.GetNumNodes(r), 1);
        EXPECT_EQ(t.GetValue(r, 0), size[r]);
        EXPECT_NEAR(t.GetValue(r, 1), 100 * percent[r], 1e-12);
        EXPECT_EQ(t.GetValue(r, 2), count[r]);
        EXPECT_NEAR(t.GetValue(r, 3), 100 * count[r] / 5, 1e-12);
        // For leaf "1.0" this is 2 * 0.2 / (0.30857 * 5) = 0.259. Its index over the root's 0.2 is
        // then about 129.6, where 100 means no better than the whole tree.
        const double share = count[r] * 0.2 / (percent[r] * 5);
        EXPECT_NEAR(t.GetValue(r, 4), 100 * share, 1e-12);
        EXPECT_NEAR(t.GetValue(r, 5), 100 * share / 0.2, 1e-12);
        // With one leaf to a row, columns 8 and 10 repeat the target count and the score.
        EXPECT_EQ(t.GetValue(r, 8), t.GetValue(r, 2));
        EXPECT_EQ(t.GetValue(r, 10), t.GetValue(r, 4));
    }
    EXPECT_FALSE(t.HasColumn(6));
    EXPECT_FALSE(t.HasColumn(12));
    EXPECT_FALSE(t.HasColumn(13));
    EXPECT_FALSE(t.HasColumn(14));
    // Reading an absent column, a row past the end or a node index past the row's nodes gives the
    // missing value, null or 0, so callers can probe without checking bounds first.
    EXPECT_EQ(t.GetValue(0, 14), systemMissingValue());
    EXPECT_EQ(t.GetValue(3, 0), systemMissingValue());
    EXPECT_EQ(t.GetNode(0, 5), nullptr);
    EXPECT_EQ(t.GetNumNodes(7), 0);

    // Ascending order lists the lowest score first.
    GainsSettings up = Category2();
    up.SetSortOrder(0);
    ASSERT_EQ(g->fAlg->GetGains(up, &gains), AkStatus());
    EXPECT_EQ(gains.GetTable()->GetNode(0, 0), g->Node("0"));
    EXPECT_EQ(g->Destroy(), 0);
}

TEST(TreeGains, CumulativeAndPercentileRows) {
    auto g = Classification();
    tree_800::Gains gains;
    GainsSettings cumulative = Category2();
    cumulative.SetCumulativeStatistics(true);
    cumulative.SetPercentileStatistics(true);  // with both, the cumulative table
    ASSERT_EQ(g->fAlg->GetGains(cumulative, &gains), AkStatus());
    const tree_800::GainsIntf& c = *gains.GetTable();
    ASSERT_EQ(c.GetNumRows(), 3);
    EXPECT_FALSE(c.HasColumn(6));
    // Each row adds its leaf to those above it: 2, 2 + 6, 2 + 6 + 9. The last row is therefore the
    // whole tree, with all 5 cases of class 2 and an index of 100.
    const double sizes[] = {2, 8, 17};
    const double percents[] = {kP11, kP11 + kP10, 1.0};
    const double counts[] = {2, 4, 5};
    // Running means of the scores weighted by the size fractions: 1, then
    // (0.08 + 0.30857 * 0.25926) / 0.38857, then the root's 0.2.
    const double scores[] = {1.0, (kP11 * 1.0 + kP10 * (2 * 0.2 / (kP10 * 5))) / (kP11 + kP10), 0.2};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(c.GetValue(r, 0), sizes[r]);
        EXPECT_NEAR(c.GetValue(r, 1), 100 * percents[r], 1e-12);
        EXPECT_EQ(c.GetValue(r, 2), counts[r]);
        EXPECT_NEAR(c.GetValue(r, 3), 100 * counts[r] / 5, 1e-12);
        EXPECT_NEAR(c.GetValue(r, 4), 100 * scores[r], 1e-12);
        EXPECT_NEAR(c.GetValue(r, 5), 100 * scores[r] / 0.2, 1e-12);
    }

    GainsSettings percentile = Category2();
    percentile.SetPercentileStatistics(true);
    // Steps of 10 percent give ten rows. Row r covers the best 1.7 * (r + 1) of the 17 cases,
    // cutting through a leaf where the boundary falls inside it.
    percentile.SetPercentileIncrement(10);
    ASSERT_EQ(g->fAlg->GetGains(percentile, &gains), AkStatus());
    const tree_800::GainsIntf& p = *gains.GetTable();
    ASSERT_EQ(p.GetNumRows(), 10);
    EXPECT_FALSE(p.HasColumn(0));
    EXPECT_EQ(p.GetValue(0, 6), 10);
    EXPECT_EQ(p.GetValue(9, 6), 100);
    EXPECT_EQ(p.GetValue(0, 7), 2);   // floor(1.7 + 0.5)
    EXPECT_EQ(p.GetValue(9, 7), 17);  // the root's size
    // 1.7 cases inside leaf 1.1: its score; 1.7 of its 2 class-2 cases.
    EXPECT_NEAR(p.GetValue(0, 4), 100.0, 1e-12);
    // The gain uses the unrounded 1.7 cases, although column 7 shows them as 2. With the rounded
    // number it would be 40 instead of 34.
    EXPECT_NEAR(p.GetValue(0, 3), 100 * 1.7 / 5, 1e-12);
    // 3.4 cases: leaf 1.1 and 1.4 of leaf 1.0's 6 (fraction 1.4 * 0.30857 / 6 = 0.072).
    const double v = kP11 + 1.4 * kP10 / 6;
    // The part of leaf "1.0" that is taken keeps that leaf's score: (0.08 * 1 + 0.072 * 0.259) /
    // 0.152 = 0.649.
    const double score = (kP11 * 1.0 + (v - kP11) * (2 * 0.2 / (kP10 * 5))) / v;
    EXPECT_NEAR(p.GetValue(1, 4), 100 * score, 1e-12);
    EXPECT_NEAR(p.GetValue(1, 3), 100 * (2 + 1.4 * 2 / 6) / 5, 1e-12);
    // A leaf counts among the row's nodes even when only part of it is used.
    EXPECT_EQ(p.GetNumNodes(1), 2);
    EXPECT_NEAR(p.GetValue(9, 4), 100 * 0.2, 1e-12);
    EXPECT_EQ(g->Destroy(), 0);
}

TEST(TreeGains, AverageProfitAndReturnOnInvestment) {
    auto g = Classification();
    GainsSettings s(3);
    // A target category of -1 means none: rows are scored by average profit over all the classes,
    // so the target count column is absent below.
    s.SetTargetCategory(-1);
    s.SetAverageStatistics(true);
    const double revenue[] = {10, 0, 4};
    const double expense[] = {2, 1, 1};
    for (int i = 0; i < 3; ++i) {
        s.SetRevenue(i, revenue[i]);
        s.SetExpense(i, expense[i]);
    }
    tree_800::Gains gains;
    ASSERT_EQ(g->fAlg->GetGains(s, &gains), AkStatus());
    const tree_800::GainsIntf& t = *gains.GetTable();
    ASSERT_EQ(t.GetNumRows(), 3);
    EXPECT_TRUE(t.HasColumn(11) && t.HasColumn(12) && t.HasColumn(13));
    EXPECT_FALSE(t.HasColumn(2));
    // Leaf "0": class shares n_c pi_c / (p N_c) with pi = 0.5 / 0.3 / 0.2.
    const double shares[] = {4 * 0.5 / (kP0 * 5), 4 * 0.3 / (kP0 * 7), 1 * 0.2 / (kP0 * 5)};
    double profit = 0;
    double cost = 0;
    for (int i = 0; i < 3; ++i) {
        profit += shares[i] * (revenue[i] - expense[i]);
        cost += shares[i] * expense[i];
    }
    // The row is looked up by its node, so the test does not depend on the sort order. The -1
    // stops the test at the ASSERT below if the leaf is not in the table.
    int row = -1;
    for (int r = 0; r < 3; ++r) {
        if (t.GetNode(r, 0) == g->Node("0")) row = r;
    }
    ASSERT_GE(row, 0);
    EXPECT_NEAR(t.GetValue(row, 11), profit, 1e-12);
    EXPECT_NEAR(t.GetValue(row, 4), profit, 1e-12);
    EXPECT_NEAR(t.GetValue(row, 12), cost, 1e-12);
    EXPECT_NEAR(t.GetValue(row, 13), 100 * profit / cost, 1e-12);
    // Root profit: 0.5 * 8 + 0.3 * (-1) + 0.2 * 3.
    EXPECT_NEAR(t.GetValue(row, 5), 100 * profit / 4.3, 1e-12);
    EXPECT_EQ(g->Destroy(), 0);
}

TEST(TreeGains, RegressionMeansAndStatusCodes) {
    Grower g(treetest::RegressionSettings(), treetest::RegressionRows());
    treetest::RegressionScript(g.fAlg->GetScript());
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    ASSERT_TRUE(g.fAlg->Grow(nullptr).IsOK());
    GainsSettings s;
    s.SetTargetCategory(-1);
    tree_800::Gains gains;
    ASSERT_EQ(g.fAlg->GetGains(s, &gains), AkStatus());
    const tree_800::GainsIntf& t = *gains.GetTable();
    ASSERT_EQ(t.GetNumRows(), 3);
    // Leaves "1.1", "1.0" and "0" by their frequency weighted means, not their predictions, which
    // also use the case weights (9.25 for "1.1"). The index is taken over the root's mean, 5.45,
    // not its prediction.
    const double means[] = {8.8333333333333339, 7.75, 3.03125};
    const double sizes[] = {3, 4, 8};
    for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(t.GetValue(r, 4), means[r], 1e-12);
        EXPECT_NEAR(t.GetValue(r, 5), 100 * means[r] / 5.45, 1e-12);
        EXPECT_EQ(t.GetValue(r, 0), sizes[r]);
        EXPECT_NEAR(t.GetValue(r, 1), 100 * sizes[r] / 15, 1e-12);
        EXPECT_EQ(t.GetValue(r, 2), systemMissingValue());
    }
    // A scale target has no categories, so asking for category 0 is refused.
    s.SetTargetCategory(0);
    EXPECT_EQ(g.fAlg->GetGains(s, &gains), AkStatus(codes::kGainsNoTree, false));
    s.SetTargetCategory(-1);
    // This grower was given no test rows. Reading the gains from the test sample and only sorting
    // by it give different codes, and the status flag differs too.
    s.SetDataSample(tree_800::kTestSample);
    EXPECT_EQ(g.fAlg->GetGains(s, &gains), AkStatus(codes::kGainsBadTarget, false));
    s.SetDataSample(tree_800::kLearningSample);
    s.SetSortSample(tree_800::kTestSample);
    EXPECT_EQ(g.fAlg->GetGains(s, &gains), AkStatus(codes::kGainsBadSortKey, true));
    EXPECT_EQ(g.Destroy(), 0);

    auto c = Classification();
    GainsSettings wrong(3);
    wrong.SetTargetCategory(1);
    wrong.SetRevenue(1, 5.0);
    EXPECT_EQ(c->fAlg->GetGains(wrong, &gains), AkStatus(codes::kGainsBadRevenue, true));
    EXPECT_EQ(gains.GetTable()->GetNumRows(), 3);
    GainsSettings right(3);
    right.SetTargetCategory(1);
    right.SetRevenue(1, 1.0);
    EXPECT_EQ(c->fAlg->GetGains(right, &gains), AkStatus());
    // CreateRoot is not called on this one, so there is no tree to read even though the settings
    // are good.
    Grower none(treetest::ClassificationSettings(), treetest::ClassificationRows());
    EXPECT_EQ(none.fAlg->GetGains(right, &gains), AkStatus(codes::kNoTree, false));
    EXPECT_EQ(c->Destroy(), 0);
}

// Means 0.3 (three records) and 0.3 + 5e-11 (two records) are tied within the tolerance: the
// larger leaf comes first in a descending table, the smaller first in an ascending one.
TEST(TreeGains, NearTiesGoBySize) {
    tree_800::RCartSettings s;
    s.GetCoreSettings().AddPredictorSettings();
    treetest::Permissive(s);
    Grower g(s, {{0.1, 1}, {0.5, 2}, {0.3, 3}, {0.2, 4}, {0.4 + 1e-10, 5}});
    // The cut at 3.5 sends the first three records to "0" and the last two to "1". The empty path
    // is the root's.
    g.fAlg->GetScript().fRules[""] = {treetest::Cut(0, 3.5, 0.1, 0)};
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    ASSERT_TRUE(g.fAlg->Grow(nullptr).IsOK());
    // The means must really differ as doubles. A sort by exact value would then put "1" first in
    // the descending table and "0" first in the ascending one, the reverse of what is expected
    // below.
    ASSERT_GT(g.Node("1")->GetStatRegInfoImp(tree_800::kLearningSample)->GetMean(),
              g.Node("0")->GetStatRegInfoImp(tree_800::kLearningSample)->GetMean());
    GainsSettings settings;
    settings.SetTargetCategory(-1);
    tree_800::Gains gains;
    ASSERT_EQ(g.fAlg->GetGains(settings, &gains), AkStatus());
    EXPECT_EQ(gains.GetTable()->GetNode(0, 0), g.Node("0"));
    settings.SetSortOrder(0);
    ASSERT_EQ(g.fAlg->GetGains(settings, &gains), AkStatus());
    EXPECT_EQ(gains.GetTable()->GetNode(0, 0), g.Node("1"));
    EXPECT_EQ(g.Destroy(), 0);
}

TEST(TreeGains, SingleNode) {
    Grower g(treetest::ClassificationSettings(), treetest::ClassificationRows());
    // Without Grow the root is the only leaf. It holds all of class 2 and is compared with itself,
    // so gain and index are both 100.
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    tree_800::Gains gains;
    ASSERT_EQ(g.fAlg->GetGains(Category2(), &gains), AkStatus());
    const tree_800::GainsIntf& t = *gains.GetTable();
    ASSERT_EQ(t.GetNumRows(), 1);
    EXPECT_NEAR(t.GetValue(0, 5), 100, 1e-12);
    EXPECT_NEAR(t.GetValue(0, 3), 100, 1e-12);
    EXPECT_NEAR(t.GetValue(0, 4), 20, 1e-12);  // the prior of class 2
    EXPECT_EQ(g.Destroy(), 0);
}

}  // namespace gains_test
