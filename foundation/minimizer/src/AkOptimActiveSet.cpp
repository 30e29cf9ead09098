/*
 * Minimizes the objective under linear constraints, constant + coefficients'x >= 0, by keeping a
 * working set of constraints treated as equations and moving only in directions that leave them
 * unchanged. Estimate repeats Iterate until it asks to stop or the status is no longer OK. A pass
 * inverts the Hessian, factors the active normals, finds a direction in their null space and tests
 * the multipliers; it then either releases one constraint or takes a step of bounded length.
 * Results travel between the methods in members, so the bases, factor and multipliers are valid
 * only for the active set they were computed from.
 */
#include "minimizer/AkOptimActiveSet.h"

#include "AkOptimInternal.h"
#include "minimizer/AkOptimStatus.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/matrix/Blas1.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ReVero_820 {

using AkCommon_820::AkStatus;
using namespace AkConst;

using namespace optim;
using namespace AkOptimStatus;

namespace {
// The step limit of a constraint that does not limit the step.
constexpr double kNoLimit = 1e8;
// Consecutive iterations with a Hessian not positive definite that stop the run.
constexpr int kMaxNotPD = 5;
} // namespace

AkOptimActiveSet::AkOptimActiveSet(IAkOptDataHandler* handler, IAkOptAccumStats* stats, std::vector<double>& est,
                                   const AkOptimParams& p)
    : AkOptimizer(handler, stats, est, p, nullptr),
      fNConstraints(0),
      fNActive(0),
      fvConstrCoeffs(est.size(), 0.0),
      fConstrConst(0.0),
      fActiveSet(),
      fvLagrangeMult(),
      fvActiveConst(),
      fvProjGradient(),
      fRFactor(),
      fMultThreshold(0.0),
      fBlockingSet(),
      fvReducedGradient(),
      fvReducedDir(),
      fpReducedInverse(nullptr),
      fvStepCandidates(),
      fSavedActiveSet() {
    // Returning before the allocation leaves fpReducedInverse null, which the destructor's delete
    // accepts.
    if (fNParams < 1) {
        fStatus = Error(kComputationFailed);
        return;
    }
    fpReducedInverse = new AkSymMatrix(fNParams, true);
    // A negative row count is the sign that the matrix got no storage.
    if (fpReducedInverse->GetNRows() < 0)
        fStatus = Error(kNoStorage);
    if (fStatus.IsOK())
        fNConstraints = std::max(0, stats->GetNumOfConstr());
}

AkOptimActiveSet::~AkOptimActiveSet() { delete fpReducedInverse; }

bool AkOptimActiveSet::DidHessianStayNotPD() const {
    return fpHessianInverter != nullptr && fpHessianInverter->GetNHessContNotPD() == kMaxNotPD;
}

int AkOptimActiveSet::GetNActiveConstr() {
    fNActive = fActiveSet.InSet();
    return fNActive;
}

// ---------------------------------------------------------------------------------------
// Working set

AkStatus AkOptimActiveSet::SetActiveSet() {
    if (fNConstraints < 1) {
        fNActive = 0;
        return fStatus;
    }
    const std::vector<double>& x = *fpEstimates;
    // Only adds constraints: one that is already active stays so even if its value has drifted,
    // since releasing is left to DeleteActiveConstr.
    for (int i = 0; i < fNConstraints; ++i) {
        if (fActiveSet.IsIn(i))
            continue;
        if (!fpAccumStats->GetConstrCoeffs(i, fvConstrCoeffs, fConstrConst) ||
            static_cast<int>(fvConstrCoeffs.size()) < fNParams) {
            fStatus = Error(kComputationFailed);
            break;
        }
        const double v = fConstrConst + Blas1::DDot(fNParams, fvConstrCoeffs.data(), 1, x.data(), 1);
        // The tolerance grows with the constant. With epsilon 1e-6 and a constant of 9, values
        // from -1e-5 to 1e-5 count as on the boundary, slight violations included.
        if ((std::fabs(fConstrConst) + 1.0) * fpParams->epsilon >= std::fabs(v) && !fActiveSet.Set(i, true)) {
            fStatus = Error(kComputationFailed);
            break;
        }
    }
    if (fStatus.IsOK())
        fNActive = fActiveSet.InSet();
    return fStatus;
}

