#include "pmmlcore/ValueProbabilitySet.h"

namespace AkVelmoraScore_820 {

ValueProbabilitySet::ValueProbabilitySet(const ValueProbabilitySet& other) : ScoreValueProbabilitySet(other) {
    fvPairs.reserve(other.fvPairs.size());
    for (const ScoreValueProbability* pair : other.fvPairs) fvPairs.push_back(pair->Clone());
}

ValueProbabilitySet& ValueProbabilitySet::operator=(const ValueProbabilitySet& other) {
    if (this != &other) {
        Clear();
        fvPairs.reserve(other.fvPairs.size());
        for (const ScoreValueProbability* pair : other.fvPairs) fvPairs.push_back(pair->Clone());
    }
    return *this;
}

ValueProbabilitySet::~ValueProbabilitySet() { Clear(); }

void ValueProbabilitySet::Clear() {
    for (ScoreValueProbability* pair : fvPairs) delete pair;
    fvPairs.clear();
}

ScoreValueProbabilitySet* ValueProbabilitySet::Clone() const { return new ValueProbabilitySet(*this); }

bool ValueProbabilitySet::Add(ScoreValueProbability* pair) {
    if (pair == nullptr) return false;
    fvPairs.push_back(pair);
    return true;
}

bool ValueProbabilitySet::Remove(const ScoreValueProbability* pair) {
    if (pair == nullptr) return false;
    for (auto it = fvPairs.begin(); it != fvPairs.end(); ++it) {
        if (**it == *pair) {
            ScoreValueProbability* found = *it;
            fvPairs.erase(it);
            // The argument may be the element itself: it is deleted with it.
            delete found;
            return true;
        }
    }
    return false;
}

const ScoreValueProbability* ValueProbabilitySet::Find(const ScoreValue* value) const {
    if (value == nullptr) return nullptr;
    for (const ScoreValueProbability* pair : fvPairs) {
        const ScoreValue* held = pair->GetValue();
        if (held != nullptr && *held == *value) return pair;
    }
    return nullptr;
}

double ValueProbabilitySet::GetProbabilityOfValue(const ScoreValue* value) const {
    const ScoreValueProbability* pair = Find(value);
    return pair != nullptr ? pair->GetProbability() : 0.0;
}

bool ValueProbabilitySet::Contains(const ScoreValue* value) const { return Find(value) != nullptr; }

std::ostream& ValueProbabilitySet::Display(std::ostream& out) const {
    out << "Start ScoreValueProbabilitySet Display:\n";
    for (const ScoreValueProbability* pair : fvPairs) pair->Display(out);
    out << "End of ScoreValueProbabilitySet Display.\n\n";
    return out;
}

} // namespace AkVelmoraScore_820
