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

    long GetErrorCode() const { return static_cast<long>(fCode); }
    bool IsOK() const { return fSeverity == 0; }
    bool IsError() const { return fSeverity < 0; }
    bool IsWarning() const { return fSeverity > 0; }

    // The detail index must be 0, 1 or 2.
    long GetDiscreteDatum(unsigned i) const { return static_cast<long>(fDiscrete[i]); }
    void SetDiscreteDatum(unsigned i, long v) { fDiscrete[i] = v; }
    double GetScaleDatum(unsigned i) const { return fScale[i]; }
    void SetScaleDatum(unsigned i, double v) { fScale[i] = v; }

    // Equal codes, severities and details; scale details compare with ==, so NaN equals nothing.
    bool operator==(const AkStatus& other) const;
    bool operator!=(const AkStatus& other) const { return !(*this == other); }

private:
    int64_t fCode;
    int16_t fSeverity;
    int64_t fDiscrete[3];
    double fScale[3];
};

} // namespace AkCommon_820

#endif
