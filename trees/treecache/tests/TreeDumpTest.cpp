// The text dump of a grown tree, written out by hand from the layout rules.
#include <gtest/gtest.h>

#include <sstream>

#include "DisplayCapture.h"
#include "support/TreeFixtures.h"
#include "treecache/TreeDump.h"
#include "treeutil/SkUtils.h"

namespace tree_dump_test {

using treetest::Grower;

// Four records: class 0 at x0 = 1, 2 and class 1 at x0 = 3, 4, split at 2.5 with the missing
// values sent to child 0.
TEST(TreeDump, SmallTreeByteForByte) {
    tree_800::CCartSettings s;
    s.GetCoreSettings().GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
    s.GetCoreSettings().GetTargetSettings()->SetNumValues(2);
    s.GetCoreSettings().AddPredictorSettings();
    treetest::Permissive(s);
    Grower g(s, {{0, 1}, {0, 2}, {1, 3}, {1, 4}});
    // Predictor 0 is cut at 2.5 with improvement 0.5, and missing values go to child 0; the dump
    // shows the same values in the competitor block. The script has to be in place before Grow.
    g.fAlg->GetScript().fRules[""] = {treetest::Cut(0, 2.5, 0.5, 0)};
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    ASSERT_TRUE(g.fAlg->Grow(nullptr).IsOK());
    std::ostringstream out;
    VisitTree(g.fAlg.get(), &out);
    // Each level of the tree adds one tab to the same block of lines. Only the root has a
    // competitor, so its dumb rule is 0 and that of the leaves is -1. A leaf holds 2 of 4 records,
    // hence 50 percent, and as each leaf has a single class the risk is 0 and the matrix is
    // diagonal. Some lines end in a space or a tab, which belongs to the format.
    const std::string expected =
        "Node index 0\n"
        "Node information table:\n"
        "Assignment 0\n"
        "NodeSize 4\n"
        "UnweightedNodeSize 4\n"
        "Node Percentage Size 100\n"
        "Class membership 2 2 \n"
        "Competitor information: 1 competitors\n"
        "\tPredictor index: 0\n"
        "\tNum Children: 2\n"
        "\t\tchild 0: ( -Inf, 2.5] <missing>\n"
        "\t\tchild 1: ( 2.5, +Inf )\n"
        "\n"
        "\tImprovement: 0.5\n"
        "\n"
        "\n"
        "Surrogate information:0 surrogates\n"
        "Dumb Rule: 0\n"
        "\n"
        "\tNode index 1\n"
        "\tNode information table:\n"
        "\tAssignment 0\n"
        "\tNodeSize 2\n"
        "\tUnweightedNodeSize 2\n"
        "\tNode Percentage Size 50\n"
        "\tClass membership 2 0 \n"
        "\tCompetitor information: 0 competitors\n"
        "\tSurrogate information:0 surrogates\n"
        "\tDumb Rule: -1\n"
        "\n"
        "\tNode index 2\n"
        "\tNode information table:\n"
        "\tAssignment 1\n"
        "\tNodeSize 2\n"
        "\tUnweightedNodeSize 2\n"
        "\tNode Percentage Size 50\n"
        "\tClass membership 0 2 \n"
        "\tCompetitor information: 0 competitors\n"
        "\tSurrogate information:0 surrogates\n"
        "\tDumb Rule: -1\n"
        "\n"
        "PrintTreeStatistics: VALIDATIONTYPE_NONE\n"
        "\n"
        "tree risk : 0\n"
        "std for tree risk : 0\n"
        "\n"
        "Misclassification Matrix:\n"
        "\t2\t0\n"
        "\t0\t2\n";
    EXPECT_EQ(out.str(), expected);
    EXPECT_EQ(g.Destroy(), 0);
}

TEST(TreeDump, RegressionNodeAndStatistics) {
    Grower g(treetest::RegressionSettings(), treetest::RegressionRows());
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    std::ostringstream out;
    // The 1 is the depth, written as one tab before each line. The frequencies of the ten rows add
    // up to 15, which is the node size and also the sum of the histogram counts. The deviation
    // shows the six significant digits a stream prints by default.
    VisitNodeTable(g.fAlg->GetRoot(), 1, out);
    EXPECT_EQ(out.str(),
              "\tNode information table:\n"
              "\tAssignment -1\n"
              "\tNodeSize 15\n"
              "\tUnweightedNodeSize 10\n"
              "\tNode Percentage Size 100\n"
              "\tNode Mean 5.45\n"
              "\tNode Minimum 1.25\n"
              "\tNode Maximum 10.5\n"
              "\tNode Standard Deviation 3.08394\n"
              "\tTarget category histogram counts: 2\t3\t2\t0\t1\t1\t1\t2\t2\t1\t\n"
              "\n");
    // Statistics labels, infinity and the interval forms.
    tree_800::OSplitRule rule(3, 1.5);
    // The statistics are set in another order than they are printed: improvement comes first, then
    // F and P, whatever the order of the calls.
    rule.SetStatistic(tree_800::kFStatistic, skg_800::GetInfinity());
    rule.SetStatistic(tree_800::kPValue, 0.25);
    rule.SetStatistic(tree_800::kImprovement, 2);
    std::ostringstream stats;
    VisitSplitStatistics(&rule, 2, stats);
    EXPECT_EQ(stats.str(), "\t\tImprovement: 2\n\t\tF-Value: Inf.\n\t\tP-Value: 0.25\n");
    std::ostringstream sets;
    const tree_800::OValueSet closedOpen(2, 5, true, true, false, true);
    // The zeros are not printed, because the third and fourth arguments are false and make both
    // ends infinite. In the set above the last two arguments choose the brackets, false for closed
    // and true for open.
    const tree_800::OValueSet all(0, 0, false, false, true, true);
    const tree_800::NValueSet codes({1, 4});
    // All three calls write to one stream, and each value or interval begins with a space, so they
    // join without a separator.
    VisitContinuousSet(&closedOpen, sets);
    VisitContinuousSet(&all, sets);
    VisitDiscreteSet(&codes, sets);
    EXPECT_EQ(sets.str(), " [ 2, 5) ( -Inf, +Inf ) 1 4");
    EXPECT_EQ(g.Destroy(), 0);
}

TEST(TreeDump, EmptyAlgorithmWritesOneLine) {
    // CreateRoot is not called, so there is no root to visit and the message is the whole dump.
    Grower g(treetest::ClassificationSettings(), treetest::ClassificationRows());
    std::ostringstream out;
    VisitTree(g.fAlg.get(), &out);
    EXPECT_EQ(out.str(), "The tree is empty. No root node!\n");
    EXPECT_EQ(g.Destroy(), 0);
}

TEST(TreeDump, NoStreamWritesToTheDisplayStream) {
    Grower g(treetest::ClassificationSettings(), treetest::ClassificationRows());
    // A null stream is allowed and selects the display stream, which has to be captured while the
    // call runs. The text is the same as with a stream of one's own.
    const std::string shown = displaytest::Captured([&] { VisitTree(g.fAlg.get(), nullptr); });
    EXPECT_EQ(shown, "The tree is empty. No root node!\n");
    EXPECT_EQ(g.Destroy(), 0);
}

}  // namespace tree_dump_test
