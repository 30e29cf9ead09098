// The targets reader: small Targets elements over a fixed data dictionary, each answered with
// true or false and a dump of what the target fields hold afterwards (labels with their texts,
// prior probabilities, default value), including what stays after a failed check.
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoreValueProbability.h"
#include "pmmlcore/ScoreValueProbabilitySet.h"

#include "ParsedDocument.h"
#include "NumberText.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace targets_reader_test {

using namespace AkVelmoraScore_820;

// y: continuous; n: categorical integer without categories; s: categorical string without
// categories; t: as s with blanks kept; c: categorical string a (Alpha), b; o: ordinal integer
// 1, 2, 3; m: categorical string whose only listed value z is missing; f: a flag field
// without categories.
const char* const kDataDictionary =
    "<DataDictionary>"
    "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"n\" optype=\"categorical\" dataType=\"integer\"/>"
    "<DataField name=\"s\" optype=\"categorical\" dataType=\"string\"/>"
    "<DataField name=\"t\" optype=\"categorical\" dataType=\"string\">"
    "<Extension name=\"noSpaceTrim\" value=\"true\"/></DataField>"
    "<DataField name=\"c\" optype=\"categorical\" dataType=\"string\">"
    "<Value value=\"a\" displayValue=\"Alpha\"/><Value value=\"b\"/></DataField>"
    "<DataField name=\"o\" optype=\"ordinal\" dataType=\"integer\">"
    "<Value value=\"1\"/><Value value=\"2\"/><Value value=\"3\"/></DataField>"
    "<DataField name=\"m\" optype=\"categorical\" dataType=\"string\">"
    "<Value value=\"z\" property=\"missing\"/></DataField>"
    "<DataField name=\"f\" optype=\"categorical\" dataType=\"string\">"
    "<Extension name=\"x-measure\" value=\"flag\"/></DataField>"
    "</DataDictionary>";

using numbertext::Number;

std::string ValueText(const ScoreValue* value) {
    if (value == nullptr) return "-";
    if (value->GetType() == ScoreValue::STRING) return "'" + value->GetString() + "'";
    if (value->GetType() == ScoreValue::NUMERIC) return Number(value->GetDouble());
    return "t" + Number(value->GetDouble());
}

// What a field holds as a target: labels (value=text), priors (value:p) and the default value;
// empty when it holds none of them.
std::string Dump(const ScoreDictVar& field) {
    std::string out;
    if (const ScoreValueLabelSet* labels = field.GetValueLabels()) {
        out += " labels";
        for (const ScoreValueLabel* label : labels->GetAllValueLabels()) {
            out += " " + ValueText(label->GetValue()) + "=" + label->GetLabel();
        }
    }
    if (const ScoreValueProbabilitySet* priors = field.GetValueProbabilities()) {
        out += " priors";
        for (const ScoreValueProbability* prior : priors->GetAllValueProbabilities()) {
            out += " " + ValueText(prior->GetValue()) + ":" + Number(prior->GetProbability());
        }
    }
    if (field.GetDefValue() != nullptr) out += " default " + ValueText(field.GetDefValue());
    return out;
}

// "true" or "false", then every field whose target state differs from the one the data
// dictionary gave it, as "name:" and its dump.
std::string Changes(bool answer, const ScoreDictionary& before, const ScoreDictionary& after) {
    std::string out = answer ? "true" : "false";
    for (const std::string& name : after.GetVarNames()) {
        const std::string now = Dump(*after.GetVar(name));
        if (now != Dump(*before.GetVar(name))) out += " | " + name + ":" + now;
    }
    return out;
}

// Reads the data dictionary, then body as the content of a Targets element onto it.
std::string Read(const std::string& body) {
    ParsedDocument doc("<PMML version=\"4.2\">" + std::string(kDataDictionary) + "<TreeModel><Targets>" + body +
                       "</Targets></TreeModel></PMML>");
    PMMLTranslator translator("UTF-8");
    std::unique_ptr<ScoreDictionary> data(
        translator.ParseDictionary(BaseTranslator::GetChildByTag(doc.Root(), "DataDictionary"), false));
    std::unique_ptr<ScoreDictionary> before(data->Clone());
    const XERCES_CPP_NAMESPACE::DOMElement* targets =
        BaseTranslator::GetChildByTag(BaseTranslator::GetChildByTag(doc.Root(), "TreeModel"), "Targets");
    const bool answer = translator.HandleTargets(targets, data.get());
    return Changes(answer, *before, *data);
}

std::string Target(const std::string& attributes, const std::string& values) {
    return "<Target " + attributes + ">" + values + "</Target>";
}

