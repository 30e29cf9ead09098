#ifndef STATBASE_AKVECVALUE_H
#define STATBASE_AKVECVALUE_H

#include "statbase/core/AkDisplay.h"
#include "statbase/settings/IAkSettingValue.h"

#include <climits>
#include <string>
#include <vector>

namespace AkXML_820 {

// A setting value holding a vector of T. The settings tree uses T = int, double, std::string,
// AkSettings and the pairs (string, string), (string, double) and (string, int); T needs a copy
// and an operator<. GetSubType() keeps the interface's answer, 0.
template <typename T>
class AkVecValue : public IAkSettingValue {
public:
    explicit AkVecValue(const std::vector<T>& values) : fvValues(values) {}

    // The held elements, read directly by the vector getters of the settings tree.
    const std::vector<T>& GetVector() const { return fvValues; }

    IAkSettingValue* Clone() const override { return new AkVecValue<T>(*this); }

    // Lexicographic comparison by the elements' operator<: -1, 0 or 1; a vector that is a
    // proper prefix of the other is less.
    int Compare(const AkVecValue<T>& other) const {
        if (this == &other)
            return 0;
        const std::vector<T>& a = fvValues;
        const std::vector<T>& b = other.fvValues;
        for (typename std::vector<T>::size_type i = 0;; ++i) {
            if (i == a.size())
                return b.size() > i ? -1 : 0;
            if (i == b.size())
                return 1;
            if (a[i] < b[i])
                return -1;
            if (b[i] < a[i])
                return 1;
        }
    }

    // Only a vector of the same element type compares.
    bool operator==(const IAkSettingValue& other) const override {
        const AkVecValue<T>* v = dynamic_cast<const AkVecValue<T>*>(&other);
        return v != nullptr && Compare(*v) == 0;
    }
    bool operator<(const IAkSettingValue& other) const override {
        const AkVecValue<T>* v = dynamic_cast<const AkVecValue<T>*>(&other);
        return v != nullptr && Compare(*v) < 0;
    }

    // The number of elements.
    int GetInt() const override {
        return fvValues.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(fvValues.size());
    }
    long long GetLongLong() const override { return static_cast<long long>(fvValues.size()); }
    bool GetBool() const override { return !fvValues.empty(); }
    // The system-missing value.
    double GetDouble() const override { return -1.7976931348623157e308; }
    std::string GetString() const override {
        return "Vector Value: Length of vector = " + std::to_string(fvValues.size());
    }
    int GetType() const override { return VECTOR_VALUE; }
    void Display() const override {
        AkDisplay_820::DisplayS("Setting Value Type", "Vector");
        AkDisplay_820::DisplayI("Total number of setting value", GetInt());
        AkDisplay_820::DisplayText(1L, "");
    }

private:
    std::vector<T> fvValues;
};

} // namespace AkXML_820

#endif
