/*
 * Builds a linear model from training and optional test records, then scores and exports it.
 * BuildModel sets up the design, fills factor tables and cross-products in data passes, turns
 * these into a correlation matrix, selects effects and finishes with a diagnostic pass that
 * recomputes the error sum of squares. Selection works by sweeping fpR, with fSweptFlags recording
 * which rows are swept, so matrix, flags and selected effects must change together. Errors and
 * warnings collect in fStatus, which the exports test before they write. Score and the exports
 * need a finished build.
 */
#include "autolinfit/estimation/ALMModelBuilder.h"

#include "autolinfit/component/ALMReporter.h"
#include "autolinfit/estimation/ALMCollectStats.h"
#include "autolinfit/estimation/ALMDataHandler.h"
#include "autolinfit/estimation/ALMInference.h"
#include "autolinfit/output/ALMOutputStats.h"
#include "autolinfit/output/ALMPMMLExporter.h"
#include "autolinfit/output/ALMScoreStats.h"
#include "autolinfit/output/ALMScorer.h"
#include "autolinfit/output/ALMScoringDataPass.h"
#include "autolinfit/output/ALMTabrixExporter.h"
#include "autolinfit/settings/ALMStatus.h"
#include "lsqcore/AkDesignMatrix.h"
#include "lsqcore/AkFactorTables.h"
#include "lsqcore/AkModelEffect.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"
#include "statbase/stats/AkMeansXProdData.h"
#include "statbase/variables/AkContVar.h"
#include "statbase/variables/IAkVariable.h"

#include <cmath>
#include <string>

