#ifndef CARTGROW_ROOTCOUNTS_H
#define CARTGROW_ROOTCOUNTS_H

#include <vector>

#include "cartgrow/TMatrix.h"
#include "treecache/TArray.h"
#include "treecommon/TRecord.h"
#include "treesettings/CoreSettings.h"

namespace cart_800 {

// The root's weighted class counts that turn a node's class counts into prior-weighted
// probabilities: per class, per predictor and class (records where the predictor is present)
// and per unordered pair of predictors and class (records where both are present). Filled
// once while the training records load; the rows never move afterwards, as predictors keep
// pointers to them.
//
// A record holds the target class code at position 0, the n predictors at 1 .. n, then the
// frequency weight and the case weight when the settings have them. An absent weight counts 1.
class RootCounts {
public:
    RootCounts() = default;
    RootCounts(const RootCounts&) = delete;
    RootCounts& operator=(const RootCounts&) = delete;
    ~RootCounts();

    void Init(const tree_800::CoreSettings& core);
    // Whether the pair counts are filled (only surrogate searches read them; on by default).
    // Off, their rows hold zeros.
    void SetCountPairs(bool on) { fCountPairs = on; }
    void Update(const AkTree_800::TRecord<double>& r);
    // Highest class = c; every class-indexed array grows (zero-filled) to c + 1 columns.
    void ResizeToFit(int c);

    int GetNumPredictors() const { return fN; }
    int GetNumClasses() const { return fHighestClass + 1; }
    // Classes with a positive frequency count.
    int GetNumValidClasses() const;
    const double* GetFWCounts() const { return fClassFreq.GetData(); }
    // With a case weight the frequency x case weight sums, else the frequency counts.
    const double* GetTWCounts() const;
    const double* GetPredTWCounts(int i) const;
    // The row of the pair (i, j) in either order; null for i == j or indices out of range.
    // Without weights the records with every predictor present are counted by class apart and
    // added to every pair's row at the first call after them (counts: the same in any order).
    const double* GetPairTWCounts(int i, int j) const;
    // The pair row of (i, j), i < j: i (2n - i - 3) / 2 + j - 1.
    static int PairRow(int i, int j, int n);

private:
    void Free();
    bool IsPresent(double value, int i) const { return value != fpMissing[i]; }
    // Adds the complete records' class sums to every pair's row and clears them.
    void AddCompleteToPairs() const;

    int fN = 0;
    int fHighestClass = -1;
    int fFreqColumn = -1;
    int fCaseColumn = -1;
    double* fpMissing = nullptr;
    bool fCountPairs = true;
    // Per record: the predictors present, highest index first.
    std::vector<int> fPresent;
    // PairRow(j, i, n) = fPairBase[j] + i.
    std::vector<int> fPairBase;
    statcom_800::TArray<double> fClassWeights;
    statcom_800::TArray<double> fClassFreq;
    TMatrix<double> fPredWeights;
    TMatrix<double> fPredFreq;
    // A record whose predictors are all present adds to every pair, so without weights it is
    // counted here by class and added to the pairs' rows once, when they are read.
    mutable TMatrix<double> fPairWeights;
    mutable std::vector<double> fComplete;
    mutable bool fCompletePending = false;
};

} // namespace cart_800

#endif
