/*
 * Fits the parameters by repeated steps that raise the log-likelihood, shortening a step that
 * lowers it. Estimate drives the run: the data handler fills the accumulator, FactorInformation
 * and Solve turn that into the next step, and CheckForConvergence and HybridSwitch decide whether
 * to stop or to change the Hessian method. One matrix, fpHessianGI, holds in turn the information,
 * its Cholesky factor and, after a successful run, the inverse, so the order of these calls
 * matters. ComputeRSquares and the getters read what Estimate left behind.
 */
#include "lsqcore/AkRegOptimizer.h"

#include "lsqcore/AkLogRegSettings.h"
#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkLsqSwitches.h"
#include "lsqcore/IAkAccumStats.h"
#include "lsqcore/IAkDataHandler.h"
#include "lsqcore/IAkRegModel.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/protocol/AkIterationReporter.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/protocol/ProgressListener.h"

#include <cmath>
#include <ctime>

namespace ReVero_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

AkRegOptimizer::AkRegOptimizer(const AkLogRegSettings& settings, const IAkRegModel& model, IAkDataHandler* handler,
                               IAkAccumStats* accumulator, std::vector<double>& estimates,
                               AkCommon_820::ProgressListener* listener, int reportFrequency,
                               AkConst::AkHessianCompMethod method, int fisherIterations)
    : fSettings(settings),
      fModel(model),
      fpHandler(handler),
      fpAccum(accumulator),
      fNPar(std::max(0, model.GetNNonRedParams())),
      fNCat(model.GetDependentNCategs()),
      fEstimates(estimates),
      fMethod(method),
      fFisherIterations(fisherIterations),
      fConvergence(CONV_NO_ITERATION),
      fLLCriterion(settings.GetLLConCriterion()),
      fParamCriterion(settings.GetParamEstConCriterion()),
      fMaxIterations(settings.GetMaxIterations()),
      fbLLAbsolute(settings.GetLLFuncChange()),
      fbParamAbsolute(settings.GetParamEstChange()),
      fInitialLL(AkMV::Missing()),
      fFinalLL(AkMV::Missing()),
      fIterations(0),
      fLLChange(0.0),
      fParamChange(0.0),
      fAccumWeight(0.0),
      fbCancelled(false),
      fpCancel(settings.GetCancelPointer()),
      fpListener(listener),
      fReportFrequency(reportFrequency),
      fbDisplay(false) {
    // Starting values of the wrong length are cut or padded with zeros, keeping the leading ones:
    // with three parameters, {0.5} becomes {0.5, 0, 0}.
    if (static_cast<int>(fEstimates.size()) != fNPar)
        fEstimates.resize(static_cast<std::size_t>(fNPar), 0.0);
    fpHessianGI = std::make_unique<AkSymMatrix>(fNPar, true);
}

AkRegOptimizer::~AkRegOptimizer() = default;

// A sum of logarithms of probabilities cannot exceed 0, so a rounding result such as 1e-12 is
// pulled back to 0. The missing value passes through for the callers to test.
double AkRegOptimizer::Clamp(double ll) {
    return !AkMV::IsMissing(ll) && ll > 0.0 ? 0.0 : ll;
}

bool AkRegOptimizer::HostCancel() const {
    return fpCancel != nullptr && fpCancel->CheckCancel();
}

// Overwrites the matrix with the accumulator's current Hessian and factors it in place, so a full
// statistics pass at the current estimates must come first. The callers take a result above 0 as a
// singular matrix.
int AkRegOptimizer::FactorInformation(double& smallestPivot) {
    fpAccum->GetHessian(*fpHessianGI);
    if (fbDisplay) {
        AkDisplay_820::DisplayText(1L, "Hessian:");
        fpHessianGI->Display();
    }
    return fpHessianGI->LTChol(fSettings.GetTolerance(), smallestPivot, false);
}

// Needs the factor left by FactorInformation, with the accumulator still holding the scores of the
// same pass.
void AkRegOptimizer::Solve(std::vector<double>& step) const {
    fpHessianGI->LTSubstitute(fpAccum->GetScores(), step);
}

