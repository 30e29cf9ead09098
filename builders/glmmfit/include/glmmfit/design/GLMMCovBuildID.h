#ifndef GLMMFIT_GLMMCOVBUILDID_H
#define GLMMFIT_GLMMCOVBUILDID_H

#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

// Scaled identity: one variance on the diagonal, zero elsewhere.
class GLMMCovBuildID : public IGLMMCovarBuilder {
public:
    GLMMCovBuildID() = default;
    ~GLMMCovBuildID() override;

    GLMM_COVAR_BUILDER_OVERRIDES
};

} // namespace GLMMCovar_800

#endif
