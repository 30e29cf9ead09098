/*
 * Fits a generalized linear model by maximum likelihood and derives its closing statistics.
 * BuildModel takes the closed form for a normal response with identity link; otherwise it finds
 * starting values and runs a Fisher, Newton-Raphson or hybrid loop with step halving. During the
 * fit the Hessian is held in information form, and BuildModel flips its sign once at the end and
 * maps results back from the transformed scale. ComputeScaleAndStats belongs after BuildModel,
 * since it reads the final estimates, and may replace the scale and rescale gradient, Hessian and
 * likelihood.
 */
#include "genlinfit/GZLOptimizerForGZLM.h"

#include "genlinfit/GZLPostStatFactory.h"
#include "genlinfit/GZLPreStatFactory.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

extern "C" {
// Process-wide switches with C linkage. BuildModel copies them into members at its start, so a
// change during a fit shows up in the next one.
bool bDisplayGZLOptimizer = false;
bool bNeedLoopGZLDisplay = false;
}

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;

namespace {

constexpr double kTwoToMinus52 = 2.220446049250313e-16;
// Relative changes divide by |reference| + this.
constexpr double kRelativeGuard = 1e-6;
// With the Hessian criterion off, a converged fit whose g' H^-1 g exceeds this is flagged.
constexpr double kLargeNewtonDecrement = 0.0001;
// A log-likelihood is a sum over the records, good to a few units in its last places: changes
// within this many units of roundoff of its size (at least 1) are no change at all.
constexpr double kLogLikeRoundoffUnits = 64.0;

// The smallest change in a log-likelihood that counts as real. For a value of -1000 it is 64 *
// 2.22e-16 * 1000, about 1.4e-11; below a magnitude of 1 it stays at about 1.4e-14, so it cannot
// shrink to zero.
double LogLikeRoundoff(double logLike) {
    return kLogLikeRoundoffUnits * kTwoToMinus52 * std::max(1.0, std::fabs(logLike));
}

// The flag passed to AkStatus is what separates a warning from an error: the same code can travel
// as either, as BuildModel does when every record is invalid.
AkStatus Warning(long code) {
    return AkStatus(code, true);
}

AkStatus Error(long code) {
    return AkStatus(code, false);
}

// Processor time in clock ticks, not wall-clock seconds. Only differences between two readings
// mean anything, and a reader has to divide by CLOCKS_PER_SEC to get seconds.
double ProcessorClock() {
    return static_cast<double>(std::clock());
}

// The first n entries, or the whole vector when it is not longer.
std::vector<double> Leading(const std::vector<double>& v, int n) {
    if (static_cast<int>(v.size()) <= n)
        return v;
    return std::vector<double>(v.begin(), v.begin() + n);
}

// Copies the lower triangle alone, which is enough for a symmetric matrix. A matrix that is
// already n x n or smaller comes back whole.
AkSymMatrix LeadingBlock(const AkSymMatrix& m, int n) {
    if (m.GetNRows() <= n)
        return m;
    AkSymMatrix out(n, true);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            out.SetElem(i, j, m.GetElem(i, j));
    return out;
}

// The leading n x n block of a square map, or the map itself when it is not larger.
const AkRectMatrix& LeadingSquare(const AkRectMatrix& m, int n, AkRectMatrix& out) {
    // The result refers either to m or to out, so both must outlive it. That is why callers keep
    // the out matrix in the same scope as the reference they use.
    if (n < 0 || m.GetNRows() <= n || m.GetNCols() <= n)
        return m;
    out.SetNRowsCols(n, n, true);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            out.SetElem(i, j, m.GetElem(i, j));
    return out;
}

// The Lagrange multiplier test of the negative binomial k, as both dumps list it.
void DisplayLagrangeMultiplier(double statistic, double significance, double df, double below, double above,
                               double nonDirectional) {
    AkDisplay_820::DisplayD("Lagrange multiplier statistic", statistic);
    AkDisplay_820::DisplayD("Lagrange multiplier significance", significance);
    AkDisplay_820::DisplayD("Lagrange multiplier df", df);
    AkDisplay_820::DisplayD("Lagrange multiplier significance, k below 0", below);
    AkDisplay_820::DisplayD("Lagrange multiplier significance, k above 0", above);
    AkDisplay_820::DisplayD("Lagrange multiplier significance, non-directional", nonDirectional);
}

} // namespace

// The base class is built first, so fSettings and fScaleMethod are ready for the initialisers
// here. Results that may stay unknown start as the missing value, which lets later code tell "not
// computed" from a true zero.
GZLOptimizerForGZLM::GZLOptimizerForGZLM(GZLDesignMatrix& dm)
    : GZLOptimizer(dm),
      fStatFactory(dm),
      fMaxIterations(fSettings.GetMaxIterations()),
      fMaxStepHalvings(fSettings.GetMaxStepHalvingValue()),
      fCSIteration(fSettings.GetCSIteration()),
      fKernelLL(0.0),
      fPrevKernelLL(0.0),
      fFullLL(AkMV::Missing()),
      fConstLL(AkMV::Missing()),
      fPackedConstPart(AkMV::Missing()),
      fPackedConstPhi(AkMV::Missing()),
      fFullLLScaleFixed(AkMV::Missing()),
      fKernelLLScaleFixed(AkMV::Missing()),
      fbScaleByML(fScaleMethod == GZLConst_800::SCALE_MLE),
      fDeviance(AkMV::Missing()),
      fPearson(AkMV::Missing()),
      fTotalIterations(0),
      fStepHalvings(0),
      fbFisher(true),
      fbConstPartPerScale(false),
      fNBadRecords(0),
      fbKByML(fSettings.GetDistParamType() == GZLConst_800::DIST_PARAM_MLE),
      fbLRRefit(false),
      fThetaEstType(GZLConst_800::THETA_EST_ML_AND_REML),
      fSumOfLogs(0.0),
      fbDisplay(false),
      fbLoopDisplay(false),
      fLMValue(AkMV::Missing()),
      fLMPValue(AkMV::Missing()),
      fLMDF(AkMV::Missing()),
      fLMSigLess(AkMV::Missing()),
      fLMSigGreater(AkMV::Missing()),
      fLMSigNonDir(AkMV::Missing()),
      fbPredictionHessianNoScale(false),
      fbPredictionHessianInv(false) {}

GZLOptimizerForGZLM::~GZLOptimizerForGZLM() = default;

// ---- the fit ----

AkStatus GZLOptimizerForGZLM::BuildModel() {
    fbDisplay = bDisplayGZLOptimizer;
    fbLoopDisplay = bNeedLoopGZLDisplay;
    AkStatus status = fStatus;
    if (fpListener != nullptr && fpReporter)
        fpReporter->SetStartTime(ProcessorClock());
    // The scale and k share the one extra slot behind the regression parameters, at index fNParams
    // of gradient, step and Hessian. Estimating both by maximum likelihood would need two slots,
    // so the combination is refused before any work.
    if (fbScaleByML && fbKByML)
        status = Error(GZLStatus::kScaleAndKBothMle);
    if (!status.IsError()) {
        // With a normal response and identity link the likelihood equations are linear, so one
        // solution replaces the iteration. All other models need a starting point and then the
        // loop.
        if (fSettings.GetLinkType() == AkConst::LINK_IDENTITY && fSettings.GetDistType() == AkConst::DIST_NORMAL) {
            status = ClosedFormSolution();
        } else {
            status = ComputeInitialValues();
            // Stored before the loop because DoMainLoop starts from fStatus. The loop is skipped
            // when the starting Hessian is singular, the scale is not positive, or the iteration
            // limit is 0; the starting values then stand as the fit.
            fStatus = status;
            if (!status.IsError() && status.GetErrorCode() != GZLStatus::kSingularHessian && fScale > 0.0 &&
                fMaxIterations != 0)
                status = DoMainLoop();
        }
        fStatus = status;
    }
    if (!status.IsError() && !IsFiniteFit()) {
        // Values so large that the fit's sums overflow (a response of 1e308, say) leave an
        // infinite or undefined log-likelihood or estimate: that is no model.
        status = Error(GZLStatus::kInvalidRecordsOverflow);
        fStatus = status;
    }
    if (!status.IsError()) {
        // The flip waits until the iteration is over, because the Cholesky inversion in the loop
        // needs the information form. From here on the Hessian and its inverse carry the sign of
        // the log-likelihood, and later methods that need the information form have to flip a copy
        // back.
        ChangeHessianSign();
        if (fStatFactory.GetNBadRecords() > 0)
            fbBadCases = true;
    }
    if (!status.IsError() && fbBadCases) {
        status = Warning(GZLStatus::kInvalidRecordsForLinkFunction);
        AddWarning(status);
    }
    bool failedAllInvalid = false;
    // This one error is turned into a warning, so the caller gets a readable status, but the local
    // flag still keeps fbModelBuilt false and skips the zero-scale handling and the
    // back-transformation.
    if (status.GetErrorCode() == GZLStatus::kAllInvalidRecordsForLinkFunction) {
        status = Warning(GZLStatus::kAllInvalidRecordsForLinkFunction);
        AddWarning(status);
        fbBadCases = true;
        failedAllInvalid = true;
    } else if (!status.IsError()) {
        HandleZeroScaleOrK();
    }
    fStatus = status;
    // Comes after HandleZeroScaleOrK, since BackTransform looks at fbPerfectFit to see whether the
    // gradient and Hessian still hold numbers.
    if (fDesignMatrix.IsTransformedScale() && !status.IsError() && !failedAllInvalid) {
        const AkStatus back = BackTransform(failedAllInvalid);
        if (back.IsError()) {
            fStatus = back;
            return back;
        }
    }
    fbModelBuilt = !fStatus.IsError() && !failedAllInvalid;
    return fStatus;
}

