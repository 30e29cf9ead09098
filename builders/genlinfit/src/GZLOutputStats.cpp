/*
 * Takes a snapshot of a fitted model's results and serves it to output code through getters. A
 * handle is bound to either a GZLM or a GEE algorithm, and the null one of its two algorithm
 * pointers decides the path everywhere below. Construction and Refresh run the matching Fill,
 * which copies some values and keeps pointers into the algorithm's own objects for others, so the
 * algorithm must outlive the handle's use. Most getters read only that snapshot, while the live
 * accessors near the end ask the algorithm at the moment of the call. Provide and MarkStale let a
 * holder build the handle on first use, empty it when the fit changes and refill it on the next
 * request.
 */
#include "genlinfit/GZLOutputStats.h"

#include "genlinfit/GEEAlgorithm.h"
#include "genlinfit/GEEModelEffectTestGSS.h"
#include "genlinfit/GZLAlgorithm.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkModelTestStats;
using ReVero_820::AkSymMatrix;

namespace {

// One block of likelihood-ratio or generalized-score effect tests.
struct TestBlock {
    std::vector<std::vector<double>> stats;
    std::vector<GZLConst_800::StoppingCriteria> stoppingCrits;
    std::vector<AkStatus> statusEff;
    // Tells whether the block as a whole can be used, while statusEff carries the separate
    // statuses delivered beside the statistics.
    AkStatus status;
};

// A generalized-score block from the inference's score-test object; without one the block keeps
// its starting status.
void FillScoreBlock(const GEEModelEffectTestGSS* test, TestBlock& block) {
    // The caller sets the status that stands for an absent test before calling, because nothing is
    // written on this path.
    if (test == nullptr)
        return;
    // The four members are copied together, so the preset status is replaced by the test's own
    // even when the test reports an error.
    block.stats = test->GetScoreStats();
    block.stoppingCrits = test->GetStoppingCrits();
    block.statusEff = test->GetStatusEff();
    block.status = test->GetStatus();
}

} // namespace

// The values of the view. Copies are owned here; the pointers point into the algorithm and its
// fitted objects, which own what they point to.
class GZLOutputStats::GZLOutStatsImpl {
public:
    // Likelihood-ratio blocks begin as errors, so a GEE view, or a GZLM view without those tests,
    // reports kNoValidLRTests rather than an empty result with a default status. The two
    // score-test blocks are left at the default status here, and only the GEE Fill turns them into
    // errors.
    GZLOutStatsImpl() {
        fTypeILR.status = GZLStatus::Error(GZLStatus::kNoValidLRTests);
        fTypeIIILR.status = GZLStatus::Error(GZLStatus::kNoValidLRTests);
    }

    // Both overloads expect a newly constructed object. They return early when a part of the fit
    // is absent and reset almost nothing, so filling the same object twice would leave old values
    // behind and could append a warning a second time.
    void Fill(const GZLSettings& settings, const GZLAlgorithm& algorithm);
    void Fill(const GEEAlgorithm& algorithm);
    // What every algorithm's view takes: the parameters, dependent categories and warning lists
    // of the algorithm, and the estimates, design counts, Hessian, gradient, redundancy and
    // distribution parameter of its optimizer.
    void FillShared(const IGZLAlgorithm& algorithm);
    // Kept apart from the algorithm overload because the optimizer can be null, whereas the
    // algorithm's own lists are taken in either case.
    void FillShared(const GZLOptimizer& optimizer);
    void Display() const;

    std::vector<double> fMeanValues;
    std::vector<double> fParamEstimates;
    std::vector<ReVero_820::AkRegrParameterStats> fParamStats;
    // Null until a Fill has run and again after Clear, unlike the vectors held by value, which are
    // merely empty then.
    const std::vector<ReVero_820::AkRegrParameter>* fParameters = nullptr;
    const std::vector<int>* fpDependCategories = nullptr;
    std::vector<AkStatus> fvBuildModelWarnings;
    std::vector<AkStatus> fvEmmeansWarnings;
    std::vector<AkStatus> fvEffectAnalysisWarnings;
    std::vector<AkStatus> fvStatComputeWarnings;
    // The two counts start at zero, while statistics start at the missing value, so that "not
    // computed" can be told from a computed zero.
    double fPopulationSize = 0.0;
    int fNumOfRecords = 0;
    double fNDegFreedom = AkMV::Missing();
    const AkSymMatrix* fpCovarianceMatrix = nullptr;
    // Set by the GEE Fill only, and null in a GZLM view.
    const AkSymMatrix* fpWorkCorrelation = nullptr;
    const AkSymMatrix* fpHessianMatrix = nullptr;
    std::vector<double> fGradientVector;
    const AkModelTestStats* fpTypeIModelTestStats = nullptr;
    const AkModelTestStats* fpTypeIIIModelTestStats = nullptr;
    const AkModelTestStats* fpCorrectedModelTest = nullptr;
    // The deviance, Pearson, likelihood and information criteria down to fCAIC are written by the
    // GZLM Fill only and stay missing for a GEE fit.
    double fDeviance = AkMV::Missing();
    double fScaleDeviance = AkMV::Missing();
    double fDevianceByDegFreedom = AkMV::Missing();
    double fPearsonChiSquare = AkMV::Missing();
    double fScalePearsonChiSquare = AkMV::Missing();
    double fPearsonChiSquareByDegFreedom = AkMV::Missing();
    double fLogLikehood = AkMV::Missing();
    double fLogLikehoodScaleFixed = AkMV::Missing();
    double fAIC = AkMV::Missing();
    double fAICC = AkMV::Missing();
    double fBIC = AkMV::Missing();
    double fCAIC = AkMV::Missing();
    // These three come from the GEE goodness of fit and stay missing in a GZLM view.
    double fQBetaI = AkMV::Missing();
    double fQIC = AkMV::Missing();
    double fQICu = AkMV::Missing();
    ReVero_820::AkBitSet fRedundancy;
    const ReVero_820::AkFactorCounts* fFactorCounts = nullptr;
    const GZLEventsCount* fEventsCount = nullptr;
    const GZLDataStats* fDataStats = nullptr;
    // The Lagrange and omnibus values are read in the GZLM Fill only, the first from the optimizer
    // and the second from the model fitting test.
    double fLagrangeSigLessZero = AkMV::Missing();
    double fLagrangeSigGreaterZero = AkMV::Missing();
    double fLagrangeSigNonDir = AkMV::Missing();
    double fLagrangeMultDist = AkMV::Missing();
    double fLagrangeMultSig = AkMV::Missing();
    double fLagrangeMultDF = AkMV::Missing();
    double fOmnibusDist = AkMV::Missing();
    double fOmnibusDF = AkMV::Missing();
    double fOmnibusSig = AkMV::Missing();
    bool fbOmnibusFailedInitModel = false;
    double fNegBinK = AkMV::Missing();
    TestBlock fTypeILR;
    TestBlock fTypeIIILR;
    std::vector<StatusPair> fvPLCIStatusForParam;
    // Starts as an error so that a GZLM fit without an inference reports that no
    // profile-likelihood limits exist. The GEE Fill replaces it with a default status.
    AkStatus fPLCIStatus = GZLStatus::Error(GZLStatus::kNoValidPLCIStats);
    std::vector<StoppingPair> fvPLCIStoppingCrits;
    TestBlock fGSSTypeI;
    TestBlock fGSSTypeIII;
    std::vector<std::vector<int>> fWSInfo;
    bool fbPerfectFit = false;
};

