/*
 * Checks how a finished grouping of predictor categories becomes a split rule, and which
 * statistics and method objects the factories choose for given settings. The classification tests
 * build small weight tables with Data, merge categories by hand in a ClassificationStats, and pass
 * it to CreateSplit with the fixed numbers of Result, so the groups come from the stats object and
 * the test figures from the caller. The regression test instead takes its figures from a
 * computation method run on three records. Rules and value sets are returned as raw pointers that
 * the tests own.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <typeinfo>
#include <vector>

#include "chaidgrow/CompetitorSplits.h"

namespace competitor_splits_test {

using namespace chaid_800;

const int kM = kMissingCategory;
const double kInf = std::numeric_limits<double>::infinity();

// Predictor values 0 .. n - 1 (and the missing category), class 0 and 1 with count
// weight[v] / 2 each.
ClassificationData Data(const std::vector<double>& weight, double missing) {
    // The missing category gets table entries under kM but is not inserted into predictorValues,
    // and with a missing weight of 0 it has no entries at all. Frequencies and weights are equal,
    // so a group's size is simply the sum of its given weights, such as 2 + 2 = 4 for values 0 and
    // 1.
    ClassificationData d;
    for (size_t v = 0; v < weight.size(); ++v) {
        d.predictorValues.insert(static_cast<double>(v));
        for (int c = 0; c < 2; ++c) {
            d.freqTable.Update(c, static_cast<int>(v), weight[v] / 2);
            d.weightTable.Update(c, static_cast<int>(v), weight[v] / 2);
        }
    }
    if (missing > 0)
        for (int c = 0; c < 2; ++c) {
            d.freqTable.Update(c, kM, missing / 2);
            d.weightTable.Update(c, kM, missing / 2);
        }
    d.targetValues = {0, 1};
    return d;
}

// Adds a single predictor, which is why the tests pass index 0 to CreateSplit. The Bonferroni flag
// decides whether the rule reports its p-value as the adjusted or as the plain one.
tree_800::CChaidSettingsImp Settings(global_800::MeasurementLevel predictor, bool bonferroni) {
    tree_800::CChaidSettingsImp s;
    s.GetCoreSettings().GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
    s.GetCoreSettings().AddPredictorSettings()->SetMeasureLevel(predictor);
    s.SetBonferroniFlag(bonferroni);
    return s;
}

// Arbitrary figures unrelated to the tables, so finding them in a rule shows that they were passed
// through and not computed again from the groups.
AllStatistics Result() {
    AllStatistics r;
    r.statistic = 12.5;
    r.df1 = 2;
    r.pValue = 0.002;
    return r;
}

// lo and hi are compared only when their side is bounded; the infinities used for unbounded sides
// are placeholders.
struct Interval {
    double lo, hi;
    bool boundedLeft, boundedRight, openLeft, openRight;
};

void ExpectInterval(const tree_800::SplitRuleImp& rule, int child, const Interval& want) {
    // GetMappedValues hands over a new object, so the unique_ptr must take it. The failing
    // assertion below leaves this helper only, and the calling test goes on.
    std::unique_ptr<tree_800::ValueSet> v(rule.GetMappedValues(child));
    const auto* o = dynamic_cast<const tree_800::OValueSet*>(v.get());
    ASSERT_NE(o, nullptr) << child;
    EXPECT_EQ(o->IsBoundedLeft(), want.boundedLeft) << child;
    EXPECT_EQ(o->IsBoundedRight(), want.boundedRight) << child;
    EXPECT_EQ(o->IsOpenLeft(), want.openLeft) << child;
    EXPECT_EQ(o->IsOpenRight(), want.openRight) << child;
    if (want.boundedLeft) {
        EXPECT_EQ(o->GetLower(), want.lo) << child;
    }
    if (want.boundedRight) {
        EXPECT_EQ(o->GetUpper(), want.hi) << child;
    }
}

std::vector<int> Codes(const tree_800::SplitRuleImp& rule, int child) {
    std::unique_ptr<tree_800::ValueSet> v(rule.GetMappedValues(child));
    const auto* n = dynamic_cast<const tree_800::NValueSet*>(v.get());
    // -99 is a sentinel: a value set of another type gives a list that equals none of the expected
    // ones, so the comparison fails without a null access.
    return n != nullptr ? n->GetCodes() : std::vector<int>{-99};
}

// Groups {0, 1}, {2, 3, 4}, {5}; the missing category alone: intervals (-inf, 1], (1, 4],
// (4, +inf) and a child of its own for missing values.
TEST(CompetitorSplits, OrdinalIntervalsAndMissingChild) {
    const ClassificationData d = Data({2, 2, 1, 1, 1, 3}, 4);
    ClassificationStats s;
    s.InitFromData(d);
    // The first argument joins the group of the second, so merging 3 and then 4 into 2 leaves 2 as
    // the representative of {2, 3, 4}.
    s.MergeBiggerCategory(1, 0);
    s.MergeBiggerCategory(3, 2);
    s.MergeBiggerCategory(4, 2);
    const tree_800::CChaidSettingsImp settings = Settings(global_800::kOrdinal, true);
    std::unique_ptr<tree_800::SplitRuleImp> rule(CreateSplit(settings, 0, s, Result()));
    ASSERT_NE(dynamic_cast<tree_800::OSplitRule*>(rule.get()), nullptr);
    EXPECT_EQ(rule->GetNumChildren(), 4);
    // An interval ends, inclusively, at the highest value of its group and starts just above the
    // highest value of the group before. The outer ends are unbounded, so the three intervals
    // cover the whole line without gaps or overlaps.
    ExpectInterval(*rule, 0, {-kInf, 1, false, true, true, false});
    ExpectInterval(*rule, 1, {1, 4, true, true, true, false});
    ExpectInterval(*rule, 2, {4, kInf, true, false, true, true});
    EXPECT_EQ(rule->GetMissingValueMapping(), 3);
    // Weights: {0, 1} 4, {2, 3, 4} 3, {5} 3, missing 4: the first of the largest.
    EXPECT_EQ(rule->GetDumbChildPos(), 0);
    // The total is 4 + 3 + 3 + 4 = 14 with the missing values included, and child 0 holds 4 of it.
    // The missing child also weighs 4, so the tie goes to the lower position.
    EXPECT_DOUBLE_EQ(rule->GetDumbChildProb(), 4.0 / 14.0);
    // 4.5 is not a value of the data; it lies in (4, +inf) and goes to child 2. The boundary value
    // 1 stays in child 0, because intervals are closed on the right.
    const double rec[1][1] = {{4.5}};
    EXPECT_EQ(rule->Route(rec[0]), 2);
    const double at1[1] = {1.0};
    EXPECT_EQ(rule->Route(at1), 0);
    double v = 0;
    EXPECT_TRUE(rule->GetStatistic(tree_800::kChiSquare, &v));
    EXPECT_EQ(v, 12.5);
    EXPECT_TRUE(rule->GetStatistic(tree_800::kAdjustedPValue, &v));
    EXPECT_EQ(v, 0.002);
    // With the adjustment on, the p-value is present under the adjusted flag alone.
    EXPECT_FALSE(rule->HasStatistic(tree_800::kPValue));
    EXPECT_TRUE(rule->GetStatistic(tree_800::kDF1, &v));
    EXPECT_EQ(v, 2);
    EXPECT_FALSE(rule->HasStatistic(tree_800::kFStatistic));
    EXPECT_FALSE(rule->HasStatistic(tree_800::kDF2));
}

// The rules of a table of groupings: children's values, missing mapping, default child and
// share, and the statistics present.
TEST(CompetitorSplits, NominalRules) {
    struct Row {
        std::vector<std::pair<int, int>> merges;  // MergeBiggerCategory(a, b)
        double missing;                          // weight of the missing category, 0: none
        std::vector<std::vector<int>> children;
        int missingChild;
        // Counts the missing category's own child too, so it can exceed the size of children,
        // which lists the groups of real values only.
        int children_n;
        int dumb;
        double share;
    };
    // With missing weight 2 the total is 10. Group {1, 3} weighs 2 + 2 = 4, or 6 once the missing
    // values join it, giving the shares 0.4 and 0.6. Without missing values the last row has two
    // groups of 4 out of 8, and the first one becomes the default child.
    const std::vector<double> w{1, 2, 3, 2};
    const Row rows[] = {
        // Missing merged into the second group: its values go there, no extra child.
        {{{3, 1}, {kM, 1}}, 2, {{0}, {1, 3}, {2}}, 1, 3, 1, 6.0 / 10.0},
        // Missing alone: a child of its own.
        {{{3, 1}}, 2, {{0}, {1, 3}, {2}}, 3, 4, 1, 4.0 / 10.0},
        // No missing values at all.
        {{{2, 0}, {3, 1}}, 0, {{0, 2}, {1, 3}}, -1, 2, 0, 0.5},
    };
    for (const Row& r : rows) {
        ClassificationStats s;
        s.InitFromData(Data(w, r.missing));
        for (const auto& m : r.merges) s.MergeBiggerCategory(m.first, m.second);
        const tree_800::CChaidSettingsImp settings = Settings(global_800::kNominal, false);
        std::unique_ptr<tree_800::SplitRuleImp> rule(CreateSplit(settings, 0, s, Result()));
        ASSERT_NE(dynamic_cast<tree_800::NSplitRule*>(rule.get()), nullptr);
        EXPECT_EQ(rule->GetNumChildren(), r.children_n);
        for (size_t c = 0; c < r.children.size(); ++c) EXPECT_EQ(Codes(*rule, static_cast<int>(c)), r.children[c]);
        EXPECT_EQ(rule->GetMissingValueMapping(), r.missingChild);
        EXPECT_EQ(rule->GetDumbChildPos(), r.dumb);
        EXPECT_DOUBLE_EQ(rule->GetDumbChildProb(), r.share);
        EXPECT_TRUE(rule->HasStatistic(tree_800::kPValue));
        EXPECT_FALSE(rule->HasStatistic(tree_800::kAdjustedPValue));
        EXPECT_TRUE(rule->HasStatistic(tree_800::kChiSquare));
    }
}

TEST(CompetitorSplits, RegressionStatisticsAndFactories) {
    RegressionData d;
    d.categoryStats.resize(2);
    for (auto& st : d.categoryStats) st.Init(8);
    d.missingStats.Init(8);
    // Group 0 receives the target values 1 and 2, group 1 the value 4, each with unit weights. The
    // missing statistics are initialised but get no record, so they add no weight to the shares.
    d.categoryStats[0].Update(1, 1, 1);
    d.categoryStats[0].Update(2, 1, 1);
    d.categoryStats[1].Update(4, 1, 1);
    d.predictorValues = {0, 1};
    tree_800::RChaidSettingsImp settings;
    settings.GetCoreSettings().GetTargetSettings()->SetMeasureLevel(global_800::kContinuous);
    settings.GetCoreSettings().AddPredictorSettings()->SetMeasureLevel(global_800::kNominal);
    std::unique_ptr<PredictorStats> stats(CreatePredictorStats(settings.GetCoreSettings(), d));
    ASSERT_NE(dynamic_cast<RegressionStats*>(stats.get()), nullptr);
    std::unique_ptr<PValueCompMethod> method(CreateComputationMethod(*stats, d, settings));
    ASSERT_NE(dynamic_cast<RegressionMethod*>(method.get()), nullptr);
    // Has to come before the statistic is read: the expected F takes the two categories as
    // separate groups.
    method->UseAllCategories();
    // Groups {1, 2} and {4}: between 2 * 1^2 ... F = (8/3 - 0) ... checked by hand:
    // pooled mean 7/3; between = 2 (1.5 - 7/3)^2 + (4 - 7/3)^2 = 25/6; within = 0.5; F = 25/3.
    EXPECT_NEAR(method->GetTestStatistics(), 25.0 / 3.0, 1e-12);
    AllStatistics r = method->GetStatistics();
    std::unique_ptr<tree_800::SplitRuleImp> rule(CreateSplit(settings, 0, *stats, r));
    double v = 0;
    EXPECT_TRUE(rule->GetStatistic(tree_800::kFStatistic, &v));
    EXPECT_NEAR(v, 25.0 / 3.0, 1e-12);
    EXPECT_TRUE(rule->GetStatistic(tree_800::kDF2, &v));
    // Three records less two groups leave 1 degree of freedom within groups.
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(rule->HasStatistic(tree_800::kChiSquare));
    EXPECT_EQ(rule->GetDumbChildPos(), 0);
    // Child 0 holds two of the three records.
    EXPECT_DOUBLE_EQ(rule->GetDumbChildProb(), 2.0 / 3.0);

    // A classification statistics object under a continuous target is a bad cast.
    ClassificationStats cls;
    cls.InitFromData(Data({1, 1}, 0));
    EXPECT_THROW(CreateComputationMethod(cls, d, settings), std::bad_cast);
    // An ordinal target needs classification settings.
    tree_800::RChaidSettingsImp ordinal;
    ordinal.GetCoreSettings().GetTargetSettings()->SetMeasureLevel(global_800::kOrdinal);
    ClassificationData cd = Data({1, 1}, 0);
    // cls was filled from the same table as cd, so the regression settings are the one mismatched
    // argument here.
    EXPECT_THROW(CreateComputationMethod(cls, cd, ordinal), std::bad_cast);

    tree_800::CChaidSettingsImp nominal = Settings(global_800::kNominal, true);
    // The flag must be set before the statistics are created, since the factory passes it on as
    // weighted expectations.
    nominal.GetCoreSettings().SetCaseWeightFlag(true);
    std::unique_ptr<PredictorStats> c(CreatePredictorStats(nominal.GetCoreSettings(), cd));
    auto* cs = dynamic_cast<ClassificationStats*>(c.get());
    ASSERT_NE(cs, nullptr);
    EXPECT_TRUE(cs->GetWeightedExpectations());
    std::unique_ptr<PValueCompMethod> nm(CreateComputationMethod(*c, cd, nominal));
    EXPECT_NE(dynamic_cast<NominalMethod*>(nm.get()), nullptr);

    // GetPredictorValues: a nominal predictor lists the missing category when it stands alone.
    std::vector<int> out;
    EXPECT_TRUE(GetPredictorValues(nominal, *c, 0, out));
    // cd was built with a missing weight of 0, so the list has just the two real codes and no kM.
    EXPECT_EQ(out, (std::vector<int>{0, 1}));
}

}  // namespace competitor_splits_test
