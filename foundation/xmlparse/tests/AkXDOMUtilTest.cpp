/*
 * Parses small inline documents and checks the DOM helpers against them: text conversion,
 * attribute reading, element search, number lists and editing. Each test builds its own ParsedDoc,
 * or one per table row, so no document is shared between tests. Outputs are preloaded with markers
 * such as 555, 7 or 42, which lets a test tell an untouched output from a written one. The
 * expectations also fix where helpers differ on the same input: an empty attribute is absent to
 * GetAttribute but an empty string to AttributeValue.
 */
#include "xmlparse/AkXDOMUtil.h"

#include "XmlDomTestUtil.h"

#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkPMMLTags.h"
#include "statbase/xml/AkXMLFormat.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace ak_xdom_util_test {

using namespace AkXML_820;
using xmlparse_test::ParsedDoc;
using xmlparse_test::ScopedCLocale;
XERCES_CPP_NAMESPACE_USE

std::u16string U16(const std::vector<XMLCh>& v) {
    // The converted text must end in a zero unit; the return below drops that unit so the rest
    // compares directly with a u"" literal.
    EXPECT_FALSE(v.empty());
    EXPECT_EQ(v.back(), 0);
    return std::u16string(v.begin(), v.end() - 1);
}

// A null argument leaves the attribute out altogether: Ext(nullptr, "a") gives <Extension
// name='a'/>, an extension without an extender.
std::string Ext(const char* extender, const char* name) {
    std::string s = "<Extension";
    if (extender) s += std::string(" extender='") + extender + "'";
    if (name) s += std::string(" name='") + name + "'";
    return s + "/>";
}

TEST(AkXDOMUtil, TextConversions) {
    ParsedDoc d("<a/>");  // keeps the library initialised
    EXPECT_EQ(ToUTF8(nullptr), "");
    EXPECT_EQ(ToUTF8(u""), "");
    EXPECT_EQ(ToUTF8(u"plain"), "plain");
    // The expected literal is split before "e" because a hex escape takes every hex digit that
    // follows, so \x9F and e would merge into one escape. U+1F600 is a surrogate pair in UTF-16
    // and must come out as one four-byte sequence, not as two three-byte ones.
    EXPECT_EQ(ToUTF8(u"Gr\u00F6\u00DFe \u2265 5 \U0001F600"), "Gr\xC3\xB6\xC3\x9F" "e \xE2\x89\xA5 5 \xF0\x9F\x98\x80");
    // An unpaired surrogate is replaced by U+FFFD, as the transcoder does.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(ToUTF8(lone), "a\xEF\xBF\xBD" "b");
    const char16_t loneLow[] = {u'a', 0xDC00, 0};
    EXPECT_EQ(ToUTF8(loneLow), "a\xEF\xBF\xBD");
    // The high surrogate stands right before the terminator, so the conversion must replace it
    // without taking the terminating zero as its partner.
    const char16_t highAtEnd[] = {u'\u00E9', 0xD83D, 0};
    EXPECT_EQ(ToUTF8(highAtEnd), "\xC3\xA9\xEF\xBF\xBD");

    // Null and empty input both give a vector holding just the terminator, so data() still points
    // to a valid empty string.
    EXPECT_EQ(ToUTF16(static_cast<const char*>(nullptr)), std::vector<XMLCh>{0});
    EXPECT_EQ(ToUTF16(""), std::vector<XMLCh>{0});
    EXPECT_EQ(U16(ToUTF16("abc")), u"abc");
    EXPECT_EQ(U16(ToUTF16("Gr\xC3\xB6\xC3\x9F" "e \xF0\x9F\x98\x80")), u"Gr\u00F6\u00DFe \U0001F600");
    // 0xC3 opens a two-byte sequence and "(" cannot continue it. The whole result is then empty,
    // and even the valid "bad " is dropped, whereas ToUTF8 replaces the broken unit and keeps the
    // rest.
    EXPECT_EQ(ToUTF16("bad \xC3("), std::vector<XMLCh>{0});
}

