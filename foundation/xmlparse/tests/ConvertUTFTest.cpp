/*
 * Checks a set of UTF-8, UTF-16 and UTF-32 conversion routines against reference files and against
 * hand-written malformed input. The routines share one calling pattern: source and target are
 * passed as pointers to pointers, which a call advances, so a test reads progress from where they
 * end up as well as from the returned result. The golden tests load one shared text and convert it
 * whole or in small pieces, resuming at the advanced source pointer. The table-driven tests run
 * cases in strict and lenient mode, comparing stop positions or written output. Pointers must be
 * set again before each conversion, because the previous one moved them.
 */
#include "xmlparse/ConvertUTF.h"

#include "XmlparseTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace convert_utf_test {

using namespace AkXML_820;
using xmlparse_test::FromLE16;
using xmlparse_test::FromLE32;
using xmlparse_test::Hex;
using xmlparse_test::ReadGolden;
using xmlparse_test::Unhex;

// The reference text (10,000 code points with the edges U+FFFF, U+10000, U+10FFFF and random
// values from every UTF-8 length class) in the encodings Python's codecs produced.
struct Golden {
    // Each member holds the raw bytes of the same text, so the output of any conversion can be
    // compared with the member in its target encoding. In u16le and u16be two bytes make one unit,
    // and a code point above U+FFFF takes four.
    std::string u8;
    std::string u16le;
    std::string u16be;
    std::string u32le;
};

const Golden& Reference() {
    // A function-local static: the files are read on the first call, and later calls get the same
    // object. Callers can therefore keep the returned reference for the whole test.
    static const Golden g = {ReadGolden("utf_random.u8"), ReadGolden("utf_random.u16le"),
                             ReadGolden("utf_random.u16be"), ReadGolden("utf_random.u32le")};
    return g;
}

bool LittleEndianHost() {
    // The value 1 is stored as 01 00 on a little-endian host and as 00 01 on a big-endian one, so
    // its first byte tells the two apart.
    const uint16_t one = 1;
    unsigned char b;
    std::memcpy(&b, &one, 1);
    return b == 1;
}

// Well-formed text must convert alike in both modes. They may differ only in how bad values are
// treated.
const ConversionFlags kBothModes[] = {strictConversion, lenientConversion};

// Bytes of a UTF-8 conversion of the UNALIGNED16 source, written into a target that starts at
// an odd address when `misalign` is set, in chunks of at most `chunk` bytes.
template <typename Convert>
std::string ConvertToUTF8Chunked(Convert convert, const std::string& source16, size_t chunk, ConversionFlags flags,
                                 ConversionResult* last) {
    // The extra byte leaves room to start the copy at offset 1. That puts the 16-bit units at an
    // odd address, which the routine has to accept because UNALIGNED16 is made of single bytes.
    std::vector<unsigned char> src(source16.size() + 1);
    std::memcpy(src.data() + 1, source16.data(), source16.size());  // odd address
    const UNALIGNED16* s = reinterpret_cast<const UNALIGNED16*>(src.data() + 1);
    const UNALIGNED16* end = s + source16.size() / 2;
    std::string out;
    // A chunk needs at least four bytes to hold the longest UTF-8 character of the text. With
    // three, a character such as U+10000 would never fit and the loop below would end early.
    std::vector<UTF8> buffer(chunk);
    *last = conversionOK;
    // Each pass starts with an empty buffer but keeps s, so the conversion goes on exactly where
    // the last call stopped. Only the bytes up to t are appended, as a call may leave the end of
    // the buffer unused.
    while (s < end) {
        UTF8* t = buffer.data();
        const UNALIGNED16* before = s;
        *last = convert(&s, end, &t, buffer.data() + chunk, flags);
        out.append(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(t - buffer.data()));
        // Only a full target is a reason to call again; success and errors both end the loop. The
        // comparison with before prevents an endless loop when the buffer is too small for even
        // one character, and the caller then sees targetExhausted in last.
        if (*last != targetExhausted || s == before) break;
    }
    return out;
}

