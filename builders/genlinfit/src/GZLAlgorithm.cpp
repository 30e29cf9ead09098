/*
 * Takes a generalized linear model from the first data pass to fitted results and keeps the
 * objects that later requests read. CreateParameters turns the records into a design matrix and a
 * parameter list. BuildModel fits over that matrix and then runs inference, effect tests, the
 * fitting test and marginal means, in an order that gives later steps the objects they read.
 * Output statistics, scoring and PMML export answer from those objects and need a built model.
 * fStatus is the shared gate: an error in it stops the post-estimation steps, while failures of
 * inference, effect tests and marginal means are listed as warnings.
 */
#include "genlinfit/GZLAlgorithm.h"

#include "GZLAlgorithmParts.h"
#include "genlinfit/GZLDataStats.h"
#include "genlinfit/GZLPMMLExporter.h"
#include "genlinfit/GZLStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

extern "C" {
// Both switches are off by default and have C linkage, so their names are not mangled. This one
// makes RunEmmeans print its results; the next one makes RunEffectTests print the likelihood-ratio
// tests.
bool bDisplay_EmmeansTest = false;
bool bDisplay_ModelEffectTests = false;
}

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkStatus;
using ReVero_820::AkRegrParameter;
using ReVero_820::AkSymMatrix;

namespace {

constexpr const char* kComponentVersion = "GZLAlgorithm 8.0.0";

} // namespace

// A constructor has no return value, so invalid settings are recorded as an error in fStatus. The
// index -1 for the flag target means "not set"; Score replaces it when it creates the scorer.
GZLAlgorithm::GZLAlgorithm(const GZLSettings& settings)
    : fSettings(settings),
      fbOutputStatsStale(false),
      fbParamsCreated(false),
      fbOnlyBuildModel(false),
      fbReportProgress(true),
      fCancelInfo(settings.GetCancelPointer()),
      fTemplateLength(0),
      fTrueIndexForFlagTarget(-1),
      fNumOfPredictors(0),
      fClassification(0) {
    if (!fSettings.IsValid())
        fStatus = GZLStatus::Error(GZLStatus::kInvalidSettings);
}

// The inference and the optimizer read the design matrix: they go first.
GZLAlgorithm::~GZLAlgorithm() {
    // The output statistics are destroyed outright here, before the objects they point into.
    // DiscardFittedObjects then finds none left to mark.
    fpOutputStats.reset();
    DiscardFittedObjects();
}

// Drops what belongs to one fit but leaves the design matrix and the parameter list, so BuildModel
// can fit again on parameters that already exist. Callers that also replace the design matrix must
// call this first, because the optimizer and the scorer were constructed on it.
void GZLAlgorithm::DiscardFittedObjects() {
    // The output statistics point into the design matrix, the optimizer and the inference: they
    // drop those pointers first and are filled again after the next build.
    GZLOutputStats::MarkStale(fpOutputStats, fbOutputStatsStale);
    // The order runs from users to what they use. The scorer was given addresses of matrices owned
    // by the inference and the optimizer, and the Type III tests hold pointers to both, so these
    // go before the inference, and the optimizer goes last.
    fpScorer.reset();
    fpModelFittingTest.reset();
    fpTypeILRStats.reset();
    fpTypeIIILRStats.reset();
    fpMarginals.reset();
    fpInference.reset();
    fpOptimizer.reset();
}

std::string GZLAlgorithm::GetComponentVersion() const { return kComponentVersion; }

// Null until a design matrix exists. The counts belong to that matrix, so the pointer is no longer
// valid once CreateParameters replaces it.
const ReVero_820::AkFactorCounts* GZLAlgorithm::GetFactorCounts() const {
    return fpDesignMatrix ? &fpDesignMatrix->GetFactorCounts() : nullptr;
}

// The optimizer must exist, report a built model and have no error beside it in fStatus. An error
// stored there by a later call therefore also makes this false, even though the fitted objects are
// still held.
bool GZLAlgorithm::IsModelBuilt() const {
    return fpOptimizer != nullptr && !fStatus.IsError() && fpOptimizer->IsModelBuilt();
}

