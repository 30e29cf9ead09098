#include "pmmlcore/ValueLbl.h"

namespace AkVelmoraScore_820 {

ValueLbl::ValueLbl(const ValueLbl& other)
    : ScoreValueLabel(other), fpValue(other.fpValue != nullptr ? other.fpValue->Clone() : nullptr), fLabel(other.fLabel) {}

ValueLbl& ValueLbl::operator=(const ValueLbl& other) {
    if (this != &other) {
        ScoreValue* copy = other.fpValue != nullptr ? other.fpValue->Clone() : nullptr;
        delete fpValue;
        fpValue = copy;
        fLabel = other.fLabel;
    }
    return *this;
}

ValueLbl::~ValueLbl() { delete fpValue; }

bool ValueLbl::SetValueLabel(ScoreValue* value, const std::string& label) {
    if (value == nullptr || label.empty()) return false;
    if (value != fpValue) delete fpValue;
    fpValue = value;
    fLabel = label;
    return true;
}

bool ValueLbl::SetLabel(const std::string& label) {
    if (label.empty()) return false;
    fLabel = label;
    return true;
}

ScoreValueLabel* ValueLbl::Clone() const { return new ValueLbl(*this); }

bool ValueLbl::operator==(const ScoreValueLabel& other) const {
    const ScoreValue* theirs = other.GetValue();
    return fpValue != nullptr && theirs != nullptr && *fpValue == *theirs;
}

bool ValueLbl::operator>(const ScoreValueLabel& other) const {
    const ScoreValue* theirs = other.GetValue();
    return fpValue != nullptr && theirs != nullptr && *fpValue > *theirs;
}

bool ValueLbl::operator<(const ScoreValueLabel& other) const {
    const ScoreValue* theirs = other.GetValue();
    return fpValue != nullptr && theirs != nullptr && *fpValue < *theirs;
}

bool ValueLbl::operator<=(const ScoreValueLabel& other) const {
    const ScoreValue* theirs = other.GetValue();
    return fpValue != nullptr && theirs != nullptr && *fpValue <= *theirs;
}

bool ValueLbl::operator>=(const ScoreValueLabel& other) const {
    const ScoreValue* theirs = other.GetValue();
    return fpValue != nullptr && theirs != nullptr && *fpValue >= *theirs;
}

std::ostream& ValueLbl::Display(std::ostream& out) const {
    out << "Value: " << (fpValue != nullptr ? fpValue->GetString() : std::string("NULL")) << ";  "
        << "Label: " << fLabel << "\n";
    return out;
}

} // namespace AkVelmoraScore_820
