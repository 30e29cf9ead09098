/*
 * Sums the deviance of a fitted model record by record, with one class for each distribution.
 * CreateDevianceFunction picks the class; the caller then feeds Compute, or ComputeForOrdinal and
 * ComputeForNominal for the multinomial types, and accepted records go into the running fValue.
 * Where a guard here finds values outside the domain of the formula, the method returns the
 * missing value and leaves the sum as it was.
 */
#include "genlinfit/IGZLDevianceFunc.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"

#include <cmath>
#include <string>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using ReVero_820::AkPower;

// Guards follow one rule: "needs x > 0" is written !(x > 0) and refuses a NaN, a plain
// ordered test such as x <= 0 lets a NaN through to the arithmetic.

IGZLDevianceFunc::~IGZLDevianceFunc() = default;

// The base versions answer missing, so a class overrides only the form that suits its kind of
// response.
double IGZLDevianceFunc::ComputeForOrdinal(const std::vector<double>&, const std::vector<double>&, double) {
    return AkMV::Missing();
}

double IGZLDevianceFunc::ComputeForNominal(const std::vector<double>&, const std::vector<double>&, double) {
    return AkMV::Missing();
}

// Ignoring the value by default lets a caller set a parameter without knowing whether the
// distribution has one.
void IGZLDevianceFunc::SetParam(double) {}

void IGZLDevianceFunc::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, std::string(fpName) + " display start");
    DisplayD("Deviance value", fValue);
    DisplayText(1L, std::string(fpName) + " display end");
}

double IGZLDevianceFunc::AddMultinomial(const std::vector<double>& c, const std::vector<double>& p, double n) {
    // Tested before the loop, so vectors that do not match leave fValue untouched rather than half
    // updated.
    if (c.size() != p.size())
        return AkMV::Missing();
    for (std::size_t i = 0; i < c.size(); ++i) {
        // p[i] * n is the expected count. An empty cell adds nothing, which is the limit of c ln c
        // at 0, and log never sees 0. With c = {3, 1}, p = {0.5, 0.5} and n = 4 the two cells add
        // 2.433 and -1.386, together 1.046.
        if (c[i] > 0.0 && n > 0.0 && p[i] > 0.0)
            fValue += 2.0 * c[i] * std::log(c[i] / (p[i] * n));
    }
    return fValue;
}

double GZLDevianceNormal::Compute(double mu, double y, double f, double w, double, double) {
    const double d = y - mu;
    return Add(f * w * d * d);
}

double GZLDevianceBinomial::Compute(double mu, double y, double f, double w, double n, double) {
    return AddTerm(mu, y, f, w, n);
}

double GZLDevianceGamma::Compute(double mu, double y, double f, double w, double, double) {
    if (!(mu > 0.0) || !(y > 0.0))
        return AkMV::Missing();
    const double ratio = y / mu;
    // The bracket is 0 at y = mu and positive elsewhere. For y = 2, mu = 1 and unit weights the
    // term is 2 * (2 - 0.693 - 1) = 0.614.
    return Add(2.0 * f * w * (ratio - std::log(ratio) - 1.0));
}

double GZLDevianceInvGaussian::Compute(double mu, double y, double f, double w, double, double) {
    if (mu == 0.0 || !(y > 0.0))
        return AkMV::Missing();
    // Same as (y - mu)^2 / (mu^2 * y) once divided by y below, but without squaring mu. y = 2 and
    // mu = 1 give 1 / 2 = 0.5.
    const double d = y / mu - 1.0;
    return Add(f * w * d * d / y);
}

double GZLDevianceNegBinomial::Compute(double mu, double y, double f, double w, double, double) {
    const double c = 2.0 * f * w;
    if (mu > 0.0 && y > 0.0) {
        const double r = 1.0 / fK;
        if (r == 0.0)
            return AkMV::Missing();
        // With y = 2, mu = 1 and k = 1, a is 2 ln 2 = 1.386 and b is 3 ln 1.5 = 1.216, so unit
        // weights add 0.340.
        const double a = y * std::log(y / mu);
        const double b = (r + y) * std::log((r + y) / (mu + r));
        // Equal parts (y = mu) are a perfect fit: the unit deviance is 0, the record is good.
        if (a == b)
            return fValue;
        return Add(c * (a - b));
    }
    // At y = 0 the general form would need log(0). Its limit is ln(1 + k * mu) / k, so k = 0.5 and
    // mu = 2 with unit weights add 2 * 0.693 / 0.5 = 2.773.
    if (y == 0.0 && fK > 0.0 && 1.0 + fK * mu > 0.0)
        return Add(c * std::log(1.0 + fK * mu) / fK);
    return AkMV::Missing();
}

