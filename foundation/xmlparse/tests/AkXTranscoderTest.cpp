#include "xmlparse/AkXTranscoder.h"

#include "XmlparseTestUtil.h"

#include <gtest/gtest.h>
#include <xercesc/util/PlatformUtils.hpp>

#include <string>
#include <vector>

using namespace AkXML_820;
using xmlparse_test::FromLE16;
using xmlparse_test::ReadGolden;

namespace {

class AkXTranscoderTest : public ::testing::Test {
protected:
    void SetUp() override { xercesc::XMLPlatformUtils::Initialize(); }
    void TearDown() override { xercesc::XMLPlatformUtils::Terminate(); }
};

std::u16string Text(const std::vector<XMLCh>& v) {
    EXPECT_FALSE(v.empty());
    EXPECT_EQ(v.back(), 0);
    return std::u16string(v.begin(), v.end() - 1);
}

} // namespace

TEST_F(AkXTranscoderTest, NullNameMeansUTF8) {
    AkXTranscoder t(nullptr);
    ASSERT_TRUE(t.isValid());
    EXPECT_EQ(t.TranscodeFrom(""), std::vector<XMLCh>{0});
    EXPECT_EQ(t.TranscodeFrom(nullptr), std::vector<XMLCh>{0});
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
    EXPECT_EQ(Text(t.TranscodeFrom(u8.c_str())), u16);
    EXPECT_EQ(t.TranscodeTo(u16.c_str()), u8);
}

TEST_F(AkXTranscoderTest, UnknownEncodingIsInvalid) {
    AkXTranscoder t("no-such-encoding-name");
    EXPECT_FALSE(t.isValid());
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
    EXPECT_EQ(utf8.TranscodeFrom("abc\xFF" "def"), std::vector<XMLCh>{0});
}
