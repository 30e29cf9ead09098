// The sweep operator on the packed symmetric matrix, its batch forms, the coefficient
// read-out of a swept cross-product matrix and two redundancy checks used beside it.

#include "statbase/matrix/AkSymMatrix.h"

#include "statbase/matrix/AkBitSet.h"

#include "AkPanelKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

namespace ReVero_820 {

namespace {

using Index = std::ptrdiff_t;

inline std::size_t U(int i) {
    return static_cast<std::size_t>(i);
}

// The column of the pivot and the row factors, gathered into consecutive memory (n values
// each), reused from call to call so that a sweep allocates nothing once the buffer has grown
// to twice the matrix's order. Null when it cannot grow (the caller then takes the plain
// loop).
double* GatherBuffer(int n) {
    thread_local std::vector<double> buffer;
    if (buffer.size() < 2 * U(n)) {
        try {
            buffer.resize(2 * U(n));
        } catch (const std::bad_alloc&) {
            return nullptr;
        } catch (const std::length_error&) {
            return nullptr;
        }
    }
    return buffer.data();
}

inline void Store(double* p, panel::Pair v) {
    std::memcpy(p, &v, sizeof v);
}

// out[j] = c[j] / d for j < len, two at a time: each quotient is rounded as the scalar one.
inline void DivideAll(double* __restrict out, const double* __restrict c, double d, int len) {
    const panel::Pair dd = {d, d};
    int j = 0;
    for (; j + 1 < len; j += 2)
        Store(out + j, panel::Load(c + j) / dd);
    if (j < len)
        out[j] = c[j] / d;
}

// r[j] -= f * c[j] for j < len, two at a time (no fused multiply-add: the products and
// differences are rounded as the scalar ones).
inline void SubScaled(double* __restrict r, double f, const double* __restrict c, int len) {
    const panel::Pair ff = {f, f};
    int j = 0;
    for (; j + 1 < len; j += 2)
        Store(r + j, panel::Load(r + j) - ff * panel::Load(c + j));
    if (j < len)
        r[j] -= f * c[j];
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

// The sweep of pivot k over the leading n rows and columns of the packed storage p, with
// col (2 n values) as scratch: the tests of an unswept pivot when test is set (ref null: the
// diagonal as it is), then the update; bit k toggled. False, nothing changed, when a test
// refuses.
bool SweepBlock(double* p, int n, int k, double tol, const double* ref, AkBitSet& swept, bool test, double* col) {
    const Index rowk = static_cast<Index>(AkSymMatrix::PackedIndex(k, 0));
    const double a = p[rowk + k];
    const bool wasSwept = swept.IsIn(k);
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
    if (test && !wasSwept) {
        // Accepted only when strictly above the threshold (NaN is refused).
        if (!(a > (ref != nullptr ? ref[k] : a) * tol))
            return false;
        // A swept row whose diagonal and reference are both at most 0 passes the collinearity
        // test whatever S(i, k) is (a > 0, tol > 0: the product is at least 0 or NaN), so the
        // division is made only where the test can refuse.
        const bool skipNonPositive = a > 0.0 && tol > 0.0;
        Index diag = 0; // packed position of (i, i)
        for (int i = 0; i < n; diag += i + 2, ++i) {
            if (i == k || !swept.IsIn(i))
                continue;
            const double b = p[diag];
            const double refI = ref != nullptr ? ref[i] : b;
            if (skipNonPositive && b <= 0.0 && refI <= 0.0)
                continue;
            if ((b - col[i] * col[i] / a) * tol * refI <= -1.0)
                return false;
        }
    }

    // Rank-one update of every row but k: row i (columns 0 .. i, consecutive in the packed
    // storage) loses f_i * col[j], f_i = col[i] / a. Column k of the rows below k takes
    // f_i * 0 here and is overwritten below; row k is written below. A row whose factor is 0
    // loses nothing when the column is finite (0 * col[j] is then a zero), so that it is left
    // as it is: a sparse matrix (a mixed model's equations) costs its nonzero rows only.
    double* f = col + n;
    DivideAll(f, col, a, n);
    bool finite = true;
    for (int j = 0; j < n && finite; ++j)
        finite = std::isfinite(col[j]);
    double* r = p;
    for (int i = 0; i < n; r += i + 1, ++i) {
        if (i != k && (f[i] != 0.0 || !finite))
            SubScaled(r, f[i], col, i + 1);
    }

    // Row and column k divided by |a|, the pivot replaced by -1/a. For a nonzero a the
    // quotients are the factors or their negations (x / -y is exactly -(x / y); with a NaN
    // among them all are divided again, so that every sign is the division's).
    const double absA = std::fabs(a);
    bool divide = !(a > 0.0);
    if (a < 0.0) {
        bool nan = false;
        for (int j = 0; j < n; ++j) {
            nan = nan || f[j] != f[j];
            f[j] = -f[j];
        }
        divide = nan;
    }
    if (divide)
        DivideAll(f, col, absA, n);
    std::memcpy(p + rowk, f, U(k) * sizeof(double));
    {
        Index at = rowk + k + (k + 1);
        Index step = static_cast<Index>(k) + 2;
        for (int j = k + 1; j < n; ++j) {
            p[at] = f[j];
            at += step++;
        }
    }
    p[rowk + k] = -1.0 / a;
    swept.Set(k, !wasSwept);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Single pivot

bool AkSymMatrix::Sweep(int k, double tol, const double* ref, AkBitSet& swept, bool check) {
    const int n = nRows;
    if (check) {
        if (k < 0 || k >= n || tol <= 0.0 || swept.Size() < n)
            return false;
        if (ref != nullptr && !RefsNonNegative(ref, n))
            return false;
    }
    double* col = GatherBuffer(n);
    if (col != nullptr)
        return SweepBlock(data.data(), n, k, tol, ref, swept, true, col);

    // Without a buffer the plain loop does the same computation in place, after the tests.
    const double a = data[PackedIndex(k, k)];
    const bool wasSwept = swept.IsIn(k);
    if (!wasSwept) {
        if (!(a > (ref != nullptr ? ref[k] : a) * tol))
            return false;
        for (int i = 0; i < n; ++i) {
            if (i == k || !swept.IsIn(i))
                continue;
            const double b = data[PackedIndex(i, i)];
            const double c = i < k ? data[PackedIndex(k, i)] : data[PackedIndex(i, k)];
            if ((b - c * c / a) * tol * (ref != nullptr ? ref[i] : b) <= -1.0)
                return false;
        }
    }
    std::vector<double> none;
    AkBitSet flags(swept);
    flags.Set(k, true); // skips the tests already made
    SweepOrig(k, tol, none, flags, false);
    swept.Set(k, !wasSwept);
    return true;
}

bool AkSymMatrix::SweepLeading(int k, int order, double tol, const double* ref, AkBitSet& swept, bool test,
                               double* scratch) {
    if (k < 0 || order > nRows || k >= order || swept.Size() < order)
        return false;
    double* col = scratch != nullptr ? scratch : GatherBuffer(order);
    if (col == nullptr)
        return false;
    return SweepBlock(data.data(), order, k, tol, ref, swept, test, col);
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

bool AkSymMatrix::EliminateLeading(int m, double tol, AkBitSet& eliminated, double& logDet, bool check,
                                   double* ref) {
    const int n = nRows;
    std::vector<double> own;
    if (ref == nullptr) {
        GetDiagonal(own);
        ref = own.data();
    }
    if (eliminated.Size() == 0)
        eliminated.Resize(n, false);
    if (check) {
        if (m < 1 || m > n || tol <= 0.0 || eliminated.Size() < m)
            return false;
        if (!RefsNonNegative(ref, n))
            return false;
        FloorRefsAtOne(ref, n);
    }
    double* col = GatherBuffer(n);
    if (col == nullptr)
        return false;
    double* f = col + n;
    double* p = data.data();
    logDet = 0.0;
    eliminated.SetRange(0, m - 1, false);
    for (int k = 0; k < m; ++k) {
        const Index rowk = static_cast<Index>(PackedIndex(k, 0));
        const double a = p[rowk + k];
        // The sweep's test of an unswept pivot (NaN refused).
        if (!(a > ref[k] * tol))
            continue;
        // Column k below the pivot, and the factors of its rows as the sweep divides them.
        bool finite = true;
        {
            Index pos = rowk + k + (k + 1);
            Index step = static_cast<Index>(k) + 2;
            for (int j = k + 1; j < n; ++j) {
                col[j] = p[pos];
                finite = finite && std::isfinite(col[j]);
                pos += step++;
            }
        }
        DivideAll(f + k + 1, col + k + 1, a, n - k - 1);
        // Row i > k loses f_i * col[j] in the columns k < j <= i, as the sweep takes it from
        // its trailing entries; a row of factor 0 loses nothing when the column is finite.
        for (int i = k + 1; i < n; ++i) {
            if (f[i] != 0.0 || !finite)
                SubScaled(p + PackedIndex(i, k + 1), f[i], col + k + 1, i - k);
        }
        eliminated.Set(k, true);
        if (a > 0.0)
            logDet += std::log(a);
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