std::string Value(const std::string& attributes) { return "<TargetValue " + attributes + "/>"; }

struct Case {
    const char* what;
    std::string body;
    std::string expected;
};

TEST(TargetsReader, ContinuousTargets) {
    const std::vector<Case> cases = {
        {"no Target", "<Extension/>", "true"},
        {"the first TargetValue gives the default value",
         Target("field=\"y\" optype=\"continuous\"", Value("defaultValue=\" 3.5 \"")), "true | y: default 3.5"},
        {"a default value on the second TargetValue is ignored",
         Target("field=\"y\" optype=\"continuous\"", Value("priorProbability=\"1\"") + Value("defaultValue=\"7\"")),
         "true"},
        {"only the first TargetValue is looked at, even when a later one is bad",
         Target("field=\"y\" optype=\"continuous\"", Value("defaultValue=\"2\"") + Value("defaultValue=\"x\"")),
         "true | y: default 2"},
        {"an empty optype skips the level check",
         Target("field=\"y\" optype=\"\"", Value("defaultValue=\"1e3\"")), "true | y: default 1000"},
        {"no TargetValue", Target("field=\"y\" optype=\"continuous\"", ""), "true"},
        {"an absent optype takes the field's level", Target("field=\"y\"", Value("defaultValue=\"2.5\"")),
         "true | y: default 2.5"},
        {"a default value that is not a number",
         Target("field=\"y\" optype=\"continuous\"", Value("defaultValue=\"high\"")), "false"},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.body), c.expected) << c.what;
}

TEST(TargetsReader, CategoricalTargets) {
    const std::vector<Case> cases = {
        {"labels in document order, displayValue as text; priors 0.3 and 0.9 stored unchecked",
         Target("field=\"n\" optype=\"categorical\"",
                Value("value=\"2\" displayValue=\"two\" priorProbability=\"0.3\"") + Value("value=\"1\"") +
                    Value("value=\"3\" displayValue=\"\" priorProbability=\"0.9\"")),
         "true | n: labels 2=two 1=1 3=3 priors 2:0.29999999999999999 3:0.90000000000000002"},
        {"the field's own labels are extended; an existing label keeps its text",
         Target("field=\"c\" optype=\"categorical\"",
                Value("value=\"a\" displayValue=\"New\" priorProbability=\"0.25\"") +
                    Value("value=\"c\" displayValue=\"Gamma\"")),
         "true | c: labels 'a'=Alpha 'b'=b 'c'=Gamma priors 'a':0.25"},
        {"ordinal: values already listed only gain priors",
         Target("field=\"o\" optype=\"ordinal\"", Value("value=\"2\" priorProbability=\"0.5\"") + Value("value=\"3.0\"")),
         "true | o: labels 1=1 2=2 3=3 priors 2:0.5"},
        {"an absent optype takes the field's level: categories and priors are read",
         Target("field=\"n\"", Value("value=\"1\" priorProbability=\"0.5\"") + Value("value=\"2\"")),
         "true | n: labels 1=1 2=2 priors 1:0.5"},
        {"no TargetValue leaves the field alone", Target("field=\"s\" optype=\"categorical\"", "<Extension/>"),
         "true"},
        {"an empty text is a category of a string field", Target("field=\"s\" optype=\"categorical\"", Value("value=\"\"")),
         "true | s: labels ''="},
        {"children other than Target and TargetValue are skipped",
         "<Extension/>" + Target("field=\"s\" optype=\"categorical\"", "<Extension/>" + Value("value=\"x\"")),
         "true | s: labels 'x'=x"},
        {"two Targets", Target("field=\"y\" optype=\"continuous\"", Value("defaultValue=\"4\"")) +
                            Target("field=\"s\" optype=\"categorical\"", Value("value=\"x\"")),
         "true | y: default 4 | s: labels 'x'=x"},
        {"blanks kept: values that differ by a trailing blank are two categories",
         Target("field=\"t\" optype=\"categorical\"", Value("value=\"x\"") + Value("value=\"x \"")),
         "true | t: labels 'x'=x 'x '=x "},
        {"a flag field with two categories", Target("field=\"f\" optype=\"categorical\"", Value("value=\"T\"") + Value("value=\"F\"")),
         "true | f: labels 'T'=T 'F'=F"},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.body), c.expected) << c.what;
}