// Runs ahead of the null checks on the optimizer, so parameters and warnings are available even
// when no model was fitted. The three warning lists are dereferenced, so the algorithm has to
// return non-null pointers for them.
void GZLOutputStats::GZLOutStatsImpl::FillShared(const IGZLAlgorithm& algorithm) {
    fParameters = algorithm.GetParameters();
    fpDependCategories = algorithm.GetDependCategories();
    // The warning lists are copies: a warning that the algorithm adds later shows up only after
    // Refresh.
    fvBuildModelWarnings = *algorithm.GetBuildModelWarnings();
    fvEmmeansWarnings = *algorithm.GetEmmeansWarnings();
    fvEffectAnalysisWarnings = *algorithm.GetEffectAnalysisWarnings();
}

void GZLOutputStats::GZLOutStatsImpl::FillShared(const GZLOptimizer& optimizer) {
    const GZLDesignMatrix& dm = optimizer.GetDesignMatrix();
    fParamEstimates = optimizer.GetParameters(false);
    // The population size is the design's number of cases, held as a double, and is a separate
    // figure from the integer record count on the next line.
    fPopulationSize = dm.GetNumOfCases();
    fNumOfRecords = dm.GetNumOfRecords();
    fpHessianMatrix = optimizer.GetHessianMatrixPtr();
    fGradientVector = optimizer.GetGradientVector();
    fRedundancy = optimizer.GetRedundancyInfo(true);
    // These addresses refer to objects inside the design matrix, so they hold only as long as the
    // optimizer keeps that matrix.
    fFactorCounts = &dm.GetFactorCounts();
    fEventsCount = &dm.GetEventsCount();
    fDataStats = &dm.GetDataStats();
    fNegBinK = optimizer.GetDistParam();
}

