#ifndef STATBASE_AKDISTFUN_H
#define STATBASE_AKDISTFUN_H

#include <cstdint>

namespace ReVero_820 {

// Probability functions: distribution functions, upper-tail significance levels and
// quantiles of the normal, Student t, chi-square, F, beta and gamma distributions, with the
// special functions beneath them (log gamma, error function, incomplete gamma and beta).
//
// Static operations only. The public forms never fail loudly: an argument outside the domain
// (NaN included) or a computation that cannot be completed gives the system-missing value
// (IdfBeta alone answers -1). The internal routines report through a signed 64-bit status:
// 0 success, 1 argument outside its domain, 2 computation failed (overflow of a result that
// must be finite, or an iteration that did not converge); their value is then missing.
class AkDistFun {
public:
    // ---- Distribution functions ----
    static double CdfStdNorm(double x);
    static double CdfNorm(double x, double mean, double sd);
    static double CdfT(double t, double df);
    static double SigT(double t, double df);
    static double CdfChi(double x, double df);
    static double SigChi(double x, double df);
    static double CdfF(double x, double df1, double df2);
    static double SigF(double x, double df1, double df2);
    static double CdfBeta(double x, double a, double b);
    static double CdfGam(double x, double shape, double rate);
    // ln Gamma(x) for x > 0; the missing value otherwise.
    static double vorndnlgam(const double& x);

    // ---- Quantile functions ----
    static double IdfStdNorm(double p);
    static double IdfNorm(double p, double mean, double sd);
    static double IdfChi(double p, double df);
    static double IdfGam(const double& p, const double& shape, const double& rate);
    // -1 on failure, not the missing value.
    static double IdfBeta(const double& p, const double& a, const double& b);
    static double IdfF(double p, double df1, double df2);
    static double IdfT(double p, double df);

    // ---- Internal routines, shared by the members of this class ----
    static double dnlgam(const double& x);
    static double derf(const double& x);
    static double derfc(const double& x);
    static double prbnrm(const double& z);
    static double cbtaux(const double& x);
    // Regularized incomplete gamma: P(a, x) when lower, else Q(a, x).
    static double gammad(const double& x, const double& a, const bool& lower, int64_t& status);
    static double cdfexp(const double& x, const double& rate, int64_t& status);
    // Regularized incomplete beta I_x(a, b).
    static double cdfbet(const double& x, const double& a, const double& b, int64_t& status);
    // I_x(a, b) with the complement xc = 1 - x supplied by the caller, so that an argument near
    // 1 keeps the digits of its distance from 1 (cdfbet forms xc itself).
    static double IncBeta(const double& x, const double& xc, const double& a, const double& b, int64_t& status);
    // ln B(a, b), with the log-gamma difference taken without cancellation for large shapes.
    static double lnbeta(const double& a, const double& b);
    static double vorncdff(const double& x, const double& df1, const double& df2, int64_t& status);
    static double vorncdft(const double& t, const double& df, int64_t& status);

    static double probit(const double& p);
    static double vornidfchi(const double& p, const double& df, int64_t& status);
    static double idfchb(const double& p, const double& df, const double& start, int64_t& status);
    static double betinv(const double& p, const double& a, const double& b);
    // The beta quantile x at p with its complement xc = 1 - x, each to its own relative
    // precision; pc = 1 - p is supplied by the caller and used when p > 1/2. False where betinv
    // answers -1.
    static bool BetaQuantile(const double& p, const double& pc, const double& a, const double& b, double& x,
                             double& xc);
    static double vornidff(const double& p, const double& df1, const double& df2, int64_t& status);
    static double vornidft(const double& p, const double& df, int64_t& status);

    // Caps of the loops that stop only on a tolerance; reaching one is a failed computation.
    static const long kGammaSeriesCap = 10000000;
    static const long kGammaFractionCap = 10000000;
    static const int kChiStartCap = 1000;
    static const int kBetaStepCap = 200;

private:
    AkDistFun() = delete;
};

} // namespace ReVero_820

#endif
