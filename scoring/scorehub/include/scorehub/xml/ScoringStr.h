#ifndef SCOREHUB_SCORINGSTR_H
#define SCOREHUB_SCORINGSTR_H

#include "pmmlcore/VelmoraString.h"

#include <string>

namespace AkScoring_820 {

/// The owning UTF-16 string of the SAX handlers and the ensemble parser: the scoring core's
/// string (no text is a null buffer; equals, replaceSubstring, toUTF8, assignUTF8 in 1000-unit
/// steps, convertToInteger) with the narrow-text forms and the answers the scoring side relies
/// on. Narrow texts are converted with the XML library's default conversion (the local code
/// page), so the library must be started.
class ScoringStr : public AkVelmoraScore_820::VelmoraString {
public:
    /// No text.
    ScoringStr() = default;
    /// A copy of the text; a null source gives no text.
    ScoringStr(const XMLCh* text) : VelmoraString(text) {}
    /// The converted text; a null source gives no text.
    ScoringStr(const char* text) : VelmoraString(text) {}
    ScoringStr(const std::string& text) : VelmoraString(text.c_str()) {}
    ScoringStr(const ScoringStr& other) = default;
    ScoringStr& operator=(const ScoringStr& other) = default;
    ScoringStr& operator=(const XMLCh* text) {
        assign(text);
        return *this;
    }
    ScoringStr& operator=(const char* text) {
        assign(text);
        return *this;
    }

    using VelmoraString::append;
    using VelmoraString::assign;
    void append(const std::string& text) { VelmoraString::append(text.c_str()); }
    void assign(const std::string& text) { VelmoraString::assign(text.c_str()); }

    /// False when `text` is null or the string has no text; otherwise whether `text` occurs in
    /// it (an empty `text` occurs in every text, also an empty one).
    bool ContainsString(const XMLCh* text) const;
    /// Removes the last `n` code units (all of them when `n` is at least the length); answers
    /// the buffer, null when there is no text.
    const XMLCh* truncateString(unsigned n);
    /// Clears the string, then decodes a non-empty UTF-8 text in steps of at most 1000 units;
    /// an empty text leaves no text.
    void assignUTF8(const std::string& utf8);
};

} // namespace AkScoring_820

#endif
