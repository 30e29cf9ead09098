#ifndef TREEMETA_VARIANT_H
#define TREEMETA_VARIANT_H

#include <string>

namespace mdt_800 {

class Variant;

/// The ordering of variants: -1, 0 or 1 as a is less than, equal to or greater than b; 2 for a
/// tag outside 0 to 3. "None" sorts below every number and numbers below every string; two
/// numbers closer than Variant::epsilon are equal; strings compare byte by byte.
int compare(const Variant& a, const Variant& b);

/// The text of a real: "%.17g" in the classic locale, whatever the process locale.
void toDouble(double value, std::string& text);
/// The text of an integer: its decimal digits.
void toLong(long value, std::string& text);

// A tagged field value: a string (type 0), a real (1), an integer (2, kept as a double) or none
// (3, holding the system-missing value), which is how the metadata spells a missing value.
// The text of a number is made on first use and kept.
class Variant {
public:
    enum Type { kString = 0, kReal = 1, kInteger = 2, kNone = 3 };

    // The absolute tolerance of numeric comparisons (the double's machine epsilon).
    static constexpr double epsilon = 2.220446049250313e-16;

    /// None: the system-missing value and the empty text.
    Variant();
    /// A string; a null pointer makes the empty string.
    Variant(const char* text);
    Variant(const std::string& text);
    Variant(double value);
    Variant(long value);
    Variant(const Variant&) = default;
    Variant& operator=(const Variant&) = default;
    Variant(Variant&&) = default;
    Variant& operator=(Variant&&) = default;
    virtual ~Variant() = default;

    int GetType() const { return fType; }

    /// The number for types 1 to 3 (none gives the system-missing value); for a string, its
    /// leading number read in the classic locale (0 when there is none).
    operator double() const;
    /// The number truncated toward zero and saturated to the range (NaN gives the minimum);
    /// for a string, its leading integer, saturated.
    operator int() const;
    operator long() const;
    /// The text: a string's own, a number's text form, empty for none.
    operator const char*() const;
    operator const std::string&() const;

    bool operator<(const Variant& other) const { return compare(*this, other) == -1; }
    bool operator==(const Variant& other) const { return compare(*this, other) == 0; }
    bool operator>(const Variant& other) const { return compare(*this, other) == 1; }

    /// True only for a real equal to minus (plus) infinity; an integer is never infinite.
    bool IsMinusInfinity() const;
    bool IsPlusInfinity() const;

private:
    friend int compare(const Variant& a, const Variant& b);

    const std::string& Text() const;

    mutable std::string fText;  // a string's value; a number's text once asked for
    double fNumber;
    int fType;
};

} // namespace mdt_800

#endif
