#include "minimizer/AkOptimAdjustingDirection.h"

#include "AkOptimInternal.h"

#include "statbase/core/AkDisplay.h"

#include <cstddef>

namespace ReVero_820 {

using AkCommon_820::AkStatus;
using namespace AkConst;

using namespace optim;

AkOptimAdjustingDirection::AkOptimAdjustingDirection(IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                                                     std::vector<double>& est, const AkOptimParams& p)
    : AkOptimizer(handler, stats, est, p, nullptr),
      boundTypes(est.size(), BOUND_FREE),
      boundSet(static_cast<int>(est.size())),
      savedDir(est.size(), 0.0) {
    if (nParams < 1)
        status = AkStatus(kComputationFailed, false);
}

bool AkOptimAdjustingDirection::SetBoundTag() {
    if (static_cast<int>(boundTypes.size()) != nParams)
        return false;
    boundSet.Resize(nParams, false);
    boundSet.Clear();
    for (int i = 0; i < nParams; ++i) {
        const int t = boundTypes[U(i)];
        if ((t == BOUND_LOWER || t == BOUND_UPPER) && !boundSet.Set(i, true))
            return false;
    }
    return true;
}

AkStatus AkOptimAdjustingDirection::ModifyParamsForBound() {
    if (static_cast<int>(gradient.size()) != nParams || static_cast<int>(searchDir.size()) != nParams ||
        boundSet.Size() != nParams)
        return status = AkStatus(kComputationFailed, false);
    int nBound = 0;
    for (int i = 0; i < nParams; ++i) {
        if (boundSet.IsIn(i)) {
            gradient[U(i)] = 0.0;
            searchDir[U(i)] = 0.0;
            ++nBound;
        }
    }
    if (nBound > 0) {
        accumStats->AdjustEstParamsInZone();
        status = dataHandler->ComputeStatsForOptimizer(IAkOptDataHandler::REQ_OBJECTIVE);
        if (status.IsError())
            return status;
        ReadObjective();
    }
    return status;
}

AkStatus AkOptimAdjustingDirection::Iterate() {
    if (hessianInverter != nullptr) {
        if (searchDirMethod == SEARCH_NEWTON) {
            AkOptHessInvForNewtonADM* newton = dynamic_cast<AkOptHessInvForNewtonADM*>(hessianInverter);
            if (newton != nullptr) {
                newton->SetBoundIndicators(boundSet);
                if (hessianMethod == HESSIAN_HYBRID)
                    newton->SetHybridHessianMethod(currentHessianMethod);
            }
        }
        status = hessianInverter->ComputeHessianInverse(*hessian, *hessianInverse);
        if (status.IsError())
            return status;
        redundancy = hessianInverter->GetRedundancy();
    }
    status = AkOptSearchDirection::ComputeSearchDirectionMul(*hessianInverse, gradient, searchDir);
    if (status.IsError())
        return status;
    if (!accumStats->CheckSingleParamBoundType(boundTypes, searchDir) || !SetBoundTag() ||
        !accumStats->ComputeSearchDirBound(boundTypes, searchDir))
        return status = AkStatus(kComputationFailed, false);
    if (boundSet.InSet() > 0) {
        for (int i = 0; i < nParams; ++i) {
            if (boundSet.IsIn(i))
                gradient[U(i)] = 0.0;
        }
        savedDir = searchDir;
        status = AkOptSearchDirection::ComputeSearchDirectionMul(*hessianInverse, gradient, searchDir);
        if (status.IsError())
            return status;
        for (int i = 0; i < nParams; ++i) {
            if (boundSet.IsIn(i))
                searchDir[U(i)] = savedDir[U(i)];
        }
    }
    if (!accumStats->ModifyEstParamsBound(searchDir, boundSet))
        return status = AkStatus(kComputationFailed, false);
    if (ModifyParamsForBound().IsError())
        return status;
    stepStart = *estimates;
    if (boundSet.InSet() >= nParams) {
        // Every parameter is held at a bound: no line search, and a zero step for the halving.
        stepLength = 0.0;
        nLineSearchIter = 0;
        return StepHalving(false);
    }
    if (!accumStats->ComputeMaxStepLen(searchDir, boundSet, maxStepLength))
        return status = AkStatus(kComputationFailed, false);
    return LineSearchAndHalving();
}

AkStatus AkOptimAdjustingDirection::Estimate() {
    if (StartEstimate())
        return status;
    if (ComputeFuncGradHess(true).IsError())
        return status;
    nIterations = 0;
    for (;;) {
        if (CancelRequested())
            return status;
        SavePrevious();
        if (Iterate().IsError())
            return status;
        ++nIterations;
        CheckForConvergence();
        if (converged)
            break;
        ComputeFuncGradHess(false);
        if (progressListener != nullptr && status.IsOK())
            ReportProgress(&progressCounter);
        if (!status.IsOK())
            break;
    }
    FinishEstimate();
    return status;
}

void AkOptimAdjustingDirection::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "AkOptimAdjustingDirection display start.");
    DisplayI("Number of estimated parameters:", nParams);
    DisplayIterationState("Iteration number of adjusting direction:");
    DisplayText(1, "AkOptimAdjustingDirection display end.");
}

} // namespace ReVero_820
