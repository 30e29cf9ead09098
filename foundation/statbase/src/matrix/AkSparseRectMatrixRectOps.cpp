// The dense rectangular matrix's row products with a sparse operand. They live on the sparse
// matrix's side so that the dependency runs one way: the sparse matrix builds on the dense one,
// which does not include it.

#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSparseRectMatrix.h"

#include "statbase/core/AkMV.h"

namespace ReVero_820 {

using AkCommon_820::AkMV;

namespace {

constexpr int kDense = 0;
constexpr int kSparse = 1;

} // namespace

double AkRectMatrix::DotProductRowRow(int i, const IAkRectMatrix& m, int k) const {
    if (i < 0 || i >= fiNRows || k < 0 || k >= m.GetNRows() || m.GetNCols() != fiNCols)
        return AkMV::Missing();
    if (m.GetMatrixType() == kSparse)
        return DotProductRowSparseRow(i, static_cast<const AkSparseRectMatrix&>(m), k);
    if (m.GetMatrixType() != kDense)
        return AkMV::Missing();
    const double* a = fvData.data() + Pos(i, 0);
    const double* b = static_cast<const AkRectMatrix&>(m).fvData.data() + Pos(k, 0);
    double sum = 0.0;
    for (int c = 0; c < fiNCols; ++c)
        sum += a[c] * b[c];
    return sum;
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
