#ifndef LSQCORE_IAKACCUMSTATS_H
#define LSQCORE_IAKACCUMSTATS_H

#include "statbase/core/AkConst.h"

#include <vector>

namespace ReVero_820 {

class AkSymMatrix;

/// The sums of one estimation pass of a regression optimizer: log-likelihood, score vector and
/// information matrix at the current estimates, with the counts and the probability extremes of
/// the separation test. A data handler resets it and feeds it one compressed design row at a time.
class IAkAccumStats {
public:
    virtual ~IAkAccumStats() = default;

    /// Clears the sums, counts and extremes for a new pass and keeps the Hessian method and
    /// whether the pass tracks the probabilities of the separation test.
    virtual void Reset(AkConst::AkHessianCompMethod method, bool separationCheck) = 0;
    /// True when the current estimates are admissible (the logistic accumulator has no
    /// constraints and always answers true).
    virtual bool CheckConstraints() = 0;
    /// Adds one row (ascending design indices and their values, the local category index, the
    /// case weight) to the log-likelihood and, unless logLikelihoodOnly, to the score vector
    /// and the information matrix. 0 when added; -1 (nothing added) for an invalid sparse row,
    /// a category out of range, a weight that is not positive, or probabilities that cannot be
    /// computed (that row is counted as failed).
    virtual int UpdateForRow(const std::vector<int>& indices, const std::vector<double>& values, int category,
                             double weight, bool logLikelihoodOnly) = 0;
    /// The weighted log-likelihood summed so far.
    virtual double GetLL() const = 0;
    /// The score vector (gradient of the log-likelihood), category-major.
    virtual const std::vector<double>& GetScores() const = 0;
    /// The information matrix as one symmetric matrix; its order, or -1 when the target could not
    /// be sized.
    virtual int GetHessian(AkSymMatrix& out) const = 0;
    /// The rows added, the rows whose probabilities failed, and the weight added this pass.
    virtual void GetCounts(int& validRows, int& failedRows, double& accumulatedWeight) const = 0;
    /// With the separation check on: the smallest and largest probability of an observed
    /// category, and the smallest probability of any category (+-DBL_MAX when no row was added).
    virtual void GetMinMaxProbabilities(double& minObserved, double& maxObserved, double& minAny) const = 0;
    /// The step of a halving is divided by twice this factor (1 for the logistic accumulator).
    virtual double GetStepAdjustmentFactor() const = 0;
    /// Diagnostic dump (the log-likelihood only, or everything).
    virtual void Display(bool logLikelihoodOnly) const = 0;
};

} // namespace ReVero_820

#endif
