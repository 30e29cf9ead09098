/*
 * Stores the values of one case in numbered slots and maps each name to its slot. Add is the
 * method that creates slots; the setters and getters by name resolve the name through GetIndex,
 * whose -1 for an unknown name is then refused by the form that takes an index. A slot is never
 * taken out singly, so an index that a caller keeps stays right until the record is cleared or
 * assigned. The record owns its values and deletes them in Clear.
 */
#include "pmmlcore/CaseRecord.h"

#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/RememberedCast.h"
#include "pmmlcore/StringValue.h"

namespace AkVelmoraScore_820 {

CaseRecord::CaseRecord(int capacity) {
    // Only reserves room; the record still starts without slots. The test also keeps a negative
    // capacity from turning into a huge unsigned number.
    if (capacity > 0) fvValues.reserve(static_cast<size_t>(capacity));
}

CaseRecord::CaseRecord(const CaseRecord& other) : ScoreCaseRecord(other) { CopyFrom(other); }

CaseRecord& CaseRecord::operator=(const CaseRecord& other) {
    if (this != &other) {
        // Without the self test above, this would delete the very values that are about to be
        // cloned.
        Clear();
        CopyFrom(other);
    }
    return *this;
}

CaseRecord::~CaseRecord() { Clear(); }

void CaseRecord::Clear() {
    for (ScoreValue* value : fvValues) delete value;
    fvValues.clear();
    fNameIndex.clear();
}

void CaseRecord::CopyFrom(const CaseRecord& other) {
    fNameIndex = other.fNameIndex;
    // The slots start as null and are then filled by position, so a slot emptied by Remove stays
    // empty in the copy and the copied indexes still fit.
    fvValues.assign(other.fvValues.size(), nullptr);
    for (size_t i = 0; i < other.fvValues.size(); ++i) {
        if (other.fvValues[i] != nullptr) fvValues[i] = other.fvValues[i]->Clone();
    }
}

// Takes ownership of `value`. After "a" and "b" are added to an empty record they hold slots 0 and
// 1, and adding "a" again replaces the value in slot 0. One object must not be added under two
// names, since Clear would delete it twice.
void CaseRecord::Add(const std::string& name, ScoreValue* value) {
    auto it = fNameIndex.find(name);
    if (it == fNameIndex.end()) {
        // Size() is read before the push, so it is the index that the new slot is about to get.
        fNameIndex.emplace(name, Size());
        fvValues.push_back(value);
        return;
    }
    ScoreValue*& slot = fvValues[static_cast<size_t>(it->second)];
    // The record owned what the slot held; a caller re-adding the same object keeps it alive.
    if (slot != value) delete slot;
    slot = value;
}

bool CaseRecord::SetValue(const std::string& name, double x) {
    return SetValue(GetIndex(name), x);
}

// An existing value is changed in place, so pointers got from Get stay valid. An empty slot gets a
// new value of the type asked for, but a slot holding another kind is refused and not converted.
bool CaseRecord::SetValue(int index, double x) {
    if (!IsSlot(index)) return false;
    ScoreValue*& slot = fvValues[static_cast<size_t>(index)];
    if (slot == nullptr) {
        slot = new NumericValue(x);
        return true;
    }
    if (slot->GetType() != ScoreValue::NUMERIC) return false;
    auto* number = CastTo<NumericValue>(slot);
    // Covers an object that reports the numeric kind without being a NumericValue.
    if (number == nullptr) return false;
    number->SetDoubleValue(x);
    return true;
}

bool CaseRecord::SetValue(const std::string& name, double x, ScoreDictVar::DateTimeType t) {
    return SetValue(GetIndex(name), x, t);
}

// Follows the same rules as the numeric form, but replaces the date-time type along with the
// number.
bool CaseRecord::SetValue(int index, double x, ScoreDictVar::DateTimeType t) {
    if (!IsSlot(index)) return false;
    ScoreValue*& slot = fvValues[static_cast<size_t>(index)];
    if (slot == nullptr) {
        slot = new DateTimeValue(x, t);
        return true;
    }
    if (slot->GetType() != ScoreValue::DATE_TIME) return false;
    auto* dateTime = dynamic_cast<DateTimeValue*>(slot);
    if (dateTime == nullptr) return false;
    dateTime->SetDateTimeValue(x, t);
    return true;
}

bool CaseRecord::SetValue(const std::string& name, const std::string& text) {
    return SetValue(GetIndex(name), text);
}

bool CaseRecord::SetValue(int index, const std::string& text) {
    if (!IsSlot(index)) return false;
    ScoreValue*& slot = fvValues[static_cast<size_t>(index)];
    if (slot == nullptr) {
        slot = new StringValue(text);
        return true;
    }
    if (slot->GetType() != ScoreValue::STRING) return false;
    auto* str = CastTo<StringValue>(slot);
    if (str == nullptr) return false;
    str->SetString(text);
    return true;
}

bool CaseRecord::SetMissingValue(const std::string& name) { return SetMissingValue(GetIndex(name)); }

bool CaseRecord::SetMissingValue(int index) {
    if (!IsSlot(index)) return false;
    ScoreValue* slot = fvValues[static_cast<size_t>(index)];
    // An empty slot has no kind to choose a missing form by, so it stays null and the answer is
    // false.
    if (slot == nullptr) return false;
    const ScoreValue::ValueType kind = slot->GetType();
    if (kind == ScoreValue::NUMERIC || kind == ScoreValue::DATE_TIME) {
        // Date-time values are numeric values holding seconds.
        auto* number = dynamic_cast<NumericValue*>(slot);
        if (number == nullptr) return false;
        number->SetDoubleValue(NumericValue::GetSysmisValue());
        return true;
    }
    if (kind == ScoreValue::STRING) {
        auto* str = dynamic_cast<StringValue*>(slot);
        if (str == nullptr) return false;
        str->SetString(std::string());
        return true;
    }
    // A vector or other value has no missing form here.
    return false;
}

// Deletes the value but keeps the slot and its name, so the later slots do not shift: with "a" in
// 0 and "b" in 1, removing "a" leaves "b" at 1. The emptied slot can then take a value of any
// kind.
void CaseRecord::Remove(const std::string& name) {
    const int index = GetIndex(name);
    if (index < 0) return;
    ScoreValue*& slot = fvValues[static_cast<size_t>(index)];
    delete slot;
    slot = nullptr;
}

ScoreValue* CaseRecord::Get(const std::string& name) const { return Get(GetIndex(name)); }

ScoreValue* CaseRecord::Get(int index) const {
    return IsSlot(index) ? fvValues[static_cast<size_t>(index)] : nullptr;
}

// Reserves room only; a name gets its index when Add is called for it.
void CaseRecord::SetUpNameIndexMap(const std::vector<ScoreDictVar*>& vars) {
    fvValues.reserve(vars.size());
}

void CaseRecord::SetUpNameIndexMap(const std::vector<std::string>& names) {
    fvValues.reserve(names.size());
}

int CaseRecord::GetIndex(const std::string& name) const {
    auto it = fNameIndex.find(name);
    return it != fNameIndex.end() ? it->second : -1;
}

std::vector<std::string> CaseRecord::GetVarNames(bool inSlotOrder) const {
    std::vector<std::string> names;
    if (inSlotOrder) {
        // Add makes a slot and its name together, so each entry sized here gets filled. Names
        // whose value was removed are listed too.
        names.resize(fvValues.size());
        for (const auto& entry : fNameIndex) names[static_cast<size_t>(entry.second)] = entry.first;
    } else {
        names.reserve(fNameIndex.size());
        for (const auto& entry : fNameIndex) names.push_back(entry.first);
    }
    return names;
}

std::ostream& CaseRecord::Display(std::ostream& out) const {
    out << "Start ScoreCaseRecord Display:\n";
    for (const auto& entry : fNameIndex) {
        out << "Var Name: " << entry.first;
        const ScoreValue* value = fvValues[static_cast<size_t>(entry.second)];
        // A name with an emptied slot is still printed, without a value.
        if (value != nullptr) out << "; Var Value: " << value->GetString();
        out << "\n";
    }
    out << "End of ScoreCaseRecord Display.\n\n";
    return out;
}

} // namespace AkVelmoraScore_820
