// The derived-field reader: small TransformationDictionary documents over a fixed data
// dictionary, each read into a dump of what every field recorded (attributes, expression,
// value labels, missing values, recode settings) or refused with its exact message; the
// constant and field-reference readers, the vendor recode extensions and field leaves.
#include "pmmlcore/ApplyNodeStats.h"
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/FunctionTreeImp.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreMissingValueSet.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoreValueRange.h"
#include "pmmlcore/TransformVar.h"
#include "pmmlcore/TransformationDictionary.h"

#include "ParsedDocument.h"
#include "NumberText.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace derived_field_reader_test {

using namespace AkVelmoraScore_820;

// The derived fields of the cases share one name space with these four, so a case that must be
// read cannot call its field x, y, s or d. That is why the case on levels and data types goes from
// c straight to e. The fields x and s give a numeric and a string source, which is enough to show
// that a numeric derived field may refer to x but not to s.
const char* const kDataDictionary =
    "<DataDictionary numberOfFields=\"4\">"
    "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"y\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"s\" optype=\"categorical\" dataType=\"string\"><Value value=\"a\"/><Value value=\"b\"/></DataField>"
    "<DataField name=\"d\" optype=\"continuous\" dataType=\"date\"/>"
    "</DataDictionary>";

using numbertext::Number;

// Quotes and the prefix t keep the kinds apart: the number 12 prints as 12, the string as '12',
// and any kind that is neither number nor string as t and its stored number. One day after the
// start of 1970 gives t86400.
std::string ValueText(const ScoreValue* value) {
    if (value == nullptr) return "-";
    if (value->GetType() == ScoreValue::NUMERIC) return Number(value->GetDouble());
    if (value->GetType() == ScoreValue::STRING) return "'" + value->GetString() + "'";
    return "t" + Number(value->GetDouble());
}

// A single missing value is held as a range closed at both ends, so 9 prints as [9,9] and an empty
// string as ['','']. If only invalidRangeLower is given, the upper end is infinity and 0 prints as
// [0,inf].
std::string RangeText(const ScoreValueRange* range) {
    // The outer std::string makes the first + a string concatenation; the conditional alone yields
    // a plain character pointer.
    return std::string(range->GetLowEnd() ? "[" : "(") + ValueText(range->GetMin()) + "," +
           ValueText(range->GetMax()) + (range->GetHighEnd() ? "]" : ")");
}

