/*
 * Checks the conversion between byte strings in a named encoding and UTF-16, in both directions.
 * TranscodeFrom gives a vector that ends in a zero unit, TranscodeTo a plain byte string. A failed
 * conversion gives the empty form of either, so the result alone does not tell a failure from
 * empty input. Xerces is initialised before each test and terminated after it, and the transcoders
 * are locals of the test bodies, so they are gone before the termination.
 */
#include "xmlparse/AkXTranscoder.h"

#include "XmlparseTestUtil.h"

#include <gtest/gtest.h>
#include <xercesc/util/PlatformUtils.hpp>

#include <string>
#include <vector>

namespace ak_x_transcoder_test {

using namespace AkXML_820;
using xmlparse_test::FromLE16;
using xmlparse_test::ReadGolden;

class AkXTranscoderTest : public ::testing::Test {
protected:
    void SetUp() override { xercesc::XMLPlatformUtils::Initialize(); }
    void TearDown() override { xercesc::XMLPlatformUtils::Terminate(); }
};

// Checks the terminating zero and drops it, so {'a', 0} becomes u"a". It returns a value, which
// rules out the ASSERT macros.
std::u16string Text(const std::vector<XMLCh>& v) {
    EXPECT_FALSE(v.empty());
    EXPECT_EQ(v.back(), 0);
    return std::u16string(v.begin(), v.end() - 1);
}

TEST_F(AkXTranscoderTest, NullNameMeansUTF8) {
    AkXTranscoder t(nullptr);
    ASSERT_TRUE(t.isValid());
    EXPECT_EQ(t.TranscodeFrom(""), std::vector<XMLCh>{0});
    EXPECT_EQ(t.TranscodeFrom(nullptr), std::vector<XMLCh>{0});
    // One, two and four bytes become one, one and two UTF-16 units, the last two being a surrogate
    // pair.
    EXPECT_EQ(Text(t.TranscodeFrom("a\xC3\xA9\xF0\x9F\x98\x80")), u"a\u00E9\U0001F600");
    EXPECT_EQ(t.TranscodeTo(u"a\u00E9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(t.TranscodeTo(u""), "");
    EXPECT_EQ(t.TranscodeTo(nullptr), "");
}

TEST_F(AkXTranscoderTest, ReferenceTextBothWays) {
    // Longer than one output block: the conversion runs in several steps.
    const std::string u8 = ReadGolden("utf_random.u8");
    const std::u16string u16 = FromLE16(ReadGolden("utf_random.u16le"));
    AkXTranscoder t("UTF-8");
    ASSERT_TRUE(t.isValid());
    // The text is passed without a length, so the reference files must not contain a zero
    // character.
    EXPECT_EQ(Text(t.TranscodeFrom(u8.c_str())), u16);
    EXPECT_EQ(t.TranscodeTo(u16.c_str()), u8);
}

TEST_F(AkXTranscoderTest, UnknownEncodingIsInvalid) {
    AkXTranscoder t("no-such-encoding-name");
    EXPECT_FALSE(t.isValid());
    // An invalid transcoder can still be called; it answers with the empty results.
    EXPECT_EQ(t.TranscodeFrom("abc"), std::vector<XMLCh>{0});
    EXPECT_EQ(t.TranscodeTo(u"abc"), "");
}

TEST_F(AkXTranscoderTest, FailuresGiveEmptyResultsNeverPartialOnes) {
    AkXTranscoder latin1("ISO-8859-1");
    ASSERT_TRUE(latin1.isValid());
    EXPECT_EQ(latin1.TranscodeTo(u"caf\u00E9"), "caf\xE9");
    EXPECT_EQ(latin1.TranscodeTo(u"caf\u00E9 \u03A9"), "");  // U+03A9 has no Latin-1 form
    EXPECT_EQ(Text(latin1.TranscodeFrom("caf\xE9")), u"caf\u00E9");

    AkXTranscoder utf8(nullptr);
    EXPECT_EQ(utf8.TranscodeFrom("abc\xE2\x82"), std::vector<XMLCh>{0});  // ends inside a character
    // The literal is split because "\xFFdef" would be read as a single, longer hex escape.
    EXPECT_EQ(utf8.TranscodeFrom("abc\xFF" "def"), std::vector<XMLCh>{0});
}

// An unpaired surrogate is ill-formed UTF-16; it is written as U+FFFD (EF BF BD in UTF-8),
// and a surrogate pair is still written as one character.
TEST_F(AkXTranscoderTest, UnpairedSurrogatesBecomeTheReplacementCharacter) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* label;
        std::u16string in;
        std::string out;
    };
    const Case cases[] = {
        {"high before a letter", u"a\xD800" u"b", "a" + fffd + "b"},
        {"high before a high", u"\xD800\xD800" u"b", fffd + fffd + "b"},
        {"high before a pair", u"\xD800\xD83D\xDE00", fffd + "\xF0\x9F\x98\x80"},
        {"high at the end", u"\u00E9\xD83D", "\xC3\xA9" + fffd},
        {"lone low", u"a\xDC00" u"b", "a" + fffd + "b"},
        {"low before high", u"\xDC00\xD800", fffd + fffd},
        {"a pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
    };
    AkXTranscoder utf8(nullptr);
    for (const Case& c : cases) EXPECT_EQ(utf8.TranscodeTo(c.in.c_str()), c.out) << c.label;

    // Beyond the first output block of the conversion.
    const std::u16string longText = std::u16string(1500, u'x') + u"\xDC01" + std::u16string(1500, u'y');
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of 3003 bytes.
    EXPECT_TRUE(utf8.TranscodeTo(longText.c_str()) == std::string(1500, 'x') + fffd + std::string(1500, 'y'));

    // An encoding without U+FFFD cannot represent the replacement: the result is empty.
    AkXTranscoder latin1("ISO-8859-1");
    ASSERT_TRUE(latin1.isValid());
    EXPECT_EQ(latin1.TranscodeTo(u"caf\u00E9\xD800"), "");
}

}  // namespace ak_x_transcoder_test
