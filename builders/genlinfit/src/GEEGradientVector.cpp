/*
 * Adds up matrix-by-vector products of length p, one for each successful Increment, until Clear
 * sets the sum back to zero.
 */
#include "genlinfit/GEEGradientVector.h"

#include "statbase/core/AkDisplay.h"

#include <algorithm>

namespace GZLM_NAMESPACE_800 {

using ReVero_820::AkRectMatrix;

GEEGradientVector::GEEGradientVector(int p)
    : fP(std::max(p, 0)), fvSum(static_cast<std::size_t>(fP), 0.0), fvProduct(static_cast<std::size_t>(fP), 0.0) {}

// Returns false and leaves the sum unchanged when the row count is not p or the product fails;
// fvProduct is only scratch space.
bool GEEGradientVector::Increment(const AkRectMatrix& m, const std::vector<double>& u) {
    if (m.GetNRows() != fP || !m.ComputeRV(u, fvProduct))
        return false;
    for (std::size_t i = 0; i < fvSum.size(); ++i)
        fvSum[i] += fvProduct[i];
    return true;
}

void GEEGradientVector::Clear() {
    std::fill(fvSum.begin(), fvSum.end(), 0.0);
}

void GEEGradientVector::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GEEGradientVector display start");
    DisplayDV("the vector of gradients ", fvSum, false);
    DisplayText(1L, "GEEGradientVector display end");
}

} // namespace GZLM_NAMESPACE_800
