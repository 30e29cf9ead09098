#include "genlinfit/GZLDataStats.h"

#include "lanes/GZLLanes.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::Record;

namespace {

// A mean that an update brings within 2 x this of zero, relative to the old mean, is exactly
// zero: the difference is rounding left over from cancellation.
constexpr double kMachineEpsilon = 2.220446049250313e-16;

// The record's value of the variable; missing for a negative variable or one beyond the record.
double ValueOf(const Record& record, int variable) {
    return variable >= 0 && variable < record.Size() ? record[variable] : AkMV::Missing();
}

// The covariates' columns are padded for the lanes.
constexpr std::size_t kMaxLanes = GZLInline::kStatColumnsRoom;

} // namespace


DataStat::DataStat(int var)
    : variable(var),
      weightedCount(0.0),
      unweightedCount(0.0),
      minimum(DBL_MAX),
      maximum(-DBL_MAX),
      mean(0.0),
      stdDev(0.0),
      sumOfSquares(0.0) {}

void DataStat::Update(const Record& record, double w) {
    if (variable < 0)
        return;
    const double x = ValueOf(record, variable);
    if (AkMV::IsMissing(x))
        return;
    const double oldCount = weightedCount;
    weightedCount = oldCount + w;
    unweightedCount += 1.0;
    if (x < minimum)
        minimum = x;
    if (x > maximum)
        maximum = x;
    const double d = x - mean;
    // A zero total weight (a first value of weight 0) leaves the mean where it is.
    const double b = weightedCount != 0.0 ? d * w / weightedCount : 0.0;
    const double newMean = mean + b;
    mean = std::fabs(newMean) < 2.0 * kMachineEpsilon * std::fabs(mean) ? 0.0 : newMean;
    sumOfSquares += oldCount * d * b;
    if (weightedCount > 1.0)
        stdDev = std::sqrt(sumOfSquares / (weightedCount - 1.0));
}

void DataStat::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "DataStat display start");
    DisplayI("Variable index", variable);
    DisplayD("Weighted number of cases", weightedCount);
    DisplayD("Unweighted number of cases", unweightedCount);
    DisplayD("Minimum value", minimum);
    DisplayD("Maximum value", maximum);
    DisplayD("Mean value", mean);
    DisplayD("Standard deviation", stdDev);
    DisplayText(1L, "DataStat display end");
}

GZLDataStats::GZLDataStats(const std::vector<int>& covariates, int offsetVariable, int scaleWeightVariable,
                           int frequencyWeightVariable, int dependentVariable)
    : fOffsetStat(offsetVariable),
      fWeightStat(scaleWeightVariable),
      fDependentStat(dependentVariable),
      fDependentW2Stat(dependentVariable),
      fFrequencyWeightVar(frequencyWeightVariable),
      fScaleWeightVar(scaleWeightVariable),
      fNCovariates(static_cast<int>(covariates.size())),
      fWeightedDependentSum(0.0) {
    fvCovariateStats.reserve(covariates.size());
    for (int c : covariates)
        fvCovariateStats.emplace_back(c);
    fvPending.assign(covariates.size() + 4, 0);
    fLaneCount = (covariates.size() + kMaxLanes - 1) / kMaxLanes * kMaxLanes;
    fvColumns.assign(kColumns * fLaneCount, 0.0);
    std::fill(fvColumns.begin() + kMinimum * fLaneCount, fvColumns.begin() + (kMinimum + 1) * fLaneCount, DBL_MAX);
    std::fill(fvColumns.begin() + kMaximum * fLaneCount, fvColumns.begin() + (kMaximum + 1) * fLaneCount, -DBL_MAX);
    fvLaneValues.assign(fLaneCount, 0.0);
    fLanes = GZLInline::RegisterLanes();
    fbCountsShared = std::all_of(covariates.begin(), covariates.end(), [](int v) { return v >= 0; });
    bool adjacent = !covariates.empty() && covariates[0] >= 0;
    for (std::size_t i = 1; adjacent && i < covariates.size(); ++i)
        adjacent = covariates[i] == covariates[0] + static_cast<int>(i);
    fFirstCovariate = adjacent ? covariates[0] : -1;
    fbUnitWeights = fFirstCovariate >= 0 && frequencyWeightVariable < 0 && scaleWeightVariable < 0 && offsetVariable < 0;
}

