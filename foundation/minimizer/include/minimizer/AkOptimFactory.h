#ifndef MINIMIZER_AKOPTIMFACTORY_H
#define MINIMIZER_AKOPTIMFACTORY_H

#include "minimizer/AkOptimParams.h"
#include "minimizer/IAkOptDataHandler.h"
#include "minimizer/IAkOptimizer.h"

#include <vector>

namespace ReVero_820 {

class AkOptimFactory {
public:
    // A new optimizer for the parameters' estimation method (owned by the caller), or null for
    // an unknown method. estimates holds the starting values and becomes the optimizer's working
    // vector; handler, stats and params must outlive the optimizer. A construction problem is
    // kept in the optimizer's status and returned by its first Estimate.
    static IAkOptimizer* OptimFactory(IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                                      std::vector<double>& estimates, const AkOptimParams& params);
};

} // namespace ReVero_820

#endif
