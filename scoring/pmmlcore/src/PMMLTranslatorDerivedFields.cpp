// The derived-field reader of the PMML translator base: a TransformationDictionary (or a
// model's LocalTransformations) into TransformVar fields, with their attributes, value lists,
// missing values and the one expression each field is defined by; also the field references,
// constants, vendor recode extensions and field leaves that the expression readers share.
#include "pmmlcore/PMMLTranslator.h"

#include "pmmlcore/ApplyNodeStats.h"
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/FunctionTreeImp.h"
#include "pmmlcore/MissingValueSet.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/Range.h"
#include "pmmlcore/ScoreMissingValueSet.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"
#include "pmmlcore/ValueLabelSet.h"
#include "pmmlcore/ValueLbl.h"
#include "pmmlcore/VlmMessageIds.h"

#include "pmmlcore/RaiseMessage.h"
#include "TranslatorReading.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <memory>
#include <string>
#include <vector>

// Turns each DerivedField element into one TransformVar and gathers these fields in a single
// TransformationDictionary that the caller owns. DerivedFieldReader first settles name, measure
// level and data type, and then walks the child elements, because values and expressions are built
// to fit the field's type. The expression handlers of the translator write into the field being
// read and look up the names they meet in the data dictionary and in the derived fields read so
// far. Document order therefore matters: a derived field can build on an earlier one but does not
// find itself or a later one. New objects sit in smart pointers until their new owner accepts
// them, so a refused document frees what was built.
XERCES_CPP_NAMESPACE_USE

namespace AkVelmoraScore_820 {

namespace {

namespace Tags = PMMLModelTags;
using TranslatorReading::IsEmpty;

constexpr const char* kOutputFieldTag = "OutputField";

// The bound counter of the invalid-range extensions: 1 per lower bound, 10 per upper bound.
constexpr int kLowerBoundStep = 1;
// Both steps add into one counter, which tells HandleVORNMissingInterval which bounds were read: 1
// for a lower bound alone, 10 for an upper bound alone, 11 for one of each.
constexpr int kUpperBoundStep = 10;

// Reads one DerivedField into a new TransformVar; lives as long as the field is read. An
// OutputField of feature "transformedValue" is read the same way, except that its optype and
// dataType may be absent (a continuous number then).
class DerivedFieldReader {
public:
    // The element and both dictionaries are borrowed and must outlive the reader. The derived
    // dictionary may be null, as it is for an output field. The tag is kept for messages, so that
    // they name the element that was really read.
    DerivedFieldReader(PMMLTranslator& translator, const DOMElement* element, ScoreDictionary* dataDict,
                       ScoreDictionary* derivedDict, bool outputField = false)
        : fTranslator(translator), fpElement(element), fpDataDict(dataDict), fpDerivedDict(derivedDict),
          fOutputField(outputField), fpTag(outputField ? kOutputFieldTag : Tags::XML_ELE_DERIVEDFIELD) {}

