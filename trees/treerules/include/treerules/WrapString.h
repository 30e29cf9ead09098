#ifndef TREERULES_WRAPSTRING_H
#define TREERULES_WRAPSTRING_H

// Command-syntax line wrapping.
#include <string>

namespace TreeOut_800 {

// The text cut into lines of at most width characters (a piece of at most width - 3 characters,
// a prefix of up to two and a suffix of two): before or after an operator, a parenthesis or a
// blank, never right after a full stop, never inside "**", "/*", "*/", "&*" or "&/". A quoted
// string that is cut is closed at the end of the line, joined with "+" and reopened on the
// next; every line after the first begins with a blank. Every line ends with a newline. A
// width below 4 gives the trimmed text as one line.
std::string WrapString(const std::string& text, unsigned long width);

// The quote character open after the first length characters of text, starting with quote
// open when it is not 0; 0 when no string is open. A doubled quote inside a string keeps it open.
char IsInsideQuotes(unsigned int length, char* text, char quote);

// Removes trailing blanks, tabs and newlines in place, from the last character down to the
// second (the first is never removed). Answers the new length.
int VORNstrtrim(char* text);

} // namespace TreeOut_800

#endif
