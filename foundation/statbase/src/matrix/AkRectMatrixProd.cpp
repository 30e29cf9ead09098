// The dense rectangular matrix's products with a symmetric operand of any kind, through the
// symmetric interface. Its products with a particular other kind are defined with that kind:
// AkDiagMatrixRectOps.cpp, AkSparseRectMatrixRectOps.cpp and AkSymMatrixRectOps.cpp.

#include "statbase/matrix/AkRectMatrix.h"

#include "statbase/matrix/IAkSymMatrix.h"

namespace ReVero_820 {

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

} // namespace ReVero_820
