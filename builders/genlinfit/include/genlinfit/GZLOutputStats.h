#ifndef GENLINFIT_GZLOUTPUTSTATS_H
#define GENLINFIT_GZLOUTPUTSTATS_H

#include "genlinfit/GZLConst.h"
#include "genlinfit/GZLDataStats.h"
#include "genlinfit/GZLEventsCount.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkEmmeansSpec.h"
#include "lsqcore/AkEmmeansStats.h"
#include "lsqcore/AkFactorCounts.h"
#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkRegrParameter.h"
#include "lsqcore/AkRegrParameterStats.h"
#include "lsqcore/AkTestStats.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace GZLM_NAMESPACE_800 {

class GZLAlgorithm;
class GEEAlgorithm;
class GZLMarginals;
class GZLOptimizer;

/// The read-only result view of a built GZLM algorithm: estimates, parameter statistics,
/// covariance, fit statistics, effect and model tests, test statuses, design counts and the
/// warning lists. Made and owned by the algorithm (GetOutputStats); the caller only reads it.
///
/// Most values are copied, or pointers into the algorithm's fitted objects are taken, when the
/// view is filled; they are frozen from then on (the warning lists too). A rebuild of the
/// algorithm empties the view (values missing, pointers null, lists empty, starting statuses)
/// and the first GetOutputStats after the build fills it again; the object itself, and so its
/// address, stays until the algorithm is destroyed. The live accessors (stopping criterion,
/// singular Hessian, general estimable function, marginal means, GEE design counts) ask the
/// algorithm at call time.
///
/// Values that were not computed are the system-missing value (reals), null (pointers), empty
/// (lists) or carry their starting status: 130086 for absent likelihood-ratio blocks, 130087
/// for absent profile-likelihood limits, OK for the generalized-score blocks of a GZLM fit.
class GZLOutputStats {
public:
    using StatusPair = std::pair<AkCommon_820::AkStatus, AkCommon_820::AkStatus>;
    using StoppingPair = std::pair<GZLConst_800::StoppingCriteria, GZLConst_800::StoppingCriteria>;

    /// Fills the view from a built GZLM algorithm; the settings and the algorithm must outlive it.
    GZLOutputStats(const GZLSettings& settings, GZLAlgorithm& algorithm);
    /// Fills the view from a built GEE algorithm, which must outlive it. A GEE view has no mean
    /// values, deviance, log-likelihood or information criteria, omnibus or likelihood-ratio
    /// tests (status 130086) and no profile-likelihood limits (status OK); it has the working
    /// correlation, QIC (missing when its trace term could not be formed), QICu, the
    /// within-subject information and the generalized-score blocks. Its corrected-model test is
    /// null, its Lagrange multiplier significances are missing and GetNegBinK answers the GEE
    /// optimizer's distribution parameter.
    GZLOutputStats(const GZLSettings& settings, GEEAlgorithm& algorithm);
    GZLOutputStats(const GZLOutputStats&) = delete;
    GZLOutputStats& operator=(const GZLOutputStats&) = delete;
    ~GZLOutputStats();

    // ---- estimates and parameters

    /// The covariate means of the optimizer (empty for a GEE fit).
    const std::vector<double>* GetMeanValues() const;
    /// The estimates on the original scale of the predictors.
    const std::vector<double>* GetParamEstimates() const;
    /// One record per regression parameter, then the scale and the distribution parameter;
    /// empty without an inference.
    const std::vector<ReVero_820::AkRegrParameterStats>* GetParamStats() const;
    const std::vector<ReVero_820::AkRegrParameter>* GetParameters() const;
    const std::vector<int>* GetDependCategories() const;

    // ---- counts

    /// The frequency-weighted number of cases.
    double GetPopulationSize() const;
    int GetNumOfRecords() const;
    /// The goodness-of-fit degrees of freedom; missing for a GEE fit or without an inference.
    double GetNDegFreedom() const;

    // ---- matrices

    /// The covariance of the estimates (original scale when the predictors are transformed);
    /// null without an inference.
    const ReVero_820::AkSymMatrix* GetCovarianceMatrix() const;
    /// The working correlation of a GEE fit; null for a GZLM fit.
    const ReVero_820::AkSymMatrix* GetWorkCorrelationMatrix() const;
    const ReVero_820::AkSymMatrix* GetHessianMatrixPtr() const;
    const std::vector<double>* GetFullGradientVector() const;

