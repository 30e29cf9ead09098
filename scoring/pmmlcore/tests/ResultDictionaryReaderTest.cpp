// The output-field reader: small model elements with ResultField declarations, each read into
// a dump of the result dictionary (names in order, labels, levels, storage, feature codes,
// default values) or refused with its exact message; the optype name of a measure level.
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/ResultVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/TransformFunction.h"

#include "ParsedDocument.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace result_dictionary_reader_test {

using namespace AkVelmoraScore_820;

// One output field: name[label] L<level>T<storage> f<feature>, then def='<text>' when it has a
// default value (always a string value).
std::string Dump(const ResultVar& field) {
    // The level, storage and feature go through std::to_string, so the dump shows their numeric
    // codes. A field P labelled "Prob of yes", continuous, numeric and with feature probability
    // reads "P[Prob of yes] L0T0 f3".
    std::string out = field.GetName() + "[" + field.GetLabel() + "] L" + std::to_string(field.GetMLevel()) + "T" +
                      std::to_string(field.GetVarType()) + " f" + std::to_string(field.GetFeature());
    // The type is tested before GetString is called, so a default value of another kind shows up
    // as a readable mismatch in the dump.
    if (const ScoreValue* value = field.GetDefValue()) {
        out += value->GetType() == ScoreValue::STRING ? " def='" + value->GetString() + "'" : " def=not a string";
    }
    return out;
}

// Every field in definition order, joined by " | "; "null" for no dictionary.
std::string Dump(const ScoreDictionary* dictionary) {
    // A missing dictionary and an empty one must stay apart: the first gives "null", the second an
    // empty text.
    if (dictionary == nullptr) return "null";
    std::string out;
    for (const std::string& name : dictionary->GetVarNames()) {
        if (!out.empty()) out += " | ";
        // The cast also yields null when GetVar answers null, so a name without an entry and an
        // entry of another class both appear in the dump instead of being dereferenced.
        const auto* field = dynamic_cast<const ResultVar*>(dictionary->GetVar(name));
        out += field != nullptr ? Dump(*field) : name + " is not a ResultVar";
    }
    // Size() is checked against the list of names on every dump. A disagreement adds a suffix that
    // no expected text contains, so the case using it fails.
    if (dictionary->Size() != static_cast<int>(dictionary->GetVarNames().size())) out += " (size differs)";
    return out;
}

// Reads the output fields of a model element whose content is body: the dump, or the refusal.
std::string Read(const std::string& body) {
    // The body is pasted between the TreeModel tags, and the reader is then handed that element,
    // not the document, so its search starts at the model.
    ParsedDocument doc("<PMML version=\"4.2\"><TreeModel functionName=\"classification\">" + body +
                       "</TreeModel></PMML>");
    PMMLTranslator translator("UTF-8");
    std::string dump;
    // The lambda fills dump only when parsing returns normally; otherwise the outcome text, such
    // as "E260120(name;ResultField)", is what Read answers. The unique_ptr owns the returned
    // dictionary and frees it before the lambda ends.
    const std::string outcome = thrown::Outcome([&] {
        std::unique_ptr<ScoreDictionary> results(
            translator.ParseResultDictionary(BaseTranslator::GetChildByTag(doc.Root(), "TreeModel")));
        dump = Dump(results.get());
    });
    return outcome == "ok" ? dump : outcome;
}

// The attributes are inserted as they stand, without escaping, so callers must pass well-formed
// XML with its quotes in place.
std::string Field(const std::string& attributes) { return "<ResultField " + attributes + "/>"; }

// A dump and a refusal share the one expected string because Read returns either through the same
// value.
struct Case {
    const char* what;
    std::string body;
    std::string expected;
};

