/*
 * Sums the log-likelihood of a fitted model record by record, with one class for each
 * distribution, split into a kernel and a part that does not depend on the mean. Initialize sets
 * phi and clears the sums; IncrKernel and IncrNonKernelPart then add the records. Several classes
 * also give a record's first and second derivatives, taken by ln k for the negative binomial and
 * by ln phi for the others. The Tweedie class needs SearchCommonLU or SetBounds before its first
 * positive response, and its derivative methods reuse what the last IncrKernel call stored.
 */
#include "genlinfit/IGZLLogLikeFunc.h"

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"
#include "statbase/dist/AkDistFun.h"
#include "statbase/dist/AkMathFun.h"

#include <cfloat>
#include <cmath>
#include <string>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkDistFun;
using ReVero_820::AkMathFun;
using ReVero_820::AkPower;

// Guards follow one rule: "needs x > 0" is written !(x > 0) and refuses a NaN, a plain
// ordered test such as x <= 0 lets a NaN through to the arithmetic.

namespace {

// -ln(2 pi) / 2, the constant of the normal and inverse Gaussian densities.
constexpr double kMinusHalfLog2Pi = -0.9189385332046728;

double LogGamma(double x) { return AkDistFun::vorndnlgam(x); }

} // namespace

IGZLLogLikeFunc::IGZLLogLikeFunc(const char* name, double nCases)
    : fpName(name), fNCases(nCases), fPhi(1.0), fKernel(0.0), fNonKernel(0.0) {}

IGZLLogLikeFunc::~IGZLLogLikeFunc() = default;

void IGZLLogLikeFunc::SetParam(double) {}

// phi and the sums change together because terms already added may have been scaled with the old
// phi, and a total over two values of phi would mean nothing.
void IGZLLogLikeFunc::Initialize(double phi) {
    fPhi = phi;
    fKernel = 0.0;
    fNonKernel = 0.0;
    fNonKernelError = 0.0;
}


// Kept apart from Display so that a class with parameters of its own can print them between the
// common values and the end line.
void IGZLLogLikeFunc::DisplayBase() const {
    using namespace AkDisplay_820;
    DisplayD("Kernel loglikelihood", fKernel);
    DisplayD("Non-kernel part of the full loglikelihood", GetNonKernelPart());
    DisplayD("Parameter phi", fPhi);
    DisplayD("The number of cases", fNCases);
}

void IGZLLogLikeFunc::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, std::string(fpName) + " display start");
    DisplayBase();
    DisplayText(1L, std::string(fpName) + " display end");
}

// ---- normal

double GZLLogLikeNormal::IncrKernel(double y, double mu, double f, double w, double, double) {
    // w divides phi and the quotient goes into a logarithm, so both must be positive.
    if (!(w > 0.0) || !(fPhi > 0.0))
        return AkMV::Missing();
    const double d = y - mu;
    // The variance of a record is phi / w. With f = 1, w = 1, phi = 4 and d = 2 the term is -0.5 *
    // (1.386 + 1) = -1.193.
    return AddKernel(-0.5 * f * (std::log(fPhi / w) + d * d * w / fPhi));
}

double GZLLogLikeNormal::IncrNonKernelPart(double, double f, double, double, double) {
    return AddNonKernel(f * kMinusHalfLog2Pi);
}

double GZLLogLikeNormal::Get1stDerivativeValue(double mu, double y, double f, double w) const {
    const double d = y - mu;
    // The derivative by ln phi is 0 where phi equals w * d * d, the best phi for this record
    // alone; d = 2, w = 1 and phi = 4 is such a case.
    return 0.5 * f * (w * d * d / fPhi - 1.0);
}

double GZLLogLikeNormal::Get2ndDerivativeValue(double mu, double y, double f, double w) const {
    const double d = y - mu;
    // Only the squared term of the first derivative still holds phi, so the constant -1 is gone.
    return -0.5 * f * w * d * d / fPhi;
}

// ---- binomial

