/*
 * Builds small element trees, writes them and compares the exact bytes, from single escaped
 * strings up to whole documents. Nodes made with Create are handed to a parent, which frees them,
 * so most tests keep the root on the stack and delete nothing. ToText, StreamText and Tree are the
 * three ways to text, and the line feeds in it depend on a new-paragraph flag that changes as
 * nodes are written. The last part feeds two tables of difficult strings through the writer and
 * has Xerces parse the result, so those values are checked both as bytes and as a parser sees
 * them.
 */
#include "statbase/xml/ExportFormat.h"
#include "statbase/xml/XMLElement.h"
#include "statbase/xml/XMLUtil.h"
#include "statbase/xml/XMLWriter.h"

#include "ScopedLocale.h"
#include "XercesTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace xml_writer_test {

namespace ax = AkXML_820;
namespace xc = xercesc;
using xercestest::ReadFile;
using xercestest::Utf8;
using xercestest::XercesText;

// Neither infinity nor NaN is written as an attribute: AddAttribute drops both, and the tests
// below check that nothing appears in their place.
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The format is taken by value, so a flag that changes during writing alters only this copy and
// the caller can reuse its own object for the next write.
std::string ToText(const ax::XMLInterface& node, ax::ExportFormat format = ax::ExportFormat()) {
    std::string out;
    node.ToString(out, format);
    return out;
}

std::string StreamText(const ax::XMLInterface& node, bool utf8,
                       ax::ExportFormat format = ax::ExportFormat()) {
    std::ostringstream out;
    node.ToStream(out, format, utf8);
    return out.str();
}

// A null docType is allowed and leaves just the declaration line before the root. The check is an
// EXPECT because an ASSERT returns without a value, which a function returning a string does not
// permit.
std::string Tree(const ax::XMLDocType* docType, const ax::XMLElement& root, bool formatting) {
    std::ostringstream out;
    EXPECT_EQ(ax::WriteTree(out, docType, &root, formatting), 0);
    return out.str();
}

// ---------------------------------------------------------------- escaping

TEST(XMLUtil, EscapeAttributeValues) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Blanks are coded so that none stands literally at either end and no two literal ones are
    // adjacent, which keeps them through whitespace normalization. In a run every second blank is
    // coded, and so are the first and last characters of the value: of four blanks, the second and
    // fourth are coded by the run, the first as the start, and only the third stays. Characters
    // that XML 1.0 forbids, such as NUL and U+FFFF, become U+FFFD. The apostrophe stays, since
    // values stand in double quotes.
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {" ", "&#32;"},
        {"   ", "&#32;&#32;&#32;"},
        {"a  b", "a &#32;b"},
        {"    ", "&#32;&#32; &#32;"},
        {" x ", "&#32;x&#32;"},
        {"a b", "a b"},
        {"&<>\"'", "&amp;&lt;&gt;&quot;'"},
        {"&amp;", "&amp;amp;"},
        {"\t\n\r", "&#9;&#10;&#13;"},
        {"]]>", "]]&gt;"},
        {std::string("a\0b", 3), "a\xEF\xBF\xBD" "b"},
        {"\x01\x08\x0B\x0C\x0E\x1F",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\x7F", "\x7F"},
        {"\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ax::XMLUtil::Escape(c.in), c.out) << "input [" << c.in << "]";
    }
}

TEST(XMLUtil, EscapeText) {
    struct Case {
        std::string in;
        std::string out;
    };
    // In text a greater-than sign matters only as the end of "]]>", which XML forbids there. It is
    // coded after two brackets, and also where the text before it is too short to tell, as in
    // "]>", because a preceding text node could end with a bracket. In "] ]>" the blank rules this
    // out and the sign stays. A carriage return is coded because parsers turn a literal one into a
    // line feed.
    const Case cases[] = {
        {"a<b>&c", "a&lt;b>&amp;c"},
        {"x]]>y", "x]]&gt;y"},
        {"]]]>", "]]]&gt;"},
        {"]]>]]>", "]]&gt;]]&gt;"},
        {"] ]>", "] ]>"},
        {"a>b", "a>b"},
        {">a", "&gt;a"},  // could close a "]]" that ends the text before it
        {"]>", "]&gt;"},
        {"\"'", "\"'"},
        {" lead  trail ", " lead  trail "},
        {"t\tl\nc\r", "t\tl\nc&#13;"},
        {"\x07", "\xEF\xBF\xBD"},
        {"\xEF\xBF\xBF", "\xEF\xBF\xBD"},
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ax::XMLUtil::EscapeText(c.in), c.out) << "input [" << c.in << "]";
    }
}

