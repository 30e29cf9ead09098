#ifndef GLMMFIT_GLMMCOVBUILDAD1_H
#define GLMMFIT_GLMMCOVBUILDAD1_H

#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

// First-order ante-dependence block over ordered rows: each row has its own standard deviation
// and each pair of neighbouring rows its own correlation; rows further apart are correlated by
// the product of the neighbour correlations between them. The 2 dim - 1 thetas alternate,
// σ_0, ρ_0, σ_1, ρ_1, ..., ρ_dim-2, σ_dim-1 (σ_i at 2i, ρ_i between rows i and i + 1 at
// 2i + 1), and element (i, j), i >= j, is σ_i σ_j ρ_j ρ_j+1 ... ρ_i-1.
class GLMMCovBuildAD1 : public IGLMMCovarBuilder {
public:
    GLMMCovBuildAD1() = default;
    ~GLMMCovBuildAD1() override;

    GLMM_COVAR_BUILDER_OVERRIDES
};

} // namespace GLMMCovar_800

#endif
