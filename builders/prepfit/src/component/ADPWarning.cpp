/*
 * Collects warnings in order of arrival and drops one that equals a warning already held.
 */
#include "prepfit/component/ADPWarning.h"

#include <algorithm>

namespace AkADP_8_0_0 {

ADPWarning::~ADPWarning() = default;

void ADPWarning::AddWarning(const AkCommon_820::AkStatus& status) {
    if (std::find(fvWarnings.begin(), fvWarnings.end(), status) == fvWarnings.end())
        fvWarnings.push_back(status);
}

} // namespace AkADP_8_0_0
