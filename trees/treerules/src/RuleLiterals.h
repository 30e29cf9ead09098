#ifndef TREERULES_RULELITERALS_H
#define TREERULES_RULELITERALS_H

// Literal texts shared by the condition writers and the statements: quoted strings, SQL names
// and numbers that read back exactly.
#include <string>

namespace TreeOut_800 {

enum RuleDialect { kDialectSql = 0, kDialectCommandSyntax = 1, kDialectGeneric = 2 };

// The text between two quote characters, each quote character inside it doubled, so that the
// literal ends where the text ends.
std::string QuotedLiteral(const std::string& text, char quote);

// A name as SQL reads it: a plain identifier (a letter or "_", then letters, digits and "_") as
// it is, any other name in double quotes with embedded double quotes doubled.
std::string SqlName(const std::string& name);

// The shortest text that reads back to the same double, with the current locale's decimal
// separator when useLocale; infinities and NaN as the C library prints them.
std::string ExactNumber(double x, bool useLocale);

} // namespace TreeOut_800

#endif
