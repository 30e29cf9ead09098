/*
 * Exercises the saved-text layer in both directions: the lines that XMLObj and the header
 * functions write, and what the Parse functions accept back. Single values go through two helpers,
 * ValueLine for the text of one WriteSubElement call and ReadOne for one ParseValue call. Writers
 * put the line feed in front of a line while readers take line by line, so tests cut the first
 * character with substr(1) before reading saved text back. The readers' shared state is the stream
 * position, so reads must follow the written order. Failed reads are mostly checked twice: for the
 * false result and for a target that keeps its earlier value.
 */
#include "statbase/core/AkMV.h"
#include "statbase/core/IOException.h"
#include "statbase/xml/SaveXML.h"
#include "statbase/xml/SaveXMLTags.h"

#include "SaveXMLTestFile.h"
#include "ScopedLocale.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace save_xml_test {

namespace ax = AkXML_820;

// Written as the word Missing instead of digits. The double next to -DBL_MAX is still written as a
// number, so the writer has to match the value exactly and not by nearness.
const double kMissing = AkCommon_820::AkMV::kMissing;
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Compares the stored bytes, because == treats -0.0 and 0.0 as equal and would not notice a sign
// lost on the way through the text.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The line one WriteSubElement call writes for an object at depth 0.
template <typename T>
std::string ValueLine(T value) {
    // T is deduced, so the argument's type picks the WriteSubElement overload. The result starts
    // with a line feed and one tab, since values stand one level deeper than their object:
    // ValueLine(true) gives a line feed, a tab and an Int element with value 1.
    std::ostringstream out;
    ax::XMLObj("o", 0).WriteSubElement(out, value);
    return out.str();
}

// Reads one value of type T from the text.
template <typename T>
bool ReadOne(const std::string& text, T& value) {
    // The stream lives only for this call, so a test that needs to see what a reader leaves behind
    // must keep its own stream and call ParseValue directly.
    std::istringstream in(text);
    return ax::ParseValue(in, value);
}

TEST(SaveXMLTags, Values) {
    EXPECT_EQ(SaveXMLTags::XML_ELE_ROOT, "AkXMLRoot");
    EXPECT_EQ(SaveXMLTags::XML_ELE_HEADER, "AkXMLRoot");
    EXPECT_EQ(SaveXMLTags::XML_ATT_COPYRIGHT, "copyright");
    EXPECT_EQ(SaveXMLTags::XML_ELE_OBJ, "Obj");
    EXPECT_EQ(SaveXMLTags::XML_ATT_OBJ, "name");
    EXPECT_EQ(SaveXMLTags::XML_ELE_INT, "Int");
    EXPECT_EQ(SaveXMLTags::XML_ELE_LONG, "Long");
    EXPECT_EQ(SaveXMLTags::XML_ELE_DOUBLE, "Double");
    EXPECT_EQ(SaveXMLTags::XML_ELE_STRING, "String");
    // Joining the four attribute names checks them in one comparison; a change to one of them
    // changes the joined text.
    EXPECT_EQ(SaveXMLTags::XML_ATT_INT + SaveXMLTags::XML_ATT_LONG + SaveXMLTags::XML_ATT_DOUBLE +
                  SaveXMLTags::XML_ATT_STRING,
              "valuevaluevaluevalue");
    EXPECT_EQ(SaveXMLTags::XML_VAL_MISSING, "Missing");
    EXPECT_EQ(SaveXMLTags::SAVEXML_DTD_LOC, "savexml.dtd");
    EXPECT_TRUE(SameBits(ax::MV::gMissingValue, -DBL_MAX));
}

// ---------------------------------------------------------------- writing

