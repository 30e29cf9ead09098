// The strict number checks, the DOM helpers, ScoringStr and ScoringTranscoder: tables of the
// texts each must accept or refuse, reals compared bit for bit with strtod_l in the classic
// locale (also while the process runs under de_DE.UTF-8), random code points through the
// 1000-unit conversion steps.
#include "scorehub/diag/ScoringException.h"
#include "scorehub/xml/ScoringBaseParser.h"
#include "scorehub/xml/ScoringStr.h"
#include "scorehub/xml/ScoringTranscoder.h"

#include "xmlparse/AkXPlatformInit.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <gtest/gtest.h>

#include "ParsedDocument.h"
#include "ScopedLocale.h"
#include "SplitMix64.h"

#include <clocale>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

namespace dom_helpers_test {

using AkScoring_820::ScoringBaseParser;
using testsupport::SplitMix64;
using AkScoring_820::ScoringException;
using AkScoring_820::ScoringStr;
using AkScoring_820::ScoringTranscoder;

// The reference reading of an accepted real: strtod_l in the classic locale.
double ClassicStrtod(const std::string& text) {
    // An explicit locale object makes this reading independent of the process locale, which the
    // tests switch to German while comparing against it.
    const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const double value = strtod_l(text.c_str(), nullptr, classic);
    freelocale(classic);
    return value;
}

// Comparing bytes is stricter than ==, which takes 0.0 and -0.0 as equal.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// For a refused text the value is not used, because the output must then keep what it held before.
struct IntCase {
    const char* text;
    bool accepted;
    int value;
};

// The range ends are pinned from both sides: 2147483647 and -2147483648 are read, one step further
// is refused. The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int.
const std::vector<IntCase> kIntCases = {
    {"007", true, 7},          {"+5", true, 5},          {"-5", true, -5},
    {"0", true, 0},            {"-0", true, 0},          {"2147483647", true, 2147483647},
    {"-2147483648", true, -2147483647 - 1},
    {"", false, 0},            {"-", false, 0},          {"+", false, 0},
    {"1-", false, 0},          {"5-", false, 0},         {"--1", false, 0},
    {"-+5", false, 0},         {"+-5", false, 0},        {"1.0", false, 0},
    {" 1", false, 0},          {"1 ", false, 0},         {"0x10", false, 0},
    {"2147483648", false, 0},  {"-2147483649", false, 0}, {"99999999999999999999", false, 0},
};

// Underflow is not an error: 1e-400 is accepted and must equal what strtod_l gives. The list also
// holds the smallest subnormal and the largest finite double, plus texts with more digits than a
// double can keep.
const std::vector<const char*> kRealsAccepted = {
    "1e5", "-1.5E+3", "+.5", "-0.25", "1.5e3", ".5E-2", "0", "007.5", "1e-5", "2.5E10",
    "1e-400", "4.9406564584124654e-324", "1.7976931348623157e308", "123456789012345678901234567890",
    "0.1", "3.14159265358979323846",
};

// A decimal point needs a digit after it, so "1." and "1.e5" are refused although ".5E-2" is
// accepted. The functions strtod and strtod_l would take "nan", "inf", "0x10" and a leading blank,
// so calling them alone could not satisfy this table. Overflow as in 1e400 is refused too.
const std::vector<const char*> kRealsRefused = {
    "", "e5", "1e", "1e5E2", "1eE5", "--1", "1-1", "1.", "1.e5", "1..2", "1.2.3", "0x10", "nan",
    "inf", "1e5.5", "5.", " 1", "1 ", "1,5", "+-1", "-+1", "1e5-3", "1e400", "-1e400",
};

void ExpectParseTables() {
    for (const IntCase& c : kIntCases) {
        // The starting value 4711 shows that a refused text leaves the output untouched.
        int out = 4711;
        EXPECT_EQ(ScoringBaseParser::ParseInt(std::string(c.text), out), c.accepted) << c.text;
        EXPECT_EQ(out, c.accepted ? c.value : 4711) << c.text;
        // Widening char by char gives correct UTF-16 only because the table texts are plain ASCII.
        const std::u16string wide(c.text, c.text + std::strlen(c.text));
        out = 4711;
        EXPECT_EQ(ScoringBaseParser::ParseInt(wide.c_str(), out), c.accepted) << c.text;
    }
    for (const char* text : kRealsAccepted) {
        double out = -7;
        ASSERT_TRUE(ScoringBaseParser::ParseDouble(std::string(text), out)) << text;
        EXPECT_TRUE(SameBits(out, ClassicStrtod(text))) << text << " gave " << out;
        const std::u16string wide(text, text + std::strlen(text));
        double wideOut = -7;
        ASSERT_TRUE(ScoringBaseParser::ParseDouble(wide.c_str(), wideOut)) << text;
        // The narrow result was already compared with strtod_l, so equality with it ties the
        // UTF-16 overload to the same reference.
        EXPECT_TRUE(SameBits(wideOut, out)) << text;
    }
    for (const char* text : kRealsRefused) {
        double out = -7;
        EXPECT_FALSE(ScoringBaseParser::ParseDouble(std::string(text), out)) << text;
        EXPECT_EQ(out, -7) << text;
    }
}

class ScoringDomHelpersTest : public ::testing::Test {
protected:
    // A fixture object is built for each test, so the XML platform set-up is held from before the
    // test body until after it. The DOM and the transcoders depend on it.
    AkXML_820::AkXPlatformInit fInit;
};

TEST_F(ScoringDomHelpersTest, NumberTextsInTheClassicLocaleAndUnderGerman) {
    ExpectParseTables();
    xmltest::ScopedProcessLocale german("de_DE.UTF-8");
    // The skip comes after the first run of the tables, so a machine without this locale has still
    // checked them once.
    if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // Under a locale with a decimal comma the point still reads as the decimal point.
    ExpectParseTables();
}

TEST_F(ScoringDomHelpersTest, VerifyThrowsCodeThreeWithTheText) {
    EXPECT_EQ(ScoringBaseParser::VerifyInt(std::string("-12")), -12);
    EXPECT_EQ(ScoringBaseParser::VerifyDouble(u"2.5"), 2.5);
    // The flag selects the function: true sends the text to VerifyInt, false sends it to
    // VerifyDouble as UTF-16.
    const std::vector<std::pair<bool, std::string>> cases = {
        {true, "12a"}, {true, "2147483648"}, {false, "1.e5"}, {false, "1e400"}};
    for (const auto& c : cases) {
        try {
            if (c.first)
                ScoringBaseParser::VerifyInt(c.second);
            else
                ScoringBaseParser::VerifyDouble(std::u16string(c.second.begin(), c.second.end()).c_str());
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the remaining texts are still tried.
            ADD_FAILURE() << c.second << " was accepted";
        } catch (const ScoringException& e) {
            EXPECT_EQ(e.GetErrorCode(), ScoringException::kInvalidNumber);
            // The message is a fixed prefix and the offending text, for example "Invalid integer
            // string -- 12a".
            EXPECT_EQ(e.GetErrorMessage(),
                      std::string(c.first ? "Invalid integer string -- " : "Invalid double string -- ") + c.second);
        }
    }
}

TEST_F(ScoringDomHelpersTest, ElementsAndAttributes) {
    // There is no white space between the elements, so the root's children are exactly A, a
    // comment, B, a second A and p:A. The sibling checks below count on that order.
    ParsedDocument doc("<PMML><A n=\"7\" e=\"\" bad=\"abc\" r=\"1.5E2\"/><!-- c --><B/><A/><p:A/></PMML>");
    xercesc::DOMElement* root = doc.Root();
    xercesc::DOMElement* firstA = ScoringBaseParser::GetFirstChildElement(root, "A");
    ASSERT_NE(firstA, nullptr);
    EXPECT_EQ(ScoringBaseParser::GetFirstChildElement(root), firstA);
    // The comment lies between the first A and B, so reaching B shows that nodes other than
    // elements are stepped over.
    xercesc::DOMElement* b = ScoringBaseParser::GetNextSiblingElement(firstA);
    EXPECT_TRUE(ScoringBaseParser::TagNameEquals(b, "B"));
    xercesc::DOMElement* secondA = ScoringBaseParser::GetNextSiblingElement(firstA, "A");
    EXPECT_EQ(ScoringBaseParser::GetNextSiblingElement(b, "A"), secondA);
    EXPECT_EQ(ScoringBaseParser::GetNextSiblingElement(secondA, "A"), nullptr) << "prefixed names do not match";
    EXPECT_EQ(ScoringBaseParser::GetFirstChildElement(nullptr, "A"), nullptr);
    EXPECT_EQ(ScoringBaseParser::AsElement(firstA, "B"), nullptr);
    EXPECT_EQ(ScoringBaseParser::AsElement(firstA), firstA);
    EXPECT_EQ(ScoringBaseParser::AsElement(nullptr), nullptr);
    // The count is 2 and not 3 because p:A is matched by its full prefixed name.
    EXPECT_EQ(ScoringBaseParser::GetElementsByTagName(root, "A")->getLength(), 2u);
    EXPECT_EQ(ScoringBaseParser::GetElementsByTagName(doc.Get(), "PMML")->getLength(), 1u);
    EXPECT_EQ(ScoringBaseParser::GetElementsByTagName(static_cast<xercesc::DOMElement*>(nullptr), "A"), nullptr);

    // The three results are -1 for an absent attribute, 1 for one that is present but no number
    // (an empty value included) and 0 for success. The marker -99 shows that the output changes
    // only on success.
    int number = -99;
    EXPECT_EQ(ScoringBaseParser::GetIntAttribute(firstA, "missing", number), -1);
    EXPECT_EQ(number, -99);
    EXPECT_EQ(ScoringBaseParser::GetIntAttribute(firstA, "bad", number), 1);
    EXPECT_EQ(number, -99);
    EXPECT_EQ(ScoringBaseParser::GetIntAttribute(firstA, "e", number), 1);
    EXPECT_EQ(ScoringBaseParser::GetIntAttribute(firstA, "n", number), 0);
    EXPECT_EQ(number, 7);
    double real = 0;
    EXPECT_EQ(ScoringBaseParser::GetDoubleAttribute(firstA, "r", real), 0);
    // 1.5E2 is 150, which a double holds exactly, so plain equality is enough.
    EXPECT_EQ(real, 150.0);
    // An empty value is a value; an absent attribute is null.
    ASSERT_NE(ScoringBaseParser::GetAttribute(firstA, "e"), nullptr);
    EXPECT_EQ(ScoringBaseParser::GetAttribute(firstA, "e")[0], 0);
    EXPECT_EQ(ScoringBaseParser::GetAttribute(firstA, "x"), nullptr);
    // The comment node is reached through the DOM's own calls, because the element helpers would
    // pass over it.
    EXPECT_EQ(ScoringBaseParser::GetAttribute(static_cast<xercesc::DOMNode*>(root->getFirstChild()->getNextSibling()), "n"),
              nullptr) << "a comment has no attributes";

    // A null text counts as equal to the empty name and to no other.
    EXPECT_TRUE(ScoringBaseParser::IsEqual(nullptr, ""));
    EXPECT_FALSE(ScoringBaseParser::IsEqual(nullptr, "and"));
    EXPECT_TRUE(ScoringBaseParser::IsEqual(u"and", "and"));
    EXPECT_EQ(ScoringBaseParser::ToString(-42), "-42");
}

TEST_F(ScoringDomHelpersTest, TranscoderChoiceForNarrowTexts) {
    struct Parser : ScoringBaseParser {};
    Parser parser;
    const char16_t text[] = u"gr\u00fc\u00df";
    EXPECT_EQ(parser.ToString(nullptr), "");
    parser.CreateTranscoder("UTF-8");
    // The same two characters take two bytes each in UTF-8 (U+00FC is C3 BC) but one byte each in
    // Latin-1 (FC), so the results show which transcoder is in force after each CreateTranscoder.
    EXPECT_EQ(parser.ToString(text), "gr\xc3\xbc\xc3\x9f");
    EXPECT_TRUE(parser.IsEqualEx(text, "gr\xc3\xbc\xc3\x9f"));
    parser.CreateTranscoder("ISO-8859-1");
    EXPECT_EQ(parser.ToString(text), "gr\xfc\xdf");
    parser.CreateTranscoder("no-such-encoding");
    EXPECT_EQ(parser.ToString(text), "") << "an unknown encoding converts to empty texts";
    // Having no transcoder differs from having an unusable one: after the release a plain text
    // converts again instead of coming out empty.
    parser.FreeTranscoder();
    EXPECT_EQ(parser.ToString(u"plain"), "plain");

    // An unknown encoding is reported by IsValid, not by a throw from the constructor. Null and ""
    // both select UTF-8, in which U+20AC is E2 82 AC.
    EXPECT_FALSE(ScoringTranscoder("no-such-encoding").IsValid());
    EXPECT_TRUE(ScoringTranscoder(nullptr).IsValid());
    EXPECT_EQ(ScoringTranscoder("").TranscodeTo(u"\u20ac"), "\xe2\x82\xac");
    // A character Latin-1 cannot hold ends the conversion with the steps converted before its
    // own 1000-byte step.
    EXPECT_EQ(ScoringTranscoder("ISO-8859-1").TranscodeTo(u"ab\u20accd"), "");
    // The first step converts 1000 letters. The second holds the other 500 and the character
    // Latin-1 lacks, and is dropped whole, so exactly 1000 letters remain.
    const std::u16string longText = std::u16string(1500, u'a') + u"\u20ac";
    EXPECT_EQ(ScoringTranscoder("ISO-8859-1").TranscodeTo(longText.c_str()), std::string(1000, 'a'));
}

TEST_F(ScoringDomHelpersTest, StringNullVersusEmptyRules) {
    const ScoringStr none;
    const ScoringStr empty(u"");
    EXPECT_EQ(none.xc_str(), nullptr);
    ASSERT_NE(empty.xc_str(), nullptr);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(empty.empty());
    // Against a raw pointer, null and empty count as equal in both directions. Between two string
    // objects they do not, and equals is false even for two null strings.
    EXPECT_TRUE(none.equals(u""));
    EXPECT_TRUE(empty.equals(static_cast<const XMLCh*>(nullptr)));
    EXPECT_FALSE(none.equals(ScoringStr()));
    EXPECT_FALSE(none == empty);
    EXPECT_TRUE(empty == ScoringStr(u""));
    EXPECT_EQ(ScoringStr(static_cast<const char*>(nullptr)).xc_str(), nullptr);
    EXPECT_TRUE(ScoringStr(std::string("ab")).equals(u"ab"));

    ScoringStr s;
    s.append(u"");
    EXPECT_EQ(s.xc_str(), nullptr) << "appending an empty text to no text changes nothing";
    // Appending a real text to a null string creates it. The four overloads then add up to "ab",
    // "a", "b" and "-".
    s.append(u"ab");
    s.append(static_cast<XMLCh>(u'a'));
    s.append("b");
    s.append(std::string("-"));
    EXPECT_TRUE(s.equals(u"abab-"));
    s.assign(static_cast<const XMLCh*>(nullptr));
    EXPECT_EQ(s.xc_str(), nullptr);

    struct ReplaceCase {
        const char16_t* text;
        const char16_t* from;
        const char16_t* to;
        const char16_t* result;
        int count;
    };
    // Matches do not overlap: in "aaa" the first "aa" becomes "b" and the search goes on behind
    // it, which leaves "ba" and a count of 1. An empty search text matches nothing, and an empty
    // replacement deletes the match.
    const std::vector<ReplaceCase> replaces = {
        {u"abab", u"ab", u"xyz", u"xyzxyz", 2}, {u"aaa", u"aa", u"b", u"ba", 1}, {u"abc", u"x", u"y", u"abc", 0},
        {u"abc", u"", u"y", u"abc", 0},         {u"abc", u"b", u"", u"ac", 1},
    };
    for (const ReplaceCase& c : replaces) {
        ScoringStr r(c.text);
        EXPECT_EQ(r.replaceSubstring(c.from, c.to), c.count);
        EXPECT_TRUE(r.equals(c.result));
    }

    ScoringStr t(u"abcd");
    // The argument is the number of characters cut from the end, not the length to keep. Cutting 2
    // from "abcd" leaves "ab"; cutting 10 from that leaves an empty text that is not null, while a
    // null string stays null.
    EXPECT_TRUE(ScoringStr(t.truncateString(2)).equals(u"ab"));
    EXPECT_TRUE(t.equals(u"ab"));
    t.truncateString(10);
    ASSERT_NE(t.xc_str(), nullptr);
    EXPECT_EQ(t.length(), 0u);
    EXPECT_EQ(ScoringStr().truncateString(1), nullptr);

    EXPECT_TRUE(ScoringStr(u"abc").ContainsString(u"bc"));
    // An empty text is found in every string that is not null, even in an empty one; a null on
    // either side gives false.
    EXPECT_TRUE(ScoringStr(u"abc").ContainsString(u""));
    EXPECT_TRUE(ScoringStr(u"").ContainsString(u""));
    EXPECT_FALSE(ScoringStr().ContainsString(u""));
    EXPECT_FALSE(ScoringStr(u"abc").ContainsString(nullptr));
    EXPECT_FALSE(ScoringStr(u"abc").ContainsString(u"abcd"));

    // One character that is no digit makes the whole result 0: "12a" does not give 12. Leading
    // zeros are harmless.
    EXPECT_EQ(ScoringStr(u"12a").convertToInteger(), 0u);
    EXPECT_EQ(ScoringStr(u"0042").convertToInteger(), 42u);
    EXPECT_EQ(ScoringStr(u"").convertToInteger(), 0u);

    // Assigning empty UTF-8 over existing text leaves null, not an empty string.
    ScoringStr u(u"x");
    u.assignUTF8("");
    EXPECT_EQ(u.xc_str(), nullptr);
    EXPECT_EQ(ScoringStr().toUTF8(), "");
}

TEST_F(ScoringDomHelpersTest, RandomCodePointsSurviveTheConversionSteps) {
    // The fixed seed makes every run produce the same texts, so a failing round can be repeated.
    uint64_t state = 0x5c0e4b0bULL;
    for (int round = 0; round < 20; ++round) {
        // Lengths around the 1000-unit and 1000-byte step borders, code points of every UTF-8
        // length (surrogates left out; those beyond U+FFFF become pairs).
        const size_t count = 300 + SplitMix64(state) % 1500;
        std::u16string text;
        while (text.size() < count) {
            uint32_t cp;
            // The cases give U+0020 to U+007E, U+0080 to U+07FF, U+0800 to U+D7FF and U+10000 to
            // U+10FFFF, which encode to one, two, three and four UTF-8 bytes. Zero is never drawn;
            // it would end the text early, since it is passed on as a terminated pointer.
            switch (SplitMix64(state) % 4) {
            case 0: cp = 0x20 + SplitMix64(state) % 0x5F; break;
            case 1: cp = 0x80 + SplitMix64(state) % 0x780; break;
            case 2: cp = 0x800 + SplitMix64(state) % 0xD000; break;
            default: cp = 0x10000 + SplitMix64(state) % 0x100000; break;
            }
            if (cp >= 0xD800 && cp <= 0xDFFF) continue;
            if (cp >= 0x10000) {
                // The offset above 0x10000 is split into two halves of ten bits. For U+1F600 the
                // offset is 0xF600, the upper half 0x3D and the lower half 0x200, giving the pair
                // D83D DE00.
                text.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                text.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            } else {
                text.push_back(static_cast<char16_t>(cp));
            }
        }
        const ScoringStr original(text.c_str());
        const std::string utf8 = original.toUTF8();
        // Two separate routes to UTF-8 must agree before the text is read back, so an error in one
        // of them cannot cancel out on the return trip.
        EXPECT_EQ(ScoringTranscoder("UTF-8").TranscodeTo(text.c_str()), utf8);
        ScoringStr back;
        back.assignUTF8(utf8);
        ASSERT_TRUE(back.equals(original)) << "round " << round << ", " << text.size() << " units";
    }
}

}  // namespace dom_helpers_test