// One derived field: name, label, level/type/numeric data type/date-time type/width, the
// expression (kind, source), the constant text, labels, missing ranges and recode settings;
// parts at their initial state are left out.
std::string Dump(const TransformVar& field) {
    std::string out = field.GetName();
    // The label falls back to the name when displayName is absent or empty, so it is shown only
    // when it differs: a(Age) against plain b.
    if (field.GetLabel() != field.GetName()) out += "(" + field.GetLabel() + ")";
    // The numbers are the enumeration values, so renumbering an enumeration changes the expected
    // texts. An ordinal integer gives L1T0N1, a categorical float L2T0N3, a categorical string
    // L2T1N0 and a continuous double L0T0N2.
    out += " L" + std::to_string(field.GetMLevel()) + "T" + std::to_string(field.GetVarType()) + "N" +
           std::to_string(field.GetNumericDataType());
    // Only date and time fields have this part: dateDaysSince[1960] gives T4 with N0 and then D5.
    if (field.GetDateTimeType() != ScoreDictVar::DT_NONE) out += "D" + std::to_string(field.GetDateTimeType());
    // Width extensions of 0 and -3 are accepted but store nothing, so such a field prints no w
    // part, while a stringLength of 12 prints w12.
    if (field.GetWidth() > 0) out += " w" + std::to_string(field.GetWidth());
    // In the expected texts e0 is a constant, e1 a field reference and e7 a field without an
    // expression. The kind is printed in every case, so a lost expression shows up as e7.
    out += " e" + std::to_string(field.GetTransExpression());
    if (!field.GetFieldName().empty()) out += ":" + field.GetFieldName();
    // A plain numeric constant keeps its spelling, so 1.50 does not become 1.5. A date constant is
    // turned into seconds first: 2 with dateDaysSince[1970] is 2 * 86400 and prints as
    // 172800.000000.
    if (!field.GetConstString().empty()) out += " c'" + field.GetConstString() + "'";
    if (const ScoreValueLabelSet* labels = field.GetValueLabels()) {
        out += " labels";
        for (const ScoreValueLabel* label : labels->GetAllValueLabels()) {
            // A Value without displayValue is labelled with its own text, hence 1=1, or 'q'=q for
            // a string.
            out += " " + ValueText(label->GetValue()) + "=" + label->GetLabel();
        }
    }
    // Labels and missing ranges are separate sets, and a value can stand in both: a Value 9
    // followed by a MissingValues extension with 9 prints labels 9=9 missing [9,9].
    if (const ScoreMissingValueSet* missing = field.GetMissingValues()) {
        out += " missing";
        for (const ScoreValueRange* range : missing->GetMissingValues()) out += " " + RangeText(range);
    }
    // A null pointer means the setting was not given. A replacement that is itself the
    // system-missing number is a stored value and prints as S, so the two cases stay distinct.
    if (field.GetRecodeMissValueRep() != nullptr) out += " mapMissingTo=" + ValueText(field.GetRecodeMissValueRep());
    if (field.GetRecodeDefaultValue() != nullptr) out += " default=" + ValueText(field.GetRecodeDefaultValue());
    if (field.GetRecodeSysmisValueRep() != nullptr) out += " sysmisTo=" + ValueText(field.GetRecodeSysmisValueRep());
    if (field.IsRecodeElseCopy()) out += " elseCopy";
    if (field.IsRecodeMissingCopy()) out += " missingCopy";
    // One UsageType with the value disable inside an Extension is enough, whatever name that
    // Extension has.
    if (!field.IsUsageTypeEnable()) out += " disabled";
    return out;
}

// Every field of the dictionary in evaluation order, joined by " | "; "null" for none.
std::string Dump(const TransformationDictionary* derived) {
    // A TransformationDictionary without derived fields yields no dictionary at all, not an empty
    // one, and the first case expects this text for it.
    if (derived == nullptr) return "null";
    std::string out;
    for (const std::string& name : derived->GetDerivedVarNames()) {
        if (!out.empty()) out += " | ";
        // Dereferencing picks the overload for a single field. The cast relies on every derived
        // name belonging to a TransformVar of this dictionary.
        out += Dump(*dynamic_cast<const TransformVar*>(derived->GetVar(name)));
    }
    return out;
}

// Reads the derived fields of body (the content of a TransformationDictionary) over the fixed
// data dictionary: the dump, or the refusal.
std::string Read(const std::string& body) {
    // The body is pasted in as it stands, so a case can put anything between the tags, including
    // elements the reader must refuse.
    ParsedDocument doc("<PMML version=\"4.2\">" + std::string(kDataDictionary) + "<TransformationDictionary>" + body +
                       "</TransformationDictionary></PMML>");
    // Declared after the document and therefore destroyed before it; keep this order.
    PMMLTranslator translator("UTF-8");
    // Parsed outside the guarded call below: an exception from the fixed data dictionary leaves
    // this function instead of passing for the refusal a case expects.
    std::unique_ptr<ScoreDictionary> data(
        translator.ParseDictionary(BaseTranslator::GetChildByTag(doc.Root(), "DataDictionary"), false));
    std::string dump;
    // The outcome is "ok" when nothing is thrown. Otherwise it is the letter E with the message
    // number and then the parameters in parentheses, parted by semicolons, as in
    // E260120(name;DerivedField).
    const std::string outcome = thrown::Outcome([&] {
        std::unique_ptr<TransformationDictionary> derived(translator.HandleTransformationDictionary(
            BaseTranslator::GetChildByTag(doc.Root(), "TransformationDictionary"), data.get()));
        // The text is taken while the dictionary exists; the dictionary is released at the end of
        // the lambda, before the data dictionary it was read against.
        dump = Dump(derived.get());
    });
    return outcome == "ok" ? dump : outcome;
}

