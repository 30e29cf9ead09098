#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "ChaidFixtures.h"
#include "chaidgrow/ChaidNode.h"
#include "chaidgrow/ChaidPredictor.h"
#include "chaidgrow/ChaidTreeAlgorithm.h"
#include "treecommon/SystemMissing.h"
#include "treecommon/TreeStatusCodes.h"

namespace chaid_algorithm_test {

using namespace chaid_800;
using namespace chaidtest;
namespace codes = AkTree_800::TreeStatusCodes;
using global_800::kNominal;
using global_800::kOrdinal;

// Two predictors: x0 decides the class (0, 1 -> class 0; 2, 3 -> class 1, one record in ten
// the other way), x1 is noise; n records, frequency weight 1.
std::vector<std::vector<double>> Separable(int n) {
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < n; ++i) {
        const int x0 = i % 4;
        const int x1 = (i / 4) % 3;
        int y = x0 < 2 ? 0 : 1;
        if (i % 10 == 0) y = 1 - y;
        rows.push_back({static_cast<double>(y), static_cast<double>(x0), static_cast<double>(x1)});
    }
    return rows;
}

tree_800::CChaidSettingsImp SeparableSettings() { return ClsSettings(2, {kNominal, kNominal}, false, false); }

TEST(ChaidFactory, SettingsByTarget) {
    tree_800::CoreSettings core;
    EXPECT_EQ(AlgorithmFactory::CreateAlgSettings(core), nullptr);
    core.AddPredictorSettings();
    struct Case {
        global_800::MeasurementLevel target;
        tree_800::AlgorithmType type;
    };
    for (const Case& c : {Case{global_800::kContinuous, tree_800::kChaidRegression},
                          Case{kNominal, tree_800::kChaidClassification},
                          Case{kOrdinal, tree_800::kChaidClassification}}) {
        core.GetTargetSettings()->SetMeasureLevel(c.target);
        std::unique_ptr<tree_800::AlgSettings> s(AlgorithmFactory::CreateAlgSettings(core));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetAlgorithmType(), c.type);
        EXPECT_EQ(s->GetCoreSettings().GetNumPredictors(), 1);
    }
    std::unique_ptr<tree_800::CoreSettings> fresh(AlgorithmFactory::CreateCoreSettings());
    EXPECT_EQ(fresh->GetNumPredictors(), 0);
}

// Settings of the wrong class for the target are refused with 10004 and no tree.
TEST(ChaidFactory, WrongSettingsClassRefused) {
    TreeScratchDir dir;
    AkTree_800::EnvironmentSettings env;
    env.SetCPTempDirectory(dir.Path().c_str());
    VectorTreeRecords records(Separable(40));
    tree_800::RChaidSettingsImp regression;
    regression.GetCoreSettings() = SeparableSettings().GetCoreSettings();
    EXPECT_EQ(AlgorithmFactory::CreateTree(regression, records, nullptr, &env), nullptr);
    tree_800::CChaidSettingsImp classification = SeparableSettings();
    classification.GetCoreSettings().GetTargetSettings()->SetMeasureLevel(global_800::kContinuous);
    EXPECT_EQ(AlgorithmFactory::CreateTree(classification, records, nullptr, &env), nullptr);
    tree_800::CCartSettings cart;
    cart.SetCoreSettings(SeparableSettings().GetCoreSettings());
    ChaidTreeAlgorithm alg;
    const AkTree_800::AkStatus s = alg.Init(cart, records, nullptr, &env);
    EXPECT_EQ(s.GetErrorCode(), codes::kInvalidArgument);
    EXPECT_TRUE(s.IsError());
}

TEST(ChaidFactory, VersionAndPrune) {
    ChaidGrower g(SeparableSettings(), Separable(200));
    ASSERT_NE(g.fAlg, nullptr);
    const AkTree_800::AkVersionImp* v = g.fAlg->GetVersion();
    EXPECT_EQ(v->GetMajor(), 1);
    EXPECT_EQ(v->GetMinor(), 0);
    EXPECT_EQ(v->GetRevision(), 1);
    EXPECT_EQ(v->GetBuild(), 411);
    EXPECT_EQ(v->GetStamp(), "Thu Jun 11 22:21:56 2015");
    ASSERT_EQ(g.fAlg->CreateRoot().GetErrorCode(), 0);
    ASSERT_EQ(g.fAlg->Grow(nullptr).GetErrorCode(), 0);
    const unsigned children = g.Root()->GetNumChildren();
    ASSERT_GT(children, 0u);
    const AkTree_800::AkStatus p = g.fAlg->Prune();
    EXPECT_EQ(p.GetErrorCode(), codes::kNotPruned);
    EXPECT_TRUE(p.IsWarning());
    EXPECT_EQ(g.Root()->GetNumChildren(), children);
}

