#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "QuestFixture.h"
#include "treecache/TreeDistributions.h"
#include "treecommon/TreeStatusCodes.h"

namespace quest_grower_test {

using namespace questtest;
using quest_800::QuestNode;
namespace codes = AkTree_800::TreeStatusCodes;

const double kMissing = systemMissingValue();

// Class 0 below 5, class 1 above on x0; x1 a copy of x0, x2 its mirror image, x3 noise.
std::vector<std::vector<double>> SeparableRows() {
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 20; ++i) {
        const double x = i < 10 ? i * 0.4 : 5.5 + i * 0.3;
        rows.push_back({i < 10 ? 0.0 : 1.0, x, x, -x, static_cast<double>((i * 7) % 5)});
    }
    return rows;
}

double Stat(const tree_800::SplitRuleImp* rule, tree_800::StatisticFlag flag) {
    double v = kMissing;
    rule->GetStatistic(flag, &v);
    return v;
}

TEST(QuestGrower, FactoryRefusals) {
    struct Case {
        const char* name;
        bool caseWeight;
        int predictors;
        global_800::MeasurementLevel target;
        bool made;
    };
    const Case cases[] = {{"case weight", true, 2, global_800::kNominal, false},
                          {"no predictor", false, 0, global_800::kNominal, false},
                          {"ordinal target", false, 2, global_800::kOrdinal, false},
                          {"continuous target", false, 2, global_800::kContinuous, false},
                          {"nominal target", false, 2, global_800::kNominal, true}};
    for (const Case& c : cases) {
        std::unique_ptr<tree_800::CoreSettings> core(quest_800::AlgorithmFactory::CreateCoreSettings());
        core->SetCaseWeightFlag(c.caseWeight);
        for (int i = 0; i < c.predictors; ++i) core->AddPredictorSettings();
        core->GetTargetSettings()->SetMeasureLevel(c.target);
        std::unique_ptr<tree_800::AlgSettings> s(quest_800::AlgorithmFactory::CreateAlgSettings(*core));
        EXPECT_EQ(s != nullptr, c.made) << c.name;
        if (s != nullptr) {
            EXPECT_EQ(s->GetAlgorithmType(), tree_800::kQuest);
        }
    }
}

TEST(QuestGrower, CreateTreeRefusesOtherSettings) {
    TreeScratchDir dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.Path().c_str());
    VectorTreeRecords records(SeparableRows());
    tree_800::CCartSettings cart;
    cart.GetCoreSettings() = Settings({2, 2, 2, 2}, 2).GetCoreSettings();
    tree_800::QuestSettingsImp weighted = Settings({2, 2, 2, 2}, 2);
    weighted.GetCoreSettings().SetCaseWeightFlag(true);
    for (const tree_800::AlgSettings* s : {static_cast<const tree_800::AlgSettings*>(&cart),
                                          static_cast<const tree_800::AlgSettings*>(&weighted)}) {
        quest_800::QuestTreeAlgorithm direct;
        EXPECT_EQ(direct.Init(*s, records, nullptr, &env).GetErrorCode(), codes::kInvalidArgument);
        std::unique_ptr<statcom_800::CommonTreeAlgorithm> tree(
            quest_800::AlgorithmFactory::CreateTree(*s, records, nullptr, &env));
        EXPECT_EQ(tree, nullptr);
    }
    const tree_800::QuestSettingsImp good = Settings({2, 2, 2, 2}, 2);
    std::unique_ptr<statcom_800::CommonTreeAlgorithm> tree(
        quest_800::AlgorithmFactory::CreateTree(good, records, nullptr, &env));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetVersion(), tree->GetVersion());
    EXPECT_EQ(tree->GetVersion()->GetBuild(), 411);
}

