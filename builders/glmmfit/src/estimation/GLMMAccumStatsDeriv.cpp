// The derivative passes: gradient and Hessian of the objective in the covariance parameters (not
// built yet: false with status 230055).

#include "glmmfit/estimation/GLMMAccumStats.h"

#include "glmmfit/settings/GLMMStatus.h"

#include <algorithm>
#include <vector>

namespace AkGLMM_800 {

bool GLMMAccumStats::FinishComputeDeriv() {
    return Fail(GLMMStatus::kInternalError);
}

void GLMMAccumStats::ComputeFisherHess() {}

} // namespace AkGLMM_800
