#ifndef PMMLCORE_TESTS_DERIVEDFIELDDOCUMENT_H
#define PMMLCORE_TESTS_DERIVEDFIELDDOCUMENT_H

// A DataDictionary and a TransformationDictionary read from one small PMML text the way a
// translator reads them, with one-line dumps of what a derived field recorded and of the labels
// of a data field, for the tests of the expression readers.
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"

#include "ParsedDocument.h"
#include "ThrownMessage.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace deriveddoc {

using namespace AkVelmoraScore_820;

// A value as a dump shows it: a text in quotes, S for the system-missing number.
inline std::string ValueText(const ScoreValue* value) {
    if (value == nullptr) return "null";
    if (value->GetType() == ScoreValue::STRING) return "'" + value->GetString() + "'";
    if (NumericValue::IsSystemMissingValue(value->GetDouble())) return "S";
    std::ostringstream out;
    out << value->GetDouble();
    return out.str();
}

inline std::string Numbers(const std::vector<double>& first, const std::vector<double>& second) {
    std::ostringstream out;
    for (size_t i = 0; i < first.size() && i < second.size(); ++i) out << "(" << first[i] << "," << second[i] << ")";
    return out.str();
}

// What a derived field recorded: "<source>/<expression kind>", then only the settings it has:
// value pairs, points and segments, outlier treatment, missing, default and system-missing
// replacements, the two copy flags.
inline std::string Dump(const TransformVar& field) {
    std::ostringstream out;
    out << field.GetFieldName() << "/" << field.GetTransExpression();
    if (!field.GetAllEncodedValues().empty()) {
        out << " pairs{";
        for (const auto& pair : field.GetAllEncodedValues()) {
            out << ValueText(pair.first) << ">" << ValueText(pair.second) << ";";
        }
        out << "}";
    }
    if (!field.GetNormOrigs().empty()) out << " points{" << Numbers(field.GetNormOrigs(), field.GetNormValues()) << "}";
    if (!field.GetNormSlopes().empty()) {
        out << " segs{" << Numbers(field.GetNormSlopes(), field.GetNormIntercepts()) << "}";
    }
    if (field.GetOutlierTreatMent() != 0) out << " outliers=" << field.GetOutlierTreatMent();
    if (field.GetRecodeMissValueRep() != nullptr) out << " miss=" << ValueText(field.GetRecodeMissValueRep());
    if (field.GetRecodeDefaultValue() != nullptr) out << " def=" << ValueText(field.GetRecodeDefaultValue());
    if (field.GetRecodeSysmisValueRep() != nullptr) out << " sysmis=" << ValueText(field.GetRecodeSysmisValueRep());
    if (field.IsRecodeElseCopy()) out << " else";
    if (field.IsRecodeMissingCopy()) out << " missCopy";
    return out.str();
}

// A field's labels: "{value=label;...}", or "-" without a label set.
inline std::string Labels(const ScoreDictVar& field) {
    const ScoreValueLabelSet* labels = field.GetValueLabels();
    if (labels == nullptr) return "-";
    std::string out = "{";
    for (const ScoreValueLabel* label : labels->GetAllValueLabels()) {
        out += ValueText(label->GetValue()) + "=" + label->GetLabel() + ";";
    }
    return out + "}";
}

// The two dictionaries of one document. The DOM is gone once read; the dictionaries keep
// copies of everything.
struct Read {
    std::unique_ptr<ScoreDictionary> data;
    std::unique_ptr<TransformationDictionary> derived;
    std::string outcome; // "ok" or the message the transformation dictionary threw

    // The derived field of that name.
    TransformVar* Field(const std::string& name) const {
        return derived != nullptr ? dynamic_cast<TransformVar*>(derived->GetVar(name)) : nullptr;
    }
    // The outcome, or for a dictionary read the dump of derived field d and then the labels of
    // the field it reads, "<outcome-or-dump> | <labels>".
    std::string Summary() const {
        if (outcome != "ok") return outcome;
        const TransformVar* field = Field("d");
        if (field == nullptr) return "no field d";
        std::string text = Dump(*field);
        const ScoreDictVar* input = data->GetVar(field->GetFieldName());
        if (input == nullptr && derived != nullptr) input = derived->GetVar(field->GetFieldName());
        return text + " | " + (input != nullptr ? Labels(*input) : "no input");
    }
};

// Reads "<PMML><DataDictionary>dataFields</DataDictionary><TransformationDictionary>
// derivedFields</TransformationDictionary></PMML>".
inline Read ReadDocument(const std::string& dataFields, const std::string& derivedFields) {
    ParsedDocument doc("<PMML><DataDictionary>" + dataFields + "</DataDictionary><TransformationDictionary>" +
                       derivedFields + "</TransformationDictionary></PMML>");
    PMMLTranslator translator("UTF-8");
    Read read;
    read.data.reset(translator.ParseDictionary(BaseTranslator::GetChildByTag(doc.Root(), "DataDictionary"), false));
    read.outcome = thrown::Outcome([&] {
        read.derived.reset(translator.HandleTransformationDictionary(
            BaseTranslator::GetChildByTag(doc.Root(), "TransformationDictionary"), read.data.get()));
    });
    if (read.derived != nullptr) read.derived->SetUpDerivedCaseRecord();
    return read;
}

} // namespace deriveddoc

#endif
