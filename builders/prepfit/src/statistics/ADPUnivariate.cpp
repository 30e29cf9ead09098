/*
 * Gathers statistics of single fields in passes over the records. Each record goes through
 * DoStatistics, which hands the value and its weights to a helper, and CollectStatisticInfo then
 * derives the final figures from the running sums and value counts. SetStatisticInfo takes over
 * the helper of another statistic instead of reading the data again. The histogram needs a
 * finished continuous statistic first, because its bins are laid out between that minimum and
 * maximum, and then makes its own pass. Record counts use the frequency weight cut to a whole
 * number, while the moments use the product of both weights.
 */
#include "prepfit/statistics/ADPUnivariate.h"

#include "prepfit/component/ADPStatus.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ADPStatistic_8_0_0 {

using AkADP_8_0_0::ADPSettings;
using AkCommon_820::AkStatus;
using AkCommon_820::RawData;
using AkCommon_820::RawRecord;
namespace Status = AkADP_8_0_0::ADPStatus;

namespace {
// The skewness needs three records and a variance above rounding noise.
constexpr long long kSkewnessMinRecords = 3;
constexpr double kSkewnessMinVariance = 1e-19;
// The median is the first value whose running share of the records reaches one half.
constexpr double kMedianShare = 0.5;

// The cast cuts toward zero: a weight of 2.7 counts as 2 records and one of 0.5 as none.
long long Truncated(double fw) { return static_cast<long long>(fw); }
} // namespace

// ---- ADPNumericUnivarHelper -------------------------------------------------------------

ADPNumericUnivarHelper::ADPNumericUnivarHelper(unsigned long countLimit, bool countsOnly,
                                               bool checkTarget, bool checkFeature)
    : fMin(std::numeric_limits<double>::max()),
      fMax(std::numeric_limits<double>::lowest()),
      fCountsOnly(countsOnly),
      fCountLimit(countLimit),
      fCheckTarget(checkTarget),
      fCheckFeature(checkFeature) {}

// Takes one record into the running totals. Missing values are just counted, and a type that is
// not numeric sets an error before any count or moment changes.
AkStatus ADPNumericUnivarHelper::HandleData(const RawData& value, double fw, double aw) {
    if (value.missing) {
        fNumberOfMissing += Truncated(fw);
        return fStatus;
    }
    double x;
    switch (value.storageType) {
    case kStorageInteger: x = static_cast<double>(value.intValue); break;
    case kStorageReal:
    case kStorageDate:
    case kStorageTime:
    // A timestamp is a real too. Refusing it would fail every build whose dictionary holds a
    // timestamp field: its statistics are gathered in the first pass, before the date and time
    // step excludes it.
    case kStorageTimestamp: x = value.realValue; break;
    default:
        fStatus = Status::Error(Status::kUnusableValueType);
        return fStatus;
    }
    fNumberOfValid += Truncated(fw);
    // Once more distinct values than the limit are held, no value is counted any more.
    if (fCountValues && CountsComplete()) fvValueCounts[x] += Truncated(fw);
    // Plain counting ends here, so minimum, maximum and moments keep their starting values.
    if (fCountsOnly) return fStatus;

    const double e = fw * aw;
    // The minimum starts at the largest double and the maximum at the lowest, so the first value
    // replaces both.
    if (x < fMin) fMin = x;
    if (x > fMax) fMax = x;
    const double w = fW + e;
    if (w > 0.0) {
        // The shift of the mean caused by this record; the updates of M2 and M3 are written in
        // terms of it. With weights of 1, the values 1 and 3 give mean 2, M2 2 and M3 0. A third
        // value 8 gives d = 6 / 3 = 2, so the mean becomes 4, M3 grows by -12 + 48 = 36 and M2 by
        // 24 to 26, matching the deviations -3, -1 and 4.
        const double d = (x - fMean) * e / w;
        fMean += d;
        // M3 first: it needs the M2 and W before this record.
        fM3 += -3.0 * d * fM2 + (w - 2.0 * e) * d * d * d * w * fW / (e * e);
        fM2 += d * d * w * fW / e;
    }
    fW = w;
    return fStatus;
}

