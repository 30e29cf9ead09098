#ifndef GLMMFIT_SRC_GLMMACCUMSTATSDENSE_H
#define GLMMFIT_SRC_GLMMACCUMSTATSDENSE_H

// The dense kernels of the library over row-major arrays. The small ones (in line below) see
// matrices of the order of one super-subject's random columns or one repeated subject's records,
// so plain loops serve. The products of the eliminated equations' Schur complement, of the order
// of a random effect's levels, are in vector lanes (GLMMDenseLanes.cpp, the library's only vector
// code; MultiplyInLanes and SubtractScaledInLanes). Every target is sized by the caller and
// nothing is allocated here.

#include <cmath>
#include <cstddef>
#include <vector>

namespace AkGLMM_800 {
namespace densek {

inline std::size_t Z(int i) { return static_cast<std::size_t>(i); }

// out (n x m) = a (n x k) b (k x m); out must not alias a or b.
inline void Mul(const double* a, const double* b, int n, int k, int m, double* out) {
    for (int i = 0; i < n; ++i) {
        double* o = out + Z(i) * Z(m);
        for (int j = 0; j < m; ++j) o[j] = 0.0;
        for (int t = 0; t < k; ++t) {
            const double x = a[Z(i) * Z(k) + Z(t)];
            if (x == 0.0) continue;
            const double* br = b + Z(t) * Z(m);
            for (int j = 0; j < m; ++j) o[j] += x * br[j];
        }
    }
}

// The columns of the nonzero entries of each row of the n x m matrix a: row i's in
// cols[start[i] .. start[i + 1]), in increasing order.
inline void RowPattern(const double* a, int n, int m, std::vector<int>& start, std::vector<int>& cols) {
    start.assign(Z(n) + 1, 0);
    cols.clear();
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j)
            if (a[Z(i) * Z(m) + Z(j)] != 0.0) cols.push_back(j);
        start[Z(i) + 1] = static_cast<int>(cols.size());
    }
}

// out (n x m) = a (n x k) b (k x m) with b's nonzero pattern from RowPattern: the products
// Mul adds, in the same order, without the terms of b's zeros (each of which adds nothing).
inline void MulSparseRight(const double* a, const double* b, const std::vector<int>& start,
                           const std::vector<int>& cols, int n, int k, int m, double* out) {
    for (int i = 0; i < n; ++i) {
        double* o = out + Z(i) * Z(m);
        for (int j = 0; j < m; ++j) o[j] = 0.0;
        for (int t = 0; t < k; ++t) {
            const double x = a[Z(i) * Z(k) + Z(t)];
            if (x == 0.0) continue;
            const double* br = b + Z(t) * Z(m);
            for (int e = start[Z(t)]; e < start[Z(t) + 1]; ++e) {
                const int j = cols[Z(e)];
                o[j] += x * br[j];
            }
        }
    }
}

// Products with the n x q rows Z held by their nonzeros (row r's columns cols[start[r] ..
// start[r + 1]) in increasing order, with their values vals): each adds the terms of the dense
// product in the same order, without those of Z's zeros (each of which adds nothing).

// out (q x q) += Z' diag(w) Z, each term Z(r, i) (w_r Z(r, j)) as CrossMul of Z and
// SymApply(w, diagonal, Z) forms it.
inline void CrossMulSparseScaled(const std::vector<int>& start, const std::vector<int>& cols,
                                 const std::vector<double>& vals, const double* w, int n, int q, double* out) {
    for (int r = 0; r < n; ++r) {
        const int first = start[Z(r)];
        const int last = start[Z(r) + 1];
        for (int e = first; e < last; ++e) {
            const double x = vals[Z(e)];
            double* o = out + Z(cols[Z(e)]) * Z(q);
            for (int g = first; g < last; ++g) o[cols[Z(g)]] += x * (w[r] * vals[Z(g)]);
        }
    }
}