TEST(AkXDOMUtil, XStrEqualsUTF8Str) {
    ParsedDoc d("<a/>");
    // Null counts as the empty string here, which suits GetAttribute's null answer for an absent
    // or empty attribute.
    EXPECT_TRUE(XStrEqualsUTF8Str(nullptr, ""));
    EXPECT_FALSE(XStrEqualsUTF8Str(nullptr, "x"));
    EXPECT_TRUE(XStrEqualsUTF8Str(u"", ""));
    EXPECT_TRUE(XStrEqualsUTF8Str(u"Value", "Value"));
    EXPECT_FALSE(XStrEqualsUTF8Str(u"Value", "value"));
    EXPECT_FALSE(XStrEqualsUTF8Str(u"Value", "Values"));
    EXPECT_FALSE(XStrEqualsUTF8Str(u"Values", "Value"));
    EXPECT_TRUE(XStrEqualsUTF8Str(u"Gr\u00F6\u00DFe", "Gr\xC3\xB6\xC3\x9F" "e"));
    // One text is a proper prefix of the other, so a comparison that stops at the end of the
    // shorter one would wrongly answer true.
    EXPECT_FALSE(XStrEqualsUTF8Str(u"Gr\u00F6\u00DF", "Gr\xC3\xB6\xC3\x9F" "e"));
    // Both texts have three characters, but the last differs: plain o against the two-byte form of
    // U+00F6.
    EXPECT_FALSE(XStrEqualsUTF8Str(u"Gro", "Gr\xC3\xB6"));
}

TEST(AkXDOMUtil, ElementsAndAttributes) {
    ParsedDoc d("<r><!-- c -->text<x:Value a='1' empty='' x:b='2'/></r>");
    ASSERT_TRUE(d.ok());
    DOMElement* root = d.root();
    DOMNode* comment = root->getFirstChild();
    // A null name accepts an element of any name, but a node that is not an element still gives
    // null.
    EXPECT_EQ(AsElement(comment, nullptr), nullptr);
    EXPECT_EQ(AsElement(root, "r"), root);
    EXPECT_EQ(AsElement(root, "R"), nullptr);
    // The search steps over the comment and the text that come before the element.
    DOMElement* v = GetFirstChildElmt(root, nullptr);
    ASSERT_NE(v, nullptr);
    // Qualified names as written: no namespace processing.
    EXPECT_TRUE(TagNameEquals(v, "x:Value"));
    EXPECT_FALSE(TagNameEquals(v, "Value"));
    EXPECT_EQ(GetFirstChildElmt(root, "Value"), nullptr);
    EXPECT_EQ(ToUTF8(GetAttribute(v, "a")), "1");
    EXPECT_EQ(ToUTF8(GetAttribute(v, "x:b")), "2");
    EXPECT_EQ(GetAttribute(v, "b"), nullptr);
    // GetAttribute gives null for an empty value just as for a missing one, so callers cannot tell
    // the two apart through it.
    EXPECT_EQ(GetAttribute(v, "empty"), nullptr);
    EXPECT_EQ(GetAttribute(v, "missing"), nullptr);
    EXPECT_EQ(ToUTF8(GetAttribute(static_cast<DOMNode*>(v), "a")), "1");
    EXPECT_EQ(GetAttribute(comment, "a"), nullptr);
    int i = 7;
    double x = 7.0;
    // Missing and empty both answer -1, a code distinct from the 1 given for a value that is
    // present but refused, and the output keeps its 7.
    EXPECT_EQ(GetIntAttribute(v, "empty", 0, i), -1);
    EXPECT_EQ(GetDoubleAttribute(v, "empty", x), -1);
    EXPECT_EQ(GetIntAttribute(v, "missing", 0, i), -1);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(x, 7.0);
}

