// The scoring road's PMML reader: dictionary sections into variables (as dumps of what each
// variable holds, or the code and arguments of a refused document), a data dictionary of the
// suite's own PMML writer read back, Parameter settings, the value checks, and predicate
// elements into predicates and splits with their truth values or exception codes and texts.
#include "RecordingFormater.h"
#include "scorehub/ScoringStatus.h"
#include "scorehub/diag/ScoringException.h"
#include "scorehub/predicate/ScoringCompoundPredicate.h"
#include "scorehub/predicate/ScoringDiscreteSplit.h"
#include "scorehub/predicate/ScoringScaleSplit.h"
#include "scorehub/predicate/ScoringSetPredicate.h"
#include "scorehub/predicate/ScoringSimplePredicate.h"
#include "scorehub/xml/ScoringPMMLParser.h"
#include "statbase/core/ValueRecord.h"
#include "statbase/pmml/AkPMMLExporter.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/variables/IAkEncoder.h"
#include "statbase/xml/ExportFormat.h"
#include "statbase/xml/XMLElement.h"
#include "xmlparse/AkXInputSource.h"
#include "xmlparse/AkXPlatformInit.h"
#include "xmlparse/AkXSafeParser.h"

#include <xercesc/dom/DOM.hpp>

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace scoring_pmml_parser_test {

using namespace AkScoring_820;
using AkCommon_820::AkStatus;
using AkCommon_820::Value;
using AkCommon_820::ValueRecord;
using AkXML_820::AkVarList;
using AkXML_820::IAkEncoder;
using AkXML_820::IAkVariable;

// Commas go between texts without quoting or escaping, so {"a", "b"} gives "a,b" and an empty
// vector gives an empty string. The separator hangs on what is joined so far and not on the
// position: a leading empty text leaves no trace, and {"", "b"} gives "b".
std::string Join(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : ",") + text;
    return joined;
}

// The stream's default precision of six significant digits is part of the expected texts: DBL_MAX
// comes out as 1.79769e+308 and 3.0 as 3. Changing the format here would break the ranges and
// missing values in the dictionary table.
std::string Number(double x) {
    std::ostringstream out;
    out << x;
    return out.str();
}

// What a variable holds, on one line.
std::string DumpVariable(const IAkVariable* var) {
    // The order of the parts below is fixed by the expected strings. Name, label, level and
    // storage are always written; the later parts appear only if the variable has something to
    // show for them, so a missing part in an expected text is itself a check.
    std::ostringstream out;
    out << var->GetVariableName() << " '" << var->GetVariableLabel() << "' level " << var->GetMeasureLevel()
        << " storage " << var->GetVariableStorage();
    // The range exists on continuous variables only, so the cast decides whether it is written. An
    // open side shows as the largest double with its sign.
    if (const auto* continuous = dynamic_cast<const AkXML_820::AkContVar*>(var)) {
        out << " range " << Number(continuous->GetMin()) << ".." << Number(continuous->GetMax());
    }
    // Each category is written as value=label. A category without a label of its own shows its
    // value twice, as in A=A.
    std::vector<std::string> categories;
    for (const auto& [value, label] : ScoringPMMLParser::GetValueLabels(var)) categories.push_back(value.GetString() + "=" + label);
    if (!categories.empty()) out << " categories " << Join(categories);
    if (const IAkEncoder* encoder = var->GetEncoder()) {
        // Numeric and text missing values are held in separate lists, and either getter may answer
        // null. Both are gathered into one part of the line, numbers before texts.
        std::vector<std::string> missing;
        if (const auto* numbers = encoder->GetDiscreteMissValues()) {
            for (double x : *numbers) missing.push_back(Number(x));
        }
        if (const auto* texts = encoder->GetDiscreteMissValuesStr()) missing.insert(missing.end(), texts->begin(), texts->end());
        if (!missing.empty()) out << " missing " << Join(missing);
        // The labels are written apart from the missing values and in their own order, so a lost
        // or extra label is visible: value 9 with the label "No answer" gives "missing 9
        // missing-labels No answer".
        if (const auto* labels = encoder->GetMissValueLabels(); labels != nullptr && !labels->empty()) {
            out << " missing-labels " << Join(*labels);
        }
        // The two bounds are written only when the call answers true, so the zeros set here never
        // reach the dump.
        double low = 0.0, high = 0.0;
        if (encoder->GetMissingInterval(low, high)) out << " missing-interval " << Number(low) << ".." << Number(high);
    }
    if (var->IsFlagVariable()) out << " flag";
    // The index of the true category is written only for a variable that has the binary flag. It
    // counts categories from zero: with 0 and 1 as values and 1 as the true value, the dump says
    // true-index 1.
    if (const auto* categorical = dynamic_cast<const AkXML_820::AkCatVar*>(var)) {
        if (categorical->GetBinaryFlag()) out << " true-index " << categorical->GetBinaryFlagTrueIndex();
        if (categorical->GetOrdinalFlag()) out << " ordinal";
    }
    if (const AkXML_820::XMLElement* format = var->GetFieldFormatElement()) {
        // The format element is written as XML and then trimmed at both ends, because the expected
        // texts hold it in the middle of a line without the writer's surrounding line breaks and
        // spaces.
        std::string text;
        AkXML_820::ExportFormat exportFormat;
        format->ToString(text, exportFormat);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        // If only blanks were there, the loop before has already emptied the text; the search then
        // answers npos and the erase has nothing to remove.
        text.erase(0, text.find_first_not_of("\n "));
        out << " format " << text;
    }
    return out.str();
}

// One line per variable, in list order, each ended by a line break. An empty list gives an empty
// string, so a refused document with no fields read shows its code and messages alone.
std::string DumpList(const AkVarList& list) {
    std::string dump;
    for (int i = 0; i < list.Size(); ++i) dump += DumpVariable(list.GetVarAt(i)) + "\n";
    return dump;
}