// Appends a warning once per list. OK statuses, errors and a status equal to one already listed
// are refused with false, so repeated steps do not fill the list with copies.
bool GZLAlgorithm::AddNewWarning(const AkStatus& status, std::vector<AkStatus>& list) {
    if (!status.IsWarning() || std::find(list.begin(), list.end(), status) != list.end())
        return false;
    list.push_back(status);
    return true;
}

// Lets a post-estimation step fail without failing the fit: an error is rewritten as a warning
// with the same code and then listed like other warnings. OK adds nothing.
bool GZLAlgorithm::AddStepResult(const AkStatus& status, std::vector<AkStatus>& list) {
    if (!status.IsError())
        return AddNewWarning(status, list);
    AkStatus warning(status.GetErrorCode(), true);
    // The data attached to the error travel with it; otherwise the warning would carry the code
    // without its details, and two failures that differ in their data alone could not be told
    // apart.
    for (unsigned i = 0; i < 3; ++i) {
        warning.SetDiscreteDatum(i, status.GetDiscreteDatum(i));
        warning.SetScaleDatum(i, status.GetScaleDatum(i));
    }
    return AddNewWarning(warning, list);
}

// ---- the first data pass and the parameter list

AkStatus GZLAlgorithm::CreateParameters(AkCommon_820::RecordIterator& records) {
    // Checked before anything is cleared: an empty input records the error but leaves the earlier
    // parameters, design matrix and fitted objects in place.
    if (!records.HasMore()) {
        fStatus = GZLStatus::Error(GZLStatus::kNoValidRecords);
        return fStatus;
    }
    // The flag goes down first and comes up again only after the effect parameters are added, so a
    // failure on the way makes the next BuildModel repeat this pass. The lists must be emptied
    // because the helpers below append to them.
    fbParamsCreated = false;
    fvParameters.clear();
    fvDependCategories.clear();
    fvParamTemplate.clear();
    fTemplateLength = 0;
    fvCategoryPositions.clear();
    fvEffectInfo.clear();
    // Must come before the design matrix is released, since the fitted objects refer to it.
    DiscardFittedObjects();
    fpDesignMatrix.reset();

    fpDesignMatrix = std::make_unique<GZLDesignMatrix>(fSettings);
    // One pass over the records fills the matrix and the category counts. What follows depends on
    // those counts, because parameters are made for observed categories rather than declared ones.
    AkStatus result = fpDesignMatrix->InputData(records);
    const AkConst::DistType dist = fSettings.GetDistType();
    const bool nominal = dist == AkConst::DIST_NOMINAL_MULTINOMIAL;
    // One parameter object serves as a scratch value: it is set up, copied into the lists and
    // reused for the effects.
    AkRegrParameter p;
    if (!result.IsError()) {
        FillEffectInfo(*fpDesignMatrix, fvEffectInfo);
        // The target distribution decides how the list starts: ordinal targets get thresholds in
        // place of an intercept, nominal targets get a first block tied to the first non-reference
        // category, and other targets get a plain intercept if the settings ask for one.
        if (dist == AkConst::DIST_ORDINAL_MULTINOMIAL) {
            const AkStatus thresholds = AddThresholdParameters(*fpDesignMatrix, fvParameters, fvDependCategories);
            if (!thresholds.IsOK())
                result = thresholds;
        } else if (nominal) {
            const AkStatus categories = SetDepCatInfo();
            // A warning also replaces the result, so that an absent reference category is reported
            // to the caller while the parameters are still built.
            if (!categories.IsOK())
                result = categories;
            if (!categories.IsError()) {
                p.SetTargetCategory(fvDependCategories.front());
                if (fSettings.GetInterceptUse()) {
                    fvParameters.push_back(p);
                    // The intercept goes into the template as well, so that the blocks copied for
                    // further categories start with their own intercept.
                    fvParamTemplate.push_back(p);
                }
            }
        } else if (fSettings.GetInterceptUse()) {
            fvParameters.push_back(p);
        }
    }
    if (!result.IsError()) {
        // AddEffectParameters walks the model effects of the settings and uses the same index into
        // the design's effects and their info. Unequal lengths would read past the end of the
        // shorter list.
        if (fpDesignMatrix->GetEffects().size() != fSettings.GetModelEffects().size()) {
            result = GZLStatus::Error(GZLStatus::kInternalError);
        } else {
            AddEffectParameters(fSettings, *fpDesignMatrix, fvEffectInfo, p, fvParameters,
                                nominal ? &fvParamTemplate : nullptr);
            fbParamsCreated = true;
        }
    }
    // The first block is already in the list. With an intercept and one factor of three
    // combinations the template has 4 entries; for three dependent categories the loop runs for c
    // = 1 alone and adds 4 more, giving 8 parameters.
    if (nominal && !result.IsError()) {
        // One block of template parameters per further non-reference category; the reference
        // (last dependent category) has none.
        fTemplateLength = static_cast<int>(fvParamTemplate.size());
        const int nDependent = static_cast<int>(fvDependCategories.size());
        fvParameters.reserve(fvParamTemplate.size() * static_cast<std::size_t>(std::max(nDependent - 1, 1)));
        for (int c = 1; c < nDependent - 1; ++c) {
            for (const AkRegrParameter& t : fvParamTemplate) {
                fvParameters.push_back(t);
                fvParameters.back().SetTargetCategory(fvDependCategories[static_cast<std::size_t>(c)]);
            }
        }
    }
    fStatus = result;
    return fStatus;
}

