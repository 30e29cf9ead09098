#ifndef GLMMFIT_GLMMCOVBUILDTPT_H
#define GLMMFIT_GLMMCOVBUILDTPT_H

#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

// Banded Toeplitz block: the Toeplitz block with only its first t lags (lag 0 included) kept,
// 0 at lags t and beyond; the smaller of dim and t parameters, σ² first, then ρ_1 .. ρ_t-1.
// With one band the block is σ² times the identity and is served as the scaled identity is,
// through the vector forms for any order.
class GLMMCovBuildTPt : public IGLMMCovarBuilder {
public:
    // A band count t below 1 gives the two bands of a tridiagonal block.
    explicit GLMMCovBuildTPt(int t);
    ~GLMMCovBuildTPt() override;

    GLMM_COVAR_BUILDER_OVERRIDES

    int GetBandCount() const { return fBandCount; }

    // out becomes the dim x dim matrix (cleared, or resized) with start at lag 0 and
    // θ[offset + L] · start at the lags 1 <= L < t.
    bool FillMatrix(double start, int dim, const std::vector<double>& thetas, int offset,
                    ReVero_820::AkSymMatrix& out) const;
    // out becomes the dim x dim zero matrix (cleared, or resized) with value at every entry of
    // the given lag; with one band there is no lag to fill and only the zero matrix is made.
    bool FillDerivMatrix(double value, int dim, ReVero_820::AkSymMatrix& out, int lag) const;

private:
    int fBandCount;
};

} // namespace GLMMCovar_800

#endif
