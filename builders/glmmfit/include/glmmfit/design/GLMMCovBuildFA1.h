#ifndef GLMMFIT_GLMMCOVBUILDFA1_H
#define GLMMFIT_GLMMCOVBUILDFA1_H

#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

// First-order factor-analytic block: one loading lambda_i per row and one diagonal offset d
// shared by all rows, (i, i) = lambda_i^2 + d and (i, j) = lambda_i lambda_j. The dim + 1
// thetas are lambda_0, d, lambda_1, ..., lambda_dim-1 (d at position 1, lambda_i at i + 1 for
// i >= 1). Only d is bounded (d >= 0); the block is singular when d is 0.
class GLMMCovBuildFA1 : public IGLMMCovarBuilder {
public:
    GLMMCovBuildFA1() = default;
    ~GLMMCovBuildFA1() override;

    GLMM_COVAR_BUILDER_OVERRIDES
};

} // namespace GLMMCovar_800

#endif
