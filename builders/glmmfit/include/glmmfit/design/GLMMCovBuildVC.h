#ifndef GLMMFIT_GLMMCOVBUILDVC_H
#define GLMMFIT_GLMMCOVBUILDVC_H

#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

// Variance components: the block of the scaled identity, one variance per effect. A block with
// several effects is served one effect at a time (dim the effect's levels), the vector forms
// concatenated; the descriptor's patternIndex is left for the caller to set to the effect.
class GLMMCovBuildVC : public IGLMMCovarBuilder {
public:
    GLMMCovBuildVC() = default;
    ~GLMMCovBuildVC() override;

    GLMM_COVAR_BUILDER_OVERRIDES
};

} // namespace GLMMCovar_800

#endif
