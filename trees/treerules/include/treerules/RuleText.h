#ifndef TREERULES_RULETEXT_H
#define TREERULES_RULETEXT_H

// The lowest layer of the rule export: the options a caller fills, the vocabulary of keywords
// and punctuation, padding helpers, and the logical and comparison connectors that each
// dialect spells differently.
#include <cstdint>
#include <string>

namespace TreeOut_800 {

// What an export writes. Every field is 0 after construction; the library never changes them.
struct RuleExportOptions {
    // 0 SQL, 1 command syntax, 2 generic IF/THEN text; any other value exports an empty text.
    std::int32_t dialect = 0;
    // Non-zero: a variable is written by its label when it has one.
    std::int32_t useVariableLabels = 0;
    // Non-zero: a value with a label is written as that label, quoted like a string.
    std::int32_t useValueLabels = 0;
    // 0: each split with its surrogates and every missing-value test; non-zero: the primary
    // split only; 2: also the compact display form (value lists, fewer missing-value tests).
    std::int32_t detailLevel = 0;
    // 1: numbers in conditions (and numeric category predictions) in the process's current
    // locale; any other value: with a decimal point.
    std::int32_t localeNumbers = 0;
    // 0: the select form of the dialect; non-zero: the update form.
    std::int32_t updateStatements = 0;

    static const int fnLATEST_VERSION;
};

// The export's vocabulary, indexed from 0.
constexpr int kRulesStrCount = 39;
extern const char* const RulesStr[kRulesStrCount];

// Padding and parenthesising of texts.
class ExportUtil {
public:
    // A padding character by number; each names an entry of RulesStr. kParentheses stands for
    // the pair "(" and ")" in WrapExpression and the padding calls.
    enum CharID {
        kParentheses = 0,
        kBlank = 1,
        kTab = 2,
        kOpenParenthesis = 3,
        kCloseParenthesis = 4,
        kNewline = 5,
        kFullStop = 6,
        kDoubleQuote = 7,
        kComma = 8,
        kApostrophe = 9
    };

    // The character of an id from 1 to 9; empty for any other id.
    static std::string StringFromID(CharID id);
    // count times: text = left + text + right; id 0 wraps in parentheses, another id puts its
    // character on both sides (nothing outside 1 to 9). A count of 0 or less changes nothing.
    static void WrapExpression(std::string& text, CharID id, int count);
    // Prepends (appends) the character of id, "(" (")") for id 0, count times.
    static void LeftPadding(std::string& text, CharID id, int count);
    static void RightPadding(std::string& text, CharID id, int count);
};

// "%d" of the value.
std::string ToString(int value);
// "%f" of the value in the process's current locale.
std::string ToString(double value);

// An operand of a comparison.
class RuleAtom {
public:
    virtual ~RuleAtom() = default;
    // The operand's text in the options' dialect.
    virtual std::string Export(const RuleExportOptions& options) const = 0;
    // A copy of the same kind (caller owns).
    virtual RuleAtom* Clone() const = 0;
};

// The connectors: the word or symbol of the options' dialect with its blanks (two on each side
// of AND, one around every other connector). The comparisons also join two operands.
class RuleConnectorAND {
public:
    static std::string Export(const RuleExportOptions& options);
};

class RuleConnectorOR {
public:
    static std::string Export(const RuleExportOptions& options);
};

class RuleConnectorEQ {
public:
    static std::string Export(const RuleExportOptions& options);
    // left + connector + right.
    static std::string Export(const RuleExportOptions& options, const RuleAtom& left, const RuleAtom& right);
};

class RuleConnectorNE {
public:
    static std::string Export(const RuleExportOptions& options);
    // left + connector + right.
    static std::string Export(const RuleExportOptions& options, const RuleAtom& left, const RuleAtom& right);
};

class RuleConnectorGT {
public:
    static std::string Export(const RuleExportOptions& options);
    // left + connector + right.
    static std::string Export(const RuleExportOptions& options, const RuleAtom& left, const RuleAtom& right);
};

class RuleConnectorGE {
public:
    static std::string Export(const RuleExportOptions& options);
    // left + connector + right.
    static std::string Export(const RuleExportOptions& options, const RuleAtom& left, const RuleAtom& right);
};

class RuleConnectorLT {
public:
    static std::string Export(const RuleExportOptions& options);
    // left + connector + right.
    static std::string Export(const RuleExportOptions& options, const RuleAtom& left, const RuleAtom& right);
};

class RuleConnectorLE {
public:
    static std::string Export(const RuleExportOptions& options);
    // left + connector + right.
    static std::string Export(const RuleExportOptions& options, const RuleAtom& left, const RuleAtom& right);
};

} // namespace TreeOut_800

#endif
