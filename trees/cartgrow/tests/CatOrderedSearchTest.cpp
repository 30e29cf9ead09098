#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SplitSearchHarness.h"

namespace cat_ordered_search_test {

using namespace carttest;

// How a generated data set is laid out.
struct Layout {
    int categories;
    bool ties;      // categories in pairs with the same records: partitions that measure alike
    bool weights;   // case weights 0.25 .. 4
    bool missing;   // a fifth of the records without a category
    bool absent;    // every third category code left out
};

// One nominal predictor of the layout's categories; the target a class (0, 1, two-valued
// classes drawn with a share per category) or a value (a mean per category plus noise, or a
// few levels when the layout asks for ties).
Records Generate(const Layout& l, bool classification, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Records r;
    r.names = {"s"};
    r.nominal = {true};
    std::vector<double> share(static_cast<std::size_t>(l.categories));
    for (double& s : share) s = unit(rng);
    std::vector<int> codes;
    for (int c = 0; c < l.categories; ++c) {
        if (!(l.absent && c % 3 == 1)) codes.push_back(c);
    }
    const int n = 40 + static_cast<int>(unit(rng) * 80);
    for (std::size_t g = 0; g < codes.size(); g += l.ties ? 2 : 1) {
        // The records of one category, copied to its partner when categories tie.
        std::vector<double> y, w;
        const int count = 1 + static_cast<int>(unit(rng) * n / static_cast<double>(codes.size()));
        const double p = share[static_cast<std::size_t>(codes[g])];
        for (int i = 0; i < count; ++i) {
            if (classification) {
                y.push_back(unit(rng) < p ? 0.0 : 1.0);
            } else {
                y.push_back(l.ties ? static_cast<double>(static_cast<int>(p * 3)) : 10 * p + unit(rng));
            }
            w.push_back(l.weights ? 0.25 + 3.75 * unit(rng) : 1.0);
        }
        for (std::size_t member = g; member < std::min(codes.size(), g + (l.ties ? 2 : 1)); ++member) {
            for (std::size_t i = 0; i < y.size(); ++i) {
                r.target.push_back(y[i]);
                r.x.push_back({static_cast<double>(codes[member])});
                r.weight.push_back(w[i]);
            }
        }
    }
    if (l.missing) {
        for (auto& x : r.x) {
            if (unit(rng) < 0.2) x[0] = -1;
        }
    }
    if (!l.weights) r.weight.clear();
    return r;
}

// The children of categories 0 .. n - 1 of a nominal rule.
std::vector<int> Mapping(const tree_800::SplitRuleImp& rule, int n) {
    const auto& s = dynamic_cast<const tree_800::NSplitRule&>(rule);
    std::vector<int> m;
    for (int c = 0; c < n; ++c) m.push_back(s.GetCatMapping(c));
    return m;
}

std::unique_ptr<cart_800::ClsEngine> MakeEngine(int kind) {
    if (kind == 1) return std::make_unique<cart_800::TwoingEngine>();
    if (kind == 2) return std::make_unique<cart_800::OrderedTwoingEngine>();
    return std::make_unique<cart_800::GiniEngine>();
}

// The same search over every partition and over the ordered splits alone: the same rule,
// the same default child, the same improvement up to the rounding of other sums.
void ExpectSameSplit(const Records& recs, const std::vector<double>& priors, int engine, const std::string& what) {
    RootNode ordered(recs, priors, priors.empty() ? nullptr : MakeEngine(engine));
    RootNode exhaustive(recs, priors, priors.empty() ? nullptr : MakeEngine(engine));
    exhaustive.SetExhaustiveSearch(true);
    const auto a = ordered.Competitor(0);
    const auto b = exhaustive.Competitor(0);
    ASSERT_EQ(a == nullptr, b == nullptr) << what;
    if (a == nullptr) return;
    EXPECT_EQ(Mapping(*a, 12), Mapping(*b, 12)) << what;
    // A split that weighs its children alike sends the default right ("ties go right"); the
    // search over every partition reaches its weights through a long chain of additions and
    // subtractions and may see them a unit in the last place apart.
    const bool balanced = std::fabs(b->GetDumbChildProb() - 0.5) < 1e-12;
    if (!balanced) {
        EXPECT_EQ(a->GetDefaultChild(), b->GetDefaultChild()) << what;
    }
    EXPECT_NEAR(a->GetDumbChildProb(), b->GetDumbChildProb(), 1e-12) << what;
    // Sums of a few hundred weights taken in another order: 1e-12 relative.
    const double ga = StatisticOf(*a, tree_800::kImprovement), gb = StatisticOf(*b, tree_800::kImprovement);
    EXPECT_NEAR(ga, gb, 1e-12 * std::max(1.0, std::fabs(gb))) << what;
}

TEST(CatOrderedSearch, SameSplitAsEveryPartitionOnGeneratedData) {
    int compared = 0;
    for (int m = 2; m <= 12; ++m) {
        for (int variant = 0; variant < 16; ++variant) {
            const Layout l{m, (variant & 1) != 0, (variant & 2) != 0, (variant & 4) != 0, (variant & 8) != 0};
            for (unsigned seed = 1; seed <= 3; ++seed) {
                const unsigned s = seed + 100u * static_cast<unsigned>(m) + 7919u * static_cast<unsigned>(variant);
                const std::string what = "m " + std::to_string(m) + " variant " + std::to_string(variant) +
                                         " seed " + std::to_string(s);
                ExpectSameSplit(Generate(l, false, s), {}, 0, what + " regression");
                const Records cls = Generate(l, true, s);
                ExpectSameSplit(cls, {0.5, 0.5}, 0, what + " gini");
                ExpectSameSplit(cls, {0.2, 0.8}, 0, what + " gini priors");
                ExpectSameSplit(cls, {0.5, 0.5}, 1, what + " twoing");
                ExpectSameSplit(cls, {0.5, 0.5}, 2, what + " ordered twoing");
                compared += 5;
            }
        }
    }
    EXPECT_EQ(compared, 11 * 16 * 3 * 5);
}

TEST(CatOrderedSearch, TiesKeepTheFirstPartitionInGrayOrder) {
    // Four categories with the same records two by two (A = C, B = D): {A, C} | {B, D} is best
    // and found from either side; equal means throughout (every partition measures 0) keep the
    // loop's first partition, {C} | {A, B, D}.
    struct Case {
        const char* what;
        std::vector<double> y;  // by category A, B, C, D, two records each
        std::vector<int> map;
    };
    const Case cases[] = {
        {"pairs", {1, 2, 5, 6, 1, 2, 5, 6}, {0, 1, 0, 1}},
        {"constant", {3, 3, 3, 3, 3, 3, 3, 3}, {1, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        Records r;
        r.names = {"s"};
        r.nominal = {true};
        for (int i = 0; i < 8; ++i) {
            r.target.push_back(c.y[static_cast<std::size_t>(i)]);
            r.x.push_back({static_cast<double>(i / 2)});
        }
        RootNode root(r, {});
        const auto rule = root.Competitor(0);
        ASSERT_NE(rule, nullptr) << c.what;
        EXPECT_EQ(Mapping(*rule, 4), c.map) << c.what;
        ExpectSameSplit(r, {}, 0, c.what);
    }
}

}  // namespace cat_ordered_search_test
