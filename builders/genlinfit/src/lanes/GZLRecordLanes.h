#ifndef GENLINFIT_SRC_LANES_GZLRECORDLANES_H
#define GENLINFIT_SRC_LANES_GZLRECORDLANES_H

// The record checks of the first pass, in line in it: whether a record's covariates side by side
// are all usable numbers, in lanes.

#include "GZLVectorForms.h"
#include "statbase/core/AkMV.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#if AK_GZL_LANES && defined(__SSE2__) && !AK_GZL_X86_LANES
#include <emmintrin.h>
#endif

namespace GZLM_NAMESPACE_800 {
namespace GZLInline {

// Whether every one of the n values side by side is a finite number other than the missing
// value, one value at a time (the scalar road): the answer of IsValidAt for each. |v| <= DBL_MAX
// fails an infinity and a NaN, v != missing (a finite pattern) fails the missing value.
inline bool AllUsableScalar(const double* values, int n) {
    const double mv = AkCommon_820::AkMV::Missing();
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        const double v = values[i];
        ok &= v != mv && std::fabs(v) <= DBL_MAX;
    }
    return ok;
}

// AllUsableScalar two values at a time where the processor has SSE2 (every x86-64 one).
inline bool AllUsable(const double* values, int n) {
    const double mv = AkCommon_820::AkMV::Missing();
    int i = 0;
    bool ok = true;
#if AK_GZL_LANES && defined(__SSE2__)
    const __m128d missing = _mm_set1_pd(mv);
    const __m128d most = _mm_set1_pd(DBL_MAX);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX));
    __m128d usable = _mm_castsi128_pd(_mm_set1_epi64x(-1));
    for (; i + 2 <= n; i += 2) {
        const __m128d v = _mm_loadu_pd(values + i);
        usable = _mm_and_pd(usable, _mm_and_pd(_mm_cmple_pd(_mm_and_pd(v, magnitude), most), _mm_cmpneq_pd(v, missing)));
    }
    ok = _mm_movemask_pd(usable) == 3;
#endif
    for (; i < n; ++i) {
        const double v = values[i];
        ok &= v != mv && std::fabs(v) <= DBL_MAX;
    }
    return ok;
}

#if AK_GZL_X86_LANES
// The lanes of x that are usable (all bits set) and those that are not (0).
AK_GZL_AVX2 AK_GZL_INLINE __m256d UsableLanesOf(__m256d x, __m256d missing, __m256d most,
                                                                           __m256d magnitude) {
    return _mm256_and_pd(_mm256_cmp_pd(_mm256_and_pd(x, magnitude), most, _CMP_LE_OQ),
                         _mm256_cmp_pd(x, missing, _CMP_NEQ_UQ));
}

// The lanes of the four values at v that are usable (all bits set) and those that are not (0).
AK_GZL_AVX2 AK_GZL_INLINE __m256d UsableFourLanes(const double* v, __m256d missing,
                                                                             __m256d most, __m256d magnitude) {
    return UsableLanesOf(_mm256_loadu_pd(v), missing, most, magnitude);
}

// AllUsable four values at a time, for processors with AVX2 (GZLInline::RegisterLanes() >= 4).
AK_GZL_AVX2 inline bool AllUsableFourLanes(const double* values, int n) {
    const double mv = AkCommon_820::AkMV::Missing();
    const __m256d missing = _mm256_set1_pd(mv);
    const __m256d most = _mm256_set1_pd(DBL_MAX);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX));
    __m256d usable = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    if (n < 4)
        return AllUsable(values, n);
    // Groups of four, the last one ending with the n-th value (it may overlap the one before).
    int i = 0;
    for (; i + 4 < n; i += 4)
        usable = _mm256_and_pd(usable, UsableFourLanes(values + i, missing, most, magnitude));
    usable = _mm256_and_pd(usable, UsableFourLanes(values + n - 4, missing, most, magnitude));
    return _mm256_movemask_pd(usable) == 15;
}

