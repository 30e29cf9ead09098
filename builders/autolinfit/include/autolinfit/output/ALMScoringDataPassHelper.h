#ifndef AUTOLINFIT_ALMSCORINGDATAPASSHELPER_H
#define AUTOLINFIT_ALMSCORINGDATAPASSHELPER_H

#include <utility>
#include <vector>

namespace AkALM_820 {

/// A one-pass accumulator of the residual diagnostics: n equal bins over [min, max] with the
/// weighted mean and count of each bin, the values below min and above max as (value, count)
/// outlier pairs, running weighted moments of every value, and a grid of n x n cells of
/// (observed, predicted) means for scatter data (with n = 0 the first kMaxRawPoints points are
/// kept instead).
///
/// Bins: the bin of x is trunc((x - min) / width), one lower when x lies within kEdgeTolerance
/// of that bin's left edge, limited to 0 .. n - 1: a value on a cut point belongs to the lower
/// bin and min to the first.
class ALMScoringDataPassHelper {
public:
    /// n bins over [min, max]; the width is (max - min) / n, missing for n <= 0. An
    /// accumulator of histograms alone (keepsPoints false) holds neither grid nor raw points
    /// and ignores (observed, predicted) points: a grid of 400 bins would take 160,000 cells
    /// to allocate and clear for nothing.
    ALMScoringDataPassHelper(int n, double min, double max, bool keepsPoints = true);

    /// One value with frequency weight f and weight f * multiplier: into the moments, then
    /// into an outlier pair (values within kEdgeTolerance share one) or its bin.
    void UpdateOneData(double freqWeight, double multiplier, double value);
    /// One (observed, predicted) point: into its grid cell (values outside the range go to the
    /// edge cells), or, without a grid, kept as a raw point while fewer than kMaxRawPoints are;
    /// ignored when the accumulator keeps no points.
    void UpdateDataForObserveVSPredicted(double freqWeight, double multiplier, double observed, double predicted);

    const std::vector<double>& GetMeansOfBins() const { return fvBinMeans; }
    const std::vector<double>& GetCountsOfBins() const { return fvBinCounts; }
    const std::vector<double>& GetWeightsOfBins() const { return fvBinWeights; }
    const std::vector<double>& GetCutPointOfBins() const { return fvCutPoints; }
    const std::vector<std::pair<double, double>>& GetLeftOutlierMeansCounts() const { return fvLeftOutliers; }
    const std::vector<std::pair<double, double>>& GetRightOutlierMeansCounts() const { return fvRightOutliers; }
    /// Per grid cell (or raw slot): (mean observed, mean predicted); empty when the accumulator
    /// keeps no points.
    const std::vector<std::pair<double, double>>& GetMeansObserveVSPredicted() const { return fvCellMeans; }
    /// Per grid cell (or raw slot): the summed frequency weights.
    const std::vector<double>& GetCountsObserveVSPredicted() const { return fvCellCounts; }
    double GetMean() const { return fMean; }
    double GetTotalWeight() const { return fTotalWeight; }
    double GetTotalFreqCount() const { return fTotalFreqCount; }
    /// The weighted sum of squared deviations about the mean, not yet divided.
    double GetStdDeviation() const { return fSumSqDev; }
    bool IsGridKept() const { return fbGridKept; }
    long GetRawPointCount() const { return fRawPointCount; }
    int GetNBins() const { return fNBins; }

    /// The bin of x (see the class comment); n must be positive.
    int BinIndex(double x) const;

    /// Points kept without a grid.
    static constexpr int kMaxRawPoints = 100;
    /// Distance within which a value is on a bin edge, or equal to an outlier value.
    static constexpr double kEdgeTolerance = 1e-12;

private:
    static void AddOutlier(std::vector<std::pair<double, double>>& outliers, double value, double freqWeight);

    int fNBins;
    double fMin;
    double fMax;
    double fWidth;
    double fTotalWeight = 0.0;
    double fMean = 0.0;
    double fSumSqDev = 0.0;
    double fTotalFreqCount = 0.0;
    std::vector<double> fvBinMeans;
    std::vector<double> fvBinCounts;
    std::vector<double> fvBinWeights;
    std::vector<double> fvCutPoints;
    std::vector<std::pair<double, double>> fvLeftOutliers;
    std::vector<std::pair<double, double>> fvRightOutliers;
    std::vector<std::pair<double, double>> fvCellMeans;
    std::vector<double> fvCellWeights;
    std::vector<double> fvCellCounts;
    bool fbGridKept;
    long fRawPointCount = 0;
};

} // namespace AkALM_820

#endif
