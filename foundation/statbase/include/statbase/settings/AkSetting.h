#ifndef STATBASE_AKSETTING_H
#define STATBASE_AKSETTING_H

#include "statbase/core/AkVecValue.h"
#include "statbase/settings/IAkSettingValue.h"

#include <string>
#include <utility>
#include <vector>

namespace AkXML_820 {

class AkSettings;

// One named setting of a settings tree: a name, a free type text (empty unless given) and a
// value, which the setting owns and which is never null.
class AkSetting {
public:
    // A numeric value (kind double).
    AkSetting(const std::string& name, double v);
    // A text value.
    AkSetting(const std::string& name, const std::string& text);
    // A nested copy of the settings.
    AkSetting(const std::string& name, const AkSettings& settings);
    // A vector value.
    template <typename T>
    AkSetting(const std::string& name, const std::vector<T>& values)
        : fName(name), fpValue(new AkVecValue<T>(values)) {}

    // Copies hold a clone of the value.
    AkSetting(const AkSetting& other);
    AkSetting& operator=(const AkSetting& other);
    ~AkSetting();
    AkSetting* Clone() const { return new AkSetting(*this); }

    const std::string& GetName() const { return fName; }
    void SetName(const std::string& name) { fName = name; }
    std::string GetType() const { return fType; }
    void SetType(std::string type) { fType = std::move(type); }
    const IAkSettingValue* GetValue() const { return fpValue; }

    // Replace the value by a number, a text or a nested copy of the settings.
    void SetValue(double v);
    void SetValue(const std::string& text);
    void SetValue(const AkSettings& settings);

    // The value is a vector.
    bool IsList() const { return fpValue->GetType() == IAkSettingValue::VECTOR_VALUE; }
    // The value is a nested settings list.
    bool HasChild() const { return fpValue->GetType() == IAkSettingValue::SETTINGS_LIST_VALUE; }

    // Names, type texts and values equal.
    bool operator==(const AkSetting& other) const;
    // The values' order; names and type texts play no part.
    bool operator<(const AkSetting& other) const { return *fpValue < *other.fpValue; }

    // "Setting Name" and "Setting Type" lines, then the value's dump.
    void Display() const;

private:
    void ReplaceValue(IAkSettingValue* value);

    std::string fName;
    std::string fType;
    IAkSettingValue* fpValue;
};

} // namespace AkXML_820

#endif
