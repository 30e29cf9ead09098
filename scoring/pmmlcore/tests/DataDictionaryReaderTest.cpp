// The translator base's data dictionary reader: small DataDictionary documents read into fields
// (compared as one-line dumps) or refused with their exact message chains, and a dictionary
// written by statbase's PMML writer read back.
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreEncoder.h"
#include "pmmlcore/ScoreMissingValueSet.h"
#include "pmmlcore/ScoreValue.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoreValueRange.h"
#include "pmmlcore/VlmException.h"

#include "statbase/pmml/AkPMMLExporter.h"
#include "statbase/variables/AkCatVar.h"
#include "statbase/variables/AkVarList.h"
#include "statbase/xml/ExportFormat.h"
#include "statbase/xml/XMLElement.h"

#include "ParsedDocument.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace data_dictionary_reader_test {

using namespace AkVelmoraScore_820;

// Quotes mark a text value, so in a dump '1' is the text and 1 the number. A null pointer prints
// as null rather than being followed.
std::string ValueText(const ScoreValue* value) {
    if (value == nullptr) return "null";
    if (value->GetType() == ScoreValue::STRING) return "'" + value->GetString() + "'";
    // A fresh stream prints six significant digits and drops trailing zeros: 1.0 comes out as 1
    // and 98.5 as 98.5, while 1234567 would come out as 1.23457e+06. An infinite end of a range
    // prints as inf or -inf.
    std::ostringstream out;
    out << value->GetDouble();
    return out.str();
}

// One line per field: name, label, level (C/O/N), storage (0 numeric, 1 string, 4 date-time),
// numeric and date-time types, flags and format, then categories, missing ranges and the
// encoder's categories.
std::string Dump(const ScoreDictVar& var) {
    // The level indexes the literal "CON", so it must be 0, 1 or 2: 0 gives C, 1 gives O, 2 gives
    // N. A level added beyond these needs a letter here first, or the index runs off the text.
    std::ostringstream out;
    out << var.GetName() << "|" << var.GetLabel() << "|" << "CON"[var.GetMLevel()] << var.GetVarType()
        << " ndt" << var.GetNumericDataType() << " dt" << var.GetDateTimeType();
    // From here on a part is printed only when it departs from the plain case, so a bare
    // continuous field stays as short as "a|a|C0 ndt0 dt0 noCats". A new part should follow the
    // same habit, or the expected lines of both tables change.
    if (var.GetNoSpaceTrim()) out << " keep";
    // Only string fields take the empty-text option.
    if (var.GetVarType() == ScoreDictVar::STRING_VAR && !var.GetEmptyStringOK()) out << " noEmpty";
    if (!var.GetXMeasure().empty()) out << " measure=" << var.GetXMeasure();
    if (var.IsFlagVariable()) out << " flag=" << var.GetFalgTypeTrueValue();
    // -1 counts as not set, for width and for decimals alike. A width of 0 therefore shows as w0
    // and decimals of -2 as d-2, but a stored -1 would leave no trace in the dump.
    if (var.GetWidth() != -1) out << " w" << var.GetWidth();
    if (var.GetDecimal() != -1) out << " d" << var.GetDecimal();
    if (!var.IsUsageTypeEnable()) out << " unused";
    if (var.IsEmptyCateValues()) out << " noCats";
    // A null set prints nothing and a set without entries would print cats{}, so the two stay
    // distinct. Labels keep the order of the set, which makes the order of categories part of what
    // the tests compare.
    if (const ScoreValueLabelSet* labels = var.GetValueLabels()) {
        out << " cats{";
        for (const ScoreValueLabel* l : labels->GetAllValueLabels()) out << ValueText(l->GetValue()) << "=" << l->GetLabel() << ";";
        out << "}";
    }
    if (const ScoreMissingValueSet* missing = var.GetMissingValues()) {
        out << " miss{";
        // The bracket tells whether the end itself is missing: [1,5) takes in 1 but not 5. A
        // single missing value is a range with equal ends, so 99 prints as [99,99].
        for (const ScoreValueRange* r : missing->GetMissingValues()) {
            out << (r->GetLowEnd() ? "[" : "(") << ValueText(r->GetMin()) << "," << ValueText(r->GetMax())
                << (r->GetHighEnd() ? "]" : ")");
        }
        out << "}";
    }
    // Decoding the codes from 0 upwards pins which code each category got: enc3{b;a;} says that b
    // has code 0 and a code 1, the order in the document and not the alphabet.
    if (const ScoreEncoder* encoder = var.GetEncoder()) {
        out << " enc" << encoder->GetEncoderType() << "{";
        for (int i = 0; i < encoder->GetNumberOfCategories(); ++i) out << encoder->Decode(i) << ";";
        out << "}";
    }
    return out.str();
}

