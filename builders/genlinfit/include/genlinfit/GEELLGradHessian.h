#ifndef GENLINFIT_GEELLGRADHESSIAN_H
#define GENLINFIT_GEELLGRADHESSIAN_H

#include "genlinfit/GEEOptimizer.h"
#include "genlinfit/GEEStatFactory.h"
#include "genlinfit/GEEWorkCorrelation.h"
#include "genlinfit/IGZLLLGradHessian.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

namespace GZLM_NAMESPACE_800 {

// The GEE estimating function behind the evaluator interface of the constrained and profile
// searches: at any parameters it re-estimates the working correlation, runs one statistics pass
// and answers the gradient sum w D V^-1 (y - mu) and the negated matrix -sum w D V^-1 D', so
// that the caller sees the sign of a log-likelihood Hessian. There is no likelihood, no
// separation check and no parameter update; the scale stays the one given at construction or
// by SetScale.
class GEELLGradHessian : public IGZLLLGradHessian {
public:
    explicit GEELLGradHessian(GEEOptimizer* optimizer);
    ~GEELLGradHessian() override;
    GEELLGradHessian(const GEELLGradHessian&) = delete;
    GEELLGradHessian& operator=(const GEELLGradHessian&) = delete;

    /// Error 130094, nothing computed, when the gradient or the Hessian does not have the size of
    /// the parameters; otherwise the working correlation's and the pass's status (outputs
    /// untouched on error). The scale, k, log-likelihood and llOnly arguments are not used.
    AkCommon_820::AkStatus ComputeLLGradHessian(const std::vector<double>& params, double scale, double k, double& ll,
                                                std::vector<double>& gradient, ReVero_820::AkSymMatrix& hessian,
                                                bool llOnly) override;
    AkCommon_820::AkStatus CheckForCSOrQCS(const std::vector<double>& params, int iteration, bool early,
                                           GZLConst_800::StoppingCriteria& criterion) override;
    int GetNBadRecords() const override { return fNBadRecords; }
    void SetScale(double scale) override { fScale = scale; }
    AkCommon_820::AkStatus ComputeScale(const std::vector<double>& params) override;
    double GetScale() const override { return fScale; }
    void SetDistParam(double k) override { fDistParam = k; }
    double GetDistParam() const override { return fDistParam; }
    GZLOptimizer* GetOptimizerPtr() const override { return fpOptimizer; }
    AkCommon_820::AkStatus ComputeHInvByGrad() override;
    AkCommon_820::AkStatus UpdateParameters(std::vector<double>& params, double& scale, double& k,
                                            double alpha) override;
    bool IsRedundantPhiOrK() const override { return false; }
    void SetWithWe(bool) override {}
    void Display() const override {}

    const ReVero_820::AkSymMatrix& GetWorkCorrelation() const { return fWorkCorr; }
    bool GetRTransformedIndicator() const { return fbRTransformed; }

private:
    const GZLSettings& fSettings;
    GEEOptimizer* fpOptimizer;
    GEEStatFactory fStatFactory;
    double fScale;
    double fDistParam;
    ReVero_820::AkSymMatrix fWorkCorr;
    std::unique_ptr<GEEWorkCorrelation> fpWorkCorrelation;
    int fNEstimable;
    int fNBadRecords;
    bool fbRTransformed;
};

} // namespace GZLM_NAMESPACE_800

#endif
