#ifndef GENLINFIT_GEEINFERENCE_H
#define GENLINFIT_GEEINFERENCE_H

#include "genlinfit/GEEModelEffectTestGSS.h"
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
// DoModelEffectTestGSS, ComputeGoodnessOfFit.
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
    /// in that order, or none): one status per test run, each over the Wald tests' L matrices
    /// of its type. A run whose status is an error keeps no score test object.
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
    /// Null before DoModelEffectTestGSS and after a failed run.
    const GEEModelEffectTestGSS* GetTypeIModelEffTestGSS() const { return fpTypeIModelEffTestGSS.get(); }
    const GEEModelEffectTestGSS* GetTypeIIIModelEffTestGSS() const { return fpTypeIIIModelEffTestGSS.get(); }
    double GetConfidenceLevel() const { return fConfidenceLevel; }

    void Display() const;

private:
    // The robust sandwich H R H; false when it cannot be formed.
    bool FormRobustCovariance(ReVero_820::AkSymMatrix& out) const;
    // One score test run over the Wald statistics of its type; the object is kept unless the
    // run's status is an error.
    AkCommon_820::AkStatus RunModelEffectTestGSS(const ReVero_820::AkModelTestStats* tests, bool typeI,
                                                 std::unique_ptr<GEEModelEffectTestGSS>& test);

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
    std::unique_ptr<GEEModelEffectTestGSS> fpTypeIModelEffTestGSS;
    std::unique_ptr<GEEModelEffectTestGSS> fpTypeIIIModelEffTestGSS;
};

} // namespace GZLM_NAMESPACE_800

#endif
