#ifndef GENLINFIT_GEEALGORITHM_H
#define GENLINFIT_GEEALGORITHM_H

#include "genlinfit/GEEDesignMatrix.h"
#include "genlinfit/GEEInference.h"
#include "genlinfit/GEEOptimizer.h"
#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLCancelInfo.h"
#include "genlinfit/GZLMarginals.h"
#include "genlinfit/GZLOutputStats.h"
#include "genlinfit/GZLScore.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/IGZLAlgorithm.h"
#include "lsqcore/AkRegrParameter.h"
#include "statbase/core/AkStatus.h"

#include <memory>
#include <string>
#include <vector>

// Switch, off at load: a GEE build runs neither the Wald nor the generalized score effect tests
// (the effect test object is still made).
extern "C" {
extern bool block_model_effects_tests_GEE;
}

namespace GZLM_NAMESPACE_800 {

// The generalized estimating equations fit (model type 1): a marginal model for clustered
// records with a working correlation. CreateParameters makes the first pass through a GEE design
// matrix; BuildModel takes its starting values from an inner GZLM fit of the same records (only
// the estimation, no progress reports) or from the settings, estimates with the GEE optimizer
// and then runs covariance and parameter statistics, the Wald and generalized score effect
// tests, QIC and QICu, and the estimated marginal means.
//
// BuildModel answers as a GZLM build does: an error of the parameters, the starting values or
// the estimation; otherwise the estimation's status replaced by the last build-model warning.
// The post-estimation steps report through the warning lists (an error kept as a warning with
// its code) and never change the status.
//
// The settings are the caller's object, kept by reference; they must outlive the algorithm.
// A build with an inner fit writes the inner fit's maximum-likelihood distribution parameter
// into them. The inner algorithm, when given, is owned.
class GEEAlgorithm : public IGZLAlgorithm {
public:
    /// Status OK, or error 130009 when the settings are not valid. Takes the inner algorithm
    /// (may be null).
    GEEAlgorithm(GZLSettings& settings, GZLAlgorithm* inner);
    GEEAlgorithm(const GEEAlgorithm&) = delete;
    GEEAlgorithm& operator=(const GEEAlgorithm&) = delete;
    ~GEEAlgorithm() override;

    std::string GetComponentVersion() const override;
    const GZLSettings* GetSettings() const override { return &fSettings; }
    /// Error 130011 for a source without records. Otherwise discards the design matrix and the
    /// fitted objects; the first pass of a new GEE design matrix decides the answer.
    AkCommon_820::AkStatus CreateParameters(AkCommon_820::RecordIterator& records) override;
    const std::vector<ReVero_820::AkRegrParameter>* GetParameters() const override { return &fvParameters; }
    bool AreParamsCreated() const override { return fbParamsCreated; }
    const ReVero_820::AkFactorCounts* GetFactorCounts() const override;
    const std::vector<int>* GetDependCategories() const override { return &fvDependCategories; }
    /// Error 130011 for a source without records; the parameter, starting-value (130025, or the
    /// inner fit's warning code as an error when the first GEE iteration failed) and estimation
    /// errors; otherwise the last build-model warning, or the estimation's status.
    AkCommon_820::AkStatus BuildModel(AkCommon_820::MultiPassRecordIter& records) override;
    bool IsModelBuilt() const override;
    AkCommon_820::AkStatus GetStatus() override { return fStatus; }
    const std::vector<GZLEffectInfo>* GetEffectInfo() const override { return &fvEffectInfo; }
    /// The within-subject level combinations of the design matrix (empty before the first pass).
    const std::vector<std::vector<int>>* GetWSInfo() const override { return &fvWSInfo; }
    const std::vector<std::vector<int>>* GetPWCombins(int spec) override;
    /// Error 130027 before a successful build, kept as the status; `out` is left untouched. After
    /// a build OK, stored as the status, and `out` is the output statistics (one object for the
    /// algorithm's lifetime, filled again on the first call after each build).
    AkCommon_820::AkStatus GetOutputStats(GZLOutputStats*& out) override;
    /// Scores one record with the estimates, the covariance and the distribution parameter of
    /// the last build. Error 130027 before a successful build; 130047 for score types the model
    /// cannot give (kept as the status unless that is an error); else the scorer's answer.
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, GZLScoreStats& stats,
                                 const long* scoreTypes) override;
    /// A GEE model has no PMML form: error 130027 before a successful build (kept as the
    /// status), else error 130096. Nothing is written; a built model stays built.
    AkCommon_820::AkStatus ExportPMML(const AkXML_820::AkVarList& variables, std::ostream& out, bool withCovariance,
                                      AkCommon_820::AkApplicInfo4XML* application) override;
    const std::vector<AkCommon_820::AkStatus>* GetBuildModelWarnings() const override { return &fvBuildModelWarnings; }
    const std::vector<AkCommon_820::AkStatus>* GetEmmeansWarnings() const override { return &fvEmmeansWarnings; }
    const std::vector<AkCommon_820::AkStatus>* GetEffectAnalysisWarnings() const override {
        return &fvEffectAnalysisWarnings;
    }
    const GZLOptimizer* GetOptimizer() const override { return fpOptimizer.get(); }
    // The PMML extras: a GEE model is not exported, so they are ignored.
    void SetTrueIndexForFlagTarget(int) override {}
    void SetNumOfPredictors(int) override {}
    void SetGainsRegr(const std::vector<ReVero_820::LiftInfo>&) override {}
    void SetGainCls(const std::vector<std::vector<ReVero_820::LiftInfo>>&) override {}
    void SetClassification(const ReVero_820::AkClassificationMatrix&) override {}
    void Display() const override;

