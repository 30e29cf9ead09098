// The packed symmetric matrix's operations whose operand or result may be of any symmetric
// kind or is block-diagonal: S += a X, the congruences S T S and G S N + N S G, the triangular
// congruences L S L' and L~' S L~, the products with a symmetric or block-diagonal part of R,
// the augmentation with a block-diagonal factor and its dot products. They sit above all the
// kinds, so that the packed matrix itself does not include the block-diagonal one.
//
// A result that is the same object as this matrix or as one of the operands is computed into
// a temporary first and then assigned, so that no operand is overwritten while it is read.

#include "statbase/matrix/AkSymMatrix.h"

#include "matrix/AkSymMatrixPackedKernels.h"
#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"
#include "statbase/matrix/Blas1.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace ReVero_820 {

using packed::AddRow;
using packed::AddSymmetrizedProduct;
using packed::Index;
using packed::IntoSym;
using packed::P2;
using packed::Prepare;
using packed::RowDot;
using packed::Sandwich;
using packed::SizeOnly;
using packed::U;

namespace {

// (S T)(j, i) for a block-diagonal T: the sum runs over i's block only.
double ProdWithBlockCol(const double* p, const AkSymBlockDiagMatrix& t, int j, int i) {
    // Finds the block that holds column i, its first row start, and i's position r inside it. Rows
    // of T outside that block are zero in column i, so they add nothing to the sum.
    int b = 0, start = 0, r = 0;
    bool isDiag = false;
    // A column that no block covers gives an empty sum, hence 0.
    if (!t.FindAbsBlockRelColIndex(i, b, start, r, isDiag))
        return 0.0;
    // In a diagonal block T(k, i) is non-zero for k = i alone, so the sum shrinks to one product.
    if (isDiag) {
        const std::vector<double>* dv = nullptr;
        t.GetDiagonalBlock(b, dv);
        return p[P2(j, i)] * (*dv)[U(r)];
    }
    const AkSymMatrix* dm = nullptr;
    t.GetDenseBlock(b, dm);
    const double* q = dm->AsVectorConst().data();
    const int size = dm->GetNRows();
    double s = 0.0;
    // Here a counts rows inside the block and start + a is the same row in the whole matrix. With
    // start = 3, size = 2 and i = 4 (r = 1) the terms are p(j, 3) q(0, 1) + p(j, 4) q(1, 1). P2 is
    // used because either index of a pair may be the larger.
    for (int a = 0; a < size; ++a)
        s += p[P2(j, start + a)] * q[P2(a, r)];
    return s;
}

// Row r of a lower-triangular factor: its first non-zero column and the stored values from
// there through the diagonal.
struct LowerRows {
    // One of the two pointers is set by the caller before use, and Row tests fpPlain first. The
    // struct borrows the factor and owns nothing, so the factor must outlive it.
    const AkSymMatrix* fpPlain = nullptr;
    const AkSymBlockDiagMatrix* fpBlock = nullptr;

