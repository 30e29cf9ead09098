/*
 * Feeds small hand-computed samples to a per-category weight counter and to a running mean and
 * variance accumulator, then compares the getters with the expected results. Both take one value
 * at a time through Update, which returns false and leaves the totals alone when it refuses the
 * input. Pool adds the totals of one accumulator to another, so data counted in parts can be
 * joined. Both treat a weight of 0 or less as 1, but refuse a missing weight.
 */
#include "statbase/stats/AkCatStats.h"
#include "statbase/stats/AkContStats.h"
#include "statbase/core/AkMV.h"

#include "AllocationCounter.h"
#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ak_cat_cont_stats_test {

using AkCommon_820::AkMV;
using ReVero_820::AkCatStats;
using ReVero_820::AkContStats;

// The tests compare results with this value through EXPECT_EQ, which can pass only because it
// equals itself; it is not a NaN.
const double kMissing = AkMV::Missing();

TEST(AkCatStats, CountsByTruncatedCode) {
    AkCatStats s;
    EXPECT_TRUE(s.Update(4.0, 2.5));
    EXPECT_EQ(s.GetCatCounts(), (std::vector<double>{0.0, 0.0, 0.0, 0.0, 2.5}));
    // The category code is also the index, so a first value of 4 needs five slots. True counts the
    // slots, false only those that hold weight.
    EXPECT_EQ(s.GetNCategories(true), 5);
    EXPECT_EQ(s.GetNCategories(false), 1);

    EXPECT_TRUE(s.Update(2.9, 1.5));  // category 2
    EXPECT_TRUE(s.Update(0.0, 0.0));  // weight 0 counts as 1
    EXPECT_TRUE(s.Update(0.5, -3.0));  // and so does a negative weight
    // Slot 0 holds 1 + 1 from the values 0.0 and 0.5, and 2.9 is truncated into slot 2.
    EXPECT_EQ(s.GetCatCounts(), (std::vector<double>{2.0, 0.0, 1.5, 0.0, 2.5}));
    EXPECT_EQ(s.GetSumCounts(), 6.0);
    EXPECT_EQ(s.GetCatCount(2), 1.5);
    EXPECT_EQ(s.GetCatCount(5), 0.0);
    EXPECT_EQ(s.GetCatCount(UINT_MAX), 0.0);
    EXPECT_EQ(s.GetNCategories(false), 3);
}

// The count vector is sized from the data value, so codes beyond what it can hold (and
// values that are not numbers) are refused rather than asking for terabytes or converting
// out of range.
TEST(AkCatStats, RefusedValues) {
    const double big = static_cast<double>(AkCatStats::kMaxCategories);
    // -0.5 is refused although truncation alone would turn it into category 0. The limit itself is
    // refused too, so codes stay below it.
    for (double v : {-0.5, -1.0, kMissing, big, 1e12, 3e9, static_cast<double>(INT_MAX) + 1.0,
                     std::numeric_limits<double>::infinity(), std::nan("")}) {
        AkCatStats s;
        EXPECT_FALSE(s.Update(v, 1.0)) << v;
        EXPECT_EQ(s.GetNCategories(true), 0) << v;
    }
    AkCatStats s;
    EXPECT_FALSE(s.Update(1.0, kMissing));
    EXPECT_EQ(s.GetNCategories(true), 0);
}

TEST(AkCatStats, PoolAndCounts) {
    AkCatStats a, b;
    a.Update(1.0, 2.0);
    b.Update(3.0, 7.0);
    b.Update(1.0, 1.0);
    // The shorter vector grows to the longer one: {0, 2} and {0, 1, 0, 7} give {0, 3, 0, 7}.
    a.Pool(b);
    EXPECT_EQ(a.GetCatCounts(), (std::vector<double>{0.0, 3.0, 0.0, 7.0}));
    AkCatStats c;
    c.Update(3.0, 7.0);
    c.Pool(AkCatStats());
    EXPECT_EQ(c.GetCatCounts(), (std::vector<double>{0.0, 0.0, 0.0, 7.0}));
    EXPECT_EQ(c.GetNCategories(false), 1);

    const std::string text = displaytest::Captured([&] { c.Display(); });
    EXPECT_EQ(text.find("\nAkCatStats"), 0u);
    EXPECT_NE(text.find("Category counts"), std::string::npos);
}

TEST(AkCatStats, UpdatesOfKnownCategoriesAllocateNothing) {
    AkCatStats s;
    // This first update sizes the vector to ten slots before counting starts, so codes 0 to 9 in
    // the loop need no growth.
    s.Update(9.0, 1.0);
    alloctest::CountAllocations allocations;
    for (int t = 0; t < 100; ++t)
        s.Update(t % 10, 1.0);
    EXPECT_EQ(allocations.Count(), 0);
    EXPECT_EQ(s.GetSumCounts(), 101.0);
}

