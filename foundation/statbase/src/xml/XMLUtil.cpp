#include "statbase/xml/XMLUtil.h"

#include <cstring>

namespace AkXML_820 {

namespace {

// Characters XML 1.0 does not allow: C0 controls other than tab, line feed, carriage return.
bool IsForbiddenControl(unsigned char c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// One character of a text: its length in bytes and whether it may be written as it is.
struct CharAt {
    std::size_t fLength;
    bool fAllowed;
};

// The character starting at i. A well-formed UTF-8 sequence is one character, allowed unless
// it is U+FFFE or U+FFFF; a forbidden control byte is one character, not allowed. Anything
// else is ill-formed UTF-8 (a stray continuation byte, C0, C1, F5 to FF, an overlong form, a
// surrogate, a code point above U+10FFFF or a truncated sequence): its maximal subpart (the
// longest start of a well-formed sequence there, at least one byte) is one character, not
// allowed, so that each becomes one U+FFFD.
CharAt CharacterAt(const std::string& s, std::size_t i) {
    const auto byte = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return {1, !IsForbiddenControl(c)};
    std::size_t length = 0;
    unsigned char lo = 0x80;  // allowed range of the second byte
    unsigned char hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) lo = 0xA0;  // below: overlong
        if (c == 0xED) hi = 0x9F;  // above: surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) lo = 0x90;  // below: overlong
        if (c == 0xF4) hi = 0x8F;  // above: beyond U+10FFFF
    } else {
        return {1, false};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= s.size()) return {k, false};
        const unsigned char next = byte(i + k);
        const unsigned char low = k == 1 ? lo : 0x80;
        const unsigned char high = k == 1 ? hi : 0xBF;
        if (next < low || next > high) return {k, false};
    }
    const bool nonCharacter = c == 0xEF && byte(i + 1) == 0xBF && byte(i + 2) >= 0xBE;
    return {length, !nonCharacter};
}

// True when Escape would change the text.
bool AttributeNeedsEscape(const std::string& s) {
    if (s.empty()) return false;
    if (s.front() == ' ' || s.back() == ' ') return true;
    for (std::size_t i = 0; i < s.size();) {
        const CharAt ch = CharacterAt(s, i);
        if (!ch.fAllowed) return true;
        if (ch.fLength == 1) {
            switch (s[i]) {
            case '&': case '<': case '>': case '"': case '\t': case '\n': case '\r':
                return true;
            case ' ':
                if (i + 1 < s.size() && s[i + 1] == ' ') return true;
                break;
            default:
                break;
            }
        }
        i += ch.fLength;
    }
    return false;
}

std::string ReplaceForbidden(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const CharAt ch = CharacterAt(s, i);
        if (ch.fAllowed) {
            out.append(s, i, ch.fLength);
        } else {
            out += XMLUtil::kReplacementCharacter;
        }
        i += ch.fLength;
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
        const CharAt ch = CharacterAt(text, i);
        if (!ch.fAllowed || ch.fLength > 1) {
            if (ch.fAllowed) {
                out.append(text, i, ch.fLength);
            } else {
                out += kReplacementCharacter;
            }
            i += ch.fLength;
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
