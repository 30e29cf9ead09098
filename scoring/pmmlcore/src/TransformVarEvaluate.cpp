/*
 * Computes a derived field's value for one record and returns it in fpResult, an object the field
 * reuses on the next call. GetTransformedValue finds the input, then branches on fExpression;
 * mapping and binning go through GetEncodedValue and GetBinningValue, which fall back to
 * HandleMissingAndInvalidValue. These helpers may answer with the shared fpWorkString or
 * fpWorkNumber, so ResetWorkOutput must run before either is filled, and the answer must be taken
 * over before the next lookup.
 */
#include "pmmlcore/TransformVar.h"

#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/FieldPrecision.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValueRange.h"
#include "pmmlcore/StringValue.h"

#include <algorithm>
#include <cmath>

namespace AkVelmoraScore_820 {

namespace {

constexpr double kSysmis = NumericValue::gSysmisValue;

bool IsSysmis(double x) { return NumericValue::IsSystemMissingValue(x); }

// A replacement value's number, or S when there is no replacement.
double NumberOrSysmis(const ScoreValue* value) { return value != nullptr ? value->GetDouble() : kSysmis; }

} // namespace

// The cast is repeated only when a different dictionary pointer arrives. A dictionary of another
// type gives null, and that answer is remembered too.
const TransformationDictionary* TransformVar::AsTransformationDictionary(const ScoreDictionary* dictionary) {
    if (dictionary != fpSeenTransformDictionary) {
        fpSeenTransformDictionary = dictionary;
        fpTransformDictionary = dynamic_cast<const TransformationDictionary*>(dictionary);
    }
    return fpTransformDictionary;
}

// The result's class follows the field's type and must then stay fixed, since later calls reset
// the same object by casting on its GetType.
void TransformVar::CreateResult() {
    switch (GetVarType()) {
    case kNUMERIC_VAR:
        fpResult = new NumericValue(kSysmis);
        break;
    case DATE_TIME_VAR:
        fpResult = new DateTimeValue();
        break;
    default:
        fpResult = new StringValue(std::string());
        break;
    }
}

ScoreValue* TransformVar::GetTransformedValue(const ScoreCaseRecord* record, const ScoreDictionary* dataDictionary,
                                              const ScoreDictionary* transformDictionary) {
    const bool first = fpResult == nullptr;
    if (first) {
        CreateResult();
    } else if (fExpression == TransformationDictionary::TE_CONSTANT) {
        // fConstText is parsed on the first call only; a text changed later has no effect while
        // fpResult exists.
        return fpResult; // the constant is computed once
    } else if (fpResult->GetType() == ScoreValue::STRING) {
        static_cast<StringValue*>(fpResult)->SetString(std::string());
    } else {
        // Several branches below write nothing when they find no value, so without this reset the
        // previous record's answer would come back. Date-time results pass here too, which relies
        // on DateTimeValue deriving from NumericValue.
        static_cast<NumericValue*>(fpResult)->SetDoubleValue(kSysmis);
    }

    if (fExpression == TransformationDictionary::TE_CONSTANT) {
        switch (fpResult->GetType()) {
        case ScoreValue::STRING:
            static_cast<StringValue*>(fpResult)->SetString(fConstText);
            break;
        case ScoreValue::DATE_TIME: {
            // A date-time constant is read as a text of the field's date-time data type (a
            // full date-time when the field declares none).
            const DateTimeType type = GetDateTimeType() != DT_NONE ? GetDateTimeType() : DT_DATE_TIME;
            static_cast<DateTimeValue*>(fpResult)->FromString(fConstText, type);
            static_cast<DateTimeValue*>(fpResult)->SetDateTimeType(DateTimeValue::GetValType(type));
            break;
        }
        default:
            static_cast<NumericValue*>(fpResult)->FromString(fConstText);
            break;
        }
    } else {
        // The input value: the record's slot of the source field, whose index the first
        // record fixes for every later one.
        const ScoreValue* input = nullptr;
        if (!fFieldName.empty() && record != nullptr) {
            // A name found at slot 3 is read from slot 3 ever after, so the records given to this
            // field must share one layout. While the lookup yields -1 it is repeated for each
            // record.
            if (fCachedIndex == -1) fCachedIndex = record->GetIndex(fFieldName);
            input = record->Get(fCachedIndex);
        }
        if (fpCachedFieldVar == nullptr && !fFieldName.empty()) {
            if (dataDictionary != nullptr) fpCachedFieldVar = dataDictionary->GetVar(fFieldName);
            // The data dictionary wins when both hold the name. The field found is kept, so later
            // calls with other dictionaries still use it.
            if (fpCachedFieldVar == nullptr && fExpression != TransformationDictionary::TE_APPLY &&
                transformDictionary != nullptr) {
                fpCachedFieldVar = transformDictionary->GetVar(fFieldName);
            }
        }
        const ScoreDictVar* inputVar = fpCachedFieldVar;

        if (fExpression == TransformationDictionary::TE_APPLY) {
            if (fpRoot != nullptr) {
                int unused = 0;
                const ScoreValue* value = Traverse(fpRoot, record, dataDictionary, transformDictionary, unused);
                if (value != nullptr) fpResult->SetValue(value);
            }
        } else {
            // A derived source field that the record does not carry is computed on the spot.
            // The dictionaries own their fields; evaluating one only updates its own caches.
            if (inputVar != nullptr && input == nullptr && inputVar->IsDerivedVariable()) {
                auto* source = dynamic_cast<TransformVar*>(const_cast<ScoreDictVar*>(inputVar));
                // Chains of derived fields resolve by recursion, each field filling its own result
                // object. If C reads B and B reads A, a call on C evaluates B, which takes A from
                // the record.
                if (source != nullptr) input = source->GetTransformedValue(record, dataDictionary, transformDictionary);
            }
            // Declared missing values count only when the source field is known; otherwise just a
            // null input is missing. The continuous branch reads input whenever this is false, so
            // IsMissingValue has to report null as missing.
            const bool missing = inputVar != nullptr ? inputVar->IsMissingValue(input) : input == nullptr;
            switch (fExpression) {
            case TransformationDictionary::TE_FIELD_REF:
                // Without a replacement, a missing input that exists is passed on as it is.
                if (inputVar != nullptr && missing && fpMapMissingTo != nullptr) {
                    fpResult->SetValue(fpMapMissingTo);
                } else if (input != nullptr) {
                    fpResult->SetValue(input);
                    // The value of a float input is the single-precision number it holds.
                    if (inputVar != nullptr)
                        HoldAsField(*inputVar, *fpResult);
                }
                break;
            case TransformationDictionary::TE_NORM_CONTINUOUS:
                if (GetVarType() == kNUMERIC_VAR) {
                    // GetNormValue reads fNormLine unchecked, so a stale line has to be rebuilt
                    // first.
                    if (fNormLineStale) MakeNormLine();
                    // The replacement for a missing input bypasses the line: a replacement of 0.5
                    // is the result itself, not a number still to be normalized.
                    double x = NumberOrSysmis(fpMapMissingTo);
                    if (!missing) {
                        const double raw = input->GetDouble();
                        x = GetNormValue(inputVar != nullptr ? AsFieldNumber(*inputVar, raw) : raw);
                    }
                    static_cast<NumericValue*>(fpResult)->SetDoubleValue(x);
                }
                break;
            case TransformationDictionary::TE_NORM_DISCRETE:
                if (const ScoreValue* mapped = GetEncodedValue(inputVar, input)) fpResult->SetValue(mapped);
                break;
            // A float input is mapped and binned as the single-precision number it holds; its
            // table's numbers and its bins' margins were read so.
            case TransformationDictionary::TE_MAP_VALUES: {
                const ScoreValue* held = inputVar != nullptr ? AsFieldValue(*inputVar, input, fSingleInput) : input;
                if (const ScoreValue* mapped = GetEncodedValue(inputVar, held)) fpResult->SetValue(mapped);
                break;
            }
            case TransformationDictionary::TE_DISCRETIZE: {
                const ScoreValue* held = inputVar != nullptr ? AsFieldValue(*inputVar, input, fSingleInput) : input;
                if (const ScoreValue* binned = GetBinningValue(inputVar, held)) fpResult->SetValue(binned);
                break;
            }
            default:
                break;
            }
        }
    }

    // A float field holds its numbers in single precision.
    HoldAsField(*this, *fpResult);

    // A string field with a width holds at most that many bytes and declares that length.
    if (fpResult->GetType() == ScoreValue::STRING && GetWidth() >= 0) {
        auto* text = static_cast<StringValue*>(fpResult);
        const size_t width = static_cast<size_t>(GetWidth());
        // With width 4, "north" is cut to "nort"; width 0 empties the text, and a negative width
        // means no limit. Cutting first keeps the declared length from being shorter than the
        // text.
        if (text->GetString().size() > width) text->SetString(text->GetString().substr(0, width));
        text->SetLength(GetWidth());
    }
    return fpResult;
}

double TransformVar::GetNormValue(double x) const {
    // An outlier that the line treats as missing gets the same replacement as a missing input, or
    // S without one.
    if (fNormLine.IsMissingOutlier(x)) return CalculateNormAsMissingValues();
    return fNormLine.Normalize(x);
}

double TransformVar::CalculateNormAsMissingValues() const { return NumberOrSysmis(fpMapMissingTo); }

// Clears only the work value of the output's type and tells the caller which one that is.
// Date-time outputs count as strings here, as the test is for numeric alone.
bool TransformVar::ResetWorkOutput() {
    const bool outputIsString = GetVarType() != kNUMERIC_VAR;
    if (outputIsString) {
        fpWorkString->SetString(std::string());
    } else {
        fpWorkNumber->SetDoubleValue(kSysmis);
    }
    return outputIsString;
}

// Relies on ResetWorkOutput having just put S in fpWorkNumber, which is what comes back without a
// usable replacement. The system-missing replacement and the copy flags are not consulted.
const ScoreValue* TransformVar::MissingInputNumber() {
    if (fpMapMissingTo != nullptr && !IsSysmis(fpMapMissingTo->GetDouble())) {
        fpWorkNumber->SetDoubleValue(fpMapMissingTo->GetDouble());
    }
    return fpWorkNumber;
}

const ScoreValue* TransformVar::GetEncodedValue(const ScoreDictVar* inputVariable, const ScoreValue* input) {
    const bool outputIsString = ResetWorkOutput();
    if (input == nullptr) return outputIsString ? fpWorkString : MissingInputNumber();
    // A value that matches an encoding is mapped even when its field declares it missing.
    for (const auto& encoding : fvEncodings) {
        // The first of two equal keys wins. An encoding without a value returns null, which leaves
        // the caller's cleared result standing.
        if (encoding.first != nullptr && *encoding.first == *input) return encoding.second;
    }
    return HandleMissingAndInvalidValue(inputVariable, outputIsString, input);
}

const ScoreValue* TransformVar::GetBinningValue(const ScoreDictVar* inputVariable, const ScoreValue* input) {
    const bool outputIsString = ResetWorkOutput();
    // A text input cannot be binned, so it is treated like an absent one and does not reach the
    // default value.
    if (input == nullptr || (input->GetType() != ScoreValue::NUMERIC && input->GetType() != ScoreValue::DATE_TIME)) {
        if (!outputIsString) return MissingInputNumber();
        if (fpMapMissingTo != nullptr) fpWorkString->SetString(fpMapMissingTo->GetString());
        return fpWorkString;
    }
    for (const auto& bin : fvBins) {
        // Where bins overlap the earlier one decides: with 0 to 10 listed before 5 to 20, an input
        // of 7 gets the first bin's value.
        if (bin.first != nullptr && bin.first->IsInRange(input)) {
            return bin.second != nullptr ? bin.second : input; // a bin without value copies the input
        }
    }
    return HandleMissingAndInvalidValue(inputVariable, outputIsString, input);
}

const ScoreValue* TransformVar::HandleMissingAndInvalidValue(const ScoreDictVar* inputVariable, bool outputIsString,
                                                             const ScoreValue* input) {
    const bool missing = inputVariable != nullptr ? inputVariable->IsMissingValue(input) : input == nullptr;
    // Either flag lets a missing input through unchanged, but only fRecodeElseCopy does so for a
    // valid one.
    const bool copy = fRecodeMissingCopy || fRecodeElseCopy;
    if (missing) {
        const bool sysmisInput = inputVariable != nullptr && inputVariable->GetVarType() == kNUMERIC_VAR &&
                                 input != nullptr && IsSysmis(input->GetDouble());
        if (outputIsString) {
            if (sysmisInput && fpMapSysmisTo != nullptr) {
                fpWorkString->SetString(fpMapSysmisTo->GetString());
            } else if (fpMapMissingTo != nullptr) {
                fpWorkString->SetString(fpMapMissingTo->GetString());
            } else if (copy && input != nullptr) {
                fpWorkString->SetString(input->GetString());
            }
            return fpWorkString;
        }
        // Unlike in the string branch, a replacement that is itself S is skipped. An S input with
        // fpMapSysmisTo at S and fpMapMissingTo at 9 yields 9.
        if (sysmisInput && fpMapSysmisTo != nullptr && !IsSysmis(fpMapSysmisTo->GetDouble())) {
            fpWorkNumber->SetDoubleValue(fpMapSysmisTo->GetDouble());
        } else if (fpMapMissingTo != nullptr) {
            fpWorkNumber->SetDoubleValue(fpMapMissingTo->GetDouble()); // a missing replacement stays S
        } else if (copy && input != nullptr) {
            fpWorkNumber->SetDoubleValue(input->GetDouble());
        }
        return fpWorkNumber;
    }
    if (outputIsString) {
        if (fpDefaultValue != nullptr) {
            fpWorkString->SetString(fpDefaultValue->GetString());
        } else if (fRecodeElseCopy) {
            // The input is not tested for null because both lookups above return early on a null
            // one.
            fpWorkString->SetString(input->GetString());
        }
        return fpWorkString;
    }
    // The default goes before the copy: with a default of 0, an unmatched 42 becomes 0 even when
    // fRecodeElseCopy is set.
    if (fpDefaultValue != nullptr) {
        fpWorkNumber->SetDoubleValue(fpDefaultValue->GetDouble()); // a default of S leaves S
    } else if (fRecodeElseCopy) {
        fpWorkNumber->SetDoubleValue(input->GetDouble());
    }
    return fpWorkNumber;
}

} // namespace AkVelmoraScore_820
