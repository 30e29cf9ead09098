/*
 * Checks how AkPMMLParser and AkSettingsParser turn XML into a DOM and the DOM into an AkVarList.
 * Most tests build a small document with the string helpers, parse it through Parsed, fill a list
 * through FillPMML or FillSettingsDoc, and then look at the status code and at the variables and
 * encoders in the list. One test instead compares a text dump of a fixture with a stored listing.
 * The expected codes follow the stages: 104 to 106 come from parsing, 107 from filling without a
 * parse, and 108 to 111 from reading the fields.
 */
#include "xmlparse/AkPMMLParser.h"

#include "XmlDomTestUtil.h"
#include "XmlDumpUtil.h"
#include "xmlparse/AkSettingsParser.h"
#include "xmlparse/AkXDOMUtil.h"

#include "statbase/variables/AkContVar.h"
#include "statbase/variables/AkVarList.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>

#include <cfloat>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ak_pmml_parser_test {

using namespace AkXML_820;
using namespace xmlparse_test;
using AkCommon_820::AkStatus;
XERCES_CPP_NAMESPACE_USE

std::string Doc(const std::string& fields, const std::string& transformations = "") {
    // The pieces are pasted in unescaped, so callers pass well-formed XML. With the default
    // argument the document has no TransformationDictionary element, which one of the cases
    // expecting 110 relies on.
    return "<PMML><DataDictionary>" + fields + "</DataDictionary>" + transformations + "</PMML>";
}

// The derived field's name gets the prefix d_ while the field attribute holds the plain name. Bins
// are looked up by the field attribute, so the tests also show that the derived name plays no part
// in the match.
std::string Discretize(const std::string& field, const std::string& bins) {
    return "<DerivedField name='d_" + field + "' optype='categorical' dataType='string'><Discretize field='" + field +
           "'>" + bins + "</Discretize></DerivedField>";
}

// Parses in the constructor and keeps the parser, since the fill calls work on the document it has
// read. A failed parse raises no test failure here: the caller reads status, which lets
// ParseStatuses use broken input.
template <typename P>
struct Parsed {
    explicit Parsed(const std::string& xml) {
        std::istringstream in(xml);
        status = parser.ParseToDOM(in);
    }
    P parser;
    AkStatus status;
};

// What is left of a fill once its parser is gone: the helpers destroy the parser on return, so the
// tests read a list that has to stand on its own.
struct Filled {
    AkStatus status;
    AkVarList list;
};

// An empty names vector asks for the full dictionary. The parse is checked with EXPECT_TRUE
// because the ASSERT macros return without a value and do not compile in a function that returns
// Filled; after a failed parse the fill still runs and its status is returned.
Filled FillPMML(const std::string& xml, const std::vector<std::string>& names = {}, bool useBins = false) {
    Parsed<AkPMMLParser> p(xml);
    Filled f;
    EXPECT_TRUE(p.status.IsOK()) << p.parser.GetXercesMessage();
    f.status = p.parser.FillVarList(f.list, names, useBins);
    return f;
}

// A settings document with an empty parameter chain around the dictionaries.
std::string SettingsDoc(const std::string& fields, const std::string& transformations = "") {
    return "<PMML><DataDictionary>" + fields + "</DataDictionary>" + transformations +
           "<MiningBuildTask><Extension><Parameters/></Extension></MiningBuildTask></PMML>";
}

// With derived set, the list comes from FillTransDict, which takes no bins flag, so useBins has no
// effect then.
Filled FillSettingsDoc(const std::string& xml, bool useBins = false, bool derived = false) {
    Parsed<AkSettingsParser> p(xml);
    Filled f;
    EXPECT_TRUE(p.status.IsOK()) << p.status.GetErrorCode() << " " << p.parser.GetXercesMessage();
    f.status = derived ? p.parser.FillTransDict(f.list) : p.parser.FillVarList(f.list, useBins);
    return f;
}

// Gives null when the variable at i is of another class, so a wrong class shows up as a null
// pointer.
const AkContVar* Cont(const AkVarList& list, int i) { return dynamic_cast<const AkContVar*>(list.GetVarAt(i)); }