// AllUsableFourLanes that also copies the n values to `to` from the registers the check loads
// them into (the last group of four stored again where it overlaps the one before). The values
// are copied whatever the answer.
AK_GZL_AVX2 inline bool AllUsableFourLanesCopied(const double* values, int n, double* to) {
    const __m256d missing = _mm256_set1_pd(AkCommon_820::AkMV::Missing());
    const __m256d most = _mm256_set1_pd(DBL_MAX);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX));
    __m256d usable = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    if (n < 4) {
        std::memcpy(to, values, static_cast<std::size_t>(n < 0 ? 0 : n) * sizeof(double));
        return AllUsable(values, n);
    }
    int i = 0;
    for (; i + 4 < n; i += 4) {
        const __m256d x = _mm256_loadu_pd(values + i);
        _mm256_storeu_pd(to + i, x);
        usable = _mm256_and_pd(usable, UsableLanesOf(x, missing, most, magnitude));
    }
    const __m256d x = _mm256_loadu_pd(values + n - 4);
    _mm256_storeu_pd(to + n - 4, x);
    usable = _mm256_and_pd(usable, UsableLanesOf(x, missing, most, magnitude));
    return _mm256_movemask_pd(usable) == 15;
}

// The lanes of v that fail: not |v| <= DBL_MAX (an infinity or a NaN), or v == missing.
AK_GZL_AVX512 AK_GZL_INLINE __mmask8 UnusableLanesOf(__m512d v, __m512d missing,
                                                                                 __m512d most) {
    return _mm512_cmp_pd_mask(_mm512_abs_pd(v), most, _CMP_NLE_UQ) | _mm512_cmp_pd_mask(v, missing, _CMP_EQ_OQ);
}

// AllUsable eight values at a time, for processors with AVX-512F (GZLInline::RegisterLanes() >= 8).
// The values after the last eight are loaded under a mask, which reads nothing past the n-th.
AK_GZL_AVX512 inline bool AllUsableEightLanes(const double* values, int n) {
    const __m512d missing = _mm512_set1_pd(AkCommon_820::AkMV::Missing());
    const __m512d most = _mm512_set1_pd(DBL_MAX);
    __mmask8 unusable = 0;
    int i = 0;
    for (; i + 8 <= n; i += 8)
        unusable |= UnusableLanesOf(_mm512_loadu_pd(values + i), missing, most);
    if (i < n) {
        const __mmask8 rest = static_cast<__mmask8>((1u << (n - i)) - 1u);
        unusable |= rest & UnusableLanesOf(_mm512_maskz_loadu_pd(rest, values + i), missing, most);
    }
    return unusable == 0;
}

// AllUsableEightLanes that also copies the n values to `to` from the registers the check loads
// them into (the last part under the load's mask). The values are copied whatever the answer.
AK_GZL_AVX512 inline bool AllUsableEightLanesCopied(const double* values, int n, double* to) {
    const __m512d missing = _mm512_set1_pd(AkCommon_820::AkMV::Missing());
    const __m512d most = _mm512_set1_pd(DBL_MAX);
    __mmask8 unusable = 0;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m512d v = _mm512_loadu_pd(values + i);
        _mm512_storeu_pd(to + i, v);
        unusable |= UnusableLanesOf(v, missing, most);
    }
    if (i < n) {
        const __mmask8 rest = static_cast<__mmask8>((1u << (n - i)) - 1u);
        const __m512d v = _mm512_maskz_loadu_pd(rest, values + i);
        _mm512_mask_storeu_pd(to + i, rest, v);
        unusable |= rest & UnusableLanesOf(v, missing, most);
    }
    return unusable == 0;
}
#endif

// AllUsable in `lanes` lanes, at most RegisterLanes() (asked by the caller once): 8 with AVX-512F,
// 4 with AVX2, 2 with SSE2, 1 the scalar road.
AK_GZL_INLINE bool AllUsableInLanes(int lanes, const double* values, int n) {
#if AK_GZL_X86_LANES
    if (lanes >= 8)
        return AllUsableEightLanes(values, n);
    if (lanes >= 4)
        return AllUsableFourLanes(values, n);
#endif
    if (lanes >= 2)
        return AllUsable(values, n);
    return AllUsableScalar(values, n);
}

// AllUsableInLanes that also copies the n values to `to` (from the registers the check loads
// them into, with four and eight lanes), whatever the answer.
AK_GZL_INLINE bool AllUsableCopiedInLanes(int lanes, const double* values, int n, double* to) {
#if AK_GZL_X86_LANES
    if (lanes >= 8)
        return AllUsableEightLanesCopied(values, n, to);
    if (lanes >= 4)
        return AllUsableFourLanesCopied(values, n, to);
#endif
    std::memcpy(to, values, static_cast<std::size_t>(n < 0 ? 0 : n) * sizeof(double));
    return lanes >= 2 ? AllUsable(values, n) : AllUsableScalar(values, n);
}

} // namespace GZLInline
} // namespace GZLM_NAMESPACE_800

#endif