TEST(XMLUtil, ReplaceHelpers) {
    std::string s = "a&b&&c";
    ax::XMLUtil::ReplaceAll(s, "&", "&amp;");  // inserted text is not searched again
    EXPECT_EQ(s, "a&amp;b&amp;&amp;c");
    s = "aaaa";
    // A single pass from left to right turns the two pairs into "aa". Searching the result again
    // would shrink it to "a".
    ax::XMLUtil::ReplaceAll(s, "aa", "a");
    EXPECT_EQ(s, "aa");
    s = "abc";
    // An empty search text matches at every position, so it has to be treated as nothing to
    // replace.
    ax::XMLUtil::ReplaceAll(s, "", "x");
    EXPECT_EQ(s, "abc");

    s = "one two two";
    // Replaces the first match only and returns its position, or -1 with the string unchanged.
    EXPECT_EQ(ax::XMLUtil::ReplaceString(s, "two", "2"), 4);
    EXPECT_EQ(s, "one 2 two");
    EXPECT_EQ(ax::XMLUtil::ReplaceString(s, "three", "3"), -1);
    EXPECT_EQ(s, "one 2 two");

    s = "ab ab ab";
    // The position is both input and output: the search starts there, and a hit moves it to the
    // match. From 1 the match at 0 is passed over and the one at 3 is found. When nothing is found
    // the position keeps its value.
    int pos = 1;
    EXPECT_EQ(ax::XMLUtil::ReplaceAtPos(s, "ab", "X", pos), 3);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(s, "ab X ab");
    // The string is now "ab X ab", so the search from 4 meets the last pair at 5.
    pos = 4;
    EXPECT_EQ(ax::XMLUtil::ReplaceAtPos(s, "ab", "Y", pos), 5);
    EXPECT_EQ(s, "ab X Y");
    pos = 6;  // at the end: nothing found
    EXPECT_EQ(ax::XMLUtil::ReplaceAtPos(s, "ab", "Z", pos), -1);
    EXPECT_EQ(pos, 6);
    // Positions past the end or below zero give -1 like any failed search. Passed on unchecked, -1
    // would convert to a huge unsigned offset.
    pos = 7;  // beyond the end
    EXPECT_EQ(ax::XMLUtil::ReplaceAtPos(s, "ab", "Z", pos), -1);
    pos = -1;
    EXPECT_EQ(ax::XMLUtil::ReplaceAtPos(s, "ab", "Z", pos), -1);
    EXPECT_EQ(s, "ab X Y");

    EXPECT_EQ(ax::XMLUtil::GetTabs(-2), "");
    EXPECT_EQ(ax::XMLUtil::GetTabs(0), "");
    EXPECT_EQ(ax::XMLUtil::GetTabs(3), "\t\t\t");
    EXPECT_EQ(ax::XMLUtil::toString(-42), "-42");
    EXPECT_EQ(ax::XMLUtil::toString(2147483647), "2147483647");
}

// ---------------------------------------------------------------- nodes

TEST(XMLElement, EmptyElement) {
    ax::XMLElement e("E");
    // The line feed belongs to the start tag and appears only while formatting is on, so a
    // formatted element never begins on the line before it.
    EXPECT_EQ(ToText(e), "\n<E/>");
    ax::ExportFormat off;
    off.SetFormat(false);
    EXPECT_EQ(ToText(e, off), "<E/>");
    EXPECT_EQ(StreamText(e, false), "\n<E/>");
}

