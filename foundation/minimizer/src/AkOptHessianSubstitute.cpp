#include "minimizer/AkOptHessianSubstitute.h"

#include "AkOptimInternal.h"

#include "statbase/matrix/Blas1.h"
#include "statbase/dist/AkMathFun.h"

#include <cmath>
#include <cstddef>

namespace ReVero_820 {

using AkCommon_820::AkStatus;
using namespace AkConst;

using namespace optim;

namespace {
// Consecutive skipped BFGS updates after which the inverse substitute restarts.
constexpr int kMaxSkips = 5;
} // namespace

AkOptHessianSubstitute::AkOptHessianSubstitute(int nParams, AkHessianInvSubstMethod m, double curvatureTolerance,
                                               double computationTolerance)
    : n(nParams > 0 ? nParams : 0),
      method(m),
      s(U(n), 0.0),
      y(U(n), 0.0),
      curvatureTol(curvatureTolerance),
      computationTol(computationTolerance),
      skipCount(0),
      u(U(n), 0.0),
      w(U(n), 0.0),
      rotC(U(n), 0.0),
      rotS(U(n), 0.0),
      status() {
    // The work matrices of the direct updates are sized once here; the products below reuse them.
    bool ok = true;
    if (method == SUBST_DFP)
        ok = ssWork.SetNRows(n, true) && yyWork.SetNRows(n, true) && hyyhWork.SetNRows(n, true);
    else if (method == SUBST_BFGS)
        ok = ssWork.SetNRows(n, true) && rWork.Resize(n, n) && bfgsWork.SetNRows(n, true);
    if (!ok)
        status = AkStatus(kNoStorage, false);
}

double AkOptHessianSubstitute::Floor(double x) const { return AkMathFun::ReplaceIfSmall(x, computationTol); }

bool AkOptHessianSubstitute::CurvatureFails(double& r) const {
    r = Blas1::DDot(n, s.data(), 1, y.data(), 1);
    return r <= Blas1::DNrm2(n, y.data(), 1) * curvatureTol;
}

void AkOptHessianSubstitute::SetIdentity(AkSymMatrix& m) {
    m.Clear();
    m.AddToDiagonal(1.0);
}

AkStatus AkOptHessianSubstitute::UpdateAndDowndate(AkSymMatrix& factor) {
    if (!factor.LTCholUpdateR1(u, rotC, rotS))
        return AkStatus(kComputationFailed, false);
    // A factor whose first stored element came out negative is negated as a whole.
    std::vector<double>& p = factor.AsVector();
    if (!p.empty() && p[0] < 0.0)
        Blas1::DScal(static_cast<int>(p.size()), -1.0, p.data(), 1);
    if (!factor.LTCholDowndate(w, rotC, rotS, false))
        return AkStatus(kComputationFailed, false);
    return AkStatus();
}

AkStatus AkOptHessianSubstitute::UpdateHessSubst(const std::vector<double>& x, const std::vector<double>& xPrev,
                                                 const std::vector<double>& g, const std::vector<double>& gPrev,
                                                 AkSymMatrix& m, const std::vector<double>& direction,
                                                 double stepLength) {
    if (status.IsError())
        return status;
    if (x.size() < U(n) || xPrev.size() < U(n) || g.size() < U(n) || gPrev.size() < U(n))
        return status = AkStatus(kComputationFailed, false);
    for (int i = 0; i < n; ++i) {
        s[U(i)] = x[U(i)] - xPrev[U(i)];
        y[U(i)] = g[U(i)] - gPrev[U(i)];
    }
    switch (method) {
    case SUBST_DFP: return UpdateHessianSubstDFP(m);
    case SUBST_BFGS: return UpdateHessianSubstBFGS(m);
    case SUBST_DUAL_DFP: return UpdateHessianSubstDDFP(m, gPrev, direction, stepLength);
    case SUBST_DUAL_BFGS: return UpdateHessianSubstDBFGS(m, gPrev, direction);
    default: return AkStatus();
    }
}

AkStatus AkOptHessianSubstitute::UpdateHessianSubstDFP(AkSymMatrix& h) {
    if (s.size() != y.size() || h.GetNRows() != n)
        return AkStatus(kComputationFailed, false);
    double r = 0.0;
    if (CurvatureFails(r)) {
        SetIdentity(h);
        return AkStatus();
    }
    // q = y'H y; S = s s'; Y = y y'; P = H Y H.
    const double q = h.ComputeVSV(y);
    if (!ssWork.SetToVV(s) || !yyWork.SetToVV(y) || !h.ComputeGSG(yyWork, hyyhWork))
        return AkStatus(kComputationFailed, false);
    const double rr = Floor(r);
    const double qq = Floor(q);
    // H + S / r - P / q, element by element over the packed triangles.
    std::vector<double>& e = h.AsVector();
    const std::vector<double>& ss = ssWork.AsVectorConst();
    const std::vector<double>& pp = hyyhWork.AsVectorConst();
    for (std::size_t k = 0; k < e.size(); ++k)
        e[k] = e[k] + ss[k] / rr - pp[k] / qq;
    return AkStatus();
}

AkStatus AkOptHessianSubstitute::UpdateHessianSubstBFGS(AkSymMatrix& h) {
    if (s.size() != y.size() || h.GetNRows() != n)
        return AkStatus(kComputationFailed, false);
    double r = 0.0;
    if (CurvatureFails(r)) {
        if (++skipCount >= kMaxSkips) {
            SetIdentity(h);
            skipCount = 0;
        }
        return AkStatus();
    }
    skipCount = 0;
    if (!ssWork.SetToVV(s))
        return AkStatus(kComputationFailed, false);
    const double rho = 1.0 / Floor(r);
    ssWork.MultiplyByNumber(rho);
    // R = I - rho s y', from the vector -rho s (held in u) and y.
    Blas1::DCopy(n, s.data(), 1, u.data(), 1);
    Blas1::DScal(n, -rho, u.data(), 1);
    rWork.ComputeVecProduct(u, y);
    rWork.AddToDiagonal(1.0);
    // H = R H R' + rho s s'.
    if (!h.ComputeRSRTrans(rWork, bfgsWork) || !bfgsWork.ComputeAXpY(1.0, ssWork))
        return AkStatus(kComputationFailed, false);
    h = bfgsWork;
    return AkStatus();
}

AkStatus AkOptHessianSubstitute::UpdateHessianSubstDDFP(AkSymMatrix& factor, const std::vector<double>& gPrev,
                                                        const std::vector<double>& d, double alpha) {
    if (y.size() != U(n) || factor.GetNRows() != n || gPrev.size() < U(n) || d.size() < U(n))
        return AkStatus(kComputationFailed, false);
    const double a = Blas1::DDot(n, y.data(), 1, d.data(), 1);
    const double b = Blas1::DDot(n, gPrev.data(), 1, d.data(), 1);
    const double ratio = alpha / Floor(a - alpha * b);
    if (ratio < 0.0 || std::isnan(ratio))
        return AkStatus(kComputationFailed, false);
    const double q = std::sqrt(ratio);
    const double c = Floor(a * q);
    for (int i = 0; i < n; ++i) {
        w[U(i)] = q * gPrev[U(i)];
        u[U(i)] = y[U(i)] / c + w[U(i)];
    }
    return UpdateAndDowndate(factor);
}

AkStatus AkOptHessianSubstitute::UpdateHessianSubstDBFGS(AkSymMatrix& factor, const std::vector<double>& gPrev,
                                                         const std::vector<double>& d) {
    if (s.size() != U(n) || y.size() != U(n) || factor.GetNRows() != n || gPrev.size() < U(n) ||
        d.size() < U(n))
        return AkStatus(kComputationFailed, false);
    double r = 0.0;
    if (CurvatureFails(r)) {
        SetIdentity(factor);
        return AkStatus();
    }
    const double sr = Floor(std::sqrt(r));
    for (int i = 0; i < n; ++i)
        u[U(i)] = y[U(i)] / sr;
    const double t = Blas1::DDot(n, d.data(), 1, gPrev.data(), 1);
    if (t > 0.0)
        return AkStatus(kComputationFailed, false);
    const double st = Floor(std::sqrt(-t));
    for (int i = 0; i < n; ++i)
        w[U(i)] = gPrev[U(i)] / st;
    return UpdateAndDowndate(factor);
}

} // namespace ReVero_820
