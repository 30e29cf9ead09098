#include "pmmlcore/ValueLabelSet.h"

namespace AkVelmoraScore_820 {

ValueLabelSet::ValueLabelSet(const ValueLabelSet& other) : ScoreValueLabelSet(other) {
    fvLabels.reserve(other.fvLabels.size());
    for (const ScoreValueLabel* label : other.fvLabels) fvLabels.push_back(label->Clone());
}

ValueLabelSet& ValueLabelSet::operator=(const ValueLabelSet& other) {
    if (this != &other) {
        Clear();
        fvLabels.reserve(other.fvLabels.size());
        for (const ScoreValueLabel* label : other.fvLabels) fvLabels.push_back(label->Clone());
    }
    return *this;
}

ValueLabelSet::~ValueLabelSet() { Clear(); }

void ValueLabelSet::Clear() {
    for (ScoreValueLabel* label : fvLabels) delete label;
    fvLabels.clear();
}

ScoreValueLabelSet* ValueLabelSet::Clone() const { return new ValueLabelSet(*this); }

bool ValueLabelSet::Add(ScoreValueLabel* label) {
    if (label == nullptr) return false;
    fvLabels.push_back(label);
    return true;
}

bool ValueLabelSet::Remove(const ScoreValueLabel* label) {
    if (label == nullptr) return false;
    for (auto it = fvLabels.begin(); it != fvLabels.end(); ++it) {
        if (**it == *label) {
            ScoreValueLabel* found = *it;
            fvLabels.erase(it);
            delete found;
            return true;
        }
    }
    return false;
}

const ScoreValueLabel* ValueLabelSet::Find(const ScoreValue* value) const {
    if (value == nullptr) return nullptr;
    for (const ScoreValueLabel* label : fvLabels) {
        const ScoreValue* held = label->GetValue();
        if (held != nullptr && *held == *value) return label;
    }
    return nullptr;
}

std::string ValueLabelSet::GetLabelOfValue(const ScoreValue* value) const {
    const ScoreValueLabel* label = Find(value);
    return label != nullptr ? label->GetLabel() : std::string();
}

bool ValueLabelSet::Contains(const ScoreValue* value) const { return Find(value) != nullptr; }

std::ostream& ValueLabelSet::Display(std::ostream& out) const {
    out << "Start ScoreValueLabelSet Display:\n";
    for (const ScoreValueLabel* label : fvLabels) label->Display(out);
    out << "End of ScoreValueLabelSet Display.\n\n";
    return out;
}

} // namespace AkVelmoraScore_820
