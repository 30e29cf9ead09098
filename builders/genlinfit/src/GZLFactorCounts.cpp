/*
 * Counts factor levels on top of AkFactorCounts and lets one object take over the dependent counts
 * of another instead of counting them itself. CanTakeDependentCountsOf has to be asked before
 * counting starts, because it demands that both sides still hold zeros; UpdateFactors counts
 * without the dependent's part, and TakeDependentCountsOf copies that part from the source.
 */
#include "genlinfit/GZLFactorCounts.h"

#include "statbase/core/AkDisplay.h"

namespace GZLM_NAMESPACE_800 {

GZLFactorCounts::GZLFactorCounts(const std::vector<int>& factors, const std::vector<int>& sizes, int frequencyWeight,
                                 int dependent, int nDependentCategories, int offsetVariable, double offsetValue,
                                 AkConst::AkOffsetType offsetForm)
    : AkFactorCounts(factors, sizes, frequencyWeight, dependent, nDependentCategories, 0, offsetVariable,
                     offsetValue, offsetForm) {}

bool GZLFactorCounts::UpdateFactors(const AkCommon_820::Record& record) {
    if (record.Size() < fMinRecordSize)
        return false;
    return CountFactorLevels(record, FreqWeight(record), nullptr);
}

bool GZLFactorCounts::CanTakeDependentCountsOf(const GZLFactorCounts& source) const {
    if (!fbHasDepCounts || !source.fbHasDepCounts || fDependentVar != source.fDependentVar ||
        fNDepCategories != source.fNDepCategories || fFreqWeightVar != source.fFreqWeightVar ||
        fOrigin != source.fOrigin || fOffsetType != AkConst::OFFSET_NONE)
        return false;
    // Factors are matched by index and number of categories, in whatever order, and the source may
    // have more of them. A source with factors 4 (3 levels) and 7 (2 levels) serves an object with
    // factor 7 (2 levels), but not one that gives factor 7 four levels.
    for (int i = 0; i < fNFactors; ++i) {
        bool found = false;
        for (int j = 0; j < source.fNFactors && !found; ++j)
            found = source.fvFactors[j] == fvFactors[i] && source.fvNCategories[j] == fvNCategories[i];
        if (!found)
            return false;
    }
    const auto untouched = [](const CountList& counts) {
        for (const CountPair& c : counts) {
            if (c.first != 0.0 || c.second != 0.0)
                return false;
        }
        return true;
    };
    return untouched(fvDepCounts) && untouched(fvOffsetSums) && untouched(source.fvDepCounts) &&
           untouched(source.fvOffsetSums);
}

void GZLFactorCounts::TakeDependentCountsOf(const GZLFactorCounts& source) {
    fvDepCounts = source.fvDepCounts;
    // The offset sums are rebuilt rather than copied, since this object has no offset while the
    // source may have one. A count pair of (12, 9) gives the offset pair (0, 12).
    for (std::size_t i = 0; i < fvOffsetSums.size() && i < fvDepCounts.size(); ++i)
        fvOffsetSums[i] = CountPair(0.0, fvDepCounts[i].first);
}

void GZLFactorCounts::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLFactorCounts display start");
    DisplayI("The number of factors", fNFactors);
    DisplayI("Index of the weight variable", fFreqWeightVar);
    DisplayIV("Vector of factor indices", fvFactors);
    DisplayIV("Vector of factor numbers of categories", fvNCategories);
    DisplayFactorCounts();
    DisplayI("Index of the dependent categorical variable", fDependentVar);
    DisplayI("Number of categories for dependent variable", fNDepCategories);
    DisplayDependentCounts();
    DisplayText(1L, "GZLFactorCounts display end");
}

} // namespace GZLM_NAMESPACE_800