TEST(AkPMMLParser, ParseStatuses) {
    struct Case {
        const char* xml;
        long code;
    };
    // The root name is matched with its case and without a prefix, else the code is 105. A
    // DataDictionary has to be a direct child of the root: inside Header it does not count and the
    // code is 106. A second DataDictionary is accepted, and empty input gives 104 just like
    // mismatched tags.
    const Case cases[] = {
        {"<PMML><DataDictionary/></PMML>", 0},
        {"<PMML><Header/><DataDictionary/><DataDictionary/></PMML>", 0},
        {"", 104},
        {"<PMML><DataDictionary></PMML>", 104},
        {"<pmml><DataDictionary/></pmml>", 105},
        {"<x:PMML xmlns:x='urn:x'><DataDictionary/></x:PMML>", 105},
        {"<PMML/>", 106},
        {"<PMML><Header><DataDictionary/></Header></PMML>", 106},
    };
    for (const Case& c : cases) {
        Parsed<AkPMMLParser> p(c.xml);
        EXPECT_EQ(p.status.GetErrorCode(), c.code) << c.xml;
        EXPECT_EQ(p.parser.GetStatus(), p.status) << c.xml;
        if (c.code == 0) {
            EXPECT_TRUE(TagNameEquals(p.parser.GetRootElement(), "PMML"));
        } else {
            // A failed parse leaves no root element, and later calls do not get past it:
            // FillVarList returns the code of the parse again and SetModelElmt returns false.
            EXPECT_EQ(p.parser.GetRootElement(), nullptr) << c.xml;
            AkVarList list;
            EXPECT_EQ(p.parser.FillVarList(list, {}, false).GetErrorCode(), c.code) << c.xml;
            EXPECT_FALSE(p.parser.SetModelElmt(nullptr));
        }
    }
    Parsed<AkPMMLParser> bad("<PMML><a></PMML>");
    EXPECT_NE(bad.parser.GetXercesMessage(), "");
    // A parser that has not parsed yet has a code of its own, 107, distinct from those of a failed
    // parse.
    AkPMMLParser fresh;
    AkVarList list;
    EXPECT_EQ(fresh.FillVarList(list, {}, false).GetErrorCode(), 107);
}

// Dumps three fills of one parsed fixture into a single text and compares it with the stored
// listing. The headings and the order of the blocks are part of that text, so changing them here
// means changing the listing too.
TEST(AkPMMLParser, FixtureDictionaryMatchesTheListing) {
    AkPMMLParser reader;
    std::ifstream in(SharedDataPath("pmml/dictionary_and_stats.xml"), std::ios::binary);
    ASSERT_TRUE(reader.ParseToDOM(in).IsOK()) << reader.GetXercesMessage();
    std::ostringstream out;
    {
        // A new list per block keeps the dumps independent, while the reader and its document are
        // used again for the next fill.
        AkVarList list;
        out << "FillVarList(all, useBins false): " << Status(reader.FillVarList(list, {}, false)) << "\n";
        out << DumpVarList(list);
    }
    {
        AkVarList list;
        out << "FillVarList(score colour nosuch income, useBins true): "
            << Status(reader.FillVarList(list, {"score", "colour", "nosuch", "income"}, true)) << "\n";
        out << DumpVarList(list);
    }
    {
        AkVarList list;
        out << "FillVarList(all, useBins true): " << Status(reader.FillVarList(list, {}, true)) << "\n";
        out << DumpVarList(list);
    }
    const std::string expected = ReadFile(DataPath("dictionary_and_stats.varlists"));
    EXPECT_EQ(out.str(), expected);
    // On a mismatch the real output is kept on disk, where it can be compared with the listing as
    // a whole. The check above has to stay an EXPECT, since an ASSERT would leave the test before
    // this line.
    if (out.str() != expected) std::ofstream("/tmp/dictionary_and_stats.varlists.actual") << out.str();
    EXPECT_TRUE(reader.GetStatus().IsOK());
}

