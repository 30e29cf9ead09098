#ifndef MINIMIZER_IAKOPTACCUMSTATS_H
#define MINIMIZER_IAKOPTACCUMSTATS_H

#include "minimizer/AkOptimConst.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace ReVero_820 {

// Implemented by the optimizer's user: holds the results of the data handler's computations at
// the current estimates and knows the admissible region of the parameters.
class IAkOptAccumStats {
public:
    virtual ~IAkOptAccumStats() = default;

    virtual void Reset(AkConst::AkHessianCompMethod method, bool flag) = 0;
    // True when the current estimates satisfy the constraints.
    virtual bool CheckConstraints() = 0;
    virtual void UpdateForRow(const double* values, int n) = 0;
    virtual void FinishComputations() = 0;
    // The objective at the current estimates; the missing value means failure.
    virtual double GetLL() const = 0;
    virtual const std::vector<double>& GetGradient() const = 0;
    virtual void GetHessian(AkSymMatrix& hessian) const = 0;
    // Bound operations of the adjusting-direction method; false means failure.
    virtual bool CheckSingleParamBoundType(std::vector<AkConst::AkSingleParamBoundType>& types,
                                           const std::vector<double>& direction) = 0;
    virtual bool ComputeSearchDirBound(const std::vector<AkConst::AkSingleParamBoundType>& types,
                                       std::vector<double>& direction) = 0;
    virtual bool ModifyEstParamsBound(const std::vector<double>& direction, const AkBitSet& atBound) = 0;
    virtual bool ComputeMaxStepLen(const std::vector<double>& direction, const AkBitSet& atBound,
                                   double& maxStep) = 0;
    // Brings the estimates into their admissible zone before a computation request.
    virtual void AdjustEstParamsInZone() = 0;
    // Linear inequality constraints a'x + b >= 0 of the active-set method.
    virtual int GetNumOfConstr() const = 0;
    virtual bool GetConstrCoeffs(int i, std::vector<double>& a, double& b) const = 0;
    virtual void GetCounts(int& a, int& b, double& weight) const = 0;
    virtual AkCommon_820::AkStatus GetStatus() const = 0;
    virtual void Display(bool full) const = 0;
};

} // namespace ReVero_820

#endif
