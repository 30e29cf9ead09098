#include "minimizer/AkOptimizer.h"

#include "AkOptimInternal.h"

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

namespace {
// The running maximum of the parameter criterion starts at the smallest normal double.
constexpr double kSmallestNormal = 2.2250738585072014e-308;
} // namespace

AkOptimizer::AkOptimizer(IAkOptDataHandler* handler, IAkOptAccumStats* stats, std::vector<double>& est,
                         const AkOptimParams& p, AkCommon_820::ProgressListener* listener)
    : params(&p),
      dataHandler(handler),
      accumStats(stats),
      estimates(&est),
      prevEstimates(est),
      nParams(static_cast<int>(est.size())),
      objective(0.0),
      prevObjective(0.0),
      gradient(),
      prevGradient(),
      searchDir(est.size(), 0.0),
      hessian(nullptr),
      hessianInverse(nullptr),
      redundancy(static_cast<int>(est.size())),
      stepLength(0.0),
      maxStepLength(0.0),
      nIterations(0),
      nLineSearchIter(0),
      converged(false),
      stoppingCriteria(),
      lineSearch(nullptr),
      estimationMethod(p.estimationMethod),
      searchDirMethod(p.searchDirMethod),
      hessianMethod(p.hessianMethod),
      hessianInvSubstMethod(p.hessianInvSubstMethod),
      warnings(),
      status(stats != nullptr ? stats->GetStatus() : AkStatus(kComputationFailed, false)),
      progressListener(listener),
      reporter(nullptr),
      valuesTransferred(false),
      cancel(nullptr),
      hessianSubstitute(nullptr),
      hessianInverter(nullptr),
      currentHessianMethod(p.hessianMethod),
      fisherSwitchIter(p.fisherIterations),
      stepStart(est.size(), 0.0),
      progressCounter(p.progressFrequency) {
    if (progressListener != nullptr)
        reporter = new AkIterationReporter();
    lineSearch = new AkOptimLineSearch(handler, stats, p, est, nParams);
    hessianInverter = AkOptHessianInverseFactory::Factory(estimationMethod, searchDirMethod, p.tolComputation, handler,
                                                          stats, hessianMethod, hessianInvSubstMethod);
    hessianSubstitute = new AkOptHessianSubstitute(nParams, hessianInvSubstMethod, p.epsilon, p.tolComputation);
    hessian = new AkSymMatrix(nParams, true);
    hessianInverse = new AkSymMatrix(nParams, true);
    if (hessian->GetNRows() < 0 || hessianInverse->GetNRows() < 0)
        status = AkStatus(kNoStorage, false);
}

AkOptimizer::~AkOptimizer() {
    delete hessianInverse;
    delete hessian;
    delete hessianSubstitute;
    delete hessianInverter;
    delete lineSearch;
    delete reporter;
}

void AkOptimizer::SetProgressListener(AkCommon_820::ProgressListener* listener) {
    progressListener = listener;
    if (listener != nullptr && reporter == nullptr)
        reporter = new AkIterationReporter();
}

bool AkOptimizer::SetInitEstimates(const std::vector<double>& values) {
    if (static_cast<int>(values.size()) != nParams)
        return false;
    *estimates = values;
    return true;
}

void AkOptimizer::SetValues4OptimTechTrans(double obj, double previousObjective, const std::vector<double>& grad,
                                           const std::vector<double>& previousGradient,
                                           const std::vector<double>& previousEstimates, const AkSymMatrix& inverse,
                                           int iterations) {
    objective = obj;
    prevObjective = previousObjective;
    gradient = grad;
    prevGradient = previousGradient;
    prevEstimates = previousEstimates;
    *hessianInverse = inverse;
    nIterations = iterations;
    valuesTransferred = true;
}

void AkOptimizer::GetValues4OptimTechTrans(double& previousObjective, std::vector<double>& previousGradient,
                                           std::vector<double>& previousEstimates) const {
    previousObjective = prevObjective;
    previousGradient = prevGradient;
    previousEstimates = prevEstimates;
}

void AkOptimizer::Display() const { AkDisplay_820::DisplayText(1, "This is the base class AkOptimizer"); }

