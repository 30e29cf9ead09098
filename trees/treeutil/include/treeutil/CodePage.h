#ifndef TREEUTIL_CODEPAGE_H
#define TREEUTIL_CODEPAGE_H

#include <string>

// Conversion between the current locale's character set and UTF-8.
namespace xmlu_800 {

// The foundation's conversion to UTF-8: valid UTF-8 stays as it is; nothing is dropped.
std::string MbToUTF8(std::string text);

// UTF-8 to the locale's code set (LC_CTYPE). A code-set name the converter does not accept is
// retried without a leading "ISO" and the blanks after it, then as "ISO-8859-1". A character
// the code set cannot hold, or a byte that is not UTF-8, is written as "?". Answers true when
// every character was converted.
bool UTF8ToMb(const std::string& in, std::string& out);

} // namespace xmlu_800

#endif
