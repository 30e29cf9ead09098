#ifndef GENLINFIT_SRC_GZLBLOCKLOGITSTEP_H
#define GENLINFIT_SRC_GZLBLOCKLOGITSTEP_H

#include <cstddef>

namespace GZLM_NAMESPACE_800 {
namespace GZLInline {

// The row step of a binomial fit with the logit link and a single 0/1 dependent for n rows
// whose e[t] = e^eta[t] is given, event indicator y[t] (0 or 1), frequency weight
// f[t * fStride] and scale weight w[t * wStride] (a stride 0 reads one value for every row). For
// a plain row, one with eta in [-708, 709] and a variance mu (1 - mu) of at least 1e-100 (so
// that the mean lies strictly between 0 and 1 and the link's second derivative is finite),
// plain[t] is nonzero and
//   mu[t]       = e / (1 + e), the fitted probability,
//   observed[t] = the fitted probability of the observed outcome: mu for an event, 1 - mu
//                 otherwise (the kernel term is coef[t] ln observed[t]),
//   coef[t]     = f w / phiKernel,
//   factor[t]   = f w (y - mu) / (v g1 phiGradient) with v = (1 - mu) mu and g1 = 1 / v,
//   weight[t]   = f w / (phiHessian v g1 g1),
// each with the same operations in the same order as the row-by-row forms, so the same bits.
// Other rows get plain[t] = 0 (and values the caller ignores): they take the row-by-row road.
// In the lanes RegisterLanes() gives (8, 4 or 2); the same results on every lane count.
void BlockLogitStep(const double* eta, const double* e, const double* y, const double* f, std::size_t fStride,
                    const double* w, std::size_t wStride, int n, double phiKernel, double phiGradient,
                    double phiHessian, double* mu, double* observed, double* coef, double* factor, double* weight,
                    long long* plain);
// The same in UsableLanes(lanes) lanes.
void BlockLogitStepInLanes(int lanes, const double* eta, const double* e, const double* y, const double* f,
                           std::size_t fStride, const double* w, std::size_t wStride, int n, double phiKernel,
                           double phiGradient, double phiHessian, double* mu, double* observed, double* coef,
                           double* factor, double* weight, long long* plain);

// The event indicators of n stored values y[t * yStride] of a single 0/1 dependent for the two
// usual codes: event[t] = ofOne where the value has the bits of 1, ofZero elsewhere (the answers
// for 0 and 1 asked of the settings by the caller). True when every value has the bits of 0 or
// of 1; otherwise the caller asks the settings for the rows of other values. Four lanes where the
// processor has AVX2 and the values lie one after another.
bool BlockEventIndicators(const double* y, std::size_t yStride, int n, double ofZero, double ofOne, double* event);

} // namespace GZLInline
} // namespace GZLM_NAMESPACE_800

#endif
