#include "statbase/core/AkMV.h"
#include "statbase/stats/GainsChart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace gains_chart_test {

using AkCommon_820::AkMV;
using ReVero_820::ClassDataInfo;
using ReVero_820::ClassGainsChart;
using ReVero_820::LiftInfo;
using ReVero_820::RegDataInfo;
using ReVero_820::RegGainsChart;

const double kMissing = AkMV::Missing();

// Records with the distinct scores 0 .. n - 1 in shuffled order, target = score mod 7.
std::vector<RegDataInfo> Shuffled(int n, double weight) {
    std::vector<RegDataInfo> r;
    for (int k = 0; k < n; ++k)
        r.push_back({static_cast<double>(k), static_cast<double>(k % 7), weight});
    std::shuffle(r.begin(), r.end(), std::mt19937(12345));
    return r;
}

// The sizes of the segments, from the cumulative counts of weight-1 records.
std::vector<int> Sizes(const std::vector<LiftInfo>& g) {
    std::vector<int> s;
    int previous = 0;
    for (const LiftInfo& l : g) {
        s.push_back(l.cumulativeCount - previous);
        previous = l.cumulativeCount;
    }
    return s;
}

// N = 1000 with 20 segments: a top segment of 11 records (N x 0.01 = 10 > 0.5), 19 segments
// of 50 starting at records 11, 61, ..., 911, and the last from record 961 to the end.
TEST(RegGainsChart, LayoutOfAThousandRecords) {
    std::vector<RegDataInfo> records = Shuffled(1000, 1.0);
    const std::vector<LiftInfo> g = RegGainsChart().CalculateGains(records);
    ASSERT_EQ(g.size(), 21u);
    std::vector<int> sizes(1, 11);
    sizes.insert(sizes.end(), 19, 50);
    sizes.push_back(39);
    EXPECT_EQ(Sizes(g), sizes);
    EXPECT_EQ(g.back().cumulativeCount, 1000);

    // After sorting, record p holds the score 999 - p. Segment [b, e) then has lowest score
    // 999 - (e - 1), mean score 999 - (b + e - 1) / 2 and response sum of (999 - p) mod 7.
    int b = 0;
    for (std::size_t s = 0; s < g.size(); ++s) {
        const int e = b + sizes[s];
        double response = 0.0;
        for (int p = b; p < e; ++p)
            response += (999 - p) % 7;
        EXPECT_EQ(g[s].lowestScore, 999.0 - (e - 1)) << s;
        EXPECT_DOUBLE_EQ(g[s].meanScore, 999.0 - (b + e - 1) / 2.0) << s;
        EXPECT_EQ(g[s].response, response) << s;
        b = e;
    }
    // The caller's vector is sorted, highest score first.
    for (int p = 0; p < 1000; ++p)
        ASSERT_EQ(records[p].score, 999.0 - p);
}

TEST(RegGainsChart, SegmentCounts) {
    struct Case {
        int n;
        std::vector<int> sizes;
    };
    std::vector<int> s51(1, 1);
    s51.insert(s51.end(), 19, 2);
    s51.push_back(12);
    const Case cases[] = {
        {40, std::vector<int>(20, 2)},  // P = 0.4: no top segment
        {51, s51},                      // P = 0.51: a top segment of one record
        {7, std::vector<int>(7, 1)},    // fewer records than segments
        {1, {1}},
        {20, std::vector<int>(20, 1)},
    };
    for (const Case& c : cases) {
        std::vector<RegDataInfo> r = Shuffled(c.n, 1.0);
        EXPECT_EQ(Sizes(RegGainsChart().CalculateGains(r)), c.sizes) << c.n;
    }
    std::vector<RegDataInfo> none;
    EXPECT_TRUE(RegGainsChart().CalculateGains(none).empty());
}

TEST(RegGainsChart, WeightsAreTruncatedForCounts) {
    RegGainsChart chart;
    chart.SetCountOfSegment(2);
    std::vector<RegDataInfo> r = {{1.0, 10.0, 2.7}, {4.0, 1.0, 1.2}, {3.0, 2.0, 3.9}, {2.0, 5.0, 1.0}};
    const std::vector<LiftInfo> g = chart.CalculateGains(r);
    ASSERT_EQ(g.size(), 2u);
    // Segment 0: scores 4 and 3, weights 1.2 and 3.9, counted as 1 and 3.
    EXPECT_EQ(g[0].cumulativeCount, 4);
    EXPECT_DOUBLE_EQ(g[0].response, 1.0 * 1.2 + 2.0 * 3.9);
    EXPECT_EQ(g[0].lowestScore, 3.0);
    EXPECT_DOUBLE_EQ(g[0].meanScore, (4.0 * 1.2 + 3.0 * 3.9) / 4.0);
    // Segment 1: scores 2 and 1, weights 1 and 2.7, counted as 1 and 2.
    EXPECT_EQ(g[1].cumulativeCount, 7);
    EXPECT_DOUBLE_EQ(g[1].response, 5.0 + 10.0 * 2.7);
    EXPECT_EQ(g[1].lowestScore, 1.0);
    EXPECT_DOUBLE_EQ(g[1].meanScore, (2.0 + 2.7) / 3.0);

    // A segment whose truncated weights sum to 0 has no mean score.
    RegGainsChart one;
    one.SetCountOfSegment(1);
    std::vector<RegDataInfo> light = {{1.0, 1.0, 0.5}};
    const std::vector<LiftInfo> l = one.CalculateGains(light);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].cumulativeCount, 0);
    EXPECT_EQ(l[0].meanScore, kMissing);
}