// The root's pair counts: one matrix per class code up to the largest seen, missing values
// left out of their row and column; a missing target and codes outside the classes are
// skipped, a class code of 1000 ends the load.
TEST(QuestGrower, RootPairCountsAndRefusedRecords) {
    std::vector<std::vector<double>> rows = {{0, 1, 1}, {1, 2, kMissing}, {2, 3, 0}, {3, 4, 1},
                                             {0, 5, 0}, {-1, 6, 1},       {1, 7, 70000}};
    QuestGrower g(Settings({2, 0}, 3), rows);
    ASSERT_TRUE(g.fStatus.IsOK());
    g.fAlg->CreateRoot();
    const quest_800::QuestNodeData& data = g.fAlg->GetQuestData();
    ASSERT_EQ(data.GetPairCounts().size(), 4u);
    EXPECT_EQ(data.GetValidCasesCount(0, 1), 1.0);  // the record with category 70000 is skipped
    EXPECT_EQ(data.GetValidCasesCount(1, 1), 0.0);  // its predictor 1 was missing
    EXPECT_EQ(data.GetPairCounts()[1].GetAt(1, 0), 0.0);
    EXPECT_EQ(data.GetValidCasesCount(0, 0), 2.0);
    EXPECT_EQ(data.GetValidCasesCount(1, 3), 1.0);

    rows.push_back({1000, 1, 1});
    QuestGrower big(Settings({2, 0}, 3), rows);
    EXPECT_EQ(big.fAlg->CreateRoot().GetErrorCode(), codes::kTooManyClasses);
    EXPECT_EQ(big.fAlg->GetRoot(), nullptr);
}

TEST(QuestGrower, RecordsWithUnusableFrequencyWeightsAreCounted) {
    // Twenty records of weight 1 and four of weight 0, -1, NaN and infinity: those are left out
    // and counted, and the root answers warning 10036.
    std::vector<std::vector<double>> rows = SeparableRows();
    for (auto& r : rows) r.push_back(1.0);
    for (double w : {0.0, -1.0, std::nan(""), HUGE_VAL}) rows.push_back({1, 9, 9, -9, 1, w});
    QuestGrower g(Settings({2, 2, 2, 2}, 2, 3, true), rows);
    ASSERT_TRUE(g.fStatus.IsOK());
    const AkTree_800::AkStatus st = g.fAlg->CreateRoot();
    EXPECT_EQ(st.GetErrorCode(), codes::kRecordsDroppedForWeight);
    EXPECT_TRUE(st.IsWarning());
    EXPECT_EQ(g.fAlg->GetNumRecordsDroppedForWeight(), 4);
    ASSERT_NE(g.fAlg->GetRootImp(), nullptr);
    EXPECT_EQ(g.fAlg->GetRootImp()->GetNodeSize(tree_800::kLearningSample), 20);
}

TEST(QuestGrower, GrowthStates) {
    struct Case {
        const char* name;
        std::vector<int> levels;
        unsigned state;
        bool competitor;
        double p;
        bool custom;
        unsigned expected;
    };
    const Case cases[] = {
        {"significant", {2, 0}, QuestNode::kNew, true, 0.01, false, QuestNode::kCompetitorsFinal},
        {"exactly alpha", {2, 0}, QuestNode::kNew, true, 0.05, false, QuestNode::kCompetitorsFinal},
        {"not significant, ordered", {2, 0}, QuestNode::kNew, true, 0.2, false, QuestNode::kLevenePending},
        {"not significant, nominal only", {0, 0}, QuestNode::kNew, true, 0.2, false, QuestNode::kCompetitorsFinal},
        {"custom nominal", {0, 2}, QuestNode::kForced, true, 0.2, true, QuestNode::kCompetitorsFinal},
        {"custom ordered", {2, 0}, QuestNode::kForced, true, 0.2, true, QuestNode::kLevenePending},
        {"no competitor", {2, 0}, QuestNode::kNew, false, 0, false, QuestNode::kTerminal},
        {"after Levene", {2, 0}, QuestNode::kLevenePending, true, 0.2, false, QuestNode::kCompetitorsFinal},
        {"final, no children", {2, 0}, QuestNode::kCompetitorsFinal, true, 0.01, false, QuestNode::kTerminal},
    };
    for (const Case& c : cases) {
        statcom_800::CommonNodeData data;
        tree_800::QuestSettingsImp s = Settings(c.levels, 2);
        data.SetSettings(s.Clone());
        quest_800::QuestNodeData quest;
        QuestNode node(data, &quest);
        node.SetGrowthState(c.state);
        if (c.competitor) {
            auto* rule = new tree_800::NSplitRule(0, 2);
            if (!c.custom) rule->SetProperty(tree_800::kRuleProperty1, true);
            rule->SetStatistic(tree_800::kAdjustedPValue, c.p);
            node.AddCompetitor(rule, false);
        }
        node.UpgradeState();
        EXPECT_EQ(node.GetGrowthState(), c.expected) << c.name;
    }
}

