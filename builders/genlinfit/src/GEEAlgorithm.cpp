#include "genlinfit/GEEAlgorithm.h"

#include "GZLAlgorithmParts.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>

extern "C" {
bool block_model_effects_tests_GEE = false;
}

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkStatus;
using ReVero_820::AkRegrParameter;

namespace {

constexpr const char* kComponentVersion = "GEEAlgorithm 8.0.0";

} // namespace

GEEAlgorithm::GEEAlgorithm(GZLSettings& settings, GZLAlgorithm* inner)
    : fSettings(settings),
      fbOutputStatsStale(false),
      fbParamsCreated(false),
      fCancelInfo(settings.GetCancelPointer()),
      fpInner(inner),
      fbGoodnessOfFitComputed(false) {
    if (!fSettings.IsValid())
        fStatus = GZLStatus::Error(GZLStatus::kInvalidSettings);
}

// The view and the fitted objects read the design matrix: they go first.
GEEAlgorithm::~GEEAlgorithm() {
    fpOutputStats.reset();
    DiscardFittedObjects();
}

void GEEAlgorithm::DiscardFittedObjects() {
    GZLOutputStats::MarkStale(fpOutputStats, fbOutputStatsStale);
    fpScorer.reset();
    fpMarginals.reset();
    fpInference.reset();
    fpOptimizer.reset();
    fbGoodnessOfFitComputed = false;
}

std::string GEEAlgorithm::GetComponentVersion() const { return kComponentVersion; }

const ReVero_820::AkFactorCounts* GEEAlgorithm::GetFactorCounts() const {
    return fpDesignMatrix ? &fpDesignMatrix->GetFactorCounts() : nullptr;
}

bool GEEAlgorithm::IsModelBuilt() const {
    return fpOptimizer != nullptr && !fStatus.IsError() && fpOptimizer->IsModelBuilt();
}

int GEEAlgorithm::CountInRange(const ReVero_820::AkBitSet& set, int nEstimates) {
    const int last = std::min(set.Size(), nEstimates) - 1;
    return last >= 0 ? set.InRange(0, last) : 0;
}

// ---- the first data pass and the parameter list

AkStatus GEEAlgorithm::CreateParameters(AkCommon_820::RecordIterator& records) {
    if (!records.HasMore()) {
        fStatus = GZLStatus::Error(GZLStatus::kNoValidRecords);
        return fStatus;
    }
    fbParamsCreated = false;
    fvParameters.clear();
    fvDependCategories.clear();
    fvEffectInfo.clear();
    fvWSInfo.clear();
    DiscardFittedObjects();
    fpDesignMatrix.reset();

    fpDesignMatrix = std::make_unique<GEEDesignMatrix>(fSettings);
    AkStatus result = fpDesignMatrix->InputData(records);
    AkRegrParameter p;
    if (!result.IsError()) {
        fvWSInfo = fpDesignMatrix->GetWSInfo();
        FillEffectInfo(*fpDesignMatrix, fvEffectInfo);
        // A GEE target is never nominal: only the ordinal model has thresholds (when the target
        // was counted), every other one an intercept when the model has one.
        if (fSettings.GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL) {
            if (fpDesignMatrix->GetFactorCounts().GetDependCountsPtr() != nullptr) {
                const AkStatus thresholds =
                    AddThresholdParameters(*fpDesignMatrix, fvParameters, fvDependCategories);
                if (!thresholds.IsOK())
                    result = thresholds;
            }
        } else if (fSettings.GetInterceptUse()) {
            fvParameters.push_back(p);
        }
    }
    if (!result.IsError()) {
        if (fpDesignMatrix->GetEffects().size() != fSettings.GetModelEffects().size()) {
            result = GZLStatus::Error(GZLStatus::kInternalError);
        } else {
            AddEffectParameters(fSettings, *fpDesignMatrix, fvEffectInfo, p, fvParameters, nullptr);
            fbParamsCreated = true;
        }
    }
    fStatus = result;
    return fStatus;
}

// ---- starting values