template <typename Convert>
std::string ConvertFromUTF8Chunked(Convert convert, const std::string& source8, size_t chunkUnits,
                                   ConversionFlags flags, ConversionResult* last) {
    const UTF8* s = reinterpret_cast<const UTF8*>(source8.data());
    const UTF8* end = s + source8.size();
    std::string out;
    // Room for chunkUnits units of two bytes, plus one byte to shift the start. With 5 units the
    // buffer has 11 bytes and the units occupy offsets 1 to 10.
    std::vector<unsigned char> buffer(2 * chunkUnits + 1);
    UNALIGNED16* base = reinterpret_cast<UNALIGNED16*>(buffer.data() + 1);  // odd address
    *last = conversionOK;
    while (s < end) {
        UNALIGNED16* t = base;
        const UTF8* before = s;
        *last = convert(&s, end, &t, base + chunkUnits, flags);
        // Pointer difference counts units, hence the factor 2 to get bytes: 5 units written append
        // 10 bytes.
        out.append(reinterpret_cast<const char*>(base), static_cast<size_t>(t - base) * 2);
        if (*last != targetExhausted || s == before) break;
    }
    return out;
}

TEST(ConvertUTFGolden, UTF16AndUTF8BothByteOrdersMatchPythonCodecs) {
    const Golden& g = Reference();
    for (ConversionFlags flags : kBothModes) {
        // The chunk counts bytes for UTF-8 targets and units for UTF-16 ones. Five forces frequent
        // stops at varying places inside the text, while the full UTF-8 size lets one call do
        // everything: UTF-16 never needs more units than UTF-8 needs bytes, since one to three
        // bytes give one unit and four bytes give two.
        for (size_t chunk : {size_t(5), size_t(4096), g.u8.size()}) {
            ConversionResult r;
            EXPECT_EQ(ConvertToUTF8Chunked(ConvertUTF16toUTF8, g.u16le, chunk, flags, &r), g.u8) << "chunk " << chunk;
            // The result is checked besides the text, because it shows that the last call reached
            // the end of the source instead of stopping on a full target.
            EXPECT_EQ(r, conversionOK);
            EXPECT_EQ(ConvertToUTF8Chunked(ConvertUTF16RevtoUTF8, g.u16be, chunk, flags, &r), g.u8);
            EXPECT_EQ(r, conversionOK);
            EXPECT_EQ(ConvertFromUTF8Chunked(ConvertUTF8toUTF16, g.u8, chunk, flags, &r), g.u16le);
            EXPECT_EQ(r, conversionOK);
            EXPECT_EQ(ConvertFromUTF8Chunked(ConvertUTF8toUTF16Rev, g.u8, chunk, flags, &r), g.u16be);
            EXPECT_EQ(r, conversionOK);
        }
    }
}

TEST(ConvertUTFGolden, UTF32RoutinesMatchPythonCodecs) {
    if (!LittleEndianHost()) GTEST_SKIP() << "the golden UTF-16 and UTF-32 files are little-endian";
    const Golden& g = Reference();
    const std::u32string cps = FromLE32(g.u32le);
    const std::u16string u16 = FromLE16(g.u16le);
    ASSERT_EQ(cps.size(), 10000u);
    // These positions pin the edge values, so a reference file with another layout stops the test
    // here instead of silently losing the cases around the surrogate-pair boundary.
    ASSERT_EQ(cps[12], U'\xFFFF');
    ASSERT_EQ(cps[13], U'\x10000');
    ASSERT_EQ(cps[19], U'\x10FFFF');
    for (ConversionFlags flags : kBothModes) {
        {
            // The target has exactly the size of the expected text. The call must still return
            // conversionOK: a target that becomes full with the last character is not exhausted,
            // as no source is left over.
            std::u16string out(u16.size(), u'\0');
            const UTF32* s = cps.data();
            UTF16* t = &out[0];
            EXPECT_EQ(ConvertUTF32toUTF16(&s, s + cps.size(), &t, t + out.size(), flags), conversionOK);
            EXPECT_EQ(s, cps.data() + cps.size());
            // The end of the target pointer shows that all of out was written, so the comparison
            // below cannot pass on leftover initial zeros.
            EXPECT_EQ(t, out.data() + out.size());
            EXPECT_EQ(out, u16);
        }
        {
            std::u32string out(cps.size(), U'\0');
            const UTF16* s = u16.data();
            UTF32* t = &out[0];
            EXPECT_EQ(ConvertUTF16toUTF32(&s, s + u16.size(), &t, t + out.size(), flags), conversionOK);
            EXPECT_EQ(t, out.data() + out.size());
            EXPECT_EQ(out, cps);
        }
        {
            std::string out(g.u8.size(), '\0');
            const UTF32* s = cps.data();
            UTF8* t = reinterpret_cast<UTF8*>(&out[0]);
            EXPECT_EQ(ConvertUTF32toUTF8(&s, s + cps.size(), &t, t + out.size(), flags), conversionOK);
            EXPECT_EQ(reinterpret_cast<char*>(t), out.data() + out.size());
            EXPECT_EQ(out, g.u8);
        }
        {
            std::u32string out(cps.size(), U'\0');
            const UTF8* s = reinterpret_cast<const UTF8*>(g.u8.data());
            UTF32* t = &out[0];
            EXPECT_EQ(ConvertUTF8toUTF32(&s, s + g.u8.size(), &t, t + out.size(), flags), conversionOK);
            EXPECT_EQ(out, cps);
        }
    }
}

