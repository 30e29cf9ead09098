// The raw-record and text forms of the field transformation component.
#include "fieldxform/AkTransformation.h"

#include "fieldxform/AkTransformStatus.h"

#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValue.h"
#include "pmmlcore/TransformationDictionary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace AkTransformNS_8_0_0 {

using AkCommon_820::AkStatus;
using AkCommon_820::RawData;
using AkCommon_820::RawRecord;
using AkVelmoraScore_820::NumericValue;
using AkVelmoraScore_820::ScoreCaseRecord;
using AkVelmoraScore_820::ScoreDictionary;
using AkVelmoraScore_820::ScoreDictVar;
using AkVelmoraScore_820::ScoreValue;

namespace {

// Raw field type codes.
constexpr int kRawUnset = 0;
constexpr int kRawInteger = 1;
constexpr int kRawReal = 2;
constexpr int kRawString = 3;
constexpr int kRawDate = 4;
constexpr int kRawTime = 5;
constexpr int kRawDateTime = 6;

// The raw type of a field's output slot; false for a field the raw form does not carry.
bool RawTypeOf(const ScoreDictVar& field, int& type) {
    switch (field.GetVarType()) {
    case ScoreDictVar::kNUMERIC_VAR:
        switch (field.GetNumericDataType()) {
        case ScoreDictVar::NDT_DOUBLE:
            type = kRawReal;
            return true;
        case ScoreDictVar::NDT_INTEGER:
            type = kRawInteger;
            return true;
        default:
            return false;
        }
    case ScoreDictVar::DATE_TIME_VAR:
        switch (field.GetDateTimeType()) {
        case ScoreDictVar::DT_DATE:
        case ScoreDictVar::DT_DATE_DAYS_SINCE_1970:
            type = kRawDate;
            return true;
        case ScoreDictVar::DT_TIME:
            type = kRawTime;
            return true;
        case ScoreDictVar::DT_DATE_TIME_SECONDS_SINCE_1970:
            type = kRawDateTime;
            return true;
        default:
            return false;
        }
    case ScoreDictVar::STRING_VAR:
        type = kRawString;
        return true;
    default:
        return false;
    }
}

// x truncated toward zero into 64 bits, saturating at both ends; false for NaN.
bool TruncateToInt64(double x, int64_t& result) {
    if (std::isnan(x)) return false;
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (x >= kTwoTo63) {
        result = std::numeric_limits<int64_t>::max();
    } else if (x < -kTwoTo63) {
        result = std::numeric_limits<int64_t>::min();
    } else {
        result = static_cast<int64_t>(std::trunc(x));
    }
    return true;
}

// The empty text and texts of one to three blanks are missing numbers; compared whole.
bool IsMissingNumberText(const std::string& text) {
    return text.empty() || text == " " || text == "  " || text == "   ";
}

} // namespace

// ---- layout ----------------------------------------------------------------------------------

bool AkTransformation::TypeSlot(const std::string& name, ScoreDictionary* dictionary, RawRecord& record,
                                unsigned long position) {
    if (!GoOn()) return false;
    const ScoreDictVar* field = dictionary != nullptr ? dictionary->GetVar(name) : nullptr;
    if (field == nullptr || position >= static_cast<unsigned long>(record.Size())) {
        Fail(AkTransformStatus::kNotFound);
        return false;
    }
    int type = kRawUnset;
    if (!RawTypeOf(*field, type)) {
        Fail(AkTransformStatus::kUnsupportedType);
        return false;
    }
    RawData& slot = record[static_cast<int>(position)];
    slot.storageType = type;
    if (type == kRawInteger) {
        slot.intValue = 0;
    } else {
        slot.realValue = 0.0;
    }
    slot.text.clear();
    slot.missing = true;
    return true;
}

void AkTransformation::GetVariableInfo(const std::vector<std::string>& names, ScoreDictionary* dictionary,
                                       RawRecord& record, unsigned long& position) {
    if (fStatus.IsError()) return;
    for (const std::string& name : names) {
        if (!TypeSlot(name, dictionary, record, position)) return;
        ++position;
    }
}