// Result of one reading. At most one of the two parts is filled by a refusal: fields are dumped
// after the parse has returned, so a refused document leaves them empty, and an accepted one
// leaves the error empty.
struct Outcome {
    std::vector<std::string> fields; // dumps in dictionary order
    std::string error;               // the message chain when refused
};

// Parses the text, runs the reader on the root element and turns the result into plain strings, so
// that nothing in the outcome points into the document, the translator or the dictionary, which
// end with this call.
Outcome Read(const std::string& xml, bool withEncoders = false) {
    // The document must be declared before the translator. Locals are destroyed in reverse order,
    // so the translator goes first, while the parser platform its transcoder belongs to still
    // exists.
    ParsedDocument doc(xml);
    PMMLTranslator translator("UTF-8");
    Outcome outcome;
    try {
        // The caller owns the returned dictionary; the unique_ptr frees it at the end of the try
        // block, before the translator goes.
        std::unique_ptr<ScoreDictionary> dict(translator.ParseDictionary(doc.Root(), withEncoders));
        for (const std::string& name : dict->GetVarNames()) outcome.fields.push_back(Dump(*dict->GetVar(name)));
    } catch (const VlmException& e) {
        // Other kinds of exception are not caught here, so they fail the running test instead of
        // passing as a refusal.
        outcome.error = e.GetErrorMessage();
    }
    return outcome;
}

// Last link of a message chain. The innermost message stands first and each enclosing step adds
// its own sentence behind it, with no blank between them.
const std::string kInDD = "Error occurred in process 'DataDictionary'.";
// Context of a failure inside a named field: the field's link, then the dictionary's. InField("a")
// gives "Error occurred in process 'a'.Error occurred in process 'DataDictionary'."
std::string InField(const std::string& name) { return "Error occurred in process '" + name + "'." + kInDD; }

// The attributes are pasted straight after the element name, so a non-empty text must begin with a
// blank, as in " numberOfFields=\"2\"".
std::string DD(const std::string& body, const std::string& attrs = "") {
    return "<DataDictionary" + attrs + ">" + body + "</DataDictionary>";
}

