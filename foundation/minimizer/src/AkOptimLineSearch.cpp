#include "minimizer/AkOptimLineSearch.h"

#include "AkOptimInternal.h"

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

AkOptimLineSearch::AkOptimLineSearch(IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                                     const AkOptimParams& p, std::vector<double>& est, int nParams)
    : dataHandler(handler),
      accumStats(stats),
      n(nParams > 0 ? nParams : 0),
      params(&p),
      estimates(&est),
      acceptedObjective(0.0),
      acceptedGradient(static_cast<std::size_t>(n), 0.0),
      stepLen(0.0),
      prevStepLen(0.0),
      nLSIter(0),
      termRule(p.lsTermRule),
      stepComputing(p.lsStepComputing),
      status(),
      startEstimates(static_cast<std::size_t>(n), 0.0),
      startGradient(static_cast<std::size_t>(n), 0.0),
      trialGradient(static_cast<std::size_t>(n), 0.0),
      loGradient(static_cast<std::size_t>(n), 0.0) {}

double AkOptimLineSearch::Dot(const std::vector<double>& a, const std::vector<double>& b) const {
    return Blas1::DDot(static_cast<int>(std::min(a.size(), b.size())), a.data(), 1, b.data(), 1);
}

double AkOptimLineSearch::Floor(double x) const { return AkMathFun::ReplaceIfSmall(x, params->tolComputation); }

// ---------------------------------------------------------------------------------------
// Step rules

double AkOptimLineSearch::CompLSStepHalving() {
    stepLen *= 0.5;
    return stepLen;
}

double AkOptimLineSearch::CompLSBacktracking() {
    stepLen *= params->backtrackingRatio;
    return stepLen;
}

double AkOptimLineSearch::CompLSNonMonBacktracking(double slope0, double f0, double f) {
    const double a = stepLen;
    stepLen = std::max(params->backtrackingRatio * a, slope0 * a * a / Floor(2.0 * (a * slope0 + f0 - f)));
    return stepLen;
}

double AkOptimLineSearch::CompLSBisection(double lo, double hi) {
    stepLen = (lo + hi) / 2.0;
    return stepLen;
}

double AkOptimLineSearch::CompLSQuadIP(double fa, double fb, double ga, double a, double b, double lo, double hi) {
    const double c2 = ((fb - fa) - (b - a) * ga) / Floor((b - a) * (b - a));
    double next;
    if (c2 > 0.0) {
        const double t = a - ga / Floor(2.0 * c2);
        const double m = params->interpolationFactor * (hi - lo);
        next = std::min(std::max(lo + m, t), hi - m);
    } else {
        next = (lo + hi) / 2.0;
    }
    prevStepLen = stepLen;
    stepLen = next;
    return stepLen;
}

double AkOptimLineSearch::CompLSCubicIP(double fPrev, double f, double gPrev, double g, double lo, double hi) {
    const double d1 = gPrev + g - 3.0 * (fPrev - f) / Floor(prevStepLen - stepLen);
    const double disc = d1 * d1 - gPrev * g;
    if (disc < 0.0)
        return CompLSQuadIP(fPrev, f, gPrev, prevStepLen, stepLen, lo, hi);
    double d2 = std::sqrt(disc);
    if (stepLen < prevStepLen)
        d2 = -d2;
    const double den = g - gPrev + 2.0 * d2;
    if (std::fabs(den) <= params->tolComputation)
        return CompLSQuadIP(fPrev, f, gPrev, prevStepLen, stepLen, lo, hi);
    const double m = params->interpolationFactor * (hi - lo);
    const double t = stepLen - (stepLen - prevStepLen) * (g + d2 - d1) / den;
    prevStepLen = stepLen;
    stepLen = std::min(std::max(lo + m, t), hi - m);
    return stepLen;
}

// ---------------------------------------------------------------------------------------
// Termination tests

bool AkOptimLineSearch::CheckLSConditionOne(const std::vector<double>& g, const std::vector<double>& d, double f,
                                            double f0, double c) const {
    return f <= c * stepLen * Dot(g, d) + f0;
}

bool AkOptimLineSearch::CheckLSConditionTwoInArmijo() const { return stepLen > 0.0; }

bool AkOptimLineSearch::CheckLSConditionTwoInAG(const std::vector<double>& g, const std::vector<double>& d,
                                                double f, double f0, double c) const {
    return f >= (1.0 - c) * stepLen * Dot(g, d) + f0;
}

bool AkOptimLineSearch::CheckLSConditionTwoInWolfe(double slope, double slope0) const {
    return slope >= 0.9 * slope0;
}

// ---------------------------------------------------------------------------------------
// The search

