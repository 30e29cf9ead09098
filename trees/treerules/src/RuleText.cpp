/*
 * Holds the words and symbols of the exported conditions and pads them with the blanks that
 * separate them from names and values. The comparison connectors go through Comparison, which
 * picks a word or a symbol by dialect and hands it to Padded, and that calls
 * ExportUtil::WrapExpression. Their three-argument forms put the same text between two exported
 * atoms.
 */
#include "treerules/RuleText.h"

#include <cstdio>

namespace TreeOut_800 {

const int RuleExportOptions::fnLATEST_VERSION = 1;

// Entries are addressed by position, from kCharEntries and from the condition writers, so
// inserting or reordering one shifts the texts behind later indices. Entries 13 and 14 are the
// parentheses.
const char* const RulesStr[kRulesStrCount] = {
    "AND", "OR",  ">=",  ">",  "<=", "<",  "=",      "!=",       "IS MISSING", "NOT MISSING",
    "AND", "NOT", "OR",  "(",  ")",  " ",  "\t",     ">=",       "GE",         ">",
    "GT",  "<=",  "LE",  "<",  "LT", "=",  "EQ",     "<>",       "NE",         "~",
    "SYSMIS", " IS NULL", "\n", ".", "\"", ",", "'", "VALUE", "MISSING"};

namespace {

// The RulesStr entry of each padding character 1 to 9.
constexpr int kCharEntries[10] = {-1, 15, 16, 13, 14, 32, 33, 34, 35, 36};

// These numbers are compared with RuleExportOptions::dialect and must stay equal to those of
// RuleDialect in RuleLiterals.h.
enum Dialect { kSql = 0, kCommandSyntax = 1, kGeneric = 2 };

std::string Padded(const char* word, int blanks) {
    std::string text(word);
    ExportUtil::WrapExpression(text, ExportUtil::kBlank, blanks);
    return text;
}

// A comparison: the command syntax's word, else the symbol (NE has a generic symbol of its own).
std::string Comparison(const RuleExportOptions& options, const char* symbol, const char* word) {
    return Padded(options.dialect == kCommandSyntax ? word : symbol, 1);
}

} // namespace

std::string ExportUtil::StringFromID(CharID id) {
    if (id < 1 || id > 9) return std::string();
    return RulesStr[kCharEntries[id]];
}

// With kParentheses the two sides differ; any other id puts the same character on both. The pair
// is added count times, and a count of 0 or less leaves the text alone.
void ExportUtil::WrapExpression(std::string& text, CharID id, int count) {
    const std::string left = id == kParentheses ? RulesStr[13] : StringFromID(id);
    const std::string right = id == kParentheses ? RulesStr[14] : StringFromID(id);
    for (int i = 0; i < count; ++i) text = left + text + right;
}

void ExportUtil::LeftPadding(std::string& text, CharID id, int count) {
    const std::string piece = id == kParentheses ? RulesStr[13] : StringFromID(id);
    if (piece.empty()) return;
    for (int i = 0; i < count; ++i) text.insert(0, piece);
}

void ExportUtil::RightPadding(std::string& text, CharID id, int count) {
    const std::string piece = id == kParentheses ? RulesStr[14] : StringFromID(id);
    if (piece.empty()) return;
    for (int i = 0; i < count; ++i) text += piece;
}

std::string ToString(int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

std::string ToString(double value) {
    // The largest double has 309 digits before the point under %f; with sign, point, six decimals
    // and terminator that makes 318 characters, which fit.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}

// AND gets two blanks on each side where OR gets one; both ignore the dialect.
std::string RuleConnectorAND::Export(const RuleExportOptions&) { return Padded("AND", 2); }
std::string RuleConnectorOR::Export(const RuleExportOptions&) { return Padded("OR", 1); }

std::string RuleConnectorEQ::Export(const RuleExportOptions& o) { return Comparison(o, "=", "EQ"); }
std::string RuleConnectorNE::Export(const RuleExportOptions& o) {
    return Comparison(o, o.dialect == kGeneric ? "!=" : "<>", "NE");
}
std::string RuleConnectorGT::Export(const RuleExportOptions& o) { return Comparison(o, ">", "GT"); }
std::string RuleConnectorGE::Export(const RuleExportOptions& o) { return Comparison(o, ">=", "GE"); }
std::string RuleConnectorLT::Export(const RuleExportOptions& o) { return Comparison(o, "<", "LT"); }
std::string RuleConnectorLE::Export(const RuleExportOptions& o) { return Comparison(o, "<=", "LE"); }

// The inner Export(o) is the one-argument overload, which gives the padded operator alone.
std::string RuleConnectorEQ::Export(const RuleExportOptions& o, const RuleAtom& l, const RuleAtom& r) {
    return l.Export(o) + Export(o) + r.Export(o);
}
std::string RuleConnectorNE::Export(const RuleExportOptions& o, const RuleAtom& l, const RuleAtom& r) {
    return l.Export(o) + Export(o) + r.Export(o);
}
std::string RuleConnectorGT::Export(const RuleExportOptions& o, const RuleAtom& l, const RuleAtom& r) {
    return l.Export(o) + Export(o) + r.Export(o);
}
std::string RuleConnectorGE::Export(const RuleExportOptions& o, const RuleAtom& l, const RuleAtom& r) {
    return l.Export(o) + Export(o) + r.Export(o);
}
std::string RuleConnectorLT::Export(const RuleExportOptions& o, const RuleAtom& l, const RuleAtom& r) {
    return l.Export(o) + Export(o) + r.Export(o);
}
std::string RuleConnectorLE::Export(const RuleExportOptions& o, const RuleAtom& l, const RuleAtom& r) {
    return l.Export(o) + Export(o) + r.Export(o);
}

} // namespace TreeOut_800
