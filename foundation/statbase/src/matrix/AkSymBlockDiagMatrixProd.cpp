// Products and traces of the block-diagonal symmetric matrix B. A row of B is non-zero only
// inside its block, so every result element is formed from that block alone: a diagonal
// block costs one multiplication, a dense block walks its own packed storage.

#include "statbase/matrix/AkSymBlockDiagMatrix.h"

#include "matrix/AkSymMatrixPackedKernels.h"
#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSparseRectMatrix.h"
#include "statbase/matrix/IAkRectMatrix.h"

#include <algorithm>
#include <cstdint>

namespace ReVero_820 {

using AkCommon_820::AkMV;
using packed::Index;
using packed::U;

namespace {

// Values of GetMatrixType that allow a downcast to the dense or the sparse rectangular class;
// other values take the virtual route.
constexpr int kDense = 0;
constexpr int kSparse = 1;

// Callers pass i and j in either order, so this must not be replaced by PackedIndex, which the
// code uses for the lower triangle only.
inline double PElem(const double* p, int i, int j) {
    return p[packed::Pos(i, j)];
}

// M(i, j) of a symmetric matrix of any kind without a virtual call for the known kinds.
double ElemAny(const IAkSymMatrix& m, int i, int j) {
    // The type number decides the downcast: 0 is the packed matrix, 1 the diagonal one, 2 the
    // block-diagonal one.
    switch (m.GetType()) {
    case 0:
        return PElem(static_cast<const AkSymMatrix&>(m).AsVectorConst().data(), i, j);
    case 1:
        return i == j ? static_cast<const AkDiagMatrix&>(m).AsVectorConst()[U(i)] : 0.0;
    case 2:
        // The qualified name binds the call at compile time, which is what avoids the virtual
        // dispatch.
        return static_cast<const AkSymBlockDiagMatrix&>(m).AkSymBlockDiagMatrix::GetElem(i, j);
    default:
        return m.GetElem(i, j);
    }
}

// R(k, c) of a rectangular matrix of either kind.
struct RectRows {
    // Held by reference, as are the pointers below, so the matrix must outlive this reader and
    // must not be resized while it is in use.
    const IAkRectMatrix& fR;
    const double* fpDense = nullptr;
    const AkSparseRectMatrix* fpSparse = nullptr;
    int fCols = 0;