// The y = 0 and y = 1 branches test only the side of mu their logarithm needs.
double GZLLogLikeBinomial::IncrKernel(double y, double mu, double f, double w, double, double) {
    const double c = f * w / fPhi;
    // y * ln(mu) has the factor 0 here, but at mu = 0 the product would be 0 times minus infinity,
    // a NaN. Only the other half is computed; y = 1 mirrors this.
    if (y == 0.0 && mu < 1.0)
        return AddKernel(c * std::log(1.0 - mu));
    if (y == 1.0 && mu > 0.0)
        return AddKernel(c * std::log(mu));
    if (!(mu > 0.0) || !(mu < 1.0))
        return AkMV::Missing();
    return AddKernel(c * (y * std::log(mu) + (1.0 - y) * std::log(1.0 - mu)));
}

// Adds factor times the log of the binomial coefficient, built from log-gamma values because the
// factorials themselves would overflow. For n = 5 and r = 2 it is ln 120 - ln 2 - ln 6 = ln 10 =
// 2.303.
double GZLLogLikeBinomial::AddLogChoose(double n, double r, double factor) {
    if (!(r >= 0.0) || !(n >= r))
        return AkMV::Missing();
    // The coefficient is 1 and its logarithm 0, so the sum stays as it is.
    if (r == 0.0 || r == n)
        return fNonKernel;
    const double a = LogGamma(n + 1.0);
    const double b = LogGamma(r + 1.0);
    const double c = LogGamma(n - r + 1.0);
    if (AkMV::IsMissing(a) || AkMV::IsMissing(b) || AkMV::IsMissing(c)) {
        // A failed log-gamma makes the whole sum missing, whereas arguments out of range above
        // leave the sum alone.
        fNonKernel = AkMV::Missing();
        return fNonKernel;
    }
    double logChoose;
    // When two of the large values are equal they cancel exactly; adding b and c first could round
    // part of the small remainder away.
    if (a == b)
        logChoose = -c;
    else if (a == c)
        logChoose = -b;
    else
        logChoose = a - (b + c);
    return AddNonKernel(factor * logChoose);
}

double GZLLogLikeBinomial::IncrNonKernelPart(double, double f, double w, double n, double r) {
    // The response is not used: n and r carry the trials and events themselves, so no count has to
    // be recovered from a proportion.
    return AddLogChoose(n, r, w / fPhi * f);
}

double GZLLogLikeBinomial::Get1stDerivativeValue(double, double, double, double) const { return AkMV::Missing(); }
double GZLLogLikeBinomial::Get2ndDerivativeValue(double, double, double, double) const { return AkMV::Missing(); }

// ---- gamma

double GZLLogLikeGamma::IncrKernel(double y, double mu, double f, double w, double, double) {
    if (!(mu > 0.0) || !(w > 0.0) || !(y > 0.0))
        return AkMV::Missing();
    // a is the shape of the gamma density. With w = 1, phi = 1 and y = mu = 2, both a and t are 1,
    // so the kernel term is -1; the non-kernel part adds -ln 2.
    const double a = w / fPhi;
    const double l = LogGamma(a);
    if (AkMV::IsMissing(l))
        return AkMV::Missing();
    const double t = a * y / mu;
    // t can underflow to 0 for a tiny ratio y / mu; the test keeps log away from that.
    const double s = t > 0.0 ? a * std::log(t) - t : 0.0;
    return AddKernel(f * (s - l));
}

double GZLLogLikeGamma::IncrNonKernelPart(double y, double f, double, double, double) {
    // This is the factor 1 / y of the density. A response that is not positive adds nothing.
    if (y > 0.0)
        return AddNonKernel(-f * std::log(y));
    return fNonKernel;
}

double GZLLogLikeGamma::Get1stDerivativeValue(double mu, double y, double f, double w) const {
    if (!(mu > 0.0) || !(w > 0.0) || !(y > 0.0))
        return AkMV::Missing();
    const double a = w / fPhi;
    const double d = AkMathFun::Digamma(a);
    if (AkMV::IsMissing(d))
        return AkMV::Missing();
    // a is w / phi and falls as phi grows, so the derivative by ln phi is -a times the derivative
    // by a; hence the leading minus.
    return -f * a * (std::log(a * y / mu) - d + 1.0 - y / mu);
}

