// Parameter bounds, step control and the linear constraints of the covariance parameters (not
// built yet: the operations answer false or nothing).

#include "glmmfit/estimation/GLMMAccumStats.h"

#include "glmmfit/settings/GLMMStatus.h"

#include <algorithm>
#include <vector>

namespace AkGLMM_800 {

bool GLMMAccumStats::CheckConstraints() {
    return false;
}

bool GLMMAccumStats::CheckSingleParamBoundType(std::vector<AkConst::AkSingleParamBoundType>& /*types*/,
                                               const std::vector<double>& /*direction*/) {
    return false;
}

bool GLMMAccumStats::ComputeSearchDirBound(const std::vector<AkConst::AkSingleParamBoundType>& /*types*/,
                                           std::vector<double>& /*direction*/) {
    return false;
}

bool GLMMAccumStats::ModifyEstParamsBound(const std::vector<double>& /*step*/, const ReVero_820::AkBitSet& /*which*/) {
    return false;
}

bool GLMMAccumStats::ComputeMaxStepLen(const std::vector<double>& /*direction*/,
                                       const ReVero_820::AkBitSet& /*atBound*/, double& /*maxStep*/) {
    return false;
}

void GLMMAccumStats::AdjustEstParamsInZone() {}

int GLMMAccumStats::GetNumOfConstr() const {
    return 0;
}

bool GLMMAccumStats::GetConstrCoeffs(int /*index*/, std::vector<double>& coeffs, double& rhs) const {
    std::fill(coeffs.begin(), coeffs.end(), 0.0);
    rhs = 0.0;
    return false;
}

} // namespace AkGLMM_800