TEST(ConvertUTFGolden, TargetFullStopsOnCharacterBoundariesAndResumes) {
    if (!LittleEndianHost()) GTEST_SKIP() << "the golden UTF-16 and UTF-32 files are little-endian";
    const Golden& g = Reference();
    const std::u32string cps = FromLE32(g.u32le);
    const std::u16string u16 = FromLE16(g.u16le);
    // UTF-32 to UTF-16 three units at a time: a surrogate pair never straddles two calls.
    std::u16string out;
    const UTF32* s = cps.data();
    const UTF32* end = s + cps.size();
    int calls = 0;
    while (s < end) {
        // Three units can hold one pair and one single unit. After two single units, a following
        // pair does not fit into the last slot, so the call returns with two units written and the
        // pair opens the next buffer.
        UTF16 buffer[3];
        UTF16* t = buffer;
        const ConversionResult r = ConvertUTF32toUTF16(&s, end, &t, buffer + 3, strictConversion);
        ASSERT_TRUE(r == conversionOK || r == targetExhausted);
        // Every call must make progress, or this loop would not end. It can, because even a
        // surrogate pair takes only two of the three units.
        ASSERT_GT(t - buffer, 0);
        out.append(buffer, static_cast<size_t>(t - buffer));
        ++calls;
    }
    EXPECT_EQ(out, u16);
    // A call writes at most three units and so handles at most three code points. For 10,000 code
    // points that means at least 3,334 calls, which proves the text really was converted in
    // pieces.
    EXPECT_GT(calls, 3000);
}

// ---- Malformed UTF-8 ------------------------------------------------------------------------

struct Utf8Case {
    // One row serves all three UTF-8 readers. For a bad or incomplete character, strictStop is the
    // offset of its lead byte, not of the byte that broke it: 41 E0 80 80 stops at 1, after the A.
    // A lenient run may still fail, because lenient mode accepts surrogate values but not
    // malformed sequences such as C0 80.
    const char* input;       // hex bytes
    ConversionResult strict;
    int strictStop;          // byte offset of the source pointer after the strict conversion
    ConversionResult lenient;
    const char32_t* lenientOut;  // code points written in lenient mode
};

