#ifndef PMMLCORE_VALUEPROBABILITY_H
#define PMMLCORE_VALUEPROBABILITY_H

#include "pmmlcore/ScoreValueProbability.h"

namespace AkVelmoraScore_820 {

/// The value probability pair: an owned value (null in a default pair) and a probability.
class ValueProbability : public ScoreValueProbability {
public:
    /// No value, probability 0.
    ValueProbability() = default;
    /// Takes ownership of value; p is stored without a range test.
    ValueProbability(ScoreValue* value, double p) : fpValue(value), fProbability(p) {}
    /// A clone of the other pair's value and its probability.
    ValueProbability(const ValueProbability& other);
    ValueProbability& operator=(const ValueProbability& other);
    ~ValueProbability() override;

    /// A replaced value is deleted unless it is the value given.
    bool SetValueProbability(ScoreValue* value, double p) override;
    bool SetProbability(double p) override;
    ScoreValueProbability* Clone() const override;
    bool operator==(const ScoreValueProbability& other) const override;
    bool operator>(const ScoreValueProbability& other) const override;
    bool operator<(const ScoreValueProbability& other) const override;
    bool operator<=(const ScoreValueProbability& other) const override;
    bool operator>=(const ScoreValueProbability& other) const override;
    double GetProbability() const override { return fProbability; }
    ScoreValue* GetValue() const override { return fpValue; }
    std::ostream& Display(std::ostream& out) const override;

private:
    ScoreValue* fpValue = nullptr;
    double fProbability = 0.0;
};

} // namespace AkVelmoraScore_820

#endif
