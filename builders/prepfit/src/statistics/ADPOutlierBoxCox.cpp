/*
 * Gathers two statistics record by record and finishes each in CollectStatisticInfo. The outlier
 * statistic bins a field's values around its mean, then trims sparse end bins to get a robust mean
 * and standard deviation. The Box-Cox statistic runs a grid of lambdas side by side, keeps the one
 * with the highest log-likelihood, and can then rewrite univariate statistics to describe the
 * transformed field. Both rely on figures such as the mean or minimum being known at construction.
 */
#include "prepfit/statistics/ADPOutlierBoxCox.h"

#include "prepfit/component/ADPStatus.h"

#include <cmath>

namespace ADPStatistic_8_0_0 {

using AkADP_8_0_0::ADPSettings;
using AkCommon_820::AkStatus;
using AkCommon_820::RawData;
using AkCommon_820::RawRecord;
namespace Status = AkADP_8_0_0::ADPStatus;

namespace {
// The bins below the centre bin: bound k is m + (k - kCentre) s_w.
constexpr int kCentre = 3;
constexpr int kBoundedBins = ADPOutlier::kNumberOfBins - 1;

// Reads an integer or real value into x; false for any other type.
bool ReadNumber(const RawData& value, double& x) {
    if (value.storageType == kStorageInteger) {
        x = static_cast<double>(value.intValue);
        return true;
    }
    if (value.storageType == kStorageReal) {
        x = value.realValue;
        return true;
    }
    return false;
}
} // namespace

// ---- ADPOutlier --------------------------------------------------------------------------

ADPOutlier::ADPOutlier(const ADPSettings& settings, int fieldIndex, double mean, double sd,
                       double sumOfWeights, long long numberOfValid)
    : ADPStatistics(settings, Outlier),
      fFieldIndex(fieldIndex),
      fMean(mean),
      fSD(sd),
      fSumOfWeights(sumOfWeights),
      fNumberOfValid(numberOfValid),
      fvUpperBounds(kNumberOfBins, 0.0),
      fvCounts(kNumberOfBins, 0.0),
      fvWeights(kNumberOfBins, 0.0),
      fvPreviousWeights(kNumberOfBins, 0.0),
      fvMeans(kNumberOfBins, 0.0),
      fvSquaredDeviations(kNumberOfBins, 0.0) {
    // Weights summing to 1 or less would make the correction infinite or not a number, and every
    // bound with it.
    const double sw = sumOfWeights > 1.0
        ? sd * std::sqrt((static_cast<double>(numberOfValid) - 1.0) / (sumOfWeights - 1.0))
        : sd;
    // With mean 10 and sw 2 the first bounds are 4, 6, 8 and 10. The last bin has no bound; its
    // entry stays 0.0 and is not compared.
    for (int k = 0; k < kBoundedBins; ++k) fvUpperBounds[k] = mean + static_cast<double>(k - kCentre) * sw;
}

AkStatus ADPOutlier::DoStatistics(const RawRecord& record) {
    const RawData& value = record[fFieldIndex];
    if (value.missing) return fStatus;
    double x;
    if (!ReadNumber(value, x)) {
        // The error stays in fStatus, so later records are still counted but their calls return it
        // too.
        fStatus = Status::Error(Status::kUnusableValueType);
        return fStatus;
    }
    const double fw = FrequencyWeight(record);
    const double e = AnalysisWeight(record) * fw;
    // Bounds are inclusive: with bounds 4, 6, 8 a value of 8 lands in bin 2. The negated test
    // sends a NaN to the last bin.
    int k = 0;
    while (k < kBoundedBins && !(x <= fvUpperBounds[k])) ++k;
    fvCounts[k] += fw;
    fvPreviousWeights[k] = fvWeights[k];
    fvWeights[k] += e;
    if (fvWeights[k] > 0.0) {
        // Running update that stores no values: 2 and 4 with weight 1 give mean 2 and squares 0,
        // then d = 1, mean 3 and squares 1 * 1 * 2 * 1 / 1 = 2.
        const double d = (x - fvMeans[k]) * e / fvWeights[k];
        fvMeans[k] += d;
        fvSquaredDeviations[k] += d * d * fvWeights[k] * fvPreviousWeights[k] / e;
    }
    return fStatus;
}

AkStatus ADPOutlier::CollectStatisticInfo() {
    fInfoCollected = true;
    int lo = 0;
    int hi = kNumberOfBins - 1;
    double trimmed = 0.0;
    const double n = static_cast<double>(fNumberOfValid);
    while (lo <= hi) {
        const bool low = fvCounts[hi] >= fvCounts[lo];
        trimmed += (low ? fvCounts[lo] : fvCounts[hi]) / n;
        // Leaving before the index moves keeps the bin that reaches the trim share.
        if (std::fabs(trimmed - kTrimShare) < kTrimTolerance || trimmed - kTrimShare > 0.0) break;
        if (low) ++lo;
        else --hi;
    }
    fRobustMean = 0.0;
    double sumWeights = 0.0;
    for (int k = lo; k <= hi; ++k) {
        sumWeights += fvWeights[k];
        if (sumWeights > 0.0) fRobustMean += fvWeights[k] * (fvMeans[k] - fRobustMean) / sumWeights;
    }
    double squares = 0.0;
    double kept = 0.0;
    for (int k = lo; k <= hi; ++k) {
        // Spread about the pooled mean is the spread between bin means plus the spread inside each
        // bin, so the data need not be read again.
        const double between = fRobustMean - fvMeans[k];
        squares += between * between * fvWeights[k] + fvSquaredDeviations[k];
        kept += fvCounts[k];
    }
    // One kept record (or none) has no spread; the quotient would be 0/0 or negative.
    fRobustSD = kept > 1.0 ? std::sqrt(squares / (kept - 1.0)) : 0.0;
    return fStatus;
}

// ---- ADPBoxCox ---------------------------------------------------------------------------

ADPBoxCox::ADPBoxCox(const ADPSettings& settings, int fieldIndex, double lambdaLower,
                     double lambdaUpper, double lambdaIncrement, double minimum,
                     double requestedSD, double requestedMean)
    : ADPStatistics(settings, Box_Cox),
      fFieldIndex(fieldIndex),
      fLambdaLower(lambdaLower),
      fLambdaUpper(lambdaUpper),
      fLambdaIncrement(lambdaIncrement),
      fMinimum(minimum),
      fRequestedSD(requestedSD),
      fRequestedMean(requestedMean) {
    fTransformed.storageType = kStorageReal;
    fTransformed.missing = false;
    if (!(lambdaLower < lambdaUpper) || !(lambdaIncrement > 0.0)) {
        fStatus = Status::Error(Status::kStatisticMismatch);
        return;
    }
    // The step is added, not multiplied, so the grid carries the rounding of repeated sums.
    for (double f = lambdaLower; f < lambdaUpper; f += lambdaIncrement) AddLambda(f);
    // The loop stops short of the upper limit, so it is added here: -1 to 1 by 0.5 gives -1, -0.5,
    // 0, 0.5 and 1.
    AddLambda(lambdaUpper);
    // Shifts the field so that its minimum maps to 1, which keeps the logarithm and the power
    // defined. With minimum 5, a value of 5 transforms to 0 for every lambda.
    fC = minimum - 1.0;
}

ADPBoxCox::~ADPBoxCox() = default;

AkStatus ADPBoxCox::AddLambda(double lambda) {
    // The two vectors grow together; index i must mean the same lambda in both.
    fvLambdas.push_back(lambda);
    fvAccumulators.push_back(std::make_unique<ADPNumericUnivarHelper>(0, false, false, false));
    // Only the moments of the transformed values are read.
    fvAccumulators.back()->SetCountValues(false);
    return AkStatus();
}

double ADPBoxCox::Transform(double x, double lambda) const {
    return lambda != 0.0 ? (std::pow(x - fC, lambda) - 1.0) / lambda : std::log(x - fC);
}

AkStatus ADPBoxCox::DoStatistics(const RawRecord& record) {
    const double fw = FrequencyWeight(record);
    const double aw = AnalysisWeight(record);
    const RawData& value = record[fFieldIndex];
    if (value.missing) {
        for (auto& accumulator : fvAccumulators) accumulator->HandleData(value, fw, aw);
        return fStatus;
    }
    double x;
    if (!ReadNumber(value, x)) {
        fStatus = Status::Error(Status::kUnusableValueType);
        return fStatus;
    }
    // This sum does not depend on lambda, so one total serves the whole grid.
    fSumOfLogs += fw * std::log(x - fC);
    for (size_t i = 0; i < fvLambdas.size(); ++i) {
        fTransformed.realValue = Transform(x, fvLambdas[i]);
        fvAccumulators[i]->HandleData(fTransformed, fw, aw);
    }
    return fStatus;
}

double ADPBoxCox::LogLikelihood(double n, double sd, double lambda, double sumOfLogs) {
    // The factor (n - 1) / n turns a variance with divisor n - 1 into one with divisor n: n = 10
    // and sd = 2 give 3.6. At lambda 1 the second term vanishes.
    return -0.5 * n * std::log(((n - 1.0) / n) * sd * sd) + (lambda - 1.0) * sumOfLogs;
}

AkStatus ADPBoxCox::CollectStatisticInfo() {
    fInfoCollected = true;
    fvLogLikelihoods.assign(fvLambdas.size(), 0.0);
    for (auto& accumulator : fvAccumulators) {
        fStatus = accumulator->CollectStatisticInfo();
        if (fStatus.IsError()) return fStatus;
    }
    size_t best = 0;
    for (size_t i = 0; i < fvLambdas.size(); ++i) {
        const ADPNumericUnivarHelper& a = *fvAccumulators[i];
        fvLogLikelihoods[i] = LogLikelihood(static_cast<double>(a.GetNumberOfValid()), a.GetSD(), fvLambdas[i], fSumOfLogs);
        // The strict comparison keeps the smaller lambda on a tie.
        if (i > 0 && fvLogLikelihoods[i] > fvLogLikelihoods[best]) best = i;
    }
    if (fvLambdas.empty()) return fStatus;
    fLambda = fvLambdas[best];
    fSD = fvAccumulators[best]->GetSD();
    fMean = fvAccumulators[best]->GetMean();
    fSkewness = fvAccumulators[best]->GetSkewness();
    return fStatus;
}

// Needs the results of CollectStatisticInfo. Call it once per object passed in, because the limits
// are read from that object and replaced, so a second call would transform them again.
AkStatus ADPBoxCox::UpateUnivarStatistics(ADPStatistics* univariate) {
    auto* cont = dynamic_cast<ADPUnivarCont*>(univariate);
    if (cont == nullptr) {
        fStatus = Status::Error(Status::kWrongClass);
        return fStatus;
    }
    if (fSD == 0.0) {
        fStatus = Status::Error(Status::kValueOutOfRange);
        return fStatus;
    }
    const double k = fRequestedSD / fSD;
    // The transform is increasing, so the old limits map to the new ones. With fSD 2, fMean 3,
    // requested SD 1 and requested mean 0, a transformed 7 becomes 0.5 * (7 - 3) + 0 = 2.
    cont->SetMin(k * (Transform(cont->GetMin(), fLambda) - fMean) + fRequestedMean);
    cont->SetMax(k * (Transform(cont->GetMax(), fLambda) - fMean) + fRequestedMean);
    cont->SetMean(fRequestedMean);
    cont->SetSD(fRequestedSD);
    cont->SetSkewness(fSkewness);
    return fStatus;
}

} // namespace ADPStatistic_8_0_0