// Gathers the values in the order in which parts of a fit can be absent: algorithm, optimizer,
// then inference. Each early return keeps what was gathered so far, so a fit without an inference
// still shows its estimates, likelihoods and likelihood-ratio tests, but has no parameter
// statistics, covariance matrix or fit criteria.
void GZLOutputStats::GZLOutStatsImpl::Fill(const GZLSettings& settings, const GZLAlgorithm& algorithm) {
    const GZLOptimizerForGZLM* optimizer = algorithm.GetModel();
    const GZLInference* inference = algorithm.GetInference();
    FillShared(algorithm);
    if (optimizer == nullptr)
        return;
    FillShared(*optimizer);
    fMeanValues = optimizer->GetMeanValues();
    fLagrangeSigLessZero = optimizer->GetLagrangeSigLessZero();
    fLagrangeSigGreaterZero = optimizer->GetLagrangeSigGreaterZero();
    fLagrangeSigNonDir = optimizer->GetLagrangeSigNonDir();
    fLagrangeMultDist = optimizer->GetLMValue();
    fLagrangeMultSig = optimizer->GetLMPValue();
    fLagrangeMultDF = optimizer->GetLMDF();
    fbPerfectFit = optimizer->IsPerfectFit();
    // Without an omnibus test the three numbers stay missing and the failure flag stays false, so
    // a false flag alone does not show that a test was run.
    if (const GZLModelFittingTest* omnibus = algorithm.GetModelFittingTest()) {
        fOmnibusDist = omnibus->GetOmnibusValue();
        fOmnibusDF = omnibus->GetDegreesOfFreedom();
        fOmnibusSig = omnibus->GetPValue();
        fbOmnibusFailedInitModel = omnibus->GetFailedInitModel();
    }

    // The full or kernel log-likelihood; with a scale from the deviance or the Pearson
    // chi-square the scale-fixed value is the one at that fixed scale.
    const GZLConst_800::LLType llType = settings.GetLLType();
    const GZLConst_800::ScaleMethod scaleType = settings.GetScaleType();
    // Only these two scale methods give the scale-fixed value a source of its own. With LL_KERNEL
    // and SCALE_PEARSON, for example, the two values come from GetKernelLikelihoodValue and
    // GetKernelLikelihoodScaleFixed; with LL_KERNEL and any other scale method, both hold the
    // result of GetKernelLikelihoodValue.
    const bool fixedScale = scaleType == GZLConst_800::SCALE_DEVIANCE || scaleType == GZLConst_800::SCALE_PEARSON;
    // There is no final else: for a type other than full or kernel both log-likelihoods stay
    // missing.
    if (llType == GZLConst_800::LL_FULL) {
        fLogLikehood = optimizer->GetFullLikelihoodValue();
        fLogLikehoodScaleFixed = fixedScale ? optimizer->GetFullLikelihoodScaleFixed() : fLogLikehood;
    } else if (llType == GZLConst_800::LL_KERNEL) {
        fLogLikehood = optimizer->GetKernelLikelihoodValue();
        fLogLikehoodScaleFixed = fixedScale ? optimizer->GetKernelLikelihoodScaleFixed() : fLogLikehood;
    }

    // The likelihood-ratio tests belong to the algorithm and not to the inference, so they are
    // read before the inference check below. An absent test object leaves the error set by the
    // constructor in place.
    if (const GZLTypeILRStats* typeI = algorithm.GetTypeILRStats()) {
        fTypeILR.stats = typeI->GetTypeILRStats();
        fTypeILR.stoppingCrits = typeI->GetStoppingCrits();
        fTypeILR.statusEff = typeI->GetStatusEff();
        fTypeILR.status = typeI->GetStatus();
    }
    if (const GZLTypeIIILRStats* typeIII = algorithm.GetTypeIIILRStats()) {
        fTypeIIILR.stats = typeIII->GetTypeIIILRStats();
        fTypeIIILR.stoppingCrits = typeIII->GetStoppingCrits();
        fTypeIIILR.statusEff = typeIII->GetStatusEff();
        fTypeIIILR.status = typeIII->GetStatus();
    }

    if (inference == nullptr)
        return;
    fParamStats = inference->GetParamStats();
    // The parameter covariance has to match the scale on which results are reported, so a design
    // with a transformed scale takes the matrix for the original scale instead of the one used in
    // fitting.
    fpCovarianceMatrix = optimizer->GetDesignMatrix().IsTransformedScale() ? inference->GetPEMatrixOnOrig()
                                                                           : inference->GetPEMatrix();
    fpTypeIModelTestStats = inference->GetTypeITestStats();
    fpTypeIIIModelTestStats = inference->GetTypeIIITestStats();
    fpCorrectedModelTest = inference->GetCorrectedModelTest();
    fvPLCIStatusForParam = inference->GetProfileLikelihoodCIStatus();
    // Replaces the starting kNoValidPLCIStats with the inference's own verdict, whatever that is.
    fPLCIStatus = inference->GetPLCIStatus();
    fvPLCIStoppingCrits = inference->GetPLCIStoppingCrits();

    const GZLGoodnessOfFit& fit = inference->GetGoodnessOfFit();
    fNDegFreedom = fit.GetDF();
    fDeviance = fit.GetDevianceValue();
    fScaleDeviance = fit.GetScaledDevianceValue();
    fDevianceByDegFreedom = fit.GetDevianceDividedByDF();
    fPearsonChiSquare = fit.GetPearsonValue();
    fScalePearsonChiSquare = fit.GetScaledPearsonValue();
    fPearsonChiSquareByDegFreedom = fit.GetPearsonDividedByDF();
    fAIC = fit.GetAICValue();
    fAICC = fit.GetAICCValue();
    fBIC = fit.GetBICValue();
    fCAIC = fit.GetCAICValue();
    // Warns only when the denominator explains the missing AICC; if the log-likelihood is missing
    // too, the cause lies elsewhere and no warning is added. In the usual formula the denominator
    // is n - k - 1, so 5 cases with 4 parameters give 0 and the warning, while 10 cases give 5 and
    // none. Writing the test as "not greater than zero" also catches a NaN denominator.
    if (AkMV::IsMissing(fAICC) && !AkMV::IsMissing(fit.GetLogLikelihood()) && !(fit.GetDenominator4AICC() > 0.0))
        fvStatComputeWarnings.push_back(GZLStatus::Warning(GZLStatus::kAICCUndefined));
}