TEST(XMLElement, NumericAttributes) {
    ax::XMLElement e("E");
    // Values without a finite number are dropped silently, with or without the fixed-decimals
    // flag, and the element stays empty.
    e.AddAttribute("nan", kNaN);
    e.AddAttribute("inf", kInf);
    e.AddAttribute("ninf", -kInf, true);
    e.AddAttribute("nan16", kNaN, true);
    EXPECT_EQ(ToText(e), "\n<E/>");  // nothing was added

    // Without the flag a number gets up to 15 significant digits; with it, 16 decimals in fixed
    // notation. So 0.1 is written as 0.1 or 0.1000000000000000, and -DBL_MAX is an ordinary number
    // here and not the word Missing.
    e.AddAttribute("a", 0.1);
    e.AddAttribute("b", 0.1, true);
    e.AddAttribute("c", 0.1, false);
    e.AddAttribute("m", -DBL_MAX);
    e.AddAttribute("big", 1e20, true);
    EXPECT_EQ(ToText(e), "\n<E a=\"0.1\" b=\"0.1000000000000000\" c=\"0.1\""
                         " m=\"-1.79769313486232e+308\""
                         " big=\"100000000000000000000.0000000000000000\"/>");

    // Created attributes carry the same texts, and attribute names may repeat.
    ax::XMLElement f("F");
    f.AddAttribute(ax::XMLAttribute::Create("x", 2.0));
    f.AddAttribute(ax::XMLAttribute::Create("x", 2.0, true));
    f.AddAttribute(ax::XMLAttribute::Create("x", "two"));
    EXPECT_EQ(ToText(f), "\n<F x=\"2\" x=\"2.0000000000000000\" x=\"two\"/>");
}

