// The translator base's array readers: small Array and basis-row documents read as numbers or
// as string entries, or refused with their exact message; long arrays and a quote left open at
// the very end of a text under the sanitizers.
#include "pmmlcore/PMMLTranslator.h"
#include "pmmlcore/VlmException.h"

#include "xmlparse/AkXDOMUtil.h"

#include "ParsedDocument.h"
#include "ThrownMessage.h"

#include <xercesc/dom/DOMElement.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace array_reader_test {

using namespace AkVelmoraScore_820;

// Double and Int select the static verify functions, which also take the expected count. Str
// selects ParseStrArray on a translator object; it takes no count, so expectedCount has no effect
// on string cases.
enum class Reader { Double, Int, Str };

using thrown::Join;

// Numbers as "%.17g" joined by ';', string entries each in brackets; a refusal as
// "E<id>(<params joined by ';'>)", which must be the exception's only message.
std::string Read(Reader reader, XERCES_CPP_NAMESPACE::DOMElement* element, int expectedCount) {
    // Needed by the Str branch alone. It is built before the try, so a failure while constructing
    // it is not turned into an expected-looking refusal text.
    PMMLTranslator translator("UTF-8");
    try {
        std::vector<std::string> texts;
        // The longest "%.17g" text of a finite double, such as -1.7976931348623157e+308, has 24
        // characters, so 32 bytes leave room for it and its terminating zero.
        char buffer[32];
        if (reader == Reader::Double) {
            for (double x : PMMLTranslator::VerifyDoubleArray(element, expectedCount)) {
                // Seventeen significant digits tell any two different doubles apart, so comparing
                // texts is as strict as comparing values. Trailing zeros are dropped, so 2.5 stays
                // "2.5" in the expected column.
                std::snprintf(buffer, sizeof buffer, "%.17g", x);
                texts.push_back(buffer);
            }
            return Join(texts, ";");
        }
        if (reader == Reader::Int) {
            for (int x : PMMLTranslator::VerifyIntArray(element, expectedCount)) texts.push_back(std::to_string(x));
            return Join(texts, ";");
        }
        // The brackets keep entry borders visible: "a b" quoted as one entry gives [a b], while
        // two entries give [a][b]. An empty entry shows as [] and so differs from having no entry
        // at all.
        for (const std::string& entry : translator.ParseStrArray(element)) texts.push_back("[" + entry + "]");
        return Join(texts, "");
    } catch (const VlmException& e) {
        // Only VlmException becomes text. Any other exception type leaves Read and fails the
        // running test, so it cannot be mistaken for a refusal.
        return thrown::MessageText(e);
    }
}

// Parses the text and passes the root element to the overload above. The document must live until
// that call returns, because the readers walk its nodes; the result is an independent string, so
// nothing refers to the document afterwards.
std::string Read(Reader reader, const std::string& xml, int expectedCount = 0) {
    ParsedDocument doc(xml);
    return Read(reader, doc.Root(), expectedCount);
}

