/*
 * Estimates the covariance parameters theta of a linear mixed model with an iterative optimizer,
 * then derives beta and gamma from them. The constructor turns the settings into optimizer
 * parameters and checks the objects it depends on; Estimate runs the optimizer, restarts it as
 * quasi-Newton if the Hessian stays indefinite, and copies the results out. Theta is the caller's
 * own vector, updated in place. An error in fStatus is lasting: later calls to Estimate return it
 * at once.
 */
#include "glmmfit/estimation/LMMEstimator.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "minimizer/AkOptimFactory.h"
#include "minimizer/AkOptimStatus.h"
#include "statbase/core/AkDisplay.h"

#include <algorithm>

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;
using ReVero_820::AkOptimParams;

namespace {

// The criteriaToCheck entry of each stopping flag is the position of its bit: 2 is entry 1
// (objective change), 4 entry 2 (parameter change), 0x8000 entry 15 (Hessian criterion).
constexpr unsigned kObjectiveCheckBit = 0x2;
// Each constant must have exactly one bit set, because CriterionEntry turns it into a single
// position.
constexpr unsigned kParameterCheckBit = 0x4;
constexpr unsigned kHessianCheckBit = 0x8000;

// Counts the shifts until the value is empty, which gives the position of the highest set bit: 0x4
// goes to 2, 1 and 0, so the entry is 2. Both 0 and 1 give 0.
constexpr std::size_t CriterionEntry(unsigned bit) {
    std::size_t entry = 0;
    while ((bit >>= 1) != 0) ++entry;
    return entry;
}

// These checks stop the build if a bit and its AkConst entry drift apart, which would otherwise
// switch the wrong stopping rule.
static_assert(CriterionEntry(kObjectiveCheckBit) == AkConst::CONV_OBJECTIVE, "objective check entry");
static_assert(CriterionEntry(kParameterCheckBit) == AkConst::CONV_PARAMETER, "parameter check entry");
static_assert(CriterionEntry(kHessianCheckBit) == AkConst::CONV_HESSIAN, "Hessian check entry");

// Lengthens the vector when needed, with new entries off, and leaves the other entries unchanged;
// setting entry 15 needs a length of at least 16.
void SetCriterion(AkOptimParams& params, unsigned bit, bool on) {
    const std::size_t entry = CriterionEntry(bit);
    if (params.criteriaToCheck.size() <= entry) params.criteriaToCheck.resize(entry + 1, false);
    params.criteriaToCheck[entry] = on;
}

bool IsConvType(int v) { return v == AkConst::CONV_ABSOLUTE || v == AkConst::CONV_RELATIVE; }

} // namespace

