#ifndef GLMMFIT_GLMMCOVBUILDUN_H
#define GLMMFIT_GLMMCOVBUILDUN_H

#include "glmmfit/design/IGLMMCovarBuilder.h"

namespace GLMMCovar_800 {

// Unstructured block: its thetas are the block's own elements, the packed lower triangle row by
// row (theta k is element (r, c), k = r(r + 1)/2 + c), dim(dim + 1)/2 of them. Variances are
// bounded below by 0, covariances are free; second derivatives are all zero.
class GLMMCovBuildUN : public IGLMMCovarBuilder {
public:
    GLMMCovBuildUN() = default;
    ~GLMMCovBuildUN() override;

    GLMM_COVAR_BUILDER_OVERRIDES

    // Row r and column c (c <= r) of the block element that theta k of the packed lower
    // triangle stands for.
    static void GetThetaRowColIndex(const int& k, int& r, int& c);
    // The derivative by the element (r, c) given by its position instead of its theta index:
    // the zero matrix with 1 at (r, c) and (c, r).
    bool GetFirstDeriv(int dim, const std::vector<double>& thetas, int offset, int r, int c,
                       ReVero_820::AkSymMatrix& out) const;
};

} // namespace GLMMCovar_800

#endif
