#ifndef GENLINFIT_GZLALGORITHM_H
#define GENLINFIT_GZLALGORITHM_H

#include "genlinfit/GZLCancelInfo.h"
#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLInference.h"
#include "genlinfit/GZLMarginals.h"
#include "genlinfit/GZLModelFittingTest.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLOutputStats.h"
#include "genlinfit/GZLScoreForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/GZLTypeIIILRStats.h"
#include "genlinfit/GZLTypeILRStats.h"
#include "genlinfit/IGZLAlgorithm.h"
#include "lsqcore/AkRegrParameter.h"
#include "statbase/core/AkStatus.h"
#include "statbase/stats/AkClassificationMatrix.h"
#include "statbase/stats/GainsChart.h"

#include <memory>
#include <string>
#include <vector>

// Diagnostic switches, off at load: the model build dumps every marginal-means request's means
// and tests, and each likelihood-ratio effect test object after its run.
extern "C" {
extern bool bDisplay_EmmeansTest;
extern bool bDisplay_ModelEffectTests;
}

namespace GZLM_NAMESPACE_800 {

// The maximum-likelihood generalized linear model fit (model types 0 and 2, and the inner fit
// of a GEE model). CreateParameters makes the first data pass through a new design matrix and
// lays out the parameter list; BuildModel estimates with a new optimizer and then runs the
// post-estimation steps in a fixed order: scale and fit statistics, covariance and parameter
// statistics, the Wald effect tests, the likelihood-ratio effect tests, the omnibus test and the
// estimated marginal means.
//
// Only estimation decides the status BuildModel answers. Every later step reports through its
// warning list (build-model, effect-analysis, emmeans), each warning once; an error of such a
// step stops the later calls of its own chain and is kept in the list as a warning with the same
// code and details, so a caller can see why statistics are missing. A build that did not fail
// answers the last build-model warning (OK when there is none).
//
// The settings are the caller's object, kept by reference; they must outlive the algorithm.
// Everything else the algorithm makes, it owns.
class GZLAlgorithm : public IGZLAlgorithm {
public:
    /// Status OK, or error 130009 when the settings are not valid.
    explicit GZLAlgorithm(const GZLSettings& settings);
    GZLAlgorithm(const GZLAlgorithm&) = delete;
    GZLAlgorithm& operator=(const GZLAlgorithm&) = delete;
    ~GZLAlgorithm() override;