    // At most one of the two pointers is set. With both null, ForRow falls back to reading each
    // element through GetElem.
    explicit RectRows(const IAkRectMatrix& m) : fR(m), fCols(m.GetNCols()) {
        if (m.GetMatrixType() == kDense)
            fpDense = static_cast<const AkRectMatrix&>(m).AsVectorConst().data();
        else if (m.GetMatrixType() == kSparse)
            fpSparse = &static_cast<const AkSparseRectMatrix&>(m);
    }
    // f(column, value) for the (possibly) non-zero elements of row k.
    template <class F>
    void ForRow(int k, F f) const {
        // Dense rows report their zeros too, so a caller that wants to skip them has to test the
        // value itself. Row k is not checked here.
        if (fpDense != nullptr) {
            const double* rk = fpDense + static_cast<Index>(k) * fCols;
            for (int c = 0; c < fCols; ++c)
                f(c, rk[c]);
        } else if (fpSparse != nullptr) {
            const int* idx = nullptr;
            const double* val = nullptr;
            if (!fpSparse->GetRow(k, idx, val))
                return;
            const int m = fpSparse->GetNNZRowElements();
            for (int t = 0; t < m; ++t) {
                // Stored columns outside the matrix are skipped, which lets the callbacks use the
                // column as an index without a test of their own.
                if (idx[t] >= 0 && idx[t] < fCols)
                    f(idx[t], val[t]);
            }
        } else {
            for (int c = 0; c < fCols; ++c)
                f(c, fR.GetElem(k, c));
        }
    }
};

// Answers a vector that is safe to read while out is being written: in itself, or a copy when both
// are the same object. It has to be called before out is resized or cleared, and copy must live as
// long as the answer is used.
const std::vector<double>& Distinct(const std::vector<double>& in, const std::vector<double>& out,
                                    std::vector<double>& copy) {
    if (&in != &out)
        return in;
    copy = in;
    return copy;
}

// The packed storage of the diagonal matrix of the given values.
void PackedDiagonal(const double* d, int size, std::vector<double>& out) {
    // For size 3 the values land at positions 0, 2 and 5 of six elements. ComputeGSG needs this
    // form because ComputeGMG takes bare packed storage.
    out.assign(AkSymMatrix::PackedSize(size), 0.0);
    for (int r = 0; r < size; ++r)
        out[AkSymMatrix::PackedIndex(r, r)] = d[r];
}

// The plain matrix of the given diagonal values.
AkSymMatrix PlainDiagonal(const double* d, int size) {
    // The same content as a matrix object, for ComputeLSLTrans, which takes a matrix and not a
    // vector.
    AkSymMatrix m(size, true);
    for (int r = 0; r < size; ++r)
        m.SetElem(r, r, d[r]);
    return m;
}

} // namespace

// Answers B(i, k) for row numbers of the whole matrix. Both i and k must lie in block b and s must
// be its start; nothing is tested, and an index from another block would read a wrong element or
// outside the storage.
double AkSymBlockDiagMatrix::InBlock(int b, int s, int i, int k) const {
    if (IsDiagBlock(b))
        return i == k ? DiagOf(b)[U(i - s)] : 0.0;
    return PElem(DenseOf(b).AsVectorConst().data(), i - s, k - s);
}

// Compares the sizes of the diagonal blocks and of the dense blocks list by list. The congruences
// rely on it before they use this matrix's kindIndex to index the lists of the other matrix.
bool AkSymBlockDiagMatrix::SameBlockLists(const AkSymBlockDiagMatrix& m) const {
    if (m.nRows != nRows || m.nBlocks != nBlocks || m.diagBlocks.size() != diagBlocks.size() ||
        m.denseBlocks.size() != denseBlocks.size())
        return false;
    for (std::size_t k = 0; k < diagBlocks.size(); ++k) {
        if (m.diagBlocks[k].size() != diagBlocks[k].size())
            return false;
    }
    for (std::size_t k = 0; k < denseBlocks.size(); ++k) {
        if (m.denseBlocks[k].GetNRows() != denseBlocks[k].GetNRows())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Row products

double AkSymBlockDiagMatrix::ComputeDotProduct2Rows(int i, int j) const {
    // Since B is symmetric, the product of rows i and j is element (i, j) of B B. Rows of
    // different blocks share no non-zero column, which gives 0 without any arithmetic.
    if (i < 0 || i >= nRows || j < 0 || j >= nRows)
        return AkMV::Missing();
    const int b = rowBlocks[U(i)];
    if (rowBlocks[U(j)] != b)
        return 0.0;
    const int s = StartOf(b);
    if (IsDiagBlock(b)) {
        if (i != j)
            return 0.0;
        const double v = DiagOf(b)[U(i - s)];
        return v * v;
    }
    return DenseOf(b).ComputeDotProduct2Rows(i - s, j - s);
}

// Element (i, j) of B P, where p is the packed storage of a symmetric P of the same order. The
// length must match exactly, and a mismatch answers missing.
double AkSymBlockDiagMatrix::ComputeRowDotProductS(int i, const std::vector<double>& p, int j) const {
    const int n = nRows;
    if (i < 0 || i >= n || j < 0 || j >= n || p.size() != AkSymMatrix::PackedSize(n))
        return AkMV::Missing();
    const int b = rowBlocks[U(i)];
    const int s = StartOf(b), size = SizeOf(b);
    const double* pp = p.data();
    if (IsDiagBlock(b)) {
        const double pij = PElem(pp, i, j);
        // An exact 0 in P answers 0 without a multiplication, so an infinite or NaN diagonal
        // element does not turn it into NaN.
        return pij == 0.0 ? 0.0 : DiagOf(b)[U(i - s)] * pij;
    }
    const double* q = DenseOf(b).AsVectorConst().data();
    double sum = 0.0;
    // k runs over the block alone, so P is read at rows s + k; the other rows of column j would
    // meet zeros of B.
    for (int k = 0; k < size; ++k)
        sum += PElem(q, i - s, k) * PElem(pp, s + k, j);
    return sum;
}

double AkSymBlockDiagMatrix::ComputeRowDotProductS(int i, const IAkSymMatrix& m, int j) const {
    const int n = nRows;
    if (i < 0 || i >= n || j < 0 || j >= n || m.GetNRows() != n)
        return AkMV::Missing();
    const int b = rowBlocks[U(i)];
    const int s = StartOf(b), size = SizeOf(b);
    const bool iDiag = IsDiagBlock(b);
    // The sum over k of B(i, k) M(k, j) shrinks according to the kind of M, so each case visits
    // only the k for which both factors can be non-zero.
    switch (m.GetType()) {
    case 0:
        return ComputeRowDotProductS(i, static_cast<const AkSymMatrix&>(m).AsVectorConst(), j);
    case 1: {
        // A diagonal M leaves only k = j, so the answer is B(i, j) times M(j, j), and it is 0
        // unless j lies in the block of i.
        const double mj = static_cast<const AkDiagMatrix&>(m).AsVectorConst()[U(j)];
        if (iDiag)
            return i == j ? DiagOf(b)[U(i - s)] * mj : 0.0;
        return j >= s && j < s + size ? InBlock(b, s, j, i) * mj : 0.0;
    }
    case 2: {
        const AkSymBlockDiagMatrix& o = static_cast<const AkSymBlockDiagMatrix&>(m);
        // The two matrices may be cut into blocks differently, so j is looked up in the other
        // matrix's own block table.
        const int bj = o.rowBlocks[U(j)];
        const int v = o.StartOf(bj), end = v + o.SizeOf(bj);
        const bool jDiag = o.IsDiagBlock(bj);
        if (iDiag && jDiag)
            return i == j ? DiagOf(b)[U(i - s)] * o.DiagOf(bj)[U(j - v)] : 0.0;
        // With i in a diagonal block only k = i remains, and M(i, j) can be non-zero only if i
        // falls inside the block of j. The next case is its mirror image.
        if (iDiag)
            return i >= v && i < end ? DiagOf(b)[U(i - s)] * o.InBlock(bj, v, j, i) : 0.0;
        if (jDiag)
            return j >= s && j < s + size ? InBlock(b, s, j, i) * o.DiagOf(bj)[U(j - v)] : 0.0;
        // Both dense: the rows the two blocks share.
        const int lo = std::max(s, v), hi = std::min(s + size, end);
        double sum = 0.0;
        for (int k = lo; k < hi; ++k)
            sum += InBlock(b, s, i, k) * o.InBlock(bj, v, j, k);
        return sum;
    }
    default: {
        // A kind not known here is read through the virtual GetElem, still only for the rows of
        // the block.
        if (iDiag)
            return DiagOf(b)[U(i - s)] * m.GetElem(i, j);
        double sum = 0.0;
        for (int k = s; k < s + size; ++k)
            sum += InBlock(b, s, i, k) * m.GetElem(j, k);
        return sum;
    }
    }
}

// Row i of B times a vector whose element k lies at v[k * stride]. The caller must guarantee that
// v reaches the last row of the block, as only i is tested.
double AkSymBlockDiagMatrix::ComputeRVD(int i, const double* v, int stride) const {
    if (i < 0 || i >= nRows)
        return AkMV::Missing();
    const int b = rowBlocks[U(i)];
    const int s = StartOf(b);
    if (IsDiagBlock(b))
        return DiagOf(b)[U(i - s)] * v[static_cast<Index>(i) * stride];
    // The block counts from its own row 0, so v is moved to the element of row s: with s = 3 and
    // stride 2 that is v + 6.
    return DenseOf(b).ComputeRVD(i - s, v + static_cast<Index>(stride) * s, stride);
}

double AkSymBlockDiagMatrix::ComputeRVD(int i, const std::vector<double>& v, int stride) const {
    // A stride below 1 would read before the vector or the same element for every row.
    if (nRows > 0 && stride < 1)
        return AkMV::Missing();
    // Asks for nRows * stride elements, slightly more than is read: 4 rows with stride 3 need 12,
    // although the last one read is number 9. The product is taken in 64 bits so that it cannot
    // overflow.
    if (static_cast<int64_t>(v.size()) < static_cast<int64_t>(nRows) * stride)
        return AkMV::Missing();
    return ComputeRVD(i, v.data(), stride);
}

double AkSymBlockDiagMatrix::ComputeRVDParts(int i, const double* v, int len) const {
    // Treats v as if it were 0 from element len onward, and never reads that far. len may be
    // shorter than the matrix and may end inside a block.
    if (i < 0 || i >= nRows)
        return AkMV::Missing();
    const int b = rowBlocks[U(i)];
    const int s = StartOf(b), size = SizeOf(b);
    if (IsDiagBlock(b))
        return i < len ? DiagOf(b)[U(i - s)] * v[i] : 0.0;
    // For a block of rows 3 to 6 and len = 5, top is 5 and two columns take part. If len ends at
    // or before the block start, nothing is left and the answer is 0.
    const int top = std::min(s + size, len);
    if (top <= s)
        return 0.0;
    const double* q = DenseOf(b).AsVectorConst().data();
    return packed::RowDotPart(q, i - s, top - s, [v, s](int k) { return v[s + k]; });
}

double AkSymBlockDiagMatrix::ComputeRVDParts(int i, const std::vector<double>& v, int len) const {
    // A len of 0 or less is accepted and leads to 0, whatever the size of v.
    if (i < 0 || i >= nRows || (len > 0 && v.size() < U(len)))
        return AkMV::Missing();
    return ComputeRVDParts(i, v.data(), len);
}

// ---------------------------------------------------------------------------------------
// Vector products

bool AkSymBlockDiagMatrix::ComputeSV(const std::vector<double>& v, std::vector<double>& out) const {
    const int n = nRows;
    if (n < 0 || v.size() != U(n))
        return false;
    std::vector<double> copy;
    // Needed because a row of a dense block reads elements of v that earlier rows would already
    // have overwritten if out were the same vector.
    const std::vector<double>& x = Distinct(v, out, copy);
    if (out.size() != U(n))
        out.resize(U(n));
    for (int b = 0; b < nBlocks; ++b) {
        const int s = StartOf(b), size = SizeOf(b);
        if (IsDiagBlock(b)) {
            const std::vector<double>& d = DiagOf(b);
            for (int r = 0; r < size; ++r)
                out[U(s + r)] = d[U(r)] * x[U(s + r)];
        } else {
            const double* q = DenseOf(b).AsVectorConst().data();
            const double* xs = x.data() + s;
            for (int r = 0; r < size; ++r)
                out[U(s + r)] = packed::RowDot(q, size, r, [xs](int k) { return xs[k]; });
        }
    }
    return true;
}

bool AkSymBlockDiagMatrix::ComputeSV(int m, const std::vector<double>& v, std::vector<double>& out) const {
    // Multiplies only the leading m x m part of B by the first m elements of v. Elements of out
    // beyond m, if it is longer, keep their values.
    if (m < 0 || m > nRows || v.size() < U(m))
        return false;
    std::vector<double> copy;
    const std::vector<double>& x = Distinct(v, out, copy);
    if (out.size() < U(m))
        out.resize(U(m));
    // Passing m as the length cuts off the columns beyond the leading part, even where m ends
    // inside a block.
    for (int i = 0; i < m; ++i)
        out[U(i)] = ComputeRVDParts(i, x.data(), m);
    return true;
}

// The quadratic form v' B v, summed as v_i times (B v)_i. No intermediate vector is needed.
double AkSymBlockDiagMatrix::ComputeVSV(const std::vector<double>& v) const {
    if (nRows < 0 || v.size() != U(nRows))
        return AkMV::Missing();
    double t = 0.0;
    for (int i = 0; i < nRows; ++i)
        t += v[U(i)] * ComputeRVD(i, v.data(), 1);
    return t;
}

double AkSymBlockDiagMatrix::ComputeVSV(const IAkRectMatrix& r, int row) const {
    if (nRows < 0 || r.GetNCols() != nRows)
        return AkMV::Missing();
    // A row that does not exist counts as a zero vector and answers 0, whereas a wrong number of
    // columns answers missing.
    if (row < 0 || row >= r.GetNRows())
        return 0.0;
    // r'B r block by block, the row read in place.
    double t = 0.0;
    const RectRows rows(r);
    if (rows.fpDense != nullptr) {
        const double* x = rows.fpDense + static_cast<Index>(row) * nRows;
        for (int i = 0; i < nRows; ++i)
            t += x[i] * ComputeRVD(i, x, 1);
        return t;
    }
    // Walks over all ordered pairs of elements in the row and keeps those whose columns share a
    // block. Each off-diagonal pair comes up as (a, c) and as (c, a), so no factor 2 is applied: 3
    // stored elements give 9 pairs.
    rows.ForRow(row, [&](int a, double va) {
        rows.ForRow(row, [&](int c, double vc) {
            const int b = rowBlocks[U(a)];
            if (rowBlocks[U(c)] == b)
                t += va * InBlock(b, StartOf(b), a, c) * vc;
        });
    });
    return t;
}

double AkSymBlockDiagMatrix::ComputeVSW(const std::vector<double>& v, const std::vector<double>& w) const {
    if (nRows < 0 || v.size() != U(nRows) || w.size() != U(nRows))
        return AkMV::Missing();
    double t = 0.0;
    for (int i = 0; i < nRows; ++i)
        t += v[U(i)] * ComputeRVD(i, w.data(), 1);
    return t;
}

// The strided form tests nothing: v and w must reach nRows elements at their strides. It suits
// columns of a matrix stored by rows, with the number of columns as the stride.
double AkSymBlockDiagMatrix::ComputeVSW(const double* v, int vs, const double* w, int ws) const {
    double t = 0.0;
    for (int j = 0; j < nRows; ++j)
        t += v[static_cast<Index>(j) * vs] * ComputeRVD(j, w, ws);
    return t;
}

double AkSymBlockDiagMatrix::ComputeVSW(const std::vector<double>& p, int m, int a, int b) const {
    // The row products read p as the packed storage of a matrix of this order.
    if (m < 0 || p.size() < AkSymMatrix::PackedSize(m) || a < 0 || a >= m || b < 0 || b >= m || nRows < m ||
        p.size() != AkSymMatrix::PackedSize(nRows))
        return AkMV::Missing();
    // Sums B(a, k) (B P)(b, k) over k in the block of a and below m. When m equals nRows this is
    // element (a, b) of B P B.
    double t = 0.0;
    const int blk = rowBlocks[U(a)];
    const int s = StartOf(blk), size = SizeOf(blk);
    const int top = std::min(m, s + size);
    for (int k = s; k < top; ++k) {
        // A zero in B saves the inner row product, which is the expensive part of the term.
        const double bak = InBlock(blk, s, a, k);
        if (bak != 0.0)
            t += bak * ComputeRowDotProductS(b, p, k);
    }
    return t;
}

double AkSymBlockDiagMatrix::ComputeVSWParts(const double* v, int p, const double* w, int q) const {
    // Lengths beyond the matrix are cut to nRows, so surplus elements of v and w are ignored. A q
    // of 0 or less gives 0 because each row product is then empty.
    const int pc = std::min(p, nRows), qc = std::min(q, nRows);
    if (pc <= 0)
        return 0.0;
    double t = 0.0;
    for (int i = 0; i < pc; ++i)
        t += v[i] * ComputeRVDParts(i, w, qc);
    return t;
}

double AkSymBlockDiagMatrix::ComputeVSWParts(const std::vector<double>& v, int p, const std::vector<double>& w,
                                             int q) const {
    // Only a vector shorter than its stated length is refused; a length of 0 or less goes through
    // and contributes nothing.
    if ((p > 0 && v.size() < U(p)) || (q > 0 && w.size() < U(q)))
        return AkMV::Missing();
    return ComputeVSWParts(v.data(), p, w.data(), q);
}

bool AkSymBlockDiagMatrix::ComputeLV(const std::vector<double>& v, std::vector<double>& out) const {
    // L is the lower triangle of what is stored, so this is meant for a matrix that holds a
    // factor. The elements above the diagonal are taken as 0 and not mirrored.
    const int n = nRows;
    if (n < 0 || v.size() != U(n))
        return false;
    std::vector<double> copy;
    // Row k needs all x_l with l <= k, and those are exactly the results written before it, so
    // working in place without the copy would use new values for old ones.
    const std::vector<double>& x = Distinct(v, out, copy);
    if (out.size() != U(n))
        out.resize(U(n));
    for (int b = 0; b < nBlocks; ++b) {
        const int s = StartOf(b), size = SizeOf(b);
        if (IsDiagBlock(b)) {
            for (int r = 0; r < size; ++r)
                out[U(s + r)] = DiagOf(b)[U(r)] * x[U(s + r)];
            continue;
        }
        const double* q = DenseOf(b).AsVectorConst().data();
        for (int k = 0; k < size; ++k) {
            // Packed rows are contiguous, so row k of L is k + 1 neighbouring elements starting
            // here.
            const double* lk = q + AkSymMatrix::PackedIndex(k, 0);
            double t = 0.0;
            for (int l = 0; l <= k; ++l)
                t += lk[l] * x[U(s + l)];
            out[U(s + k)] = t;
        }
    }
    return true;
}

bool AkSymBlockDiagMatrix::ComputeLTransV(const std::vector<double>& v, std::vector<double>& out) const {
    // The transposed product: element k collects column k of L from the diagonal down to the end
    // of the block, so it depends on x_k and the elements after it.
    const int n = nRows;
    if (n < 0 || v.size() != U(n))
        return false;
    std::vector<double> copy;
    const std::vector<double>& x = Distinct(v, out, copy);
    if (out.size() != U(n))
        out.resize(U(n));
    for (int b = 0; b < nBlocks; ++b) {
        const int s = StartOf(b), size = SizeOf(b);
        if (IsDiagBlock(b)) {
            for (int r = 0; r < size; ++r)
                out[U(s + r)] = DiagOf(b)[U(r)] * x[U(s + r)];
            continue;
        }
        const double* q = DenseOf(b).AsVectorConst().data();
        const double* xs = x.data() + s;
        for (int k = 0; k < size; ++k)
            out[U(s + k)] = packed::LColDot(q, size, k, [xs](int l) { return xs[l]; });
    }
    return true;
}

bool AkSymBlockDiagMatrix::ComputeLV(const std::vector<int>& idx, const std::vector<double>& val,
                                     std::vector<double>& out) const {
    const int n = nRows;
    // The vector is given sparsely, as pairs of row and value. Repeated rows add up, since results
    // are accumulated, and rows outside the matrix are skipped.
    if (n < 0 || idx.size() != val.size())
        return false;
    std::vector<double> copy;
    const std::vector<double>& x = Distinct(val, out, copy);
    // Clearing comes after Distinct, because out may be the same vector as val and would lose the
    // input otherwise.
    out.assign(U(n), 0.0);
    // Entry (k, value) reaches the rows r >= k of k's block: out[r] += L(r, k) value.
    for (std::size_t t = 0; t < idx.size(); ++t) {
        const int k = idx[t];
        if (k < 0 || k >= n)
            continue;
        const int b = rowBlocks[U(k)];
        const int s = StartOf(b), size = SizeOf(b);
        if (IsDiagBlock(b)) {
            out[U(k)] += DiagOf(b)[U(k - s)] * x[t];
            continue;
        }
        const double* q = DenseOf(b).AsVectorConst().data();
        // For k = 4 in a block of rows 3 to 6 the entry reaches rows 4, 5 and 6, reading down
        // column k of L.
        for (int r = k; r < s + size; ++r)
            out[U(r)] += q[AkSymMatrix::PackedIndex(r - s, k - s)] * x[t];
    }
    return true;
}

bool AkSymBlockDiagMatrix::ComputeLTransV(const std::vector<int>& idx, const std::vector<double>& val,
                                          std::vector<double>& out) const {
    const int n = nRows;
    // The same input rules as for the sparse L v: equal lengths, repeated rows add up, rows out of
    // range are ignored.
    if (n < 0 || idx.size() != val.size())
        return false;
    std::vector<double> copy;
    const std::vector<double>& x = Distinct(val, out, copy);
    out.assign(U(n), 0.0);
    // Entry (k, value) reaches the rows r <= k of k's block: out[r] += L(k, r) value.
    for (std::size_t t = 0; t < idx.size(); ++t) {
        const int k = idx[t];
        if (k < 0 || k >= n)
            continue;
        const int b = rowBlocks[U(k)];
        const int s = StartOf(b);
        if (IsDiagBlock(b)) {
            out[U(k)] += DiagOf(b)[U(k - s)] * x[t];
            continue;
        }
        const double* lk = DenseOf(b).AsVectorConst().data() + AkSymMatrix::PackedIndex(k - s, 0);
        // For k = 4 in a block of rows 3 to 6 the entry reaches rows 3 and 4, and the values come
        // from one contiguous packed row.
        for (int r = s; r <= k; ++r)
            out[U(r)] += lk[r - s] * x[t];
    }
    return true;
}

bool AkSymBlockDiagMatrix::ComputeRTransSV(const IAkRectMatrix& r, const std::vector<double>& v,
                                           std::vector<double>& out) const {
    const int n = nRows;
    if (n < 0 || r.GetNRows() != n || v.size() != U(n))
        return false;
    const int p = r.GetNCols();
    std::vector<double> copy;
    // out usually has another length than v and is cleared next, so v must be secured first if
    // both are one vector.
    const std::vector<double>& x = Distinct(v, out, copy);
    out.assign(U(p > 0 ? p : 0), 0.0);
    // out = R' (B v): each (B v)_l formed once and spread over row l of R.
    const RectRows rows(r);
    for (int l = 0; l < n; ++l) {
        // Forming the product of row l with v once makes the rest a single pass over row l of R,
        // sparse or dense.
        const double u = ComputeRVD(l, x.data(), 1);
        rows.ForRow(l, [&](int c, double rv) { out[U(c)] += rv * u; });
    }
    return true;
}

bool AkSymBlockDiagMatrix::IncrVecByRow(int i, std::vector<double>& v, int start, int m, double a,
                                        bool check) const {
    if (check) {
        if (i < 0 || i >= nRows || m < 1 || m > nRows || start < 0 ||
            static_cast<int64_t>(start) + m > static_cast<int64_t>(v.size()))
            return false;
    }
    const int b = rowBlocks[U(i)];
    const int s = StartOf(b), size = SizeOf(b);
    if (IsDiagBlock(b)) {
        v[U(start + i - s)] += a * DiagOf(b)[U(i - s)];
        return true;
    }
    const int k = std::min(m, size - (i - s));
    return DenseOf(b).IncrVecByRow(i - s, v, start + s, k, a, check);
}

// ---------------------------------------------------------------------------------------
// Products with rectangular matrices

bool AkSymBlockDiagMatrix::ComputeRS(const IAkRectMatrix& r, IAkRectMatrix& out) const {
    const int n = nRows;
    // The target must be dense: it is filled through a raw pointer, and the downcast below depends
    // on this test.
    if (n < 0 || r.GetNCols() != n || out.GetMatrixType() != kDense)
        return false;
    const int p = r.GetNRows();
    AkRectMatrix tmp;
    // If the target is R itself, the result is built in tmp, since clearing or resizing it would
    // destroy the input that is still to be read.
    AkRectMatrix& o = &out == &r ? tmp : static_cast<AkRectMatrix&>(out);
    if ((o.GetNRows() != p || o.GetNCols() != n) && !o.Resize(p, n))
        return false;
    // Checked again after the resize, so a shape that did not take effect cannot lead to writes
    // outside the storage.
    if (o.GetNRows() != p || o.GetNCols() != n)
        return false;
    // The loops only add to the target, so old values must be gone even if the shape already
    // fitted.
    o.Clear();
    // Taken after the resize, which may have moved the storage.
    double* op = o.AsVector().data();
    const RectRows rows(r);
    // (R B)(h, c) = sum over the stored R(h, k) of R(h, k) B(k, c), c in k's block.
    for (int h = 0; h < p; ++h) {
        double* oh = op + static_cast<Index>(h) * n;
        rows.ForRow(h, [&](int k, double rv) {
            if (rv == 0.0)
                return;
            const int b = rowBlocks[U(k)];
            const int s = StartOf(b), size = SizeOf(b);
            if (IsDiagBlock(b)) {
                oh[k] += rv * DiagOf(b)[U(k - s)];
                return;
            }
            // Row k of the block is scaled by R(h, k) and added to columns s to s + size - 1 of
            // result row h.
            packed::AddRow(DenseOf(b).AsVectorConst().data(), k - s, size, rv, oh + s);
        });
    }
    if (&out == &r)
        static_cast<AkRectMatrix&>(out) = tmp;
    return true;
}

bool AkSymBlockDiagMatrix::ComputeRTransS(const IAkRectMatrix& r, IAkRectMatrix& out) const {
    const int n = nRows;
    if (n < 0 || r.GetNRows() != n || out.GetMatrixType() != kDense)
        return false;
    // The result has one row for each column of R, so here the columns of R decide where a term
    // lands and its rows pick the row of B.
    const int p = r.GetNCols();
    AkRectMatrix tmp;
    AkRectMatrix& o = &out == &r ? tmp : static_cast<AkRectMatrix&>(out);
    if ((o.GetNRows() != p || o.GetNCols() != n) && !o.Resize(p, n))
        return false;
    if (o.GetNRows() != p || o.GetNCols() != n)
        return false;
    o.Clear();
    double* op = o.AsVector().data();
    const RectRows rows(r);
    // (R' B)(h, c) = sum over k of R(k, h) B(k, c): row k of R spread over k's block.
    for (int k = 0; k < n; ++k) {
        const int b = rowBlocks[U(k)];
        const int s = StartOf(b), size = SizeOf(b);
        // The block is looked up once per row of R, outside the callback, because all elements in
        // the row meet the same row of B.
        const bool diag = IsDiagBlock(b);
        const double* q = diag ? nullptr : DenseOf(b).AsVectorConst().data();
        rows.ForRow(k, [&](int h, double rv) {
            if (rv == 0.0)
                return;
            // Each stored R(k, h) goes to its own result row h, so the writes jump between rows
            // while R is read in order.
            double* oh = op + static_cast<Index>(h) * n;
            if (diag)
                oh[k] += rv * DiagOf(b)[U(k - s)];
            else
                packed::AddRow(q, k - s, size, rv, oh + s);
        });
    }
    if (&out == &r)
        static_cast<AkRectMatrix&>(out) = tmp;
    return true;
}

bool AkSymBlockDiagMatrix::ComputeRTransSR(const IAkRectMatrix& r, IAkSymMatrix& out) const {
    const int n = nRows;
    if (n < 0 || r.GetNRows() != n)
        return false;
    // The target is cleared before this matrix is read: a target that is this matrix reads
    // from a copy.
    if (static_cast<const void*>(&out) == static_cast<const void*>(this)) {
        // The copy is a different object from out, so this test fails in the inner call and the
        // recursion ends after one step.
        const AkSymBlockDiagMatrix copy(*this);
        return copy.ComputeRTransSR(r, out);
    }
    const int p = r.GetNCols();
    // The target is resized only when its order differs from the number of columns of R.
    if (out.GetNRows() != p) {
        if (!out.SetNRows(p, true) || out.GetNRows() != p)
            return false;
    }
    out.Clear();
    const RectRows rows(r);
    if (out.GetType() == 0) {
        // A plain target accumulates R(k, a) B(k, l) R(l, b) over the pairs of rows k, l of
        // one block.
        double* op = static_cast<AkSymMatrix&>(out).AsVector().data();
        // The loops visit both (k, l) and (l, k), as either can contribute a different product to
        // the same target element.
        for (int b = 0; b < nBlocks; ++b) {
            const int s = StartOf(b), size = SizeOf(b);
            for (int k = s; k < s + size; ++k) {
                for (int l = s; l < s + size; ++l) {
                    const double bkl = InBlock(b, s, k, l);
                    if (bkl == 0.0)
                        continue;
                    rows.ForRow(k, [&](int a, double va) {
                        const double x = va * bkl;
                        rows.ForRow(l, [&](int c, double vc) {
                            // Only the lower triangle is stored. The skipped pairs with a < c are
                            // the mirror images, which reach the stored element when k and l
                            // change places.
                            if (a >= c)
                                op[AkSymMatrix::PackedIndex(a, c)] += x * vc;
                        });
                    });
                }
            }
        }
        return true;
    }
    // Any other target: element by element through its setter.
    std::vector<double> ci, cj, bci;
    for (int i = 0; i < p; ++i) {
        r.GetCol(i, ci);
        // B times column i is formed once and then used for all columns j up to i.
        ComputeSV(ci, bci);
        for (int j = 0; j <= i; ++j) {
            r.GetCol(j, cj);
            double t = 0.0;
            for (int k = 0; k < n; ++k)
                t += cj[U(k)] * bci[U(k)];
            // Written as (j, i) with j <= i; the symmetric target needs only one of the two
            // positions.
            out.SetElem(j, i, t);
        }
    }
    return true;
}

bool AkSymBlockDiagMatrix::ComputeRSRTrans(const IAkRectMatrix&, IAkSymMatrix&) const {
    return false;
}

bool AkSymBlockDiagMatrix::ComputeMGN(const IAkSymMatrix&, const IAkSymMatrix&, IAkSymMatrix&) const {
    return false;
}

bool AkSymBlockDiagMatrix::ComputeSS(const IAkSymMatrix& s2, IAkRectMatrix& out) const {
    const int n = nRows;
    // The product of two symmetric matrices is in general not symmetric, which is why the target
    // is rectangular and all n x n elements are computed.
    if (out.GetMatrixType() != kDense || s2.GetNRows() != n || n < 0)
        return false;
    AkRectMatrix& o = static_cast<AkRectMatrix&>(out);
    if (n < 1)
        return o.Resize(0, 0);
    if ((o.GetNRows() != n || o.GetNCols() != n) && (!o.Resize(n, n) || o.GetNRows() != n || o.GetNCols() != n))
        return false;
    double* op = o.AsVector().data();
    // No clearing is needed, because every element is assigned and not accumulated.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            op[static_cast<Index>(i) * n + j] = ComputeRowDotProductS(i, s2, j);
    return true;
}

// ---------------------------------------------------------------------------------------
// Congruences

void AkSymBlockDiagMatrix::ComputeSTransS(IAkSymMatrix& out) const {
    const int n = nRows;
    if (n < 0)
        return;
    // B' B has the blocks of B, so a block-diagonal target gets each block squared on its own. The
    // blocks are added in their original order, which reproduces the layout.
    if (out.GetType() == 2) {
        AkSymBlockDiagMatrix result;
        for (int b = 0; b < nBlocks; ++b) {
            if (IsDiagBlock(b)) {
                std::vector<double> sq(DiagOf(b));
                for (double& x : sq)
                    x *= x;
                result.AddBlock(sq);
            } else {
                AkSymMatrix blk;
                DenseOf(b).ComputeSTransS(blk);
                result.AddBlock(blk);
            }
        }
        // Assigned only at the end, so out may be this matrix: its blocks are still intact while
        // they are being read.
        static_cast<AkSymBlockDiagMatrix&>(out) = result;
        return;
    }
    // The method has no return value: a target of another kind is simply left as it was.
    if (out.GetType() != 0)
        return;
    AkSymMatrix tmp;
    const bool alias = static_cast<const void*>(&out) == static_cast<const void*>(this);
    AkSymMatrix& o = alias ? tmp : static_cast<AkSymMatrix&>(out);
    if (o.GetNRows() != n && (!o.SetNRows(n, true) || o.GetNRows() != n))
        return;
    double* op = o.AsVector().data();
    // Elements between different blocks come back as 0 and are written too, so the target needs no
    // clearing.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            op[AkSymMatrix::PackedIndex(i, j)] = ComputeDotProduct2Rows(i, j);
    if (alias)
        static_cast<AkSymMatrix&>(out) = tmp;
}

bool AkSymBlockDiagMatrix::ComputeGMG(const std::vector<double>& g, AkSymMatrix& out) const {
    const int n = nRows;
    if (n < 0 || g.size() != AkSymMatrix::PackedSize(n))
        return false;
    AkSymMatrix tmp;
    // g may be the storage of the target itself, which is recognised by address. The result then
    // goes through tmp, because each element reads values of g that would otherwise be
    // overwritten.
    const bool alias = &g == &out.AsVectorConst();
    AkSymMatrix& o = alias ? tmp : out;
    if (o.GetNRows() != n && (!o.SetNRows(n, true) || o.GetNRows() != n))
        return false;
    double* op = o.AsVector().data();
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j) {
            // sum over k in j's block of (B G)(i, k) B(k, j).
            const int b = rowBlocks[U(j)];
            const int s = StartOf(b), size = SizeOf(b);
            double t = 0.0;
            // The other rows k are left out because B(k, j) is 0 outside j's block, so a small
            // block keeps the work per element small.
            for (int k = s; k < s + size; ++k) {
                const double bkj = InBlock(b, s, k, j);
                if (bkj != 0.0)
                    t += ComputeRowDotProductS(i, g, k) * bkj;
            }
            op[AkSymMatrix::PackedIndex(i, j)] = t;
        }
    }
    if (alias)
        out = tmp;
    return true;
}

bool AkSymBlockDiagMatrix::ComputeGSG(const IAkSymMatrix& sm, IAkSymMatrix& out) const {
    const int n = nRows;
    if (n < 0 || sm.GetNRows() != n)
        return false;
    // Two combinations of kinds are served: a plain S with a plain target, and a diagonal or
    // block-diagonal S with a block-diagonal target. In the second case the result keeps the
    // blocks of this matrix.
    const int ks = sm.GetType(), ko = out.GetType();
    if (ks == 0 && ko == 0) {
        AkSymMatrix tmp;
        // When S is also the target, the result is collected in tmp and copied over at the end.
        const bool alias = static_cast<const void*>(&out) == static_cast<const void*>(&sm);
        AkSymMatrix& o = alias ? tmp : static_cast<AkSymMatrix&>(out);
        if ((n < 1 || o.GetNRows() != n) && (!o.SetNRows(n, true) || o.GetNRows() != n))
            return false;
        double* op = o.AsVector().data();
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j <= i; ++j) {
                const int b = rowBlocks[U(j)];
                const int s = StartOf(b), size = SizeOf(b);
                double t = 0.0;
                for (int k = s; k < s + size; ++k) {
                    const double bkj = InBlock(b, s, k, j);
                    if (bkj != 0.0)
                        t += ComputeRowDotProductS(i, sm, k) * bkj;
                }
                op[AkSymMatrix::PackedIndex(i, j)] = t;
            }
        }
        if (alias)
            static_cast<AkSymMatrix&>(out) = tmp;
        return true;
    }
    if (ko != 2 || (ks != 1 && ks != 2))
        return false;
    if (ks == 2 && !SameBlockLists(static_cast<const AkSymBlockDiagMatrix&>(sm)))
        return false;
    // Starts as a copy of this matrix, both to get the layout and because the loop for diagonal
    // blocks reads its g values from here.
    AkSymBlockDiagMatrix result(*this);
    std::vector<double> pd;
    for (int b = 0; b < nBlocks; ++b) {
        const int s = StartOf(b), size = SizeOf(b);
        // The position of block b in the list of its own kind, which is why the same k fits both
        // result and S after SameBlockLists.
        const int k = kindIndex[U(b)];
        if (IsDiagBlock(b)) {
            std::vector<double>& d = result.diagBlocks[U(k)];
            for (int r = 0; r < size; ++r) {
                const double sr = ks == 1 ? static_cast<const AkDiagMatrix&>(sm).AsVectorConst()[U(s + r)]
                                          : static_cast<const AkSymBlockDiagMatrix&>(sm).diagBlocks[U(k)][U(r)];
                // Element g is replaced by s g g: with g = 3 and s = 2 the result is 18.
                d[U(r)] = sr * d[U(r)] * d[U(r)];
            }
        } else {
            AkSymMatrix& blk = result.denseBlocks[U(k)];
            bool ok;
            if (ks == 1) {
                // The slice of the diagonal S is expanded to packed form, as the dense block's
                // product accepts no diagonal argument.
                PackedDiagonal(static_cast<const AkDiagMatrix&>(sm).AsVectorConst().data() + s, size, pd);
                ok = DenseOf(b).ComputeGMG(pd, blk);
            } else {
                ok = DenseOf(b).ComputeGMG(
                    static_cast<const AkSymBlockDiagMatrix&>(sm).denseBlocks[U(k)].AsVectorConst(), blk);
            }
            // Leaving here does not disturb out, since only result has been changed so far.
            if (!ok)
                return false;
        }
    }
    static_cast<AkSymBlockDiagMatrix&>(out) = result;
    return true;
}

