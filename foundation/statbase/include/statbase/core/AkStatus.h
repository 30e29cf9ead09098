#ifndef STATBASE_AKSTATUS_H
#define STATBASE_AKSTATUS_H

#include <cstdint>

namespace AkCommon_820 {

// Result of every operation that can fail: a code, a severity (0 OK, +1 warning, -1 error)
// and three integer and three real details. A plain value type, returned by value.
class AkStatus {
public:
    AkStatus();
    AkStatus(long code, bool warning);

    long GetErrorCode() const { return static_cast<long>(m_code); }
    bool IsOK() const { return m_severity == 0; }
    bool IsError() const { return m_severity < 0; }
    bool IsWarning() const { return m_severity > 0; }

    // The detail index must be 0, 1 or 2.
    long GetDiscreteDatum(unsigned i) const { return static_cast<long>(m_discrete[i]); }
    void SetDiscreteDatum(unsigned i, long v) { m_discrete[i] = v; }
    double GetScaleDatum(unsigned i) const { return m_scale[i]; }
    void SetScaleDatum(unsigned i, double v) { m_scale[i] = v; }

    // Equal codes, severities and details; scale details compare with ==, so NaN equals nothing.
    bool operator==(const AkStatus& other) const;
    bool operator!=(const AkStatus& other) const { return !(*this == other); }

private:
    int64_t m_code;
    int16_t m_severity;
    int64_t m_discrete[3];
    double m_scale[3];
};

} // namespace AkCommon_820

#endif