TEST(RegGainsChart, SegmentCountSetting) {
    RegGainsChart chart;
    EXPECT_EQ(chart.GetCountOfSegment(), 20);
    chart.SetCountOfSegment(0);
    chart.SetCountOfSegment(-3);
    EXPECT_EQ(chart.GetCountOfSegment(), 20);
    chart.SetCountOfSegment(4);
    std::vector<RegDataInfo> r = Shuffled(10, 1.0);
    EXPECT_EQ(Sizes(chart.CalculateGains(r)), (std::vector<int>{2, 2, 2, 4}));
}

// A top segment larger than what is left leaves the last segments empty: their scores are
// the missing value, their counts add nothing.
TEST(RegGainsChart, EmptySegmentsAtTheEnd) {
    RegGainsChart chart;
    chart.SetCountOfSegment(149);
    std::vector<RegDataInfo> r = Shuffled(150, 1.0);
    const std::vector<LiftInfo> g = chart.CalculateGains(r);
    ASSERT_EQ(g.size(), 150u);  // top segment of 2, then 149 of one record
    EXPECT_EQ(g[0].cumulativeCount, 2);
    EXPECT_EQ(g[148].cumulativeCount, 150);
    EXPECT_EQ(g[149].cumulativeCount, 150);
    EXPECT_EQ(g[149].response, 0.0);
    EXPECT_EQ(g[149].lowestScore, kMissing);
    EXPECT_EQ(g[149].meanScore, kMissing);
}

// NaN scores would break the sort's ordering; they go last.
TEST(RegGainsChart, NaNScoresSortLast) {
    std::vector<RegDataInfo> r;
    for (int k = 0; k < 100; ++k)
        r.push_back({k % 3 == 0 ? std::nan("") : static_cast<double>(k), 1.0, 1.0});
    RegGainsChart().CalculateGains(r);
    for (int p = 0; p < 66; ++p)
        ASSERT_FALSE(std::isnan(r[p].score)) << p;
    for (int p = 66; p < 100; ++p)
        ASSERT_TRUE(std::isnan(r[p].score)) << p;
    EXPECT_TRUE(std::is_sorted(r.begin(), r.begin() + 66,
                               [](const RegDataInfo& a, const RegDataInfo& b) { return a.score > b.score; }));
}

TEST(ClassGainsChart, HitsAndMissingProbabilities) {
    ClassGainsChart chart;
    chart.SetCountOfSegment(2);
    std::vector<std::vector<ClassDataInfo>> cats(3);
    // Category 0: ascending order in, descending out; hits counted by truncated weight.
    cats[0] = {{0.1, false, 1.0}, {0.4, true, 2.5}, {0.7, true, 1.0}, {0.9, false, 3.0}};
    // Category 2: a missing probability in the second segment.
    cats[2] = {{0.8, true, 1.0}, {0.6, false, 1.0}, {kMissing, true, 2.0}, {0.3, true, 1.0}};
    const std::vector<std::vector<LiftInfo>> g = chart.CalculateGains(cats);
    ASSERT_EQ(g.size(), 3u);

    ASSERT_EQ(g[0].size(), 2u);
    EXPECT_EQ(cats[0][0].score, 0.9);
    EXPECT_EQ(cats[0][3].score, 0.1);
    EXPECT_EQ(g[0][0].cumulativeCount, 4);
    EXPECT_EQ(g[0][0].response, 1.0);
    EXPECT_EQ(g[0][0].lowestScore, 0.7);
    EXPECT_DOUBLE_EQ(g[0][0].meanScore, (0.9 * 3.0 + 0.7) / 4.0);
    EXPECT_EQ(g[0][1].cumulativeCount, 7);
    EXPECT_EQ(g[0][1].response, 2.0);
    EXPECT_EQ(g[0][1].lowestScore, 0.1);

    EXPECT_TRUE(g[1].empty());

    ASSERT_EQ(g[2].size(), 2u);
    EXPECT_EQ(g[2][0].lowestScore, 0.6);
    EXPECT_EQ(g[2][1].cumulativeCount, 5);
    EXPECT_EQ(g[2][1].response, 3.0);
    EXPECT_EQ(g[2][1].lowestScore, kMissing);
    EXPECT_EQ(g[2][1].meanScore, kMissing);

    std::vector<std::vector<ClassDataInfo>> none;
    EXPECT_TRUE(chart.CalculateGains(none).empty());
}

}  // namespace gains_chart_test