// Each row gets its own document and its own translator, so no state passes from one row to the
// next and rows can be added, removed or reordered freely.
TEST(ArrayReader, EdgeCases) {
    struct Case {
        const char* what;
        Reader reader;
        std::string xml;
        std::string expected;
        // Rows that leave this out pass 0. The number matters for the x-BasisRow and X-BasisRow
        // elements, whose size is dictated by the caller; for an Array the n attribute decides,
        // and a passed 3 does not stop four entries from being read.
        int expectedCount = 0;
    };
    const Reader D = Reader::Double;
    const Reader I = Reader::Int;
    const Reader S = Reader::Str;
    // The parameters are the stated count, the attribute name and the number of entries found.
    // Double and int readers both refuse n="0" over two entries this way, whereas the string
    // reader accepts it.
    const std::string badN = "E260241(0;n;2)";
    // Expected both when the text holds nothing but white space and when the first child is not
    // text, such as an element or a comment, even if readable text follows it.
    const std::string noEntry = "E260284(Value;Array)";
    // Some string rows need tracing. In ab"cd" the quote discards the collected ab, leaving [cd].
    // In "a"b "c" the closing quote ends a, and b then starts an entry without a blank between
    // them. A backslash and quote become a plain quote inside quotes, are kept as written inside
    // an unquoted entry, and are skipped where no entry is open. The type check looks at the raw
    // entry, so 1\" is reported with its backslash.
    const Case cases[] = {
        // Numbers and texts as written.
        {"real array as numbers", D, "<Array n=\"3\" type=\"real\">1 2.5 -4</Array>", "1;2.5;-4"},
        {"real array as texts", S, "<Array n=\"3\" type=\"real\">1 2.5 -4</Array>", "[1][2.5][-4]"},
        {"numbers keep their written form as texts", S, "<Array type=\"real\">1.50 +2 1e3</Array>", "[1.50][+2][1e3]"},
        {"integers", I, "<Array n=\"3\">-2147483648 0 2147483647</Array>", "-2147483648;0;2147483647"},
        // White space: every kind splits numbers; only the blank splits strings.
        {"line feed and tab split numbers", D, "<Array>1\n2\t3</Array>", "1;2;3"},
        {"line feed and tab split integers", I, "<Array>1\n2\t3</Array>", "1;2;3"},
        {"line feed and tab stay in one string", S, "<Array>1\n2\t3</Array>", "[1\n2\t3]"},
        {"carriage return splits numbers", D, "<Array>1&#13;2</Array>", "1;2"},
        {"carriage return stays in a string", S, "<Array>a&#13;b c</Array>", "[a\rb][c]"},
        {"blanks split strings", S, "<Array>1 2 3</Array>", "[1][2][3]"},
        {"runs of white space", D, "<Array n=\"2\">  \n 7 \t\n  8  </Array>", "7;8"},
        {"runs of blanks", S, "<Array n=\"2\">   a    b   </Array>", "[a][b]"},
        {"trailing line feed dropped", S, "<Array>a b\n\n</Array>", "[a][b]"},
        {"line feed before a blank kept", S, "<Array>a\n b</Array>", "[a\n][b]"},
        {"leading line feed starts nothing", S, "<Array>\na</Array>", "[a]"},
        // Quotes.
        {"quoted blank and escaped quotes", S, "<Array>\"a b\" \"x\\\"y\\\"z\"</Array>", "[a b][x\"y\"z]"},
        {"empty quoted entry", S, "<Array>\"\" a</Array>", "[][a]"},
        {"quote drops the open entry", S, "<Array>ab\"cd\"</Array>", "[cd]"},
        {"entry right after a closing quote", S, "<Array>\"a\"b \"c\"</Array>", "[a][b][c]"},
        {"quoted line feed and tab kept", S, "<Array>\"a\n\tb\"</Array>", "[a\n\tb]"},
        {"escaped pair outside quotes starts nothing", S, "<Array>\\\" a</Array>", "[a]"},
        {"escaped pair inside an unquoted entry kept", S, "<Array>a\\\"b c</Array>", "[a\\\"b][c]"},
        {"escaped pair ends no unquoted entry", S, "<Array>a\\\" b</Array>", "[a\\\"][b]"},
        {"backslash without quote is a character", S, "<Array>a\\b \\</Array>", "[a\\b][\\]"},
        {"quotes have no meaning in numbers", D, "<Array>1 \"2\"</Array>", "E260151(\"2\";double)"},
        {"quoted entry checked without its quotes", S, "<Array type=\"int\">\"12\" 3</Array>", "[12][3]"},
        {"escaped entry checked before unescaping", S, "<Array type=\"real\">\"1\\\"\"</Array>", "E260151(1\\\";double)"},
        {"UTF-8 entries", S, "<Array>\"Z\xC3\xBCrich x\" \xCE\xA9</Array>", "[Z\xC3\xBCrich x][\xCE\xA9]"},
        // A quote left open fails with the text.
        {"quote left open", S, "<Array>a \"b c</Array>", "E260156(a \"b c;Array)"},
        {"escaped quote cannot close", S, "<Array>\"abc\\\"</Array>", "E260156(\"abc\\\";Array)"},
        {"lone quote", S, "<Array>\"</Array>", "E260156(\";Array)"},
        // Counts.
        {"n absent", D, "<Array>1 2 3 4</Array>", "1;2;3;4"},
        {"n empty", D, "<Array n=\"\">1 2</Array>", "1;2"},
        {"n empty, strings", S, "<Array n=\"\">a b</Array>", "[a][b]"},
        {"n 0 rejected for numbers", D, "<Array n=\"0\">1 2</Array>", badN},
        {"n 0 rejected for integers", I, "<Array n=\"0\">1 2</Array>", badN},
        {"n 0 accepted for strings", S, "<Array n=\"0\">a b</Array>", "[a][b]"},
        {"n too large", D, "<Array n=\"3\">1 2</Array>", "E260241(3;n;2)"},
        {"count checked before the entries", D, "<Array n=\"3\">1 x</Array>", "E260241(3;n;2)"},
        {"string count counts quoted entries", S, "<Array n=\"2\">\"a b\" c \"\"</Array>", "E260241(2;n;3)"},
        {"n not an integer", D, "<Array n=\"2.0\">1 2</Array>", "E260151(2.0;integer)"},
        {"n not an integer, strings", S, "<Array n=\"x\">a</Array>", "E260151(x;integer)"},
        {"n checked before the children", S, "<Array n=\"x\"/>", "E260151(x;integer)"},
        {"row with the expected count", D, "<x-BasisRow>1 2 3</x-BasisRow>", "1;2;3", 3},
        {"row ignores its own n", I, "<X-BasisRow n=\"7\">1 2 3</X-BasisRow>", "1;2;3", 3},
        {"row with too many entries", D, "<x-BasisRow>1 2 3 4</x-BasisRow>", "E260241(3;n;4)", 3},
        {"expected count ignored for an Array", D, "<Array>1 2 3 4</Array>", "1;2;3;4", 3},
        // Element and text shape.
        {"other element", D, "<Arr>1</Arr>", "E260172(Arr;Array)"},
        {"other element, case differs", I, "<x-basisrow>1</x-basisrow>", "E260172(x-basisrow;Array)", 1},
        {"no child, numbers", D, "<Array n=\"1\"/>", "E260283(Array)"},
        {"no child, row", D, "<x-BasisRow/>", "E260283(Array)", 1},
        {"no child, strings", S, "<Array/>", "E260115(Array;SimpleSetPredicate)"},
        {"white space only, numbers", D, "<Array n=\"2\"> \n\t </Array>", noEntry},
        {"white space only, strings", S, "<Array n=\"2\"> \n\t </Array>", noEntry},
        {"first child an element, numbers", D, "<Array><v/>1 2</Array>", noEntry},
        {"first child a comment, strings", S, "<Array><!--a b-->a b</Array>", noEntry},
        {"later text not read", D, "<Array>1 2<!--c-->3</Array>", "1;2"},
        {"CDATA text", S, "<Array><![CDATA[a \"b c\"]]></Array>", "[a][b c]"},
        // Entry checks.
        {"not a number", D, "<Array>1 2x</Array>", "E260151(2x;double)"},
        {"integer out of range", I, "<Array>1 2147483648</Array>", "E260151(2147483648;integer)"},
        {"integer with a point", I, "<Array>1.0</Array>", "E260151(1.0;integer)"},
        {"type int, a fraction", S, "<Array type=\"int\">1 1.5</Array>", "E260151(1.5;integer)"},
        {"type string, a fraction", S, "<Array type=\"string\">1 1.5</Array>", "[1][1.5]"},
        {"type real, a word", S, "<Array type=\"real\">1 a</Array>", "E260151(a;double)"},
        {"type compared exactly", S, "<Array type=\"Real\">a</Array>", "[a]"},
    };
    for (const Case& c : cases) {
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and c.what names
        // the failing row, since the texts alone can be hard to tell apart.
        EXPECT_EQ(Read(c.reader, c.xml, c.expectedCount), c.expected) << c.what;
    }
}