// A reader with a recording formatter; the outcome of one document as code, messages and dump.
struct Reading {
    // The order of these members matters. The context points to the formater and the parser is
    // given a pointer to the context, so both are declared before the parser and destroyed after
    // it. A copied Reading would still point into the one it was copied from, so build a new one
    // instead.
    RecordingFormater formater;
    ScoreContext::Context context;
    ScoringPMMLParser parser;
    AkVarList list;
    // The links are made once, before the first document, so that errors of every read reach the
    // formater.
    Reading() {
        context.errorFormater = &formater;
        parser.SetContext(&context);
    }
    // Reads one document through the stream overload and appends what came of it. The text begins
    // with "code " exactly when the status is a failure, which other tests use as their success
    // check. The dump follows a failure too, so fields read before the error stay visible. Nothing
    // here clears the messages or the list, so a second Read on the same object can show what the
    // first one left.
    std::string Read(const std::string& document) {
        std::istringstream in(document);
        const AkStatus status = parser.FillVarList(list, in);
        std::string outcome = status.IsOK() ? std::string() : "code " + std::to_string(status.GetErrorCode()) + "\n";
        // fIds and fParams run in parallel: entry i of one belongs to entry i of the other.
        // Messages are written whatever the status is, so an unexpected message on a good document
        // fails its case.
        for (size_t i = 0; i < formater.fIds.size(); ++i) {
            outcome += "message " + std::to_string(formater.fIds[i]) + " (" + Join(formater.fParams[i]) + ")\n";
        }
        return outcome + DumpList(list);
    }
};

// The text is inserted as it stands, so callers must pass well-formed XML.
std::string DataDictionary(const std::string& fields) { return "<DataDictionary>" + fields + "</DataDictionary>"; }

TEST(ScoringPMMLParser, DictionaryFieldsAsVariables) {
    // The member "what" takes no part in the comparison; it is printed when a case fails and names
    // the rule the case stands for.
    struct Case {
        const char* what;
        std::string document;
        std::string outcome;
    };
    // How to read the numbers in the outcomes: level 1 is a continuous field, level 2 a
    // categorical or ordinal one held as numbers, level 3 one held as texts. Storage 1 is integer
    // (boolean too), 2 real, 3 text, 4 date, 5 time and 6 timestamp. Without a dataType,
    // continuous fields get storage 2 and categorical ones storage 3. In the case with three
    // values 1, x and 3, x is dropped while its label is not; the counts 2 and 3 differ, so the
    // categories fall back to 1=1 and 3=3.
    const std::vector<Case> cases = {
        {"text categories take their texts as labels",
         DataDictionary(R"(<DataField name="c" optype="categorical" dataType="string"><Value value="A"/><Value value="B"/></DataField>)"),
         "c 'c' level 3 storage 3 categories A=A,B=B\n"},
        {"a numeric category with a label and a missing value",
         DataDictionary(R"(<DataField name="n" displayName="Answer" optype="categorical" dataType="integer">)"
                        R"(<Value value="1" displayValue="Yes"/><Value value="9" property="missing" displayValue="No answer"/></DataField>)"),
         "n 'Answer' level 2 storage 1 categories 1=Yes missing 9 missing-labels No answer\n"},
        {"a value that is no number: two categories, three labels, so none are kept",
         DataDictionary(R"(<DataField name="n" optype="ordinal" dataType="double">)"
                        R"(<Value value="1" displayValue="one"/><Value value="x" displayValue="ex"/><Value value="3" displayValue="three"/></DataField>)"),
         "n 'n' level 2 storage 2 categories 1=1,3=3 ordinal\n"},
        {"a categorical field without values and without dataType reads texts",
         DataDictionary(R"(<DataField name="e" optype="categorical"/>)"), "e 'e' level 3 storage 3\n"},
        {"a half-open interval",
         DataDictionary(R"(<DataField name="x" optype="continuous" dataType="double"><Interval closure="closedOpen" leftMargin="0"/></DataField>)"),
         "x 'x' level 1 storage 2 range 0..1.79769e+308\n"},
        {"a later interval replaces an earlier one",
         DataDictionary(R"(<DataField name="x" optype="continuous"><Interval leftMargin="0" rightMargin="1"/><Interval leftMargin="-2"/></DataField>)"),
         "x 'x' level 1 storage 2 range -2..1.79769e+308\n"},
        {"user-missing values and the invalid range of a continuous field",
         DataDictionary(R"(<DataField name="x" optype="continuous" dataType="float"><Value value="-1" property="missing"/>)"
                        R"(<Extension name="invalidRangeLower" value="90"/><Extension name="invalidRangeUpper" value="99"/></DataField>)"),
         "x 'x' level 1 storage 2 range -1.79769e+308..1.79769e+308 missing -1 missing-labels -1 missing-interval 90..99\n"},
        {"missing values inside a MissingValue extension",
         DataDictionary(R"(<DataField name="c" optype="categorical" dataType="string"><Value value="A"/>)"
                        R"(<Extension name="MissingValue"><Value value="?" property="missing"/></Extension></DataField>)"),
         "c 'c' level 3 storage 3 categories A=A missing ? missing-labels ?\n"},
        {"a flag with its true value and a number format",
         DataDictionary(R"(<DataField name="f" optype="categorical" dataType="integer"><Extension name="x-measure" value="flag"/>)"
                        R"(<Extension name="flagTypeTrueValue" value="1"/><Extension name="width" value="8"/>)"
                        R"(<Extension name="decimals" value="2"/><Value value="0"/><Value value="1"/></DataField>)"),
         "f 'f' level 2 storage 1 categories 0=0,1=1 flag true-index 1 format <NumberFormat name=\"\" formatType=\"standard\" "
         "width=\"8\" decimalPlaces=\"2\" decimalSymbol=\"local\" groupingSymbol=\"none\"/>\n"},
        {"a storage extension makes a text field with a string format",
         DataDictionary(R"(<DataField name="s" optype="categorical" dataType="double"><Extension name="storageType" value="string"/>)"
                        R"(<Extension name="stringLength" value="12"/><Value value="1.5"/></DataField>)"),
         "s 's' level 3 storage 3 categories 1.5=1.5 format <StringFormat name=\"\" hexadecimal=\"false\" width=\"12\"/>\n"},
        {"x-storageType decides before dataType",
         DataDictionary(R"(<DataField name="s" optype="categorical" x-storageType="numeric" dataType="string"><Value value="7"/></DataField>)"),
         "s 's' level 2 storage 2 categories 7=7\n"},
        {"storage by date, time and timestamp types",
         DataDictionary(R"(<DataField name="d" optype="continuous" dataType="dateDaysSince[1970]"/>)"
                        R"(<DataField name="t" optype="continuous" dataType="timeSeconds"/>)"
                        R"(<DataField name="s" optype="continuous" dataType="dateTimeSecondsSince[0]"/>)"
                        R"(<DataField name="b" optype="categorical" dataType="boolean"/>)"),
         "d 'd' level 1 storage 4 range -1.79769e+308..1.79769e+308\nt 't' level 1 storage 5 range -1.79769e+308..1.79769e+308\n"
         "s 's' level 1 storage 6 range -1.79769e+308..1.79769e+308\nb 'b' level 2 storage 1\n"},
        {"an unknown dataType",
         DataDictionary(R"(<DataField name="d" optype="continuous" dataType="decimal"/>)"),
         "code 260054\nmessage 260054 (decimal,dataType,DataField)\n"},
        {"a margin that is no number",
         DataDictionary(R"(<DataField name="x" optype="continuous"><Interval leftMargin="abc"/></DataField>)"),
         "code 260054\nmessage 260054 (abc,leftMargin,Interval)\n"},
        {"no name", DataDictionary(R"(<DataField optype="continuous"/>)"), "code 260031\nmessage 260031 (name,DataField)\n"},
        {"no optype", DataDictionary(R"(<DataField name="a"/>)"), "code 260031\nmessage 260031 (optype,DataField)\n"},
        {"a name used twice stops the reading; the first field stays",
         DataDictionary(R"(<DataField name="a" optype="continuous"/><DataField name="a" optype="continuous"/>)"
                        R"(<DataField name="b" optype="continuous"/>)"),
         "code 260074\nmessage 260074 ()\na 'a' level 1 storage 2 range -1.79769e+308..1.79769e+308\n"},
        {"a transformation dictionary root gives derived fields only",
         R"(<TransformationDictionary><DataField name="no" optype="continuous"/>)"
         R"(<DerivedField name="z" optype="continuous" dataType="double"/></TransformationDictionary>)",
         "z 'z' level 1 storage 2 range -1.79769e+308..1.79769e+308\n"},
        {"a PMML root gives both dictionaries",
         R"(<PMML><DataDictionary><DataField name="a" optype="categorical"/></DataDictionary>)"
         R"(<TransformationDictionary><DerivedField name="z" optype="continuous"/></TransformationDictionary></PMML>)",
         "a 'a' level 3 storage 3\nz 'z' level 1 storage 2 range -1.79769e+308..1.79769e+308\n"},
        {"another root", "<Header/>", "code 260078\nmessage 260078 (Header)\n"},
        {"no document", "<DataDictionary>", "code 260009\nmessage 260009 ()\n"},
    };
    // Each case gets its own Reading. Status, messages and list all live in that object, and
    // sharing it would mix one document's outcome into the next.
    for (const Case& c : cases) {
        Reading reading;
        EXPECT_EQ(reading.Read(c.document), c.outcome) << c.what;
    }
}

