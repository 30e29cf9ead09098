// The dictionary reader of the older vorn-ml documents: a fixture dictionary read into field
// dumps, small documents read or refused with their whole message chains (every message with
// its texts, in order), and the encoder set-up shared with the PMML translator.
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreEncoder.h"
#include "pmmlcore/ScoreMissingValueSet.h"
#include "pmmlcore/ScoreValue.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/ScoreValueRange.h"
#include "pmmlcore/ScoreVarStats.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VORNTranslator.h"
#include "pmmlcore/ValueLabelSet.h"
#include "pmmlcore/ValueLbl.h"
#include "pmmlcore/VlmException.h"

#include "ParsedDocument.h"
#include "NumberText.h"
#include "ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vorn_dictionary_reader_test {

using namespace AkVelmoraScore_820;

// The base has no document entry of its own; the plug-ins' translators add theirs.
class DictionaryOnlyTranslator : public VORNTranslator {
public:
    using VORNTranslator::ParseFromTree;
    // The using declaration keeps the base's other ParseFromTree overloads visible, which this
    // override would otherwise hide. The tests call ParseDictionary directly, so no model is
    // needed here.
    ScoreModel* ParseFromTree(DOMDocument*, const std::string&) override { return nullptr; }
};

using numbertext::Number;

// Strings are quoted so that the text '1' and the number 1 look different in a dump and a blank
// text can be seen. Numbers go through Number, which writes the system-missing value as S in the
// expected texts.
std::string ValueText(const ScoreValue* value) {
    if (value == nullptr) return "null";
    if (value->GetType() == ScoreValue::STRING) return "'" + value->GetString() + "'";
    return Number(value->GetDouble());
}

// One line per field: name|label|level (C, O, N) and storage (0 numeric, 1 string), then the
// decimals and width when given, the categories (value=label), the missing ranges with their
// closures, the statistics (min, max, mean, sd) and the encoder's code of every category.
std::string Dump(const ScoreDictVar& var) {
    // The level is used as an index into the literal "CON", so 0 gives C, 1 gives O and 2 gives N.
    // A new level needs a letter here: index 3 would read the terminating zero.
    std::string out =
        var.GetName() + "|" + var.GetLabel() + "|" + "CON"[var.GetMLevel()] + std::to_string(var.GetVarType());
    // -1 means not given and is left out. Other negative numbers are printed, which is how a width
    // of -3 shows up as w-3.
    if (var.GetDecimal() != -1) out += " d" + std::to_string(var.GetDecimal());
    if (var.GetWidth() != -1) out += " w" + std::to_string(var.GetWidth());
    const ScoreValueLabelSet* labels = var.GetValueLabels();
    // A field without a label set prints nothing, one with an empty set prints " cats{}". The
    // cases below rely on this difference, and the same holds for the missing values.
    if (labels != nullptr) {
        out += " cats{";
        for (const ScoreValueLabel* l : labels->GetAllValueLabels())
            out += ValueText(l->GetValue()) + "=" + l->GetLabel() + ";";
        out += "}";
    }
    if (const ScoreMissingValueSet* missing = var.GetMissingValues()) {
        out += " miss{";
        // Each entry is a range. A single missing category is stored as a range with equal ends,
        // so 99 prints as [99,99]. Square brackets mark a closed end, round ones an open end.
        for (const ScoreValueRange* r : missing->GetMissingValues()) {
            out += std::string(r->GetLowEnd() ? "[" : "(") + ValueText(r->GetMin()) + "," + ValueText(r->GetMax()) +
                   (r->GetHighEnd() ? "]" : ")");
        }
        out += "}";
    }
    if (const ScoreVarStats* stats = var.GetVarStats()) {
        out += " stats{" + Number(stats->GetMin()) + "," + Number(stats->GetMax()) + "," + Number(stats->GetMean()) +
               "," + Number(stats->GetStddev()) + "}";
    }
    // The number after "enc" is the encoder's type. Codes are asked for label by label, in the
    // order of the label set, so the dump shows whether the encoder and the labels agree.
    if (const ScoreEncoder* encoder = var.GetEncoder()) {
        out += " enc" + std::to_string(encoder->GetEncoderType()) + "{";
        if (labels != nullptr) {
            for (const ScoreValueLabel* l : labels->GetAllValueLabels()) {
                out += ValueText(l->GetValue()) + "=" + std::to_string(encoder->EncodeConst(l->GetValue())) + ";";
            }
        }
        // The category count comes from the encoder itself. It would reveal codes left over from
        // labels that the field no longer has, as when a second categories element replaces the
        // first.
        out += "n" + std::to_string(encoder->GetNumberOfCategories()) + "}";
    }
    return out;
}

