#include "statbase/stats/AkHistogramData.h"

#include "stats/AkChartBin.h"

#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/pmml/AkTabrixTags.h"

#include <cmath>
#include <cstddef>

namespace ReVero_820 {

using AkCommon_820::AkMV;

AkHistogramData::AkHistogramData()
    : fNBins(1), fBinWidth(0.0), fMin(-1.0), fMax(1.0), fTrackVariance(false), fSecondMoment(AkMV::Missing()) {}

AkHistogramData::AkHistogramData(int nBins, double minimum, double maximum, bool trackVariance)
    : fNBins(1), fBinWidth(0.0), fMin(minimum), fMax(maximum), fTrackVariance(trackVariance),
      fSecondMoment(AkMV::Missing()) {
    if (nBins > 1 && minimum < maximum) {
        fNBins = nBins;
        fBinWidth = (maximum - minimum) / nBins;
    }
    fvBinMeans.assign(static_cast<std::size_t>(fNBins), AkMV::Missing());
    fvBinFreq.assign(static_cast<std::size_t>(fNBins), 0.0);
    fvBinWeight.assign(static_cast<std::size_t>(fNBins), 0.0);
}

AkHistogramData::~AkHistogramData() = default;

int AkHistogramData::BinIndex(double value) const {
    return detail::ChartBinIndex(value, fMin, fBinWidth, fNBins);
}

bool AkHistogramData::UpdateData(double frequencyWeight, double regressionWeight, double value) {
    const int bin = BinIndex(value);
    if (bin < 0 || static_cast<std::size_t>(bin) >= fvBinMeans.size())
        return false;
    const double w = frequencyWeight * regressionWeight;
    const double t0 = fTotalCombined;
    const double t = t0 + w;
    fTotalCombined = t;
    // A record of zero combined weight (or one that brings the total to 0) counts but moves
    // no weighted mean.
    if (w != 0.0 && t != 0.0) {
        const double h = (value - fMean) * w / t;
        const double mean = fMean + h;
        fMean = 2.0 * std::ldexp(1.0, -52) * std::fabs(fMean) > std::fabs(mean) ? 0.0 : mean;
        if (fTrackVariance) {
            const double m = AkMV::IsMissing(fSecondMoment) ? 0.0 : fSecondMoment;
            fSecondMoment = (t0 / w) * h * h + (t0 / t) * m;
        }
    }
    fRecordCount += 1.0;
    fTotalFreq += frequencyWeight;

    double& binMean = fvBinMeans[static_cast<std::size_t>(bin)];
    double& binWeight = fvBinWeight[static_cast<std::size_t>(bin)];
    if (AkMV::IsMissing(binMean))
        binMean = 0.0;
    binWeight += w;
    fvBinFreq[static_cast<std::size_t>(bin)] += frequencyWeight;
    if (binWeight != 0.0)
        binMean += (value - binMean) * w / binWeight;
    return true;
}

double AkHistogramData::GetStdDev() const {
    if (!fTrackVariance || !(fTotalCombined > 1.0) || AkMV::IsMissing(fSecondMoment))
        return 0.0;
    return std::sqrt(fSecondMoment * fTotalCombined / (fTotalCombined - 1.0));
}

const AkXML_820::AkVariateData& AkHistogramData::GenerateAkVariateData(const std::string& name) {
    if (!fData.fCounts.empty())
        return fData;
    AkXML_820::AkXMLCounts counts;
    counts.fTotalFreq = fTotalFreq;
    fData.fCounts.push_back(counts);

    AkXML_820::AkXMLCoordinates observed;
    observed.fType = 1;
    observed.fFeature = AkTabrixTags::XML_VAL_OBSERVED;
    if (!name.empty())
        observed.fField = name;
    AkXML_820::AkXMLCoordinates frequency;
    frequency.fType = 1;
    frequency.fFeature = AkTabrixTags::XML_VAL_frequency;
    for (std::size_t b = 0; b < fvBinFreq.size(); ++b) {
        if (fvBinFreq[b] > 0.0) {
            observed.fDoubleValues.push_back(fvBinMeans[b]);
            frequency.fDoubleValues.push_back(fvBinFreq[b]);
        }
    }
    fData.fCoordinates.push_back(observed);
    fData.fCoordinates.push_back(frequency);

    fData.fStatIsText = false;
    fData.fStatNames.push_back("mean");
    fData.fStatValues.push_back(fMean);
    if (fTrackVariance) {
        fData.fStatNames.push_back("stdDeviation");
        fData.fStatValues.push_back(GetStdDev());
    }
    return fData;
}

void AkHistogramData::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "AkHistogramData display start");
    DisplayI("The number of bins", fNBins);
    DisplayD("The length of a bin", fBinWidth);
    DisplayDV("The means of each bin", fvBinMeans, false);
    DisplayDV("N cases of each bin considering frequency weight only", fvBinFreq, false);
    DisplayDV("The weighted (both frequency and regression weight) N cases", fvBinWeight, false);
    DisplayD("Minimum value from constructor", fMin);
    DisplayD("Maximum value from constructor", fMax);
    DisplayD("Weighted number of cases including both weights", fTotalCombined);
    DisplayD("Total frequency weight", fTotalFreq);
    DisplayD("The total unweighted number of cases", fRecordCount);
    DisplayD("The mean of all cases", fMean);
    DisplayD("The second moment around mean", fSecondMoment);
    DisplayText(1, "AkHistogramData display end");
}

} // namespace ReVero_820
