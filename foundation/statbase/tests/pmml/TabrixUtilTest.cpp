/*
 * Checks the AkTabrixUtil builders by flattening the element each returns and comparing the text,
 * from the root and simple arrays up to charts, records, model terms and matrices. Since the text
 * is compared whole, attribute order, child order and left-out parts are all part of the check.
 * Child elements are handed over to a builder by pointer, so a child that is not attached has to
 * be deleted by it; the Tracked class counts deletions to show this. Many builders are overloaded
 * for integers, reals and strings, and casts or explicit types in the calls choose between them.
 */
#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkTabrixUtil.h"
#include "statbase/pmml/AkVariateData.h"
#include "statbase/xml/XMLElement.h"

#include "TabrixTestSupport.h"
#include "ScopedLocale.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

namespace tabrix_util_test {

namespace ax = AkXML_820;
using ax::AkTabrixUtil;
using tabrixtest::Flat;

// Marker for a missing real. Array text shows it as "__MISSING__", while an attribute with this
// value is left out.
const double M = AkCommon_820::AkMV::kMissing;
// Neither NaN nor infinity is written as a number: the attribute that would hold it is dropped.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// An element that counts its own deletion, to see what a builder does with the children it
// is handed.
class Tracked : public ax::XMLElement {
public:
    // The counter belongs to the test and is only pointed to, so it has to outlive the element.
    Tracked(const std::string& name, int* deleted) : XMLElement(name), fpDeleted(deleted) {}
    // Runs also when the element is deleted through an XMLElement pointer, which is how the
    // builders hold it.
    ~Tracked() override { ++*fpDeleted; }

private:
    int* fpDeleted;
};

// Fills the three lists with different contents, so the output shows which one the type chose: "1
// 2" for integers, "0.5" for reals, "a" for strings.
ax::AkXMLCoordinates Coords(int type, const std::string& feature) {
    ax::AkXMLCoordinates c;
    c.fType = type;
    c.fFeature = feature;
    c.fIntValues = {1, 2};
    c.fDoubleValues = {0.5};
    c.fStringValues = {"a"};
    return c;
}

// ---------------------------------------------------------------- root and data elements

TEST(AkTabrixUtil, RootCarriesNamespacesVersionAndSchemaLocationInOrder) {
    // The attributes must come in exactly this order. The schema location starts with the same
    // address as the default namespace.
    EXPECT_EQ(Flat(AkTabrixUtil::BuildRoot()),
              "<Tabrix xmlns=\"http://xml.aksuite.example/tabrix\""
              " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"1.0\""
              " xsi:schemaLocation=\"http://xml.aksuite.example/tabrix/Tabrix_7.0.xsd\"/>");
}

// An empty description leaves the attribute out rather than writing it empty. In the last call the
// "<" must come out escaped in the attribute value.
TEST(AkTabrixUtil, DataElementsDescribedOnlyWhenDescriptionGiven) {
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemUnivarData("")), "<UnivariateData/>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemUnivarData("d")), "<UnivariateData description=\"d\"/>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemBivarData("d")), "<BivariateData description=\"d\"/>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemMultivariateData("")), "<MultivariateData/>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemStructuredData("a<b")),
              "<StructuredData description=\"a&lt;b\"/>");
}

// A count equal to the missing marker is left out, and so is a cardinality of -1. Zero is a proper
// value and is written, as the invalid count of the second case and the cardinality of the fourth
// show.
TEST(AkTabrixUtil, CountsLeaveOutMissingFrequenciesAndNegativeCardinality) {
    struct Case {
        double total, missing, invalid, cardinality;
        const char* text;
    };
    const Case cases[] = {
        {10, M, M, -1, "<Counts totalFreq=\"10\"/>"},
        {10, 2, 0, 3,
         "<Counts totalFreq=\"10\" missingFreq=\"2\" invalidFreq=\"0\" cardinality=\"3\"/>"},
        {10, M, M, M, "<Counts totalFreq=\"10\"/>"},
        {10, M, 1.5, 0, "<Counts totalFreq=\"10\" invalidFreq=\"1.5\" cardinality=\"0\"/>"},
        {kNaN, M, M, M, "<Counts/>"},  // a non-finite number is never written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCounts(c.total, c.missing, c.invalid,
                                                     c.cardinality)),
                  c.text);
        // The same numbers go through the overload that takes a holder, which must give the same
        // text as the one with separate arguments.
        ax::AkXMLCounts holder;
        holder.fTotalFreq = c.total;
        holder.fMissingFreq = c.missing;
        holder.fInvalidFreq = c.invalid;
        holder.fCardinality = c.cardinality;
        EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCounts(holder)), c.text);
    }
}

