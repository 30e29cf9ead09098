#ifndef MINIMIZER_IAKOPTDATAHANDLER_H
#define MINIMIZER_IAKOPTDATAHANDLER_H

#include "minimizer/IAkOptAccumStats.h"
#include "statbase/core/AkWarnings.h"

namespace ReVero_820 {

// Implemented by the optimizer's user: runs the computations at the current estimates on request.
class IAkOptDataHandler {
public:
    // Request bits of ComputeStatsForOptimizer.
    enum : unsigned {
        REQ_OBJECTIVE = 1,
        REQ_GRADIENT = 2,
        REQ_HESSIAN = 4,
        REQ_FISHER_HESSIAN = 8
    };

    virtual ~IAkOptDataHandler() = default;

    virtual void SetStatsModel(IAkOptAccumStats* stats) = 0;
    virtual void ResetAccumStats(AkConst::AkHessianCompMethod method, bool flag) = 0;
    virtual const IAkOptAccumStats* GetAccumStats() const = 0;
    virtual IAkOptAccumStats* GetAccumStats() = 0;
    virtual void CleanStatsModel() = 0;
    // Computes what the request bits ask for; an error status stops the optimization.
    virtual AkCommon_820::AkStatus ComputeStatsForOptimizer(unsigned request) = 0;
    virtual AkCommon_820::AkWarnings GetWarnings() const = 0;
    virtual void Display() const = 0;
};

} // namespace ReVero_820

#endif
