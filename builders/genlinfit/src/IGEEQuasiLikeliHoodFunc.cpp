/*
 * Accumulates, record by record, the quasi-log-likelihood of a GEE model and the sum from which
 * its scale is computed. CreateQuasiLogLikeFunction picks the class for a distribution; each
 * Compute call then forms one record's term, weighted by w and f and divided by fPhi, and passes
 * it to Add. The scale starts out missing, so it has to be set before the first term. A record
 * outside a formula's domain returns missing before Add is reached and leaves the sum as it was.
 */
#include "genlinfit/IGEEQuasiLikeliHoodFunc.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"

#include <cmath>
#include <string>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using ReVero_820::AkPower;

// Guards follow one rule: "needs x > 0" is written !(x > 0) and refuses a NaN, a plain
// ordered test lets a NaN through to the arithmetic.

IGEEQuasiLikeliHoodFunc::IGEEQuasiLikeliHoodFunc(const char* name)
    : fpName(name), fValue(0.0), fPhi(AkMV::Missing()) {}

IGEEQuasiLikeliHoodFunc::~IGEEQuasiLikeliHoodFunc() = default;

// Does nothing here, so a distribution without an extra parameter can be given one harmlessly.
void IGEEQuasiLikeliHoodFunc::SetParam(double) {}

void IGEEQuasiLikeliHoodFunc::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, std::string(fpName) + " display start");
    DisplayD("quasi-loglikelihood", fValue);
    DisplayText(1L, std::string(fpName) + " display end");
}

// The default has no full form: it returns 0 and does not touch the accumulated value.
double IGEEQuasiLikeliHoodFunc::ComputeFullQuasiLikeliHood(double, double, double, double, double) { return 0.0; }

double GEEQuasiLikeliHoodNormal::Compute(double y, double mu, double w, double f, double) {
    const double c = w * f / fPhi;
    // With y = 3, mu = 1, w = 1, f = 2 and a scale of 4, c is 0.5, d is 2 and the term is -1.
    const double d = y - mu;
    return Add(-0.5 * c * d * d);
}

// The y = 0 and y = 1 branches test only the side of mu their logarithm needs.
double GEEQuasiLikeliHoodBinomial::Compute(double y, double mu, double w, double f, double n) {
    const double c = f * n * w / fPhi;
    if (y == 0.0 && mu < 1.0)
        return Add(c * std::log(1.0 - mu));
    if (y == 1.0 && mu > 0.0)
        return Add(c * std::log(mu));
    // Also reached by y = 0 with mu at or above 1 and by y = 1 with mu at or below 0, which are
    // thereby refused.
    if (!(mu > 0.0) || !(mu < 1.0))
        return AkMV::Missing();
    return Add(c * (y * std::log(mu) + (1.0 - y) * std::log(1.0 - mu)));
}

double GEEQuasiLikeliHoodBinomial::ComputeFullQuasiLikeliHood(double y, double mu, double w, double f, double n) {
    if (AkMV::IsMissing(n) || !(mu > 0.0) || !(mu < 1.0))
        return AkMV::Missing();
    const double c = f * n * w / fPhi;
    // Measured against a perfect prediction, so the term is 0 when mu equals y. The ends y = 0 and
    // y = 1 are handled apart because the ratios here would divide by zero.
    if (y > 0.0 && y < 1.0)
        return Add(c * (y * std::log(mu / y) + (1.0 - y) * std::log((1.0 - mu) / (1.0 - y))));
    if (y == 0.0)
        return Add(c * std::log(1.0 - mu));
    if (y == 1.0)
        return Add(c * std::log(mu));
    // A proportion outside 0 to 1 adds nothing and gets the current value back, not a missing one.
    return fValue;
}

double GEEQuasiLikeliHoodGamma::Compute(double y, double mu, double w, double f, double) {
    if (!(mu > 0.0))
        return AkMV::Missing();
    return Add(-(w * f / fPhi) * (y / mu + std::log(mu)));
}