TEST(AkTabrixUtil, StatisticWritesValueUnlessMissing) {
    // The name is kept and only the value is dropped, so a reader can still see that the statistic
    // was meant to be there.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemStatistic("mean", M)), "<Statistic name=\"mean\"/>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemStatistic("mean", 2.5)),
              "<Statistic name=\"mean\" value=\"2.5\"/>");
    // Fifteen significant digits: one third becomes fifteen threes after the point.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemStatistic("sd", 1.0 / 3.0)),
              "<Statistic name=\"sd\" value=\"0.333333333333333\"/>");
    // Infinity is handled like a missing value: the name stays and the value attribute goes.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemStatistic("max", kInf)), "<Statistic name=\"max\"/>");
    // The text form writes both attributes always, an empty value included.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemStatistic("mode", std::string())),
              "<Statistic name=\"mode\" value=\"\"/>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemStatistic("mode", std::string("a&b"))),
              "<Statistic name=\"mode\" value=\"a&amp;b\"/>");
}

// ---------------------------------------------------------------- arrays

TEST(AkTabrixUtil, IntegerArraysWriteEveryDigit) {
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemArray(std::vector<int>{1, 25, 100})),
              "<Array type=\"int\" n=\"3\">1 25 100</Array>");
    const int p[] = {1, 25, 100};
    // The pointer form for integers writes no n attribute, although the count is passed. The
    // vector form above does write it, and so does the pointer form for reals.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemArray(p, 3)), "<Array type=\"int\">1 25 100</Array>");
    // The ends of the int range check that the sign and the last digit survive.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemArray(std::vector<int>{INT_MIN, INT_MAX, 0, -7})),
              "<Array type=\"int\" n=\"4\">-2147483648 2147483647 0 -7</Array>");
    // An empty vector still gets an empty text child, so start and end tags are written
    // separately. The null pointer below adds no child and gives a self-closing tag.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemArray(std::vector<int>{})),
              "<Array type=\"int\" n=\"0\"></Array>");
    // The cast picks the overload, as a bare nullptr would fit the pointer to int and the pointer
    // to double alike. The count of 3 is not used to read through the null pointer.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemArray(static_cast<const int*>(nullptr), 3)),
              "<Array type=\"int\"/>");
}

// A missing item keeps its place in the array as a marker, so n still equals the number of tokens:
// three here.
TEST(AkTabrixUtil, RealArraysUseFifteenDigitsAndMissingMarker) {
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemArray(std::vector<double>{0.5, M, 2})),
              "<Array type=\"real\" n=\"3\">0.5 __MISSING__ 2</Array>");
    // The text of C printf "%.15g" in the "C" locale.
    const double p[] = {1.0 / 3.0, 1e20, 1e-5, -0.0, 123456789012345678.0, 0.1};
    // With fifteen digits, 123456789012345678 is rounded to 1.23456789012346e+17. Negative zero
    // keeps its sign and prints as "-0", and 0.1 prints without trailing digits.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemArray(p, 6)),
              "<Array type=\"real\" n=\"6\">0.333333333333333 1e+20 1e-05 -0 "
              "1.23456789012346e+17 0.1</Array>");
    // Unlike the integer pointer form, this one writes n even for a null pointer, so the element
    // states 3 items and holds none.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemArray(static_cast<const double*>(nullptr), 3)),
              "<Array type=\"real\" n=\"3\"/>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemArray(std::vector<double>{})),
              "<Array type=\"real\" n=\"0\"></Array>");
}

// A locale with a decimal comma would turn 1.5 into "1,5" if the number were formatted by printf
// under the process locale. The output has to stay the same whatever locale the program runs in.
TEST(AkTabrixUtil, RealArraysIgnoreADecimalCommaLocale) {
    // Sets the locale for the length of the test. Where the machine lacks it, the test is skipped,
    // as it would prove nothing.
    xmltest::ScopedProcessLocale de("de_DE.UTF-8");
    if (!de.ok()) GTEST_SKIP() << "locale de_DE.UTF-8 not available";
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemArray(std::vector<double>{1.5, -0.25, 1234567.5})),
              "<Array type=\"real\" n=\"3\">1.5 -0.25 1234567.5</Array>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemStatistic("m", 2.5)),
              "<Statistic name=\"m\" value=\"2.5\"/>");
}

