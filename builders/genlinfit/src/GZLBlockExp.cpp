/*
 * Computes e^x and the per-row terms of a Poisson log-link step over arrays of doubles, 2, 4 or 8
 * values at a time. The public functions take a width from RegisterLanes or from the caller, pass
 * it through UsableLanes and switch to a function built for that width. Those functions only
 * instantiate shared templates, so the arithmetic is written once for all widths. The Poisson step
 * does not exponentiate: the caller hands in the means along with the linear predictors. Nothing
 * is kept between calls.
 */
#include "GZLBlockExp.h"
#include "GZLRowProduct.h"
#include "statbase/matrix/AkRegisterLanes.h"

#include <cstdint>
#include <cstring>

namespace GZLM_NAMESPACE_800 {
namespace GZLInline {

namespace {

// Arguments are clamped to these bounds, which keep the power of two in ExpLanes a normal double.
// At -708, k is -1021 and the exponent field 2; at 709, k is 1023 and the field 2046, the largest
// of a finite number.
constexpr double kLow = -708.0;
constexpr double kHigh = 709.0;
constexpr double kLog2e = 1.4426950408889634;
// ln 2 = kLn2Hi + kLn2Lo; kLn2Hi has its last 11 bits zero, so k kLn2Hi is exact for |k| < 2^11.
constexpr double kLn2Hi = 6.93147180369123816490e-01;
// The part of ln 2 that kLn2Hi lacks, subtracted second so that the reduced argument keeps its low
// bits.
constexpr double kLn2Lo = 1.90821492927058770002e-10;
// 1.5 2^52: adding it rounds to an integer, held in the low bits of the sum's representation.
constexpr double kRound = 6755399441055744.0;
constexpr std::uint64_t kBias = 1023;

// One step for Lanes values: Vec holds doubles and Int the same number of unsigned 64-bit
// integers (whose shifts are defined for every value), the
// arithmetic of both element by element.
template <class Vec, class Int, int Lanes>
inline void ExpLanes(const double* x, double* y) {
    // Copying through memcpy asks no alignment of x or y. The store comes after all reads, so x
    // and y may be the same array.
    Vec v;
    std::memcpy(&v, x, sizeof v);
    const Vec low = Vec{} + kLow;
    const Vec high = Vec{} + kHigh;
    // A NaN fails both comparisons and passes through to the result. Infinities are clamped, so
    // they give e^-708 or e^709 rather than 0 or infinity.
    v = v < low ? low : v;
    v = v > high ? high : v;
    // k is the integer nearest to v / ln 2. The addition and subtraction of kRound must stay two
    // separate operations: floating-point reassociation would cancel them and leave k unrounded.
    const Vec shifted = v * kLog2e + kRound;
    const Vec k = shifted - kRound;
    // What is left is at most about ln 2 / 2 = 0.347 in size. For x = 1, k = 1 and r = 0.3069; the
    // polynomial gives 1.3591, and times 2^1 that is 2.7183.
    const Vec r = (v - k * kLn2Hi) - k * kLn2Lo;
    // Taylor series of e^r by Horner's rule, from 1/13! down to 1/0!. The first term left out,
    // r^14/14!, is below 1e-17 for the largest r, less than the rounding of a double near 1.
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
    // For k = 1 the field becomes 1024, which reads back as 2.0. A negative k works too, since the
    // unsigned addition wraps.
    bits = (bits + kBias) << 52;
    Vec scale;
    std::memcpy(&scale, &bits, sizeof scale);
    const Vec out = p * scale;
    std::memcpy(y, &out, sizeof out);
}

// One step of BlockPoissonLogStep for Lanes rows, each array from the step's first row.
template <class Vec, int Lanes>
__attribute__((always_inline)) inline void PoissonStepLanes(const double* eta, const double* e, const double* y,
                                                            std::size_t yStride, const double* f,
                                                            std::size_t fStride, const double* w,
                                                            std::size_t wStride, double phiKernel,
                                                            double phiGradient, double phiHessian, double* term,
                                                            double* factor, double* weight, long long* plain) {
    Vec ve, mu, vy, vf, vw;
    LoadLanes<Vec, Lanes>(eta, 1, ve);
    LoadLanes<Vec, Lanes>(e, 1, mu);
    LoadLanes<Vec, Lanes>(y, yStride, vy);
    LoadLanes<Vec, Lanes>(f, fStride, vf);
    LoadLanes<Vec, Lanes>(w, wStride, vw);
    const Vec fw = vf * vw;
    // The frequency and the weight enter only as their product, scaled by a separate phi for each
    // of the three results.
    const Vec c = fw / phiKernel;
    const Vec d = 1.0 / mu;
    const Vec zero = Vec{};
    // A zero response leaves out y * eta, which would be NaN for an infinite eta.
    const Vec kernel = vy == zero ? -c * mu : c * (vy * ve - mu);
    // mu * d is 1 only up to rounding, so shortening this or the next formula can change the last
    // bits. With mu = 2, y = 3 and unit weights and phis, grad is 1 and info is 1 / (2 * 0.25) =
    // 2.
    const Vec grad = fw * (vy - mu) / (mu * d * phiGradient);
    const Vec info = fw / (phiHessian * mu * d * d);
    // Each lane becomes -1 (all bits set) when the row passes and 0 when not; a NaN eta or mu
    // fails. Beyond kLow and kHigh the exponential is clamped, and a tiny mu would overflow d * d:
    // 1e-100 still gives 1e200. The three results are stored for failing rows as well, so plain
    // must be consulted before using them.
    const auto ok = (ve >= kLow) & (ve <= kHigh) & (mu >= 1e-100) & (c != zero);
    std::memcpy(term, &kernel, sizeof kernel);
    std::memcpy(factor, &grad, sizeof grad);
    std::memcpy(weight, &info, sizeof info);
    std::memcpy(plain, &ok, sizeof ok);
}

// Forced inlining puts this body into each caller, where it is compiled for that caller's
// instruction set.
template <class Vec, int Lanes>
__attribute__((always_inline)) inline void PoissonStepBlock(const double* eta, const double* e, const double* y,
                                                            std::size_t yStride, const double* f,
                                                            std::size_t fStride, const double* w,
                                                            std::size_t wStride, int n, double phiKernel,
                                                            double phiGradient, double phiHessian, double* term,
                                                            double* factor, double* weight, long long* plain) {
    int t = 0;
    for (; t + Lanes <= n; t += Lanes) {
        const std::size_t r = static_cast<std::size_t>(t);
        PoissonStepLanes<Vec, Lanes>(eta + r, e + r, y + r * yStride, yStride, f + r * fStride, fStride,
                                     w + r * wStride, wStride, phiKernel, phiGradient, phiHessian, term + r,
                                     factor + r, weight + r, plain + r);
    }
    // Also the way out for n = 0, before n - 1 is used as an index below.
    if (t == n)
        return;
    // The last rows, copied with the last row repeated after them.
    double in[5][Lanes];
    double out[3][Lanes];
    long long okOut[Lanes];
    for (int l = 0; l < Lanes; ++l) {
        // With n = 10 and 4 lanes, t is 8 and the lanes take rows 8, 9, 9, 9. No read goes past
        // the arrays, and every lane holds a real row.
        const std::size_t r = static_cast<std::size_t>(t + l < n ? t + l : n - 1);
        in[0][l] = eta[r];
        in[1][l] = e[r];
        in[2][l] = y[r * yStride];
        in[3][l] = f[r * fStride];
        in[4][l] = w[r * wStride];
    }
    // The copies are contiguous, hence the strides of 1.
    PoissonStepLanes<Vec, Lanes>(in[0], in[1], in[2], 1, in[3], 1, in[4], 1, phiKernel, phiGradient, phiHessian,
                                 out[0], out[1], out[2], okOut);
    // Only the real rows are written back; the results of the repeated ones are dropped.
    for (int l = 0; t + l < n; ++l) {
        term[t + l] = out[0][l];
        factor[t + l] = out[1][l];
        weight[t + l] = out[2][l];
        plain[t + l] = okOut[l];
    }
}

// Two lanes need no target attribute, so this width is built on every platform.
typedef double Pair2 __attribute__((vector_size(16)));
typedef std::uint64_t IntPair2 __attribute__((vector_size(16)));

// e^x for n values Lanes at a time, the last n % Lanes each alone in a vector of copies.
template <class Vec, class Int, int Lanes>
__attribute__((always_inline)) inline void ExpBlock(const double* x, double* y, int n) {
    int t = 0;
    for (; t + Lanes <= n; t += Lanes)
        ExpLanes<Vec, Int, Lanes>(x + t, y + t);
    for (; t < n; ++t) {
        // Filling all lanes with the one value avoids reading past x, and any lane then holds the
        // answer.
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
    PoissonStepBlock<Pair2, 2>(eta, e, y, yStride, f, fStride, w, wStride, n, phiKernel, phiGradient, phiHessian,
                               term, factor, weight, plain);
}

#if defined(__x86_64__) && defined(__GNUC__)
typedef double Quad4 __attribute__((vector_size(32)));
typedef std::uint64_t IntQuad4 __attribute__((vector_size(32)));
typedef double Oct8 __attribute__((vector_size(64)));
typedef std::uint64_t IntOct8 __attribute__((vector_size(64)));

// The attribute allows AVX2 in this function alone. It must be reached only through the width
// switch, as a processor without AVX2 would stop on an illegal instruction.
__attribute__((target("avx2"))) void BlockExp4(const double* x, double* y, int n) {
    ExpBlock<Quad4, IntQuad4, 4>(x, y, n);
}

__attribute__((target("avx512f"))) void BlockExp8(const double* x, double* y, int n) {
    ExpBlock<Oct8, IntOct8, 8>(x, y, n);
}

__attribute__((target("avx2"))) void BlockPoissonLogStep4(
    const double* eta, const double* e, const double* y, std::size_t yStride, const double* f, std::size_t fStride,
    const double* w, std::size_t wStride, int n, double phiKernel, double phiGradient, double phiHessian,
    double* term, double* factor, double* weight, long long* plain) {
    PoissonStepBlock<Quad4, 4>(eta, e, y, yStride, f, fStride, w, wStride, n, phiKernel, phiGradient, phiHessian,
                               term, factor, weight, plain);
}

__attribute__((target("avx512f"))) void BlockPoissonLogStep8(
    const double* eta, const double* e, const double* y, std::size_t yStride, const double* f, std::size_t fStride,
    const double* w, std::size_t wStride, int n, double phiKernel, double phiGradient, double phiHessian,
    double* term, double* factor, double* weight, long long* plain) {
    PoissonStepBlock<Oct8, 8>(eta, e, y, yStride, f, fStride, w, wStride, n, phiKernel, phiGradient, phiHessian,
                              term, factor, weight, plain);
}
#endif

} // namespace

int RegisterLanes() {
    return ReVero_820::AkRegisterLanes::Widest();
}

// The switches below depend on this answer: 8 and 4 select the wide versions, and any other value
// falls to two lanes.
int UsableLanes(int lanes) {
    return ReVero_820::AkRegisterLanes::Usable(lanes);
}

void BlockPoissonLogStep(const double* eta, const double* e, const double* y, std::size_t yStride,
                         const double* f, std::size_t fStride, const double* w, std::size_t wStride, int n,
                         double phiKernel, double phiGradient, double phiHessian, double* term, double* factor,
                         double* weight, long long* plain) {
    BlockPoissonLogStepInLanes(RegisterLanes(), eta, e, y, yStride, f, fStride, w, wStride, n, phiKernel,
                               phiGradient, phiHessian, term, factor, weight, plain);
}

// Takes the width from the caller, so a given width can be asked for instead of the widest; the
// request still passes through UsableLanes.
void BlockPoissonLogStepInLanes(int lanes, const double* eta, const double* e, const double* y,
                                std::size_t yStride, const double* f, std::size_t fStride, const double* w,
                                std::size_t wStride, int n, double phiKernel, double phiGradient,
                                double phiHessian, double* term, double* factor, double* weight,
                                long long* plain) {
    switch (UsableLanes(lanes)) {
#if defined(__x86_64__) && defined(__GNUC__)
    case 8:
        BlockPoissonLogStep8(eta, e, y, yStride, f, fStride, w, wStride, n, phiKernel, phiGradient, phiHessian,
                             term, factor, weight, plain);
        return;
    case 4:
        BlockPoissonLogStep4(eta, e, y, yStride, f, fStride, w, wStride, n, phiKernel, phiGradient, phiHessian,
                             term, factor, weight, plain);
        return;
#endif
    // Off x86-64 the wide cases are not compiled, and this is the only branch.
    default:
        BlockPoissonLogStep2(eta, e, y, yStride, f, fStride, w, wStride, n, phiKernel, phiGradient, phiHessian,
                             term, factor, weight, plain);
        return;
    }
}

void BlockExp(const double* x, double* y, int n) {
    BlockExpInLanes(RegisterLanes(), x, y, n);
}

// The same choice of width as in BlockPoissonLogStepInLanes; a new width needs a case in both
// switches.
void BlockExpInLanes(int lanes, const double* x, double* y, int n) {
    switch (UsableLanes(lanes)) {
#if defined(__x86_64__) && defined(__GNUC__)
    case 8:
        BlockExp8(x, y, n);
        return;
    case 4:
        BlockExp4(x, y, n);
        return;
#endif
    default:
        BlockExp2(x, y, n);
        return;
    }
}

} // namespace GZLInline
} // namespace GZLM_NAMESPACE_800