TEST(ResultDictionaryReader, FieldsAndRefusals) {
    // Cases about other attributes still carry feature="" because an absent feature is refused
    // with E260120, while an empty one is accepted as code 0. Where a body holds two faults or a
    // repeated name, the expected text also fixes the order of the checks: optype before feature,
    // and attributes before the duplicate is dropped.
    const std::vector<Case> cases = {
        {"no ResultField gives no dictionary", "<MiningSchema/><Output/>", "null"},
        {"fields at any depth, in document order",
         "<Output>" + Field("name=\"b\" feature=\"predictedValue\"") + "</Output><Extension>" +
             Field("name=\"a\" feature=\"probability\"") + "</Extension>" + Field("name=\"c\" feature=\"\""),
         "b[b] L0T0 f1 | a[a] L0T0 f3 | c[c] L0T0 f0"},
        {"label from displayName, else the name",
         Field("name=\"p\" displayName=\"Predicted\" feature=\"\"") + Field("name=\"q\" displayName=\"\" feature=\"\""),
         "p[Predicted] L0T0 f0 | q[q] L0T0 f0"},
        {"optype gives the level; empty or absent leaves continuous",
         Field("name=\"a\" optype=\"categorical\" feature=\"\"") + Field("name=\"b\" optype=\"ordinal\" feature=\"\"") +
             Field("name=\"c\" optype=\"continuous\" feature=\"\"") + Field("name=\"d\" optype=\"\" feature=\"\""),
         "a[a] L2T0 f0 | b[b] L1T0 f0 | c[c] L0T0 f0 | d[d] L0T0 f0"},
        {"dataType string gives string storage, any other text numeric",
         Field("name=\"a\" dataType=\"string\" feature=\"\"") + Field("name=\"b\" dataType=\"integer\" feature=\"\"") +
             Field("name=\"c\" dataType=\"date\" feature=\"\"") + Field("name=\"d\" dataType=\"String\" feature=\"\""),
         "a[a] L0T1 f0 | b[b] L0T0 f0 | c[c] L0T0 f0 | d[d] L0T0 f0"},
        {"value becomes a string default value whatever the storage; empty gives none",
         Field("name=\"a\" value=\"12\" feature=\"\"") + Field("name=\"b\" dataType=\"string\" value=\" x \" feature=\"\"") +
             Field("name=\"c\" value=\"\" feature=\"\""),
         "a[a] L0T0 f0 def='12' | b[b] L0T1 f0 def=' x ' | c[c] L0T0 f0"},
        {"all attributes together",
         Field("name=\"P\" displayName=\"Prob of yes\" optype=\"continuous\" dataType=\"double\" "
               "feature=\"probability\" value=\"yes\""),
         "P[Prob of yes] L0T0 f3 def='yes'"},
        {"a second field of one name is dropped; the first keeps the name",
         Field("name=\"a\" displayName=\"first\" feature=\"probability\"") +
             Field("name=\"b\" feature=\"residual\"") +
             Field("name=\"a\" displayName=\"second\" optype=\"ordinal\" dataType=\"string\" feature=\"warning\" "
                   "value=\"v\""),
         "a[first] L0T0 f3 | b[b] L0T0 f4"},
        {"the dropped field's attributes are still checked",
         Field("name=\"a\" feature=\"probability\"") + Field("name=\"a\" feature=\"bogus\""),
         "E260153(bogus;feature;ResultField)"},
        {"absent name", Field("feature=\"probability\""), "E260120(name;ResultField)"},
        {"empty name", Field("name=\"\" feature=\"probability\""), "E260285(name;ResultField)"},
        {"absent feature", Field("name=\"a\""), "E260120(feature;ResultField)"},
        {"unknown optype after good fields",
         Field("name=\"a\" feature=\"\"") + Field("name=\"b\" optype=\"nominal\" feature=\"\""),
         "E260152(nominal;optype)"},
        {"optype is compared exactly", Field("name=\"a\" optype=\"Continuous\" feature=\"\""),
         "E260152(Continuous;optype)"},
        {"unknown feature", Field("name=\"a\" feature=\"predicted\""), "E260153(predicted;feature;ResultField)"},
        {"feature is compared exactly", Field("name=\"a\" feature=\"Probability\""),
         "E260153(Probability;feature;ResultField)"},
        {"optype is checked before feature", Field("name=\"a\" optype=\"x\" feature=\"y\""), "E260152(x;optype)"},
    };
    // EXPECT_EQ lets the remaining cases run after a failure, and the streamed description tells
    // which one failed.
    for (const Case& c : cases) EXPECT_EQ(Read(c.body), c.expected) << c.what;
}

