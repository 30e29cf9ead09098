#include "minimizer/AkOptHessianSubstitute.h"

#include "statbase/Blas1.h"
#include "statbase/AkMathFun.h"

#include <cmath>
#include <cstddef>

namespace ReVero_820 {

using AkCommon_820::AkStatus;
using namespace AkConst;

namespace {
constexpr long kComputationFailed = 501;
constexpr long kNoStorage = 503;
constexpr int kMaxSkips = 5;
inline std::size_t U(int i) { return static_cast<std::size_t>(i); }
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
      hy(U(n), 0.0),
      u(U(n), 0.0),
      w(U(n), 0.0),
      rotC(U(n), 0.0),
      rotS(U(n), 0.0),
      status() {
    if (method == SUBST_BFGS) {
        if (!rWork.Resize(n, n) || !rhWork.Resize(n, n))
            status = AkStatus(kNoStorage, false);
    }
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

void AkOptHessianSubstitute::KeepFirstPositive(AkSymMatrix& factor) {
    std::vector<double>& p = factor.AsVector();
    if (!p.empty() && p[0] < 0.0) {
        for (double& v : p)
            v = -v;
    }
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
    // H y, and q = y'H y; H Y H = (H y)(H y)'.
    for (int i = 0; i < n; ++i) {
        double t = 0.0;
        for (int j = 0; j < n; ++j)
            t += h.GetElem(i, j) * y[U(j)];
        hy[U(i)] = t;
    }
    const double q = Blas1::DDot(n, y.data(), 1, hy.data(), 1);
    const double rr = Floor(r);
    const double qq = Floor(q);
    std::vector<double>& p = h.AsVector();
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j) {
            double& e = p[AkSymMatrix::PackedIndex(i, j)];
            e = e + s[U(i)] * s[U(j)] / rr - hy[U(i)] * hy[U(j)] / qq;
        }
    }
    return AkStatus();
}

AkStatus AkOptHessianSubstitute::UpdateHessianSubstBFGS(AkSymMatrix& h) {
    if (s.size() != y.size() || h.GetNRows() != n)
        return AkStatus(kComputationFailed, false);
    if (rWork.GetNRows() != n || rWork.GetNCols() != n) {
        if (!rWork.Resize(n, n) || !rhWork.Resize(n, n))
            return AkStatus(kNoStorage, false);
    }
    double r = 0.0;
    if (CurvatureFails(r)) {
        if (++skipCount >= kMaxSkips) {
            SetIdentity(h);
            skipCount = 0;
        }
        return AkStatus();
    }
    skipCount = 0;
    const double rho = 1.0 / Floor(r);
    // R = I - rho s y'
    double* rr = rWork.AsVector().data();
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            rr[U(i) * U(n) + U(j)] = (i == j ? 1.0 : 0.0) - rho * s[U(i)] * y[U(j)];
    }
    // R H, then (R H) R' + rho s s'.
    double* rh = rhWork.AsVector().data();
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double t = 0.0;
            for (int k = 0; k < n; ++k)
                t += rr[U(i) * U(n) + U(k)] * h.GetElem(k, j);
            rh[U(i) * U(n) + U(j)] = t;
        }
    }
    std::vector<double>& p = h.AsVector();
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j) {
            double t = 0.0;
            for (int k = 0; k < n; ++k)
                t += rh[U(i) * U(n) + U(k)] * rr[U(j) * U(n) + U(k)];
            p[AkSymMatrix::PackedIndex(i, j)] = t + rho * s[U(i)] * s[U(j)];
        }
    }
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
    if (!factor.LTCholUpdateR1(u, rotC, rotS))
        return AkStatus(kComputationFailed, false);
    KeepFirstPositive(factor);
    if (!factor.LTCholDowndate(w, rotC, rotS, false))
        return AkStatus(kComputationFailed, false);
    return AkStatus();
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
    if (!factor.LTCholUpdateR1(u, rotC, rotS))
        return AkStatus(kComputationFailed, false);
    KeepFirstPositive(factor);
    if (!factor.LTCholDowndate(w, rotC, rotS, false))
        return AkStatus(kComputationFailed, false);
    return AkStatus();
}

} // namespace ReVero_820