TEST(SaveXMLWrite, WholeDocumentLayout) {
    // The callback's output lands between the root's start and end tags; the declaration, DOCTYPE
    // and root lines in the expected text come from SaveDocument.
    std::string doc = savexmltest::SaveDocument([](std::ostream& out) {
        ax::XMLObj outer("AkCatVar", 0);
        EXPECT_EQ(outer.StartObj(out), 0);
        EXPECT_EQ(outer.WriteSubElement(out, 3), 0);
        // The depth is passed by hand and not taken from the enclosing object. Depth 1 puts one
        // tab before the Obj tags and two before the values inside, so a wrong number would
        // misplace the whole block.
        ax::XMLObj inner("Inner object", 1);
        inner.StartObj(out);
        inner.WriteSubElement(out, 0.1);
        inner.WriteSubElement(out, std::string("a&b \"q\" <x>"));
        inner.EndObj(out);
        // There is no tag for bool: true and false are saved as Int with 1 and 0, which is also
        // the form the bool reader expects.
        outer.WriteSubElement(out, true);
        outer.WriteSubElement(out, false);
        // The argument's type, not its size, selects the tag. This long becomes Long, while the
        // unsigned 4294967295 below is written as Int although it exceeds INT_MAX, so it can only
        // be read back into an unsigned int.
        outer.WriteSubElement(out, 1000000000000000L);
        outer.WriteSubElement(out, 4294967295u);
        outer.WriteSubElement(out, kMissing);
        outer.WriteSubElement(out, -7);
        outer.WriteSubElement(out, "text");
        EXPECT_EQ(outer.EndObj(out), 0);
    });
    // Each line feed belongs to the line after it, hence none follows the root's end tag.
    EXPECT_EQ(doc,
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
              "<!DOCTYPE AkXMLRoot SYSTEM \"savexml.dtd\">\n"
              "<AkXMLRoot copyright=\"Copyright test\">\n"
              "<Obj name=\"AkCatVar\">\n"
              "\t<Int value=\"3\"/>\n"
              "\t<Obj name=\"Inner object\">\n"
              "\t\t<Double value=\"0.1\"/>\n"
              "\t\t<String value=\"a&amp;b &quot;q&quot; &lt;x&gt;\"/>\n"
              "\t</Obj>\n"
              "\t<Int value=\"1\"/>\n"
              "\t<Int value=\"0\"/>\n"
              "\t<Long value=\"1000000000000000\"/>\n"
              "\t<Int value=\"4294967295\"/>\n"
              "\t<Double value=\"Missing\"/>\n"
              "\t<Int value=\"-7\"/>\n"
              "\t<String value=\"text\"/>\n"
              "</Obj>\n"
              "</AkXMLRoot>");
}

TEST(SaveXMLWrite, RootTagsAndNames) {
    std::ostringstream out;
    ax::WriteHeader(out, "A & \"B\"");
    ax::EndHeader(out);
    EXPECT_EQ(out.str(), "<AkXMLRoot copyright=\"A &amp; &quot;B&quot;\">\n</AkXMLRoot>");
    ax::XMLObj obj("name", 4);
    EXPECT_EQ(obj.GetName(), "name");
    EXPECT_EQ(obj.GetNTabs(), 4);
    // Depth 4 gives four tabs before the object's own tags and five before its value.
    std::ostringstream lines;
    obj.StartObj(lines);
    obj.WriteSubElement(lines, 2L);
    obj.EndObj(lines);
    EXPECT_EQ(lines.str(),
              "\n\t\t\t\t<Obj name=\"name\">\n\t\t\t\t\t<Long value=\"2\"/>\n\t\t\t\t</Obj>");
}