// A copy of the split predictor is a surrogate of association 1; its mirror image too, with
// the reversed rule; every split ends with two children (the dummy child merged).
TEST(QuestGrower, SurrogatesAndMergedDummyChild) {
    auto rows = SeparableRows();
    rows.push_back({0, kMissing, kMissing, -1.0, 2});
    rows.push_back({1, kMissing, kMissing, -9.0, 2});
    tree_800::QuestSettingsImp s = Settings({2, 2, 2, 2}, 2, 1);
    QuestGrower g(s, rows);
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    ASSERT_TRUE(g.fAlg->Grow(nullptr).IsOK());
    QuestNode* root = g.Node("");
    ASSERT_EQ(root->GetNumChildren(), 2u);
    const tree_800::SplitRuleImp* split = root->GetCompetitorImp(0);
    ASSERT_GE(root->GetNumSurrogates(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        const auto* surrogate = dynamic_cast<const tree_800::OSplitRule*>(root->GetSurrogateImp(i));
        ASSERT_NE(surrogate, nullptr);
        EXPECT_NEAR(Stat(surrogate, tree_800::kAssociation), 1.0, 1e-12);
        // x2 runs against x0 and x1.
        EXPECT_EQ(surrogate->IsReverse(), (surrogate->GetPredictorIndex() == 2) != (split->GetPredictorIndex() == 2));
    }
    // The two records without x0 and x1 go to the side of their class.
    EXPECT_EQ(root->GetStatChild(0)->GetNodeSize(tree_800::kLearningSample), 11.0);
    EXPECT_EQ(root->GetStatChild(1)->GetNodeSize(tree_800::kLearningSample), 11.0);
    EXPECT_GE(split->GetDumbChildPos(), 0);
}

// A forced split naming only a predictor runs the competitor pass on that predictor alone.
TEST(QuestGrower, ForcedPredictorOnly) {
    QuestGrower g(Settings({2, 2, 2, 2}, 2, 1), SeparableRows());
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    tree_800::OSplitRule named(3, kMissing);
    named.SetNumChildren(0);
    const AkTree_800::AkStatus st = g.fAlg->GrowOneLevel(tree_800::SplitRule(named), nullptr);
    EXPECT_TRUE(st.IsOK()) << st.GetErrorCode();
    QuestNode* root = g.Node("");
    ASSERT_GT(root->GetNumCompetitors(), 0u);
    EXPECT_EQ(root->GetCompetitorImp(0)->GetPredictorIndex(), 3);
    EXPECT_TRUE(root->GetCompetitorImp(0)->HasProperty(tree_800::kRuleCustom));
    EXPECT_EQ(root->GetNumChildren(), 2u);
}

// Every leaf's children below the child size: nothing grows and the leaves stay terminal.
TEST(QuestGrower, ChildSizeRulesRemoveEveryChild) {
    tree_800::QuestSettingsImp s = Settings({2, 2, 2, 2}, 2, 3);
    s.GetStopRule().SetMinChildSize(15);
    QuestGrower g(s, SeparableRows());
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    EXPECT_EQ(g.fAlg->GrowOneLevel(nullptr).GetErrorCode(), codes::kNothingGrown);
    EXPECT_EQ(g.Node("")->GetNumChildren(), 0u);
}

// Equal class means, unequal spreads: the ANOVA test finds nothing and Levene's test takes
// over with the multiplier 2K - K_nominal.
TEST(QuestGrower, LevenePass) {
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 40; ++i) {
        const double u = ((i * 37) % 40) / 39.0 - 0.5;
        const int c = i % 2;
        rows.push_back({static_cast<double>(c), c == 0 ? u : 8 * u, static_cast<double>(i % 3)});
    }
    QuestGrower g(Settings({2, 0}, 2, 1), rows);
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    QuestNode* root = g.Node("");
    ASSERT_GT(root->GetNumCompetitors(), 0u);
    const tree_800::SplitRuleImp* best = root->GetCompetitorImp(0);
    ASSERT_TRUE(best->HasStatistic(tree_800::kLeveneF));
    const double f = Stat(best, tree_800::kLeveneF);
    long fault = 0;
    const double p = 1 - statcom_800::cdff(f, Stat(best, tree_800::kDF1), Stat(best, tree_800::kDF2), fault);
    EXPECT_NEAR(Stat(best, tree_800::kAdjustedPValue), std::min(1.0, 3 * p), 1e-15);
    EXPECT_EQ(root->GetGrowthState(), QuestNode::kCompetitorsFinal);
}