// Run this after the last record. It derives the figures from the sums without changing them. For
// the values 1, 3 and 8 the deviation is sqrt(26 / 2), about 3.61, and the skewness is 3 * 36 /
// (46.87 * 2 * 1), about 1.15.
AkStatus ADPNumericUnivarHelper::CollectStatisticInfo() {
    const double n = static_cast<double>(fNumberOfValid);
    // With fewer than two records the divisor would not be positive, so the deviation keeps its
    // earlier value.
    if (fNumberOfValid > 1) fSD = std::sqrt(fM2 / (n - 1.0));
    // Two records would make the factor n - 2 zero, and a variance near zero would blow up the
    // quotient.
    if (fNumberOfValid >= kSkewnessMinRecords && fSD * fSD >= kSkewnessMinVariance) {
        fSkewnessValid = true;
        fSkewness = n * fM3 / (fSD * fSD * fSD * (n - 1.0) * (n - 2.0));
    } else {
        fSkewnessValid = false;
    }
    // Median and mode need the count of every distinct value, so they stay unset when counting was
    // cut off by the limit.
    if (fCountValues && CountsComplete() && !fvValueCounts.empty()) {
        long long running = 0;
        for (const auto& entry : fvValueCounts) {
            running += entry.second;
            // The sum relies on the values coming in ascending order. Counts of 2, 1 and 1 for the
            // values 1, 5 and 9 give 2 / 4 at the first entry, so the median is 1; two middle
            // values are not averaged.
            if (static_cast<double>(running) / n >= kMedianShare) {
                fMedian = entry.first;
                break;
            }
        }
        long long best = -1;
        for (const auto& entry : fvValueCounts) {
            // The strict comparison keeps the smallest value on a tie. Starting from -1 lets a
            // value whose count was cut to 0 still become the mode.
            if (entry.second > best) {
                best = entry.second;
                fMode = entry.first;
            }
        }
    }
    return fStatus;
}

// Both setters call this, so the flag ends up right whichever of count and deviation is set first.
// The skewness value itself is not recomputed.
void ADPNumericUnivarHelper::UpdateSkewnessValid() {
    fSkewnessValid = fNumberOfValid >= kSkewnessMinRecords && fSD * fSD >= kSkewnessMinVariance;
}

void ADPNumericUnivarHelper::SetNumberOfValid(long long n) {
    fNumberOfValid = n;
    UpdateSkewnessValid();
}

void ADPNumericUnivarHelper::SetSD(double s) {
    fSD = s;
    UpdateSkewnessValid();
}

// The result is a share from 0 to 1, not a percentage: 1 missing and 3 valid records give 0.25. No
// records at all give 0.
double ADPNumericUnivarHelper::GetPercentOfMissing() const {
    const long long all = fNumberOfValid + fNumberOfMissing;
    return all == 0 ? 0.0 : static_cast<double>(fNumberOfMissing) / static_cast<double>(all);
}

// ---- ADPStringUnivarHelper ---------------------------------------------------------------

AkStatus ADPStringUnivarHelper::HandleData(const RawData& value, double fw) {
    if (value.missing) {
        fNumberOfMissing += static_cast<unsigned long long>(Truncated(fw));
        return fStatus;
    }
    if (value.storageType != kStorageString) {
        fStatus = Status::Error(Status::kUnusableValueType);
        return fStatus;
    }
    fNumberOfValid += static_cast<unsigned long long>(Truncated(fw));
    // The test comes before the insertion, so the map can grow to one entry more than the limit,
    // which marks the overflow. With a limit of 3 the fourth distinct text is still stored; after
    // that no text is counted, not even a known one, while the number of valid records goes on
    // growing.
    if (fvValueCounts.size() <= fCountLimit) fvValueCounts[value.text] += Truncated(fw);
    return fStatus;
}

AkStatus ADPStringUnivarHelper::CollectStatisticInfo() {
    // An overfull map holds incomplete counts, so the mode is left as it was. Here too the first
    // entry wins a tie.
    if (!fvValueCounts.empty() && fvValueCounts.size() <= fCountLimit) {
        long long best = -1;
        for (const auto& entry : fvValueCounts) {
            if (entry.second > best) {
                best = entry.second;
                fMode = entry.first;
            }
        }
    }
    return fStatus;
}

double ADPStringUnivarHelper::GetPercentOfMissing() const {
    const unsigned long long all = fNumberOfValid + fNumberOfMissing;
    return all == 0 ? 0.0 : static_cast<double>(fNumberOfMissing) / static_cast<double>(all);
}

// ---- numeric statistics -----------------------------------------------------------------

