#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SplitSearchHarness.h"

namespace cat_search_test {

using namespace carttest;

// Records of one nominal predictor "s" (codes 0, 1, 2 = A, B, C) and a second nominal
// predictor "p", from (class or target, s, p, count) rows.
struct Row {
    double y;
    double s;
    double p;
    int count;
};

Records Make(const std::vector<Row>& rows) {
    Records r;
    r.names = {"s", "p"};
    r.nominal = {true, true};
    for (const Row& row : rows) {
        for (int i = 0; i < row.count; ++i) {
            r.target.push_back(row.y);
            r.x.push_back({row.s, row.p});
        }
    }
    return r;
}

// Gini keeping the class-0 left weight of every partition it measures.
class RecordingGini : public cart_800::GiniEngine {
public:
    double GetImprovement(const cart_800::ClsWork& w) const override {
        fLeft0.push_back(w.GetLeft()[0] * w.GetRootCounts()[0] / GetPriors()[0]);
        return GiniEngine::GetImprovement(w);
    }
    mutable std::vector<double> fLeft0;
};

const std::vector<double> kEqual2 = {0.5, 0.5};

// The children of categories 0, 1, 2 of a nominal rule (-1 unmapped).
std::vector<int> Mapping(const tree_800::SplitRuleImp& rule) {
    const auto& n = dynamic_cast<const tree_800::NSplitRule&>(rule);
    return {n.GetCatMapping(0), n.GetCatMapping(1), n.GetCatMapping(2)};
}

TEST(ClsCatSearch, VisitsEveryPartitionOnceInGrayOrder) {
    // Class-0 weights A 1, B 2, C 4 tell the left sets apart: the Gray code over A and B, C
    // fixed right, visits {B}, {A, B}, {A}.
    const Records recs = Make({{0, 0, 0, 1}, {0, 1, 0, 2}, {0, 2, 0, 4}, {1, 0, 0, 1}, {1, 1, 0, 1}, {1, 2, 0, 1}});
    auto engine = std::make_unique<RecordingGini>();
    const RecordingGini* spy = engine.get();
    RootNode root(recs, kEqual2, std::move(engine));
    root.SetExhaustiveSearch(true);
    ASSERT_NE(root.Competitor(0), nullptr);
    ASSERT_EQ(spy->fLeft0.size(), 3u);
    const double visited[] = {2, 3, 1};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(spy->fLeft0[static_cast<std::size_t>(i)], visited[i], 1e-12) << i;
}

TEST(ClsCatSearch, BestPartitionByCase) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        double improvement;      // < 0: no split
        std::vector<int> map;    // children of A, B, C
        int defaultChild;
    };
    const Case cases[] = {
        // Two categories with the classes fully separated: p(t) i(t) = 0.5.
        {"separated", {{0, 0, 0, 3}, {1, 1, 0, 5}}, 0.5, {0, 1, -1}, 1},
        // {B} | {A, C} and {A} | {B, C} measure alike: the first in Gray order stays.
        {"tie", {{0, 0, 0, 2}, {1, 1, 0, 2}, {0, 2, 0, 1}, {1, 2, 0, 1}},
         0.5 - 2.0 / 3 * (1 - (0.25 + 1.0 / 36) / (4.0 / 9)) - 1.0 / 3 * 0, {1, 0, 1}, 1},
        // An absent category gets no mapping; C never moves.
        {"absent B", {{0, 0, 0, 2}, {1, 2, 0, 2}}, 0.5, {0, -1, 1}, 1},
        {"one category", {{0, 1, 0, 2}, {1, 1, 0, 2}}, -1, {}, 0},
        {"one class", {{0, 0, 0, 2}, {0, 1, 0, 2}}, -1, {}, 0},
    };
    for (const Case& c : cases) {
        const Records recs = Make(c.rows);
        RootNode root(recs, kEqual2);
        const auto rule = root.Competitor(0);
        if (c.improvement < 0) {
            EXPECT_EQ(rule, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(rule, nullptr) << c.what;
        EXPECT_NEAR(StatisticOf(*rule, tree_800::kImprovement), c.improvement, 1e-15) << c.what;
        EXPECT_EQ(Mapping(*rule), c.map) << c.what;
        EXPECT_EQ(rule->GetDefaultChild(), c.defaultChild) << c.what;
    }
}

TEST(CatSearch, MarksAfterTheFirstPass) {
    // Classification and regression alike: one category is constant, more categories than the
    // maximum are too many (no search), a single class is a constant target.
    struct Case {
        const char* what;
        std::vector<Row> rows;
        int maxCategories;
        bool classification;
        std::uint32_t mark;
    };
    const std::vector<Row> three = {{0, 0, 0, 1}, {1, 1, 0, 1}, {0, 2, 0, 1}, {1, 2, 0, 1}};
    const Case cases[] = {
        {"too many", three, 2, true, statcom_800::StatPredictor::kTooManyCategories},
        {"too many", three, 2, false, statcom_800::StatPredictor::kTooManyCategories},
        {"one category", {{0, 1, 0, 1}, {1, 1, 0, 1}}, 10, true, statcom_800::StatPredictor::kConstant},
        {"one category", {{0, 1, 0, 1}, {1, 1, 0, 1}}, 10, false, statcom_800::StatPredictor::kConstant},
        {"one class", {{1, 0, 0, 1}, {1, 1, 0, 1}}, 10, true, statcom_800::StatPredictor::kConstantTarget},
    };
    for (const Case& c : cases) {
        const Records recs = Make(c.rows);
        RootNode root(recs, c.classification ? kEqual2 : std::vector<double>());
        root.Settings().SetMaxCategories(c.maxCategories);
        auto pred = root.MakePredictor(0);
        EXPECT_EQ(root.Competitor(*pred), nullptr) << c.what;
        EXPECT_TRUE(pred->HasState(c.mark)) << c.what << " " << c.classification;
        int seen = 0;
        EXPECT_TRUE(pred->GetNumValues(&seen)) << c.what;
    }
    // Within the maximum the same categories are searched.
    const Records recs = Make(three);
    RootNode root(recs, kEqual2);
    root.Settings().SetMaxCategories(3);
    EXPECT_NE(root.Competitor(0), nullptr);
}

TEST(ClsCatSearch, ChildStartsWithTheParentsCategoriesAndEngine) {
    const Records recs = Make({{0, 0, 0, 2}, {1, 2, 0, 2}});
    RootNode root(recs, kEqual2);
    auto pred = root.MakePredictor(0);
    ASSERT_NE(root.Competitor(*pred), nullptr);
    double values[4] = {};
    ASSERT_TRUE(pred->GetValues(values, 4));
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 2);
    std::unique_ptr<statcom_800::StatPredictor> child(pred->ChildClone());
    auto* cat = dynamic_cast<cart_800::ClsCatPredictor*>(child.get());
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(cat->GetNumCategoryEntries(), 3);
    EXPECT_FALSE(cat->IsCategorySeen(0));
    EXPECT_FALSE(cat->SetComputationEngine(nullptr));  // the parent's engine is kept
}