// Follows the same stages as the GZLM overload but needs no settings, since it chooses no
// likelihood type or scale. The likelihood-ratio blocks are not touched and keep their starting
// error.
void GZLOutputStats::GZLOutStatsImpl::Fill(const GEEAlgorithm& algorithm) {
    const GEEOptimizer* optimizer = algorithm.GetModel();
    const GEEInference* inference = algorithm.GetInference();
    FillShared(algorithm);
    // Read from the algorithm itself, so it is present without an optimizer. The pointer is
    // dereferenced and must not be null.
    fWSInfo = *algorithm.GetWSInfo();
    // No profile-likelihood limits are asked of a GEE fit.
    fPLCIStatus = AkStatus();
    // Absent until the inference's score tests fill them.
    fGSSTypeI.status = GZLStatus::Error(GZLStatus::kNoValidLRTests);
    // Both score-test errors are set before the early returns, so a GEE fit that has no optimizer
    // or no inference reports them as well.
    fGSSTypeIII.status = GZLStatus::Error(GZLStatus::kNoValidLRTests);
    if (optimizer == nullptr)
        return;
    FillShared(*optimizer);
    // Points at the matrix inside the optimizer, so it is non-null in every GEE view that has an
    // optimizer, with or without an inference.
    fpWorkCorrelation = &optimizer->GetWorkCorrelation();
    if (inference == nullptr)
        return;
    fParamStats = inference->GetParamStats();
    fpCovarianceMatrix = inference->GetPEMatrix();
    fpTypeIModelTestStats = inference->GetTypeITestStats();
    fpTypeIIIModelTestStats = inference->GetTypeIIITestStats();
    const GEEGoodnessOfFit& fit = inference->GetGoodnessOfFit();
    fQBetaI = fit.GetQBetaIValue();
    fQICu = fit.GetQICUValue();
    // QIC is taken only when the algorithm says the goodness of fit was computed, and otherwise
    // stays missing. The two values above are copied without that condition.
    if (algorithm.IsGoodnessOfFitComputed())
        fQIC = fit.GetQICValue();
    // Passes each test on as it is, null included; a null test leaves the error preset above.
    FillScoreBlock(inference->GetTypeIModelEffTestGSS(), fGSSTypeI);
    FillScoreBlock(inference->GetTypeIIIModelEffTestGSS(), fGSSTypeIII);
}

// Writes the snapshot to the display log, mostly under the field names. It covers a chosen part of
// the fields: the effect test blocks, the working correlation and the warnings, for example, are
// not printed, and a new field appears only once it gets its own line here.
void GZLOutputStats::GZLOutStatsImpl::Display() const {
    using namespace AkDisplay_820;
    DisplayDV("fMeanValues", fMeanValues, false);
    DisplayDV("fParamEstimates", fParamEstimates, false);
    DisplayText(1L, "fParameters and fParamStats: total model parameters");
    // This count comes from the algorithm's parameters, while the rows below come from the
    // inference. A fit without an inference therefore prints its parameter count followed by no
    // rows.
    DisplayI("", fParameters != nullptr ? static_cast<int>(fParameters->size()) : 0);
    for (const ReVero_820::AkRegrParameterStats& s : fParamStats) {
        DisplayD("Parameter estimate", s.estimate);
        DisplayB("Redundant", s.redundant);
        DisplayD("SE", s.stdError);
        DisplayD("Conf. Lower", s.confLower);
        DisplayD("Conf. Upper", s.confUpper);
        DisplayD("Chi-Square", s.waldChiSquare);
        DisplayD("Sig", s.sig);
    }
    DisplayD("fPopulationSize", fPopulationSize);
    DisplayI("fNumOfRecords", fNumOfRecords);
    DisplayD("fNDegFreedom", fNDegFreedom);
    // Headings for pointer fields are printed even when the pointer is null, so a heading with
    // nothing beneath it means the object was absent.
    DisplayText(1L, "Covariance matrix:");
    if (fpCovarianceMatrix != nullptr)
        fpCovarianceMatrix->Display();
    DisplayD("fDeviance", fDeviance);
    DisplayD("fScaleDeviance", fScaleDeviance);
    DisplayD("fDevianceByDegFreedom", fDevianceByDegFreedom);
    DisplayD("fPearsonChiSquare", fPearsonChiSquare);
    DisplayD("fScalePearsonChiSquare", fScalePearsonChiSquare);
    DisplayD("fPearsonChiSquareByDegFreedom", fPearsonChiSquareByDegFreedom);
    DisplayD("fLogLikehood", fLogLikehood);
    DisplayD("fLogLikehoodScaleFixed", fLogLikehoodScaleFixed);
    DisplayD("fAIC", fAIC);
    DisplayD("fAICC", fAICC);
    DisplayD("fBIC", fBIC);
    DisplayD("fCAIC", fCAIC);
    DisplayText(1L, "fpHessianMatrix");
    if (fpHessianMatrix != nullptr)
        fpHessianMatrix->Display();
    DisplayDV("fGradientVector", fGradientVector, false);
    DisplayText(1L, "fpTypeIModelTestStats");
    if (fpTypeIModelTestStats != nullptr)
        fpTypeIModelTestStats->Display();
    DisplayText(1L, "fpTypeIIIModelTestStats");
    if (fpTypeIIIModelTestStats != nullptr)
        fpTypeIIIModelTestStats->Display();
    DisplayText(1L, "fpCorrectedModelTest");
    if (fpCorrectedModelTest != nullptr)
        fpCorrectedModelTest->Display();
    DisplayBV("fRedundancy", fRedundancy.AsVector());
    DisplayText(1L, "fFactorCounts");
    if (fFactorCounts != nullptr)
        fFactorCounts->Display();
    DisplayText(1L, "fEventsCount");
    if (fEventsCount != nullptr)
        fEventsCount->Display();
    DisplayText(1L, "fDataStats");
    if (fDataStats != nullptr)
        fDataStats->Display();
    DisplayD("fLagrangeSigLessZero", fLagrangeSigLessZero);
    DisplayD("fLagrangeSigGreaterZero", fLagrangeSigGreaterZero);
    DisplayD("fLagrangeSigNonDir", fLagrangeSigNonDir);
    DisplayD("fLagrangeMultDist", fLagrangeMultDist);
    DisplayD("fLagrangeMultSig", fLagrangeMultSig);
    DisplayD("fLagrangeMultDF", fLagrangeMultDF);
    DisplayD("fOmnibusDist", fOmnibusDist);
    DisplayD("fOmnibusDF", fOmnibusDF);
    DisplayD("fOmnibusSig", fOmnibusSig);
    DisplayB("fbOmnibusFailedInitModel", fbOmnibusFailedInitModel);
}