    std::string GetComponentVersion() const override;
    const GZLSettings* GetSettings() const override { return &fSettings; }
    /// Error 130011 for a source without records (nothing else happens). Otherwise discards the
    /// design matrix and the fitted objects, and the first pass of a new design matrix decides
    /// the answer; a nominal target adds error 130094 without target counts, error 318 with
    /// fewer than two observed categories and warning 319 when the requested reference category
    /// was not observed (the last observed one is used).
    AkCommon_820::AkStatus CreateParameters(AkCommon_820::RecordIterator& records) override;
    const std::vector<ReVero_820::AkRegrParameter>* GetParameters() const override { return &fvParameters; }
    bool AreParamsCreated() const override { return fbParamsCreated; }
    const ReVero_820::AkFactorCounts* GetFactorCounts() const override;
    const std::vector<int>* GetDependCategories() const override { return &fvDependCategories; }
    /// Error 130011 for a source without records; the parameter and estimation errors (130073
    /// always as an error, 1 when cancelled); otherwise the last build-model warning, or OK.
    AkCommon_820::AkStatus BuildModel(AkCommon_820::MultiPassRecordIter& records) override;
    bool IsModelBuilt() const override;
    AkCommon_820::AkStatus GetStatus() override { return fStatus; }
    const std::vector<GZLEffectInfo>* GetEffectInfo() const override { return &fvEffectInfo; }
    /// Always null: a GZLM fit has no within-subject levels.
    const std::vector<std::vector<int>>* GetWSInfo() const override { return nullptr; }
    /// The compare-level combinations (category codes) of request `spec`, from the build's
    /// marginal means or, when the build made none, from marginal means made on demand over the
    /// design matrix; null before the first data pass or when they cannot be formed.
    const std::vector<std::vector<int>>* GetPWCombins(int spec) override;
    /// Error 130027 before a successful build, kept as the status; `out` is left untouched. After
    /// a build OK, stored as the status, and `out` is the output statistics: one object for the
    /// algorithm's lifetime, made on the first call and filled again on the first call after
    /// each later build (a rebuild empties it until then).
    AkCommon_820::AkStatus GetOutputStats(GZLOutputStats*& out) override;
    /// Scores one record with the last build (the scorer is made at the first call after each
    /// build). Error 130027 before a successful build (the status is left alone); 130047 when
    /// the given score types are not valid for the model (also kept as the status unless that
    /// is an error); otherwise the scorer's answer (130046, 130078, 130053, 130048 or OK). A
    /// null score-type pointer keeps the types of the previous call.
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, GZLScoreStats& stats,
                                 const long* scoreTypes) override;
    /// Writes the fit as a PMML GeneralRegressionModel document (with the parameter covariance
    /// when asked and there is one). Error 130027 before a successful build; otherwise the PMML
    /// writer's answer (130061, 130062, 130063, 130093). The answer is kept as the status.
    AkCommon_820::AkStatus ExportPMML(const AkXML_820::AkVarList& variables, std::ostream& out, bool withCovariance,
                                      AkCommon_820::AkApplicInfo4XML* application) override;
    const std::vector<AkCommon_820::AkStatus>* GetBuildModelWarnings() const override { return &fvBuildModelWarnings; }
    const std::vector<AkCommon_820::AkStatus>* GetEmmeansWarnings() const override { return &fvEmmeansWarnings; }
    const std::vector<AkCommon_820::AkStatus>* GetEffectAnalysisWarnings() const override {
        return &fvEffectAnalysisWarnings;
    }
    const GZLOptimizer* GetOptimizer() const override { return fpOptimizer.get(); }
    void SetTrueIndexForFlagTarget(int index) override { fTrueIndexForFlagTarget = index; }
    void SetNumOfPredictors(int n) override { fNumOfPredictors = n; }
    void SetGainsRegr(const std::vector<ReVero_820::LiftInfo>& gains) override { fvGainsRegr = gains; }
    void SetGainCls(const std::vector<std::vector<ReVero_820::LiftInfo>>& gains) override { fvGainsCls = gains; }
    void SetClassification(const ReVero_820::AkClassificationMatrix& table) override { fClassification = table; }
    void Display() const override;

    /// The optimizer of the last fit, null before BuildModel.
    const GZLOptimizerForGZLM* GetModel() const { return fpOptimizer.get(); }
    /// The inference of the last build, null when none was made.
    const GZLInference* GetInference() const { return fpInference.get(); }
    GZLInference* GetInference() { return fpInference.get(); }
    /// The omnibus test of the last build, null when none was made.
    const GZLModelFittingTest* GetModelFittingTest() const { return fpModelFittingTest.get(); }
    /// The likelihood-ratio effect tests of the last build, null when none were made.
    const GZLTypeILRStats* GetTypeILRStats() const { return fpTypeILRStats.get(); }
    const GZLTypeIIILRStats* GetTypeIIILRStats() const { return fpTypeIIILRStats.get(); }
    /// The marginal means of the last build (or of GetPWCombins), null when none was made.
    GZLMarginals* GetMarginals() { return fpMarginals.get(); }
    /// With the flag set, BuildModel stops after estimation (and the omnibus test).
    void SetOnlyBuildModel(bool only) { fbOnlyBuildModel = only; }
    bool GetOnlyBuildModel() const { return fbOnlyBuildModel; }
    /// Every optimizer made afterwards reports no progress.
    void ResetListener() { fbReportProgress = false; }
    /// Nominal target: per target category of the dictionary its position among the dependent
    /// categories, or -1.
    const std::vector<int>& GetCategoryPositions() const { return fvCategoryPositions; }
    /// Nominal target: the parameters of the first target category.
    const std::vector<ReVero_820::AkRegrParameter>& GetParameterTemplate() const { return fvParamTemplate; }
    int GetTrueIndexForFlagTarget() const { return fTrueIndexForFlagTarget; }
    int GetNumOfPredictors() const { return fNumOfPredictors; }

