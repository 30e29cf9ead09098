#ifndef STATBASE_AKACCUMXPRODPAIR_H
#define STATBASE_AKACCUMXPRODPAIR_H

#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace ReVero_820 {

// For every pair of n variables separately (pairwise deletion: only cases where both are
// present), the weighted number of cases, both means, both variances and the covariance,
// with the denominator W - 1. Raw weighted sums are collected in a batch per pair and folded
// into the running statistics after a set number of cases ("accumulations").
//
// A pair is two variables i > j (0 <= j < i < n) with index k = j + i (i - 1) / 2; the
// first variable of the pair is i, the second j. Each table holds one entry per pair, laid
// out as the packed lower triangle of an (n - 1) by (n - 1) symmetric matrix.
class AkAccumXProdPair {
public:
    // The tables, in order.
    enum Table {
        kBatchCount,    // cases in the pending batch
        kBatchWeight,   // batch sum of w
        kBatchSumX,     // batch sum of w x
        kBatchSumY,     // batch sum of w y
        kBatchSumXX,    // batch sum of w x^2
        kBatchSumYY,    // batch sum of w y^2
        kBatchSumXY,    // batch sum of w x y
        kTotalWeight,   // running total weight W
        kMeanX,         // running mean of x
        kMeanY,         // running mean of y
        kVarX,          // running variance of x
        kVarY,          // running variance of y
        kCovar,         // running covariance
        kNTables
    };

    // n < 2 gives no pairs; accumulations of 0 or less become 1. An n whose pairs the
    // int pair index cannot number, or whose tables cannot be allocated, gives n 0.
    AkAccumXProdPair(int n, int accumulations);

    // Adds a case to pair (i, j), i > j. False, with nothing changed, when i and j do not
    // name a pair of the n variables; otherwise true unless the batch is due and its fold
    // answers false.
    bool Update(int i, double x, int j, double y, double w);
    // The same by pair index (false for an index outside 0 .. n (n - 1) / 2 - 1).
    bool Update(int k, double x, double y, double w);
    // Folds the pending batch of pair k into its running statistics. False for a bad index,
    // or when the pair's total weight with the batch is not above 1 (the batch stays
    // pending); true otherwise, also when there is nothing to fold.
    bool IncrStats(int k);
    // Folds the pending batch of every pair; true when every fold answered true (or there
    // are no pairs).
    bool Finish();
    // Clears the pending batch of pair k; false for a bad index.
    bool InitAccumCounts(int k);

    // Ignored unless above 0.
    void SetNAccum(int accumulations);
    int GetNAccum() const { return fNAccum; }
    int GetNVars() const { return fNVars; }
    int GetNPairs() const { return fNPairs; }
    // The pair index of (i, j), i > j; -1 when they do not name a pair.
    int PairIndex(int i, int j) const;

    // Pools another accumulator: an accumulator without variables first takes the other's
    // n; false, with nothing changed, when the numbers of variables differ.
    bool Merge(const AkAccumXProdPair& other);
    // Merges every non-null entry in order until one answers false. The first entry fixes n,
    // which must be above 0 and equal this accumulator's unless this one has none. False for
    // an empty list.
    bool Merge(const std::vector<AkAccumXProdPair*>& list);
    bool Merge(const std::vector<const AkAccumXProdPair*>& list);

    // One table, an entry per pair.
    const std::vector<double>& GetTable(Table t) const { return fTables[t].AsVectorConst(); }
    // The covariance table.
    const AkSymMatrix& GetCovar() const { return fTables[kCovar]; }
    // The n by n correlation matrix, built on each call: element (i, j), i > j, is the
    // covariance of pair (i, j) over the square root of the product of the pair's two
    // variances; the diagonal element of a variable is 1 when one of its pairs has a
    // positive variance for it. The missing value wherever the needed variances are not
    // above 0.
    const AkSymMatrix& GetCorr();

    void Display() const;

private:
    void SizeTables(int n);
    double& At(Table t, int k) { return fTables[t].AsVector()[static_cast<std::size_t>(k)]; }
    double At(Table t, int k) const { return fTables[t].AsVectorConst()[static_cast<std::size_t>(k)]; }
    template <typename P>
    bool MergeList(const std::vector<P>& list);

    int fNVars;
    int fNAccum;
    int fNPairs;
    AkSymMatrix fTables[kNTables];
    AkSymMatrix fCorr;
};

} // namespace ReVero_820

#endif
