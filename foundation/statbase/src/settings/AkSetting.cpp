#include "statbase/settings/AkSetting.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkNumValue.h"
#include "statbase/settings/AkSettingListValue.h"
#include "statbase/settings/AkSettings.h"
#include "statbase/core/AkStrValue.h"

namespace AkXML_820 {

AkSetting::AkSetting(const std::string& name, double v) : m_name(name), m_value(new AkNumValue(v)) {}

AkSetting::AkSetting(const std::string& name, const std::string& text)
    : m_name(name), m_value(new AkStrValue(text)) {}

AkSetting::AkSetting(const std::string& name, const AkSettings& settings)
    : m_name(name), m_value(new AkSettingListValue(settings)) {}

AkSetting::AkSetting(const AkSetting& other)
    : m_name(other.m_name), m_type(other.m_type), m_value(other.m_value->Clone()) {}

AkSetting& AkSetting::operator=(const AkSetting& other) {
    if (this == &other)
        return *this;
    // Copy everything before the old value goes: other may lie inside it (a setting of a
    // nested list held by this one).
    IAkSettingValue* value = other.m_value->Clone();
    std::string name = other.m_name;
    std::string type = other.m_type;
    delete m_value;
    m_value = value;
    m_name = std::move(name);
    m_type = std::move(type);
    return *this;
}

AkSetting::~AkSetting() { delete m_value; }

void AkSetting::ReplaceValue(IAkSettingValue* value) {
    delete m_value;
    m_value = value;
}

void AkSetting::SetValue(double v) { ReplaceValue(new AkNumValue(v)); }

void AkSetting::SetValue(const std::string& text) { ReplaceValue(new AkStrValue(text)); }

// The copy is made before the old value is deleted, so settings taken from inside it are safe.
void AkSetting::SetValue(const AkSettings& settings) { ReplaceValue(new AkSettingListValue(settings)); }

bool AkSetting::operator==(const AkSetting& other) const {
    return m_name == other.m_name && m_type == other.m_type && *m_value == *other.m_value;
}

void AkSetting::Display() const {
    AkDisplay_820::DisplayS("Setting Name", m_name);
    AkDisplay_820::DisplayS("Setting Type", m_type);
    m_value->Display();
}

} // namespace AkXML_820
