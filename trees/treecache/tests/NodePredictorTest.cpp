// Node predictors, class and regression information, and the growable array.
#include <gtest/gtest.h>

#include <cmath>

#include "support/ScriptedGrower.h"
#include "treecache/StatNodeInfo.h"
#include "treecache/StatPredictor.h"
#include "treecache/TArray.h"
#include "treecommon/SystemMissing.h"

namespace node_predictor_test {

using statcom_800::StatClsInfoImp;
using statcom_800::StatPredictor;
using statcom_800::StatRegInfoImp;
using treetest::ScriptedPredictor;

// A write at index 5 of an empty array sets count and capacity to exactly 6, while a write inside
// the array leaves both the capacity and the other elements alone.
TEST(TreeTArray, AddAtGrowZeroFillsTheNewElements) {
    statcom_800::TArray<double> a;
    ASSERT_TRUE(a.AddAtGrow(5, 1.0));
    EXPECT_EQ(a.GetCapacity(), 6);
    EXPECT_EQ(a.GetCount(), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a[i], 0.0);
    EXPECT_EQ(a[5], 1.0);
    ASSERT_TRUE(a.AddAtGrow(2, 2.5));
    EXPECT_EQ(a.GetCapacity(), 6);
    EXPECT_EQ(a[2], 2.5);
    EXPECT_EQ(a[5], 1.0);
    // Grow raises the capacity and not the count: index 8 can be read as zero while GetCount stays
    // at 6.
    ASSERT_TRUE(a.Grow(9));
    EXPECT_EQ(a[5], 1.0);
    EXPECT_EQ(a[8], 0.0);
    EXPECT_EQ(a.GetCount(), 6);
    // Element 2 held 2.5 before this call, so reading zero from it shows that Init drops the old
    // contents as well as setting the count.
    ASSERT_TRUE(a.Init(3, false));
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a[2], 0.0);
}

// A view of predictors 0 and 1 (record columns 1 and 2).
struct View {
    skg_800::ViewTemplate fTemplate{{-1, 0, 1, 2}, -1, 0};
    // Carries record column 2 but not column 1. PassLifecycle uses it to offer a predictor an
    // observation from a view it is not registered with.
    skg_800::ViewTemplate fOther{{-1, 0, 2}, -1, 1};
};

// Builds a root-level predictor, with no parent and no settings. The extra state bits go in after
// Init, so they come on top of whatever state Init sets up.
ScriptedPredictor Predictor(int index, std::uint32_t extra = 0) {
    ScriptedPredictor p;
    p.SetGlobData(index, nullptr);
    p.SetMissingValue(systemMissingValue());
    p.Init(nullptr);
    p.AddState(extra);
    return p;
}