// Accepted documents. With no storage declared, the first valid value settles it for the whole
// field: x before 1 gives N1 with both kept as text, and 2 before 1.5 gives O0 with both as
// numbers. The later value is then read in that storage, which is why the same pair in the other
// order, 1 before x, stands among the refused documents.
TEST(DataDictionaryReader, DocumentsReadIntoFields) {
    // One document with the dumps it must give, in dictionary order. The encoder switch is last
    // and defaults to false, so a case that doesn't need encoders leaves it out.
    struct Case {
        const char* what;
        std::string xml;
        std::vector<std::string> fields;
        bool encoders = false;
    };
    const std::string usage = "<Extension><UsageType value=\"disable\"/></Extension>";
    // Two uses of an interval look alike but mean the opposite. As a direct child of the field it
    // gives the valid span, and what lies outside is missing: 10 to 20 with openOpen excludes both
    // margins, so they are missing too, hence [-inf,10][20,inf]. Inside the X-DataField extension
    // it is the missing span itself, hence [1,5). An invalid range with just an upper end reaches
    // down to -inf. Missing and invalid values share one set, with the invalid range behind the
    // single values even when its extensions come earlier in the document.
    const Case cases[] = {
        {"only extensions", DD("<Extension name=\"a\" value=\"b\"/>"), {}},
        {"zero declared", DD("<Extension/>", " numberOfFields=\"0\""), {}},
        {"names differing in case",
         DD("<DataField name=\"a\" optype=\"continuous\"/><DataField name=\"A\" displayName=\"Big\" "
            "optype=\"continuous\" dataType=\"double\"/>",
            " numberOfFields=\"2\""),
         {"a|a|C0 ndt0 dt0 noCats", "A|Big|C0 ndt2 dt0 noCats"}},
        {"first valid value a letter: string",
         DD("<DataField name=\"c\" optype=\"categorical\"><Value value=\"x\" displayValue=\"Ex\"/>"
            "<Value value=\"1\"/></DataField>"),
         {"c|c|N1 ndt0 dt0 cats{'x'=Ex;'1'=1;}"}},
        {"first valid value a number: numeric",
         DD("<DataField name=\"c\" optype=\"ordinal\"><Value value=\"2\"/><Value value=\"1.5\"/></DataField>"),
         {"c|c|O0 ndt0 dt0 cats{2=2;1.5=1.5;}"}},
        {"undeclared empty value: string category",
         DD("<DataField name=\"c\" optype=\"categorical\"><Value value=\"\"/></DataField>"),
         {"c|c|N1 ndt0 dt0 cats{''=;}"}},
        {"continuous values without property are ignored",
         DD("<DataField name=\"y\" optype=\"continuous\"><Value value=\"1\"/><Value value=\"2\" "
            "property=\"other\"/></DataField>"),
         {"y|y|C0 ndt0 dt0 noCats"}},
        {"storage attribute beats the extension",
         DD("<DataField name=\"s\" optype=\"categorical\" x-storageType=\"numeric\">"
            "<Extension name=\"x-storageType\" value=\"string\"/><Value value=\"1\"/></DataField>"),
         {"s|s|N0 ndt0 dt0 cats{1=1;}"}},
        {"first storage extension wins, at any depth",
         DD("<DataField name=\"s\" optype=\"categorical\"><Extension><Extension name=\"x-storageType\" "
            "value=\"string\"/></Extension><Extension name=\"x-storageType\" value=\"numeric\"/>"
            "<Value value=\"1\"/></DataField>"),
         {"s|s|N1 ndt0 dt0 cats{'1'=1;}"}},
        {"storage text date is no date-time type",
         DD("<DataField name=\"d\" optype=\"continuous\" x-storageType=\"date\"/>"), {"d|d|C0 ndt0 dt0 noCats"}},
        {"date-time field with a missing value in days",
         DD("<DataField name=\"d\" optype=\"continuous\" dataType=\"dateDaysSince[1970]\">"
            "<Value value=\"100\" property=\"missing\"/></DataField>"),
         {"d|d|C4 ndt0 dt6 noCats miss{[100,100]}"}},
        {"trailing blanks kept",
         DD("<DataField name=\"t\" optype=\"categorical\" dataType=\"string\"><Extension name=\"noSpaceTrim\" "
            "value=\"true\"/><Value value=\"a\"/><Value value=\"a \"/></DataField>"),
         {"t|t|N1 ndt0 dt0 keep cats{'a'=a;'a '=a ;}"}},
        {"flag with true value, width and decimals",
         DD("<DataField name=\"f\" optype=\"categorical\" dataType=\"integer\"><Extension name=\"measure\" "
            "value=\"flag\"/><Extension name=\"flagTypeTrueValue\" value=\"1\"/><Extension name=\"width\" "
            "value=\"4\"/><Extension name=\"decimals\" value=\"0\"/><Extension name=\"format\" value=\"5\"/>"
            "<Value value=\"0\"/><Value value=\"1\"/></DataField>"),
         {"f|f|N0 ndt1 dt0 measure=flag flag=1 w4 d0 cats{0=0;1=1;}"}},
        {"categorical width 0 and negative decimals are not stored, continuous ones are",
         DD("<DataField name=\"a\" optype=\"categorical\"><Extension name=\"stringLength\" value=\"0\"/>"
            "<Extension name=\"decimals\" value=\"-2\"/></DataField><DataField name=\"b\" "
            "optype=\"continuous\"><Extension name=\"stringLength\" value=\"0\"/><Extension name=\"decimals\" "
            "value=\"-2\"/></DataField>"),
         {"a|a|N0 ndt0 dt0 noCats", "b|b|C0 ndt0 dt0 w0 d-2 noCats"}},
        {"format extensions are read from direct children only",
         DD("<DataField name=\"a\" optype=\"continuous\"><Extension><Extension name=\"width\" value=\"7\"/>"
            "</Extension></DataField>"),
         {"a|a|C0 ndt0 dt0 noCats"}},
        {"usage switched off", DD("<DataField name=\"u\" optype=\"continuous\">" + usage + "</DataField>"),
         {"u|u|C0 ndt0 dt0 unused noCats"}},
        {"categorical missing values and invalid range",
         DD("<DataField name=\"m\" optype=\"ordinal\" dataType=\"double\"><Value value=\"9\" property=\"missing\"/>"
            "<Extension name=\"invalidRangeLower\" value=\"98\"/><Extension name=\"invalidRangeUpper\" "
            "value=\"99\"/><Value value=\"1\" property=\"valid\"/><Value value=\"8\" property=\"invalid\"/>"
            "</DataField>"),
         {"m|m|O0 ndt2 dt0 cats{1=1;} miss{[9,9][8,8][98,99]}"}},
        {"a category inside the missing interval is accepted",
         DD("<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"><Interval leftMargin=\"10\" "
            "rightMargin=\"20\" closure=\"openOpen\"/><Value value=\"5\" property=\"valid\"/></DataField>"),
         {"y|y|C0 ndt2 dt0 cats{5=5;} miss{[-inf,10][20,inf]}"}},
        {"a category inside the invalid range is accepted",
         DD("<DataField name=\"m\" optype=\"categorical\"><Value value=\"98.5\"/><Extension "
            "name=\"invalidRangeUpper\" value=\"99\"/></DataField>"),
         {"m|m|N0 ndt0 dt0 cats{98.5=98.5;} miss{[-inf,99]}"}},
        {"tree interval extension",
         DD("<DataField name=\"y\" optype=\"continuous\"><Extension name=\"any\"><X-DataField><Interval "
            "leftMargin=\"1\" rightMargin=\"5\" closure=\"closedOpen\"/></X-DataField></Extension></DataField>"),
         {"y|y|C0 ndt0 dt0 noCats miss{[1,5)}"}},
        {"continuous string categories are not compared",
         DD("<DataField name=\"y\" optype=\"continuous\"><Value value=\"a\" property=\"valid\"/>"
            "<Value value=\"a\" property=\"valid\"/></DataField>"),
         {"y|y|C1 ndt0 dt0 cats{'a'=a;'a'=a;}"}},
        // A field that became a string field from its first value gets one too.
        {"encoders for string categorical fields only",
         DD("<DataField name=\"s\" optype=\"categorical\" dataType=\"string\"><Value value=\"b\"/><Value "
            "value=\"a\"/></DataField><DataField name=\"n\" optype=\"categorical\"><Value value=\"2\"/>"
            "</DataField><DataField name=\"u\" optype=\"categorical\"><Value value=\"z\"/></DataField>"),
         {"s|s|N1 ndt0 dt0 cats{'b'=b;'a'=a;} enc3{b;a;}", "n|n|N0 ndt0 dt0 cats{2=2;}",
          "u|u|N1 ndt0 dt0 cats{'z'=z;} enc3{z;}"},
         true},
    };
    for (const Case& c : cases) {
        const Outcome got = Read(c.xml, c.encoders);
        // Comparing the error first puts the reader's own message in the report when a document is
        // refused; the field comparison below would show no more than an empty list.
        EXPECT_EQ(got.error, "") << c.what;
        EXPECT_EQ(got.fields, c.fields) << c.what;
    }
}

