/*
 * Holds the statistics of one estimated mean together with the categories it belongs to, and
 * prints them.
 */
#include "lsqcore/AkEmmeansStats.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

namespace ReVero_820 {

using AkCommon_820::AkMV;

AkEmmeansStats::AkEmmeansStats() {
    Reset();
}

// Sets every statistic to the missing value instead of 0, so that a result not computed cannot be
// mistaken for a real zero; the constructor relies on this for its initial state.
void AkEmmeansStats::Reset() {
    categories.clear();
    mean = AkMV::Missing();
    standardError = AkMV::Missing();
    lower = AkMV::Missing();
    upper = AkMV::Missing();
    significance = AkMV::Missing();
    df = AkMV::Missing();
    t = AkMV::Missing();
}

void AkEmmeansStats::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkEmmeansStats display start");
    DisplayIV("Categories", categories);
    DisplayDF("Mean", mean);
    DisplayDF("Standard error", standardError);
    DisplayDF("Lower", lower);
    DisplayDF("Upper", upper);
    DisplayDF("Significance", significance);
    DisplayDF("Degree of freedom", df);
    DisplayDF("T statistics ", t);
    DisplayText(1L, "AkEmmeansStats display end");
}

} // namespace ReVero_820