// Seven fields, each with its own mix of Value and Extension elements, show what becomes a
// category, a label or a missing code. The indexes used below follow the order of the fields in
// the document.
TEST(AkPMMLParser, LevelsValuesAndLabels) {
    Filled f = FillPMML(Doc(
        "<DataField name='o' optype='ordinal' dataType='integer'><Value value='5'/><Value value='3'/>"
        "<Value value='4'/></DataField>"
        "<DataField name='partly' optype='categorical' dataType='double'><Value value='1' displayValue='one'/>"
        "<Value value='2'/><Value value='3' displayValue='three'/></DataField>"
        "<DataField name='all' optype='categorical' dataType='double'><Value value='1' displayValue='one'/>"
        "<Value value='2' displayValue='two'/><Value value='3' displayValue='three'/></DataField>"
        "<DataField name='m' optype='categorical' dataType='integer'><Value value='1'/>"
        "<Value value='99' property='missing' displayValue='Missing'/>"
        "<Value value='98' property='invalid' displayValue='Bad'/>"
        "<Value value='97' property='whatever'/><Value property='missing' displayValue='orphan label'/></DataField>"
        "<DataField name='r1' optype='categorical' dataType='integer'>"
        "<Extension extender='x' name='invalidRangeLower' value='900'/>"
        "<Extension name='invalidRangeUpper' value='999'/></DataField>"
        "<DataField name='r2' optype='categorical' dataType='integer'>"
        "<Extension name='invalidRangeLower' value='900'/><Extension name='other' value='5'/>"
        "<Extension name='invalidRangeUpper' value='word'/></DataField>"
        "<DataField name='s' optype='whatever' dataType='string'><Value value='b'/><Value value='a'/>"
        "<Value value='' displayValue='empty'/></DataField>"));
    ASSERT_TRUE(f.status.IsOK()) << f.status.GetErrorCode();
    ASSERT_EQ(f.list.Size(), 7);
    const IAkEncoder* o = f.list.GetEncoderAt(0);
    EXPECT_EQ(f.list.GetVarAt(0)->GetMeasureLevel(), IAkVariable::NumericCategoricalLevel);
    ASSERT_EQ(o->GetNumberOfCategories(), 3);
    // Categories keep the order of the document: 5, 3, 4 are not sorted, although the field is
    // ordinal.
    EXPECT_EQ(o->DecodeNum(0), 5);
    EXPECT_EQ(o->DecodeNum(1), 3);
    EXPECT_EQ(o->DecodeNum(2), 4);
    EXPECT_TRUE(f.list.GetEncoderAt(1)->GetValueLabels()->empty());  // two labels for three values
    // Labels are kept when there is one for each value. In the field before, two labels for three
    // values drop them all, so no label can end up beside the wrong value.
    EXPECT_EQ(*f.list.GetEncoderAt(2)->GetValueLabels(), (std::vector<std::string>{"one", "two", "three"}));
    const IAkEncoder* m = f.list.GetEncoderAt(3);
    // A Value with a property is a missing code instead of a category, even when the property is
    // "whatever", so 1 is the one category left. Codes and labels are gathered separately: 97 has
    // no label, and the third label comes from the element without a value, yet both lists end up
    // with three entries.
    EXPECT_EQ(m->GetNumberOfCategories(), 1);
    EXPECT_EQ(*m->GetDiscreteMissValues(), (std::vector<double>{99, 98, 97}));
    EXPECT_EQ(*m->GetMissValueLabels(), (std::vector<std::string>{"Missing", "Bad", "orphan label"}));
    EXPECT_TRUE(m->IsMissing(99.0));
    double lo = 0, hi = 0;
    // Single missing codes do not make an interval; that takes the Extension elements of the next
    // two fields.
    EXPECT_FALSE(m->GetMissingInterval(lo, hi));
    // The extender is not examined.
    ASSERT_TRUE(f.list.GetEncoderAt(4)->GetMissingInterval(lo, hi));
    EXPECT_EQ(lo, 900);
    EXPECT_EQ(hi, 999);
    // The extension named "other" is passed over. The upper bound "word" does not read as a number
    // and becomes DBL_MAX without an error, which leaves a range from 900 upwards.
    ASSERT_TRUE(f.list.GetEncoderAt(5)->GetMissingInterval(lo, hi));
    EXPECT_EQ(lo, 900);
    EXPECT_EQ(hi, DBL_MAX);
    // An unknown optype on a string field is read as categorical. The empty value does not become
    // a category, so b and a remain, in document order.
    const IAkEncoder* s = f.list.GetEncoderAt(6);
    EXPECT_EQ(f.list.GetVarAt(6)->GetMeasureLevel(), IAkVariable::StringCategoricalLevel);
    ASSERT_EQ(s->GetNumberOfCategories(), 2);
    EXPECT_EQ(s->Decode(0), "b");
    EXPECT_EQ(s->Decode(1), "a");
    EXPECT_TRUE(s->GetValueLabels()->empty());  // one label for two values
    for (int i = 0; i < f.list.Size(); ++i) {
        EXPECT_EQ(f.list.GetVariableRole(i), IAkVariable::InputRole);
    }
}

