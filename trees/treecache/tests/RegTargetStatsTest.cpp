/*
 * Checks running weighted statistics of a numeric target, and the F test built on them, against
 * independently computed figures. Cases enter an accumulator one at a time, and whole accumulators
 * can be added to or taken out of each other; the results are compared with two-pass sums over the
 * same cases. Init has to come before the first update, because its flags decide which statistics
 * are stored. The F tests fill one accumulator per group and compare F, p and the degrees of
 * freedom with reference lines or with limits worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "TablesGolden.h"
#include "treecache/RegTargetStats.h"
#include "treecommon/SystemMissing.h"

namespace reg_target_stats_test {

using namespace statcom_800;

using RS = RegTargetStats;
// The four flags have the values 1, 2, 4 and 8 in this order, so this equals the literal 15 used
// further down; a literal 5 means weighted count and mean.
constexpr unsigned kAll = RS::kWeightedCount | RS::kFrequencyCount | RS::kMean | RS::kSumOfSquares;

// The members stand in the order in which RegTargetStats::Update takes its arguments: value,
// frequency, case weight.
struct Case {
    double y, f, w;
};

// 200 cases with frequency and case weights, spread around 50 with a trend.
std::vector<Case> MakeCases() {
    std::vector<Case> cases;
    for (int i = 0; i < 200; ++i) {
        const double y = 50.0 + 0.37 * i - 12.5 * std::sin(i * 0.7) + (i % 7) * 1.1;
        // Frequencies cycle through 1 to 3 and case weights through 0.25 to 2.25. None is zero, so
        // any non-empty range has a positive total weight.
        cases.push_back({y, static_cast<double>(1 + i % 3), 0.25 + 0.5 * (i % 5)});
    }
    return cases;
}

// Two-pass weighted statistics of cases [from, to): W, F, mean, D.
void Direct(const std::vector<Case>& c, size_t from, size_t to, double& W, double& F, double& m, double& D) {
    W = F = m = D = 0;
    for (size_t i = from; i < to; ++i) {
        W += c[i].f * c[i].w;
        F += c[i].f;
        m += c[i].f * c[i].w * c[i].y;
    }
    // The mean must be final before the second loop measures deviations from it. The range needs a
    // positive total weight, or this divides by zero.
    m /= W;
    for (size_t i = from; i < to; ++i) D += c[i].f * c[i].w * (c[i].y - m) * (c[i].y - m);
}

// The tolerances are relative to the expected value, since W, F and D differ in scale; the number
// of cases must match exactly.
void ExpectMatches(const RS& s, const std::vector<Case>& c, size_t from, size_t to, const char* what) {
    double W, F, m, D;
    Direct(c, from, to, W, F, m, D);
    EXPECT_NEAR(s.GetValue(RS::kWeightedCount), W, 1e-12 * W) << what;
    EXPECT_NEAR(s.GetValue(RS::kFrequencyCount), F, 1e-12 * F) << what;
    EXPECT_NEAR(s.GetValue(RS::kMean), m, 1e-12 * std::fabs(m)) << what;
    EXPECT_NEAR(s.GetValue(RS::kSumOfSquares), D, 1e-12 * D) << what;
    EXPECT_EQ(s.GetUnweightedNumCases(), static_cast<int64_t>(to - from)) << what;
}

// Requested flags are completed with those they depend on: 8 becomes 13, because the sum of
// squares needs the mean (4) and the weighted count (1). The frequency count (2) needs no other.
// Kept values are packed in the order weighted count, mean, frequency count, sum of squares, so
// for 13 the sum of squares moves up to position 2.
TEST(RegTargetStats, LayoutOfKeptStatistics) {
    // A position of -1 stands for a statistic that is not kept.
    struct Row { unsigned flags; unsigned closed; int pos[4]; };  // weighted, freq, mean, D
    const Row rows[] = {
        {8, 13, {0, -1, 1, 2}}, {6, 7, {0, 2, 1, -1}}, {2, 2, {-1, 0, -1, -1}},
        {4, 5, {0, -1, 1, -1}}, {15, 15, {0, 2, 1, 3}}, {0, 0, {-1, -1, -1, -1}},
    };
    for (const Row& r : rows) {
        RS s;
        s.Init(r.flags);
        EXPECT_EQ(s.GetFlags(), r.closed) << r.flags;
        EXPECT_EQ(s.GetStatisticPos(RS::kWeightedCount), r.pos[0]) << r.flags;
        EXPECT_EQ(s.GetStatisticPos(RS::kFrequencyCount), r.pos[1]) << r.flags;
        EXPECT_EQ(s.GetStatisticPos(RS::kMean), r.pos[2]) << r.flags;
        EXPECT_EQ(s.GetStatisticPos(RS::kSumOfSquares), r.pos[3]) << r.flags;
        EXPECT_EQ(s.HasStatistic(RS::kMean), r.pos[2] >= 0);
    }
    RS s;
    // An accumulator reports itself empty both before and after Init, until cases arrive.
    EXPECT_TRUE(s.IsEmpty());
    s.Init(8);
    EXPECT_TRUE(s.IsEmpty());
    s.Update(3, 1, 1);
    s.Update(5, 1, 1);
    EXPECT_FALSE(s.IsEmpty());
    // Init zeroes the values and keeps the unweighted count.
    s.Init(8);
    EXPECT_EQ(s.GetValue(RS::kMean), 0.0);
    EXPECT_EQ(s.GetUnweightedNumCases(), 2);
}

TEST(RegTargetStats, PoolingAndRemovalAgreeWithDirectSums) {
    const std::vector<Case> c = MakeCases();
    RS all, first, second;
    all.Init(kAll);
    first.Init(kAll);
    second.Init(kAll);
    for (size_t i = 0; i < c.size(); ++i) {
        all.Update(c[i].y, c[i].f, c[i].w);
        (i < 90 ? first : second).Update(c[i].y, c[i].f, c[i].w);
    }
    ExpectMatches(all, c, 0, 200, "one by one");
    ExpectMatches(first, c, 0, 90, "first half");

    RS pooled;
    pooled.Init(kAll);
    // The second argument gives the direction: true adds the other set, false removes it.
    pooled.Update(first, true);
    pooled.Update(second, true);
    ExpectMatches(pooled, c, 0, 200, "two halves");

    // Copy construction here and assignment below must both give independent values: if they
    // shared storage with the source, removing the first half would also change what the second
    // copy starts from.
    RS rest(all);
    rest.Update(first, false);
    ExpectMatches(rest, c, 90, 200, "without the first half");
    RS other;
    other = all;
    other.Update(second, false);
    ExpectMatches(other, c, 0, 90, "without the second half");

    // Removing a set from itself leaves nothing.
    RS none(all);
    none.Update(all, false);
    // These comparisons are exact, so rounding left over from the subtraction must not survive
    // once the whole weight is gone.
    EXPECT_EQ(none.GetValue(RS::kWeightedCount), 0.0);
    EXPECT_EQ(none.GetValue(RS::kMean), 0.0);
    EXPECT_EQ(none.GetValue(RS::kSumOfSquares), 0.0);
    EXPECT_EQ(none.GetUnweightedNumCases(), 0);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(RegTargetStats, DeviationWithinToleranceAddsNothing) {
    RS s;
    s.Init(8);
    s.Update(2.0, 1, 1);
    s.Update(2.0 + 5e-11, 3, 1);  // within 1e-10 of the running mean
    // The deviation is dropped, but the case itself is not: its frequency of 3 brings the weight
    // to 4 and the number of cases to 2.
    EXPECT_EQ(s.GetValue(RS::kSumOfSquares), 0.0);
    EXPECT_EQ(s.GetValue(RS::kWeightedCount), 4.0);
    EXPECT_EQ(s.GetUnweightedNumCases(), 2);
    s.Update(4.0, 1, 1);  // mean 2 (+), W 4: D = 1 * 4 * 4/5
    // The wider tolerance covers the tiny shift that the second value may have given the mean.
    EXPECT_NEAR(s.GetValue(RS::kSumOfSquares), 3.2, 1e-9);
}

// A case of weight zero adds nothing to the weighted statistics, also when it comes first, before
// any weight has been seen; it still counts as a case.
TEST(RegTargetStats, ZeroWeightCaseAddsNoWeight) {
    struct Row { double freq, caseWeight; };
    // The product of frequency and case weight is zero in each row, reached through either factor
    // or both.
    const Row rows[] = {{0, 1}, {1, 0}, {0, 0}};
    for (const Row& r : rows) {
        RS s;
        s.Init(kAll);
        // With no weight seen so far, a plain running mean would compute 0 / 0 here; the expected
        // mean is 0.
        s.Update(7.0, r.freq, r.caseWeight);
        EXPECT_EQ(s.GetValue(RS::kMean), 0.0) << r.freq << " " << r.caseWeight;
        EXPECT_EQ(s.GetValue(RS::kSumOfSquares), 0.0);
        s.Update(3, 1, 1);
        s.Update(5, 1, 1);
        s.Update(7.0, r.freq, r.caseWeight);
        // The values 3 and 5 alone give mean 4 and sum of squares 1 + 1 = 2; the 7.0 before and
        // after them must leave no trace.
        EXPECT_DOUBLE_EQ(s.GetValue(RS::kMean), 4.0) << r.freq << " " << r.caseWeight;
        EXPECT_DOUBLE_EQ(s.GetValue(RS::kSumOfSquares), 2.0);
        EXPECT_EQ(s.GetValue(RS::kWeightedCount), 2.0);
        // The frequency count ignores the case weight: in the row {1, 0} the two extra cases raise
        // it to 4, in the other rows it stays at 2.
        EXPECT_EQ(s.GetValue(RS::kFrequencyCount), 2.0 + 2 * r.freq);
        EXPECT_EQ(s.GetUnweightedNumCases(), 4);
    }
}

// The first accumulator plays the parent and the second its child 0. The other child is never
// built: its weight follows by subtraction, so weighted count and mean are enough.
TEST(RegTargetStats, ImprovementAndDefaultChild) {
    RS a, b;
    a.Init(5);
    b.Init(5);
    for (double y : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0}) a.Update(y, 1, 1);
    for (double y : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) b.Update(y, 1, 1);
    int child = -1;
    double prob = 0;
    RS::GetDumbRule(a, b, &child, &prob);
    // Child 0 holds 6 of the 10 cases, so it becomes the default with probability 0.6.
    EXPECT_EQ(child, 0);
    EXPECT_DOUBLE_EQ(prob, 0.6);
    RS c;
    c.Init(5);
    for (double y : {1.0, 2.0, 3.0, 4.0, 5.0}) c.Update(y, 1, 1);
    RS::GetDumbRule(a, c, &child, &prob);
    // At exactly half of the weight the choice falls on child 1, so child 0 needs more than half.
    EXPECT_EQ(child, 1);
    EXPECT_DOUBLE_EQ(prob, 0.5);
    // (10/20) (5.5 - 3.5)^2 6/4
    EXPECT_DOUBLE_EQ(RS::GetImprovement(a, b, 20.0), 0.5 * 4.0 * 1.5);
}

// F, both degrees of freedom and p against anova(lm(y ~ g, weights = w)) on the cases repeated
// f times, to 1e-10.
TEST(FValue, AgreesWithRAnova) {
    // A case line holds value, frequency, case weight and then one group number for each anova
    // line. An anova line holds the number of groups, F, both degrees of freedom and p.
    const auto cases = GoldenLines("case");
    const auto anova = GoldenLines("anova");
    ASSERT_EQ(cases.size(), 40u);
    ASSERT_EQ(anova.size(), 3u);
    for (size_t t = 0; t < anova.size(); ++t) {
        const int k = static_cast<int>(anova[t][0]);
        std::vector<RS> groups(k);
        for (RS& g : groups) g.Init(kAll);
        // Column 3 + t is the grouping that belongs to anova line t. The numbers index the vector
        // directly, so they must run from 0 to k - 1.
        for (const auto& c : cases) groups[static_cast<int>(c[3 + t])].Update(c[0], c[1], c[2]);
        const FValue fv(groups);
        EXPECT_NEAR(fv.GetF(), anova[t][1], 1e-10 * anova[t][1]) << k;
        EXPECT_EQ(fv.GetDF1(), static_cast<int>(anova[t][2])) << k;
        EXPECT_EQ(fv.GetDF2(), static_cast<int>(anova[t][3])) << k;
        EXPECT_NEAR(fv.GetP(), anova[t][4], 1e-10 * anova[t][4]) << k;
        std::vector<const RS*> list;
        for (const RS& g : groups) list.push_back(&g);
        // The pointers refer to elements of groups, which must not be resized while the list is in
        // use.
        EXPECT_NEAR(RS::GetFValue(list), anova[t][1], 1e-10 * anova[t][1]) << k;
        if (k == 2) {
            const FValue two(groups[0], groups[1]);
            // Exact equality requires the two-group constructor to arrive at the same result as
            // the vector one, not just a close one.
            EXPECT_EQ(two.GetF(), fv.GetF());
            EXPECT_EQ(two.GetP(), fv.GetP());
        }
    }
}

TEST(FValue, EdgeCases) {
    const double inf = std::numeric_limits<double>::infinity();
    // Each value enters with frequency and weight 1, so the second degrees of freedom are the
    // number of values less the number of groups.
    auto group = [](std::initializer_list<double> ys) {
        RS g;
        g.Init(15);
        for (double y : ys) g.Update(y, 1, 1);
        return g;
    };
    // Different means, no spread inside: F = +inf, p = 0.
    const FValue noSpread(group({1, 1, 1}), group({4, 4}));
    EXPECT_EQ(noSpread.GetF(), inf);
    EXPECT_EQ(noSpread.GetP(), 0.0);
    // Equal means with spread: F = 0, p = 1.
    const FValue equal(group({1, 3}), group({0, 2, 4}));
    EXPECT_EQ(equal.GetF(), 0.0);
    EXPECT_EQ(equal.GetP(), 1.0);
    // One group: df1 = 0 and a missing p.
    const FValue one(std::vector<RS>{group({1, 2, 4})});
    EXPECT_EQ(one.GetDF1(), 0);
    EXPECT_EQ(one.GetDF2(), 2);
    // A single group still has df2 = 3 - 1 = 2, but with df1 = 0 there is no distribution to take
    // p from.
    EXPECT_EQ(one.GetP(), systemMissingValue());
    // Frequency counts summing to the number of groups: df2 = 0.
    const FValue full(group({1}), group({3}));
    // Two cases in two groups leave 2 - 2 = 0. Each group is a single value without spread while
    // the means differ, so F and p take the same limits as in the first case.
    EXPECT_EQ(full.GetDF2(), 0);
    EXPECT_EQ(full.GetF(), inf);
    EXPECT_EQ(full.GetP(), 0.0);
}

}  // namespace reg_target_stats_test