TEST(XMLElement, NumbersUseAPointUnderADecimalCommaLocale) {
    xmltest::ScopedProcessLocale comma("de_DE.UTF-8");
    if (!comma.ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    ax::XMLElement e("E");
    e.AddAttribute("a", 0.5);
    // The fixed form takes a separate path from the short one, so both have to be checked for the
    // decimal point.
    e.AddAttribute("b", 1234567.25, true);
    EXPECT_EQ(ToText(e), "\n<E a=\"0.5\" b=\"1234567.2500000000000000\"/>");
}

TEST(XMLElement, AttributeValueForms) {
    ax::XMLElement e("E");
    e.AddAttribute("blank", " ");
    e.AddAttribute("empty", "");
    e.AddAttribute("q", "it's \"x\"");
    EXPECT_EQ(ToText(e), "\n<E blank=\"&#32;\" empty=\"\" q=\"it's &quot;x&quot;\"/>");
}

TEST(XMLElement, TextChildKeepsEndTagOnItsLine) {
    ax::XMLElement root("R");
    ax::XMLElement* leaf = ax::XMLElement::Create("T");
    // AddElement returns the number of children after the call, which is why the leaf reports 1
    // and the root reports 1 and then 2.
    EXPECT_EQ(leaf->AddElement(ax::XMLString::Create("a<b>&c")), 1);
    EXPECT_EQ(root.AddElement(leaf), 1);
    EXPECT_EQ(root.AddElement(ax::XMLElement::Create("N")), 2);
    // The text turns the new-paragraph flag off: </T> follows it directly; the end of T turns
    // it on again, so <N/> starts a new line.
    EXPECT_EQ(ToText(root), "\n<R>\n<T>a&lt;b>&amp;c</T>\n<N/>\n</R>");

    // An element that mixes text and elements: the element after the text starts directly
    // behind it, and text never writes a line feed of its own.
    ax::XMLElement mixed("M");
    mixed.AddElement(ax::XMLString::Create("x"));
    mixed.AddElement(ax::XMLElement::Create("C"));
    mixed.AddElement(ax::XMLString::Create("y"));
    EXPECT_EQ(ToText(mixed), "\n<M>x<C/>y</M>");
}

TEST(XMLElement, Indentation) {
    ax::XMLElement root("R");
    root.AddAttribute("a", "1");
    ax::XMLElement* c = ax::XMLElement::Create("C");
    c->AddAttribute("b", "2");
    c->AddAttribute("b2", "3");
    c->AddElement(ax::XMLElement::Create("D"));
    root.AddElement(c);
    ax::XMLElement* t = ax::XMLElement::Create("T");
    t->AddElement(ax::XMLString::Create("x"));
    root.AddElement(t);

    ax::ExportFormat indented;
    indented.SetIndentation(true);
    EXPECT_TRUE(indented.HasIndentation());
    // A start tag is preceded by as many tabs as its depth, and each attribute by a blank and one
    // tab more than that. The tabs before an end tag do not depend on the line feed: after the
    // text x the feed is left out, but the tab of depth 1 is still written.
    const std::string expected =
        "\n<R \ta=\"1\">"
        "\n\t<C \t\tb=\"2\" \t\tb2=\"3\">"
        "\n\t\t<D/>"
        "\n\t</C>"
        "\n\t<T>x\t</T>"
        "\n</R>";
    EXPECT_EQ(ToText(root, indented), expected);
    ax::ExportFormat indented2;
    indented2.SetIndentation(true);
    EXPECT_EQ(StreamText(root, false, indented2), expected);

    // Indentation counts only while formatting is on.
    ax::ExportFormat off;
    off.SetIndentation(true);
    off.SetFormat(false);
    EXPECT_FALSE(off.HasIndentation());
    EXPECT_FALSE(off.IsNewParagraph());
    EXPECT_EQ(ToText(root, off), "<R a=\"1\"><C b=\"2\" b2=\"3\"><D/></C><T>x</T></R>");
}

TEST(XMLElement, NullChildrenAreSkipped) {
    ax::XMLElement e("E");
    // The cast selects the overload, since a bare nullptr would fit the element and the string
    // version equally well. A null child takes a place in the count, so the calls return 1, 2 and
    // 3, but it writes nothing.
    EXPECT_EQ(e.AddElement(static_cast<ax::XMLElement*>(nullptr)), 1);
    EXPECT_EQ(e.AddElement(ax::XMLElement::Create("C")), 2);
    EXPECT_EQ(e.AddElement(static_cast<ax::XMLString*>(nullptr)), 3);
    e.AddAttribute(static_cast<ax::XMLAttribute*>(nullptr));
    e.AddAttribute("a", "1");
    EXPECT_EQ(ToText(e), "\n<E a=\"1\">\n<C/>\n</E>");
    // Clone has to cope with the null entries too, and the copy must write the same text.
    std::unique_ptr<ax::XMLElement> copy(e.Clone());
    EXPECT_EQ(ToText(*copy), ToText(e));
}

TEST(XMLElement, CloneIsDeepAndWritesTheSameBytes) {
    // The root is on the heap, unlike in most tests, so that it can be deleted while the copy is
    // still in use.
    auto* root = ax::XMLElement::Create("R");
    root->AddAttribute("a", "x  y");
    auto* child = ax::XMLElement::Create("C");
    child->AddAttribute("n", 0.25);
    child->AddElement(ax::XMLString::Create("text & more"));
    root->AddElement(child);
    root->AddElement(ax::XMLElement::Create("D"));

    auto* doc = ax::XMLDocType::Create("R", "r.dtd", 0);
    doc->AddExtension("<!ENTITY e \"v\">");
    std::unique_ptr<ax::XMLDocType> docCopy(doc->Clone());

    // The text has to be taken now, before the nodes it comes from are deleted.
    const std::string original = Tree(doc, *root, true);
    std::unique_ptr<ax::XMLElement> copy(root->Clone());
    // Deleting the original (which frees every node exactly once, as the sanitizer checks)
    // leaves the copy whole.
    delete root;
    delete doc;
    EXPECT_EQ(Tree(docCopy.get(), *copy, true), original);

    // Changing the copy does not reach back: the copy has its own children.
    copy->AddElement(ax::XMLElement::Create("E"));
    EXPECT_NE(Tree(docCopy.get(), *copy, true), original);
}

TEST(XMLDocType, Forms) {
    // Without extensions the DOCTYPE closes right after the system name; with them it gains a
    // bracketed part holding one extension per line in the order added. The last argument, 0 here
    // and 7 below, leaves no trace in the text.
    ax::XMLDocType plain("AkXMLRoot", "savexml.dtd", 0);
    EXPECT_EQ(ToText(plain), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                             "<!DOCTYPE AkXMLRoot SYSTEM \"savexml.dtd\">\n");
    ax::XMLDocType ext("T", "t.dtd", 7);
    ext.AddExtension("<!ENTITY a \"1\">");
    ext.AddExtension("<!ENTITY b \"2\">");
    EXPECT_EQ(ToText(ext), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                           "<!DOCTYPE T SYSTEM \"t.dtd\"\n[\n<!ENTITY a \"1\">\n"
                           "<!ENTITY b \"2\">\n]>\n");
    // The export format is not consulted.
    ax::ExportFormat off;
    off.SetFormat(false);
    EXPECT_EQ(ToText(ext, off), ToText(ext));
    EXPECT_EQ(StreamText(ext, true), ToText(ext));
}

// ---------------------------------------------------------------- documents

TEST(XMLWriter, DocumentLayout) {
    ax::XMLElement root("PMML");
    root.AddAttribute("version", "4.1");
    auto* header = ax::XMLElement::Create("Header");
    header->AddAttribute("copyright", "none");
    auto* ts = ax::XMLElement::Create("Timestamp");
    ts->AddElement(ax::XMLString::Create("Mon Jan  1 00:00:00 2024"));
    header->AddElement(ts);
    root.AddElement(header);
    root.AddElement(ax::XMLElement::Create("DataDictionary"));

    // The empty line has two sources: the declaration ends with a line feed and the root's start
    // tag begins with one. With formatting off only the first is left, so the root follows on the
    // next line.
    EXPECT_EQ(Tree(nullptr, root, true),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
              "\n"
              "<PMML version=\"4.1\">\n"
              "<Header copyright=\"none\">\n"
              "<Timestamp>Mon Jan  1 00:00:00 2024</Timestamp>\n"
              "</Header>\n"
              "<DataDictionary/>\n"
              "</PMML>");
    EXPECT_EQ(Tree(nullptr, root, false),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
              "<PMML version=\"4.1\"><Header copyright=\"none\">"
              "<Timestamp>Mon Jan  1 00:00:00 2024</Timestamp></Header>"
              "<DataDictionary/></PMML>");

    // With a document type given, the declaration must still appear only once, although the
    // document type writes that line itself when printed alone.
    ax::XMLDocType doc("PMML", "pmml.dtd", 0);
    const std::string withDocTypeOn = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                                      "<!DOCTYPE PMML SYSTEM \"pmml.dtd\">\n"
                                      "\n"
                                      "<PMML version";
    // Only the opening part is compared, because the rest of the tree is already covered by the
    // two checks without a document type.
    EXPECT_EQ(Tree(&doc, root, true).substr(0, withDocTypeOn.size()), withDocTypeOn);
    const std::string withDocTypeOff = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                                       "<!DOCTYPE PMML SYSTEM \"pmml.dtd\">\n"
                                       "<PMML version";
    EXPECT_EQ(Tree(&doc, root, false).substr(0, withDocTypeOff.size()), withDocTypeOff);
    // Writing changes nothing in the tree: a second write gives the same bytes.
    EXPECT_EQ(Tree(nullptr, root, true), Tree(nullptr, root, true));
}

TEST(XMLWriter, WriteAndWriteUTF) {
    std::ostringstream out;
    // The explicit length of 3 keeps the NUL in the string. Write passes on all three bytes,
    // including the one that is not valid UTF-8.
    EXPECT_EQ(ax::Write(out, std::string("a\0\xE9", 3)), 0);
    EXPECT_EQ(out.str(), std::string("a\0\xE9", 3));
    // Set only now, because Write needs no particular locale while WriteUTF converts from the code
    // set of the locale in force.
    xmltest::ScopedCType latin1("en_US.ISO-8859-1");
    if (!latin1.ok()) GTEST_SKIP() << "en_US.ISO-8859-1 is not installed";
    std::ostringstream utf;
    EXPECT_EQ(ax::WriteUTF(utf, "caf\xE9"), 0);
    EXPECT_EQ(utf.str(), "caf\xC3\xA9");
}

TEST(XMLWriter, UTF8WriterConvertsLocaleText) {
    xmltest::ScopedCType latin1("en_US.ISO-8859-1");
    if (!latin1.ok()) GTEST_SKIP() << "en_US.ISO-8859-1 is not installed";
    ax::XMLElement root("R\xE9");
    // Joins a Latin-1 letter, a forbidden control, a single inner blank and a markup character, so
    // conversion and escaping both have work to do in one value.
    root.AddAttribute("v\xE9", "\xE9\x01 <");
    root.AddElement(ax::XMLString::Create("\xFC\x02&"));
    ax::XMLDocType doc("R\xE9", "r\xE9.dtd", 0);

    std::ostringstream out;
    // Conversion must come before escaping. The other way round, the Latin-1 byte would already
    // have been replaced as ill-formed, and the three bytes of U+FFFD could be read as Latin-1
    // letters.
    EXPECT_EQ(ax::WriteTreeUTF8(out, &doc, &root, true), 0);
    // Latin-1 letters become UTF-8; a forbidden control becomes U+FFFD once, not converted a
    // second time as if it were Latin-1.
    EXPECT_EQ(out.str(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
              "<!DOCTYPE R\xC3\xA9 SYSTEM \"r\xC3\xA9.dtd\">\n"
              "\n<R\xC3\xA9 v\xC3\xA9=\"\xC3\xA9\xEF\xBF\xBD &lt;\">"
              "\xC3\xBC\xEF\xBF\xBD&amp;</R\xC3\xA9>");
    // WriteTree converts nothing: the Latin-1 letters in the value and the text are ill-formed
    // UTF-8 and become U+FFFD; names are written as they are.
    std::ostringstream raw;
    ax::WriteTree(raw, nullptr, &root, false);
    EXPECT_EQ(raw.str(), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                         "<R\xE9 v\xE9=\"\xEF\xBF\xBD\xEF\xBF\xBD &lt;\">"
                         "\xEF\xBF\xBD\xEF\xBF\xBD&amp;</R\xE9>");
}

// ---------------------------------------------------------------- hostile values

// Values that each break a naive writer in their own way.
const std::vector<std::string> kHostile = {
    " lead",
    "trail ",
    "a  b",
    "   ",
    "t\tab",
    "l\nf",
    "c\rr\r\n",
    "&<>\"'",
    "x]]>y",
    "bell\x07" "end",
    "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
    "",
    ">start",
    " a  b ",
    std::string("nul\0x", 5),
};

// What a parser must give back: the value with each forbidden control as U+FFFD.
std::string Readable(const std::string& s) {
    std::string out;
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        // XML 1.0 allows only tab, line feed and carriage return below 0x20. The comparison needs
        // the unsigned copy: where char is signed, the bytes of UTF-8 letters are negative and
        // would be taken for controls.
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            out += "\xEF\xBF\xBD";
        } else {
            out += c;
        }
    }
    return out;
}

