#include "statbase/stats/AkAccumXProdPair.h"
#include "statbase/core/AkMV.h"

#include "AccumulatorReference.h"
#include "AllocationCounter.h"
#include "DisplayCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ak_accum_x_prod_pair_test {

using AkCommon_820::AkMV;
using ReVero_820::AkAccumXProdPair;

using Pair = AkAccumXProdPair;

// The pairwise data of the reference file: 40 rows of 5 variables (missing cells hold the
// missing value) and the frequency weight of each row.
struct PairData {
    std::vector<std::vector<double>> rows;
    std::vector<double> weights;
};

PairData LoadPairData(const accref::Reference& ref) {
    PairData d;
    for (int r = 0; r < 40; ++r) {
        std::vector<double> row(5, AkMV::Missing());
        for (int c = 0; c < 5; ++c)
            if (ref.Has("pdata", {r, c}))
                row[c] = ref.Get("pdata", {r, c});
        d.rows.push_back(row);
        d.weights.push_back(ref.Get("pweight", {r}));
    }
    return d;
}

// Feeds rows [first, last) pair by pair, skipping pairs with a missing value.
void Feed(AkAccumXProdPair& acc, const PairData& d, int first, int last, bool weighted) {
    for (int r = first; r < last; ++r) {
        const std::vector<double>& x = d.rows[r];
        for (int i = 1; i < 5; ++i)
            for (int j = 0; j < i; ++j)
                if (!AkMV::IsMissing(x[i]) && !AkMV::IsMissing(x[j]))
                    acc.Update(i, x[i], j, x[j], weighted ? d.weights[r] : 1.0);
    }
}

void ExpectRel(double got, double want, double tol, const std::string& what) {
    EXPECT_LE(std::fabs(got - want), tol * std::fmax(1.0, std::fabs(want))) << what << ": " << got << " vs " << want;
}

// The running statistics of every pair against R's mean, var and cov over the pair's
// complete cases; pairs that R leaves without statistics (one case) keep a running total of 0.
void ExpectPairs(const accref::Reference& ref, const AkAccumXProdPair& acc, int weighted, const std::string& what) {
    const Pair::Table stats[] = {Pair::kMeanX, Pair::kMeanY, Pair::kVarX, Pair::kVarY, Pair::kCovar};
    for (int i = 1; i < 5; ++i) {
        for (int j = 0; j < i; ++j) {
            const int k = acc.PairIndex(i, j);
            const std::string cell = what + " pair (" + std::to_string(i) + "," + std::to_string(j) + ")";
            if (!ref.Has("pair", {weighted, i, j, 1})) {
                EXPECT_EQ(acc.GetTable(Pair::kTotalWeight)[k], 0.0) << cell;
                continue;
            }
            EXPECT_EQ(acc.GetTable(Pair::kTotalWeight)[k], ref.Get("pair", {weighted, i, j, 0})) << cell;
            for (int s = 0; s < 5; ++s)
                ExpectRel(acc.GetTable(stats[s])[k], ref.Get("pair", {weighted, i, j, s + 1}), 1e-10,
                          cell + " stat " + std::to_string(s + 1));
        }
    }
}

TEST(AkAccumXProdPair, PairwiseDeletionMatchesR) {
    const accref::Reference ref;
    const PairData d = LoadPairData(ref);
    AkAccumXProdPair acc(5, 1);
    Feed(acc, d, 0, 40, false);
    // Pairs with variable 0 never get more than one case and cannot be folded.
    EXPECT_FALSE(acc.Finish());
    ExpectPairs(ref, acc, 0, "unweighted");

    // cov() and cor() with use = "pairwise.complete.obs".
    const auto& covar = acc.GetCovar();
    for (int i = 1; i < 5; ++i)
        for (int j = 0; j < i; ++j)
            if (ref.Has("pcov", {i, j}))
                ExpectRel(covar.AsVectorConst()[acc.PairIndex(i, j)], ref.Get("pcov", {i, j}), 1e-10, "pcov");
    const auto& corr = acc.GetCorr();
    ASSERT_EQ(corr.GetNRows(), 5);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j <= i; ++j) {
            const std::string cell = "cor(" + std::to_string(i) + "," + std::to_string(j) + ")";
            if (ref.Has("pcor", {i, j}))
                ExpectRel(corr.GetElem(i, j), ref.Get("pcor", {i, j}), 1e-10, cell);
            else
                EXPECT_EQ(corr.GetElem(i, j), AkMV::Missing()) << cell;
        }
    }
}