bool AkSymBlockDiagMatrix::ComputeGMGNG(const IAkSymMatrix& mm, const IAkSymMatrix& nm, IAkSymMatrix& out,
                                        std::vector<double>& work) const {
    // Both factors must match this matrix in structure. That makes the downcasts valid and lets
    // one index k address the same block in all four matrices.
    if (!IsSameStructure(mm) || !IsSameStructure(nm) || out.GetType() != 2)
        return false;
    const AkSymBlockDiagMatrix& m = static_cast<const AkSymBlockDiagMatrix&>(mm);
    const AkSymBlockDiagMatrix& nb = static_cast<const AkSymBlockDiagMatrix&>(nm);
    AkSymBlockDiagMatrix& o = static_cast<AkSymBlockDiagMatrix&>(out);
    // The target's storage is reused when it already has the right structure. The results are
    // written straight into it.
    if (!IsSameStructure(o) && !CopyStructure(o))
        return false;
    for (int b = 0; b < nBlocks; ++b) {
        const int size = SizeOf(b);
        const std::size_t k = U(kindIndex[U(b)]);
        if (IsDiagBlock(b)) {
            const std::vector<double>& g = diagBlocks[k];
            const std::vector<double>& mv = m.diagBlocks[k];
            const std::vector<double>& nv = nb.diagBlocks[k];
            std::vector<double>& ov = o.diagBlocks[k];
            for (int r = 0; r < size; ++r) {
                const double gr = g[U(r)];
                // For single elements this is 2 g m g n g: with g = 2, m = 3 and n = 1 it gives
                // 48. All operands of element r are read before it is written, so in a diagonal
                // block the target may be one of the inputs.
                ov[U(r)] = ((((2.0 * gr) * mv[U(r)]) * gr) * nv[U(r)]) * gr;
            }
        } else if (!denseBlocks[k].ComputeGMGNG(m.denseBlocks[k], nb.denseBlocks[k], o.denseBlocks[k], work)) {
            return false;
        }
    }
    return true;
}

