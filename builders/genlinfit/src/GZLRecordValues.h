#ifndef GENLINFIT_SRC_GZLRECORDVALUES_H
#define GENLINFIT_SRC_GZLRECORDVALUES_H

#include "statbase/core/AkMV.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace GZLM_NAMESPACE_800 {
namespace GZLInline {

// Whether every one of the n values side by side is a finite number other than the missing
// value: the answer of IsValidAt for each. Two values at a time where the processor has SSE2
// (every x86-64 one): |v| <= DBL_MAX fails an infinity and a NaN, v != missing (a finite
// pattern) fails the missing value.
inline bool AllUsable(const double* values, int n) {
    const double mv = AkCommon_820::AkMV::Missing();
    int i = 0;
    bool ok = true;
#if defined(__SSE2__)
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

} // namespace GZLInline
} // namespace GZLM_NAMESPACE_800

#endif