// Checks estimates, gradient, kernel log-likelihood and scale for infinity and NaN. k is tested
// only when it was estimated; a k given in the settings is not a product of the fit.
bool GZLOptimizerForGZLM::IsFiniteFit() const {
    // The missing value is a finite number; where a value is missing it is left to the checks
    // that know what it means.
    const auto finite = [](double v) { return std::isfinite(v); };
    if (!std::all_of(fvEstimates.begin(), fvEstimates.end(), finite) ||
        !std::all_of(fvGradient.begin(), fvGradient.end(), finite))
        return false;
    return finite(fKernelLL) && finite(fScale) && (!fbKByML || finite(fK));
}

// Maps the fit from the transformed to the original design scale. With b = S b_t, the gradient
// becomes Sinv' g_t and the Hessian Sinv' H_t Sinv. The estimates go into fvEstimatesOrig and
// leave fvEstimates alone, but gradient and Hessian are overwritten in place, so a second call on
// the same fit would transform them twice.
AkStatus GZLOptimizerForGZLM::BackTransform(bool) {
    const int dist = fSettings.GetDistType();
    const AkRectMatrix& fullS = dist == AkConst::DIST_ORDINAL_MULTINOMIAL   ? fDesignMatrix.GetExtendedScaleMatrix()
                            : dist == AkConst::DIST_NOMINAL_MULTINOMIAL ? fDesignMatrix.GetExtendedScaleMatrixNominal()
                                                                        : fDesignMatrix.GetScaleMatrix();
    const AkRectMatrix& fullSInv = dist == AkConst::DIST_ORDINAL_MULTINOMIAL ? fDesignMatrix.GetExtendedScaleInvMatrix()
                               : dist == AkConst::DIST_NOMINAL_MULTINOMIAL
                                   ? fDesignMatrix.GetExtendedScaleInvMatrixNominal()
                                   : fDesignMatrix.GetScaleInvMatrix();
    const bool multinomial = dist == AkConst::DIST_ORDINAL_MULTINOMIAL || dist == AkConst::DIST_NOMINAL_MULTINOMIAL;
    // A refit on fewer leading columns of the design (the omnibus null model) maps only those:
    // the leading block of each map (for a nominal model, of every logit's block).
    AkRectMatrix reducedS, reducedSInv;
    const int designSize = fullS.GetNRows();
    const AkRectMatrix* mapS = &fullS;
    const AkRectMatrix* mapSInv = &fullSInv;
    if (fNParams < designSize) {
        if (dist == AkConst::DIST_NOMINAL_MULTINOMIAL) {
            // A nominal model repeats the design for each logit, so the reduced map is block
            // diagonal. With 4 categories there are 3 copies, and 12 parameters mean 4 leading
            // columns per copy. Cutting the leading 12 x 12 block of the full map would mix whole
            // and partial logits.
            const int copies = fSettings.GetDependentSize() - 1;
            AkRectMatrix leading, leadingInv;
            const int columns = copies > 0 ? fNParams / copies : 0;
            if (copies > 0 &&
                LeadingSquare(fDesignMatrix.GetScaleMatrix(), columns, leading).CreateBlockDiagonal(copies, reducedS) &&
                LeadingSquare(fDesignMatrix.GetScaleInvMatrix(), columns, leadingInv)
                    .CreateBlockDiagonal(copies, reducedSInv)) {
                mapS = &reducedS;
                mapSInv = &reducedSInv;
            }
        } else {
            mapS = &LeadingSquare(fullS, fNParams, reducedS);
            mapSInv = &LeadingSquare(fullSInv, fNParams, reducedSInv);
        }
    }
    const AkRectMatrix& s = *mapS;
    const AkRectMatrix& sInv = *mapSInv;
    if (!s.ComputeRV(fvEstimates, fvEstimatesOrig) && dist != AkConst::DIST_NOMINAL_MULTINOMIAL)
        return Error(GZLStatus::kInternalError);
    // A perfect fit has had its gradient and Hessian filled with missing values by
    // HandleZeroScaleOrK. Multiplying those markers would turn them into ordinary-looking numbers,
    // so only the estimates are mapped.
    if (!multinomial && fbPerfectFit)
        return AkStatus();
    // g = Sinv' g_t over the regression entries.
    const std::vector<double> g = Leading(fvGradient, fNParams);
    if (!sInv.ComputeVR(g, fvWork))
        return Error(GZLStatus::kInternalError);
    // Writes back the regression entries alone; an extra entry for the scale or k lies behind them
    // and does not depend on the design's scaling.
    for (int i = 0; i < fNParams && i < static_cast<int>(fvGradient.size()); ++i)
        fvGradient[static_cast<std::size_t>(i)] = fvWork[static_cast<std::size_t>(i)];
    // H = Sinv' H_t Sinv over the regression block.
    const int n = std::min(fNParams, fHessian.GetNRows());
    if (sInv.GetNRows() != n || sInv.GetNCols() != n)
        return Error(GZLStatus::kInternalError);
    // Builds the product in two passes, first H_t Sinv and then Sinv' times that. The intermediate
    // is not symmetric and needs a full matrix. It must be complete before the second pass starts,
    // because that pass overwrites fHessian.
    std::vector<double> column(static_cast<std::size_t>(n)), hs(static_cast<std::size_t>(n));
    AkRectMatrix hSinv(n, n, true);
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k)
            column[static_cast<std::size_t>(k)] = sInv.GetElem(k, j);
        for (int i = 0; i < n; ++i) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                sum += fHessian.GetElem(i, k) * column[static_cast<std::size_t>(k)];
            hSinv.SetElem(i, j, sum);
        }
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                sum += sInv.GetElem(k, i) * hSinv.GetElem(k, j);
            fHessian.SetElem(i, j, sum);
        }
    }
    return AkStatus();
}

// Solves the normal, identity-link model without iterating, then fills the same members that the
// iterative path leaves behind: estimates, redundancy sets, scale, gradient, Hessian and inverse.
// The starting Hessian and parameters are kept for type III likelihood-ratio tests when the
// settings ask for them.
AkStatus GZLOptimizerForGZLM::ClosedFormSolution() {
    const bool wantInit = (fSettings.GetEffectAnalysisType() == AkConst::ANALYSIS_TYPE_III ||
                           fSettings.GetEffectAnalysisType() == AkConst::ANALYSIS_TYPE_I_AND_III) &&
                          fSettings.GetEffectAnalysisStat() == GZLConst_800::EFFECT_STAT_LR;
    GZLClosedFormFactory closed(fDesignMatrix);
    AkSymMatrix* full = nullptr;
    AkStatus status = closed.Compute(fInitHessian, wantInit, full);
    // The factory hands back a raw pointer. The member takes ownership before the status is looked
    // at, so the early return on error does not leak it.
    fpXXExtended.reset(full);
    if (status.IsError())
        return status;
    fvEstimates = closed.GetEstimation();
    if (wantInit)
        fvInitParams = fvEstimates;
    // The factory's redundancy information is cut to the regression parameters, and the same set
    // serves as reference, latest and initial one because there is a single solution. The
    // statistics factory must get it before ComputeInitStats evaluates the likelihood.
    fReferenceAliased = closed.GetRedundancyInfo()->GetSubset(0, fNParams - 1);
    fLatestAliased = fReferenceAliased;
    fInitHessianAliased = fReferenceAliased;
    fStatFactory.SetInitRedunInfo(fReferenceAliased);
    fSumOfLogs = closed.GetSumOfLogs();
    fNBadRecords = closed.GetNBadRecords();
    if (fbDisplay)
        fInitHessian.Display();
    if (fbScaleByML) {
        status = closed.ComputePhi();
        if (status.IsError())
            return status;
        fScale = closed.GetPhi();
        // For this model type the scale is corrected from division by n to division by n - r. With
        // n = 20, r = 4 and a maximum likelihood scale of 0.8 it becomes 20 * 0.8 / 16 = 1.0. When
        // n equals r no degrees of freedom are left, and the scale is set to 0 instead of dividing
        // by zero.
        if (fSettings.GetGZLModelType() == GZLConst_800::MODEL_GZLMMM &&
            fThetaEstType == GZLConst_800::THETA_EST_ML_AND_REML) {
            const double n = fDesignMatrix.GetNumOfCases();
            const int r = fReferenceAliased.InSet();
            fScale = n == r ? 0.0 : n * fScale / (n - r);
        }
        fLastScale = fScale;
    }
    fvLastEstimates = fvEstimates;
    // Evaluated after the scale is final, as gradient, Hessian and log-likelihood all depend on
    // it.
    status = ComputeInitStats();
    fStoppingCriterion = GZLConst_800::STOP_NO_ITERATIONS;
    fInitPhi = fScale;
    fStatus = status;
    return status;
}

