#ifndef LSQCORE_IAKDATAHANDLER_H
#define LSQCORE_IAKDATAHANDLER_H

#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatus.h"

#include <vector>

namespace ReVero_820 {

class IAkAccumStats;
class IAkRegModel;

/// The data passes of a regression optimizer: the handler feeds every usable row of its data,
/// expanded by the model, into the accumulator. Neither the accumulator nor the model is owned.
class IAkDataHandler {
public:
    virtual ~IAkDataHandler() = default;

    /// Keeps the accumulator and the model the passes feed and expand with (both borrowed).
    virtual void SetStatsModel(IAkAccumStats* accumulator, const IAkRegModel* model) = 0;
    /// The accumulator's Reset (nothing without an accumulator).
    virtual void ResetAccumStats(AkConst::AkHessianCompMethod method, bool separationCheck) = 0;
    /// Forgets the accumulator and the model.
    virtual void CleanStatsModel() = 0;
    /// One pass over the data, feeding every usable row to the accumulator (rows whose category
    /// or level combination the model does not know are skipped); answers the pass's status.
    /// Record road: 303 without an accumulator or model or when the accumulator refuses a row,
    /// 307 when the source cannot be rewound, 304 for a null record, a kept error at once.
    /// Pattern road: 313 for either failure, 1 when cancelled.
    virtual AkCommon_820::AkStatus ComputeStatsForOptimizer(bool logLikelihoodOnly) = 0;
    /// The warnings gathered by the passes.
    virtual std::vector<AkCommon_820::AkStatus> GetWarnings() const = 0;
    /// Diagnostic dump through the display stream.
    virtual void Display() const = 0;
};

} // namespace ReVero_820

#endif
