#ifndef PMMLCORE_SCOREVARSTATS_H
#define PMMLCORE_SCOREVARSTATS_H

#include "pmmlcore/ScoreValue.h"

namespace AkVelmoraScore_820 {

/// The statistics of a variable that plug-ins read for normalisations and missing-value
/// replacement. The virtual slot order is part of the interface.
class ScoreVarStats {
public:
    virtual ~ScoreVarStats() = default;
    /// A deep copy owned by the caller.
    virtual ScoreVarStats* Clone() const = 0;
    virtual void SetMin(double x) = 0;
    virtual void SetMax(double x) = 0;
    virtual void SetStddev(double x) = 0;
    virtual void SetMean(double x) = 0;
    /// Keeps a clone of value (null clears); the caller keeps value.
    virtual void SetMissingReplacement(const ScoreValue* value) = 0;
    virtual double GetMin() const = 0;
    virtual double GetMax() const = 0;
    virtual double GetStddev() const = 0;
    virtual double GetMean() const = 0;
    /// The replacement, still owned by the statistics; null when none.
    virtual ScoreValue* GetMissingReplacement() const = 0;

protected:
    ScoreVarStats() = default;
    ScoreVarStats(const ScoreVarStats&) = default;
    ScoreVarStats& operator=(const ScoreVarStats&) = default;
};

} // namespace AkVelmoraScore_820

#endif
