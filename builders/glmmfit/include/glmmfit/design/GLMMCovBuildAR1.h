#ifndef GLMMFIT_GLMMCOVBUILDAR1_H
#define GLMMFIT_GLMMCOVBUILDAR1_H

#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

// First-order autoregressive block: theta 0 is the variance sigma^2, theta 1 (order 2 and up)
// the correlation rho; entry (i, j) is sigma^2 rho^|i - j|. Powers are formed lag by lag, each
// lag's value the previous one's times rho.
class GLMMCovBuildAR1 : public IGLMMCovarBuilder {
public:
    GLMMCovBuildAR1() = default;
    ~GLMMCovBuildAR1() override;

    GLMM_COVAR_BUILDER_OVERRIDES

    // out becomes the dim x dim matrix with start on the diagonal and start rho^L at lag L
    // (rho = thetas[offset + 1] for dim >= 2); resized, cleared, only when its order differs.
    // The run is not checked. False when out cannot be resized.
    bool FillMatrix(double start, int dim, const std::vector<double>& thetas, int offset,
                    ReVero_820::AkSymMatrix& out) const;
    // out becomes the dim x dim matrix with L start rho^(L - 1) at lag L >= 1 and 0 on the
    // diagonal. The run is not checked. False when out cannot be resized.
    bool FillDerivMatrix(double start, int dim, const std::vector<double>& thetas, int offset,
                         ReVero_820::AkSymMatrix& out) const;
};

} // namespace GLMMCovar_800

#endif
