#include "statbase/dist/AkDistFun.h"

#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"

#include <cfloat>
#include <cmath>

// Quantile functions of AkDistFun: the normal quantile (AS 241, PPND16), the chi-square
// quantile (AS 91 with a bisection fallback), the beta quantile (a modified Newton-Raphson in
// the manner of AS 109, followed by a safeguarded Newton refinement on the log scale) and the
// gamma, F and t quantiles built on them.

namespace ReVero_820 {

using AkCommon_820::AkMV;
namespace AkStatusCodes = AkCommon_820::AkStatusCodes;

namespace {

constexpr double kMinExp = -708.0;
constexpr double kLn2 = 0.6931471805599453;
constexpr double kPi = 3.141592653589793;

double Missing() { return AkMV::Missing(); }

// AS 91 keeps its constants in single precision; these are the nearest floats, widened.
constexpr double kC124 = static_cast<double>(1.24f);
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
    if (std::fabs(q) <= 0.425) {
        const double r = 0.180625 - q * q;
        return q * Horner(kA, r) / Horner(kB, r);
    }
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
    return std::isnan(r) ? Missing() : r;
}

namespace {

// Safeguarded solution of G(z) = 0 for a quantile z > 0, where G is increasing in z: Newton
// steps on zeta = ln z, which measure progress relative to the quantile whatever its size, with
// dG the derivative of G with respect to ln z. A bracket [lo, hi] on ln z, from the signs of G,
// takes a bisection step whenever a Newton step would leave it or fails to halve, so the
// iteration cannot diverge. It stops when a step changes z by less than kRefineTol relatively
// (or the bracket is that narrow) and reports failure after kRefineCap steps. A start inside
// [zMin, zMax] is kept when the first Newton step would change it by less than kRefineKeep
// relatively. When G(zMin) >= 0 the quantile lies below zMin and z is 0.
// eval(z, G, dG) answers false when the distribution function fails.
constexpr int kRefineCap = 100;
constexpr double kRefineTol = 1e-14;
constexpr double kRefineKeep = 4.0 * DBL_EPSILON;

enum class Refinement { kKept, kRefined, kFailed };

template <class Eval>
Refinement SolveOnLogScale(const Eval& eval, double zMin, double zMax, double z0, double& z) {
    double lo = std::log(zMin);
    double hi = std::log(zMax);
    bool loChecked = false;
    const bool startInside = z0 >= zMin && z0 <= zMax;
    z = z0;
    if (!(z <= zMax))
        z = zMax;
    if (!(z >= zMin))
        z = zMin;
    double zeta = std::log(z);
    double G = 0.0, dG = 0.0;
    if (!eval(z, G, dG))
        return Refinement::kFailed;
    double step = hi - lo;
    bool converged = false;
    for (int it = 0; it < kRefineCap && !converged; ++it) {
        if (G == 0.0) {
            if (it == 0 && startInside)
                return Refinement::kKept;
            break;
        }
        if (G < 0.0) {
            lo = zeta;
            loChecked = true;
        } else {
            hi = zeta;
        }
        const double newton = -G / dG;
        const double prevStep = step;
        double next;
        bool isNewton = false;
        if (dG > 0.0 && std::isfinite(dG) && std::isfinite(newton) && zeta + newton > lo && zeta + newton < hi &&
            std::fabs(newton) <= 0.5 * std::fabs(prevStep)) {
            next = zeta + newton;
            isNewton = true;
        } else {
            if (!loChecked) {
                // The bracket's lower end has not been evaluated: the quantile may lie below
                // zMin, and then it is 0 to working precision.
                double Gm = 0.0, dGm = 0.0;
                if (!eval(zMin, Gm, dGm))
                    return Refinement::kFailed;
                if (Gm >= 0.0) {
                    z = 0.0;
                    return Refinement::kRefined;
                }
                loChecked = true;
            }
            next = 0.5 * (lo + hi);
        }
        step = next - zeta;
        if (it == 0 && startInside && isNewton && std::fabs(step) <= kRefineKeep)
            return Refinement::kKept;
        zeta = next;
        if (std::fabs(step) <= kRefineTol || hi - lo <= kRefineTol) {
            converged = true;
            break;
        }
        if (!eval(std::exp(zeta), G, dG))
            return Refinement::kFailed;
    }
    if (!converged && G != 0.0)
        return Refinement::kFailed;
    z = std::exp(zeta);
    return Refinement::kRefined;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Chi-square and gamma quantiles
// ---------------------------------------------------------------------------------------

double AkDistFun::idfchb(const double& p, const double& df, const double& start, int64_t& status) {
    status = 0;
    if (std::isnan(p) || std::isnan(df) || std::isnan(start) || !(start > 0.0)) {
        status = AkStatusCodes::kDistDomain;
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
        status = AkStatusCodes::kDistNoResult;
        return Missing();
    }
    if (!prob(hi, pv)) {
        status = AkStatusCodes::kDistNoResult;
        return Missing();
    }
    if (pv < p) {
        hi = 4.0 * start;
        if (!prob(hi, pv) || pv < p) {
            status = AkStatusCodes::kDistNoResult;
            return Missing();
        }
    }
    double mid = (lo + hi) / 2.0;
    for (int i = 0; i < 40; ++i) {
        mid = (lo + hi) / 2.0;
        if (hi - lo <= 1e-8 * mid)
            break;
        if (!prob(mid, pv)) {
            status = AkStatusCodes::kDistNoResult;
            return Missing();
        }
        if (pv <= p)
            lo = mid;
        else
            hi = mid;
    }
    return mid;
}

double AkDistFun::ChiSquareAS91(const double& p, const double& df, int64_t& status) {
    status = 0;
    if (std::isnan(p) || std::isnan(df) || p < 0.0 || p >= 1.0 || !(df > 0.0)) {
        status = AkStatusCodes::kDistDomain;
        return Missing();
    }
    if (p == 0.0)
        return 0.0;

    const double xx = df / 2.0;
    const double g = dnlgam(xx);
    if (AkMV::IsMissing(g)) {
        status = AkStatusCodes::kDistNoResult;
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
            status = AkStatusCodes::kDistNoResult;
            return Missing();
        }
        ch = std::exp(e);
        if (ch < 5e-7)
            return ch;
    } else if (df <= kC032) {
        ch = kC04;
        const double a = std::log(1.0 - p);
        double q;
        int it = 0;
        do {
            if (++it > kChiStartCap) {
                status = AkStatusCodes::kDistNoResult;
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
                status = AkStatusCodes::kDistNoResult;
                return Missing();
            } else {
                ch -= (1.0 - std::exp(e)) / t;
            }
            if (std::isnan(ch)) {
                status = AkStatusCodes::kDistNoResult;
                return Missing();
            }
        } while (std::fabs(q / ch - 1.0) > kC001);
    } else {
        const double x = probit(p);
        if (AkMV::IsMissing(x)) {
            status = AkStatusCodes::kDistNoResult;
            return Missing();
        }
        const double p1 = kC0222222 / df;
        const double base = x * std::sqrt(p1) + 1.0 - p1;
        ch = 0.0;
        if (base != 0.0) {
            const double e = std::log(df) + 3.0 * std::log(std::fabs(base));
            if (e > kChiMaxExp) {
                status = AkStatusCodes::kDistNoResult;
                return Missing();
            }
            if (e >= kMinExp)
                ch = base < 0.0 ? -std::exp(e) : std::exp(e);
        }
        if (ch > kC22 * df + 6.0)
            ch = -2.0 * (std::log(1.0 - p) - c * std::log(ch / 2.0) + g);
    }

    // Seven-term Taylor series refinement; any trouble hands over to bisection.
    for (int it = 0; it < 20; ++it) {
        if (!(ch > 0.0))
            return idfchb(p, df, ch, status);
        const double q = ch;
        const double p1 = ch / 2.0;
        int64_t st = 0;
        const double pg = gammad(p1, xx, true, st);
        if (st != 0)
            return idfchb(p, df, ch, status);
        const double p2 = p - pg;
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

namespace {

// Refines a chi-square quantile to full double precision. AS 91 stops once a step is within
// 5e-7 relative and its bisection fallback at a relative width of 1e-8, and it inverts the
// lower tail, which keeps no digits of 1 - p when p is close to 1. The refinement solves
// T(x) = t on whichever tail is smaller (t = p at or below 1/2, t = 1 - p above, which is exact),
// on the logarithms of both T and x. False, leaving x as it is, when the refinement fails.
bool RefineChiSquareQuantile(double p, double df, double& x) {
    const bool lower = p <= 0.5;
    const double a = df / 2.0;
    const double lnTarget = std::log(lower ? p : 1.0 - p);
    const double lnGammaA = AkDistFun::dnlgam(a);
    // G = ln T(x) - ln t (negated on the upper tail, so that G increases with x) and its
    // derivative with respect to ln x, x f(x)/T(x), where x f(x) = (x/2)^a e^(-x/2) / Gamma(a).
    auto eval = [&](double x, double& G, double& dG) {
        int64_t s = 0;
        const double T = AkDistFun::gammad(x / 2.0, a, lower, s);
        if (s != 0 || std::isnan(T))
            return false;
        if (T <= 0.0) {
            G = lower ? -HUGE_VAL : HUGE_VAL;
            dG = 0.0;
            return true;
        }
        const double lnT = std::log(T);
        G = lower ? lnT - lnTarget : lnTarget - lnT;
        dG = std::exp(a * std::log(x / 2.0) - x / 2.0 - lnGammaA - lnT);
        return true;
    };
    double refined = x;
    const Refinement r = SolveOnLogScale(eval, DBL_MIN, DBL_MAX, x, refined);
    if (r == Refinement::kFailed)
        return false;
    if (r == Refinement::kRefined)
        x = refined;
    return true;
}

} // namespace

double AkDistFun::vornidfchi(const double& p, const double& df, int64_t& status) {
    double x = ChiSquareAS91(p, df, status);
    if (status == AkStatusCodes::kDistDomain || (status == 0 && !(x > 0.0)))
        return x;  // outside the domain, p = 0, or a quantile below the smallest double
    // AS 91 is made for probabilities between about 2e-6 and 1 - 2e-6; where it gives up, the
    // refinement brackets the quantile itself, starting from the mean.
    if (status != 0)
        x = df;
    if (!RefineChiSquareQuantile(p, df, x)) {
        if (status == 0)
            return x;  // AS 91's own value stands
        return Missing();
    }
    status = 0;
    return x;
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
    const double r = vornidfchi(p, 2.0 * shape, status);
    if (status != 0)
        return Missing();
    return r / 2.0 / rate;
}

// ---------------------------------------------------------------------------------------
// Beta quantile
// ---------------------------------------------------------------------------------------

namespace {

// Refinement of a beta quantile. The modified Newton-Raphson before it measures its steps in
// absolute terms (a step below 1e-12 ends it, iterates are kept at or above 1e-12 and start at
// or above 1e-8), so a quantile far below 1e-8, or one near 1 whose distance from 1 is the
// answer that matters, comes out with few or no correct digits. The refinement solves
// I_x(P, Q) = w on the logarithm of z = min(x, 1 - x):
//   - the side of 1/2 is fixed first from I_{1/2}(P, Q), so that z and 1 - z both keep their
//     digits and the incomplete beta gets both (no 1 - x is ever formed from a rounded x);
//   - G(z) = ln I_x - ln w (or its negative on the upper side) is increasing in z, and Newton
//     steps on ln z for G solve a power-law tail I ~ C x^P in one step.
Refinement RefineBetaQuantile(double w, double P, double Q, double x0, double& x, double& xc) {
    int64_t st = 0;
    const double atHalf = AkDistFun::IncBeta(0.5, 0.5, P, Q, st);
    if (st != 0)
        return Refinement::kFailed;
    // Lower side: the quantile is at or below 1/2 and z = x; upper side: z = 1 - x.
    const bool lowerSide = atHalf >= w;
    const double lnW = std::log(w);
    const double lnB = AkDistFun::lnbeta(P, Q);

    // G and its derivative with respect to ln z, z f(x)/I_x with f the beta density.
    auto eval = [&](double z, double& G, double& dG) {
        const double xv = lowerSide ? z : 1.0 - z;
        const double xcv = lowerSide ? 1.0 - z : z;
        int64_t s = 0;
        const double I = AkDistFun::IncBeta(xv, xcv, P, Q, s);
        if (s != 0 || std::isnan(I))
            return false;
        if (I <= 0.0) {
            // Underflow: far into the lower tail of x.
            G = lowerSide ? -HUGE_VAL : HUGE_VAL;
            dG = 0.0;
            return true;
        }
        const double lnZ = std::log(z);
        const double lnZc = std::log1p(-z);
        const double lnI = std::log(I);
        const double lnF = (P - 1.0) * (lowerSide ? lnZ : lnZc) + (Q - 1.0) * (lowerSide ? lnZc : lnZ) - lnB;
        G = lowerSide ? lnI - lnW : lnW - lnI;
        dG = std::exp(lnZ + lnF - lnI);
        return true;
    };

    double z = 0.0;
    const Refinement r = SolveOnLogScale(eval, DBL_MIN, 0.5, lowerSide ? x0 : 1.0 - x0, z);
    if (r == Refinement::kRefined) {
        x = lowerSide ? z : 1.0 - z;
        xc = lowerSide ? 1.0 - z : z;
    }
    return r;
}

} // namespace

bool AkDistFun::BetaQuantile(const double& p, const double& pc, const double& a, const double& b, double& x,
                             double& xc) {
    x = -1.0;
    xc = 2.0;
    if (std::isnan(p) || std::isnan(a) || std::isnan(b))
        return false;
    if (p == 0.0) {
        x = 0.0;
        xc = 1.0;
        return true;
    }
    // p rounds to 1 while its supplied complement is still positive when p is within 1e-16 of 1.
    if (p == 1.0 && !(pc > 0.0)) {
        x = 1.0;
        xc = 0.0;
        return true;
    }
    if (a <= 0.0 || b <= 0.0 || p < 0.0 || p > 1.0 || std::isinf(a) || std::isinf(b))
        return false;

    // Closed forms. ln p and ln(1 - p) are each taken from the smaller of p and 1 - p, and the
    // quantile's complement is formed alongside it rather than as 1 minus it.
    if (a != b) {
        if (a == 1.0) {
            const double e = (p <= 0.5 ? std::log1p(-p) : std::log(pc)) / b;
            x = e < kMinExp ? 1.0 : -std::expm1(e);
            xc = e < kMinExp ? 0.0 : std::exp(e);
            return true;
        }
        if (b == 1.0) {
            const double e = (p <= 0.5 ? std::log(p) : std::log1p(-pc)) / a;
            x = e < kMinExp ? 0.0 : std::exp(e);
            xc = e < kMinExp ? 1.0 : -std::expm1(e);
            return true;
        }
    } else {
        if (p == 0.5) {
            x = 0.5;
            xc = 0.5;
            return true;
        }
        if (a == 0.5) {
            const double s = std::sin(p * kPi / 2.0);
            x = s * s;
            // cos^2(p pi/2) = sin^2((1 - p) pi/2).
            const double c = p <= 0.5 ? std::cos(p * kPi / 2.0) : std::sin(pc * kPi / 2.0);
            xc = c * c;
            return true;
        }
    }
    if (b <= a * 1e-20) {
        x = 1.0;
        xc = 0.0;
        return true;
    }

    // Work in the lower tail.
    const bool upper = p > 0.5;
    const double w = upper ? pc : p;
    const double P = upper ? b : a;
    const double Q = upper ? a : b;
    // probit(p) = -probit(1 - p): the deviate is taken from the smaller tail w.
    const double y0 = -probit(w);
    const double beta = dnlgam(P) + dnlgam(Q) - dnlgam(P + Q);

    // Modified Newton-Raphson (AS 109). Its result x0, in the (P, Q) orientation, is the
    // starting value of the refinement; where the method gives up with the mean a/(a + b), the
    // refinement starts from the mean.
    double x0 = P / (P + Q);
    bool started = true;

    // Starting value.
    double xs;
    if (P > 1.0 && Q > 1.0) {
        const double r = (y0 * y0 - 3.0) / 6.0;
        const double s = 1.0 / (2.0 * P - 1.0);
        const double t = 1.0 / (2.0 * Q - 1.0);
        const double h = 2.0 / (s + t);
        const double wp = y0 * std::sqrt(h + r) / h - (t - s) * (r + 5.0 / 6.0 - 2.0 / (3.0 * h));
        xs = P / (P + Q * std::exp(2.0 * wp));
    } else {
        const double r = 1.0 / (9.0 * Q);
        const double base = y0 * std::sqrt(r) + 1.0 - r;
        const double t = 2.0 * Q * base * base * base;
        if (t > 0.0 && (2.0 * Q + 4.0 * P - 2.0) / t > 1.0) {
            const double T = (2.0 * Q + 4.0 * P - 2.0) / t;
            xs = 1.0 - 2.0 / (T + 1.0);
        } else if (t > 0.0) {
            const double e = (std::log(w * P) + beta) / P;
            if (e > 709.0)
                started = false;
            xs = e < kMinExp ? 1e-8 : std::exp(e);
        } else {
            const double e = (std::log((1.0 - w) * Q) + beta) / Q;
            if (e > 709.0)
                started = false;
            xs = e < kMinExp ? 0.9999999 : 1.0 - std::exp(e);
        }
    }

    if (started) {
        double xi = xs;
        if (!(xi >= 1e-8))
            xi = 1e-8;
        if (xi > 0.9999999)
            xi = 0.9999999;

        // A step is cut by thirds until it shrinks the squared step below the last accepted one
        // (after a sign change) and stays inside (0, 1).
        double prev = 1.0, sq = 1.0, yprev = 0.0, tx = xi;
        x0 = -1.0;
        for (int it = 0; it < 50 && x0 < 0.0; ++it) {
            int64_t st = 0;
            double y = cdfbet(xi, P, Q, st);
            if (st != 0)
                return false;
            const double e = (1.0 - Q) * std::log(1.0 - xi) + (1.0 - P) * std::log(xi) + beta;
            if (e > 709.0) {
                x0 = P / (P + Q);
                break;
            }
            y = (y - w) * (e < kMinExp ? 0.0 : std::exp(e));
            if (y * yprev <= 0.0)
                prev = sq;
            double g = 1.0;
            bool found = false;
            for (int cut = 0; cut < kBetaStepCap; ++cut) {
                const double adj = g * y;
                sq = adj * adj;
                if (sq < prev) {
                    tx = xi - adj;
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
            if (!found || prev <= 1e-20 || y * y <= 1e-20 || std::fabs(tx - xi) < 1e-12) {
                x0 = xi;
                break;
            }
            yprev = y;
            xi = tx;
        }
        if (x0 < 0.0)
            x0 = tx;
    }

    double xr = 0.0, xrc = 0.0;
    switch (RefineBetaQuantile(w, P, Q, x0, xr, xrc)) {
    case Refinement::kFailed:
        return false;
    case Refinement::kKept:
        xr = x0;
        xrc = 1.0 - x0;
        break;
    case Refinement::kRefined:
        break;
    }
    x = upper ? xrc : xr;
    xc = upper ? xr : xrc;
    return true;
}

double AkDistFun::betinv(const double& p, const double& a, const double& b) {
    double x = 0.0, xc = 0.0;
    return BetaQuantile(p, 1.0 - p, a, b, x, xc) ? x : -1.0;
}

double AkDistFun::IdfBeta(const double& p, const double& a, const double& b) {
    return betinv(p, a, b);
}

// ---------------------------------------------------------------------------------------
// F and t quantiles
// ---------------------------------------------------------------------------------------

namespace {

// |t| with P(|T| > |t|) = v for Student t with df degrees of freedom, from the beta quantile
// g of Beta(df/2, 1/2) at v: t^2 = (1/g - 1) df = (1 - g)/g df. vc = 1 - v exactly; with it
// and the quantile's own complement 1 - g, a t near 0 (v near 1, g near 1) keeps its digits.
double TwoSidedT(double v, double vc, double df, int64_t& status) {
    double g = 0.0, gc = 0.0;
    if (!AkDistFun::BetaQuantile(v, vc, df / 2.0, 0.5, g, gc) || g < 0.0 || gc / g * df < 0.0) {
        status = AkStatusCodes::kDistNoResult;
        return Missing();
    }
    if (g < DBL_MIN && v <= 0.5) {
        // g is below the smallest normal number (0 or subnormal) while t itself may still be
        // finite (t ~ sqrt(df) g^(-1/2)). There I_g(P, 1/2) = g^P/(P B(P, 1/2)) to working
        // precision (the next term is of relative order g), so ln g comes from v directly.
        const double P = df / 2.0;
        const double lnG = (std::log(v) + std::log(P) + AkDistFun::lnbeta(P, 0.5)) / P;
        return std::sqrt(df) * std::exp(-0.5 * lnG);
    }
    return std::sqrt(gc / g * df);
}

} // namespace

double AkDistFun::vornidft(const double& p, const double& df, int64_t& status) {
    status = 0;
    if (std::isnan(p) || std::isnan(df) || !(p > 0.0 && p < 1.0) || !(df > 0.0)) {
        status = AkStatusCodes::kDistDomain;
        return Missing();
    }
    if (p == 0.5)
        return 0.0;
    if (df >= 1e8)
        return IdfStdNorm(p);
    // Two-sided tail v = 2 min(p, 1 - p) and 1 - v = |2p - 1|, both exact in binary.
    const double v = p < 0.5 ? 2.0 * p : 2.0 - 2.0 * p;
    const double vc = p < 0.5 ? 1.0 - 2.0 * p : 2.0 * p - 1.0;
    const double t = TwoSidedT(v, vc, df, status);
    if (status != 0)
        return Missing();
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
        status = AkStatusCodes::kDistDomain;
        return Missing();
    }
    if (p == 0.0)
        return 0.0;
    if (df1 == 1.0) {
        // The square of the t quantile at (p + 1)/2, whose two-sided tail is 1 - p. Below 1e8
        // degrees of freedom it is taken from 1 - p and p directly: forming (p + 1)/2 would round
        // away the low digits of a small p.
        int64_t st = 0;
        const double t = df2 >= 1e8 ? vornidft(p / 2.0 + 0.5, df2, st) : TwoSidedT(1.0 - p, p, df2, st);
        if (st != 0) {
            status = AkStatusCodes::kDistNoResult;
            return Missing();
        }
        return t * t;
    }
    double x = 0.0, xc = 0.0;
    if (!BetaQuantile(p, 1.0 - p, df1 / 2.0, df2 / 2.0, x, xc) || !(x >= 0.0 && xc > 0.0)) {
        status = AkStatusCodes::kDistNoResult;
        return Missing();
    }
    // x/(1 - x) with the quantile's own complement.
    return (df2 / df1) * x / xc;
}

double AkDistFun::IdfF(double p, double df1, double df2) {
    int64_t status = 0;
    const double r = vornidff(p, df1, df2, status);
    return status == 0 ? r : Missing();
}

} // namespace ReVero_820
