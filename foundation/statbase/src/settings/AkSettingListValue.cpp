/*
 * Holds a whole list of settings as the value of one setting, which is how lists nest. The object
 * owns its list: building or cloning it copies the settings, and the destructor deletes them.
 * Comparison and display are passed on to the list.
 */
#include "statbase/settings/AkSettingListValue.h"

#include "statbase/settings/AkSettings.h"

#include <cfloat>
#include <climits>

namespace AkXML_820 {

AkSettingListValue::AkSettingListValue() : m_settings(new AkSettings()) {}

AkSettingListValue::AkSettingListValue(const AkSettings& settings) : m_settings(settings.Clone()) {}

AkSettingListValue::AkSettingListValue(const AkSettingListValue& other)
    : IAkSettingValue(other), m_settings(other.m_settings->Clone()) {}

// The list object stays and only its contents change. AkSettings::operator= copies first, so
// self-assignment and a source nested in this list both work.
AkSettingListValue& AkSettingListValue::operator=(const AkSettingListValue& other) {
    *m_settings = *other.m_settings;
    return *this;
}

AkSettingListValue::~AkSettingListValue() { delete m_settings; }

IAkSettingValue* AkSettingListValue::Clone() const { return new AkSettingListValue(*this); }

bool AkSettingListValue::operator==(const IAkSettingValue& other) const {
    // A value of another kind is neither equal to nor less than a list.
    if (other.GetType() != SETTINGS_LIST_VALUE)
        return false;
    const AkSettingListValue* o = dynamic_cast<const AkSettingListValue*>(&other);
    return o != nullptr && *m_settings == *o->m_settings;
}

bool AkSettingListValue::operator<(const IAkSettingValue& other) const {
    if (other.GetType() != SETTINGS_LIST_VALUE)
        return false;
    const AkSettingListValue* o = dynamic_cast<const AkSettingListValue*>(&other);
    return o != nullptr && *m_settings < *o->m_settings;
}

// A list has no single number, so the numeric getters return fixed values. DBL_MIN is the smallest
// positive normal double, not a negative number.
int AkSettingListValue::GetInt() const { return INT_MIN; }

double AkSettingListValue::GetDouble() const { return DBL_MIN; }

long long AkSettingListValue::GetLongLong() const { return LLONG_MIN; }

void AkSettingListValue::Display() const { m_settings->Display(); }

} // namespace AkXML_820