// Reading stops at the first bad field and keeps the variables before it, which added counts. In
// the duplicate row, a and b are in the list when the second a gives 111, and c is not reached, so
// the count is 2.
TEST(AkPMMLParser, FieldErrorsEndTheReading) {
    struct Case {
        const char* label;
        std::string fields;
        long code;
        int added;
    };
    // The code 108 stands for a missing or empty attribute, 109 for a type or value that cannot be
    // read and 111 for a repeated name. The texts "1,5" and "INF" do not count as numbers. The
    // date type is refused here but accepted by the settings reader further down.
    const Case cases[] = {
        {"no name", "<DataField name='a' optype='continuous' dataType='double'/><DataField optype='continuous' dataType='double'/>", 108, 1},
        {"empty name", "<DataField name='' optype='continuous' dataType='double'/>", 108, 0},
        {"no dataType", "<DataField name='a' optype='continuous'/>", 108, 0},
        {"no optype", "<DataField name='a' dataType='double'/>", 108, 0},
        {"unknown dataType", "<DataField name='a' optype='continuous' dataType='boolean'/>", 109, 0},
        {"date in a PMML reader", "<DataField name='a' optype='continuous' dataType='date'/>", 109, 0},
        {"duplicate", "<DataField name='a' optype='continuous' dataType='double'/><DataField name='b' optype='categorical' dataType='string'/><DataField name='a' optype='categorical' dataType='string'/><DataField name='c' optype='continuous' dataType='double'/>", 111, 2},
        // A numeric value that does not read is refused, whatever its property.
        {"unreadable missing code", "<DataField name='a' optype='categorical' dataType='integer'><Value value='1'/></DataField><DataField name='b' optype='categorical' dataType='integer'><Value value='1'/><Value value='x' property='missing'/></DataField>", 109, 1},
        {"unreadable category", "<DataField name='a' optype='categorical' dataType='double'><Value value='1,5'/></DataField>", 109, 0},
        {"unreadable code of a continuous field", "<DataField name='a' optype='continuous' dataType='double'><Value value='INF' property='invalid'/></DataField>", 109, 0},
        {"a text field takes any text", "<DataField name='a' optype='categorical' dataType='string'><Value value='x' property='missing'/></DataField>", 0, 1},
        // The PMML reader ignores intervals.
        {"bad interval ignored", "<DataField name='a' optype='continuous' dataType='double'><Interval leftMargin='5' rightMargin='1'/></DataField>", 0, 1},
    };
    for (const Case& c : cases) {
        Filled f = FillPMML(Doc(c.fields));
        EXPECT_EQ(f.status.GetErrorCode(), c.code) << c.label;
        EXPECT_EQ(f.list.Size(), c.added) << c.label;
    }
    // Index 6 depends on the order of the rows, so a row added above the duplicate case shifts it.
    // The two fields named a differ in kind, continuous first and categorical second, so the level
    // tells which one was kept.
    Filled dup = FillPMML(Doc(cases[6].fields));  // the duplicate case
    EXPECT_EQ(dup.list.GetVarAt(0)->GetMeasureLevel(), IAkVariable::ContinuousLevel);  // the first "a" stays
}