// Two separate steps: quotes and backslashes are escaped in each item regardless, but quoting is
// decided for the array as a whole. One item that needs quotes causes the others to be quoted too.
TEST(AkTabrixUtil, TextArraysEscapeAndQuoteAsAWhole) {
    struct Case {
        std::vector<std::string> items;
        const char* content;
    };
    // In the second case "x" needs no quotes itself but gets them because of "y z". In the third
    // the item holds a quote character yet no white space, so it is escaped and left unquoted.
    const Case cases[] = {
        {{"x", "y"}, "x y"},
        {{"x", "y z"}, "\"x\" \"y z\""},
        {{"a\"b", "c"}, "a\\\"b c"},
        {{"C:\\dir", "e"}, "C:\\\\dir e"},
        {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
        // Items that a reader splitting on white space would lose or split: all quoted.
        {{"", "x"}, "\"\" \"x\""},
        {{"x", ""}, "\"x\" \"\""},
        {{"a\tb", "c"}, "\"a\tb\" \"c\""},
        {{"a\nb"}, "\"a\nb\""},
        {{"a\rb", "c"}, "\"a\rb\" \"c\""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        ax::XMLElement* e = AkTabrixUtil::CreateElemArray(c.items);
        // The count is that of the items and not of the words, so "y z" counts once.
        std::string expected = "<Array type=\"string\" n=\"" + std::to_string(c.items.size()) +
                               "\">" + c.content + "</Array>";
        // The writer turns a carriage return in text into a character reference.
        if (std::string(c.content).find('\r') != std::string::npos) {
            // A bare carriage return would be turned into a line feed by an XML parser, so it has
            // to be written as a reference to survive. Replacing the first one is enough, since no
            // case holds more than one.
            expected.replace(expected.find('\r'), 1, "&#13;");
        }
        EXPECT_EQ(Flat(e), expected);
    }
}

// Checks the reverse direction: splitting the content must return the same items, including empty
// ones and those with blanks at either end. The lists hold no "<", "&" or carriage return, so the
// flattened text can be split without undoing XML escapes.
TEST(AkTabrixUtil, TextArraysSplitBackIntoExactlyTheirItems) {
    const std::vector<std::vector<std::string>> lists = {
        {"plain", "words"},
        {"", "", ""},
        {"a b", "", "c\td", "e\nf", "\"", "\\", "\\\"", " lead", "trail "},
        {"only\\", "x\"y"},
        {"   "},
    };
    for (const auto& items : lists) {
        ax::XMLElement* e = AkTabrixUtil::CreateElemArray(items);
        std::string flat = Flat(e);
        // The content lies between the end of the start tag and the last end tag. The first ">"
        // closes the start tag, as its attributes contain none.
        std::size_t open = flat.find('>') + 1;
        std::string content = flat.substr(open, flat.rfind("</Array>") - open);
        EXPECT_EQ(tabrixtest::SplitTokens(content), items) << content;
    }
}

// The caller has already joined and quoted the text, so it must not be escaped again: the quotes
// arrive as given. The count comes from the caller too, here 2 for the tokens "a b" and c.
TEST(AkTabrixUtil, TextGivenAsOneStringIsWrittenUnchanged) {
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemArray(std::string("\"a b\" c"), 2)),
              "<Array type=\"string\" n=\"2\">\"a b\" c</Array>");
}

// ---------------------------------------------------------------- content lists

TEST(AkTabrixUtil, StringListJoinsWithoutTraceOfLeadingEmptyItems) {
    // A blank goes in front of an item only once some text has been gathered. The leading empty
    // item thus leaves no trace, while the empty one after "a" leaves two blanks in a row: "a  b".
    ax::XMLElement* e = ax::XMLElement::Create("L");
    AkTabrixUtil::AddStringList(*e, std::vector<std::string>{"", "a", "", "b"});
    EXPECT_EQ(Flat(e), "<L>a  b</L>");

    // This list neither quotes nor escapes: the item "a b" can't be told from two items in the
    // result. The array builder is the one that keeps items apart.
    e = ax::XMLElement::Create("L");
    AkTabrixUtil::AddStringList(*e, std::vector<std::string>{"a b", "\"c\""});
    EXPECT_EQ(Flat(e), "<L>a b \"c\"</L>");
}

// The calls add to the same element one after another, and nothing separates one call's text from
// the next. "3 -4", "5", "0.25" and the marker therefore run together as "3 -450.25__MISSING__".
TEST(AkTabrixUtil, ListsAddOneTextChildEach) {
    ax::XMLElement* e = ax::XMLElement::Create("L");
    const int ints[] = {3, -4};
    const double reals[] = {0.25};
    AkTabrixUtil::AddIntList(*e, ints, 2);
    AkTabrixUtil::AddIntList(*e, std::vector<int>{5});
    AkTabrixUtil::AddDoublesList(*e, reals, 1);
    // A null pointer adds no text even though the count says 4.
    AkTabrixUtil::AddDoublesList(*e, static_cast<const double*>(nullptr), 4);
    AkTabrixUtil::AddDoublesList(*e, std::vector<double>{M});
    AkTabrixUtil::AddIntList(*e, ints, -1);  // a negative count is an empty list
    EXPECT_EQ(Flat(e), "<L>3 -450.25__MISSING__</L>");
}