// The root's class checks: 127 classes that occur are accepted, 128 end with 10007 before any
// competitor is grown; a class code of 1000 ends the load with 10007; records with a class of
// -1 or a predictor code of 1e9 are skipped.
TEST(ChaidRoot, ClassLimitsAndSkippedRecords) {
    struct Case {
        int classes;
        std::vector<std::vector<double>> extra;
        long code;
        double size;
    };
    auto rows = [](int classes) {
        std::vector<std::vector<double>> r;
        for (int c = 0; c < classes; ++c)
            for (int k = 0; k < 2; ++k)
                r.push_back({static_cast<double>(c), static_cast<double>(c % 3), static_cast<double>(k)});
        return r;
    };
    const Case cases[] = {
        {127, {}, 0, 254},
        {128, {}, codes::kTooManyClasses, 0},
        {3, {{-1, 0, 0}, {1, 1e9, 0}, {1, 0, 1e9}, {0.5, 0, 0}, {2, 0, 70000}}, 0, 6},
        {3, {{1000, 0, 0}}, codes::kTooManyClasses, 0},
    };
    for (const Case& c : cases) {
        auto r = rows(c.classes);
        r.insert(r.end(), c.extra.begin(), c.extra.end());
        tree_800::CChaidSettingsImp s = ClsSettings(c.classes, {kNominal, kNominal}, false, false);
        ChaidGrower g(s, r);
        ASSERT_NE(g.fAlg, nullptr);
        const AkTree_800::AkStatus st = g.fAlg->CreateRoot();
        EXPECT_EQ(st.GetErrorCode(), c.code) << c.classes;
        if (c.code == 0) {
            ASSERT_NE(g.Root(), nullptr);
            EXPECT_EQ(g.Root()->GetNodeSize(tree_800::kLearningSample), c.size) << c.classes;
        } else {
            EXPECT_EQ(g.Root(), nullptr) << c.classes;
        }
    }
}

// Weights whose total passes the largest double are refused (10035); records whose frequency
// or case weight is 0, below 0, NaN or infinite are left out and counted (warning 10036); weights
// as large as 1e300 whose total stays finite grow the root (a class count is no int).
TEST(ChaidRoot, UnusableAndOverflowingWeights) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        bool freq;
        std::vector<double> weights;  // one per record, for the frequency or the case weight
        long code;
        std::int64_t dropped;
        double size;    // the root's size and class-0 count: frequencies (case weights do not
        double class0;  // enter them)
    };
    const Case cases[] = {
        {"all 1e308", true, {1e308, 1e308, 1e308, 1e308}, codes::kWeightOverflow, 0, 0, 0},
        {"case 1e308", false, {1e308, 1e308, 1, 1}, codes::kWeightOverflow, 0, 0, 0},
        {"1e300", true, {1e300, 2e300, 1e300, 1}, 0, 0, 4e300 + 1, 2e300},
        {"bad frequencies", true, {0, -2, nan, inf, 2, 3, 1, 1}, codes::kRecordsDroppedForWeight, 4, 7, 3},
        {"bad case weights", false, {0, -0.5, nan, inf, 0.5, 1.5, 2, 1}, codes::kRecordsDroppedForWeight, 4, 4, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<double>> rows;
        for (std::size_t i = 0; i < c.weights.size(); ++i) {
            // Classes 0, 1, 0, 1, ... and the predictor 0, 0, 1, 1, 0, 0, ...
            rows.push_back({static_cast<double>(i % 2), static_cast<double>((i / 2) % 2), c.weights[i]});
        }
        ChaidGrower g(ClsSettings(2, {kNominal}, c.freq, !c.freq), rows);
        ASSERT_NE(g.fAlg, nullptr) << c.what;
        const AkTree_800::AkStatus st = g.fAlg->CreateRoot();
        EXPECT_EQ(st.GetErrorCode(), c.code) << c.what;
        EXPECT_EQ(g.fAlg->GetNumRecordsDroppedForWeight(), c.dropped) << c.what;
        if (c.code == codes::kWeightOverflow) {
            EXPECT_TRUE(st.IsError()) << c.what;
            EXPECT_EQ(g.Root(), nullptr) << c.what;
            continue;
        }
        EXPECT_TRUE(st.IsOK()) << c.what;
        ASSERT_NE(g.Root(), nullptr) << c.what;
        EXPECT_DOUBLE_EQ(g.Root()->GetNodeSize(tree_800::kLearningSample), c.size) << c.what;
        const statcom_800::StatClsInfoImp* info = g.Root()->GetStatClsInfoImp(tree_800::kLearningSample);
        ASSERT_NE(info, nullptr) << c.what;
        EXPECT_DOUBLE_EQ(info->GetClassCount(0), c.class0) << c.what;
    }
}