    // The field under its own "name", or under givenName when that is not empty (a DerivedField
    // that a model element holds without a name).
    std::unique_ptr<TransformVar> Read(const std::string& givenName = std::string()) {
        // A given name wins without a look at the element's own "name", so an element that lacks
        // the attribute does not fail here.
        std::string fieldName = givenName;
        if (fieldName.empty()) {
            const XMLCh* name = BaseTranslator::GetAttributePresent(fpElement, Tags::XML_ATT_NAME);
            if (BaseTranslator::IsBlank(name)) RaiseMessage(VlmMessageId::kNullAttribute, Tags::XML_ATT_NAME, fpTag);
            fieldName = fTranslator.ToString(name);
        }
        // The name must be new in both dictionaries. This also refuses a local transformation that
        // repeats the name of a global one, since both go into the same derived dictionary.
        if (TranslatorReading::FindField(fpDataDict, fpDerivedDict, fieldName) != nullptr) {
            RaiseMessage(VlmMessageId::kDuplicateVariable, fieldName, Tags::XML_ELE_DATADICTIONARY);
        }
        // The field starts as a number, and ReadDataType changes that only when a dataType is
        // given.
        fpField = std::make_unique<TransformVar>(fieldName, ScoreDictVar::kNUMERIC_VAR);
        const XMLCh* displayName = BaseTranslator::GetAttribute(fpElement, Tags::XML_ATT_DATAFIELD_DISPLAYNAME);
        fpField->SetLabel(IsEmpty(displayName) ? fieldName : fTranslator.ToString(displayName));
        // The order of the three steps counts: ReadDataType checks the type against the measure
        // level, and ReadChildren builds values, missing values and references that must fit the
        // final type.
        ReadMeasureLevel();
        ReadDataType();
        ReadChildren();
        // A member is not moved out by a plain return, hence the explicit move. The reader is then
        // empty, and its flags are not reset, so it serves one field.
        return std::move(fpField);
    }

private:
    void ReadMeasureLevel() {
        const XMLCh* optype = BaseTranslator::GetAttribute(fpElement, Tags::XML_ATT_DATAFIELD_OPTYPE);
        // Only absence is forgiven for an output field; an optype that is present but unknown is
        // refused below, as for a DerivedField.
        if (BaseTranslator::IsBlank(optype) && fOutputField) return;
        if (BaseTranslator::IsBlank(optype)) {
            RaiseMessage(VlmMessageId::kNullAttribute, Tags::XML_ATT_DATAFIELD_OPTYPE, Tags::XML_ELE_DERIVEDFIELD);
        }
        if (BaseTranslator::IsEqual(optype, Tags::XML_VAL_OT_CONTINUOUS)) {
            fpField->SetMLevel(ScoreDictVar::CONTINUOUS);
        } else if (BaseTranslator::IsEqual(optype, Tags::XML_VAL_OT_CATEGORICAL)) {
            // The PMML term "categorical" becomes NOMINAL here.
            fpField->SetMLevel(ScoreDictVar::NOMINAL);
        } else if (BaseTranslator::IsEqual(optype, Tags::XML_VAL_OT_ORDINAL)) {
            fpField->SetMLevel(ScoreDictVar::ORDINAL);
        } else {
            RaiseMessage(VlmMessageId::kInvalidAttributeValue, fTranslator.ToString(optype),
                         Tags::XML_ATT_DATAFIELD_OPTYPE);
        }
    }

    void ReadDataType() {
        const XMLCh* dataType = fOutputField ? BaseTranslator::GetAttribute(fpElement, Tags::XML_ATT_DATATYPE)
                                             : BaseTranslator::GetAttributePresent(fpElement, Tags::XML_ATT_DATATYPE);
        // An empty dataType leaves the numeric type set in Read.
        if (!IsEmpty(dataType)) TranslatorReading::ApplyDataType(fpField.get(), dataType);
        // Text has no continuous scale, so this pair is refused. Dates and times are not strings
        // by variable type and may be continuous.
        if (fpField->GetVarType() == ScoreDictVar::STRING_VAR && fpField->GetMLevel() == ScoreDictVar::CONTINUOUS) {
            RaiseMessage(VlmMessageId::kConflictingAttributes, Tags::XML_VAL_OT_CONTINUOUS,
                         Tags::XML_ATT_DATAFIELD_OPTYPE, Tags::XML_VAL_STRING, Tags::XML_ATT_DATATYPE);
        }
    }