// Finds starting estimates from the data when none are supplied. Multinomial models compute the
// estimates and the redundancy in two steps, the others in one call. In both cases the redundancy
// set is then passed to the statistics factory, redundant estimates are zeroed, and the scale is
// computed last if it is estimated.
AkStatus GZLOptimizerForGZLM::InitialBeta(bool wantInit) {
    GZLPreStatFactory pre(fDesignMatrix);
    AkSymMatrix* full = nullptr;
    AkStatus status;
    const int dist = fSettings.GetDistType();
    if (dist == AkConst::DIST_ORDINAL_MULTINOMIAL || dist == AkConst::DIST_NOMINAL_MULTINOMIAL) {
        const bool ordinal = dist == AkConst::DIST_ORDINAL_MULTINOMIAL;
        status = ordinal ? pre.ComputeInitBetaForOrdinal() : pre.ComputeInitBetaForNominal();
        if (status.IsError())
            return status;
        fvEstimates = pre.GetInitBeta();
        fvLastEstimates = fvEstimates;
        if (wantInit)
            fvInitParams = fvEstimates;
        AkBitSet kept;
        status = ordinal ? pre.ComputeInitRedunOrdinal(kept, fInitHessian, wantInit, full)
                         : pre.ComputeInitRedunNominal(kept, fInitHessian, wantInit, full);
        fpXXExtended.reset(full);
        if (status.IsError())
            return status;
        if (ordinal) {
            fReferenceAliased = pre.GetRedunInitHess();
            fInitHessianAliased = fReferenceAliased;
        } else {
            // The nominal aliasing comes from the first inversion of the full information.
            fReferenceAliased = AkBitSet(fNParams);
            // Starts with every parameter marked as kept so that the likelihood can be evaluated
            // at all. ComputeHInverseS with its reset argument then replaces this provisional set
            // by what the first inversion finds.
            fReferenceAliased.SetRange(0, fNParams - 1, true);
            fStatFactory.SetInitRedunInfo(fReferenceAliased);
            AkStatus eval = ComputeLLGradHessian();
            if (!eval.IsError())
                ComputeHInverseS(false, true);
        }
    } else {
        status = pre.ComputeStart(fScale, fInitHessian, wantInit, full);
        fpXXExtended.reset(full);
        if (status.IsError())
            return status;
        fReferenceAliased = pre.GetRedunInitHess();
        fInitHessianAliased = fReferenceAliased;
        fvEstimates = pre.GetInitBeta();
    }
    fNBadRecords = pre.GetNBadRecords();
    fStatFactory.SetInitRedunInfo(fReferenceAliased);
    ZeroOutRedunPars(true);
    // The cleaned estimates go back to the factory before ComputePhi is called, so that the
    // starting scale belongs to the point the fit really begins from, with redundant parameters at
    // zero.
    pre.SetBeta(fvEstimates);
    fvLastEstimates = fvEstimates;
    if (fbScaleByML) {
        status = pre.ComputePhi();
        if (status.IsError())
            return status;
        fScale = pre.GetInitPhi();
        fLastScale = fScale;
    }
    return status;
}

// Sets up the point from which DoMainLoop iterates, either through InitialBeta or from values
// supplied in the settings. Supplied values still need the redundancy analysis, so that part runs
// in both branches. On success it ends with ComputeInitStats, which leaves the first step in
// fvStep.
AkStatus GZLOptimizerForGZLM::ComputeInitialValues() {
    const auto analysis = fSettings.GetEffectAnalysisType();
    const bool lr = fSettings.GetEffectAnalysisStat() == GZLConst_800::EFFECT_STAT_LR;
    const bool gee = fSettings.GetGZLModelType() == GZLConst_800::MODEL_GEE;
    // The starting Hessian and parameters are retained for likelihood-ratio tests of type III
    // effects, and for GEE models also for type I.
    const bool wantInit = ((analysis == AkConst::ANALYSIS_TYPE_III || analysis == AkConst::ANALYSIS_TYPE_I_AND_III) && lr) ||
                          (gee && (analysis == AkConst::ANALYSIS_TYPE_I || analysis == AkConst::ANALYSIS_TYPE_I_AND_III) && lr);
    const std::vector<double>& given = fSettings.GetInitParams();
    AkStatus status;
    // A GEE model with an iteration limit of 0 ignores the supplied values and computes its own
    // start.
    if (given.empty() || (gee && fMaxIterations == 0)) {
        status = InitialBeta(wantInit);
    } else {
        GZLPreStatFactory pre(fDesignMatrix);
        AkSymMatrix* full = nullptr;
        AkBitSet kept;
        const int dist = fSettings.GetDistType();
        if (dist == AkConst::DIST_ORDINAL_MULTINOMIAL) {
            // The supplied values drive the fit, while fvInitParams still gets the computed start
            // for the later tests. A failure here is tolerated and leaves fvInitParams unchanged.
            if (wantInit && pre.ComputeInitBetaForOrdinal().IsOK())
                fvInitParams = pre.GetInitBeta();
            status = pre.ComputeInitRedunOrdinal(kept, fInitHessian, wantInit, full);
        } else if (dist == AkConst::DIST_NOMINAL_MULTINOMIAL) {
            if (wantInit && pre.ComputeInitBetaForNominal().IsOK())
                fvInitParams = pre.GetInitBeta();
            status = pre.ComputeInitRedunNominal(kept, fInitHessian, wantInit, full);
        } else {
            status = pre.ComputeInitRedunInfo(kept, fInitHessian, wantInit, full);
        }
        fpXXExtended.reset(full);
        if (status.IsError())
            return status;
        fReferenceAliased = pre.GetRedunInitHess();
        if (dist != AkConst::DIST_NOMINAL_MULTINOMIAL)
            fInitHessianAliased = fReferenceAliased;
        fNBadRecords = pre.GetNBadRecords();
        fStatFactory.SetInitRedunInfo(fReferenceAliased);
        const std::size_t n = static_cast<std::size_t>(fNParams);
        // An estimated scale travels as the last supplied value. With 5 parameters, 6 values are
        // expected then and 5 otherwise; any other length is an error, because the values could
        // not be assigned to parameters reliably.
        const std::size_t wanted = fbScaleByML ? n + 1 : n;
        if (given.size() != wanted)
            return Error(GZLStatus::kInitialParameterNumberInvalid);
        fvEstimates.assign(given.begin(), given.begin() + static_cast<std::ptrdiff_t>(n));
        if (fbScaleByML) {
            fScale = given.back();
            fLastScale = fScale;
        }
        if (fbKByML) {
            const double k = fSettings.GetInitDistParam();
            // Without a supplied starting k the iteration begins at 1, whose logarithm is 0. k is
            // updated on the log scale, so the start has to be positive.
            fK = AkMV::IsMissing(k) ? 1.0 : k;
            fLastK = fK;
        }
        fvLastEstimates = fvEstimates;
        if (dist == AkConst::DIST_NOMINAL_MULTINOMIAL) {
            fReferenceAliased = AkBitSet(fNParams);
            fReferenceAliased.SetRange(0, fNParams - 1, true);
            fStatFactory.SetInitRedunInfo(fReferenceAliased);
            status = ComputeLLGradHessian();
            if (!status.IsError()) {
                ComputeHInverseS(false, true);
                fStatFactory.SetInitRedunInfo(fReferenceAliased);
            }
        }
        // Redundant entries are zeroed even if the caller supplied something else for them, and
        // the last accepted estimates are brought in line, because UpdateParameters steps from
        // those.
        if (!status.IsError()) {
            ZeroOutRedunPars(true);
            fvLastEstimates = fvEstimates;
        }
    }
    if (status.IsError())
        return status;
    fInitPhi = fScale;
    fInitK = fK;
    fLatestAliased = fReferenceAliased;
    if (status.IsWarning())
        AddWarning(status);
    if (fbDisplay)
        fInitHessian.Display();
    status = ComputeInitStats();
    // The log-likelihood at the start becomes the yardstick for the first iteration; without it
    // the first step would be judged against the constructor's 0.
    if (!status.IsError())
        fPrevKernelLL = fKernelLL;
    if (fbDisplay)
        Display();
    return status;
}

// Evaluates the model at the starting point, inverts the Hessian and leaves the first Newton step
// in fvStep, which the loop applies before it computes one of its own. With a scale of 0 nothing
// is inverted.
AkStatus GZLOptimizerForGZLM::ComputeInitStats() {
    AkStatus status = ComputeLLGradHessian();
    if (!status.IsError() && fScale > 0.0) {
        ComputeHInverseS(true, false);
        SetConstPartLL();
        if (fbSingularHessian) {
            status = Warning(GZLStatus::kSingularHessian);
            AddWarning(status);
        }
        if (fpListener != nullptr) {
            // The original-scale estimates are refreshed first because ReportProgress shows those
            // when the design is transformed.
            const AkStatus refresh = RefreshOriginalEstimates();
            if (refresh.IsError())
                return refresh;
            ReportProgress(nullptr);
        }
    }
    return status;
}

// Splits the full log-likelihood into the kernel, which changes with the estimates, and a constant
// part summed once here. If the settings ask for the kernel only, fConstLL stays missing and full
// equals kernel. The packed form is kept for ComputePostStats to reuse.
void GZLOptimizerForGZLM::SetConstPartLL() {
    if (fSettings.GetLLType() != GZLConst_800::LL_FULL) {
        fFullLL = fKernelLL;
        return;
    }
    const int dist = fSettings.GetDistType();
    fbConstPartPerScale =
        dist == AkConst::DIST_BINOMIAL || dist == AkConst::DIST_POISSON || dist == AkConst::DIST_NEGATIVE_BINOMIAL;
    GZLPostStatFactory post(fDesignMatrix);
    if (fbKByML)
        post.SetParam(fK);
    // Only the constant part is read here; the deviance and Pearson sums come at the end.
    post.ComputeConstantPart(fvEstimates, fScale);
    fConstLL = post.GetLikeliConstPartValue();
    const GZLPackedConstantPart& packed = post.GetPackedConstantPart();
    fPackedConstPart = packed.known ? packed.value : AkMV::Missing();
    fPackedConstPhi = packed.phi;
    // For binomial, Poisson and negative binomial models the constant is held undivided and
    // divided by the scale when used. A kernel of -80, a constant of -120 and a scale of 2 give
    // -80 - 60 = -140.
    double c = AkMV::IsMissing(fConstLL) ? 0.0 : fConstLL;
    if (fbConstPartPerScale && !AkMV::IsMissing(fConstLL))
        c /= fScale;
    fFullLL = fKernelLL + c;
}

