/*
 * Drives the conversion layer between UTF-8, UTF-16, UTF-32 and code pages through its three
 * styles of call: into a caller's buffer, into a string, and into a newly allocated array. Buffer
 * calls return the count of units written and report through a status pointer, while string calls
 * return the status itself. Converters come from Open, which owns them, and a missing converter
 * stands for the current default one. Expected results come from golden files or literal bytes.
 * Tests that replace the default converter or change the UTF-8 mode hold a DefaultConverterGuard,
 * since both settings are global.
 */
#include "xmlparse/VORNMBConvert.h"
#include "xmlparse/VORNMBConverter.h"

#include "XmlparseTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vornmb_convert_test {

using namespace AkXML_820;
using xmlparse_test::CanonicalName;
using xmlparse_test::DefaultConverterGuard;
using xmlparse_test::FromLE16;
using xmlparse_test::FromLE32;
using xmlparse_test::Hex;
using xmlparse_test::NameOf;
using xmlparse_test::ReadGolden;
using xmlparse_test::Unhex;

// A deleter type rather than a function pointer lets a ConverterPtr be built from the raw pointer
// alone, as Open does.
struct ConverterCloser {
    void operator()(UConverter* c) const {
        if (c != nullptr) ucnv_close(c);
    }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// An unknown name gives an empty pointer. The conversions take a null converter as the default
// one, so a failed Open could go unnoticed; that is what the ASSERT_NE checks after many of these
// calls prevent. A null name opens a converter like the current default.
ConverterPtr Open(const char* name) { return ConverterPtr(VORNMBConverterNew_C(name)); }

// One text in three encodings. The sizes differ, and each is the exact count that a conversion
// into that encoding must return.
struct GoldenText {
    std::string u8;
    std::u16string u16;
    std::u32string u32;
};

const GoldenText& Golden() {
    // The files are read once, on the first call, and the returned reference stays valid for the
    // tests that follow.
    static const GoldenText g = {ReadGolden("utf_random.u8"), FromLE16(ReadGolden("utf_random.u16le")),
                                 FromLE32(ReadGolden("utf_random.u32le"))};
    return g;
}

template <typename T>
std::basic_string<T> Units(const T* p, int n) {
    // Takes exactly n units, so blanks, NULs and untouched filler behind the text are compared too
    // instead of ending the string.
    return std::basic_string<T>(p, static_cast<size_t>(n));
}

// ---- The reference text through every UTF conversion of the layer -------------------------------

TEST(VORNMBGolden, BufferConversionsMatchPythonCodecs) {
    const GoldenText& g = Golden();
    const int n8 = static_cast<int>(g.u8.size());
    const int n16 = static_cast<int>(g.u16.size());
    const int n32 = static_cast<int>(g.u32.size());
    int status = -1;

    // The spare unit filled with "x" shows what the call writes behind the text.
    std::u16string u16(g.u16.size() + 1, u'x');
    // The first argument gives the direction: 1 converts from UTF-8, and 0, used further down with
    // VORNMB8and32, converts to UTF-8.
    EXPECT_EQ(VORNMB8and16(1, &u16[0], n16 + 1, g.u8.data(), n8, &status), n16);
    EXPECT_EQ(status, VORNMB_OK);
    EXPECT_EQ(u16.substr(0, g.u16.size()), g.u16);
    EXPECT_EQ(u16[g.u16.size()], u' ');  // rule 3: one blank after a shorter output

    std::string u8(g.u8.size() + 1, 'x');
    EXPECT_EQ(VORNMB16to8(&u8[0], n8 + 1, g.u16.data(), n16, &status), n8);
    EXPECT_EQ(status, VORNMB_OK);
    EXPECT_EQ(u8.substr(0, g.u8.size()), g.u8);

    std::u32string u32(g.u32.size() + 1, U'x');
    // A length of -1 makes the call look for the NUL and write one itself. The target therefore
    // needs n32 + 1 units, although the returned count leaves the terminator out.
    EXPECT_EQ(VORNMB8and32(1, &u32[0], n32 + 1, g.u8.data(), -1, &status), n32);  // NUL-terminated source
    EXPECT_EQ(status, VORNMB_OK);
    EXPECT_EQ(u32.substr(0, g.u32.size()), g.u32);
    EXPECT_EQ(u32[g.u32.size()], U'\0');

    std::string back(g.u8.size(), 'x');
    // The target has no spare byte here. A length-given source that fills it exactly is complete:
    // neither a blank nor a NUL is required, and the status stays VORNMB_OK.
    EXPECT_EQ(VORNMB8and32(0, &back[0], n8, g.u32.data(), n32, &status), n8);
    EXPECT_EQ(status, VORNMB_OK);
    EXPECT_EQ(back, g.u8);

    // Code-page forms with a UTF-8 converter (code page 65001).
    ConverterPtr utf8 = Open("65001");
    ASSERT_NE(utf8, nullptr);
    std::u16string cp16(g.u16.size(), u'x');
    EXPECT_EQ(VORNMBCodePageto16(utf8.get(), &cp16[0], n16, g.u8.data(), n8, &status), n16);
    EXPECT_EQ(status, VORNMB_OK);
    EXPECT_EQ(cp16, g.u16);
    std::string cp8(g.u8.size(), 'x');
    EXPECT_EQ(VORNMB16toCodePage(utf8.get(), &cp8[0], n8, g.u16.data(), n16, &status), n8);
    EXPECT_EQ(status, VORNMB_OK);
    EXPECT_EQ(cp8, g.u8);
    std::string same(g.u8.size(), 'x');
    EXPECT_EQ(VORNMBCodePageto8(utf8.get(), &same[0], n8, g.u8.data(), n8, &status), n8);
    EXPECT_EQ(status, VORNMB_OK);
    EXPECT_EQ(same, g.u8);
    EXPECT_EQ(VORNMB8toCodePage(utf8.get(), &same[0], n8, g.u8.data(), n8, &status), n8);
    EXPECT_EQ(status, VORNMB_OK);
    EXPECT_EQ(same, g.u8);
}

TEST(VORNMBGolden, StringFormsAndTranscodingMatchPythonCodecs) {
    const GoldenText& g = Golden();
    std::u16string u16;
    EXPECT_EQ(VORNMBU8ToU16(g.u8, u16), VORNMB_OK);
    EXPECT_EQ(u16, g.u16);
    std::string u8;
    EXPECT_EQ(VORNMBU16ToU8(g.u16, u8), VORNMB_OK);
    EXPECT_EQ(u8, g.u8);

    ConverterPtr utf8 = Open("UTF-8");
    ASSERT_NE(utf8, nullptr);
    EXPECT_EQ(VORNMBCodePageToU16(g.u8, u16, utf8.get()), VORNMB_OK);
    EXPECT_EQ(u16, g.u16);
    EXPECT_EQ(VORNMBU16ToCodePage(g.u16, u8, utf8.get()), VORNMB_OK);
    EXPECT_EQ(u8, g.u8);
    EXPECT_EQ(VORNMBCodePageToU8(g.u8, u8, utf8.get()), VORNMB_OK);
    EXPECT_EQ(u8, g.u8);
    EXPECT_EQ(VORNMBU8ToCodePage(g.u8, u8, utf8.get()), VORNMB_OK);
    EXPECT_EQ(u8, g.u8);

    // The overload picks the direction: a char source gives a char16_t array and the reverse. The
    // caller owns the array and must release it with delete[]. Both the call and the comparison
    // stop at the first NUL, so the golden text must not contain one.
    std::unique_ptr<char16_t[]> t16(VORNMBTranscodeU8(g.u8.c_str()));
    ASSERT_NE(t16, nullptr);
    EXPECT_EQ(std::u16string(t16.get()), g.u16);
    std::unique_ptr<char[]> t8(VORNMBTranscodeU8(g.u16.c_str()));
    ASSERT_NE(t8, nullptr);
    EXPECT_EQ(std::string(t8.get()), g.u8);
}

// ---- Buffer rules ---------------------------------------------------------------------------------

TEST(VORNMBBufferRules, CutAtCharacterBoundaryWithBlanks) {
    // Three times U+00E9 into five bytes: two whole characters and one blank.
    const std::u16string e3 = u"\u00E9\u00E9\u00E9";
    char out[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    int status = -1;
    // The third character would need bytes 5 and 6 but only 5 are offered, so 4 bytes are kept and
    // the fifth becomes a blank (20). The sixth is outside the given size and must stay "x" (78).
    EXPECT_EQ(VORNMB16to8(out, 5, e3.data(), 3, &status), 4);
    EXPECT_EQ(status, VORNMB_TRUNCATED);
    EXPECT_EQ(Hex(std::string(out, 6)), "C3 A9 C3 A9 20 78");

    // A surrogate pair that does not fit is not split.
    char16_t out16[4] = {u'x', u'x', u'x', u'x'};
    const char* smile = "A\xF0\x9F\x98\x80";
    // "A" takes one unit and the emoji two, so 3 units would be needed where 2 are given. The
    // count is 1 and the second unit is blanked.
    EXPECT_EQ(VORNMB8to16(out16, 2, smile, 5, &status), 1);
    EXPECT_EQ(status, VORNMB_TRUNCATED);
    EXPECT_EQ(Units(out16, 3), std::u16string(u"A x"));

    // The same through a converter: ICU fills the target, the high surrogate is blanked.
    ConverterPtr utf8 = Open("UTF-8");
    std::fill(out16, out16 + 4, u'x');
    EXPECT_EQ(VORNMBCodePageto16(utf8.get(), out16, 2, smile, 5, &status), 1);
    EXPECT_EQ(status, VORNMB_TRUNCATED);
    EXPECT_EQ(Units(out16, 3), std::u16string(u"A x"));

    // UTF-32 to UTF-8: stops before the character that does not fit.
    const char32_t e32[] = {0xE9, 0x20AC, 0};
    char out8[5] = {'x', 'x', 'x', 'x', 'x'};
    // The first character takes 2 bytes and the euro sign 3, so 5 bytes do not fit into 4. After a
    // cut the whole rest of the target is blanked, here two bytes, whereas output that is merely
    // shorter gets a single blank.
    EXPECT_EQ(VORNMB8and32(0, out8, 4, e32, 2, &status), 2);
    EXPECT_EQ(status, VORNMB_TRUNCATED);
    EXPECT_EQ(Hex(std::string(out8, 5)), "C3 A9 20 20 78");
}

TEST(VORNMBBufferRules, NulTerminatedSourceKeepsRoomForTheTerminator) {
    char16_t out[3] = {u'x', u'x', u'x'};
    int status = -1;
    // The single unit is reserved for the terminator, so no character fits. The same size is
    // enough for the empty source below, which therefore is not reported as cut.
    EXPECT_EQ(VORNMB8to16(out, 1, "abc", -1, &status), 0);
    EXPECT_EQ(status, VORNMB_TRUNCATED);
    EXPECT_EQ(out[0], u'\0');
    EXPECT_EQ(out[1], u'x');

    EXPECT_EQ(VORNMB8to16(out, 1, "", -1, &status), 0);
    EXPECT_EQ(status, VORNMB_OK);
    EXPECT_EQ(out[0], u'\0');

    std::fill(out, out + 3, u'x');
    EXPECT_EQ(VORNMB8to16(out, 3, "ab", -1, &status), 2);  // exact fit with the terminator
    EXPECT_EQ(status, VORNMB_OK);
    // The explicit length is needed because the plain constructor would stop at the NUL and
    // compare only "ab".
    EXPECT_EQ(Units(out, 3), std::u16string(u"ab\0", 3));

    char cut[5] = {'x', 'x', 'x', 'x', 'x'};
    // Two characters take 4 bytes and the NUL a fifth. With room for 4, the second character is
    // dropped whole and the NUL follows the first.
    EXPECT_EQ(VORNMB16to8(cut, 4, u"\u00E9\u00E9", -1, &status), 2);
    EXPECT_EQ(status, VORNMB_TRUNCATED);
    EXPECT_EQ(std::string(cut), "\xC3\xA9");
    EXPECT_EQ(cut[4], 'x');
}

TEST(VORNMBBufferRules, OneBlankAfterAShorterOutputOfALengthGivenSource) {
    char out[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    int status = -1;
    EXPECT_EQ(VORNMB16to8(out, 6, u"ab", 2, &status), 2);
    EXPECT_EQ(status, VORNMB_OK);
    EXPECT_EQ(std::string(out, 6), "ab xxx");
    // A null target only measures nothing: the count is 0 and the status says it was cut.
    EXPECT_EQ(VORNMB16to8(nullptr, 0, u"ab", 2, &status), 0);
    EXPECT_EQ(status, VORNMB_TRUNCATED);
}

TEST(VORNMBBufferRules, IllFormedInputOfTheUTF8AndUTF16ConversionsGivesNothing) {
    char16_t out16[8];
    int status = -1;
    // In order: text ending inside a character, an overlong form, an encoded surrogate, a value
    // above U+10FFFF, a stray continuation byte, and a three-byte sequence broken off by a letter.
    // The count is 0 even where a valid "A" comes first.
    for (const char* hex : {"41 C3", "41 C0 80", "41 ED A0 80", "F4 90 80 80", "41 80 42", "E2 82 41"}) {
        const std::string in = Unhex(hex);
        EXPECT_EQ(VORNMB8to16(out16, 8, in.data(), static_cast<int>(in.size()), &status), 0) << hex;
        EXPECT_EQ(status, VORNMB_ILLEGAL) << hex;
    }
    char out8[16];
    // A high surrogate at the end, a low one without its high one, and two high ones in a row. The
    // "B" is a separate literal because it would otherwise be read as part of the hex escape.
    for (const std::u16string& in : {std::u16string(u"A\xD800"), std::u16string(u"A\xDC00" u"B"),
                                     std::u16string(u"\xD800\xD800")}) {
        EXPECT_EQ(VORNMB16to8(out8, 16, in.data(), static_cast<int>(in.size()), &status), 0);
        EXPECT_EQ(status, VORNMB_ILLEGAL);
    }
    // Ill-formed input wins over a target that is too small.
    EXPECT_EQ(VORNMB8to16(out16, 1, "abc\xC0\x80", 5, &status), 0);
    EXPECT_EQ(status, VORNMB_ILLEGAL);

    std::u16string s16;
    EXPECT_EQ(VORNMBU8ToU16("ok\xFF", s16), VORNMB_ILLEGAL);
    EXPECT_TRUE(s16.empty());
}

TEST(VORNMBBufferRules, UTF8AndUTF32StopAtTheFirstIllegalValue) {
    char32_t out[8];
    int status = -1;
    // Unlike the UTF-8 and UTF-16 pair, which returns 0 for such input, this conversion keeps what
    // came before the bad bytes: "AB", count 2.
    EXPECT_EQ(VORNMB8and32(1, out, 8, "AB\xC0\x80" "C", 5, &status), 2);
    EXPECT_EQ(status, VORNMB_ILLEGAL);
    EXPECT_EQ(Units(out, 2), std::u32string(U"AB"));
    EXPECT_EQ(VORNMB8and32(1, out, 8, "AB\xE2\x82", 4, &status), 2);  // ends inside a character
    EXPECT_EQ(status, VORNMB_ILLEGAL);
    const char32_t withSurrogate[] = {U'A', 0xDC00, U'B'};
    char out8[8];
    // A surrogate value is illegal in UTF-32 even on its own, so only the "A" before it is
    // written.
    EXPECT_EQ(VORNMB8and32(0, out8, 8, withSurrogate, 3, &status), 1);
    EXPECT_EQ(status, VORNMB_ILLEGAL);
}

// One "?" per maximal ill-formed subpart, as Python's decoder places U+FFFD (utf8_malformed.txt).
TEST(VORNMBBufferRules, ConvertersReplaceEachMaximalIllFormedSubpart) {
    std::istringstream lines(ReadGolden("utf8_malformed.txt"));
    ConverterPtr utf8 = Open("UTF-8");
    ConverterPtr cp1252 = Open("cp1252");
    ASSERT_NE(utf8, nullptr);
    ASSERT_NE(cp1252, nullptr);
    std::string line;
    int cases = 0;
    while (std::getline(lines, line)) {
        // Each line holds the input bytes in hex, a tab, and the expected code points in hex
        // separated by blanks.
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos);
        const std::string in = Unhex(line.substr(0, tab));
        // Python's decoding with "?" in place of U+FFFD.
        std::u16string want16;
        std::istringstream cps(line.substr(tab + 1));
        std::string cp;
        while (cps >> cp) {
            const unsigned long v = std::stoul(cp, nullptr, 16);
            if (v == 0xFFFD) {
                want16.push_back(u'?');
            } else if (v >= 0x10000) {
                // Splits a value above the BMP into a surrogate pair. For 1F600 the offset is
                // F600: its upper bits, 3D, give D83D, and its lower ten bits, 200, give DE00.
                want16.push_back(static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10)));
                want16.push_back(static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF)));
            } else {
                want16.push_back(static_cast<char16_t>(v));
            }
        }
        std::string want8;
        ASSERT_EQ(VORNMBU16ToU8(want16, want8), VORNMB_OK);
        SCOPED_TRACE(line);

        std::u16string got16;
        // Every line is expected to give VORNMB_ILLEGAL, so a well-formed input has no place in
        // this fixture.
        EXPECT_EQ(VORNMBCodePageToU16(in, got16, utf8.get()), VORNMB_ILLEGAL);
        EXPECT_EQ(got16, want16);
        std::string got8;
        EXPECT_EQ(VORNMBCodePageToU8(in, got8, utf8.get()), VORNMB_ILLEGAL);
        EXPECT_EQ(got8, want8);
        // UTF-8 to UTF-8: the ill-formed input is not passed through, even though the target
        // could hold U+FFFD.
        EXPECT_EQ(VORNMBU8ToCodePage(in, got8, utf8.get()), VORNMB_ILLEGAL);
        EXPECT_EQ(got8, want8);
        // UTF-8 to a single-byte code page: the same "?" substitutions.
        std::string gotCp;
        EXPECT_EQ(VORNMBU8ToCodePage(in, gotCp, cp1252.get()), VORNMB_ILLEGAL);
        std::string wantCp;  // (U+1F600 of one case has no cp1252 form either: "?")
        // The status is dropped on purpose: it depends on whether want16 holds a character that
        // cp1252 lacks, and only the bytes are compared.
        VORNMBU16ToCodePage(want16, wantCp, cp1252.get());
        EXPECT_EQ(gotCp, wantCp);
        ++cases;
    }
    // Without this count an empty or shortened file would pass, because the loop would just run
    // less often. It has to change together with the fixture.
    EXPECT_EQ(cases, 22);
}

