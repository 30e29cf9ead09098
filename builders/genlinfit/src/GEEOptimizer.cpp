/*
 * Fits a GEE model by repeated steps from starting values. Each pass moves the parameters,
 * optionally re-estimates the scale and the working correlation, recomputes the gradient and
 * Hessian, inverts the Hessian and then tests convergence. BuildModel runs the initial statistics,
 * the main loop and the final status handling, in that order; ComputePostStats is meant for
 * afterwards, since it reads the last estimates, scale and working correlation. The fvLast members
 * hold the previous accepted point, and the steps and convergence tests are measured from it.
 */
#include "genlinfit/GEEOptimizer.h"

#include "genlinfit/GZLPreStatFactory.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/protocol/ProgressListener.h"

#include <cmath>
#include <ctime>

extern "C" {
bool bDisplayGEEOptimizer = false;
}

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;

namespace {

// The relative parameter change divides by |beta| plus this, so that a parameter of 0 works.
constexpr double kRelativeGuard = 1e-6;
// With the Hessian criterion off, a converged fit whose g'H^-1 g exceeds this is flagged.
constexpr double kLargeNewtonDecrement = 1e-4;

// std::clock counts processor time in ticks, so these values are neither seconds nor wall time.
double ProcessorClock() {
    return static_cast<double>(std::clock());
}

// The scale moves during the fit only for these three distributions under SCALE_MLE. In other
// cases the starting scale is kept throughout.
bool ReestimatesScale(const GZLSettings& s) {
    const int dist = s.GetDistType();
    return s.GetScaleType() == GZLConst_800::SCALE_MLE &&
           (dist == AkConst::DIST_NORMAL || dist == AkConst::DIST_GAMMA || dist == AkConst::DIST_INVERSE_GAUSSIAN);
}


} // namespace

GEEOptimizer::GEEOptimizer(GEEDesignMatrix& dm)
    : GZLOptimizer(dm),
      fGEEDesignMatrix(dm),
      fpWorkCorrelation(CreateWorkCorrelation(dm.GetSettings(), dm)),
      fStatFactory(dm),
      fQuasiLikelihood(AkMV::Missing()),
      fGEEMaxIterations(fSettings.GetGEEMaxIterations()),
      fPearson(0.0),
      fNEstimable(0),
      fbReestimateScale(ReestimatesScale(fSettings)),
      fUpdateCorr(fSettings.GetUpdateCorr()),
      fNCases(dm.GetNumOfCases()),
      fbAdjust(fSettings.IsAdjustCorr()),
      fbRTransformed(false),
      fbInitIterError(false),
      fbDisplay(false),
      fParamChange(AkMV::Missing()),
      fNewtonDecrement(AkMV::Missing()) {}

GEEOptimizer::~GEEOptimizer() = default;

// ---- starting values ----

bool GEEOptimizer::SetInitialParameters(const std::vector<double>& values, int nonRedundant) {
    if (bDisplayGEEOptimizer)
        AkDisplay_820::DisplayDV("initParams in SetInitialParameters", values, false);
    // The vector carries the parameters followed by the scale, so a model with 3 parameters needs
    // 4 values. Another length is refused before any member changes.
    if (static_cast<int>(values.size()) != fNParams + 1)
        return false;
    fvLastEstimates.assign(values.begin(), values.end() - 1);
    fScale = values.back();
    fLastScale = fScale;
    // Both copies must start equal: the initial working correlation is computed from
    // fvLastEstimates, but the first gradient and Hessian from fvEstimates.
    fvEstimates = fvLastEstimates;
    fNEstimable = nonRedundant;
    fInitPhi = fScale;
    fInitK = fK;
    fvInitParams = fvLastEstimates;
    return true;
}