TEST(ClsCatSearch, SurrogateImprovementCountsRecordsThePrimaryCouldNotPlace) {
    // s = A exactly where the primary p (0 left, 1 right) sends left; p = 2 is not placed.
    const Records recs = Make({{0, 0, 0, 2}, {1, 0, 0, 2}, {0, 1, 1, 2}, {1, 1, 1, 2}, {0, 1, 2, 1}, {1, 0, 2, 3}});
    RootNode root(recs, kEqual2);
    tree_800::NSplitRule primary(1, 2);
    primary.SetCatMapping(0, 0);
    primary.SetCatMapping(1, 1);
    primary.SetDumbRule(1, 0.5);
    const auto rule = root.Surrogate(0, primary, true);
    ASSERT_NE(rule, nullptr);
    EXPECT_NEAR(StatisticOf(*rule, tree_800::kAssociation), 1.0, 1e-15);
    EXPECT_EQ(Mapping(*rule), (std::vector<int>{0, 1, -1}));
    // Its own split over all 12 records: A (2, 5) left of B (3, 2), root counts (5, 7).
    const double l0 = 0.5 * 2 / 5, l1 = 0.5 * 5 / 7, r0 = 0.5 * 3 / 5, r1 = 0.5 * 2 / 7;
    const double pl = l0 + l1, pr = r0 + r1;
    const double gini = 0.5 - pl * (1 - (l0 * l0 + l1 * l1) / (pl * pl)) - pr * (1 - (r0 * r0 + r1 * r1) / (pr * pr));
    EXPECT_NEAR(StatisticOf(*rule, tree_800::kImprovement), gini, 1e-15);
    EXPECT_EQ(rule->GetDefaultChild(), 0);
}

