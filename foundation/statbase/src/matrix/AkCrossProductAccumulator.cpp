// Buffered cross-product accumulation. A block of rows is applied in three parts:
//  - the columns that are non-zero in at least half of the block's rows ("dense") are
//    gathered into a panel of four-column groups, and every pair of groups gets one 4 x 4
//    tile of sums over the block's rows (the weight applied to one side), kept in registers
//    and added to the target once;
//  - every other non-zero column ("sparse": a factor level's indicator, say) meets the dense
//    columns through its own few rows: four sums per dense group, again added once;
//  - pairs of sparse entries of one row are added straight to the target, as the record's
//    own rank-one update would.
// Rows given densely are kept dense (no per-column work when they are added), and rows given
// many at a time (AddRows) are read where they lie; rows given sparsely are kept as their
// entries. A block holds rows of one form. The dense tiles run in two, four or eight lanes:
// every lane sums one element's products in the block's row order, as the scalar loop would,
// so the lane count never changes a bit.
// Every term is a product of one weighted value and one plain value, as in the rank-one update;
// what differs is the order of the additions (and, for a sparse column against a dense one,
// which of the two values carries the weight).

#include "statbase/matrix/AkCrossProductAccumulator.h"

#include "matrix/AkPanelKernels.h"
#include "statbase/matrix/AkRegisterLanes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace ReVero_820 {

