/*
 * Creates the optimizer that matches params.estimationMethod, either active set or adjusting
 * direction; the caller owns the returned object and must test for null, which stands for a method
 * outside these two.
 */
#include "minimizer/AkOptimFactory.h"

#include "minimizer/AkOptimActiveSet.h"
#include "minimizer/AkOptimAdjustingDirection.h"

namespace ReVero_820 {

IAkOptimizer* AkOptimFactory::OptimFactory(IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                                           std::vector<double>& estimates, const AkOptimParams& params) {
    switch (params.estimationMethod) {
    case AkConst::EST_ACTIVE_SET: return new AkOptimActiveSet(handler, stats, estimates, params);
    case AkConst::EST_ADJUSTING_DIRECTION: return new AkOptimAdjustingDirection(handler, stats, estimates, params);
    default: return nullptr;
    }
}

} // namespace ReVero_820