void GEEAlgorithm::RunInner(AkCommon_820::MultiPassRecordIter& records) {
    fpInner->SetOnlyBuildModel(true);
    fpInner->ResetListener();
    // Passes made for the starting values may have read the source to its end.
    records.NewPass();
    fpInner->BuildModel(records);
}

bool GEEAlgorithm::InitialBeta(AkCommon_820::MultiPassRecordIter& records, std::vector<double>& initial) {
    const int maxIterations = fSettings.GetMaxIterations();
    const AkConst::DistType dist = fSettings.GetDistType();
    int nonRedundant = fpDesignMatrix->GetParamSize();
    bool fromInner = false;
    initial.clear();
    if (fpInner && maxIterations > 0) {
        RunInner(records);
        const AkStatus innerStatus = fpInner->GetStatus();
        const GZLOptimizerForGZLM* innerOptimizer = fpInner->GetModel();
        if (!innerStatus.IsError() && innerStatus.GetErrorCode() != GZLStatus::kAllInvalidRecordsForLinkFunction &&
            innerOptimizer != nullptr) {
            fromInner = true;
            if (dist == AkConst::DIST_NEGATIVE_BINOMIAL)
                fpOptimizer->SetParam(innerOptimizer->GetDistParam());
            initial = innerOptimizer->GetParameters(false);
            if (!initial.empty())
                nonRedundant = CountInRange(innerOptimizer->GetRedundancyInfo(false), static_cast<int>(initial.size()));
            initial.push_back(innerOptimizer->GetScale());
        }
    }
    if (!fromInner) {
        initial = fSettings.GetInitParams();
        if (fSettings.GetScaleType() == GZLConst_800::SCALE_FIXED)
            initial.push_back(fSettings.GetScaleValue());
        // The reduced-model statistics of the score tests. Only the ordinal model needs its null
        // model prepared here; the other targets take it from the fit itself.
        if (fSettings.GetEffectAnalysisType() != AkConst::ANALYSIS_NONE &&
            fSettings.GetEffectAnalysisStat() == GZLConst_800::EFFECT_STAT_LR &&
            dist == AkConst::DIST_ORDINAL_MULTINOMIAL)
            fpOptimizer->SetInitLROrdinal();
    }
    // With no iterations the inner fit only gives the reduced-model statistics.
    if (fpInner && maxIterations == 0)
        RunInner(records);
    if (fpInner && fpInner->GetStatus().IsError())
        return false;
    if (dist != AkConst::DIST_ORDINAL_MULTINOMIAL)
        fpOptimizer->ComputeInitHessian();
    return fpOptimizer->SetInitialParameters(initial, nonRedundant);
}

// ---- the fit

AkStatus GEEAlgorithm::BuildModel(AkCommon_820::MultiPassRecordIter& records) {
    if (!records.HasMore()) {
        fStatus = GZLStatus::Error(GZLStatus::kNoValidRecords);
        return fStatus;
    }
    AkStatus result;
    if (!fbParamsCreated)
        result = CreateParameters(records);
    DiscardFittedObjects();
    if (result.IsError()) {
        fStatus = result;
        return fStatus;
    }

    records.NewPass();
    fpDesignMatrix->SetMultiPassData(records);
    fpOptimizer = std::make_unique<GEEOptimizer>(*fpDesignMatrix);
    if (!InitialBeta(records, fvInitialValues))
        result = GZLStatus::Error(GZLStatus::kInitialValueFailed);

    const bool fromInner = fpInner && fSettings.GetMaxIterations() > 0;
    const GZLOptimizerForGZLM* innerOptimizer = fpInner ? fpInner->GetModel() : nullptr;
    if (!result.IsError() && fromInner && innerOptimizer != nullptr) {
        fpOptimizer->SetInitHessian(innerOptimizer->GetInitHessian());
        fpOptimizer->SetRedundancyInfo(innerOptimizer->GetRedundancyInfo(true), true);
        fpOptimizer->SetRedunInitHess(innerOptimizer->GetRedunInitHess());
        if (fSettings.GetDistParamType() == GZLConst_800::DIST_PARAM_MLE)
            fSettings.SetDistParam(innerOptimizer->GetDistParam());
    }
    if (!result.IsError()) {
        result = fpOptimizer->BuildModel();
        // A first iteration that failed from the inner fit's values is explained by the inner
        // fit's warning.
        if (result.IsError() && fpOptimizer->GetIniIterError() && fpInner && fpInner->GetStatus().IsWarning())
            result = GZLStatus::Error(fpInner->GetStatus().GetErrorCode());
    }
    fStatus = FinishEstimation(result);
    if (fpInner && innerOptimizer != nullptr && fSettings.GetMaxIterations() == 0)
        RefitFromInnerStart();

    RunInference();
    RunEmmeans();

    if (!fStatus.IsError() && !fvBuildModelWarnings.empty())
        fStatus = fvBuildModelWarnings.back();
    return fStatus;
}

