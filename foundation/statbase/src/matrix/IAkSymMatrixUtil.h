#ifndef STATBASE_SRC_IAKSYMMATRIXUTIL_H
#define STATBASE_SRC_IAKSYMMATRIXUTIL_H

// Internal helpers shared by every symmetric matrix kind that need none of the kinds: target
// preparation through the interface and the determinant's mantissa/exponent normalization.

#include "statbase/matrix/IAkSymMatrix.h"

#include <cmath>

namespace ReVero_820 {
namespace symkinds {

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