TEST(VORNMBBufferRules, UnpairedSurrogatesThroughAConverterBecomeQuestionMarks) {
    ConverterPtr cp1252 = Open("1252");
    std::string out;
    // Each unpaired surrogate becomes one "?" and the text around it survives, whereas VORNMB16to8
    // returns nothing for such input.
    EXPECT_EQ(VORNMBU16ToCodePage(u"a\xD800" u"b\xDC00", out, cp1252.get()), VORNMB_ILLEGAL);
    EXPECT_EQ(out, "a?b?");
    ConverterPtr utf8 = Open("65001");
    EXPECT_EQ(VORNMBU16ToCodePage(u"a\xD800" u"b", out, utf8.get()), VORNMB_ILLEGAL);
    EXPECT_EQ(out, "a?b");
}

// ---- Code pages -----------------------------------------------------------------------------------

struct CodePageFixture {
    // Stem of three files under cp/ holding the same text: .u8, .cp and .u16le.
    const char* file;
    const char* name;
    // Kept as text because Open accepts code-page numbers in string form.
    const char* number;
};

// The unmappable-character test loops over this table as well, so a new entry must be a code page
// that has neither U+0E01 nor U+1F600.
const CodePageFixture kFixtures[] = {
    {"cp1252", "cp1252", "1252"},
    {"windows31j", "windows-31j", "932"},
    {"gbk", "GBK", "936"},
    {"big5", "Big5", "950"},
};

