#ifndef GENLINFIT_SRC_GZLINLINEFORMS_H
#define GENLINFIT_SRC_GZLINLINEFORMS_H

// The means of the two commonest canonical fits, Poisson with the log link and binomial with the
// logit link, computed in the passes themselves instead of through the link objects: the limits
// and the expression of lsqcore's AkLinkLog and AkLinkLogit, with e^eta given by the caller
// (BlockExp's, within 2 units in the last place of std::exp's), so that every pass that takes
// e^eta from BlockExp sums the same numbers.

#include "lanes/GZLLanes.h"
#include "statbase/core/AkMV.h"

#include <cmath>
#include <cstddef>

namespace GZLM_NAMESPACE_800 {
namespace GZLInline {

// The range of the linear predictor outside which the log and logit links give their limits.
constexpr double kLinkExpLow = -708.0;
constexpr double kLinkExpHigh = 709.0;

// The inverse log link given e^eta (from BlockExp, for eta inside the links' range): false where
// the link answers missing (a missing or too large eta).
inline bool LogMeanFrom(double eta, double e, double& mu) {
    if (AkCommon_820::AkMV::IsMissing(eta) || eta > kLinkExpHigh)
        return false;
    mu = eta < kLinkExpLow ? 0.0 : e;
    return true;
}

// The inverse logit link given e^eta likewise: false only for a missing eta.
inline bool LogitMeanFrom(double eta, double e, double& mu) {
    if (AkCommon_820::AkMV::IsMissing(eta))
        return false;
    if (eta > kLinkExpHigh)
        mu = 1.0;
    else if (eta < kLinkExpLow)
        mu = 0.0;
    else
        mu = e / (1.0 + e);
    return true;
}

// How many rows LinearPredictors sums side by side on the scalar road.
constexpr int kLinearPredictorInterleave = 4;
// From how many rows LinearPredictors takes the lanes road.
constexpr int kLinearPredictorLaneRows = 8;

// eta[t] = offset[t * offsetStride] + sum_i x_t[i] beta[i] for `rows` rows of `width` values
// each, every row summed in column order, kLinearPredictorInterleave rows side by side, each with
// its own sum (their chains of additions overlap); the last rows one at a time.
inline void LinearPredictorsInterleaved(const double* x, int width, int rows, const double* beta,
                                        const double* offset, std::size_t offsetStride, double* eta) {
    const std::size_t w = static_cast<std::size_t>(width);
    int t = 0;
    for (; t + kLinearPredictorInterleave <= rows; t += kLinearPredictorInterleave) {
        const std::size_t at = static_cast<std::size_t>(t);
        const double* x0 = x + at * w;
        const double* x1 = x0 + w;
        const double* x2 = x1 + w;
        const double* x3 = x2 + w;
        double e0 = offset[at * offsetStride];
        double e1 = offset[(at + 1) * offsetStride];
        double e2 = offset[(at + 2) * offsetStride];
        double e3 = offset[(at + 3) * offsetStride];
        for (int i = 0; i < width; ++i) {
            const double b = beta[i];
            e0 += x0[i] * b;
            e1 += x1[i] * b;
            e2 += x2[i] * b;
            e3 += x3[i] * b;
        }
        eta[at] = e0;
        eta[at + 1] = e1;
        eta[at + 2] = e2;
        eta[at + 3] = e3;
    }
    for (; t < rows; ++t) {
        const double* xt = x + static_cast<std::size_t>(t) * w;
        double e = offset[static_cast<std::size_t>(t) * offsetStride];
        for (int i = 0; i < width; ++i)
            e += xt[i] * beta[i];
        eta[t] = e;
    }
}

// LinearPredictorsInterleaved's results in RegisterLanes() lanes from kLinearPredictorLaneRows
// rows (LinearPredictorsInRegisterLanes, lanes/GZLLanes.h).
inline void LinearPredictors(const double* x, int width, int rows, const double* beta, const double* offset,
                             std::size_t offsetStride, double* eta) {
    if (rows < kLinearPredictorLaneRows)
        LinearPredictorsInterleaved(x, width, rows, beta, offset, offsetStride, eta);
    else
        LinearPredictorsInRegisterLanes(x, width, rows, beta, offset, offsetStride, eta);
}

} // namespace GZLInline
} // namespace GZLM_NAMESPACE_800

#endif