// Each case puts a predictor with index 1 into a given state and asks for one kind of update.
// Kinds 1, 2, 4 and 8 show up as the pending bits 0x1 to 0x8, and finished passes of kinds 1, 2
// and 4 as 0x010, 0x020 and 0x040. A refused request must leave no pending bit, no registration
// and view position -1.
TEST(TreeStatPredictor, InitializeStateCases) {
    View v;
    // The first argument is the predictor the rule splits on, so this rule belongs to the
    // predictor under test and the next one to predictor 0.
    tree_800::OSplitRule onThis(1, 2.0);
    tree_800::OSplitRule onOther(0, 2.0);
    struct Case {
        const char* name;
        std::uint32_t state;
        unsigned kind;
        const tree_800::SplitRuleImp* rule;
        bool accepted;
        std::uint32_t pending;
        int viewPosition;
    };
    // Two cases traced: a constant predictor (0x100) asked for kind 2 still owes pass 1, so 0x1
    // alone becomes pending; once 0x110 says pass 1 is done, the same request is refused. With its
    // own rule, kind 2 is accepted although 0x020 is already set, and both passes become pending
    // (0x3).
    const Case cases[] = {
        {"kind 1 fresh", 0, 1, nullptr, true, 0x1, 1},
        {"kind 1 performed", 0x010, 1, nullptr, false, 0, -1},
        {"kind 2 constant: pass 1 only", 0x100, 2, nullptr, true, 0x1, 1},
        {"kind 2 performed", 0x030, 2, nullptr, false, 0, -1},
        {"kind 2 rule on another predictor", 0, 2, &onOther, false, 0, -1},
        {"kind 2 rule on this one", 0x020, 2, &onThis, true, 0x3, 1},
        {"kind 4 becomes 8 with its own rule", 0x010, 4, &onThis, true, 0x8, 1},
        {"kind 4 other rule", 0x010, 4, &onOther, true, 0x4, 1},
        {"kind 4 performed", 0x050, 4, &onOther, false, 0, -1},
        {"kind 8 without rule", 0, 8, nullptr, false, 0, -1},
        {"nothing to learn: constant, pass 1 done", 0x110, 2, nullptr, false, 0, -1},
        {"constant target, pass 1 done", 0x210, 4, &onOther, false, 0, -1},
        {"unknown kind", 0, 3, nullptr, false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPredictor p = Predictor(1, c.state);
        // The cast is needed because the table holds plain numbers, among them 3, which
        // InitializeState must refuse.
        const bool ok = p.InitializeState(&v.fTemplate, static_cast<StatPredictor::UpdateFlags>(c.kind), c.rule, false);
        EXPECT_EQ(ok, c.accepted);
        // The mask leaves out the performed and constant bits that the case put into the state
        // beforehand.
        EXPECT_EQ(p.GetState() & StatPredictor::kPendingMask, c.pending);
        EXPECT_EQ(p.IsRegisteredWithTemplate(&v.fTemplate), c.accepted);
        EXPECT_EQ(p.GetViewPosition(), c.viewPosition);
    }
}

TEST(TreeStatPredictor, PassLifecycle) {
    View v;
    ScriptedPredictor p = Predictor(1);
    EXPECT_FALSE(p.HasState(StatPredictor::kFresh));
    // Kind 2 on a predictor without pass 1 makes both passes pending, which is why Compact below
    // marks 1 and 2 as performed.
    ASSERT_TRUE(p.InitializeState(&v.fTemplate, StatPredictor::kUpdate2, nullptr, false));
    // A second registration before Compact is refused.
    EXPECT_FALSE(p.InitializeState(&v.fTemplate, StatPredictor::kUpdate1, nullptr, false));

    skg_800::Observation o(v.fTemplate);
    o.SetPredictorByIndex(4.0, 1);
    EXPECT_TRUE(p.Update(o, 0));
    // Update returns false for this value but still records that a missing value was seen. With
    // kProcessesMissing set, the same observation is then accepted.
    o.SetPredictorByIndex(systemMissingValue(), 1);
    EXPECT_FALSE(p.Update(o, 0));  // missing values are not processed
    EXPECT_TRUE(p.HasMissingValues());
    p.AddState(StatPredictor::kProcessesMissing);
    EXPECT_TRUE(p.Update(o, 0));
    skg_800::Observation other(v.fOther);
    EXPECT_FALSE(p.Update(other, 0));

    // Compact ends the pass: pending bits turn into performed bits (0x3 into 0x030) and the view
    // registration is dropped, while the missing-value flag stays.
    p.Compact(&v.fTemplate);
    EXPECT_EQ(p.GetState() & 0x0FF, 0x030u | StatPredictor::kHasMissing);
    EXPECT_TRUE(p.Performed(1));
    EXPECT_TRUE(p.Performed(2));
    EXPECT_FALSE(p.Performed(4));
    EXPECT_EQ(p.GetRegisteredView(), nullptr);
    // AllowUpdate takes back the performed mark, so that a pass of this kind can be requested
    // again.
    p.AllowUpdate(2);
    EXPECT_FALSE(p.Performed(2));

    // A pass of kind 8 leaves no performed bit of its own.
    tree_800::OSplitRule rule(1, 3.0);
    ScriptedPredictor q = Predictor(1, 0x010);
    // The rule splits on predictor 1 itself, so the request for kind 4 is registered as kind 8.
    // Pass 1 is already marked, which keeps it out of the pending bits.
    ASSERT_TRUE(q.InitializeState(&v.fTemplate, StatPredictor::kUpdate4, &rule, false));
    q.Compact(&v.fTemplate);
    EXPECT_EQ(q.GetState() & 0x07F, 0x010u);

    // A constant predictor has nothing to do for kinds 2 and 4.
    ScriptedPredictor c = Predictor(0, StatPredictor::kConstant);
    EXPECT_TRUE(c.Performed(2));
    EXPECT_TRUE(c.Performed(4));
    EXPECT_FALSE(c.Performed(8));
}

// A predictor that is constant over the parent's records is constant over any subset of them, so
// that flag can be passed down. Missing values and finished passes describe the parent's own
// records and have to be established afresh for the child.
TEST(TreeStatPredictor, ChildInheritsConstantFlagsOnly) {
    tree_800::RCartSettings s;
    ScriptedPredictor parent;
    parent.SetGlobData(3, &s);
    parent.SetMissingValue(-9.0);
    parent.AddState(StatPredictor::kConstant | StatPredictor::kHasMissing | StatPredictor::kPerformed1);
    ScriptedPredictor child;
    child.Init(&parent);
    EXPECT_EQ(child.GetIndex(), 3);
    // The settings are shared by pointer, so the object must outlive parent and child.
    EXPECT_EQ(child.GetSettings(), &s);
    EXPECT_EQ(child.GetMissingValue(), -9.0);
    EXPECT_EQ(child.GetState(), StatPredictor::kConstant);
}

// The root's class counts are the denominators: a node's percent size is the sum over classes of
// prior * node count / root count. Class percents divide by the stored percent size, so
// SetPercentSize has to come before they are read.
TEST(TreeStatClsInfo, PercentsAndRisk) {
    StatClsInfoImp root;
    root.Init(3);
    StatClsInfoImp node;
    node.Init(3);
    const double rootCounts[] = {10, 20, 10};
    for (int c = 0; c < 3; ++c) root.UpdateClassCount(c, rootCounts[c]);
    node.UpdateClassCount(0, 5);
    node.UpdateClassCount(1, 5);
    // Two calls were made with a weight of 5 each: the record count follows the calls, the count
    // follows the weights.
    EXPECT_EQ(node.GetRecordCount(), 2);
    EXPECT_EQ(node.GetCount(), 10);
    const double pi[] = {0.25, 0.5, 0.25};
    // Percent size 5 * .25 / 10 + 5 * .5 / 20.
    EXPECT_NEAR(node.ComputeNodePercent(pi, root), 0.25, 1e-15);
    EXPECT_EQ(node.GetClassPercent(pi, root, 0), systemMissingValue());  // percent size still 0
    node.SetPercentSize(node.ComputeNodePercent(pi, root));
    // Class 0 contributes 0.25 * 5 / 10 = 0.125, which is half of the percent size 0.25.
    EXPECT_NEAR(node.GetClassPercent(pi, root, 0), 0.5, 1e-15);
    EXPECT_EQ(node.GetClassPercent(pi, root, 2), 0.0);  // absent from the node
    // No prior enters here: 5 of the root's 20 records of class 1.
    EXPECT_NEAR(node.GetPercentRespondents(root, 1), 0.25, 1e-15);
    node.SetPrediction(1);
    tree_800::CostImp cost;
    cost.SetDefault(0, 3);
    cost.SetCost(1, 0, 4.0);
    // With prediction 1, class 0 costs 4 and makes up half of the node, giving 0.5 * 4 = 2. Class
    // 1 is predicted correctly and adds nothing, so the node risk is the same.
    EXPECT_NEAR(node.GetClassRisk(pi, &cost, root, 0), 2.0, 1e-15);
    EXPECT_NEAR(node.GetNodeRisk(pi, &cost, root), 2.0, 1e-15);
    StatClsInfoImp empty;
    empty.Init(3);
    // With root counts of zero there is nothing to divide by, and the missing value is returned.
    EXPECT_EQ(empty.ComputeNodePercent(pi, empty), systemMissingValue());
    // Merging a node into itself must double each figure once, even though source and target are
    // the same object.
    node.Update(node);
    EXPECT_EQ(node.GetCount(), 20);
    EXPECT_EQ(node.GetRecordCount(), 4);
}

// Statistics are addressed by bit value, and the four Init flags decide which optional ones are
// kept. In these cases 2 and 64 need case weights and a non-test sample, 4 needs frequency
// weights, and 128 needs both weights, the type 2 flag and a non-test sample.
TEST(TreeStatRegInfo, KeptStatisticsFollowTheWeights) {
    struct Case {
        bool freq, caseW, type2, test;
        bool s2, s4, s64, s128;
    };
    const Case cases[] = {
        {false, false, false, false, false, false, false, false},
        {true, false, false, false, false, true, false, false},
        {true, true, false, false, true, true, true, false},
        {true, true, true, false, true, true, true, true},
        {false, true, true, false, true, false, true, false},
        {true, true, true, true, false, true, false, false},
    };
    for (const Case& c : cases) {
        StatRegInfoImp r;
        r.Init(10, c.freq, c.caseW, c.type2, c.test);
        r.UpdateStatistics(2.0, 2.0, 1.5);
        SCOPED_TRACE(testing::Message() << c.freq << c.caseW << c.type2 << c.test);
        EXPECT_EQ(r.KeepsStatistic(2), c.s2);
        EXPECT_EQ(r.KeepsStatistic(4), c.s4);
        EXPECT_EQ(r.KeepsStatistic(64), c.s64);
        EXPECT_EQ(r.KeepsStatistic(128), c.s128);
        EXPECT_TRUE(r.KeepsStatistic(8) && r.KeepsStatistic(16) && r.KeepsStatistic(32));
        // Statistic 64 sums frequency * case weight, here 2 * 1.5 = 3. Where it is not kept,
        // GetTWeightedCount falls back to the frequency total of 2.
        EXPECT_EQ(r.GetStatistic(64), c.s64 ? 3.0 : systemMissingValue());
        EXPECT_EQ(r.GetTWeightedCount(), c.s64 ? 3.0 : 2.0);
        EXPECT_EQ(r.GetNumBins(), 10);
    }
}

TEST(TreeStatRegInfo, StdDevEdges) {
    StatRegInfoImp one;
    one.Init(10, true, false, false, false);
    one.UpdateStatistics(3.0, 1.0, 1.0);
    // One record of frequency 1 leaves a divisor of n - 1 = 0, so the result is missing instead of
    // zero.
    EXPECT_EQ(one.GetStdDev(), systemMissingValue());
    StatRegInfoImp same;
    same.Init(10, true, false, false, false);
    for (int i = 0; i < 4; ++i) same.UpdateStatistics(0.1, 3.0, 1.0);
    // The comparison is exact: repeated equal values must leave no rounding residue, even for 0.1,
    // which has no exact binary form.
    EXPECT_EQ(same.GetStdDev(), 0.0);
    // Statistic 4 counts the updates and ignores the frequency of 3; otherwise it would be 12.
    EXPECT_EQ(same.GetStatistic(4), 4.0);
    // 1, 2, 2, 4 (2 with frequency 2): sd 1.2583057392117916 (R: sd(c(1, 2, 2, 4))).
    StatRegInfoImp r;
    r.Init(10, true, false, false, false);
    r.UpdateStatistics(1.0, 1.0, 1.0);
    r.UpdateStatistics(2.0, 2.0, 1.0);
    r.UpdateStatistics(4.0, 1.0, 1.0);
    // The mean is 9 / 4 = 2.25 and the squared deviations sum to 4.75; dividing by the frequency
    // total less one gives sqrt(4.75 / 3).
    EXPECT_NEAR(r.GetStdDev(), 1.2583057392117916, 1e-14);
    EXPECT_EQ(r.GetMinimum(), 1.0);
    EXPECT_EQ(r.GetMaximum(), 4.0);
}

}  // namespace node_predictor_test
