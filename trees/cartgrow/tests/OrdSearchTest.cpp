#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "cartgrow/OrdSearch.h"

namespace ord_search_test {

using namespace cart_800;
using statcom_800::StatPredictor;

struct Rec {
    int cls;
    double x0;
    double x1;
    int child;  // the primary's child in a surrogate pass
};

// A node of records with two predictors (missing code -1), equal priors over two classes and
// the Gini engine; drives predictor 0 through its passes, the searches reading the records
// ascending by value.
struct Harness {
    skg_800::ViewTemplate fView{{0, 1, 2}, -1, 0};
    tree_800::CCartSettings fSettings;
    RootCounts fRoot;
    GiniEngine fEngine;
    const double fPriors[2] = {0.5, 0.5};
    std::vector<Rec> fRecs;

    Harness(std::vector<Rec> recs, global_800::MeasurementLevel level) : fRecs(std::move(recs)) {
        tree_800::CoreSettings& core = fSettings.GetCoreSettings();
        for (int i = 0; i < 2; ++i) {
            tree_800::VariableSettings* p = core.AddPredictorSettings();
            p->SetMissingValueCode(-1);
            p->SetMeasureLevel(level);
        }
        fRoot.Init(core);
        for (const Rec& r : fRecs) {
            double v[3] = {double(r.cls), r.x0, r.x1};
            AkTree_800::TRecord<double> rec(v, 3, false);
            fRoot.Update(rec);
        }
        fRoot.ResizeToFit(1);
        fEngine.SetPriors(fPriors, 2);
        std::stable_sort(fRecs.begin(), fRecs.end(), [](const Rec& a, const Rec& b) { return a.x0 < b.x0; });
    }

    void Feed(ClsOrdPredictor& p) {
        skg_800::Observation o(fView);
        for (const Rec& r : fRecs) {
            o.SetTarget(r.cls);
            o.SetPredictorByIndex(r.x0, 0);
            o.SetPredictorByIndex(r.x1, 1);
            p.Update(o, r.child);
        }
    }

    // First pass, then a competitor (rule null or user rule) or surrogate pass; the rule found.
    std::unique_ptr<tree_800::OSplitRule> Run(ClsOrdPredictor& p, StatPredictor::UpdateFlags mode,
                                              const tree_800::SplitRuleImp* rule = nullptr) {
        p.SetGlobData(0, &fSettings);
        p.SetMissingValue(-1);
        p.Init(nullptr);
        p.SetRootCounts(&fRoot);
        p.SetComputationEngine(&fEngine);
        EXPECT_TRUE(p.InitializeState(&fView, StatPredictor::kUpdate1, nullptr, false));
        Feed(p);
        p.Compact(&fView);
        if (!p.InitializeState(&fView, mode, rule, false)) return nullptr;
        Feed(p);
        std::unique_ptr<tree_800::SplitRuleImp> best(p.GetBestSplit());
        p.Compact(&fView);
        return std::unique_ptr<tree_800::OSplitRule>(static_cast<tree_800::OSplitRule*>(best.release()));
    }
};

std::vector<Rec> Recs(const std::vector<double>& x, const std::vector<int>& cls, const std::vector<int>& child = {}) {
    std::vector<Rec> r;
    for (std::size_t i = 0; i < x.size(); ++i) r.push_back({cls[i], x[i], 1.0, child.empty() ? 0 : child[i]});
    return r;
}

double Improvement(const tree_800::SplitRuleImp& r) {
    double g = -1;
    r.GetStatistic(tree_800::kImprovement, &g);
    return g;
}

TEST(ClsOrdSearch, CutPointsByLevel) {
    struct Case {
        std::vector<double> x;
        std::vector<int> cls;
        global_800::MeasurementLevel level;
        double cut;
    };
    const Case cases[] = {
        // Values 1, 1, 2, 3: the cuts evaluated are 1 and 2 (continuous 1.5 and 2.5).
        {{1, 1, 2, 3}, {0, 0, 1, 1}, global_800::kOrdinal, 1},
        {{1, 1, 2, 3}, {0, 0, 0, 1}, global_800::kOrdinal, 2},
        {{1, 1, 2, 3}, {0, 0, 1, 1}, global_800::kContinuous, 1.5},
        {{1, 1, 2, 3}, {0, 0, 0, 1}, global_800::kContinuous, 2.5},
        // Equal improvements at 1.5 and 3.5 keep the lower cut.
        {{1, 2, 3, 4}, {0, 1, 1, 0}, global_800::kContinuous, 1.5},
        {{4, 3, 2, 1}, {0, 1, 1, 0}, global_800::kContinuous, 1.5},
    };
    for (const Case& c : cases) {
        Harness h(Recs(c.x, c.cls), c.level);
        ClsOrdPredictor p;
        auto rule = h.Run(p, StatPredictor::kUpdate2);
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->GetCutPoint(), c.cut);
        EXPECT_GT(Improvement(*rule), 0);
    }
}