namespace AkALM_820 {

using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;
namespace Stage = ALMReporterConst_820;

namespace {

// The unit roundoff of a double: the SSE tolerance is q of them times SST.
constexpr double kDoubleEpsilon = 2.220446049250313e-16;
// Below this bound (and below the SSE tolerance) a recomputed error sum of squares is a perfect fit.
constexpr double kPerfectFitSSE = 1e-8;
// Below this distance from a whole number of degrees of freedom the perfect-fit warning applies.
constexpr double kDFEpsilon = 1e-12;
// The tolerance of the statistics of a recorded model (their own sweep of the correlation matrix).
constexpr double kStatsTolerance = 1e-11;
// Cook's distance threshold 4 / (n - q); 1 when n does not exceed q.
constexpr double kCooksNumerator = 4.0;
constexpr double kCooksFallback = 1.0;

inline std::size_t U(int i) { return static_cast<std::size_t>(i); }

} // namespace

// Settings and dictionary are held by pointer and must outlive the builder. fIntercept is 1 or 0
// because it doubles as the offset between parameter numbers, which count the intercept, and rows
// of the correlation matrix, which do not.
ALMModelBuilder::ALMModelBuilder(const ALMSettings& settings, const AkXML_820::AkVarList& dictionary,
                                 ReVero_820::AkCancelInfo& cancelInfo, AkCommon_820::AkWarnings& warnings)
    : fpSettings(&settings),
      fpDictionary(&dictionary),
      fCancelInfo(cancelInfo),
      fWarnings(warnings),
      fIntercept(settings.GetInterceptUse() ? 1 : 0),
      fTolerance(settings.GetTolerance()) {}

ALMModelBuilder::~ALMModelBuilder() = default;

// An OK status does not erase what was recorded before, so Keep(OK) after a warning still returns
// the warning. A later warning or error replaces the earlier one.
AkStatus ALMModelBuilder::Keep(const AkStatus& status) {
    if (!status.IsOK())
        fStatus = status;
    return fStatus;
}

// The weight comes from the dictionary when the factor table pass is skipped or no data handler
// exists yet, otherwise from what the training pass counted.
double ALMModelBuilder::TrainingWeight() const {
    if (fpSettings->IgnoreFillFactorTable() || fpDataHandler == nullptr)
        return fpDictionary->GetWeightedCount();
    return fpDataHandler->GetTotalTrainWeight();
}

// The steps depend on each other: factor tables, parameters, effect tables, cross-products,
// correlations, selection, finishing. The first error is kept in fStatus and ends the build, while
// warnings let it go on.
AkStatus ALMModelBuilder::BuildModel(AkCommon_820::MultiPassRecordIter& training,
                                     AkCommon_820::MultiPassRecordIter* test) {
    // A builder that has recorded an error refuses another build and returns that error again.
    if (fStatus.IsError())
        return fStatus;
    AkCommon_820::ProgressListener* listener = fpSettings->GetProgressListener();
    ALMReporter::ReportStage(listener, Stage::kStageSetUp);

    // Set-up: the design over the settings and the record validator the passes share.
    fpDesign = std::make_unique<ReVero_820::AkDesignMatrix>(*fpSettings, fCancelInfo, fWarnings);
    const std::vector<int>& dependents = fpSettings->GetDepVarsIndices();
    fpDesign->SetDepVars(dependents, std::vector<int>(dependents.size(), -1));
    fpDesign->GetFactorTables()->SetCovariates(fpSettings->GetCovariates());
    fValidator.SetRecordInfo(fpSettings->GetVariableTypes(), fpSettings->GetFactors(), fpSettings->GetFactorSizes(), 0);
    fCriterion = fpSettings->GetSelectCriterion();

    fpDataHandler = std::make_unique<ALMDataHandler>(fpSettings, &training, test, &fCancelInfo, &fValidator, &fWarnings);
    fpDataHandler->SetMultiThreadParams(fpDictionary->Size(), static_cast<int>(fpDictionary->GetUnWeightedCount()),
                                        static_cast<int>(fNValidTestCases));
    if (!fpSettings->IgnoreFillFactorTable()) {
        const AkStatus tables = fpDataHandler->FillFactorTables(fpDesign->GetFactorTables());
        if (tables.IsError())
            return Keep(tables);
    }
    // The passes answer OK after a cancellation and merge nothing: the build ends there.
    if (fCancelInfo.IsCancel())
        return Keep(ALMStatus::Error(ALMStatus::kCancelled));
    ALMReporter::ReportStage(listener, Stage::kStageFactorTables);
    const AkStatus parameters = fpDesign->CreateParameters();
    if (parameters.IsError())
        return Keep(parameters);
    // Must follow CreateParameters, since it asks the design for the parameter range of each
    // effect.
    const AkStatus tables = SetUpEffectTables();
    if (tables.IsError())
        return Keep(tables);

    fpMeansXProd = fpDataHandler->CreateMCMeansXPD(fpDesign.get());
    if (fpMeansXProd == nullptr)
        return Keep(ALMStatus::Error(ALMStatus::kInternalError));
    const AkStatus passed = fpDataHandler->FillMCMeansXPD();
    if (passed.IsError())
        return Keep(passed);
    if (fCancelInfo.IsCancel())
        return Keep(ALMStatus::Error(ALMStatus::kCancelled));
    ALMReporter::ReportStage(listener, Stage::kStageMeansXProds);

    // The ASE criterion reads the test records' averaged cross-products; kAuto takes it when the
    // test source has records and the corrected AIC otherwise.
    const bool testHasRecords = test != nullptr && test->NewPass() == 0;
    // A requested ASE without a test source is an error, while kAuto gets here only when the test
    // source has records, so the null check below concerns the explicit request.
    if (fCriterion == ALMConst_820::kASE || (fCriterion == ALMConst_820::kAuto && testHasRecords)) {
        fCriterion = ALMConst_820::kASE;
        if (test == nullptr)
            return Keep(ALMStatus::Error(ALMStatus::kTestSourceFailed));
        const int b = fpDesign->GetNFixedParameters();
        // The extra last row holds the products with the dependent variable. With b = 3, rows 0 to
        // 2 go to fpTestXProds, elements (3,0) to (3,2) to fvTestXy and element (3,3) to fTestYY.
        AkSymMatrix z(b + 1, true);
        const AkStatus filled = fpDataHandler->FillZPrimeZ(&z);
        if (filled.IsError())
            return Keep(filled);
        if (fCancelInfo.IsCancel())
            return Keep(ALMStatus::Error(ALMStatus::kCancelled));
        fpTestXProds = std::make_unique<AkSymMatrix>(b, true);
        z.ExtractFirstNRows(*fpTestXProds);
        fvTestXy.assign(U(b), 0.0);
        for (int j = 0; j < b; ++j)
            fvTestXy[U(j)] = z.GetElem(b, j);
        fTestYY = z.GetElem(b, b);
    } else if (fCriterion == ALMConst_820::kAuto) {
        fCriterion = ALMConst_820::kAICC;
    }

    // Set before ComputeR, which passes the weight on to the coefficient helper and the criteria.
    fTotalWeight = TrainingWeight();
    ComputeR(false);
    fpOutputStats = std::make_unique<ALMOutputStats>(*fpSettings, fpDesign.get(), fpMeansXProd, fValidator);

    const AkStatus selected = SelectEffects(fpSettings->GetSelectionMethod());
    if (selected.IsError())
        return Keep(selected);
    Keep(selected);
    // Raised before the finishing steps. If one of them fails, the error is in fStatus, and the
    // exports test that ahead of this flag.
    fbModelBuilt = true;
    return FinishModel(training, test);
}

// Builds the tables indexed by effect number, where the intercept is not counted. The
// first-parameter entries do count it: with an intercept, a three-parameter effect and a
// covariate, fvFirstParam is {1, 4} and fvParamCount is {3, 1}.
AkStatus ALMModelBuilder::SetUpEffectTables() {
    const std::vector<ReVero_820::AkModelEffect>& effects = fpSettings->GetModelEffects();
    fvvEffectVars.clear();
    for (const ReVero_820::AkModelEffect& effect : effects) {
        // Skipping the intercept keeps the positions in fvvEffectVars in step with the effect
        // numbers used elsewhere.
        if (effect.IsIntercept())
            continue;
        std::vector<int> vars = effect.GetFactors();
        const std::vector<int> covariates = effect.GetCovariates();
        vars.insert(vars.end(), covariates.begin(), covariates.end());
        fvvEffectVars.push_back(vars);
    }
    fNEffects = fpDesign->GetNFixedEffects() - fIntercept;
    if (fNEffects < 0)
        return ALMStatus::Error(ALMStatus::kInternalError);
    fvCandidates.assign(U(fNEffects), true);
    fvValueStatus.assign(U(fNEffects), ALMConst_820::kValidValue);
    fvParamCount.assign(U(fNEffects), 1);
    fvFirstParam.assign(U(fNEffects), 0);
    for (int e = 0; e < fNEffects; ++e) {
        // The design numbers the intercept as an effect too, hence the shift by fIntercept; the
        // two vector elements are filled in by the call.
        if (!fpDesign->GetParamsForFixedEffect(e + fIntercept, fvFirstParam[U(e)], fvParamCount[U(e)]))
            return ALMStatus::Error(ALMStatus::kInternalError);
    }
    fvEffParamCount = fvParamCount;
    fNFactors = static_cast<int>(fpSettings->GetFactors().size());
    const int b = fpDesign->GetNFixedParameters();
    // Parameters start out excluded, as no effect has been selected yet. The intercept is cleared
    // below because it belongs to the model from the start.
    fExclusionFlags.Resize(b, true);
    if (fIntercept == 1)
        fExclusionFlags.Set(0, false);
    fSelectedEffects.Resize(fNEffects, false);
    return AkStatus();
}

// Scales the cross-products to correlations, r = xp(j,k) / sqrt(xp(j,j) * xp(k,k)); diagonals 4
// and 9 with a product of 3 give 3 / 6 = 0.5. The intercept row is left out and the last row is
// the dependent variable. With reuse set, the existing matrix is refilled, so it must already have
// the right size.
void ALMModelBuilder::ComputeR(bool reuse) {
    const AkSymMatrix& xp = fpMeansXProd->GetXProds();
    const int c = xp.GetNRows() - fIntercept;
    // fpBaseR is the unswept copy that RefreshResultsBasedOnModel starts from. A refit leaves it
    // and the swept flags alone, so the copy still describes the training records and the caller
    // must reset the flags.
    if (!reuse) {
        fpR = std::make_unique<AkSymMatrix>(c, true);
        fpBaseR = std::make_unique<AkSymMatrix>(c, true);
    }
    fpR->Clear();
    for (int j = fIntercept; j < fIntercept + c; ++j) {
        const double djj = xp.GetElem(j, j);
        for (int k = fIntercept; k <= j; ++k) {
            const double dkk = xp.GetElem(k, k);
            // A column with almost no variation gets zeros, its diagonal included, instead of a
            // division by a value near zero.
            const double r = djj < fTolerance || dkk < fTolerance ? 0.0 : xp.GetElem(j, k) / std::sqrt(djj * dkk);
            fpR->SetElem(j - fIntercept, k - fIntercept, r);
        }
    }
    if (!reuse) {
        *fpBaseR = *fpR;
        fSweptFlags.Resize(c, false);
    }
    // The coefficient and ASE routines read the cross-products as they are now (merged after a
    // refit), so they are set up again over them.
    fpUtils = std::make_unique<ALMBuilderUtils>(*fpSettings, fTotalWeight, fvFirstParam, fvParamCount, &xp,
                                                &fpMeansXProd->GetMeans(), xp.GetNRows() - 1);
    if (fpTestXProds != nullptr)
        fpUtils->SetSomeValsToComputeASE(fpTestXProds.get(), fvTestXy, fTestYY);
    // Rebuilt here because the criteria hold the total weight, which a refit can change.
    fCriteria = ALMCriteria(fTotalWeight, fIntercept, fTolerance);
}

// Runs the chosen method, picks the final model among those recorded and leaves fpR swept for it
// before the inference is created. An error stops at once; a warning is kept and returned at the
// end if nothing worse follows.
AkStatus ALMModelBuilder::SelectEffects(ALMConst_820::SelectionMethod method) {
    AkStatus status;
    switch (method) {
    case ALMConst_820::kNone:
        status = EnterSelect();
        break;
    case ALMConst_820::kForwardStepwise:
        // The effect limits are set before the search starts. Forward stepwise takes its upper
        // limit from the settings and backward stepwise its lower one, while best subsets and
        // backward elimination may use from 0 to fNEffects effects.
        fMaxEffects = static_cast<int>(fpSettings->GetMaxNEffects());
        fMinEffects = 0;
        status = ForwardStepwiseSelect(true);
        break;
    case ALMConst_820::kAutoModelSelection:
        fMaxEffects = fNEffects;
        fMinEffects = 0;
        status = BestSubsetRegressionSelect();
        break;
    case ALMConst_820::kForwardSeletion:
        status = ForwardSelectionSelect();
        break;
    case ALMConst_820::kBackwardElimination:
        fMaxEffects = fNEffects;
        fMinEffects = 0;
        status = BackwardEliminationSelect();
        break;
    case ALMConst_820::kBackwardStepwise:
        fMaxEffects = fNEffects;
        fMinEffects = static_cast<int>(fpSettings->GetMinNEffects());
        status = BackwardStepwiseSelect();
        break;
    case ALMConst_820::kRemove:
        status = RemoveSelect();
        break;
    }
    if (status.IsError())
        return status;
    Keep(status);

    int index = -1;
    const AkStatus final = GetFinalModel(index);
    if (final.IsError())
        return final;
    // Under ASE the test records served to choose the model; the chosen one is now fitted again on
    // training and test records together.
    if (fCriterion == ALMConst_820::kASE) {
        const AkStatus refit = RefitModel(index);
        if (refit.IsError())
            return refit;
    }
    fpFinalModel = fModelManager.GetModelInfo(index);
    if (fpFinalModel == nullptr)
        return ALMStatus::Error(ALMStatus::kInternalError);
    // Best subsets may choose a model other than the last one swept, so matrix, flags and
    // coefficients are rebuilt for the winner. Under ASE the refit has done this already, and the
    // base matrix used here would bring back the training-only fit.
    if (method == ALMConst_820::kAutoModelSelection && fCriterion != ALMConst_820::kASE) {
        RefreshResultsBasedOnModel(fpFinalModel);
        const int p = fpR->GetNRows() - 1;
        const AkStatus beta = GetBeta(p, fSelectedEffects, &fSweptFlags, fpR.get());
        if (beta.IsError())
            return beta;
        fpFinalModel->SetCoefficients(fvvBeta[0]);
    }
    // Reads fpR, so it has to come after the sweep for the final model.
    fpInference = std::make_unique<ALMInference>(*fpSettings, fpDesign.get(), fpMeansXProd, fpR.get(), *fpFinalModel,
                                                 index, fCancelInfo, fTotalWeight);
    return fStatus.IsOK() ? AkStatus() : fStatus;
}

// For best subsets the best recorded model wins, and statistics are produced for each recorded
// model. For the other methods the last recorded model is the result of the search. With no model
// recorded the call fails.
AkStatus ALMModelBuilder::GetFinalModel(int& index) {
    if (fModelManager.GetNModels() == 0)
        return ALMStatus::Error(ALMStatus::kInternalError);
    if (fpSettings->GetSelectionMethod() == ALMConst_820::kAutoModelSelection) {
        if (fpHybridManager != nullptr)
            fpHybridManager.reset();
        else if (fModelManager.IsTopN())
            fModelManager.Sort();
        // Taken after the sort, which would otherwise make the index point at a different model.
        index = fModelManager.SelectBestModel();
        for (int m = 0; m < fModelManager.GetNModels(); ++m) {
            ALMModelInfo* model = fModelManager.GetModelInfo(m);
            auto* stats = new ALMCollectStats(fpDesign.get(), fpMeansXProd, nullptr, model->GetEffects(),
                                              model->GetCoefficients(), model->GetExclusionFlags(), fIntercept == 1,
                                              TrainingWeight(), nullptr, fpBaseR.get(), fTolerance);
            stats->ComputeStatistics(fvEffParamCount, fCriterion, model->GetCriterionValue(),
                                     ALMConst_820::kForwardStepwise);
            // Copied before the statistics object is handed to fpOutputStats on the next line.
            model->SetANOVA(stats->GetModelANOVA());
            fpOutputStats->AddOneCollectStats(stats, -1);
        }
        return AkStatus();
    }
    index = fModelManager.GetNModels() - 1;
    return AkStatus();
}

// Refits the chosen effects on merged training and test records. The order matters: the merge
// changes the cross-products, the new weight and correlations follow from them, and the sweep and
// coefficients follow from those. The set of effects does not change.
AkStatus ALMModelBuilder::RefitModel(int index) {
    ALMModelInfo* model = fModelManager.GetModelInfo(index);
    if (model == nullptr)
        return ALMStatus::Error(ALMStatus::kInternalError);
    const AkStatus merged = fpDataHandler->MergeTestToTrain();
    if (merged.IsError())
        return merged;
    if (fCancelInfo.IsCancel())
        return ALMStatus::Error(ALMStatus::kCancelled);
    // From here on n counts the test records as well: the model is fitted on both.
    if (!fpSettings->IgnoreFillFactorTable())
        fTotalWeight = fpDesign->GetFactorTables()->GetTotalWeight();
    ComputeR(true);
    fSelectedEffects = model->GetEffects();
    const int p = fpR->GetNRows() - 1;
    const AkBitSet& exclusion = model->GetExclusionFlags();
    fvPivots.clear();
    // k is a matrix row and the exclusion flags use parameter numbers, so with an intercept
    // parameter 3 is pivot 2.
    for (int k = 0; k < p; ++k) {
        if (!exclusion.IsIn(k + fIntercept))
            fvPivots.push_back(k);
    }
    // ComputeR(true) refilled the matrix unswept but left the flags, so they are cleared here to
    // match.
    fSweptFlags.Resize(p + 1, false);
    // A model without pivots, such as intercept only, needs no sweep and is not an error.
    if (!fvPivots.empty() && !fpR->SweepOnSelected(fvPivots, fTolerance, fSweptFlags, false, nullptr))
        return ALMStatus::Error(ALMStatus::kInternalError);
    const AkStatus beta = GetBeta(p, fSelectedEffects, &fSweptFlags, fpR.get());
    if (beta.IsError())
        return beta;
    model->SetCoefficients(fvvBeta[0]);
    // After the sweep the dependent variable's diagonal is the share of variation left
    // unexplained, so 0.25 gives an R square of 0.75.
    model->SetRSquare(1.0 - fpR->GetElem(p, p));
    auto* stats = new ALMCollectStats(fpDesign.get(), fpMeansXProd, fpR.get(), model->GetEffects(),
                                      model->GetCoefficients(), exclusion, fIntercept == 1, fTotalWeight,
                                      fModelManager.GetLastModel(), nullptr, kStatsTolerance);
    const AkStatus computed = stats->ComputeStatistics(fvEffParamCount, fCriterion, model->GetCriterionValue(),
                                                       ALMConst_820::kForwardStepwise);
    model->SetANOVA(stats->GetModelANOVA());
    fpOutputStats->AddOneCollectStats(stats, index);
    return computed.IsError() ? computed : AkStatus();
}

// Puts matrix, flags, selected effects and exclusions into the state of the given model. It starts
// from the unswept base matrix, so whatever was swept before does not matter. The coefficients are
// not touched; the caller computes them next with GetBeta.
void ALMModelBuilder::RefreshResultsBasedOnModel(const ALMModelInfo* model) {
    if (fvvBeta.empty())
        fvvBeta.emplace_back();
    fSelectedEffects = model->GetEffects();
    fExclusionFlags = model->GetExclusionFlags();
    *fpR = *fpBaseR;
    fSweptFlags.Resize(fpR->GetNRows(), false);
    fvPivots.clear();
    for (int e = 0; e < fNEffects; ++e) {
        if (!fSelectedEffects.IsIn(e))
            continue;
        for (int d = fvFirstParam[U(e)]; d < fvFirstParam[U(e)] + fvParamCount[U(e)]; ++d) {
            // Parameters of a selected effect can still be excluded. With an intercept, an effect
            // on parameters 4 to 6 of which 6 is excluded gives pivots 3 and 4.
            if (!fExclusionFlags.IsIn(d))
                fvPivots.push_back(d - fIntercept);
        }
    }
    if (!fvPivots.empty())
        fpR->SweepOnSelected(fvPivots, fTolerance, fSweptFlags, false, nullptr);
}

// Writes into fvvBeta[0], the slot GetCurrentBeta reads, so each call replaces the coefficients of
// the one before.
AkStatus ALMModelBuilder::GetBeta(int p, const AkBitSet& effects, const AkBitSet* swept, const AkSymMatrix* M) {
    if (fvvBeta.empty())
        fvvBeta.emplace_back();
    return fpUtils->GetBeta(p, effects, swept, M, fvvBeta[0]);
}

// The static empty vector gives the returned reference something to refer to before coefficients
// exist.
const std::vector<double>& ALMModelBuilder::GetCurrentBeta() const {
    static const std::vector<double> kNone;
    return fvvBeta.empty() ? kNone : fvvBeta[0];
}

// Computes the statistics of the model currently swept in fpR. With compute set, value receives
// the criterion; otherwise it is left alone, and under ASE the caller's value is recorded as the
// model's ASE. On failure the result is false and neither out nor value is written.
bool ALMModelBuilder::ComputeModelInfoCritAndSumStats(ALMCollectStats** out, double& value, bool compute,
                                                      bool toOutput) {
    auto stats = std::make_unique<ALMCollectStats>(fpDesign.get(), fpMeansXProd, fpR.get(), fSelectedEffects,
                                                   GetCurrentBeta(), fExclusionFlags, fIntercept == 1,
                                                   TrainingWeight(), fModelManager.GetLastModel(), nullptr,
                                                   kStatsTolerance);
    const AkStatus computed = stats->ComputeStatistics(fvEffParamCount, fCriterion, AkCommon_820::AkMV::kMissing,
                                                       fpSettings->GetSelectionMethod());
    if (computed.IsError())
        return false;
    if (fCriterion == ALMConst_820::kASE) {
        if (compute)
            value = ComputeASE();
        stats->GetModelSummaryStats().ase = value;
    } else if (compute) {
        if (fCriterion == ALMConst_820::kARS)
            value = stats->GetModelSummaryStats().adjRSquare;
        else if (fCriterion == ALMConst_820::kAICC)
            value = stats->GetModelInfoCriteria().aicc;
        else
            value = AkCommon_820::AkMV::kMissing;
    }
    // The pointer is taken before release() empties the owner. When the statistics do not go to
    // fpOutputStats they are destroyed on return, so the caller gets null and not a dangling
    // pointer.
    if (out != nullptr)
        *out = toOutput ? stats.get() : nullptr;
    if (toOutput)
        fpOutputStats->AddOneCollectStats(stats.release(), -1);
    return true;
}

// Sets up the scorer, runs the diagnostic pass and rewrites the analysis of variance with the
// recomputed error sum of squares. The inference, importance and estimated means come afterwards
// because they build on the corrected values.
AkStatus ALMModelBuilder::FinishModel(AkCommon_820::MultiPassRecordIter& training,
                                      AkCommon_820::MultiPassRecordIter* test) {
    AkCommon_820::ProgressListener* listener = fpSettings->GetProgressListener();
    // A reference into the final model, so the corrections below change the model itself and are
    // seen by ComputePredictorImportance.
    ALMANOVA& anova = fpFinalModel->GetANOVA();
    if (fpInference->GetStatus().IsError() || fpInference->GetLiteDesignMatrix() == nullptr)
        return Keep(fpInference->GetStatus().IsError() ? fpInference->GetStatus()
                                                        : ALMStatus::Error(ALMStatus::kInternalError));

    fpScorer = std::make_unique<ALMSCORE_NAMESPACE_820::ALMScorer>(fpInference->GetLiteDesignMatrix(), false,
                                                                   fpSettings->GetInterceptUse());
    const int q = fpInference->GetNNonRedParams();
    if (!fpScorer->SetEstimatedParameters(fpInference->GetBeta(), q))
        return Keep(ALMStatus::Error(ALMStatus::kInternalError));
    fpScorer->SetGMatrix(&fpInference->GetGMatrix());
    // This is the mean square from the fit; the pass that recomputes it needs a value to work with
    // first.
    fpScorer->SetMeanSquareError(anova.residualMS);
    if (fpSettings->GetRegrWeightVar() >= 0)
        fpScorer->SetRegWeightVar(fpSettings->GetRegrWeightVar());
    fpScorer->SetIfComputeCooksDist(true);
    // With q = 5 and a total sum of squares of 1000 the tolerance is about 1.1e-12.
    fSSETolerance = q * kDoubleEpsilon * anova.totalSS;
    fpScorer->SetToleranceForSSE(fSSETolerance);

    const double n = fTotalWeight;
    // For n = 104 and q = 4 the threshold is 4 / 100 = 0.04. The fallback avoids a zero or
    // negative divisor.
    const double cooks = n > q ? kCooksNumerator / (n - q) : kCooksFallback;
    fpDiagnostics = std::make_unique<ALMScoringDataPass>(*fpSettings, *fpDictionary, fCancelInfo, fpScorer.get(), n, cooks);
    fpDiagnostics->SetRecValidator(fValidator);
    fpDiagnostics->SetToleranceForSSE(fSSETolerance);
    // The recomputed SSE replaces the fitted one: it sums the records the model was fitted on,
    // the test records only when the final model was refitted with them.
    fpDiagnostics->SetTestRecordsInSSE(fCriterion == ALMConst_820::kASE);
    // A test source without records is no test source: the passes before skipped it as well.
    AkCommon_820::MultiPassRecordIter* scoredTest = test != nullptr && test->NewPass() == 0 ? test : nullptr;
    const AkStatus pass = fpDiagnostics->DoScoringDataPass(training, scoredTest);
    ALMReporter::ReportStage(listener, Stage::kStageDiagnostics);
    // Added before the status is tested, so the warnings of a failed pass are reported too.
    fWarnings.AddWarnings(fpDiagnostics->GetAPPWarnings());
    if (pass.IsError())
        return Keep(pass);
    if (fCancelInfo.IsCancel())
        return Keep(ALMStatus::Error(ALMStatus::kCancelled));

    // The analysis of variance with the recomputed error sum of squares.
    const double sse = fpDiagnostics->GetReComputedSSE();
    anova.residualSS = sse;
    // Derived from the total, so that the two parts still add up to it after the replacement.
    anova.regressionSS = anova.totalSS - sse;
    // Both bounds must hold: the first scales with the data, the second is absolute, so a large
    // total sum of squares alone cannot make a sizeable error count as zero.
    const bool perfect = sse < fSSETolerance && sse < kPerfectFitSSE;
    const double dfError = anova.residualDF;
    const double dfModel = anova.regressionDF;
    // Without error degrees of freedom the mean squares and the F test keep the values they had.
    // The same goes for the model's part when it has no degrees of freedom.
    if (dfError > 0.0) {
        anova.residualMS = perfect ? 0.0 : sse / dfError;
        if (dfModel > 0.0) {
            anova.regressionMS = anova.regressionSS / dfModel;
            // A perfect fit would divide by an error that is zero or mere rounding, so F is set
            // missing and its significance to 0.
            if (perfect) {
                anova.fStatistic = AkCommon_820::AkMV::kMissing;
                anova.fSignificance = 0.0;
            } else {
                // The ratio of the mean squares in one step: sums 80 and 20 with 2 and 10 degrees
                // of freedom give 80 * 10 / (20 * 2) = 20.
                anova.fStatistic = anova.regressionSS * dfError / (sse * dfModel);
                anova.fSignificance = ReVero_820::AkDistFun::SigF(anova.fStatistic, dfModel, dfError);
            }
        }
    }
    // The warning concerns three criteria. Adjusted R square is left out at zero error degrees of
    // freedom and the corrected AIC at one; ASE does not raise it.
    if (perfect && ((fCriterion == ALMConst_820::kARS && std::fabs(dfError) > kDFEpsilon) ||
                    fCriterion == ALMConst_820::kFStats ||
                    (fCriterion == ALMConst_820::kAICC && std::fabs(dfError - 1.0) > kDFEpsilon)))
        fWarningHelpers.AddMessage(ALMStatus::Warning(ALMStatus::kPerfectFit), std::vector<std::string>{});

    fpOutputStats->AddWarnings(fWarningHelpers);
    // Done after the corrections, since fANOVA is the copy that ExportModel hands to the exporter.
    TransferALMANOVAToAkRegANOVA(fANOVA, anova);
    fpOutputStats->SetScoringDataPass(fpDiagnostics.get());
    // Must precede the collection of statistics, so that the inference works with the recomputed
    // error.
    fpInference->SetSSE(sse);
    const AkStatus inference = fpInference->CollectStatsForTheSelectedModel();
    if (inference.IsError())
        return Keep(inference);
    ALMReporter::ReportStage(listener, Stage::kStageModelStats);
    if (fpSettings->GetAutoOutlierRemoveFlag())
        ComputePredictorImportance();

    const AkStatus means = fpInference->ComputeEmmeans(*fpDictionary);
    if (means.IsError())
        return Keep(means);
    ALMReporter::ReportStage(listener, Stage::kStageImportanceAndMeans);
    fpOutputStats->SetInference(fpInference.get());
    // The records the host dropped and those the first pass refused for their weights.
    const double refused = fpDataHandler != nullptr ? static_cast<double>(fpDataHandler->GetNBadWeightRecords()) : 0.0;
    fpOutputStats->SetRemovedCasesCount(fpDictionary->GetDroppedCount() + refused);
    fpOutputStats->ManagementWarningMessages();
    return fStatus;
}

// Measures an effect by how much the error sum of squares grows when it is taken out of the final
// model, then scales the growths to sum to 1. Growths of 30 and 10 give 0.75 and 0.25. With no
// selected effect the list stays empty. It needs fpR and fSweptFlags as the final model left them.
void ALMModelBuilder::ComputePredictorImportance() {
    fvImportance.clear();
    const int k = NSelected();
    if (k == 0)
        return;
    const int p = fpR->GetNRows() - 1;
    // The dependent variable is row p of fpR but row p + fIntercept of the cross-products, where
    // its diagonal is the total sum of squares.
    const double sst = fpMeansXProd->GetXProds().GetElem(p + fIntercept, p + fIntercept);
    const double sse = fpFinalModel->GetANOVA().residualSS;
    fpR->GetDiagonal(fvDiagonal);
    std::vector<double> x;
    for (int e = 0; e < fNEffects; ++e) {
        if (!IsInModel(e))
            continue;
        // Works on copies, so that each effect is removed from the full model and fpR stays swept
        // for later use.
        fScratch = *fpR;
        fTrialFlags = fSweptFlags;
        ListEffectPivots(e, fSweptFlags, true, fvPivots);
        fScratch.SweepOnSelected(fvPivots, fTolerance, fTrialFlags, false, fvDiagonal.data());
        // The swept diagonal is a proportion; multiplying by the total turns it into the error sum
        // of squares without this effect.
        x.push_back(fScratch.GetElem(p, p) * sst - sse);
    }
    double sumX = 0.0, sumY = 0.0;
    for (double v : x) {
        sumX += v;
        // Adding 1 / k covers growths that sum to zero. If 4 effects all have growth 0, sumY is 1
        // and each gets 0.25.
        sumY += v + 1.0 / k;
    }
    for (double v : x)
        fvImportance.push_back(sumX != 0.0 ? v / sumX : (v + 1.0 / k) / sumY);
}

// Fills values in a fixed order: predicted value, residual, studentized residual, leverage, Cook's
// distance. An error returns before the clear, so the caller's vector keeps its old content.
AkStatus ALMModelBuilder::Score(const AkCommon_820::Record& record, std::vector<double>& values,
                                std::vector<std::vector<double>>& /*extra*/) const {
    if (fpScorer == nullptr)
        return ALMStatus::Error(ALMStatus::kMethodBeforeModel);
    ALMSCORE_NAMESPACE_820::ALMScoreStats stats;
    stats.Reset();
    const AkStatus status = fpScorer->Score(record, stats);
    if (status.IsError())
        return status;
    // A record that cannot be scored (warning 333) gets its five results missing.
    values.clear();
    values.push_back(stats.GetPredictedValue());
    values.push_back(stats.GetResidual());
    values.push_back(stats.GetStudentizedResidual());
    values.push_back(stats.GetLeverageValue());
    values.push_back(stats.GetCooksDistance());
    return status;
}

// Refuses in turn after a build error, before a build and for a bad stream, so nothing is written
// in those cases. The exporter gets the intercept and the parameters of the selected effects, not
// the full design.
AkStatus ALMModelBuilder::ExportModel(std::ostream& out, AkCommon_820::AkApplicInfo4XML* application) const {
    if (fStatus.IsError())
        return fStatus;
    if (!fbModelBuilt)
        return ALMStatus::Error(ALMStatus::kModelNotBuilt);
    if (!out.good())
        return ALMStatus::Error(ALMStatus::kOutputFileError);
    const ALMCollectStats* selected = fpOutputStats->GetSelectedModelCollectStats();
    if (selected == nullptr || fpInference == nullptr)
        return ALMStatus::Error(ALMStatus::kInternalError);

    std::vector<double> covariateMeans;
    if (!fpSettings->IgnoreFillFactorTable()) {
        // Without the factor table pass the means come from the dictionary; a covariate that is
        // not a continuous variable there gets a missing mean.
        covariateMeans = fpDesign->GetFactorTables()->GetCovariateMeans();
    } else {
        for (int c : fpSettings->GetCovariates()) {
            const auto* variable = dynamic_cast<const AkXML_820::AkContVar*>(fpDictionary->GetVarAt(c));
            covariateMeans.push_back(variable != nullptr ? variable->GetMean() : AkCommon_820::AkMV::kMissing);
        }
    }
    std::vector<ReVero_820::AkRegrParameter> parameters;
    std::vector<double> coefficients;
    std::vector<bool> estimable;
    const std::vector<ReVero_820::AkRegrParameter>& designParameters = fpDesign->GetFixedParameters();
    const std::vector<double>& beta = fpFinalModel->GetCoefficients();
    const AkBitSet& redundant = fpOutputStats->GetRedundancyIndicators();
    // The three lists grow in step, and their positions are not parameter numbers. If the
    // intercept is parameter 0 and the one selected effect has parameter 4, these land at
    // positions 0 and 1, while beta and the redundancy flags are still read by parameter number.
    if (fIntercept == 1) {
        parameters.push_back(designParameters[0]);
        coefficients.push_back(beta[0]);
        estimable.push_back(true);
    }
    for (int e = 0; e < fNEffects; ++e) {
        if (!fSelectedEffects.IsIn(e))
            continue;
        for (int d = fvFirstParam[U(e)]; d < fvFirstParam[U(e)] + fvParamCount[U(e)]; ++d) {
            parameters.push_back(designParameters[U(d)]);
            coefficients.push_back(beta[U(d)]);
            // The exporter takes estimable flags, the inverse of the redundancy indicators.
            estimable.push_back(!redundant.IsIn(d));
        }
    }
    const AkBitSet estimableSet(estimable);
    const std::vector<ReVero_820::LiftInfo>& gains = fpDiagnostics->GetGains();
    ALMPMMLExporter exporter(*fpSettings, *fpDictionary, application, parameters, coefficients, estimableSet,
                             covariateMeans, fTotalWeight, fANOVA, &fvImportance, &fSelectedEffects, &gains);
    exporter.SetRSquare(selected->GetModelSummaryStats().rSquare);
    exporter.SetAdjRSquare(selected->GetModelSummaryStats().adjRSquare);
    exporter.SetTotalFreqWeight(fpOutputStats->GetTotalFreqWeight());
    exporter.SetSelectedEffsNum(NSelected());
    exporter.SetAIC(fpOutputStats->GetRecomputedModelInfoCriteria().aic);
    exporter.SetAICC(fpOutputStats->GetRecomputedModelInfoCriteria().aicc);
    const AkStatus written =
        fpSettings->IsExportRegModel() ? exporter.ExportRegModelPMML(out, nullptr) : exporter.ExportPMML(out, nullptr);
    if (written.IsError())
        return written;
    // Flushing first lets a write failure still held in the buffer show in the stream state tested
    // next.
    out.flush();
    if (!out.good())
        return ALMStatus::Error(ALMStatus::kOutputFileError);
    ALMReporter::ReportStage(fpSettings->GetProgressListener(), Stage::kStagePMMLExport);
    return written;
}

// Has the same build checks as ExportModel but leaves the stream test to the exporter. The stage
// is reported when writing ended without an error.
AkStatus ALMModelBuilder::ExportTabrix(std::ostream& out) const {
    if (fStatus.IsError())
        return fStatus;
    if (!fbModelBuilt)
        return ALMStatus::Error(ALMStatus::kModelNotBuilt);
    // The writer answers 250039 for a stream that is bad before or after writing.
    ALMTabrixExporter exporter(*fpSettings, *fpDictionary, fpOutputStats.get());
    const AkStatus written = exporter.ExportTabrix(out, nullptr);
    if (!written.IsError())
        ALMReporter::ReportStage(fpSettings->GetProgressListener(), Stage::kStageTabrixExport);
    return written;
}

void ALMModelBuilder::GetIndicesEffSelected(const AkBitSet& set, std::vector<int>& out) const {
    out.clear();
    // Also bounded by the size of the set, which may be smaller than the number of effects.
    for (int e = 0; e < fNEffects && e < set.Size(); ++e) {
        if (set.IsIn(e))
            out.push_back(e);
    }
}

void ALMModelBuilder::TransferALMANOVAToAkRegANOVA(ReVero_820::AkRegANOVA& out, const ALMANOVA& in) const {
    // The helper exists once ComputeR has run; before that the output is left as it was.
    if (fpUtils != nullptr)
        fpUtils->TransferALMANOVAToAkRegANOVA(out, in);
}

std::string ALMModelBuilder::GetOneEffectName(int index) const {
    const AkXML_820::IAkVariable* variable = fpDictionary->GetVarAt(index);
    // An index without a dictionary entry gives an empty name.
    return variable != nullptr ? variable->GetVariableName() : std::string();
}

// Joins the variable names with an asterisk, factors before covariates, so an effect of a and b
// reads a*b. The effect number does not count the intercept and must be in range, as it is not
// checked.
std::string ALMModelBuilder::GetEffectLabel(int effect) const {
    std::string label;
    for (int v : fvvEffectVars[U(effect)]) {
        if (!label.empty())
            label += "*";
        label += GetOneEffectName(v);
    }
    return label;
}

// The design, statistics and inference are tested for null, so a builder that has not been built,
// or whose build stopped early, can be displayed too.
void ALMModelBuilder::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "ALMModelBuilder display begin.");
    if (fpDesign != nullptr)
        fpDesign->Display();
    fModelManager.Display();
    DisplayB("Model Built?", fbModelBuilt);
    DisplayDV("Beta", GetCurrentBeta(), false);
    DisplayText(1L, "Selected Effect flags:");
    fSelectedEffects.Display();
    if (fpOutputStats != nullptr)
        fpOutputStats->Display();
    if (fpInference != nullptr)
        fpInference->Display();
    DisplayI("Intercept", fIntercept);
    DisplayD("Tolerance", fTolerance);
    DisplayS("Number of valid test cases", std::to_string(fNValidTestCases));
    DisplayI("Number of threads", fNThreads);
    DisplayText(1L, "ALMModelBuilder display end.");
}

} // namespace AkALM_820
