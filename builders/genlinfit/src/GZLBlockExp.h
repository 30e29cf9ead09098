#ifndef GENLINFIT_SRC_GZLBLOCKEXP_H
#define GENLINFIT_SRC_GZLBLOCKEXP_H

namespace GZLM_NAMESPACE_800 {
namespace GZLInline {

// y[t] = e^x[t] for n values, each x[t] in [-708, 709] (the range inside which the log and logit
// links take the exponential; values outside are clamped to it, their results to be replaced by
// the caller). The reduction x = k ln 2 + r (ln 2 in two parts, |r| <= ln 2 / 2), a Taylor
// polynomial of degree 13 in r and the scaling by 2^k take plain additions, multiplications and
// integer shifts, element by element, in four lanes where the processor has AVX2 and two
// otherwise: the results are the same bit for bit on every machine, within 2 units in the last
// place of the correctly rounded e^x (std::exp is within 1).
void BlockExp(const double* x, double* y, int n);
// The same in two lanes on every processor (the road BlockExp takes without AVX2).
void BlockExpTwoLanes(const double* x, double* y, int n);

} // namespace GZLInline
} // namespace GZLM_NAMESPACE_800

#endif
