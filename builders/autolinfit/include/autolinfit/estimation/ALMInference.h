#ifndef AUTOLINFIT_ALMINFERENCE_H
#define AUTOLINFIT_ALMINFERENCE_H

#include "autolinfit/component/ALMErrorHelper.h"
#include "autolinfit/estimation/ALMModelInfo.h"
#include "autolinfit/estimation/ALMStatsRecords.h"
#include "autolinfit/settings/ALMSettings.h"
#include "lsqcore/AkDesignMatrix.h"
#include "lsqcore/AkLiteDesignMatrix.h"
#include "lsqcore/AkRegrParameterStats.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/pmml/AkVariateData.h"
#include "statbase/protocol/AkCancelInfo.h"
#include "statbase/stats/AkMeansXProdData.h"
#include "statbase/variables/AkVarList.h"

#include <memory>
#include <vector>

namespace AkALM_820 {

/// Inference for the model the effect selection chose: its compact coefficients and the
/// generalized inverse G of their cross-products (for the scorer), a light design over the same
/// parameters, the coefficient covariance, one statistics record per parameter, the type III
/// tests, the information criteria recomputed from the final error sum of squares and the
/// estimated means of the significant effects.
///
/// Everything is derived from two matrices the builder already holds: the means and
/// cross-products of all design parameters and the target (centred when the model has an
/// intercept, target last), and the correlation-scale matrix of the non-intercept parameters and
/// the target, swept on the model's parameters (a parameter's row is its design index minus one
/// when there is an intercept).
///
/// The settings, the design, both matrices, the cancel information and the caller's model record
/// are the caller's and must outlive the inference. The record's included effects, exclusion
/// flags and analysis of variance are read through references for the whole life of the
/// inference: the builder corrects the analysis of variance after the residual pass and before
/// CollectStatsForTheSelectedModel, and the inference reads the corrected values.
class ALMInference {
public:
    /// Runs the preparation: the per-effect parameter tables, p, df, SST, the critical value,
    /// the compact coefficients, G and the light design. The first failing step's status
    /// (250033 for an inconsistent design or record) is kept; the later steps still run.
    ALMInference(const ALMSettings& settings, const ReVero_820::AkDesignMatrix* design,
                 const ReVero_820::AkMeansXProdData* meansXProd, const ReVero_820::AkSymMatrix* swept,
                 const ALMModelInfo& model, int modelIndex, ReVero_820::AkCancelInfo& cancel,
                 double totalWeight);
    ALMInference(const ALMInference&) = delete;
    ALMInference& operator=(const ALMInference&) = delete;
    virtual ~ALMInference();

    /// Replaces the error sum of squares (the residual pass's recomputed value).
    void SetSSE(double sse) { fSSE = sse; }

    /// The recomputed criteria, the covariance, the parameter statistics and the type III
    /// records, in that order, each only while no error. The result (a preparation error, or
    /// 250033 for a non-positive cross-product diagonal, a negative SST or a positive swept
    /// diagonal times SSE) is also kept as the inference's status.
    AkCommon_820::AkStatus CollectStatsForTheSelectedModel();

    /// The type III test of the intercept and of every included effect. With a non-empty
    /// vector on entry, the vector becomes one significance per test and no record is kept;
    /// otherwise one record per test is appended. Answers the effect test's status (or the
    /// covariance's when it had to be computed first and failed).
    AkCommon_820::AkStatus ComputeTypeIIIStats(std::vector<double>& significances);

    /// Estimated means (chart data) of the first factor of every effect whose type III
    /// significance is below 0.05 (a missing one included), or of its first covariate at the
    /// covariate's minimum and maximum when it has no factor. Answers the status of the last
    /// means computation (328 or 303 from the means engine), which also becomes the
    /// inference's status.
    AkCommon_820::AkStatus ComputeEmmeans(const AkXML_820::AkVarList& varList);

