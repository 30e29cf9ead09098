/*
 * Converts text between UTF-8, UTF-16, UTF-32 and ICU code pages, into a caller's buffer, a string
 * object or a new array. The buffer conversions build a Frame, which settles the source length and
 * the room for output, then run ICU or ConvertUTF and leave through Finish, which writes the
 * ending and the status; plain copies write their own ending. The string and array functions size
 * a buffer and call the buffer conversions. The "Generic" functions choose between UTF-8 and a
 * code page by qUTF8mode() at each call, so text written in one mode has to be read in the same
 * mode.
 */
#include "xmlparse/VORNMBConvert.h"

#include "VORNMBInternal.h"
#include "xmlparse/ConvertUTF.h"

#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <climits>
#include <cstring>
#include <new>

namespace AkXML_820 {

namespace {

// A null source is replaced by one of these, so the conversions can add a zero length to a real
// address and hand it to ICU.
const char kEmpty8[1] = {0};
const char16_t kEmpty16[1] = {0};
const char32_t kEmpty32[1] = {0};

template <typename T>
size_t TextLength(const T* s) {
    size_t n = 0;
    while (s[n] != 0) ++n;
    return n;
}

// The shape of one buffer conversion: the source length in units and the capacity available for
// output once a terminator has been reserved.
template <typename S>
struct Frame {
    const S* source;
    int sourceLength;
    int capacity;        // usable for output
    int fullCapacity;    // as given (0 when the target is null)
    bool nulTerminated;
    bool tooLong;        // a NUL-terminated source longer than an int can count
};

// The sign of sourceLength picks the ending: with a target of 10 units, a negative length leaves 9
// for output and keeps the tenth for the terminator, while a given length leaves all 10. A
// NUL-terminated conversion into a target of 0 or 1 units has no room for output.
template <typename S, typename T>
Frame<S> MakeFrame(T* target, int targetCapacity, const S* source, int sourceLength, const S* empty) {
    Frame<S> f;
    f.fullCapacity = (target == nullptr || targetCapacity < 0) ? 0 : targetCapacity;
    f.nulTerminated = sourceLength < 0;
    f.tooLong = false;
    f.source = source != nullptr ? source : empty;
    if (source == nullptr) {
        f.sourceLength = 0;
    } else if (f.nulTerminated) {
        const size_t n = TextLength(source);
        f.tooLong = n > static_cast<size_t>(INT_MAX);
        f.sourceLength = f.tooLong ? INT_MAX : static_cast<int>(n);
    } else {
        f.sourceLength = sourceLength;
    }
    f.capacity = f.nulTerminated ? (f.fullCapacity > 0 ? f.fullCapacity - 1 : 0) : f.fullCapacity;
    return f;
}

// Rules 1 to 3: blanks after a cut, the terminator of a NUL-terminated source, the single blank
// after a shorter output of a source given with a length.
template <typename S, typename T>
int Finish(const Frame<S>& f, T* target, int count, int status, int* statusOut) {
    if (target != nullptr) {
        // With a capacity of 5 and a count of 3, units 3 and 4 become blanks. For a NUL-terminated
        // source the terminator is written afterwards at index 3, over the first blank, so this
        // step has to come first.
        if (status == VORNMB_TRUNCATED) {
            for (int i = count; i < f.capacity; ++i) target[i] = static_cast<T>(0x20);
        }
        if (f.nulTerminated) {
            if (f.fullCapacity > 0) target[count] = 0;
        } else if (count < f.capacity) {
            // Output that fills the target exactly gets no blank, and the returned count includes
            // neither blank nor terminator, so callers must rely on the count.
            target[count] = static_cast<T>(0x20);
        }
    }
    if (statusOut != nullptr) *statusOut = status;
    return count;
}

int MapConversionResult(ConversionResult r) {
    switch (r) {
    case conversionOK:
        return VORNMB_OK;
    case targetExhausted:
        return VORNMB_TRUNCATED;
    default:
        return VORNMB_ILLEGAL;
    }
}

// Converts the whole text in one ICU call and looks for a cut only on overflow. Ill-formed input
// is rejected as a whole: the result is 0 units with VORNMB_ILLEGAL, even when valid text precedes
// the bad bytes.
int Utf8To16(char16_t* target, int targetCapacity, const char* source, int sourceLength, int* status) {
    const Frame<char> f = MakeFrame(target, targetCapacity, source, sourceLength, kEmpty8);
    if (f.tooLong) return Finish(f, target, 0, VORNMB_ILLEGAL, status);
    UChar* dest = f.capacity > 0 ? reinterpret_cast<UChar*>(target) : nullptr;
    UErrorCode err = U_ZERO_ERROR;
    int32_t written = 0;
    u_strFromUTF8(dest, f.capacity, &written, f.source, f.sourceLength, &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
        // The whole source is well-formed (ICU reports ill-formed input first): convert the
        // longest prefix of whole characters that fits.
        int32_t i = 0;
        // Units are added per whole character. With a capacity of 3, the text "ab" and a character
        // above U+FFFF gives 1, 2, then 2 + 2 > 3, so i stays at 2 and no lead surrogate is left
        // alone at the end.
        int units = 0;
        while (i < f.sourceLength) {
            int32_t j = i;
            UChar32 c;
            U8_NEXT(f.source, j, f.sourceLength, c);
            const int n = U16_LENGTH(c);
            if (c < 0 || units + n > f.capacity) break;
            units += n;
            i = j;
        }
        // ICU functions return at once when the error code already holds a failure, so the
        // overflow must be cleared before the second call.
        err = U_ZERO_ERROR;
        written = 0;
        u_strFromUTF8(dest, f.capacity, &written, f.source, i, &err);
        if (U_FAILURE(err)) return Finish(f, target, 0, VORNMB_ILLEGAL, status);
        return Finish(f, target, written, VORNMB_TRUNCATED, status);
    }
    if (U_FAILURE(err)) return Finish(f, target, 0, VORNMB_ILLEGAL, status);
    return Finish(f, target, written, VORNMB_OK, status);
}

int Utf16To8(char* target, int targetCapacity, const char16_t* source, int sourceLength, int* status) {
    const Frame<char16_t> f = MakeFrame(target, targetCapacity, source, sourceLength, kEmpty16);
    if (f.tooLong) return Finish(f, target, 0, VORNMB_ILLEGAL, status);
    char* dest = f.capacity > 0 ? target : nullptr;
    const UChar* src = reinterpret_cast<const UChar*>(f.source);
    UErrorCode err = U_ZERO_ERROR;
    int32_t written = 0;
    u_strToUTF8(dest, f.capacity, &written, src, f.sourceLength, &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
        int32_t i = 0;
        int bytes = 0;
        while (i < f.sourceLength) {
            int32_t j = i;
            UChar32 c;
            U16_NEXT(src, j, f.sourceLength, c);
            const int n = U8_LENGTH(c);
            // U8_LENGTH is 0 for a surrogate code point, which ends the search. With a capacity of
            // 4, a two-byte character followed by a three-byte one stops at 2 bytes, because 2 + 3
            // > 4.
            if (n == 0 || bytes + n > f.capacity) break;
            bytes += n;
            i = j;
        }
        err = U_ZERO_ERROR;
        written = 0;
        u_strToUTF8(dest, f.capacity, &written, src, i, &err);
        if (U_FAILURE(err)) return Finish(f, target, 0, VORNMB_ILLEGAL, status);
        return Finish(f, target, written, VORNMB_TRUNCATED, status);
    }
    if (U_FAILURE(err)) return Finish(f, target, 0, VORNMB_ILLEGAL, status);
    return Finish(f, target, written, VORNMB_OK, status);
}

// Unlike Utf8To16, this keeps what was converted before an error: the count is the distance out
// has moved, so text before an ill-formed sequence stays in the target along with VORNMB_ILLEGAL.
int Utf8To32(char32_t* target, int targetCapacity, const char* source, int sourceLength, int* status) {
    const Frame<char> f = MakeFrame(target, targetCapacity, source, sourceLength, kEmpty8);
    if (f.tooLong) return Finish(f, target, 0, VORNMB_ILLEGAL, status);
    const UTF8* src = reinterpret_cast<const UTF8*>(f.source);
    // A null target has a capacity of 0, so out then points at dummy with an equal limit; nothing
    // is stored there, and the pointer subtraction stays valid.
    char32_t dummy = 0;
    UTF32* out = target != nullptr ? target : &dummy;
    UTF32* outStart = out;
    const ConversionResult r =
        ConvertUTF8toUTF32(&src, src + f.sourceLength, &out, outStart + f.capacity, strictConversion);
    return Finish(f, target, static_cast<int>(out - outStart), MapConversionResult(r), status);
}

int Utf32To8(char* target, int targetCapacity, const char32_t* source, int sourceLength, int* status) {
    const Frame<char32_t> f = MakeFrame(target, targetCapacity, source, sourceLength, kEmpty32);
    if (f.tooLong) return Finish(f, target, 0, VORNMB_ILLEGAL, status);
    const UTF32* src = f.source;
    char dummy = 0;
    UTF8* out = reinterpret_cast<UTF8*>(target != nullptr ? target : &dummy);
    UTF8* outStart = out;
    const ConversionResult r =
        ConvertUTF32toUTF8(&src, src + f.sourceLength, &out, outStart + f.capacity, strictConversion);
    return Finish(f, target, static_cast<int>(out - outStart), MapConversionResult(r), status);
}

// The longest prefix of the code-page text (of textLength bytes) within `limit` bytes that does
// not end inside a character; bytes that do not decode count as one byte each.
int CodePagePrefix(UConverter* converter, const char* text, int textLength, int limit) {
    detail::StrictConverterCopy copy(converter);
    if (copy.Get() == nullptr) return limit;
    const char* end = text + textLength;
    const char* p = text;
    while (p < end) {
        UChar32 c;
        int n = detail::DecodeOne(copy.Get(), p, end, &c);
        if (n == 0) n = 1;
        // With a limit of 3 and two-byte characters, the first leaves 1 byte of room, the second
        // needs 2, and the result is 2.
        if (n > limit - (p - text)) break;
        p += n;
    }
    return static_cast<int>(p - text);
}

// Rule 5: a plain copy, cut at a character boundary (UTF-8 or the converter's code page) when it
// does not fit.
int PlainCopy(bool utf8, UConverter* converter, char* target, int targetCapacity, const char* source,
              int sourceLength, int* status) {
    const Frame<char> f = MakeFrame(target, targetCapacity, source, sourceLength, kEmpty8);
    if (f.tooLong) return Finish(f, target, 0, VORNMB_ILLEGAL, status);
    // Bytes are copied without being decoded, so ill-formed text still ends as VORNMB_OK. This
    // path also writes no blanks, neither after a cut nor after a shorter text, which sets it
    // apart from Finish.
    int count = f.sourceLength;
    int st = VORNMB_OK;
    if (count > f.capacity) {
        st = VORNMB_TRUNCATED;
        count = utf8 ? detail::CompleteUTF8Prefix(f.source, f.capacity)
                     : CodePagePrefix(converter, f.source, f.sourceLength, f.capacity);
    }
    // A count above 0 implies a non-null target, since a null one has a capacity of 0. memmove
    // lets source and target overlap, as when text is moved within one buffer.
    if (count > 0) std::memmove(target, f.source, static_cast<size_t>(count));
    if (target != nullptr && f.nulTerminated && f.fullCapacity > 0) target[count] = 0;
    if (status != nullptr) *status = st;
    return count;
}

} // namespace

// ---- Buffer conversions -------------------------------------------------------------------

int VORNMB8to16(char16_t* target, int targetCapacity, const char* source, int sourceLength, int* status) {
    return Utf8To16(target, targetCapacity, source, sourceLength, status);
}

int VORNMB16to8(char* target, int targetCapacity, const char16_t* source, int sourceLength, int* status) {
    return Utf16To8(target, targetCapacity, source, sourceLength, status);
}

int VORNMB8and16(int direction, void* target, int targetCapacity, const void* source, int sourceLength,
                 int* status) {
    if (direction != 0) {
        return Utf8To16(static_cast<char16_t*>(target), targetCapacity, static_cast<const char*>(source),
                        sourceLength, status);
    }
    return Utf16To8(static_cast<char*>(target), targetCapacity, static_cast<const char16_t*>(source),
                    sourceLength, status);
}

int VORNMB8and32(int direction, void* target, int targetCapacity, const void* source, int sourceLength,
                 int* status) {
    if (direction != 0) {
        return Utf8To32(static_cast<char32_t*>(target), targetCapacity, static_cast<const char*>(source),
                        sourceLength, status);
    }
    return Utf32To8(static_cast<char*>(target), targetCapacity, static_cast<const char32_t*>(source),
                    sourceLength, status);
}

// A converter with the layer's callbacks replaces what it cannot map and goes on, so
// VORNMB_ILLEGAL can come with a full count here. A null converter selects a private clone of the
// default one.
int VORNMBCodePageto16(UConverter* converter, char16_t* target, int targetCapacity, const char* source,
                       int sourceLength, int* status) {
    const Frame<char> f = MakeFrame(target, targetCapacity, source, sourceLength, kEmpty8);
    detail::ConverterRef ref(converter);
    if (f.tooLong || ref.Get() == nullptr) return Finish(f, target, 0, VORNMB_ILLEGAL, status);
    UConverter* cnv = ref.Get();
    // A converter passed in is used in place and may hold state from an earlier text; this makes
    // the conversion start from the initial state.
    ucnv_resetToUnicode(cnv);
    // Declared after ref, so it is destroyed first and puts the old callback contexts back while a
    // clone owned by ref is still open.
    detail::CallbackScope scope(cnv);
    UChar dummy = 0;
    UChar* outStart = target != nullptr ? reinterpret_cast<UChar*>(target) : &dummy;
    UChar* out = outStart;
    const char* src = f.source;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_toUnicode(cnv, &out, outStart + f.capacity, &src, f.source + f.sourceLength, nullptr, true, &err);
    int count = static_cast<int>(out - outStart);
    const int st = detail::StatusFrom(err, scope.Substitutions());
    // After an overflow ICU keeps the output that did not fit inside the converter; the reset
    // drops it so that it does not show up in the next conversion.
    ucnv_resetToUnicode(cnv);
    // The cut can fall between the two halves of a surrogate pair. With room for 3 units and a
    // pair that starts at index 2, only its lead fits; the count goes from 3 to 2, and Finish
    // overwrites the lead.
    if (st == VORNMB_TRUNCATED && count > 0 && U16_IS_LEAD(outStart[count - 1])) --count;
    return Finish(f, target, count, st, status);
}

int VORNMB16toCodePage(UConverter* converter, char* target, int targetCapacity, const char16_t* source,
                       int sourceLength, int* status) {
    const Frame<char16_t> f = MakeFrame(target, targetCapacity, source, sourceLength, kEmpty16);
    detail::ConverterRef ref(converter);
    if (f.tooLong || ref.Get() == nullptr) return Finish(f, target, 0, VORNMB_ILLEGAL, status);
    UConverter* cnv = ref.Get();
    ucnv_resetFromUnicode(cnv);
    int st;
    int count;
    char dummy = 0;
    char* outStart = target != nullptr ? target : &dummy;
    {
        detail::CallbackScope scope(cnv);
        char* out = outStart;
        const UChar* src = reinterpret_cast<const UChar*>(f.source);
        UErrorCode err = U_ZERO_ERROR;
        ucnv_fromUnicode(cnv, &out, outStart + f.capacity, &src, src + f.sourceLength, nullptr, true, &err);
        count = static_cast<int>(out - outStart);
        st = detail::StatusFrom(err, scope.Substitutions());
        ucnv_resetFromUnicode(cnv);
    }
    if (st == VORNMB_TRUNCATED) count = VORNMBValidCount_C(cnv, outStart, count);
    return Finish(f, target, count, st, status);
}

int VORNMBCodePageAnd16(int direction, UConverter* converter, void* target, int targetCapacity,
                        const void* source, int sourceLength, int* status) {
    if (direction != 0) {
        return VORNMBCodePageto16(converter, static_cast<char16_t*>(target), targetCapacity,
                                  static_cast<const char*>(source), sourceLength, status);
    }
    return VORNMB16toCodePage(converter, static_cast<char*>(target), targetCapacity,
                              static_cast<const char16_t*>(source), sourceLength, status);
}

int VORNMBCodePageAnd8(int direction, UConverter* converter, char* target, int targetCapacity,
                       const char* source, int sourceLength, int* status) {
    const Frame<char> f = MakeFrame(target, targetCapacity, source, sourceLength, kEmpty8);
    detail::ConverterRef ref(converter);
    UConverter* utf8 = detail::NewUTF8Converter();
    if (f.tooLong || ref.Get() == nullptr || utf8 == nullptr) {
        if (utf8 != nullptr) ucnv_close(utf8);
        return Finish(f, target, 0, VORNMB_ILLEGAL, status);
    }
    UConverter* cnv = ref.Get();
    // Both sides carry the layer's callbacks, so that ill-formed UTF-8 input is replaced and
    // counted like a character without a mapping.
    UConverter* sourceCnv = direction != 0 ? cnv : utf8;
    UConverter* targetCnv = direction != 0 ? utf8 : cnv;
    int st;
    int count;
    char dummy = 0;
    char* outStart = target != nullptr ? target : &dummy;
    {
        // The inner block matters: both scopes must restore their converters before
        // ucnv_close(utf8) below, otherwise their destructors would use a closed converter.
        detail::CallbackScope sourceScope(sourceCnv);
        detail::CallbackScope targetScope(targetCnv);
        char* out = outStart;
        const char* src = f.source;
        UErrorCode err = U_ZERO_ERROR;
        // The null pivot arguments make ICU use its own intermediate UTF-16 buffer, which is
        // allowed only when the whole source is passed in one call with flush set. The reset
        // argument just before flush starts both converters from their initial state, so no
        // explicit reset comes first.
        ucnv_convertEx(targetCnv, sourceCnv, &out, outStart + f.capacity, &src, f.source + f.sourceLength,
                       nullptr, nullptr, nullptr, nullptr, true, true, &err);
        count = static_cast<int>(out - outStart);
        st = detail::StatusFrom(err, sourceScope.Substitutions() + targetScope.Substitutions());
        ucnv_resetToUnicode(sourceCnv);
        ucnv_resetFromUnicode(targetCnv);
    }
    if (st == VORNMB_TRUNCATED) {
        count = direction != 0 ? detail::CompleteUTF8Prefix(outStart, count)
                               : VORNMBValidCount_C(cnv, outStart, count);
    }
    ucnv_close(utf8);
    return Finish(f, target, count, st, status);
}

int VORNMBCodePageto8(UConverter* converter, char* target, int targetCapacity, const char* source,
                      int sourceLength, int* status) {
    return VORNMBCodePageAnd8(1, converter, target, targetCapacity, source, sourceLength, status);
}

int VORNMB8toCodePage(UConverter* converter, char* target, int targetCapacity, const char* source,
                      int sourceLength, int* status) {
    return VORNMBCodePageAnd8(0, converter, target, targetCapacity, source, sourceLength, status);
}

// The null converter makes VORNMB16toCodePage work with the default converter. The mode is read on
// each call, so a change through SetUTF8mode takes effect at once.
int VORNMB16toGeneric(char* target, int targetCapacity, const char16_t* source, int sourceLength, int* status) {
    if (qUTF8mode()) return VORNMB16to8(target, targetCapacity, source, sourceLength, status);
    return VORNMB16toCodePage(nullptr, target, targetCapacity, source, sourceLength, status);
}

int VORNMBGenericto16(char16_t* target, int targetCapacity, const char* source, int sourceLength, int* status) {
    if (qUTF8mode()) return VORNMB8to16(target, targetCapacity, source, sourceLength, status);
    return VORNMBCodePageto16(nullptr, target, targetCapacity, source, sourceLength, status);
}

int VORNMB8toGeneric(char* target, int targetCapacity, const char* source, int sourceLength, int* status) {
    if (qUTF8mode()) return PlainCopy(true, nullptr, target, targetCapacity, source, sourceLength, status);
    return VORNMB8toCodePage(nullptr, target, targetCapacity, source, sourceLength, status);
}

int VORNMBGenericto8(char* target, int targetCapacity, const char* source, int sourceLength, int* status) {
    if (qUTF8mode()) return PlainCopy(true, nullptr, target, targetCapacity, source, sourceLength, status);
    return VORNMBCodePageto8(nullptr, target, targetCapacity, source, sourceLength, status);
}

// Outside UTF-8 mode the text is taken to be in the converter's code page already; the converter
// then serves only to find a character boundary when the copy is cut.
int VORNMBGenerictoCodePage(UConverter* converter, char* target, int targetCapacity, const char* source,
                            int sourceLength, int* status) {
    if (qUTF8mode()) return VORNMB8toCodePage(converter, target, targetCapacity, source, sourceLength, status);
    return PlainCopy(false, converter, target, targetCapacity, source, sourceLength, status);
}

int VORNMBCodePagetoGeneric(UConverter* converter, char* target, int targetCapacity, const char* source,
                            int sourceLength, int* status) {
    if (qUTF8mode()) return VORNMBCodePageto8(converter, target, targetCapacity, source, sourceLength, status);
    return PlainCopy(false, converter, target, targetCapacity, source, sourceLength, status);
}

// Returns how many leading bytes form whole, decodable characters, stopping at a NUL, at the first
// undecodable byte or at the end. For "ab" followed by only the first byte of a two-byte character
// and a length of 3, the result is 2. A result of 0 can also mean that no converter was available.
int VORNMBValidCount_C(UConverter* converter, const char* text, int length) {
    if (text == nullptr) return 0;
    detail::StrictConverterCopy copy(converter);
    if (copy.Get() == nullptr) return 0;
    const char* end;
    if (length < 0) {
        end = text + std::strlen(text);
    } else {
        end = text;
        while (end < text + length && *end != '\0') ++end;
    }
    const char* p = text;
    while (p < end) {
        UChar32 c;
        const int n = detail::DecodeOne(copy.Get(), p, end, &c);
        if (n == 0) break;
        p += n;
    }
    return static_cast<int>(p - text);
}

// ---- String conversions -------------------------------------------------------------------

namespace {

// Source lengths up to this many units use stack buffers.
const size_t kStackUnits = 1024;

// Takes the caller's stack buffer or a heap block, converts into it, then assigns the result. The
// source length is passed as a non-negative number, so embedded NULs are converted like other
// units and no terminator is written. bufferUnits must cover the largest possible output, or the
// target receives a cut text with VORNMB_TRUNCATED.
template <typename S, typename T, typename Convert>
int ConvertString(const S* source, size_t sourceLength, std::basic_string<T>& target, size_t bufferUnits,
                  void* stackBuffer, size_t stackBytes, Convert convert) {
    if (sourceLength > static_cast<size_t>(INT_MAX) || bufferUnits > static_cast<size_t>(INT_MAX)) {
        target.clear();
        return VORNMB_NO_MEMORY;
    }
    T* buffer = static_cast<T*>(VORNMBTempGet(stackBuffer, stackBytes, sizeof(T), bufferUnits));
    if (buffer == nullptr) {
        target.clear();
        return VORNMB_NO_MEMORY;
    }
    int status = VORNMB_OK;
    const int n = convert(buffer, static_cast<int>(bufferUnits), source, static_cast<int>(sourceLength), &status);
    // Assigned only after the conversion is complete, so source and target may be the same string.
    target.assign(buffer, static_cast<size_t>(n));
    VORNMBTempFree(stackBuffer, buffer);
    return status;
}

// Units needed for n source units when each takes at most `factor` target units, plus the
// blank or terminator; SIZE_MAX when that overflows.
size_t Scaled(size_t n, size_t factor) {
    // Dividing keeps the test itself from overflowing; factor must not be 0. Ten units with a
    // factor of 4 give 41.
    if (n > (SIZE_MAX - 1) / factor) return SIZE_MAX;
    return n * factor + 1;
}

// Bytes that a code-page text of up to n UTF-16 units can take in the converter's code page
// (including state shifts), plus one for the blank or terminator; SIZE_MAX when that overflows.
size_t CodePageBytes(UConverter* converter, size_t n) {
    UConverter* cnv = converter != nullptr ? converter : VORNMBGetDefaultConverter();
    const size_t maxChar = cnv != nullptr ? static_cast<size_t>(ucnv_getMaxCharSize(cnv)) : 4;
    // Keeps n + 10 from wrapping before Scaled makes its own check. The 10 extra characters pay
    // for shift sequences: 5 units with a maximum of 2 bytes give (5 + 10) * 2 + 1 = 31.
    if (n > SIZE_MAX / 2 - 10) return SIZE_MAX;
    return Scaled(n + 10, maxChar > 0 ? maxChar : 1);
}

} // namespace

// One unit per byte is enough: a UTF-8 character of 1 to 3 bytes becomes one unit and one of 4
// bytes becomes two. Texts up to 1024 bytes need at most 1025 units and stay on the stack.
int VORNMBU8ToU16(const std::string& source, std::u16string& target) {
    char16_t stack[kStackUnits + 1];
    return ConvertString(source.data(), source.size(), target, source.size() + 1, stack, sizeof stack,
                         VORNMB8to16);
}

// A single unit needs at most 3 bytes and a surrogate pair 4 for its two units, so a factor of 4
// is ample. 1024 units ask for 4097 bytes, the exact size of the stack array.
int VORNMBU16ToU8(const std::u16string& source, std::string& target) {
    char stack[4 * kStackUnits + 1];
    return ConvertString(source.data(), source.size(), target, Scaled(source.size(), 4), stack, sizeof stack,
                         VORNMB16to8);
}

int VORNMBCodePageToU16(const std::string& source, std::u16string& target, UConverter* converter) {
    char16_t stack[kStackUnits + 1];
    return ConvertString(source.data(), source.size(), target, source.size() + 1, stack, sizeof stack,
                         [converter](char16_t* t, int cap, const char* s, int n, int* st) {
                             return VORNMBCodePageto16(converter, t, cap, s, n, st);
                         });
}

// For a code page of at most 4 bytes per character, 1024 units ask for (1024 + 10) * 4 + 1 = 4137
// bytes, within the 4160 of the stack array; a larger request goes to the heap.
int VORNMBU16ToCodePage(const std::u16string& source, std::string& target, UConverter* converter) {
    char stack[4 * kStackUnits + 64];
    return ConvertString(source.data(), source.size(), target, CodePageBytes(converter, source.size()), stack,
                         sizeof stack, [converter](char* t, int cap, const char16_t* s, int n, int* st) {
                             return VORNMB16toCodePage(converter, t, cap, s, n, st);
                         });
}

int VORNMBCodePageToU8(const std::string& source, std::string& target, UConverter* converter) {
    char stack[3 * kStackUnits + 1];
    return ConvertString(source.data(), source.size(), target, Scaled(source.size(), 3), stack, sizeof stack,
                         [converter](char* t, int cap, const char* s, int n, int* st) {
                             return VORNMBCodePageto8(converter, t, cap, s, n, st);
                         });
}

int VORNMBU8ToCodePage(const std::string& source, std::string& target, UConverter* converter) {
    // A UTF-8 text has at least as many bytes as UTF-16 units.
    char stack[4 * kStackUnits + 64];
    return ConvertString(source.data(), source.size(), target, CodePageBytes(converter, source.size()), stack,
                         sizeof stack, [converter](char* t, int cap, const char* s, int n, int* st) {
                             return VORNMB8toCodePage(converter, t, cap, s, n, st);
                         });
}

int VORNMBGenericToU16(const std::string& source, std::u16string& target, UConverter* converter) {
    return qUTF8mode() ? VORNMBU8ToU16(source, target) : VORNMBCodePageToU16(source, target, converter);
}

int VORNMBU16ToGeneric(const std::u16string& source, std::string& target, UConverter* converter) {
    return qUTF8mode() ? VORNMBU16ToU8(source, target) : VORNMBU16ToCodePage(source, target, converter);
}

int VORNMBGenericToU8(const std::string& source, std::string& target, UConverter* converter) {
    if (qUTF8mode()) {
        target = source;
        return VORNMB_OK;
    }
    return VORNMBCodePageToU8(source, target, converter);
}

int VORNMBU8ToGeneric(const std::string& source, std::string& target, UConverter* converter) {
    if (qUTF8mode()) {
        target = source;
        return VORNMB_OK;
    }
    return VORNMBU8ToCodePage(source, target, converter);
}

// Outside UTF-8 mode the generic encoding is taken to be the converter's code page, so the
// converter is not used and the bytes are copied undecoded.
int VORNMBCodePageToGeneric(const std::string& source, std::string& target, UConverter* converter) {
    if (qUTF8mode()) return VORNMBCodePageToU8(source, target, converter);
    target = source;
    return VORNMB_OK;
}

int VORNMBGenericToCodePage(const std::string& source, std::string& target, UConverter* converter) {
    if (qUTF8mode()) return VORNMBU8ToCodePage(source, target, converter);
    target = source;
    return VORNMB_OK;
}

// ---- Transcoding into new arrays --------------------------------------------------------------

namespace {

// The limit comes from the int capacity of the buffer conversions, and SIZE_MAX marks an overflow
// in the size estimate. A null result covers both cases as well as a failed allocation. The array
// is released with delete[], which falls to whoever calls the transcoding functions.
template <typename T>
T* NewArray(size_t units) {
    if (units == SIZE_MAX || units > static_cast<size_t>(INT_MAX)) return nullptr;
    return new (std::nothrow) T[units];
}

} // namespace

// The length of -1 makes the conversion write the terminator, for which the one extra unit is
// reserved. The status is dropped, so ill-formed UTF-8 yields an empty string rather than null.
char16_t* VORNMBTranscodeU8(const char* utf8) {
    if (utf8 == nullptr) return nullptr;
    const size_t n = std::strlen(utf8);
    char16_t* out = NewArray<char16_t>(n + 1);
    if (out == nullptr) return nullptr;
    VORNMB8to16(out, static_cast<int>(n + 1), utf8, -1, nullptr);
    return out;
}

char* VORNMBTranscodeU8(const char16_t* utf16) {
    if (utf16 == nullptr) return nullptr;
    const size_t units = Scaled(TextLength(utf16), 4);
    char* out = NewArray<char>(units);
    if (out == nullptr) return nullptr;
    VORNMB16to8(out, static_cast<int>(units), utf16, -1, nullptr);
    return out;
}

char16_t* VORNMBTranscodeCodePage(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t n = std::strlen(text);
    char16_t* out = NewArray<char16_t>(n + 1);
    if (out == nullptr) return nullptr;
    VORNMBCodePageto16(nullptr, out, static_cast<int>(n + 1), text, -1, nullptr);
    return out;
}

char* VORNMBTranscodeCodePage(const char16_t* utf16) {
    if (utf16 == nullptr) return nullptr;
    // Sized by the converter's longest character, so that no character is cut.
    const size_t units = CodePageBytes(nullptr, TextLength(utf16));
    char* out = NewArray<char>(units);
    if (out == nullptr) return nullptr;
    // Size estimate and conversion both use the default converter; if there is none, the result is
    // an empty string.
    VORNMB16toCodePage(nullptr, out, static_cast<int>(units), utf16, -1, nullptr);
    return out;
}

char16_t* VORNMBTranscodeGeneric(const char* text) {
    return qUTF8mode() ? VORNMBTranscodeU8(text) : VORNMBTranscodeCodePage(text);
}

char* VORNMBTranscodeGeneric(const char16_t* utf16) {
    return qUTF8mode() ? VORNMBTranscodeU8(utf16) : VORNMBTranscodeCodePage(utf16);
}

} // namespace AkXML_820
