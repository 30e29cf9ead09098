/*
 * Checks how the categories of a predictor are merged, split and replayed, on small made-up tables
 * whose totals can be worked out by hand. Each case builds data, initialises statistics from it,
 * merges or splits categories in place and compares the index map and the tables. The index map
 * gives, for each initial category, the category it now belongs to, with the missing category as a
 * last entry when present. The second test fills work statistics from the original data before
 * splitting, then replays the saved map on new statistics.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chaidgrow/PredictorStats.h"

namespace predictor_stats_test {

using namespace chaid_800;

const int kM = kMissingCategory;

// Classes 0-2 over predictor values 0 .. n - 1 (and the missing category when asked), with
// distinct counts per cell so that every merge shows in the totals.
ClassificationData MakeData(int n, bool missing) {
    ClassificationData d;
    for (int v = 0; v < n; ++v) {
        d.predictorValues.insert(v);
        for (int c = 0; c < 3; ++c) {
            // Class 2 at value 3 gets 1 + 3 + 20 = 24 here and 12 in the weight table.
            d.freqTable.Update(c, v, 1 + v + 10 * c);
            d.weightTable.Update(c, v, 0.5 * (1 + v + 10 * c));
        }
    }
    if (missing)
        for (int c = 0; c < 3; ++c) {
            d.freqTable.Update(c, kM, 100 + c);
            d.weightTable.Update(c, kM, 50 + c);
        }
    for (int c = 0; c < 3; ++c) d.targetValues.insert(c);
    return d;
}

ClassificationStats Stats(const ClassificationData& d) {
    ClassificationStats s;
    s.InitFromData(d);
    return s;
}

// The frequency-table cells of every current category (missing included).
std::vector<double> Cells(const ClassificationStats& s) {
    std::vector<double> cells;
    for (int v : s.GetPredictorValues(true))
        for (int c = 0; c < 3; ++c) {
            // Frequency and weight go in side by side, so two results match only when both tables
            // agree and the categories come in the same order.
            cells.push_back(s.GetFreqTable().GetCellValue(c, v));
            cells.push_back(s.GetWeightTable().GetCellValue(c, v));
        }
    return cells;
}

TEST(PredictorStats, EdgeCases) {
    const ClassificationData d4 = MakeData(4, false);
    ClassificationStats s = Stats(d4);
    EXPECT_EQ(s.GetIndexMap(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(s.GetMissingValueMap(), -1);
    // The first category is absorbed by the second, whose code survives and is returned. The other
    // codes are not renumbered.
    EXPECT_EQ(s.MergeBiggerCategory(3, 1), 1);
    EXPECT_EQ(s.GetIndexMap(), (std::vector<int>{0, 1, 2, 1}));
    EXPECT_EQ(s.GetPredictorValues(false), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(s.GetPredictorValuesFor(1), (std::vector<int>{1, 3}));
    // Column 1 now holds the totals of 1 and 3.
    EXPECT_EQ(s.GetFreqTable().GetCellValue(2, 1), (2 + 20) + (4 + 20));
    EXPECT_EQ(s.GetWeightTable().GetCellValue(0, 1), 0.5 * 2 + 0.5 * 4);
    // Summed over the classes, category 1 brings 36 and category 3 brings 42, so 78.
    EXPECT_EQ(s.GetTotalFreqWeight(1), (2 + 12 + 22) + (4 + 14 + 24));

    // The data is a temporary gone after this line, so the later checks need statistics that do
    // not refer back to it.
    ClassificationStats m = Stats(MakeData(3, true));
    EXPECT_TRUE(m.HasMissingStats());
    EXPECT_EQ(m.GetIndexMap(), (std::vector<int>{0, 1, 2, kM}));
    EXPECT_TRUE(m.CanMerge(false));  // three categories and the missing one alone
    EXPECT_EQ(m.MergeBiggerCategory(kM, 2), 2);
    EXPECT_EQ(m.GetMissingValueMap(), 2);
    EXPECT_EQ(m.GetPredictorValues(true), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m.GetPredictorValuesFor(2), (std::vector<int>{2, kM}));
    EXPECT_EQ(m.GetFreqTable().GetCellValue(1, 2), 3 + 10 + 101);

    ClassificationStats two = Stats(MakeData(2, true));
    // Two ordinary categories and a separate missing one: merging is refused for false and allowed
    // for true.
    EXPECT_FALSE(two.CanMerge(false));
    EXPECT_TRUE(two.CanMerge(true));

    // CanSplit: between 3 and 15 initial categories inclusive.
    ClassificationStats big = Stats(MakeData(16, false));
    for (int v = 1; v < 16; ++v) big.MergeBiggerCategory(v, 0);
    EXPECT_FALSE(big.CanSplit(0));  // 16
    ClassificationStats fifteen = Stats(MakeData(16, false));
    // Stopping at 14 leaves category 0 with 15 members, the upper limit, and category 15 alone.
    for (int v = 1; v < 15; ++v) fifteen.MergeBiggerCategory(v, 0);
    EXPECT_TRUE(fifteen.CanSplit(0));
    EXPECT_FALSE(fifteen.CanSplit(15));  // 1
    ClassificationStats three = Stats(MakeData(4, false));
    three.MergeBiggerCategory(1, 0);
    EXPECT_FALSE(three.CanSplit(0));  // 2
    three.MergeBiggerCategory(2, 0);
    EXPECT_TRUE(three.CanSplit(0));   // 3

    // A nominal split of {1, 4, 6} with mask 0b010 moves 4 to b and keeps 1 and 6 in a.
    ClassificationStats n = Stats(MakeData(7, false));
    n.MergeBiggerCategory(4, 1);
    n.MergeBiggerCategory(6, 1);
    std::unique_ptr<PredictorStats> work(n.EmptyClone(2));
    n.Split(1, 4, *work, 0b010);
    EXPECT_EQ(n.GetPredictorValuesFor(1), (std::vector<int>{1, 6}));
    EXPECT_EQ(n.GetPredictorValuesFor(4), (std::vector<int>{4}));
}

// Merges, a nominal and an ordinal re-split, then the saved map replayed on fresh statistics:
// the same maps and tables.
TEST(PredictorStats, RoundTripThroughApplyMerges) {
    const ClassificationData d = MakeData(7, true);
    ClassificationStats s = Stats(d);
    s.MergeBiggerCategory(3, 1);
    s.MergeBiggerCategory(5, 1);
    s.MergeBiggerCategory(6, 4);
    s.MergeBiggerCategory(kM, 0);
    // Entries 3 and 5 now point to 1, entry 6 to 4, and the last, the missing category, to 0.
    EXPECT_EQ(s.GetIndexMap(), (std::vector<int>{0, 1, 2, 1, 4, 1, 4, 0}));

    // Nominal: {1, 3, 5} into {1, 5} and {3}; member 3 (j = 1) has bit 1.
    std::unique_ptr<PredictorStats> nominal(s.EmptyClone(2));
    // Column 1 collects the members that stay in category 1, column 0 the one that moves to 3. The
    // ordinal split below is the reverse: 4 stays from column 0 and 6 moves from column 1.
    ASSERT_TRUE(nominal->PopulateFromData(d, 1, 1));
    ASSERT_TRUE(nominal->PopulateFromData(d, 5, 1));
    ASSERT_TRUE(nominal->PopulateFromData(d, 3, 0));
    s.Split(1, 3, *nominal, 0b010);
    // Ordinal: {4, 6} into {4} and {6}.
    std::unique_ptr<PredictorStats> ordinal(s.EmptyClone(2));
    ASSERT_TRUE(ordinal->PopulateFromData(d, 4, 0));
    ASSERT_TRUE(ordinal->PopulateFromData(d, 6, 1));
    s.Split(4, 6, *ordinal, 0);
    EXPECT_EQ(s.GetIndexMap(), (std::vector<int>{0, 1, 2, 3, 4, 1, 6, 0}));

    std::vector<int> saved;
    s.SaveIndexMap(saved);
    ClassificationStats fresh = Stats(d);
    ApplyMerges(saved, fresh);
    EXPECT_EQ(fresh.GetIndexMap(), saved);
    // Exact comparison works because the cells are sums of small whole numbers and halves, which
    // doubles hold without rounding.
    EXPECT_EQ(Cells(fresh), Cells(s));
    EXPECT_EQ(fresh.GetPredictorValues(true), (std::vector<int>{0, 1, 2, 3, 4, 6}));

    // The same replay for a scale target.
    RegressionData r;
    r.categoryStats.resize(4);
    for (auto& st : r.categoryStats) st.Init(10);
    r.missingStats.Init(10);
    for (int v = 0; v < 4; ++v) {
        r.predictorValues.insert(v);
        // Category v gets v + 1 records with frequencies alternating 1 and 2, so category 1 totals
        // 3 and category 3 totals 6.
        for (int k = 0; k <= v; ++k) r.categoryStats[v].Update(v + 0.5 * k, 1 + k % 2, 1.5);
    }
    r.missingStats.Update(9.0, 2, 1.0);
    RegressionStats rs;
    rs.InitFromData(r);
    EXPECT_EQ(rs.GetIndexMap(), (std::vector<int>{0, 1, 2, 3, kM}));
    rs.MergeBiggerCategory(3, 1);
    rs.MergeBiggerCategory(kM, 2);
    EXPECT_EQ(rs.GetTotalFreqWeight(1), (1 + 2) + (1 + 2 + 1 + 2));
    // Although the missing category has joined 2, asking for it still gives its own frequency of
    // 2, not the merged 4 + 2 = 6.
    EXPECT_EQ(rs.GetTotalFreqWeight(kM), 2.0);
    std::vector<int> rsaved;
    rs.SaveIndexMap(rsaved);
    RegressionStats rfresh;
    rfresh.InitFromData(r);
    ApplyMerges(rsaved, rfresh);
    EXPECT_EQ(rfresh.GetIndexMap(), rsaved);
    for (int c : {0, 1, 2}) {
        // Means can carry rounding, so they may differ by a few units in the last place.
        EXPECT_DOUBLE_EQ(rfresh.GetCategoryStats(c).GetValue(statcom_800::RegTargetStats::kMean),
                         rs.GetCategoryStats(c).GetValue(statcom_800::RegTargetStats::kMean));
        EXPECT_EQ(rfresh.GetUnweightedNumCases(c), rs.GetUnweightedNumCases(c));
    }
}

}  // namespace predictor_stats_test
