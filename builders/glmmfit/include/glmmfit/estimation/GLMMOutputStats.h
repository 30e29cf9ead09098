#ifndef GLMMFIT_GLMMOUTPUTSTATS_H
#define GLMMFIT_GLMMOUTPUTSTATS_H

#include "glmmfit/design/GLMMThetaDescriptor.h"
#include "glmmfit/estimation/GLMMFirstSubjectData.h"
#include "glmmfit/estimation/GLMMGBlock.h"
#include "lsqcore/AkEmmeansSpec.h"
#include "lsqcore/AkEmmeansStats.h"
#include "lsqcore/AkFactorCounts.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/AkModelTestStats.h"
#include "lsqcore/AkRegrParameter.h"
#include "lsqcore/AkRegrParameterStats.h"
#include "lsqcore/AkTestStats.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/pmml/AkVariateData.h"
#include "statbase/protocol/AkCancelInfo.h"

#include <memory>
#include <utility>
#include <vector>

namespace GZLM_NAMESPACE_800 {
class GZLOutputStats;
}

namespace AkGLMM_800 {

class GLMMModelBuilder;
class GLMMRecordValidator;
class GLMMScoringDataPass;
class GLMMSettings;

namespace GLMM {
/// The order of the significance lists: true when a's significance (second member) is less than
/// b's; false when either is not a number.
bool compareAsc(std::pair<int, double> a, std::pair<int, double> b);
} // namespace GLMM

/// The read-only result view of one mixed-model build, made by the component algorithm once the
/// build has ended: from the mixed-model builder when the mixed-model estimation ran, or from the
/// output statistics of a generalized linear model fit when the model had no random effects.
/// Both ways fill the same values. Construction copies every result, builds the G-matrix blocks
/// of the random effects, selects the (at most ten) most significant factor effects and prepares
/// the estimated marginal means: the grand mean with the means of the selected effects, and the
/// means the settings request. SetScoringDataPass adds the results of the pass over the training
/// records after the build.
///
/// The settings, validator, cancel object, builder or GZLM output statistics and the scoring
/// data pass must outlive the object: it keeps pointers to their test statistics, factor counts,
/// chart data and classification counts. References and pointers it answers stay valid as long
/// as the object.
class GLMMOutputStats {
public:
    /// The mixed-model way, from a builder whose BuildModel succeeded. Errors of the marginal-means
    /// set-up are answered by GetStatus; the AICC missing adds warning 230099 to
    /// GetStatComputeWarnings.
    GLMMOutputStats(const GLMMSettings& settings, GLMMModelBuilder& builder, const GLMMRecordValidator& validator,
                    ReVero_820::AkCancelInfo& cancel);
    /// The generalized-linear-model way, from the output statistics of a fitted GZLM. Errors of
    /// the marginal-means set-up are answered by GetStatus.
    GLMMOutputStats(const GLMMSettings& settings, GZLM_NAMESPACE_800::GZLOutputStats& gzlStats,
                    const GLMMRecordValidator& validator, ReVero_820::AkCancelInfo& cancel);
    ~GLMMOutputStats();
    GLMMOutputStats(const GLMMOutputStats&) = delete;
    GLMMOutputStats& operator=(const GLMMOutputStats&) = delete;

    /// Takes the first-subject data (a copy), the classification counts (null when the pass has
    /// no classification) and the target's chart data (pointers into the pass) from the pass. A
    /// second call replaces the first.
    void SetScoringDataPass(GLMMScoringDataPass& pass);
    /// The current status: the last marginal-means set-up of the construction, or of the last
    /// marginal-means query that stores its status.
    AkCommon_820::AkStatus GetStatus() const;
    /// Sets the cancel flag the marginal-means computations poll.
    void Cancel();
    /// Writes every value to the display stream.
    void Display() const;

    // ---- values of the fit

