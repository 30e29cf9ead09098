#ifndef GLMMFIT_GLMMCOVBUILDARH1_H
#define GLMMFIT_GLMMCOVBUILDARH1_H

#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

// Heterogeneous first-order autoregressive block: one standard deviation per row and a shared
// correlation rho, entry (i, j) = sigma_i sigma_j rho^|i - j|. The run is sigma_0, rho,
// sigma_1, ..., sigma_{dim-1} (only sigma_0 for order 1). Powers of rho come from pow, so
// rho^0 is 1 also for rho = 0.
class GLMMCovBuildARH1 : public IGLMMCovarBuilder {
public:
    GLMMCovBuildARH1() = default;
    ~GLMMCovBuildARH1() override;

    GLMM_COVAR_BUILDER_OVERRIDES
};

} // namespace GLMMCovar_800

#endif
