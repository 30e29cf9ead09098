// The translator base: DOM access with the required-element and required-attribute checks,
// the number grammar of documents, integers and date-times, text helpers, and the optional
// readers of DOMElemUtility. Every failed check is a VlmException with its numbered message.
#include "pmmlcore/BaseTranslator.h"
#include "pmmlcore/DOMElemUtility.h"
#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/DictVar.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/VlmException.h"

#include "xmlparse/AkXMLReadWrite.h"
#include "xmlparse/AkXPlatformInit.h"

#include "ParsedDocument.h"
#include "ScopedLocale.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/util/XMLString.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstring>
#include <functional>
#include <locale.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace translator_base_test {

using namespace AkVelmoraScore_820;
XERCES_CPP_NAMESPACE_USE

// The message id and texts of the exception a call throws; id 0 when it throws none.
struct Thrown {
    int id = 0;
    std::string text;
};

// Only VlmException is caught here; an exception of another type passes through to the test
// framework and fails the test. What the call returns is dropped, so a lambda that needs its
// result writes it to a captured variable, which keeps its initial value when the call throws.
Thrown Catch(const std::function<void()>& call) {
    Thrown thrown;
    try {
        call();
    } catch (const VlmException& e) {
        // Code and message are copied out because the exception object ends with the handler.
        thrown.id = e.GetErrorCode();
        thrown.text = e.GetErrorMessage();
    }
    return thrown;
}

// The classic-locale reading that valid number texts must equal bit for bit; outOfRange when
// the text lies beyond the double range or below its normal numbers.
double ClassicStrtod(const std::string& text, bool& outOfRange) {
    // The locale object is passed to strtod_l explicitly, so the reading does not depend on the
    // process locale that a test has switched. Under de_DE a plain strtod would expect a decimal
    // comma and stop "1.5e3" at the dot.
    locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    // strtod_l sets errno on a range error but does not reset it on success, so an old ERANGE
    // would otherwise be taken for this text's result.
    errno = 0;
    const double x = strtod_l(text.c_str(), nullptr, classic);
    // errno is read before freelocale, a library call that may change it. ERANGE covers both ends
    // of the range, and the caller tells them apart by the case table, where overflowing texts are
    // marked invalid.
    outOfRange = errno == ERANGE;
    freelocale(classic);
    return x;
}

// One text as it would stand in a document, blanks included, and whether VerifyDouble accepts it.
struct NumberCase {
    const char* text;
    bool valid;
};

// Digits may be missing before the dot but not after it: ".5" is valid, "5." and "1.e3" are not.
// Surrounding spaces are allowed, a tab is not. 2.2250738585072014e-308 is the smallest normal
// double and 4.9e-324 is subnormal, so both stay valid. The last row equals
// -1.7976931348623159e308, just past the largest finite double (about 1.7976931348623157e308),
// although its exponent of 292 looks harmless.
const std::vector<NumberCase> kDoubleCases = {
    {"12", true},         {"-12", true},       {"+12", true},       {".5", true},
    {"-1.5e-3", true},    {"1E5", true},       {"1e+5", true},      {"  12  ", true},
    {"1.5e3", true},      {"0", true},         {"-0", true},        {"1e308", true},
    {"2.2250738585072014e-308", true},         {"4.9e-324", true},  {"123456789012345678901234567890", true},
    {"5.", false},        {"1.e3", false},     {"1eE5", false},     {"1-2", false},
    {"--1", false},       {"-", false},        {"nan", false},      {"0x10", false},
    {"\t12", false},      {"", false},         {"   ", false},      {"e5", false},
    {"5e", false},        {"1e5e", false},     {"1.2.3", false},    {"1e5.5", false},
    {"+-1", false},       {"1+", false},       {"1,5", false},      {"inf", false},
    // Beyond the double range: refused like "inf", never read as an infinity.
    {"1e400", false},     {"-1e400", false},   {"1e999", false},    {" +1.8E308 ", false},
    {"-17976931348623159e292", false},
};