// Copies a setting only if it lies in its valid range; otherwise the default of AkOptimParams
// stays in force, so an unset or odd value is ignored without an error. Zero is accepted for the
// convergence tolerances and the iteration limit, but not for the settings that must be positive.
AkOptimParams LMMEstimator::MakeOptimParams(const GLMMSettings& s) {
    AkOptimParams p;
    if (s.GetLLConCriterion() >= 0.0) p.tolObjective = s.GetLLConCriterion();
    if (s.GetParamEstConCriterion() >= 0.0) p.tolParameter = s.GetParamEstConCriterion();
    if (s.GetToleranceHessian() >= 0.0) p.tolHessian = s.GetToleranceHessian();
    if (IsConvType(s.GetLConvergeType())) p.objectiveConvType = s.GetLConvergeType();
    if (IsConvType(s.GetPConvergeType())) p.parameterConvType = s.GetPConvergeType();
    if (IsConvType(s.GetHConvergeType())) p.hessianConvType = s.GetHConvergeType();
    if (s.GetMaxIterations() >= 0) p.maxIterations = s.GetMaxIterations();
    if (s.GetMaxIterNumOfLineSearch() > 0) p.maxLineSearch = s.GetMaxIterNumOfLineSearch();
    if (s.GetMaxStepHalvingValue() > 0) p.maxStepHalving = s.GetMaxStepHalvingValue();
    if (s.GetTolerance() > 0.0) p.tolComputation = s.GetTolerance();
    if (s.GetZeroTolerance() > 0.0) p.epsilon = s.GetZeroTolerance();
    // Fisher scoring steps apply only to the hybrid method and must leave room for other
    // iterations: 5 of at most 20 are taken over, 20 of 20 are not.
    if (s.GetMaxFisherIterNum() > 0 && s.GetMaxFisherIterNum() < s.GetMaxIterations() &&
        s.GetHessianCompMethod() == AkConst::HESSIAN_HYBRID)
        p.fisherIterations = s.GetMaxFisherIterNum();
    if (s.GetBacktrackingRatio() > 0.0 && s.GetBacktrackingRatio() < 1.0) p.backtrackingRatio = s.GetBacktrackingRatio();
    if (s.GetIntervalContractionFactorValue() > 0.0 && s.GetIntervalContractionFactorValue() < 0.5)
        p.interpolationFactor = s.GetIntervalContractionFactorValue();
    if (s.GetIterEstMethod() == AkConst::EST_ADJUSTING_DIRECTION || s.GetIterEstMethod() == AkConst::EST_ACTIVE_SET)
        p.estimationMethod = s.GetIterEstMethod();
    if (s.GetSearchDirMethod() == AkConst::SEARCH_QUASI_NEWTON || s.GetSearchDirMethod() == AkConst::SEARCH_NEWTON)
        p.searchDirMethod = s.GetSearchDirMethod();
    // The range tests here and below rely on the enumerators between the two named ends being
    // consecutive valid choices.
    if (s.GetHessianCompMethod() >= AkConst::HESSIAN_FISHER_SCORING && s.GetHessianCompMethod() <= AkConst::HESSIAN_HYBRID)
        p.hessianMethod = s.GetHessianCompMethod();
    if (s.GetHessianInvSubstMethod4QN() >= AkConst::SUBST_DFP && s.GetHessianInvSubstMethod4QN() <= AkConst::SUBST_DUAL_BFGS)
        p.hessianInvSubstMethod = s.GetHessianInvSubstMethod4QN();
    if (s.GetTerminationRule4LineSearch() >= AkConst::LS_ARMIJO && s.GetTerminationRule4LineSearch() <= AkConst::LS_WOLFE)
        p.lsTermRule = s.GetTerminationRule4LineSearch();
    if (s.GetStepLengthSelectMethod() >= AkConst::LS_BACKTRACKING &&
        s.GetStepLengthSelectMethod() <= AkConst::LS_CUBIC_INTERPOLATION)
        p.lsStepComputing = s.GetStepLengthSelectMethod();
    if (s.GetIterationFrequency() > 0) p.progressFrequency = s.GetIterationFrequency();

    // Unlike the values above, these three flags are always written, so a false setting turns off
    // a check that the defaults may have on.
    SetCriterion(p, kObjectiveCheckBit, s.GetloglikelihoodCheck());
    SetCriterion(p, kParameterCheckBit, s.GetparameterCheck());
    SetCriterion(p, kHessianCheckBit, s.GethessianCheck());
    // A log-likelihood built from densities can take either sign, so the optimizer must not assume
    // a lower bound of zero.
    p.nonNegativeObjective = false;
    return p;
}

// Maps four optimizer error codes to codes of this module. Warnings, plain statuses and other
// errors pass through unchanged.
AkStatus LMMEstimator::TranslateOptimizerStatus(const AkStatus& status) {
    if (!status.IsError()) return status;
    switch (status.GetErrorCode()) {
    case ReVero_820::AkOptimStatus::kComputationFailed: return GLMMStatus::Error(GLMMStatus::kInternalError);
    case ReVero_820::AkOptimStatus::kNumericalFailure: return GLMMStatus::Error(GLMMStatus::kNumericalFailure);
    case ReVero_820::AkOptimStatus::kNoStorage: return GLMMStatus::Error(GLMMStatus::kInsufficientMemory);
    case ReVero_820::AkOptimStatus::kConstraintsViolated: return GLMMStatus::Error(GLMMStatus::kOptimizerFailure);
    default: return status;
    }
}

// Handler, theta, settings, cancel info and warnings are held by reference and must outlive the
// estimator. The cast to GLMMAccumStats is not checked at run time, so the handler has to supply
// that type; a null pointer stays null and ends in the error status below.
LMMEstimator::LMMEstimator(const GLMMSettings& settings, GLMMDataHandler& dataHandler, std::vector<double>& theta,
                           ReVero_820::AkCancelInfo& cancelInfo, AkCommon_820::AkWarnings& warnings)
    : frSettings(settings),
      frDataHandler(dataHandler),
      fpAccumStats(static_cast<GLMMAccumStats*>(dataHandler.GetAccumStats())),
      frTheta(theta),
      fParams(MakeOptimParams(settings)),
      frCancelInfo(cancelInfo),
      frWarnings(warnings) {
    if (fpAccumStats != nullptr) {
        fpCovManager = fpAccumStats->GetCovManager();
        fpDesignMatrix = fpAccumStats->GetDesignMatrix();
    }
    if (!fParams.IsValid() || fpAccumStats == nullptr || fpCovManager == nullptr || fpDesignMatrix == nullptr)
        fStatus = GLMMStatus::Error(GLMMStatus::kInternalError);
}

LMMEstimator::~LMMEstimator() = default;