// Results and source positions of the UTF-8 to UTF-16/UTF-32 conversions.
const Utf8Case kUtf8Cases[] = {
    {"41 00 42", conversionOK, 2, conversionOK, U"A"},             // NUL stop: NUL written, not counted
    {"41 C3", sourceExhausted, 1, sourceExhausted, U"A"},          // ends inside a character
    {"F8 80", sourceExhausted, 0, sourceExhausted, U""},           // five-byte lead, two bytes left
    {"C0 80", sourceIllegal, 0, sourceIllegal, U""},               // overlong
    {"41 E0 80 80", sourceIllegal, 1, sourceIllegal, U"A"},        // overlong
    {"F0 8F BF BF", sourceIllegal, 0, sourceIllegal, U""},         // overlong
    {"ED A0 80 41", sourceIllegal, 0, conversionOK, U"\xFFFD" "A"},  // surrogate: legal form, bad value
    {"ED BF BF", sourceIllegal, 0, conversionOK, U"\xFFFD"},
    {"F4 90 80 80", sourceIllegal, 0, sourceIllegal, U""},         // above U+10FFFF
    {"F5 80 80 80", sourceIllegal, 0, sourceIllegal, U""},
    {"F4 40 80 80", sourceIllegal, 0, sourceIllegal, U""},         // second byte below 80 after F4
    {"F8 88 80 80 80", sourceIllegal, 0, sourceIllegal, U""},      // five-byte form
    {"80 41", sourceIllegal, 0, sourceIllegal, U""},               // lone continuation byte
    {"E2 82 41", sourceIllegal, 0, sourceIllegal, U""},            // truncated before ASCII
    {"C3 A9 E2 82 AC F4 8F BF BF", conversionOK, 9, conversionOK, U"\xE9\x20AC\x10FFFF"},
};

TEST(ConvertUTFMalformed, UTF8ToUTF16AndUTF32ResultsAndSourcePositions) {
    for (const Utf8Case& c : kUtf8Cases) {
        const std::string in = Unhex(c.input);
        const UTF8* begin = reinterpret_cast<const UTF8*>(in.data());
        const UTF8* end = begin + in.size();
        for (ConversionFlags flags : kBothModes) {
            const ConversionResult want = flags == strictConversion ? c.strict : c.lenient;
            SCOPED_TRACE(std::string(c.input) + (flags == strictConversion ? " strict" : " lenient"));
            // UTF-32
            UTF32 out32[8] = {0};
            // A fresh pointer for this call. The conversions below set s back to begin, or they
            // would start where this one ended.
            const UTF8* s = begin;
            UTF32* t = out32;
            EXPECT_EQ(ConvertUTF8toUTF32(&s, end, &t, out32 + 8, flags), want);
            if (flags == strictConversion) {
                EXPECT_EQ(s - begin, c.strictStop);
            } else {
                // The range ends at t, so a NUL written at the stop is left out. For 41 00 42 it
                // holds just the A, as the table says.
                EXPECT_EQ(std::u32string(out32, t), std::u32string(c.lenientOut));
            }
            // UTF-16, both byte orders
            UNALIGNED16 out16[8];
            // The eight units are ample: the longest row gives E9, 20AC and a surrogate pair, four
            // units in all.
            std::memset(out16, 0xEE, sizeof out16);
            s = begin;
            UNALIGNED16* t16 = out16;
            EXPECT_EQ(ConvertUTF8toUTF16(&s, end, &t16, out16 + 8, flags), want);
            if (flags == strictConversion) {
                EXPECT_EQ(s - begin, c.strictStop);
            }
            s = begin;
            UNALIGNED16* t16r = out16;
            EXPECT_EQ(ConvertUTF8toUTF16Rev(&s, end, &t16r, out16 + 8, flags), want);
        }
    }
}

TEST(ConvertUTFMalformed, NulStopWritesTheNulWithoutCountingIt) {
    const std::string in = Unhex("41 00 42");
    const UTF8* s = reinterpret_cast<const UTF8*>(in.data());
    UNALIGNED16 out[4];
    std::memset(out, 0xEE, sizeof out);
    UNALIGNED16* t = out;
    // The source moves past the NUL while the target stays on it. From 41 00 42, s ends at offset
    // 2 and t at unit 1, so t - out is the text length without its terminator.
    EXPECT_EQ(ConvertUTF8toUTF16(&s, s + 3, &t, out + 4, strictConversion), conversionOK);
    EXPECT_EQ(reinterpret_cast<const char*>(s), in.data() + 2);  // on the byte 42
    EXPECT_EQ(t, out + 1);                                       // on the NUL unit
    EXPECT_EQ(out[0].b[0], 0x41);
    EXPECT_EQ(out[0].b[1], 0x00);
    EXPECT_EQ(out[1].b[0], 0x00);
    EXPECT_EQ(out[1].b[1], 0x00);
    // The EE filler survives here, which shows that the 42 after the NUL was not converted.
    EXPECT_EQ(out[2].b[0], 0xEE);  // nothing after the NUL

    // A NUL needs room too.
    s = reinterpret_cast<const UTF8*>(in.data());
    t = out;
    // The one unit of room goes to the A. The NUL then finds the target full, and the source stays
    // on it at offset 1 so that a later call can write it.
    EXPECT_EQ(ConvertUTF8toUTF16(&s, s + 3, &t, out + 1, strictConversion), targetExhausted);
    EXPECT_EQ(reinterpret_cast<const char*>(s), in.data() + 1);
}

