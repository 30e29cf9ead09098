// Operations of the dense rectangular matrix whose other operand is a diagonal, packed
// symmetric, block-diagonal or sparse matrix. All shape tests come before this matrix is
// resized or written.

#include "statbase/matrix/AkRectMatrix.h"

#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkSparseRectMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <algorithm>
#include <cstdint>

namespace ReVero_820 {

using AkCommon_820::AkMV;

namespace {

inline std::size_t U(int i) {
    return static_cast<std::size_t>(i);
}

} // namespace

bool AkRectMatrix::ComputeDiagR(const AkDiagMatrix& d) {
    if (d.GetNRows() != fiNRows || fiNRows < 0)
        return false;
    const double* dv = d.AsVectorConst().data();
    for (int i = 0; i < fiNRows; ++i) {
        double* row = fvData.data() + Pos(i, 0);
        const double x = dv[i];
        for (int j = 0; j < fiNCols; ++j)
            row[j] *= x;
    }
    return true;
}

bool AkRectMatrix::ComputeBlockDiagSR(const AkSymBlockDiagMatrix& b, int k, const AkSymMatrix& s, int r0, int c0,
                                      int h, int m) {
    const int nb = b.GetNRows();
    // A negative k would reach rows above the window (and before row 0).
    if (r0 < 0 || c0 < 0 || h < 0 || m < 0 || k < 0 || nb < 0 || static_cast<int64_t>(r0) + h > s.GetNRows() ||
        static_cast<int64_t>(c0) + m > static_cast<int64_t>(r0) + 1 || static_cast<int64_t>(nb) + k > h)
        return false;
    if (fiNRows != nb || fiNCols != m) {
        if (!SetNRowsCols(nb, m, true))
            return false;
    } else {
        Clear();
    }
    const double* p = s.AsVectorConst().data();
    const int top = r0 + k; // the window's first row in S
    for (int blk = 0; blk < b.GetNBlocks(); ++blk) {
        const int st = b.GetBlockStartIndex(blk), size = b.GetBlockSize(blk);
        const std::vector<double>* dv = nullptr;
        const AkSymMatrix* dm = nullptr;
        if (b.GetDiagonalBlock(blk, dv)) {
            for (int i = 0; i < size; ++i) {
                const double x = (*dv)[U(i)];
                const double* w = p + AkSymMatrix::PackedIndex(top + st + i, c0);
                double* out = fvData.data() + Pos(st + i, 0);
                for (int j = 0; j < m; ++j)
                    out[j] = x * w[j];
            }
        } else if (b.GetDenseBlock(blk, dm)) {
            const double* q = dm->AsVectorConst().data();
            for (int i = 0; i < size; ++i) {
                double* out = fvData.data() + Pos(st + i, 0);
                for (int c = 0; c < size; ++c) {
                    const double bic = i >= c ? q[AkSymMatrix::PackedIndex(i, c)] : q[AkSymMatrix::PackedIndex(c, i)];
                    if (bic == 0.0)
                        continue;
                    // Row top + st + c of the window lies in the lower triangle: consecutive.
                    const double* w = p + AkSymMatrix::PackedIndex(top + st + c, c0);
                    for (int j = 0; j < m; ++j)
                        out[j] += bic * w[j];
                }
            }
        }
    }
    return true;
}

bool AkRectMatrix::ComputeR1TransSR2(const AkRectMatrix& r1, int o1, const AkRectMatrix& r2, int o2,
                                     const AkSymMatrix& s, int base, int len) {
    const int m = r2.GetNCols();
    const int a = r1.GetNRows(), b = r2.GetNRows();
    if (o1 < 0 || o2 < 0 || len < 0 || static_cast<int64_t>(o1) + a > len || static_cast<int64_t>(o2) + b > len ||
        m <= 0 || r1.GetNCols() != m || base < 0 || static_cast<int64_t>(base) + len > s.GetNRows())
        return false;
    if (&r1 == this || &r2 == this)
        return false;
    if (fiNRows != m || fiNCols != m) {
        if (!SetNRowsCols(m, m, true))
            return false;
    }
    const double* p1 = r1.fvData.data();
    const double* p2 = r2.fvData.data();
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
            fvData[Pos(i, j)] = s.ComputeVSSubWParts(p1 + i, o1, a, m, p2 + j, o2, b, m, base, len);
    return true;
}

bool AkRectMatrix::SubtractSymMatrix(const AkSymMatrix& s, double a) {
    const int n = s.GetNRows();
    if (fiNRows != fiNCols || fiNRows != n)
        return false;
    const double* p = s.AsVectorConst().data();
    for (int i = 0; i < n; ++i) {
        const double* si = p + AkSymMatrix::PackedIndex(i, 0);
        for (int j = 0; j <= i; ++j) {
            fvData[Pos(i, j)] -= a * si[j];
            if (j != i)
                fvData[Pos(j, i)] -= a * si[j];
        }
    }
    return true;
}

bool AkRectMatrix::TraceOfProductSqS(const IAkSymMatrix& s, double& out) const {
    const int n = s.GetNRows();
    if (fiNRows != fiNCols || fiNRows != n)
        return false;
    double t = 0.0;
    for (int i = 0; i < n; ++i)
        t += s.ComputeRVD(i, fvData.data() + Pos(i, 0), 1);
    out = t;
    return true;
}

bool AkRectMatrix::TraceOfProductSubMatSym(int k, const IAkSymMatrix& s, double& out) const {
    const int n = s.GetNRows();
    if (fiNRows != fiNCols || k < 0 || n < 0 || static_cast<int64_t>(k) + n > fiNRows)
        return false;
    double t = 0.0;
    if (s.GetType() == 1) {
        const double* d = static_cast<const AkDiagMatrix&>(s).AsVectorConst().data();
        for (int i = 0; i < n; ++i)
            t += fvData[Pos(k + i, k + i)] * d[i];
    } else {
        for (int i = 0; i < n; ++i)
            t += s.ComputeRVD(i, fvData.data() + Pos(k + i, k), 1);
    }
    out = t;
    return true;
}

double AkRectMatrix::DotProductRowSparseRow(int i, const AkSparseRectMatrix& m, int k) const {
    const int* idx = nullptr;
    const double* val = nullptr;
    if (!m.GetRow(k, idx, val))
        return AkMV::Missing();
    const double* a = fvData.data() + Pos(i, 0);
    const int cnt = m.GetNNZRowElements();
    double sum = 0.0;
    for (int t = 0; t < cnt; ++t) {
        const int c = idx[t];
        if (c >= 0 && c < fiNCols)
            sum += a[c] * val[t];
    }
    return sum;
}

} // namespace ReVero_820