double GZLLogLikeGamma::Get2ndDerivativeValue(double mu, double y, double f, double w) const {
    if (!(mu > 0.0) || !(w > 0.0) || !(y > 0.0))
        return AkMV::Missing();
    const double a = w / fPhi;
    const double d = AkMathFun::Digamma(a);
    const double t = AkMathFun::Trigamma(a);
    if (AkMV::IsMissing(d) || AkMV::IsMissing(t))
        return AkMV::Missing();
    // Applies the same rule once more to the first derivative, which brings in the trigamma term
    // and turns the 1 into a 2.
    return f * a * (std::log(a * y / mu) - d - a * t + 2.0 - y / mu);
}

// ---- inverse Gaussian

double GZLLogLikeInvGaussian::IncrKernel(double y, double mu, double f, double w, double, double) {
    // mu is a divisor and y goes into logarithms.
    if (mu == 0.0 || !(y > 0.0))
        return AkMV::Missing();
    double p = 0.0;
    AkPower::Power(y / mu - 1.0, 2.0, p);
    if (AkMV::IsMissing(p))
        return AkMV::Missing();
    // Together the two logarithms are ln(phi * y^3 / w), split so that y is never cubed. With unit
    // weights, phi = 1, y = 2 and mu = 1 the bracket is 0.693 + 1.386 + 0.5 and the term is
    // -1.290.
    return AddKernel(-0.5 * f * (std::log(fPhi * y / w) + 2.0 * std::log(y) + w * p / (fPhi * y)));
}

double GZLLogLikeInvGaussian::IncrNonKernelPart(double, double f, double, double, double) {
    return AddNonKernel(f * kMinusHalfLog2Pi);
}

double GZLLogLikeInvGaussian::Get1stDerivativeValue(double mu, double y, double f, double w) const {
    if (mu == 0.0 || !(y > 0.0))
        return AkMV::Missing();
    const double d = y / mu - 1.0;
    // Same shape as the normal case, with (y / mu - 1)^2 / y in the place of the squared residual.
    return 0.5 * f * (w / fPhi * d * d / y - 1.0);
}

double GZLLogLikeInvGaussian::Get2ndDerivativeValue(double mu, double y, double f, double w) const {
    if (mu == 0.0 || !(y > 0.0))
        return AkMV::Missing();
    const double d = y / mu - 1.0;
    return -0.5 * f * (w / fPhi) * d * d / y;
}

// ---- negative binomial

double GZLLogLikeNegBinomial::IncrKernel(double y, double mu, double f, double w, double, double) {
    // Once the sum is missing it stays missing, and later records are turned away before the
    // costly log-gamma calls.
    if (!(fK > 0.0) || !(mu > 0.0) || AkMV::IsMissing(fKernel))
        return AkMV::Missing();
    const double r = 1.0 / fK;
    const double a = LogGamma(y + r);
    const double b = LogGamma(r);
    if (AkMV::IsMissing(a) || AkMV::IsMissing(b))
        return AkMV::Missing();
    // For k = 1, mu = 1 and y = 1 with unit weights and phi = 1 this is 0 - 2 ln 2 + 0 - 0 =
    // -1.386, the log of the probability 0.25.
    return AddKernel(f * (w / fPhi) * (y * std::log(fK * mu) - (y + r) * std::log(1.0 + fK * mu) + a - b));
}

double GZLLogLikeNegBinomial::IncrNonKernelPart(double y, double f, double w, double, double) {
    const double g = LogGamma(y + 1.0);
    if (AkMV::IsMissing(g))
        return AkMV::Missing();
    // This is the -ln y! of the density; it holds neither mu nor k.
    return AddNonKernel(-f * (w / fPhi) * g);
}

