// The nested-list setting value. It owns an AkSettings and every one of its operations needs
// the whole list, so it is defined with the settings list; its header only names the list.

#include "statbase/settings/AkSettingListValue.h"

#include "statbase/settings/AkSettings.h"

#include <cfloat>
#include <climits>

namespace AkXML_820 {

AkSettingListValue::AkSettingListValue() : fpSettings(new AkSettings()) {}

AkSettingListValue::AkSettingListValue(const AkSettings& settings) : fpSettings(settings.Clone()) {}

AkSettingListValue::AkSettingListValue(const AkSettingListValue& other)
    : IAkSettingValue(other), fpSettings(other.fpSettings->Clone()) {}

AkSettingListValue& AkSettingListValue::operator=(const AkSettingListValue& other) {
    *fpSettings = *other.fpSettings;
    return *this;
}

AkSettingListValue::~AkSettingListValue() { delete fpSettings; }

IAkSettingValue* AkSettingListValue::Clone() const { return new AkSettingListValue(*this); }

bool AkSettingListValue::operator==(const IAkSettingValue& other) const {
    if (other.GetType() != SETTINGS_LIST_VALUE)
        return false;
    const AkSettingListValue* o = dynamic_cast<const AkSettingListValue*>(&other);
    return o != nullptr && *fpSettings == *o->fpSettings;
}

bool AkSettingListValue::operator<(const IAkSettingValue& other) const {
    if (other.GetType() != SETTINGS_LIST_VALUE)
        return false;
    const AkSettingListValue* o = dynamic_cast<const AkSettingListValue*>(&other);
    return o != nullptr && *fpSettings < *o->fpSettings;
}

int AkSettingListValue::GetInt() const { return INT_MIN; }

double AkSettingListValue::GetDouble() const { return DBL_MIN; }

long long AkSettingListValue::GetLongLong() const { return LLONG_MIN; }

void AkSettingListValue::Display() const { fpSettings->Display(); }

} // namespace AkXML_820
