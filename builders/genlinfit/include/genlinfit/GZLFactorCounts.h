#ifndef GENLINFIT_GZLFACTORCOUNTS_H
#define GENLINFIT_GZLFACTORCOUNTS_H

#include "lsqcore/AkFactorCounts.h"
#include "statbase/core/AkConst.h"

#include <vector>

namespace GZLM_NAMESPACE_800 {

// Weighted and unweighted counts of each category of each factor and of the dependent, with
// offset sums per dependent category: the linear-model library's factor counts over category
// codes 0 .. n-1. A value's code is the value plus 0.5 truncated toward zero; the missing value,
// a NaN, an infinity and a value whose code does not fit an int are out of range (tested before
// any conversion). Update answers false when some factor is out of range (the others are still
// counted, the dependent is not), or when the dependent is; a record too short for the
// variables counts nothing.
class GZLFactorCounts : public ReVero_820::AkFactorCounts {
public:
    // Dependent counts and offset sums exist when the dependent is not negative and has a
    // positive number of categories.
    GZLFactorCounts(const std::vector<int>& factors, const std::vector<int>& sizes, int frequencyWeight,
                    int dependent, int nDependentCategories, int offsetVariable, double offsetValue,
                    AkConst::AkOffsetType offsetForm);

    // Counts the record's factor levels only, as Update does, and not the dependent: false when
    // the record is too short for the variables Update reads or some factor has no valid level.
    bool UpdateFactors(const AkCommon_820::Record& record);
    // Update of counts without factors, in line for the first pass's record loop (Update's call
    // goes through the linear-model library's procedure linkage table): the same rules.
    bool UpdateWithoutFactors(const AkCommon_820::Record& record) {
        if (record.Size() < fMinRecordSize)
            return false;
        return CountDependent(record, FreqWeight(record));
    }

    // Whether these counts may take their dependent counts from `source` while both count the
    // same records: both have dependent counts of the same variable, categories and frequency
    // weight, these take no offset, every factor of these is a factor of the source with the
    // same categories (so a record whose dependent the source counts these would count too), and
    // neither has counted a dependent yet.
    bool CanTakeDependentCountsOf(const GZLFactorCounts& source) const;
    // The dependent counts Update would have made over the records whose dependent the source
    // counted: the source's counts, and offset sums of (0 x w, w) each, that is 0 and the
    // weighted count (every weight counted is finite).
    void TakeDependentCountsOf(const GZLFactorCounts& source);

    void Display() const;
};

} // namespace GZLM_NAMESPACE_800

#endif
