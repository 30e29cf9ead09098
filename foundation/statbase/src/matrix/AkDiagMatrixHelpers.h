#ifndef STATBASE_SRC_MATRIX_AKDIAGMATRIXHELPERS_H
#define STATBASE_SRC_MATRIX_AKDIAGMATRIXHELPERS_H

// Small helpers of the diagonal matrix's sources: its own operations and the ones that mix
// kinds.

#include "statbase/matrix/AkDiagMatrix.h"
#include "statbase/matrix/IAkRectMatrix.h"

#include <cstddef>
#include <vector>

namespace ReVero_820 {
namespace diaghelpers {

using Index = std::ptrdiff_t;

inline std::size_t U(int i) {
    return static_cast<std::size_t>(i);
}

// The values of a kind-1 operand.
inline const std::vector<double>& DiagValues(const IAkSymMatrix& m) {
    return static_cast<const AkDiagMatrix&>(m).AsVectorConst();
}

// A rectangular target's element write that must not be lost: false only when a non-zero value
// cannot be stored.
inline bool PutRect(IAkRectMatrix& t, int i, int j, double x) {
    return t.SetElem(i, j, x) || x == 0.0;
}

// Gives a rectangular target the shape rows x cols unless it has it already (its contents
// are then kept).
inline bool Shape(IAkRectMatrix& t, int rows, int cols) {
    if (t.GetNRows() == rows && t.GetNCols() == cols)
        return true;
    return t.SetNRowsCols(rows, cols, true) && t.GetNRows() == rows && t.GetNCols() == cols;
}

} // namespace diaghelpers
} // namespace ReVero_820

#endif