// Refreshes the full log-likelihood inside the loop from the constant part found at the start.
// Without a listener the constant may be left out, since no step decision uses this value: halving
// and convergence look at the kernel. ComputeScaleAndStats sets the final value when the constant
// is known.
void GZLOptimizerForGZLM::ComputeFullLogLikelihood() {
    double c = 0.0;
    if (fpListener != nullptr && fSettings.GetLLType() == GZLConst_800::LL_FULL && !AkMV::IsMissing(fConstLL))
        c = fConstLL;
    if (fbConstPartPerScale && fbScaleByML && !AkMV::IsMissing(fConstLL))
        c = fConstLL / fScale;
    fFullLL = fKernelLL + c;
}

// Detects a scale that is zero up to roundoff, or a negative estimated k, and puts the fit into a
// defined degenerate state. It runs before every likelihood evaluation and once more at the end of
// BuildModel. An OK status means the scale is usable; a warning tells ComputeLLGradHessian not to
// evaluate.
AkStatus GZLOptimizerForGZLM::HandleZeroScaleOrK() {
    const int r = fReferenceAliased.InSet() + (ExtraParameter() ? 1 : 0);
    if (fScale > 0.0) {
        const GZLDataStats& stats = fDesignMatrix.GetDataStats();
        const bool weighted = fSettings.GetRegrWeightVar() >= 0;
        const DataStat& dep = weighted ? stats.GetDependentW2Stat() : stats.GetDependentStat();
        // Q measures the size of the response: about its mean with an intercept, about 0 without
        // (the weighted sum of squares, never negative).
        double q = dep.sumOfSquares;
        // Moves the sum of squares from about the mean to about zero. For responses 1 and 3 with
        // unit weights, 2 + 2 * 2 * 2 = 10, which is 1 + 9.
        if (!fSettings.GetInterceptUse())
            q += dep.weightedCount * dep.mean * dep.mean;
        // The limit follows the size of the response, so data in small units are not mistaken for
        // a perfect fit. With r = 5 and q = 1000 it is about 1.1e-12; the cap of 1e-8 takes over
        // once r * q passes roughly 4.5e7.
        const double threshold = std::min(1e-8, r * q * kTwoToMinus52);
        if (fScale < threshold)
            fScale = 0.0;
    }
    if (fScale <= 0.0 || (fbKByML && fK < 0.0)) {
        const int n = fNParams + (ExtraParameter() ? 1 : 0);
        // Derivatives and the full log-likelihood do not exist at a zero scale. They are marked
        // missing at full size, including the extra slot, so that code indexing them still finds
        // the expected dimensions.
        fvGradient.assign(static_cast<std::size_t>(n), AkMV::Missing());
        fHessian.SetNRows(n, true);
        fHessianInv.SetNRows(n, true);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j <= i; ++j) {
                fHessian.SetElem(i, j, AkMV::Missing());
                fHessianInv.SetElem(i, j, AkMV::Missing());
            }
        fFullLL = AkMV::Missing();
        fDeviance = 0.0;
        fPearson = 0.0;
        AkStatus last = Warning(GZLStatus::kScaleIsZero);
        AddWarning(last);
        // Only an estimated scale that falls to zero is taken as a perfect fit; a fixed scale says
        // nothing about the residuals.
        if (fbScaleByML) {
            last = Warning(GZLStatus::kPerfectFit);
            AddWarning(last);
            fbPerfectFit = true;
        }
        return last;
    }
    return AkStatus();
}

// Evaluates kernel log-likelihood, gradient and Hessian at the current estimates, scale and k, and
// overwrites the members holding them. The loop therefore saves copies beforehand in case the
// trial point is rejected.
AkStatus GZLOptimizerForGZLM::ComputeLLGradHessian() {
    const auto method = fSettings.GetHessianCompMethod();
    // The hybrid method starts with the expected Hessian and changes to the observed one when the
    // total count passes the limit. With a limit of 3, the start and iterations 1 to 3 use Fisher
    // scoring and iteration 4 is the first Newton-Raphson step.
    fbFisher = !(method == AkConst::HESSIAN_NEWTON_RAPHSON ||
                 (method == AkConst::HESSIAN_HYBRID && fTotalIterations > fSettings.GetFNIteration()));
    AkStatus status = HandleZeroScaleOrK();
    if (!status.IsOK())
        return status;
    if (fbKByML && !fStatFactory.SetParam(fK)) {
        fNBadRecords = fStatFactory.GetNBadRecords();
        return status;
    }
    status = fStatFactory.Compute(fvEstimates, fScale, fbFisher, false, false);
    fNBadRecords = fStatFactory.GetNBadRecords();
    if (status.IsError())
        return status;
    // Members are replaced after the error check, so a failed evaluation leaves the previous
    // gradient and Hessian standing.
    fvGradient = fStatFactory.GradientRef();
    fHessian = fStatFactory.HessianRef();
    fKernelLL = fStatFactory.GetLogLikeValue();
    if (AkMV::IsMissing(fKernelLL))
        return Error(GZLStatus::kCantBuildModel);
    return status;
}

// Inverts the current Hessian, updates the redundancy sets and, on request, solves for the step
// H^-1 g. The step stays in fvStep through all halvings of the next iteration, so this must not be
// called while trial points are still being tested.
void GZLOptimizerForGZLM::ComputeHInverseS(bool step, bool reset) {
    fHessianInv.SetNRows(fHessian.GetNRows(), true);
    AkBitSet fresh;
    // The Hessian is multiplied by the scale before the inversion so that the redundancy decision
    // does not depend on the size of the scale, and the result is multiplied again to restore it.
    // With H = 8 and scale 0.5: 8 * 0.5 = 4, inverse 0.25, times 0.5 gives 0.125 = 1/8.
    if (fSettings.GetLinkType() == AkConst::LINK_IDENTITY && fSettings.GetDistType() == AkConst::DIST_NORMAL) {
        AkSymMatrix scaled(fHessian);
        scaled.MultiplyByNumber(fScale);
        ComputeInverse(scaled, fHessianInv, fresh);
        fHessianInv.MultiplyByNumber(fScale);
    } else {
        ComputeInverse(fHessian, fHessianInv, fresh);
    }
    // A first call or a reset sets the reference. Later calls compare with it, so a parameter that
    // becomes redundant during the iteration marks the Hessian singular instead of silently
    // changing the model.
    if (fReferenceAliased.Size() == 0 || reset) {
        fReferenceAliased = fresh;
        fInitHessianAliased = fresh;
    } else if (fReferenceAliased.IsNewFalse(fresh, fNParams)) {
        fbSingularHessian = true;
    }
    fLatestAliased = fresh;
    if (step)
        fHessianInv.ComputeSV(fvGradient, fvStep);
}

// Steps from the last accepted values, not from the current ones. Repeated calls with a smaller
// alpha thus replace the earlier trial instead of adding to it.
void GZLOptimizerForGZLM::UpdateParameters(double alpha) {
    for (int i = 0; i < fNParams; ++i)
        fvEstimates[static_cast<std::size_t>(i)] =
            fvLastEstimates[static_cast<std::size_t>(i)] + alpha * fvStep[static_cast<std::size_t>(i)];
    // The extra entry is a step in the logarithm, which keeps scale and k positive whatever the
    // step's sign. A last scale of 2 and a step of 0.1 give 2 * e^0.1, about 2.21.
    if (ExtraParameter() && static_cast<int>(fvStep.size()) > fNParams) {
        const double s = alpha * fvStep[static_cast<std::size_t>(fNParams)];
        if (fbScaleByML)
            fScale = std::exp(std::log(fLastScale) + s);
        if (fbKByML)
            fK = std::exp(std::log(fLastK) + s);
    }
}

// Returns false when the iteration cannot go on from this point. The scale and k are tested
// separately because a zero scale comes back as a warning, which an error check alone would let
// through.
bool GZLOptimizerForGZLM::Evaluate(AkStatus& status) {
    status = ComputeLLGradHessian();
    return !(status.IsError() || fScale <= 0.0 || (fbKByML && fK <= 0.0));
}

// Makes the current point the base for the next step and for the convergence test. It must run
// after CheckForConvergence, which would otherwise compare the point with itself.
void GZLOptimizerForGZLM::AcceptIterate() {
    fPrevKernelLL = fKernelLL;
    fvLastEstimates = fvEstimates;
    fLastScale = fScale;
    fLastK = fK;
}

// Undoes a rejected step by restoring the derivatives saved at the start of the iteration and the
// last accepted parameters. All of these have to go back together, as they describe one and the
// same point.
void GZLOptimizerForGZLM::RestoreLastValues(const std::vector<double>& g, const AkSymMatrix& h, const AkSymMatrix& hi,
                                            double previousKernel) {
    fvGradient = g;
    fHessian = h;
    fHessianInv = hi;
    fKernelLL = previousKernel;
    fvEstimates = fvLastEstimates;
    fScale = fLastScale;
    fK = fLastK;
}

// Computes g' H^-1 g, a measure of how far the log-likelihood is from its maximum in units that do
// not depend on the parameters' scaling. Gradient and inverse of different sizes do not belong
// together, and the result is then missing.
double GZLOptimizerForGZLM::NewtonDecrement() const {
    if (fHessianInv.GetNRows() != static_cast<int>(fvGradient.size()))
        return AkMV::Missing();
    return fHessianInv.ComputeVSV(fvGradient);
}