// A text of nothing but spaces comes back unchanged instead of empty, so a caller cannot detect
// blank text by testing the result for emptiness. In the last case the trailing space goes while
// the leading tab stays.
TEST(TranslatorBase, TrimBlanksRemovesSpacesOnly) {
    EXPECT_EQ(BaseTranslator::TrimBlanks("  12  "), "12");
    EXPECT_EQ(BaseTranslator::TrimBlanks("   "), "   ");
    EXPECT_EQ(BaseTranslator::TrimBlanks(""), "");
    EXPECT_EQ(BaseTranslator::TrimBlanks("\t12 "), "\t12");
}

TEST(TranslatorBase, VerifyDoubleFollowsTheDocumentGrammar) {
    // The whole table runs under both locales because the document grammar uses the dot whatever
    // the process locale says. A parser that followed the locale would pass under "C" and fail
    // under de_DE.
    for (const char* localeName : {"C", "de_DE.UTF-8"}) {
        xmltest::ScopedProcessLocale locale(localeName);
        for (const NumberCase& c : kDoubleCases) {
            SCOPED_TRACE(std::string(localeName) + " '" + c.text + "'");
            double value = 0.0;
            const Thrown thrown = Catch([&] { value = BaseTranslator::VerifyDouble(std::string(c.text)); });
            if (!c.valid) {
                EXPECT_EQ(thrown.id, 260151);
                EXPECT_NE(thrown.text.find("'double'"), std::string::npos) << thrown.text;
                // A refused text leaves value at its initial 0.0, so there is no number to
                // compare.
                continue;
            }
            // An assertion rather than an expectation: after an unexpected throw the comparison
            // below would run on the untouched 0.0.
            ASSERT_EQ(thrown.id, 0) << thrown.text;
            bool outOfRange = false;
            const double expected = ClassicStrtod(BaseTranslator::TrimBlanks(c.text), outOfRange);
            if (!outOfRange) {
                // The bytes are compared because == treats 0.0 and -0.0 as equal, and the "-0"
                // case must keep its sign. It also demands the exact rounding, not a close result.
                EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " vs " << expected;
            } else {
                // Underflow: what the scoring values read from such a text.
                EXPECT_EQ(value, NumericValue(BaseTranslator::TrimBlanks(c.text)).GetDouble());
            }
        }
    }
}

// The message quotes the text after trimming: "  1.e3 " is reported as '1.e3'. The full string is
// compared, so a change to the wording or the quotes breaks this test.
TEST(TranslatorBase, VerifyDoubleNamesTheTrimmedText) {
    const Thrown thrown = Catch([] { BaseTranslator::VerifyDouble(std::string("  1.e3 ")); });
    EXPECT_EQ(thrown.id, 260151);
    EXPECT_EQ(thrown.text, "The value: '1.e3' is invalid of type: 'double'.");
}

