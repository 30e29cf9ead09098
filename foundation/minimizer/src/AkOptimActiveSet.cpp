#include "minimizer/AkOptimActiveSet.h"

#include "AkOptimInternal.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/matrix/Blas1.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ReVero_820 {

using AkCommon_820::AkStatus;
using namespace AkConst;

using namespace optim;

namespace {
// The step limit of a constraint that does not limit the step.
constexpr double kNoLimit = 1e8;
// Consecutive iterations with a Hessian not positive definite that stop the run.
constexpr int kMaxNotPD = 5;
} // namespace

AkOptimActiveSet::AkOptimActiveSet(IAkOptDataHandler* handler, IAkOptAccumStats* stats, std::vector<double>& est,
                                   const AkOptimParams& p)
    : AkOptimizer(handler, stats, est, p, nullptr),
      nConstraints(0),
      nActive(0),
      constrCoeffs(est.size(), 0.0),
      constrConst(0.0),
      activeSet(),
      lagrangeMult(),
      activeConst(),
      projGradient(),
      rFactor(),
      multThreshold(0.0),
      blockingSet(),
      reducedGradient(),
      reducedDir(),
      reducedInverse(nullptr),
      stepCandidates(),
      savedActiveSet() {
    if (nParams < 1) {
        status = AkStatus(kComputationFailed, false);
        return;
    }
    reducedInverse = new AkSymMatrix(nParams, true);
    if (reducedInverse->GetNRows() < 0)
        status = AkStatus(kNoStorage, false);
    if (status.IsOK())
        nConstraints = std::max(0, stats->GetNumOfConstr());
}

AkOptimActiveSet::~AkOptimActiveSet() { delete reducedInverse; }

bool AkOptimActiveSet::DidHessianStayNotPD() const {
    return hessianInverter != nullptr && hessianInverter->GetNHessContNotPD() == kMaxNotPD;
}

int AkOptimActiveSet::GetNActiveConstr() {
    nActive = activeSet.InSet();
    return nActive;
}

// ---------------------------------------------------------------------------------------
// Working set

AkStatus AkOptimActiveSet::SetActiveSet() {
    if (nConstraints < 1) {
        nActive = 0;
        return status;
    }
    const std::vector<double>& x = *estimates;
    for (int i = 0; i < nConstraints; ++i) {
        if (activeSet.IsIn(i))
            continue;
        if (!accumStats->GetConstrCoeffs(i, constrCoeffs, constrConst) ||
            static_cast<int>(constrCoeffs.size()) < nParams) {
            status = AkStatus(kComputationFailed, false);
            break;
        }
        const double v = constrConst + Blas1::DDot(nParams, constrCoeffs.data(), 1, x.data(), 1);
        if ((std::fabs(constrConst) + 1.0) * params->epsilon >= std::fabs(v) && !activeSet.Set(i, true)) {
            status = AkStatus(kComputationFailed, false);
            break;
        }
    }
    if (status.IsOK())
        nActive = activeSet.InSet();
    return status;
}

AkStatus AkOptimActiveSet::SetActiveMatVec() {
    if (nActive <= 0)
        return status;
    if (!activeMatrix.Resize(nActive, nParams))
        return status = AkStatus(kNoStorage, false);
    activeConst.assign(U(nActive), 0.0);
    int row = 0;
    for (int i = 0; i < nConstraints && row < nActive; ++i) {
        if (!activeSet.IsIn(i))
            continue;
        if (!accumStats->GetConstrCoeffs(i, constrCoeffs, constrConst) ||
            static_cast<int>(constrCoeffs.size()) < nParams)
            return status = AkStatus(kComputationFailed, false);
        for (int j = 0; j < nParams; ++j) {
            if (!activeMatrix.SetElem(row, j, constrCoeffs[U(j)]))
                return status = AkStatus(kComputationFailed, false);
        }
        activeConst[U(row)] = constrConst;
        ++row;
    }
    return status;
}