// ---- the handle

GZLOutputStats::GZLOutputStats(const GZLSettings& settings, GZLAlgorithm& algorithm)
    : fSettings(settings),
      fpAlgorithm(&algorithm),
      fpGEEAlgorithm(nullptr),
      fpImpl(std::make_unique<GZLOutStatsImpl>()) {
    // The members are set before this body runs, and the null fpGEEAlgorithm marks the handle as a
    // GZLM view from here on.
    fpImpl->Fill(fSettings, *fpAlgorithm);
}

// Marks the handle as a GEE view by leaving fpAlgorithm null; any method that uses fpAlgorithm
// must therefore test fpGEEAlgorithm first.
GZLOutputStats::GZLOutputStats(const GZLSettings& settings, GEEAlgorithm& algorithm)
    : fSettings(settings),
      fpAlgorithm(nullptr),
      fpGEEAlgorithm(&algorithm),
      fpImpl(std::make_unique<GZLOutStatsImpl>()) {
    fpImpl->Fill(*fpGEEAlgorithm);
}

// Defaulted here because GZLOutStatsImpl is a complete type only in this source, and deleting it
// needs the complete type.
GZLOutputStats::~GZLOutputStats() = default;

// Fills a new object aside and swaps it in last, so an exception during the fill leaves the
// previous snapshot intact. Starting from a new object also brings every field that Fill skips
// back to its default. Pointers that getters returned into the old snapshot are invalid
// afterwards.
void GZLOutputStats::Refresh() {
    auto fresh = std::make_unique<GZLOutStatsImpl>();
    if (fpGEEAlgorithm != nullptr)
        fresh->Fill(*fpGEEAlgorithm);
    else
        fresh->Fill(fSettings, *fpAlgorithm);
    fpImpl = std::move(fresh);
}

// Returns the snapshot to its unfilled state and thereby drops all pointers into the algorithm's
// objects. The binding to the algorithm stays, so Refresh can fill it again and the live accessors
// still ask the algorithm. Pointers obtained earlier from the by-value getters become invalid.
void GZLOutputStats::Clear() { fpImpl = std::make_unique<GZLOutStatsImpl>(); }

// Builds the handle on the first request, refills it if it was marked stale and otherwise returns
// it as it is. For example, a first call runs make, a second returns the same object, and after
// MarkStale a third runs Refresh on that object, so a caller's pointer to the handle itself stays
// valid. If make yields null, null is returned and the next call tries again.
GZLOutputStats* GZLOutputStats::Provide(std::unique_ptr<GZLOutputStats>& held, bool& stale,
                                        const std::function<std::unique_ptr<GZLOutputStats>()>& make) {
    if (!held)
        held = make();
    else if (stale)
        held->Refresh();
    // Cleared only after the work has succeeded: if make or Refresh throws, the flag keeps its
    // value and the next call tries again.
    stale = false;
    return held.get();
}

// Empties the handle at once instead of waiting for the next Provide, so that no getter can hand
// out a pointer into a fit that is being replaced. With no handle held there is nothing to mark,
// since Provide will build one from the current fit.
void GZLOutputStats::MarkStale(std::unique_ptr<GZLOutputStats>& held, bool& stale) {
    if (!held)
        return;
    held->Clear();
    stale = true;
}

// Getters that return the address of a snapshot member never return null; an absent result is an
// empty container. Their pointers last until the next Refresh or Clear.
const std::vector<double>* GZLOutputStats::GetMeanValues() const { return &fpImpl->fMeanValues; }
const std::vector<double>* GZLOutputStats::GetParamEstimates() const { return &fpImpl->fParamEstimates; }
const std::vector<ReVero_820::AkRegrParameterStats>* GZLOutputStats::GetParamStats() const {
    return &fpImpl->fParamStats;
}
// This getter and the next pass on the algorithm's own pointer, so a caller has to allow for null,
// which is also the state after Clear.
const std::vector<ReVero_820::AkRegrParameter>* GZLOutputStats::GetParameters() const { return fpImpl->fParameters; }
const std::vector<int>* GZLOutputStats::GetDependCategories() const { return fpImpl->fpDependCategories; }

double GZLOutputStats::GetPopulationSize() const { return fpImpl->fPopulationSize; }
int GZLOutputStats::GetNumOfRecords() const { return fpImpl->fNumOfRecords; }
double GZLOutputStats::GetNDegFreedom() const { return fpImpl->fNDegFreedom; }

// Null when the fit had no inference; the caller must not delete the matrix, which the fitted
// objects own.
const AkSymMatrix* GZLOutputStats::GetCovarianceMatrix() const { return fpImpl->fpCovarianceMatrix; }
const AkSymMatrix* GZLOutputStats::GetWorkCorrelationMatrix() const { return fpImpl->fpWorkCorrelation; }
const AkSymMatrix* GZLOutputStats::GetHessianMatrixPtr() const { return fpImpl->fpHessianMatrix; }
const std::vector<double>* GZLOutputStats::GetFullGradientVector() const { return &fpImpl->fGradientVector; }

