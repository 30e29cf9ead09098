#ifndef STATBASE_AKCONTSTATS_H
#define STATBASE_AKCONTSTATS_H

#include "statbase/core/AkMV.h"

#include <utility>

namespace ReVero_820 {

// Minimum, maximum, weighted mean and sum of squared deviations of a continuous variable by
// the provisional-means method. Frequency weights count cases; composite weights (frequency
// weight times regression weight) weight the values.
class AkContStats {
public:
    // One case. A frequency weight of 0 or less counts as 1, and so does a regression weight
    // of 0 or less. False, with nothing changed, when any argument is the missing value.
    bool Update(double value, double frequencyWeight, double regressionWeight);
    // One case of weight 1; false for the missing value.
    bool Update(double value);
    // Pools a partial result: an empty one changes nothing, and an empty accumulator becomes
    // a copy of a filled one.
    void Pool(const AkContStats& other);

    std::pair<double, double> GetExtrema() const { return {fMin, fMax}; }
    // The mean; the missing value while no case has been counted.
    double GetMean() const;
    // The sum of squared deviations over (sum of frequency weights - 1); the missing value
    // unless that sum is above 1.
    double GetVariance() const;
    double GetSumFreqWeights() const { return fSumFreq; }

    void Display() const;

private:
    double fMin = AkCommon_820::AkMV::kMissing;
    double fMax = AkCommon_820::AkMV::kMissing;
    double fSumFreq = 0.0;
    double fSumComposite = 0.0;
    double fMean = 0.0;
    double fSsq = 0.0;
};

} // namespace ReVero_820

#endif
