#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SplitSearchHarness.h"

namespace cat_surrogate_search_test {

using namespace carttest;

// A nominal surrogate "s" and the primary's nominal predictor "p": the primary sends p = 0
// left, p = 1 right and leaves p = 2 unplaced.
struct Layout {
    int categories;
    int classes;    // 0: a scale target
    bool balanced;  // every third category with each record also on the primary's other side
    bool weights;   // case weights 0.25 .. 4
    bool missing;   // a fifth of the records without a category of s
    bool absent;    // every third category code left out
    bool unplaced;  // a tenth of the records the primary cannot place
};

Records Generate(const Layout& l, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Records r;
    r.names = {"s", "p"};
    r.nominal = {true, true};
    std::vector<int> codes;
    for (int c = 0; c < l.categories; ++c) {
        if (!(l.absent && c % 3 == 1)) codes.push_back(c);
    }
    const int n = 30 + static_cast<int>(unit(rng) * 100);
    for (std::size_t g = 0; g < codes.size(); ++g) {
        // How often the category's records go left, and its class share or mean.
        const double left = unit(rng);
        const double share = unit(rng);
        const int count = 1 + static_cast<int>(unit(rng) * n / static_cast<double>(codes.size()));
        const bool balanced = l.balanced && g % 3 == 2;
        for (int i = 0; i < count; ++i) {
            double y = 0;
            if (l.classes > 0) {
                y = unit(rng) < share ? 0.0 : std::floor(unit(rng) * l.classes);
            } else {
                y = 10 * share + unit(rng);
            }
            const double p = l.unplaced && unit(rng) < 0.1 ? 2.0 : (unit(rng) < left ? 0.0 : 1.0);
            const double w = l.weights ? 0.25 + 3.75 * unit(rng) : 1.0;
            for (int copy = 0; copy < (balanced && p < 2 ? 2 : 1); ++copy) {
                r.target.push_back(y);
                r.x.push_back({static_cast<double>(codes[g]), copy == 0 ? p : 1 - p});
                r.weight.push_back(w);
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

// The primary over p, its default child the heavier one and its probability that child's share.
tree_800::NSplitRule Primary(const Records& r) {
    double w[2] = {0, 0};
    for (std::size_t i = 0; i < r.x.size(); ++i) {
        const int p = static_cast<int>(r.x[i][1]);
        if (p < 2) w[p] += r.weight.empty() ? 1.0 : r.weight[i];
    }
    tree_800::NSplitRule primary(1, 2);
    primary.SetCatMapping(0, 0);
    primary.SetCatMapping(1, 1);
    const int dumb = w[0] > w[1] ? 0 : 1;
    primary.SetDumbRule(dumb, w[dumb] / (w[0] + w[1]));
    return primary;
}

bool HasUnplaced(const Records& r) {
    return std::any_of(r.x.begin(), r.x.end(), [](const std::vector<double>& x) { return x[1] == 2; });
}

std::vector<double> PriorsOf(int classes, bool skewed) {
    if (classes == 0) return {};
    std::vector<double> p(static_cast<std::size_t>(classes), 1.0 / classes);
    if (skewed) {
        double sum = 0;
        for (int j = 0; j < classes; ++j) sum += (p[static_cast<std::size_t>(j)] = 1.0 + j);
        for (double& x : p) x /= sum;
    }
    return p;
}

std::vector<int> Mapping(const tree_800::SplitRuleImp& rule, int n) {
    const auto& s = dynamic_cast<const tree_800::NSplitRule&>(rule);
    std::vector<int> m;
    for (int c = 0; c < n; ++c) m.push_back(s.GetCatMapping(c));
    return m;
}

// The surrogate found category by category and the one found by visiting every partition: the
// same mapping, association, improvement and default child.
void ExpectSameSurrogate(const Records& recs, const std::vector<double>& priors, const std::string& what) {
    const tree_800::NSplitRule primary = Primary(recs);
    const bool unplaced = HasUnplaced(recs);
    RootNode byCategory(recs, priors);
    RootNode everyPartition(recs, priors);
    everyPartition.SetExhaustiveSearch(true);
    const auto a = byCategory.Surrogate(0, primary, unplaced);
    const auto b = everyPartition.Surrogate(0, primary, unplaced);
    ASSERT_EQ(a == nullptr, b == nullptr) << what;
    if (a == nullptr) return;
    EXPECT_EQ(Mapping(*a, 16), Mapping(*b, 16)) << what;
    // The search over every partition sums the agreement along a chain of additions and
    // subtractions: a few units in the last place.
    EXPECT_NEAR(StatisticOf(*a, tree_800::kAssociation), StatisticOf(*b, tree_800::kAssociation), 1e-12) << what;
    EXPECT_EQ(StatisticOf(*a, tree_800::kImprovement), StatisticOf(*b, tree_800::kImprovement)) << what;
    EXPECT_EQ(a->GetDefaultChild(), b->GetDefaultChild()) << what;
    EXPECT_EQ(a->GetDumbChildProb(), b->GetDumbChildProb()) << what;
}

TEST(CatSurrogateSearch, SameSurrogateAsEveryPartitionOnGeneratedData) {
    for (int m = 2; m <= 14; ++m) {
        for (int variant = 0; variant < 32; ++variant) {
            for (int classes : {0, 2, 3}) {
                const Layout l{m, classes, (variant & 1) != 0, (variant & 2) != 0, (variant & 4) != 0,
                               (variant & 8) != 0, (variant & 16) != 0};
                const unsigned seed = 1u + 101u * static_cast<unsigned>(m) + 7919u * static_cast<unsigned>(variant) +
                                      31u * static_cast<unsigned>(classes);
                const Records recs = Generate(l, seed);
                const std::string what = "m " + std::to_string(m) + " variant " + std::to_string(variant) +
                                         " classes " + std::to_string(classes) + " seed " + std::to_string(seed);
                ExpectSameSurrogate(recs, PriorsOf(classes, false), what);
                if (classes > 0) ExpectSameSurrogate(recs, PriorsOf(classes, true), what + " skewed priors");
            }
        }
    }
}

// (category of s, side of the primary, count) rows, class 0 throughout or the target 1.
Records Fixture(const std::vector<std::vector<int>>& rows) {
    Records r;
    r.names = {"s", "p"};
    r.nominal = {true, true};
    for (const auto& row : rows) {
        for (int i = 0; i < row[2]; ++i) {
            r.target.push_back(i % 2);
            r.x.push_back({static_cast<double>(row[0]), static_cast<double>(row[1])});
        }
    }
    return r;
}

TEST(CatSurrogateSearch, CategoriesThatAgreeAlikeEitherWayGoAsTheFirstPartitionInGrayOrder) {
    // Each case by hand: a category goes with the primary's left child when more of its weight
    // is there; one that weighs alike on both sides could go either way, and the search over
    // every partition keeps the first it meets (the Gray code over the categories but the last,
    // the last least significant).
    struct Case {
        const char* what;
        std::vector<std::vector<int>> rows;
        std::vector<int> map;
        double agree;  // the agreeing share of the placed records
    };
    const Case cases[] = {
        // B alike, C right: {A} and {A, B} agree alike; {A, B} comes first ({B}, {A, B}, {A}).
        {"middle alike", {{0, 0, 4}, {1, 0, 2}, {1, 1, 2}, {2, 1, 4}}, {0, 0, 1}, 10.0 / 12},
        // B and C alike, D right: of {A}, {A, B}, {A, C}, {A, B, C} the first is {A, B}
        // (Gray order over A, B, C: {C} {B, C} {B} {A, B} {A, B, C} {A, C} {A}).
        {"two alike", {{0, 0, 4}, {1, 0, 2}, {1, 1, 2}, {2, 0, 2}, {2, 1, 2}, {3, 1, 4}}, {0, 0, 1, 1}, 12.0 / 16},
        // A alike, B left, C right: {B} comes before {A, B}, so A goes right with C.
        {"first alike stays out", {{0, 0, 2}, {0, 1, 2}, {1, 0, 3}, {2, 1, 3}}, {1, 0, 1}, 8.0 / 10},
        // Two categories, A on the right: the only set {A} goes right.
        {"set goes right", {{0, 1, 3}, {1, 0, 3}}, {1, 0}, 1.0},
    };
    for (const Case& c : cases) {
        const Records recs = Fixture(c.rows);
        const tree_800::NSplitRule primary = Primary(recs);
        for (bool classification : {true, false}) {
            RootNode root(recs, classification ? std::vector<double>{0.5, 0.5} : std::vector<double>());
            const auto rule = root.Surrogate(0, primary);
            ASSERT_NE(rule, nullptr) << c.what;
            EXPECT_EQ(Mapping(*rule, static_cast<int>(c.map.size())), c.map) << c.what << " " << classification;
            if (!classification) {
                const double q = primary.GetDumbChildProb();
                EXPECT_NEAR(StatisticOf(*rule, tree_800::kAssociation), (c.agree - q) / (1 - q), 1e-15) << c.what;
            }
            ExpectSameSurrogate(recs, classification ? std::vector<double>{0.5, 0.5} : std::vector<double>(), c.what);
        }
    }
}

// Categories 0 .. m - 1 of s, category c with 3 + c % 4 records on the primary's side c % 2 and
// one on the other side (2 classes, the target the record's rank: the competitor pass that comes
// first searches the ordered splits only).
Records ManyCategories(int m) {
    Records r;
    r.names = {"s", "p"};
    r.nominal = {true, true};
    for (int c = 0; c < m; ++c) {
        const int more = 3 + c % 4;
        for (int i = 0; i <= more; ++i) {
            r.target.push_back(i % 2);
            r.x.push_back({static_cast<double>(c), static_cast<double>(i < more ? c % 2 : 1 - c % 2)});
        }
    }
    return r;
}

TEST(CatSurrogateSearch, WorkGrowsWithTheCategoriesNotThePartitions) {
    for (bool classification : {true, false}) {
        const std::vector<double> priors = classification ? std::vector<double>{0.4, 0.6}
                                                          : std::vector<double>();
        std::vector<std::uint64_t> steps;
        for (int m : {12, 24, 92}) {
            const Records recs = ManyCategories(m);
            const tree_800::NSplitRule primary = Primary(recs);
            RootNode root(recs, priors);
            auto pred = root.MakePredictor(0);
            const auto rule = root.Surrogate(*pred, primary);
            ASSERT_NE(rule, nullptr) << m;
            // Every category on its majority side: the even ones left, the odd ones right; the
            // agreement by hand: all but one record of each category.
            std::vector<int> expected;
            double agree = 0, total = 0;
            for (int c = 0; c < m; ++c) {
                expected.push_back(c % 2);
                agree += 3 + c % 4;
                total += 4 + c % 4;
            }
            EXPECT_EQ(Mapping(*rule, m), expected) << m;
            if (!classification) {
                const double q = primary.GetDumbChildProb();
                EXPECT_NEAR(StatisticOf(*rule, tree_800::kAssociation), (agree / total - q) / (1 - q), 1e-14) << m;
            }
            // A few passes over the categories, where every partition would be 2^(m - 1) - 1
            // steps (2047 for 12 categories; 92 would not finish).
            steps.push_back(static_cast<const cart_800::CatPredictor&>(*pred).GetSurrogateSearchSteps());
            ASSERT_LE(steps.back(), 10u * static_cast<unsigned>(m)) << m << " " << classification;
        }
        // Linear in the categories.
        EXPECT_LE(steps[2], 10u * steps[0]) << classification;
        // The counter counts the search over every partition alike.
        const Records recs = ManyCategories(12);
        RootNode every(recs, priors);
        every.SetExhaustiveSearch(true);
        auto pred = every.MakePredictor(0);
        ASSERT_NE(every.Surrogate(*pred, Primary(recs)), nullptr);
        EXPECT_EQ(static_cast<const cart_800::CatPredictor&>(*pred).GetSurrogateSearchSteps(), 2047u) << classification;
    }
}

}  // namespace cat_surrogate_search_test