// The class-weight record exists only with a case weight; each entry sums frequency x case
// weight over the class.
TEST(ChaidRoot, ClassWeightRecord) {
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 40; ++i)
        rows.push_back({static_cast<double>(i % 2), static_cast<double>(i % 4), 1.0 + i % 3, 0.5 + (i % 5) * 0.25});
    {
        ChaidGrower g(ClsSettings(2, {kNominal}, true, false), rows);
        ASSERT_EQ(g.fAlg->CreateRoot().GetErrorCode(), 0);
        EXPECT_EQ(g.fAlg->GetClassWeights(), nullptr);
    }
    ChaidGrower g(ClsSettings(2, {kNominal}, true, true), rows);
    ASSERT_EQ(g.fAlg->CreateRoot().GetErrorCode(), 0);
    const ChaidNodeData* w = g.fAlg->GetClassWeights();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->freqWeightColumn, 2);
    EXPECT_EQ(w->caseWeightColumn, 3);
    double want[2] = {0, 0};
    for (const auto& r : rows) want[static_cast<int>(r[0])] += r[2] * r[3];
    ASSERT_EQ(w->classWeights.size(), 2u);
    EXPECT_DOUBLE_EQ(w->classWeights[0], want[0]);
    EXPECT_DOUBLE_EQ(w->classWeights[1], want[1]);
}

// A predictor with 126 distinct values (missing included) still splits; one more value sets
// the too-many-categories state: no competitor from it, and the root reports warning 10034.
TEST(ChaidPredictorStates, ValueLimit) {
    for (int values : {126, 127}) {
        std::vector<std::vector<double>> rows;
        for (int v = 0; v < values; ++v) {
            const double x = v == values - 1 ? -1.0 : v;  // the last value is the missing one
            for (int k = 0; k < 3; ++k)
                rows.push_back({static_cast<double>(v < values / 2 ? 0 : 1), x, static_cast<double>(k % 2)});
        }
        tree_800::CChaidSettingsImp s = ClsSettings(2, {kNominal, kNominal}, false, false);
        s.SetMergeLevel(0.05);
        ChaidGrower g(s, rows);
        const AkTree_800::AkStatus st = g.fAlg->CreateRoot();
        const auto* root = static_cast<const ChaidNode*>(g.Root());
        ASSERT_NE(root, nullptr);
        bool fromX0 = false;
        for (unsigned i = 0; i < root->GetNumCompetitors(); ++i)
            fromX0 |= root->GetCompetitorImp(i)->GetPredictorIndex() == 0;
        if (values == 126) {
            EXPECT_EQ(st.GetErrorCode(), 0);
            EXPECT_TRUE(fromX0);
            EXPECT_FALSE(root->GetChaidPredictor(0)->HasTooManyCategories());
        } else {
            EXPECT_EQ(st.GetErrorCode(), codes::kGrownWithWarning);
            EXPECT_TRUE(st.IsWarning());
            EXPECT_FALSE(fromX0);
            EXPECT_TRUE(root->GetChaidPredictor(0)->HasTooManyCategories());
        }
    }
}

