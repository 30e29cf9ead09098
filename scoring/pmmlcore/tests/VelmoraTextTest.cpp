// UTF-16 text conversion: VelmoraTranscoder and VelmoraString against texts encoded by hand in
// the test (UTF-8 and UTF-16 from code points), across the 1000-unit chunk borders.
#include "pmmlcore/VelmoraString.h"
#include "pmmlcore/VelmoraTranscoder.h"
#include "pmmlcore/VlmException.h"

#include "SplitMix64.h"
#include "xmlparse/AkXPlatformInit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora_text_test {

using namespace AkVelmoraScore_820;

// The range of c picks the byte count: the first byte carries the length mark and the top bits,
// each later byte six more. U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 0x02, 0x80 |
// 0x2C, so E2 82 AC. Nothing here rejects surrogates, so callers keep them out.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Code points below 0x10000 are one unit; the others become a high and a low surrogate, in that
// order.
void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // The subtraction leaves at most 20 bits, ten for each half. U+1F600 becomes 0xF600, which
        // gives 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

// The same characters in both encodings, built without the library so that an error there cannot
// cancel itself out in a round trip.
struct Text {
    std::string utf8;
    std::u16string utf16;
};

Text Encode(const std::vector<char32_t>& codePoints) {
    Text t;
    for (const char32_t c : codePoints) {
        AppendUtf8(t.utf8, c);
        AppendUtf16(t.utf16, c);
    }
    return t;
}

// Random code points of every UTF-8 length (a quarter each), surrogates and NUL excluded.
std::vector<char32_t> RandomCodePoints(uint64_t seed, int count) {
    // The range starts at 1, not 0, because transcodeTo and ChangeChar2XML get bare pointers,
    // where a NUL would end the text early.
    static const char32_t kLow[] = {0x01, 0x80, 0x800, 0x10000};
    static const char32_t kHigh[] = {0x7F, 0x7FF, 0xFFFF, 0x10FFFF};
    std::vector<char32_t> points;
    while (static_cast<int>(points.size()) < count) {
        const uint64_t z = testsupport::SplitMix64(seed);
        // The low two bits choose the length class and the bits from 8 up the point within it.
        // With z = 0x4102 the class is 2 and the point is 0x800 + 0x41 = 0x841.
        const int length = static_cast<int>(z & 3);
        const char32_t c = kLow[length] + static_cast<char32_t>((z >> 8) % (kHigh[length] - kLow[length] + 1));
        // Only the three-byte class can hit the surrogate range. A rejected draw is not counted,
        // which is why the loop runs on the size of the result.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        points.push_back(c);
    }
    return points;
}

class VelmoraText : public ::testing::Test {
protected:
    // Google Test builds a new fixture for each test, so the platform is set up before the body
    // runs and outlives the strings and transcoders local to it.
    AkXML_820::AkXPlatformInit fInit;
};

TEST_F(VelmoraText, RandomCodePointsPassEveryConversionUnchanged) {
    ASSERT_TRUE(fInit.IsOK());
    const Text text = Encode(RandomCodePoints(20261216, 10000));
    // Four equally likely lengths average 2.5 bytes, so about 25000 bytes are expected; the bound
    // makes sure that at least twenty 1000-byte borders are crossed.
    ASSERT_GT(text.utf8.size(), 20000u);  // many chunk borders, inside characters too

    VelmoraString s;
    s.assignUTF8(text.utf8);
    // The length counts UTF-16 units, so a four-byte character counts as two.
    ASSERT_EQ(s.length(), text.utf16.size());
    EXPECT_TRUE(s.equals(text.utf16.c_str()));
    EXPECT_EQ(s.toUTF8(), text.utf8);

    VelmoraTranscoder utf8("UTF-8");
    EXPECT_EQ(utf8.transcodeTo(text.utf16.c_str()), text.utf8);
    // The caller owns the returned array, hence the array form of unique_ptr.
    std::unique_ptr<XMLCh[]> back(utf8.ChangeChar2XML(text.utf8.c_str()));
    EXPECT_EQ(std::u16string(back.get()), text.utf16);
}

TEST_F(VelmoraText, EveryChunkBorderOffsetOfFourByteCharacters) {
    // A 1000-byte chunk border falls at each offset inside a 4-byte or 3-byte character.
    for (int lead = 0; lead < 4; ++lead) {
        // The pair of characters repeats every 7 bytes, and the leading letters shift it against
        // the borders. Byte 1000 is at offset 6 of the pattern without a letter (1000 mod 7) and
        // at offset 3, inside the emoji, with three. In UTF-16 the pattern is 3 units long, so
        // without a letter unit 1000 falls between two surrogates.
        std::vector<char32_t> points(static_cast<size_t>(lead), U'a');
        for (int i = 0; i < 1500; ++i) points.push_back(i % 2 == 0 ? U'\U0001F600' : U'\u20AC');
        const Text text = Encode(points);
        VelmoraString s;
        s.assignUTF8(text.utf8);
        EXPECT_EQ(std::u16string(s.xc_str()), text.utf16) << lead;
        EXPECT_EQ(s.toUTF8(), text.utf8) << lead;
        EXPECT_EQ(CreateTranscoder("UTF-8")->transcodeTo(text.utf16.c_str()), text.utf8) << lead;
    }
}

