/*
 * Helpers for turning PMML elements into dictionary fields: they look fields up in two
 * dictionaries, set a field's type from its data type attribute and read the replacement and
 * default values of derived fields. The forced lookups and AsTransformVar raise a message instead
 * of returning null, so their callers can use the result directly.
 */
#include "TranslatorReading.h"

#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreMissingValueSet.h"
#include "pmmlcore/ScoreValueRange.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/VlmMessageIds.h"

#include "pmmlcore/RaiseMessage.h"

#include "xmlparse/AkXDOMUtil.h"
#include "xmlparse/AkXName.h"


XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {
namespace TranslatorReading {

// Tests for null, not for content, whereas the Read functions below also skip an empty text.
bool HasAttribute(const DOMElement* element, const char* name) {
    const AkXML_820::AkXName text(name);
    return AkXML_820::AttributeValue(element, text.Get()) != nullptr;
}

std::string TagName(const DOMElement* element) {
    return element != nullptr ? AkXML_820::ToUTF8(element->getTagName()) : std::string();
}

// The first dictionary wins when both hold the name, so the order of arguments matters. Either may
// be null and is then passed over.
ScoreDictVar* FindField(ScoreDictionary* first, ScoreDictionary* second, const std::string& name) {
    ScoreDictVar* field = first != nullptr ? first->GetVar(name) : nullptr;
    if (field == nullptr && second != nullptr) field = second->GetVar(name);
    return field;
}

const ScoreDictVar* FindField(const ScoreDictionary* first, const ScoreDictionary* second, const std::string& name) {
    const ScoreDictVar* field = first != nullptr ? first->GetVar(name) : nullptr;
    if (field == nullptr && second != nullptr) field = second->GetVar(name);
    return field;
}

namespace {

// The noreturn promise holds only as long as RaiseMessage throws; the forced lookups depend on it
// to never return null.
[[noreturn]] void RaiseNotFound(const std::string& name) {
    RaiseMessage(VlmMessageId::kMissingVariableInEither, name, PMMLModelTags::XML_ELE_DATADICTIONARY,
                 PMMLModelTags::XML_ELE_TRANSFORMATION);
}

} // namespace

ScoreDictVar* FindFieldForced(ScoreDictionary* first, ScoreDictionary* second, const std::string& name) {
    ScoreDictVar* field = FindField(first, second, name);
    if (field == nullptr) RaiseNotFound(name);
    return field;
}

const ScoreDictVar* FindFieldForced(const ScoreDictionary* first, const ScoreDictionary* second,
                                    const std::string& name) {
    const ScoreDictVar* field = FindField(first, second, name);
    if (field == nullptr) RaiseNotFound(name);
    return field;
}

// A data type that matches nothing leaves the field as it was. The numeric branches set just the
// numeric data type and do not call SetVarType.
void ApplyDataType(ScoreDictVar* field, const XMLCh* dataType) {
    if (BaseTranslator::IsEqual(dataType, PMMLModelTags::XML_VAL_STRING)) {
        field->SetVarType(ScoreDictVar::STRING_VAR);
    } else if (BaseTranslator::IsEqual(dataType, PMMLModelTags::XML_VAL_INTEGER)) {
        field->SetNumericDataType(ScoreDictVar::NDT_INTEGER);
    } else if (BaseTranslator::IsEqual(dataType, PMMLModelTags::XML_VAL_DOUBLE)) {
        field->SetNumericDataType(ScoreDictVar::NDT_DOUBLE);
    } else if (BaseTranslator::IsEqual(dataType, kFloatDataType)) {
        field->SetNumericDataType(ScoreDictVar::NDT_FLOAT);
    } else {
        // Tried last, with DT_NONE meaning that the text names no date-time type either.
        const ScoreDictVar::DateTimeType type = PMMLTranslator::ParseDateTimeType(dataType);
        if (type != ScoreDictVar::DT_NONE) {
            field->SetVarType(ScoreDictVar::DATE_TIME_VAR);
            field->SetDateTimeType(type);
        }
    }
}

bool IsListedAsMissing(const ScoreDictVar* field, const ScoreValue* value) {
    if (value == nullptr) return true;
    // System-missing counts as missing for a non-string field even when the field lists no missing
    // values.
    if (field->GetVarType() != ScoreDictVar::STRING_VAR && value->IsSystemMissingValue()) return true;
    const ScoreMissingValueSet* missing = field->GetMissingValues();
    if (missing == nullptr) return false;
    for (const ScoreValueRange* range : missing->GetMissingValues()) {
        // One matching range is enough: with 90 to 99 listed, 95 is missing and 12 is not.
        if (range->IsInRange(value)) return true;
    }
    return false;
}

void ReadMissingReplacement(const BaseTranslator& translator, const DOMElement* element, TransformVar& field) {
    const XMLCh* text = BaseTranslator::GetAttribute(element, PMMLModelTags::XML_ATT_MISSREPVALUE);
    // An empty attribute counts as absent and sets no replacement. The text is converted for the
    // derived field itself, not for its source.
    if (!IsEmpty(text)) field.SetRecodeMissValueTo(translator.CarefullyMakeVarValue(&field, text));
}

void ReadDefaultValue(const BaseTranslator& translator, const DOMElement* element, TransformVar& field) {
    const XMLCh* text = BaseTranslator::GetAttribute(element, PMMLModelTags::XML_ATT_DEFAULTVALUE);
    // Empty text is skipped here too, so an empty string cannot be set as the default this way.
    if (!IsEmpty(text)) field.SetRecodeDefaultValue(translator.CarefullyMakeVarValue(&field, text));
}

TransformVar& AsTransformVar(ScoreDictVar* field, const char* element) {
    auto* derived = dynamic_cast<TransformVar*>(field);
    // A null field ends here as well, since the cast of null gives null. The dereference below
    // relies on RaiseMessage not returning.
    if (derived == nullptr) RaiseMessage(VlmMessageId::kErrorInProcess, element);
    return *derived;
}

} // namespace TranslatorReading
} // namespace AkVelmoraScore_820