// Ordinal scores are scaled to 0..100 over the classes seen; equal scores give 0 everywhere;
// a nominal target scores each class seen by its code.
TEST(ChaidPredictorStates, TargetScores) {
    struct Case {
        global_800::MeasurementLevel level;
        std::vector<double> scores;
        std::vector<double> seen;
        std::vector<double> want;
    };
    const Case cases[] = {
        {kOrdinal, {1, 2, 4}, {0, 1, 2}, {0, 100.0 / 3.0, 100}},
        {kOrdinal, {1, 2, 4, 7}, {1, 2}, {-50, 0, 100, 250}},
        {kOrdinal, {3, 3, 3}, {0, 1, 2}, {0, 0, 0}},
        {kOrdinal, {1, 5, 9}, {1}, {0, 0, 0}},
        {kNominal, {}, {0, 2, 3}, {0, 0, 2, 3}},
    };
    for (const Case& c : cases) {
        tree_800::CChaidSettingsImp s = ClsSettings(3, {kNominal}, false, false);
        s.GetCoreSettings().GetTargetSettings()->SetMeasureLevel(c.level);
        s.GetScores().Resize(static_cast<int>(c.scores.size()));
        for (size_t i = 0; i < c.scores.size(); ++i) s.GetScores().Set(static_cast<int>(i), c.scores[i]);
        ClassificationData d;
        d.targetValues.insert(c.seen.begin(), c.seen.end());
        ClsChaidPredictor::FillTargetScores(s, d);
        ASSERT_EQ(d.targetScores.size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i) EXPECT_NEAR(d.targetScores[i], c.want[i], 1e-12) << i;
    }
}

// A predictor whose only non-missing value occurs with missing values is not constant at its
// first search (two values) and is marked constant by Compact; GetValues of a scale target's
// predictor writes at most n values.
TEST(ChaidPredictorStates, ConstantAndValues) {
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 60; ++i)
        rows.push_back({static_cast<double>(i % 2), i % 3 == 0 ? -1.0 : 4.0, static_cast<double>(i % 3)});
    ChaidGrower g(ClsSettings(2, {kNominal, kNominal}, false, false), rows);
    ASSERT_EQ(g.fAlg->CreateRoot().GetErrorCode(), 0);
    const auto* root = static_cast<const ChaidNode*>(g.Root());
    const ChaidPredictor* p = root->GetChaidPredictor(0);
    EXPECT_TRUE(p->IsConstant());
    EXPECT_TRUE(p->HasMissingValues());
    int n = 0;
    ASSERT_TRUE(root->GetNumPredictorValues(0, &n));
    EXPECT_EQ(n, 1);
    double lo = 0, hi = 0;
    ASSERT_TRUE(root->GetPredictorRange(0, &lo, &hi));
    EXPECT_EQ(lo, 4.0);
    EXPECT_EQ(hi, 4.0);

    tree_800::RChaidSettingsImp rs;
    rs.SetCoreSettings(ClsSettings(2, {kNominal, kNominal}, false, false).GetCoreSettings());
    rs.GetCoreSettings().GetTargetSettings()->SetMeasureLevel(global_800::kContinuous);
    Permissive(rs);
    std::vector<std::vector<double>> reg;
    for (int i = 0; i < 30; ++i) reg.push_back({1.5 * i, static_cast<double>(i % 3), static_cast<double>(i % 2)});
    ChaidGrower r(rs, reg);
    ASSERT_EQ(r.fAlg->CreateRoot().GetErrorCode(), 0);
    const auto* rroot = static_cast<const ChaidNode*>(r.Root());
    double values[3] = {-7, -7, -7};
    ASSERT_TRUE(rroot->GetChaidPredictor(0)->GetValues(values, 2));
    EXPECT_EQ(values[0], 0.0);
    EXPECT_EQ(values[1], 1.0);
    EXPECT_EQ(values[2], -7.0);
}

// The minimum child size is max(percent x N / 100, cases), fixed at the root.
TEST(ChaidNodeTest, MinimumChildSize) {
    struct Case {
        int cases;
        double want;
    };
    for (const Case& c : {Case{50, 50}, Case{10, 20}}) {
        tree_800::CChaidSettingsImp s = SeparableSettings();
        s.GetStopRule().SetMinChildPercent(2);
        s.GetStopRule().SetMinChildSize(c.cases);
        ChaidGrower g(s, Separable(1000));
        ASSERT_EQ(g.fAlg->CreateRoot().GetErrorCode(), 0);
        const auto* root = static_cast<const ChaidNode*>(g.Root());
        for (int i = 0; i < 2; ++i) EXPECT_EQ(root->GetChaidPredictor(i)->GetMinChildSize(), c.want) << c.cases;
        ASSERT_EQ(g.fAlg->GrowOneLevel(nullptr).GetErrorCode(), 0);
        ASSERT_GT(root->GetNumChildren(), 0u);
        const auto* child = static_cast<const ChaidNode*>(root->GetStatChild(0));
        EXPECT_EQ(child->GetChaidPredictor(0)->GetMinChildSize(), c.want);
    }
}

