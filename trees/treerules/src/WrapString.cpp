/*
 * Breaks a long text into lines and keeps quoted literals whole across the breaks. WrapString
 * trims the source, then repeatedly takes a piece whose end FindCut chooses and passes it, with
 * the current quote state, to IsInsideQuotes. The state returned decides whether this line closes
 * a literal and the next one reopens it, so the pieces must be handled in order.
 */
#include "treerules/WrapString.h"

#include <cstring>
#include <vector>

namespace TreeOut_800 {

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool IsBreakable(char c) {
    return c == '\t' || c == ' ' || c == '(' || c == ')' || c == '*' || c == '+' || c == ',' || c == '-' || c == '/';
}

bool IsQuote(char c) { return c == '\'' || c == '"'; }

// The text with its end trimmed as VORNstrtrim does.
std::string Trimmed(const std::string& text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    const int length = VORNstrtrim(buffer.data());
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

bool IsBlank(const std::string& text) {
    for (char c : text)
        if (!IsWhite(c)) return false;
    return true;
}

// Where the piece of the remaining text r (longer than limit) ends: the next piece begins with
// r[cut].
std::size_t FindCut(const char* r, std::size_t limit) {
    // Searches backwards from r[limit], which exists because the text is longer than limit.
    // Stopping at 1 keeps the piece non-empty, so the caller's loop advances.
    for (std::size_t i = limit; i >= 1; --i) {
        const char c = r[i];
        if (!IsBreakable(c)) continue;
        std::size_t j = i - 1;
        while (j > 0 && (r[j] == ' ' || r[j] == '\t')) --j;
        // A cut before i is refused if the text ahead of it, blanks skipped, ends in a period,
        // since the trimmed line could then end in that period.
        if (r[j] != '.') {
            // "&/", "*/", "&*", "**" and "/*" stay together.
            const char before = r[i - 1];
            const bool pair = (c == '/' && (before == '&' || before == '*')) ||
                              (c == '*' && (before == '&' || before == '*' || before == '/'));
            if (!pair) return i;
        }
        if (i == limit) continue;
        const char next = r[i + 1];
        switch (c) {
        case ' ':
        case '\t':
            continue;
        case '/':
            if (next == '*') continue;
            return i + 1;
        case '*':
            if (next == '*' || next == '/') continue;
            return i + 1;
        default:  // ( ) + , -
            return i + 1;
        }
    }
    // Without a usable break the cut backs off any quotes, so that a doubled quote is not split,
    // unless they reach back to the start.
    std::size_t cut = limit;
    while (cut > 0 && IsQuote(r[cut])) --cut;
    return cut == 0 ? limit : cut;
}

} // namespace

int VORNstrtrim(char* text) {
    if (text == nullptr) return 0;
    // The first character is never removed: a lone blank keeps length 1, which is why WrapString
    // tests for blank text separately.
    int k = static_cast<int>(std::strlen(text)) - 1;
    while (k >= 1 && IsWhite(text[k])) text[k--] = '\0';
    return k + 1;
}

char IsInsideQuotes(unsigned int length, char* text, char quote) {
    char open = quote;
    for (unsigned int k = 0; k < length; ++k) {
        const char c = text[k];
        if (!IsQuote(c)) continue;
        if (open == 0) {
            open = c;
        } else if (c == open) {
            if (k + 1 < length && text[k + 1] == open) {
                ++k;  // a doubled quote stands for the character itself
            } else {
                open = 0;
            }
        }
    }
    return open;
}

std::string WrapString(const std::string& text, unsigned long width) {
    const std::string source = Trimmed(text);
    if (IsBlank(source)) return std::string();
    // Below 4 the subtraction would give 0 or wrap round, and with a limit of 0 pos would never
    // advance.
    if (width < 4) return source + "\n";
    const std::size_t limit = width - 3;
    std::string result;
    char open = 0;
    std::size_t pos = 0;
    while (pos < source.size()) {
        std::string line;
        if (open != 0) {
            line = std::string(" ") + open;
        } else if (pos > 0) {
            line = " ";
        }
        const std::size_t remaining = source.size() - pos;
        std::size_t length = remaining;
        if (remaining <= limit) {
            line.append(source, pos, remaining);
        } else {
            length = FindCut(source.data() + pos, limit);
            std::string piece = source.substr(pos, length);
            open = IsInsideQuotes(static_cast<unsigned int>(length), piece.data(), open);
            line += piece;
            if (open != 0) {
                // With width 10, x = 'ab cd ef' becomes x = 'ab'+ and then, indented by one blank,
                // ' cd ef'. The added quote also shields blanks at the end of the piece from
                // trimming.
                line += open;
                line += '+';
            }
        }
        line = Trimmed(line);
        if (!IsBlank(line)) result += line + "\n";
        pos += length;
    }
    return result;
}

} // namespace TreeOut_800
