#ifndef STATBASE_AKXMLFORMAT_H
#define STATBASE_AKXMLFORMAT_H

#include <iconv.h>

#include <string>

// Number text and character-set conversion for the documents the system writes.
//
// Documents must not depend on the user's locale: every real number written into a document
// is formatted in the classic "C" locale (decimal point, no grouping) whatever locale the
// process runs in, and text in the locale's multibyte code set is converted to UTF-8 before
// it is written. The functions keep no state; every result is a new string.
namespace AkXML_820 {

// The number with 15 significant digits in the classic locale: exactly the text that C printf
// "%.15g" gives in the "C" locale (0.1 -> "0.1", 1e15 -> "1e+15", -0.0 -> "-0", NaN -> "nan").
// The format argument is not read; callers pass "%.15g".
std::string ReplaceSep(double value, const char* format);

// The number in fixed notation with 16 digits after the point, classic locale
// (the text of C printf "%.16f" in the "C" locale): 0.1 -> "0.1000000000000000".
std::string ReplaceSep(double value);

// With useFormat clear: exactly ReplaceSep(value, "%.15g"), independent of the locale.
// With useFormat set: the number printed by C printf with the given format (null means
// "%.15g") under the process's current C locale, so its decimal separator is the locale's.
// The format must hold exactly one floating-point conversion (f F e E g G a A; flags, a width
// and a precision of at most 111 written as digits, an optional 'l' length) and any literal
// text including "%%". A format that breaks this rule, or whose result would exceed 111
// characters, is refused and treated as a null format: the result is then "%.15g" of the
// number under the current locale.
std::string Format(double value, bool useFormat, const char* format);

// The integer converted to double and printed as Format(double, true, null) does: integers
// below 1e15 in magnitude as plain digits, larger ones in exponent form (1e15 -> "1e+15").
std::string Format(long value);

// ";"
std::string GetListSeparator();

// The decimal-point text of the C library's current locale (localeconv).
std::string GetDecimalCharacter();

// "%.15g"
std::string GetDefaultNumericFormat();

// Text converted to UTF-8. Text that is already valid UTF-8 comes back unchanged. Other text
// is converted from the current locale's code set (LC_CTYPE); every byte sequence that code
// set cannot convert is decoded as one ISO-8859-1 byte, and when no converter can be opened
// the whole text is decoded as ISO-8859-1. No byte of the input is ever dropped.
std::string MbToUTF8(const std::string& text);

// A converter from the named code set to UTF-8 ("UTF-8", else "utf8"), or (iconv_t)-1 when
// neither can be opened. The caller closes a converter it got with iconv_close.
iconv_t iconvOpen(const char* codeset);

} // namespace AkXML_820

#endif