// Differentiates by ln k with phi held fixed, and matches the k branch of GZLNormalLMTest::Score.
double GZLLogLikeNegBinomial::Get1stDerivativeValue(double mu, double y, double f, double w) const {
    if (!(fPhi > 0.0) || !(fK > 0.0))
        return AkMV::Missing();
    const double k = fK;
    const double l = std::log(1.0 + k * mu);
    const double d1 = AkMathFun::Digamma(1.0 / k + y);
    const double d2 = AkMathFun::Digamma(1.0 / k);
    if (AkMV::IsMissing(d1) || AkMV::IsMissing(d2))
        return AkMV::Missing();
    // Under the negative binomial link mu changes with k at a fixed linear predictor, and this
    // term cancels.
    const double e1 = fbNegBinLink ? 0.0 : k * (y - mu) / (1.0 + k * mu);
    return f * w / (fPhi * k) * (l - d1 + d2 + e1);
}

double GZLLogLikeNegBinomial::Get2ndDerivativeValue(double mu, double y, double f, double w) const {
    if (!(fPhi > 0.0) || !(fK > 0.0))
        return AkMV::Missing();
    const double k = fK;
    const double r = 1.0 / k;
    const double l = std::log(1.0 + k * mu);
    const double d1 = AkMathFun::Digamma(r + y);
    const double d2 = AkMathFun::Digamma(r);
    const double t1 = AkMathFun::Trigamma(r + y);
    const double t2 = AkMathFun::Trigamma(r);
    if (AkMV::IsMissing(d1) || AkMV::IsMissing(d2) || AkMV::IsMissing(t1) || AkMV::IsMissing(t2))
        return AkMV::Missing();
    const double q = 1.0 + k * mu;
    // The derivative of e1 / k above by ln k; it has to vanish under the same link, or the two
    // derivatives would not belong together.
    const double e2 = fbNegBinLink ? 0.0 : (mu - k * mu * y + 2.0 * k * mu * mu) / (q * q);
    // r * r goes with the trigamma difference because differentiating 1 / k by ln k gives another
    // factor 1 / k. This is the counterpart of r in GZLNormalLMTest::SecondAndCross.
    return f * w / fPhi * (r * r * (t1 - t2) + r * (d1 - d2 - l) + e2);
}

void GZLLogLikeNegBinomial::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, std::string(fpName) + " display start");
    DisplayBase();
    DisplayD("Parameter k of the negative binomial distribution", fK);
    DisplayB("Negative binomial link", fbNegBinLink);
    DisplayText(1L, std::string(fpName) + " display end");
}

// ---- Poisson

double GZLLogLikePoisson::IncrKernel(double y, double mu, double f, double w, double, double) {
    const double c = f * w / fPhi;
    // Comes before the test of mu, so a record with weight 0 cannot turn the result missing.
    if (c == 0.0)
        return fKernel;
    // With y = 0 no logarithm is needed, so mu = 0 is accepted here and adds 0.
    if (y == 0.0)
        return AddKernel(-c * mu);
    if (!(mu > 0.0))
        return AkMV::Missing();
    return AddKernel(c * (y * std::log(mu) - mu));
}

double GZLLogLikePoisson::LogFactorialOutOfLine(double y) {
    // Counts are mostly small whole numbers: each one's ln y! is worked out once per pass
    // holder, by the same function, so the sums are the same.
    if (y < static_cast<double>(kCachedFactorials) && y == std::floor(y)) {
        if (fvLogFactorials.empty())
            fvLogFactorials.assign(kCachedFactorials, kNotCached);
        // y serves as the index, so it has to be 0 or more when it comes here. Slot 4, for
        // example, holds ln 24 = 3.178 after its first use.
        double& g = fvLogFactorials[static_cast<std::size_t>(y)];
        if (g == kNotCached)
            g = LogGamma(y + 1.0);
        return g;
    }
    return LogGamma(y + 1.0);
}

double GZLLogLikePoisson::IncrNonKernelPart(double y, double f, double w, double, double) {
    return AddNonKernelTerm(y, f, w);
}

double GZLLogLikePoisson::Get1stDerivativeValue(double, double, double, double) const { return AkMV::Missing(); }
double GZLLogLikePoisson::Get2ndDerivativeValue(double, double, double, double) const { return AkMV::Missing(); }