// Nothing is escaped or added, so attributes must be well-formed XML text. With empty content the
// element has no children, which gives a field without an expression.
std::string Field(const std::string& attributes, const std::string& content) {
    return "<DerivedField " + attributes + ">" + content + "</DerivedField>";
}

// The name is left out so that cases can omit it, leave it empty or repeat it. A caller that adds
// one must put a blank before this text, or the attributes run together.
const std::string kNum = "optype=\"continuous\" dataType=\"double\"";
const std::string kStr = "optype=\"categorical\" dataType=\"string\"";

// The expected text is the whole dump or the whole refusal and is compared exactly, so a new part
// in Dump must stay silent at its initial state or every case that reads a field changes.
struct Case {
    const char* what;
    std::string body;
    std::string expected;
};

// Fields are read in document order, and a name can be referred to only after its field has been
// read. So b may read a when a comes first, while a reference to a later field and one to the
// field itself get the same refusal, E260125. An enclosing Extension does not hide a field.
TEST(DerivedFieldReader, FieldsExpressionsAndRefusals) {
    // Order inside a field matters too. An unknown element is refused as E260152 before any Value,
    // ignored after a Value, and after an expression refused as E260274, like a second expression.
    // The first Value reads the whole list, checked against the missing values known by then: a 9
    // declared missing earlier is refused as E260294, one declared later is accepted.
    const std::vector<Case> cases = {
        {"no derived field", "", "null"},
        {"fields at any depth, in document order",
         "<Extension>" + Field("name=\"a\" " + kNum, "<FieldRef field=\"x\"/>") + "</Extension>" +
             Field("name=\"b\" " + kNum, "<FieldRef field=\"a\"/>"),
         "a L0T0N2 e1:x | b L0T0N2 e1:a"},
        {"label from displayName; an empty one leaves the name",
         Field("name=\"a\" displayName=\"Age\" " + kNum, "") + Field("name=\"b\" displayName=\"\" " + kNum, ""),
         "a(Age) L0T0N2 e7 | b L0T0N2 e7"},
        {"levels and data types",
         Field("name=\"a\" optype=\"ordinal\" dataType=\"integer\"", "") +
             Field("name=\"b\" optype=\"categorical\" dataType=\"float\"", "") +
             Field("name=\"c\" optype=\"categorical\" dataType=\"string\"", "") +
             Field("name=\"e\" optype=\"continuous\" dataType=\"dateDaysSince[1960]\"", ""),
         "a L1T0N1 e7 | b L2T0N3 e7 | c L2T1N0 e7 | e L0T4N0D5 e7"},
        {"name missing", Field(kNum, ""), "E260120(name;DerivedField)"},
        {"name empty", Field("name=\"\" " + kNum, ""), "E260285(name;DerivedField)"},
        {"name of a data field", Field("name=\"x\" " + kNum, ""), "E260202(x;DataDictionary)"},
        {"name of an earlier derived field", Field("name=\"a\" " + kNum, "") + Field("name=\"a\" " + kNum, ""),
         "E260202(a;DataDictionary)"},
        {"optype missing", Field("name=\"a\" dataType=\"double\"", ""), "E260285(optype;DerivedField)"},
        {"optype interval", Field("name=\"a\" optype=\"interval\" dataType=\"double\"", ""),
         "E260152(interval;optype)"},
        {"dataType missing", Field("name=\"a\" optype=\"continuous\"", ""), "E260120(dataType;DerivedField)"},
        {"continuous string", Field("name=\"a\" optype=\"continuous\" dataType=\"string\"", ""),
         "E260211(continuous;optype;string;dataType)"},
        {"reference to a later field",
         Field("name=\"a\" " + kNum, "<FieldRef field=\"b\"/>") + Field("name=\"b\" " + kNum, ""),
         "E260125(b;DataDictionary;TransformationDictionary)"},
        {"reference to itself", Field("name=\"a\" " + kNum, "<FieldRef field=\"a\"/>"),
         "E260125(a;DataDictionary;TransformationDictionary)"},
        {"FieldRef to a string field from a numeric field", Field("name=\"a\" " + kNum, "<FieldRef field=\"s\"/>"),
         "E260215(s;a)"},
        {"FieldRef without field", Field("name=\"a\" " + kNum, "<FieldRef/>"), "E260120(field;FieldRef)"},
        {"FieldRef mapMissingTo in the derived field's type",
         Field("name=\"a\" " + kNum, "<FieldRef field=\"x\" mapMissingTo=\"-1\"/>") +
             Field("name=\"b\" " + kStr, "<FieldRef field=\"s\" mapMissingTo=\"07\"/>"),
         "a L0T0N2 e1:x mapMissingTo=-1 | b L2T1N0 e1:s mapMissingTo='07'"},
        {"FieldRef mapMissingTo that is no number", Field("name=\"a\" " + kNum, "<FieldRef field=\"x\" mapMissingTo=\"n/a\"/>"),
         "E260151(n/a;double)"},
        {"constants: number as written, string, date as stored seconds",
         Field("name=\"a\" " + kNum, "<Constant>1.50</Constant>") +
             Field("name=\"b\" " + kStr, "<Constant dataType=\"string\">abc</Constant>") +
             Field("name=\"c\" " + kNum, "<Constant dataType=\"dateDaysSince[1970]\">2</Constant>"),
         "a L0T0N2 e0 c'1.50' | b L2T1N0 e0 c'abc' | c L0T0N2 e0 c'172800.000000'"},
        {"empty constant", Field("name=\"a\" " + kNum, "<Constant/>"), "E260114(Constant)"},
        {"constant that is no number", Field("name=\"a\" " + kNum, "<Constant>one</Constant>"),
         "E260151(one;double)"},
        {"two expressions", Field("name=\"a\" " + kNum, "<FieldRef field=\"x\"/><Constant>1</Constant>"),
         "E260274(DerivedField)"},
        {"Aggregate", Field("name=\"a\" " + kNum, "<Aggregate field=\"x\" function=\"sum\"/>"),
         "E260303(Aggregate;name)"},
        {"unknown element before any Value", Field("name=\"a\" " + kNum, "<Foo/><Value value=\"1\"/>"),
         "E260152(Foo;name)"},
        {"unknown element after a Value is ignored",
         Field("name=\"a\" " + kNum, "<Value value=\"1\"/><Foo/><FieldRef field=\"x\"/>"),
         "a L0T0N2 e1:x labels 1=1"},
        {"unknown element after an expression", Field("name=\"a\" " + kNum, "<Value value=\"1\"/><FieldRef field=\"x\"/><Foo/>"),
         "E260274(DerivedField)"},
        {"value list read once, all Values at the first",
         Field("name=\"a\" " + kStr,
               "<Value value=\"p\" displayValue=\"Pear\"/><FieldRef field=\"s\"/><Value value=\"q\" property=\"valid\"/>"),
         "a L2T1N0 e1:s labels 'p'=Pear 'q'=q"},
        {"Value property invalid", Field("name=\"a\" " + kNum, "<Value value=\"1\" property=\"invalid\"/>"),
         "E260153(invalid;property;Value)"},
        {"Value of a numeric field that is no number", Field("name=\"a\" " + kNum, "<Value value=\"one\"/>"),
         "E260151(one;double)"},
        {"Value without value", Field("name=\"a\" " + kNum, "<Value/>"), "E260120(value;Value)"},
        {"Value listed as missing before it",
         Field("name=\"a\" " + kNum,
               "<Extension name=\"MissingValues\"><Value value=\"9\"/></Extension><Value value=\"9\" displayValue=\"nine\"/>"),
         "E260294(nine;a)"},
        {"missing values after the first Value are not checked against it",
         Field("name=\"a\" " + kNum,
               "<Value value=\"9\"/><Extension name=\"MissingValues\"><Value value=\"9\"/></Extension>"),
         "a L0T0N2 e7 labels 9=9 missing [9,9]"},
        {"invalidRangeLower alone",
         Field("name=\"a\" " + kNum,
               "<Extension name=\"MissingValues\"><Extension name=\"invalidRangeLower\" value=\"0\"/></Extension>"),
         "a L0T0N2 e7 missing [0,inf]"},
        {"both invalid-range bounds",
         Field("name=\"a\" " + kNum,
               "<Extension name=\"MissingValues\"><Extension name=\"invalidRangeUpper\" value=\"5\"/>"
               "<Extension name=\"invalidRangeLower\" value=\"-5\"/><Foo/></Extension>"),
         "a L0T0N2 e7 missing [-5,5]"},
        {"two invalidRangeLower",
         Field("name=\"a\" " + kNum,
               "<Extension name=\"MissingValues\"><Extension name=\"invalidRangeLower\" value=\"0\"/>"
               "<Extension name=\"invalidRangeLower\" value=\"1\"/></Extension>"),
         "E260272(invalidRangeLower, invalidRangeUpper;Value)"},
        {"invalid-range bound that is no number",
         Field("name=\"a\" " + kNum,
               "<Extension name=\"MissingValues\"><Extension name=\"invalidRangeUpper\" value=\"x\"/></Extension>"),
         "E260151(x;double)"},
        {"Interval in the missing values of a string field",
         Field("name=\"a\" " + kStr,
               "<Extension name=\"MissingValues\"><Interval closure=\"closedClosed\" leftMargin=\"0\"/></Extension>"),
         "E260216(Interval;categorical,ordinal)"},
        {"missing string values",
         Field("name=\"a\" " + kStr, "<Extension name=\"MissingValues\"><Value value=\"?\"/><Value value=\"\"/></Extension>"),
         "a L2T1N0 e7 missing ['?','?'] ['','']"},
        {"width and stringLength: positive values only",
         Field("name=\"a\" " + kStr, "<Extension name=\"width\" value=\"0\"/><Extension name=\"width\" value=\"-3\"/>") +
             Field("name=\"b\" " + kStr, "<Extension name=\"stringLength\" value=\"12\"/>"),
         "a L2T1N0 e7 | b L2T1N0 w12 e7"},
        {"width that is no integer", Field("name=\"a\" " + kStr, "<Extension name=\"width\" value=\"abc\"/>"),
         "E260151(abc;integer)"},
        {"width without value", Field("name=\"a\" " + kStr, "<Extension name=\"width\"/>"),
         "E260120(value;Extension)"},
        {"usage disabled by any Extension",
         Field("name=\"a\" " + kNum, "<Extension name=\"other\"><UsageType value=\"disable\"/></Extension>"),
         "a L0T0N2 e7 disabled"},
    };
    // Each case builds its own document, translator and dictionaries, so no case depends on an
    // earlier one, and a failed one does not stop the rest.
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.body), c.expected) << c.what;
    }
}

