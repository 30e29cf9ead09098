#ifndef STATBASE_SRC_AKSYMKINDS_H
#define STATBASE_SRC_AKSYMKINDS_H

// Internal helpers of the operations that mix the symmetric matrix kinds: dispatch on an
// operand's kind so that per-element loops read the concrete storage without a virtual call.
// The helpers that need no particular kind are in IAkSymMatrixUtil.h, the packed symmetric
// matrix's own element access in AkSymMatrixPackedKernels.h.

#include "matrix/AkSymMatrixPackedKernels.h"
#include "matrix/IAkSymMatrixUtil.h"
#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/matrix/AkSymBlockDiagMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/matrix/IAkSymMatrix.h"

#include <cstddef>

namespace ReVero_820 {
namespace symkinds {

// Element (i, j) of each kind without a virtual call (the packed kind's is with its kernels).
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

} // namespace symkinds
} // namespace ReVero_820

#endif