std::string HostileDocument() {
    ax::XMLDocType doc("Hostile", "hostile-not-there.dtd", 0);
    doc.AddExtension("<!-- hostile values -->");
    ax::XMLElement root("Hostile");
    root.AddAttribute("kind", "table");
    auto* numbers = ax::XMLElement::Create("Numbers");
    numbers->AddAttribute("a", 0.1);
    numbers->AddAttribute("m", -DBL_MAX);
    numbers->AddAttribute("f", 0.1, true);
    // Added on purpose although it is dropped; the parsing test later checks that the attribute is
    // absent.
    numbers->AddAttribute("nan", kNaN);
    numbers->AddAttribute("e", 1e-20);
    root.AddElement(numbers);
    // Each value goes in as attribute and as text, since the two are escaped by different rules.
    // The number n starts at 1 and is written without decimals, so it can be compared with
    // std::to_string later.
    for (std::size_t i = 0; i < kHostile.size(); ++i) {
        auto* item = ax::XMLElement::Create("Item");
        item->AddAttribute("n", static_cast<double>(i + 1));
        item->AddAttribute("v", kHostile[i]);
        item->AddElement(ax::XMLString::Create(kHostile[i]));
        root.AddElement(item);
    }
    // Two text nodes that together hold "]]>".
    auto* split = ax::XMLElement::Create("Split");
    // Neither piece contains the forbidden sequence by itself, so the writer can avoid it only by
    // coding the sign that starts the second piece.
    split->AddElement(ax::XMLString::Create("x]]"));
    split->AddElement(ax::XMLString::Create(">y"));
    root.AddElement(split);
    std::ostringstream out;
    ax::WriteTree(out, &doc, &root, true);
    return out.str();
}