    // Children are taken in document order, and that order has effects: missing values given by an
    // Extension count for the check of the value list only when the Extension comes before the
    // first Value.
    void ReadChildren() {
        for (DOMElement* child = BaseTranslator::GetFirstChildElt(const_cast<DOMElement*>(fpElement));
             child != nullptr; child = BaseTranslator::GetNextSiblingElt(child)) {
            const XMLCh* tag = child->getTagName();
            if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_EXTENSION)) {
                ReadExtension(child);
            } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_VALUE)) {
                // The first Value child makes ReadValueList read its siblings as well, so the
                // later ones are passed over here; reading again would build the list a second
                // time.
                if (!fValueListRead) ReadValueList();
            } else {
                // The check comes before the child is looked at, so once an expression is
                // recorded, a further child that is neither Extension nor Value is refused
                // whatever its tag. For the same reason the assignment below cannot turn a true
                // flag back to false.
                if (fExpressionRead) RaiseMessage(VlmMessageId::kMoreThanOneExpression, fpTag);
                fExpressionRead = ReadExpression(child, tag);
            }
        }
    }

    void ReadExtension(const DOMElement* extension) {
        const XMLCh* name = BaseTranslator::GetAttribute(extension, Tags::XML_ATT_EXT_NAME);
        if (BaseTranslator::IsEqual(name, Tags::XML_ATT_TRAN_EXT_NAME_MISSINGVALUES)) {
            // The missing values are built in the field's type, which ReadDataType has settled by
            // now. Each such extension builds a set of its own instead of adding to an earlier
            // one.
            fTranslator.handleDerivedVarMissingValue(extension, fpField.get());
        } else if (BaseTranslator::IsEqual(name, Tags::XML_VAL_NAME_WIDTH) ||
                   BaseTranslator::IsEqual(name, Tags::XML_ATT_TRAN_EXT_NAME_STRINGLENGTH)) {
            const int width = BaseTranslator::VerifyInt(BaseTranslator::GetAttributeForced(extension, Tags::XML_ATT_EXT_VALUE));
            // A width of 0 or less must still be a valid integer but leaves the field's width as
            // it was.
            if (width > 0) fpField->SetWidth(width);
        }
        // Runs for each extension, also for those whose name was handled above.
        PMMLTranslator::ParseUsageTypeExtension(extension, fpField.get());
    }

    // Reads every Value child at once; a listed value that the field counts as missing (in its
    // missing values read so far, or S) is refused.
    void ReadValueList() {
        // The whole element is passed, not the current child, because HandleValueList does its own
        // walk over the Value children.
        fTranslator.HandleValueList(fpElement, fpField.get());
        fValueListRead = true;
        const ScoreValueLabelSet* labels = fpField->GetValueLabels();
        if (labels == nullptr) return;
        for (const ScoreValueLabel* label : labels->GetAllValueLabels()) {
            if (TranslatorReading::IsListedAsMissing(fpField.get(), label->GetValue())) {
                RaiseMessage(VlmMessageId::kMissingCategory, label->GetLabel(), fpField->GetName());
            }
        }
    }

    // Records the expression; false for an element that is no expression (ignored once the
    // value list has been read).
    bool ReadExpression(const DOMElement* child, const XMLCh* tag) {
        using TD = TransformationDictionary;
        if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_APPLY)) {
            // An Apply can draw on several fields, so no single source name is recorded; the field
            // keeps the function tree that HandleApply returns as its root.
            fpField->AddFieldNameAndTransExpression(std::string(), TD::TE_APPLY);
            fpField->SetRoot(fTranslator.HandleApply(child, fpField.get(), nullptr, fpDataDict, fpDerivedDict));
        } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_AGGREGATE)) {
            // An Aggregate is recognised only to be refused with a message of its own, instead of
            // falling into the branch for unknown elements.
            RaiseMessage(VlmMessageId::kUnsupportedValue, Tags::XML_ELE_AGGREGATE, Tags::XML_ATT_NAME);
        } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_DISCRETIZE)) {
            // The handler is an argument of the call, so it has finished reading the element
            // before the expression is recorded, and the name recorded is the one it returns. The
            // next branches work the same way.
            fpField->AddFieldNameAndTransExpression(
                fTranslator.HandleDiscritize(child, fpField.get(), fpDataDict, fpDerivedDict), TD::TE_DISCRETIZE);
        } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_MAPVALUES)) {
            fpField->AddFieldNameAndTransExpression(
                fTranslator.HandleMapValues(child, fpField.get(), fpDataDict, fpDerivedDict), TD::TE_MAP_VALUES);
        } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_NORMCONTINUOUS)) {
            fpField->AddFieldNameAndTransExpression(
                fTranslator.HandleNormContinuous(child, fpField.get(), fpDataDict, fpDerivedDict),
                TD::TE_NORM_CONTINUOUS);
        } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_NORMDISCRETE)) {
            fpField->AddFieldNameAndTransExpression(
                fTranslator.HandleNormDiscrete(child, fpField.get(), fpDataDict, fpDerivedDict), TD::TE_NORM_DISCRETE);
        } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_FIELDREF)) {
            fpField->AddFieldNameAndTransExpression(
                fTranslator.HandleFieldRef(child, fpDataDict, fpDerivedDict, fpField.get()), TD::TE_FIELD_REF);
        } else if (BaseTranslator::IsEqual(tag, Tags::XML_ELE_CONSTANT)) {
            fpField->AddFieldNameAndTransExpression(std::string(), TD::TE_CONSTANT);
            double number = 0;
            ScoreValue::ValueType kind = ScoreValue::NUMERIC;
            // Only the text is kept; number and kind are there to satisfy the call. For a date or
            // time constant the text is the converted number, not what the document holds.
            fpField->SetConstString(fTranslator.HandelConstant(child, number, kind));
        } else {
            // Before the value list is read, an unknown element is taken for an unsupported
            // expression and refused; after it, the element is skipped and the field stays open
            // for an expression.
            if (!fValueListRead) {
                RaiseMessage(VlmMessageId::kInvalidAttributeValue, fTranslator.ToString(tag), Tags::XML_ATT_NAME);
            }
            return false;
        }
        return true;
    }

    PMMLTranslator& fTranslator;
    const DOMElement* fpElement;
    ScoreDictionary* fpDataDict;
    ScoreDictionary* fpDerivedDict;
    bool fOutputField;
    const char* fpTag;
    // Owned here until Read hands it over, so a message raised halfway through frees the
    // unfinished field.
    std::unique_ptr<TransformVar> fpField;
    bool fValueListRead = false;
    bool fExpressionRead = false;
};

} // namespace