AkStatus AkTransformation::GetVariableInfo(RawRecord& record, bool all) {
    if (fStatus.IsError()) return fStatus;
    const std::vector<std::string>& originals = all ? fvOriginalNames : fvEnabledOriginalNames;
    const std::vector<std::string>& derived = all ? fvDerivedNames : fvEnabledDerivedNames;
    fvOutputNames = originals;
    fvOutputNames.insert(fvOutputNames.end(), derived.begin(), derived.end());
    fvRawCaseIndex.clear();
    fRawCacheSize = -1;
    if (!record.Resize(static_cast<int>(fvOutputNames.size()))) {
        Fail(AkTransformStatus::kValueRefused);
        return fStatus;
    }
    unsigned long position = 0;
    GetVariableInfo(originals, fpDataDict, record, position);
    GetVariableInfo(derived, fpTransDict, record, position);
    return fStatus;
}

AkStatus AkTransformation::GetVariableInfo(RawRecord& record, const std::vector<std::string>& names) {
    if (fStatus.IsError()) return fStatus;
    const auto holds = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    std::vector<ScoreDictionary*> dictionaries(names.size(), nullptr);
    for (size_t i = 0; i < names.size(); ++i) {
        if (holds(fvOriginalNames, names[i])) {
            dictionaries[i] = fpDataDict;
        } else if (holds(fvDerivedNames, names[i])) {
            dictionaries[i] = fpTransDict;
        } else {
            Fail(AkTransformStatus::kNotFound);
            return fStatus;
        }
    }
    fvOutputNames = names;
    fvRawCaseIndex.clear();
    fRawCacheSize = -1;
    if (!record.Resize(static_cast<int>(names.size()))) {
        Fail(AkTransformStatus::kValueRefused);
        return fStatus;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (!TypeSlot(names[i], dictionaries[i], record, i)) break;
    }
    return fStatus;
}

// ---- raw transformation ----------------------------------------------------------------------

AkStatus AkTransformation::Transform(const RawRecord& input, RawRecord& output) {
    if (fStatus.IsError()) return fStatus;
    // Checked before anything is written: a short input or an output longer than its layout
    // would otherwise be read or written past its end.
    if (input.Size() < static_cast<int>(fvOriginalNames.size()) ||
        output.Size() > static_cast<int>(fvOutputNames.size())) {
        Fail(AkTransformStatus::kNotFound);
        return fStatus;
    }
    CopyValueForOriginalVariables(input);
    if (fStatus.IsOK()) GetValueForDerivedVariables();
    if (fStatus.IsOK()) CopyValueForOutputVariables(fvOutputNames, output, true);
    return fStatus;
}

void AkTransformation::CopyValueForOriginalVariables(const RawRecord& input) {
    if (fStatus.IsError()) return;
    const size_t count = fvOriginalNames.size();
    if (input.Size() < static_cast<int>(count)) return Fail(AkTransformStatus::kNotFound);
    ResolveOriginalFields();
    for (size_t i = 0; i < count; ++i) {
        if (!GoOn()) return;
        const ScoreDictVar* field = fvOriginalFields[i];
        if (field == nullptr) return Fail(AkTransformStatus::kNotFound);
        const std::string& name = fvOriginalNames[i];
        const RawData& raw = input[static_cast<int>(i)];
        bool set = false;
        switch (field->GetVarType()) {
        case ScoreDictVar::kNUMERIC_VAR: {
            double x = NumericValue::GetSysmisValue();
            if (!raw.missing) {
                if (raw.storageType == kRawReal) {
                    x = raw.realValue;
                } else if (raw.storageType == kRawInteger) {
                    x = static_cast<double>(raw.intValue);
                } else {
                    return Fail(AkTransformStatus::kValueRefused);
                }
            }
            set = SetOriginal(field, name, x);
            break;
        }
        case ScoreDictVar::DATE_TIME_VAR: {
            double x = NumericValue::GetSysmisValue();
            if (!raw.missing) {
                if (raw.storageType == kRawDate || raw.storageType == kRawTime || raw.storageType == kRawDateTime) {
                    x = raw.realValue;
                } else {
                    return Fail(AkTransformStatus::kValueRefused);
                }
            }
            set = SetOriginalDateTime(field, name, x);
            break;
        }
        case ScoreDictVar::STRING_VAR:
            // The text is taken whatever the missing flag says; an unset field is refused.
            if (raw.storageType != kRawString) return Fail(AkTransformStatus::kValueRefused);
            set = SetOriginal(field, name, raw.text);
            break;
        default:
            return Fail(AkTransformStatus::kUnsupportedType);
        }
        if (!set) return Fail(AkTransformStatus::kValueRefused);
    }
}

