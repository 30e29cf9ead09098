/*
 * Accumulates the Pearson statistic, the sum of (observed - expected)^2 / expected.
 * CreatePearsonFunction picks the class for a distribution: the two multinomial ones take a vector
 * of counts and share AddMultinomial, the others take one mean and response and go through
 * AddTerm. An entry point that does not fit the distribution returns the missing value and leaves
 * the sum alone.
 */
#include "genlinfit/IGZLPearsonFunc.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <string>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;

IGZLPearsonFunc::~IGZLPearsonFunc() = default;

double IGZLPearsonFunc::ComputeForOrdinal(const std::vector<double>&, const std::vector<double>&, double) {
    return AkMV::Missing();
}

double IGZLPearsonFunc::ComputeForNominal(const std::vector<double>&, const std::vector<double>&, double) {
    return AkMV::Missing();
}

void IGZLPearsonFunc::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, std::string(fpName) + " display start");
    DisplayD("Pearson value is:", fValue);
    DisplayText(1L, std::string(fpName) + " display end");
}

double IGZLPearsonFunc::AddMultinomial(const std::vector<double>& c, const std::vector<double>& p, double n) {
    // Tested before the loop, so a length mismatch leaves fValue as it was.
    if (c.size() != p.size())
        return AkMV::Missing();
    for (std::size_t i = 0; i < c.size(); ++i) {
        // Keeps e above zero for the division; a category with zero or NaN probability adds
        // nothing, whatever its count.
        if (n > 0.0 && p[i] > 0.0) {
            const double e = n * p[i];
            const double d = c[i] - e;
            // With n = 10, p = {0.5, 0.5} and c = {7, 3}, each e is 5 and the call adds 4/5 + 4/5
            // = 1.6.
            fValue += d * d / e;
        }
    }
    // The running total over the calls so far, not this call's share.
    return fValue;
}

double GZLPearson::Compute(double mu, double y, double v, double f, double w, double) {
    return AddTerm(mu, y, v, f, w);
}

double GZLPearsonBinomial::Compute(double mu, double y, double v, double f, double w, double n) {
    return AddTerm(mu, y, v, f, w, n);
}

double GZLPearsonOrdinal::Compute(double, double, double, double, double, double) { return AkMV::Missing(); }

double GZLPearsonOrdinal::ComputeForOrdinal(const std::vector<double>& c, const std::vector<double>& p, double n) {
    return AddMultinomial(c, p, n);
}

double GZLPearsonNominal::Compute(double, double, double, double, double, double) { return AkMV::Missing(); }

double GZLPearsonNominal::ComputeForNominal(const std::vector<double>& c, const std::vector<double>& p, double n) {
    return AddMultinomial(c, p, n);
}

// The caller owns the returned object. Every type not listed gets GZLPearson, so the result is
// never null.
IGZLPearsonFunc* CreatePearsonFunction(AkConst::DistType type) {
    switch (type) {
    case AkConst::DIST_NOMINAL_MULTINOMIAL:
        return new GZLPearsonNominal();
    case AkConst::DIST_ORDINAL_MULTINOMIAL:
        return new GZLPearsonOrdinal();
    case AkConst::DIST_BINOMIAL:
        return new GZLPearsonBinomial();
    default:
        return new GZLPearson();
    }
}

} // namespace GZLM_NAMESPACE_800