// Unlike VerifyDouble, VerifyInt does not trim: " 7" and "7 " are both refused. One sign is
// allowed, and a dot or an exponent is refused even when the number is whole, as in "1.0" and
// "1e3".
TEST(TranslatorBase, VerifyIntParsesTheWholeTextWithinTheIntRange) {
    struct Case {
        const char* text;
        bool valid;
        int value;
    };
    // The cases sit on both edges of a 32-bit int and one step beyond. The lower bound is written
    // -2147483647 - 1 because the literal 2147483648 does not fit an int before the minus applies.
    // The twenty nines exceed even 64 bits, so a parser that reads into a wider type and then
    // checks the range must also notice overflow in that first step.
    const Case cases[] = {
        {"+7", true, 7},          {"7", true, 7},       {"-7", true, -7},          {"0", true, 0},
        {"2147483647", true, 2147483647},                {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0}, {"-2147483649", false, 0},                       {"99999999999999999999", false, 0},
        {"-+7", false, 0},        {"7-", false, 0},     {"", false, 0},            {" 7", false, 0},
        {"7 ", false, 0},         {"-", false, 0},      {"+", false, 0},           {"1.0", false, 0},
        {"1e3", false, 0},        {"--7", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        int value = 0;
        const Thrown thrown = Catch([&] { value = BaseTranslator::VerifyInt(std::string(c.text)); });
        if (c.valid) {
            EXPECT_EQ(thrown.id, 0) << thrown.text;
            EXPECT_EQ(value, c.value);
        } else {
            // Syntax errors and out-of-range numbers share one id with the double check; the type
            // name in the message tells them apart.
            EXPECT_EQ(thrown.id, 260151);
            EXPECT_NE(thrown.text.find("'integer'"), std::string::npos) << thrown.text;
        }
    }
}

// The expected number is taken from DateTimeValue rather than written out, which ties the
// translator's reading of a date to the one the value class gives. Month 13 has the right shape
// but is no date, so it must be refused too.
TEST(TranslatorBase, VerifyDateTimeReadsTheTypesUnit) {
    EXPECT_EQ(BaseTranslator::VerifyDateTime(std::string("1970-01-02"), ScoreDictVar::DT_DATE),
              DateTimeValue("1970-01-02", ScoreDictVar::DT_DATE).GetDouble());
    const Thrown thrown = Catch([] { BaseTranslator::VerifyDateTime(std::string("1970-13-02"), ScoreDictVar::DT_DATE); });
    EXPECT_EQ(thrown.id, 260151);
    EXPECT_NE(thrown.text.find("'dateTime'"), std::string::npos);
}

TEST(TranslatorBase, DomAccessAndRequiredParts) {
    // The second DataField has no name attribute, for the missing-attribute checks below.
    ParsedDocument doc("<PMML><DataDictionary><DataField name=\"a\" optype=\"continuous\"><Interval/></DataField>"
                 "<DataField optype=\"x\"/></DataDictionary><Header/></PMML>");
    DOMElement* root = doc.Root();
    DOMElement* dictionary = BaseTranslator::GetChildByTag(root, "DataDictionary");
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(BaseTranslator::GetFirstChildElt(root), dictionary);
    ASSERT_NE(BaseTranslator::GetNextSiblingElt(dictionary), nullptr);
    // The dictionary's next sibling is Header, and Header has none, so the end of a walk over
    // siblings is a null pointer. A null parent likewise gives null rather than an error.
    EXPECT_EQ(BaseTranslator::GetNextSiblingElt(BaseTranslator::GetNextSiblingElt(dictionary)), nullptr);
    EXPECT_EQ(BaseTranslator::GetFirstChildElt(nullptr), nullptr);
    // Direct children only: DataField is two levels below the root.
    EXPECT_EQ(BaseTranslator::GetChildByTag(root, "DataField"), nullptr);
    // GetChildTag takes the name as XMLCh text and GetChildByTag as a plain string; both must find
    // the same node.
    EXPECT_EQ(BaseTranslator::GetChildTag(root, XMLString::transcode("DataField")), nullptr);
    EXPECT_EQ(BaseTranslator::GetChildTag(root, XMLString::transcode("Header")),
              BaseTranslator::GetChildByTag(root, "Header"));
    // The forced variants search like the plain ones but turn a null result into an exception that
    // names the tag.
    Thrown thrown = Catch([&] { BaseTranslator::GetChildByTagForced(root, "DataField"); });
    EXPECT_EQ(thrown.id, 260114);
    EXPECT_EQ(thrown.text, "Missing node: 'DataField'.");
    thrown = Catch([&] { BaseTranslator::GetChildTagForced(root, XMLString::transcode("Targets")); });
    EXPECT_EQ(thrown.text, "Missing node: 'Targets'.");

    // This search covers all descendants, so it finds the two DataField elements that the child
    // lookup above did not see. An element or the document can be the starting point.
    DOMNodeList* fields = BaseTranslator::GetElementsByTagName(root, "DataField");
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->getLength(), 2u);
    EXPECT_EQ(BaseTranslator::GetElementsByTagName(doc.Get(), "DataField")->getLength(), 2u);
    // The cast selects the element overload, since a bare nullptr does not say which of the two is
    // meant. A null start throws instead of giving an empty list.
    thrown = Catch([] { BaseTranslator::GetElementsByTagName(static_cast<const DOMElement*>(nullptr), "X"); });
    EXPECT_EQ(thrown.id, 260114);

    // The list hands out plain nodes; the downcast holds because a search by tag name yields
    // elements.
    auto* first = static_cast<DOMElement*>(fields->item(0));
    auto* second = static_cast<DOMElement*>(fields->item(1));
    EXPECT_TRUE(BaseTranslator::IsEqual(BaseTranslator::GetAttribute(first, "name"), "a"));
    // An absent attribute reads as empty text, so GetAttribute alone cannot tell it from one
    // written as empty.
    EXPECT_TRUE(BaseTranslator::IsEqual(BaseTranslator::GetAttribute(second, "name"), ""));
    thrown = Catch([&] { BaseTranslator::GetAttributeForced(second, "name"); });
    EXPECT_EQ(thrown.id, 260120);
    EXPECT_EQ(thrown.text, "Missing the attribute 'name' of 'DataField'.");
    // Attribute text is compared with case: "continuous" is not "Continuous".
    EXPECT_FALSE(BaseTranslator::IsEqual(BaseTranslator::GetAttribute(first, "optype"), "Continuous"));
}