// out (q x m) (+)= Z' b with b n x m, as CrossMul(Z, b).
inline void CrossMulSparseLeft(const std::vector<int>& start, const std::vector<int>& cols,
                               const std::vector<double>& vals, const double* b, int n, int q, int m, double* out,
                               bool add) {
    if (!add)
        for (std::size_t i = 0; i < Z(q) * Z(m); ++i) out[i] = 0.0;
    for (int r = 0; r < n; ++r) {
        const double* br = b + Z(r) * Z(m);
        for (int e = start[Z(r)]; e < start[Z(r) + 1]; ++e) {
            const double x = vals[Z(e)];
            double* o = out + Z(cols[Z(e)]) * Z(m);
            for (int j = 0; j < m; ++j) o[j] += x * br[j];
        }
    }
}

// out (n x q) = S Z for a dense n x n S, as Mul(S, Z).
inline void MulDenseSparse(const double* s, const std::vector<int>& start, const std::vector<int>& cols,
                           const std::vector<double>& vals, int n, int q, double* out) {
    for (int i = 0; i < n; ++i) {
        double* o = out + Z(i) * Z(q);
        for (int j = 0; j < q; ++j) o[j] = 0.0;
        for (int t = 0; t < n; ++t) {
            const double x = s[Z(i) * Z(n) + Z(t)];
            if (x == 0.0) continue;
            for (int e = start[Z(t)]; e < start[Z(t) + 1]; ++e) o[cols[Z(e)]] += x * vals[Z(e)];
        }
    }
}

// out (k x m) (+)= a' b with a n x k and b n x m.
inline void CrossMul(const double* a, const double* b, int n, int k, int m, double* out, bool add) {
    if (!add)
        for (std::size_t i = 0; i < Z(k) * Z(m); ++i) out[i] = 0.0;
    for (int r = 0; r < n; ++r) {
        const double* ar = a + Z(r) * Z(k);
        const double* br = b + Z(r) * Z(m);
        for (int i = 0; i < k; ++i) {
            const double x = ar[i];
            if (x == 0.0) continue;
            double* o = out + Z(i) * Z(m);
            for (int j = 0; j < m; ++j) o[j] += x * br[j];
        }
    }
}

// out (n x m) = S x with S n x n, dense (row major) or diagonal (its n entries).
inline void SymApply(const double* s, bool diag, int n, const double* x, int m, double* out) {
    if (diag) {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j) out[Z(i) * Z(m) + Z(j)] = s[i] * x[Z(i) * Z(m) + Z(j)];
        return;
    }
    Mul(s, x, n, n, m, out);
}

// tr(a b) for n x n a and b (row major).
inline double TraceProd(const double* a, const double* b, int n) {
    double t = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) t += a[Z(i) * Z(n) + Z(j)] * b[Z(j) * Z(n) + Z(i)];
    return t;
}

// tr(a p) for a p x p matrix a (row major) and symmetric p.
inline double TraceWithP(const double* a, const std::vector<double>& p, int n) {
    return TraceProd(a, p.data(), n);
}

// x' a y for n x n a.
inline double Quad(const double* x, const double* a, const double* y, int n) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        if (x[i] == 0.0) continue;
        double r = 0.0;
        for (int j = 0; j < n; ++j) r += a[Z(i) * Z(n) + Z(j)] * y[j];
        s += x[i] * r;
    }
    return s;
}

inline double Dot(const double* x, const double* y, int n) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += x[i] * y[i];
    return s;
}

// The lanes of the vector kernels when vector code is compiled: vectors of eight doubles, in the
// processor's 512-bit or 256-bit registers where it has them (asked once a process), otherwise as
// narrower operations.
constexpr int kDenseVectorLanes = 8;

// The lane count the library's products take: kDenseVectorLanes, or 1 when it is built on the
// scalar road only (AK_SCALAR_KERNELS, or a compiler without GNU vector types). Every lane count
// gives the same bits: each element takes its terms in their order into a sum started at zero,
// without fused multiply-add.
int DenseLanes();

// Which terms of a product are known to be zero, and may be left out: none; those with t <
// j + zeroOffset (b's row t is zero before column t - zeroOffset: b lower triangular); those
// with t < i + zeroOffset (a's element (i, t) is zero there).
enum class ProductZeros { kNone, kBelowColumn, kBelowRow };

