#ifndef GENLINFIT_SRC_GZLROWPRODUCT_H
#define GENLINFIT_SRC_GZLROWPRODUCT_H

#include <cstddef>

namespace GZLM_NAMESPACE_800 {
namespace GZLInline {

// The lower triangle of the packed matrix h (order n) += sum_t z_t x_t' over `rows` rows: x the
// rows one after another at stride xStride, z their weighted values at stride zStride. Every
// element takes its rows' terms z_t[i] x_t[j] in the rows' order after its value in h, so the
// result is that of row-by-row updates to the bit. The vector loads reach up to three values
// past the last row's n values, which must be readable. This is the two-lane road that
// GZLHessianMatrix::AddPackedBlock takes on processors without AVX2 (four lanes otherwise).
#if defined(__x86_64__) && defined(__GNUC__)
// Whether the processor has 256-bit registers (AVX2), where the kernels take four lanes; asked
// once a process.
bool WideRegisters();
#endif

void AddRowProductTwoLanes(double* h, int n, const double* z, std::size_t zStride, const double* x,
                           std::size_t xStride, int rows);

} // namespace GZLInline
} // namespace GZLM_NAMESPACE_800

#endif
