/*
 * Computes the p-value of a chi-square statistic as the upper tail of the incomplete gamma ratio,
 * taken at half the statistic and half the degrees of freedom. gammad settles the edge cases
 * first, then picks a series for small x or a continued fraction for large x. Both work on
 * logarithms and fall back on NormalApproximation, which turns its z score into a probability
 * through prbnrm. Nothing is kept between calls.
 */
#include "treecache/ChiSquareTable.h"

#include <cmath>

#include "statbase/dist/AkDistFun.h"
#include "treecommon/SystemMissing.h"

using ReVero_820::AkDistFun;

namespace {

// Below this exponent exp is taken as 0.
constexpr double kMinExponent = -1021.0;
// The continued fraction gives up after this many steps and the normal approximations answer.
constexpr long kFractionCap = 10000;

double Missing() { return systemMissingValue(); }

// Step 6 of the incomplete gamma ratio: Wilson-Hilferty for small shapes or the lower tail,
// Peizer-Pratt otherwise.
double NormalApproximation(double x, double p, bool lower) {
    double z;
    if (p < 0.5 || lower) {
        // The general formula would agree: the cube is 1, which leaves 3 * sqrt(p) / (9 * p) = 1 /
        // (3 * sqrt(p)).
        if (x == p) {
            z = 1.0 / (3.0 * std::sqrt(p));
        } else {
            const double e = std::log(x / p) / 3.0;
            const double cube = e < kMinExponent ? 0.0 : std::exp(e);
            z = 3.0 * std::sqrt(p) * (cube + 1.0 / (9.0 * p) - 1.0);
        }
        if (!lower) z = -z;
    } else {
        const double w = (p - 0.5) / x;
        double b;
        // The general expression breaks down at log(0) for w = 0 and at 0/0 for w = 1, so these
        // branches use its limits.
        if (w == 0.0)
            b = std::sqrt(2.0 / x);
        else if (w == 1.0)
            b = std::sqrt(1.0 / x);
        else
            b = std::sqrt(2.0 * (w * std::log(w) + 1.0 - w) / x) / std::fabs(1.0 - w);
        z = (0.022 / p + p - x - 1.0 / 3.0) * b;
    }
    return ChiSquareTable::prbnrm(z);
}

} // namespace

double ChiSquareTable::GetPValue(double chi, double df) {
    long fault = 0;
    // With df = 2 the shape is 1 and the closed form answers: chi = 5.991 gives exp(-2.9955),
    // about 0.05.
    const double q = gammad(chi / 2.0, df / 2.0, false, fault);
    if (fault != 0 || q < 0.0 || q > 1.0) return 1.0;
    return q;
}

double ChiSquareTable::gammad(const double& x, const double& p, const bool& lower, long& fault) {
    static const double kRescale = 1.3407807929942596e154;  // 2^512
    static const double kMaxInt64 = 9223372036854775807.0;
    fault = 0;
    // A NaN would fail every test below and run the continued fraction forever.
    if (std::isnan(x) || std::isnan(p) || std::isinf(p) || p <= 0.0) {
        fault = 1;
        return Missing();
    }
    if (x <= 0.0) return lower ? 0.0 : 1.0;
    if (std::isinf(x)) return lower ? 1.0 : 0.0;
    if (p == 1.0) {
        const double e = x > 1021.0 ? 0.0 : std::exp(-x);
        return lower ? 1.0 - e : e;
    }
    if (x <= 1.0 || x <= p) {
        // Pearson's series for the lower tail.
        const double t = std::log10(x / (p + 1.0));
        bool series = t != 0.0;
        // As x nears p + 1, t nears 0 and r grows, a sign of slow convergence. A ratio of 0.1
        // gives t = -1 and r of about 17.5.
        if (series && t < 0.0) {
            const double r = 2.0 * std::sqrt(-14.0 / t) + 10.0;
            series = r * r < kMaxInt64;
        }
        const double lg = series ? dnlgam(p + 1.0) : 0.0;
        if (series && lg != Missing()) {
            double arg = p * std::log(x) - x - lg;
            double c = 1.0, s = 1.0, a = p;
            // x / a stays below 1 and falls as a grows, so the terms shrink and the loop ends.
            do {
                a += 1.0;
                c = c * x / a;
                s += c;
            } while (c >= 1e-14);
            arg += std::log(s);
            if (arg <= 0.0) {
                if (arg < kMinExponent) return lower ? 0.0 : 1.0;
                const double e = std::exp(arg);
                return lower ? e : 1.0 - e;
            }
        }
        return NormalApproximation(x, p, lower);
    }
    // The continued fraction for the upper tail.
    const double lg = dnlgam(p);
    if (lg == Missing() || 4.0 * std::log(x) >= 1024.0) return NormalApproximation(x, p, lower);
    double arg = p * std::log(x) - x - lg;
    double a = 1.0 - p, b = a + x + 1.0;
    // pn1/pn2 and pn3/pn4 are two successive convergents, and s is the newest ratio.
    double pn1 = 1.0, pn2 = x, pn3 = x + 1.0, pn4 = x * b;
    double s = pn3 / pn4, sNext = s;
    bool converged = false;
    for (long n = 1; n <= kFractionCap; ++n) {
        a += 1.0;
        b += 2.0;
        const double an = a * static_cast<double>(n);
        const double pn5 = b * pn3 - an * pn1;
        const double pn6 = b * pn4 - an * pn2;
        if (pn6 != 0.0) {
            sNext = pn5 / pn6;
            if (std::fabs(s - sNext) <= std::fmin(1e-14, 1e-14 * sNext)) {
                converged = true;
                break;
            }
            s = sNext;
        }
        pn1 = pn3;
        pn2 = pn4;
        pn3 = pn5;
        pn4 = pn6;
        // Dividing all four by one factor leaves the later ratios unchanged and prevents overflow.
        if (std::fabs(pn5) >= kRescale) {
            pn1 /= kRescale;
            pn2 /= kRescale;
            pn3 /= kRescale;
            pn4 /= kRescale;
        }
    }
    if (!converged) return NormalApproximation(x, p, lower);
    arg += std::log(sNext);
    if (arg > 0.0) return NormalApproximation(x, p, lower);
    // The fraction yields the upper tail, so an underflow means 1 for the lower tail, the reverse
    // of the series above.
    if (arg < kMinExponent) return lower ? 1.0 : 0.0;
    const double e = std::exp(arg);
    return lower ? 1.0 - e : e;
}

double ChiSquareTable::derf(const double& x) { return AkDistFun::derf(x); }

double ChiSquareTable::derfc(const double& x) { return AkDistFun::derfc(x); }

double ChiSquareTable::dnlgam(const double& x) {
    if (std::isnan(x) || x <= 0.0) return Missing();
    return AkDistFun::dnlgam(x);
}

double ChiSquareTable::pcinms(double& v) {
    v = Missing();
    return v;
}

double ChiSquareTable::prbnrm(const double& z) {
    static const double kSqrt2 = 1.4142135623730951;
    // Each sign has its own function because 1 + erf cancels to 0 far below zero, while erfc still
    // resolves z = -10 to about 7.6e-24.
    if (z > 0.0) return (1.0 + derf(z / kSqrt2)) / 2.0;
    if (z < 0.0) return derfc(-z / kSqrt2) / 2.0;
    return 0.5;
}