// Orders the observed target categories with the reference last and builds the reverse lookup. It
// appends to fvDependCategories, so the caller must have cleared that list. For counts 5, 3, 0, 2
// and requested reference 0, the order becomes 1, 3, 0 and the positions become 2, 0, -1, 1.
AkStatus GZLAlgorithm::SetDepCatInfo() {
    const ReVero_820::AkFactorCounts::CountList* counts = fpDesignMatrix->GetFactorCounts().GetDependCountsPtr();
    if (counts == nullptr)
        return GZLStatus::Error(GZLStatus::kInternalError);
    const int requested = fSettings.GetDependentRefCateg();
    const int nCategories = static_cast<int>(counts->size());
    std::vector<int> observed;
    for (int j = 0; j < nCategories; ++j) {
        if ((*counts)[static_cast<std::size_t>(j)].first > 0.0)
            observed.push_back(j);
    }
    // With fewer than two observed categories there would be no category left to compare with the
    // reference.
    if (observed.size() < 2)
        return ReVero_820::AkLsqStatus::Error(ReVero_820::AkLsqStatus::kTooFewCategories);
    AkStatus result;
    int reference;
    // A requested category that occurs in the data is taken as it is. A negative request means the
    // first observed category, and one that is absent falls back to the last observed one; a
    // warning is set for that only when the request is above 0.
    if (std::find(observed.begin(), observed.end(), requested) != observed.end()) {
        reference = requested;
    } else if (requested < 0) {
        reference = observed.front();
    } else {
        reference = observed.back();
        if (requested > 0)
            result = ReVero_820::AkLsqStatus::Warning(ReVero_820::AkLsqStatus::kDependentReferenceAbsent);
    }
    for (int j : observed) {
        if (j != reference)
            fvDependCategories.push_back(j);
    }
    fvDependCategories.push_back(reference);
    // Sized by the declared categories, so a raw category number can be used as the index; -1
    // marks a category without records.
    fvCategoryPositions.assign(static_cast<std::size_t>(nCategories), -1);
    for (std::size_t k = 0; k < fvDependCategories.size(); ++k)
        fvCategoryPositions[static_cast<std::size_t>(fvDependCategories[k])] = static_cast<int>(k);
    return result;
}

// ---- the fit