// Without surrogates a split has no missing-value rule when its children are made: a third
// child takes the records it cannot route, the rule follows from the children's prior-weighted
// shares of the root's valid counts, and the third child is merged into the child it names.
TEST(QuestGrower, DummyChildMergedIntoMissingValueChild) {
    auto rows = SeparableRows();
    rows.push_back({0, kMissing, kMissing, kMissing, 2});
    rows.push_back({1, kMissing, kMissing, kMissing, 2});
    rows.push_back({1, kMissing, kMissing, kMissing, 3});
    tree_800::QuestSettingsImp s = Settings({2, 2, 2, 2}, 2, 1);
    s.SetMaxSurrogates(0);
    QuestGrower g(s, rows);
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    ASSERT_TRUE(g.fAlg->Grow(nullptr).IsOK());
    QuestNode* root = g.Node("");
    ASSERT_EQ(root->GetNumChildren(), 2u);
    EXPECT_EQ(root->GetNumSurrogates(), 0u);
    const tree_800::SplitRuleImp* split = root->GetCompetitorImp(0);
    ASSERT_LE(split->GetPredictorIndex(), 2);
    // Shares: class 0, prior 11/23, all 10 valid in child 0; class 1, prior 12/23, all 10 in
    // child 1 (x2 runs the other way).
    const int low = split->GetPredictorIndex() == 2 ? 1 : 0;
    EXPECT_EQ(split->GetDumbChildPos(), 1 - low);
    EXPECT_NEAR(split->GetDumbChildProb(), 12.0 / 23.0, 1e-15);
    const tree_800::ClsInfoImp* dumb = root->GetStatChild(1 - low)->GetClsInfo(tree_800::kLearningSample);
    EXPECT_EQ(dumb->GetClassCount(0), 1.0);
    EXPECT_EQ(dumb->GetClassCount(1), 12.0);
    EXPECT_EQ(root->GetStatChild(low)->GetNodeSize(tree_800::kLearningSample), 10.0);
}