// The stop rule reads the adjusted p-value (or the plain one without the adjustment) of the best
// competitor found by the search: equal to the split level goes on, above it stops; a custom
// split in front never stops the node; no competitor stops it.
TEST(ChaidNodeTest, StopOnSplitLevel) {
    struct Case {
        bool bonferroni;
        double p;
        bool searched;
        bool competitor;
        bool stop;
    };
    const Case cases[] = {
        {true, 0.05, true, true, false},  {true, 0.05000001, true, true, true}, {false, 0.05, true, true, false},
        {false, 0.06, true, true, true},  {true, 0.9, false, true, false},      {true, 0.0, true, false, true},
    };
    for (const Case& c : cases) {
        statcom_800::CommonNodeData data;
        tree_800::CChaidSettingsImp s = SeparableSettings();
        s.SetBonferroniFlag(c.bonferroni);
        s.SetSplitLevel(0.05);
        data.SetSettings(s.Clone());
        ChaidNode node(data);
        if (c.competitor) {
            auto* rule = new tree_800::NSplitRule(0, 2);
            rule->SetCatMapping(0, 0);
            rule->SetCatMapping(1, 1);
            rule->SetProperty(tree_800::kRuleProperty1, c.searched);
            rule->SetStatistic(c.bonferroni ? tree_800::kAdjustedPValue : tree_800::kPValue, c.p);
            node.AddCompetitor(rule, false);
        }
        node.CheckStopRules();
        EXPECT_EQ((node.GetTerminalStatus() & ChaidNode::kStopSplit) != 0, c.stop) << c.p << " " << c.searched;
    }
}

// With at most one category per predictor, nominal predictors give no competitor, ordinal
// ones still do.
TEST(ChaidNodeTest, MaxCategoriesOne) {
    std::vector<std::vector<double>> rows = Separable(400);
    tree_800::CChaidSettingsImp s = ClsSettings(2, {kNominal, kOrdinal}, false, false);
    s.SetMaxCategories(1);
    for (auto& r : rows) r[2] = r[1];  // the ordinal copy of x0
    ChaidGrower g(s, rows);
    ASSERT_EQ(g.fAlg->CreateRoot().GetErrorCode(), 0);
    ASSERT_EQ(g.Root()->GetNumCompetitors(), 1u);
    EXPECT_EQ(g.Root()->GetCompetitorImp(0)->GetPredictorIndex(), 1);
}

// A forced split that matches a competitor grows the node as a level with that competitor
// first; a forced split on a predictor without a CHAID split gives 10015 and leaves no branch.
TEST(ChaidForcedSplit, MatchingAndWithoutSplit) {
    ChaidGrower g(SeparableSettings(), Separable(400));
    ASSERT_EQ(g.fAlg->CreateRoot().GetErrorCode(), 0);
    const tree_800::SplitRuleImp* best = g.Root()->GetCompetitorImp(0);
    ASSERT_NE(best, nullptr);
    ASSERT_EQ(best->GetPredictorIndex(), 0);
    const tree_800::SplitRule same(*best);
    const AkTree_800::AkStatus st = g.fAlg->GrowOneLevel(same, nullptr);
    EXPECT_EQ(st.GetErrorCode(), 0);
    ASSERT_GT(g.Root()->GetNumChildren(), 0u);
    EXPECT_TRUE(g.Root()->GetCompetitorImp(0)->HasProperty(tree_800::kRuleCustom));
    EXPECT_EQ(g.Root()->GetCompetitorImp(0)->GetPredictorIndex(), 0);

    // Children of at least 300 cases: no grouping of x1 (three categories of about 133) is
    // large enough, so CHAID finds no split of it.
    tree_800::CChaidSettingsImp s = SeparableSettings();
    s.GetStopRule().SetMinChildSize(300);
    ChaidGrower h(s, Separable(400));
    ASSERT_EQ(h.fAlg->CreateRoot().GetErrorCode(), 0);
    tree_800::NSplitRule byX1(1, 0);
    const AkTree_800::AkStatus none = h.fAlg->GrowOneLevel(tree_800::SplitRule(byX1), nullptr);
    EXPECT_EQ(none.GetErrorCode(), codes::kNothingGrown);
    EXPECT_EQ(h.Root()->GetNumChildren(), 0u);
}

