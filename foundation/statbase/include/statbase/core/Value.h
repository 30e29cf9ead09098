#ifndef STATBASE_VALUE_H
#define STATBASE_VALUE_H

#include <cstddef>
#include <iosfwd>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace AkCommon_820 {

// A tagged value: null, boolean, 64-bit integer, real, string, array of values or map from names
// to values (names in ascending byte order). Copies are deep. Misuse of a value's kind raises
// AkException: 13 "Value type wrong!" for a typed access to another kind, 13 "This value is not
// an array!" for element access on a non-array, 14 "Out of this array bounds!" for reading past
// the end of an array. A negative element index raises std::out_of_range.
class Value {
public:
    enum ValueType : unsigned short {
        NULL_TYPE = 0,
        BOOL_TYPE = 1,
        INTEGER_TYPE = 2,
        REAL_TYPE = 3,
        STRING_TYPE = 4,
        ARRAY_TYPE = 5,
        MAP_TYPE = 6
    };
    using Array = std::vector<Value>;
    using Map = std::map<std::string, Value>;

    // Prototypes for the kind of a new value.
    static const Value NULL_VALUE;     // null
    static const Value BOOL_VALUE;     // false
    static const Value INTEGER_VALUE;  // 0
    static const Value REAL_VALUE;     // the system-missing value
    static const Value STRING_VALUE;   // empty text
    // The system-missing value (the most negative finite double) and positive infinity.
    static constexpr double SYSMISVALUE = -1.7976931348623157e308;
    static constexpr double AkVALUE_INFINITY = std::numeric_limits<double>::infinity();

    constexpr Value() noexcept : fType(NULL_TYPE), fU(0LL) {}
    constexpr Value(bool v) noexcept : fType(BOOL_TYPE), fU(v) {}
    constexpr Value(int v) noexcept : fType(INTEGER_TYPE), fU(static_cast<long long>(v)) {}
    constexpr Value(long long v) noexcept : fType(INTEGER_TYPE), fU(v) {}
    constexpr Value(double v) noexcept : fType(REAL_TYPE), fU(v) {}
    // A null pointer gives an empty text.
    Value(const char* text);
    Value(const std::string& text);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value() { Clear(); }

    // Deep copy; the value takes the other's kind and content.
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    // The value takes the argument's kind and content, whatever it held before.
    Value& operator=(bool v);
    Value& operator=(int v);
    Value& operator=(long long v);
    // A scalar holds nothing to free: the usual case (a real written over a number) is done in
    // place, without a call.
    Value& operator=(double v) {
        if (fType >= STRING_TYPE) return AssignReal(v);
        fType = REAL_TYPE;
        fU.fD = v;
        return *this;
    }
    Value& operator=(const char* text);
    Value& operator=(const std::string& text);

    // A new heap copy, owned by the caller.
    Value* Clone() const { return new Value(*this); }
    // Frees the content and makes the value null; returns the former type.
    unsigned short Clear() noexcept;
    unsigned short Invalidate() noexcept { return Clear(); }
    // Clears the content but keeps the shape: scalars and strings become null; the elements of an
    // array and the member values of a map are cleared recursively, sizes and keys remain.
    void ClearValue() noexcept;

    // Setters that keep the kind: a null value takes the argument's kind; a boolean, integer or
    // real value keeps its kind and takes the argument converted to it (reals are truncated
    // toward zero and saturated when an integer is held); a string value takes the argument's
    // text form; an array or map value is replaced by the argument.
    void SetValue(bool v);
    void SetValue(int v);
    void SetValue(long long v);
    void SetValue(double v);
    // A string value gets the new text; any other value becomes a string with the text.
    void SetValue(const char* text);
    void SetValue(const std::string& text);

    unsigned short GetType() const { return fType; }
    bool IsNull() const { return fType == NULL_TYPE; }
    bool IsNumericValue() const { return fType == INTEGER_TYPE || fType == REAL_TYPE; }
    // Null, or a real equal to the system-missing value.
    bool IsMissing() const { return fType == NULL_TYPE || (fType == REAL_TYPE && fU.fD == SYSMISVALUE); }
    bool IsSystemMissingValue() const { return IsMissing(); }
    // String: length in bytes; array: element count; map: member count; other kinds: -1.
    int Size() const;

    // Strict typed access: any other kind, null included, raises 13 "Value type wrong!".
    operator bool() const;
    operator long long() const;
    operator double() const;
    operator std::string() const;
    // Promoting typed access: a null value first becomes the requested kind (false, 0, 0.0 or
    // empty text); any other kind raises 13 "Value type wrong!".
    operator bool&();
    operator long long&();
    operator double&();
    operator std::string&();

