// Cross-product accumulation into the packed symmetric matrix (one record at a time, from
// dense, sparse and rectangular data), and the sub-matrices taken out of it and expanded
// back. The accumulation routines run once per record: they touch only the lower triangle,
// form each row's multiplier once, skip zero rows of the data vector and allocate nothing.

#include "statbase/matrix/AkSymMatrix.h"

#include "matrix/AkSymMatrixPackedKernels.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/dist/AkMathFun.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSparseRectMatrix.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ReVero_820 {

using packed::ForSparseRow;
using packed::Index;
using packed::U;

namespace {

// Adds w z_a' z_b (rows a and b of a sparse matrix) to the lower triangle of the corner block
// that starts at row and column o of the packed matrix p.
void AddSparseRowPair(double* p, int o, const AkSparseRectMatrix& z, int a, int b, double w) {
    // row points at column o of its packed row, so row[j] is element (o + c, o + j). With w = 0.5,
    // a value 2 at column 1 of row a and 3 at column 0 of row b add 3 to (o + 1, o).
    ForSparseRow(z, a, [&](int c, double va) {
        const double x = va * w;
        double* row = p + AkSymMatrix::PackedIndex(o + c, o);
        ForSparseRow(z, b, [&](int j, double vb) {
            // Products above the diagonal are dropped, not mirrored. For a != b the caller must
            // therefore also pass the pair (b, a), which brings in the part missing here.
            if (c >= j)
                row[j] += x * vb;
        });
    });
}

// S(j, k) += w x_j x_k for k <= j over the rows with x_j != 0.
void AddOuter(double* p, const double* x, int n, double w) {
    // For x = {1, 0, 2} and w = 3, row 0 gains 3, row 1 is skipped, and row 2 gains 6, 0 and 12.
    for (int j = 0; j < n; ++j) {
        const double xj = x[j];
        if (xj == 0.0)
            continue;
        const double a = w * xj;
        double* row = p + AkSymMatrix::PackedIndex(j, 0);
        for (int k = 0; k <= j; ++k)
            row[k] += a * x[k];
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Accumulation

bool AkSymMatrix::UpdateXX(const std::vector<double>& x, double w) {
    // The weight test is negated so that NaN is refused along with zero and negative weights. A
    // refused record leaves the matrix as it was.
    if (nRows < 0 || x.size() != U(nRows) || !(w > 0.0))
        return false;
    AddOuter(data.data(), x.data(), nRows, w);
    return true;
}

// Takes a weight of any sign, so a record added earlier can be taken out again by passing its
// weight negated.
bool AkSymMatrix::UpdateXXPosNegW(const std::vector<double>& x, double w) {
    if (nRows < 0 || x.size() != U(nRows))
        return false;
    AddOuter(data.data(), x.data(), nRows, w);
    return true;
}

bool AkSymMatrix::UpdateXXNonRedun(const std::vector<double>& x, const AkBitSet& set, double w) {
    const int n = nRows;
    if (n < 0 || x.size() != U(n))
        return false;
    double* p = data.data();
    for (int i = 0; i < n; ++i) {
        const double xi = x[U(i)];
        // An element is updated only if both its row and its column are in the set. Rows and
        // columns outside it keep what they had, and are not cleared.
        if (xi == 0.0 || !set.IsIn(i))
            continue;
        const double a = w * xi;
        double* row = p + PackedIndex(i, 0);
        for (int k = 0; k <= i; ++k) {
            if (set.IsIn(k))
                row[k] += a * x[U(k)];
        }
    }
    return true;
}

// Makes no checks: x must point to at least nRows values. Unlike UpdateXX it has no shortcut for
// zeros and no condition on the weight.
void AkSymMatrix::IncrementByVV(const double* x, double w) {
    double* p = data.data();
    for (int j = 0; j < nRows; ++j) {
        const double a = w * x[j];
        double* row = p + PackedIndex(j, 0);
        for (int k = 0; k <= j; ++k)
            row[k] += a * x[k];
    }
}

bool AkSymMatrix::UpdateXXSparse(int m, const std::vector<int>& idx, const std::vector<double>& val, double w) {
    const int n = nRows;
    if (m < 0 || idx.size() < U(m) || val.size() < U(m) || !(w > 0.0))
        return false;
    const int* ix = idx.data();
    const double* vx = val.data();
    // Every index is checked before anything is added, so that a bad record adds nothing.
    for (int i = 0; i < m; ++i) {
        if (ix[i] < 0 || ix[i] >= n)
            return false;
    }
    double* p = data.data();
    for (int i = 0; i < m; ++i) {
        const int a = ix[i];
        const double vw = vx[i] * w;
        double* row = p + PackedIndex(a, 0);
        for (int j = 0; j < m; ++j) {
            // The indices may come in any order, so the full m by m set of pairs is visited and
            // the half at or below the diagonal kept. An index given twice acts as the sum of its
            // values: the cross products of the two entries are both added.
            if (ix[j] <= a)
                row[ix[j]] += vw * vx[j];
        }
    }
    return true;
}

// Adds the record to the part of the matrix that starts at row and column off. Bad indices are
// handled differently by offset: with off = 0 one of them rejects the record, while with a
// positive off entries outside the matrix are passed over and the rest is added.
bool AkSymMatrix::UpdateXXCornerSparse(int m, const std::vector<int>& idx, const std::vector<double>& val, double w,
                                       int off) {
    if (off == 0)
        return UpdateXXSparse(m, idx, val, w);
    const int n = nRows;
    if (m < 0 || idx.size() < U(m) || val.size() < U(m) || !(w > 0.0) || off < 0)
        return false;
    if (off >= n)
        return false;
    const int* ix = idx.data();
    const double* vx = val.data();
    double* p = data.data();
    for (int i = 0; i < m; ++i) {
        const int a = ix[i];
        if (a < 0 || static_cast<int64_t>(off) + a >= n)
            continue;
        const double vw = vx[i] * w;
        double* row = p + PackedIndex(off + a, off);
        for (int j = 0; j < m; ++j) {
            const int b = ix[j];
            // Stopping here relies on indices in ascending order; in an unsorted record, valid
            // entries after a larger one would be left out. Equal indices are fine.
            if (b > a)
                break;
            if (b >= 0)
                row[b] += vw * vx[j];
        }
    }
    return true;
}

bool AkSymMatrix::UpdateXXCornerBlock(const AkSparseRectMatrix& z, const AkSymMatrix& g) {
    const int n = nRows, r = z.GetNRows(), pc = z.GetNCols();
    if (n < 0 || r != g.nRows || pc < 0 || pc > n)
        return false;
    // The columns of z map to the last pc rows and columns: with n = 5 and pc = 2 the corner
    // starts at 3.
    const int o = n - pc;
    double* p = data.data();
    const double* gp = g.data.data();
    // Z' G Z = sum over the rows g, h of Z of G(g, h) Z_g' Z_h, lower triangle only.
    for (int a = 0; a < r; ++a) {
        // b runs over all rows, not only up to a, since AddSparseRowPair keeps just the lower half
        // of each pair's product.
        for (int b = 0; b < r; ++b) {
            const double gab = gp[packed::Pos(a, b)];
            if (gab == 0.0)
                continue;
            AddSparseRowPair(p, o, z, a, b, gab);
        }
    }
    return true;
}

// Here g holds the diagonal of the middle matrix, one weight per row of z, so only the pairs of a
// row with itself contribute. Negative weights are accepted.
bool AkSymMatrix::UpdateXXCornerBlock(const AkSparseRectMatrix& z, const std::vector<double>& g) {
    const int n = nRows, r = z.GetNRows(), pc = z.GetNCols();
    if (n < 0 || g.size() != U(r > 0 ? r : 0) || r < 0 || pc < 0 || pc > n)
        return false;
    const int o = n - pc;
    double* p = data.data();
    for (int a = 0; a < r; ++a) {
        const double ga = g[U(a)];
        if (ga == 0.0)
            continue;
        AddSparseRowPair(p, o, z, a, a, ga);
    }
    return true;
}

// Accumulates w times the cross product of the rows of a and b set side by side, without building
// the joined matrix. The columns of a take the first pa rows of the result and those of b the
// rest, so the two widths must add up to nRows.
bool AkSymMatrix::UpdateXXMat2(const AkRectMatrix& a, const AkRectMatrix& b, double w) {
    const int n = nRows;
    const int r = a.GetNRows(), pa = a.GetNCols(), qb = b.GetNCols();
    if (n < 0 || r < 0 || b.GetNRows() != r || pa < 0 || qb < 0 || static_cast<int64_t>(pa) + qb != n ||
        !(w > 0.0))
        return false;
    double* p = data.data();
    const double* ap = a.AsVectorConst().data();
    const double* bp = b.AsVectorConst().data();
    for (int t = 0; t < r; ++t) {
        const double* at = ap + static_cast<Index>(t) * pa;
        const double* bt = bp + static_cast<Index>(t) * qb;
        for (int j = 0; j < pa; ++j) {
            const double x = w * at[j];
            if (x == 0.0)
                continue;
            double* row = p + PackedIndex(j, 0);
            for (int k = 0; k <= j; ++k)
                row[k] += x * at[k];
        }
        for (int j = 0; j < qb; ++j) {
            const double x = w * bt[j];
            if (x == 0.0)
                continue;
            // A row belonging to b first gets its products with a, then, with the pointer moved on
            // by pa, those with b up to the diagonal. For a row {1, 2} in a and {3} in b with w =
            // 1, the last packed row gains 3, 6 and 9.
            double* row = p + PackedIndex(pa + j, 0);
            for (int k = 0; k < pa; ++k)
                row[k] += x * at[k];
            row += pa;
            for (int k = 0; k <= j; ++k)
                row[k] += x * bt[k];
        }
    }
    return true;
}

bool AkSymMatrix::SetToVV(const std::vector<double>& v) {
    if (v.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    // v may be this matrix's own storage, which SetNRows is about to resize. Only then is a copy
    // made; otherwise the vector stays empty and x refers to v directly.
    const std::vector<double> copy = &v == &data ? v : std::vector<double>();
    const std::vector<double>& x = &v == &data ? copy : v;
    if (!SetNRows(static_cast<int>(x.size()), false))
        return false;
    double* p = data.data();
    for (int i = 0; i < nRows; ++i)
        for (int j = 0; j <= i; ++j)
            p[PackedIndex(i, j)] = x[U(i)] * x[U(j)];
    return true;
}

bool AkSymMatrix::SetToVW(const std::vector<double>& v, const std::vector<double>& w) {
    if (v.size() != w.size() || v.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    // If either input is the matrix's storage, both are copied, which keeps the choice of
    // references below simple.
    const bool alias = &v == &data || &w == &data;
    const std::vector<double> cv = alias ? v : std::vector<double>();
    const std::vector<double> cw = alias ? w : std::vector<double>();
    const std::vector<double>& x = alias ? cv : v;
    const std::vector<double>& y = alias ? cw : w;
    if (!SetNRows(static_cast<int>(x.size()), false))
        return false;
    double* p = data.data();
    // Forms v w' + w v', which is symmetric although v w' alone is not. For v = {1, 2} and w = {3,
    // 4} the packed result is 6, 10, 16, so the diagonal holds twice the products.
    for (int i = 0; i < nRows; ++i)
        for (int j = 0; j <= i; ++j)
            p[PackedIndex(i, j)] = x[U(i)] * y[U(j)] + y[U(i)] * x[U(j)];
    return true;
}

// ---------------------------------------------------------------------------------------
// Sub-matrices

bool AkSymMatrix::ExtractSubmatrix(const std::vector<int>& idx, IAkSymMatrix& out) const {
    if (out.GetType() != 0 || nRows < 0 || idx.size() > U(nRows))
        return false;
    const int k = static_cast<int>(idx.size());
    if (k > 0) {
        // Testing the two ends is enough for the range once the loop below has confirmed that the
        // indices rise strictly. The rise also keeps idx[b] <= idx[a], so the copy can use packed
        // positions without swapping: {0, 2} takes positions 0, 3 and 5.
        if (idx[0] < 0 || idx[U(k - 1)] >= nRows)
            return false;
        for (int a = 1; a < k; ++a) {
            if (idx[U(a)] <= idx[U(a - 1)])
                return false;
        }
    }
    AkSymMatrix& target = static_cast<AkSymMatrix&>(out);
    AkSymMatrix tmp;
    // Sizing the target clears it, so extracting a matrix into itself has to go through a
    // temporary.
    AkSymMatrix& o = &target == this ? tmp : target;
    if (!o.SetNRows(k, true))
        return false;
    const double* p = data.data();
    double* op = o.data.data();
    for (int a = 0; a < k; ++a) {
        const int ia = idx[U(a)];
        double* row = op + PackedIndex(a, 0);
        for (int b = 0; b <= a; ++b)
            row[b] = p[PackedIndex(ia, idx[U(b)])];
    }
    if (&target == this)
        target = tmp;
    return true;
}

void AkSymMatrix::ExtractFirstNRows(IAkSymMatrix& out) const {
    if (out.GetType() != 0)
        return;
    AkSymMatrix& o = static_cast<AkSymMatrix&>(out);
    const int n = nRows;
    // There is nothing left after dropping the last row of a matrix with one row or none, so out
    // becomes empty.
    if (n <= 1) {
        o.SetNRows(0, true);
        return;
    }
    // Resize keeps the leading block in place, so out may be this matrix itself.
    if (o.nRows != n - 1 && !o.Resize(n - 1))
        return;
    if (&o == this)
        return;
    const std::size_t len = PackedSize(n - 1);
    std::copy(data.begin(), data.begin() + static_cast<Index>(len), o.data.begin());
}

// Adds the block to out instead of overwriting it, so blocks can be summed; for a plain copy out
// must be cleared first. It must already have m rows, as it is not resized here.
bool AkSymMatrix::ExtractDiagBlock(int s, int m, AkSymMatrix& out) const {
    if (s < 0 || m < 0 || static_cast<int64_t>(s) + m > nRows || out.nRows != m)
        return false;
    const double* p = data.data();
    double* op = out.data.data();
    for (int i = 0; i < m; ++i) {
        const double* si = p + PackedIndex(s + i, s);
        double* oi = op + PackedIndex(i, 0);
        for (int j = 0; j <= i; ++j)
            oi[j] += si[j];
    }
    return true;
}

bool AkSymMatrix::ExtractBlockAndLastRow(int s, int m, AkSymMatrix& out) const {
    const int n = nRows;
    // The strict bound keeps the last row out of the block, so it isn't added twice. out needs one
    // row more than the block to hold it.
    if (s < 0 || m < 0 || static_cast<int64_t>(s) + m >= n || out.nRows != m + 1)
        return false;
    const double* p = data.data();
    double* op = out.data.data();
    for (int i = 0; i < m; ++i) {
        const double* si = p + PackedIndex(s + i, s);
        double* oi = op + PackedIndex(i, 0);
        for (int j = 0; j <= i; ++j)
            oi[j] += si[j];
    }
    // For n = 5, s = 1 and m = 2, the last row of out gains elements (4, 1), (4, 2) and (4, 4);
    // columns between the block and the last one are left out.
    const double* last = p + PackedIndex(n - 1, s);
    double* olast = op + PackedIndex(m, 0);
    for (int j = 0; j < m; ++j)
        olast[j] += last[j];
    olast[m] += p[PackedIndex(n - 1, n - 1)];
    return true;
}

// Adds to r, which must already be k by m. The column limit c0 + m <= r0 + 1 keeps the window at
// or below the diagonal even in its first row, where r0 = 3 and c0 = 1 allow at most 3 columns.
// Each window row is then one run in the packed vector.
bool AkSymMatrix::ExtractBlockInLowTriangular(int r0, int c0, int k, int m, AkRectMatrix& r) const {
    if (r0 < 0 || c0 < 0 || k < 0 || m < 0 || static_cast<int64_t>(r0) + k > nRows ||
        static_cast<int64_t>(c0) + m > static_cast<int64_t>(r0) + 1 || r.GetNRows() != k || r.GetNCols() != m)
        return false;
    const double* p = data.data();
    double* rp = r.AsVector().data();
    for (int a = 0; a < k; ++a) {
        const double* sa = p + PackedIndex(r0 + a, c0);
        double* ra = rp + static_cast<Index>(a) * m;
        for (int b = 0; b < m; ++b)
            ra[b] += sa[b];
    }
    return true;
}

// Appends to h, from column col on, one column for each row between first and last that is in the
// set, and marks those rows in out. col is moved past the new columns, so a following call can
// continue there; on a false return it is unchanged.
bool AkSymMatrix::ExtractH(int first, int last, const AkBitSet& in, AkRectMatrix& h, int& col, AkBitSet& out,
                           int m) const {
    const int n = nRows;
    if (m < 0)
        m = n;
    // Rows up to `last` are written in h below, so h needs more than `last` rows (and at
    // least m for the copied rows).
    if (first < 0 || first > last || last >= n || in.Size() < n || out.Size() < n || h.GetNRows() < m ||
        h.GetNRows() <= last || col < 0)
        return false;
    const int cnt = in.InRange(first, last);
    if (cnt < 0 || static_cast<int64_t>(col) + cnt > h.GetNCols())
        return false;
    int j = col;
    // Both loops go upwards, which is what ties columns to rows. With first = 1, last = 3, set
    // members 0, 1 and 3 and col = 2, columns 2 and 3 take rows 1 and 3.
    for (int i = first; i <= last; ++i) {
        if (!in.IsIn(i))
            continue;
        out.Set(i, true);
        CopyRowToRColumn(i, h, j, m);
        ++j;
    }
    if (j > col) {
        int c = 0;
        for (int k = 0; k < n; ++k) {
            if (!in.IsIn(k))
                continue;
            // In the new columns, rows of set members are reduced to zeros with a 1 in the
            // member's own column. In the example above, row 0 becomes zero, row 1 gets its 1 in
            // column 2 and row 3 in column 3. Other rows keep the copied values.
            h.ZeroOutRowPart(k, col, j - 1);
            if (k >= first && k <= last)
                h.SetElem(k, col + c++, 1.0);
        }
        for (int q = col; q < j; ++q)
            h.ColClean(q, static_cast<double>(n) * 10000.0);
    }
    col = j;
    return true;
}

// ---------------------------------------------------------------------------------------
// Expansion

void AkSymMatrix::Expand(const AkBitSet& set, AkSymMatrix& out) const {
    AkSymMatrix tmp;
    AkSymMatrix& o = &out == this ? tmp : out;
    const int size = set.Size();
    if (!o.SetNRows(size, true))
        return;
    std::vector<int> pos;
    // Collection stops once there is a position for every row, so further set members just stay
    // zero rows. If the set has too few members, the trailing rows are left out.
    for (int b = 0; b < size && static_cast<int>(pos.size()) < nRows; ++b) {
        if (set.IsIn(b))
            pos.push_back(b);
    }
    const double* p = data.data();
    double* op = o.data.data();
    for (std::size_t a = 0; a < pos.size(); ++a) {
        const double* sa = p + PackedIndex(static_cast<int>(a), 0);
        for (std::size_t b = 0; b <= a; ++b)
            op[PackedIndex(pos[a], pos[b])] = sa[b];
    }
    if (&out == this)
        out = tmp;
}

// Appends the k rows of r below the n rows of this matrix. The new k by k corner stays zero, as r
// has only n columns.
bool AkSymMatrix::ExpandSym(const AkRectMatrix& r, AkSymMatrix& out) const {
    const int n = nRows, k = r.GetNRows();
    if (n <= 0 || r.GetNCols() != n || k < 0 || static_cast<int64_t>(n) + k > std::numeric_limits<int>::max())
        return false;
    AkSymMatrix tmp;
    AkSymMatrix& o = &out == this ? tmp : out;
    if (!o.SetNRows(n + k, true))
        return false;
    double* op = o.data.data();
    // The old triangle is a prefix of the larger one, so it goes over in one copy. With n = 2 and
    // k = 1, positions 0 to 2 come from here, 3 and 4 from r, and 5 remains zero.
    std::copy(data.begin(), data.begin() + static_cast<Index>(PackedSize(n)), op);
    const double* rp = r.AsVectorConst().data();
    for (int a = 0; a < k; ++a)
        std::copy(rp + static_cast<Index>(a) * n, rp + static_cast<Index>(a + 1) * n, op + PackedIndex(n + a, 0));
    if (&out == this)
        out = tmp;
    return true;
}

// Gives the same bordered matrix as ExpandSym, but with both halves stored.
bool AkSymMatrix::ExpandSymToRect(const AkRectMatrix& r, AkRectMatrix& out) const {
    const int n = nRows, k = r.GetNRows();
    if (n <= 0 || r.GetNCols() != n || k < 0 || static_cast<int64_t>(n) + k > std::numeric_limits<int>::max())
        return false;
    AkRectMatrix tmp;
    // Sizing out clears it, so when it is also the input r the result is built in a temporary.
    AkRectMatrix& o = &out == &r ? tmp : out;
    const int size = n + k;
    if (!o.SetNRowsCols(size, size, true))
        return false;
    double* op = o.AsVector().data();
    const double* p = data.data();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            op[static_cast<Index>(i) * size + j] = p[packed::Pos(i, j)];
    const double* rp = r.AsVectorConst().data();
    for (int a = 0; a < k; ++a) {
        for (int j = 0; j < n; ++j) {
            const double x = rp[static_cast<Index>(a) * n + j];
            // Each border value is written twice, below and to the right of the old matrix, since
            // the rectangular form doesn't imply symmetry.
            op[static_cast<Index>(n + a) * size + j] = x;
            op[static_cast<Index>(j) * size + n + a] = x;
        }
    }
    if (&out == &r)
        out = tmp;
    return true;
}

} // namespace ReVero_820