// Fixtures made with uconv (tools/refgen/xmlparse_codepage_fixtures.sh).
TEST(VORNMBCodePages, FixturesConvertBothWays) {
    for (const CodePageFixture& f : kFixtures) {
        const std::string u8 = ReadGolden(std::string("cp/") + f.file + ".u8");
        const std::string cp = ReadGolden(std::string("cp/") + f.file + ".cp");
        const std::u16string u16 = FromLE16(ReadGolden(std::string("cp/") + f.file + ".u16le"));
        // The name and the number must lead to converters that agree on every byte of the fixture,
        // in both directions.
        for (const char* name : {f.name, f.number}) {
            SCOPED_TRACE(name);
            ConverterPtr c = Open(name);
            ASSERT_NE(c, nullptr);
            std::string s;
            std::u16string s16;
            EXPECT_EQ(VORNMBCodePageToU8(cp, s, c.get()), VORNMB_OK);
            EXPECT_EQ(s, u8);
            EXPECT_EQ(VORNMBU8ToCodePage(u8, s, c.get()), VORNMB_OK);
            EXPECT_EQ(s, cp);
            EXPECT_EQ(VORNMBCodePageToU16(cp, s16, c.get()), VORNMB_OK);
            EXPECT_EQ(s16, u16);
            EXPECT_EQ(VORNMBU16ToCodePage(u16, s, c.get()), VORNMB_OK);
            EXPECT_EQ(s, cp);
        }
    }
}

