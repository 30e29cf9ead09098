#ifndef GENLINFIT_GZLMARGINALS_H
#define GENLINFIT_GZLMARGINALS_H

#include "genlinfit/GZLCancelInfo.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkEmmeansSpec.h"
#include "lsqcore/AkEmmeansStats.h"
#include "lsqcore/AkModelEffect.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

namespace GZLM_NAMESPACE_800 {

class GZLDesignMatrix;
class GZLOptimizer;
class GZLOutputStats;
class IGZLAlgorithm;

// Estimated marginal means of a fitted model. For every request of the settings it builds the L
// matrix whose rows give the linear predictor of one cell (one combination of the request's
// factor levels, the other factors averaged with equal weights over their observed categories,
// covariates fixed at the request's values or at their means) and answers the cell means with
// standard errors and confidence bounds on the linear-predictor or the response scale.
//
// Calling order: constructor, ComputeEmmeans, SetEmmeansTesting, then the getters. The L matrix of
// the last selected request is kept and rebuilt only when another request is selected.
// Contrast tests, pairwise comparisons and designs with unobserved level combinations are not
// built yet: their operations answer the internal-error status.
class GZLMarginals {
public:
    GZLMarginals(const GZLSettings& settings, const IGZLAlgorithm& algorithm, GZLCancelInfo& cancelInfo);
    GZLMarginals(const GZLMarginals&) = delete;
    GZLMarginals& operator=(const GZLMarginals&) = delete;
    ~GZLMarginals();

    /// Category lists, covariate values, per-request checks; answers the object's status.
    AkCommon_820::AkStatus ComputeEmmeans();
    /// Takes the parameter covariance (not owned) and the residual degrees of freedom.
    AkCommon_820::AkStatus SetEmmeansTesting(const ReVero_820::AkSymMatrix* covariance, const GZLOutputStats& outputStats);
    /// The same with the degrees of freedom given directly.
    AkCommon_820::AkStatus SetEmmeansTesting(const ReVero_820::AkSymMatrix* covariance, double df);

    /// The cell means of request s, one record per L row in row order.
    AkCommon_820::AkStatus GetEmmeansStats(int s, const ReVero_820::AkEmmeansSpec*& spec,
                                           const ReVero_820::AkRectMatrix*& lMatrix,
                                           std::vector<ReVero_820::AkEmmeansStats>& stats);
    /// Selects request s and answers its number of tests (-1 when the object's status is an error).
    int GetNEmmeansTests(int s, AkCommon_820::AkStatus& status);
    /// Not built yet: answers the internal-error status.
    AkCommon_820::AkStatus GetEmmeansTests(int s, int t);

    const AkCommon_820::AkStatus& GetSpecStatus(int s) const { return fvSpecStatus[static_cast<std::size_t>(s)]; }
    const std::vector<std::vector<int>>& GetCellCategories() const { return fvCellCategories; }
    bool IsCompleteDesign() const { return fbCompleteDesign; }
    double GetPercentile() const { return fPercentile; }

private:
    AkCommon_820::AkStatus SetEmmeansData(int s);
    AkCommon_820::AkStatus SetCompleteLMatrix(int s);
    AkCommon_820::AkStatus ReorderFactors(const std::vector<int>& factors, const std::vector<int>& nestLevels,
                                          std::vector<int>& out) const;
    void GetEmmeansFactorIndices(int s, std::vector<int>& out, bool setTestFactor);
    void ComputeCovarExpressions(int s, std::vector<double>& out) const;
    int GetIncompleteEffectIndex() const;
    double ComputePercentile(double x) const;
    void UpdateSpecStatus(int s, const AkCommon_820::AkStatus& status);

    GZLCancelInfo& fCancelInfo;
    std::vector<ReVero_820::AkEmmeansSpec> fvSpecs;
    std::vector<int> fvCovariates;
    int fNSpecs;
    bool fbCompleteDesign;
    int fCurrentSpec;
    std::unique_ptr<ReVero_820::AkRectMatrix> fpEMLMatrix;
    std::vector<std::vector<int>> fvCellCategories;
    int fNTests;
    int fTestFactor;
    int fTestFactorPos;
    std::vector<int> fvTestCategories;
    std::vector<int> fvFactors;
    int fNFactors;
    std::vector<std::vector<int>> fvFactorCategories;
    std::vector<int> fvLocalIndex;
    std::vector<std::vector<int>> fvEffectFactors;
    int fNEffects;
    const GZLOptimizer* fpOptimizer;
    int fNParameters;
    const ReVero_820::AkSymMatrix* fpPECovar;
    double fPercentile;
    double fDF;
    int fTestType;
    int fPAdjust;
    double fConfidenceLevel;
    bool fbInterceptUse;
    std::vector<ReVero_820::AkModelEffect> fvModelEffects;
    std::vector<AkCommon_820::AkStatus> fvSpecStatus;
    AkCommon_820::AkStatus fStatus;
    const GZLDesignMatrix* fpDesignMatrix;
    std::vector<double> fvCovariateMeans;
    std::unique_ptr<ReVero_820::IAkLinkFunc> fpLinkFunc;
    // Work vectors of the L-row build, sized per request.
    std::vector<int> fvLevels;
    std::vector<int> fvKey;
    std::vector<double> fvBeta;
};

} // namespace GZLM_NAMESPACE_800

#endif