TEST(AkTabrixUtil, ReplaceSpecialCharEscapesQuotesAndBackslashesIntoAClearedOutput) {
    // The output starts with old text to show that it is replaced and not appended to.
    std::string out = "stale";
    AkTabrixUtil::ReplaceSpecialChar("a\"b\\c", out);
    EXPECT_EQ(out, "a\\\"b\\\\c");
    // With empty input the output still has to be cleared, or the result of the previous call
    // would remain.
    AkTabrixUtil::ReplaceSpecialChar("", out);
    EXPECT_EQ(out, "");
}

// ---------------------------------------------------------------- coordinates

TEST(AkTabrixUtil, CoordinatesNameTheirSeriesAndHoldOneArray) {
    // Optional names are given as empty strings: the field is written here, while the empty
    // statistic is left out.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCoordinates("observed", "x", "",
                                                       std::vector<double>{1.5, 2})),
              "<Coordinates feature=\"observed\" field=\"x\">"
              "<Array type=\"real\" n=\"2\">1.5 2</Array></Coordinates>");
    // The feature is the exception to that: its attribute is written even when empty.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCoordinates("", "", "mean", std::vector<int>{7})),
              "<Coordinates feature=\"\" statistic=\"mean\">"
              "<Array type=\"int\" n=\"1\">7</Array></Coordinates>");
    // The integer pointer form keeps its habit of leaving n out when it is nested in a series.
    const int p[] = {4, 5};
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCoordinates("f", "", "", p, 2)),
              "<Coordinates feature=\"f\"><Array type=\"int\">4 5</Array></Coordinates>");
    const double q[] = {M};
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCoordinates("f", "", "", q, 1)),
              "<Coordinates feature=\"f\"><Array type=\"real\" n=\"1\">__MISSING__</Array>"
              "</Coordinates>");
    // The ready-made text and its count of 2 are taken over as they stand.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCoordinates("f", "", "", std::string("a b"), 2)),
              "<Coordinates feature=\"f\"><Array type=\"string\" n=\"2\">a b</Array>"
              "</Coordinates>");
    // The quoting rule for the whole array applies here as well: "b c" holds a blank, so "a" is
    // quoted too.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCoordinates(
                  "f", "", "", std::vector<std::string>{"a", "b c"})),
              "<Coordinates feature=\"f\"><Array type=\"string\" n=\"2\">\"a\" \"b c\"</Array>"
              "</Coordinates>");
}

// The extra element is the last argument but is written first. A null one is the same as leaving
// it out, as the second call shows.
TEST(AkTabrixUtil, CoordinatesExtraElementGoesBeforeTheArray) {
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCoordinates("f", "", "", std::vector<int>{1},
                                                       ax::XMLElement::Create("Extra"))),
              "<Coordinates feature=\"f\"><Extra/><Array type=\"int\" n=\"1\">1</Array>"
              "</Coordinates>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCoordinates("f", "", "", std::vector<double>{1},
                                                       nullptr)),
              "<Coordinates feature=\"f\"><Array type=\"real\" n=\"1\">1</Array></Coordinates>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCoordinates(
                  "f", "", "", std::vector<std::string>{"s"}, ax::XMLElement::Create("E"))),
              "<Coordinates feature=\"f\"><E/><Array type=\"string\" n=\"1\">s</Array>"
              "</Coordinates>");
}

// One holder with its three lists filled is used throughout and only fType changes, so the
// difference in output comes from the type alone.
TEST(AkTabrixUtil, CoordinatesHolderChoosesItsValuesByType) {
    ax::AkXMLCoordinates c = Coords(0, "f");
    c.fField = "x";
    c.fStatistic = "count";
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCoordinates(c)),
              "<Coordinates feature=\"f\" field=\"x\" statistic=\"count\">"
              "<Array type=\"int\" n=\"2\">1 2</Array></Coordinates>");
    c.fType = 1;
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCoordinates(c)),
              "<Coordinates feature=\"f\" field=\"x\" statistic=\"count\">"
              "<Array type=\"real\" n=\"1\">0.5</Array></Coordinates>");
    c.fType = 2;
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCoordinates(c)),
              "<Coordinates feature=\"f\" field=\"x\" statistic=\"count\">"
              "<Array type=\"string\" n=\"1\">a</Array></Coordinates>");
    // Types outside 0 to 2 give a null pointer and not an element without an array. The group and
    // list builders rely on this to skip such holders.
    for (int type : {-1, 3, 4}) {
        c.fType = type;
        EXPECT_EQ(AkTabrixUtil::CreateElemCoordinates(c), nullptr) << type;
    }
}