namespace {

using Index = std::ptrdiff_t;

using panel::kGroup;
using panel::Pair;
using panel::RoundUpToGroup;
using panel::Tile;

std::size_t U(int i) { return static_cast<std::size_t>(i); }

// The values of room after each group of the panels: one cache line.
constexpr Index kPanelSkew = 8;

// c[i] = sum over the m entries (row[e], val[e]) of val[e] b[4 row[e] + i].
void GroupSums(const int* row, const double* val, int m, const double* b, double* c) {
    double c0 = 0.0, c1 = 0.0, c2 = 0.0, c3 = 0.0;
    for (int e = 0; e < m; ++e) {
        const double* bt = b + static_cast<Index>(row[e]) * kGroup;
        const double v = val[e];
        c0 += v * bt[0];
        c1 += v * bt[1];
        c2 += v * bt[2];
        c3 += v * bt[3];
    }
    c[0] = c0, c[1] = c1, c[2] = c2, c[3] = c3;
}

// The block's dense columns and where their rows start in the packed target.
struct DenseTarget {
    double* p;
    const int* cols;
    const Index* rowStart;
};

// Adds the tile c (ldc values a row) to the target's lower triangle: its row i belongs to dense
// column ia + i, its column j to dense column jb + j; the padding columns (-1) and the pairs
// above the diagonal are left out.
inline void AddTile(const DenseTarget& target, int ia, int ni, int jb, int nj, const double* c, int ldc) {
    for (int i = 0; i < ni; ++i) {
        const int ca = target.cols[ia + i];
        if (ca < 0)
            break;
        double* row = target.p + target.rowStart[ia + i];
        for (int j = 0; j < nj; ++j) {
            const int cb = target.cols[jb + j];
            if (cb < 0 || cb > ca)
                break;
            row[cb] += c[i * ldc + j];
        }
    }
}

// Dense with dense on two lanes: every tile of the lower triangle from the pairs panel.
void DenseTiles2(const double* panel, const double* pairs, int k, Index groupStride, int groups,
                 const DenseTarget& target) {
    double c[kGroup * kGroup];
    for (int ga = 0; ga < groups; ++ga) {
        const double* a = panel + ga * groupStride;
        for (int gb = 0; gb <= ga; ++gb) {
            Tile(a, pairs + gb * 2 * groupStride, k, c);
            AddTile(target, ga * kGroup, kGroup, gb * kGroup, kGroup, c, kGroup);
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
typedef double Quad __attribute__((vector_size(32)));
typedef double Oct __attribute__((vector_size(64)));

// c[4 i + j] = sum over t < k of a[4 t + i] b[4 t + j]: a tile in four lanes, one sum per
// column j of b, each over i; b's value taken into every lane.
__attribute__((target("avx2"), always_inline)) inline void TileQuad(const double* a, const double* b, int k,
                                                                     double* c) {
    Quad s0 = {0.0, 0.0, 0.0, 0.0}, s1 = s0, s2 = s0, s3 = s0;
    for (int t = 0; t < k; ++t) {
        Quad va;
        std::memcpy(&va, a, sizeof va);
        s0 += va * b[0];
        s1 += va * b[1];
        s2 += va * b[2];
        s3 += va * b[3];
        a += kGroup;
        b += kGroup;
    }
    for (int i = 0; i < kGroup; ++i)
        c[4 * i + 0] = s0[i], c[4 * i + 1] = s1[i], c[4 * i + 2] = s2[i], c[4 * i + 3] = s3[i];
}

// c[8 i + j] = sum over t < k of a[4 t + i] b0[4 t + j] (j < 4) or b1[4 t + j - 4] (j >= 4):
// two tiles side by side in four lanes, a read once for both.
__attribute__((target("avx2"), always_inline)) inline void TileQuadPair(const double* a, const double* b0,
                                                                         const double* b1, int k, double* c) {
    Quad s0 = {0.0, 0.0, 0.0, 0.0}, s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0, s6 = s0, s7 = s0;
    for (int t = 0; t < k; ++t) {
        Quad va;
        std::memcpy(&va, a, sizeof va);
        s0 += va * b0[0];
        s1 += va * b0[1];
        s2 += va * b0[2];
        s3 += va * b0[3];
        s4 += va * b1[0];
        s5 += va * b1[1];
        s6 += va * b1[2];
        s7 += va * b1[3];
        a += kGroup;
        b0 += kGroup;
        b1 += kGroup;
    }
    for (int i = 0; i < kGroup; ++i) {
        double* ci = c + 8 * i;
        ci[0] = s0[i], ci[1] = s1[i], ci[2] = s2[i], ci[3] = s3[i];
        ci[4] = s4[i], ci[5] = s5[i], ci[6] = s6[i], ci[7] = s7[i];
    }
}

// The tiles of the lower triangle in row of tiles ga, in four lanes: pairs of tiles, then the
// diagonal tile alone when ga is even.
__attribute__((target("avx2"), always_inline)) inline void TileRowQuad(const double* panel, const double* plain,
                                                                        int k, Index groupSize, int ga,
                                                                        const DenseTarget& target) {
    const double* a = panel + ga * groupSize;
    double c[2 * kGroup * kGroup];
    int gb = 0;
    for (; gb + 1 <= ga; gb += 2) {
        TileQuadPair(a, plain + gb * groupSize, plain + (gb + 1) * groupSize, k, c);
        AddTile(target, ga * kGroup, kGroup, gb * kGroup, 2 * kGroup, c, 2 * kGroup);
    }
    if (gb == ga) {
        TileQuad(a, plain + gb * groupSize, k, c);
        AddTile(target, ga * kGroup, kGroup, gb * kGroup, kGroup, c, kGroup);
    }
}

// c[4 i + j] = sum over t < k of x_i b[4 t + j], x the eight values a0[4 t ..] and a1[4 t ..]:
// two tiles one above the other in four lanes, each value of b taken into every lane once for
// both (two loads and four broadcasts a row for 32 products, against nine for TileQuadPair).
__attribute__((target("avx2"), always_inline)) inline void TileQuadTall(const double* a0, const double* a1,
                                                                         const double* b, int k, double* c) {
    Quad s0 = {0.0, 0.0, 0.0, 0.0}, s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0, s6 = s0, s7 = s0;
    for (int t = 0; t < k; ++t) {
        Quad v0, v1;
        std::memcpy(&v0, a0, sizeof v0);
        std::memcpy(&v1, a1, sizeof v1);
        const double b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3];
        s0 += v0 * b0;
        s1 += v0 * b1;
        s2 += v0 * b2;
        s3 += v0 * b3;
        s4 += v1 * b0;
        s5 += v1 * b1;
        s6 += v1 * b2;
        s7 += v1 * b3;
        a0 += kGroup;
        a1 += kGroup;
        b += kGroup;
    }
    for (int i = 0; i < kGroup; ++i) {
        double* ci = c + 4 * i;
        ci[0] = s0[i], ci[1] = s1[i], ci[2] = s2[i], ci[3] = s3[i];
        double* cj = c + 4 * (i + kGroup);
        cj[0] = s4[i], cj[1] = s5[i], cj[2] = s6[i], cj[3] = s7[i];
    }
}

// c[4 G i + j] = sum over t < k of a[4 t + i] y_j for i < R, y the 4 G values of the groups
// b, b + groupStride, ...: the first R columns of a group against G groups, a's values taken
// into every lane and the plain side read as vectors, so that a group with fewer than four
// columns spends no lanes on its padding.
template <int R, int G>
__attribute__((target("avx2"), always_inline)) inline void TileRowsBroadcast(const double* a, const double* b,
                                                                              Index groupStride, int k,
                                                                              double* c) {
    Quad s[R][G];
#pragma GCC unroll 4
    for (int i = 0; i < R; ++i)
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g)
            s[i][g] = Quad{0.0, 0.0, 0.0, 0.0};
    for (Index at = 0; at < static_cast<Index>(k) * kGroup; at += kGroup) {
        Quad vb[G];
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g)
            std::memcpy(&vb[g], b + g * groupStride + at, sizeof vb[g]);
#pragma GCC unroll 4
        for (int i = 0; i < R; ++i) {
            const double ai = a[at + i];
#pragma GCC unroll 4
            for (int g = 0; g < G; ++g)
                s[i][g] += ai * vb[g];
        }
    }
#pragma GCC unroll 4
    for (int i = 0; i < R; ++i)
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g)
            std::memcpy(c + i * 4 * G + g * kGroup, &s[i][g], sizeof s[i][g]);
}