void GEEAlgorithm::RefitFromInnerStart() {
    const GZLOptimizerForGZLM* innerOptimizer = fpInner->GetModel();
    // The inner fit keeps its starting values apart only where its null model needs them (the
    // multinomial targets); without iterations its estimates are those starting values.
    fvInitialValues = innerOptimizer->GetInitParam();
    if (static_cast<int>(fvInitialValues.size()) != innerOptimizer->GetNParameters())
        fvInitialValues = innerOptimizer->GetParameters(false);
    const int nEstimates = static_cast<int>(fvInitialValues.size());
    fvInitialValues.push_back(fSettings.GetScaleValue());
    AkStatus result;
    if (!fpOptimizer->SetInitialParameters(fvInitialValues,
                                           CountInRange(fpOptimizer->GetRedundancyInfo(true), nEstimates))) {
        result = GZLStatus::Error(GZLStatus::kInitialValueFailed);
    } else {
        fpOptimizer->SetParam(fSettings.GetDistParam());
        fpOptimizer->ResetListener();
        // The robust middle part and the quasi-likelihood belong to the estimates of this fit.
        result = fpOptimizer->BuildModel();
    }
    fStatus = FinishEstimation(result);
}

AkStatus GEEAlgorithm::FinishEstimation(AkStatus result) {
    const AkStatus estimation = result;
    if (!result.IsError() && fpOptimizer->GetScale() > 0.0)
        result = fpOptimizer->ComputePostStats();
    if (!result.IsError()) {
        // Records the first pass skipped are reported with their count, as the GZLM fit
        // reports them; the optimizer's warnings follow, so that its last one stays the
        // returned status.
        GZLAlgorithm::AddNewWarning(fpDesignMatrix->GetSkippedRecordsStatus(), fvBuildModelWarnings);
        for (const AkStatus& warning : fpOptimizer->GetWarnings())
            GZLAlgorithm::AddNewWarning(warning, fvBuildModelWarnings);
        // The optimizer answers the iteration limit without listing it; listed last, it stays
        // the fit's answer after the post-estimation pass, as a GZLM fit that did not converge
        // answers it.
        GZLAlgorithm::AddNewWarning(estimation, fvBuildModelWarnings);
    }
    return result;
}