// The steps build on one another: a refused document sets the status, the section calls must
// answer that same status, and a new stream must start afresh. Reordering them changes what is
// tested.
TEST(ScoringPMMLParser, StatusPersistsUntilTheNextStream) {
    Reading reading;
    EXPECT_EQ(reading.Read("<Header/>"), "code 260078\nmessage 260078 (Header)\n");
    // The status can be asked for again after the call that caused it, and asking does not reset
    // it.
    EXPECT_EQ(reading.parser.GetStatus().GetErrorCode(), 260078);
    // A section read after a failure answers the failure and reads nothing.
    EXPECT_EQ(reading.parser.FillVarList(reading.list, static_cast<XERCES_CPP_NAMESPACE::DOMElement*>(nullptr)).GetErrorCode(), 260078);
    AkXML_820::AkSettings settings;
    // The null element shows that the earlier failure is answered without looking at the element:
    // the code is still that of the refused root.
    EXPECT_EQ(reading.parser.FillSettings(settings, nullptr).GetErrorCode(), 260078);
    // Reading from a stream drops the earlier status before it begins, so the same parser accepts
    // a good document after a bad one. The size of 1 below counts field a alone; the refused
    // document contributed nothing.
    std::istringstream good(DataDictionary(R"(<DataField name="a" optype="continuous"/>)"));
    EXPECT_TRUE(reading.parser.FillVarList(reading.list, good).IsOK());
    EXPECT_EQ(reading.list.Size(), 1);
}

