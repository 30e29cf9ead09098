/*
 * Keeps a map from result names to values that it owns, and writes new results into the value
 * objects already there where it can. fLayout takes a fresh number when a name is added, a null
 * slot is filled or the values are dropped, but not when a value merely changes its content. An
 * unchanged number thus means that pointers from GetResultValue still hold.
 */
#include "pmmlcore/ResultField.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/RememberedCast.h"
#include "pmmlcore/StringValue.h"

#include "OwnedPointers.h"

#include <atomic>

namespace AkVelmoraScore_820 {

namespace {

// Clones of the map's values under the same names; null stays null.
ScoreResultField::ValueMap CloneValues(const ScoreResultField::ValueMap& values) {
    ScoreResultField::ValueMap copy;
    for (const auto& entry : values) copy.emplace(entry.first, CloneOrNull(entry.second));
    return copy;
}

std::atomic<std::uint64_t> gLastLayout{0};

} // namespace

// One counter serves all fields, so no two calls get the same number; the first is 1. Relaxed
// order is enough because only uniqueness matters and no other data is published through it.
std::uint64_t ResultField::NewLayout() { return gLastLayout.fetch_add(1, std::memory_order_relaxed) + 1; }

ResultField::ResultField(const ResultField& other) : ScoreResultField(other) {
    // A map that was never made stays unmade in the copy.
    if (other.fFieldValues.IfMade() != nullptr) fFieldValues.Own() = CloneValues(other.fFieldValues.Get());
}

ResultField& ResultField::operator=(const ResultField& other) {
    if (this != &other) SetMapResultValue(other.GetMapResultValue());
    return *this;
}

ResultField::~ResultField() { Clear(); }

void ResultField::Clear() {
    if (ValueMap* values = fFieldValues.IfMade()) {
        // The map holds raw pointers, so clear alone would leak the values. Pointers handed out by
        // GetResultValue end here.
        for (auto& entry : *values) delete entry.second;
        values->clear();  // the map is kept for the names to come
    }
    fLayout = NewLayout();
}

void ResultField::SetMapResultValue(const ValueMap& values) {
    // Clone first: values may be this field's own map or hold its own values.
    ValueMap copy = CloneValues(values);
    Clear();
    // After the swap copy holds the map that Clear emptied, so no value is lost when it goes out
    // of scope.
    if (!copy.empty() || fFieldValues.IfMade() != nullptr) fFieldValues.Own().swap(copy);
    fLayout = NewLayout();
}

ScoreValue* ResultField::GetResultValue(const std::string& name) const {
    const ValueMap& values = fFieldValues.Get();
    const auto found = values.find(name);
    return found != values.end() ? found->second : nullptr;
}

// Adds, fills or updates, but never changes the type of a value. On an empty map, 0.5 for a name
// adds a value and takes a new layout number; 0.7 then rewrites the same object under the same
// number; a text for that name is refused with false.
bool ResultField::SetResultValue(const std::string& name, double x) {
    ValueMap& fieldValues = fFieldValues.Own();
    const auto found = fieldValues.find(name);
    if (found == fieldValues.end()) {
        fieldValues.emplace(name, new NumericValue(x));
        fLayout = NewLayout();
        return true;
    }
    // A reference into the map, so that filling a null slot changes the entry itself.
    ScoreValue*& held = found->second;
    if (held == nullptr) {
        held = new NumericValue(x);
        fLayout = NewLayout();
        return true;
    }
    if (held->GetType() != ScoreValue::NUMERIC) return false;
    if (auto* number = CastTo<NumericValue>(held)) {
        number->SetDoubleValue(x);
    } else {
        const NumericValue given(x);
        held->SetValue(&given);
    }
    return true;
}

bool ResultField::SetResultValue(const std::string& name, const std::string& text) {
    ValueMap& fieldValues = fFieldValues.Own();
    const auto found = fieldValues.find(name);
    if (found == fieldValues.end()) {
        fieldValues.emplace(name, new StringValue(text));
        fLayout = NewLayout();
        return true;
    }
    ScoreValue*& held = found->second;
    if (held == nullptr) {
        held = new StringValue(text);
        fLayout = NewLayout();
        return true;
    }
    if (held->GetType() != ScoreValue::STRING) return false;
    if (auto* string = CastTo<StringValue>(held)) {
        string->SetString(text);  // reuses the text's buffer
    } else {
        const StringValue given(text);
        held->SetValue(&given);
    }
    return true;
}

bool ResultField::SetResultValue(const std::string& name, const ScoreValue* value) {
    if (value == nullptr) return false;
    ValueMap& fieldValues = fFieldValues.Own();
    const auto found = fieldValues.find(name);
    if (found == fieldValues.end()) {
        // The caller keeps its own value. A new name accepts a value of whatever type, while an
        // existing value is updated only if it is a number or a string.
        fieldValues.emplace(name, value->Clone());
        fLayout = NewLayout();
        return true;
    }
    ScoreValue*& held = found->second;
    if (held == nullptr) {
        held = value->Clone();
        fLayout = NewLayout();
        return true;
    }
    // The field's own value handed back needs no copying; the answer is the one an update of its
    // type would give.
    if (held == value) return held->GetType() == ScoreValue::NUMERIC || held->GetType() == ScoreValue::STRING;
    if (held->GetType() != value->GetType()) return false;
    switch (held->GetType()) {
    case ScoreValue::NUMERIC: return SetResultValue(name, value->GetDouble());
    case ScoreValue::STRING: return SetResultValue(name, value->GetString());
    default: return false;  // date-time and vector values are not updated
    }
}

int ResultField::GetResultType(const std::string& /*name*/) const { return 0; }

// Ownership passes to the field only if the name is new; otherwise value stays with the caller,
// who can tell by comparing GetResultValue with the pointer passed in.
void ResultField::AddResultField(const std::string& name, ScoreValue* value) {
    // emplace leaves value alone when name is present.
    if (fFieldValues.Own().emplace(name, value).second) fLayout = NewLayout();
}

std::vector<std::string> ResultField::GetResultFields() const {
    std::vector<std::string> names;
    const ValueMap& values = fFieldValues.Get();
    names.reserve(values.size());
    for (const auto& entry : values) names.push_back(entry.first);
    return names;
}

} // namespace AkVelmoraScore_820
