#ifndef AUTOLINFIT_ALMDIAGNOSTICSINFO_H
#define AUTOLINFIT_ALMDIAGNOSTICSINFO_H

// The result records of the residual diagnostics pass: the observed-versus-predicted scatter
// data, the normal QQ and PP plots and the histogram of the studentized residuals, the target
// histogram and the records with the largest Cook's distances. Plain values with a diagnostic
// dump.

#include "statbase/core/AkMV.h"

#include <string>
#include <utility>
#include <vector>

namespace AkALM_820 {

/// Observed-versus-predicted data: one (mean observed, mean predicted) pair per non-empty cell
/// of the grid over the target's range, or per kept record when the data are not binned, and
/// its count (summed frequency weights), in the same order.
struct ALMScatterPlotInfo {
    std::vector<std::pair<double, double>> meansObservedPredicted;
    std::vector<double> counts;

    void Display() const;
};

/// Normal quantile-quantile plot of the studentized residuals.
struct ALMQQPlotInfo {
    std::vector<double> quantiles;        // "Quan vector": the observed quantiles
    std::vector<double> normalQuantiles;  // "Quan normal vector": the matching standard normal quantiles

    void Display() const;
};

/// Normal probability-probability plot of the studentized residuals.
struct ALMPPPlotInfo {
    std::vector<double> cumulativeProportions;  // "CumPer vector"
    std::vector<double> normalProbabilities;    // "CumProb vector"

    void Display() const;
};

/// A histogram: the means and counts of its non-empty bins (and outlier entries), the mean,
/// the total count and the standard deviation of all values.
struct ALMHistogram {
    std::vector<double> binMeans;
    std::vector<double> binCounts;
    double mean = AkCommon_820::AkMV::kMissing;
    double count = 0.0;
    double stdDeviation = AkCommon_820::AkMV::kMissing;

    void Display() const;
};

/// One record beyond the Cook's distance threshold: its identifier (a number, missing when the
/// identifier is a text or there is none), its identifier text (empty when none), Cook's
/// distance, predicted and observed value.
struct ALMCooksDistInfo {
    double recordID = AkCommon_820::AkMV::kMissing;
    std::string recordLabel;
    double cooksDistance = AkCommon_820::AkMV::kMissing;
    double predictedValue = AkCommon_820::AkMV::kMissing;
    double observedValue = AkCommon_820::AkMV::kMissing;

    /// By text when this record's identifier is missing, else by number.
    bool operator<(const ALMCooksDistInfo& other) const;
    void Display() const;
};

} // namespace AkALM_820

#endif