// Every message of the exception, "E<id>(<texts>)", joined by " / " in the order added.
std::string Chain(const VlmException& e) {
    // Messages stand in the order they were added, so the cause comes first and the enclosing
    // elements follow: "E260154(x) / E260223(variable;w)" is an unknown child x met inside the
    // variable w.
    std::vector<std::string> parts;
    for (const VlmException::ErrorInfo& info : e.GetMessages()) {
        parts.push_back("E" + std::to_string(info.messageId) + "(" + thrown::Join(info.params, ";") + ")");
    }
    return thrown::Join(parts, " / ");
}

// The fields of the document's root "dictionary" as dumps joined by " || ", or the chain of
// the refusal.
std::string Read(const std::string& xml) {
    // A refusal is returned as text, not rethrown, so one comparison covers both outcomes. A
    // document refused against expectation shows its chain in the failure output, where the dump
    // should have been.
    ParsedDocument doc(xml);
    DictionaryOnlyTranslator translator;
    translator.CreateTranscoder("UTF-8");
    try {
        // The caller owns the dictionary that ParseDictionary returns.
        std::unique_ptr<ScoreDictionary> dict(translator.ParseDictionary(doc.Root()));
        std::string out;
        // The expected texts list the fields in document order, so GetVarNames must keep that
        // order.
        for (const std::string& name : dict->GetVarNames()) {
            if (!out.empty()) out += " || ";
            out += Dump(*dict->GetVar(name));
        }
        return out;
    } catch (const VlmException& e) {
        return Chain(e);
    }
}

std::string Dictionary(const std::string& variables) {
    return "<dictionary>" + variables + "</dictionary>";
}

// A variable "v" with the given attributes after its name and the given children.
std::string Var(const std::string& attributes, const std::string& children = "") {
    // The name comes first and is fixed, so a case needs to give only what it is about. Tests that
    // need another name, or none, write out the element themselves.
    return "<variable name=\"v\" " + attributes + ">" + children + "</variable>";
}

const std::string kNumNominal = "storage-type=\"NUMERIC\" measurement-level=\"NOMINAL\"";
const std::string kStrNominal = "storage-type=\"STRING\" measurement-level=\"NOMINAL\"";
const std::string kNumScale = "storage-type=\"NUMERIC\" measurement-level=\"CONTINUOUS\"";
// The suffix that each failure inside the variable "v" gets as it leaves that variable. It begins
// with the separator, so a case can append it directly to the cause.
const std::string kInV = " / E260223(variable;v)";
// A failure inside a range passes two levels, the range first and then the variable. This constant
// is built from kInV and must stay below it, since objects in one source file are initialised in
// the order they are written.
const std::string kInRange = " / E260223(range;v)" + kInV;