// The numeric readers refuse a null element, while the string reader returns an empty list.
// Callers that rely on either behaviour are covered here.
TEST(ArrayReader, NullElements) {
    // A null pointer literal converts to the DOMElement pointer more directly than to std::string,
    // so the element overload is chosen. The commas in the expected text belong to a single
    // parameter, because separate parameters would be joined by semicolons.
    EXPECT_EQ(Read(Reader::Double, nullptr, 0), "E260114(Array, x-BasisRow,X-BasisRow)");
    EXPECT_EQ(Read(Reader::Int, nullptr, 0), "E260114(Array, x-BasisRow,X-BasisRow)");
    // An empty text means that no entry was returned and nothing was thrown; one empty entry would
    // have read "[]".
    EXPECT_EQ(Read(Reader::Str, nullptr, 0), "");
}

// Checks the finished message texts, where the other tests compare ids and parameters. Order
// matters here: 1, n and 2 must land in the stated count, the attribute name and the array size.
// The double blank in the first message is part of the expected text.
TEST(ArrayReader, MessagesFormatted) {
    const std::pair<std::string, std::string> cases[] = {
        {"<Array/>", "Missing node of 'Array' element  in 'SimpleSetPredicate'."},
        {"<Array>a \"b</Array>", "Invalid content: 'a \"b' of element 'Array'."},
        {"<Array n=\"1\">a b</Array>", "The value: '1' of attribute 'n' does not match the array size: '2'."},
    };
    for (const auto& [xml, message] : cases) {
        ParsedDocument doc(xml);
        PMMLTranslator translator("UTF-8");
        try {
            translator.ParseStrArray(doc.Root());
            // Reached when nothing was thrown. Without it a reader that wrongly accepts the text
            // would pass, as the comparison sits in the catch block.
            ADD_FAILURE() << xml;
        } catch (const VlmException& e) {
            EXPECT_EQ(e.GetErrorMessage(), message);
        }
    }
}

