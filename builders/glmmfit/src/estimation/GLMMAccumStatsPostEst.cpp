// The beta-and-gamma and post-estimation passes (not built yet: false with status 230055).

#include "glmmfit/estimation/GLMMAccumStats.h"

#include "glmmfit/settings/GLMMStatus.h"

#include <algorithm>
#include <vector>

namespace AkGLMM_800 {

bool GLMMAccumStats::FinishComputeGamma() {
    return Fail(GLMMStatus::kInternalError);
}

bool GLMMAccumStats::FinishComputePostEst() {
    return Fail(GLMMStatus::kInternalError);
}

} // namespace AkGLMM_800
