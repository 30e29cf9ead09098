/*
 * Computes link functions, their inverses and their first two derivatives for generalized linear
 * models. Results go out through small helpers that also set an optional code: 0 for a valid
 * value, 1 for an argument outside the domain, 2 for a value that cannot be computed and 3 for an
 * inverse outside its range. For the ordinary links the derivatives are those of eta with respect
 * to mu. For the cumulative links they are those of mu with respect to eta, yet still written in
 * terms of mu, so the two kinds cannot be swapped.
 */
#include "lsqcore/AkLinkFunctions.h"

#include "statbase/dist/AkDistFun.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"

#include <cmath>

namespace ReVero_820 {

using AkCommon_820::AkMV;

namespace {

const double kPi = 3.141592653589793;
const double kTwoPi = 6.283185307179586;
// One half of ln(2 pi), and ln(2 pi).
const double kHalfLog2Pi = 0.9189385332046727;
const double kLog2Pi = 1.8378770664093453;
// Bounds of the guarded exponentials.
const double kExpLow = -708.0;
// e^709 is about 8.2e307 and still fits a double, while e^710 overflows. At the other end e^-708,
// about 3.3e-308, is still a normal number.
const double kExpHigh = 709.0;

// The code pointer may be null when the caller wants just the value.
inline double Answer(int* code, int c, double value) {
    if (code != nullptr) *code = c;
    return value;
}

inline double Missing(int* code, int c) { return Answer(code, c, AkMV::Missing()); }

// NaN fails both comparisons and so counts as outside.
inline bool InUnit(double mu) { return mu > 0.0 && mu < 1.0; }

// base^exponent; the missing value when the power is undefined or overflows.
inline double Pow(double base, double exponent) {
    // Failure shows in the value alone, so callers must test for missing before they calculate
    // with it.
    double out = 0.0;
    AkPower::Power(base, exponent, out);
    return out;
}

// The last step of an inverse with a range check: a value outside [low, high] becomes
// missing with code 3; a value that is not missing is valid (code 0); a missing value keeps
// the code reached so far.
inline double FinishInverse(double value, int code, bool checkLow, double low, bool checkHigh, double high,
                            int* out) {
    // Missing is tested first so that its stored number is not compared with the bounds. With the
    // range 0 to 1, a value of 1.5 becomes missing with code 3. The two flags allow a range that
    // is open on one side.
    if (!AkMV::IsMissing(value) && ((checkLow && value < low) || (checkHigh && value > high))) {
        value = AkMV::Missing();
        code = 3;
    }
    return Answer(out, AkMV::IsMissing(value) ? code : 0, value);
}

// Domain of the probit and cumulative-link derivatives: true (with the answer set) when gamma
// is not inside (0, 1): 0 with code 1 at exactly 0 or 1, missing with code 1 elsewhere.
inline bool OutsideOpenUnit(double gamma, int* code, double& answer) {
    if (InUnit(gamma)) return false;
    answer = (gamma == 0.0 || gamma == 1.0) ? Answer(code, 1, 0.0) : Missing(code, 1);
    return true;
}

} // namespace

IAkLinkFunc::~IAkLinkFunc() = default;

// The base ignores the parameter, so a link without one needs no override.
void IAkLinkFunc::SetParam(double) {}

// Returns a new object that the caller must delete, or null for an unlisted type. The parameter
// reaches just the negative binomial, odds power and power links.
IAkLinkFunc* CreateLinkFunction(AkConst::LinkType type, double param) {
    switch (static_cast<int>(type)) {
    case AkConst::LINK_CLOGLOG: return new AkLinkCompLog2();
    case AkConst::LINK_IDENTITY: return new AkLinkIdentity();
    case AkConst::LINK_LOG: return new AkLinkLog();
    case AkConst::LINK_LOG_COMPLEMENT: return new AkLinkLogComp();
    case AkConst::LINK_LOGIT: return new AkLinkLogit();
    case AkConst::LINK_NEGATIVE_BINOMIAL: return new AkLinkNegBinomial(param);
    case AkConst::LINK_NEGATIVE_LOGLOG: return new AkLinkNegLog2();
    case AkConst::LINK_ODDS_POWER: return new AkLinkOddsPower(param);
    case AkConst::LINK_POWER: return new AkLinkPower(param);
    case AkConst::LINK_PROBIT: return new AkLinkProbit();
    case AkConst::LINK_CUM_CAUCHIT: return new AkLinkCumCauchit();
    case AkConst::LINK_CUM_CLOGLOG: return new AkLinkCumCompLog2();
    case AkConst::LINK_CUM_LOGIT: return new AkLinkCumLogit();
    case AkConst::LINK_CUM_NEGATIVE_LOGLOG: return new AkLinkCumNegLog2();
    case AkConst::LINK_CUM_PROBIT: return new AkLinkCumProbit();
    default: return nullptr;
    }
}

// ---- complementary log-log ----

double AkLinkCompLog2::Compute(double mu, int* code) const {
    // At 0 and 1 one of the two logarithms has no finite value, hence the open interval. mu = 0.5
    // gives ln(0.6931), about -0.3665.
    if (!InUnit(mu)) return Missing(code, 1);
    return Answer(code, 0, std::log(-std::log(1.0 - mu)));
}

double AkLinkCompLog2::GetInverseValue(double eta, int* code) const {
    if (AkMV::IsMissing(eta)) return Missing(code, 1);
    double value;
    // Far out on either side the curve is flat at 0 or 1, so the limit is returned without calling
    // exp.
    if (eta < kExpLow) {
        value = 0.0;
    } else if (eta > kExpHigh) {
        value = 1.0;
    } else {
        const double t = std::exp(eta);
        // For t above 708, exp(-t) is too small to change 1.0.
        value = t > 708.0 ? 1.0 : 1.0 - std::exp(-t);
    }
    return FinishInverse(value, 1, true, 0.0, true, 1.0, code);
}

double AkLinkCompLog2::Get1stDerivativeValue(double mu, int* code) const {
    if (!InUnit(mu)) return Missing(code, 1);
    // Both factors of the denominator are negative, so the slope is positive: mu = 0.5 gives 1 /
    // (0.5 * 0.6931), about 2.885.
    return Answer(code, 0, 1.0 / ((mu - 1.0) * std::log(1.0 - mu)));
}

double AkLinkCompLog2::Get2ndDerivativeValue(double mu, int* code) const {
    if (!InUnit(mu)) return Missing(code, 1);
    const double l = std::log(1.0 - mu);
    // With D = (mu - 1) ln(1 - mu) the slope is 1 / D, and the derivative of D is l + 1. That
    // makes the second derivative -(l + 1) / D^2, and p is the D^-2 part, which may overflow near
    // the ends.
    const double p = Pow((mu - 1.0) * l, -2.0);
    if (AkMV::IsMissing(p)) return Missing(code, 2);
    return Answer(code, 0, -(l + 1.0) * p);
}

// ---- identity ----

double AkLinkIdentity::Compute(double mu, int* code) const { return Answer(code, 0, mu); }

// There is no test for missing here: eta is handed back as it came, with code 0.
double AkLinkIdentity::GetInverseValue(double eta, int* code) const { return Answer(code, 0, eta); }

double AkLinkIdentity::Get1stDerivativeValue(double, int* code) const { return Answer(code, 0, 1.0); }

double AkLinkIdentity::Get2ndDerivativeValue(double, int* code) const { return Answer(code, 0, 0.0); }

// ---- log ----

double AkLinkLog::Compute(double mu, int* code) const {
    // Written as a negation so that NaN is refused as well.
    if (!(mu > 0.0)) return Missing(code, 1);
    return Answer(code, 0, std::log(mu));
}

// The two ends differ: a very low eta has the limit 0, which is a valid answer, while a very high
// one has no finite mean and gives missing with code 2.
double AkLinkLog::GetInverseValue(double eta, int* code) const {
    if (AkMV::IsMissing(eta)) return Missing(code, 1);
    int c = 1;
    double value;
    if (eta < kExpLow) {
        value = 0.0;
    } else if (eta > kExpHigh) {
        value = AkMV::Missing();
        c = 2;
    } else {
        value = std::exp(eta);
    }
    return FinishInverse(value, c, true, 0.0, false, 0.0, code);
}

double AkLinkLog::Get1stDerivativeValue(double mu, int* code) const {
    if (!(mu > 0.0)) return Missing(code, 1);
    return Answer(code, 0, 1.0 / mu);
}

double AkLinkLog::Get2ndDerivativeValue(double mu, int* code) const {
    if (!(mu > 0.0)) return Missing(code, 1);
    const double p = Pow(mu, -2.0);
    if (AkMV::IsMissing(p)) return Missing(code, 2);
    return Answer(code, 0, -p);
}

// ---- log complement ----

double AkLinkLogComp::Compute(double mu, int* code) const {
    // Only the upper side is bounded, so a negative mu is accepted.
    if (!(1.0 - mu > 0.0)) return Missing(code, 1);
    return Answer(code, 0, std::log(1.0 - mu));
}

double AkLinkLogComp::GetInverseValue(double eta, int* code) const {
    if (AkMV::IsMissing(eta)) return Missing(code, 1);
    int c = 1;
    double value;
    if (eta < kExpLow) {
        // exp(eta) is practically 0 here, which leaves a mean of 1.
        value = 1.0;
    } else if (eta > kExpHigh) {
        value = AkMV::Missing();
        c = 2;
    } else {
        value = 1.0 - std::exp(eta);
    }
    // The lower bound is switched off to match Compute: eta = 1 gives 1 - e, about -1.718, with
    // code 0.
    return FinishInverse(value, c, false, 0.0, true, 1.0, code);
}

double AkLinkLogComp::Get1stDerivativeValue(double mu, int* code) const {
    if (!(1.0 - mu > 0.0)) return Missing(code, 1);
    return Answer(code, 0, -1.0 / (1.0 - mu));
}

double AkLinkLogComp::Get2ndDerivativeValue(double mu, int* code) const {
    if (!(1.0 - mu > 0.0)) return Missing(code, 1);
    const double p = Pow(1.0 - mu, -2.0);
    if (AkMV::IsMissing(p)) return Missing(code, 2);
    return Answer(code, 0, -p);
}

// ---- logit ----

double AkLinkLogit::Compute(double mu, int* code) const {
    if (!(mu > 0.0 && 1.0 - mu > 0.0)) return Missing(code, 1);
    return Answer(code, 0, std::log(mu / (1.0 - mu)));
}

double AkLinkLogit::GetInverseValue(double eta, int* code) const {
    if (AkMV::IsMissing(eta)) return Missing(code, 1);
    // The limits are answered directly because e / (1 + e) would become infinity over infinity
    // once exp overflowed.
    if (eta > kExpHigh) return Answer(code, 0, 1.0);
    if (eta < kExpLow) return Answer(code, 0, 0.0);
    const double e = std::exp(eta);
    return Answer(code, 0, e / (1.0 + e));
}

double AkLinkLogit::Get1stDerivativeValue(double mu, int* code) const {
    if (!(mu > 0.0 && 1.0 - mu > 0.0)) return Missing(code, 1);
    return Answer(code, 0, 1.0 / ((1.0 - mu) * mu));
}

double AkLinkLogit::Get2ndDerivativeValue(double mu, int* code) const {
    if (!(mu > 0.0 && 1.0 - mu > 0.0)) return Missing(code, 1);
    // p is the square of the first derivative. The factor 2 mu - 1 gives the sign, so the result
    // is 0 at mu = 0.5.
    const double p = Pow((1.0 - mu) * mu, -2.0);
    if (AkMV::IsMissing(p)) return Missing(code, 2);
    return Answer(code, 0, (2.0 * mu - 1.0) * p);
}

// ---- negative binomial ----

double AkLinkNegBinomial::Compute(double mu, int* code) const {
    if (!(mu > 0.0)) return Missing(code, 1);
    const double ratio = fK * mu / (1.0 + fK * mu);
    // With fK = 0 the ratio is 0 and has no logarithm, so the parameter can make a positive mu
    // fail too.
    if (!(ratio > 0.0)) return Missing(code, 1);
    return Answer(code, 0, std::log(ratio));
}

double AkLinkNegBinomial::GetInverseValue(double eta, int* code) const {
    if (AkMV::IsMissing(eta)) return Missing(code, 1);
    double value;
    if (eta > kExpHigh) {
        // For large eta, e / (1 - e) tends to -1. With a positive fK the result is negative, and
        // the range check turns it into missing with code 3.
        value = -1.0 / fK;
    } else if (eta < kExpLow) {
        value = 0.0;
    } else {
        const double e = std::exp(eta);
        // At eta = 0 the mean is unbounded.
        value = e == 1.0 ? AkMV::Missing() : e / (1.0 - e) / fK;
    }
    // For a positive fK the usable eta are below 0. With fK = 2 and eta = -ln 2, e is 0.5 and the
    // mean 0.5; any positive eta gives a negative mean and code 3.
    return FinishInverse(value, 1, true, 0.0, false, 0.0, code);
}

double AkLinkNegBinomial::Get1stDerivativeValue(double mu, int* code) const {
    if (!(mu > 0.0)) return Missing(code, 1);
    return Answer(code, 0, 1.0 / ((fK * mu + 1.0) * mu));
}

double AkLinkNegBinomial::Get2ndDerivativeValue(double mu, int* code) const {
    if (!(mu > 0.0)) return Missing(code, 1);
    const double p = Pow((fK * mu + 1.0) * mu, -2.0);
    if (AkMV::IsMissing(p)) return Missing(code, 2);
    return Answer(code, 0, -(2.0 * fK * mu + 1.0) * p);
}

// ---- negative log-log ----

double AkLinkNegLog2::Compute(double mu, int* code) const {
    if (!InUnit(mu)) return Missing(code, 1);
    return Answer(code, 0, -std::log(-std::log(mu)));
}

double AkLinkNegLog2::GetInverseValue(double eta, int* code) const {
    if (AkMV::IsMissing(eta)) return Missing(code, 1);
    double value;
    // The bounds mirror those of the complementary log-log link, since the exponent is -eta.
    if (eta > 708.0) {
        value = 1.0;
    } else if (eta < -709.0) {
        value = 0.0;
    } else {
        const double t = std::exp(-eta);
        // Once t passes 708, exp(-t) is taken as 0.
        value = t > 708.0 ? 0.0 : std::exp(-t);
    }
    return FinishInverse(value, 1, true, 0.0, true, 1.0, code);
}

double AkLinkNegLog2::Get1stDerivativeValue(double mu, int* code) const {
    if (!InUnit(mu)) return Missing(code, 1);
    // ln(mu) is negative inside the unit interval, so the slope is positive.
    return Answer(code, 0, -1.0 / (mu * std::log(mu)));
}

double AkLinkNegLog2::Get2ndDerivativeValue(double mu, int* code) const {
    if (!InUnit(mu)) return Missing(code, 1);
    const double l = std::log(mu);
    const double p = Pow(mu * l, -2.0);
    if (AkMV::IsMissing(p)) return Missing(code, 2);
    return Answer(code, 0, (l + 1.0) * p);
}

// ---- odds power ----

double AkLinkOddsPower::Compute(double mu, int* code) const {
    if (!InUnit(mu)) return Missing(code, 1);
    const double r = mu / (1.0 - mu);
    // As fAlpha goes to 0, (r^fAlpha - 1) / fAlpha tends to ln(r). This case avoids the division
    // by 0 and makes the link the logit.
    if (fAlpha == 0.0) return Answer(code, 0, std::log(r));
    const double ra = Pow(r, fAlpha);
    if (AkMV::IsMissing(ra)) return Missing(code, 2);
    // mu = 0.75 has odds of 3, so fAlpha = 2 gives (9 - 1) / 2 = 4. The inverse takes the root of
    // 1 + 2 * 4, which is 3, and returns 3 / 4.
    return Answer(code, 0, (ra - 1.0) / fAlpha);
}

double AkLinkOddsPower::GetInverseValue(double eta, int* code) const {
    if (AkMV::IsMissing(eta)) return Missing(code, 1);
    int c = 1;
    double value;
    if (fAlpha == 0.0) {
        double e = 0.0;
        AkPower::Exponent(eta, e);
        // When the exponential comes back as missing, the code stays at 1.
        value = AkMV::IsMissing(e) ? AkMV::Missing() : e / (1.0 + e);
    } else {
        const double p = Pow(1.0 + fAlpha * eta, 1.0 / fAlpha);
        // The base 1 + fAlpha * eta can be negative and then may have no real power; that case is
        // told apart by code 2.
        if (AkMV::IsMissing(p)) {
            value = AkMV::Missing();
            c = 2;
        } else {
            value = p / (1.0 + p);
        }
    }
    return FinishInverse(value, c, true, 0.0, true, 1.0, code);
}

double AkLinkOddsPower::Get1stDerivativeValue(double mu, int* code) const {
    if (!InUnit(mu)) return Missing(code, 1);
    if (fAlpha == 0.0) return Answer(code, 0, 1.0 / (mu * (1.0 - mu)));
    const double ra = Pow(mu / (1.0 - mu), fAlpha);
    if (AkMV::IsMissing(ra)) return Missing(code, 2);
    return Answer(code, 0, ra / (mu * (1.0 - mu)));
}

double AkLinkOddsPower::Get2ndDerivativeValue(double mu, int* code) const {
    if (!InUnit(mu)) return Missing(code, 1);
    if (fAlpha == 0.0) {
        const double p = Pow(mu * (1.0 - mu), -2.0);
        if (AkMV::IsMissing(p)) return Missing(code, 2);
        return Answer(code, 0, (2.0 * mu - 1.0) * p);
    }
    const double ra = Pow(mu / (1.0 - mu), fAlpha);
    if (AkMV::IsMissing(ra)) return Missing(code, 2);
    // mu = 0.5 and fAlpha = 1 give 1 / 0.25 = 4 times 0 + 2 / 0.5 = 4, that is 16.
    return Answer(code, 0, (ra / (mu * (1.0 - mu))) * ((fAlpha - 1.0) / mu + (1.0 + fAlpha) / (1.0 - mu)));
}

// ---- power ----

double AkLinkPower::Compute(double mu, int* code) const {
    double value;
    // A zero exponent stands for the logarithm, since mu^0 would be 1 for every mean.
    if (fLambda == 0.0)
        value = mu > 0.0 ? std::log(mu) : AkMV::Missing();
    else
        value = Pow(mu, fLambda);
    // This link has no separate domain code: a mu that the power or the logarithm cannot take also
    // gives code 2.
    return Answer(code, AkMV::IsMissing(value) ? 2 : 0, value);
}

double AkLinkPower::GetInverseValue(double eta, int* code) const {
    if (AkMV::IsMissing(eta)) return Missing(code, 1);
    double value;
    if (fLambda == 0.0) {
        AkPower::Exponent(eta, value);
    } else {
        // True for odd whole exponents: 3 / 2 + 0.5 = 2 is whole, 2 / 2 + 0.5 = 1.5 is not. Just
        // these let a negative eta be inverted: with fLambda = 3 and eta = -8 the root of 8 is
        // taken and negated, giving -2.
        const bool oddWhole = fLambda <= static_cast<double>(AkPower::gMachineMaxInt) &&
                              std::floor(fLambda) == fLambda &&
                              std::floor(fLambda / 2.0 + 0.5) == fLambda / 2.0 + 0.5;
        if (oddWhole && eta < 0.0) {
            // The real odd root of a negative number.
            const double root = Pow(std::fabs(eta), 1.0 / fLambda);
            value = AkMV::IsMissing(root) ? root : -root;
        } else {
            value = Pow(eta, 1.0 / fLambda);
        }
    }
    return Answer(code, AkMV::IsMissing(value) ? 2 : 0, value);
}

double AkLinkPower::Get1stDerivativeValue(double mu, int* code) const {
    if (fLambda == 0.0) {
        // The slope 1 / mu does not exist at 0.
        if (mu == 0.0) return Missing(code, 2);
        return Answer(code, 0, 1.0 / mu);
    }
    const double p = Pow(mu, fLambda - 1.0);
    if (AkMV::IsMissing(p)) return Missing(code, 2);
    return Answer(code, 0, fLambda * p);
}

double AkLinkPower::Get2ndDerivativeValue(double mu, int* code) const {
    if (fLambda == 0.0) {
        const double p = Pow(mu, -2.0);
        if (AkMV::IsMissing(p)) return Missing(code, 2);
        return Answer(code, 0, -p);
    }
    // A straight line has no curvature. mu = 0 is still refused, in line with the general formula
    // below, where it would need 0 to the power -1.
    if (fLambda == 1.0) {
        if (mu == 0.0) return Missing(code, 2);
        return Answer(code, 0, 0.0);
    }
    const double p = Pow(mu, fLambda - 2.0);
    if (AkMV::IsMissing(p)) return Missing(code, 2);
    // fLambda = 3 and mu = 2 give 2 * 3 * 2 = 12.
    return Answer(code, 0, (fLambda - 1.0) * fLambda * p);
}

// ---- probit ----

double AkLinkProbit::Compute(double mu, int* code) const {
    if (!InUnit(mu)) return Missing(code, 1);
    const double z = AkDistFun::IdfStdNorm(mu);
    if (AkMV::IsMissing(z)) return Missing(code, 2);
    return Answer(code, 0, z);
}

double AkLinkProbit::GetInverseValue(double eta, int* code) const {
    if (AkMV::IsMissing(eta)) return Missing(code, 1);
    const double value = AkDistFun::CdfStdNorm(eta);
    // The code handed on matters just when the value is missing; a valid probability is reported
    // with 0.
    return FinishInverse(value, AkMV::IsMissing(value) ? 2 : 1, true, 0.0, true, 1.0, code);
}

double AkLinkProbit::Get1stDerivativeValue(double mu, int* code) const {
    double answer;
    // Unlike the other ordinary links, the derivatives here give 0 with code 1 at exactly 0 and 1.
    if (OutsideOpenUnit(mu, code, answer)) return answer;
    const double z = AkDistFun::IdfStdNorm(mu);
    if (AkMV::IsMissing(z)) return Missing(code, 2);
    // 1 / phi(z) = exp(z^2 / 2 + ln(2 pi) / 2).
    const double t = z * z / 2.0 + kHalfLog2Pi;
    // The exponent is checked before exp is called, so an overflow shows as code 2 and not as
    // infinity.
    if (t > kExpHigh) return Missing(code, 2);
    return Answer(code, 0, std::exp(t));
}

double AkLinkProbit::Get2ndDerivativeValue(double mu, int* code) const {
    double answer;
    if (OutsideOpenUnit(mu, code, answer)) return answer;
    const double z = AkDistFun::IdfStdNorm(mu);
    if (AkMV::IsMissing(z)) return Missing(code, 2);
    // z / phi(z)^2 = sign(z) exp(ln|z| + ln(2 pi) + z^2).
    const double t = std::log(std::fabs(z)) + kLog2Pi + z * z;
    if (t > kExpHigh) return Missing(code, 2);
    // At mu = 0.5, z is 0 and its logarithm minus infinity; this branch then gives the right
    // result, 0.
    if (t < kExpLow) return Answer(code, 0, 0.0);
    const double e = std::exp(t);
    // The logarithm was taken of |z|, so the sign is put back here.
    return Answer(code, 0, z < 0.0 ? -e : e);
}

// ---- cumulative Cauchit ----

double AkLinkCumCauchit::Compute(double mu, int* code) const {
    if (!InUnit(mu)) return Missing(code, 1);
    // mu = 0.75 gives tan(pi / 4) = 1, and the inverse leads back through atan(1) / pi + 0.5.
    return Answer(code, 0, std::tan(kPi * (mu - 0.5)));
}

double AkLinkCumCauchit::GetInverseValue(double eta, int* code) const {
    if (AkMV::IsMissing(eta)) return Missing(code, 1);
    return Answer(code, 0, std::atan(eta) / kPi + 0.5);
}

double AkLinkCumCauchit::Get1stDerivativeValue(double mu, int* code) const {
    double answer;
    if (OutsideOpenUnit(mu, code, answer)) return answer;
    const double c = std::cos(kPi * (mu - 0.5));
    // The density is 1 / (pi (1 + eta^2)), and with eta = tan(a) this is cos(a)^2 / pi. Working
    // from mu avoids the huge tangents near 0 and 1.
    return Answer(code, 0, c * c / kPi);
}

double AkLinkCumCauchit::Get2ndDerivativeValue(double mu, int* code) const {
    double answer;
    if (OutsideOpenUnit(mu, code, answer)) return answer;
    const double c = std::cos(kPi * (mu - 0.5));
    // Comes from -2 tan(a) cos(a)^4 / pi with a = pi (mu - 0.5). Shifting the doubled angle by pi
    // turns the minus sign into sin(2 pi mu), so the value is positive below 0.5 and negative
    // above.
    return Answer(code, 0, std::sin(kTwoPi * mu) * (c * c) / kPi);
}

// ---- cumulative complementary log-log ----

double AkLinkCumCompLog2::Get1stDerivativeValue(double mu, int* code) const {
    double answer;
    if (OutsideOpenUnit(mu, code, answer)) return answer;
    // With t = exp(eta) the mean is 1 - exp(-t) and its slope t exp(-t); t is -ln(1 - mu) and
    // exp(-t) is 1 - mu.
    return Answer(code, 0, -(1.0 - mu) * std::log(1.0 - mu));
}

double AkLinkCumCompLog2::Get2ndDerivativeValue(double mu, int* code) const {
    double answer;
    if (OutsideOpenUnit(mu, code, answer)) return answer;
    const double l = std::log(1.0 - mu);
    // The slope t exp(-t) differentiates to t (1 - t) exp(-t), and 1 - t is 1 + l.
    return Answer(code, 0, -(1.0 + l) * (1.0 - mu) * l);
}

// ---- cumulative logit ----

double AkLinkCumLogit::Get1stDerivativeValue(double mu, int* code) const {
    double answer;
    if (OutsideOpenUnit(mu, code, answer)) return answer;
    // The reciprocal of the logit link's derivative: 0.25 at mu = 0.5, where the logit gives 4.
    return Answer(code, 0, mu * (1.0 - mu));
}

double AkLinkCumLogit::Get2ndDerivativeValue(double mu, int* code) const {
    double answer;
    if (OutsideOpenUnit(mu, code, answer)) return answer;
    return Answer(code, 0, (1.0 - 2.0 * mu) * mu * (1.0 - mu));
}

// ---- cumulative negative log-log ----

double AkLinkCumNegLog2::Get1stDerivativeValue(double mu, int* code) const {
    double answer;
    if (OutsideOpenUnit(mu, code, answer)) return answer;
    // With t = exp(-eta) the mean is exp(-t) and the slope t exp(-t), where t is -ln(mu).
    return Answer(code, 0, -mu * std::log(mu));
}

double AkLinkCumNegLog2::Get2ndDerivativeValue(double mu, int* code) const {
    double answer;
    if (OutsideOpenUnit(mu, code, answer)) return answer;
    const double l = std::log(mu);
    // The chain rule gives -(1 + l) times the slope -mu l, so the two minus signs cancel.
    return Answer(code, 0, (1.0 + l) * mu * l);
}

// ---- cumulative probit ----

double AkLinkCumProbit::Get1stDerivativeValue(double mu, int* code) const {
    // The call below names AkLinkProbit explicitly. Without that it would go to this same method
    // and recurse without end.
    double answer;
    if (OutsideOpenUnit(mu, code, answer)) return answer;
    // phi(Phi^-1(gamma)), the reciprocal of the probit link's own derivative.
    const double d = AkLinkProbit::Get1stDerivativeValue(mu, nullptr);
    if (AkMV::IsMissing(d)) return Missing(code, 2);
    // Keeps the division below from meaning 1 / 0.
    if (d == 0.0) return Answer(code, 2, 0.0);
    return Answer(code, 0, 1.0 / d);
}

double AkLinkCumProbit::Get2ndDerivativeValue(double mu, int* code) const {
    double answer;
    if (OutsideOpenUnit(mu, code, answer)) return answer;
    const double eta = Compute(mu, nullptr);
    const double d = Get1stDerivativeValue(mu, nullptr);
    if (AkMV::IsMissing(eta) || AkMV::IsMissing(d)) return Missing(code, 2);
    // The normal density has the derivative -z phi(z). Here d is already the density, from this
    // class's own first derivative, and eta is z, so the result is 0 at mu = 0.5.
    return Answer(code, 0, -eta * d);
}

} // namespace ReVero_820
