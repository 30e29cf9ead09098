#ifndef PMMLCORE_SCOREVALUEPROBABILITYSET_H
#define PMMLCORE_SCOREVALUEPROBABILITYSET_H

#include "pmmlcore/ScoreValueProbability.h"

#include <ostream>
#include <vector>

namespace AkVelmoraScore_820 {

/// The value probability pairs of a target field in insertion order, owned by the set.
/// Duplicate values are allowed; lookups find the first match. The virtual slot order is part
/// of the interface.
class ScoreValueProbabilitySet {
public:
    virtual ~ScoreValueProbabilitySet() = default;
    /// A deep copy owned by the caller.
    virtual ScoreValueProbabilitySet* Clone() const = 0;
    /// Appends and owns a non-null pair; false for null.
    virtual bool Add(ScoreValueProbability* pair) = 0;
    /// Deletes the first pair whose value equals the argument's; false for null or no match.
    /// The argument stays the caller's.
    virtual bool Remove(const ScoreValueProbability* pair) = 0;
    virtual int Size() const = 0;
    /// The pairs, still owned by the set.
    virtual const std::vector<ScoreValueProbability*>& GetAllValueProbabilities() const = 0;
    /// The probability of the first pair whose value == value; 0 for null or no match.
    virtual double GetProbabilityOfValue(const ScoreValue* value) const = 0;
    /// Whether some pair's value == value; false for null.
    virtual bool Contains(const ScoreValue* value) const = 0;
    virtual std::ostream& Display(std::ostream& out) const = 0;

protected:
    ScoreValueProbabilitySet() = default;
    ScoreValueProbabilitySet(const ScoreValueProbabilitySet&) = default;
    ScoreValueProbabilitySet& operator=(const ScoreValueProbabilitySet&) = default;
};

} // namespace AkVelmoraScore_820

#endif
