/*
 * Adds up p by p products of one matrix with the transpose of another, and hands the total out as
 * a symmetric matrix.
 */
#include "genlinfit/GEEHessianMatrix.h"

#include "statbase/core/AkDisplay.h"

#include <algorithm>

namespace GZLM_NAMESPACE_800 {

using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;

GEEHessianMatrix::GEEHessianMatrix(int p) : fP(std::max(p, 0)), fSum(fP, fP, true), fProduct(fP, fP, true) {}

// The sum changes only after the product has succeeded, so a false result leaves it as it was.
bool GEEHessianMatrix::Increment(const AkRectMatrix& m, const AkRectMatrix& d) {
    if (m.GetNRows() != fP || d.GetNRows() != fP || !m.ComputeProductMatrixTrans(d, fProduct))
        return false;
    std::vector<double>& sum = fSum.AsVector();
    const std::vector<double>& product = fProduct.AsVectorConst();
    for (std::size_t i = 0; i < sum.size(); ++i)
        sum[i] += product[i];
    return true;
}

AkSymMatrix GEEHessianMatrix::GetValue() const {
    AkSymMatrix out(fP, true);
    for (int i = 0; i < fP; ++i)
        for (int j = 0; j <= i; ++j)
            out.SetElem(i, j, fSum.GetElem(i, j));
    return out;
}

void GEEHessianMatrix::Clear() {
    fSum.Clear();
}

void GEEHessianMatrix::Display() const {
    AkDisplay_820::DisplayText(1L, "GEEHessianMatrix display start");
    fSum.Display();
    AkDisplay_820::DisplayText(1L, "GEEHessianMatrix display end");
}

} // namespace GZLM_NAMESPACE_800
