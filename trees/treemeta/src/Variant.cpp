/*
 * Holds one value that is nothing, a number or a text, converts it to the other forms and defines
 * how two values compare. Integers and reals share one double field, with a type tag to tell them
 * apart, so numbers compare across both types. Text becomes a number through its leading
 * characters. A number becomes text on first request and stays cached in the text field.
 */
#include "treemeta/Variant.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include "NumberCast.h"
#include "treecommon/SystemMissing.h"
#include "treeutil/SkUtils.h"

namespace mdt_800 {

namespace {

// The classic "C" locale, made once, for reading numbers out of strings.
locale_t ClassicLocale() {
    // The static is set up once, even with several threads, and kept for the life of the process,
    // so callers must not free it.
    static locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return classic;
}

// The leading number of a text as the C library reads it, with a decimal point whatever the
// process locale; 0 when the text does not start with one.
double LeadingReal(const std::string& text) {
    locale_t classic = ClassicLocale();
    // newlocale answers null on failure; strtod then follows the process locale, where "1.5" may
    // stop at the point and give 1.
    if (classic == static_cast<locale_t>(nullptr)) return std::strtod(text.c_str(), nullptr);
    return strtod_l(text.c_str(), nullptr, classic);
}

// The leading integer of a text, saturated to long.
long LeadingLong(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);  // saturates to LONG_MIN / LONG_MAX
}

} // namespace

void toDouble(double value, std::string& text) { text = skg_800::Format(value, false, "%.17g"); }

void toLong(long value, std::string& text) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld", value);
    text = buffer;
}

Variant::Variant() : fNumber(systemMissingValue()), fType(kNone) {}

Variant::Variant(const char* text) : fText(text != nullptr ? text : ""), fNumber(0.0), fType(kString) {}

Variant::Variant(const std::string& text) : fText(text), fNumber(0.0), fType(kString) {}

Variant::Variant(double value) : fNumber(value), fType(kReal) {}

Variant::Variant(long value) : fNumber(static_cast<double>(value)), fType(kInteger) {}

Variant::operator double() const {
    if (fType == kString) return LeadingReal(fText);
    return fNumber;
}

Variant::operator long() const {
    if (fType == kString) return LeadingLong(fText);
    return detail::TruncateSaturated<long>(fNumber);
}

Variant::operator int() const {
    if (fType == kString) {
        // Where long has 64 bits, "3000000000" fits it and has to be clamped to 2147483647 before
        // the cast.
        const long n = LeadingLong(fText);
        if (n < static_cast<long>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
        if (n > static_cast<long>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
        return static_cast<int>(n);
    }
    return detail::TruncateSaturated<int>(fNumber);
}

// For a number, an empty fText means not rendered yet; an empty string or none falls through and
// answers the empty text. The reference lives only as long as this Variant.
const std::string& Variant::Text() const {
    if (fText.empty()) {
        if (fType == kInteger) {
            toLong(detail::TruncateSaturated<long>(fNumber), fText);
        } else if (fType == kReal) {
            toDouble(fNumber, fText);
        }
    }
    return fText;
}

Variant::operator const char*() const { return Text().c_str(); }

Variant::operator const std::string&() const { return Text(); }

bool Variant::IsMinusInfinity() const {
    return fType == kReal && compare(*this, Variant(-skg_800::GetInfinity())) == 0;
}

bool Variant::IsPlusInfinity() const {
    return fType == kReal && compare(*this, Variant(skg_800::GetInfinity())) == 0;
}

// None sorts before numbers and numbers before text, so 15.0 against "15" gives -1. Numbers within
// epsilon of each other are equal, and 2 marks a type outside this order.
int compare(const Variant& a, const Variant& b) {
    const int ta = a.fType;
    const int tb = b.fType;
    const bool aNumeric = ta == Variant::kReal || ta == Variant::kInteger;
    const bool bNumeric = tb == Variant::kReal || tb == Variant::kInteger;
    if (aNumeric) {
        if (tb == Variant::kNone) return 1;
        if (tb == Variant::kString) return -1;
        if (!bNumeric) return 2;
        const double x = a.fNumber;
        const double y = b.fNumber;
        if (y - Variant::epsilon > x) return -1;
        if (x > y + Variant::epsilon) return 1;
        return 0;
    }
    if (ta == Variant::kString) {
        if (tb != Variant::kString) return 1;
        const int c = a.fText.compare(b.fText);  // byte-wise (char_traits<char> compares as unsigned)
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (ta == Variant::kNone) return tb == Variant::kNone ? 0 : -1;
    return 2;
}

} // namespace mdt_800