// The middle holder has type -1 and yields a null pointer. It must be passed over without ending
// the list, so "b" still follows "a".
TEST(AkTabrixUtil, CoordinatesGroupsSkipHoldersThatYieldNothing) {
    ax::AkXMLCoordinatesGroup g;
    g.fCoordinates = {Coords(0, "a"), Coords(-1, "skipped"), Coords(1, "b")};
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCoordinatesGroup(g)),
              "<CoordinatesGroup><Coordinates feature=\"a\"><Array type=\"int\" n=\"2\">1 2"
              "</Array></Coordinates><Coordinates feature=\"b\"><Array type=\"real\" n=\"1\">0.5"
              "</Array></Coordinates></CoordinatesGroup>");
    g.fDescription = "group";
    g.fCoordinates.clear();
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCoordinatesGroup(g)),
              "<CoordinatesGroup description=\"group\"/>");

    // Ready-made elements may include null pointers as well, and these are passed over in the same
    // way.
    std::vector<ax::XMLElement*> items = {ax::XMLElement::Create("B"), nullptr,
                                          ax::XMLElement::Create("C")};
    // The single element comes before those of the list.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCoordinatesGroup(ax::XMLElement::Create("A"), items,
                                                            "d")),
              "<CoordinatesGroup description=\"d\"><A/><B/><C/></CoordinatesGroup>");
    // With nothing to add and no description, an empty group element is still returned, not a null
    // pointer.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCoordinatesGroup(nullptr, {}, "")),
              "<CoordinatesGroup/>");
}

// The upper bound counts holders and not written elements. The lower bound does not limit the
// output: with 9 and 10, which exceed the list's length of four, the list is still written.
TEST(AkTabrixUtil, AddCoordinatesStopsAtTheUpperBoundOnly) {
    const std::vector<ax::AkXMLCoordinates> coords = {Coords(0, "a"), Coords(-1, "none"),
                                                      Coords(0, "c"), Coords(0, "d")};
    struct Case {
        int lower, upper;
        const char* features;
    };
    // For the second case the first three holders are looked at: "a", the one that yields nothing,
    // and "c". That gives "ac" and leaves "d" out. An upper bound of zero or less writes nothing.
    const Case cases[] = {
        {1, 2, "a"},      // the second holder yields nothing and still uses up a place
        {2, 3, "ac"},
        {0, 4, "acd"},
        {9, 10, "acd"},   // a list shorter than the lower bound is written in full
        {0, 0, ""},
        {0, -3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.features);
        ax::XMLElement e("D");
        AkTabrixUtil::AddCoordinatesToVarData(&e, coords, c.lower, c.upper);
        // The element is a local variable here, so a clone is given to Flat in its place.
        std::string text = Flat(e.Clone());
        std::string features;
        // Collects the single letter that follows the opening quote of each feature attribute. The
        // search text is nine characters long, hence pos + 9. Starting the next search at pos + 1
        // keeps the loop moving forward.
        for (std::size_t pos = text.find("feature=\""); pos != std::string::npos;
             pos = text.find("feature=\"", pos + 1)) {
            features += text[pos + 9];
        }
        EXPECT_EQ(features, c.features);
    }
    // Passing no element must simply return. There is nothing to compare, so the check is that the
    // call gets through.
    AkTabrixUtil::AddCoordinatesToVarData(nullptr, coords, 0, 4);  // nothing to add to
}

// ---------------------------------------------------------------- data elements

TEST(AkTabrixUtil, VarDataWritesCountsStatisticsThenCoordinatesByKind) {
    // One holder goes through the four kinds, so the texts differ only in what each kind allows:
    // two series for univariate, three for bivariate, and groups followed by the complete series
    // for multivariate.
    ax::AkVariateData d;
    ax::AkXMLCounts c1, c2;
    c1.fTotalFreq = 10;
    c2.fTotalFreq = 4;
    c2.fMissingFreq = 1;
    d.fCounts = {c1, c2};
    d.fStatNames = {"mean", "sd", "n"};
    // Names and texts are paired by position up to the shorter list, so "n" is dropped.
    d.fStatTexts = {"1.5", "0.2"};  // the third name has no value
    // Five series named "a" to "e", more than the limits of two and three, so the cut can be seen
    // by letter.
    for (int i = 0; i < 5; ++i) d.fCoordinates.push_back(Coords(0, std::string(1, 'a' + i)));
    ax::AkXMLCoordinatesGroup g;
    g.fDescription = "g";
    d.fCoordinatesGroups = {g};
    ax::AkXMLRecordInfo r;
    r.fType = 0;
    r.fRecordId = "r1";
    // A valid record is present, yet it shows up in none of the texts expected below.
    d.fRecordInfos = {r};

    // The part that the four kinds have in common: the counts in list order, then the statistics.
    const std::string head =
        "<Counts totalFreq=\"10\"/><Counts totalFreq=\"4\" missingFreq=\"1\"/>"
        "<Statistic name=\"mean\" value=\"1.5\"/><Statistic name=\"sd\" value=\"0.2\"/>";
    auto coord = [](char f) {
        return std::string("<Coordinates feature=\"") + f +
               "\"><Array type=\"int\" n=\"2\">1 2</Array></Coordinates>";
    };
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemVarData("UnivariateData", "u", d)),
              "<UnivariateData description=\"u\">" + head + coord('a') + coord('b') +
                  "</UnivariateData>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemVarData("BivariateData", "", d)),
              "<BivariateData>" + head + coord('a') + coord('b') + coord('c') +
                  "</BivariateData>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemVarData("MultivariateData", "", d)),
              "<MultivariateData>" + head + "<CoordinatesGroup description=\"g\"/>" +
                  coord('a') + coord('b') + coord('c') + coord('d') + coord('e') +
                  "</MultivariateData>");
    // Structured data writes the counts and statistics but neither series nor groups, though the
    // holder has both.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemVarData("StructuredData", "", d)),
              "<StructuredData>" + head + "</StructuredData>");
}

