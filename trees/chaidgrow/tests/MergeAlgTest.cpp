/*
 * Runs the category-merging code on small frequency tables, some written inline and some read from
 * a golden file, and checks the groups, statistics and p-values that come out. Literal counts and
 * a few options are turned into data and settings objects, a merge algorithm is built from them,
 * and its results are read only after MergeCategories or ForceSplit has run. Other tests drive the
 * building blocks directly: the order of category pairs, the pair cache, the ranking of
 * statistics, the resplitting of a merged category and the placing of the missing category. Groups
 * are compared as an index map, where each entry holds the lowest category of its group and the
 * missing category, if present, comes last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "TaggedGoldenLines.h"
#include "chaidgrow/MergeAlg.h"
#include "chaidgrow/SplitMerge.h"
#include "treecache/MathUtils.h"

namespace merge_alg_test {

using namespace chaid_800;

const int kM = kMissingCategory;
const char* const kGolden = "chaid_merge_r.txt";

// counts[class][category]; the missing category's counts per class when given.
ClassificationData Data(const std::vector<std::vector<double>>& counts, const std::vector<double>& missing = {}) {
    ClassificationData d;
    for (size_t c = 0; c < counts.size(); ++c) {
        d.targetValues.insert(static_cast<double>(c));
        for (size_t v = 0; v < counts[c].size(); ++v) {
            d.predictorValues.insert(static_cast<double>(v));
            // Both tables receive the same value, so no case weighting enters the tests built on
            // this helper.
            d.freqTable.Update(static_cast<int>(c), static_cast<int>(v), counts[c][v]);
            d.weightTable.Update(static_cast<int>(c), static_cast<int>(v), counts[c][v]);
        }
    }
    for (size_t c = 0; c < missing.size(); ++c) {
        d.freqTable.Update(static_cast<int>(c), kM, missing[c]);
        d.weightTable.Update(static_cast<int>(c), kM, missing[c]);
    }
    // The missing category becomes a predictor value only when its counts are passed. That decides
    // the length of the index map: four categories give five entries with missing counts and four
    // without.
    if (!missing.empty()) d.predictorValues.insert(kM);
    return d;
}

// Builds settings for a nominal target and a single predictor, which is why the tests pass
// predictor index 0 everywhere. Method 0 leads the factory to Kass and 1 or 2 to Biggs. The
// Bonferroni adjustment is on, so p-values read from an algorithm are adjusted ones.
tree_800::CChaidSettingsImp Settings(global_800::MeasurementLevel predictor, int method, int kind, double mergeLevel) {
    tree_800::CChaidSettingsImp s;
    s.GetCoreSettings().GetTargetSettings()->SetMeasureLevel(global_800::kNominal);
    s.GetCoreSettings().AddPredictorSettings()->SetMeasureLevel(predictor);
    s.SetSplitMergeMethod(method);
    s.SetChiSquareKind(kind);
    s.SetMergeLevel(mergeLevel);
    s.SetBonferroniFlag(true);
    return s;
}

std::map<int, std::vector<std::vector<double>>> GoldenTables() {
    std::map<int, std::vector<std::vector<double>>> tables;
    for (const auto& t : GoldenLines(kGolden, "t")) {
        auto& tab = tables[static_cast<int>(t[0])];
        const auto c = static_cast<size_t>(t[1]);
        const auto v = static_cast<size_t>(t[2]);
        if (tab.size() <= c) tab.resize(c + 1);
        if (tab[c].size() <= v) tab[c].resize(v + 1, 0.0);
        tab[c][v] = t[3];
    }
    return tables;
}

// The expected value comes first and scales the tolerance. The tiny constant only matters when
// that value is 0, where it leaves practically no room. A NaN result fails, because a comparison
// with NaN is false.
void ExpectRel(double want, double got, double tol, const char* what) {
    EXPECT_LE(std::fabs(want - got), tol * std::fabs(want) + 1e-300) << what << " want " << want << " got " << got;
}

// Final groups and (adjusted) p-values of both algorithms against the transcribed oracle.
TEST(MergeAlg, GroupsAndPValuesMatchOracle) {
    const auto tables = GoldenTables();
    const auto groups = GoldenLines(kGolden, "g");
    const auto results = GoldenLines(kGolden, "r");
    ASSERT_FALSE(groups.empty());
    // Group and result lines are paired by position alone, so the golden file has to list both in
    // the same order; only their number is checked.
    ASSERT_EQ(groups.size(), results.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        const auto& g = groups[i];
        const auto& r = results[i];
        const int id = static_cast<int>(g[0]);
        // Table 3 is the one case run with an ordinal predictor, which restricts merging to
        // neighbouring categories.
        const auto level = id == 3 ? global_800::kOrdinal : global_800::kNominal;
        const ClassificationData data = Data(tables.at(id));
        const tree_800::CChaidSettingsImp s =
            Settings(level, static_cast<int>(g[1]), static_cast<int>(g[2]), g[4]);
        std::unique_ptr<MergeAlg> alg(CreateMergeAlgorithm(s, 0, data));
        alg->MergeCategories(g[3]);
        SCOPED_TRACE(testing::Message() << "case " << id << " alg " << g[1] << " kind " << g[2] << " min " << g[3]
                                        << " level " << g[4]);
        // The groups, the statistic and the degrees of freedom are read through the implementation
        // class, the p-value through the interface.
        const auto* imp = dynamic_cast<const MergeAlgImp*>(alg.get());
        ASSERT_NE(imp, nullptr);
        const std::vector<int> map = imp->GetStats()->GetIndexMap();
        // The first five columns hold the table id, method, chi-square kind, minimum size and
        // merge level; the rest of the line is the expected index map.
        EXPECT_EQ(map, std::vector<int>(g.begin() + 5, g.end()));
        // A chi-square statistic cannot be negative, so a negative value is free to mark a case
        // without a final test. The p-value must then be system missing, and the remaining columns
        // are skipped.
        if (r[5] < 0) {
            EXPECT_EQ(alg->GetPValue(), systemMissingValue());
            continue;
        }
        ExpectRel(r[5], imp->GetResult().statistic, 1e-12, "statistic");
        EXPECT_EQ(imp->GetResult().df1, r[6]);
        ExpectRel(r[8], alg->GetPValue(), 1e-10, "adjusted p");
        EXPECT_GE(alg->GetPValue(), 0.0);
        EXPECT_LE(alg->GetPValue(), 1.0);
    }
}

TEST(MergeAlg, PairOrderAndCache) {
    Combinations nominal({5, 7, 9, 11}, 0);
    std::vector<std::pair<int, int>> seen;
    for (auto it = nominal.Begin(); it != nominal.End(); ++it) seen.emplace_back(it.First(), it.Second());
    // A second argument of 0 yields every pair, the later category first: all partners of 5, then
    // those of 7, then 9. This order decides ties, since the earliest of equally good pairs wins.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{7, 5}, {9, 5}, {11, 5}, {9, 7}, {11, 7}, {11, 9}}));
    Combinations ordinal({5, 7, 9, 11}, 1);
    seen.clear();
    for (auto it = ordinal.Begin(); it != ordinal.End(); ++it) seen.emplace_back(it.First(), it.Second());
    // With 1 only neighbours are paired, so four categories give three pairs instead of six.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{7, 5}, {9, 7}, {11, 9}}));
    Combinations two({3, kM}, 0);
    auto it = two.Begin();
    EXPECT_EQ(it.First(), kM);
    EXPECT_EQ(++it, two.End());

    TriangularMatrix cache({0, 2, 5, kM});
    // Four categories need 4 * 3 / 2 = 6 cells, one for each unordered pair and none for the
    // diagonal.
    EXPECT_EQ(cache.GetNumCells(), 6u);
    cache.At({2, 0}).pValue = 0.1;
    cache.At({kM, 5}).pValue = 0.2;
    cache.At({5, 0}).pValue = 0.3;
    EXPECT_EQ(cache.At({0, 2}).pValue, 0.1);  // either order names the same cell
    // Empties just the pairs that involve category 5; the value cached for {2, 0} must survive.
    cache.ResetStatsCat(5);
    EXPECT_TRUE(cache.At({kM, 5}).IsEmpty());
    EXPECT_TRUE(cache.At({5, 0}).IsEmpty());
    EXPECT_EQ(cache.At({2, 0}).pValue, 0.1);
    cache.ResetStats();
    EXPECT_TRUE(cache.At({2, 0}).IsEmpty());

    // Cells are numbered row by row below the diagonal, so {3, 1} lies at 3 * 2 / 2 + 1 = 4. With
    // six cells {3, 2} is the last valid position, at 5; {4, 1} would be 7, and {2, 2} is on the
    // diagonal.
    EXPECT_EQ(ComputeVectPosT(6, {3, 1}), 4u);
    EXPECT_TRUE(ValidatePositionT(6, {3, 2}));
    EXPECT_FALSE(ValidatePositionT(6, {4, 1}));
    EXPECT_FALSE(ValidatePositionT(6, {2, 2}));
    EXPECT_TRUE(HasDistinctValues({}));
    EXPECT_FALSE(HasDistinctValues({3, 1, 3}));
}

TEST(MergeAlg, CompareStatistics) {
    const double m = systemMissingValue();
    struct Case {
        AllStatistics a, b;
        int want;
    };
    // The fields are statistic, first df, second df and p-value; a missing second df marks a
    // chi-square test, a present one an F test. A result of 1 means that the first operand is the
    // less significant. The last case has p-values that differ only by rounding and must count as
    // equal, otherwise the result would be -1.
    const Case cases[] = {
        {{5, 2, m, 0.2}, {9, 2, m, 0.1}, 1},           // larger p-value: less significant
        {{5, 2, m, 0.1}, {9, 2, m, 0.1}, 1},           // equal p: smaller statistic
        {{9, 2, m, 0.1}, {5, 2, m, 0.1}, -1},
        {{5, 3, m, 0.1}, {5, 2, m, 0.1}, 1},           // chi-square: first df
        {{5, 2, 10, 0.1}, {5, 2, 12, 0.1}, 1},         // F: smaller df sum
        {{5, 3, 10, 0.1}, {5, 2, 11, 0.1}, 1},         // F: equal sums, first df
        {{5, 2, m, 0.1}, {5, 2, m, 0.1 * (1 + 1e-15)}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareStatistics(c.a, c.b), c.want) << c.a.statistic << " " << c.a.df1 << " " << c.a.pValue;
        // The operator has to agree with the comparison: true for 1, false for both 0 and -1.
        EXPECT_EQ(c.a > c.b, c.want == 1);
    }
    // The missing category's partner: greater p, then smaller statistic, then greater df.
    EXPECT_TRUE(IsMoreSignificantThan({5, 2, m, 0.3}, {1, 2, m, 0.2}));
    EXPECT_TRUE(IsMoreSignificantThan({4, 2, m, 0.3}, {5, 2, m, 0.3}));
    EXPECT_TRUE(IsMoreSignificantThan({5, 3, m, 0.3}, {5, 2, m, 0.3}));
    AllStatistics start;
    start.statistic = 1.7976931348623157e308;
    // A start value with the largest finite double as its statistic loses even to a candidate
    // whose p-value is 0, so a search can begin from it.
    EXPECT_TRUE(IsMoreSignificantThan({5, 2, m, 0.0}, start));
}

TEST(MergeAlg, FactoryAndSingleCategory) {
    // With one category there is nothing to merge and nothing to test, so each method must report
    // a system missing p-value.
    const ClassificationData one = Data({{10}, {20}});
    for (int method : {0, 1, 2}) {
        const tree_800::CChaidSettingsImp s = Settings(global_800::kNominal, method, 0, 0.05);
        std::unique_ptr<MergeAlg> alg(CreateMergeAlgorithm(s, 0, one));
        if (method == 0)
            EXPECT_NE(dynamic_cast<KassMergeAlg*>(alg.get()), nullptr);
        else
            EXPECT_NE(dynamic_cast<BiggsMergeAlg*>(alg.get()), nullptr);
        alg->MergeCategories(0);
        EXPECT_EQ(alg->GetPValue(), systemMissingValue());
    }
}

// Two identical categories have p-value exactly 1: merged at a merge level of 1 (a p-value equal
// to the level merges), kept apart above it.
TEST(MergeAlg, KassMergesAtTheLevel) {
    const ClassificationData d = Data({{10, 10, 40}, {30, 30, 5}});
    const struct {
        double level;
        std::vector<int> map;
    } cases[] = {{1.0, {0, 0, 2}}, {1.0000001, {0, 1, 2}}, {0.05, {0, 0, 2}}};
    for (const auto& c : cases) {
        const tree_800::CChaidSettingsImp s = Settings(global_800::kNominal, 0, 0, c.level);
        KassMergeAlg alg(s, 0, d);
        alg.MergeCategories(0);
        EXPECT_EQ(alg.GetStats()->GetIndexMap(), c.map) << c.level;
        // The bounds are checked after the Bonferroni adjustment, so the adjusted value must still
        // be a probability.
        EXPECT_GE(alg.GetPValue(), 0.0);
        EXPECT_LE(alg.GetPValue(), 1.0);
    }
}

tree_800::NSplitRule Rule(const std::vector<std::vector<int>>& children, int missingChild) {
    tree_800::NSplitRule rule(0, static_cast<int>(children.size()));
    for (size_t c = 0; c < children.size(); ++c) {
        tree_800::NValueSet values;
        for (int v : children[c]) values.Add(v);
        rule.AppendChildValues(values);
        // The mapping call takes no child index, so it is made right after the values of the child
        // that receives the missing records are appended. An index that matches no child adds no
        // mapping.
        if (static_cast<int>(c) == missingChild) rule.AddMissingValueMapping(false);
    }
    return rule;
}

TEST(MergeAlg, ForceSplit) {
    const ClassificationData d = Data({{10, 12, 40, 45}, {30, 28, 5, 6}}, {20, 20});
    const tree_800::CChaidSettingsImp s = Settings(global_800::kNominal, 0, 0, 0.05);
    KassMergeAlg two(s, 0, d);
    two.ForceSplit(Rule({{0, 1}, {2, 3}}, 0));
    // The groups come from the rule, without a search. The last entry is the missing category,
    // which follows child 0. Two groups by two classes leave 1 degree of freedom.
    EXPECT_EQ(two.GetStats()->GetIndexMap(), (std::vector<int>{0, 0, 2, 2, 0}));
    EXPECT_EQ(two.GetResult().df1, 1);
    EXPECT_GT(two.GetPValue(), 0.0);
    EXPECT_LT(two.GetPValue(), 1e-6);

    KassMergeAlg one(s, 0, d);
    one.ForceSplit(Rule({{0, 1, 2, 3}}, 0));
    // A forced single group gives a p-value of 1, whereas MergeCategories on a single category
    // gives system missing.
    EXPECT_EQ(one.GetPValue(), 1.0);
}

// The merged category {0, 1, 2} splits best as {0, 1} | {2}; q is that split's p-value.
TEST(MergeAlg, ResplitAcceptance) {
    const ClassificationData d = Data({{50, 52, 90}, {50, 48, 10}});
    // Splitting changes the statistics in place, so each trial starts from a freshly merged copy.
    auto merged = [&] {
        ClassificationStats st;
        st.InitFromData(d);
        st.MergeBiggerCategory(1, 0);
        st.MergeBiggerCategory(2, 0);
        return st;
    };
    tree_800::CChaidSettingsImp s = Settings(global_800::kNominal, 0, 0, 0.05);
    ClassificationStats probe = merged();
    // A limit of 1 lets any split through, so this call shows which one is best. The returned pair
    // names the two resulting groups.
    ASSERT_EQ(NominalSplitAlgorithm(&s, d, probe, 1.0, 0), std::make_pair(0, 2));
    EXPECT_EQ(probe.GetIndexMap(), (std::vector<int>{0, 0, 2}));
    // Class 0 is back to 50 + 52 = 102 in group 0, with category 2 taken out again.
    EXPECT_EQ(probe.GetFreqTable().GetCellValue(0, 0), 102);
    EXPECT_EQ(probe.GetFreqTable().GetCellValue(1, 2), 10);
    NominalMethod m(probe, s);
    // The p-value has to be taken from the statistics after the split, when 0 and 2 are separate
    // groups.
    m.UsePredCatsIndexes(0, 2);
    const double q = m.GetPValue();
    const double tol = statcom_800::MathUtils::TOLERANCE;

    const struct {
        // The limit works in opposite directions. Method 0 accepts a split whose p-value is at
        // most x, equality included; method 1 accepts it only when the p-value exceeds x by more
        // than the tolerance, so half a tolerance is not enough.
        int method;
        double x;
        bool split;
    } cases[] = {{0, q, true}, {0, q * 1.5, true}, {0, q * 0.5, false},
                 {1, q - 2 * tol, true}, {1, q - 0.5 * tol, false}, {1, q, false}};
    for (const auto& c : cases) {
        s.SetSplitMergeMethod(c.method);
        ClassificationStats st = merged();
        const auto ab = SplitAlgorithm(global_800::kNominal, &s, d, st, c.x, 0);
        // A first index of -1 reports that no split was made, and the categories must then remain
        // one group.
        EXPECT_EQ(ab.first != -1, c.split) << c.method << " " << c.x;
        EXPECT_EQ(st.GetIndexMap(), c.split ? (std::vector<int>{0, 0, 2}) : (std::vector<int>{0, 0, 0}));
    }

    // Ordinal: cuts after 0 and after 1; the second separates best.
    ClassificationStats ord = merged();
    // The loop above leaves the settings on method 1, where a limit of 1 would not accept a split.
    s.SetSplitMergeMethod(0);
    EXPECT_EQ(OrdinalSplitAlgorithm(&s, d, ord, 1.0, 0), std::make_pair(0, 2));
    EXPECT_EQ(ord.GetIndexMap(), (std::vector<int>{0, 0, 2}));
}

// A best partition with only the missing category on one side splits the missing category off.
TEST(MergeAlg, ResplitMissingOff) {
    // The missing records are split 95 to 5 while both categories are close to even, so separating
    // the missing category alone is the strongest partition.
    const ClassificationData d = Data({{50, 52}, {50, 48}}, {95, 5});
    ClassificationStats st;
    st.InitFromData(d);
    st.MergeBiggerCategory(1, 0);
    st.MergeBiggerCategory(kM, 0);
    ASSERT_EQ(st.GetIndexMap(), (std::vector<int>{0, 0, 0}));
    const tree_800::CChaidSettingsImp s = Settings(global_800::kNominal, 0, 0, 0.05);
    EXPECT_EQ(NominalSplitAlgorithm(&s, d, st, 1.0, 0), std::make_pair(0, kM));
    EXPECT_EQ(st.GetIndexMap(), (std::vector<int>{0, 0, kM}));
    EXPECT_EQ(st.GetPredictorValues(true), (std::vector<int>{0, kM}));
    // While merged, group 0 held 50 + 52 + 95 = 197 cases of class 0; the split gives the 95 back
    // to the missing category.
    EXPECT_EQ(st.GetFreqTable().GetCellValue(0, 0), 102);
    EXPECT_EQ(st.GetFreqTable().GetCellValue(0, kM), 95);
}

TEST(MergeAlg, MissingCategoryDecision) {
    // The missing records resemble category 2.
    const ClassificationData d = Data({{80, 50, 20}, {20, 50, 80}}, {21, 79});
    const struct {
        global_800::MeasurementLevel level;
        bool mergeFlag;
        int missingEntry;
    } cases[] = {{global_800::kOrdinal, true, 2}, {global_800::kNominal, true, kM}, {global_800::kOrdinal, false, kM}};
    for (const auto& c : cases) {
        tree_800::CChaidSettingsImp s = Settings(c.level, 0, 0, 0.05);
        s.GetCoreSettings().GetPredictorSettings(0)->SetMergeFlag(c.mergeFlag);
        ClassificationStats st;
        st.InitFromData(d);
        // This step joins the missing category only for an ordinal predictor whose merge flag is
        // set. In the other two cases it keeps its own entry, even though its 21 to 79 profile
        // nearly equals that of category 2.
        MergeMissingCategory(s, d, st, 0);
        EXPECT_EQ(st.GetMissingValueMap(), c.missingEntry) << c.level << " " << c.mergeFlag;
    }
}

// Two categories are never merged as small ones; the final test then gives no split.
TEST(MergeAlg, MinimumChildSize) {
    const ClassificationData d = Data({{100, 2}, {100, 8}});
    for (int method : {0, 1}) {
        const tree_800::CChaidSettingsImp s = Settings(global_800::kNominal, method, 0, 0.05);
        std::unique_ptr<MergeAlg> small(CreateMergeAlgorithm(s, 0, d));
        // Category 1 has only 2 + 8 = 10 cases. A minimum of 50 rules it out, while a minimum of
        // 10 is met exactly and accepted.
        small->MergeCategories(50);
        EXPECT_EQ(small->GetPValue(), systemMissingValue());
        std::unique_ptr<MergeAlg> ok(CreateMergeAlgorithm(s, 0, d));
        ok->MergeCategories(10);
        EXPECT_NE(ok->GetPValue(), systemMissingValue());
        int cat = -1;
        // The size is returned and the category is written to cat. Finding category 1 with 10
        // cases also shows that the two categories were not merged.
        EXPECT_EQ(GetTheSmallestSizeCat(*dynamic_cast<MergeAlgImp&>(*ok).GetStats(), cat, true), 10);
        EXPECT_EQ(cat, 1);
    }
}

TEST(PredictorData, ConstantTargetAndPredictor) {
    auto data = [](const std::vector<std::vector<double>>& ys) {
        RegressionData d;
        d.categoryStats.resize(ys.size());
        InitRegTargetStats(d.categoryStats, 0, ys.size(), true);
        for (size_t c = 0; c < ys.size(); ++c)
            for (double y : ys[c]) d.categoryStats[c].Update(y, 1, 1);
        InitRegTargetStats(d.missingStats, false);
        d.missingStats.Update(99, 1, 1);  // never looked at
        return d;
    };
    // Empty categories are ignored, and a target without any records counts as constant. Variation
    // counts both between categories and within one, as 3 and 3.5 show.
    EXPECT_TRUE(data({{3, 3}, {}, {3}}).CheckIsConstantTarget());
    EXPECT_TRUE(data({{}, {}}).CheckIsConstantTarget());
    EXPECT_FALSE(data({{3, 3}, {4}}).CheckIsConstantTarget());
    EXPECT_FALSE(data({{3}, {}, {3, 3.5}}).CheckIsConstantTarget());
    EXPECT_TRUE(data({{3}}).categoryStats[0].HasStatistic(statcom_800::RegTargetStats::kFrequencyCount));

    RegressionData d;
    // A true argument counts one category beyond the listed values: with none listed that makes
    // one, still constant, but with {4} it makes two.
    EXPECT_TRUE(d.CheckIsConstantPredictor(true));
    d.predictorValues = {4};
    EXPECT_TRUE(d.CheckIsConstantPredictor(false));
    EXPECT_FALSE(d.CheckIsConstantPredictor(true));
    d.predictorValues = {4, 5};
    EXPECT_FALSE(d.CheckIsConstantPredictor(false));
}

// 110 identical categories: every pair has p-value 1, the earliest pair always wins, and Kass
// stops after its 100th merge with 10 categories left.
TEST(MergeAlg, KassStopsAfterHundredMerges) {
    const ClassificationData d = Data({std::vector<double>(110, 10.0), std::vector<double>(110, 10.0)});
    const tree_800::CChaidSettingsImp s = Settings(global_800::kNominal, 0, 0, 0.05);
    KassMergeAlg alg(s, 0, d);
    alg.MergeCategories(0);
    // The merges all go into category 0, which absorbs 1 to 100. Categories 101 to 109 stay
    // single, which makes 10 groups.
    std::vector<int> want(110, 0);
    for (int v = 101; v < 110; ++v) want[v] = v;
    EXPECT_EQ(alg.GetStats()->GetIndexMap(), want);
    // The remaining groups still have identical profiles, so the final test finds no difference at
    // all.
    EXPECT_EQ(alg.GetResult().statistic, 0.0);
    EXPECT_EQ(alg.GetPValue(), 1.0);
}

// A scale target: categories 0 and 1 share their mean and merge; the ordinal predictor's
// missing records (mean of category 2) join category 2; F of the two groups is that of R's
// anova(lm(y ~ g)) with y = {1, 2, 3, 1, 2, 3, 9, 10, 11, 10, 9.5, 10.5}.
TEST(MergeAlg, ScaleTarget) {
    RegressionData d;
    const std::vector<std::vector<double>> ys = {{1, 2, 3}, {1, 2, 3}, {9, 10, 11}};
    d.categoryStats.resize(3);
    // The accumulators are initialised before the first value is added; the separate one for
    // missing records is treated the same way.
    InitRegTargetStats(d.categoryStats, 0, 3, false);
    for (size_t c = 0; c < ys.size(); ++c) {
        d.predictorValues.insert(static_cast<double>(c));
        for (double y : ys[c]) d.categoryStats[c].Update(y, 1, 1);
    }
    InitRegTargetStats(d.missingStats, false);
    for (double y : {10.0, 9.5, 10.5}) d.missingStats.Update(y, 1, 1);
    tree_800::RChaidSettingsImp s;
    s.GetCoreSettings().GetTargetSettings()->SetMeasureLevel(global_800::kContinuous);
    s.GetCoreSettings().AddPredictorSettings()->SetMeasureLevel(global_800::kOrdinal);
    s.SetBonferroniFlag(false);
    KassMergeAlg alg(s, 0, d);
    alg.MergeCategories(0);
    EXPECT_EQ(alg.GetStats()->GetIndexMap(), (std::vector<int>{0, 0, 2, 2}));
    EXPECT_EQ(alg.GetResult().df1, 1);
    // Twelve records in two groups leave 12 - 2 = 10 degrees of freedom, so the missing records
    // count in the test.
    EXPECT_EQ(alg.GetResult().df2, 10);
    // anova: between sum of squares 192 on 1 df, within 6.5 on 10 df, F = 295.38462.
    EXPECT_NEAR(alg.GetResult().statistic, 192.0 / 0.65, 1e-9);
}

// The missing records resemble category 1. A nominal predictor merges them like any category;
// an ordinal one pairs only neighbouring categories and leaves the missing one to the final
// decision, which joins it to category 1 when that is more significant.
TEST(MergeAlg, MissingCategoryInPairs) {
    const ClassificationData d = Data({{90, 50, 10}, {10, 50, 90}}, {49, 51});
    const struct {
        global_800::MeasurementLevel level;
        bool mergeFlag;
        std::vector<int> map;
    } cases[] = {{global_800::kNominal, true, {0, 1, 2, 1}},
                 {global_800::kOrdinal, true, {0, 1, 2, 1}},
                 {global_800::kOrdinal, false, {0, 1, 2, kM}}};
    for (const auto& c : cases) {
        tree_800::CChaidSettingsImp s = Settings(c.level, 0, 0, 0.05);
        s.GetCoreSettings().GetPredictorSettings(0)->SetMergeFlag(c.mergeFlag);
        KassMergeAlg alg(s, 0, d);
        alg.MergeCategories(0);
        EXPECT_EQ(alg.GetStats()->GetIndexMap(), c.map) << c.level << " " << c.mergeFlag;
        // The caller owns the returned rule, so it goes straight into a unique_ptr.
        std::unique_ptr<tree_800::SplitRuleImp> rule(alg.GetCompetitor());
        ASSERT_NE(rule, nullptr);
        // A missing category that stays apart becomes a child of its own, making four; once joined
        // to category 1 it adds none.
        EXPECT_EQ(rule->GetNumChildren(), c.map.back() == kM ? 4 : 3);
    }
}

}  // namespace merge_alg_test
