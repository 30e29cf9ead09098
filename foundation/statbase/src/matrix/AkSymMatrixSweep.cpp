// The sweep operator on the packed symmetric matrix, its batch forms, the coefficient
// read-out of a swept cross-product matrix and two redundancy checks used beside it.

#include "statbase/matrix/AkSymMatrix.h"

#include "statbase/matrix/AkBitSet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace ReVero_820 {

namespace {

using Index = std::ptrdiff_t;

inline std::size_t U(int i) {
    return static_cast<std::size_t>(i);
}

// The column of the pivot gathered into consecutive memory, reused from call to call so
// that a sweep allocates nothing once the buffer has grown to the matrix's order. Null
// when it cannot grow (the caller then takes the plain loop).
double* GatherBuffer(int n) {
    thread_local std::vector<double> buffer;
    if (buffer.size() < U(n)) {
        try {
            buffer.resize(U(n));
        } catch (const std::bad_alloc&) {
            return nullptr;
        } catch (const std::length_error&) {
            return nullptr;
        }
    }
    return buffer.data();
}

// r[j] -= f * c[j] for j < len.
inline void SubScaled(double* __restrict r, double f, const double* __restrict c, int len) {
    for (int j = 0; j < len; ++j)
        r[j] -= f * c[j];
}

// The same for four rows at once over their common length, so that c is read once.
inline void SubScaled4(double* __restrict r0, double* __restrict r1, double* __restrict r2,
                       double* __restrict r3, double f0, double f1, double f2, double f3,
                       const double* __restrict c, int len) {
    for (int j = 0; j < len; ++j) {
        const double cj = c[j];
        r0[j] -= f0 * cj;
        r1[j] -= f1 * cj;
        r2[j] -= f2 * cj;
        r3[j] -= f3 * cj;
    }
}

// True when no reference value (the scale a pivot is judged against) is negative.
bool RefsNonNegative(const double* ref, int n) {
    for (int i = 0; i < n; ++i) {
        if (ref[i] < 0.0)
            return false;
    }
    return true;
}

// Raises the reference values below one to one, so that a pivot is never judged against a
// scale smaller than the tolerance itself.
void FloorRefsAtOne(double* ref, int n) {
    for (int i = 0; i < n; ++i) {
        if (ref[i] < 1.0)
            ref[i] = 1.0;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Single pivot

bool AkSymMatrix::Sweep(int k, double tol, const double* ref, AkBitSet& swept, bool check) {
    const int n = nRows;
    if (check) {
        if (k < 0 || k >= n || tol <= 0.0 || swept.Size() < n)
            return false;
        if (!RefsNonNegative(ref, n))
            return false;
    }
    double* p = data.data();
    const Index rowk = static_cast<Index>(PackedIndex(k, 0));
    const double a = p[rowk + k];
    const bool wasSwept = swept.IsIn(k);
    if (!wasSwept) {
        // Accepted only when strictly above the threshold (NaN is refused).
        if (!(a > ref[k] * tol))
            return false;
        for (int i = 0; i < n; ++i) {
            if (i == k || !swept.IsIn(i))
                continue;
            const double b = p[PackedIndex(i, i)];
            const double c = i < k ? p[rowk + i] : p[PackedIndex(i, k)];
            if ((b - c * c / a) * tol * ref[i] <= -1.0)
                return false;
        }
    }

    double* col = GatherBuffer(n);
    if (col == nullptr) {
        // Without a buffer the plain loop does the same computation in place.
        std::vector<double> none;
        AkBitSet flags(swept);
        flags.Set(k, true); // skips the tests already made
        SweepOrig(k, tol, none, flags, false);
        swept.Set(k, !wasSwept);
        return true;
    }

    // The entry values of column k: row k's head, then the walk down column k.
    for (int j = 0; j < k; ++j)
        col[j] = p[rowk + j];
    col[k] = 0.0;
    {
        Index pos = rowk + k + (k + 1);
        Index step = static_cast<Index>(k) + 2;
        for (int j = k + 1; j < n; ++j) {
            col[j] = p[pos];
            pos += step++;
        }
    }

    // Rank-one update of every row but k, four rows at a time. Row i loses f_i * col[j] at
    // every column j != k, f_i = col[i] / a.
    int i = 0;
    for (; i + 3 < k; i += 4) {
        double* r0 = p + PackedIndex(i, 0);
        double* r1 = r0 + (i + 1);
        double* r2 = r1 + (i + 2);
        double* r3 = r2 + (i + 3);
        const double f0 = col[i] / a, f1 = col[i + 1] / a, f2 = col[i + 2] / a, f3 = col[i + 3] / a;
        SubScaled4(r0, r1, r2, r3, f0, f1, f2, f3, col, i + 1);
        // The tails beyond the shortest row.
        r1[i + 1] -= f1 * col[i + 1];
        SubScaled(r2 + (i + 1), f2, col + (i + 1), 2);
        SubScaled(r3 + (i + 1), f3, col + (i + 1), 3);
    }
    for (; i < k; ++i)
        SubScaled(p + PackedIndex(i, 0), col[i] / a, col, i + 1);
    i = k + 1;
    for (; i + 3 < n; i += 4) {
        double* r0 = p + PackedIndex(i, 0);
        double* r1 = r0 + (i + 1);
        double* r2 = r1 + (i + 2);
        double* r3 = r2 + (i + 3);
        const double f0 = col[i] / a, f1 = col[i + 1] / a, f2 = col[i + 2] / a, f3 = col[i + 3] / a;
        // Columns before the pivot, then columns after it (column k is left alone).
        SubScaled4(r0, r1, r2, r3, f0, f1, f2, f3, col, k);
        const int len = i - k; // columns k+1 .. i of the shortest row
        SubScaled4(r0 + (k + 1), r1 + (k + 1), r2 + (k + 1), r3 + (k + 1), f0, f1, f2, f3, col + (k + 1), len);
        r1[i + 1] -= f1 * col[i + 1];
        SubScaled(r2 + (i + 1), f2, col + (i + 1), 2);
        SubScaled(r3 + (i + 1), f3, col + (i + 1), 3);
    }
    for (; i < n; ++i) {
        double* r = p + PackedIndex(i, 0);
        const double f = col[i] / a;
        SubScaled(r, f, col, k);
        SubScaled(r + (k + 1), f, col + (k + 1), i - k);
    }

    // Row and column k divided by |a|, the pivot replaced by -1/a.
    const double absA = std::fabs(a);
    for (int j = 0; j < k; ++j)
        p[rowk + j] = col[j] / absA;
    {
        Index pos = rowk + k + (k + 1);
        Index step = static_cast<Index>(k) + 2;
        for (int j = k + 1; j < n; ++j) {
            p[pos] = col[j] / absA;
            pos += step++;
        }
    }
    p[rowk + k] = -1.0 / a;
    swept.Set(k, !wasSwept);
    return true;
}

bool AkSymMatrix::Sweep(int k, double tol, const std::vector<double>& ref, AkBitSet& swept, bool check) {
    if (check && ref.size() < U(nRows > 0 ? nRows : 0))
        return false;
    return Sweep(k, tol, ref.data(), swept, check);
}

bool AkSymMatrix::SweepOrig(int k, double tol, const std::vector<double>& ref, AkBitSet& swept, bool check) {
    const int n = nRows;
    if (check) {
        if (k < 0 || k >= n || tol <= 0.0 || swept.Size() < n || ref.size() < U(n))
            return false;
        for (int i = 0; i < n; ++i) {
            if (ref[U(i)] < 0.0)
                return false;
        }
    }
    const double a = AkSymMatrix::GetElem(k, k);
    const bool wasSwept = swept.IsIn(k);
    if (!wasSwept) {
        if (!(a > ref[U(k)] * tol))
            return false;
        for (int i = 0; i < n; ++i) {
            if (i == k || !swept.IsIn(i))
                continue;
            const double b = AkSymMatrix::GetElem(i, i);
            const double c = AkSymMatrix::GetElem(i, k);
            if ((b - c * c / a) * tol * ref[U(i)] <= -1.0)
                return false;
        }
    }
    double* p = data.data();
    // Every element off row and column k, using the entry values of column k (which this
    // loop does not change).
    for (int i = 0; i < n; ++i) {
        if (i == k)
            continue;
        const double cik = AkSymMatrix::GetElem(i, k);
        for (int j = 0; j <= i; ++j) {
            if (j == k)
                continue;
            p[PackedIndex(i, j)] -= cik * AkSymMatrix::GetElem(j, k) / a;
        }
    }
    const double absA = std::fabs(a);
    for (int i = 0; i < n; ++i) {
        if (i != k)
            p[i > k ? PackedIndex(i, k) : PackedIndex(k, i)] /= absA;
    }
    p[PackedIndex(k, k)] = -1.0 / a;
    swept.Set(k, !wasSwept);
    return true;
}

// ---------------------------------------------------------------------------------------
// Batch forms

bool AkSymMatrix::SweepOnMany(int m, double tol, bool pivotBefore, AkBitSet& swept, double& logDet, bool check,
                              double* ref) {
    const int n = nRows;
    std::vector<double> own;
    if (ref == nullptr) {
        GetDiagonal(own);
        ref = own.data();
    }
    if (swept.Size() == 0)
        swept.Resize(n, false);
    if (check) {
        if (m < 1 || m > n || tol <= 0.0 || swept.Size() < m)
            return false;
        if (!RefsNonNegative(ref, n))
            return false;
        FloorRefsAtOne(ref, n);
    }
    logDet = 0.0;
    swept.SetRange(0, m - 1, false);
    for (int k = 0; k < m; ++k) {
        double value = pivotBefore ? data[PackedIndex(k, k)] : 0.0;
        if (!Sweep(k, tol, ref, swept, false))
            continue;
        if (!pivotBefore)
            value = -data[PackedIndex(k, k)];
        if (value > 0.0)
            logDet += std::log(value);
    }
    return true;
}

bool AkSymMatrix::SweepOnSelected(const std::vector<int>& pivots, double tol, AkBitSet& swept, bool check,
                                  double* ref) {
    const int n = nRows;
    std::vector<double> own;
    if (ref == nullptr) {
        GetDiagonal(own);
        ref = own.data();
    }
    if (swept.Size() == 0)
        swept.Resize(n, false);
    if (check) {
        if (swept.Size() < n)
            return false;
        if (!RefsNonNegative(ref, n))
            return false;
        for (int k : pivots) {
            if (k < 0 || k >= n)
                return false;
        }
        FloorRefsAtOne(ref, n);
    }
    for (int k : pivots)
        Sweep(k, tol, ref, swept, false);
    return true;
}

// ---------------------------------------------------------------------------------------
// Read-out and redundancy checks

bool AkSymMatrix::GetRegCoeffs(std::vector<double>& coef, const AkBitSet& kept) const {
    const int c = nRows - 1;
    if (kept.Size() < c)
        return false;
    if (c <= 0) {
        coef.clear();
        return true;
    }
    coef.resize(U(c));
    const double* last = data.data() + PackedIndex(c, 0);
    for (int j = 0; j < c; ++j)
        coef[U(j)] = kept.IsIn(j) ? last[j] : 0.0;
    return true;
}

bool AkSymMatrix::CheckGMG(const std::vector<double>& g, const AkBitSet& set, AkSymMatrix& m, AkBitSet& negative,
                           bool& allZeroed, int& count) const {
    const int n = nRows;
    // m's rows are read and zeroed by index: it must have this matrix's order.
    if (g.size() != PackedSize(n) || set.Size() < n || m.GetNRows() != (n > 0 ? n : 0))
        return false;
    if (n < 1)
        return true;
    if (negative.Size() == n)
        negative.Clear();
    else
        negative.Resize(n, false);
    count = 0;
    for (int i = 0; i < n; ++i) {
        if (set.IsIn(i) && g[PackedIndex(i, i)] < 0.0) {
            negative.Set(i, true);
            m.ZeroOut(i);
            ++count;
        }
    }
    // Zeroing a row changes no other diagonal element, so m's diagonal still holds the
    // values it had before the first pass for every row not zeroed there.
    for (int i = 0; i < n; ++i) {
        if (set.IsIn(i) && !negative.IsIn(i) && m.data[PackedIndex(i, i)] <= 0.0) {
            m.ZeroOut(i);
            ++count;
        }
    }
    int selected = 0;
    for (int i = 0; i < n; ++i) {
        if (set.IsIn(i))
            ++selected;
    }
    allZeroed = count > 0 && count == selected;
    return true;
}

int AkSymMatrix::CheckMDependent(int m, const std::vector<double>& p, const AkBitSet& set, double tol) {
    if (m < 0 || p.size() < PackedSize(m) || set.Size() < m)
        return -1;
    if (m == 0)
        return 0;
    int k = 0;
    for (int i = 0; i < m; ++i) {
        if (set.IsIn(i))
            ++k;
    }
    if (!SetNRows(k, false))
        return -2;
    double* out = data.data();
    std::size_t pos = 0;
    for (int i = 0; i < m; ++i) {
        if (!set.IsIn(i))
            continue;
        const std::size_t row = PackedIndex(i, 0);
        for (int j = 0; j <= i; ++j) {
            if (set.IsIn(j))
                out[pos++] = p[row + U(j)];
        }
    }
    std::vector<double> ref;
    GetNCheckDiagonal(ref, tol, 1.0);
    return LTChol(ref, tol, false);
}

} // namespace ReVero_820
