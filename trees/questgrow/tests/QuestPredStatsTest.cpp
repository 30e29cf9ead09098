#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "questgrow/QuestPredStats.h"
#include "treecommon/SystemMissing.h"

namespace quest_pred_stats_test {

using namespace quest_800;

struct Rec {
    double target;
    double x;
    double w;
};

double AnovaF(const std::vector<Rec>& recs, QuestOrdinalPredStats& stats) {
    VolatileOrdStats view(&stats);
    for (const Rec& r : recs) view.UpdateANOVAFStats(r.target, r.x, r.w, false);
    return view.GetANOVAFstatistic();
}

TEST(QuestOrdStats, AnovaFCases) {
    struct Case {
        std::vector<Rec> recs;
        double f;  // NaN: system-missing; inf: infinity
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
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
    const double within = (2.0 + 4.0) / 5.0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        QuestOrdinalPredStats stats;
        const double f = AnovaF(cases[i].recs, stats);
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
    for (double t : {-1.0, 1.5, 70000.0, std::nan("")}) view.UpdateANOVAFStats(t, 1.0, 1.0, true);
    EXPECT_EQ(stats.GetSize(), 0u);
    EXPECT_TRUE(stats.fTargetValues.empty());
    view.UpdateLevineFStats(-1.0, 1.0, 1.0);
    view.UpdateANOVAFStats(3.0, 1.0, 1.0, true);
    EXPECT_EQ(stats.GetSize(), 4u);
}

TEST(QuestOrdStats, MergeMatchesPooledUpdates) {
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

    QuestNominalPredStats one;
    VolatileNomStats single(&one);
    single.Update(0, 4, 2);
    single.Update(1, 4, 3);
    EXPECT_EQ(single.GetChiSquared(), 0.0);
    EXPECT_EQ(single.GetDegreeOfFreedom(), 0.0);

    QuestNominalPredStats many;
    VolatileNomStats big(&many);
    for (int v = 0; v < 127; ++v) EXPECT_TRUE(big.Update(0, v, 1)) << v;
    EXPECT_FALSE(big.Update(0, 127, 1));
    EXPECT_EQ(many.fTable.GetCellValue(0, 127), 0.0);
}

}  // namespace quest_pred_stats_test