// The row of tiles of the last group ga when only its first R columns are dense ones: against
// every group gb <= ga, four groups at a time, then two, then one.
template <int R>
__attribute__((target("avx2"), always_inline)) inline void PartialTileRow(const double* panel, const double* plain,
                                                                           int k, Index groupStride, int ga,
                                                                           const DenseTarget& target) {
    const double* a = panel + ga * groupStride;
    double c[R * 4 * kGroup];
    int gb = 0;
    for (; gb + 4 <= ga + 1; gb += 4) {
        TileRowsBroadcast<R, 4>(a, plain + gb * groupStride, groupStride, k, c);
        AddTile(target, ga * kGroup, R, gb * kGroup, 4 * kGroup, c, 4 * kGroup);
    }
    if (gb + 2 <= ga + 1) {
        TileRowsBroadcast<R, 2>(a, plain + gb * groupStride, groupStride, k, c);
        AddTile(target, ga * kGroup, R, gb * kGroup, 2 * kGroup, c, 2 * kGroup);
        gb += 2;
    }
    if (gb <= ga) {
        TileRowsBroadcast<R, 1>(a, plain + gb * groupStride, groupStride, k, c);
        AddTile(target, ga * kGroup, R, gb * kGroup, kGroup, c, kGroup);
    }
}

// Rows of tiles two at a time: the pair ga, ga + 1 against every group gb <= ga in tall tiles
// (for gb = ga the upper tile is the diagonal one), then the diagonal tile of ga + 1 alone; a
// last row of tiles of an odd count as TileRowQuad does it. A last group with padding gets its
// row of tiles without the padding's lanes.
__attribute__((target("avx2"))) void DenseTiles4(const double* panel, const double* plain, int k,
                                                 Index groupStride, int groups, const DenseTarget& target) {
    // The dense columns of the last group (its padding columns are -1, and come last).
    int partial = 0;
    if (groups > 0)
        while (partial < kGroup && target.cols[(groups - 1) * kGroup + partial] >= 0)
            ++partial;
    const int whole = partial % kGroup == 0 ? groups : groups - 1;
    double c[2 * kGroup * kGroup];
    int ga = 0;
    for (; ga + 1 < whole; ga += 2) {
        const double* a0 = panel + ga * groupStride;
        const double* a1 = a0 + groupStride;
        for (int gb = 0; gb <= ga; ++gb) {
            TileQuadTall(a0, a1, plain + gb * groupStride, k, c);
            AddTile(target, ga * kGroup, 2 * kGroup, gb * kGroup, kGroup, c, kGroup);
        }
        TileQuad(a1, plain + (ga + 1) * groupStride, k, c);
        AddTile(target, (ga + 1) * kGroup, kGroup, (ga + 1) * kGroup, kGroup, c, kGroup);
    }
    if (ga < whole)
        TileRowQuad(panel, plain, k, groupStride, ga, target);
    switch (partial) {
    case 1:
        PartialTileRow<1>(panel, plain, k, groupStride, whole, target);
        break;
    case 2:
        PartialTileRow<2>(panel, plain, k, groupStride, whole, target);
        break;
    case 3:
        PartialTileRow<3>(panel, plain, k, groupStride, whole, target);
        break;
    default:
        break;
    }
}