AkStatus AkOptimLineSearch::EvaluateAt(double a, const std::vector<double>& d, unsigned request, double& f,
                                       std::vector<double>* gradient) {
    // x = start + a * d
    double* x = estimates->data();
    Blas1::DCopy(n, startEstimates.data(), 1, x, 1);
    Blas1::Daxpy(n, a, d.data(), 1, x, 1);
    accumStats->AdjustEstParamsInZone();
    status = dataHandler->ComputeStatsForOptimizer(request);
    if (status.IsError())
        return status;
    f = accumStats->GetLL();
    if (AkMV::IsMissing(f)) {
        status = AkStatus(kComputationFailed, false);
        return status;
    }
    if (gradient != nullptr) {
        const std::vector<double>& g = accumStats->GetGradient();
        for (int i = 0; i < n && static_cast<std::size_t>(i) < g.size(); ++i)
            (*gradient)[static_cast<std::size_t>(i)] = g[static_cast<std::size_t>(i)];
    }
    if (params->nonNegativeObjective && f < 0.0)
        f = 0.0;
    return status;
}

AkStatus AkOptimLineSearch::LineSearch(const std::vector<double>& g0, const std::vector<double>& d, double f0,
                                       double maxStep) {
    status = AkStatus();
    if (static_cast<int>(estimates->size()) < n || static_cast<int>(d.size()) < n) {
        status = AkStatus(kComputationFailed, false);
        return status;
    }
    prevStepLen = 0.0;
    switch (stepComputing) {
    case LS_BISECTION:
    case LS_QUADRATIC_INTERPOLATION:
    case LS_CUBIC_INTERPOLATION:
        stepLen = maxStep > 1.0 ? 1.0 : 0.5 * maxStep;
        break;
    case LS_STEP_HALVING:
    case LS_BACKTRACKING:
    case LS_NONMONOTONIC_BACKTRACKING:
        stepLen = maxStep < 1.0 ? maxStep : 1.0;
        break;
    default:
        break; // the previous search's step
    }
    double c1 = 0.0;
    if (termRule == LS_ARMIJO || termRule == LS_ARMIJO_GOLDSTEIN)
        c1 = 0.01;
    else if (termRule == LS_WOLFE)
        c1 = 0.0001;

    startEstimates.assign(estimates->begin(), estimates->begin() + n);
    startGradient = g0;
    const double slope0 = Dot(g0, d);
    double lo = 0.0;
    double hi = maxStep;
    double fPrev = f0;
    double slopePrev = slope0;
    nLSIter = 0;

    for (;;) {
        const double a = stepLen;
        double fc = 0.0;
        if (EvaluateAt(a, d, IAkOptDataHandler::REQ_OBJECTIVE | IAkOptDataHandler::REQ_GRADIENT, fc,
                       &trialGradient)
                .IsError())
            return status;

        bool accept = false;
        if (AkMV::IsMissing(f0) || AkMV::IsMissing(fc) || nLSIter >= params->maxLineSearch) {
            accept = true;
        } else if (!(fc <= f0 + c1 * a * slope0)) {
            hi = a;
        } else {
            bool two = false;
            switch (termRule) {
            case LS_WOLFE: two = Dot(trialGradient, d) >= 0.9 * slope0; break;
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
            acceptedObjective = fc;
            acceptedGradient = trialGradient;
            stepLen = a;
            return status;
        }

        std::copy(startEstimates.begin(), startEstimates.end(), estimates->begin());
        switch (stepComputing) {
        case LS_STEP_HALVING: CompLSStepHalving(); break;
        case LS_BACKTRACKING: CompLSBacktracking(); break;
        case LS_NONMONOTONIC_BACKTRACKING: CompLSNonMonBacktracking(slope0, f0, fc); break;
        case LS_BISECTION: CompLSBisection(lo, hi); break;
        case LS_QUADRATIC_INTERPOLATION: {
            double fLo = 0.0, fHi = 0.0;
            if (EvaluateAt(lo, d, IAkOptDataHandler::REQ_OBJECTIVE | IAkOptDataHandler::REQ_GRADIENT, fLo,
                           &loGradient)
                    .IsError())
                return status;
            const double slopeLo = Dot(loGradient, d);
            std::copy(startEstimates.begin(), startEstimates.end(), estimates->begin());
            if (EvaluateAt(hi, d, IAkOptDataHandler::REQ_OBJECTIVE, fHi, nullptr).IsError())
                return status;
            std::copy(startEstimates.begin(), startEstimates.end(), estimates->begin());
            CompLSQuadIP(fLo, fHi, slopeLo, lo, hi, lo, hi);
            break;
        }
        case LS_CUBIC_INTERPOLATION: {
            const double slope = Dot(trialGradient, d);
            CompLSCubicIP(fPrev, fc, slopePrev, slope, lo, hi);
            fPrev = fc;
            slopePrev = slope;
            break;
        }
        default: break;
        }
        ++nLSIter;
    }
}

void AkOptimLineSearch::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "AkOptimLineSearch display start");
    DisplayI("Iteration number of line search:", nLSIter);
    DisplayD("Step length value:", stepLen);
    DisplayText(1, "AkOptimLineSearch display end");
}

} // namespace ReVero_820