AkStatus AkRegOptimizer::Estimate() {
    // Read once, so that a change of the switch during a run does not alter its output halfway.
    fbDisplay = display_hessian.load();
    AkIterationReporter reporter;
    std::vector<double> step(static_cast<std::size_t>(fNPar), 0.0);
    std::vector<double> b0(static_cast<std::size_t>(fNPar), 0.0);
    // std::clock counts processor time, so the reported seconds are not elapsed time.
    const std::clock_t start = std::clock();
    int countdown = fReportFrequency;
    const int maxHalvings = fSettings.GetMaxStepHalvingValue();
    const int separationStart = fSettings.GetStartingIteration();
    AkConst::AkHessianCompMethod method = fMethod;
    if (fMethod == AkConst::HESSIAN_HYBRID && fFisherIterations >= 1)
        method = AkConst::HESSIAN_FISHER_SCORING;

    // Dereferences fpListener without a test; the callers check it first.
    auto report = [&](int iteration, int halvings, double ll) {
        const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        reporter.SetInfo(&fEstimates, iteration, halvings, ll, seconds);
        fpListener->OnProgress(&reporter);
    };

    // Stays set until CleanStatsModel after the loop. Errors inside the loop break instead of
    // returning, so that the cleanup is reached.
    fpHandler->SetStatsModel(fpAccum, &fModel);
    if (!fStatus.IsError()) {
        fpHandler->ResetAccumStats(method, false);
        fStatus = fpHandler->ComputeStatsForOptimizer(false);
    }
    if (fpListener != nullptr && !fStatus.IsError())
        report(0, 0, Clamp(fpAccum->GetLL()));

    double smallestPivot = 0.0;
    if (!fStatus.IsError()) {
        fInitialLL = Clamp(fpAccum->GetLL());
        fFinalLL = fInitialLL;
        // Done even when no iteration follows, because LTInverse at the end works on this factor.
        if (fNPar > 0) {
            FactorInformation(smallestPivot);
            Solve(step);
        }
    }

    fIterations = 0;
    fConvergence = CONV_NOT_CONVERGED;
    // The starting intercepts are the intercept-only estimates of the frequency-weighted counts;
    // with a regression weight the case weights differ from those counts, so an intercept-only
    // model still iterates.
    const bool interceptOnly = fSettings.GetInterceptUse() && fNPar < fNCat && fSettings.GetRegrWeightVar() < 0;
    if (interceptOnly || fNPar == 0 || fMaxIterations == 0)
        fConvergence = CONV_NO_ITERATION;

    double previousLL = fInitialLL;
    int halvings = 0;
    while (!fStatus.IsError() && fConvergence == CONV_NOT_CONVERGED && !fbCancelled && !HostCancel()) {
        ++fIterations;
        b0 = fEstimates;
        double alpha = 1.0;
        halvings = 0;
        bool accepted = false;
        // A starting iteration of 5 turns the check on from the fifth iteration; 0 or less turns
        // it off.
        const bool separation = separationStart > 0 && fIterations >= separationStart;
        // The first try of an iteration gathers the full statistics with the iteration's method
        // and separation check: the accumulator computes the log-likelihood from the same
        // probabilities either way, and when the full step is taken (the usual case) these are
        // the statistics at the new estimates, so no second pass is made. After a rejected try
        // the remaining tries look at the log-likelihood only and an accepted one is followed by
        // the full pass.
        bool fullStats = false;
        while (!accepted && !fbCancelled && !HostCancel()) {
            fullStats = halvings == 0;
            if (fullStats)
                fpHandler->ResetAccumStats(method, separation);
            else
                fpHandler->ResetAccumStats(AkConst::HESSIAN_FISHER_SCORING, false);
            // The step is added in place, so a rejected try has to put b0 back before the next
            // one, or the tries would add up.
            for (int i = 0; i < fNPar; ++i)
                fEstimates[i] += alpha * step[i];
            fStatus = fpHandler->ComputeStatsForOptimizer(!fullStats);
            if (fStatus.IsError())
                break;
            const double ll = Clamp(fpAccum->GetLL());
            if (fbDisplay) {
                AkDisplay_820::DisplayI("Iteration", fIterations);
                AkDisplay_820::DisplayI("Step-halving", halvings);
                AkDisplay_820::DisplayDV("Estimates", fEstimates, false);
                AkDisplay_820::DisplayD("New log-likelihood", ll);
            }
            // A try is accepted when the log-likelihood does not fall, equality included, or when
            // it becomes known after a missing one. A missing new value is always rejected.
            const bool prevMissing = AkMV::IsMissing(previousLL);
            const bool newMissing = AkMV::IsMissing(ll);
            if ((prevMissing && !newMissing) || (!prevMissing && !newMissing && ll >= previousLL)) {
                accepted = true;
            } else if (halvings >= maxHalvings) {
                // No step length helped: the estimates return to the start of the iteration, and
                // the zero changes say that nothing moved.
                fConvergence = CONV_STEP_HALVING_EXHAUSTED;
                fEstimates = b0;
                fLLChange = 0.0;
                fParamChange = 0.0;
                break;
            } else {
                // With an adjustment factor of 1 and at most two halvings, the tries use 1, 0.5
                // and 0.25 of the step before giving up.
                alpha /= 2.0 * fpAccum->GetStepAdjustmentFactor();
                ++halvings;
                fEstimates = b0;
            }
        }
        if (fStatus.IsError())
            break;
        // A cancel also ends the inner loop, possibly with no accepted try, so it is handled
        // before the statistics are used.
        if (HostCancel()) {
            fbCancelled = true;
            fStatus = AkStatus(AkLsqStatus::kCancelled, false);
            break;
        }
        if (fbCancelled)
            break;
        // The accumulator must match the estimates now in force. After a shortened step it lacks
        // the full statistics, and after exhausted halvings it describes the last rejected try
        // instead of b0.
        if (!accepted || !fullStats) {
            fpHandler->ResetAccumStats(method, separation);
            fStatus = fpHandler->ComputeStatsForOptimizer(false);
            if (fStatus.IsError())
                break;
        }
        fFinalLL = Clamp(fpAccum->GetLL());
        int redundant = FactorInformation(smallestPivot);
        // Keeps an exhausted step-halving code from being overwritten.
        if (fConvergence == CONV_NOT_CONVERGED)
            fConvergence = CheckForConvergence(b0, previousLL, redundant, smallestPivot, separation);
        // Only updated after the convergence check, which compares against the old value.
        previousLL = fFinalLL;

        if (HybridSwitch(method)) {
            // Convergence under Fisher scoring is not final in the hybrid method, so the loop goes
            // on. The pass is repeated at unchanged estimates because the next step needs the
            // Newton-Raphson Hessian, and the iteration of the switch is recorded for
            // GetFisherIterInHybrid.
            fConvergence = CONV_NOT_CONVERGED;
            fFisherIterations = fIterations;
            fpHandler->ResetAccumStats(AkConst::HESSIAN_NEWTON_RAPHSON, separation);
            fStatus = fpHandler->ComputeStatsForOptimizer(false);
            if (fStatus.IsError())
                break;
            redundant = FactorInformation(smallestPivot);
            method = AkConst::HESSIAN_NEWTON_RAPHSON;
            if (redundant == 0)
                Solve(step);
            else
                fConvergence = CONV_SINGULAR_HESSIAN;
        } else if (fConvergence == CONV_NOT_CONVERGED) {
            Solve(step);
        }
        if (fpListener != nullptr && !fStatus.IsError()) {
            // With a frequency of 3 and seven iterations, reports come after 3 and 6; the one
            // after the loop covers 7, since the countdown then differs from the frequency.
            if (--countdown <= 0) {
                report(fIterations, halvings, fFinalLL);
                countdown = fReportFrequency;
            }
        }
    }

    // Covers a cancel seen by the loop condition itself; one that arrives after convergence still
    // turns the run into a cancelled one.
    if (!fStatus.IsError() && HostCancel()) {
        fbCancelled = true;
        fStatus = AkStatus(AkLsqStatus::kCancelled, false);
    }
    if (!fStatus.IsError() && fbCancelled)
        fStatus = AkStatus(AkLsqStatus::kCancelled, false);
    fpHandler->CleanStatsModel();

    if (!fStatus.IsError() && fConvergence != CONV_NOT_CONVERGED && fNPar > 0) {
        if (fbDisplay) {
            AkDisplay_820::DisplayText(1L, "Cholesky factor:");
            fpHessianGI->Display();
        }
        // Replaces the factor by the inverse in place, so no Solve may follow without factoring
        // again.
        fpHessianGI->LTInverse();
        int valid = 0, failed = 0;
        // Only the weight is kept; ComputeRSquares divides by it.
        fpAccum->GetCounts(valid, failed, fAccumWeight);
        if (fbDisplay) {
            AkDisplay_820::DisplayText(1L, "Inverse information:");
            fpHessianGI->Display();
            fpAccum->Display(false);
        }
    }
    if (fpListener != nullptr && !fStatus.IsError() && countdown != fReportFrequency)
        report(fIterations, halvings, fFinalLL);
    return fStatus;
}