void GEEAlgorithm::RunInference() {
    if (fStatus.IsError() || !(fpOptimizer->GetScale() > 0.0))
        return;
    const bool analysis = fSettings.GetEffectAnalysisType() != AkConst::ANALYSIS_NONE && !block_model_effects_tests_GEE;
    const bool scoreTests = analysis && fSettings.GetEffectAnalysisStat() == GZLConst_800::EFFECT_STAT_LR;
    const bool badCases = fpOptimizer->HasBadCases();
    // The score tests refit the reduced models from the inner fit's starting statistics.
    if (scoreTests && fpInner && fpInner->GetModel() != nullptr)
        fpOptimizer->CopyInitStats(*fpInner->GetModel());

    fpInference = std::make_unique<GEEInference>(fSettings, *fpOptimizer);
    AkStatus r = fpInference->ComputePECovar();
    GZLAlgorithm::AddStepResult(r, fvBuildModelWarnings);
    if (r.IsOK()) {
        r = fpInference->FillParamStats();
        GZLAlgorithm::AddStepResult(r, fvBuildModelWarnings);
    }
    if (r.IsOK() && !badCases) {
        r = fpInference->SetModelTesting();
        GZLAlgorithm::AddStepResult(r, fvEffectAnalysisWarnings);
    }
    if (!r.IsError() && analysis && !badCases) {
        r = fpInference->TestModelEffect();
        GZLAlgorithm::AddStepResult(r, fvEffectAnalysisWarnings);
    }
    if (r.IsOK() && scoreTests) {
        for (const AkStatus& s : fpInference->DoModelEffectTestGSS())
            GZLAlgorithm::AddStepResult(s, fvEffectAnalysisWarnings);
    }
    // QIC and QICu; QIC is reported only when its trace term could be formed.
    if (fSettings.GetDistType() != AkConst::DIST_ORDINAL_MULTINOMIAL)
        fbGoodnessOfFitComputed = !fpInference->ComputeGoodnessOfFit(fvInitialValues, fpInner.get()).IsError();
}

void GEEAlgorithm::RunEmmeans() {
    if (fStatus.IsError() || fSettings.GetNEmmeansSpecs() == 0 || fpInference == nullptr ||
        fpOptimizer->HasBadCases())
        return;
    fpMarginals = std::make_unique<GZLMarginals>(fSettings, *this, fCancelInfo);
    RunMarginalMeans(*fpMarginals, *this, fpInference->GetPEMatrix(), fvEmmeansWarnings);
}

// ---- slots of later stages

const std::vector<std::vector<int>>* GEEAlgorithm::GetPWCombins(int spec) {
    return PairwiseCombinations(fpMarginals, fSettings, *this, fpDesignMatrix.get(), fCancelInfo, spec, fvPWCombins);
}

AkStatus GEEAlgorithm::GetOutputStats(GZLOutputStats*& out) {
    if (!IsModelBuilt()) {
        fStatus = GZLStatus::Error(GZLStatus::kModelNotBuilt);
        return fStatus;
    }
    out = GZLOutputStats::Provide(fpOutputStats, fbOutputStatsStale,
                                  [this] { return std::make_unique<GZLOutputStats>(fSettings, *this); });
    fStatus = AkStatus();
    return fStatus;
}

AkStatus GEEAlgorithm::Score(const AkCommon_820::Record& record, GZLScoreStats& stats, const long* scoreTypes) {
    if (!IsModelBuilt())
        return GZLStatus::Error(GZLStatus::kModelNotBuilt);
    if (!fpScorer) {
        fpScorer = std::make_unique<GZLScore>(*fpDesignMatrix);
        fpScorer->SetEstimatedParameters(fpOptimizer->GetParameters(true));
        if (fpInference)
            fpScorer->SetSigmaMatrix(fpInference->GetPEMatrix());
        fpScorer->SetParam(fpOptimizer->GetDistParam());
    }
    const AkStatus types = ApplyScoreTypes(*fpScorer, scoreTypes, fStatus);
    if (types.IsError())
        return types;
    return fpScorer->GetValues(record, stats);
}

AkStatus GEEAlgorithm::ExportPMML(const AkXML_820::AkVarList&, std::ostream&, bool, AkCommon_820::AkApplicInfo4XML*) {
    if (!IsModelBuilt()) {
        fStatus = GZLStatus::Error(GZLStatus::kModelNotBuilt);
        return fStatus;
    }
    // Not kept as the status: the model stays built and its results readable.
    return GZLStatus::Error(GZLStatus::kGEEExportNotSupported);
}

void GEEAlgorithm::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GEEAlgorithm display start");
    if (fpDesignMatrix)
        fpDesignMatrix->Display();
    if (fpOptimizer)
        fpOptimizer->Display();
    DisplayEffectInfo(fvEffectInfo, "info no.", "combinations:");
    DisplayText(1L, "GEEAlgorithm display end");
}

} // namespace GZLM_NAMESPACE_800
