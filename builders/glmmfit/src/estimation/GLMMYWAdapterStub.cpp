// Temporary stand-in for the pseudo-response adapter's implementation, so that the library
// links before the adapter lands; the adapter's own source replaces this file.

#include "glmmfit/estimation/GLMMYWAdapter.h"

#include "glmmfit/settings/GLMMStatus.h"

namespace AkGLMM_800 {

AkCommon_820::AkStatus GLMMYWAdapter::ComputeNuW(const std::vector<int>&, const std::vector<double>&,
                                                 const std::vector<int>&, const double*, double&, double&) const {
    return GLMMStatus::Error(GLMMStatus::kInternalError);
}

} // namespace AkGLMM_800
