/*
 * Maps single values to child numbers through a list that is searched in order, with -1 for no
 * match. GetEntryChildIndex gives the bare result that predicates need to tell a match from a
 * miss, and GetSplitChildIndex adds the fallback to the missing-value child. The split owns the
 * values in its entries and hands out plain pointers to them.
 */
#include "scorehub/predicate/ScoringDiscreteSplit.h"

#include "statbase/variables/AkCatVar.h"

namespace AkScoring_820 {

using AkCommon_820::Value;

ScoringDiscreteSplit::ScoringDiscreteSplit(const AkXML_820::IAkVariable* var) : ScoringSplitVar(var) {}

// The values are cloned because each split deletes its own.
ScoringDiscreteSplit::ScoringDiscreteSplit(const ScoringDiscreteSplit& other)
    : ScoringSplitVar(other), fStartIndex(other.fStartIndex), fEndIndex(other.fEndIndex) {
    fvEntries.reserve(other.fvEntries.size());
    for (const auto& [value, child] : other.fvEntries) {
        fvEntries.emplace_back(value != nullptr ? value->Clone() : nullptr, child);
    }
}

ScoringDiscreteSplit::~ScoringDiscreteSplit() {
    for (auto& entry : fvEntries) delete entry.first;
}

ScoringSplitVar* ScoringDiscreteSplit::Clone() const { return new ScoringDiscreteSplit(*this); }

// Takes ownership of the value. Duplicates are not rejected; on lookup the earlier entry wins.
void ScoringDiscreteSplit::PutSplit(Value* value, int child) { fvEntries.emplace_back(value, child); }

int ScoringDiscreteSplit::GetSplitChildIndex(const Value* value) const {
    // Null and unlisted values end up alike at fMissvalMap, as does an entry whose own child
    // number is -1.
    const int child = GetEntryChildIndex(value);
    return child != -1 ? child : fMissvalMap;
}

int ScoringDiscreteSplit::GetEntryChildIndex(const Value* value) const {
    if (value == nullptr) return -1;
    // Values compare only with values of their kind: an integer (a host's integer field) is
    // looked up by its real form among entries held as reals.
    const Value real = value->GetType() == Value::INTEGER_TYPE ? Value(value->GetReal()) : Value();
    for (const auto& [entry, child] : fvEntries) {
        if (entry == nullptr) continue;
        // The choice is made per entry: an integer 3 meets a real entry 3.0 as 3.0, but meets an
        // integer entry in its original form.
        const bool byReal = !real.IsNull() && entry->GetType() == Value::REAL_TYPE;
        if (byReal ? *entry == real : *entry == *value) return child;
    }
    return -1;
}

// The pointers still belong to the split, so callers must not delete them or use them after it is
// gone. Null entries are included.
std::vector<Value*> ScoringDiscreteSplit::GetSplitValues() const {
    std::vector<Value*> values;
    values.reserve(fvEntries.size());
    for (const auto& entry : fvEntries) values.push_back(entry.first);
    return values;
}

std::vector<Value*> ScoringDiscreteSplit::GetSplitValuesFirst() const {
    if (fvEntries.empty()) return {};
    return {fvEntries.front().first};
}

// Several values can lead to one child, so this returns a list; it is empty for an unused child
// number.
std::vector<Value*> ScoringDiscreteSplit::GetSplitValuesForIndex(int child) const {
    std::vector<Value*> values;
    for (const auto& entry : fvEntries) {
        if (entry.second == child) values.push_back(entry.first);
    }
    return values;
}

// The lookup does not use these indices; Display prints them when neither is negative.
void ScoringDiscreteSplit::SetStartAndEndIndex(int start, int end) {
    fStartIndex = start;
    fEndIndex = end;
}

void ScoringDiscreteSplit::GetStartAndEndIndex(int& start, int& end) const {
    start = fStartIndex;
    end = fEndIndex;
}

void ScoringDiscreteSplit::Display(std::ostream& out) const {
    // The cast yields null for a null or non-categorical variable, which is then labelled
    // Categorical.
    const auto* categorical = dynamic_cast<const AkXML_820::AkCatVar*>(fpVar);
    const bool ordinal = categorical != nullptr && categorical->GetOrdinalFlag();
    out << "SplitVarName = " << GetSplitName() << (ordinal ? "; Var type: Ordinal\n" : "; Var type: Categorical\n");
    out << "Missing Value index: " << fMissvalMap << "\n";
    if (fStartIndex >= 0 && fEndIndex >= 0) {
        out << "Split value index starts from  " << fStartIndex << " to " << fEndIndex << "\n";
    }
    for (const auto& [value, child] : fvEntries) {
        out << "Value = " << (value != nullptr ? value->GetString() : std::string()) << "; "
            << "Index = " << child << "\n";
    }
    out << "\n";
}

} // namespace AkScoring_820