// A data dictionary written by the suite's PMML writer reads back with the same fields.
TEST(ScoringPMMLParser, ReadsTheSuitesOwnDataDictionary) {
    // Three kinds of field go through the round trip: a continuous one with a range, a text one
    // with labels and a labelled missing value, and a numeric one with a missing value without
    // label.
    AkVarList original;
    original.AddContVar("age", "Age in years", 18.0, 90.0, IAkVariable::UndefinedRole, false, -1);
    original.AddCatVar("region", "Region", std::vector<std::string>{"north", "south", "east"},
                       std::vector<std::string>{"North", "South", "East"}, IAkVariable::UndefinedRole);
    // Missing values are not part of the AddCatVar call; they are added to the encoder of the
    // variable once it is in the list.
    original.GetVariable("region")->GetEncoder()->AddDiscreteUserMissing(std::string("unknown"), "Unknown");
    original.AddCatVar("score", "Score", std::vector<double>{1.0, 2.0, 5.0}, IAkVariable::UndefinedRole);
    original.GetVariable("score")->GetEncoder()->AddDiscreteUserMissing(9.0, "");
    // Storage is set explicitly since it is compared after reading. The score field is built from
    // doubles but declared integer, so it must come back as integer and not merely as a number.
    original.GetVariable("score")->SetVariableStorage(IAkVariable::IntegerStorage);
    original.GetVariable("region")->SetVariableStorage(IAkVariable::StringStorage);
    original.GetVariable("age")->SetVariableStorage(IAkVariable::RealStorage);

    AkCommon_820::AkPMMLExporter exporter(nullptr);
    AkXML_820::XMLElement* written = nullptr;
    // The export must succeed before the element is used: on failure the test ends here and the
    // pointer is not dereferenced.
    ASSERT_TRUE(exporter.ExportDataDictionary(original, {}, written).IsOK());
    // The exporter hands over a plain pointer that the caller has to delete. The owner takes it at
    // once, so it is also freed when an ASSERT further down leaves the test early.
    std::unique_ptr<AkXML_820::XMLElement> owner(written);
    std::string document;
    AkXML_820::ExportFormat format;
    written->ToString(document, format);

    Reading reading;
    // With a start position of 0, rfind answers 0 only if the text begins with "code ", so this
    // asserts that the reading did not fail. The written document is printed if it did.
    ASSERT_NE(reading.Read(document).rfind("code ", 0), 0u) << document;
    // Both lists are walked with the same index below, so their sizes must agree before the loop
    // starts.
    ASSERT_EQ(reading.list.Size(), original.Size());
    // Fields are compared by position, so the written order must survive as well. Compared are
    // name, level, storage, values and the answers about missing values; labels and ranges are
    // not.
    for (int i = 0; i < original.Size(); ++i) {
        const IAkVariable* before = original.GetVarAt(i);
        const IAkVariable* after = reading.list.GetVarAt(i);
        EXPECT_EQ(after->GetVariableName(), before->GetVariableName());
        EXPECT_EQ(after->GetMeasureLevel(), before->GetMeasureLevel());
        EXPECT_EQ(after->GetVariableStorage(), before->GetVariableStorage()) << before->GetVariableName();
        EXPECT_EQ(ScoringPMMLParser::GetValues(after), ScoringPMMLParser::GetValues(before));
        const IAkEncoder* encoder = after->GetEncoder();
        // The encoder is dereferenced in the loops that follow, so a null one has to end the test
        // here.
        ASSERT_NE(encoder, nullptr);
        // Texts and numbers are put to each field's encoder, whatever its type. The expected
        // answer is not spelled out: it is whatever the original says, so a text asked of a
        // numeric field only has to give the same answer on both sides.
        for (const char* text : {"unknown", "north"}) {
            EXPECT_EQ(encoder->IsMissing(std::string(text)), before->GetEncoder()->IsMissing(std::string(text))) << text;
        }
        for (double x : {9.0, 2.0}) EXPECT_EQ(encoder->IsMissing(x), before->GetEncoder()->IsMissing(x)) << x;
    }
}

TEST(ScoringPMMLParser, ParameterSettingsNeverReplaceOnes) {
    // Xerces needs its platform initialised before a parser is made and for as long as the parser
    // lives. Declared first, platform is destroyed last.
    AkXML_820::AkXPlatformInit platform;
    AkXML_820::AkXSafeDOMParser dom;
    // The parameters are chosen for their order: a repeated name, a list, one without a value, one
    // without a name, and one after that. The nameless one is the error, so those before it show
    // what is kept and the one after it shows where reading stops.
    std::istringstream in(R"(<Parameters><Parameter name="a" value="1"/><Parameter name="a" value="2"/>)"
                          R"(<Parameter name="l"><ListValue><Value value="x"/><Value value="y"/></ListValue></Parameter>)"
                          R"(<Parameter name="p"/><Parameter value="lost"/><Parameter name="after" value="3"/></Parameters>)");
    AkXML_820::AkXInputSource source(in);
    dom.parse(source);
    RecordingFormater formater;
    ScoreContext::Context context{&formater};
    ScoringPMMLParser parser;
    parser.SetContext(&context);
    AkXML_820::AkSettings settings;
    // FillSettings takes the element itself, here the root. The element belongs to the document
    // held by dom, which therefore has to stay alive during the call.
    const AkStatus status = parser.FillSettings(settings, dom.getDocument()->getDocumentElement());
    EXPECT_EQ(status.GetErrorCode(), 260031);
    // The message names the missing attribute first and its element second. Using at(0) makes the
    // test fail with an exception if no message was recorded.
    EXPECT_EQ(formater.fParams.at(0), (std::vector<std::string>{"name", "Parameter"}));
    std::string a;
    // The first value for a name wins: "a" was given as 1 and then as 2, and 1 is what is found.
    // Settings taken in before the error remain usable.
    EXPECT_TRUE(settings.GetSettingValByName("a", a));
    EXPECT_EQ(a, "1");
    // A ListValue is fetched through the vector form of the lookup, with its values in document
    // order.
    std::vector<std::string> l;
    EXPECT_TRUE(settings.GetSettingValByName("l", l));
    EXPECT_EQ(l, (std::vector<std::string>{"x", "y"}));
    std::string none;
    // A Parameter without a value adds no setting and is no error, since reading went on to the
    // nameless one behind it.
    EXPECT_FALSE(settings.GetSettingValByName("p", none));
    // This Parameter is complete but comes after the nameless one, so it was not taken in.
    EXPECT_FALSE(settings.GetSettingValByName("after", none));
}

// The dictionary of the predicate fragments: a nominal, an ordinal and a numeric categorical
// field and a continuous one with 99 user-missing.
const char* const kPredicateFields =
    R"(<DataDictionary><DataField name="colour" optype="categorical" dataType="string">)"
    R"(<Value value="red"/><Value value="green"/><Value value="blue"/></DataField>)"
    R"(<DataField name="size" optype="ordinal" dataType="string"><Value value="low"/><Value value="mid"/><Value value="high"/></DataField>)"
    R"(<DataField name="code" optype="categorical" dataType="integer"><Value value="1"/><Value value="2"/><Value value="3"/></DataField>)"
    R"(<DataField name="x" optype="continuous" dataType="double"><Value value="99" property="missing"/></DataField></DataDictionary>)";

