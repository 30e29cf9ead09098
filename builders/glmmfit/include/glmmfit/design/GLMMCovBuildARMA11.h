#ifndef GLMMFIT_GLMMCOVBUILDARMA11_H
#define GLMMFIT_GLMMCOVBUILDARMA11_H

#include "glmmfit/design/IGLMMCovarBuilder.h"
#include "statbase/matrix/AkSymMatrix.h"

namespace GLMMCovar_800 {

// Autoregressive moving average (1,1) block: theta 0 the variance sigma^2, theta 1 (order 2 and
// up) phi, theta 2 (order 3 and up) rho; sigma^2 on the diagonal and sigma^2 phi rho^(L - 1) at
// lag L >= 1, formed lag by lag.
//
// The R-inverse products use R = sigma^2 (I + phi C(rho)): the derivative by sigma^2 is
// R / sigma^2 and the one by phi (R - sigma^2 I) / phi.
class GLMMCovBuildARMA11 : public IGLMMCovarBuilder {
public:
    GLMMCovBuildARMA11() = default;
    ~GLMMCovBuildARMA11() override;

    GLMM_COVAR_BUILDER_OVERRIDES

    // out becomes the dim x dim matrix with 0 (zeroDiagonal) or start on the diagonal, start phi
    // at lag 1 and each further lag the previous lag's value times rho (rho = thetas[offset + 2]
    // for dim >= 3); resized, cleared, only when its order differs. The run is not checked.
    // False when out cannot be resized.
    bool FillMatrix(double start, double phi, int dim, const std::vector<double>& thetas, int offset,
                    ReVero_820::AkSymMatrix& out, bool zeroDiagonal) const;
    // out becomes the dim x dim matrix with (L - 1) start phi rho^(L - 2) at lag L >= 2 and 0
    // elsewhere. The run is not checked. False when out cannot be resized.
    bool FillDerivMatrix(double start, double phi, int dim, const std::vector<double>& thetas, int offset,
                         ReVero_820::AkSymMatrix& out) const;
};

} // namespace GLMMCovar_800

#endif