ADPUnivarNumeric::ADPUnivarNumeric(const ADPSettings& settings, StatisticsType type, int index,
                                   unsigned long countLimit, bool countsOnly)
    : ADPStatistics(settings, type),
      fFieldIndex(index),
      fHelper(countLimit, countsOnly, settings.IsCheckMeasureLevelForTarget(),
              settings.IsCheckMeasureLevelForFeature()) {}

AkStatus ADPUnivarNumeric::DoStatistics(const RawRecord& record) {
    // The role is passed on for each record before its value is handled, so the helper works with
    // the current flag.
    fHelper.SetIsTargetVariable(fIsTarget);
    fStatus = fHelper.HandleData(record[fFieldIndex], FrequencyWeight(record), AnalysisWeight(record));
    return fStatus;
}

AkStatus ADPUnivarNumeric::CollectStatisticInfo() {
    fInfoCollected = true;
    fStatus = fHelper.CollectStatisticInfo();
    return fStatus;
}

// Continuous and numeric categorical statistics share one helper class, so either can be taken
// over from the other. The whole helper is copied, including its count limit and its counting
// mode, which replace those set at construction.
AkStatus ADPUnivarNumeric::SetStatisticInfo(const ADPStatistics* other) {
    const auto* source = dynamic_cast<const ADPUnivarNumeric*>(other);
    // The cast of a null pointer gives null, so the first test also keeps the type query from
    // running on a null argument.
    if (source == nullptr || (other->GetStatisticsType() != UnivariateCont &&
                              other->GetStatisticsType() != UnivariateNumericCat)) {
        fStatus = Status::Error(Status::kWrongClass);
        return fStatus;
    }
    fHelper = source->fHelper;
    fInfoCollected = true;
    return fStatus;
}

ADPUnivarCont::ADPUnivarCont(const ADPSettings& settings, int index)
    : ADPUnivarNumeric(settings, UnivariateCont, index, settings.GetRecastContThreshold(), false) {}

// A nominal field is held to the screening threshold and just counted. Otherwise the recast
// threshold applies and the moments are gathered as well.
ADPUnivarNumericCat::ADPUnivarNumericCat(const ADPSettings& settings, int index, bool nominal)
    : ADPUnivarNumeric(settings, UnivariateNumericCat, index,
                       nominal ? settings.GetScreeningThresholdForNominal() : settings.GetRecastCatThreshold(),
                       nominal) {}

// Lists the values that were counted, so the list is incomplete once the count limit has been
// passed.
std::vector<double> ADPUnivarNumericCat::GetCats() const {
    std::vector<double> cats;
    cats.reserve(fHelper.GetNumberOfEachCat().size());
    for (const auto& entry : fHelper.GetNumberOfEachCat()) cats.push_back(entry.first);
    return cats;
}

// The share is taken of all records, missing ones included: a mode seen 6 times among 8 valid and
// 4 missing records gives 0.5.
double ADPUnivarNumericCat::GetPercentOfMode() const {
    const long long all = fHelper.GetNumberOfValid() + fHelper.GetNumberOfMissing();
    return all == 0 ? 0.0 : static_cast<double>(fHelper.GetNumberOfEachCat(fHelper.GetMode())) / static_cast<double>(all);
}

// ---- ADPUnivarStringCat ------------------------------------------------------------------

ADPUnivarStringCat::ADPUnivarStringCat(const ADPSettings& settings, int index)
    : ADPStatistics(settings, UnivariateStringCat),
      fFieldIndex(index),
      fHelper(settings.GetScreeningThresholdForNominal()) {}

AkStatus ADPUnivarStringCat::DoStatistics(const RawRecord& record) {
    // Texts are merely counted, so the analysis weight plays no part.
    fStatus = fHelper.HandleData(record[fFieldIndex], FrequencyWeight(record));
    return fStatus;
}

AkStatus ADPUnivarStringCat::CollectStatisticInfo() {
    fInfoCollected = true;
    fStatus = fHelper.CollectStatisticInfo();
    return fStatus;
}

AkStatus ADPUnivarStringCat::SetStatisticInfo(const ADPStatistics* other) {
    // The type is tested before the class, so a null or unfitting statistic and a wrong class
    // report different errors.
    if (other == nullptr || other->GetStatisticsType() != UnivariateStringCat) {
        fStatus = Status::Error(Status::kUnivariateStatsUnfit);
        return fStatus;
    }
    const auto* source = dynamic_cast<const ADPUnivarStringCat*>(other);
    if (source == nullptr) {
        fStatus = Status::Error(Status::kWrongClass);
        return fStatus;
    }
    fHelper = source->fHelper;
    fInfoCollected = true;
    return fStatus;
}

