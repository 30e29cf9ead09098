#ifndef GLMMFIT_GLMMOUTSTATSIMPL_H
#define GLMMFIT_GLMMOUTSTATSIMPL_H

#include "glmmfit/estimation/GLMMOutputStats.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "lsqcore/AkFactorTables.h"
#include "lsqcore/AkLiteDesignMatrix.h"
#include "lsqcore/AkMarginals.h"
#include "lsqcore/AkSatterthwaite.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <utility>
#include <vector>

namespace AkGLMM_800 {

// The values of one output-statistics object. Both constructors fill every field; afterwards only
// SetScoringDataPass and the marginal-means queries change anything.
class GLMMOutputStats::GLMMOutStatsImpl {
public:
    GLMMOutStatsImpl(const GLMMSettings& settings, GLMMModelBuilder& builder, const GLMMRecordValidator& validator,
                     ReVero_820::AkCancelInfo& cancel);
    GLMMOutStatsImpl(const GLMMSettings& settings, GZLM_NAMESPACE_800::GZLOutputStats& gzlStats,
                     const GLMMRecordValidator& validator, ReVero_820::AkCancelInfo& cancel);
    ~GLMMOutStatsImpl();
    GLMMOutStatsImpl(const GLMMOutStatsImpl&) = delete;
    GLMMOutStatsImpl& operator=(const GLMMOutStatsImpl&) = delete;

    // The grand mean and the selected effects' means (fpOverallMarginals), then the requested
    // means (fpCustomMarginals, only without a GZLM fit), both tested with the covariance, the
    // fixed redundancy set, the residual df and the Satterthwaite calculator (may be null).
    // Answers fStatus, the status of the last testing set-up.
    AkCommon_820::AkStatus CreateMarginals(const ReVero_820::AkSymMatrix* covariance,
                                           ReVero_820::AkSatterthwaite* satterthwaite);
    // The negative binomial k the chart statistics use: the GZLM's estimate when it estimated k,
    // else the settings' distribution parameter.
    double NegBinK() const;
    // Whether the model has at least one effect or an intercept, with a target other than the
    // multinomial ones: the condition for marginal means.
    bool HasMarginalMeans() const;

    // A query of the requested marginal means: onFit on the GZLM's output statistics when there
    // are some, else onRequested on fpCustomMarginals, else error 230055; the answer is stored
    // in fStatus.
    template <class OnFit, class OnRequested>
    AkCommon_820::AkStatus QueryRequestedMeans(OnFit onFit, OnRequested onRequested);

    void SetScoringDataPass(GLMMScoringDataPass& pass);
    void Display() const;

    const GLMMSettings& fSettings;
    std::vector<double> fvMeanValues;
    const ReVero_820::AkFactorTables* fpFactorTables = nullptr;
    GZLM_NAMESPACE_800::GZLOutputStats* fpGZLOutputStats = nullptr;
    std::vector<double> fvThetaParamEstimates;
    std::vector<double> fvBetaParamEstimates;
    std::vector<double> fvGammaParamEstimates;
    std::vector<GLMMCovar_800::GLMMThetaDescriptor> fvThetaParameters;
    std::vector<ReVero_820::AkRegrParameter> fvBetaParameters;
    std::vector<std::vector<ReVero_820::AkRegrParameter>> fvGammaBasicParameters;
    std::vector<std::vector<ReVero_820::AkRegrParameter>> fvRandomGroupParameters;
    std::vector<ReVero_820::AkRegrParameter> fvRepeatedGroupParameters;
    std::vector<ReVero_820::AkRegrParameter> fvRepeatedMeasParameters;
    std::vector<ReVero_820::AkRegrParameterStats> fvThetaParamStats;
    std::vector<ReVero_820::AkRegrParameterStats> fvBetaParamStats;
    ReVero_820::AkBitSet fBetaRedundancy;
    ReVero_820::AkBitSet fThetaRedundancy;
    std::vector<int> fvDependCats;
    AkCommon_820::AkWarnings fBuildModelWarnings;
    std::vector<AkCommon_820::AkStatus> fvEmmeansWarnings;
    std::vector<AkCommon_820::AkStatus> fvEffectAnalysisWarnings;
    std::vector<AkCommon_820::AkStatus> fvStatComputeWarnings;
    double fTotalFreqWeight;
    double fTotalRegrWeight;
    double fUnweightedCount;
    double fNDegFreedom;
    const GLMMRecordValidator* fpRecordValidator;
    double fLogLikehood;
    const ReVero_820::AkModelTestStats* fpTypeIModelTestStats = nullptr;
    const ReVero_820::AkModelTestStats* fpTypeIIIModelTestStats = nullptr;
    const ReVero_820::AkModelTestStats* fpCorrectedModelTest = nullptr;
    double fPearsonChiSquare;
    double fAICC;
    double fBIC;
    const ReVero_820::AkFactorCounts* fpFactorCounts = nullptr;
    double fNegBinK;
    GLMMFirstSubjectData fFirstSubjectData;
    std::vector<GLMMGBlock> fvGBlocks;
    const ReVero_820::AkRectMatrix* fpClassificationTable = nullptr;
    const AkXML_820::AkVariateData* fpTargetHistogram = nullptr;
    const AkXML_820::AkVariateData* fpTargetBarChart = nullptr;
    const AkXML_820::AkVariateData* fpPredictedVsObserved = nullptr;
    int fNThetaResidual = 0;
    int fNThetaRandom = 0;
    int fNFixedParameters = 0;
    int fNRandParamsInSS = 0;
    int fNSuperSubjects = 0;
    ReVero_820::AkCancelInfo* fpCancelInfo;
    AkCommon_820::AkStatus fStatus;
    std::unique_ptr<ReVero_820::AkMarginals> fpOverallMarginals;
    std::unique_ptr<ReVero_820::AkMarginals> fpCustomMarginals;
    ReVero_820::AkLiteDesignMatrix fLiteDesign;
    std::vector<int> fvTopSigEffects;
    bool fPerfectFit = false;

private:
    // Mixed-model steps: the G blocks, the per-category copies of the fixed parameters and the
    // residual-variance entry of a model without residual covariance parameters.
    void BuildGBlocks(GLMMModelBuilder& builder);
    void CopyFixedParametersPerCategory();
    void AppendResidualVariance();
    // GZLM steps: the scale parameter and the exponentiated bounds.
    void TakeScaleParameter();
    void ExponentiateBounds();
};

} // namespace AkGLMM_800

#endif
