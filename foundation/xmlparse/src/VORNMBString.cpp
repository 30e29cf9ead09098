/*
 * Searches, compares, copies and steps through text by characters rather than bytes, in a UTF-8
 * form (_8), a code-page form (_C) and a generic form (_A) that asks qUTF8mode() and forwards to
 * one of the two. Comparisons in both encodings run through CompareByCharacter, which gets its
 * characters from Next8 or NextC; a negative length there means that the text runs to its NUL. The
 * code-page functions use two decoders: mbrlen, which follows the C locale, gives character
 * lengths, and a strict ICU converter gives code points.
 */
#include "xmlparse/VORNMBString.h"

#include "VORNMBInternal.h"
#include "xmlparse/VORNMBConvert.h"
#include "xmlparse/VORNMBConverter.h"

#include <unicode/uchar.h>
#include <unicode/utf.h>
#include <unicode/utf8.h>

#include <climits>
#include <cstring>
#include <cwchar>
#include <vector>

namespace AkXML_820 {

namespace {

// A negative int length means "up to the NUL" further on. Without the cap, a size_t above INT_MAX
// could turn negative in the cast and change the meaning of the call.
int ClampLength(size_t n) { return n > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n); }

// Plain char may be signed, and 0xC3 would then compare as a negative number; tests such as < 0x80
// need the unsigned value.
unsigned char Byte(const char* p) { return static_cast<unsigned char>(*p); }

// Rejects the negative value ICU's macros give for ill-formed input, surrogates (0xD800 to
// 0xDFFF), values above 0x10FFFF and noncharacters such as 0xFFFE.
bool IsGoodScalar(UChar32 c) {
    return c >= 0 && (c < 0xD800 || (c >= 0xE000 && c <= 0x10FFFF && !U_IS_UNICODE_NONCHAR(c)));
}

// A text has a next character while the index is within its length (any index for a negative
// length) and the byte there is not NUL.
bool HasNext(const char* text, int length, int index) {
    // The length test comes first, so no byte is read at an index that has reached the length.
    return (length < 0 || index < length) && text[index] != '\0';
}

// The code point of the n-byte UTF-8 sequence at p (n of 1 to 4, 4 taken for anything above 3),
// from the payload bits of its bytes alone: no check of the sequence.
UTF32 DecodeUTF8Bits(const UTF8* p, int n) {
    // For example, E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC, and F0 9F 98 80 gives 0x1F000 |
    // 0x600 = 0x1F600.
    switch (n) {
    case 1:
        return p[0];
    case 2:
        return (static_cast<UTF32>(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    case 3:
        return (static_cast<UTF32>(p[0] & 0x0F) << 12) | (static_cast<UTF32>(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    default:
        return (static_cast<UTF32>(p[0] & 0x07) << 18) | (static_cast<UTF32>(p[1] & 0x3F) << 12) |
               (static_cast<UTF32>(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    }
}

// One character of a UTF-8 text: a sequence that passes the legality test is decoded; any other
// byte stands for itself and marks the status 3.
UTF32 Next8(const char* text, int length, int index, int* bytes, int* status) {
    const UTF8* p = reinterpret_cast<const UTF8*>(text + index);
    const int remaining = length < 0 ? -1 : length - index;
    if (isLegalUTF8Substring(p, remaining)) {
        const int n = UTF8SequenceLength(p[0]);
        const UTF32 v = DecodeUTF8Bits(p, n);
        *bytes = n;
        return v;
    }
    // A good character does not clear the status, so one bad byte marks the whole run of calls
    // that share the variable. The byte's value is then compared like a code point: a bad 0xE9
    // equals a well-formed C3 A9, and only the status tells of the difference.
    if (status != nullptr) *status = VORNMB_ILLEGAL;
    *bytes = 1;
    return p[0];
}

// The end of the bytes that may belong to the character at index: at most four bytes ahead,
// never past the length or a NUL.
const char* CharLimit(const char* text, int length, int index) {
    const char* p = text + index;
    const char* limit = p;
    while (limit < p + 4 && (length < 0 || limit - text < length) && *limit != '\0') ++limit;
    return limit;
}

// One character of a code-page text through a strict converter; a byte that does not decode
// stands for itself and marks the status 3.
UChar32 NextC(UConverter* strictConverter, const char* text, int length, int index, int* bytes, int* status) {
    // A null converter takes the same path as a failed decode, so without a strict copy the text
    // is handled byte by byte with status 3.
    UChar32 c = 0;
    const int n = strictConverter != nullptr
                      ? detail::DecodeOne(strictConverter, text + index, CharLimit(text, length, index), &c)
                      : 0;
    if (n > 0) {
        *bytes = n;
        return c;
    }
    if (status != nullptr) *status = VORNMB_ILLEGAL;
    *bytes = 1;
    return Byte(text + index);
}

// Judges by the lead byte alone: a stray continuation byte (0x80 to 0xBF) counts as two bytes and
// 0xF8 or above as four, whereas VORNMBmbclen_8 gives 1 for both.
int CharLength8(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0x80) return 2;
    return 1;
}

// Walks a UTF-8 text by lead bytes, decoding each character without legality checks; stops at
// the terminating NUL, also when it comes inside a truncated sequence. Calls found(position)
// for every character equal to the code point until it returns false.
template <typename Found>
void Walk8(const char* text, UTF32 codePoint, Found found) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        const int n = CharLength8(*p);
        // A NUL among the expected bytes has to end the walk here, because p += n would step over
        // the terminator.
        for (int k = 1; k < n; ++k) {
            if (p[k] == 0) return;
        }
        const UTF32 v = DecodeUTF8Bits(p, n);
        if (v == codePoint && !found(reinterpret_cast<const char*>(p))) return;
        p += n;
    }
}

// Starts from a zeroed state at each call, so no shift state carries over between characters.
// Gives 0 at a NUL, and -1 both for an invalid sequence and for one cut short by the limit, which
// mbrlen reports as -2.
int MbLength(const char* text, size_t limit) {
    std::mbstate_t state;
    std::memset(&state, 0, sizeof state);
    const size_t n = std::mbrlen(text, limit, &state);
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) return -1;
    return static_cast<int>(n);
}

// Compares two texts character by character (code points, folded to lower case unless exact),
// next1 and next2 answering the character at an index and its length in bytes; a text that
// goes on after the other has ended is the greater.
template <class Next1, class Next2>
int CompareByCharacter(bool exact, const char* text1, int length1, const char* text2, int length2, Next1 next1,
                       Next2 next2) {
    int i1 = 0;
    int i2 = 0;
    while (HasNext(text1, length1, i1) && HasNext(text2, length2, i2)) {
        int n1 = 1;
        int n2 = 1;
        UChar32 c1 = next1(i1, &n1);
        UChar32 c2 = next2(i2, &n2);
        // u_tolower maps one code point to one code point, so foldings that change the number of
        // characters do not apply: sharp s does not equal "ss".
        if (!exact) {
            c1 = u_tolower(c1);
            c2 = u_tolower(c2);
        }
        if (c1 < c2) return -1;
        if (c1 > c2) return 1;
        // The indexes move separately because equal characters can differ in byte length: the
        // Kelvin sign (three bytes in UTF-8) folds to k (one byte).
        i1 += n1;
        i2 += n2;
    }
    // At least one text has ended by now, so at most one of these two tests holds.
    if (HasNext(text1, length1, i1)) return 1;
    if (HasNext(text2, length2, i2)) return -1;
    return 0;
}

} // namespace

// ---- UTF-8 ------------------------------------------------------------------------------------

int VORNMBmbclen_8(const char* text) {
    if (text == nullptr) return 0;
    const unsigned char lead = Byte(text);
    // Stays 1 for ASCII, the terminator, a stray continuation byte and 0xF8 or above.
    int n = 1;
    if (lead >= 0xC0 && lead <= 0xDF) n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) n = 3;
    else if (lead >= 0xF0 && lead <= 0xF7) n = 4;
    // A truncated character ends before its NUL: E2 82 00 gives 2, not 3. The bytes passed over
    // are not checked to be continuation bytes.
    for (int k = 1; k < n; ++k) {
        if (text[k] == '\0') return k;
    }
    return n;
}

// Returns 0 when there is nothing to read, -1 for an ill-formed or cut character, else its byte
// count. E2 82 AC gives -1 with a limit of 2 and 3 with a limit of 3.
int VORNMBmblen_8(const char* text, size_t limit) {
    if (text == nullptr || limit == 0 || text[0] == '\0') return 0;
    if (Byte(text) < 0x80) return 1;
    const int32_t length = ClampLength(limit);
    int32_t i = 0;
    UChar32 c;
    U8_NEXT(text, i, length, c);
    return c < 0 ? -1 : static_cast<int>(i);
}

const char* VORNMBstrchr_8(const char* text, UTF32 codePoint) {
    if (text == nullptr) return nullptr;
    // Bytes below 0x80 do not occur inside a multi-byte UTF-8 sequence, so strchr can search for
    // ASCII. Code point 0 also comes this way and yields the terminator, which Walk8 would not
    // report.
    if (codePoint < 0x80) return std::strchr(text, static_cast<int>(codePoint));
    const char* match = nullptr;
    Walk8(text, codePoint, [&match](const char* p) {
        match = p;
        return false;
    });
    return match;
}

const char* VORNMBstrrchr_8(const char* text, UTF32 codePoint) {
    if (text == nullptr) return nullptr;
    if (codePoint < 0x80) return std::strrchr(text, static_cast<int>(codePoint));
    const char* match = nullptr;
    // Going on after a hit leaves the last one in match; VORNMBstrchr_8 stops at the first by
    // returning false.
    Walk8(text, codePoint, [&match](const char* p) {
        match = p;
        return true;
    });
    return match;
}

// Returns -1, 0 or 1. Both callbacks write to one status, so a bad byte in either text yields 3,
// but bytes after the first difference are not looked at. A null text compares as empty whatever
// its length, since HasNext stops at the NUL.
int VORNMBBinaryCompare_8(bool exact, const char* text1, int length1, const char* text2, int length2,
                          int* status) {
    int localStatus = VORNMB_OK;
    int* st = status != nullptr ? status : &localStatus;
    *st = VORNMB_OK;
    if (text1 == nullptr) text1 = "";
    if (text2 == nullptr) text2 = "";
    return CompareByCharacter(
        exact, text1, length1, text2, length2,
        [&](int i, int* n) { return static_cast<UChar32>(Next8(text1, length1, i, n, st)); },
        [&](int i, int* n) { return static_cast<UChar32>(Next8(text2, length2, i, n, st)); });
}

int VORNMBstrnicmp_8(const char* text1, const char* text2, size_t n) {
    int status = VORNMB_OK;
    const int length = ClampLength(n);
    return VORNMBBinaryCompare_8(false, text1, length, text2, length, &status);
}

// Answers yes or no, the reverse of a strcmp test: 1 for equal when case is ignored, 0 for
// different.
int VORNMBqstricmp_8(const char* text1, int length1, const char* text2, int length2, int* status) {
    int st = VORNMB_OK;
    const int r = VORNMBBinaryCompare_8(false, text1, length1, text2, length2, &st);
    if (status != nullptr) *status = st;
    return r == 0 ? 1 : 0;
}

// The result is a byte offset, not a character count: for the bytes 61 C3 A9 62 and the set "b" it
// is 3.
size_t VORNMBstrcspn_8(const char* text, const char* set) {
    if (text == nullptr) return 0;
    const size_t length = std::strlen(text);
    if (set == nullptr) return length;
    // Room for 64 code points and a terminator.
    char32_t setPoints[65];
    int status = VORNMB_OK;
    const int count = VORNMB8and32(1, setPoints, 65, set, -1, &status);
    int i = 0;
    while (text[i] != '\0') {
        int n = 1;
        const UTF32 c = Next8(text, -1, i, &n, nullptr);
        for (int k = 0; k < count; ++k) {
            if (setPoints[k] == c) return static_cast<size_t>(i);
        }
        i += n;
    }
    return length;
}

// Returns the length left once incomplete or ill-formed bytes at the end are dropped; bytes before
// the last good character are not examined. For 61 E2 82 and length 3, bytes are dropped until n
// is 1, where the ASCII byte ends the loop.
int VORNMBCheckFinalChar_8(const char* text, int length) {
    if (text == nullptr) return 0;
    int32_t n = length < 0 ? ClampLength(std::strlen(text)) : length;
    while (n > 0) {
        if (Byte(text + n - 1) < 0x80) break;
        int32_t i = n;
        UChar32 c;
        U8_PREV(text, 0, i, c);
        if (IsGoodScalar(c)) break;
        n = i;
    }
    return static_cast<int>(n);
}

// Returns the number of bytes copied and writes no terminator. With a limit of 3, the bytes 61 62
// C3 A9 give 2, because the last character would be split.
int VORNMBLimitedCopy_8(char* target, const char* source, size_t limit) {
    if (target == nullptr || source == nullptr) return 0;
    const int maxBytes = ClampLength(limit);
    int n = 0;
    while (n < maxBytes && source[n] != '\0') ++n;
    n = VORNMBCheckFinalChar_8(source, n);
    if (n > 0) std::memmove(target, source, static_cast<size_t>(n));
    return n;
}

// A null source clears the whole buffer. As with strncpy, there is no terminator when the copied
// bytes fill the limit.
char* VORNMBstrncpy_8(char* target, const char* source, size_t limit) {
    if (target == nullptr || limit == 0) return target;
    const int n = source != nullptr ? VORNMBLimitedCopy_8(target, source, limit) : 0;
    std::memset(target + n, 0, limit - static_cast<size_t>(n));
    return target;
}

int VORNMBPreviousIndex_8(const char* text, int index) {
    if (text == nullptr || index <= 0) return 0;
    if (Byte(text + index - 1) < 0x80) return index - 1;
    int32_t i = index;
    UChar32 c;
    U8_PREV(text, 0, i, c);
    // Ill-formed bytes, and noncharacters too, are stepped over one byte at a time, so a backward
    // loop still moves.
    if (!IsGoodScalar(c)) return index - 1;
    return static_cast<int>(i);
}

const char* VORNMBAnsiPrev_8(const char* start, const char* position) {
    if (position == nullptr || start == nullptr || position <= start) return position;
    return start + VORNMBPreviousIndex_8(start, static_cast<int>(position - start));
}

// At the terminator this still moves one byte on, so callers have to test for the NUL first.
const char* VORNMBstrinc_8(const char* text) {
    if (text == nullptr) return nullptr;
    return text + VORNMBmbclen_8(text);
}

// ---- Code page ----------------------------------------------------------------------------------

int VORNMBmbclen_C(const char* text) {
    if (text == nullptr) return 0;
    // An empty text has to return here: MbLength gives 0 for it, and the fallback below would read
    // the byte after the terminator.
    if (text[0] == '\0') return 1;
    int n = MbLength(text, 4);
    // When mbrlen finds no character, two bytes are assumed if a second one is there.
    if (n <= 0) n = text[1] != '\0' ? 2 : 1;
    for (int k = 1; k < n; ++k) {
        if (text[k] == '\0') return k;
    }
    return n;
}

// A limit of 0 gives -1 here, while VORNMBmblen_8 returns 0 for it.
int VORNMBmblen_C(const char* text, size_t limit) {
    if (text == nullptr) return 0;
    if (limit == 0) return -1;
    return MbLength(text, limit);
}

// Compares the low eight bits of c, and does so at character starts: the walk keeps a trail byte
// of the same value, such as 0x5C in Shift-JIS, from matching. A byte that does not decode is
// stepped over singly.
const char* VORNMBstrchr_C(const char* text, unsigned int c) {
    if (text == nullptr) return nullptr;
    const unsigned char low = static_cast<unsigned char>(c & 0xFF);
    if (low == 0) return text + std::strlen(text);
    const char* p = text;
    while (*p != '\0') {
        if (Byte(p) == low) return p;
        const int n = MbLength(p, 6);
        p += n > 0 ? n : 1;
    }
    return nullptr;
}

const char* VORNMBstrrchr_C(const char* text, unsigned int c) {
    if (text == nullptr) return nullptr;
    const unsigned char low = static_cast<unsigned char>(c & 0xFF);
    if (low == 0) return text + std::strlen(text);
    const char* match = nullptr;
    const char* p = text;
    while (*p != '\0') {
        if (Byte(p) == low) {
            match = p;
            ++p;
            continue;
        }
        const int n = MbLength(p, 6);
        p += n > 0 ? n : 1;
    }
    return match;
}

// Returns the byte length of the character, 0 when there is nothing to read, and -1 when it does
// not decode or no converter could be had. *codePoint is 0 in the last two cases as well.
int VORNMBU32Get_C(UTF32* codePoint, const char* text, int start, int length) {
    UTF32 dummy = 0;
    UTF32* cp = codePoint != nullptr ? codePoint : &dummy;
    *cp = 0;
    if (text == nullptr || start < 0) return 0;
    if (length >= 0 && start >= length) return 0;
    if (text[start] == '\0') return 0;
    detail::StrictConverterCopy copy(nullptr);
    if (copy.Get() == nullptr) return -1;
    UChar32 c = 0;
    const int n = detail::DecodeOne(copy.Get(), text + start, CharLimit(text, length, start), &c);
    if (n == 0) return -1;
    *cp = static_cast<UTF32>(c);
    return n;
}

// A null converter means the default one, as StrictConverterCopy resolves it. If no copy can be
// made, NextC still lets the comparison run, byte by byte and with status 3.
int VORNMBBinaryCompare_C(bool exact, UConverter* converter, const char* text1, int length1,
                          const char* text2, int length2, int* status) {
    int localStatus = VORNMB_OK;
    int* st = status != nullptr ? status : &localStatus;
    *st = VORNMB_OK;
    if (text1 == nullptr) text1 = "";
    if (text2 == nullptr) text2 = "";
    // One private copy per text, so that the converter state of one text never leaks into the
    // decoding of the other.
    detail::StrictConverterCopy copy1(converter);
    detail::StrictConverterCopy copy2(converter);
    return CompareByCharacter(
        exact, text1, length1, text2, length2,
        [&](int i, int* n) { return NextC(copy1.Get(), text1, length1, i, n, st); },
        [&](int i, int* n) { return NextC(copy2.Get(), text2, length2, i, n, st); });
}

int VORNMBstrnicmp_C(const char* text1, const char* text2, size_t n) {
    int status = VORNMB_OK;
    const int length = ClampLength(n);
    return VORNMBBinaryCompare_C(false, nullptr, text1, length, text2, length, &status);
}

int VORNMBqstricmp_C(const char* text1, int length1, const char* text2, int length2, int* status) {
    int st = VORNMB_OK;
    const int r = VORNMBBinaryCompare_C(false, nullptr, text1, length1, text2, length2, &st);
    if (status != nullptr) *status = st;
    return r == 0 ? 1 : 0;
}

// Set and text are decoded by the same rule, so bytes that do not decode can still match by value.
size_t VORNMBstrcspn_C(const char* text, const char* set) {
    if (text == nullptr) return 0;
    const size_t length = std::strlen(text);
    if (set == nullptr) return length;
    detail::StrictConverterCopy copy(nullptr);
    // The set's characters are decoded once; a set of any length counts.
    std::vector<UChar32> setPoints;
    for (int i = 0; set[i] != '\0';) {
        int n = 1;
        setPoints.push_back(NextC(copy.Get(), set, -1, i, &n, nullptr));
        i += n;
    }
    for (int i = 0; text[i] != '\0';) {
        int n = 1;
        const UChar32 c = NextC(copy.Get(), text, -1, i, &n, nullptr);
        for (UChar32 s : setPoints) {
            if (s == c) return static_cast<size_t>(i);
        }
        i += n;
    }
    return length;
}

// Copies whole characters while they fit, then fills up with zeros. A null source leaves the
// target untouched, unlike in VORNMBstrncpy_8.
char* VORNMBstrncpy_C(char* target, const char* source, size_t limit) {
    if (target == nullptr || source == nullptr || limit == 0) return target;
    size_t pos = 0;
    size_t lastStart = 0;
    bool any = false;
    while (source[pos] != '\0') {
        const size_t n = static_cast<size_t>(VORNMBmbclen_C(source + pos));
        if (n > limit - pos) break;
        lastStart = pos;
        any = true;
        pos += n;
    }
    // VORNMBmbclen_C may have guessed the length of the last character, so that one is checked
    // again on the copied bytes alone and dropped if it does not decode.
    if (any && MbLength(source + lastStart, pos - lastStart) < 0) pos = lastStart;
    if (pos > 0) std::memmove(target, source, pos);
    std::memset(target + pos, 0, limit - pos);
    return target;
}

// Scans from the start of the text, because a byte alone does not show whether it begins a
// character. With a two-byte character at 0, index 1 gives 0 and index 2 gives 2.
int VORNMBFindStart_C(const char* text, int index) {
    if (text == nullptr) return 0;
    const int length = ClampLength(std::strlen(text));
    if (index >= length) return length;
    if (index <= 0) return 0;
    int p = 0;
    while (p < index) {
        if (VORNMBmbclen_C(text + p) > 1) {
            if (p + 1 == index) return p;
            p += 2;
        } else {
            p += 1;
        }
    }
    return index;
}

// The spaces give the byte something to combine with. A byte that mbrlen rejects also counts as a
// lead byte, through the two-byte fallback.
bool VORNMBIsLeadByte_C(unsigned char byte) {
    const char buffer[5] = {static_cast<char>(byte), ' ', ' ', ' ', '\0'};
    return VORNMBmbclen_C(buffer) > 1;
}

// Asks for the start of the character holding the byte just before position, hence the - 1.
const char* VORNMBAnsiPrev_C(const char* start, const char* position) {
    if (position == nullptr || start == nullptr || position <= start) return position;
    return start + VORNMBFindStart_C(start, static_cast<int>(position - start - 1));
}

const char* VORNMBstrinc_C(const char* text) {
    if (text == nullptr) return nullptr;
    return text + VORNMBmbclen_C(text);
}

// ---- Generic form ---------------------------------------------------------------------------

const char* VORNMBstrchr_A(const char* text, UTF32 c) {
    // The mode is asked for at each call, so the text has to be in the encoding of the mode then
    // in force.
    return qUTF8mode() ? VORNMBstrchr_8(text, c) : VORNMBstrchr_C(text, static_cast<unsigned int>(c));
}

const char* VORNMBstrrchr_A(const char* text, UTF32 c) {
    return qUTF8mode() ? VORNMBstrrchr_8(text, c) : VORNMBstrrchr_C(text, static_cast<unsigned int>(c));
}

size_t VORNMBstrcspn_A(const char* text, const char* set) {
    return qUTF8mode() ? VORNMBstrcspn_8(text, set) : VORNMBstrcspn_C(text, set);
}

char* VORNMBstrncpy_A(char* target, const char* source, size_t limit) {
    return qUTF8mode() ? VORNMBstrncpy_8(target, source, limit) : VORNMBstrncpy_C(target, source, limit);
}

int VORNMBstrnicmp_A(const char* text1, const char* text2, size_t n) {
    return qUTF8mode() ? VORNMBstrnicmp_8(text1, text2, n) : VORNMBstrnicmp_C(text1, text2, n);
}

int VORNMBqstricmp_A(const char* text1, int length1, const char* text2, int length2, int* status) {
    return qUTF8mode() ? VORNMBqstricmp_8(text1, length1, text2, length2, status)
                       : VORNMBqstricmp_C(text1, length1, text2, length2, status);
}

const char* VORNMBstrinc_A(const char* text) {
    return qUTF8mode() ? VORNMBstrinc_8(text) : VORNMBstrinc_C(text);
}

const char* VORNMBAnsiPrev_A(const char* start, const char* position) {
    return qUTF8mode() ? VORNMBAnsiPrev_8(start, position) : VORNMBAnsiPrev_C(start, position);
}

} // namespace AkXML_820
