#ifndef GLMMFIT_GLMMCOVBUILDUNR_H
#define GLMMFIT_GLMMCOVBUILDUNR_H

#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

// Unstructured block in the correlation metric: row by row, the row's standard deviation σ_r
// and then its correlations ρ_r0 .. ρ_r,r-1 with the earlier rows (σ_r at r(r + 1)/2 of the
// run, ρ_rc at r(r + 1)/2 + 1 + c), dim(dim + 1)/2 thetas. The block has σ_i² on the diagonal
// and σ_i σ_j ρ_ij off it; standard deviations are bounded below by 0, correlations by -1
// and 1.
class GLMMCovBuildUNR : public IGLMMCovarBuilder {
public:
    GLMMCovBuildUNR() = default;
    ~GLMMCovBuildUNR() override;

    GLMM_COVAR_BUILDER_OVERRIDES
};

} // namespace GLMMCovar_800

#endif