// Applies the tests on log-likelihood, parameters and Hessian in turn; all enabled ones must pass,
// and a tolerance of 0 switches a test off. A likelihood-ratio refit uses its own log-likelihood
// tolerance and skips the other two. Besides the answer, it can move the iteration count or set
// the stopping criterion.
bool GZLOptimizerForGZLM::CheckForConvergence() {
    double llTol = fSettings.GetLLConCriterion();
    int llType = fSettings.GetLConvergeType();
    double pTol = fSettings.GetParamEstConCriterion();
    double hTol = fSettings.GetToleranceHessian();
    if (fbLRRefit) {
        llTol = fSettings.GetTolLogLikeTypeIandIII();
        llType = fSettings.GetLConvergeTypeTypeIandIII();
        pTol = 0.0;
        hTol = 0.0;
    }
    bool converged = true;
    if (llTol != 0.0) {
        // In relative form a change of 0.0005 on a previous value of -250 counts as about 2e-6.
        // The small guard keeps the division defined when the previous value is 0.
        double d = std::fabs(fKernelLL - fPrevKernelLL);
        if (llType == AkConst::CONV_RELATIVE)
            d /= std::fabs(fPrevKernelLL) + kRelativeGuard;
        converged = d < llTol;
    }
    if (converged && pTol != 0.0) {
        const bool relative = fSettings.GetPConvergeType() == AkConst::CONV_RELATIVE;
        double largest = 0.0;
        auto change = [&](double now, double last) {
            double d = std::fabs(now - last);
            if (relative)
                d /= std::fabs(last) + kRelativeGuard;
            largest = std::max(largest, d);
        };
        for (int i = 0; i < fNParams; ++i)
            change(fvEstimates[static_cast<std::size_t>(i)], fvLastEstimates[static_cast<std::size_t>(i)]);
        // Scale and k are compared as logarithms, the form in which UpdateParameters moves them.
        // Values that are not positive are left out because they have no logarithm.
        if (fbScaleByML && fScale > 0.0 && fLastScale > 0.0)
            change(std::log(fScale), std::log(fLastScale));
        if (fbKByML && fK > 0.0 && fLastK > 0.0)
            change(std::log(fK), std::log(fLastK));
        converged = largest < pTol;
    }
    if (converged && hTol != 0.0) {
        double q = NewtonDecrement();
        if (fSettings.GetHConvergeType() == AkConst::CONV_RELATIVE)
            q /= std::fabs(fKernelLL) + kRelativeGuard;
        converged = q < hTol;
    }
    // With a non-canonical link the expected and observed Hessians differ, so convergence under
    // Fisher scoring is not accepted as final for the hybrid method. Raising the count past the
    // limit makes the next evaluation use the observed Hessian.
    if (converged && !fSettings.IsCanonicalLink() && fSettings.GetHessianCompMethod() == AkConst::HESSIAN_HYBRID &&
        fbFisher) {
        converged = false;
        fTotalIterations = fSettings.GetFNIteration() + 1;
    }
    // The fit still counts as converged here; the warning and the stopping criterion record that
    // the gradient was not as small as the other tests suggest. DoMainLoop takes care not to
    // overwrite that criterion.
    if (converged && hTol == 0.0 && NewtonDecrement() > kLargeNewtonDecrement) {
        AddWarning(Warning(GZLStatus::kLargeHessianConvergence));
        fStoppingCriterion = GZLConst_800::STOP_LARGE_HESSIAN_CONVERGENCE;
    }
    return converged;
}

// Looks for complete or quasi-complete separation, where some estimates grow without bound. It
// applies to binomial models with a single dependent variable and to multinomial ones. A warning
// also serves as the signal for DoMainLoop to stop, and it sets the stopping criterion.
AkStatus GZLOptimizerForGZLM::CheckSeparation(bool duringIterations) {
    const int dist = fSettings.GetDistType();
    const bool applies = fSettings.IsSingleDependentForBinomial() || dist == AkConst::DIST_ORDINAL_MULTINOMIAL ||
                         dist == AkConst::DIST_NOMINAL_MULTINOMIAL;
    if (!applies || fCSIteration <= 0)
        return AkStatus();
    // The two calls cover complementary cases. With fCSIteration = 20, the call inside the loop
    // acts from iteration 20 on, while a fit that converges at iteration 8 is checked by the call
    // after convergence.
    if (duringIterations ? fIterations < fCSIteration : fIterations >= fCSIteration)
        return AkStatus();
    const AkStatus status = fStatFactory.CheckCSOrQCS(fvEstimates);
    if (status.IsWarning()) {
        AddWarning(status);
        if (status.GetErrorCode() == GZLStatus::kCompleteSeparation)
            fStoppingCriterion = GZLConst_800::STOP_COMPLETE_SEPARATION;
        else if (status.GetErrorCode() == GZLStatus::kQuasiCompleteSeparation)
            fStoppingCriterion = GZLConst_800::STOP_QUASI_COMPLETE_SEPARATION;
    }
    return status;
}

// Maps just the estimates for progress reports. Unlike BackTransform it leaves gradient and
// Hessian in the estimation scale, so it can be repeated during the loop without disturbing the
// iteration.
AkStatus GZLOptimizerForGZLM::RefreshOriginalEstimates() {
    if (!fDesignMatrix.IsTransformedScale())
        return AkStatus();
    const int dist = fSettings.GetDistType();
    const AkRectMatrix& s = dist == AkConst::DIST_ORDINAL_MULTINOMIAL   ? fDesignMatrix.GetExtendedScaleMatrix()
                            : dist == AkConst::DIST_NOMINAL_MULTINOMIAL ? fDesignMatrix.GetExtendedScaleMatrixNominal()
                                                                        : fDesignMatrix.GetScaleMatrix();
    if (!s.ComputeRV(fvEstimates, fvEstimatesOrig))
        return Error(GZLStatus::kInternalError);
    return AkStatus();
}

// With a countdown, reports when it reaches zero and then restarts it: a frequency of 5 gives a
// report on every fifth call. A null pointer means report now. Call RefreshOriginalEstimates
// first, since a transformed design is reported from fvEstimatesOrig.
void GZLOptimizerForGZLM::ReportProgress(int* countdown) {
    if (countdown != nullptr) {
        --*countdown;
        if (*countdown > 0)
            return;
    }
    if (fpListener == nullptr || !fpReporter)
        return;
    const std::vector<double>* estimates = fDesignMatrix.IsTransformedScale() ? &fvEstimatesOrig : &fvEstimates;
    const bool allInvalid = fStatus.GetErrorCode() == GZLStatus::kAllInvalidRecordsForLinkFunction;
    fpReporter->SetInfo(estimates, fScale, fK, fIterations, fStepHalvings, allInvalid ? AkMV::Missing() : fFullLL,
                        ProcessorClock(), fNBadRecords, allInvalid ? 0 : 1);
    fpListener->OnProgress(fpReporter.get());
    if (countdown != nullptr)
        *countdown = fSettings.GetIterationFrequency();
}

// Sends a report without results: missing values throughout and iteration number -1 to set it
// apart from real iterations. The placeholder estimates are a member because the reporter is given
// their address.
void GZLOptimizerForGZLM::ReportMarker() {
    if (fpListener == nullptr)
        return;
    if (!fpReporter)
        fpReporter = std::make_unique<GZLReporter>();
    fvMarkerEstimates.assign(static_cast<std::size_t>(std::max(0, ExtraParameter() ? fNParams - 1 : fNParams)),
                             AkMV::Missing());
    fpReporter->SetInfo(&fvMarkerEstimates, AkMV::Missing(), AkMV::Missing(), -1, 0, AkMV::Missing(), ProcessorClock(), 0, 0);
    fpListener->OnProgress(fpReporter.get());
}

