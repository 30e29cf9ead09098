#ifndef GENLINFIT_GZLDATAIMPL_H
#define GENLINFIT_GZLDATAIMPL_H

#include "genlinfit/GZLOptimizer.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkModelTests.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// The working data shared by the Type I and Type III Wald effect tests of one fit: the model
// effects (an empty intercept effect put first when the model has an intercept or is ordinal),
// the cross-product matrix X'WX of the c effect parameters (one linear predictor: the thresholds
// of an ordinal model count as one intercept column, a nominal model contributes one logit) with
// the diagonal every sweep is judged against, the general estimable functions H, the working L
// matrix and the Wald test object over the estimates and the caller's covariance.
//
// The Type I tests sweep X'WX in place effect by effect; the Type III tests only read it, so they
// run first when both are wanted. The members are the tests' working state, read and written by
// them directly. The settings, the optimizer and the covariance matrix are the caller's and must
// outlive this object.
class GZLDataImpl {
public:
    // Elements of a swept X'WX below this ratio of its largest diagonal element are rounding
    // noise and are zeroed before functions are read from it.
    static constexpr double kSmallRatio = 1e-8;
    // Elements of H this close to +1 or -1 are that value.
    static constexpr double kOnesTolerance = 1e-8;

    GZLDataImpl(const GZLSettings& settings, const GZLOptimizer& optimizer, double residualDF);
    GZLDataImpl(const GZLDataImpl&) = delete;
    GZLDataImpl& operator=(const GZLDataImpl&) = delete;
    ~GZLDataImpl();

    /// Takes X'WX from the optimizer's initial Hessian, finds the aliased parameters by sweeping
    /// it, builds H and the Wald test object over the covariance. Error 130094 for a null
    /// covariance, or an initial Hessian smaller than the effect parameters; nothing is built then.
    AkCommon_820::AkStatus SetModelTesting(const ReVero_820::AkSymMatrix* covariance);

    /// Widens an L over the c effect parameters to the full parameter vector: ordinal, J - 2
    /// leading zero columns; nominal, J - 1 diagonal blocks; otherwise unchanged. An L without
    /// rows is left as it is.
    void ExpandToParameters(ReVero_820::AkRectMatrix& l) const;
    /// The number of model effects, the inserted intercept effect included.
    int GetNEffects() const { return static_cast<int>(fModelEffects.size()); }

    const GZLOptimizer& fOptimizer;
    const GZLSettings& fSettings;
    double fSweepTolerance;
    std::vector<ReVero_820::AkModelEffect> fModelEffects;
    bool fbIntercept;
    std::unique_ptr<ReVero_820::AkRectMatrix> fpHMatrix;
    std::unique_ptr<ReVero_820::AkSymMatrix> fpSSCPMatrix;
    std::vector<double> fSSCPDiagonal;
    const ReVero_820::AkSymMatrix* fpCovMatrix;
    std::unique_ptr<ReVero_820::AkModelTests> fpModelTests;
    std::unique_ptr<ReVero_820::AkRectMatrix> fpLMatrix;
    ReVero_820::AkBitSet fTypeISweptSet;
    ReVero_820::AkBitSet fNonRedundantSet;
    bool fbOrdinal;
    bool fbNominal;
    int fNEffParams;
    double fResidualDF;
    AkCommon_820::AkStatus fStatus;
    // The estimates the Wald test object refers to (it keeps a reference).
    std::vector<double> fvEstimates;
    // The number of dependent categories J.
    int fNCategories;
};

} // namespace GZLM_NAMESPACE_800

#endif