// The same constant is read in two ways: the longer call returns a text and fills in a number and
// a kind, the shorter one returns a value object. Both must agree on what they accept.
TEST(DerivedFieldReader, ConstantsAndTheirKinds) {
    struct ConstantCase {
        const char* xml;
        std::string text;
        // The number in the unit of the document, or S for a string constant, even one like '12'
        // that looks numeric.
        std::string number;
        ScoreValue::ValueType kind;
        std::string value;  // the one-argument form's value
    };
    // For date and time kinds the text and the number differ in unit. One day since 1970 gives the
    // number 1 but the text 86400.000000, and the value object holds 86400. For timeSeconds the
    // unit is already the second, so 90 stays 90.
    const std::vector<ConstantCase> cases = {
        {"<Constant>2.5</Constant>", "2.5", "2.5", ScoreValue::NUMERIC, "2.5"},
        {"<Constant dataType=\"integer\">7</Constant>", "7", "7", ScoreValue::NUMERIC, "7"},
        {"<Constant dataType=\"string\">abc</Constant>", "abc", "S", ScoreValue::STRING, "'abc'"},
        {"<Constant dataType=\"string\">12</Constant>", "12", "S", ScoreValue::STRING, "'12'"},
        {"<Constant dataType=\"timeSeconds\">90</Constant>", "90.000000", "90", ScoreValue::DATE_TIME, "t90"},
        {"<Constant dataType=\"dateDaysSince[1970]\">1</Constant>", "86400.000000", "1", ScoreValue::DATE_TIME,
         "t86400"},
    };
    // The translator here is created before any document, so the test starts the platform itself
    // and keeps it until everything declared later is gone.
    AkXML_820::AkXPlatformInit platform;
    PMMLTranslator translator("UTF-8");
    for (const ConstantCase& c : cases) {
        ParsedDocument doc(c.xml);
        // No case expects 0 or VECTOR, so an output that the call leaves untouched makes the
        // comparison fail.
        double number = 0;
        ScoreValue::ValueType kind = ScoreValue::VECTOR;
        EXPECT_EQ(translator.HandelConstant(doc.Root(), number, kind), c.text) << c.xml;
        EXPECT_EQ(Number(number), c.number) << c.xml;
        EXPECT_EQ(kind, c.kind) << c.xml;
        // The value belongs to the caller, hence the unique_ptr. The element is read a second
        // time, so the first reading must leave it unchanged.
        std::unique_ptr<ScoreValue> value(translator.HandelConstant(doc.Root()));
        EXPECT_EQ(ValueText(value.get()), c.value) << c.xml;
    }
    ParsedDocument date("<Constant dataType=\"dateDaysSince[1970]\">1</Constant>");
    std::unique_ptr<ScoreValue> value(translator.HandelConstant(date.Root()));
    // Stops the test on a wrong kind, because the text checked next has this form only for a date.
    ASSERT_EQ(value->GetType(), ScoreValue::DATE_TIME);
    // Day 1 counts from 1 January 1970 as day 0, and the parts are written without leading zeros.
    EXPECT_EQ(value->GetString(), "1970-1-2T0:0:0");
    // An empty constant, a text that is no number and a text that is no date.
    for (const char* bad : {"<Constant/>", "<Constant>x</Constant>", "<Constant dataType=\"date\">y</Constant>"}) {
        ParsedDocument doc(bad);
        const std::string three = thrown::Outcome([&] {
            double number = 0;
            ScoreValue::ValueType kind = ScoreValue::NUMERIC;
            translator.HandelConstant(doc.Root(), number, kind);
        });
        // The temporary owner releases the value at once should the call succeed.
        const std::string one = thrown::Outcome([&] { std::unique_ptr<ScoreValue>(translator.HandelConstant(doc.Root())); });
        EXPECT_EQ(three, one) << bad;
        // Needed beside the comparison above: two calls that both accepted the constant would also
        // be equal, as "ok" and "ok".
        EXPECT_NE(three, "ok") << bad;
    }
}