// Iterates from the point left by ComputeInitialValues. One pass applies the stored step, halves
// it while the log-likelihood falls, computes the inverse and next step, and then tests
// separation, convergence, iteration limit and singularity, in that order. The point is accepted
// last. Breaking out early leaves acceptance to the code after the loop.
AkStatus GZLOptimizerForGZLM::DoMainLoop() {
    AkStatus status = fStatus;
    int countdown = fSettings.GetIterationFrequency();
    fIterations = 0;
    fbConverged = false;
    std::vector<double> savedGradient;
    // The size of the last step taken on a flat log-likelihood (infinite after any other).
    double lastFlatStepSize = std::numeric_limits<double>::infinity();
    AkSymMatrix savedHessian, savedInverse;
    while (true) {
        if (status.IsError() || (fpCancel != nullptr && fpCancel->GetCancel()))
            break;
        ++fIterations;
        ++fTotalIterations;
        fStepHalvings = 0;
        // Copies are needed because Evaluate overwrites gradient and Hessian at the first trial
        // point. They are restored if no step length turns out acceptable.
        savedGradient = fvGradient;
        savedHessian = fHessian;
        savedInverse = fHessianInv;
        // The step's size and the gain it promises (g' H^-1 g at the accepted point).
        double expectedGain = 0.0;
        double stepSize = 0.0;
        for (std::size_t i = 0; i < fvGradient.size() && i < fvStep.size(); ++i) {
            expectedGain += fvGradient[i] * fvStep[i];
            stepSize = std::max(stepSize, std::fabs(fvStep[i]));
        }
        UpdateParameters(1.0);
        if (!Evaluate(status)) {
            --countdown;
            break;
        }
        ComputeFullLogLikelihood();
        // An unchanged log-likelihood counts as success. The negated form also lets a NaN through
        // without halving; if it lasts, IsFiniteFit turns the result into an error after the loop.
        bool halvingOK = !(fKernelLL < fPrevKernelLL);
        // Near the maximum the log-likelihood is flat to its roundoff: the step promised no gain
        // it can show, and it moved by no more than that either way. Such a change is no change:
        // the step, which the gradient determines far better than the log-likelihood does, is
        // taken instead of being halved for a loss that is only roundoff.
        const double roundoff = LogLikeRoundoff(fPrevKernelLL);
        const bool flat = std::fabs(expectedGain) <= roundoff && std::fabs(fKernelLL - fPrevKernelLL) <= roundoff;
        if (flat)
            halvingOK = true;
        double alpha = 1.0;
        // Tries 1/2, 1/4, 1/8 and so on of the full step, measured from the last accepted point.
        // After three halvings alpha is 0.125. With a limit of 0 halvings, a falling
        // log-likelihood goes straight to the failure branch below.
        while (!halvingOK && fStepHalvings < fMaxStepHalvings) {
            alpha *= 0.5;
            ++fStepHalvings;
            UpdateParameters(alpha);
            if (!Evaluate(status))
                break;
            ComputeFullLogLikelihood();
            halvingOK = !(fKernelLL < fPrevKernelLL);
        }
        // Done once, after the step length is settled, because it replaces fvStep with the step
        // for the next iteration. The convergence and flatness tests below also rely on the fresh
        // inverse.
        if (!status.IsError())
            ComputeHInverseS(true, false);
        // No tried fraction of the step avoided a loss. The fit returns to the last accepted point
        // and ends with a warning, so the estimates reached so far remain available.
        if (!halvingOK && status.IsOK()) {
            if (fbDisplay)
                Display();
            status = Warning(GZLStatus::kStepHalvingProblem);
            AddWarning(status);
            fStoppingCriterion = GZLConst_800::STOP_STEP_HALVING;
            RestoreLastValues(savedGradient, savedHessian, savedInverse, fPrevKernelLL);
            ComputeFullLogLikelihood();
            break;
        }
        if (status.IsError())
            break;
        status = CheckSeparation(true);
        if (!status.IsOK())
            break;
        bool converged = CheckForConvergence();
        if (!converged && flat && stepSize >= lastFlatStepSize) {
            // Flat log-likelihood and steps that no longer shrink: the iteration moves only
            // through the roundoff of the gradient, closer than any tolerance it could still
            // meet. Converged, unless the hybrid method has still to switch to Newton-Raphson
            // (as CheckForConvergence does): then on with the observed Hessian.
            converged = !(!fSettings.IsCanonicalLink() && fSettings.GetHessianCompMethod() == AkConst::HESSIAN_HYBRID &&
                          fbFisher);
            if (!converged)
                fTotalIterations = fSettings.GetFNIteration() + 1;
        }
        // Shrinking is judged only between consecutive flat iterations. After any other iteration
        // the value is infinite, so a single flat step can never satisfy the test above.
        lastFlatStepSize = flat ? stepSize : std::numeric_limits<double>::infinity();
        if (fbDisplay)
            Display();
        if (converged) {
            fbConverged = true;
            // Keeps the more specific criterion that CheckForConvergence may have set in this
            // pass.
            if (fStoppingCriterion != GZLConst_800::STOP_LARGE_HESSIAN_CONVERGENCE)
                fStoppingCriterion = GZLConst_800::STOP_CONVERGED;
            status = CheckSeparation(false);
            break;
        }
        // Tested after convergence, so a fit that converges exactly on the last permitted
        // iteration is reported as converged and not as stopped by the limit.
        if (!status.IsError() && fIterations >= fMaxIterations) {
            status = Warning(GZLStatus::kLoopIterLargeMaxIter);
            AddWarning(status);
            fStoppingCriterion = GZLConst_800::STOP_MAX_ITERATIONS;
            break;
        }
        if (!status.IsError() && fbSingularHessian) {
            fStoppingCriterion = GZLConst_800::STOP_SINGULAR_HESSIAN;
            break;
        }
        if (fpListener != nullptr) {
            const AkStatus refresh = RefreshOriginalEstimates();
            if (refresh.IsError())
                return refresh;
            ReportProgress(&countdown);
        }
        AcceptIterate();
    }
    // A cancellation breaks out of the loop with the status unchanged; it is turned into an error
    // here so that a half-finished fit is not taken for a model.
    if (!status.IsError() && fpCancel != nullptr && fpCancel->GetCancel())
        status = Error(AkCommon_820::AkStatusCodes::kCancelled);
    if (fpListener != nullptr && !status.IsError() && countdown != fSettings.GetIterationFrequency()) {
        const AkStatus refresh = RefreshOriginalEstimates();
        if (refresh.IsError())
            return refresh;
        ReportProgress(nullptr);
    }
    if (!status.IsError())
        AcceptIterate();
    // During the loop the singularity test covers the regression parameters. This extra inversion
    // asks whether the slot of the scale or k is redundant as well. It calls ComputeInverse
    // directly, so the reference and latest sets keep their loop values.
    if (!status.IsError() && !fbSingularHessian && ExtraParameter()) {
        AkBitSet fresh;
        fHessianInv.SetNRows(fHessian.GetNRows(), true);
        ComputeInverse(fHessian, fHessianInv, fresh);
        fbRedundantPhiOrK = !fresh.IsIn(fNParams);
        if (fbRedundantPhiOrK) {
            fbSingularHessian = true;
            fStoppingCriterion = GZLConst_800::STOP_SINGULAR_HESSIAN_WITH_SCALE;
        }
    }
    if (!status.IsError() && fbSingularHessian) {
        // The same singularity gets a different code depending on whether the fit had converged
        // before it was found.
        status = Warning(fbConverged ? GZLStatus::kHessianNotPositiveDefinite : GZLStatus::kSingularHessian);
        AddWarning(status);
    }
    return status;
}

// ---- post-estimation ----

AkStatus GZLOptimizerForGZLM::ComputePostStats(GZLPackedMeanCounts& meanCounts) {
    // First statistics pass: constant part, deviance and Pearson chi-square at the final
    // estimates. The packed mean counts go out through the parameter so that
    // ComputeSecondPostStats can work from them. If the factory does not accept k, the fixed-scale
    // log-likelihoods fall back to the kernel, with a warning.
    GZLPostStatFactory post(fDesignMatrix);
    if (fbKByML && !post.SetParam(fK)) {
        fFullLLScaleFixed = fKernelLL;
        fKernelLLScaleFixed = fKernelLL;
        AddWarning(Warning(GZLStatus::kDeviancePearsonConstLikelihoodMissing));
        return AkStatus();
    }
    // The constant part does not depend on the estimates: the one summed at the starting point
    // serves at the same scale.
    if (!AkMV::IsMissing(fPackedConstPart))
        post.UsePackedConstantPart(GZLPackedConstantPart{true, fPackedConstPart, fPackedConstPhi});
    const AkStatus status = post.Compute(fvEstimates, fScale);
    meanCounts = post.GetPackedMeanCounts();
    fFullLLScaleFixed = fKernelLL;
    fKernelLLScaleFixed = fKernelLL;
    if (status.IsError()) {
        AddWarning(Warning(GZLStatus::kDeviancePearsonConstLikelihoodMissing));
        return status;
    }
    // Fitted probabilities numerically 0 or 1 mean separated data: the fit is kept, with the
    // warning that some estimates run off to infinity (whether or not a separation check ran).
    if (post.HasFittedProbabilityAtLimit())
        AddWarning(Warning(GZLStatus::kFittedProbabilityZeroOrOne));
    fConstLL = post.GetLikeliConstPartValue();
    if (!AkMV::IsMissing(fConstLL))
        fFullLLScaleFixed += fConstLL;
    fDeviance = post.GetDevianceValue();
    fPearson = post.GetPearsonValue();
    // A statistic of exactly 0 matters here only if the scale is to be derived from it, as the
    // scale would then be 0 as well.
    if (fDeviance == 0.0 && fScaleMethod == GZLConst_800::SCALE_DEVIANCE) {
        fbPerfectFit = true;
        AddWarning(Warning(GZLStatus::kDevianceChiSquareIsZero));
    }
    if (fPearson == 0.0 && fScaleMethod == GZLConst_800::SCALE_PEARSON) {
        fbPerfectFit = true;
        AddWarning(Warning(GZLStatus::kPearsonChiSquareIsZero));
    }
    return status;
}

