#ifndef MINIMIZER_AKOPTHESSIANINVERSE_H
#define MINIMIZER_AKOPTHESSIANINVERSE_H

#include "minimizer/AkOptimConst.h"
#include "minimizer/IAkOptDataHandler.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace ReVero_820 {

// How one iteration obtains the inverse of its Hessian (or of the quasi-Newton substitute) and
// which parameters that inverse resolves (set bit = accepted pivot).
class IAkOptHessianInverse {
public:
    virtual ~IAkOptHessianInverse() = default;
    virtual AkCommon_820::AkStatus ComputeHessianInverse(AkSymMatrix& hessian, AkSymMatrix& inverse) = 0;
    virtual AkBitSet GetRedundancy() = 0;
    virtual int GetNHessContNotPD() = 0;
};

// Quasi-Newton: DFP and BFGS keep the inverse substitute up to date themselves; the dual forms
// hold the substitute's Cholesky factor, whose inverse is formed here.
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

// Newton with a pivoted Cholesky inverse; a Hessian that is not positive definite is retried
// once with the Fisher-scoring Hessian. Shared by the active-set and adjusting-direction forms.
class AkOptHessInvForNewtonBase : public IAkOptHessianInverse {
public:
    AkOptHessInvForNewtonBase(double tolerance, IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                              AkConst::AkHessianCompMethod method);
    AkBitSet GetRedundancy() override { return fAccepted; }
    // The method in force when the configured one is hybrid.
    void SetHybridHessianMethod(AkConst::AkHessianCompMethod m) { fHybridMethod = m; }

protected:
    // One inversion (with bound marking when bound is given); answers false on a failed
    // inversion or mark, with status set.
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

// Newton strategy of the active-set method: counts consecutive iterations in which the Hessian
// stayed not positive definite after the retry.
class AkOptHessInvForNewtonASM : public AkOptHessInvForNewtonBase {
public:
    AkOptHessInvForNewtonASM(double tolerance, IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                             AkConst::AkHessianCompMethod method);
    AkCommon_820::AkStatus ComputeHessianInverse(AkSymMatrix& hessian, AkSymMatrix& inverse) override;
    int GetNHessContNotPD() override { return fNotPDCount; }

private:
    int fNotPDCount;
};

// Newton strategy of the adjusting-direction method: parameters held at bounds count as resolved.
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

class AkOptHessianInverseFactory {
public:
    // The strategy for a search direction method and an estimation method; null for any other
    // combination.
    static IAkOptHessianInverse* Factory(AkConst::AkEstimationMethod estimation, AkConst::AkSearchDirMethod search,
                                         double tolerance, IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                                         AkConst::AkHessianCompMethod hessianMethod,
                                         AkConst::AkHessianInvSubstMethod substMethod);
};

class AkOptSearchDirection {
public:
    // direction = -inverse * gradient.
    static AkCommon_820::AkStatus ComputeSearchDirectionMul(const AkSymMatrix& inverse,
                                                            const std::vector<double>& gradient,
                                                            std::vector<double>& direction);
    // Solves L L' direction = -gradient with the lower factor L held in the matrix.
    static AkCommon_820::AkStatus ComputeSearchDirectionSolve(const AkSymMatrix& factor,
                                                              const std::vector<double>& gradient,
                                                              std::vector<double>& direction);
};

} // namespace ReVero_820

#endif