TEST(ClsOrdSearch, PureSplitImprovementAndDefaultChild) {
    // 3 records of class 0 below 4 of class 1: p(t) i(t) = 0.5 with equal priors.
    Harness h(Recs({1, 2, 2, 5, 6, 6, 7}, {0, 0, 0, 1, 1, 1, 1}), global_800::kContinuous);
    ClsOrdPredictor p;
    auto rule = h.Run(p, StatPredictor::kUpdate2);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->GetCutPoint(), 3.5);
    EXPECT_NEAR(Improvement(*rule), 0.5, 1e-15);
    EXPECT_EQ(rule->GetDefaultChild(), 1);  // pL = pR: right
}

TEST(ClsOrdSearch, ConstantPredictorIsNotSearched) {
    Harness h(Recs({4, 4, 4}, {0, 1, 0}), global_800::kContinuous);
    ClsOrdPredictor p;
    EXPECT_EQ(h.Run(p, StatPredictor::kUpdate2), nullptr);
    EXPECT_TRUE(p.IsConstant());
}

TEST(ClsOrdSearch, UserCutPoint) {
    // A user cut 2.2 on 1 .. 4 gives 2.5 and the improvement of {1, 2} against {3, 4}, though
    // the search alone prefers 1.5.
    Harness h(Recs({1, 2, 3, 4}, {0, 1, 1, 1}), global_800::kContinuous);
    ClsOrdPredictor free;
    auto best = h.Run(free, StatPredictor::kUpdate2);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->GetCutPoint(), 1.5);

    tree_800::OSplitRule user(0, 2.2);
    user.SetProperty(tree_800::kRuleCustom, true);
    ClsOrdPredictor p;
    auto rule = h.Run(p, StatPredictor::kUpdate2, &user);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->GetCutPoint(), 2.5);
    // N = (1, 3), priors 0.5: left p = (0.5, 1/6), right (0, 1/3); pT = 1.
    const double pl = 0.5 + 1.0 / 6, pr = 1.0 / 3;
    const double il = 1 - (0.25 + 1.0 / 36) / (pl * pl);
    const double expected = 1 * (1 - 0.25 - 0.25) - pl * il - pr * 0;
    EXPECT_NEAR(Improvement(*rule), expected, 1e-15);
    // The value above the user's cut is the maximum: still honoured.
    tree_800::OSplitRule high(0, 3.2);
    high.SetProperty(tree_800::kRuleCustom, true);
    ClsOrdPredictor q;
    rule = h.Run(q, StatPredictor::kUpdate2, &high);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->GetCutPoint(), 3.5);
}

TEST(ClsOrdSearch, SurrogateDirectionTiesTakeTheLowerCut) {
    // Both directions agree on 3 of 4 records; the direction whose cut is lower wins.
    struct Case {
        std::vector<int> primary;
        bool reversed;
        double cut;
    };
    const Case cases[] = {
        {{0, 1, 1, 0}, false, 1},  // same side at 1, opposite at 3
        {{1, 0, 0, 1}, true, 1},   // same side at 3, opposite at 1
    };
    for (const Case& c : cases) {
        Harness h(Recs({1, 2, 3, 4}, {0, 1, 0, 1}, c.primary), global_800::kOrdinal);
        tree_800::OSplitRule primary(1, 0.5);
        primary.SetDumbRule(1, 0.5);
        ClsOrdPredictor p;
        auto rule = h.Run(p, StatPredictor::kUpdate4, &primary);
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->IsReverse(), c.reversed);
        EXPECT_EQ(rule->GetCutPoint(), c.cut);
        double lambda = 0;
        ASSERT_TRUE(rule->GetStatistic(tree_800::kAssociation, &lambda));
        EXPECT_NEAR(lambda, 0.5, 1e-15);
    }
}