// Applies the Extension elements of xml (children of its root) in order to a fresh derived
// field of the given type, after the settings a Discretize or MapValues would have stored from
// its attributes; the dump of the recode settings or the refusal.
std::string Extensions(const std::string& xml, ScoreDictVar::VariableType type, bool withDefault = false,
                       bool withMapMissing = false) {
    // The wrapping element gives several extensions one root, which a document must have.
    ParsedDocument doc("<e>" + xml + "</e>");
    PMMLTranslator translator("UTF-8");  // declared after the document: the platform outlives it
    TransformVar field("f", type);
    // The cases that ask for these two settings all expect a refusal, so the numbers 1 and 2
    // appear in no expected text; what counts is that a value is present.
    if (withDefault) field.SetRecodeDefaultValue(new NumericValue(1));
    if (withMapMissing) field.SetRecodeMissValueTo(new NumericValue(2));
    const std::string outcome = thrown::Outcome([&] {
        // Each extension is checked against what the field holds at that moment, so order decides:
        // mapSysmisTo before recodeMissingSysmis is refused, the reverse is accepted and keeps
        // both. A refusal leaves the loop, and later extensions are not applied.
        for (auto* e = BaseTranslator::GetFirstChildElt(doc.Root()); e != nullptr; e = BaseTranslator::GetNextSiblingElt(e)) {
            translator.HandleVORNExtensions(e, &field);
        }
    });
    if (outcome != "ok") return outcome;
    std::string out;
    if (field.GetRecodeMissValueRep() != nullptr) out += " mapMissingTo=" + ValueText(field.GetRecodeMissValueRep());
    if (field.GetRecodeDefaultValue() != nullptr) out += " default=" + ValueText(field.GetRecodeDefaultValue());
    if (field.GetRecodeSysmisValueRep() != nullptr) out += " sysmisTo=" + ValueText(field.GetRecodeSysmisValueRep());
    if (field.IsRecodeElseCopy()) out += " elseCopy";
    if (field.IsRecodeMissingCopy()) out += " missingCopy";
    // Every part starts with a blank, so the first character is dropped: " elseCopy missingCopy"
    // becomes "elseCopy missingCopy". The test for an empty text comes first so that a field
    // without settings reads "none".
    return out.empty() ? "none" : out.substr(1);
}