// Rows follow the constraint index, so constraints 1 and 4 become rows 0 and 1. The multipliers
// inherit this order, and DeleteActiveConstr depends on it to map them back.
AkStatus AkOptimActiveSet::SetActiveMatVec() {
    if (fNActive <= 0)
        return fStatus;
    if (!fActiveMatrix.Resize(fNActive, fNParams))
        return fStatus = Error(kNoStorage);
    fvActiveConst.assign(U(fNActive), 0.0);
    int row = 0;
    for (int i = 0; i < fNConstraints && row < fNActive; ++i) {
        if (!fActiveSet.IsIn(i))
            continue;
        if (!fpAccumStats->GetConstrCoeffs(i, fvConstrCoeffs, fConstrConst) ||
            static_cast<int>(fvConstrCoeffs.size()) < fNParams)
            return fStatus = Error(kComputationFailed);
        for (int j = 0; j < fNParams; ++j) {
            if (!fActiveMatrix.SetElem(row, j, fvConstrCoeffs[U(j)]))
                return fStatus = Error(kComputationFailed);
        }
        fvActiveConst[U(row)] = fConstrConst;
        ++row;
    }
    return fStatus;
}

// Householder QR of the transposed active matrix (n by k): Q is n by n, R is held transposed in
// the packed triangle of fRFactor. With more active constraints than parameters only the first n
// normals are factored (the remaining multipliers are 0).
AkStatus AkOptimActiveSet::ComputeProjectionMat() {
    const int n = fNParams;
    const int k = fNActive;
    // Without a null space Z is empty; otherwise it is overwritten below in the storage it has.
    if ((k <= 0 || k >= n) && !fNullBasis.Resize(0, 0))
        return fStatus = Error(kNoStorage);
    if (k <= 0)
        return fStatus;
    const int p = std::min(n, k);
    if (p < k) {
        if (!fActiveMatrixT.CopyRows(fActiveMatrix, 0, p))
            return fStatus = Error(kNoStorage);
    } else {
        fActiveMatrixT = fActiveMatrix;
    }
    // With the normals as columns, the first columns of Q span them and the rest are orthogonal to
    // them, so a move along Z leaves the active constraint values unchanged. For n = 3 and k = 1,
    // Y is 3 by 1 and Z is 3 by 2.
    fActiveMatrixT.Transpose();
    if (fActiveMatrixT.GetNRows() != n || fActiveMatrixT.GetNCols() != p ||
        !fActiveMatrixT.QRDecompositionH(fRFactor, fQFactor))
        return fStatus = Error(kComputationFailed);
    // Y = the first p columns of Q, Z = columns k .. n-1.
    if (!fRangeBasis.CopyColumns(fQFactor, 0, p) || (k < n && !fNullBasis.CopyColumns(fQFactor, k, n - k)))
        return fStatus = Error(kNoStorage);
    return fStatus;
}

// Runs twice in a pass: with first true it reduces gradient and inverse to the null space, and
// with first false it maps the reduced direction back to all parameters. Without active
// constraints the reduced quantities are simply the full ones, and with n or more there is no null
// space, so nothing is done.
AkStatus AkOptimActiveSet::Projection(bool first) {
    const int n = fNParams;
    const int k = fNActive;
    if (k <= 0) {
        if (first) {
            fvReducedGradient = fvGradient;
            *fpReducedInverse = *fpHessianInverse;
            fvReducedDir.assign(U(n), 0.0);
        } else {
            fvSearchDir = fvReducedDir;
        }
        return fStatus;
    }
    if (k >= n)
        return fStatus;
    const int r = n - k;
    if (first) {
        fvReducedDir.assign(U(r), 0.0);
        // Z'g (as g'Z) and Z'H^-1 Z.
        if (!fNullBasis.ComputeVR(fvGradient, fvReducedGradient))
            return fStatus = Error(kComputationFailed);
        if (!fpReducedInverse->SetNRows(r, true))
            return fStatus = Error(kNoStorage);
        // The inverse itself is projected, so no second inversion is needed, and a positive
        // definite inverse stays positive definite, which keeps the direction downhill.
        if (!fpHessianInverse->ComputeRTransSR(fNullBasis, *fpReducedInverse))
            return fStatus = Error(kComputationFailed);
    } else if (!fNullBasis.ComputeRV(fvReducedDir, fvSearchDir)) {
        return fStatus = Error(kComputationFailed);
    }
    return fStatus;
}

// ---------------------------------------------------------------------------------------
// Multipliers

bool AkOptimActiveSet::ComputeLagMulVec() {
    // Solves gradient = A' lambda for the active normals A. Since A' = Y R, multiplying by Y'
    // leaves a triangular system.
    const int n = fNParams;
    const int k = fNActive;
    const int p = std::min(n, k); // columns of Y and rows of R
    fvLagrangeMult.assign(U(k), 0.0);
    // Catches factors whose dimensions do not fit the current active set, as would happen if
    // ComputeProjectionMat had not run for it.
    if (fRangeBasis.GetNRows() != n || fRangeBasis.GetNCols() != p || fRFactor.GetNRows() != p)
        return false;
    // Y'g (as g'Y), then R lambda = Y'g by back substitution on the transposed factor held (a
    // zero pivot gives a zero component); multipliers beyond the first n stay 0.
    if (!fRangeBasis.ComputeVR(fvGradient, fvProjGradient))
        return false;
    fvLagrangeMult.resize(U(p));
    const bool solved = fRFactor.TSolveSubst(fvProjGradient, fvLagrangeMult, true);
    fvLagrangeMult.resize(U(k), 0.0);
    return solved;
}

