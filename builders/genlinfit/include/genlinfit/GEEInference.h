#ifndef GENLINFIT_GEEINFERENCE_H
#define GENLINFIT_GEEINFERENCE_H

#include "genlinfit/GEEOptimizer.h"
#include "genlinfit/GZLGoodnessOfFit.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkRegrParameterStats.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

namespace GZLM_NAMESPACE_800 {

class GZLAlgorithm;
class GZLModelEffectTest;

// Inference for the parameters of a generalized estimating equations fit: the covariance of the
// estimates (model-based, minus the inverse Hessian, or the robust sandwich), one record per
// parameter with normal limits and a chi-square Wald test, the Wald effect tests, and the
// quasi-likelihood criteria QIC and QICu. Reads the fitted optimizer, which must outlive it.
// Driven in the order ComputePECovar, FillParamStats, SetModelTesting, TestModelEffect,
// ComputeGoodnessOfFit.
class GEEInference {
public:
    GEEInference(const GZLSettings& settings, const GEEOptimizer& optimizer);
    GEEInference(const GEEInference&) = delete;
    GEEInference& operator=(const GEEInference&) = delete;
    ~GEEInference();

    /// Zero for a zero scale, the robust sandwich with the robust estimator (warning 130050,
    /// and no covariance, when it cannot be formed), else minus the inverse Hessian.
    AkCommon_820::AkStatus ComputePECovar();
    /// One record per regression parameter, then the scale and the distribution parameter.
    /// Warning 130050 without a covariance (nothing filled).
    AkCommon_820::AkStatus FillParamStats();
    /// Creates the Wald effect test (residual degrees of freedom 0); error 130090 when it exists
    /// already or there is no covariance.
    AkCommon_820::AkStatus SetModelTesting();
    /// Runs the Wald effect tests; error 130090 without an effect test.
    AkCommon_820::AkStatus TestModelEffect();
    /// The generalized score effect tests of the settings' analysis type (Type I, Type III, both
    /// in that order, or none): one status per test run. Not built yet: answers an empty list.
    std::vector<AkCommon_820::AkStatus> DoModelEffectTestGSS();
    /// QIC and QICu at the given parameters (the regression parameters, then the scale), with
    /// the independence-model algorithm or null; the goodness-of-fit object's status.
    AkCommon_820::AkStatus ComputeGoodnessOfFit(std::vector<double>& parameters, GZLAlgorithm* independence);
    /// The general estimable function of the effect test; error 130090 without an effect test.
    AkCommon_820::AkStatus GetGeneralEstimableFunction(ReVero_820::AkRectMatrix*& l, std::vector<int>& rows);

    /// Null before ComputePECovar.
    const ReVero_820::AkSymMatrix* GetPEMatrix() const { return fpPECovar.get(); }
    const std::vector<ReVero_820::AkRegrParameterStats>& GetParamStats() const { return fvParamStats; }
    const GEEGoodnessOfFit& GetGoodnessOfFit() const { return fGoodnessOfFit; }
    /// Owned by the effect test; null before TestModelEffect.
    const ReVero_820::AkModelTestStats* GetTypeITestStats() const { return fpTypeIModelTestStats; }
    const ReVero_820::AkModelTestStats* GetTypeIIITestStats() const { return fpTypeIIIModelTestStats; }
    double GetConfidenceLevel() const { return fConfidenceLevel; }

    void Display() const;

private:
    // The robust sandwich H R H; false when it cannot be formed.
    bool FormRobustCovariance(ReVero_820::AkSymMatrix& out) const;

    const GEEOptimizer& fOptimizer;
    GZLSettings fSettings;
    std::vector<ReVero_820::AkModelEffect> fvModelEffects;
    std::unique_ptr<ReVero_820::AkSymMatrix> fpPECovar;
    std::vector<ReVero_820::AkRegrParameterStats> fvParamStats;
    double fConfidenceLevel;
    GEEGoodnessOfFit fGoodnessOfFit;
    std::unique_ptr<GZLModelEffectTest> fpModelEffectTest;
    const ReVero_820::AkModelTestStats* fpTypeIModelTestStats;
    const ReVero_820::AkModelTestStats* fpTypeIIIModelTestStats;
};

} // namespace GZLM_NAMESPACE_800

#endif
