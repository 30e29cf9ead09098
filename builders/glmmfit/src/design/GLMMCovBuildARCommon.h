#ifndef GLMMFIT_SRC_GLMMCOVBUILDARCOMMON_H
#define GLMMFIT_SRC_GLMMCOVBUILDARCOMMON_H

// Steps shared by the autoregressive covariance builders (AR1, ARH1, ARMA11): lag-by-lag
// filling of a block, the Cholesky positive-definiteness code and the plain forms of the
// R-inverse products.

#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/matrix/IAkSymMatrix.h"

#include <cstddef>
#include <vector>

namespace GLMMCovar_800 {
namespace CovBuildARCommon {

// Below this variance (AR1, ARMA11) or absolute value of phi (ARMA11) the R-inverse products
// do not use the identities that divide by the parameter: the products are then the zero
// matrix or formed as if R^-1 were I / sigma^2.
inline constexpr double kRInvShortcutThreshold = 1e-7;

// Every entry (i, i - lag) of the order-dim packed matrix becomes value.
inline void SetLag(ReVero_820::AkSymMatrix& out, int dim, int lag, double value) {
    double* p = out.AsVector().data();
    for (int i = lag; i < dim; ++i)
        p[static_cast<std::size_t>(i) * static_cast<std::size_t>(i + 1) / 2 + static_cast<std::size_t>(i - lag)] =
            value;
}

// The matrix at position k of a list of the R-inverse products or derivatives; null when the
// list has no matrix there.
inline const ReVero_820::IAkSymMatrix* ListEntry(const std::vector<ReVero_820::IAkSymMatrix*>& list, int k) {
    if (k < 0 || static_cast<std::size_t>(k) >= list.size())
        return nullptr;
    return list[static_cast<std::size_t>(k)];
}

// 0 positive definite, 1 singular, 2 not computable, from the pivot-tolerant Cholesky
// factorization of the block (factored in place): the factor's smallest diagonal element below
// -tolerance or not finite gives 2, within the tolerance of 0 gives 1. A pivot that is not above
// the tolerance times its row's diagonal is zeroed, so an indefinite block answers 1.
int CholeskyPdCode(ReVero_820::AkSymMatrix& block);

// out = factor * src, out first made the zero matrix of src's order (src may be out itself);
// false when out cannot take src's kind.
bool ScaledCopy(const ReVero_820::IAkSymMatrix& src, double factor, ReVero_820::IAkSymMatrix& out);

// out = rInv * middle * rInv; false when the orders differ.
bool Sandwich(const ReVero_820::IAkSymMatrix& rInv, const ReVero_820::IAkSymMatrix& middle,
              ReVero_820::IAkSymMatrix& out);

// The plain form of the product of two first derivatives, out = rInv Rdot_k P_l + P_l Rdot_k
// rInv with Rdot_k = rDots[k] and P_l = rInvRdotRinvs[l]; false when a list has no matrix at
// its index or the product is refused.
bool GeneralPairProduct(int k, int l, const ReVero_820::IAkSymMatrix& rInv,
                        const std::vector<ReVero_820::IAkSymMatrix*>& rDots,
                        const std::vector<ReVero_820::IAkSymMatrix*>& rInvRdotRinvs, ReVero_820::IAkSymMatrix& out);

} // namespace CovBuildARCommon
} // namespace GLMMCovar_800

#endif