// Ranks the reasons to stop: separation, then a singular Hessian, then the two change criteria,
// then the iteration limit. Also stores both changes for GetEstStats, so fFinalLL and fEstimates
// must already be those of this iteration.
int AkRegOptimizer::CheckForConvergence(const std::vector<double>& previous, double previousLL, int redundant,
                                        double smallestPivot, bool separationCheck) {
    int e = CONV_NOT_CONVERGED;
    if (separationCheck) {
        double q1 = 0.0, q2 = 0.0, q3 = 0.0;
        fpAccum->GetMinMaxProbabilities(q1, q2, q3);
        // For example, q1 = 0.995 and q2 = 0.992 are both within 0.01 of 1 and give complete
        // separation. Otherwise a small pivot is needed, and q2 and q3 tell a singular Hessian
        // from quasi-complete separation.
        if (1.0 - q1 <= 0.01 && 1.0 - q2 <= 0.01)
            e = CONV_COMPLETE_SEPARATION;
        else if (smallestPivot <= 0.000316)
            e = q2 <= 0.99 && q3 >= 0.001 ? CONV_SINGULAR_HESSIAN : CONV_QUASI_COMPLETE_SEPARATION;
    }
    double d = std::fabs(previousLL - fFinalLL);
    // From -100 to -99.9 the absolute change is 0.1 and the relative change 0.001.
    if (!fbLLAbsolute)
        d /= std::fabs(previousLL);
    fLLChange = d;

    int code;
    if (redundant > 0 && e == CONV_NOT_CONVERGED)
        code = CONV_SINGULAR_HESSIAN;
    else if (e != CONV_NOT_CONVERGED)
        code = e;
    else
        code = d < fLLCriterion ? CONV_LOG_LIKELIHOOD : CONV_NOT_CONVERGED;

    if (fNPar > 0) {
        double change = 0.0;
        for (int i = 0; i < fNPar && i < static_cast<int>(previous.size()); ++i) {
            double c = std::fabs(fEstimates[i] - previous[i]);
            // The small addend keeps a previous estimate of 0 from dividing by zero. A move from 2
            // to 2.002 counts as about 0.001.
            if (!fbParamAbsolute)
                c /= std::fabs(previous[i]) + 1e-6;
            if (c > change)
                change = c;
        }
        fParamChange = change;
        // The largest change decides, so one moving parameter is enough to fail this criterion.
        // Separation and singularity codes are left as they are.
        if (change < fParamCriterion) {
            if (code == CONV_NOT_CONVERGED)
                return CONV_PARAMETERS;
            if (code == CONV_LOG_LIKELIHOOD)
                code = CONV_BOTH;
        }
    }
    // Tested last, so meeting a criterion on the final permitted iteration still counts as
    // convergence.
    if (code == CONV_NOT_CONVERGED && fIterations >= fMaxIterations)
        code = CONV_MAX_ITERATIONS;
    return code;
}

