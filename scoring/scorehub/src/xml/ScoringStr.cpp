/*
 * Extends VelmoraString while keeping null apart from empty: a null string contains nothing, not
 * even an empty text, and assigning empty UTF-8 clears the string.
 */
#include "scorehub/xml/ScoringStr.h"

#include <string_view>

namespace AkScoring_820 {

bool ScoringStr::ContainsString(const XMLCh* text) const {
    if (text == nullptr || xc_str() == nullptr) return false;
    return std::u16string_view(xc_str()).find(std::u16string_view(text)) != std::u16string_view::npos;
}

const XMLCh* ScoringStr::truncateString(unsigned n) {
    VelmoraString::truncateString(n);
    return xc_str();
}

void ScoringStr::assignUTF8(const std::string& utf8) {
    if (utf8.empty())
        clear();
    else
        VelmoraString::assignUTF8(utf8);
}

} // namespace AkScoring_820
