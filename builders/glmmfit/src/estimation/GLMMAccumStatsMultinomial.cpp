// Records of nominal and ordinal targets (not built yet: false with status 230055, 303 without
// the pseudo-response adapter).

#include "glmmfit/estimation/GLMMAccumStats.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"

#include <algorithm>
#include <vector>

namespace AkGLMM_800 {

namespace {
constexpr long kBadRequest = ReVero_820::AkLsqStatus::kBadRequest;
} // namespace

bool GLMMAccumStats::UpdateW0ForNominal(const double* /*record*/) {
    if (fpYWAdapter == nullptr)
        return Fail(kBadRequest);
    return Fail(GLMMStatus::kInternalError);
}

bool GLMMAccumStats::UpdateW0ForOrdinal(const double* /*record*/) {
    if (fpYWAdapter == nullptr)
        return Fail(kBadRequest);
    return Fail(GLMMStatus::kInternalError);
}

} // namespace AkGLMM_800
