/*
 * Reads and writes numbers the same way whatever locale the process has set. ReadLeading
 * classifies what it found and ValueRead turns that class into the number a field holds, so the
 * two are meant to be used in sequence. The other functions are thin conversions for callers that
 * need no such class.
 */
#include "ScoreNumberText.h"

#include "pmmlcore/NumericValue.h"

#include <cerrno>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace AkVelmoraScore_820 {
namespace ScoreNumberText {

namespace {

// The classic C locale, made once and never freed (it lives as long as the library).
locale_t ClassicLocale() {
    static const locale_t gClassic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return gClassic;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

Read ReadLeading(const std::string& text, double& value) {
    // Stays 0 when the result is kNone or comes from a "nan" text.
    value = 0.0;
    const char* start = text.c_str();
    const char* p = start;
    while (IsBlank(*p)) ++p;
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    // Hexadecimal text reads as its leading 0: only decimal numbers are read.
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        // The sign survives: "-0x1F" yields -0.0 as an ordinary number.
        value = (*p == '-') ? -0.0 : 0.0;
        return Read::kNumber;
    }
    char* end = nullptr;
    // strtod sets errno on a range error but doesn't clear it on success, so an old ERANGE would
    // look like an underflow.
    errno = 0;
    const double x = strtod_l(start, &end, ClassicLocale());
    const int err = errno;
    if (end == start) return Read::kNone;
    // Tells "inf" from "1e999": both come back infinite, but only the first begins with a letter.
    const bool spelled = (*digits == 'i' || *digits == 'I' || *digits == 'n' || *digits == 'N');
    if (std::isnan(x)) return Read::kNotANumber;
    if (std::isinf(x)) {
        value = x;
        if (spelled) return x > 0 ? Read::kInfinity : Read::kNotANumber;
        return Read::kOverflow;
    }
    value = x;
    if (err == ERANGE && std::fabs(x) < DBL_MIN) return Read::kUnderflow;
    return Read::kNumber;
}

double ValueRead(Read read, double value) {
    switch (read) {
    case Read::kNumber:
        return value;
    case Read::kInfinity:
        return NumericValue::gInfinity;
    case Read::kOverflow:
        // "1e999" becomes infinity, while "-1e999" becomes system-missing.
        return value > 0 ? NumericValue::gInfinity : NumericValue::gSysmisValue;
    case Read::kNone:
    case Read::kUnderflow:
    case Read::kNotANumber:
        break;
    }
    return NumericValue::gSysmisValue;
}

double StrToD(const char* text, char** end) { return strtod_l(text, end, ClassicLocale()); }

int ReadInt(const char* text) {
    errno = 0;
    const long v = strtol_l(text, nullptr, 10, ClassicLocale());
    // Where long is wider than int, 3000000000 fits v and is cut to INT_MAX here.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

int ReadInt(const std::string& text) { return ReadInt(text.c_str()); }

std::string Format(double x, bool fixed6) {
    // Fixed notation of the largest double needs 309 digits before the point.
    char buffer[400];
    const std::to_chars_result r =
        fixed6 ? std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 6)
               : std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 6);
    // to_chars writes no terminating NUL, so r.ptr marks the end. In general form 1234567 gives
    // "1.23457e+06".
    return std::string(buffer, r.ptr);
}

} // namespace ScoreNumberText
} // namespace AkVelmoraScore_820
