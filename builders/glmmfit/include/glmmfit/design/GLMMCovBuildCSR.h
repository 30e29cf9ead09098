#ifndef GLMMFIT_GLMMCOVBUILDCSR_H
#define GLMMFIT_GLMMCOVBUILDCSR_H

#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

// Compound symmetry in the correlation metric: theta 0 is the variance of every row, theta 1
// the correlation common to every pair; one parameter, the variance, for a block of order 1.
class GLMMCovBuildCSR : public IGLMMCovarBuilder {
public:
    GLMMCovBuildCSR() = default;
    ~GLMMCovBuildCSR() override;

    GLMM_COVAR_BUILDER_OVERRIDES
};

} // namespace GLMMCovar_800

#endif