// ---- multinomial

double GZLLogLikeMultinomial::IncrKernel(double, double p, double f, double w, double, double) {
    // p is the probability of the observed category and takes the place of mu. p = 1 is allowed
    // and adds 0.
    if (!(p > 0.0) || !(p <= 1.0))
        return AkMV::Missing();
    return AddKernel(f * w * std::log(p) / fPhi);
}

// This form has only a single response to work with, so it adds nothing; the coefficient needs all
// the counts of the overload below.
double GZLLogLikeMultinomial::IncrNonKernelPart(double, double, double, double, double) { return 0.0; }

// Adds the log of n! over the product of the c[i]!, divided by phi. For c = {2, 1} and n = 3 it is
// ln 6 - ln 2 - ln 1 = ln 3 = 1.099. Any failed log-gamma makes the whole sum missing.
double GZLLogLikeMultinomial::IncrNonKernelPart(const std::vector<double>& c, double n) {
    double sum = LogGamma(n + 1.0);
    if (AkMV::IsMissing(sum)) {
        fNonKernel = AkMV::Missing();
        return fNonKernel;
    }
    for (double ci : c) {
        const double g = LogGamma(ci + 1.0);
        if (AkMV::IsMissing(g)) {
            fNonKernel = AkMV::Missing();
            return fNonKernel;
        }
        sum -= g;
    }
    return AddNonKernel(sum / fPhi);
}

double GZLLogLikeMultinomial::Get1stDerivativeValue(double, double, double, double) const { return AkMV::Missing(); }
double GZLLogLikeMultinomial::Get2ndDerivativeValue(double, double, double, double) const { return AkMV::Missing(); }

// ---- Tweedie

GZLLogLikeTweedie::GZLLogLikeTweedie(double p)
    : IGZLLogLikeFunc("GZLLogLikeTweedie", 0.0), fP(p), fJL(-1), fJU(-1),
      fAlpha(p > 1.0 && p < 2.0 ? (2.0 - p) / (1.0 - p) : AkMV::Missing()), fLogW(AkMV::Missing()),
      fZ(AkMV::Missing()), fK1(AkMV::Missing()), fK2(AkMV::Missing()), fD(AkMV::Missing()),
      fD2(AkMV::Missing()) {}

// Gives ln z for the series whose term j is z^j / (j! * Gamma(-j * alpha)). For p = 1.5, alpha is
// -1, and y = w = phi = 1 then give 2 ln 2, so z = 4.
double GZLLogLikeTweedie::LogZ(double y, double w) const {
    if (!(y > 0.0))
        return AkMV::Missing();
    const double a = fAlpha;
    return (1.0 - a) * std::log(w) - a * std::log(y) + a * std::log(fP - 1.0) - std::log(2.0 - fP) -
           (1.0 - a) * std::log(fPhi);
}

// Tabulates what depends only on j and p, so that all records share one set of log-gamma values. A
// refused range leaves the earlier bounds and tables in place.
bool GZLLogLikeTweedie::SetBounds(int jL, int jU) {
    // The widening to long long keeps the span from overflowing int before it is compared.
    if (jL < 1 || jU < jL || static_cast<long long>(jU) - jL + 1 > kMaxSeriesTerms)
        return false;
    const std::size_t count = static_cast<std::size_t>(jU - jL) + 1;
    fvLogJ.resize(count);
    fvLogGammas.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double j = static_cast<double>(jL) + static_cast<double>(i);
        fvLogJ[i] = std::log(j);
        const double g1 = LogGamma(j + 1.0);
        // alpha is negative for p between 1 and 2, so the argument is positive.
        const double g2 = LogGamma(-j * fAlpha);
        // A failure is stored rather than reported here; ComputeSeries gives up when it meets it.
        fvLogGammas[i] = AkMV::IsMissing(g1) || AkMV::IsMissing(g2) ? AkMV::Missing() : g1 + g2;
    }
    fJL = jL;
    fJU = jU;
    return true;
}