double GEEQuasiLikeliHoodInvGaussian::Compute(double y, double mu, double w, double f, double) {
    // Only zero is refused, as mu is used here as a divisor and never under a logarithm.
    if (mu == 0.0)
        return AkMV::Missing();
    return Add((w * f / fPhi) * (1.0 / mu - y / (2.0 * mu * mu)));
}

double GEEQuasiLikeliHoodNegBinomial::Compute(double y, double mu, double w, double f, double) {
    // fK is a divisor and both stand inside a logarithm, so each must be positive.
    if (!(fK > 0.0) || !(mu > 0.0))
        return AkMV::Missing();
    return Add((w * f / fPhi) * (y * std::log(fK * mu) - (y + 1.0 / fK) * std::log(1.0 + fK * mu)));
}

double GEEQuasiLikeliHoodPoisson::Compute(double y, double mu, double w, double f, double) {
    const double c = w * f / fPhi;
    // Without the y log(mu) part no logarithm is taken, so a zero count does not need a positive
    // mu.
    if (y == 0.0)
        return Add(-c * mu);
    if (!(mu > 0.0))
        return AkMV::Missing();
    return Add(c * (y * std::log(mu) - mu));
}

double GEEQuasiLikeliHoodTweedie::Compute(double y, double mu, double w, double f, double) {
    const double p = fP;
    // p must lie strictly between 1 and 2, or one factor of the divisor below would be zero.
    if (!(p > 1.0) || !(p < 2.0) || mu == 0.0)
        return AkMV::Missing();
    double mu1p = 0.0, mu2p = 0.0;
    AkPower::Power(mu, 1.0 - p, mu1p);
    AkPower::Power(mu, 2.0 - p, mu2p);
    if (AkMV::IsMissing(mu1p) || AkMV::IsMissing(mu2p))
        return AkMV::Missing();
    const double c = w * f / fPhi;
    // Equals c * (y * mu^(1-p) / (1-p) - mu^(2-p) / (2-p)) over a common divisor. With p = 1.5, y
    // = 1, mu = 4 and c = 1 the powers are 0.5 and 2, and the term is -1 - 4 = -5.
    return Add(c * (y * (2.0 - p) * mu1p - (1.0 - p) * mu2p) / ((1.0 - p) * (2.0 - p)));
}

// Returns a new object that the caller must delete, or null for a distribution without a
// quasi-likelihood here. The parameter is used for the negative binomial and Tweedie classes and
// ignored for the others.
IGEEQuasiLikeliHoodFunc* CreateQuasiLogLikeFunction(AkConst::DistType type, double param) {
    switch (type) {
    case AkConst::DIST_NORMAL:
        return new GEEQuasiLikeliHoodNormal();
    case AkConst::DIST_BINOMIAL:
        return new GEEQuasiLikeliHoodBinomial();
    case AkConst::DIST_GAMMA:
        return new GEEQuasiLikeliHoodGamma();
    case AkConst::DIST_INVERSE_GAUSSIAN:
        return new GEEQuasiLikeliHoodInvGaussian();
    case AkConst::DIST_NEGATIVE_BINOMIAL:
        return new GEEQuasiLikeliHoodNegBinomial(param);
    case AkConst::DIST_POISSON:
        return new GEEQuasiLikeliHoodPoisson();
    case AkConst::DIST_TWEEDIE:
        return new GEEQuasiLikeliHoodTweedie(param);
    default:
        return nullptr;
    }
}

// Adds one weighted squared residual and returns the running sum, not the scale itself. With y =
// 5, mu = 3, v = 2, f = 3 and w = 1 it adds 0.5 * 3 * 4 = 6. A zero variance returns missing and
// leaves the sum unchanged.
double GEEScaleParameter::Increment(double y, double mu, double v, double f, double w) {
    if (v == 0.0)
        return AkMV::Missing();
    const double d = y - mu;
    fValue += std::fabs(w / v) * f * d * d;
    return fValue;
}

void GEEScaleParameter::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GEEScaleParameter display start");
    DisplayD("The value used to compute phi:", fValue);
    DisplayText(1L, "GEEScaleParameter display end");
}

} // namespace GZLM_NAMESPACE_800