// The same arithmetic as DataStat::Update, in the same order, so that every statistic comes out
// the same to the last bit; only the square root is left until the statistic is read. The
// standard deviation DataStat::Update leaves is the one of its last update with a weighted count
// above 1: with weights that are not negative that is the last update, and an update that takes
// the count back to 1 or below (a negative weight) takes the owed root of the sums before it.
inline void GZLDataStats::Add(DataStat& stat, unsigned char& pending, double x, double w) {
    if (AkMV::IsMissing(x))
        return;
    const double oldCount = stat.weightedCount;
    const double oldSumOfSquares = stat.sumOfSquares;
    stat.weightedCount = oldCount + w;
    stat.unweightedCount += 1.0;
    if (x < stat.minimum)
        stat.minimum = x;
    if (x > stat.maximum)
        stat.maximum = x;
    const double d = x - stat.mean;
    const double b = stat.weightedCount != 0.0 ? d * w / stat.weightedCount : 0.0;
    const double newMean = stat.mean + b;
    stat.mean = std::fabs(newMean) < 2.0 * kMachineEpsilon * std::fabs(stat.mean) ? 0.0 : newMean;
    stat.sumOfSquares = oldSumOfSquares + oldCount * d * b;
    if (stat.weightedCount > 1.0) {
        pending = 1;
    } else if (pending != 0) {
        stat.stdDev = std::sqrt(oldSumOfSquares / (oldCount - 1.0));
        pending = 0;
    }
}

void GZLDataStats::SettleOne(DataStat& stat, unsigned char& pending) {
    if (pending == 0)
        return;
    stat.stdDev = std::sqrt(stat.sumOfSquares / (stat.weightedCount - 1.0));
    pending = 0;
}

void GZLDataStats::Settle() const {
    if (fbSettled)
        return;
    SpreadSharedCount();
    const std::size_t n = fvCovariateStats.size();
    for (std::size_t i = 0; i < n; ++i) {
        DataStat& stat = fvCovariateStats[i];
        const auto column = [this, i](Column which) -> double& { return fvColumns[which * fLaneCount + i]; };
        stat.weightedCount = column(kCount);
        stat.unweightedCount = column(kUnweighted);
        stat.minimum = column(kMinimum);
        stat.maximum = column(kMaximum);
        stat.mean = column(kMean);
        stat.sumOfSquares = column(kSumOfSquares);
        stat.stdDev = column(kStdDev);
        SettleOne(stat, fvPending[i]);
        column(kStdDev) = stat.stdDev;
    }
    fbLanesOwed = false;
    fbUnitRoad = false;
    SettleOne(fOffsetStat, fvPending[n]);
    SettleOne(fWeightStat, fvPending[n + 1]);
    SettleOne(fDependentStat, fvPending[n + 2]);
    SettleOne(fDependentW2Stat, fvPending[n + 3]);
    fbSettled = true;
}

void GZLDataStats::Update(const Record& record) {
    AddRecord(record, false);
}

void GZLDataStats::UpdateValid(const Record& record) {
    if (fbUnitRoad) {
        AddUnitRecord(record);
        return;
    }
    AddRecord(record, true);
}

void GZLDataStats::SpreadSharedCount() const {
    if (!fbSharedCountOwed)
        return;
    double* count = fvColumns.data() + kCount * fLaneCount;
    double* unweighted = fvColumns.data() + kUnweighted * fLaneCount;
    std::fill(count + 1, count + fLaneCount, count[0]);
    std::fill(unweighted + 1, unweighted + fLaneCount, unweighted[0]);
    fbSharedCountOwed = false;
}

// AddRecord of a record the checks accepted, of weight 1 (no frequency weight), without offset
// and scale weight, while the covariates' counts are shared and above 1 with their roots owed:
// the same arithmetic, the count added once in the first lane of the columns (SpreadSharedCount
// gives it to the others before anything reads them).
AK_GZL_INLINE void GZLDataStats::AddUnitRecord(const Record& record) {
    fbSettled = false;
    const double* values = record.GetAll();
    const std::size_t n = fvCovariateStats.size();
    const double* x = values + fFirstCovariate;
    if (fFirstCovariate + static_cast<int>(fLaneCount) > record.Size()) {
        // The lanes past the covariates would read past the record.
        std::memcpy(fvLaneValues.data(), x, n * sizeof(double));
        x = fvLaneValues.data();
    }
    double* columns = fvColumns.data();
    const GZLInline::StatColumns c{columns + kCount * fLaneCount,   columns + kUnweighted * fLaneCount,
                                   columns + kMinimum * fLaneCount, columns + kMaximum * fLaneCount,
                                   columns + kMean * fLaneCount,    columns + kStdDev * fLaneCount,
                                   columns + kSumOfSquares * fLaneCount};
    const double before = c.count[0];
    const double after = before + 1.0;
    c.count[0] = after;
    c.unweighted[0] += 1.0;
    fbSharedCountOwed = true;
    GZLInline::AddStatLanesUnitValuesInLanes(fLanes, c, fLaneCount, x, before, after);
    const double y = ValueOf(record, fDependentStat.variable);
    if (fDependentStat.variable >= 0)
        Add(fDependentStat, fvPending[n + 2], y, 1.0);
    // y x 1.
    if (!AkMV::IsMissing(y))
        fWeightedDependentSum += y;
}