void GEEOptimizer::ComputeInitHessian() {
    GZLPreStatFactory pre(fDesignMatrix);
    AkBitSet kept;
    AkSymMatrix* full = nullptr;
    // The factory may hand back a newly made matrix through full. The smart pointer then takes
    // ownership; if full stays null, the earlier matrix is kept.
    pre.ComputeInitRedunInfo(kept, fInitHessian, true, full);
    // The status of this pass and its kept set are not used: the fit itself reports any failure.
    if (full != nullptr)
        fpXXExtended.reset(full);
}

AkStatus GEEOptimizer::SetInitLROrdinal() {
    return SetInitLR(&GZLPreStatFactory::ComputeInitBetaForOrdinal, &GZLPreStatFactory::ComputeInitRedunOrdinal);
}

AkStatus GEEOptimizer::SetInitLRNominal() {
    return SetInitLR(&GZLPreStatFactory::ComputeInitBetaForNominal, &GZLPreStatFactory::ComputeInitRedunNominal);
}

// Shared body of the ordinal and nominal variants, which differ only in the two factory methods
// passed in. The starting values come first, and an error there returns before any member is
// changed.
AkStatus GEEOptimizer::SetInitLR(AkStatus (GZLPreStatFactory::*initBeta)(),
                                 AkStatus (GZLPreStatFactory::*initRedundancy)(AkBitSet&, AkSymMatrix&, bool,
                                                                               AkSymMatrix*&)) {
    GZLPreStatFactory pre(fDesignMatrix);
    AkStatus status = (pre.*initBeta)();
    if (status.IsError())
        return status;
    fvNullModelInit = pre.GetInitBeta();
    AkSymMatrix scratch;
    AkSymMatrix* full = nullptr;
    status = (pre.*initRedundancy)(fNullModelAliased, scratch, true, full);
    // The copy is taken whatever the status of the redundancy pass, so the two sets agree even
    // when an error is returned.
    fNullModelAliasedCopy = fNullModelAliased;
    if (full != nullptr)
        fpXXExtended.reset(full);
    return status;
}

// The reference set is the one CountEstimable reads, so changing it alters fNEstimable at the next
// count and with it an adjusted scale.
void GEEOptimizer::SetRedundancyInfo(const AkBitSet& set, bool reference) {
    if (reference)
        fReferenceAliased = set;
    else
        fLatestAliased = set;
}

// ---- the fit ----

bool GEEOptimizer::Cancelled() const {
    return fpCancel != nullptr && fpCancel->GetCancel();
}

AkStatus GEEOptimizer::BuildModel() {
    fbDisplay = bDisplayGEEOptimizer;
    AkStatus result = fStatus;
    if (fpListener != nullptr && fpReporter)
        fpReporter->SetStartTime(ProcessorClock());
    if (!result.IsError()) {
        // The statistics factory and the working correlation must both have the current fK before
        // the initial statistics, which use the two of them.
        if (fSettings.GetDistType() == AkConst::DIST_NEGATIVE_BINOMIAL) {
            fStatFactory.SetParam(fK);
            fpWorkCorrelation->SetParam(fK);
        }
        result = ComputeInitialStats();
        if (result.IsError())
            fbInitIterError = true;
        // A limit of 0 iterations leaves the model at its starting values with only the initial
        // statistics. A scale that is NaN also fails this test and skips the loop.
        if (!result.IsError() && fScale > 0.0 && fGEEMaxIterations != 0)
            result = DoMainLoop();
    }
    // Runs on every path, errors included, and once per call, so the stored Hessian always leaves
    // here with its sign changed.
    ChangeHessianSign();
    if (!result.IsError() && fStatFactory.GetNBadRecords() > 0) {
        result = GZLStatus::Warning(GZLStatus::kInvalidRecordsForLinkFunction);
        AddWarning(result);
        fbBadCases = true;
    }
    // When all records are invalid for the link function, the error becomes a warning, so the
    // model still counts as built.
    if (result.GetErrorCode() == GZLStatus::kAllInvalidRecordsForLinkFunction) {
        result = GZLStatus::Warning(GZLStatus::kAllInvalidRecordsForLinkFunction);
        AddWarning(result);
    }
    // Comes after the sign change so that, for a scale of 0 or less, the gradient and both
    // matrices end up holding plain missing values. The returned status is not used here, and
    // result stays as it was.
    if (!result.IsError())
        HandleZeroScale();
    fStatus = result;
    if (!result.IsError())
        fbModelBuilt = true;
    return result;
}

