#ifndef PMMLCORE_TESTS_PREDICATEFIXTURE_H
#define PMMLCORE_TESTS_PREDICATEFIXTURE_H

// A fixed data dictionary for the split and predicate readers, read with category encoders,
// and one-line dumps of what a reader made: the predicate (operator, value, array data), its
// split (values, codes, ranges with their closures, where missing values go) and, on request,
// a field's storage and categories afterwards.
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/CompoundPredicate.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/DiscreteSplit.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/ScaleSplit.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoreValueRange.h"
#include "pmmlcore/SetPredicate.h"
#include "pmmlcore/SimplePredicate.h"

#include "xmlparse/AkXDOMUtil.h"

#include "ParsedDocument.h"
#include "ThrownMessage.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace predicates {

using namespace AkVelmoraScore_820;

// x, y continuous; s categorical a, b, c and os ordinal low, mid, high (string fields, so they
// get encoders: codes 0, 1, 2); n categorical 1, 2, 3 and on ordinal 1, 2, 3 (numeric, no
// encoder); ne categorical 10, 20, 30 and oe ordinal 1, 2, 3 (numeric, encoders given by the
// fixture); e categorical with the empty text and z; u (numeric) and us (string) categorical
// fields declared without categories; od an ordinal date field.
const char* const kDictionary =
    "<DataDictionary>"
    "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"s\" optype=\"categorical\" dataType=\"string\">"
    "<Value value=\"a\"/><Value value=\"b\"/><Value value=\"c\"/></DataField>"
    "<DataField name=\"n\" optype=\"categorical\" dataType=\"integer\">"
    "<Value value=\"1\"/><Value value=\"2\"/><Value value=\"3\"/></DataField>"
    "<DataField name=\"ne\" optype=\"categorical\" dataType=\"integer\">"
    "<Value value=\"10\"/><Value value=\"20\"/><Value value=\"30\"/></DataField>"
    "<DataField name=\"on\" optype=\"ordinal\" dataType=\"integer\">"
    "<Value value=\"1\"/><Value value=\"2\"/><Value value=\"3\"/></DataField>"
    "<DataField name=\"oe\" optype=\"ordinal\" dataType=\"integer\">"
    "<Value value=\"1\"/><Value value=\"2\"/><Value value=\"3\"/></DataField>"
    "<DataField name=\"os\" optype=\"ordinal\" dataType=\"string\">"
    "<Value value=\"low\"/><Value value=\"mid\"/><Value value=\"high\"/></DataField>"
    "<DataField name=\"e\" optype=\"categorical\" dataType=\"string\">"
    "<Value value=\"\" displayValue=\"blank\"/><Value value=\"z\"/></DataField>"
    "<DataField name=\"u\" optype=\"categorical\" dataType=\"integer\"/>"
    "<DataField name=\"us\" optype=\"categorical\" dataType=\"string\"/>"
    "<DataField name=\"od\" optype=\"ordinal\" dataType=\"date\"/>"
    "</DataDictionary>";

// The name of the field that only the transformation dictionary holds.
const char* const kDerivedField = "dv";

inline std::string Number(double x) {
    if (NumericValue::IsSystemMissingValue(x)) return "S";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", x);
    return buffer;
}

inline std::string Text(const ScoreValue* value) {
    if (value == nullptr) return "null";
    return value->GetType() == ScoreValue::STRING ? "'" + value->GetString() + "'" : Number(value->GetDouble());
}

// Values of child 0 in the order added, then every integer code 0..63 entered for child 0
// ("#code"), then where missing values go.
inline std::string SplitText(const ScoreSplitVar* split) {
    if (split == nullptr) return "nosplit";
    std::string out;
    if (split->GetSplitVarType() == ScoreSplitVar::SCALE_SPLIT) {
        out = "scale{";
        const auto& ranges = static_cast<const ScaleSplit*>(split)->GetSplitRanges();
        for (size_t i = 0; i < ranges.size(); ++i) {
            const ScoreValueRange* range = ranges[i].first;
            out += (i > 0 ? " " : "") + std::string(range->GetLowEnd() ? "[" : "(") + Text(range->GetMin()) + "," +
                   Text(range->GetMax()) + (range->GetHighEnd() ? "]" : ")");
            if (ranges[i].second != 0) out += "@" + std::to_string(ranges[i].second);
        }
    } else {
        const auto* discrete = static_cast<const DiscreteSplit*>(split);
        out = "discrete{";
        std::string items;
        const std::vector<ScoreValue*> values = discrete->GetSplitValuesForIndex(0);
        for (const ScoreValue* value : values) items += (items.empty() ? "" : " ") + Text(value);
        if (values.size() != discrete->GetSplitValues().size()) items += " +other children";
        for (int code = 0; code < 64; ++code) {
            if (discrete->GetSplitChildIndex(static_cast<double>(code)) == 0) {
                items += (items.empty() ? "#" : " #") + std::to_string(code);
            }
        }
        out += items;
    }
    out += "}";
    if (split->GetMissvalMap() != -1) out += " miss->" + std::to_string(split->GetMissvalMap());
    return out;
}

const char* const kSimpleOperators[] = {"equal",       "notEqual",       "lessThan",  "lessOrEqual",
                                        "greaterThan", "greaterOrEqual", "isMissing", "isNotMissing"};
const char* const kBoolOperators[] = {"or", "and", "xor", "surrogate"};