// Reads one predicate fragment against the dictionary and tells what came of it: the split's
// dump and the answers for the given values of the field, or the exception's code and text.
struct PredicateReading {
    // The parser and variable list inside this Reading serve all fragments. The list is filled
    // once in the constructor and then only looked up, so one PredicateReading can run a whole
    // table of cases.
    Reading dictionary;
    // Must stay ahead of dom: members are built in this order and destroyed in reverse, which
    // keeps the platform initialised for the parser's whole life.
    AkXML_820::AkXPlatformInit platform;
    AkXML_820::AkXSafeDOMParser dom;
    // EXPECT is used because the fatal ASSERT macros return from the function and cannot be used
    // in a constructor. If the dictionary is refused, the failure is reported and construction
    // goes on.
    PredicateReading() { EXPECT_NE(dictionary.Read(kPredicateFields).rfind("code ", 0), 0u); }

    // The element returned belongs to the document held by dom. Callers must not delete it or keep
    // it beyond this object.
    XERCES_CPP_NAMESPACE::DOMElement* Parse(const std::string& fragment) {
        std::istringstream in(fragment);
        AkXML_820::AkXInputSource source(in);
        dom.parse(source);
        return dom.getDocument()->getDocumentElement();
    }

    // The tag of the root picks the parse method, and the predicate returned is owned here. On
    // success the text is the split's display, if there is one, followed by one "value:answer"
    // pair for each value, each with a space behind it. That trailing space is part of the
    // expected texts.
    std::string Outcome(const std::string& fragment, const std::string& field, const std::vector<Value>& values) {
        ScoringPMMLParser& parser = dictionary.parser;
        XERCES_CPP_NAMESPACE::DOMElement* element = Parse(fragment);
        const std::string tag = parser.ToString(element->getTagName());
        // The block covers parsing and evaluation alike, so an exception from either becomes text
        // and the remaining cases still run.
        try {
            std::unique_ptr<ScoringPredicate> predicate;
            if (tag == "SimplePredicate") predicate.reset(parser.ParsePredicate(element, dictionary.list));
            if (tag == "SimpleSetPredicate") predicate.reset(parser.ParseSetPredicate(element, dictionary.list));
            if (tag == "CompoundPredicate") predicate.reset(parser.ParseCompoundPredicate(element, dictionary.list));
            // Null comes from a parse method that gives no predicate, as for a set predicate on
            // the continuous field x, or from a root tag that none of the three lines above
            // matches.
            if (predicate == nullptr) return "null";
            std::ostringstream out;
            // Compound predicates have no split of their own, so their outcome holds the answers
            // alone.
            if (const ScoringSplitVar* split = predicate->GetSplit()) split->Display(out);
            for (const Value& value : values) {
                // A new record for each value means that the predicate sees exactly one field, and
                // no earlier value.
                ValueRecord record;
                record.Add(field, value);
                // Evaluate's result is the index into "TFU": 0 prints T for true, 1 prints F for
                // false and 2 prints U for unknown. The letters must stay in step with the order
                // of the result's values.
                out << (value.IsNull() ? "null" : value.GetString()) << ":" << "TFU"[predicate->Evaluate(record)] << " ";
            }
            return out.str();
        } catch (const ScoringException& e) {
            return "code " + std::to_string(e.GetErrorCode()) + ": " + e.GetErrorMessage();
        }
    }
};

// A null value leaves the attribute out, while an empty string writes value="". The two are
// different cases: with operator equal, the empty value is read as a test for missing, and the
// absent one is refused with code 1. Nothing is escaped, so arguments must not hold quotes or
// other markup characters.
std::string Simple(const std::string& field, const std::string& op, const char* value = nullptr) {
    std::string text = "<SimplePredicate field=\"" + field + "\" operator=\"" + op + "\"";
    if (value != nullptr) text += std::string(" value=\"") + value + "\"";
    return text + "/>";
}

// The array goes in as raw XML, which allows malformed ones. An empty string gives a set predicate
// without any Array child.
std::string Set(const std::string& field, const std::string& op, const std::string& array) {
    return "<SimpleSetPredicate field=\"" + field + "\" booleanOperator=\"" + op + "\">" + array + "</SimpleSetPredicate>";
}

// Opening lines of the split display, kept apart because many outcomes share them. They must match
// the display character by character, line breaks included.
const char* const kColourSplit = "SplitVarName = colour; Var type: Categorical\n";
const char* const kSizeSplit = "SplitVarName = size; Var type: Ordinal\n";
const char* const kRangeEnd = " End of Range Display\n\n\n";

