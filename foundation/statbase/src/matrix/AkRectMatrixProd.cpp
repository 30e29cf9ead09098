// Operations of the dense rectangular matrix whose other operand is a diagonal, packed
// symmetric, block-diagonal or sparse matrix. All shape tests come before this matrix is
// resized or written.

#include "statbase/matrix/AkRectMatrix.h"

#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/core/AkMV.h"
#include "statbase/matrix/AkSparseRectMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"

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
