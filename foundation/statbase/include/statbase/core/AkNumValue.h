#ifndef STATBASE_AKNUMVALUE_H
#define STATBASE_AKNUMVALUE_H

#include "statbase/settings/IAkSettingValue.h"

#include <limits>
#include <string>

namespace AkXML_820 {

// A numeric setting value. The number is kept as an int, a double and a long long at once (all
// three filled whenever the value is set), together with the kind it was set from.
class AkNumValue : public IAkSettingValue {
public:
    enum NumericType : int { INT_NUMBER = 0, DOUBLE_NUMBER = 1, LONG_LONG_NUMBER = 2 };

    // The undefined value: the system-missing value.
    static constexpr double gInitalValue = -1.7976931348623157e308;
    static constexpr double gInfinity = std::numeric_limits<double>::infinity();
    // A shared default-constructed (undefined) value.
    static const AkNumValue SYSINI;

    // Undefined: real gInitalValue, int and long long -2147483648, a double.
    AkNumValue();
    AkNumValue(int v);
    // The int and long long forms are v truncated toward zero, saturated to their range (NaN
    // gives the minimum).
    AkNumValue(double v);
    // The int form is the low 32 bits of v.
    AkNumValue(long long v);

    void SetNumValue(int v);
    void SetNumValue(double v);
    void SetNumValue(long long v);

    void GetNumValue(int& out) const { out = fInt; }
    void GetNumValue(double& out) const { out = fReal; }
    void GetNumValue(long long& out) const { out = fLong; }
    int GetNumValueType() const { return fNumType; }

    IAkSettingValue* Clone() const override;
    // Different numeric kinds, and two ints, compare their int forms (so 2.7 equals 2); two long
    // longs compare exactly; two doubles are equal when both are undefined or when
    // |a - b| < 2.22045e-16 * max(|a|, |b|).
    bool operator==(const IAkSettingValue& other) const override;
    // By the same forms as equality; two doubles without tolerance.
    bool operator<(const IAkSettingValue& other) const override;
    int GetInt() const override { return fInt; }
    double GetDouble() const override { return fReal; }
    // "Undefined" at or below gInitalValue; otherwise the number in the form of its kind, a
    // double with six significant digits, always with a point.
    std::string GetString() const override;
    // The number of the kind it was set from is greater than zero.
    bool GetBool() const override;
    long long GetLongLong() const override { return fLong; }
    int GetType() const override { return NUMERIC_VALUE; }
    int GetSubType() const override { return NO_ELEMENT_TYPE; }
    void Display() const override;

private:
    int fInt;
    double fReal;
    long long fLong;
    int fNumType;
};

} // namespace AkXML_820

#endif