// c (rows x cols at stride ldc) -= (or += with add) the product of a and b over depth terms:
//   c[i * ldc + j] -= sum over t < depth of a[i * aRow + t * aDepth] * b[t * ldb + j],
// the sum of each element formed in t's order from zero and then taken into c. With lower only
// j <= i is read or written (the lower triangle of a square block). b's rows are read only at
// the product's columns.
struct ProductShape {
    int rows = 0;
    int cols = 0;
    int depth = 0;
    std::size_t aRow = 0;
    std::size_t aDepth = 0;
    std::size_t ldb = 0;
    std::size_t ldc = 0;
    bool lower = false;
    bool add = false;
    ProductZeros zeros = ProductZeros::kNone;
    int zeroOffset = 0;
};

// The product in lanes: 1 the scalar road, more the vector road (the same bits).
void MultiplyInLanes(int lanes, const ProductShape& shape, const double* a, const double* b, double* c);

// x[k] -= f y[k] for k < n, in lanes (the same bits on every lane count).
void SubtractScaledInLanes(int lanes, double f, const double* y, double* x, int n);

// a + b rounded, and in error what that rounding lost (two-sum: the two together are exact).
inline double TwoSum(double a, double b, double& error) {
    const double s = a + b;
    const double bPart = s - a;
    error = (a - (s - bPart)) + (b - bPart);
    return s;
}

// v sized to n (no allocation once the capacity is there) and zeroed.
inline double* Zeroed(std::vector<double>& v, std::size_t n) {
    v.assign(n, 0.0);
    return v.data();
}

// The k x k identity, row-major.
inline std::vector<double> IdentityBlock(int k) {
    std::vector<double> identity(static_cast<std::size_t>(k) * static_cast<std::size_t>(k), 0.0);
    for (int i = 0; i < k; ++i)
        identity[static_cast<std::size_t>(i) * static_cast<std::size_t>(k) + static_cast<std::size_t>(i)] = 1.0;
    return identity;
}

// The lower Cholesky factor l of the k x k symmetric a (row-major) and log |a|; false when a
// pivot (a diagonal entry less what the earlier columns took of it) is not above floor times the
// entry (relative) or floor itself (absolute), or not finite.
inline bool SmallCholesky(const double* a, int k, double* l, double floor, bool relative, double& logDet) {
    logDet = 0.0;
    for (int j = 0; j < k; ++j) {
        double pivot = a[j * k + j];
        for (int t = 0; t < j; ++t)
            pivot -= l[j * k + t] * l[j * k + t];
        const double least = relative ? floor * a[j * k + j] : floor;
        if (!(pivot > least) || !std::isfinite(pivot))
            return false;
        const double d = std::sqrt(pivot);
        l[j * k + j] = d;
        logDet += 2.0 * std::log(d);
        for (int i = j + 1; i < k; ++i) {
            double v = a[i * k + j];
            for (int t = 0; t < j; ++t)
                v -= l[i * k + t] * l[j * k + t];
            l[i * k + j] = v / d;
        }
        for (int i = 0; i < j; ++i)
            l[i * k + j] = 0.0;
    }
    return true;
}

// v (k entries) becomes (l l')^-1 v, l a lower Cholesky factor (k x k, row-major).
inline void SmallSolve(const double* l, int k, double* v) {
    for (int i = 0; i < k; ++i) {
        double x = v[i];
        for (int t = 0; t < i; ++t)
            x -= l[i * k + t] * v[t];
        v[i] = x / l[i * k + i];
    }
    for (int i = k - 1; i >= 0; --i) {
        double x = v[i];
        for (int t = i + 1; t < k; ++t)
            x -= l[t * k + i] * v[t];
        v[i] = x / l[i * k + i];
    }
}

// (l l')^-1 into out (k x k, row-major), l a lower Cholesky factor.
inline void SmallInverse(const double* l, int k, double* out) {
    for (int j = 0; j < k; ++j) {
        double* column = out + j * k;
        for (int i = 0; i < k; ++i)
            column[i] = i == j ? 1.0 : 0.0;
        SmallSolve(l, k, column);
    }
    // The columns were written as rows: the inverse is symmetric.
}

} // namespace densek
} // namespace AkGLMM_800

#endif
