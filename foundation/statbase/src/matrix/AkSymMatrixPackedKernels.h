#ifndef STATBASE_SRC_AKSYMMATRIXPACKEDKERNELS_H
#define STATBASE_SRC_AKSYMMATRIXPACKEDKERNELS_H

// Walks over a packed lower triangle (element (i, j), i >= j, at i(i+1)/2 + j) shared by the
// products and the accumulation routines of the symmetric matrix kinds. Row i of the full
// matrix is the consecutive head (i, 0 .. i) followed by the increasing-increment walk down
// column i. Nothing is checked: callers keep the indices inside the matrix.

#include "statbase/matrix/AkSparseRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ReVero_820 {
namespace packed {

using Index = std::ptrdiff_t;

inline std::size_t U(int i) {
    return static_cast<std::size_t>(i);
}

// Packed position of element (i, j) of the full matrix.
inline std::size_t Pos(int i, int j) {
    return i >= j ? AkSymMatrix::PackedIndex(i, j) : AkSymMatrix::PackedIndex(j, i);
}

inline double Elem(const double* p, int i, int j) {
    return p[Pos(i, j)];
}

// Position k of the increasing-increment walk from s with first step t.
inline int64_t WalkPos(int64_t s, int64_t t, int64_t k) {
    return s + k * t + k * (k - 1) / 2;
}

// sum over k < n of S(i, k) x(k).
template <class X>
double RowDot(const double* p, int n, int i, X x) {
    const double* ri = p + AkSymMatrix::PackedIndex(i, 0);
    double s = 0.0;
    for (int k = 0; k <= i; ++k)
        s += ri[k] * x(k);
    Index pos = static_cast<Index>(AkSymMatrix::PackedIndex(i, i)) + i + 1;
    for (int k = i + 1; k < n; ++k) {
        s += p[pos] * x(k);
        pos += k + 1;
    }
    return s;
}

// sum over k < m of S(i, k) x(k): the first m elements of row i only.
template <class X>
double RowDotPart(const double* p, int i, int m, X x) {
    const double* ri = p + AkSymMatrix::PackedIndex(i, 0);
    const int head = i + 1 < m ? i + 1 : m;
    double s = 0.0;
    for (int k = 0; k < head; ++k)
        s += ri[k] * x(k);
    Index pos = static_cast<Index>(AkSymMatrix::PackedIndex(i, i)) + i + 1;
    for (int k = i + 1; k < m; ++k) {
        s += p[pos] * x(k);
        pos += k + 1;
    }
    return s;
}

// out[k] += a S(i, k) for k < m.
inline void AddRow(const double* p, int i, int m, double a, double* out) {
    const double* ri = p + AkSymMatrix::PackedIndex(i, 0);
    const int head = i + 1 < m ? i + 1 : m;
    for (int k = 0; k < head; ++k)
        out[k] += a * ri[k];
    Index pos = static_cast<Index>(AkSymMatrix::PackedIndex(i, i)) + i + 1;
    for (int k = i + 1; k < m; ++k) {
        out[k] += a * p[pos];
        pos += k + 1;
    }
}

// sum over k >= i of L(k, i) x(k), down column i of the lower triangle from the diagonal.
template <class X>
double LColDot(const double* p, int n, int i, X x) {
    double s = 0.0;
    Index pos = static_cast<Index>(AkSymMatrix::PackedIndex(i, i));
    for (int k = i; k < n; ++k) {
        s += p[pos] * x(k);
        pos += k + 1;
    }
    return s;
}

// ---- Results and products shared by the packed matrix's products with every kind of operand

// Pos under the short name the products use.
inline std::size_t P2(int i, int j) {
    return packed::Pos(i, j);
}

// A plain result of k rows: cleared when it has k rows, otherwise SetNRows(k, true).
inline bool Prepare(AkSymMatrix& out, int k) {
    if (out.GetNRows() == k) {
        out.Clear();
        return true;
    }
    return out.SetNRows(k, true) && out.GetNRows() == k;
}

// A plain result of k rows that the operation overwrites fully: sized, not cleared.
inline bool SizeOnly(AkSymMatrix& out, int k) {
    if (out.GetNRows() == k)
        return true;
    return out.SetNRows(k, true) && out.GetNRows() == k;
}

// Runs f on out, or on a temporary that is then assigned to out when out is also read by f.
template <class F>
bool IntoSym(AkSymMatrix& out, bool alias, F&& f) {
    if (!alias)
        return f(out);
    AkSymMatrix tmp;
    if (!f(tmp))
        return false;
    out = tmp;
    return out.IsValidMatrix();
}

// o (packed, order n) becomes S T S: row j is sum over i of (S T)(j, i) times row i of S,
// with c(j, i) = (S T)(j, i).
template <class C>
void Sandwich(const double* p, int n, double* o, C c) {
    for (int j = 0; j < n; ++j) {
        double* oj = o + AkSymMatrix::PackedIndex(j, 0);
        std::fill(oj, oj + j + 1, 0.0);
        for (int i = 0; i < n; ++i)
            AddRow(p, i, j + 1, c(j, i), oj);
    }
}

// o (packed, order n, cleared) += X + X' with X = A S B for plain A and B (packed a, b):
// X(i, j) = sum over l of (A S)(i, l) B(l, j); the diagonal receives 2 X(i, i).
inline void AddSymmetrizedProduct(const double* p, int n, const double* a, const double* b, double* o) {
    for (int i = 0; i < n; ++i) {
        for (int l = 0; l < n; ++l) {
            const double c = RowDot(a, n, i, [p, l](int k) { return p[P2(k, l)]; });
            for (int j = 0; j < n; ++j) {
                const double x = c * b[P2(l, j)];
                if (j < i)
                    o[AkSymMatrix::PackedIndex(i, j)] += x;
                else if (j > i)
                    o[AkSymMatrix::PackedIndex(j, i)] += x;
                else
                    o[AkSymMatrix::PackedIndex(i, i)] += 2.0 * x;
            }
        }
    }
}

// Calls f(column, value) for every stored element of row i of a sparse matrix (empty entries
// and indices outside the column range passed over).
template <class F>
void ForSparseRow(const AkSparseRectMatrix& z, int i, F f) {
    const int* idx = nullptr;
    const double* val = nullptr;
    if (!z.GetRow(i, idx, val))
        return;
    const int m = z.GetNNZRowElements(), cols = z.GetNCols();
    for (int t = 0; t < m; ++t) {
        if (idx[t] >= 0 && idx[t] < cols)
            f(idx[t], val[t]);
    }
}

} // namespace packed

namespace symkinds {

// Element (i, j) of the packed symmetric matrix without a virtual call.
inline double ElemOf(const AkSymMatrix& m, int i, int j) {
    const double* p = m.AsVectorConst().data();
    return i >= j ? p[AkSymMatrix::PackedIndex(i, j)] : p[AkSymMatrix::PackedIndex(j, i)];
}

} // namespace symkinds
} // namespace ReVero_820

#endif
