#include "pmmlcore/ScaleSplit.h"

#include "pmmlcore/NumericValue.h"

namespace AkVelmoraScore_820 {

ScaleSplit::ScaleSplit(const ScoreDictVar* var) : ScoreSplitVar(var) {}

ScaleSplit::ScaleSplit(const ScaleSplit& other) : ScoreSplitVar(other) {
    fvRanges.reserve(other.fvRanges.size());
    for (const auto& entry : other.fvRanges) fvRanges.emplace_back(entry.first->Clone(), entry.second);
}

ScaleSplit::~ScaleSplit() {
    for (auto& entry : fvRanges) delete entry.first;
}

ScoreSplitVar* ScaleSplit::Clone() const { return new ScaleSplit(*this); }

void ScaleSplit::PutSplit(ScoreValueRange* range, int child) {
    if (range == nullptr) return;
    fvRanges.emplace_back(range, child);
}

int ScaleSplit::GetSplitChildIndex(const ScoreValue* value) const {
    if (value == nullptr || (fpSplitVar != nullptr && fpSplitVar->IsMissingValue(value))) return fMissvalMap;
    for (const auto& entry : fvRanges) {
        if (entry.first->IsInRange(value)) return entry.second;
    }
    return -1;
}

int ScaleSplit::GetSplitChildIndex(double x) const {
    if (x == NumericValue::GetSysmisValue()) return fMissvalMap;
    for (const auto& entry : fvRanges) {
        if (entry.first->IsInRange(x)) return entry.second;
    }
    return -1;
}

ScoreValueRange* ScaleSplit::GetSplitValueRangeForIndex(int child) const {
    for (const auto& entry : fvRanges) {
        if (entry.second == child) return entry.first;
    }
    return nullptr;
}

ScoreValueRange* ScaleSplit::GetSplitValueRangeFirst() const {
    return fvRanges.empty() ? nullptr : fvRanges.front().first;
}

void ScaleSplit::Display(std::ostream& out) const {
    out << "SplitVarName = " << GetSplitName() << "\n";
    out << "Missing Value index: " << fMissvalMap << "\n";
    for (const auto& entry : fvRanges) {
        out << "Index = " << entry.second << "\n";
        entry.first->Display(out);
    }
    out << "\n";
}

} // namespace AkVelmoraScore_820