using XMLWriterHostile = xercestest::XercesSession;

TEST_F(XMLWriterHostile, MatchesTheGoldenFile) {
    // The golden file was written by hand from the layout rules: declaration line, DOCTYPE
    // with its internal subset, an empty line (the root's start tag begins with a line feed),
    // one line per start tag, text and end tag of a leaf on one line, and no line feed after
    // the root's end tag.
    const std::string golden = ReadFile(AK_SOURCE_TESTS_DIR "/data/hostile_doctype.xml");
    // Stops at an empty golden text, so that a file without content is reported as such and not as
    // a long difference.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(HostileDocument(), golden);
}

TEST_F(XMLWriterHostile, XercesReadsEveryValueBack) {
    const std::string text = HostileDocument();

    // The named DTD does not exist and is not loaded.
    xercestest::ParsedText parsed(text, false, "hostile");
    // Parsing must have succeeded before the tree is used; the messages say which construct Xerces
    // refused.
    ASSERT_EQ(parsed.ErrorCount(), 0u) << parsed.Messages();

    xc::DOMDocument* doc = parsed.Document();
    ASSERT_NE(doc, nullptr);
    xc::DOMElement* root = doc->getDocumentElement();
    ASSERT_NE(root, nullptr);
    XercesText itemTag("Item"), vAttr("v"), nAttr("n"), splitTag("Split"), numbersTag("Numbers"),
        fAttr("f"), nanAttr("nan");

    xc::DOMNodeList* items = root->getElementsByTagName(itemTag.m);
    // Stops the test on a wrong count, because the loop uses the same index for the parsed items
    // and for kHostile.
    ASSERT_EQ(items->getLength(), kHostile.size());
    for (XMLSize_t i = 0; i < items->getLength(); ++i) {
        auto* item = static_cast<xc::DOMElement*>(items->item(i));
        SCOPED_TRACE("item " + Utf8(item->getAttribute(nAttr.m)));
        EXPECT_EQ(Utf8(item->getAttribute(nAttr.m)), std::to_string(i + 1));
        // Tabs, line breaks and repeated blanks come back unchanged only because they were written
        // as references; a parser would turn literal line breaks in an attribute into blanks.
        EXPECT_EQ(Utf8(item->getAttribute(vAttr.m)), Readable(kHostile[i]));
        EXPECT_EQ(Utf8(item->getTextContent()), Readable(kHostile[i]));
    }
    xc::DOMNodeList* split = root->getElementsByTagName(splitTag.m);
    ASSERT_EQ(split->getLength(), 1u);
    // The two text nodes run together on reading, so the sequence is whole again in the parsed
    // text.
    EXPECT_EQ(Utf8(split->item(0)->getTextContent()), "x]]>y");
    auto* numbers = static_cast<xc::DOMElement*>(root->getElementsByTagName(numbersTag.m)->item(0));
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(Utf8(numbers->getAttribute(fAttr.m)), "0.1000000000000000");
    // Asks for the attribute node, because getAttribute returns an empty string both for a missing
    // attribute and for an empty one.
    EXPECT_EQ(numbers->getAttributeNode(nanAttr.m), nullptr);
}

