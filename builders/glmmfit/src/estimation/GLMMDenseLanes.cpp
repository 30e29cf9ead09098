// The vector kernels of the dense products (declared in GLMMAccumStatsDense.h): the only vector
// code of the library.
//
// GCC and clang both take vectors of doubles declared with vector_size, arithmetic between a
// vector and a scalar, and the target attribute that compiles one function for a wider
// instruction set than the rest of the library; the vector road is the same source compiled
// three times (for the baseline instruction set, for AVX2 and for AVX-512F), one of which is
// chosen once a process by what the processor runs. With another compiler, or with
// AK_SCALAR_KERNELS defined, only the scalar road is compiled.
//
// Every road gives the same bits: each element of a product takes its terms one after another
// into a sum started at zero (a multiplication, then an addition: no fused multiply-add), the
// vector lanes doing for several elements at once what the scalar loop does for one. Terms
// known to be zero may be left out: a zero product added to a sum leaves it as it is (a sum
// started at +0 stays +0), so the tiles of the vector road may start later than the scalar
// loop without changing a bit.

#include "GLMMAccumStatsDense.h"

#include <algorithm>
#include <cstring>

#if defined(__GNUC__) && !defined(AK_SCALAR_KERNELS)
#define AK_GLMM_DENSE_LANES 1
#else
#define AK_GLMM_DENSE_LANES 0
#endif
#if AK_GLMM_DENSE_LANES && defined(__x86_64__)
#define AK_GLMM_DENSE_X86 1
#else
#define AK_GLMM_DENSE_X86 0
#endif