// c[8 i + j] = sum over t < k of x_i y_j, x the eight values a0[4 t ..] and a1[4 t ..] and y
// those of b0[4 t ..] and b1[4 t ..]: four tiles in eight lanes, one sum per column j over i.
__attribute__((target("avx512f"), always_inline)) inline void TileOct(const double* a0, const double* a1,
                                                                       const double* b0, const double* b1, int k,
                                                                       double* c) {
    Oct s0 = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, s1 = s0, s2 = s0, s3 = s0, s4 = s0, s5 = s0, s6 = s0,
        s7 = s0;
    for (int t = 0; t < k; ++t) {
        Quad lo, hi;
        std::memcpy(&lo, a0, sizeof lo);
        std::memcpy(&hi, a1, sizeof hi);
        const Oct va = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
        s0 += va * b0[0];
        s1 += va * b0[1];
        s2 += va * b0[2];
        s3 += va * b0[3];
        s4 += va * b1[0];
        s5 += va * b1[1];
        s6 += va * b1[2];
        s7 += va * b1[3];
        a0 += kGroup;
        a1 += kGroup;
        b0 += kGroup;
        b1 += kGroup;
    }
    for (int i = 0; i < 2 * kGroup; ++i) {
        double* ci = c + 8 * i;
        ci[0] = s0[i], ci[1] = s1[i], ci[2] = s2[i], ci[3] = s3[i];
        ci[4] = s4[i], ci[5] = s5[i], ci[6] = s6[i], ci[7] = s7[i];
    }
}

// The dense rows' values into the panels on four or eight lanes (the unweighted side once): a
// group of four columns side by side in the rows (run[g] its first column) as one vector, the
// others one by one, the last column from the values kept apart, the padding as zeros.
__attribute__((target("avx2"))) void GatherDenseRows4(const double* const* rowAt, const double* last,
                                                      const double* weight, int k, Index groupSize, int groups,
                                                      const int* run, const int* denseCols, int lastCol,
                                                      double* panel, double* plain) {
    for (int t = 0; t < k; ++t) {
        const double* x = rowAt[t];
        const double w = weight[t];
        for (int g = 0; g < groups; ++g) {
            const Index at = g * groupSize + static_cast<Index>(t) * kGroup;
            if (run[g] >= 0) {
                Quad v;
                std::memcpy(&v, x + run[g], sizeof v);
                const Quad weighted = w * v;
                std::memcpy(panel + at, &weighted, sizeof weighted);
                std::memcpy(plain + at, &v, sizeof v);
                continue;
            }
            for (int i = 0; i < kGroup; ++i) {
                const int c = denseCols[g * kGroup + i];
                if (c < 0) {
                    panel[at + i] = 0.0;
                    plain[at + i] = 0.0;
                    continue;
                }
                const double v = c == lastCol ? last[t] : x[c];
                panel[at + i] = w * v;
                plain[at + i] = v;
            }
        }
    }
}

// count[j] += how many of the rows t = 0, 4, 8, ... < k have value j non-zero, for j < cols, four
// columns at a time: whole numbers, the same counts in any order.
__attribute__((target("avx2"))) void CountSampledNonZeros4(const double* const* rowAt, int k, int cols,
                                                           int* count) {
    typedef long long Wide __attribute__((vector_size(32)));
    int j = 0;
    for (; j + kGroup <= cols; j += kGroup) {
        Wide n = {0, 0, 0, 0};
        for (int t = 0; t < k; t += 4) {
            Quad v;
            std::memcpy(&v, rowAt[t] + j, sizeof v);
            n -= v != 0.0;
        }
        for (int l = 0; l < kGroup; ++l)
            count[j + l] += static_cast<int>(n[l]);
    }
    for (; j < cols; ++j)
        for (int t = 0; t < k; t += 4)
            count[j] += rowAt[t][j] != 0.0 ? 1 : 0;
}

