#ifndef GENLINFIT_GEEHESSIANMATRIX_H
#define GENLINFIT_GEEHESSIANMATRIX_H

#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

namespace GZLM_NAMESPACE_800 {

// The model-based matrix of generalized estimating equations over one statistics pass: the sum
// over subjects of M D', M = w D V^-1 and D the subject's P-by-n derivative matrix, kept as a
// full P-by-P matrix; GetValue reads only its lower triangle. The product goes through a reused
// buffer, so an increment allocates nothing once the buffer is P-by-P.
class GEEHessianMatrix {
public:
    /// A P-by-P sum of zeros (empty for P <= 0).
    explicit GEEHessianMatrix(int p);

    /// sum += M D'. False, the sum unchanged, when M and D do not both have P rows or their
    /// column counts differ.
    bool Increment(const ReVero_820::AkRectMatrix& m, const ReVero_820::AkRectMatrix& d);
    /// The symmetric matrix of order P whose element (i, j), j <= i, is element (i, j) of the
    /// sum; the upper triangle of the sum is not read.
    ReVero_820::AkSymMatrix GetValue() const;
    /// The sum becomes zeros.
    void Clear();
    void Display() const;

private:
    int fP;
    ReVero_820::AkRectMatrix fSum;
    ReVero_820::AkRectMatrix fProduct;
};

} // namespace GZLM_NAMESPACE_800

#endif