TEST(TargetsReader, FailedChecksKeepWhatWasStored) {
    const std::string good = Target("field=\"y\" optype=\"continuous\"", Value("defaultValue=\"4\""));
    const std::vector<Case> cases = {
        {"optype differs from the field's level", Target("field=\"n\" optype=\"ordinal\"", Value("value=\"1\"")),
         "false"},
        {"continuous optype on a categorical field", Target("field=\"c\" optype=\"continuous\"", Value("value=\"a\"")),
         "false"},
        {"unknown optype", Target("field=\"n\" optype=\"nominal\"", Value("value=\"1\"")), "false"},
        {"absent field", Target("optype=\"categorical\"", Value("value=\"1\"")), "false"},
        {"empty field", Target("field=\"\" optype=\"categorical\"", Value("value=\"1\"")), "false"},
        {"field not in the dictionary", Target("field=\"q\" optype=\"categorical\"", Value("value=\"1\"")), "false"},
        {"a Target read before a failing one stays",
         good + Target("field=\"q\" optype=\"categorical\"", Value("value=\"1\"")), "false | y: default 4"},
        {"a Target after a failing one is not read",
         Target("field=\"q\" optype=\"categorical\"", "") + good, "false"},
        {"duplicate values: the labels stay, the priors do not",
         Target("field=\"n\" optype=\"categorical\"",
                Value("value=\"1\" priorProbability=\"0.5\"") + Value("value=\"1.0\" priorProbability=\"0.5\"")),
         "false | n: labels 1=1 1=1.0"},
        {"values equal after trimming trailing blanks are duplicates",
         Target("field=\"s\" optype=\"categorical\"", Value("value=\"x\"") + Value("value=\"x \"")),
         "false | s: labels 'x'=x 'x '=x "},
        {"a value the field declares missing",
         Target("field=\"m\" optype=\"categorical\"", Value("value=\"y\"") + Value("value=\"z\" displayValue=\"Zed\"")),
         "false | m: labels 'y'=y 'z'=Zed"},
        {"a flag field with three categories",
         Target("field=\"f\" optype=\"categorical\"", Value("value=\"T\"") + Value("value=\"F\"") + Value("value=\"U\"")),
         "false | f: labels 'T'=T 'F'=F 'U'=U"},
        {"a numeric value that is not a number: a new label set is dropped",
         Target("field=\"n\" optype=\"categorical\"", Value("value=\"1\"") + Value("value=\"one\"")), "false"},
        {"an empty value of a numeric field", Target("field=\"n\" optype=\"categorical\"", Value("value=\"\"")),
         "false"},
        {"an absent value", Target("field=\"s\" optype=\"categorical\"", Value("displayValue=\"x\"")), "false"},
        {"a prior that is not a number: labels added to the field's own set stay",
         Target("field=\"c\" optype=\"categorical\"",
                Value("value=\"c\" priorProbability=\"0.5\"") + Value("value=\"d\" priorProbability=\"half\"")),
         "false | c: labels 'a'=Alpha 'b'=b 'c'=c 'd'=d"},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.body), c.expected) << c.what;
}

TEST(TargetsReader, AbsentTargetsAndOtherLevels) {
    ParsedDocument doc("<Targets><Target field=\"v\" optype=\"\"><TargetValue value=\"1\"/></Target></Targets>");
    PMMLTranslator translator("UTF-8");
    EXPECT_TRUE(translator.HandleTargets(nullptr, nullptr));

    // A field whose level is none of the three fails even with an empty optype.
    BaseDictionary dictionary;
    ASSERT_TRUE(dictionary.AddVar("v", new DictVar("v", ScoreDictVar::kNUMERIC_VAR)));
    dictionary.GetVar("v")->SetMLevel(static_cast<ScoreDictVar::MeasureLevel>(3));
    EXPECT_FALSE(translator.HandleTargets(doc.Root(), &dictionary));
    EXPECT_EQ(dictionary.GetVar("v")->GetValueLabels(), nullptr);
    EXPECT_FALSE(translator.HandleTargets(doc.Root(), nullptr));
}

// A dictionary whose lookup fails with an exception that is not the translator's own.
class BrokenDictionary : public BaseDictionary {
public:
    using BaseDictionary::GetVar;
    ScoreDictVar* GetVar(const std::string&) override { throw std::runtime_error("lookup failed"); }
};

TEST(TargetsReader, OtherExceptionsPassThrough) {
    ParsedDocument doc("<Targets><Target field=\"v\" optype=\"continuous\"/></Targets>");
    PMMLTranslator translator("UTF-8");
    BrokenDictionary dictionary;
    EXPECT_THROW(translator.HandleTargets(doc.Root(), &dictionary), std::runtime_error);
}

}  // namespace targets_reader_test