// An attribute's value read in place is the library's own value in every form a value takes:
// as parsed (references replaced, white space normalised), empty, set through the DOM, with no
// text node, and as more than one text node (which the library joins).
TEST(AkXDOMUtil, AttributeValueIsTheLibrarysValue) {
    // The tab and the newline are real characters in the attribute, which XML normalises to
    // spaces; the references become x&yA<.
    ParsedDoc d("<r a='1' empty='' refs='x&amp;y&#x41;&lt;' spaced='a\tb\nc' quoted=\"it's\"/>");
    ASSERT_TRUE(d.ok());
    DOMElement* r = d.root();
    r->setAttribute(u"set", u"through the DOM");
    r->setAttributeNode(d.doc()->createAttribute(u"childless"));
    DOMAttr* joined = d.doc()->createAttribute(u"joined");
    joined->appendChild(d.doc()->createTextNode(u"two "));
    joined->appendChild(d.doc()->createTextNode(u"parts"));
    r->setAttributeNode(joined);
    for (const char16_t* name : {u"a", u"empty", u"refs", u"spaced", u"quoted", u"set", u"childless", u"joined"}) {
        const XMLCh* value = AttributeValue(r, name);
        // The library's getAttribute answers an empty string for an absent attribute, so the
        // comparison alone would not show that a value was found. The assertion also keeps a null
        // pointer out of the string constructor.
        ASSERT_NE(value, nullptr) << ToUTF8(name);
        EXPECT_EQ(std::u16string(value), std::u16string(r->getAttribute(name))) << ToUTF8(name);
    }
    EXPECT_EQ(std::u16string(AttributeValue(r, u"refs")), u"x&yA<");
    EXPECT_EQ(std::u16string(AttributeValue(r, u"spaced")), u"a b c");
    EXPECT_EQ(std::u16string(AttributeValue(r, u"empty")), u"");
    EXPECT_EQ(std::u16string(AttributeValue(r, u"joined")), u"two parts");
    EXPECT_EQ(AttributeValue(r, u"missing"), nullptr);
    EXPECT_EQ(AttributeValue(r, u"A"), nullptr);  // names are compared exactly
}