void AkOptimizer::DisplayIterationState(const char* iterationLabel) const {
    using namespace AkDisplay_820;
    DisplayDV("Vector of estimated parameters:", *estimates, false);
    DisplayD("Objective function value:", objective);
    DisplayDV("Vector of gradient value:", gradient, false);
    DisplayDV("Vector of search direction value:", searchDir, false);
    DisplayText(1, "Hessian matrix");
    hessian->Display();
    DisplayText(1, "Inverse of Hessian");
    hessianInverse->Display();
    DisplayI(iterationLabel, nIterations);
    DisplayI("Iteration number of line search:", nLineSearchIter);
    DisplayD("Step length value:", stepLength);
    DisplayD("Maximum step length value:", maxStepLength);
    const char* method = optim::HessianMethodName(currentHessianMethod);
    DisplayS("Method of computing Hessian for hybrid technique:", method != nullptr ? method : "");
}

double AkOptimizer::ClampObjective(double f) const {
    return (params->nonNegativeObjective && f < 0.0) ? 0.0 : f;
}

AkStatus AkOptimizer::ReadObjective() {
    const double f = accumStats->GetLL();
    if (AkMV::IsMissing(f))
        return status = AkStatus(kComputationFailed, false);
    objective = ClampObjective(f);
    return status;
}

bool AkOptimizer::HybridSwitch() const {
    return hessianMethod == HESSIAN_HYBRID && currentHessianMethod == HESSIAN_FISHER_SCORING &&
           nIterations >= fisherSwitchIter;
}

// ---------------------------------------------------------------------------------------
// Evaluation

AkStatus AkOptimizer::ComputeFuncGradHess(bool full) {
    const bool newton = searchDirMethod == SEARCH_NEWTON;
    if (full) {
        if (status.IsError())
            return status;
        currentHessianMethod = hessianMethod;
        if (hessianMethod == HESSIAN_HYBRID && fisherSwitchIter > 0)
            currentHessianMethod = HESSIAN_FISHER_SCORING;
        dataHandler->ResetAccumStats(currentHessianMethod, false);
        accumStats->AdjustEstParamsInZone();
        const unsigned request = newton ? (IAkOptDataHandler::REQ_OBJECTIVE | IAkOptDataHandler::REQ_GRADIENT |
                                           IAkOptDataHandler::REQ_HESSIAN)
                                        : (IAkOptDataHandler::REQ_OBJECTIVE | IAkOptDataHandler::REQ_GRADIENT);
        status = dataHandler->ComputeStatsForOptimizer(request);
        if (status.IsError())
            return status;
        if (ReadObjective().IsError())
            return status;
        gradient = accumStats->GetGradient();
        if (newton) {
            accumStats->GetHessian(*hessian);
        } else {
            hessianInverse->AddToDiagonal(1.0);
            hessian->AddToDiagonal(1.0);
        }
        return status;
    }

    if (newton) {
        if (status.IsError())
            return status;
        if (HybridSwitch()) {
            currentHessianMethod = HESSIAN_NEWTON_RAPHSON;
            fisherSwitchIter = nIterations;
            dataHandler->ResetAccumStats(HESSIAN_NEWTON_RAPHSON, false);
            accumStats->AdjustEstParamsInZone();
        }
        status = dataHandler->ComputeStatsForOptimizer(IAkOptDataHandler::REQ_HESSIAN);
        if (status.IsOK() || status.IsWarning())
            accumStats->GetHessian(*hessian);
        return status;
    }
    if (hessianSubstitute == nullptr)
        return status = AkStatus(kComputationFailed, false);
    AkSymMatrix& target = (hessianInvSubstMethod == SUBST_DUAL_DFP || hessianInvSubstMethod == SUBST_DUAL_BFGS)
                              ? *hessian
                              : *hessianInverse;
    status = hessianSubstitute->UpdateHessSubst(*estimates, prevEstimates, gradient, prevGradient, target, searchDir,
                                                stepLength);
    return status;
}

// ---------------------------------------------------------------------------------------
// Convergence

