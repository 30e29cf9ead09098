#include "pmmlcore/NumericCategoryKey.h"

#include "pmmlcore/ScoreValue.h"

#include <charconv>
#include <cmath>

namespace AkVelmoraScore_820 {

namespace {

// General notation with the given number of significant digits, as a default stream writes it
// with that precision; to_chars does not depend on the process locale.
std::string GeneralText(double x, int digits) {
    char buffer[64];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, digits);
    return std::string(buffer, r.ptr);
}

bool ReadsBackAs(const std::string& text, double x) {
    double back = 0.0;
    const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), back);
    return r.ec == std::errc() && back == x;
}

constexpr int kKeyDigits = 6;        // the digits of the usual number text
constexpr int kRoundTripDigits = 17; // enough for any double to read back exactly

} // namespace

std::string NumericCategoryKey(double x) {
    // -0 and 0 are the same category.
    if (x == 0.0) x = 0.0;
    std::string text = GeneralText(x, kKeyDigits);
    if (!std::isfinite(x)) return text;
    for (int digits = kKeyDigits + 1; !ReadsBackAs(text, x) && digits <= kRoundTripDigits; ++digits) {
        text = GeneralText(x, digits);
    }
    return text;
}

std::string CategoryKey(const ScoreValue& value) {
    return value.GetType() == ScoreValue::NUMERIC ? NumericCategoryKey(value.GetDouble()) : value.GetString();
}

} // namespace AkVelmoraScore_820