TEST(ConvertUTFMalformed, SurrogateInUTF8IsReplacedInBothByteOrdersWhenLenient) {
    const std::string in = Unhex("ED A0 80 41");
    const UTF8* s = reinterpret_cast<const UTF8*>(in.data());
    UNALIGNED16 out[4];
    UNALIGNED16* t = out;
    EXPECT_EQ(ConvertUTF8toUTF16Rev(&s, s + in.size(), &t, out + 4, lenientConversion), conversionOK);
    ASSERT_EQ(t - out, 2);
    // ED A0 80 encodes D800, which lenient mode replaces by U+FFFD. The reversed routine writes
    // the high byte first, giving FF FD, and the 41 after it follows as 00 41.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), Unhex("FF FD 00 41"));
}

TEST(ConvertUTFMalformed, SurrogatePairNeedsTwoUnitsOfRoom) {
    const std::string in = Unhex("41 F0 9F 98 80");
    const UTF8* s = reinterpret_cast<const UTF8*>(in.data());
    UNALIGNED16 out[2];
    UNALIGNED16* t = out;
    // The A uses one of the two units, and U+1F600 needs the pair D83D DE00. Neither half is
    // written into the remaining unit, so a caller never receives a lone high surrogate from a
    // full target.
    EXPECT_EQ(ConvertUTF8toUTF16(&s, s + in.size(), &t, out + 2, strictConversion), targetExhausted);
    EXPECT_EQ(t - out, 1);
    EXPECT_EQ(reinterpret_cast<const char*>(s), in.data() + 1);  // back on the lead byte
}

TEST(ConvertUTFLegality, SequenceAndSubstringTests) {
    // The two checks differ in who sets the limit: the sequence test gets the end of the bytes,
    // the substring test a count that may be shorter than the bytes present. With C3 A9 and length
    // 1 the first passes, while the second fails because the lead byte C3 asks for two bytes.
    struct Case {
        const char* bytes;
        int length;     // for the substring test
        bool sequence;  // isLegalUTF8Sequence over exactly these bytes
        bool substring;
    };
    const Case cases[] = {
        {"41", 1, true, true},
        {"C3 A9", 2, true, true},
        {"C3 A9", 1, true, false},      // length shorter than the sequence
        {"C3 A9", 0, true, false},
        {"C3", 1, false, false},        // sequence runs past the end
        {"C2 80", 2, true, true},
        {"C1 BF", 2, false, false},
        {"E0 A0 80", 3, true, true},
        {"E0 9F BF", 3, false, false},
        {"ED A0 80", 3, true, true},    // surrogate passes: no rule for lead ED
        {"EF BF BF", 3, true, true},
        {"F0 90 80 80", 4, true, true},
        {"F0 8F BF BF", 4, false, false},
        {"F4 8F BF BF", 4, true, true},
        {"F4 90 80 80", 4, false, false},
        {"F4 7F 80 80", 4, false, false},
        {"F5 80 80 80", 4, false, false},
        {"F8 88 80 80 80", 5, false, false},
        {"80", 1, false, false},
        {"E2 82 41", 3, false, false},
        {"E2 C2 AC", 3, false, false},
    };
    for (const Case& c : cases) {
        const std::string b = Unhex(c.bytes);
        const UTF8* p = reinterpret_cast<const UTF8*>(b.data());
        EXPECT_EQ(isLegalUTF8Sequence(p, p + b.size()), c.sequence) << c.bytes;
        // A length of 0 must be refused as well, although the bytes behind the pointer are legal.
        EXPECT_EQ(isLegalUTF8Substring(p, c.length), c.substring) << c.bytes << " length " << c.length;
    }
    // NUL-terminated form: a NUL inside the sequence makes it illegal, and nothing after the NUL
    // is read (the byte after it would make the sequence legal).
    const unsigned char withNul[] = {0xE2, 0x82, 0x00, 0xAC, 0x00};
    // With -1 the length comes from the terminating NUL. Here that gives two bytes, too few for
    // the lead byte E2, which needs three.
    EXPECT_FALSE(isLegalUTF8Substring(withNul, -1));
    const unsigned char whole[] = {0xE2, 0x82, 0xAC, 0x00};
    EXPECT_TRUE(isLegalUTF8Substring(whole, -1));
}