bool AkSymBlockDiagMatrix::ComputeLSLTrans(const IAkSymMatrix& l, IAkSymMatrix& out) const {
    const int n = nRows;
    if (n < 0 || l.GetNRows() != n)
        return false;
    // This matrix is the S in the middle and l supplies the outer factor. As in ComputeGSG, a
    // plain l needs a plain target, and a diagonal or block-diagonal l a block-diagonal one.
    const int kl = l.GetType(), ko = out.GetType();
    if (kl == 0 && ko == 0) {
        const double* lp = static_cast<const AkSymMatrix&>(l).AsVectorConst().data();
        AkSymMatrix tmp;
        // L is read through lp until the last element is done, so a target that is L itself must
        // not be written directly.
        const bool alias = static_cast<const void*>(&out) == static_cast<const void*>(&l);
        AkSymMatrix& o = alias ? tmp : static_cast<AkSymMatrix&>(out);
        if (o.GetNRows() != n && (!o.SetNRows(n, true) || o.GetNRows() != n))
            return false;
        double* op = o.AsVector().data();
        for (int r = 0; r < n; ++r) {
            // l_r: row r of L up to its diagonal, read in place (columns beyond r are 0).
            const double* lr = lp + AkSymMatrix::PackedIndex(r, 0);
            for (int c = 0; c <= r; ++c) {
                const double* lc = lp + AkSymMatrix::PackedIndex(c, 0);
                double t = 0.0;
                // Adds L(c, k) times (B l_r)_k. k stops at c because L is 0 to the right of its
                // diagonal, and the length r + 1 does the same for row r.
                for (int k = 0; k <= c; ++k)
                    t += lc[k] * ComputeRVDParts(k, lr, r + 1);
                op[AkSymMatrix::PackedIndex(r, c)] = t;
            }
        }
        if (alias)
            static_cast<AkSymMatrix&>(out) = tmp;
        return true;
    }
    if (ko != 2 || (kl != 1 && kl != 2))
        return false;
    if (kl == 2 && !SameBlockLists(static_cast<const AkSymBlockDiagMatrix&>(l)))
        return false;
    AkSymBlockDiagMatrix result(*this);
    for (int b = 0; b < nBlocks; ++b) {
        const int s = StartOf(b), size = SizeOf(b);
        const std::size_t k = U(kindIndex[U(b)]);
        if (IsDiagBlock(b)) {
            std::vector<double>& d = result.diagBlocks[k];
            for (int r = 0; r < size; ++r) {
                const double lr = kl == 1 ? static_cast<const AkDiagMatrix&>(l).AsVectorConst()[U(s + r)]
                                          : static_cast<const AkSymBlockDiagMatrix&>(l).diagBlocks[k][U(r)];
                // An element 5 with l = 2 becomes 5 * 2 * 2 = 20.
                d[U(r)] = d[U(r)] * lr * lr;
            }
        } else {
            bool ok;
            if (kl == 1) {
                // The dense block multiplies by a matrix, so its part of the diagonal l is
                // expanded to a plain one.
                const AkSymMatrix ld =
                    PlainDiagonal(static_cast<const AkDiagMatrix&>(l).AsVectorConst().data() + s, size);
                ok = DenseOf(b).ComputeLSLTrans(ld, result.denseBlocks[k]);
            } else {
                ok = DenseOf(b).ComputeLSLTrans(static_cast<const AkSymBlockDiagMatrix&>(l).denseBlocks[k],
                                                result.denseBlocks[k]);
            }
            if (!ok)
                return false;
        }
    }
    // Reached only when all blocks succeeded, so a failure leaves out as it was. It also allows
    // out and l to be the same matrix.
    static_cast<AkSymBlockDiagMatrix&>(out) = result;
    return true;
}