// Same as the version for several elements with a list of one; a null element gives a null
// dictionary.
TransformationDictionary* PMMLTranslator::HandleTransformationDictionary(const DOMElement* element,
                                                                         ScoreDictionary* dataDict) {
    return HandleTransformationDictionary(std::vector<const DOMElement*>{element}, dataDict);
}

// Reads the elements into one shared dictionary in the order given, so fields of a later element
// can refer to those of an earlier one. Null elements are skipped. The caller owns the result,
// which is null when no element holds a DerivedField.
TransformationDictionary* PMMLTranslator::HandleTransformationDictionary(const std::vector<const DOMElement*>& elements,
                                                                         ScoreDictionary* dataDict) {
    // ToString needs the transcoder, so it must exist before the first name is read; one that is
    // already there is kept.
    if (GetTranscoder() == nullptr) CreateTranscoder(fEncoding);
    // Node ids of the function trees start again from 0 for each dictionary. The two single-field
    // readers further down do not reset the counter, so their trees carry on from its current
    // value.
    fNodeCounter = 0;
    InitFunctionMap();
    std::unique_ptr<TransformationDictionary> derived;
    for (const DOMElement* element : elements) {
        if (element == nullptr) continue;
        DOMNodeList* fields = GetElementsByTagName(element, Tags::XML_ELE_DERIVEDFIELD);
        const XMLSize_t count = fields->getLength();
        // Created only once a field is certain to follow, and before the reader is built, because
        // the reader takes the pointer to look up earlier fields.
        if (count > 0 && !derived) derived = std::make_unique<TransformationDictionary>();
        for (XMLSize_t i = 0; i < count; ++i) {
            auto* fieldElement = static_cast<DOMElement*>(fields->item(i));
            std::unique_ptr<TransformVar> field = DerivedFieldReader(*this, fieldElement, dataDict, derived.get()).Read();
            // The name is copied now because the pointer is empty after the release below, while
            // the name is still needed.
            const std::string name = field->GetName();
            // The pointer lets go only when the dictionary has accepted the field; otherwise the
            // field is freed at the end of this pass.
            if (derived->AddVar(name, field.get())) field.release();
            derived->AddDerievedVarName(name);
        }
    }
    return derived.release();
}

