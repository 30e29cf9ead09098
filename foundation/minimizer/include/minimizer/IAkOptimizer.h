#ifndef MINIMIZER_IAKOPTIMIZER_H
#define MINIMIZER_IAKOPTIMIZER_H

#include "minimizer/AkOptimConst.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/protocol/ProgressListener.h"

#include <vector>

namespace ReVero_820 {

/// The optimizer as its user sees it; created by AkOptimFactory::OptimFactory and deleted by the
/// caller. It minimizes the objective that the user's data handler and statistics object compute
/// (on the scale of minus twice a log-likelihood; the "log-likelihood" names are kept).
class IAkOptimizer {
public:
    virtual ~IAkOptimizer() = default;

    /// Always 0 (unconstrained), whatever the parameters say.
    virtual AkConst::AkConstrType GetConstrType() const = 0;
    /// The listener for iteration reports (not owned; null: none).
    virtual void SetProgressListener(AkCommon_820::ProgressListener* listener) = 0;
    /// The cancel object polled once per iteration (not owned; null: none).
    virtual void SetCancelPtr(AkCommon_820::AkQueryCancel* cancel) = 0;
    /// Copies new starting values into the estimates; false (nothing changed) unless the size
    /// equals the number of parameters.
    virtual bool SetInitEstimates(const std::vector<double>& values) = 0;
    /// Runs the minimization. Answers (and keeps) the status: OK, 1 cancelled, 501 a computation
    /// or callback failed, 503 a matrix could not be sized, 504 the constraints stayed violated;
    /// an error status from construction is answered unchanged. Reaching the iteration limit is
    /// warning 505 in GetWarnings, not an error.
    virtual AkCommon_820::AkStatus Estimate() = 0;
    /// The estimates: the caller's vector given to the factory.
    virtual const std::vector<double>& GetEstimates() const = 0;
    /// The objective at the estimates.
    virtual double GetLoglikelihood() const = 0;
    /// The gradient at the estimates.
    virtual const std::vector<double>& GetGradient() const = 0;
    /// The Hessian at the estimates, owned by the optimizer.
    virtual const AkSymMatrix* GetHessian() const = 0;
    /// The (generalized) inverse of the Hessian or its quasi-Newton substitute, owned by the
    /// optimizer.
    virtual const AkSymMatrix* GetHessianInverse() const = 0;
    /// One bit per parameter, set when the last Hessian inversion accepted its pivot.
    virtual const AkBitSet& GetRedundancyIndicators() const = 0;
    /// The convergence criteria met at the last convergence test.
    virtual const std::vector<AkConst::AkConvergenceCriteria>& GetStoppingCriteria() const = 0;
    /// The status of construction or of the last Estimate.
    virtual AkCommon_820::AkStatus GetStatus() const = 0;
    /// The warnings (505 after the iteration limit was reached).
    virtual const AkCommon_820::AkWarnings& GetWarnings() const = 0;
    /// The number of iterations run.
    virtual int GetNIterations() const = 0;
    /// True when the Newton Hessian stayed not positive definite, even after its Fisher-scoring
    /// retry, in 5 consecutive iterations (active-set method; that ends Estimate), so that the
    /// caller may go on with quasi-Newton. Always false for the adjusting-direction method.
    virtual bool DidHessianStayNotPD() const = 0;
    /// Hands the state of a finished run (objective, gradient, previous values, Hessian inverse,
    /// iteration count) to a fresh optimizer, which continues from it instead of starting over.
    virtual void SetValues4OptimTechTrans(double objective, double previousObjective,
                                          const std::vector<double>& gradient,
                                          const std::vector<double>& previousGradient,
                                          const std::vector<double>& previousEstimates,
                                          const AkSymMatrix& hessianInverse, int iterations) = 0;
    /// The previous objective, gradient and estimates of this run, for SetValues4OptimTechTrans.
    virtual void GetValues4OptimTechTrans(double& previousObjective, std::vector<double>& previousGradient,
                                          std::vector<double>& previousEstimates) const = 0;
    /// Diagnostic dump through the display stream.
    virtual void Display() const = 0;
};

} // namespace ReVero_820

#endif