// The filter selects but does not sort: asked for c, zzz and a, the list holds a and then c. A
// name that is not in the dictionary is passed over without an error.
TEST(AkPMMLParser, NameFilterKeepsDictionaryOrder) {
    const std::string xml = Doc(
        "<DataField name='a' optype='continuous' dataType='double'/>"
        "<DataField name='b' optype='continuous' dataType='date'/>"  // refused type, but not asked for
        "<DataField name='c' optype='categorical' dataType='string'/>");
    Filled f = FillPMML(xml, {"c", "zzz", "a"});
    ASSERT_TRUE(f.status.IsOK());
    ASSERT_EQ(f.list.Size(), 2);
    EXPECT_EQ(f.list.GetVarAt(0)->GetVariableName(), "a");
    EXPECT_EQ(f.list.GetVarAt(1)->GetVariableName(), "c");
    // The date type of b gives 109 as soon as b is asked for; above, the same field did no harm
    // because the filter left it out.
    EXPECT_EQ(FillPMML(xml, {"b"}).status.GetErrorCode(), 109);
    // A filter that matches nothing gives an empty list, unlike an empty filter, which gives the
    // full dictionary.
    EXPECT_EQ(FillPMML(xml, {"zzz"}).list.Size(), 0);
}

TEST(AkPMMLParser, Bins) {
    const std::string bins3 =
        "<DiscretizeBin binValue='%0'><Interval closure='openClosed' rightMargin='1'/></DiscretizeBin>"
        "<DiscretizeBin binValue='%1'><Interval closure='openClosed' leftMargin='1' rightMargin='2'/></DiscretizeBin>"
        "<DiscretizeBin binValue='%2'><Interval closure='openOpen' leftMargin='2'/></DiscretizeBin>";
    // Works on a copy, so bins3 can be used again. The placeholders are replaced in turn, first
    // occurrence each, so a value passed in must not contain a later placeholder.
    auto named = [&](const char* a, const char* b, const char* c) {
        std::string s = bins3;
        s.replace(s.find("%0"), 2, a);
        s.replace(s.find("%1"), 2, b);
        s.replace(s.find("%2"), 2, c);
        return s;
    };
    const std::string field = "<DataField name='x' optype='continuous' dataType='double'/>";
    // Numbers and words as bin values have to give the same result, because the cut points come
    // from the margins alone.
    for (const auto& values : {std::vector<const char*>{"0", "1", "2"}, std::vector<const char*>{"low", "mid", "high"}}) {
        Filled f = FillPMML(Doc(field, "<TransformationDictionary>" +
                                           Discretize("x", named(values[0], values[1], values[2])) +
                                           "</TransformationDictionary>"),
                            {}, true);
        ASSERT_TRUE(f.status.IsOK());
        const AkContVar* x = Cont(f.list, 0);
        ASSERT_NE(x, nullptr);
        // The margins give -DBL_MAX, 1, 2 and DBL_MAX, an absent margin standing for the extreme
        // double. The two ends become the minimum and maximum, the inner 1 and 2 the cut points,
        // and the three bins make three categories.
        EXPECT_EQ(x->GetMin(), -DBL_MAX);
        EXPECT_EQ(x->GetMax(), DBL_MAX);
        EXPECT_EQ(x->GetCutpoints(), (std::vector<double>{1, 2}));
        EXPECT_EQ(x->GetNumberOfCategories(), 3);
        // The cut points have to reach the binning encoder as well as the variable, so both are
        // checked.
        const AkContEncoder* encoder = dynamic_cast<const AkContEncoder*>(x->GetEncoder());
        ASSERT_NE(encoder, nullptr);
        ASSERT_NE(encoder->GetBinningEncoder(), nullptr);
        EXPECT_EQ(encoder->GetBinningEncoder()->GetBinningCutpoints(), (std::vector<double>{1, 2}));
    }
    // Without a transformation dictionary, or without a Discretize for the field: 110 at the
    // first continuous field; categorical fields before it are in the list.
    const std::string cat = "<DataField name='c' optype='categorical' dataType='string'/>";
    // The categorical c comes before x and needs no bins, hence one variable in the list when x
    // fails with 110.
    Filled none = FillPMML(Doc(cat + field), {}, true);
    EXPECT_EQ(none.status.GetErrorCode(), 110);
    EXPECT_EQ(none.list.Size(), 1);
    Filled other = FillPMML(
        Doc(cat + field, "<TransformationDictionary>" + Discretize("y", named("a", "b", "c")) + "</TransformationDictionary>"),
        {}, true);
    EXPECT_EQ(other.status.GetErrorCode(), 110);
    // The same document passes when bins are not asked for, so 110 depends on the flag and not on
    // the field itself.
    EXPECT_EQ(FillPMML(Doc(cat + field), {}, false).status.GetErrorCode(), 0);
}