// The working correlation comes first because ComputeSH passes it to the statistics factory. A
// scale that is not positive returns before the inversion, as the Hessian then holds no usable
// numbers.
AkStatus GEEOptimizer::ComputeInitialStats() {
    AkStatus result =
        fpWorkCorrelation->ComputeCorrMatrix(fvLastEstimates, static_cast<double>(fNEstimable), fWorkCorr);
    if (!result.IsError())
        result = ComputeSH();
    if (result.IsError() || !(fScale > 0.0))
        return result;
    ComputeHInverseS(true);
    CountEstimable();
    if (fpListener != nullptr)
        ReportProgress(nullptr);
    return result;
}

void GEEOptimizer::CountEstimable() {
    if (fNParams > 0)
        fNEstimable = fReferenceAliased.InRange(0, fNParams - 1);
}

// A scale of 0 or less ends this early with the warning from HandleZeroScale, so the statistics
// are not computed with it.
AkStatus GEEOptimizer::ComputeSH() {
    AkStatus result = HandleZeroScale();
    if (!result.IsOK())
        return result;
    result = fStatFactory.Compute(fvEstimates, fWorkCorr, fScale, fbRTransformed);
    if (!result.IsError()) {
        fvGradient = fStatFactory.GetGradientVector();
        fHessian = fStatFactory.GetHessianMatrix();
        fPearson = fStatFactory.GetPhiValue();
        // The next scale is derived from the Pearson sum, so a missing sum is an error even if the
        // pass itself succeeded.
        if (AkMV::IsMissing(fPearson))
            result = GZLStatus::Error(GZLStatus::kCantBuildModel);
    }
    return result;
}

AkStatus GEEOptimizer::HandleZeroScale() {
    // NaN compares false with everything and needs its own test to be let through. What remains is
    // a scale of 0 or less.
    if (fScale > 0.0 || std::isnan(fScale))
        return AkStatus();
    const int n = static_cast<int>(fvEstimates.size());
    fvGradient.assign(static_cast<std::size_t>(n), AkMV::Missing());
    for (AkSymMatrix* m : {&fHessian, &fHessianInv}) {
        m->SetNRows(n, true);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j)
                m->SetElem(i, j, AkMV::Missing());
    }
    const AkStatus warning = GZLStatus::Warning(GZLStatus::kScaleIsZero);
    AddWarning(warning);
    return warning;
}

AkStatus GEEOptimizer::UpdateParameters() {
    for (int i = 0; i < fNParams; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // The step is added to the last accepted point, not to the current one. A step vector
        // shorter than the parameters leaves the rest where they were.
        fvEstimates[k] = fvLastEstimates[k] + (k < fvStep.size() ? fvStep[k] : 0.0);
    }
    // Must precede the denominator below, which subtracts this count when the correlation is
    // adjusted.
    CountEstimable();
    if (!fbReestimateScale)
        return AkStatus();
    // The Pearson sum is the last pass's, so the scale stays one pass behind the parameters. A
    // denominator of 0 or less (fractional frequency weights can make N - p negative) cannot
    // give a scale.
    const double denominator = fbAdjust ? fNCases - fNEstimable : fNCases;
    if (!(denominator > 0.0)) {
        const AkStatus error = GZLStatus::Error(GZLStatus::kCantBuildModel);
        AddWarning(error);
        return error;
    }
    // With a Pearson sum of 180, N = 100 and 10 estimable parameters, the adjusted scale is 180 /
    // 90 = 2 and the unadjusted one 180 / 100 = 1.8.
    fScale = fPearson / denominator;
    return AkStatus();
}