// There are two strictness levels: GetAttributeForced refuses both absent and empty attributes,
// while GetAttributePresent refuses just the absent ones. Choose by whether empty text has a
// meaning for the attribute.
TEST(TranslatorBase, AnEmptyRequiredAttributeCountsAsAbsent) {
    ParsedDocument doc("<X a=\"\" b=\"v\"/>");
    const DOMElement* x = doc.Root();
    Thrown thrown = Catch([&] { BaseTranslator::GetAttributeForced(x, "a"); });
    EXPECT_EQ(thrown.id, 260120);
    EXPECT_EQ(thrown.text, "Missing the attribute 'a' of 'X'.");
    EXPECT_TRUE(BaseTranslator::IsEqual(BaseTranslator::GetAttributeForced(x, "b"), "v"));
    // Where the empty text is a value of its own, only the absent attribute is refused.
    EXPECT_TRUE(BaseTranslator::IsEqual(BaseTranslator::GetAttributePresent(x, "a"), ""));
    thrown = Catch([&] { BaseTranslator::GetAttributePresent(x, "c"); });
    EXPECT_EQ(thrown.id, 260120);
    EXPECT_EQ(thrown.text, "Missing the attribute 'c' of 'X'.");
}

TEST(TranslatorBase, TranscoderAndValuesOfAFieldsType) {
    // The parser platform outlives the translator, whose transcoder belongs to it.
    AkXML_820::AkXPlatformInit init;
    PMMLTranslator translator("");
    ParsedDocument doc("<X t=\"caf\xc3\xa9\" n=\"2.5\" d=\"1970-01-02\"/>");
    // The transcoder must exist before the conversions below are used.
    translator.CreateTranscoder("");
    ASSERT_NE(translator.GetTranscoder(), nullptr);
    const XMLCh* text = BaseTranslator::GetAttribute(doc.Root(), "t");
    EXPECT_EQ(translator.ToString(text), "caf\xc3\xa9");
    EXPECT_EQ(translator.ToString(nullptr), "");
    // The two bytes c3 a9 are one character in the parsed text, so this comparison matches only if
    // the transcoder converts between UTF-8 and XMLCh.
    EXPECT_TRUE(BaseTranslator::IsEqual(translator.GetTranscoder(), text, "caf\xc3\xa9"));

    DictVar str("s", ScoreDictVar::STRING_VAR);
    DictVar num("n", ScoreDictVar::kNUMERIC_VAR);
    DictVar date("d", ScoreDictVar::DATE_TIME_VAR);
    date.SetDateTimeType(ScoreDictVar::DT_DATE);
    // CarefullyMakeVarValue returns a new object that the caller must delete, hence the
    // unique_ptr. The kind of value follows the variable: the same call gives a string, a number
    // or a date-time.
    std::unique_ptr<ScoreValue> s(translator.CarefullyMakeVarValue(&str, text));
    EXPECT_EQ(s->GetString(), "caf\xc3\xa9");
    std::unique_ptr<ScoreValue> n(translator.CarefullyMakeVarValue(&num, BaseTranslator::GetAttribute(doc.Root(), "n")));
    EXPECT_EQ(n->GetDouble(), 2.5);
    std::unique_ptr<ScoreValue> d(translator.CarefullyMakeVarValue(&date, std::string("86400")));
    EXPECT_EQ(d->GetType(), ScoreValue::DATE_TIME);
    // A date-time field's text must be a number: a date written with hyphens is refused.
    const Thrown thrown = Catch([&] {
        // The call is expected to throw before the delete runs; the delete frees the value should
        // the call return after all.
        delete translator.CarefullyMakeVarValue(&date, BaseTranslator::GetAttribute(doc.Root(), "d"));
    });
    EXPECT_EQ(thrown.id, 260151);
    EXPECT_NE(thrown.text.find("'double'"), std::string::npos);

    // An encoding the transcoding service does not know is refused; the transcoder stays.
    VelmoraTranscoder* before = translator.GetTranscoder();
    const Thrown unknown = Catch([&] { translator.CreateTranscoder("no-such-encoding-xyz"); });
    EXPECT_EQ(unknown.id, 260303);
    EXPECT_EQ(translator.GetTranscoder(), before);
}

