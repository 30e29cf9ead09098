/*
 * Finds a step length along a given direction that lowers the objective enough. LineSearch tries a
 * step, EvaluateAt moves the estimates to start + a * d and computes the statistics there, the
 * termination rule accepts or rejects the trial, and a step rule proposes the next one. The
 * caller's estimate vector is left at the accepted point, while objective, gradient and step
 * length are kept here to be fetched. fStepLen outlives the search, which lets a later
 * CompLSStepHalving go on from the accepted step.
 */
#include "minimizer/AkOptimLineSearch.h"

#include "AkOptimInternal.h"
#include "minimizer/AkOptimStatus.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkMathFun.h"
#include "statbase/matrix/Blas1.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ReVero_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using namespace AkConst;

using namespace optim;
using namespace AkOptimStatus;

// Parameters and estimates are held by address, so both must outlive this object. The gradient
// vectors are sized by fN, which therefore has to be declared ahead of them.
AkOptimLineSearch::AkOptimLineSearch(IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                                     const AkOptimParams& p, std::vector<double>& est, int nParams)
    : fpDataHandler(handler),
      fpAccumStats(stats),
      fN(nParams > 0 ? nParams : 0),
      fpParams(&p),
      fpEstimates(&est),
      fAcceptedObjective(0.0),
      fvAcceptedGradient(static_cast<std::size_t>(fN), 0.0),
      fStepLen(0.0),
      fPrevStepLen(0.0),
      fNLSIter(0),
      fTermRule(p.lsTermRule),
      fStepComputing(p.lsStepComputing),
      fStatus(),
      fvStartEstimates(static_cast<std::size_t>(fN), 0.0),
      fvStartGradient(static_cast<std::size_t>(fN), 0.0),
      fvTrialGradient(static_cast<std::size_t>(fN), 0.0),
      fvLoGradient(static_cast<std::size_t>(fN), 0.0) {}

double AkOptimLineSearch::Dot(const std::vector<double>& a, const std::vector<double>& b) const {
    return Blas1::DDot(static_cast<int>(std::min(a.size(), b.size())), a.data(), 1, b.data(), 1);
}

// Guards a denominator against being too close to zero; it does not round down.
double AkOptimLineSearch::Floor(double x) const { return AkMathFun::ReplaceIfSmall(x, fpParams->tolComputation); }

// ---------------------------------------------------------------------------------------
// Step rules

double AkOptimLineSearch::CompLSStepHalving() {
    fStepLen *= 0.5;
    return fStepLen;
}

double AkOptimLineSearch::CompLSBacktracking() {
    fStepLen *= fpParams->backtrackingRatio;
    return fStepLen;
}

// Aims for the minimum of the parabola with value f0 and slope0 at zero and value f at the current
// step, but never goes below backtrackingRatio times that step. With step 1, slope0 = -2, f0 = 1
// and f = 2 the parabola gives 1/3, which a ratio of 0.5 raises to 0.5.
double AkOptimLineSearch::CompLSNonMonBacktracking(double slope0, double f0, double f) {
    const double a = fStepLen;
    fStepLen = std::max(fpParams->backtrackingRatio * a, slope0 * a * a / Floor(2.0 * (a * slope0 + f0 - f)));
    return fStepLen;
}

double AkOptimLineSearch::CompLSBisection(double lo, double hi) {
    fStepLen = (lo + hi) / 2.0;
    return fStepLen;
}

// Fits a parabola to the value and slope at a and the value at b. For a = 0, b = 1, fa = 0, ga =
// -1 and fb = 1 the curvature c2 is 2 and the minimum lies at 0.25.
double AkOptimLineSearch::CompLSQuadIP(double fa, double fb, double ga, double a, double b, double lo, double hi) {
    const double c2 = ((fb - fa) - (b - a) * ga) / Floor((b - a) * (b - a));
    double next;
    // Only a parabola that opens upwards has a minimum; otherwise the bracket is bisected.
    if (c2 > 0.0) {
        const double t = a - ga / Floor(2.0 * c2);
        // The margin keeps the new step off both ends so that the bracket really shrinks. It needs
        // a factor below 0.5, or the two limits would cross.
        const double m = fpParams->interpolationFactor * (hi - lo);
        next = std::min(std::max(lo + m, t), hi - m);
    } else {
        next = (lo + hi) / 2.0;
    }
    fPrevStepLen = fStepLen;
    fStepLen = next;
    return fStepLen;
}