// Estimates the scale as deviance or Pearson chi-square over the residual degrees of freedom. It
// needs the sums from ComputePostStats, and when that pass did not end with an OK status the scale
// is left alone.
AkStatus GZLOptimizerForGZLM::RecomputeScaleParam(const AkStatus& status) {
    if (!status.IsOK())
        return status;
    const int dist = fSettings.GetDistType();
    // The number of observations depends on the response: cases in general, rows of the aggregated
    // data for a single binomial dependent, and rows times categories minus one for multinomial
    // models. 50 rows with 3 categories count as 100.
    double n = fDesignMatrix.GetNumOfCases();
    if (fSettings.IsSingleDependentForBinomial())
        n = fDesignMatrix.GetNumOfRowsForDP();
    else if (dist == AkConst::DIST_ORDINAL_MULTINOMIAL || dist == AkConst::DIST_NOMINAL_MULTINOMIAL)
        n = static_cast<double>(fDesignMatrix.GetNumOfRowsForDP()) * (fSettings.GetDependentSize() - 1);
    // Only parameters that are kept use up degrees of freedom, and an estimated k uses one more.
    // With n = 100, 4 kept parameters and an estimated k, 95 remain, and a deviance of 190 gives a
    // scale of 2.
    double df = n - fReferenceAliased.InRange(0, fNParams - 1);
    if (fbKByML)
        df -= 1.0;
    // Fractional frequency weights can leave no (or negative) degrees of freedom: the scale
    // stays as it is.
    if (df <= 0.0) {
        const AkStatus warning = Warning(GZLStatus::kDegreeFreedomIsZero);
        AddWarning(warning);
        return warning;
    }
    const bool deviance = fScaleMethod == GZLConst_800::SCALE_DEVIANCE;
    const double scale = (deviance ? fDeviance : fPearson) / df;
    const GZLDataStats& stats = fDesignMatrix.GetDataStats();
    const DataStat& dep = fSettings.GetRegrWeightVar() >= 0 ? stats.GetDependentW2Stat() : stats.GetDependentStat();
    double q = dep.sumOfSquares;
    if (!fSettings.GetInterceptUse())
        q += dep.weightedCount * dep.mean * dep.mean;
    const int r = fReferenceAliased.InRange(0, fNParams - 1);
    // A scale this small is roundoff of a perfect fit. The statistic is set to exactly 0 and the
    // scale to 1, so the divisions in RecomputeLSH that follow leave everything unchanged instead
    // of blowing up.
    if (scale < std::min(1e-8, r * q * kTwoToMinus52)) {
        const AkStatus warning =
            Warning(deviance ? GZLStatus::kDevianceChiSquareIsZero : GZLStatus::kPearsonChiSquareIsZero);
        AddWarning(warning);
        (deviance ? fDeviance : fPearson) = 0.0;
        fbPerfectFit = true;
        fScale = 1.0;
        return warning;
    }
    fScale = scale;
    return status;
}

// Brings gradient, Hessian, inverse and, for three distributions, the constant part to the new
// scale. Plain division by fScale is right for quantities held at a scale of 1. The members change
// in place, so a second call would apply the scale twice.
void GZLOptimizerForGZLM::RecomputeLSH() {
    for (double& g : fvGradient)
        g /= fScale;
    fHessianInv.MultiplyByNumber(fScale);
    fHessian.MultiplyByNumber(1.0 / fScale);
    const int dist = fSettings.GetDistType();
    if ((dist == AkConst::DIST_BINOMIAL || dist == AkConst::DIST_POISSON || dist == AkConst::DIST_NEGATIVE_BINOMIAL) &&
        !AkMV::IsMissing(fConstLL))
        fConstLL /= fScale;
}

// Second statistics pass, which needs the final scale: robust covariance part, log-likelihood at
// the new scale, and the Lagrange multiplier test if the factory offers one. Failure adds a
// warning and leaves the earlier results standing.
void GZLOptimizerForGZLM::ComputeSecondPostStats(const GZLPackedMeanCounts& meanCounts) {
    // The score test takes the parameters' covariance in information form: the fit's inverse
    // carries the log-likelihood sign by now.
    AkSymMatrix covariance;
    const AkSymMatrix* given = nullptr;
    // With an estimated scale no covariance is passed, and the factory gets a null pointer. The
    // local matrix has to live until Compute is done, because only its address is handed over.
    if (!fbScaleByML) {
        covariance = GetHessianInvMatrixWithoutScalePart();
        covariance.ChangeSign();
        given = &covariance;
    }
    // After a Newton-Raphson fit fHessian is the observed one, so a separate matrix is supplied to
    // the factory. This object keeps ownership, and GetHessianMatrixForWe prefers that matrix from
    // then on.
    if (!fbFisher)
        fpPredictionHessian = std::make_unique<GZLHessianMatrix>(fNParams, fSettings, nullptr, false);
    GZLSecondPostStatFactory second(fDesignMatrix, given, fpPredictionHessian.get());
    if (fbKByML && !second.SetParam(fK))
        AddWarning(Warning(GZLStatus::kLogLikelihoodCovarianceNotSucceed));
    second.UsePackedMeanCounts(meanCounts);
    const AkStatus status = second.Compute(fScale, fvEstimates);
    if (status.IsError()) {
        AddWarning(Warning(GZLStatus::kLogLikelihoodCovarianceNotSucceed));
        return;
    }
    if (fSettings.GetCovbType() == AkConst::COVB_ROBUST)
        fRobustMiddle = *second.GetPartRobCovValue();
    // Replaces the kernel from the fit, which belonged to the scale used during the iteration, by
    // the value at the scale just derived.
    if (fScaleMethod == GZLConst_800::SCALE_DEVIANCE || fScaleMethod == GZLConst_800::SCALE_PEARSON)
        fKernelLL = second.GetLogLikeValue();
    if (second.GetNBadRecordsForScore() > 0)
        AddWarning(Warning(GZLStatus::kInvalidRecordsForLinkFunction));
    if (const IGZLLagrangeMultiplierTest* lm = second.GetLMP()) {
        fLMValue = lm->GetValue();
        fLMPValue = lm->GetPValue();
        fLMDF = lm->GetDF();
        fLMSigLess = lm->GetPValueForHypKLessZero();
        fLMSigGreater = lm->GetPValueForHypKGreaterZero();
        fLMSigNonDir = lm->GetPValueForHypKNotEqualZero();
        if (fSettings.GetDistType() == AkConst::DIST_INVERSE_GAUSSIAN && fbPerfectFit) {
            fLMValue = AkMV::Missing();
            fLMPValue = AkMV::Missing();
        }
    }
}

// Completes a fit after BuildModel. The order matters: the first pass yields deviance and Pearson,
// the scale follows from them, gradient and Hessian are rescaled, and the second pass then works
// at the new scale. A status of error from the fit is returned without computing anything.
AkStatus GZLOptimizerForGZLM::ComputeScaleAndStats(bool useGiven, double givenScale) {
    AkStatus status = fStatus;
    if (status.IsError())
        return status;
    // Both statistics passes run at fvEstimates, which nothing between them changes.
    GZLPackedMeanCounts meanCounts;
    status = ComputePostStats(meanCounts);
    if (fScaleMethod == GZLConst_800::SCALE_DEVIANCE || fScaleMethod == GZLConst_800::SCALE_PEARSON) {
        // A positive scale from the caller takes the place of the derived one, which lets another
        // fit impose its own scale. Zero or a negative value falls back to the estimate.
        if (useGiven && givenScale > 0.0)
            fScale = givenScale;
        else
            RecomputeScaleParam(status);
        RecomputeLSH();
    }
    ComputeSecondPostStats(meanCounts);
    if (fScaleMethod == GZLConst_800::SCALE_DEVIANCE || fScaleMethod == GZLConst_800::SCALE_PEARSON) {
        // The log-likelihoods at the deviance- or Pearson-based scale just set.
        fKernelLLScaleFixed = fKernelLL;
        fFullLLScaleFixed = AkMV::IsMissing(fConstLL) ? fKernelLL : fKernelLL + fConstLL;
    }
    if (!status.IsError() && !AkMV::IsMissing(fConstLL))
        fFullLL = fKernelLL + fConstLL;
    // A deviance, Pearson chi-square, scale or log-likelihood that overflowed is no fit either:
    // the model is not built and nothing of it is exported.
    for (double v : {fDeviance, fPearson, fScale, fKernelLL, fFullLL}) {
        if (!status.IsError() && !std::isfinite(v)) {
            status = Error(GZLStatus::kInvalidRecordsOverflow);
            fbModelBuilt = false;
            fStatus = status;
            return status;
        }
    }
    fStatus = status;
    // The returned status shows the most recent warning, while the full list remains in
    // fvWarnings.
    if (!fvWarnings.empty())
        fStatus = fvWarnings.back();
    return fStatus;
}

// Adjusts the full log-likelihood for the normal, identity-link case of one model type and leaves
// all others untouched. It adds to fFullLL in place, so it should run once, after
// ComputeScaleAndStats has set the value.
void GZLOptimizerForGZLM::ComputeLLForGLMMToLRAndREPL() {
    if (fSettings.GetGZLModelType() != GZLConst_800::MODEL_GZLMMM ||
        fSettings.GetThetaEstTypeGZLMMM() != GZLConst_800::THETA_EST_ML_AND_REML ||
        fSettings.GetLinkType() != AkConst::LINK_IDENTITY || fSettings.GetDistType() != AkConst::DIST_NORMAL)
        return;
    constexpr double kLog2Pi = 1.8378770664093456;
    const int r = fReferenceAliased.InRange(0, fNParams - 1);
    // Removing r estimated parameters from the likelihood gives a term for each in the scale and 2
    // pi. For r = 3 and a scale of 1 the first part is 0.5 * 3 * 1.8379, about 2.757; half the sum
    // of logs is then taken off.
    fFullLL += 0.5 * r * (std::log(fScale) + kLog2Pi) - 0.5 * fSumOfLogs;
    // The sum of logs belongs to the transformed design. Adding the logarithms of the diagonal
    // scale factors of the kept parameters brings the value back to the original design.
    if (fDesignMatrix.IsTransformedScale()) {
        const AkRectMatrix& s = fDesignMatrix.GetScaleMatrix();
        double logProduct = 0.0;
        for (int i = 0; i < fNParams && i < s.GetNRows(); ++i)
            if (fReferenceAliased.IsIn(i))
                logProduct += std::log(s.GetElem(i, i));
        fFullLL += logProduct;
    }
}

// Chooses the Hessian of the regression parameters from three sources: the separate matrix made
// after a Newton-Raphson fit, fHessian itself when it has no scale slot, or its leading block. The
// block is cached at the first call, so call this after the Hessian is final.
const AkSymMatrix& GZLOptimizerForGZLM::GetHessianMatrixForWe() {
    if (fpPredictionHessian) {
        fPredictionHessianNoScale = fpPredictionHessian->GetValueWithoutScalePart();
        return fPredictionHessianNoScale;
    }
    if (!fbScaleByML)
        return fHessian;
    if (!fbPredictionHessianNoScale) {
        fPredictionHessianNoScale = LeadingBlock(fHessian, fNParams);
        fbPredictionHessianNoScale = true;
    }
    return fPredictionHessianNoScale;
}

