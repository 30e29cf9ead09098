#include "RuleLiterals.h"

#include <charconv>
#include <clocale>
#include <cmath>

#include "treeutil/SkUtils.h"

namespace TreeOut_800 {

std::string QuotedLiteral(const std::string& text, char quote) {
    std::string out(1, quote);
    for (char c : text) {
        out += c;
        if (c == quote) out += c;
    }
    out += quote;
    return out;
}

namespace {

bool IsPlainIdentifier(const std::string& name) {
    if (name.empty()) return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

} // namespace

std::string SqlName(const std::string& name) { return IsPlainIdentifier(name) ? name : QuotedLiteral(name, '"'); }

std::string ExactNumber(double x, bool useLocale) {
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
