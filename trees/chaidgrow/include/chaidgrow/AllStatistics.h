#ifndef CHAIDGROW_ALLSTATISTICS_H
#define CHAIDGROW_ALLSTATISTICS_H

#include "treecommon/SystemMissing.h"

namespace chaid_800 {

// The result of one test: statistic (chi-square or F), first and second degrees of freedom
// (the second missing for chi-square tests) and p-value; all missing when empty.
struct AllStatistics {
    double statistic = systemMissingValue();
    double df1 = systemMissingValue();
    double df2 = systemMissingValue();
    double pValue = systemMissingValue();

    bool IsEmpty() const {
        const double m = systemMissingValue();
        return statistic == m && df1 == m && df2 == m && pValue == m;
    }
};

} // namespace chaid_800

#endif
