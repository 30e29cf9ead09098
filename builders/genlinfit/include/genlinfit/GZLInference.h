#ifndef GENLINFIT_GZLINFERENCE_H
#define GENLINFIT_GZLINFERENCE_H

#include "genlinfit/GZLConst.h"
#include "genlinfit/GZLGoodnessOfFit.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkRegrParameterStats.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <utility>
#include <vector>

namespace GZLM_NAMESPACE_800 {

class GZLModelEffectTest;

/// Both limits and every test statistic of a record missing, with missing degrees of freedom.
void ClearStatistics(ReVero_820::AkRegrParameterStats& s);
/// The record of a scale or k that is not estimated: exact, with both limits at the value.
void FixedParameter(ReVero_820::AkRegrParameterStats& s);

enum class ParameterCovarianceType { kZero, kModelBased, kRobust };

/// The covariance of the estimates from the inverse Hessian H of the regression parameters: the
/// zero matrix (a fit with scale 0), minus H (model-based), or the sandwich H R H around the
/// middle part R with rows of a negligible diagonal zeroed (robust). False, with `out` not
/// usable, when the sandwich cannot be formed.
bool FormParameterCovariance(const ReVero_820::AkSymMatrix& hInverse, const ReVero_820::AkSymMatrix& middle,
                             ParameterCovarianceType type, ReVero_820::AkSymMatrix& out);

// Inference for the parameters of a maximum-likelihood generalized linear model fit: the
// covariance of the estimates (model-based or robust, and on the original scale of transformed
// predictors), one statistics record per parameter with Wald limits and tests, the goodness of
// fit, and the Wald effect tests. Reads the fitted optimizer, which must outlive it. Driven in
// the order ComputePECovar, FillParamStats, SetModelTesting, TestModelEffect.
class GZLInference {
public:
    using StatusPair = std::pair<AkCommon_820::AkStatus, AkCommon_820::AkStatus>;
    using StoppingPair = std::pair<GZLConst_800::StoppingCriteria, GZLConst_800::StoppingCriteria>;

    GZLInference(const GZLSettings& settings, const GZLOptimizerForGZLM& optimizer);
    GZLInference(const GZLInference&) = delete;
    GZLInference& operator=(const GZLInference&) = delete;
    ~GZLInference();

    /// The covariance of the estimates: minus the inverse Hessian of the regression parameters,
    /// or the robust sandwich; zero for a zero scale. Warning 130050 when the robust product
    /// cannot be formed (the covariance is then empty); else OK.
    AkCommon_820::AkStatus ComputePECovar();
    /// One record per regression parameter, then the scale and the distribution parameter.
    /// With profile-likelihood intervals requested their limits replace the Wald limits; their
    /// status (GetPLCIStatus) is not part of the answer.
    /// Warning 130050 when the covariance is not available (nothing filled); else OK.
    AkCommon_820::AkStatus FillParamStats();
    /// Creates the Wald effect test. Error 130094 when it exists already, the covariance is not
    /// available or no effect test can be made.
    AkCommon_820::AkStatus SetModelTesting();
    /// Runs the Wald effect tests; error 130094 without an effect test.
    AkCommon_820::AkStatus TestModelEffect();
    /// The general estimable function of the effect test; error 130094 without an effect test.
    AkCommon_820::AkStatus GetGeneralEstimableFunction(ReVero_820::AkRectMatrix*& l, std::vector<int>& rows);

    /// The residual degrees of freedom for a fit made for the mixed-model builder, else the
    /// goodness-of-fit degrees of freedom.
    double GetDF() const;
    /// The fitted-scale covariance, null before ComputePECovar.
    const ReVero_820::AkSymMatrix* GetPEMatrix() const { return fpPECovar.get(); }
    /// The original-scale covariance, null unless predictors are transformed.
    const ReVero_820::AkSymMatrix* GetPEMatrixOnOrig() const { return fpPECovarOrig.get(); }
    const std::vector<ReVero_820::AkRegrParameterStats>& GetParamStats() const { return fvParamStats; }
    const GZLGoodnessOfFit& GetGoodnessOfFit() const { return fGoodnessOfFit; }
    /// Owned by the effect test; null before TestModelEffect.
    const ReVero_820::AkModelTestStats* GetTypeITestStats() const { return fpTypeIModelTestStats; }
    const ReVero_820::AkModelTestStats* GetTypeIIITestStats() const { return fpTypeIIIModelTestStats; }
    const ReVero_820::AkModelTestStats* GetCorrectedModelTest() const { return fpCorrectedModelTestStats; }
    /// Per searched position the statuses of the upper-limit and the lower-limit search.
    const std::vector<StatusPair>& GetProfileLikelihoodCIStatus() const { return fvPLCIStatus; }
    const std::vector<StoppingPair>& GetPLCIStoppingCrits() const { return fvPLCIStoppingCrits; }
    /// Error 130087 unless profile-likelihood limits were computed.
    AkCommon_820::AkStatus GetPLCIStatus() const { return fPLCIStatus; }
    double GetConfidenceLevel() const { return fConfidenceLevel; }
    double GetResidualDF() const { return fResidualDF; }

    void Display() const;

private:
    // The covariance the statistics and tests use: the original-scale one for transformed
    // predictors, else the fitted-scale one (null when not formed).
    const ReVero_820::AkSymMatrix* NeededCovariance() const;
    void FillRegressionStats(const std::vector<double>& estimates, double c, const ReVero_820::AkSymMatrix& v);
    void FillScaleStats(double phi, double c);
    void FillDistParamStats(double k, double c);
    // Step of FillParamStats with profile-likelihood intervals: the limits of the p regression
    // parameters, the scale and k from the profile search, or all missing when the fit's
    // Hessian became singular or its log-likelihood is missing.
    void FillProfileLimits(int p);
    // r = sqrt(-1/h) of the log-parameter Hessian element after the regression parameters,
    // missing when that element is not negative or too small to invert.
    double LogParamSE() const;

    const GZLOptimizerForGZLM& fOptimizer;
    GZLSettings fSettings;
    std::vector<ReVero_820::AkModelEffect> fvModelEffects;
    bool fbInterceptUse;
    std::unique_ptr<ReVero_820::AkSymMatrix> fpPECovar;
    std::unique_ptr<ReVero_820::AkSymMatrix> fpPECovarOrig;
    std::vector<ReVero_820::AkRegrParameterStats> fvParamStats;
    double fConfidenceLevel;
    GZLGoodnessOfFit fGoodnessOfFit;
    GZLModelEffectTest* fpModelEffectTest;   // owned
    const ReVero_820::AkModelTestStats* fpTypeIModelTestStats;
    const ReVero_820::AkModelTestStats* fpTypeIIIModelTestStats;
    const ReVero_820::AkModelTestStats* fpCorrectedModelTestStats;
    AkCommon_820::AkStatus fPLCIStatus;
    std::vector<StatusPair> fvPLCIStatus;
    std::vector<StoppingPair> fvPLCIStoppingCrits;
    double fResidualDF;
};

// A holder of one symmetric matrix; the robust covariance the library reports is formed by
// GZLInference::ComputePECovar.
class GZLRobustCovariance {
public:
    GZLRobustCovariance() = default;
    ReVero_820::AkSymMatrix GetValue() const { return fValue; }
    /// Does nothing; false.
    bool ComputeRobCov(ReVero_820::AkSymMatrix&) { return false; }

private:
    ReVero_820::AkSymMatrix fValue;
};

} // namespace GZLM_NAMESPACE_800

#endif
