// The dense rectangular matrix's operations whose other operand is, or may be, a diagonal
// matrix. They live on the diagonal matrix's side so that the dependency runs one way: the
// diagonal matrix builds on the rectangular matrix, which does not include it.

#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkDiagMatrix.h"

#include <cstdint>

namespace ReVero_820 {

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

} // namespace ReVero_820