inline std::string PredicateText(const ScorePredicate* predicate) {
    if (predicate == nullptr) return "null";
    switch (predicate->GetPredType()) {
    case ScorePredicate::kTruePredicate: return "True";
    case ScorePredicate::kFalsePredicate: return "False";
    case ScorePredicate::kSimplePredicate: {
        const auto* simple = static_cast<const SimplePredicate*>(predicate);
        return "simple " + simple->GetSplit()->GetSplitName() + " " + kSimpleOperators[simple->GetPredicateOperator()] +
               " '" + simple->GetPredValueByString() + "' v=" + Number(simple->GetPredValueByDouble()) +
               (simple->IsMissingValue() ? " missing " : " ") + SplitText(simple->GetSplit());
    }
    case ScorePredicate::kSetPredicate: {
        const auto* set = static_cast<const SetPredicate*>(predicate);
        std::string data;
        for (double x : set->GetArrayData()) data += (data.empty() ? "" : ",") + Number(x);
        return "set " + set->GetSplit()->GetSplitName() + (set->GetPredicateOperator() == 0 ? " isIn" : " isNotIn") +
               " data[" + data + "] " + SplitText(set->GetSplit());
    }
    default: {
        const auto* compound = static_cast<const CompoundPredicate*>(predicate);
        std::string out = std::string(kBoolOperators[compound->GetBoolOperator()]) + "(";
        for (size_t i = 0; i < compound->GetPredicates().size(); ++i) {
            out += (i > 0 ? "; " : "") + PredicateText(compound->GetPredicates()[i]);
        }
        return out + ")";
    }
    }
}

// A field's storage and categories: "T<type> cats <value>=<label> ...".
inline std::string FieldText(const ScoreDictVar* field) {
    std::string out = field->GetName() + " T" + std::to_string(field->GetVarType()) + " cats";
    if (const ScoreValueLabelSet* labels = field->GetValueLabels()) {
        for (const ScoreValueLabel* label : labels->GetAllValueLabels()) {
            out += " " + Text(label->GetValue()) + "=" + label->GetLabel();
        }
    } else {
        out += " none";
    }
    return out;
}

// The fixture document with one more element after the dictionary, its data dictionary (with
// encoders, and the two encoders the dictionary reader does not make) and a transformation
// dictionary holding the continuous field dv. Declared before any translator.
class Fixture {
public:
    explicit Fixture(const std::string& element)
        : fDocument("<PMML version=\"4.2\">" + std::string(kDictionary) + element + "</PMML>") {
        fpData.reset(fTranslator.ParseDictionary(BaseTranslator::GetChildByTag(fDocument.Root(), "DataDictionary"), true));
        PMMLTranslator::SetupCatEncoder(fpData->GetVar("ne"));
        PMMLTranslator::SetupCatEncoder(fpData->GetVar("oe"));
        fDerived.AddVar(kDerivedField, new DictVar(kDerivedField, ScoreDictVar::kNUMERIC_VAR));
    }

    // The element after the data dictionary.
    XERCES_CPP_NAMESPACE::DOMElement* Element() {
        return BaseTranslator::GetNextSiblingElt(BaseTranslator::GetChildByTag(fDocument.Root(), "DataDictionary"));
    }

    // Reads the element with the reader its tag names: the predicate's dump or the refusal.
    std::string Read(bool ordinalAsScale, bool withDerived = true) {
        std::string dump;
        const std::string outcome = thrown::Outcome([&] {
            std::unique_ptr<ScorePredicate> predicate(ReadPredicate(ordinalAsScale, withDerived));
            dump = PredicateText(predicate.get());
        });
        return outcome == "ok" ? dump : outcome;
    }

    ScorePredicate* ReadPredicate(bool ordinalAsScale, bool withDerived = true) {
        XERCES_CPP_NAMESPACE::DOMElement* element = Element();
        const std::string tag = AkXML_820::ToUTF8(element->getTagName());
        ScoreDictionary* derived = withDerived ? &fDerived : nullptr;
        if (tag == "SimplePredicate") return fTranslator.ParsePredicate(element, fpData.get(), derived, ordinalAsScale);
        if (tag == "SimpleSetPredicate") return fTranslator.ParseSetPredicate(element, fpData.get(), derived);
        return fTranslator.ParseCompoundPredicate(element, fpData.get(), derived, ordinalAsScale);
    }

    ScoreDictVar* Field(const std::string& name) { return fpData->GetVar(name); }
    PMMLTranslator& Translator() { return fTranslator; }
    ScoreDictionary* Data() { return fpData.get(); }

private:
    ParsedDocument fDocument;
    PMMLTranslator fTranslator{"UTF-8"};
    std::unique_ptr<ScoreDictionary> fpData;
    BaseDictionary fDerived;
};

// A SimplePredicate element; value is left out when null.
inline std::string Simple(const std::string& field, const std::string& op, const char* value = nullptr) {
    std::string out = "<SimplePredicate field=\"" + field + "\" operator=\"" + op + "\"";
    if (value != nullptr) out += " value=\"" + std::string(value) + "\"";
    return out + "/>";
}

// A SimpleSetPredicate element with an Array of the entries; type is left out when null.
inline std::string Set(const std::string& field, const std::string& op, const std::string& entries,
                       const char* type = nullptr) {
    std::string array = "<Array";
    if (type != nullptr) array += " type=\"" + std::string(type) + "\"";
    return "<SimpleSetPredicate field=\"" + field + "\" booleanOperator=\"" + op + "\">" + array + ">" + entries +
           "</Array></SimpleSetPredicate>";
}

} // namespace predicates

#endif