// Rows of tiles two at a time in eight lanes (the diagonal pair of pairs includes two tiles
// above the diagonal, computed and left out); a last row of tiles of an odd count in four.
__attribute__((target("avx512f"))) void DenseTiles8(const double* panel, const double* plain, int k,
                                                    Index groupSize, int groups, const DenseTarget& target) {
    double c[4 * kGroup * kGroup];
    int ga = 0;
    for (; ga + 1 < groups; ga += 2) {
        const double* a0 = panel + ga * groupSize;
        for (int gb = 0; gb <= ga; gb += 2) {
            TileOct(a0, a0 + groupSize, plain + gb * groupSize, plain + (gb + 1) * groupSize, k, c);
            AddTile(target, ga * kGroup, 2 * kGroup, gb * kGroup, 2 * kGroup, c, 2 * kGroup);
        }
    }
    if (ga < groups)
        TileRowQuad(panel, plain, k, groupSize, ga, target);
}
#endif

} // namespace

AkCrossProductAccumulator::AkCrossProductAccumulator(AkSymMatrix& target, int blockRows)
    : fTarget(target),
      fOrder(std::max(target.GetNRows(), 0)),
      fBlockRows(std::min(std::max(blockRows, 1), 1024)),
      fBufferedRows(0),
      fLanes(AkRegisterLanes::Widest()),
      fDenseRows(false) {
    const std::size_t cells = U(fBlockRows) * U(fOrder);
    const std::size_t padded = U(RoundUpToGroup(fOrder));
    fvRowStart.assign(U(fBlockRows) + 1, 0);
    fvIndices.resize(cells);
    fvValues.resize(cells);
    fvWeights.resize(U(fBlockRows));
    fvRowAt.resize(U(fBlockRows));
    fvLast.resize(U(fBlockRows));
    fvCount.assign(U(fOrder), 0);
    fvSlot.resize(U(fOrder));
    fvDenseCols.resize(padded);
    fvDenseRowStart.resize(padded);
    fvGroupRun.resize(padded / kGroup);
    fvSparseCols.resize(U(fOrder));
    fvSparseStart.resize(U(fOrder) + 1);
    fvRowSparseIdx.resize(U(fOrder));
    fvRowSparseVal.resize(U(fOrder));
}

AkCrossProductAccumulator::~AkCrossProductAccumulator() { Flush(); }

void AkCrossProductAccumulator::SetLanes(int lanes) { fLanes = AkRegisterLanes::Usable(lanes); }

bool AkCrossProductAccumulator::AddRow(const double* x, int n, double w) {
    if (n != fOrder || x == nullptr)
        return false;
    if (w == 0.0)
        return true;
    // Dense rows are kept as they come, row t's first n - 1 values at t n and its last apart;
    // a block holds rows of one form only.
    if (fBufferedRows > 0 && !fDenseRows)
        Flush();
    fDenseRows = true;
    const std::size_t r = U(fBufferedRows);
    double* kept = fvValues.data() + static_cast<Index>(fBufferedRows) * n;
    if (n > 1)
        std::copy(x, x + (n - 1), kept);
    fvRowAt[r] = kept;
    fvLast[r] = n > 0 ? x[n - 1] : 0.0;
    fvWeights[r] = w;
    if (++fBufferedRows == fBlockRows)
        Flush();
    return true;
}

bool AkCrossProductAccumulator::AddRows(const double* x, std::ptrdiff_t stride, const double* w, int count) {
    return AddDenseRows(x, stride, nullptr, w, count);
}

bool AkCrossProductAccumulator::AddRowsAndLastColumn(const double* x, std::ptrdiff_t stride, const double* last,
                                                     const double* w, int count) {
    if (last == nullptr && count > 0)
        return false;
    return AddDenseRows(x, stride, last, w, count);
}