void AkOptimizer::CheckForConvergence() {
    stoppingCriteria.clear();
    if (nIterations >= params->maxIterations) {
        stoppingCriteria.push_back(CONV_MAX_ITERATIONS);
        converged = true;
        warnings.ClearWarnings();
        warnings.AddWarning(AkStatus(kIterationLimit, true), AkWarnings::FIRST_LIST);
        return;
    }
    if (nLineSearchIter >= params->maxLineSearch)
        stoppingCriteria.push_back(CONV_MAX_LINE_SEARCH);
    const std::vector<bool>& check = params->criteriaToCheck;
    const double tol = params->tolComputation;
    auto wanted = [&check](int k) { return U(k) < check.size() && check[U(k)]; };

    bool objectiveMet = false;
    if (wanted(CONV_OBJECTIVE)) {
        double m = std::fabs(objective - prevObjective);
        if (params->objectiveConvType == CONV_RELATIVE)
            m /= AkMathFun::ReplaceIfSmall(std::fabs(prevObjective), tol);
        if (!(m < params->tolObjective)) {
            converged = false;
            return;
        }
        converged = true;
        objectiveMet = true;
        stoppingCriteria.push_back(CONV_OBJECTIVE);
    }
    if (wanted(CONV_PARAMETER)) {
        double m = kSmallestNormal;
        const std::vector<double>& x = *estimates;
        const int count = std::min(nParams, static_cast<int>(std::min(x.size(), prevEstimates.size())));
        for (int i = 0; i < count; ++i) {
            double d = std::fabs(x[U(i)] - prevEstimates[U(i)]);
            if (params->parameterConvType == CONV_RELATIVE)
                d /= AkMathFun::ReplaceIfSmall(std::fabs(prevEstimates[U(i)]), tol);
            if (d > m || std::isnan(d))
                m = d;
        }
        if (!(m < params->tolParameter)) {
            converged = false;
            return;
        }
        converged = true;
        stoppingCriteria.push_back(CONV_PARAMETER);
        if (objectiveMet)
            stoppingCriteria.push_back(CONV_OBJECTIVE_AND_PARAMETER);
    }
    if (wanted(CONV_HESSIAN)) {
        // g'H^-1 g; a gradient of another length than the inverse's order never passes.
        double m = std::numeric_limits<double>::quiet_NaN();
        if (gradient.size() == U(hessianInverse->GetNRows()))
            m = hessianInverse->ComputeVSV(gradient);
        if (params->hessianConvType == CONV_RELATIVE)
            m /= AkMathFun::ReplaceIfSmall(std::fabs(objective), tol);
        if (m < params->tolHessian) {
            converged = true;
            stoppingCriteria.push_back(CONV_HESSIAN);
        } else {
            converged = false;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Progress and the skeleton

void AkOptimizer::ReportProgress(int* counter) {
    if (counter != nullptr && *counter - 1 > 0) {
        --*counter;
        return;
    }
    if (progressListener != nullptr && reporter != nullptr) {
        reporter->SetInfo(estimates, nIterations, nLineSearchIter, objective, static_cast<double>(std::clock()));
        progressListener->OnProgress(reporter);
    }
    if (counter != nullptr)
        *counter = params->progressFrequency;
}

bool AkOptimizer::StartEstimate() {
    if (status.IsError())
        return true;
    if (progressListener != nullptr)
        ReportProgress(nullptr);
    if (params->maxIterations == 0)
        return true;
    progressCounter = params->progressFrequency;
    dataHandler->SetStatsModel(accumStats);
    return false;
}

bool AkOptimizer::CancelRequested() {
    if (cancel != nullptr && cancel->GetCancel()) {
        status = AkStatus(kCancelled, false);
        return true;
    }
    return false;
}

void AkOptimizer::SavePrevious() {
    prevEstimates = *estimates;
    prevObjective = objective;
    prevGradient = gradient;
}

AkStatus AkOptimizer::LineSearchAndHalving() {
    stepStart = *estimates;
    if (lineSearch == nullptr)
        return status = AkStatus(kComputationFailed, false);
    status = lineSearch->LineSearch(gradient, searchDir, objective, maxStepLength);
    if (status.IsError())
        return status;
    nLineSearchIter = lineSearch->GetNLSIter();
    stepLength = lineSearch->GetStepLen();
    objective = lineSearch->GetObjFun();
    gradient = lineSearch->GetGradient();
    return StepHalving(true);
}

AkStatus AkOptimizer::StepHalving(bool afterLineSearch) {
    const int halvings = params->maxStepHalving;
    bool satisfied = false;
    for (int h = 0; h < halvings; ++h) {
        if (accumStats->CheckConstraints()) {
            satisfied = true;
            break;
        }
        stepLength = afterLineSearch ? lineSearch->CompLSStepHalving() : 0.5 * stepLength;
        // estimates = stepStart + stepLength * searchDir
        double* x = estimates->data();
        Blas1::DCopy(nParams, stepStart.data(), 1, x, 1);
        Blas1::Daxpy(nParams, stepLength, searchDir.data(), 1, x, 1);
    }
    if (!satisfied && halvings > 0)
        status = AkStatus(kConstraintsViolated, false);
    return status;
}

void AkOptimizer::FinishEstimate() {
    if (progressListener != nullptr && status.IsOK())
        ReportProgress(nullptr);
}

} // namespace ReVero_820
