#ifndef GENLINFIT_SRC_LANES_GZLVECTORFORMS_H
#define GENLINFIT_SRC_LANES_GZLVECTORFORMS_H

// The vector forms the lane kernels of this folder are written in, and the compiler words they
// need, each chosen by the compiler that builds: nothing outside this folder includes it.
//
// GCC and clang both take vectors of doubles declared with vector_size (element-wise arithmetic,
// comparisons giving lanes of all ones or zeros, ?: between vectors, __builtin_shufflevector with
// constant lanes), the target attribute that compiles one function for a wider instruction set
// than the rest of the library, and always_inline. With another compiler, or with
// AK_SCALAR_KERNELS defined, AK_GZL_LANES is 0: the kernels compile their one-lane scalar road
// only, in standard C++.

#include "GZLLanes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// AK_GZL_LANES and AK_GZL_X86_LANES (GZLLanes.h): whether vector code is compiled at all, and the
// functions for AVX2 and AVX-512F on x86-64.
#if AK_GZL_X86_LANES
#include <immintrin.h>
#endif

#if AK_GZL_X86_LANES
#define AK_GZL_AVX2 __attribute__((target("avx2")))
#define AK_GZL_AVX512 __attribute__((target("avx512f")))
#endif

#if AK_GZL_LANES
namespace GZLM_NAMESPACE_800 {
namespace GZLInline {
namespace VectorForms {

#if AK_GZL_X86_LANES
// Whether the processor runs the functions compiled for AVX-512F (for AVX2). Asked once a
// process.
bool ProcessorHasAvx512();
bool ProcessorHasAvx2();
#endif

// Two, four and eight doubles, and unsigned 64-bit integers (whose shifts are defined for every
// value) and lane masks of the same widths. The four- and eight-lane types are compiled for the
// processor's wide registers in the functions marked AK_GZL_AVX2 or AK_GZL_AVX512, and as
// several narrower operations elsewhere (the portable eight-lane road), with the same bits.
typedef double Pair2 __attribute__((vector_size(16)));
typedef std::uint64_t IntPair2 __attribute__((vector_size(16)));
typedef double Quad4 __attribute__((vector_size(32)));
typedef std::uint64_t IntQuad4 __attribute__((vector_size(32)));
typedef double Oct8 __attribute__((vector_size(64)));
typedef std::uint64_t IntOct8 __attribute__((vector_size(64)));

// The lane count of each vector type, its integer vector of lane masks, and the vector of half
// its lanes (the two-lane vector has none narrower).
template <class Vec>
struct VectorLanes;
template <>
struct VectorLanes<Pair2> {
    static constexpr int kCount = 2;
    typedef long long Mask __attribute__((vector_size(16)));
    typedef Pair2 Half;
};
template <>
struct VectorLanes<Quad4> {
    static constexpr int kCount = 4;
    typedef long long Mask __attribute__((vector_size(32)));
    typedef Pair2 Half;
};
template <>
struct VectorLanes<Oct8> {
    static constexpr int kCount = 8;
    typedef long long Mask __attribute__((vector_size(64)));
    typedef Quad4 Half;
};

// Lanes values p[0], p[stride], ... into the vector v (one load when stride is 1); a stride 0
// gives every lane p[0].
template <class Vec, int Lanes>
AK_GZL_INLINE void LoadLanes(const double* p, std::size_t stride, Vec& v) {
    if (stride == 1) {
        std::memcpy(&v, p, sizeof v);
    } else {
        double in[Lanes];
        for (int l = 0; l < Lanes; ++l)
            in[l] = p[static_cast<std::size_t>(l) * stride];
        std::memcpy(&v, in, sizeof v);
    }
}

// Every lane of v the value (a broadcast, not an addition to zero, which would turn -0 into 0).
// Four lanes built with GCC take the one broadcast instruction from a register by inline
// assembly: GCC makes the portable form (a vector of copies, or the value written into each
// lane) two shuffles and an insert in the row product's tiles, where they take the arithmetic's
// ports; clang makes the portable form the one instruction. The four-lane form is taken only in
// functions compiled for AVX2 or AVX-512F (the portable eight-lane road never takes four-lane
// vectors). Two and eight lanes as the value written into each lane, which GCC makes the
// broadcast it has.
template <class Vec>
AK_GZL_INLINE void Broadcast(double value, Vec& v) {
    if constexpr (VectorLanes<Vec>::kCount == 4) {
#if AK_GZL_X86_LANES && !defined(__clang__)
        asm("vbroadcastsd %1, %0" : "=x"(v) : "x"(value));
#else
        v = Vec{value, value, value, value};
#endif
        return;
    }
    for (int l = 0; l < VectorLanes<Vec>::kCount; ++l)
        v[l] = value;
}

// The low lanes of a vector as a narrower (or the same) vector, without arithmetic.
template <class Vec>
AK_GZL_INLINE void LowLanes(const Vec& wide, Vec& low) {
    low = wide;
}
AK_GZL_INLINE void LowLanes(const Oct8& wide, Quad4& low) {
    low = __builtin_shufflevector(wide, wide, 0, 1, 2, 3);
}
AK_GZL_INLINE void LowLanes(const Quad4& wide, Pair2& low) {
    low = __builtin_shufflevector(wide, wide, 0, 1);
}

} // namespace VectorForms
} // namespace GZLInline
} // namespace GZLM_NAMESPACE_800
#endif

#endif
