/*
 * Maps scale values to child numbers through a list of owned ranges, of which the first that
 * contains the value wins. GetSplitChildIndex sends missing and unmatched values to the
 * missing-value child, while GetEntryChildIndex reports a miss as -1 and leaves the missing test
 * to its caller.
 */
#include "scorehub/predicate/ScoringScaleSplit.h"

#include "scorehub/xml/ScoringPMMLParser.h"

namespace AkScoring_820 {

using AkCommon_820::Value;

ScoringScaleSplit::ScoringScaleSplit(const AkXML_820::IAkVariable* var) : ScoringSplitVar(var) {}

// Ranges are cloned through their virtual Clone, since both splits delete what they hold.
ScoringScaleSplit::ScoringScaleSplit(const ScoringScaleSplit& other) : ScoringSplitVar(other) {
    fvEntries.reserve(other.fvEntries.size());
    for (const auto& [range, child] : other.fvEntries) {
        fvEntries.emplace_back(range != nullptr ? range->Clone() : nullptr, child);
    }
}

ScoringScaleSplit::~ScoringScaleSplit() {
    for (auto& entry : fvEntries) delete entry.first;
}

ScoringSplitVar* ScoringScaleSplit::Clone() const { return new ScoringScaleSplit(*this); }

void ScoringScaleSplit::PutSplit(ScoringValueRange* range, int child) { fvEntries.emplace_back(range, child); }

int ScoringScaleSplit::GetSplitChildIndex(const Value* value) const {
    // Missing is tested before the ranges, so a value that counts as missing cannot land in a
    // range that happens to contain its number.
    if (value == nullptr || ScoringPMMLParser::IsMissingValue(fpVar, *value)) return fMissvalMap;
    const int child = GetEntryChildIndex(value);
    return child != -1 ? child : fMissvalMap;
}

int ScoringScaleSplit::GetEntryChildIndex(const Value* value) const {
    if (value == nullptr) return -1;
    // With ranges up to 5 inclusive for child 0 and above 5 for child 1, 5 gives 0 and 7 gives 1.
    // If ranges overlap, the order of the PutSplit calls decides.
    for (const auto& [range, child] : fvEntries) {
        if (range != nullptr && range->IsInRange(value)) return child;
    }
    return -1;
}

// Returns the first range of that child even if it has more; the split keeps ownership.
ScoringValueRange* ScoringScaleSplit::GetSplitValueRangeForIndex(int child) const {
    for (const auto& entry : fvEntries) {
        if (entry.second == child) return entry.first;
    }
    return nullptr;
}

ScoringValueRange* ScoringScaleSplit::GetSplitValueRangeFirst() const {
    return fvEntries.empty() ? nullptr : fvEntries.front().first;
}

void ScoringScaleSplit::Display(std::ostream& out) const {
    out << "SplitVarName = " << GetSplitName() << "\n";
    out << "Missing Value index: " << fMissvalMap << "\n";
    for (const auto& [range, child] : fvEntries) {
        out << "Index = " << child << "\n";
        if (range != nullptr) range->Display(out);
    }
    out << "\n";
}

} // namespace AkScoring_820
