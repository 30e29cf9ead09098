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
        : m_name(name), m_value(new AkVecValue<T>(values)) {}

    // Copies hold a clone of the value.
    AkSetting(const AkSetting& other);
    AkSetting& operator=(const AkSetting& other);
    ~AkSetting();
    AkSetting* Clone() const { return new AkSetting(*this); }

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    std::string GetType() const { return m_type; }
    void SetType(std::string type) { m_type = std::move(type); }
    const IAkSettingValue* GetValue() const { return m_value; }

    // Replace the value by a number, a text or a nested copy of the settings.
    void SetValue(double v);
    void SetValue(const std::string& text);
    void SetValue(const AkSettings& settings);

    // The value is a vector.
    bool IsList() const { return m_value->GetType() == IAkSettingValue::VECTOR_VALUE; }
    // The value is a nested settings list.
    bool HasChild() const { return m_value->GetType() == IAkSettingValue::SETTINGS_LIST_VALUE; }

    // Names, type texts and values equal.
    bool operator==(const AkSetting& other) const;
    // The values' order; names and type texts play no part.
    bool operator<(const AkSetting& other) const { return *m_value < *other.m_value; }

    // "Setting Name" and "Setting Type" lines, then the value's dump.
    void Display() const;

private:
    void ReplaceValue(IAkSettingValue* value);

    std::string m_name;
    std::string m_type;
    IAkSettingValue* m_value;
};

} // namespace AkXML_820

#endif
