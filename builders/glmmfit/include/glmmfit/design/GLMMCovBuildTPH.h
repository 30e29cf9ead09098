#ifndef GLMMFIT_GLMMCOVBUILDTPH_H
#define GLMMFIT_GLMMCOVBUILDTPH_H

#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

// Heterogeneous Toeplitz block: a standard deviation σ_i per row and a correlation ρ_L per lag,
// σ_i² on the diagonal and σ_i σ_j ρ_|i-j| elsewhere; 2 dim - 1 parameters alternating in the
// run, σ_0, ρ_1, σ_1, ρ_2, ..., σ_dim-1 (σ_i at 2i, ρ_L at 2L - 1).
class GLMMCovBuildTPH : public IGLMMCovarBuilder {
public:
    GLMMCovBuildTPH() = default;
    ~GLMMCovBuildTPH() override;

    GLMM_COVAR_BUILDER_OVERRIDES
};

} // namespace GLMMCovar_800

#endif