void GZLDevianceNegBinomial::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, std::string(fpName) + " display start");
    DisplayD("Deviance value", fValue);
    DisplayD("Parameter k of the negative binomial distribution", fK);
    DisplayText(1L, std::string(fpName) + " display end");
}

double GZLDeviancePoisson::Compute(double mu, double y, double f, double w, double, double) {
    return AddTerm(mu, y, f, w);
}

// One mean cannot describe several categories; the cell counts have to come through
// ComputeForOrdinal.
double GZLDevianceOrdinal::Compute(double, double, double, double, double, double) { return AkMV::Missing(); }

double GZLDevianceOrdinal::ComputeForOrdinal(const std::vector<double>& c, const std::vector<double>& p, double n) {
    return AddMultinomial(c, p, n);
}

// A zero response needs no case of its own: 0 raised to 2 - p > 0 is 0.
double GZLDevianceTweedie::Compute(double mu, double y, double f, double w, double, double) {
    const double p = fP;
    // p strictly between 1 and 2 keeps both factors of the divisor below away from 0, and mu = 0
    // could not be raised to the negative power 1 - p.
    if (!(p > 1.0) || !(p < 2.0) || mu == 0.0)
        return AkMV::Missing();
    double y2p = 0.0, mu1p = 0.0, mu2p = 0.0;
    AkPower::Power(y, 2.0 - p, y2p);
    AkPower::Power(mu, 1.0 - p, mu1p);
    AkPower::Power(mu, 2.0 - p, mu2p);
    if (AkMV::IsMissing(y2p) || AkMV::IsMissing(mu1p) || AkMV::IsMissing(mu2p))
        return AkMV::Missing();
    // For p = 1.5, y = 4, mu = 1 and unit weights the bracket is -0.5 + 2 - 2 = -0.5 and the
    // divisor is -0.25, so t = 4.
    const double t = 2.0 * f * w * ((1.0 - p) * mu2p + y2p - y * (2.0 - p) * mu1p) / ((2.0 - p) * (1.0 - p));
    return Add(t);
}

double GZLDevianceNominal::Compute(double, double, double, double, double, double) { return AkMV::Missing(); }

double GZLDevianceNominal::ComputeForNominal(const std::vector<double>& c, const std::vector<double>& p, double n) {
    return AddMultinomial(c, p, n);
}

// param reaches only the negative binomial and Tweedie classes; the other types ignore it. The
// caller receives an object made with new, or null for an unlisted type.
IGZLDevianceFunc* CreateDevianceFunction(AkConst::DistType type, double param) {
    switch (type) {
    case AkConst::DIST_NORMAL:
        return new GZLDevianceNormal();
    case AkConst::DIST_BINOMIAL:
        return new GZLDevianceBinomial();
    case AkConst::DIST_GAMMA:
        return new GZLDevianceGamma();
    case AkConst::DIST_INVERSE_GAUSSIAN:
        return new GZLDevianceInvGaussian();
    case AkConst::DIST_NEGATIVE_BINOMIAL:
        return new GZLDevianceNegBinomial(param);
    case AkConst::DIST_POISSON:
        return new GZLDeviancePoisson();
    case AkConst::DIST_ORDINAL_MULTINOMIAL:
        return new GZLDevianceOrdinal();
    case AkConst::DIST_TWEEDIE:
        return new GZLDevianceTweedie(param);
    case AkConst::DIST_NOMINAL_MULTINOMIAL:
        return new GZLDevianceNominal();
    default:
        return nullptr;
    }
}

} // namespace GZLM_NAMESPACE_800
