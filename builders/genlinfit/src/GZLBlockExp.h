#ifndef GENLINFIT_SRC_GZLBLOCKEXP_H
#define GENLINFIT_SRC_GZLBLOCKEXP_H

#include <cstddef>

namespace GZLM_NAMESPACE_800 {
namespace GZLInline {

// y[t] = e^x[t] for n values, each x[t] in [-708, 709] (the range inside which the log and logit
// links take the exponential; values outside are clamped to it, their results to be replaced by
// the caller). The reduction x = k ln 2 + r (ln 2 in two parts, |r| <= ln 2 / 2), a Taylor
// polynomial of degree 13 in r and the scaling by 2^k take plain additions, multiplications and
// integer shifts, element by element, in as many lanes as the processor's registers hold (eight,
// four or two): the results are the same bit for bit on every machine, within 2 units in the last
// place of the correctly rounded e^x (std::exp is within 1). In RegisterLanes() lanes.
void BlockExp(const double* x, double* y, int n);
// The same in UsableLanes(lanes) lanes.
void BlockExpInLanes(int lanes, const double* x, double* y, int n);

// The row step of a Poisson fit with the log link for n rows whose e[t] = e^eta[t] is given,
// response y[t * yStride], frequency weight f[t * fStride] and scale weight w[t * wStride]
// (a stride 0 reads one value for every row). For a plain row, one with eta in [-708, 709], a
// mean e^eta of at least 1e-100 and f w / phiKernel != 0, plain[t] is nonzero and
//   term[t]   = the row's log-likelihood kernel term, f w / phiKernel times (y eta - mu), or
//               -(f w / phiKernel) mu for y = 0,
//   factor[t] = f w (y - mu) / (v g1 phiGradient) with v = mu and g1 = 1 / mu,
//   weight[t] = f w / (phiHessian v g1 g1),
// each with the same operations in the same order as the row-by-row forms, so the same bits.
// Other rows get plain[t] = 0 (and values the caller ignores): they take the row-by-row road.
// In RegisterLanes() lanes; the same results on every lane count.
void BlockPoissonLogStep(const double* eta, const double* e, const double* y, std::size_t yStride,
                         const double* f, std::size_t fStride, const double* w, std::size_t wStride, int n,
                         double phiKernel, double phiGradient, double phiHessian, double* term, double* factor,
                         double* weight, long long* plain);
// The same in UsableLanes(lanes) lanes.
void BlockPoissonLogStepInLanes(int lanes, const double* eta, const double* e, const double* y,
                                std::size_t yStride, const double* f, std::size_t fStride, const double* w,
                                std::size_t wStride, int n, double phiKernel, double phiGradient,
                                double phiHessian, double* term, double* factor, double* weight,
                                long long* plain);

} // namespace GZLInline
} // namespace GZLM_NAMESPACE_800

#endif