void AkTransformation::CopyValueForOutputVariables(const std::vector<std::string>& names, RawRecord& output,
                                                   bool withOriginals) {
    if (fStatus.IsError()) return;
    const int slots = output.Size();
    if (slots > static_cast<int>(names.size())) return Fail(AkTransformStatus::kNotFound);
    if (fRawCacheSize != slots || static_cast<int>(fvRawCaseIndex.size()) != slots) {
        fvRawCaseIndex.assign(static_cast<size_t>(slots), -1);
        fvRawDerived.assign(static_cast<size_t>(slots), false);
        for (int i = 0; i < slots; ++i) {
            const std::string& name = names[static_cast<size_t>(i)];
            const int derived = fpDerivedCase != nullptr ? fpDerivedCase->GetIndex(name) : -1;
            if (derived >= 0) {
                fvRawCaseIndex[static_cast<size_t>(i)] = derived;
                fvRawDerived[static_cast<size_t>(i)] = true;
            } else {
                fvRawCaseIndex[static_cast<size_t>(i)] =
                    fpOriginalCase != nullptr ? fpOriginalCase->GetIndex(name) : -1;
            }
        }
        fRawCacheSize = slots;
    }
    for (int i = 0; i < slots; ++i) {
        const size_t at = static_cast<size_t>(i);
        const ScoreCaseRecord* source = nullptr;
        if (fvRawDerived[at]) {
            source = fpDerivedCase;
        } else if (withOriginals) {
            source = fpOriginalCase;
        } else {
            continue;
        }
        const ScoreValue* value = source != nullptr ? source->Get(fvRawCaseIndex[at]) : nullptr;
        if (value == nullptr) return Fail(AkTransformStatus::kNotFound);
        RawData& slot = output[i];
        if (value->IsSystemMissingValue()) {
            slot.missing = true;
            continue;
        }
        switch (slot.storageType) {
        case kRawInteger: {
            int64_t whole = 0;
            if (!TruncateToInt64(value->GetDouble(), whole)) {
                slot.missing = true;
                continue;
            }
            slot.intValue = whole;
            break;
        }
        case kRawReal:
        case kRawDate:
        case kRawTime:
        case kRawDateTime:
            slot.realValue = value->GetDouble();
            break;
        case kRawString:
            slot.text = value->GetString();
            break;
        default:
            return Fail(AkTransformStatus::kUnsupportedType);
        }
        slot.missing = false;
    }
}

// ---- text transformation ---------------------------------------------------------------------

AkStatus AkTransformation::Transform(const std::vector<std::string>& input, std::vector<std::string>& output) {
    if (fStatus.IsError()) return fStatus;
    const size_t count = fvOriginalNames.size();
    if (input.size() < count) {
        Fail(AkTransformStatus::kNotFound);
        return fStatus;
    }
    ResolveOriginalFields();
    for (size_t i = 0; i < count; ++i) {
        if (!GoOn()) return fStatus;
        const ScoreDictVar* field = fvOriginalFields[i];
        if (field == nullptr) {
            Fail(AkTransformStatus::kNotFound);
            return fStatus;
        }
        const std::string& name = fvOriginalNames[i];
        const std::string& text = input[i];
        bool set = false;
        switch (field->GetVarType()) {
        case ScoreDictVar::kNUMERIC_VAR:
        case ScoreDictVar::DATE_TIME_VAR: {
            const double x = IsMissingNumberText(text) ? NumericValue::GetSysmisValue() : NumericValue(text).GetDouble();
            set = field->GetVarType() == ScoreDictVar::kNUMERIC_VAR ? SetOriginal(field, name, x)
                                                                     : SetOriginalDateTime(field, name, x);
            break;
        }
        case ScoreDictVar::STRING_VAR:
            set = SetOriginal(field, name, text);
            break;
        default:
            Fail(AkTransformStatus::kUnsupportedType);
            return fStatus;
        }
        if (!set) {
            Fail(AkTransformStatus::kValueRefused);
            return fStatus;
        }
    }
    GetValueForDerivedVariables();
    if (!fStatus.IsOK()) return fStatus;
    ResolveDerivedFieldObjects();
    for (size_t i = 0; i < fvDerivedNames.size(); ++i) {
        const ScoreValue* value = DerivedValue(fvDerivedFields[i], fvDerivedNames[i]);
        if (value == nullptr) {
            Fail(AkTransformStatus::kNotFound);
            return fStatus;
        }
        output.push_back(value->GetString());
    }
    return fStatus;
}

} // namespace AkTransformNS_8_0_0
