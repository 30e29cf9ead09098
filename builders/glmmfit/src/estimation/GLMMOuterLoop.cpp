/*
 * Estimates the covariance parameters theta together with beta and gamma. A normal target with
 * identity link needs a single inner estimation; other models repeat it, with a GLMMYWAdapter
 * registered at the accumulators, until theta settles or the iteration maximum is reached.
 * Estimate first picks starting values, then runs the estimation, and last computes the inverse
 * Hessian and post-estimation statistics at the final theta. The latest status is kept in fStatus,
 * where an error from the constructor also waits to stop Estimate.
 */
#include "glmmfit/estimation/GLMMOuterLoop.h"

#include "glmmfit/estimation/GLMMReporter.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "minimizer/AkOptimStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <cmath>
#include <ctime>

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;
using AkCommon_820::AkWarnings;

namespace {

// Added to the denominator of the relative change of a theta so that a theta at 0 converges.
constexpr double kRelativeChangeFloor = 1e-6;
// A residual mean square at or below this is a perfect fit of the fixed part (with the rounding
// test below).
constexpr double kPerfectFitResidual = 1e-8;
// The unit roundoff 2^-52 of the rounding test of a perfect fit.
constexpr double kUnitRoundoff = 2.220446049250313e-16;

// The reporter exists only during the call, so a listener must not keep the pointer it receives.
void ReportStage(AkCommon_820::ProgressListener* listener, GLMMReporterConst_800::BuildStage stage) {
    if (listener == nullptr) return;
    GLMMReporter reporter;
    reporter.SetValues(stage);
    listener->OnProgress(&reporter);
}

} // namespace

// The cast to GLMMAccumStats is unchecked, so the data handler must hold accumulators of that
// type. The covariance manager and design matrix are borrowed from them.
GLMMOuterLoop::GLMMOuterLoop(const GLMMSettings& settings, GLMMDataHandler& dataHandler, std::vector<double>& theta,
                             ReVero_820::AkCancelInfo& cancelInfo, AkWarnings& warnings)
    : frSettings(settings),
      frDataHandler(dataHandler),
      fpAccumStats(static_cast<GLMMAccumStats*>(dataHandler.GetAccumStats())),
      frTheta(theta),
      frCancelInfo(cancelInfo),
      frWarnings(warnings),
      fTolerance(settings.GetTolOuterLoop()) {
    if (fpAccumStats != nullptr) {
        fpCovManager = fpAccumStats->GetCovManager();
        fpDesignMatrix = fpAccumStats->GetDesignMatrix();
    }
    // A constructor cannot return a status, so the failure is stored here and Estimate returns it
    // before touching any of these pointers.
    if (fpAccumStats == nullptr || fpCovManager == nullptr || fpDesignMatrix == nullptr)
        fStatus = GLMMStatus::Error(GLMMStatus::kInternalError);
}

GLMMOuterLoop::~GLMMOuterLoop() = default;

// Both conditions are needed: a normal target with a log link still takes the iterative path.
bool GLMMOuterLoop::IsLinear() const {
    return frSettings.GetLinkType() == AkConst::LINK_IDENTITY && frSettings.GetDistType() == AkConst::DIST_NORMAL;
}

// Records the status and returns it in one step. It also carries the perfect-fit warning, so a
// status stored here need not be an error.
AkStatus GLMMOuterLoop::Fail(const AkStatus& status) {
    fStatus = status;
    return fStatus;
}

// Translates the optimizer's own iteration-limit warning into this module's warning; its other
// warnings are not passed on here.
void GLMMOuterLoop::AddInnerIterationLimit(const LMMEstimator& estimator) {
    const ReVero_820::IAkOptimizer* optimizer = estimator.GetOptimizer();
    if (optimizer == nullptr) return;
    for (const AkStatus& w : optimizer->GetWarnings().GetWarnings(true)) {
        if (w.GetErrorCode() == ReVero_820::AkOptimStatus::kIterationLimit)
            frWarnings.AddWarning(GLMMStatus::Warning(GLMMStatus::kIterationLimit), AkWarnings::FIRST_LIST);
    }
}