AkStatus GEEOptimizer::DoMainLoop() {
    AkStatus result = fStatus;
    const int frequency = fSettings.GetIterationFrequency();
    int countdown = frequency;
    fIterations = 0;
    fbConverged = false;
    while (!result.IsError()) {
        if (Cancelled())
            break;
        ++fIterations;
        result = UpdateParameters();
        if (result.IsError())
            break;
        // An interval of 0 keeps the initial correlation for the whole fit, and testing it first
        // avoids a modulo by zero. An interval of 2 recomputes at iterations 2, 4, 6 and so on.
        if (fUpdateCorr != 0 && fIterations % fUpdateCorr == 0) {
            result = fpWorkCorrelation->ComputeCorrMatrix(fvEstimates, static_cast<double>(fNEstimable), fWorkCorr);
            if (result.IsError())
                break;
        }
        result = ComputeSH();
        // The negated form treats NaN as a scale to carry on with, and stops only for 0 or less.
        if (result.IsError() || !(fScale > 0.0 || std::isnan(fScale))) {
            fStatus = result;
            break;
        }
        // Has to run before the convergence check, which uses the inverse Hessian together with
        // the new gradient.
        ComputeHInverseS(true);
        CheckForConvergence();
        if (fbDisplay)
            Display();
        if (fbConverged) {
            // CheckForConvergence may already have flagged a large g'H^-1 g, and that more
            // specific reason must not be overwritten.
            if (fStoppingCriterion != GZLConst_800::STOP_LARGE_HESSIAN_CONVERGENCE)
                fStoppingCriterion = GZLConst_800::STOP_CONVERGED;
            // Makes the countdown differ from the frequency, which triggers the final report after
            // the loop. Even right after a regular report, with frequency 5 the value drops from 5
            // to 4.
            --countdown;
            break;
        }
        // Moved forward only after the convergence check, which compares the new estimates with
        // the old ones; earlier, each change would be 0.
        fvLastEstimates = fvEstimates;
        fLastScale = fScale;
        if (fpListener != nullptr)
            ReportProgress(&countdown);
        if (fIterations >= fGEEMaxIterations) {
            result = GZLStatus::Warning(GZLStatus::kLoopIterLargeMaxIter);
            fStoppingCriterion = GZLConst_800::STOP_MAX_ITERATIONS;
            break;
        }
        if (fbSingularHessian) {
            fStoppingCriterion = GZLConst_800::STOP_SINGULAR_HESSIAN;
            break;
        }
    }
    // Asked again after the loop, so a cancel request that arrives during the last pass also
    // replaces the result, even that of a converged fit.
    if (Cancelled())
        result = AkStatus(AkCommon_820::AkStatusCodes::kCancelled, false);
    if (!result.IsError() && fpListener != nullptr && countdown != frequency)
        ReportProgress(nullptr);
    // The exit on convergence skips the copy inside the loop, so it is made here; ComputePostStats
    // reads these members.
    if (!result.IsError()) {
        fvLastEstimates = fvEstimates;
        fLastScale = fScale;
    }
    // A singular Hessian turns even a converged fit into a warning and replaces its stopping
    // criterion. Without convergence, the criterion set in the loop stays.
    if (!result.IsError() && fbSingularHessian) {
        if (fbConverged) {
            result = GZLStatus::Warning(GZLStatus::kHessianNotPositiveDefinite);
            fStoppingCriterion = GZLConst_800::STOP_HESSIAN_NOT_PD;
        } else {
            result = GZLStatus::Warning(GZLStatus::kSingularHessian);
        }
        AddWarning(result);
    }
    fStatus = result;
    return result;
}