// A cancel in the root's data pass (the record source fails with reason 2) ends the root with 1.
TEST(ChaidRoot, CancelInRootPass) {
    ChaidGrower g(SeparableSettings(), Separable(400));
    g.fRecords.FailAfter(100, 2);
    const AkTree_800::AkStatus st = g.fAlg->CreateRoot();
    EXPECT_EQ(st.GetErrorCode(), codes::kCancelled);
    EXPECT_EQ(g.Root(), nullptr);
}

// A host cancel query that answers true once, at its n-th call.
class CancelAt : public AkCommon_820::AkQueryCancel {
public:
    explicit CancelAt(int n) : fN(n) {}
    bool GetCancel() override { return ++fCalls == fN; }
    bool CheckCancel() const override { return fCalls >= fN; }
    int fCalls = 0;

private:
    int fN;
};

// A cancel during a level's pass over the root's records ends the pass; the competitor search
// of the new children reports 1 and the branch just made is removed; the next growth succeeds.
TEST(ChaidGrowth, CancelInLevelPass) {
    ChaidGrower g(SeparableSettings(), Separable(400));
    ASSERT_EQ(g.fAlg->CreateRoot().GetErrorCode(), 0);
    ASSERT_GT(g.Root()->GetNumCompetitors(), 0u);
    CancelAt query(10);
    g.fAlg->SetQueryCancel(&query);
    const AkTree_800::AkStatus st = g.fAlg->GrowOneLevel(nullptr);
    EXPECT_EQ(st.GetErrorCode(), codes::kCancelled);
    EXPECT_EQ(query.fCalls, 10);  // the pass stopped at the cancel
    EXPECT_EQ(g.Root()->GetNumChildren(), 0u);
    const AkTree_800::AkStatus again = g.fAlg->GrowOneLevel(nullptr);
    EXPECT_EQ(again.GetErrorCode(), 0);
    EXPECT_GT(g.Root()->GetNumChildren(), 0u);
    g.fAlg->SetQueryCancel(nullptr);
}

// A forced split with children that matches no competitor: the node's children follow the
// rule, the split carries the rule's groups with the statistics of that grouping (Pearson
// chi-square of the 2 x 2 table worked out here, Bonferroni multiplier S(3, 2) = 3), and the
// children get their own competitors.
TEST(ChaidForcedSplit, RuleWithChildren) {
    const std::vector<std::vector<double>> rows = Separable(400);
    ChaidGrower g(SeparableSettings(), rows);
    ASSERT_EQ(g.fAlg->CreateRoot().GetErrorCode(), 0);
    tree_800::NSplitRule rule(1, 2);
    rule.SetCatMapping(0, 0);
    rule.SetCatMapping(1, 0);
    rule.SetCatMapping(2, 1);
    ASSERT_EQ(g.fAlg->GrowOneLevel(tree_800::SplitRule(rule), nullptr).GetErrorCode(), 0);
    ASSERT_EQ(g.Root()->GetNumChildren(), 2u);
    double n[2][2] = {{0, 0}, {0, 0}};  // [side][class]
    for (const auto& r : rows) n[r[2] == 2 ? 1 : 0][static_cast<int>(r[0])] += 1;
    const double a = n[0][0], b = n[0][1], c = n[1][0], d = n[1][1], total = a + b + c + d;
    const double chi = total * (a * d - b * c) * (a * d - b * c) / ((a + b) * (c + d) * (a + c) * (b + d));
    const tree_800::SplitRuleImp* split = g.Root()->GetCompetitorImp(0);
    EXPECT_TRUE(split->HasProperty(tree_800::kRuleCustom));
    EXPECT_EQ(split->GetPredictorIndex(), 1);
    double stat = 0, p = 0;
    ASSERT_TRUE(split->GetStatistic(tree_800::kChiSquare, &stat));
    ASSERT_TRUE(split->GetStatistic(tree_800::kAdjustedPValue, &p));
    EXPECT_NEAR(stat, chi, 1e-12 * chi);
    EXPECT_NEAR(p, std::min(1.0, 3.0 * std::erfc(std::sqrt(chi / 2.0))), 1e-12);
    const std::vector<double> x1{0, 1, 2};
    std::vector<double> values{0, 0};
    for (double v : x1) {
        values[1] = v;
        EXPECT_EQ(split->Route(values.data()), v == 2 ? 1 : 0);
    }
    for (int k = 0; k < 2; ++k) {
        const statcom_800::StatNodeImp* child = g.Root()->GetStatChild(k);
        EXPECT_EQ(child->GetNodeSize(tree_800::kLearningSample), n[k][0] + n[k][1]);
        EXPECT_GT(child->GetNumCompetitors(), 0u);  // x0 still separates the classes
    }
}