// A negative multiplier means that moving off that constraint into the feasible side lowers the
// objective, so a clearly negative one must be released.
bool AkOptimActiveSet::CheckLagMulVec() {
    double gmax = 0.0;
    for (double g : fvGradient)
        gmax = std::max(gmax, std::fabs(g));
    // The threshold scales with the largest gradient element but stays within limits. With
    // tolHessian 0.001, a largest element of 2 gives -0.002, while 50 would give -0.05 and is
    // capped at -0.01.
    fMultThreshold = -std::min(0.01, std::max(0.001 * gmax, 0.1 * fpParams->tolHessian));
    for (double l : fvLagrangeMult) {
        // Written as a negated comparison so that a NaN multiplier fails too.
        if (!(l >= fMultThreshold))
            return false;
    }
    return true;
}

// Releases one constraint per pass, the one with the most negative multiplier, and needs the
// threshold just set by CheckLagMulVec. With constraints 1, 4 and 6 active and multipliers 0.5,
// -0.3 and -0.1, constraint 4 goes. On a tie the lower index is taken.
AkStatus AkOptimActiveSet::DeleteActiveConstr() {
    int chosen = -1;
    double smallest = fMultThreshold;
    int row = 0;
    for (int i = 0; i < fNConstraints && row < static_cast<int>(fvLagrangeMult.size()); ++i) {
        if (!fActiveSet.IsIn(i))
            continue;
        const double l = fvLagrangeMult[U(row++)];
        if (l < smallest) {
            smallest = l;
            chosen = i;
        }
    }
    // No multiplier below the threshold (a NaN multiplier fails the test without being
    // below it): removing some other constraint would change nothing and the iteration would
    // never end.
    if (chosen < 0 || !fActiveSet.Set(chosen, false))
        return fStatus = Error(kComputationFailed);
    fNActive = fActiveSet.InSet();
    return fStatus;
}

AkStatus AkOptimActiveSet::AddActiveConstr() {
    // Only a step of the full permitted length has reached the blocking constraints; a shorter one
    // ended before them and adds nothing.
    if (std::fabs(fStepLength - fMaxStepLength) < 0.01 * fpParams->epsilon) {
        for (int i = 0; i < fNConstraints; ++i) {
            if (fBlockingSet.IsIn(i) && !fActiveSet.Set(i, true))
                return fStatus = Error(kComputationFailed);
        }
        fNActive = fActiveSet.InSet();
    }
    return fStatus;
}

// Along the direction a constraint value v changes at rate s and reaches zero at step -v / s. With
// v = 2 and s = -0.5 that is 4, and the smallest such step is the limit.
AkStatus AkOptimActiveSet::ComputeMaxStepLen(AkBitSet& blocking, double& maxStep) {
    maxStep = kNoLimit;
    // The set is widened for this search only, so that constraints already at their boundary
    // within tolerance do not act as blockers and force a step near zero.
    fSavedActiveSet = fActiveSet;
    if (SetActiveSet().IsError())
        return fStatus;
    fvStepCandidates.assign(U(fNConstraints), kNoLimit);
    const std::vector<double>& x = *fpEstimates;
    for (int i = 0; i < fNConstraints; ++i) {
        if (fActiveSet.IsIn(i))
            continue;
        if (!fpAccumStats->GetConstrCoeffs(i, fvConstrCoeffs, fConstrConst) ||
            static_cast<int>(fvConstrCoeffs.size()) < fNParams)
            return fStatus = Error(kComputationFailed);
        const double s = Blas1::DDot(fNParams, fvConstrCoeffs.data(), 1, fvSearchDir.data(), 1);
        const double v = fConstrConst + Blas1::DDot(fNParams, fvConstrCoeffs.data(), 1, x.data(), 1);
        // A value that does not fall along the direction can never block. The divisor is kept at
        // least tolComputation away from zero, so a tiny rate cannot blow up the quotient.
        if (s < 0.0)
            fvStepCandidates[U(i)] = -v / std::min(-fpParams->tolComputation, s);
        maxStep = std::min(maxStep, fvStepCandidates[U(i)]);
    }
    blocking.Resize(fNConstraints, false);
    for (int i = 0; i < fNConstraints; ++i) {
        // Exact comparison works because maxStep is a copy of one of these candidates or of their
        // common start value; constraints reached at the same step are all marked.
        if (fvStepCandidates[U(i)] == maxStep)
            blocking.Set(i, true);
    }
    // The bases and multipliers of this pass belong to the narrower set, so it has to be back in
    // place before the step is taken.
    fActiveSet = fSavedActiveSet;
    fNActive = fActiveSet.InSet();
    return fStatus;
}

