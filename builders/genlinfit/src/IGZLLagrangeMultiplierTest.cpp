/*
 * Computes Lagrange multiplier (score) tests for a fitted generalized linear model: one for the
 * scale or the negative binomial k, and one for overdispersion in a Poisson model. The
 * CreateLMTest overloads choose the class from the distribution in the settings. The caller then
 * passes each row to Increment, which only gathers sums, and afterwards asks GetValue and the
 * p-value methods, which combine them. The scale and k test also uses the log-likelihood object
 * and the matrix it was given through stored pointers, so these must stay valid until the last
 * call.
 */
#include "genlinfit/IGZLLagrangeMultiplierTest.h"

#include "statbase/core/AkConst.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"
#include "statbase/dist/AkMathFun.h"
#include "statbase/matrix/AkBitSet.h"

#include <algorithm>
#include <cmath>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using ReVero_820::AkDistFun;
using ReVero_820::AkMathFun;
using ReVero_820::AkSymMatrix;

namespace {

bool Missing(double x) {
    return AkMV::IsMissing(x);
}

// The scale method of a test that has none (Hessian form): the kernel is not fed.
constexpr int kNoScaleMethod = -1;

IGZLLagrangeMultiplierTest* Create(const GZLDesignMatrix& dm, const GZLSettings& settings, IGZLLogLikeFunc* logLike,
                                   const AkSymMatrix* covariance, GZLHessianMatrix* hessian) {
    const AkConst::DistType dist = settings.GetDistType();
    const bool canonicalNegBin = settings.GetLinkType() == AkConst::LINK_NEGATIVE_BINOMIAL;
    const int scaleMethod = hessian != nullptr ? kNoScaleMethod : static_cast<int>(settings.GetScaleType());
    switch (dist) {
    case AkConst::DIST_TWEEDIE:
        // Tweedie has no test in the Hessian form; in the covariance form it shares the class of
        // the three distributions below.
        if (hessian != nullptr)
            return nullptr;
        [[fallthrough]];
    case AkConst::DIST_NORMAL:
    case AkConst::DIST_GAMMA:
    case AkConst::DIST_INVERSE_GAUSSIAN:
        // The missing value in the place of k is a switch: it sends Score and SecondAndCross down
        // their scale branch, which takes the derivatives from the log-likelihood object.
        return new GZLNormalLMTest(logLike, covariance, hessian, settings.GetTolerance(), settings.GetScaleValue(),
                                   AkMV::Missing(), canonicalNegBin, scaleMethod);
    case AkConst::DIST_NEGATIVE_BINOMIAL:
        return new GZLNormalLMTest(logLike, covariance, hessian, settings.GetTolerance(), settings.GetScaleValue(),
                                   settings.GetDistParam(), canonicalNegBin, scaleMethod);
    case AkConst::DIST_POISSON:
        // This test needs no log-likelihood object and no matrix, so those arguments go unused
        // here.
        return settings.IsNegBin0() ? new GZLCTLMTest(dm.GetNumOfCases()) : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

IGZLLagrangeMultiplierTest::~IGZLLagrangeMultiplierTest() = default;

IGZLLagrangeMultiplierTest* IGZLLagrangeMultiplierTest::CreateLMTest(const GZLDesignMatrix& dm,
                                                                     const GZLSettings& settings,
                                                                     IGZLLogLikeFunc* logLike,
                                                                     const AkSymMatrix* covariance) {
    // The two overloads differ only in which matrix they supply. The other one is passed as null,
    // and GetValue uses whichever is set.
    return Create(dm, settings, logLike, covariance, nullptr);
}

IGZLLagrangeMultiplierTest* IGZLLagrangeMultiplierTest::CreateLMTest(const GZLDesignMatrix& dm,
                                                                     const GZLSettings& settings,
                                                                     IGZLLogLikeFunc* logLike,
                                                                     GZLHessianMatrix* hessian) {
    return Create(dm, settings, logLike, nullptr, hessian);
}

// ---- scale and k test ----

GZLNormalLMTest::GZLNormalLMTest(IGZLLogLikeFunc* logLike, const AkSymMatrix* covariance, GZLHessianMatrix* hessian,
                                 double tolerance, double scaleValue, double negBinK, bool canonicalNegBinLink,
                                 int scaleMethod)
    : fS(0.0),
      fPartA(0.0),
      fpLogLikeFunc(logLike),
      fpHessian(hessian),
      fTolerance(tolerance),
      fScaleValue(scaleValue),
      fpCovariance(covariance),
      fNegBinK(negBinK),
      fbCanonicalNegBinLink(canonicalNegBinLink),
      fScaleMethod(scaleMethod) {}

// Returns the first derivative of one row's log-likelihood. In the k branch it is taken with
// respect to ln k, not k, which is why a single k remains in the divisor at the end.
double GZLNormalLMTest::Score(const GZLDesignMatrixRow& row, double mu) {
    const double y = row.dependent;
    const double fw = row.frequencyWeight;
    const double ow = row.omegaWeight;
    if (Missing(fNegBinK)) {
        if (fpLogLikeFunc == nullptr)
            return AkMV::Missing();
        // The result is dropped because the call is made for what it leaves behind: a Tweedie
        // object stores there the series values that its derivative methods read. It therefore has
        // to come before Get1stDerivativeValue.
        if (fScaleMethod == 0 || fScaleMethod == 3)
            fpLogLikeFunc->IncrKernel(y, mu, fw, ow, AkMV::Missing(), AkMV::Missing());
        return fpLogLikeFunc->Get1stDerivativeValue(mu, y, fw, ow);
    }
    const double k = fNegBinK;
    const double h = k * mu + 1.0;
    // h goes into a logarithm and is a divisor, so it must be positive.
    if (h <= 0.0)
        return AkMV::Missing();
    const double d1 = AkMathFun::Digamma(y + 1.0 / k);
    const double d0 = AkMathFun::Digamma(1.0 / k);
    if (Missing(d1) || Missing(d0))
        return AkMV::Missing();
    double t = std::log(h) - d1 + d0;
    // Under the negative binomial link the mean itself moves with k while the linear predictor is
    // held fixed, and that movement cancels this term. For another link with k = 1, y = 2 and mu =
    // 1, t is 0.693 - 1.5 + 0.5 = -0.307.
    if (!fbCanonicalNegBinLink)
        t += (y - mu) * k / h;
    return fw * ow * t / (k * fScaleValue);
}

// Does two jobs: adds the row's mixed derivatives, coefficient by parameter, to
// fvCrossDerivatives, and returns the second derivative for the parameter. The mixed part can be
// added even when the returned value is missing.
double GZLNormalLMTest::SecondAndCross(const GZLDesignMatrixRow& row, double mu, double variance,
                                       double linkDerivative) {
    const double y = row.dependent;
    const double fw = row.frequencyWeight;
    const double ow = row.omegaWeight;
    const double phi = fScaleValue;
    const std::vector<double>& x = row.effectValues;
    // The first row fixes the number of coefficients; the smaller of the two sizes then bounds
    // every loop, so a row of another length cannot run past either vector.
    if (fvCrossDerivatives.empty())
        fvCrossDerivatives.assign(x.size(), 0.0);
    const std::size_t m = std::min(x.size(), fvCrossDerivatives.size());
    if (Missing(fNegBinK)) {
        const double denom = variance * phi * linkDerivative;
        // A zero or missing divisor drops only the mixed part of this row; the second derivative
        // is still returned.
        if (denom != 0.0 && !Missing(variance) && !Missing(linkDerivative)) {
            // The coefficient score is divided by phi, so its derivative by ln phi is the same
            // score with the sign turned. With unit weights, y = 3, mu = 2, variance 2, phi 1 and
            // link derivative 0.5, c is -1 and an effect value of 4 adds -4.
            const double c = -(fw * ow * (y - mu)) / denom;
            for (std::size_t i = 0; i < m; ++i)
                fvCrossDerivatives[i] += c * x[i];
        }
        return fpLogLikeFunc != nullptr ? fpLogLikeFunc->Get2ndDerivativeValue(mu, y, fw, ow) : AkMV::Missing();
    }
    const double k = fNegBinK;
    const double h = k * mu + 1.0;
    if (fbCanonicalNegBinLink) {
        for (std::size_t i = 0; i < m; ++i)
            fvCrossDerivatives[i] += fw * ow * mu * x[i] / phi;
    } else if (!Missing(linkDerivative)) {
        const double denom = h * h * linkDerivative * phi;
        if (denom != 0.0) {
            for (std::size_t i = 0; i < m; ++i)
                fvCrossDerivatives[i] += -(fw * ow * k * (y - mu) * x[i]) / denom;
        }
    }
    if (h <= 0.0)
        return AkMV::Missing();
    // e1 is the derivative by ln k of (y - mu) / h, the term that Score leaves out under the
    // negative binomial link; r leaves it out in the same case.
    const double e1 = (mu - k * y * mu + 2.0 * k * mu * mu) / (h * h);
    const double f = std::log(h) / k;
    const double dg1 = AkMathFun::Digamma(1.0 / k + y), dg0 = AkMathFun::Digamma(1.0 / k);
    const double tg1 = AkMathFun::Trigamma(1.0 / k + y), tg0 = AkMathFun::Trigamma(1.0 / k);
    if (Missing(dg1) || Missing(dg0) || Missing(tg1) || Missing(tg0))
        return AkMV::Missing();
    const double g = (dg1 - dg0) / k;
    const double q = (tg1 - tg0) / (k * k);
    // For k = 1, y = 1 and mu = 1 without that link: e1 = 0.5, f = 0.693, g = 1 and q = -1, so r =
    // -0.193.
    const double r = fbCanonicalNegBinLink ? g - f + q : e1 - f + g + q;
    return r * fw * ow / phi;
}

bool GZLNormalLMTest::Increment(const GZLDesignMatrixRow& row, double mu, double variance, double,
                                double linkDerivative, double) {
    // Score runs first because it may refresh the state in the log-likelihood object that the
    // second derivative reads for the same row.
    const double s = Score(row, mu);
    // A missing part is left out, since adding it would spoil the sum for all other rows. The
    // method returns true in that case too.
    if (!Missing(s))
        fS += s;
    const double a = SecondAndCross(row, mu, variance, linkDerivative);
    if (!Missing(a))
        fPartA += a;
    return true;
}

double GZLNormalLMTest::GetValue() const {
    std::vector<double> c(fvCrossDerivatives.size());
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = -fvCrossDerivatives[i];
    double v = AkMV::Missing();
    if (fpCovariance != nullptr) {
        // A matrix of another order than the gathered vector leaves v missing, and so the whole
        // test.
        if (fpCovariance->GetNRows() == static_cast<int>(c.size()))
            v = fpCovariance->ComputeVSV(c);
    } else if (fpHessian != nullptr) {
        // The holder keeps the information form already; its inverse is the covariance.
        const AkSymMatrix& info = fpHessian->GetValueWithoutScalePart();
        std::vector<double> ref;
        info.GetDiagonal(ref);
        AkSymMatrix inverse;
        // The diagonal is handed over as the reference for the tolerance, and a negative return
        // counts as a failed inversion.
        if (info.GetNRows() == static_cast<int>(c.size()) && info.CholInverse(ref, fTolerance, inverse) >= 0)
            v = inverse.ComputeVSV(c);
    }
    if (Missing(v) || Missing(fS))
        return AkMV::Missing();
    const double a = -fPartA - v;
    // Zero information would mean a division by zero, so the test has no value then.
    if (a == 0.0)
        return AkMV::Missing();
    return fS * fS / a;
}

// Refers the statistic to chi-square with one degree of freedom, as one parameter is tested: a
// value of 3.84 gives about 0.05.
double GZLNormalLMTest::GetPValue() const {
    const double value = GetValue();
    if (Missing(value))
        return AkMV::Missing();
    // The upper tail itself: 1 - CdfChi would round every p-value below about 1e-16 to 0.
    const double sig = AkDistFun::SigChi(value, 1.0);
    return Missing(sig) ? AkMV::Missing() : sig;
}

// The statistic is a square and has lost the sign of the score, so the three directional questions
// are answered with missing.
double GZLNormalLMTest::GetPValueForHypKGreaterZero() const {
    return AkMV::Missing();
}
double GZLNormalLMTest::GetPValueForHypKLessZero() const {
    return AkMV::Missing();
}
double GZLNormalLMTest::GetPValueForHypKNotEqualZero() const {
    return AkMV::Missing();
}

void GZLNormalLMTest::Display() const {
    AkDisplay_820::DisplayText(1, "Start of GZLNormalLMTest display.");
    AkDisplay_820::DisplayD("fS", fS);
    AkDisplay_820::DisplayD("fPartA", fPartA);
    if (fpLogLikeFunc != nullptr)
        fpLogLikeFunc->Display();
    if (fpHessian != nullptr)
        fpHessian->Display();
    AkDisplay_820::DisplayText(1, "End of GZLNormalLMTest display.");
}

// ---- overdispersion test ----

GZLCTLMTest::GZLCTLMTest(double nCases)
    : fValue(AkMV::Missing()),
      fAlphaNumerator(0.0),
      fStdErrNumerator1(0.0),
      fStdErrNumerator2(0.0),
      fStdErrNumerator3(0.0),
      fDenominator(0.0),
      fN(nCases) {}

bool GZLCTLMTest::Increment(const GZLDesignMatrixRow& row, double mu, double, double, double, double) {
    // b / mu is needed below. Returning false tells the caller that the row was not added to any
    // sum.
    if (mu == 0.0)
        return false;
    const double y = row.dependent;
    const double w = row.frequencyWeight;
    // Under a Poisson model the variance equals the mean, so b has expectation 0; larger spread
    // makes it positive. y = 5 and mu = 2 give b = 9 - 5 = 4.
    const double b = (y - mu) * (y - mu) - y;
    fAlphaNumerator += w * b;
    fStdErrNumerator1 += w * (b / mu) * (b / mu);
    // The three fStdErrNumerator sums are the parts of the residual sum of squares when b / mu is
    // regressed on mu without an intercept. They are kept apart because the slope is known only
    // after the last row.
    fStdErrNumerator2 += w * (-2.0 * b);
    fStdErrNumerator3 += w * mu * mu;
    fDenominator += w * mu * mu;
    return true;
}

// Returns the slope of that regression over its standard error. Two rows with weight 1 and mu = 2,
// y = 5 and y = 2, give alpha = 2 / 8 = 0.25, v = (-1 + 5 + 0.5) / 1 / 8 = 0.5625, a standard
// error of 0.75 and a value of 0.333.
double GZLCTLMTest::GetValue() const {
    // Both are divisors below: no row was added, or a single case leaves no degree of freedom.
    if (fDenominator == 0.0 || fN == 1.0)
        return AkMV::Missing();
    const double alpha = fAlphaNumerator / fDenominator;
    const double v = (alpha * fStdErrNumerator2 + fStdErrNumerator1 + alpha * alpha * fStdErrNumerator3) / (fN - 1.0) /
                     fDenominator;
    // Written as a negation so that a NaN is refused together with a negative variance before the
    // square root.
    if (!(v >= 0.0))
        return AkMV::Missing();
    const double se = std::sqrt(v);
    if (se == 0.0)
        return AkMV::Missing();
    return alpha / se;
}

// Upper tail: a small value speaks for a positive slope, that is, for more spread than the Poisson
// model allows.
double GZLCTLMTest::GetPValue() const {
    const double z = GetValue();
    return Missing(z) ? AkMV::Missing() : AkDistFun::SigStdNorm(z);
}

// Lower tail of the same statistic, for a negative slope.
double GZLCTLMTest::GetPValueForHypKLessZero() const {
    const double z = GetValue();
    return Missing(z) ? AkMV::Missing() : AkDistFun::CdfStdNorm(z);
}

double GZLCTLMTest::GetPValueForHypKNotEqualZero() const {
    const double z = GetValue();
    // fabs keeps the doubled tail at 1 or below for either sign: z = -1.96 gives 2 * 0.025 = 0.05.
    return Missing(z) ? AkMV::Missing() : 2.0 * AkDistFun::SigStdNorm(std::fabs(z));
}

void GZLCTLMTest::Display() const {
    AkDisplay_820::DisplayText(1, "Start of GZLCTLMTest display.");
    AkDisplay_820::DisplayD("fAlphaNumerator", fAlphaNumerator);
    AkDisplay_820::DisplayD("fStdErrNumerator2", fStdErrNumerator2);
    AkDisplay_820::DisplayD("fStdErrNumerator3", fStdErrNumerator3);
    AkDisplay_820::DisplayD("fStdErrNumerator1", fStdErrNumerator1);
    AkDisplay_820::DisplayD("fDenominator", fDenominator);
    AkDisplay_820::DisplayD("fN", fN);
    AkDisplay_820::DisplayD("fValue", fValue);
    AkDisplay_820::DisplayText(1, "End of GZLCTLMTest display.");
}

} // namespace GZLM_NAMESPACE_800
