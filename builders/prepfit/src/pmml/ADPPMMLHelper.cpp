/*
 * Turns the fields of a data preparation process into PMML: original fields become DataField
 * elements and derived ones DerivedField elements, each with extensions that record actions,
 * usage, class and predictive power. BuildDataField and BuildDerivedField are the entry points;
 * they assemble one element from smaller steps and attach it to the dictionary only when all steps
 * succeeded. Settings, the variable list and class lookups come from the shared fProcess, while
 * categories, ranges and missing counts come from each field's univariate statistics. Elements are
 * raw pointers owned by the caller until AddElement hands them to a parent. A null field is
 * skipped without an error.
 */
#include "prepfit/pmml/ADPPMMLHelper.h"

#include "prepfit/component/ADPStatus.h"
#include "prepfit/fields/ADPVariableHandleList.h"
#include "prepfit/pmml/ADPPMMLTags.h"
#include "prepfit/pmml/ADPTransformRulePMML.h"
#include "prepfit/process/ADPProcess.h"
#include "prepfit/statistics/ADPUnivariate.h"
#include "prepfit/transformation/ADPTransformRules.h"

#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/xml/AkXMLFormat.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <system_error>

namespace ADPPMML_8_0_0 {

using namespace ADPOperation_8_0_0;
using namespace ADPPMMLStringValue_8_0_0;
using AkADP_8_0_0::ADPVariableHandleInfo;
using AkCommon_820::AkStatus;
using AkXML_820::IAkVariable;
using AkXML_820::XMLElement;
using ADPStatistic_8_0_0::ADPUnivarCont;
using ADPStatistic_8_0_0::ADPUnivarNumericCat;
using ADPStatistic_8_0_0::ADPUnivarStringCat;
namespace Status = AkADP_8_0_0::ADPStatus;
namespace Tags = AkPMMLTags;
namespace AdpTags = ADPPMMLTags;

namespace {

// 2^63: beyond it a margin of a field not stored as a real is written as the 64-bit limits.
constexpr double kTwoTo63 = 9223372036854775808.0;

// 2^63 - 1 is kept as text because a double cannot hold it: the nearest double is 2^63 itself, so
// formatting a number would give a margin one too high.
const std::string kMaxInt64Text = "9223372036854775807";

// The missing-value count of a field's own univariate statistics, by level and storage; false
// when the statistics are absent or of another class.
bool MissingCountOf(const ADPVariableHandleInfo* field, double& count) {
    // The count is reset first, so a caller that gets false still reads 0 and not an old value.
    count = 0;
    const auto* statistics = field->GetUnivariateStatistics();
    switch (field->GetMeasureLevel()) {
    case ADPVariableHandleInfo::MeasureScale: {
        // dynamic_cast gives null for a null pointer as well as for another class, so one test
        // covers both failures named above.
        const auto* cont = dynamic_cast<const ADPUnivarCont*>(statistics);
        if (cont == nullptr) return false;
        count = static_cast<double>(cont->GetNumberOfMissing());
        return true;
    }
    case ADPVariableHandleInfo::MeasureNominal:
    case ADPVariableHandleInfo::MeasureOrdinal:
        // Categorical statistics exist in two classes; string storage has its own, and all other
        // storages, dates and times included, are expected in the numeric one.
        if (field->GetVariableStorage() == IAkVariable::StringStorage) {
            const auto* text = dynamic_cast<const ADPUnivarStringCat*>(statistics);
            if (text == nullptr) return false;
            count = static_cast<double>(text->GetNumberOfMissing());
            return true;
        } else {
            const auto* numeric = dynamic_cast<const ADPUnivarNumericCat*>(statistics);
            if (numeric == nullptr) return false;
            count = static_cast<double>(numeric->GetNumberOfMissing());
            return true;
        }
    // A field of unknown level counts as having no missing values and is not an error, so the
    // result is true with a count of 0.
    default:
        return true;
    }
}

// The label j of the first code j whose decoded text equals the value, when that label is not
// empty; empty otherwise.
std::string LabelOf(const AkXML_820::IAkEncoder* encoder, const std::string& value) {
    // No encoder or no label list simply means that the category has no label; the callers then
    // leave out the display value.
    if (encoder == nullptr) return std::string();
    const std::vector<std::string>* labels = encoder->GetValueLabels();
    if (labels == nullptr) return std::string();
    for (size_t j = 0; j < labels->size(); ++j) {
        // Codes are positions in the label list. A code that matches but has an empty label does
        // not stop the search, so a later code with the same text and a real label can still
        // supply it. For numeric fields the value is the text from NumberText, so a label is found
        // only if Decode formats the number the same way.
        if (encoder->Decode(static_cast<int>(j)) == value && !(*labels)[j].empty()) return (*labels)[j];
    }
    return std::string();
}

// The closed Interval from the minimum to the maximum, both written to read back exactly: a
// reader takes a value outside a DataField's Interval as invalid, so a margin rounded inwards
// would turn the extreme value of the training data into a missing one. Beyond 2^63 a field not
// stored as a real gets the 64-bit limits.
XMLElement* RangeOf(const ADPVariableHandleInfo* field, const ADPUnivarCont& statistics) {
    std::string left = ADPPMMLHelper::ExactNumberText(statistics.GetMin());
    std::string right = ADPPMMLHelper::ExactNumberText(statistics.GetMax());
    // One margin beyond the limit replaces both. An integer field from 0 to 1e19 is written from
    // -9223372036854775807 to 9223372036854775807, not from 0. The comparison is strict, so a
    // margin of exactly 2^63 keeps its own text.
    if (field->GetVariableStorage() != IAkVariable::RealStorage &&
        (std::fabs(statistics.GetMin()) > kTwoTo63 || std::fabs(statistics.GetMax()) > kTwoTo63)) {
        left = "-" + kMaxInt64Text;
        right = kMaxInt64Text;
    }
    return ADPPMMLHelper::BuildSimpleElement(Tags::XML_ELE_INTERVAL, Tags::XML_ATT_CLOSURE, Tags::XML_VAL_CLOSEDCLOSED, Tags::XML_ATT_LEFTMARGIN, left,
                                             Tags::XML_ATT_RIGHTMARGIN, right);
}

// Appends one Value element to the parent. The property tells a valid category from a missing
// value, and the display value is written only when there is a label, so a reader never meets an
// empty one.
void AddValue(XMLElement* parent, const std::string& value, const std::string& label, const std::string& property) {
    XMLElement* element = XMLElement::Create(Tags::XML_ELE_VALUE);
    element->AddAttribute(Tags::XML_ATT_VALUE, value);
    if (!label.empty()) element->AddAttribute(Tags::XML_ATT_DISPLAYVALUE, label);
    element->AddAttribute(Tags::XML_ATT_PROPERTY, property);
    parent->AddElement(element);
}

} // namespace

// The position in fvParameterNames is the position of a parameter: the first value of an action
// goes to entry 0, the second to entry 1, the third to entry 2. Reordering the names would swap
// the meaning of parameters in the output.
ADPPMMLHelper::ADPPMMLHelper(const AkADP_8_0_0::ADPProcess& process)
    : fProcess(process),
      fvParameterNames{AdpTags::XML_ATT_PARAMETER, AdpTags::XML_ATT_PARAMETERSEC, AdpTags::XML_ATT_PARAMETERTHIRD} {}

// ---- primitives -----------------------------------------------------------------------------

XMLElement* ADPPMMLHelper::BuildSimpleElement(const std::string& name) { return XMLElement::Create(name); }

// With two strings the second is the text content of the element; with three, the last two are an
// attribute and its value. Dropping an argument therefore still compiles but yields a different
// element.
XMLElement* ADPPMMLHelper::BuildSimpleElement(const std::string& name, const std::string& text) {
    XMLElement* element = XMLElement::Create(name);
    element->AddElement(AkXML_820::XMLString::Create(text));
    return element;
}

// The longer overloads build on this one, so attributes are added in the order of the arguments.
// The returned element belongs to the caller until it is added to a parent.
XMLElement* ADPPMMLHelper::BuildSimpleElement(const std::string& name, const std::string& attribute, const std::string& value) {
    XMLElement* element = XMLElement::Create(name);
    element->AddAttribute(attribute, value);
    return element;
}

XMLElement* ADPPMMLHelper::BuildSimpleElement(const std::string& name, const std::string& attribute1, const std::string& value1,
                                              const std::string& attribute2, const std::string& value2) {
    XMLElement* element = BuildSimpleElement(name, attribute1, value1);
    element->AddAttribute(attribute2, value2);
    return element;
}

XMLElement* ADPPMMLHelper::BuildSimpleElement(const std::string& name, const std::string& attribute1, const std::string& value1,
                                              const std::string& attribute2, const std::string& value2, const std::string& attribute3,
                                              const std::string& value3) {
    XMLElement* element = BuildSimpleElement(name, attribute1, value1, attribute2, value2);
    element->AddAttribute(attribute3, value3);
    return element;
}

// Fifteen significant digits keep short decimals short: 0.1 gives 0.1 and not 0.10000000000000001.
// From 1e15 upwards the %g format switches to an exponent, so 1e14 gives 100000000000000 but 1e15
// gives 1e+15. Use ExactNumberText where the number must read back to the same double.
std::string ADPPMMLHelper::NumberText(double value) { return AkXML_820::ReplaceSep(value, "%.15g"); }

// Starts from the 15-digit text and adds digits only while it does not read back to the same
// double. For 0.1 + 0.2, both 15 and 16 digits give 0.3, which is another double, so the loop ends
// with 0.30000000000000004. For one third, 16 digits are enough.
std::string ADPPMMLHelper::ExactNumberText(double value) {
    std::string text = NumberText(value);
    // Infinity and NaN have no digits to refine, and NaN would never compare equal to what was
    // read back.
    if (!std::isfinite(value)) return text;
    // to_chars writes as printf's "%.Ng" does in the classic locale.
    for (int precision = 16; precision <= 17; ++precision) {
        double back = 0;
        const auto read = std::from_chars(text.data(), text.data() + text.size(), back);
        // Each pass tests the text of the previous precision before writing a longer one. The
        // 17-digit text is not tested, because 17 significant digits always identify an IEEE
        // double.
        if (read.ec == std::errc() && back == value) break;
        // The longest result is 24 characters: sign, 17 digits, point and an exponent such as
        // e-308. The buffer therefore cannot run out, and the error code of to_chars needs no
        // check.
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
        text.assign(buffer, written.ptr);
    }
    return text;
}

// Pads with leading zeros to the given width: 7 at width 3 gives 007. A number that already has
// more digits is kept whole, not cut.
std::string ADPPMMLHelper::ToString(int value, unsigned long width) {
    std::string text = std::to_string(value);
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

// The number of decimal digits of n, usable as the width for ToString: 120 gives 3, so the numbers
// up to 120 get equal lengths and sort as text in numeric order. For 0 the result is 1.
unsigned long ADPPMMLHelper::DigitsOf(size_t n) { return static_cast<unsigned long>(std::to_string(n).size()); }

// An empty Extension marked with this product's extender value. The caller owns it and must add it
// to a parent or delete it.
XMLElement* ADPPMMLHelper::NewExtension() const {
    return BuildSimpleElement(Tags::XML_ELE_EXTENSION, Tags::XML_ATT_EXTENDER, Tags::XML_VAL_VORNCOM);
}

// ---- data dictionary ------------------------------------------------------------------------

AkStatus ADPPMMLHelper::BuildDataField(ADPVariableHandleInfo* field, XMLElement* dataDictionary, int index) {
    if (field == nullptr) return AkStatus();
    // The unique_ptr holds the unfinished element, so each error below frees it together with its
    // children, and the dictionary never receives a partly built field.
    std::unique_ptr<XMLElement> dataField(BuildSimpleElement(Tags::XML_ELE_DATAFIELD, Tags::XML_ATT_NAME, field->GetVariableName()));
    if (!field->GetVariableLabel().empty()) dataField->AddAttribute(Tags::XML_ATT_DISPLAYNAME, field->GetVariableLabel());
    XMLElement* extension = NewExtension();
    // The extension is attached before it is filled. From here dataField owns it and the raw
    // pointer only serves to add children. It also has to come first, since PMML places Extension
    // elements before the Interval and Value elements of a DataField.
    dataField->AddElement(extension);
    AkStatus status;
    if (field->IsExcluded()) {
        // Only an excluded field gets an action element here, to record why it was dropped. If
        // that fails, the usage element and all further steps are skipped.
        status = BuildFieldActionElement(field, extension);
        if (!status.IsError()) extension->AddElement(BuildSimpleElement(AdpTags::XML_ELE_USAGETYPE, Tags::XML_ATT_VALUE, AdpTags::XML_VAL_DISABLE));
    } else {
        extension->AddElement(BuildSimpleElement(AdpTags::XML_ELE_USAGETYPE, Tags::XML_ATT_VALUE, AdpTags::XML_VAL_ENABLE));
    }
    if (!status.IsError()) {
        // Both builders return null when there is nothing to write, for instance no class for an
        // excluded field, so an absent element is not an error.
        if (XMLElement* c = BuildClassOfFieldElement(field, index)) extension->AddElement(c);
        if (XMLElement* p = BuildPredictivePowerElement(field)) extension->AddElement(p);
        switch (field->GetMeasureLevel()) {
        case ADPVariableHandleInfo::MeasureOrdinal:
            dataField->AddAttribute(Tags::XML_ATT_OPTYPE, Tags::XML_VAL_ORDINAL);
            status = BuildDataFieldCat(dataField.get(), field);
            break;
        case ADPVariableHandleInfo::MeasureNominal:
            dataField->AddAttribute(Tags::XML_ATT_OPTYPE, Tags::XML_VAL_CATEGORICAL);
            status = BuildDataFieldCat(dataField.get(), field);
            break;
        case ADPVariableHandleInfo::MeasureScale:
            status = BuildDataFieldCont(dataField.get(), field);
            break;
        default:
            // A field of unknown level (a weight or a field never classified) still needs the
            // two attributes PMML requires of a DataField.
            dataField->AddAttribute(Tags::XML_ATT_OPTYPE, Tags::XML_VAL_CATEGORICAL);
            AddDataTypeAttribute(dataField.get(), field);
            break;
        }
    }
    // Ownership passes to the dictionary only on success; release stops the unique_ptr from
    // deleting an element that is now part of the tree.
    if (!status.IsError()) dataDictionary->AddElement(dataField.release());
    return status;
}

// Completes a DataField for a continuous field. Statistics of the continuous class are required:
// without them there is no range to write, and kWrongClass makes BuildDataField drop the whole
// element.
AkStatus ADPPMMLHelper::BuildDataFieldCont(XMLElement* dataField, const ADPVariableHandleInfo* field) {
    if (field == nullptr) return AkStatus();
    dataField->AddAttribute(Tags::XML_ATT_OPTYPE, Tags::XML_VAL_CONTINUOUS);
    AddDataTypeAttribute(dataField, field);
    // Must run before the Interval is added, because it appends Extension elements and PMML wants
    // those ahead of the Interval.
    DisplayContMissingValues(field, dataField);
    const auto* statistics = dynamic_cast<const ADPUnivarCont*>(field->GetUnivariateStatistics());
    if (statistics == nullptr) return Status::Error(Status::kWrongClass);
    dataField->AddElement(RangeOf(field, *statistics));
    return AkStatus();
}

// Completes a DataField for a nominal or ordinal field; the caller has already set the optype.
// Valid categories are written first, in the order of the statistics, then the missing values of
// the encoder. The encoder is optional: without one the categories have no labels and no missing
// values are listed.
AkStatus ADPPMMLHelper::BuildDataFieldCat(XMLElement* dataField, const ADPVariableHandleInfo* field) {
    if (field == nullptr) return AkStatus();
    AddDataTypeAttribute(dataField, field);
    const AkXML_820::IAkEncoder* encoder = field->GetVariable() == nullptr ? nullptr : field->GetVariable()->GetEncoder();
    if (field->GetVariableStorage() == IAkVariable::StringStorage) {
        const auto* statistics = dynamic_cast<const ADPUnivarStringCat*>(field->GetUnivariateStatistics());
        if (statistics == nullptr) return Status::Error(Status::kWrongClass);
        // String fields alone carry this flag, which tells a reader that spaces belong to the
        // category. It is an Extension, so it has to precede the Value elements.
        dataField->AddElement(BuildSimpleElement(Tags::XML_ELE_EXTENSION, Tags::XML_ATT_EXTENDER, Tags::XML_VAL_VORNCOM, Tags::XML_ATT_NAME,
                                                 AdpTags::XML_VAL_NOSPACETRIM, Tags::XML_ATT_VALUE, AdpTags::XML_VAL_TRUE));
        // The category itself: the writer escapes it for XML, and a data value must match it.
        for (const std::string& category : statistics->GetCats())
            AddValue(dataField, category, LabelOf(encoder, category), Tags::XML_VAL_VALID);
        DisplayCatMissingValues(encoder, dataField, true);
        return AkStatus();
    }
    const auto* statistics = dynamic_cast<const ADPUnivarNumericCat*>(field->GetUnivariateStatistics());
    if (statistics == nullptr) return Status::Error(Status::kWrongClass);
    for (double category : statistics->GetCats()) {
        // The same text serves as the written value and as the key for the label search, so the
        // two cannot drift apart.
        const std::string text = NumberText(category);
        AddValue(dataField, text, LabelOf(encoder, text), Tags::XML_VAL_VALID);
    }
    DisplayCatMissingValues(encoder, dataField, false);
    return AkStatus();
}

// Writes the PMML data type that matches the storage of the field. Used for both DataField and
// DerivedField, so a new storage kind needs only one more case here; until then it falls to the
// default and no attribute is written.
void ADPPMMLHelper::AddDataTypeAttribute(XMLElement* element, const ADPVariableHandleInfo* field) {
    if (field == nullptr) return;
    switch (field->GetVariableStorage()) {
    case IAkVariable::IntegerStorage: element->AddAttribute(Tags::XML_ATT_DATATYPE, Tags::XML_VAL_INTEGER); break;
    case IAkVariable::RealStorage: element->AddAttribute(Tags::XML_ATT_DATATYPE, Tags::XML_VAL_DOUBLE); break;
    case IAkVariable::StringStorage: element->AddAttribute(Tags::XML_ATT_DATATYPE, Tags::XML_VAL_STRING); break;
    case IAkVariable::DateStorage: element->AddAttribute(Tags::XML_ATT_DATATYPE, AdpTags::XML_VAL_DATEDAYSSINCE1970); break;
    case IAkVariable::TimeStorage: element->AddAttribute(Tags::XML_ATT_DATATYPE, Tags::XML_VAL_TIME); break;
    case IAkVariable::TimestampStorage: element->AddAttribute(Tags::XML_ATT_DATATYPE, Tags::XML_VAL_DATETIME); break;
    // PMML requires a dataType: an undefined storage reads as a real for a continuous field and
    // as a text otherwise.
    case IAkVariable::UndefinedStorage:
        element->AddAttribute(Tags::XML_ATT_DATATYPE,
                              field->GetMeasureLevel() == ADPVariableHandleInfo::MeasureScale ? Tags::XML_VAL_DOUBLE : Tags::XML_VAL_STRING);
        break;
    default: break;
    }
}

// Takes the optype from the ordinal flag of the underlying variable, not from the measure level of
// the handle as the dictionary builders do. A variable that is absent or not categorical gives
// kWrongClass.
AkStatus ADPPMMLHelper::AddCatOptype(XMLElement* element, const ADPVariableHandleInfo* field) {
    if (field == nullptr) return AkStatus();
    const auto* cat = dynamic_cast<const AkXML_820::AkCatVar*>(field->GetVariable());
    if (cat == nullptr) return Status::Error(Status::kWrongClass);
    element->AddAttribute(Tags::XML_ATT_OPTYPE, cat->GetOrdinalFlag() ? Tags::XML_VAL_ORDINAL : Tags::XML_VAL_CATEGORICAL);
    return AkStatus();
}

// Writes the user-defined missing values of a continuous field as Extension children only. With a
// missing range of -99 to -90 and a single value 999, the result is one extension for the lower
// bound, one for the upper, and one that wraps a Value for 999.
void ADPPMMLHelper::DisplayContMissingValues(const ADPVariableHandleInfo* field, XMLElement* dataField) const {
    const AkXML_820::IAkEncoder* encoder = field->GetVariable() == nullptr ? nullptr : field->GetVariable()->GetEncoder();
    if (encoder == nullptr) return;
    double low = 0;
    double high = 0;
    if (encoder->GetMissingInterval(low, high)) {
        dataField->AddElement(BuildSimpleElement(Tags::XML_ELE_EXTENSION, Tags::XML_ATT_EXTENDER, Tags::XML_VAL_VORNCOM, Tags::XML_ATT_NAME,
                                                 AdpTags::XML_VAL_INVALIDRANGELOWER, Tags::XML_ATT_VALUE, NumberText(low)));
        dataField->AddElement(BuildSimpleElement(Tags::XML_ELE_EXTENSION, Tags::XML_ATT_EXTENDER, Tags::XML_VAL_VORNCOM, Tags::XML_ATT_NAME,
                                                 AdpTags::XML_VAL_INVALIDRANGEUPPER, Tags::XML_ATT_VALUE, NumberText(high)));
    }
    const std::vector<double>* values = encoder->GetDiscreteMissValues();
    // Leaving here keeps an empty wrapper element out of the output when there is no single
    // missing value.
    if (values == nullptr || values->empty()) return;
    const std::vector<std::string>* labels = encoder->GetMissValueLabels();
    // Labels are matched to values by position, so they are used only when both lists have the
    // same length. Otherwise all labels are dropped, since a shifted label would describe the
    // wrong value.
    const bool labelled = labels != nullptr && labels->size() == values->size();
    // The values go inside an Extension and not directly under the DataField: the caller adds the
    // Interval afterwards, and PMML does not allow a Value before it.
    XMLElement* missing = BuildSimpleElement(Tags::XML_ELE_EXTENSION, Tags::XML_ATT_EXTENDER, Tags::XML_VAL_VORNCOM, Tags::XML_ATT_NAME,
                                             AdpTags::XML_VAL_MISSINGVALUE);
    for (size_t i = 0; i < values->size(); ++i)
        AddValue(missing, NumberText((*values)[i]), labelled ? (*labels)[i] : std::string(), Tags::XML_VAL_MISSING);
    dataField->AddElement(missing);
}

// Unlike the continuous case, missing values stand directly under the DataField beside the valid
// categories and differ from them only by their property. It must be called after the valid
// categories if those are to come first.
void ADPPMMLHelper::DisplayCatMissingValues(const AkXML_820::IAkEncoder* encoder, XMLElement* dataField, bool stringValues) const {
    if (encoder == nullptr) return;
    std::vector<std::string> values;
    // The encoder keeps string and numeric missing values in separate lists. Numbers are formatted
    // by NumberText, as the valid categories are, so that both kinds of Value in a field look
    // alike.
    if (stringValues) {
        if (const std::vector<std::string>* texts = encoder->GetDiscreteMissValuesStr()) values = *texts;
    } else if (const std::vector<double>* numbers = encoder->GetDiscreteMissValues()) {
        for (double v : *numbers) values.push_back(NumberText(v));
    }
    const std::vector<std::string>* labels = encoder->GetMissValueLabels();
    const bool labelled = labels != nullptr && labels->size() == values.size();
    for (size_t i = 0; i < values.size(); ++i)
        AddValue(dataField, values[i], labelled ? (*labels)[i] : std::string(), Tags::XML_VAL_MISSING);
}

// Puts a backslash before each double quote and each backslash, so that the text a"b\c becomes
// a\"b\\c. The input is taken by value: a caller may pass the same string for both arguments,
// although the output is cleared before the loop starts.
void ADPPMMLHelper::ReplaceSpecialChar(std::string rawText, std::string& escapedText) {
    escapedText.clear();
    for (char c : rawText) {
        if (c == '"' || c == '\\') escapedText += '\\';
        escapedText += c;
    }
}

// ---- transformation dictionary --------------------------------------------------------------

AkStatus ADPPMMLHelper::BuildDerivedField(ADPVariableHandleInfo* field, XMLElement* transformationDictionary, int index) {
    if (field == nullptr) return AkStatus();
    // A field excluded by the trim step gets no DerivedField at all, and this counts as success.
    // Fields excluded for other reasons are still written, marked as disabled.
    if (field->IsExcluded() && field->GetExcludedOperation().GetAction() == kExcludeTrimTrailFeature) return AkStatus();
    std::unique_ptr<XMLElement> derived(BuildDerivedDataAttr(field));
    // The order of the steps is the order of the children in PMML: extensions first, then the
    // expression of the transform rule, then the Value elements. The continuous range therefore
    // goes before the rule, as it is an extension, and the categories go after it.
    AkStatus status = BuildDerivedFieldExtElement(field, derived.get(), index);
    if (!status.IsError()) status = BuildDerivedVarValuesCont(field, derived.get());
    if (!status.IsError()) status = ADPTransformRulePMML(fProcess, derived.get(), field, *this).BuildTransformRulePmml();
    if (!status.IsError()) status = BuildDerivedVarValuesCat(field, derived.get());
    // As in BuildDataField, the dictionary takes the element over only when each step succeeded;
    // otherwise the unique_ptr frees it.
    if (!status.IsError()) transformationDictionary->AddElement(derived.release());
    return status;
}

// Creates the bare DerivedField with name, label, optype and data type. The caller owns the
// result, which is null for a null field. Nominal and unknown levels both become categorical, so
// the optype is always present.
XMLElement* ADPPMMLHelper::BuildDerivedDataAttr(const ADPVariableHandleInfo* field) const {
    if (field == nullptr) return nullptr;
    XMLElement* derived = BuildSimpleElement(Tags::XML_ELE_DERIVEDFIELD, Tags::XML_ATT_NAME, field->GetVariableName());
    if (!field->GetVariableLabel().empty()) derived->AddAttribute(Tags::XML_ATT_DISPLAYNAME, field->GetVariableLabel());
    switch (field->GetMeasureLevel()) {
    case ADPVariableHandleInfo::MeasureOrdinal: derived->AddAttribute(Tags::XML_ATT_OPTYPE, Tags::XML_VAL_ORDINAL); break;
    case ADPVariableHandleInfo::MeasureScale: derived->AddAttribute(Tags::XML_ATT_OPTYPE, Tags::XML_VAL_CONTINUOUS); break;
    default: derived->AddAttribute(Tags::XML_ATT_OPTYPE, Tags::XML_VAL_CATEGORICAL); break;
    }
    AddDataTypeAttribute(derived, field);
    return derived;
}

// Collects the annotations of a derived field in one Extension. It stays owned here until the end,
// so a failing step leaves derivedField untouched. A null field still adds an empty Extension.
AkStatus ADPPMMLHelper::BuildDerivedFieldExtElement(ADPVariableHandleInfo* field, XMLElement* derivedField, int index) {
    std::unique_ptr<XMLElement> extension(NewExtension());
    AkStatus status;
    if (field != nullptr) {
        status = BuildFieldActionElement(field, extension.get());
        if (status.IsError()) return status;
        // In contrast to BuildDataField, the action element comes before the usage for enabled
        // fields too, because a derived field has a transformation to report even when it is kept.
        extension->AddElement(BuildSimpleElement(AdpTags::XML_ELE_USAGETYPE, Tags::XML_ATT_VALUE,
                                                 field->IsExcluded() ? AdpTags::XML_VAL_DISABLE : AdpTags::XML_VAL_ENABLE));
        if (XMLElement* c = BuildClassOfFieldElement(field, index)) extension->AddElement(c);
        BuildSourceFieldElement(field, extension.get());
        if (XMLElement* p = BuildPredictivePowerElement(field)) extension->AddElement(p);
        status = BuildMissingTagElement(field, extension.get());
    }
    if (!status.IsError()) derivedField->AddElement(extension.release());
    return status;
}

// Records the range of a derived continuous field. The Interval is wrapped in an Extension because
// a PMML DerivedField has no Interval child of its own. Other fields are passed over without an
// error.
AkStatus ADPPMMLHelper::BuildDerivedVarValuesCont(ADPVariableHandleInfo* field, XMLElement* derivedField) {
    if (field == nullptr || !field->IsDerived() || field->GetMeasureLevel() != ADPVariableHandleInfo::MeasureScale) return AkStatus();
    const auto* statistics = dynamic_cast<const ADPUnivarCont*>(field->GetUnivariateStatistics());
    if (statistics == nullptr) return Status::Error(Status::kWrongClass);
    XMLElement* extension = NewExtension();
    extension->AddElement(RangeOf(field, *statistics));
    derivedField->AddElement(extension);
    return AkStatus();
}

AkStatus ADPPMMLHelper::BuildDerivedVarValuesCat(ADPVariableHandleInfo* field, XMLElement* derivedField) {
    if (field == nullptr || !field->IsDerived() || !field->IsCategoricalVariable()) return AkStatus();
    // Without a rule the action reads as 0, a number that the table in GetReasonCodeAndKey does
    // not list.
    const int action = field->GetTransformRule() == nullptr ? 0 : field->GetTransformRule()->GetOperationInfo().GetAction();
    // For reordered categories no Value elements are added here, and the statistics are not even
    // looked at, so their absence is no error in this case.
    if (action == kReorderCatTarget || action == kReorderCatFeature) return AkStatus();
    if (field->GetVariableStorage() == IAkVariable::StringStorage) {
        const auto* statistics = dynamic_cast<const ADPUnivarStringCat*>(field->GetUnivariateStatistics());
        if (statistics == nullptr) return Status::Error(Status::kWrongClass);
        // Derived categories are written without a label, unlike those of a DataField, and no
        // encoder is consulted.
        for (const std::string& category : statistics->GetCats()) AddValue(derivedField, category, std::string(), Tags::XML_VAL_VALID);
        return AkStatus();
    }
    const auto* statistics = dynamic_cast<const ADPUnivarNumericCat*>(field->GetUnivariateStatistics());
    if (statistics == nullptr) return Status::Error(Status::kWrongClass);
    for (double category : statistics->GetCats()) AddValue(derivedField, NumberText(category), std::string(), Tags::XML_VAL_VALID);
    return AkStatus();
}

// ---- field annotations ----------------------------------------------------------------------

bool ADPPMMLHelper::IsExclusionAction(int action) {
    // The numbers are Action values as listed in the table of GetReasonCodeAndKey. A new exclusion
    // action must be added here too, or BuildFieldActionElement will not report it and
    // BuildSourceFieldElement will treat it as a transformation. Action 2 is not in the list, so a
    // field excluded by it gets no exclusion element.
    switch (action) {
    case 18: case 19: case 20: case 21: case 36: case 42: case 44: case 47: case 48: case 49: case 50: return true;
    default: return false;
    }
}

// Writes up to two action elements: first the transformation that made a derived field, then the
// reason for its exclusion. A field that was derived and later screened out thus gets both, while
// an original field that was kept gets none.
AkStatus ADPPMMLHelper::BuildFieldActionElement(const ADPVariableHandleInfo* field, XMLElement* extension) {
    if (field == nullptr) return AkStatus();
    const auto actionElement = [](const ADPOperationInfo& operation) {
        return BuildSimpleElement(AdpTags::XML_ELE_ACTION, AdpTags::XML_ATT_STEPKEY, GetStepKEYString(operation.GetStep()),
                                  AdpTags::XML_ATT_REASONKEY, GetReasonCodeAndKey(operation.GetAction()).second);
    };
    AkStatus status;
    if (field->IsDerived()) {
        const ADPTransformation_8_0_0::ADPTransformRule* rule = field->GetTransformRule();
        // A derived field must have a rule, as its step and action are read from there.
        if (rule == nullptr) return Status::Error(Status::kMissingItem);
        std::unique_ptr<XMLElement> own(actionElement(rule->GetOperationInfo()));
        status = AddFieldActionParamAttr(own.get(), field, false);
        if (status.IsError()) return status;
        extension->AddElement(own.release());
    }
    if (field->IsExcluded() && IsExclusionAction(field->GetExcludedOperation().GetAction())) {
        std::unique_ptr<XMLElement> exclusion(actionElement(field->GetExcludedOperation()));
        // On failure the exclusion element is freed, but a transformation element added above
        // stays in the extension. The callers discard the extension when they see the error.
        status = AddFieldActionParamAttr(exclusion.get(), field, true);
        if (!status.IsError()) extension->AddElement(exclusion.release());
    }
    return status;
}

// Adds the parameters of an action as attributes. With forExclusion set on an excluded field these
// are the screening thresholds from the settings; otherwise they come from the transform rule.
// BuildFieldActionElement calls it once for each of the two, so the flag decides which action is
// meant when a field has both.
AkStatus ADPPMMLHelper::AddFieldActionParamAttr(XMLElement* action, const ADPVariableHandleInfo* field, bool forExclusion) {
    if (field == nullptr) return AkStatus();
    const AkADP_8_0_0::ADPSettings& settings = fProcess.GetSettings();
    if (field->IsExcluded() && forExclusion) {
        switch (field->GetExcludedOperation().GetAction()) {
        case kScreenTooManyCatsNominalFeature:
            action->AddAttribute(fvParameterNames[0], NumberText(static_cast<double>(settings.GetScreeningThresholdForNominal())));
            break;
        case kScreenSingleCatFeature: action->AddAttribute(fvParameterNames[0], NumberText(settings.GetScreeningThresholdForCat())); break;
        case kScreenMissingFeature: action->AddAttribute(fvParameterNames[0], NumberText(settings.GetMaxPercentMissing())); break;
        // Other exclusions have no threshold to report, so their element keeps only the step and
        // reason keys.
        default: break;
        }
        return AkStatus();
    }
    if (!field->IsDerived()) return AkStatus();
    const ADPTransformation_8_0_0::ADPTransformRule* rule = field->GetTransformRule();
    if (rule == nullptr) return Status::Error(Status::kMissingItem);
    const Action actionValue = rule->GetOperationInfo().GetAction();
    std::vector<double> reals;
    std::vector<std::string> texts;
    if (actionValue == kRescaleScaleTarget) {
        const auto* boxCox = dynamic_cast<const ADPTransformation_8_0_0::ADPBoxCoxFunctionRule*>(rule);
        if (boxCox == nullptr) return Status::Error(Status::kWrongClass);
        // The order sets the attribute names: target mean, target standard deviation, then the
        // Box-Cox lambda. Only the lambda comes from the rule, which is why the rule must be of
        // the Box-Cox class.
        reals = {settings.GetRescaleContTargetMean(), settings.GetRescaleContTargetSD(), boxCox->GetLambda()};
    } else if (rule->GetDoubleParametersCount() > 0) {
        for (int i = 0; i < rule->GetDoubleParametersCount(); ++i) reals.push_back(rule->GetDoubleParameter(i));
    } else {
        for (int i = 0; i < rule->GetStringParametersCount(); ++i) texts.push_back(rule->GetStringParameter(i));
    }
    // The range test relies on the replace-missing actions having consecutive values, from the
    // scale target to the ordinal feature.
    if (actionValue >= kReplaceMissingScaleTarget && actionValue <= kReplaceMissingOrdinalFeature) {
        // Missing values are counted on the source field, found through the first reference of the
        // rule, because the count tells how many values the replacement had to fill in.
        const ADPVariableHandleInfo* source = fProcess.GetVariableHandleList().GetVar(rule->GetRefVarIndex(0));
        if (source == nullptr) return Status::Error(Status::kMissingItem);
        double missing = 0;
        if (!MissingCountOf(source, missing)) return Status::Error(Status::kWrongClass);
        // The count is appended after the replacement value and so becomes the second parameter. A
        // source of unknown level adds none, as the 0 from MissingCountOf would not be a real
        // count.
        if (source->GetMeasureLevel() >= ADPVariableHandleInfo::MeasureScale && source->GetMeasureLevel() <= ADPVariableHandleInfo::MeasureOrdinal)
            reals.push_back(missing);
    }
    AddActionParamFromParamList(action, actionValue, reals, texts);
    return AkStatus();
}

// Chooses which values an action reports. Some actions ignore both lists and read the settings,
// others use the lists as gathered by AddFieldActionParamAttr, and those without a case of their
// own write the numbers or, if there are none, the texts.
void ADPPMMLHelper::AddActionParamFromParamList(XMLElement* action, Action actionValue, std::vector<double> reals,
                                                std::vector<std::string> texts) const {
    const AkADP_8_0_0::ADPSettings& settings = fProcess.GetSettings();
    const auto positional = [this, action](const std::vector<std::string>& values) {
        // Values beyond the number of parameter names are dropped: a rule with five numbers shows
        // only the first three.
        for (size_t i = 0; i < values.size() && i < fvParameterNames.size(); ++i) action->AddAttribute(fvParameterNames[i], values[i]);
    };
    std::vector<std::string> numbers;
    for (double r : reals) numbers.push_back(NumberText(r));
    switch (actionValue) {
    case kDateDurationsYear:
    case kDateDurationsMonth:
    case kDateDurationsDay: action->AddAttribute(fvParameterNames[0], GetRefDate()); break;
    case kTimeDurationsHour:
    case kTimeDurationsMinute:
    case kTimeDurationsSecond: action->AddAttribute(fvParameterNames[0], GetRefTime()); break;
    case kTypeOrdinalToScale:
        // The cast cuts off any fraction, so the threshold appears as a whole number without going
        // through NumberText.
        action->AddAttribute(fvParameterNames[0], std::to_string(static_cast<int32_t>(settings.GetRecastCatThreshold())));
        break;
    case kTypeScaleToOrdinal:
        action->AddAttribute(fvParameterNames[0], std::to_string(static_cast<int32_t>(settings.GetRecastContThreshold())));
        break;
    case kReplaceMissingScaleTarget:
    case kReplaceMissingNominalTarget:
    case kReplaceMissingOrdinalTarget:
    case kReplaceMissingScaleFeature:
    case kReplaceMissingNominalFeature:
    case kReplaceMissingOrdinalFeature:
        // With a numeric replacement of 3.5 and 12 missing values the attributes are 3.5 and 12.
        // With a text replacement the numbers hold just the count, so the text is put first and
        // the count second. A text without a count writes nothing.
        if (texts.empty()) {
            positional(numbers);
        } else if (!numbers.empty()) {
            positional({texts[0], numbers[0]});
        }
        break;
    case kRescaleScaleTarget:
        // Pads with empty texts, so that all three attributes are written even if fewer values
        // arrive.
        numbers.resize(3, std::string());
        positional(numbers);
        break;
    case kZscoreContFeature:
        positional({NumberText(settings.GetRescalingZscoreMean()), NumberText(settings.GetRescalingZscoreSD())});
        break;
    case kMinMaxContFeature:
        positional({NumberText(settings.GetRescalingMinMaxMin()), NumberText(settings.GetRescalingMinMaxMax())});
        break;
    // Needs its own empty case: the default branch would otherwise write whatever parameters the
    // rule holds as if they were settings of the action.
    case kConstructContFeature: break;
    case kTrimOutliersToExtreme:
    case kSetOutliersToMissing: action->AddAttribute(fvParameterNames[0], NumberText(settings.GetOutlierSDCutoff())); break;
    default: positional(numbers.empty() ? texts : numbers); break;
    }
}

// Pads a part of a date or time to two digits: 7 gives 07 and 12 stays 12.
std::string ADPPMMLHelper::GetDateTimeString(int value) { return value > 9 ? std::to_string(value) : "0" + std::to_string(value); }

// Month, day and year joined by slashes; 7 March 2009 gives 03/07/2009. The year is not padded.
std::string ADPPMMLHelper::GetRefDate() const {
    const AkADP_8_0_0::ADPDate& date = fProcess.GetSettings().GetComputeDurationReferenceDate();
    return GetDateTimeString(static_cast<int>(date.GetMonth())) + "/" + GetDateTimeString(static_cast<int>(date.GetDay())) + "/" +
           std::to_string(date.GetYear());
}

// Hour, minute and second joined by colons, each padded to two digits: five past nine gives
// 09:05:00.
std::string ADPPMMLHelper::GetRefTime() const {
    const AkADP_8_0_0::ADPTime& time = fProcess.GetSettings().GetComputeDurationReferenceTime();
    return GetDateTimeString(static_cast<int>(time.GetHour())) + ":" + GetDateTimeString(static_cast<int>(time.GetMinute())) + ":" +
           GetDateTimeString(static_cast<int>(time.GetSecond()));
}

// The key under which a preparation step is reported. A step without a case gives an empty string,
// and the action element is then still written, with an empty step key.
std::string ADPPMMLHelper::GetStepKEYString(Step step) {
    switch (step) {
    case kHandleStringFeature: return STEP_KEY_HandleStringFeature;
    case kDateTimeHandle: return STEP_KEY_DateTimeHandle;
    case kFeatureScreening: return STEP_KEY_FeatureScreening;
    case kCheckType: return STEP_KEY_CheckType;
    case kOutlierIdentification: return STEP_KEY_OutlierIdentification;
    case kHandleMissingValue: return STEP_KEY_HandleMissingvalue;
    case kHandleTarget: return STEP_KEY_HandleTarget;
    case kHandleCategoricalFeatures: return STEP_KEY_HandleCategoricalFeatures;
    case kHandleContinuousFeatures: return STEP_KEY_HandleContinuousFeatures;
    default: return std::string();
    }
}

// Looks up the code and the key of an action; the first part of the pair is the code and the
// second the key, which is the one used for the action element. An action that is not listed gives
// two empty strings, not an error.
std::pair<std::string, std::string> ADPPMMLHelper::GetReasonCodeAndKey(Action action) {
    struct Entry {
        int action;
        const std::string* code;
        const std::string* key;
    };
    // The rows hold pointers to the string constants, so building the table copies no text and the
    // strings are read only when a row matches. The numbers have gaps at 15 to 17 and at 22, so a
    // row cannot be found by using the action as an index.
    static const Entry kTable[] = {
        {1, &ACTION_CODE_TrimTrailing, &ACTION_KEY_TrimTrailing},
        {2, &ACTION_CODE_ExcludeTrimTrailFeature, &ACTION_KEY_ExcludeTrimTrailFeature},
        {3, &ACTION_CODE_DateDurationsYear, &ACTION_KEY_DateDurationsYear},
        {4, &ACTION_CODE_DateDurationsMonth, &ACTION_KEY_DateDurationsMonth},
        {5, &ACTION_CODE_DateDurationsDay, &ACTION_KEY_DateDurationsDay},
        {6, &ACTION_CODE_DateElementYear, &ACTION_KEY_DateElementYear},
        {7, &ACTION_CODE_DateElementMonth, &ACTION_KEY_DateElementMonth},
        {8, &ACTION_CODE_DateElementDay, &ACTION_KEY_DateElementDay},
        {9, &ACTION_CODE_TimeDurationsHour, &ACTION_KEY_TimeDurationsHour},
        {10, &ACTION_CODE_TimeDurationsMinute, &ACTION_KEY_TimeDurationsMinute},
        {11, &ACTION_CODE_TimeDurationsSecond, &ACTION_KEY_TimeDurationsSecond},
        {12, &ACTION_CODE_TimeElementHour, &ACTION_KEY_TimeElementHour},
        {13, &ACTION_CODE_TimeElementMinute, &ACTION_KEY_TimeElementMinute},
        {14, &ACTION_CODE_TimeElementSecond, &ACTION_KEY_TimeElementSecond},
        {18, &ACTION_CODE_ScreenMissingFeature, &ACTION_KEY_ScreenMissingFeature},
        {19, &ACTION_CODE_ScreenConstantFeature, &ACTION_KEY_ScreenConstantFeature},
        {20, &ACTION_CODE_ScreenSingleCatFeature, &ACTION_KEY_ScreenSingleCatFeature},
        {21, &ACTION_CODE_ScreenTooManyCatsNominalFeature, &ACTION_KEY_ScreenTooManyCatsNominalFeature},
        {23, &ACTION_CODE_TpyeOrdinalToScale, &ACTION_KEY_TpyeOrdinalToScale},
        {24, &ACTION_CODE_TpyeScaleToOrdinal, &ACTION_KEY_TpyeScaleToOrdinal},
        {25, &ACTION_CODE_ReplaceMissing, &ACTION_KEY_ReplaceMissing},
        {26, &ACTION_CODE_ReplaceMissingTarget, &ACTION_KEY_ReplaceMissingTarget},
        {27, &ACTION_CODE_ReplaceMissingScaleTarget, &ACTION_KEY_ReplaceMissingScaleTarget},
        {28, &ACTION_CODE_ReplaceMissingNominalTarget, &ACTION_KEY_ReplaceMissingNominalTarget},
        {29, &ACTION_CODE_ReplaceMissingOrdinalTarget, &ACTION_KEY_ReplaceMissingOrdinalTarget},
        {30, &ACTION_CODE_ReplaceMissingScaleFeature, &ACTION_KEY_ReplaceMissingScaleFeature},
        {31, &ACTION_CODE_ReplaceMissingNominalFeature, &ACTION_KEY_ReplaceMissingNominalFeature},
        {32, &ACTION_CODE_ReplaceMissingOrdinalFeature, &ACTION_KEY_ReplaceMissingOrdinalFeature},
        {33, &ACTION_CODE_ReorderCatTarget, &ACTION_KEY_ReorderCatTarget},
        {34, &ACTION_CODE_RescaleScaleTarget, &ACTION_KEY_RescaleScaleTarget},
        {35, &ACTION_CODE_MergeCatFeatureForSparse, &ACTION_KEY_MergeCatFeatureForSparse},
        {36, &ACTION_CODE_ExcludeCatFeature, &ACTION_KEY_ExcludeCatFeature},
        {37, &ACTION_CODE_ReorderCatFeature, &ACTION_KEY_ReorderCatFeature},
        {38, &ACTION_CODE_MergeCatFeatureForAsso, &ACTION_KEY_MergeCatFeatureForAsso},
        {39, &ACTION_CODE_ZscoreContFeature, &ACTION_KEY_ZscoreContFeature},
        {40, &ACTION_CODE_MinMaxContFeature, &ACTION_KEY_MinMaxContFeature},
        {41, &ACTION_CODE_BinContFeature, &ACTION_KEY_BinContFeature},
        {42, &ACTION_CODE_ExcludeContFeature, &ACTION_KEY_ExcludeContFeature},
        {43, &ACTION_CODE_ConstructContFeature, &ACTION_KEY_ConstructContFeature},
        {44, &ACTION_CODE_ExcludeCoverdFeature, &ACTION_KEY_ExcludeCoverdFeature},
        {45, &ACTION_CODE_TrimOutliersToExtreme, &ACTION_KEY_TrimOutliersToExtreme},
        {46, &ACTION_CODE_SetOutliersToMissing, &ACTION_KEY_SetOutliersToMissing},
        {47, &ACTION_CODE_ExcludeConstantAfterOutlier, &ACTION_KEY_ExcludeConstantAfterOutlier},
        {48, &ACTION_CODE_ExcludeConstantAfterMerge, &ACTION_KEY_ExcludeConstantAfterMerge},
        {49, &ACTION_CODE_ExcludeConstantAfterBinning, &ACTION_KEY_ExcludeConstantAfterBinning},
        {50, &ACTION_CODE_ExcludeAfterConstruct, &ACTION_KEY_ExcludeAfterConstruct},
    };
    for (const Entry& e : kTable) {
        if (e.action == static_cast<int>(action)) return {*e.code, *e.key};
    }
    return {std::string(), std::string()};
}

// Names the role of a field, such as predictor, target or weight. The index is the position in the
// process's variable list and must belong to the same field, since the class is looked up by index
// alone while the exclusion test uses the field.
XMLElement* ADPPMMLHelper::BuildClassOfFieldElement(const ADPVariableHandleInfo* field, int index) const {
    if (field == nullptr || field->IsExcluded()) return nullptr;
    // The order must follow the class numbers returned by GetClassOfField: 0 is an original
    // predictor, 4 the target, 7 the analysis weight. A further class needs a new entry here and a
    // higher bound in the test below.
    static const std::string* const kClasses[] = {
        &Class_Of_Field_OriginalPredictor, &Class_Of_Field_ConstructedFeature, &Class_Of_Field_DerivedFormDateTime,
        &Class_Of_Field_TransformedFeature, &Class_Of_Field_Target, &Class_Of_Field_TransformedTarget,
        &Class_Of_Field_FrequencyWeight, &Class_Of_Field_AnalysisWeight};
    const int c = fProcess.GetVariableHandleList().GetClassOfField(index);
    if (c < 0 || c > 7) return nullptr;
    return BuildSimpleElement(AdpTags::XML_ELE_CLASSOFFIELD, Tags::XML_ATT_VALUE, *kClasses[c]);
}

// Predictive power is optional information: if it is absent or cannot be read, the element is left
// out and the export goes on.
XMLElement* ADPPMMLHelper::BuildPredictivePowerElement(ADPVariableHandleInfo* field) const {
    if (field == nullptr || !field->HasPredictivePowerInfo()) return nullptr;
    double power = 0;
    if (field->GetPredictivePowerValue(power).IsError()) return nullptr;
    return BuildSimpleElement(AdpTags::XML_ELE_PREDICTIVEPOWER, Tags::XML_ATT_VALUE, NumberText(power));
}

// Lists the fields that a derived field was made from. Fields without a rule, such as originals,
// have no source to name.
void ADPPMMLHelper::BuildSourceFieldElement(const ADPVariableHandleInfo* field, XMLElement* extension) const {
    if (field == nullptr || field->GetTransformRule() == nullptr) return;
    const ADPTransformation_8_0_0::ADPTransformRule* rule = field->GetTransformRule();
    const int action = rule->GetOperationInfo().GetAction();
    // A constructed feature combines several fields, so each reference is listed; for the other
    // transformations only the first reference is written.
    if (action == kConstructContFeature) {
        for (int i = 0; i < rule->GetFieldRefsCount(); ++i)
            extension->AddElement(BuildSimpleElement(AdpTags::XML_ELE_SOURCEFIELD, Tags::XML_ATT_VALUE, rule->GetFieldRef(i)));
        return;
    }
    // These actions get no source element; the test also has to name action 2, which
    // IsExclusionAction does not include.
    if (action == 2 || action == 15 || IsExclusionAction(action)) return;
    extension->AddElement(BuildSimpleElement(AdpTags::XML_ELE_SOURCEFIELD, Tags::XML_ATT_VALUE, rule->GetFieldRef(0)));
}

// Tells whether the derived field itself still has missing values, counted after its
// transformation, unlike the count in AddFieldActionParamAttr, which belongs to the source. A
// field of unknown level gets false; absent statistics on a known level are an error.
AkStatus ADPPMMLHelper::BuildMissingTagElement(const ADPVariableHandleInfo* field, XMLElement* extension) const {
    if (field == nullptr || !field->IsDerived()) return AkStatus();
    double missing = 0;
    if (!MissingCountOf(field, missing)) return Status::Error(Status::kWrongClass);
    extension->AddElement(BuildSimpleElement(AdpTags::XML_ELE_HASMISSINGVALUES, Tags::XML_ATT_VALUE, missing > 0 ? "true" : "false"));
    return AkStatus();
}

} // namespace ADPPMML_8_0_0
