/*
 * Collects weighted values without storing them singly: UpdateOneData keeps a running mean, a sum
 * of squared deviations, equal-width bins and lists of out-of-range values.
 * UpdateDataForObserveVSPredicted fills either a square grid of cell means or a limited list of
 * raw points. The constructor fixes the range, the bins and which of the two forms is used, and
 * the updates depend on that choice.
 */
#include "autolinfit/output/ALMScoringDataPassHelper.h"

#include "statbase/core/AkMV.h"

#include <cmath>

namespace AkALM_820 {

using AkCommon_820::AkMV;

ALMScoringDataPassHelper::ALMScoringDataPassHelper(int n, double min, double max, bool keepsPoints)
    : fNBins(n > 0 ? n : 0), fMin(min), fMax(max), fWidth(n > 0 ? (max - min) / n : AkMV::kMissing),
      fbGridKept(n > 0) {
    fvBinMeans.assign(static_cast<size_t>(fNBins), 0.0);
    fvBinCounts.assign(static_cast<size_t>(fNBins), 0.0);
    fvBinWeights.assign(static_cast<size_t>(fNBins), 0.0);
    fvCutPoints.resize(static_cast<size_t>(fNBins));
    // Each cut point is the upper edge of its bin: the range 0 to 10 in 5 bins has width 2 and
    // cuts at 2, 4, 6, 8 and 10.
    for (int i = 0; i < fNBins; ++i) fvCutPoints[static_cast<size_t>(i)] = min + (i + 1) * fWidth;
    const size_t cells = !keepsPoints  ? 0
                         : fbGridKept ? static_cast<size_t>(fNBins) * static_cast<size_t>(fNBins)
                                      : static_cast<size_t>(kMaxRawPoints);
    fvCellMeans.assign(cells, std::make_pair(0.0, 0.0));
    fvCellWeights.assign(cells, 0.0);
    fvCellCounts.assign(cells, 0.0);
}

int ALMScoringDataPassHelper::BinIndex(double x) const {
    // Worked in doubles and limited before the conversion, so that a value far outside the
    // range (or not a number) lands in an edge bin instead of overflowing the int.
    double k = std::trunc((x - fMin) / fWidth);
    // A value on an edge belongs to the bin below it. With bins of width 2 from 0, x = 4 gives k =
    // 2, lies on that edge and moves to bin 1; x = 5 stays in bin 2.
    if (std::fabs(x - (fMin + k * fWidth)) < kEdgeTolerance) k -= 1.0;
    if (!(k > 0.0)) return 0;
    if (k > fNBins - 1) return fNBins - 1;
    return static_cast<int>(k);
}

// Values closer than kEdgeTolerance share one entry, which keeps the first value seen and adds up
// the frequencies.
void ALMScoringDataPassHelper::AddOutlier(std::vector<std::pair<double, double>>& outliers, double value,
                                          double freqWeight) {
    for (std::pair<double, double>& entry : outliers) {
        if (std::fabs(entry.first - value) < kEdgeTolerance) {
            entry.second += freqWeight;
            return;
        }
    }
    outliers.emplace_back(value, freqWeight);
}

void ALMScoringDataPassHelper::UpdateOneData(double freqWeight, double multiplier, double value) {
    const double w = freqWeight * multiplier;
    const double newWeight = fTotalWeight + w;
    const double e = w / newWeight;
    const double deviation = value - fMean;
    // The deviation is from the old mean, so this sum comes before the mean moves. After a single
    // 2, a 4 of weight 1 has e = 0.5 and adds 0.5 * 1 * 4 = 2, and the mean becomes 3. The total
    // weight must be above zero, as e divides by it.
    fSumSqDev += (1.0 - e) * w * deviation * deviation;
    fMean += e * deviation;
    fTotalFreqCount += freqWeight;
    fTotalWeight = newWeight;

    if (value < fMin) {
        AddOutlier(fvLeftOutliers, value, freqWeight);
    } else if (value > fMax) {
        AddOutlier(fvRightOutliers, value, freqWeight);
    } else if (fNBins > 0) {
        const size_t k = static_cast<size_t>(BinIndex(value));
        fvBinCounts[k] += freqWeight;
        fvBinWeights[k] += w;
        fvBinMeans[k] += (w / fvBinWeights[k]) * (value - fvBinMeans[k]);
    }
}

void ALMScoringDataPassHelper::UpdateDataForObserveVSPredicted(double freqWeight, double multiplier,
                                                               double observed, double predicted) {
    if (fvCellMeans.empty())
        return;
    if (fbGridKept) {
        // Observed bins are the rows and predicted bins the columns: with 5 bins, observed bin 2
        // and predicted bin 3 give cell 3 + 5 * 2 = 13.
        const size_t cell = static_cast<size_t>(BinIndex(predicted)) +
                            static_cast<size_t>(fNBins) * static_cast<size_t>(BinIndex(observed));
        const double w = multiplier * freqWeight;
        fvCellWeights[cell] += w;
        const double fraction = w / fvCellWeights[cell];
        std::pair<double, double>& means = fvCellMeans[cell];
        means.first += fraction * (observed - means.first);
        means.second += fraction * (predicted - means.second);
        fvCellCounts[cell] += freqWeight;
        fTotalFreqCount += freqWeight;
        return;
    }
    // Points beyond the capacity are not stored, though fRawPointCount keeps counting them.
    if (fRawPointCount < kMaxRawPoints) {
        const size_t slot = static_cast<size_t>(fRawPointCount);
        fvCellMeans[slot] = std::make_pair(observed, predicted);
        fvCellWeights[slot] = multiplier * freqWeight;
        fvCellCounts[slot] = freqWeight;
    }
    ++fRawPointCount;
}

} // namespace AkALM_820