// A scale target's histograms: the root's is filled by the first level's pass, each child's
// by its own first pass; each holds the node's frequency count, the largest target in the last
// bin and the smallest in the first.
TEST(ChaidGrowth, RegressionHistograms) {
    tree_800::RChaidSettingsImp s;
    s.SetCoreSettings(ClsSettings(2, {kNominal, kOrdinal}, true, false).GetCoreSettings());
    s.GetCoreSettings().GetTargetSettings()->SetMeasureLevel(global_800::kContinuous);
    Permissive(s);
    std::vector<std::vector<double>> rows;
    for (int i = 0; i < 300; ++i) {
        const double x0 = i % 3, x1 = (i / 3) % 5;
        rows.push_back({10.0 * x0 + x1 + 0.01 * (i % 7), x0, x1, 1.0 + i % 2});
    }
    ChaidGrower g(s, rows);
    ASSERT_EQ(g.fAlg->CreateRoot().GetErrorCode(), 0);
    ASSERT_EQ(g.fAlg->GrowOneLevel(nullptr).GetErrorCode(), 0);
    ASSERT_GT(g.Root()->GetNumChildren(), 1u);
    auto total = [](const statcom_800::StatNodeImp* node) {
        const statcom_800::StatRegInfoImp* info = node->GetStatRegInfoImp(tree_800::kLearningSample);
        double sum = 0;
        for (int b = 0; b < info->GetNumBins(); ++b) sum += info->GetBinSize(b);
        return sum;
    };
    const statcom_800::StatRegInfoImp* root = g.Root()->GetStatRegInfoImp(tree_800::kLearningSample);
    EXPECT_EQ(total(g.Root()), g.Root()->GetNodeSize(tree_800::kLearningSample));
    EXPECT_GT(root->GetBinSize(0), 0.0);
    EXPECT_GT(root->GetBinSize(root->GetNumBins() - 1), 0.0);
    for (unsigned k = 0; k < g.Root()->GetNumChildren(); ++k) {
        const statcom_800::StatNodeImp* child = g.Root()->GetStatChild(static_cast<int>(k));
        EXPECT_EQ(total(child), child->GetNodeSize(tree_800::kLearningSample)) << k;
    }
}

// Records every report: the node count and the progress within the current node.
class RecordingListener : public AkTree_800::ProgressListener {
public:
    void Progress(AkTree_800::ProgressReport* report) override {
        fNodes.push_back(report->DiscreteMeasure("nodes"));
        fCurrent.push_back(report->ScaleMeasure("current node"));
    }
    std::vector<int> fNodes;
    std::vector<double> fCurrent;
};

int CountNodes(const tree_800::Node* node) {
    int n = 1;
    for (unsigned i = 0; i < node->GetNumChildren(); ++i) n += CountNodes(node->GetChild(i));
    return n;
}

// The listener hears each predictor's search ((k + 1) / K within the node) and every new node;
// at the end the node count is the tree's.
TEST(ChaidGrowth, ProgressReports) {
    ChaidGrower g(SeparableSettings(), Separable(400));
    RecordingListener listener;
    g.fAlg->SetProgress(&listener);
    ASSERT_EQ(g.fAlg->CreateRoot().GetErrorCode(), 0);
    ASSERT_GE(listener.fCurrent.size(), 2u);
    EXPECT_DOUBLE_EQ(listener.fCurrent[0], 0.5);  // the root's first of two predictors
    EXPECT_DOUBLE_EQ(listener.fCurrent[1], 1.0);
    ASSERT_EQ(g.fAlg->Grow(nullptr).GetErrorCode(), 0);
    ASSERT_FALSE(listener.fNodes.empty());
    EXPECT_EQ(listener.fNodes.back(), CountNodes(g.Root()));
    EXPECT_TRUE(std::is_sorted(listener.fNodes.begin(), listener.fNodes.end()));
    g.fAlg->SetProgress(nullptr);
}

}  // namespace chaid_algorithm_test
