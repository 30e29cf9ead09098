/*
 * Tallies weighted and unweighted case counts for each factor level and, when requested, each
 * category of the dependent variable. The constructor sizes all count vectors and works out how
 * long a record must be. Update then takes one record at a time: it checks the length, gets the
 * weight, counts the factor levels and goes on to the dependent variable only if all levels were
 * valid. The getters and display methods read the running totals.
 */
#include "lsqcore/AkFactorCounts.h"

#include "lsqcore/AkFactorLevel.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>
#include <climits>

namespace ReVero_820 {

using AkCommon_820::Record;

AkFactorCounts::AkFactorCounts(const std::vector<int>& factors, const std::vector<int>& nCategories,
                               int freqWeightVar, int dependentVar, int nDependentCategories, int origin,
                               int offsetVar, double offsetValue, AkConst::AkOffsetType offsetType)
    : fvFactors(factors),
      fNFactors(static_cast<int>(factors.size())),
      fFreqWeightVar(freqWeightVar),
      fDependentVar(dependentVar),
      fNDepCategories(nDependentCategories),
      fOrigin(origin),
      fbHasDepCounts(dependentVar >= 0 && nDependentCategories > 0),
      fOffsetVar(offsetVar),
      fOffsetValue(offsetValue),
      fOffsetType(offsetType),
      fMinRecordSize(0) {
    // Factors without a given category count get 0, and negative counts are raised to 0 so that
    // they can serve as vector sizes.
    fvNCategories.resize(fNFactors, 0);
    for (int i = 0; i < fNFactors && i < static_cast<int>(nCategories.size()); ++i)
        fvNCategories[i] = std::max(nCategories[i], 0);
    fvLevelCounts.resize(fNFactors);
    for (int i = 0; i < fNFactors; ++i)
        fvLevelCounts[i].assign(fvNCategories[i], CountPair(0.0, 0.0));
    // Without both a dependent variable and a positive category count these vectors stay empty.
    if (fbHasDepCounts) {
        fvDepCounts.assign(fNDepCategories, CountPair(0.0, 0.0));
        fvOffsetSums.assign(fNDepCategories, CountPair(0.0, 0.0));
    }
    // Finds the highest record position that will be read. An absent variable with index -1 does
    // not raise it: factors {0, 3} with the weight at 5 need 6 values. The offset variable matters
    // only when dependent counts are kept and the offset comes from a variable.
    int maxVar = std::max(fFreqWeightVar, fbHasDepCounts ? fDependentVar : -1);
    if (fbHasDepCounts && fOffsetType == AkConst::OFFSET_VARIABLE)
        maxVar = std::max(maxVar, fOffsetVar);
    bool negative = false;
    for (int f : fvFactors) {
        maxVar = std::max(maxVar, f);
        negative = negative || f < 0;
    }
    // A factor without a record position can never be read: every record is refused.
    fMinRecordSize = negative ? INT_MAX : maxVar + 1;
}

// The size check has to come first, because the reads that follow index the record directly.
bool AkFactorCounts::Update(const Record& record) {
    if (record.Size() < fMinRecordSize)
        return false;
    const double w = FreqWeight(record);
    if (!CountFactorLevels(record, w, nullptr))
        return false;
    return CountDependent(record, w);
}

// An invalid level does not end the loop, so the record's other factors are still counted although
// the result is false. When levels is given it needs room for fNFactors entries, and the entry of
// an invalid factor is left unwritten.
bool AkFactorCounts::CountFactorLevels(const Record& record, double w, int* levels) {
    bool ok = true;
    for (int i = 0; i < fNFactors; ++i) {
        int level;
        if (AkValidLevel(record[fvFactors[i]], fOrigin, fvNCategories[i], level)) {
            // The first member sums weights and the second counts cases: a record of weight 2.5
            // adds 2.5 and 1.
            fvLevelCounts[i][level].first += w;
            fvLevelCounts[i][level].second += 1.0;
            if (levels != nullptr)
                levels[i] = level;
        } else {
            ok = false;
        }
    }
    return ok;
}

int AkFactorCounts::GetNCategories(int i) const {
    return i >= 0 && i < fNFactors ? fvNCategories[i] : -1;
}

// Points at the live counts, so later updates show through it; null for an index out of range.
const AkFactorCounts::CountList* AkFactorCounts::GetCountsPtr(int i) const {
    return i >= 0 && i < fNFactors ? &fvLevelCounts[i] : nullptr;
}

// Judges by the weighted count, so a category whose cases all have weight 0 is not active. Counts
// (2.5, 1), (0, 3), (0, 0) give 1. An index out of range gives -1, which differs from the 0 of a
// factor with no active category.
int AkFactorCounts::GetNActiveCategories(int i) const {
    if (i < 0 || i >= fNFactors)
        return -1;
    int n = 0;
    for (const CountPair& c : fvLevelCounts[i]) {
        if (c.first > 0.0)
            ++n;
    }
    return n;
}

void AkFactorCounts::DisplayFactorCounts() const {
    using namespace AkDisplay_820;
    for (int i = 0; i < fNFactors; ++i) {
        // The pairs are split into two lists because the display call prints plain vectors of
        // doubles.
        std::vector<double> weighted, unweighted;
        for (const CountPair& c : fvLevelCounts[i]) {
            weighted.push_back(c.first);
            unweighted.push_back(c.second);
        }
        DisplayI("Factor number (starting from 0)", i);
        DisplayDV("Vector of weighted case counts for categories of this factor", weighted, false);
        DisplayDV("Vector of unweighted case counts for categories of this factor", unweighted, false);
    }
}

void AkFactorCounts::DisplayDependentCounts() const {
    using namespace AkDisplay_820;
    if (fbHasDepCounts) {
        std::vector<double> weighted, unweighted;
        for (const CountPair& c : fvDepCounts) {
            weighted.push_back(c.first);
            unweighted.push_back(c.second);
        }
        DisplayDV("Vector of weighted case counts for categories of the dependent variable", weighted, false);
        DisplayDV("Vector of unweighted case counts for categories of the dependent variable", unweighted, false);
    } else {
        DisplayText(1L, "Vector of case counts for categories of the dependent variable undefined");
    }
}

void AkFactorCounts::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "");
    DisplayText(1L, "AkFactorCounts display start");
    DisplayI("The number of factors", fNFactors);
    DisplayI("Index of the weight variable", fFreqWeightVar);
    DisplayIV("Vector of factor indices", fvFactors);
    DisplayIV("Vector of factor numbers of categories", fvNCategories);
    DisplayFactorCounts();
    // The same condition the constructor uses for fbHasDepCounts, so the dependent section is left
    // out entirely when no such counts are kept.
    if (fDependentVar >= 0 && fNDepCategories > 0) {
        DisplayI("Index of the dependent categorical variable", fDependentVar);
        DisplayI("Number of categories for dependent variable", fNDepCategories);
        DisplayDependentCounts();
    }
    DisplayText(1L, "AkFactorCounts display end");
    DisplayText(1L, "");
}

} // namespace ReVero_820
