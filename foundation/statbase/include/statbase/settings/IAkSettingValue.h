#ifndef STATBASE_IAKSETTINGVALUE_H
#define STATBASE_IAKSETTINGVALUE_H

#include <string>

namespace AkXML_820 {

// The value of one setting of a settings tree: a number, a text, a vector or a nested settings
// list. Every kind answers the same conversion questions, compares itself with other values
// (never equal to, nor ordered against, a value of another kind) and writes a diagnostic dump
// through the display stream.
class IAkSettingValue {
public:
    // GetType codes.
    enum SettingValueType : int {
        NUMERIC_VALUE = 0,
        STRING_VALUE = 1,
        VECTOR_VALUE = 2,
        SETTINGS_LIST_VALUE = 3
    };
    // GetSubType codes naming the element type of a vector value.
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

    // A new heap copy, owned by the caller.
    virtual IAkSettingValue* Clone() const = 0;
    virtual bool operator==(const IAkSettingValue& other) const = 0;
    virtual bool operator<(const IAkSettingValue& other) const = 0;
    virtual int GetInt() const = 0;
    virtual double GetDouble() const = 0;
    virtual std::string GetString() const = 0;
    virtual bool GetBool() const = 0;
    virtual long long GetLongLong() const = 0;
    virtual int GetType() const = 0;
    // Every class of the foundation answers 0.
    virtual int GetSubType() const { return NO_ELEMENT_TYPE; }
    virtual void Display() const = 0;

protected:
    IAkSettingValue() = default;
    IAkSettingValue(const IAkSettingValue&) = default;
    IAkSettingValue& operator=(const IAkSettingValue&) = default;
};

} // namespace AkXML_820

#endif
