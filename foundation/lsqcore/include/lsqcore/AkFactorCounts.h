#ifndef LSQCORE_AKFACTORCOUNTS_H
#define LSQCORE_AKFACTORCOUNTS_H

#include "lsqcore/AkFactorLevel.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/Record.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace ReVero_820 {

// Per-level counts of the factors, and of a categorical dependent with offset sums per dependent
// category, collected over one data pass. A record's level of a variable is its value plus 0.5
// truncated toward zero, minus the category origin; a variable with n categories has the valid
// levels 0 .. n-1, and a missing value is never valid.
class AkFactorCounts {
public:
    // Count pairs: (sum of frequency weights, number of records).
    using CountPair = std::pair<double, double>;
    using CountList = std::vector<CountPair>;

    // Zero counts for every level of every factor (a missing or negative category count counts
    // as 0). Dependent counts and offset sums exist only when dependentVar >= 0 and
    // nDependentCategories > 0.
    AkFactorCounts(const std::vector<int>& factors, const std::vector<int>& nCategories, int freqWeightVar,
                   int dependentVar, int nDependentCategories, int origin, int offsetVar, double offsetValue,
                   AkConst::AkOffsetType offsetType);

    // Counts the record: weight w (the frequency weight, 1 without one) and 1 for the level of
    // every factor with a valid level; false when some factor was invalid (the valid ones are
    // still counted), when the dependent's level is invalid, or when the record is too short for
    // the variables the counts read (then nothing is counted). With dependent counts: (w, 1) to
    // its category and (offset x w, w) to its offset sums.
    bool Update(const AkCommon_820::Record& record);

    int GetNFactors() const { return fNFactors; }
    // -1 for a bad index.
    int GetNCategories(int i) const;
    // The factor's level counts, lent (owned by this object, never by the caller); null for a
    // bad index.
    const CountList* GetCountsPtr(int i) const;
    // Per dependent category (sum of weights, records); null when absent.
    const CountList* GetDependCountsPtr() const { return fbHasDepCounts ? &fvDepCounts : nullptr; }
    // Per dependent category (sum of offset x weight, sum of weights); null when absent.
    const CountList* GetOffsetCountsForDepCatPtr() const { return fbHasDepCounts ? &fvOffsetSums : nullptr; }
    // The number of levels with a positive weighted count; -1 for a bad index.
    int GetNActiveCategories(int i) const;

    const std::vector<int>& GetFactorVars() const { return fvFactors; }
    const std::vector<int>& GetFactorNCategories() const { return fvNCategories; }
    int GetFreqWeightVar() const { return fFreqWeightVar; }
    int GetCategoryOrigin() const { return fOrigin; }

    void Display() const;

protected:
    // The frequency weight of a record (1 without a weight variable).
    double FreqWeight(const AkCommon_820::Record& record) const {
        return fFreqWeightVar >= 0 ? record[fFreqWeightVar] : 1.0;
    }
    // Adds (w, 1) to the count of every factor's level in the record that is valid and, when
    // `levels` is given, stores that level in levels[i]; false when some factor has no valid
    // level (the others are still counted).
    bool CountFactorLevels(const AkCommon_820::Record& record, double w, int* levels);
    // With dependent counts: (w, 1) to the record's dependent category and (offset x w, w) to its
    // offset sums; false, counting nothing, when the dependent's level is invalid. In the header
    // so that a caller's record loop takes it in line.
    bool CountDependent(const AkCommon_820::Record& record, double w) {
        if (!fbHasDepCounts)
            return true;
        int level;
        if (!AkValidLevel(record[fDependentVar], fOrigin, fNDepCategories, level))
            return false;
        double offset = 0.0;
        if (fOffsetType == AkConst::OFFSET_VARIABLE && fOffsetVar >= 0)
            offset = record[fOffsetVar];
        else if (fOffsetType == AkConst::OFFSET_VALUE)
            offset = fOffsetValue;
        const std::size_t at = static_cast<std::size_t>(level);
        fvDepCounts[at].first += w;
        fvDepCounts[at].second += 1.0;
        fvOffsetSums[at].first += offset * w;
        fvOffsetSums[at].second += w;
        return true;
    }
    // The per-factor part of the dump (shared with the factor tables).
    void DisplayFactorCounts() const;
    // The weighted and unweighted counts of the dependent's categories, or a line saying they
    // are undefined.
    void DisplayDependentCounts() const;

    std::vector<int> fvFactors;
    std::vector<int> fvNCategories;
    int fNFactors;
    int fFreqWeightVar;
    int fDependentVar;
    int fNDepCategories;
    int fOrigin;
    std::vector<CountList> fvLevelCounts;
    bool fbHasDepCounts;
    CountList fvDepCounts;
    CountList fvOffsetSums;
    int fOffsetVar;
    double fOffsetValue;
    AkConst::AkOffsetType fOffsetType;
    // The shortest record that holds every variable the counts read.
    int fMinRecordSize;
};

} // namespace ReVero_820

#endif