// Position decides the pairing: 2.0 goes to "mean", the marker to "median", and 7.0 has no name
// and is dropped. "median" has a partner, though a missing one, so its element is written without
// a value.
TEST(AkTabrixUtil, VarDataPairsRealStatisticsByPosition) {
    ax::AkVariateData d;
    EXPECT_TRUE(d.fStatIsText);
    d.fStatNames = {"mean", "median"};
    d.fStatValues = {2.0, M, 7.0};  // texts are chosen by default: nothing is written
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemVarData("UnivariateData", "", d)),
              "<UnivariateData/>");
    // Nothing but the flag changes between the two outputs, so setting fStatValues has no effect
    // until it is false.
    d.fStatIsText = false;
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemVarData("UnivariateData", "", d)),
              "<UnivariateData><Statistic name=\"mean\" value=\"2\"/>"
              "<Statistic name=\"median\"/></UnivariateData>");
}

// ---------------------------------------------------------------- record information

TEST(AkTabrixUtil, RecordInfoWritesAtMostTwoValueLists) {
    // The third list, {4}, is dropped without notice. The empty label is left out.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemRecordInfo(
                  "7", "", std::vector<std::vector<int>>{{1}, {2, 3}, {4}})),
              "<RecordInfo recordId=\"7\"><Array type=\"int\" n=\"1\">1</Array>"
              "<Array type=\"int\" n=\"2\">2 3</Array></RecordInfo>");
    // The record identifier is written even when empty, while the label is written only when it
    // has text.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemRecordInfo(
                  "", "case", std::vector<std::vector<double>>{{M}})),
              "<RecordInfo recordId=\"\" recordLabel=\"case\">"
              "<Array type=\"real\" n=\"1\">__MISSING__</Array></RecordInfo>");
    // The empty list needs its full type, as it is what selects the string overload.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemRecordInfo(
                  "1", "", std::vector<std::vector<std::string>>{})),
              "<RecordInfo recordId=\"1\"/>");
}

// As with coordinates, the type picks the list and the other two are ignored.
TEST(AkTabrixUtil, RecordInfoHoldersChooseByTypeAndSkipOthers) {
    ax::AkXMLRecordInfo r;
    r.fRecordId = "id";
    r.fRecordLabel = "lbl";
    r.fIntValues = {{1}};
    r.fDoubleValues = {{0.5}};
    r.fStringValues = {{"a b", "c"}, {"d"}, {"e"}};
    // The type has not been set yet, so it is still -1 and no element is built, although the
    // identifier, the label and the lists are filled.
    EXPECT_EQ(AkTabrixUtil::CreateElemRecordInfo(r), nullptr);
    // Quoting is decided per array: the first list holds "a b" and is quoted throughout, the
    // second holds only "d" and is not. The third list is beyond the limit of two.
    r.fType = 2;
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemRecordInfo(r)),
              "<RecordInfo recordId=\"id\" recordLabel=\"lbl\">"
              "<Array type=\"string\" n=\"2\">\"a b\" \"c\"</Array>"
              "<Array type=\"string\" n=\"1\">d</Array></RecordInfo>");

    // Copied after the type was set to 2, so both need a type of their own: 0 selects the
    // integers, and 3 is one that yields nothing.
    ax::AkXMLRecordInfo ints = r, none = r;
    ints.fType = 0;
    none.fType = 3;
    ax::XMLElement* parent = ax::XMLElement::Create("P");
    // The records are added in list order, and the one in the middle is skipped without an empty
    // element in its place.
    AkTabrixUtil::AddRecordInfos(*parent, {ints, none, r});
    EXPECT_EQ(Flat(parent),
              "<P><RecordInfo recordId=\"id\" recordLabel=\"lbl\">"
              "<Array type=\"int\" n=\"1\">1</Array></RecordInfo>"
              "<RecordInfo recordId=\"id\" recordLabel=\"lbl\">"
              "<Array type=\"string\" n=\"2\">\"a b\" \"c\"</Array>"
              "<Array type=\"string\" n=\"1\">d</Array></RecordInfo></P>");
}