// Frequency weights against R on the rows repeated by their weights; batches of 3 cases, so
// that Finish has pending batches to fold after the pairs that cannot be folded; and two
// halves merged.
TEST(AkAccumXProdPair, WeightedBatchesAndMergeMatchR) {
    const accref::Reference ref;
    const PairData d = LoadPairData(ref);
    AkAccumXProdPair whole(5, 3);
    Feed(whole, d, 0, 40, true);
    whole.Finish();
    ExpectPairs(ref, whole, 1, "weighted");

    AkAccumXProdPair a(5, 4), b(5, 4);
    Feed(a, d, 0, 17, true);
    Feed(b, d, 17, 40, true);
    AkAccumXProdPair merged(0, 4);
    ASSERT_TRUE(merged.Merge(std::vector<const AkAccumXProdPair*>{&a, nullptr, &b}));
    EXPECT_EQ(merged.GetNVars(), 5);
    merged.Finish();
    ExpectPairs(ref, merged, 1, "merged");
}

TEST(AkAccumXProdPair, BatchesFoldAfterTheSetNumberOfCases) {
    AkAccumXProdPair acc(2, 2);
    EXPECT_TRUE(acc.Update(1, 1.0, 0, 2.0, 1.0));
    EXPECT_EQ(acc.GetTable(Pair::kTotalWeight)[0], 0.0);
    EXPECT_EQ(acc.GetTable(Pair::kBatchCount)[0], 1.0);
    EXPECT_TRUE(acc.Update(0, 2.0, 4.0, 1.0));
    EXPECT_EQ(acc.GetTable(Pair::kTotalWeight)[0], 2.0);
    EXPECT_EQ(acc.GetTable(Pair::kBatchCount)[0], 0.0);
    EXPECT_EQ(acc.GetTable(Pair::kMeanX)[0], 1.5);

    // One case at a time: the first case alone (total 1) stays pending and folds with the
    // second.
    AkAccumXProdPair one(2, 1);
    EXPECT_FALSE(one.Update(1, 1.0, 0, 2.0, 1.0));
    EXPECT_EQ(one.GetTable(Pair::kTotalWeight)[0], 0.0);
    EXPECT_EQ(one.GetTable(Pair::kBatchWeight)[0], 1.0);
    EXPECT_TRUE(one.Update(1, 2.0, 0, 4.0, 1.0));
    EXPECT_TRUE(one.Update(1, 3.0, 0, 6.0, 1.0));
    EXPECT_EQ(one.GetTable(Pair::kTotalWeight)[0], 3.0);
    EXPECT_EQ(one.GetTable(Pair::kMeanX)[0], 2.0);
    EXPECT_EQ(one.GetTable(Pair::kMeanY)[0], 4.0);
    EXPECT_DOUBLE_EQ(one.GetTable(Pair::kVarX)[0], 1.0);
    EXPECT_DOUBLE_EQ(one.GetTable(Pair::kVarY)[0], 4.0);
    EXPECT_DOUBLE_EQ(one.GetTable(Pair::kCovar)[0], 2.0);

    one.SetNAccum(0);
    EXPECT_EQ(one.GetNAccum(), 1);
    one.SetNAccum(5);
    EXPECT_EQ(one.GetNAccum(), 5);
    EXPECT_EQ(AkAccumXProdPair(3, -2).GetNAccum(), 1);
}

// A pair that cannot be folded must not keep later pairs' batches pending.
TEST(AkAccumXProdPair, FinishFoldsEveryPair) {
    AkAccumXProdPair acc(3, 10);
    // Pair 0 = (1, 0) gets one case; pairs (2, 0) and (2, 1) get three.
    acc.Update(1, 5.0, 0, 5.0, 1.0);
    for (double v : {1.0, 2.0, 3.0}) {
        acc.Update(2, v, 0, 2.0 * v, 1.0);
        acc.Update(2, v, 1, -v, 1.0);
    }
    EXPECT_FALSE(acc.Finish());
    EXPECT_EQ(acc.GetTable(Pair::kTotalWeight), (std::vector<double>{0.0, 3.0, 3.0}));
    EXPECT_EQ(acc.GetTable(Pair::kMeanY)[2], -2.0);
    EXPECT_DOUBLE_EQ(acc.GetTable(Pair::kCovar)[2], -1.0);
    EXPECT_EQ(acc.GetTable(Pair::kBatchWeight)[0], 1.0);  // still pending
    EXPECT_TRUE(AkAccumXProdPair(1, 1).Finish());        // no pairs
}

