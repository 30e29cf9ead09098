// The statistical node on its own: tree shape, children, split checks, class assignment,
// histogram bins, competitor lists and data-source ownership.
#include <gtest/gtest.h>

#include <memory>

#include "TreeScratchDir.h"
#include "support/ScriptedGrower.h"
#include "treecache/StatNodeImp.h"
#include "treecommon/SystemMissing.h"
#include "treecommon/TreeStatusCodes.h"

namespace stat_node_test {

using statcom_800::CommonNodeData;
using statcom_800::PrefixStatNodeIterator;
using statcom_800::StatNodeImp;
using statcom_800::StatPredictor;
using tree_800::kLearningSample;
using treetest::ScriptedNode;
using treetest::ScriptedPredictor;
namespace codes = AkTree_800::TreeStatusCodes;

// Predictors 0 continuous, 1 nominal, 2 and 3 continuous; three classes, no weights.
tree_800::AlgSettings* Settings(tree_800::AlgSettings* s) {
    // The order of the AddPredictorSettings calls fixes the predictor indices that the tests use,
    // so a new predictor belongs at the end. The pointer passed in is returned, which lets callers
    // build the settings inside an expression and cast the result back to the type they created.
    tree_800::CoreSettings& core = s->GetCoreSettings();
    core.GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
    core.GetTargetSettings()->SetNumValues(3);
    core.AddPredictorSettings()->SetMeasureLevel(global_800::kContinuous);
    core.AddPredictorSettings()->SetMeasureLevel(global_800::kNominal);
    core.AddPredictorSettings()->SetMeasureLevel(global_800::kContinuous);
    core.AddPredictorSettings()->SetMeasureLevel(global_800::kContinuous);
    return s;
}

// A root node together with the script and common data it is built on. The settings go into fData
// before the root is constructed, so the root never sees common data without them.
struct Tree {
    explicit Tree(tree_800::AlgSettings* s = Settings(new tree_800::CCartSettings())) {
        fData.SetSettings(s);
        fRoot = std::make_unique<ScriptedNode>(fData, &fScript);
    }
    // The child is cloned from the parent it will hang under and then attached. Callers use the
    // returned pointer only to look at the node and do not delete it.
    StatNodeImp* Add(StatNodeImp* parent) {
        StatNodeImp* child = parent->ChildClone();
        parent->AddChild(child);
        return child;
    }
    treetest::Script fScript;
    // Declared before fRoot, as fScript is, so that both are destroyed after the root that was
    // given them.
    CommonNodeData fData;
    std::unique_ptr<ScriptedNode> fRoot;
};

// The root has children c0 and c1, and c1 has c10 and c11. A parent comes before its children and
// the children go from left to right; passing null as the previous node starts the walk.
TEST(TreeStatNode, PrefixOrderAndFindNext) {
    Tree t;
    StatNodeImp* c0 = t.Add(t.fRoot.get());
    StatNodeImp* c1 = t.Add(t.fRoot.get());
    StatNodeImp* c10 = t.Add(c1);
    StatNodeImp* c11 = t.Add(c1);
    std::vector<StatNodeImp*> order;
    for (StatNodeImp* n = PrefixStatNodeIterator::PrefixFindNext(t.fRoot.get(), nullptr); n != nullptr;
         n = PrefixStatNodeIterator::PrefixFindNext(t.fRoot.get(), n)) {
        order.push_back(n);
    }
    EXPECT_EQ(order, (std::vector<StatNodeImp*>{t.fRoot.get(), c0, c1, c10, c11}));
    // The first argument bounds the walk: after c11, the last node below c1, the answer is null
    // and the walk does not climb out of c1.
    EXPECT_EQ(PrefixStatNodeIterator::PrefixFindNext(c1, c11), nullptr);
    EXPECT_EQ(PrefixStatNodeIterator::PrefixFindNext(c1, c10), c11);
    // c11 is the fifth node made in this tree, and its id is 4.
    EXPECT_EQ(c11->GetId(), 4u);
    EXPECT_EQ(c11->GetRoot(), t.fRoot.get());
    StatNodeImp* out = nullptr;
    // An index past the last child answers false and leaves the output pointer null.
    EXPECT_FALSE(c1->Child(2, out));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(c1->Child(1, out));
    EXPECT_EQ(out, c11);
    const std::string text = t.fRoot->ToString();
    const std::string head = "\nobject = StatNodeImp\naddress = ";
    // Only the text up to the address is compared, since the address itself changes from run to
    // run.
    EXPECT_EQ(text.compare(0, head.size(), head), 0) << text;
    EXPECT_NE(text.find("Number of Children Nodes = 2\nChild 0 child_address =  "), std::string::npos) << text;
}

// The rule yields two children. A third is added only when the rule maps missing values to no
// child, names no default child and is the node's own first competitor; -1 stands for none in both
// settings.
TEST(TreeStatNode, ChildrenFromTheFirstCompetitor) {
    struct Case {
        const char* name;
        int missingChild;
        int defaultChild;
        bool given;
        unsigned children;
    };
    const Case cases[] = {
        {"no missing child, no default: one more", -1, -1, false, 3},
        {"missing child", 1, -1, false, 2},
        {"default child", -1, 0, false, 2},
        {"a given rule that is not the first competitor", -1, -1, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        auto* rule = new tree_800::OSplitRule(0, 2.0);
        rule->SetProperty(tree_800::kRuleProperty1, true);
        rule->SetMissingValueMapping(c.missingChild);
        rule->SetDefaultChild(c.defaultChild);
        t.fRoot->AddCompetitor(rule, false);
        // The clone has the same content but is another object, so the last case shows that the
        // extra child depends on which rule object is passed and not on what it holds.
        std::unique_ptr<tree_800::SplitRuleImp> given(rule->Clone());
        // Null means that the node uses its first competitor.
        t.fRoot->CreateChildrenNodes(c.given ? given.get() : nullptr);
        EXPECT_EQ(t.fRoot->GetNumChildren(), c.children);
    }
    // With no competitor and no rule given there is nothing to split by, and the node stays
    // without children.
    Tree none;
    none.fRoot->CreateChildrenNodes(nullptr);
    EXPECT_EQ(none.fRoot->GetNumChildren(), 0u);
}

// A node whose predictors are: 0 continuous on [1, 10]; 1 nominal with categories 0, 1, 2;
// 2 constant; 3 seeing a constant target.
void GivePredictors(StatNodeImp& node, const tree_800::AlgSettings* s) {
    for (int i = 0; i < 4; ++i) {
        auto* p = new ScriptedPredictor();
        p->SetGlobData(i, s);
        p->Init(nullptr);
        node.AddPredictor(p);
    }
    // The casts hold because the loop above added only ScriptedPredictor objects. Range and
    // categories are set by hand after Init, so no records have to be read.
    static_cast<ScriptedPredictor*>(node.GetPredictor(0))->SetValueRange(1.0, 10.0);
    static_cast<ScriptedPredictor*>(node.GetPredictor(1))->fValues = {0, 1, 2};
    node.GetPredictor(2)->AddState(StatPredictor::kConstant);
    node.GetPredictor(3)->AddState(StatPredictor::kConstantTarget);
}

// The defaults describe a plain binary split with no child for missing values. Zero children makes
// a rule that names only its predictor.
std::shared_ptr<tree_800::SplitRuleImp> Ordered(int p, double cut, int children = 2, int missing = -1) {
    auto r = std::make_shared<tree_800::OSplitRule>(p, cut);
    r->SetNumChildren(children);
    r->SetMissingValueMapping(missing);
    return r;
}

// The map goes from category to child index. A category left out of it stays unmapped, which is
// how the table builds incomplete rules.
std::shared_ptr<tree_800::SplitRuleImp> Nominal(int p, std::map<int, int> map, int children, int missing = -1) {
    auto r = std::make_shared<tree_800::NSplitRule>(p, children);
    for (auto [k, v] : map) r->SetCatMapping(k, v);
    r->SetMissingValueMapping(missing);
    return r;
}

TEST(TreeStatNode, CheckCustomRuleCases) {
    struct Case {
        const char* name;
        std::shared_ptr<tree_800::SplitRuleImp> rule;
        std::uint32_t terminal;
        bool missing;
        long code;
    };
    // Used as a cut point, the system-missing value asks for a split of missing against valid
    // values, which is accepted only if the predictor has missing values and processes them.
    const double miss = systemMissingValue();
    const Case cases[] = {
        {"predictor below range", Ordered(-1, 2), 0, false, codes::kRuleCutOutOfRange},
        {"predictor above range", Ordered(4, 2), 0, false, codes::kRuleCutOutOfRange},
        {"constant target", Ordered(3, 2), 0, false, codes::kNothingGrown},
        {"constant predictor", Ordered(2, 2), 0, false, codes::kRuleNotValid},
        {"one child", Ordered(0, 2, 1), 0, false, codes::kRuleCutOutOfRange},
        {"pure node", Ordered(0, 2), StatNodeImp::kPure, false, codes::kNothingGrown},
        {"no valid split", Ordered(0, 2), StatNodeImp::kNoValidSplit, false, codes::kNothingGrown},
        {"predictor only on a growable node", Ordered(0, 2, 0), 0, false, 0},
        {"cut inside", Ordered(0, 5), 0, false, 0},
        {"cut at the minimum", Ordered(0, 1), 0, false, 0},
        {"cut at the maximum", Ordered(0, 10), 0, false, codes::kRuleCutOutOfRange},
        {"cut below the minimum", Ordered(0, 0.5), 0, false, codes::kRuleCutOutOfRange},
        {"missing branch without missing values", Ordered(0, miss), 0, false, codes::kRuleCutOutOfRange},
        {"missing branch with processed missing values", Ordered(0, miss), 0, true, 0},
        {"three children", Ordered(0, 5, 3), 0, false, codes::kRuleCutOutOfRange},
        {"categories to both children", Nominal(1, {{0, 0}, {1, 1}, {2, 1}}, 2), 0, false, 0},
        {"a category unmapped", Nominal(1, {{0, 0}, {1, 1}}, 2), 0, false, codes::kRuleCutOutOfRange},
        {"a child without category", Nominal(1, {{0, 0}, {1, 0}, {2, 0}}, 2), 0, false, codes::kRuleCutOutOfRange},
        {"missing child without missing values", Nominal(1, {{0, 0}, {1, 1}, {2, 1}}, 2, 0), 0, false,
         codes::kRuleCutOutOfRange},
        {"missing values without missing child", Nominal(1, {{0, 0}, {1, 1}, {2, 1}}, 2), 0, true,
         codes::kRuleCutOutOfRange},
        {"missing child for missing values", Nominal(1, {{0, 0}, {1, 1}, {2, 1}}, 2, 1), 0, true, 0},
        {"ordered rule on a nominal predictor", Ordered(1, 1), 0, false, codes::kRuleCutOutOfRange},
        {"nominal rule on an ordered predictor", Nominal(0, {{1, 0}, {2, 1}}, 2), 0, false, codes::kRuleCutOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Terminal status and predictor states are added to what is already there, so each case
        // needs a fresh tree to keep its flags from reaching the next one.
        Tree t;
        GivePredictors(*t.fRoot, t.fData.GetSettings());
        t.fRoot->AddTerminalStatus(c.terminal);
        if (c.missing) {
            // Covers predictors 0 and 1, the only ones that cases with missing values refer to.
            for (int i = 0; i < 2; ++i) {
                t.fRoot->GetPredictor(i)->AddState(StatPredictor::kHasMissing | StatPredictor::kProcessesMissing);
            }
        }
        EXPECT_EQ(t.fRoot->CheckCustomRule(*c.rule), c.code);
    }
    // CHAID checks only the missing-value child, whatever the number of children.
    Tree chaid(Settings(new tree_800::CChaidSettingsImp()));
    GivePredictors(*chaid.fRoot, chaid.fData.GetSettings());
    // One category mapped out of three, with three children, would be refused in the table above
    // but passes here. The next rule differs only in sending missing values to child 2, and is
    // refused because the predictor has none.
    EXPECT_EQ(chaid.fRoot->CheckCustomRule(*Nominal(1, {{0, 0}}, 3)), 0);
    EXPECT_EQ(chaid.fRoot->CheckCustomRule(*Nominal(1, {{0, 0}}, 3, 2)), codes::kRuleCutOutOfRange);
}

// Fills a node's class counts through its table: counts[c] records of class c.
void Fill(StatNodeImp& node, const std::vector<int>& counts) {
    // One observation is reused for all records: its target is set once per class and it is then
    // counted as often as the class needs. A count of zero adds nothing.
    const skg_800::ViewTemplate t({0, 1}, -1, 0);
    skg_800::Observation o(t);
    for (std::size_t c = 0; c < counts.size(); ++c) {
        o.SetTarget(static_cast<double>(c));
        for (int i = 0; i < counts[c]; ++i) node.UpdateNodeTable(o);
    }
}

// The probability of a class is its prior times the share of the root's cases of that class that
// reached the node, scaled to sum to 1. With custom priors the terms are 0.2 * 2/4, 0.3 * 2/4 and
// 0.5 * 1/2, or 0.1, 0.15 and 0.25, giving 0.2, 0.3 and 0.5. The expected costs of predicting 0, 1
// and 2 are then 1.1, 2.2 and 0.9, so class 2 is assigned.
TEST(TreeStatNode, ComputeNodeAssignmentCases) {
    struct Case {
        const char* name;
        tree_800::PriorType type;
        double priors[3];
        double cost[3][3];  // [predicted][actual]
        std::vector<int> counts;
        // The class with the lowest expected cost. In the first tie, classes 0 and 1 both cost 6/7
        // and the lower one wins. In the second both cost 1, but class 0 has no cases in the node,
        // so class 1 is taken.
        int assignment;
        double probability[3];
    };
    const Case cases[] = {
        {"equal priors, unit costs", tree_800::kPriorsEqual, {1. / 3, 1. / 3, 1. / 3}, {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}},
         {2, 1, 0}, 0, {2. / 3, 1. / 3, 0}},
        {"empirical priors", tree_800::kPriorsEmpirical, {0.4, 0.4, 0.2}, {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}},
         {1, 3, 0}, 1, {0.25, 0.75, 0}},
        {"custom priors with costs", tree_800::kPriorsCustom, {0.2, 0.3, 0.5}, {{0, 2, 1}, {1, 0, 4}, {3, 1, 0}},
         {2, 2, 1}, 2, {0.2, 0.3, 0.5}},
        {"tie, lower class with cases", tree_800::kPriorsEqual, {1. / 3, 1. / 3, 1. / 3},
         {{0, 1, 1}, {1, 0, 1.25}, {5, 5, 0}}, {1, 2, 2}, 0, {1. / 7, 2. / 7, 4. / 7}},
        {"tie, lower class empty", tree_800::kPriorsEqual, {1. / 3, 1. / 3, 1. / 3}, {{0, 1, 1}, {1, 0, 1.5}, {5, 5, 0}},
         {0, 2, 2}, 1, {0, 1. / 3, 2. / 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* s = static_cast<tree_800::CCartSettings*>(Settings(new tree_800::CCartSettings()));
        s->GetPriors().SetPriorType(c.type);
        s->GetPriors().Resize(3);
        for (int k = 0; k < 3; ++k) s->GetPriors().Set(k, c.priors[k]);
        s->GetCost().SetDefault(0, 3);
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) s->GetCost().SetCost(j, k, c.cost[j][k]);
        }
        Tree t(s);
        StatNodeImp* child = t.Add(t.fRoot.get());
        // The root's counts are the denominators for the child's shares, so both nodes must be
        // filled before the assignment is computed.
        Fill(*t.fRoot, {4, 4, 2});
        Fill(*child, c.counts);
        child->ComputeNodeAssignment();
        EXPECT_EQ(child->GetAssignment(), c.assignment);
        const tree_800::ClsInfoImp* info = child->GetClsInfo(kLearningSample);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(info->GetClassProbability(k), c.probability[k], 1e-15);
        double percent = 0;
        // The node size in percent is the same sum before scaling, with the root's counts 4, 4 and
        // 2 as divisors. For the custom priors it is 0.1 + 0.15 + 0.25 = 0.5.
        for (int k = 0; k < 3; ++k) percent += c.counts[static_cast<std::size_t>(k)] * c.priors[k] / (k == 2 ? 2 : 4);
        EXPECT_NEAR(child->GetPercentageNodeSize(kLearningSample), percent, 1e-15);
    }
}

TEST(TreeStatNode, TargetOutsideTheClassesCountsNowhere) {
    Tree t;
    const skg_800::ViewTemplate view({0, 1}, -1, 0);
    skg_800::Observation o(view);
    // Each value tests a different edge: 3.0 is one past the last class, 1e300 does not fit an
    // integer, and -0.5 would become class 0 if it were truncated before the range check.
    for (double y : {-1.0, systemMissingValue(), 3.0, 1e300, -0.5}) {
        o.SetTarget(y);
        t.fRoot->UpdateNodeTable(o);
    }
    const tree_800::ClsInfoImp* info = t.fRoot->GetClsInfo(kLearningSample);
    EXPECT_EQ(info->GetNumClasses(), 3);
    EXPECT_EQ(info->GetCount(), 0.0);
    EXPECT_EQ(t.fRoot->GetUnweightedNodeSize(kLearningSample), 0.0);
    // A valid code sent through the same observation is counted, so the zeros above come from the
    // targets and not from the setup.
    o.SetTarget(2.0);
    t.fRoot->UpdateNodeTable(o);
    EXPECT_EQ(info->GetClassCount(2), 1.0);
}

// The root's targets set the limits, and the range is cut into ten equal bins. From 2 to 7 a bin
// is 0.5 wide, so 4.5 falls into bin (4.5 - 2) / 0.5 = 5. The maximum would come out as bin 10 and
// is put into bin 9; a range of a single value has no width and uses bin 0.
TEST(TreeStatNode, RegressionBins) {
    struct Case {
        const char* name;
        std::vector<double> rootTargets;
        double y;
        int bin;
    };
    const Case cases[] = {
        {"at the minimum", {2, 7}, 2, 0},
        {"at the maximum", {2, 7}, 7, 9},
        {"inside", {2, 7}, 4.5, 5},
        {"just below the maximum", {2, 7}, 6.999, 9},
        {"one-value range", {3, 3}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree_800::RCartSettings* s = new tree_800::RCartSettings();
        s->GetCoreSettings().AddPredictorSettings();
        Tree t(s);
        StatNodeImp* child = t.Add(t.fRoot.get());
        const skg_800::ViewTemplate view({0, 1}, -1, 0);
        skg_800::Observation o(view);
        // The root has to be filled before the child, because the child's bins are taken from the
        // limits that these targets set.
        for (double y : c.rootTargets) {
            o.SetTarget(y);
            t.fRoot->UpdateNodeTable(o);
        }
        EXPECT_TRUE(t.fData.HasTargetLimits());
        // The root still needs its bins counted after its records have come in, since the limits
        // were only being found during that pass. The child, filled once the limits are known,
        // does not.
        EXPECT_TRUE(t.fRoot->NeedsHistogramCounts());
        o.SetTarget(c.y);
        child->UpdateNodeTable(o);
        const tree_800::RegInfoImp* info = child->GetRegInfo(kLearningSample);
        // Checks all ten bins, so a record counted twice or in a neighbouring bin fails as well.
        for (int b = 0; b < 10; ++b) EXPECT_EQ(info->GetBinSize(b), b == c.bin ? 1.0 : 0.0) << b;
        EXPECT_FALSE(child->NeedsHistogramCounts());
    }
}

// A new rule goes to the front of its list. The steps build on one another: six tied rules, cut to
// three, then a custom rule in front, its replacement and its removal.
TEST(TreeStatNode, CompetitorLists) {
    auto* s = Settings(new tree_800::CCartSettings());
    s->SetMaxCompetitors(3);
    Tree t(s);
    for (int i = 0; i < 6; ++i) {
        auto* r = new tree_800::OSplitRule(0, i);
        r->SetProperty(tree_800::kRuleProperty1, true);
        r->SetStatistic(tree_800::kImprovement, 0.5);  // all tied: the order must hold
        t.fRoot->AddCompetitor(r, false);
    }
    t.fRoot->SortCompetitors();
    for (unsigned i = 0; i < 6; ++i) {
        // Added with cuts 0 to 5, each at the front, the rules read 5, 4, 3, 2, 1, 0. All are
        // tied, so the sort must leave that order alone.
        EXPECT_EQ(static_cast<const tree_800::OSplitRule*>(t.fRoot->GetCompetitorImp(i))->GetCutPoint(), 5.0 - i);
    }
    // Keeps the first three, with cuts 5, 4 and 3; the matching checks further down rely on these.
    t.fRoot->TruncateCompetitors();
    EXPECT_EQ(t.fRoot->GetNumCompetitors(), 3u);
    EXPECT_FALSE(t.fRoot->HasForcedSplit());

    // A custom first competitor (no property 1) with flag 2: m + 1 kept; a second custom one
    // replaces it.
    auto* custom = new tree_800::OSplitRule(0, 9);
    custom->SetProperty(tree_800::kRuleCustom, true);
    t.fRoot->AddCompetitor(custom, false);
    EXPECT_TRUE(t.fRoot->HasForcedSplit());
    t.fRoot->TruncateCompetitors();
    // The custom rule does not use up one of the three places, so 1 + 3 = 4 rules survive.
    EXPECT_EQ(t.fRoot->GetNumCompetitors(), 4u);
    auto* again = new tree_800::OSplitRule(0, 8);
    again->SetProperty(tree_800::kRuleCustom, true);
    t.fRoot->AddCompetitor(again, false);
    // Still 4 and not 5, because the rule with cut 8 took the place of the one with cut 9.
    EXPECT_EQ(t.fRoot->GetNumCompetitors(), 4u);
    EXPECT_EQ(static_cast<const tree_800::OSplitRule*>(t.fRoot->GetCompetitorImp(0))->GetCutPoint(), 8.0);
    t.fRoot->RemoveCustomCompetitors();
    EXPECT_EQ(t.fRoot->GetNumCompetitors(), 3u);

    // Matching: the same rule, or a rule naming only the predictor.
    tree_800::OSplitRule same(0, 4.0);
    // The caller owns the result and has to delete it, hence the unique_ptr. The result carries
    // the custom property although the listed rule was added without it.
    std::unique_ptr<tree_800::SplitRuleImp> match(t.fRoot->FindMatchingCompetitor(same));
    ASSERT_NE(match, nullptr);
    EXPECT_TRUE(match->HasProperty(tree_800::kRuleCustom));
    // No listed rule has the cut 99. With zero children the cut is ignored and the first
    // competitor on predictor 0 is found, which has cut 5.
    tree_800::OSplitRule named(0, 99.0);
    named.SetNumChildren(0);
    match.reset(t.fRoot->FindMatchingCompetitor(named));
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(static_cast<const tree_800::OSplitRule*>(match.get())->GetCutPoint(), 5.0);
    tree_800::OSplitRule other(1, 4.0);
    EXPECT_EQ(t.fRoot->FindMatchingCompetitor(other), nullptr);

    t.fRoot->AddSurrogate(new tree_800::OSplitRule(2, 1.0));
    t.fRoot->AddSurrogate(new tree_800::OSplitRule(3, 1.0));
    // The surrogate added last is at index 0, in line with the competitor list.
    EXPECT_EQ(t.fRoot->GetSurrogateImp(0)->GetPredictorIndex(), 3);
    t.fRoot->TruncateSurrogates();
    EXPECT_EQ(t.fRoot->GetNumSurrogates(), 2u);  // C&RT keeps 5 by default
}

// Follows who deletes a node's data source when children borrow it, replace it or get their own.
TEST(TreeStatNode, DataSourceOwnership) {
    // Declared before the tree, so the directory is still there when the nodes release their
    // sources.
    TreeScratchDir dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.Path().c_str());
    const skg_800::ViewTemplate view({-1, 0, 1}, -1, 0);
    Tree t;
    t.fRoot->SetDataSource(new skg_800::NodeDataSource({&view}, 1, false, false, env), true);
    EXPECT_TRUE(t.fRoot->OwnsDataSource());
    // Without stub ownership a child borrows the parent's source; giving the child its own
    // source must not delete the borrowed one.
    StatNodeImp* borrower = t.Add(t.fRoot.get());
    EXPECT_EQ(borrower->GetDataSource(), t.fRoot->GetDataSource());
    EXPECT_FALSE(borrower->OwnsDataSource());
    borrower->SetDataSource(t.fRoot->GetDataSource()->StubClone(), true);
    EXPECT_NE(borrower->GetDataSource(), t.fRoot->GetDataSource());
    // Reads through the root's source after the child has replaced its borrowed pointer, which
    // would fail if that replacement had deleted the source.
    EXPECT_EQ(t.fRoot->GetDataSource()->GetNodeDataViews().size(), 1u);
    // With 0x4000 every child gets a stub clone of its own.
    t.fRoot->SetStubOwnership();
    // Hands the node the source it already has. It must not be deleted on the way, because the
    // children added next take their stub clones from it.
    t.fRoot->SetDataSource(t.fRoot->GetDataSource(), true);
    StatNodeImp* a = t.Add(t.fRoot.get());
    StatNodeImp* b = t.Add(t.fRoot.get());
    EXPECT_TRUE(a->OwnsDataSource());
    EXPECT_NE(a->GetDataSource(), b->GetDataSource());
    EXPECT_NE(a->GetDataSource(), t.fRoot->GetDataSource());
    EXPECT_EQ(t.fRoot->GetNumProgressSlices(), 7);
    // The tree is destroyed early so that the directory can be checked while it exists: once the
    // nodes are gone, no cache entry may be left.
    t.fRoot.reset();
    EXPECT_EQ(dir.CacheEntries(), 0);
}

// Chi-square and F rules are added in turn, all with the statistic 4.0, so only the p-values 0.01,
// 0.05, 0.2 and 0.3 can order them. Keeping the two kinds in separate groups would give 2, 0, 3, 1
// instead.
TEST(TreeStatNode, QuestMergesChiSquareAndFCompetitorsByPValue) {
    Tree t(Settings(new tree_800::QuestSettingsImp()));
    const struct {
        int predictor;
        bool chi;
        double p;
    } rules[] = {{0, true, 0.2}, {1, false, 0.3}, {2, true, 0.01}, {3, false, 0.05}};
    for (const auto& r : rules) {
        auto* rule = new tree_800::OSplitRule(r.predictor, 1.0);
        rule->SetProperty(tree_800::kRuleProperty1, true);
        rule->SetStatistic(r.chi ? tree_800::kChiSquare : tree_800::kFStatistic, 4.0);
        rule->SetStatistic(tree_800::kPValue, r.p);
        t.fRoot->AddCompetitor(rule, false);
    }
    t.fRoot->SortCompetitors();
    std::vector<int> order;
    for (unsigned i = 0; i < t.fRoot->GetNumCompetitors(); ++i) order.push_back(t.fRoot->GetCompetitorImp(i)->GetPredictorIndex());
    EXPECT_EQ(order, (std::vector<int>{2, 3, 0, 1}));
}

// Test records change sizes, means and risks but not the prediction, which stays the one found
// from the learning sample.
TEST(TreeStatNode, TestStatisticsPredictWithTheLearningPrediction) {
    auto* s = static_cast<tree_800::CCartSettings*>(Settings(new tree_800::CCartSettings()));
    s->GetValidationSpec().SetValidationType(tree_800::kValidationTestSample);
    s->GetPriors().Resize(3);
    for (int k = 0; k < 3; ++k) s->GetPriors().Set(k, 1.0 / 3);
    // The calls with a third argument set the priors for the test sample, which differ from the
    // learning priors so that a mix-up of the two changes the expected numbers.
    s->GetPriors().Set(0, 0.5, 3);
    s->GetPriors().Set(1, 0.25, 3);
    s->GetPriors().Set(2, 0.25, 3);
    Tree t(s);
    StatNodeImp* child = t.Add(t.fRoot.get());
    EXPECT_FALSE(t.fRoot->AreTestStatisticsCurrent());
    Fill(*t.fRoot, {4, 4, 2});
    Fill(*child, {1, 3, 0});
    t.fRoot->ComputeNodeAssignment();
    child->ComputeNodeAssignment();
    // The test expectations below are worked out for a prediction of class 1, so the test ends
    // here if the learning step gave another class.
    ASSERT_EQ(child->GetAssignment(), 1);
    // The test figures are cleared after the assignment and before the first test record is
    // counted.
    for (StatNodeImp* n : {static_cast<StatNodeImp*>(t.fRoot.get()), child}) n->ResetTestStatistics();
    // Pairs of target and weight. The three valid classes add up to 2 + 2 + 4 = 8; the last three
    // rows have targets that belong to no class.
    const double rootTest[][2] = {{0, 2}, {1, 2}, {2, 4}, {-1, 5}, {3, 5}, {systemMissingValue(), 1}};
    for (const auto& r : rootTest) t.fRoot->UpdateTestStatistics(r[0], r[1]);
    child->UpdateTestStatistics(0, 2);
    child->UpdateTestStatistics(2, 1);
    // Counting records does not mark the figures as current; the flag is set separately once all
    // of them are in.
    for (StatNodeImp* n : {static_cast<StatNodeImp*>(t.fRoot.get()), child}) n->SetTestStatisticsCurrent();
    EXPECT_TRUE(child->AreTestStatisticsCurrent());
    const statcom_800::StatClsInfoImp* test = child->GetStatClsInfoImp(tree_800::kTestSample);
    // None of the child's test records is of class 1, so this prediction can only come from the
    // learning sample.
    EXPECT_EQ(test->GetPrediction(), 1);
    EXPECT_EQ(t.fRoot->GetNodeSize(tree_800::kTestSample), 8);  // codes outside the classes count nowhere
    EXPECT_EQ(child->GetNodeSize(tree_800::kTestSample), 3);
    // Percent size with the test priors: 2 * .5 / 2 + 1 * .25 / 4.
    EXPECT_NEAR(child->GetPercentageNodeSize(tree_800::kTestSample), 0.5625, 1e-15);
    // Risk of predicting class 1: the shares of classes 0 and 2, (0.5 + 0.0625) / 0.5625.
    EXPECT_NEAR(child->GetAbsoluteRisk(tree_800::kTestSample), 1.0, 1e-15);

    // The same check for a continuous target. The root's targets 0, 10 and 4 set the limits 0 to
    // 10, and the leaf's single learning record makes its prediction 4.
    tree_800::RCartSettings* r = new tree_800::RCartSettings();
    r->GetCoreSettings().AddPredictorSettings();
    r->GetValidationSpec().SetValidationType(tree_800::kValidationTestSample);
    Tree reg(r);
    StatNodeImp* leaf = reg.Add(reg.fRoot.get());
    const skg_800::ViewTemplate view({0, 1}, -1, 0);
    skg_800::Observation o(view);
    for (double y : {0.0, 10.0, 4.0}) {
        o.SetTarget(y);
        reg.fRoot->UpdateNodeTable(o);
    }
    o.SetTarget(4.0);
    leaf->UpdateNodeTable(o);
    leaf->ResetTestStatistics();
    leaf->UpdateTestStatistics(9.0, 2.0);
    leaf->UpdateTestStatistics(10.0, 1.0);
    const statcom_800::StatRegInfoImp* info = leaf->GetStatRegInfoImp(tree_800::kTestSample);
    EXPECT_EQ(info->GetPrediction(), 4.0);
    // The weighted test mean is (2 * 9 + 1 * 10) / 3. It differs from the prediction, which shows
    // that the two are kept apart.
    EXPECT_NEAR(info->GetMean(), 28.0 / 3, 1e-14);
    // Bins are 1 wide, so 9 falls into bin 9 with weight 2, and the maximum 10 joins it there with
    // weight 1.
    EXPECT_EQ(info->GetBinSize(9), 3.0);
    // Mean squared deviation from the learning prediction 4: (2 * 25 + 36) / 3.
    EXPECT_NEAR(leaf->GetAbsoluteRisk(tree_800::kTestSample), 86.0 / 3, 1e-12);
}

}  // namespace stat_node_test