// Householder QR of the transposed active matrix (n by k): Q is n by n, R is held transposed in
// the packed triangle of rFactor. With more active constraints than parameters only the first n
// normals are factored (the remaining multipliers are 0).
AkStatus AkOptimActiveSet::ComputeProjectionMat() {
    const int n = nParams;
    const int k = nActive;
    // Without a null space Z is empty; otherwise it is overwritten below in the storage it has.
    if ((k <= 0 || k >= n) && !nullBasis.Resize(0, 0))
        return status = AkStatus(kNoStorage, false);
    if (k <= 0)
        return status;
    const int p = std::min(n, k);
    if (p < k) {
        if (!activeMatrixT.CopyRows(activeMatrix, 0, p))
            return status = AkStatus(kNoStorage, false);
    } else {
        activeMatrixT = activeMatrix;
    }
    activeMatrixT.Transpose();
    if (activeMatrixT.GetNRows() != n || activeMatrixT.GetNCols() != p ||
        !activeMatrixT.QRDecompositionH(rFactor, qFactor))
        return status = AkStatus(kComputationFailed, false);
    // Y = the first p columns of Q, Z = columns k .. n-1.
    if (!rangeBasis.CopyColumns(qFactor, 0, p) || (k < n && !nullBasis.CopyColumns(qFactor, k, n - k)))
        return status = AkStatus(kNoStorage, false);
    return status;
}

AkStatus AkOptimActiveSet::Projection(bool first) {
    const int n = nParams;
    const int k = nActive;
    if (k <= 0) {
        if (first) {
            reducedGradient = gradient;
            *reducedInverse = *hessianInverse;
            reducedDir.assign(U(n), 0.0);
        } else {
            searchDir = reducedDir;
        }
        return status;
    }
    if (k >= n)
        return status;
    const int r = n - k;
    if (first) {
        reducedDir.assign(U(r), 0.0);
        // Z'g (as g'Z) and Z'H^-1 Z.
        if (!nullBasis.ComputeVR(gradient, reducedGradient))
            return status = AkStatus(kComputationFailed, false);
        if (!reducedInverse->SetNRows(r, true))
            return status = AkStatus(kNoStorage, false);
        if (!hessianInverse->ComputeRTransSR(nullBasis, *reducedInverse))
            return status = AkStatus(kComputationFailed, false);
    } else if (!nullBasis.ComputeRV(reducedDir, searchDir)) {
        return status = AkStatus(kComputationFailed, false);
    }
    return status;
}

// ---------------------------------------------------------------------------------------
// Multipliers

bool AkOptimActiveSet::ComputeLagMulVec() {
    const int n = nParams;
    const int k = nActive;
    const int p = std::min(n, k); // columns of Y and rows of R
    lagrangeMult.assign(U(k), 0.0);
    if (rangeBasis.GetNRows() != n || rangeBasis.GetNCols() != p || rFactor.GetNRows() != p)
        return false;
    // Y'g (as g'Y), then R lambda = Y'g by back substitution on the transposed factor held (a
    // zero pivot gives a zero component); multipliers beyond the first n stay 0.
    if (!rangeBasis.ComputeVR(gradient, projGradient))
        return false;
    lagrangeMult.resize(U(p));
    const bool solved = rFactor.TSolveSubst(projGradient, lagrangeMult, true);
    lagrangeMult.resize(U(k), 0.0);
    return solved;
}

bool AkOptimActiveSet::CheckLagMulVec() {
    double gmax = 0.0;
    for (double g : gradient)
        gmax = std::max(gmax, std::fabs(g));
    multThreshold = -std::min(0.01, std::max(0.001 * gmax, 0.1 * params->tolHessian));
    for (double l : lagrangeMult) {
        if (!(l >= multThreshold))
            return false;
    }
    return true;
}

AkStatus AkOptimActiveSet::DeleteActiveConstr() {
    int chosen = -1;
    double smallest = multThreshold;
    int row = 0;
    for (int i = 0; i < nConstraints && row < static_cast<int>(lagrangeMult.size()); ++i) {
        if (!activeSet.IsIn(i))
            continue;
        const double l = lagrangeMult[U(row++)];
        if (l < smallest) {
            smallest = l;
            chosen = i;
        }
    }
    // No multiplier below the threshold (a NaN multiplier fails the test without being
    // below it): removing some other constraint would change nothing and the iteration would
    // never end.
    if (chosen < 0 || !activeSet.Set(chosen, false))
        return status = AkStatus(kComputationFailed, false);
    nActive = activeSet.InSet();
    return status;
}

AkStatus AkOptimActiveSet::AddActiveConstr() {
    if (std::fabs(stepLength - maxStepLength) < 0.01 * params->epsilon) {
        for (int i = 0; i < nConstraints; ++i) {
            if (blockingSet.IsIn(i) && !activeSet.Set(i, true))
                return status = AkStatus(kComputationFailed, false);
        }
        nActive = activeSet.InSet();
    }
    return status;
}

