/*
 * Checks two growing containers and the class counts of a tree's root, kept by class, by predictor
 * and by predictor pair. Core builds the settings, Init takes them, and Feed then passes one
 * record at a time to Update; the counts can be read between records as well as at the end. A
 * record holds the class code, the predictor values, then a frequency and a case weight if their
 * flags are on, so each fed vector must match the settings. Expected values are worked by hand,
 * read from golden lines or recounted from the records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TaggedGoldenLines.h"
#include "cartgrow/RootCounts.h"
#include "cartgrow/TMatrix.h"

namespace root_counts_test {

using namespace cart_800;

constexpr double kMiss = -1.0;

// The flags fix the length of a record: Core(3, true, false) calls for 1 class code + 3 predictors
// + 1 frequency = 5 values, and a case weight would make it 6.
tree_800::CoreSettings Core(int n, bool freq, bool cas) {
    tree_800::CoreSettings core;
    for (int i = 0; i < n; ++i) core.AddPredictorSettings()->SetMissingValueCode(kMiss);
    core.SetFreqWeightFlag(freq);
    core.SetCaseWeightFlag(cas);
    return core;
}

// Takes its own copy, so a braced list can be passed and the storage under the record lives until
// Update returns.
void Feed(RootCounts& rc, std::vector<double> values) {
    AkTree_800::TRecord<double> r(values.data(), values.size(), false);
    rc.Update(r);
}

TEST(TMatrix, GrowKeepsCellsInNewRowLength) {
    TMatrix<double> m;
    ASSERT_TRUE(m.AddAtGrow(1, 2, 5.0));
    EXPECT_EQ(m.GetRowCapacity(), 2);
    EXPECT_EQ(m.GetColCapacity(), 3);
    // The middle arguments ask for spare room: at least 3 + 1 + 1 = 5 rows and 4 + 2 + 1 = 7
    // columns. The used size leaves the spare out and stays 4 by 5.
    ASSERT_TRUE(m.AddAtGrow(3, 4, 1, 2, 7.0));
    EXPECT_GE(m.GetRowCapacity(), 5);
    EXPECT_GE(m.GetColCapacity(), 7);
    // In row-by-row storage wider rows shift a cell: (1, 2) is element 1 * 3 + 2 = 5 with rows of
    // 3 but 1 * 7 + 2 = 9 with rows of 7, so growth must move old values.
    EXPECT_EQ(m.Get(1, 2), 5.0);
    EXPECT_EQ(m.Get(3, 4), 7.0);
    EXPECT_EQ(m.Get(0, 0), 0.0);
    EXPECT_EQ(m.GetUsedRows(), 4);
    EXPECT_EQ(m.GetUsedCols(), 5);
    EXPECT_FALSE(m.Init(-1, 2));
    EXPECT_EQ(m.Get(3, 4), 7.0);  // a refused Init changes nothing
}

TEST(TArray, SetAtGrowSetsAndCounts) {
    statcom_800::TArray<int> a;
    ASSERT_TRUE(a.SetAtGrow(4, 9));
    EXPECT_EQ(a.GetCount(), 5);
    EXPECT_EQ(a.Get(4), 9);
    EXPECT_EQ(a.Get(2), 0);
    // A second call replaces the value: 3, not 9 + 3 = 12.
    a.SetAtGrow(4, 3);
    EXPECT_EQ(a.Get(4), 3);
    EXPECT_FALSE(a.SetAtGrow(-1, 1));
}

TEST(RootCounts, PairRowsInOrder) {
    // (0,1), (0,2), ..., (0,n-1), (1,2), ... take rows 0, 1, 2, ...
    const int n = 5;
    int expected = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) EXPECT_EQ(RootCounts::PairRow(i, j, n), expected++) << i << "," << j;
    }
}

TEST(RootCounts, ClassCodesZeroAndThreeGiveFourClasses) {
    RootCounts rc;
    rc.Init(Core(1, false, false));
    EXPECT_EQ(rc.GetNumClasses(), 0);
    Feed(rc, {0, 1.0});
    Feed(rc, {3, 2.0});
    // The class count is the highest code plus one, 3 + 1 = 4, so codes 1 and 2 get zero entries;
    // the valid classes are the two that received records.
    EXPECT_EQ(rc.GetNumClasses(), 4);
    EXPECT_EQ(rc.GetNumValidClasses(), 2);
    const double* fw = rc.GetFWCounts();
    EXPECT_EQ(fw[0], 1);
    EXPECT_EQ(fw[1], 0);
    EXPECT_EQ(fw[2], 0);
    EXPECT_EQ(fw[3], 1);
}

TEST(RootCounts, WithoutCaseWeightTotalsAreFrequencies) {
    RootCounts rc;
    rc.Init(Core(3, true, false));
    Feed(rc, {1, 1.0, kMiss, 2.0, 3.0});  // frequency 3
    Feed(rc, {0, kMiss, kMiss, kMiss, 2.0});  // every predictor missing
    // This compares addresses, not contents: without a case weight both getters must return the
    // same array.
    EXPECT_EQ(rc.GetTWCounts(), rc.GetFWCounts());
    EXPECT_EQ(rc.GetTWCounts()[1], 3);
    EXPECT_EQ(rc.GetTWCounts()[0], 2);
    EXPECT_EQ(rc.GetPredTWCounts(0)[1], 3);
    EXPECT_EQ(rc.GetPredTWCounts(0)[0], 0);  // the all-missing record counts only by class
    EXPECT_EQ(rc.GetPredTWCounts(1)[1], 0);
    EXPECT_EQ(rc.GetPairTWCounts(2, 0), rc.GetPairTWCounts(0, 2));
    EXPECT_EQ(rc.GetPairTWCounts(2, 0)[1], 3);
    EXPECT_EQ(rc.GetPairTWCounts(0, 1)[1], 0);
    EXPECT_EQ(rc.GetPairTWCounts(1, 1), nullptr);
}

// NaN equals nothing, itself included, so neither comparison with a missing code finds a match and
// both predictors count as present. The case weight 0.5 goes into the weighted counts, while the
// frequency count gets 1.
TEST(RootCounts, NaNIsPresentAgainstANumericCodeAndANaNCodeNeverMatches) {
    tree_800::CoreSettings core = Core(2, false, true);
    core.GetPredictorSettings(1)->SetMissingValueCode(std::nan(""));
    RootCounts rc;
    rc.Init(core);
    Feed(rc, {0, std::nan(""), std::nan(""), 0.5});
    EXPECT_EQ(rc.GetPredTWCounts(0)[0], 0.5);
    EXPECT_EQ(rc.GetPredTWCounts(1)[0], 0.5);
    EXPECT_EQ(rc.GetPairTWCounts(0, 1)[0], 0.5);
    EXPECT_EQ(rc.GetFWCounts()[0], 1);
}

TEST(RootCounts, WeightedCountsEqualRSums) {
    // Frequency and case weights, missing values: every class, predictor and pair count equals
    // R's tapply sum over the same records.
    RootCounts rc;
    rc.Init(Core(3, true, true));
    const auto records = GoldenLines("cart_measures_r.txt", "rec");
    ASSERT_EQ(records.size(), 40u);
    for (const auto& r : records) Feed(rc, r);
    ASSERT_EQ(rc.GetNumClasses(), 3);
    for (const auto& g : GoldenLines("cart_measures_r.txt", "fw")) EXPECT_EQ(rc.GetFWCounts()[int(g[0])], g[1]);
    for (const auto& g : GoldenLines("cart_measures_r.txt", "tw")) EXPECT_EQ(rc.GetTWCounts()[int(g[0])], g[1]);
    for (const auto& g : GoldenLines("cart_measures_r.txt", "ptw")) {
        EXPECT_EQ(rc.GetPredTWCounts(int(g[0]))[int(g[1])], g[2]) << g[0] << " " << g[1];
    }
    const auto pairs = GoldenLines("cart_measures_r.txt", "pair");
    // Three predictors give 3 pairs, times 3 classes makes 9 lines.
    ASSERT_EQ(pairs.size(), 9u);
    for (const auto& g : pairs) {
        // The pair is asked for in the opposite order to the golden line, so this also relies on
        // both orders giving the same counts.
        EXPECT_EQ(rc.GetPairTWCounts(int(g[1]), int(g[0]))[int(g[2])], g[3]) << g[0] << " " << g[1];
    }
    // Without the case weight the same records give the frequency sums.
    RootCounts freq;
    freq.Init(Core(3, true, false));
    for (auto r : records) {
        // The case weight is the last value and these settings have none, so it is dropped from
        // the loop's own copy of the record.
        r.pop_back();
        Feed(freq, r);
    }
    for (const auto& g : GoldenLines("cart_measures_r.txt", "pfw")) {
        EXPECT_EQ(freq.GetPredTWCounts(int(g[0]))[int(g[1])], g[2]);
    }
}

TEST(RootCounts, UnweightedPairCountsMatchACountOverTheRecords) {
    // Records with every predictor present and records with some missing, in turns, a read of
    // the pairs between them, and a higher class arriving after complete records were counted:
    // every pair's count by class equals a count over the records, and a count without pairs
    // stays zero.
    const int n = 4;
    const std::vector<std::vector<double>> records = {
        {0, 1, 2, 3, 4},    {1, 1, kMiss, 3, 4}, {1, 5, 6, 7, 8},    {0, kMiss, kMiss, kMiss, 1},
        {0, 2, 2, 2, 2},    {2, 1, 2, 3, 4},     {1, kMiss, 1, 1, 1}, {2, 9, 9, kMiss, kMiss},
        {0, 3, 3, 3, 3},    {3, 1, 1, 1, 1},
    };
    for (const bool pairs : {true, false}) {
        RootCounts rc;
        rc.Init(Core(n, false, false));
        rc.SetCountPairs(pairs);
        std::vector<std::vector<double>> expected(static_cast<std::size_t>(n * n), std::vector<double>(4, 0.0));
        for (std::size_t k = 0; k < records.size(); ++k) {
            const std::vector<double>& r = records[k];
            Feed(rc, r);
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    // Position 0 is the class code, hence i + 1. For pair (0,1) the first five
                    // records give class 0 a count of 2 and class 1 a count of 1.
                    if (i != j && r[i + 1] != kMiss && r[j + 1] != kMiss) expected[i * n + j][int(r[0])] += 1;
                }
            }
            if (k != 4 && k + 1 != records.size()) continue;  // read after the fifth and the last
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    if (i == j) continue;
                    const double* got = rc.GetPairTWCounts(i, j);
                    ASSERT_NE(got, nullptr);
                    // Only classes seen so far can be read: 2 at the first read, 4 at the last.
                    for (int c = 0; c < rc.GetNumClasses(); ++c) {
                        EXPECT_EQ(got[c], pairs ? expected[i * n + j][c] : 0.0) << i << "," << j << " class " << c;
                    }
                }
            }
        }
    }
}

}  // namespace root_counts_test
