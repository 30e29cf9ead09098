#include "genlinfit/GZLHessianMatrix.h"

#include "GZLRowProduct.h"
#include "genlinfit/IGZLLogLikeFunc.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cstring>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;

GZLHessianMatrix::GZLHessianMatrix(int n, const GZLSettings& settings, IGZLLogLikeFunc* logLike, bool extraOnly)
    : fN(n > 0 ? n : 0), fPhi(1.0), fpLogLike(logLike), fBlock(extraOnly ? 0 : fN, true),
      fAccumulator(fBlock), fvKeptRow(static_cast<std::size_t>(extraOnly ? 0 : fN), 0.0),
      fvExtraColumn(static_cast<std::size_t>(fN), 0.0), fExtraDiagonal(0.0), fSettings(settings),
      fbExtraOnly(extraOnly), fbCanonicalLink(settings.IsCanonicalLink()), fbFisher(true),
      fbNegBinLink(settings.GetDistType() == AkConst::DIST_NEGATIVE_BINOMIAL &&
                   settings.GetLinkType() == AkConst::LINK_NEGATIVE_BINOMIAL),
      fbNegBinomial(settings.GetDistType() == AkConst::DIST_NEGATIVE_BINOMIAL), fK(settings.GetLinkParam()),
      fbEventIndicator(settings.IsSingleDependentForBinomial()) {}

void GZLHessianMatrix::Initialize(double phi, bool fisher) {
    fPhi = phi;
    fbFisher = fisher;
    fvExtraColumn.assign(static_cast<std::size_t>(fN), 0.0);
    fAccumulator.Flush();
    fBlock.Clear();
    fExtraDiagonal = 0.0;
}

bool GZLHessianMatrix::ScalarRow(const GZLDesignMatrixRow& row, double mu, double v, double v1, double g1, double g2,
                                 const AkBitSet* kept, double& weight) {
    const double y = fbEventIndicator ? fSettings.CheckDepCategory(row.dependent) : row.dependent;
    return ScalarValues(row.effectValues.data(), static_cast<int>(row.effectValues.size()), y, row.frequencyWeight,
                        row.omegaWeight, mu, v, v1, g1, g2, kept, weight);
}

bool GZLHessianMatrix::ScalarValues(const double* x, int size, double y, double f, double w, double mu, double v,
                                    double v1, double g1, double g2, const AkBitSet* kept, double& weight) {
    if (!(v > 0.0) || g1 == 0.0 || !(fPhi > 0.0))
        return false;
    if (fpLogLike != nullptr) {
        // The second derivative is read first: a row whose derivative is missing adds nothing.
        const double second = fpLogLike->Get2ndDerivativeValue(mu, y, f, w);
        if (AkMV::IsMissing(second))
            return false;
        double cross;
        if (!fbNegBinomial) {
            cross = -f * w * (y - mu) / (fPhi * v * g1);
        } else if (!fbNegBinLink) {
            const double q = 1.0 + fK * mu;
            cross = -f * w * fK * (y - mu) / (fPhi * q * q * g1);
        } else {
            cross = f * w * mu / fPhi;
        }
        const int count = std::min<int>(fN, size);
        for (int i = 0; i < count; ++i) {
            if (kept == nullptr || kept->IsIn(i))
                fvExtraColumn[static_cast<std::size_t>(i)] += cross * x[i];
        }
        fExtraDiagonal += second;
    }
    if (fbExtraOnly)
        return false;
    weight = f * w / (fPhi * v * g1 * g1);
    if (!fbCanonicalLink && !fbFisher)
        weight += (y - mu) * f * w / fPhi * (g2 / (g1 * g1 * g1 * v) + v1 / (g1 * g1 * v * v));
    return true;
}

bool GZLHessianMatrix::Increment(const GZLDesignMatrixRow& row, double mu, double v, double v1, double g1, double g2) {
    double weight = 0.0;
    if (!ScalarRow(row, mu, v, v1, g1, g2, nullptr, weight))
        return false;
    return fAccumulator.AddRow(row.effectValues.data(), static_cast<int>(row.effectValues.size()), weight);
}