// Ill-formed UTF-8 and what the writer puts in its place: each maximal ill-formed subpart
// (the longest start of a well-formed sequence, else one byte) becomes one U+FFFD.
struct IllFormed {
    const char* what;
    std::string bytes;
    // The text as EscapeText writes it. It also equals what a parser reads back, because no row
    // contains characters that need a reference in text.
    std::string written;
};

// A macro and not a constant, so that the compiler can join it with the string literals next to it
// in the table.
#define AK_FFFD "\xEF\xBF\xBD"

// E2 82 followed by A is the valid start of a three-byte sequence and becomes one U+FFFD. E0 80 AF
// becomes three, because 80 may not follow E0 and each byte then stands alone. Some literals are
// split, as in "a\x80" "b", because the b would otherwise be read as another hexadecimal digit.
const IllFormed kIllFormed[] = {
    {"stray continuation byte", "a\x80" "b", "a" AK_FFFD "b"},
    {"two stray continuation bytes", "\x80\xBF", AK_FFFD AK_FFFD},
    {"overlong two-byte lead C0", "\xC0\xAF", AK_FFFD AK_FFFD},
    {"overlong two-byte lead C1", "\xC1\xBF", AK_FFFD AK_FFFD},
    {"overlong three-byte form", "\xE0\x80\xAF", AK_FFFD AK_FFFD AK_FFFD},
    {"overlong four-byte form", "\xF0\x8F\xBF\xBF", AK_FFFD AK_FFFD AK_FFFD AK_FFFD},
    {"high surrogate", "\xED\xA0\x80", AK_FFFD AK_FFFD AK_FFFD},
    {"low surrogate", "\xED\xBF\xBF" "x", AK_FFFD AK_FFFD AK_FFFD "x"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", AK_FFFD AK_FFFD AK_FFFD AK_FFFD},
    {"lead F5", "\xF5\x80\x80\x80", AK_FFFD AK_FFFD AK_FFFD AK_FFFD},
    {"byte FF", "\xFF" "z", AK_FFFD "z"},
    {"two-byte lead at the end", "ab\xC3", "ab" AK_FFFD},
    {"three-byte sequence cut after two", "\xE2\x82" "A", AK_FFFD "A"},
    {"four-byte sequence cut after three", "\xF0\x9F\x98" "x", AK_FFFD "x"},
    {"four-byte sequence cut by another lead", "\xF0\x9F\xC3\xA9", AK_FFFD "\xC3\xA9"},
    {"lead followed by a blank", "\xE2 ", AK_FFFD " "},
    {"well-formed text stays", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",
     "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},
    {"last code point before the surrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
    {"non-character U+FFFF", "\xEF\xBF\xBF", AK_FFFD},
};

TEST(XMLUtil, IllFormedUtf8BecomesOneReplacementPerMaximalSubpart) {
    // Both escape functions must repair the bytes in the same way, so one expected text serves for
    // the two.
    for (const IllFormed& c : kIllFormed) {
        EXPECT_EQ(ax::XMLUtil::EscapeText(c.bytes), c.written) << c.what;
        // Escape also turns the trailing blank of one case into a character reference.
        std::string attribute = c.written;
        // Applies to the lead byte followed by a blank: there the blank ends the value, and Escape
        // codes it while EscapeText leaves it. Blanks inside the other rows are single and stay
        // literal in both.
        if (!attribute.empty() && attribute.back() == ' ') {
            attribute.replace(attribute.size() - 1, 1, "&#32;");
        }
        EXPECT_EQ(ax::XMLUtil::Escape(c.bytes), attribute) << c.what;
    }
}

TEST_F(XMLWriterHostile, IllFormedUtf8IsWrittenAsADocumentXercesReads) {
    ax::XMLElement root("Texts");
    for (const IllFormed& c : kIllFormed) {
        auto* item = ax::XMLElement::Create("Item");
        item->AddAttribute("v", c.bytes);
        item->AddElement(ax::XMLString::Create(c.bytes));
        root.AddElement(item);
    }
    // One tree is written twice, which works because writing does not change it. With formatting
    // on, the added line feeds stand between the items and not inside them, so the text content
    // can be compared exactly in both passes.
    for (bool formatting : {true, false}) {
        const std::string text = Tree(nullptr, root, formatting);
        xercestest::ParsedText parsed(text, false, "illformed");
        ASSERT_EQ(parsed.ErrorCount(), 0u) << parsed.Messages();
        XercesText itemTag("Item"), vAttr("v");
        xc::DOMNodeList* items =
            parsed.Document()->getDocumentElement()->getElementsByTagName(itemTag.m);
        ASSERT_EQ(items->getLength(), std::size(kIllFormed));
        for (XMLSize_t i = 0; i < items->getLength(); ++i) {
            auto* item = static_cast<xc::DOMElement*>(items->item(i));
            // No adjustment for the trailing blank is needed here, because the parser has already
            // turned its reference back into a blank.
            EXPECT_EQ(Utf8(item->getAttribute(vAttr.m)), kIllFormed[i].written)
                << kIllFormed[i].what;
            EXPECT_EQ(Utf8(item->getTextContent()), kIllFormed[i].written)
                << kIllFormed[i].what;
        }
    }
}

#undef AK_FFFD

}  // namespace xml_writer_test