// Inverts the matrix chosen by GetHessianMatrixForWe and caches the result. The inverse is of the
// regression block alone, which differs from the block of the full inverse returned by
// GetHessianInvMatrixWithoutScalePart.
const AkSymMatrix& GZLOptimizerForGZLM::GetHessianInvMatrixForWe() {
    if (!fbPredictionHessianInv) {
        AkSymMatrix h = GetHessianMatrixForWe();
        // fHessian carries the log-likelihood sign after BuildModel and must be flipped for the
        // Cholesky inversion; the separate matrix is used as it stands. The flip acts on a local
        // copy, so the stored Hessian keeps its sign.
        if (!fpPredictionHessian)
            h.ChangeSign();
        AkBitSet aliased;
        fPredictionHessianInv.SetNRows(h.GetNRows(), true);
        ComputeInverse(h, fPredictionHessianInv, aliased);
        fbPredictionHessianInv = true;
    }
    return fPredictionHessianInv;
}

// ---- results ----

std::vector<double> GZLOptimizerForGZLM::GetGradientVectorWithoutScalePart() const {
    // Drops the last entry when scale or k was estimated: with 5 regression parameters a gradient
    // of 6 entries is cut to 5.
    return ExtraParameter() ? Leading(fvGradient, fNParams) : fvGradient;
}

AkSymMatrix GZLOptimizerForGZLM::GetHessianMatrixWithoutScalePart() const {
    return ExtraParameter() ? LeadingBlock(fHessian, fNParams) : fHessian;
}

AkSymMatrix GZLOptimizerForGZLM::GetHessianInvMatrixWithoutScalePart() const {
    // This is the block of the full inverse, not the inverse of the block. It therefore still
    // contains the uncertainty that comes from estimating the scale or k along with the
    // coefficients.
    return ExtraParameter() ? LeadingBlock(fHessianInv, fNParams) : fHessianInv;
}

// Returns v = H^-1 g and q = g' v. Both follow the current sign of fHessianInv, which BuildModel
// flips at its end, so a caller has to expect the log-likelihood sign afterwards.
void GZLOptimizerForGZLM::ComputeInitForProConf(double& q, std::vector<double>& v) const {
    fHessianInv.ComputeSV(fvGradient, v);
    q = 0.0;
    for (std::size_t i = 0; i < v.size() && i < fvGradient.size(); ++i)
        q += fvGradient[i] * v[i];
}

// Drops the kernel log-likelihood, gradient and Hessian; the estimates, scale and inverse Hessian
// stay. NewtonDecrement then returns missing if an inverse is still held, because the sizes no
// longer match.
void GZLOptimizerForGZLM::ClearValues() {
    fKernelLL = AkMV::Missing();
    fvGradient.clear();
    fHessian = AkSymMatrix();
}

void GZLOptimizerForGZLM::Display() const {
    AkDisplay_820::DisplayText(1, "GZLOptimizerForGZLM display start");
    AkDisplay_820::DisplayI("Iterations", fIterations);
    AkDisplay_820::DisplayI("Step halvings", fStepHalvings);
    AkDisplay_820::DisplayDV("Estimates", fvEstimates, false);
    AkDisplay_820::DisplayD("Scale", fScale);
    AkDisplay_820::DisplayD("k", fK);
    AkDisplay_820::DisplayD("Kernel log likelihood", fKernelLL);
    AkDisplay_820::DisplayD("Full log likelihood", fFullLL);
    AkDisplay_820::DisplayDV("Gradient", fvGradient, false);
    fHessian.Display();
    fReferenceAliased.Display();
    fLatestAliased.Display();
    AkDisplay_820::DisplayD("Deviance", fDeviance);
    AkDisplay_820::DisplayD("Pearson", fPearson);
    AkDisplay_820::DisplayI("Stopping criterion", fStoppingCriterion);
    DisplayLagrangeMultiplier(fLMValue, fLMPValue, fLMDF, fLMSigLess, fLMSigGreater, fLMSigNonDir);
    AkDisplay_820::DisplayI("Bad records", fNBadRecords);
    AkDisplay_820::DisplayB("Scale by ML", fbScaleByML);
    AkDisplay_820::DisplayB("k by ML", fbKByML);
    AkDisplay_820::DisplayB("Fisher", fbFisher);
    // The quadratic form and the factory's dump are costlier and longer, so they depend on the
    // second switch, as copied at the start of BuildModel.
    if (fbLoopDisplay) {
        AkDisplay_820::DisplayD("g' H^-1 g", NewtonDecrement());
        fStatFactory.Display();
    }
    AkDisplay_820::DisplayText(1, "GZLOptimizerForGZLM display end");
}

// Everything the fit holds, whatever the switches say: the summary of Display, the last accepted
// iterate, the initial and inverse Hessians with their aliased sets, the score test, the
// settings that bound the loop, the convergence measures in both forms and the iteration
// factory's dump.
void GZLOptimizerForGZLM::DebugDisplay() const {
    using namespace AkDisplay_820;
    DisplayText(1, "GZLOptimizerForGZLM debug display start");
    DisplayI("Iterations", fIterations);
    DisplayI("Total iterations", fTotalIterations);
    DisplayI("Step halvings", fStepHalvings);
    DisplayI("Maximum iterations", fMaxIterations);
    DisplayI("Maximum step halvings", fMaxStepHalvings);
    DisplayI("Separation check iteration", fCSIteration);
    DisplayDV("Estimates", fvEstimates, false);
    DisplayDV("Last estimates", fvLastEstimates, false);
    DisplayDV("Estimates on the original scale", fvEstimatesOrig, false);
    DisplayDV("Newton step", fvStep, false);
    DisplayD("Scale", fScale);
    DisplayD("Last scale", fLastScale);
    DisplayD("k", fK);
    DisplayD("Last k", fLastK);
    DisplayD("Kernel log likelihood", fKernelLL);
    DisplayD("Previous kernel log likelihood", fPrevKernelLL);
    DisplayD("Full log likelihood", fFullLL);
    DisplayD("Constant log likelihood", fConstLL);
    DisplayD("Full log likelihood, scale fixed", fFullLLScaleFixed);
    DisplayD("Kernel log likelihood, scale fixed", fKernelLLScaleFixed);
    DisplayD("Sum of logs", fSumOfLogs);
    DisplayDV("Gradient", fvGradient, false);
    DisplayText(1, "Hessian:");
    fHessian.Display();
    DisplayText(1, "Inverse Hessian:");
    fHessianInv.Display();
    DisplayText(1, "Initial Hessian:");
    fInitHessian.Display();
    DisplayText(1, "Reference, latest and initial-Hessian aliased sets:");
    fReferenceAliased.Display();
    fLatestAliased.Display();
    fInitHessianAliased.Display();
    DisplayD("Deviance", fDeviance);
    DisplayD("Pearson", fPearson);
    DisplayI("Stopping criterion", fStoppingCriterion);
    DisplayLagrangeMultiplier(fLMValue, fLMPValue, fLMDF, fLMSigLess, fLMSigGreater, fLMSigNonDir);
    DisplayI("Bad records", fNBadRecords);
    DisplayB("Scale by ML", fbScaleByML);
    DisplayB("k by ML", fbKByML);
    DisplayB("Fisher", fbFisher);
    DisplayB("Constant part per scale", fbConstPartPerScale);
    DisplayB("Likelihood-ratio refit", fbLRRefit);
    DisplayB("Singular Hessian", fbSingularHessian);
    DisplayB("Converged", fbConverged);
    DisplayB("Perfect fit", fbPerfectFit);
    // The convergence measures of the last iteration, absolute and relative.
    const bool llKnown = !AkMV::IsMissing(fKernelLL) && !AkMV::IsMissing(fPrevKernelLL);
    // A missing value is an ordinary finite number, so subtracting it would print a plausible but
    // meaningless change. Both values must be known before the difference is formed.
    const double llChange = llKnown ? std::fabs(fKernelLL - fPrevKernelLL) : AkMV::Missing();
    DisplayD("Log likelihood change", llChange);
    DisplayD("Relative log likelihood change",
             llKnown ? llChange / (std::fabs(fPrevKernelLL) + kRelativeGuard) : AkMV::Missing());
    double largest = 0.0;
    double largestRelative = 0.0;
    // The dump can be requested at any stage, so the comparison runs over the shorter of the two
    // vectors.
    const std::size_t n = std::min(fvEstimates.size(), fvLastEstimates.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double d = std::fabs(fvEstimates[i] - fvLastEstimates[i]);
        largest = std::max(largest, d);
        // The same guard as in CheckForConvergence, so the printed figure can be held directly
        // against the relative tolerance. A move from 0 to 0.001 shows as 0.001 / 1e-6 = 1000.
        largestRelative = std::max(largestRelative, d / (std::fabs(fvLastEstimates[i]) + kRelativeGuard));
    }
    DisplayD("Largest parameter change", largest);
    DisplayD("Largest relative parameter change", largestRelative);
    const double q = NewtonDecrement();
    DisplayD("g' H^-1 g", q);
    DisplayD("Relative g' H^-1 g",
             AkMV::IsMissing(q) || AkMV::IsMissing(fKernelLL) ? AkMV::Missing() : q / (std::fabs(fKernelLL) + kRelativeGuard));
    fStatFactory.Display();
    DisplayText(1, "GZLOptimizerForGZLM debug display end");
}

} // namespace GZLM_NAMESPACE_800