// The table is read as a single body of 14 fields, so one comparison covers the codes and the
// document order together.
TEST(ResultDictionaryReader, FeatureTable) {
    // Every feature text with its code; "categorical" is a second name of code 2.
    const std::vector<std::pair<std::string, int>> features = {
        {"", 0},
        {"predictedValue", 1},
        {"predictedDisplayValue", 2},
        {"categorical", 2},
        {"probability", 3},
        {"residual", 4},
        {"standardError", 5},
        {"clusterId", 6},
        {"clusterAffinity", 7},
        {"entityId", 8},
        {"entityAffinity", 9},
        {"warning", 10},
        {"ruleValue", 11},
        {"standardDeviation", 12},
    };
    std::string body;
    std::string expected;
    for (size_t i = 0; i < features.size(); ++i) {
        // The index makes the names distinct. With a repeated name the later field would be
        // dropped, and the two texts that share code 2 could not both be seen.
        const std::string name = "f" + std::to_string(i);
        body += Field("name=\"" + name + "\" feature=\"" + features[i].first + "\"");
        // The separator goes before each field but the first, as Dump does it. For i = 3,
        // "categorical", the added piece is " | f3[f3] L0T0 f2": the name follows the index, the
        // feature follows the table.
        expected += (i > 0 ? " | " : "") + name + "[" + name + "] L0T0 f" + std::to_string(features[i].second);
    }
    EXPECT_EQ(Read(body), expected);
}

// The same search is started from the document node here, whereas Read starts it from an element.
TEST(ResultDictionaryReader, NodeKinds) {
    ParsedDocument doc("<PMML><Output><ResultField name=\"a\" feature=\"warning\"/></Output></PMML>");
    PMMLTranslator translator("UTF-8");
    // The whole document is searched like an element; no node gives no dictionary.
    std::unique_ptr<ScoreDictionary> fromDocument(translator.ParseResultDictionary(doc.Get()));
    EXPECT_EQ(Dump(fromDocument.get()), "a[a] L0T0 f10");
    EXPECT_EQ(translator.ParseResultDictionary(nullptr), nullptr);
}

// Whether ToString can be called on a translator with an argument of type T.
template <typename T, typename = void>
struct CallsToString : std::false_type {};
// This specialisation is chosen only if the call compiles on a const translator. When no overload
// fits, or several fit equally well, substitution fails quietly and the primary template answers
// false.
template <typename T>
struct CallsToString<T, std::void_t<decltype(std::declval<const PMMLTranslator&>().ToString(std::declval<T>()))>>
    : std::true_type {};

TEST(ResultDictionaryReader, MeasureLevelNames) {
    EXPECT_EQ(PMMLTranslator::ToString(ScoreDictVar::CONTINUOUS), "continuous");
    EXPECT_EQ(PMMLTranslator::ToString(ScoreDictVar::ORDINAL), "ordinal");
    // NOMINAL is written as "categorical", the optype text the reader accepts; "nominal" itself is
    // refused with E260152 in the cases above.
    EXPECT_EQ(PMMLTranslator::ToString(ScoreDictVar::NOMINAL), "categorical");
    // A level outside the three named ones gives an empty text, not the name of a neighbouring
    // level.
    EXPECT_EQ(PMMLTranslator::ToString(static_cast<ScoreDictVar::MeasureLevel>(3)), "");
    EXPECT_EQ(PMMLTranslator::ToString(static_cast<ScoreDictVar::MeasureLevel>(-1)), "");
    // The other overloads still answer their own arguments.
    PMMLTranslator translator("UTF-8");
    translator.InitFunctionMap();
    EXPECT_EQ(translator.ToString(TransformationDictionary::TF_LOG10), "log10");
    // The cast selects the parser text overload explicitly, and a null text is answered with an
    // empty string.
    EXPECT_EQ(translator.ToString(static_cast<const XMLCh*>(nullptr)), "");
    // A plain int (0 included, which would otherwise read as a null parser text) is refused at
    // compile time rather than silently taken for a text or a function code.
    static_assert(!CallsToString<int>::value, "an int must not pick a ToString overload");
    // These positive checks give the assertion above its meaning: a trait that answered false for
    // everything would satisfy that one as well.
    static_assert(CallsToString<ScoreDictVar::MeasureLevel>::value, "measure level overload");
    static_assert(CallsToString<TransformationDictionary::TransformFunction>::value, "function overload");
    static_assert(CallsToString<const XMLCh*>::value, "parser text overload");
}

}  // namespace result_dictionary_reader_test