TEST(VORNMBCodePages, UnmappableCharactersGiveQuestionMarkAndStatus3) {
    // U+0E01 (Thai) and U+1F600 (outside the BMP) exist in none of the four code pages.
    const std::string u8 = "a\xE0\xB8\x81" "b\xF0\x9F\x98\x80" "c";
    for (const CodePageFixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        ConverterPtr c = Open(f.number);
        ASSERT_NE(c, nullptr);
        std::string out;
        EXPECT_EQ(VORNMBU8ToCodePage(u8, out, c.get()), VORNMB_ILLEGAL);
        EXPECT_EQ(out, "a?b?c");
        std::u16string u16;
        ASSERT_EQ(VORNMBU8ToU16(u8, u16), VORNMB_OK);
        // From UTF-16 the emoji arrives as two surrogates but still counts as one character, so it
        // gives one "?" and not two.
        EXPECT_EQ(VORNMBU16ToCodePage(u16, out, c.get()), VORNMB_ILLEGAL);
        EXPECT_EQ(out, "a?b?c");
        char buffer[8];
        int status = -1;
        // A character that cannot be mapped does not end a conversion through a converter: all 5
        // bytes are written, and only the status tells of the loss.
        EXPECT_EQ(VORNMB16toCodePage(c.get(), buffer, 8, u16.data(), static_cast<int>(u16.size()), &status), 5);
        EXPECT_EQ(status, VORNMB_ILLEGAL);
    }
}