// Refused documents, compared with the full chain, so a change of wording, punctuation or context
// in the reader shows up here. The context depends on how far the reader got: a missing or empty
// name gives the dictionary's link alone, while a missing optype already carries the field's link,
// because the name was read by then.
TEST(DataDictionaryReader, RefusedDocumentsGiveTheirMessageChains) {
    struct Case {
        std::string xml;
        std::string error;
    };
    // Both openings stop before the closing bracket, so a case can add attributes first. It then
    // either continues with > and children up to </DataField>, or ends a childless field with />.
    const std::string cat = "<DataField name=\"c\" optype=\"categorical\"";
    const std::string cont = "<DataField name=\"y\" optype=\"continuous\"";
    // Equality differs between the checks. A valid Yes and a missing yes conflict, so that check
    // ignores case. Among categories, "a" and "a " are duplicates here, yet are two categories
    // when noSpaceTrim is set, as in the accepted documents. Numbers compare by value: of 3, 9,
    // -2, 7, 9.000, -2.0 both 9 and -2 come twice, and the message names 9, the earlier one, in
    // its short form. The declared number of fields is compared with the DataField elements alone,
    // so one Extension with numberOfFields 1 reports 0.
    const Case cases[] = {
        {DD("<Extension/>", " numberOfFields=\"1\""),
         "The value: '1' of attribute 'numberOfFields' does not match the number: '0' of 'DataField' in "
         "'DataDictionary'." + kInDD},
        {DD("", " numberOfFields=\"\""), "The 'numberOfFields' of element 'DataDictionary' is null." + kInDD},
        {DD("", " numberOfFields=\"two\""), "The value: 'two' is invalid of type: 'integer'." + kInDD},
        {DD("<Foo/>"), "Invalid node 'Foo', expect 'DataField, Extension' in 'DataDictionary'." + kInDD},
        {DD("<DataField name=\"a\" optype=\"continuous\"/><DataField name=\"a\" optype=\"continuous\"/>"),
         "Duplicate definition of variable 'a', already in 'DataDictionary'." + InField("a")},
        {DD("<DataField name=\"\" optype=\"continuous\"/>"), "The 'name' of element 'DataField' is null." + kInDD},
        {DD("<DataField optype=\"continuous\"/>"), "Missing the attribute 'name' of 'DataField'." + kInDD},
        {DD("<DataField name=\"c\"/>"), "Missing the attribute 'optype' of 'DataField'." + InField("c")},
        {DD("<DataField name=\"c\" optype=\"\"/>"), "The 'optype' of element 'DataField' is null." + InField("c")},
        {DD("<DataField name=\"c\" optype=\"nominal\"/>"), "Invalid value 'nominal' of attribute 'optype'." + InField("c")},
        {DD(cat + "><Value value=\"1\"/><Value value=\"x\"/></DataField>"),
         "The value: 'x' is invalid of type: 'double'." + InField("c")},
        {DD(cat + " dataType=\"integer\"><Value value=\"\"/></DataField>"),
         "Invalid value: '' of attribute 'value' in 'Value'." + InField("c")},
        {DD(cont + " dataType=\"double\"><Value value=\"\" property=\"valid\"/></DataField>"),
         "The 'value' of element 'Value' is null." + InField("y")},
        {DD(cat + "><Value value=\"\" property=\"missing\"/></DataField>"),
         "Invalid value: '' of attribute 'value' in 'Value'." + InField("c")},
        {DD(cat + "><Value property=\"bogus\"/></DataField>"), "Missing the attribute 'value' of 'Value'." + InField("c")},
        {DD(cat + "><Value value=\"1\" property=\"bogus\"/></DataField>"),
         "Invalid value: 'bogus' of attribute 'property' in 'Value'." + InField("c")},
        {DD(cat + "><Interval/></DataField>"), "The value: 'Interval' is invalid, expect: 'Extension, Value'." + InField("c")},
        {DD(cat + " dataType=\"string\"><Value value=\"Yes\"/><Value value=\"yes\" property=\"missing\"/></DataField>"),
         "Conflict definition, the value 'Yes' is defined in both valid and invalid." + InField("c")},
        {DD(cont + "><Value value=\"5\" property=\"valid\"/><Value value=\"5\" property=\"missing\"/></DataField>"),
         "The value: '5' in variable 'y' is defined as missing or both valid and invalid." + InField("y")},
        {DD(cont + " dataType=\"string\"/>"),
         "Conflict setting between the value 'continuous' of attribute 'optype' and the value 'string' of "
         "attribute 'dataType'." + InField("y")},
        {DD(cont + " x-storageType=\"string\" dataType=\"double\"/>"),
         "Conflict setting between the value 'continuous' of attribute 'optype' and the value 'string' of "
         "attribute 'dataType'." + InField("y")},
        {DD(cont + "><Extension name=\"x-measure\" value=\"flag\"/></DataField>"),
         "The type 'flag' is only supported by 'categorical'." + InField("y")},
        {DD(cat + "><Extension name=\"x-measure\" value=\"flag\"/><Value value=\"1\"/><Value value=\"2\"/>"
                  "<Value value=\"3\"/></DataField>"),
         "More than two 'categorical' defined when 'flag' is set." + InField("c")},
        {DD(cat + "><Extension name=\"invalidRangeLower\" value=\"1\"/><Extension name=\"invalidRangeLower\" "
                  "value=\"2\"/></DataField>"),
         "More than one 'invalidRangeLower, invalidRangeUpper' defined in 'Value'." + InField("c")},
        {DD(cont + "><Interval leftMargin=\"1\"/><Interval leftMargin=\"2\"/></DataField>"),
         "More than one 'Interval' defined in 'DataField'." + InField("y")},
        {DD(cat + " dataType=\"string\"><Value value=\"a\"/><Value value=\"a \"/></DataField>"),
         "Duplicate definition of 'value': 'a', already in 'DataDictionary'." + InField("c")},
        {DD(cat + " dataType=\"double\"><Value value=\"1\"/><Value value=\"1.0\"/></DataField>"),
         "Duplicate definition of 'value': '1', already in 'DataDictionary'." + InField("c")},
        // The first category that a later one equals is named, wherever the pair stands; an
        // empty text and a text of blanks differ.
        {DD(cat + " dataType=\"string\"><Value value=\"x\"/><Value value=\"\"/><Value value=\"b\"/>"
                  "<Value value=\"  \"/><Value value=\"z\"/><Value value=\"b  \"/></DataField>"),
         "Duplicate definition of 'value': 'b', already in 'DataDictionary'." + InField("c")},
        {DD(cat + " dataType=\"double\"><Value value=\"3\"/><Value value=\"9\"/><Value value=\"-2\"/>"
                  "<Value value=\"7\"/><Value value=\"9.000\"/><Value value=\"-2.0\"/></DataField>"),
         "Duplicate definition of 'value': '9', already in 'DataDictionary'." + InField("c")},
        {DD(cat + " dataType=\"double\"><Value value=\"-1.7976931348623157e308\" displayValue=\"sysmis\"/></DataField>"),
         "The value: 'sysmis' in variable 'c' is defined as missing or both valid and invalid." + InField("c")},
        {DD(cat + "><Extension name=\"width\" value=\"4.5\"/></DataField>"),
         "The value: '4.5' is invalid of type: 'integer'." + InField("c")},
        {DD(cont + "><Extension name=\"invalidRangeUpper\" value=\"high\"/></DataField>"),
         "The value: 'high' is invalid of type: 'double'." + InField("y")},
        {DD(cont + "><Extension name=\"t\"><X-DataField/></Extension></DataField>"),
         "No child element in Node 'X-DataField'." + InField("y")},
        {DD(cont + "/><DataField name=\"z\" optype=\"continuous\"/>", " numberOfFields=\"3\""),
         "The value: '3' of attribute 'numberOfFields' does not match the number: '2' of 'DataField' in "
         "'DataDictionary'." + kInDD},
    };
    for (const Case& c : cases) {
        const Outcome got = Read(c.xml);
        // The document itself labels a failure, since these cases have no description.
        EXPECT_EQ(got.error, c.error) << c.xml;
        EXPECT_TRUE(got.fields.empty()) << c.xml;
    }
}