    /// The intercept estimate (when used) followed by the coefficients of the used parameters.
    const std::vector<double>& GetBeta() const { return fvBeta; }
    /// The number of non-redundant parameters of the model, the intercept included.
    int GetNNonRedParams() const { return fNNonRedParams; }
    int GetModelIndex() const { return fModelIndex; }
    /// The inverse of the uncentred cross-products of the compact parameters (zero rows and
    /// columns for redundant ones); empty when it could not be formed.
    const ReVero_820::AkSymMatrix& GetGMatrix() const { return fG; }
    ReVero_820::AkSymMatrix& GetGMatrix() { return fG; }
    /// The coefficient covariance; null before CollectStatsForTheSelectedModel.
    const ReVero_820::AkSymMatrix* GetCovarMatrix() const { return fpCovariance.get(); }
    ReVero_820::AkSymMatrix* GetCovarMatrix() { return fpCovariance.get(); }
    /// The design over the intercept and the used parameters; null when it could not be made.
    ReVero_820::AkLiteDesignMatrix* GetLiteDesignMatrix() const { return fpLiteDesign.get(); }
    /// Intercept first, then every parameter of every included effect, redundant ones included.
    const std::vector<ReVero_820::AkRegrParameterStats>& GetParamStats() const { return fvParamStats; }
    /// Intercept first (when used), then one record per included effect.
    const std::vector<ALMTypeIIIStats>& GetTypeIIIStats() const { return fvTypeIIIStats; }
    const std::vector<AkXML_820::AkVariateData>& GetFactorEmmeans() const { return fvFactorEmmeans; }
    const std::vector<AkXML_820::AkVariateData>& GetCovarEmmeans() const { return fvCovarEmmeans; }
    /// AIC, SBC and corrected AIC from the final error sum of squares; missing until computed.
    const ALMModelInfoCriteria& GetRecomputedModelInfoCriteria() const { return fCriteria; }
    /// False without an intercept; otherwise the intercept's estimate and standard error.
    bool GetInterceptEstimation(double& estimate, double& stdError) const;
    const ALMErrorHelpers& GetWarnings() const { return fWarnings; }
    const AkCommon_820::AkStatus& GetStatus() const { return fStatus; }
    /// Nothing to stop: every computation is short and on the caller's thread.
    void Cancel() {}
    /// Diagnostic dump between "ALMInference display start" and "ALMInference display end".
    void Display() const;

private:
    // Preparation steps; each answers its status.
    AkCommon_820::AkStatus FillEffectTables();
    void ComputeScalars();
    AkCommon_820::AkStatus GenerateUsedParamsInModel();
    AkCommon_820::AkStatus GenerateGMatrix();
    void GenerateLiteDesignMatrix();

    void RecomputeModelInfoCriteria();
    AkCommon_820::AkStatus ComputeCovarMatrix();
    AkCommon_820::AkStatus ComputeCoefficientsAndInference();
    void ComputeOtherStatsForBeta0();
    // t, two-sided significance and the bounds of a record whose standard error is known.
    void SetTestAndBounds(ReVero_820::AkRegrParameterStats& stats) const;
    // The sum of squares of a test whose F is missing: b'L'(L G L')^- L b over the contrast's
    // rows, with its numerator degrees of freedom and mean square.
    void ComputeSSFromContrast(const ReVero_820::AkRectMatrix& l, ALMTypeIIIStats& record) const;
    bool IsRedundant(int parameter) const { return fRedundant.IsIn(parameter); }

    const ALMSettings& fSettings;
    const ReVero_820::AkDesignMatrix* fpDesign;
    const ReVero_820::AkMeansXProdData* fpMeansXProd;
    const ReVero_820::AkSymMatrix* fpSwept;
    ALMModelInfo fModelInfo;            // own copy of the selected model
    const ReVero_820::AkBitSet& fEffects;   // the caller's included effects
    const ReVero_820::AkBitSet& fRedundant; // the caller's exclusion flags, one per design parameter
    const ALMANOVA& fANOVA;                 // the caller's analysis of variance, corrected later
    int fModelIndex;
    ReVero_820::AkCancelInfo& fCancel;
    double fTotalWeight;                // n
    int fIntercept;                     // 1 with an intercept, else 0

    std::vector<int> fvUsedParams;      // design indices of the included effects' parameters
    std::vector<int> fvEffectFirst;     // per used effect (intercept first): first design parameter
    std::vector<int> fvEffectCount;     // per used effect (intercept first): parameter count
    std::vector<int> fvNonRedCount;     // per settings effect: non-redundant parameters
    std::vector<double> fvBeta;

    int fNNonRedParams = 0;
    double fDF;
    double fSST;
    double fSSE;
    double fCriticalValue;
    double fInterceptEstimate;
    double fInterceptStdError;

    ReVero_820::AkSymMatrix fG;
    std::unique_ptr<ReVero_820::AkSymMatrix> fpCovariance;
    std::unique_ptr<ReVero_820::AkLiteDesignMatrix> fpLiteDesign;
    std::vector<ReVero_820::AkRegrParameterStats> fvParamStats;
    std::vector<ALMTypeIIIStats> fvTypeIIIStats;
    std::vector<AkXML_820::AkVariateData> fvFactorEmmeans;
    std::vector<AkXML_820::AkVariateData> fvCovarEmmeans;
    ALMModelInfoCriteria fCriteria;
    AkCommon_820::AkStatus fStatus;
    ALMErrorHelpers fWarnings;
};

} // namespace AkALM_820

#endif
