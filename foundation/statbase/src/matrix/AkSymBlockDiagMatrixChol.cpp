// The block-diagonal symmetric matrix factored, inverted, solved with and measured block
// by block, and the helpers through which the packed symmetric matrix reads a
// block-diagonal factor L without expanding it.

#include "statbase/matrix/AkSymBlockDiagMatrix.h"

#include "matrix/AkSymMatrixPackedKernels.h"
#include "matrix/IAkSymMatrixUtil.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ReVero_820 {

using AkCommon_820::AkMV;

namespace {

// A negative index would wrap to a huge value here, so the methods below clamp or test their row
// numbers first.
inline std::size_t U(int i) {
    return static_cast<std::size_t>(i);
}

// Position of element k in a walk that starts at s and steps by t, t + 1, t + 2 and so on, the way
// a column runs down row-wise packed storage. With s = 3 and t = 2 the positions are 3, 5, 8, 12;
// k = 3 gives 3 + 6 + 3. The 64-bit result lets callers test the last position without int
// overflow.
inline int64_t WalkPos(int64_t s, int64_t t, int64_t k) {
    return s + k * t + k * (k - 1) / 2;
}

// The same walk after a delay: the first z steps move by 1, along a packed row, and only then do
// the growing steps begin. With s = 10, z = 2 and t = 5 the positions are 10, 11, 12, 17, 23.
inline int64_t DelayedPos(int64_t s, int64_t z, int64_t t, int64_t k) {
    if (k <= z)
        return s + k;
    return WalkPos(s + z, t, k - z);
}

inline double DenseElem(const AkSymMatrix& m, int i, int j) {
    return symkinds::ElemOf(m, i, j);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Factorization

int AkSymBlockDiagMatrix::LTChol(const std::vector<double>& ref, double tol, bool check) {
    // Replaces the matrix by its factor L and answers the number of redundant rows, or -1 when the
    // checks refuse the input. Each block can be factored alone because no non-zero element links
    // two blocks.
    const int n = nRows > 0 ? nRows : 0;
    // With check false nothing is tested: the caller must then supply at least nRows non-negative
    // references and a non-negative tol.
    if (check) {
        // The reference is read for every row, so a short one is refused with the checks.
        if (tol < 0.0 || ref.size() < U(n))
            return -1;
        for (int i = 0; i < n; ++i) {
            if (ref[U(i)] < 0.0)
                return -1;
        }
    }
    int redundant = 0;
    std::vector<double> part;
    for (int b = 0; b < nBlocks; ++b) {
        const int s = StartOf(b), size = SizeOf(b);
        if (IsDiagBlock(b)) {
            // Each row is its own 1 x 1 pivot. With ref 4 and tol 0.01 the threshold is 0.04: an
            // element 4 becomes 2, an element 0.03 becomes 0.
            std::vector<double>& v = DiagOf(b);
            for (int r = 0; r < size; ++r) {
                // Accepted only when strictly above the threshold (NaN is refused).
                if (v[U(r)] > ref[U(s + r)] * tol) {
                    v[U(r)] = std::sqrt(v[U(r)]);
                } else {
                    // The exact 0 doubles as the mark of a dropped row, which LTDetInverse and
                    // LTSolve look for.
                    v[U(r)] = 0.0;
                    ++redundant;
                }
            }
        } else {
            // A dense block numbers its rows from 0, so it needs the references cut to its own
            // rows.
            part.assign(ref.begin() + s, ref.begin() + s + size);
            const int r = DenseOf(b).LTChol(part, tol, check);
            if (r > 0)
                redundant += r;
        }
    }
    return redundant;
}

int AkSymBlockDiagMatrix::LTChol(const std::vector<double>& ref, double tol, AkBitSet& kept, bool check) {
    const int n = nRows > 0 ? nRows : 0;
    if (check) {
        if (tol < 0.0 || ref.size() < U(n))
            return -1;
        for (int i = 0; i < n; ++i) {
            if (ref[U(i)] < 0.0)
                return -1;
        }
    }
    // The loop below only sets bits to true, so bits left from an earlier call have to go first.
    if (kept.Size() < n)
        kept.Resize(n, false);
    else
        kept.Clear();
    int redundant = 0;
    std::vector<double> part;
    AkBitSet blockKept;
    for (int b = 0; b < nBlocks; ++b) {
        const int s = StartOf(b), size = SizeOf(b);
        if (IsDiagBlock(b)) {
            std::vector<double>& v = DiagOf(b);
            for (int r = 0; r < size; ++r) {
                if (v[U(r)] > ref[U(s + r)] * tol) {
                    v[U(r)] = std::sqrt(v[U(r)]);
                    kept.Set(s + r, true);
                } else {
                    v[U(r)] = 0.0;
                    ++redundant;
                }
            }
        } else {
            part.assign(ref.begin() + s, ref.begin() + s + size);
            const int r = DenseOf(b).LTChol(part, tol, blockKept, check);
            if (r > 0)
                redundant += r;
            // Bit k of the block is row s + k of the whole matrix: in a block starting at 5, bit 2
            // marks row 7.
            for (int k = 0; k < size; ++k) {
                if (blockKept.IsIn(k))
                    kept.Set(s + k, true);
            }
        }
    }
    return redundant;
}

// Reports the smallest diagonal element of L itself, not its square. minPivot stays missing when
// the matrix is empty or the factorization is refused.
int AkSymBlockDiagMatrix::LTChol(double tol, double& minPivot, bool check) {
    minPivot = AkMV::Missing();
    std::vector<double> ref;
    // The references must be taken before LTChol overwrites the diagonal they come from.
    GetNCheckDiagonal(ref, tol, 1.0);
    const int result = LTChol(ref, tol, check);
    if (result >= 0 && nRows > 0) {
        double lo = GetElem(0, 0);
        for (int i = 1; i < nRows; ++i)
            lo = std::min(lo, GetElem(i, i));
        minPivot = lo;
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Inverse and determinant

int AkSymBlockDiagMatrix::LTDetInverse(double* det, int job) {
    // job is read as decimal digits: the units digit asks for the determinant of L, the tens digit
    // for its inverse in place, so 11 asks for both. With job 10 det is not written.
    const bool wantDet = job % 10 != 0;
    const bool wantInv = job / 10 != 0;
    // The product is carried as m with a separate exponent e, renormalized after each factor, to
    // keep a long product in range.
    double m = 1.0, e = 0.0;
    int zeros = 0;
    double bdet[2] = {1.0, 0.0};
    for (int b = 0; b < nBlocks; ++b) {
        if (!IsDiagBlock(b)) {
            const int z = DenseOf(b).LTDetInverse(bdet, job);
            // One zero pivot makes the whole determinant 0, so only the count matters and bdet is
            // ignored.
            if (z > 0) {
                zeros += z;
            } else if (wantDet) {
                m *= bdet[0];
                e += bdet[1];
                symkinds::NormalizeDet(m, e);
            }
            continue;
        }
        std::vector<double>& v = DiagOf(b);
        int bz = 0;
        double bm = 1.0, be = 0.0;
        for (double& x : v) {
            // A dropped row keeps its 0 instead of becoming 1 / 0. The loop goes on because the
            // later elements still need inverting.
            if (x == 0.0) {
                ++bz;
                continue;
            }
            // This has to use x before the reciprocal below replaces it.
            if (wantDet && bz == 0) {
                bm *= x;
                symkinds::NormalizeDet(bm, be);
            }
            if (wantInv)
                x = 1.0 / x;
        }
        if (bz > 0) {
            zeros += bz;
        } else if (wantDet) {
            m *= bm;
            e += be;
            symkinds::NormalizeDet(m, e);
        }
    }
    if (wantDet) {
        det[0] = zeros == 0 ? m : 0.0;
        det[1] = zeros == 0 ? e : 0.0;
    }
    return zeros;
}

// Turns a held L into the inverse of L L' in two steps: L^-1 in place, then (L^-1)' L^-1. A pivot
// 2, from an original element 4, becomes 0.5 and then 0.25. The count of zero pivots is discarded,
// so true does not mean full rank.
bool AkSymBlockDiagMatrix::LTInverse() {
    double det[2];
    LTDetInverse(det, 10);
    LTLTransL();
    return true;
}

// Multiplies the factor back to L L'. A row dropped by LTChol in a diagonal block comes back as 0,
// not as its original value.
void AkSymBlockDiagMatrix::LTLLTrans() {
    for (std::vector<double>& v : diagBlocks)
        for (double& x : v)
            x *= x;
    for (AkSymMatrix& m : denseBlocks)
        m.LTLLTrans();
}

// The opposite order, L' L. Diagonal blocks give the same squares either way; dense blocks do not,
// hence their separate call.
void AkSymBlockDiagMatrix::LTLTransL() {
    for (std::vector<double>& v : diagBlocks)
        for (double& x : v)
            x *= x;
    for (AkSymMatrix& m : denseBlocks)
        m.LTLTransL();
}

namespace {

// Copies m into inv (which must be block diagonal), decomposes the copy with decompose, which
// answers the number of redundant rows or a negative error, and inverts what it kept in place.
// Answers the rank, or the error; onDecomposed sees the factor before it is inverted.
template <class Decompose, class OnDecomposed>
int CholInverseInto(const AkSymBlockDiagMatrix& m, IAkSymMatrix& inv, Decompose decompose, OnDecomposed onDecomposed) {
    // Only this test makes the downcast below valid.
    if (inv.GetType() != 2)
        return -1;
    AkSymBlockDiagMatrix& out = static_cast<AkSymBlockDiagMatrix&>(inv);
    out = m;
    const int redundant = decompose(out);
    // On an error inv holds what decompose left of the copy, not an inverse.
    if (redundant < 0)
        return redundant;
    // The callback must run at this point, since LTDetInverse replaces the pivots by their
    // reciprocals.
    onDecomposed(out);
    double det[2];
    out.LTDetInverse(det, 10);
    out.LTLTransL();
    // Rank is rows minus redundant rows: 6 rows with 2 redundant answer 4.
    const int n = m.GetNRows();
    return (n > 0 ? n : 0) - redundant;
}

void Nothing(const AkSymBlockDiagMatrix&) {}

} // namespace

// The checks inside LTChol are switched off here, so ref must already hold a non-negative value
// for every row.
int AkSymBlockDiagMatrix::CholInverse(const std::vector<double>& ref, double tol, IAkSymMatrix& inv) const {
    return CholInverseInto(
        *this, inv, [&](AkSymBlockDiagMatrix& out) { return out.LTChol(ref, tol, false); }, Nothing);
}

int AkSymBlockDiagMatrix::CholInverse(const std::vector<double>& ref, double tol, IAkSymMatrix& inv,
                                      AkBitSet& kept) const {
    return CholInverseInto(
        *this, inv, [&](AkSymBlockDiagMatrix& out) { return out.LTChol(ref, tol, kept, false); }, Nothing);
}

int AkSymBlockDiagMatrix::CholInverse(const std::vector<double>& ref, double tol, IAkSymMatrix& inv,
                                      double& minPivot) const {
    // Only the callback replaces the missing value, so it survives a failed decomposition and an
    // empty matrix.
    minPivot = AkMV::Missing();
    return CholInverseInto(
        *this, inv, [&](AkSymBlockDiagMatrix& out) { return out.LTChol(ref, tol, false); },
        [&](const AkSymBlockDiagMatrix& out) {
            const int n = out.GetNRows();
            if (n <= 0)
                return;
            double lo = out.GetElem(0, 0);
            for (int i = 1; i < n; ++i)
                lo = std::min(lo, out.GetElem(i, i));
            minPivot = lo;
        });
}

// Works on the matrix itself, not on a factor, and leaves it unchanged. tol matters to the dense
// blocks alone, and an empty matrix answers 1 with exponent 0.
bool AkSymBlockDiagMatrix::ComputeDeterminant(double tol, double* det) const {
    double m = 1.0, e = 0.0;
    det[0] = 1.0;
    det[1] = 0.0;
    // An exact zero among the diagonal elements settles the answer before any dense block is
    // asked.
    for (const std::vector<double>& v : diagBlocks) {
        for (double x : v) {
            if (x == 0.0) {
                det[0] = 0.0;
                det[1] = 0.0;
                return true;
            }
            m *= x;
            symkinds::NormalizeDet(m, e);
        }
    }
    det[0] = m;
    det[1] = e;
    for (const AkSymMatrix& blk : denseBlocks) {
        // An empty block is the identity of the product.
        if (blk.GetNRows() == 0)
            continue;
        // When a block fails, det still holds the product of the blocks finished before it, so it
        // has no meaning after false.
        double bdet[2] = {0.0, 0.0};
        if (!blk.ComputeDeterminant(tol, bdet))
            return false;
        // A singular block is a valid answer: the result is 0 and the call succeeds.
        if (bdet[0] == 0.0) {
            det[0] = 0.0;
            det[1] = 0.0;
            return true;
        }
        m *= bdet[0];
        e += bdet[1];
        symkinds::NormalizeDet(m, e);
        det[0] = m;
        det[1] = e;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Solving

int AkSymBlockDiagMatrix::LTSolve(const std::vector<double>& b, double tol, std::vector<double>& x) {
    const int n = nRows > 0 ? nRows : 0;
    // Written as a negation so that a NaN tol is refused together with zero and negative ones.
    if (!(tol > 0.0) || b.size() < U(n))
        return -1;
    if (x.size() != U(n))
        x.resize(U(n));
    int redundant = 0;
    std::vector<double> part, sol;
    for (int blk = 0; blk < nBlocks; ++blk) {
        const int s = StartOf(blk), size = SizeOf(blk);
        if (IsDiagBlock(blk)) {
            const std::vector<double>& v = DiagOf(blk);
            for (int r = 0; r < size; ++r) {
                // A zero pivot marks a dropped row; its solution is set to 0 and counted.
                if (v[U(r)] == 0.0) {
                    x[U(s + r)] = 0.0;
                    ++redundant;
                } else {
                    x[U(s + r)] = b[U(s + r)] / v[U(r)];
                }
            }
        } else {
            // The block reads a copy of its slice and answers into sol, so x may be the same
            // vector as b.
            part.assign(b.begin() + s, b.begin() + s + size);
            const int r = DenseOf(blk).LTSolve(part, tol, sol);
            if (r > 0)
                redundant += r;
            std::copy(sol.begin(), sol.begin() + size, x.begin() + s);
        }
    }
    return redundant;
}

// ---------------------------------------------------------------------------------------
// Helpers over a held factor

bool AkSymBlockDiagMatrix::GetIndexFirstInRow(int i, int& first) const {
    // Answers the first column that row i of L can fill. For row 5 in a dense block starting at 3
    // that is 3, in a diagonal block it is 5. A bad row leaves first untouched.
    if (i < 0 || i >= nRows)
        return false;
    const int b = rowBlocks[U(i)];
    first = IsDiagBlock(b) ? i : StartOf(b);
    return true;
}

// Also hands out a pointer into this matrix's own storage: row[c - first] is L(i, c) for c from
// first to i. It is valid only while that storage is not reallocated.
bool AkSymBlockDiagMatrix::GetIndexFirstInRow(int i, int& first, const double*& row) const {
    if (i < 0 || i >= nRows)
        return false;
    const int b = rowBlocks[U(i)];
    const int s = StartOf(b);
    if (IsDiagBlock(b)) {
        first = i;
        row = DiagOf(b).data() + (i - s);
    } else {
        first = s;
        row = DenseOf(b).AsVectorConst().data() + AkSymMatrix::PackedIndex(i - s, 0);
    }
    return true;
}

bool AkSymBlockDiagMatrix::DotProductLColDenseRowPart(int r, const AkSymMatrix& m, int e, int f, double& out) const {
    // Forms the sum over k >= r of L(k, r) m(e, f + k - r), where the terms end with r's block.
    // The test below still demands a partner in m for every row up to the last.
    out = 0.0;
    const int mn = m.GetNRows();
    if (r < 0 || r >= nRows || e < 0 || e >= mn || f < 0 || f >= mn ||
        static_cast<int64_t>(f) + nRows - r > mn)
        return false;
    const int b = rowBlocks[U(r)];
    const int s = StartOf(b);
    if (IsDiagBlock(b)) {
        out = DiagOf(b)[U(r - s)] * DenseElem(m, e, f);
        return true;
    }
    // The dense helper gets the column that pairs with its row 0: with r = 5, s = 3 and f = 7 that
    // is 7 - 2 = 5.
    return DenseOf(b).DotLColRowPart(r - s, m, e, f - (r - s), out);
}

bool AkSymBlockDiagMatrix::DotProductLColVecIIncrPart(int r, const std::vector<double>& p, int st, int t,
                                                      double& out) const {
    // Column r of L times a vector scattered in p, whose element k lies at WalkPos(st, t, k). Only
    // elements from r onward meet a non-zero of L.
    out = 0.0;
    if (r < 0 || r >= nRows || st < 0 || t <= 0 || WalkPos(st, t, nRows - 1) >= static_cast<int64_t>(p.size()))
        return false;
    const int b = rowBlocks[U(r)];
    const int s = StartOf(b);
    const int64_t wr = WalkPos(st, t, r);
    if (IsDiagBlock(b)) {
        out = DiagOf(b)[U(r - s)] * p[static_cast<std::size_t>(wr)];
        return true;
    }
    // The walk is entered at element r, where the step has already grown from t to t + r.
    return DenseOf(b).ComputeDotLColVecIIncrDiag(r - s, p, static_cast<int>(wr), r + t, out);
}

bool AkSymBlockDiagMatrix::DotProductColVecIIncrPart(int r, const std::vector<double>& p, int st, int t,
                                                     double& out) const {
    out = 0.0;
    if (r < 0 || r >= nRows || st < 0 || t <= 0 || WalkPos(st, t, nRows - 1) >= static_cast<int64_t>(p.size()))
        return false;
    const int b = rowBlocks[U(r)];
    const int s = StartOf(b);
    if (IsDiagBlock(b)) {
        out = DiagOf(b)[U(r - s)] * p[static_cast<std::size_t>(WalkPos(st, t, r))];
        return true;
    }
    // Unlike the L version, the walk is handed over from the block's first row s, with the step
    // grown to t + s.
    return DenseOf(b).ComputeDotColVecIIncrPart(r - s, p, static_cast<int>(WalkPos(st, t, s)), t + s, out);
}

// Forms y = L' x inside one vector, with x at src and y at dst.
bool AkSymBlockDiagMatrix::ComputeVecPartByL(std::vector<double>& p, int src, int dst) const {
    const int64_t n = nRows > 0 ? nRows : 0;
    const int64_t len = static_cast<int64_t>(p.size());
    if (src < 0 || dst < 0 || src + n > len || dst + n > len)
        return false;
    // The two ranges must not overlap: y is written while x is still being read.
    if (n > 0 && src < dst + n && dst < src + n)
        return false;
    double* v = p.data();
    for (int b = 0; b < nBlocks; ++b) {
        const int s = StartOf(b), size = SizeOf(b);
        const double* x = v + src + s;
        double* y = v + dst + s;
        if (IsDiagBlock(b)) {
            const std::vector<double>& d = DiagOf(b);
            for (int i = 0; i < size; ++i)
                y[i] = d[U(i)] * x[i];
        } else {
            // y_i = sum over k >= i of L(k, i) x_k, down column i of the block's factor.
            const double* l = DenseOf(b).AsVectorConst().data();
            for (int i = 0; i < size; ++i) {
                double sum = 0.0;
                std::size_t pos = AkSymMatrix::PackedIndex(i, i);
                for (int k = i; k < size; ++k) {
                    sum += l[pos] * x[k];
                    // From L(k, i) to L(k + 1, i) packed row storage advances k + 1 places: (2, 1)
                    // is at 4 and (3, 1) at 7.
                    pos += U(k + 1);
                }
                y[i] = sum;
            }
        }
    }
    return true;
}

// The same product y = L' x, but x is read along the growing walk from st while y is written
// contiguously from dst.
bool AkSymBlockDiagMatrix::ComputeVecIIncrPartByL(std::vector<double>& p, int st, int t, int dst) const {
    const int n = nRows > 0 ? nRows : 0;
    const int64_t len = static_cast<int64_t>(p.size());
    if (st < 0 || t <= 0 || dst < 0)
        return false;
    if (n == 0)
        return true;
    const int64_t lastRead = WalkPos(st, t, n - 1);
    if (lastRead >= len || static_cast<int64_t>(dst) + n > len)
        return false;
    // The written range must lie wholly after the walk's last position or wholly before st.
    if (!(dst > lastRead || static_cast<int64_t>(dst) + n <= st))
        return false;
    double* v = p.data();
    for (int b = 0; b < nBlocks; ++b) {
        const int s = StartOf(b), size = SizeOf(b);
        if (IsDiagBlock(b)) {
            const std::vector<double>& d = DiagOf(b);
            for (int i = 0; i < size; ++i)
                v[dst + s + i] = d[U(i)] * v[WalkPos(st, t, s + i)];
        } else {
            const double* l = DenseOf(b).AsVectorConst().data();
            for (int i = 0; i < size; ++i) {
                double sum = 0.0;
                std::size_t pos = AkSymMatrix::PackedIndex(i, i);
                for (int k = i; k < size; ++k) {
                    // The walk counts rows of the whole matrix, so the block offset s belongs in
                    // k.
                    sum += l[pos] * v[WalkPos(st, t, s + k)];
                    pos += U(k + 1);
                }
                v[dst + s + i] = sum;
            }
        }
    }
    return true;
}

bool AkSymBlockDiagMatrix::ComputeSymRowByL(std::vector<double>& p, int d, int e, int dst) const {
    const int n = nRows > 0 ? nRows : 0;
    const int64_t len = static_cast<int64_t>(p.size());
    if (d < 0 || d >= n || e <= d || static_cast<int64_t>(AkSymMatrix::PackedSize(e + n - d - 1)) > len || dst < 0 ||
        static_cast<int64_t>(dst) + n > len)
        return false;
    // The vector multiplied by L' is part of row e - 1 of a packed symmetric matrix, read from
    // column e - 1 - d to the diagonal and then on down column e - 1. With e = 4 and d = 1 the
    // positions are 8, 9, 13. The caller must keep the dst range clear of them.
    const int row = e - 1, col = e - 1 - d;
    const int64_t w0 = static_cast<int64_t>(AkSymMatrix::PackedIndex(row, col));
    for (int b = 0; b < nBlocks; ++b) {
        const int s = StartOf(b), size = SizeOf(b);
        if (IsDiagBlock(b)) {
            const std::vector<double>& dv = DiagOf(b);
            for (int i = 0; i < size; ++i)
                p[U(dst + s + i)] = dv[U(i)] * p[static_cast<std::size_t>(DelayedPos(w0, d, e, s + i))];
        } else {
            // The walk carried on into the block: from x_s with what is left of the delay.
            const int64_t ws = DelayedPos(w0, d, e, s);
            // A block starting beyond d has no delay left and a longer step: with d = 1, e = 4 and
            // s = 3 the step is 6.
            const int z = s <= d ? d - s : 0;
            const int step = s <= d ? e : e + (s - d);
            const AkSymMatrix& m = DenseOf(b);
            for (int i = 0; i < size; ++i) {
                double out = 0.0;
                if (!m.DotLColVecDelayedIIncrPart(i, p, static_cast<int>(ws), z, step, out))
                    return false;
                p[U(dst + s + i)] = out;
            }
        }
    }
    return true;
}

bool AkSymBlockDiagMatrix::ComputeProductLAndSquare(std::vector<double>& p, int d) const {
    const int n = nRows > 0 ? nRows : 0;
    if (d <= 0)
        return false;
    // f is where packed row d - 1 begins. The n x n square X is read from rows d - 1 onward,
    // columns 0 to n - 1, and the lower triangle of L' X goes to the front of p. Requiring f to be
    // at least the packed size of n keeps the results off the input: for n = 3, d = 4 gives 6 and
    // passes, d = 3 gives 3 and is refused.
    const int64_t f = static_cast<int64_t>(d) * (d - 1) / 2;
    if (static_cast<int64_t>(AkSymMatrix::PackedSize(n)) > f)
        return false;
    // The left side is the last position read: for n = 3 and d = 4 it is 8 + 6 + 3 = 17, so p
    // needs 18 elements.
    if (static_cast<int64_t>(d) * (n - 1) + f + static_cast<int64_t>(n) * (n - 1) / 2 >=
        static_cast<int64_t>(p.size()))
        return false;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j) {
            double out = 0.0;
            if (!DotProductLColVecIIncrPart(i, p, static_cast<int>(f + j), d, out))
                return false;
            p[AkSymMatrix::PackedIndex(i, j)] = out;
        }
    }
    return true;
}

bool AkSymBlockDiagMatrix::UpdateDenseColumnPart(AkSymMatrix& m, int d, int e, int f, double x) const {
    const int mn = m.GetNRows();
    // No row of m beyond f + d is touched below, so this one test bounds both branches.
    if (d < 0 || d >= mn || e < 0 || e >= mn || f < 0 || f >= nRows || static_cast<int64_t>(f) + d >= mn)
        return false;
    const int b = rowBlocks[U(f)];
    const int s = StartOf(b);
    if (IsDiagBlock(b)) {
        m.SetElem(f + d, e, DenseElem(m, f + d, e) + DiagOf(b)[U(f - s)] * x);
        return true;
    }
    const int q = f - s;
    const double* row = DenseOf(b).AsVectorConst().data() + AkSymMatrix::PackedIndex(q, 0);
    for (int c = 0; c < q; ++c)
        m.SetElem(s + d + c, e, DenseElem(m, s + d + c, e) + row[c] * x);
    return true;
}

} // namespace ReVero_820
