#ifndef LSQCORE_IAKACCUMSTATS_H
#define LSQCORE_IAKACCUMSTATS_H

#include "statbase/core/AkConst.h"

#include <vector>

namespace ReVero_820 {

class AkSymMatrix;

// The sums of one estimation pass of a regression optimizer: log-likelihood, score vector and
// information matrix at the current estimates, with the counts and the probability extremes of
// the separation test. A data handler resets it and feeds it one compressed design row at a time.
class IAkAccumStats {
public:
    virtual ~IAkAccumStats() = default;

    // Clears the sums for a new pass.
    virtual void Reset(AkConst::AkHessianCompMethod method, bool separationCheck) = 0;
    virtual bool CheckConstraints() = 0;
    // Adds one row (ascending design indices and their values, the local category index, the
    // case weight); 0 when added, -1 when refused.
    virtual int UpdateForRow(const std::vector<int>& indices, const std::vector<double>& values, int category,
                             double weight, bool logLikelihoodOnly) = 0;
    virtual double GetLL() const = 0;
    virtual const std::vector<double>& GetScores() const = 0;
    // The information matrix as one symmetric matrix; its order, or -1 when the target could not
    // be sized.
    virtual int GetHessian(AkSymMatrix& out) const = 0;
    virtual void GetCounts(int& validRows, int& failedRows, double& accumulatedWeight) const = 0;
    virtual void GetMinMaxProbabilities(double& minObserved, double& maxObserved, double& minAny) const = 0;
    // The step of a halving is divided by twice this factor.
    virtual double GetStepAdjustmentFactor() const = 0;
    virtual void Display(bool logLikelihoodOnly) const = 0;
};

} // namespace ReVero_820

#endif
