#include "NumberText.h"

#include "treeutil/SkUtils.h"

#include <charconv>
#include <clocale>
#include <cmath>

namespace TreeOut_800 {

std::string StatisticText(double x, bool useLocale) { return skg_800::Format(x, useLocale, nullptr); }

std::string ValueText(double x, bool useLocale) {
    // Infinities and NaN as the C library prints them, like every other number text here.
    if (!std::isfinite(x)) return skg_800::Format(x, false, nullptr);
    char buffer[64];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, x);
    std::string text(buffer, r.ptr);
    if (useLocale) {
        const char* point = std::localeconv()->decimal_point;
        const std::string::size_type dot = text.find('.');
        if (dot != std::string::npos && point != nullptr && point[0] != '\0') text.replace(dot, 1, point);
    }
    return text;
}

} // namespace TreeOut_800
