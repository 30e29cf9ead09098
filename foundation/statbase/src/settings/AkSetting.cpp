#include "statbase/settings/AkSetting.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkNumValue.h"
#include "statbase/settings/AkSettingListValue.h"
#include "statbase/core/AkStrValue.h"

namespace AkXML_820 {

AkSetting::AkSetting(const std::string& name, double v) : fName(name), fpValue(new AkNumValue(v)) {}

AkSetting::AkSetting(const std::string& name, const std::string& text)
    : fName(name), fpValue(new AkStrValue(text)) {}

AkSetting::AkSetting(const std::string& name, const AkSettings& settings)
    : fName(name), fpValue(new AkSettingListValue(settings)) {}

AkSetting::AkSetting(const AkSetting& other)
    : fName(other.fName), fType(other.fType), fpValue(other.fpValue->Clone()) {}

AkSetting& AkSetting::operator=(const AkSetting& other) {
    if (this == &other)
        return *this;
    // Copy everything before the old value goes: other may lie inside it (a setting of a
    // nested list held by this one).
    IAkSettingValue* value = other.fpValue->Clone();
    std::string name = other.fName;
    std::string type = other.fType;
    delete fpValue;
    fpValue = value;
    fName = std::move(name);
    fType = std::move(type);
    return *this;
}

AkSetting::~AkSetting() { delete fpValue; }

void AkSetting::ReplaceValue(IAkSettingValue* value) {
    delete fpValue;
    fpValue = value;
}

void AkSetting::SetValue(double v) { ReplaceValue(new AkNumValue(v)); }

void AkSetting::SetValue(const std::string& text) { ReplaceValue(new AkStrValue(text)); }

// The copy is made before the old value is deleted, so settings taken from inside it are safe.
void AkSetting::SetValue(const AkSettings& settings) { ReplaceValue(new AkSettingListValue(settings)); }

bool AkSetting::operator==(const AkSetting& other) const {
    return fName == other.fName && fType == other.fType && *fpValue == *other.fpValue;
}

void AkSetting::Display() const {
    AkDisplay_820::DisplayS("Setting Name", fName);
    AkDisplay_820::DisplayS("Setting Type", fType);
    fpValue->Display();
}

} // namespace AkXML_820
