#ifndef PMMLCORE_SCORENUMBERTEXT_H
#define PMMLCORE_SCORENUMBERTEXT_H

#include <string>

namespace AkVelmoraScore_820 {
namespace ScoreNumberText {

// What reading the leading number of a text found. The reading is the C library's in the
// classic locale, whatever the process locale is: leading white space is skipped, the longest
// prefix that forms a decimal number is read and the rest of the text is ignored.
enum class Read {
    kNone,        // no number at the start (also a lone sign and hexadecimal text past its 0)
    kNumber,      // a finite number that neither overflowed nor underflowed
    kInfinity,    // "inf" or "infinity" spelled out, with an optional '+'
    kOverflow,    // a decimal number too large for a double: value is +inf or -inf
    kUnderflow,   // a non-zero decimal number too small for a normal double: value is 0 or subnormal
    kNotANumber,  // "nan", or "-inf" spelled out
};

// Reads the leading number of text (up to its first NUL byte) into value.
Read ReadLeading(const std::string& text, double& value);

// The number a numeric value holds for what was read into value: the number itself, infinity for
// an infinity spelled out or a positive overflow, else the system-missing value.
double ValueRead(Read read, double value);

// The C library's strtod in the classic locale: the number at the start of text, end set past it
// (to text when there is none).
double StrToD(const char* text, char** end);

// The C library's strtol in the classic locale, saturated to the int range; 0 when the text
// does not begin with an optional sign and a decimal digit after optional white space.
int ReadInt(const std::string& text);
int ReadInt(const char* text);

// The number written as a default-formatted stream writes it (general notation, six
// significant digits, '.' as decimal point) or, with fixed6, in fixed-point notation with six
// decimals.
std::string Format(double x, bool fixed6 = false);

} // namespace ScoreNumberText
} // namespace AkVelmoraScore_820

#endif
