#include "lanes/GZLLanes.h"
#include "lanes/GZLVectorForms.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <algorithm>
#include <cstring>

namespace GZLM_NAMESPACE_800 {

using ReVero_820::AkSymMatrix;

#if AK_GZL_LANES
namespace {

using namespace GZLInline::VectorForms;

// v's first `valid` lanes from p, the others zero.
template <class Vec>
AK_GZL_INLINE void LoadLeadingLanes(const double* p, int valid, Vec& v) {
    constexpr int kLanes = VectorLanes<Vec>::kCount;
    std::memcpy(&v, p, sizeof v);
    if (valid < kLanes) {
        typename VectorLanes<Vec>::Mask lane;
        for (int l = 0; l < kLanes; ++l)
            lane[l] = l;
        v = lane < static_cast<long long>(valid) ? v : Vec{};
    }
}

// p[0 .. valid) = v's first `valid` lanes, the values after them left as they are (v blended
// with what p holds).
template <class Vec>
AK_GZL_INLINE void StoreLeadingLanes(double* p, int valid, const Vec& v) {
    constexpr int kLanes = VectorLanes<Vec>::kCount;
    if (valid >= kLanes) {
        std::memcpy(p, &v, sizeof v);
    } else if (valid > 0) {
        Vec now;
        std::memcpy(&now, p, sizeof now);
        typename VectorLanes<Vec>::Mask lane;
        for (int l = 0; l < kLanes; ++l)
            lane[l] = l;
        now = lane < static_cast<long long>(valid) ? v : now;
        std::memcpy(p, &now, sizeof now);
    }
}

// Memory that an update asks for while it runs (the next block's rows): one line of
// kPrefetchLineBytes a step of each tile's loop over the rows, from `next` until `end`, the tiles
// taking them in turn. Asked for all at once, the lines would wait for the processor's few
// outstanding misses and hold up the loads behind them; a line a step spreads them over the
// update's first tiles, and they arrive while its products are summed.
struct PrefetchLines {
    const char* next;
    const char* end;
};

// One tile of the lower triangle of the packed matrix h += sum_t z_t x_t' over `rows` rows read
// in place: rows i0 .. i0+H-1 of the result by, when kHead, a head vector (type Head) of columns
// 0 .. headColumns-1, and JW vectors of Wide from column j0, whose sums stay in registers over
// all the rows (for each row t, H broadcast values of z_t times the tile's vector loads of x_t).
// The head vector may hold more lanes than its columns: the lanes past them repeat columns of
// the wide vectors and are never written, so a tile's loads of x end at its last column and
// never pass a row's values. x holds the rows one after another at stride xStride, z the
// weighted rows at stride zStride. The sums start from the matrix's values, so each element is
// the matrix's value plus the rows' terms one after another, as row-by-row updates would give
// it; lanes above the diagonal are loaded as zeros and written back as they were. Every vector
// of row i's values ends at a column below n, within the packed matrix (row i's n places from
// its start end at or before the matrix's end). With kGradient the tile's rows end at the last
// row of the matrix (i0 + H = n) and one more row is summed with them: g += sum_t f[t] x_t over
// the tile's columns, f[t] broadcast as the rows' z_t[i] are, so each g[j] takes its terms in
// the rows' order after its value, as AddScaledRowsTiles adds them (f x and x f are the same
// product, and the factor is taken as AddScaledRowsColumns takes it, 0 + f[t], which makes a
// factor of -0 +0); the same vector loads of x_t serve both. With kWeights z holds the rows'
// weights, one a row, and each value broadcast is the weighted value z[t] x_t[i], formed as
// WeightRowsVectors forms it (one product), from the row the tile reads anyway. With lines each
// step of the loop over the rows asks for the next of those lines, while any are left.
template <class Wide, class Head, int H, bool kHead, int JW, bool kGradient = false, bool kWeights = false>
AK_GZL_INLINE void AddRowProductTile(double* h, int i0, int headColumns,
                                                             int j0, const double* z, std::size_t zStride,
                                                             const double* x, std::size_t xStride, int rows,
                                                             double* g = nullptr, const double* f = nullptr,
                                                             PrefetchLines* lines = nullptr) {
    constexpr int kLanes = VectorLanes<Wide>::kCount;
    constexpr int kWide = JW > 0 ? JW : 1;
    constexpr int kRows = kGradient ? H + 1 : H;
    Head head[kRows];
    Wide acc[kRows][kWide];
    for (int a = 0; a < kRows; ++a) {
        // The gradient's row covers the columns of the matrix's last row.
        const int i = i0 + (a < H ? a : H - 1);
        const double* row = a < H ? h + AkSymMatrix::PackedIndex(i, 0) : g;
        if constexpr (kHead)
            LoadLeadingLanes(row, std::min(headColumns, i + 1), head[a]);
        if constexpr (JW > 0) {
            for (int b = 0; b < JW; ++b) {
                const int j = j0 + b * kLanes;
                LoadLeadingLanes(row + j, i + 1 - j, acc[a][b]);
            }
        }
    }
    const double* zt = z + i0;
    const double* xt = x;
    const char* ask = lines != nullptr ? lines->next : nullptr;
    const char* askEnd = lines != nullptr ? lines->end : nullptr;
    for (int t = 0; t < rows; ++t, zt += zStride, xt += xStride) {
        if (ask < askEnd) {
            GZLInline::Prefetch(ask);
            ask += GZLInline::kPrefetchLineBytes;
        }
        Head xh;
        if constexpr (kHead)
            std::memcpy(&xh, xt, sizeof xh);
        Wide xv[kWide];
        if constexpr (JW > 0) {
#pragma GCC unroll 8
            for (int b = 0; b < JW; ++b)
                std::memcpy(&xv[b], xt + j0 + b * kLanes, sizeof(Wide));
        }
#pragma GCC unroll 8
        for (int a = 0; a < kRows; ++a) {
            Wide za;
            if constexpr (kWeights)
                Broadcast(a < H ? z[t] * xt[i0 + a] : 0.0 + f[t], za);
            else
                Broadcast(a < H ? zt[a] : 0.0 + f[t], za);
            if constexpr (kHead) {
                Head zh;
                LowLanes(za, zh);
                head[a] += zh * xh;
            }
            if constexpr (JW > 0) {
#pragma GCC unroll 8
                for (int b = 0; b < JW; ++b)
                    acc[a][b] += za * xv[b];
            }
        }
    }
    if (lines != nullptr)
        lines->next = ask;
    for (int a = 0; a < kRows; ++a) {
        const int i = i0 + (a < H ? a : H - 1);
        double* row = a < H ? h + AkSymMatrix::PackedIndex(i, 0) : g;
        if constexpr (kHead)
            StoreLeadingLanes(row, std::min(headColumns, i + 1), head[a]);
        if constexpr (JW > 0) {
            for (int b = 0; b < JW; ++b) {
                const int j = j0 + b * kLanes;
                StoreLeadingLanes(row + j, i + 1 - j, acc[a][b]);
            }
        }
    }
}

// AddRowProductTile for 0 .. kMost wide vectors (at least one, or the head): the tile of J
// vectors when `wides` is J, from J = 0 up, and of kMost for kMost or more.
template <class Wide, class Head, int H, bool kHead, int kMost, bool kGradient = false, bool kWeights = false,
          int J = 0>
AK_GZL_INLINE void AddRowProductTileOf(int wides, double* h, int i0,
                                                               int headColumns, int j0, const double* z,
                                                               std::size_t zStride, const double* x,
                                                               std::size_t xStride, int rows, double* g,
                                                               const double* f, PrefetchLines* lines) {
    if constexpr (J < kMost) {
        if (wides != J) {
            AddRowProductTileOf<Wide, Head, H, kHead, kMost, kGradient, kWeights, J + 1>(
                wides, h, i0, headColumns, j0, z, zStride, x, xStride, rows, g, f, lines);
            return;
        }
    }
    AddRowProductTile<Wide, Head, H, kHead, J, kGradient, kWeights>(h, i0, headColumns, j0, z, zStride, x, xStride,
                                                                    rows, g, f, lines);
}

// The rows i0 .. i0+H-1 of the result over their columns 0 .. c-1, with c at least the lanes of
// Wide: the c mod Lanes first columns as a head vector (of half the lanes when they fit in it),
// the others as wide vectors from there, at most kMost vectors a tile (the head counting as one).
// With kGradient (the strip of the matrix's last rows, c = n) the gradient's row g += sum_t f[t]
// x_t goes with the strip's rows in each tile.
template <class Wide, int H, int kMost, bool kGradient = false, bool kWeights = false>
AK_GZL_INLINE void AddRowProductStrip(double* h, int i0, int c,
                                                              const double* z, std::size_t zStride,
                                                              const double* x, std::size_t xStride, int rows,
                                                              double* g = nullptr, const double* f = nullptr,
                                                              PrefetchLines* lines = nullptr) {
    typedef typename VectorLanes<Wide>::Half Half;
    constexpr int kLanes = VectorLanes<Wide>::kCount;
    const int headColumns = c % kLanes;
    int wides = c / kLanes;
    int j0 = headColumns;
    if (headColumns > 0) {
        const int take = std::min(wides, kMost - 1);
        if (kLanes > 2 && headColumns <= kLanes / 2)
            AddRowProductTileOf<Wide, Half, H, true, kMost - 1, kGradient, kWeights>(
                take, h, i0, headColumns, j0, z, zStride, x, xStride, rows, g, f, lines);
        else
            AddRowProductTileOf<Wide, Wide, H, true, kMost - 1, kGradient, kWeights>(
                take, h, i0, headColumns, j0, z, zStride, x, xStride, rows, g, f, lines);
        j0 += take * kLanes;
        wides -= take;
    }
    while (wides > 0) {
        const int take = std::min(wides, kMost);
        AddRowProductTileOf<Wide, Wide, H, false, kMost, kGradient, kWeights>(take, h, i0, 0, j0, z, zStride, x,
                                                                              xStride, rows, g, f, lines);
        j0 += take * kLanes;
        wides -= take;
    }
}

// Eight rows i0 .. i0+7 of the result (i0 a multiple of eight) by JF vectors of eight columns
// from j0 for all eight rows and, when kDiagonal, the vector of columns i0 .. i0+7: whole for
// the lower four rows, its low four lanes for the upper four. The eight rows share each vector
// load of x_t; otherwise as AddRowProductTile.
template <int JF, bool kDiagonal>
AK_GZL_INLINE void AddRowProductEightRows(double* h, int i0, int j0, const double* z,
                                                                  std::size_t zStride, const double* x,
                                                                  std::size_t xStride, int rows) {
    constexpr int kFull = JF > 0 ? JF : 1;
    Oct8 acc[8][kFull];
    Quad4 upper[4];
    Oct8 lower[4];
    for (int a = 0; a < 8; ++a) {
        const int i = i0 + a;
        const double* row = h + AkSymMatrix::PackedIndex(i, 0);
        if constexpr (JF > 0) {
            for (int b = 0; b < JF; ++b)
                LoadLeadingLanes(row + j0 + 8 * b, 8, acc[a][b]);
        }
        if constexpr (kDiagonal) {
            if (a < 4)
                LoadLeadingLanes(row + i0, a + 1, upper[a]);
            else
                LoadLeadingLanes(row + i0, a + 1, lower[a - 4]);
        }
    }
    const double* zt = z + i0;
    const double* xt = x;
    for (int t = 0; t < rows; ++t, zt += zStride, xt += xStride) {
        Oct8 xv[kFull];
        if constexpr (JF > 0) {
#pragma GCC unroll 4
            for (int b = 0; b < JF; ++b)
                std::memcpy(&xv[b], xt + j0 + 8 * b, sizeof(Oct8));
        }
        Oct8 xd;
        Quad4 xdLow;
        if constexpr (kDiagonal) {
            std::memcpy(&xd, xt + i0, sizeof xd);
            LowLanes(xd, xdLow);
        }
#pragma GCC unroll 8
        for (int a = 0; a < 8; ++a) {
            Oct8 za;
            Broadcast(zt[a], za);
            if constexpr (JF > 0) {
#pragma GCC unroll 4
                for (int b = 0; b < JF; ++b)
                    acc[a][b] += za * xv[b];
            }
            if constexpr (kDiagonal) {
                if (a < 4) {
                    Quad4 zl;
                    LowLanes(za, zl);
                    upper[a] += zl * xdLow;
                } else {
                    lower[a - 4] += za * xd;
                }
            }
        }
    }
    for (int a = 0; a < 8; ++a) {
        const int i = i0 + a;
        double* row = h + AkSymMatrix::PackedIndex(i, 0);
        if constexpr (JF > 0) {
            for (int b = 0; b < JF; ++b)
                StoreLeadingLanes(row + j0 + 8 * b, 8, acc[a][b]);
        }
        if constexpr (kDiagonal) {
            if (a < 4)
                StoreLeadingLanes(row + i0, a + 1, upper[a]);
            else
                StoreLeadingLanes(row + i0, a + 1, lower[a - 4]);
        }
    }
}

// The rows i0 .. i0+7 (i0 a multiple of eight, i0 + 8 at most the order): the i0 columns before
// the diagonal's vector in tiles of up to three vectors, the last two or fewer with the diagonal.
AK_GZL_INLINE void AddRowProductEightRowStrip(double* h, int i0, const double* z,
                                                                      std::size_t zStride, const double* x,
                                                                      std::size_t xStride, int rows) {
    int full = i0 / 8;
    int j0 = 0;
    while (full > 2) {
        AddRowProductEightRows<3, false>(h, i0, j0, z, zStride, x, xStride, rows);
        j0 += 24;
        full -= 3;
    }
    switch (full) {
    case 0:
        AddRowProductEightRows<0, true>(h, i0, j0, z, zStride, x, xStride, rows);
        break;
    case 1:
        AddRowProductEightRows<1, true>(h, i0, j0, z, zStride, x, xStride, rows);
        break;
    default:
        AddRowProductEightRows<2, true>(h, i0, j0, z, zStride, x, xStride, rows);
        break;
    }
}

// The lower triangle of the packed matrix h (order n) += sum_t z_t x_t' in strips of four rows
// of the result and one strip of the rest; with eight lanes (and 32 vector registers) strips of
// eight rows first, which read each row's values once for twice the rows, and five rows rather
// than a strip of one at the end. Each strip's columns end at its last row's diagonal, so neither
// x nor z is read past a row's values, nor h past its last value. An order below the lanes
// takes narrower vectors (order 1 plain doubles).
// With kPairsBelow an order below the lanes takes two-lane vectors (the portable eight-lane road:
// four-lane vectors are for functions compiled for AVX2), else half the lanes.
template <class Wide, int kMostTall, int kMostShort, bool kWeights = false, bool kPairsBelow = false>
AK_GZL_INLINE void AddRowProductTiles(double* h, int n, const double* z, std::size_t zStride,
                                                              const double* x, std::size_t xStride, int rows,
                                                              PrefetchLines* lines = nullptr) {
    constexpr int kLanes = VectorLanes<Wide>::kCount;
    static_assert(kLanes <= 4 || !kWeights, "eight lanes read the weighted rows");
    if (n < kLanes) {
        if constexpr (kLanes > 2 && kPairsBelow) {
            AddRowProductTiles<Pair2, 2, 4, kWeights>(h, n, z, zStride, x, xStride, rows, lines);
        } else if constexpr (kLanes > 2) {
            AddRowProductTiles<typename VectorLanes<Wide>::Half, 2, 4, kWeights>(h, n, z, zStride, x, xStride, rows,
                                                                                 lines);
        } else {
            double sum = h[0];
            for (int t = 0; t < rows; ++t) {
                const double xt = x[static_cast<std::size_t>(t) * xStride];
                const double zt = kWeights ? z[t] * xt : z[static_cast<std::size_t>(t) * zStride];
                sum += zt * xt;
            }
            h[0] = sum;
        }
        return;
    }
    constexpr bool kFiveRows = kLanes == 8;
    const int fours = kFiveRows && n % 4 == 1 ? n - 5 : n;
    int i0 = 0;
    if constexpr (kLanes == 8) {
        for (; i0 + 8 <= fours; i0 += 8)
            AddRowProductEightRowStrip(h, i0, z, zStride, x, xStride, rows);
    }
    for (; i0 + 4 <= fours; i0 += 4)
        AddRowProductStrip<Wide, 4, kMostTall, false, kWeights>(h, i0, i0 + 4, z, zStride, x, xStride, rows, nullptr,
                                                                nullptr, lines);
    switch (n - i0) {
    case 5:
        AddRowProductStrip<Wide, (kFiveRows ? 5 : 1), kMostTall, false, kWeights>(h, i0, n, z, zStride, x, xStride,
                                                                                  rows, nullptr, nullptr, lines);
        break;
    case 3:
        AddRowProductStrip<Wide, 3, kMostTall, false, kWeights>(h, i0, n, z, zStride, x, xStride, rows, nullptr,
                                                                nullptr, lines);
        break;
    case 2:
        AddRowProductStrip<Wide, 2, kMostShort, false, kWeights>(h, i0, n, z, zStride, x, xStride, rows, nullptr,
                                                                 nullptr, lines);
        break;
    case 1:
        AddRowProductStrip<Wide, 1, kMostShort, false, kWeights>(h, i0, n, z, zStride, x, xStride, rows, nullptr,
                                                                 nullptr, lines);
        break;
    default:
        break;
    }
}

// AddRowProductTiles for two and four lanes with the gradient g[0 .. n) += sum_t f[t] x_t added
// in the strip of the matrix's last rows, the one whose columns are all n: the strips of four
// rows before it, then that strip (the last four rows, or the one to three rows after the
// strips of four) with the gradient's row, which reads each row's values once for both sums.
// The strips of four rows before it take tiles of up to three vectors: twelve sums in registers,
// which with the three vector loads of a row and the broadcast fill the sixteen registers of four
// lanes, and take fewer broadcasts and loop steps a product than tiles of two. The last strip
// takes tiles of two vectors when it has three to five rows with the gradient's, and of up to six
// (the head counting as one) when it has two, the matrix's last row and the gradient's. An order
// below the lanes takes narrower vectors (order 1 plain doubles).
template <class Wide, bool kWeights = false>
AK_GZL_INLINE void AddRowProductAndScaledRowsTiles(double* h, int n, const double* z,
                                                                           std::size_t zStride, const double* x,
                                                                           std::size_t xStride, int rows, double* g,
                                                                           const double* f,
                                                                           PrefetchLines* lines = nullptr) {
    constexpr int kLanes = VectorLanes<Wide>::kCount;
    static_assert(kLanes <= 4, "eight lanes take the gradient separately");
    if (n < kLanes) {
        if constexpr (kLanes > 2) {
            AddRowProductAndScaledRowsTiles<typename VectorLanes<Wide>::Half, kWeights>(h, n, z, zStride, x, xStride,
                                                                                        rows, g, f, lines);
        } else {
            double sum = h[0], gradient = g[0];
            for (int t = 0; t < rows; ++t) {
                const double xt = x[static_cast<std::size_t>(t) * xStride];
                const double zt = kWeights ? z[t] * xt : z[static_cast<std::size_t>(t) * zStride];
                sum += zt * xt;
                gradient += (0.0 + f[t]) * xt;
            }
            h[0] = sum;
            g[0] = gradient;
        }
        return;
    }
    int i0 = 0;
    for (; i0 + 4 < n; i0 += 4)
        AddRowProductStrip<Wide, 4, 3, false, kWeights>(h, i0, i0 + 4, z, zStride, x, xStride, rows, nullptr, nullptr,
                                                        lines);
    switch (n - i0) {
    case 4:
        AddRowProductStrip<Wide, 4, 2, true, kWeights>(h, i0, n, z, zStride, x, xStride, rows, g, f, lines);
        break;
    case 3:
        AddRowProductStrip<Wide, 3, 2, true, kWeights>(h, i0, n, z, zStride, x, xStride, rows, g, f, lines);
        break;
    case 2:
        AddRowProductStrip<Wide, 2, 2, true, kWeights>(h, i0, n, z, zStride, x, xStride, rows, g, f, lines);
        break;
    default:
        AddRowProductStrip<Wide, 1, 6, true, kWeights>(h, i0, n, z, zStride, x, xStride, rows, g, f, lines);
        break;
    }
}

// z_t = weights[t] x_t for `rows` rows of n values one after another, a vector of Lanes values
// at a time: a row's last vector reaches up to Lanes - 1 values past its n values, into the
// next row's values in x and the next row's place in z, which that row then writes. The last
// row's last vector ends at its last value instead (overlapping the one before, with the same
// products), so nothing past the last row is read or written; an order below the lanes takes
// narrower vectors. One product a value, so the same bits on every lane count.
// kPairsBelow as AddRowProductTiles takes it.
template <class Vec, bool kPairsBelow = false>
AK_GZL_INLINE void WeightRowsVectors(const double* x, const double* weights, int rows, int n,
                                                             double* z) {
    constexpr int kLanes = VectorLanes<Vec>::kCount;
    const std::size_t stride = static_cast<std::size_t>(n);
    if (n < kLanes) {
        if constexpr (kLanes > 2 && kPairsBelow) {
            WeightRowsVectors<Pair2>(x, weights, rows, n, z);
        } else if constexpr (kLanes > 2) {
            WeightRowsVectors<typename VectorLanes<Vec>::Half>(x, weights, rows, n, z);
        } else {
            for (int t = 0; t < rows; ++t)
                z[t] = weights[t] * x[t];
        }
        return;
    }
    for (int t = 0; t < rows; ++t) {
        const double* xt = x + static_cast<std::size_t>(t) * stride;
        double* zt = z + static_cast<std::size_t>(t) * stride;
        Vec wt;
        Broadcast(weights[t], wt);
        const int last = t + 1 < rows ? n : n - kLanes;
        int j = 0;
        for (; j < last; j += kLanes) {
            Vec v;
            std::memcpy(&v, xt + j, sizeof v);
            v = wt * v;
            std::memcpy(zt + j, &v, sizeof v);
        }
        if (t + 1 == rows) {
            Vec v;
            std::memcpy(&v, xt + last, sizeof v);
            v = wt * v;
            std::memcpy(zt + last, &v, sizeof v);
        }
    }
}

// g[0 .. J Lanes) += sum_t f[t] x_t[0 .. J Lanes) over `rows` rows at stride xStride, the sums in
// registers over the rows: each element takes its rows' terms in their order after its value in
// g. g and the rows are read and g written J Lanes values from the pointers given; the caller
// pads what lies past the columns it wants.
template <class Vec, int Lanes, int J>
AK_GZL_INLINE void AddScaledRowsColumns(double* g, const double* x, std::size_t xStride,
                                                                const double* f, int rows) {
    Vec acc[J];
    for (int b = 0; b < J; ++b)
        std::memcpy(&acc[b], g + b * Lanes, sizeof(Vec));
    for (int t = 0; t < rows; ++t, x += xStride) {
        const Vec ft = Vec{} + f[t];
        for (int b = 0; b < J; ++b) {
            Vec xv;
            std::memcpy(&xv, x + b * Lanes, sizeof xv);
            acc[b] += xv * ft;
        }
    }
    for (int b = 0; b < J; ++b)
        std::memcpy(g + b * Lanes, &acc[b], sizeof(Vec));
}

// AddScaledRowsColumns for 1 to 4 vectors of columns.
template <class Vec, int Lanes>
AK_GZL_INLINE void AddScaledRowsVectors(int vectors, double* g, const double* x,
                                                                std::size_t xStride, const double* f, int rows) {
    switch (vectors) {
    case 1:
        AddScaledRowsColumns<Vec, Lanes, 1>(g, x, xStride, f, rows);
        break;
    case 2:
        AddScaledRowsColumns<Vec, Lanes, 2>(g, x, xStride, f, rows);
        break;
    case 3:
        AddScaledRowsColumns<Vec, Lanes, 3>(g, x, xStride, f, rows);
        break;
    default:
        AddScaledRowsColumns<Vec, Lanes, 4>(g, x, xStride, f, rows);
        break;
    }
}

// g[0 .. n) += sum_t f[t] x_t over `rows` rows at stride xStride (xStride >= n), up to four
// vectors of columns at a time, through a padded copy of g. Only the rows' n values are read:
// a row whose last vector would reach past the last row's n values is read from a copy with
// zeros after it.
template <class Vec, int Lanes>
AK_GZL_INLINE void AddScaledRowsTiles(double* g, int n, const double* x,
                                                              std::size_t xStride, const double* f, int rows) {
    constexpr int kWidest = 4 * Lanes;
    const std::size_t end = static_cast<std::size_t>(rows - 1) * xStride + static_cast<std::size_t>(n);
    for (int c0 = 0; c0 < n; c0 += kWidest) {
        const int cols = std::min(kWidest, n - c0);
        const int vectors = (cols + Lanes - 1) / Lanes;
        const std::size_t reach = static_cast<std::size_t>(c0 + vectors * Lanes);
        int inPlace = rows;
        while (inPlace > 0 && static_cast<std::size_t>(inPlace - 1) * xStride + reach > end)
            --inPlace;
        double sums[kWidest] = {};
        std::memcpy(sums, g + c0, sizeof(double) * cols);
        AddScaledRowsVectors<Vec, Lanes>(vectors, sums, x + c0, xStride, f, inPlace);
        double copy[kWidest] = {};
        for (int t = inPlace; t < rows; ++t) {
            std::memcpy(copy, x + static_cast<std::size_t>(t) * xStride + c0, sizeof(double) * cols);
            AddScaledRowsVectors<Vec, Lanes>(vectors, sums, copy, 0, f + t, 1);
        }
        std::memcpy(g + c0, sums, sizeof(double) * cols);
    }
}

void AddScaledRows2(double* g, int n, const double* x, std::size_t xStride, const double* f, int rows) {
    AddScaledRowsTiles<Pair2, 2>(g, n, x, xStride, f, rows);
}

void WeightRows2(const double* x, const double* weights, int rows, int n, double* z) {
    WeightRowsVectors<Pair2>(x, weights, rows, n, z);
}

void AddRowProduct2(double* h, int n, const double* z, std::size_t zStride, const double* x, std::size_t xStride,
                    int rows) {
    AddRowProductTiles<Pair2, 2, 4>(h, n, z, zStride, x, xStride, rows);
}

void AddRowProductAndScaledRows2(double* h, int n, const double* z, std::size_t zStride, const double* x,
                                 std::size_t xStride, int rows, double* g, const double* f) {
    AddRowProductAndScaledRowsTiles<Pair2>(h, n, z, zStride, x, xStride, rows, g, f);
}

void AddWeightedRowProduct2(double* h, int n, const double* weights, const double* x, std::size_t xStride,
                            int rows, PrefetchLines* lines) {
    AddRowProductTiles<Pair2, 2, 4, true>(h, n, weights, 1, x, xStride, rows, lines);
}

void AddWeightedRowProductAndScaledRows2(double* h, int n, const double* weights, const double* x,
                                         std::size_t xStride, int rows, double* g, const double* f,
                                         PrefetchLines* lines) {
    AddRowProductAndScaledRowsTiles<Pair2, true>(h, n, weights, 1, x, xStride, rows, g, f, lines);
}

#if AK_GZL_X86_LANES
AK_GZL_AVX2 void AddWeightedRowProduct4(double* h, int n, const double* weights, const double* x,
                                        std::size_t xStride, int rows, PrefetchLines* lines) {
    AddRowProductTiles<Quad4, 3, 4, true>(h, n, weights, 1, x, xStride, rows, lines);
}

AK_GZL_AVX2 void AddWeightedRowProductAndScaledRows4(double* h, int n, const double* weights, const double* x,
                                                     std::size_t xStride, int rows, double* g, const double* f,
                                                     PrefetchLines* lines) {
    AddRowProductAndScaledRowsTiles<Quad4, true>(h, n, weights, 1, x, xStride, rows, g, f, lines);
}

// Strips of three and four rows in tiles of up to three vectors (twelve sums in registers, as with
// the gradient), those of one and two rows of up to four.
AK_GZL_AVX2 void AddRowProduct4(double* h, int n, const double* z, std::size_t zStride, const double* x,
                                std::size_t xStride, int rows) {
    AddRowProductTiles<Quad4, 3, 4>(h, n, z, zStride, x, xStride, rows);
}

AK_GZL_AVX2 void AddRowProductAndScaledRows4(double* h, int n, const double* z, std::size_t zStride,
                                             const double* x, std::size_t xStride, int rows, double* g,
                                             const double* f) {
    AddRowProductAndScaledRowsTiles<Quad4>(h, n, z, zStride, x, xStride, rows, g, f);
}

AK_GZL_AVX2 void AddScaledRows4(double* g, int n, const double* x, std::size_t xStride, const double* f, int rows) {
    AddScaledRowsTiles<Quad4, 4>(g, n, x, xStride, f, rows);
}

AK_GZL_AVX2 void WeightRows4(const double* x, const double* weights, int rows, int n, double* z) {
    WeightRowsVectors<Quad4>(x, weights, rows, n, z);
}

AK_GZL_AVX512 void AddScaledRows8(double* g, int n, const double* x, std::size_t xStride, const double* f,
                                  int rows) {
    AddScaledRowsTiles<Oct8, 8>(g, n, x, xStride, f, rows);
}

AK_GZL_AVX512 void WeightRows8(const double* x, const double* weights, int rows, int n, double* z) {
    WeightRowsVectors<Oct8>(x, weights, rows, n, z);
}

AK_GZL_AVX512 void AddRowProduct8(double* h, int n, const double* z, std::size_t zStride, const double* x,
                                  std::size_t xStride, int rows) {
    AddRowProductTiles<Oct8, 4, 4>(h, n, z, zStride, x, xStride, rows);
}
#endif

// The eight-lane road for processors without AVX-512F: the same templates, each eight-lane
// operation compiled as narrower ones, so the same bits as AddScaledRows8 and the others (for
// the tests, which thus run the eight-lane arithmetic on every processor). An order below eight,
// which the eight-lane functions take in four lanes, takes two here: the four-lane vectors are
// for processors with AVX2 (the same bits).
void AddScaledRows8Portable(double* g, int n, const double* x, std::size_t xStride, const double* f, int rows) {
    AddScaledRowsTiles<Oct8, 8>(g, n, x, xStride, f, rows);
}

void WeightRows8Portable(const double* x, const double* weights, int rows, int n, double* z) {
    WeightRowsVectors<Oct8, true>(x, weights, rows, n, z);
}

void AddRowProduct8Portable(double* h, int n, const double* z, std::size_t zStride, const double* x,
                            std::size_t xStride, int rows) {
    AddRowProductTiles<Oct8, 4, 4, false, true>(h, n, z, zStride, x, xStride, rows);
}

} // namespace
#endif

namespace {

// The scalar road: one value at a time, each element taking its rows' terms in the rows' order
// after its value, with the products the lanes form (a weighted value w x, a gradient term
// (0 + f) x, which makes a factor of -0 +0), so the same bits.

void AddScaledRowsScalar(double* g, int n, const double* x, std::size_t xStride, const double* f, int rows) {
    for (int t = 0; t < rows; ++t) {
        const double* xt = x + static_cast<std::size_t>(t) * xStride;
        const double ft = 0.0 + f[t];
        for (int j = 0; j < n; ++j)
            g[j] += xt[j] * ft;
    }
}

void WeightRowsScalar(const double* x, const double* weights, int rows, int n, double* z) {
    const std::size_t stride = static_cast<std::size_t>(n);
    for (int t = 0; t < rows; ++t) {
        const double* xt = x + static_cast<std::size_t>(t) * stride;
        double* zt = z + static_cast<std::size_t>(t) * stride;
        for (int j = 0; j < n; ++j)
            zt[j] = weights[t] * xt[j];
    }
}

// h += sum_t z_t x_t' (z_t[i] = weights[t] x_t[i] with kWeights), with g += sum_t f[t] x_t when g
// is given.
template <bool kWeights>
void AddRowProductScalar(double* h, int n, const double* z, std::size_t zStride, const double* x,
                         std::size_t xStride, int rows, double* g, const double* f) {
    for (int t = 0; t < rows; ++t) {
        const double* xt = x + static_cast<std::size_t>(t) * xStride;
        const double* zt = kWeights ? nullptr : z + static_cast<std::size_t>(t) * zStride;
        double* row = h;
        for (int i = 0; i < n; ++i, row += i) {
            const double zi = kWeights ? z[t] * xt[i] : zt[i];
            for (int j = 0; j <= i; ++j)
                row[j] += zi * xt[j];
        }
        if (g != nullptr) {
            const double ft = 0.0 + f[t];
            for (int j = 0; j < n; ++j)
                g[j] += ft * xt[j];
        }
    }
}

} // namespace

void GZLInline::AddScaledRowsInLanes(int lanes, double* g, int n, const double* x, std::size_t xStride,
                                     const double* f, int rows) {
    if (rows <= 0 || n <= 0)
        return;
    switch (UsableLanes(lanes)) {
#if AK_GZL_LANES
    case 8:
#if AK_GZL_X86_LANES
        if (VectorForms::ProcessorHasAvx512()) {
            AddScaledRows8(g, n, x, xStride, f, rows);
            return;
        }
#endif
        AddScaledRows8Portable(g, n, x, xStride, f, rows);
        return;
#if AK_GZL_X86_LANES
    case 4:
        AddScaledRows4(g, n, x, xStride, f, rows);
        return;
#endif
    case 2:
        AddScaledRows2(g, n, x, xStride, f, rows);
        return;
#endif
    default:
        AddScaledRowsScalar(g, n, x, xStride, f, rows);
        return;
    }
}

void GZLInline::WeightRowsInLanes(int lanes, const double* x, const double* weights, int rows, int n, double* z) {
    switch (UsableLanes(lanes)) {
#if AK_GZL_LANES
    case 8:
#if AK_GZL_X86_LANES
        if (VectorForms::ProcessorHasAvx512()) {
            WeightRows8(x, weights, rows, n, z);
            return;
        }
#endif
        WeightRows8Portable(x, weights, rows, n, z);
        return;
#if AK_GZL_X86_LANES
    case 4:
        WeightRows4(x, weights, rows, n, z);
        return;
#endif
    case 2:
        WeightRows2(x, weights, rows, n, z);
        return;
#endif
    default:
        WeightRowsScalar(x, weights, rows, n, z);
        return;
    }
}

void GZLInline::AddRowProductInLanes(int lanes, double* h, int n, const double* z, std::size_t zStride,
                                     const double* x, std::size_t xStride, int rows) {
    switch (UsableLanes(lanes)) {
#if AK_GZL_LANES
    case 8:
#if AK_GZL_X86_LANES
        if (VectorForms::ProcessorHasAvx512()) {
            AddRowProduct8(h, n, z, zStride, x, xStride, rows);
            return;
        }
#endif
        AddRowProduct8Portable(h, n, z, zStride, x, xStride, rows);
        return;
#if AK_GZL_X86_LANES
    case 4:
        AddRowProduct4(h, n, z, zStride, x, xStride, rows);
        return;
#endif
    case 2:
        AddRowProduct2(h, n, z, zStride, x, xStride, rows);
        return;
#endif
    default:
        AddRowProductScalar<false>(h, n, z, zStride, x, xStride, rows, nullptr, nullptr);
        return;
    }
}

void GZLInline::AddRowProductAndScaledRowsInLanes(int lanes, double* h, int n, const double* z,
                                                  std::size_t zStride, const double* x, std::size_t xStride,
                                                  int rows, double* g, const double* f) {
    if (rows <= 0 || n <= 0)
        return;
    switch (UsableLanes(lanes)) {
#if AK_GZL_LANES
    case 8:
        // Eight lanes keep the strips of eight rows and the separate gradient.
        AddScaledRowsInLanes(8, g, n, x, xStride, f, rows);
        AddRowProductInLanes(8, h, n, z, zStride, x, xStride, rows);
        return;
#if AK_GZL_X86_LANES
    case 4:
        AddRowProductAndScaledRows4(h, n, z, zStride, x, xStride, rows, g, f);
        return;
#endif
    case 2:
        AddRowProductAndScaledRows2(h, n, z, zStride, x, xStride, rows, g, f);
        return;
#endif
    default:
        AddRowProductScalar<false>(h, n, z, zStride, x, xStride, rows, g, f);
        return;
    }
}

bool GZLInline::AddWeightedRowProductInLanes(int lanes, double* h, int n, const double* weights, const double* x,
                                             std::size_t xStride, int rows, double* g, const double* f,
                                             const void* prefetch, std::size_t prefetchBytes) {
    const int usable = UsableLanes(lanes);
    if (usable > 4)
        return false;
    if (rows <= 0 || n <= 0)
        return true;
#if AK_GZL_LANES
    if (usable > 1) {
        const char* ask = static_cast<const char*>(prefetch);
        PrefetchLines lines{ask, ask == nullptr ? nullptr : ask + prefetchBytes};
#if AK_GZL_X86_LANES
        if (usable == 4) {
            if (g != nullptr)
                AddWeightedRowProductAndScaledRows4(h, n, weights, x, xStride, rows, g, f, &lines);
            else
                AddWeightedRowProduct4(h, n, weights, x, xStride, rows, &lines);
            return true;
        }
#endif
        if (g != nullptr)
            AddWeightedRowProductAndScaledRows2(h, n, weights, x, xStride, rows, g, f, &lines);
        else
            AddWeightedRowProduct2(h, n, weights, x, xStride, rows, &lines);
        return true;
    }
#endif
    // The scalar road asks for no memory ahead: the hint is worth its cost only beside the lanes.
    (void)prefetch;
    (void)prefetchBytes;
    AddRowProductScalar<true>(h, n, weights, 1, x, xStride, rows, g, f);
    return true;
}

} // namespace GZLM_NAMESPACE_800