AkStatus GZLAlgorithm::BuildModel(AkCommon_820::MultiPassRecordIter& records) {
    // Like CreateParameters, this refuses empty input before it touches an earlier fit.
    if (!records.HasMore()) {
        fStatus = GZLStatus::Error(GZLStatus::kNoValidRecords);
        return fStatus;
    }
    AkStatus result;
    // Parameters from an earlier CreateParameters call are reused, which saves the first data
    // pass. After that call failed, the flag is still false and the pass is made again here.
    if (!fbParamsCreated)
        result = CreateParameters(records);
    // Needed even though CreateParameters does the same: when the parameters are reused, the
    // objects of the previous fit are still alive at this point.
    DiscardFittedObjects();
    if (result.IsError()) {
        fStatus = result;
        return fStatus;
    }

    // Estimation.
    records.NewPass();
    // The records were rewound just above because the first pass may have consumed them. The
    // optimizer reads the data through the design matrix, so the iterator is attached before the
    // optimizer is made.
    fpDesignMatrix->SetMultiPassData(records);
    fpOptimizer = std::make_unique<GZLOptimizerForGZLM>(*fpDesignMatrix);
    if (!fbReportProgress)
        fpOptimizer->ResetListener();
    // The choice of theta estimation is passed on for a normal distribution with identity link
    // under this model type; in other cases the optimizer keeps its own setting.
    if (fSettings.IsModelGZLMMM() && fSettings.GetLinkType() == AkConst::LINK_IDENTITY &&
        fSettings.GetDistType() == AkConst::DIST_NORMAL)
        fpOptimizer->SetThetaEstTypeGZLMMM(fSettings.GetThetaEstTypeGZLMMM());
    result = fpOptimizer->BuildModel();
    // The code is saved now because result may be overwritten by the scale step, and it is needed
    // again below. It is tested apart from IsError since it need not arrive as an error.
    const long estimationCode = result.GetErrorCode();
    // The scale and its statistics are computed after a usable fit with a positive scale; a scale
    // of zero or NaN fails the comparison and skips them.
    if (!result.IsError() && estimationCode != GZLStatus::kAllInvalidRecordsForLinkFunction &&
        fpOptimizer->GetScale() > 0.0) {
        result = fpOptimizer->ComputeScaleAndStats(false, 0.0);
        if (!result.IsError())
            fpOptimizer->ComputeLLForGLMMToLRAndREPL();
    }
    if (!result.IsError()) {
        // Records the first pass skipped are reported with their count, also when BuildModel
        // made that pass itself; the optimizer's warnings follow, so that its last one stays
        // the returned status.
        AddNewWarning(fpDesignMatrix->GetSkippedRecordsStatus(), fvBuildModelWarnings);
        for (const AkStatus& warning : fpOptimizer->GetWarnings())
            AddNewWarning(warning, fvBuildModelWarnings);
    }
    if (estimationCode == GZLStatus::kAllInvalidRecordsForLinkFunction) {
        // Every record left the link's domain during the fit. When the responses' own sums
        // overflowed in the first pass (a response near the largest double), that is why: the
        // fit overflowed, it did not meet records the link cannot take.
        const DataStat& response = fpDesignMatrix->GetDataStats().GetDependentStat();
        const bool overflowed = !std::isfinite(response.sumOfSquares) || !std::isfinite(response.mean);
        result = GZLStatus::Error(overflowed ? GZLStatus::kInvalidRecordsOverflow
                                             : GZLStatus::kAllInvalidRecordsForLinkFunction);
    }
    // Stored before the steps below, because they take no argument and look at fStatus to see
    // whether the fit succeeded.
    fStatus = result;

    // Post-estimation: only the stored status decides whether a step runs.
    ComputeParameterInference();
    RunEffectTests();
    RunModelFittingTest();
    RunEmmeans();

    // Done last because RunEmmeans can reset fStatus by asking for the output statistics. The
    // build warnings alone are returned this way; those of the effect tests and marginal means
    // stay in their own lists.
    if (!fStatus.IsError() && !fvBuildModelWarnings.empty())
        fStatus = fvBuildModelWarnings.back();
    return fStatus;
}

// Creates the inference object that the effect tests and marginal means check for. It is kept even
// if the covariance fails, and that failure is listed as a warning, so fStatus does not change.
void GZLAlgorithm::ComputeParameterInference() {
    if (fbOnlyBuildModel || fStatus.IsError())
        return;
    fpInference = std::make_unique<GZLInference>(fSettings, *fpOptimizer);
    AkStatus r = fpInference->ComputePECovar();
    AddStepResult(r, fvBuildModelWarnings);
    // Parameter statistics need a covariance without remarks: a mere warning from ComputePECovar
    // also skips them.
    if (r.IsOK()) {
        r = fpInference->FillParamStats();
        AddStepResult(r, fvBuildModelWarnings);
    }
}