namespace {

typedef double Pair2 __attribute__((vector_size(16)));
#if defined(__x86_64__) && defined(__GNUC__)
// Four lanes on processors with 256-bit registers and eight on those with 512-bit ones (no
// fused multiply-add, so every product is rounded as in the two-lane form).
typedef double Quad4 __attribute__((vector_size(32)));
typedef double Oct8 __attribute__((vector_size(64)));
#endif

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
#if defined(__x86_64__) && defined(__GNUC__)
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
#endif

// Every lane of v the value (a broadcast, not an addition to zero, which would turn -0 into 0).
// Four lanes take the one broadcast instruction from a register: for the value written into each
// lane the compiler makes two shuffles, which take the arithmetic's ports in the update's tiles.
template <class Vec>
__attribute__((always_inline)) inline void Broadcast(double value, Vec& v) {
#if defined(__x86_64__) && defined(__GNUC__)
    if constexpr (VectorLanes<Vec>::kCount == 4) {
        asm("vbroadcastsd %1, %0" : "=x"(v) : "x"(value));
        return;
    }
#endif
    for (int l = 0; l < VectorLanes<Vec>::kCount; ++l)
        v[l] = value;
}

// The low lanes of a vector as a narrower (or the same) vector, without arithmetic.
template <class Vec>
__attribute__((always_inline)) inline void LowLanes(const Vec& wide, Vec& low) {
    low = wide;
}
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((always_inline)) inline void LowLanes(const Oct8& wide, Quad4& low) {
    low = __builtin_shufflevector(wide, wide, 0, 1, 2, 3);
}
__attribute__((always_inline)) inline void LowLanes(const Quad4& wide, Pair2& low) {
    low = __builtin_shufflevector(wide, wide, 0, 1);
}
#endif

// v's first `valid` lanes from p, the others zero.
template <class Vec>
__attribute__((always_inline)) inline void LoadLeadingLanes(const double* p, int valid, Vec& v) {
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
__attribute__((always_inline)) inline void StoreLeadingLanes(double* p, int valid, const Vec& v) {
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

constexpr std::ptrdiff_t kPrefetchLineBytes = 64;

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
__attribute__((always_inline)) inline void AddRowProductTile(double* h, int i0, int headColumns,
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
            __builtin_prefetch(ask);
            ask += kPrefetchLineBytes;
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
__attribute__((always_inline)) inline void AddRowProductTileOf(int wides, double* h, int i0,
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
__attribute__((always_inline)) inline void AddRowProductStrip(double* h, int i0, int c,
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

#if defined(__x86_64__) && defined(__GNUC__)
// Eight rows i0 .. i0+7 of the result (i0 a multiple of eight) by JF vectors of eight columns
// from j0 for all eight rows and, when kDiagonal, the vector of columns i0 .. i0+7: whole for
// the lower four rows, its low four lanes for the upper four. The eight rows share each vector
// load of x_t; otherwise as AddRowProductTile.
template <int JF, bool kDiagonal>
__attribute__((always_inline)) inline void AddRowProductEightRows(double* h, int i0, int j0, const double* z,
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
__attribute__((always_inline)) inline void AddRowProductEightRowStrip(double* h, int i0, const double* z,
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
#endif

// The lower triangle of the packed matrix h (order n) += sum_t z_t x_t' in strips of four rows
// of the result and one strip of the rest; with eight lanes (and 32 vector registers) strips of
// eight rows first, which read each row's values once for twice the rows, and five rows rather
// than a strip of one at the end. Each strip's columns end at its last row's diagonal, so neither
// x nor z is read past a row's values, nor h past its last value. An order below the lanes
// takes narrower vectors (order 1 plain doubles).
template <class Wide, int kMostTall, int kMostShort, bool kWeights = false>
__attribute__((always_inline)) inline void AddRowProductTiles(double* h, int n, const double* z, std::size_t zStride,
                                                              const double* x, std::size_t xStride, int rows,
                                                              PrefetchLines* lines = nullptr) {
    constexpr int kLanes = VectorLanes<Wide>::kCount;
    static_assert(kLanes <= 4 || !kWeights, "eight lanes read the weighted rows");
    if (n < kLanes) {
        if constexpr (kLanes > 2) {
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
#if defined(__x86_64__) && defined(__GNUC__)
    if constexpr (kLanes == 8) {
        for (; i0 + 8 <= fours; i0 += 8)
            AddRowProductEightRowStrip(h, i0, z, zStride, x, xStride, rows);
    }
#endif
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
__attribute__((always_inline)) inline void AddRowProductAndScaledRowsTiles(double* h, int n, const double* z,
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
template <class Vec>
__attribute__((always_inline)) inline void WeightRowsVectors(const double* x, const double* weights, int rows, int n,
                                                             double* z) {
    constexpr int kLanes = VectorLanes<Vec>::kCount;
    const std::size_t stride = static_cast<std::size_t>(n);
    if (n < kLanes) {
        if constexpr (kLanes > 2) {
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
__attribute__((always_inline)) inline void AddScaledRowsColumns(double* g, const double* x, std::size_t xStride,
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
__attribute__((always_inline)) inline void AddScaledRowsVectors(int vectors, double* g, const double* x,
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
__attribute__((always_inline)) inline void AddScaledRowsTiles(double* g, int n, const double* x,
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

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void AddWeightedRowProduct4(double* h, int n, const double* weights,
                                                            const double* x, std::size_t xStride, int rows,
                                                            PrefetchLines* lines) {
    AddRowProductTiles<Quad4, 3, 4, true>(h, n, weights, 1, x, xStride, rows, lines);
}

__attribute__((target("avx2"))) void AddWeightedRowProductAndScaledRows4(double* h, int n, const double* weights,
                                                                         const double* x, std::size_t xStride,
                                                                         int rows, double* g, const double* f,
                                                                         PrefetchLines* lines) {
    AddRowProductAndScaledRowsTiles<Quad4, true>(h, n, weights, 1, x, xStride, rows, g, f, lines);
}

// Strips of three and four rows in tiles of up to three vectors (twelve sums in registers, as with
// the gradient), those of one and two rows of up to four.
__attribute__((target("avx2"))) void AddRowProduct4(double* h, int n, const double* z, std::size_t zStride,
                                                    const double* x, std::size_t xStride, int rows) {
    AddRowProductTiles<Quad4, 3, 4>(h, n, z, zStride, x, xStride, rows);
}

__attribute__((target("avx2"))) void AddRowProductAndScaledRows4(double* h, int n, const double* z,
                                                                 std::size_t zStride, const double* x,
                                                                 std::size_t xStride, int rows, double* g,
                                                                 const double* f) {
    AddRowProductAndScaledRowsTiles<Quad4>(h, n, z, zStride, x, xStride, rows, g, f);
}

__attribute__((target("avx2"))) void AddScaledRows4(double* g, int n, const double* x, std::size_t xStride,
                                                    const double* f, int rows) {
    AddScaledRowsTiles<Quad4, 4>(g, n, x, xStride, f, rows);
}

__attribute__((target("avx512f"))) void AddScaledRows8(double* g, int n, const double* x, std::size_t xStride,
                                                       const double* f, int rows) {
    AddScaledRowsTiles<Oct8, 8>(g, n, x, xStride, f, rows);
}

__attribute__((target("avx2"))) void WeightRows4(const double* x, const double* weights, int rows, int n,
                                                 double* z) {
    WeightRowsVectors<Quad4>(x, weights, rows, n, z);
}

__attribute__((target("avx512f"))) void WeightRows8(const double* x, const double* weights, int rows, int n,
                                                    double* z) {
    WeightRowsVectors<Oct8>(x, weights, rows, n, z);
}

__attribute__((target("avx512f"))) void AddRowProduct8(double* h, int n, const double* z, std::size_t zStride,
                                                       const double* x, std::size_t xStride, int rows) {
    AddRowProductTiles<Oct8, 4, 4>(h, n, z, zStride, x, xStride, rows);
}
#endif

} // namespace

void GZLInline::AddScaledRowsInLanes(int lanes, double* g, int n, const double* x, std::size_t xStride,
                                     const double* f, int rows) {
    if (rows <= 0 || n <= 0)
        return;
    switch (UsableLanes(lanes)) {
#if defined(__x86_64__) && defined(__GNUC__)
    case 8:
        AddScaledRows8(g, n, x, xStride, f, rows);
        return;
    case 4:
        AddScaledRows4(g, n, x, xStride, f, rows);
        return;
#endif
    default:
        AddScaledRows2(g, n, x, xStride, f, rows);
        return;
    }
}

void GZLInline::WeightRowsInLanes(int lanes, const double* x, const double* weights, int rows, int n, double* z) {
    switch (UsableLanes(lanes)) {
#if defined(__x86_64__) && defined(__GNUC__)
    case 8:
        WeightRows8(x, weights, rows, n, z);
        return;
    case 4:
        WeightRows4(x, weights, rows, n, z);
        return;
#endif
    default:
        WeightRows2(x, weights, rows, n, z);
        return;
    }
}

void GZLInline::AddRowProductInLanes(int lanes, double* h, int n, const double* z, std::size_t zStride,
                                     const double* x, std::size_t xStride, int rows) {
    switch (UsableLanes(lanes)) {
#if defined(__x86_64__) && defined(__GNUC__)
    case 8:
        AddRowProduct8(h, n, z, zStride, x, xStride, rows);
        return;
    case 4:
        AddRowProduct4(h, n, z, zStride, x, xStride, rows);
        return;
#endif
    default:
        AddRowProduct2(h, n, z, zStride, x, xStride, rows);
        return;
    }
}

void GZLInline::AddRowProductAndScaledRowsInLanes(int lanes, double* h, int n, const double* z,
                                                  std::size_t zStride, const double* x, std::size_t xStride,
                                                  int rows, double* g, const double* f) {
    if (rows <= 0 || n <= 0)
        return;
    const int usable = UsableLanes(lanes);
#if defined(__x86_64__) && defined(__GNUC__)
    if (usable == 8) {
        // Eight lanes keep the strips of eight rows and the separate gradient.
        AddScaledRowsInLanes(usable, g, n, x, xStride, f, rows);
        AddRowProductInLanes(usable, h, n, z, zStride, x, xStride, rows);
        return;
    }
    if (usable == 4) {
        AddRowProductAndScaledRows4(h, n, z, zStride, x, xStride, rows, g, f);
        return;
    }
#endif
    AddRowProductAndScaledRows2(h, n, z, zStride, x, xStride, rows, g, f);
}

bool GZLInline::AddWeightedRowProductInLanes(int lanes, double* h, int n, const double* weights, const double* x,
                                             std::size_t xStride, int rows, double* g, const double* f,
                                             const void* prefetch, std::size_t prefetchBytes) {
    const int usable = UsableLanes(lanes);
    if (usable > 4)
        return false;
    const char* ask = static_cast<const char*>(prefetch);
    PrefetchLines lines{ask, ask == nullptr ? nullptr : ask + prefetchBytes};
    if (rows <= 0 || n <= 0)
        return true;
#if defined(__x86_64__) && defined(__GNUC__)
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

void GZLHessianMatrix::PrefetchDuringNextUpdate(const void* memory, std::size_t bytes) {
    fpPrefetch = memory;
    fPrefetchBytes = bytes;
}

double* GZLHessianMatrix::StartPackedBlock(const double* x, int rows, int n, const double* weights,
                                           const double* factors, double* gradient) {
    // What single rows left buffered goes first, so the block is read as it is.
    fAccumulator.Flush();
    const int lanes = GZLInline::RegisterLanes();
    const std::size_t stride = static_cast<std::size_t>(n);
    double* h = fBlock.AsVector().data();
    const char* prefetch = static_cast<const char*>(fpPrefetch);
    const std::size_t prefetchBytes = fPrefetchBytes;
    fpPrefetch = nullptr;
    fPrefetchBytes = 0;
    if (GZLInline::AddWeightedRowProductInLanes(lanes, h, n, weights, x, stride, rows, gradient, factors, prefetch,
                                                prefetchBytes))
        return nullptr;
    // Eight lanes ask for the memory before their update, all of it.
    for (std::size_t at = 0; prefetch != nullptr && at < prefetchBytes; at += kPrefetchLineBytes)
        __builtin_prefetch(prefetch + at);
    // The rows are read where they lie: the weighted rows are written first, then the product
    // takes both, neither reading past the block's last row.
    const std::size_t size = stride * static_cast<std::size_t>(kPackedBlockRows);
    if (fvPanelZ.size() < size)
        fvPanelZ.assign(size, 0.0);
    double* z = fvPanelZ.data();
    GZLInline::WeightRowsInLanes(lanes, x, weights, rows, n, z);
    return z;
}

bool GZLHessianMatrix::AddPackedBlock(const double* x, int rows, int n, const double* weights) {
    if (n != fN || fbExtraOnly || rows < 0 || rows > kPackedBlockRows)
        return false;
    if (rows == 0 || n == 0)
        return true;
    const double* z = StartPackedBlock(x, rows, n, weights, nullptr, nullptr);
    if (z == nullptr)
        return true;
    const std::size_t stride = static_cast<std::size_t>(n);
    GZLInline::AddRowProductInLanes(GZLInline::RegisterLanes(), fBlock.AsVector().data(), n, z, stride, x, stride,
                                    rows);
    return true;
}

bool GZLHessianMatrix::AddPackedBlock(const double* x, int rows, int n, const double* weights,
                                      const double* factors, double* gradient) {
    if (rows < 0 || rows > kPackedBlockRows)
        return false;
    if (rows == 0 || n == 0)
        return true;
    const std::size_t stride = static_cast<std::size_t>(n);
    if (n != fN || fbExtraOnly) {
        // The block adds its gradient terms whatever the information takes.
        GZLInline::AddScaledRowsInLanes(GZLInline::RegisterLanes(), gradient, n, x, stride, factors, rows);
        return false;
    }
    const double* z = StartPackedBlock(x, rows, n, weights, factors, gradient);
    if (z == nullptr)
        return true;
    GZLInline::AddRowProductAndScaledRowsInLanes(GZLInline::RegisterLanes(), fBlock.AsVector().data(), n, z, stride,
                                                 x, stride, rows, gradient, factors);
    return true;
}

bool GZLHessianMatrix::IncrementNR(const GZLDesignMatrixRow& row, double mu, double v, double v1, double g1,
                                   double g2, const AkBitSet& kept) {
    double weight = 0.0;
    if (!ScalarRow(row, mu, v, v1, g1, g2, &kept, weight))
        return false;
    const std::vector<double>& x = row.effectValues;
    if (x.size() != fvKeptRow.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        fvKeptRow[i] = kept.IsIn(static_cast<int>(i)) ? x[i] : 0.0;
    return fAccumulator.AddRow(fvKeptRow.data(), static_cast<int>(fvKeptRow.size()), weight);
}

bool GZLHessianMatrix::IncrementNRMultinN(const GZLSparseVector& x, int m, int c, double p, double a, double b,
                                          double a2, double b2, double f, double w) {
    if (p <= 0.0)
        return false;
    const double d = f * w / fPhi;
    const double p2 = p * p;
    const bool hasLower = c > 0;
    const bool hasUpper = c < fSettings.GetDependentSize() - 1;
    fAccumulator.Flush();
    std::vector<double>& h = fBlock.AsVector();
    if (hasLower)
        h[AkSymMatrix::PackedIndex(c - 1, c - 1)] += d * (a2 + a * a / p) / p;
    if (hasUpper) {
        h[AkSymMatrix::PackedIndex(c, c)] += d * (b * b / p - b2) / p;
        if (hasLower)
            h[AkSymMatrix::PackedIndex(c, c - 1)] -= d * a * b / p2;
    }
    if (hasLower)
        x.IncrementRowPart(fBlock, c - 1, m, -d * (p * a2 - (b - a) * a) / p2);
    if (hasUpper)
        x.IncrementRowPart(fBlock, c, m, -d * (b * (b - a) - p * b2) / p2);
    x.QuadraticOuterProductPartIncr(fBlock, m, -d * ((b2 - a2) / p - (b - a) * (b - a) / p2));
    return true;
}

bool GZLHessianMatrix::IncrementNRMultinF(const GZLSparseVector& x, int m, int k, const std::vector<double>& probs,
                                          const std::vector<double>& derivs, double f, double w) {
    const double d = f * w / fPhi;
    fAccumulator.Flush();
    std::vector<double>& h = fBlock.AsVector();
    double s = 0.0;
    for (int i = 0; i < m; ++i) {
        const double pi = probs[static_cast<std::size_t>(i)];
        if (!(pi > 0.0))
            continue;
        const double di = derivs[static_cast<std::size_t>(i)];
        const double dPrev = i > 0 ? derivs[static_cast<std::size_t>(i - 1)] : 0.0;
        const double pNext = probs[static_cast<std::size_t>(i + 1)];
        const double dNext = derivs[static_cast<std::size_t>(i + 1)];
        double diag = di * di / pi;
        if (pNext > 0.0)
            diag += di * di / pNext;
        h[AkSymMatrix::PackedIndex(i, i)] += d * diag;
        if (i > 0)
            h[AkSymMatrix::PackedIndex(i, i - 1)] -= d * dPrev * di / pi;
        double t = di / pi;
        if (i > 0)
            t -= dPrev / pi;
        if (pNext > 0.0)
            t -= (dNext - di) / pNext;
        x.IncrementRowPart(fBlock, i, m, -di * d * t);
        s += (di - dPrev) * (di - dPrev) / pi;
    }
    if (k >= 2 && probs[static_cast<std::size_t>(k - 1)] > 0.0) {
        const double diff = derivs[static_cast<std::size_t>(k - 1)] - derivs[static_cast<std::size_t>(k - 2)];
        s += diff * diff / probs[static_cast<std::size_t>(k - 1)];
    }
    x.QuadraticOuterProductPartIncr(fBlock, m, d * s);
    return true;
}

const AkSymMatrix& GZLHessianMatrix::GetValueWithoutScalePart() const {
    fAccumulator.Flush();
    return fBlock;
}

AkSymMatrix GZLHessianMatrix::GetValue() const {
    fAccumulator.Flush();
    if (fpLogLike == nullptr || fbExtraOnly)
        return fBlock;
    AkSymMatrix out(fN + 1, true);
    std::vector<double>& o = out.AsVector();
    const std::vector<double>& b = fBlock.AsVectorConst();
    std::copy(b.begin(), b.end(), o.begin());
    for (int i = 0; i < fN; ++i)
        o[AkSymMatrix::PackedIndex(fN, i)] = -fvExtraColumn[static_cast<std::size_t>(i)];
    o[AkSymMatrix::PackedIndex(fN, fN)] = -fExtraDiagonal;
    return out;
}

bool GZLHessianMatrix::GetExtraVectorPart(std::vector<double>& out) const {
    if (fpLogLike == nullptr)
        return false;
    out = fvExtraColumn;
    return true;
}

bool GZLHessianMatrix::GetExtraScaleParaPart(double& out) const {
    if (fpLogLike == nullptr)
        return false;
    out = fExtraDiagonal;
    return true;
}

void GZLHessianMatrix::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLHessianMatrix display start");
    DisplayD("Parameter phi", fPhi);
    fAccumulator.Flush();
    fBlock.Display();
    DisplayDV("Extra column", fvExtraColumn, false);
    DisplayD("Extra diagonal", fExtraDiagonal);
    DisplayText(1L, "GZLHessianMatrix display end");
}

} // namespace GZLM_NAMESPACE_800