TEST(ArrayReader, ArrayNodeOfASetPredicate) {
    // The Extension child has to be skipped, and of the two Array children the first must be
    // found. The different contents, a and b, show which one was returned.
    ParsedDocument doc("<SimpleSetPredicate><Extension/><Array n=\"1\">a</Array><Array>b</Array></SimpleSetPredicate>");
    PMMLTranslator translator("UTF-8");
    const XERCES_CPP_NAMESPACE::DOMElement* array = PMMLTranslator::GetArrayNode(doc.Root());
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(translator.ParseStrArray(array), std::vector<std::string>{"a"});

    // Neither the text "Array" nor the lower-case element array counts as a match, so the search
    // finds nothing and must throw instead of returning null.
    ParsedDocument none("<SimpleSetPredicate>Array<array>a</array></SimpleSetPredicate>");
    try {
        PMMLTranslator::GetArrayNode(none.Root());
        ADD_FAILURE() << "no Array child";
    } catch (const VlmException& e) {
        // The size is asserted first because the next two lines index the first message, which
        // would be undefined on an empty list.
        ASSERT_EQ(e.GetMessages().size(), 1u);
        EXPECT_EQ(e.GetMessages()[0].messageId, 260115);
        EXPECT_EQ(e.GetMessages()[0].params, (std::vector<std::string>{"Array", "SimpleSetPredicate"}));
    }
}

TEST(ArrayReader, TextHelpersUseTheTranscoder) {
    // Declared first and therefore destroyed last, after the translator and the converted buffers
    // of this test.
    AkXML_820::AkXPlatformInit init;
    PMMLTranslator translator("UTF-8");
    const std::vector<XMLCh> zurich = AkXML_820::ToUTF16("Z\xC3\xBCrich");
    // Without a transcoder nothing is converted and nothing compares equal.
    EXPECT_EQ(translator.ToUTF16("a"), nullptr);
    // Both sides spell the same word, so the inequality comes from the absent transcoder. Naming
    // an encoding in the constructor is not enough; CreateTranscoder has to be called before these
    // helpers work.
    EXPECT_FALSE(translator.XStrEqualsUTF8Str(zurich.data(), "Z\xC3\xBCrich"));

    translator.CreateTranscoder("ISO-8859-1");
    // Read in the transcoder's encoding, the two UTF-8 bytes of u-umlaut are two characters.
    std::unique_ptr<XMLCh[]> latin(translator.ToUTF16("Z\xC3\xBCrich"));
    ASSERT_NE(latin, nullptr);
    // The bytes C3 BC are read as the characters U+00C3 and U+00BC. Written back as UTF-8 these
    // take two bytes each, C3 83 and C2 BC, which gives the doubled sequence expected here.
    EXPECT_EQ(AkXML_820::ToUTF8(latin.get()), "Z\xC3\x83\xC2\xBCrich");
    // The comparison decodes its second argument with the current transcoder too, so seven
    // characters now stand against six.
    EXPECT_FALSE(translator.XStrEqualsUTF8Str(zurich.data(), "Z\xC3\xBCrich"));

    // A second call replaces the transcoder, and the same translator then decodes the same bytes
    // correctly.
    translator.CreateTranscoder("UTF-8");
    std::unique_ptr<XMLCh[]> same(translator.ToUTF16("Z\xC3\xBCrich"));
    EXPECT_EQ(std::vector<XMLCh>(same.get(), same.get() + zurich.size()), zurich);
    EXPECT_TRUE(translator.XStrEqualsUTF8Str(zurich.data(), "Z\xC3\xBCrich"));
    // This text is one character short and the next is one too long, so a comparison that stopped
    // at the end of either side would be caught.
    EXPECT_FALSE(translator.XStrEqualsUTF8Str(zurich.data(), "Z\xC3\xBCric"));
    EXPECT_FALSE(translator.XStrEqualsUTF8Str(zurich.data(), "Z\xC3\xBCrichs"));
    // A null UTF-16 text counts as empty: equal to "" and different from "a".
    EXPECT_TRUE(translator.XStrEqualsUTF8Str(nullptr, ""));
    EXPECT_FALSE(translator.XStrEqualsUTF8Str(nullptr, "a"));
}