    // After the call row[c - first] is L(r, c) for first <= c <= r, and columns left of first are
    // zero. A plain factor stores the row from column 0. A block-diagonal factor reports where its
    // stored part begins.
    void Row(int r, int& first, const double*& row) const {
        if (fpPlain != nullptr) {
            first = 0;
            row = fpPlain->AsVectorConst().data() + AkSymMatrix::PackedIndex(r, 0);
        } else {
            fpBlock->GetIndexFirstInRow(r, first, row);
        }
    }
    // L(a, b) for a >= b.
    double Elem(int a, int b) const {
        // With first = 3, Elem(4, 3) reads row[0] and Elem(4, 1) returns 0 without touching
        // storage. There is no test for b > a, which would index past the diagonal of the row.
        int first = 0;
        const double* row = nullptr;
        Row(a, first, row);
        return b >= first ? row[b - first] : 0.0;
    }
};

// Accepts a k by m block with rows from d and columns from e. The last column e + m - 1 must not
// exceed the first row d, so the block lies in the stored lower triangle and its rows are
// consecutive in memory. With d = 3 and e = 1, m = 3 passes (1 + 3 <= 4) and m = 4 does not. The
// storage must reach through row d + k.
bool BlockOfPackedOk(const std::vector<double>& p, int k, int m, int d, int e) {
    return k >= 0 && m >= 0 && d >= 0 && e >= 0 && static_cast<int64_t>(e) + m <= static_cast<int64_t>(d) + 1 &&
           p.size() >= AkSymMatrix::PackedSize(d + k + 1);
}

// The augmented layout has n = k + 2m + 1 rows: m leading rows, then k, then m, then one last row.
// With k = 3 and m = 2 these are rows 0-1, 2-4, 5-6 and 7 of n = 8. The packed size must fit an
// int because the block-diagonal factor's routines take int positions into the storage.
bool AugmentShapeOk(int n, int k, int m, const AkSymBlockDiagMatrix& b) {
    return k >= 0 && m > 0 && static_cast<int64_t>(k) + 2 * static_cast<int64_t>(m) + 1 == n && b.GetNRows() == m &&
           AkSymMatrix::PackedSize(n) <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

} // namespace

// Adds a X to this matrix in place and touches only the elements that X's kind stores. The type
// code decides the cast, so an unknown code returns false before anything is written.
bool AkSymMatrix::ComputeAXpY(double a, const IAkSymMatrix& x) {
    const int n = nRows;
    if (n < 0 || x.GetNRows() != n)
        return false;
    double* p = data.data();
    switch (x.GetType()) {
    case 0: {
        const double* q = static_cast<const AkSymMatrix&>(x).data.data();
        const std::size_t len = PackedSize(n);
        // Daxpy takes its length as an int. The packed size n (n + 1) / 2 passes the int limit
        // from n = 65536 on (2147516416 elements), and the plain loop takes over there.
        if (len <= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            Blas1::Daxpy(static_cast<int>(len), a, q, 1, p, 1);
        } else {
            for (std::size_t k = 0; k < len; ++k)
                p[k] += a * q[k];
        }
        return true;
    }
    case 1: {
        // A diagonal X changes the diagonal elements alone.
        const double* d = static_cast<const AkDiagMatrix&>(x).AsVectorConst().data();
        for (int i = 0; i < n; ++i)
            p[PackedIndex(i, i)] += a * d[i];
        return true;
    }
    case 2: {
        const AkSymBlockDiagMatrix& b = static_cast<const AkSymBlockDiagMatrix&>(x);
        // Elements between different blocks are zero in X, so the walk visits the blocks and
        // leaves the rest of this matrix as it is.
        for (int blk = 0; blk < b.GetNBlocks(); ++blk) {
            const int s = b.GetBlockStartIndex(blk);
            const std::vector<double>* dv = nullptr;
            const AkSymMatrix* dm = nullptr;
            if (b.GetDiagonalBlock(blk, dv)) {
                for (std::size_t r = 0; r < dv->size(); ++r)
                    p[PackedIndex(s + static_cast<int>(r), s + static_cast<int>(r))] += a * (*dv)[r];
            } else if (b.GetDenseBlock(blk, dm)) {
                const double* q = dm->data.data();
                const int size = dm->nRows;
                for (int r = 0; r < size; ++r) {
                    // Row s + r of this matrix, entered at column s. Its columns s .. s + r are
                    // consecutive, so row[c] lines up with br[c]. For s = 3 and r = 2 the loop
                    // updates columns 3, 4 and 5 of row 5.
                    double* row = p + PackedIndex(s + r, s);
                    const double* br = q + PackedIndex(r, 0);
                    for (int c = 0; c <= r; ++c)
                        row[c] += a * br[c];
                }
            }
        }
        return true;
    }
    default:
        return false;
    }
}

// With G for this matrix, writes G S G into out, which must be a packed matrix. The branches
// differ in how they form (G S)(j, i), the element function handed to Sandwich: a full dot
// product, one product with d[i], or a sum over one block.
bool AkSymMatrix::ComputeGSG(const IAkSymMatrix& s, IAkSymMatrix& out) const {
    const int n = nRows;
    // The middle factor is read at every row and column of this matrix: it must have n rows.
    // A kind that none of the walks below can read is refused rather than left unwritten.
    if (n < 0 || out.GetType() != 0 || s.GetNRows() != n || s.GetType() < 0 || s.GetType() > 2)
        return false;
    AkSymMatrix& target = static_cast<AkSymMatrix&>(out);
    const bool alias = &out == this || static_cast<const void*>(&out) == static_cast<const void*>(&s);
    return IntoSym(target, alias, [&](AkSymMatrix& o) {
        if (!SizeOnly(o, n))
            return false;
        const double* p = data.data();
        double* op = o.data.data();
        switch (s.GetType()) {
        case 0: {
            const double* q = static_cast<const AkSymMatrix&>(s).data.data();
            Sandwich(p, n, op,
                     [p, q, n](int j, int i) { return RowDot(p, n, j, [q, i](int k) { return q[P2(k, i)]; }); });
            break;
        }
        case 1: {
            // Multiplying by a diagonal S from the right scales column i of this matrix by d[i],
            // so no sum is needed.
            const double* d = static_cast<const AkDiagMatrix&>(s).AsVectorConst().data();
            Sandwich(p, n, op, [p, d](int j, int i) { return p[P2(j, i)] * d[i]; });
            break;
        }
        default: {
            const AkSymBlockDiagMatrix& b = static_cast<const AkSymBlockDiagMatrix&>(s);
            Sandwich(p, n, op, [p, &b](int j, int i) { return ProdWithBlockCol(p, b, j, i); });
            break;
        }
        }
        return true;
    });
}

// With S for this matrix, computes S (G S N + N S G) S in two steps: the symmetric sum in the
// middle goes into the work vector, then Sandwich puts S on both sides. All three arguments must
// be packed matrices with n rows, out included.
bool AkSymMatrix::ComputeGMGNG(const IAkSymMatrix& g, const IAkSymMatrix& nm, IAkSymMatrix& out,
                               std::vector<double>& work) const {
    const int n = nRows;
    if (n < 0 || g.GetType() != 0 || nm.GetType() != 0 || out.GetType() != 0 || g.GetNRows() != n ||
        nm.GetNRows() != n)
        return false;
    const AkSymMatrix& gs = static_cast<const AkSymMatrix&>(g);
    const AkSymMatrix& ns = static_cast<const AkSymMatrix&>(nm);
    AkSymMatrix& target = static_cast<AkSymMatrix&>(out);
    const bool alias = &out == this || &target == &gs || &target == &ns;
    // A work vector that is the storage of one of the matrices cannot also hold the product.
    std::vector<double> own;
    const bool workAliased = &work == &data || &work == &gs.data || &work == &ns.data || &work == &target.data;
    std::vector<double>& w = workAliased ? own : work;
    const std::size_t len = PackedSize(n);
    return IntoSym(target, alias, [&](AkSymMatrix& o) {
        if (!SizeOnly(o, n))
            return false;
        // The work vector grows but is not shrunk, so a caller can pass the same one to many
        // calls. It may be longer than len, and then only its first len entries belong to this
        // product.
        if (w.size() < len)
            w.resize(len);
        // The product is added into w, so what an earlier call left there must be wiped first.
        std::fill(w.begin(), w.begin() + static_cast<Index>(len), 0.0);
        const double* p = data.data();
        AddSymmetrizedProduct(p, n, gs.data.data(), ns.data.data(), w.data());
        const double* q = w.data();
        Sandwich(p, n, o.data.data(),
                 [p, q, n](int j, int i) { return RowDot(p, n, j, [q, i](int k) { return q[P2(k, i)]; }); });
        return true;
    });
}

// Writes L S L' for an m by m lower-triangular L with m <= n, which uses the leading m rows of
// this matrix. A diagonal L (type 1) is refused. Each result row is built in place in two passes,
// so no work array is needed.
bool AkSymMatrix::ComputeLSLTrans(const IAkSymMatrix& l, IAkSymMatrix& out) const {
    const int n = nRows;
    const int m = l.GetNRows();
    const int kind = l.GetType();
    if (n < 0 || out.GetType() != 0 || (kind != 0 && kind != 2) || m < 0 || m > n)
        return false;
    LowerRows lr;
    if (kind == 0)
        lr.fpPlain = &static_cast<const AkSymMatrix&>(l);
    else
        lr.fpBlock = &static_cast<const AkSymBlockDiagMatrix&>(l);
    AkSymMatrix& target = static_cast<AkSymMatrix&>(out);
    const bool alias = &out == this || static_cast<const void*>(&out) == static_cast<const void*>(&l);
    return IntoSym(target, alias, [&](AkSymMatrix& o) {
        // The result takes the order of L, not that of this matrix.
        if (!SizeOnly(o, m))
            return false;
        const double* p = data.data();
        for (int r = 0; r < m; ++r) {
            double* orow = o.data.data() + PackedIndex(r, 0);
            int fr = 0;
            const double* lr_r = nullptr;
            lr.Row(r, fr, lr_r);
            // First (L S)(r, c) for c <= r, held in the result row itself.
            for (int c = 0; c <= r; ++c) {
                // Starts at fr because L(r, k) is zero to the left of it. P2 is needed since k can
                // lie on either side of c.
                double t = 0.0;
                for (int k = fr; k <= r; ++k)
                    t += lr_r[k - fr] * p[P2(k, c)];
                orow[c] = t;
            }
            // Then out(r, c) = sum over l <= c of (L S)(r, l) L(c, l), from the right so that
            // every (L S)(r, l) still needed is intact.
            for (int c = r; c >= 0; --c) {
                int fc = 0;
                const double* lc = nullptr;
                lr.Row(c, fc, lc);
                double t = 0.0;
                for (int q = fc; q <= c; ++q)
                    t += orow[q] * lc[q - fc];
                // For r = 2 the row holds t0, t1, t2. The step c = 2 reads all three and
                // overwrites t2, then c = 1 reads t0 and t1, then c = 0 reads t0. Going from left
                // to right would destroy t0 before the later columns had used it.
                orow[c] = t;
            }
        }
        return true;
    });
}

// Writes L~' S L~, where L~ repeats the m by m factor L copies times along the diagonal, so copies
// * m must equal n exactly. Unlike ComputeLSLTrans it also takes a diagonal L.
bool AkSymMatrix::ComputeLTransSL(const IAkSymMatrix& l, IAkSymMatrix& out, int copies) const {
    const int n = nRows;
    const int m = l.GetNRows();
    const int kind = l.GetType();
    if (n < 0 || copies <= 0 || m < 0 || static_cast<int64_t>(copies) * m != n || out.GetType() != 0 ||
        kind < 0 || kind > 2)
        return false;
    AkSymMatrix& target = static_cast<AkSymMatrix&>(out);
    const bool alias = &out == this || static_cast<const void*>(&out) == static_cast<const void*>(&l);
    return IntoSym(target, alias, [&](AkSymMatrix& o) {
        // The general walk below accumulates with +=, so the result has to start from zero.
        if (!Prepare(o, n))
            return false;
        const double* p = data.data();
        double* op = o.data.data();
        if (kind == 1) {
            const double* d = static_cast<const AkDiagMatrix&>(l).AsVectorConst().data();
            // Row i of L~ uses entry i mod m of the diagonal: with m = 3, row 4 is scaled by d[1].
            for (int i = 0; i < n; ++i)
                for (int j = 0; j <= i; ++j)
                    op[PackedIndex(i, j)] = d[i % m] * p[PackedIndex(i, j)] * d[j % m];
            return true;
        }
        LowerRows lr;
        if (kind == 0)
            lr.fpPlain = &static_cast<const AkSymMatrix&>(l);
        else
            lr.fpBlock = &static_cast<const AkSymBlockDiagMatrix&>(l);
        // The outer loop runs over the middle row k of L~' (S L~) and scatters that row's share to
        // the result rows. ks and cs are the first rows of the copies holding k and c. With m = 3,
        // k = 4 gives ks = 3, and c = 1 gives cs = 0 with q running over 1 and 2.
        for (int k = 0; k < n; ++k) {
            const int ks = k - k % m;
            for (int c = 0; c <= k; ++c) {
                const int cs = c - c % m;
                // (S L~)(k, c): column c of L~ is column c mod m of L below its diagonal.
                double y = 0.0;
                for (int q = c; q < cs + m; ++q)
                    y += p[P2(k, q)] * lr.Elem(q - cs, c - cs);
                // out(r, c) += L~(k, r) (S L~)(k, c) for the rows r of k's copy with c <= r <= k.
                for (int r = std::max(c, ks); r <= k; ++r)
                    op[PackedIndex(r, c)] += lr.Elem(k - ks, r - ks) * y;
            }
        }
        return true;
    });
}

// Sets this matrix to R' T R, where R is the k by m block of P at row d, column e. A
// block-diagonal T goes to ComputeRTransBlockDiagR, which clears this matrix on a bad shape. For
// the other kinds a bad shape leaves it untouched.
bool AkSymMatrix::ComputeRTransSymR(const std::vector<double>& p, int k, int m, int d, int e,
                                    const IAkSymMatrix& t) {
    const int kind = t.GetType();
    if (kind == 2)
        return ComputeRTransBlockDiagR(p, k, m, d, e, static_cast<const AkSymBlockDiagMatrix&>(t));
    if (!BlockOfPackedOk(p, k, m, d, e) || t.GetNRows() != k || (kind != 0 && kind != 1))
        return false;
    // Sizing this matrix would destroy P when P is its own storage, or T when T is this matrix, so
    // either case works in tmp.
    const bool alias = &p == &data || static_cast<const void*>(&t) == static_cast<const void*>(this);
    AkSymMatrix tmp;
    AkSymMatrix& o = alias ? tmp : *this;
    if (!Prepare(o, m))
        return false;
    const double* pp = p.data();
    double* op = o.data.data();
    // R(q, a) = P(d + q, e + a): row d + q of P from column e, consecutive.
    if (kind == 0) {
        const double* tp = static_cast<const AkSymMatrix&>(t).data.data();
        // x is (R' T)(a, s). It multiplies row s of R, and adding these up over s gives row a of
        // the result. Stopping at b = a fills the lower triangle, which is all that is stored.
        for (int a = 0; a < m; ++a) {
            double* oa = op + PackedIndex(a, 0);
            for (int s = 0; s < k; ++s) {
                double x = 0.0;
                for (int q = 0; q < k; ++q)
                    x += pp[PackedIndex(d + q, e + a)] * tp[P2(q, s)];
                const double* rs = pp + PackedIndex(d + s, e);
                for (int b = 0; b <= a; ++b)
                    oa[b] += x * rs[b];
            }
        }
    } else {
        // For a diagonal T the result is the sum over s of T(s, s) times the outer product of row
        // s of R with itself.
        const double* dv = static_cast<const AkDiagMatrix&>(t).AsVectorConst().data();
        for (int s = 0; s < k; ++s) {
            const double* rs = pp + PackedIndex(d + s, e);
            for (int a = 0; a < m; ++a) {
                const double x = rs[a] * dv[s];
                double* oa = op + PackedIndex(a, 0);
                for (int b = 0; b <= a; ++b)
                    oa[b] += x * rs[b];
            }
        }
    }
    if (alias)
        *this = tmp;
    return true;
}

// Rows of R that belong to different blocks never meet in R' B R, so the result is the sum of one
// smaller product per block. Only P can share storage with this matrix, since B is of another
// type.
bool AkSymMatrix::ComputeRTransBlockDiagR(const std::vector<double>& p, int k, int m, int d, int e,
                                          const AkSymBlockDiagMatrix& b) {
    if (!BlockOfPackedOk(p, k, m, d, e) || b.GetNRows() != k) {
        Clear();
        return false;
    }
    const bool alias = &p == &data;
    AkSymMatrix tmp;
    AkSymMatrix& o = alias ? tmp : *this;
    if (!Prepare(o, m))
        return false;
    const double* pp = p.data();
    double* op = o.data.data();
    for (int blk = 0; blk < b.GetNBlocks(); ++blk) {
        const int st = b.GetBlockStartIndex(blk), size = b.GetBlockSize(blk);
        const std::vector<double>* dv = nullptr;
        const AkSymMatrix* dm = nullptr;
        if (b.GetDiagonalBlock(blk, dv)) {
            for (int s = 0; s < size; ++s) {
                // st is the block's first row within R and d is R's first row within P, so row s
                // of the block is row d + st + s of P.
                const double* rs = pp + PackedIndex(d + st + s, e);
                for (int a = 0; a < m; ++a) {
                    const double x = rs[a] * (*dv)[U(s)];
                    double* oa = op + PackedIndex(a, 0);
                    for (int c = 0; c <= a; ++c)
                        oa[c] += x * rs[c];
                }
            }
        } else if (b.GetDenseBlock(blk, dm)) {
            const double* bq = dm->data.data();
            for (int a = 0; a < m; ++a) {
                double* oa = op + PackedIndex(a, 0);
                for (int s = 0; s < size; ++s) {
                    // The same two steps as for a dense T, limited to the rows of this block: with
                    // st = 2, q = 1 reads row d + 3 of P.
                    double x = 0.0;
                    for (int q = 0; q < size; ++q)
                        x += pp[PackedIndex(d + st + q, e + a)] * bq[P2(q, s)];
                    const double* rs = pp + PackedIndex(d + st + s, e);
                    for (int c = 0; c <= a; ++c)
                        oa[c] += x * rs[c];
                }
            }
        }
    }
    if (alias)
        *this = tmp;
    return true;
}

// Handles the last row of the augmented matrix. With n = 8 and m = 2 the source starts at 36 - 2 -
// 1 = 33, which is column 5 of row 7, and the destination is 28, column 0 of the same row.
bool AkSymMatrix::SubSymVectBlockL(int m, const AkSymBlockDiagMatrix& b) {
    const int n = nRows;
    if (m < 1 || m >= n || b.GetNRows() != m)
        return false;
    // The last row: its columns n-1-m .. n-2 multiplied by L' into its first m columns.
    const std::size_t src = PackedSize(n) - U(m) - 1, dst = PackedIndex(n - 1, 0);
    // dst lies before src, so testing the larger position covers both casts to int.
    if (src > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    return b.ComputeVecPartByL(data, static_cast<int>(src), static_cast<int>(dst));
}

bool AkSymMatrix::SubSymSBlockL(int k, int m, const AkSymBlockDiagMatrix& b) {
    if (!AugmentShapeOk(nRows, k, m, b))
        return false;
    // One call for each row k + m + i of the third part, with the packed position of its column 0
    // as target. For k = 3 and m = 2 the rows 5 and 6 begin at positions 15 and 21. A failing call
    // ends the loop with the earlier rows already written.
    for (int i = 0; i < m; ++i) {
        const int row = k + m + i;
        if (!b.ComputeSymRowByL(data, i, row + 1, static_cast<int>(PackedIndex(row, 0))))
            return false;
    }
    return true;
}

bool AkSymMatrix::SubSymRectTBlockL(int k, int m, const AkSymBlockDiagMatrix& b) {
    if (!AugmentShapeOk(nRows, k, m, b))
        return false;
    // Reads column m + i downwards from row k + m. In packed storage the step from row r to row r
    // + 1 is r + 1, so the first step is k + m + 1 and it grows by one per row. With k = 3 and m =
    // 2, (5, 2) is at 17 and (6, 2) at 23, a step of 6. The target is column 0 of row m + i.
    for (int i = 0; i < k; ++i) {
        if (!b.ComputeVecIIncrPartByL(data, static_cast<int>(PackedIndex(k + m, m + i)), k + m + 1,
                                      static_cast<int>(PackedIndex(m + i, 0))))
            return false;
    }
    return true;
}

bool AkSymMatrix::SubSymBlockLTSBlockL(int k, int m, const AkSymBlockDiagMatrix& b) {
    if (!AugmentShapeOk(nRows, k, m, b))
        return false;
    if (!b.ComputeProductLAndSquare(data, k + m + 1))
        return false;
    // Adds 1 on the diagonal of the leading m rows. Running this step twice would add it twice.
    return AddToDiagonalPart(0, m, 1.0);
}

// The full shape is tested before the first step because SubSymVectBlockL alone checks less. The
// four steps then run from left to right and stop at the first that fails. What the earlier ones
// wrote stays in the matrix.
bool AkSymMatrix::AugmentUsingBlockDiagL(int k, int m, const AkSymBlockDiagMatrix& b) {
    if (!AugmentShapeOk(nRows, k, m, b))
        return false;
    return SubSymVectBlockL(m, b) && SubSymSBlockL(k, m, b) && SubSymRectTBlockL(k, m, b) &&
           SubSymBlockLTSBlockL(k, m, b);
}

// Dot product of row i of this matrix with column j of the factor repeated copies times along the
// diagonal. Column j of the repeated factor is column j mod m of b, while j itself is passed on to
// locate the copy. out is left alone when the arguments are refused.
bool AkSymMatrix::DotProductLBlockDiagColRow(int j, const AkSymBlockDiagMatrix& b, int copies, int i,
                                             double& out) const {
    const int n = nRows;
    const int m = b.GetNRows();
    if (copies < 1 || m < 1 || static_cast<int64_t>(copies) * m != n || i < 0 || i >= n || j < 0 || j >= n)
        return false;
    out = 0.0;
    return b.DotProductLColDenseRowPart(j % m, *this, i, j, out);
}

} // namespace ReVero_820
