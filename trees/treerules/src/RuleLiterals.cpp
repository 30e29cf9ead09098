/*
 * Builds the quoted strings, names and numbers of the exported statements, with QuotedLiteral also
 * serving SqlName for names that are not plain identifiers.
 */
#include "RuleLiterals.h"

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
    // Plain ASCII ranges, so an accented letter counts as no letter and the name gets quoted.
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

} // namespace

std::string SqlName(const std::string& name) { return IsPlainIdentifier(name) ? name : QuotedLiteral(name, '"'); }

std::string ExactNumber(double x, bool useLocale) { return skg_800::FormatExact(x, useLocale); }

} // namespace TreeOut_800
