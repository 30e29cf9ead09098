/*
 * Converts text between UTF-8, UTF-16 and UTF-32, one character at a time, and tests single UTF-8
 * sequences for legality. The converters take the addresses of the caller's source and target
 * pointers, work on local copies and store both back at the end, so the caller learns how far the
 * conversion got and can go on from there. A NUL character ends a conversion early: it is written
 * and the source moves past it, but the target pointer stays on it, so that a following call
 * overwrites it. The byte-order variants share one local routine for each direction.
 */
#include "xmlparse/ConvertUTF.h"

namespace AkXML_820 {

namespace {

const UTF32 kReplacementChar = 0xFFFD;
const UTF32 kMaxBmp = 0xFFFF;
const UTF32 kMaxUtf16 = 0x10FFFF;
const UTF32 kSurHighStart = 0xD800;
const UTF32 kSurHighEnd = 0xDBFF;
const UTF32 kSurLowStart = 0xDC00;
const UTF32 kSurLowEnd = 0xDFFF;
// A surrogate pair carries 20 bits, ten in each half, counted from U+10000.
const int kHalfShift = 10;
const UTF32 kHalfBase = 0x10000;
const UTF32 kHalfMask = 0x3FF;

// Number of trailing bytes by lead byte: 0 for 00..BF, 1 for C0..DF, 2 for E0..EF,
// 3 for F0..F7, 4 for F8..FB, 5 for FC..FF.
const unsigned char kTrailingBytes[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};

// Subtracted after accumulating a sequence of 1 to 6 bytes (six bits per byte), removing the
// lead-byte marks and the continuation-byte tags in one step.
const UTF32 kOffsetsFromUTF8[6] = {0x00000000UL, 0x00003080UL, 0x000E2080UL,
                                   0x03C82080UL, 0xFA082080UL, 0x82082080UL};

// First-byte mark by the number of bytes in the sequence.
const UTF8 kFirstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

// One range test covers both halves, because the low surrogates begin right after the last high
// one.
bool IsSurrogate(UTF32 ch) { return ch >= kSurHighStart && ch <= kSurLowEnd; }

// The legality rule for a sequence of `length` bytes. The bytes are read in order and the
// test stops at the first byte that fails, so a NUL (which is never a valid continuation byte)
// is never read past.
bool IsLegalUTF8(const UTF8* source, int length) {
    // The table can give lengths of 5 and 6, but no sequence longer than four bytes is legal.
    if (length < 1 || length > 4) return false;
    const UTF8 lead = source[0];
    // 80..BF are continuation bytes and cannot lead. C0 and C1 could only encode values below
    // U+0080, which need a single byte.
    if (lead >= 0x80 && lead < 0xC2) return false;
    // Leads from F5 upwards would encode values above U+10FFFF.
    if (lead > 0xF4) return false;
    if (length >= 2) {
        const UTF8 a = source[1];
        // The upper bound is common to all leads; the switch adds the lower bound, which depends
        // on the lead. Surrogates are not excluded here: ED A0 80 passes and decodes to U+D800, so
        // the converters test for them after decoding.
        if (a > 0xBF) return false;
        switch (lead) {
        case 0xE0:
            // A second byte below A0 would give a value under U+0800, which fits in two bytes.
            if (a < 0xA0) return false;
            break;
        case 0xF0:
            // A second byte below 90 would give a value under U+10000, which fits in three bytes.
            if (a < 0x90) return false;
            break;
        case 0xF4:
            // F4 8F BF BF is U+10FFFF, so a second byte above 8F would go beyond the last code
            // point.
            if (a < 0x80 || a > 0x8F) return false;
            break;
        default:
            if (a < 0x80) return false;
            break;
        }
        for (int k = 2; k < length; ++k) {
            if (source[k] < 0x80 || source[k] > 0xBF) return false;
        }
    }
    return true;
}

// Builds the unit from its two bytes, so the result does not depend on the byte order or alignment
// rules of the machine.
UTF16 ReadUnit(const UNALIGNED16* p, bool bigEndian) {
    return bigEndian ? static_cast<UTF16>((p->b[0] << 8) | p->b[1])
                     : static_cast<UTF16>((p->b[1] << 8) | p->b[0]);
}

// The counterpart of ReadUnit; only the low 16 bits of unit are written, so a value above U+FFFF
// must be split into a pair first.
void WriteUnit(UNALIGNED16* p, UTF32 unit, bool bigEndian) {
    const unsigned char hi = static_cast<unsigned char>((unit >> 8) & 0xFF);
    const unsigned char lo = static_cast<unsigned char>(unit & 0xFF);
    if (bigEndian) {
        p->b[0] = hi;
        p->b[1] = lo;
    } else {
        p->b[0] = lo;
        p->b[1] = hi;
    }
}

// Writes ch as a UTF-8 sequence of `bytes` bytes at target (room already checked).
void WriteUTF8(UTF8* target, UTF32 ch, int bytes) {
    const UTF32 byteMask = 0xBF;
    const UTF32 byteMark = 0x80;
    // Fills the sequence from its last byte to its first, taking six bits at a time, and each case
    // falls through to the next. For U+20AC in three bytes: AC is written, then 82, and the
    // remaining 2 joined with the mark E0 gives E2.
    UTF8* p = target + bytes;
    switch (bytes) {
    case 4:
        *--p = static_cast<UTF8>((ch | byteMark) & byteMask);
        ch >>= 6;
        [[fallthrough]];
    case 3:
        *--p = static_cast<UTF8>((ch | byteMark) & byteMask);
        ch >>= 6;
        [[fallthrough]];
    case 2:
        *--p = static_cast<UTF8>((ch | byteMark) & byteMask);
        ch >>= 6;
        [[fallthrough]];
    case 1:
        *--p = static_cast<UTF8>(ch | kFirstByteMark[bytes]);
        break;
    default:
        break;
    }
}

// Accumulates the sequence of extra + 1 bytes at source (already checked legal).
UTF32 DecodeUTF8(const UTF8* source, int extra) {
    // The marks stay in the sum until the end. For E2 82 AC the sum grows from E2 to 3902 to
    // E412C, and taking away E2080 leaves 20AC.
    UTF32 ch = 0;
    for (int k = 0; k < extra; ++k) {
        ch += source[k];
        ch <<= 6;
    }
    ch += source[extra];
    return ch - kOffsetsFromUTF8[extra];
}

// Reads one character of UTF-16 text (a unit, or a surrogate pair made into one value) through
// read(p), which answers the unit at p. On success source is past the character; otherwise it
// is left where it was: an unpaired high surrogate at the end of the text is sourceExhausted,
// an unpaired surrogate elsewhere is sourceIllegal under strictConversion and passed on as it is
// under lenientConversion.
template <class Unit, class Read>
ConversionResult ReadUTF16Char(const Unit*& source, const Unit* sourceEnd, Read read, ConversionFlags flags,
                               UTF32& ch) {
    // The work is done on a copy of the pointer, so that each early return leaves source on the
    // character that failed. The caller must make sure that at least one unit is there.
    const Unit* p = source;
    ch = read(p++);
    if (ch >= kSurHighStart && ch <= kSurHighEnd) {
        // The low half may still arrive with more text, so this is sourceExhausted under both
        // flags.
        if (p >= sourceEnd) return sourceExhausted;
        const UTF32 ch2 = read(p);
        if (ch2 >= kSurLowStart && ch2 <= kSurLowEnd) {
            // For D83D DE00: 3D shifted by ten is F400, plus 200 plus 10000 gives U+1F600.
            ch = ((ch - kSurHighStart) << kHalfShift) + (ch2 - kSurLowStart) + kHalfBase;
            // Only a matching low half is consumed. Under lenientConversion the unit after an
            // unpaired high surrogate is left to be read as the next character.
            ++p;
        } else if (flags == strictConversion) {
            return sourceIllegal;
        }
    } else if (flags == strictConversion && ch >= kSurLowStart && ch <= kSurLowEnd) {
        return sourceIllegal;
    }
    source = p;
    return conversionOK;
}

// Decodes the UTF-8 sequence at source into ch and its length in bytes; the sequence must end
// before sourceEnd (else sourceExhausted) and pass the legality rule (else sourceIllegal).
ConversionResult ReadUTF8Char(const UTF8* source, const UTF8* sourceEnd, UTF32& ch, int& length) {
    const int extra = kTrailingBytes[*source];
    // Checked before the legality rule, which reads all the bytes. With E2 82 at the end, extra is
    // 2 and two bytes remain, so the sequence is incomplete and the answer is sourceExhausted.
    if (extra >= sourceEnd - source) return sourceExhausted;
    if (!IsLegalUTF8(source, extra + 1)) return sourceIllegal;
    ch = DecodeUTF8(source, extra);
    length = extra + 1;
    return conversionOK;
}

// Converts units of the given byte order to UTF-8. A surrogate that lenientConversion lets through
// is written as a three-byte sequence.
ConversionResult LocalUTF16toUTF8(const UNALIGNED16** sourceStart, const UNALIGNED16* sourceEnd,
                                  UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags,
                                  bool bigEndian) {
    ConversionResult result = conversionOK;
    const UNALIGNED16* source = *sourceStart;
    UTF8* target = *targetStart;
    while (source < sourceEnd) {
        // Kept because ReadUTF16Char moves source before the room in the target is known.
        const UNALIGNED16* oldSource = source;
        UTF32 ch = 0;
        result = ReadUTF16Char(
            source, sourceEnd, [bigEndian](const UNALIGNED16* p) { return ReadUnit(p, bigEndian); }, flags, ch);
        if (result != conversionOK) break;
        int bytes;
        if (ch < 0x80) bytes = 1;
        else if (ch < 0x800) bytes = 2;
        else if (ch < 0x10000) bytes = 3;
        else bytes = 4;
        // The character is written whole or not at all; source goes back so that a call with more
        // room converts it again.
        if (targetEnd - target < bytes) {
            source = oldSource;
            result = targetExhausted;
            break;
        }
        WriteUTF8(target, ch, bytes);
        if (ch == 0) break;  // NUL written; the target pointer stays on it
        target += bytes;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

// Converts UTF-8 to units of the given byte order. Here source advances only once a character has
// been written, so every error leaves it at the start of the sequence concerned.
ConversionResult LocalUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd,
                                  UNALIGNED16** targetStart, UNALIGNED16* targetEnd,
                                  ConversionFlags flags, bool bigEndian) {
    ConversionResult result = conversionOK;
    const UTF8* source = *sourceStart;
    UNALIGNED16* target = *targetStart;
    while (source < sourceEnd) {
        UTF32 ch = 0;
        int length = 0;
        result = ReadUTF8Char(source, sourceEnd, ch, length);
        if (result != conversionOK) break;
        // Tested after decoding, so a bad or incomplete sequence is reported even when the target
        // is full.
        if (target >= targetEnd) {
            result = targetExhausted;
            break;
        }
        if (ch <= kMaxBmp) {
            if (IsSurrogate(ch)) {
                if (flags == strictConversion) {
                    result = sourceIllegal;
                    break;
                }
                // Under lenientConversion a surrogate encoded in UTF-8 becomes U+FFFD.
                WriteUnit(target++, kReplacementChar, bigEndian);
            } else {
                WriteUnit(target, ch, bigEndian);
                if (ch == 0) {
                    // The break skips the advance at the foot of the loop, so the NUL is consumed
                    // here.
                    source += length;
                    break;
                }
                ++target;
            }
        } else if (ch > kMaxUtf16) {
            // Cannot pass the legality rule; kept so that no value above U+10FFFF is ever written.
            result = sourceIllegal;
            break;
        } else {
            // Both halves must fit, so a pair is never split between two target buffers.
            if (targetEnd - target < 2) {
                result = targetExhausted;
                break;
            }
            // For U+1F600, v is F600: its upper bits 3D give D83D and its lower ten bits 200 give
            // DE00.
            const UTF32 v = ch - kHalfBase;
            WriteUnit(target++, (v >> kHalfShift) + kSurHighStart, bigEndian);
            WriteUnit(target++, (v & kHalfMask) + kSurLowStart, bigEndian);
        }
        source += length;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

} // namespace

// Answers 1 to 6 from the lead byte alone, without judging legality: a continuation byte gives 1,
// and 5 and 6 belong to leads that the legality rule refuses.
int UTF8SequenceLength(UTF8 lead) { return kTrailingBytes[lead] + 1; }

// Writes plain UTF16 units, with no choice of byte order. Source is advanced as each value is
// read, so the branches that stop on a value they could not convert step it back.
ConversionResult ConvertUTF32toUTF16(const UTF32** sourceStart, const UTF32* sourceEnd,
                                     UTF16** targetStart, UTF16* targetEnd, ConversionFlags flags) {
    ConversionResult result = conversionOK;
    const UTF32* source = *sourceStart;
    UTF16* target = *targetStart;
    while (source < sourceEnd) {
        if (target >= targetEnd) {
            result = targetExhausted;
            break;
        }
        const UTF32 ch = *source++;
        if (ch <= kMaxBmp) {
            if (IsSurrogate(ch)) {
                if (flags == strictConversion) {
                    --source;
                    result = sourceIllegal;
                    break;
                }
                *target++ = static_cast<UTF16>(kReplacementChar);
            } else {
                *target = static_cast<UTF16>(ch);
                if (ch == 0) break;
                ++target;
            }
        } else if (ch > kMaxUtf16) {
            // The status is not reset by the values that follow, so sourceIllegal can come back
            // with the source pointer at sourceEnd; running out of room later replaces it with
            // targetExhausted.
            if (flags == strictConversion) {
                result = sourceIllegal;  // skipped; the conversion goes on
            } else {
                *target++ = static_cast<UTF16>(kReplacementChar);
            }
        } else {
            if (targetEnd - target < 2) {
                // The value has been read but not written, so it is handed back for the next call.
                --source;
                result = targetExhausted;
                break;
            }
            const UTF32 v = ch - kHalfBase;
            *target++ = static_cast<UTF16>((v >> kHalfShift) + kSurHighStart);
            *target++ = static_cast<UTF16>((v & kHalfMask) + kSurLowStart);
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

// Joins each surrogate pair into one value. An unpaired surrogate accepted under lenientConversion
// is stored as it is, not replaced.
ConversionResult ConvertUTF16toUTF32(const UTF16** sourceStart, const UTF16* sourceEnd,
                                     UTF32** targetStart, UTF32* targetEnd, ConversionFlags flags) {
    ConversionResult result = conversionOK;
    const UTF16* source = *sourceStart;
    UTF32* target = *targetStart;
    while (source < sourceEnd) {
        const UTF16* oldSource = source;
        UTF32 ch = 0;
        result = ReadUTF16Char(source, sourceEnd, [](const UTF16* p) { return UTF32{*p}; }, flags, ch);
        if (result != conversionOK) break;
        if (target >= targetEnd) {
            // A pair has moved source by two units, so the saved pointer is restored instead of
            // stepping back by one.
            source = oldSource;
            result = targetExhausted;
            break;
        }
        *target = ch;
        if (ch == 0) break;
        ++target;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

// Reads each unit with its low byte first.
ConversionResult ConvertUTF16toUTF8(const UNALIGNED16** sourceStart, const UNALIGNED16* sourceEnd,
                                    UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags) {
    return LocalUTF16toUTF8(sourceStart, sourceEnd, targetStart, targetEnd, flags, false);
}

// Reads each unit with its high byte first.
ConversionResult ConvertUTF16RevtoUTF8(const UNALIGNED16** sourceStart, const UNALIGNED16* sourceEnd,
                                       UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags) {
    return LocalUTF16toUTF8(sourceStart, sourceEnd, targetStart, targetEnd, flags, true);
}

// Writes each unit with its low byte first.
ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UNALIGNED16** targetStart, UNALIGNED16* targetEnd, ConversionFlags flags) {
    return LocalUTF8toUTF16(sourceStart, sourceEnd, targetStart, targetEnd, flags, false);
}

// Writes each unit with its high byte first.
ConversionResult ConvertUTF8toUTF16Rev(const UTF8** sourceStart, const UTF8* sourceEnd,
                                       UNALIGNED16** targetStart, UNALIGNED16* targetEnd, ConversionFlags flags) {
    return LocalUTF8toUTF16(sourceStart, sourceEnd, targetStart, targetEnd, flags, true);
}

// Under lenientConversion a surrogate is not replaced but written as a three-byte sequence.
ConversionResult ConvertUTF32toUTF8(const UTF32** sourceStart, const UTF32* sourceEnd,
                                    UTF8** targetStart, UTF8* targetEnd, ConversionFlags flags) {
    ConversionResult result = conversionOK;
    const UTF32* source = *sourceStart;
    UTF8* target = *targetStart;
    while (source < sourceEnd) {
        UTF32 ch = *source++;
        if (flags == strictConversion && IsSurrogate(ch)) {
            --source;
            result = sourceIllegal;
            break;
        }
        int bytes;
        if (ch < 0x80) bytes = 1;
        else if (ch < 0x800) bytes = 2;
        else if (ch < 0x10000) bytes = 3;
        else if (ch < 0x200000) bytes = 4;
        else {
            // Values from 200000 hexadecimal upwards do not fit the 21 bits of a four-byte
            // sequence; U+FFFD is written for them under both flags, and the status stays OK.
            bytes = 3;
            ch = kReplacementChar;
        }
        if (targetEnd - target < bytes) {
            --source;
            result = targetExhausted;
            break;
        }
        WriteUTF8(target, ch, bytes);
        if (ch == 0) break;
        target += bytes;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

// Follows the same steps as the conversion to UTF-16, with one target element for each character.
// Surrogates stop it under strictConversion and become U+FFFD otherwise.
ConversionResult ConvertUTF8toUTF32(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UTF32** targetStart, UTF32* targetEnd, ConversionFlags flags) {
    ConversionResult result = conversionOK;
    const UTF8* source = *sourceStart;
    UTF32* target = *targetStart;
    while (source < sourceEnd) {
        UTF32 ch = 0;
        int length = 0;
        result = ReadUTF8Char(source, sourceEnd, ch, length);
        if (result != conversionOK) break;
        if (target >= targetEnd) {
            result = targetExhausted;
            break;
        }
        if (IsSurrogate(ch)) {
            if (flags == strictConversion) {
                result = sourceIllegal;
                break;
            }
            *target++ = kReplacementChar;
        } else if (ch > kMaxUtf16) {
            // Cannot pass the legality rule; kept so that no value above U+10FFFF is ever written.
            result = sourceIllegal;
            break;
        } else {
            *target = ch;
            if (ch == 0) {
                source += length;
                break;
            }
            ++target;
        }
        source += length;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

// Judges only the one sequence that begins at source; bytes after it are not looked at. An empty
// range or a sequence cut off by sourceEnd is not legal.
bool isLegalUTF8Sequence(const UTF8* source, const UTF8* sourceEnd) {
    if (source >= sourceEnd) return false;
    const int length = kTrailingBytes[*source] + 1;
    if (length > sourceEnd - source) return false;
    return IsLegalUTF8(source, length);
}

// Judges the first sequence of a text of the given length, where a negative length means that the
// text ends with a NUL. Zero is an empty text and answers false.
bool isLegalUTF8Substring(const UTF8* source, int length) {
    if (length == 0) return false;
    const int seqLength = kTrailingBytes[*source] + 1;
    if (length >= 0) {
        if (length < seqLength) return false;
    } else {
        // Looks for the terminator before the end of the sequence, stopping at the first NUL so
        // that nothing after it is read.
        for (int k = 1; k < seqLength; ++k) {
            if (source[k] == 0) return false;
        }
    }
    return IsLegalUTF8(source, seqLength);
}

} // namespace AkXML_820
