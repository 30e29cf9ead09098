#include "statbase/core/AkStrValue.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkNumValue.h"
#include "statbase/core/Value.h"

#include <climits>

namespace AkXML_820 {

namespace {

// The leading decimal integer of the text as the C library's atoll reads it in the "C" locale:
// white space (blank, \t, \n, \v, \f, \r) skipped, an optional sign, then digits up to the first
// other character; 0 when there are no digits. Unlike atoll, a number beyond the range saturates
// to the end it passed instead of being undefined.
long long LeadingInteger(const std::string& text, long long lowest, long long highest) {
    std::string::size_type i = 0;
    const std::string::size_type n = text.size();
    while (i < n && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate the magnitude toward the sign's end, so the most negative number is reachable.
    long long v = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (negative) {
            if (v < (lowest + digit) / 10)
                return lowest;
            v = v * 10 - digit;
        } else {
            if (v > (highest - digit) / 10)
                return highest;
            v = v * 10 + digit;
        }
    }
    return v;
}

} // namespace

IAkSettingValue* AkStrValue::Clone() const { return new AkStrValue(*this); }

bool AkStrValue::operator==(const IAkSettingValue& other) const {
    if (other.GetType() != STRING_VALUE)
        return false;
    return fText == other.GetString();
}

bool AkStrValue::operator<(const IAkSettingValue& other) const {
    if (other.GetType() != STRING_VALUE)
        return false;
    return fText < other.GetString();
}

int AkStrValue::GetInt() const { return static_cast<int>(LeadingInteger(fText, INT_MIN, INT_MAX)); }

long long AkStrValue::GetLongLong() const { return LeadingInteger(fText, LLONG_MIN, LLONG_MAX); }

double AkStrValue::GetDouble() const {
    if (fText.empty())
        return AkNumValue::gInitalValue;
    double v = 0.0;
    AkCommon_820::Str2T<double>(fText, v);
    return v;
}

void AkStrValue::Display() const {
    AkDisplay_820::DisplayS("Setting Value Type", "String");
    AkDisplay_820::DisplayS("Setting Value", fText);
    AkDisplay_820::DisplayText(1L, "");
}

} // namespace AkXML_820
