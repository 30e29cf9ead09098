#ifndef GENLINFIT_SRC_GZLROWPRODUCT_H
#define GENLINFIT_SRC_GZLROWPRODUCT_H

#include <cstddef>
#include <cstring>

namespace GZLM_NAMESPACE_800 {
namespace GZLInline {

// The widest lanes of doubles the processor's registers hold, which the lane kernels of the
// iteration pass take: 8 with 512-bit registers (AVX-512F), 4 with 256-bit ones (AVX2), 2
// otherwise. Asked once a process. Every lane count gives the same bits: each lane does the
// row-by-row operations in their order, without fused multiply-add.
int RegisterLanes();

// The lane count the kernels take when asked for `lanes`: the widest of 2, 4 and 8 that is at
// most both `lanes` and RegisterLanes(), so a road the processor lacks is never taken.
int UsableLanes(int lanes);

// Lanes values p[0], p[stride], ... into the vector v (one load when stride is 1); a stride 0
// gives every lane p[0].
template <class Vec, int Lanes>
__attribute__((always_inline)) inline void LoadLanes(const double* p, std::size_t stride, Vec& v) {
    if (stride == 1) {
        std::memcpy(&v, p, sizeof v);
    } else {
        double in[Lanes];
        for (int l = 0; l < Lanes; ++l)
            in[l] = p[static_cast<std::size_t>(l) * stride];
        std::memcpy(&v, in, sizeof v);
    }
}

// How far past the last row's n values the vector loads and stores of the kernels below reach:
// nowhere (storage of exactly the rows' size will do).
constexpr int kRowProductReach = 0;

// g[0 .. n) += sum_t f[t] x_t over `rows` rows one after another at stride xStride (at least n),
// in UsableLanes(lanes) lanes: every element takes its rows' terms x_t[i] f[t] in the rows' order
// after its value in g, as row-by-row updates give it, to the bit. Only the rows' n values are
// read.
void AddScaledRowsInLanes(int lanes, double* g, int n, const double* x, std::size_t xStride, const double* f,
                          int rows);

// z_t = weights[t] x_t for `rows` rows of n values one after another (x and z both at stride
// n), in UsableLanes(lanes) lanes: nothing past the last row is read or written (a row's last
// vector may reach into the next row's values, which that row then writes). The same bits on
// every lane count.
void WeightRowsInLanes(int lanes, const double* x, const double* weights, int rows, int n, double* z);

// The lower triangle of the packed matrix h (order n) += sum_t z_t x_t' over `rows` rows: x the
// rows one after another at stride xStride, z their weighted values at stride zStride. Every
// element takes its rows' terms z_t[i] x_t[j] in the rows' order after its value in h, so the
// result is that of row-by-row updates to the bit. Only the rows' n values and the matrix's
// lower triangle are read or written. In UsableLanes(lanes) lanes;
// GZLHessianMatrix::AddPackedBlock takes RegisterLanes().
void AddRowProductInLanes(int lanes, double* h, int n, const double* z, std::size_t zStride, const double* x,
                          std::size_t xStride, int rows);

// AddRowProductInLanes and AddScaledRowsInLanes(lanes, g, n, x, xStride, f, rows) together, the
// same bits as the two: with two and four lanes the gradient's sums are a row of the strip of
// the matrix's last rows, which reads each row's values once for both; with eight the two
// separately. g holds n values.
void AddRowProductAndScaledRowsInLanes(int lanes, double* h, int n, const double* z, std::size_t zStride,
                                       const double* x, std::size_t xStride, int rows, double* g, const double* f);

// AddRowProductInLanes of the weighted rows z_t = weights[t] x_t without them: each tile forms
// the weighted values it broadcasts, weights[t] x_t[i], as WeightRowsInLanes forms them, from the
// row it reads anyway, so the same bits as WeightRowsInLanes then AddRowProductInLanes, without
// writing the weighted rows and reading them back. With g, the gradient's sums too, as
// AddRowProductAndScaledRowsInLanes adds them. Two and four lanes; false with eight, whose strips
// read the weighted rows (nothing is done then). With prefetch, the prefetchBytes bytes from it
// (the next block's rows, say) are asked of memory a cache line at a time over the update's first
// loops, so they arrive while it runs; nothing there is read.
bool AddWeightedRowProductInLanes(int lanes, double* h, int n, const double* weights, const double* x,
                                  std::size_t xStride, int rows, double* g = nullptr, const double* f = nullptr,
                                  const void* prefetch = nullptr, std::size_t prefetchBytes = 0);

} // namespace GZLInline
} // namespace GZLM_NAMESPACE_800

#endif
