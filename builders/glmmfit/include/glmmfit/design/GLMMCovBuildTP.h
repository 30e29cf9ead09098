#ifndef GLMMFIT_GLMMCOVBUILDTP_H
#define GLMMFIT_GLMMCOVBUILDTP_H

#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

// Toeplitz block: one variance σ² and one correlation per lag, σ² at lag 0 and σ² ρ_L at lag
// L = |i - j|; dim parameters, σ² first, then ρ_1 .. ρ_dim-1. The R-inverse products use
// Ṙ_σ² = R / σ², so that they need neither the derivative nor a product for σ².
class GLMMCovBuildTP : public IGLMMCovarBuilder {
public:
    GLMMCovBuildTP() = default;
    ~GLMMCovBuildTP() override;

    GLMM_COVAR_BUILDER_OVERRIDES

    // out becomes the dim x dim matrix (cleared, or resized) with start at lag 0 and
    // θ[offset + L] · start at lag L: the block for start = σ², its derivative by σ² for 1.
    bool FillMatrix(double start, int dim, const std::vector<double>& thetas, int offset,
                    ReVero_820::AkSymMatrix& out) const;
    // out becomes the dim x dim zero matrix (cleared, or resized) with value at every entry of
    // the given lag.
    bool FillDerivMatrix(double value, int dim, ReVero_820::AkSymMatrix& out, int lag) const;
};

} // namespace GLMMCovar_800

#endif