// True once, when the Fisher phase has converged or used up its iterations; afterwards the current
// method is no longer Fisher scoring. Separation, singularity and the iteration limit do not
// switch, so they end the run.
bool AkRegOptimizer::HybridSwitch(AkConst::AkHessianCompMethod current) const {
    if (fMethod != AkConst::HESSIAN_HYBRID || current != AkConst::HESSIAN_FISHER_SCORING)
        return false;
    // The range test relies on the numeric order of the convergence codes.
    const bool converged = fConvergence >= CONV_LOG_LIKELIHOOD && fConvergence <= CONV_BOTH;
    return converged || (fConvergence == CONV_NOT_CONVERGED && fIterations >= fFisherIterations);
}

// Estimate uses the matrix without a test, so it must not be called after this.
void AkRegOptimizer::ClearHessianGIMatrix() {
    fpHessianGI.reset();
}

void AkRegOptimizer::GetEstStats(int& iterations, double& initialLL, double& finalLL, double& llChange,
                                 double& paramChange) const {
    iterations = fIterations;
    initialLL = fInitialLL;
    finalLL = fFinalLL;
    llChange = fLLChange;
    paramChange = fParamChange;
}

// Estimate lowers fFisherIterations when Fisher scoring converges early: with 10 requested and
// convergence at 4, the answer is 4. A run that ends sooner reports its own iteration count.
int AkRegOptimizer::GetFisherIterInHybrid() const {
    if (fMethod != AkConst::HESSIAN_HYBRID || fIterations < 1)
        return 0;
    return fIterations <= fFisherIterations ? fIterations : fFisherIterations;
}