bool AkCrossProductAccumulator::AddDenseRows(const double* x, std::ptrdiff_t stride, const double* last,
                                             const double* w, int count) {
    if (count < 0 || (count > 0 && (x == nullptr || w == nullptr)))
        return false;
    if (last != nullptr && fOrder == 0)
        return false;
    // A block holds rows of one form: buffered sparse rows are applied before the first row
    // that adds something.
    int t = 0;
    while (t < count && w[t] == 0.0)
        ++t;
    if (t == count)
        return true;
    if (fBufferedRows > 0 && !fDenseRows)
        Flush();
    fDenseRows = true;
    // The rows go where AddRow would put them, but a block this call completes is applied from
    // the rows in place; rows from firstInPlace on are the caller's. Every row is written to the
    // next place and a zero weight leaves that place to the next row, without a branch on the
    // weight.
    static const double kNoValue = 0.0;
    const double* lastAt = last != nullptr ? last : fOrder > 0 ? x + (fOrder - 1) : &kNoValue;
    const std::ptrdiff_t lastStride = last != nullptr ? 1 : fOrder > 0 ? stride : 0;
    const double** rowAt = fvRowAt.data();
    double* lastKept = fvLast.data();
    double* weight = fvWeights.data();
    int firstInPlace = fBufferedRows;
    int r = fBufferedRows;
    for (; t < count; ++t) {
        const double wt = w[t];
        rowAt[r] = x + static_cast<Index>(t) * stride;
        lastKept[r] = lastAt[static_cast<Index>(t) * lastStride];
        weight[r] = wt;
        r += wt != 0.0 ? 1 : 0;
        if (r == fBlockRows) {
            fBufferedRows = r;
            Flush();
            r = 0;
            firstInPlace = 0;
        }
    }
    fBufferedRows = r;
    // The unfinished block's rows are copied, as AddRow would have; their last values are
    // already kept apart.
    for (int b = firstInPlace; b < fBufferedRows; ++b) {
        double* kept = fvValues.data() + static_cast<Index>(b) * fOrder;
        if (fOrder > 1)
            std::copy(rowAt[b], rowAt[b] + (fOrder - 1), kept);
        rowAt[b] = kept;
    }
    return true;
}

bool AkCrossProductAccumulator::AddSparseRow(const int* idx, const double* val, int m, double w) {
    if (m < 0 || m > fOrder || (m > 0 && (idx == nullptr || val == nullptr)))
        return false;
    for (int t = 0; t < m; ++t) {
        if (idx[t] < 0 || idx[t] >= fOrder || (t > 0 && idx[t] <= idx[t - 1]))
            return false;
    }
    if (w == 0.0)
        return true;
    if (fBufferedRows > 0 && fDenseRows)
        Flush();
    fDenseRows = false;
    const int t = fvRowStart[U(fBufferedRows)];
    std::copy(idx, idx + m, fvIndices.begin() + t);
    std::copy(val, val + m, fvValues.begin() + t);
    for (int k = 0; k < m; ++k)
        ++fvCount[U(idx[k])];
    fvWeights[U(fBufferedRows)] = w;
    fvRowStart[U(++fBufferedRows)] = t + m;
    if (fBufferedRows == fBlockRows)
        Flush();
    return true;
}

void AkCrossProductAccumulator::Flush() {
    if (fBufferedRows > 0)
        ApplyBlock();
    fBufferedRows = 0;
    fvRowStart[0] = 0;
}