// ---- UTF-16 sources -------------------------------------------------------------------------

TEST(ConvertUTF16Source, UnpairedSurrogatesByMode) {
    // strictStop counts UTF-16 units, not bytes, so the valid pair D83D DE00 ends at 2. In lenient
    // mode a lone surrogate passes through with its value kept, as ED A0 80 or as D800, unlike the
    // UTF-8 readers, which put U+FFFD there. A high surrogate at the very end is sourceExhausted
    // in both modes, since its partner could still follow.
    struct Case {
        std::u16string in;
        ConversionResult strict;
        int strictStop;
        ConversionResult lenient;
        const char* lenientUtf8;
        std::u32string lenient32;
    };
    const Case cases[] = {
        {u"\xD800" u"A", sourceIllegal, 0, conversionOK, "ED A0 80 41", U"\xD800" U"A"},
        {u"A\xDC00", sourceIllegal, 1, conversionOK, "41 ED B0 80", U"A\xDC00"},
        {u"A\xD800", sourceExhausted, 1, sourceExhausted, "41", U"A"},  // high surrogate last
        {u"\xD83D\xDE00", conversionOK, 2, conversionOK, "F0 9F 98 80", U"\x1F600"},
        {u"\xDBFF\xDFFF", conversionOK, 2, conversionOK, "F4 8F BF BF", U"\x10FFFF"},
        {u"\xFFFF", conversionOK, 1, conversionOK, "EF BF BF", U"\xFFFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(std::string(reinterpret_cast<const char*>(c.in.data()), c.in.size() * 2)));
        // Little-endian UNALIGNED16 copy of the source.
        std::string le;
        // Splitting by value rather than copying memory gives little-endian bytes on any host:
        // D83D becomes 3D D8.
        for (char16_t u : c.in) {
            le.push_back(static_cast<char>(u & 0xFF));
            le.push_back(static_cast<char>(u >> 8));
        }
        for (ConversionFlags flags : kBothModes) {
            const ConversionResult want = flags == strictConversion ? c.strict : c.lenient;
            const UNALIGNED16* s = reinterpret_cast<const UNALIGNED16*>(le.data());
            const UNALIGNED16* end = s + c.in.size();
            UTF8 out8[16];
            UTF8* t8 = out8;
            EXPECT_EQ(ConvertUTF16toUTF8(&s, end, &t8, out8 + 16, flags), want);
            if (flags == strictConversion) {
                // The cast back to UNALIGNED16 makes the difference count units, as strictStop
                // does.
                EXPECT_EQ(s - reinterpret_cast<const UNALIGNED16*>(le.data()), c.strictStop);
            } else {
                EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(out8), t8 - out8)), c.lenientUtf8);
            }
            // This routine takes native char16_t units, so it reads the case's string directly
            // instead of the byte copy.
            const UTF16* s16 = c.in.data();
            UTF32 out32[8];
            UTF32* t32 = out32;
            EXPECT_EQ(ConvertUTF16toUTF32(&s16, s16 + c.in.size(), &t32, out32 + 8, flags), want);
            if (flags == strictConversion) {
                EXPECT_EQ(s16 - c.in.data(), c.strictStop);
            } else {
                EXPECT_EQ(std::u32string(out32, t32), c.lenient32);
            }
        }
    }
}