TEST(ScoringPMMLParser, PredicateFragments) {
    PredicateReading reading;
    // purple is a text that the dictionary does not list, and none is a default-constructed Value,
    // which counts as null. Both are in the colours to show how an unlisted category compares with
    // a value that is absent.
    const Value red("red"), green("green"), blue("blue"), purple("purple"), none;
    const std::vector<Value> colours = {red, green, blue, purple, none};
    const std::vector<Value> sizes = {Value("low"), Value("mid"), Value("high"), none};
    // The numbers are given as doubles and once as an integer, since both forms have to match the
    // field's categories. 7 is not in the dictionary and plays the part purple plays for colours.
    const std::vector<Value> codes = {Value(1.0), Value(2.0), Value(3), Value(7.0), none};
    // The values lie below, on and above the limit of 5 used in the cases. Behind them come the
    // three kinds of missing value: 99, which the dictionary declares missing, the system-missing
    // number, and null.
    const std::vector<Value> xs = {Value(3.0), Value(5.0), Value(6.0), Value(10), Value(99.0), Value(Value::GetSysmisValue()), none};
    struct Case {
        std::string fragment;
        std::string field;
        // Points to one of the vectors above, which must therefore be declared before the cases
        // and left unchanged while they run.
        const std::vector<Value>* values;
        std::string outcome;
    };
    // Shared by isMissing and by equal with an empty value, which have to give the same split.
    // Index 0 for missing, with no category listed, means that only missing values answer true.
    const std::string missingOnlyColour = std::string(kColourSplit) + "Missing Value index: 0\n\n";
    // "Missing Value index" explains most answers. With -1, missing values fit no branch and give
    // U; with 0 they are what the predicate looks for and give T. So for colour equal red, green
    // is F, but purple and null are U; for isMissing the same two turn into T. An empty selection
    // is allowed: nothing lies below low, so lessThan low answers F for all three sizes. For x
    // lessOrEqual 5, the closed end makes 5 T and 6 F, while 99 is U although it is larger than 5.
    const std::vector<Case> cases = {
        {Simple("colour", "equal", "red"), "colour", &colours,
         std::string(kColourSplit) + "Missing Value index: -1\nValue = red; Index = 0\n\nred:T green:F blue:F purple:U null:U "},
        // Nominal readings settled for this system: notEqual is the complement, isMissing and an
        // empty value hold for missing values only, isNotMissing lists every category.
        {Simple("colour", "notEqual", "red"), "colour", &colours,
         std::string(kColourSplit) + "Missing Value index: -1\nValue = green; Index = 0\nValue = blue; Index = 0\n\n"
                                     "red:F green:T blue:T purple:U null:U "},
        {Simple("colour", "isMissing"), "colour", &colours, missingOnlyColour + "red:F green:F blue:F purple:T null:T "},
        {Simple("colour", "equal", ""), "colour", &colours, missingOnlyColour + "red:F green:F blue:F purple:T null:T "},
        {Simple("colour", "isNotMissing"), "colour", &colours,
         std::string(kColourSplit) + "Missing Value index: -1\nValue = red; Index = 0\nValue = green; Index = 0\n"
                                     "Value = blue; Index = 0\n\nred:T green:T blue:T purple:U null:U "},
        {Simple("colour", "lessThan", "red"), "colour", &colours, "code 9: Invalid operator!!"},
        {Simple("colour", "equal", "purple"), "colour", &colours,
         "code 1: Value list is required and split value should be in the list!purple"},
        {Simple("colour", "isMissing", "red"), "colour", &colours, "code 1: No value attribute allowed after \"isMissing\""},
        {Simple("colour", "lessThan", ""), "colour", &colours, "code 1: Only equal operator is allowed for null string value"},
        {Simple("colour", "equal"), "colour", &colours, "code 1: value attribute is required for split variable colour"},
        {Simple("size", "greaterOrEqual", "mid"), "size", &sizes,
         std::string(kSizeSplit) + "Missing Value index: -1\nValue = mid; Index = 0\nValue = high; Index = 0\n\n"
                                   "low:F mid:T high:T null:U "},
        {Simple("size", "lessThan", "low"), "size", &sizes,
         std::string(kSizeSplit) + "Missing Value index: -1\n\nlow:F mid:F high:F null:U "},
        {Simple("size", "isMissing"), "size", &sizes,
         std::string(kSizeSplit) + "Missing Value index: 0\n\nlow:F mid:F high:F null:T "},
        {Simple("size", "equal", "huge"), "size", &sizes, "code 9: Invalid split value for variable: size"},
        {Simple("size", "notEqual", "low"), "size", &sizes, "code 9: Invalid operator!!"},
        {Simple("code", "equal", "2"), "code", &codes,
         "SplitVarName = code; Var type: Categorical\nMissing Value index: -1\nValue = 2; Index = 0\n\n"
         "1:F 2:T 3:F 7:U null:U "},
        {Simple("x", "lessOrEqual", "5"), "x", &xs,
         "SplitVarName = x\nMissing Value index: -1\nIndex = 0\n  Start Range Display   \nMinValue: -inf;  MaxValue: 5; "
         "High End included; lower End not included\n" +
             std::string(kRangeEnd) + "3:T 5:T 6:F 10:F 99:U -1.79769e+308:U null:U "},
        {Simple("x", "equal", "5"), "x", &xs,
         "SplitVarName = x\nMissing Value index: -1\nIndex = 0\n  Start Range Display   \nMinValue: 5;  MaxValue: 5; "
         "High End included; lower End included\n" +
             std::string(kRangeEnd) + "3:F 5:T 6:F 10:F 99:U -1.79769e+308:U null:U "},
        {Simple("x", "isMissing"), "x", &xs, "SplitVarName = x\nMissing Value index: 0\n\n3:F 5:F 6:F 10:F 99:T -1.79769e+308:T null:T "},
        {Simple("x", "equal", ""), "x", &xs, "SplitVarName = x\nMissing Value index: 0\n\n3:F 5:F 6:F 10:F 99:T -1.79769e+308:T null:T "},
        {Simple("x", "isNotMissing"), "x", &xs,
         "SplitVarName = x\nMissing Value index: -1\nIndex = 0\n  Start Range Display   \nMinValue: -inf;  MaxValue: inf; "
         "High End not included; lower End not included\n" +
             std::string(kRangeEnd) + "3:T 5:T 6:T 10:T 99:U -1.79769e+308:U null:U "},
        {Simple("x", "notEqual", "5"), "x", &xs, "code 5: notEqual: Not supported!"},
        {Simple("x", "greaterThan", "abc"), "x", &xs, "code 3: Invalid double string -- abc"},
        {Simple("x", "greaterThan"), "x", &xs, "code 3: Invalid double string -- "},
        {Simple("x", "isNotMissing", "1"), "x", &xs, "code 1: No value allowed after \"isMissing\" or\"isNotMissing\""},
        {Simple("x", "lessThan", ""), "x", &xs, "code 1: Only \"Equal\" allowed here!!!"},
        {Simple("nope", "equal", "1"), "nope", &xs, "code 8: nope: Invalid Split Variable!"},
        {Set("colour", "isIn", R"(<Array n="2" type="string">red blue</Array>)"), "colour", &colours,
         std::string(kColourSplit) + "Missing Value index: -1\nValue = red; Index = 0\nValue = blue; Index = 0\n\n"
                                     "red:T green:F blue:T purple:U null:U "},
        {Set("colour", "isNotIn", R"(<Array n="1" type="string">red</Array>)"), "colour", &colours,
         std::string(kColourSplit) + "Missing Value index: -1\nValue = green; Index = 0\nValue = blue; Index = 0\n\n"
                                     "red:F green:T blue:T purple:U null:U "},
        // A numeric categorical field holds its set as numbers, so its records' numbers match.
        {Set("code", "isIn", R"(<Array n="2" type="int">1 3</Array>)"), "code", &codes,
         "SplitVarName = code; Var type: Categorical\nMissing Value index: -1\nValue = 1; Index = 0\nValue = 3; Index = 0\n\n"
         "1:T 2:F 3:T 7:U null:U "},
        {Set("code", "isNotIn", R"(<Array n="1" type="int">1</Array>)"), "code", &codes,
         "SplitVarName = code; Var type: Categorical\nMissing Value index: -1\nValue = 2; Index = 0\nValue = 3; Index = 0\n\n"
         "1:F 2:T 3:T 7:U null:U "},
        // An array without "n" holds every element.
        {Set("colour", "isIn", R"(<Array type="string">red green</Array>)"), "colour", &colours,
         std::string(kColourSplit) + "Missing Value index: -1\nValue = red; Index = 0\nValue = green; Index = 0\n\n"
                                     "red:T green:T blue:F purple:U null:U "},
        {Set("colour", "isIn", R"(<Array n="3" type="string">red blue</Array>)"), "colour", &colours,
         "code 12: Number of Elements doesn't match with array size!"},
        {Set("colour", "isIn", R"(<Array n="1" type="date">red</Array>)"), "colour", &colours, "code 11: date Invalid Operator!"},
        {Set("colour", "isIn", R"(<Array n="1" type="string">purple</Array>)"), "colour", &colours, "code 3: In valid split value!"},
        {Set("colour", "isNotIn", R"(<Array n="1" type="string">purple</Array>)"), "colour", &colours,
         "code 3: Invalid category value: purple"},
        {Set("colour", "isOut", R"(<Array n="1" type="string">red</Array>)"), "colour", &colours, "code 9: isOut Invalid Operator!"},
        {Set("colour", "isIn", ""), "colour", &colours, "code 9: Array Node is required!!!"},
        {Set("colour", "isIn", R"(<Array n="1" type="string"/>)"), "colour", &colours, "code 4: Array Node is required!!!"},
        {Set("colour", "isIn", R"(<Array n="1" type="string">  </Array>)"), "colour", &colours, "code 4: No Elements found in array!"},
        {Set("code", "isIn", R"(<Array n="1" type="int">1.5</Array>)"), "code", &codes, "code 3: Invalid integer string -- 1.5"},
        {Set("x", "isIn", R"(<Array n="1" type="real">1</Array>)"), "x", &xs, "null"},
        {Set("nope", "isIn", R"(<Array n="1" type="real">1</Array>)"), "nope", &xs, "code 8: Variable nope not in the dictionary!"},
        {R"(<CompoundPredicate booleanOperator="and">)" + Simple("colour", "equal", "red") + "<!-- note --><True/></CompoundPredicate>",
         "colour", &colours, "red:T green:F blue:F purple:U null:U "},
        {R"(<CompoundPredicate booleanOperator="surrogate">)" + Simple("colour", "equal", "red") +
             R"(<CompoundPredicate booleanOperator="or">)" + Simple("colour", "equal", "blue") + "</CompoundPredicate><False/></CompoundPredicate>",
         "colour", &colours, "red:T green:F blue:F purple:F null:F "},
        {R"(<CompoundPredicate booleanOperator="AND"><True/></CompoundPredicate>)", "colour", &colours,
         "code 11: AND: Invalid Boolean Operator for the Compound Predicate"},
        // A failure deep inside leaves nothing behind (the sanitizers watch the children built).
        {R"(<CompoundPredicate booleanOperator="or">)" + Simple("colour", "equal", "red") + "<True/>" +
             R"(<CompoundPredicate booleanOperator="and">)" + Simple("x", "lessThan", "2") + Simple("nope", "equal", "1") +
             "</CompoundPredicate></CompoundPredicate>",
         "colour", &colours, "code 8: nope: Invalid Split Variable!"},
    };
    // A surrogate takes the first child that is not unknown: purple is U for red, U for the inner
    // or, and F for the closing False, so F results. Under and, U with True stays U, which is why
    // purple stays unknown there. The fragment is printed on failure because the cases carry no
    // name.
    for (const Case& c : cases) EXPECT_EQ(reading.Outcome(c.fragment, c.field, *c.values), c.outcome) << c.fragment;
}

