#ifndef GENLINFIT_SRC_LANES_GZLHASHLANES_H
#define GENLINFIT_SRC_LANES_GZLHASHLANES_H

// The hash of a factor pattern's key, in line in the pattern counts' loop, in lanes.

#include "GZLVectorForms.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace GZLM_NAMESPACE_800 {
namespace GZLInline {
namespace HashLanes {

// The hash of a key of n components is made in four lanes: component i goes into the sum of lane
// i mod 4. Its bits, xor-ed with the word of its place, give the product of their two 32-bit
// halves; that product, xor-ed with the bits' halves swapped, gives the product of its own
// halves, and both are added to the lane. Products of 32-bit halves are what vector registers
// form four at a time (they have no 64-bit product), and the components do not wait on one
// another. The second product matters: with the first alone, components that differ only in
// their upper halves (integers, most rounded numbers) enter the sums almost linearly, and grids
// of them hash alike by the thousand. At the end the lanes' sums are folded together and mixed.
// The three ways of adding components below (one at a time, two lanes side by side, four) give
// the same sums.
constexpr std::uint64_t kLow = 0xffffffffULL;
constexpr std::uint64_t kLaneSeeds[4] = {0x165667b19e3779f9ULL, 0x27d4eb2f165667c5ULL, 0xc2b2ae3d27d4eb4fULL,
                                         0x85ebca77c2b2ae63ULL};
constexpr std::uint64_t kLaneWords[4] = {0x9fb21c651e98df25ULL, 0xa0761d6478bd642fULL, 0xe7037ed1a0b428dbULL,
                                         0x8ebc6af09c88c6e3ULL};

// A lane's sum after the component with the value v in the place with that word. -0 and +0
// compare equal, so they hash alike: adding +0 makes -0 +0 and leaves every other value as it is.
inline std::uint64_t AddComponent(std::uint64_t sum, double v, std::uint64_t place) {
    const double x = v + 0.0;
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const std::uint64_t d = bits ^ place;
    const std::uint64_t e = ((d & kLow) * (d >> 32)) ^ ((bits << 32) | (bits >> 32));
    return sum + (e & kLow) * (e >> 32) + e;
}

// The 128-bit product of two words, its halves folded into one.
inline std::uint64_t FoldedProduct(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
    const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    return static_cast<std::uint64_t>(p) ^ static_cast<std::uint64_t>(p >> 64);
#else
    // The same product from the words' 32-bit halves.
    const std::uint64_t aLow = a & kLow, aHigh = a >> 32, bLow = b & kLow, bHigh = b >> 32;
    const std::uint64_t ll = aLow * bLow, lh = aLow * bHigh, hl = aHigh * bLow, hh = aHigh * bHigh;
    const std::uint64_t middle = (ll >> 32) + (lh & kLow) + (hl & kLow);
    const std::uint64_t low = (ll & kLow) | (middle << 32);
    const std::uint64_t high = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
    return low ^ high;
#endif
}

// The hash of n components from the lanes' sums xor-ed with their lane words: the lanes folded
// two by two, then a full mix of every bit into every bit (the leading bits pick the bucket of
// the end-of-pass count).
inline std::uint64_t MergeMarkedLanes(std::size_t n, std::uint64_t s0, std::uint64_t s1, std::uint64_t s2,
                                      std::uint64_t s3) {
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ n;
    h += FoldedProduct(s0, s1);
    h += FoldedProduct(s2, s3);
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
}

// The hash of n components from the lanes' sums.
inline std::uint64_t MergeLanes(std::size_t n, const std::uint64_t* sums) {
    return MergeMarkedLanes(n, sums[0] ^ kLaneWords[0], sums[1] ^ kLaneWords[1], sums[2] ^ kLaneWords[2],
                            sums[3] ^ kLaneWords[3]);
}

// Components `from` .. n - 1 one at a time, then the hash.
inline std::uint64_t FinishHash(std::size_t n, std::size_t from, const std::uint64_t* places, const double* v,
                                std::uint64_t* sums) {
    for (std::size_t i = from; i < n; ++i)
        sums[i & 3] = AddComponent(sums[i & 3], v[i], places[i]);
    return MergeLanes(n, sums);
}

#if AK_GZL_X86_LANES
// AddComponent of four components, one in each 64-bit lane.
AK_GZL_AVX2 AK_GZL_INLINE __m256i AddComponents4(__m256i sums, const double* v,
                                                                            const std::uint64_t* places) {
    const __m256i bits = _mm256_castpd_si256(_mm256_add_pd(_mm256_loadu_pd(v), _mm256_setzero_pd()));
    const __m256i d = _mm256_xor_si256(bits, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(places)));
    const __m256i e = _mm256_xor_si256(_mm256_mul_epu32(d, _mm256_srli_epi64(d, 32)), _mm256_shuffle_epi32(bits, 0xb1));
    return _mm256_add_epi64(sums, _mm256_add_epi64(_mm256_mul_epu32(e, _mm256_srli_epi64(e, 32)), e));
}

AK_GZL_AVX2 inline std::uint64_t HashValues4(std::size_t n, const std::uint64_t* places,
                                                         const double* v) {
    __m256i sums = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneSeeds));
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        sums = AddComponents4(sums, v + i, places + i);
    if (i == n) {
        // No component left over: the lane words are xor-ed in the vector register, and the
        // lanes go from there to the products.
        const __m256i marked =
            _mm256_xor_si256(sums, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneWords)));
        const __m128i low = _mm256_castsi256_si128(marked);
        const __m128i high = _mm256_extracti128_si256(marked, 1);
        return MergeMarkedLanes(n, static_cast<std::uint64_t>(_mm_cvtsi128_si64(low)),
                                static_cast<std::uint64_t>(_mm_extract_epi64(low, 1)),
                                static_cast<std::uint64_t>(_mm_cvtsi128_si64(high)),
                                static_cast<std::uint64_t>(_mm_extract_epi64(high, 1)));
    }
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
    return FinishHash(n, i, places, v, lanes);
}

