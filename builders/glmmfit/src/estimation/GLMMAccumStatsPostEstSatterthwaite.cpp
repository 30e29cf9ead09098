// The Satterthwaite matrices of a general target's super-subject: they need the products of the
// inverse residual blocks with their derivatives, which are not built yet.

#include "glmmfit/estimation/GLMMAccumStats.h"

#include "glmmfit/settings/GLMMStatus.h"

namespace AkGLMM_800 {

bool GLMMAccumStats::ComputeMats4Satterthwaite() {
    return Fail(GLMMStatus::kInternalError);
}

} // namespace AkGLMM_800
