#include "GZLBlockExp.h"

#include <cstdint>
#include <cstring>

namespace GZLM_NAMESPACE_800 {
namespace GZLInline {

namespace {

constexpr double kLow = -708.0;
constexpr double kHigh = 709.0;
constexpr double kLog2e = 1.4426950408889634;
// ln 2 = kLn2Hi + kLn2Lo; kLn2Hi has its last 11 bits zero, so k kLn2Hi is exact for |k| < 2^11.
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
// 1.5 2^52: adding it rounds to an integer, held in the low bits of the sum's representation.
constexpr double kRound = 6755399441055744.0;
constexpr std::uint64_t kBias = 1023;

// One step for Lanes values: Vec holds doubles and Int the same number of unsigned 64-bit
// integers (whose shifts are defined for every value), the
// arithmetic of both element by element.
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

typedef double Pair2 __attribute__((vector_size(16)));
typedef std::uint64_t IntPair2 __attribute__((vector_size(16)));

inline void ExpOne(double x, double* y) {
    double in[2] = {x, x};
    double out[2];
    ExpLanes<Pair2, IntPair2, 2>(in, out);
    *y = out[0];
}

void BlockExpPairs(const double* x, double* y, int n) {
    int t = 0;
    for (; t + 2 <= n; t += 2)
        ExpLanes<Pair2, IntPair2, 2>(x + t, y + t);
    for (; t < n; ++t)
        ExpOne(x[t], y + t);
}

#if defined(__x86_64__) && defined(__GNUC__)
typedef double Quad4 __attribute__((vector_size(32)));
typedef std::uint64_t IntQuad4 __attribute__((vector_size(32)));

__attribute__((target("avx2"))) void BlockExp4(const double* x, double* y, int n) {
    int t = 0;
    for (; t + 4 <= n; t += 4)
        ExpLanes<Quad4, IntQuad4, 4>(x + t, y + t);
    for (; t < n; ++t) {
        double in[4] = {x[t], x[t], x[t], x[t]};
        double out[4];
        ExpLanes<Quad4, IntQuad4, 4>(in, out);
        y[t] = out[0];
    }
}

bool WideRegisters() {
    static const bool wide = __builtin_cpu_supports("avx2");
    return wide;
}
#endif

} // namespace

void BlockExp(const double* x, double* y, int n) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (WideRegisters()) {
        BlockExp4(x, y, n);
        return;
    }
#endif
    BlockExpPairs(x, y, n);
}

void BlockExpTwoLanes(const double* x, double* y, int n) {
    BlockExpPairs(x, y, n);
}

} // namespace GZLInline
} // namespace GZLM_NAMESPACE_800