// ---------------------------------------------------------------------------------------
// Estimate

AkStatus AkOptimActiveSet::Iterate(bool& stop) {
    // Returning OK with stop false asks Estimate for another pass, whether or not a step was
    // taken.
    stop = false;
    fBlockingSet.Clear();
    if (SetActiveMatVec().IsError())
        return fStatus;
    if (fpHessianInverter != nullptr) {
        // The inverter must know the current phase's method before it inverts, since its
        // Fisher-scoring retry switches back to that method afterwards.
        if (fHessianMethod == HESSIAN_HYBRID && fSearchDirMethod == SEARCH_NEWTON) {
            AkOptHessInvForNewtonASM* newton = dynamic_cast<AkOptHessInvForNewtonASM*>(fpHessianInverter);
            if (newton != nullptr)
                newton->SetHybridHessianMethod(fCurrentHessianMethod);
        }
        fStatus = fpHessianInverter->ComputeHessianInverse(*fpHessian, *fpHessianInverse);
        if (fStatus.IsError())
            return fStatus;
        fRedundancy = fpHessianInverter->GetRedundancy();
    }
    if (ComputeProjectionMat().IsError() || Projection(true).IsError())
        return fStatus;
    // With as many active constraints as parameters no free direction is left, so the direction is
    // zero and only the multipliers matter.
    if (fNActive < fNParams) {
        fStatus = AkOptSearchDirection::ComputeSearchDirectionMul(*fpReducedInverse, fvReducedGradient, fvReducedDir);
        if (fStatus.IsError())
            return fStatus;
    } else {
        fvSearchDir.assign(U(fNParams), 0.0);
    }
    if (Projection(false).IsError())
        return fStatus;
    if (fNActive > 0) {
        if (!ComputeLagMulVec())
            return fStatus = Error(kComputationFailed);
        if (!CheckLagMulVec()) {
            DeleteActiveConstr();
            return fStatus; // next pass at once: no step, no iteration counted
        }
        // Nothing can be released and nothing can move, so the current estimates are the solution;
        // no step is made and no iteration is counted.
        if (fNActive >= fNParams) {
            fConverged = true;
            stop = true;
            return fStatus;
        }
    }
    // Comes after the multiplier test because the step is worth bounding only once the working set
    // is settled for this pass.
    if (ComputeMaxStepLen(fBlockingSet, fMaxStepLength).IsError())
        return fStatus;
    if (LineSearchAndHalving().IsError())
        return fStatus;
    // Picks up constraints that the new estimates lie on within tolerance, so that the next pass
    // factors the right normals.
    if (SetActiveSet().IsError())
        return fStatus;
    ++fNIterations;
    if (DidHessianStayNotPD()) {
        stop = true;
        return fStatus;
    }
    CheckForConvergence();
    if (fConverged) {
        stop = true;
        return fStatus;
    }
    // Evaluates at the new estimates for the next pass. A failure is kept in fStatus, which also
    // suppresses the progress report.
    ComputeFuncGradHess(false);
    if (fpProgressListener != nullptr && fStatus.IsOK())
        ReportProgress(&fProgressCounter);
    return fStatus;
}

AkStatus AkOptimActiveSet::Estimate() {
    if (StartEstimate())
        return fStatus;
    // The sets must have room for each constraint index before SetActiveSet first tests and sets
    // bits. Starting empty drops the working set of an earlier run.
    fActiveSet.Resize(fNConstraints, false);
    fActiveSet.Clear();
    fBlockingSet.Resize(fNConstraints, false);
    fBlockingSet.Clear();
    fNActive = 0;
    if (ComputeFuncGradHess(!fValuesTransferred).IsError())
        return fStatus;
    if (SetActiveSet().IsError())
        return fStatus;
    for (;;) {
        if (CancelRequested())
            return fStatus;
        // Has to precede the pass, which moves the estimates and recomputes the gradient; the
        // values before the step would otherwise be lost.
        SavePrevious();
        bool stop = false;
        // The answer can be ignored because Iterate returns fStatus, which is tested next. An
        // error leaves without FinishEstimate.
        Iterate(stop);
        if (!fStatus.IsOK())
            return fStatus;
        if (stop)
            break;
    }
    FinishEstimate();
    return fStatus;
}

void AkOptimActiveSet::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "AkOptimActiveSet display start.");
    DisplayI("Number of estimated parameters:", fNParams);
    DisplayI("Number of active constraints:", fNActive);
    DisplayIterationState("Iteration number of active set:");
    DisplayText(1, "AkOptimActiveSet display end.");
}

} // namespace ReVero_820
