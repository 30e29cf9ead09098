/*
 * Computes for a block of rows the quantities of one logit fitting step: mu as e / (1 + e), then
 * the coefficient, factor and weight that follow from it, and a flag for rows whose numbers hold
 * as they are. Control goes from BlockLogitStep to BlockLogitStepInLanes, which picks a lane
 * count, and on to LogitStepBlock or the scalar loop. LogitStepBlock takes whole groups of rows
 * through LogitStepLanes and the remainder through the same function on padded copies. The vector
 * and scalar roads spell out the same formulas in the same order, so a change to one belongs in
 * the other. Separately, BlockEventIndicators maps values of 0 and 1 to two given numbers and
 * reports whether anything else occurred.
 */
#include "lanes/GZLLanes.h"
#include "lanes/GZLVectorForms.h"

#include <cstdint>
#include <cstring>

namespace GZLM_NAMESPACE_800 {
namespace GZLInline {

namespace {

// The ends of the range of eta, both included, in which a row can be plain. The vector and scalar
// roads test against the same pair, so a change here moves them together.
constexpr double kLow = -708.0;
constexpr double kHigh = 709.0;
// Below this variance the link's second derivative 1 / v^2 may overflow: such rows are left to
// the row-by-row step, which asks the power function.
constexpr double kSmallestPlainVariance = 1e-100;

// The bits of 1 (those of 0 are all zero).
constexpr std::uint64_t kOneBits = 0x3ff0000000000000ULL;

// One row's event indicator by the bits of its stored value; nonzero unless they are those of 0
// or of 1.
inline std::uint64_t EventOne(double value, std::uint64_t zeroBits, std::uint64_t oneBits, double& event) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Subtracting the comparison's 0 or 1 from 0 gives a mask of no bits or of all 64, which picks
    // between the two bit patterns without a branch.
    const std::uint64_t isOne = 0 - static_cast<std::uint64_t>(bits == kOneBits);
    const std::uint64_t chosen = (oneBits & isOne) | (zeroBits & ~isOne);
    std::memcpy(&event, &chosen, sizeof chosen);
    // For 1 the mask keeps kOneBits and the xor gives 0; for 0 the bits are 0 already. The value 2
    // leaves its own bits, and so does -0, which compares equal to 0 but has its sign bit set.
    return bits ^ (kOneBits & isOne);
}

// Where a step writes: the arrays belong to the caller, or are the local ones of the last, padded
// group. Both uses fill it by position, and five members have the same type, so reordering them
// would swap results without a compile error.
struct Outputs {
    double* mu;
    double* observed;
    double* coef;
    double* factor;
    double* weight;
    long long* plain;
};

} // namespace

#if AK_GZL_LANES
namespace {

using namespace VectorForms;

// Lanes values p[0], p[stride], ... into v; a stride 0 (a value kept once for every row) fills
// every lane with p[0] without a copy through memory.
template <class Vec, int Lanes>
AK_GZL_INLINE void LoadScalars(const double* p, std::size_t stride, Vec& v) {
    if (stride == 0) {
        for (int l = 0; l < Lanes; ++l)
            v[l] = p[0];
    } else {
        LoadLanes<Vec, Lanes>(p, stride, v);
    }
}

// plain[l] = -1 where eta[l] lies in [kLow, kHigh] and v[l] >= kSmallestPlainVariance, 0
// elsewhere. Eight lanes take the comparisons four at a time: the compiler makes each of eight
// lanes' comparisons (without 512-bit masks to vectors) a scalar one.
template <class Vec, int Lanes>
AK_GZL_INLINE void PlainRows(const Vec& eta, const Vec& v, long long* plain) {
    if constexpr (Lanes == 8) {
        Quad4 eta0, eta1, v0, v1;
        // The eight lanes are split by bytes: lanes 0 to 3 go into the first half, lanes 4 to 7
        // into the second, and the two masks are stored back in that order.
        std::memcpy(&eta0, &eta, sizeof eta0);
        std::memcpy(&eta1, reinterpret_cast<const char*>(&eta) + sizeof eta0, sizeof eta1);
        std::memcpy(&v0, &v, sizeof v0);
        std::memcpy(&v1, reinterpret_cast<const char*>(&v) + sizeof v0, sizeof v1);
        const auto ok0 = (eta0 >= kLow) & (eta0 <= kHigh) & (v0 >= kSmallestPlainVariance);
        const auto ok1 = (eta1 >= kLow) & (eta1 <= kHigh) & (v1 >= kSmallestPlainVariance);
        std::memcpy(plain, &ok0, sizeof ok0);
        std::memcpy(plain + 4, &ok1, sizeof ok1);
    } else {
        // Each comparison gives a lane of all ones or all zeros, so & joins them lane by lane and
        // the result is already the -1 or 0 to store. A NaN fails its comparison, so its row is
        // not plain.
        const auto ok = (eta >= kLow) & (eta <= kHigh) & (v >= kSmallestPlainVariance);
        std::memcpy(plain, &ok, sizeof ok);
    }
}

// One step for Lanes rows, each pointer at the step's first row.
template <class Vec, int Lanes>
AK_GZL_INLINE void LogitStepLanes(const double* eta, const double* e, const double* y,
                                                          const double* f, std::size_t fStride, const double* w,
                                                          std::size_t wStride, double phiKernel, double phiGradient,
                                                          double phiHessian, const Outputs& out, std::size_t at) {
    Vec ve, ex, vy, vf, vw;
    LoadLanes<Vec, Lanes>(eta, 1, ve);
    LoadLanes<Vec, Lanes>(e, 1, ex);
    LoadLanes<Vec, Lanes>(y, 1, vy);
    LoadScalars<Vec, Lanes>(f, fStride, vf);
    LoadScalars<Vec, Lanes>(w, wStride, vw);
    // Adding a scalar to a zero vector puts it into every lane.
    const Vec one = Vec{} + 1.0;
    const Vec zero = Vec{};
    const Vec mu = ex / (one + ex);
    // With e = 1, mu is 0.5, v 0.25 and g1 4. With e = 1e16, 1 + e rounds to e, so mu is 1, v is 0
    // and g1 infinite; the row is still computed, and PlainRows marks it 0 because v is too small.
    const Vec v = (one - mu) * mu;
    const Vec g1 = one / v;
    const Vec fw = vf * vw;
    const Vec coef = fw / phiKernel;
    // Chosen lane by lane: any y other than 0 takes mu, not just a y of 1.
    const Vec observed = vy != zero ? mu : one - mu;
    // v * g1 is close to 1 but may differ from it in the last bit, so cancelling it could change
    // the result. With y, f, w and the three phi values all 1 and e = 1, factor is 0.5 / (0.25 *
    // 4) = 0.5.
    const Vec factor = fw * (vy - mu) / (v * g1 * phiGradient);
    // The product runs from left to right, so v meets the first g1 before the second one enters,
    // and g1 * g1 is never formed by itself. In the example above, weight is 1 / (0.25 * 4 * 4) =
    // 0.25.
    const Vec weight = fw / (phiHessian * v * g1 * g1);
    // Copying by bytes asks no vector alignment of the output arrays.
    std::memcpy(out.mu + at, &mu, sizeof mu);
    std::memcpy(out.observed + at, &observed, sizeof observed);
    std::memcpy(out.coef + at, &coef, sizeof coef);
    std::memcpy(out.factor + at, &factor, sizeof factor);
    std::memcpy(out.weight + at, &weight, sizeof weight);
    PlainRows<Vec, Lanes>(ve, v, out.plain + at);
}

// Runs n rows in groups of Lanes. For n = 10 and four lanes, groups start at rows 0 and 4, and
// rows 8 and 9 are left for the padded group. With n = 0 nothing is read or written.
template <class Vec, int Lanes>
AK_GZL_INLINE void LogitStepBlock(const double* eta, const double* e, const double* y,
                                                          const double* f, std::size_t fStride, const double* w,
                                                          std::size_t wStride, int n, double phiKernel,
                                                          double phiGradient, double phiHessian,
                                                          const Outputs& out) {
    int t = 0;
    for (; t + Lanes <= n; t += Lanes) {
        const std::size_t r = static_cast<std::size_t>(t);
        // A stride of 0 keeps f or w at its first element for every group, since r * 0 adds
        // nothing.
        LogitStepLanes<Vec, Lanes>(eta + r, e + r, y + r, f + r * fStride, fStride, w + r * wStride, wStride,
                                   phiKernel, phiGradient, phiHessian, out, r);
    }
    if (t == n)
        return;
    // The last rows, copied with the last row repeated after them.
    double in[5][Lanes];
    // The result rows are in the order of the members of Outputs: mu, observed, coef, factor,
    // weight.
    double values[5][Lanes];
    long long ok[Lanes];
    for (int l = 0; l < Lanes; ++l) {
        // Holding the index at n - 1 keeps the reads inside the arrays. With n = 10, t = 8 and
        // four lanes, the rows copied are 8, 9, 9, 9.
        const std::size_t r = static_cast<std::size_t>(t + l < n ? t + l : n - 1);
        in[0][l] = eta[r];
        in[1][l] = e[r];
        in[2][l] = y[r];
        in[3][l] = f[r * fStride];
        in[4][l] = w[r * wStride];
    }
    const Outputs tail{values[0], values[1], values[2], values[3], values[4], ok};
    // The strides are 1 here whatever the caller's were, because f and w have already been
    // gathered into adjacent elements, and the offset is 0 because the outputs are the local
    // arrays.
    LogitStepLanes<Vec, Lanes>(in[0], in[1], in[2], in[3], 1, in[4], 1, phiKernel, phiGradient, phiHessian, tail, 0);
    // Results of the repeated lanes are dropped, so no output is written past row n - 1.
    for (int l = 0; t + l < n; ++l) {
        const std::size_t r = static_cast<std::size_t>(t + l);
        out.mu[r] = values[0][l];
        out.observed[r] = values[1][l];
        out.coef[r] = values[2][l];
        out.factor[r] = values[3][l];
        out.weight[r] = values[4][l];
        out.plain[r] = ok[l];
    }
}

#if AK_GZL_X86_LANES
AK_GZL_AVX2 void BlockLogitStep4(const double* eta, const double* e, const double* y,
                                                     const double* f, std::size_t fStride, const double* w,
                                                     std::size_t wStride, int n, double phiKernel,
                                                     double phiGradient, double phiHessian, const Outputs& out) {
    LogitStepBlock<Quad4, 4>(eta, e, y, f, fStride, w, wStride, n, phiKernel, phiGradient, phiHessian, out);
}

AK_GZL_AVX512 void BlockLogitStep8(const double* eta, const double* e, const double* y,
                                                        const double* f, std::size_t fStride, const double* w,
                                                        std::size_t wStride, int n, double phiKernel,
                                                        double phiGradient, double phiHessian, const Outputs& out) {
    LogitStepBlock<Oct8, 8>(eta, e, y, f, fStride, w, wStride, n, phiKernel, phiGradient, phiHessian, out);
}

// Four 64-bit integers in one vector. Comparing two of them gives -1 or 0 in each lane, which
// serves directly as a bit mask.
typedef long long QuadBits __attribute__((vector_size(32)));

// BlockEventIndicators at stride 1 in four lanes; nonzero unless every value has the bits of 0
// or of 1.
AK_GZL_AVX2 std::uint64_t BlockEventIndicators4(const double* y, int n, std::uint64_t zeroBits,
                                                                    std::uint64_t oneBits, double* event) {
    QuadBits zero, one, others;
    for (int l = 0; l < 4; ++l) {
        zero[l] = static_cast<long long>(zeroBits);
        one[l] = static_cast<long long>(oneBits);
        others[l] = 0;
    }
    constexpr long long kOne = static_cast<long long>(kOneBits);
    int t = 0;
    // The vector form of EventOne. Differences are gathered in others with no early exit, so event
    // is filled for every row even when an unexpected value has been met.
    for (; t + 4 <= n; t += 4) {
        QuadBits bits;
        std::memcpy(&bits, y + t, sizeof bits);
        const QuadBits isOne = bits == kOne;
        const QuadBits chosen = (one & isOne) | (zero & ~isOne);
        std::memcpy(event + t, &chosen, sizeof chosen);
        others |= bits ^ (isOne & kOne);
    }
    std::uint64_t any = 0;
    for (int l = 0; l < 4; ++l)
        any |= static_cast<std::uint64_t>(others[l]);
    // The up to three rows left over go through EventOne, and their differences join those folded
    // from the lanes.
    for (; t < n; ++t)
        any |= EventOne(y[t], zeroBits, oneBits, event[t]);
    return any;
}
#endif

// The eight-lane road for processors without AVX-512F (the same bits, for the tests).
void BlockLogitStep8Portable(const double* eta, const double* e, const double* y, const double* f,
                             std::size_t fStride, const double* w, std::size_t wStride, int n, double phiKernel,
                             double phiGradient, double phiHessian, const Outputs& out) {
    LogitStepBlock<Oct8, 8>(eta, e, y, f, fStride, w, wStride, n, phiKernel, phiGradient, phiHessian, out);
}

} // namespace
#endif

namespace {

// The scalar road of LogitStepLanes: each row's step with the lanes' operations, the plain flag
// all ones (-1) as the lanes' comparisons give it.
void BlockLogitStepScalar(const double* eta, const double* e, const double* y, const double* f, std::size_t fStride,
                          const double* w, std::size_t wStride, int n, double phiKernel, double phiGradient,
                          double phiHessian, const Outputs& out) {
    // All of a row's inputs are read before its first output is written. The groupings of the
    // products match LogitStepLanes term by term, since another order could round differently.
    for (int t = 0; t < n; ++t) {
        const std::size_t r = static_cast<std::size_t>(t);
        const double ve = eta[r];
        const double ex = e[r];
        const double vy = y[r];
        const double mu = ex / (1.0 + ex);
        const double v = (1.0 - mu) * mu;
        const double g1 = 1.0 / v;
        const double fw = f[r * fStride] * w[r * wStride];
        out.mu[r] = mu;
        out.observed[r] = vy != 0.0 ? mu : 1.0 - mu;
        out.coef[r] = fw / phiKernel;
        out.factor[r] = fw * (vy - mu) / (v * g1 * phiGradient);
        out.weight[r] = fw / (phiHessian * v * g1 * g1);
        out.plain[r] = ve >= kLow && ve <= kHigh && v >= kSmallestPlainVariance ? -1 : 0;
    }
}

} // namespace

void BlockLogitStep(const double* eta, const double* e, const double* y, const double* f, std::size_t fStride,
                    const double* w, std::size_t wStride, int n, double phiKernel, double phiGradient,
                    double phiHessian, double* mu, double* observed, double* coef, double* factor, double* weight,
                    long long* plain) {
    BlockLogitStepInLanes(RegisterLanes(), eta, e, y, f, fStride, w, wStride, n, phiKernel, phiGradient, phiHessian,
                          mu, observed, coef, factor, weight, plain);
}

void BlockLogitStepInLanes(int lanes, const double* eta, const double* e, const double* y, const double* f,
                           std::size_t fStride, const double* w, std::size_t wStride, int n, double phiKernel,
                           double phiGradient, double phiHessian, double* mu, double* observed, double* coef,
                           double* factor, double* weight, long long* plain) {
    const Outputs out{mu, observed, coef, factor, weight, plain};
    // The switch goes by what UsableLanes returns, not by the count asked for. A count without a
    // case in this build ends in the scalar road.
    switch (UsableLanes(lanes)) {
#if AK_GZL_LANES
    case 8:
#if AK_GZL_X86_LANES
        // The processor is asked before the AVX-512 function is entered, since its instructions
        // would fault on one without them; otherwise the portable function does the same
        // eight-lane work.
        if (VectorForms::ProcessorHasAvx512()) {
            BlockLogitStep8(eta, e, y, f, fStride, w, wStride, n, phiKernel, phiGradient, phiHessian, out);
            return;
        }
#endif
        BlockLogitStep8Portable(eta, e, y, f, fStride, w, wStride, n, phiKernel, phiGradient, phiHessian, out);
        return;
#if AK_GZL_X86_LANES
    case 4:
        BlockLogitStep4(eta, e, y, f, fStride, w, wStride, n, phiKernel, phiGradient, phiHessian, out);
        return;
#endif
    case 2:
        LogitStepBlock<VectorForms::Pair2, 2>(eta, e, y, f, fStride, w, wStride, n, phiKernel, phiGradient,
                                              phiHessian, out);
        return;
#endif
    default:
        BlockLogitStepScalar(eta, e, y, f, fStride, w, wStride, n, phiKernel, phiGradient, phiHessian, out);
        return;
    }
}

// Returns true if every value read from y has the bits of 0 or of 1, and so also for n = 0. With
// ofZero = 5 and ofOne = 7, the values 1, 0, 1 give 7, 5, 7. Any other value gets ofZero and makes
// the result false. The stride applies to y alone; event is filled without gaps.
bool BlockEventIndicators(const double* y, std::size_t stride, int n, double ofZero, double ofOne, double* event) {
    std::uint64_t zeroBits, oneBits;
    std::memcpy(&zeroBits, &ofZero, sizeof zeroBits);
    std::memcpy(&oneBits, &ofOne, sizeof oneBits);
    std::uint64_t others = 0;
#if AK_GZL_X86_LANES
    // The four-lane form loads adjacent values, so it serves a stride of 1 and needs registers of
    // at least four lanes; other cases take the loop below, with the same results.
    if (stride == 1 && RegisterLanes() >= 4)
        return BlockEventIndicators4(y, n, zeroBits, oneBits, event) == 0;
#endif
    for (int t = 0; t < n; ++t)
        others |= EventOne(y[static_cast<std::size_t>(t) * stride], zeroBits, oneBits, event[t]);
    return others == 0;
}

} // namespace GZLInline
} // namespace GZLM_NAMESPACE_800
