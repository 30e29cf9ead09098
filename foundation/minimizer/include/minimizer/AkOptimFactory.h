#ifndef MINIMIZER_AKOPTIMFACTORY_H
#define MINIMIZER_AKOPTIMFACTORY_H

#include "minimizer/AkOptimParams.h"
#include "minimizer/IAkOptDataHandler.h"
#include "minimizer/IAkOptimizer.h"

#include <vector>

namespace ReVero_820 {

/// Creates the optimizer that the parameters' estimation method names.
class AkOptimFactory {
public:
    /// A new optimizer owned by the caller: the active-set optimizer for estimation method 2,
    /// the adjusting-direction optimizer for 1, null for any other method. estimates holds the
    /// starting values and becomes the optimizer's working vector; handler, stats and params
    /// must outlive the optimizer. A construction problem (an error status of stats, 501 for a
    /// null stats, 503 for a matrix that cannot be sized) is kept in the optimizer's status and
    /// returned by its first Estimate. The factory does not test params.IsValid().
    static IAkOptimizer* OptimFactory(IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                                      std::vector<double>& estimates, const AkOptimParams& params);
};

} // namespace ReVero_820

#endif
