#include "statbase/dist/AkDistFun.h"

#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"
#include "statbase/core/AkStatusCodes.h"

#include <algorithm>
#include <cmath>
#include <functional>

// Noncentral distributions: the chi-square as a Poisson mixture of central chi-square
// probabilities, the beta (beneath the F) by Lenth's AS 226 with Frick's starting point
// (AS R84), the t by Lenth's AS 243 with the same starting point, and the searches for the
// noncentrality at which a distribution function takes a given probability.

namespace ReVero_820 {

using AkCommon_820::AkMV;
namespace AkStatusCodes = AkCommon_820::AkStatusCodes;

namespace {

constexpr double kMaxExp = 709.0;
constexpr double kMinExp = -708.39;
constexpr double kLn2 = 0.6931471805599453;
// Standard normal quantile of an upper tail of 1e-12: the series start this many standard
// deviations below the Poisson mean.
constexpr double kStartSd = 7.0344838253011;
constexpr double kSeriesBound = 1e-12;
constexpr int kMaxTerms = 60000;

double Missing() { return AkMV::Missing(); }

// e^x with the exponent guards: false (overflow, or not a number) above 709; 0 below -708.39.
bool GuardedExp(double x, double& out) {
    if (!(x <= kMaxExp))
        return false;
    out = x < kMinExp ? 0.0 : std::exp(x);
    return true;
}

// First Poisson index of the series for the Poisson mean mu.
double StartIndex(double mu) {
    return std::floor(std::max(0.0, mu - kStartSd * std::sqrt(mu)));
}

// I_x(a, b) given x and 1 - x: above 0.5 through I_x(a, b) = 1 - I_(1-x)(b, a), so that an x
// close to 1 keeps the precision of its complement.
double IncompleteBeta(double x, double oneMinusX, double a, double b, int64_t& status) {
    if (x <= 0.5)
        return AkDistFun::cdfbet(x, a, b, status);
    const double c = AkDistFun::cdfbet(oneMinusX, b, a, status);
    return status == 0 ? 1.0 - c : c;
}

bool SameSign(double a, double b) {
    return (a > 0.0 && b > 0.0) || (a < 0.0 && b < 0.0);
}

// Bisection on a bracket [lo, hi] of a decreasing function whose values at the ends differ in
// sign (neither is 0). Stops at the midpoint when the width test (absolute or relative to
// max(1, |lo|, |hi|)) and |f(mid)| <= tol hold, when lo and hi agree to 8 units, or when the
// bracket cannot shrink any further. Missing when f is.
double Bisect(const std::function<bool(double, double&)>& f, double lo, double hi, double tol, bool relative) {
    for (;;) {
        const double mid = (lo + hi) / 2.0;
        double fm;
        if (!f(mid, fm))
            return Missing();
        const double width = relative ? (hi - lo) / std::max({1.0, std::fabs(hi), std::fabs(lo)}) : hi - lo;
        if ((std::fabs(fm) <= tol && width <= tol) || AkPower::AlmostEqual(lo, hi, 8.0))
            return mid;
        if (!(mid > lo && mid < hi))
            return mid;
        if (fm <= 0.0)
            hi = mid;
        else
            lo = mid;
    }
}

// The bracket search shared by the chi-square and F noncentrality searches: f decreases from
// f(0) > 0; the first trial is start > 0.
double SearchFromTrial(const std::function<bool(double, double&)>& f, double start, double tol, bool relative) {
    double fStart;
    if (!f(start, fStart))
        return Missing();
    if (fStart == 0.0)
        return start;
    double lo, hi, fLo, fHi;
    if (fStart > 0.0) {
        lo = start;
        fLo = fStart;
        hi = 2.0 * start;
        if (!f(hi, fHi))
            return Missing();
        while (SameSign(fLo, fHi)) {
            lo = hi;
            fLo = fHi;
            hi = 2.0 * hi;
            if (!f(hi, fHi))
                return Missing();
        }
    } else {
        hi = start;
        fHi = fStart;
        lo = start / 2.0;
        if (!f(lo, fLo))
            return Missing();
        while (SameSign(fLo, fHi)) {
            hi = lo;
            fHi = fLo;
            lo = lo / 2.0;
            if (!f(lo, fLo))
                return Missing();
        }
    }
    if (fLo == 0.0)
        return lo;
    if (fHi == 0.0)
        return hi;
    return Bisect(f, lo, hi, tol, relative);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Noncentral chi-square
// ---------------------------------------------------------------------------------------

double AkDistFun::NonCentralCdfChi(double x, double df, double lambda) {
    if (!(df > 0.0) || !(lambda >= 0.0) || std::isinf(df) || std::isinf(lambda) || std::isnan(x))
        return Missing();
    if (x <= 0.0)
        return 0.0;
    if (std::isinf(x))
        return 1.0;

    const double mu = lambda / 2.0;
    const double y = x / 2.0;
    const double k0 = StartIndex(mu);
    const double a = df / 2.0 + k0;

    int64_t status = 0;
    const double p = gammad(y, a, true, status);
    if (status != 0)
        return Missing();
    if (p == 0.0)
        return 0.0;
    // T = P(a, y) - P(a + 1, y), the term that steps the incomplete gamma up by one.
    double t;
    if (!GuardedExp(a * std::log(y) - dnlgam(a + 1.0) - y, t))
        return Missing();
    double g = p - t;
    double w;
    if (!GuardedExp(k0 > 0.0 ? k0 * std::log(mu) - dnlgam(k0 + 1.0) - mu : -mu, w))
        return Missing();

    double sum = p * w;
    double remaining = 1.0 - w;
    double k = k0;
    double bound = 1.0;
    for (int j = 1; j <= kMaxTerms; ++j) {
        k += 1.0;
        w *= mu / k;
        remaining -= w;
        t *= y / (a + j);
        bound = (g - t) * remaining;
        sum += g * w;
        if (bound <= kSeriesBound)
            break;
        g -= t;
    }
    if (!(bound <= kSeriesBound))
        return Missing();
    return std::min(1.0, std::max(0.0, sum));
}

// ---------------------------------------------------------------------------------------
// Noncentral beta and F
// ---------------------------------------------------------------------------------------

double AkDistFun::ncdbet(const double& y, const double& a, const double& b, const double& lambda, int64_t& status,
                         const double& /*errorBound*/) {
    status = 0;
    if (!(a > 0.0) || !(b > 0.0) || !(lambda >= 0.0) || std::isinf(lambda) || std::isnan(y)) {
        status = AkStatusCodes::kDistDomain;
        return Missing();
    }
    if (y <= 0.0)
        return 0.0;
    if (y >= 1.0)
        return 1.0;
    if (lambda == 0.0) {
        int64_t st = 0;
        const double v = cdfbet(y, a, b, st);
        if (st != 0) {
            status = AkStatusCodes::kDistNoResult;
            return Missing();
        }
        return v;
    }

    const double c = lambda / 2.0;
    double x0 = StartIndex(c);
    const double a0 = a + x0;
    int64_t st = 0;
    double temp = cdfbet(y, a0, b, st);
    if (st != 0) {
        status = AkStatusCodes::kDistNoResult;
        return Missing();
    }
    double gx;
    const double gxExp = dnlgam(a0 + b) + b * std::log(1.0 - y) + a0 * std::log(y) - dnlgam(a0) - dnlgam(b) - std::log(a0);
    if (!GuardedExp(gxExp, gx))
        return 0.0;
    if (gx == 0.0 && temp == 0.0)
        return 0.0;
    double q;
    const double qExp = x0 > 0.0 ? x0 * std::log(c) - dnlgam(x0 + 1.0) - c : -c;
    if (!(qExp <= kMaxExp) || qExp < kMinExp)
        return 0.0;
    q = std::exp(qExp);

    double sum = temp * q;
    double sumq = 1.0 - q;
    temp -= gx;
    double errbd = 1.0;
    for (int j = 1; j <= kMaxTerms; ++j) {
        x0 += 1.0;
        gx *= (x0 + a + b - 1.0) * y / (x0 + a);
        q *= c / x0;
        sumq -= q;
        errbd = (temp - gx) * sumq;
        sum += temp * q;
        if (errbd <= kSeriesBound)
            break;
        temp -= gx;
    }
    if (!(errbd <= kSeriesBound)) {
        status = AkStatusCodes::kDistNoResult;
        return Missing();
    }
    return std::min(1.0, std::max(0.0, sum));
}

double AkDistFun::NonCentralCdfF(double x, double df1, double df2, double lambda, double errorBound) {
    if (!(df1 > 0.0) || !(df2 > 0.0) || !(lambda >= 0.0) || std::isnan(x))
        return Missing();
    if (x <= 0.0)
        return 0.0;
    const double y = std::isinf(x) ? 1.0 : df1 * x / (df1 * x + df2);
    int64_t status = 0;
    const double v = ncdbet(y, df1 / 2.0, df2 / 2.0, lambda, status, errorBound);
    return status == 0 ? v : Missing();
}

// ---------------------------------------------------------------------------------------
// Noncentral t
// ---------------------------------------------------------------------------------------

double AkDistFun::NonCentralCdfT(double t, double df, double delta) {
    if (!(df > 0.0) || std::isnan(t) || std::isnan(delta) || std::isinf(delta))
        return Missing();
    if (delta == 0.0)
        return CdfT(t, df);
    if (t == 0.0)
        return prbnrm(-delta);
    if (std::fabs(t) >= 1.3407807929942596e154)
        return t >= delta ? 1.0 : 0.0;

    const double x = t * t / (t * t + df);
    if (!(x > 0.0))
        return Missing();
    // 1 - x formed directly: near x = 1 the difference would keep few significant digits.
    const double oneMinusX = df / (t * t + df);
    const double lambda = delta * delta / 2.0;
    if (std::isinf(lambda))
        return Missing();
    const double k0 = StartIndex(lambda);
    double sign = t > 0.0 ? 1.0 : -1.0;
    if (delta < 0.0)
        sign = -sign;

    // Poisson weights (halved) of the even and odd terms at the start index.
    const double logLambdaK = k0 > 0.0 ? k0 * std::log(lambda) : 0.0;
    const double pExp = logLambdaK - kLn2 - lambda - dnlgam(k0 + 1.0);
    const double qExp = logLambdaK - kLn2 - lambda - kLn2 / 2.0 + std::log(std::fabs(delta)) - dnlgam(k0 + 1.5);
    double p = pExp < kMinExp ? 0.0 : std::exp(pExp);
    double q = qExp < kMinExp ? 0.0 : std::exp(qExp);
    if (sign < 0.0)
        q = -q;

    double aa = k0 + 0.5;
    const double bb = df / 2.0;
    int64_t st = 0;
    double xodd = IncompleteBeta(x, oneMinusX, aa, bb, st);
    if (st != 0)
        return Missing();
    double xeven = IncompleteBeta(x, oneMinusX, aa + 0.5, bb, st);
    if (st != 0)
        return Missing();
    const double logX = std::log(x);
    const double log1mX = std::log(oneMinusX);
    double godd, geven;
    if (!GuardedExp(aa * logX + bb * log1mX + dnlgam(aa + bb) - dnlgam(bb) - dnlgam(aa + 1.0), godd) ||
        !GuardedExp((aa + 0.5) * logX + bb * log1mX + dnlgam(aa + 0.5 + bb) - dnlgam(bb) - dnlgam(aa + 1.5), geven))
        return Missing();

    double s = 0.5 - p;
    double tnc = xodd * p + xeven * q;
    xodd -= godd;
    xeven -= geven;
    double k = k0;
    double errbd = 1.0;
    for (int it = 1; it <= kMaxTerms; ++it) {
        aa += 1.0;
        k += 1.0;
        geven *= (aa + bb - 0.5) * x / (aa + 0.5);
        godd *= (aa + bb - 1.0) * x / aa;
        p *= lambda / k;
        q *= lambda / (k + 0.5);
        s -= p;
        tnc += xodd * p + xeven * q;
        errbd = 2.0 * s * (xodd - godd);
        if (errbd <= kSeriesBound)
            break;
        xodd -= godd;
        xeven -= geven;
    }
    if (!(errbd <= kSeriesBound))
        return Missing();
    const double tail = prbnrm(-std::fabs(delta));
    double r = sign >= 0.0 ? tail + tnc : tail - tnc;
    if (delta < 0.0)
        r = 1.0 - r;
    return std::min(1.0, std::max(0.0, r));
}

// ---------------------------------------------------------------------------------------
// Noncentrality searches
// ---------------------------------------------------------------------------------------

double AkDistFun::FindNCParamChi(double x, double df, double p, double tol) {
    if (!(df > 0.0) || !(p >= 0.0 && p <= 1.0) || !(tol >= 0.0))
        return Missing();
    const double c0 = NonCentralCdfChi(x, df, 0.0);
    if (AkMV::IsMissing(c0))
        return Missing();
    if (p >= c0)
        return 0.0;
    auto f = [&](double lambda, double& out) {
        const double c = NonCentralCdfChi(x, df, lambda);
        out = c - p;
        return !AkMV::IsMissing(c);
    };
    return SearchFromTrial(f, x, tol, false);
}

double AkDistFun::FindNCParamF(double x, double df1, double df2, double p, double tol) {
    if (!(df1 > 0.0) || !(df2 > 0.0) || !(p >= 0.0 && p <= 1.0) || !(tol >= 0.0))
        return Missing();
    const double c0 = NonCentralCdfF(x, df1, df2, 0.0, tol);
    if (AkMV::IsMissing(c0))
        return Missing();
    if (p >= c0)
        return 0.0;
    auto f = [&](double lambda, double& out) {
        const double c = NonCentralCdfF(x, df1, df2, lambda, tol);
        out = c - p;
        return !AkMV::IsMissing(c);
    };
    return SearchFromTrial(f, x * df1, tol, true);
}

double AkDistFun::FindNCParamT(double t, double df, double p, double tol) {
    if (!(t >= 0.0) || !(df > 0.0) || !(p >= 0.0 && p <= 1.0) || !(tol >= 0.0))
        return Missing();
    const double c0 = NonCentralCdfT(t, df, 0.0);
    if (AkMV::IsMissing(c0))
        return Missing();
    if (p == c0)
        return 0.0;
    auto f = [&](double delta, double& out) {
        if (std::isinf(delta))
            return false;
        const double c = NonCentralCdfT(t, df, delta);
        out = c - p;
        return !AkMV::IsMissing(c);
    };
    const double step = std::max(t, 1.0);
    double fStep;
    if (!f(step, fStep))
        return Missing();
    if (fStep == 0.0)
        return step;

    double lo, hi, fLo, fHi;
    if (c0 > p) {
        lo = 0.0;
        fLo = c0 - p;
        hi = step;
        fHi = fStep;
        while (SameSign(fLo, fHi)) {
            lo = hi;
            fLo = fHi;
            hi = lo + step;
            if (!f(hi, fHi))
                return Missing();
        }
    } else {
        hi = 0.0;
        fHi = c0 - p;
        lo = -step;
        if (!f(lo, fLo))
            return Missing();
        while (SameSign(fLo, fHi)) {
            hi = lo;
            fHi = fLo;
            lo = hi - step;
            if (!f(lo, fLo))
                return Missing();
        }
    }
    if (fLo == 0.0)
        return lo;
    if (fHi == 0.0)
        return hi;
    return Bisect(f, lo, hi, tol, false);
}

} // namespace ReVero_820