    // Conversions that never raise.
    bool GetBool() const;
    // Reals are truncated toward zero and saturated to the 64-bit range; NaN gives the minimum.
    long long GetInteger() const;
    double GetReal() const { return fType == REAL_TYPE ? fU.fD : RealOfOtherKind(); }
    std::string GetString() const;
    // The text of a string value, or an empty text for any other kind.
    const std::string& GetStringRef() const;

    // Element i of an array: 13 on a non-array, 14 at or past the end.
    const Value& operator[](int i) const;
    // Element i; a null value becomes an array and a short array grows to i + 1 elements.
    Value& operator[](int i);
    // A null value becomes an array of n nulls; an array is grown or cut to n elements.
    void Resize(int n);

    // The member called name, inserted as null when absent; a value of another kind is first
    // cleared and becomes an empty map.
    Value& operator[](const std::string& name);
    // The same for a C text (a null pointer names the empty key); without it v["a"] would be
    // ambiguous with the built-in subscript through the integer conversion.
    Value& operator[](const char* name) { return (*this)[std::string(name ? name : "")]; }
    bool Contains(const std::string& name) const;
    // The member at position i of a map in ascending key order when its key is name; null when
    // the value is no map, i is outside it or the member there has another key. A writer that
    // found a member's position once reaches it again without a search by name (i steps from
    // the first member and one comparison of the key).
    Value* MemberAt(int i, const std::string& name);
    // Map keys in ascending order; empty for other kinds.
    std::vector<std::string> Names() const;

    // Equality across kinds is false; reals are equal within a relative tolerance of 2.22045e-14
    // (no non-zero real equals zero, a missing real equals only a missing real, an infinity only
    // itself, NaN nothing).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }
    // Values of different kinds are ordered by their GetString() texts.
    bool operator<(const Value& other) const;
    bool operator>(const Value& other) const { return other < *this; }
    bool operator<=(const Value& other) const { return *this < other || *this == other; }
    bool operator>=(const Value& other) const { return *this > other || *this == other; }

    // Writes the display form: scalars through the stream's own formatting, strings unquoted,
    // arrays as {a,b}, maps as [key:value,key:value].
    std::ostream& Display(std::ostream& os) const;

    static double GetSysmisValue() { return SYSMISVALUE; }
    static double GetInfinity() { return AkVALUE_INFINITY; }
    // True when a and b are equal, or both are finite and non-zero and
    // |a - b| <= factor * 2.22045e-16 * max(|a|, |b|). NaN gives false.
    static bool IsZeroDiff(double a, double b, double factor);

private:
    union Payload {
        long long fI;
        bool fB;
        double fD;
        std::string* fpS;
        Array* fpA;
        Map* fpM;
        constexpr explicit Payload(long long v) : fI(v) {}
        constexpr explicit Payload(bool v) : fB(v) {}
        constexpr explicit Payload(double v) : fD(v) {}
        constexpr explicit Payload(std::string* v) : fpS(v) {}
        constexpr explicit Payload(Array* v) : fpA(v) {}
        constexpr explicit Payload(Map* v) : fpM(v) {}
    };

    static Payload CopyPayload(unsigned short type, const Payload& p);
    // The out-of-line parts of operator=(double) and GetReal for the kinds they do not inline.
    Value& AssignReal(double v);
    double RealOfOtherKind() const;
    void Swap(Value& other) noexcept;
    void ReplaceWithText(const char* text, std::size_t length);

    unsigned short fType;
    Payload fU;
};

std::ostream& operator<<(std::ostream& os, const Value& v);

// Number text in the classic form, whatever the process locale is.
// T2Str<double>: general format with six significant digits and a point (0.333333, 1e+20).
// T2Str<bool>: "1" or "0". T2Str<long long>: decimal digits.
template <typename T>
std::string T2Str(T value) = delete;
template <>
std::string T2Str<double>(double value);
template <>
std::string T2Str<bool>(bool value);
template <>
std::string T2Str<long long>(long long value);

// Reads a number from the start of the text (leading blanks skipped, reading stops at the first
// character that does not belong to the number, so 12abc reads as 12) with a point as the
// decimal separator. When nothing can be read, or the number is out of range, the target keeps
// its value. Str2T<bool> reads an integer: 0 gives false, 1 gives true, anything else leaves the
// target unchanged.
template <typename T>
void Str2T(const std::string& text, T& target) = delete;
template <>
void Str2T<double>(const std::string& text, double& target);
template <>
void Str2T<bool>(const std::string& text, bool& target);
template <>
void Str2T<long long>(const std::string& text, long long& target);

double Getsysmis();
double GetLocalInfinity();
bool IsLittleEndian();

} // namespace AkCommon_820

#endif