// Runs after the inference step, whose object it tests for null. Bad cases found by the optimizer
// skip the effect tests altogether.
void GZLAlgorithm::RunEffectTests() {
    const AkConst::AkEffectAnalysisType type = fSettings.GetEffectAnalysisType();
    if (fbOnlyBuildModel || fStatus.IsError() || type == AkConst::ANALYSIS_NONE || fpOptimizer->HasBadCases() ||
        fpInference == nullptr)
        return;
    // The tests are set up before they are run; an error in the setup skips the run and, through
    // r, the likelihood-ratio tests too.
    AkStatus r = fpInference->SetModelTesting();
    AddStepResult(r, fvEffectAnalysisWarnings);
    if (!r.IsError()) {
        r = fpInference->TestModelEffect();
        AddStepResult(r, fvEffectAnalysisWarnings);
    }
    // The likelihood-ratio effect tests (statistic 1) follow the Wald tests: Type III (analysis
    // types 1 and 2) before Type I (types 0 and 2), each only while r is no error. Their answers
    // go to the effect-analysis warnings and do not change r.
    if (fSettings.GetEffectAnalysisStat() != GZLConst_800::EFFECT_STAT_LR || r.IsError())
        return;
    if (type == AkConst::ANALYSIS_TYPE_III || type == AkConst::ANALYSIS_TYPE_I_AND_III) {
        fpTypeIIILRStats = std::make_unique<GZLTypeIIILRStats>(fSettings, fpOptimizer.get(), fpInference.get());
        const AkStatus lr = fpTypeIIILRStats->DoTypeIIILRTests();
        AddStepResult(lr, fvEffectAnalysisWarnings);
        if (bDisplay_ModelEffectTests) {
            AkDisplay_820::DisplayText(1L, "*fpTypeIIILRStats after DoTypeIIILRTests");
            fpTypeIIILRStats->Display();
            AkDisplay_820::DisplayI("Error code in status", static_cast<int>(r.GetErrorCode()));
        }
    }
    if (type == AkConst::ANALYSIS_TYPE_I || type == AkConst::ANALYSIS_TYPE_I_AND_III) {
        fpTypeILRStats = std::make_unique<GZLTypeILRStats>(*fpOptimizer, fSettings);
        const AkStatus lr = fpTypeILRStats->DoTypeILRTests();
        AddStepResult(lr, fvEffectAnalysisWarnings);
        if (bDisplay_ModelEffectTests) {
            AkDisplay_820::DisplayText(1L, "*fpTypeILRStats after DoTypeILRTests");
            fpTypeILRStats->Display();
            AkDisplay_820::DisplayI("Error code in status", static_cast<int>(r.GetErrorCode()));
        }
    }
}

void GZLAlgorithm::RunModelFittingTest() {
    // Also with only-build-model. The test's answer stays inside the test object, read back
    // through the output statistics.
    if (!fSettings.GetModelFittingTest() || fStatus.IsError() || fpOptimizer->HasBadCases() ||
        !(fpOptimizer->GetScale() > 0.0))
        return;
    fpModelFittingTest = std::make_unique<GZLModelFittingTest>(fSettings);
    fpModelFittingTest->DoModelFittingTest(fpOptimizer.get());
}

// Needs the inference for its covariance, so it is skipped along with it. The marginals receive
// this algorithm and fetch the fit through it.
void GZLAlgorithm::RunEmmeans() {
    if (fbOnlyBuildModel || fStatus.IsError() || fSettings.GetNEmmeansSpecs() == 0 || fpOptimizer->HasBadCases() ||
        fpInference == nullptr)
        return;
    fpMarginals = std::make_unique<GZLMarginals>(fSettings, *this, fCancelInfo);
    // The covariance on the scale of the original predictors when the design standardises them.
    const ReVero_820::AkSymMatrix* covariance =
        fpDesignMatrix->IsTransformedScale() ? fpInference->GetPEMatrixOnOrig() : fpInference->GetPEMatrix();
    // Null means that no output statistics could be had, and then there is nothing to display.
    GZLOutputStats* outputStats = RunMarginalMeans(*fpMarginals, *this, covariance, fvEmmeansWarnings);
    if (outputStats == nullptr)
        return;
    if (bDisplay_EmmeansTest)
        DisplayEmmeansResults(*outputStats);
}

