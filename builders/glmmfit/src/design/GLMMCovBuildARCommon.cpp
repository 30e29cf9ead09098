/*
 * Implements the out-of-line helpers for autoregressive blocks: a code for positive definiteness
 * taken from a Cholesky factorization, and scaled copies and products of symmetric matrices
 * written into a matrix the caller owns. The product helpers report failure by returning false.
 */
#include "GLMMCovBuildARCommon.h"

#include "GLMMCovBuildCommon.h"
#include "glmmfit/design/IGLMMCovarBuilder.h"

#include <cmath>

namespace GLMMCovar_800 {
namespace CovBuildARCommon {

using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;

int CholeskyPdCode(AkSymMatrix& block) {
    // A NaN or infinite element would pass through the factorization as a zeroed pivot and
    // look singular; such a block is not computable.
    for (double v : block.AsVectorConst()) {
        if (!std::isfinite(v))
            return 2;
    }
    double minDiag = 0.0;
    if (block.LTChol(kCovarPdTolerance, minDiag, false) < 0)
        return 2;
    // Clearly negative values must be sorted out before the test on the absolute value, which
    // treats both sides of 0 alike.
    if (!std::isfinite(minDiag) || minDiag < -kCovarPdTolerance)
        return 2;
    if (std::fabs(minDiag) < kCovarPdTolerance)
        return 1;
    return 0;
}

bool ScaledCopy(const IAkSymMatrix& src, double factor, IAkSymMatrix& out) {
    // Clearing out would wipe the source when both are the same matrix, so that case is scaled in
    // place.
    if (&src == &out) {
        out.MultiplyByNumber(factor);
        return true;
    }
    if (!CovBuildCommon::MakeZero(out, src.GetNRows()))
        return false;
    return out.ComputeAXpY(factor, src);
}

bool Sandwich(const IAkSymMatrix& rInv, const IAkSymMatrix& middle, IAkSymMatrix& out) {
    if (middle.GetNRows() != rInv.GetNRows())
        return false;
    return rInv.ComputeGSG(middle, out);
}

// As P_l is rInv Rdot_l rInv, swapping k and l gives the same sum; only the matrices that are
// looked up differ.
bool GeneralPairProduct(int k, int l, const IAkSymMatrix& rInv, const std::vector<IAkSymMatrix*>& rDots,
                        const std::vector<IAkSymMatrix*>& rInvRdotRinvs, IAkSymMatrix& out) {
    const IAkSymMatrix* rDot = ListEntry(rDots, k);
    const IAkSymMatrix* prod = ListEntry(rInvRdotRinvs, l);
    if (rDot == nullptr || prod == nullptr)
        return false;
    return rDot->ComputeMGN(rInv, *prod, out);
}

} // namespace CovBuildARCommon
} // namespace GLMMCovar_800
