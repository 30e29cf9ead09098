#ifndef MINIMIZER_AKOPTHESSIANINVERSE_H
#define MINIMIZER_AKOPTHESSIANINVERSE_H

#include "minimizer/AkOptimConst.h"
#include "minimizer/IAkOptDataHandler.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace ReVero_820 {

/// How one iteration obtains the inverse of its Hessian (or of the quasi-Newton substitute) and
/// which parameters that inverse resolves (set bit = accepted pivot). Made by
/// AkOptHessianInverseFactory; owned by the optimizer.
class IAkOptHessianInverse {
public:
    virtual ~IAkOptHessianInverse() = default;
    /// inverse becomes the (generalized) inverse of hessian. The Newton strategies may replace
    /// hessian by the Fisher-scoring Hessian on a retry. Answers OK, 501 when the inversion or
    /// a bound mark fails, 503 when inverse cannot be sized, or the data handler's error.
    virtual AkCommon_820::AkStatus ComputeHessianInverse(AkSymMatrix& hessian, AkSymMatrix& inverse) = 0;
    /// One bit per parameter, set when the last inversion accepted its pivot (or, for the
    /// adjusting-direction strategy, when the parameter is held at a bound).
    virtual AkBitSet GetRedundancy() = 0;
    /// The number of consecutive iterations whose Hessian stayed not positive definite after the
    /// retry (active-set Newton strategy; 0 for the others).
    virtual int GetNHessContNotPD() = 0;
};

/// Quasi-Newton: DFP and BFGS keep the inverse substitute up to date themselves; the dual forms
/// hold the substitute's Cholesky factor, whose inverse is formed here.
class AkOptHessInvForQuasiNewton : public IAkOptHessianInverse {
public:
    explicit AkOptHessInvForQuasiNewton(AkConst::AkHessianInvSubstMethod method);
    AkCommon_820::AkStatus ComputeHessianInverse(AkSymMatrix& hessian, AkSymMatrix& inverse) override;
    AkBitSet GetRedundancy() override { return fAccepted; }
    int GetNHessContNotPD() override { return 0; }

private:
    AkBitSet fAccepted;
    AkConst::AkHessianInvSubstMethod fMethod;
};

/// Newton with a pivoted Cholesky inverse; a Hessian that is not positive definite is retried
/// once with the Fisher-scoring Hessian. Shared by the active-set and adjusting-direction forms.
class AkOptHessInvForNewtonBase : public IAkOptHessianInverse {
public:
    AkOptHessInvForNewtonBase(double tolerance, IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                              AkConst::AkHessianCompMethod method);
    AkBitSet GetRedundancy() override { return fAccepted; }
    /// The method in force when the configured one is hybrid.
    void SetHybridHessianMethod(AkConst::AkHessianCompMethod m) { fHybridMethod = m; }

protected:
    /// One inversion (with bound marking when bound is given); answers false on a failed
    /// inversion or mark, with status set.
    bool Invert(const AkSymMatrix& hessian, AkSymMatrix& inverse, const AkBitSet* bound,
                AkCommon_820::AkStatus& status);
    AkCommon_820::AkStatus Compute(AkSymMatrix& hessian, AkSymMatrix& inverse, unsigned retryRequest,
                                   const AkBitSet* bound, bool& allAccepted);

    double fTolerance;
    std::vector<double> fvRefDiagonal;
    AkBitSet fAccepted;
    IAkOptDataHandler* fpDataHandler;
    IAkOptAccumStats* fpAccumStats;
    AkConst::AkHessianCompMethod fHessianMethod;
    AkConst::AkHessianCompMethod fHybridMethod;
};

/// Newton strategy of the active-set method: counts consecutive iterations in which the Hessian
/// stayed not positive definite after the retry.
class AkOptHessInvForNewtonASM : public AkOptHessInvForNewtonBase {
public:
    AkOptHessInvForNewtonASM(double tolerance, IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                             AkConst::AkHessianCompMethod method);
    AkCommon_820::AkStatus ComputeHessianInverse(AkSymMatrix& hessian, AkSymMatrix& inverse) override;
    int GetNHessContNotPD() override { return fNotPDCount; }

private:
    int fNotPDCount;
};

/// Newton strategy of the adjusting-direction method: parameters held at bounds count as resolved.
class AkOptHessInvForNewtonADM : public AkOptHessInvForNewtonBase {
public:
    AkOptHessInvForNewtonADM(double tolerance, IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                             AkConst::AkHessianCompMethod method);
    AkCommon_820::AkStatus ComputeHessianInverse(AkSymMatrix& hessian, AkSymMatrix& inverse) override;
    int GetNHessContNotPD() override { return 0; }
    void SetBoundIndicators(const AkBitSet& bound) { fBoundSet = bound; }

private:
    AkBitSet fBoundSet;
};

/// Chooses the Hessian-inverse strategy of an optimizer.
class AkOptHessianInverseFactory {
public:
    /// A new strategy owned by the caller: quasi-Newton search gives the quasi-Newton strategy
    /// for substMethod (any estimation method); Newton search gives the active-set or the
    /// adjusting-direction Newton strategy with tolerance, handler, stats and hessianMethod.
    /// Null for any other combination (the optimizer then leaves the inverse as it is).
    static IAkOptHessianInverse* Factory(AkConst::AkEstimationMethod estimation, AkConst::AkSearchDirMethod search,
                                         double tolerance, IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                                         AkConst::AkHessianCompMethod hessianMethod,
                                         AkConst::AkHessianInvSubstMethod substMethod);
};

/// The search direction from the Hessian inverse or from a Cholesky factor.
class AkOptSearchDirection {
public:
    /// direction = -inverse * gradient; 501 unless gradient has the inverse's order.
    static AkCommon_820::AkStatus ComputeSearchDirectionMul(const AkSymMatrix& inverse,
                                                            const std::vector<double>& gradient,
                                                            std::vector<double>& direction);
    /// Solves L L' direction = -gradient with the lower factor L held in the matrix (zero pivots
    /// give zero components); 501 when gradient is shorter than the factor's order.
    static AkCommon_820::AkStatus ComputeSearchDirectionSolve(const AkSymMatrix& factor,
                                                              const std::vector<double>& gradient,
                                                              std::vector<double>& direction);
};

} // namespace ReVero_820

#endif
