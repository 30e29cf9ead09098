/*
 * Turns a Hessian, or the quasi-Newton factor held in its place, into the inverse that a search
 * direction is formed with, and forms that direction. The factory picks the inverter from the
 * search and estimation methods. Both Newton variants go through Compute, which inverts, retries
 * once with a Fisher-scoring Hessian and finally patches the inverse. fAccepted holds the pivots
 * taken by the last inversion and decides whether that retry runs. The Newton path may replace the
 * Hessian passed in, so callers must treat both matrices as outputs.
 */
#include "minimizer/AkOptHessianInverse.h"

#include "AkOptimInternal.h"
#include "minimizer/AkOptimStatus.h"

#include "statbase/matrix/Blas1.h"

#include <cstddef>

namespace ReVero_820 {

using AkCommon_820::AkStatus;
using namespace AkConst;

using namespace optim;
using namespace AkOptimStatus;

// ---------------------------------------------------------------------------------------
// Quasi-Newton

AkOptHessInvForQuasiNewton::AkOptHessInvForQuasiNewton(AkHessianInvSubstMethod m) : fAccepted(), fMethod(m) {}

// Only the dual methods compute anything here: for them the first argument is a triangular factor,
// which is inverted and multiplied out into a full inverse. With DFP and BFGS the inverse is left
// untouched, because their update formulas already work on it.
AkStatus AkOptHessInvForQuasiNewton::ComputeHessianInverse(AkSymMatrix& hessian, AkSymMatrix& inverse) {
    const int n = hessian.GetNRows() > 0 ? hessian.GetNRows() : 0;
    if (fMethod == SUBST_DUAL_DFP || fMethod == SUBST_DUAL_BFGS) {
        inverse = hessian;
        double det[2] = {0.0, 0.0};
        inverse.LTDetInverse(det, 10); // inverse only
        inverse.LTLTransL();
    }
    // No pivot is tested in this class, so the redundancy indicators report each of the n
    // parameters as accepted.
    fAccepted.Resize(n, true);
    fAccepted.SetRange(0, n - 1, true);
    return AkStatus();
}

// ---------------------------------------------------------------------------------------
// Newton

AkOptHessInvForNewtonBase::AkOptHessInvForNewtonBase(double tol, IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                                                     AkHessianCompMethod m)
    : fTolerance(tol), fpDataHandler(handler), fpAccumStats(stats), fHessianMethod(m), fHybridMethod(m) {}

// Answers false only on a hard failure. A rejected pivot still answers true and shows as a missing
// bit in fAccepted, which the caller must count.
bool AkOptHessInvForNewtonBase::Invert(const AkSymMatrix& hessian, AkSymMatrix& inverse, const AkBitSet* bound,
                                       AkStatus& status) {
    hessian.GetNCheckDiagonal(fvRefDiagonal, fTolerance, 0.0);
    fAccepted.Clear();
    if (hessian.CholInverse(fvRefDiagonal, fTolerance, inverse, fAccepted) < 0) {
        status = Error(kComputationFailed);
        return false;
    }
    const int n = hessian.GetNRows();
    // Parameters in the bound set count as accepted even if their pivot was rejected, so they
    // cannot cause the retry by themselves. With n = 3, pivots 0 and 2 accepted and parameter 1
    // bound, the count rises from 2 to 3.
    if (bound != nullptr && fAccepted.InSet() < n) {
        for (int i = 0; i < n; ++i) {
            if (bound->IsIn(i) && !fAccepted.Set(i, true)) {
                status = Error(kComputationFailed);
                return false;
            }
        }
    }
    return true;
}

// An OK status with allAccepted false means that both inversions rejected a pivot and the inverse
// was patched, so it is usable but not a true inverse.
AkStatus AkOptHessInvForNewtonBase::Compute(AkSymMatrix& hessian, AkSymMatrix& inverse, unsigned retryRequest,
                                            const AkBitSet* bound, bool& allAccepted) {
    AkStatus status;
    const int n = hessian.GetNRows() > 0 ? hessian.GetNRows() : 0;
    allAccepted = false;
    if (!inverse.Resize(n))
        return Error(kNoStorage);
    if (!Invert(hessian, inverse, bound, status))
        return status;
    if (fAccepted.InSet() >= n) {
        allAccepted = true;
        return status;
    }
    // Retry once with the Fisher-scoring Hessian.
    fpDataHandler->ResetAccumStats(HESSIAN_FISHER_SCORING, false);
    fpAccumStats->AdjustEstParamsInZone();
    status = fpDataHandler->ComputeStatsForOptimizer(retryRequest);
    if (status.IsError())
        return status;
    // The caller's Hessian is overwritten, so after a retry it holds the Fisher-scoring values
    // that the inverse belongs to.
    fpAccumStats->GetHessian(hessian);
    // Later requests must use the run's own method again. Under the hybrid method that is the
    // method of the current phase, not the hybrid setting itself.
    fpDataHandler->ResetAccumStats(fHessianMethod == HESSIAN_HYBRID ? fHybridMethod : fHessianMethod, false);
    if (!Invert(hessian, inverse, bound, status))
        return status;
    if (fAccepted.InSet() >= n) {
        allAccepted = true;
        return status;
    }
    // If the zero diagonal elements cannot be replaced, the identity serves as the inverse, which
    // turns the search direction into plain steepest descent.
    if (!inverse.ReplaceDiagZeroes(fTolerance)) {
        inverse.Clear();
        inverse.AddToDiagonal(1.0);
    }
    return status;
}

AkOptHessInvForNewtonASM::AkOptHessInvForNewtonASM(double tol, IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                                                   AkHessianCompMethod m)
    : AkOptHessInvForNewtonBase(tol, handler, stats, m), fNotPDCount(0) {}

// Counts consecutive failures: a fully accepted inversion, even one reached by the retry, resets
// the count. Rejected, rejected, accepted, rejected gives 1, 2, 0, 1. An error status leaves the
// count as it was.
AkStatus AkOptHessInvForNewtonASM::ComputeHessianInverse(AkSymMatrix& hessian, AkSymMatrix& inverse) {
    bool all = false;
    const AkStatus status = Compute(hessian, inverse, IAkOptDataHandler::REQ_FISHER_HESSIAN, nullptr, all);
    if (status.IsError())
        return status;
    fNotPDCount = all ? 0 : fNotPDCount + 1;
    return status;
}

AkOptHessInvForNewtonADM::AkOptHessInvForNewtonADM(double tol, IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                                                   AkHessianCompMethod m)
    : AkOptHessInvForNewtonBase(tol, handler, stats, m), fBoundSet() {}

// The retry asks for the ordinary Hessian bit, which yields Fisher scoring because Compute has
// switched the method by then, and it refreshes the gradient too.
AkStatus AkOptHessInvForNewtonADM::ComputeHessianInverse(AkSymMatrix& hessian, AkSymMatrix& inverse) {
    bool all = false;
    return Compute(hessian, inverse, IAkOptDataHandler::REQ_GRADIENT | IAkOptDataHandler::REQ_HESSIAN, &fBoundSet,
                   all);
}

// ---------------------------------------------------------------------------------------
// Factory and direction

IAkOptHessianInverse* AkOptHessianInverseFactory::Factory(AkEstimationMethod estimation, AkSearchDirMethod search,
                                                          double tolerance, IAkOptDataHandler* handler,
                                                          IAkOptAccumStats* stats, AkHessianCompMethod hessianMethod,
                                                          AkHessianInvSubstMethod substMethod) {
    if (search == SEARCH_QUASI_NEWTON)
        return new AkOptHessInvForQuasiNewton(substMethod);
    if (search == SEARCH_NEWTON) {
        if (estimation == EST_ACTIVE_SET)
            return new AkOptHessInvForNewtonASM(tolerance, handler, stats, hessianMethod);
        if (estimation == EST_ADJUSTING_DIRECTION)
            return new AkOptHessInvForNewtonADM(tolerance, handler, stats, hessianMethod);
    }
    // Other combinations have no inverter, so the caller must be ready for null; otherwise it owns
    // the object returned.
    return nullptr;
}

AkStatus AkOptSearchDirection::ComputeSearchDirectionMul(const AkSymMatrix& inverse,
                                                         const std::vector<double>& gradient,
                                                         std::vector<double>& direction) {
    const int n = inverse.GetNRows();
    direction.resize(gradient.size());
    if (n < 0 || gradient.size() != U(n) || !inverse.ComputeSV(gradient, direction))
        return Error(kComputationFailed);
    Blas1::DScal(n, -1.0, direction.data(), 1);
    return AkStatus();
}

// Avoids forming an inverse by solving with the triangular factor. Passing one vector as both
// gradient and direction is allowed, but the gradient is then lost.
AkStatus AkOptSearchDirection::ComputeSearchDirectionSolve(const AkSymMatrix& factor,
                                                           const std::vector<double>& gradient,
                                                           std::vector<double>& direction) {
    // -gradient is formed in the direction itself, which the substitution then solves in place.
    if (&direction != &gradient)
        direction = gradient;
    Blas1::DScal(static_cast<int>(direction.size()), -1.0, direction.data(), 1);
    if (factor.LTSubstitute(direction, direction) < 0)
        return Error(kComputationFailed);
    return AkStatus();
}

} // namespace ReVero_820