// The last argument says whether the part is required. With false a failed read answers -1, -1.0,
// empty text or null; with true the same failure throws.
TEST(TranslatorBase, OptionalReadsOfDomElemUtility) {
    AkXML_820::AkXPlatformInit init;
    PMMLTranslator translator("UTF-8");
    translator.CreateTranscoder("UTF-8");
    // Three C elements are direct children of the root and a fourth is nested in D, which shows
    // below whether a search goes deeper.
    ParsedDocument doc("<R i=\"12\" x=\"1.5\" bad=\"1-2\" s=\"text\"><C/><C/><D><C/></D></R>");
    DOMElement* root = doc.Root();
    DOMElemUtility util(&translator, translator.GetTranscoder());
    EXPECT_EQ(util.GetAttributeToInt(root, "i", false), 12);
    EXPECT_EQ(util.GetAttributeToInt(root, "missing", false), -1);
    // "1.5" is present but no integer, and the answer is the same -1 as for a missing attribute. A
    // caller passing false therefore cannot tell missing, malformed and a real -1 apart.
    EXPECT_EQ(util.GetAttributeToInt(root, "x", false), -1);
    EXPECT_EQ(util.GetAttributeToDouble(root, "x", false), 1.5);
    EXPECT_EQ(util.GetAttributeToDouble(root, "bad", false), -1.0);
    EXPECT_EQ(util.GetAttributeToString(root, "s", false), "text");
    EXPECT_EQ(util.GetAttributeToString(root, "missing", false), "");
    EXPECT_EQ(Catch([&] { util.GetAttributeToInt(root, "x", true); }).id, 260151);
    EXPECT_EQ(Catch([&] { util.GetAttributeToString(root, "missing", true); }).id, 260120);
    EXPECT_EQ(Catch([&] { util.GetChildElemByName(root, "Z", true); }).id, 260114);
    EXPECT_EQ(util.GetChildElemByName(root, "Z", false), nullptr);
    EXPECT_NE(util.GetChildElemByName(root, "D", false), nullptr);
    // The C inside D is not counted, so the list holds direct children. Indexes start at 0: index
    // 2 is the last element and index 3 gives null.
    EXPECT_EQ(util.GetNodeListLength(root, "C", false), 3u);
    EXPECT_NE(util.GetElemFromNodeList(root, "C", 2, false), nullptr);
    EXPECT_EQ(util.GetElemFromNodeList(root, "C", 3, false), nullptr);
    EXPECT_NE(util.GetDOMNodeList(root, "C", false), nullptr);
    // No match gives a null list, not an empty one, so callers must test the pointer before asking
    // for a length.
    EXPECT_EQ(util.GetDOMNodeList(root, "Z", false), nullptr);
    // A null element or an empty name answers -1 even though the read is marked required; such
    // arguments do not lead to an exception.
    EXPECT_EQ(util.GetAttributeToInt(nullptr, "i", true), -1);
    EXPECT_EQ(util.GetAttributeToInt(root, "", true), -1);
    // Without a translator every read answers missing at once; the node list does not need it.
    DOMElemUtility bare(nullptr, nullptr);
    EXPECT_EQ(bare.GetAttributeToInt(root, "i", true), -1);
    EXPECT_EQ(bare.GetNodeListLength(root, "C", true), 0u);
    EXPECT_EQ(bare.GetAttributeToString(root, "s", true), "");
    EXPECT_NE(bare.GetDOMNodeList(root, "C", true), nullptr);
}

}  // namespace translator_base_test