// The three test tables are null without an inference, and the corrected model test is null in
// every GEE view.
const AkModelTestStats* GZLOutputStats::GetTypeITestStats() const { return fpImpl->fpTypeIModelTestStats; }
const AkModelTestStats* GZLOutputStats::GetTypeIIITestStats() const { return fpImpl->fpTypeIIIModelTestStats; }
const AkModelTestStats* GZLOutputStats::GetCorrectedModelTest() const { return fpImpl->fpCorrectedModelTest; }

double GZLOutputStats::GetDevianceValue() const { return fpImpl->fDeviance; }
double GZLOutputStats::GetScaledDevianceValue() const { return fpImpl->fScaleDeviance; }
double GZLOutputStats::GetDevianceValueByDegFreedom() const { return fpImpl->fDevianceByDegFreedom; }
double GZLOutputStats::GetPearsonChiSquareValue() const { return fpImpl->fPearsonChiSquare; }
double GZLOutputStats::GetScaledPearsonChiSquareValue() const { return fpImpl->fScalePearsonChiSquare; }
double GZLOutputStats::GetPearsonChiSquareValueByDegFreedom() const {
    return fpImpl->fPearsonChiSquareByDegFreedom;
}
double GZLOutputStats::GetLogLikehood() const { return fpImpl->fLogLikehood; }
// Equals GetLogLikehood unless the scale was set from the deviance or the Pearson chi-square.
double GZLOutputStats::GetLogLikehoodScaleFixed() const { return fpImpl->fLogLikehoodScaleFixed; }
double GZLOutputStats::GetAIC() const { return fpImpl->fAIC; }
double GZLOutputStats::GetAICC() const { return fpImpl->fAICC; }
double GZLOutputStats::GetBIC() const { return fpImpl->fBIC; }
double GZLOutputStats::GetCAIC() const { return fpImpl->fCAIC; }
double GZLOutputStats::GetQBetaIValue() const { return fpImpl->fQBetaI; }
double GZLOutputStats::GetQICValue() const { return fpImpl->fQIC; }
double GZLOutputStats::GetQICUValue() const { return fpImpl->fQICu; }

// The address of a copy, hence never null, whereas the three count getters below return pointers
// into the design matrix that are null without an optimizer.
const ReVero_820::AkBitSet* GZLOutputStats::GetRedundancyIndicators() const { return &fpImpl->fRedundancy; }
const ReVero_820::AkFactorCounts* GZLOutputStats::GetFactorCounts() const { return fpImpl->fFactorCounts; }
const GZLEventsCount* GZLOutputStats::GetEventsCount() const { return fpImpl->fEventsCount; }
const GZLDataStats* GZLOutputStats::GetDataStats() const { return fpImpl->fDataStats; }

double GZLOutputStats::GetLagrangeSigLessZero() const { return fpImpl->fLagrangeSigLessZero; }
double GZLOutputStats::GetLagrangeSigGreaterZero() const { return fpImpl->fLagrangeSigGreaterZero; }
double GZLOutputStats::GetLagrangeSigNonDir() const { return fpImpl->fLagrangeSigNonDir; }
double GZLOutputStats::GetLagrangeMultDist() const { return fpImpl->fLagrangeMultDist; }
double GZLOutputStats::GetLagrangeMultSig() const { return fpImpl->fLagrangeMultSig; }
double GZLOutputStats::GetLagrangeMultDF() const { return fpImpl->fLagrangeMultDF; }
double GZLOutputStats::GetOmnibusDist() const { return fpImpl->fOmnibusDist; }
double GZLOutputStats::GetOmnibusDF() const { return fpImpl->fOmnibusDF; }
double GZLOutputStats::GetOmnibusSig() const { return fpImpl->fOmnibusSig; }
bool GZLOutputStats::GetOmnibusFailedInitModel() const { return fpImpl->fbOmnibusFailedInitModel; }

// Filled from the optimizer's distribution parameter for both kinds of fit, and missing only when
// there is no optimizer or that parameter is itself missing.
double GZLOutputStats::GetNegBinK() const { return fpImpl->fNegBinK; }
const std::vector<std::vector<int>>* GZLOutputStats::GetWSInfo() const { return &fpImpl->fWSInfo; }
bool GZLOutputStats::IsPerfectFit() const { return fpImpl->fbPerfectFit; }

const std::vector<AkStatus>* GZLOutputStats::GetBuildModelWarnings() const { return &fpImpl->fvBuildModelWarnings; }
const std::vector<AkStatus>* GZLOutputStats::GetEffectAnalysisWarnings() const {
    return &fpImpl->fvEffectAnalysisWarnings;
}
const std::vector<AkStatus>* GZLOutputStats::GetEmmeansWarnings() const { return &fpImpl->fvEmmeansWarnings; }
// Filled only by the GZLM path, and holds at most the one AICC warning because each fill starts
// from a new snapshot.
const std::vector<AkStatus>* GZLOutputStats::GetStatComputeWarnings() const {
    return &fpImpl->fvStatComputeWarnings;
}

const std::vector<GZLOutputStats::StatusPair>* GZLOutputStats::GetPLCIStatusForParam() const {
    return &fpImpl->fvPLCIStatusForParam;
}
AkStatus GZLOutputStats::GetPLCIStatus() const { return fpImpl->fPLCIStatus; }
const std::vector<GZLOutputStats::StoppingPair>* GZLOutputStats::GetPLCIStoppingCrits() const {
    return &fpImpl->fvPLCIStoppingCrits;
}