// Numeric and string nominal fields, string and numeric ordinals, a continuous field with
// missing categories and a range, statistics (one of them not a number) and print formats.
const char* const kFixture =
    "<vorn-ml version=\"1.0\"><dictionary>"
    "<variable name=\"age\" label=\"Age in years\" storage-type=\"NUMERIC\" measurement-level=\"CONTINUOUS\">"
    "<missing-values><category value=\"99\"/><range><category value=\"100\"/><category value=\"200\"/></range>"
    "<category value=\"-1\"/></missing-values>"
    "<var-stats minimum=\"18\" maximum=\"90\" mean=\"41.5\" standard-deviation=\"12.25\"/>"
    "<format-spec decimals=\"1\" width=\"8\"/></variable>"
    "<variable name=\"region\" label=\"\" storage-type=\"NUMERIC\" measurement-level=\"NOMINAL\">"
    "<categories><category value=\"3\" display-value=\"North\"/><category value=\"1\" display-value=\"South\"/>"
    "<category value=\"2\"/></categories>"
    "<missing-values><category value=\"9\"/><range><lo value=\"-9\"/><hi value=\"-1\"/></range></missing-values>"
    "</variable>"
    "<variable name=\"colour\" label=\"Colour\" storage-type=\"STRING\" measurement-level=\"NOMINAL\">"
    "<format-spec width=\"12\"/>"
    "<categories><category value=\"red\" display-value=\"Red\"/><category value=\"green\" display-value=\"\"/>"
    "<category value=\"blue\" display-value=\"Blue &amp; co\"/></categories>"
    "<missing-values><category value=\"n/a\"/></missing-values></variable>"
    "<variable name=\"grade\" storage-type=\"STRING\" measurement-level=\"ORDINAL\">"
    "<categories><category value=\"low\"/><category value=\"mid\"/><category value=\"high\"/></categories>"
    "<var-stats minimum=\"1\" mean=\"n/a\" maximum=\"\"/></variable>"
    "<variable name=\"score\" storage-type=\"numeric\" measurement-level=\"ORDINAL\">"
    "<categories><category value=\"1\"/><category value=\"2\"/><category value=\"3\"/></categories>"
    "<format-spec decimals=\"0\" width=\"\"/></variable>"
    "</dictionary><model/></vorn-ml>";

TEST(VornDictionaryReader, FixtureReadsIntoTheExpectedFields) {
    ParsedDocument doc(kFixture);
    DictionaryOnlyTranslator translator;
    translator.CreateTranscoder("UTF-8");
    // Here the dictionary is a child of the root, so it has to be looked up first; the documents
    // given to Read have it as their root.
    std::unique_ptr<ScoreDictionary> dict(
        translator.ParseDictionary(BaseTranslator::GetChildByTag(doc.Root(), "dictionary")));
    std::vector<std::string> got;
    for (const std::string& name : dict->GetVarNames()) got.push_back(Dump(*dict->GetVar(name)));
    // Only string fields get an encoder (type 3); its codes follow the declared order, not the
    // alphabet. A numeric nominal or ordinal field keeps its categories without one.
    const std::vector<std::string> expected = {
        "age|Age in years|C0 d1 w8 miss{[99,99][100,200][-1,-1]} stats{18,90,41.5,12.25}",
        "region|region|N0 cats{3=North;1=South;2=2;} miss{[9,9][-9,-1]}",
        "colour|Colour|N1 w12 cats{'red'=Red;'green'=green;'blue'=Blue & co;} miss{['n/a','n/a']} "
        "enc3{'red'=0;'green'=1;'blue'=2;n3}",
        "grade|grade|O1 cats{'low'=low;'mid'=mid;'high'=high;} stats{1,S,S,S} enc3{'low'=0;'mid'=1;'high'=2;n3}",
        "score|score|O0 d0 cats{1=1;2=2;3=3;}",
    };
    // Several defaults are covered at once. An empty label falls back to the name (region) and an
    // empty display value to the category's value (green). The storage "numeric" in lower case
    // reads as a number, since only STRING makes a string field. The empty width of score counts
    // as not given, and the statistics of grade that are empty or not numbers become S.
    EXPECT_EQ(got, expected);

    // The ranges act as closed ranges of the field's missing values; categories stay valid.
    const ScoreDictVar* age = dict->GetVar("age");
    // 99 and -1 are single missing categories, 100 and 200 the closed ends of the range, and 150
    // lies inside it.
    for (const char* text : {"99", "100", "150", "200", "-1"}) {
        // CarefullyMakeVarValue hands over a new value, which the unique_ptr frees after each
        // round.
        std::unique_ptr<ScoreValue> v(translator.CarefullyMakeVarValue(age, std::string(text)));
        EXPECT_TRUE(age->IsMissingValue(v.get())) << text;
    }
    // 98 and 200.5 lie just outside the declared values. 0 lies between -1 and 99, so it shows
    // that the entries are kept as separate ranges and not merged into one span.
    for (const char* text : {"98", "200.5", "0"}) {
        std::unique_ptr<ScoreValue> v(translator.CarefullyMakeVarValue(age, std::string(text)));
        EXPECT_FALSE(age->IsMissingValue(v.get())) << text;
    }
    // For a string field the missing test compares texts: "n/a" matches the one-value range, while
    // the declared category "blue" stays valid.
    const ScoreDictVar* colour = dict->GetVar("colour");
    StringValue na("n/a");
    StringValue blue("blue");
    EXPECT_TRUE(colour->IsMissingValue(&na));
    EXPECT_TRUE(colour->IsValidValue(&blue));
}

