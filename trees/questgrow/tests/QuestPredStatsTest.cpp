/*
 * The tests check the ANOVA F statistics of an ordinal predictor and the chi-square table of a
 * nominal one, both built up record by record. A stats object holds the accumulated state, and a
 * Volatile view constructed on its address writes into it and computes results from it, so a test
 * can read the stats after the view has done its updates. Merging partial statistics and counting
 * a whole column by code are held to the same results as plain record-by-record updates. Expected
 * values come from small hand calculations or from a reference loop run over the same records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "questgrow/QuestPredStats.h"
#include "treecommon/SystemMissing.h"

namespace quest_pred_stats_test {

using namespace quest_800;

// One record: target is the class code held as a double, x the predictor value and w the frequency
// weight.
struct Rec {
    double target;
    double x;
    double w;
};

// Feeds the records into the caller's stats, which keep the accumulated state after the view is
// gone; the merge test relies on this and ignores the returned F.
double AnovaF(const std::vector<Rec>& recs, QuestOrdinalPredStats& stats) {
    VolatileOrdStats view(&stats);
    for (const Rec& r : recs) view.UpdateANOVAFStats(r.target, r.x, r.w, false);
    return view.GetANOVAFstatistic();
}

TEST(QuestOrdStats, AnovaFCases) {
    struct Case {
        std::vector<Rec> recs;
        // NaN and infinity here only select the check in the loop below; a NaN entry means the
        // statistic must equal the system-missing value, not NaN.
        double f;  // NaN: system-missing; inf: infinity
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    // First case: means 2 and 6, grand mean 3.6, between 3 * 1.6^2 + 2 * 2.4^2 = 19.2 on 1 degree
    // of freedom, within 4 / 3, so F = 14.4. The third case has no spread within classes but
    // different means, hence infinity; in the fourth both sums are zero, hence system-missing.
    const std::vector<Case> cases = {
        {{{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {1, 5, 1}, {1, 7, 1}}, 14.4},
        // Frequency weights count as repeated records.
        {{{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {1, 5, 2}, {1, 7, 2}}, 0.0},
        {{{0, 1, 2}, {1, 5, 3}}, inf},
        {{{0, 4, 1}, {0, 4, 1}, {1, 4, 1}}, nan},
        {{{1, 1, 1}, {1, 2, 1}}, nan},  // one class
        {{{0, 1, 1}, {1, 2, 1}}, nan},  // N - G = 0
    };
    // The weighted second case by hand: means 2 and 6, N = 7, grand 30/7.
    const double grand = 30.0 / 7.0;
    const double between = 3 * (2 - grand) * (2 - grand) + 4 * (6 - grand) * (6 - grand);
    // Within sums of squares are 2 for class 0 and 2 * (1 + 1) = 4 for class 1, over N - G = 7 - 2
    // = 5. N is the sum of the weights, not the five records.
    const double within = (2.0 + 4.0) / 5.0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        QuestOrdinalPredStats stats;
        const double f = AnovaF(cases[i].recs, stats);
        // The 0.0 stored for the second case is never compared; the hand-computed ratio replaces
        // it.
        const double want = i == 1 ? between / within : cases[i].f;
        if (std::isnan(want))
            EXPECT_EQ(f, systemMissingValue()) << i;
        else if (std::isinf(want))
            EXPECT_TRUE(std::isinf(f) && f > 0) << i;
        else
            EXPECT_NEAR(f, want, 1e-12 * want) << i;
    }
}

TEST(QuestOrdStats, DegreesOfFreedomAndRange) {
    QuestOrdinalPredStats stats;
    VolatileOrdStats view(&stats);
    // Class 1 is skipped on purpose: the size is 3 because the highest code is 2, yet only two
    // classes hold weight, giving 2 - 1 = 1 and 5 - 2 = 3 degrees of freedom. With only negative
    // values, a maximum that started at 0 would be caught.
    const std::vector<Rec> recs = {{0, -5, 1}, {0, -3, 1}, {2, -4, 1}, {2, -9, 2}};
    for (const Rec& r : recs) view.UpdateANOVAFStats(r.target, r.x, r.w, true);
    EXPECT_EQ(stats.GetSize(), 3u);
    EXPECT_EQ(view.GetFirstDegreeOfFreedom(), 1.0);
    EXPECT_EQ(view.GetSecondDegreeOfFreedom(), 3.0);
    EXPECT_EQ(stats.fMaximum, -3.0);
    EXPECT_EQ(stats.fMinimum, -9.0);
    EXPECT_EQ(stats.fPredictorValues.size(), 4u);
}

TEST(QuestOrdStats, InvalidTargetAllocatesNothing) {
    QuestOrdinalPredStats stats;
    VolatileOrdStats view(&stats);
    // Negative, fractional, too large and NaN targets must be refused before any array grows. The
    // valid class 3 afterwards gives size 4, one slot for each code from 0 to 3.
    for (double t : {-1.0, 1.5, 70000.0, std::nan("")}) view.UpdateANOVAFStats(t, 1.0, 1.0, true);
    EXPECT_EQ(stats.GetSize(), 0u);
    EXPECT_TRUE(stats.fTargetValues.empty());
    view.UpdateLevineFStats(-1.0, 1.0, 1.0);
    view.UpdateANOVAFStats(3.0, 1.0, 1.0, true);
    EXPECT_EQ(stats.GetSize(), 4u);
}

TEST(QuestOrdStats, MergeMatchesPooledUpdates) {
    // Class 0 is in both parts, class 1 only in a and class 2 only in b, so the merge must
    // combine, keep and grow. For class 0, weights 3 and 1 with means 5/3 and 4 pool to weight 4
    // and mean 2.25.
    const std::vector<Rec> a = {{0, 1, 1}, {0, 2, 2}, {1, 5, 1}};
    const std::vector<Rec> b = {{0, 4, 1}, {2, 8, 3}, {2, 6, 1}};
    QuestOrdinalPredStats sa, sb, all;
    AnovaF(a, sa);
    AnovaF(b, sb);
    std::vector<Rec> both = a;
    both.insert(both.end(), b.begin(), b.end());
    AnovaF(both, all);
    sa.Merge(sb);
    ASSERT_EQ(sa.GetSize(), all.GetSize());
    for (std::size_t k = 0; k < all.GetSize(); ++k) {
        EXPECT_DOUBLE_EQ(sa.fWeights[k], all.fWeights[k]);
        EXPECT_DOUBLE_EQ(sa.fMeans[k], all.fMeans[k]);
        EXPECT_DOUBLE_EQ(sa.fSquares[k], all.fSquares[k]);
    }
    // Class 1 absent from b keeps its values.
    EXPECT_EQ(sa.fMeans[1], 5.0);
}

TEST(QuestOrdStats, MergeLeavesZeroWeightClass) {
    QuestOrdinalPredStats sa, sb;
    // Resize takes the highest class code, not a count, since index 1 is written next. Both
    // weights are 0, so a weighted mean would divide 0 by 0; the merge must leave the mean of 3
    // alone.
    sa.Resize(1);
    sa.fMeans[1] = 3.0;
    sb.Resize(1);
    sb.fMeans[1] = 7.0;
    sa.Merge(sb);
    EXPECT_EQ(sa.fMeans[1], 3.0);
    EXPECT_EQ(sa.fWeights[1], 0.0);
}

TEST(QuestNomStats, ChiSquareAndRefusal) {
    QuestNominalPredStats stats;
    VolatileNomStats view(&stats);
    // 2 x 2 table (10, 20; 30, 40).
    ASSERT_TRUE(view.Update(0, 0, 10));
    ASSERT_TRUE(view.Update(0, 1, 20));
    ASSERT_TRUE(view.Update(1, 0, 30));
    ASSERT_TRUE(view.Update(1, 1, 40));
    // Hand computation: N = 100, expected 12, 18, 28, 42.
    const double want = 4.0 / 12 + 4.0 / 18 + 4.0 / 28 + 4.0 / 42;
    EXPECT_NEAR(view.GetChiSquared(), want, 1e-14);
    EXPECT_EQ(view.GetDegreeOfFreedom(), 1.0);

    // A single predictor category leaves nothing to compare, so both the statistic and the degrees
    // of freedom are 0 rather than an error.
    QuestNominalPredStats one;
    VolatileNomStats single(&one);
    single.Update(0, 4, 2);
    single.Update(1, 4, 3);
    EXPECT_EQ(single.GetChiSquared(), 0.0);
    EXPECT_EQ(single.GetDegreeOfFreedom(), 0.0);

    // The limit is on distinct predictor values: 127 are accepted, and the refused 128th must
    // leave no count in the table.
    QuestNominalPredStats many;
    VolatileNomStats big(&many);
    for (int v = 0; v < 127; ++v) EXPECT_TRUE(big.Update(0, v, 1)) << v;
    EXPECT_FALSE(big.Update(0, 127, 1));
    EXPECT_EQ(many.fTable.GetCellValue(0, 127), 0.0);
}

// The nodes' nominal tables counted by code from a column equal VolatileNomStats::Update record
// by record: sets (with the sign of a first -0), the table's codes and cells, the refusal once a
// set passes 127 values (a node of 140 categories), missing values, weights, the last result; a
// node with a fractional category or a target that is no class goes record by record.
TEST(QuestNomStats, CountedByCodeAsRecordByRecord) {
    constexpr double kMissingCode = -1.0;
    std::mt19937 rng(160);
    for (int round = 0; round < 10; ++round) {
        constexpr std::size_t kNodes = 5;  // node 3 not included; node 4 has a fractional category
        std::vector<std::uint32_t> slots;
        std::vector<double> targets, x, weights;
        const int n = 400 + 100 * round;
        for (int i = 0; i < n; ++i) {
            // Slot 99 lies beyond the nodes, so about one record in seven belongs to none and must
            // be ignored.
            const std::uint32_t s = rng() % 7 == 0 ? 99u : static_cast<std::uint32_t>(rng() % kNodes);
            const int categories = s == 1 ? 140 : 6;
            double v = static_cast<double>(rng() % categories);
            if (v == 0 && rng() % 2 == 0) v = -0.0;
            if (rng() % 9 == 0) v = kMissingCode;
            slots.push_back(s);
            targets.push_back(static_cast<double>(rng() % 4));
            x.push_back(v);
            weights.push_back(1.0 + static_cast<double>(rng() % 3));
            // Placed mid-stream so that ordinary records come both before and after. All 140 codes
            // are added whatever was drawn, so node 1 is certain to pass the limit, and which
            // codes are refused depends on the order of arrival.
            if (i == n / 2) {
                // Node 1 sees all of its 140 categories here; node 4 one that is not whole.
                for (int c = 139; c >= 0; --c) {
                    slots.push_back(1);
                    targets.push_back(static_cast<double>(c % 4));
                    x.push_back(static_cast<double>(c));
                    weights.push_back(1);
                }
                slots.push_back(4);
                targets.push_back(0);
                x.push_back(2.5);
                weights.push_back(1);
            }
        }
        // The last record of node 0 is missing: its last result is false.
        slots.push_back(0);
        targets.push_back(1);
        x.push_back(kMissingCode);
        weights.push_back(1);
        const std::vector<double> missing(kNodes, kMissingCode);
        const std::vector<char> included = {1, 1, 1, 0, 1};
        std::vector<char> byRecord;
        std::vector<quest_800::NominalCounts> counts;
        ASSERT_TRUE(quest_800::CountNominalColumn(slots.data(), targets.data(), x.data(), weights.data(), slots.size(),
                                                  missing, included, byRecord, counts));
        EXPECT_EQ(byRecord, (std::vector<char>{0, 0, 0, 0, 1}));
        // Only nodes 0 to 2 are compared: node 3 is not included and node 4 is left to
        // record-by-record updating.
        for (std::size_t s = 0; s < 3; ++s) {
            quest_800::QuestNominalPredStats expected;
            quest_800::VolatileNomStats update(&expected);
            bool tooMany = false, anyMissing = false, last = false;
            for (std::size_t i = 0; i < slots.size(); ++i) {
                if (slots[i] != s) continue;
                // A missing value never reaches Update but still resets the last result, while
                // tooMany stays set once any update has been refused.
                if (x[i] == kMissingCode) {
                    anyMissing = true;
                    last = false;
                    continue;
                }
                last = update.Update(targets[i], x[i], weights[i]);
                tooMany = tooMany || !last;
            }
            quest_800::QuestNominalPredStats got;
            quest_800::ApplyNominalCounts(got, counts[s]);
            EXPECT_EQ(counts[s].tooMany, tooMany) << s;
            EXPECT_EQ(counts[s].missing, anyMissing) << s;
            EXPECT_EQ(counts[s].last, last) << s;
            EXPECT_EQ(got.fTargetValues, expected.fTargetValues) << s;
            ASSERT_EQ(got.fPredictorValues.size(), expected.fPredictorValues.size()) << s;
            // The sets compare equal for -0 and +0, so the sign of the smallest value needs its
            // own check.
            EXPECT_EQ(std::signbit(*got.fPredictorValues.begin()), std::signbit(*expected.fPredictorValues.begin())) << s;
            EXPECT_EQ(got.fTable.GetPredictorValues(), expected.fTable.GetPredictorValues()) << s;
            EXPECT_EQ(got.fTable.GetDependentValues(nullptr), expected.fTable.GetDependentValues(nullptr)) << s;
            // The range covers all 140 codes, so a refused category that was counted anyway would
            // show up as a differing cell.
            for (int t = 0; t < 4; ++t)
                for (int v = 0; v < 140; ++v)
                    EXPECT_EQ(got.fTable.GetCellValue(t, v), expected.fTable.GetCellValue(t, v)) << s << " " << t << " " << v;
        }
        // These confirm that the data really reached the refusal and the trailing missing value,
        // which agreement between the two methods alone would not prove.
        EXPECT_TRUE(counts[1].tooMany);
        EXPECT_FALSE(counts[0].last);
    }
}

}  // namespace quest_pred_stats_test
