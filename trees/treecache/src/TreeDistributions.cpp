/*
 * Computes tail probabilities and quantiles of the normal, beta, F and t distributions. The F and
 * t probabilities are rewritten as an incomplete beta integral and go through cdfbet, while idft
 * goes through betinv, which inverts cdfbet by Newton steps. Bad parameters give the system
 * missing value, with a nonzero fault where there is such an argument; betinv instead returns -1,
 * which its callers must test for. The functions keep no state between calls.
 */
#include "treecache/TreeDistributions.h"

#include <cmath>
#include <utility>

#include "statbase/dist/AkDistFun.h"
#include "treecache/ChiSquareTable.h"
#include "treecommon/SystemMissing.h"

using ReVero_820::AkDistFun;

namespace statcom_800 {

namespace {

constexpr double kMinExponent = -1021.0;
constexpr double kMaxExponent = 1024.0;
constexpr double kPi = 3.141592653589793;
// The series and the continued fraction of the incomplete beta give up after this many steps.
constexpr int kBetaStepCap = 10000;
constexpr double kBetaTolerance = 1e-15;
constexpr int kBetinvIterations = 50;

double Missing() { return systemMissingValue(); }

// Meant for parameters, which must be finite. Arguments such as x, f and t are tested for NaN
// alone, so an infinite f still gives a probability of 0 or 1.
bool Invalid(double v) { return std::isnan(v) || std::isinf(v); }

// exp(e), 0 below the underflow guard.
double GuardedExp(double e) { return e < kMinExponent ? 0.0 : std::exp(e); }

// The continued fraction 1/(1 + d1/(1 + d2/(1 + ...))) of I_y(p, q) (Abramowitz and Stegun
// 26.5.8) by the forward recurrences, renormalised by the last denominator after each step.
// False when it has not converged after kBetaStepCap steps.
bool BetaFraction(double y, double p, double q, double& h) {
    double aPrev = 1.0, a = 0.0;  // A_{-1}, A_0
    double bPrev = 0.0, b = 1.0;  // B_{-1}, B_0
    // The first partial numerator is 1.
    double aNext = a + aPrev, bNext = b + bPrev;
    aPrev = a;
    bPrev = b;
    a = aNext;
    b = bNext;
    double previous = a / b;
    // Odd and even steps have different numerators. Step 1 has m = 0 and d = -(p + q)y/(p + 1);
    // step 2 has m = 1 and d = (q - 1)y/((p + 1)(p + 2)).
    for (int k = 1; k <= kBetaStepCap; ++k) {
        double d;
        if (k % 2 == 1) {
            const double m = (k - 1) / 2;
            d = -(p + m) * (p + q + m) * y / ((p + 2.0 * m) * (p + 2.0 * m + 1.0));
        } else {
            const double m = k / 2;
            d = m * (q - m) * y / ((p + 2.0 * m - 1.0) * (p + 2.0 * m));
        }
        aNext = a + d * aPrev;
        bNext = b + d * bPrev;
        aPrev = a;
        bPrev = b;
        a = aNext;
        b = bNext;
        // Dividing all four terms by b leaves the quotient unchanged and keeps them from growing
        // out of range. A zero b gives no quotient to compare, so the recurrence just moves on.
        if (b != 0.0) {
            aPrev /= b;
            bPrev /= b;
            a /= b;
            b = 1.0;
            if (std::fabs(a - previous) < kBetaTolerance) {
                h = a;
                return true;
            }
            previous = a;
        }
    }
    return false;
}

} // namespace

double probit(const double& p) { return AkDistFun::probit(p); }

double dlgama(const double& x) {
    // This is ln(pi)/2, the log gamma of one half, which the t distribution needs through its
    // parameter 0.5.
    if (x == 0.5) return 0.5723649429247001;
    return AkDistFun::dnlgam(x);
}

double prbnrm(const double& z) { return ChiSquareTable::prbnrm(z); }

double derfc(const double& x) { return ChiSquareTable::derfc(x); }

// One-sided normal tail beyond |z|, the same for both signs: z = 0 gives 0.5 and z = 1.96 about
// 0.025.
double dsignr(const double& z) {
    static const double kSqrt2 = 1.4142135623730951;
    if (std::isnan(z)) return Missing();
    return 0.5 * derfc(std::fabs(z) / kSqrt2);
}

double cbtaux(const double& t) { return AkDistFun::cbtaux(t); }

double cdfbet(const double& x, const double& a, const double& b, long& fault) {
    fault = 0;
    if (std::isnan(x) || Invalid(a) || Invalid(b) || a <= 0.0 || b <= 0.0) {
        fault = 1;
        return Missing();
    }
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    // With a = 1 the integral is 1 - (1 - x)^b, so x = 0.5 and b = 2 give 0.75. With b = 1 it is
    // x^a.
    if (a == 1.0) {
        if (b == 1.0) return x;
        const double e = b * std::log(1.0 - x);
        return e < kMinExponent ? 1.0 : 1.0 - std::exp(e);
    }
    if (b == 1.0) return GuardedExp(a * std::log(x));

    // The roles: I_x(a, b) directly, or 1 - I_{1-x}(b, a). yc = 1 - y is carried along, so that
    // swapping the roles twice gives x back unrounded.
    double y = x, yc = 1.0 - x, pp = a, qq = b;
    bool complement = false;
    if (a <= 1.0) {
        std::swap(y, yc);
        pp = b;
        qq = a;
        complement = true;
    }
    double h = 0.0;
    bool haveSum = false;
    if (!(a > 1.0 && b > 1.0)) {
        double term = 1.0, sum = 1.0;
        for (int n = 0; n <= kBetaStepCap; ++n) {
            // Each term is the previous one times a ratio, starting with (a + b)/(pp + 1) * y. If
            // the terms have not become tiny by the step cap, haveSum stays false and the
            // continued fraction takes over.
            term *= (n + a + b) / (pp + 1.0 + n) * y;
            sum += term;
            if (std::fabs(term) < kBetaTolerance) {
                haveSum = true;
                break;
            }
        }
        h = sum;
    }
    if (!haveSum) {
        // The fraction converges quickly below this bound, so a larger y is handled from the other
        // end. For a = 2, b = 3 the bound is 3/7, and y = 0.6 becomes 0.4 with pp = 3 and qq = 2.
        if (y >= (pp + 1.0) / (a + b + 2.0)) {
            std::swap(y, yc);
            std::swap(pp, qq);
            complement = !complement;
        }
        if (!BetaFraction(y, pp, qq, h)) {
            // Peizer-Pratt.
            const double n = a + b - 1.0;
            const double v = (cbtaux((qq - 0.5) / n) * yc + cbtaux((pp - 0.5) / n) * y + 1.0) /
                             ((n + 1.0 / 6.0) * y * yc);
            double z = 0.0;
            if (v > 0.0)
                z = ((y - pp / n) * n + (y + 1.0) / 3.0 + ((y / qq - yc / pp) + (y - 0.5) / (a + b)) / 50.0) *
                    std::sqrt(v);
            // The complement of a normal probability is the probability at -z, so the sign is
            // turned instead of subtracting from 1.
            return prbnrm(complement ? -z : z);
        }
    }
    double value = 0.0;
    // Series and fraction share the same leading factor. It is built from logarithms because the
    // gamma functions themselves would overflow for large parameters.
    if (h > 0.0) {
        const double e =
            dlgama(a + b) - dlgama(pp + 1.0) - dlgama(qq) + std::log(h) + qq * std::log(yc) + pp * std::log(y);
        value = GuardedExp(e);
    }
    return complement ? 1.0 - value : value;
}

// For f >= 1 the upper tail is computed and subtracted from 1. With f = 3, df1 = 2 and df2 = 4,
// ratio is 2, cdfbet(0.4, 2, 1) is 0.16 and the result 0.84.
double cdff(const double& f, const double& df1, const double& df2, long& fault) {
    fault = 0;
    if (std::isnan(f) || Invalid(df1) || Invalid(df2) || df1 <= 0.0 || df2 <= 0.0) {
        fault = 1;
        return Missing();
    }
    if (f <= 0.0) return 0.0;
    const double ratio = df2 / df1;
    double r;
    if (f >= 1.0)
        r = cdfbet(ratio / (f + ratio), df2 / 2.0, df1 / 2.0, fault);
    else
        r = cdfbet(f / (f + ratio), df1 / 2.0, df2 / 2.0, fault);
    if (fault != 0) return Missing();
    return f >= 1.0 ? 1.0 - r : r;
}

// Upper tail of F. For f >= 1 it is returned as computed, without a subtraction from 1 that would
// wipe out the digits of a very small probability.
double sigf(const double& f, const double& df1, const double& df2) {
    if (std::isnan(f) || Invalid(df1) || Invalid(df2) || df1 <= 0.0 || df2 <= 0.0) return Missing();
    if (f <= 0.0) return 1.0;
    const double ratio = df2 / df1;
    long fault = 0;
    double r;
    if (f >= 1.0)
        r = cdfbet(ratio / (f + ratio), df2 / 2.0, df1 / 2.0, fault);
    else
        r = cdfbet(f / (f + ratio), df1 / 2.0, df2 / 2.0, fault);
    if (fault != 0) return Missing();
    return f >= 1.0 ? r : 1.0 - r;
}

double dsigf(const double& f, const long& df1, const double& df2) {
    return sigf(f, static_cast<double>(df1), df2);
}

double dsigt(const double& t, const double& df) {
    if (std::isnan(t) || Invalid(df) || df <= 0.0) return Missing();
    if (t == 0.0) return 1.0;
    const double s = std::fabs(t);
    if (df == 1.0) {
        // 1 - (2/pi) atan(s), taken as (2/pi) atan(1/s) above 1 so that the small tail keeps its
        // digits.
        return s > 1.0 ? 2.0 * std::atan(1.0 / s) / kPi : 1.0 - 2.0 * std::atan(s) / kPi;
    }
    long fault = 0;
    double r;
    if (s > 1.0) {
        // Two-sided tail with x = df/(t^2 + df). Dividing through by s avoids squaring it, which
        // would overflow for a huge t. For t = 2 and df = 2, x is 1/3 and the result about 0.1835.
        r = cdfbet((df / s) / (s + df / s), df / 2.0, 0.5, fault);
        return fault != 0 ? Missing() : r;
    }
    r = cdfbet(s / (s + df / s), 0.5, df / 2.0, fault);
    return fault != 0 ? Missing() : 1.0 - r;
}

double idft(const double& p, const double& df, long& fault) {
    fault = 0;
    if (!(p > 0.0 && p < 1.0) || Invalid(df) || !(df > 0.0)) {
        fault = 1;
        return Missing();
    }
    if (p == 0.5) return 0.0;
    // The symmetric t turns p into a two-sided tail, and the sign is put back at the end. For p =
    // 0.975 and df = 2, a is 0.05, x is 0.0975 and t about 4.303.
    const double a = p < 0.5 ? 2.0 * p : 2.0 - 2.0 * p;
    const double x = betinv(a, df / 2.0, 0.5);
    if (x == -1.0) {
        fault = 2;
        return Missing();
    }
    const double r = (1.0 / x - 1.0) * df;
    if (r < 0.0) {
        fault = 2;
        return Missing();
    }
    const double t = std::sqrt(r);
    return p < 0.5 ? -t : t;
}

// Finds x with I_x(p, q) = a, or -1 on failure. The ends a = 0 and a = 1 are answered before p and
// q are checked.
double betinv(const double& a, const double& p, const double& q) {
    if (a == 0.0) return 0.0;
    if (a == 1.0) return 1.0;
    if (std::isnan(a) || Invalid(p) || Invalid(q) || p <= 0.0 || q <= 0.0 || a < 0.0 || a > 1.0) return -1.0;
    if (p != q) {
        if (p == 1.0) {
            if (1.0 - a <= 0.0) return 1.0;
            const double e = std::log(1.0 - a) / q;
            return e < kMinExponent ? 1.0 : 1.0 - std::exp(e);
        }
        if (q == 1.0) return GuardedExp(std::log(a) / p);
    } else {
        if (a == 0.5) return 0.5;
        if (p == 0.5) {
            // For p = q = 0.5 the inverse is sin^2(pi a/2): a = 1/3 gives 0.25.
            const double s = std::sin(a * kPi / 2.0);
            return s * s;
        }
    }
    if (q <= p * 1e-20) return 1.0;
    double y = probit(a);
    if (y == Missing()) return -1.0;

    double alpha, pp, qq;
    // The search runs on the smaller tail. For a = 0.9, alpha is 0.1, the parameters trade places
    // and the last line returns 1 - x. Either way y ends up non-negative.
    if (a <= 0.5) {
        alpha = a;
        pp = p;
        qq = q;
        y = -y;
    } else {
        alpha = 1.0 - a;
        pp = q;
        qq = p;
    }
    const double beta = dlgama(pp) + dlgama(qq) - dlgama(pp + qq);
    // The mean of the distribution. It uses the original p and q, so it is returned without
    // undoing the swap.
    const double fallback = p / (p + q);

    double x;
    if (pp > 1.0 && qq > 1.0) {
        const double r = (y * y - 3.0) / 6.0;
        const double s = 1.0 / (2.0 * pp - 1.0);
        const double t = 1.0 / (2.0 * qq - 1.0);
        const double h = 2.0 / (s + t);
        const double w = y * std::sqrt(h + r) / h - (t - s) * (r + 5.0 / 6.0 - 2.0 / (3.0 * h));
        x = pp / (pp + qq * std::exp(2.0 * w));
    } else {
        // Starting guess from the Wilson-Hilferty cube approximation to chi-square. When that is
        // not positive, or t2 is at most 1, the leading term of the integral at one end is solved
        // for x instead.
        const double t = 1.0 / (9.0 * qq);
        const double c = 1.0 - t + y * std::sqrt(t);
        const double tt = 2.0 * qq * c * c * c;
        if (tt <= 0.0) {
            const double e = (std::log((1.0 - alpha) * qq) + beta) / qq;
            if (e > kMaxExponent) return fallback;
            x = e < kMinExponent ? 0.9999999 : 1.0 - std::exp(e);
        } else {
            const double t2 = (4.0 * pp + 2.0 * qq - 2.0) / tt;
            if (t2 <= 1.0) {
                const double e = (std::log(alpha * pp) + beta) / pp;
                if (e > kMaxExponent) return fallback;
                x = e < kMinExponent ? 1e-8 : std::exp(e);
            } else {
                x = 1.0 - 2.0 / (t2 + 1.0);
            }
        }
    }
    // Written as a negation so that NaN is caught too. The limits keep both logarithms in the
    // Newton loop finite.
    if (!(x >= 1e-8)) x = 1e-8;
    if (x > 0.9999999) x = 0.9999999;

    // Newton steps on I_x(pp, qq) = alpha, shortened until they stay inside (0, 1) and shrink.
    double yPrev = 0.0, square = 1.0, prev = 1.0;
    for (int iter = 0; iter < kBetinvIterations; ++iter) {
        long fault = 0;
        const double ratio = cdfbet(x, pp, qq, fault);
        if (fault != 0) return -1.0;
        // The log of one over the beta density, so y below is the plain Newton step.
        const double e = beta + (1.0 - pp) * std::log(x) + (1.0 - qq) * std::log(1.0 - x);
        if (e > kMaxExponent) return fallback;
        y = (ratio - alpha) * GuardedExp(e);
        if (!std::isfinite(y)) return -1.0;
        // The step limit is renewed when the error changes sign. Later steps must be smaller than
        // the one before that change, which stops the search from swinging back and forth.
        if (y * yPrev <= 0.0) prev = square;
        if (prev <= 1e-20 || y * y <= 1e-20) break;
        double g = 1.0, next = x;
        for (int shrink = 0; shrink < 2000; ++shrink) {
            const double step = g * y;
            square = step * step;
            if (square < prev) {
                const double candidate = x - step;
                if (candidate > 0.0 && candidate < 1.0) {
                    next = candidate;
                    break;
                }
            }
            // A step that is too long or leaves (0, 1) is cut to a third: 0.9, 0.3, 0.1. If none
            // fits, next stays at x and the search ends there.
            g /= 3.0;
        }
        if (next == x) break;
        x = next;
        yPrev = y;
    }
    return a > 0.5 ? 1.0 - x : x;
}

// Normal density at x times the weight w; a NaN sd fails the comparison and gives missing as well.
double DDFNormal(double x, double mean, double sd, double w) {
    const double miss = Missing();
    if (x == miss || mean == miss || sd == miss || w == miss || !(sd > 0.0)) return miss;
    const double z = (x - mean) / sd;
    return w / sd / 2.5066282746310002 * std::exp(-0.5 * z * z);
}

} // namespace statcom_800