const std::vector<std::vector<double>>* GZLOutputStats::GetTypeILRStats() const { return &fpImpl->fTypeILR.stats; }
// Worth reading before the statistics: an empty table with kNoValidLRTests means that no test
// object existed, which is always so for a GEE view.
AkStatus GZLOutputStats::GetTypeILRStatus() const { return fpImpl->fTypeILR.status; }
const std::vector<GZLConst_800::StoppingCriteria>* GZLOutputStats::GetTypeILRStoppingCrits() const {
    return &fpImpl->fTypeILR.stoppingCrits;
}
const std::vector<AkStatus>* GZLOutputStats::GetTypeILRStatusEff() const { return &fpImpl->fTypeILR.statusEff; }
const std::vector<std::vector<double>>* GZLOutputStats::GetTypeIIILRStats() const {
    return &fpImpl->fTypeIIILR.stats;
}
AkStatus GZLOutputStats::GetTypeIIILRStatus() const { return fpImpl->fTypeIIILR.status; }
const std::vector<GZLConst_800::StoppingCriteria>* GZLOutputStats::GetTypeIIILRStoppingCrits() const {
    return &fpImpl->fTypeIIILR.stoppingCrits;
}
const std::vector<AkStatus>* GZLOutputStats::GetTypeIIILRStatusEff() const {
    return &fpImpl->fTypeIIILR.statusEff;
}
const std::vector<std::vector<double>>* GZLOutputStats::GetGSSTypeILRStats() const {
    return &fpImpl->fGSSTypeI.stats;
}
// A GZLM view answers a default status here, not an error, so this status alone does not show that
// score tests exist. In a GEE view an absent test gives kNoValidLRTests, the same code as for the
// likelihood-ratio tests.
AkStatus GZLOutputStats::GetGSSTypeILRStatus() const { return fpImpl->fGSSTypeI.status; }
const std::vector<GZLConst_800::StoppingCriteria>* GZLOutputStats::GetGSSTypeILRStoppingCrits() const {
    return &fpImpl->fGSSTypeI.stoppingCrits;
}
const std::vector<AkStatus>* GZLOutputStats::GetGSSTypeILRStatusEff() const {
    return &fpImpl->fGSSTypeI.statusEff;
}
const std::vector<std::vector<double>>* GZLOutputStats::GetGSSTypeIIILRStats() const {
    return &fpImpl->fGSSTypeIII.stats;
}
AkStatus GZLOutputStats::GetGSSTypeIIILRStatus() const { return fpImpl->fGSSTypeIII.status; }
const std::vector<GZLConst_800::StoppingCriteria>* GZLOutputStats::GetGSSTypeIIILRStoppingCrits() const {
    return &fpImpl->fGSSTypeIII.stoppingCrits;
}
const std::vector<AkStatus>* GZLOutputStats::GetGSSTypeIIILRStatusEff() const {
    return &fpImpl->fGSSTypeIII.statusEff;
}

// ---- live accessors

const GZLOptimizer* GZLOutputStats::Optimizer() const {
    // The cast gives both branches one common type, as the two GetModel calls return different
    // optimizer classes. The result can be null, and it reflects the algorithm now, which may be
    // newer than the snapshot.
    return fpGEEAlgorithm != nullptr ? static_cast<const GZLOptimizer*>(fpGEEAlgorithm->GetModel())
                                     : fpAlgorithm->GetModel();
}

GZLMarginals* GZLOutputStats::Marginals() const {
    return fpGEEAlgorithm != nullptr ? fpGEEAlgorithm->GetMarginals() : fpAlgorithm->GetMarginals();
}

// A GZLM fit has no subjects; the GEE design counts answer null or 0 for it, and for a GEE
// algorithm without an optimizer.
namespace {

// `get` of the GEE design matrix of the algorithm's optimizer; `none` without one.
template <class Result, class Get>
Result FromSubjectDesign(const GEEAlgorithm* algorithm, Result none, Get get) {
    // A null algorithm stands for a GZLM view, so both reasons for having no subject design end in
    // the same null optimizer.
    const GEEOptimizer* optimizer = algorithm != nullptr ? algorithm->GetModel() : nullptr;
    return optimizer != nullptr ? get(optimizer->GetGEEDesignMatrix()) : none;
}

} // namespace

// The result type is spelled out for the pointer getters because a bare nullptr would be deduced
// as std::nullptr_t. The integer getters below let it be deduced from their 0.
const ReVero_820::AkFactorCounts* GZLOutputStats::GetSubjectCounts() const {
    return FromSubjectDesign<const ReVero_820::AkFactorCounts*>(
        fpGEEAlgorithm, nullptr, [](GEEDesignMatrix& dm) { return &dm.GetSubjectCounts(); });
}
const ReVero_820::AkFactorCounts* GZLOutputStats::GetWSCounts() const {
    return FromSubjectDesign<const ReVero_820::AkFactorCounts*>(fpGEEAlgorithm, nullptr,
                                                                [](GEEDesignMatrix& dm) { return &dm.GetWSCounts(); });
}
int GZLOutputStats::GetNumberOfSubjects() const {
    return FromSubjectDesign(fpGEEAlgorithm, 0, [](GEEDesignMatrix& dm) { return dm.GetNumberOfSubjects(); });
}
int GZLOutputStats::GetMinMeasurePerSubject() const {
    return FromSubjectDesign(fpGEEAlgorithm, 0, [](GEEDesignMatrix& dm) { return dm.GetMinMeasurePerSubject(); });
}
int GZLOutputStats::GetMaxMeasurePerSubject() const {
    return FromSubjectDesign(fpGEEAlgorithm, 0, [](GEEDesignMatrix& dm) { return dm.GetMaxMeasurePerSubject(); });
}
int GZLOutputStats::GetMaxGroupSize() const {
    return FromSubjectDesign(fpGEEAlgorithm, 0, [](GEEDesignMatrix& dm) { return dm.GetMaxGroupSize(); });
}
// Does not go through FromSubjectDesign because the indicator belongs to the optimizer and not to
// its design matrix.
bool GZLOutputStats::GetRTransformedIndicator() const {
    const GEEOptimizer* optimizer = fpGEEAlgorithm != nullptr ? fpGEEAlgorithm->GetModel() : nullptr;
    return optimizer != nullptr && optimizer->GetRTransformedIndicator();
}