// Takes the minimum of the cubic that matches value and slope at the last two steps. Steps 0 and 1
// with values 0 and 0 and slopes -1 and 1 give d1 = 0, d2 = 1, den = 4 and a new step of 0.5.
double AkOptimLineSearch::CompLSCubicIP(double fPrev, double f, double gPrev, double g, double lo, double hi) {
    const double d1 = gPrev + g - 3.0 * (fPrev - f) / Floor(fPrevStepLen - fStepLen);
    const double disc = d1 * d1 - gPrev * g;
    // A negative discriminant means the cubic has no real stationary point, so the quadratic rule
    // takes over.
    if (disc < 0.0)
        return CompLSQuadIP(fPrev, f, gPrev, fPrevStepLen, fStepLen, lo, hi);
    double d2 = std::sqrt(disc);
    // The root's sign follows the direction from the previous step to the current one, which picks
    // the cubic's minimum and not its maximum.
    if (fStepLen < fPrevStepLen)
        d2 = -d2;
    const double den = g - gPrev + 2.0 * d2;
    if (std::fabs(den) <= fpParams->tolComputation)
        return CompLSQuadIP(fPrev, f, gPrev, fPrevStepLen, fStepLen, lo, hi);
    const double m = fpParams->interpolationFactor * (hi - lo);
    const double t = fStepLen - (fStepLen - fPrevStepLen) * (g + d2 - d1) / den;
    // Both step lengths enter t, so they may be shifted only after it is computed.
    fPrevStepLen = fStepLen;
    fStepLen = std::min(std::max(lo + m, t), hi - m);
    return fStepLen;
}

// ---------------------------------------------------------------------------------------
// Termination tests

bool AkOptimLineSearch::CheckLSConditionOne(const std::vector<double>& g, const std::vector<double>& d, double f,
                                            double f0, double c) const {
    // Sufficient decrease, with g the gradient at the start. For c = 0.01, step 0.5, slope -4 and
    // f0 = 10 the objective must be at most 9.98.
    return f <= c * fStepLen * Dot(g, d) + f0;
}

bool AkOptimLineSearch::CheckLSConditionTwoInArmijo() const { return fStepLen > 0.0; }

bool AkOptimLineSearch::CheckLSConditionTwoInAG(const std::vector<double>& g, const std::vector<double>& d,
                                                double f, double f0, double c) const {
    // Lower limit that turns away steps which are too short. With the same numbers the objective
    // must be at least 8.02.
    return f >= (1.0 - c) * fStepLen * Dot(g, d) + f0;
}

bool AkOptimLineSearch::CheckLSConditionTwoInWolfe(double slope, double slope0) const {
    // Both slopes are normally negative: from slope0 = -10, a trial slope of -9 or flatter passes.
    return slope >= 0.9 * slope0;
}

bool AkOptimLineSearch::ApproximateWolfe(double f0, double f, double slope0, double slope, double c1,
                                         double rounding) {
    // Near a minimum the decrease a step promises can fall below the rounding of the objective
    // (a sum of many terms, whose last digits move from one point to the next), and comparing the
    // two values says nothing: the slope along the direction, formed from derivatives that do not
    // cancel so, decides instead. The step is taken where the slope has flattened (from slope0 <
    // 0 to within [0.9 slope0, (2 c1 - 1) slope0]) and the objective is no further above the
    // start than its rounding.
    return rounding > 0.0 && slope0 < 0.0 && f <= f0 + rounding * std::fabs(f0) && slope >= 0.9 * slope0 &&
           slope <= (2.0 * c1 - 1.0) * slope0;
}

// ---------------------------------------------------------------------------------------
// The search

AkStatus AkOptimLineSearch::EvaluateAt(double a, const std::vector<double>& d, unsigned request, double& f,
                                       std::vector<double>* gradient) {
    // x = start + a * d
    double* x = fpEstimates->data();
    // Every trial is rebuilt from the saved start, so adjustments made at one trial do not carry
    // over to the next.
    Blas1::DCopy(fN, fvStartEstimates.data(), 1, x, 1);
    Blas1::Daxpy(fN, a, d.data(), 1, x, 1);
    fpAccumStats->AdjustEstParamsInZone();
    fStatus = fpDataHandler->ComputeStatsForOptimizer(request);
    if (fStatus.IsError())
        return fStatus;
    f = fpAccumStats->GetLL();
    if (AkMV::IsMissing(f)) {
        fStatus = Error(kComputationFailed);
        return fStatus;
    }
    if (gradient != nullptr) {
        const std::vector<double>& g = fpAccumStats->GetGradient();
        for (int i = 0; i < fN && static_cast<std::size_t>(i) < g.size(); ++i)
            (*gradient)[static_cast<std::size_t>(i)] = g[static_cast<std::size_t>(i)];
    }
    if (fpParams->nonNegativeObjective && f < 0.0)
        f = 0.0;
    return fStatus;
}