// With L0 = -100, L = -80 and W = 200, a is -0.2 and b is -1, giving Cox-Snell 0.181, Nagelkerke
// 0.181 / 0.632 = 0.287 and McFadden 0.2. Returns false when one of the three is left missing.
bool AkRegOptimizer::ComputeRSquares(double& coxSnell, double& nagelkerke, double& mcFadden) const {
    coxSnell = 0.0;
    nagelkerke = 0.0;
    mcFadden = 0.0;
    const double L0 = fInitialLL, L = fFinalLL, W = fAccumWeight;
    // Without an iteration, a positive weight or known log-likelihoods, the three measures stay 0
    // and the result is true.
    if (fIterations < 1 || !(W > 0.0) || AkMV::IsMissing(L0) || AkMV::IsMissing(L))
        return true;
    const double miss = AkMV::Missing();
    coxSnell = miss;
    nagelkerke = miss;
    mcFadden = miss;
    const double M = AkPower::gMachineMaxExp;
    const double a = 2.0 * (L0 - L) / W;
    // An exponent above the limit would overflow std::exp, so the measure stays missing, and
    // Nagelkerke, which is built on it, does too.
    if (a <= M)
        coxSnell = 1.0 - std::exp(a);
    const double b = 2.0 * L0 / W;
    if (!AkMV::IsMissing(coxSnell) && b <= M) {
        const double denom = 1.0 - std::exp(b);
        // The denominator is 0 when L0 is 0, which leaves Nagelkerke missing.
        if (denom != 0.0)
            nagelkerke = coxSnell / denom;
    }
    // A zero L0 allows no ratio: McFadden is 0 if the final value is 0 as well and missing
    // otherwise.
    if (L0 != 0.0)
        mcFadden = 1.0 - L / L0;
    else if (L == 0.0)
        mcFadden = 0.0;
    return !AkMV::IsMissing(coxSnell) && !AkMV::IsMissing(nagelkerke) && !AkMV::IsMissing(mcFadden);
}

void AkRegOptimizer::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkRegOptimizer display start");
    DisplayI("Number of non-redundant parameters", fNPar);
    DisplayDV("Parameter estimates", fEstimates, false);
    // The matrix may be gone after ClearHessianGIMatrix.
    if (fpHessianGI) {
        DisplayText(1L, "Hessian generalized inverse:");
        fpHessianGI->Display();
    }
    DisplayI("Hessian method", static_cast<int>(fMethod));
    DisplayI("Fisher iterations", fFisherIterations);
    DisplayD("Log-likelihood criterion", fLLCriterion);
    DisplayD("Parameter criterion", fParamCriterion);
    DisplayI("Maximum iterations", fMaxIterations);
    DisplayD("Log-likelihood change", fLLChange);
    DisplayD("Parameter change", fParamChange);
    DisplayD("Initial log-likelihood", fInitialLL);
    DisplayD("Final log-likelihood", fFinalLL);
    DisplayD("Accumulated weight", fAccumWeight);
    DisplayText(1L, "AkRegOptimizer display end");
}

} // namespace ReVero_820