// Two failures that happen before the reader has entered the dictionary, so their messages lack
// the closing link that the refused documents above carry.
TEST(DataDictionaryReader, FailuresBeforeTheDictionaryCarryNoContext) {
    // The translator's transcoder belongs to the parser platform: the document (and with it the
    // platform) outlives the translators.
    ParsedDocument doc(DD(""));
    PMMLTranslator translator("UTF-8");
    try {
        // The delete matters only if the call returns instead of throwing: the dictionary is then
        // freed before FAIL reports it and leaves the test.
        delete translator.ParseDictionary(nullptr, false);
        FAIL() << "no exception";
    } catch (const VlmException& e) {
        // The two blanks before "in" belong to the expected text.
        EXPECT_EQ(e.GetErrorMessage(), "Missing node of 'DataDictionary' element  in 'PMML'.");
    }
    // The transcoder is made from the output encoding on the first call.
    PMMLTranslator unknown("no-such-encoding");
    try {
        delete unknown.ParseDictionary(doc.Root(), false);
        FAIL() << "no exception";
    } catch (const VlmException& e) {
        // One message in the list means that no context was added on the way out. The check goes
        // by the id, so the wording of this message is free to change.
        EXPECT_EQ(e.GetMessages().size(), 1u) << e.GetErrorMessage();
        EXPECT_EQ(e.GetMessages().front().messageId, 260303);
    }
    // The call without a node left no transcoder behind, so the node is checked before the
    // transcoder is made. The same translator then reads a real document, which shows that a
    // refusal doesn't spoil it.
    EXPECT_EQ(translator.GetTranscoder(), nullptr);
    // A dictionary without fields and without a declared number is valid and gives an empty
    // result, not a null one.
    std::unique_ptr<ScoreDictionary> empty(translator.ParseDictionary(doc.Root(), false));
    EXPECT_EQ(empty->Size(), 0);
    EXPECT_NE(translator.GetTranscoder(), nullptr);
}

