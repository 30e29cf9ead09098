#ifndef XMLPARSE_CONVERTUTF_H
#define XMLPARSE_CONVERTUTF_H

// Conversions between UTF-8, UTF-16 and UTF-32 buffers with legality checks.
//
// Every routine takes (pointer to the source start pointer, source end, pointer to the target
// start pointer, target end, flags) and returns a ConversionResult. On return both start
// pointers have been advanced over what was read and written:
// - a character is written only when it fits whole; otherwise targetExhausted, with the source
//   pointer on the first unit of that character;
// - on sourceExhausted or sourceIllegal the source pointer rests on the first unit of the
//   offending character (except for values above U+10FFFF in strict UTF-32 to UTF-16, which are
//   skipped while the conversion goes on);
// - a character of value 0 is written and ends the conversion at once: the source pointer moves
//   past it, the target pointer stays on the written NUL (so it is not counted).
//
// The UTF-16 side of the UTF-8/UTF-16 routines is a buffer of UNALIGNED16 units, read and written
// one byte at a time, so it needs no alignment: little-endian in the plain forms, big-endian in
// the forms whose names contain Rev. The UTF-32/UTF-16 pair works on native-order units.

#include <cstdint>

namespace AkXML_820 {

typedef unsigned char UTF8;
typedef char16_t UTF16;
typedef char32_t UTF32;

// One UTF-16 unit stored as two bytes, with no alignment requirement.
struct UNALIGNED16 {
    unsigned char b[2];
};
static_assert(sizeof(UNALIGNED16) == 2 && alignof(UNALIGNED16) == 1, "UNALIGNED16 must be two plain bytes");

enum ConversionResult {
    conversionOK = 0,     // the whole source was converted (or a NUL was reached)
    sourceExhausted = 1,  // the source ends inside a character
    targetExhausted = 2,  // the target has no room for the next character
    sourceIllegal = 3     // the source holds an illegal value
};

enum ConversionFlags {
    strictConversion = 0,
    lenientConversion = 1
};

ConversionResult ConvertUTF32toUTF16(const UTF32** sourceStart, const UTF32* sourceEnd,
                                     UTF16** targetStart, UTF16* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF16toUTF32(const UTF16** sourceStart, const UTF16* sourceEnd,
                                     UTF32** targetStart, UTF32* targetEnd, ConversionFlags flags);

ConversionResult ConvertUTF16toUTF8(const UNALIGNED16** sourceStart, const UNALIGNED16* sourceEnd,
                                    UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF16RevtoUTF8(const UNALIGNED16** sourceStart, const UNALIGNED16* sourceEnd,
                                       UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UNALIGNED16** targetStart, UNALIGNED16* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF8toUTF16Rev(const UTF8** sourceStart, const UTF8* sourceEnd,
                                       UNALIGNED16** targetStart, UNALIGNED16* targetEnd, ConversionFlags flags);

ConversionResult ConvertUTF32toUTF8(const UTF32** sourceStart, const UTF32* sourceEnd,
                                    UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UTF32** targetStart, UTF32* targetEnd, ConversionFlags flags);

// True when the UTF-8 sequence at source (its length taken from the lead byte) lies within
// [source, sourceEnd) and is legal.
bool isLegalUTF8Sequence(const UTF8* source, const UTF8* sourceEnd);

// With length >= 0: false when length is smaller than the sequence length of the lead byte,
// else the legality rule. With a negative length the text is NUL-terminated: false when a NUL
// comes before the end of the sequence; no byte after a NUL is read.
bool isLegalUTF8Substring(const UTF8* source, int length);

// Number of bytes of the UTF-8 sequence that starts with the lead byte (1 to 6, the lengths of
// the original UTF-8 definition; only 1 to 4 can be legal).
int UTF8SequenceLength(UTF8 lead);

} // namespace AkXML_820

#endif
