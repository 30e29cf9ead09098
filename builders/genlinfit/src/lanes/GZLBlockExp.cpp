#include "GZLInlineForms.h"
#include "lanes/GZLLanes.h"
#include "lanes/GZLVectorForms.h"

#include <cstdint>
#include <cstring>

namespace GZLM_NAMESPACE_800 {
namespace GZLInline {

namespace {

constexpr double kLow = -708.0;
constexpr double kHigh = 709.0;
// Below this mean the log link's second derivative -1 / mu^2 may overflow: such rows take the
// row-by-row step, which asks the power function.
constexpr double kSmallestPlainMean = 1e-100;
constexpr double kLog2e = 1.4426950408889634;
// ln 2 = kLn2Hi + kLn2Lo; kLn2Hi has its last 11 bits zero, so k kLn2Hi is exact for |k| < 2^11.
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
// 1.5 2^52: adding it rounds to an integer, held in the low bits of the sum's representation.
constexpr double kRound = 6755399441055744.0;
constexpr std::uint64_t kBias = 1023;

// One step for Lanes values: Vec holds doubles and Int the same number of unsigned 64-bit
// integers (whose shifts are defined for every value), the arithmetic of both element by
// element. With double and std::uint64_t (one lane) the scalar road.
template <class Vec, class Int, int Lanes>
inline void ExpLanes(const double* x, double* y) {
    Vec v;
    std::memcpy(&v, x, sizeof v);
    const Vec low = Vec{} + kLow;
    const Vec high = Vec{} + kHigh;
    v = v < low ? low : v;
    v = v > high ? high : v;
    const Vec shifted = v * kLog2e + kRound;
    const Vec k = shifted - kRound;
    const Vec r = (v - k * kLn2Hi) - k * kLn2Lo;
    Vec p = Vec{} + 1.0 / 6227020800.0;
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    // 2^k from k + 1023 in the exponent field: the low bits of shifted's representation hold k
    // (plus a multiple of 2^51, which the shift by 52 drops).
    Int bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    bits = (bits + kBias) << 52;
    Vec scale;
    std::memcpy(&scale, &bits, sizeof scale);
    const Vec out = p * scale;
    std::memcpy(y, &out, sizeof out);
}

} // namespace

#if AK_GZL_LANES
namespace {

using namespace VectorForms;

// Lanes values p[0], p[stride], ... into v, as LoadLanes reads them, a stride 0 by one broadcast.
template <class Vec, int Lanes>
AK_GZL_INLINE void LoadRowValues(const double* p, std::size_t stride, Vec& v) {
    if (stride == 0)
        v = Vec{} + p[0];
    else
        LoadLanes<Vec, Lanes>(p, stride, v);
}

// One step of BlockPoissonLogStep for Lanes rows, each array from the step's first row; fw = f w
// and c = fw / phiKernel of the rows given. With kMask false the plain flags are left to the
// caller.
template <class Vec, int Lanes, bool kMask>
AK_GZL_INLINE void PoissonStepLanes(const double* eta, const double* e, const double* y,
                                                            std::size_t yStride, const Vec& fw, const Vec& c,
                                                            double phiGradient, double phiHessian, double* term,
                                                            double* factor, double* weight, long long* plain) {
    Vec ve, mu, vy;
    LoadLanes<Vec, Lanes>(eta, 1, ve);
    LoadLanes<Vec, Lanes>(e, 1, mu);
    LoadRowValues<Vec, Lanes>(y, yStride, vy);
    const Vec d = 1.0 / mu;
    const Vec zero = Vec{};
    const Vec kernel = vy == zero ? -c * mu : c * (vy * ve - mu);
    const Vec grad = fw * (vy - mu) / (mu * d * phiGradient);
    const Vec info = fw / (phiHessian * mu * d * d);
    std::memcpy(term, &kernel, sizeof kernel);
    std::memcpy(factor, &grad, sizeof grad);
    std::memcpy(weight, &info, sizeof info);
    if (kMask) {
        // The limits as vectors: a comparison with a scalar is made lane by lane.
        const auto ok = (ve >= Vec{} + kLow) & (ve <= Vec{} + kHigh) & (mu >= Vec{} + kSmallestPlainMean) &
                        (c != zero);
        std::memcpy(plain, &ok, sizeof ok);
    }
}

// fw and c of Lanes rows from their weights.
template <class Vec, int Lanes>
AK_GZL_INLINE void RowWeightFactors(const double* f, std::size_t fStride, const double* w,
                                                            std::size_t wStride, double phiKernel, Vec& fw,
                                                            Vec& c) {
    Vec vf, vw;
    LoadRowValues<Vec, Lanes>(f, fStride, vf);
    LoadRowValues<Vec, Lanes>(w, wStride, vw);
    fw = vf * vw;
    c = fw / phiKernel;
}

// The step for n rows; with kMaskWhenWeightsKeptOnce false, a call with both weights' strides 0
// leaves the plain flags of the rows before the last n % Lanes to the caller, the value c the
// rows share returned in c0 (0 otherwise).
template <class Vec, int Lanes, bool kMaskWhenWeightsKeptOnce>
AK_GZL_INLINE void PoissonStepBlock(const double* eta, const double* e, const double* y,
                                                            std::size_t yStride, const double* f,
                                                            std::size_t fStride, const double* w,
                                                            std::size_t wStride, int n, double phiKernel,
                                                            double phiGradient, double phiHessian, double* term,
                                                            double* factor, double* weight, long long* plain,
                                                            double& c0) {
    int t = 0;
    Vec fw, c;
    c0 = 0.0;
    if (fStride == 0 && wStride == 0) {
        // Weights kept once: every row's fw and c are the same values, worked out once.
        RowWeightFactors<Vec, Lanes>(f, 0, w, 0, phiKernel, fw, c);
        c0 = c[0];
        for (; t + Lanes <= n; t += Lanes) {
            const std::size_t r = static_cast<std::size_t>(t);
            PoissonStepLanes<Vec, Lanes, kMaskWhenWeightsKeptOnce>(eta + r, e + r, y + r * yStride, yStride, fw, c,
                                                                   phiGradient, phiHessian, term + r, factor + r,
                                                                   weight + r, plain + r);
        }
    } else {
        for (; t + Lanes <= n; t += Lanes) {
            const std::size_t r = static_cast<std::size_t>(t);
            RowWeightFactors<Vec, Lanes>(f + r * fStride, fStride, w + r * wStride, wStride, phiKernel, fw, c);
            PoissonStepLanes<Vec, Lanes, true>(eta + r, e + r, y + r * yStride, yStride, fw, c, phiGradient,
                                               phiHessian, term + r, factor + r, weight + r, plain + r);
        }
    }
    if (t == n)
        return;
    // The last rows, copied with the last row repeated after them.
    double in[5][Lanes];
    double out[3][Lanes];
    long long okOut[Lanes];
    for (int l = 0; l < Lanes; ++l) {
        const std::size_t r = static_cast<std::size_t>(t + l < n ? t + l : n - 1);
        in[0][l] = eta[r];
        in[1][l] = e[r];
        in[2][l] = y[r * yStride];
        in[3][l] = f[r * fStride];
        in[4][l] = w[r * wStride];
    }
    RowWeightFactors<Vec, Lanes>(in[3], 1, in[4], 1, phiKernel, fw, c);
    PoissonStepLanes<Vec, Lanes, true>(in[0], in[1], in[2], 1, fw, c, phiGradient, phiHessian, out[0], out[1],
                                       out[2], okOut);
    for (int l = 0; t + l < n; ++l) {
        term[t + l] = out[0][l];
        factor[t + l] = out[1][l];
        weight[t + l] = out[2][l];
        plain[t + l] = okOut[l];
    }
}

// e^x for n values Lanes at a time, the last n % Lanes each alone in a vector of copies.
template <class Vec, class Int, int Lanes>
AK_GZL_INLINE void ExpBlock(const double* x, double* y, int n) {
    int t = 0;
    for (; t + Lanes <= n; t += Lanes)
        ExpLanes<Vec, Int, Lanes>(x + t, y + t);
    for (; t < n; ++t) {
        double in[Lanes];
        double out[Lanes];
        for (int l = 0; l < Lanes; ++l)
            in[l] = x[t];
        ExpLanes<Vec, Int, Lanes>(in, out);
        y[t] = out[0];
    }
}

void BlockExp2(const double* x, double* y, int n) {
    ExpBlock<Pair2, IntPair2, 2>(x, y, n);
}

void BlockPoissonLogStep2(const double* eta, const double* e, const double* y, std::size_t yStride,
                          const double* f, std::size_t fStride, const double* w, std::size_t wStride, int n,
                          double phiKernel, double phiGradient, double phiHessian, double* term, double* factor,
                          double* weight, long long* plain) {
    double c0;
    PoissonStepBlock<Pair2, 2, true>(eta, e, y, yStride, f, fStride, w, wStride, n, phiKernel, phiGradient,
                                     phiHessian, term, factor, weight, plain, c0);
}

#if AK_GZL_X86_LANES
AK_GZL_AVX2 void BlockExp4(const double* x, double* y, int n) {
    ExpBlock<Quad4, IntQuad4, 4>(x, y, n);
}

AK_GZL_AVX512 void BlockExp8(const double* x, double* y, int n) {
    ExpBlock<Oct8, IntOct8, 8>(x, y, n);
}

AK_GZL_AVX2 void BlockPoissonLogStep4(
    const double* eta, const double* e, const double* y, std::size_t yStride, const double* f, std::size_t fStride,
    const double* w, std::size_t wStride, int n, double phiKernel, double phiGradient, double phiHessian,
    double* term, double* factor, double* weight, long long* plain) {
    double c0;
    PoissonStepBlock<Quad4, 4, true>(eta, e, y, yStride, f, fStride, w, wStride, n, phiKernel, phiGradient,
                                     phiHessian, term, factor, weight, plain, c0);
}

AK_GZL_AVX512 void BlockPoissonLogStep8(
    const double* eta, const double* e, const double* y, std::size_t yStride, const double* f, std::size_t fStride,
    const double* w, std::size_t wStride, int n, double phiKernel, double phiGradient, double phiHessian,
    double* term, double* factor, double* weight, long long* plain) {
    double c0;
    PoissonStepBlock<Oct8, 8, false>(eta, e, y, yStride, f, fStride, w, wStride, n, phiKernel, phiGradient,
                                     phiHessian, term, factor, weight, plain, c0);
    if (fStride != 0 || wStride != 0)
        return;
    // The plain flags of the weights kept once, written here rather than in the template: there
    // the comparisons' masks would be taken apart lane by lane (as 64-bit integers, which
    // AVX-512F alone cannot make from a mask), here they stay masks and select 1 or 0.
    const int whole = n - n % 8;
    if (!(c0 != 0.0)) {
        for (int t = 0; t < whole; ++t)
            plain[t] = 0;
        return;
    }
    const Oct8 zero = Oct8{};
    const IntOct8 one = IntOct8{} + 1;
    Oct8 yes;
    std::memcpy(&yes, &one, sizeof yes);
    const Oct8 low = zero + kLow;
    const Oct8 high = zero + kHigh;
    const Oct8 smallest = zero + kSmallestPlainMean;
    for (int t = 0; t < whole; t += 8) {
        Oct8 ve, mu;
        std::memcpy(&ve, eta + t, sizeof ve);
        std::memcpy(&mu, e + t, sizeof mu);
        Oct8 ok = ve >= low ? yes : zero;
        ok = ve <= high ? ok : zero;
        ok = mu >= smallest ? ok : zero;
        std::memcpy(plain + t, &ok, sizeof ok);
    }
}
#endif

#if AK_GZL_X86_LANES
// The first cols (below 8) of the eight values at p, zeros after, by a masked load, which reads
// nothing past them. Not forced in line: the eight-lane template that calls it is compiled
// without AVX-512F too, and it is taken in line where that template has been, in the function
// compiled for AVX-512F.
AK_GZL_AVX512 inline void MaskedLoad8(const double* p, int cols, Oct8& v) {
    v = _mm512_maskz_loadu_pd(static_cast<__mmask8>((1u << cols) - 1u), p);
}
#endif

// Eight rows' values of columns c0 .. c0 + 8 (at most cols of them, zeros after) as eight
// vectors of columns, lane k holding row k's value.
template <bool kAvx512>
AK_GZL_INLINE void TransposedColumns(const double* x, std::size_t stride,
                                                                               int cols, Oct8 c[8]) {
    Oct8 r[8];
    if (cols == 8) {
        std::memcpy(&r[0], x, sizeof r[0]);
        std::memcpy(&r[1], x + stride, sizeof r[1]);
        std::memcpy(&r[2], x + 2 * stride, sizeof r[2]);
        std::memcpy(&r[3], x + 3 * stride, sizeof r[3]);
        std::memcpy(&r[4], x + 4 * stride, sizeof r[4]);
        std::memcpy(&r[5], x + 5 * stride, sizeof r[5]);
        std::memcpy(&r[6], x + 6 * stride, sizeof r[6]);
        std::memcpy(&r[7], x + 7 * stride, sizeof r[7]);
    } else {
        // Nothing past the row's last value is read: masked loads with AVX-512F, else the values
        // copied into zeroed vectors.
#if AK_GZL_X86_LANES
        if constexpr (kAvx512) {
            // Written out (not a loop) so that the rows stay in registers.
            MaskedLoad8(x, cols, r[0]);
            MaskedLoad8(x + stride, cols, r[1]);
            MaskedLoad8(x + 2 * stride, cols, r[2]);
            MaskedLoad8(x + 3 * stride, cols, r[3]);
            MaskedLoad8(x + 4 * stride, cols, r[4]);
            MaskedLoad8(x + 5 * stride, cols, r[5]);
            MaskedLoad8(x + 6 * stride, cols, r[6]);
            MaskedLoad8(x + 7 * stride, cols, r[7]);
        } else
#endif
        {
            for (int k = 0; k < 8; ++k) {
                double in[8] = {};
                std::memcpy(in, x + static_cast<std::size_t>(k) * stride,
                            static_cast<std::size_t>(cols) * sizeof(double));
                std::memcpy(&r[k], in, sizeof r[k]);
            }
        }
    }
    // Pairs of rows interleaved (even and odd columns), then 128-bit lanes 0 and 2 or 1 and 3 of
    // two vectors taken twice over.
    const Oct8 t0 = __builtin_shufflevector(r[0], r[1], 0, 8, 2, 10, 4, 12, 6, 14);
    const Oct8 t1 = __builtin_shufflevector(r[0], r[1], 1, 9, 3, 11, 5, 13, 7, 15);
    const Oct8 t2 = __builtin_shufflevector(r[2], r[3], 0, 8, 2, 10, 4, 12, 6, 14);
    const Oct8 t3 = __builtin_shufflevector(r[2], r[3], 1, 9, 3, 11, 5, 13, 7, 15);
    const Oct8 t4 = __builtin_shufflevector(r[4], r[5], 0, 8, 2, 10, 4, 12, 6, 14);
    const Oct8 t5 = __builtin_shufflevector(r[4], r[5], 1, 9, 3, 11, 5, 13, 7, 15);
    const Oct8 t6 = __builtin_shufflevector(r[6], r[7], 0, 8, 2, 10, 4, 12, 6, 14);
    const Oct8 t7 = __builtin_shufflevector(r[6], r[7], 1, 9, 3, 11, 5, 13, 7, 15);
    const Oct8 u0 = __builtin_shufflevector(t0, t2, 0, 1, 4, 5, 8, 9, 12, 13);
    const Oct8 u1 = __builtin_shufflevector(t0, t2, 2, 3, 6, 7, 10, 11, 14, 15);
    const Oct8 u2 = __builtin_shufflevector(t1, t3, 0, 1, 4, 5, 8, 9, 12, 13);
    const Oct8 u3 = __builtin_shufflevector(t1, t3, 2, 3, 6, 7, 10, 11, 14, 15);
    const Oct8 u4 = __builtin_shufflevector(t4, t6, 0, 1, 4, 5, 8, 9, 12, 13);
    const Oct8 u5 = __builtin_shufflevector(t4, t6, 2, 3, 6, 7, 10, 11, 14, 15);
    const Oct8 u6 = __builtin_shufflevector(t5, t7, 0, 1, 4, 5, 8, 9, 12, 13);
    const Oct8 u7 = __builtin_shufflevector(t5, t7, 2, 3, 6, 7, 10, 11, 14, 15);
    c[0] = __builtin_shufflevector(u0, u4, 0, 1, 4, 5, 8, 9, 12, 13);
    c[4] = __builtin_shufflevector(u0, u4, 2, 3, 6, 7, 10, 11, 14, 15);
    c[2] = __builtin_shufflevector(u1, u5, 0, 1, 4, 5, 8, 9, 12, 13);
    c[6] = __builtin_shufflevector(u1, u5, 2, 3, 6, 7, 10, 11, 14, 15);
    c[1] = __builtin_shufflevector(u2, u6, 0, 1, 4, 5, 8, 9, 12, 13);
    c[5] = __builtin_shufflevector(u2, u6, 2, 3, 6, 7, 10, 11, 14, 15);
    c[3] = __builtin_shufflevector(u3, u7, 0, 1, 4, 5, 8, 9, 12, 13);
    c[7] = __builtin_shufflevector(u3, u7, 2, 3, 6, 7, 10, 11, 14, 15);
}

// The rows before the last rows % 8, eight at a time; the number of rows done.
template <bool kAvx512>
AK_GZL_INLINE int LinearPredictorsOct8(const double* x, int width, int rows, const double* beta,
                                       const double* offset, std::size_t offsetStride, double* eta) {
    const std::size_t w = static_cast<std::size_t>(width);
    int t = 0;
    for (; t + 8 <= rows; t += 8) {
        const std::size_t at = static_cast<std::size_t>(t);
        Oct8 e;
        if (offsetStride == 1) {
            std::memcpy(&e, offset + at, sizeof e);
        } else {
            // Through an array: an element written into e itself keeps e in memory.
            double in[8];
            for (int k = 0; k < 8; ++k)
                in[k] = offset[(at + static_cast<std::size_t>(k)) * offsetStride];
            std::memcpy(&e, in, sizeof e);
        }
        const double* xt = x + at * w;
        int c0 = 0;
        for (; c0 + 8 <= width; c0 += 8) {
            Oct8 c[8];
            TransposedColumns<kAvx512>(xt + c0, w, 8, c);
            const double* b = beta + c0;
            e += c[0] * b[0];
            e += c[1] * b[1];
            e += c[2] * b[2];
            e += c[3] * b[3];
            e += c[4] * b[4];
            e += c[5] * b[5];
            e += c[6] * b[6];
            e += c[7] * b[7];
        }
        if (c0 < width) {
            Oct8 c[8];
            TransposedColumns<kAvx512>(xt + c0, w, width - c0, c);
            // Written out (not a loop) so that the columns stay in registers; at most seven.
            const int cols = width - c0;
            const double* b = beta + c0;
            e += c[0] * b[0];
            if (cols > 1)
                e += c[1] * b[1];
            if (cols > 2)
                e += c[2] * b[2];
            if (cols > 3)
                e += c[3] * b[3];
            if (cols > 4)
                e += c[4] * b[4];
            if (cols > 5)
                e += c[5] * b[5];
            if (cols > 6)
                e += c[6] * b[6];
        }
        std::memcpy(eta + at, &e, sizeof e);
    }
    return t;
}

#if AK_GZL_X86_LANES
AK_GZL_AVX512 int LinearPredictors8(const double* x, int width, int rows, const double* beta, const double* offset,
                                    std::size_t offsetStride, double* eta) {
    return LinearPredictorsOct8<true>(x, width, rows, beta, offset, offsetStride, eta);
}

// Four rows' products of columns c0 .. c0 + 4 with their coefficients b as four vectors of
// columns, lane k holding row k's product: each row's four values in one load times b (the
// products a row-at-a-time loop forms, each rounded alike), then pairs of rows interleaved (even
// and odd columns) and the 128-bit halves of two such vectors joined. Multiplying before the
// transposition takes one vector of coefficients instead of four broadcasts.
AK_GZL_AVX2 AK_GZL_INLINE void TransposedProducts4(const double* x, std::size_t stride,
                                                                              Quad4 b, Quad4 c[4]) {
    Quad4 r0, r1, r2, r3;
    std::memcpy(&r0, x, sizeof r0);
    std::memcpy(&r1, x + stride, sizeof r1);
    std::memcpy(&r2, x + 2 * stride, sizeof r2);
    std::memcpy(&r3, x + 3 * stride, sizeof r3);
    r0 *= b;
    r1 *= b;
    r2 *= b;
    r3 *= b;
    const Quad4 t0 = __builtin_shufflevector(r0, r1, 0, 4, 2, 6);
    const Quad4 t1 = __builtin_shufflevector(r0, r1, 1, 5, 3, 7);
    const Quad4 t2 = __builtin_shufflevector(r2, r3, 0, 4, 2, 6);
    const Quad4 t3 = __builtin_shufflevector(r2, r3, 1, 5, 3, 7);
    c[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    c[1] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    c[2] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    c[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// The same for the two columns c0 and c0 + 1: each row's pair in one 128-bit load (nothing past
// it), rows 0 and 2, 1 and 3 side by side, then the pairs' first and second values interleaved.
AK_GZL_AVX2 AK_GZL_INLINE void TransposedPair4(const double* x, std::size_t stride,
                                                                          Quad4& c0, Quad4& c1) {
    const __m256d a = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(x)), _mm_loadu_pd(x + 2 * stride), 1);
    const __m256d b =
        _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(x + stride)), _mm_loadu_pd(x + 3 * stride), 1);
    c0 = _mm256_unpacklo_pd(a, b);
    c1 = _mm256_unpackhi_pd(a, b);
}

// The linear predictors of Groups groups of four rows from x (their rows one after another,
// lane k of group g row 4 g + k), each lane its row's sum in column order: the products of four
// columns at a time, then a pair and a single column for a width that is not a multiple of four. The groups'
// chains of additions are independent, so they overlap.
template <int Groups>
AK_GZL_AVX2 AK_GZL_INLINE void LinearPredictorGroups4(const double* x, std::size_t w,
                                                                                 int width, const double* beta,
                                                                                 const double* offset,
                                                                                 std::size_t offsetStride,
                                                                                 double* eta) {
    // A shared offset by a broadcast, which keeps the sign of -0 (adding it to a vector of +0
    // would not).
    Quad4 e[Groups];
#pragma GCC unroll 4
    for (int g = 0; g < Groups; ++g) {
        if (offsetStride == 0)
            e[g] = _mm256_broadcast_sd(offset);
        else
            LoadLanes<Quad4, 4>(offset + static_cast<std::size_t>(4 * g) * offsetStride, offsetStride, e[g]);
    }
    int c0 = 0;
    for (; c0 + 4 <= width; c0 += 4) {
        Quad4 b;
        std::memcpy(&b, beta + c0, sizeof b);
#pragma GCC unroll 4
        for (int g = 0; g < Groups; ++g) {
            Quad4 p[4];
            TransposedProducts4(x + static_cast<std::size_t>(4 * g) * w + static_cast<std::size_t>(c0), w, b, p);
            e[g] += p[0];
            e[g] += p[1];
            e[g] += p[2];
            e[g] += p[3];
        }
    }
    if (c0 + 2 <= width) {
        const double* b = beta + c0;
#pragma GCC unroll 4
        for (int g = 0; g < Groups; ++g) {
            Quad4 c, d;
            TransposedPair4(x + static_cast<std::size_t>(4 * g) * w + static_cast<std::size_t>(c0), w, c, d);
            e[g] += c * b[0];
            e[g] += d * b[1];
        }
        c0 += 2;
    }
    if (c0 < width) {
        const double b = beta[c0];
#pragma GCC unroll 4
        for (int g = 0; g < Groups; ++g) {
            // Made in registers: a vector loaded from four values just stored waits for them.
            const double* xg = x + static_cast<std::size_t>(4 * g) * w + static_cast<std::size_t>(c0);
            const Quad4 c = _mm256_set_pd(xg[3 * w], xg[2 * w], xg[w], xg[0]);
            e[g] += c * b;
        }
    }
#pragma GCC unroll 4
    for (int g = 0; g < Groups; ++g)
        std::memcpy(eta + 4 * g, &e[g], sizeof e[g]);
}

// How many groups of four rows LinearPredictors4 sums side by side.
constexpr int kLinearPredictorGroups4 = 2;

// The rows before the last rows % 4, kLinearPredictorGroups4 groups of four at a time, then one
// group; the number of rows done.
AK_GZL_AVX2 int LinearPredictors4(const double* x, int width, int rows, const double* beta,
                                                      const double* offset, std::size_t offsetStride,
                                                      double* eta) {
    const std::size_t w = static_cast<std::size_t>(width);
    constexpr int kRows = 4 * kLinearPredictorGroups4;
    int t = 0;
    for (; t + kRows <= rows; t += kRows) {
        const std::size_t at = static_cast<std::size_t>(t);
        LinearPredictorGroups4<kLinearPredictorGroups4>(x + at * w, w, width, beta, offset + at * offsetStride,
                                                        offsetStride, eta + at);
    }
    for (; t + 4 <= rows; t += 4) {
        const std::size_t at = static_cast<std::size_t>(t);
        LinearPredictorGroups4<1>(x + at * w, w, width, beta, offset + at * offsetStride, offsetStride, eta + at);
    }
    return t;
}
#endif


// The eight-lane road for processors without AVX-512F: the same templates, each eight-lane
// operation compiled as narrower ones, so the same bits (for the tests, which thus run the
// eight-lane arithmetic on every processor). The Poisson step's plain flags come from the
// template's comparisons here (all ones where BlockPoissonLogStep8 writes 1 for the weights kept
// once: both nonzero).
void BlockExp8Portable(const double* x, double* y, int n) {
    ExpBlock<Oct8, IntOct8, 8>(x, y, n);
}

void BlockPoissonLogStep8Portable(const double* eta, const double* e, const double* y, std::size_t yStride,
                                  const double* f, std::size_t fStride, const double* w, std::size_t wStride,
                                  int n, double phiKernel, double phiGradient, double phiHessian, double* term,
                                  double* factor, double* weight, long long* plain) {
    double c0;
    PoissonStepBlock<Oct8, 8, true>(eta, e, y, yStride, f, fStride, w, wStride, n, phiKernel, phiGradient,
                                    phiHessian, term, factor, weight, plain, c0);
}

int LinearPredictors8Portable(const double* x, int width, int rows, const double* beta, const double* offset,
                              std::size_t offsetStride, double* eta) {
    return LinearPredictorsOct8<false>(x, width, rows, beta, offset, offsetStride, eta);
}

} // namespace
#endif

namespace {

// The scalar road of PoissonStepBlock: each row's step with the lanes' operations, the plain
// flag all ones (-1) as the lanes' comparisons give it.
void BlockPoissonLogStepScalar(const double* eta, const double* e, const double* y, std::size_t yStride,
                               const double* f, std::size_t fStride, const double* w, std::size_t wStride, int n,
                               double phiKernel, double phiGradient, double phiHessian, double* term,
                               double* factor, double* weight, long long* plain) {
    for (int t = 0; t < n; ++t) {
        const std::size_t r = static_cast<std::size_t>(t);
        const double fw = f[r * fStride] * w[r * wStride];
        const double c = fw / phiKernel;
        const double ve = eta[r];
        const double mu = e[r];
        const double vy = y[r * yStride];
        const double d = 1.0 / mu;
        term[r] = vy == 0.0 ? -c * mu : c * (vy * ve - mu);
        factor[r] = fw * (vy - mu) / (mu * d * phiGradient);
        weight[r] = fw / (phiHessian * mu * d * d);
        plain[r] = ve >= kLow && ve <= kHigh && mu >= kSmallestPlainMean && c != 0.0 ? -1 : 0;
    }
}

} // namespace

void BlockPoissonLogStep(const double* eta, const double* e, const double* y, std::size_t yStride,
                         const double* f, std::size_t fStride, const double* w, std::size_t wStride, int n,
                         double phiKernel, double phiGradient, double phiHessian, double* term, double* factor,
                         double* weight, long long* plain) {
    BlockPoissonLogStepInLanes(RegisterLanes(), eta, e, y, yStride, f, fStride, w, wStride, n, phiKernel,
                               phiGradient, phiHessian, term, factor, weight, plain);
}

void BlockPoissonLogStepInLanes(int lanes, const double* eta, const double* e, const double* y,
                                std::size_t yStride, const double* f, std::size_t fStride, const double* w,
                                std::size_t wStride, int n, double phiKernel, double phiGradient,
                                double phiHessian, double* term, double* factor, double* weight,
                                long long* plain) {
    switch (UsableLanes(lanes)) {
#if AK_GZL_LANES
    case 8:
#if AK_GZL_X86_LANES
        if (VectorForms::ProcessorHasAvx512()) {
            BlockPoissonLogStep8(eta, e, y, yStride, f, fStride, w, wStride, n, phiKernel, phiGradient, phiHessian,
                                 term, factor, weight, plain);
            return;
        }
#endif
        BlockPoissonLogStep8Portable(eta, e, y, yStride, f, fStride, w, wStride, n, phiKernel, phiGradient,
                                     phiHessian, term, factor, weight, plain);
        return;
#if AK_GZL_X86_LANES
    case 4:
        BlockPoissonLogStep4(eta, e, y, yStride, f, fStride, w, wStride, n, phiKernel, phiGradient, phiHessian,
                             term, factor, weight, plain);
        return;
#endif
    case 2:
        BlockPoissonLogStep2(eta, e, y, yStride, f, fStride, w, wStride, n, phiKernel, phiGradient, phiHessian,
                             term, factor, weight, plain);
        return;
#endif
    default:
        BlockPoissonLogStepScalar(eta, e, y, yStride, f, fStride, w, wStride, n, phiKernel, phiGradient,
                                  phiHessian, term, factor, weight, plain);
        return;
    }
}

// Two lanes and the scalar road sum each row alone, interleaved (the same bits).
void LinearPredictorsInLanes(int lanes, const double* x, int width, int rows, const double* beta,
                             const double* offset, std::size_t offsetStride, double* eta) {
    int done = 0;
    switch (UsableLanes(lanes)) {
#if AK_GZL_LANES
    case 8:
#if AK_GZL_X86_LANES
        if (VectorForms::ProcessorHasAvx512()) {
            done = LinearPredictors8(x, width, rows, beta, offset, offsetStride, eta);
            break;
        }
#endif
        done = LinearPredictors8Portable(x, width, rows, beta, offset, offsetStride, eta);
        break;
#if AK_GZL_X86_LANES
    case 4:
        done = LinearPredictors4(x, width, rows, beta, offset, offsetStride, eta);
        break;
#endif
#endif
    default:
        break;
    }
    if (done == rows)
        return;
    const std::size_t at = static_cast<std::size_t>(done);
    LinearPredictorsInterleaved(x + at * static_cast<std::size_t>(width), width, rows - done, beta,
                                offset + at * offsetStride, offsetStride, eta + at);
}

void LinearPredictorsInRegisterLanes(const double* x, int width, int rows, const double* beta,
                                     const double* offset, std::size_t offsetStride, double* eta) {
    LinearPredictorsInLanes(RegisterLanes(), x, width, rows, beta, offset, offsetStride, eta);
}

void BlockExp(const double* x, double* y, int n) {
    BlockExpInLanes(RegisterLanes(), x, y, n);
}

void BlockExpInLanes(int lanes, const double* x, double* y, int n) {
    switch (UsableLanes(lanes)) {
#if AK_GZL_LANES
    case 8:
#if AK_GZL_X86_LANES
        if (VectorForms::ProcessorHasAvx512()) {
            BlockExp8(x, y, n);
            return;
        }
#endif
        BlockExp8Portable(x, y, n);
        return;
#if AK_GZL_X86_LANES
    case 4:
        BlockExp4(x, y, n);
        return;
#endif
    case 2:
        BlockExp2(x, y, n);
        return;
#endif
    default:
        for (int t = 0; t < n; ++t)
            ExpLanes<double, std::uint64_t, 1>(x + t, y + t);
        return;
    }
}

} // namespace GZLInline
} // namespace GZLM_NAMESPACE_800
