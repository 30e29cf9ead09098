#ifndef LSQCORE_AKREGPARAMSTATSFILL_H
#define LSQCORE_AKREGPARAMSTATSFILL_H

// The per-parameter statistics that the output statistics of the regression components build
// alike from a fitted model. Internal to the library.

#include "lsqcore/AkRegrParameter.h"
#include "lsqcore/AkRegrParameterStats.h"
#include "statbase/matrix/AkBitSet.h"

#include <vector>

namespace ReVero_820 {

// One record per parameter: its index, its estimate (0 beyond the estimates), redundant when
// its bit in nonRedundant is clear, and its model effect.
inline std::vector<AkRegrParameterStats> MakeRegParamStats(const std::vector<AkRegrParameter>& parameters,
                                                           const std::vector<double>& estimates,
                                                           const AkBitSet& nonRedundant) {
    std::vector<AkRegrParameterStats> stats(parameters.size());
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        AkRegrParameterStats& s = stats[i];
        s.paramIndex = static_cast<int>(i);
        s.estimate = i < estimates.size() ? estimates[i] : 0.0;
        s.redundant = !nonRedundant.IsIn(static_cast<int>(i));
        s.modelEffectIndex = parameters[i].GetEffectIndex();
    }
    return stats;
}

} // namespace ReVero_820

#endif