// A complete forced split is used as given, in front of the competitors found.
TEST(QuestGrower, ForcedCompleteRule) {
    QuestGrower g(Settings({2, 2, 2, 2}, 2, 1), SeparableRows());
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    const AkTree_800::AkStatus st = g.fAlg->GrowOneLevel(tree_800::SplitRule(tree_800::OSplitRule(3, 2.0)), nullptr);
    EXPECT_TRUE(st.IsOK()) << st.GetErrorCode();
    QuestNode* root = g.Node("");
    ASSERT_EQ(root->GetNumChildren(), 2u);
    const auto* rule = dynamic_cast<const tree_800::OSplitRule*>(root->GetCompetitorImp(0));
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->GetPredictorIndex(), 3);
    EXPECT_EQ(rule->GetCutPoint(), 2.0);
    EXPECT_TRUE(rule->HasProperty(tree_800::kRuleCustom));
    EXPECT_EQ(root->GetStatChild(0)->GetNodeSize(tree_800::kLearningSample), 12.0);
    EXPECT_EQ(root->GetStatChild(1)->GetNodeSize(tree_800::kLearningSample), 8.0);
}

// A frequency weight of 2 grows the tree of the records repeated: the same splits, cuts,
// p-values and (doubled) sizes.
TEST(QuestGrower, FrequencyWeightsEqualRepeatedRecords) {
    std::vector<std::vector<double>> weighted;
    std::vector<std::vector<double>> repeated;
    for (const auto& r : IrisRows()) {
        auto w = r;
        w.push_back(2.0);
        weighted.push_back(w);
        repeated.push_back(r);
        repeated.push_back(r);
    }
    QuestGrower a(Settings({2, 2, 2, 2}, 3, 3, true), weighted);
    QuestGrower b(Settings({2, 2, 2, 2}, 3, 3, false), repeated);
    for (QuestGrower* g : {&a, &b}) {
        ASSERT_TRUE(g->fAlg->CreateRoot().IsOK());
        ASSERT_TRUE(g->fAlg->Grow(nullptr).IsOK());
    }
    tree_800::PrefixNodeIterator ia(a.fAlg->GetRoot());
    tree_800::PrefixNodeIterator ib(b.fAlg->GetRoot());
    int nodes = 0;
    for (const tree_800::Node *na = ia.Next(), *nb = ib.Next(); na != nullptr || nb != nullptr;
         na = ia.Next(), nb = ib.Next(), ++nodes) {
        ASSERT_TRUE(na != nullptr && nb != nullptr);
        EXPECT_EQ(na->GetNodeSize(tree_800::kLearningSample), nb->GetNodeSize(tree_800::kLearningSample));
        ASSERT_EQ(na->GetNumChildren(), nb->GetNumChildren());
        if (na->GetNumChildren() == 0) continue;
        const auto* ra = dynamic_cast<const tree_800::OSplitRule*>(na->GetCompetitorImp(0));
        const auto* rb = dynamic_cast<const tree_800::OSplitRule*>(nb->GetCompetitorImp(0));
        ASSERT_TRUE(ra != nullptr && rb != nullptr);
        EXPECT_EQ(ra->GetPredictorIndex(), rb->GetPredictorIndex());
        EXPECT_NEAR(ra->GetCutPoint(), rb->GetCutPoint(), 1e-9);
        EXPECT_NEAR(Stat(ra, tree_800::kAdjustedPValue), Stat(rb, tree_800::kAdjustedPValue), 1e-12);
    }
    EXPECT_GE(nodes, 5);
}

// The framework's cross-validation grows fold trees through the grower's empty clone, and
// pruning and the risk work on a grown QUEST tree.
TEST(QuestGrower, CrossValidationAndPruning) {
    tree_800::QuestSettingsImp s = Settings({2, 2, 2, 2}, 3, 3);
    s.GetValidationSpec().SetValidationType(tree_800::kValidationCross);
    s.GetValidationSpec().SetNumFolds(5);
    s.GetValidationSpec().SetSeed(7);
    QuestGrower g(s, IrisRows());
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    ASSERT_TRUE(g.fAlg->Grow(nullptr).IsOK());
    ASSERT_EQ(g.fAlg->CrossValidation().GetErrorCode(), 0);
    tree_800::TreeStatistics cv;
    ASSERT_EQ(g.fAlg->GetTreeStatistics(tree_800::kValidationCross, &cv).GetErrorCode(), 0);
    EXPECT_GT(cv.GetRisk(), 0.0);
    EXPECT_LT(cv.GetRisk(), 0.2);
    tree_800::TreeStatistics learning;
    ASSERT_EQ(g.fAlg->GetTreeStatistics(tree_800::kValidationNone, &learning).GetErrorCode(), 0);
    // Leaves (50, 0, 0), (0, 48, 2), (0, 0, 2) and (0, 2, 46): 4 records off their class.
    EXPECT_NEAR(learning.GetRisk(), 4.0 / 150.0, 1e-12);
    EXPECT_TRUE(g.fAlg->Prune().IsOK());
    EXPECT_GT(g.fAlg->GetRoot()->GetNumChildren(), 0u);
}

