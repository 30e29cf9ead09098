#include "minimizer/AkOptHessianInverse.h"

#include "AkOptimInternal.h"

#include "statbase/matrix/Blas1.h"

#include <cstddef>

namespace ReVero_820 {

using AkCommon_820::AkStatus;
using namespace AkConst;

using namespace optim;

// ---------------------------------------------------------------------------------------
// Quasi-Newton

AkOptHessInvForQuasiNewton::AkOptHessInvForQuasiNewton(AkHessianInvSubstMethod m) : accepted(), method(m) {}

AkStatus AkOptHessInvForQuasiNewton::ComputeHessianInverse(AkSymMatrix& hessian, AkSymMatrix& inverse) {
    const int n = hessian.GetNRows() > 0 ? hessian.GetNRows() : 0;
    if (method == SUBST_DUAL_DFP || method == SUBST_DUAL_BFGS) {
        inverse = hessian;
        double det[2] = {0.0, 0.0};
        inverse.LTDetInverse(det, 10); // inverse only
        inverse.LTLTransL();
    }
    accepted.Resize(n, true);
    accepted.SetRange(0, n - 1, true);
    return AkStatus();
}

// ---------------------------------------------------------------------------------------
// Newton

AkOptHessInvForNewtonBase::AkOptHessInvForNewtonBase(double tol, IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                                                     AkHessianCompMethod m)
    : tolerance(tol), dataHandler(handler), accumStats(stats), hessianMethod(m), hybridMethod(m) {}

bool AkOptHessInvForNewtonBase::Invert(const AkSymMatrix& hessian, AkSymMatrix& inverse, const AkBitSet* bound,
                                       AkStatus& status) {
    hessian.GetNCheckDiagonal(refDiagonal, tolerance, 0.0);
    accepted.Clear();
    if (hessian.CholInverse(refDiagonal, tolerance, inverse, accepted) < 0) {
        status = AkStatus(kComputationFailed, false);
        return false;
    }
    const int n = hessian.GetNRows();
    if (bound != nullptr && accepted.InSet() < n) {
        for (int i = 0; i < n; ++i) {
            if (bound->IsIn(i) && !accepted.Set(i, true)) {
                status = AkStatus(kComputationFailed, false);
                return false;
            }
        }
    }
    return true;
}

AkStatus AkOptHessInvForNewtonBase::Compute(AkSymMatrix& hessian, AkSymMatrix& inverse, unsigned retryRequest,
                                            const AkBitSet* bound, bool& allAccepted) {
    AkStatus status;
    const int n = hessian.GetNRows() > 0 ? hessian.GetNRows() : 0;
    allAccepted = false;
    if (!inverse.Resize(n))
        return AkStatus(503, false);
    if (!Invert(hessian, inverse, bound, status))
        return status;
    if (accepted.InSet() >= n) {
        allAccepted = true;
        return status;
    }
    // Retry once with the Fisher-scoring Hessian.
    dataHandler->ResetAccumStats(HESSIAN_FISHER_SCORING, false);
    accumStats->AdjustEstParamsInZone();
    status = dataHandler->ComputeStatsForOptimizer(retryRequest);
    if (status.IsError())
        return status;
    accumStats->GetHessian(hessian);
    dataHandler->ResetAccumStats(hessianMethod == HESSIAN_HYBRID ? hybridMethod : hessianMethod, false);
    if (!Invert(hessian, inverse, bound, status))
        return status;
    if (accepted.InSet() >= n) {
        allAccepted = true;
        return status;
    }
    if (!inverse.ReplaceDiagZeroes(tolerance)) {
        inverse.Clear();
        inverse.AddToDiagonal(1.0);
    }
    return status;
}

AkOptHessInvForNewtonASM::AkOptHessInvForNewtonASM(double tol, IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                                                   AkHessianCompMethod m)
    : AkOptHessInvForNewtonBase(tol, handler, stats, m), notPDCount(0) {}

AkStatus AkOptHessInvForNewtonASM::ComputeHessianInverse(AkSymMatrix& hessian, AkSymMatrix& inverse) {
    bool all = false;
    const AkStatus status = Compute(hessian, inverse, IAkOptDataHandler::REQ_FISHER_HESSIAN, nullptr, all);
    if (status.IsError())
        return status;
    notPDCount = all ? 0 : notPDCount + 1;
    return status;
}

AkOptHessInvForNewtonADM::AkOptHessInvForNewtonADM(double tol, IAkOptDataHandler* handler, IAkOptAccumStats* stats,
                                                   AkHessianCompMethod m)
    : AkOptHessInvForNewtonBase(tol, handler, stats, m), boundSet() {}

AkStatus AkOptHessInvForNewtonADM::ComputeHessianInverse(AkSymMatrix& hessian, AkSymMatrix& inverse) {
    bool all = false;
    return Compute(hessian, inverse, IAkOptDataHandler::REQ_GRADIENT | IAkOptDataHandler::REQ_HESSIAN, &boundSet,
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
    return nullptr;
}

AkStatus AkOptSearchDirection::ComputeSearchDirectionMul(const AkSymMatrix& inverse,
                                                         const std::vector<double>& gradient,
                                                         std::vector<double>& direction) {
    const int n = inverse.GetNRows();
    direction.resize(gradient.size());
    if (n < 0 || gradient.size() != U(n) || !inverse.ComputeSV(gradient, direction))
        return AkStatus(kComputationFailed, false);
    Blas1::DScal(n, -1.0, direction.data(), 1);
    return AkStatus();
}

AkStatus AkOptSearchDirection::ComputeSearchDirectionSolve(const AkSymMatrix& factor,
                                                           const std::vector<double>& gradient,
                                                           std::vector<double>& direction) {
    // -gradient is formed in the direction itself, which the substitution then solves in place.
    if (&direction != &gradient)
        direction = gradient;
    Blas1::DScal(static_cast<int>(direction.size()), -1.0, direction.data(), 1);
    if (factor.LTSubstitute(direction, direction) < 0)
        return AkStatus(kComputationFailed, false);
    return AkStatus();
}

} // namespace ReVero_820
