// Quadratic forms, single elements of products, traces and the dot-product helpers of the
// packed symmetric matrix, computed on the packed lower triangle directly. Row i of the
// full matrix is the consecutive head (i, 0..i) followed by the increasing-increment walk
// down column i.

#include "statbase/matrix/AkSymMatrix.h"

#include "matrix/AkSymMatrixPackedKernels.h"

#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/IAkRectMatrix.h"

#include <algorithm>
#include <cstdint>

namespace ReVero_820 {

using AkCommon_820::AkMV;
using packed::RowDot;

namespace {

using Index = std::ptrdiff_t;

inline std::size_t U(int i) {
    return static_cast<std::size_t>(i);
}

// Packed position of element (i, j) of the full matrix.
inline std::size_t Pos(int i, int j) {
    // Only the lower triangle is stored, so an element above the diagonal is read from its mirror:
    // Pos(1, 3) becomes PackedIndex(3, 1) = 6 + 1 = 7.
    return i >= j ? AkSymMatrix::PackedIndex(i, j) : AkSymMatrix::PackedIndex(j, i);
}

// Position k of the increasing-increment walk from s with first step t:
// s + k*t + k(k-1)/2.
inline int64_t WalkPos(int64_t s, int64_t t, int64_t k) {
    // From (i, i) the next element of column i lies i + 1 further on, the one after it i + 2, and
    // so on. For column 1 the start is 2 and the first step 2, so k = 2 gives 2 + 4 + 1 = 7, the
    // position of (3, 1). Arithmetic is 64-bit because callers evaluate this for range checks
    // before anything is read.
    return s + k * t + k * (k - 1) / 2;
}

// Position k of the delayed walk from s: z steps of 1, then steps t, t+1, ...
inline int64_t DelayedPos(int64_t s, int64_t z, int64_t t, int64_t k) {
    // Both branches agree at k == z. With s = PackedIndex(r, 0), z = r and t = r + 1 the walk
    // follows full row r: for r = 2 it visits 3, 4, 5, 8, 12.
    if (k <= z)
        return s + k;
    return WalkPos(s + z, t, k - z);
}

// sum_i y(i) sum_j x(j) S(i, j) over the whole matrix in one pass over the packed storage.
template <class X, class Y>
double SymForm(const double* p, int n, X x, Y y) {
    // Each stored off-diagonal element stands for two elements of the full matrix, so it enters tx
    // for (i, j) and ty for (j, i). The diagonal is added on the tx side only and so counts once.
    // For packed {2, 1, 3}, x = (1, 2), y = (3, 4): row 0 gives 3 * 2 = 6, row 1 gives 4 * (1 + 6)
    // + 2 * 3 = 34, total 40.
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        const double* ri = p + AkSymMatrix::PackedIndex(i, 0);
        double tx = 0.0, ty = 0.0;
        for (int j = 0; j < i; ++j) {
            tx += ri[j] * x(j);
            ty += ri[j] * y(j);
        }
        total += y(i) * (tx + ri[i] * x(i)) + x(i) * ty;
    }
    return total;
}

// sum_{i < q} w[i*ws] sum_{j < pc} v[j*vs] S(r0 + j, c0 + i): a rectangular block of the
// full matrix between two strided vectors. Column c0 + i is read as the consecutive part of
// row c0 + i (rows r0 + j <= c0 + i) and then the walk down the column.
double BlockForm(const double* p, const double* v, int vs, int r0, int pc, const double* w, int ws, int c0,
                 int q) {
    double total = 0.0;
    for (int i = 0; i < q; ++i) {
        const int c = c0 + i;
        double s = 0.0;
        int j = 0;
        // This can be zero or negative when the whole block column lies below the diagonal; j then
        // stays 0 and the walk covers all rows. With r0 = 2, pc = 3, c = 3 the head is 2 (rows 2
        // and 3) and row 4 comes from the walk.
        const int head = std::min(pc, c - r0 + 1); // rows r0 .. c lie in row c's head
        if (head > 0) {
            const double* rc = p + AkSymMatrix::PackedIndex(c, r0);
            for (; j < head; ++j)
                s += v[static_cast<Index>(j) * vs] * rc[j];
        }
        if (j < pc) {
            int r = r0 + j;
            // Here r > c in both cases: either the head ended at row c, or it was empty because r0
            // is already below c. PackedIndex(r, c) therefore gets its arguments in lower-triangle
            // order.
            Index pos = static_cast<Index>(AkSymMatrix::PackedIndex(r, c));
            for (; j < pc; ++j, ++r) {
                s += v[static_cast<Index>(j) * vs] * p[pos];
                // Moving from (r, c) to (r + 1, c) skips r + 1 packed elements. The last increment
                // may run past the storage, which is why the position is kept as an integer and
                // not as a pointer.
                pos += r + 1;
            }
        }
        total += w[static_cast<Index>(i) * ws] * s;
    }
    return total;
}

// sum_{k >= i} L(k, i) x(k) down column i from the diagonal.
template <class X>
double LColDot(const double* p, int n, int i, X x) {
    // Only the stored triangle is used, as a lower triangular factor L, so the mirrored elements
    // above the diagonal do not take part, unlike in RowDot. x receives the absolute row k, not
    // the distance from the diagonal; callers that want the latter subtract i themselves.
    double s = 0.0;
    Index pos = static_cast<Index>(AkSymMatrix::PackedIndex(i, i));
    for (int k = i; k < n; ++k) {
        s += p[pos] * x(k);
        pos += k + 1;
    }
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Scalar products

double AkSymMatrix::ComputeVSW(const std::vector<double>& v, const std::vector<double>& w) const {
    const int n = nRows > 0 ? nRows : 0;
    // Both lengths must match the order exactly. The 0.0 returned on a mismatch looks the same to
    // the caller as a form that is really zero.
    if (v.size() != U(n) || w.size() != U(n))
        return 0.0;
    const double* vp = v.data();
    const double* wp = w.data();
    return SymForm(data.data(), n, [vp](int j) { return vp[j]; }, [wp](int i) { return wp[i]; });
}

double AkSymMatrix::ComputeVSV(const std::vector<double>& v) const {
    return ComputeVSW(v, v);
}

// Nothing about the buffers can be checked here: element j is read at v[j * vstride] for all j
// below the order, and w likewise. The index is widened before the multiplication so that large
// strides do not overflow int.
double AkSymMatrix::ComputeVSW(const double* v, int vstride, const double* w, int wstride) const {
    const int n = nRows > 0 ? nRows : 0;
    return SymForm(
        data.data(), n, [v, vstride](int j) { return v[static_cast<Index>(j) * vstride]; },
        [w, wstride](int i) { return w[static_cast<Index>(i) * wstride]; });
}

double AkSymMatrix::ComputeVSV(const IAkRectMatrix& r, int row) const {
    // The type must be tested before the downcast below, since only type 0 is treated as an
    // AkRectMatrix. Another type yields the missing value, while a wrong shape or row yields 0.0.
    if (r.GetMatrixType() != 0)
        return AkMV::Missing();
    const int n = nRows > 0 ? nRows : 0;
    if (r.GetNCols() != n || row < 0 || row >= r.GetNRows())
        return 0.0;
    // Elements of a row are consecutive, so row r starts at r * n and can be used in place without
    // a copy.
    const double* x = static_cast<const AkRectMatrix&>(r).AsVectorConst().data() + static_cast<Index>(row) * n;
    return SymForm(data.data(), n, [x](int j) { return x[j]; }, [x](int i) { return x[i]; });
}

// Quadratic form of a sparse vector given as index/value pairs. The indices must be non-negative
// and ascending: only the last one is compared with nRows, and ra[idx[b]] stays inside the head of
// row idx[a] only if idx[b] <= idx[a]. If the lists differ in length, the surplus entries are
// ignored.
double AkSymMatrix::ComputeVSV(const std::vector<int>& idx, const std::vector<double>& val) const {
    const std::size_t cnt = std::min(idx.size(), val.size());
    if (idx.empty())
        return 0.0;
    if (idx.back() >= nRows)
        return 0.0;
    const double* p = data.data();
    double total = 0.0;
    for (std::size_t a = 0; a < cnt; ++a) {
        const double* ra = p + PackedIndex(idx[a], 0);
        double t = 0.0;
        for (std::size_t b = 0; b < a; ++b)
            t += ra[idx[b]] * val[b];
        // Pairs are visited once with b < a, hence the factor 2. For idx = {0, 2}, val = {1, 3}
        // the second pass adds 3 * (3 * S(2,2) + 2 * S(2,0)).
        total += val[a] * (ra[idx[a]] * val[a] + 2.0 * t);
    }
    return total;
}

// Computes row b of S times G times column a of S, where G is the symmetric m x m matrix in packed
// and the rows of S are cut to their first m elements. This is element (b, a) of S G S when m
// equals the order of S.
double AkSymMatrix::ComputeVSW(const std::vector<double>& packed, int m, int a, int b) const {
    if (m < 0 || packed.size() < PackedSize(m) || a < 0 || a >= m || b < 0 || b >= m || m > nRows)
        return 0.0;
    const double* p = data.data();
    const double* g = packed.data();
    double total = 0.0;
    for (int i = 0; i < m; ++i) {
        const double* gi = g + PackedIndex(i, 0);
        const double sbi = p[Pos(b, i)], sai = p[Pos(a, i)];
        for (int j = 0; j < i; ++j)
            total += sbi * gi[j] * p[Pos(a, j)] + p[Pos(b, j)] * gi[j] * sai;
        total += sbi * gi[i] * sai;
    }
    return total;
}

double AkSymMatrix::ComputeVSWParts(const std::vector<double>& v, int p, const std::vector<double>& w, int q) const {
    // Lengths are tested against the requested p and q, before these are cut to the order of the
    // matrix. A vector shorter than its stated count is rejected even if the cut count would fit.
    if ((p > 0 && v.size() < U(p)) || (q > 0 && w.size() < U(q)))
        return 0.0;
    const int n = nRows > 0 ? nRows : 0;
    const int pc = std::min(p, n), qc = std::min(q, n);
    if (pc <= 0 || qc <= 0)
        return 0.0;
    return BlockForm(data.data(), v.data(), 1, 0, pc, w.data(), 1, 0, qc);
}

double AkSymMatrix::ComputeVSWParts(const double* v, int p, const double* w, int q) const {
    const int n = nRows > 0 ? nRows : 0;
    const int qc = std::min(q, n), pc = std::min(p, n);
    if (qc < 1 || pc < 1)
        return 0.0;
    return BlockForm(data.data(), v, 1, 0, pc, w, 1, 0, qc);
}

// v[0] belongs to row vs0 and w[0] to column ws0; the vectors are not indexed by absolute
// position. Counts that run over the end are shortened: with order 5, ws0 = 3 and wn = 4, two
// elements are used.
double AkSymMatrix::ComputeVSWParts(const double* v, int vs0, int vn, const double* w, int ws0, int wn) const {
    const int n = nRows > 0 ? nRows : 0;
    const int q = std::min(wn, n - ws0), pc = std::min(vn, n - vs0);
    if (q < 1 || pc < 1)
        return 0.0;
    return BlockForm(data.data(), v, 1, vs0, pc, w, 1, ws0, q);
}

double AkSymMatrix::ComputeVSSubWParts(const double* v, int vs0, int vn, int vstep, const double* w, int ws0,
                                       int wn, int wstep, int h, int l) const {
    // vs0 and ws0 count from the start of the l x l diagonal submatrix at h, so they are cut
    // against l, and h is added only when BlockForm is called. With h = 2, l = 4, vs0 = 1, v[0]
    // meets row 3 and at most 3 elements are used.
    const int vc = std::min(vn, l - vs0), wc = std::min(wn, l - ws0);
    if (h < 0 || l < 0 || vc < 0 || wc < 0 || static_cast<int64_t>(h) + l > nRows)
        return 0.0;
    if (vc == 0 || wc == 0)
        return 0.0;
    return BlockForm(data.data(), v, vstep, h + vs0, vc, w, wstep, h + ws0, wc);
}

double AkSymMatrix::ComputeVSymSubW(int s, int m, const std::vector<double>& v, int vo, const std::vector<double>& w,
                                    int wo) const {
    // The vector covers the submatrix from offset vo on, and whatever extends beyond m is dropped.
    // The minimum is taken in 64 bits so that the vector size is not narrowed to int before it has
    // been limited.
    const int64_t vc = std::min<int64_t>(static_cast<int64_t>(m) - vo, static_cast<int64_t>(v.size()));
    const int64_t wc = std::min<int64_t>(static_cast<int64_t>(m) - wo, static_cast<int64_t>(w.size()));
    if (s < 0 || m < 0 || vc < 0 || wc < 0 || static_cast<int64_t>(s) + m > nRows)
        return 0.0;
    return ComputeVSSubWParts(v.data(), vo, static_cast<int>(vc), 1, w.data(), wo, static_cast<int>(wc), 1, s, m);
}

double AkSymMatrix::ComputeBlockVSW(int bi, int bj, const std::vector<double>& v, const std::vector<double>& w) const {
    const int bs = blockSize;
    if (bi < 0 || bi >= nBlocks || bj < 0 || bj >= nBlocks || bs < 0 || v.size() != U(bs) || w.size() != U(bs))
        return 0.0;
    // Block (bi, bj) starts at row bi * bs and column bj * bs. BlockForm handles blocks on, above
    // and below the diagonal alike, so the pair needs no ordering. The read stays in range as long
    // as nBlocks * blockSize does not exceed nRows.
    return BlockForm(data.data(), v.data(), 1, bi * bs, bs, w.data(), 1, bj * bs, bs);
}

double AkSymMatrix::ComputeBlockVSV(int bi, int bj, const std::vector<double>& v) const {
    return ComputeBlockVSW(bi, bj, v, v);
}

double AkSymMatrix::ComputeSpVSSpW(int ov, const std::vector<int>& iv, const std::vector<double>& xv, int ow,
                                   const std::vector<int>& iw, const std::vector<double>& xw) const {
    // Empty lists must be handled first, because back() below needs an element. They are a valid
    // zero vector and give 0.0, whereas mismatched lengths or an index beyond the order give the
    // missing value.
    if (iv.empty() || iw.empty())
        return 0.0;
    if (iv.size() != xv.size() || iw.size() != xw.size() ||
        static_cast<int64_t>(ov) + iv.back() >= nRows || static_cast<int64_t>(ow) + iw.back() >= nRows)
        return AkMV::Missing();
    const double* p = data.data();
    double total = 0.0;
    for (std::size_t i = 0; i < iw.size(); ++i) {
        const int c = ow + iw[i];
        double s = 0.0;
        for (std::size_t k = 0; k < iv.size(); ++k)
            s += xv[k] * p[Pos(ov + iv[k], c)];
        total += xw[i] * s;
    }
    return total;
}

// v is read along an increasing-increment walk that starts at v[0]: t = 3 reads positions 0, 3, 7,
// 12. With v at a diagonal element (r, r) and t = r + 1 this is a packed column from the diagonal
// down, used without copying it out. w has a constant stride.
double AkSymMatrix::ComputeViiSW(const double* v, int t, const double* w, int ws) const {
    const int n = nRows > 0 ? nRows : 0;
    return SymForm(
        data.data(), n, [v, t](int j) { return v[WalkPos(0, t, j)]; },
        [w, ws](int i) { return w[static_cast<Index>(i) * ws]; });
}

double AkSymMatrix::ComputeVSWii(const double* v, int vs, const double* w, int t) const {
    const int n = nRows > 0 ? nRows : 0;
    return SymForm(
        data.data(), n, [v, vs](int j) { return v[static_cast<Index>(j) * vs]; },
        [w, t](int i) { return w[WalkPos(0, t, i)]; });
}

double AkSymMatrix::ComputeRVD(int i, const double* r, int stride) const {
    if (i < 0 || i >= nRows)
        return 0.0;
    return RowDot(data.data(), nRows, i, [r, stride](int k) { return r[static_cast<Index>(k) * stride]; });
}

double AkSymMatrix::ComputeRVD(int i, const std::vector<double>& r, int stride) const {
    // Asks for nRows full strides, slightly more than is read: with 3 rows and stride 2 it wants 6
    // elements, although the last one used is at position 4.
    if (static_cast<int64_t>(r.size()) < static_cast<int64_t>(nRows) * stride)
        return 0.0;
    return ComputeRVD(i, r.data(), stride);
}

// Sparse variant: Pos accepts the indices in any order, and repeated indices simply add up. The
// entries of idx are not checked, so the caller must keep them within 0 .. nRows - 1.
double AkSymMatrix::ComputeRVD(int i, const int* idx, const double* val, int cnt) const {
    if (i < 0 || i >= nRows || cnt <= 0)
        return 0.0;
    const double* p = data.data();
    double s = 0.0;
    for (int t = 0; t < cnt; ++t)
        s += val[t] * p[Pos(i, idx[t])];
    return s;
}

// Gives element (i, j) of the product of this matrix and the packed one. Column j of the second
// factor is fetched through Pos, because only its part from the diagonal down is stored under j.
double AkSymMatrix::ComputeRowDotProductS(int i, const std::vector<double>& packed, int j) const {
    const int n = nRows;
    if (i < 0 || i >= n || j < 0 || j >= n || packed.size() != PackedSize(n))
        return 0.0;
    const double* g = packed.data();
    return RowDot(data.data(), n, i, [g, j](int k) { return g[Pos(k, j)]; });
}

double AkSymMatrix::ComputeRowDotProductS(int i, const IAkSymMatrix& m, int j) const {
    if (m.GetType() != 0)
        return AkMV::Missing();
    return ComputeRowDotProductS(i, static_cast<const AkSymMatrix&>(m).data, j);
}

// Because the matrix is symmetric this is also element (i, j) of its square; i == j gives the sum
// of squares of row i.
double AkSymMatrix::ComputeDotProduct2Rows(int i, int j) const {
    const int n = nRows;
    if (i < 0 || i >= n || j < 0 || j >= n)
        return 0.0;
    const double* p = data.data();
    return RowDot(p, n, i, [p, j](int k) { return p[Pos(j, k)]; });
}

// ---------------------------------------------------------------------------------------
// Traces

double AkSymMatrix::Trace() const {
    double t = 0.0;
    const double* p = data.data();
    Index pos = 0;
    for (int i = 0; i < nRows; ++i) {
        t += p[pos];
        // Diagonal elements lie at 0, 2, 5, 9, ...; the distance from (i, i) to (i + 1, i + 1) is
        // i + 2.
        pos += i + 2;
    }
    return t;
}

// For symmetric factors the trace of the product is the sum of all elementwise products, so the
// product itself is not formed. Both matrices share one packed position, which requires equal
// order.
double AkSymMatrix::TraceOfProduct(const IAkSymMatrix& m) const {
    if (m.GetType() != 0)
        return AkMV::Missing();
    const int n = nRows;
    if (n < 1 || m.GetNRows() != n)
        return 0.0;
    const double* p = data.data();
    const double* q = static_cast<const AkSymMatrix&>(m).data.data();
    double t = 0.0;
    std::size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        double off = 0.0;
        for (int j = 0; j < i; ++j, ++pos)
            off += p[pos] * q[pos];
        // After the inner loop pos stands on the diagonal element, which counts once while the
        // elements before it count twice. The increment that follows moves to the start of the
        // next row.
        t += 2.0 * off + p[pos] * q[pos];
        ++pos;
    }
    return t;
}

// Sums (S A)(j, i) * B(i, j) over all i and j. Row j of S is expanded once per outer pass into a
// reused buffer, and each element of S A is used at once, so no intermediate matrix is stored. The
// work is n * n row products.
double AkSymMatrix::TraceOfProductOfThree(const IAkSymMatrix& a, const IAkSymMatrix& b) const {
    if (a.GetType() != 0 || b.GetType() != 0)
        return AkMV::Missing();
    const int n = nRows;
    if (a.GetNRows() != n || b.GetNRows() != n || n < 1)
        return 0.0;
    const double* pa = static_cast<const AkSymMatrix&>(a).data.data();
    const double* pb = static_cast<const AkSymMatrix&>(b).data.data();
    std::vector<double> sj;
    double t = 0.0;
    for (int j = 0; j < n; ++j) {
        GetRow(j, sj);
        const double* x = sj.data();
        for (int i = 0; i < n; ++i) {
            // (S A)(j, i): row j of S against row i of A.
            const double sa = RowDot(pa, n, i, [x](int k) { return x[k]; });
            t += sa * pb[Pos(i, j)];
        }
    }
    return t;
}

// Trace of this matrix times the diagonal block of the same order that starts at (s, s) in the
// packed matrix p. Unlike the other traces it reports failure through the return value, so a trace
// of 0 can be told from bad arguments.
bool AkSymMatrix::TraceOfProductSubSym(const std::vector<double>& p, int s, double& out) const {
    const int m = nRows > 0 ? nRows : 0;
    if (s < 0 || p.size() < PackedSize(s + m)) {
        out = 0.0;
        return false;
    }
    const double* q = data.data();
    double t = 0.0;
    for (int i = 0; i < m; ++i) {
        const double* mi = q + PackedIndex(i, 0);
        // Starting the row pointer at column s aligns both rows: pi[k] is element (s + i, s + k),
        // and pi[i] is the diagonal one.
        const double* pi = p.data() + PackedIndex(s + i, s);
        double off = 0.0;
        for (int k = 0; k < i; ++k)
            off += mi[k] * pi[k];
        t += 2.0 * off + mi[i] * pi[i];
    }
    out = t;
    return true;
}

// ---------------------------------------------------------------------------------------
// Dot-product helpers

bool AkSymMatrix::ComputeDotColVecIIncrPart(int i, const std::vector<double>& v, int s, int t, double& out) const {
    out = 0.0;
    const int n = nRows;
    // Since t > 0 the positions grow with k, so testing the last one covers the whole walk. The
    // earlier test 0 <= i < n guarantees that n - 1 is not negative here.
    if (i < 0 || i >= n || s < 0 || t <= 0 || WalkPos(s, t, n - 1) >= static_cast<int64_t>(v.size()))
        return false;
    const double* x = v.data();
    out = RowDot(data.data(), n, i, [x, s, t](int k) { return x[WalkPos(s, t, k)]; });
    return true;
}

// Uses only the column from the diagonal down, but the walk is still counted from row 0, so the
// first position read is WalkPos(s, t, i), not s.
bool AkSymMatrix::ComputeDotLColVecIIncrPart(int i, const std::vector<double>& v, int s, int t, double& out) const {
    out = 0.0;
    const int n = nRows;
    if (i < 0 || i >= n || s < 0 || t <= 0 || WalkPos(s, t, n - 1) >= static_cast<int64_t>(v.size()))
        return false;
    const double* x = v.data();
    out = LColDot(data.data(), n, i, [x, s, t](int k) { return x[WalkPos(s, t, k)]; });
    return true;
}

// Here the walk starts at the diagonal, so v[s] meets L(i, i) and a shorter vector suffices. For n
// = 4, i = 2, s = 0, t = 3 it reads positions 0 and 3, where ComputeDotLColVecIIncrPart would read
// 7 and 12.
bool AkSymMatrix::ComputeDotLColVecIIncrDiag(int i, const std::vector<double>& v, int s, int t, double& out) const {
    out = 0.0;
    const int n = nRows;
    if (i < 0 || i >= n || s < 0 || t <= 0 || WalkPos(s, t, n - 1 - i) >= static_cast<int64_t>(v.size()))
        return false;
    const double* x = v.data();
    out = LColDot(data.data(), n, i, [x, s, t, i](int k) { return x[WalkPos(s, t, k - i)]; });
    return true;
}

// Row k of the column meets v[s + k], so the first i elements after s are skipped, yet the length
// test still requires s + n elements.
bool AkSymMatrix::ComputeDotLColVecPart(int i, const std::vector<double>& v, int s, double& out) const {
    out = 0.0;
    const int n = nRows;
    if (i < 0 || i >= n || s < 0 || static_cast<int64_t>(v.size()) < static_cast<int64_t>(s) + n)
        return false;
    const double* x = v.data() + s;
    out = LColDot(data.data(), n, i, [x](int k) { return x[k]; });
    return true;
}

bool AkSymMatrix::ComputeDotLRowVecPart(int i, const std::vector<double>& v, int s, double& out) const {
    out = 0.0;
    if (i < 0 || i >= nRows || s < 0 || static_cast<int64_t>(v.size()) < static_cast<int64_t>(s) + i + 1)
        return false;
    const double* ri = data.data() + PackedIndex(i, 0);
    const double* x = v.data() + s;
    double t = 0.0;
    for (int k = 0; k <= i; ++k)
        t += ri[k] * x[k];
    out = t;
    return true;
}

// Together with DotProdRowBeforeDiagFrontVec and the term S(i, i) * v[i] this makes up the full
// product of row i with v. Both take the full-length vector and index it by absolute position.
bool AkSymMatrix::DotProdColBelowDiagBackVec(int i, const std::vector<double>& v, double& out) const {
    out = 0.0;
    const int n = nRows;
    if (i < 0 || i >= n || v.size() != U(n))
        return false;
    const double* x = v.data();
    const double* p = data.data();
    double t = 0.0;
    // For the last row this position lies behind the storage, but the loop then runs zero times
    // and nothing is read.
    Index pos = static_cast<Index>(PackedIndex(i + 1, i));
    for (int k = i + 1; k < n; ++k) {
        t += p[pos] * x[k];
        pos += k + 1;
    }
    out = t;
    return true;
}

bool AkSymMatrix::DotProdRowBeforeDiagFrontVec(int i, const std::vector<double>& v, double& out) const {
    out = 0.0;
    const int n = nRows;
    if (i < 0 || i >= n || v.size() != U(n))
        return false;
    const double* ri = data.data() + PackedIndex(i, 0);
    double t = 0.0;
    for (int k = 0; k < i; ++k)
        t += ri[k] * v[U(k)];
    out = t;
    return true;
}

// Lets v be a packed matrix whose row is read in place: the z unit steps cover the part up to the
// diagonal, the growing steps the part below it. As in the undelayed variants, positions increase
// with k, so the test of position n - 1 covers all reads.
bool AkSymMatrix::DotRowVecDelayedIIncrPart(int i, const std::vector<double>& v, int s, int z, int t,
                                            double& out) const {
    out = 0.0;
    const int n = nRows;
    if (i < 0 || i >= n || s < 0 || z < 0 || t <= 0 || DelayedPos(s, z, t, n - 1) >= static_cast<int64_t>(v.size()))
        return false;
    const double* x = v.data();
    out = RowDot(data.data(), n, i, [x, s, z, t](int k) { return x[DelayedPos(s, z, t, k)]; });
    return true;
}

bool AkSymMatrix::DotLColVecDelayedIIncrPart(int i, const std::vector<double>& v, int s, int z, int t,
                                             double& out) const {
    out = 0.0;
    const int n = nRows;
    if (i < 0 || i >= n || s < 0 || z < 0 || t <= 0 || DelayedPos(s, z, t, n - 1) >= static_cast<int64_t>(v.size()))
        return false;
    const double* x = v.data();
    out = LColDot(data.data(), n, i, [x, s, z, t](int k) { return x[DelayedPos(s, z, t, k)]; });
    return true;
}

// Product of column f of the lower triangle with row d of m, where column e of m is paired with
// row 0 of this matrix. Pos lets the row of m cross its diagonal, so d may lie before, inside or
// after the range read.
bool AkSymMatrix::DotLColRowPart(int f, const AkSymMatrix& m, int d, int e, double& out) const {
    out = 0.0;
    const int n = nRows, mn = m.nRows;
    if (f < 0 || f >= n || d < 0 || d >= mn || e < 0 || e >= mn || static_cast<int64_t>(e) + n > mn)
        return false;
    const double* q = m.data.data();
    out = LColDot(data.data(), n, f, [q, d, e](int k) { return q[Pos(d, e + k)]; });
    return true;
}

// The roles are reversed here: the lower triangular column d comes from the packed argument p, and
// this matrix supplies row f from column g on. Exactly e elements are paired, starting with the
// diagonal element of p. With e = 0 and valid arguments the result is 0 and the call succeeds.
bool AkSymMatrix::DotProductLColRowPart(int d, const std::vector<double>& p, int e, int f, int g, double& out) const {
    out = 0.0;
    const int n = nRows;
    if (d < 0 || e < 0 || static_cast<int64_t>(d) + e > n || p.size() < PackedSize(d + e) || f < 0 || f >= n ||
        g < 0 || static_cast<int64_t>(g) + e > n)
        return false;
    const double* q = p.data();
    const double* s = data.data();
    double t = 0.0;
    Index pos = static_cast<Index>(PackedIndex(d, d));
    for (int k = 0; k < e; ++k) {
        t += q[pos] * s[Pos(f, g + k)];
        // The current element is in row d + k, so the next one in the column is d + k + 1
        // positions on.
        pos += d + k + 1;
    }
    out = t;
    return true;
}

// Treats p as one m x m lower triangular block repeated copies times along the diagonal and
// returns element (j, i) of its transpose times this matrix. The order must be divisible by
// copies.
bool AkSymMatrix::DotProductLBlockColRow(int j, const std::vector<double>& p, int copies, int i, double& out) const {
    out = 0.0;
    const int n = nRows;
    if (copies <= 0 || n % copies != 0 || i < 0 || i >= n || j < 0 || j >= n)
        return false;
    const int m = n / copies;
    if (p.size() < PackedSize(m))
        return false;
    // Column j is column d of its own block and is non-zero only from row j to the end of that
    // block, hence m - d elements. With n = 6, copies = 2, j = 4: m = 3, d = 1, and two elements
    // are paired with columns 4 and 5 of row i.
    const int d = j % m;
    return DotProductLColRowPart(d, p, m - d, i, j, out);
}

} // namespace ReVero_820