TEST(VornDictionaryReader, SmallDocumentsReadIntoFields) {
    struct Case {
        const char* what;
        std::string xml;
        // The expected dumps, joined by " || " when the document has more than one field.
        std::string fields;
    };
    // Some results follow from how numbers are read. " 5" and "5" are the same number for a
    // numeric field, so only one [5,5] remains, and the maximum " 7 " reads as 7, while "1e400x"
    // is no number and becomes S. A format-spec changes only the attributes it gives: decimals 2
    // and width 9, followed by a width of -3, end as d2 w-3.
    const Case cases[] = {
        {"storage other than STRING is numeric, the label defaults to the name",
         Dictionary(Var("storage-type=\"string\" measurement-level=\"CONTINUOUS\"")), "v|v|C0"},
        {"empty categories without missing values are accepted", Dictionary(Var(kNumNominal, "<categories/>")),
         "v|v|N0 cats{}"},
        {"empty categories of a string field get an empty encoder", Dictionary(Var(kStrNominal, "<categories/>")),
         "v|v|N1 cats{} enc3{n0}"},
        {"missing values without categories", Dictionary(Var(kNumNominal, "<missing-values/>")), "v|v|N0 miss{}"},
        {"a later categories element replaces the earlier one",
         Dictionary(Var(kStrNominal, "<categories><category value=\"a\"/></categories>"
                                     "<categories><category value=\"b\"/><category value=\"c\"/></categories>")),
         "v|v|N1 cats{'b'=b;'c'=c;} enc3{'b'=0;'c'=1;n2}"},
        {"other children of missing-values are passed over, a repeated value kept once",
         Dictionary(Var(kNumScale, "<missing-values><note/><category value=\"5\"/><category value=\" 5\"/>"
                                   "</missing-values>")),
         "v|v|C0 miss{[5,5]}"},
        {"a range bound needs any element name and may be a blank text of a string field",
         Dictionary(Var(kStrNominal, "<missing-values><range><a value=\"x\"/><b value=\" \"/><c/></range>"
                                     "</missing-values>")),
         "v|v|N1 miss{['x',' ']} enc3{n0}"},
        {"statistics that are absent, empty or not numbers are system-missing",
         Dictionary(Var(kNumScale, "<var-stats minimum=\"abc\" maximum=\" 7 \" standard-deviation=\"1e400x\"/>")),
         "v|v|C0 stats{S,7,S,S}"},
        {"format-spec without attributes keeps the field's format",
         Dictionary(Var(kNumScale, "<format-spec/><format-spec decimals=\"\" width=\"\"/>")), "v|v|C0"},
        {"a later format-spec changes only what it gives",
         Dictionary(Var(kNumScale, "<format-spec decimals=\"2\" width=\"9\"/><format-spec width=\"-3\"/>")),
         "v|v|C0 d2 w-3"},
        {"a category inside a missing range of a field with no categories list checked",
         Dictionary(Var(kNumScale, "<missing-values><range><c value=\"1\"/><c value=\"3\"/></range></missing-values>")),
         "v|v|C0 miss{[1,3]}"},
        {"a category next to the missing values is fine",
         Dictionary(Var(kNumNominal, "<categories><category value=\"8\"/></categories>"
                                     "<missing-values><category value=\"9\"/></missing-values>")),
         "v|v|N0 cats{8=8;} miss{[9,9]}"},
        {"text and comments between elements are passed over",
         "<dictionary>\n  <!-- fields -->\n  " + Var(kNumScale) + "\n  <variable name=\"w\" " + kNumScale +
             "/>\n</dictionary>",
         "v|v|C0 || w|w|C0"},
    };
    // The description of the case is printed on failure, and the loop goes on, so one run shows
    // each case that differs.
    for (const Case& c : cases) EXPECT_EQ(Read(c.xml), c.fields) << c.what;
}