#endif

#if AK_GZL_X86_LANES
// AddComponent of two components, one in each 64-bit lane (SSE2, which every x86-64 has).
inline __m128i AddComponents2(__m128i sums, const double* v, const std::uint64_t* places) {
    const __m128i bits = _mm_castpd_si128(_mm_add_pd(_mm_loadu_pd(v), _mm_setzero_pd()));
    const __m128i d = _mm_xor_si128(bits, _mm_loadu_si128(reinterpret_cast<const __m128i*>(places)));
    const __m128i e = _mm_xor_si128(_mm_mul_epu32(d, _mm_srli_epi64(d, 32)), _mm_shuffle_epi32(bits, 0xb1));
    return _mm_add_epi64(sums, _mm_add_epi64(_mm_mul_epu32(e, _mm_srli_epi64(e, 32)), e));
}

inline std::uint64_t HashValues2(std::size_t n, const std::uint64_t* places, const double* v) {
    __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneSeeds));
    __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLaneSeeds + 2));
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        low = AddComponents2(low, v + i, places + i);
        high = AddComponents2(high, v + i + 2, places + i + 2);
    }
    alignas(16) std::uint64_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), low);
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 2), high);
    return FinishHash(n, i, places, v, lanes);
}
#endif

} // namespace HashLanes

// The hash of n components v[0 .. n) with their places' words, in `lanes` lanes, at most
// RegisterLanes() (asked by the caller once): 4 with AVX2, 2 with SSE2, 1 the scalar road (the
// same sums, one component at a time).
AK_GZL_INLINE std::uint64_t HashComponentsInLanes(int lanes, std::size_t n, const std::uint64_t* places,
                                                  const double* v) {
#if AK_GZL_X86_LANES
    if (lanes >= 4)
        return HashLanes::HashValues4(n, places, v);
    if (lanes >= 2)
        return HashLanes::HashValues2(n, places, v);
#endif
    (void)lanes;
    std::uint64_t sums[4] = {HashLanes::kLaneSeeds[0], HashLanes::kLaneSeeds[1], HashLanes::kLaneSeeds[2],
                             HashLanes::kLaneSeeds[3]};
    return HashLanes::FinishHash(n, 0, places, v, sums);
}

} // namespace GZLInline
} // namespace GZLM_NAMESPACE_800

#endif