// Sums the terms W_j, j * W_j and j^2 * W_j in logs. The first pass finds the largest log of each
// sum, the second adds the terms relative to it. The results stay in fLogW, fD, fD2, fK1 and fK2
// for IncrKernel and the derivative methods.
bool GZLLogLikeTweedie::ComputeSeries(double mu, double y, double w) {
    // -1 is the constructor's mark that no bounds have been set yet.
    if (fJL == -1 || fJU == -1)
        return false;
    const double logZ = LogZ(y, w);
    if (AkMV::IsMissing(logZ))
        return false;
    const std::size_t count = fvLogGammas.size();
    double m0 = -DBL_MAX, m1 = -DBL_MAX, m2 = -DBL_MAX;
    for (std::size_t i = 0; i < count; ++i) {
        if (AkMV::IsMissing(fvLogGammas[i]))
            return false;
        const double lw = (static_cast<double>(fJL) + static_cast<double>(i)) * logZ - fvLogGammas[i];
        m0 = std::max(m0, lw);
        m1 = std::max(m1, lw + fvLogJ[i]);
        m2 = std::max(m2, lw + 2.0 * fvLogJ[i]);
    }
    // The terms are formed again rather than kept: a record needs no work arrays.
    double s0 = 0.0, s1 = 0.0, s2 = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double lw = (static_cast<double>(fJL) + static_cast<double>(i)) * logZ - fvLogGammas[i];
        // The exponent is at most 0, so no term can overflow. Logs of 1000 and 999 give s0 = 1 +
        // 0.368, and the log of the sum is 1000.313, though exp(1000) itself is not representable.
        s0 += std::exp(lw - m0);
        s1 += std::exp(lw + fvLogJ[i] - m1);
        s2 += std::exp(lw + 2.0 * fvLogJ[i] - m2);
    }
    if (s0 == 0.0)
        return false;
    double e1 = 0.0, e2 = 0.0;
    // s1 and s2 were scaled by their own maxima; these factors bring them to the scale of s0
    // before the ratios are taken.
    AkPower::Exponent(m1 - m0, e1);
    AkPower::Exponent(m2 - m0, e2);
    if (AkMV::IsMissing(e1) || AkMV::IsMissing(e2))
        return false;
    fLogW = std::log(s0) + m0;
    const double am1 = fAlpha - 1.0;
    // z varies as phi to the power alpha - 1, so fD is the derivative of ln W by ln phi: alpha - 1
    // times the mean of j weighted by the terms.
    fD = am1 * e1 * s1 / s0;
    // Holds the weighted mean of j^2 in the same units; Get2ndDerivativeValue subtracts fD * fD to
    // obtain the variance.
    fD2 = am1 * am1 * e2 * s2 / s0;
    double mu1p = 0.0, mu2p = 0.0;
    AkPower::Power(mu, 1.0 - fP, mu1p);
    AkPower::Power(mu, 2.0 - fP, mu2p);
    if (!AkMV::IsMissing(mu1p) && !AkMV::IsMissing(mu2p)) {
        // fK1 - fK2 is the part of the kernel that holds the mean. It varies as 1 / phi, so each
        // derivative by ln phi turns its sign.
        fK1 = y * w * mu1p / ((1.0 - fP) * fPhi);
        fK2 = w * mu2p / ((2.0 - fP) * fPhi);
    }
    return true;
}

double GZLLogLikeTweedie::IncrKernel(double y, double mu, double f, double w, double, double) {
    const double p = fP;
    double a = 0.0;
    AkPower::Power(mu, 2.0 - p, a);
    if (AkMV::IsMissing(a))
        return AkMV::Missing();
    // Positive responses need the series; a zero response has a closed form and is handled further
    // down, without any bounds.
    if (mu != 0.0 && w > 0.0 && p > 1.0 && p < 2.0 && y > 0.0) {
        if (!ComputeSeries(mu, y, w))
            return AkMV::Missing();
        double b = 0.0;
        AkPower::Power(mu, 1.0 - p, b);
        if (AkMV::IsMissing(b))
            return AkMV::Missing();
        return AddKernel(f * ((w / fPhi) * (y * b / (1.0 - p) - a / (2.0 - p)) + fLogW));
    }
    if (y == 0.0) {
        // Minus the log of the probability of a zero response. With p = 1.5, mu = 4 and the
        // weights and phi at 1, a is 2 and fZ is 4, so the kernel falls by 4. It is kept, already
        // multiplied by f, for the derivatives.
        fZ = (w / fPhi) * f * a / (2.0 - p);
        return AddKernel(-fZ);
    }
    return AkMV::Missing();
}