// Joins the document's transformations with those of the model. Global fields are read first, so
// that local ones can refer to them. Either element may be null or lack its transformations; when
// both yield no fields, the result is null.
TransformationDictionary* PMMLTranslator::HandleModelTransformations(const DOMElement* root,
                                                                     const DOMElement* modelElement,
                                                                     ScoreDictionary* dataDict) {
    auto* document = const_cast<DOMElement*>(root);
    auto* model = const_cast<DOMElement*>(modelElement);
    const DOMElement* global = document != nullptr ? GetChildByTag(document, Tags::XML_ELE_TRANSFORMATION) : nullptr;
    const DOMElement* local = model != nullptr ? GetChildByTag(model, Tags::XML_ELE_LOCALTRANSFORMATIONS) : nullptr;
    return HandleTransformationDictionary(std::vector<const DOMElement*>{global, local}, dataDict);
}

// The fields that the expression may name come in as the data dictionary, and there is no derived
// dictionary. The output field's own name must be new among them. The result is not added to that
// dictionary; the caller owns it.
TransformVar* PMMLTranslator::HandleOutputFieldExpression(const DOMElement* outputField, ScoreDictionary* fields) {
    if (GetTranscoder() == nullptr) CreateTranscoder(fEncoding);
    InitFunctionMap();
    return DerivedFieldReader(*this, outputField, fields, nullptr, true).Read().release();
}

// An empty name makes the reader fall back on the element's "name" attribute. The field is checked
// against both dictionaries but added to neither, so the caller owns it and must add it if later
// fields are to find it.
TransformVar* PMMLTranslator::HandleUnnamedDerivedField(const DOMElement* derivedField, const std::string& name,
                                                        ScoreDictionary* dataDict, ScoreDictionary* derivedDict) {
    if (GetTranscoder() == nullptr) CreateTranscoder(fEncoding);
    InitFunctionMap();
    return DerivedFieldReader(*this, derivedField, dataDict, derivedDict).Read(name).release();
}

// Builds a fresh label set from the Value children and ignores other elements. Only valid values
// are accepted here, as missing ones come from the extension read by handleDerivedVarMissingValue.
// The field's type must be final, because the values are made to fit it.
void PMMLTranslator::HandleValueList(const DOMElement* derivedField, TransformVar* field) {
    auto labels = std::make_unique<ValueLabelSet>();
    for (DOMElement* child = GetFirstChildElt(const_cast<DOMElement*>(derivedField)); child != nullptr;
         child = GetNextSiblingElt(child)) {
        if (!IsEqual(child->getTagName(), Tags::XML_ELE_VALUE)) continue;
        const XMLCh* property = GetAttribute(child, Tags::XML_ATT_VALUE_PROPERTY);
        if (!IsEmpty(property) && !IsEqual(property, Tags::XML_VAL_PROP_VALID)) {
            RaiseMessage(VlmMessageId::kInvalidAttributeValueIn, ToString(property), Tags::XML_ATT_VALUE_PROPERTY,
                         Tags::XML_ELE_VALUE);
        }
        const XMLCh* text = GetAttributePresent(child, Tags::XML_ATT_VALUE);
        std::unique_ptr<ScoreValue> value(CarefullyMakeVarValue(field, text));
        const XMLCh* display = GetAttribute(child, Tags::XML_ATT_VALUE_DISPLAYVALUE);
        // Without a displayValue the value's own text serves as label: value "3" gets the label
        // "3", while value "3" with displayValue "high" gets "high".
        auto label = std::make_unique<ValueLbl>(value.release(), ToString(IsEmpty(display) ? text : display));
        if (labels->Add(label.get())) label.release();
    }
    field->SetValueLabels(labels.release());
}

