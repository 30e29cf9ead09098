#ifndef TREEINPUT_BINNINGSPEC_H
#define TREEINPUT_BINNINGSPEC_H

#include <vector>

#include "treecommon/AIterator.h"
#include "treecommon/RefCount.h"
#include "treecommon/TRecord.h"

namespace tia {

// What a binning request asks for, and the statistics of its column gathered during the
// encoding pass (the total weight for equal percentiles, the range for equal intervals).
class BinningSpecImp : public AkTree_800::RefCount {
public:
    enum BinOption { kEqualPercentiles = 0, kEqualIntervals = 1 };
    enum TieRule { kLowestRank = 0, kHighestRank = 1, kMeanRank = 2, kDenseRank = 3 };

    explicit BinningSpecImp(int unused = 0);

    // Invalid values (n <= 1, an option other than 0 and 1, a rule outside 0..3) are ignored.
    void SetNumIntervals(int n);
    void SetBinOption(int option);
    void SetTieRule(int rule);
    void SetMissingValue(double value) { fMissingValue = value; }
    void SetColumnInfo(double totalWeight) { fTotalWeight = totalWeight; }
    void SetColumnInfo(double minimum, double maximum) {
        fMinimum = minimum;
        fMaximum = maximum;
    }

    int GetNumIntervals() const { return fNumIntervals; }
    int GetBinOption() const { return fBinOption; }
    int GetTieRule() const { return fTieRule; }
    double GetMissingValue() const { return fMissingValue; }
    double GetTotalWeight() const { return fTotalWeight; }
    double GetMinimum() const { return fMinimum; }
    double GetMaximum() const { return fMaximum; }

    // Counts one value of the column; a value equal to the missing value counts nowhere.
    void UpdateColumnInfo(double value, double weight);

private:
    int fNumIntervals = 10;
    int fBinOption = kEqualPercentiles;
    int fTieRule = kMeanRank;
    double fMissingValue;
    double fTotalWeight = 0.0;
    double fMinimum;
    double fMaximum;
};

// A handle on a shared BinningSpecImp: copies share one body, so a change made through one copy
// is seen through all of them.
class BinningSpec {
public:
    BinningSpec();
    BinningSpec(int numIntervals, int binOption);
    explicit BinningSpec(BinningSpecImp* body);
    BinningSpec(const BinningSpec& other);
    BinningSpec& operator=(const BinningSpec& other);
    ~BinningSpec();

    int GetNumIntervals() const { return fpBody->GetNumIntervals(); }
    int GetBinOption() const { return fpBody->GetBinOption(); }
    int GetTieRule() const { return fpBody->GetTieRule(); }
    void SetNumIntervals(int n) { fpBody->SetNumIntervals(n); }
    void SetBinOption(int option) { fpBody->SetBinOption(option); }
    void SetTieRule(int rule) { fpBody->SetTieRule(rule); }

    operator const BinningSpecImp*() const { return fpBody; }

private:
    BinningSpecImp* fpBody;
};

// The two binning algorithms; each answers the cut values of a column, ascending, every one the
// largest value of its bin.
class BinningAlg {
public:
    using DoubleIterator = AkTree_800::AIterator<AkTree_800::TRecord<double>>;

    // Equal intervals, or equal percentiles over the sorted records when the column has weight.
    static std::vector<double> DoBinning(const BinningSpecImp& spec, DoubleIterator* sorted);
    // k cuts minimum + j * width, the last replaced by the largest double; none when the column
    // had no counted value.
    static std::vector<double> DoEqualIntervalBinning(const BinningSpecImp& spec);
    // Records of (value[, weight]) in ascending order of value; equal values form one group that
    // is never split between bins.
    static std::vector<double> DoEqualPercentileBinning(const BinningSpecImp& spec, DoubleIterator& sorted);
};

} // namespace tia

#endif
