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

AkNumValue::AkNumValue() : m_int(INT_MIN), m_real(gInitalValue), m_long(INT_MIN), m_numType(DOUBLE_NUMBER) {}

AkNumValue::AkNumValue(int v) { SetNumValue(v); }

AkNumValue::AkNumValue(double v) { SetNumValue(v); }

AkNumValue::AkNumValue(long long v) { SetNumValue(v); }

void AkNumValue::SetNumValue(int v) {
    m_int = v;
    m_real = v;
    m_long = v;
    m_numType = INT_NUMBER;
}

void AkNumValue::SetNumValue(double v) {
    m_int = detail::SaturateToInt(v);
    m_real = v;
    m_long = detail::SaturateToLongLong(v);
    m_numType = DOUBLE_NUMBER;
}

void AkNumValue::SetNumValue(long long v) {
    // The low 32 bits, read as a signed number.
    const std::uint32_t low = static_cast<std::uint32_t>(static_cast<unsigned long long>(v));
    m_int = low <= static_cast<std::uint32_t>(INT_MAX) ? static_cast<int>(low)
                                                       : static_cast<int>(low - 2147483648u) + INT_MIN;
    m_real = static_cast<double>(v);
    m_long = v;
    m_numType = LONG_LONG_NUMBER;
}

IAkSettingValue* AkNumValue::Clone() const { return new AkNumValue(*this); }

bool AkNumValue::operator==(const IAkSettingValue& other) const {
    if (other.GetType() != NUMERIC_VALUE)
        return false;
    const AkNumValue* o = dynamic_cast<const AkNumValue*>(&other);
    if (o == nullptr)
        return false;
    if (m_numType != o->m_numType || m_numType == INT_NUMBER)
        return m_int == o->m_int;
    if (m_numType == LONG_LONG_NUMBER)
        return m_long == o->m_long;
    if (m_numType == DOUBLE_NUMBER)
        return RealsEqual(m_real, o->m_real);
    return false;
}

bool AkNumValue::operator<(const IAkSettingValue& other) const {
    if (other.GetType() != NUMERIC_VALUE)
        return false;
    const AkNumValue* o = dynamic_cast<const AkNumValue*>(&other);
    if (o == nullptr)
        return false;
    if (m_numType != o->m_numType || m_numType == INT_NUMBER)
        return m_int < o->m_int;
    if (m_numType == LONG_LONG_NUMBER)
        return m_long < o->m_long;
    if (m_numType == DOUBLE_NUMBER)
        return m_real < o->m_real;
    return false;
}

std::string AkNumValue::GetString() const {
    if (m_real <= gInitalValue)
        return "Undefined";
    switch (m_numType) {
    case INT_NUMBER:
        return AkCommon_820::T2Str<long long>(m_int);
    case LONG_LONG_NUMBER:
        return AkCommon_820::T2Str<long long>(m_long);
    default:
        return AkCommon_820::T2Str<double>(m_real);
    }
}

bool AkNumValue::GetBool() const {
    switch (m_numType) {
    case INT_NUMBER:
        return m_int > 0;
    case DOUBLE_NUMBER:
        return m_real > 0.0;
    case LONG_LONG_NUMBER:
        return m_long > 0;
    default:
        return false;
    }
}

void AkNumValue::Display() const {
    AkDisplay_820::DisplayS("Setting Value Type", "Numeric");
    AkDisplay_820::DisplayD("Setting Value", m_real);
    AkDisplay_820::DisplayText(1L, "");
}

} // namespace AkXML_820