// Without a second argument the value attribute is not written at all, which is what the case
// refused with E260120(value;Extension) needs; an empty string would write an empty attribute.
std::string Ext(const char* name, const char* value = nullptr) {
    std::string e = "<Extension name=\"" + std::string(name) + "\"";
    if (value != nullptr) e += " value=\"" + std::string(value) + "\"";
    return e + "/>";
}

// recodeMissingSysmis stores the system-missing number as the replacement for missing values,
// shown as mapMissingTo=S. It therefore needs a numeric field, and it blocks a later
// recodeMissingCopy just as a mapMissingTo attribute does.
TEST(DerivedFieldReader, RecodeExtensions) {
    const auto num = ScoreDictVar::kNUMERIC_VAR;
    const auto str = ScoreDictVar::STRING_VAR;
    struct ExtCase {
        std::string xml;
        ScoreDictVar::VariableType type;
        bool withDefault;
        bool withMapMissing;
        std::string expected;
    };
    // mapSysmisTo is read in the type of the field, so zero is a value for a string field and a
    // refusal for a numeric one. Extensions with an unknown name or none at all are passed over
    // and leave "none".
    const std::vector<ExtCase> cases = {
        {Ext("recodeElseCopy"), num, false, false, "elseCopy"},
        {Ext("recodeElseCopy"), num, true, false, "E260216(defaultValue;recodeElseCopy)"},
        {Ext("recodeMissingCopy"), num, false, false, "missingCopy"},
        {Ext("recodeMissingCopy"), num, false, true, "E260216(mapSysmisTo;recodeMissingCopy)"},
        {Ext("mapSysmisTo", "0"), num, false, false, "sysmisTo=0"},
        {Ext("mapSysmisTo", "zero"), str, false, false, "sysmisTo='zero'"},
        {Ext("mapSysmisTo", "0") + Ext("mapSysmisTo", "1"), num, false, false, "E260216(mapSysmisTo;mapSysmisTo)"},
        {Ext("mapSysmisTo"), num, false, false, "E260120(value;Extension)"},
        {Ext("mapSysmisTo", "zero"), num, false, false, "E260151(zero;double)"},
        {Ext("recodeMissingSysmis"), num, false, false, "mapMissingTo=S"},
        {Ext("recodeMissingSysmis"), str, false, false, "E260244(recodeMissingSysmis;f)"},
        {Ext("recodeMissingSysmis"), num, false, true,
         "E260216(mapSysmisTo, recodeMissingCopy, mapMissingTo;recodeMissingSysmis)"},
        {Ext("recodeMissingCopy") + Ext("recodeMissingSysmis"), num, false, false,
         "E260216(mapSysmisTo, recodeMissingCopy, mapMissingTo;recodeMissingSysmis)"},
        {Ext("mapSysmisTo", "3") + Ext("recodeMissingSysmis"), num, false, false,
         "E260216(mapSysmisTo, recodeMissingCopy, mapMissingTo;recodeMissingSysmis)"},
        {Ext("recodeMissingSysmis") + Ext("mapSysmisTo", "3"), num, false, false, "mapMissingTo=S sysmisTo=3"},
        {Ext("recodeMissingSysmis") + Ext("recodeMissingCopy"), num, false, false,
         "E260216(mapSysmisTo;recodeMissingCopy)"},
        {Ext("recodeElseCopy") + Ext("recodeMissingCopy"), num, false, false, "elseCopy missingCopy"},
        {Ext("unknown") + "<Extension/>" + Ext("recodeTargetSysmis", "1"), num, false, false, "none"},
    };
    // The extensions serve as the failure text; the same ones can occur in several cases, told
    // apart by the type and the two flags.
    for (const ExtCase& c : cases) {
        EXPECT_EQ(Extensions(c.xml, c.type, c.withDefault, c.withMapMissing), c.expected) << c.xml;
    }
}