// Calls the bin lookup directly. Around the wanted element stand a Discretize without a field, one
// for another field, a bin without a binValue and a second Discretize for x, none of which may
// disturb the result.
TEST(AkPMMLParser, SetBinsFrTransDict) {
    Parsed<AkPMMLParser> p(Doc("",
        "<TransformationDictionary>"
        "<DerivedField name='first'><Discretize/><Discretize field='other'/>"
        "<Discretize field='x'><DiscretizeBin binValue='a'><Interval leftMargin='word' rightMargin='5'/>"
        "<Interval leftMargin='7' rightMargin='8'/></DiscretizeBin>"
        "<DiscretizeBin/><DiscretizeBin binValue='c'><Interval leftMargin='9' rightMargin='INF'/></DiscretizeBin>"
        "</Discretize></DerivedField>"
        "<DerivedField name='second'><Discretize field='x'><DiscretizeBin binValue='z'/></Discretize></DerivedField>"
        "<DerivedField name='third'><Discretize field='y'><DiscretizeBin binValue='z'/></Discretize></DerivedField>"
        "</TransformationDictionary>"));
    ASSERT_TRUE(p.status.IsOK());
    // Both vectors start with content to show that the call replaces it instead of adding to it.
    std::vector<double> cuts = {42};
    std::vector<std::string> values = {"old"};
    // The right margins 5, 8 and INF are taken in turn; INF does not read as a number and becomes
    // DBL_MAX.
    ASSERT_TRUE(p.parser.SetBinsFrTransDict("x", cuts, values));
    // The first interval's unreadable left margin gives the lowest double; every interval adds
    // its right margin; the later left margins are not looked at.
    EXPECT_EQ(cuts, (std::vector<double>{-DBL_MAX, 5, 8, DBL_MAX}));
    // The bin without a binValue adds nothing, and "z" is absent because the first Discretize for
    // x wins over the one in the later derived field.
    EXPECT_EQ(values, (std::vector<std::string>{"a", "c"}));
    ASSERT_TRUE(p.parser.SetBinsFrTransDict("y", cuts, values));
    EXPECT_EQ(cuts, (std::vector<double>{-DBL_MAX}));  // only the placeholder: no interval
    EXPECT_EQ(values, (std::vector<std::string>{"z"}));
    // A field that is not found gives false and still empties both vectors, so no bins of an
    // earlier call remain.
    EXPECT_FALSE(p.parser.SetBinsFrTransDict("nosuch", cuts, values));
    EXPECT_TRUE(cuts.empty());
    EXPECT_TRUE(values.empty());
}

// The settings reader accepts the date and time types, each with a storage kind of its own, and
// reads Interval elements, whereas the PMML reader refuses a date field and ignores intervals.
TEST(AkPMMLParser, SettingsReaderStorageAndIntervals) {
    const std::string fields =
        "<DataField name='i' optype='continuous' dataType='integer'><Interval rightMargin='10'/></DataField>"
        "<DataField name='d' optype='continuous' dataType='date'/>"
        "<DataField name='t' optype='categorical' dataType='time'><Value value='1'/></DataField>"
        "<DataField name='ts' optype='continuous' dataType='dateTime'><Interval leftMargin='1'/>"
        "<Interval leftMargin='2' rightMargin='3'/></DataField>"
        "<DataField name='f' optype='continuous' dataType='float'/>"
        "<DataField name='s' optype='categorical' dataType='string'><Interval leftMargin='x'/></DataField>";
    // The margin "x" on the string field raises no error, while in the table below an unreadable
    // margin on an integer field gives 109, even though that field is categorical too.
    Filled f = FillSettingsDoc(SettingsDoc(fields));
    ASSERT_TRUE(f.status.IsOK()) << f.status.GetErrorCode();
    ASSERT_EQ(f.list.Size(), 6);
    // Listed in the order of the fields, since the loop pairs the two by index.
    const IAkVariable::VariableStorage storage[] = {IAkVariable::IntegerStorage, IAkVariable::DateStorage,
                                                    IAkVariable::TimeStorage,    IAkVariable::TimestampStorage,
                                                    IAkVariable::RealStorage,    IAkVariable::StringStorage};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f.list.GetVarAt(i)->GetVariableStorage(), storage[i]) << i;
    // The interval has no left margin, which leaves the lower end at -DBL_MAX.
    EXPECT_EQ(Cont(f.list, 0)->GetMin(), -DBL_MAX);
    EXPECT_EQ(Cont(f.list, 0)->GetMax(), 10);
    EXPECT_EQ(Cont(f.list, 3)->GetMin(), 2);  // the last interval wins
    EXPECT_EQ(Cont(f.list, 3)->GetMax(), 3);
    EXPECT_EQ(f.list.GetEncoderAt(2)->DecodeNum(0), 1);  // "time" is numeric

    struct Case {
        const char* label;
        const char* field;
        long code;
    };
    // An unreadable margin is an error here, in contrast to the margins of bins, where it turns
    // into an extreme double. An upper end below the lower one is refused, while equal ends such
    // as 1 and 1 pass.
    const Case cases[] = {
        {"upper below lower", "<DataField name='a' optype='continuous' dataType='double'><Interval leftMargin='5' rightMargin='1'/></DataField>", 109},
        {"unreadable left", "<DataField name='a' optype='continuous' dataType='double'><Interval leftMargin='x'/></DataField>", 109},
        {"unreadable right", "<DataField name='a' optype='categorical' dataType='integer'><Interval rightMargin='INF'/></DataField>", 109},
        {"unreadable numeric value", "<DataField name='a' optype='categorical' dataType='date'><Value value='2020-01-01'/></DataField>", 109},
        {"equal margins", "<DataField name='a' optype='continuous' dataType='double'><Interval leftMargin='1' rightMargin='1'/></DataField>", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FillSettingsDoc(SettingsDoc(c.field)).status.GetErrorCode(), c.code) << c.label;
    }
}