TEST(AkContStats, UnweightedAndWeighted) {
    AkContStats s;
    EXPECT_EQ(s.GetMean(), kMissing);
    EXPECT_EQ(s.GetVariance(), kMissing);
    EXPECT_EQ(s.GetExtrema(), std::make_pair(kMissing, kMissing));
    for (double v : {2.0, 1.0, 3.0})
        EXPECT_TRUE(s.Update(v));
    EXPECT_EQ(s.GetMean(), 2.0);
    // The squared deviations 0 + 1 + 1 are divided by 3 - 1.
    EXPECT_EQ(s.GetVariance(), 1.0);
    EXPECT_EQ(s.GetExtrema(), std::make_pair(1.0, 3.0));
    EXPECT_FALSE(s.Update(kMissing));
    EXPECT_FALSE(s.Update(1.0, kMissing, 1.0));
    EXPECT_FALSE(s.Update(1.0, 1.0, kMissing));
    EXPECT_EQ(s.GetSumFreqWeights(), 3.0);

    // Frequency weight 2 and regression weight 0.5: two cases of composite weight 1.
    AkContStats w;
    EXPECT_TRUE(w.Update(4.0, 2.0, 0.5));
    EXPECT_EQ(w.GetSumFreqWeights(), 2.0);
    // The divisor is the frequency total less 1, here 2 - 1, so a single Update of frequency 2
    // already has a variance.
    EXPECT_EQ(w.GetVariance(), 0.0);
    // Composite weights 1 and 3 (frequency 1 and 3): mean (4 + 3 * 8) / 4 = 7; the squared
    // deviations weigh 1 * 9 + 3 * 1 = 12, over 5 - 1 cases.
    EXPECT_TRUE(w.Update(8.0, 3.0, 1.0));
    EXPECT_EQ(w.GetMean(), 7.0);
    EXPECT_EQ(w.GetVariance(), 12.0 / 4.0);
    // Weights of 0 or less count as 1.
    AkContStats z;
    z.Update(5.0, 0.0, -2.0);
    z.Update(7.0, -1.0, 0.0);
    EXPECT_EQ(z.GetSumFreqWeights(), 2.0);
    EXPECT_EQ(z.GetMean(), 6.0);
    EXPECT_EQ(z.GetVariance(), 2.0);

    AkContStats one;
    one.Update(3.0, 1.0, 1.0);
    // With a frequency total of 1 the divisor would be 0, so the variance is reported as missing.
    EXPECT_EQ(one.GetVariance(), kMissing);
}

TEST(AkContStats, PoolEqualsOnePass) {
    const double values[] = {3.5, -1.0, 7.25, 2.0, 9.5, 0.25, 4.0};
    const double freq[] = {1.0, 2.0, 1.0, 3.0, 1.0, 2.0, 1.0};
    const double regr[] = {1.0, 0.5, 2.0, 1.0, 1.5, 1.0, 0.25};
    AkContStats whole, a, b;
    // The first three values go to one part and the other four to the second, so the pooled parts
    // have different sizes and means.
    for (int t = 0; t < 7; ++t) {
        whole.Update(values[t], freq[t], regr[t]);
        (t < 3 ? a : b).Update(values[t], freq[t], regr[t]);
    }
    a.Pool(b);
    EXPECT_DOUBLE_EQ(a.GetMean(), whole.GetMean());
    // Pooling adds in another order than one pass does, so rounding may differ; the pools with an
    // empty operand below must match exactly.
    EXPECT_NEAR(a.GetVariance(), whole.GetVariance(), 1e-13);
    EXPECT_EQ(a.GetExtrema(), std::make_pair(-1.0, 9.5));
    EXPECT_EQ(a.GetSumFreqWeights(), 11.0);

    // Empty into filled changes nothing; filled into empty copies.
    AkContStats copy = whole;
    copy.Pool(AkContStats());
    EXPECT_EQ(copy.GetMean(), whole.GetMean());
    EXPECT_EQ(copy.GetVariance(), whole.GetVariance());
    AkContStats empty;
    empty.Pool(whole);
    EXPECT_EQ(empty.GetMean(), whole.GetMean());
    EXPECT_EQ(empty.GetVariance(), whole.GetVariance());
    EXPECT_EQ(empty.GetExtrema(), whole.GetExtrema());

    const std::string text = displaytest::Captured([&] { whole.Display(); });
    for (const char* label : {"\nAkContStats", "Min & max", "Sum of freq. wgts, composite wgts", "Mean", "SSQ"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
}

}  // namespace ak_cat_cont_stats_test