double GZLLogLikeTweedie::IncrNonKernelPart(double y, double f, double, double, double) {
    if (y > 0.0)
        return AddNonKernel(-f * std::log(y));
    // A zero response carries a probability, not a density, so there is no factor 1 / y to account
    // for.
    if (y == 0.0)
        return fNonKernel;
    return AkMV::Missing();
}

// mu and w are not read: the answer comes from the values stored by the last IncrKernel call,
// which must have been for this same record.
double GZLLogLikeTweedie::Get1stDerivativeValue(double, double y, double f, double) const {
    if (AkMV::IsMissing(fD) || AkMV::IsMissing(fK1) || AkMV::IsMissing(fK2))
        return AkMV::Missing();
    if (y == 0.0)
        return fZ;
    if (y > 0.0)
        return f * (fD - fK1 + fK2);
    return AkMV::Missing();
}

double GZLLogLikeTweedie::Get2ndDerivativeValue(double, double y, double f, double) const {
    if (AkMV::IsMissing(fD2) || AkMV::IsMissing(fD) || AkMV::IsMissing(fK1) || AkMV::IsMissing(fK2))
        return AkMV::Missing();
    if (y == 0.0)
        return -fZ;
    // fD2 - fD * fD is the second derivative of ln W; the two mean terms have turned their sign
    // against the first derivative.
    if (y > 0.0)
        return f * (fD2 - fD * fD + fK1 - fK2);
    return AkMV::Missing();
}

