#ifndef STATBASE_AKHISTOGRAMDATA_H
#define STATBASE_AKHISTOGRAMDATA_H

#include "statbase/pmml/AkVariateData.h"

#include <string>
#include <vector>

namespace ReVero_820 {

// Weights and means per equal-width bin of a continuous value over a fixed range, with the
// overall weighted mean and (optionally) second moment, for a histogram in a Tabrix
// document. A record's combined weight is its frequency weight times its regression weight.
class AkHistogramData {
public:
    // A placeholder: one bin, range -1 to 1, no bin storage; it is not updated.
    AkHistogramData();
    // One bin (width 0) when nBins < 2 or the minimum is not below the maximum; otherwise
    // nBins bins of width (maximum - minimum) / nBins.
    AkHistogramData(int nBins, double minimum, double maximum, bool trackVariance);
    virtual ~AkHistogramData();

    // Counts a record in its bin; values outside the range land in the first or last bin.
    // A missing or NaN value has no bin and is not counted (false); otherwise true.
    bool UpdateData(double frequencyWeight, double regressionWeight, double value);

    // Fills the chart data once (a later call returns it unchanged): one counts record with
    // the total frequency weight; two real lists, the bin means (feature "observed", field =
    // name when not empty) and the bin frequencies (feature "frequency"), of the bins with a
    // frequency above 0; the statistics "mean" and, with tracking, "stdDeviation".
    const AkXML_820::AkVariateData& GenerateAkVariateData(const std::string& name);

    double GetTotalWeight() const { return fTotalFreq; }
    double GetMean() const { return fMean; }
    // With tracking on and a total combined weight W above 1, sqrt(M W / (W - 1)); else 0.
    double GetStdDev() const;

    // The bin of a value: (value - minimum) / width truncated, clamped to 0 .. bins - 1 (0
    // with one bin); -1 for a missing or NaN value.
    int BinIndex(double value) const;
    int GetNBins() const { return fNBins; }
    double GetBinWidth() const { return fBinWidth; }
    const std::vector<double>& GetBinMeans() const { return fvBinMeans; }
    const std::vector<double>& GetBinFrequencies() const { return fvBinFreq; }
    const std::vector<double>& GetBinWeights() const { return fvBinWeight; }
    double GetTotalCombinedWeight() const { return fTotalCombined; }
    double GetRecordCount() const { return fRecordCount; }
    double GetSecondMoment() const { return fSecondMoment; }

    void Display() const;

private:
    int fNBins;
    double fBinWidth;
    std::vector<double> fvBinMeans;
    std::vector<double> fvBinFreq;
    std::vector<double> fvBinWeight;
    double fMin;
    double fMax;
    bool fTrackVariance;
    double fTotalCombined = 0.0;
    double fTotalFreq = 0.0;
    double fRecordCount = 0.0;
    double fMean = 0.0;
    double fSecondMoment;
    AkXML_820::AkVariateData fData;
};

} // namespace ReVero_820

#endif