TEST(VORNMBCodePages, BytesWithoutMappingGiveQuestionMarkAndStatus3) {
    struct Case {
        const char* number;
        // Hex text for Unhex, not raw bytes.
        const char* bytes;
        const char16_t* text;
    };
    // What one "?" covers depends on the trail byte. 85 40 is a well-formed pair without a
    // character, so both bytes vanish into one "?". In 81 20 the second byte cannot be a trail
    // byte, so only 81 is replaced and 20 is read again as a blank.
    const Case cases[] = {
        {"932", "41 85 40 42", u"A?B"},   // unassigned double-byte code
        {"932", "41 81 20", u"A? "},      // lead byte without a valid trail byte
        {"932", "41 82", u"A?"},          // text ends after a lead byte
        {"936", "81 20 41", u"? A"},
        {"950", "81 20 41", u"? A"},
        {"950", "41 A1", u"A?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.number) + ": " + c.bytes);
        ConverterPtr cnv = Open(c.number);
        ASSERT_NE(cnv, nullptr);
        std::u16string out;
        EXPECT_EQ(VORNMBCodePageToU16(Unhex(c.bytes), out, cnv.get()), VORNMB_ILLEGAL);
        EXPECT_EQ(out, std::u16string(c.text));
        std::string out8;
        EXPECT_EQ(VORNMBCodePageToU8(Unhex(c.bytes), out8, cnv.get()), VORNMB_ILLEGAL);
        std::string want8;
        VORNMBU16ToU8(c.text, want8);
        EXPECT_EQ(out8, want8);
    }
}

TEST(VORNMBCodePages, CodePageTargetIsCutAfterWholeCharacters) {
    ConverterPtr sjis = Open("932");
    const std::u16string text = u"A\u65E5\u672C";  // A + two double-byte characters
    char out[5] = {'x', 'x', 'x', 'x', 'x'};
    int status = -1;
    // "A" takes 1 byte and the next character 2, which makes 3. The last one would need bytes 4
    // and 5, so the fourth byte becomes a blank and the fifth stays untouched.
    EXPECT_EQ(VORNMB16toCodePage(sjis.get(), out, 4, text.data(), 3, &status), 3);
    EXPECT_EQ(status, VORNMB_TRUNCATED);
    EXPECT_EQ(Hex(std::string(out, 5)), "41 93 FA 20 78");
    char out8[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(VORNMB8toCodePage(sjis.get(), out8, 4, "A\xE6\x97\xA5\xE6\x9C\xAC", 7, &status), 3);
    EXPECT_EQ(status, VORNMB_TRUNCATED);
    EXPECT_EQ(Hex(std::string(out8, 5)), "41 93 FA 20 78");
    // Code page to UTF-8: ICU fills the target; the cut character is removed.
    char u8[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(VORNMBCodePageto8(sjis.get(), u8, 5, "A\x93\xFA\x96\x7B", 5, &status), 4);
    EXPECT_EQ(status, VORNMB_TRUNCATED);
    EXPECT_EQ(Hex(std::string(u8, 6)), "41 E6 97 A5 20 78");
}

TEST(VORNMBCodePages, ValidCountStopsAtCutOrBadCharacters) {
    ConverterPtr sjis = Open("windows-31j");
    // The result counts bytes, not characters: "A" and one double-byte character give 3. Counting
    // ends before the first character that is incomplete or has no mapping, even if good text
    // follows.
    EXPECT_EQ(VORNMBValidCount_C(sjis.get(), "A\x93\xFA\x96", 4), 3);  // lead byte without trail
    EXPECT_EQ(VORNMBValidCount_C(sjis.get(), "A\x93\xFA\x85\x40Z", -1), 3);  // unassigned
    EXPECT_EQ(VORNMBValidCount_C(sjis.get(), "AB\0CD", 5), 2);  // stops at a NUL
    EXPECT_EQ(VORNMBValidCount_C(sjis.get(), "A\x93\xFA", -1), 3);
    ConverterPtr utf8 = Open("UTF-8");
    EXPECT_EQ(VORNMBValidCount_C(utf8.get(), "ab\xE2\x82\xAC\xE2\x82", -1), 5);
}

// ---- Converters -----------------------------------------------------------------------------------

TEST(VORNMBConverters, CodePageNumbersAndNames) {
    EXPECT_EQ(NameOf(Open("1252").get()), CanonicalName("windows-1252"));
    EXPECT_EQ(NameOf(Open("28591").get()), CanonicalName("ISO-8859-1"));
    EXPECT_EQ(NameOf(Open("65001").get()), CanonicalName("UTF-8"));
    EXPECT_EQ(NameOf(Open("932").get()), CanonicalName("windows-31j"));
    // The string is read as a number, so a leading zero makes no difference.
    EXPECT_EQ(NameOf(Open("01252").get()), CanonicalName("windows-1252"));
    // Not code-page numbers: opened as names, which ICU does not know.
    EXPECT_EQ(Open("0"), nullptr);
    EXPECT_EQ(Open("100000"), nullptr);
    EXPECT_EQ(Open("12ab"), nullptr);
    EXPECT_EQ(Open("99998"), nullptr);  // a number without a converter
    EXPECT_EQ(Open("no-such-charset"), nullptr);
    // The Windows name of ISO-8859-1, which ICU does not know, in any case.
    EXPECT_EQ(NameOf(Open("windows-28591").get()), CanonicalName("ISO-8859-1"));
    EXPECT_EQ(NameOf(Open("WINDOWS-28591").get()), CanonicalName("ISO-8859-1"));
    EXPECT_EQ(NameOf(Open("Big5").get()), CanonicalName("Big5"));
}

TEST(VORNMBConverters, CpNameFromNumTriesTableWindowsAndCpNames) {
    char name[64];
    // Returns 1 and fills the name, or returns 0 and leaves an empty string, so the buffer can be
    // read in either case.
    EXPECT_EQ(VORNMBCpNameFromNum_C(name, sizeof name, 1252), 1);
    EXPECT_STREQ(name, "windows-1252");  // cp1252 replaced by its IANA name
    EXPECT_EQ(VORNMBCpNameFromNum_C(name, sizeof name, 437), 1);
    EXPECT_STREQ(name, "IBM437");        // windows-437 is known; its IANA name
    EXPECT_EQ(VORNMBCpNameFromNum_C(name, sizeof name, 65001), 1);
    EXPECT_STREQ(name, "UTF-8");
    // The old content shows that a failed lookup clears the buffer instead of leaving it alone.
    std::strcpy(name, "junk");
    EXPECT_EQ(VORNMBCpNameFromNum_C(name, sizeof name, 99998), 0);
    EXPECT_STREQ(name, "");
    char tiny[4] = {'x', 'x', 'x', 'x'};
    // "windows-1252" needs 13 bytes with its NUL. With only 4 the call fails as a whole and does
    // not hand back a shortened name.
    EXPECT_EQ(VORNMBCpNameFromNum_C(tiny, sizeof tiny, 1252), 0);  // does not fit
    EXPECT_STREQ(tiny, "");
}

TEST(VORNMBConverters, ConvertersGetQuestionMarkSubstitution) {
    // A host converting directly through ICU with a converter of the layer gets "?" as well.
    ConverterPtr cp1252 = Open("1252");
    UErrorCode err = U_ZERO_ERROR;
    char out[8];
    const UChar in[] = {u'a', 0x03A9, u'b'};
    const int32_t n = ucnv_fromUChars(cp1252.get(), out, sizeof out, in, 3, &err);
    // ICU counts a substituted character as success, so a host that calls it directly sees the "?"
    // only in the text.
    EXPECT_TRUE(U_SUCCESS(err));
    EXPECT_EQ(std::string(out, n), "a?b");
    ConverterPtr sjis = Open("932");
    UChar u[8];
    // ICU functions return at once when they are handed a failure code, so the variable is reset
    // before the next call.
    err = U_ZERO_ERROR;
    const int32_t m = ucnv_toUChars(sjis.get(), u, 8, "a\x85\x40" "b", 4, &err);
    EXPECT_TRUE(U_SUCCESS(err));
    // UChar can be a different 16-bit type than char16_t, depending on how ICU is configured,
    // hence the cast.
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(u), m), u"a?b");
}

TEST(VORNMBConverters, DefaultConverterSequenceNumberAndNullName) {
    DefaultConverterGuard guard;
    UConverter* def = VORNMBGetDefaultConverter();
    ASSERT_NE(def, nullptr);
    // This ties the test to a platform whose default is UTF-8. Other tests rely on the same
    // default when they pass no converter and install none.
    EXPECT_EQ(NameOf(def), CanonicalName("UTF-8"));  // ICU's platform default on this system
    EXPECT_GE(VORNMBDefaultConverterID(), 1);
    EXPECT_EQ(NameOf(Open(nullptr).get()), NameOf(def));
    // Only the difference is checked, because the absolute number depends on how many defaults
    // were installed earlier in the process. The pointer def is not used again once Install
    // replaces the default.
    const int id = VORNMBDefaultConverterID();
    guard.Install("1252");
    EXPECT_EQ(VORNMBDefaultConverterID(), id + 1);
    EXPECT_EQ(NameOf(Open(nullptr).get()), CanonicalName("windows-1252"));
    // Null converters now mean a copy of the new default.
    std::string out;
    EXPECT_EQ(VORNMBU8ToCodePage("Gr\xC3\xBC\xC3\x9F" "e", out), VORNMB_OK);
    EXPECT_EQ(out, "Gr\xFC\xDF" "e");
}

TEST(VORNMBConverters, SystemConverterIsUTF8) {
    EXPECT_EQ(NameOf(VORNMBGetSystemConverter()), CanonicalName("UTF-8"));
    EXPECT_NE(VORNMBGetSystemConverter(), VORNMBGetDefaultConverter());
}

TEST(VORNMBConverters, UTF8ModeSelectsTheGenericForm) {
    DefaultConverterGuard guard;
    EXPECT_EQ(qUTF8mode(), 1);
    const std::string latin1 = "caf\xE9";
    std::string out;
    // A lone E9 is not valid UTF-8, yet the status is VORNMB_OK: in UTF-8 mode the generic form
    // already counts as UTF-8 and is not checked.
    EXPECT_EQ(VORNMBGenericToU8(latin1, out), VORNMB_OK);  // copied unchanged
    EXPECT_EQ(out, latin1);
    guard.Install("cp1252");
    // The return value is the new mode, reduced to 0 or 1, which is why passing 7 further down
    // gives 1.
    EXPECT_EQ(SetUTF8mode(0), 0);
    EXPECT_EQ(qUTF8mode(), 0);
    EXPECT_EQ(VORNMBGenericToU8(latin1, out), VORNMB_OK);
    EXPECT_EQ(out, "caf\xC3\xA9");
    EXPECT_EQ(VORNMBU8ToGeneric("caf\xC3\xA9", out), VORNMB_OK);
    EXPECT_EQ(out, latin1);
    std::u16string u16;
    EXPECT_EQ(VORNMBGenericToU16(latin1, u16), VORNMB_OK);
    EXPECT_EQ(u16, u"caf\u00E9");
    EXPECT_EQ(VORNMBGenericToCodePage(latin1, out), VORNMB_OK);  // plain assignment
    EXPECT_EQ(out, latin1);
    char buffer[8];
    int status = -1;
    // Four bytes become five because E9 turns into C3 A9. The NUL is written but not counted.
    EXPECT_EQ(VORNMBGenericto8(buffer, 8, latin1.c_str(), -1, &status), 5);
    EXPECT_EQ(std::string(buffer), "caf\xC3\xA9");
    std::unique_ptr<char16_t[]> t(VORNMBTranscodeGeneric(latin1.c_str()));
    EXPECT_EQ(std::u16string(t.get()), u"caf\u00E9");
    EXPECT_EQ(SetUTF8mode(7), 1);
    // The mode is on again, so the same function now reads its argument as UTF-8, although 1252 is
    // still the default converter.
    std::unique_ptr<char16_t[]> t2(VORNMBTranscodeGeneric("caf\xC3\xA9"));
    EXPECT_EQ(std::u16string(t2.get()), u"caf\u00E9");
}

TEST(VORNMBConverters, PlainCopiesThatDoNotFitReportTheCut) {
    char out[5] = {'x', 'x', 'x', 'x', 'x'};
    int status = -1;
    // Even a plain copy respects characters: 2 + 3 bytes do not fit into 4, so the euro sign is
    // left out entirely.
    EXPECT_EQ(VORNMB8toGeneric(out, 4, "ab\xE2\x82\xAC", 5, &status), 2);  // cut before the euro sign
    EXPECT_EQ(status, VORNMB_TRUNCATED);
    EXPECT_EQ(std::string(out, 2), "ab");
    EXPECT_EQ(VORNMBGenericto8(out, 5, "ab\xE2\x82\xAC", -1, &status), 2);  // room for 4 + NUL
    EXPECT_EQ(status, VORNMB_TRUNCATED);
    EXPECT_STREQ(out, "ab");
    EXPECT_EQ(VORNMBGenericto8(out, 5, "abcd", -1, &status), 4);
    EXPECT_EQ(status, VORNMB_OK);
    EXPECT_STREQ(out, "abcd");

    DefaultConverterGuard guard;
    guard.Install("932");
    SetUTF8mode(0);
    char sjis[4] = {'x', 'x', 'x', 'x'};
    // The null converter stands for the default, 932, which is needed to see that 93 opens a
    // two-byte character. Cutting after 2 bytes would split it, so only "A" is kept.
    EXPECT_EQ(VORNMBGenerictoCodePage(nullptr, sjis, 2, "A\x93\xFA", 3, &status), 1);
    EXPECT_EQ(status, VORNMB_TRUNCATED);
    EXPECT_EQ(sjis[0], 'A');
}

// ---- Sizing of code-page output --------------------------------------------------------------------

TEST(VORNMBTranscode, CodePageArraysHoldCharactersOfAnyLength) {
    // The default converter is UTF-8 here: characters above U+07FF take three bytes each.
    const char16_t text[] = u"\u65E5\u672C\u8A9E \U0001F600";
    // The text has 6 UTF-16 units but needs 3 x 3 + 1 + 4 = 14 bytes plus the NUL, so an array
    // sized at two bytes per unit would be too small.
    std::unique_ptr<char[]> out(VORNMBTranscodeCodePage(text));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out.get()), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80");

    DefaultConverterGuard guard;
    guard.Install("932");
    std::unique_ptr<char[]> sjis(VORNMBTranscodeCodePage(u"\u65E5\u672C"));
    EXPECT_EQ(Hex(sjis.get()), "93 FA 96 7B");
    // A char argument selects the opposite direction, from the code page to UTF-16.
    std::unique_ptr<char16_t[]> back(VORNMBTranscodeCodePage("\x93\xFA\x96\x7B"));
    EXPECT_EQ(std::u16string(back.get()), u"\u65E5\u672C");
    // The cast picks the overload, since a bare nullptr would fit both. A null source gives a null
    // result.
    EXPECT_EQ(VORNMBTranscodeCodePage(static_cast<const char16_t*>(nullptr)), nullptr);
}

