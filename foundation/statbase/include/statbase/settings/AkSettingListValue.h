#ifndef STATBASE_AKSETTINGLISTVALUE_H
#define STATBASE_AKSETTINGLISTVALUE_H

#include "statbase/settings/IAkSettingValue.h"

#include <string>

namespace AkXML_820 {

class AkSettings;

// A setting value holding a nested settings list, which it owns for its whole life.
class AkSettingListValue : public IAkSettingValue {
public:
    // An empty nested list.
    AkSettingListValue();
    // A deep copy of the settings.
    explicit AkSettingListValue(const AkSettings& settings);
    AkSettingListValue(const AkSettingListValue& other);
    // Assigns the other's settings into the owned ones.
    AkSettingListValue& operator=(const AkSettingListValue& other);
    ~AkSettingListValue() override;

    // The owned settings; never null.
    const AkSettings* GetListValue() const { return fpSettings; }

    IAkSettingValue* Clone() const override;
    // Compare the nested lists with AkSettings::operator== and operator<.
    bool operator==(const IAkSettingValue& other) const override;
    bool operator<(const IAkSettingValue& other) const override;
    int GetInt() const override;
    // The smallest positive normal double.
    double GetDouble() const override;
    std::string GetString() const override { return std::string(); }
    bool GetBool() const override { return true; }
    long long GetLongLong() const override;
    int GetType() const override { return SETTINGS_LIST_VALUE; }
    int GetSubType() const override { return NO_ELEMENT_TYPE; }
    // The nested list's dump.
    void Display() const override;

private:
    AkSettings* fpSettings;
};

} // namespace AkXML_820

#endif