inline void GZLDataStats::AddRecord(const Record& record, bool covariatesUsable) {
    double w = fFrequencyWeightVar < 0 ? 1.0 : ValueOf(record, fFrequencyWeightVar);
    if (AkMV::IsMissing(w))
        return;
    fbSettled = false;
    const int size = record.Size();
    const double* values = record.GetAll();
    const std::size_t n = fvCovariateStats.size();
    const DataStat* stats = fvCovariateStats.data();
    unsigned char* pending = fvPending.data();
    if (n > 0) {
        SpreadSharedCount();
        double* lanes = fvLaneValues.data();
        const double* x = lanes;
        bool missing = false;
        if (covariatesUsable && fFirstCovariate >= 0 && fFirstCovariate + static_cast<int>(fLaneCount) <= size) {
            // Every covariate is there and none is missing: the lanes read the record in place,
            // those past the covariates the record's next values, whose sums mean nothing.
            x = values + fFirstCovariate;
        } else if (covariatesUsable) {
            for (std::size_t i = 0; i < n; ++i)
                lanes[i] = values[stats[i].variable];
        } else if (fFirstCovariate >= 0 && fFirstCovariate + static_cast<int>(n) <= size) {
            std::memcpy(lanes, values + fFirstCovariate, n * sizeof(double));
            // The missing value is one bit pattern (a finite number, neither zero nor NaN), so
            // its equality is that of the bits.
            std::uint64_t missingBits, hits = 0;
            const double mv = AkMV::Missing();
            std::memcpy(&missingBits, &mv, sizeof missingBits);
            for (std::size_t i = 0; i < n; ++i) {
                std::uint64_t bits;
                std::memcpy(&bits, lanes + i, sizeof bits);
                hits += bits == missingBits ? 1 : 0;
            }
            missing = hits != 0;
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                const int var = stats[i].variable;
                lanes[i] = var >= 0 && var < size ? values[var] : AkMV::Missing();
                missing |= AkMV::IsMissing(lanes[i]);
            }
        }
        double* columns = fvColumns.data();
        const GZLInline::StatColumns c{columns + kCount * fLaneCount,   columns + kUnweighted * fLaneCount,
                                       columns + kMinimum * fLaneCount, columns + kMaximum * fLaneCount,
                                       columns + kMean * fLaneCount,    columns + kStdDev * fLaneCount,
                                       columns + kSumOfSquares * fLaneCount};
        // While no covariate has missed a value, every count is the same sum of the same weights.
        fbCountsShared = fbCountsShared && !missing;
        if (fbCountsShared && fbLanesOwed && c.count[0] + w > 1.0) {
            GZLInline::AddStatLanesOwedInLanes(fLanes, c, n, x, w);
        } else {
            GZLInline::AddStatLanes(c, n, x, w, pending);
            fbLanesOwed = fbCountsShared && c.count[0] > 1.0;
        }
        fbUnitRoad = fbUnitWeights && fbCountsShared && fbLanesOwed;
    }
    if (fOffsetStat.variable >= 0)
        Add(fOffsetStat, pending[n], ValueOf(record, fOffsetStat.variable), w);
    if (fWeightStat.variable >= 0)
        Add(fWeightStat, pending[n + 1], ValueOf(record, fWeightStat.variable), w);
    if (fDependentStat.variable >= 0)
        Add(fDependentStat, pending[n + 2], ValueOf(record, fDependentStat.variable), w);
    if (fScaleWeightVar >= 0) {
        const double scaleWeight = ValueOf(record, fScaleWeightVar);
        if (AkMV::IsMissing(scaleWeight))
            return;
        w *= scaleWeight;
        if (AkMV::IsMissing(w))
            return;
        if (fDependentW2Stat.variable >= 0)
            Add(fDependentW2Stat, pending[n + 3], ValueOf(record, fDependentW2Stat.variable), w);
    }
    const double y = ValueOf(record, fDependentStat.variable);
    if (!AkMV::IsMissing(y))
        fWeightedDependentSum += y * w;
}

DataStat GZLDataStats::GetStatOfNthCov(int n) const {
    Settle();
    return n >= 0 && n < fNCovariates ? fvCovariateStats[n] : DataStat(-1);
}

DataStat GZLDataStats::GetCovariateStat(int variable) const {
    Settle();
    for (const DataStat& s : fvCovariateStats) {
        if (s.variable == variable && variable >= 0)
            return s;
    }
    return DataStat(-1);
}

void GZLDataStats::Display() const {
    using namespace AkDisplay_820;
    Settle();
    DisplayText(1L, "GZLDataStats display start");
    DisplayI("Number of covariate variables", fNCovariates);
    DisplayText(1L, "Covariate data statistics");
    for (const DataStat& s : fvCovariateStats)
        s.Display();
    DisplayText(1L, "Offset data statistics");
    fOffsetStat.Display();
    DisplayText(1L, "Omega (scale) weight data statistics");
    fWeightStat.Display();
    DisplayI("Index of the frequency weight variable", fFrequencyWeightVar);
    DisplayText(1L, "Dependent data statistics");
    fDependentStat.Display();
    DisplayText(1L, "Dependent data statistics computed with 2 weights");
    fDependentW2Stat.Display();
    DisplayText(1L, "GZLDataStats display end");
}

} // namespace GZLM_NAMESPACE_800