AkStatus AkOptimLineSearch::LineSearch(const std::vector<double>& g0, const std::vector<double>& d, double f0,
                                       double maxStep) {
    fStatus = AkStatus();
    if (static_cast<int>(fpEstimates->size()) < fN || static_cast<int>(d.size()) < fN) {
        fStatus = Error(kComputationFailed);
        return fStatus;
    }
    // Step zero together with f0 and slope0 serves as the cubic rule's first previous trial.
    fPrevStepLen = 0.0;
    switch (fStepComputing) {
    case LS_BISECTION:
    case LS_QUADRATIC_INTERPOLATION:
    case LS_CUBIC_INTERPOLATION:
        // The bracketing rules need a first trial inside (0, maxStep): a maxStep of 0.6 gives 0.3
        // here, while the shrinking rules below may begin at 0.6 itself.
        fStepLen = maxStep > 1.0 ? 1.0 : 0.5 * maxStep;
        break;
    case LS_STEP_HALVING:
    case LS_BACKTRACKING:
    case LS_NONMONOTONIC_BACKTRACKING:
        fStepLen = maxStep < 1.0 ? maxStep : 1.0;
        break;
    default:
        break; // the previous search's step
    }
    double c1 = 0.0;
    if (fTermRule == LS_ARMIJO || fTermRule == LS_ARMIJO_GOLDSTEIN)
        c1 = 0.01;
    else if (fTermRule == LS_WOLFE)
        c1 = 0.0001;

    fvStartEstimates.assign(fpEstimates->begin(), fpEstimates->begin() + fN);
    fvStartGradient = g0;
    const double slope0 = Dot(g0, d);
    double lo = 0.0;
    double hi = maxStep;
    double fPrev = f0;
    double slopePrev = slope0;
    fNLSIter = 0;

    for (;;) {
        const double a = fStepLen;
        double fc = 0.0;
        if (EvaluateAt(a, d, IAkOptDataHandler::REQ_OBJECTIVE | IAkOptDataHandler::REQ_GRADIENT, fc,
                       &fvTrialGradient)
                .IsError())
            return fStatus;

        bool accept = false;
        if (AkMV::IsMissing(f0) || AkMV::IsMissing(fc) || fNLSIter >= fpParams->maxLineSearch) {
            // At the iteration limit the trial is taken whether or not it passes. With a limit of
            // 15 this is the sixteenth trial, and the caller recognizes the case by the iteration
            // count.
            accept = true;
        } else if (fTermRule == LS_WOLFE && !(fc <= f0 + c1 * a * slope0) &&
                   ApproximateWolfe(f0, fc, slope0, Dot(fvTrialGradient, d), c1,
                                    fpAccumStats->GetObjectiveRounding())) {
            accept = true;
        } else if (!(fc <= f0 + c1 * a * slope0)) {
            // Too little decrease means the step is too long, so it becomes the upper end; a NaN
            // objective also fails the comparison and lands here.
            hi = a;
        } else {
            // The decrease suffices, so what remains is whether the step is long enough; if it is
            // not, it becomes the lower end.
            bool two = false;
            switch (fTermRule) {
            case LS_WOLFE: two = Dot(fvTrialGradient, d) >= 0.9 * slope0; break;
            case LS_ARMIJO_GOLDSTEIN: two = fc >= f0 + (1.0 - c1) * a * slope0; break;
            case LS_ARMIJO: two = a > 0.0; break;
            default: two = false; break;
            }
            if (two)
                accept = true;
            else
                lo = a;
        }
        if (accept) {
            fAcceptedObjective = fc;
            fvAcceptedGradient = fvTrialGradient;
            fStepLen = a;
            return fStatus;
        }

        std::copy(fvStartEstimates.begin(), fvStartEstimates.end(), fpEstimates->begin());
        switch (fStepComputing) {
        case LS_STEP_HALVING: CompLSStepHalving(); break;
        case LS_BACKTRACKING: CompLSBacktracking(); break;
        case LS_NONMONOTONIC_BACKTRACKING: CompLSNonMonBacktracking(slope0, f0, fc); break;
        case LS_BISECTION: CompLSBisection(lo, hi); break;
        case LS_QUADRATIC_INTERPOLATION: {
            // This rule needs value and slope at lo and the value at hi, which costs two further
            // evaluations per rejected trial that fNLSIter does not count.
            double fLo = 0.0, fHi = 0.0;
            if (EvaluateAt(lo, d, IAkOptDataHandler::REQ_OBJECTIVE | IAkOptDataHandler::REQ_GRADIENT, fLo,
                           &fvLoGradient)
                    .IsError())
                return fStatus;
            const double slopeLo = Dot(fvLoGradient, d);
            std::copy(fvStartEstimates.begin(), fvStartEstimates.end(), fpEstimates->begin());
            if (EvaluateAt(hi, d, IAkOptDataHandler::REQ_OBJECTIVE, fHi, nullptr).IsError())
                return fStatus;
            std::copy(fvStartEstimates.begin(), fvStartEstimates.end(), fpEstimates->begin());
            CompLSQuadIP(fLo, fHi, slopeLo, lo, hi, lo, hi);
            break;
        }
        case LS_CUBIC_INTERPOLATION: {
            const double slope = Dot(fvTrialGradient, d);
            CompLSCubicIP(fPrev, fc, slopePrev, slope, lo, hi);
            fPrev = fc;
            slopePrev = slope;
            break;
        }
        default: break;
        }
        ++fNLSIter;
    }
}

void AkOptimLineSearch::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "AkOptimLineSearch display start");
    DisplayI("Iteration number of line search:", fNLSIter);
    DisplayD("Step length value:", fStepLen);
    DisplayText(1, "AkOptimLineSearch display end");
}

} // namespace ReVero_820