TEST_F(VelmoraText, OtherEncodingsAndUnrepresentableCharacters) {
    VelmoraTranscoder latin1("ISO-8859-1");
    EXPECT_EQ(latin1.transcodeTo(u"caf\u00E9"), "caf\xE9");
    std::unique_ptr<XMLCh[]> decoded(latin1.ChangeChar2XML("caf\xE9"));
    EXPECT_EQ(std::u16string(decoded.get()), u"caf\u00E9");
    // A null pointer converts like an empty text instead of failing.
    EXPECT_EQ(latin1.transcodeTo(nullptr), "");
    EXPECT_EQ(latin1.transcodeTo(u""), "");
    // A character the encoding lacks ends the conversion; whole chunks before it stay.
    const std::u16string longText = std::u16string(1500, u'a') + u"\u20AC" + u"bcd";
    // The first 1000 letters fill a chunk of their own. The other 500 share the second chunk with
    // the euro sign and are lost with it, so 1000 letters remain, not 1500.
    const std::string converted = latin1.transcodeTo(longText.c_str());
    EXPECT_EQ(converted, std::string(1000, 'a'));
}

// ASCII text comes out as its own bytes in an encoding that writes ASCII so (copied without the
// transcoder), and as the encoding writes it in one that does not; text with a character beyond
// ASCII goes through the transcoder in each.
TEST_F(VelmoraText, AsciiTextInEncodingsThatKeepItAndThatDoNot) {
    std::u16string ascii;
    std::string bytes;
    for (char16_t c = 1; c < 128; ++c) {
        ascii += c;
        bytes += static_cast<char>(c);
    }
    for (const char* kept : {"UTF-8", "ISO-8859-1", "windows-1252", "US-ASCII"}) {
        EXPECT_EQ(VelmoraTranscoder(kept).transcodeTo(ascii.c_str()), bytes) << kept;
    }
    EXPECT_EQ(VelmoraTranscoder("UTF-8").transcodeTo(u"ab\u00E9"), "ab\xC3\xA9");
    EXPECT_EQ(VelmoraTranscoder("ISO-8859-1").transcodeTo(u"ab\u00E9"), "ab\xE9");
    // The explicit length is needed because the literal contains zero bytes; without it the string
    // would end after "a". Four bytes also mean that no byte order mark is written.
    EXPECT_EQ(VelmoraTranscoder("UTF-16LE").transcodeTo(u"ab"), std::string("a\0b\0", 4));
    EXPECT_EQ(VelmoraTranscoder("UTF-16BE").transcodeTo(u"ab"), std::string("\0a\0b", 4));
    EXPECT_EQ(VelmoraTranscoder("IBM037").transcodeTo(u"ab"), "\x81\x82");  // EBCDIC
}

TEST_F(VelmoraText, UnknownEncodingIsRefused) {
    for (const char* name : {"NO-SUCH-ENCODING-XYZ", ""}) {
        try {
            CreateTranscoder(name);
            // ADD_FAILURE records the failure without leaving the test, so the second name is
            // still tried.
            ADD_FAILURE() << "accepted " << name;
        } catch (const VlmException& e) {
            EXPECT_EQ(e.GetErrorCode(), 260303);
            EXPECT_EQ(e.GetErrorMessage(),
                      std::string("Unsupported value '") + name + "' of attribute 'encoding'.");
        }
    }
    EXPECT_THROW(VelmoraTranscoder(nullptr), VlmException);
}

TEST_F(VelmoraText, InvalidUtf8KeepsWhatCameBefore) {
    VelmoraString s;
    // The byte 0xFF never occurs in UTF-8. Here the 200 letters of the partly read second chunk
    // survive, unlike in the Latin-1 conversion above, and "yz" is dropped without an exception
    // reaching the caller.
    s.assignUTF8(std::string(1200, 'x') + "\xFF" + "yz");
    // The decoder stops before the bad byte and throws on the call that starts at it.
    EXPECT_TRUE(s.equals(std::u16string(1200, u'x').c_str()));
}

