#include "pmmlcore/ValueProbability.h"

namespace AkVelmoraScore_820 {

namespace {

bool IsProbability(double p) { return p >= 0.0 && p <= 1.0; }  // false for not-a-number

} // namespace

ValueProbability::ValueProbability(const ValueProbability& other)
    : ScoreValueProbability(other),
      fpValue(other.fpValue != nullptr ? other.fpValue->Clone() : nullptr),
      fProbability(other.fProbability) {}

ValueProbability& ValueProbability::operator=(const ValueProbability& other) {
    if (this != &other) {
        ScoreValue* copy = other.fpValue != nullptr ? other.fpValue->Clone() : nullptr;
        delete fpValue;
        fpValue = copy;
        fProbability = other.fProbability;
    }
    return *this;
}

ValueProbability::~ValueProbability() { delete fpValue; }

bool ValueProbability::SetValueProbability(ScoreValue* value, double p) {
    if (value == nullptr || !IsProbability(p)) return false;
    if (value != fpValue) delete fpValue;
    fpValue = value;
    fProbability = p;
    return true;
}

bool ValueProbability::SetProbability(double p) {
    if (!IsProbability(p)) return false;
    fProbability = p;
    return true;
}

ScoreValueProbability* ValueProbability::Clone() const { return new ValueProbability(*this); }

bool ValueProbability::operator==(const ScoreValueProbability& other) const {
    const ScoreValue* theirs = other.GetValue();
    return fpValue != nullptr && theirs != nullptr && *fpValue == *theirs;
}

bool ValueProbability::operator>(const ScoreValueProbability& other) const {
    const ScoreValue* theirs = other.GetValue();
    return fpValue != nullptr && theirs != nullptr && *fpValue > *theirs;
}

bool ValueProbability::operator<(const ScoreValueProbability& other) const {
    const ScoreValue* theirs = other.GetValue();
    return fpValue != nullptr && theirs != nullptr && *fpValue < *theirs;
}

bool ValueProbability::operator<=(const ScoreValueProbability& other) const {
    const ScoreValue* theirs = other.GetValue();
    return fpValue != nullptr && theirs != nullptr && *fpValue <= *theirs;
}

bool ValueProbability::operator>=(const ScoreValueProbability& other) const {
    const ScoreValue* theirs = other.GetValue();
    return fpValue != nullptr && theirs != nullptr && *fpValue >= *theirs;
}

std::ostream& ValueProbability::Display(std::ostream& out) const {
    out << "Value: " << (fpValue != nullptr ? fpValue->GetString() : std::string("NULL")) << ";  "
        << "Probability: " << fProbability << "\n";
    return out;
}

} // namespace AkVelmoraScore_820