// A translator whose node counter can be looked at and advanced by field leaves.
class LeafTranslator : public PMMLTranslator {
public:
    LeafTranslator() : PMMLTranslator("UTF-8") {}
    using PMMLTranslator::TakeNodeId;
};

// The counter belongs to the translator and holds the next identifier to give out, so it starts at
// 0 and equals the number of leaves made since numbering began.
TEST(DerivedFieldReader, FieldLeavesTakeTheNextNodeIdentifier) {
    ParsedDocument doc("<TransformationDictionary/>");
    LeafTranslator translator;
    // The argument decides whether the node takes children; the leaves below are kept only by a
    // parent made with true.
    FunctionTreeImp parent(true);
    translator.SetLeafNodeStats("x", &parent, 5, false, new NumericValue(-1));
    translator.SetLeafNodeStats("y", &parent, 0, false, nullptr);
    // Ends the test if a leaf is missing, since the children are dereferenced straight away.
    ASSERT_EQ(parent.GetChildCount(), 2);
    const ApplyNodeStats* first = parent.GetChildAt(0)->GetNodeStats();
    const ApplyNodeStats* second = parent.GetChildAt(1)->GetNodeStats();
    EXPECT_EQ(first->nodeId, "0");
    EXPECT_EQ(first->parameterName, "x");
    EXPECT_FALSE(first->constNode);
    // The replacement passed for a missing x travels with the leaf; y was given none and must
    // report a null pointer, not a number.
    EXPECT_EQ(ValueText(first->GetFieldrefRecodeMissValueRep()), "-1");
    EXPECT_EQ(first->function, TransformationDictionary::TF_NONE);
    EXPECT_EQ(first->varIndex, -1);
    EXPECT_EQ(second->nodeId, "1");
    EXPECT_EQ(second->GetFieldrefRecodeMissValueRep(), nullptr);
    EXPECT_TRUE(parent.GetChildAt(0)->IsLeaf());
    // Identifiers 0 and 1 are taken, so 2 is next.
    EXPECT_EQ(translator.GetNodeCounter(), 2);

    // A parent that takes no children keeps nothing; the leaf and its value are released.
    FunctionTreeImp leafParent(false);
    // An identifier is used up even though the leaf is dropped: z takes 2 and the counter moves to
    // 3, so the numbers found in a tree may have gaps.
    translator.SetLeafNodeStats("z", &leafParent, 0, false, new NumericValue(3));
    EXPECT_EQ(leafParent.GetChildCount(), 0);
    EXPECT_EQ(translator.GetNodeCounter(), 3);

    // Reading a transformation dictionary starts the numbering again.
    BaseDictionary data;
    // The numbering is reset even when the dictionary has no derived fields and the result is
    // null. Identifiers are thus unique only within one reading.
    EXPECT_EQ(translator.HandleTransformationDictionary(doc.Root(), &data), nullptr);
    EXPECT_EQ(translator.GetNodeCounter(), 0);
    EXPECT_EQ(translator.TakeNodeId(), "0");
}

}  // namespace derived_field_reader_test