TEST(ConvertUTF16Source, ByteOrders) {
    // Both arrays spell U+0041, one per byte order. Read in the wrong order the unit would be
    // 4100, which takes three UTF-8 bytes, so the length check below would already fail.
    const unsigned char be[] = {0x00, 0x41};
    const unsigned char le[] = {0x41, 0x00};
    UTF8 out[4];
    const UNALIGNED16* s = reinterpret_cast<const UNALIGNED16*>(be);
    UTF8* t = out;
    EXPECT_EQ(ConvertUTF16RevtoUTF8(&s, s + 1, &t, out + 4, strictConversion), conversionOK);
    ASSERT_EQ(t - out, 1);
    EXPECT_EQ(out[0], 0x41);
    s = reinterpret_cast<const UNALIGNED16*>(le);
    t = out;
    EXPECT_EQ(ConvertUTF16toUTF8(&s, s + 1, &t, out + 4, strictConversion), conversionOK);
    ASSERT_EQ(t - out, 1);
    EXPECT_EQ(out[0], 0x41);
}

TEST(ConvertUTF16Source, TargetTooSmallLeavesTheSourceOnTheCharacter) {
    const std::u16string in = u"A\xD83D\xDE00";
    const UTF16* s = in.data();
    UTF32 out[1];
    UTF32* t = out;
    // The only slot is taken by the A. The pair D83D DE00 has been looked at but cannot be stored,
    // so the source must end at unit 1, on the high surrogate; ending at 2 would split the pair
    // for the next call.
    EXPECT_EQ(ConvertUTF16toUTF32(&s, s + in.size(), &t, out + 1, strictConversion), targetExhausted);
    EXPECT_EQ(s, in.data() + 1);
    EXPECT_EQ(out[0], U'A');
}

// ---- UTF-32 sources -------------------------------------------------------------------------

TEST(ConvertUTF32Source, ValuesAboveTheUnicodeRangeToUTF16) {
    // The bad value stands between two good ones, which shows whether the conversion goes on after
    // it.
    const std::u32string in = {U'A', 0x110000, U'B'};
    {
        std::u16string out(4, u'\0');
        const UTF32* s = in.data();
        UTF16* t = &out[0];
        // Strict: the value is skipped, the rest converted, the result says so.
        EXPECT_EQ(ConvertUTF32toUTF16(&s, s + 3, &t, t + 4, strictConversion), sourceIllegal);
        EXPECT_EQ(s, in.data() + 3);
        // Nothing stands in for the skipped value, so A and B end up next to each other.
        EXPECT_EQ(std::u16string(out.data(), t), u"AB");
    }
    {
        std::u16string out(4, u'\0');
        const UTF32* s = in.data();
        UTF16* t = &out[0];
        EXPECT_EQ(ConvertUTF32toUTF16(&s, s + 3, &t, t + 4, lenientConversion), conversionOK);
        // Lenient mode keeps the position visible with U+FFFD and reports no error.
        EXPECT_EQ(std::u16string(out.data(), t), u"A\xFFFD" u"B");
    }
    {
        // A later "target full" replaces the recorded illegal value.
        std::u16string out(2, u'\0');
        // The first value records sourceIllegal and writes nothing, then A and B fill the two
        // units. C finds no room, so the source ends at index 3 and the earlier error is no longer
        // in the result.
        const std::u32string in2 = {0x110000, U'A', U'B', U'C'};
        const UTF32* s = in2.data();
        UTF16* t = &out[0];
        EXPECT_EQ(ConvertUTF32toUTF16(&s, s + 4, &t, t + 2, strictConversion), targetExhausted);
        EXPECT_EQ(s, in2.data() + 3);
    }
    {
        // A NUL ends the conversion with the result reached so far.
        std::u16string out(4, u'x');
        const std::u32string in3 = {0x110000, U'A', 0, U'B'};
        const UTF32* s = in3.data();
        UTF16* t = &out[0];
        EXPECT_EQ(ConvertUTF32toUTF16(&s, s + 4, &t, t + 4, strictConversion), sourceIllegal);
        // As with UTF-8 input, the source goes past the NUL, to index 3, while the target pointer
        // stays on the written NUL. The B is not converted.
        EXPECT_EQ(s, in3.data() + 3);
        EXPECT_EQ(t, out.data() + 1);
        // The string was filled with x, so a zero here can only come from the conversion.
        EXPECT_EQ(out[1], u'\0');
    }
}