void AkCrossProductAccumulator::ApplyBlock() {
    if (fOrder == 0)
        return;
    const int k = fBufferedRows;
    const int* idx = fvIndices.data();
    const double* val = fvValues.data();
    const double* const* rowAt = fvRowAt.data();
    const double* last = fvLast.data();
    const int lastCol = fOrder - 1;
    const double* weight = fvWeights.data();
    const int* rowStart = fvRowStart.data();
    int* count = fvCount.data();
    double* p = fTarget.AsVector().data();

    // A column non-zero in at least half of the block's rows goes into the panel; the others
    // that are non-zero somewhere get lists of their entries, and a list's write position is
    // kept in the column's count. Sparse rows were counted as they came and their lists are
    // packed by those counts. Dense rows are counted here on every fourth row (which column
    // goes where changes the speed only), every column outside the panel is a candidate, and
    // each candidate's list has room for the whole block.
    const bool denseRows = fDenseRows;
    int sampled = k;
    if (denseRows) {
        sampled = (k + 3) / 4;
#if defined(__x86_64__) && defined(__GNUC__)
        if (fLanes != 2) {
            CountSampledNonZeros4(rowAt, k, lastCol, count);
        } else
#endif
        {
            for (int t = 0; t < k; t += 4) {
                const double* x = rowAt[t];
                for (int j = 0; j < lastCol; ++j)
                    count[j] += x[j] != 0.0 ? 1 : 0;
            }
        }
        for (int t = 0; t < k; t += 4)
            count[lastCol] += last[t] != 0.0 ? 1 : 0;
    }
    int* denseCols = fvDenseCols.data();
    int* sparseCols = fvSparseCols.data();
    int* sparseStart = fvSparseStart.data();
    int nd = 0, ns = 0, listed = 0;
    for (int j = 0; j < fOrder; ++j) {
        const int c = count[j];
        if (c == 0 && !denseRows)
            continue;
        if (2 * c >= sampled && c > 0) {
            denseCols[nd++] = j;
        } else {
            sparseCols[ns] = j;
            sparseStart[ns++] = listed;
            count[j] = listed;
            listed += denseRows ? k : c;
        }
    }
    sparseStart[ns] = listed;
    const int groups = RoundUpToGroup(nd) / kGroup;
    for (int d = nd; d < groups * kGroup; ++d)
        denseCols[d] = -1;
    // On two lanes the unweighted side holds each value twice; on four or eight once, and
    // dense rows are gathered in vectors where four dense columns lie side by side.
    const bool twice = fLanes == 2;
#if defined(__x86_64__) && defined(__GNUC__)
    const bool vectorGather = denseRows && !twice;
#else
    const bool vectorGather = false;
#endif
    int* run = fvGroupRun.data();
    if (vectorGather) {
        for (int g = 0; g < groups; ++g) {
            const int c0 = denseCols[g * kGroup];
            run[g] = c0 + kGroup - 1 < lastCol && denseCols[g * kGroup + kGroup - 1] == c0 + kGroup - 1 ? c0 : -1;
        }
    }
    // A group's rows of the panel are followed by a few values of room, so that the groups do
    // not start 4 KB apart for 128 rows (the gather's stores and the tiles' loads would then all
    // fall in the same sets of the first-level cache).
    const Index groupStride = static_cast<Index>(k) * kGroup + kPanelSkew;
    // A dense column's slot is its place in the panel's first row, a sparse column's is -1.
    Index* slot = fvSlot.data();
    Index* denseRowStart = fvDenseRowStart.data();
    for (int d = 0; d < nd; ++d) {
        denseRowStart[d] = static_cast<Index>(AkSymMatrix::PackedIndex(denseCols[d], 0));
        slot[denseCols[d]] = (d / kGroup) * groupStride + d % kGroup;
    }
    for (int s = 0; s < ns; ++s)
        slot[sparseCols[s]] = -1;

    // The panels and the entry lists grow to the largest block seen, so that an accumulator
    // over very sparse rows keeps them small; they are never allocated per row.
    const std::size_t panelSize = U(groups) * static_cast<std::size_t>(groupStride);
    if (fvPanel.size() < panelSize) {
        fvPanel.resize(panelSize);
        fvPanelPairs.resize(2 * panelSize);
    }
    if (fvSparseRow.size() < U(listed)) {
        fvSparseRow.resize(U(listed));
        fvSparseVal.resize(U(listed));
    }

    // Gather: the dense entries into the panels, the sparse ones into their column lists, and
    // each row's pairs of sparse entries straight into the target.
    double* panel = fvPanel.data();
    double* pairs = fvPanelPairs.data();
    if (denseRows && !vectorGather) {
        // Every row writes every dense column; only the padding of the last group stays zero.
        for (int d = nd; d < groups * kGroup; ++d)
            for (int t = 0; t < k; ++t) {
                const Index at = (d / kGroup) * groupStride + static_cast<Index>(t) * kGroup + d % kGroup;
                panel[at] = 0.0;
                if (twice) {
                    pairs[2 * at] = 0.0;
                    pairs[2 * at + 1] = 0.0;
                } else {
                    pairs[at] = 0.0;
                }
            }
    } else if (!denseRows) {
        std::fill(panel, panel + panelSize, 0.0);
        std::fill(pairs, pairs + (twice ? 2 : 1) * panelSize, 0.0);
    }
    const int ndRow = nd > 0 && denseCols[nd - 1] == lastCol ? nd - 1 : nd;
    const int nsRow = ns > 0 && sparseCols[ns - 1] == lastCol ? ns - 1 : ns;
    int* sparseRow = fvSparseRow.data();
    double* sparseVal = fvSparseVal.data();
    int* rowIdx = fvRowSparseIdx.data();
    double* rowVal = fvRowSparseVal.data();
    auto toPanel = [panel, pairs, twice](Index at, double v, double w) {
        panel[at] = w * v;
        if (twice) {
            const Pair both = {v, v};
            std::memcpy(pairs + 2 * at, &both, sizeof both);
        } else {
            pairs[at] = v;
        }
    };
    auto addSparsePairs = [p, rowIdx, rowVal](int m, double w) {
        for (int a = 0; a < m; ++a) {
            const double wa = w * rowVal[a];
            double* row = p + AkSymMatrix::PackedIndex(rowIdx[a], 0);
            for (int b = 0; b <= a; ++b)
                row[rowIdx[b]] += wa * rowVal[b];
        }
    };
#if defined(__x86_64__) && defined(__GNUC__)
    if (vectorGather)
        GatherDenseRows4(rowAt, last, weight, k, groupStride, groups, run, denseCols, lastCol, panel, pairs);
#endif
    // Rows gathered above with no candidate columns have nothing left to do one by one.
    const int rowsLeft = vectorGather && ns == 0 ? 0 : k;
    for (int t = 0; t < rowsLeft; ++t) {
        const double w = weight[t];
        int m = 0;
        if (denseRows) {
            // The last column, dense or a candidate, comes from the values kept apart.
            const double* x = rowAt[t];
            if (!vectorGather) {
                for (int d = 0; d < ndRow; ++d)
                    toPanel(slot[denseCols[d]] + static_cast<Index>(t) * kGroup, x[denseCols[d]], w);
                if (ndRow < nd)
                    toPanel(slot[lastCol] + static_cast<Index>(t) * kGroup, last[t], w);
            }
            // The candidates' non-zero entries, without a branch on each candidate.
            for (int s = 0; s < nsRow; ++s) {
                const int j = sparseCols[s];
                const double v = x[j];
                rowIdx[m] = j;
                rowVal[m] = v;
                m += v != 0.0 ? 1 : 0;
            }
            if (nsRow < ns) {
                rowIdx[m] = lastCol;
                rowVal[m] = last[t];
                m += last[t] != 0.0 ? 1 : 0;
            }
            for (int a = 0; a < m; ++a) {
                const int at = count[rowIdx[a]]++;
                sparseRow[at] = t;
                sparseVal[at] = rowVal[a];
            }
        } else {
            for (int e = rowStart[t]; e < rowStart[t + 1]; ++e) {
                const int j = idx[e];
                const double v = val[e];
                const Index s = slot[j];
                if (s >= 0) {
                    toPanel(s + static_cast<Index>(t) * kGroup, v, w);
                } else {
                    const int at = count[j]++;
                    sparseRow[at] = t;
                    sparseVal[at] = v;
                    rowIdx[m] = j;
                    rowVal[m++] = v;
                }
            }
        }
        addSparsePairs(m, w);
    }

    // Dense with dense: the lower triangle of tiles; in a diagonal tile only the pairs on or
    // below the diagonal, and never the padding.
    const DenseTarget denseTarget = {p, denseCols, denseRowStart};
    switch (fLanes) {
#if defined(__x86_64__) && defined(__GNUC__)
    case 8:
        DenseTiles8(panel, pairs, k, groupStride, groups, denseTarget);
        break;
    case 4:
        DenseTiles4(panel, pairs, k, groupStride, groups, denseTarget);
        break;
#endif
    default:
        DenseTiles2(panel, pairs, k, groupStride, groups, denseTarget);
        break;
    }

    double c[kGroup * kGroup];
    // Sparse with dense: each sparse column's rows against every dense group.
    for (int s = 0; s < ns; ++s) {
        const int j = sparseCols[s];
        const int begin = sparseStart[s], m = count[j] - begin;
        if (m == 0)
            continue;
        double* rowJ = p + AkSymMatrix::PackedIndex(j, 0);
        for (int g = 0; g < groups; ++g) {
            GroupSums(sparseRow + begin, sparseVal + begin, m, panel + g * groupStride, c);
            for (int i = 0; i < kGroup; ++i) {
                const int d = denseCols[g * kGroup + i];
                if (d < 0)
                    break;
                if (d < j)
                    rowJ[d] += c[i];
                else
                    p[denseRowStart[g * kGroup + i] + j] += c[i];
            }
        }
    }

    for (int s = 0; s < ns; ++s)
        count[sparseCols[s]] = 0;
    for (int d = 0; d < nd; ++d)
        count[denseCols[d]] = 0;
}

} // namespace ReVero_820