AkStatus GLMMOuterLoop::Estimate() {
    if (fStatus.IsError()) return fStatus;
    LMMEstimator estimator(frSettings, frDataHandler, frTheta, frCancelInfo, frWarnings);
    AkCommon_820::ProgressListener* listener = frSettings.GetProgressListener();
    const int nTheta = fpCovManager->GetNTheta();
    const bool linear = IsLinear();
    if (!linear) {
        // Only the nonlinear path creates the adapter. The iteration loop below uses it without a
        // null test, so both must depend on the same value of linear.
        fpYWAdapter = std::make_unique<GLMMYWAdapter>(frSettings, *fpDesignMatrix, fvBeta, fvGamma, frWarnings, false);
        fpAccumStats->SetYWAdapter(fpYWAdapter.get());
    }

    switch (frSettings.GetInitialValuesType()) {
    case GLMMConst_800::INIT_RESIDUAL_SUM:
        fStatus = ComputeInitTheta1();
        // A perfect fit is a warning and would slip past IsError, so it is tested by code;
        // estimation then ends here without a model being built.
        if (fStatus.IsError() || fStatus.GetErrorCode() == GLMMStatus::kPerfectFit) return fStatus;
        if (static_cast<int>(frTheta.size()) != nTheta) return Fail(GLMMStatus::Error(GLMMStatus::kInternalError));
        break;
    case GLMMConst_800::INIT_MINQUE0:
        return ComputeInitThetaMinque0();
    case GLMMConst_800::INIT_USER: {
        const std::vector<double>& given = frSettings.GetInitParams();
        // Too few values are an error, while surplus ones are ignored: with nTheta 2, a list of 3
        // supplies its first two.
        if (static_cast<int>(given.size()) < nTheta) return Fail(GLMMStatus::Error(GLMMStatus::kInvalidInitialValue));
        frTheta.assign(given.begin(), given.begin() + nTheta);
        // The X'X pass of the residual-sum start also finds which fixed parameters the design
        // can estimate; the given thetas need it as well, its sum of squares is not used.
        fStatus = frDataHandler.FillZPrimeZ(false);
        if (fStatus.IsError()) return fStatus;
        if (AkCommon_820::AkMV::IsMissing(fpAccumStats->GetResidSumSquares()))
            return Fail(GLMMStatus::Error(GLMMStatus::kNumericalFailure));
        break;
    }
    // For other types theta keeps the values the caller passed in.
    default:
        break;
    }

    // An inner estimation that ends with a theta that is not a finite number has not found an
    // optimum; the convergence test would otherwise take the NaN ratio as settled.
    auto thetaFinite = [this]() {
        for (double t : frTheta) {
            if (!std::isfinite(t)) return false;
        }
        return true;
    };

    if (linear) {
        ReportStage(listener, GLMMReporterConst_800::STAGE_ESTIMATION_START);
        // Estimates are copied out before the error test, so beta and gamma reflect the last
        // attempt even when it failed.
        fStatus = estimator.Estimate(listener);
        fvBeta = estimator.GetBeta();
        fvGamma = estimator.GetGamma();
        fBetaRedundancy = estimator.GetRedunBeta();
        AddInnerIterationLimit(estimator);
        if (fStatus.IsError()) return fStatus;
        fNIterations = 1;
        if (!thetaFinite()) return Fail(GLMMStatus::Error(GLMMStatus::kNumericalFailure));
    } else {
        ReVero_820::AkIterationReporter reporter;
        // Counts down to the next progress report; ReportProgress resets it.
        int countdown = frSettings.GetIterationFrequency();
        while (!fStatus.IsError()) {
            ReportStage(listener, GLMMReporterConst_800::STAGE_ESTIMATION_START);
            // The copy must be taken before the inner estimation changes theta, as the convergence
            // test compares the two.
            fvPrevTheta = frTheta;
            fStatus = estimator.Estimate(nullptr);
            ++fNIterations;
            // Turning a non-finite theta into an error ends the loop even if the convergence test
            // does not ask for a stop.
            if (!fStatus.IsError() && !thetaFinite()) fStatus = GLMMStatus::Error(GLMMStatus::kNumericalFailure);
            CheckForConvergence();
            fvBeta = estimator.GetBeta();
            fvGamma = estimator.GetGamma();
            fBetaRedundancy = estimator.GetRedunBeta();
            // Leaving here skips the adapter's step, so it advances only between two iterations
            // and not after the last one.
            if (fbStopLoop) break;
            fpYWAdapter->IncrementJ();
            if (listener != nullptr && !fStatus.IsError()) ReportProgress(&reporter, listener, &countdown);
        }
        if (fStatus.IsError()) return fStatus;
        // With a single outer iteration the inner optimizer's limit is what matters; with several,
        // the warning concerns the outer maximum.
        if (fNIterations == 1) {
            AddInnerIterationLimit(estimator);
        } else if (fNIterations >= frSettings.GetMaxOuterIter()) {
            frWarnings.AddWarning(GLMMStatus::Warning(GLMMStatus::kIterationLimit), AkWarnings::FIRST_LIST);
        }
        // The null countdown forces this final report whatever the reporting frequency.
        if (listener != nullptr) ReportProgress(&reporter, listener, nullptr);
    }

    // Records that the link cannot handle in the last estimation make the whole result an error,
    // with the link's name as the message parameter.
    if (estimator.GetNInvalidForLinkRecords() > 0) {
        fStatus = GLMMStatus::Error(GLMMStatus::kInvalidCaseInLastIteration);
        frWarnings.AddParameter(fStatus, GLMMDataHandler::LinkFuncTypeToString(frSettings.GetLinkType()));
        return fStatus;
    }

    fbModelBuilt = true;
    // The statistics are recomputed at the final theta before the Hessian is inverted; the
    // inversion and the post-estimation step build on them in this order.
    fStatus = frDataHandler.ComputeStatsForOptimizer(7);
    if (fStatus.IsError()) return fStatus;
    if (!fpAccumStats->ComputeHessInv()) return Fail(GLMMStatus::Error(GLMMStatus::kNumericalFailure));
    fStatus = frDataHandler.ComputePostEstimation();
    if (fStatus.IsError()) return fStatus;
    fThetaRedundancy = fpAccumStats->GetRedundancy4Hess();
    // This points into the accumulators' matrix, so it is valid only as long as they live and
    // changes if they recompute it.
    fpHessianInv = &fpAccumStats->GetHessianInv();
    // Fewer set bits than thetas means that some parameters were found redundant in the Hessian.
    // The warning claims convergence, so it is left out when an iteration limit was already
    // reported.
    if (fThetaRedundancy.InSet() < fThetaRedundancy.Size()) {
        bool limitReached = false;
        for (const AkStatus& w : frWarnings.GetWarnings(true)) {
            if (w.GetErrorCode() == GLMMStatus::kIterationLimit) limitReached = true;
        }
        if (!limitReached)
            frWarnings.AddWarning(GLMMStatus::Warning(GLMMStatus::kConvButHessianNotPositive), AkWarnings::FIRST_LIST);
    }
    return fStatus;
}