// ---------------------------------------------------------------- generic and model terms

TEST(AkTabrixUtil, GenericElementsAddTheirAttributesInOrder) {
    // An empty text is written as an empty attribute, while the NaN two lines below drops the
    // attribute.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElem("E", "a", std::string())), "<E a=\"\"/>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElem("E", "a", 3.0)), "<E a=\"3\"/>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElem("E", "a", kNaN)), "<E/>");
    // The attributes are given in reverse alphabetical order to show that the order of the call is
    // kept and nothing is sorted.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElem("E", "b", "2", "a", "1")), "<E b=\"2\" a=\"1\"/>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElem("E", "c", "3", "b", "2", "a", "1")),
              "<E c=\"3\" b=\"2\" a=\"1\"/>");
}

TEST(AkTabrixUtil, ModelTermsAndFieldInfo) {
    // For field information an empty text value is left out, so the null flag alone describes the
    // field.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemFieldInfo("x", std::string(), true)),
              "<FieldInfo fieldName=\"x\" isNull=\"true\"/>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemFieldInfo("x", std::string("v"), false)),
              "<FieldInfo fieldName=\"x\" fieldValue=\"v\" isNull=\"false\"/>");
    // A missing real is left out too, but this does not set the flag: isNull is just what the
    // caller passed. The next call shows that 0.0 is written as a value.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemFieldInfo("x", M, false)),
              "<FieldInfo fieldName=\"x\" isNull=\"false\"/>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemFieldInfo("x", 0.0, false)),
              "<FieldInfo fieldName=\"x\" fieldValue=\"0\" isNull=\"false\"/>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemCovariate("age", 2)),
              "<Covariate field=\"age\" power=\"2\"/>");
    // A factor differs from field information here: its empty value is written.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemFactor("g", std::string(), true)),
              "<Factor field=\"g\" value=\"\" nest=\"true\"/>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemFactor("g", 1.25, false)),
              "<Factor field=\"g\" value=\"1.25\" nest=\"false\"/>");
    // An empty parameter name leaves the attribute out.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemRegressionParameter("", true)),
              "<RegressionParameter isIntercept=\"true\"/>");
    // The elements of the first list come before those of the second, and the null pointer between
    // them is skipped.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemRegressionParameter(
                  {ax::XMLElement::Create("A"), nullptr}, {ax::XMLElement::Create("B")}, "b1",
                  false)),
              "<RegressionParameter name=\"b1\" isIntercept=\"false\"><A/><B/>"
              "</RegressionParameter>");
}

TEST(AkTabrixUtil, LabelsHoldOneChild) {
    // An empty label text leaves out the attribute, and a null child below adds nothing.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemLabel("")), "<Label/>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemLabel("L", nullptr)), "<Label label=\"L\"/>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemLabel("L", ax::XMLElement::Create("C"))),
              "<Label label=\"L\"><C/></Label>");
    // This overload first builds a regression parameter from the two lists, the name and the flag,
    // then makes it the label's one child. The label text comes last in the call but sits on the
    // outer element.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemLabel({ax::XMLElement::Create("F")}, {}, "p", true,
                                                 "L")),
              "<Label label=\"L\"><RegressionParameter name=\"p\" isIntercept=\"true\"><F/>"
              "</RegressionParameter></Label>");
}

// ---------------------------------------------------------------- matrices and segments

TEST(AkTabrixUtil, RowColLabelsAndIndicesCarryTheirDimension) {
    // The dimension is written even when there are no labels to hold.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemRowColLabels("row")),
              "<RowColLabels dimension=\"row\"/>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemRowColLabels(ax::XMLElement::Create("A"), "col")),
              "<RowColLabels dimension=\"col\"><A/></RowColLabels>");
    // The explicit vector type selects the list overload, and its null entry is skipped.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemRowColLabels(
                  std::vector<ax::XMLElement*>{nullptr, ax::XMLElement::Create("B")}, "both")),
              "<RowColLabels dimension=\"both\"><B/></RowColLabels>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemIndices(ax::XMLElement::Create("A"), "row")),
              "<Indices dimension=\"row\"><A/></Indices>");
}