// Gives STOP_NONE when there is no optimizer, so that value does not prove that an estimation ran.
int GZLOutputStats::GetEstimStopCriterion() const {
    const GZLOptimizer* optimizer = Optimizer();
    return optimizer != nullptr ? optimizer->GetStoppingCrit() : GZLConst_800::STOP_NONE;
}

// False also when there is no optimizer, so it means "not known to be singular" and not "a regular
// Hessian exists".
bool GZLOutputStats::IsSingularHessian() const {
    const GZLOptimizer* optimizer = Optimizer();
    return optimizer != nullptr && optimizer->IsSingularHessian();
}

// The two inferences are handled in separate branches because they have different types. Without
// an inference the call returns kGEFMatrixEmpty and writes neither output, so the caller should
// read matrix and columns only after checking the status.
AkStatus GZLOutputStats::GetGeneralEstimableFunction(ReVero_820::AkRectMatrix*& matrix,
                                                     std::vector<int>& columns) const {
    if (fpGEEAlgorithm != nullptr) {
        GEEInference* inference = fpGEEAlgorithm->GetInference();
        if (inference == nullptr)
            return GZLStatus::Error(GZLStatus::kGEFMatrixEmpty);
        return inference->GetGeneralEstimableFunction(matrix, columns);
    }
    GZLInference* inference = fpAlgorithm->GetInference();
    if (inference == nullptr)
        return GZLStatus::Error(GZLStatus::kGEFMatrixEmpty);
    return inference->GetGeneralEstimableFunction(matrix, columns);
}

// The marginal means forward to the algorithm's marginal-means object; without one each request
// answers its starting value and leaves its outputs untouched.
AkStatus GZLOutputStats::GetEmmeansStats(int spec, const ReVero_820::AkEmmeansSpec*& emmeansSpec,
                                         const ReVero_820::AkRectMatrix*& lMatrix,
                                         std::vector<ReVero_820::AkEmmeansStats>& stats) const {
    // The only marginal-means request that reports a missing object as an error; the other
    // status-returning ones below answer a default status.
    GZLMarginals* marginals = Marginals();
    if (marginals == nullptr)
        return GZLStatus::Error(GZLStatus::kLMatrixEmpty);
    return marginals->GetEmmeansStats(spec, emmeansSpec, lMatrix, stats);
}

// The zero count for a missing object lets a caller's loop over the tests simply not run.
int GZLOutputStats::GetNEmmeansTests(int spec, AkStatus& status) const {
    GZLMarginals* marginals = Marginals();
    return marginals == nullptr ? 0 : marginals->GetNEmmeansTests(spec, status);
}

AkStatus GZLOutputStats::GetEmmeansTests(int spec, int test, std::vector<std::pair<int, int>>& factors,
                                         std::vector<int>& categories, ReVero_820::AkRectMatrix*& lMatrix,
                                         std::vector<ReVero_820::AkTestStats>& tests,
                                         ReVero_820::AkTestStats& overall) const {
    GZLMarginals* marginals = Marginals();
    // Because this is a default status and not an error, the status cannot tell a caller whether
    // the outputs were filled; the count from GetNEmmeansTests can.
    if (marginals == nullptr)
        return AkStatus();
    return marginals->GetEmmeansTests(spec, test, factors, categories, lMatrix, tests, overall);
}

AkStatus GZLOutputStats::GetPairwiseEmmeansTests(int spec, int test, int pair,
                                                 std::vector<std::pair<int, int>>& factors,
                                                 std::vector<int>& categories,
                                                 ReVero_820::AkEmmeansStats& stats) const {
    GZLMarginals* marginals = Marginals();
    if (marginals == nullptr)
        return AkStatus();
    return marginals->GetPairwiseEmmeansTests(spec, test, pair, factors, categories, stats);
}

AkStatus GZLOutputStats::GetPairwiseOverallTest(int spec, int test, std::vector<std::pair<int, int>>& factors,
                                                ReVero_820::AkTestStats& overall) const {
    GZLMarginals* marginals = Marginals();
    if (marginals == nullptr)
        return AkStatus();
    return marginals->GetPairwiseOverallTest(spec, test, factors, overall);
}

// Zero without a marginal-means object, which keeps a loop over pairs from calling
// GetPairwiseEmmeansTests at all.
int GZLOutputStats::GetNPairwiseEmmeansTests(int spec, int test) const {
    GZLMarginals* marginals = Marginals();
    return marginals == nullptr ? 0 : marginals->GetNPairwiseEmmeansTests(spec, test);
}

// Prints the snapshot and not the live state, so after Clear it shows defaults even though the
// algorithm still holds results.
void GZLOutputStats::Display() const {
    AkDisplay_820::DisplayText(1L, "GZLOutputStats display start");
    fpImpl->Display();
    AkDisplay_820::DisplayText(1L, "GZLOutputStats display end");
}

} // namespace GZLM_NAMESPACE_800