// Prints the results through the output statistics, spec by spec, as a caller would read them.
// Pairwise contrasts have a separate branch because their tests are read pair by pair, with an
// overall test after the pairs.
void GZLAlgorithm::DisplayEmmeansResults(GZLOutputStats& outputStats) const {
    using namespace AkDisplay_820;
    const std::vector<ReVero_820::AkEmmeansSpec>& specs = fSettings.GetEmmeans();
    char line[96];
    for (int s = 0; s < static_cast<int>(specs.size()); ++s) {
        std::snprintf(line, sizeof line, "--- Emmeans results for spec %d start ---", s);
        DisplayText(1L, line);
        const ReVero_820::AkEmmeansSpec* spec = nullptr;
        const ReVero_820::AkRectMatrix* lMatrix = nullptr;
        std::vector<ReVero_820::AkEmmeansStats> means;
        outputStats.GetEmmeansStats(s, spec, lMatrix, means);
        for (const ReVero_820::AkEmmeansStats& mean : means)
            mean.Display();
        AkStatus status;
        const int nTests = outputStats.GetNEmmeansTests(s, status);
        std::vector<std::pair<int, int>> factors;
        std::vector<int> categories;
        ReVero_820::AkTestStats overall;
        if (specs[static_cast<std::size_t>(s)].GetContrastType() == AkConst::CONTRAST_PAIRWISE) {
            for (int t = 0; t < nTests; ++t) {
                const int nPairs = outputStats.GetNPairwiseEmmeansTests(s, t);
                for (int j = 0; j < nPairs; ++j) {
                    std::snprintf(line, sizeof line, "--- Pairwise [ %d, %d, %d] test start ---", s, t, j);
                    DisplayText(1L, line);
                    ReVero_820::AkEmmeansStats pair;
                    outputStats.GetPairwiseEmmeansTests(s, t, j, factors, categories, pair);
                    DisplayI("vFactors size:", static_cast<int>(factors.size()));
                    for (const std::pair<int, int>& f : factors) {
                        std::snprintf(line, sizeof line, "( %d, %d )", f.first, f.second);
                        DisplayText(1L, line);
                    }
                    DisplayIV("vCategs", categories);
                    pair.Display();
                }
                std::snprintf(line, sizeof line, "--- Pairwise [ %d, %d] overall test start ---", s, t);
                DisplayText(1L, line);
                outputStats.GetPairwiseOverallTest(s, t, factors, overall);
                overall.Display();
                std::snprintf(line, sizeof line, "--- Pairwise [ %d, %d] overall test end ---", s, t);
                DisplayText(1L, line);
            }
        } else {
            for (int t = 0; t < nTests; ++t) {
                // Reset for each test, so that a matrix from the previous test is not printed
                // again if this one delivers none.
                ReVero_820::AkRectMatrix* contrastL = nullptr;
                std::vector<ReVero_820::AkTestStats> tests;
                outputStats.GetEmmeansTests(s, t, factors, categories, contrastL, tests, overall);
                DisplayText(1L, "%%%L-Matrix (for contrast coefficient table):");
                if (contrastL != nullptr)
                    contrastL->Display();
                for (int i = 0; i < static_cast<int>(tests.size()); ++i) {
                    // In the format string two percent signs print one, so the line starts with
                    // three.
                    std::snprintf(line, sizeof line, "%%%%%%Test %d:%d result:", t, i);
                    DisplayText(1L, line);
                    tests[static_cast<std::size_t>(i)].Display();
                }
                std::snprintf(line, sizeof line, "%%%%%%Test %d result:", t);
                DisplayText(1L, line);
                overall.Display();
            }
        }
        std::snprintf(line, sizeof line, "--- Emmeans results for spec %d end ---", s);
        DisplayText(1L, line);
    }
}

// ---- slots of later stages

const std::vector<std::vector<int>>* GZLAlgorithm::GetPWCombins(int spec) {
    return PairwiseCombinations(fpMarginals, fSettings, *this, fpDesignMatrix.get(), fCancelInfo, spec, fvPWCombins);
}

