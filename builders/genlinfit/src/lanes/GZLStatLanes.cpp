#include "lanes/GZLLanes.h"
#include "lanes/GZLVectorForms.h"
#include "statbase/core/AkMV.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;

namespace {

// A mean that an update brings within 2 x this of zero, relative to the old mean, is exactly
// zero: the difference is rounding left over from cancellation (as GZLDataStats takes it).
constexpr double kMachineEpsilon = 2.220446049250313e-16;

constexpr std::size_t kMaxLanes = GZLInline::kStatColumnsRoom;

} // namespace

namespace GZLInline {
namespace {

// One present value into covariate `at`'s columns without the flags: the arithmetic of
// GZLDataStats::Add but the root, and the scalar road of the owed update (AddLanes<Owed>).
inline void AddOwedToColumns(const StatColumns& c, std::size_t at, double x, double w) {
    const double oldCount = c.count[at];
    const double oldSumOfSquares = c.sumOfSquares[at];
    const double count = oldCount + w;
    c.count[at] = count;
    c.unweighted[at] += 1.0;
    if (x < c.minimum[at])
        c.minimum[at] = x;
    if (x > c.maximum[at])
        c.maximum[at] = x;
    const double mean = c.mean[at];
    const double d = x - mean;
    const double b = count != 0.0 ? d * w / count : 0.0;
    const double newMean = mean + b;
    c.mean[at] = std::fabs(newMean) < 2.0 * kMachineEpsilon * std::fabs(mean) ? 0.0 : newMean;
    c.sumOfSquares[at] = oldSumOfSquares + oldCount * d * b;
}

// One value into covariate `at`'s columns: the arithmetic of GZLDataStats::Add.
inline void AddToColumns(const StatColumns& c, std::size_t at, unsigned char& pending, double x, double w) {
    if (AkMV::IsMissing(x))
        return;
    const double oldCount = c.count[at];
    const double oldSumOfSquares = c.sumOfSquares[at];
    AddOwedToColumns(c, at, x, w);
    if (c.count[at] > 1.0) {
        pending = 1;
    } else if (pending != 0) {
        c.stdDev[at] = std::sqrt(oldSumOfSquares / (oldCount - 1.0));
        pending = 0;
    }
}

// The scalar road of AddUnitLanes.
void AddUnitScalar(const StatColumns& c, std::size_t covariates, const double* x, double before, double after) {
    for (std::size_t at = 0; at < covariates; ++at) {
        const double xv = x[at];
        if (xv < c.minimum[at])
            c.minimum[at] = xv;
        if (xv > c.maximum[at])
            c.maximum[at] = xv;
        const double mean = c.mean[at];
        const double d = xv - mean;
        const double b = d / after;
        const double newMean = mean + b;
        c.mean[at] = std::fabs(newMean) < 2.0 * kMachineEpsilon * std::fabs(mean) ? 0.0 : newMean;
        c.sumOfSquares[at] = c.sumOfSquares[at] + before * d * b;
    }
}

} // namespace

#if AK_GZL_LANES
namespace {

using namespace VectorForms;

template <class Vec>
AK_GZL_INLINE void LoadVec(const double* p, Vec& v) {
    std::memcpy(&v, p, sizeof v);
}

template <class Vec>
AK_GZL_INLINE void StoreVec(double* p, const Vec& v) {
    std::memcpy(p, &v, sizeof v);
}

template <class Vec, class Int>
AK_GZL_INLINE void Abs(const Vec& v, Vec& out) {
    Int bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits &= ~(std::uint64_t(1) << 63);
    std::memcpy(&out, &bits, sizeof out);
}

// The record's values x of `covariates` covariates (padded to a multiple of Lanes) into their
// columns, Lanes covariates at a time with the operations of AddToColumns in their order, lane by
// lane, so the same bits. A group with a missing value takes AddToColumns lane by lane. Owed:
// the caller knows that no x is missing and that every count after the update is above 1 with
// its root already owed, so that neither is looked at.
template <class Vec, class Int, int Lanes, bool Owed>
AK_GZL_INLINE void AddLanes(const StatColumns& columns, std::size_t covariates,
                                                    const double* x, double w, unsigned char* pending) {
    // The columns' addresses held here: the stores through them could otherwise change them.
    const StatColumns c = columns;
    const Vec zero = Vec{};
    const Vec weight = zero + w;
    for (std::size_t at = 0; at < covariates; at += Lanes) {
        if (!Owed) {
            bool missing = false;
            for (int l = 0; l < Lanes; ++l)
                missing |= AkMV::IsMissing(x[at + l]);
            if (missing) {
                for (int l = 0; l < Lanes && at + l < covariates; ++l)
                    AddToColumns(c, at + l, pending[at + l], x[at + l], w);
                continue;
            }
        }
        Vec xv, oldCount, oldSumOfSquares, mean, minimum, maximum, unweighted;
        LoadVec(x + at, xv);
        LoadVec(c.count + at, oldCount);
        LoadVec(c.sumOfSquares + at, oldSumOfSquares);
        LoadVec(c.mean + at, mean);
        LoadVec(c.minimum + at, minimum);
        LoadVec(c.maximum + at, maximum);
        LoadVec(c.unweighted + at, unweighted);
        const Vec count = oldCount + weight;
        StoreVec(c.count + at, count);
        StoreVec(c.unweighted + at, unweighted + 1.0);
        minimum = xv < minimum ? xv : minimum;
        maximum = xv > maximum ? xv : maximum;
        StoreVec(c.minimum + at, minimum);
        StoreVec(c.maximum + at, maximum);
        const Vec d = xv - mean;
        // A lane whose count is 0 divides by it too; its quotient is not taken.
        const Vec quotient = d * weight / count;
        const Vec b = count != zero ? quotient : zero;
        const Vec newMean = mean + b;
        Vec absNew, absOld;
        Abs<Vec, Int>(newMean, absNew);
        Abs<Vec, Int>(mean, absOld);
        StoreVec(c.mean + at, absNew < 2.0 * kMachineEpsilon * absOld ? zero : newMean);
        StoreVec(c.sumOfSquares + at, oldSumOfSquares + oldCount * d * b);
        if (Owed)
            continue;
        for (int l = 0; l < Lanes && at + l < covariates; ++l) {
            unsigned char& owed = pending[at + l];
            if (count[l] > 1.0) {
                owed = 1;
            } else if (owed != 0) {
                c.stdDev[at + l] = std::sqrt(oldSumOfSquares[l] / (oldCount[l] - 1.0));
                owed = 0;
            }
        }
    }
}

// The record's values x of `covariates` covariates (a multiple of Lanes) of weight 1 into their
// columns while every count is the same and above 1 with its root owed: AddLanes<Owed> with w = 1
// (d x 1 is d, and a count above 1 needs no test for 0), the count the caller has added once
// for all lanes (before: the count before the update, after: the count after it), so that the
// columns' counts are left alone. The columns it changes come one by one (in registers).
template <class Vec, class Int, int Lanes>
AK_GZL_INLINE void AddUnitLanes(std::size_t covariates, const double* x, double* sumsOfSquares,
                                                        double* means, double* minima, double* maxima, double before,
                                                        double after) {
    const Vec zero = Vec{};
    const Vec oldCount = zero + before;
    const Vec count = zero + after;
    for (std::size_t at = 0; at < covariates; at += Lanes) {
        Vec xv, oldSumOfSquares, mean, minimum, maximum;
        LoadVec(x + at, xv);
        LoadVec(sumsOfSquares + at, oldSumOfSquares);
        LoadVec(means + at, mean);
        LoadVec(minima + at, minimum);
        LoadVec(maxima + at, maximum);
        minimum = xv < minimum ? xv : minimum;
        maximum = xv > maximum ? xv : maximum;
        StoreVec(minima + at, minimum);
        StoreVec(maxima + at, maximum);
        const Vec d = xv - mean;
        const Vec b = d / count;
        const Vec newMean = mean + b;
        Vec absNew, absOld;
        Abs<Vec, Int>(newMean, absNew);
        Abs<Vec, Int>(mean, absOld);
        StoreVec(means + at, absNew < 2.0 * kMachineEpsilon * absOld ? zero : newMean);
        StoreVec(sumsOfSquares + at, oldSumOfSquares + oldCount * d * b);
    }
}

#if AK_GZL_X86_LANES
AK_GZL_AVX2 void AddLanes4(const StatColumns& c, std::size_t covariates, const double* x, double w,
                           unsigned char* pending) {
    AddLanes<Quad4, IntQuad4, 4, false>(c, covariates, x, w, pending);
}

AK_GZL_AVX2 void AddLanesOwed4(const StatColumns& c, std::size_t covariates, const double* x, double w) {
    AddLanes<Quad4, IntQuad4, 4, true>(c, covariates, x, w, nullptr);
}

AK_GZL_AVX2 void AddUnitLanes4(std::size_t covariates, const double* x, double* sumsOfSquares, double* means,
                               double* minima, double* maxima, double before, double after) {
    AddUnitLanes<Quad4, IntQuad4, 4>(covariates, x, sumsOfSquares, means, minima, maxima, before, after);
}
#endif

// Eight lanes while eight covariates are left, then four: the values a record's update reads stop
// at a multiple of four.
AK_GZL_INLINE void AddLanesOwedOct8(const StatColumns& c, std::size_t covariates, const double* x, double w) {
    const std::size_t wide = covariates / 8 * 8;
    AddLanes<Oct8, IntOct8, 8, true>(c, wide, x, w, nullptr);
    if (wide == covariates)
        return;
    const StatColumns rest{c.count + wide, c.unweighted + wide, c.minimum + wide, c.maximum + wide,
                           c.mean + wide,  c.stdDev + wide,     c.sumOfSquares + wide};
    AddLanes<Quad4, IntQuad4, 4, true>(rest, covariates - wide, x + wide, w, nullptr);
}

// Eight lanes while eight covariates are left, then four, as AddLanesOwedOct8.
AK_GZL_INLINE void AddUnitLanesOct8(std::size_t covariates, const double* x, double* sumsOfSquares, double* means,
                                    double* minima, double* maxima, double before, double after) {
    const std::size_t wide = covariates / 8 * 8;
    AddUnitLanes<Oct8, IntOct8, 8>(wide, x, sumsOfSquares, means, minima, maxima, before, after);
    if (wide == covariates)
        return;
    AddUnitLanes<Quad4, IntQuad4, 4>(covariates - wide, x + wide, sumsOfSquares + wide, means + wide, minima + wide,
                                     maxima + wide, before, after);
}

#if AK_GZL_X86_LANES
AK_GZL_AVX512 void AddLanesOwed8(const StatColumns& c, std::size_t covariates, const double* x, double w) {
    AddLanesOwedOct8(c, covariates, x, w);
}

AK_GZL_AVX512 void AddUnitLanes8(std::size_t covariates, const double* x, double* sumsOfSquares, double* means,
                                 double* minima, double* maxima, double before, double after) {
    AddUnitLanesOct8(covariates, x, sumsOfSquares, means, minima, maxima, before, after);
}
#endif

// The eight-lane road for processors without AVX-512F (the same bits, for the tests).
void AddLanesOwed8Portable(const StatColumns& c, std::size_t covariates, const double* x, double w) {
    AddLanesOwedOct8(c, covariates, x, w);
}

void AddUnitLanes8Portable(std::size_t covariates, const double* x, double* sumsOfSquares, double* means,
                           double* minima, double* maxima, double before, double after) {
    AddUnitLanesOct8(covariates, x, sumsOfSquares, means, minima, maxima, before, after);
}

} // namespace
#endif

void AddStatLanesUnitValuesInLanes(int lanes, const StatColumns& c, std::size_t room, const double* x,
                                   double before, double after) {
    switch (UsableLanes(lanes)) {
#if AK_GZL_LANES
    case 8:
#if AK_GZL_X86_LANES
        if (VectorForms::ProcessorHasAvx512()) {
            AddUnitLanes8(room, x, c.sumOfSquares, c.mean, c.minimum, c.maximum, before, after);
            return;
        }
#endif
        AddUnitLanes8Portable(room, x, c.sumOfSquares, c.mean, c.minimum, c.maximum, before, after);
        return;
#if AK_GZL_X86_LANES
    case 4:
        AddUnitLanes4(room, x, c.sumOfSquares, c.mean, c.minimum, c.maximum, before, after);
        return;
#endif
    case 2:
        AddUnitLanes<Pair2, IntPair2, 2>(room, x, c.sumOfSquares, c.mean, c.minimum, c.maximum, before, after);
        return;
#endif
    default:
        AddUnitScalar(c, room, x, before, after);
        return;
    }
}

void AddStatLanesUnitWeightInLanes(int lanes, const StatColumns& c, std::size_t n, const double* x) {
    const double before = c.count[0];
    const double after = before + 1.0;
    const std::size_t room = (n + kMaxLanes - 1) / kMaxLanes * kMaxLanes;
    AddStatLanesUnitValuesInLanes(lanes, c, room, x, before, after);
    for (std::size_t i = 0; i < room; ++i) {
        c.count[i] = after;
        c.unweighted[i] += 1.0;
    }
}

void AddStatLanes(const StatColumns& c, std::size_t n, const double* x, double w, unsigned char* pending) {
    AddStatLanesInLanes(RegisterLanes(), c, n, x, w, pending);
}

void AddStatLanesInLanes(int lanes, const StatColumns& c, std::size_t n, const double* x, double w,
                         unsigned char* pending) {
    switch (UsableLanes(lanes)) {
#if AK_GZL_LANES
#if AK_GZL_X86_LANES
    case 8:
    case 4:
        AddLanes4(c, n, x, w, pending);
        return;
#else
    case 8:
#endif
    case 2:
        AddLanes<Pair2, IntPair2, 2, false>(c, n, x, w, pending);
        return;
#endif
    default:
        for (std::size_t i = 0; i < n; ++i)
            AddToColumns(c, i, pending[i], x[i], w);
        return;
    }
}

void AddStatLanesOwed(const StatColumns& c, std::size_t n, const double* x, double w) {
    AddStatLanesOwedInLanes(RegisterLanes(), c, n, x, w);
}

void AddStatLanesOwedInLanes(int lanes, const StatColumns& c, std::size_t n, const double* x, double w) {
    switch (UsableLanes(lanes)) {
#if AK_GZL_LANES
    case 8:
#if AK_GZL_X86_LANES
        if (VectorForms::ProcessorHasAvx512()) {
            AddLanesOwed8(c, n, x, w);
            return;
        }
#endif
        AddLanesOwed8Portable(c, n, x, w);
        return;
#if AK_GZL_X86_LANES
    case 4:
        AddLanesOwed4(c, n, x, w);
        return;
#endif
    case 2:
        AddLanes<Pair2, IntPair2, 2, true>(c, n, x, w, nullptr);
        return;
#endif
    default:
        for (std::size_t i = 0; i < n; ++i)
            AddOwedToColumns(c, i, x[i], w);
        return;
    }
}

} // namespace GZLInline

} // namespace GZLM_NAMESPACE_800