TEST(VORNMBTranscode, StringFormsIntoStatefulCodePagesAreNotCut) {
    // ISO-2022-JP needs escape sequences around double-byte text: more bytes than the UTF-8 form.
    ConverterPtr jis = Open("ISO-2022-JP");
    ASSERT_NE(jis, nullptr);
    const std::string u8 = "\xE6\x97\xA5\xE6\x9C\xAC";  // two characters, six bytes
    std::string cp;
    // The result is 10 bytes for 6 bytes of input: a 3-byte escape into the double-byte set, 4
    // bytes of text, and a 3-byte escape back to ASCII. The closing escape is only due at the end
    // of the text, so the conversion has to be flushed and the space for it counted.
    EXPECT_EQ(VORNMBU8ToCodePage(u8, cp, jis.get()), VORNMB_OK);
    EXPECT_EQ(Hex(cp), "1B 24 42 46 7C 4B 5C 1B 28 42");
    std::string back;
    EXPECT_EQ(VORNMBCodePageToU8(cp, back, jis.get()), VORNMB_OK);
    EXPECT_EQ(back, u8);
    EXPECT_EQ(VORNMBU16ToCodePage(u"\u65E5\u672C", cp, jis.get()), VORNMB_OK);
    EXPECT_EQ(Hex(cp), "1B 24 42 46 7C 4B 5C 1B 28 42");
}