// The number of entries decides: one or two lists are attached, while any other number gives an
// element without children.
TEST(AkTabrixUtil, MatrixLabelsTakeOneOrTwoListsAndDeleteAnyOther) {
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemMatrixLabels({ax::XMLElement::Create("R")})),
              "<MatrixLabels><R/></MatrixLabels>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemMatrixLabels(
                  {ax::XMLElement::Create("R"), ax::XMLElement::Create("C")})),
              "<MatrixLabels><R/><C/></MatrixLabels>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemMatrixLabels({})), "<MatrixLabels/>");

    int deleted = 0;
    // The null pointer counts as an entry, so this is a list of three although it holds only two
    // elements. Neither of them may be attached.
    std::vector<ax::XMLElement*> three = {new Tracked("A", &deleted), nullptr,
                                          new Tracked("C", &deleted)};
    ax::XMLElement* e = AkTabrixUtil::CreateElemMatrixLabels(three);
    // Checked before e is used, so the deletions must have happened inside the builder.
    EXPECT_EQ(deleted, 2);  // handed over, not attached: not leaked
    EXPECT_EQ(Flat(e), "<MatrixLabels/>");
    EXPECT_EQ(deleted, 2);  // and not deleted a second time with the element
}

TEST(AkTabrixUtil, MatrixOrdersItsChildrenAndOmitsColumnsWhenSymmetric) {
    // Makes a new array for each matrix, because a builder takes over the element it is given and
    // the same one can't go into two parents.
    auto content = [] { return AkTabrixUtil::CreateElemArray(std::vector<double>{1, 2, 3}); };
    // A symmetric 2 x 2 matrix is given by its packed triangle, 2 * 3 / 2 = 3 values. The column
    // count of 2 is passed but not written, since it equals the number of rows.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemMatrix(nullptr, {}, content(), nullptr, 2, 2,
                                                  "symmetric", true)),
              "<Matrix kind=\"symmetric\" nbRows=\"2\" rowMajor=\"true\">"
              "<Array type=\"real\" n=\"3\">1 2 3</Array></Matrix>");
    // Shows the full order of children: the first element, the two of the list, the array, then
    // the labels. Being of kind "any", the matrix states its 3 columns.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemMatrix(
                  ax::XMLElement::Create("First"),
                  {ax::XMLElement::Create("P1"), ax::XMLElement::Create("P2")}, content(),
                  ax::XMLElement::Create("MatrixLabels"), 1, 3, "any", false)),
              "<Matrix kind=\"any\" nbRows=\"1\" nbCols=\"3\" rowMajor=\"false\"><First/><P1/>"
              "<P2/><Array type=\"real\" n=\"3\">1 2 3</Array><MatrixLabels/></Matrix>");
    // The largest 32-bit unsigned value must print as such and not as -1, which a signed
    // conversion would give. Leaving out the columns depends on the kind and not on the value:
    // zero columns are written for "diagonal".
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemMatrix(nullptr, {}, nullptr, nullptr, 4294967295u, 0,
                                                  "diagonal", true)),
              "<Matrix kind=\"diagonal\" nbRows=\"4294967295\" nbCols=\"0\" rowMajor=\"true\"/>");

    // The list argument is attached when it has exactly two elements, as above. The list of three
    // here and the list of one further down are deleted by the builder instead.
    int deleted = 0;
    ax::XMLElement* e = AkTabrixUtil::CreateElemMatrix(
        nullptr,
        {new Tracked("P", &deleted), new Tracked("Q", &deleted), new Tracked("R", &deleted)},
        nullptr, nullptr, 1, 1, "any", true);
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(Flat(e), "<Matrix kind=\"any\" nbRows=\"1\" nbCols=\"1\" rowMajor=\"true\"/>");
    e = AkTabrixUtil::CreateElemMatrix(nullptr, {new Tracked("P", &deleted)}, nullptr, nullptr,
                                       1, 1, "any", true);
    // One more than the 3 before: the single element was deleted during the call, while the matrix
    // itself still exists.
    EXPECT_EQ(deleted, 4);
    // This matrix is not passed to Flat, so the test deletes it itself.
    delete e;
}

TEST(AkTabrixUtil, SegmentsHoldTheirNonNullParts) {
    // The cast chooses between the overload for a single element and the one for a list.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemSegmentInfo(static_cast<ax::XMLElement*>(nullptr))),
              "<SegmentInfo/>");
    // The null entry after the field is skipped, so the segment holds one child.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemSegmentInfo(
                  std::vector<ax::XMLElement*>{AkTabrixUtil::CreateElemFieldInfo("a", "1", false),
                                               nullptr})),
              "<SegmentInfo><FieldInfo fieldName=\"a\" fieldValue=\"1\" isNull=\"false\"/>"
              "</SegmentInfo>");
    // The information comes before the data. If either is null the other is written alone, as the
    // last check shows.
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemSegmentData(ax::XMLElement::Create("I"),
                                                       ax::XMLElement::Create("D"))),
              "<SegmentData><I/><D/></SegmentData>");
    EXPECT_EQ(Flat(AkTabrixUtil::CreateElemSegmentData(nullptr, ax::XMLElement::Create("D"))),
              "<SegmentData><D/></SegmentData>");
}

}  // namespace tabrix_util_test
