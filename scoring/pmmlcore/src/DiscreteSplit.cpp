/*
 * Maps the categories of a split variable to child indexes, either by value in a list searched
 * from the front or by numeric code in an ordered map. The PutSplit overloads fill the two stores
 * separately, and each GetSplitChildIndex overload looks only in its own. A lookup gives -1 when
 * nothing matches and the missing-value child for a null value or, on a nominal variable, a
 * negative code. The split owns the values in its list, so copying clones them.
 */
#include "pmmlcore/DiscreteSplit.h"

#include <cmath>

namespace AkVelmoraScore_820 {

DiscreteSplit::DiscreteSplit(const ScoreDictVar* var) : ScoreSplitVar(var) {}

DiscreteSplit::DiscreteSplit(const DiscreteSplit& other)
    : ScoreSplitVar(other), fStartIndex(other.fStartIndex), fEndIndex(other.fEndIndex), fCodeMap(other.fCodeMap) {
    fvValues.reserve(other.fvValues.size());
    // The values must be cloned, not shared, because each split deletes its own list in the
    // destructor.
    for (const auto& entry : other.fvValues) fvValues.emplace_back(entry.first->Clone(), entry.second);
}

DiscreteSplit::~DiscreteSplit() {
    for (auto& entry : fvValues) delete entry.first;
}

ScoreSplitVar* DiscreteSplit::Clone() const { return new DiscreteSplit(*this); }

// Takes over the value, which is deleted with the split. A repeated value is stored again, but
// lookups stop at the first match, so the earlier child still wins.
void DiscreteSplit::PutSplit(ScoreValue* value, int child) {
    if (value == nullptr) return;
    fvValues.emplace_back(value, child);
}

void DiscreteSplit::PutSplit(double code, int child) {
    // NaN compares false with every key, so it would break the map's order.
    if (std::isnan(code)) return;
    // emplace does not replace an existing entry, so the first child given for a code stays.
    fCodeMap.emplace(code, child);
}

int DiscreteSplit::GetSplitChildIndex(const ScoreValue* value) const {
    if (value == nullptr) return fMissvalMap;
    // A string variable compares text under its own trimming and empty-text flags. Other
    // variables, and a split without a variable, use the values' plain equality.
    const bool byText = fpSplitVar != nullptr && fpSplitVar->GetVarType() == ScoreDictVar::STRING_VAR;
    const bool noSpaceTrim = byText && fpSplitVar->GetNoSpaceTrim();
    const bool emptyStringOK = byText && fpSplitVar->GetEmptyStringOK();
    for (const auto& entry : fvValues) {
        const bool match = byText ? entry.first->Equal(value, noSpaceTrim, emptyStringOK) : *entry.first == *value;
        if (match) return entry.second;
    }
    return -1;
}

int DiscreteSplit::GetSplitChildIndex(double code) const {
    // A NaN key would find the smallest code in the ordered map.
    if (std::isnan(code)) return -1;
    // Must come before the map search, so that a negative code on a nominal variable goes to the
    // missing-value child even if the map has an entry for it. At other levels a negative code is
    // looked up like any other.
    if (code < 0 && fpSplitVar != nullptr && fpSplitVar->GetMLevel() == ScoreDictVar::NOMINAL) return fMissvalMap;
    const auto it = fCodeMap.find(code);
    return it != fCodeMap.end() ? it->second : -1;
}

// The vector is new but its pointers still belong to the split: callers must not delete them or
// use them after the split is gone.
std::vector<ScoreValue*> DiscreteSplit::GetSplitValues() const {
    std::vector<ScoreValue*> values;
    values.reserve(fvValues.size());
    for (const auto& entry : fvValues) values.push_back(entry.first);
    return values;
}

std::vector<ScoreValue*> DiscreteSplit::GetSplitValuesForIndex(int child) const {
    std::vector<ScoreValue*> values;
    for (const auto& entry : fvValues) {
        if (entry.second == child) values.push_back(entry.first);
    }
    return values;
}

std::vector<ScoreValue*> DiscreteSplit::GetSplitValuesFirst() const {
    if (fvValues.empty()) return {};
    return {fvValues.front().first};
}

void DiscreteSplit::SetStartAndEndIndex(int start, int end) {
    fStartIndex = start;
    fEndIndex = end;
}

void DiscreteSplit::GetStartAndEndIndex(int& start, int& end) const {
    start = fStartIndex;
    end = fEndIndex;
}

void DiscreteSplit::Display(std::ostream& out) const {
    out << "SplitVarName = " << GetSplitName();
    out << (GetSplitMLevel() == ScoreDictVar::NOMINAL ? "; Var type: Categorical\n" : "; Var type: Ordinal\n");
    out << "Missing Value index: " << fMissvalMap << "\n";
    // The range is printed only when both ends are set to 0 or more. The entries of the code map
    // are not printed.
    if (fStartIndex >= 0 && fEndIndex >= 0) {
        out << "Split value index starts from  " << fStartIndex << " to " << fEndIndex << "\n";
    }
    for (const auto& entry : fvValues) {
        out << "Value = " << entry.first->GetString() << "; " << "Index = " << entry.second << "\n";
    }
    out << "\n";
}

} // namespace AkVelmoraScore_820
