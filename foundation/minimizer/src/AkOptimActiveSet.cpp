#include "minimizer/AkOptimActiveSet.h"

#include "statbase/AkDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ReVero_820 {

using AkCommon_820::AkStatus;
using namespace AkConst;

namespace {
constexpr long kComputationFailed = 501;
constexpr long kNoStorage = 503;
constexpr double kNoLimit = 1e8;
constexpr int kMaxNotPD = 5;
inline std::size_t U(int i) { return static_cast<std::size_t>(i); }

const char* HessianMethodText(int m) {
    switch (m) {
    case HESSIAN_FISHER_SCORING: return "Fisher scoring";
    case HESSIAN_NEWTON_RAPHSON: return "Newton-Raphson method";
    case HESSIAN_HYBRID: return "Hybrid of Fisher and Newton-Raphson";
    default: return "";
    }
}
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
      householder(est.size(), 0.0) {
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
        double v = constrConst;
        for (int j = 0; j < nParams; ++j)
            v += constrCoeffs[U(j)] * x[U(j)];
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
// the packed triangle of rFactor (its first min(n, k) rows).
AkStatus AkOptimActiveSet::ComputeProjectionMat() {
    if (!nullBasis.Resize(0, 0))
        return status = AkStatus(kNoStorage, false);
    if (nActive <= 0)
        return status;
    const int n = nParams;
    const int k = nActive;
    activeMatrixT = activeMatrix;
    activeMatrixT.Transpose();
    if (activeMatrixT.GetNRows() != n || activeMatrixT.GetNCols() != k || !qFactor.Resize(n, n))
        return status = AkStatus(kComputationFailed, false);
    std::vector<double>& m = activeMatrixT.AsVector();
    std::vector<double>& q = qFactor.AsVector();
    std::fill(q.begin(), q.end(), 0.0);
    for (int i = 0; i < n; ++i)
        q[U(i) * U(n) + U(i)] = 1.0;
    const int steps = std::min(n, k);
    for (int j = 0; j < steps; ++j) {
        double norm = 0.0;
        for (int i = j; i < n; ++i)
            norm += m[U(i) * U(k) + U(j)] * m[U(i) * U(k) + U(j)];
        norm = std::sqrt(norm);
        if (!(norm > 0.0))
            continue; // a zero column: no reflection, a zero pivot of R
        const double x0 = m[U(j) * U(k) + U(j)];
        const double alpha = x0 >= 0.0 ? -norm : norm;
        double vv = 0.0;
        for (int i = j; i < n; ++i) {
            householder[U(i)] = m[U(i) * U(k) + U(j)] - (i == j ? alpha : 0.0);
            vv += householder[U(i)] * householder[U(i)];
        }
        if (!(vv > 0.0))
            continue;
        // M := H M on rows j.., columns j..; Q := Q H on columns j...
        for (int c = j; c < k; ++c) {
            double t = 0.0;
            for (int i = j; i < n; ++i)
                t += householder[U(i)] * m[U(i) * U(k) + U(c)];
            t = 2.0 * t / vv;
            for (int i = j; i < n; ++i)
                m[U(i) * U(k) + U(c)] -= t * householder[U(i)];
        }
        for (int r = 0; r < n; ++r) {
            double t = 0.0;
            for (int i = j; i < n; ++i)
                t += q[U(r) * U(n) + U(i)] * householder[U(i)];
            t = 2.0 * t / vv;
            for (int i = j; i < n; ++i)
                q[U(r) * U(n) + U(i)] -= t * householder[U(i)];
        }
    }
    if (!rFactor.SetNRows(steps, true))
        return status = AkStatus(kNoStorage, false);
    for (int i = 0; i < steps; ++i) {
        for (int j = i; j < steps; ++j)
            rFactor.SetElem(j, i, m[U(i) * U(k) + U(j)]);
    }
    const int rangeCols = std::min(n, k);
    if (!rangeBasis.Resize(n, rangeCols))
        return status = AkStatus(kNoStorage, false);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < rangeCols; ++c)
            rangeBasis.SetElem(r, c, q[U(r) * U(n) + U(c)]);
    }
    if (k < n) {
        if (!nullBasis.Resize(n, n - k))
            return status = AkStatus(kNoStorage, false);
        for (int r = 0; r < n; ++r) {
            for (int c = k; c < n; ++c)
                nullBasis.SetElem(r, c - k, q[U(r) * U(n) + U(c)]);
        }
    }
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
    nullBasisT = nullBasis;
    nullBasisT.Transpose();
    const std::vector<double>& z = nullBasis.AsVectorConst(); // n by r, row-major
    if (first) {
        reducedDir.assign(U(r), 0.0);
        reducedGradient.assign(U(r), 0.0);
        if (static_cast<int>(gradient.size()) < n)
            return status = AkStatus(kComputationFailed, false);
        for (int c = 0; c < r; ++c) {
            double t = 0.0;
            for (int i = 0; i < n; ++i)
                t += z[U(i) * U(r) + U(c)] * gradient[U(i)];
            reducedGradient[U(c)] = t;
        }
        if (!reducedInverse->SetNRows(r, true))
            return status = AkStatus(kNoStorage, false);
        // Z' H Z through H Z (n by r).
        std::vector<double>& hz = projectionWork;
        hz.assign(U(n) * U(r), 0.0);
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < r; ++c) {
                double t = 0.0;
                for (int j = 0; j < n; ++j)
                    t += hessianInverse->GetElem(i, j) * z[U(j) * U(r) + U(c)];
                hz[U(i) * U(r) + U(c)] = t;
            }
        }
        for (int a = 0; a < r; ++a) {
            for (int b = 0; b <= a; ++b) {
                double t = 0.0;
                for (int i = 0; i < n; ++i)
                    t += z[U(i) * U(r) + U(a)] * hz[U(i) * U(r) + U(b)];
                reducedInverse->SetElem(a, b, t);
            }
        }
    } else {
        searchDir.assign(U(n), 0.0);
        if (static_cast<int>(reducedDir.size()) < r)
            return status = AkStatus(kComputationFailed, false);
        for (int i = 0; i < n; ++i) {
            double t = 0.0;
            for (int c = 0; c < r; ++c)
                t += z[U(i) * U(r) + U(c)] * reducedDir[U(c)];
            searchDir[U(i)] = t;
        }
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
    projGradient.assign(U(k), 0.0);
    if (rangeBasis.GetNRows() != n || rangeBasis.GetNCols() != p || rFactor.GetNRows() != p ||
        static_cast<int>(gradient.size()) < n)
        return false;
    for (int c = 0; c < p; ++c) {
        double t = 0.0;
        for (int i = 0; i < n; ++i)
            t += rangeBasis.GetElem(i, c) * gradient[U(i)];
        projGradient[U(c)] = t;
    }
    rangeBasis.Transpose();
    // R lambda = Y'g by back substitution (R upper, held transposed); a zero pivot gives a zero
    // component, and with more active constraints than parameters the extra multipliers are 0.
    for (int i = p - 1; i >= 0; --i) {
        double t = projGradient[U(i)];
        for (int j = i + 1; j < p; ++j)
            t -= rFactor.GetElem(j, i) * lagrangeMult[U(j)];
        const double rii = rFactor.GetElem(i, i);
        lagrangeMult[U(i)] = rii != 0.0 ? t / rii : 0.0;
    }
    rangeBasis.Transpose();
    return true;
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
    const AkBitSet saved = activeSet;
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
        double s = 0.0, v = constrConst;
        for (int j = 0; j < nParams; ++j) {
            s += constrCoeffs[U(j)] * searchDir[U(j)];
            v += constrCoeffs[U(j)] * x[U(j)];
        }
        if (s < 0.0)
            stepCandidates[U(i)] = -v / std::min(-params->tolComputation, s);
        maxStep = std::min(maxStep, stepCandidates[U(i)]);
    }
    blocking.Resize(nConstraints, false);
    for (int i = 0; i < nConstraints; ++i) {
        if (stepCandidates[U(i)] == maxStep)
            blocking.Set(i, true);
    }
    activeSet = saved;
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
    DisplayDV("Vector of estimated parameters:", *estimates, false);
    DisplayD("Objective function value:", objective);
    DisplayDV("Vector of gradient value:", gradient, false);
    DisplayDV("Vector of search direction value:", searchDir, false);
    DisplayText(1, "Hessian matrix");
    hessian->Display();
    DisplayText(1, "Inverse of Hessian");
    hessianInverse->Display();
    DisplayI("Iteration number of active set:", nIterations);
    DisplayI("Iteration number of line search:", nLineSearchIter);
    DisplayD("Step length value:", stepLength);
    DisplayD("Maximum step length value:", maxStepLength);
    DisplayS("Method of computing Hessian for hybrid technique:", HessianMethodText(currentHessianMethod));
    DisplayText(1, "AkOptimActiveSet display end.");
}

} // namespace ReVero_820
