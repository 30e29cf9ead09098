#include "statbase/core/AkStatus.h"

namespace AkCommon_820 {

AkStatus::AkStatus() : m_code(0), m_severity(0), m_discrete{0, 0, 0}, m_scale{0.0, 0.0, 0.0} {}

AkStatus::AkStatus(long code, bool warning)
    : m_code(code), m_severity(warning ? 1 : -1), m_discrete{0, 0, 0}, m_scale{0.0, 0.0, 0.0} {}

bool AkStatus::operator==(const AkStatus& other) const {
    if (m_code != other.m_code || m_severity != other.m_severity)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (m_discrete[i] != other.m_discrete[i])
            return false;
        if (!(m_scale[i] == other.m_scale[i]))
            return false;
    }
    return true;
}

} // namespace AkCommon_820
