/*
 * Prints the plot, histogram and Cook's distance records that accompany a fitted model, and
 * defines the order of the distance records. Each Display frames its stored fields between a start
 * and an end line and changes nothing. Paired vectors, such as the two sets of quantiles, are
 * printed one after the other, not point by point.
 */
#include "autolinfit/output/ALMDiagnosticsInfo.h"

#include "statbase/core/AkDisplay.h"

namespace AkALM_820 {

using namespace AkDisplay_820;

void ALMScatterPlotInfo::Display() const {
    DisplayText(1L, "Start display of ALMScatterPlotInfo");
    DisplayVPD("Means of observed and predicted values", meansObservedPredicted);
    DisplayDV("Counts", counts, false);
    DisplayText(1L, "End display of ALMScatterPlotInfo");
}

void ALMQQPlotInfo::Display() const {
    DisplayText(1L, "Start display of ALMQQPlotInfo");
    DisplayDV("Quan vector", quantiles, false);
    DisplayDV("Quan normal vector", normalQuantiles, false);
    DisplayText(1L, "End display of ALMQQPlotInfo");
}

void ALMPPPlotInfo::Display() const {
    DisplayText(1L, "Start display of ALMPPPlotInfo");
    DisplayDV("CumPer vector", cumulativeProportions, false);
    DisplayDV("CumProb vector", normalProbabilities, false);
    DisplayText(1L, "End display of ALMPPPlotInfo");
}

void ALMHistogram::Display() const {
    DisplayText(1L, "Start display of ALMHistogram");
    DisplayDV("Bin means", binMeans, false);
    DisplayDV("Bin counts", binCounts, false);
    DisplayD("Mean", mean);
    DisplayD("Count", count);
    DisplayD("Standard deviation", stdDeviation);
    DisplayText(1L, "End display of ALMHistogram");
}

// The distance takes no part in the order: identifier 3 with distance 0.9 comes before identifier
// 7 with distance 2.0. Labels decide when this record's identifier is missing.
bool ALMCooksDistInfo::operator<(const ALMCooksDistInfo& other) const {
    if (AkCommon_820::AkMV::IsMissing(recordID)) return recordLabel < other.recordLabel;
    return recordID < other.recordID;
}

void ALMCooksDistInfo::Display() const {
    DisplayText(1L, "Start display of ALMCooksDistInfo");
    DisplayD("Record identifier", recordID);
    DisplayS("Record label", recordLabel);
    DisplayD("Cook's distance", cooksDistance);
    DisplayD("Predicted value", predictedValue);
    DisplayD("Observed value", observedValue);
    DisplayText(1L, "End display of ALMCooksDistInfo");
}

} // namespace AkALM_820
