// The MapValues reader: small documents read through the transformation dictionary into the
// value pairs, recode settings and input-field labels they record, or refused with their exact
// message; then documents read and evaluated on case records (the first of equal inputs wins,
// the system-missing target, the default and missing replacements, copying).
#include "DerivedFieldDocument.h"

#include "pmmlcore/StringValue.h"

#include <gtest/gtest.h>

#include <string>

namespace map_values_reader_test {

using namespace AkVelmoraScore_820;
using namespace deriveddoc;

// s: string with categories A and B; u: string without categories; n: integer with categories
// 1, 2 and 9 (9 missing); x: continuous number; day: a date.
const std::string kData =
    "<DataField name=\"s\" optype=\"categorical\" dataType=\"string\"><Value value=\"A\"/><Value value=\"B\"/>"
    "</DataField>"
    "<DataField name=\"u\" optype=\"categorical\" dataType=\"string\"/>"
    "<DataField name=\"n\" optype=\"categorical\" dataType=\"integer\"><Value value=\"1\"/><Value value=\"2\"/>"
    "<Value value=\"9\" property=\"missing\"/></DataField>"
    "<DataField name=\"x\" optype=\"continuous\" dataType=\"double\"/>"
    "<DataField name=\"day\" optype=\"continuous\" dataType=\"date\"/>";

// Derived field d of the given storage with the MapValues element (output column "out").
std::string MV(const std::string& attrs, const std::string& body, const std::string& dataType = "double") {
    // The attrs text is joined on right after outputColumn, so a non-empty value has to begin with
    // a space, as in " defaultValue=\"0\"". The dataType decides how output cells are read: with
    // the default "double" the cell "one" is refused with E260151(one;double), while with "string"
    // the same cell gives the pair 'A'>'one'.
    return "<DerivedField name=\"d\" optype=\"categorical\" dataType=\"" + dataType +
           "\"><MapValues outputColumn=\"out\"" + attrs + ">" + body + "</MapValues></DerivedField>";
}

// The column name "in" must match the input cell that Row writes, just as outputColumn="out" in MV
// must match its output cell. Renaming one alone would turn the good rows into E260115 refusals.
std::string Pair(const std::string& field = "s") { return "<FieldColumnPair field=\"" + field + "\" column=\"in\"/>"; }
// The input cell is written before the output cell because the reader insists on that order: the
// case with the two swapped is refused with E260115(in;row). The texts are not escaped, so
// arguments must not hold markup characters.
std::string Row(const std::string& in, const std::string& out) {
    return "<row><in>" + in + "</in><out>" + out + "</out></row>";
}
std::string Table(const std::string& body) { return "<InlineTable>" + body + "</InlineTable>"; }
// An empty value leaves the attribute out altogether, so this helper cannot write value="". The
// switches such as recodeElseCopy use that form; recodeTargetSysmis and mapSysmisTo pass a value.
std::string Ext(const std::string& name, const std::string& value = "") {
    return "<Extension name=\"" + name + "\"" + (value.empty() ? "" : " value=\"" + value + "\"") + "/>";
}

// The cases cover what is recorded, not what a mapping returns: duplicate inputs therefore stay in
// the list here, and which of them wins is settled in the evaluation test below.
TEST(MapValuesReader, RecordsOrRefuses) {
    struct Case {
        const char* what;
        // May hold more than one DerivedField. Their order matters, because an input field is
        // looked up among the data fields and the derived fields read so far: e placed before d is
        // found, e placed after d is refused with E260125.
        std::string derived;
        // On success this is the input field and the pairs in reading order, texts quoted and
        // numbers bare, with S as the system-missing target; then the recode settings, and after
        // the bar the labels of the input field, or "-" when that field is itself derived. On
        // refusal it is E with the message number and the inserted texts in parentheses.
        std::string expected;
    };
    const std::string ab = Row("A", "1") + Row("B", "2");
    // Pairs follow document order, and a system-missing target is a pair like the others. With the
    // extension for B ahead of the table, the list is 'B'>S, 'A'>1, 'B'>2, so S stands before the
    // row that also lists B. Inside a table only the leading run of extensions counts, and a
    // recodeTargetSysmis at its head ends that run: the recodeElseCopy after it leaves no "else"
    // in the summary. For u, the inputs P, Q, P and an empty cell give four pairs but two labels,
    // since a repeated input adds no second label and an empty one adds none.
    const Case cases[] = {
        {"two rows", MV("", Pair() + Table(ab)), "s/5 pairs{'A'>1;'B'>2;} | {'A'=A;'B'=B;}"},
        {"output no number", MV("", Pair() + Table(Row("A", "one"))), "E260151(one;double)"},
        {"string output", MV("", Pair() + Table(Row("A", "one")), "string"), "s/5 pairs{'A'>'one';} | {'A'=A;'B'=B;}"},
        {"equal inputs all kept", MV("", Pair() + Table(Row("A", "1") + Row("A", "2"))),
         "s/5 pairs{'A'>1;'A'>2;} | {'A'=A;'B'=B;}"},
        {"cells after the output cell", MV("", Pair() + Table("<row><in>A</in><out>1</out><out>7</out></row>")),
         "s/5 pairs{'A'>1;} | {'A'=A;'B'=B;}"},
        {"rows at any depth", MV("", Pair() + Table("<Foo>" + Row("B", "3") + "</Foo>")),
         "s/5 pairs{'B'>3;} | {'A'=A;'B'=B;}"},
        {"cells output first", MV("", Pair() + Table("<row><out>1</out><in>A</in></row>")), "E260115(in;row)"},
        {"row without cells", MV("", Pair() + Table("<row/>")), "E260115(in;row)"},
        {"no output cell", MV("", Pair() + Table("<row><in>A</in></row>")), "E260115(out;row)"},
        {"another cell after the input", MV("", Pair() + Table("<row><in>A</in><x>1</x><out>1</out></row>")),
         "E260115(out;row)"},
        {"empty output cell", MV("", Pair() + Table("<row><in>A</in><out/></row>")), "E260283(out)"},
        {"empty input cell of a string field", MV("", Pair() + Table("<row><in/><out>4</out></row>")),
         "s/5 pairs{''>4;} | {'A'=A;'B'=B;}"},
        {"empty input cell of a numeric field", MV("", Pair("n") + Table("<row><in/><out>4</out></row>")),
         "E260151(;double)"},
        {"numeric input", MV("", Pair("n") + Table(Row(" 2 ", "5"))), "n/5 pairs{2>5;} | {1=1;2=2;}"},
        {"date input keeps the text", MV("", Pair("day") + Table(Row("2020-01-31", "1"))),
         "day/5 pairs{'2020-01-31'>1;} | {'2020-01-31'=2020-01-31;}"},
        {"no FieldColumnPair", MV("", Table(ab)), "E260272(FieldColumnPair;DerivedField)"},
        {"two FieldColumnPairs", MV("", Pair() + Pair() + Table(ab)), "E260272(FieldColumnPair;DerivedField)"},
        {"FieldColumnPair inside the table", MV("", Table(Pair() + ab)), "E260122(FieldColumnPair;InlineTable)"},
        {"table before the FieldColumnPair", MV("", Table(ab) + Pair()), "E260122(FieldColumnPair;InlineTable)"},
        {"two tables", MV("", Pair() + Table(ab) + Table(ab)), "E260272(InlineTable;DerivedField)"},
        {"TableLocator only", MV("", Pair() + "<TableLocator/>"), "s/5 | {'A'=A;'B'=B;}"},
        {"empty table", MV("", Pair() + Table("")), "s/5 | {'A'=A;'B'=B;}"},
        {"unknown child", MV("", Pair() + "<Foo/>"), "E260153(Foo;name;MapValues)"},
        {"no outputColumn",
         "<DerivedField name=\"d\" optype=\"categorical\" dataType=\"double\"><MapValues>" + Pair() + Table(ab) +
             "</MapValues></DerivedField>",
         "E260120(outputColumn;MapValues)"},
        {"no field", MV("", "<FieldColumnPair column=\"in\"/>"), "E260120(field;FieldColumnPair)"},
        {"no column", MV("", "<FieldColumnPair field=\"s\"/>"), "E260120(column;FieldColumnPair)"},
        {"unknown input field", MV("", Pair("zz")), "E260125(zz;DataDictionary;TransformationDictionary)"},
        {"later input field", MV("", Pair("e")) + "<DerivedField name=\"e\" optype=\"categorical\" dataType=\"string\">"
                                                  "<FieldRef field=\"s\"/></DerivedField>",
         "E260125(e;DataDictionary;TransformationDictionary)"},
        {"earlier derived input field",
         "<DerivedField name=\"e\" optype=\"categorical\" dataType=\"string\"><FieldRef field=\"s\"/></DerivedField>" +
             MV("", Pair("e") + Table(ab)),
         "e/5 pairs{'A'>1;'B'>2;} | -"},
        {"recode attributes", MV(" mapMissingTo=\"-1\" defaultValue=\"0\"", Pair() + Table(ab)),
         "s/5 pairs{'A'>1;'B'>2;} miss=-1 def=0 | {'A'=A;'B'=B;}"},
        {"default no number", MV(" defaultValue=\"zero\"", Pair()), "E260151(zero;double)"},
        {"table extensions in a run",
         MV("", Pair() + Table(Ext("recodeElseCopy") + Ext("recodeMissingCopy") + ab)),
         "s/5 pairs{'A'>1;'B'>2;} else missCopy | {'A'=A;'B'=B;}"},
        {"a run ends at the first other element",
         MV("", Pair() + Table(Ext("recodeElseCopy") + Row("A", "1") + Ext("recodeMissingCopy"))),
         "s/5 pairs{'A'>1;} else | {'A'=A;'B'=B;}"},
        {"an extension after a row is not read", MV("", Pair() + Table(Row("A", "1") + Ext("recodeElseCopy"))),
         "s/5 pairs{'A'>1;} | {'A'=A;'B'=B;}"},
        {"else copy after a default", MV(" defaultValue=\"0\"", Pair() + Table(Ext("recodeElseCopy") + ab)),
         "E260216(defaultValue;recodeElseCopy)"},
        {"missing copy after a missing replacement", MV(" mapMissingTo=\"0\"", Pair() + Ext("recodeMissingCopy")),
         "E260216(mapSysmisTo;recodeMissingCopy)"},
        {"system-missing target first in the table",
         MV("", Pair("n") + Table(Ext("recodeTargetSysmis", "9") + Row("1", "10"))),
         "n/5 pairs{9>S;1>10;} | {1=1;2=2;}"},
        {"system-missing target stands alone",
         MV("", Pair("n") + Table(Ext("recodeTargetSysmis", "9") + Ext("recodeElseCopy") + Row("1", "10"))),
         "n/5 pairs{9>S;1>10;} | {1=1;2=2;}"},
        {"system-missing target after another extension",
         MV("", Pair("n") + Table(Ext("recodeElseCopy") + Ext("recodeTargetSysmis", "9") + Row("1", "10"))),
         "n/5 pairs{1>10;} else | {1=1;2=2;}"},
        {"system-missing target at MapValues level", MV("", Pair() + Ext("recodeTargetSysmis", "B") + Table(ab)),
         "s/5 pairs{'B'>S;'A'>1;'B'>2;} | {'A'=A;'B'=B;}"},
        {"system-missing target no number", MV("", Pair("n") + Ext("recodeTargetSysmis", "x")), "E260151(x;double)"},
        {"system-missing target of a string field",
         MV("", Pair() + Table(Ext("recodeTargetSysmis", "A") + ab), "string"),
         "E260244(recodeTargetSysmis;d)"},
        {"field-wide extensions at MapValues level",
         MV("", Pair() + Ext("recodeMissingSysmis") + Ext("mapSysmisTo", "5") + Ext("other")),
         "s/5 miss=S sysmis=5 | {'A'=A;'B'=B;}"},
        {"input field without categories gains labels",
         MV("", Pair("u") + Table(Row("P", "1") + Row("Q", "2") + Row("P", "3") + "<row><in/><out>4</out></row>")),
         "u/5 pairs{'P'>1;'Q'>2;'P'>3;''>4;} | {'P'=P;'Q'=Q;}"},
        {"numeric input field without categories gains labels", MV("", Pair("x") + Table(Row("1.5", "1"))),
         "x/5 pairs{1.5>1;} | {1.5=1.5;}"},
        {"labels gained before a row fails",
         MV("", Pair("u") + Table(Row("P", "1") + "<row><in>Q</in></row>")), "E260115(out;row)"},
    };
    // Every case reads kData from its text again. Reading can add labels to the data dictionary,
    // so one dictionary shared by the cases would carry P and Q of field u from one case into the
    // next.
    for (const Case& c : cases) {
        // A non-fatal check, so one wrong case does not hide those after it; the name in c.what
        // tells which one failed.
        EXPECT_EQ(ReadDocument(kData, c.derived).Summary(), c.expected) << c.what;
    }
}

// A failing row leaves the labels it gave the input field (the data dictionary is changed while
// the derived fields are read), even though the transformation dictionary is discarded.
TEST(MapValuesReader, FailedRowKeepsTheLabelsAlreadyGiven) {
    // The first row is complete and the second has no output cell, so the failure comes after one
    // pair has been read and while the second is half done.
    const Read read = ReadDocument(kData, MV("", Pair("u") + Table(Row("P", "1") + "<row><in>Q</in></row>")));
    EXPECT_EQ(read.outcome, "E260115(out;row)");
    // Code that goes on to evaluate must check the outcome first, because after a refusal there is
    // no derived dictionary to call.
    EXPECT_EQ(read.derived, nullptr);
    // Q is listed although its own row failed: the label is given as soon as the input cell is
    // read, before the output cell is looked for. The data dictionary stays available after the
    // refusal.
    EXPECT_EQ(Labels(*read.data->GetVar("u")), "{'P'=P;'Q'=Q;}");
}

TEST(MapValuesReader, EvaluatesFirstMatchDefaultMissingAndSystemMissingTarget) {
    // The extension heads the table, so the pairs are 2>S, 1>10, 1>20, 9>90 and 4>40. The row 1>20
    // is there to lose against 1>10, and 9>90 to show that a listed input is mapped even when the
    // field declares it missing.
    const Read read = ReadDocument(
        kData, MV(" mapMissingTo=\"-1\" defaultValue=\"0\"",
                  Pair("n") + Table(Ext("recodeTargetSysmis", "2") + Row("1", "10") + Row("1", "20") +
                                    Row("9", "90") + Row("4", "40"))));
    // Fatal on purpose: after a refusal read.derived is null, and the loop below dereferences it.
    ASSERT_EQ(read.outcome, "ok");
    CaseRecord record;
    // The 0 is only a starting value; the loop overwrites it before the first evaluation.
    record.Add("n", new NumericValue(0));
    const double S = NumericValue::GetSysmisValue();
    struct Case {
        double in;
        double out;
    };
    // 1: the first of two equal inputs; 2: the system-missing target; 9: declared missing but
    // listed, so mapped; 4: listed; 3: in no row, so the default; S: missing, so mapMissingTo.
    const Case cases[] = {{1, 10}, {2, S}, {9, 90}, {4, 40}, {3, 0}, {S, -1}};
    // One record and one dictionary serve all six inputs, so each result must replace the last
    // one. After input 2 has given S, input 9 must give 90, with nothing left over from the step
    // before.
    for (const Case& c : cases) {
        ASSERT_TRUE(record.SetValue("n", c.in));
        // GetVarValue takes just a name and no record, so the values have to be computed from the
        // changed record before d is read.
        read.derived->GetValuesForDerivedVars(&record, read.data.get());
        // An exact comparison is enough, as the outputs are whole numbers or the system-missing
        // number itself. That number must compare equal to itself for the case of input 2 to pass,
        // which a NaN would not.
        EXPECT_EQ(read.derived->GetVarValue("d")->GetDouble(), c.out) << c.in;
    }
}

TEST(MapValuesReader, EvaluatesStringMappingsWithCopies) {
    // e copies what no row lists; f maps an unlisted input to the system-missing number and a
    // missing input to its missing replacement.
    const std::string derived =
        "<DerivedField name=\"e\" optype=\"categorical\" dataType=\"string\"><MapValues outputColumn=\"out\">" +
        Pair() + Table(Ext("recodeElseCopy") + Row("A", "alpha") + Row("B", "beta")) + "</MapValues></DerivedField>" +
        "<DerivedField name=\"f\" optype=\"categorical\" dataType=\"double\">"
        "<MapValues outputColumn=\"out\" mapMissingTo=\"-1\">" +
        Pair("n") + Table(Row("1", "10")) + "</MapValues></DerivedField>";
    const Read read = ReadDocument(kData, derived);
    ASSERT_EQ(read.outcome, "ok");
    CaseRecord record;
    // The value types match what the loop sets later: a text for s and a number for n.
    record.Add("s", new StringValue("A"));
    record.Add("n", new NumericValue(1));
    const double S = NumericValue::GetSysmisValue();
    // Each row pairs an input for e with an unrelated input for f, since e reads only s and f
    // reads only n.
    struct Case {
        const char* s;
        double n;
        const char* e;
        double f;
    };
    // Row by row for f: 1 is listed and gives 10; 2 is a valid category in no row, and without a
    // default it gives S; 9 is declared missing and not listed here, so it gives -1, unlike the
    // test above where a row maps it to 90; S gives -1 as well. For e, "C" is neither listed nor a
    // category of s and is copied, and the empty text comes back empty.
    const Case cases[] = {{"A", 1, "alpha", 10}, {"B", 2, "beta", S}, {"C", 9, "C", -1}, {"", S, "", -1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(record.SetValue("s", std::string(c.s)));
        ASSERT_TRUE(record.SetValue("n", c.n));
        // A single call computes both derived fields, so e and f are read from the same pass over
        // the record.
        read.derived->GetValuesForDerivedVars(&record, read.data.get());
        EXPECT_EQ(read.derived->GetVarValue("e")->GetString(), c.e) << c.s;
        EXPECT_EQ(read.derived->GetVarValue("f")->GetDouble(), c.f) << c.n;
    }
}

}  // namespace map_values_reader_test