// On failure the caller's pointer is left unchanged, so callers should set it to null beforehand.
// On success fStatus is reset to OK, which also drops a build warning stored there.
AkStatus GZLAlgorithm::GetOutputStats(GZLOutputStats*& out) {
    if (!IsModelBuilt()) {
        fStatus = GZLStatus::Error(GZLStatus::kModelNotBuilt);
        return fStatus;
    }
    // The factory is handed over as a lambda, so the object's construction is left to Provide,
    // which also receives the stale flag set by DiscardFittedObjects.
    out = GZLOutputStats::Provide(fpOutputStats, fbOutputStatsStale,
                                  [this] { return std::make_unique<GZLOutputStats>(fSettings, *this); });
    fStatus = AkStatus();
    return fStatus;
}

// Scores one record. The scorer is created at the first call and kept until the fitted objects are
// discarded, so later records avoid the setup. A missing model is returned as an error without
// being stored in fStatus.
AkStatus GZLAlgorithm::Score(const AkCommon_820::Record& record, GZLScoreStats& stats, const long* scoreTypes) {
    if (!IsModelBuilt())
        return GZLStatus::Error(GZLStatus::kModelNotBuilt);
    if (!fpScorer) {
        fpScorer = std::make_unique<GZLScoreForGZLM>(*fpDesignMatrix);
        const std::vector<double> estimates = fpOptimizer->GetParameters(true);
        fpScorer->SetEstimatedParameters(estimates);
        // There is no inference after an only-build-model run; the scorer then gets neither a
        // covariance nor degrees of freedom.
        if (fpInference) {
            fpScorer->SetSigmaMatrix(fpInference->GetPEMatrix());
            fpScorer->SetDF(fpInference->GetDF());
        }
        fpScorer->SetParam(fpOptimizer->GetDistParam());
        fpScorer->SetScaleValue(fpOptimizer->GetScale());
        // The inverse Hessian for the weights is on the original scale of the predictors; the
        // scorer's design rows are on the design matrix's scale, so a transformed design takes
        // it to that scale (Sinv H^-1 Sinv', since the original-scale Hessian is
        // Sinv' H Sinv).
        const AkSymMatrix& forWe = fpOptimizer->GetHessianInvMatrixForWe();
        const ReVero_820::AkRectMatrix& sInv = fpDesignMatrix->GetScaleInvMatrix();
        const bool scalar = fSettings.GetDistType() != AkConst::DIST_ORDINAL_MULTINOMIAL &&
                            fSettings.GetDistType() != AkConst::DIST_NOMINAL_MULTINOMIAL;
        // A member rather than a local, because the scorer is given its address and outlives this
        // call.
        fWeHessianOnDesignScale = AkSymMatrix();
        // The size test comes before the product, so matrices that do not fit are not multiplied.
        // If a condition fails, the optimizer's own matrix is used.
        if (scalar && fpDesignMatrix->IsTransformedScale() && sInv.GetNCols() == forWe.GetNRows() &&
            forWe.ComputeRSRTrans(sInv, fWeHessianOnDesignScale))
            fpScorer->SetHessianMatrix(&fWeHessianOnDesignScale);
        else
            fpScorer->SetHessianMatrix(&forWe);
        // The set bits of the reference redundancy set are the non-redundant parameters.
        const ReVero_820::AkBitSet& estimable = fpOptimizer->GetRedundancyInfo(true);
        // The range is cut to the shorter of the two lengths: 5 bits and 4 estimates give last =
        // 3. With no estimates last is -1, and the count is set to 0 without asking for a range.
        const int last = std::min(estimable.Size(), static_cast<int>(estimates.size())) - 1;
        fpScorer->SetNumOfNonRedundants(last >= 0 ? estimable.InRange(0, last) : 0);
        // An unset true index counts category 1 as true.
        fpScorer->SetTrueIndexForFlagTarget(fTrueIndexForFlagTarget < 0 ? 1 : fTrueIndexForFlagTarget);
    }
    // Applied on every call, as the requested types may change between records while the scorer
    // stays the same.
    const AkStatus types = ApplyScoreTypes(*fpScorer, scoreTypes, fStatus);
    if (types.IsError())
        return types;
    return fpScorer->GetValues(record, stats);
}