// Collects single values, intervals and a pair of bounds into a new set and gives it to the field,
// even when the set is empty. Bounds come in separate extensions in either order, so they are only
// noted in the loop and turned into a range afterwards.
void PMMLTranslator::handleDerivedVarMissingValue(const DOMElement* extension, TransformVar* field) {
    auto missing = std::make_unique<MissingValueSet>();
    // A bound that is not given stays infinite. With a lower bound of 100 alone, the call after
    // the loop gets counter 1, lower 100 and an upper bound of infinity.
    double lower = -NumericValue::GetInfinity();
    double upper = NumericValue::GetInfinity();
    int counter = 0;
    for (DOMElement* child = GetFirstChildElt(const_cast<DOMElement*>(extension)); child != nullptr;
         child = GetNextSiblingElt(child)) {
        const XMLCh* tag = child->getTagName();
        if (IsEqual(tag, Tags::XML_ELE_VALUE)) {
            // A single value is stored as a range too, since the set holds ranges.
            auto range = std::make_unique<Range>(
                CarefullyMakeVarValue(field, GetAttributePresent(child, Tags::XML_ATT_VALUE)));
            if (missing->Add(range.get())) range.release();
        } else if (IsEqual(tag, Tags::XML_ELE_INTERVAL)) {
            // Intervals need plain numbers, so string fields and date or time fields are both
            // refused.
            if (field->GetVarType() != ScoreDictVar::kNUMERIC_VAR) {
                RaiseMessage(VlmMessageId::kConflictingElements, Tags::XML_ELE_INTERVAL,
                             std::string(Tags::XML_VAL_OT_CATEGORICAL) + "," + Tags::XML_VAL_OT_ORDINAL);
            }
            handleInterval(field, child, missing.get(), 0);
        } else if (IsEqual(tag, Tags::XML_ELE_EXTENSION)) {
            const XMLCh* name = GetAttribute(child, Tags::XML_ATT_EXT_NAME);
            if (IsEqual(name, Tags::XML_VAL_NAME_MSLO)) {
                lower = VerifyDouble(GetAttribute(child, Tags::XML_ATT_EXT_VALUE));
                counter += kLowerBoundStep;
            } else if (IsEqual(name, Tags::XML_VAL_NAME_MSUP)) {
                upper = VerifyDouble(GetAttribute(child, Tags::XML_ATT_EXT_VALUE));
                counter += kUpperBoundStep;
            }
        }
    }
    // A counter of 0 means that no bound was read. Without this test, the infinite defaults would
    // be passed on as if they were bounds.
    if (counter != 0) HandleVORNMissingInterval(missing.get(), counter, lower, upper);
    field->SetMissingValues(missing.release());
}

// Returns the name of the referenced field after making sure that it exists in one of the
// dictionaries. Without a derived field nothing more is checked; with one, the type must match and
// a replacement for missing values is stored in that field.
std::string PMMLTranslator::HandleFieldRef(const DOMElement* fieldRef, const ScoreDictionary* dataDict,
                                           const ScoreDictionary* derivedDict, ScoreDictVar* derivedField) {
    const std::string name = ToString(GetAttributeForced(fieldRef, Tags::XML_ATT_FIELD));
    const ScoreDictVar* referenced = TranslatorReading::FindFieldForced(dataDict, derivedDict, name);
    if (derivedField != nullptr) {
        // Only the variable type is compared, so a date field may refer to a time field, but a
        // number may not refer to a string.
        if (referenced->GetVarType() != derivedField->GetVarType()) {
            RaiseMessage(VlmMessageId::kConflictingReference, name, derivedField->GetName());
        }
        const XMLCh* mapMissingTo = GetAttribute(fieldRef, Tags::XML_ATT_MISSREPVALUE);
        if (!IsEmpty(mapMissingTo)) {
            // The caller's field is needed as a TransformVar only when there is a replacement to
            // store, hence the conversion inside this branch.
            TransformVar& field = TranslatorReading::AsTransformVar(derivedField, Tags::XML_ELE_FIELDREF);
            field.SetRecodeMissValueTo(CarefullyMakeVarValue(&field, mapMissingTo));
        }
    }
    return name;
}

