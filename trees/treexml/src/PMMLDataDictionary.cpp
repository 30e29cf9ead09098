// The DataDictionary of the TreeModel: every predictor, the target and the weights, with the
// categories the tree uses and the fields' missing values.
#include "NumberText.h"
#include "PMMLOutputAdapterImp.h"
#include "treexml/TreeOutput.h"

#include "statbase/pmml/AkPMMLTags.h"
#include "treemeta/EncodingSet.h"
#include "treemeta/EncodingSets.h"
#include "treemeta/MapEncoder.h"

namespace TreeOut_800 {

namespace {

const char* OpType(global_800::MeasurementLevel level) {
    switch (level) {
    case global_800::kNominal: return "categorical";
    case global_800::kOrdinal: return "ordinal";
    case global_800::kContinuous: return "continuous";
    default: return "UNKNOWN";
    }
}

// Storage is tested before format: string storage gives "string" whatever the format, and the date
// and time tests are reached for numeric storage alone. The first test that holds wins.
const char* DataType(const mdt_800::Variable& v) {
    if (v.GetStorageType() == global_800::kStringStorage) return "string";
    if (v.GetStorageType() != global_800::kNumericStorage) return "double";
    if (v.IsDate()) return "date";
    if (v.IsStandardDate()) return "dateDaysSince[1970]";
    if (v.IsStandardTime()) return "timeSeconds";
    if (v.IsStandardTimeStamp()) return "dateTimeSecondsSince[1970]";
    // Whole numbers give "integer" for a nominal or ordinal variable; a continuous one stays
    // "double" even if its values are whole.
    const bool discrete = v.GetMeasurementLevel() == global_800::kNominal || v.GetMeasurementLevel() == global_800::kOrdinal;
    if (discrete && v.IsIntegerVariable()) return "integer";
    return "double";
}

// A flag is true for an end that belongs to the interval: [1, 5) has left true and right false and
// gives "closedOpen".
const char* Closure(bool left, bool right) {
    if (left && right) return "closedClosed";
    if (left) return "closedOpen";
    if (right) return "openClosed";
    return "openOpen";
}

} // namespace

// Finds the codes for a field index: 0 and up for a predictor, -1 for the target, and anything
// lower for a weight, which has none. With 3 predictors there are 4 sets, so -1 reads set 3. The
// pointer leads into fvValueSets and must not be kept once that vector changes.
const std::set<double>* PMMLOutputAdapterImp::CodesOf(int index) const {
    if (fvValueSets.empty() || index < -1) return nullptr;
    const std::size_t i = index == -1 ? fvValueSets.size() - 1 : static_cast<std::size_t>(index);
    return i < fvValueSets.size() ? &fvValueSets[i] : nullptr;
}

void PMMLOutputAdapterImp::AddDataDictionary(Element* root) {
    const std::vector<mdt_800::Variable>& predictors = fpMeta->GetPredictors();
    const mdt_800::Variable* freq = fpMeta->GetFreqWeight();
    const mdt_800::Variable* caseWeight = fpMeta->GetCaseWeight();
    Element* dictionary = Element::Create(AkPMMLTags::XML_ELE_DATADICTIONARY);
    // The two pointer tests add 1 or 0: 4 predictors, the target and a frequency weight without a
    // case weight give 4 + 1 + 1 + 0 = 6. The sum has to match the AddDataField calls below.
    dictionary->AddAttribute(AkPMMLTags::XML_ATT_NUMBEROFFIELDS,
                             static_cast<double>(predictors.size() + 1 + (freq != nullptr) + (caseWeight != nullptr)));
    for (std::size_t i = 0; i < predictors.size(); ++i) AddDataField(predictors[i], static_cast<int>(i), dictionary, false);
    AddDataField(fpMeta->GetTarget(), -1, dictionary, true);
    // The index -2 keeps weights from getting valid categories, whatever their measurement level.
    if (freq != nullptr) AddDataField(*freq, -2, dictionary, false);
    if (caseWeight != nullptr) AddDataField(*caseWeight, -2, dictionary, false);
    root->AddElement(dictionary);
}

// PMML wants a DataField's extensions ahead of its Value elements, so the extension steps below
// have to stay in front of the category and missing-value steps.
void PMMLOutputAdapterImp::AddDataField(const mdt_800::Variable& v, int index, Element* dictionary, bool target) {
    Element* field = Element::Create(AkPMMLTags::XML_ELE_DATAFIELD);
    field->AddAttribute("name", v.GetName());
    field->AddAttribute(AkPMMLTags::XML_ATT_DISPLAYNAME, v.GetLabel());
    field->AddAttribute(AkPMMLTags::XML_ATT_OPTYPE, OpType(v.GetMeasurementLevel()));
    field->AddAttribute("isCyclic", 0.0);
    field->AddAttribute(AkPMMLTags::XML_ATT_DATATYPE, DataType(v));

    if (target && v.IsFlag() && v.GetFlagTrueValueIndex() != -1) {
        const std::vector<mdt_800::Value> values = v.ListValues();
        const int i = v.GetFlagTrueValueIndex();
        // The true value as the field's Value elements spell it, so that a reader finds it
        // among them (six digits could name no category at all).
        const std::string text =
            i >= 0 && static_cast<std::size_t>(i) < values.size() ? ValueOf(values[static_cast<std::size_t>(i)].GetValue()) : "";
        field->AddElement(VendorExtension(AkPMMLTags::XML_VAL_FLAGTYPE, text));
    }
    // Applies when a listed category ends in a blank, such as "A ", which would turn into "A" in a
    // reader that trims.
    if (v.GetStorageType() == global_800::kStringStorage && IsHasTrimingSpaceValue(index, v)) {
        field->AddElement(VendorExtension(AkPMMLTags::XML_VAL_NOSPACETRIM, AkPMMLTags::XML_VAL_NOSPACE_TRUE));
    }
    const mdt_800::Encoder* encoder = v.GetEncoding();
    const mdt_800::MissingValues* missing = encoder != nullptr ? encoder->GetMissingValues() : nullptr;
    // Ranges of missing values go into an extension; a field may have single missing values as
    // well, which are added after the categories.
    if (missing != nullptr && !missing->GetEncodingSets().GetAllIntervals().empty()) {
        HandleMissingValueRange(*missing, v, field);
    }
    const bool discrete = v.GetMeasurementLevel() == global_800::kNominal || v.GetMeasurementLevel() == global_800::kOrdinal;
    if (discrete && index != -2) HandleCategories(index, v, field);
    if (missing != nullptr) HandleMissingValues(*missing, v, field);
    dictionary->AddElement(field);
}

// Collects the categories a field lists, starting from the codes found in the tree. A predictor
// that no split uses has an empty set and lists none. A nominal field lists just the categories
// behind its used codes, and one code may decode to several values.
std::vector<mdt_800::Variant> PMMLOutputAdapterImp::ValidValues(int index, const mdt_800::Variable& v) const {
    std::vector<mdt_800::Variant> values;
    const std::set<double>* codes = CodesOf(index);
    if (codes == nullptr || codes->empty()) return values;
    const mdt_800::Encoder* encoder = v.GetEncoding();
    // Uses encoder without a check, so it may be called only where encoder is known to be set.
    const auto decode = [&](double code) {
        for (const mdt_800::Variant& value : encoder->Decode(code).GetAllValues()) values.push_back(value);
    };
    if (v.GetMeasurementLevel() == global_800::kOrdinal && encoder != nullptr) {
        // An ordinal field lists every category of its map once a split uses one of them.
        if (const auto* map = dynamic_cast<const mdt_800::MapEncoder*>(encoder)) {
            for (int code : map->EncodedValues()) decode(code);
        }
        // An ordinal field whose encoder is not a MapEncoder ends here with an empty list.
        return values;
    }
    for (double code : *codes) {
        if (encoder != nullptr) {
            decode(code);
        } else {
            // Without an encoder the code is itself the value.
            values.emplace_back(code);
        }
    }
    return values;
}

bool PMMLOutputAdapterImp::IsHasTrimingSpaceValue(int index, const mdt_800::Variable& v) const {
    if (index < -1) return false;
    // Without an encoding the listed values are plain numbers, so no text among them can end in a
    // blank.
    if (v.GetEncoding() == nullptr) return false;
    for (const mdt_800::Variant& value : ValidValues(index, v)) {
        if (value.GetType() != mdt_800::Variant::kString) continue;
        // The type test above comes first so that this conversion meets a string. Only the last
        // character is looked at; a leading blank does not count.
        const std::string& text = value;
        if (!text.empty() && text.back() == ' ') return true;
    }
    return false;
}

void PMMLOutputAdapterImp::HandleCategories(int index, const mdt_800::Variable& v, Element* field) {
    for (const mdt_800::Variant& value : ValidValues(index, v)) AddValue(v, value, false, field);
}

// Takes the single values alone; the intervals are left to HandleMissingValueRange.
void PMMLOutputAdapterImp::HandleMissingValues(const mdt_800::MissingValues& missing, const mdt_800::Variable& v,
                                               Element* field) {
    for (const mdt_800::Variant& value : missing.GetEncodingSets().GetAllValues()) AddValue(v, value, true, field);
}

void PMMLOutputAdapterImp::HandleMissingValueRange(const mdt_800::MissingValues& missing,
                                                   const mdt_800::Variable& /*v*/, Element* field) {
    Element* extension = Element::Create(AkPMMLTags::XML_ELE_EXTENSION);
    Element* ranges = Element::Create("X-DataField");
    for (const mdt_800::Interval& interval : missing.GetEncodingSets().GetAllIntervals()) AddInterval(interval, ranges);
    extension->AddElement(ranges);
    field->AddElement(extension);
}

void PMMLOutputAdapterImp::AddValue(const mdt_800::Variable& v, const mdt_800::Variant& value, bool missing,
                                    Element* field) {
    // A value without content would give a Value element with an empty text, so it is left out.
    if (value.GetType() == mdt_800::Variant::kNone) return;
    Element* element = Element::Create(AkPMMLTags::XML_ELE_VALUE);
    element->AddAttribute(AkPMMLTags::XML_ATT_VALUE, ValueOf(value));
    // The label is looked up with the value itself, not with its text. A value without a label has
    // no displayValue.
    const std::string label = v.GetValueLabel(value);
    if (!label.empty()) element->AddAttribute(AkPMMLTags::XML_ATT_DISPLAYVALUE, label);
    element->AddAttribute(AkPMMLTags::XML_ATT_PROPERTY, missing ? "missing" : "valid");
    field->AddElement(element);
}

// A range from 90 upward without an upper end gets the leftMargin "90" and an empty rightMargin.
void PMMLOutputAdapterImp::AddInterval(const mdt_800::Interval& interval, Element* parent) {
    Element* element = Element::Create("Interval");
    element->AddAttribute("closure", Closure(interval.GetLeftEnd().IsInclusive(), interval.GetRightEnd().IsInclusive()));
    // An infinite end is an unbounded one, which readers take from an empty margin ("inf" is
    // no number to them).
    const auto margin = [&](const mdt_800::EncodingItem& end) {
        return end.IsInfinity() ? std::string() : ValueOf(end.GetValue());
    };
    element->AddAttribute("leftMargin", margin(interval.GetLeftEnd()));
    element->AddAttribute("rightMargin", margin(interval.GetRightEnd()));
    parent->AddElement(element);
}

} // namespace TreeOut_800
