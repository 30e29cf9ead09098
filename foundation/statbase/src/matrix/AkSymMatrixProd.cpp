// Products of the packed symmetric matrix S with other matrices and with vectors: the
// sandwiches R S R', R' S R, G S G and G S N + N S G for plain and diagonal G and N, and the
// vector products. Everything runs on the packed lower triangle directly; results are formed
// for j <= i only and stored once. The products whose operand may be block-diagonal are in
// AkMixedKindOpsSymProd.cpp.
//
// A result that is the same object as this matrix or as one of the operands is computed into
// a temporary first and then assigned, so that no operand is overwritten while it is read.

#include "statbase/matrix/AkSymMatrix.h"

#include "matrix/AkSymMatrixPackedKernels.h"
#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSparseRectMatrix.h"
#include "statbase/matrix/IAkRectMatrix.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ReVero_820 {

using packed::AddRow;
using packed::AddSymmetrizedProduct;
using packed::ForSparseRow;
using packed::Index;
using packed::IntoSym;
using packed::P2;
using packed::Prepare;
using packed::RowDot;
using packed::RowDotPart;
using packed::Sandwich;
using packed::SizeOnly;
using packed::U;

namespace {

// These codes are what GetMatrixType() is compared with. Each static_cast to a concrete
// rectangular class below depends on such a test having been made first.
constexpr int kDense = 0;
constexpr int kSparse = 1;

// The downcast is unchecked, so callers test GetMatrixType() against kDense before they come here.
// The callers index the result row by row: element (i, j) of a matrix with c columns is at i * c +
// j.
const double* DenseData(const IAkRectMatrix& r) {
    return static_cast<const AkRectMatrix&>(r).AsVectorConst().data();
}

// A dense result of r x c: given that shape with SetNRowsCols(r, c, true) when it differs.
bool ShapeOnly(AkRectMatrix& out, int r, int c) {
    // A matrix that already has the right shape keeps its old contents, so callers of this helper
    // have to write every element instead of adding to what is there.
    if (out.GetNRows() == r && out.GetNCols() == c)
        return true;
    return out.SetNRowsCols(r, c, true) && out.GetNRows() == r && out.GetNCols() == c;
}

// Rectangular counterpart of IntoSym. With alias set, f fills a temporary, and a failing f leaves
// out as it was. Without alias, f works on out directly, so a failure inside f may leave it
// resized. After the assignment the result is whatever out reports about its own validity.
template <class F>
bool IntoRect(AkRectMatrix& out, bool alias, F&& f) {
    if (!alias)
        return f(out);
    AkRectMatrix tmp;
    if (!f(tmp))
        return false;
    out = tmp;
    return out.IsValidMatrix();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Congruences S T S, G S N + N S G and their compositions

bool AkSymMatrix::ComputeGMG(const std::vector<double>& g, AkSymMatrix& out) const {
    // The result is S T S, with this matrix as both outer factors and g as the packed lower
    // triangle of the middle factor T. Sandwich asks for (S T)(j, i), which the lambda forms as
    // row j of S times column i of T, and then adds that multiple of row i of S. For order 1 with
    // S = 2 and g = 3 the factor is 6 and the result 12.
    const int n = nRows;
    if (n < 0 || g.size() != PackedSize(n))
        return false;
    // g is a bare vector, so it can be the storage of out itself. Comparing it with out.data
    // catches that case, which a comparison of matrix objects could not.
    const bool alias = &out == this || &g == &out.data;
    return IntoSym(out, alias, [&](AkSymMatrix& o) {
        if (!Prepare(o, n))
            return false;
        const double* p = data.data();
        const double* q = g.data();
        Sandwich(p, n, o.data.data(),
                 [p, q, n](int j, int i) { return RowDot(p, n, j, [q, i](int k) { return q[P2(k, i)]; }); });
        return true;
    });
}

// Forms X + X' with X = G S N, where S is this matrix. The type codes decide the casts: 0 is read
// as the packed class and 1 as the diagonal class. A mixed pair of one packed and one diagonal
// operand is refused, and out has to be packed.
bool AkSymMatrix::ComputeMGN(const IAkSymMatrix& g, const IAkSymMatrix& nm, IAkSymMatrix& out) const {
    const int n = nRows;
    if (n < 0 || out.GetType() != 0 || g.GetNRows() != n || nm.GetNRows() != n)
        return false;
    const int tg = g.GetType(), tn = nm.GetType();
    if (!((tg == 0 && tn == 0) || (tg == 1 && tn == 1)))
        return false;
    AkSymMatrix& target = static_cast<AkSymMatrix&>(out);
    const bool alias = &out == this || static_cast<const void*>(&out) == static_cast<const void*>(&g) ||
                       static_cast<const void*>(&out) == static_cast<const void*>(&nm);
    return IntoSym(target, alias, [&](AkSymMatrix& o) {
        // The order is read again after Resize, because the loops below index n full packed rows
        // of o and check nothing themselves.
        if (o.GetNRows() != n && !o.Resize(n))
            return false;
        if (o.GetNRows() != n)
            return false;
        // AddSymmetrizedProduct adds to what it finds, so the storage has to be zero before the
        // packed branch. The diagonal branch assigns each stored element.
        o.Clear();
        const double* p = data.data();
        double* op = o.data.data();
        if (tg == 0) {
            AddSymmetrizedProduct(p, n, static_cast<const AkSymMatrix&>(g).data.data(),
                                  static_cast<const AkSymMatrix&>(nm).data.data(), op);
        } else {
            const double* gd = static_cast<const AkDiagMatrix&>(g).AsVectorConst().data();
            const double* nd = static_cast<const AkDiagMatrix&>(nm).AsVectorConst().data();
            // With diagonal G and N, X(i, j) is g_i s_ij n_j and its mirror image is n_i s_ij g_j,
            // so each element needs one product and no inner sum. With g = (2, 5), n = (1, 4) and
            // s(1, 0) = 3, element (1, 0) is 3 * (5 * 1 + 4 * 2) = 39. On the diagonal both terms
            // are equal, which gives the factor 2.
            for (int i = 0; i < n; ++i) {
                const double* si = p + PackedIndex(i, 0);
                double* oi = op + PackedIndex(i, 0);
                for (int j = 0; j <= i; ++j)
                    oi[j] = si[j] * (gd[i] * nd[j] + nd[i] * gd[j]);
            }
        }
        return true;
    });
}

// ---------------------------------------------------------------------------------------
// Products with rectangular matrices

bool AkSymMatrix::ComputeRS(const IAkRectMatrix& r, IAkRectMatrix& out) const {
    // Computes R S as a dense matrix with the shape of R. Element (h, j) needs column j of S,
    // which by symmetry is row j, so RowDot can supply it. Each element is assigned once, so
    // ShapeOnly is enough and nothing has to be cleared.
    const int n = nRows;
    if (n < 0 || r.GetMatrixType() != kDense || out.GetMatrixType() != kDense || r.GetNCols() != n)
        return false;
    const int rows = r.GetNRows();
    AkRectMatrix& target = static_cast<AkRectMatrix&>(out);
    return IntoRect(target, &out == &r, [&](AkRectMatrix& o) {
        if (!ShapeOnly(o, rows, n))
            return false;
        const double* p = data.data();
        const double* rp = DenseData(r);
        double* op = o.AsVector().data();
        for (int h = 0; h < rows; ++h) {
            const double* rh = rp + static_cast<Index>(h) * n;
            double* oh = op + static_cast<Index>(h) * n;
            for (int j = 0; j < n; ++j)
                oh[j] = RowDot(p, n, j, [rh](int k) { return rh[k]; });
        }
        return true;
    });
}

// Computes R' S, of c rows and n columns, for a dense or a sparse R. The two branches fill o
// differently: the dense one assigns each element from a dot product, the sparse one accumulates
// row by row.
bool AkSymMatrix::ComputeRTransS(const IAkRectMatrix& r, IAkRectMatrix& out) const {
    const int n = nRows;
    const int kind = r.GetMatrixType();
    if (n < 0 || r.GetNRows() != n || out.GetMatrixType() != kDense || (kind != kDense && kind != kSparse))
        return false;
    const int c = r.GetNCols();
    AkRectMatrix& target = static_cast<AkRectMatrix&>(out);
    return IntoRect(target, &out == &r, [&](AkRectMatrix& o) {
        if (o.GetNRows() != c || o.GetNCols() != n) {
            if (!o.Resize(c, n) || o.GetNRows() != c || o.GetNCols() != n)
                return false;
        }
        const double* p = data.data();
        double* op = o.AsVector().data();
        if (kind == kDense) {
            const double* rp = DenseData(r);
            for (int i = 0; i < c; ++i) {
                double* oi = op + static_cast<Index>(i) * n;
                for (int j = 0; j < n; ++j)
                    oi[j] = RowDot(p, n, j, [rp, i, c](int k) { return rp[static_cast<Index>(k) * c + i]; });
            }
        } else {
            // The sparse branch only adds, so old contents would end up in the result. A stored
            // element R(k, i) = v contributes v times row k of S to row i of the result, and rows
            // of R without stored elements cost almost nothing.
            o.Clear();
            const AkSparseRectMatrix& z = static_cast<const AkSparseRectMatrix&>(r);
            for (int k = 0; k < n; ++k)
                ForSparseRow(z, k, [&](int i, double v) { AddRow(p, k, n, v, op + static_cast<Index>(i) * n); });
        }
        return true;
    });
}

// Computes R S R', of order rows, lower triangle only. R is a rectangular object and out a
// symmetric one, so this matrix is the one operand that out can coincide with.
bool AkSymMatrix::ComputeRSRTrans(const IAkRectMatrix& r, IAkSymMatrix& out) const {
    const int n = nRows;
    const int kind = r.GetMatrixType();
    if (n < 0 || r.GetNCols() != n || out.GetType() != 0 || (kind != kDense && kind != kSparse))
        return false;
    const int rows = r.GetNRows();
    AkSymMatrix& target = static_cast<AkSymMatrix&>(out);
    return IntoSym(target, &out == this, [&](AkSymMatrix& o) {
        if (!Prepare(o, rows))
            return false;
        const double* p = data.data();
        double* op = o.data.data();
        if (kind == kDense) {
            const double* rp = DenseData(r);
            // For each row a and index k, t is (R S)(a, k), formed once and then spread over all b
            // <= a as t * R(b, k). This takes one RowDot per pair (a, k) instead of one per
            // triple. The sums rely on Prepare having cleared o.
            for (int a = 0; a < rows; ++a) {
                const double* ra = rp + static_cast<Index>(a) * n;
                double* oa = op + PackedIndex(a, 0);
                for (int k = 0; k < n; ++k) {
                    const double t = RowDot(p, n, k, [ra](int q) { return ra[q]; });
                    const double* col = rp + k;
                    for (int b = 0; b <= a; ++b)
                        oa[b] += t * col[static_cast<Index>(b) * n];
                }
            }
        } else {
            const AkSparseRectMatrix& z = static_cast<const AkSparseRectMatrix&>(r);
            // Each pair of rows a >= b is handled alone: the two nested row walks visit each
            // combination of a stored R(a, q) with a stored R(b, s). The work per element is the
            // product of the two rows' stored counts, whatever the order of S. P2 is needed
            // because q and s come in any order relative to each other.
            for (int a = 0; a < rows; ++a) {
                double* oa = op + PackedIndex(a, 0);
                for (int b = 0; b <= a; ++b) {
                    double t = 0.0;
                    ForSparseRow(z, a, [&](int q, double va) {
                        ForSparseRow(z, b, [&](int s, double vb) { t += va * p[P2(q, s)] * vb; });
                    });
                    oa[b] = t;
                }
            }
        }
        return true;
    });
}

// Computes R' S R, of order c, the number of columns of R. Both branches accumulate into the
// storage cleared by Prepare, and write only positions with a >= b, since PackedIndex addresses
// the lower triangle.
bool AkSymMatrix::ComputeRTransSR(const IAkRectMatrix& r, IAkSymMatrix& out) const {
    const int n = nRows;
    const int kind = r.GetMatrixType();
    if (n < 0 || r.GetNRows() != n || out.GetType() != 0 || (kind != kDense && kind != kSparse))
        return false;
    const int c = r.GetNCols();
    AkSymMatrix& target = static_cast<AkSymMatrix&>(out);
    return IntoSym(target, &out == this, [&](AkSymMatrix& o) {
        if (!Prepare(o, c))
            return false;
        const double* p = data.data();
        double* op = o.data.data();
        if (kind == kDense) {
            const double* rp = DenseData(r);
            for (int l = 0; l < n; ++l) {
                const double* rl = rp + static_cast<Index>(l) * c;
                for (int a = 0; a < c; ++a) {
                    // (R' S)(a, l), then out(a, b) += (R' S)(a, l) R(l, b).
                    const double t = RowDot(p, n, l, [rp, a, c](int k) { return rp[static_cast<Index>(k) * c + a]; });
                    double* oa = op + PackedIndex(a, 0);
                    for (int b = 0; b <= a; ++b)
                        oa[b] += t * rl[b];
                }
            }
        } else {
            // Every pair of rows (k, l): R(k, a) S(k, l) R(l, b) into out(a, b), a >= b.
            const AkSparseRectMatrix& z = static_cast<const AkSparseRectMatrix&>(r);
            // All ordered pairs (k, l) have to be visited, not just k >= l, because each stored
            // element is a sum over the full square. With one column R = (1, 2)' and S having rows
            // (1, 3) and (3, 5), the four terms are 1 + 6 + 6 + 20 = 33. Pairs with a < b belong
            // to the upper triangle, which holds the same values by symmetry and is not stored.
            for (int k = 0; k < n; ++k) {
                for (int l = 0; l < n; ++l) {
                    const double s = p[P2(k, l)];
                    ForSparseRow(z, k, [&](int a, double va) {
                        const double x = va * s;
                        ForSparseRow(z, l, [&](int b, double vb) {
                            if (a >= b)
                                op[PackedIndex(a, b)] += x * vb;
                        });
                    });
                }
            }
        }
        return true;
    });
}

// The product of two symmetric matrices is in general not symmetric, so the result is a full dense
// n x n matrix. No temporary is needed: out is a rectangular object and both operands are packed
// symmetric ones. s2 may be this matrix.
bool AkSymMatrix::ComputeSS(const IAkSymMatrix& s2, IAkRectMatrix& out) const {
    const int n = nRows;
    if (n < 0 || s2.GetType() != 0 || s2.GetNRows() != n || out.GetMatrixType() != kDense)
        return false;
    AkRectMatrix& target = static_cast<AkRectMatrix&>(out);
    if (!ShapeOnly(target, n, n))
        return false;
    const double* p = data.data();
    const double* q = static_cast<const AkSymMatrix&>(s2).data.data();
    double* op = target.AsVector().data();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            op[static_cast<Index>(i) * n + j] = RowDot(p, n, i, [q, j](int k) { return q[P2(k, j)]; });
    return true;
}

// Since S is symmetric, S'S equals S S, and element (i, j) is the dot product of rows i and j. For
// rows (1, 2) and (2, 3), element (1, 0) is 2 * 1 + 3 * 2 = 8. There is no status: an out of
// another type than packed is left unchanged, and a failure to size the result is not reported, so
// a caller that needs to know has to look at out.
void AkSymMatrix::ComputeSTransS(IAkSymMatrix& out) const {
    const int n = nRows;
    if (n < 0 || out.GetType() != 0)
        return;
    AkSymMatrix& target = static_cast<AkSymMatrix&>(out);
    IntoSym(target, &out == this, [&](AkSymMatrix& o) {
        if (!SizeOnly(o, n))
            return false;
        const double* p = data.data();
        double* op = o.data.data();
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j)
                op[PackedIndex(i, j)] = RowDot(p, n, i, [p, j](int k) { return p[P2(j, k)]; });
        return true;
    });
}

// Turns this matrix into R R', of order rows, discarding its former contents. Each stored element
// is assigned from a dot product of two rows of R, so the storage need not be zero beforehand.
bool AkSymMatrix::ComputeRByRTrans(const IAkRectMatrix& r) {
    const int rows = r.GetNRows(), cols = r.GetNCols();
    if (!SetNRows(rows, false))
        return false;
    double* p = data.data();
    if (r.GetMatrixType() == kDense && cols >= 0) {
        const double* rp = DenseData(r);
        for (int i = 0; i < nRows; ++i) {
            const double* ri = rp + static_cast<Index>(i) * cols;
            for (int j = 0; j <= i; ++j) {
                const double* rj = rp + static_cast<Index>(j) * cols;
                double s = 0.0;
                for (int c = 0; c < cols; ++c)
                    s += ri[c] * rj[c];
                p[PackedIndex(i, j)] = s;
            }
        }
        return true;
    }
    // Kinds other than dense go through the interface's own row products, which avoids any
    // assumption about how they are stored.
    for (int i = 0; i < nRows; ++i)
        for (int j = 0; j <= i; ++j)
            p[PackedIndex(i, j)] = r.DotProductRows(i, j);
    return true;
}

// Turns this matrix into R'R, of order cols. The dense and sparse branches accumulate one row of R
// at a time and so count on SetNRows(cols, true) leaving zeros. Going by rows follows the storage
// order of R. For R with rows (1, 2) and (3, 4), element (1, 0) builds up as 2 * 1 + 4 * 3 = 14.
bool AkSymMatrix::ComputeRTransByR(const IAkRectMatrix& r) {
    const int rows = r.GetNRows(), cols = r.GetNCols();
    if (!SetNRows(cols, true))
        return false;
    double* p = data.data();
    const int kind = r.GetMatrixType();
    if (kind == kDense && rows >= 0) {
        const double* rp = DenseData(r);
        for (int k = 0; k < rows; ++k) {
            const double* rk = rp + static_cast<Index>(k) * cols;
            for (int a = 0; a < nRows; ++a) {
                double* pa = p + PackedIndex(a, 0);
                const double x = rk[a];
                for (int b = 0; b <= a; ++b)
                    pa[b] += x * rk[b];
            }
        }
        return true;
    }
    if (kind == kSparse) {
        const AkSparseRectMatrix& z = static_cast<const AkSparseRectMatrix&>(r);
        // A row contributes the products of all pairs of its own stored elements. The inner walk
        // meets each pair of different columns in both orders, and the test a >= b keeps the one
        // that lies in the stored triangle.
        for (int k = 0; k < rows; ++k) {
            ForSparseRow(z, k, [&](int a, double va) {
                ForSparseRow(z, k, [&](int b, double vb) {
                    if (a >= b)
                        p[PackedIndex(a, b)] += va * vb;
                });
            });
        }
        return true;
    }
    for (int i = 0; i < nRows; ++i)
        for (int j = 0; j <= i; ++j)
            p[PackedIndex(i, j)] = r.DotProductCol(i, j);
    return true;
}

// Computes D S D', where D is block-diagonal with d = n / c copies of R on its diagonal, without
// ever building D. The order of S must be a multiple of c. With n = 6 and R of 2 rows and 3
// columns, d is 2 and the result has order 4.
bool AkSymMatrix::ComputeRDiagSRDiagTrans(const AkRectMatrix& r, AkSymMatrix& out) const {
    const int n = nRows;
    const int rows = r.GetNRows(), c = r.GetNCols();
    if (n < 0 || rows <= 0 || c <= 0 || n % c != 0)
        return false;
    const int d = n / c;
    // The order of the result is formed in 64 bits because it can exceed int although n and rows
    // both fit: d = 50000 with 50000 rows gives 2500000000, which is refused.
    const int64_t size = static_cast<int64_t>(d) * rows;
    if (size > std::numeric_limits<int>::max())
        return false;
    const int total = static_cast<int>(size);
    return IntoSym(out, &out == this, [&](AkSymMatrix& o) {
        if (o.GetNRows() != total && !o.Resize(total))
            return false;
        if (o.GetNRows() != total)
            return false;
        o.Clear();
        const double* p = data.data();
        const double* rp = r.AsVectorConst().data();
        double* op = o.data.data();
        for (int beta = 0; beta < d; ++beta) {
            for (int a = 0; a < rows; ++a) {
                const int orow = beta * rows + a;
                const double* ra = rp + static_cast<Index>(a) * c;
                double* oo = op + PackedIndex(orow, 0);
                // Columns of S in the copies up to beta; later copies lie above the diagonal.
                for (int col = 0; col < (beta + 1) * c; ++col) {
                    // t is (D S)(orow, col): row a of R against the c rows of S that belong to
                    // copy beta. It is then spread over the result columns of copy gamma, the copy
                    // that col falls in. With c = 3 and rows = 2, col = 4 gives gamma = 1 and l =
                    // 1, so the result columns are 2 and 3. Within the copy gamma = beta some of
                    // these lie right of the diagonal and are skipped.
                    double t = 0.0;
                    for (int k = 0; k < c; ++k)
                        t += ra[k] * p[P2(beta * c + k, col)];
                    const int gamma = col / c, l = col % c;
                    for (int b = 0; b < rows; ++b) {
                        const int ocol = gamma * rows + b;
                        if (ocol <= orow)
                            oo[ocol] += t * rp[static_cast<Index>(b) * c + l];
                    }
                }
            }
        }
        return true;
    });
}

namespace {

// out (cleared, c x c) += X + X', X = R1' S R2 with R1(k, a) = r1(k, a).
template <class R1>
void SymmetrizedRectProduct(const double* p, int n, R1 r1, const double* r2, int c, double* o) {
    // t is (R1' S)(a, l), and t * R2(l, b) is a term of X(a, b). X(a, b) and X(b, a) both land at
    // the same stored position, which gives their sum. A diagonal element is met once and is
    // therefore doubled. For X with rows (1, 2) and (3, 4) the stored result is 2, then 5 and 8.
    // R1 is passed as a callable so that the left factor can also be a window of a packed matrix.
    for (int a = 0; a < c; ++a) {
        for (int l = 0; l < n; ++l) {
            const double t = RowDot(p, n, l, [&r1, a](int k) { return r1(k, a); });
            const double* rl = r2 + static_cast<Index>(l) * c;
            for (int b = 0; b < c; ++b) {
                const double x = t * rl[b];
                if (b < a)
                    o[AkSymMatrix::PackedIndex(a, b)] += x;
                else if (b > a)
                    o[AkSymMatrix::PackedIndex(b, a)] += x;
                else
                    o[AkSymMatrix::PackedIndex(a, a)] += 2.0 * x;
            }
        }
    }
}

} // namespace

// Computes R1' S R2 + R2' S R1, of order c. Unlike most products here, it refuses an empty S and
// matrices without columns instead of returning an empty result.
bool AkSymMatrix::ComputeRSRTrans2(const AkRectMatrix& r1, const AkRectMatrix& r2, AkSymMatrix& out) const {
    const int n = nRows;
    const int c = r1.GetNCols();
    if (n < 1 || r1.GetNRows() != n || r2.GetNRows() != n || c < 1 || r2.GetNCols() != c)
        return false;
    return IntoSym(out, &out == this, [&](AkSymMatrix& o) {
        if (!Prepare(o, c))
            return false;
        const double* a = r1.AsVectorConst().data();
        SymmetrizedRectProduct(
            data.data(), n, [a, c](int k, int col) { return a[static_cast<Index>(k) * c + col]; },
            r2.AsVectorConst().data(), c, o.data.data());
        return true;
    });
}

// Same sum as the other overload, but R1 is the n x c block of m that starts at row d and column
// e. The bound e + c <= d + 1 keeps the block's last column at or left of the diagonal in its
// first row, so each element can be read through PackedIndex without swapping indices. With d = 3
// and e = 0, c = 4 reaches the diagonal element (3, 3) and is accepted, while c = 5 is refused.
bool AkSymMatrix::ComputeRSRTrans2(const AkSymMatrix& m, int d, int e, const AkRectMatrix& r,
                                   AkSymMatrix& out) const {
    const int n = nRows;
    const int c = r.GetNCols();
    if (d < 0 || e < 0 || n < 1 || r.GetNRows() != n || c < 1 || static_cast<int64_t>(m.nRows) < static_cast<int64_t>(d) + n ||
        static_cast<int64_t>(e) + c > static_cast<int64_t>(d) + 1)
        return false;
    return IntoSym(out, &out == this || &out == &m, [&](AkSymMatrix& o) {
        if (!Prepare(o, c))
            return false;
        const double* q = m.data.data();
        SymmetrizedRectProduct(
            data.data(), n, [q, d, e](int k, int col) { return q[PackedIndex(d + k, e + col)]; },
            r.AsVectorConst().data(), c, o.data.data());
        return true;
    });
}

// The result has the order of b, and rows k to k + bn - 1 have to exist in this matrix. Each
// element of the lower triangle comes from a separate ComputeVBW call that is given b, so b and
// this matrix must stay unchanged until the last one. That is why out equal to either goes through
// a temporary.
bool AkSymMatrix::ComputeSSubBSSub(int k, const IAkSymMatrix& b, AkSymMatrix& out) const {
    const int bn = b.GetNRows();
    if (k < 0 || bn < 0 || static_cast<int64_t>(k) + bn > nRows)
        return false;
    const bool alias = &out == this || static_cast<const void*>(&out) == static_cast<const void*>(&b);
    return IntoSym(out, alias, [&](AkSymMatrix& o) {
        if (!SizeOnly(o, bn))
            return false;
        double* op = o.data.data();
        for (int i = 0; i < bn; ++i) {
            for (int j = 0; j <= i; ++j) {
                double v = 0.0;
                ComputeVBW(k, i, j, b, v);
                op[PackedIndex(i, j)] = v;
            }
        }
        return true;
    });
}

// Here the result has order m, which may exceed that of b: b has to fit into the window of m
// positions after being shifted by off. With m = 5 and b of order 3, off = 2 is the largest shift
// accepted.
bool AkSymMatrix::ComputeSSubBSSub(int k, int m, const IAkSymMatrix& b, int off, AkSymMatrix& out) const {
    const int bn = b.GetNRows();
    if (k < 0 || off < 0 || m < 0 || bn < 0 || static_cast<int64_t>(k) + m > nRows ||
        static_cast<int64_t>(m) < static_cast<int64_t>(bn) + off)
        return false;
    const bool alias = &out == this || static_cast<const void*>(&out) == static_cast<const void*>(&b);
    return IntoSym(out, alias, [&](AkSymMatrix& o) {
        if (!SizeOnly(o, m))
            return false;
        double* op = o.data.data();
        for (int i = 0; i < m; ++i) {
            for (int j = 0; j <= i; ++j) {
                double v = 0.0;
                ComputeVBW(k, i, j, b, m, off, v);
                op[PackedIndex(i, j)] = v;
            }
        }
        return true;
    });
}

// ---------------------------------------------------------------------------------------
// Products into a vector

namespace {

// Reads from a copy when the output vector is also an input.
const std::vector<double>& Distinct(const std::vector<double>& in, const std::vector<double>& out,
                                    std::vector<double>& copy) {
    // The test compares vector objects, not contents. Callers have to take this reference before
    // they resize or clear out, since otherwise the input would already be changed when it is
    // copied. The returned reference may point at copy, so copy has to live as long as it is used.
    if (&in != &out)
        return in;
    copy = in;
    return copy;
}

} // namespace

// Computes S v from the first n elements of v; further ones are ignored. On success out has
// exactly n elements. A refused call returns before out is touched.
bool AkSymMatrix::ComputeSV(const std::vector<double>& v, std::vector<double>& out) const {
    const int n = nRows;
    if (n < 0 || v.size() < U(n))
        return false;
    std::vector<double> copy;
    const std::vector<double>& x = Distinct(v, out, copy);
    if (out.size() != U(n))
        out.resize(U(n));
    const double* p = data.data();
    const double* xp = x.data();
    for (int i = 0; i < n; ++i)
        out[U(i)] = RowDot(p, n, i, [xp](int k) { return xp[k]; });
    return true;
}

// Uses only the leading m x m block of S. Unlike the full product, out is enlarged when too short
// but never shortened, so elements from position m on keep their values.
bool AkSymMatrix::ComputeSV(int m, const std::vector<double>& v, std::vector<double>& out) const {
    if (m < 0 || m > nRows || v.size() < U(m))
        return false;
    std::vector<double> copy;
    const std::vector<double>& x = Distinct(v, out, copy);
    if (out.size() < U(m))
        out.resize(U(m));
    const double* p = data.data();
    const double* xp = x.data();
    for (int i = 0; i < m; ++i)
        out[U(i)] = RowDotPart(p, i, m, [xp](int k) { return xp[k]; });
    return true;
}

bool AkSymMatrix::ComputeSV(const std::vector<int>& idx, const std::vector<double>& val,
                            std::vector<double>& out) const {
    const int n = nRows;
    // Ascending indices: the first and the last bound all of them.
    if (n < 0 || idx.size() != val.size() || (!idx.empty() && (idx.front() < 0 || idx.back() >= n)))
        return false;
    std::vector<double> copy;
    const std::vector<double>& x = Distinct(val, out, copy);
    out.assign(U(n), 0.0);
    const double* p = data.data();
    // S v is the sum of val times the matching columns of S, and by symmetry a column is a row, so
    // AddRow does the work. For rows (1, 2) and (2, 3) with the single entry 4 at index 1, out is
    // 4 * (2, 3) = (8, 12). Repeated indices add up, and an empty index list leaves n zeros.
    for (std::size_t t = 0; t < idx.size(); ++t)
        AddRow(p, idx[t], n, x[t], out.data());
    return true;
}

bool AkSymMatrix::ComputeRTransSV(const IAkRectMatrix& r, const std::vector<double>& v,
                                  std::vector<double>& out) const {
    const int n = nRows;
    const int kind = r.GetMatrixType();
    if (n < 0 || r.GetNRows() != n || v.size() != U(n) || (kind != kDense && kind != kSparse))
        return false;
    const int c = r.GetNCols();
    std::vector<double> copy;
    const std::vector<double>& x = Distinct(v, out, copy);
    out.assign(U(c > 0 ? c : 0), 0.0);
    const double* p = data.data();
    const double* xp = x.data();
    // out = R' (S v): each (S v)_l is formed once and spread over row l of R.
    if (kind == kDense) {
        const double* rp = DenseData(r);
        for (int l = 0; l < n; ++l) {
            const double u = RowDot(p, n, l, [xp](int k) { return xp[k]; });
            const double* rl = rp + static_cast<Index>(l) * c;
            for (int i = 0; i < c; ++i)
                out[U(i)] += rl[i] * u;
        }
    } else {
        const AkSparseRectMatrix& z = static_cast<const AkSparseRectMatrix&>(r);
        for (int l = 0; l < n; ++l) {
            // u is formed on the first stored element that the walk delivers, so a row of R
            // without any costs no dot product with S.
            bool formed = false;
            double u = 0.0;
            ForSparseRow(z, l, [&](int i, double rv) {
                if (!formed) {
                    u = RowDot(p, n, l, [xp](int k) { return xp[k]; });
                    formed = true;
                }
                out[U(i)] += rv * u;
            });
        }
    }
    return true;
}

// Takes the stored triangle as a lower triangular L, not as half of a symmetric matrix, and
// computes L v. With rows (2) and (1, 3) and v = (4, 5), out[1] = 4 + 15 = 19 comes first, then
// out[0] = 8. In the other order an in-place call would read the new 8 for v[0] and get 23.
bool AkSymMatrix::ComputeLV(const std::vector<double>& v, std::vector<double>& out) const {
    const int n = nRows;
    if (n < 0 || v.size() != U(n))
        return false;
    if (out.size() != U(n))
        out.resize(U(n));
    const double* p = data.data();
    // From the last row up: out[i] reads v[0 .. i] only, so out may be v itself.
    for (int i = n - 1; i >= 0; --i) {
        const double* li = p + PackedIndex(i, 0);
        double s = 0.0;
        for (int k = 0; k <= i; ++k)
            s += li[k] * v[U(k)];
        out[U(i)] = s;
    }
    return true;
}

bool AkSymMatrix::ComputeLV(const std::vector<int>& idx, const std::vector<double>& val,
                            std::vector<double>& out) const {
    const int n = nRows;
    if (n < 0 || idx.size() != val.size() || (!idx.empty() && idx.front() < 0))
        return false;
    std::vector<double> copy;
    const std::vector<double>& x = Distinct(val, out, copy);
    if (out.size() != U(n))
        out.resize(U(n));
    const double* p = data.data();
    const std::size_t cnt = idx.size();
    for (int i = 0; i < n; ++i) {
        const double* li = p + PackedIndex(i, 0);
        double s = 0.0;
        // The scan of row i stops at the first index beyond i, so the indices have to ascend: with
        // {2, 0}, row 0 would stop at the 2 and miss the entry for 0. Indices at or past n are
        // never reached and so have no effect.
        for (std::size_t t = 0; t < cnt && idx[t] <= i; ++t)
            s += li[idx[t]] * x[t];
        out[U(i)] = s;
    }
    return true;
}

// Computes L'v, each element being a walk down one column from the diagonal. With rows (2) and (1,
// 3) and v = (4, 5), out is (2 * 4 + 1 * 5, 3 * 5) = (13, 15).
bool AkSymMatrix::ComputeLTransV(const std::vector<double>& v, std::vector<double>& out) const {
    const int n = nRows;
    if (n < 0 || v.size() != U(n))
        return false;
    if (out.size() != U(n))
        out.resize(U(n));
    const double* p = data.data();
    // From the first row down: out[i] reads v[i .. n) only, so out may be v itself.
    for (int i = 0; i < n; ++i)
        out[U(i)] = packed::LColDot(p, n, i, [&v](int k) { return v[U(k)]; });
    return true;
}

bool AkSymMatrix::ComputeLTransV(const std::vector<int>& idx, const std::vector<double>& val,
                                 std::vector<double>& out) const {
    const int n = nRows;
    if (n < 0 || idx.size() != val.size() || (!idx.empty() && idx.front() < 0))
        return false;
    std::vector<double> copy;
    const std::vector<double>& x = Distinct(val, out, copy);
    out.assign(U(n), 0.0);
    const double* p = data.data();
    // Entry (k, value) adds value L(k, i) to out[i] for i <= k.
    for (std::size_t t = 0; t < idx.size(); ++t) {
        const int k = idx[t];
        // An index at or past n is passed over without failing the call, whereas the ComputeSV
        // overload for indexed values returns false for it.
        if (k >= n)
            continue;
        const double* lk = p + PackedIndex(k, 0);
        for (int i = 0; i <= k; ++i)
            out[U(i)] += lk[i] * x[t];
    }
    return true;
}

// Multiplies the m x m diagonal block that starts at row and column s by v. The block is a full
// symmetric one, so k runs past i and P2 picks the stored mirror element. The sum s + m is taken
// in 64 bits so that large arguments cannot wrap past the bound. out is never shortened.
bool AkSymMatrix::SubSymSV(int m, int s, const std::vector<double>& v, std::vector<double>& out) const {
    if (m < 0 || s < 0 || static_cast<int64_t>(s) + m > nRows || v.size() < U(m))
        return false;
    std::vector<double> copy;
    const std::vector<double>& x = Distinct(v, out, copy);
    if (out.size() < U(m))
        out.resize(U(m));
    const double* p = data.data();
    for (int i = 0; i < m; ++i) {
        double t = 0.0;
        for (int k = 0; k < m; ++k)
            t += p[P2(s + i, s + k)] * x[U(k)];
        out[U(i)] = t;
    }
    return true;
}

namespace {

bool LowerBlockOk(int n, int k, int m, int r0, int c0) {
    // Accepts a block of k rows and m columns at (r0, c0) that lies wholly in the stored triangle.
    // The first row is the tightest, since later rows reach further right. With r0 = 4 and c0 = 2,
    // m = 3 ends on the diagonal element (4, 4) and passes, and m = 4 fails.
    return k >= 0 && m >= 0 && r0 >= 0 && c0 >= 0 && static_cast<int64_t>(r0) + k <= n &&
           static_cast<int64_t>(c0) + m <= static_cast<int64_t>(r0) + 1;
}

} // namespace

bool AkSymMatrix::SubSymRectV(int k, int m, int r0, int c0, const std::vector<double>& v,
                              std::vector<double>& out) const {
    if (!LowerBlockOk(nRows, k, m, r0, c0) || v.size() < U(m))
        return false;
    std::vector<double> copy;
    const std::vector<double>& x = Distinct(v, out, copy);
    if (out.size() < U(k))
        out.resize(U(k));
    const double* p = data.data();
    for (int a = 0; a < k; ++a) {
        // Since the block stays in the lower triangle, its part of a row is a consecutive run, but
        // the distance between rows grows. For r0 = 2 and c0 = 1 the runs start at positions 4 and
        // 7.
        const double* row = p + PackedIndex(r0 + a, c0);
        double t = 0.0;
        for (int b = 0; b < m; ++b)
            t += row[b] * x[U(b)];
        out[U(a)] = t;
    }
    return true;
}

// Transposed counterpart of SubSymRectV: v has one element per block row and the result one per
// block column. The block is still read by rows, each adding its multiple to out.
bool AkSymMatrix::SubSymRectTV(int k, int m, int r0, int c0, const std::vector<double>& v,
                               std::vector<double>& out) const {
    if (!LowerBlockOk(nRows, k, m, r0, c0) || v.size() < U(k))
        return false;
    std::vector<double> copy;
    const std::vector<double>& x = Distinct(v, out, copy);
    if (out.size() < U(m))
        out.resize(U(m));
    // The zeros are needed because the loop accumulates. They have to come after Distinct, or a
    // call with v and out the same vector would wipe its own input. Elements from m on are left
    // alone.
    std::fill(out.begin(), out.begin() + m, 0.0);
    const double* p = data.data();
    for (int a = 0; a < k; ++a) {
        const double* row = p + PackedIndex(r0 + a, c0);
        const double xa = x[U(a)];
        for (int b = 0; b < m; ++b)
            out[U(b)] += row[b] * xa;
    }
    return true;
}

// Reads x from vec at d and writes L'x, the same values as the row vector x'L, to vec at s. Both
// stretches hold n elements and have to fit into vec, which is never resized. With n = 3 and d =
// 0, s = 3 is the first start accepted after x, because s = 2 would overwrite x(2) before later
// elements have read it.
bool AkSymMatrix::ComputeVecPartByL(std::vector<double>& vec, int d, int s) const {
    const int64_t n = nRows > 0 ? nRows : 0;
    const int64_t len = static_cast<int64_t>(vec.size());
    if (nRows < 0 || d < 0 || s < 0 || d + n > len || s + n > len)
        return false;
    // y is written while x is still read: the ranges must not overlap.
    if (n > 0 && s < d + n && d < s + n)
        return false;
    const double* p = data.data();
    double* v = vec.data();
    for (int i = 0; i < n; ++i)
        v[s + i] = packed::LColDot(p, static_cast<int>(n), i, [v, d](int k) { return v[d + k]; });
    return true;
}

// As ComputeVecPartByL, but x(k) is at d + k t + k(k - 1)/2, so the step grows by one each time,
// as it does down a column of a packed triangle. With d = 1 and t = 2 the positions are 1, 3, 6,
// which is column 0 from row 1 on.
bool AkSymMatrix::ComputeVecIIncPartByL(std::vector<double>& vec, int d, int t, int s) const {
    const int n = nRows;
    const int64_t len = static_cast<int64_t>(vec.size());
    if (n < 0 || d < 0 || t <= 0 || s < 0 || static_cast<int64_t>(s) + n > len)
        return false;
    // An empty matrix is done here, before the last position is computed from n - 1.
    if (n == 0)
        return true;
    // Because t is positive the positions increase, so checking the last one against the length
    // bounds them all. It is computed in 64 bits since it grows with the square of n.
    const int64_t last = packed::WalkPos(d, t, n - 1);
    if (last >= len)
        return false;
    // The written range lies wholly before the walk or wholly after its last position.
    if (!(static_cast<int64_t>(s) + n <= d || s > last))
        return false;
    const double* p = data.data();
    double* v = vec.data();
    for (int i = 0; i < n; ++i)
        v[s + i] = packed::LColDot(p, n, i, [v, d, t](int k) { return v[packed::WalkPos(d, t, k)]; });
    return true;
}

} // namespace ReVero_820