TEST(VORNMBTranscode, LongTextsUseHeapBuffers) {
    std::string u8;
    // 3000 characters make 6000 bytes in UTF-8, 3000 units in UTF-16 and 3000 bytes in ISO-8859-1,
    // so the steps below cover output that shrinks as well as output that grows.
    for (int i = 0; i < 3000; ++i) u8 += "\xC3\xA9";
    std::u16string u16;
    EXPECT_EQ(VORNMBU8ToU16(u8, u16), VORNMB_OK);
    EXPECT_EQ(u16, std::u16string(3000, u'\u00E9'));
    std::string cp;
    ConverterPtr latin1 = Open("28591");
    EXPECT_EQ(VORNMBU16ToCodePage(u16, cp, latin1.get()), VORNMB_OK);
    EXPECT_EQ(cp, std::string(3000, '\xE9'));
    std::string back;
    EXPECT_EQ(VORNMBCodePageToU8(cp, back, latin1.get()), VORNMB_OK);
    EXPECT_EQ(back, u8);
}

TEST(VORNMBTempStorage, StackWhenItFitsElseHeap) {
    char stack[16];
    // 4 x 4 is exactly the 16 bytes available, so the limit itself still counts as fitting. The
    // next call needs 20 and goes to the heap.
    EXPECT_EQ(VORNMBTempGet(stack, sizeof stack, 4, 4), stack);
    void* heap = VORNMBTempGet(stack, sizeof stack, 4, 5);
    ASSERT_NE(heap, nullptr);
    EXPECT_NE(heap, static_cast<void*>(stack));
    // The stack address is passed along so that the function can tell a heap block from the
    // caller's own array, and release only the former.
    VORNMBTempFree(stack, heap);
    VORNMBTempFree(stack, stack);    // nothing to free
    VORNMBTempFree(stack, nullptr);
    // The product does not fit into size_t. A wrapped size could yield a block smaller than
    // requested, so the answer is null, and callers have to check for it.
    EXPECT_EQ(VORNMBTempGet(stack, sizeof stack, SIZE_MAX / 2, 3), nullptr);  // size overflows
}

}  // namespace vornmb_convert_test
