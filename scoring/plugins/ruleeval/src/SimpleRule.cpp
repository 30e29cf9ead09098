/*
 * Holds one scoring rule: its scalar settings plus two lists of heap objects that it owns, the
 * split variables and the values paired with their shares. Copying clones those objects, so two
 * rules do not share them, and destruction or assignment frees them. Two private steps carry this:
 * one frees and empties the lists, the other appends clones to them, so assignment has to run them
 * in that order.
 */
#include "ruleeval/SimpleRule.h"

#include <algorithm>

namespace AkVelmoraScore_820 {

// The label starts out equal to the id. It is copied from fID because the parameter has already
// been moved from.
SimpleRule::SimpleRule(std::string id) : fID(std::move(id)) { fLabel = fID; }

SimpleRule::SimpleRule(const SimpleRule& other)
    : fID(other.fID), fScore(other.fScore), fRecordCount(other.fRecordCount), fCorrectCount(other.fCorrectCount),
      fConfidence(other.fConfidence), fWeight(other.fWeight), fTargetName(other.fTargetName), fLabel(other.fLabel),
      fDisabled(other.fDisabled), fSearchDirection(other.fSearchDirection) {
    CopyOwned(other);
}

SimpleRule& SimpleRule::operator=(const SimpleRule& other) {
    // Without this check, self-assignment would delete the very objects that CopyOwned is about to
    // clone.
    if (this == &other) return *this;
    DeleteOwned();
    fID = other.fID;
    fScore = other.fScore;
    fRecordCount = other.fRecordCount;
    fCorrectCount = other.fCorrectCount;
    fConfidence = other.fConfidence;
    fWeight = other.fWeight;
    fTargetName = other.fTargetName;
    fLabel = other.fLabel;
    fDisabled = other.fDisabled;
    fSearchDirection = other.fSearchDirection;
    CopyOwned(other);
    return *this;
}

SimpleRule::~SimpleRule() { DeleteOwned(); }

void SimpleRule::DeleteOwned() {
    for (ScoreSplitVar* split : fvSplitVars) delete split;
    fvSplitVars.clear();
    for (ValuePercent& pair : fvValuePercents) delete pair.first;
    fvValuePercents.clear();
}

// Appends without clearing, so both lists must be empty on entry. Null entries are copied as null,
// which keeps positions and sizes equal to the source.
void SimpleRule::CopyOwned(const SimpleRule& other) {
    fvSplitVars.reserve(other.fvSplitVars.size());
    for (const ScoreSplitVar* split : other.fvSplitVars) fvSplitVars.push_back(split != nullptr ? split->Clone() : nullptr);
    fvValuePercents.reserve(other.fvValuePercents.size());
    for (const ValuePercent& pair : other.fvValuePercents) {
        fvValuePercents.emplace_back(pair.first != nullptr ? pair.first->Clone() : nullptr, pair.second);
    }
}

// Counts are stored as read (a double) and answered truncated toward zero, as the score
// parsers expect whole numbers.
int SimpleRule::GetRecordCount() const { return static_cast<int>(fRecordCount); }

int SimpleRule::GetnbCorrect() const { return static_cast<int>(fCorrectCount); }

void SimpleRule::SetSplitVar(std::vector<ScoreSplitVar*>& splits) {
    for (ScoreSplitVar* held : fvSplitVars) {
        // Pointers present in both lists survive: holding {p, q} and given {q, r}, the rule
        // deletes p, keeps q and takes over r.
        if (std::find(splits.begin(), splits.end(), held) == splits.end()) delete held;
    }
    fvSplitVars = splits;
}

// On true the rule owns the value and will delete it; on false nothing was stored.
bool SimpleRule::AddValuePercent(ScoreValue* value, double share) {
    if (value == nullptr) return false;
    fvValuePercents.emplace_back(value, share);
    return true;
}

double SimpleRule::GetPercent(const ScoreValue* value) const {
    if (value == nullptr) return -1.0;
    for (const ValuePercent& pair : fvValuePercents) {
        // Compares the values themselves, not their addresses, and the first match wins. A result
        // of -1.0 means null or not found.
        if (pair.first != nullptr && *pair.first == *value) return pair.second;
    }
    return -1.0;
}

void SimpleRule::Display(std::ostream& out) const {
    out << "Rule ID: " << fID << "\n";
    out << "Rule Label: " << fLabel << "\n";
    out << "Target variable name: " << fTargetName << "\n";
    out << "Score: " << fScore << "\n";
    // "recoredCount" is the dump's established key; readers of these dumps match it.
    out << "recoredCount: " << fRecordCount << "\n";
    // Prints the stored double, so 12.5 shows as 12.5 here while GetnbCorrect answers 12.
    out << "nbCorrect: " << fCorrectCount << "\n";
    out << "confidence: " << fConfidence << "\n";
    out << "weight: " << fWeight << "\n";
    out << "target variable name: " << fTargetName << "\n";
    out << "There are " << fvSplitVars.size() << " split variables: \n";
    for (const ScoreSplitVar* split : fvSplitVars) {
        if (split != nullptr) split->Display(out);
    }
    out << "Score Value distribution:\n";
    for (const ValuePercent& pair : fvValuePercents) {
        if (pair.first != nullptr) out << pair.first->GetString();
        out << ": " << pair.second << "\n";
    }
    out << "End of SimpleRule\n\n";
}

} // namespace AkVelmoraScore_820