TEST(SaveXMLWrite, DoubleIsShortestRoundTripTextInEveryLocale) {
    struct Case {
        double value;
        const char* text;
    };
    // The expected text is the shortest that reads back to the same double: 0.1 needs one digit,
    // but 0.1 + 0.2 is a different double from 0.3 and needs 17. Scientific notation is used where
    // it is shorter, so 1e15 becomes 1e+15.
    const Case cases[] = {
        {0.1, "0.1"},
        {2.0, "2"},
        {1e-20, "1e-20"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-2.5, "-2.5"},
        {123456.789, "123456.789"},
        {1e15, "1e+15"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {std::nextafter(-DBL_MAX, 0.0), "-1.7976931348623155e+308"},
        {5e-324, "5e-324"},
        {-0.0, "-0"},
        {kInf, "inf"},
        {-kInf, "-inf"},
        {kNaN, "nan"},
        {kMissing, "Missing"},
    };
    // Kept as a lambda so that the same table runs first under the locale in force and then under
    // one whose decimal sign is a comma.
    auto check = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(ValueLine(c.value), std::string("\n\t<Double value=\"") + c.text + "\"/>");
        }
    };
    check();
    xmltest::ScopedProcessLocale comma("de_DE.UTF-8");
    // The first pass is already done at this point, so skipping gives up only the decimal-comma
    // pass.
    if (!comma.ok()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    check();
}

// A parser turns a literal tab or line break inside an attribute into a blank, so these go out as
// character references. In the two-blank text one blank is leading and the other trailing, and
// both are coded.
TEST(SaveXMLWrite, StringEscapesQuotesAndLineBreaks) {
    EXPECT_EQ(ValueLine(std::string("a&b")), "\n\t<String value=\"a&amp;b\"/>");
    EXPECT_EQ(ValueLine(std::string("  ")), "\n\t<String value=\"&#32;&#32;\"/>");
    EXPECT_EQ(ValueLine(std::string("l1\nl2\r\"\t")),
              "\n\t<String value=\"l1&#10;l2&#13;&quot;&#9;\"/>");
    EXPECT_EQ(ValueLine(std::string()), "\n\t<String value=\"\"/>");
}

// ---------------------------------------------------------------- reading values

TEST(SaveXMLRead, DoublesReadBackBitForBit) {
    std::vector<double> values = {0.1,     1.0 / 3.0, 0.1 + 0.2, 1e-20, -2.5,  1e15,   DBL_MAX,
                                  DBL_MIN, 5e-324,    -0.0,      0.0,   kInf,  -kInf,  kMissing,
                                  std::nextafter(1.0, 2.0), std::nextafter(-DBL_MAX, 0.0),
                                  123456789.123456789, 2.2250738585072009e-308};
    // Adds 199 values of mixed sign and size: i % 40 - 20 runs from -20 to 19, so i = 1 gives
    // sin(1) * 1e-19, about 8.4e-20.
    for (int i = 1; i < 200; ++i) values.push_back(std::sin(i) * std::pow(10.0, i % 40 - 20));
    xmltest::ScopedProcessLocale comma("de_DE.UTF-8");
    for (double v : values) {
        // The start value 42.0 is not in the list, so a reader that reports success without
        // storing anything fails the bit comparison.
        double back = 42.0;
        ASSERT_TRUE(ReadOne(ValueLine(v).substr(1), back)) << ValueLine(v);
        EXPECT_TRUE(SameBits(v, back)) << ValueLine(v);
    }
    // NaN is checked apart from the list, because its bits need not survive a text that says only
    // nan.
    double nan = 0.0;
    ASSERT_TRUE(ReadOne(ValueLine(kNaN).substr(1), nan));
    EXPECT_TRUE(std::isnan(nan));
}