std::vector<std::string> ADPUnivarStringCat::GetCats() const {
    std::vector<std::string> cats;
    cats.reserve(fHelper.GetNumberOfEachCat().size());
    for (const auto& entry : fHelper.GetNumberOfEachCat()) cats.push_back(entry.first);
    return cats;
}

double ADPUnivarStringCat::GetPercentOfMode() const {
    const unsigned long long all = fHelper.GetNumberOfValid() + fHelper.GetNumberOfMissing();
    return all == 0 ? 0.0 : static_cast<double>(fHelper.GetNumberOfEachCat(fHelper.GetMode())) / static_cast<double>(all);
}

// ---- ADPUnivarContHistogram --------------------------------------------------------------

ADPUnivarContHistogram::ADPUnivarContHistogram(const ADPSettings& settings, int index)
    : ADPStatistics(settings, UnivarContHistogram), fFieldIndex(index) {}

// Must run before the first record is handled, with a statistic that has already seen the data. It
// lays out bins of equal width and clears their contents. If there were 5 bins, a minimum of 0 and
// a maximum of 10 would give the upper bounds 2, 4, 6, 8 and 11.
AkStatus ADPUnivarContHistogram::SetUnivarStatistics(ADPStatistics* univariate) {
    const auto* cont = dynamic_cast<const ADPUnivarCont*>(univariate);
    if (cont == nullptr) {
        fStatus = Status::Error(Status::kWrongClass);
        return fStatus;
    }
    fNumberOfBins = kNumberOfBins;
    fvUpperBounds.assign(fNumberOfBins, 0.0);
    fvCounts.assign(fNumberOfBins, 0);
    fvMeans.assign(fNumberOfBins, 0.0);
    fvWeights.assign(fNumberOfBins, 0.0);
    const double m = cont->GetMin();
    const double M = cont->GetMax();
    const double width = (M - m) / static_cast<double>(fNumberOfBins);
    for (unsigned long i = 0; i < fNumberOfBins; ++i) fvUpperBounds[i] = width * static_cast<double>(i + 1) + m;
    // The last bound is moved up so that the maximum lies inside the last bin even if the computed
    // bound was rounded down.
    fvUpperBounds[fNumberOfBins - 1] = M + 1.0;
    return fStatus;
}

AkStatus ADPUnivarContHistogram::DoStatistics(const RawRecord& record) {
    const RawData& value = record[fFieldIndex];
    if (value.missing) return fStatus;
    const double fw = FrequencyWeight(record);
    const double aw = AnalysisWeight(record);
    double x;
    switch (value.storageType) {
    case kStorageInteger: x = static_cast<double>(value.intValue); break;
    case kStorageReal:
    case kStorageDate:
    case kStorageTime:
    case kStorageTimestamp: x = value.realValue; break;
    default:
        fStatus = Status::Error(Status::kUnusableValueType);
        return fStatus;
    }
    // The bounds ascend, so the bins that do not take x form a prefix: search it by halving.
    const auto first = std::partition_point(fvUpperBounds.begin(), fvUpperBounds.end(), [x](double bound) {
        // A value on a bound, within the tolerance, belongs to the bin that ends there: with
        // bounds 2, 4 and 6, the value 4 goes to the second bin, as 2.5 does.
        return !(std::fabs(x - bound) < kBoundTolerance || x < bound);
    });
    const unsigned long bin = static_cast<unsigned long>(first - fvUpperBounds.begin());
    // No bin took the value, so it lies beyond the last bound or is not a number. A value below
    // the minimum is not reported; it falls into the first bin.
    if (bin == fNumberOfBins) {
        fStatus = Status::Error(Status::kValueOutOfRange);
        return fStatus;
    }
    const double e = fw * aw;
    fvWeights[bin] += e;
    // The bin weight already includes this record. A bin with mean 3 and weight 2 that receives 6
    // with weight 1 moves to 3 + 3 / 3 = 4. The test avoids dividing by zero while the bin has no
    // weight.
    if (fvWeights[bin] > 0.0) fvMeans[bin] += e * (x - fvMeans[bin]) / fvWeights[bin];
    fvCounts[bin] += Truncated(fw);
    return fStatus;
}

// Counts and means are up to date after each record, so nothing is left to compute.
AkStatus ADPUnivarContHistogram::CollectStatisticInfo() {
    fInfoCollected = true;
    return fStatus;
}

} // namespace ADPStatistic_8_0_0
