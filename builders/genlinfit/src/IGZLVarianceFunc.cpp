/*
 * Gives the variance of a response as a function of its mean mu, and the derivative of that
 * function, one class per distribution. CreateVarianceFunction chooses the class. Apart from the
 * normal and Tweedie classes, Compute turns a variance that is zero or negative into the missing
 * value, while the derivatives make no such test.
 */
#include "genlinfit/IGZLVarianceFunc.h"

#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using ReVero_820::AkPower;

IGZLVarianceFunc::~IGZLVarianceFunc() = default;

void IGZLVarianceFunc::SetParam(double) {}

double GZLVarianceNormal::Compute(double) const { return 1.0; }
double GZLVarianceNormal::Get1stDerivativeValue(double) const { return 0.0; }

// The guards below are written "v <= 0": a NaN variance is passed on, not refused.
double GZLVarianceBinomial::Compute(double mu) const {
    // Positive only for 0 < mu < 1: 0.3 gives 0.21, while 0 and 1 give 0 and so the missing value.
    const double v = (1.0 - mu) * mu;
    return v <= 0.0 ? AkMV::Missing() : v;
}
double GZLVarianceBinomial::Get1stDerivativeValue(double mu) const { return 1.0 - 2.0 * mu; }

// The power with an even integer exponent accepts a negative mean: its variance is positive.
double GZLVarianceGamma::Compute(double mu) const {
    double v = 0.0;
    AkPower::Power(mu, 2.0, v);
    return AkMV::IsMissing(v) || v <= 0.0 ? AkMV::Missing() : v;
}
double GZLVarianceGamma::Get1stDerivativeValue(double mu) const { return 2.0 * mu; }

double GZLVarianceInvGaussian::Compute(double mu) const {
    // The cube keeps the sign of mu, so a negative mean is refused here, unlike in the gamma
    // class.
    const double v = mu * mu * mu;
    return v <= 0.0 ? AkMV::Missing() : v;
}
double GZLVarianceInvGaussian::Get1stDerivativeValue(double mu) const { return 3.0 * mu * mu; }

double GZLVarianceNegBinomial::Compute(double mu) const {
    // With fK = 0.5 and mu = 4 this is 8 + 4 = 12, and the derivative is 4 + 1 = 5.
    const double v = fK * mu * mu + mu;
    return v <= 0.0 ? AkMV::Missing() : v;
}
double GZLVarianceNegBinomial::Get1stDerivativeValue(double mu) const { return 2.0 * fK * mu + 1.0; }

double GZLVariancePoisson::Compute(double mu) const { return mu <= 0.0 ? AkMV::Missing() : mu; }
double GZLVariancePoisson::Get1stDerivativeValue(double) const { return 1.0; }

// No sign test: any power that AkPower forms is the variance.
double GZLVarianceTweedie::Compute(double mu) const {
    double v = 0.0;
    AkPower::Power(mu, fP, v);
    return v;
}
double GZLVarianceTweedie::Get1stDerivativeValue(double mu) const {
    double v = 0.0;
    AkPower::Power(mu, fP - 1.0, v);
    // Tested first so that the missing marker is not scaled by fP. With fP = 1.5 and mu = 4, v is
    // 2 and the derivative 3.
    return AkMV::IsMissing(v) ? AkMV::Missing() : fP * v;
}

// The caller owns the result and must check for null, which the multinomial types get. Only the
// negative binomial and Tweedie classes use param.
IGZLVarianceFunc* CreateVarianceFunction(AkConst::DistType type, double param) {
    switch (type) {
    case AkConst::DIST_NORMAL:
        return new GZLVarianceNormal();
    case AkConst::DIST_BINOMIAL:
        return new GZLVarianceBinomial();
    case AkConst::DIST_GAMMA:
        return new GZLVarianceGamma();
    case AkConst::DIST_INVERSE_GAUSSIAN:
        return new GZLVarianceInvGaussian();
    case AkConst::DIST_NEGATIVE_BINOMIAL:
        return new GZLVarianceNegBinomial(param);
    case AkConst::DIST_POISSON:
        return new GZLVariancePoisson();
    case AkConst::DIST_TWEEDIE:
        return new GZLVarianceTweedie(param);
    default:
        return nullptr;
    }
}

} // namespace GZLM_NAMESPACE_800
