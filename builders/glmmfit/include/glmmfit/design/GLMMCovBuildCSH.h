#ifndef GLMMFIT_GLMMCOVBUILDCSH_H
#define GLMMFIT_GLMMCOVBUILDCSH_H

#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

// Heterogeneous compound symmetry: one standard deviation per row and one correlation common
// to every pair of rows, in the order σ_0, ρ, σ_1, ..., σ_n-1; one parameter,
// the standard deviation, for a block of order 1.
class GLMMCovBuildCSH : public IGLMMCovarBuilder {
public:
    GLMMCovBuildCSH() = default;
    ~GLMMCovBuildCSH() override;

    GLMM_COVAR_BUILDER_OVERRIDES
};

} // namespace GLMMCovar_800

#endif