TEST(ConvertUTF32Source, SurrogatesAndRoomToUTF16) {
    const std::u32string in = {U'A', 0xDC00};
    std::u16string out(4, u'\0');
    const UTF32* s = in.data();
    UTF16* t = &out[0];
    // A surrogate value ends a strict conversion at once with the source still on it, whereas a
    // value above 10FFFF is skipped and the rest converted.
    EXPECT_EQ(ConvertUTF32toUTF16(&s, s + 2, &t, t + 4, strictConversion), sourceIllegal);
    EXPECT_EQ(s, in.data() + 1);
    s = in.data();
    t = &out[0];
    EXPECT_EQ(ConvertUTF32toUTF16(&s, s + 2, &t, t + 4, lenientConversion), conversionOK);
    EXPECT_EQ(std::u16string(out.data(), t), u"A\xFFFD");

    // U+10000 is the smallest value that needs a pair, D800 DC00. With one unit of room nothing
    // may be written, and both pointers stay where they were.
    const std::u32string pair = {0x10000};
    s = pair.data();
    t = &out[0];
    EXPECT_EQ(ConvertUTF32toUTF16(&s, s + 1, &t, t + 1, strictConversion), targetExhausted);
    EXPECT_EQ(s, pair.data());
    EXPECT_EQ(t, out.data());
}

TEST(ConvertUTF32Source, ToUTF8Lengths) {
    struct Case {
        char32_t value;
        ConversionFlags flags;
        ConversionResult result;
        const char* bytes;
    };
    // The values sit on both sides of each change in length: 7F takes one byte and 80 two, 7FF two
    // and 800 three, FFFF three and 10000 four. This routine does not reject 110000 even in strict
    // mode: its top bits 4 go into F4 and the next six, 10 hex, into 90, giving F4 90 80 80, a
    // sequence the UTF-8 readers refuse.
    const Case cases[] = {
        {0x7F, strictConversion, conversionOK, "7F"},
        {0x80, strictConversion, conversionOK, "C2 80"},
        {0x7FF, strictConversion, conversionOK, "DF BF"},
        {0x800, strictConversion, conversionOK, "E0 A0 80"},
        {0xFFFF, strictConversion, conversionOK, "EF BF BF"},
        {0x10000, strictConversion, conversionOK, "F0 90 80 80"},
        {0x10FFFF, strictConversion, conversionOK, "F4 8F BF BF"},
        {0xD800, strictConversion, sourceIllegal, ""},
        {0xD800, lenientConversion, conversionOK, "ED A0 80"},
        {0x110000, strictConversion, conversionOK, "F4 90 80 80"},  // four bytes up to 1FFFFF
        {0x1FFFFF, lenientConversion, conversionOK, "F7 BF BF BF"},
        {0x200000, strictConversion, conversionOK, "EF BF BD"},     // replaced, three bytes
        {0x7FFFFFFF, lenientConversion, conversionOK, "EF BF BD"},
    };
    for (const Case& c : cases) {
        UTF8 out[8];
        // The single value serves as a source of length one, so s + 1 is its end.
        const UTF32* s = &c.value;
        UTF8* t = out;
        EXPECT_EQ(ConvertUTF32toUTF8(&s, s + 1, &t, out + 8, c.flags), c.result) << std::hex << c.value;
        EXPECT_EQ(Hex(std::string(reinterpret_cast<char*>(out), t - out)), c.bytes) << std::hex << c.value;
    }
    // Room for three bytes only: nothing is written for U+10000.
    const char32_t v = 0x10000;
    // The filler makes a partial write visible. Room must be checked for the whole character
    // before its first byte is stored, since three of the four bytes would fit.
    UTF8 out[3] = {0xEE, 0xEE, 0xEE};
    const UTF32* s = &v;
    UTF8* t = out;
    EXPECT_EQ(ConvertUTF32toUTF8(&s, s + 1, &t, out + 3, strictConversion), targetExhausted);
    EXPECT_EQ(t, out);
    EXPECT_EQ(s, &v);
    EXPECT_EQ(out[0], 0xEE);
}

}  // namespace convert_utf_test