TEST(ScoringPMMLParser, ArrayElements) {
    // The elements do not depend on the dictionary; this object is used for its parser and its
    // Parse method.
    PredicateReading reading;
    struct Case {
        std::string array;
        std::string elements;
    };
    // The count n is a lower limit on what is there, and a cut: for three elements, n=3 gives all,
    // n=4 throws code 12 and n=2 gives the first two. Quotes keep "b c" together and are removed,
    // while quotes escaped by a backslash stay as written. A line break is dropped without
    // separating, so one and two join into onetwo. Numeric types are checked but the text is kept,
    // so -2e3 is not rewritten.
    const std::vector<Case> cases = {
        {R"(<Array n="3" type="string">a "b c" d</Array>)", "a|b c|d"},
        {R"(<Array n="4" type="string">a "b c" d</Array>)", "code 12"},
        {R"(<Array n="2" type="string">a "b c" d</Array>)", "a|b c"},
        {R"(<Array type="string">"say \"hi\"" x</Array>)", R"(say \"hi\"|x)"},
        {"<Array type=\"string\">one\ntwo three</Array>", "onetwo|three"},
        {R"(<Array type="real">1.5 -2e3</Array>)", "1.5|-2e3"},
        {R"(<Array type="real">1.5 x</Array>)", "code 3"},
        {R"(<Array n="x" type="string">a</Array>)", "code 3"},
    };
    for (const Case& c : cases) {
        std::string outcome;
        try {
            XERCES_CPP_NAMESPACE::DOMElement* array = reading.Parse(c.array);
            // The type is a string inside the parsed document and is handed on as it is, so it is
            // valid only as long as that document.
            const XMLCh* type = ScoringBaseParser::GetAttribute(array, "type");
            std::vector<std::string> elements;
            elements = reading.dictionary.parser.GetArrayElements(array, type);
            // The bar, unlike a blank or comma, keeps an element with a blank inside distinct from
            // two elements.
            for (const std::string& e : elements) outcome += (outcome.empty() ? "" : "|") + e;
        } catch (const ScoringException& e) {
            // Only the code is compared here, not the message text.
            outcome = "code " + std::to_string(e.GetErrorCode());
        }
        EXPECT_EQ(outcome, c.elements) << c.array;
    }
}

