// The diagonal matrix's operations whose symmetric operand or result may be of any kind: the
// traces of products, the sandwich products and the products that write a packed symmetric
// result. They dispatch on the operands' kinds, so they sit above all three kinds; the
// diagonal matrix itself includes none of the others.

#include "statbase/matrix/AkDiagMatrix.h"

#include "matrix/AkDiagMatrixHelpers.h"
#include "matrix/AkSymKinds.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/matrix/IAkRectMatrix.h"

#include <cstddef>
#include <vector>

namespace ReVero_820 {

using AkCommon_820::AkMV;
using symkinds::ElemOf;
using symkinds::PrepareTarget;
using symkinds::WithKind;

using diaghelpers::DiagValues;
using diaghelpers::Index;
using diaghelpers::PutRect;
using diaghelpers::Shape;
using diaghelpers::U;

namespace {

// A symmetric target's element write that must not be lost: false only when a non-zero
// value falls on a place the target cannot hold (a structural zero of a diagonal or
// block-diagonal target).
inline bool Put(IAkSymMatrix& t, int i, int j, double x) {
    return t.SetElem(i, j, x) || x == 0.0;
}

} // namespace

// Needs only the diagonal of m, since element (i, i) of the product is d_i * m_ii: values (2, 3)
// against a diagonal (4, 5) give 23. A size mismatch yields the missing value.
double AkDiagMatrix::TraceOfProduct(const IAkSymMatrix& m) const {
    if (m.GetNRows() != fiN)
        return AkMV::Missing();
    return WithKind(m, [&](const auto& s) {
        double t = 0.0;
        for (int i = 0; i < fiN; ++i)
            t += fvValues[U(i)] * ElemOf(s, i, i);
        return t;
    });
}

double AkDiagMatrix::TraceOfProductOfThree(const IAkSymMatrix& a, const IAkSymMatrix& b) const {
    if (a.GetNRows() != fiN || b.GetNRows() != fiN)
        return AkMV::Missing();
    // One diagonal factor is enough to cancel all terms with i != k in the general sum below, so a
    // single loop gives the same trace.
    if (a.GetType() == 1 || b.GetType() == 1) {
        return WithKind(a, [&](const auto& am) {
            return WithKind(b, [&](const auto& bm) {
                double t = 0.0;
                for (int i = 0; i < fiN; ++i)
                    t += fvValues[U(i)] * ElemOf(am, i, i) * ElemOf(bm, i, i);
                return t;
            });
        });
    }
    // The trace of A * D * B, summed over all pairs. With D = (1, 2), A = [1 2; 2 3] and B all
    // ones, row 0 gives 1 + 4, row 1 gives 2 + 6, and the trace is 13.
    return WithKind(a, [&](const auto& am) {
        return WithKind(b, [&](const auto& bm) {
            double t = 0.0;
            for (int i = 0; i < fiN; ++i)
                for (int k = 0; k < fiN; ++k)
                    t += ElemOf(am, i, k) * fvValues[U(k)] * ElemOf(bm, k, i);
            return t;
        });
    });
}

// Scales element (i, j) of the packed matrix g by d_i and d_j. With d = (2, 3), g = (1, 4, 5)
// becomes (4, 24, 45).
bool AkDiagMatrix::ComputeGMG(const std::vector<double>& g, AkSymMatrix& out) const {
    if (g.size() != AkSymMatrix::PackedSize(fiN))
        return false;
    if (!PrepareTarget(out, fiN))
        return false;
    double* o = out.AsVector().data();
    const double* gp = g.data();
    std::size_t pos = 0;
    for (int i = 0; i < fiN; ++i) {
        const double di = fvValues[U(i)];
        // pos runs along with the packed lower triangle, row by row: (0,0), (1,0), (1,1), (2,0)
        // and so on, so g and the result share one index.
        for (int j = 0; j <= i; ++j, ++pos)
            o[pos] = di * gp[pos] * fvValues[U(j)];
    }
    return true;
}

// Forms G*D*N + N*D*G, which is symmetric even where G*D*N alone is not. The target is cleared
// before the operands are read, so out must be an object other than g, n and this matrix.
bool AkDiagMatrix::ComputeMGN(const IAkSymMatrix& g, const IAkSymMatrix& n, IAkSymMatrix& out) const {
    if (g.GetNRows() != fiN || n.GetNRows() != fiN)
        return false;
    // A diagonal target can take the result only when both operands are diagonal; the two terms
    // are then equal, hence the factor 2.
    if (out.GetType() == 1) {
        if (g.GetType() != 1 || n.GetType() != 1)
            return false;
        AkDiagMatrix& t = static_cast<AkDiagMatrix&>(out);
        if (t.GetNRows() != fiN && !t.Resize(fiN))
            return false;
        t.Clear();
        const std::vector<double>& gv = DiagValues(g);
        const std::vector<double>& nv = DiagValues(n);
        for (int i = 0; i < fiN; ++i)
            t.fvValues[U(i)] = 2.0 * fvValues[U(i)] * gv[U(i)] * nv[U(i)];
        return true;
    }
    // Past this point everything has to be packed symmetric; other mixtures of kinds are refused
    // before out is touched.
    if (out.GetType() != 0 || g.GetType() != 0 || n.GetType() != 0)
        return false;
    AkSymMatrix& t = static_cast<AkSymMatrix&>(out);
    if (t.GetNRows() != fiN && !t.Resize(fiN))
        return false;
    t.Clear();
    const AkSymMatrix& gm = static_cast<const AkSymMatrix&>(g);
    const AkSymMatrix& nm = static_cast<const AkSymMatrix&>(n);
    double* o = t.AsVector().data();
    std::size_t pos = 0;
    for (int i = 0; i < fiN; ++i) {
        for (int j = 0; j <= i; ++j, ++pos) {
            double s = 0.0;
            for (int k = 0; k < fiN; ++k)
                s += fvValues[U(k)] * (ElemOf(gm, i, k) * ElemOf(nm, j, k) + ElemOf(nm, i, k) * ElemOf(gm, j, k));
            // Both terms are summed in one pass, reading column j as row j thanks to symmetry. For
            // n = 1 with d = 2, g = 3 and n = 5 this is 2 * (15 + 15) = 60, the same as the
            // diagonal branch gives.
            o[pos] = s;
        }
    }
    return true;
}

// Forms D*S*D. A diagonal target with an s of another kind is refused at the start, before the
// target is reshaped.
bool AkDiagMatrix::ComputeGSG(const IAkSymMatrix& s, IAkSymMatrix& out) const {
    if (s.GetNRows() != fiN || (s.GetType() != 1 && out.GetType() == 1))
        return false;
    if (fiN < 1)
        return PrepareTarget(out, 0);
    if (!PrepareTarget(out, fiN))
        return false;
    if (s.GetType() == 1) {
        const std::vector<double>& sv = DiagValues(s);
        for (int i = 0; i < fiN; ++i) {
            const double d = fvValues[U(i)];
            out.SetElem(i, i, sv[U(i)] * (d * d));
        }
        return true;
    }
    // Only the lower triangle is written; the target is symmetric, so that covers both halves.
    return WithKind(s, [&](const auto& sm) {
        for (int i = 0; i < fiN; ++i) {
            const double di = fvValues[U(i)];
            for (int j = 0; j <= i; ++j) {
                if (!out.SetElem(i, j, fvValues[U(j)] * ElemOf(sm, i, j) * di))
                    return false;
            }
        }
        return true;
    });
}

// Forms L*D*L', taking l as lower triangular although its type is symmetric: only places on or
// below its diagonal enter. With rows (1) and (2, 3) and d = (4, 5) the result is 4, 8, 61.
bool AkDiagMatrix::ComputeLSLTrans(const IAkSymMatrix& l, IAkSymMatrix& out) const {
    if (l.GetNRows() != fiN)
        return false;
    if (!PrepareTarget(out, fiN))
        return false;
    if (l.GetType() == 1) {
        const std::vector<double>& lv = DiagValues(l);
        for (int i = 0; i < fiN; ++i)
            out.SetElem(i, i, fvValues[U(i)] * lv[U(i)] * lv[U(i)]);
        return true;
    }
    if (l.GetType() == 0) {
        const double* lp = static_cast<const AkSymMatrix&>(l).AsVectorConst().data();
        for (int i = 0; i < fiN; ++i) {
            // Rows i and j go in with lengths i + 1 and j + 1, because the factor has nothing to
            // the right of its diagonal.
            const double* ri = lp + AkSymMatrix::PackedIndex(i, 0);
            for (int j = 0; j <= i; ++j) {
                const double* rj = lp + AkSymMatrix::PackedIndex(j, 0);
                if (!Put(out, i, j, ComputeVSWParts(ri, i + 1, rj, j + 1)))
                    return false;
            }
        }
        return true;
    }
    return WithKind(l, [&](const auto& lm) {
        for (int i = 0; i < fiN; ++i) {
            for (int j = 0; j <= i; ++j) {
                double s = 0.0;
                // The sum stops at j, the shorter of the two rows. ElemOf(lm, k, j) names a place
                // on or above the diagonal and stands for the factor's element (j, k).
                for (int k = 0; k <= j; ++k)
                    s += ElemOf(lm, i, k) * fvValues[U(k)] * ElemOf(lm, k, j);
                if (!Put(out, i, j, s))
                    return false;
            }
        }
        return true;
    });
}

// Forms L'*D*L for each of the copies of l laid along the diagonal, each with its own stretch of
// the diagonal values. Sizes must match exactly: an l of 2 rows with 3 copies needs 6 values here.
bool AkDiagMatrix::ComputeLTransSL(const IAkSymMatrix& l, IAkSymMatrix& out, int copies) const {
    const int m = l.GetNRows();
    // The product is taken in 64 bits, so large sizes cannot overflow int and match by accident.
    if (static_cast<int64_t>(m) * copies != fiN)
        return false;
    if (!PrepareTarget(out, fiN))
        return false;
    if (l.GetType() == 1) {
        const std::vector<double>& lv = DiagValues(l);
        for (int i = 0; i < m; ++i) {
            for (int b = 0; b < copies; ++b) {
                // Position of row i within block b: i = 1, b = 2 and m = 2 give 5. The factor's
                // value is shared by the blocks, the diagonal value is not.
                const int p = i + b * m;
                out.SetElem(p, p, fvValues[U(p)] * lv[U(i)] * lv[U(i)]);
            }
        }
        return true;
    }
    return WithKind(l, [&](const auto& lm) {
        for (int b = 0; b < copies; ++b) {
            // Places between two different blocks are not written at all, so they rely on
            // PrepareTarget for their zeros.
            const int off = b * m;
            for (int j = 0; j < m; ++j) {
                for (int c = m - 1; c >= j; --c) {
                    double s = 0.0;
                    // Starts no lower than c, the larger column, because a lower triangular factor
                    // has zeros above its diagonal. The second factor is the element (r, c), read
                    // through its mirrored place.
                    for (int r = m - 1; r >= c; --r)
                        s += ElemOf(lm, r, j) * fvValues[U(r + off)] * ElemOf(lm, c, r);
                    if (!Put(out, j + off, c + off, s))
                        return false;
                }
            }
        }
        return true;
    });
}

// Row i of a diagonal matrix has one element that can be non-zero, so its product with column j of
// the packed matrix is a single multiplication.
double AkDiagMatrix::ComputeRowDotProductS(int i, const std::vector<double>& packed, int j) const {
    if (i < 0 || i >= fiN || j < 0 || j >= fiN || packed.size() != AkSymMatrix::PackedSize(fiN))
        return AkMV::Missing();
    // Only the lower triangle is stored, so the larger index has to come first: (1, 2) is read at
    // (2, 1), position 4.
    const std::size_t pos = i >= j ? AkSymMatrix::PackedIndex(i, j) : AkSymMatrix::PackedIndex(j, i);
    return fvValues[U(i)] * packed[pos];
}

// The product of two symmetric matrices need not be symmetric, hence the rectangular target. With
// d = (1, 2) and an off-diagonal element 3, out(0,1) is 3 but out(1,0) is 6.
bool AkDiagMatrix::ComputeSS(const IAkSymMatrix& s2, IAkRectMatrix& out) const {
    if (s2.GetNRows() != fiN)
        return false;
    // Shape keeps the contents of a target that already fits, so that case is cleared here; the
    // diagonal branch below writes only the diagonal and would leave old values around it.
    if (out.GetNRows() == fiN && out.GetNCols() == fiN)
        out.Clear();
    else if (!Shape(out, fiN, fiN))
        return false;
    return WithKind(s2, [&](const auto& sm) {
        if (s2.GetType() == 1) {
            for (int i = 0; i < fiN; ++i) {
                if (!PutRect(out, i, i, fvValues[U(i)] * ElemOf(sm, i, i)))
                    return false;
            }
            return true;
        }
        for (int i = 0; i < fiN; ++i) {
            const double di = fvValues[U(i)];
            for (int j = 0; j < fiN; ++j) {
                if (!PutRect(out, i, j, di * ElemOf(sm, j, i)))
                    return false;
            }
        }
        return true;
    });
}

// One element of D*P*D, where P is a packed matrix of m rows that may be smaller than this one;
// then only the first m diagonal values take part. For the data of the ComputeGMG example, (a, b)
// = (1, 0) gives 24.
double AkDiagMatrix::ComputeVSW(const std::vector<double>& packed, int m, int a, int b) const {
    if (m < 0 || packed.size() < AkSymMatrix::PackedSize(m) || a < 0 || a >= m || b < 0 || b >= m || m > fiN)
        return AkMV::Missing();
    const std::size_t pos = a >= b ? AkSymMatrix::PackedIndex(a, b) : AkSymMatrix::PackedIndex(b, a);
    return fvValues[U(a)] * packed[pos] * fvValues[U(b)];
}

// Forms R*D*R' as a sum over the columns of R, each adding d_c times the column's product with
// itself. For the single row (1, 2) and d = (3, 4) the result is 3 + 16 = 19.
bool AkDiagMatrix::ComputeRSRTrans(const IAkRectMatrix& r, IAkSymMatrix& out) const {
    if (r.GetNCols() != fiN || out.GetType() != 0)
        return false;
    const int m = r.GetNRows();
    AkSymMatrix& t = static_cast<AkSymMatrix&>(out);
    if (!PrepareTarget(t, m))
        return false;
    double* o = t.AsVector().data();
    for (int c = 0; c < fiN; ++c) {
        for (int i = 0; i < m; ++i) {
            const double s = fvValues[U(c)] * r.GetElem(i, c);
            double* row = o + AkSymMatrix::PackedIndex(i, 0);
            // Adds to what is there, so the target has to start from zeros.
            for (int j = 0; j <= i; ++j)
                row[j] += r.GetElem(j, c) * s;
        }
    }
    return true;
}

// Forms R'*D*R, the counterpart of ComputeRSRTrans, with the rows of R taking the part of the
// columns; the result has as many rows as R has columns.
bool AkDiagMatrix::ComputeRTransSR(const IAkRectMatrix& r, IAkSymMatrix& out) const {
    if (r.GetNRows() != fiN || out.GetType() != 0)
        return false;
    const int cols = r.GetNCols();
    AkSymMatrix& t = static_cast<AkSymMatrix&>(out);
    if (!PrepareTarget(t, cols))
        return false;
    double* o = t.AsVector().data();
    // Type 0 allows the cast and direct reading of the row-major values; for other kinds rp stays
    // null and elements are fetched through GetElem.
    const bool dense = r.GetMatrixType() == 0;
    const double* rp = dense ? static_cast<const AkRectMatrix&>(r).AsVectorConst().data() : nullptr;
    for (int k = 0; k < fiN; ++k) {
        const double dk = fvValues[U(k)];
        for (int i = 0; i < cols; ++i) {
            // The offset is computed in Index, not int: row 50000 of a matrix with 50000 columns
            // starts at 2.5e9, beyond a 32-bit int.
            const double s = dk * (dense ? rp[static_cast<Index>(k) * cols + i] : r.GetElem(k, i));
            double* row = o + AkSymMatrix::PackedIndex(i, 0);
            if (dense) {
                const double* rk = rp + static_cast<Index>(k) * cols;
                for (int j = 0; j <= i; ++j)
                    row[j] += rk[j] * s;
            } else {
                for (int j = 0; j <= i; ++j)
                    row[j] += r.GetElem(k, j) * s;
            }
        }
    }
    return true;
}

} // namespace ReVero_820