// Answers true from its n-th question on.
class CancelAfter : public AkCommon_820::AkQueryCancel {
public:
    explicit CancelAfter(int n) : fLeft(n) {}
    bool GetCancel() override { return --fLeft <= 0; }
    bool CheckCancel() const override { return fLeft <= 0; }

private:
    int fLeft;
};

// A cancellation during the growth of a level, in the surrogate pass (the first 150 records),
// between the predictors or in the children's pass, leaves the leaves as they were and is
// reported as a cancelled warning; growing again gives the tree grown without interruption.
TEST(QuestGrower, CancelledGrowthLeavesTheLeaves) {
    QuestGrower whole(Settings({2, 2, 2, 2}, 3, 2), IrisRows());
    ASSERT_TRUE(whole.fAlg->CreateRoot().IsOK());
    ASSERT_TRUE(whole.fAlg->GrowOneLevel(nullptr).IsOK());
    for (int n : {1, 30, 150, 152, 165, 200, 300}) {
        QuestGrower g(Settings({2, 2, 2, 2}, 3, 2), IrisRows());
        ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
        CancelAfter cancel(n);
        g.fAlg->SetQueryCancel(&cancel);
        const AkTree_800::AkStatus st = g.fAlg->GrowOneLevel(nullptr);
        g.fAlg->SetQueryCancel(nullptr);
        EXPECT_EQ(st.GetErrorCode(), codes::kCancelled) << n;
        EXPECT_TRUE(st.IsWarning()) << n;
        EXPECT_EQ(g.Node("")->GetNumChildren(), 0u) << n;
        ASSERT_TRUE(g.fAlg->GrowOneLevel(nullptr).IsOK()) << n;
        ASSERT_EQ(g.Node("")->GetNumChildren(), 2u) << n;
        for (const char* path : {"0", "1"}) {
            EXPECT_EQ(g.Node(path)->GetNodeSize(tree_800::kLearningSample),
                      whole.Node(path)->GetNodeSize(tree_800::kLearningSample)) << n;
            EXPECT_EQ(g.Node(path)->GetNumCompetitors(), whole.Node(path)->GetNumCompetitors()) << n;
        }
        EXPECT_EQ(g.Node("")->GetNumSurrogates(), whole.Node("")->GetNumSurrogates()) << n;
    }
}

// Every node in prefix order: size, split predictor, cut or -1, surrogates.
std::vector<std::vector<double>> Outline(const tree_800::Node* root) {
    std::vector<std::vector<double>> out;
    tree_800::PrefixNodeIterator it(root);
    while (const tree_800::Node* n = it.Next()) {
        std::vector<double> row{n->GetNodeSize(tree_800::kLearningSample), static_cast<double>(n->GetNumChildren())};
        if (n->GetNumChildren() > 0) {
            const auto* rule = dynamic_cast<const tree_800::OSplitRule*>(n->GetCompetitorImp(0));
            row.push_back(n->GetCompetitorImp(0)->GetPredictorIndex());
            row.push_back(rule != nullptr ? rule->GetCutPoint() : -1);
            row.push_back(n->GetNumSurrogates());
            row.push_back(n->GetCompetitorImp(0)->GetDumbChildPos());
        }
        out.push_back(row);
    }
    return out;
}

