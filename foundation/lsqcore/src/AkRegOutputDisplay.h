#ifndef LSQCORE_AKREGOUTPUTDISPLAY_H
#define LSQCORE_AKREGOUTPUTDISPLAY_H

// The display lines the output statistics of the regression components share, read through
// their interface.

#include "lsqcore/AkFactorCounts.h"
#include "lsqcore/IAkRegOutputStats.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/matrix/AkSymMatrix.h"

namespace ReVero_820 {

// Means, factor counts, estimates, each parameter with its estimate and redundancy (when its
// statistics are there), the total weights and the degrees of freedom.
inline void DisplayRegOutputBasics(const IAkRegOutputStats& stats) {
    using namespace AkDisplay_820;
    DisplayDV("fMeanValues", stats.GetMeanValues(), false);
    DisplayText(1L, "fFactorCounts:");
    stats.GetFactorCounts().Display();
    DisplayDV("fParamEstimates", stats.GetParamEstimates(), false);
    const std::vector<AkRegrParameter>& parameters = stats.GetParameters();
    const std::vector<AkRegrParameterStats>& paramStats = stats.GetParamStats();
    DisplayI("fParameters and fParamStats: total model parameters", static_cast<int>(parameters.size()));
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        parameters[i].Display();
        if (i < paramStats.size()) {
            DisplayD("Parameter estimate", paramStats[i].estimate);
            DisplayB("Redundant", paramStats[i].redundant);
        }
    }
    DisplayD("fTotalFreqWeight", stats.GetTotalFreqWeight());
    DisplayD("fTotalRegrWeight", stats.GetTotalRegrWeight());
    DisplayD("fNDegFreedom", stats.GetNDegFreedom());
}

// The covariance matrix of the estimates, when there is one.
inline void DisplayRegOutputCovariance(const IAkRegOutputStats& stats) {
    if (const AkSymMatrix* covariance = stats.GetCovarianceMatrix()) {
        AkDisplay_820::DisplayText(1L, "Covariance matrix:");
        covariance->Display();
    }
}

} // namespace ReVero_820

#endif