namespace ax = AkXML_820;

// A variable list of every kind the writer puts in a dictionary: a continuous field with an
// invalid range and discrete missing values (one NaN, which the writer leaves out), a string
// field with labels, a missing value and a category ending in a blank, an integer flag, an
// unused field (left out), an ordinal field and a weight.
ax::AkVarList WriterFixture() {
    ax::AkVarList list;
    // The Add calls return the position of the new variable, and that position leads to both the
    // variable and its encoder.
    const int age = list.AddContVar("age", "Age in years", ax::IAkVariable::InputRole);
    ax::IAkEncoder* e = list.GetEncoderAt(age);
    // The order of these calls shows in the result: 99 before 98, then the interval, read back as
    // [99,99][98,98][-9,-1]. The NaN between them must leave no gap or entry.
    e->AddDiscreteUserMissing(99.0, "refused");
    e->AddDiscreteUserMissing(std::numeric_limits<double>::quiet_NaN(), "not a number");
    e->AddDiscreteUserMissing(98.0, "");
    e->SetMissingInterval(-9.0, -1.0);
    // Values and labels pair up by position. The empty second label comes back as the value
    // itself, 'green '=green with its blank, and the & in the third must survive being written as
    // XML and parsed again.
    const int colour = list.AddCatVar("colour", "Colour", std::vector<std::string>{"red", "green ", "blue"},
                                      std::vector<std::string>{"Red", "", "Blue & co"}, ax::IAkVariable::InputRole);
    list.GetVarAt(colour)->SetVariableStorage(ax::IAkVariable::StringStorage);
    list.GetEncoderAt(colour)->AddDiscreteUserMissing("n/a", "Not asked");
    const int smoker = list.AddCatVar("smoker", "", std::vector<double>{0, 1}, std::vector<std::string>{"no", "yes"},
                                      ax::IAkVariable::TargetRole);
    // The flag setter is reached through AkCatVar, hence the cast. It can't give null here because
    // the variable was just added as a categorical one; for a continuous variable it would.
    dynamic_cast<ax::AkCatVar*>(list.GetVarAt(smoker))->SetBinaryFlag(true, 1);
    // Integer storage is what reads back as ndt1. The age field, whose storage is left alone,
    // reads back as ndt2.
    list.GetVarAt(smoker)->SetVariableStorage(ax::IAkVariable::IntegerStorage);
    list.AddCatVar("note", "", std::vector<std::string>{"x"}, ax::IAkVariable::UnusedRole);
    const int grade = list.AddCatVar("grade", "", std::vector<double>{1, 2, 3}, ax::IAkVariable::InputRole);
    // This flag alone moves the field from level N to O in the dump; it was added by the same call
    // as the nominal ones.
    dynamic_cast<ax::AkCatVar*>(list.GetVarAt(grade))->SetOrdinalFlag(true);
    list.GetVarAt(grade)->SetVariableStorage(ax::IAkVariable::IntegerStorage);
    // The weight has no categories and comes back as an ordinary continuous field behind the
    // others.
    list.SetWeightVar("freq", "Frequency", ax::IAkVariable::RoundWeight);
    return list;
}