// Removing a branch and growing again gives the branch back as it was.
TEST(QuestGrower, RegrowAfterRemovedBranch) {
    QuestGrower g(Settings({2, 2, 2, 2}, 3, 3), IrisRows());
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    ASSERT_TRUE(g.fAlg->Grow(nullptr).IsOK());
    const auto before = Outline(g.fAlg->GetRoot());
    for (const char* path : {"1", ""}) {
        ASSERT_TRUE(g.fAlg->RemoveBranch(g.Node(path)).IsOK()) << path;
        EXPECT_EQ(g.Node(path)->GetNumChildren(), 0u) << path;
        ASSERT_TRUE(g.fAlg->Grow(nullptr).IsOK()) << path;
        EXPECT_EQ(Outline(g.fAlg->GetRoot()), before) << path;
    }
}

// What a node tells of its predictors after its passes: the range and missing values of every
// predictor, the values of nominal ones only.
TEST(QuestGrower, NodePredictorQueries) {
    std::vector<std::vector<double>> rows = {{0, 1.5, 2}, {1, kMissing, 0}, {0, -3.0, 5}, {1, 4.0, 2}, {1, 2.0, kMissing}};
    QuestGrower g(Settings({2, 0}, 2), rows);
    ASSERT_TRUE(g.fAlg->CreateRoot().IsOK());
    const QuestNode* root = g.Node("");
    double low = 0, high = 0;
    ASSERT_TRUE(root->GetPredictorRange(0, &low, &high));
    EXPECT_EQ(low, -3.0);
    EXPECT_EQ(high, 4.0);
    ASSERT_TRUE(root->GetPredictorRange(1, &low, &high));
    EXPECT_EQ(low, 0.0);
    EXPECT_EQ(high, 5.0);
    EXPECT_FALSE(root->GetPredictorRange(2, &low, &high));
    int n = 0;
    EXPECT_FALSE(root->GetNumPredictorValues(0, &n));
    ASSERT_TRUE(root->GetNumPredictorValues(1, &n));
    ASSERT_EQ(n, 3);
    std::vector<double> values(3);
    ASSERT_TRUE(root->GetPredictorValues(1, values.data(), n));
    EXPECT_EQ(values, (std::vector<double>{0, 2, 5}));
    bool missing = false;
    for (int i : {0, 1}) {
        ASSERT_TRUE(root->GetPredictorMissingValueFlag(i, &missing));
        EXPECT_TRUE(missing) << i;
    }
    EXPECT_FALSE(root->GetPredictorMissingValueFlag(-1, &missing));
    const quest_800::QuestPredictor* x = root->GetQuestPredictor(0);
    EXPECT_TRUE(x->IsValueInRange(-3.0));
    EXPECT_FALSE(x->IsValueInRange(4.0));
}

// A nominal predictor keeps its candidate when the last record of the pass lacks its value;
// one with more categories than the settings allow gives none and the warning 10034.
TEST(QuestGrower, NominalCandidateAndTooManyCategories) {
    struct Case {
        int maxCategories;
        bool candidate;
        long code;
    };
    const Case cases[] = {{10, true, 0}, {2, false, codes::kGrownWithWarning}};
    for (const Case& c : cases) {
        std::vector<std::vector<double>> rows;
        for (int i = 0; i < 30; ++i) rows.push_back({static_cast<double>(i % 2), static_cast<double>(i % 2 + 2 * (i % 3 == 0))});
        rows.push_back({1, kMissing});
        tree_800::QuestSettingsImp s = Settings({0}, 2);
        s.SetMaxCategories(c.maxCategories);
        QuestGrower g(s, rows);
        const AkTree_800::AkStatus st = g.fAlg->CreateRoot();
        EXPECT_EQ(st.GetErrorCode(), c.code) << c.maxCategories;
        ASSERT_NE(g.Node(""), nullptr);
        EXPECT_EQ(g.Node("")->GetNumCompetitors() > 0, c.candidate) << c.maxCategories;
    }
}

}  // namespace quest_grower_test