TEST(AkPMMLParser, SettingsReaderTransformationDictionary) {
    // No transformation dictionary: OK and nothing added.
    Filled none = FillSettingsDoc(SettingsDoc("<DataField name='a' optype='continuous' dataType='double'/>"), false, true);
    // The data field a must not show up either: FillTransDict takes its variables from derived
    // fields.
    EXPECT_TRUE(none.status.IsOK());
    EXPECT_EQ(none.list.Size(), 0);

    const std::string trans =
        "<TransformationDictionary>"
        "<DerivedField name='r' optype='continuous' dataType='double'>"
        "<Extension extender='AkSuite'><Interval leftMargin='0' rightMargin='5'/><Interval leftMargin='7'/></Extension>"
        "<Extension name='invalidRangeUpper' value='-1'/></DerivedField>"
        "<DerivedField name='x' optype='continuous' dataType='double'>"
        "<Discretize field='x'><DiscretizeBin><Interval rightMargin='1'/></DiscretizeBin><DiscretizeBin>"
        "<Interval leftMargin='1' rightMargin='2'/></DiscretizeBin><DiscretizeBin><Interval leftMargin='2'/>"
        "</DiscretizeBin></Discretize></DerivedField>"
        "</TransformationDictionary>";
    // The data dictionary is empty here, so both variables can only come from the derived fields.
    Filled f = FillSettingsDoc(SettingsDoc("", trans), false, true);
    ASSERT_TRUE(f.status.IsOK()) << f.status.GetErrorCode();
    ASSERT_EQ(f.list.Size(), 2);
    // Inside an Extension the first Interval counts, 0 to 5, whereas a DataField takes its last
    // one.
    EXPECT_EQ(Cont(f.list, 0)->GetMin(), 0);  // the first Interval of the Extension
    EXPECT_EQ(Cont(f.list, 0)->GetMax(), 5);
    double lo = 0, hi = 0;
    // Just the upper end of the missing range is given, -1, so the range begins at -DBL_MAX.
    ASSERT_TRUE(f.list.GetEncoderAt(0)->GetMissingInterval(lo, hi));
    EXPECT_EQ(lo, -DBL_MAX);
    EXPECT_EQ(hi, -1);
    // The field x carries a full Discretize with the margins 1 and 2, yet it leaves no trace:
    // there are no cut points, and the number of bins is -1.
    EXPECT_TRUE(Cont(f.list, 1)->GetCutpoints().empty());  // derived fields are never binned
    EXPECT_EQ(Cont(f.list, 1)->GetNBins(), -1);
}

}  // namespace ak_pmml_parser_test
