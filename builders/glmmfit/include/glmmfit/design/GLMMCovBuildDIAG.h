#ifndef GLMMFIT_GLMMCOVBUILDDIAG_H
#define GLMMFIT_GLMMCOVBUILDDIAG_H

#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

// Diagonal block: one variance per row.
class GLMMCovBuildDIAG : public IGLMMCovarBuilder {
public:
    GLMMCovBuildDIAG() = default;
    ~GLMMCovBuildDIAG() override;

    GLMM_COVAR_BUILDER_OVERRIDES
};

} // namespace GLMMCovar_800

#endif
