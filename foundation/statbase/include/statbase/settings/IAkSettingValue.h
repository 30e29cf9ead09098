#ifndef STATBASE_IAKSETTINGVALUE_H
#define STATBASE_IAKSETTINGVALUE_H

#include <string>

namespace AkXML_820 {

/// The value of one setting of a settings tree: a number, a text, a vector or a nested settings
/// list. Every kind answers the same conversion questions, compares itself with other values
/// (never equal to, nor ordered against, a value of another kind) and writes a diagnostic dump
/// through the display stream. No operation throws; a question a kind cannot answer gets a
/// fixed value, as listed.
class IAkSettingValue {
public:
    /// GetType codes.
    enum SettingValueType : int {
        NUMERIC_VALUE = 0,
        STRING_VALUE = 1,
        VECTOR_VALUE = 2,
        SETTINGS_LIST_VALUE = 3
    };
    /// GetSubType codes naming the element type of a vector value.
    enum VectorElementType : int {
        NO_ELEMENT_TYPE = 0,
        INT_ELEMENTS = 1,
        DOUBLE_ELEMENTS = 2,
        STRING_ELEMENTS = 3,
        STRING_INT_PAIR_ELEMENTS = 4,
        STRING_DOUBLE_PAIR_ELEMENTS = 5,
        STRING_STRING_PAIR_ELEMENTS = 6,
        SETTINGS_ELEMENTS = 7
    };

    virtual ~IAkSettingValue() {}

    /// A new heap copy, owned by the caller.
    virtual IAkSettingValue* Clone() const = 0;
    /// Equality with a value of the same kind (numbers by their kind's rule, texts byte-wise,
    /// vectors of the same element type element by element, lists setting by setting); false
    /// for a value of another kind.
    virtual bool operator==(const IAkSettingValue& other) const = 0;
    /// Ordering within the same kind; false for a value of another kind.
    virtual bool operator<(const IAkSettingValue& other) const = 0;
    /// The value as an int: a number's int form, a text's leading integer (0 when none), a
    /// vector's length, INT_MIN for a settings list.
    virtual int GetInt() const = 0;
    /// The value as a double: a number's real form, the number a text starts with (0.0 when
    /// none; the system-missing value for an empty text), the system-missing value for a
    /// vector, the smallest positive normal double for a settings list.
    virtual double GetDouble() const = 0;
    /// The value as a text: a number's printed form ("Undefined" when unset), a text itself, a
    /// vector's length line, empty for a settings list.
    virtual std::string GetString() const = 0;
    /// The value as a flag: a number greater than 0, the text "true", a non-empty vector;
    /// always true for a settings list.
    virtual bool GetBool() const = 0;
    /// The value as a 64-bit integer, as GetInt (LLONG_MIN for a settings list).
    virtual long long GetLongLong() const = 0;
    /// The SettingValueType code of the kind.
    virtual int GetType() const = 0;
    /// Every class of the foundation answers 0.
    virtual int GetSubType() const { return NO_ELEMENT_TYPE; }
    /// Diagnostic dump through the display stream.
    virtual void Display() const = 0;

protected:
    IAkSettingValue() = default;
    IAkSettingValue(const IAkSettingValue&) = default;
    IAkSettingValue& operator=(const IAkSettingValue&) = default;
};

} // namespace AkXML_820

#endif