TEST_F(VelmoraText, ConstructAppendAssign) {
    VelmoraString s(u"ab");
    s.append(u'c');
    // The cast selects the XMLCh overload; appending null leaves the text as it was.
    s.append(static_cast<const XMLCh*>(nullptr));
    s.append(u"");
    s.append("de");  // from the local code page
    s.append(VelmoraString(u"f"));
    EXPECT_TRUE(s.equals(u"abcdef"));
    // Source and target are one buffer here, so growing it must not lose the text still to be
    // copied.
    s.append(s);  // onto itself
    EXPECT_TRUE(s.equals(u"abcdefabcdef"));
    // The pointer leads to the second "abcdef" in the buffer that is being replaced, so the text
    // must be taken before that buffer is released or overwritten.
    s.assign(s.xc_str() + 6);  // from inside its own buffer
    EXPECT_TRUE(s.equals(u"abcdef"));
    const VelmoraString copy = s;
    EXPECT_TRUE(copy == s);
    // Assigning null drops the buffer, as clear() does below: xc_str() then gives null, not an
    // empty text.
    s = static_cast<const XMLCh*>(nullptr);
    EXPECT_EQ(s.xc_str(), nullptr);
    EXPECT_TRUE(s.empty());
    s = "xyz";
    EXPECT_TRUE(s.equals(u"xyz"));
    s.assign(u'q');
    EXPECT_TRUE(s.equals(u"q"));
    s.clear();
    EXPECT_EQ(s.xc_str(), nullptr);
    EXPECT_EQ(VelmoraString(static_cast<const char*>(nullptr)).xc_str(), nullptr);
    EXPECT_EQ(VelmoraString("").length(), 0u);
}

TEST_F(VelmoraText, Equality) {
    const VelmoraString a, b;
    EXPECT_FALSE(a.equals(b));  // two strings without a buffer are not equal
    EXPECT_FALSE(a == b);
    // Compared with a pointer, a missing buffer, a null and an empty text all count as equal; only
    // the comparison of two string objects tells a missing buffer apart.
    EXPECT_TRUE(a.equals(static_cast<const XMLCh*>(nullptr)));
    EXPECT_TRUE(a.equals(u""));
    EXPECT_TRUE(VelmoraString(u"").equals(static_cast<const XMLCh*>(nullptr)));
    EXPECT_TRUE(VelmoraString(u"") == VelmoraString(u""));
    EXPECT_FALSE(VelmoraString(u"x") == a);
    EXPECT_TRUE(VelmoraString(u"x") == VelmoraString(u"x"));
    EXPECT_FALSE(VelmoraString(u"x").equals(u"xy"));
}

TEST_F(VelmoraText, SearchReplaceTruncate) {
    VelmoraString s(u"abc");
    EXPECT_EQ(s.replaceSubstring(u"b", u"XY"), 1);
    EXPECT_TRUE(s.equals(u"aXYc"));
    VelmoraString t(u"aaaa");
    EXPECT_EQ(t.replaceSubstring(u"aa", u"a"), 2);  // left to right, no overlap
    EXPECT_TRUE(t.equals(u"aa"));
    EXPECT_EQ(t.replaceSubstring(u"z", u"y"), 0);
    // A null replacement deletes each match.
    EXPECT_EQ(t.replaceSubstring(u"a", nullptr), 2);
    EXPECT_TRUE(t.empty());
    EXPECT_TRUE(s.ContainsString(u"XYc"));
    EXPECT_FALSE(s.ContainsString(u"cX"));
    EXPECT_FALSE(s.ContainsString(nullptr));
    // A string without a buffer contains nothing, not even the empty text.
    EXPECT_FALSE(VelmoraString().ContainsString(u""));

    VelmoraString five(u"abcde");
    // The argument is the number of units to cut from the end, not the new length: 5 - 2 leaves 3.
    // Cutting more than there is empties the string.
    five.truncateString(2);
    EXPECT_TRUE(five.equals(u"abc"));
    five.truncateString(10);
    EXPECT_TRUE(five.empty());
    EXPECT_EQ(five.length(), 0u);
}

TEST_F(VelmoraText, ConvertToInteger) {
    const struct {
        const char16_t* text;
        uint32_t value;
    } kCases[] = {
        {u"0", 0u},
        {u"12", 12u},
        {u"12a", 0u},
        {u"-12", 0u},
        {u" 12", 0u},
        {u"", 0u},
        {u"4294967295", 4294967295u},
        {u"4294967296", 0u},   // wraps in unsigned 32-bit
        {u"4294967306", 10u},
        {u"99999999999", 1215752191u},  // 99999999999 mod 2^32
    };
    // A single character that is not a digit makes the whole result 0, so "12a" does not give 12.
    // Overflow is kept modulo 2^32: 4294967306 - 4294967296 = 10.
    for (const auto& c : kCases) EXPECT_EQ(VelmoraString(c.text).convertToInteger(), c.value);
    EXPECT_EQ(VelmoraString().convertToInteger(), 0u);
}

}  // namespace velmora_text_test