// A tolerance of 0 switches its criterion off, and with both active both must hold. With both off,
// the first pass counts as converged.
void GEEOptimizer::CheckForConvergence() {
    const double pTol = fSettings.GetGEEPConverge();
    const double hTol = fSettings.GetGEEHConverge();
    const bool relative = fSettings.GetGEEPConvergeType() == AkConst::CONV_RELATIVE;
    fbConverged = true;
    fParamChange = 0.0;
    if (pTol != 0.0) {
        double largest = 0.0;
        for (std::size_t i = 0; i < fvEstimates.size() && i < fvLastEstimates.size(); ++i) {
            double d = std::fabs(fvEstimates[i] - fvLastEstimates[i]);
            // A move from 0.5 to 0.501 gives about 0.002. A move from 0 to 1e-8 gives 1e-8 / 1e-6
            // = 0.01, so tiny parameters are judged nearly on the absolute scale.
            if (relative)
                d /= std::fabs(fvLastEstimates[i]) + kRelativeGuard;
            // A NaN change leaves the largest as it is.
            if (d > largest)
                largest = d;
        }
        fParamChange = largest;
        fbConverged = pTol > largest;
    }
    // The product is formed only if the inverse matches the gradient in order; otherwise the value
    // is missing.
    fNewtonDecrement = fHessianInv.GetNRows() == static_cast<int>(fvGradient.size())
                           ? fHessianInv.ComputeVSV(fvGradient)
                           : AkMV::Missing();
    if (hTol != 0.0 && fbConverged)
        fbConverged = fNewtonDecrement < hTol;
    if (hTol == 0.0 && fbConverged && fNewtonDecrement > kLargeNewtonDecrement) {
        AddWarning(GZLStatus::Warning(GZLStatus::kLargeHessianConvergence));
        fStoppingCriterion = GZLConst_800::STOP_LARGE_HESSIAN_CONVERGENCE;
    }
}

// A null countdown reports at once. Otherwise calls are thinned: starting from 5, four calls only
// count down to 1, and the fifth reports and resets the counter, giving reports at iterations 5,
// 10 and so on.
void GEEOptimizer::ReportProgress(int* countdown) {
    if (countdown != nullptr && *countdown - 1 > 0) {
        --*countdown;
        return;
    }
    if (fpListener != nullptr && fpReporter) {
        fpReporter->SetInfo(&fvEstimates, fScale, fK, fIterations, ProcessorClock(), fStatFactory.GetNBadRecords(),
                            fStatus.GetErrorCode() != GZLStatus::kAllInvalidRecordsForLinkFunction ? 1 : 0);
        fpListener->OnProgress(fpReporter.get());
    }
    if (countdown != nullptr)
        *countdown = fSettings.GetIterationFrequency();
}

// ---- after the fit ----

AkStatus GEEOptimizer::ComputePostStats() {
    GEEPostStatFactory post(fGEEDesignMatrix);
    if (fSettings.GetDistType() == AkConst::DIST_NEGATIVE_BINOMIAL)
        post.SetParam(fK);
    // Uses the last accepted estimates and scale, so it belongs after the fit. The stored middle
    // matrix and quasi-likelihood are replaced only if no error occurs.
    const AkStatus result = post.Compute(fvLastEstimates, fWorkCorr, fLastScale);
    if (!result.IsError()) {
        fRobustMiddle = post.GetPartRobCovMatrix();
        fQuasiLikelihood = post.GetQuasiLikelihoodValue();
    }
    return result;
}

void GEEOptimizer::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GEEOptimizer display start");
    DisplayB("Converged", fbConverged);
    DisplayI("Iteration", fIterations);
    DisplayDV("Estimates", fvEstimates, false);
    DisplayD("Scale", fScale);
    DisplayDV("Gradient", fvGradient, false);
    DisplayText(1L, "Hessian:");
    fHessian.Display();
    DisplayText(1L, "Reference aliased set:");
    fReferenceAliased.Display();
    DisplayI("Stopping criterion", fStoppingCriterion);
    DisplayB("Working correlation transformed", fbRTransformed);
    DisplayText(1L, "Working correlation:");
    fWorkCorr.Display();
    // This value and the next are missing until the first convergence check has run.
    DisplayD("Largest parameter change", fParamChange);
    DisplayD("g'H^-1 g", fNewtonDecrement);
    fpWorkCorrelation->Display();
    DisplayText(1L, "GEEOptimizer display end");
}

} // namespace GZLM_NAMESPACE_800