    // ---- Wald tests (null without an inference or effect tests)

    const ReVero_820::AkModelTestStats* GetTypeITestStats() const;
    const ReVero_820::AkModelTestStats* GetTypeIIITestStats() const;
    const ReVero_820::AkModelTestStats* GetCorrectedModelTest() const;

    // ---- goodness of fit (missing when not computed)

    double GetDevianceValue() const;
    double GetScaledDevianceValue() const;
    double GetDevianceValueByDegFreedom() const;
    double GetPearsonChiSquareValue() const;
    double GetScaledPearsonChiSquareValue() const;
    double GetPearsonChiSquareValueByDegFreedom() const;
    double GetLogLikehood() const;
    double GetLogLikehoodScaleFixed() const;
    double GetAIC() const;
    double GetAICC() const;
    double GetBIC() const;
    double GetCAIC() const;
    double GetQBetaIValue() const;
    double GetQICValue() const;
    double GetQICUValue() const;

    // ---- redundancy and design counts

    /// The bit set of the optimizer's parameters whose set bits are the non-redundant
    /// (non-aliased) ones; empty before the view is filled.
    const ReVero_820::AkBitSet* GetRedundancyIndicators() const;
    const ReVero_820::AkFactorCounts* GetFactorCounts() const;
    const GZLEventsCount* GetEventsCount() const;
    const GZLDataStats* GetDataStats() const;

    // ---- Lagrange multiplier and omnibus tests

    double GetLagrangeSigLessZero() const;
    double GetLagrangeSigGreaterZero() const;
    double GetLagrangeSigNonDir() const;
    double GetLagrangeMultDist() const;
    double GetLagrangeMultSig() const;
    double GetLagrangeMultDF() const;
    double GetOmnibusDist() const;
    double GetOmnibusDF() const;
    double GetOmnibusSig() const;
    bool GetOmnibusFailedInitModel() const;

    /// The optimizer's distribution parameter (negative binomial k or Tweedie power), also for a
    /// GEE fit.
    double GetNegBinK() const;
    /// The within-subject information of a GEE fit; empty for a GZLM fit.
    const std::vector<std::vector<int>>* GetWSInfo() const;
    bool IsPerfectFit() const;

    // ---- warning lists (copies made when the view was filled)

    const std::vector<AkCommon_820::AkStatus>* GetBuildModelWarnings() const;
    const std::vector<AkCommon_820::AkStatus>* GetEffectAnalysisWarnings() const;
    const std::vector<AkCommon_820::AkStatus>* GetEmmeansWarnings() const;
    /// Warning 130095 when the AICC could not be computed although the log-likelihood could.
    const std::vector<AkCommon_820::AkStatus>* GetStatComputeWarnings() const;

    // ---- profile likelihood and likelihood-ratio / generalized-score test blocks

    /// Per searched position the statuses of the upper-limit and then the lower-limit search.
    const std::vector<StatusPair>* GetPLCIStatusForParam() const;
    /// Error 130087 unless profile-likelihood limits were computed.
    AkCommon_820::AkStatus GetPLCIStatus() const;
    const std::vector<StoppingPair>* GetPLCIStoppingCrits() const;

    const std::vector<std::vector<double>>* GetTypeILRStats() const;
    /// Error 130086 unless Type I likelihood-ratio tests were run.
    AkCommon_820::AkStatus GetTypeILRStatus() const;
    const std::vector<GZLConst_800::StoppingCriteria>* GetTypeILRStoppingCrits() const;
    const std::vector<AkCommon_820::AkStatus>* GetTypeILRStatusEff() const;
    const std::vector<std::vector<double>>* GetTypeIIILRStats() const;
    /// Error 130086 unless Type III likelihood-ratio tests were run.
    AkCommon_820::AkStatus GetTypeIIILRStatus() const;
    const std::vector<GZLConst_800::StoppingCriteria>* GetTypeIIILRStoppingCrits() const;
    const std::vector<AkCommon_820::AkStatus>* GetTypeIIILRStatusEff() const;
    const std::vector<std::vector<double>>* GetGSSTypeILRStats() const;
    /// OK for a GZLM fit (no generalized-score tests).
    AkCommon_820::AkStatus GetGSSTypeILRStatus() const;
    const std::vector<GZLConst_800::StoppingCriteria>* GetGSSTypeILRStoppingCrits() const;
    const std::vector<AkCommon_820::AkStatus>* GetGSSTypeILRStatusEff() const;
    const std::vector<std::vector<double>>* GetGSSTypeIIILRStats() const;
    AkCommon_820::AkStatus GetGSSTypeIIILRStatus() const;
    const std::vector<GZLConst_800::StoppingCriteria>* GetGSSTypeIIILRStoppingCrits() const;
    const std::vector<AkCommon_820::AkStatus>* GetGSSTypeIIILRStatusEff() const;

