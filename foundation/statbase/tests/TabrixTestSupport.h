#ifndef STATBASE_TESTS_TABRIXTESTSUPPORT_H
#define STATBASE_TESTS_TABRIXTESTSUPPORT_H

// Helpers shared by the Tabrix builder and chart data tests.

#include "statbase/core/AkDisplay.h"
#include "statbase/xml/ExportFormat.h"
#include "statbase/xml/XMLElement.h"

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace tabrixtest {

// The element's text without line feeds; the element is deleted.
inline std::string Flat(AkXML_820::XMLElement* e) {
    std::unique_ptr<AkXML_820::XMLElement> owned(e);
    if (!owned) return "<null>";
    AkXML_820::ExportFormat format;
    format.SetFormat(false);
    std::string out;
    owned->ToString(out, format);
    return out;
}

// Splits an array text the way a reader of string arrays does: tokens are separated by
// white space; a token may be wrapped in double quotes (then it may hold white space or be
// empty); inside a token a backslash takes the next character literally.
inline std::vector<std::string> SplitTokens(const std::string& s) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::vector<std::string> tokens;
    std::size_t i = 0;
    const std::size_t n = s.size();
    for (;;) {
        while (i < n && isSpace(s[i])) ++i;
        if (i == n) break;
        std::string token;
        if (s[i] == '"') {
            ++i;
            while (i < n && s[i] != '"') {
                if (s[i] == '\\' && i + 1 < n) ++i;
                token += s[i++];
            }
            ++i;  // the closing quote
        } else {
            while (i < n && !isSpace(s[i])) {
                if (s[i] == '\\' && i + 1 < n) ++i;
                token += s[i++];
            }
        }
        tokens.push_back(token);
    }
    return tokens;
}

// Sends the display stream to a string for the guard's lifetime.
class CaptureDisplay {
public:
    CaptureDisplay() : fpPrevious(AkDisplay_820::GetOutStream()) {
        AkDisplay_820::SetOutStream(fText);
    }
    ~CaptureDisplay() { AkDisplay_820::SetOutStream(*fpPrevious); }
    CaptureDisplay(const CaptureDisplay&) = delete;
    CaptureDisplay& operator=(const CaptureDisplay&) = delete;

    std::string Text() const { return fText.str(); }

private:
    std::ostream* fpPrevious;
    std::ostringstream fText;
};

} // namespace tabrixtest

#endif
