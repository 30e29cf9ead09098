#ifndef GLMMFIT_GLMMCOVBUILDHF_H
#define GLMMFIT_GLMMCOVBUILDHF_H

#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

// Huynh-Feldt: one variance per row and a shared parameter λ, in the order v_0, λ,
// v_1, ..., v_n-1; element (i, j), i != j, is the mean of the two variances minus λ. One
// parameter, the variance, for a block of order 1.
class GLMMCovBuildHF : public IGLMMCovarBuilder {
public:
    GLMMCovBuildHF() = default;
    ~GLMMCovBuildHF() override;

    GLMM_COVAR_BUILDER_OVERRIDES
};

} // namespace GLMMCovar_800

#endif