// Writes the fitted model as PMML. The outcome is stored in fStatus as well as returned.
AkStatus GZLAlgorithm::ExportPMML(const AkXML_820::AkVarList& variables, std::ostream& out, bool withCovariance,
                                  AkCommon_820::AkApplicInfo4XML* application) {
    if (!IsModelBuilt()) {
        fStatus = GZLStatus::Error(GZLStatus::kModelNotBuilt);
        return fStatus;
    }
    // The document takes the parameters, counts and information criteria of the output
    // statistics, made or refreshed here.
    GZLOutputStats* stats = nullptr;
    AkStatus result = GetOutputStats(stats);
    if (result.IsError() || stats == nullptr || stats->GetParameters() == nullptr) {
        fStatus = result.IsError() ? result : GZLStatus::Error(GZLStatus::kInternalError);
        return fStatus;
    }
    // Decides the scale for both the estimates and the covariance below. The two must agree, or
    // the document would pair coefficients with variances of differently scaled predictors.
    const bool transformed = fpDesignMatrix->IsTransformedScale();
    const std::vector<double> estimates =
        transformed ? fpOptimizer->GetParametersOnOrig() : fpOptimizer->GetParameters(false);
    // A nominal target is written with the categories in the fit's order, so that the reference
    // named in the document is the one the fit used (the last dependent category).
    const bool nominal = fSettings.GetDistType() == AkConst::DIST_NOMINAL_MULTINOMIAL;
    // Negative binomial with k = 0 is fitted as the Poisson model: its parameter is 0.
    const double distParameter = fSettings.IsNegBin0() ? 0.0 : fpOptimizer->GetDistParam();
    GZLPMMLExporter exporter(fSettings, variables, application, *stats->GetParameters(), estimates,
                             fpOptimizer->GetRedundancyInfo(true), distParameter,
                             nominal ? &fvDependCategories : nullptr);
    // numOfRecords is the count of records used, numOfRecordsWeighted their frequency-weighted count.
    exporter.SetSampleSize(static_cast<double>(stats->GetNumOfRecords()));
    exporter.SetTotalWeight(stats->GetPopulationSize());
    exporter.SetBICValue(stats->GetBIC());
    exporter.SetAICCValue(stats->GetAICC());
    exporter.SetNumOfPredictors(fNumOfPredictors);
    const int dist = static_cast<int>(fSettings.GetDistType());
    if (dist == AkConst::DIST_ORDINAL_MULTINOMIAL || dist == AkConst::DIST_NOMINAL_MULTINOMIAL ||
        dist == AkConst::DIST_BINOMIAL)
        exporter.SetClassification(fClassification);
    // A continuous target takes the regression gains. Other levels, and a target not found among
    // the variables, take the classification gains.
    const AkXML_820::IAkVariable* target = variables.GetVarAt(fSettings.GetDependent());
    if (target != nullptr && target->GetMeasureLevel() == AkXML_820::IAkVariable::ContinuousLevel)
        exporter.SetGainsRegr(fvGainsRegr);
    else
        exporter.SetGainCls(fvGainsCls);

    // Checked before the export is called, so an inconsistent model does not leave a partly
    // written document in the stream.
    result = exporter.CheckConsistency();
    if (!result.IsError()) {
        // Stays null when the covariance was not asked for or no inference was made; the export is
        // then called without one.
        const ReVero_820::AkSymMatrix* covariance = nullptr;
        if (withCovariance && fpInference)
            covariance = transformed ? fpInference->GetPEMatrixOnOrig() : fpInference->GetPEMatrix();
        result = exporter.ExportPMML(out, covariance);
    }
    fStatus = result;
    return result;
}

// Can be called at any stage: objects that do not exist yet are skipped, and the effect info may
// be empty.
void GZLAlgorithm::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLAlgorithm display start");
    if (fpDesignMatrix)
        fpDesignMatrix->Display();
    if (fpOptimizer)
        fpOptimizer->Display();
    if (fpInference)
        fpInference->Display();
    DisplayEffectInfo(fvEffectInfo, "Effect number", "Combinations:");
    DisplayText(1L, "GZLAlgorithm display end");
}

} // namespace GZLM_NAMESPACE_800
