/*
 * Leads a value to the child whose range contains it; where ranges overlap, the one put first
 * wins. The split owns its ranges but gives them up through Range::Release, so a shared Range can
 * outlive it. A single entry is stored in fOne, and from the second on all entries lie in fpMany.
 */
#include "pmmlcore/ScaleSplit.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/Range.h"

#include <algorithm>

namespace AkVelmoraScore_820 {

ScaleSplit::ScaleSplit(const ScoreDictVar* var) : ScoreSplitVar(var) {}

ScaleSplit::ScaleSplit(const ScaleSplit& other) : ScoreSplitVar(other) {
    for (const Entry& entry : other.GetSplitRanges()) PutSplit(entry.first->Clone(), entry.second);
}

ScaleSplit::~ScaleSplit() {
    for (const Entry& entry : GetSplitRanges()) Range::Release(entry.first);
}

ScoreSplitVar* ScaleSplit::Clone() const { return new ScaleSplit(*this); }

void ScaleSplit::PutSplit(ScoreValueRange* range, int child) {
    if (range == nullptr) return;
    const Entry entry(range, child);
    if (fCount == 0) {
        fOne = entry;
    } else {
        // A count that is a power of two (1 included) fills the room: move to twice as much.
        const bool full = (fCount & (fCount - 1)) == 0;
        // The second range finds a count of 1 and makes room for 2; the third finds 2 and makes
        // room for 4; the fourth just fits.
        if (full) {
            auto many = std::make_unique<Entry[]>(2 * static_cast<size_t>(fCount));
            // Views the old storage, so it must be copied from before fpMany is replaced.
            const Entries held = GetSplitRanges();
            std::copy(held.begin(), held.end(), many.get());
            fpMany = std::move(many);
        }
        fpMany[static_cast<size_t>(fCount)] = entry;
    }
    // Raised last, since GetSplitRanges above must still show only the old entries.
    ++fCount;
}

int ScaleSplit::GetSplitChildIndex(const ScoreValue* value) const {
    if (value == nullptr || (fpSplitVar != nullptr && fpSplitVar->IsMissingValue(value))) return fMissvalMap;
    for (const auto& entry : GetSplitRanges()) {
        if (entry.first->IsInRange(value)) return entry.second;
    }
    return -1;
}

// Knows only the system missing number; the missing values declared by fpSplitVar are checked in
// the other overload.
int ScaleSplit::GetSplitChildIndex(double x) const {
    if (x == NumericValue::GetSysmisValue()) return fMissvalMap;
    for (const auto& entry : GetSplitRanges()) {
        if (entry.first->IsInRange(x)) return entry.second;
    }
    return -1;
}

ScoreValueRange* ScaleSplit::GetSplitValueRangeForIndex(int child) const {
    for (const auto& entry : GetSplitRanges()) {
        if (entry.second == child) return entry.first;
    }
    return nullptr;
}

ScoreValueRange* ScaleSplit::GetSplitValueRangeFirst() const {
    return GetSplitRanges().empty() ? nullptr : GetSplitRanges().front().first;
}

void ScaleSplit::Display(std::ostream& out) const {
    out << "SplitVarName = " << GetSplitName() << "\n";
    out << "Missing Value index: " << fMissvalMap << "\n";
    for (const auto& entry : GetSplitRanges()) {
        out << "Index = " << entry.second << "\n";
        entry.first->Display(out);
    }
    out << "\n";
}

} // namespace AkVelmoraScore_820