    /// Appends a warning that is not in the list yet (same code, severity and six details);
    /// answers whether it appended. Errors and OK are never appended.
    static bool AddNewWarning(const AkCommon_820::AkStatus& status, std::vector<AkCommon_820::AkStatus>& list);
    /// A post-estimation step's result for its warning list: a warning as it is, an error as a
    /// warning with the same code and details (so that it is kept), OK not at all. Answers
    /// whether it appended.
    static bool AddStepResult(const AkCommon_820::AkStatus& status, std::vector<AkCommon_820::AkStatus>& list);

private:
    // Observed nominal target categories: the dependent categories (observed ones without the
    // reference, then the reference) and the category position map.
    AkCommon_820::AkStatus SetDepCatInfo();
    // The post-estimation steps of BuildModel, each tested against the stored status.
    void ComputeParameterInference();
    void RunEffectTests();
    void RunModelFittingTest();
    void RunEmmeans();
    void DisplayEmmeansResults(GZLOutputStats& outputStats) const;
    void DiscardFittedObjects();

    const GZLSettings& fSettings;
    AkCommon_820::AkStatus fStatus;
    std::unique_ptr<GZLDesignMatrix> fpDesignMatrix;
    std::unique_ptr<GZLOptimizerForGZLM> fpOptimizer;
    std::unique_ptr<GZLInference> fpInference;
    // Reads the optimizer and the design matrix, so it goes with them.
    std::unique_ptr<GZLMarginals> fpMarginals;
    // Made on the first GetOutputStats and kept until destruction; stale after a rebuild until
    // the next GetOutputStats fills it again.
    std::unique_ptr<GZLOutputStats> fpOutputStats;
    bool fbOutputStatsStale;
    // Made at the first Score after a build; reads the design matrix, optimizer and inference,
    // so it goes with them.
    std::unique_ptr<GZLScoreForGZLM> fpScorer;
    // Holds only its results; replaced by each build that runs the test.
    std::unique_ptr<GZLModelFittingTest> fpModelFittingTest;
    // Hold pointers to the optimizer (and the Type III tests to the inference): they go first.
    std::unique_ptr<GZLTypeILRStats> fpTypeILRStats;
    std::unique_ptr<GZLTypeIIILRStats> fpTypeIIILRStats;
    // The scorer's inverse Hessian for the weights on the scale of a transformed design.
    ReVero_820::AkSymMatrix fWeHessianOnDesignScale;
    std::vector<AkCommon_820::AkStatus> fvBuildModelWarnings;
    std::vector<AkCommon_820::AkStatus> fvEffectAnalysisWarnings;
    std::vector<AkCommon_820::AkStatus> fvEmmeansWarnings;
    std::vector<GZLEffectInfo> fvEffectInfo;
    std::vector<std::vector<int>> fvPWCombins;
    std::vector<ReVero_820::AkRegrParameter> fvParameters;
    std::vector<int> fvDependCategories;
    bool fbParamsCreated;
    bool fbOnlyBuildModel;
    bool fbReportProgress;
    GZLCancelInfo fCancelInfo;
    std::vector<int> fvCategoryPositions;
    std::vector<ReVero_820::AkRegrParameter> fvParamTemplate;
    int fTemplateLength;
    // Kept only for the PMML document and the record scorer. The true index of a flag target is
    // -1 until set: the scorer then counts category 1 as true.
    int fTrueIndexForFlagTarget;
    int fNumOfPredictors;
    ReVero_820::AkClassificationMatrix fClassification;
    std::vector<ReVero_820::LiftInfo> fvGainsRegr;
    std::vector<std::vector<ReVero_820::LiftInfo>> fvGainsCls;
};

} // namespace GZLM_NAMESPACE_800

#endif
