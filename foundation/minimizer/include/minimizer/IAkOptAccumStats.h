#ifndef MINIMIZER_IAKOPTACCUMSTATS_H
#define MINIMIZER_IAKOPTACCUMSTATS_H

#include "minimizer/AkOptimConst.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace ReVero_820 {

/// Implemented by the optimizer's user: holds the results of the data handler's computations at
/// the current estimates and knows the admissible region of the parameters. Operations marked
/// "not called by the optimizer" serve the user's own data passes. A false answer of a bound or
/// constraint operation stops the optimization with status 501.
class IAkOptAccumStats {
public:
    virtual ~IAkOptAccumStats() = default;

    /// Clears the sums for a new pass with the given Hessian method; not called by the optimizer.
    virtual void Reset(AkConst::AkHessianCompMethod method, bool flag) = 0;
    /// True when the current estimates satisfy the constraints; false makes the optimizer halve
    /// the step (504 when they stay violated).
    virtual bool CheckConstraints() = 0;
    /// Adds one row of n values to the sums; not called by the optimizer.
    virtual void UpdateForRow(const double* values, int n) = 0;
    /// Ends a pass (the objective, gradient and Hessian become readable); not called by the
    /// optimizer.
    virtual void FinishComputations() = 0;
    /// The objective at the current estimates; the missing value means failure (status 501).
    virtual double GetLL() const = 0;
    /// The relative rounding of GetLL's value that the statistics vouch for: the line search takes
    /// a change of the objective below it times |objective| for no change, and lets the slope
    /// decide (0, the default: every change counts).
    virtual double GetObjectiveRounding() const { return 0.0; }
    /// The gradient at the current estimates (one value per parameter).
    virtual const std::vector<double>& GetGradient() const = 0;
    /// Writes the Hessian (n x n) at the current estimates into the given matrix.
    virtual void GetHessian(AkSymMatrix& hessian) const = 0;
    /// Adjusting-direction method: fills every parameter's bound state for the proposed
    /// direction (1 and 2 mean held at a bound). False means failure.
    virtual bool CheckSingleParamBoundType(std::vector<AkConst::AkSingleParamBoundType>& types,
                                           const std::vector<double>& direction) = 0;
    /// Sets the direction components of the parameters held at bounds. False means failure.
    virtual bool ComputeSearchDirBound(const std::vector<AkConst::AkSingleParamBoundType>& types,
                                       std::vector<double>& direction) = 0;
    /// Moves the estimates of the parameters held at bounds. False means failure.
    virtual bool ModifyEstParamsBound(const std::vector<double>& direction, const AkBitSet& atBound) = 0;
    /// maxStep becomes the largest admissible step along the direction. False means failure.
    virtual bool ComputeMaxStepLen(const std::vector<double>& direction, const AkBitSet& atBound,
                                   double& maxStep) = 0;
    /// Brings the estimates into their admissible zone before a computation request; may
    /// change the estimates vector.
    virtual void AdjustEstParamsInZone() = 0;
    /// Active-set method: the number of linear inequality constraints a'x + b >= 0.
    virtual int GetNumOfConstr() const = 0;
    /// Constraint i as a (n values) and b of a'x + b >= 0. False means failure.
    virtual bool GetConstrCoeffs(int i, std::vector<double>& a, double& b) const = 0;
    /// The user's row counts and weight of the last pass; not called by the optimizer.
    virtual void GetCounts(int& a, int& b, double& weight) const = 0;
    /// The user's status; an optimizer starts from a copy of it, and an error there makes
    /// Estimate answer it unchanged.
    virtual AkCommon_820::AkStatus GetStatus() const = 0;
    /// Diagnostic dump (everything when full); not called by the optimizer.
    virtual void Display(bool full) const = 0;
};

} // namespace ReVero_820

#endif
