#ifndef STATBASE_SRC_AKPANELKERNELS_H
#define STATBASE_SRC_AKPANELKERNELS_H

// The register tile shared by the blocked matrix kernels: a 4 x 4 block of sums of products
// over panels laid out four rows at a time. Nothing is checked: callers size the panels.

#include <cstddef>
#include <cstring>

#include "statbase/matrix/AkLanePair.h"

namespace ReVero_820 {
namespace panel {

using Index = std::ptrdiff_t;

constexpr int kGroup = 4; // rows of a panel group, the tile's side

inline int RoundUpToGroup(int n) { return (n + kGroup - 1) / kGroup * kGroup; }

// Two doubles that the compiler keeps in one vector register (SSE2 on x86-64, NEON on ARM):
// element-wise + and * only, so every sum is formed exactly as the scalar code would.
using Pair = AkLanePair;

inline Pair Load(const double* p) {
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// c[4 i + j] = sum over t < k of a[4 t + i] b[8 t + 2 j]: one tile, where b holds every value
// twice (b[8 t + 2 j + 1] = b[8 t + 2 j]). Eight sums of pairs, (i, i + 1) for i = 0, 2
// against column j, kept in registers; the panels are read once, front to back.
inline void Tile(const double* a, const double* b, int k, double* c) {
    Pair s00 = {0.0, 0.0}, s01 = s00, s02 = s00, s03 = s00;
    Pair s20 = s00, s21 = s00, s22 = s00, s23 = s00;
    for (int t = 0; t < k; ++t) {
        const Pair a01 = Load(a), a23 = Load(a + 2);
        const Pair b0 = Load(b), b1 = Load(b + 2), b2 = Load(b + 4), b3 = Load(b + 6);
        s00 += a01 * b0;
        s20 += a23 * b0;
        s01 += a01 * b1;
        s21 += a23 * b1;
        s02 += a01 * b2;
        s22 += a23 * b2;
        s03 += a01 * b3;
        s23 += a23 * b3;
        a += kGroup;
        b += 2 * kGroup;
    }
    c[0] = s00[0], c[1] = s01[0], c[2] = s02[0], c[3] = s03[0];
    c[4] = s00[1], c[5] = s01[1], c[6] = s02[1], c[7] = s03[1];
    c[8] = s20[0], c[9] = s21[0], c[10] = s22[0], c[11] = s23[0];
    c[12] = s20[1], c[13] = s21[1], c[14] = s22[1], c[15] = s23[1];
}

} // namespace panel
} // namespace ReVero_820

#endif
