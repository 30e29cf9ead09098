#include "statbase/stats/AkScatterPlotData.h"

#include "stats/AkChartBin.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/pmml/AkTabrixTags.h"

#include <cstddef>

namespace ReVero_820 {

namespace {

// The bins and width of one axis in grid mode.
void AxisBins(int nBins, double minimum, double maximum, int& bins, double& width) {
    if (nBins >= 2 && maximum > minimum) {
        bins = nBins;
        width = (maximum - minimum) / nBins;
    } else {
        bins = 1;
        width = maximum > minimum ? maximum - minimum : 0.0;
    }
}

} // namespace

AkScatterPlotData::AkScatterPlotData()
    : fNBinsX(1), fNBinsY(1), fWidthX(2.0), fWidthY(2.0), fMinX(-1.0), fMaxX(1.0), fMinY(-1.0), fMaxY(1.0),
      fBinned(false) {}

AkScatterPlotData::AkScatterPlotData(int nBinsX, int nBinsY, double minX, double minY, double maxX, double maxY,
                                     bool binned)
    : fNBinsX(1), fNBinsY(1), fWidthX(0.0), fWidthY(0.0), fMinX(minX), fMaxX(maxX), fMinY(minY), fMaxY(maxY),
      fBinned(binned) {
    AxisBins(nBinsX, minX, maxX, fNBinsX, fWidthX);
    AxisBins(nBinsY, minY, maxY, fNBinsY, fWidthY);
    if (fBinned) {
        const std::vector<double> column(static_cast<std::size_t>(fNBinsY), 0.0);
        fvXMeans.assign(static_cast<std::size_t>(fNBinsX), column);
        fvYMeans = fvXMeans;
        fvCellFreq = fvXMeans;
        fvCellWeight = fvXMeans;
    }
    AkXML_820::AkXMLCounts counts;
    counts.fTotalFreq = 0.0;
    fData.fCounts.push_back(counts);
    fData.fCoordinates.resize(3);
    for (AkXML_820::AkXMLCoordinates& c : fData.fCoordinates)
        c.fType = 1;
    fData.fCoordinates[2].fFeature = AkTabrixTags::XML_VAL_frequency;
}

AkScatterPlotData::~AkScatterPlotData() = default;

bool AkScatterPlotData::UpdateData(double frequencyWeight, double regressionWeight, double x, double y) {
    const int ix = detail::ChartBinIndex(x, fMinX, fWidthX, fNBinsX);
    const int iy = detail::ChartBinIndex(y, fMinY, fWidthY, fNBinsY);
    if (ix < 0 || iy < 0)
        return false;
    if (!fBinned) {
        if (fData.fCoordinates.size() < 3 || fData.fCounts.empty())
            return false;  // the placeholder holds no chart lists
        fData.fCounts[0].fTotalFreq += frequencyWeight;
        fData.fCoordinates[0].fDoubleValues.push_back(x);
        fData.fCoordinates[1].fDoubleValues.push_back(y);
        fData.fCoordinates[2].fDoubleValues.push_back(frequencyWeight);
        return true;
    }
    const std::size_t cx = static_cast<std::size_t>(ix);
    const std::size_t cy = static_cast<std::size_t>(iy);
    fRecordCount += 1.0;
    const double w = frequencyWeight * regressionWeight;
    fTotalCombined += w;
    fTotalFreq += frequencyWeight;
    double& c = fvCellWeight[cx][cy];
    c += w;
    fvCellFreq[cx][cy] += frequencyWeight;
    if (c != 0.0) {
        double& mx = fvXMeans[cx][cy];
        double& my = fvYMeans[cx][cy];
        mx += (x - mx) * w / c;
        my += (y - my) * w / c;
    }
    return true;
}

const AkXML_820::AkVariateData& AkScatterPlotData::GetAkVariateData(const std::string& xField,
                                                                    const std::string& xFeature,
                                                                    const std::string& xStatistic,
                                                                    const std::string& yField,
                                                                    const std::string& yFeature,
                                                                    const std::string& yStatistic) {
    if (fData.fCoordinates.size() < 3 || fData.fCounts.empty())
        return fData;
    AkXML_820::AkXMLCoordinates& xs = fData.fCoordinates[0];
    AkXML_820::AkXMLCoordinates& ys = fData.fCoordinates[1];
    AkXML_820::AkXMLCoordinates& fs = fData.fCoordinates[2];
    xs.fField = xField;
    xs.fFeature = xFeature;
    xs.fStatistic = xStatistic;
    ys.fField = yField;
    ys.fFeature = yFeature;
    ys.fStatistic = yStatistic;
    if (fBinned && fData.fCounts[0].fTotalFreq == 0.0) {
        fData.fCounts[0].fTotalFreq = fTotalFreq;
        for (std::size_t i = 0; i < fvCellFreq.size(); ++i) {
            for (std::size_t j = 0; j < fvCellFreq[i].size(); ++j) {
                if (fvCellFreq[i][j] > 0.0) {
                    xs.fDoubleValues.push_back(fvXMeans[i][j]);
                    ys.fDoubleValues.push_back(fvYMeans[i][j]);
                    fs.fDoubleValues.push_back(fvCellFreq[i][j]);
                }
            }
        }
    }
    return fData;
}

void AkScatterPlotData::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "AkScatterPlotData display start");
    DisplayI("The number of bins for X", fNBinsX);
    DisplayI("The number of bins for Y", fNBinsY);
    DisplayD("The length of a bin for X", fWidthX);
    DisplayD("The length of a bin for Y", fWidthY);
    DisplayDVV("The means for X in each bin ", fvXMeans, false);
    DisplayDVV("The means for Y in each bin ", fvYMeans, false);
    DisplayDVV("N cases of each bin considering frequency weight only", fvCellFreq, false);
    DisplayDVV("The weighted (frequency and regression weight) N cases", fvCellWeight, false);
    DisplayD("Minimum X value from constructor", fMinX);
    DisplayD("Maximum X value from constructor", fMaxX);
    DisplayD("Minimum Y value from constructor", fMinY);
    DisplayD("Maximum Y value from constructor", fMaxY);
    DisplayD("Weighted number of cases including both weights", fTotalCombined);
    DisplayD("Total frequency weight", fTotalFreq);
    DisplayD("The total unweighted number of cases", fRecordCount);
    DisplayText(1, "AkScatterPlotData display end");
}

} // namespace ReVero_820
