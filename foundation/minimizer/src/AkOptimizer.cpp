/*
 * Supplies the machinery that iterative minimizers share: evaluation, convergence tests, step
 * control, progress and cancellation. A derived optimizer calls StartEstimate and
 * ComputeFuncGradHess(true), then in each iteration SavePrevious, its own step ending in line
 * search and halving, CheckForConvergence and ComputeFuncGradHess(false), and closes with
 * FinishEstimate. The steps work on common members: the caller's estimate vector changes in place,
 * the line search hands back objective and gradient for the new point, and fStatus carries the
 * outcome that decides whether the loop goes on.
 */
#include "minimizer/AkOptimizer.h"

#include "AkOptimInternal.h"
#include "minimizer/AkOptimStatus.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkMathFun.h"
#include "statbase/matrix/Blas1.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ctime>
#include <limits>

namespace ReVero_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::AkWarnings;
using namespace AkConst;

using namespace optim;
using namespace AkOptimStatus;

namespace {
// The running maximum of the parameter criterion starts at the smallest normal double.
constexpr double kSmallestNormal = 2.2250738585072014e-308;
} // namespace

// Parameters, estimates, handler, statistics and listener are borrowed and must outlive the
// optimizer; the objects created below are owned. Null statistics lead to an error status, which
// StartEstimate reports by stopping the run.
AkOptimizer::AkOptimizer(IAkOptDataHandler* handler, IAkOptAccumStats* stats, std::vector<double>& est,
                         const AkOptimParams& p, AkCommon_820::ProgressListener* listener)
    : fpParams(&p),
      fpDataHandler(handler),
      fpAccumStats(stats),
      fpEstimates(&est),
      fvPrevEstimates(est),
      fNParams(static_cast<int>(est.size())),
      fObjective(0.0),
      fPrevObjective(0.0),
      fvGradient(),
      fvPrevGradient(),
      fvSearchDir(est.size(), 0.0),
      fpHessian(nullptr),
      fpHessianInverse(nullptr),
      fRedundancy(static_cast<int>(est.size())),
      fStepLength(0.0),
      fMaxStepLength(0.0),
      fNIterations(0),
      fNLineSearchIter(0),
      fConverged(false),
      fvStoppingCriteria(),
      fpLineSearch(nullptr),
      fEstimationMethod(p.estimationMethod),
      fSearchDirMethod(p.searchDirMethod),
      fHessianMethod(p.hessianMethod),
      fHessianInvSubstMethod(p.hessianInvSubstMethod),
      fWarnings(),
      fStatus(stats != nullptr ? stats->GetStatus() : Error(kComputationFailed)),
      fpProgressListener(listener),
      fpReporter(nullptr),
      fValuesTransferred(false),
      fpCancel(nullptr),
      fpHessianSubstitute(nullptr),
      fpHessianInverter(nullptr),
      fCurrentHessianMethod(p.hessianMethod),
      fFisherSwitchIter(p.fisherIterations),
      fvStepStart(est.size(), 0.0),
      fProgressCounter(p.progressFrequency) {
    if (fpProgressListener != nullptr)
        fpReporter = new AkIterationReporter();
    fpLineSearch = new AkOptimLineSearch(handler, stats, p, est, fNParams);
    fpHessianInverter = AkOptHessianInverseFactory::Factory(fEstimationMethod, fSearchDirMethod, p.tolComputation, handler,
                                                          stats, fHessianMethod, fHessianInvSubstMethod);
    fpHessianSubstitute = new AkOptHessianSubstitute(fNParams, fHessianInvSubstMethod, p.epsilon, p.tolComputation);
    fpHessian = new AkSymMatrix(fNParams, true);
    fpHessianInverse = new AkSymMatrix(fNParams, true);
    // A negative row count is taken to mean that the matrix got no storage.
    if (fpHessian->GetNRows() < 0 || fpHessianInverse->GetNRows() < 0)
        fStatus = Error(kNoStorage);
}

