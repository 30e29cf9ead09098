#include "statbase/xml/XMLUtil.h"

#include <cstring>

namespace AkXML_820 {

namespace {

// Characters XML 1.0 does not allow: C0 controls other than tab, line feed, carriage return.
bool IsForbiddenControl(unsigned char c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// Length of a forbidden character starting at i (0 when the character is allowed):
// a forbidden control byte, or the UTF-8 form of the non-characters U+FFFE and U+FFFF.
std::size_t ForbiddenAt(const std::string& s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (IsForbiddenControl(c)) return 1;
    if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF) {
        unsigned char last = static_cast<unsigned char>(s[i + 2]);
        if (last == 0xBE || last == 0xBF) return 3;
    }
    return 0;
}

// True when Escape would change the text.
bool AttributeNeedsEscape(const std::string& s) {
    if (s.empty()) return false;
    if (s.front() == ' ' || s.back() == ' ') return true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        switch (s[i]) {
        case '&': case '<': case '>': case '"': case '\t': case '\n': case '\r':
            return true;
        case ' ':
            if (i + 1 < s.size() && s[i + 1] == ' ') return true;
            break;
        default:
            if (ForbiddenAt(s, i) != 0) return true;
        }
    }
    return false;
}

std::string ReplaceForbidden(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = ForbiddenAt(s, i);
        if (n != 0) {
            out += XMLUtil::kReplacementCharacter;
            i += n;
        } else {
            out += s[i++];
        }
    }
    return out;
}

} // namespace

std::string XMLUtil::Escape(const std::string& text) {
    if (!AttributeNeedsEscape(text)) return text;
    std::string s = ReplaceForbidden(text);
    ReplaceAll(s, AMPERSAND, XML_AMPERSAND);
    ReplaceAll(s, LESS_THAN, XML_LESS_THAN);
    ReplaceAll(s, GREATER_THAN, XML_GREATER_THAN);
    ReplaceAll(s, QUOTE, XML_QUOTE);
    ReplaceAll(s, "\t", XML_CHARREF_TAB);
    ReplaceAll(s, "\n", XML_CHARREF_NL);
    ReplaceAll(s, "\r", XML_CHARREF_CR);
    ReplaceAll(s, "  ", XML_SP_CHARREF_SP);
    if (!s.empty()) {
        if (s.front() == ' ') s.replace(0, 1, XML_CHARREF_SP);
        if (s.back() == ' ') s.replace(s.size() - 1, 1, XML_CHARREF_SP);
    }
    return s;
}

std::string XMLUtil::EscapeText(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        std::size_t forbidden = ForbiddenAt(text, i);
        if (forbidden != 0) {
            out += kReplacementCharacter;
            i += forbidden;
            continue;
        }
        char c = text[i];
        switch (c) {
        case '&':
            out += XML_AMPERSAND;
            break;
        case '<':
            out += XML_LESS_THAN;
            break;
        case '\r':
            out += XML_CHARREF_CR;
            break;
        case '>': {
            bool closesCdataEnd = i == 0 || (i == 1 && text[0] == ']') ||
                                  (i >= 2 && text[i - 1] == ']' && text[i - 2] == ']');
            out += closesCdataEnd ? XML_GREATER_THAN : GREATER_THAN;
            break;
        }
        default:
            out += c;
        }
        ++i;
    }
    return out;
}

void XMLUtil::ReplaceAll(std::string& text, const char* what, const std::string& by) {
    std::size_t len = std::strlen(what);
    if (len == 0) return;
    std::size_t pos = text.find(what, 0, len);
    while (pos != std::string::npos) {
        text.replace(pos, len, by);
        pos = text.find(what, pos + by.size(), len);
    }
}

int XMLUtil::ReplaceString(std::string& text, const char* what, const std::string& by) {
    int position = 0;
    return ReplaceAtPos(text, what, by, position);
}

int XMLUtil::ReplaceAtPos(std::string& text, const char* what, const std::string& by,
                          int& position) {
    if (position < 0 || static_cast<std::size_t>(position) > text.size()) return -1;
    std::size_t len = std::strlen(what);
    std::size_t pos = text.find(what, static_cast<std::size_t>(position), len);
    if (pos == std::string::npos) return -1;
    text.replace(pos, len, by);
    position = static_cast<int>(pos);
    return position;
}

std::string XMLUtil::GetTabs(int n) {
    return n < 1 ? std::string() : std::string(static_cast<std::size_t>(n), '\t');
}

std::string XMLUtil::toString(int value) {
    return std::to_string(value);
}

} // namespace AkXML_820
