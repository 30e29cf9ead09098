/*
 * Keeps the derived fields' values for the current record in one reusable case record, with a flag
 * per slot telling whether the value is computed. SetUpDerivedCaseRecord must run first, as it
 * creates the record and gives each field its slot. For each input record, GetValuesForDerivedVars
 * then clears the flags, evaluates the fields in the order of fvDerivedNames and stores the
 * results through StoreValue. The field pointers and slots it uses are cached and rebuilt after
 * the set of fields changes.
 */
#include "pmmlcore/TransformationDictionary.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"

namespace AkVelmoraScore_820 {

namespace {

// The slot capacity the derived record starts with.
constexpr int kDerivedRecordCapacity = 10;

} // namespace

// The record is cloned because each dictionary deletes its own. The cached fvDerivedVars and
// fvDerivedSlots are not taken over, since those pointers were looked up in the other dictionary.
TransformationDictionary::TransformationDictionary(const TransformationDictionary& other)
    : BaseDictionary(other),
      TransformFunctionCodes(other),
      fpDerivedRecord(other.fpDerivedRecord != nullptr ? new CaseRecord(*other.fpDerivedRecord) : nullptr),
      fvComputed(other.fvComputed),
      fvDerivedNames(other.fvDerivedNames),
      fSetUp(other.fSetUp) {}

TransformationDictionary::~TransformationDictionary() {
    delete fpDerivedRecord;
    fvDerivedNames.clear();
}

bool TransformationDictionary::AddVar(const std::string& name, ScoreDictVar* var) {
    // Adding or removing a field may leave the cached pointers and slots out of date, so the next
    // pass has to resolve them again. The flag drops even if the base call changes nothing, which
    // costs just one more lookup.
    fDerivedVarsResolved = false;
    return BaseDictionary::AddVar(name, var);
}

bool TransformationDictionary::AddVar(const ScoreDictionary* other) {
    fDerivedVarsResolved = false;
    return BaseDictionary::AddVar(other);
}

bool TransformationDictionary::RemoveVar(const std::string& name) {
    fDerivedVarsResolved = false;
    return BaseDictionary::RemoveVar(name);
}

void TransformationDictionary::ResolveDerivedVars() {
    fvDerivedVars.clear();
    fvDerivedVars.reserve(fvDerivedNames.size());
    fvDerivedSlots.clear();
    fvDerivedSlots.reserve(fvDerivedNames.size());
    for (const std::string& name : fvDerivedNames) {
        // A name without a TransformVar still gets a null entry, which keeps this list and
        // fvDerivedSlots aligned by position.
        fvDerivedVars.push_back(dynamic_cast<TransformVar*>(GetVar(name)));
        fvDerivedSlots.push_back(SlotOf(name));
    }
    fDerivedVarsResolved = true;
}

void TransformationDictionary::SetUpDerivedCaseRecord() {
    // A second call does nothing, so existing values and slots survive it.
    if (fSetUp) return;
    fpDerivedRecord = new CaseRecord(kDerivedRecordCapacity);
    fpDerivedRecord->SetUpNameIndexMap(GetScoreDictVars());
    fvComputed.assign(fvDerivedNames.size(), false);
    for (const std::string& name : fvDerivedNames) {
        ScoreDictVar* var = GetVar(name);
        if (var == nullptr) continue; // every name names a field; a stray one gets no slot
        ScoreValue* initial = nullptr;
        switch (var->GetVarType()) {
        case ScoreDictVar::kNUMERIC_VAR:
            initial = new NumericValue(NumericValue::GetSysmisValue());
            break;
        case ScoreDictVar::DATE_TIME_VAR:
            initial = new DateTimeValue();
            break;
        default:
            initial = new StringValue(std::string());
            break;
        }
        fpDerivedRecord->Add(name, initial);
        // Later reads by field and the computed flags both go by this index, so it can be set only
        // once the record has given the name its slot.
        var->SetValueIndex(fpDerivedRecord->GetIndex(name));
    }
    fSetUp = true;
    // Comes last because SlotOf looks the names up in the record that was just filled.
    ResolveDerivedVars();
}

ScoreCaseRecord* TransformationDictionary::GetValuesForDerivedVars(const ScoreCaseRecord* record,
                                                                   const ScoreDictionary* dataDictionary) {
    // A null record means no new pass: the values of the last one come back untouched, or null
    // before set-up.
    if (record == nullptr) return fpDerivedRecord;
    Reset();
    if (!fDerivedVarsResolved) ResolveDerivedVars();
    for (size_t i = 0; i < fvDerivedVars.size(); ++i) {
        TransformVar* var = fvDerivedVars[i];
        // A name listed twice is evaluated once, as the second turn finds the flag set by the
        // first store.
        if (var == nullptr || IsVarValueComputed(var)) continue;
        // The slot found when the fields were resolved: no name lookup per record.
        StoreValue(var, fvDerivedSlots[i], var->GetTransformedValue(record, dataDictionary, this));
    }
    return fpDerivedRecord;
}

// Only the flags are cleared. The old values stay in the record until they are overwritten, so a
// value is current only if its flag is set.
void TransformationDictionary::Reset() { fvComputed.assign(fvDerivedNames.size(), false); }

bool TransformationDictionary::IsVarValueComputed(const ScoreDictVar* var) const {
    if (var == nullptr) return false;
    const int index = var->GetValueIndex();
    // Flags are addressed by the field's value index, not by its position in fvDerivedNames. An
    // index that IsFlagIndex refuses reads as not computed.
    return IsFlagIndex(index) && fvComputed[static_cast<size_t>(index)];
}

void TransformationDictionary::MarkComputed(const ScoreDictVar* var) {
    if (var == nullptr) return;
    const int index = var->GetValueIndex();
    if (IsFlagIndex(index)) fvComputed[static_cast<size_t>(index)] = true;
}

ScoreValue* TransformationDictionary::GetVarValue(const std::string& name) const {
    return fpDerivedRecord != nullptr ? fpDerivedRecord->Get(name) : nullptr;
}

ScoreValue* TransformationDictionary::GetVarValue(const ScoreDictVar* var) const {
    if (fpDerivedRecord == nullptr || var == nullptr) return nullptr;
    return fpDerivedRecord->Get(var->GetValueIndex());
}

int TransformationDictionary::SlotOf(const std::string& name) const {
    return fpDerivedRecord != nullptr ? fpDerivedRecord->GetIndex(name) : -1;
}

void TransformationDictionary::AddVarCaseValue(const ScoreDictVar* var, const std::string& name, double x) {
    // The field is marked only when the record accepts the value, so a refused one still counts as
    // not computed.
    if (fpDerivedRecord != nullptr && fpDerivedRecord->SetValue(SlotOf(name), x)) MarkComputed(var);
}

void TransformationDictionary::AddVarCaseValue(const ScoreDictVar* var, const std::string& name, double x,
                                               DateTimeValue::DateTimeValType kind) {
    if (fpDerivedRecord != nullptr && fpDerivedRecord->SetValue(SlotOf(name), x, DateTimeValue::GetDateTimeType(kind))) {
        MarkComputed(var);
    }
}

void TransformationDictionary::AddVarCaseValue(const ScoreDictVar* var, const std::string& name,
                                               const std::string& text) {
    if (fpDerivedRecord != nullptr && fSetUp && fpDerivedRecord->SetValue(SlotOf(name), text)) MarkComputed(var);
}

void TransformationDictionary::AddVarCaseValue(const ScoreDictVar* var, const std::string& name,
                                               const ScoreValue* value) {
    if (fpDerivedRecord == nullptr) return;
    // StoreValue reads the value's type at once, so a null must be dealt with here. The name is
    // left with a null entry and no flag is set.
    if (var == nullptr || value == nullptr) {
        fpDerivedRecord->Remove(name);
        fpDerivedRecord->Add(name, nullptr);
        return;
    }
    StoreValue(var, SlotOf(name), value);
}

// The value must not be null. Its own type, not the field's, picks the setter, and anything
// neither numeric nor date-time is stored as text.
void TransformationDictionary::StoreValue(const ScoreDictVar* var, int slot, const ScoreValue* value) {
    if (fpDerivedRecord == nullptr) return; // a pass before set-up stores nothing
    bool stored = false;
    switch (value->GetType()) {
    case ScoreValue::NUMERIC:
        stored = fpDerivedRecord->SetValue(slot, value->GetDouble());
        break;
    case ScoreValue::DATE_TIME: {
        // The stored seconds with the value's own kind: a date's GetDouble counts days, which
        // the date-time setter would read as seconds.
        const auto* dateTime = static_cast<const DateTimeValue*>(value);
        // A date of 2 days is thus stored as 172800 seconds rather than as 2.
        stored = fpDerivedRecord->SetValue(slot, dateTime->GetDoubleValue(ScoreDictVar::DT_DATE_TIME),
                                           DateTimeValue::GetDateTimeType(dateTime->GetDateTimeType()));
        break;
    }
    default:
        stored = fSetUp && fpDerivedRecord->SetValue(slot, value->GetString());
        break;
    }
    if (stored) MarkComputed(var);
}

} // namespace AkVelmoraScore_820
