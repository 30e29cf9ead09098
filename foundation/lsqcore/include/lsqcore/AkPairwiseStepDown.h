#ifndef LSQCORE_AKPAIRWISESTEPDOWN_H
#define LSQCORE_AKPAIRWISESTEPDOWN_H

#include "lsqcore/AkEmmeansStats.h"
#include "lsqcore/AkTestStats.h"
#include "statbase/core/AkConst.h"

#include <functional>
#include <vector>

namespace ReVero_820 {

// Critical value of a two-sided interval: the quantile at `level` for `df` degrees of freedom
// (missing when it cannot be formed).
using AkCriticalValueFunc = std::function<double(double level, double df)>;

// The quantile level of the two-sided interval of one of m comparisons adjusted by `method`:
// 0.5 + 0.5 conf for least significant difference, 1 - alpha / (2m) for Bonferroni,
// 0.5 + 0.5 conf^(1/m) for Sidak; missing for the step-down methods and any other value.
double AkPairwiseAdjustedLevel(AkConst::AkPAdjustMethod method, int m, double confidenceLevel);

// One pairwise comparison's record from its test: difference, standard error, denominator
// degrees of freedom, statistic and bounds; the significance unadjusted for the step-down
// methods (adjusted by AkPairwiseStepDown once every pair is known), else adjusted. The
// categories are left as they are.
void AkPairwiseRecordFromTest(const AkTestStats& test, AkConst::AkPAdjustMethod method, AkEmmeansStats& stats);

// Step-down (sequential Bonferroni or sequential Sidak) adjustment of the ordered pairwise
// comparisons of k cells. stats holds pair j at index j (j <-> (a, b) with a = j div (k - 1),
// b = j mod (k - 1), plus 1 when that is >= a), each significance unadjusted. The upper pairs
// (a < b) with a significance are sorted by ascending p (ties in pair order); the r-th of them is
// adjusted with the multiplier comparisons - r, never below the one before it, and its bounds
// are recomputed at the matching level through `critical`. Every mirror (b, a) then takes its
// upper pair's significance and the negated, swapped bounds. Does nothing for another method,
// k < 2 or fewer than k(k - 1) records.
void AkPairwiseStepDown(std::vector<AkEmmeansStats>& stats, int k, int comparisons, AkConst::AkPAdjustMethod method,
                        AkConst::AkTestType testType, double confidenceLevel, const AkCriticalValueFunc& critical);

} // namespace ReVero_820

#endif
