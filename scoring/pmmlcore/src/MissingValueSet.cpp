/*
 * Keeps a list of value ranges that the set owns through raw pointers, with equality by value
 * deciding membership. Copies clone each range so that no two sets delete the same object, and
 * Clear is the common release for assignment and destruction.
 */
#include "pmmlcore/MissingValueSet.h"

namespace AkVelmoraScore_820 {

MissingValueSet::MissingValueSet(const MissingValueSet& other) : ScoreMissingValueSet(other) {
    fvRanges.reserve(other.fvRanges.size());
    for (const ScoreValueRange* range : other.fvRanges) fvRanges.push_back(range->Clone());
}

MissingValueSet& MissingValueSet::operator=(const MissingValueSet& other) {
    // Without this test, assigning a set to itself would delete the ranges it is about to clone.
    if (this != &other) {
        Clear();
        fvRanges.reserve(other.fvRanges.size());
        for (const ScoreValueRange* range : other.fvRanges) fvRanges.push_back(range->Clone());
    }
    return *this;
}

MissingValueSet::~MissingValueSet() { Clear(); }

void MissingValueSet::Clear() {
    for (ScoreValueRange* range : fvRanges) delete range;
    fvRanges.clear();
}

ScoreMissingValueSet* MissingValueSet::Clone() const { return new MissingValueSet(*this); }

// The set takes ownership only when the answer is true; after false the range still belongs to the
// caller.
bool MissingValueSet::Add(ScoreValueRange* range) {
    if (range == nullptr || Contains(range)) return false;
    fvRanges.push_back(range);
    return true;
}

bool MissingValueSet::Remove(const ScoreValueRange* range) {
    if (range == nullptr) return false;
    for (auto it = fvRanges.begin(); it != fvRanges.end(); ++it) {
        if (**it == *range) {
            // The pointer is saved first because erase invalidates the iterator. The argument may
            // be the held object itself and is then gone after the call.
            ScoreValueRange* found = *it;
            fvRanges.erase(it);
            delete found;
            return true;
        }
    }
    return false;
}

bool MissingValueSet::Contains(const ScoreValueRange* range) const {
    if (range == nullptr) return false;
    for (const ScoreValueRange* held : fvRanges) {
        if (*held == *range) return true;
    }
    return false;
}

std::ostream& MissingValueSet::Display(std::ostream& out) const {
    out << " Begin MissingValueSet Display:\n";
    for (const ScoreValueRange* range : fvRanges) range->Display(out);
    out << "End MissingValueSet Display.\n";
    return out;
}

} // namespace AkVelmoraScore_820