TEST(VornDictionaryReader, RefusedDocumentsGiveTheirMessageChains) {
    struct Case {
        const char* what;
        std::string xml;
        // The expected chain of messages, innermost cause first. A variable whose name is absent
        // or empty has no kInV at the end, because there is no name yet to report.
        std::string chain;
    };
    // The opening and closing parts of a missing range; the cases put the bounds in between. The
    // bounds are taken by position, the first as the lower and the second as the upper, whatever
    // their element is called.
    const std::string range = "<missing-values><range>";
    const std::string rangeEnd = "</range></missing-values>";
    // In 260292 the first text is the position of the offending category, counted from 0: with a,
    // b, c and the missing value c it is 2, and 6.5 inside [5,7] is at position 1. Empty
    // categories are accepted alone but refused with 260126 beside a missing-values element, even
    // an empty one, and whichever of the two comes first. An empty value gives 260285 for a
    // missing category but 260120 for a range bound.
    const Case cases[] = {
        {"no variable", "<dictionary/>", "E260283(dictionary)"},
        {"only text", "<dictionary> </dictionary>", "E260283(dictionary)"},
        {"another element", Dictionary("<field/>"), "E260178(field;variable;dictionary)"},
        {"no name", Dictionary("<variable " + kNumScale + "/>"), "E260120(name;variable)"},
        {"empty name", Dictionary("<variable name=\"\" " + kNumScale + "/>"), "E260285(name;variable)"},
        {"no storage", Dictionary(Var("measurement-level=\"CONTINUOUS\"")), "E260120(storage-type;variable)" + kInV},
        {"empty storage", Dictionary(Var("storage-type=\"\" measurement-level=\"NOMINAL\"")),
         "E260285(storage-type;variable)" + kInV},
        {"same name twice", Dictionary(Var(kNumScale) + Var(kNumNominal)), "E260202(v;dictionary)" + kInV},
        {"no level", Dictionary(Var("storage-type=\"NUMERIC\"")), "E260120(measurement-level;variable)" + kInV},
        {"empty level", Dictionary(Var("storage-type=\"NUMERIC\" measurement-level=\"\"")),
         "E260285(measurement-level;variable)" + kInV},
        {"unknown level", Dictionary(Var("storage-type=\"NUMERIC\" measurement-level=\"UNKNOWN\"")),
         "E260152(UNKNOWN;measurement-level)" + kInV},
        {"level compared case-sensitively", Dictionary(Var("storage-type=\"NUMERIC\" measurement-level=\"nominal\"")),
         "E260152(nominal;measurement-level)" + kInV},
        {"continuous string", Dictionary(Var("storage-type=\"STRING\" measurement-level=\"CONTINUOUS\"")),
         "E260211(CONTINUOUS;measurement-level;STRING;storage-type)" + kInV},
        {"unknown child", Dictionary(Var(kNumScale, "<notes/>")), "E260154(notes)" + kInV},
        {"categories holding another element",
         Dictionary(Var(kNumNominal, "<categories><value value=\"1\"/></categories>")),
         "E260152(value;category)" + kInV},
        {"category without value", Dictionary(Var(kNumNominal, "<categories><category/></categories>")),
         "E260120(value;category)" + kInV},
        {"numeric category not a number",
         Dictionary(Var(kNumNominal, "<categories><category value=\"one\"/></categories>")),
         "E260151(one;double)" + kInV},
        {"missing category without value", Dictionary(Var(kNumScale, "<missing-values><category/></missing-values>")),
         "E260120(value;category)" + kInV},
        {"missing category with an empty value",
         Dictionary(Var(kStrNominal, "<missing-values><category value=\"\"/></missing-values>")),
         "E260285(value;category)" + kInV},
        {"missing category not a number",
         Dictionary(Var(kNumScale, "<missing-values><category value=\"n/a\"/></missing-values>")),
         "E260151(n/a;double)" + kInV},
        {"range without bounds", Dictionary(Var(kNumScale, range + rangeEnd)), "E260117(category;range)" + kInRange},
        {"range with one bound", Dictionary(Var(kNumScale, range + "<c value=\"1\"/>" + rangeEnd)),
         "E260118(category;range)" + kInRange},
        {"lower bound without value", Dictionary(Var(kNumScale, range + "<c/><c value=\"2\"/>" + rangeEnd)),
         "E260120(value;category)" + kInRange},
        {"upper bound with an empty value",
         Dictionary(Var(kNumScale, range + "<c value=\"1\"/><c value=\"\"/>" + rangeEnd)),
         "E260120(value;category)" + kInRange},
        {"bound not a number", Dictionary(Var(kNumScale, range + "<c value=\"1\"/><c value=\"high\"/>" + rangeEnd)),
         "E260151(high;double)" + kInRange},
        {"empty categories with missing values",
         Dictionary(Var(kNumNominal, "<categories/><missing-values><category value=\"9\"/></missing-values>")),
         "E260126(v)" + kInV},
        {"empty categories with an empty missing-values element too",
         Dictionary(Var(kStrNominal, "<missing-values/><categories/>")), "E260126(v)" + kInV},
        {"a string category equal to a missing value",
         Dictionary(Var(kStrNominal, "<categories><category value=\"a\"/><category value=\"b\"/><category "
                                     "value=\"c\"/></categories><missing-values><category value=\"c\"/>"
                                     "</missing-values>")),
         "E260292(2;v)" + kInV},
        {"a numeric category equal to a missing value",
         Dictionary(Var(kNumNominal, "<categories><category value=\"1\"/><category value=\"9\"/></categories>"
                                     "<missing-values><category value=\"9\"/></missing-values>")),
         "E260292(1;v)" + kInV},
        {"a numeric category inside a missing range",
         Dictionary(Var(kNumNominal, "<categories><category value=\"1\"/><category value=\"6.5\"/></categories>"
                                     "<missing-values><range><c value=\"5\"/><c value=\"7\"/></range>"
                                     "</missing-values>")),
         "E260292(1;v)" + kInV},
        {"the system-missing number as a category",
         Dictionary(Var(kNumNominal, "<categories><category value=\"-1.7976931348623157e308\"/></categories>"
                                     "<missing-values/>")),
         "E260292(0;v)" + kInV},
        {"decimals not an integer", Dictionary(Var(kNumScale, "<format-spec decimals=\"1.5\"/>")),
         "E260151(1.5;integer)" + kInV},
        {"width not trimmed", Dictionary(Var(kNumScale, "<format-spec decimals=\"2\" width=\" 8\"/>")),
         "E260151( 8;integer)" + kInV},
        {"width beyond int", Dictionary(Var(kNumScale, "<format-spec width=\"4294967296\"/>")),
         "E260151(4294967296;integer)" + kInV},
        {"a failure in a later variable names that one",
         Dictionary(Var(kNumScale) + "<variable name=\"w\" " + kNumScale + "><x/></variable>"),
         "E260154(x) / E260223(variable;w)"},
    };
    // Format numbers are read more strictly than values: " 8" is refused because of its space, and
    // 4294967296, which is 2^32, is refused instead of wrapping to 0. In the last case the first
    // variable is read without error, so the chain names only w.
    for (const Case& c : cases) EXPECT_EQ(Read(c.xml), c.chain) << c.what;
}

