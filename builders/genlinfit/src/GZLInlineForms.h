#ifndef GENLINFIT_SRC_GZLINLINEFORMS_H
#define GENLINFIT_SRC_GZLINLINEFORMS_H

// The means of the two commonest canonical fits, Poisson with the log link and binomial with the
// logit link, computed in the passes themselves instead of through the link objects. Each gives
// the value lsqcore's AkLinkLog and AkLinkLogit give (the same limits and the same expression),
// so a pass that uses them sums the same numbers.

#include "statbase/core/AkMV.h"

#include <cmath>

namespace GZLM_NAMESPACE_800 {
namespace GZLInline {

// The range of the linear predictor outside which the log and logit links give their limits.
constexpr double kLinkExpLow = -708.0;
constexpr double kLinkExpHigh = 709.0;

// The inverse log link: false where the link answers missing (a missing or too large eta).
inline bool LogMean(double eta, double& mu) {
    if (AkCommon_820::AkMV::IsMissing(eta) || eta > kLinkExpHigh)
        return false;
    mu = eta < kLinkExpLow ? 0.0 : std::exp(eta);
    return true;
}

// The inverse logit link: false only for a missing eta.
inline bool LogitMean(double eta, double& mu) {
    if (AkCommon_820::AkMV::IsMissing(eta))
        return false;
    if (eta > kLinkExpHigh) {
        mu = 1.0;
    } else if (eta < kLinkExpLow) {
        mu = 0.0;
    } else {
        const double e = std::exp(eta);
        mu = e / (1.0 + e);
    }
    return true;
}

} // namespace GZLInline
} // namespace GZLM_NAMESPACE_800

#endif