namespace AkGLMM_800 {
namespace densek {

namespace {

// The first term an element (i, j) of a product may need: the terms before it are zero.
inline int FirstTerm(const ProductShape& shape, int i, int j) {
    switch (shape.zeros) {
    case ProductZeros::kBelowColumn: return std::max(0, j + shape.zeroOffset);
    case ProductZeros::kBelowRow: return std::max(0, i + shape.zeroOffset);
    default: return 0;
    }
}

inline int LastColumn(const ProductShape& shape, int i) {
    return shape.lower ? std::min(shape.cols, i + 1) : shape.cols;
}

// One element the scalar way: its terms from `first` in order into a sum started at zero, the
// sum then into c.
inline void ScalarElement(const ProductShape& shape, const double* a, const double* b, double* c, int i, int j,
                          int first) {
    double sum = 0.0;
    const double* ai = a + Z(i) * shape.aRow;
    for (int t = first; t < shape.depth; ++t)
        sum += ai[Z(t) * shape.aDepth] * b[Z(t) * shape.ldb + Z(j)];
    double& out = c[Z(i) * shape.ldc + Z(j)];
    if (shape.add)
        out += sum;
    else
        out -= sum;
}

void ScalarProducts(const ProductShape& shape, const double* a, const double* b, double* c) {
    for (int i = 0; i < shape.rows; ++i)
        for (int j = 0; j < LastColumn(shape, i); ++j)
            ScalarElement(shape, a, b, c, i, j, FirstTerm(shape, i, j));
}

void ScalarSubtractScaled(double f, const double* y, double* x, int n) {
    for (int k = 0; k < n; ++k)
        x[k] -= f * y[k];
}

} // namespace

#if AK_GLMM_DENSE_LANES
namespace {

typedef double Oct8 __attribute__((vector_size(64)));
constexpr int kOct = 8;

#define AK_GLMM_INLINE __attribute__((always_inline)) inline

// A tile of Rows rows and 8 * Vecs columns at (i, j): the sums in vectors, their terms from the
// tile's first possibly nonzero one; only the elements inside the product (and, with lower, on or
// below the diagonal) are written.
#if defined(__clang__)
#define AK_GLMM_UNROLL _Pragma("unroll")
#else
#define AK_GLMM_UNROLL _Pragma("GCC unroll 8")
#endif

// A tile of Rows rows and 8 * Vecs columns at (i, j): the sums in vectors, their terms from the
// tile's first possibly nonzero one; only the elements inside the product (and, with lower, on or
// below the diagonal) are written.
template <int Rows, int Vecs>
AK_GLMM_INLINE void Tile(const ProductShape& shape, const double* a, const double* b, double* c, int i, int j) {
    Oct8 sum[Rows][Vecs];
    AK_GLMM_UNROLL
    for (int r = 0; r < Rows; ++r) {
        AK_GLMM_UNROLL
        for (int v = 0; v < Vecs; ++v)
            sum[r][v] = Oct8{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    }
    int first = 0;
    if (shape.zeros == ProductZeros::kBelowColumn)
        first = std::max(0, j + shape.zeroOffset);
    else if (shape.zeros == ProductZeros::kBelowRow)
        first = std::max(0, i + shape.zeroOffset);
    const std::size_t aRow = shape.aRow;
    const std::size_t aDepth = shape.aDepth;
    const std::size_t ldb = shape.ldb;
    const double* at = a + Z(i) * aRow + Z(first) * aDepth;
    const double* bt = b + Z(first) * ldb + Z(j);
    for (int t = first; t < shape.depth; ++t, at += aDepth, bt += ldb) {
        Oct8 bv[Vecs];
        AK_GLMM_UNROLL
        for (int v = 0; v < Vecs; ++v)
            std::memcpy(&bv[v], bt + v * kOct, sizeof(Oct8));
        AK_GLMM_UNROLL
        for (int r = 0; r < Rows; ++r) {
            const double x = at[Z(r) * aRow];
            AK_GLMM_UNROLL
            for (int v = 0; v < Vecs; ++v)
                sum[r][v] += bv[v] * x;
        }
    }
    // Whole vectors where the tile lies inside the product's triangle, element by element on
    // the diagonal.
    const bool whole = !shape.lower || j + Vecs * kOct <= i + 1;
    AK_GLMM_UNROLL
    for (int r = 0; r < Rows; ++r) {
        double* ci = c + Z(i + r) * shape.ldc + Z(j);
        if (whole) {
            AK_GLMM_UNROLL
            for (int v = 0; v < Vecs; ++v) {
                Oct8 cv;
                std::memcpy(&cv, ci + v * kOct, sizeof cv);
                if (shape.add)
                    cv += sum[r][v];
                else
                    cv -= sum[r][v];
                std::memcpy(ci + v * kOct, &cv, sizeof cv);
            }
            continue;
        }
        const int last = std::min(Vecs * kOct, i + r + 1 - j);
        for (int col = 0; col < last; ++col) {
            const double value = sum[r][col / kOct][col % kOct];
            if (shape.add)
                ci[col] += value;
            else
                ci[col] -= value;
        }
    }
}

template <int Vecs>
AK_GLMM_INLINE void RowTiles(const ProductShape& shape, const double* a, const double* b, double* c, int i, int rows,
                             int j) {
    switch (rows) {
    case 4: Tile<4, Vecs>(shape, a, b, c, i, j); break;
    case 3: Tile<3, Vecs>(shape, a, b, c, i, j); break;
    case 2: Tile<2, Vecs>(shape, a, b, c, i, j); break;
    default: Tile<1, Vecs>(shape, a, b, c, i, j); break;
    }
}

// The product in tiles of four rows and 8 * Vecs columns; the columns past the last whole
// vector of a row, and the elements of a tile that would read past the product's columns, the
// scalar way.
template <int Vecs>
AK_GLMM_INLINE void VectorProducts(const ProductShape& shape, const double* a, const double* b, double* c) {
    constexpr int kWidth = Vecs * kOct;
    const int wholeCols = shape.cols - shape.cols % kOct;
    for (int j = 0; j < wholeCols; j += kWidth) {
        const int width = std::min(kWidth, wholeCols - j);
        for (int i = shape.lower ? j - j % 4 : 0; i < shape.rows; i += 4) {
            const int rows = std::min(4, shape.rows - i);
            if (width == kWidth)
                RowTiles<Vecs>(shape, a, b, c, i, rows, j);
            else
                for (int jj = j; jj < j + width; jj += kOct)
                    RowTiles<1>(shape, a, b, c, i, rows, jj);
        }
    }
    for (int i = 0; i < shape.rows; ++i)
        for (int j = wholeCols; j < LastColumn(shape, i); ++j)
            ScalarElement(shape, a, b, c, i, j, FirstTerm(shape, i, j));
}

AK_GLMM_INLINE void VectorSubtractScaled(double f, const double* y, double* x, int n) {
    int k = 0;
    for (; k + kOct <= n; k += kOct) {
        Oct8 xv;
        Oct8 yv;
        std::memcpy(&xv, x + k, sizeof xv);
        std::memcpy(&yv, y + k, sizeof yv);
        xv -= yv * f;
        std::memcpy(x + k, &xv, sizeof xv);
    }
    ScalarSubtractScaled(f, y + k, x + k, n - k);
}

void ProductsBaseline(const ProductShape& shape, const double* a, const double* b, double* c) {
    VectorProducts<1>(shape, a, b, c);
}
void SubtractScaledBaseline(double f, const double* y, double* x, int n) { VectorSubtractScaled(f, y, x, n); }

#if AK_GLMM_DENSE_X86
__attribute__((target("avx2"))) void ProductsAvx2(const ProductShape& shape, const double* a, const double* b,
                                                  double* c) {
    VectorProducts<1>(shape, a, b, c);
}
__attribute__((target("avx2"))) void SubtractScaledAvx2(double f, const double* y, double* x, int n) {
    VectorSubtractScaled(f, y, x, n);
}
__attribute__((target("avx512f"))) void ProductsAvx512(const ProductShape& shape, const double* a, const double* b,
                                                       double* c) {
    VectorProducts<2>(shape, a, b, c);
}
__attribute__((target("avx512f"))) void SubtractScaledAvx512(double f, const double* y, double* x, int n) {
    VectorSubtractScaled(f, y, x, n);
}
#endif

struct VectorRoad {
    void (*products)(const ProductShape&, const double*, const double*, double*);
    void (*subtractScaled)(double, const double*, double*, int);
};

// The widest instruction set the processor runs, asked once a process.
const VectorRoad& ChosenRoad() {
    static const VectorRoad road = [] {
#if AK_GLMM_DENSE_X86
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f"))
            return VectorRoad{ProductsAvx512, SubtractScaledAvx512};
        if (__builtin_cpu_supports("avx2"))
            return VectorRoad{ProductsAvx2, SubtractScaledAvx2};
#endif
        return VectorRoad{ProductsBaseline, SubtractScaledBaseline};
    }();
    return road;
}

} // namespace
#endif

int DenseLanes() { return AK_GLMM_DENSE_LANES ? kDenseVectorLanes : 1; }

void MultiplyInLanes(int lanes, const ProductShape& shape, const double* a, const double* b, double* c) {
    if (shape.rows <= 0 || shape.cols <= 0 || shape.depth <= 0)
        return;
#if AK_GLMM_DENSE_LANES
    if (lanes > 1) {
        ChosenRoad().products(shape, a, b, c);
        return;
    }
#endif
    (void)lanes;
    ScalarProducts(shape, a, b, c);
}

void SubtractScaledInLanes(int lanes, double f, const double* y, double* x, int n) {
#if AK_GLMM_DENSE_LANES
    if (lanes > 1) {
        ChosenRoad().subtractScaled(f, y, x, n);
        return;
    }
#endif
    (void)lanes;
    ScalarSubtractScaled(f, y, x, n);
}

} // namespace densek
} // namespace AkGLMM_800