    // ---- live accessors: asked of the algorithm at call time

    /// GEE design counts of the GEE optimizer's design matrix; null or 0 for a GZLM fit.
    const ReVero_820::AkFactorCounts* GetSubjectCounts() const;
    const ReVero_820::AkFactorCounts* GetWSCounts() const;
    int GetNumberOfSubjects() const;
    int GetMinMeasurePerSubject() const;
    int GetMaxMeasurePerSubject() const;
    int GetMaxGroupSize() const;
    /// The optimizer's stopping criterion (GZLConst_800::StoppingCriteria); 0 without one.
    int GetEstimStopCriterion() const;
    /// Whether the optimizer's final Hessian is singular; false without an optimizer.
    bool IsSingularHessian() const;
    /// The GEE optimizer's R-transformed indicator; false for a GZLM fit.
    bool GetRTransformedIndicator() const;
    /// The general estimable function of the inference's effect test. Error 130030 without an
    /// inference (the outputs are left untouched); else the inference's answer.
    AkCommon_820::AkStatus GetGeneralEstimableFunction(ReVero_820::AkRectMatrix*& matrix,
                                                       std::vector<int>& columns) const;
    /// Marginal means of one specification. Without a marginal-means object the outputs are left
    /// untouched and the starting value is answered: error 130032, 0 tests, OK, OK, OK, 0 pairs.
    AkCommon_820::AkStatus GetEmmeansStats(int spec, const ReVero_820::AkEmmeansSpec*& emmeansSpec,
                                           const ReVero_820::AkRectMatrix*& lMatrix,
                                           std::vector<ReVero_820::AkEmmeansStats>& stats) const;
    int GetNEmmeansTests(int spec, AkCommon_820::AkStatus& status) const;
    AkCommon_820::AkStatus GetEmmeansTests(int spec, int test, std::vector<std::pair<int, int>>& factors,
                                           std::vector<int>& categories, ReVero_820::AkRectMatrix*& lMatrix,
                                           std::vector<ReVero_820::AkTestStats>& tests,
                                           ReVero_820::AkTestStats& overall) const;
    AkCommon_820::AkStatus GetPairwiseEmmeansTests(int spec, int test, int pair,
                                                   std::vector<std::pair<int, int>>& factors,
                                                   std::vector<int>& categories,
                                                   ReVero_820::AkEmmeansStats& stats) const;
    AkCommon_820::AkStatus GetPairwiseOverallTest(int spec, int test, std::vector<std::pair<int, int>>& factors,
                                                  ReVero_820::AkTestStats& overall) const;
    int GetNPairwiseEmmeansTests(int spec, int test) const;

    /// Writes the view to the display stream between "GZLOutputStats display start" and
    /// "GZLOutputStats display end".
    void Display() const;

private:
    friend class GZLAlgorithm;
    friend class GEEAlgorithm;
    class GZLOutStatsImpl;

    // Fills the view again from the algorithm's current build.
    void Refresh();
    // The algorithms' handling of their one view: `held` made by `make` on the first call, filled
    // again when `stale`, which is then cleared; MarkStale empties the view (when there is one)
    // because the fitted objects it points into go away.
    static GZLOutputStats* Provide(std::unique_ptr<GZLOutputStats>& held, bool& stale,
                                   const std::function<std::unique_ptr<GZLOutputStats>()>& make);
    static void MarkStale(std::unique_ptr<GZLOutputStats>& held, bool& stale);
    // The optimizer and the marginal means of whichever algorithm the view belongs to.
    const GZLOptimizer* Optimizer() const;
    GZLMarginals* Marginals() const;
    // Back to the starting values, dropping every pointer into the algorithm's fitted objects
    // (called when those objects are discarded).
    void Clear();

    const GZLSettings& fSettings;
    // Exactly one of the two is set.
    GZLAlgorithm* fpAlgorithm;
    GEEAlgorithm* fpGEEAlgorithm;
    std::unique_ptr<GZLOutStatsImpl> fpImpl;
};

} // namespace GZLM_NAMESPACE_800

#endif