TEST(CatSearch, SurrogateNoBetterThanTheDefaultChildIsDropped) {
    // Each category splits evenly between the primary's children: lambda <= 0.
    const std::vector<Row> rows = {{0, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 0, 1}, {1, 1, 1, 1}};
    tree_800::NSplitRule primary(1, 2);
    primary.SetCatMapping(0, 0);
    primary.SetCatMapping(1, 1);
    primary.SetDumbRule(1, 0.5);
    for (bool classification : {true, false}) {
        const Records recs = Make(rows);
        RootNode root(recs, classification ? kEqual2 : std::vector<double>());
        EXPECT_EQ(root.Surrogate(0, primary), nullptr) << classification;
    }
}

TEST(RegCatSearch, BestPartitionAndTies) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        std::vector<int> map;
        double improvement;  // W_L W_R (m_L - m_R)^2 / (W N), N = W at the root
    };
    const Case cases[] = {
        // A (1, 1) and C (9) against B (5): {B} | {A, C} is not best; {A} | {B, C} is.
        {"best", {{1, 0, 0, 2}, {5, 1, 0, 1}, {9, 2, 0, 1}}, {0, 1, 1}, 2.0 * 2.0 * 6.0 * 6.0 / 16},
        // Means 0, 4, 2: {B} | {A, C} and {A} | {B, C} tie; the first in Gray order stays.
        {"tie", {{0, 0, 0, 1}, {4, 1, 0, 1}, {2, 2, 0, 2}}, {1, 0, 1}, 1.0 * 3.0 * (8.0 / 3) * (8.0 / 3) / 16},
    };
    for (const Case& c : cases) {
        const Records recs = Make(c.rows);
        RootNode root(recs, {});
        const auto rule = root.Competitor(0);
        ASSERT_NE(rule, nullptr) << c.what;
        EXPECT_EQ(Mapping(*rule), c.map) << c.what;
        EXPECT_NEAR(StatisticOf(*rule, tree_800::kImprovement), c.improvement, 1e-13) << c.what;
    }
}

TEST(ClsCatSearch, UserRuleSearchesItsGroups) {
    // The user sends {A, C} left and {B} right though {A} | {B, C} measures better: the search
    // runs over the rule's two groups, so its improvement is that of the records with s recoded
    // to their group.
    const std::vector<Row> rows = {{0, 0, 0, 3}, {1, 1, 0, 2}, {0, 1, 0, 1}, {1, 2, 0, 2}, {0, 2, 0, 1}};
    std::vector<Row> grouped = rows;
    for (Row& r : grouped) r.s = r.s == 1 ? 1 : 0;
    tree_800::NSplitRule user(0, 2);
    user.SetCatMapping(0, 0);
    user.SetCatMapping(1, 1);
    user.SetCatMapping(2, 0);
    const Records recs = Make(rows), groupedRecs = Make(grouped);
    RootNode root(recs, kEqual2), groupedRoot(groupedRecs, kEqual2);
    const auto free = root.Competitor(0);
    const auto forced = root.Competitor(0, &user);
    const auto expected = groupedRoot.Competitor(0);
    ASSERT_NE(free, nullptr);
    ASSERT_NE(forced, nullptr);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(Mapping(*free), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(Mapping(*forced), (std::vector<int>{0, 1, -1}));  // group codes
    EXPECT_DOUBLE_EQ(StatisticOf(*forced, tree_800::kImprovement), StatisticOf(*expected, tree_800::kImprovement));
    EXPECT_LT(StatisticOf(*forced, tree_800::kImprovement), StatisticOf(*free, tree_800::kImprovement));
}

}  // namespace cat_search_test