// Derives the starting thetas from the residual sum of squares of the fixed part, or ends with the
// perfect-fit warning when nothing is left to model.
AkStatus GLMMOuterLoop::ComputeInitTheta1() {
    fStatus = frDataHandler.FillZPrimeZ(false);
    if (fStatus.IsError()) return fStatus;
    const double s = fpAccumStats->GetResidSumSquares();
    if (AkCommon_820::AkMV::IsMissing(s)) return Fail(GLMMStatus::Error(GLMMStatus::kNumericalFailure));
    if (s <= kPerfectFitResidual) {
        const double ssT = fpAccumStats->GetSSt();
        const int rank = fpAccumStats->GetBetaRedundancy().InRangeS(0, fpDesignMatrix->GetNFixedParameters());
        // A small residual alone is not enough; it must also be within rounding of the total. With
        // a total of 100 and rank 4 the bound is about 8.9e-14, so a residual of 1e-9 passes the
        // first test but still leads to estimation.
        if (ssT == 0.0 || s <= ssT * static_cast<double>(rank > 0 ? rank : 0) * kUnitRoundoff)
            return Fail(GLMMStatus::Warning(GLMMStatus::kPerfectFit));
    }
    if (!fpCovManager->SetInitThetas(s)) return Fail(GLMMStatus::Error(GLMMStatus::kInternalError));
    return fStatus;
}

AkStatus GLMMOuterLoop::ComputeInitThetaMinque0() { return Fail(GLMMStatus::Error(GLMMStatus::kInternalError)); }

// Assumes a stop and withdraws it at the first theta that still moves too much. Going from 1.0 to
// 1.01 gives 0.02 / 2.010001, about 0.00995, so a tolerance of 0.001 asks for another iteration.
void GLMMOuterLoop::CheckForConvergence() {
    fbStopLoop = true;
    // The maximum is tested first, so the loop stops there however far theta still moved.
    if (fNIterations >= frSettings.GetMaxOuterIter()) return;
    // With no thetas to compare, the loop below does nothing and the stop stands.
    const std::size_t n = std::min(frTheta.size(), fvPrevTheta.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double c = frTheta[i];
        const double d = fvPrevTheta[i];
        if (2.0 * std::fabs(c - d) / (std::fabs(d) + std::fabs(c) + kRelativeChangeFloor) >= fTolerance) {
            fbStopLoop = false;
            return;
        }
    }
}

void GLMMOuterLoop::ReportProgress(ReVero_820::AkIterationReporter* reporter, AkCommon_820::ProgressListener* listener,
                                   int* countdown) {
    // With a frequency of 3, two calls only lower the counter from 3 to 1 and the third one
    // reports and resets it. A frequency of 1 or less reports on each call.
    if (countdown != nullptr && *countdown > 1) {
        --*countdown;
        return;
    }
    if (reporter != nullptr && listener != nullptr) {
        reporter->SetInfo(&frTheta, &fvBeta, &fvGamma, fNIterations, fpAccumStats->GetLL(),
                          static_cast<double>(std::clock()));
        listener->OnProgress(reporter);
    }
    if (countdown != nullptr) *countdown = frSettings.GetIterationFrequency();
}

void GLMMOuterLoop::Display() const {
    using namespace AkDisplay_820;
    DisplayText(2, "GLMMOuterLoop display begin.");
    DisplayB("Model Built?", fbModelBuilt);
    DisplayDV("Theta", frTheta, false);
    DisplayDV("Beta", fvBeta, false);
    DisplayDV("Gamma", fvGamma, false);
    DisplayText(1, "GLMMOuterLoop display end.");
}

} // namespace AkGLMM_800
