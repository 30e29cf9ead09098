#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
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

// The competitor pass over packed rows (a sorted view in memory) against the same pass row by
// row through the engine, to the bit: the cut, its improvement, its default child and the
// child's probability. The rows go in calls of a given size, as a pass in blocks hands them.
struct PackedCase {
    const char* name;
    std::vector<double> x;  // ascending as a sorted view holds them (-0 tied with 0, NaN last)
    std::vector<int> cls;
    double priors[2];
    global_800::MeasurementLevel level;
    std::size_t call;  // rows a call
};

void ExpectPackedRowsAsRowByRow(const PackedCase& c) {
    SCOPED_TRACE(c.name);
    constexpr double kMissingCode = -1;
    skg_800::ViewTemplate view{{skg_800::ViewTemplate::kRecordId, skg_800::ViewTemplate::kTarget, 1}, 2, 1};
    tree_800::CCartSettings settings;
    tree_800::VariableSettings* pred = settings.GetCoreSettings().AddPredictorSettings();
    pred->SetMissingValueCode(kMissingCode);
    pred->SetMeasureLevel(c.level);
    RootCounts root;
    root.Init(settings.GetCoreSettings());
    for (std::size_t r = 0; r < c.x.size(); ++r) {
        double v[2] = {double(c.cls[r]), c.x[r]};
        root.Update(AkTree_800::TRecord<double>(v, 2, false));
    }
    root.ResizeToFit(2);
    GiniEngine engine;
    engine.SetPriors(c.priors, 2);
    std::vector<skg_800::PackedRow> rows;
    for (std::size_t r = 0; r < c.x.size(); ++r) rows.push_back({static_cast<std::uint32_t>(r), c.cls[r], c.x[r]});
    auto search = [&](bool packed) {
        ClsOrdPredictor p;
        p.SetGlobData(0, &settings);
        p.SetMissingValue(kMissingCode);
        p.Init(nullptr);
        p.SetRootCounts(&root);
        p.SetComputationEngine(&engine);
        skg_800::Observation o(view);
        auto rowByRow = [&]() {
            for (std::size_t r = 0; r < c.x.size(); ++r) {
                skg_800::WidenPackedRow(rows[r], view, o.getBuffer());
                p.Update(o, -1);
            }
        };
        EXPECT_TRUE(p.InitializeState(&view, StatPredictor::kUpdate1, nullptr, false));
        rowByRow();
        p.Compact(&view);
        EXPECT_TRUE(p.InitializeState(&view, StatPredictor::kUpdate2, nullptr, false));
        if (packed) {
            for (std::size_t r = 0; r < rows.size(); r += c.call) {
                p.UpdatePackedRows(view, rows.data() + r, std::min(c.call, rows.size() - r), nullptr);
            }
        } else {
            rowByRow();
        }
        const bool missing = p.HasMissingValues();
        std::unique_ptr<tree_800::SplitRuleImp> best(p.GetBestSplit());
        p.Compact(&view);
        return std::make_pair(std::unique_ptr<tree_800::OSplitRule>(static_cast<tree_800::OSplitRule*>(best.release())),
                              missing);
    };
    const auto expected = search(false);
    const auto got = search(true);
    ASSERT_NE(expected.first, nullptr);
    ASSERT_NE(got.first, nullptr);
    EXPECT_EQ(got.second, expected.second);
    const double cut = got.first->GetCutPoint();
    EXPECT_EQ(cut, expected.first->GetCutPoint());
    EXPECT_EQ(std::signbit(cut), std::signbit(expected.first->GetCutPoint()));
    EXPECT_EQ(Improvement(*got.first), Improvement(*expected.first));
    EXPECT_EQ(got.first->GetDefaultChild(), expected.first->GetDefaultChild());
    EXPECT_EQ(got.first->GetDumbChildProb(), expected.first->GetDumbChildProb());
}

TEST(ClsOrdSearch, PackedRowsGiveTheRowByRowCut) {
    // n values rounded to a step (ties), ascending, a class from the value with noise;
    // missingEvery > 0: every such row's value is the missing code (sorted among the values).
    auto make = [](std::size_t n, double step, std::size_t missingEvery, std::uint64_t seed) {
        std::mt19937_64 rng(seed);
        std::normal_distribution<double> normal(0.0, 1.0);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<std::pair<double, int>> rec;
        for (std::size_t r = 0; r < n; ++r) {
            const double x = std::round(normal(rng) / step) * step;
            const int cls = unit(rng) < (x > 0.3 ? 0.75 : 0.3) ? 1 : 0;
            rec.emplace_back(missingEvery > 0 && r % missingEvery == 0 ? -1.0 : x, cls);
        }
        std::stable_sort(rec.begin(), rec.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::pair<std::vector<double>, std::vector<int>> out;
        for (const auto& r : rec) {
            out.first.push_back(r.first);
            out.second.push_back(r.second);
        }
        return out;
    };
    const auto ties = make(3000, 0.01, 0, 1);
    const auto fine = make(1500, 1e-6, 0, 2);
    const auto missing = make(3000, 0.01, 9, 3);
    // Signed zeros tied with each other: an ordinal cut is the value below, its sign kept.
    std::vector<double> zeros;
    std::vector<int> zeroCls;
    for (int r = 0; r < 900; ++r) {
        const int level = r / 300;  // 0, 1, 2
        zeros.push_back(level == 0 ? (r % 3 == 0 ? -0.0 : 0.0) : level);
        zeroCls.push_back(level == 0 ? (r % 5 == 0 ? 1 : 0) : (r % 4 == 0 ? 0 : 1));
    }
    zeros[0] = -0.0;
    // Class codes past the two (2 and 3 move nothing), and NaN values after every number.
    std::vector<double> odd = ties.first;
    std::vector<int> oddCls = ties.second;
    for (std::size_t r = 0; r < odd.size(); r += 7) oddCls[r] = r % 2 == 0 ? 2 : 3;
    for (std::size_t r = odd.size() - 5; r < odd.size(); ++r) odd[r] = std::nan("");
    const PackedCase cases[] = {
        {"ties, equal priors", ties.first, ties.second, {0.5, 0.5}, global_800::kContinuous, 1024},
        {"ties, unequal priors, ordinal, odd calls", ties.first, ties.second, {0.3, 0.7}, global_800::kOrdinal, 333},
        {"nearly every value new", fine.first, fine.second, {0.5, 0.5}, global_800::kContinuous, 1500},
        {"one row a call", fine.first, fine.second, {0.4, 0.6}, global_800::kContinuous, 1},
        {"missing values among the values", missing.first, missing.second, {0.5, 0.5}, global_800::kContinuous, 700},
        {"a class without prior", ties.first, ties.second, {0.0, 1.0}, global_800::kContinuous, 1024},
        {"signed zeros, ordinal", zeros, zeroCls, {0.5, 0.5}, global_800::kOrdinal, 900},
        {"signed zeros, continuous", zeros, zeroCls, {0.5, 0.5}, global_800::kContinuous, 256},
        {"other class codes, NaN last", odd, oddCls, {0.5, 0.5}, global_800::kContinuous, 1000},
    };
    for (const PackedCase& c : cases) ExpectPackedRowsAsRowByRow(c);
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
