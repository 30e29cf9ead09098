#ifndef GENLINFIT_GZLLLGRADHESSIAN_H
#define GENLINFIT_GZLLLGRADHESSIAN_H

#include "genlinfit/GZLConst.h"
#include "genlinfit/GZLOptimizer.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLStatFactory.h"
#include "genlinfit/IGZLLLGradHessian.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// The maximum-likelihood evaluator: bound to a fitted optimizer, it runs its own iteration pass
// over the optimizer's design matrix at any parameters, checks the Hessian for aliasing the fit
// did not have, checks separation, and moves parameters along the Newton step of its last
// evaluation. The pass starts from the aliasing of the fit's initial Hessian. The Hessian it keeps
// is in information form; the Hessian it hands out has the second-derivative sign.
class GZLLLGradHessian : public IGZLLLGradHessian {
public:
    /// Bound to optimizer (not owned; it and its design matrix must outlive the evaluator). A
    /// null optimizer gives an evaluator whose passes answer 130094.
    explicit GZLLLGradHessian(GZLOptimizer* optimizer);
    GZLLLGradHessian(const GZLLLGradHessian&) = delete;
    GZLLLGradHessian& operator=(const GZLLLGradHessian&) = delete;
    ~GZLLLGradHessian() override;

    AkCommon_820::AkStatus ComputeLLGradHessian(const std::vector<double>& params, double scale, double k,
                                                double& ll, std::vector<double>& gradient,
                                                ReVero_820::AkSymMatrix& hessian, bool llOnly) override;
    AkCommon_820::AkStatus CheckForCSOrQCS(const std::vector<double>& params, int iteration, bool early,
                                           GZLConst_800::StoppingCriteria& criterion) override;
    int GetNBadRecords() const override { return fNBadRecords; }
    void SetScale(double scale) override { fScale = scale; }
    AkCommon_820::AkStatus ComputeScale(const std::vector<double>& params) override;
    double GetScale() const override { return fScale; }
    void SetDistParam(double k) override { fK = k; }
    double GetDistParam() const override { return fK; }
    GZLOptimizer* GetOptimizerPtr() const override { return fpOptimizer; }
    AkCommon_820::AkStatus ComputeHInvByGrad() override;
    AkCommon_820::AkStatus UpdateParameters(std::vector<double>& params, double& scale, double& k,
                                            double alpha) override;
    bool IsRedundantPhiOrK() const override { return fbRedundantPhiOrK; }
    void SetWithWe(bool withExpectedWeights) override { fbWithWe = withExpectedWeights; }
    /// Bad-record count, log-likelihood, gradient, Hessian, its inverse and the Newton step.
    void Display() const override;

private:
    // The scale (or k) travels as the last parameter.
    bool ExtraParameter() const { return fbScaleByML || fbKByML; }

    const GZLSettings* fpSettings;
    GZLOptimizer* fpOptimizer;
    std::unique_ptr<GZLStatFactory> fpStatFactory;
    double fScale;
    double fK;
    bool fbWithWe;
    int fCSIteration;
    int fNBadRecords;
    double fLogLike;
    std::vector<double> fvGradient;
    ReVero_820::AkSymMatrix fHessian;
    ReVero_820::AkSymMatrix fHessianInv;
    std::vector<double> fvStep;
    bool fbRedundantPhiOrK;
    bool fbScaleByML;
    bool fbKByML;
    // The aliasing check's inverse and set, reused from call to call.
    ReVero_820::AkSymMatrix fCheckInverse;
    ReVero_820::AkBitSet fCheckAliased;
};

} // namespace GZLM_NAMESPACE_800

#endif