// The walk below a node goes down and back up through every level, past text, comments and
// elements without children, in the order of the library's own list, and stops at the node's
// end: the node itself and what follows it are left out.
TEST(AkXDOMUtil, ElementsBelowWalksEveryLevelInDocumentOrder) {
    // 3 lies inside 2, which lies inside 1, and 4 sits three levels below top, so the walk must
    // climb several levels at once to reach e and then 5. The V elements named before and after
    // are siblings of top and must not appear.
    ParsedDoc d("<r><V n='before'/><top><V n='1'><a><V n='2'><V n='3'/></V>text</a><!--c--></V>"
                "<b><c><d><V n='4'/></d></c><e/></b><V n='5'/></top><V n='after'/></r>");
    ASSERT_TRUE(d.ok());
    DOMElement* top = GetFirstChildElmt(d.root(), "top");
    ASSERT_NE(top, nullptr);
    std::vector<std::string> walked;
    for (const DOMElement* e : ElementsBelow(top, "V")) walked.push_back(ToUTF8(GetAttribute(e, "n")));
    EXPECT_EQ(walked, (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    const DOMNodeList* list = top->getElementsByTagName(u"V");
    ASSERT_EQ(list->getLength(), walked.size());
    const std::vector<DOMElement*> below = ElementsBelow(top, "V");
    // Node pointers are compared, not names or attributes, so the very same elements must come
    // back in the same order. The length assertion above keeps below[i] in range.
    for (XMLSize_t i = 0; i < list->getLength(); ++i) EXPECT_EQ(list->item(i), below[i]) << i;
    // The third argument caps the number of results: with 2, the first two in document order are
    // returned.
    EXPECT_EQ(ElementsBelow(top, "V", 2), (std::vector<DOMElement*>{below[0], below[1]}));
    EXPECT_EQ(ElementsBelow(top, "e").size(), 1u);
    // The first V under the root has no children. The walk must end there instead of going on to
    // the V elements inside top, which follow it.
    EXPECT_TRUE(ElementsBelow(GetFirstChildElmt(d.root(), "V"), "V").empty());
    EXPECT_TRUE(ElementsBelow(nullptr, "V").empty());
}

TEST(AkXDOMUtil, IntegerAttributes) {
    struct Case {
        const char* text;
        // Sign rule: -1 accepts negative values, 0 refuses them, and 1 refuses zero too.
        int rule;
        // 0 for accepted, 1 for refused. A value refused only by its sign is still stored in the
        // output; one that is not an int leaves it alone.
        int result;
        int out;  // expected output; 555 = unchanged
    };
    // Text with a point or an exponent is refused even when its value is whole, as in 1.0.
    // 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits, so the range check must come
    // before any narrowing.
    const Case cases[] = {
        {"0", 0, 0, 0},
        {"12", 0, 0, 12},
        {"+7", 0, 0, 7},
        {" 8 ", 0, 0, 8},
        {"007", 0, 0, 7},
        {"-3", 0, 1, -3},  // refused by the sign rule, but read
        {"-3", -1, 0, -3},
        {"0", 1, 1, 0},
        {"1", 1, 0, 1},
        {"-0", 0, 0, 0},
        {"1.0", 0, 1, 555},
        {"1.5", 0, 1, 555},
        {"abc", 0, 1, 555},
        {"1e3", 0, 1, 555},
        {"2147483647", 0, 0, 2147483647},
        {"-2147483648", -1, 0, INT32_MIN},
        {"2147483648", 0, 1, 555},
        {"-2147483649", -1, 1, 555},
        {"-4294967295", -1, 1, 555},  // the library's own int conversion answers 1 here
        {"4294967297", 0, 1, 555},
        {"99999999999999999999", 0, 1, 555},
    };
    for (const Case& c : cases) {
        ParsedDoc d(std::string("<e v='") + c.text + "'/>");
        ASSERT_TRUE(d.ok());
        int out = 555;
        EXPECT_EQ(GetIntAttribute(d.root(), "v", c.rule, out), c.result) << c.text << " rule " << c.rule;
        EXPECT_EQ(out, c.out) << c.text << " rule " << c.rule;
    }
}

TEST(AkXDOMUtil, RealAttributes) {
    struct Case {
        const char* text;
        int result;
        double out;  // 555 = unchanged
    };
    // DBL_MAX is 1.7976931348623157e308; rounded to 15 digits it becomes 1.79769313486232e308,
    // which is larger and overflows in a plain conversion. The reader must take exactly those
    // digits as the extreme wherever the point stands: 179769313486232e294 is the same number. One
    // digit more (1.797693134862321e308) or a different last digit (17976931348623.3e295) is
    // refused.
    const Case cases[] = {
        {"1.5", 0, 1.5},
        {"-2.5E3", 0, -2500.0},
        {"1e-3", 0, 0.001},
        {".5", 0, 0.5},
        {" 4 ", 0, 4.0},
        {"NaN", 0, AkCommon_820::AkMV::Missing()},
        {"INF", 1, 555},
        {"-INF", 1, 555},
        {"1e400", 1, 555},
        {"-1e400", 1, 555},
        {"1.8e308", 1, 555},
        {"1,5", 1, 555},
        {"abc", 1, 555},
        {"0x10", 1, 555},
        // The extremes as documents print them with 15 significant digits.
        {"-1.79769313486232e+308", 0, -DBL_MAX},
        {"1.79769313486232E308", 0, DBL_MAX},
        {"-1.7976931348623157e308", 0, -DBL_MAX},
        {"179769313486232e294", 0, DBL_MAX},
        {"0.000179769313486232e312", 0, DBL_MAX},
        {"1.797693134862321e308", 1, 555},
        {"17976931348623.3e295", 1, 555},
    };
    for (const Case& c : cases) {
        ParsedDoc d(std::string("<e v='") + c.text + "'/>");
        ASSERT_TRUE(d.ok());
        double out = 555;
        EXPECT_EQ(GetDoubleAttribute(d.root(), "v", out), c.result) << c.text;
        // Exact equality also works for the NaN row, because the missing value is a finite double,
        // not a NaN, which would be unequal to itself.
        EXPECT_EQ(out, c.out) << c.text;
    }
}

TEST(AkXDOMUtil, WrittenExtremesReadBackAsTheSameValues) {
    // The text the system writes for the missing value (the lowest finite double) and for the
    // highest finite double reads back as the very same values.
    for (double v : {AkCommon_820::AkMV::Missing(), DBL_MAX, 0.1}) {
        // 0.1 is the ordinary case; both extremes are written rounded outwards, past the range of
        // a double, so reading them back relies on the reader's handling of those digits.
        const std::string text = Format(v, false, nullptr);
        ParsedDoc d("<e v='" + text + "'/>");
        ASSERT_TRUE(d.ok());
        double out = 0;
        EXPECT_EQ(GetDoubleAttribute(d.root(), "v", out), 0) << text;
        EXPECT_EQ(out, v) << text;
    }
    EXPECT_EQ(Format(AkCommon_820::AkMV::Missing(), false, nullptr), "-1.79769313486232e+308");
}

TEST(AkXDOMUtil, NumbersIgnoreTheProcessLocale) {
    // German writes decimals with a comma, so a conversion that follows the process locale would
    // stop at the point in 1.25 and accept 1,25.
    ScopedCLocale de("de_DE.UTF-8");
    if (!de.Active()) GTEST_SKIP() << "locale de_DE.UTF-8 not installed";
    ParsedDoc d("<e v='1.25' w='1,25'>0.5 2.75</e>");
    ASSERT_TRUE(d.ok());
    double x = 0;
    EXPECT_EQ(GetDoubleAttribute(d.root(), "v", x), 0);
    EXPECT_EQ(x, 1.25);
    EXPECT_EQ(GetDoubleAttribute(d.root(), "w", x), 1);
    std::vector<double> values;
    EXPECT_TRUE(AssembleDoublesList(d.root(), values));
    EXPECT_EQ(values, (std::vector<double>{0.5, 2.75}));
    // Writing is checked as well: the value must be stored as 0.125, with a point.
    EXPECT_TRUE(SetAttribute(d.root(), "z", 0.125));
    EXPECT_EQ(ToUTF8(GetAttribute(d.root(), "z")), "0.125");
}

TEST(AkXDOMUtil, ChildAndSiblingSearch) {
    ParsedDoc d(
        "<r>\n  <!-- first -->\n  <?pi data?>\n  <A n='1'/>text<Value n='2'/><B/><Value n='3'/>\n"
        "  <Value n='4'><Value n='inner'/></Value></r>");
    ASSERT_TRUE(d.ok());
    DOMElement* root = d.root();
    DOMElement* any = GetFirstChildElmt(root, nullptr);
    ASSERT_NE(any, nullptr);
    EXPECT_TRUE(TagNameEquals(any, "A"));
    DOMElement* v = GetFirstChildElmt(root, "Value");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(ToUTF8(GetAttribute(v, "n")), "2");
    DOMElement* v3 = GetNextSiblingElmt(v, "Value");
    ASSERT_NE(v3, nullptr);
    EXPECT_EQ(ToUTF8(GetAttribute(v3, "n")), "3");
    DOMElement* v4 = GetNextSiblingElmt(v3, "Value");
    EXPECT_EQ(ToUTF8(GetAttribute(v4, "n")), "4");
    EXPECT_EQ(GetNextSiblingElmt(v4, "Value"), nullptr);  // children are not siblings
    // With a null name the nearest element counts, so B is found before the next Value.
    EXPECT_TRUE(TagNameEquals(GetNextSiblingElmt(v, nullptr), "B"));
    EXPECT_EQ(GetFirstChildElmt(root, "C"), nullptr);
    EXPECT_EQ(GetFirstChildElmt(v3, nullptr), nullptr);
    EXPECT_EQ(GetFirstChildElmt(nullptr, "A"), nullptr);
    EXPECT_EQ(GetNextSiblingElmt(nullptr, "A"), nullptr);
}

TEST(AkXDOMUtil, NameListSearchFollowsListOrder) {
    ParsedDoc d("<r><A/><B/></r>");
    ASSERT_TRUE(d.ok());
    // The document has A before B, but the list names B before A, and list order wins: C has no
    // match, then B is found. The reported position is the index in the list (1), not the number
    // stored in the entry (20). The null name ends the list.
    const AkXNameEntry list[] = {{10, "C"}, {20, "B"}, {30, "A"}, {0, nullptr}};
    int position = -5;
    DOMElement* e = GetFirstChildElmt(d.root(), list, position);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(TagNameEquals(e, "B"));
    EXPECT_EQ(position, 1);
    const AkXNameEntry none[] = {{1, "X"}, {2, "Y"}, {0, nullptr}};
    position = -5;
    EXPECT_EQ(GetFirstChildElmt(d.root(), none, position), nullptr);
    // The position is 0 when nothing matches, which is also the index of a first entry, so callers
    // must test the returned pointer.
    EXPECT_EQ(position, 0);

    EXPECT_EQ(FindXStrInList(u"A", list), 2);
    EXPECT_EQ(FindXStrInList(u"a", list), -1);
    // With duplicates, the first index is returned.
    EXPECT_EQ(FindXStrInList(u"B", std::vector<std::string>{"A", "B", "B"}), 1);
    EXPECT_EQ(FindXStrInList(u"Z", std::vector<std::string>{"A"}), -1);
}

TEST(AkXDOMUtil, VendorExtensions) {
    const std::string vendor = AkPMMLTags::XML_VAL_VORNCOM;
    // GetAttribute reports an empty value as absent, so an empty vendor name could not be told
    // from an extension without an extender.
    ASSERT_FALSE(vendor.empty());
    ParsedDoc d("<r>" + Ext(vendor.c_str(), "b") + Ext("other", "a") + "<Value/>" + Ext(vendor.c_str(), "a") +
                Ext(vendor.c_str(), nullptr) + Ext(nullptr, "a") + "</r>");
    ASSERT_TRUE(d.ok());
    DOMElement* a = GetFirstChildExtension(d.root(), "a");
    ASSERT_NE(a, nullptr);
    // The match must be the vendor's extension after Value; the earlier one of the same name
    // belongs to another extender.
    EXPECT_EQ(a, GetNextSiblingElmt(GetFirstChildElmt(d.root(), "Value"), "Extension"));
    DOMElement* anyVendor = GetFirstChildExtension(d.root(), nullptr);
    EXPECT_EQ(ToUTF8(GetAttribute(anyVendor, "name")), "b");
    DOMElement* next = GetNextSiblingExtension(anyVendor, nullptr);
    EXPECT_EQ(next, a);
    DOMElement* unnamed = GetNextSiblingExtension(a, nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(GetAttribute(unnamed, "name"), nullptr);
    // One more extension follows, but it has no extender and so is passed over.
    EXPECT_EQ(GetNextSiblingExtension(unnamed, nullptr), nullptr);
    EXPECT_EQ(GetNextSiblingExtension(a, "a"), nullptr);
    EXPECT_EQ(GetFirstChildExtension(d.root(), "zzz"), nullptr);
}

TEST(AkXDOMUtil, AssembleDoublesList) {
    struct Case {
        const char* content;
        bool result;
        std::vector<double> values;
    };
    // The old content shows which failure occurred: a bad number empties the vector, while content
    // other than plain text leaves it as it was. On success the old values are replaced, not
    // appended to.
    const std::vector<double> kept = {42.0};
    const Case cases[] = {
        {"", true, {}},
        {"   \n\t ", true, {}},
        {"1 2.5\n-3e2\t NaN", true, {1.0, 2.5, -300.0, AkCommon_820::AkMV::Missing()}},
        {"1 2 word 4", false, {}},
        {"1 INF", false, {}},
        {"<!-- c -->1 2", false, kept},
        {"<![CDATA[1 2]]>", false, kept},
        {"1<b/>", false, kept},
    };
    for (const Case& c : cases) {
        ParsedDoc d(std::string("<e>") + c.content + "</e>");
        ASSERT_TRUE(d.ok()) << c.content;
        std::vector<double> values = kept;
        EXPECT_EQ(AssembleDoublesList(d.root(), values), c.result) << c.content;
        EXPECT_EQ(values, c.values) << c.content;
    }
}

TEST(AkXDOMUtil, EditingHelpers) {
    ParsedDoc d("<r><a/><c/></r>");
    ASSERT_TRUE(d.ok());
    DOMDocument* doc = d.doc();
    DOMElement* root = d.root();
    DOMElement* b = CreateElement(doc, "b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(CreateElement(doc, "not a name"), nullptr);
    EXPECT_EQ(CreateElement(nullptr, "b"), nullptr);
    // The third argument is the child to insert before, giving a, b, c; a null there appends.
    EXPECT_TRUE(InsertElement(root, b, GetFirstChildElmt(root, "c")));
    EXPECT_TRUE(TagNameEquals(GetNextSiblingElmt(GetFirstChildElmt(root, "a"), nullptr), "b"));
    EXPECT_TRUE(SetAttribute(b, "t", "Gr\xC3\xB6\xC3\x9F" "e"));
    EXPECT_EQ(ToUTF8(GetAttribute(b, "t")), "Gr\xC3\xB6\xC3\x9F" "e");
    EXPECT_TRUE(SetAttribute(b, "x", 1.0 / 3.0));
    // Doubles are written with 15 significant digits, so a third does not read back exactly.
    EXPECT_EQ(ToUTF8(GetAttribute(b, "x")), "0.333333333333333");
    EXPECT_FALSE(SetAttribute(b, "bad name", "v"));

    DOMElement* ext = CreateExtension(doc, "myExt");
    ASSERT_NE(ext, nullptr);
    EXPECT_TRUE(TagNameEquals(ext, "Extension"));
    // The extender is set on creation; without it the extension search further down would not find
    // the element.
    EXPECT_EQ(ToUTF8(GetAttribute(ext, "extender")), AkPMMLTags::XML_VAL_VORNCOM);
    EXPECT_EQ(ToUTF8(GetAttribute(ext, "name")), "myExt");
    EXPECT_TRUE(ReplaceElement(root, ext, GetFirstChildElmt(root, "a")));
    EXPECT_EQ(GetFirstChildExtension(root, "myExt"), ext);
    EXPECT_EQ(GetFirstChildElmt(root, "a"), nullptr);

    // DOM errors answer false instead of passing the exception on.
    EXPECT_FALSE(ReplaceElement(root, CreateElement(doc, "z"), CreateElement(doc, "notAChild")));
    // b was inserted under root above, which makes root its ancestor.
    EXPECT_FALSE(InsertElement(b, root, nullptr));  // an ancestor cannot become a child
    ParsedDoc other("<o/>");
    // A node belongs to the document that created it and cannot simply be placed in another one.
    EXPECT_FALSE(InsertElement(root, other.root(), nullptr));  // wrong document
    EXPECT_FALSE(InsertElement(nullptr, b, nullptr));
}

}  // namespace ak_xdom_util_test