TEST(SaveXMLRead, IntegerLines) {
    struct Case {
        const char* line;
        bool ok;
        long value;
    };
    // The limits are tested from both sides: 2147483647 fits an int and 2147483648 does not.
    // 1099511627776 is 2 to the power 40, whose low 32 bits are zero, so a reader that merely cut
    // the number down would return 0 instead of failing. Fractions, exponents, a plus sign and
    // trailing letters are refused as well.
    const Case ints[] = {
        {"\t<Int value=\"-7\"/>", true, -7},
        {"<Int value=\"0\"/>", true, 0},
        {"<Int value=\"2147483647\"/>", true, INT_MAX},
        {"<Int value=\"-2147483648\"/>", true, INT_MIN},
        {"<Int value=\"2147483648\"/>", false, 0},
        {"<Int value=\"1099511627776\"/>", false, 0},
        {"<Int value=\"12abc\"/>", false, 0},
        {"<Int value=\"1.5\"/>", false, 0},
        {"<Int value=\"1e3\"/>", false, 0},
        {"<Int value=\"+1\"/>", false, 0},
        {"<Int value=\"\"/>", false, 0},
        {"<Int value=\"", false, 0},
        {"<Int value", false, 0},
        {"<Int", false, 0},
        {"", false, 0},
        {"<Long value=\"1\"/>", false, 0},
        {"<Int valu=\"1\"/>", false, 0},
        {"<Integer value=\"1\"/>", false, 0},
    };
    for (const Case& c : ints) {
        SCOPED_TRACE(c.line);
        // 99 occurs in no row, so it shows whether a failed read touched the target.
        int v = 99;
        EXPECT_EQ(ReadOne(c.line, v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : 99);
    }
    // The lowest long is accepted and the number one above the highest is refused. The last row
    // shows that an Int line is not widened into a long, even though its value would fit.
    const Case longs[] = {
        {"<Long value=\"1000000000000000\"/>", true, 1000000000000000L},
        {"<Long value=\"-9223372036854775808\"/>", true, LONG_MIN},
        {"<Long value=\"9223372036854775808\"/>", false, 0},
        {"<Long value=\"7x\"/>", false, 0},
        {"<Int value=\"7\"/>", false, 0},
    };
    for (const Case& c : longs) {
        SCOPED_TRACE(c.line);
        long v = 99;
        EXPECT_EQ(ReadOne(c.line, v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : 99);
    }
    // A negative number must fail and not wrap: -1 converted to unsigned int would be 4294967295,
    // the same as the valid first row.
    const Case unsigneds[] = {
        {"<Int value=\"4294967295\"/>", true, 4294967295L},
        {"<Int value=\"4294967296\"/>", false, 0},
        {"<Int value=\"-1\"/>", false, 0},
        {"<Int value=\"3.9\"/>", false, 0},
    };
    for (const Case& c : unsigneds) {
        SCOPED_TRACE(c.line);
        unsigned int v = 99;
        EXPECT_EQ(ReadOne(c.line, v), c.ok);
        EXPECT_EQ(v, c.ok ? static_cast<unsigned int>(c.value) : 99u);
    }
}

TEST(SaveXMLRead, BoolLines) {
    bool b = false;
    EXPECT_TRUE(ReadOne(ValueLine(true).substr(1), b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(ReadOne("<Int value=\"0\"/>", b));
    EXPECT_FALSE(b);
    // Set to true before the failing reads, so that a reader storing false on failure would show
    // up in the last check.
    b = true;
    EXPECT_FALSE(ReadOne("<Int value=\"2\"/>", b));
    EXPECT_FALSE(ReadOne("<Int value=\"-1\"/>", b));
    EXPECT_FALSE(ReadOne("<Long value=\"1\"/>", b));
    EXPECT_TRUE(b);
}

TEST(SaveXMLRead, DoubleLines) {
    struct Case {
        const char* line;
        bool ok;
        double value;
    };
    // Missing is matched with its exact case. Surplus digits are rounded to the nearest double, so
    // 0.10000000000000000555 gives 0.1. A number beyond DBL_MAX such as 1e400 is an error and does
    // not become infinity, although the word inf is accepted.
    const Case cases[] = {
        {"<Double value=\"Missing\"/>", true, kMissing},
        {"<Double value=\"1e-20\"/>", true, 1e-20},
        {"<Double value=\"0.1\"/>", true, 0.1},
        {"<Double value=\"-2.5E+3\"/>", true, -2500.0},
        {"<Double value=\"0.10000000000000000555\"/>", true, 0.1},
        {"<Double value=\"inf\"/>", true, kInf},
        {"<Double value=\"-inf\"/>", true, -kInf},
        {"<Double value=\"missing\"/>", false, 0},
        {"<Double value=\"abc\"/>", false, 0},
        {"<Double value=\"1.5x\"/>", false, 0},
        {"<Double value=\"1,5\"/>", false, 0},
        {"<Double value=\"0x10\"/>", false, 0},
        {"<Double value=\"1e400\"/>", false, 0},
        {"<Double value=\"\"/>", false, 0},
        {"<Double value=\"/>", false, 0},
        {"<Int value=\"1\"/>", false, 0},
    };
    // The comma locale is set to show that 1,5 is refused and 0.1 is read correctly even where the
    // C library expects a comma.
    xmltest::ScopedProcessLocale comma("de_DE.UTF-8");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        double v = 99.0;
        EXPECT_EQ(ReadOne(c.line, v), c.ok);
        EXPECT_TRUE(SameBits(v, c.ok ? c.value : 99.0)) << v;
    }
    double v = 0.0;
    EXPECT_TRUE(ReadOne("<Double value=\"nan\"/>", v));
    EXPECT_TRUE(std::isnan(v));
}

TEST(SaveXMLRead, StringLines) {
    struct Case {
        std::string line;
        bool ok;
        std::string value;
    };
    // Strings are read more leniently than numbers: a missing closing quote takes the text up to
    // the line end, and a line that stops after the attribute name yields an empty string.
    // References are decoded once only, so &amp;lt; becomes the four characters &lt; and not a
    // less-than sign. Unknown references stay as they are.
    const Case cases[] = {
        {"\t\t<String value=\"a&amp;b\"/>", true, "a&b"},
        {"<String value=\"\"/>", true, ""},
        {"<String value", true, ""},
        {"<String value=\"&#32;&#32;\"/>", true, "  "},
        {"<String value=\"a b  c\"/>", true, "a b  c"},
        {"<String value=\"&amp;lt;\"/>", true, "&lt;"},
        {"<String value=\"&lt;&gt;&quot;&#9;&#10;&#13;&#32;&amp;\"/>", true, "<>\"\t\n\r &"},
        {"<String value=\"&unknown; &\"/>", true, "&unknown; &"},
        {"<String value=\"cut at line end", true, "cut at line end"},
        {"<String value=\"crlf\"/>\r", true, "crlf"},
        {"<Int value=\"1\"/>", false, ""},
        {"<String name=\"x\"/>", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string v = "unchanged";
        EXPECT_EQ(ReadOne(c.line, v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : "unchanged");
    }
}

TEST(SaveXMLRead, StringsRoundTrip) {
    // The text that already looks like references is the hard case: its ampersands must be escaped
    // when written and decoded exactly once when read.
    const std::string texts[] = {"", "a&b", "  ", " lead and trail ", "q\"u\"o<t>e",
                                 "tab\tnl\ncr\r", "&#32;&amp;", "caf\xC3\xA9"};
    for (const std::string& t : texts) {
        // Starting from x makes the empty text a real check, because the reader has to clear the
        // old content.
        std::string back = "x";
        ASSERT_TRUE(ReadOne(ValueLine(t).substr(1), back)) << ValueLine(t);
        EXPECT_EQ(back, t);
    }
}

TEST(SaveXMLRead, LongLinesReadBack) {
    // Far beyond any fixed line buffer; a saved text must always restore.
    std::string text;
    // Builds 5000 letters; the ampersand and quote added below make 5002 characters, and more on
    // the line once they are escaped.
    for (int i = 0; i < 5000; ++i) text += static_cast<char>('a' + i % 26);
    text += "&\"";
    std::ostringstream out;
    ax::XMLObj obj("o", 12);
    obj.WriteSubElement(out, text);
    obj.WriteSubElement(out, 5);
    // Both lines share one stream, so reading 5 afterwards proves that the long line was consumed
    // to its end and no further.
    std::istringstream in(out.str().substr(1));
    std::string back;
    int after = 0;
    EXPECT_TRUE(ax::ParseValue(in, back));
    EXPECT_EQ(back, text);
    EXPECT_TRUE(ax::ParseValue(in, after));
    EXPECT_EQ(after, 5);
}

// ---------------------------------------------------------------- object lines

TEST(SaveXMLRead, ObjectStartLines) {
    struct Case {
        std::string text;
        std::string name;
        bool ok;
    };
    // The name must match in full, so AkCatVarX is refused for AkCatVar. One empty line ahead of
    // the tag is accepted, two are not. The closing quote is required here, unlike in string
    // values.
    const Case cases[] = {
        {"<Obj name=\"AkCatVar\">\n", "AkCatVar", true},
        {"\t\t<Obj name=\"AkCatVar\">\n", "AkCatVar", true},
        {"\n\t<Obj name=\"AkCatVar\">\n", "AkCatVar", true},
        {"\n\n<Obj name=\"AkCatVar\">\n", "AkCatVar", false},
        {"<Obj name=\"AkContVar\">\n", "AkCatVar", false},
        {"<Obj name=\"AkCatVarX\">\n", "AkCatVar", false},
        {"<Obj name=\"with blanks in it\">\n", "with blanks in it", true},
        {"<Obj name=\"\">\n", "", true},
        {"<Obj name=AkCatVar>\n", "AkCatVar", false},
        {"<Obj name=\"AkCatVar\n", "AkCatVar", false},
        {"<Object name=\"AkCatVar\">\n", "AkCatVar", false},
        {"<Obj nam=\"AkCatVar\">\n", "AkCatVar", false},
        {"", "AkCatVar", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        EXPECT_EQ(ax::ParseStartObj(in, c.name), c.ok);
    }
}

TEST(SaveXMLRead, ObjectEndLines) {
    // Blanks before the closing bracket are allowed, but a longer or shorter tag name is not.
    const std::pair<const char*, bool> cases[] = {
        {"</Obj>", true}, {"\t\t</Obj>", true}, {"</Obj >", true},     {"<Obj>", false},
        {"</Ob>", false}, {"</Objx>", false},   {"</AkXMLRoot>", false}, {"", false},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.first);
        EXPECT_EQ(ax::ParseEndObj(in), c.second) << c.first;
    }
}

TEST(SaveXMLRead, DocumentStart) {
    std::string doc = savexmltest::SaveDocument([](std::ostream&) {});
    std::istringstream good(doc);
    // Consumes exactly three lines, the declaration, the DOCTYPE and the root's start tag, so the
    // next line of this empty document is the root's end tag.
    EXPECT_TRUE(ax::ParseStartXML(good));
    std::string rest;
    std::getline(good, rest);
    EXPECT_EQ(rest, "</AkXMLRoot>");

    std::istringstream noDocType("<?xml version=\"1.0\"?>\n<AkXMLRoot>\n<Obj name=\"x\">\n");
    EXPECT_FALSE(ax::ParseStartXML(noDocType));
    // Stopped at the second line: the third is still there.
    std::getline(noDocType, rest);
    EXPECT_EQ(rest, "<Obj name=\"x\">");

    std::istringstream otherRoot("<?xml ?>\n<!DOCTYPE x>\n<PMML version=\"4.1\">\n");
    EXPECT_FALSE(ax::ParseStartXML(otherRoot));
    std::istringstream empty("");
    EXPECT_FALSE(ax::ParseStartXML(empty));
}

TEST(SaveXMLRead, ReadsInWrittenOrderAndFailedStreamStaysFailed) {
    std::ostringstream out;
    ax::XMLObj obj("Thing", 0);
    obj.StartObj(out);
    obj.WriteSubElement(out, 3);
    obj.WriteSubElement(out, 2.5);
    obj.EndObj(out);
    // One stream serves all four reads, since each reader continues where the one before it
    // stopped.
    std::istringstream in(out.str().substr(1));
    int i = 0;
    double d = 0.0;
    ASSERT_TRUE(ax::ParseStartObj(in, "Thing"));
    ASSERT_TRUE(ax::ParseValue(in, i));
    ASSERT_TRUE(ax::ParseValue(in, d));
    ASSERT_TRUE(ax::ParseEndObj(in));
    EXPECT_EQ(i, 3);
    EXPECT_EQ(d, 2.5);
    // Past the end: every reader fails from now on.
    EXPECT_FALSE(ax::ParseEndObj(in));
    // The string reader accepts cut-off lines, yet with no line left it must fail and not return
    // an empty string.
    std::string s = "kept";
    EXPECT_FALSE(ax::ParseValue(in, s));
    EXPECT_EQ(s, "kept");
    EXPECT_FALSE(ax::ParseStartObj(in, "Thing"));

    // A mismatching line is consumed all the same.
    std::istringstream mixed("<Long value=\"1\"/>\n<Int value=\"4\"/>\n");
    // The int reader eats the Long line while failing, so the same call then finds the Int line. A
    // caller therefore cannot retry a failed line with another type.
    EXPECT_FALSE(ax::ParseValue(mixed, i));
    EXPECT_TRUE(ax::ParseValue(mixed, i));
    EXPECT_EQ(i, 4);
}

TEST(SaveXMLRead, CountsAreCheckedAgainstTheRestOfTheFile) {
    auto countThenItems = [](const std::string& count, int items) {
        std::string text = "<Int value=\"" + count + "\"/>";
        for (int k = 0; k < items; ++k) text += "\n<Int value=\"0\"/>";
        return text;
    };
    struct Case {
        std::string count;
        int items;
        bool ok;
    };
    // A count passes only if the rest of the file can hold that many items: 3 of 3 passes, 4 of 3
    // fails. 2147483647 fits an int but not the file, -1 fails although five items follow, and
    // 1099511627776 does not fit an int at all.
    const Case cases[] = {
        {"0", 0, true},      {"3", 3, true},  {"4", 3, false},
        {"-1", 5, false},    {"1099511627776", 5, false},
        {"2147483647", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        savexmltest::TempFile file;
        file.Write(countThenItems(c.count, c.items));
        // Opened in binary mode so that stream positions count plain bytes.
        std::ifstream in(file.Path(), std::ios::binary);
        int n = 77;
        EXPECT_EQ(ax::ParseCount(in, n), c.ok);
        // std::stoi runs only for accepted counts; for 1099511627776 it would itself throw
        // out_of_range.
        EXPECT_EQ(n, c.ok ? std::stoi(c.count) : 77);
        if (c.ok) {
            // The check leaves the position where it was.
            for (int k = 0; k < c.items; ++k) {
                int item = 1;
                EXPECT_TRUE(ax::ParseValue(in, item));
                EXPECT_EQ(item, 0);
            }
        }
    }
}

TEST(SaveXMLRead, ThrowReadFailureReportsAndThrowsByPointer) {
    // The capture has to be in place before the call, because the message is written to std::cerr
    // on the way to the throw.
    savexmltest::CaptureStream err(std::cerr);
    ax::IOException* caught = nullptr;
    try {
        ax::ThrowReadFailure("Failure reading Thing!\n");
    } catch (ax::IOException* e) {
        caught = e;
    }
    ASSERT_NE(caught, nullptr);
    // The exception arrives as a pointer, so whoever catches it must delete it. A handler that
    // catches by reference would not match.
    delete caught;
    EXPECT_EQ(err.Text(), "Failure reading Thing!\n");
}

}  // namespace save_xml_test
