#ifndef STATBASE_AKDISTFUN_H
#define STATBASE_AKDISTFUN_H

#include <cstdint>
#include <vector>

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
    // P(Z > x), the upper tail, as accurate far into the right tail as CdfStdNorm is in the left.
    static double SigStdNorm(double x);
    static double SigNorm(double x, double mean, double sd);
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

    // ---- Noncentral distributions ----
    // Noncentrality lambda of chi-square and F is on the scale of the sum of squared means;
    // delta of t is the mean of the numerator normal. The series stop once their remainder
    // is at most 1e-12 (at most 60000 terms, else missing).
    static double NonCentralCdfChi(double x, double df, double lambda);
    // The error bound is accepted for compatibility; the series always runs to 1e-12.
    static double NonCentralCdfF(double x, double df1, double df2, double lambda, double errorBound);
    static double NonCentralCdfT(double t, double df, double delta);
    // The noncentrality at which the distribution function takes the probability p, found
    // by bracketing and bisection to the tolerance; missing when an argument is outside its
    // domain or a probability on the way is missing.
    static double FindNCParamChi(double x, double df, double p, double tol);
    static double FindNCParamF(double x, double df1, double df2, double p, double tol);
    static double FindNCParamT(double t, double df, double p, double tol);

    // ---- Discrete distributions (counts are doubles) ----
    // P(X <= x), binomial with n trials and success probability p. Status 3 when n is not a
    // whole number, 1 when n < 1 or p is outside [0, 1]; the value is then missing.
    static double CdfBin(double x, double n, double p, int64_t& status);
    // P(X > x), the upper tail of the same binomial, with the same statuses; accurate however
    // small it is.
    static double SigBin(double x, double n, double p, int64_t& status);
    // P(X = x): 0 for an x that is not whole or outside 0 ... n. Status 1 when n < 1 or p is
    // outside [0, 1], 2 when the logarithm of the probability overflows.
    static double PdfBin(double x, double n, double p, int64_t& status);
    // The largest x in 0 ... n with P(X <= x) <= p for the binomial (n, prob); -1 for p = 0
    // (n - 1 when prob = 1). Status 1 when n is not whole, 2 when n < 1 or p or prob is
    // outside [0, 1].
    static double IdfBin(double p, double n, double prob, int64_t& status);
    // P(X <= x), hypergeometric: population N, sample size and number of marked units m and k
    // (in either order). Status 1 unless N, m and k are whole, 1 <= min(m, k) and
    // max(m, k) <= N <= 9.223372036854776e18 (and x is a number).
    static double CDFHyper(double x, double N, double m, double k, int32_t& status);

    // ---- Grouped data ----
    // Percentile of grouped data: the distinct values in ascending order with their
    // frequencies, the first count of each used. nbounds <= 0: the values are class
    // midpoints; nbounds = 1: bounds[0] is a constant class width; nbounds >= 2: bounds holds
    // the class boundaries. result is missing unless found; flag -1 too few groups (count < 2,
    // or fewer values, frequencies or boundaries than the counts say), 1 below the first
    // midpoint, 2 above the last, else 0.
    static void GPTile(int count, double percent, const std::vector<double>& values, const std::vector<double>& freqs,
                       const std::vector<double>& bounds, int nbounds, double& result, int& flag);
    // Distribution-free confidence interval of the median of n cases (confidence in
    // percent), with its achieved level in percent when computeLevel is set; everything is
    // missing when it cannot be formed.
    static void Mednci(int count, const std::vector<double>& values, const std::vector<double>& freqs, double n,
                       double conf, bool computeLevel, double& lower, double& upper, double& level);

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
    // P(-t <= T <= t) for Student t with df degrees of freedom and t > 0, formed without the
    // cancellation of 2 P(T <= t) - 1.
    static double TwoSidedTCentral(double t, double df, int64_t& status);

    // Noncentral beta distribution function (AS 226 with the starting point of AS R84).
    // Status 1 for a domain error, 2 for a failed computation. The series bound is fixed at
    // 1e-12; the last argument is accepted for compatibility and not used.
    static double ncdbet(const double& y, const double& a, const double& b, const double& lambda, int64_t& status,
                         const double& errorBound);
    // ln C(n, k); status 1 and missing when n < 0, k < 0 or n < k.
    static double dnlbnc(const double& n, const double& k, int64_t& status);

    static double probit(const double& p);
    // The chi-square quantile: AS 91's value refined to full precision on the smaller tail.
    static double vornidfchi(const double& p, const double& df, int64_t& status);
    // AS 91 with its bisection fallback alone, good to about 5e-7 relative.
    static double ChiSquareAS91(const double& p, const double& df, int64_t& status);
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