AkStatus AkOptimActiveSet::ComputeMaxStepLen(AkBitSet& blocking, double& maxStep) {
    maxStep = kNoLimit;
    savedActiveSet = activeSet;
    if (SetActiveSet().IsError())
        return status;
    stepCandidates.assign(U(nConstraints), kNoLimit);
    const std::vector<double>& x = *estimates;
    for (int i = 0; i < nConstraints; ++i) {
        if (activeSet.IsIn(i))
            continue;
        if (!accumStats->GetConstrCoeffs(i, constrCoeffs, constrConst) ||
            static_cast<int>(constrCoeffs.size()) < nParams)
            return status = AkStatus(kComputationFailed, false);
        const double s = Blas1::DDot(nParams, constrCoeffs.data(), 1, searchDir.data(), 1);
        const double v = constrConst + Blas1::DDot(nParams, constrCoeffs.data(), 1, x.data(), 1);
        if (s < 0.0)
            stepCandidates[U(i)] = -v / std::min(-params->tolComputation, s);
        maxStep = std::min(maxStep, stepCandidates[U(i)]);
    }
    blocking.Resize(nConstraints, false);
    for (int i = 0; i < nConstraints; ++i) {
        if (stepCandidates[U(i)] == maxStep)
            blocking.Set(i, true);
    }
    activeSet = savedActiveSet;
    nActive = activeSet.InSet();
    return status;
}

// ---------------------------------------------------------------------------------------
// Estimate

AkStatus AkOptimActiveSet::Iterate(bool& stop) {
    stop = false;
    blockingSet.Clear();
    if (SetActiveMatVec().IsError())
        return status;
    if (hessianInverter != nullptr) {
        if (hessianMethod == HESSIAN_HYBRID && searchDirMethod == SEARCH_NEWTON) {
            AkOptHessInvForNewtonASM* newton = dynamic_cast<AkOptHessInvForNewtonASM*>(hessianInverter);
            if (newton != nullptr)
                newton->SetHybridHessianMethod(currentHessianMethod);
        }
        status = hessianInverter->ComputeHessianInverse(*hessian, *hessianInverse);
        if (status.IsError())
            return status;
        redundancy = hessianInverter->GetRedundancy();
    }
    if (ComputeProjectionMat().IsError() || Projection(true).IsError())
        return status;
    if (nActive < nParams) {
        status = AkOptSearchDirection::ComputeSearchDirectionMul(*reducedInverse, reducedGradient, reducedDir);
        if (status.IsError())
            return status;
    } else {
        searchDir.assign(U(nParams), 0.0);
    }
    if (Projection(false).IsError())
        return status;
    if (nActive > 0) {
        if (!ComputeLagMulVec())
            return status = AkStatus(kComputationFailed, false);
        if (!CheckLagMulVec()) {
            DeleteActiveConstr();
            return status; // next pass at once: no step, no iteration counted
        }
        if (nActive >= nParams) {
            converged = true;
            stop = true;
            return status;
        }
    }
    if (ComputeMaxStepLen(blockingSet, maxStepLength).IsError())
        return status;
    if (LineSearchAndHalving().IsError())
        return status;
    if (SetActiveSet().IsError())
        return status;
    ++nIterations;
    if (DidHessianStayNotPD()) {
        stop = true;
        return status;
    }
    CheckForConvergence();
    if (converged) {
        stop = true;
        return status;
    }
    ComputeFuncGradHess(false);
    if (progressListener != nullptr && status.IsOK())
        ReportProgress(&progressCounter);
    return status;
}

AkStatus AkOptimActiveSet::Estimate() {
    if (StartEstimate())
        return status;
    activeSet.Resize(nConstraints, false);
    activeSet.Clear();
    blockingSet.Resize(nConstraints, false);
    blockingSet.Clear();
    nActive = 0;
    if (ComputeFuncGradHess(!valuesTransferred).IsError())
        return status;
    if (SetActiveSet().IsError())
        return status;
    for (;;) {
        if (CancelRequested())
            return status;
        SavePrevious();
        bool stop = false;
        Iterate(stop);
        if (!status.IsOK())
            return status;
        if (stop)
            break;
    }
    FinishEstimate();
    return status;
}

void AkOptimActiveSet::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "AkOptimActiveSet display start.");
    DisplayI("Number of estimated parameters:", nParams);
    DisplayI("Number of active constraints:", nActive);
    DisplayIterationState("Iteration number of active set:");
    DisplayText(1, "AkOptimActiveSet display end.");
}

} // namespace ReVero_820