// Frees just what the constructor and SetProgressListener created. Deleting a null pointer has no
// effect, so a reporter that was never needed is no special case.
AkOptimizer::~AkOptimizer() {
    delete fpHessianInverse;
    delete fpHessian;
    delete fpHessianSubstitute;
    delete fpHessianInverter;
    delete fpLineSearch;
    delete fpReporter;
}

// The reporter is created with the first listener and kept when the listener is cleared, so
// setting another one does not allocate again.
void AkOptimizer::SetProgressListener(AkCommon_820::ProgressListener* listener) {
    fpProgressListener = listener;
    if (listener != nullptr && fpReporter == nullptr)
        fpReporter = new AkIterationReporter();
}

// The length must equal fNParams, because the vectors and matrices were sized by it in the
// constructor. On a mismatch nothing changes.
bool AkOptimizer::SetInitEstimates(const std::vector<double>& values) {
    if (static_cast<int>(values.size()) != fNParams)
        return false;
    *fpEstimates = values;
    return true;
}

// Takes over the state of another optimization technique so that iteration can continue from it.
// The current estimates are not passed, since they live in the vector behind fpEstimates.
void AkOptimizer::SetValues4OptimTechTrans(double obj, double previousObjective, const std::vector<double>& grad,
                                           const std::vector<double>& previousGradient,
                                           const std::vector<double>& previousEstimates, const AkSymMatrix& inverse,
                                           int iterations) {
    fObjective = obj;
    fPrevObjective = previousObjective;
    fvGradient = grad;
    fvPrevGradient = previousGradient;
    fvPrevEstimates = previousEstimates;
    *fpHessianInverse = inverse;
    fNIterations = iterations;
    fValuesTransferred = true;
}

void AkOptimizer::GetValues4OptimTechTrans(double& previousObjective, std::vector<double>& previousGradient,
                                           std::vector<double>& previousEstimates) const {
    previousObjective = fPrevObjective;
    previousGradient = fvPrevGradient;
    previousEstimates = fvPrevEstimates;
}

void AkOptimizer::Display() const { AkDisplay_820::DisplayText(1, "This is the base class AkOptimizer"); }

void AkOptimizer::DisplayIterationState(const char* iterationLabel) const {
    using namespace AkDisplay_820;
    DisplayDV("Vector of estimated parameters:", *fpEstimates, false);
    DisplayD("Objective function value:", fObjective);
    DisplayDV("Vector of gradient value:", fvGradient, false);
    DisplayDV("Vector of search direction value:", fvSearchDir, false);
    DisplayText(1, "Hessian matrix");
    fpHessian->Display();
    DisplayText(1, "Inverse of Hessian");
    fpHessianInverse->Display();
    DisplayI(iterationLabel, fNIterations);
    DisplayI("Iteration number of line search:", fNLineSearchIter);
    DisplayD("Step length value:", fStepLength);
    DisplayD("Maximum step length value:", fMaxStepLength);
    // The name is null for a value outside the enumeration, and an empty text is printed in its
    // place.
    const char* method = optim::HessianMethodName(fCurrentHessianMethod);
    DisplayS("Method of computing Hessian for hybrid technique:", method != nullptr ? method : "");
}

// Lifts a slightly negative value to 0 when the objective cannot be negative, for example -1e-17
// caused by rounding. NaN fails the comparison and is returned unchanged.
double AkOptimizer::ClampObjective(double f) const {
    return (fpParams->nonNegativeObjective && f < 0.0) ? 0.0 : f;
}

// A missing objective becomes an error and leaves fObjective at its former value.
AkStatus AkOptimizer::ReadObjective() {
    const double f = fpAccumStats->GetLL();
    if (AkMV::IsMissing(f))
        return fStatus = Error(kComputationFailed);
    fObjective = ClampObjective(f);
    return fStatus;
}