bool AkSymBlockDiagMatrix::ComputeLTransSL(const IAkSymMatrix& l, IAkSymMatrix& out, int copies) const {
    const int n = nRows;
    const int m = l.GetNRows();
    // L~ consists of copies of l along the diagonal, so its order must be exactly copies * m: 3
    // copies of order 2 fit a matrix of order 6. m can be 0 only if n is 0, and then the loops
    // that divide by m do not run.
    if (n < 0 || copies <= 0 || m < 0 || static_cast<int64_t>(copies) * m != n)
        return false;
    const int kl = l.GetType(), ko = out.GetType();
    if ((kl == 0 || kl == 2) && ko == 0) {
        // Column r of L~ is column r mod m of L's lower triangle, shifted to its copy.
        auto lower = [&l, kl](int a, int b) {
            // Above the diagonal L is 0, but the storage would answer the mirrored element, so
            // this case has to be caught first.
            if (a < b)
                return 0.0;
            return kl == 0 ? PElem(static_cast<const AkSymMatrix&>(l).AsVectorConst().data(), a, b)
                           : static_cast<const AkSymBlockDiagMatrix&>(l).AkSymBlockDiagMatrix::GetElem(a, b);
        };
        AkSymMatrix tmp;
        const bool alias = static_cast<const void*>(&out) == static_cast<const void*>(&l);
        AkSymMatrix& o = alias ? tmp : static_cast<AkSymMatrix&>(out);
        if (!o.SetNRows(n, true) || o.GetNRows() != n)
            return false;
        std::vector<double> cr(U(n)), cc(U(n));
        double* op = o.AsVector().data();
        for (int r = 0; r < n; ++r) {
            // First row of the copy that holds r: for r = 5 and m = 2 it is 5 - 1 = 4.
            const int rs = r - r % m;
            std::fill(cr.begin(), cr.end(), 0.0);
            // Column r of L~ is non-zero only from row r to the end of its copy; the fill above
            // removed what the previous column left.
            for (int q = r; q < rs + m; ++q)
                cr[U(q)] = lower(q - rs, r - rs);
            for (int c = 0; c <= r; ++c) {
                const int cs = c - c % m;
                std::fill(cc.begin(), cc.end(), 0.0);
                for (int q = c; q < cs + m; ++q)
                    cc[U(q)] = lower(q - cs, c - cs);
                // Element (r, c) is column r of L~ times B times column c. The copies of l and the
                // blocks of B need not line up, because ComputeVSW works on full-length vectors.
                op[AkSymMatrix::PackedIndex(r, c)] = ComputeVSW(cr, cc);
            }
        }
        if (alias)
            static_cast<AkSymMatrix&>(out) = tmp;
        return true;
    }
    // What remains is a diagonal l with a block-diagonal target, where the layout of this matrix
    // is kept.
    if (kl != 1 || ko != 2)
        return false;
    const std::vector<double>& lv = static_cast<const AkDiagMatrix&>(l).AsVectorConst();
    AkSymBlockDiagMatrix result(*this);
    std::vector<double> vals;
    for (int b = 0; b < nBlocks; ++b) {
        const int s = StartOf(b), size = SizeOf(b);
        const std::size_t k = U(kindIndex[U(b)]);
        if (IsDiagBlock(b)) {
            std::vector<double>& d = result.diagBlocks[k];
            for (int r = 0; r < size; ++r) {
                // The values of l repeat every m rows: with m = 2, row 5 of the whole matrix uses
                // lv[1].
                const double x = lv[U((s + r) % m)];
                d[U(r)] = d[U(r)] * x * x;
            }
        } else {
            vals.resize(U(size));
            for (int r = 0; r < size; ++r)
                vals[U(r)] = lv[U((s + r) % m)];
            const AkSymMatrix ld = PlainDiagonal(vals.data(), size);
            // A diagonal factor equals its own transpose, so L S L' is the same as the L' S L
            // wanted here.
            if (!DenseOf(b).ComputeLSLTrans(ld, result.denseBlocks[k]))
                return false;
        }
    }
    static_cast<AkSymBlockDiagMatrix&>(out) = result;
    return true;
}

// ---------------------------------------------------------------------------------------
// Traces

double AkSymBlockDiagMatrix::TraceOfProduct(const IAkSymMatrix& m) const {
    if (m.GetNRows() != nRows)
        return AkMV::Missing();
    double t = 0.0;
    // The trace of B M needs only the elements (i, i) of the product, so the full product is not
    // formed.
    for (int i = 0; i < nRows; ++i)
        t += ComputeRowDotProductS(i, m, i);
    return t;
}

double AkSymBlockDiagMatrix::TraceOfProductOfThree(const IAkSymMatrix& a, const IAkSymMatrix& c) const {
    if (a.GetNRows() != nRows || c.GetNRows() != nRows)
        return AkMV::Missing();
    double t = 0.0;
    // Adds (B A)(j, i) C(i, j) over all i and j, which is the trace of B A C. B A is not symmetric
    // in general, so both orders of i and j are needed.
    for (int i = 0; i < nRows; ++i)
        for (int j = 0; j < nRows; ++j)
            t += ComputeRowDotProductS(j, a, i) * ElemAny(c, i, j);
    return t;
}

} // namespace ReVero_820
