/*
 * Updates a quasi-Newton substitute for the Hessian from the change in estimates and gradient
 * between two iterations. UpdateHessSubst forms s = x - xPrev and y = g - gPrev and passes control
 * to one of four formulas. DFP and BFGS rewrite an inverse Hessian as a full symmetric matrix,
 * while the dual forms change a triangular factor of the Hessian by a rank-one update and then a
 * downdate. The vectors s, y, u and w are shared scratch members, so the formulas rely on
 * UpdateHessSubst having filled s and y first.
 */
#include "minimizer/AkOptHessianSubstitute.h"

#include "AkOptimInternal.h"
#include "minimizer/AkOptimStatus.h"

#include "statbase/matrix/Blas1.h"
#include "statbase/dist/AkMathFun.h"

#include <cmath>
#include <cstddef>

namespace ReVero_820 {

using AkCommon_820::AkStatus;
using namespace AkConst;

using namespace optim;
using namespace AkOptimStatus;

namespace {
// Consecutive skipped BFGS updates after which the inverse substitute restarts.
constexpr int kMaxSkips = 5;
} // namespace

AkOptHessianSubstitute::AkOptHessianSubstitute(int nParams, AkHessianInvSubstMethod m, double curvatureTolerance,
                                               double computationTolerance)
    : fN(nParams > 0 ? nParams : 0),
      fMethod(m),
      fvS(U(fN), 0.0),
      fvY(U(fN), 0.0),
      fCurvatureTol(curvatureTolerance),
      fComputationTol(computationTolerance),
      fSkipCount(0),
      fvU(U(fN), 0.0),
      fvW(U(fN), 0.0),
      fvRotC(U(fN), 0.0),
      fvRotS(U(fN), 0.0),
      fStatus() {
    // The work matrices of the direct updates are sized once here; the products below reuse them.
    bool ok = true;
    if (fMethod == SUBST_DFP)
        ok = fSsWork.SetNRows(fN, true) && fYyWork.SetNRows(fN, true) && fHyyhWork.SetNRows(fN, true);
    else if (fMethod == SUBST_BFGS)
        ok = fSsWork.SetNRows(fN, true) && fRWork.Resize(fN, fN) && fBfgsWork.SetNRows(fN, true);
    if (!ok)
        fStatus = Error(kNoStorage);
}

double AkOptHessianSubstitute::Floor(double x) const { return AkMathFun::ReplaceIfSmall(x, fComputationTol); }

// Requires s'y > tolerance * |y| and hands s'y back in r, so that callers need not compute it
// again. An unchanged gradient gives 0 <= 0 and fails, which keeps it away from the divisions by
// r.
bool AkOptHessianSubstitute::CurvatureFails(double& r) const {
    r = Blas1::DDot(fN, fvS.data(), 1, fvY.data(), 1);
    return r <= Blas1::DNrm2(fN, fvY.data(), 1) * fCurvatureTol;
}

void AkOptHessianSubstitute::SetIdentity(AkSymMatrix& m) {
    m.Clear();
    m.AddToDiagonal(1.0);
}

// Adds uu' to the matrix the factor stands for, then subtracts ww'; the callers must have filled
// fvU and fvW. Adding first matters, because a downdate is possible only while the result stays
// positive definite.
AkStatus AkOptHessianSubstitute::UpdateAndDowndate(AkSymMatrix& factor) {
    if (!factor.LTCholUpdateR1(fvU, fvRotC, fvRotS))
        return Error(kComputationFailed);
    // A factor whose first stored element came out negative is negated as a whole.
    std::vector<double>& p = factor.AsVector();
    // Flipping the sign of the whole factor leaves its product with its own transpose unchanged,
    // so the matrix it stands for is not altered.
    if (!p.empty() && p[0] < 0.0)
        Blas1::DScal(static_cast<int>(p.size()), -1.0, p.data(), 1);
    if (!factor.LTCholDowndate(fvW, fvRotC, fvRotS, false))
        return Error(kComputationFailed);
    return AkStatus();
}

// The direction is read only by the dual forms and the step length only by dual DFP. Vectors
// longer than fN are accepted and their extra entries ignored.
AkStatus AkOptHessianSubstitute::UpdateHessSubst(const std::vector<double>& x, const std::vector<double>& xPrev,
                                                 const std::vector<double>& g, const std::vector<double>& gPrev,
                                                 AkSymMatrix& m, const std::vector<double>& direction,
                                                 double stepLength) {
    if (fStatus.IsError())
        return fStatus;
    // This error is stored, so later calls fail as well, whereas errors from the formulas below
    // are only returned.
    if (x.size() < U(fN) || xPrev.size() < U(fN) || g.size() < U(fN) || gPrev.size() < U(fN))
        return fStatus = Error(kComputationFailed);
    for (int i = 0; i < fN; ++i) {
        fvS[U(i)] = x[U(i)] - xPrev[U(i)];
        fvY[U(i)] = g[U(i)] - gPrev[U(i)];
    }
    switch (fMethod) {
    case SUBST_DFP: return UpdateHessianSubstDFP(m);
    case SUBST_BFGS: return UpdateHessianSubstBFGS(m);
    case SUBST_DUAL_DFP: return UpdateHessianSubstDDFP(m, gPrev, direction, stepLength);
    case SUBST_DUAL_BFGS: return UpdateHessianSubstDBFGS(m, gPrev, direction);
    default: return AkStatus();
    }
}

// Failed curvature discards the matrix at once, unlike in BFGS. In one dimension with H = 1, s = 1
// and y = 2, r = 2 and q = 4, so the result is 1 + 1/2 - 4/4 = 0.5, which is s / y as the secant
// condition demands.
AkStatus AkOptHessianSubstitute::UpdateHessianSubstDFP(AkSymMatrix& h) {
    if (fvS.size() != fvY.size() || h.GetNRows() != fN)
        return Error(kComputationFailed);
    double r = 0.0;
    if (CurvatureFails(r)) {
        SetIdentity(h);
        return AkStatus();
    }
    // q = y'H y; S = s s'; Y = y y'; P = H Y H.
    const double q = h.ComputeVSV(fvY);
    if (!fSsWork.SetToVV(fvS) || !fYyWork.SetToVV(fvY) || !h.ComputeGSG(fYyWork, fHyyhWork))
        return Error(kComputationFailed);
    const double rr = Floor(r);
    const double qq = Floor(q);
    // H + S / r - P / q, element by element over the packed triangles.
    std::vector<double>& e = h.AsVector();
    const std::vector<double>& ss = fSsWork.AsVectorConst();
    const std::vector<double>& pp = fHyyhWork.AsVectorConst();
    for (std::size_t k = 0; k < e.size(); ++k)
        e[k] = e[k] + ss[k] / rr - pp[k] / qq;
    return AkStatus();
}

AkStatus AkOptHessianSubstitute::UpdateHessianSubstBFGS(AkSymMatrix& h) {
    if (fvS.size() != fvY.size() || h.GetNRows() != fN)
        return Error(kComputationFailed);
    double r = 0.0;
    if (CurvatureFails(r)) {
        // A single bad step keeps the curvature gathered so far; only the fifth skip in a row
        // restarts from the identity. One good update in between sets the count back to 0.
        if (++fSkipCount >= kMaxSkips) {
            SetIdentity(h);
            fSkipCount = 0;
        }
        return AkStatus();
    }
    fSkipCount = 0;
    if (!fSsWork.SetToVV(fvS))
        return Error(kComputationFailed);
    // With H = 1, s = 1 and y = 2, rho is 0.5 and R is 1 - 0.5 * 2 = 0, so H becomes 0 + 0.5 =
    // 0.5.
    const double rho = 1.0 / Floor(r);
    fSsWork.MultiplyByNumber(rho);
    // R = I - rho s y', from the vector -rho s (held in u) and y.
    Blas1::DCopy(fN, fvS.data(), 1, fvU.data(), 1);
    Blas1::DScal(fN, -rho, fvU.data(), 1);
    fRWork.ComputeVecProduct(fvU, fvY);
    fRWork.AddToDiagonal(1.0);
    // H = R H R' + rho s s'.
    if (!h.ComputeRSRTrans(fRWork, fBfgsWork) || !fBfgsWork.ComputeAXpY(1.0, fSsWork))
        return Error(kComputationFailed);
    // Built in the work matrix because the old H is an input to the product; a failure above
    // therefore leaves H unchanged.
    h = fBfgsWork;
    return AkStatus();
}

// Relies on d having been solved from this same factor, so that the Hessian times d equals -gPrev
// and no matrix product is needed. With factor 1, gPrev = -1, d = 1, alpha = 1 and y = 2, the
// ratio is 1/3, uu' is 4/3 and ww' is 1/3, giving 1 + 4/3 - 1/3 = 2, which is y / s.
AkStatus AkOptHessianSubstitute::UpdateHessianSubstDDFP(AkSymMatrix& factor, const std::vector<double>& gPrev,
                                                        const std::vector<double>& d, double alpha) {
    if (fvY.size() != U(fN) || factor.GetNRows() != fN || gPrev.size() < U(fN) || d.size() < U(fN))
        return Error(kComputationFailed);
    const double a = Blas1::DDot(fN, fvY.data(), 1, d.data(), 1);
    const double b = Blas1::DDot(fN, gPrev.data(), 1, d.data(), 1);
    const double ratio = alpha / Floor(a - alpha * b);
    // There is no separate curvature test in this formula, so a step with unsuitable curvature is
    // stopped here, before the square root.
    if (ratio < 0.0 || std::isnan(ratio))
        return Error(kComputationFailed);
    const double q = std::sqrt(ratio);
    const double c = Floor(a * q);
    // The part of uu' in gPrev alone cancels against ww', leaving the yy' term and the cross terms
    // of the DFP formula.
    for (int i = 0; i < fN; ++i) {
        fvW[U(i)] = q * gPrev[U(i)];
        fvU[U(i)] = fvY[U(i)] / c + fvW[U(i)];
    }
    return UpdateAndDowndate(factor);
}

// The step length is not needed because it cancels out of the subtracted term. With factor 1,
// gPrev = -1, d = 1, s = 1 and y = 2, uu' is 2 and ww' is 1, so the Hessian becomes 1 + 2 - 1 = 2.
AkStatus AkOptHessianSubstitute::UpdateHessianSubstDBFGS(AkSymMatrix& factor, const std::vector<double>& gPrev,
                                                         const std::vector<double>& d) {
    if (fvS.size() != U(fN) || fvY.size() != U(fN) || factor.GetNRows() != fN || gPrev.size() < U(fN) ||
        d.size() < U(fN))
        return Error(kComputationFailed);
    double r = 0.0;
    if (CurvatureFails(r)) {
        SetIdentity(factor);
        return AkStatus();
    }
    const double sr = Floor(std::sqrt(r));
    for (int i = 0; i < fN; ++i)
        fvU[U(i)] = fvY[U(i)] / sr;
    const double t = Blas1::DDot(fN, d.data(), 1, gPrev.data(), 1);
    // t is the slope of the objective along d at the previous estimates; a positive value means d
    // led uphill, and the root of -t would not exist.
    if (t > 0.0)
        return Error(kComputationFailed);
    const double st = Floor(std::sqrt(-t));
    for (int i = 0; i < fN; ++i)
        fvW[U(i)] = gPrev[U(i)] / st;
    return UpdateAndDowndate(factor);
}

} // namespace ReVero_820
