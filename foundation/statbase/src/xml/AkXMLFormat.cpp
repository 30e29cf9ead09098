#include "statbase/xml/AkXMLFormat.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <system_error>

namespace AkXML_820 {

namespace {

const char* const kDefaultFormat = "%.15g";

// The printf path writes into a buffer of this size, so a result holds at most 111 characters.
constexpr int kPrintfBuffer = 112;
// Widths and precisions above this can only produce a result that does not fit.
constexpr long kMaxField = kPrintfBuffer - 1;

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

std::string ToCharsText(double value, std::chars_format form, int precision) {
    // "%.16f" of the largest double needs 309 integer digits, the point and 16 decimals.
    char buf[400];
    std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value, form, precision);
    if (r.ec != std::errc()) return std::string();  // cannot happen with this buffer
    return std::string(buf, r.ptr);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of decimal digits; false when its value exceeds kMaxField.
bool ReadField(const char*& p) {
    long value = 0;
    while (IsDigit(*p)) {
        value = value * 10 + (*p - '0');
        if (value > kMaxField) return false;
        ++p;
    }
    return true;
}

// True when the format holds exactly one conversion and that conversion reads one double:
// flags, a digit width, a digit precision, an optional 'l', then one of f F e E g G a A.
// "%%" is literal text. Anything that would read another argument ('*', '$', other
// conversions, "L" for long double) is refused.
bool IsSingleRealFormat(const char* format) {
    int conversions = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr) ++p;
        if (!ReadField(p)) return false;
        if (*p == '.') {
            ++p;
            if (!ReadField(p)) return false;
        }
        if (*p == 'l') ++p;
        if (*p == '\0' || std::strchr("fFeEgGaA", *p) == nullptr) return false;
        ++conversions;
    }
    return conversions == 1;
}

// printf of one double with a format already checked; false when the text does not fit.
bool PrintReal(double value, const char* format, std::string& out) {
    char buf[kPrintfBuffer];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::snprintf(buf, sizeof buf, format, value);
#pragma GCC diagnostic pop
    if (n < 0 || n >= kPrintfBuffer) return false;
    out.assign(buf, static_cast<std::size_t>(n));
    return true;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const std::string& s) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* end = p + s.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int len;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (end - p < len) return false;
        if (p[1] < lo || p[1] > hi) return false;
        for (int i = 2; i < len; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF) return false;
        }
        p += len;
    }
    return true;
}

// The UTF-8 form of one ISO-8859-1 byte (at most two bytes).
std::size_t Latin1ToUtf8(unsigned char c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
}

std::string DecodeLatin1(const char* p, std::size_t n) {
    std::string out;
    out.reserve(n * 2);
    char buf[2];
    for (std::size_t i = 0; i < n; ++i) {
        out.append(buf, Latin1ToUtf8(static_cast<unsigned char>(p[i]), buf));
    }
    return out;
}

// A converter from the current locale's code set to UTF-8. A name beginning with "ISO" is
// retried without those letters and the blanks behind them; ISO-8859-1 is the last resort.
iconv_t OpenLocaleConverter() {
    const char* cs = nl_langinfo(CODESET);
    std::string name = cs != nullptr ? cs : "";  // copy: the C library may reuse its buffer
    iconv_t cd = iconvOpen(name.c_str());
    if (cd != kNoConverter) return cd;
    if (name.compare(0, 3, "ISO") == 0) {
        std::size_t i = 3;
        while (i < name.size() && name[i] == ' ') ++i;
        cd = iconvOpen(name.c_str() + i);
        if (cd != kNoConverter) return cd;
    }
    return iconvOpen("ISO-8859-1");
}

} // namespace

std::string ReplaceSep(double value, const char* /*format*/) {
    // std::to_chars with a precision formats as printf does in the "C" locale.
    return ToCharsText(value, std::chars_format::general, 15);
}

std::string ReplaceSep(double value) {
    return ToCharsText(value, std::chars_format::fixed, 16);
}

std::string Format(double value, bool useFormat, const char* format) {
    if (!useFormat) return ReplaceSep(value, kDefaultFormat);
    std::string out;
    if (format != nullptr && IsSingleRealFormat(format) && PrintReal(value, format, out)) {
        return out;
    }
    // No format, or a refused one: "%.15g" needs at most 24 characters, and a few more for a
    // locale whose decimal point takes several bytes, so this always fits.
    PrintReal(value, kDefaultFormat, out);
    return out;
}

std::string Format(long value) {
    return Format(static_cast<double>(value), true, nullptr);
}

std::string GetListSeparator() { return ";"; }

std::string GetDecimalCharacter() {
    const std::lconv* lc = std::localeconv();
    return (lc != nullptr && lc->decimal_point != nullptr) ? lc->decimal_point : ".";
}

std::string GetDefaultNumericFormat() { return kDefaultFormat; }

iconv_t iconvOpen(const char* codeset) {
    iconv_t cd = iconv_open("UTF-8", codeset);
    if (cd == kNoConverter) cd = iconv_open("utf8", codeset);
    return cd;
}

std::string MbToUTF8(const std::string& text) {
    if (IsValidUtf8(text)) return text;

    iconv_t cd = OpenLocaleConverter();
    if (cd == kNoConverter) return DecodeLatin1(text.data(), text.size());

    // Four bytes per input byte hold any conversion to UTF-8; the buffer grows should a
    // code set ever need more.
    std::string out(text.size() * 4, '\0');
    std::size_t used = 0;
    char* in = const_cast<char*>(text.data());  // iconv does not write its input
    std::size_t inLeft = text.size();

    auto ensure = [&](std::size_t extra) {
        if (out.size() - used < extra) out.resize(out.size() * 2 + extra);
    };

    while (inLeft > 0) {
        char* o = &out[used];
        std::size_t oLeft = out.size() - used;
        std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        used = static_cast<std::size_t>(o - out.data());
        if (r != static_cast<std::size_t>(-1)) break;
        int err = errno;
        if (err == E2BIG) {
            ensure(16);
            continue;
        }
        if (err != EILSEQ && err != EINVAL) {
            // Unexpected converter failure: keep the rest as ISO-8859-1.
            std::string rest = DecodeLatin1(in, inLeft);
            ensure(rest.size());
            out.replace(used, rest.size(), rest);
            used += rest.size();
            break;
        }
        // A sequence the locale's code set cannot convert (invalid, or cut off at the end):
        // take its first byte as ISO-8859-1 and go on behind it from the initial state.
        ensure(2);
        used += Latin1ToUtf8(static_cast<unsigned char>(*in), &out[used]);
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    out.resize(used);
    return out;
}

} // namespace AkXML_820