TEST(ClsOrdSearch, SurrogateNoBetterThanDefaultIsDropped) {
    // Agreement 1/2 at best with q = 0.5: lambda 0.
    Harness h(Recs({1, 2}, {0, 1}, {0, 0}), global_800::kOrdinal);
    tree_800::OSplitRule primary(1, 0.5);
    primary.SetDumbRule(0, 0.5);
    ClsOrdPredictor p;
    EXPECT_EQ(h.Run(p, StatPredictor::kUpdate4, &primary), nullptr);
}

// Drives a regression predictor 0 through its first pass and one search pass over records
// (x, y, primary child) given ascending by x.
std::unique_ptr<tree_800::OSplitRule> RunReg(const std::vector<double>& x, const std::vector<double>& y,
                                             const std::vector<int>& child, global_800::MeasurementLevel level,
                                             StatPredictor::UpdateFlags mode, const tree_800::SplitRuleImp* rule) {
    skg_800::ViewTemplate view{{0, 1, 2}, -1, 0};
    tree_800::RCartSettings settings;
    for (int i = 0; i < 2; ++i) settings.GetCoreSettings().AddPredictorSettings()->SetMeasureLevel(level);
    statcom_800::StatRegInfoImp root;
    root.Init(10, false, false, false, false);
    for (double v : y) root.UpdateStatistics(v, 1, 1);
    RegOrdPredictor p(&root);
    p.SetGlobData(0, &settings);
    p.SetMissingValue(-1);
    p.Init(nullptr);
    skg_800::Observation o(view);
    auto feed = [&] {
        for (std::size_t i = 0; i < x.size(); ++i) {
            o.SetTarget(y[i]);
            o.SetPredictorByIndex(x[i], 0);
            o.SetPredictorByIndex(1, 1);
            p.Update(o, child[i]);
        }
    };
    EXPECT_TRUE(p.InitializeState(&view, StatPredictor::kUpdate1, nullptr, false));
    feed();
    p.Compact(&view);
    if (!p.InitializeState(&view, mode, rule, false)) return nullptr;
    feed();
    std::unique_ptr<tree_800::SplitRuleImp> best(p.GetBestSplit());
    p.Compact(&view);
    return std::unique_ptr<tree_800::OSplitRule>(static_cast<tree_800::OSplitRule*>(best.release()));
}

TEST(RegOrdSearch, BestCutByFallInSquaredError) {
    // Cuts 1.5, 2.5, 3.5 give W_L W_R (m_L - m_R)^2 / (W N) = 9.1875, 22.5625, 11.0208...
    auto rule = RunReg({1, 2, 3, 4}, {1, 2, 10, 12}, {0, 0, 0, 0}, global_800::kContinuous,
                       StatPredictor::kUpdate2, nullptr);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->GetCutPoint(), 2.5);
    EXPECT_NEAR(Improvement(*rule), 2.0 * 2.0 * 9.5 * 9.5 / 16, 1e-13);
    // A user cut 3.2 takes 3.5 whatever the search preferred, though the value above it is the
    // maximum.
    tree_800::OSplitRule user(0, 3.2);
    user.SetProperty(tree_800::kRuleCustom, true);
    rule = RunReg({1, 2, 3, 4}, {1, 2, 10, 12}, {0, 0, 0, 0}, global_800::kContinuous, StatPredictor::kUpdate2, &user);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->GetCutPoint(), 3.5);
    EXPECT_NEAR(Improvement(*rule), 3.0 * (13.0 / 3 - 12) * (13.0 / 3 - 12) / 16, 1e-13);
}

TEST(RegOrdSearch, SurrogateExactTieTakesTheOppositeSide) {
    tree_800::OSplitRule primary(1, 0.5);
    primary.SetDumbRule(1, 0.5);
    auto rule = RunReg({1, 2, 3, 4}, {1, 2, 3, 4}, {0, 1, 1, 0}, global_800::kOrdinal, StatPredictor::kUpdate4,
                       &primary);
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(rule->IsReverse());
    EXPECT_EQ(rule->GetCutPoint(), 3);
    double lambda = 0;
    ASSERT_TRUE(rule->GetStatistic(tree_800::kAssociation, &lambda));
    EXPECT_NEAR(lambda, 0.5, 1e-15);
    // A surrogate that agrees only as often as the default child is dropped.
    EXPECT_EQ(RunReg({1, 2}, {1, 2}, {0, 0}, global_800::kOrdinal, StatPredictor::kUpdate4, &primary), nullptr);
}

}  // namespace ord_search_test