// Indices that name no pair are refused instead of writing outside the tables.
TEST(AkAccumXProdPair, BadPairsAreRefused) {
    AkAccumXProdPair acc(3, 1);
    struct Ij {
        int i, j;
    };
    for (const Ij& p : {Ij{0, 1}, Ij{1, 1}, Ij{3, 0}, Ij{2, -1}, Ij{-1, -2}, Ij{5, 4}})
        EXPECT_FALSE(acc.Update(p.i, 1.0, p.j, 1.0, 1.0)) << p.i << "," << p.j;
    for (int k : {-1, 3, 100}) {
        EXPECT_FALSE(acc.Update(k, 1.0, 1.0, 1.0)) << k;
        EXPECT_FALSE(acc.IncrStats(k)) << k;
        EXPECT_FALSE(acc.InitAccumCounts(k)) << k;
    }
    for (int t = 0; t < Pair::kNTables; ++t)
        EXPECT_EQ(acc.GetTable(static_cast<Pair::Table>(t)), std::vector<double>(3, 0.0));
    EXPECT_EQ(acc.PairIndex(2, 1), 2);
    EXPECT_EQ(acc.PairIndex(2, 0), 1);

    AkAccumXProdPair none(1, 1);
    EXPECT_EQ(none.GetNPairs(), 0);
    EXPECT_FALSE(none.Update(0, 1.0, 1.0, 1.0));
    EXPECT_FALSE(none.IncrStats(0));

    // More pairs than an int index numbers: no variables rather than a wrapped count.
    AkAccumXProdPair huge(70000, 1);
    EXPECT_EQ(huge.GetNVars(), 0);
    EXPECT_EQ(huge.GetNPairs(), 0);
    EXPECT_FALSE(huge.Update(0, 1.0, 1.0, 1.0));

    EXPECT_TRUE(acc.Update(2, 1.0, 1, 1.0, 3.0));
    EXPECT_TRUE(acc.InitAccumCounts(2));
    EXPECT_EQ(acc.GetTable(Pair::kBatchSumX)[2], 0.0);
}

TEST(AkAccumXProdPair, MergeRules) {
    AkAccumXProdPair a(3, 1), three(3, 1), four(4, 1);
    for (double v : {1.0, 2.0, 4.0})
        a.Update(1, v, 0, v * v, 1.0);
    const std::vector<double> before = a.GetTable(Pair::kVarX);
    EXPECT_FALSE(a.Merge(four));
    EXPECT_EQ(a.GetTable(Pair::kVarX), before);
    // An empty operand leaves the running statistics as they were.
    EXPECT_TRUE(a.Merge(three));
    EXPECT_EQ(a.GetTable(Pair::kVarX), before);

    EXPECT_FALSE(a.Merge(std::vector<AkAccumXProdPair*>{}));
    EXPECT_FALSE(a.Merge(std::vector<AkAccumXProdPair*>{nullptr}));
    EXPECT_FALSE(a.Merge(std::vector<AkAccumXProdPair*>{&four}));
    AkAccumXProdPair zero(0, 1);
    EXPECT_FALSE(zero.Merge(std::vector<AkAccumXProdPair*>{&zero}));

    // Merging with itself doubles the weight and keeps the means.
    AkAccumXProdPair self(2, 1);
    for (double v : {1.0, 3.0})
        self.Update(1, v, 0, v, 1.0);
    EXPECT_TRUE(self.Merge(self));
    EXPECT_EQ(self.GetTable(Pair::kTotalWeight)[0], 4.0);
    EXPECT_EQ(self.GetTable(Pair::kMeanX)[0], 2.0);
    EXPECT_DOUBLE_EQ(self.GetTable(Pair::kVarX)[0], 4.0 / 3.0);  // 1, 1, 3, 3
}

TEST(AkAccumXProdPair, UpdatesAllocateNothing) {
    AkAccumXProdPair acc(6, 4);
    long count = 0;
    {
        alloctest::CountAllocations allocations;
        for (int t = 0; t < 200; ++t)
            acc.Update(t % 15, 0.5 * t, 1.0 - t, 1.0 + t % 2);
        acc.Finish();
        count = allocations.Count();
    }
    EXPECT_EQ(count, 0);
    EXPECT_GT(acc.GetTable(Pair::kTotalWeight)[14], 1.0);
}

TEST(AkAccumXProdPair, DisplayNamesEveryTable) {
    AkAccumXProdPair acc(3, 2);
    const std::string text = displaytest::Captured([&] { acc.Display(); });
    for (const char* label :
         {"AkAccumXProdPair display start", "Number of variables = 3", "Number of accumulations = 2",
          "The matrix of counts of accumulations", "The matrix of accumulated numbers of cases",
          "The matrix of accumulated sums of first variable", "The matrix of accumulated sums of second variable",
          "The matrix of accumulated sums of squares of first variable",
          "The matrix of accumulated sums of cross-products", "The matrix of total numbers of cases",
          "The matrix of means of first variable", "The matrix of means of second variable",
          "The matrix of variances of first variable", "The matrix of variances of second variable",
          "The matrix of covariances", "The matrix of correlations", "AkAccumXProdPair display end"})
        EXPECT_NE(text.find(label), std::string::npos) << label;
}

}  // namespace ak_accum_x_prod_pair_test
