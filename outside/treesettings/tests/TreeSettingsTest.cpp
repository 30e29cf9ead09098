/*
 * Checks routing, rule comparison, node order, priors, costs, settings and tree statistics on
 * small cases worked out by hand. Many tests create nodes and rules with new, hand them to a
 * parent node and keep raw pointers beside it; those pointers are valid only while the parent
 * lives. The system-missing value serves both as an input and as the expected answer where no
 * figure exists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "treecommon/SystemMissing.h"
#include "treesettings/AlgSettings.h"
#include "treesettings/NodeImp.h"
#include "treesettings/PriorsImp.h"
#include "treesettings/SplitRuleImp.h"
#include "treesettings/TreeStatistics.h"

namespace tree_settings_test {

using namespace tree_800;

const double kMiss = systemMissingValue();

// Root split by ordered predictor 0 at 5 (<= 5 to child 0), surrogate nominal predictor 1
// (code 1 -> child 0, code 2 -> child 1), default child 1. Child 0 is split by a reversed
// ordered rule on predictor 2 at 0 whose missing values go to child 1; child 1 is a leaf.
std::unique_ptr<NodeImp> MakeTree(NodeImp** child0, NodeImp** child1, NodeImp** grand0, NodeImp** grand1) {
    // The returned root owns the whole tree. The four out pointers only borrow nodes from it, so
    // the caller must keep the root alive while using them.
    auto root = std::make_unique<NodeImp>();
    OSplitRule* split = new OSplitRule(0, 5.0);
    // The default is used only after the split and the surrogate have both failed.
    split->SetDefaultChild(1);
    root->AddCompetitor(split);
    NSplitRule* surrogate = new NSplitRule(1, 2);
    surrogate->SetCatMapping(1, 0);
    surrogate->SetCatMapping(2, 1);
    root->AddSurrogate(surrogate);
    *child0 = new NodeImp();
    *child1 = new NodeImp();
    root->AddChild(*child0);
    root->AddChild(*child1);
    OSplitRule* inner = new OSplitRule(2, 0.0);
    // Reversed at cut 0, this rule sends values <= 0 to child 1 and larger ones to child 0.
    inner->SetReverse(true);
    inner->SetMissingValueMapping(1);
    (*child0)->AddCompetitor(inner);
    *grand0 = new NodeImp();
    *grand1 = new NodeImp();
    (*child0)->AddChild(*grand0);
    (*child0)->AddChild(*grand1);
    return root;
}

TEST(TreeRouting, Table) {
    NodeImp *c0, *c1, *g0, *g1;
    std::unique_ptr<NodeImp> root = MakeTree(&c0, &c1, &g0, &g1);
    struct Case { std::vector<double> values; int rootChild; const NodeImp* leaf; };
    // Position i in a row is the value of predictor i: the root split reads 0, the surrogate 1 and
    // the inner rule 2. In the fifth row the root split fails, surrogate code 1 gives child 0, and
    // there 1 > 0 leads to grand0.
    const Case cases[] = {
        {{5.0, 2, -1}, 0, g1},      // cut equal to the value goes to child 0; reversed: <= 0 to 1
        {{5.0000001, 1, -1}, 1, c1},
        {{4, 2, 0.5}, 0, g0},       // reversed rule: > 0 goes to child 0
        {{4, 2, kMiss}, 0, g1},     // missing mapping of the inner rule
        {{kMiss, 1, 1}, 0, g0},     // split cannot route a missing value: surrogate code 1
        {{kMiss, 2, 1}, 1, c1},     // surrogate code 2
        {{kMiss, 7, 1}, 1, c1},     // unmapped category in the surrogate: default child
        {{kMiss, kMiss, 1}, 1, c1}, // nothing routes: default child
    };
    for (const Case& c : cases) {
        // Classify answers for the root alone, while the drop runs on to the leaf, so a wrong
        // inner rule fails only the second check.
        EXPECT_EQ(root->Classify(c.values.data()), c.rootChild) << c.values[0];
        EXPECT_EQ(root->DropObservationThroughTree(c.values.data()), c.leaf) << c.values[0];
    }
    // With a target node: the target when reached, else null; the descent stops at the target.
    const double toG1[] = {4, 2, -1};
    // The value 4 leads to child 0, which is the target, so the inner rule is not asked.
    EXPECT_EQ(root->DropObservationThroughTree(toG1, c0), c0);
    EXPECT_EQ(root->DropObservationThroughTree(toG1, g1), g1);
    // The walk ends in g1, the sibling of this target.
    EXPECT_EQ(root->DropObservationThroughTree(toG1, g0), nullptr);
    EXPECT_EQ(root->DropObservationThroughTree(toG1, c1), nullptr);
}

// The split has neither a surrogate nor a default child, so a value it does not know leaves the
// record at the node.
TEST(TreeRouting, StopsWhereNothingRoutes) {
    NodeImp root;
    NSplitRule* split = new NSplitRule(0, 2);
    split->SetCatMapping(3, 0);
    split->SetCatMapping(4, 1);
    root.AddCompetitor(split);
    NodeImp* a = new NodeImp();
    root.AddChild(a);
    root.AddChild(new NodeImp());
    const double unmapped[] = {5};
    // It lies between the two mapped codes, which shows that a fraction is not rounded to a
    // category.
    const double fractional[] = {3.5};
    const double missing[] = {kMiss};
    EXPECT_EQ(root.Classify(unmapped), -1);
    EXPECT_EQ(root.Classify(fractional), -1);
    EXPECT_EQ(root.Classify(missing), -1);
    // A record that cannot be placed stays at the last node reached, here the root, although that
    // is not a leaf.
    EXPECT_EQ(root.DropObservationThroughTree(unmapped), &root);
    const double three[] = {3};
    EXPECT_EQ(root.DropObservationThroughTree(three), a);
    // The node keeps this very rule object, so the change takes effect in the next Classify.
    split->SetMissingValueMapping(1);
    EXPECT_EQ(root.Classify(missing), 1);
}

TEST(TreeRouting, SystemMissingCutIsTheMissingBranch) {
    OSplitRule rule(0, kMiss);
    const double missing[] = {kMiss};
    // The value must land above the cut, which holds because the system-missing value is smaller
    // than -1e300.
    const double present[] = {-1e300};
    EXPECT_EQ(rule.Route(missing), 0);
    EXPECT_EQ(rule.Route(present), 1);
    rule.SetReverse(true);
    EXPECT_EQ(rule.Route(missing), 1);
    EXPECT_EQ(rule.Route(present), 0);
    // The reversed rule by itself would answer 1 for a missing value; the explicit mapping to 0
    // overrides that.
    rule.SetMissingValueMapping(0);
    EXPECT_EQ(rule.Route(missing), 0);
}

TEST(TreeSplitRule, CompareAndMappedValues) {
    // Rules a and b share predictor 1 and will get equal maps; c differs in its predictor alone,
    // which is enough for the result 2.
    NSplitRule a(1, 2), b(1, 2), c(2, 2);
    a.SetCatMapping(1, 0);
    a.SetCatMapping(2, 1);
    a.SetCatMapping(5, 1);
    b.SetCatMapping(1, 0);
    b.SetCatMapping(2, 1);
    b.SetCatMapping(5, 1);
    EXPECT_EQ(a.Compare(b), 0);
    // Moving the single code 5 to the other child makes the maps differ.
    b.SetCatMapping(5, 0);
    EXPECT_EQ(a.Compare(b), 1);
    EXPECT_EQ(a.Compare(c), 2);
    OSplitRule o(1, 3.0);
    // Same predictor and child count, but a nominal rule against an ordered one: the type alone
    // gives 1.
    EXPECT_EQ(a.Compare(o), 1);
    OSplitRule o2(1, 3.0);
    EXPECT_EQ(o.Compare(o2), 0);
    o2.SetReverse(true);
    EXPECT_EQ(o.Compare(o2), 1);

    // GetMappedValues returns a new object, so the test takes ownership. Codes 2 and 5 of rule a
    // still map to child 1, as only b was changed.
    std::unique_ptr<ValueSet> v(a.GetMappedValues(1));
    auto* n = dynamic_cast<NValueSet*>(v.get());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->GetCodes(), (std::vector<int>{2, 5}));
    // Two children have positions 0 and 1, so 2 is out of range.
    EXPECT_EQ(a.GetMappedValues(2), nullptr);
    // Child 0 of a cut at 3 is (-inf, 3]: closed on the right, because a value equal to the cut
    // goes there.
    std::unique_ptr<ValueSet> low(o.GetMappedValues(0));
    auto* ov = dynamic_cast<OValueSet*>(low.get());
    ASSERT_NE(ov, nullptr);
    EXPECT_EQ(ov->GetUpper(), 3.0);
    EXPECT_TRUE(ov->IsBoundedRight());
    EXPECT_FALSE(ov->IsOpenRight());
    EXPECT_FALSE(ov->IsBoundedLeft());

    a.SetStatistic(kImprovement, 0.25);
    double x = 0;
    EXPECT_TRUE(a.GetStatistic(kImprovement, &x));
    EXPECT_EQ(x, 0.25);
    // The result tells a statistic that was not set from one whose value is 0.
    EXPECT_FALSE(a.GetStatistic(kPValue, &x));
    a.SetProperty(kRuleCustom, true);
    EXPECT_TRUE(a.HasProperty(kRuleCustom));
    std::unique_ptr<SplitRuleImp> copy(a.Clone());
    EXPECT_TRUE(copy->HasProperty(kRuleCustom));
    // The copy routes like its source. Compare ignores properties, which is why the flag is
    // checked separately.
    EXPECT_EQ(copy->Compare(a), 0);
}

TEST(TreeNode, ReorderSiblings) {
    NodeImp root;
    NodeImp* kids[3];
    for (unsigned i = 0; i < 3; ++i) {
        kids[i] = new NodeImp();
        kids[i]->SetId(10 + i);
        // Sizes are 1, 2 and 3, so the last child is the biggest.
        kids[i]->SetNodeSize(kLearningSample, 1.0 + i, 1.0 + i);
        root.AddChild(kids[i]);
    }
    EXPECT_EQ(root.GetBiggestChildPos(), 2);
    // Child j moves to position order[j].
    EXPECT_TRUE(root.ReorderSiblings({2, 0, 1}));
    EXPECT_EQ(root.GetChild(0), kids[1]);
    EXPECT_EQ(root.GetChild(1), kids[2]);
    EXPECT_EQ(root.GetChild(2), kids[0]);
    // Rejected orders: position 0 used twice, too few entries, and a position beyond the last
    // child.
    EXPECT_FALSE(root.ReorderSiblings({0, 0, 1}));
    EXPECT_FALSE(root.ReorderSiblings({0, 1}));
    EXPECT_FALSE(root.ReorderSiblings({0, 1, 3}));
    // The failed calls must leave the earlier order in place.
    EXPECT_EQ(root.GetChild(0), kids[1]);

    PrefixNodeIterator it(&root);
    std::vector<unsigned> ids;
    while (it.HasMore() == 0) ids.push_back(it.Next()->GetId());
    // The root comes first with its initial id 0, then the children in their new order rather than
    // by id.
    EXPECT_EQ(ids, (std::vector<unsigned>{0, 11, 12, 10}));
}

TEST(TreeNode, RegressionPercentSizeIsOverTheRoot) {
    NodeImp root;
    root.SetNodeSize(kLearningSample, 40, 40);
    NodeImp* child = new NodeImp();
    child->SetNodeSize(kLearningSample, 10, 8);
    root.AddChild(child);
    // 10 / 40 = 0.25. The second figure, 8, would give 0.2, so the share is taken from the first
    // one.
    EXPECT_DOUBLE_EQ(child->GetPercentSize(kLearningSample), 0.25);
    // No test sizes were set, and a root total that is not positive gives 0 instead of a division
    // by zero.
    EXPECT_EQ(child->GetPercentSize(kTestSample), 0.0);
    RegInfoImp r;
    // Without any data the answer is the system-missing value, so it cannot be taken for a real
    // deviation of 0.
    EXPECT_EQ(r.GetStdDev(), kMiss);
}

TEST(TreePriors, ComputeAlteredByHand) {
    PriorsImp p;
    p.Resize(3);
    p.Set(0, 0.5);
    p.Set(1, 0.3);
    p.Set(2, 0.2);
    CostImp cost;
    // The matrices start empty, so this call also sizes both of them to 3 by 3 with zeros on the
    // diagonal and ones elsewhere.
    cost.SetDefault(0, 3);
    // Column sums of matrix 1 (predicted j rows, actual k columns): 3, 2, 5.
    cost.SetCost(1, 0, 2);  // column 0: 0 + 2 + 1 = 3
    cost.SetCost(2, 2, 0);
    cost.SetCost(0, 2, 4);  // column 2: 4 + 1 + 0 = 5
    ASSERT_TRUE(p.ComputeAltered(cost));
    // 0.5*3 = 1.5, 0.3*2 = 0.6, 0.2*5 = 1.0; total 3.1.
    const double expect[] = {1.5 / 3.1, 0.6 / 3.1, 1.0 / 3.1};
    // Vectors 1 to 3 all receive the same normalised result.
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(p.Get(k, 2), expect[k]);
        EXPECT_DOUBLE_EQ(p.Get(k, 1), expect[k]);
        EXPECT_DOUBLE_EQ(p.Get(k, 3), expect[k]);
    }
    EXPECT_EQ(p.Get(0, 0), 0.5);  // vector 0 keeps the given priors

    PriorsImp zero;
    // New priors start at 0, and here they are left so.
    zero.Resize(2);
    CostImp unit;
    unit.SetDefault(0, 2);
    EXPECT_FALSE(zero.ComputeAltered(unit));  // all priors 0: the sum is 0
    CostImp allZero;
    // Resizing fills the cells off the diagonal with 1, so both must be set to 0 to make every
    // column sum 0.
    allZero.Resize(2);
    allZero.SetCost(0, 1, 0);
    allZero.SetCost(1, 0, 0);
    PriorsImp q;
    q.Resize(2);
    q.Set(0, 0.5);
    q.Set(1, 0.5);
    EXPECT_FALSE(q.ComputeAltered(allZero));
    // Setting vector 0 had written 0.5 into every vector, and the failed call changed none of
    // them.
    EXPECT_EQ(q.Get(0, 2), 0.5);
}

TEST(TreeCost, DefaultResizeAndLayout) {
    CostImp c;
    c.SetDefault(0, 2);
    EXPECT_TRUE(c.IsDefault());
    EXPECT_EQ(c.GetMatrixType(), 0);
    // The cost goes into both matrices, and the type changes to 1.
    c.SetCost(0, 1, 7);
    EXPECT_FALSE(c.IsDefault());
    EXPECT_EQ(c.GetMatrixType(), 1);
    // Predicted 0 and actual 1 in a 2 by 2 matrix is element 0 * 2 + 1.
    EXPECT_EQ(c.GetMatrix(1)[0 * 2 + 1], 7);
    // Growing from 2 to 3 classes keeps the cost 7 and gives the new cells unit costs: 1 off the
    // diagonal and 0 on it.
    EXPECT_TRUE(c.Resize(3));
    EXPECT_EQ(c.GetCost(0, 1), 7);
    EXPECT_EQ(c.GetCost(2, 0), 1);
    EXPECT_EQ(c.GetCost(2, 2), 0);
    EXPECT_FALSE(c.IsDefaultMatrix(1));
    // The size stays at 3, so only matrix 1 is written and matrix 0 keeps the cost 7.
    c.SetDefault(1, 3);
    EXPECT_EQ(c.GetCost(0, 1, 1), 1);
    EXPECT_EQ(c.GetCost(0, 1, 0), 7);
    EXPECT_TRUE(c.IsDefaultMatrix(1));  // the growers' matrix reset, the user's kept
    EXPECT_FALSE(c.IsDefaultMatrix(0));
}

TEST(TreeSettingsClasses, TypesAndClone) {
    CCartSettings cc;
    RCartSettings rc;
    CChaidSettingsImp ch;
    RChaidSettingsImp rh;
    QuestSettingsImp q;
    // The order follows the values of AlgorithmType, because the loop compares each entry with its
    // index.
    const AlgSettings* all[] = {&rc, &cc, &rh, &ch, &q};
    for (int t = 0; t < 5; ++t) {
        EXPECT_EQ(all[t]->GetAlgorithmType(), t);
        std::unique_ptr<AlgSettings> copy(all[t]->Clone());
        EXPECT_EQ(copy->GetAlgorithmType(), t);
    }
    EXPECT_EQ(ch.GetMaxSurrogates(), 0);
    // The added predictor has to reach the clone, which shows that the core settings are copied
    // along.
    cc.GetCoreSettings().AddPredictorSettings()->SetMeasureLevel(global_800::kNominal);
    std::unique_ptr<AlgSettings> copy(cc.Clone());
    EXPECT_EQ(copy->GetCoreSettings().GetNumPredictors(), 1);
    // One predictor was added, so index 1 is already past the end.
    EXPECT_EQ(copy->GetCoreSettings().GetPredictorSettings(1), nullptr);
    EXPECT_EQ(copy->GetCoreSettings().GetTargetSettings()->GetMissingValueCode(), kMiss);
}

TEST(TreeStatisticsImp, MisclassificationFromLeaves) {
    NodeImp root;
    // The root's info supplies only the number of classes, 2; its own counts stay 0, since the
    // table is summed over the leaves.
    auto* rootInfo = new ClsInfoImp(2);
    root.SetClsInfo(kLearningSample, rootInfo);
    NodeImp* a = new NodeImp();
    NodeImp* b = new NodeImp();
    root.AddChild(a);
    root.AddChild(b);
    auto* ia = new ClsInfoImp(2);
    // Leaf a predicts class 0 and is wrong for 2 of its 10 records; leaf b predicts class 1 and is
    // wrong for 1 of 10. That makes a risk of 3 / 20 = 0.15.
    ia->SetClassCount(0, 8);
    ia->SetClassCount(1, 2);
    ia->SetPrediction(0);
    a->SetClsInfo(kLearningSample, ia);
    auto* ib = new ClsInfoImp(2);
    ib->SetClassCount(0, 1);
    ib->SetClassCount(1, 9);
    ib->SetPrediction(1);
    b->SetClsInfo(kLearningSample, ib);
    // Risk and error are stored as passed in, not worked out from the leaves.
    TreeStatisticsImp s(&root, 0.15, 0.01, kValidationNone);
    EXPECT_EQ(s.GetRisk(), 0.15);
    EXPECT_EQ(s.GetMisclassification(0, 0), 8);
    EXPECT_EQ(s.GetMisclassification(0, 1), 2);
    EXPECT_EQ(s.GetMisclassification(1, 0), 1);
    EXPECT_EQ(s.GetMisclassification(1, 1), 9);
    // Copying into the base type loses nothing needed here, because the figures and the lookup
    // belong to TreeStatistics.
    TreeStatistics t = TreeStatisticsImp(&root, 0.2, 0.02, kValidationCross);
    EXPECT_EQ(t.GetMisclassification(0, 0), kMiss);
    EXPECT_EQ(t.GetStdError(), 0.02);
    // 2 of the 8 + 2 records in leaf a belong to class 1.
    EXPECT_DOUBLE_EQ(ia->GetClassPercent(1), 0.2);
    GainsSettings g(2);
    g.SetRevenue(1, 10);
    g.SetExpense(1, 3);
    EXPECT_EQ(g.GetProfit(1), 7);
}

// Rules built child by child: codes or intervals appended in order, missing values with the last
// child appended or in a child of their own.
TEST(TreeSplitRule, BuiltChildByChild) {
    // The rule starts with 2 children, and the appends fill positions 0 and 1 without adding more.
    NSplitRule n(0, 2);
    NValueSet first, second;
    first.Add(3);
    first.Add(1);
    second.Add(2);
    EXPECT_TRUE(n.AppendChildValues(first));
    // This has to stand between the two appends: missing values join the child appended last,
    // which is child 0 at this point and would be child 1 later.
    n.AddMissingValueMapping(false);
    EXPECT_TRUE(n.AppendChildValues(second));
    // A set of the wrong kind is refused and uses up no child position, so the count below stays
    // 2.
    EXPECT_FALSE(n.AppendChildValues(OValueSet()));
    EXPECT_EQ(n.GetNumChildren(), 2);
    EXPECT_EQ(n.GetMissingValueMapping(), 0);
    const double rows[4][1] = {{1}, {2}, {3}, {kMiss}};
    const int want[4] = {0, 1, 0, 0};
    for (int r = 0; r < 4; ++r) EXPECT_EQ(n.Route(rows[r]), want[r]) << r;
    // Missing values move from child 0 to a child of their own at the next position, 2.
    n.AddMissingValueMapping(true);
    EXPECT_EQ(n.GetNumChildren(), 3);
    EXPECT_EQ(n.Route(rows[3]), 2);

    const VariableSettings settings;
    // No cut is given, so the rule routes by the intervals appended next.
    OSplitRule o(settings, 0);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(o.AppendChildValues(OValueSet(-inf, 1, false, true, true, false)));  // (-inf, 1]
    EXPECT_TRUE(o.AppendChildValues(OValueSet(1, 4, true, true, true, false)));      // (1, 4]
    EXPECT_TRUE(o.AppendChildValues(OValueSet(4, inf, true, false, true, true)));    // (4, +inf)
    EXPECT_EQ(o.GetNumChildren(), 3);
    // The limits 1 and 4 test the closed right ends: 1 belongs to child 0 and 4 to child 1.
    const double values[5][1] = {{-7}, {1}, {1.5}, {4}, {4.25}};
    const int child[5] = {0, 0, 1, 1, 2};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(o.Route(values[r]), child[r]) << r;
    // The cut still holds the missing value, but once there are intervals it no longer routes
    // missing values.
    EXPECT_EQ(o.Route(rows[3]), -1);  // no missing mapping yet
    // It is added after the last interval, because another append would reset the child count to
    // the number of intervals.
    o.AddMissingValueMapping(true);
    EXPECT_EQ(o.Route(rows[3]), 3);
    std::unique_ptr<ValueSet> v(o.GetMappedValues(1));
    auto* ov = dynamic_cast<OValueSet*>(v.get());
    ASSERT_NE(ov, nullptr);
    EXPECT_EQ(ov->GetLower(), 1.0);
    EXPECT_EQ(ov->GetUpper(), 4.0);
    std::unique_ptr<SplitRuleImp> copy(o.Clone());
    EXPECT_EQ(copy->Compare(o), 0);
    OSplitRule other(settings, 0);
    other.AppendChildValues(OValueSet(-inf, 2, false, true, true, false));
    other.AppendChildValues(OValueSet(2, inf, true, false, true, true));
    // Same predictor and type, but 2 children against 4, counting the one for missing values.
    EXPECT_EQ(other.Compare(o), 1);

    o.SetDumbRule(1, 0.4);
    EXPECT_EQ(o.GetDumbChildPos(), 1);
    EXPECT_EQ(o.GetDumbChildProb(), 0.4);
    // SetDumbRule also makes its child the default one.
    EXPECT_EQ(o.GetDefaultChild(), 1);
}

}  // namespace tree_settings_test
