#ifndef STATBASE_AKSTRVALUE_H
#define STATBASE_AKSTRVALUE_H

#include "statbase/settings/IAkSettingValue.h"

#include <string>

namespace AkXML_820 {

// A text setting value.
class AkStrValue : public IAkSettingValue {
public:
    AkStrValue() = default;
    AkStrValue(const std::string& text) : fText(text) {}

    int GetLength() const { return static_cast<int>(fText.size()); }
    void SetString(const std::string& text) { fText = text; }

    IAkSettingValue* Clone() const override;
    // Compare the text with another text value's GetString(), byte-wise.
    bool operator==(const IAkSettingValue& other) const override;
    bool operator<(const IAkSettingValue& other) const override;
    // The leading decimal integer (leading white space and a sign accepted, 0 when there is
    // none), saturated to the range of the result.
    int GetInt() const override;
    // An empty text gives the system-missing value; otherwise the number at the start of the
    // text, read with a point as the decimal separator, or 0.0 when none can be read.
    double GetDouble() const override;
    std::string GetString() const override { return fText; }
    // True exactly for the text "true".
    bool GetBool() const override { return fText == "true"; }
    long long GetLongLong() const override;
    int GetType() const override { return STRING_VALUE; }
    int GetSubType() const override { return NO_ELEMENT_TYPE; }
    void Display() const override;

private:
    std::string fText;
};

} // namespace AkXML_820

#endif
