#ifndef GENLINFIT_IGZLLLGRADHESSIAN_H
#define GENLINFIT_IGZLLLGRADHESSIAN_H

#include "genlinfit/GZLConst.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace GZLM_NAMESPACE_800 {

class GZLOptimizer;

// The estimating functions of a fitted model at any parameters, for the constrained and
// profile-likelihood searches: log-likelihood, gradient and Hessian (second-derivative sign),
// the separation check, the scale and k, and a Newton step from the last evaluation. Bound to
// the optimizer of a fit, which must outlive it; the caller owns the evaluator and deletes it
// through the virtual destructor. The GEE evaluator forms only the gradient and Hessian; its
// other operations answer OK and do nothing.
class IGZLLLGradHessian {
public:
    virtual ~IGZLLLGradHessian() = default;

    /// One data pass at params (with an estimated scale or k its log is the last entry) and the
    /// given scale and k: the log-likelihood, gradient and Hessian (second-derivative sign unless
    /// llOnly). With llOnly only the log-likelihood is formed anew. Answers the pass's error,
    /// 130094 for a missing log-likelihood, warning 130069 when the Hessian aliases a parameter
    /// that the fit kept (or the scale or k).
    virtual AkCommon_820::AkStatus ComputeLLGradHessian(const std::vector<double>& params, double scale, double k,
                                                        double& ll, std::vector<double>& gradient,
                                                        ReVero_820::AkSymMatrix& hessian, bool llOnly) = 0;
    /// Separation check on the last pass: warning 130044 sets criterion 8, 130045 sets 9; OK
    /// when the check does not apply. early selects the iterations below the settings'
    /// separation-check iteration, else those from it on.
    virtual AkCommon_820::AkStatus CheckForCSOrQCS(const std::vector<double>& params, int iteration, bool early,
                                                   GZLConst_800::StoppingCriteria& criterion) = 0;
    /// Records rejected in the last pass.
    virtual int GetNBadRecords() const = 0;
    virtual void SetScale(double scale) = 0;
    /// The starting scale at params (weighted mean squared link-scale residual); the pass's
    /// error, or 130094 without an optimizer, leaves the scale as it was.
    virtual AkCommon_820::AkStatus ComputeScale(const std::vector<double>& params) = 0;
    virtual double GetScale() const = 0;
    virtual void SetDistParam(double k) = 0;
    virtual double GetDistParam() const = 0;
    /// The optimizer the evaluator is bound to (not owned; may be null).
    virtual GZLOptimizer* GetOptimizerPtr() const = 0;
    /// Generalized inverse of the last Hessian (information form) and the Newton step inverse x
    /// gradient; 130094 without an optimizer, without a Hessian, for a Hessian whose order
    /// differs from the gradient's length, or for an inverse of rank 0.
    virtual AkCommon_820::AkStatus ComputeHInvByGrad() = 0;
    /// params += alpha step; an estimated scale or k moves on the log scale by alpha times the
    /// step's last entry. 130094 (nothing changed) for a step of the wrong length, an estimated
    /// scale or k of 0 or less, or an overflowing new scale or k.
    virtual AkCommon_820::AkStatus UpdateParameters(std::vector<double>& params, double& scale, double& k,
                                                    double alpha) = 0;
    /// Whether the last evaluation found the estimated scale or k aliased.
    virtual bool IsRedundantPhiOrK() const = 0;
    /// Expected (true) or observed information in the next passes.
    virtual void SetWithWe(bool withExpectedWeights) = 0;
    /// Diagnostic dump to the display stream.
    virtual void Display() const = 0;
};

} // namespace GZLM_NAMESPACE_800

#endif