    /// The GEE optimizer of the last fit, null before BuildModel.
    const GEEOptimizer* GetModel() const { return fpOptimizer.get(); }
    /// The inference of the last build, null when none was made.
    const GEEInference* GetInference() const { return fpInference.get(); }
    GEEInference* GetInference() { return fpInference.get(); }
    /// The marginal means of the last build (or of GetPWCombins), null when none was made.
    GZLMarginals* GetMarginals() { return fpMarginals.get(); }
    /// The inner GZLM algorithm, null without one.
    const GZLAlgorithm* GetInnerAlgorithm() const { return fpInner.get(); }
    /// Whether the last build's QIC step succeeded (QIC is missing otherwise).
    bool IsGoodnessOfFitComputed() const { return fbGoodnessOfFitComputed; }

private:
    // The starting values (the P parameters, then the scale) into the optimizer and `initial`;
    // false when the inner fit failed or the optimizer refused them.
    bool InitialBeta(AkCommon_820::MultiPassRecordIter& records, std::vector<double>& initial);
    // The only-build-model fit of the inner algorithm, without progress reports.
    void RunInner(AkCommon_820::MultiPassRecordIter& records);
    // Zero GEE starting iterations: the fit again from the inner fit's starting values.
    void RefitFromInnerStart();
    // After an estimation that did not fail: the post-estimation pass (positive scale), then the
    // optimizer's warnings and the estimation's own warning (the iteration limit, which the
    // optimizer does not list) into the build-model warnings; the estimation's answer or the
    // pass's.
    AkCommon_820::AkStatus FinishEstimation(AkCommon_820::AkStatus result);
    // The post-estimation steps of BuildModel, each tested against the stored status.
    void RunInference();
    void RunEmmeans();
    void DiscardFittedObjects();
    // The estimable parameters among the first `nEstimates` members of `set`.
    static int CountInRange(const ReVero_820::AkBitSet& set, int nEstimates);

    GZLSettings& fSettings;
    AkCommon_820::AkStatus fStatus;
    std::unique_ptr<GEEDesignMatrix> fpDesignMatrix;
    std::unique_ptr<GEEOptimizer> fpOptimizer;
    std::unique_ptr<GEEInference> fpInference;
    // Made on the first GetOutputStats and kept until destruction; stale after a rebuild until
    // the next GetOutputStats fills it again.
    std::unique_ptr<GZLOutputStats> fpOutputStats;
    bool fbOutputStatsStale;
    std::vector<GZLEffectInfo> fvEffectInfo;
    std::vector<std::vector<int>> fvWSInfo;
    std::vector<AkCommon_820::AkStatus> fvBuildModelWarnings;
    std::vector<AkCommon_820::AkStatus> fvEffectAnalysisWarnings;
    std::vector<AkCommon_820::AkStatus> fvEmmeansWarnings;
    // Made at the first Score after a build.
    std::unique_ptr<GZLScore> fpScorer;
    // Reads the optimizer and the design matrix, so it goes with them.
    std::unique_ptr<GZLMarginals> fpMarginals;
    std::vector<ReVero_820::AkRegrParameter> fvParameters;
    std::vector<int> fvDependCategories;
    bool fbParamsCreated;
    std::vector<std::vector<int>> fvPWCombins;
    GZLCancelInfo fCancelInfo;
    std::unique_ptr<GZLAlgorithm> fpInner;
    // The starting values of the last build (the P parameters, then the scale).
    std::vector<double> fvInitialValues;
    bool fbGoodnessOfFitComputed;
};

} // namespace GZLM_NAMESPACE_800

#endif
