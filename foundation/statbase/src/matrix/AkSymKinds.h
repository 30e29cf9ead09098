#ifndef STATBASE_SRC_AKSYMKINDS_H
#define STATBASE_SRC_AKSYMKINDS_H

// Internal helpers shared by the symmetric matrix kinds: dispatch on an operand's kind so
// that per-element loops read the concrete storage without a virtual call, target
// preparation, and the determinant's mantissa/exponent normalization.

#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/matrix/IAkSymMatrix.h"

#include <cmath>
#include <cstddef>

namespace ReVero_820 {
namespace symkinds {

// Element (i, j) of each kind without a virtual call.
inline double ElemOf(const AkSymMatrix& m, int i, int j) {
    const double* p = m.AsVectorConst().data();
    return i >= j ? p[AkSymMatrix::PackedIndex(i, j)] : p[AkSymMatrix::PackedIndex(j, i)];
}
inline double ElemOf(const AkDiagMatrix& m, int i, int j) {
    return i == j ? m.AsVectorConst()[static_cast<std::size_t>(i)] : 0.0;
}
inline double ElemOf(const AkSymBlockDiagMatrix& m, int i, int j) {
    return m.AkSymBlockDiagMatrix::GetElem(i, j);
}
inline double ElemOf(const IAkSymMatrix& m, int i, int j) {
    return m.GetElem(i, j);
}

// Calls f with m as its concrete kind (the interface itself for an unknown kind).
template <class F>
decltype(auto) WithKind(const IAkSymMatrix& m, F&& f) {
    switch (m.GetType()) {
    case 0:
        return f(static_cast<const AkSymMatrix&>(m));
    case 1:
        return f(static_cast<const AkDiagMatrix&>(m));
    case 2:
        return f(static_cast<const AkSymBlockDiagMatrix&>(m));
    default:
        return f(m);
    }
}

// A target of k rows is cleared; any other target is given k rows with SetNRows(k, true).
// False when that fails (a block-diagonal target cannot be resized this way).
inline bool PrepareTarget(IAkSymMatrix& t, int k) {
    if (t.GetNRows() == k) {
        t.Clear();
        return true;
    }
    return t.SetNRows(k, true) && t.GetNRows() == k;
}

// Brings a mantissa back to 1 <= |m| < 10, moving the power of ten e. A zero, infinite or
// NaN mantissa is left as it is (the loops would not end).
inline void NormalizeDet(double& m, double& e) {
    if (m == 0.0 || !std::isfinite(m))
        return;
    while (std::fabs(m) < 1.0) {
        m *= 10.0;
        e -= 1.0;
    }
    while (std::fabs(m) >= 10.0) {
        m /= 10.0;
        e += 1.0;
    }
}

} // namespace symkinds
} // namespace ReVero_820

#endif
