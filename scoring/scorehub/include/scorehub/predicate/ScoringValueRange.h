#ifndef SCOREHUB_SCORINGVALUERANGE_H
#define SCOREHUB_SCORINGVALUERANGE_H

#include "statbase/core/Value.h"

#include <ostream>

namespace AkScoring_820 {

/// A range of values between two bounds, each end included or not: the entries of a scale
/// split. An interface without data; the virtual slot order is fixed.
class ScoringValueRange {
public:
    virtual ~ScoringValueRange() = default;
    /// Equal bounds (by Value equality) and equal end flags.
    virtual bool operator==(const ScoringValueRange& other) const = 0;
    /// A deep copy, owned by the caller.
    virtual ScoringValueRange* Clone() const = 0;
    /// Replace a bound (the range takes the value); null is ignored.
    virtual void SetMin(AkCommon_820::Value* value) = 0;
    virtual void SetMax(AkCommon_820::Value* value) = 0;
    /// Whether the value lies in the range; false for null.
    virtual bool IsInRange(const AkCommon_820::Value* value) const = 0;
    virtual AkCommon_820::Value* GetMin() const = 0;
    virtual AkCommon_820::Value* GetMax() const = 0;
    /// Whether the high (low) end is included.
    virtual bool GetHighEnd() const = 0;
    virtual bool GetLowEnd() const = 0;
    /// Diagnostic text of the range.
    virtual std::ostream& Display(std::ostream& out) const = 0;
};

} // namespace AkScoring_820

#endif
