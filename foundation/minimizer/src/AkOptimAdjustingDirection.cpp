/*
 * Minimizes the objective over bounded parameters by deciding in each iteration which parameters
 * sit at a bound and searching along the remaining ones. Estimate evaluates objective, gradient
 * and Hessian once, then repeats: save the state, Iterate, test convergence, refresh the Hessian
 * or its substitute. Iterate turns the gradient into a direction, tags the bounds, recomputes the
 * direction for the free parameters and passes it to the line search. The steps report through
 * fStatus, and fBoundSet holds good only for the iteration that built it.
 */
#include "minimizer/AkOptimAdjustingDirection.h"

#include "AkOptimInternal.h"
#include "minimizer/AkOptimStatus.h"

#include "statbase/core/AkDisplay.h"

#include <cstddef>

namespace ReVero_820 {

using AkCommon_820::AkStatus;
using namespace AkConst;

using namespace optim;
using namespace AkOptimStatus;

AkOptimAdjustingDirection::AkOptimAdjustingDirection(IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                                                     std::vector<double>& est, const AkOptimParams& p)
    : AkOptimizer(handler, stats, est, p, nullptr),
      fvBoundTypes(est.size(), BOUND_FREE),
      fBoundSet(static_cast<int>(est.size())),
      fvSavedDir(est.size(), 0.0) {
    // Without parameters the error status makes StartEstimate stop Estimate before any evaluation.
    if (fNParams < 1)
        fStatus = Error(kComputationFailed);
}

bool AkOptimAdjustingDirection::SetBoundTag() {
    if (static_cast<int>(fvBoundTypes.size()) != fNParams)
        return false;
    fBoundSet.Resize(fNParams, false);
    fBoundSet.Clear();
    for (int i = 0; i < fNParams; ++i) {
        const int t = fvBoundTypes[U(i)];
        if ((t == BOUND_LOWER || t == BOUND_UPPER) && !fBoundSet.Set(i, true))
            return false;
    }
    return true;
}

// Zeroes the gradient and direction of bound parameters so that the line search neither counts
// them in its slope nor steps along them, then recomputes the objective, which must belong to the
// estimates the search starts from.
AkStatus AkOptimAdjustingDirection::ModifyParamsForBound() {
    if (static_cast<int>(fvGradient.size()) != fNParams || static_cast<int>(fvSearchDir.size()) != fNParams ||
        fBoundSet.Size() != fNParams)
        return fStatus = Error(kComputationFailed);
    int nBound = 0;
    for (int i = 0; i < fNParams; ++i) {
        if (fBoundSet.IsIn(i)) {
            fvGradient[U(i)] = 0.0;
            fvSearchDir[U(i)] = 0.0;
            ++nBound;
        }
    }
    if (nBound > 0) {
        fpAccumStats->AdjustEstParamsInZone();
        fStatus = fpDataHandler->ComputeStatsForOptimizer(IAkOptDataHandler::REQ_OBJECTIVE);
        if (fStatus.IsError())
            return fStatus;
        ReadObjective();
    }
    return fStatus;
}

AkStatus AkOptimAdjustingDirection::Iterate() {
    if (fpHessianInverter != nullptr) {
        if (fSearchDirMethod == SEARCH_NEWTON) {
            AkOptHessInvForNewtonADM* newton = dynamic_cast<AkOptHessInvForNewtonADM*>(fpHessianInverter);
            if (newton != nullptr) {
                newton->SetBoundIndicators(fBoundSet);
                if (fHessianMethod == HESSIAN_HYBRID)
                    newton->SetHybridHessianMethod(fCurrentHessianMethod);
            }
        }
        fStatus = fpHessianInverter->ComputeHessianInverse(*fpHessian, *fpHessianInverse);
        if (fStatus.IsError())
            return fStatus;
        fRedundancy = fpHessianInverter->GetRedundancy();
    }
    fStatus = AkOptSearchDirection::ComputeSearchDirectionMul(*fpHessianInverse, fvGradient, fvSearchDir);
    if (fStatus.IsError())
        return fStatus;
    // The order matters: SetBoundTag builds fBoundSet from the types handed to the first call, and
    // the direction is bounded only after that.
    if (!fpAccumStats->CheckSingleParamBoundType(fvBoundTypes, fvSearchDir) || !SetBoundTag() ||
        !fpAccumStats->ComputeSearchDirBound(fvBoundTypes, fvSearchDir))
        return fStatus = Error(kComputationFailed);
    // A bound parameter's gradient must not reach the free ones through off-diagonal terms. With
    // inverse rows (2, 1) and (1, 2), gradient (3, 4) and the second parameter bound, the product
    // for the first entry goes from 10 to 6.
    if (fBoundSet.InSet() > 0) {
        for (int i = 0; i < fNParams; ++i) {
            if (fBoundSet.IsIn(i))
                fvGradient[U(i)] = 0.0;
        }
        // The product below overwrites the whole vector, so the bound entries are kept here and
        // put back for ModifyEstParamsBound.
        fvSavedDir = fvSearchDir;
        fStatus = AkOptSearchDirection::ComputeSearchDirectionMul(*fpHessianInverse, fvGradient, fvSearchDir);
        if (fStatus.IsError())
            return fStatus;
        for (int i = 0; i < fNParams; ++i) {
            if (fBoundSet.IsIn(i))
                fvSearchDir[U(i)] = fvSavedDir[U(i)];
        }
    }
    if (!fpAccumStats->ModifyEstParamsBound(fvSearchDir, fBoundSet))
        return fStatus = Error(kComputationFailed);
    if (ModifyParamsForBound().IsError())
        return fStatus;
    // StepHalving rebuilds the estimates from this point, so it must be set even when no line
    // search runs.
    fvStepStart = *fpEstimates;
    if (fBoundSet.InSet() >= fNParams) {
        // Every parameter is held at a bound: no line search, and a zero step for the halving.
        fStepLength = 0.0;
        fNLineSearchIter = 0;
        return StepHalving(false);
    }
    if (!fpAccumStats->ComputeMaxStepLen(fvSearchDir, fBoundSet, fMaxStepLength))
        return fStatus = Error(kComputationFailed);
    return LineSearchAndHalving();
}

AkStatus AkOptimAdjustingDirection::Estimate() {
    if (StartEstimate())
        return fStatus;
    if (ComputeFuncGradHess(true).IsError())
        return fStatus;
    fNIterations = 0;
    for (;;) {
        if (CancelRequested())
            return fStatus;
        // The convergence tests and the quasi-Newton update compare against these values, so they
        // are taken before Iterate changes the state.
        SavePrevious();
        if (Iterate().IsError())
            return fStatus;
        ++fNIterations;
        CheckForConvergence();
        if (fConverged)
            break;
        // The outcome is read from fStatus below, where a warning ends the loop just as an error
        // does.
        ComputeFuncGradHess(false);
        if (fpProgressListener != nullptr && fStatus.IsOK())
            ReportProgress(&fProgressCounter);
        if (!fStatus.IsOK())
            break;
    }
    FinishEstimate();
    return fStatus;
}

void AkOptimAdjustingDirection::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "AkOptimAdjustingDirection display start.");
    DisplayI("Number of estimated parameters:", fNParams);
    DisplayIterationState("Iteration number of adjusting direction:");
    DisplayText(1, "AkOptimAdjustingDirection display end.");
}

} // namespace ReVero_820
