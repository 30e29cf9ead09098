/*
 * Inverts the normal, chi-square, gamma, beta, F and t distributions, turning a probability into
 * the matching point. The normal routine evaluates rational functions directly, while the
 * chi-square and beta routines compute a starting value and refine it against the forward
 * probability. Gamma rescales a chi-square quantile; t and F transform a beta one. Routines with a
 * status argument set 0 for success, 1 for rejected input and 2 for a numerical failure, and their
 * wrappers turn a nonzero status into the missing value. The beta routine has no status and
 * reports failure as -1.0.
 */
#include "statbase/AkDistFun.h"

#include "statbase/AkMV.h"

#include <cmath>

// Quantile functions of AkDistFun: the normal quantile (AS 241, PPND16), the chi-square
// quantile (AS 91 with a bisection fallback), the beta quantile (a modified Newton-Raphson in
// the manner of AS 109) and the gamma, F and t quantiles built on them.

namespace ReVero_820 {

using AkCommon_820::AkMV;

namespace {

// Exponents below this are not passed to std::exp; each use substitutes a limiting value, such as
// a zero quantile or a zero step. exp(-708) is about 3.3e-308, still a normal double.
constexpr double kMinExp = -708.0;
constexpr double kLn2 = 0.6931471805599453;

double Missing() { return AkMV::Missing(); }

// AS 91 keeps its constants in single precision; these are the nearest floats, widened.
constexpr double kC124 = static_cast<double>(1.24f);
// Widening keeps the float's rounding: this is about 0.319999993, so a df of 0.32 given as a
// double lies just above it and misses the iterated start in vornidfchi.
constexpr double kC032 = static_cast<double>(0.32f);
constexpr double kC04 = static_cast<double>(0.4f);
constexpr double kC467 = static_cast<double>(4.67f);
constexpr double kC666 = static_cast<double>(6.66f);
constexpr double kC673 = static_cast<double>(6.73f);
constexpr double kC1332 = static_cast<double>(13.32f);
constexpr double kC001 = static_cast<double>(0.01f);
constexpr double kC0222222 = static_cast<double>(0.222222f);
constexpr double kC22 = static_cast<double>(2.2f);

// Largest exponent the chi-square quantile takes an exponential of.
constexpr double kChiMaxExp = 141.8;

// AS 241 (PPND16) coefficients, lowest order first; the denominators' constant terms are 1.
constexpr double kA[8] = {3.3871328727963666080e0,     1.3314166789178437745e+2, 1.9715909503065514427e+3,
                          1.3731693765509461125e+4,    4.5921953931549871457e+4, 6.7265770927008700853e+4,
                          3.3430575583588128105e+4,    2.5090809287301226727e+3};
// Each numerator table works only with the denominator after it and one shift of r: kA/kB for the
// centre, kC/kD for r - 1.6, kE/kF for r - 5.
constexpr double kB[8] = {1.0,                         4.2313330701600911252e+1, 6.8718700749205790830e+2,
                          5.3941960214247511077e+3,    2.1213794301586595867e+4, 3.9307895800092710610e+4,
                          2.8729085735721942674e+4,    5.2264952788528545610e+3};
constexpr double kC[8] = {1.42343711074968357734e0,    4.63033784615654529590e0, 5.76949722146069140550e0,
                          3.64784832476320460504e0,    1.27045825245236838258e0, 2.41780725177450611770e-1,
                          2.27238449892691845833e-2,   7.74545014278341407640e-4};
constexpr double kD[8] = {1.0,                         2.05319162663775882187e0, 1.67638483018380384940e0,
                          6.89767334985100004550e-1,   1.48103976427480074590e-1, 1.51986665636164571966e-2,
                          5.47593808499534494600e-4,   1.05075007164441684324e-9};
constexpr double kE[8] = {6.65790464350110377720e0,    5.46378491116411436990e0, 1.78482653991729133580e0,
                          2.96560571828504891230e-1,   2.65321895265761230930e-2, 1.24266094738807843860e-3,
                          2.71155556874348757815e-5,   2.01033439929228813265e-7};
constexpr double kF[8] = {1.0,                         5.99832206555887937690e-1, 1.36929880922735805310e-1,
                          1.48753612908506148525e-2,   7.86869131145613259100e-4, 1.84631831751005468180e-5,
                          1.42151175831644588870e-7,   2.04426310338993978564e-15};

// Polynomial of degree 7, coefficients lowest order first, evaluated by Horner's rule.
double Horner(const double (&c)[8], double r) {
    double v = c[7];
    for (int i = 6; i >= 0; --i)
        v = v * r + c[i];
    return v;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Normal quantile
// ---------------------------------------------------------------------------------------

double AkDistFun::probit(const double& p) {
    if (std::isnan(p) || p <= 0.0 || p >= 1.0)
        return Missing();
    const double q = p - 0.5;
    if (q == 0.0)
        return 0.0;
    // Central region, p from 0.075 to 0.925. The polynomial argument is 0.425 squared minus q
    // squared, so it runs from 0.180625 at the median down to 0 at the edge.
    if (std::fabs(q) <= 0.425) {
        const double r = 0.180625 - q * q;
        return q * Horner(kA, r) / Horner(kB, r);
    }
    // Both tails use the smaller tail probability, and the sign is restored at the end. For p =
    // 0.975 the tail is 0.025, r becomes sqrt(3.689) = 1.92, the middle table pair applies and v
    // is about 1.96; p = 0.025 gives -1.96.
    double r = q < 0.0 ? p : 1.0 - p;
    r = std::sqrt(-std::log(r));
    double v;
    if (r <= 5.0) {
        r -= 1.6;
        v = Horner(kC, r) / Horner(kD, r);
    } else {
        r -= 5.0;
        v = Horner(kE, r) / Horner(kF, r);
    }
    return q < 0.0 ? -v : v;
}

double AkDistFun::IdfStdNorm(double p) {
    if (std::isnan(p) || !(p > 0.0 && p < 1.0))
        return Missing();
    if (p == 0.5)
        return 0.0;
    return probit(p);
}

double AkDistFun::IdfNorm(double p, double mean, double sd) {
    if (std::isnan(p) || std::isnan(mean) || std::isnan(sd) || !(p > 0.0 && p < 1.0) || !(sd > 0.0))
        return Missing();
    if (p == 0.5)
        return mean;
    const double r = mean + sd * probit(p);
    // An infinite mean and an infinite sd can cancel to NaN, which is reported as missing.
    return std::isnan(r) ? Missing() : r;
}

// ---------------------------------------------------------------------------------------
// Chi-square and gamma quantiles
// ---------------------------------------------------------------------------------------

double AkDistFun::idfchb(const double& p, const double& df, const double& start, int64_t& status) {
    // Bisects between start / 2 and 2 * start, widening the upper end once to 4 * start. A
    // quantile outside that range is not searched for: it gives status 2, so the start must
    // already be of the right size.
    status = 0;
    if (std::isnan(p) || std::isnan(df) || std::isnan(start) || !(start > 0.0)) {
        status = 1;
        return Missing();
    }
    const double a = df / 2.0;
    int64_t st = 0;
    // Lower chi-square probability at v; false when the incomplete gamma fails.
    auto prob = [&](double v, double& out) {
        out = gammad(v / 2.0, a, true, st);
        return st == 0;
    };
    double lo = start / 2.0;
    double hi = 2.0 * start;
    double pv = 0.0;
    if (!prob(lo, pv) || pv > p) {
        status = 2;
        return Missing();
    }
    if (!prob(hi, pv)) {
        status = 2;
        return Missing();
    }
    if (pv < p) {
        hi = 4.0 * start;
        if (!prob(hi, pv) || pv < p) {
            status = 2;
            return Missing();
        }
    }
    double mid = (lo + hi) / 2.0;
    for (int i = 0; i < 40; ++i) {
        mid = (lo + hi) / 2.0;
        // Relative tolerance. Even the widest bracket, 3.5 times start, meets it within 30
        // halvings, so the cap of 40 passes does not decide the result.
        if (hi - lo <= 1e-8 * mid)
            break;
        if (!prob(mid, pv)) {
            status = 2;
            return Missing();
        }
        if (pv <= p)
            lo = mid;
        else
            hi = mid;
    }
    return mid;
}

double AkDistFun::vornidfchi(const double& p, const double& df, int64_t& status) {
    status = 0;
    if (std::isnan(p) || std::isnan(df) || p < 0.0 || p >= 1.0 || !(df > 0.0)) {
        status = 1;
        return Missing();
    }
    if (p == 0.0)
        return 0.0;

    const double xx = df / 2.0;
    const double g = dnlgam(xx);
    if (AkMV::IsMissing(g)) {
        status = 2;
        return Missing();
    }
    const double c = xx - 1.0;
    double ch;

    // Starting value.
    if (df < -kC124 * std::log(p)) {
        const double e = (std::log(p * xx) + g + xx * kLn2) / xx;
        if (e < kMinExp)
            return 0.0;
        if (e > kChiMaxExp) {
            status = 2;
            return Missing();
        }
        ch = std::exp(e);
        // A value this small is returned without refinement.
        if (ch < 5e-7)
            return ch;
    } else if (df <= kC032) {
        // Very small df: iterates from 0.4 until two successive values agree within about one
        // percent. Running out of passes, an oversized exponent or a NaN ends with status 2.
        ch = kC04;
        const double a = std::log(1.0 - p);
        double q;
        int it = 0;
        do {
            if (++it > kChiStartCap) {
                status = 2;
                return Missing();
            }
            q = ch;
            const double p1 = 1.0 + ch * (kC467 + ch);
            const double p2 = ch * (kC673 + ch * (kC666 + ch));
            const double t = -0.5 + (kC467 + 2.0 * ch) / p1 - (kC673 + ch * (kC1332 + 3.0 * ch)) / p2;
            const double e = a + g + 0.5 * ch + c * kLn2 + std::log(p2) - std::log(p1);
            if (e < kMinExp) {
                ch -= 1.0 / t;
            } else if (e > kChiMaxExp) {
                status = 2;
                return Missing();
            } else {
                ch -= (1.0 - std::exp(e)) / t;
            }
            if (std::isnan(ch)) {
                status = 2;
                return Missing();
            }
        } while (std::fabs(q / ch - 1.0) > kC001);
    } else {
        const double x = probit(p);
        if (AkMV::IsMissing(x)) {
            status = 2;
            return Missing();
        }
        // Wilson-Hilferty cube, built through logs so that its size can be checked before exp; the
        // sign of base is put back separately. For df = 10 and p = 0.95, base is 1.223 and ch
        // about 18.29, against an exact 18.31.
        const double p1 = kC0222222 / df;
        const double base = x * std::sqrt(p1) + 1.0 - p1;
        ch = 0.0;
        if (base != 0.0) {
            const double e = std::log(df) + 3.0 * std::log(std::fabs(base));
            if (e > kChiMaxExp) {
                status = 2;
                return Missing();
            }
            if (e >= kMinExp)
                ch = base < 0.0 ? -std::exp(e) : std::exp(e);
        }
        // Far in the upper tail the cube is replaced by a form based on log(1 - p); for df = 10
        // this starts above 28.
        if (ch > kC22 * df + 6.0)
            ch = -2.0 * (std::log(1.0 - p) - c * std::log(ch / 2.0) + g);
    }

    // Seven-term Taylor series refinement; any trouble hands over to bisection.
    for (int it = 0; it < 20; ++it) {
        // Also true for NaN. idfchb rejects a start that is not positive with status 1, so this
        // exit yields the missing value.
        if (!(ch > 0.0))
            return idfchb(p, df, ch, status);
        const double q = ch;
        const double p1 = ch / 2.0;
        int64_t st = 0;
        const double pg = gammad(p1, xx, true, st);
        if (st != 0)
            return idfchb(p, df, ch, status);
        const double p2 = p - pg;
        // Log of the reciprocal chi-square density at ch. Multiplying the probability error p2 by
        // its exponential gives the plain Newton step t, which the series below corrects for
        // curvature.
        const double e = xx * kLn2 + g + p1 - c * std::log(ch);
        if (e > kChiMaxExp)
            return idfchb(p, df, ch, status);
        const double t = e < kMinExp ? 0.0 : p2 * std::exp(e);
        const double b = t / ch;
        const double a = 0.5 * t - b * c;
        const double s1 = (210.0 + a * (140.0 + a * (105.0 + a * (84.0 + a * (70.0 + 60.0 * a))))) / 420.0;
        const double s2 = (420.0 + a * (735.0 + a * (966.0 + a * (1141.0 + 1278.0 * a)))) / 2520.0;
        const double s3 = (210.0 + a * (462.0 + a * (707.0 + 932.0 * a))) / 2520.0;
        const double s4 = (252.0 + a * (672.0 + 1182.0 * a) + c * (294.0 + a * (889.0 + 1740.0 * a))) / 5040.0;
        const double s5 = (84.0 + 2264.0 * a + c * (1175.0 + 606.0 * a)) / 2520.0;
        const double s6 = (120.0 + c * (346.0 + 127.0 * c)) / 5040.0;
        ch += t * (1.0 + 0.5 * t * s1 - b * c * (s1 - b * (s2 - b * (s3 - b * (s4 - b * (s5 - b * s6))))));
        if (std::fabs(q - ch) <= 5e-7 * ch)
            return ch;
    }
    return idfchb(p, df, ch, status);
}

double AkDistFun::IdfChi(double p, double df) {
    int64_t status = 0;
    const double r = vornidfchi(p, df, status);
    return status == 0 ? r : Missing();
}

double AkDistFun::IdfGam(const double& p, const double& shape, const double& rate) {
    if (std::isnan(p) || std::isnan(shape) || std::isnan(rate) || !(p >= 0.0 && p < 1.0) || !(shape >= 0.0) ||
        !(rate > 0.0))
        return Missing();
    if (p == 0.0)
        return 0.0;
    int64_t status = 0;
    // A gamma variable with this shape and rate is a chi-square with 2 * shape degrees of freedom
    // divided by 2 * rate. Shape 1, rate 2 and p = 0.5 give 1.386 / 2 / 2 = 0.347. A zero shape
    // passes the check above but is refused here, so it is missing for p > 0.
    const double r = vornidfchi(p, 2.0 * shape, status);
    if (status != 0)
        return Missing();
    return r / 2.0 / rate;
}

// ---------------------------------------------------------------------------------------
// Beta quantile
// ---------------------------------------------------------------------------------------

double AkDistFun::betinv(const double& p, const double& a, const double& b) {
    if (std::isnan(p) || std::isnan(a) || std::isnan(b))
        return -1.0;
    // The end points are answered before the parameters are checked, so p = 0 or 1 succeeds for
    // whatever a and b are, NaN excepted.
    if (p == 0.0)
        return 0.0;
    if (p == 1.0)
        return 1.0;
    if (a <= 0.0 || b <= 0.0 || p < 0.0 || p > 1.0 || std::isinf(a) || std::isinf(b))
        return -1.0;

    if (a != b) {
        if (a == 1.0) {
            // Closed form 1 - (1 - p)^(1/b): p = 0.75 with b = 2 gives 1 - sqrt(0.25) = 0.5.
            const double e = std::log(1.0 - p) / b;
            return e < kMinExp ? 1.0 : 1.0 - std::exp(e);
        }
        if (b == 1.0) {
            const double e = std::log(p) / a;
            return e < kMinExp ? 0.0 : std::exp(e);
        }
    } else {
        if (p == 0.5)
            return 0.5;
        if (a == 0.5) {
            // Arcsine distribution: p = 1/3 gives sin(30 degrees) squared, 0.25.
            const double s = std::sin(p * 3.141592653589793 / 2.0);
            return s * s;
        }
    }
    if (b <= a * 1e-20)
        return 1.0;

    // Work in the lower tail.
    const bool upper = p > 0.5;
    // For p > 0.5 the problem is mirrored: the tail becomes 1 - p, a and b swap, and each refined
    // result is returned as 1 - x. Thus w never exceeds 0.5 and y0 is never negative.
    const double w = upper ? 1.0 - p : p;
    const double P = upper ? b : a;
    const double Q = upper ? a : b;
    const double y0 = upper ? probit(p) : -probit(p);
    const double beta = dnlgam(P) + dnlgam(Q) - dnlgam(P + Q);
    // Mean of the distribution in the caller's a and b, so it is returned without mirroring when
    // an exponent would overflow.
    const double fallback = a / (a + b);

    // Starting value.
    double x;
    if (P > 1.0 && Q > 1.0) {
        const double r = (y0 * y0 - 3.0) / 6.0;
        const double s = 1.0 / (2.0 * P - 1.0);
        const double t = 1.0 / (2.0 * Q - 1.0);
        const double h = 2.0 / (s + t);
        const double wp = y0 * std::sqrt(h + r) / h - (t - s) * (r + 5.0 / 6.0 - 2.0 / (3.0 * h));
        x = P / (P + Q * std::exp(2.0 * wp));
    } else {
        // t approximates a chi-square quantile with 2Q degrees of freedom. If the ratio built on
        // it exceeds 1 it gives x directly; otherwise x would not be positive, and a one-term
        // power expansion near 0, or near 1 when t is not positive, is used.
        const double r = 1.0 / (9.0 * Q);
        const double base = y0 * std::sqrt(r) + 1.0 - r;
        const double t = 2.0 * Q * base * base * base;
        if (t > 0.0 && (2.0 * Q + 4.0 * P - 2.0) / t > 1.0) {
            const double T = (2.0 * Q + 4.0 * P - 2.0) / t;
            x = 1.0 - 2.0 / (T + 1.0);
        } else if (t > 0.0) {
            const double e = (std::log(w * P) + beta) / P;
            if (e > 709.0)
                return fallback;
            x = e < kMinExp ? 1e-8 : std::exp(e);
        } else {
            const double e = (std::log((1.0 - w) * Q) + beta) / Q;
            if (e > 709.0)
                return fallback;
            x = e < kMinExp ? 0.9999999 : 1.0 - std::exp(e);
        }
    }
    // Written as a negation so that a NaN start is also replaced. Both clamps keep the logs below
    // finite.
    if (!(x >= 1e-8))
        x = 1e-8;
    if (x > 0.9999999)
        x = 0.9999999;

    // Modified Newton-Raphson: a step is cut by thirds until it shrinks the squared step
    // below the last accepted one (after a sign change) and stays inside (0, 1).
    double prev = 1.0, sq = 1.0, yprev = 0.0, tx = x;
    for (int it = 0; it < 50; ++it) {
        int64_t st = 0;
        double y = cdfbet(x, P, Q, st);
        if (st != 0)
            return -1.0;
        // Log of the reciprocal beta density, which turns the probability error into a Newton
        // step.
        const double e = (1.0 - Q) * std::log(1.0 - x) + (1.0 - P) * std::log(x) + beta;
        if (e > 709.0)
            return fallback;
        y = (y - w) * (e < kMinExp ? 0.0 : std::exp(e));
        // The limit on the squared step is renewed only when the step changes sign or is zero. The
        // first pass always renews it, because yprev starts at 0.
        if (y * yprev <= 0.0)
            prev = sq;
        double g = 1.0;
        bool found = false;
        for (int cut = 0; cut < kBetaStepCap; ++cut) {
            const double adj = g * y;
            sq = adj * adj;
            if (sq < prev) {
                tx = x - adj;
                if (std::fabs(tx) < 1e-12)
                    tx = 1e-12;
                if (std::fabs(tx - 1.0) < 1e-12)
                    tx = 0.999999999999;
                if (tx > 0.0 && tx < 1.0) {
                    found = true;
                    break;
                }
            }
            g /= 3.0;
        }
        if (!found)
            return -1.0;
        // Returns the point just evaluated, not tx. After 50 passes without convergence the last
        // accepted tx is returned instead.
        if (prev <= 1e-20 || y * y <= 1e-20 || std::fabs(tx - x) < 1e-12)
            return upper ? 1.0 - x : x;
        yprev = y;
        x = tx;
    }
    return upper ? 1.0 - tx : tx;
}

double AkDistFun::IdfBeta(const double& p, const double& a, const double& b) {
    return betinv(p, a, b);
}

// ---------------------------------------------------------------------------------------
// F and t quantiles
// ---------------------------------------------------------------------------------------

double AkDistFun::vornidft(const double& p, const double& df, int64_t& status) {
    status = 0;
    if (std::isnan(p) || std::isnan(df) || !(p > 0.0 && p < 1.0) || !(df > 0.0)) {
        status = 1;
        return Missing();
    }
    if (p == 0.5)
        return 0.0;
    if (df >= 1e8)
        return IdfStdNorm(p);
    const double v = p < 0.5 ? 2.0 * p : 2.0 - 2.0 * p;
    // With v the two-sided tail probability, the beta quantile equals df / (df + t * t), which is
    // solved for t. For p = 0.75 and df = 1, v is 0.5, g is 0.5 and t is 1.
    const double g = betinv(v, df / 2.0, 0.5);
    if (g == -1.0 || (1.0 / g - 1.0) * df < 0.0) {
        status = 2;
        return Missing();
    }
    const double t = std::sqrt((1.0 / g - 1.0) * df);
    return p < 0.5 ? -t : t;
}

double AkDistFun::IdfT(double p, double df) {
    int64_t status = 0;
    const double r = vornidft(p, df, status);
    return status == 0 ? r : Missing();
}

double AkDistFun::vornidff(const double& p, const double& df1, const double& df2, int64_t& status) {
    status = 0;
    if (std::isnan(p) || std::isnan(df1) || std::isnan(df2) || p < 0.0 || p >= 1.0 || !(df1 > 0.0) ||
        !(df2 > 0.0)) {
        status = 1;
        return Missing();
    }
    if (p == 0.0)
        return 0.0;
    if (df1 == 1.0) {
        int64_t st = 0;
        // F with one numerator degree of freedom is the square of t, so p in F corresponds to (1 +
        // p) / 2 in t: p = 0.5 asks for t at 0.75.
        const double t = vornidft(p / 2.0 + 0.5, df2, st);
        if (st != 0) {
            status = 2;
            return Missing();
        }
        return t * t;
    }
    const double x = betinv(p, df1 / 2.0, df2 / 2.0);
    // Catches the -1.0 failure value as well as x = 1, which would divide by zero below. With p =
    // 0.75, df1 = 2 and df2 = 4, x is 0.5 and the result is 2.
    if (!(x >= 0.0 && x < 1.0)) {
        status = 2;
        return Missing();
    }
    return (df2 / df1) * x / (1.0 - x);
}

double AkDistFun::IdfF(double p, double df1, double df2) {
    int64_t status = 0;
    const double r = vornidff(p, df1, df2, status);
    return status == 0 ? r : Missing();
}

} // namespace ReVero_820
