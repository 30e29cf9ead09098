#include "statbase/core/AkStatus.h"

namespace AkCommon_820 {

AkStatus::AkStatus() : fCode(0), fSeverity(0), fDiscrete{0, 0, 0}, fScale{0.0, 0.0, 0.0} {}

AkStatus::AkStatus(long code, bool warning)
    : fCode(code), fSeverity(warning ? 1 : -1), fDiscrete{0, 0, 0}, fScale{0.0, 0.0, 0.0} {}

bool AkStatus::operator==(const AkStatus& other) const {
    if (fCode != other.fCode || fSeverity != other.fSeverity)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (fDiscrete[i] != other.fDiscrete[i])
            return false;
        if (!(fScale[i] == other.fScale[i]))
            return false;
    }
    return true;
}

} // namespace AkCommon_820