// Turns true at most once per run, because the switch itself changes fCurrentHessianMethod. With
// fFisherSwitchIter = 1 the starting Hessian uses Fisher scoring, and the refresh after the first
// iteration changes to Newton-Raphson.
bool AkOptimizer::HybridSwitch() const {
    return fHessianMethod == HESSIAN_HYBRID && fCurrentHessianMethod == HESSIAN_FISHER_SCORING &&
           fNIterations >= fFisherSwitchIter;
}

// ---------------------------------------------------------------------------------------
// Evaluation

AkStatus AkOptimizer::ComputeFuncGradHess(bool full) {
    // The full form evaluates everything at the starting point. The other form refreshes only the
    // Hessian or its substitute, because the line search has already left objective and gradient
    // for the new estimates.
    const bool newton = fSearchDirMethod == SEARCH_NEWTON;
    if (full) {
        if (fStatus.IsError())
            return fStatus;
        fCurrentHessianMethod = fHessianMethod;
        if (fHessianMethod == HESSIAN_HYBRID && fFisherSwitchIter > 0)
            fCurrentHessianMethod = HESSIAN_FISHER_SCORING;
        fpDataHandler->ResetAccumStats(fCurrentHessianMethod, false);
        // The estimates are adjusted before the statistics are computed, so that both belong to
        // the same point.
        fpAccumStats->AdjustEstParamsInZone();
        const unsigned request = newton ? (IAkOptDataHandler::REQ_OBJECTIVE | IAkOptDataHandler::REQ_GRADIENT |
                                           IAkOptDataHandler::REQ_HESSIAN)
                                        : (IAkOptDataHandler::REQ_OBJECTIVE | IAkOptDataHandler::REQ_GRADIENT);
        fStatus = fpDataHandler->ComputeStatsForOptimizer(request);
        if (fStatus.IsError())
            return fStatus;
        if (ReadObjective().IsError())
            return fStatus;
        fvGradient = fpAccumStats->GetGradient();
        if (newton) {
            fpAccumStats->GetHessian(*fpHessian);
        } else {
            // On matrices that are still zero this gives the identity, so the first quasi-Newton
            // direction follows the gradient alone.
            fpHessianInverse->AddToDiagonal(1.0);
            fpHessian->AddToDiagonal(1.0);
        }
        return fStatus;
    }

    if (newton) {
        if (fStatus.IsError())
            return fStatus;
        if (HybridSwitch()) {
            fCurrentHessianMethod = HESSIAN_NEWTON_RAPHSON;
            fFisherSwitchIter = fNIterations;
            // The statistics are reset for the new method before the next Hessian is requested, or
            // it would still be set up for Fisher scoring.
            fpDataHandler->ResetAccumStats(HESSIAN_NEWTON_RAPHSON, false);
            fpAccumStats->AdjustEstParamsInZone();
        }
        fStatus = fpDataHandler->ComputeStatsForOptimizer(IAkOptDataHandler::REQ_HESSIAN);
        // A warning still leaves a Hessian worth reading; after an error the old matrix stays in
        // place.
        if (fStatus.IsOK() || fStatus.IsWarning())
            fpAccumStats->GetHessian(*fpHessian);
        return fStatus;
    }
    if (fpHessianSubstitute == nullptr)
        return fStatus = Error(kComputationFailed);
    // The update must go to the matrix its formula describes: the dual methods work on the
    // Hessian, the others directly on the inverse.
    AkSymMatrix& target = (fHessianInvSubstMethod == SUBST_DUAL_DFP || fHessianInvSubstMethod == SUBST_DUAL_BFGS)
                              ? *fpHessian
                              : *fpHessianInverse;
    fStatus = fpHessianSubstitute->UpdateHessSubst(*fpEstimates, fvPrevEstimates, fvGradient, fvPrevGradient, target, fvSearchDir,
                                                fStepLength);
    return fStatus;
}

// ---------------------------------------------------------------------------------------
// Convergence

