// The packed symmetric matrix's quadratic forms and traces with a symmetric operand B of any
// kind: the band forms u' B w inside a band of this matrix and the trace of a product with a
// sub-matrix. They read B through its concrete kind, so they sit above all the kinds.

#include "statbase/matrix/AkSymMatrix.h"

#include "matrix/AkSymKinds.h"
#include "matrix/AkSymMatrixPackedKernels.h"
#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"

#include <cstdint>
#include <vector>

namespace ReVero_820 {

using packed::Pos;
using packed::U;

namespace {

// u' B w over the rows bStart .. bStart + count - 1 of B, u_r = S(rowA, colOff + r) and
// w_c = S(rowB, colOff + c) for r, c counted from bStart.
template <class B>
double BandForm(const double* p, int rowA, int rowB, int colOff, const B& b, int bStart, int count) {
    double total = 0.0;
    for (int r = 0; r < count; ++r) {
        const double ur = p[Pos(rowA, colOff + r)];
        const double wr = p[Pos(rowB, colOff + r)];
        for (int c = 0; c < r; ++c) {
            const double brc = symkinds::ElemOf(b, bStart + r, bStart + c);
            if (brc != 0.0)
                total += ur * brc * p[Pos(rowB, colOff + c)] + p[Pos(rowA, colOff + c)] * brc * wr;
        }
        total += ur * symkinds::ElemOf(b, bStart + r, bStart + r) * wr;
    }
    return total;
}

double BandFormDiag(const double* p, int rowA, int rowB, int colOff, const double* d, int count) {
    double total = 0.0;
    for (int r = 0; r < count; ++r)
        total += p[Pos(rowA, colOff + r)] * d[r] * p[Pos(rowB, colOff + r)];
    return total;
}

// The band form for each kind of B over its rows bStart .. bStart + count - 1 (for a
// block-diagonal B, a range made of whole blocks).
double BandFormAny(const double* p, int rowA, int rowB, int colOff, const IAkSymMatrix& b, int bStart, int count) {
    switch (b.GetType()) {
    case 1:
        return BandFormDiag(p, rowA, rowB, colOff,
                            static_cast<const AkDiagMatrix&>(b).AsVectorConst().data() + bStart, count);
    case 0:
        return BandForm(p, rowA, rowB, colOff, static_cast<const AkSymMatrix&>(b), bStart, count);
    case 2: {
        const AkSymBlockDiagMatrix& bd = static_cast<const AkSymBlockDiagMatrix&>(b);
        double total = 0.0;
        const std::vector<int>& starts = bd.GetStartingIndices();
        for (int blk = 0; blk < bd.GetNBlocks(); ++blk) {
            const int s = starts[U(blk)], size = bd.GetBlockSize(blk);
            if (size == 0 || s < bStart || s + size > bStart + count)
                continue;
            const std::vector<double>* dv = nullptr;
            const AkSymMatrix* dm = nullptr;
            if (bd.GetDiagonalBlock(blk, dv))
                total += BandFormDiag(p, rowA, rowB, colOff + (s - bStart), dv->data(), size);
            else if (bd.GetDenseBlock(blk, dm))
                total += BandForm(p, rowA, rowB, colOff + (s - bStart), *dm, 0, size);
        }
        return total;
    }
    default:
        return BandForm(p, rowA, rowB, colOff, b, bStart, count);
    }
}

} // namespace

bool AkSymMatrix::ComputeVBW(int k, int i, int j, const IAkSymMatrix& b, double& out) const {
    out = 0.0;
    const int bn = b.GetNRows();
    if (k < 0 || i < 0 || j < 0 || i >= bn || j >= bn || static_cast<int64_t>(k) + bn > nRows)
        return false;
    out = BandFormAny(data.data(), k + i, k + j, k, b, 0, bn);
    return true;
}

bool AkSymMatrix::ComputeVBW(int k, int i, int j, const IAkSymMatrix& b, int m, int off, double& out) const {
    out = 0.0;
    const int bn = b.GetNRows();
    // B's columns are read at off .. off + b - 1 inside the band of m rows, and rows
    // k + i and k + j inside it too.
    if (k < 0 || i < 0 || j < 0 || m < 0 || off < 0 || bn < 0 || static_cast<int64_t>(off) + bn > m || i >= m ||
        j >= m || static_cast<int64_t>(k) + m > nRows)
        return false;
    out = BandFormAny(data.data(), k + i, k + j, k + off, b, 0, bn);
    return true;
}

bool AkSymMatrix::ComputeVBW(int k, int i, int j, const AkSymBlockDiagMatrix& b, int first, int sb, int nb,
                             double& out) const {
    out = 0.0;
    if (k < 0 || i < 0 || j < 0 || first < 0 || sb < 0 || nb < 0 || static_cast<int64_t>(sb) + nb > b.GetNBlocks())
        return false;
    const std::vector<int>& starts = b.GetStartingIndices();
    const int start = starts[U(sb)];
    const int span = starts[U(sb + nb)] - start;
    if (span == 0)
        return true;
    // The rows the form reads must lie inside this matrix, as in the whole-matrix form.
    if (i >= span || j >= span || static_cast<int64_t>(k) + span > nRows)
        return false;
    out = BandFormAny(data.data(), k + i, k + j, k, b, start, span);
    return true;
}

bool AkSymMatrix::TraceOfProductSubMatSym(int s, const IAkSymMatrix& m, double& out) const {
    out = 0.0;
    const int mn = m.GetNRows();
    if (s < 0 || mn < 0 || static_cast<int64_t>(s) + mn > nRows)
        return false;
    const double* p = data.data();
    switch (m.GetType()) {
    case 0:
        return static_cast<const AkSymMatrix&>(m).TraceOfProductSubSym(data, s, out);
    case 1: {
        const std::vector<double>& d = static_cast<const AkDiagMatrix&>(m).AsVectorConst();
        double t = 0.0;
        for (int i = 0; i < mn; ++i)
            t += p[PackedIndex(s + i, s + i)] * d[U(i)];
        out = t;
        return true;
    }
    case 2: {
        const AkSymBlockDiagMatrix& bd = static_cast<const AkSymBlockDiagMatrix&>(m);
        const std::vector<int>& starts = bd.GetStartingIndices();
        double t = 0.0;
        for (int blk = 0; blk < bd.GetNBlocks(); ++blk) {
            const int start = s + starts[U(blk)];
            const std::vector<double>* dv = nullptr;
            const AkSymMatrix* dm = nullptr;
            if (bd.GetDiagonalBlock(blk, dv)) {
                for (std::size_t i = 0; i < dv->size(); ++i)
                    t += p[PackedIndex(start + static_cast<int>(i), start + static_cast<int>(i))] * (*dv)[i];
            } else if (bd.GetDenseBlock(blk, dm)) {
                double bt = 0.0;
                if (!dm->TraceOfProductSubSym(data, start, bt))
                    return false;
                t += bt;
            }
        }
        out = t;
        return true;
    }
    default:
        return false;
    }
}

} // namespace ReVero_820
