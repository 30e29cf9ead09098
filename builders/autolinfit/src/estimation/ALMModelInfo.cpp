#include "autolinfit/estimation/ALMModelInfo.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/stats/AkTopNKeeper.h"

#include <algorithm>
#include <cmath>

namespace AkALM_820 {

namespace {

// Set flags among the first n of a set (flags beyond its size count as clear).
int SetFlagsBelow(const ReVero_820::AkBitSet& flags, int n) {
    const int m = std::min(n, flags.Size());
    return m > 0 ? flags.InRangeS(0, m) : 0;
}

bool Differ(double a, double b) {
    return std::fabs(a - b) >= ReVero_820::kTopNTieTolerance;
}

} // namespace

bool ALMModelInfo::operator<(const ALMModelInfo& other) const {
    if (Differ(fCriterionValue, other.fCriterionValue))
        return fCriterionValue < other.fCriterionValue;
    if (Differ(fSecondValue, other.fSecondValue))
        return fSecondValue < other.fSecondValue;

    // Fewer parameters in the model first when ascending; the order flips when descending so
    // that a descending keeper, which ranks by the reversed order, also puts it first.
    const int s = fExclusionFlags.Size();
    const int outHere = SetFlagsBelow(fExclusionFlags, s);
    const int outThere = SetFlagsBelow(other.fExclusionFlags, s);
    if (outHere != outThere)
        return fbAscending ? s - outHere < s - outThere : s - outThere < s - outHere;

    // The first effect in exactly one of the two models, scanning from the scan start to the
    // end and then from the first effect up to the scan start.
    const int n = fEffects.Size();
    const int start = std::max(fScanStart, 0);
    for (int pass = 0; pass < 2; ++pass) {
        const int from = pass == 0 ? start : 0;
        const int to = pass == 0 ? n : std::min(start, n);
        for (int i = from; i < to; ++i) {
            const bool here = fEffects.IsIn(i);
            const bool there = other.fEffects.IsIn(i);
            if (here != there)
                return fbAscending ? here : there;
        }
    }
    return fExclusionFlags < other.fExclusionFlags;
}

void ALMModelInfo::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "Start display of ALMModelInfo. Included effect flags:");
    fEffects.Display();
    DisplayDV("Beta", fvCoefficients, false);
    DisplayD("Criterion value", fCriterionValue);
    DisplayD("Criterion value", fSecondValue);
    DisplayD("R Square value", fRSquare);
    DisplayText(1L, "End display of ALMModelInfo");
}

} // namespace AkALM_820