void AkOptimizer::CheckForConvergence() {
    // Every enabled criterion has to pass, and the first failure among the objective and parameter
    // tests ends the check. Criteria that passed before a failure stay listed, so fConverged and
    // not the list tells whether to stop. With no criterion enabled fConverged stays as it was,
    // and the run goes on to the iteration limit.
    fvStoppingCriteria.clear();
    if (fNIterations >= fpParams->maxIterations) {
        fvStoppingCriteria.push_back(CONV_MAX_ITERATIONS);
        // Reaching the limit counts as converged only to end the loop; the warning tells it apart
        // from true convergence.
        fConverged = true;
        fWarnings.ClearWarnings();
        fWarnings.AddWarning(Warning(kIterationLimit), AkWarnings::FIRST_LIST);
        return;
    }
    // Only recorded: a line search that ran out of iterations does not decide convergence by
    // itself.
    if (fNLineSearchIter >= fpParams->maxLineSearch)
        fvStoppingCriteria.push_back(CONV_MAX_LINE_SEARCH);
    const std::vector<bool>& check = fpParams->criteriaToCheck;
    const double tol = fpParams->tolComputation;
    auto wanted = [&check](int k) { return U(k) < check.size() && check[U(k)]; };

    bool objectiveMet = false;
    if (wanted(CONV_OBJECTIVE)) {
        double m = std::fabs(fObjective - fPrevObjective);
        // An objective going from 100 to 99.99 changes by 0.01, or 0.0001 in relative terms. The
        // guard on the denominator covers a previous objective near zero.
        if (fpParams->objectiveConvType == CONV_RELATIVE)
            m /= AkMathFun::ReplaceIfSmall(std::fabs(fPrevObjective), tol);
        // The negated comparison makes a NaN count as not converged.
        if (!(m < fpParams->tolObjective)) {
            fConverged = false;
            return;
        }
        fConverged = true;
        objectiveMet = true;
        fvStoppingCriteria.push_back(CONV_OBJECTIVE);
    }
    if (wanted(CONV_PARAMETER)) {
        double m = kSmallestNormal;
        const std::vector<double>& x = *fpEstimates;
        const int count = std::min(fNParams, static_cast<int>(std::min(x.size(), fvPrevEstimates.size())));
        for (int i = 0; i < count; ++i) {
            double d = std::fabs(x[U(i)] - fvPrevEstimates[U(i)]);
            if (fpParams->parameterConvType == CONV_RELATIVE)
                d /= AkMathFun::ReplaceIfSmall(std::fabs(fvPrevEstimates[U(i)]), tol);
            // A NaN is kept on purpose: later comparisons with it are false, so it survives to the
            // end and fails the test below.
            if (d > m || std::isnan(d))
                m = d;
        }
        if (!(m < fpParams->tolParameter)) {
            fConverged = false;
            return;
        }
        fConverged = true;
        fvStoppingCriteria.push_back(CONV_PARAMETER);
        if (objectiveMet)
            fvStoppingCriteria.push_back(CONV_OBJECTIVE_AND_PARAMETER);
    }
    if (wanted(CONV_HESSIAN)) {
        // g'H^-1 g; a gradient of another length than the inverse's order never passes.
        double m = std::numeric_limits<double>::quiet_NaN();
        if (fvGradient.size() == U(fpHessianInverse->GetNRows()))
            m = fpHessianInverse->ComputeVSV(fvGradient);
        // With gradient (0.1, 0.2) and an identity inverse the measure is 0.05, and relative to an
        // objective of 10 it is 0.005.
        if (fpParams->hessianConvType == CONV_RELATIVE)
            m /= AkMathFun::ReplaceIfSmall(std::fabs(fObjective), tol);
        if (m < fpParams->tolHessian) {
            fConverged = true;
            fvStoppingCriteria.push_back(CONV_HESSIAN);
        } else {
            fConverged = false;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Progress and the skeleton

void AkOptimizer::ReportProgress(int* counter) {
    // Counts down and reports when one is left: a frequency of 5 reports on the fifth call and
    // starts over. A null counter reports at once.
    if (counter != nullptr && *counter - 1 > 0) {
        --*counter;
        return;
    }
    if (fpProgressListener != nullptr && fpReporter != nullptr) {
        // std::clock gives processor time in clock ticks, not seconds.
        fpReporter->SetInfo(fpEstimates, fNIterations, fNLineSearchIter, fObjective, static_cast<double>(std::clock()));
        fpProgressListener->OnProgress(fpReporter);
    }
    if (counter != nullptr)
        *counter = fpParams->progressFrequency;
}

// Returns true when the caller should stop at once, either for an error or because no iterations
// are allowed. The starting point is reported before the limit is looked at, so a run with a limit
// of 0 still reports once.
bool AkOptimizer::StartEstimate() {
    if (fStatus.IsError())
        return true;
    if (fpProgressListener != nullptr)
        ReportProgress(nullptr);
    if (fpParams->maxIterations == 0)
        return true;
    fProgressCounter = fpParams->progressFrequency;
    fpDataHandler->SetStatsModel(fpAccumStats);
    return false;
}

// Polled once at the top of each iteration, so a request takes effect only after the running
// iteration has finished.
bool AkOptimizer::CancelRequested() {
    if (fpCancel != nullptr && fpCancel->GetCancel()) {
        fStatus = Error(kCancelled);
        return true;
    }
    return false;
}

void AkOptimizer::SavePrevious() {
    fvPrevEstimates = *fpEstimates;
    fPrevObjective = fObjective;
    fvPrevGradient = fvGradient;
}

// The start must be saved before the search moves the estimates, because StepHalving steps from it
// again. On success step length, objective and gradient are copied from the search and belong to
// the accepted point.
AkStatus AkOptimizer::LineSearchAndHalving() {
    fvStepStart = *fpEstimates;
    if (fpLineSearch == nullptr)
        return fStatus = Error(kComputationFailed);
    fStatus = fpLineSearch->LineSearch(fvGradient, fvSearchDir, fObjective, fMaxStepLength);
    if (fStatus.IsError())
        return fStatus;
    fNLineSearchIter = fpLineSearch->GetNLSIter();
    fStepLength = fpLineSearch->GetStepLen();
    fObjective = fpLineSearch->GetObjFun();
    fvGradient = fpLineSearch->GetGradient();
    return StepHalving(true);
}

// Checks the constraints and halves the step until they hold, up to maxStepHalving checks. From a
// step of 0.8, points at 0.8, 0.4 and 0.2 are tried, and the step stays at 0.2 if the third
// passes.
AkStatus AkOptimizer::StepHalving(bool afterLineSearch) {
    const int halvings = fpParams->maxStepHalving;
    bool satisfied = false;
    for (int h = 0; h < halvings; ++h) {
        if (fpAccumStats->CheckConstraints()) {
            satisfied = true;
            break;
        }
        // After a line search the halving runs on the search's own step length, which keeps the
        // two copies equal.
        fStepLength = afterLineSearch ? fpLineSearch->CompLSStepHalving() : 0.5 * fStepLength;
        // estimates = fvStepStart + fStepLength * fvSearchDir
        double* x = fpEstimates->data();
        // The point is rebuilt from the start and not moved back from the last one, so fStepLength
        // always measures the whole step.
        Blas1::DCopy(fNParams, fvStepStart.data(), 1, x, 1);
        Blas1::Daxpy(fNParams, fStepLength, fvSearchDir.data(), 1, x, 1);
    }
    // With no halvings allowed the constraints were not checked, and the status is left as it is.
    if (!satisfied && halvings > 0)
        fStatus = Error(kConstraintsViolated);
    return fStatus;
}

// The null counter bypasses the report frequency, so the final state is reported even between two
// regular reports.
void AkOptimizer::FinishEstimate() {
    if (fpProgressListener != nullptr && fStatus.IsOK())
        ReportProgress(nullptr);
}

} // namespace ReVero_820
