#ifndef PMMLCORE_SCOREVALUERANGE_H
#define PMMLCORE_SCOREVALUERANGE_H

#include "pmmlcore/ScoreValue.h"

#include <ostream>

namespace AkVelmoraScore_820 {

/// A range of values between two owned bounds, each end included or not; a range whose bounds
/// are equal stands for one value. The virtual slot order is part of the interface.
class ScoreValueRange {
public:
    virtual ~ScoreValueRange() = default;
    /// Equal bounds (by the bounds' own operator==) and the same end flags.
    virtual bool operator==(const ScoreValueRange& other) const = 0;
    /// A deep copy owned by the caller.
    virtual ScoreValueRange* Clone() const = 0;
    /// The range owns the new lower bound; null is ignored.
    virtual void SetMin(ScoreValue* value) = 0;
    /// The range owns the new upper bound; null is ignored.
    virtual void SetMax(ScoreValue* value) = 0;
    /// Whether the value lies in the range; false for null.
    virtual bool IsInRange(const ScoreValue* value) const = 0;
    virtual bool IsInRange(double x) const = 0;
    /// The lower bound, still owned by the range.
    virtual ScoreValue* GetMin() const = 0;
    /// The upper bound, still owned by the range.
    virtual ScoreValue* GetMax() const = 0;
    /// Whether the upper bound belongs to the range.
    virtual bool GetHighEnd() const = 0;
    /// Whether the lower bound belongs to the range.
    virtual bool GetLowEnd() const = 0;
    virtual std::ostream& Display(std::ostream& out) const = 0;

protected:
    ScoreValueRange() = default;
    ScoreValueRange(const ScoreValueRange&) = default;
    ScoreValueRange& operator=(const ScoreValueRange&) = default;
};

} // namespace AkVelmoraScore_820

#endif