// Long texts go through the readers in one pass; a quote opened near the end of a long text
// is refused without reading past it (the sanitizers watch the scan).
TEST(ArrayReader, LongArraysAndAQuoteOpenAtTheEnd) {
    constexpr int kEntries = 200000;
    std::string numbers;
    std::string strings;
    for (int i = 0; i < kEntries; ++i) {
        // Line feeds are mixed in because they split numbers just as blanks do. The string text
        // below uses blanks alone, since a line feed would become part of an entry.
        numbers += std::to_string(i) + (i % 7 == 0 ? "\n" : " ");
        // Even entries are quoted and hold a blank and an escaped quote, odd ones are bare. For 4
        // the text is "q 4\"" and the entry read is q 4"; for 5 both are u5.
        strings += i % 2 == 0 ? "\"q " + std::to_string(i) + "\\\"\" " : "u" + std::to_string(i) + " ";
    }
    // Stating n makes the readers compare their count with 200000 as well, so a lost or doubled
    // entry is refused before the loops below look at it.
    const std::string n = " n=\"" + std::to_string(kEntries) + "\"";

    ParsedDocument numberDoc("<Array" + n + ">" + numbers + "</Array>");
    const std::vector<double> doubles = PMMLTranslator::VerifyDoubleArray(numberDoc.Root(), 0);
    const std::vector<int> ints = PMMLTranslator::VerifyIntArray(numberDoc.Root(), 0);
    ASSERT_EQ(doubles.size(), static_cast<size_t>(kEntries));
    ASSERT_EQ(ints.size(), static_cast<size_t>(kEntries));
    for (int i = 0; i < kEntries; ++i) {
        // ASSERT stops at the first wrong entry; EXPECT could print a failure for each of the
        // 200000.
        ASSERT_EQ(doubles[i], i);
        ASSERT_EQ(ints[i], i);
    }

    PMMLTranslator translator("UTF-8");
    ParsedDocument stringDoc("<Array" + n + ">" + strings + "</Array>");
    const std::vector<std::string> entries = translator.ParseStrArray(stringDoc.Root());
    ASSERT_EQ(entries.size(), static_cast<size_t>(kEntries));
    for (int i = 0; i < kEntries; ++i) {
        ASSERT_EQ(entries[i], i % 2 == 0 ? "q " + std::to_string(i) + "\"" : "u" + std::to_string(i));
    }

    // The text ends inside a quote, right after an escaped one.
    const std::string open = strings + "\"tail\\\"";
    // The last quote follows a backslash and so cannot close the entry. All earlier entries are
    // well formed and n is absent, which leaves the open quote as the sole ground for refusal.
    ParsedDocument openDoc("<Array>" + open + "</Array>");
    try {
        translator.ParseStrArray(openDoc.Root());
        ADD_FAILURE() << "a quote left open was accepted";
    } catch (const VlmException& e) {
        ASSERT_EQ(e.GetMessages().size(), 1u);
        EXPECT_EQ(e.GetMessages()[0].messageId, 260156);
        // The message carries the complete text, not just the open entry, so the parameter here is
        // as long as the input.
        EXPECT_EQ(e.GetMessages()[0].params, (std::vector<std::string>{open, "Array"}));
    }
}

}  // namespace array_reader_test
