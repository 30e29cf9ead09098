#ifndef PMMLCORE_SCOREMISSINGVALUESET_H
#define PMMLCORE_SCOREMISSINGVALUESET_H

#include "pmmlcore/ScoreValueRange.h"

#include <ostream>
#include <vector>

namespace AkVelmoraScore_820 {

/// The user-missing values of a variable: owned ranges in insertion order, no two equal. The
/// virtual slot order is part of the interface.
class ScoreMissingValueSet {
public:
    virtual ~ScoreMissingValueSet() = default;
    /// A deep copy owned by the caller.
    virtual ScoreMissingValueSet* Clone() const = 0;
    /// Appends and owns a range; false (the range stays the caller's) for null or a range equal
    /// to one held.
    virtual bool Add(ScoreValueRange* range) = 0;
    /// Deletes the held range equal to range; false for null or none. The argument stays the
    /// caller's.
    virtual bool Remove(const ScoreValueRange* range) = 0;
    virtual int Size() const = 0;
    /// Whether a held range is equal to range; false for null.
    virtual bool Contains(const ScoreValueRange* range) const = 0;
    /// A copy of the list; the ranges stay owned by the set.
    virtual std::vector<ScoreValueRange*> GetMissingValues() const = 0;
    virtual std::ostream& Display(std::ostream& out) const = 0;

protected:
    ScoreMissingValueSet() = default;
    ScoreMissingValueSet(const ScoreMissingValueSet&) = default;
    ScoreMissingValueSet& operator=(const ScoreMissingValueSet&) = default;
};

} // namespace AkVelmoraScore_820

#endif