TEST(VornDictionaryReader, NullElementAndTranscoder) {
    // The character references put characters beyond ASCII into the field name, the label, the
    // category and its display value, so each of the four has to pass through the transcoder.
    ParsedDocument doc(Dictionary("<variable name=\"Gr&#246;&#223;e\" label=\"H&#246;he\" " + kStrNominal +
                                  "><categories><category value=\"&#252;\" display-value=\"&#220;ber\"/></categories>"
                                  "</variable>"));
    // CreateTranscoder is left out on purpose here, unlike in Read, so that the reader has to make
    // its own.
    DictionaryOnlyTranslator translator;
    try {
        // The call is expected to throw; delete only frees the result should it return one. FAIL
        // then ends the test.
        delete translator.ParseDictionary(nullptr);
        FAIL() << "no exception";
    } catch (const VlmException& e) {
        EXPECT_EQ(Chain(e), "E260115(dictionary;vorn-ml)");
        // The two spaces before "in" belong to the message text and have to stay in the
        // expectation.
        EXPECT_EQ(e.GetErrorMessage(), "Missing node of 'dictionary' element  in 'vorn-ml'.");
    }
    // Without a transcoder the reader makes one for UTF-8: names, labels and categories come
    // out as UTF-8 bytes.
    ASSERT_EQ(translator.GetTranscoder(), nullptr);
    // The refused call above has left the translator without a transcoder, and the same translator
    // can still read a document afterwards.
    std::unique_ptr<ScoreDictionary> dict(translator.ParseDictionary(doc.Root()));
    EXPECT_NE(translator.GetTranscoder(), nullptr);
    ASSERT_EQ(dict->Size(), 1);
    // Octal escapes take at most three digits, so the "e" after \237 stays a letter; a hex escape
    // would take it as a further digit. The bytes \303\266 and \303\237 are the UTF-8 forms of
    // U+00F6 and U+00DF.
    EXPECT_EQ(Dump(*dict->GetVar("Gr\303\266\303\237e")),
              "Gr\303\266\303\237e|H\303\266he|N1 cats{'\303\274'=\303\234ber;} enc3{'\303\274'=0;n1}");
}