    /// 1 for a nominal multinomial target or a binomial target given as one field, 2 for an
    /// ordinal multinomial target, else 0.
    int GetModelType() const;
    const std::vector<double>& GetMeanValues() const;
    const std::vector<double>& GetThetaParamEtimates() const;
    const std::vector<double>& GetBetaParamEtimates() const;
    const std::vector<double>& GetGammaParamEtimates() const;
    /// One descriptor per covariance parameter; a residual "Variance" descriptor ends the list
    /// when the model has no residual covariance parameter.
    const std::vector<GLMMCovar_800::GLMMThetaDescriptor>& GetThetaParameters() const;
    /// The fixed parameters; for a nominal target one copy per target category but the last.
    const std::vector<ReVero_820::AkRegrParameter>& GetBetaParameters() const;
    const std::vector<std::vector<ReVero_820::AkRegrParameter>>& GetGammaBasicParameters() const;
    const std::vector<std::vector<ReVero_820::AkRegrParameter>>& GetRandomGroupBasicParameters() const;
    const std::vector<ReVero_820::AkRegrParameter>& GetRepeatedGroupParameters() const;
    const std::vector<ReVero_820::AkRegrParameter>& GetRepeatedMeasParameters() const;
    const std::vector<ReVero_820::AkRegrParameterStats>& GetThetaParamStats() const;
    /// Set bits mark the non-redundant covariance parameters.
    const ReVero_820::AkBitSet& GetRedundancyIndicatorsTheta() const;
    /// In the generalized-linear-model way the scale's row follows the fixed parameters' rows.
    const std::vector<ReVero_820::AkRegrParameterStats>& GetBetaParamStats() const;
    /// Set bits mark the non-redundant fixed parameters.
    const ReVero_820::AkBitSet& GetRedundancyIndicatorsBeta() const;
    int GetNFixedParameters() const;
    int GetNThetaResidual() const;
    int GetNThetaRandom() const;
    int GetNRandParamsInSS() const;
    int GetNSuperSubjects() const;
    double GetTotalFreqWeight() const;
    /// Missing in the generalized-linear-model way.
    double GetTotalRegrWeight() const;
    double GetUnweightedCount() const;
    double GetNDegFreedom() const;
    /// Minus twice the log-likelihood; missing when not computed.
    double GetLogLikehood() const;
    double GetPearsonChiSquareValue() const;
    /// Missing when not computable.
    double GetAICC() const;
    double GetBIC() const;
    /// The effect tests (null when not computed).
    const ReVero_820::AkModelTestStats* GetTypeITestStats() const;
    const ReVero_820::AkModelTestStats* GetTypeIIITestStats() const;
    const ReVero_820::AkModelTestStats* GetCorrectedModelTestStats() const;
    const ReVero_820::AkFactorCounts* GetFactorCounts() const;
    /// Indices of the target categories of the fixed parameters.
    const std::vector<int>& GetDependCategories() const;
    /// The negative binomial k: the estimate of a generalized-linear-model fit that estimated it,
    /// else the settings' distribution parameter.
    double GetNegBinK() const;
    const GLMMRecordValidator* GetRecordValidator() const;
    /// Empty until SetScoringDataPass.
    const GLMMFirstSubjectData& GetFirstSubjectData() const;
    /// One block per random-effect block (empty in the generalized-linear-model way).
    const std::vector<GLMMGBlock>& GetGBlocks() const;
    /// Null until SetScoringDataPass, and after it when the pass has no classification.
    const ReVero_820::AkRectMatrix* GetClassificationTable() const;
    /// Null until SetScoringDataPass (and when the pass has no such chart).
    const AkXML_820::AkVariateData* GetTargetHistogram() const;
    const AkXML_820::AkVariateData* GetTargetBarChart() const;
    const AkXML_820::AkVariateData* GetPredictedVSObserved() const;
    /// Always empty.
    const std::vector<AkCommon_820::AkStatus>& GetBuildModelWarnings() const;
    const std::vector<AkCommon_820::AkStatus>& GetEffectAnalysisWarnings() const;
    const std::vector<AkCommon_820::AkStatus>& GetEmmeansWarnings() const;
    /// Mixed-model way: warning 230099 when the AICC is missing. Generalized-linear-model way: the
    /// fit's own list.
    const std::vector<AkCommon_820::AkStatus>& GetStatComputeWarnings() const;
    /// The selected significant factor effects (model-effect indices in selection order).
    int GetNTopSigFactorEffects() const;
    std::vector<int> GetTopSigFactorEffects() const;