namespace {

// The text of a Constant: its first child node's value; none throws 260114.
const XMLCh* ConstantText(const DOMElement* constant) {
    // A Constant without content has no child node, so it is refused for strings as well.
    const DOMNode* first = constant->getFirstChild();
    if (first == nullptr) RaiseMessage(VlmMessageId::kMissingNode, Tags::XML_ELE_CONSTANT);
    return first->getNodeValue();
}

} // namespace

// Gives the constant as text, with its number and kind in the two output arguments. A string
// leaves number at the system-missing value. For a date or time, number stays as written in the
// document, while the returned text is the numeric string that DateTimeValue makes of it.
std::string PMMLTranslator::HandelConstant(const DOMElement* constant, double& number, ScoreValue::ValueType& kind) {
    number = NumericValue::GetSysmisValue();
    const XMLCh* dataType = GetAttribute(constant, Tags::XML_ATT_DATATYPE);
    const std::string text = ToString(ConstantText(constant));
    if (IsEqual(dataType, Tags::XML_VAL_STRING)) {
        kind = ScoreValue::STRING;
        return text;
    }
    const ScoreDictVar::DateTimeType type = ParseDateTimeType(dataType);
    // Whatever is not declared as a string must read as a number; the text "abc" without a
    // dataType fails here.
    number = VerifyDouble(text);
    if (type != ScoreDictVar::DT_NONE) {
        kind = ScoreValue::DATE_TIME;
        return DateTimeValue(number, type).GetNumericString();
    }
    kind = ScoreValue::NUMERIC;
    return text;
}

// Builds a value object that the caller owns, where the version above gives text and number.
ScoreValue* PMMLTranslator::HandelConstant(const DOMElement* constant) {
    const XMLCh* dataType = GetAttribute(constant, Tags::XML_ATT_DATATYPE);
    const XMLCh* text = ConstantText(constant);
    if (IsEqual(dataType, Tags::XML_VAL_STRING)) return new StringValue(ToString(text));
    const ScoreDictVar::DateTimeType type = ParseDateTimeType(dataType);
    const double number = VerifyDouble(text);
    if (type != ScoreDictVar::DT_NONE) {
        // The number is converted from its own date or time type to text and read back, so
        // constants of different such types come out in the one kind DTV_DATE_TIME.
        const double seconds = VerifyDouble(DateTimeValue(number, type).GetNumericString());
        return new DateTimeValue(seconds, DateTimeValue::DTV_DATE_TIME);
    }
    return new NumericValue(number);
}