TEST(VornDictionaryReader, EncoderSetupIsThePMMLTranslatorsOwn) {
    // A null field is answered with false, not with an exception.
    EXPECT_FALSE(VORNTranslator::SetupCatEncoder(nullptr));
    DictVar continuous("c", ScoreDictVar::STRING_VAR);
    // The level was never set on this field, and its string storage alone is not enough: the call
    // returns false and leaves the field without an encoder.
    EXPECT_FALSE(VORNTranslator::SetupCatEncoder(&continuous));
    EXPECT_EQ(continuous.GetEncoder(), nullptr);

    // A numeric nominal field gets a numeric encoder (type 2) coding its labels in order.
    DictVar numeric("n", ScoreDictVar::kNUMERIC_VAR);
    // The level has to be set before the set-up call, since the field above was turned down
    // without one.
    numeric.SetMLevel(ScoreDictVar::NOMINAL);
    auto labels = std::make_unique<ValueLabelSet>();
    // The values are deliberately not in ascending order, so codes given by sorted value would
    // differ from codes given by position.
    for (double x : {30.0, 10.0, 20.0}) labels->Add(new ValueLbl(new NumericValue(x), ""));
    // release() hands the label set over to the field, which owns it from here on.
    numeric.SetValueLabels(labels.release());
    ASSERT_TRUE(VORNTranslator::SetupCatEncoder(&numeric));
    // 30 gets code 0 although it is the largest value, because codes follow the order of the
    // labels. The reader leaves numeric fields without an encoder, so a type 2 encoder comes only
    // from a direct call such as this one. The empty label after "n|" shows that the default to
    // the name is made by the reader, not by DictVar.
    EXPECT_EQ(Dump(numeric), "n||N0 cats{30=;10=;20=;} enc2{30=0;10=1;20=2;n3}");

    // An encoder already there is kept; only the new labels get codes after the old ones.
    const ScoreEncoder* kept = numeric.GetEncoder();
    // 5 is smaller than the values already there, so a set-up that sorted or started over would
    // give it code 0 and shift the others.
    numeric.AddScoreValueLabel(new NumericValue(5.0), "five");
    ASSERT_TRUE(VORNTranslator::SetupCatEncoder(&numeric));
    // The same pointer shows that the encoder was extended in place, so code that holds on to it
    // still sees a valid object.
    EXPECT_EQ(numeric.GetEncoder(), kept);
    // The codes 0 to 2 are unchanged and 5 gets the next free one, 3. Anything already encoded
    // with the old codes keeps its meaning.
    EXPECT_EQ(Dump(numeric), "n||N0 cats{30=;10=;20=;5=five;} enc2{30=0;10=1;20=2;5=3;n4}");
}

}  // namespace vorn_dictionary_reader_test
