#ifndef GLMMFIT_GLMMCOVBUILDCS_H
#define GLMMFIT_GLMMCOVBUILDCS_H

#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

// Compound symmetry: theta 0 is the diagonal offset added to every variance, theta 1 the
// covariance common to every pair of rows (and added to the diagonal); one parameter, the
// variance, for a block of order 1.
class GLMMCovBuildCS : public IGLMMCovarBuilder {
public:
    GLMMCovBuildCS() = default;
    ~GLMMCovBuildCS() override;

    GLMM_COVAR_BUILDER_OVERRIDES
};

} // namespace GLMMCovar_800

#endif
