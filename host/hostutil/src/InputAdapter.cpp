/*
 * Selects the reader's fields that take part in a model, builds the variable list from them and
 * then reads records through them. SetAkSettings and SetFrequencyWeightVar have to come before
 * BuildVarlist, which uses both to settle roles and the weight. fvSelected ties the steps
 * together: it holds positions in fvFields, BuildVarlist fills it, SetScoreInputs narrows it, and
 * the GetValues and GetRawValues calls walk it. Each field writes to the record slot it was given,
 * while the missing marks follow the order of fvSelected.
 */
#include "hostutil/InputAdapter.h"

#include "hostutil/AkPeerAkSettingsReader.h"
#include "hostutil/HostStatus.h"

#include <algorithm>
#include <memory>
#include <set>

namespace AkTb_820 {

using AkXML_820::IAkVariable;

namespace {

void SetError(int* error, int code) {
    if (error != nullptr) *error = code;
}

// Runs one read per selected field, whichever record type is used. missing[i] belongs to the i-th
// selected field, not to a position in fvFields or a slot in the record.
template <typename R>
void ReadAll(const std::vector<int>& selected, const std::vector<FieldInfo*>& fields, R read,
             std::vector<bool>& missing) {
    if (missing.size() != selected.size()) missing.assign(selected.size(), false);
    for (size_t i = 0; i < selected.size(); ++i) {
        // A separate bool is needed because the elements of std::vector<bool> are proxies and
        // cannot be bound to the bool& the readers expect.
        bool isMissing = false;
        read(*fields[static_cast<size_t>(selected[i])], isMissing);
        missing[i] = isMissing;
    }
}

} // namespace

// Only stores its arguments. No field is selected and no variable exists until BuildVarlist runs.
InputAdapter::InputAdapter(TbCppHelperV1::DataHelper* helper, const DataModelParser& reader, bool roleFilter,
                           bool targetAsInput, bool learnCategories, bool acceptDates, bool keepAsGiven)
    : fRoleFilter(roleFilter),
      fTargetAsInput(targetAsInput),
      fLearnCategories(learnCategories),
      fpDataHelper(helper),
      fvFields(reader.GetFieldInfos()),
      fAcceptDates(acceptDates),
      fReader(reader),
      fKeepAsGiven(keepAsGiven) {}

void InputAdapter::GetValues(AkCommon_820::Record& record, std::vector<bool>& missing) const {
    ReadAll(fvSelected, fvFields, [&](FieldInfo& f, bool& m) { f.GetValue(record, m, fLearnCategories); }, missing);
}

void InputAdapter::GetValues(AkCommon_820::ValueRecord& record, std::vector<bool>& missing) const {
    ReadAll(fvSelected, fvFields, [&](FieldInfo& f, bool& m) { f.GetValue(record, m); }, missing);
}

void InputAdapter::GetRawValues(AkCommon_820::RawRecord& record, std::vector<bool>& missing) const {
    ReadAll(fvSelected, fvFields, [&](FieldInfo& f, bool& m) { f.GetRawValue(record, m); }, missing);
}

int InputAdapter::SetAkSettings(const AkXML_820::AkSettings& settings) {
    // Keeps a pointer, so the settings must outlive their use here. Empty settings are not stored
    // and do not replace earlier ones.
    if (settings.Size() > 0) fpSettings = &settings;
    return static_cast<int>(settings.Size());
}

// A name given here wins over a field whose own direction is FREQWEIGHT, because
// SetFieldIndexVector looks for one only while the name is empty.
void InputAdapter::SetFrequencyWeightVar(const std::string& name, IAkVariable::WRoundingOption option) {
    fWeightName = name;
    fWeightRounding = option;
}

std::vector<FieldInfo*> InputAdapter::GetSelectedFields() const {
    std::vector<FieldInfo*> out;
    for (int i : fvSelected) out.push_back(fvFields[static_cast<size_t>(i)]);
    return out;
}

// True only when settings exist and turn off the roles from the metadata. useMetaData starts as
// true, so the fields keep their own roles if the settings say nothing.
bool InputAdapter::SettingsDecideRoles() const {
    if (fpSettings == nullptr) return false;
    bool useMetaData = true;
    AkPeerAkSettingsReader(fpSettings).GetMetaDataRole(useMetaData, nullptr);
    return !useMetaData;
}

bool InputAdapter::BuildVarlist(int* error) {
    if (fpSettings != nullptr) {
        // Both the call's result and the valid flag must be true; starting with false makes an
        // unset flag count as invalid.
        bool valid = false;
        if (!AkPeerAkSettingsReader(fpSettings).IsValidVariables(valid, error) || !valid) return false;
    }
    if (const AkXML_820::XMLElement* formats = fReader.GetFieldFormatsXML())
        fVarList.SetFieldFormatsElement(formats->Clone());
    // A count the reader does not fill in reaches the list as -1, which differs from a real count
    // of 0.
    double counts[5] = {-1, -1, -1, -1, -1};
    fReader.GetRecordsCount(counts[0], counts[1], counts[2], counts[3], counts[4]);
    fVarList.SetUnWeightedCount(counts[0]);
    fVarList.SetWeightedCount(counts[1]);
    fVarList.SetDroppedCount(counts[2]);
    fVarList.SetBadWeightCount(counts[3]);
    fVarList.SetWeightedDroppedCount(counts[4]);

    // Has to come before the steps below, which work on the selection and on the weight name that
    // may be found here.
    SetFieldIndexVector();
    if (fReader.WasCancelled()) {
        SetError(error, HostStatus::kCancelled);
        return false;
    }
    if (!IsValidFields(error)) return false;
    SetFieldsBinningParameter();
    // Must run before the loop: it marks the weight field so that AddField creates a weight
    // variable, and it may append that field to fvSelected.
    if (!AddFrequencyWeightToVarlist(error)) return false;

    for (int i : fvSelected)
        if (!AddField(fvFields[static_cast<size_t>(i)], error)) return false;
    // With nothing selected the result is false, and no error code is set for it.
    return fVarList.Size() > 0;
}

// Adds one variable and prepares its field for reading. On failure, variables added earlier stay
// in the list.
bool InputAdapter::AddField(FieldInfo* field, int* error) {
    // A derived field's variable is its base field's; the derived field reads the values.
    FieldInfo* source = field;
    if (FieldInfo* base = field->GetBaseField()) {
        // The variable is to appear under the derived field's name, so the base is renamed for
        // good; its other basic properties are passed back unchanged.
        if (!base->GetName().empty() && !field->GetName().empty() && base->GetName() != field->GetName())
            base->SetFieldBaseInfo(field->GetName(), base->GetLabel(), base->GetStorage(), base->GetType(),
                                   base->GetDirection(), base->GetHostIndex());
        source = base;
    }
    // Works on a copy. A role changed by the settings affects the variable, while the field keeps
    // its own direction.
    FieldInfo::Direction direction = source->GetDirection();
    if (ChangeFieldDirection(source->GetName(), source->GetStorage(), direction, error) != 0) return false;
    // fLearnCategories is passed as the placeholder request: if categories are learned while
    // reading, a categorical variable starts with a single placeholder, even when the field
    // already knows its categories.
    const int index = source->AddToVarList(fVarList, direction, fTargetAsInput, fLearnCategories, fKeepAsGiven);
    if (index < 0) {
        // The list refused the variable: without a slot the descriptor must not read records.
        SetError(error, HostStatus::kFieldNotAdded);
        return false;
    }
    // A field the settings name nowhere takes no part in the model.
    if (direction == FieldInfo::NONE && SettingsDecideRoles()) fVarList.SetVariableRole(index, IAkVariable::UndefinedRole);
    source->PrepareEncoder(fVarList);
    if (source != field) {
        // The derived field must write to the base's slot, so it takes over the index before its
        // encoder is looked up.
        field->SetIndexInVarList(index);
        field->PrepareEncoder(fVarList);
    }
    // Only the field that reads gets the helper; for a derived field, that is not the base.
    field->PrepareDataHelper(fpDataHelper);
    return true;
}

bool InputAdapter::IsValidFields(int* /*error*/) { return true; }

void InputAdapter::SetFieldIndexVector() {
    fvSelected.clear();
    for (size_t i = 0; i < fvFields.size(); ++i) {
        const FieldInfo* field = fvFields[i];
        if (!CanAddToVarList(field)) continue;
        fvSelected.push_back(static_cast<int>(i));
        // The first usable weight field sets the name, and later ones no longer match the
        // empty-name test. Its weights are taken as they are, without rounding.
        if (fWeightName.empty() && field->GetDirection() == FieldInfo::FREQWEIGHT) {
            fWeightName = field->GetName();
            fWeightRounding = IAkVariable::AsIsWeight;
        }
    }
}

// Storage is tested first, then the role if filtering is on. Filtering drops PARTITION, SPLIT,
// BOTH and NONE.
bool InputAdapter::CanAddToVarList(const FieldInfo* field) const {
    if (field == nullptr) return false;
    const FieldInfo::Storage storage = field->GetStorage();
    const bool storageOk = fAcceptDates ? storage >= FieldInfo::INTEGER && storage <= FieldInfo::TIMESTAMP
                                        : storage == FieldInfo::INTEGER || storage == FieldInfo::REAL ||
                                              storage == FieldInfo::STRING;
    if (!storageOk) return false;
    if (!fRoleFilter) return true;
    const FieldInfo::Direction d = field->GetDirection();
    return d == FieldInfo::IN || d == FieldInfo::OUT || d == FieldInfo::FREQWEIGHT || d == FieldInfo::RECORDID;
}

void InputAdapter::SetFieldsBinningParameter() {
    // Switches binning off for all selected fields. With the flag false, AddToVarList ignores the
    // count of -1 when choosing cut points.
    for (int i : fvSelected) fvFields[static_cast<size_t>(i)]->SetBinningNumber(-1, false);
}

// Without a weight name there is nothing to do, and that is a success. A named weight must exist
// and be continuous, or the build stops.
bool InputAdapter::AddFrequencyWeightToVarlist(int* error) {
    if (fWeightName.empty()) return true;
    for (int i : fvSelected) {
        FieldInfo* field = fvFields[static_cast<size_t>(i)];
        if (field->GetName() != fWeightName) continue;
        if (field->SetFrequencyRoundingOption(fWeightRounding)) return true;
        SetError(error, HostStatus::kWeightNotContinuous);
        return false;
    }
    // The named weight may have been left out by storage or role, so all fields are searched. One
    // found here goes to the end of the selection and is added to the list last.
    for (size_t i = 0; i < fvFields.size(); ++i) {
        FieldInfo* field = fvFields[i];
        if (field->GetName() != fWeightName) continue;
        if (!field->SetFrequencyRoundingOption(fWeightRounding)) {
            SetError(error, HostStatus::kWeightNotContinuous);
            return false;
        }
        fvSelected.push_back(static_cast<int>(i));
        return true;
    }
    SetError(error, HostStatus::kNoCategories);
    return false;
}

// Returns 0 if the role is settled and another value on a conflict. The result says only that it
// failed; the exact reason is in error. On a conflict, direction stays unchanged.
int InputAdapter::ChangeFieldDirection(const std::string& name, const FieldInfo::Storage& storage,
                                       FieldInfo::Direction& direction, int* error) {
    if (name.empty() || !SettingsDecideRoles()) return 0;
    const AkPeerAkSettingsReader reader(fpSettings);
    bool in = false, target = false, weight = false, id = false;
    reader.IsInputVariable(name, in);
    reader.IsOutputVariable(name, target);
    reader.IsFreqWeightVariable(name, weight);
    reader.IsRecordIDVariable(name, id);
    // Dates and times count as numeric here: everything but strings and unknown storage does.
    const bool numeric = storage != FieldInfo::STORAGE_UNKNOWN_ID && storage != FieldInfo::STRING;
    const auto conflict = [&](int code) {
        SetError(error, code);
        return HostStatus::kDocumentUnreadable;
    };
    // A weight or record ID from the metadata is fixed. The settings may confirm it or leave it
    // out, but naming the field for a different role is a conflict.
    if (direction == FieldInfo::FREQWEIGHT) {
        if (in) return conflict(HostStatus::kWeightIsInput);
        if (target) return conflict(id ? HostStatus::kRecordIdConflict : HostStatus::kRoleConflict);
        if (id) return conflict(HostStatus::kRecordIdConflict);
        return 0;
    }
    if (direction == FieldInfo::RECORDID) {
        if (in) return conflict(HostStatus::kRecordIdIsInput);
        if (target || weight) return conflict(weight ? HostStatus::kRecordIdConflict : HostStatus::kRoleConflict);
        return 0;
    }
    if (in && direction != FieldInfo::IN) {
        direction = FieldInfo::IN;
        return 0;
    }
    // Example: a field with direction IN that the settings name only as target becomes OUT.
    if (target && direction != FieldInfo::OUT) {
        direction = FieldInfo::OUT;
        return 0;
    }
    if (weight) {
        if (!numeric) return conflict(HostStatus::kRoleConflict);
        direction = FieldInfo::FREQWEIGHT;
    } else if (id) {
        if (!numeric) return conflict(HostStatus::kRoleConflict);
        direction = FieldInfo::RECORDID;
    } else if (!in && !target) {
        // A field the settings name as target keeps that role; one named nowhere has none.
        direction = FieldInfo::NONE;
    }
    return 0;
}

// names and indices are parallel: names[k] is to use slot indices[k]. Selected fields that are not
// named are dropped, and names that match no selected field are ignored.
bool InputAdapter::SetScoreInputs(const std::vector<std::string>& names, const std::vector<int>& indices) {
    if (names.size() != indices.size()) return false;
    std::set<int> seen;
    for (int index : indices)
        if (index < 0 || !seen.insert(index).second) return false;
    std::vector<int> kept;
    for (int i : fvSelected) {
        FieldInfo* field = fvFields[static_cast<size_t>(i)];
        const auto found = std::find(names.begin(), names.end(), field->GetName());
        if (found == names.end()) continue;
        field->SetIndexInVarList(indices[static_cast<size_t>(found - names.begin())]);
        kept.push_back(i);
    }
    // The selection keeps its own order, not that of names. With age, region and income selected,
    // names {income, age} and indices {0, 4}, the result is age in slot 4, then income in slot 0;
    // the missing marks follow that order.
    fvSelected.swap(kept);
    return true;
}

bool InputAdapter::GetPartitionFieldName(std::string& name) const {
    // Searches all fields, since role filtering keeps partition fields out of the selection. The
    // first match wins, and name is untouched if there is none.
    for (const FieldInfo* field : fvFields) {
        if (field->GetDirection() == FieldInfo::PARTITION) {
            name = field->GetName();
            return true;
        }
    }
    return false;
}

void InputAdapter::Rebind(TbCppHelperV1::DataHelper* helper) {
    fpDataHelper = helper;
    // Covers all fields, not just the selected ones, so none keeps pointing to the previous
    // helper.
    for (FieldInfo* field : fvFields) field->PrepareDataHelper(helper);
}

} // namespace AkTb_820
