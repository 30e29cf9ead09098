#ifndef LSQCORE_IAKDATAHANDLER_H
#define LSQCORE_IAKDATAHANDLER_H

#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatus.h"

#include <vector>

namespace ReVero_820 {

class IAkAccumStats;
class IAkRegModel;

// The data passes of a regression optimizer: the handler feeds every usable row of its data,
// expanded by the model, into the accumulator. Neither the accumulator nor the model is owned.
class IAkDataHandler {
public:
    virtual ~IAkDataHandler() = default;

    virtual void SetStatsModel(IAkAccumStats* accumulator, const IAkRegModel* model) = 0;
    // The accumulator's Reset (nothing without an accumulator).
    virtual void ResetAccumStats(AkConst::AkHessianCompMethod method, bool separationCheck) = 0;
    virtual void CleanStatsModel() = 0;
    // One pass over the data.
    virtual AkCommon_820::AkStatus ComputeStatsForOptimizer(bool logLikelihoodOnly) = 0;
    virtual std::vector<AkCommon_820::AkStatus> GetWarnings() const = 0;
    virtual void Display() const = 0;
};

} // namespace ReVero_820

#endif