// Builds the optimizer from the present fParams, so changes to them must be made before the call.
// The listener and cancel pointer belong to the optimizer object and have to be set again on each
// new one.
bool LMMEstimator::CreateOptimizer(AkCommon_820::ProgressListener* listener) {
    fpOptimizer.reset(ReVero_820::AkOptimFactory::OptimFactory(&frDataHandler, fpAccumStats, frTheta, fParams));
    if (fpOptimizer == nullptr) {
        fStatus = GLMMStatus::Error(GLMMStatus::kInternalError);
        return false;
    }
    fpOptimizer->SetProgressListener(listener);
    fpOptimizer->SetCancelPtr(frSettings.GetCancelPointer());
    return true;
}

AkStatus LMMEstimator::Estimate(AkCommon_820::ProgressListener* listener) {
    if (fStatus.IsError()) return fStatus;
    fpOptimizer.reset();
    if (!CreateOptimizer(listener)) return fStatus;
    fStatus = fpOptimizer->Estimate();

    // Asked only after a run without error; a failed run goes straight to the translation of its
    // status.
    if (!fStatus.IsError() && fpOptimizer->DidHessianStayNotPD()) {
        // Newton steps keep meeting an indefinite Hessian: go on with BFGS updates from the point
        // reached, and stay quasi-Newton for every later estimation of this fit.
        fParams.searchDirMethod = AkConst::SEARCH_QUASI_NEWTON;
        fParams.hessianInvSubstMethod = AkConst::SUBST_BFGS;
        // Everything the second optimizer needs is copied out before the first is destroyed; a
        // pointer to its inverse Hessian or a reference to its gradient would dangle after the
        // reset.
        const double objective = fpOptimizer->GetLoglikelihood();
        fvTransGradient = fpOptimizer->GetGradient();
        const ReVero_820::AkSymMatrix* inverse = fpOptimizer->GetHessianInverse();
        const ReVero_820::AkSymMatrix hessianInverse =
            inverse != nullptr ? *inverse : ReVero_820::AkSymMatrix(static_cast<int>(frTheta.size()), true);
        const int iterations = fpOptimizer->GetNIterations();
        double prevObjective = 0.0;
        // Both vectors get the length of theta beforehand, so they have a defined size and content
        // when passed on.
        fvTransPrevGradient.assign(frTheta.size(), 0.0);
        fvTransPrevEstimates.assign(frTheta.size(), 0.0);
        fpOptimizer->GetValues4OptimTechTrans(prevObjective, fvTransPrevGradient, fvTransPrevEstimates);
        fpOptimizer.reset();
        if (!CreateOptimizer(listener)) return fStatus;
        // Hands over the objective, gradients, previous estimates, inverse Hessian and iteration
        // count, so that the new optimizer has the state of the old one instead of theta alone.
        fpOptimizer->SetValues4OptimTechTrans(objective, prevObjective, fvTransGradient, fvTransPrevGradient,
                                              fvTransPrevEstimates, hessianInverse, iterations);
        fStatus = fpOptimizer->Estimate();
    }

    // Read before the error test so that the count is available even when the estimation failed,
    // which is when invalid records may matter most.
    fNInvalidForLink = frDataHandler.GetNInvalidForLinkRecords();
    if (fStatus.IsError()) {
        fStatus = TranslateOptimizerStatus(fStatus);
        return fStatus;
    }

    // The optimizer works in theta itself; copying its estimates keeps the two in step when an
    // optimizer keeps a vector of its own.
    const std::vector<double>& estimates = fpOptimizer->GetEstimates();
    if (&estimates != &frTheta) frTheta = estimates;
    // With neither random covariance parameters nor fixed parameters there is nothing to solve
    // for, and the step is skipped.
    if (fpCovManager->GetNRandomCovParams() >= 1 || fpDesignMatrix->GetNFixedParameters() >= 1) {
        fStatus = frDataHandler.ComputeBetaGamma();
        if (fStatus.IsError()) return fStatus;
    }
    // Taken only after ComputeBetaGamma, which works with the final theta; copying earlier would
    // miss that solution.
    fvGamma = fpAccumStats->GetGamma();
    fvBeta = fpAccumStats->GetBeta();
    fBetaRedundancy = fpAccumStats->GetBetaRedundancy();
    // Reached only when both the optimizer and the solution for beta and gamma ended without
    // error.
    fbModelBuilt = true;
    return fStatus;
}

void LMMEstimator::Display() const {
    using namespace AkDisplay_820;
    DisplayText(2, "LMMEstimator display begin.");
    DisplayB("Model Built?", fbModelBuilt);
    DisplayDV("Theta", frTheta, false);
    DisplayDV("Beta", fvBeta, false);
    DisplayDV("Gamma", fvGamma, false);
    DisplayText(1, "LMMEstimator display end.");
}

} // namespace AkGLMM_800
