// The sparse vector's outer products into a packed symmetric matrix. They live beside the
// symmetric matrix, which they write into, so that the sparse vector itself does not depend on
// the symmetric matrix: the matrix side builds on the vector side, never the other way.

#include "statbase/matrix/AkSparseVector.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <cstddef>
#include <cstdint>

namespace ReVero_820 {

namespace {

// p += w x x' on the packed lower triangle, for the n entries (idx, val) of a sparse vector
// whose positions are shifted by offset.
void AddWeightedOuterProduct(const int* idx, const double* val, int n, int offset, double w, double* p) {
    for (int i = 0; i < n; ++i) {
        const double wi = w * val[i];
        for (int j = 0; j <= i; ++j)
            p[AkSymMatrix::PackedIndex(offset + idx[i], offset + idx[j])] += wi * val[j];
    }
}

} // namespace

void AkSparseVector::QuadraticOuterProduct(AkSymMatrix& s) const {
    const int order = GetMinVecSize();
    if (s.GetNRows() < order) {
        if (!s.SetNRows(order, true))
            return;
    } else {
        s.Clear();
    }
    const int n = Count();
    const int* idx = fvIndices.data();
    const double* val = fvValues.data();
    double* p = s.AsVector().data();
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j)
            p[AkSymMatrix::PackedIndex(idx[i], idx[j])] = val[i] * val[j];
    }
}

void AkSparseVector::QuadraticOuterProductIncr(AkSymMatrix& s, double w) const {
    const int order = GetMinVecSize();
    if (s.GetNRows() < order && !s.SetNRows(order, true))
        return;
    AddWeightedOuterProduct(fvIndices.data(), fvValues.data(), Count(), 0, w, s.AsVector().data());
}

bool AkSparseVector::QuadraticOuterProductPartIncr(AkSymMatrix& s, int offset, double w) const {
    if (offset < 0 || static_cast<int64_t>(offset) + GetMinVecSize() > s.GetNRows())
        return false;
    AddWeightedOuterProduct(fvIndices.data(), fvValues.data(), Count(), offset, w, s.AsVector().data());
    return true;
}

bool AkSparseVector::IncrementRowPart(AkSymMatrix& s, int row, int offset, double w) const {
    const int order = s.GetNRows();
    if (row < 0 || row >= order || offset < 0 || static_cast<int64_t>(offset) + GetMinVecSize() > order)
        return false;
    const int n = Count();
    const int* idx = fvIndices.data();
    const double* val = fvValues.data();
    double* p = s.AsVector().data();
    for (int k = 0; k < n; ++k) {
        const int c = offset + idx[k];
        const std::size_t pos = row >= c ? AkSymMatrix::PackedIndex(row, c) : AkSymMatrix::PackedIndex(c, row);
        p[pos] += w * val[k];
    }
    return true;
}

} // namespace ReVero_820
