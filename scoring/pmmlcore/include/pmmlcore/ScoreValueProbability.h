#ifndef PMMLCORE_SCOREVALUEPROBABILITY_H
#define PMMLCORE_SCOREVALUEPROBABILITY_H

#include "pmmlcore/ScoreValue.h"

#include <ostream>

namespace AkVelmoraScore_820 {

/// A category value of a field paired with a probability (a target's prior probability). The
/// pair owns its value. The virtual slot order is part of the interface.
class ScoreValueProbability {
public:
    virtual ~ScoreValueProbability() = default;
    /// Takes ownership of a non-null value with 0 <= p <= 1; false (nothing changes, value
    /// stays the caller's) otherwise.
    virtual bool SetValueProbability(ScoreValue* value, double p) = 0;
    /// Stores 0 <= p <= 1; false (unchanged) otherwise, a not-a-number included.
    virtual bool SetProbability(double p) = 0;
    /// A deep copy owned by the caller.
    virtual ScoreValueProbability* Clone() const = 0;
    /// The held values compared by their own operators; the probabilities take no part. A pair
    /// without a value compares false.
    virtual bool operator==(const ScoreValueProbability& other) const = 0;
    virtual bool operator>(const ScoreValueProbability& other) const = 0;
    virtual bool operator<(const ScoreValueProbability& other) const = 0;
    virtual bool operator<=(const ScoreValueProbability& other) const = 0;
    virtual bool operator>=(const ScoreValueProbability& other) const = 0;
    virtual double GetProbability() const = 0;
    /// The held value, still owned by the pair; null when there is none.
    virtual ScoreValue* GetValue() const = 0;
    /// "Value: <text>;  Probability: <p>" and a line feed.
    virtual std::ostream& Display(std::ostream& out) const = 0;

protected:
    ScoreValueProbability() = default;
    ScoreValueProbability(const ScoreValueProbability&) = default;
    ScoreValueProbability& operator=(const ScoreValueProbability&) = default;
};

} // namespace AkVelmoraScore_820

#endif