// Applies one recode extension to the field and ignores names it does not know. Each branch first
// refuses a rule that contradicts one already set, so the outcome depends on what the caller has
// stored before this call, such as the default value or the replacement for missing values.
void PMMLTranslator::HandleVORNExtensions(const DOMElement* extension, ScoreDictVar* derivedField) {
    TransformVar& field = TranslatorReading::AsTransformVar(derivedField, Tags::XML_ELE_EXTENSION);
    const XMLCh* name = GetAttribute(extension, Tags::XML_ATT_EXT_NAME);
    if (IsEqual(name, Tags::XML_ATT_TRAN_EXT_NAME_ELSECOPY)) {
        // Values outside the table either get a default or are copied, so the two cannot stand
        // together.
        if (field.GetRecodeDefaultValue() != nullptr) {
            RaiseMessage(VlmMessageId::kConflictingElements, Tags::XML_ATT_DEFAULTVALUE,
                         Tags::XML_ATT_TRAN_EXT_NAME_ELSECOPY);
        }
        field.SetRecodeElseCopy(true);
    } else if (IsEqual(name, Tags::XML_ATT_TRAN_EXT_NAME_MISSINGCOPY)) {
        if (field.GetRecodeMissValueRep() != nullptr) {
            RaiseMessage(VlmMessageId::kConflictingElements, Tags::XML_ATT_TRAN_EXT_NAME_MAPSYSMISTO,
                         Tags::XML_ATT_TRAN_EXT_NAME_MISSINGCOPY);
        }
        field.SetRecodeMissingCopy(true);
    } else if (IsEqual(name, Tags::XML_ATT_TRAN_EXT_NAME_MAPSYSMISTO)) {
        // Both names in this message are the same, because the conflict is a second extension of
        // the same kind.
        if (field.GetRecodeSysmisValueRep() != nullptr) {
            RaiseMessage(VlmMessageId::kConflictingElements, Tags::XML_ATT_TRAN_EXT_NAME_MAPSYSMISTO,
                         Tags::XML_ATT_TRAN_EXT_NAME_MAPSYSMISTO);
        }
        field.SetRecodeSysmisValue(CarefullyMakeVarValue(&field, GetAttributePresent(extension, Tags::XML_ATT_EXT_VALUE)));
    } else if (IsEqual(name, Tags::XML_ATT_TRAN_EXT_NAME_RECODEMISSINGSISMIS)) {
        // The replacement is the system-missing number, which a string or date field cannot take.
        if (field.GetVarType() != ScoreDictVar::kNUMERIC_VAR) {
            RaiseMessage(VlmMessageId::kParameterTypeMismatch, Tags::XML_ATT_TRAN_EXT_NAME_RECODEMISSINGSISMIS,
                         field.GetName());
        }
        // This extension sets one rule for missing values as a whole, so it tolerates none of the
        // three finer rules beside it.
        if (field.GetRecodeMissValueRep() != nullptr || field.IsRecodeMissingCopy() ||
            field.GetRecodeSysmisValueRep() != nullptr) {
            RaiseMessage(VlmMessageId::kConflictingElements,
                         std::string(Tags::XML_ATT_TRAN_EXT_NAME_MAPSYSMISTO) + ", " +
                             Tags::XML_ATT_TRAN_EXT_NAME_MISSINGCOPY + ", " + Tags::XML_ATT_MISSREPVALUE,
                         Tags::XML_ATT_TRAN_EXT_NAME_RECODEMISSINGSISMIS);
        }
        field.SetRecodeMissValueTo(new NumericValue(NumericValue::GetSysmisValue()));
    }
}

void PMMLTranslator::SetLeafNodeStats(const std::string& name, FunctionTree* parent, int position, bool isConstant,
                                      ScoreValue* missingValue) {
    // The function owns missingValue from its first line, so the value is freed if a later step
    // throws.
    std::unique_ptr<ScoreValue> owned(missingValue);
    ApplyNodeStats stats;
    // An id is taken even when there is no parent, so the numbering moves on in that case too.
    stats.SetNodeID(TakeNodeId());
    stats.SetParameterName(name);
    stats.SetConstNode(isConstant);
    if (owned != nullptr) stats.SetFieldrefRecodeMissValueTo(owned.release());
    auto leaf = std::make_unique<FunctionTreeImp>(false);
    leaf->SetNodeStats(stats);
    // Without a parent there is no tree to hold the leaf, and it is freed on return.
    if (parent == nullptr) return;
    parent->Insert(leaf.get(), position);
    // Whether the tree took the leaf is read from the leaf's parent. If it was not inserted, the
    // pointer still owns it and frees it.
    if (leaf->GetParent() == parent) leaf.release();
}

} // namespace AkVelmoraScore_820