    // ---- estimated marginal means

    /// The grand mean into `out`. Error 230055 (out untouched) when no marginal means were
    /// prepared; else the marginal-means engine's status (out untouched on an error).
    AkCommon_820::AkStatus GetOverallEmmeans(ReVero_820::AkEmmeansStats& out) const;
    /// The means of the k-th selected effect (0-based) with its model-effect index. Error 230055,
    /// effect -1, spec null and stats emptied for k outside 0 .. GetNTopSigFactorEffects() - 1;
    /// else the engine's status.
    AkCommon_820::AkStatus GetTopFactorEffectEmmeans(int k, int& effect, const ReVero_820::AkEmmeansSpec*& spec,
                                                     std::vector<ReVero_820::AkEmmeansStats>& stats) const;
    /// The means of the i-th requested family. The following queries answer the fitted GZLM's
    /// marginal means in the generalized-linear-model way, the requested marginal means in the
    /// mixed-model way (error 230055, outputs untouched, when there are none); each stores its
    /// status, which GetStatus answers afterwards.
    AkCommon_820::AkStatus GetEmmeansStats(int i, const ReVero_820::AkEmmeansSpec*& spec,
                                           std::vector<ReVero_820::AkEmmeansStats>& stats);
    /// The number of contrast tests of family i (0 without requested marginal means); status
    /// gets the answer's status.
    int GetNEmmeansTests(int i, AkCommon_820::AkStatus& status);
    AkCommon_820::AkStatus GetEmmeansTests(int i, int j, std::vector<std::pair<int, int>>& cells,
                                           std::vector<int>& categories, std::vector<ReVero_820::AkTestStats>& tests,
                                           ReVero_820::AkTestStats& overall);
    AkCommon_820::AkStatus GetPairwiseEmmeansTests(int i, int j, int k, std::vector<std::pair<int, int>>& cells,
                                                   std::vector<int>& categories, ReVero_820::AkEmmeansStats& diff);
    AkCommon_820::AkStatus GetPairwiseOverallTest(int i, int j, std::vector<std::pair<int, int>>& cells,
                                                  ReVero_820::AkTestStats& test);
    /// 0 without requested marginal means.
    int GetNPairwiseEmmeansTests(int i, int j);

    // ---- selection of the significant effects

    /// The at most n most significant effects without covariates of up to three factors, as
    /// (model-effect index, number of factors): three-way effects first, then two-way, then
    /// one-way, each by ascending Type III significance. `tests` holds one test per model effect,
    /// after the intercept's when `interceptUsed`. An effect is significant when its significance
    /// is not missing and below 1 - confidenceLevel. Without tests (null or none) `out` is left
    /// as it is. Answers OK.
    static AkCommon_820::AkStatus SelectTopNSignificantEffects(const ReVero_820::AkModelTestStats* tests,
                                                               const std::vector<ReVero_820::AkModelEffect>& effects,
                                                               bool interceptUsed, double confidenceLevel,
                                                               std::vector<std::pair<int, int>>& out, int n);
    /// Writes the list's effects as (effect, ways) into `out` from `position` on, advancing it,
    /// until the list ends or the position reaches n; nothing when the position is already n.
    static void AddCurrentWaysSignificantEffects(const std::vector<std::pair<int, double>>& list,
                                                 std::vector<std::pair<int, int>>& out, int& position, int n,
                                                 int ways);

private:
    class GLMMOutStatsImpl;
    std::unique_ptr<GLMMOutStatsImpl> fpImpl;
};

} // namespace AkGLMM_800

#endif
