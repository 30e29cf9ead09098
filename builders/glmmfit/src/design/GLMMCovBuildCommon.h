#ifndef GLMMFIT_SRC_GLMMCOVBUILDCOMMON_H
#define GLMMFIT_SRC_GLMMCOVBUILDCOMMON_H

// Argument checks and small matrix steps shared by the covariance builders.

#include "statbase/matrix/IAkSymMatrix.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace GLMMCovar_800 {
namespace CovBuildCommon {

// The run of p thetas from offset lies inside the theta vector (p = -1 never fits).
inline bool RunFits(int p, const std::vector<double>& thetas, int offset) {
    return p >= 0 && offset >= 0 &&
           static_cast<std::int64_t>(offset) + p <= static_cast<std::int64_t>(thetas.size());
}

// count entries from start lie inside the output vector.
inline bool SpanFits(const std::vector<double>& diag, int start, int count) {
    return start >= 0 && count >= 0 &&
           static_cast<std::int64_t>(start) + count <= static_cast<std::int64_t>(diag.size());
}

// out becomes the n x n zero matrix: cleared when it already has n rows (no allocation),
// resized otherwise.
inline bool MakeZero(ReVero_820::IAkSymMatrix& out, int n) {
    if (out.GetNRows() == n) {
        out.Clear();
        return true;
    }
    return out.SetNRows(n, true);
}

// Position of row in the ascending segment; -1 when absent.
int FindInSegment(const std::vector<int>& segment, int row);

} // namespace CovBuildCommon
} // namespace GLMMCovar_800

#endif