TEST(ScoringPMMLParser, ValueChecks) {
    Reading reading;
    ASSERT_NE(reading.Read(kPredicateFields).rfind("code ", 0), 0u);
    // The pointers refer to variables owned by the list, so the Reading has to outlive them.
    const IAkVariable* colour = reading.list.GetVariable("colour");
    const IAkVariable* code = reading.list.GetVariable("code");
    const IAkVariable* x = reading.list.GetVariable("x");
    // Without a variable, any value counts as missing, even a plain number.
    EXPECT_TRUE(ScoringPMMLParser::IsMissingValue(nullptr, Value(1.0)));
    EXPECT_TRUE(ScoringPMMLParser::IsMissingValue(x, Value()));
    EXPECT_TRUE(ScoringPMMLParser::IsMissingValue(x, Value(99.0)));
    EXPECT_TRUE(ScoringPMMLParser::IsMissingValue(x, Value("text")));  // its real form is missing
    EXPECT_FALSE(ScoringPMMLParser::IsMissingValue(x, Value(1.0)));
    EXPECT_FALSE(ScoringPMMLParser::IsMissingValue(colour, Value("red")));
    EXPECT_FALSE(ScoringPMMLParser::IsMissingValue(colour, Value("-1.7976931348623157e308")));  // never by its real form
    // Follows from the check above: the text has no real form, so it is missing for x, and a
    // missing value is not valid.
    EXPECT_FALSE(ScoringPMMLParser::IsValidValue(x, Value("text")));
    EXPECT_TRUE(ScoringPMMLParser::IsValidValue(x, Value(1.0)));
    EXPECT_TRUE(ScoringPMMLParser::IsValidValue(colour, Value("green")));
    // A text that is not missing still has to be one of the listed categories to be valid.
    EXPECT_FALSE(ScoringPMMLParser::IsValidValue(colour, Value("purple")));
    EXPECT_TRUE(ScoringPMMLParser::IsValidValue(code, Value(3)));
    // For a numeric category the text is compared as a number, so "3.0" matches the category 3
    // although the two texts differ.
    EXPECT_TRUE(ScoringPMMLParser::IsValidValue(code, std::string("3.0")));
    // The overload taking a string looks for a category. A continuous field has none, so "3" is
    // refused here while a numeric Value is accepted for the same field.
    EXPECT_FALSE(ScoringPMMLParser::IsValidValue(x, std::string("3")));
    // A text that reads as a listed number is a valid category of a numeric field, but a number is
    // not a valid category of a text field, as the next line shows.
    EXPECT_TRUE(ScoringPMMLParser::IsValidCatValue(code, Value("2")));
    EXPECT_FALSE(ScoringPMMLParser::IsValidCatValue(colour, Value(2.0)));
    EXPECT_FALSE(ScoringPMMLParser::IsFlagVariable(code));
    EXPECT_FALSE(ScoringPMMLParser::IsFlagVariable(x));
    EXPECT_TRUE(ScoringPMMLParser::GetValues(x).empty());
    // No field has a target role after reading this dictionary, so the roles set below are the
    // only ones found.
    EXPECT_TRUE(ScoringPMMLParser::GetTargetVars(reading.list).empty());
    // Index 1 is size and index 0 is colour. The roles are given in the reverse of list order on
    // purpose of the check that follows: the targets come back as size, colour, which is the order
    // in which the roles were set.
    reading.list.SetVariableRole(1, IAkVariable::TargetResponseRole);
    reading.list.SetVariableRole(0, IAkVariable::TargetResponseRole);
    const std::vector<const IAkVariable*> targets = ScoringPMMLParser::GetTargetVars(reading.list);
    // The two accesses below need both entries, so a shorter result must end the test first.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0]->GetVariableName(), "size");
    EXPECT_EQ(targets[1]->GetVariableName(), "colour");
}

TEST(ScoringPMMLParser, CutPointsOfADiscretizedField) {
    PredicateReading reading;
    // The first derived field discretizes another field and has to be passed over. The search goes
    // by the field named in Discretize, here age, and not by the derived field's own name, binned.
    XERCES_CPP_NAMESPACE::DOMElement* dictionary = reading.Parse(
        R"(<TransformationDictionary><DerivedField name="other"><Discretize field="y"/></DerivedField>)"
        R"(<DerivedField name="binned"><Discretize field="age"><DiscretizeBin binValue="young"><Interval leftMargin="18" rightMargin="30"/></DiscretizeBin>)"
        R"(<DiscretizeBin binValue="old"><Interval leftMargin="30"/></DiscretizeBin></Discretize></DerivedField></TransformationDictionary>)");
    // Both vectors start with leftover content to show that the call replaces what is in them and
    // does not append.
    std::vector<double> cuts{7.0};
    std::vector<std::string> bins{"stale"};
    ASSERT_TRUE(reading.dictionary.parser.SetBinsFrTransDict(dictionary, "age", cuts, bins));
    // Two bins give three cut points: the left margin of each bin, 18 and 30, and then the right
    // margin of the last one. That margin is absent, so the range is open above and the largest
    // double closes the list.
    EXPECT_EQ(cuts, (std::vector<double>{18.0, 30.0, DBL_MAX}));
    EXPECT_EQ(bins, (std::vector<std::string>{"young", "old"}));
    // For a field that is not discretized the answer is false, and both vectors are emptied,
    // although they still held the cuts and bins of age from the call before.
    EXPECT_FALSE(reading.dictionary.parser.SetBinsFrTransDict(dictionary, "weight", cuts, bins));
    EXPECT_TRUE(cuts.empty() && bins.empty());
}

}  // namespace scoring_pmml_parser_test
