#ifndef RULEEVAL_TESTS_RULEFIXTURE_H
#define RULEEVAL_TESTS_RULEFIXTURE_H

// Building rule set models by hand, as the rule set translator does: a data dictionary read
// with category encoders, rule predicates read by the scoring core's readers from small PMML
// fragments, and the model's setters called in the translator's order.
#include "ruleeval/RuleSetModel.h"

#include "pmmlcore/BaseTranslator.h"
#include "pmmlcore/CaseRecord.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/SetPredicate.h"
#include "pmmlcore/SimplePredicate.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TruePredicate.h"
#include "pmmlcore/FalsePredicate.h"

#include "xmlparse/AkXDOMUtil.h"

#include "ParsedDocument.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ruletest {

using namespace AkVelmoraScore_820;

// x and y continuous with the declared missing value 99; c categorical a, b, c with the
// declared missing value zz; the target T with yes and no.
const char* const kMissingValuesDictionary =
    "<DataDictionary>"
    "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"><Value value=\"99\" property=\"missing\"/></DataField>"
    "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"><Value value=\"99\" property=\"missing\"/></DataField>"
    "<DataField name=\"c\" optype=\"categorical\" dataType=\"string\">"
    "<Value value=\"a\"/><Value value=\"b\"/><Value value=\"c\"/><Value value=\"zz\" property=\"missing\"/></DataField>"
    "<DataField name=\"T\" optype=\"categorical\" dataType=\"string\"><Value value=\"yes\"/><Value value=\"no\"/></DataField>"
    "</DataDictionary>";

// A DataDictionary element and predicate fragments after it; the dictionary is read with
// category encoders, as the rule set translator reads it, and each fragment against it.
class RuleDocument {
public:
    RuleDocument(const std::string& dictionary, const std::vector<std::string>& predicates) : fDocument(Wrap(dictionary, predicates)) {
        fpData.reset(fTranslator.ParseDictionary(BaseTranslator::GetChildByTag(fDocument.Root(), "DataDictionary"), true));
        fpDataView = fpData.get();
        auto* holder = BaseTranslator::GetChildByTag(fDocument.Root(), "Predicates");
        for (auto* element = BaseTranslator::GetFirstChildElt(holder); element != nullptr;
             element = BaseTranslator::GetNextSiblingElt(element)) {
            fvElements.push_back(static_cast<XERCES_CPP_NAMESPACE::DOMElement*>(element));
        }
    }

    // A new predicate (owned by the caller) read from the i-th fragment.
    ScorePredicate* Predicate(size_t i) {
        auto* element = fvElements.at(i);
        const std::string tag = AkXML_820::ToUTF8(element->getTagName());
        try {
            if (tag == "SimplePredicate") return fTranslator.ParsePredicate(element, fpDataView, nullptr, false);
            if (tag == "SimpleSetPredicate") return fTranslator.ParseSetPredicate(element, fpDataView, nullptr);
            if (tag == "True") return new TruePredicate();
            if (tag == "False") return new FalsePredicate();
            return fTranslator.ParseCompoundPredicate(element, fpDataView, nullptr, false);
        } catch (const VlmException& e) {
            ADD_FAILURE() << "fragment " << i << ": " << thrown::MessageText(e);
            throw;
        }
    }

    size_t Count() const { return fvElements.size(); }
    ScoreDictionary* Data() { return fpDataView; }
    // Hands the dictionary to a model, which owns it from then on.
    ScoreDictionary* ReleaseData() { return fpData.release(); }

private:
    static std::string Wrap(const std::string& dictionary, const std::vector<std::string>& predicates) {
        std::string out = "<PMML version=\"4.1\">" + dictionary + "<Predicates>";
        for (const std::string& predicate : predicates) out += predicate;
        return out + "</Predicates></PMML>";
    }

    ParsedDocument fDocument;
    PMMLTranslator fTranslator{"UTF-8"};
    std::unique_ptr<ScoreDictionary> fpData;
    ScoreDictionary* fpDataView = nullptr;
    std::vector<XERCES_CPP_NAMESPACE::DOMElement*> fvElements;
};

inline std::string Simple(const std::string& field, const std::string& op, const std::string& value) {
    return "<SimplePredicate field=\"" + field + "\" operator=\"" + op + "\" value=\"" + value + "\"/>";
}

inline std::string Missing(const std::string& field, const std::string& op) {
    return "<SimplePredicate field=\"" + field + "\" operator=\"" + op + "\"/>";
}

inline std::string Set(const std::string& field, const std::string& op, const std::string& members) {
    return "<SimpleSetPredicate field=\"" + field + "\" booleanOperator=\"" + op + "\"><Array type=\"string\">" +
           members + "</Array></SimpleSetPredicate>";
}

inline std::string Compound(const std::string& op, const std::vector<std::string>& members) {
    std::string out = "<CompoundPredicate booleanOperator=\"" + op + "\">";
    for (const std::string& member : members) out += member;
    return out + "</CompoundPredicate>";
}

// A model over the document's dictionary with n rule sets and the target, set up as the
// translator does it.
inline std::unique_ptr<RuleSetModel> MakeModel(RuleDocument& document, const std::string& target, int models = 1) {
    auto model = std::make_unique<RuleSetModel>();
    model->SetScoreDictionary(document.ReleaseData());
    model->SetNumberOfModels(models);
    for (int i = 0; i < models; ++i) model->SetTargetVarNameForModel(i, target);
    EXPECT_TRUE(model->SetVarRole(target, ScoreModel::kRoleTarget));
    EXPECT_TRUE(model->SetUp());
    return model;
}

// A rule as the translator reads it, compiled from predicate and added to model i; the
// compilation's answer.
inline bool AddRule(RuleSetModel& model, int i, const std::string& id, const std::string& score, double confidence,
                    double weight, ScorePredicate* predicate) {
    auto* rule = new SimpleRule(id);
    rule->SetScoreValue(score);
    rule->SetRuleConfidence(confidence);
    rule->SetRuleWeight(weight);
    const bool compiled = model.AddPredicateToRule(i, rule, predicate);
    if (compiled) {
        model.AddSimpleRule(rule, i);
    } else {
        delete rule;
    }
    return compiled;
}

// A record of named values: a number, a text, or missing (an empty text for a numeric field
// stores the system-missing number; for a text field it stores no value at all).
struct Cell {
    std::string name;
    std::string text;
    bool numeric;
};

inline void Fill(CaseRecord& record, const std::vector<Cell>& cells) {
    for (const Cell& cell : cells) {
        if (record.Get(cell.name) == nullptr) {
            record.Add(cell.name, cell.numeric ? static_cast<ScoreValue*>(new NumericValue(0.0)) : new StringValue(""));
        }
        if (cell.numeric) {
            if (cell.text.empty()) {
                record.SetMissingValue(cell.name);
            } else {
                record.SetValue(cell.name, std::stod(cell.text));
            }
        } else if (cell.text.empty()) {
            record.Remove(cell.name);
        } else {
            record.SetValue(cell.name, cell.text);
        }
    }
}

// The prediction's text ("null" without one).
inline std::string PredictionText(const ScoreResult* result) {
    const ScoreValue* prediction = result != nullptr ? result->GetPrediction() : nullptr;
    return prediction != nullptr ? prediction->GetString() : "null";
}

inline std::vector<std::string> FiredIDs(const ScoreResult* result) {
    const auto* rules = dynamic_cast<const RuleSetResult*>(result);
    return rules != nullptr ? rules->GetRuleIDFire() : std::vector<std::string>{"no rule set result"};
}

} // namespace ruletest

#endif
