#ifndef GENLINFIT_GEEGRADIENTVECTOR_H
#define GENLINFIT_GEEGRADIENTVECTOR_H

#include "statbase/matrix/AkRectMatrix.h"

#include <vector>

namespace GZLM_NAMESPACE_800 {

// The estimating function of generalized estimating equations over one statistics pass: the sum
// over subjects of M u, M = w D V^-1 (P rows, one column per response of the subject) and u the
// subject's residuals. The product goes through a reused buffer, so an increment allocates
// nothing once the buffer has P entries.
class GEEGradientVector {
public:
    /// P entries, all 0 (none for P <= 0).
    explicit GEEGradientVector(int p);

    /// sum += M u. False, the sum unchanged, when M does not have P rows or u is shorter than
    /// M's column count.
    bool Increment(const ReVero_820::AkRectMatrix& m, const std::vector<double>& u);
    /// The sum becomes P zeros.
    void Clear();
    const std::vector<double>& GetValue() const { return fvSum; }
    void Display() const;

private:
    int fP;
    std::vector<double> fvSum;
    std::vector<double> fvProduct;
};

} // namespace GZLM_NAMESPACE_800

#endif