// Finds one range of j for the series of all records. A pass over the design gathers the extremes
// of ln z and of the index of the largest term; the upper bound is then searched from the maxima
// and the lower bound from the minima, until a term has dropped by kSeriesMargin in logs.
AkStatus GZLLogLikeTweedie::SearchCommonLU(GZLDesignMatrix& design) {
    const double p = fP;
    double maxLogZ = -DBL_MAX, minLogZ = DBL_MAX, maxJMax = -DBL_MAX, minJMax = DBL_MAX;
    long long usable = 0, zeros = 0;
    while (const GZLDesignMatrixRow* row = design.Next()) {
        const double y = row->dependent;
        const double w = row->omegaWeight;
        double y2p = AkMV::Missing();
        if (y > 0.0 && w > 0.0 && p > 1.0 && p < 2.0)
            AkPower::Power(y, 2.0 - p, y2p);
        // y2p is still missing for every record that cannot use the series. Zeros are counted
        // apart because they are valid without it.
        if (AkMV::IsMissing(y2p)) {
            if (y == 0.0)
                ++zeros;
            continue;
        }
        const double logZ = LogZ(y, w);
        // Index of the largest term, not rounded: y = 4, p = 1.5 and w = phi = 1 give 2 / 0.5 = 4.
        const double jMax = w * y2p / ((2.0 - p) * fPhi);
        maxLogZ = std::max(maxLogZ, logZ);
        minLogZ = std::min(minLogZ, logZ);
        maxJMax = std::max(maxJMax, jMax);
        minJMax = std::min(minJMax, jMax);
        ++usable;
    }
    if (usable == 0) {
        // If all records are zeros no bounds are needed and the search succeeds; otherwise some
        // record is neither zero nor usable.
        if (zeros != design.GetNumOfRecords())
            return GZLStatus::Error(GZLStatus::kAllInvalidRecordsForLinkFunction);
        return AkStatus();
    }
    // j_max is the index of the largest series term; the search walks away from it one index at
    // a time, so a j_max beyond what a record may sum (or one that is not finite) ends here
    // instead of converting out of range or looping for ever.
    const double limit = static_cast<double>(kMaxSeriesTerms);
    if (!(maxJMax <= limit) || !(minJMax <= limit) || !std::isfinite(maxLogZ) || !std::isfinite(minLogZ))
        return GZLStatus::Error(GZLStatus::kCantBuildModel);
    const double c = 1.0 - fAlpha;
    // By Stirling's formula the log of term j is about j * (ln z + c + g - c * ln j), with the
    // value c * j_max at its peak. Both searches use this instead of log-gamma calls. The
    // logarithm is defined because alpha is negative here.
    const double g = fAlpha * std::log(-fAlpha);

    long long j = maxJMax > 1.0 ? static_cast<long long>(maxJMax) : 1;
    // The target is the peak value less the margin. With p = 1.5 and z = 4, c is 2, g is 0 and
    // j_max is 2, so the peak is 2 * (3.386 - 2 * 0.693) = 4.
    const double t = c * maxJMax - kSeriesMargin;
    const double k = maxLogZ + c + g;
    if (c * maxJMax > t) {
        do {
            ++j;
            // This cap also ends the loop if the comparison below never becomes true.
            if (j > kMaxSeriesTerms)
                return GZLStatus::Error(GZLStatus::kCantBuildModel);
        } while (!(static_cast<double>(j) * (k - c * std::log(static_cast<double>(j))) <= t));
    }
    const long long upper = j;

    j = minJMax > 1.0 ? static_cast<long long>(minJMax) : 1;
    const double tLow = c * minJMax - kSeriesMargin;
    const double kLow = minLogZ + c + g;
    // The series starts at j = 1, so the walk down ends there even when the terms have not yet
    // dropped by the margin.
    if (c * minJMax > tLow && j != 1) {
        do {
            j = std::max<long long>(j - 1, 1);
        } while (!(static_cast<double>(j) * (kLow - c * std::log(static_cast<double>(j))) <= tLow) && j != 1);
    }
    const long long lower = j;
    // The range spans the needs of the smallest and the largest record, so it can be too long even
    // though each end passed its own test.
    if (upper - lower + 1 > kMaxSeriesTerms ||
        !SetBounds(static_cast<int>(lower), static_cast<int>(upper)))
        return GZLStatus::Error(GZLStatus::kCantBuildModel);
    return AkStatus();
}

void GZLLogLikeTweedie::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, std::string(fpName) + " display start");
    DisplayBase();
    DisplayI("Lower bound of the series index", fJL);
    DisplayI("Upper bound of the series index", fJU);
    DisplayText(1L, std::string(fpName) + " display end");
}

// param goes to the negative binomial as k and to Tweedie as p, and link matters only to the
// negative binomial. The caller receives an object made with new, or null for an unlisted type.
IGZLLogLikeFunc* CreateLogLikeFunction(AkConst::DistType type, double nCases, double param, AkConst::LinkType link) {
    switch (type) {
    case AkConst::DIST_NORMAL:
        return new GZLLogLikeNormal(nCases);
    case AkConst::DIST_BINOMIAL:
        return new GZLLogLikeBinomial();
    case AkConst::DIST_GAMMA:
        return new GZLLogLikeGamma();
    case AkConst::DIST_INVERSE_GAUSSIAN:
        return new GZLLogLikeInvGaussian(nCases);
    case AkConst::DIST_NEGATIVE_BINOMIAL:
        return new GZLLogLikeNegBinomial(nCases, param, link == AkConst::LINK_NEGATIVE_BINOMIAL);
    case AkConst::DIST_POISSON:
        return new GZLLogLikePoisson();
    case AkConst::DIST_ORDINAL_MULTINOMIAL:
        return new GZLLogLikeOrdinal();
    case AkConst::DIST_TWEEDIE:
        return new GZLLogLikeTweedie(param);
    case AkConst::DIST_NOMINAL_MULTINOMIAL:
        return new GZLLogLikeNominal();
    default:
        return nullptr;
    }
}

} // namespace GZLM_NAMESPACE_800
