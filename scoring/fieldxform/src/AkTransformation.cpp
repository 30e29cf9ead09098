#include "fieldxform/AkTransformation.h"

#include "fieldxform/AkTSPMMLHelper.h"
#include "fieldxform/AkTransformStatus.h"
#include "fieldxform/AkTransformTypes.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreValue.h"
#include "pmmlcore/TransformationDictionary.h"

namespace AkTransformNS_8_0_0 {

using AkCommon_820::AkStatus;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkVelmoraScore_820::BaseDictionary;
using AkVelmoraScore_820::CaseRecord;
using AkVelmoraScore_820::NumericValue;
using AkVelmoraScore_820::ScoreCaseRecord;
using AkVelmoraScore_820::ScoreDictionary;
using AkVelmoraScore_820::ScoreDictVar;
using AkVelmoraScore_820::ScoreValue;
using AkVelmoraScore_820::TransformationDictionary;

namespace {

// The encoding in which the scoring core's translator hands out the texts of the documents.
constexpr const char* kDocumentEncoding = "UTF-8";
// Slots reserved in the original case record before the fields are added.
constexpr int kOriginalCaseCapacity = 10;
constexpr const char* kComponentVersion = "AkTransformation 8.2.0";

} // namespace

AkTransformation::AkTransformation() = default;

AkTransformation::AkTransformation(const AkTransformation& other) { CopyFrom(other); }

AkTransformation& AkTransformation::operator=(const AkTransformation& other) {
    if (this != &other) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

AkTransformation::~AkTransformation() {
    delete fpOriginalCase;
    delete fpTransDict;
    delete fpDataDict;
}

void AkTransformation::Display(std::ostream& os) const {
    if (fpDataDict != nullptr) fpDataDict->Display(os);
    if (fpTransDict != nullptr) fpTransDict->Display(os);
}

void AkTransformation::Fail(long code) { fStatus = AkTransformStatus::Error(code); }

bool AkTransformation::GoOn() {
    if (!fCancel.IsCancel()) return true;
    Fail(AkTransformStatus::kCancelled);
    return false;
}

// ---- loading ----------------------------------------------------------------------------------

AkStatus AkTransformation::AddPMML(std::istream& in, bool derived) {
    Clear();
    TransformationDictionary* transDict = nullptr;
    fStatus = AkTSPMMLHelper::ParsePMML(in, fpDataDict, transDict, derived, kDocumentEncoding);
    fpTransDict = transDict;
    if (fStatus.IsOK()) {
        fvOriginalNames = fpDataDict->GetVarNames();
        fvEnabledOriginalNames = GetEnabledVarName(fpDataDict, fvOriginalNames);
        if (derived && fpTransDict != nullptr) {
            fvDerivedNames = fpTransDict->GetDerivedVarNames();
            fvEnabledDerivedNames = GetEnabledVarName(fpTransDict, fvDerivedNames);
        }
        CreateOriginalVariableCases();
    }
    return fStatus;
}

AkStatus AkTransformation::AddDataDictionary(std::istream& in) {
    Clear();
    fStatus = AkTSPMMLHelper::ParseDataDictionaryOnly(in, fpDataDict, kDocumentEncoding);
    if (fStatus.IsOK()) {
        fvOriginalNames = fpDataDict->GetVarNames();
        fvEnabledOriginalNames = GetEnabledVarName(fpDataDict, fvOriginalNames);
        CreateOriginalVariableCases();
    }
    return fStatus;
}

AkStatus AkTransformation::AddTransformationDictionary(std::istream& in) {
    TransformationDictionary* transDict = nullptr;
    const AkStatus status = AkTSPMMLHelper::ParseTransformationDictionaryOnly(in, fpDataDict, transDict,
                                                                             kDocumentEncoding);
    // The derived record and every cache that pointed into the old dictionary go with it.
    delete fpTransDict;
    fpTransDict = transDict;
    fpDerivedCase = nullptr;
    ForgetCaches();
    fStatus = status;
    if (fStatus.IsOK()) {
        fvDerivedNames = fpTransDict->GetDerivedVarNames();
        fvEnabledDerivedNames = GetEnabledVarName(fpTransDict, fvDerivedNames);
    }
    return fStatus;
}

AkStatus AkTransformation::AddSetting(const AkXML_820::AkSettings& settings) {
    if (fStatus.IsError()) return fStatus;
    fSettings = settings;
    return fStatus;
}

void AkTransformation::CreateOriginalVariableCases() {
    delete fpOriginalCase;
    fpOriginalCase = new CaseRecord(kOriginalCaseCapacity);
    fpOriginalCase->SetUpNameIndexMap(fpDataDict->GetScoreDictVars());
    for (const std::string& name : fvOriginalNames) {
        if (!GoOn()) return;
        ScoreDictVar* field = fpDataDict->GetVar(name);
        if (field == nullptr) return Fail(AkTransformStatus::kNotFound);
        ScoreValue* initial = GetTypeValue(field->GetVarType());
        if (initial == nullptr) return Fail(AkTransformStatus::kUnsupportedType);
        fpOriginalCase->Add(name, initial);
        field->SetValueIndex(fpOriginalCase->GetIndex(name));
    }
}

std::vector<std::string> AkTransformation::GetEnabledVarName(ScoreDictionary* dictionary,
                                                             const std::vector<std::string>& names) {
    std::vector<std::string> enabled;
    if (fStatus.IsError() || dictionary == nullptr) return enabled;
    for (const std::string& name : names) {
        const ScoreDictVar* field = dictionary->GetVar(name);
        if (field != nullptr && field->IsUsageTypeEnable()) enabled.push_back(name);
    }
    return enabled;
}

// ---- field descriptions ---------------------------------------------------------------------

void AkTransformation::GetVariableInfo(const std::vector<std::string>& names, ScoreDictionary* dictionary,
                                       ValueRecord& record, bool all) {
    if (fStatus.IsError()) return;
    for (const std::string& name : names) {
        if (!GoOn()) return;
        const ScoreDictVar* field = dictionary != nullptr ? dictionary->GetVar(name) : nullptr;
        if (field == nullptr) return Fail(AkTransformStatus::kNotFound);
        if (!all && !field->IsUsageTypeEnable()) continue;
        switch (field->GetVarType()) {
        case ScoreDictVar::kNUMERIC_VAR:
        case ScoreDictVar::DATE_TIME_VAR:
            record.Add(name, Value::REAL_VALUE);
            break;
        case ScoreDictVar::STRING_VAR:
            record.Add(name, Value::STRING_VALUE);
            break;
        default:
            return Fail(AkTransformStatus::kUnsupportedType);
        }
    }
}

AkStatus AkTransformation::GetOriginalVariableInfo(ValueRecord& record, bool all) {
    if (fStatus.IsError()) return fStatus;
    GetVariableInfo(fvOriginalNames, fpDataDict, record, all);
    return fStatus;
}

AkStatus AkTransformation::GetDerivedVariableInfo(ValueRecord& record, bool all) {
    if (fStatus.IsError()) return fStatus;
    FillDerivedNames();
    GetVariableInfo(fvDerivedNames, fpTransDict, record, all);
    return fStatus;
}

AkStatus AkTransformation::GetVariableInfo(ValueRecord& record, bool all) {
    GetOriginalVariableInfo(record, all);
    return GetDerivedVariableInfo(record, all);
}

void AkTransformation::FillDerivedNames() {
    if (fvDerivedNames.empty() && fpTransDict != nullptr) fvDerivedNames = fpTransDict->GetDerivedVarNames();
}

// ---- value-record transformations ---------------------------------------------------------

AkStatus AkTransformation::Transform(ValueRecord& record) {
    if (fStatus.IsError()) return fStatus;
    CopyValueForOriginalVariables(record);
    if (fStatus.IsOK()) GetValueForDerivedVariables();
    if (fStatus.IsOK()) CopyValueForOutputVariables(record);
    return fStatus;
}

AkStatus AkTransformation::Transform(ValueRecord& input, ValueRecord& output) {
    if (fStatus.IsError()) return fStatus;
    CopyValueForOriginalVariables(input);
    if (fStatus.IsOK()) GetValueForDerivedVariables();
    if (fStatus.IsOK()) {
        // The output's names are read again only when its size changed.
        if (fOutputCacheSize != output.Size()) {
            fvOutputRecordNames = output.Names(true);
            fvOutputCaseIndex.clear();
        }
        CopyValueForOutputVariables(fvOutputRecordNames, output, true);
    }
    return fStatus;
}

void AkTransformation::ResolveOriginalFields() {
    if (fOriginalFieldsResolved) return;
    fvOriginalFields.assign(fvOriginalNames.size(), nullptr);
    for (size_t i = 0; i < fvOriginalNames.size(); ++i) {
        fvOriginalFields[i] = fpDataDict != nullptr ? fpDataDict->GetVar(fvOriginalNames[i]) : nullptr;
    }
    fOriginalFieldsResolved = true;
}

bool AkTransformation::SetOriginal(const ScoreDictVar* field, const std::string& name, double x) {
    return fpOriginalCase->HasMap() ? fpOriginalCase->SetValue(field->GetValueIndex(), x)
                                    : fpOriginalCase->SetValue(name, x);
}

bool AkTransformation::SetOriginalDateTime(const ScoreDictVar* field, const std::string& name, double x) {
    const ScoreDictVar::DateTimeType type = field->GetDateTimeType();
    return fpOriginalCase->HasMap() ? fpOriginalCase->SetValue(field->GetValueIndex(), x, type)
                                    : fpOriginalCase->SetValue(name, x, type);
}

bool AkTransformation::SetOriginal(const ScoreDictVar* field, const std::string& name, const std::string& text) {
    return fpOriginalCase->HasMap() ? fpOriginalCase->SetValue(field->GetValueIndex(), text)
                                    : fpOriginalCase->SetValue(name, text);
}

void AkTransformation::CopyValueForOriginalVariables(ValueRecord& record) {
    if (fStatus.IsError()) return;
    const size_t count = fvOriginalNames.size();
    if (fvOriginalIndex.size() != count || record.Size() != fOriginalCacheSize) {
        // The record gains every original field it lacks, as a null value.
        fvOriginalIndex.assign(count, -1);
        for (size_t i = 0; i < count; ++i) {
            int index = record.IndexOf(fvOriginalNames[i]);
            if (index < 0) index = record.Add(fvOriginalNames[i], Value::NULL_VALUE);
            fvOriginalIndex[i] = index;
        }
        fOriginalCacheSize = record.Size();
    }
    ResolveOriginalFields();
    for (size_t i = 0; i < count; ++i) {
        if (!GoOn()) return;
        const std::string& name = fvOriginalNames[i];
        Value& value = record[fvOriginalIndex[i]];
        const ScoreDictVar* field = fvOriginalFields[i];
        if (field == nullptr) return Fail(AkTransformStatus::kNotFound);
        bool set = false;
        switch (field->GetVarType()) {
        case ScoreDictVar::kNUMERIC_VAR:
            set = SetOriginal(field, name, value.IsNull() ? NumericValue::GetSysmisValue() : value.GetReal());
            break;
        case ScoreDictVar::DATE_TIME_VAR:
            set = SetOriginalDateTime(field, name, value.IsNull() ? NumericValue::GetSysmisValue() : value.GetReal());
            break;
        case ScoreDictVar::STRING_VAR: {
            // A null value becomes the empty text in the caller's record; a value of another
            // kind raises statbase's value-type exception.
            std::string& text = value;
            set = SetOriginal(field, name, text);
            break;
        }
        default:
            return Fail(AkTransformStatus::kUnsupportedType);
        }
        if (!set) return Fail(AkTransformStatus::kValueRefused);
    }
}

void AkTransformation::GetValueForDerivedVariables() {
    if (fpTransDict == nullptr) {
        // A data dictionary alone behaves as an empty transformation dictionary.
        fpDerivedCase = nullptr;
        return;
    }
    fpDerivedCase = fpTransDict->GetValuesForDerivedVars(fpOriginalCase, fpDataDict);
    if (fpDerivedCase == nullptr || fpDerivedCase->Size() != fpTransDict->Size()) {
        Fail(AkTransformStatus::kValueRefused);
    }
}

const ScoreValue* AkTransformation::DerivedValue(const ScoreDictVar* field, const std::string& name) const {
    if (fpDerivedCase == nullptr) return nullptr;
    if (field != nullptr && fpDerivedCase->HasMap()) return fpDerivedCase->Get(field->GetValueIndex());
    return fpDerivedCase->Get(name);
}

void AkTransformation::ResolveDerivedFields(const ValueRecord& record) {
    const size_t count = fvDerivedNames.size();
    if (fvDerivedIndex.size() != count || record.Size() != fDerivedCacheSize) {
        fvDerivedIndex.assign(count, -1);
        for (size_t i = 0; i < count; ++i) fvDerivedIndex[i] = record.IndexOf(fvDerivedNames[i]);
        fDerivedCacheSize = record.Size();
    }
    ResolveDerivedFieldObjects();
}

void AkTransformation::ResolveDerivedFieldObjects() {
    const size_t count = fvDerivedNames.size();
    if (fvDerivedFields.size() == count) return;
    fvDerivedFields.assign(count, nullptr);
    for (size_t i = 0; i < count; ++i) {
        fvDerivedFields[i] = fpTransDict != nullptr ? fpTransDict->GetVar(fvDerivedNames[i]) : nullptr;
    }
}

void AkTransformation::CopyValueForOutputVariables(ValueRecord& record) {
    if (fStatus.IsError()) return;
    FillDerivedNames();
    ResolveDerivedFields(record);
    for (size_t i = 0; i < fvDerivedNames.size(); ++i) {
        const int index = fvDerivedIndex[i];
        if (index < 0) continue; // the record has no slot for it: never added
        const ScoreValue* value = DerivedValue(fvDerivedFields[i], fvDerivedNames[i]);
        if (value == nullptr) return Fail(AkTransformStatus::kNotFound);
        switch (value->GetType()) {
        case ScoreValue::NUMERIC:
        case ScoreValue::DATE_TIME:
            record[index] = value->GetDouble();
            break;
        case ScoreValue::STRING:
            // The same as assigning the text, reusing the text a string slot already holds.
            record[index].SetValue(value->GetString());
            break;
        default:
            return Fail(AkTransformStatus::kUnsupportedType);
        }
    }
}

void AkTransformation::CopyValueForOutputVariables(const std::vector<std::string>& names, ValueRecord& output,
                                                   bool withOriginals) {
    if (fStatus.IsError() || names.empty()) return;
    if (fvOutputCaseIndex.empty() || fOutputCacheSize != output.Size()) {
        const size_t count = names.size();
        fvOutputCaseIndex.assign(count, -1);
        fvOutputDerived.assign(count, false);
        fvOutputRecordIndex.assign(count, -1);
        for (size_t i = 0; i < count; ++i) {
            const int derived = fpDerivedCase != nullptr ? fpDerivedCase->GetIndex(names[i]) : -1;
            if (derived >= 0) {
                fvOutputCaseIndex[i] = derived;
                fvOutputDerived[i] = true;
            } else {
                fvOutputCaseIndex[i] = fpOriginalCase != nullptr ? fpOriginalCase->GetIndex(names[i]) : -1;
            }
            fvOutputRecordIndex[i] = output.IndexOf(names[i]);
        }
        fOutputCacheSize = output.Size();
    }
    for (size_t i = 0; i < fvOutputCaseIndex.size(); ++i) {
        if (!fvOutputDerived[i] && !withOriginals) continue;
        const ScoreCaseRecord* source = fvOutputDerived[i] ? fpDerivedCase : fpOriginalCase;
        const ScoreValue* value = source != nullptr ? source->Get(fvOutputCaseIndex[i]) : nullptr;
        if (value == nullptr) return Fail(AkTransformStatus::kNotFound);
        const int index = fvOutputRecordIndex[i];
        if (index < 0) continue; // a name the output record does not hold
        switch (value->GetType()) {
        case ScoreValue::NUMERIC:
        case ScoreValue::DATE_TIME:
            output[index] = value->GetDouble();
            break;
        case ScoreValue::STRING:
            output[index].SetValue(value->GetString());
            break;
        default:
            return Fail(AkTransformStatus::kUnsupportedType);
        }
    }
}

// ---- the rest --------------------------------------------------------------------------------

void AkTransformation::SetCancelPtr(AkCommon_820::AkQueryCancel* cancel) {
    if (cancel != nullptr) fCancel.SetCancelPtr(cancel);
}

void AkTransformation::SetProgressListener(AkCommon_820::ProgressListener*) {}

void AkTransformation::DisplayDerivedRecord(std::ostream& os) const {
    if (fStatus.IsError()) return;
    if (fpDerivedCase != nullptr) {
        for (size_t i = 0; i < fvDerivedNames.size(); ++i) {
            if (i > 0) os << ';';
            const ScoreDictVar* field = fpTransDict != nullptr ? fpTransDict->GetVar(fvDerivedNames[i]) : nullptr;
            const ScoreValue* value = DerivedValue(field, fvDerivedNames[i]);
            if (value != nullptr) os << value->GetString();
        }
    }
    os << '\n';
    os.flush();
}

std::string AkTransformation::GetComponentVersion() const { return kComponentVersion; }

void AkTransformation::ForgetCaches() {
    fvOriginalIndex.clear();
    fvDerivedIndex.clear();
    fvDerivedFields.clear();
    fvOutputCaseIndex.clear();
    fvOutputDerived.clear();
    fvOutputRecordIndex.clear();
    fvOutputRecordNames.clear();
    fvRawCaseIndex.clear();
    fvRawDerived.clear();
    fOriginalCacheSize = -1;
    fDerivedCacheSize = -1;
    fOutputCacheSize = -1;
    fRawCacheSize = -1;
}

void AkTransformation::Clear() {
    fStatus = AkStatus();
    delete fpOriginalCase;
    fpOriginalCase = nullptr;
    delete fpTransDict;
    fpTransDict = nullptr;
    delete fpDataDict;
    fpDataDict = nullptr;
    fpDerivedCase = nullptr;
    fvOriginalNames.clear();
    fvDerivedNames.clear();
    fvEnabledOriginalNames.clear();
    fvEnabledDerivedNames.clear();
    fvOutputNames.clear();
    fvOriginalFields.clear();
    fOriginalFieldsResolved = false;
    ForgetCaches();
}

void AkTransformation::CopyFrom(const AkTransformation& other) {
    if (other.fpDataDict != nullptr) {
        const auto* base = dynamic_cast<const BaseDictionary*>(other.fpDataDict);
        fpDataDict = base != nullptr ? new BaseDictionary(*base) : other.fpDataDict->Clone();
    }
    if (other.fpTransDict != nullptr) fpTransDict = new TransformationDictionary(*other.fpTransDict);
    if (other.fpOriginalCase != nullptr) fpOriginalCase = new CaseRecord(*other.fpOriginalCase);
    // Each copied data field finds its own slot of the copied original case record.
    if (fpDataDict != nullptr && fpOriginalCase != nullptr) {
        for (const std::string& name : other.fvOriginalNames) {
            ScoreDictVar* field = fpDataDict->GetVar(name);
            if (field != nullptr) field->SetValueIndex(fpOriginalCase->GetIndex(name));
        }
    }
    // The copied transformation dictionary holds its own copy of the last derived values.
    if (other.fpDerivedCase != nullptr && fpTransDict != nullptr) {
        fpDerivedCase = fpTransDict->GetValuesForDerivedVars(nullptr, fpDataDict);
    }
    fvOriginalNames = other.fvOriginalNames;
    fvDerivedNames = other.fvDerivedNames;
    fvEnabledOriginalNames = other.fvEnabledOriginalNames;
    fvEnabledDerivedNames = other.fvEnabledDerivedNames;
    fvOutputNames = other.fvOutputNames;
    fSettings = other.fSettings;
    fStatus = other.fStatus;
    fCancel = other.fCancel;
}

} // namespace AkTransformNS_8_0_0
