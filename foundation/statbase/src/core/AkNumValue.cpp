/*
 * Stores one number as int, double and long long at once, with a tag for the type it was set from.
 * Each SetNumValue fills all three forms, so readers can pick one without converting. Two values
 * with the same tag compare in that type; with different tags they compare by the int form. A
 * reserved real, gInitalValue, marks a value as undefined.
 */
#include "statbase/core/AkNumValue.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/Value.h"

#include "core/AkNumberCast.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace AkXML_820 {

namespace {

// Relative tolerance of the equality of two doubles: one machine epsilon as a decimal constant,
// compared strictly.
constexpr double kEpsilon = 2.22045e-16;

// The undefined marker equals only itself, even where a neighbouring double would pass the
// relative test. Just above 1.0 the next double still counts as equal, the one after it does not.
// A NaN is unequal to everything.
bool RealsEqual(double a, double b) {
    if (a == 0.0 && b == 0.0)
        return true;
    const bool aUndefined = a == AkNumValue::gInitalValue;
    const bool bUndefined = b == AkNumValue::gInitalValue;
    if (aUndefined || bUndefined)
        return aUndefined && bUndefined;
    // Equal numbers are equal; without this an infinity would not equal itself (inf - inf is
    // NaN). For finite numbers the relative test below gives the same answer.
    if (a == b)
        return true;
    return std::fabs(a - b) < kEpsilon * std::max(std::fabs(a), std::fabs(b));
}

} // namespace

constexpr double AkNumValue::gInitalValue;
constexpr double AkNumValue::gInfinity;
const AkNumValue AkNumValue::SYSINI;

AkNumValue::AkNumValue() : fInt(INT_MIN), fReal(gInitalValue), fLong(INT_MIN), fNumType(DOUBLE_NUMBER) {}

AkNumValue::AkNumValue(int v) { SetNumValue(v); }

AkNumValue::AkNumValue(double v) { SetNumValue(v); }

AkNumValue::AkNumValue(long long v) { SetNumValue(v); }

void AkNumValue::SetNumValue(int v) {
    fInt = v;
    fReal = v;
    fLong = v;
    fNumType = INT_NUMBER;
}

void AkNumValue::SetNumValue(double v) {
    fInt = detail::SaturateToInt(v);
    fReal = v;
    fLong = detail::SaturateToLongLong(v);
    fNumType = DOUBLE_NUMBER;
}

void AkNumValue::SetNumValue(long long v) {
    // The low 32 bits, read as a signed number.
    const std::uint32_t low = static_cast<std::uint32_t>(static_cast<unsigned long long>(v));
    // Subtracting first keeps the cast within the range of int: 3000000000 becomes 852516352 +
    // INT_MIN = -1294967296.
    fInt = low <= static_cast<std::uint32_t>(INT_MAX) ? static_cast<int>(low)
                                                       : static_cast<int>(low - 2147483648u) + INT_MIN;
    fReal = static_cast<double>(v);
    fLong = v;
    fNumType = LONG_LONG_NUMBER;
}

IAkSettingValue* AkNumValue::Clone() const { return new AkNumValue(*this); }

bool AkNumValue::operator==(const IAkSettingValue& other) const {
    if (other.GetType() != NUMERIC_VALUE)
        return false;
    const AkNumValue* o = dynamic_cast<const AkNumValue*>(&other);
    if (o == nullptr)
        return false;
    // With mixed tags only the int forms count, so int 2 equals double 2.7.
    if (fNumType != o->fNumType || fNumType == INT_NUMBER)
        return fInt == o->fInt;
    if (fNumType == LONG_LONG_NUMBER)
        return fLong == o->fLong;
    if (fNumType == DOUBLE_NUMBER)
        return RealsEqual(fReal, o->fReal);
    return false;
}

bool AkNumValue::operator<(const IAkSettingValue& other) const {
    if (other.GetType() != NUMERIC_VALUE)
        return false;
    const AkNumValue* o = dynamic_cast<const AkNumValue*>(&other);
    if (o == nullptr)
        return false;
    if (fNumType != o->fNumType || fNumType == INT_NUMBER)
        return fInt < o->fInt;
    if (fNumType == LONG_LONG_NUMBER)
        return fLong < o->fLong;
    // Exact order, without the tolerance of RealsEqual.
    if (fNumType == DOUBLE_NUMBER)
        return fReal < o->fReal;
    return false;
}

std::string AkNumValue::GetString() const {
    // Each setter also fills fReal, so this test works for all three tags.
    if (fReal <= gInitalValue)
        return "Undefined";
    switch (fNumType) {
    case INT_NUMBER:
        return AkCommon_820::T2Str<long long>(fInt);
    case LONG_LONG_NUMBER:
        return AkCommon_820::T2Str<long long>(fLong);
    default:
        return AkCommon_820::T2Str<double>(fReal);
    }
}

// Tests the form named by the tag, so 0.5 is true although its fInt is 0; zero, negatives and NaN
// are false.
bool AkNumValue::GetBool() const {
    switch (fNumType) {
    case INT_NUMBER:
        return fInt > 0;
    case DOUBLE_NUMBER:
        return fReal > 0.0;
    case LONG_LONG_NUMBER:
        return fLong > 0;
    default:
        return false;
    }
}

void AkNumValue::Display() const {
    AkDisplay_820::DisplayS("Setting Value Type", "Numeric");
    AkDisplay_820::DisplayD("Setting Value", fReal);
    AkDisplay_820::DisplayText(1L, "");
}

} // namespace AkXML_820