// Round trip through text: the fixture is exported to an element, the element written to a string,
// and the string parsed by the reader under test. A change on either side that the other doesn't
// follow fails here.
TEST(DataDictionaryReader, ReadsBackWhatTheStatbaseWriterWrote) {
    AkCommon_820::AkPMMLExporter exporter(nullptr);
    ax::XMLElement* written = nullptr;
    // The exporter hands the element back through the reference argument. ASSERT stops the test on
    // failure, since the steps below would use an element that may not be there.
    ASSERT_TRUE(exporter.ExportDataDictionary(WriterFixture(), {}, written).IsOK());
    // The test owns the exported element from here on, so it is freed on each later way out.
    std::unique_ptr<ax::XMLElement> owned(written);
    ax::ExportFormat format;
    format.SetFormat(false);
    std::string xml;
    owned->ToString(xml, format);

    // Encoders are asked for, yet colour is the one field that gets one, because the rest are not
    // string fields.
    const Outcome got = Read(xml, true);
    EXPECT_EQ(got.error, "") << xml;
    const std::vector<std::string> expected = {
        "age|Age in years|C0 ndt2 dt0 noCats miss{[99,99][98,98][-9,-1]}",
        "colour|Colour|N1 ndt0 dt0 keep cats{'red'=Red;'green '=green ;'blue'=Blue & co;} miss{['n/a','n/a']} "
        "enc3{red;green ;blue;}",
        "smoker|smoker|N0 ndt1 dt0 cats{0=no;1=yes;}",
        "grade|grade|O0 ndt1 dt0 cats{1=1;2=2;3=3;}",
        "freq|Frequency|C0 ndt2 dt0 noCats",
    };
    EXPECT_EQ(got.fields, expected) << xml;

    // The flag's true value travels too, though the writer marks no flag measure.
    ParsedDocument doc(xml);
    // Read keeps no more than dumps, so the document is parsed a second time to get live fields
    // that can be asked about values. The order of document, translator and dictionary is again
    // the reverse of their destruction.
    PMMLTranslator translator("UTF-8");
    std::unique_ptr<ScoreDictionary> dict(translator.ParseDictionary(doc.Root(), false));
    EXPECT_EQ(dict->GetVar("smoker")->GetFalgTypeTrueValue(), "1");
    // The missing values act: 98 and -5 are missing for age, "n/a" for colour; 97 is not.
    const ScoreDictVar* age = dict->GetVar("age");
    // -9 and -1 are the ends of the missing interval and -5 lies inside, so the loop also proves
    // that both ends are included.
    for (double x : {98.0, -5.0, -9.0, -1.0}) {
        // to_string writes six decimals, so 98 arrives as "98.000000" and must still match the
        // missing value 98: the comparison is by number, not by text. The made value belongs to
        // the caller.
        std::unique_ptr<ScoreValue> v(translator.CarefullyMakeVarValue(age, std::to_string(x)));
        EXPECT_TRUE(age->IsMissingValue(v.get())) << x;
    }
    // 97 is the nearest whole number below the missing 98, and outside the interval.
    std::unique_ptr<ScoreValue> valid(translator.CarefullyMakeVarValue(age, std::string("97")));
    EXPECT_FALSE(age->IsMissingValue(valid.get()));
}

// A field of 100,000 categories reads (the duplicate check compares no pairs: all pairs would be
// five thousand million comparisons, far beyond the test's timeout); one duplicate at the very end
// is still found.
TEST(DataDictionaryReader, ManyCategoriesReadInLinearTime) {
    // Text and number categories are both run, since equality differs between them: trailing
    // blanks for text, value for numbers.
    for (bool numeric : {false, true}) {
        std::string body = std::string("<DataField name=\"c\" optype=\"categorical\" dataType=\"") +
                           (numeric ? "double" : "string") + "\">";
        // The body is left without its closing tag so that it can serve twice: closed as it is,
        // and closed after one more value.
        for (int i = 0; i < 100000; ++i) body += "<Value value=\"" + std::to_string(i) + "\"/>";
        EXPECT_EQ(Read(DD(body + "</DataField>")).error, "") << numeric;
        // The added 17 is value number 100,001 and equals the 18th, so the check has to remember
        // categories from near the start right to the end.
        EXPECT_EQ(Read(DD(body + "<Value value=\"17\"/></DataField>")).error,
                  "Duplicate definition of 'value': '17', already in 'DataDictionary'." + InField("c"));
    }
}

}  // namespace data_dictionary_reader_test
