#ifndef MINIMIZER_IAKOPTDATAHANDLER_H
#define MINIMIZER_IAKOPTDATAHANDLER_H

#include "minimizer/IAkOptAccumStats.h"
#include "statbase/core/AkWarnings.h"

namespace ReVero_820 {

/// Implemented by the optimizer's user: runs the computations at the current estimates on request.
class IAkOptDataHandler {
public:
    /// Request bits of ComputeStatsForOptimizer.
    enum : unsigned {
        REQ_OBJECTIVE = 1,      ///< the objective
        REQ_GRADIENT = 2,       ///< the gradient
        REQ_HESSIAN = 4,        ///< the Hessian of the method set by ResetAccumStats
        REQ_FISHER_HESSIAN = 8  ///< the Fisher-scoring Hessian
    };

    virtual ~IAkOptDataHandler() = default;

    /// Keeps the statistics object the computations fill; Estimate calls it once at its start.
    virtual void SetStatsModel(IAkOptAccumStats* stats) = 0;
    /// Sets the Hessian method for the following requests (the optimizer passes false as flag):
    /// before a run's first evaluation, at the hybrid switch and around Fisher-scoring retries.
    virtual void ResetAccumStats(AkConst::AkHessianCompMethod method, bool flag) = 0;
    /// The statistics object; not called by the optimizer.
    virtual const IAkOptAccumStats* GetAccumStats() const = 0;
    virtual IAkOptAccumStats* GetAccumStats() = 0;
    /// Forgets the statistics object; not called by the optimizer.
    virtual void CleanStatsModel() = 0;
    /// Computes what the request bits ask for at the current estimates; an error status stops
    /// the optimization with that status.
    virtual AkCommon_820::AkStatus ComputeStatsForOptimizer(unsigned request) = 0;
    /// The user's warnings; not called by the optimizer.
    virtual AkCommon_820::AkWarnings GetWarnings() const = 0;
    /// Diagnostic dump; not called by the optimizer.
    virtual void Display() const = 0;
};

} // namespace ReVero_820

#endif
