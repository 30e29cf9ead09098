#ifndef GLMMFIT_GLMMCOVBUILDFAH1_H
#define GLMMFIT_GLMMCOVBUILDFAH1_H

#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

// First-order factor-analytic block with a heterogeneous diagonal: one loading lambda_i and one
// offset d_i per row, (i, i) = lambda_i^2 + d_i and (i, j) = lambda_i lambda_j. The 2 dim
// thetas alternate by row: lambda_i at position 2i, d_i at 2i + 1. Only the offsets are bounded
// (d_i >= 0).
class GLMMCovBuildFAH1 : public IGLMMCovarBuilder {
public:
    GLMMCovBuildFAH1() = default;
    ~GLMMCovBuildFAH1() override;

    GLMM_COVAR_BUILDER_OVERRIDES
};

} // namespace GLMMCovar_800

#endif
